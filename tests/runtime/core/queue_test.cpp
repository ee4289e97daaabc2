/*
 * Checks an in-memory queue of records that is worked through one buffer: callers fill the buffer,
 * add or put copies it into a row, and get copies a row back and makes it current. Positions count
 * from one, and a pointer of zero means there is no position. Keys are lists of fields, given by
 * member or by name, which order sorted inserts, sorts and keyed reads. The record types describe
 * their fields through a layout, which also gives access by number or by name.
 */
#include "rt/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A summary queue as the summarised reports keep it.
struct Summary {
  using Self = Summary;
  rt::CString<5> ANO;
  rt::CString<3> MES;
  rt::String<4> CONCEPTO;
  rt::REAL VALOR = 0;
  rt::LONG CNS = 0;
  static const rt::RecordLayout& layout() {
    // A function-local static, built on the first call and then shared by every user of this
    // record type.
    static const rt::RecordLayout l{"QLOC", {RT_F(ANO), RT_F(MES), RT_F(CONCEPTO), RT_F(VALOR), RT_F(CNS)}};
    return l;
  }
};

// The monthly statistics queue: five texts and a group of fourteen amounts, described flat.
struct Monthly {
  using Self = Monthly;
  rt::String<255> CAMPOT;
  rt::String<255> DESCRIPT;
  rt::String<4> CONCEPTO;
  rt::String<20> EMPLEADO;
  rt::String<30> NOMBRE;
  std::array<rt::REAL, 14> GRVAL{};
  // The five texts take fields 1 to 5 and the group 6 to 19. The name list must follow the array
  // order, since VAL1 stands for GRVAL[0] and TOTAL for GRVAL[13].
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QRT",
        rt::fields_of({{RT_F(CAMPOT), RT_F(DESCRIPT), RT_F(CONCEPTO), RT_F(EMPLEADO), RT_F(NOMBRE)},
                       rt::group_array<Self>("GRVAL", &Self::GRVAL,
                                             {"VAL1", "VAL2", "VAL3", "VAL4", "VAL5", "VAL6", "VAL7", "VAL8",
                                              "VAL9", "VAL10", "VAL11", "VAL12", "VAL13", "TOTAL"})})};
    return l;
  }
};

// A group kept as a nested struct (the classification queue's sort key).
struct Classification {
  using Self = Classification;
  struct Order {
    rt::LONG ORD_CNS = 0;
    rt::String<20> ORD_CLASIFICA;
  };
  rt::LONG CNS = 0;
  rt::CString<61> CLASIFICA;
  Order ORDEN;
  static const rt::RecordLayout& layout() {
    // Group members are listed as fields of their own under names such as "QCL:ORDEN:ORD_CNS"; the
    // record prefix may be left out when they are looked up.
    static const rt::RecordLayout l{
        "QCL", {RT_F(CNS), RT_F(CLASIFICA), RT_GF(ORDEN, ORD_CNS), RT_GF(ORDEN, ORD_CLASIFICA)}};
    return l;
  }
};

void add_summary(rt::Queue<Summary>& q, const char* ano, const char* mes, const char* cpt, double v,
                 const rt::Key<Summary>& key) {
  // Clearing first keeps fields that are not set here, such as CNS, from carrying over from the
  // previous row.
  q.clear();
  q.buffer.ANO = ano;
  q.buffer.MES = mes;
  q.buffer.CONCEPTO = cpt;
  q.buffer.VALOR = v;
  q.add_sorted(key);
}

std::vector<std::string> concepts(const rt::Queue<Summary>& q) {
  std::vector<std::string> out;
  for (auto& r : q.rows())
    out.push_back(std::string(r.ANO.view()) + "/" + r.MES.str() + "/" + r.CONCEPTO.clip());
  return out;
}

TEST(Queue, SortedInsertKeepsKeyOrderAndPutsEqualKeysAfter) {
  rt::Queue<Summary> q;
  // Fields compare in the order given: ANO decides first, then MES, then CONCEPTO.
  const rt::Key<Summary> key{&Summary::ANO, &Summary::MES, &Summary::CONCEPTO};
  add_summary(q, "2024", "02", "0010", 1, key);
  add_summary(q, "2023", "12", "0020", 2, key);
  add_summary(q, "2024", "01", "0005", 3, key);
  add_summary(q, "2024", "02", "0010", 4, key);  // equal key: after the first one
  add_summary(q, "2024", "02", "001", 5, key);   // shorter text sorts first
  // After a sorted insert the pointer names the place the row took, here third of five.
  EXPECT_EQ(q.pointer(), 3u);
  EXPECT_EQ(concepts(q), (std::vector<std::string>{"2023/12/0020", "2024/01/0005", "2024/02/001",
                                                   "2024/02/0010", "2024/02/0010"}));
  // Rows 4 and 5 have equal keys, and only VALOR tells which was inserted first.
  EXPECT_EQ(q.row(4).VALOR, 1);
  EXPECT_EQ(q.row(5).VALOR, 4);
}

TEST(Queue, GetByKeyFindsFirstEqualRowAndAMissLeavesTheBuffer) {
  // The key skips MES, so a key need not use neighbouring fields.
  const rt::Key<Summary> key{&Summary::ANO, &Summary::CONCEPTO};
  // Runs once on a queue kept in key order and once on a plain one, since a keyed read may search
  // them differently but must answer alike.
  for (bool sorted : {true, false}) {
    SCOPED_TRACE(sorted ? "kept in key order" : "added at the end");
    rt::Queue<Summary> q;
    // The rows are chosen so both runs expect the same answer. Sorted, their VALOR values stand as
    // 3, 2, 4, 1; unsorted as 1, 2, 3, 4. Either way the first 2024/0010 is at position 2 with
    // VALOR 2.
    const char* rows[][2] = {{"2024", "0020"}, {"2024", "0010"}, {"2023", "0010"}, {"2024", "0010"}};
    double v = 1;
    for (auto& r : rows) {
      q.clear();
      q.buffer.ANO = r[0];
      q.buffer.CONCEPTO = r[1];
      q.buffer.VALOR = v++;
      sorted ? q.add_sorted(key) : q.add();
    }
    q.clear();
    q.buffer.ANO = "2024";
    q.buffer.CONCEPTO = "0010  ";  // trailing blanks do not count
    ASSERT_TRUE(q.get(key));
    EXPECT_EQ(q.buffer.VALOR, 2);  // the first of the two equal rows in the queue's order
    EXPECT_EQ(q.pointer(), 2u);

    q.buffer.CONCEPTO = "0099";
    q.buffer.VALOR = 77;
    // Taken before the failing read, which must not move the pointer either.
    std::size_t before = q.pointer();
    EXPECT_FALSE(q.get(key));
    EXPECT_EQ(q.error(), rt::QueueError::NotFound);
    EXPECT_EQ(q.buffer.CONCEPTO, "0099");
    EXPECT_EQ(q.buffer.VALOR, 77);
    EXPECT_EQ(q.pointer(), before);
  }
}

TEST(Queue, TextKeysCompareByteWiseNotByLetter) {
  // "Relacion laboral" < "Relacion Sindical" only by byte order ('S' < 'l'), and "Ñ" sorts after "Z".
  rt::Queue<Summary> q;
  for (const char* c : {"b", "Ña", "Za", "B", "a"}) {
    q.clear();
    q.buffer.CONCEPTO = c;
    q.add_sorted(&Summary::CONCEPTO);
  }
  std::vector<std::string> got;
  for (auto& r : q.rows()) got.push_back(r.CONCEPTO.clip());
  // In UTF-8 "Ñ" starts with byte 0xC3. Bytes must compare as unsigned, or it would count as
  // negative and sort first.
  EXPECT_EQ(got, (std::vector<std::string>{"B", "Za", "a", "b", "Ña"}));
}

TEST(Queue, DescendingKeysByMemberAndByName) {
  rt::Queue<Classification> q;
  struct In {
    rt::LONG cns;
    const char* name;
  } in[] = {{0, "Area"}, {2, "Relacion laboral"}, {2, "Relacion Sindical"}, {0, "Ccosto"}, {5, "Nomina"}};
  for (auto& e : in) {
    q.clear();
    q.buffer.CLASIFICA = e.name;
    q.buffer.ORDEN.ORD_CNS = e.cns;
    q.buffer.ORDEN.ORD_CLASIFICA = e.name;
    // Plain adds leave the rows in arrival order, so the sort below has work to do.
    q.add();
  }
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& r : q.rows()) out.push_back(r.CLASIFICA.str());
    return out;
  };
  // Names work with and without the record prefix. The larger ORD_CNS comes first, and among
  // equals the later text: "laboral" precedes "Sindical" because 'l' is a higher byte than 'S'.
  q.sort({rt::desc("QCL:ORDEN:ORD_CNS"), rt::desc("ORDEN:ORD_CLASIFICA")});
  EXPECT_EQ(names(),
            (std::vector<std::string>{"Nomina", "Relacion laboral", "Relacion Sindical", "Ccosto", "Area"}));

  // Descending number, ascending text, given by member.
  rt::Queue<Summary> s;
  const rt::Key<Summary> key{rt::desc(&Summary::CNS), &Summary::CONCEPTO};
  const std::pair<rt::LONG, const char*> in2[] = {{1, "A"}, {3, "B"}, {1, "0"}, {3, "A"}};
  for (auto [cns, c] : in2) {
    s.clear();
    s.buffer.CNS = cns;
    s.buffer.CONCEPTO = c;
    s.add_sorted(key);
  }
  std::vector<std::string> got;
  for (auto& r : s.rows()) got.push_back(std::to_string(r.CNS) + r.CONCEPTO.clip());
  // Each entry is CNS followed by CONCEPTO, so "10" is number 1 with text "0", not ten.
  EXPECT_EQ(got, (std::vector<std::string>{"3A", "3B", "10", "1A"}));
}

TEST(Queue, SortIsStable) {
  rt::Queue<Summary> q;
  for (int i = 0; i < 40; ++i) {
    q.clear();
    q.buffer.CONCEPTO = std::to_string(i % 3);
    // VALOR records the arrival order. With only three different keys over forty rows, it must
    // still rise within each group of equal keys after the sort.
    q.buffer.VALOR = i;
    q.add();
  }
  q.sort(&Summary::CONCEPTO);
  for (std::size_t i = 2; i <= q.records(); ++i) {
    const auto& a = q.row(i - 1);
    const auto& b = q.row(i);
    ASSERT_TRUE(a.CONCEPTO < b.CONCEPTO || (a.CONCEPTO == b.CONCEPTO && a.VALOR < b.VALOR)) << i;
  }
}

TEST(Queue, GetByPositionPutAndDelete) {
  rt::Queue<Summary> q;
  for (const char* c : {"A", "B", "C"}) {
    q.clear();
    q.buffer.CONCEPTO = c;
    q.add();
  }
  // Valid positions run from 1 to records(); both neighbours of that range are refused.
  EXPECT_FALSE(q.get(0));
  EXPECT_FALSE(q.get(4));
  EXPECT_EQ(q.buffer.CONCEPTO, "C");  // the failed reads left the buffer

  ASSERT_TRUE(q.get(2));
  q.buffer.VALOR += 10.5;
  // put writes the buffer over the row that the last successful get made current, without adding
  // one.
  ASSERT_TRUE(q.put());
  EXPECT_EQ(q.row(2).VALOR, 10.5);
  EXPECT_EQ(q.records(), 3u);

  ASSERT_TRUE(q.get(1));
  ASSERT_TRUE(q.erase());
  EXPECT_EQ(q.records(), 2u);
  // Later rows move up, so what was row 2 is now row 1.
  EXPECT_EQ(q.row(1).CONCEPTO, "B");
  // After a delete there is no current row: a put must not overwrite a neighbour.
  EXPECT_FALSE(q.put());
  EXPECT_EQ(q.error(), rt::QueueError::NoCurrent);
  EXPECT_FALSE(q.erase());
  EXPECT_EQ(q.records(), 2u);

  q.free();
  EXPECT_EQ(q.records(), 0u);
  EXPECT_EQ(q.pointer(), 0u);
  EXPECT_FALSE(q.put());
  // "A" came from the read before the delete; neither erase nor free touched the buffer.
  EXPECT_EQ(q.buffer.CONCEPTO, "A");  // free leaves the buffer
}

TEST(Queue, KeyedReadsStayRightAfterPutBreaksTheOrder) {
  // A put that changes key fields must not leave the queue believed sorted: the next keyed read
  // still finds every row.
  rt::Queue<Summary> q;
  for (const char* c : {"A", "C", "E", "G"}) {
    q.clear();
    q.buffer.CONCEPTO = c;
    q.add_sorted(&Summary::CONCEPTO);
  }
  q.buffer.CONCEPTO = "C";
  ASSERT_TRUE(q.get(&Summary::CONCEPTO));
  q.buffer.CONCEPTO = "Z";
  // The rows now stand as A, Z, E, G. A halving search for "Z" would step right from E, then past
  // G, and miss it, so the queue must stop relying on the order.
  ASSERT_TRUE(q.put());
  for (const char* c : {"A", "E", "G", "Z"}) {
    q.clear();
    q.buffer.CONCEPTO = c;
    EXPECT_TRUE(q.get(&Summary::CONCEPTO)) << c;
  }
  // No row holds the old key any more, so the read must fail rather than find a stale entry.
  q.clear();
  q.buffer.CONCEPTO = "C";
  EXPECT_FALSE(q.get(&Summary::CONCEPTO));
}

TEST(Queue, FieldsByPositionAndNameIncludingTheGroup) {
  rt::Queue<Monthly> q;
  ASSERT_EQ(q.field_count(), 19u);
  EXPECT_EQ(q.field_number("QRT:GRVAL:VAL1"), 6u);
  EXPECT_EQ(q.field_number("grval:total"), 19u);
  // The group as a whole is not a field, and zero is the answer for an unknown name.
  EXPECT_EQ(q.field_number("QRT:GRVAL"), 0u);
  EXPECT_EQ(rt::Queue<Monthly>::field_count(), Monthly::layout().size());

  // Column n of the month group is field VAL1 + n - 1.
  std::size_t val1 = q.field_number("GRVAL:VAL1");
  for (int n : {1, 7, 13}) {
    // The returned variable is bound to the queue's buffer, so setting it changes the member
    // directly.
    auto f = q.field(val1 + n - 1);
    ASSERT_TRUE(f);
    f->set_real(f->real() + 100.25);
    EXPECT_EQ(q.buffer.GRVAL[n - 1], 100.25);
  }
  auto total = q.field("GRVAL:TOTAL");
  ASSERT_TRUE(total);
  total->set_text("3.5");
  EXPECT_EQ(q.buffer.GRVAL[13], 3.5);
  EXPECT_EQ(total->info().type, rt::VarType::Real);

  auto campot = q.field(1);
  ASSERT_TRUE(campot);
  campot->set_text("ÁREA");
  EXPECT_EQ(q.buffer.CAMPOT.clip(), "ÁREA");
  EXPECT_EQ(campot->info().size, 255u);
  // "ÁREA" takes five bytes and 251 padding blanks follow, 256 bytes in all; length is counted in
  // characters, so a buffer sized by it would be too small.
  EXPECT_EQ(q.buffer.CAMPOT.str().size(), 256u);  // 255 characters, one of them of two bytes

  EXPECT_FALSE(q.field(0));
  EXPECT_FALSE(q.field(20));
  EXPECT_FALSE(q.field("QRT:NADA"));

  // The row keeps its own copy: clearing the buffer does not affect it, and get(1) brings the
  // values back.
  q.add();
  q.clear();
  EXPECT_TRUE(q.buffer.CAMPOT.empty());
  EXPECT_EQ(q.buffer.GRVAL[6], 0);
  ASSERT_TRUE(q.get(1));
  EXPECT_EQ(q.buffer.GRVAL[6], 100.25);

  // Keys may name group members.
  q.buffer.GRVAL[6] = 100.25;
  // The search values come from the buffer, here "ÁREA" and 100.25 in VAL7.
  EXPECT_TRUE(q.get({"QRT:CAMPOT", "GRVAL:VAL7"}));
}

TEST(Queue, NestedGroupFieldsReadAndWriteTheirMember) {
  Classification c;
  const auto& l = Classification::layout();
  int i = l.index_of("QCL:ORDEN:ORD_CLASIFICA");
  // index_of on the layout counts from zero, unlike field_number on a queue, so the fourth field
  // is 3.
  ASSERT_EQ(i, 3);
  rt::FieldVar(l.at(2), &c).set_text("7");
  // Text beyond the field's twenty characters is cut: 16 letters and blanks, one more blank and
  // three "x" remain.
  rt::FieldVar(l.at(3), &c).set_text("Relacion laboral xxxxxxxxxxxxxx");
  EXPECT_EQ(c.ORDEN.ORD_CNS, 7);
  EXPECT_EQ(c.ORDEN.ORD_CLASIFICA.str(), "Relacion laboral xxx");
  rt::clear_record(c);
  EXPECT_EQ(c.ORDEN.ORD_CNS, 0);
  EXPECT_EQ(c.ORDEN.ORD_CLASIFICA.str(), std::string(20, ' '));
}

TEST(Queue, UnknownKeyFieldIsRefused) {
  // A wrong name fails when the key is built, before a search or sort could run with it. A key
  // without fields is refused too.
  EXPECT_THROW(rt::Key<Summary>{"QLOC:NADA"}, std::invalid_argument);
  EXPECT_THROW((rt::Key<Summary>{std::initializer_list<rt::KeyPart<Summary>>{}}), std::invalid_argument);
}

TEST(Queue, LargeSortedQueueAgreesWithALinearModel) {
  // Keyed inserts and reads on a queue kept in order take the halving search; check it against
  // plain scans over a few thousand rows with many equal keys.
  rt::Queue<Summary> q;
  std::vector<std::pair<std::string, int>> model;
  // A fixed seed makes a failure repeatable. The shift takes the high bits because the low bits of
  // such a generator repeat quickly.
  unsigned seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 2000; ++i) {
    // At most 200 different keys over 2000 rows give about ten rows for each.
    std::string c = std::to_string(next() % 200);
    q.clear();
    q.buffer.CONCEPTO = c;
    // The insertion number identifies a row among others with the same key.
    q.buffer.CNS = i;
    q.add_sorted(&Summary::CONCEPTO);
    // The model walks past every entry up to and including equal ones, so a new row lands after
    // its equals, as add_sorted must place it.
    auto it = model.begin();
    while (it != model.end() && rt::compare_padded(it->first, c) <= 0) ++it;
    model.insert(it, {c, i});
  }
  ASSERT_EQ(q.records(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(q.row(i + 1).CNS, model[i].second) << i;
  // Keys 200 to 209 were never generated, so the loop also covers misses.
  for (int k = 0; k < 210; ++k) {
    q.clear();
    q.buffer.CONCEPTO = std::to_string(k);
    bool found = q.get(&Summary::CONCEPTO);
    // The first equal entry in the model is the row the queue must return; CNS below confirms it
    // is that one and not another with the same key.
    auto it = std::find_if(model.begin(), model.end(),
                           [&](auto& e) { return rt::compare_padded(e.first, std::to_string(k)) == 0; });
    ASSERT_EQ(found, it != model.end()) << k;
    if (found) {
      EXPECT_EQ(q.buffer.CNS, it->second);
    }
  }
}

}  // namespace
