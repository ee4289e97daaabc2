// ZELK:DISRMPTO: the group value, the field list and the description of the current row's group.
#include "kep55/kep55.h"
#include "pasko/classification.h"
#include "rt/data/expression.h"
#include "vord55/vord55.h"
#include "zelk/group_texts.h"
#include "zelk/procedures.h"

namespace zelk {

using namespace vord55;

namespace {

// Description tables of the employee classifications, by upper-cased name.
struct EmployeeTable {
  const char* name;
  const char* label;
};
constexpr EmployeeTable kEmployeeTables[] = {{"RELACION LABORAL", "Relacion Laboral : "},
                                             {"RELACION SINDICAL", "Relacion Sindical : "},
                                             {"CAJA DE COMPENSACION", "Caja de Compensacion : "},
                                             {"OFICIO", "Oficio : "}};

// Names are compared exactly with an upper-cased level name, so a new entry must be written in
// capitals.
constexpr const char* kCodeTables[] = {"AREA",     "DEPTO",    "CCOSTO",        "UBICACION", "GRUPO",
                                       "SUBGRUPO", "NIVEL",    "CLASEEMPLEADO", "DIVISION",  "SUBDIVISION",
                                       "PROYECTO", "SUCURSAL", "SECCION"};

// The description of an employee column's code: the code as the row holds it, a blank and the
// table's description (blank when the code has no row).
std::string employee_piece(std::string_view name, const std::string& code) {
  return rt::clip(code) + " " + CodeTableDescription(name, code).value_or(std::string());
}

void append_piece(std::string& descpmto, const std::string& label, const std::string& piece) {
  descpmto += (descpmto.empty() ? "" : ", ") + label + piece;
}

}  // namespace

bool IsStructureLevelName(std::string_view name) {
  for (const char* t : kCodeTables)
    if (name == t) return true;
  return false;
}

// No value means that the name has no table here; a blank text means that the table is known but
// the code has no row. DescribeClassificationValue depends on that difference. "TIPO CONTRATO" is
// answered here but is absent from kEmployeeTables, so ZELK_DISRMPTO adds no text for it.
std::optional<std::string> CodeTableDescription(std::string_view name, std::string_view code) {
  // Each table by its key from the code; a code without a row clears the buffer.
  auto describe = [&](rt::data::FileManager& access, auto& field, const rt::data::KeyDef& key,
                      auto& description) {
    access.clear();
    field = code;
    if (!access.TryFetch(key)) access.clear();
    return description.clip();
  };
  if (name == "RELACION LABORAL") return describe(Access_REL, REL.REL_LABORAL, REL_RELLLAVE, REL.DESCRIPCION);
  if (name == "RELACION SINDICAL")
    return describe(Access_RSI, RSI.REL_SINDICAL, RSI_RSILLAVE, RSI.DESCRIPCION);
  if (name == "CAJA DE COMPENSACION") return describe(Access_CCF, CCF.CDG_CCF, CCF_CCFLLAVE, CCF.DESCRIPCION);
  if (name == "OFICIO") return describe(Access_OFI, OFI.OFICIO, OFI_OFILLAVE, OFI.DESCRIPCION);
  if (name == "TIPO CONTRATO") return describe(Access_CTB, CTB.TIPO_CONTRATO, CTB_CTBLLAVE, CTB.DESCRIPCION);
  return std::nullopt;
}

// Makes an expression over the row from a column list: "EMP.AREA,EMP.DEPTO" becomes
// "EMP:AREA&EMP:DEPTO", where "&" joins the values.
std::string label_form(std::string_view campo) {
  return pasko::OCHGCAMPO(pasko::OCHGCAMPO(rt::clip(campo), ",", "&"), ".", ":");
}

// An expression that cannot be evaluated gives the same empty text as a blank value.
std::string row_value(std::string_view expression) {
  return rt::data::evaluate_fields(expression).value_or(std::string());
}

// The whole path so far is evaluated again on the current row: with the values "01" and "003" the
// first call answers "01" and the second "01003". The cut to 20 applies to the answer, not to the
// expression kept, so one object serves one row.
std::string StructureCode::add(std::string_view level) {
  expression_ = expression_.empty() ? std::string(level) : expression_ + "&" + std::string(level);
  return rt::cut(row_value(expression_), 20);
}

// Must run before the levels are walked, because GLO_CIA_TRC is the company their elements are
// read with. The user's company stands unless an entry carries the level named in
// GLO_TRCINDICECIA; then the row's value of that column replaces it. Entries with CNS of zero or
// less count here too, and the last match stays.
void SetStructureCompany(const std::vector<QCL>& entries) {
  GLO_CIA_TRC = GLO_CIAUSR.get().view();
  const std::string level = GLO_TRCINDICECIA.get().clip();
  if (level.empty()) return;
  for (const QCL& e : entries)
    if (rt::equal_nocase(e.CLASIFICA.clip(), level))
      GLO_CIA_TRC = rt::cut(row_value(label_form(e.CAMPO.view())), 20);
}

// False means that VERDTR has nothing for the index. A known index whose code has no row still
// answers true, with `out` empty.
bool ReadStructureElement(std::string_view index, std::string_view code, std::string_view company,
                          StructureElement& out) {
  out = {};
  if (pasko::VERDTR(index).empty()) return false;
  const std::string level = rt::cut(rt::clip(index), 20);
  // Depends on the VERDTR call above. With the flag set the company is part of the key; otherwise
  // index and code are enough.
  if (DTR.IND_CIA) {
    Access_DTX.clear();
    DTX.CIA = company;
    DTX.INDICE = level;
    DTX.CODIGO = code;
    if (Access_DTX.TryFetch(DTX_DTXLLAVE))
      out = {DTX.CODIGO.clip(), DTX.DESCRIPCION.clip(), DTX.LOGO.clip(), DTX.NIT.clip(), DTX.EMPRESA.clip()};
    else
      Access_DTX.clear();
    return true;
  }
  Access_DTS.clear();
  DTS.INDICE = level;
  DTS.CODIGO = code;
  if (Access_DTS.TryFetch(DTS_DTSLLAVE))
    out = {DTS.CODIGO.clip(), DTS.DESCRIPCION.clip(), DTS.LOGO.clip(), DTS.NIT.clip(), DTS.EMPRESA.clip()};
  else
    Access_DTS.clear();
  return true;
}

// Acts on the company level alone and reads it with the user's own company, not GLO_CIA_TRC. Empty
// fields of the element leave the earlier values in place.
void ApplyCompanyLevel(const QCL& entry, std::string_view valor) {
  const std::string level = rt::upper(GLO_TRCINDICECIA.get().clip());
  if (level.empty() || level != rt::upper(entry.CLASIFICA.clip())) return;
  StructureElement el;
  if (!ReadStructureElement(entry.CLASIFICA.view(), valor, GLO_CIAUSR.get().view(), el)) return;
  // Inside a classified run the values go to the run's company and GLO_EMPRESA and GLO_NIT stay as
  // they are; KEP_LOGO is set on both paths.
  if (ClassifiedRun* run = ClassifiedRun::current()) {
    ReportCompany& c = run->company();
    if (!el.empresa.empty()) c.EMPRESA = el.empresa;
    if (!el.nit.empty()) c.NIT = el.nit;
    // Compared first so that further rows with the same logo do not raise logo_changed again.
    if (!el.logo.empty() && el.logo != c.LOGO.clip()) {
      c.LOGO = el.logo;
      c.logo_changed = true;
      kep55::KEP_LOGO = el.logo;
    }
    return;
  }
  if (!el.empresa.empty()) GLO_EMPRESA = el.empresa;
  if (!el.logo.empty()) kep55::KEP_LOGO = el.logo;
  if (!el.nit.empty()) GLO_NIT = el.nit;
}

void ZELK_DISRMPTO() {
  GLO_RPMTO = "";
  GLO_DESCPMTO = "";
  GLO_CAMRPMTO = "";
  GLO_STRING99 = "Definida";
  std::vector<QCL> scratch;
  const std::vector<QCL>& entries = RowClassifications(scratch);
  SetStructureCompany(entries);
  std::string fields, descpmto;
  StructureCode code;
  for (const QCL& e : entries) {
    // A skipped entry adds nothing to the group value, the field list or the structure code.
    if (e.CNS <= 0) continue;
    const std::string column = label_form(e.CAMPO.view());
    fields += (fields.empty() ? "" : ",") + pasko::OCHGCAMPO(e.CAMPO.clip(), ".", ":");
    // Called for every level kept, whether or not it is a structure level, because deeper codes
    // are built on the earlier columns.
    const std::string valor = code.add(column);
    const std::string name = rt::upper(e.CLASIFICA.clip());
    // Employee tables are looked up by the column's own value, structure levels below by the
    // accumulated code.
    for (const EmployeeTable& t : kEmployeeTables)
      if (name == t.name) append_piece(descpmto, t.label, employee_piece(name, row_value(column)));
    if (IsStructureLevelName(name)) {
      StructureElement el;
      if (ReadStructureElement(e.CLASIFICA.view(), valor, GLO_CIA_TRC.get().view(), el))
        append_piece(descpmto, e.CLASIFICA.clip() + ": ", el.codigo + " " + el.descripcion);
    }
    ApplyCompanyLevel(e, valor);
  }
  if (!fields.empty()) {
    GLO_CAMRPMTO = rt::cut(fields, 255);
    // Evaluated from the full list, not from the copy cut to 255, so a long list still gives a
    // value from whole column names.
    GLO_RPMTO = rt::cut(row_value(pasko::OCHGCAMPO(fields, ",", "&")), 255);
  }
  GLO_DESCPMTO = rt::cut(descpmto, 255);
  // The row's company is valid during this call only; the next row sets it afresh.
  GLO_CIA_TRC = "";
}

namespace {
const ProcedureRegistration registration{"ZELK:DISRMPTO", [](std::string_view) { ZELK_DISRMPTO(); }};
}  // namespace

}  // namespace zelk
