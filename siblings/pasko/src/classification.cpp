// The classification services of PASKO: OCHGCAMPO, VERDTR and the default classification fields.
#include "pasko/classification.h"

#include "report.h"
#include "rt/data/connection.h"
#include "rt/data/file.h"
#include "vord55/files.h"
#include "vord55/tables_reference.h"

namespace pasko {

std::string OCHGCAMPO(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  if (from.empty()) return out;
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not replaced again: "A.B" with "." to ".." gives "A..B" and ends.
  for (std::size_t p = 0; (p = out.find(from, p)) != std::string::npos; p += to.size())
    out.replace(p, from.size(), to);
  return out;
}

std::string VERDTR(std::string_view classification, rt::BYTE /*flag*/) {
  using vord55::DTR;
  const rt::data::TableDef& def = vord55::DTR_Record::table();
  // Cleared before anything can return, so that a blank name does not leave an earlier level in
  // the buffer.
  def.clear(&DTR);
  const std::string wanted = rt::clip(classification);
  if (wanted.empty()) return {};
  // The name as the level is written, by its key; only a miss looks for it in another case.
  DTR.INDICE = wanted;
  rt::data::Status st = vord55::Access_DTR.TryFetch(vord55::DTR_DTRLLAVE);
  if (st) return DTR.INDICE.clip();
  // The failed fetch left the wanted name in INDICE; clearing it keeps a miss or an error from
  // looking like a level.
  def.clear(&DTR);
  // Only a missing record goes on to the slower search; any other failure is reported and ends
  // here.
  if (st.code != rt::data::kRecordNotFound) {
    detail::report(st.code, "No se pueden leer los niveles de la estructura: " + st.message(), "DTR");
    return {};
  }
  auto c = rt::data::thread_connection(st);
  std::unique_ptr<rt::data::Cursor> cur;
  // The levels are few: every one is read, so that a name with accents matches as well.
  if (c) cur = c->prepare("SELECT " + def.select_list() + " FROM DTR ORDER BY DTR.INDICE", st);
  if (!cur) {
    detail::report(st.code, "No se pueden leer los niveles de la estructura: " + st.message(), "DTR");
    return {};
  }
  // Rows are read into a local record, so DTR stays cleared unless one matches.
  vord55::DTR_Record row;
  for (;;) {
    rt::data::Step s = cur->step();
    if (s == rt::data::Step::End) return {};
    if (s == rt::data::Step::Error) {
      detail::report(cur->status().code,
                     "No se pueden leer los niveles de la estructura: " + cur->status().message(), "DTR");
      return {};
    }
    rt::data::fill_record(def, &row, *cur);
    if (rt::equal_nocase(row.INDICE.clip(), wanted)) {
      DTR = row;
      return row.INDICE.clip();
    }
  }
}

const std::vector<DefaultClassification>& default_classifications() {
  static const std::vector<DefaultClassification> all = {
      {"Relacion laboral", "REL_LABORAL", "Relacion laboral"},
      {"Relacion Sindical", "REL_SINDICAL", "Relacion Sindical"},
      {"Area", "AREA", "Area"},
      {"Depto", "DPTO", "Departamento"},
      {"Ccosto", "CCOSTO", "Centro de Costo"},
      {"Oficio", "OFICIO", "Oficio"},
      {"Ubicacion", "UBICACION", "Ubicacion"},
      {"Grupo", "GRUPO", "Grupo"},
      {"Subgrupo", "SUBGRUPO", "Subgrupo"},
      {"Nivel", "NIVEL", "Nivel"},
      {"Sucursal", "SUC_CIA", "Sucursal"},
      {"Seccion", "SECCION", "Seccion"},
      {"ClaseEmpleado", "CLASE_EMP", "Clase de Empleado"},
      {"Division", "DIVISION", "Division"},
      {"SubDivision", "SUBDIVISION", "SubDivision"},
      {"Proyecto", "PROYECTO", "Proyecto"},
      {"Caja de Compensacion", "CDG_CCF", "Caja de Compensacion"},
      {"Nomina", "", "Nomina"},
  };
  return all;
}

std::string default_column(std::string_view prefix, const DefaultClassification& d) {
  const std::string p = rt::clip(prefix);
  // The payroll is identified by two fields, so its column text is a pair: prefix "ACU" gives
  // "ACU.TIPO_NOM,ACU.CLASE_NOM".
  if (rt::upper(rt::clip(d.name)) == "NOMINA") return p + ".TIPO_NOM," + p + ".CLASE_NOM";
  return p + "." + d.column;
}

// Each entry looks up its level through VERDTR, so the thread's DTR buffer is overwritten; a
// caller that needs its contents must save them first.
void FillDefaultClassifications(rt::Queue<vord55::QCL_Record>& q, std::string_view prefix) {
  using namespace vord55;
  q.free();
  const std::string company_level = rt::upper(GLO_TRCINDICECIA.get().clip());
  const bool structured = !GLO_ACTIVAEMPRESTRUC.get().clip().empty();
  for (const DefaultClassification& d : default_classifications()) {
    // The buffer is reset for each entry, so the company's priority and range do not carry over to
    // the entries after it.
    q.clear();
    QCL_Record& e = q.buffer;
    e.CLASIFICA = d.name;
    e.CAMPO = default_column(prefix, d);
    e.ORD_CLASIFICA = d.name;
    e.NOMBRE = *d.display ? d.display : d.name;
    // VERDTR leaves the level it found in DTR, so IND_CIA must be taken before the next lookup.
    if (!VERDTR(d.name).empty()) e.IND_CIA = DTR.IND_CIA;
    // All three conditions are needed: a company level is named, it is this entry, and the company
    // structure is switched on. Otherwise the entry keeps priority 0 and blank ranges.
    if (!company_level.empty() && company_level == rt::upper(rt::clip(d.name)) && structured) {
      e.CNS = 1;
      e.ORD_CNS = 1;
      e.DESDE = GLO_CIA_TRC_D.get().view();
      e.HASTA = GLO_CIA_TRC_H.get().view();
    }
    q.add();
  }
  q.sort(vord55::qcl_order());
}

void O_CREARQCL(std::string_view prefix) {
  // The list is built in a local queue because filling it reads the database. Only the copying
  // happens inside with(), so the shared queue is held briefly and other threads do not see it
  // half filled.
  rt::Queue<vord55::QCL_Record> made;
  FillDefaultClassifications(made, prefix);
  vord55::GLO_QCL.with([&](rt::Queue<vord55::QCL_Record>& q) {
    q.free();
    // Rows are added in the order already sorted, so the shared queue needs no sort of its own.
    for (const vord55::QCL_Record& e : made.rows()) {
      q.buffer = e;
      q.add();
    }
  });
}

}  // namespace pasko
