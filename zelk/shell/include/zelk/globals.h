// The module's own parameter and scratch globals. Parameter globals belong to the window's thread
// (zelk/global_scopes.h decides each one): a window, its lookups and its reports work on their own
// copy, taken from the starter's values when the window's thread starts. What a running report
// keeps for itself is per thread, made blank, so two reports at once never touch each other's
// files or texts.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "rt/global.h"
#include "rt/queue.h"
#include "rt/record.h"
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
// A payroll range holds whole payroll codes (four characters), so none is cut and compared wrongly.
extern Global<CString<5>> GLO_TIPO_D;
extern Global<CString<5>> GLO_TIPO_H;
extern Global<CString<5>> GLO_CLASE_D;
extern Global<CString<5>> GLO_CLASE_H;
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

// ---- module-level queues and the month-column group: one copy for all threads, kept for the life
// of the library and freed when it is unloaded ----

// Equipment states ("Bueno", "Malo", "Regular").
struct QCLE_Record {
  using Self = QCLE_Record;
  String<10> ESTADO;
  static const rt::RecordLayout& layout();
};
// Sex codes and their descriptions.
struct QCLS_Record {
  using Self = QCLS_Record;
  String<1> SEXO;
  String<10> DESCRIPCION;
  static const rt::RecordLayout& layout();
};
// Thirteen month values and their total (group GRVAL: VAL1..VAL13, TOTAL).
using MonthValues = std::array<REAL, 14>;
// Monthly statistics by classification value, concept and employee.
struct QRT_Record {
  using Self = QRT_Record;
  String<255> CAMPOT;
  String<255> DESCRIPT;
  String<4> CONCEPTO;
  String<20> EMPLEADO;
  String<30> NOMBRE;
  MonthValues GRVAL{};
  static const rt::RecordLayout& layout();
};
// Monthly statistics by classification value.
struct QRC_Record {
  using Self = QRC_Record;
  String<255> CAMPOT;
  String<255> DESCRIPT;
  MonthValues GRVAL{};
  static const rt::RecordLayout& layout();
};
// Monthly statistics by classification value and concept.
struct QRCP_Record {
  using Self = QRCP_Record;
  String<255> CAMPOT;
  String<255> DESCRIPT;
  String<4> CONCEPTO;
  String<30> CPTDESCIP;
  MonthValues GRVAL{};
  static const rt::RecordLayout& layout();
};

extern rt::SharedQueue<QCLE_Record> QCLE;
extern rt::SharedQueue<QCLS_Record> QCLS;
extern rt::SharedQueue<QRT_Record> QRT;
extern rt::SharedQueue<QRC_Record> QRC;
extern rt::SharedQueue<QRCP_Record> QRCP;

// One month column: year and month as YYYYMM, and its heading.
struct QPER_Entry {
  using Self = QPER_Entry;
  String<6> PERIODO;
  String<15> MES;
  static const rt::RecordLayout& layout();
};

// A group array shared by all threads: every use goes through with() or the 1-based accessors,
// each one step under the array's lock.
template <class R, std::size_t N>
class SharedGroupArray {
 public:
  static constexpr std::size_t size() { return N; }

  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(m_);
    return std::forward<F>(f)(items_);
  }
  R get(std::size_t i) const {
    std::lock_guard lock(m_);
    return items_.at(index(i));
  }
  void set(std::size_t i, R value) {
    std::lock_guard lock(m_);
    items_.at(index(i)) = std::move(value);
  }
  // Every entry blank.
  void clear() {
    std::lock_guard lock(m_);
    for (auto& r : items_) rt::clear_record(r);
  }

 private:
  static std::size_t index(std::size_t i) {
    if (i < 1 || i > N) throw std::out_of_range("group entry " + std::to_string(i));
    return i - 1;
  }
  mutable std::mutex m_;
  std::array<R, N> items_{};
};

extern SharedGroupArray<QPER_Entry, 14> QPER;

// Blanks every process-wide padded text global and the QPER entries, and clears the queue
// buffers: the state of a freshly loaded library. Per-thread globals start blank on each thread.
void clear_module_data();
// Frees the module-level queues in their unload order: QRCP, QRC, QRT, QCLE, QCLS.
void free_module_queues();

}  // namespace zelk
