/*
 * Holds the fixed data behind the listing tests: for each report procedure the rows to load, the
 * lines its LineFile must hold and the first line of its page list. The table is built once and
 * handed out by reference, and the lookup walks it by procedure name. The tests take the names
 * from the table and look each case up again, so a name must stand in it once. Where a listed
 * table has several rows they are given against key order, so the expected lines also prove the
 * sorting.
 */
#include "listing_table.h"

#include <stdexcept>

namespace zelktest {

namespace {
// Copied into the cases when the table is first built, so that first call must come after this
// file's own constants exist.
const std::string kCodeListing = "#REPORT,AT(367,1950,7813,8469),PAPER(PAPER:LETTER)#DETAIL,AT(,10,,240)";
}  // namespace

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid.
const std::vector<ListingCase>& listing_cases() {
  // Every field of an expected line ends with a comma, the last one too. Amounts fill 15
  // characters with leading zeros: 9.5 in WEL:NOM614 is rounded to 000000000000010, while 2.5 in
  // WEL:NOM616 keeps two decimals as 000000000002.50.
  static const std::vector<ListingCase> cases = {
      // Key order; a "," inside a text is written as it is.
      {"WEL:NOM608",
       {{"ASO",
         {"ASOCIACION", "DESCRIPCION"},
         {{"02", "Cooperativa multiactiva"}, {"01", "Fondo, de empleados"}}}},
       {"01,Fondo, de empleados,", "02,Cooperativa multiactiva,"},
       "#REPORT,AT(365,2104,7813,8313),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)"},
      {"WEL:NOM605",
       {{"DPT", {"DPTO", "DESCRIPCION"}, {{"COM", "Comercial"}, {"ADM", "Administración"}}}},
       {"ADM,Administración,", "COM,Comercial,"},
       kCodeListing},
      {"WEL:NOM606",
       {{"CCO", {"CCOSTO", "DESCRIPCION", "COD_CONTABLE"}, {{"1101", "Gerencia general", "51051101"}}}},
       {"1101,Gerencia general,51051101,"},
       kCodeListing},
      // Codes and texts longer than their printed pictures are written whole.
      {"WEL:NOM607",
       {{"ARE", {"AREA", "DESCRIPCION"}, {{"SECCION01", "Sección de montaje"}, {"DIR", "Dirección"}}}},
       {"DIR,Dirección,", "SECCION01,Sección de montaje,"},
       kCodeListing},
      {"WEL:NOM619",
       {{"TMT",
         {"COD_MOTIVO", "MOTIVO"},
         {{"05", "Nivelación salarial por estudio de equidad interna"}, {"01", "Incremento anual"}}}},
       {"01,Incremento anual,", "05,Nivelación salarial por estudio de equidad interna,"},
       kCodeListing},
      // The generation library comes first.
      {"WEL:NOM620",
       {{"ENV",
         {"ENVIO", "DESCRIPCION", "MODULO_", "DLL_GEN", "DLL_USER"},
         {{"01", "Dispersión", "N", "GEN01", "USR01"}}}},
       {"GEN01,01,Dispersión,N,USR01,"},
       kCodeListing},
      {"WEL:NOMRPTOFI",
       {{"OFI",
         {"OFICIO", "DESCRIPCION"},
         {{"TECMAN", "Técnico de mantenimiento electromecánico de la planta"}}}},
       {"TECMAN,Técnico de mantenimiento electromecánico de la planta,"},
       kCodeListing},
      // No line for the department: its cities alone.
      {"WEL:RPTCIU",
       {{"DEP", {"DPTO", "NOMBRE", "PAIS"}, {{"05", "Antioquia", "Colombia"}}},
        {"CIU", {"DPTO", "CIUDAD", "NOMBRE"}, {{"05", "05360", "Itagüí"}, {"05", "05001", "Medellín"}}}},
       {"05001,Medellín,", "05360,Itagüí,"},
       "#REPORT,AT(250,1135,7927,9552),PAPER(PAPER:LETTER)#DETAIL,AT(,10,,167)"},
      {"WEL:NOM614",
       {{"CTI", {"CLASE_TIMP", "DESCRIPCION"}, {{"01", "Retención salarios"}}},
        {"TIM",
         {"CLASE_TIMP", "LIMITE_INF", "LIMITE_SUP", "VAR_IMP_01", "VAR_IMP_02", "VAR_IMP_03"},
         {{"01", "95", "150", "19", "9.5", "0"}, {"01", "0", "95", "0", "0", "25"}}}},
       {"000000000000000,000000000000095,000000000000000,000000000000000,000000000000025,",
        "000000000000095,000000000000150,000000000000019,000000000000010,000000000000000,"},
       "#REPORT,AT(365,2104,7813,8313),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)"},
      {"WEL:NOM616",
       {{"CTA", {"CLASE_ANTG", "DESCRIPCION"}, {{"01", "Prima de antigüedad"}}},
        {"TAG",
         {"CLASE_ANTG", "LIMITE_INF", "LIMITE_SUP", "VAR_ANTG_01", "TP_PRIM"},
         {{"01", "0", "5", "2.5", "P"}}}},
       {"000000000000000,000000000000005,000000000002.50,P,"},
       "#REPORT,AT(365,2104,7813,8313),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)"},
  };
  return cases;
}

// The name must match exactly, including case.
const ListingCase& listing_case(const std::string& procedure) {
  for (const ListingCase& c : listing_cases())
    if (c.procedure == procedure) return c;
  // A reference cannot say "not found", so an unknown name throws and fails the test that asked.
  throw std::invalid_argument("no listing case for " + procedure);
}

}  // namespace zelktest
