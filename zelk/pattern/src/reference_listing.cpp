/*
 * Runs a reference listing from its description in a ListingMember, which names the files, keys
 * and fields by text. The constructor checks those names first, so a wrong one throws before any
 * file is opened. Driver and BuildFilter turn the sort key and joins into the walk over the
 * records and its order. ValidateRecord then decides whether a record is shown, and PrintRecord
 * prints it, writes its text line and queues its export row from the same field values.
 * ListingRegistration ties a member to its procedure name.
 */
#include "zelk/reference_listing.h"

#include <stdexcept>

#include "rt/process.h"
#include "rt/registry.h"
#include "vord55/files.h"
#include "zelk/report_summary.h"

namespace zelk {

namespace {

// An unknown procedure throws from the constructor's initializer list, so check_names is not
// reached.
const ProcedureInfo& catalogued(std::string_view procedure) {
  const ProcedureInfo* p = find_procedure(procedure);
  if (!p) throw std::invalid_argument("la lista " + std::string(procedure) + " no está en el catálogo");
  return *p;
}

const vord55::FileEntry& file_entry(std::string_view label) {
  const vord55::FileEntry* f = vord55::find_file(label);
  if (!f) throw std::invalid_argument("no hay archivo " + std::string(label));
  return *f;
}

// The file is looked up first: an unknown label is told as a missing file, not as a missing key.
const rt::data::KeyDef& key_of(std::string_view label, std::string_view key) {
  const rt::data::KeyDef* k = file_entry(label).def->key(key);
  if (!k)
    throw std::invalid_argument("el archivo " + std::string(label) + " no tiene la llave " +
                                std::string(key));
  return *k;
}

rt::Variable* variable(std::string_view name) {
  return name.empty() ? nullptr : rt::Registry::global().find(name);
}

// Every name of the member must reach a field: a misspelt one is the listing's fault, told before
// anything opens.
void check_names(const ListingMember& m) {
  std::vector<std::string_view> names = {m.step_field, m.progress_field, m.visibility_field};
  for (const ListingField& f : m.line) names.push_back(f.name);
  if (m.grid_export)
    for (std::string_view c : m.grid_export->cells) names.push_back(c);
  for (std::string_view n : names)
    if (!n.empty() && !variable(n))
      throw std::invalid_argument("la lista " + std::string(m.procedure) + " nombra el campo desconocido " +
                                  std::string(n));
  // Called only for the throw on an unknown label or key; the results are dropped here and looked
  // up again when used.
  file_entry(m.primary);
  if (!m.sort_key.empty()) key_of(m.primary, m.sort_key);
  for (const ListingJoin& j : m.joins) key_of(j.file, j.key);
  if (m.visibility_slot != 0 && m.visibility_field.empty())
    throw std::invalid_argument("la lista " + std::string(m.procedure) + " no dice qué código se comprueba");
}

// "DEP:DPTO,CIU:DPTO,CIU:CIUDAD": the columns of a key as an order text.
void add_key_order(std::string& order, const rt::data::KeyDef& key) {
  // The comma depends on the text so far, not on the column's place, so a second key carries on
  // the same order: "DEP:DPTO" becomes "DEP:DPTO,CIU:DPTO".
  for (int c : key.columns) {
    if (!order.empty()) order += ",";
    order += key.table->label() + ":" + key.table->column_at(static_cast<std::size_t>(c)).name;
  }
}

}  // namespace

ReferenceListing::ReferenceListing(const ListingMember& member)
    : member_(member), info_(catalogued(member.procedure)) {
  check_names(member_);
}

std::string_view ReferenceListing::ProcedureKey() const {
  return info_.key;
}

std::string_view ReferenceListing::Module() const {
  return info_.module;
}

std::string ReferenceListing::field_text(std::string_view name) {
  rt::Variable* v = variable(name);
  return v ? v->text() : std::string();
}

rt::data::Status ReferenceListing::OpenFiles() {
  rt::data::RelationManager& relation = file_entry(member_.primary).relate();
  if (member_.open_related) relation.SetOpenRelated();
  return relation.Open();
}

void ReferenceListing::CloseFiles() {
  file_entry(member_.primary).relate().Close();
}

ReportDriver ReferenceListing::Driver() {
  const vord55::FileEntry& primary = file_entry(member_.primary);
  ReportDriver d;
  d.primary = &primary.access();
  d.relation = &primary.relate();
  if (!member_.sort_key.empty()) d.sort_key = &key_of(member_.primary, member_.sort_key);
  d.step_key = std::string(member_.step_field);
  for (const ListingJoin& j : member_.joins)
    d.joins.push_back({&file_entry(j.file).access(), &key_of(j.file, j.key), j.unmatched});
  return d;
}

bool ReferenceListing::BuildFilter(std::string& filter, std::string& order) {
  // Without joins, filter and order are left untouched and false is returned. With them, the sort
  // key's columns come first, then each join's in member order; order is appended to, not cleared.
  if (member_.joins.empty()) return false;
  filter = " ";
  if (!member_.sort_key.empty()) add_key_order(order, key_of(member_.primary, member_.sort_key));
  for (const ListingJoin& j : member_.joins) add_key_order(order, key_of(j.file, j.key));
  return true;
}

int ReferenceListing::ValidateRecord() {
  // A row the user may not see leaves no trace, not even in the progress text.
  if (member_.visibility_slot != 0 &&
      !code_visible(member_.visibility_slot, field_text(member_.visibility_field)))
    return rt::ProcessClass::kRecordFiltered;
  if (!member_.progress_field.empty()) ShowProgress(field_text(member_.progress_field));
  return 0;
}

void ReferenceListing::PrintRecord() {
  // A detail that was not printed gives no text line and no export row either, so the three
  // outputs hold the same records.
  if (!PrintDetail()) return;
  WriteLine();
  AddMemberExportRow();
}

bool ReferenceListing::PrintDetail() {
  return Print(member_.detail);
}

void ReferenceListing::WriteLine() {
  // Cleared even when no line is written, since LineBuilder only appends and the last record's
  // text would otherwise stay in front.
  ASC4().record().clear();
  if (!WritesLineFile() || member_.line.empty()) return;
  LineBuilder line = Line();
  for (const ListingField& f : member_.line) {
    // Without a picture the field's text goes in, less its trailing blanks; with one, its numeric
    // value is formatted. Each value is followed by the separator, the last one too: with ';', "A
    // " and "B" give "A;B;".
    if (f.picture.empty())
      line.text(field_text(f.name));
    else
      line.number(f.picture, variable(f.name)->real());
  }
  AddLine();
}

void ReferenceListing::AddMemberExportRow() {
  if (!member_.grid_export) return;
  ExportQueues::Row row;
  for (std::string_view c : member_.grid_export->cells) row.text(field_text(c));
  Export().AddExportRow(row);
}

void ReferenceListing::FillExportColumns() {
  if (member_.grid_export)
    Export().FillExportColumns(member_.grid_export->columns, member_.grid_export->title);
}

// The member is captured by reference and read when the procedure is called, so it must outlive
// the registration. Each call builds a new listing and checks the names again.
ListingRegistration::ListingRegistration(const ListingMember& member) {
  register_procedure(member.procedure, [&member](std::string_view) { ReferenceListing(member).Run(); });
}

}  // namespace zelk
