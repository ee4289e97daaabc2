// The thread-local items of one report procedure: its text file ASC4 and its process view. They are
// made on the report's first call on a thread, under the thread's once-guard, reused by its later
// calls on that thread, and released when the thread ends (the report's thread-exit clean-up).
//
//   static zelk::ReportThreadItems items([] { return std::make_unique<rt::data::View>(vord55::Access_ACU);
//   }); auto& mine = items.Begin();   // at the top of the report mine.ASC4->set_name(...);
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "rt/data/text_file.h"
#include "rt/data/view.h"
#include "rt/thread.h"

namespace zelk {

class ReportThreadItems {
 public:
  // Binds the report's process view on a thread; may be empty for a report without one.
  using MakeView = std::function<std::unique_ptr<rt::data::View>()>;

  struct Items {
    std::unique_ptr<rt::data::TextFile> ASC4;  // one record of 5000 characters
    std::unique_ptr<rt::data::View> view;
    rt::BYTE file_made = 0;
    rt::BYTE view_made = 0;
    Items();
    // The thread-exit clean-up: the file is destroyed when this thread made it, the view closed
    // when this thread bound it.
    ~Items();
    Items(const Items&) = delete;
    Items& operator=(const Items&) = delete;
  };

  explicit ReportThreadItems(MakeView make_view = {}) : make_view_(std::move(make_view)) {}

  // The calling thread's items, made on the first call on this thread. Entering again while this
  // thread's set-up is still under way stops with runtime error 411.
  Items& Begin();
  // The calling thread's items; nullptr when the report has not run on this thread.
  Items* current() const;
  // The calling thread's guard state: 0 not done, -1 in progress, 1 done.
  rt::LONG guard_state() const { return guard_.state(); }

  // Items of every report on every thread that exist now.
  static long alive();

 private:
  MakeView make_view_;
  rt::ThreadOnceGuard guard_;
  rt::ThreadLocal<std::shared_ptr<Items>> items_;
};

}  // namespace zelk
