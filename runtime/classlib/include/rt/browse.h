// The browse of a selection list: rows of a row source in key order, a page of them in a list
// control, a locator entry that positions the list, and a select button. Under the select request
// (4) choosing a row hands its key to the caller and ends the window as completed; under any other
// request (6, view only) nothing can be chosen.
//
// Protocol of a selection list: the caller puts the starting key into the record buffer, sets
// GLOBALREQUEST to 4 and calls the list; when GLOBALRESPONSE is 1 the buffer holds the chosen key.
//
//   rt::BrowseSetup setup;
//   setup.list = w.number("?List");  setup.locator = w.number("?Locator");
//   setup.select_button = w.number("?Select");  setup.start = {NOM.TIPO_NOM.clip()};
//   setup.on_select = [&](const rt::BrowseRow& row) { NOM.TIPO_NOM = row.key[0]; ... };
//   rt::SelectionWindow list(w, source, setup, w.number("?Cancel"));
//   rt::GLOBALRESPONSE = list.Run();
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rt/toolbar.h"
#include "rt/translator.h"
#include "rt/window_manager.h"

namespace rt {

struct BrowseRow {
  std::vector<std::string> key;    // the key fields, in key order
  std::vector<std::string> cells;  // what the list shows, column by column
};

// Where a browse gets its rows. Keys compare field by field, texts byte-wise with trailing blanks
// ignored; a key with fewer fields than the rows' keys compares as a prefix.
class RowSource {
 public:
  virtual ~RowSource() = default;
  // Up to `count` rows in key order from the first whose key is >= `from` (empty: the first row).
  virtual std::vector<BrowseRow> read_from(const std::vector<std::string>& from, std::size_t count) = 0;
  // Up to `count` rows in key order after every row whose key is <= `after`.
  virtual std::vector<BrowseRow> read_after(const std::vector<std::string>& after, std::size_t count) = 0;
  // The last `count` rows (in key order) whose key is < `before` (empty: the last rows).
  virtual std::vector<BrowseRow> read_before(const std::vector<std::string>& before, std::size_t count) = 0;
};

// Compares a row's key with a (possibly shorter) key: <0, 0, >0.
int compare_key(const std::vector<std::string>& row_key, const std::vector<std::string>& key);

// Rows held in memory, kept in key order.
class MemoryRowSource : public RowSource {
 public:
  MemoryRowSource() = default;
  explicit MemoryRowSource(std::vector<BrowseRow> rows);
  void add(BrowseRow row);
  std::size_t size() const { return rows_.size(); }

  std::vector<BrowseRow> read_from(const std::vector<std::string>& from, std::size_t count) override;
  std::vector<BrowseRow> read_after(const std::vector<std::string>& after, std::size_t count) override;
  std::vector<BrowseRow> read_before(const std::vector<std::string>& before, std::size_t count) override;

 private:
  std::vector<BrowseRow> rows_;
};

struct BrowseSetup {
  int list = 0;                    // the list control
  int locator = 0;                 // an entry whose text positions the list; 0: none
  int select_button = 0;           // 0: none (a row taken in the list still selects)
  std::size_t page = 0;            // rows shown at once; 0: the list's visible rows (10 when it gives none)
  std::vector<std::string> start;  // the list opens at the first row with this key or after it
  // Hands the chosen row's key back (into the record buffer).
  std::function<void(const BrowseRow&)> on_select;
};

class BrowseClass : public WindowComponent, public ToolbarTarget {
 public:
  BrowseClass(RowSource& source, BrowseSetup setup) : source_(source), setup_(std::move(setup)) {}

  bool selecting() const;            // the manager's request is 4
  const BrowseRow* current() const;  // the highlighted row, nullptr when the list is empty
  const std::vector<BrowseRow>& page() const { return page_; }

  // Positions the list at the first row whose key starts at or after `text`; past the last row,
  // at the last row.
  void Locate(std::string_view text);
  void ResetFromKey(const std::vector<std::string>& key);
  // Under the select request: hands the highlighted row back and completes the window.
  bool Select();
  void TakeToolbar(ToolbarAction action) override;

  void Open() override;
  void Reset(BYTE force) override;
  int TakeEvent() override;

 private:
  std::size_t page_size() const;
  void show();
  // Makes `rows` the page, topped up with the rows before them when they are fewer than a page;
  // answers how many rows were put in front.
  std::size_t fill_page(std::vector<BrowseRow> rows);

  RowSource& source_;
  BrowseSetup setup_;
  std::vector<BrowseRow> page_;
  std::size_t current_ = 0;
};

// A selection list's window: the browse, the toolbar, the cancel button.
class SelectionWindow : public WindowManager {
 public:
  SelectionWindow(ui::Window& window, RowSource& source, BrowseSetup setup, int cancel_button = 0,
                  TranslatorClass* translator = nullptr);

  // Request from GLOBALREQUEST, then GLOBALREQUEST and GLOBALRESPONSE cleared; the window opens
  // with the browse at its starting key. The select button is hidden unless the request is 4.
  int Init() override;
  BrowseClass& browse() { return browse_; }

 protected:
  ToolbarClass toolbar_;
  BrowseClass browse_;
  int cancel_button_;
  TranslatorClass* translator_;
};

}  // namespace rt
