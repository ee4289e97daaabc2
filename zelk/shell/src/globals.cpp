/*
 * Creates the module's globals, the record layouts of its queues, the shared queues themselves and
 * the month-column array. Each global is constructed with its "GLO:" name, the text by which the
 * scope table in global_scopes.cpp assigns it to a window's thread or to the whole process. A
 * guard object at the end of the file calls DllGlobalInit once everything above it exists, and
 * DllGlobalTerm before any of it is destroyed.
 */
#include "zelk/globals.h"

#include "zelk/library.h"

namespace zelk {

// A CString's size counts its terminator: size 5 holds a four-character year such as "2024", size
// 3 a two-digit month. The name must match its row in the scope table exactly.
Global<CString<5>> GLO_ANO_D{"GLO:ANO_D"};
Global<CString<3>> GLO_MES_D{"GLO:MES_D"};
Global<CString<3>> GLO_PRD_D{"GLO:PRD_D"};
Global<CString<5>> GLO_ANO_H{"GLO:ANO_H"};
Global<CString<3>> GLO_MES_H{"GLO:MES_H"};
Global<CString<3>> GLO_PRD_H{"GLO:PRD_H"};
Global<CString<21>> GLO_TIPO_INF{"GLO:TIPO_INF"};
Global<CString<21>> GLO_CLASIF_INF{"GLO:CLASIF_INF"};
Global<CString<21>> GLO_ORIGEN_INF{"GLO:ORIGEN_INF"};
Global<CString<11>> GLO_TIPO_INFOR{"GLO:TIPO_INFOR"};
Global<CString<2>> GLO_DET_SUM{"GLO:DET_SUM"};
Global<BYTE> GLO_SINNOM{"GLO:SINNOM"};
Global<BYTE> GLO_SALTO{"GLO:SALTO"};
Global<BYTE> GLO_CLAAPELL{"GLO:CLAAPELL"};
Global<BYTE> GLO_IND_AGRUPA{"GLO:IND_AGRUPA"};
Global<CString<21>> GLO_DESDE{"GLO:DESDE"};
Global<CString<21>> GLO_HASTA{"GLO:HASTA"};
Global<CString<5>> GLO_CPT_D{"GLO:CPT_D"};
Global<CString<5>> GLO_CPT_H{"GLO:CPT_H"};
Global<CString<21>> GLO_CCOSTO_D{"GLO:CCOSTO_D"};
Global<CString<21>> GLO_CCOSTO_H{"GLO:CCOSTO_H"};
Global<CString<21>> GLO_AGRUP_CPT_D{"GLO:AGRUP_CPT_D"};
Global<CString<21>> GLO_AGRUP_CPT_H{"GLO:AGRUP_CPT_H"};
Global<LONG> GLO_F_D{"GLO:F_D"};
Global<LONG> GLO_F_H{"GLO:F_H"};
Global<CString<5>> GLO_TIPO_D{"GLO:TIPO_D"};
Global<CString<5>> GLO_TIPO_H{"GLO:TIPO_H"};
Global<CString<5>> GLO_CLASE_D{"GLO:CLASE_D"};
Global<CString<5>> GLO_CLASE_H{"GLO:CLASE_H"};
Global<CString<9>> GLO_TABGEN_D{"GLO:TABGEN_D"};
Global<CString<9>> GLO_TABGEN_H{"GLO:TABGEN_H"};
Global<CString<2>> GLO_DISPONIBLE{"GLO:DISPONIBLE"};
Global<CString<11>> GLO_ESTADO_EQP{"GLO:ESTADO_EQP"};
Global<CString<2>> GLO_SEXO_EQP{"GLO:SEXO_EQP"};
Global<CString<21>> GLO_TIPODATO{"GLO:TIPODATO"};
Global<BYTE> GLO_FANTG{"GLO:FANTG"};
Global<CString<21>> GLO_AGRUPA{"GLO:AGRUPA"};
Global<CString<21>> GLO_AGRUPA_HR{"GLO:AGRUPA_HR"};
Global<REAL> GLO_DENOMINA{"GLO:DENOMINA"};
Global<BYTE> GLO_CALRET{"GLO:CALRET"};
// Padded Strings have no terminator, so size 4 holds the full year. The seven globals of this type
// are the ones clear_module_data blanks.
Global<String<4>> GLO_ANOINI{"GLO:ANOINI"};
Global<String<2>> GLO_MESINI{"GLO:MESINI"};
Global<String<4>> GLO_ANOFIN{"GLO:ANOFIN"};
Global<String<2>> GLO_MESFIN{"GLO:MESFIN"};
Global<LONG> GLO_NROMESES{"GLO:NROMESES"};
Global<BYTE> GLO_CTROL_ANT{"GLO:CTROL_ANT"};
Global<BYTE> GLO_CTROL_SUST{"GLO:CTROL_SUST"};
Global<LONG> GLO_NRO_CLASIF{"GLO:NRO_CLASIF"};
Global<CString<256>> GLO_NOMBRE_RRU{"GLO:NOMBRE_RRU"};
Global<String<2>> GLO_TIPO_NOM91{"GLO:TIPO_NOM91"};
Global<String<2>> GLO_CLASE_NOM91{"GLO:CLASE_NOM91"};
Global<String<1>> GLO_CLASIFICADO91{"GLO:CLASIFICADO91"};
// These three have no row in the scope table, since ThreadGlobal already gives each thread its own
// copy.
ThreadGlobal<CString<61>> GLO_ACUMULADO{"GLO:ACUMULADO"};
ThreadGlobal<CString<36>> GLO_APENMB{"GLO:APENMB"};
ThreadGlobal<String<255>> GLO_NOMBRE_ASC4{"GLO:NOMBRE_ASC4"};

// The layout is built on the first call and shared afterwards; initialisation of a local static is
// thread-safe.
const rt::RecordLayout& QCLE_Record::layout() {
  static const rt::RecordLayout l{"QCLE", {RT_F(ESTADO)}};
  return l;
}
const rt::RecordLayout& QCLS_Record::layout() {
  static const rt::RecordLayout l{"QCLS", {RT_F(SEXO), RT_F(DESCRIPCION)}};
  return l;
}

// A macro because Self must resolve to the record whose layout() uses it. The names follow the
// array's positions: VAL1 is element 0, VAL13 element 12 and TOTAL element 13, so their number
// must stay equal to the size of MonthValues.
#define ZELK_GRVAL                                                                                        \
  rt::group_array<Self>("GRVAL", &Self::GRVAL,                                                            \
                        {"VAL1", "VAL2", "VAL3", "VAL4", "VAL5", "VAL6", "VAL7", "VAL8", "VAL9", "VAL10", \
                         "VAL11", "VAL12", "VAL13", "TOTAL"})

const rt::RecordLayout& QRT_Record::layout() {
  static const rt::RecordLayout l{
      "QRT", rt::fields_of(
                 {{RT_F(CAMPOT), RT_F(DESCRIPT), RT_F(CONCEPTO), RT_F(EMPLEADO), RT_F(NOMBRE)}, ZELK_GRVAL})};
  return l;
}
const rt::RecordLayout& QRC_Record::layout() {
  static const rt::RecordLayout l{"QRC", rt::fields_of({{RT_F(CAMPOT), RT_F(DESCRIPT)}, ZELK_GRVAL})};
  return l;
}
const rt::RecordLayout& QRCP_Record::layout() {
  static const rt::RecordLayout l{
      "QRCP", rt::fields_of({{RT_F(CAMPOT), RT_F(DESCRIPT), RT_F(CONCEPTO), RT_F(CPTDESCIP)}, ZELK_GRVAL})};
  return l;
}
#undef ZELK_GRVAL

const rt::RecordLayout& QPER_Entry::layout() {
  static const rt::RecordLayout l{"QPER", {RT_F(PERIODO), RT_F(MES)}};
  return l;
}

rt::SharedQueue<QCLE_Record> QCLE;
rt::SharedQueue<QCLS_Record> QCLS;
rt::SharedQueue<QRT_Record> QRT;
rt::SharedQueue<QRC_Record> QRC;
rt::SharedQueue<QRCP_Record> QRCP;
// Entries are numbered 1 to 14 through get and set; 0 or 15 throws std::out_of_range.
SharedGroupArray<QPER_Entry, 14> QPER;

// Numeric and CString globals keep their values here.
void clear_module_data() {
  GLO_ANOINI = String<4>();
  GLO_MESINI = String<2>();
  GLO_ANOFIN = String<4>();
  GLO_MESFIN = String<2>();
  GLO_TIPO_NOM91 = String<2>();
  GLO_CLASE_NOM91 = String<2>();
  GLO_CLASIFICADO91 = String<1>();
  QPER.clear();
  QCLE.with([](auto& q) { q.clear(); });
  QCLS.with([](auto& q) { q.clear(); });
  QRT.with([](auto& q) { q.clear(); });
  QRC.with([](auto& q) { q.clear(); });
  QRCP.with([](auto& q) { q.clear(); });
}

// Not simply the reverse of the definition order: QCLE is freed before QCLS.
void free_module_queues() {
  QRCP.free();
  QRC.free();
  QRT.free();
  QCLE.free();
  QCLS.free();
}

namespace {
// The load and unload of libzelk.so. Defined after every global and queue of the library, so that
// it is made after them and destroyed before them.
struct LoadGuard {
  // Construction follows definition order only within one source file, so this must not count on
  // objects defined in other files, and new globals here belong above the guard. An exception
  // escaping it would terminate the process.
  LoadGuard() { DllGlobalInit(); }
  ~LoadGuard() { DllGlobalTerm(); }
} load_guard;
}  // namespace

}  // namespace zelk
