/*
 * Holds the state of a print preview: its menu, current page, zoom, view size and a log of what
 * was shown. Display() loads the kept settings, picks the first page and zoom, hands this object
 * to the display as its model and tells whether the user chose to print. Menu commands come back
 * as accepted events through TakeEvent(), and pages are drawn to PNG from their metafiles. Page,
 * zoom, view size and log are guarded by m_; the menu is not.
 */
#include "rt/print_preview.h"

#include <algorithm>

#include "rt/error.h"
#include "rt/ini.h"
#include "rt/report/render.h"
#include "rt/report/wmf.h"
#include "rt/translator.h"
#include "rt/ui/display.h"

namespace rt {

namespace {

// Indexed by control number: item 9 gives 100 and item 11, the last, gives 200. The leading zeros
// are places without a zoom.
constexpr int kZoomOf[] = {0, 0, 0, 0, 0, ui::kZoomPageWidth, ui::kZoomWholePage, 50, 75, 100, 150, 200};
// Adding a zoom item without its entry in the table stops the build, where it would otherwise be
// read past the end.
static_assert(std::size(kZoomOf) == PrintPreviewClass::kLastOwnItem + 1);

bool is_zoom_item(int control) {
  return control >= PrintPreviewClass::kZoomPageWidth && control <= PrintPreviewClass::kLastOwnItem;
}

}  // namespace

PrintPreviewClass::PrintPreviewClass() = default;
PrintPreviewClass::~PrintPreviewClass() = default;

std::string PrintPreviewClass::translate(const std::string& text) const {
  return translator_ ? translator_->TranslateString(text) : text;
}

void PrintPreviewClass::Open() {
  // The menu is rebuilt here, so items created before Display() do not survive it.
  menu_.clear();
  const char* texts[] = {"&Primera página", "Página &anterior", "Página &siguiente", "&Última página"};
  int n = kFirstPage;
  // Numbers run on from kFirstPage, so the order of the texts must match the constants that
  // TakeEvent() switches on.
  for (const char* t : texts) menu_.push_back({n++, t, 0, true});
  for (int z = kZoomPageWidth; z <= kLastOwnItem; ++z)
    menu_.push_back({z, ui::zoom_name(kZoomOf[z]), 0, allow_user_zoom_});

  std::lock_guard lock(m_);
  shown_.clear();
  if (ini_ && ini_->is_open()) {
    long w = ini_->read_long(kIniSection, "Width", view_w_);
    long h = ini_->read_long(kIniSection, "Height", view_h_);
    // The kept size is taken as a pair or not at all: a width of 800 with a height of 0 leaves
    // both as they were.
    if (w > 0 && h > 0 && w <= 20000 && h <= 20000) {
      view_w_ = static_cast<int>(w);
      view_h_ = static_cast<int>(h);
    }
  }
}

void PrintPreviewClass::Close() {
  if (!ini_ || !ini_->is_open()) return;
  int zoom, w, h;
  {
    // Copied under the lock and written after it, so that the lock is not held during file work.
    std::lock_guard lock(m_);
    zoom = zoom_;
    w = view_w_;
    h = view_h_;
  }
  // A zoom the user could not change is not written, so it does not replace an earlier choice of
  // theirs.
  if (allow_user_zoom_) ini_->write(kIniSection, "Zoom", std::to_string(zoom));
  ini_->write(kIniSection, "Width", std::to_string(w));
  ini_->write(kIniSection, "Height", std::to_string(h));
}

bool PrintPreviewClass::Display(int zoom) {
  Open();
  int start = ui::kZoomPageWidth;
  // A valid zoom from the caller wins over the kept one; 0 means none was asked for. Page width
  // serves when neither can be used.
  if (zoom != 0 && ui::valid_zoom(zoom)) {
    start = zoom;
  } else if (ini_ && ini_->is_open() && allow_user_zoom_) {
    long kept = ini_->read_long(kIniSection, "Zoom", 0);
    if (ui::valid_zoom(static_cast<int>(kept))) start = static_cast<int>(kept);
  }
  {
    std::lock_guard lock(m_);
    zoom_ = start;
    // Pages count from 1, and 0 stands for a report without pages.
    page_ = page_count() > 0 ? 1 : 0;
    note_shown();
  }
  ui::PreviewAnswer answer = ui::display().show_preview(*this);
  // Runs after the preview has answered, so the zoom and size the user ended with are the ones
  // kept.
  Close();
  return answer == ui::PreviewAnswer::Print;
}

int PrintPreviewClass::TakeEvent() {
  if (event_.type != ui::EventType::Accepted) return Level::GoOn;
  switch (event_.control) {
    case kFirstPage:
      FirstPage();
      break;
    case kPreviousPage:
      PreviousPage();
      break;
    case kNextPage:
      NextPage();
      break;
    case kLastPage:
      LastPage();
      break;
    default:
      // The range check protects the table lookup; numbers of items added to the menu have no
      // effect here.
      if (is_zoom_item(event_.control)) set_zoom(kZoomOf[event_.control]);
      break;
  }
  return Level::GoOn;
}

// ---- the menu ----

int PrintPreviewClass::HighestControl() const {
  // Starting from the last built-in number means that the result plus one is free even if the menu
  // is empty.
  int most = kLastOwnItem;
  for (auto& i : menu_) most = std::max(most, i.control);
  return most;
}

// Refuses 0 and numbers already in use. An after of 0, or one not in the menu, puts the item at
// the end. The item starts blank and hidden, so commands() leaves it out until ShowItem() is
// called.
bool PrintPreviewClass::CreateItem(int control, int after) {
  if (control == 0 || Item(control)) return false;
  auto at = menu_.end();
  if (after != 0) {
    at = std::find_if(menu_.begin(), menu_.end(), [&](const MenuItem& i) { return i.control == after; });
    if (at != menu_.end()) ++at;
  }
  menu_.insert(at, MenuItem{control, {}, 0, false});
  return true;
}

bool PrintPreviewClass::SetItemText(int control, std::string text) {
  for (auto& i : menu_)
    if (i.control == control) {
      i.text = std::move(text);
      return true;
    }
  return false;
}

bool PrintPreviewClass::SetItemAttribute(int control, int value) {
  for (auto& i : menu_)
    if (i.control == control) {
      i.attribute = value;
      return true;
    }
  return false;
}

bool PrintPreviewClass::ShowItem(int control, bool on) {
  for (auto& i : menu_)
    if (i.control == control) {
      i.visible = on;
      return true;
    }
  return false;
}

// The pointer goes into menu_ and must not be kept across CreateItem() or Open().
const PrintPreviewClass::MenuItem* PrintPreviewClass::Item(int control) const {
  for (auto& i : menu_)
    if (i.control == control) return &i;
  return nullptr;
}

std::vector<PrintPreviewClass::MenuItem> PrintPreviewClass::Menu() const {
  return menu_;
}

// ---- pages ----

std::string PrintPreviewClass::PageFile(int n) const {
  if (!pages_ || n < 1 || static_cast<std::size_t>(n) > pages_->size()) return {};
  return pages_->file(static_cast<std::size_t>(n));
}

std::vector<PrintPreviewClass::Shown> PrintPreviewClass::shown() const {
  std::lock_guard lock(m_);
  return shown_;
}

// The caller must hold m_, as no lock is taken here. Repeats are dropped: pages 1, 2, 2, 1 at one
// zoom are logged as 1, 2, 1.
void PrintPreviewClass::note_shown() {
  Shown s{page_, zoom_};
  if (shown_.empty() || !(shown_.back() == s)) shown_.push_back(s);
}

// ---- rt::ui::PagePreviewModel ----

std::string PrintPreviewClass::title() const {
  return translate(title_);
}

int PrintPreviewClass::page_count() const {
  return pages_ ? static_cast<int>(pages_->size()) : 0;
}

std::vector<ui::PreviewModel::Command> PrintPreviewClass::commands() const {
  std::vector<Command> out;
  for (auto& i : menu_)
    if (i.visible) out.push_back({i.control, translate(i.text)});
  return out;
}

void PrintPreviewClass::take_command(int id) {
  const MenuItem* item = Item(id);
  // A hidden item cannot be run by its number either.
  if (!item || !item->visible) return;
  event_ = ui::make_event(ui::EventType::Accepted, id);
  TakeEvent();
}

int PrintPreviewClass::current_page() const {
  std::lock_guard lock(m_);
  return page_;
}

void PrintPreviewClass::go_to_page(int n) {
  std::lock_guard lock(m_);
  const int count = page_count();
  // clamp needs a lower bound no higher than the upper one, so an empty report is handled apart.
  // With 5 pages, 9 gives 5 and -1 gives 1.
  page_ = count == 0 ? 0 : std::clamp(n, 1, count);
  note_shown();
}

int PrintPreviewClass::zoom() const {
  std::lock_guard lock(m_);
  return zoom_;
}

void PrintPreviewClass::set_zoom(int zoom) {
  if (!allow_user_zoom_ || !ui::valid_zoom(zoom)) return;
  std::lock_guard lock(m_);
  zoom_ = zoom;
  note_shown();
}

void PrintPreviewClass::set_viewport(int width, int height) {
  if (width <= 0 || height <= 0) return;
  std::lock_guard lock(m_);
  view_w_ = width;
  view_h_ = height;
}

bool PrintPreviewClass::render_png(int n, const std::string& png_path, std::string* error) {
  const std::string file = PageFile(n);
  if (file.empty()) {
    if (error) *error = "La página " + std::to_string(n) + " no existe";
    return false;
  }
  report::WmfPage page;
  // The metafile is read first because the resolution below depends on the page's own width and
  // height.
  report::Status st = report::read_wmf_file(file, page);
  if (st.ok()) {
    int zoom, w, h;
    {
      // Drawing works on copies, so paging and zooming need not wait for it.
      std::lock_guard lock(m_);
      zoom = zoom_;
      w = view_w_;
      h = view_h_;
    }
    st = report::write_png(file, png_path, ui::zoom_dpi(zoom, page.width, page.height, w, h));
  }
  if (!st.ok() && error) *error = st.message;
  return st.ok();
}

}  // namespace rt
