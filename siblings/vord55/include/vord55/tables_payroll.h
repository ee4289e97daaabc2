// The payroll tables: accumulated values, concepts, calendars, payrolls, employees, cost centres,
// groupings, system variables, accounting of concepts, histories and distributions.
#pragma once

#include "vord55/table_macros.h"

namespace vord55 {

// The employee's classification columns, kept in ACU as they were when paid.
#define VORD55_CLASSIFICATION(X)         \
  X(rt::CString<21>, REL_LABORAL, Auto)  \
  X(rt::CString<21>, REL_SINDICAL, Auto) \
  X(rt::CString<21>, AREA, Auto)         \
  X(rt::CString<21>, DPTO, Auto)         \
  X(rt::CString<21>, CCOSTO, Auto)       \
  X(rt::CString<21>, OFICIO, Auto)       \
  X(rt::CString<21>, UBICACION, Auto)    \
  X(rt::CString<21>, GRUPO, Auto)        \
  X(rt::CString<21>, SUBGRUPO, Auto)     \
  X(rt::CString<21>, NIVEL, Auto)        \
  X(rt::CString<21>, SUC_CIA, Auto)      \
  X(rt::CString<21>, SECCION, Auto)      \
  X(rt::CString<21>, CLASE_EMP, Auto)    \
  X(rt::CString<21>, DIVISION, Auto)     \
  X(rt::CString<21>, SUBDIVISION, Auto)  \
  X(rt::CString<21>, PROYECTO, Auto)     \
  X(rt::CString<5>, CDG_CCF, Auto)

// Accumulated payroll values: one row per employee, concept, payroll and period.
#define VORD55_FIELDS_ACU(X)         \
  X(rt::CString<21>, EMPLEADO, Auto) \
  X(rt::CString<5>, CONCEPTO, Auto)  \
  X(rt::CString<5>, ANO, Auto)       \
  X(rt::CString<3>, MES, Auto)       \
  X(rt::CString<3>, PERIODO, Auto)   \
  X(rt::CString<5>, TIPO_NOM, Auto)  \
  X(rt::CString<5>, CLASE_NOM, Auto) \
  X(rt::REAL, HORAS, Auto)           \
  X(rt::REAL, VALOR, Auto)           \
  X(rt::LONG, F_P, Date)             \
  VORD55_CLASSIFICATION(X)

// Payroll concepts.
#define VORD55_FIELDS_CPT(X)            \
  X(rt::CString<5>, CONCEPTO, Auto)     \
  X(rt::CString<61>, DESCRIPCION, Auto) \
  X(rt::CString<2>, TIPO, Auto)         \
  X(rt::LONG, PRIORIDAD, Auto)          \
  X(rt::CString<2>, DSCT_PEND, Auto)    \
  X(rt::CString<2>, MOD_PREST, Auto)    \
  X(rt::CString<2>, MOD_AHORRO, Auto)   \
  X(rt::CString<2>, ACUMULA, Auto)      \
  X(rt::REAL, TIEMPO, Auto)             \
  X(rt::REAL, VALOR, Auto)              \
  X(rt::REAL, FACTOR, Auto)             \
  X(rt::CString<6>, POL_PERIOD, Auto)   \
  X(rt::CString<6>, POL_FNOM, Auto)     \
  X(rt::CString<6>, POL_DEF, Auto)      \
  X(rt::LONG, PRIOR_DEF, Auto)          \
  X(rt::CString<6>, POL_CONSOL, Auto)   \
  X(rt::CString<6>, POL_RESTRIC, Auto)  \
  X(rt::CString<21>, CDGCIA, Auto)      \
  X(rt::CString<21>, AGRUP_TRAB, Auto)  \
  X(rt::CString<21>, DATO, Auto)        \
  X(rt::CString<5>, ASOCIACION, Auto)   \
  X(rt::CString<3>, TABLA, Auto)        \
  X(rt::CString<21>, DES_CORTA, Auto)   \
  X(rt::CString<6>, POL_FCT, Auto)      \
  X(rt::CString<6>, POL_PPTO, Auto)     \
  X(rt::CString<20>, TIPOCPTO, Auto)    \
  X(rt::CString<31>, USUARIO, Auto)     \
  X(rt::LONG, CNS_FACES, Auto)          \
  X(rt::BYTE, IND_INTEGRA, Auto)        \
  X(rt::CString<2>, ESTADO, Auto)

// Payroll period calendar.
#define VORD55_FIELDS_CPR(X)            \
  X(rt::CString<5>, TIPO_NOM, Auto)     \
  X(rt::CString<5>, CLASE_NOM, Auto)    \
  X(rt::CString<5>, ANO, Auto)          \
  X(rt::CString<3>, MES, Auto)          \
  X(rt::CString<3>, PERIODO, Auto)      \
  X(rt::CString<31>, DESCRIPCION, Auto) \
  X(rt::CString<151>, MENSAJE, Auto)    \
  X(rt::LONG, F_INI, Date)              \
  X(rt::LONG, F_FIN, Date)              \
  X(rt::LONG, F_CIERRE_DATE, Date)      \
  X(rt::CString<3>, MES_CONTABLE, Auto) \
  X(rt::LONG, F_CIERRE_TIME, Time)      \
  X(rt::CString<3>, CON_PER_01, Auto)   \
  X(rt::CString<3>, CON_PER_02, Auto)   \
  X(rt::CString<3>, CON_PER_03, Auto)   \
  X(rt::CString<3>, CON_PER_04, Auto)   \
  X(rt::CString<3>, CON_PER_05, Auto)   \
  X(rt::CString<3>, CON_PER_06, Auto)   \
  X(rt::CString<3>, CON_PER_07, Auto)   \
  X(rt::CString<3>, CON_PER_08, Auto)   \
  X(rt::CString<3>, CON_PER_09, Auto)   \
  X(rt::CString<3>, CON_PER_10, Auto)   \
  X(rt::REAL, VAR_PER_01, Auto)         \
  X(rt::REAL, VAR_PER_02, Auto)         \
  X(rt::REAL, VAR_PER_03, Auto)         \
  X(rt::REAL, VAR_PER_04, Auto)         \
  X(rt::REAL, VAR_PER_05, Auto)         \
  X(rt::REAL, VAR_PER_06, Auto)         \
  X(rt::REAL, VAR_PER_07, Auto)         \
  X(rt::REAL, VAR_PER_08, Auto)         \
  X(rt::REAL, VAR_PER_09, Auto)         \
  X(rt::REAL, VAR_PER_10, Auto)         \
  X(rt::CString<2>, ESTADO, Auto)

// Payrolls (type and class); CALENDARIO "C" is a 360-day year.
#define VORD55_FIELDS_NOM(X)            \
  X(rt::CString<5>, TIPO_NOM, Auto)     \
  X(rt::CString<5>, CLASE_NOM, Auto)    \
  X(rt::CString<31>, DESCRIPCION, Auto) \
  X(rt::CString<2>, CALENDARIO, Auto)

// Employees; ESTADO "R" is retired.
#define VORD55_FIELDS_EMP(X)             \
  X(rt::CString<21>, EMPLEADO, Auto)     \
  X(rt::CString<31>, APELLIDO, Auto)     \
  X(rt::CString<31>, NOMBRE, Auto)       \
  X(rt::CString<5>, TIPO_NOM, Auto)      \
  X(rt::CString<5>, CLASE_NOM, Auto)     \
  VORD55_CLASSIFICATION(X)               \
  X(rt::CString<21>, DOCTO_IDENT, Auto)  \
  X(rt::LONG, F_INGRESO, Date)           \
  X(rt::LONG, F_ANTIGUEDAD, Date)        \
  X(rt::CString<2>, ESTADO, Auto)        \
  X(rt::LONG, F_RETIRO, Date)            \
  X(rt::CString<5>, TIPO_CONTRATO, Auto) \
  X(rt::CString<2>, SEXO, Auto)

// System variables by id (PASKO reads and creates them).
#define VORD55_FIELDS_VSV(X)             \
  X(rt::CString<41>, IDVARIABLE, Auto)   \
  X(rt::CString<101>, DESCRIPCION, Auto) \
  X(rt::CString<21>, TIPO, Auto)         \
  X(rt::CString<256>, VALOR, Auto)

// Accounting of a concept: one row per concept and account.
#define VORD55_FIELDS_CCU(X)            \
  X(rt::CString<5>, CONCEPTO, Auto)     \
  X(rt::CString<31>, CUENTA, Auto)      \
  X(rt::CString<2>, TIPO, Auto)         \
  X(rt::CString<2>, IND_TERCERO, Auto)  \
  X(rt::CString<16>, NIT, Auto)         \
  X(rt::CString<21>, COMPROBANTE, Auto) \
  X(rt::CString<2>, TP_FTE, Auto)       \
  X(rt::CString<2>, IDF_PRV, Auto)      \
  X(rt::CString<16>, IND_CCO, Auto)     \
  X(rt::CString<21>, CCOSTO, Auto)      \
  X(rt::CString<21>, TIPOCTAAMA, Auto)  \
  X(rt::CString<21>, ESTRUCTURA, Auto)  \
  X(rt::CString<2>, IND_APLICA, Auto)   \
  X(rt::CString<31>, COD_FISCAL, Auto)  \
  X(rt::CString<31>, CUENTA_DIF, Auto)  \
  X(rt::SHORT, EQUIVALENTE, Auto)       \
  X(rt::CString<21>, TIPO_TERCERO, Auto)

// Cost centres.
#define VORD55_FIELDS_CCO(X)            \
  X(rt::CString<21>, CCOSTO, Auto)      \
  X(rt::CString<61>, DESCRIPCION, Auto) \
  X(rt::CString<31>, COD_CONTABLE, Auto)

// Concept groupings and their concepts (sign "+" adds; a percentage above 0 applies).
#define VORD55_FIELDS_AGC(X)          \
  X(rt::CString<5>, AGRUPACION, Auto) \
  X(rt::CString<31>, DESCRIPCION, Auto)
// AGRUPACION has the same type as in AGC, so it names the heading row there, and CONCEPTO has the
// type of CPT's code; changing the width of one side alone would let codes stop matching. AGR and
// CPS also have an AGRUPACION, but 21 wide, and it is not this code. The list is expanded twice:
// X(rt::REAL, PORCENT, Auto) gives the member PORCENT, value-initialised by its braces, and the
// column definition named "PORCENT". Renaming an entry therefore renames the database column as
// well, which calls for a new kSchemaVersion.
#define VORD55_FIELDS_CAD(X)          \
  X(rt::CString<5>, AGRUPACION, Auto) \
  X(rt::CString<5>, CONCEPTO, Auto)   \
  X(rt::CString<2>, SIGNO, Auto)      \
  X(rt::REAL, PORCENT, Auto)

// Payroll types: hours per day and the second factor of the hourly divisor.
#define VORD55_FIELDS_TNM(X)            \
  X(rt::CString<5>, TIPO_NOM, Auto)     \
  X(rt::CString<31>, DESCRIPCION, Auto) \
  X(rt::REAL, HRS_DIA, Auto)            \
  X(rt::REAL, DIVISOR, Auto)

// Salary history: one row per employee and start date.
#define VORD55_FIELDS_HSL(X)         \
  X(rt::CString<21>, EMPLEADO, Auto) \
  X(rt::LONG, F_INICIAL, Date)       \
  X(rt::REAL, SALARIO, Auto)         \
  X(rt::REAL, PORCENTAJE, Auto)      \
  X(rt::CString<3>, COD_MOTIVO, Auto)

// Periodic and monthly cost-centre histories.
#define VORD55_FIELDS_HCC(X)        \
  X(rt::CString<5>, ANO, Auto)      \
  X(rt::CString<3>, MES, Auto)      \
  X(rt::CString<3>, PERIODO, Auto)  \
  X(rt::CString<21>, CCOSTO, Auto)  \
  X(rt::CString<5>, CONCEPTO, Auto) \
  X(rt::REAL, HORAS, Auto)          \
  X(rt::REAL, VALOR, Auto)
// The columns of HCC in the same order but without PERIODO: six columns against seven. A row here
// can say which month, cost centre and concept it belongs to, but not which period inside the
// month, and neither history has an EMPLEADO to lead back to an employee. The two lists are
// written out separately, so a column added to one does not reach the other. Their records are
// distinct types with different layouts, so copy between them field by field and not as a block.
#define VORD55_FIELDS_HCM(X)        \
  X(rt::CString<5>, ANO, Auto)      \
  X(rt::CString<3>, MES, Auto)      \
  X(rt::CString<21>, CCOSTO, Auto)  \
  X(rt::CString<5>, CONCEPTO, Auto) \
  X(rt::REAL, HORAS, Auto)          \
  X(rt::REAL, VALOR, Auto)

// Payroll results distributed by cost centre (filters name TIPO_NOM and CLASE_NOM as TIPO, CLASE).
#define VORD55_FIELDS_RDV(X)         \
  X(rt::CString<5>, TIPO_NOM, Auto)  \
  X(rt::CString<5>, CLASE_NOM, Auto) \
  X(rt::CString<5>, ANO, Auto)       \
  X(rt::CString<3>, MES, Auto)       \
  X(rt::CString<3>, PERIODO, Auto)   \
  X(rt::CString<21>, EMPLEADO, Auto) \
  X(rt::CString<5>, CONCEPTO, Auto)  \
  X(rt::CString<21>, CCOSTO, Auto)   \
  X(rt::REAL, HORAS, Auto)           \
  X(rt::REAL, VALOR, Auto)

// Each field list must be defined above its declaration, because this is where it is expanded into
// the record type. For ACU the line yields ACU_Record and the extern names ACU, Access_ACU and
// Relate_ACU. These three are thread_local: values put in ACU on one thread are not seen by
// another, and a pointer to the buffer belongs to the thread that took it. A key such as
// ACU_ACULLAVE2 is a plain const reference shared by all threads. Every name declared here needs
// its counterpart from VORD55_DEFINE_FILE, VORD55_DEFINE_KEY and VORD55_TABLE_DEF in a source
// file, or its first use fails at link time.
VORD55_DECLARE_TABLE(ACU)
VORD55_DECLARE_KEY(ACU, ACULLAVE2)
VORD55_DECLARE_TABLE(CPT)
VORD55_DECLARE_KEY(CPT, CPTLLAVE)
VORD55_DECLARE_KEY(CPT, CPTLLAVE2)
VORD55_DECLARE_TABLE(CPR)
VORD55_DECLARE_KEY(CPR, CPRLLAVE)
VORD55_DECLARE_TABLE(NOM)
VORD55_DECLARE_KEY(NOM, NOMLLAVE)
VORD55_DECLARE_TABLE(EMP)
VORD55_DECLARE_KEY(EMP, EMPLLAVE)
VORD55_DECLARE_TABLE(VSV)
VORD55_DECLARE_KEY(VSV, VSVLLAVE)
VORD55_DECLARE_TABLE(CCU)
VORD55_DECLARE_KEY(CCU, CCULLAVE)
VORD55_DECLARE_TABLE(CCO)
VORD55_DECLARE_KEY(CCO, CCOLLAVE)
VORD55_DECLARE_TABLE(AGC)
VORD55_DECLARE_KEY(AGC, AGCLLAVE)
VORD55_DECLARE_TABLE(CAD)
VORD55_DECLARE_KEY(CAD, CADLLAVE)
VORD55_DECLARE_KEY(CAD, CADLLAVE1)
VORD55_DECLARE_TABLE(TNM)
VORD55_DECLARE_KEY(TNM, TNMLLAVE)
VORD55_DECLARE_TABLE(HSL)
VORD55_DECLARE_KEY(HSL, HSLLLAVE)
VORD55_DECLARE_TABLE(HCC)
VORD55_DECLARE_KEY(HCC, HCCLLAVE)
VORD55_DECLARE_KEY(HCC, HCCLLAVE2)
VORD55_DECLARE_TABLE(HCM)
VORD55_DECLARE_KEY(HCM, HCMLLAVE)
VORD55_DECLARE_KEY(HCM, HCMLLAVE2)
VORD55_DECLARE_TABLE(RDV)
VORD55_DECLARE_KEY(RDV, RDVLLAVE6)

}  // namespace vord55
