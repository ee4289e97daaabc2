/*
 * Holds the input rows, the range globals and the expected output that the definition listing
 * tests share. The tests load the fixture into the database, run a report named in the cases and
 * compare what it writes with the text kept here, so a changed cell in the fixture usually needs
 * the same change in several expected lines. Each table is built on the first call of its function
 * and handed out by constant reference. The rows are deliberately not in the order of the output,
 * which makes the expected order the work of the report.
 */
#include "definition_table.h"

namespace zelktest {

namespace {

// Seventeen headings, each closed by a comma, the last one too. The spelling is part of the
// expected text and has to stay as the reports write it.
const std::string kConceptHeadings =
    "Concepto,Descripcion,Tipo,Prioridad,Pol Periodica,Pol Definitiva,Prioridad Definitiva,Pendientes,Acumula,"
    "Tiempo,Fuera de Nómina,Prestamos,Valor,Consolidación,Ahorro,Factor,Pol Retricciones,";
// The cells follow the headings and not the column order of CPT: after the 15 come DSCT_PEND,
// ACUMULA and TIEMPO (N, S, 30). POL_FCT, PF010 in the fixture, has no heading and so does not
// appear.
const std::string kSueldo = "0001,Sueldo básico,1,20,PP002,PD001,15,N,S,30,PF001,N,0,PC001,N,1,PR001,";
// Blank policies keep their place: nothing stands between PP001 and 0, between 150000 and N, or
// after 1.25, so the line still has seventeen cells.
const std::string kSalud = "0100,Aporte salud,2,10,PP001,,0,S,S,0,PF001,S,150000,,N,1.25,,";
// Shared by the three listings of groupings. The others spell out their own geometry, because
// strings that look alike differ in a few numbers, such as 365,1948,7875 for WEL:NOM650 against
// 367,1950,7813 for WEL:NOM651.
const std::string kListingGeometry = "#REPORT,AT(365,2104,7813,8313),PAPER(PAPER:LETTER)#DETAIL,AT(,,,198)";

}  // namespace

// Callers that need to alter the rows work on a copy, as the page list run does when it clears its
// tables.
const std::vector<CaseTable>& definition_fixture() {
  // Cells match the column names by position. Concept 0100 is entered before 0001, the minus sign
  // before the plus and destination 2 before 1, while the listings print 0001, the plus and
  // destination 1 first. Only 0001 has accounts, a cost centre and a variable, so 0100 shows what
  // a concept without them prints. "SIRP:PrioridadCVR" is N, which keeps the priorities stored in
  // CPT.
  static const std::vector<CaseTable> tables = {
      {"VSV", {"IDVARIABLE", "VALOR"}, {{"Rpt:Logo", ""}, {"SIRP:PrioridadCVR", "N"}}},
      {"CPT",
       {"CONCEPTO", "DESCRIPCION", "TIPO", "PRIORIDAD", "POL_PERIOD", "POL_DEF", "PRIOR_DEF", "POL_CONSOL", "POL_FCT",
        "POL_RESTRIC", "TIEMPO", "VALOR", "FACTOR", "DSCT_PEND", "ACUMULA", "MOD_PREST", "MOD_AHORRO", "POL_FNOM"},
       {{"0100", "Aporte salud", "2", "10", "PP001", "", "0", "", "", "", "0", "150000", "1.25", "S", "S", "S", "N",
         "PF001"},
        {"0001", "Sueldo básico", "1", "20", "PP002", "PD001", "15", "PC001", "PF010", "PR001", "30", "0", "1", "N", "S",
         "N", "N", "PF001"}}},
      {"AGR", {"AGRUPACION", "DESCRIPCION", "TIPO"}, {{"SBAS", "Salario básico", "C"}}},
      {"AGC", {"AGRUPACION", "DESCRIPCION"}, {{"SBAS", "Salario básico"}}},
      {"CAD", {"AGRUPACION", "CONCEPTO", "SIGNO", "PORCENT"}, {{"SBAS", "0100", "-", "0"}, {"SBAS", "0001", "+", "12.5"}}},
      {"CCU",
       {"CONCEPTO", "CUENTA", "TIPO", "IND_TERCERO", "COMPROBANTE", "TP_FTE", "IDF_PRV", "IND_CCO", "CCOSTO",
        "TIPOCTAAMA", "ESTRUCTURA", "IND_APLICA", "COD_FISCAL", "CUENTA_DIF", "EQUIVALENTE", "TIPO_TERCERO"},
       {{"0001", "510506", "D", "N", "NOM", "1", "E", "CCO", "1101", "APORTE", "CIA", "2", "F01", "510599", "-1",
         "NAT"}}},
      {"PUC", {"CUENTA", "NOMCUENTA"}, {{"510506", "Sueldos"}}},
      // 33 characters joined: the listing by account shows 30.
      {"PUCR", {"CUENTA", "CNS", "DESTINO"}, {{"510506", "2", "Caja y bancos"}, {"510506", "1", "Contabilidad general"}}},
      {"CPS",
       {"CONCEPTO", "CUENTA", "CNSCPS", "PRIORIDAD", "P_INI", "LONGITUD", "VARIABLE_", "AGRUPACION", "DATO",
        "INDRESTRICCION", "INDICE", "CODIGO", "NIT_ALTERNO", "COMPARA", "CONCATENA"},
       {{"0001", "510506", "1", "2", "3", "4", "CC", "SBAS", "AREA", "S", "ARE", "A1", "800", "=", "X"}}},
      {"CCC", {"CONCEPTO", "CCOSTO", "GRUPO", "COD_CONTABLE", "CUENTA_CR"}, {{"0001", "1101", "G1", "510506", "250505"}}},
      {"CCO", {"CCOSTO", "DESCRIPCION"}, {{"1101", "Gerencia"}}},
      {"CVR",
       {"CONCEPTO", "RELACION", "VARIABLE_", "TP_VARIABLE", "DATO", "DESCRIPCION", "REGLA"},
       {{"0001", "=", "Prioridad", "Alfanumerica", "20", "Prioridad de liquidación", "Primero el sueldo"}}},
  };
  return tables;
}

const std::vector<std::pair<std::string, std::string>>& definition_globals() {
  // From and to are both SBAS, a range of one grouping; the concept range has the fixture's two
  // concepts as its ends, so both are included.
  static const std::vector<std::pair<std::string, std::string>> globals = {
      {"GLO:CPT_D", "0001"}, {"GLO:CPT_H", "0100"}, {"GLO:AGRUP_CPT_D", "SBAS"}, {"GLO:AGRUP_CPT_H", "SBAS"}};
  return globals;
}

// The namespace strings above are copied in on the first call, so this must not be called while
// another file's static objects are being initialised: they may not be constructed yet.
const std::vector<DefinitionCase>& definition_cases() {
  // A procedure may appear only once: the menu test adds an expected listing for every match, and
  // the names become test names with the colon turned into an underscore. WEL:NOM653 puts 0100
  // first because PP001 sorts before PP002; WEL:NOM651 puts 0001 first in spite of its priority 20
  // against 10, since type 1 goes before type 2. A percentage is printed with twelve whole digits
  // and two decimals, so 12.5 becomes 000000000012.50.
  static const std::vector<DefinitionCase> cases = {
      {"WEL:NOM650",
       {kConceptHeadings, kSueldo, kSalud},
       "#REPORT,AT(365,1948,7875,8469),PAPER(PAPER:LETTER)#DETAIL,AT(,10,,792)"},
      // By periodic policy, and by type as text.
      {"WEL:NOM653",
       {kConceptHeadings, kSalud, kSueldo},
       "#REPORT,AT(367,1950,7813,8469),PAPER(PAPER:LETTER)#DETAIL,AT(,10,,792)"},
      {"WEL:NOM651",
       {kConceptHeadings, kSueldo, kSalud},
       "#REPORT,AT(367,1950,7813,8469),PAPER(PAPER:LETTER)#DETAIL,AT(,10,,792)"},
      {"WEL:HRM631", {"SBAS,Salario básico,C,"}, kListingGeometry},
      // No concept code: the grouping, its description, the sign and the percentage.
      {"WEL:NOM652A", {"SBAS,Salario básico,+,000000000012.50,", "SBAS,Salario básico,-,000000000000.00,"}, kListingGeometry},
      {"WEL:NOM652BR",
       {"Agrupacion , Descripcion , Concepto , Descripcion , Signo , Porcentaje ,",
        "SBAS,Salario básico,0001,Sueldo básico,+,000000000012.50,",
        "SBAS,Salario básico,0100,Aporte salud,-,000000000000.00,"},
       kListingGeometry},
      {"WEL:RPTCCUCONT",
       {"CUENTA,Descripcion,TIPO,IndTercero,NIT,Comprobante,FUENTE,Contabiliza por,Autoliquidacion,Destino,CONCEPTO,"
        "Descripcion,Estructura,Tipo,Default,",
        "510506,Sueldos,D,N,,NOM,1,E,APORTE,Contabilidad generalCaja y ban,0001,Sueldo básico,CIA,CCO,1101,"},
       "#REPORT,AT(229,1365,8125,8885),PAPER(PAPER:LETTER)#DETAIL,AT(,,,271)"},
      {"WEL:RPTCCUCONTR",
       {"CUENTA,Descripcion,TIPO,IndTercero,NIT,Comprobante,FUENTE,Contabiliza por,Destino,CONCEPTO,Descripcion,",
        "510506,Sueldos,D,N,,NOM,1,E,Contabilidad generalCaja y ban,0001,Sueldo básico,"},
       "#REPORT,AT(354,1365,7865,8885),PAPER(PAPER:LETTER)#DETAIL,AT(,,,271)"},
      // Each kind of line in its own block of columns, under its own headings; the destination whole.
      {"WEL:RPTCPTCONT",
       {"CONCEPTO ,DESCRIPCION,TIPO,PRIORIDAD,PERIODICA,DEFINTIVA,PRIORIDAD,CONSOLIDACION,Cuenta,Tipo,ReqNit,Nit,Fiscal,"
        "Comprobante,Fuente,Cta Diferida,Contabilidad por,Estructura,TipoEstructura,Default,Equivalente,Autoliquida,"
        "TipoTercero,Destino,Cns,Prioridad,Inicial,Longitud,Variable,Agrupación,Dato,Restriccion,Estructura,Codigo,"
        "Compara,Concatena,NitAlterno,Centro de Costos,Descripcion,Debito,Credito,Debito,Credito,Debito,Credito,",
        "0001,Sueldo básico,1,20,PP002,PD001,15,PC001,",
        ",,,,,,,,510506,D,N,,F01,NOM,1,510599,E,CIA,CCO,1101,-1,APORTE,NAT,Contabilidad generalCaja y bancos,",
        ",,,,,,,,,,,,,,,,,,,,,,,,1,2,3,4,CC,SBAS,AREA,S,ARE,A1,=,X,800,",
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,1101,Gerencia,510506,250505,,,,,",
        "0100,Aporte salud,2,10,PP001,,0,,"},
       "#REPORT,AT(240,1260,8000,9438),PAPER(PAPER:LETTER)#DETAIL,AT(,,,229)"},
      {"WEL:RPTCPTCONTR",
       {"CONCEPTO ,DESCRIPCION,TIPO,Cuenta,Tipo,IndNIT,NIT,Comprobante,Fuente,Contabilidad por,Estructura,"
        "TipoEstructura,Codigo,Autoliquida,Destino,",
        "0001,Sueldo básico,1,", ",,,510506,D,N,,NOM,1,E,CIA,CCO,1101,APORTE,Contabilidad generalCaja y bancos,",
        "0100,Aporte salud,2,"},
       "#REPORT,AT(260,1385,7979,9115),PAPER(PAPER:LETTER)#DETAIL,AT(,,,229)"},
      {"ZELK:RPTCPTCVR",
       {"0001,Sueldo básico,1,000000000000020,PP002,000000000000015,PD001,PC001,PF010,37,38,39,40,41,42,43,"
        "Prioridad de liquidación,Prioridad,=,,Alfanumerica,20,Primero el sueldo,"},
       "#REPORT,AT(354,1958,7813,8542),PAPER(PAPER:LETTER)#DETAIL,AT(,,,208)"},
  };
  return cases;
}

}  // namespace zelktest
