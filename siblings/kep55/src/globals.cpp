// The KEP: globals, the queue records the callers hand over, the written-files list and the
// folders KEP55 reads from.
#include <algorithm>
#include <array>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

#include "kep55/kep55.h"
#include "rt/paths.h"
#include "rt/settings.h"

namespace kep55 {

rt::Global<CString<21>> KEP_USUARIO{"KEP:USUARIO"};
rt::Global<CString<21>> KEP_APLICACION{"KEP:APLICACION"};
rt::Global<CString<21>> KEP_GRUPO{"KEP:GRUPO"};
rt::Global<CString<21>> KEP_COMPANIA{"KEP:COMPANIA"};
rt::Global<CString<21>> KEP_CNFOPCION{"KEP:CNFOPCION"};
rt::Global<CString<21>> KEP_PROCESO_WEB{"KEP:PROCESO_WEB"};
rt::Global<CString<256>> KEP_PATHVESTRAL{"KEP:PATHVESTRAL"};

rt::ThreadGlobal<CString<41>> KEP_PROCESO{"KEP:PROCESO"};
rt::ThreadGlobal<BYTE> KEP_A_ADI{"KEP:A_ADI"};
rt::ThreadGlobal<BYTE> KEP_A_MOD{"KEP:A_MOD"};
rt::ThreadGlobal<BYTE> KEP_A_BOR{"KEP:A_BOR"};
rt::ThreadGlobal<BYTE> KEP_A_VERONLY{"KEP:A_VERONLY"};

rt::ThreadGlobal<String<9>> KEP_DESTINO{"KEP:DESTINO"};
rt::ThreadGlobal<String<60>> KEP_TMPFILE{"KEP:TMPFILE"};
// The one global here that is given a starting value, 1.
rt::ThreadGlobal<SHORT> KEP_NCOPIAS{"KEP:NCOPIAS", 1};
rt::ThreadGlobal<CString<31>> KEP_GENPRINT{"KEP:GENPRINT"};
rt::ThreadGlobal<String<30>> KEP_SAVPRINTER{"KEP:SAVPRINTER"};
rt::ThreadGlobal<CString<256>> KEP_LOGO{"KEP:LOGO"};
rt::ThreadGlobal<BYTE> KEP_SLCFONT{"KEP:SLCFONT"};
rt::ThreadGlobal<String<20>> KEP_TYPEFACE{"KEP:TYPEFACE"};
rt::ThreadGlobal<LONG> KEP_FONTSIZE{"KEP:FONTSIZE"};
rt::ThreadGlobal<LONG> KEP_FONTCOLOR{"KEP:FONTCOLOR"};
rt::ThreadGlobal<LONG> KEP_FONTSTYLE{"KEP:FONTSTYLE"};
rt::ThreadGlobal<BYTE> KEP_LANDSCAPE{"KEP:LANDSCAPE"};

rt::ThreadLocal<SELFSV_t> KEP_SELFSV;

namespace {

using Slot = CString<21> SELFSV_t::*;
// The position in this table is the slot number less one: slot 1 is EMPLEADO, 3 CONCEPTO, 8 AREA,
// 18 DPTO and 19 CCOSTO. Moving an entry changes what slot(n) returns; layout() lists the fields
// in the same order.
constexpr std::array<Slot, kSelfsvSlots> kSlots = {
    &SELFSV_t::EMPLEADO, &SELFSV_t::SLOT02, &SELFSV_t::CONCEPTO, &SELFSV_t::SLOT04, &SELFSV_t::SLOT05,
    &SELFSV_t::SLOT06,   &SELFSV_t::SLOT07, &SELFSV_t::AREA,     &SELFSV_t::SLOT09, &SELFSV_t::SLOT10,
    &SELFSV_t::SLOT11,   &SELFSV_t::SLOT12, &SELFSV_t::SLOT13,   &SELFSV_t::SLOT14, &SELFSV_t::SLOT15,
    &SELFSV_t::SLOT16,   &SELFSV_t::SLOT17, &SELFSV_t::DPTO,     &SELFSV_t::CCOSTO, &SELFSV_t::SLOT20};

// Slots count from 1. Zero, negative numbers and numbers above kSelfsvSlots throw instead of
// indexing outside the table.
Slot slot_member(int n) {
  if (n < 1 || n > kSelfsvSlots) throw std::out_of_range("KEP:SELFSV has no slot " + std::to_string(n));
  return kSlots[static_cast<std::size_t>(n - 1)];
}

}  // namespace

// Returns the member itself, so slot(8) = x writes AREA.
CString<21>& SELFSV_t::slot(int n) {
  return this->*slot_member(n);
}
const CString<21>& SELFSV_t::slot(int n) const {
  return this->*slot_member(n);
}

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// language makes this first initialisation safe between threads; the other layouts work alike.
const rt::RecordLayout& SELFSV_t::layout() {
  static const rt::RecordLayout l{
      "SELFSV",
      {RT_F(EMPLEADO), RT_F(SLOT02), RT_F(CONCEPTO), RT_F(SLOT04), RT_F(SLOT05), RT_F(SLOT06), RT_F(SLOT07),
       RT_F(AREA),     RT_F(SLOT09), RT_F(SLOT10),   RT_F(SLOT11), RT_F(SLOT12), RT_F(SLOT13), RT_F(SLOT14),
       RT_F(SLOT15),   RT_F(SLOT16), RT_F(SLOT17),   RT_F(DPTO),   RT_F(CCOSTO), RT_F(SLOT20)}};
  return l;
}

const rt::RecordLayout& KEPQUEUECTL_t::layout() {
  static const rt::RecordLayout l{"KEPQUEUECTL", {RT_F(NOMBRECONTROL)}};
  return l;
}

const rt::RecordLayout& KEPQUEUECMP_t::layout() {
  static const rt::RecordLayout l{"KEPQUEUECMP", {RT_F(NOMBRECAMPO), RT_F(ARCHIVO)}};
  return l;
}

const rt::RecordLayout& QHL_t::layout() {
  static const rt::RecordLayout l{"QHL", {RT_F(ID), RT_F(NOMBRE), RT_F(LONGITUD), RT_F(PICT)}};
  return l;
}

const rt::RecordLayout& Q_t::layout() {
  static const rt::RecordLayout l{"Q", {RT_F(FIELDPAR)}};
  return l;
}

namespace {
// get() returns a reference, so the answer for a cell not there needs a string that outlives the
// call.
const std::string kEmptyCell;
}  // namespace

// Cells count from 1, and numbers out of range are ignored. The row grows only as far as the
// highest cell set: set(5, ...) on an empty row makes five cells, the first four empty.
void QDAT_t::set(int k, std::string_view text) {
  if (k < 1 || k > kExportCells) return;
  auto i = static_cast<std::size_t>(k - 1);
  if (cells.size() <= i) cells.resize(i + 1);
  // A cell of no more bytes than characters allowed fits as it is.
  if (text.size() <= kExportCellChars)
    cells[i].assign(text);
  else
    cells[i] = rt::cut(text, kExportCellChars);
}

// Cells beyond the row's current size read as empty. The reference is good only until a set() that
// grows the row, or a clear, moves or destroys the strings.
const std::string& QDAT_t::get(int k) const {
  if (k < 1 || static_cast<std::size_t>(k) > cells.size()) return kEmptyCell;
  return cells[static_cast<std::size_t>(k - 1)];
}

// Cells are fields C1..C140 of 255 characters each, seen through set() and get().
const rt::RecordLayout& QDAT_t::layout() {
  // Builds the field descriptions in a loop instead of with RT_F, because the cells are elements
  // of a vector and not members of their own.
  static const rt::RecordLayout l = [] {
    std::vector<rt::FieldDesc> fields;
    for (int k = 1; k <= kExportCells; ++k) {
      rt::FieldDesc f;
      f.column = "C" + std::to_string(k);
      f.info = rt::ValueTraits<CString<256>>::info();
      // The functions outlive the loop, so each captures its cell number by value.
      f.get_text = [k](const void* r) { return static_cast<const QDAT_t*>(r)->get(k); };
      f.set_text = [k](void* r, std::string_view s) {
        static_cast<QDAT_t*>(r)->set(k, s);
        return true;
      };
      // Text that is not a number reads as 0.
      f.get_real = [k](const void* r) {
        return rt::parse_number(static_cast<const QDAT_t*>(r)->get(k)).value_or(0);
      };
      f.set_real = [k](void* r, double d) { static_cast<QDAT_t*>(r)->set(k, rt::plain_number(d)); };
      // The first cell's clear empties the row; the others then find nothing left to clear.
      f.clear = [k](void* r) {
        auto* q = static_cast<QDAT_t*>(r);
        if (k == 1) q->cells.clear();
      };
      f.compare = [k](const void* a, const void* b) {
        return rt::compare_padded(static_cast<const QDAT_t*>(a)->get(k),
                                  static_cast<const QDAT_t*>(b)->get(k));
      };
      fields.push_back(std::move(f));
    }
    return rt::RecordLayout{"QDAT", std::move(fields)};
  }();
  return l;
}

namespace {

// One mutex guards all the fields. written keeps the order of first recording and written_set
// holds the same names, so both must change together.
struct Paths {
  std::mutex m;
  std::vector<std::string> written;
  std::unordered_set<std::string> written_set;  // the same names, to find one at once
  std::vector<OutputRecord> outputs;
  std::function<void(const std::string&, std::size_t)> listener;
  std::filesystem::path settings, documents;
};
// A local static is built on first use, so recording also works while other globals are still
// being initialised.
Paths& paths() {
  static Paths p;
  return p;
}

}  // namespace

namespace {
// Makes two spellings of a path compare equal: with /tmp as the current folder, a/../b.txt becomes
// /tmp/b.txt. It works on the text alone, without resolving symbolic links, and falls back to the
// given path on error.
std::string full_path(const std::string& path) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  return ec ? path : full;
}
}  // namespace

void record_written_file(const std::string& path) {
  record_output(OutputState::Written, path);
}

// Each call with something to say adds an output record, but a file enters the written list only
// once: writing it twice gives two records, one list entry and one call of the listener.
void record_output(OutputState state, const std::string& what, const std::string& why) {
  if (what.empty() && why.empty()) return;
  // Only names of files are made absolute. For NotPrinted a slash tells a path from another kind
  // of name, which is kept as given.
  const bool file = state == OutputState::Written || state == OutputState::Incomplete ||
                    state == OutputState::NotWritten ||
                    (state == OutputState::NotPrinted && what.find('/') != std::string::npos);
  const std::string shown = file && !what.empty() ? full_path(what) : what;
  Paths& p = paths();
  std::function<void(const std::string&, std::size_t)> tell;
  std::size_t index = 0;
  {
    std::lock_guard lock(p.m);
    // insert reports false in second for a name already there; index is then left alone and tell
    // stays empty, so nobody is notified.
    if ((state == OutputState::Written || state == OutputState::Incomplete) &&
        p.written_set.insert(shown).second) {
      index = p.written.size();
      p.written.push_back(shown);
      tell = p.listener;
    }
    p.outputs.push_back({state, shown, why});
  }
  if (tell) tell(shown, index);  // outside the lock: the listener may ask for the list
}

// record_output calls a copy taken under the lock, so the former listener may still be running, or
// about to run, when this returns. What it uses must live on accordingly.
void set_written_file_listener(std::function<void(const std::string&, std::size_t)> listener) {
  Paths& p = paths();
  std::lock_guard lock(p.m);
  p.listener = std::move(listener);
}

// Returns a copy, which later records do not change.
std::vector<OutputRecord> run_outputs() {
  Paths& p = paths();
  std::lock_guard lock(p.m);
  return p.outputs;
}

// Incomplete does not count as delivered, although such a file is in written_files().
bool delivered(OutputState state) {
  return state == OutputState::Written || state == OutputState::Sent;
}

std::vector<std::string> written_files() {
  Paths& p = paths();
  std::lock_guard lock(p.m);
  return p.written;
}

// An empty path brings back the default in settings_file().
void set_settings_file(std::filesystem::path file) {
  Paths& p = paths();
  std::lock_guard lock(p.m);
  p.settings = std::move(file);
}

// The inner block releases the lock before the default is looked up.
std::filesystem::path settings_file() {
  {
    Paths& p = paths();
    std::lock_guard lock(p.m);
    if (!p.settings.empty()) return p.settings;
  }
  return rt::Settings::default_file(rt::user_paths());
}

void set_documents_folder(std::filesystem::path folder) {
  Paths& p = paths();
  std::lock_guard lock(p.m);
  p.documents = std::move(folder);
}

// Follows settings_file(): the folder set by the program comes first, then docs under the data
// folder.
std::filesystem::path documents_folder() {
  {
    Paths& p = paths();
    std::lock_guard lock(p.m);
    if (!p.documents.empty()) return p.documents;
  }
  return rt::data_dir() / "docs";
}

}  // namespace kep55
