/*
 * Runs a selection list from start to finish: it finds the window, ties the list columns to table
 * fields, opens a key-ordered row source and lets the user choose. The caller's record buffer
 * supplies the starting key and receives the chosen row, while all reading happens in a separate
 * scratch record. A list that cannot start ends as cancelled, with a message.
 */
#include "lists/selection_list.h"

#include "lists/key_rows.h"
#include "rt/browse.h"
#include "rt/registry.h"
#include "rt/text.h"
#include "rt/thread.h"
#include "rt/ui/display.h"
#include "rt/ui/window.h"

namespace lists {

namespace {

// The list cannot run: the caller sees a cancelled list and the user sees why.
void refuse(const ListSpec& desc, const std::string& why) {
  rt::GLOBALREQUEST = rt::RequestNone;
  rt::GLOBALRESPONSE = rt::RequestCancelled;
  rt::ui::message(why, std::string(desc.name), rt::ui::Icon::Hand);
}

std::string read_error(const ListSpec& desc, const rt::data::Status& st) {
  return "No se pueden leer las filas de " + desc.table->label() + ".|" + st.message();
}

// The chosen row no longer exists: the buffer gets at least the key that was shown.
void put_key(const ListSpec& desc, const KeyRowSource& source, const std::vector<std::string>& key) {
  // Also reached when reading the chosen row again fails. Fixed values go to the leading key
  // columns and the row's key to the free ones; other fields keep what they held.
  const rt::RecordLayout& layout = desc.table->layout();
  const std::vector<int>& cols = desc.key->columns;
  for (std::size_t i = 0; i < source.fixed().size(); ++i)
    layout.at(static_cast<std::size_t>(cols[i])).set_text(desc.buffer, source.fixed()[i]);
  for (std::size_t i = 0; i < key.size() && i < source.free_columns().size(); ++i)
    layout.at(static_cast<std::size_t>(source.free_columns()[i])).set_text(desc.buffer, key[i]);
}

}  // namespace

// Only trailing blanks are dropped, since a blank in the middle holds its place: "A", "", "" gives
// one value, but "", "B" gives two.
std::vector<std::string> start_key(const rt::data::TableDef& def, const rt::data::KeyDef& key,
                                   std::size_t fixed, const void* buffer) {
  std::vector<std::string> out;
  for (std::size_t i = fixed; i < key.columns.size(); ++i)
    out.push_back(rt::clip(def.layout().at(static_cast<std::size_t>(key.columns[i])).get_text(buffer)));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

void run_list(const ListSpec& desc) {
  const rt::ui::WindowDef* def = rt::ui::find_window(desc.layout, "WINDOW");
  const int list_no = def ? def->number("?List") : 0;
  if (!list_no) {
    refuse(desc,
           "La lista " + std::string(desc.name) + " no tiene su ventana " + std::string(desc.layout) + ".");
    return;
  }
  std::vector<Cell> cells;
  std::string error;
  if (!resolve_cells(*desc.table, *def->control(list_no), cells, error)) {
    refuse(desc, error);
    return;
  }
  KeyRowSource source(*desc.table, *desc.key, desc.fixed, std::move(cells), desc.scratch);
  source.set_fixed_any_case(desc.fixed_any_case);

  // Opens at the buffer's record when it exists, else from its first key field on.
  std::vector<std::string> start = start_key(*desc.table, *desc.key, source.fixed().size(), desc.buffer);
  const bool exact = source.load(start);
  if (!source.status().ok()) {
    refuse(desc, read_error(desc, source.status()));
    return;
  }
  // Without an exact match the later fields would hide rows: a start of 2024, 03, 01 becomes 2024,
  // so the list opens at the first row from 2024 on.
  if (!exact && start.size() > 1) start.resize(1);

  rt::Bindings vars;
  auto made = rt::ui::Window::create(*def, vars, {.procedure = std::string(desc.name)});
  if (!made) {
    refuse(desc, made.error);
    return;
  }
  rt::ui::Window& w = *made.window;
  // A failure while paging is told once; the list stays open with what it has.
  bool told = false;
  // Set only after the first load, whose failure is already told by refuse.
  source.set_error_handler([&](const rt::data::Status& st) {
    if (told) return;
    told = true;
    rt::ui::message(read_error(desc, st), std::string(desc.name), rt::ui::Icon::Hand);
  });

  rt::BrowseSetup setup;
  setup.list = list_no;
  setup.locator = w.number("?Locator");
  setup.select_button = w.number("?Select");
  setup.start = std::move(start);
  setup.on_select = [&](const rt::BrowseRow& row) {
    // Browsing reuses scratch for every row it reads, so the chosen record is read again before it
    // is copied.
    if (source.load(row.key))
      desc.copy(desc.buffer, desc.scratch);
    else
      put_key(desc, source, row.key);
  };
  rt::SelectionWindow list(w, source, setup, w.number("?Cancel"));
  rt::GLOBALRESPONSE = list.Run();
}

}  // namespace lists
