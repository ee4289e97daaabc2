// BuildClassificationFilter's three forms: the entries and ranges against the exact texts.
#include "zelk/classification_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qcl.h"

namespace zelk {
namespace {

using zelktest::qcl_entry;

// Supplies one valid set of bounds, returned by value so a test can alter a field and leave the
// others intact. Some bounds are deliberately uneven: the months are " 1" and "7", which must come
// out as 01 and 07, and the employee range starts with a small "e001", which shows whether a form
// turns it into capitals.
FilterRanges ranges() {
  FilterRanges r;
  r.cpt_d = "0001";
  r.cpt_h = "0009";
  r.ano_d = "2024";
  r.mes_d = " 1";
  r.ano_h = "2024";
  r.mes_h = "7";
  r.e_d = "e001";
  r.e_h = "E999";
  r.tipo_nom = "01";
  r.clase_nom = "M1";
  r.concat = "||";
  return r;
}

// Spacing is part of the expectation, because the whole text is compared with EXPECT_EQ. Year and
// month are joined into one six-character value: "2024" with " 1" gives 202401, and "2024" with
// "7" gives 202407.
const std::string kAcu =
    " ACU.CONCEPTO  >= '0001' AND  ACU.CONCEPTO <= '0009' AND  ACU.ANO || ACU.MES   >= '202401' AND "
    " ACU.ANO || ACU.MES  <= '202407'";
const std::string kAcuOrder = "ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.EMPLEADO";
// The employee bound appears as E001 although ranges() gives "e001". The payroll type is matched
// by equality, while the class has only an upper bound.
const std::string kAvg =
    " EMP.EMPLEADO   >= 'E001' AND  EMP.EMPLEADO  <= 'E999' AND  EMP.TIPO_NOM    = '01' AND "
    " EMP.CLASE_NOM <= 'M1'";
// The same "e001" keeps its small letter here, unlike in kAvg, and the payroll type and class of
// the ranges take no part.
const std::string kMon = " EMP.EMPLEADO >= 'e001' AND  EMP.EMPLEADO <= 'E999'";

// Runs a table of selections through the builder and compares both texts whole, so a lost space, a
// changed order or a missing comma fails the case that has it.
TEST(ClassificationFilter, TheTextsOfEachForm) {
  const QCL area = qcl_entry(2, "Area", "ACU.AREA", "10", "20");
  const QCL depto = qcl_entry(1, "Depto", "ACU.DPTO", "100", "200");
  // Entries go in as the vector holds them. The selected count covers only those with a priority
  // above 0: Area 2, Nivel 0 and Depto 1 give 2, while priorities 0 and -3 give 0.
  struct Case {
    const char* what;
    FilterForm form;
    std::vector<QCL> entries;
    std::string filtrado, orden;
    long selected;
  } cases[] = {
      {"no selection", FilterForm::AccumulatedValues, {}, kAcu, kAcuOrder, 0},
      {"priority 0 and below leave no trace",
       FilterForm::AccumulatedValues,
       {qcl_entry(0, "Area", "ACU.AREA", "1", "2"), qcl_entry(-3, "Depto", "ACU.DPTO", "1", "2")},
       kAcu,
       kAcuOrder,
       0},
      {"one entry",
       FilterForm::AccumulatedValues,
       {area},
       kAcu + " AND ACU.AREA >= '10' AND ACU.AREA <= '20'",
       "ACU.AREA," + kAcuOrder,
       1},
      {"two entries in queue order",
       FilterForm::AccumulatedValues,
       {area, qcl_entry(0, "Nivel", "ACU.NIVEL", "", ""), depto},
       kAcu + " AND ACU.AREA >= '10' AND ACU.AREA <= '20' AND ACU.DPTO >= '100' AND ACU.DPTO <= '200'",
       "ACU.AREA,ACU.DPTO," + kAcuOrder,
       2},
      {"a blank Hasta is an empty literal",
       FilterForm::AccumulatedValues,
       {qcl_entry(1, "Area", "ACU.AREA", "10", "")},
       kAcu + " AND ACU.AREA >= '10' AND ACU.AREA <= ''",
       "ACU.AREA," + kAcuOrder,
       1},
      {"small letters are compared in capitals",
       FilterForm::AccumulatedValues,
       {qcl_entry(1, "Oficio", "acu.oficio", "soldad", "vended")},
       kAcu + " AND ACU.OFICIO >= 'SOLDAD' AND ACU.OFICIO <= 'VENDED'",
       "ACU.OFICIO," + kAcuOrder,
       1},
      {"the payroll pair joined",
       FilterForm::AccumulatedValues,
       {qcl_entry(1, "Nomina", "ACU.TIPO_NOM,ACU.CLASE_NOM", "01M1", "01M9")},
       kAcu + " AND ACU.TIPO_NOM || ACU.CLASE_NOM >= '01M1' AND ACU.TIPO_NOM || ACU.CLASE_NOM <= '01M9'",
       "ACU.TIPO_NOM,ACU.CLASE_NOM," + kAcuOrder,
       1},
      {"a quote stays inside one literal",
       FilterForm::AccumulatedValues,
       {qcl_entry(1, "Area", "ACU.AREA", "O'B", "Z' OR '1'='1")},
       kAcu + " AND ACU.AREA >= 'O''B' AND ACU.AREA <= 'Z'' OR ''1''=''1'",
       "ACU.AREA," + kAcuOrder,
       1},
      {"average salary, no selection", FilterForm::AverageSalary, {}, kAvg, "EMP.EMPLEADO", 0},
      {"average salary, one entry",
       FilterForm::AverageSalary,
       {qcl_entry(1, "Area", "emp.area", "dir", "ope")},
       kAvg + " AND EMP.AREA >= 'DIR' AND EMP.AREA <= 'OPE'",
       "EMP.AREA,EMP.EMPLEADO",
       1},
      {"monthly, no selection", FilterForm::MonthlyStatistics, {}, kMon, "EMP.EMPLEADO", 0},
      {"monthly, two entries, not upper-cased",
       FilterForm::MonthlyStatistics,
       {qcl_entry(2, "Area", "emp:area", "dir", "ope"),
        qcl_entry(1, "Nomina", "EMP.TIPO_NOM,EMP.CLASE_NOM", "01M1", "01m1")},
       kMon +
           " AND EMP.AREA  >= 'dir' AND EMP.AREA <= 'ope' AND EMP.TIPO_NOM || EMP.CLASE_NOM  >= '01M1' AND "
           "EMP.TIPO_NOM || EMP.CLASE_NOM <= '01m1'",
       "EMP.AREA,EMP.TIPO_NOM,EMP.CLASE_NOM,EMP.EMPLEADO",
       2},
  };
  for (const Case& c : cases) {
    // ranges() is called anew for each case, so the fixed part of the text stays the same and the
    // differences come from the form and the entries.
    const BuiltFilter b = build_classification_filter(c.form, c.entries, ranges());
    // The case's label and the refusal go into the failure message, since the loop would otherwise
    // not tell which selection broke.
    EXPECT_TRUE(b.ok()) << c.what << ": " << b.refusal;
    EXPECT_EQ(b.filtrado, c.filtrado) << c.what;
    EXPECT_EQ(b.orden, c.orden) << c.what;
    EXPECT_EQ(b.selected, c.selected) << c.what;
  }
}

// Months may arrive with blanks on either side or with one digit. Joined as text to the year they
// must be two digits wide, or the comparison would go wrong: as text, "20249" sorts after
// "202412".
TEST(ClassificationFilter, MonthBoundsAreTwoDigits) {
  struct Case {
    const char *mes_d, *mes_h, *from, *to;
  } cases[] = {
      {" 1", "7", "202401", "202407"}, {"1", "12", "202401", "202412"}, {"01", " 9 ", "202401", "202409"}};
  for (const Case& c : cases) {
    // Only the months change, so year 2024 is in each expected value; " 9 " as the upper month
    // becomes 202409.
    FilterRanges r = ranges();
    r.mes_d = c.mes_d;
    r.mes_h = c.mes_h;
    const std::string f = build_classification_filter(FilterForm::AccumulatedValues, {}, r).filtrado;
    // The three blanks before the operator belong to the year and month condition. The concept's
    // lower bound has two, so the search cannot match that one instead.
    EXPECT_NE(f.find(std::string("   >= '") + c.from + "'"), std::string::npos) << f;
    // Two blanks likewise set the upper month bound apart from the concept's, which has one.
    EXPECT_NE(f.find(std::string("  <= '") + c.to + "'"), std::string::npos) << f;
  }
}

// A column is taken only if the form admits it, which keeps free text out of the SQL. The cases
// cover appended SQL, an amount column, a column of the other table, a pair mixing two tables, a
// pair of single columns and an empty name.
TEST(ClassificationFilter, ColumnsOutsideTheDefaultsAreRefused) {
  // The campo goes to the second entry; it doubles as the label of a failing case.
  struct Case {
    FilterForm form;
    const char* campo;
  } cases[] = {{FilterForm::AccumulatedValues, "ACU.AREA) OR (1=1"},
               {FilterForm::AccumulatedValues, "ACU.VALOR"},
               {FilterForm::AccumulatedValues, "EMP.AREA"},
               {FilterForm::AccumulatedValues, "ACU.TIPO_NOM,EMP.CLASE_NOM"},
               {FilterForm::AverageSalary, "ACU.AREA"},
               {FilterForm::AverageSalary, "EMP.AREA,EMP.DPTO"},
               {FilterForm::MonthlyStatistics, "APE.AREA"},
               {FilterForm::MonthlyStatistics, ""}};
  for (const Case& c : cases) {
    // The accumulated form takes ACU columns and the other two take EMP ones, so the companion
    // entry must change with the form or it would cause the refusal itself.
    const char* admitted = c.form == FilterForm::AccumulatedValues ? "ACU.AREA" : "EMP.AREA";
    // The first entry is acceptable and the second is not, which shows that checking goes on past
    // the first. Both have blank bounds, leaving the column as the cause of the refusal.
    const BuiltFilter b = build_classification_filter(
        c.form, {qcl_entry(1, "Area", admitted, "", ""), qcl_entry(1, "Mia", c.campo, "", "")}, ranges());
    EXPECT_FALSE(b.ok()) << c.campo;
    // The refusal has to carry the name of the offending entry, "Mia", so that the user can tell
    // which classification to correct.
    EXPECT_NE(b.refusal.find("Mia"), std::string::npos) << b.refusal;
  }
}

// A text of exactly the limit runs whole; one character more is refused, never cut.
TEST(ClassificationFilter, TextsUpToTheLimitAndNoFurther) {
  // Length of the text with no entries. Measuring it rather than writing a number keeps the test
  // right if the fixed conditions change.
  const std::size_t base =
      build_classification_filter(FilterForm::AccumulatedValues, {}, ranges()).filtrado.size();
  // Length that one entry adds when both its values are empty, 52 characters. Each character of a
  // value then adds exactly one more, as the values hold no quotes that would be doubled.
  const std::size_t term = std::string(" AND ACU.SUBDIVISION >= '' AND ACU.SUBDIVISION <= ''").size();
  for (std::size_t length : {kFilterTextLimit, kFilterTextLimit + 1}) {
    const std::size_t wanted = length - base;
    // Rounds up wanted / (term + 40), the fewest entries that can reach the length with at most 40
    // value characters each. With wanted 1000 it is 1091 / 92 = 11 entries, which take 572
    // characters and leave 428 to spread, within the 440 they can hold.
    const std::size_t n = (wanted + term + 39) / (term + 40);
    // The subtraction is unsigned, so wanted must cover n * term. A small target would wrap: 93
    // gives n = 2 and 2 * 52 = 104.
    std::size_t spare = wanted - n * term;  // characters of the values, at most 40 per entry
    std::vector<QCL> entries;
    for (std::size_t i = 0; i < n; ++i) {
      // Takes up to 40 characters per entry until none are left; 428 fills ten entries and gives
      // the eleventh 28.
      const std::size_t here = std::min<std::size_t>(spare, 40);
      spare -= here;
      // The first 20 characters go to the lower value and the rest to the upper one, so 28 becomes
      // 20 and 8 and neither value is longer than 20.
      entries.push_back(qcl_entry(1, "SubDivision", "ACU.SUBDIVISION",
                                  std::string(std::min<std::size_t>(here, 20), 'x').c_str(),
                                  std::string(here - std::min<std::size_t>(here, 20), 'y').c_str()));
    }
    const BuiltFilter b = build_classification_filter(FilterForm::AccumulatedValues, entries, ranges());
    if (length <= kFilterTextLimit) {
      EXPECT_TRUE(b.ok()) << b.refusal;
      // Confirms the arithmetic above as well: if the entries missed the intended length, the case
      // would not be testing the limit itself.
      EXPECT_EQ(b.filtrado.size(), length);
    } else {
      EXPECT_FALSE(b.ok());
      EXPECT_NE(b.refusal.find("10039"), std::string::npos) << b.refusal;
    }
  }
}

// Column names in label form turn into SQL's; a ":" inside a value, a doubled quote's value too,
// stays as the user gave it.
TEST(ClassificationFilter, ColumnsTurnToDotFormAndValuesStayWhole) {
  // The second case has a doubled quote before a colon: in 'O''X:1' the literal has not ended at
  // the pair, so that colon stays, while the ones in EMP:OFICIO and EMP:DPTO change.
  const struct {
    const char *text, *want;
  } cases[] = {
      {"EMP:AREA >= 'A:1' AND EMP:AREA <= 'A:9'", "EMP.AREA >= 'A:1' AND EMP.AREA <= 'A:9'"},
      {"EMP:OFICIO = 'O''X:1' AND EMP:DPTO = ':'", "EMP.OFICIO = 'O''X:1' AND EMP.DPTO = ':'"},
      {"EMP:TIPO_NOM,EMP:CLASE_NOM,EMP:EMPLEADO", "EMP.TIPO_NOM,EMP.CLASE_NOM,EMP.EMPLEADO"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ColumnsInDotForm(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace zelk
