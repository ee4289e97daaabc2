/*
 * Defines the state the procedures share: named global values, per-thread ones and the queues with
 * the field layouts of their records. It also holds the sort order for QCL records and the one
 * checked way here to read the concatenation operator.
 */
#include "vord55/globals.h"

#include "rt/data/sql_text.h"

namespace vord55 {

rt::Global<rt::CString<101>> GLO_EMPRESA{"GLO:EMPRESA"};
rt::Global<rt::CString<17>> GLO_NIT{"GLO:NIT"};
rt::Global<rt::CString<31>> GLO_USUARIO{"GLO:USUARIO"};
rt::Global<rt::CString<21>> GLO_CIA_TRC_D{"GLO:CIA_TRC_D"};
rt::Global<rt::CString<21>> GLO_CIA_TRC_H{"GLO:CIA_TRC_H"};
rt::Global<rt::CString<21>> GLO_CIAUSR{"GLO:CIAUSR"};
rt::Global<rt::CString<21>> GLO_TRCINDICECIA{"GLO:TRCINDICECIA"};
rt::Global<rt::CString<2>> GLO_ACTIVAEMPRESTRUC{"GLO:ACTIVAEMPRESTRUC"};
rt::Global<rt::CString<21>> GLO_INDICE{"GLO:INDICE"};

rt::Global<rt::CString<5>> GLO_TIPO_NOM{"GLO:TIPO_NOM"};
rt::Global<rt::CString<5>> GLO_CLASE_NOM{"GLO:CLASE_NOM"};
rt::Global<rt::CString<21>> GLO_E_D{"GLO:E_D"};
rt::Global<rt::CString<21>> GLO_E_H{"GLO:E_H"};
rt::Global<rt::String<20>> GLO_TIPOPLT{"GLO:TIPOPLT"};
rt::Global<rt::LONG> GLO_F_INICIAL{"GLO:F_INICIAL"};
rt::Global<rt::LONG> GLO_F_FINAL{"GLO:F_FINAL"};
rt::Global<rt::LONG> GLO_TREG{"GLO:TREG"};
rt::Global<rt::CString<21>> GLO_STRING99{"GLO:STRING99"};
rt::Global<rt::CString<251>> GLO_STRING{"GLO:STRING"};
rt::Global<rt::String<20>> GLO_TAB_C{"GLO:TAB_C"};
rt::Global<rt::CString<10040>> GLO_FILTRADO{"GLO:FILTRADO"};
rt::Global<rt::CString<10040>> GLO_ORDEN{"GLO:ORDEN"};
// Starts as "||", the only value here given an initial content. Read it through driver_pegar,
// which checks it before use.
rt::Global<rt::CString<11>> GLO_DRIVERPEGAR{"GLO:DRIVERPEGAR", "||"};

rt::ThreadGlobal<rt::LONG> GLO_FECHA{"GLO:FECHA"};
rt::ThreadGlobal<rt::LONG> GLO_HORA{"GLO:HORA"};
rt::ThreadGlobal<rt::CString<256>> GLO_RPMTO{"GLO:RPMTO"};
rt::ThreadGlobal<rt::CString<256>> GLO_CAMRPMTO{"GLO:CAMRPMTO"};
rt::ThreadGlobal<rt::CString<256>> GLO_DESCPMTO{"GLO:DESCPMTO"};
rt::ThreadGlobal<rt::CString<21>> GLO_CIA_TRC{"GLO:CIA_TRC"};

// The layout is built on the first call and shared from then on. Being a local static, it is ready
// even if another global's constructor asks for it, and two threads calling at once still build it
// once.
const rt::RecordLayout& QCL_Record::layout() {
  static const rt::RecordLayout l{"QCL",
                                  {RT_F(CNS), RT_F(CLASIFICA), RT_F(DESDE), RT_F(HASTA), RT_F(CAMPO),
                                   RT_F(ORD_CNS), RT_F(ORD_CLASIFICA), RT_F(IND_CIA), RT_F(NOMBRE)}};
  return l;
}
const rt::RecordLayout& QCAD_Record::layout() {
  static const rt::RecordLayout l{"QCAD", {RT_F(AGRUPACION), RT_F(CONCEPTO), RT_F(SIGNO), RT_F(PORCENT)}};
  return l;
}
const rt::RecordLayout& QCPR_Record::layout() {
  static const rt::RecordLayout l{"QCPR",
                                  {RT_F(TIPO_NOM), RT_F(CLASE_NOM), RT_F(ANO), RT_F(MES), RT_F(PERIODO),
                                   RT_F(DESCRIPCION), RT_F(F_INI), RT_F(F_FIN)}};
  return l;
}

rt::WindowQueue<QCL_Record> GLO_QCL;

// Both fields sort descending, and ORD_CLASIFICA only breaks ties in ORD_CNS: (2, 5) comes before
// (2, 1), which comes before (1, 9).
const rt::Key<QCL_Record>& qcl_order() {
  static const rt::Key<QCL_Record> key{rt::desc(&QCL_Record::ORD_CNS), rt::desc(&QCL_Record::ORD_CLASIFICA)};
  return key;
}
rt::WindowQueue<QCAD_Record> GLO_QCAD;
rt::WindowQueue<QCPR_Record> GLO_QCPR;

// Puts the clipped operator in op. An operator is part of the statement's text and cannot be bound
// as a parameter, so it has to pass check_concat_operator first.
rt::data::Status driver_pegar(std::string& op) {
  op = GLO_DRIVERPEGAR.get().clip();
  rt::data::Status st = rt::data::check_concat_operator(op);
  // A refused operator is not left in op, so a caller that overlooks the status cannot paste it
  // into a statement.
  if (!st.ok()) op.clear();
  return st;
}

}  // namespace vord55
