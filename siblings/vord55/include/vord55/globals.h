// The globals of VORD55. The module's table (zelk/global_scopes.h) decides each Global: parameters
// belong to the window's thread, the user context is one process-wide copy. What a running
// procedure keeps for itself is per thread.
#pragma once

#include "rt/data/status.h"
#include "rt/global.h"
#include "rt/queue.h"
#include "rt/text.h"
#include "rt/thread.h"

namespace vord55 {

// The per-thread request codes of the class library, under the names the code uses.
using rt::GLOBALREQUEST;
using rt::GLOBALRESPONSE;
using rt::VCRREQUEST;

// User context and company.
extern rt::Global<rt::CString<101>> GLO_EMPRESA;
extern rt::Global<rt::CString<17>> GLO_NIT;
extern rt::Global<rt::CString<31>> GLO_USUARIO;
extern rt::Global<rt::CString<21>> GLO_CIA_TRC_D;
extern rt::Global<rt::CString<21>> GLO_CIA_TRC_H;
extern rt::Global<rt::CString<21>> GLO_CIAUSR;
extern rt::Global<rt::CString<21>> GLO_TRCINDICECIA;
extern rt::Global<rt::CString<2>> GLO_ACTIVAEMPRESTRUC;
extern rt::Global<rt::CString<21>> GLO_INDICE;

// Parameters that windows set and reports read.
extern rt::Global<rt::CString<5>> GLO_TIPO_NOM;
extern rt::Global<rt::CString<5>> GLO_CLASE_NOM;
extern rt::Global<rt::CString<21>> GLO_E_D;
extern rt::Global<rt::CString<21>> GLO_E_H;
extern rt::Global<rt::String<20>> GLO_TIPOPLT;
extern rt::Global<rt::LONG> GLO_F_INICIAL;
extern rt::Global<rt::LONG> GLO_F_FINAL;
extern rt::Global<rt::LONG> GLO_TREG;
extern rt::Global<rt::CString<21>> GLO_STRING99;
extern rt::Global<rt::CString<251>> GLO_STRING;
extern rt::Global<rt::String<20>> GLO_TAB_C;
// Condition and order text a window hands to its report.
extern rt::Global<rt::CString<10040>> GLO_FILTRADO;
extern rt::Global<rt::CString<10040>> GLO_ORDEN;
// The database's text-concatenation operator for SQL text; check it with driver_pegar().
extern rt::Global<rt::CString<11>> GLO_DRIVERPEGAR;

// Per thread: date and time a report started, and the current break group's texts.
extern rt::ThreadGlobal<rt::LONG> GLO_FECHA;
extern rt::ThreadGlobal<rt::LONG> GLO_HORA;
extern rt::ThreadGlobal<rt::CString<256>> GLO_RPMTO;
extern rt::ThreadGlobal<rt::CString<256>> GLO_CAMRPMTO;
extern rt::ThreadGlobal<rt::CString<256>> GLO_DESCPMTO;
// Per thread: the company of the row a break-group text builder is describing.
extern rt::ThreadGlobal<rt::CString<21>> GLO_CIA_TRC;

// The classification-field queue: entries with CNS above 0 take part.
struct QCL_Record {
  using Self = QCL_Record;
  rt::LONG CNS = 0;
  rt::CString<61> CLASIFICA;
  rt::CString<21> DESDE;
  rt::CString<21> HASTA;
  rt::CString<41> CAMPO;
  rt::LONG ORD_CNS = 0;  // ORD_CNS and ORD_CLASIFICA form the sort group ORDEN
  rt::String<20> ORD_CLASIFICA;
  rt::BYTE IND_CIA = 0;
  rt::String<40> NOMBRE;
  static const rt::RecordLayout& layout();
};
// Concept-grouping lines and the payroll calendar, loaded by PASKO.
struct QCAD_Record {
  using Self = QCAD_Record;
  rt::CString<5> AGRUPACION;
  rt::CString<5> CONCEPTO;
  rt::CString<2> SIGNO;
  rt::REAL PORCENT = 0;
  static const rt::RecordLayout& layout();
};
struct QCPR_Record {
  using Self = QCPR_Record;
  rt::CString<5> TIPO_NOM;
  rt::CString<5> CLASE_NOM;
  rt::CString<5> ANO;
  rt::CString<3> MES;
  rt::CString<3> PERIODO;
  rt::CString<31> DESCRIPCION;
  rt::LONG F_INI = 0;
  rt::LONG F_FIN = 0;
  static const rt::RecordLayout& layout();
};
// The classification, grouping and calendar queues a window fills for its reports: each window's
// own, as its parameter globals.
extern rt::WindowQueue<QCL_Record> GLO_QCL;
// The order of GLO:QCL: QCL:ORD_CNS from the highest number down, then QCL:ORD_CLASIFICA in
// descending order of its characters' codes. Kept here, beside the queue that remembers it.
const rt::Key<QCL_Record>& qcl_order();
extern rt::WindowQueue<QCAD_Record> GLO_QCAD;
extern rt::WindowQueue<QCPR_Record> GLO_QCPR;

// GLO:DRIVERPEGAR with trailing blanks removed, when it is the database's concatenation operator;
// otherwise an error naming the refused value (the statement must not be built).
rt::data::Status driver_pegar(std::string& op);

}  // namespace vord55
