// Globals and shared queues used from many threads at once; ThreadSanitizer runs these.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rt/global.h"
#include "rt/queue.h"
#include "rt/registry.h"
#include "rt/thread.h"

namespace {

// The totals checked below follow from these two: 12 threads with 400 rounds each make 4800
// updates.
constexpr int kThreads = 12;
constexpr int kRounds = 400;

rt::Global<rt::CString<21>> GLO_MT_DESDE{"GLO:MT_DESDE"};
rt::Global<rt::LONG> GLO_MT_COUNT{"GLO:MT_COUNT"};
rt::ThreadGlobal<rt::CString<21>> GLO_MT_ACUMULADO{"GLO:MT_ACUMULADO"};
// The second argument is the value that each thread's copy starts from.
rt::ThreadGlobal<rt::LONG> GLO_MT_ROWS{"GLO:MT_ROWS", 5};

// What a writer stores: a whole value is always one writer's, never a mix of two.
std::string value_of(int thread, int round) {
  return "t" + std::to_string(thread) + "-" + std::to_string(round) + "-ñáéíóú";  // cut at 20
}
// Reads the thread and round numbers back out of the text, builds the value again and compares:
// "t3-17-..." must equal value_of(3, 17) once stored in a CString<21>. An empty text counts as
// whole because the test starts the global that way.
bool is_whole_value(const std::string& v) {
  if (v.empty()) return true;
  std::size_t a = v.find('-'), b = v.find('-', a + 1);
  if (v[0] != 't' || a == v.npos || b == v.npos) return false;
  int t = std::stoi(v.substr(1, a - 1)), r = std::stoi(v.substr(a + 1, b - a - 1));
  return rt::CString<21>(value_of(t, r)).str() == v;
}

TEST(GlobalsMT, SharedGlobalsAreNeverTornAndUpdatesAreNotLost) {
  GLO_MT_DESDE = "";
  GLO_MT_COUNT = 0;
  rt::Variable* by_name = rt::Registry::global().find("glo:mt_desde");
  // The lookup ignores case and returns the very object declared above, so both routes reach the
  // same storage.
  ASSERT_EQ(by_name, &GLO_MT_DESDE);
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        // Even rounds write through the typed global and odd rounds through its name, so the two
        // routes have to exclude each other as well as themselves.
        if (r % 2 == 0)
          GLO_MT_DESDE = value_of(t, r);
        else
          by_name->set_text(value_of(t, r));  // a window writing through its bound name
        if (!is_whole_value(GLO_MT_DESDE.get().str())) ++torn;
        if (!is_whole_value(by_name->text())) ++torn;
        // update reads, adds and stores as one step. A get followed by a set would lose counts
        // whenever two threads read the same number.
        GLO_MT_COUNT.update([](rt::LONG& n) { ++n; });
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(GLO_MT_COUNT.get(), kThreads * kRounds);
  EXPECT_LE(rt::char_count(GLO_MT_DESDE.get().view()), 20u);
}

TEST(GlobalsMT, EachThreadSeesItsOwnThreadGlobal) {
  rt::Variable* by_name = rt::Registry::global().find("GLO:MT_ACUMULADO");
  ASSERT_EQ(by_name, &GLO_MT_ACUMULADO);
  // The count must match the number of threads, each of which arrives exactly once, at round 200.
  // It waits there after its write and before its check, so storage shared by mistake would show
  // another thread's value.
  std::barrier sync(kThreads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      if (GLO_MT_ACUMULADO.get().str() != "" || GLO_MT_ROWS.get() != 5)
        ++wrong;  // starts from the initial value
      for (int r = 0; r < kRounds; ++r) {
        GLO_MT_ACUMULADO = value_of(t, r);
        GLO_MT_ROWS.ref() += 1;
        if (r == kRounds / 2) sync.arrive_and_wait();  // every thread has written its own by now
        if (GLO_MT_ACUMULADO.get().str() != rt::CString<21>(value_of(t, r)).str()) ++wrong;
        // The pointer was looked up on the main thread, but reading through it must give the copy
        // of the thread that calls.
        if (by_name->text() != rt::CString<21>(value_of(t, r)).str()) ++wrong;
      }
      // Starts at 5 and grows by one each round, so 405.
      if (GLO_MT_ROWS.get() != 5 + kRounds) ++wrong;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  // The main thread's copy was never touched by the others.
  EXPECT_EQ(GLO_MT_ROWS.get(), 5);
}

rt::Global<rt::CString<21>> GLO_MT_RANGO{"GLO:MT_RANGO"};
rt::Global<rt::LONG> GLO_MT_ANO{"GLO:MT_ANO"};

// What the threads of one test saw, by name, and a way to wait for one another's steps.
struct Seen {
  std::mutex m;
  std::condition_variable cv;
  std::map<std::string, std::string> values;
  void put(const std::string& what, std::string value) {
    {
      // The lock is released before the notify, so a woken thread does not run straight into a
      // mutex that is still held.
      std::lock_guard lock(m);
      values[what] = std::move(value);
    }
    cv.notify_all();
  }
  void wait_for(const std::string& what) {
    std::unique_lock lock(m);
    // The condition looks at the map, so a step noted before the wait began is not missed. After
    // 30 seconds the failure ends this function only, and the calling thread goes on.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return values.count(what) > 0; })) << what;
  }
  // Reading a name that was never put also inserts it as empty, which would satisfy a later
  // wait_for. Read values only when no thread waits any more.
  std::string operator[](const std::string& what) {
    std::lock_guard lock(m);
    return values[what];
  }
};

// The two globals are read one after the other, which is enough here because both belong to the
// calling thread.
std::string rango_and_ano() {
  return GLO_MT_RANGO.get().str() + "/" + std::to_string(GLO_MT_ANO.get());
}

TEST(GlobalsMT, WindowGlobalsBelongToTheirThreadAndStartFromTheStartersValues) {
  const rt::GlobalScopeRule rules[] = {{"glo:mt_rango", rt::GlobalScope::Window},
                                       {"GLO:MT_ANO", rt::GlobalScope::Window}};
  rt::set_global_scopes(rules);
  // Names in the rules match in any case. A Global with no rule stays shared by the whole process.
  ASSERT_EQ(rt::global_scope("GLO:MT_RANGO"), rt::GlobalScope::Window);
  ASSERT_EQ(rt::global_scope("GLO:MT_DESDE"), rt::GlobalScope::Process);
  EXPECT_FALSE(rt::global_scope("GLO:MT_ACUMULADO"));  // a ThreadGlobal is no Global
  rt::Variable* rango = rt::Registry::global().find("GLO:MT_RANGO");

  // This thread was not started by the runtime: it holds the values the started threads inherit.
  GLO_MT_RANGO = "0001-0003";
  GLO_MT_ANO = 2024;
  Seen seen;
  // Window A changes its own values, starts a report thread R, and changes them again while R
  // runs; window B, started from here, edits through the bound name while A's report reads.
  ASSERT_TRUE(rt::start_thread([&] {
    seen.put("A at start", rango_and_ano());
    rango->set_text("0001-0005");
    GLO_MT_ANO.update([](rt::LONG& y) { y -= 1; });
    // R must get A's values as they stand at this call, 0001-0005 and 2024 - 1 = 2023. A writes
    // 0001-0009 right after it, so values copied only when R begins to run could already be the
    // new ones.
    ASSERT_TRUE(rt::start_thread([&] {
      seen.put("R at start", rango_and_ano());
      // R reads again only when both A and B have changed their values, so its unchanged result
      // shows that neither its starter nor another window reaches it.
      seen.wait_for("A changed again");
      seen.wait_for("B changed");
      seen.put("R later", rango_and_ano());
      GLO_MT_RANGO = "R";
    }));
    GLO_MT_RANGO = "0001-0009";
    seen.put("A changed again", "");
    seen.wait_for("R later");
    seen.put("A at end", rango_and_ano());
  }));
  // B starts after A's changes and must still begin with 0001-0003 and 2024, the values of this
  // thread, which starts it.
  seen.wait_for("A changed again");
  ASSERT_TRUE(rt::start_thread([&] {
    seen.put("B at start", rango_and_ano());
    rango->set_text("0020-0021");
    GLO_MT_ANO = 2030;
    seen.put("B changed", rango_and_ano());
  }));
  // The threads use seen and rango by reference, so they have to end before this function returns.
  ASSERT_TRUE(rt::wait_for_threads(30000));
  // A thread started after the main thread changed its values starts from the new ones.
  GLO_MT_ANO = 2025;
  ASSERT_TRUE(rt::start_thread([&] { seen.put("C at start", rango_and_ano()); }));
  ASSERT_TRUE(rt::wait_for_threads(30000));

  const std::pair<const char*, const char*> expected[] = {
      {"A at start", "0001-0003/2024"}, {"R at start", "0001-0005/2023"}, {"R later", "0001-0005/2023"},
      {"A at end", "0001-0009/2023"},   {"B at start", "0001-0003/2024"}, {"B changed", "0020-0021/2030"},
      {"C at start", "0001-0003/2025"}};
  for (const auto& [what, value] : expected) EXPECT_EQ(seen[what], value) << what;
  // None of the writes through this same pointer on other threads has reached the main thread's
  // value.
  EXPECT_EQ(rango->text(), "0001-0003");
}

TEST(GlobalsMT, ManyWindowsAtOnceEachKeepTheirOwnValue) {
  const rt::GlobalScopeRule rules[] = {{"GLO:MT_RANGO", rt::GlobalScope::Window}};
  rt::set_global_scopes(rules);
  GLO_MT_RANGO = "inicio";
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t)
    ASSERT_TRUE(rt::start_thread([&, t] {
      if (GLO_MT_RANGO.get().str() != "inicio") ++wrong;
      for (int r = 0; r < kRounds; ++r) {
        GLO_MT_RANGO = value_of(t, r);
        if (GLO_MT_RANGO.get().str() != rt::CString<21>(value_of(t, r)).str()) ++wrong;
      }
    }));
  ASSERT_TRUE(rt::wait_for_threads(60000));
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(GLO_MT_RANGO.get().str(), "inicio");
}

struct Monthly {
  using Self = Monthly;
  rt::String<20> CAMPOT;
  rt::String<4> CONCEPTO;
  // Elements 0 to 12 hold the monthly values and element 13 their total. The names in the layout
  // follow the same order, so VAL1 is element 0 and TOTAL element 13.
  std::array<rt::REAL, 14> GRVAL{};
  static const rt::RecordLayout& layout() {
    // A local static is initialised once even when several threads make the first call together.
    static const rt::RecordLayout l{
        "QRC",
        rt::fields_of({{RT_F(CAMPOT), RT_F(CONCEPTO)},
                       rt::group_array<Self>("GRVAL", &Self::GRVAL,
                                             {"VAL1", "VAL2", "VAL3", "VAL4", "VAL5", "VAL6", "VAL7", "VAL8",
                                              "VAL9", "VAL10", "VAL11", "VAL12", "VAL13", "TOTAL"})})};
    return l;
  }
};

TEST(GlobalsMT, AWindowQueueIsEachWindowsOwnFromItsStartersRows) {
  static rt::WindowQueue<Monthly> QCL;
  auto add = [](const char* campot) {
    QCL.with([&](rt::Queue<Monthly>& q) {
      // Clearing the buffer first keeps values of an earlier row out of the new one.
      q.clear();
      q.buffer.CAMPOT = campot;
      q.add();
    });
  };
  auto rows = [] {
    return QCL.with([](const rt::Queue<Monthly>& q) {
      std::string out;
      // The text field is padded to 20 characters, so the blanks are clipped before the names are
      // joined.
      for (const auto& r : q.rows()) out += rt::clip(r.CAMPOT.view()) + ";";
      return out;
    });
  };
  add("AREA1");
  // These strings have no lock: one thread writes each of them, and they are read only after
  // wait_for_threads.
  std::string a_start, a_end, b_start;
  Seen seen;
  ASSERT_TRUE(rt::start_thread([&] {
    a_start = rows();
    add("AREA2");  // this window's own classification
    seen.put("A added", "");
    seen.wait_for("B done");
    a_end = rows();
  }));
  seen.wait_for("A added");
  ASSERT_TRUE(rt::start_thread([&] {
    b_start = rows();
    // This empties B's rows alone; A, which waits for this step, must still find AREA1 and AREA2.
    QCL.free();
    add("AREA9");
    seen.put("B done", "");
  }));
  ASSERT_TRUE(rt::wait_for_threads(30000));
  EXPECT_EQ(a_start, "AREA1;");
  EXPECT_EQ(a_end, "AREA1;AREA2;");
  EXPECT_EQ(b_start, "AREA1;");
  EXPECT_EQ(rows(), "AREA1;");
  QCL.free();
}

TEST(GlobalsMT, SharedQueueAccumulatesFromManyThreads) {
  // The monthly statistics step (look up by key, add or sum and put back) as one locked step.
  static rt::SharedQueue<Monthly> QRC;
  // The queue is static and keeps its rows between runs of the test in one process, so it is
  // emptied before use.
  QRC.free();
  const rt::Key<Monthly> key{&Monthly::CAMPOT, &Monthly::CONCEPTO};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        int month = r % 13;
        // Lookup and store have to stay in one locked call. Between two calls another thread could
        // add the same key, and the group would end up with two rows.
        QRC.with([&](rt::Queue<Monthly>& q) {
          q.clear();
          q.buffer.CAMPOT = "AREA" + std::to_string((t + r) % 7);
          q.buffer.CONCEPTO = std::to_string(r % 3);
          // A hit loads the row into the buffer and put writes it back to that row. A miss leaves
          // the key to be added in sorted position.
          if (q.get(key)) {
            q.buffer.GRVAL[month] += 1;
            q.buffer.GRVAL[13] += 1;
            q.put();
          } else {
            q.buffer.GRVAL[month] = 1;
            q.buffer.GRVAL[13] = 1;
            q.add_sorted(key);
          }
        });
        // Counting the rows now and then, outside the locked step, mixes plain readers in with the
        // writers.
        if (r % 50 == 0) (void)QRC.records();
      }
    });
  for (auto& th : threads) th.join();
  QRC.with([&](const rt::Queue<Monthly>& q) {
    // Seven areas times three concepts give 21 rows; more would mean that a key was added twice.
    EXPECT_EQ(q.records(), 7u * 3u);
    double total = 0;
    for (auto& row : q.rows()) {
      double months = 0;
      for (int m = 0; m < 13; ++m) months += row.GRVAL[m];
      EXPECT_EQ(months, row.GRVAL[13]);
      total += row.GRVAL[13];
    }
    // Each round adds one to one total, so they sum to 4800. Doubles hold such small whole numbers
    // exactly, which allows a comparison without tolerance.
    EXPECT_EQ(total, kThreads * kRounds);
    // Row numbers start at 1. Each key must be strictly below the next, which proves the sorting
    // and rules out duplicates.
    for (std::size_t i = 2; i <= q.records(); ++i) EXPECT_LT(key.compare(q.row(i - 1), q.row(i)), 0);
  });
  QRC.free();
  EXPECT_EQ(QRC.records(), 0u);
}

TEST(GlobalsMT, FirstFillOfASharedListHappensOnce) {
  // Two selection lists opening at once must not both fill the fixed list.
  static rt::SharedQueue<Monthly> QCLE;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      QCLE.with([](rt::Queue<Monthly>& q) {
        // The test for rows and the filling share one locked call, so the first thread adds all
        // three rows and the other eleven find them and leave.
        if (q.records() > 0) return;
        for (const char* s : {"Bueno", "Malo", "Regular"}) {
          q.clear();
          q.buffer.CAMPOT = s;
          q.add();
        }
      });
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(QCLE.records(), 3u);
}

}  // namespace
