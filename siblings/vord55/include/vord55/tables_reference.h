// Reference tables: company structure, code tables, accounting definitions, brackets, geography,
// generic tables, equipment and the tables the procedures only open.
#pragma once

#include "vord55/table_macros.h"

namespace vord55 {

// Field list of a two-column table, the code first and then a text whose column is named
// DESCRIPCION. X is the same callback the full lists receive, so the result works with
// VORD55_DECLARE_TABLE like any written-out list. The name comes before its type here, the reverse
// of X's own order. For REL, expanding with VORD55_MEMBER gives rt::CString<21> REL_LABORAL{};
// followed by rt::CString<61> DESCRIPCION{};. A type with a comma outside parentheses would be
// split into two macro arguments.
#define VORD55_CODE_TABLE(X, CODE, CODE_T, DESC_T) \
  X(CODE_T, CODE, Auto)                            \
  X(DESC_T, DESCRIPCION, Auto)

// Company structure: levels, their elements, the same per company.
#define VORD55_FIELDS_DTR(X)            \
  X(rt::CString<21>, INDICE, Auto)      \
  X(rt::CString<61>, DESCRIPCION, Auto) \
  X(rt::BYTE, IND_CIA, Auto)
// INDICE is the level from DTR and CODIGO the element within it, so a CODIGO alone does not say
// which level it belongs to.
#define VORD55_FIELDS_DTS(X)            \
  X(rt::CString<21>, INDICE, Auto)      \
  X(rt::CString<21>, CODIGO, Auto)      \
  X(rt::CString<61>, DESCRIPCION, Auto) \
  X(rt::CString<256>, LOGO, Auto)       \
  X(rt::CString<17>, NIT, Auto)         \
  X(rt::CString<101>, EMPRESA, Auto)
// CIA followed by the six columns of DTS in the same order and with the same types. The lists are
// separate, so a change to an element's columns has to be made in both to keep them alike.
#define VORD55_FIELDS_DTX(X)            \
  X(rt::CString<21>, CIA, Auto)         \
  X(rt::CString<21>, INDICE, Auto)      \
  X(rt::CString<21>, CODIGO, Auto)      \
  X(rt::CString<61>, DESCRIPCION, Auto) \
  X(rt::CString<256>, LOGO, Auto)       \
  X(rt::CString<17>, NIT, Auto)         \
  X(rt::CString<101>, EMPRESA, Auto)
// Companies of the structure and the levels each one uses.
#define VORD55_FIELDS_TRC(X)       \
  X(rt::CString<21>, CIA, Auto)    \
  X(rt::CString<21>, INDICE, Auto) \
  X(rt::CString<61>, DESCRIPCION, Auto)
// Values of a structure level by validity date.
#define VORD55_FIELDS_DTRV(X)      \
  X(rt::CString<21>, INDICE, Auto) \
  X(rt::CString<21>, CODIGO, Auto) \
  X(rt::LONG, F_VIGENCIA, Date)    \
  X(rt::CString<61>, DESCRIPCION, Auto)

// Code tables looked up from the employee's columns.
#define VORD55_FIELDS_REL(X) VORD55_CODE_TABLE(X, REL_LABORAL, rt::CString<21>, rt::CString<61>)
// REL_SINDICAL keeps the name and width it has in VORD55_CLASSIFICATION, so the code from EMP or
// ACU fits the lookup field unchanged.
#define VORD55_FIELDS_RSI(X) VORD55_CODE_TABLE(X, REL_SINDICAL, rt::CString<21>, rt::CString<61>)
// CDG_CCF is the one classification column that is 5 wide and not 21; this code follows it.
#define VORD55_FIELDS_CCF(X) VORD55_CODE_TABLE(X, CDG_CCF, rt::CString<5>, rt::CString<61>)
// The description is 151 wide, against 61 or less in the other code tables, so a field sized for
// those may be too small for this one.
#define VORD55_FIELDS_OFI(X) VORD55_CODE_TABLE(X, OFICIO, rt::CString<21>, rt::CString<151>)
// TIPO_CONTRATO is a column of EMP but not part of VORD55_CLASSIFICATION, so ACU rows do not carry
// it and it can only be looked up from the employee.
#define VORD55_FIELDS_CTB(X) VORD55_CODE_TABLE(X, TIPO_CONTRATO, rt::CString<5>, rt::CString<61>)
// This DPTO is the 21-wide classification code of EMP and ACU. DEP and CIU also have a DPTO, but 3
// wide and geographic; the two must not be joined.
#define VORD55_FIELDS_DPT(X) VORD55_CODE_TABLE(X, DPTO, rt::CString<21>, rt::CString<31>)
// Looked up from the classification column AREA, which EMP and ACU both hold at this width.
#define VORD55_FIELDS_ARE(X) VORD55_CODE_TABLE(X, AREA, rt::CString<21>, rt::CString<31>)
// The code matches ASOCIACION in CPT, so this table is reached from a concept and not from an
// employee.
#define VORD55_FIELDS_ASO(X) VORD55_CODE_TABLE(X, ASOCIACION, rt::CString<5>, rt::CString<31>)
// TURNO appears in no other field list of this header, nor in the payroll tables, so no column
// there has to follow a change of its width.
#define VORD55_FIELDS_TUR(X) VORD55_CODE_TABLE(X, TURNO, rt::CString<5>, rt::CString<31>)
// BANCO has the width it has in BCU, where it names the bank of an employee's account.
#define VORD55_FIELDS_BCO(X) VORD55_CODE_TABLE(X, BANCO, rt::CString<5>, rt::CString<41>)
// CIA has the type of the CIA columns in DTX and TRC, so one company code serves all three.
#define VORD55_FIELDS_CNM(X) VORD55_CODE_TABLE(X, CIA, rt::CString<21>, rt::CString<61>)
// Written out because its text column is MOTIVO, a name VORD55_CODE_TABLE cannot give. COD_MOTIVO
// is 3 wide as in HSL and EMR, which both carry the code.
#define VORD55_FIELDS_TMT(X)          \
  X(rt::CString<3>, COD_MOTIVO, Auto) \
  X(rt::CString<121>, MOTIVO, Auto)
// The trailing underscore of MODULO_ is part of the column name, since VORD55_COLUMN turns the
// member name into text as it stands. Statements must spell it the same way.
#define VORD55_FIELDS_ENV(X)            \
  X(rt::CString<3>, ENVIO, Auto)        \
  X(rt::CString<31>, DESCRIPCION, Auto) \
  X(rt::CString<2>, MODULO_, Auto)      \
  X(rt::CString<6>, DLL_GEN, Auto)      \
  X(rt::CString<6>, DLL_USER, Auto)

// Chart of accounts, destinations, substitutions, cost-centre accounts, concept variables.
#define VORD55_FIELDS_PUC(X)       \
  X(rt::CString<31>, CUENTA, Auto) \
  X(rt::CString<61>, NOMCUENTA, Auto)
// CNS lets one account have several rows, each with its own DESTINO; CUENTA is as wide as in PUC.
#define VORD55_FIELDS_PUCR(X)      \
  X(rt::CString<31>, CUENTA, Auto) \
  X(rt::LONG, CNS, Auto)           \
  X(rt::CString<61>, DESTINO, Auto)
// CONCEPTO and CUENTA have the types they have in CCU, and CNSCPS numbers further rows for the
// same pair. Some names are shared with other tables but not their types: PRIORIDAD is a SHORT
// here and a LONG in CPT, and VARIABLE_ is 3 wide here and 21 in CVR. AGRUPACION is 21 wide like
// the code of AGR, not 5 like that of AGC. Check the width before copying a field across by its
// name.
#define VORD55_FIELDS_CPS(X)               \
  X(rt::CString<5>, CONCEPTO, Auto)        \
  X(rt::CString<31>, CUENTA, Auto)         \
  X(rt::LONG, CNSCPS, Auto)                \
  X(rt::SHORT, PRIORIDAD, Auto)            \
  X(rt::SHORT, P_INI, Auto)                \
  X(rt::SHORT, LONGITUD, Auto)             \
  X(rt::CString<3>, VARIABLE_, Auto)       \
  X(rt::CString<21>, AGRUPACION, Auto)     \
  X(rt::CString<21>, DATO, Auto)           \
  X(rt::CString<11>, INDRESTRICCION, Auto) \
  X(rt::CString<21>, INDICE, Auto)         \
  X(rt::CString<21>, CODIGO, Auto)         \
  X(rt::CString<21>, NIT_ALTERNO, Auto)    \
  X(rt::CString<21>, COMPARA, Auto)        \
  X(rt::CString<61>, CONCATENA, Auto)
// GRUPO is 5 wide here but 21 in VORD55_CLASSIFICATION, so an employee's GRUPO can be longer than
// this column holds. CCOSTO and COD_CONTABLE do have the widths they have in CCO.
#define VORD55_FIELDS_CCC(X)             \
  X(rt::CString<5>, CONCEPTO, Auto)      \
  X(rt::CString<21>, CCOSTO, Auto)       \
  X(rt::CString<5>, GRUPO, Auto)         \
  X(rt::CString<31>, COD_CONTABLE, Auto) \
  X(rt::CString<31>, CUENTA_CR, Auto)    \
  X(rt::CString<31>, CUENTA_DB_FP, Auto) \
  X(rt::CString<31>, CUENTA_CR_FP, Auto) \
  X(rt::CString<31>, CUENTA_DB_SI, Auto) \
  X(rt::CString<31>, CUENTA_CR_SI, Auto)
// VARIABLE_ keeps its underscore in the database, as MODULO_ does in ENV. REGLA is text of up to
// the width of VALOR in VSV, both declared 256.
#define VORD55_FIELDS_CVR(X)            \
  X(rt::CString<5>, CONCEPTO, Auto)     \
  X(rt::CString<3>, RELACION, Auto)     \
  X(rt::CString<21>, ARGUMENTO, Auto)   \
  X(rt::CString<21>, VARIABLE_, Auto)   \
  X(rt::CString<13>, TP_VARIABLE, Auto) \
  X(rt::CString<21>, DATO, Auto)        \
  X(rt::CString<41>, DESCRIPCION, Auto) \
  X(rt::CString<256>, REGLA, Auto)
// AGRUPACION is 21 wide, unlike the 5-wide code of AGC and CAD; these are separate groupings, and
// a code of one is not a code of the other.
#define VORD55_FIELDS_AGR(X)            \
  X(rt::CString<21>, AGRUPACION, Auto)  \
  X(rt::CString<31>, DESCRIPCION, Auto) \
  X(rt::CString<2>, TIPO, Auto)

// Tax and seniority brackets with their class titles.
#define VORD55_FIELDS_TIM(X)          \
  X(rt::CString<3>, CLASE_TIMP, Auto) \
  X(rt::REAL, LIMITE_INF, Auto)       \
  X(rt::REAL, LIMITE_SUP, Auto)       \
  X(rt::REAL, VAR_IMP_01, Auto)       \
  X(rt::REAL, VAR_IMP_02, Auto)       \
  X(rt::REAL, VAR_IMP_03, Auto)
// One row titles a whole class while TIM has a row per bracket, joined by CLASE_TIMP. DESC01 to
// DESC03 stand beside VAR_IMP_01 to VAR_IMP_03, so a fourth value in TIM would need a fourth title
// here.
#define VORD55_FIELDS_CTI(X)            \
  X(rt::CString<3>, CLASE_TIMP, Auto)   \
  X(rt::CString<21>, DESCRIPCION, Auto) \
  X(rt::CString<16>, DESC01, Auto)      \
  X(rt::CString<16>, DESC02, Auto)      \
  X(rt::CString<16>, DESC03, Auto)
// Has the two limits of TIM but a single value, VAR_ANTG_01, and its own class code CLASE_ANTG.
// Limits are REAL, so a bracket may begin or end at a fraction.
#define VORD55_FIELDS_TAG(X)          \
  X(rt::CString<3>, CLASE_ANTG, Auto) \
  X(rt::REAL, LIMITE_INF, Auto)       \
  X(rt::REAL, LIMITE_SUP, Auto)       \
  X(rt::REAL, VAR_ANTG_01, Auto)      \
  X(rt::CString<2>, TP_PRIM, Auto)
// Titles the classes of TAG through CLASE_ANTG. It has no titles for single values as CTI does,
// and has nothing to do with the TIPO_CTA columns of the bank tables.
#define VORD55_FIELDS_CTA(X)          \
  X(rt::CString<3>, CLASE_ANTG, Auto) \
  X(rt::CString<21>, DESCRIPCION, Auto)

// Titles of the ten period concepts and variables (one row).
#define VORD55_FIELDS_VSY(X)             \
  X(rt::CString<13>, D_CON_PER_01, Auto) \
  X(rt::CString<13>, D_CON_PER_02, Auto) \
  X(rt::CString<13>, D_CON_PER_03, Auto) \
  X(rt::CString<13>, D_CON_PER_04, Auto) \
  X(rt::CString<13>, D_CON_PER_05, Auto) \
  X(rt::CString<13>, D_CON_PER_06, Auto) \
  X(rt::CString<13>, D_CON_PER_07, Auto) \
  X(rt::CString<13>, D_CON_PER_08, Auto) \
  X(rt::CString<13>, D_CON_PER_09, Auto) \
  X(rt::CString<13>, D_CON_PER_10, Auto) \
  X(rt::CString<13>, D_VAR_PER_01, Auto) \
  X(rt::CString<13>, D_VAR_PER_02, Auto) \
  X(rt::CString<13>, D_VAR_PER_03, Auto) \
  X(rt::CString<13>, D_VAR_PER_04, Auto) \
  X(rt::CString<13>, D_VAR_PER_05, Auto) \
  X(rt::CString<13>, D_VAR_PER_06, Auto) \
  X(rt::CString<13>, D_VAR_PER_07, Auto) \
  X(rt::CString<13>, D_VAR_PER_08, Auto) \
  X(rt::CString<13>, D_VAR_PER_09, Auto) \
  X(rt::CString<13>, D_VAR_PER_10, Auto)

// Geographic departments and their cities.
#define VORD55_FIELDS_DEP(X)        \
  X(rt::CString<3>, DPTO, Auto)     \
  X(rt::CString<161>, NOMBRE, Auto) \
  X(rt::CString<16>, PAIS, Auto)
// DPTO leads to the DEP row, which is also the only way to a city's country, since PAIS is kept
// there and not here.
#define VORD55_FIELDS_CIU(X)      \
  X(rt::CString<3>, DPTO, Auto)   \
  X(rt::CString<6>, CIUDAD, Auto) \
  X(rt::CString<161>, NOMBRE, Auto)

// Equipment inventory; EMPLEADO blank is available.
#define VORD55_FIELDS_EQP(X)            \
  X(rt::CString<13>, CODEQUIPO, Auto)   \
  X(rt::CString<31>, DESCRIPCION, Auto) \
  X(rt::CString<11>, ESTADO, Auto)      \
  X(rt::CString<13>, EMPLEADO, Auto)    \
  X(rt::CString<2>, SEXO, Auto)         \
  X(rt::CString<21>, NRO_ACTIVO, Auto)  \
  X(rt::CString<21>, NRO_INV, Auto)     \
  X(rt::CString<61>, NOM_TEC, Auto)     \
  X(rt::REAL, COSTO, Auto)

// Generic tables: policies, their column definitions and their rows.
#define VORD55_FIELDS_PLT(X)            \
  X(rt::CString<9>, POLITICA, Auto)     \
  X(rt::CString<61>, DESCRIPCION, Auto) \
  X(rt::CString<21>, TIPO, Auto)
// Describes the columns of one policy, one row per column: POLITICA ties it to PLT and CNS numbers
// it. The rows of WAD are read with these definitions, so a change here alters how values already
// stored there are understood.
#define VORD55_FIELDS_PLX(X)           \
  X(rt::CString<9>, POLITICA, Auto)    \
  X(rt::LONG, CNS, Auto)               \
  X(rt::CString<11>, T_DATO, Auto)     \
  X(rt::CString<21>, PIC_SCREEN, Auto) \
  X(rt::CString<41>, PROMPT_COL, Auto) \
  X(rt::SHORT, LLAVE, Auto)
// One shape for the rows of every policy: three K fields and six D fields, nine values at the
// most. All are text of the same width, whatever T_DATO says in PLX, so a number or date has to be
// converted on its way in and out, and it sorts as text.
#define VORD55_FIELDS_WAD(X)         \
  X(rt::CString<9>, POLITICA, Auto)  \
  X(rt::CString<41>, CAMPO_K1, Auto) \
  X(rt::CString<41>, CAMPO_K2, Auto) \
  X(rt::CString<41>, CAMPO_K3, Auto) \
  X(rt::CString<41>, CAMPO_D1, Auto) \
  X(rt::CString<41>, CAMPO_D2, Auto) \
  X(rt::CString<41>, CAMPO_D3, Auto) \
  X(rt::CString<41>, CAMPO_D4, Auto) \
  X(rt::CString<41>, CAMPO_D5, Auto) \
  X(rt::CString<41>, CAMPO_D6, Auto)

// Tables the procedures open without reading a field: bank account types and employees' accounts,
// monthly employee data, retirements, vacations.
#define VORD55_FIELDS_BCT(X)        \
  X(rt::CString<5>, TIPO_CTA, Auto) \
  X(rt::CString<31>, DESCRIPCION, Auto)
// Ties an employee to BCO by BANCO and to BCT by TIPO_CTA, with the widths of those tables. CUENTA
// here is a bank account, not the ledger account of PUC, although name and width agree.
#define VORD55_FIELDS_BCU(X)         \
  X(rt::CString<21>, EMPLEADO, Auto) \
  X(rt::CString<5>, BANCO, Auto)     \
  X(rt::CString<5>, TIPO_CTA, Auto)  \
  X(rt::CString<31>, CUENTA, Auto)
// ANO and MES are text, as in ACU, so they compare with the accumulated rows without conversion.
#define VORD55_FIELDS_EMPM(X)        \
  X(rt::CString<21>, EMPLEADO, Auto) \
  X(rt::CString<5>, ANO, Auto)       \
  X(rt::CString<3>, MES, Auto)       \
  X(rt::REAL, SALARIO, Auto)         \
  X(rt::CString<21>, CCOSTO, Auto)
// F_RETIRO is also a column of EMP. Here it stands with its COD_MOTIVO, whose text is in TMT.
#define VORD55_FIELDS_EMR(X)         \
  X(rt::CString<21>, EMPLEADO, Auto) \
  X(rt::LONG, F_RETIRO, Date)        \
  X(rt::CString<3>, COD_MOTIVO, Auto)
// Both dates are LONG in the record and stored as Date, the mapping used for each date column of
// these headers. DIAS is a column of its own and a REAL, so it can hold part of a day and need not
// equal the span between the dates.
#define VORD55_FIELDS_VAC(X)         \
  X(rt::CString<21>, EMPLEADO, Auto) \
  X(rt::LONG, F_INICIAL, Date)       \
  X(rt::LONG, F_FINAL, Date)         \
  X(rt::REAL, DIAS, Auto)

// The key names do not all follow the pattern of label plus LLAVE: CIU has CIULLAVE1, PLT has a
// second key PLTLLAVE2, and VSY has none because it is a single row. A key's columns are not given
// here, only its name, and VORD55_DEFINE_KEY later looks that name up as text. A spelling that
// differs from the table's definition therefore compiles and shows up only when the program
// starts.
VORD55_DECLARE_TABLE(DTR)
VORD55_DECLARE_KEY(DTR, DTRLLAVE)
VORD55_DECLARE_TABLE(DTS)
VORD55_DECLARE_KEY(DTS, DTSLLAVE)
VORD55_DECLARE_TABLE(DTX)
VORD55_DECLARE_KEY(DTX, DTXLLAVE)
VORD55_DECLARE_TABLE(TRC)
VORD55_DECLARE_KEY(TRC, TRCLLAVE)
VORD55_DECLARE_TABLE(DTRV)
VORD55_DECLARE_KEY(DTRV, DTRVLLAVE)
VORD55_DECLARE_TABLE(REL)
VORD55_DECLARE_KEY(REL, RELLLAVE)
VORD55_DECLARE_TABLE(RSI)
VORD55_DECLARE_KEY(RSI, RSILLAVE)
VORD55_DECLARE_TABLE(CCF)
VORD55_DECLARE_KEY(CCF, CCFLLAVE)
VORD55_DECLARE_TABLE(OFI)
VORD55_DECLARE_KEY(OFI, OFILLAVE)
VORD55_DECLARE_TABLE(CTB)
VORD55_DECLARE_KEY(CTB, CTBLLAVE)
VORD55_DECLARE_TABLE(DPT)
VORD55_DECLARE_KEY(DPT, DPTLLAVE)
VORD55_DECLARE_TABLE(ARE)
VORD55_DECLARE_KEY(ARE, ARELLAVE)
VORD55_DECLARE_TABLE(ASO)
VORD55_DECLARE_KEY(ASO, ASOLLAVE)
VORD55_DECLARE_TABLE(TUR)
VORD55_DECLARE_KEY(TUR, TURLLAVE)
VORD55_DECLARE_TABLE(BCO)
VORD55_DECLARE_KEY(BCO, BCOLLAVE)
VORD55_DECLARE_TABLE(CNM)
VORD55_DECLARE_KEY(CNM, CNMLLAVE)
VORD55_DECLARE_TABLE(TMT)
VORD55_DECLARE_KEY(TMT, TMTLLAVE)
VORD55_DECLARE_TABLE(ENV)
VORD55_DECLARE_KEY(ENV, ENVLLAVE)
VORD55_DECLARE_TABLE(PUC)
VORD55_DECLARE_KEY(PUC, PUCLLAVE)
VORD55_DECLARE_TABLE(PUCR)
VORD55_DECLARE_KEY(PUCR, PUCRLLAVE)
VORD55_DECLARE_TABLE(CPS)
VORD55_DECLARE_KEY(CPS, CPSLLAVE)
VORD55_DECLARE_TABLE(CCC)
VORD55_DECLARE_KEY(CCC, CCCLLAVE)
VORD55_DECLARE_TABLE(CVR)
VORD55_DECLARE_KEY(CVR, CVRLLAVE)
VORD55_DECLARE_TABLE(AGR)
VORD55_DECLARE_KEY(AGR, AGRLLAVE)
VORD55_DECLARE_TABLE(TIM)
VORD55_DECLARE_KEY(TIM, TIMLLAVE)
VORD55_DECLARE_TABLE(CTI)
VORD55_DECLARE_KEY(CTI, CTILLAVE)
VORD55_DECLARE_TABLE(TAG)
VORD55_DECLARE_KEY(TAG, TAGLLAVE)
VORD55_DECLARE_TABLE(CTA)
VORD55_DECLARE_KEY(CTA, CTALLAVE)
VORD55_DECLARE_TABLE(VSY)
VORD55_DECLARE_TABLE(DEP)
VORD55_DECLARE_KEY(DEP, DEPLLAVE)
VORD55_DECLARE_TABLE(CIU)
VORD55_DECLARE_KEY(CIU, CIULLAVE1)
VORD55_DECLARE_TABLE(EQP)
VORD55_DECLARE_KEY(EQP, EQPLLAVE)
VORD55_DECLARE_TABLE(PLT)
VORD55_DECLARE_KEY(PLT, PLTLLAVE)
VORD55_DECLARE_KEY(PLT, PLTLLAVE2)
VORD55_DECLARE_TABLE(PLX)
VORD55_DECLARE_KEY(PLX, PLXLLAVE)
VORD55_DECLARE_TABLE(WAD)
VORD55_DECLARE_KEY(WAD, WADLLAVE)
VORD55_DECLARE_TABLE(BCT)
VORD55_DECLARE_KEY(BCT, BCTLLAVE)
VORD55_DECLARE_TABLE(BCU)
VORD55_DECLARE_KEY(BCU, BCULLAVE)
VORD55_DECLARE_TABLE(EMPM)
VORD55_DECLARE_KEY(EMPM, EMPMLLAVE)
VORD55_DECLARE_TABLE(EMR)
VORD55_DECLARE_KEY(EMR, EMRLLAVE)
VORD55_DECLARE_TABLE(VAC)
VORD55_DECLARE_KEY(VAC, VACLLAVE)

}  // namespace vord55
