// The module's own parameter and scratch globals. Parameter globals are one process-wide copy
// (a window finds what the last window left); what a running report keeps for itself is per
// thread, so two reports at once never touch each other's files or texts.
#pragma once

#include "rt/global.h"
#include "rt/text.h"

namespace zelk {

using rt::BYTE;
using rt::CString;
using rt::Global;
using rt::LONG;
using rt::REAL;
using rt::String;
using rt::ThreadGlobal;

// Payroll-period range.
extern Global<CString<5>> GLO_ANO_D;
extern Global<CString<3>> GLO_MES_D;
extern Global<CString<3>> GLO_PRD_D;
extern Global<CString<5>> GLO_ANO_H;
extern Global<CString<3>> GLO_MES_H;
extern Global<CString<3>> GLO_PRD_H;
// Report type and classification chosen in a window.
extern Global<CString<21>> GLO_TIPO_INF;
extern Global<CString<21>> GLO_CLASIF_INF;
extern Global<CString<21>> GLO_ORIGEN_INF;
extern Global<CString<11>> GLO_TIPO_INFOR;
extern Global<CString<2>> GLO_DET_SUM;
// Flags.
extern Global<BYTE> GLO_SINNOM;
extern Global<BYTE> GLO_SALTO;
extern Global<BYTE> GLO_CLAAPELL;
extern Global<BYTE> GLO_IND_AGRUPA;
// Code ranges.
extern Global<CString<21>> GLO_DESDE;
extern Global<CString<21>> GLO_HASTA;
extern Global<CString<5>> GLO_CPT_D;
extern Global<CString<5>> GLO_CPT_H;
extern Global<CString<21>> GLO_CCOSTO_D;
extern Global<CString<21>> GLO_CCOSTO_H;
extern Global<CString<21>> GLO_AGRUP_CPT_D;
extern Global<CString<21>> GLO_AGRUP_CPT_H;
// Date range (day numbers).
extern Global<LONG> GLO_F_D;
extern Global<LONG> GLO_F_H;
// Calendar listing, generic tables, equipment.
extern Global<CString<3>> GLO_TIPO_D;
extern Global<CString<3>> GLO_TIPO_H;
extern Global<CString<3>> GLO_CLASE_D;
extern Global<CString<3>> GLO_CLASE_H;
extern Global<CString<9>> GLO_TABGEN_D;
extern Global<CString<9>> GLO_TABGEN_H;
extern Global<CString<2>> GLO_DISPONIBLE;
extern Global<CString<11>> GLO_ESTADO_EQP;
extern Global<CString<2>> GLO_SEXO_EQP;
// Average salary and monthly statistics.
extern Global<CString<21>> GLO_TIPODATO;
extern Global<BYTE> GLO_FANTG;
extern Global<CString<21>> GLO_AGRUPA;
extern Global<CString<21>> GLO_AGRUPA_HR;
extern Global<REAL> GLO_DENOMINA;
extern Global<BYTE> GLO_CALRET;
extern Global<String<4>> GLO_ANOINI;
extern Global<String<2>> GLO_MESINI;
extern Global<String<4>> GLO_ANOFIN;
extern Global<String<2>> GLO_MESFIN;
extern Global<LONG> GLO_NROMESES;
extern Global<BYTE> GLO_CTROL_ANT;
extern Global<BYTE> GLO_CTROL_SUST;
extern Global<LONG> GLO_NRO_CLASIF;
extern Global<CString<256>> GLO_NOMBRE_RRU;
extern Global<String<2>> GLO_TIPO_NOM91;
extern Global<String<2>> GLO_CLASE_NOM91;
extern Global<String<1>> GLO_CLASIFICADO91;

// Report scratch: per thread.
extern ThreadGlobal<CString<61>> GLO_ACUMULADO;
extern ThreadGlobal<CString<36>> GLO_APENMB;
// Name of a report's text file. Per thread and wide enough for any page-file name, so that a
// second report can never redirect or remove the first one's files and no page name is cut.
extern ThreadGlobal<String<255>> GLO_NOMBRE_ASC4;

}  // namespace zelk
