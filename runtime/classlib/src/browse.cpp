/*
 * Keeps one page of rows in front of the user and moves a highlight over it. Rows come from a
 * source in key order, which is asked for stretches from, after or before a key; page_ holds the
 * present stretch and current_ the index of the highlight in it. Toolbar actions, locator text and
 * resets rewrite these two, and show() copies them to the list control; a new selection in the
 * list goes the other way, into current_. The selection window makes the browse one of its items
 * and the target of its toolbar.
 */
#include "rt/browse.h"

#include <algorithm>

#include "rt/text.h"

namespace rt {

// Only the parts present in key are compared, so a short key equals each row that begins with it:
// row {A, 2} against {A} gives 0, and an empty key equals every row. A row with fewer parts than
// the key sorts before it when the shared parts are equal.
int compare_key(const std::vector<std::string>& row_key, const std::vector<std::string>& key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i >= row_key.size()) return -1;
    if (int c = compare_padded(row_key[i], key[i])) return c < 0 ? -1 : 1;
  }
  return 0;
}

// ---- MemoryRowSource ----

MemoryRowSource::MemoryRowSource(std::vector<BrowseRow> rows) {
  for (auto& r : rows) add(std::move(r));
}

void MemoryRowSource::add(BrowseRow row) {
  // upper_bound gives the place after the rows with an equal key, so these keep the order in which
  // they were added. The reads below depend on rows_ staying sorted.
  auto at = std::upper_bound(rows_.begin(), rows_.end(), row, [](const BrowseRow& a, const BrowseRow& b) {
    return compare_key(a.key, b.key) < 0;
  });
  rows_.insert(at, std::move(row));
}

// An empty key equals the first row, so the read then starts at the top. Asking for 10 with 3 rows
// left gives those 3.
std::vector<BrowseRow> MemoryRowSource::read_from(const std::vector<std::string>& from, std::size_t count) {
  auto it = std::find_if(rows_.begin(), rows_.end(),
                         [&](const BrowseRow& r) { return compare_key(r.key, from) >= 0; });
  auto end = it + static_cast<std::ptrdiff_t>(
                      std::min<std::size_t>(count, static_cast<std::size_t>(rows_.end() - it)));
  return {it, end};
}

std::vector<BrowseRow> MemoryRowSource::read_after(const std::vector<std::string>& after, std::size_t count) {
  // Rows equal to the key are passed over, so a short key skips its whole group and an empty key
  // finds nothing.
  auto it = std::find_if(rows_.begin(), rows_.end(),
                         [&](const BrowseRow& r) { return compare_key(r.key, after) > 0; });
  auto end = it + static_cast<std::ptrdiff_t>(
                      std::min<std::size_t>(count, static_cast<std::size_t>(rows_.end() - it)));
  return {it, end};
}

std::vector<BrowseRow> MemoryRowSource::read_before(const std::vector<std::string>& before,
                                                    std::size_t count) {
  // An empty key stands for the end of the source here. Without this case the search would stop at
  // the first row, which equals an empty key, and nothing would lie before it.
  auto end = before.empty() ? rows_.end() : std::find_if(rows_.begin(), rows_.end(), [&](const BrowseRow& r) {
    return compare_key(r.key, before) >= 0;
  });
  auto n = std::min<std::size_t>(count, static_cast<std::size_t>(end - rows_.begin()));
  // The rows nearest the key are returned, still in ascending order: 3 asked with 5 before it
  // gives the third, fourth and fifth.
  return {end - static_cast<std::ptrdiff_t>(n), end};
}

// ---- BrowseClass ----

bool BrowseClass::selecting() const {
  return manager() && manager()->Request == RequestSelect;
}

// The pointer goes into page_, so it is good only until the page is next changed. It is null for
// an empty page.
const BrowseRow* BrowseClass::current() const {
  return current_ < page_.size() ? &page_[current_] : nullptr;
}

std::size_t BrowseClass::page_size() const {
  if (setup_.page > 0) return setup_.page;
  const ui::Window* w = manager() ? manager()->window() : nullptr;
  const ui::ControlDef* c = w ? w->control(setup_.list) : nullptr;
  return c && c->rows > 0 ? static_cast<std::size_t>(c->rows) : 10;
}

void BrowseClass::show() {
  ui::Window* w = manager() ? manager()->window() : nullptr;
  if (!w) return;
  std::vector<std::vector<std::string>> cells;
  cells.reserve(page_.size());
  for (auto& r : page_) cells.push_back(r.cells);
  w->set_rows(setup_.list, std::move(cells));
  // The list control counts rows from 1, so index 2 is sent as 3; 0 is sent for an empty page.
  w->set_selected(setup_.list, page_.empty() ? 0 : static_cast<int>(current_) + 1);
}

// Tops up a short stretch with the rows before it. The result is the number put in front, which is
// also the new index of the row that was first: with a page of 10 and 4 rows given, 6 earlier rows
// go in front and 6 is returned.
std::size_t BrowseClass::fill_page(std::vector<BrowseRow> rows) {
  std::size_t n = page_size();
  std::size_t added = 0;
  if (!rows.empty() && rows.size() < n) {
    std::vector<BrowseRow> before = source_.read_before(rows.front().key, n - rows.size());
    added = before.size();
    before.insert(before.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    rows = std::move(before);
  }
  page_ = std::move(rows);
  return added;
}

void BrowseClass::ResetFromKey(const std::vector<std::string>& key) {
  // key may refer into page_ itself, as when Reset() passes the highlighted row's key, so the read
  // must come before page_ is changed.
  std::vector<BrowseRow> rows = source_.read_from(key, page_size());
  if (rows.empty()) {
    // Nothing lies at or after the key: the last page is shown with its last row highlighted.
    page_ = source_.read_before({}, page_size());
    current_ = page_.empty() ? 0 : page_.size() - 1;
  } else {
    current_ = fill_page(std::move(rows));
  }
  show();
}

void BrowseClass::Locate(std::string_view text) {
  std::string wanted = clip(text);
  // Text that clips to nothing gives an empty key, which goes back to the first row; a key with
  // one blank part would be searched for as a value.
  ResetFromKey(wanted.empty() ? std::vector<std::string>{} : std::vector<std::string>{wanted});
}

bool BrowseClass::Select() {
  const BrowseRow* row = current();
  if (!selecting() || !row) return false;
  if (setup_.on_select) setup_.on_select(*row);
  manager()->SetResponse(RequestCompleted);
  return true;
}

void BrowseClass::TakeToolbar(ToolbarAction action) {
  const std::size_t n = page_size();
  switch (action) {
    case ToolbarAction::Top:
      page_ = source_.read_from({}, n);
      current_ = 0;
      break;
    case ToolbarAction::Bottom:
      page_ = source_.read_before({}, n);
      current_ = page_.empty() ? 0 : page_.size() - 1;
      break;
    case ToolbarAction::Down:
      if (page_.empty()) break;
      if (current_ + 1 < page_.size()) {
        ++current_;
      } else if (auto more = source_.read_after(page_.back().key, 1); !more.empty()) {
        // The page slides by one: a row comes in at the end and the first one leaves once there
        // are more than n, so the highlight stays on the last line.
        page_.push_back(std::move(more.front()));
        if (page_.size() > n) page_.erase(page_.begin());
        current_ = page_.size() - 1;
      }
      break;
    case ToolbarAction::Up:
      if (page_.empty()) break;
      if (current_ > 0) {
        --current_;
      } else if (auto prev = source_.read_before(page_.front().key, 1); !prev.empty()) {
        page_.insert(page_.begin(), std::move(prev.front()));
        if (page_.size() > n) page_.pop_back();
        current_ = 0;
      }
      break;
    case ToolbarAction::PageDown: {
      if (page_.empty()) break;
      auto more = source_.read_after(page_.back().key, n);
      if (more.empty()) {
        current_ = page_.size() - 1;
        break;
      }
      std::size_t keep = current_;
      fill_page(std::move(more));
      // The highlight keeps its line on the screen, not its row. page_ has at least one row here,
      // because more was not empty, so the subtraction cannot wrap.
      current_ = std::min(keep, page_.size() - 1);
      break;
    }
    case ToolbarAction::PageUp: {
      if (page_.empty()) break;
      auto prev = source_.read_before(page_.front().key, n);
      if (prev.empty()) {
        current_ = 0;
        break;
      }
      // Close to the top, the rows that follow fill the page: with n at 10 and 3 rows before, 7
      // more are read after the third.
      if (prev.size() < n) {
        auto more = source_.read_after(prev.back().key, n - prev.size());
        prev.insert(prev.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
      }
      std::size_t keep = current_;
      page_ = std::move(prev);
      current_ = std::min(keep, page_.size() - 1);
      break;
    }
  }
  show();
}

void BrowseClass::Open() {
  ResetFromKey(setup_.start);
  ui::Window* w = manager() ? manager()->window() : nullptr;
  // Select() refuses without a select request, so the button would do nothing.
  if (w && setup_.select_button && !selecting()) {
    w->hide(setup_.select_button);
    w->disable(setup_.select_button);
  }
}

// After a forced reset the highlight stays on the same key, or moves to the next one if that row
// is gone.
void BrowseClass::Reset(BYTE force) {
  if (!force) return;
  if (const BrowseRow* row = current())
    ResetFromKey(row->key);
  else
    ResetFromKey({});
}

int BrowseClass::TakeEvent() {
  WindowManager* m = manager();
  if (!m || !m->window()) return Level::GoOn;
  const ui::Event& e = m->event();
  if (e.control == 0) return Level::GoOn;
  if (e.control == setup_.list) {
    if (e.type == ui::EventType::NewSelection) {
      int row = m->window()->selected(setup_.list);
      // A row number outside the page leaves the highlight where it was.
      if (row >= 1 && static_cast<std::size_t>(row) <= page_.size())
        current_ = static_cast<std::size_t>(row - 1);
      return Level::Notify;
    }
    if (e.type == ui::EventType::Accepted) {
      Select();
      return Level::Notify;
    }
  }
  if (e.type != ui::EventType::Accepted) return Level::GoOn;
  if (setup_.locator && e.control == setup_.locator) {
    Locate(m->window()->screen(setup_.locator));
    return Level::Notify;
  }
  if (setup_.select_button && e.control == setup_.select_button) {
    Select();
    return Level::Notify;
  }
  return Level::GoOn;
}

// ---- SelectionWindow ----

SelectionWindow::SelectionWindow(ui::Window& window, RowSource& source, BrowseSetup setup, int cancel_button,
                                 TranslatorClass* translator)
    : WindowManager(window), browse_(source, setup), cancel_button_(cancel_button), translator_(translator) {
  FirstField = setup.locator ? setup.locator : setup.list;
}

int SelectionWindow::Init() {
  // Copied before the global is cleared below, because selecting() goes by Request.
  Request = GLOBALREQUEST.get();
  if (int level = WindowManager::Init(); level != Level::GoOn) return level;
  GLOBALREQUEST = RequestNone;
  GLOBALRESPONSE = 0;
  AddItem(toolbar_);
  if (translator_) AddItem(*translator_);
  if (cancel_button_) AddItem(cancel_button_, RequestCancelled);
  Open();
  AddItem(browse_);
  toolbar_.SetTarget(&browse_);
  SetAlerts();
  return Level::GoOn;
}

}  // namespace rt
