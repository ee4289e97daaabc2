// O_CARGARCAD and O_CARGARCPR: the concept-grouping lines and the payroll calendar loaded whole into
// GLO:QCAD and GLO:QCPR for the average-salary window; ODRIVERPEGAR: the database's operator.
#include <memory>
#include <utility>
#include <vector>

#include "pasko/pasko.h"
#include "report.h"
#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "vord55/globals.h"
#include "vord55/tables_payroll.h"

namespace pasko {

namespace {

// Every row of the table in key order, each turned into a queue entry by `entry`, then the queue
// replaced by them in one locked step. A table that cannot be read is reported and leaves the
// queue empty: nothing half loaded is ever taken for the whole table.
template <class Rec, class Shared, class Entry>
void load_queue(const char* table, const char* order, const char* what, Shared& queue, Entry entry) {
  using Q = decltype(entry(std::declval<const Rec&>()));
  const rt::data::TableDef& def = Rec::table();
  std::vector<Q> rows;
  auto failed = [&](const rt::data::Status& st) {
    rows.clear();
    detail::report(st.code, std::string("No se pudo cargar ") + what + ": " + st.message(), table);
  };
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  std::unique_ptr<rt::data::Cursor> cur;
  if (c) cur = c->prepare("SELECT " + def.select_list() + " FROM " + table + " ORDER BY " + order, st);
  if (!cur) {
    failed(st);
  } else {
    Rec row;
    for (;;) {
      const rt::data::Step s = cur->step();
      if (s == rt::data::Step::End) break;
      if (s == rt::data::Step::Error) {
        failed(cur->status());
        break;
      }
      rt::data::fill_record(def, &row, *cur);
      rows.push_back(entry(row));
    }
  }
  queue.with([&](rt::Queue<Q>& q) {
    q.free();
    for (const Q& r : rows) {
      q.buffer = r;
      q.add();
    }
  });
}

}  // namespace

void O_CARGARCAD() {
  load_queue<vord55::CAD_Record>("CAD", "CAD.AGRUPACION, CAD.CONCEPTO", "las agrupaciones de conceptos",
                                 vord55::GLO_QCAD, [](const vord55::CAD_Record& r) {
                                   vord55::QCAD_Record q;
                                   q.AGRUPACION = r.AGRUPACION.view();
                                   q.CONCEPTO = r.CONCEPTO.view();
                                   q.SIGNO = r.SIGNO.view();
                                   q.PORCENT = r.PORCENT;
                                   return q;
                                 });
}

void O_CARGARCPR() {
  load_queue<vord55::CPR_Record>("CPR", "CPR.TIPO_NOM, CPR.CLASE_NOM, CPR.ANO, CPR.MES, CPR.PERIODO",
                                 "el calendario de nomina", vord55::GLO_QCPR,
                                 [](const vord55::CPR_Record& r) {
                                   vord55::QCPR_Record q;
                                   q.TIPO_NOM = r.TIPO_NOM.view();
                                   q.CLASE_NOM = r.CLASE_NOM.view();
                                   q.ANO = r.ANO.view();
                                   q.MES = r.MES.view();
                                   q.PERIODO = r.PERIODO.view();
                                   q.DESCRIPCION = r.DESCRIPCION.view();
                                   q.F_INI = r.F_INI;
                                   q.F_FIN = r.F_FIN;
                                   return q;
                                 });
}

std::string ODRIVERPEGAR(std::string_view text) {
  (void)text;
  rt::data::Status st;
  auto c = rt::data::thread_connection(st);
  if (!c) {
    detail::report(st.code, "No hay conexion con la base de datos: " + st.message());
    return {};
  }
  return c->concat_operator();
}

}  // namespace pasko
