/*
 * Makes a view and a text file together on the first Begin() and returns the same set afterwards;
 * current() looks without making one.
 */
#include "zelk/thread_items.h"

namespace zelk {
namespace {
std::atomic<long> g_alive{0};
}

ReportThreadItems::Items::Items() {
  ++g_alive;
}

ReportThreadItems::Items::~Items() {
  if (file_made) ASC4.reset();
  if (view_made && view) view->close();
  view.reset();
  --g_alive;
}

long ReportThreadItems::alive() {
  return g_alive.load();
}

ReportThreadItems::Items& ReportThreadItems::Begin() {
  std::shared_ptr<Items>& mine = items_.get();
  if (guard_.begin()) return *mine;
  auto made = std::make_shared<Items>();
  if (make_view_) {
    made->view = make_view_();
    made->view_made = made->view ? 1 : 0;
  }
  made->ASC4 = std::make_unique<rt::data::TextFile>(5000);
  made->file_made = 1;
  // Stored only when complete, so an exception while making the parts leaves no half-filled set.
  mine = std::move(made);
  guard_.end();
  return *mine;
}

ReportThreadItems::Items* ReportThreadItems::current() const {
  if (!items_.made()) return nullptr;
  return items_.get().get();
}

}  // namespace zelk
