/*
 * Turns the selected classifications and the window's ranges into the condition and the order of a
 * report's statement. BuildClassificationFilter collects the globals, build_classification_filter
 * composes both texts without touching the globals, and the result is stored only when it carries
 * no refusal. Each form has its own fixed conditions and closing order columns, while the loop
 * over the entries is shared. The entries' sequence decides the sort: the first selected one is
 * the major key.
 */
#include "zelk/classification_filter.h"


#include "pasko/pasko.h"
#include "rt/ui/display.h"
#include "zelk/built_selection.h"
#include "zelk/globals.h"
#include "zelk/month_range.h"
#include "zelk/report_summary.h"

namespace zelk {

namespace {

constexpr const char* kConceptOrder = "ACU.CONCEPTO,ACU.ANO,ACU.MES,ACU.PERIODO,ACU.EMPLEADO";

std::string F(std::string_view v) {
  return pasko::FNSQLFMT(v);
}
std::string UC(std::string_view s) {
  return rt::upper(rt::clip(s));
}

// The column as the form writes it into the order.
std::string form_column(FilterForm form, const QCL& e) {
  std::string c = UC(e.CAMPO.view());
  // Only the monthly form accepts the label spelling, so "EMP:TIPO_NOM" becomes "EMP.TIPO_NOM"
  // before the column check, which knows only the dotted form.
  if (form == FilterForm::MonthlyStatistics) {
    for (char& ch : c)
      if (ch == ':') ch = '.';
    c = rt::cut(c, 40);
  }
  return c;
}

// What a condition compares: the column, or the payroll pair's two columns joined.
std::string compared(const std::string& column, const std::string& concat) {
  // The payroll pair is compared as one joined value: with "||" as operator,
  // "EMP.TIPO_NOM,EMP.CLASE_NOM" gives "EMP.TIPO_NOM || EMP.CLASE_NOM". The order keeps the comma
  // form, where it means two sort columns.
  std::size_t comma = column.find(',');
  if (comma == std::string::npos) return column;
  return column.substr(0, comma) + " " + concat + " " + column.substr(comma + 1);
}

}  // namespace

BuiltFilter build_classification_filter(FilterForm form, const std::vector<QCL>& entries,
                                        const FilterRanges& r) {
  BuiltFilter b;
  const bool accumulated = form == FilterForm::AccumulatedValues;
  const std::string table = accumulated ? "ACU" : "EMP";
  const std::string& P = r.concat;
  switch (form) {
    case FilterForm::AccumulatedValues:
      b.filtrado = " ACU.CONCEPTO  >= " + F(r.cpt_d) + " AND " + " ACU.CONCEPTO <= " + F(r.cpt_h) + " AND " +
                   " ACU.ANO " + P + " ACU.MES " + "  >= " + F(rt::clip(r.ano_d) + two_digit_month(r.mes_d)) +
                   " AND " + " ACU.ANO " + P + " ACU.MES " +
                   " <= " + F(rt::clip(r.ano_h) + two_digit_month(r.mes_h));
      break;
    case FilterForm::AverageSalary:
      b.filtrado = " EMP.EMPLEADO   >= " + F(r.e_d) + " AND " + " EMP.EMPLEADO  <= " + F(r.e_h) + " AND " +
                   " EMP.TIPO_NOM    = " + F(r.tipo_nom) + " AND " + " EMP.CLASE_NOM <= " + F(r.clase_nom);
      break;
    case FilterForm::MonthlyStatistics:
      b.filtrado = " EMP.EMPLEADO >= " + F(r.e_d) + " AND " + " EMP.EMPLEADO <= " + F(r.e_h);
      break;
  }
  for (const QCL& e : entries) {
    // A priority of 0 or less means the entry is not selected; it adds nothing and its column is
    // not checked.
    if (e.CNS <= 0) continue;
    const std::string col = form_column(form, e);
    // The column name goes into the statement as it is, not as a quoted value, so it must be a
    // known classification column of the form's table. The first one that is not ends the build
    // with a refusal.
    if (!admitted_column(col, table)) {
      b.refusal = column_refused_text(e, col, table);
      return b;
    }
    const std::string cmp = compared(col, P);
    const std::string from = F(rt::clip(e.DESDE.view())), to = F(rt::clip(e.HASTA.view()));
    ++b.selected;
    if (form == FilterForm::MonthlyStatistics) {
      // Entries on columns A and B give "A,B" here, and the closing step makes it
      // "A,B,EMP.EMPLEADO". Unlike the other forms, this one does not upper-case the text gathered
      // so far, so the limits keep their case.
      b.orden = rt::clip(b.orden).empty() ? col : rt::clip(b.orden) + "," + col;
      b.filtrado = rt::clip(b.filtrado) + " AND " + cmp + "  >= " + from + " AND " + cmp + " <= " + to;
    } else {
      b.orden = rt::clip(b.orden).empty() ? col : UC(b.orden) + "," + col;
      const std::string term = cmp + " >= " + from + " AND " + cmp + " <= " + to;
      b.filtrado = rt::clip(b.filtrado).empty() ? term : UC(b.filtrado) + " And " + term;
    }
    // Both texts only grow: once past the limit, nothing further can bring them back.
    if (rt::char_count(b.filtrado) > kFilterTextLimit || rt::char_count(b.orden) > kFilterTextLimit) break;
  }
  switch (form) {
    case FilterForm::AccumulatedValues:
      // The fixed columns come last, so they only order rows within equal classification values;
      // with nothing selected they are the whole order.
      b.orden = rt::clip(b.orden).empty() ? kConceptOrder : UC(b.orden) + "," + kConceptOrder;
      b.filtrado = UC(b.filtrado);
      break;
    case FilterForm::AverageSalary:
      b.orden = rt::clip(b.orden).empty() ? "EMP.EMPLEADO" : UC(b.orden) + ",EMP.EMPLEADO";
      b.filtrado = UC(b.filtrado);
      break;
    case FilterForm::MonthlyStatistics:
      b.orden = rt::clip(b.orden).empty() ? "EMP.EMPLEADO" : rt::clip(b.orden) + ",EMP.EMPLEADO";
      break;
  }
  // Measured again because the closing columns were added after the loop: an order just inside the
  // limit there can exceed it here.
  if (rt::char_count(b.filtrado) > kFilterTextLimit || rt::char_count(b.orden) > kFilterTextLimit)
    b.refusal = "La seleccion pasa de " + std::to_string(kFilterTextLimit) +
                " caracteres: indique menos clasificaciones. No se genera el informe.";
  return b;
}

std::string ColumnsInDotForm(std::string_view text) {
  std::string out(text);
  // Colons inside quotes belong to values and stay: "ACU:MES = '1:2'" becomes "ACU.MES = '1:2'".
  bool literal = false;  // a doubled quote inside a literal leaves and enters it again
  for (char& c : out) {
    if (c == '\'') {
      literal = !literal;
    } else if (c == ':' && !literal) {
      c = '.';
    }
  }
  return out;
}

bool BuildClassificationFilter(FilterForm form) {
  using namespace vord55;
  // Blanked first, so that a false answer never leaves the condition of an earlier selection
  // behind.
  GLO_FILTRADO = "";
  GLO_ORDEN = "";
  FilterRanges r;
  if (!concat_operator(r.concat)) return false;
  r.cpt_d = GLO_CPT_D.get().str();
  r.cpt_h = GLO_CPT_H.get().str();
  r.ano_d = GLO_ANO_D.get().str();
  r.mes_d = GLO_MES_D.get().str();
  r.ano_h = GLO_ANO_H.get().str();
  r.mes_h = GLO_MES_H.get().str();
  r.e_d = GLO_E_D.get().str();
  r.e_h = GLO_E_H.get().str();
  r.tipo_nom = GLO_TIPO_NOM.get().str();
  r.clase_nom = GLO_CLASE_NOM.get().str();
  const BuiltFilter b = build_classification_filter(form, classification_entries(), r);
  if (form == FilterForm::MonthlyStatistics) GLO_NRO_CLASIF = b.ok() ? b.selected : 0;
  if (!b.ok()) {
    rt::ui::message(rt::ui::MessageBox{b.refusal, "Atencion", rt::ui::Icon::Exclamation, rt::ui::ButtonOk});
    return false;
  }
  GLO_FILTRADO = b.filtrado;
  GLO_ORDEN = b.orden;
  // Remembered so that IsBuiltSelection can later recognise this exact text; the accumulated
  // form's condition is not recorded.
  if (form != FilterForm::AccumulatedValues) RememberBuiltSelection(b.filtrado);
  return true;
}

}  // namespace zelk
