// The rules of the equipment and generic-table listings as tables: the equipment window's order
// and filter texts, the group text of an equipment record, the generic columns a policy lists, the
// six print slots of a row, and a value formatted by its column's type.
#include <gtest/gtest.h>

#include "vord55/globals.h"
#include "vord55/tables_reference.h"
#include "zelk/equipment.h"
#include "zelk/generic_tables.h"
#include "zelk/globals.h"
#include "zelk/procedures.h"

namespace {

// Each test here runs a table of cases, with SCOPED_TRACE or the failing values pointing to the
// case at fault. The equipment rules take no arguments: a case puts its inputs in the thread's
// globals and the EQP buffer, calls the rule, and reads the texts back from other globals, so
// every input has to be set before the call. The generic-table rules are called as plain
// functions: definitions pass through list_generic_columns and then generic_slots, which pairs
// them with key and data values, and FormatGenericValue is also checked directly.
TEST(EquipmentFilter, OrderAndFilterByClassificationAndAvailability) {
  // A classification puts its own column in front of the code and employee columns, so records of
  // one group come out next to each other. Without a classification only those two remain.
  const std::string none = "EQP:codequipo,EQP:empleado", sex = "EQP:sexo,EQP:codequipo,EQP:empleado",
                    state = "EQP:estado,EQP:codequipo,EQP:empleado";
  // The bounds stand in the text as the names glo:desde and glo:hasta, not as their values, so the
  // cases need no bounds set.
  const std::string sex_range = "EQP:sexo >= glo:desde AND EQP:sexo <= glo:hasta",
                    state_range = "EQP:estado >= glo:desde AND EQP:estado <= glo:hasta";
  // Order and filter are built separately. "Sexo" with "D" gives the range, then " and ", then the
  // empty-employee test; "Ninguno" with "D" has no range, so the joining " and " goes too. "Otro"
  // gets no order and no range but still keeps the availability condition. The texts are compared
  // exactly, so the upper-case AND inside a range and the lower-case one after it both matter.
  struct Case {
    const char *classification, *disponible;
    std::string order, filter;
  } cases[] = {
      {"Ninguno", "T", none, ""},
      {"Ninguno", "D", none, "EQP:empleado = ''"},
      {"Ninguno", "N", none, "EQP:empleado > ''"},
      {"Sexo", "T", sex, sex_range},
      {"Sexo", "D", sex, sex_range + " and EQP:empleado = ''"},
      {"Sexo", "N", sex, sex_range + " and EQP:empleado > ''"},
      {"Estado", "T", state, state_range},
      {"Estado", "D", state, state_range + " and EQP:empleado = ''"},
      {"Estado", "N", state, state_range + " and EQP:empleado > ''"},
      {"eStAdO", "n", state, state_range + " and EQP:empleado > ''"},  // any case
      {"Otro", "D", "", "EQP:empleado = ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.classification) + " " + c.disponible);
    zelk::GLO_CLASIF_INF = c.classification;
    zelk::GLO_DISPONIBLE = c.disponible;
    zelk::BuildEquipmentFilter();
    EXPECT_EQ(vord55::GLO_ORDEN.get().str(), c.order);
    EXPECT_EQ(vord55::GLO_FILTRADO.get().str(), c.filter);
  }
}

// WELK:VERRMPTO over the record in the thread's EQP buffer.
TEST(EquipmentGroupText, CaptionValueAndDescriptionOfTheRecord) {
  // The caption has one fixed spelling whatever the case of the classification: "SEXO" still gives
  // "Sexo : ". The value is copied as stored. Only the sex codes F, M and U have a description; a
  // state such as "Regular" is shown without one, and a classification that is neither leaves all
  // three texts empty.
  struct Case {
    const char *classification, *sexo, *estado;
    const char *caption, *value, *description;
  } cases[] = {
      {"Sexo", "F", "Bueno", "Sexo : ", "F", "Femenino"},
      {"Sexo", "m", "Bueno", "Sexo : ", "m", "Masculino"},  // as stored, described in any case
      {"Sexo", "U", "Bueno", "Sexo : ", "U", "Unisexo"},
      {"Sexo", "X", "Bueno", "Sexo : ", "X", ""},
      {"Sexo", "", "Bueno", "Sexo : ", "", ""},
      {"SEXO", "M", "Malo", "Sexo : ", "M", "Masculino"},
      {"Estado", "F", "Regular", "Estado : ", "Regular", ""},
      {"estado", "F", "Malo", "Estado : ", "Malo", ""},
      {"Ninguno", "F", "Bueno", "", "", ""},
      {"", "F", "Bueno", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.classification) + " " + c.sexo);
    // Filled on purpose, so that the empty text expected at the end proves the procedure cleared
    // it.
    vord55::GLO_STRING99 = "left over";
    zelk::GLO_CLASIF_INF = c.classification;
    vord55::EQP.SEXO = c.sexo;
    vord55::EQP.ESTADO = c.estado;
    // The result is asserted because, after a failed call, the globals could still hold the texts
    // of the case before.
    ASSERT_EQ(zelk::call_procedure("WELK:VERRMPTO"), zelk::CallResult::Done);
    EXPECT_EQ(vord55::GLO_CAMRPMTO.get().str(), c.caption);
    EXPECT_EQ(vord55::GLO_RPMTO.get().str(), c.value);
    EXPECT_EQ(vord55::GLO_DESCPMTO.get().str(), c.description);
    EXPECT_EQ(vord55::GLO_STRING99.get().str(), "");
  }
}

// A leading 1 marks a key column and a leading 0 a data column; any other number, such as the 2
// used in one case below, is neither.
zelk::GenericDefinition key(const char* title, const char* type = "String", const char* picture = "@s10") {
  return {1, type, picture, title};
}
zelk::GenericDefinition data(const char* title, const char* type = "String", const char* picture = "@s10") {
  return {0, type, picture, title};
}

// Titles and values of the six slots, "title=value" each.
std::vector<std::string> slots(const std::vector<zelk::GenericDefinition>& definitions) {
  // Each value names its own position, so the result shows which value went to which column. Keys
  // and data are numbered apart: with C, D and then key A defined, A takes k1 while C and D take
  // d1 and d2.
  const auto s = zelk::generic_slots(zelk::list_generic_columns(definitions), {"k1", "k2", "k3"},
                                     {"d1", "d2", "d3", "d4", "d5", "d6"});
  std::vector<std::string> out;
  // A slot without a column comes out as a bare "=".
  for (const auto& slot : s) out.push_back(slot.title + "=" + slot.value);
  return out;
}

TEST(GenericSlots, KeysFirstThenTheDataColumnsAmongTheFirstSixDefinitions) {
  using V = std::vector<std::string>;
  // The limit of six definitions holds for data columns, not for keys. With A and B as keys and C
  // to G as data, G is the seventh and is dropped. With C to H as data and key A seventh, A is
  // still listed and takes the first slot, so H is the one pushed out. An unlisted definition uses
  // up one of the six: after X, only C to G count, H is seventh, and the last slot stays empty
  // although d6 exists.
  struct Case {
    const char* what;
    std::vector<zelk::GenericDefinition> definitions;
    V slots;
  } cases[] = {
      {"no definition", {}, {"=", "=", "=", "=", "=", "="}},
      {"two keys, five data: the seventh definition is left out",
       {key("A"), key("B"), data("C"), data("D"), data("E"), data("F"), data("G")},
       {"A=k1", "B=k2", "C=d1", "D=d2", "E=d3", "F=d4"}},
      {"a key defined after the data columns comes first",
       {data("C"), data("D"), key("A")},
       {"A=k1", "C=d1", "D=d2", "=", "=", "="}},
      {"a key after six data columns: the sixth data column has no slot left",
       {data("C"), data("D"), data("E"), data("F"), data("G"), data("H"), key("A")},
       {"A=k1", "C=d1", "D=d2", "E=d3", "F=d4", "G=d5"}},
      {"keys past the third have no value; past the sixth slot, none",
       {key("A"), key("B"), key("C"), key("D"), key("E"), key("F"), key("G")},
       {"A=k1", "B=k2", "C=k3", "D=", "E=", "F="}},
      {"a definition neither key nor data is not listed, but is counted",
       {{2, "String", "@s4", "X"}, data("C"), data("D"), data("E"), data("F"), data("G"), data("H")},
       {"C=d1", "D=d2", "E=d3", "F=d4", "G=d5", "="}},
      {"a title is cut to 20 characters",
       {key("Un título bastante más largo")},
       {"Un título bastante m=k1", "=", "=", "=", "=", "="}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(slots(c.definitions), c.slots);
  }
}

TEST(GenericSlots, AValueIsCutTo20CharactersBeforeItIsFormatted) {
  // The 24 digits lose their last four before the picture is applied. The 20 that remain fill the
  // whole width, so no blanks are added in front.
  const auto s = zelk::generic_slots(zelk::list_generic_columns({key("A"), data("B", "Long", "@n25")}),
                                     {"abcdefghijklmnopqrstuvwxyz", "", ""},
                                     {"123456789012345678901234", "", "", "", "", ""});
  EXPECT_EQ(s[0].value, "abcdefghijklmnopqrst");
  EXPECT_EQ(s[1].value, "12345678901234567890");
}

TEST(FormatGenericValue, ByTheColumnsTypeAndPicture) {
  // Long, Real and Fecha values are set to the right in 20 characters, whatever width the picture
  // gives: "66.666" under @n10.2 is rounded to "66.67" and gets 15 blanks in front. Types outside
  // those three come back unchanged, and their picture is ignored, so @s2 does not shorten "Texto
  // largo". A number that cannot be read is still set to the right, but a date that cannot be read
  // is returned without padding.
  struct Case {
    const char *type, *picture, *value, *shown;
  } cases[] = {
      {"String", "@s2", "Texto largo", "Texto largo"},
      {"Memo", "@s2", "Nota", "Nota"},
      {"Long", "@n8", "1234", "                1234"},
      {"Long", "@n-8", "-1234", "               -1234"},
      {"Real", "@n10.2", "66.666", "               66.67"},
      {"Real", "@n6.2 ", "1", "                1.00"},  // the picture clipped
      {"Long", "@x9", "180", "                 180"},   // a malformed picture shows the plain value
      {"Long", "%s%n", "42", "                  42"},   // a picture is never a format string
      {"Long", "@n8", "abc", "                 abc"},   // a text that is no number as it stands
      {"Real", "@n25.2", "12345678901234567890", "12345678901234567890"},  // too wide: never cut
      {"Fecha", "@d6.", "81450", "          01.01.2024"},
      {"Fecha", "@d2", " 81450 ", "          01.01.2024"},  // always dd.mm.yyyy
      {"Fecha", "@d6.", "2024-01-01", "2024-01-01"},        // not a day number: as it stands
      {"Fecha", "@d6.", "81450.5", "81450.5"},
      {"Fecha", "@d6.", "-3", "-3"},
      {"Fecha", "@d6.", "99999999", "99999999"},
      {"Fecha", "@d6.", "", ""},
      {"string", "@n8", "1234", "1234"},  // the type compared exactly
      {"LONG", "@n8", "1234", "1234"},
      {"Otro", "@n8", "1234", "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.picture + " " + c.value);
    // The comparison includes the leading blanks, so the alignment is tested along with the
    // digits.
    EXPECT_EQ(zelk::FormatGenericValue(c.type, c.picture, c.value), c.shown);
  }
}

}  // namespace
