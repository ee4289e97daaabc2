// Windows on their own threads: each blocks only itself, gets only its own input, and a box is
// answered from another thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "rt/ui/display.h"
#include "rt/ui/window.h"

namespace {

using rt::ui::EventType;
using rt::ui::make_input;
using rt::ui::UserInput;

// A Display as a front end sees it: it is told things and answers later, from its own thread.
class FrontEnd : public rt::ui::Display {
 public:
  // Files the id under the procedure name, which is why workers that run together need different
  // names: a second window of the same name would overwrite the first id.
  void window_opened(const rt::ui::WindowView& v) override {
    std::lock_guard lock(m_);
    opened_[v.procedure] = v.id;
    cv_.notify_all();
  }
  void window_changed(const rt::ui::WindowView&) override {}
  void window_closed(rt::ui::WindowId) override {}
  // Keeps a copy of the request and returns without answering. The answer comes later, from the
  // test, through answer_message or abandon_messages.
  void message_shown(const rt::ui::MessageRequest& r) override {
    std::lock_guard lock(m_);
    boxes_.push_back(r);
    cv_.notify_all();
  }
  void set_clipboard(const std::string&) override {}
  std::string clipboard() const override { return {}; }
  rt::ui::PreviewAnswer show_preview(rt::ui::PreviewModel&) override { return rt::ui::PreviewAnswer::Close; }
  void offer_file(const std::string&, const std::string&) override {}

  // Blocks until a window of this procedure has opened. There is no time limit, so a window that
  // never opens hangs the test. The condition is checked under the lock before sleeping, so a
  // window that opened before the call is not missed.
  rt::ui::WindowId wait_window(const std::string& procedure) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return opened_.count(procedure) > 0; });
    return opened_[procedure];
  }
  // n counts from 1: wait_box(1) waits for one box and returns boxes_[0]. The request is returned
  // by value, so the caller's copy does not depend on the vector once the lock is released.
  rt::ui::MessageRequest wait_box(std::size_t n) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return boxes_.size() >= n; });
    return boxes_[n - 1];
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::map<std::string, rt::ui::WindowId> opened_;
  std::vector<rt::ui::MessageRequest> boxes_;
};

// Controls are numbered from 1 in this order: the entry is 1, ?Preguntar is 2 and ?Close is 3. The
// worker loop and the tests use these numbers, so moving a control here means changing them too.
const char* kLayout = R"({"module":"MT","structures":{"WINDOW":{"title":"Hilo","controls":[
    {"kind":"entry","name":"?Valor","use":"LOC:VALOR","picture":"s20"},
    {"kind":"button","name":"?Preguntar","text":"Preguntar"},
    {"kind":"button","name":"?Close","text":"Salir"}]}}})";

// One window's life on its own thread. The two result vectors are written by that thread and read
// by the test after join(), so they need no lock.
struct Worker {
  explicit Worker(std::string p) : procedure(std::move(p)) {}
  std::string procedure;
  std::vector<std::string> typed;  // LOC:VALOR after each accepted entry
  std::vector<unsigned> answers;
  // Runs until a CloseWindow event or an accepted button 3. The window is destroyed on return,
  // which is why input posted to its id after the join is refused.
  void run(const rt::ui::WindowDef& def) {
    rt::CString<21> valor;
    rt::Bindings vars;
    // The name must be the one in the layout's "use"; the window then writes accepted text
    // straight into this local.
    vars.bind_value("LOC:VALOR", valor);
    auto made = rt::ui::Window::create(def, vars, {procedure});
    ASSERT_TRUE(made);
    rt::ui::Window& w = *made.window;
    w.open();
    while (true) {
      rt::ui::Event e = w.next_event();
      if (e.type == EventType::CloseWindow || (e.type == EventType::Accepted && e.control == 3)) break;
      // The value is copied at once, because the next accepted entry overwrites the variable.
      if (e.type == EventType::Accepted && e.control == 1) typed.push_back(valor.str());
      // message() holds this thread inside the loop until the box is answered or given up, so the
      // window takes no further event meanwhile. The last argument is the default button, which
      // comes back when nobody answers.
      if (e.type == EventType::Accepted && e.control == 2)
        answers.push_back(rt::ui::message("¿Seguro?", "Hilo " + procedure, rt::ui::Icon::Question,
                                          rt::ui::ButtonYes | rt::ui::ButtonNo, rt::ui::ButtonNo));
    }
  }
};

// Installs one FrontEnd for each test. The workers hold a reference to a definition reached
// through layout, so layout has to stay alive until their threads are joined.
class WindowThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = rt::ui::parse_layout(kLayout, "mt.json");
    ASSERT_TRUE(p.layout);
    layout = p.layout;
    front = std::make_shared<FrontEnd>();
    rt::ui::install_display(front);
  }
  void TearDown() override { rt::ui::install_display(nullptr); }
  std::shared_ptr<const rt::ui::LayoutModule> layout;
  std::shared_ptr<FrontEnd> front;
};

TEST_F(WindowThreads, EachWindowGetsOnlyItsOwnInputWhileTheOtherWaits) {
  Worker a("TEST:A"), b("TEST:B");
  const rt::ui::WindowDef& def = *layout->window("WINDOW");
  std::thread ta([&] { a.run(def); });
  std::thread tb([&] { b.run(def); });
  // Both ids are needed before anything can be posted, and they exist only once the threads have
  // opened their windows.
  rt::ui::WindowId ia = front->wait_window("TEST:A"), ib = front->wait_window("TEST:B");
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(rt::ui::post_input(ia, make_input(UserInput::Kind::Type, 1, "a" + std::to_string(i))));
    ASSERT_TRUE(rt::ui::post_input(ib, make_input(UserInput::Kind::Type, 1, "b" + std::to_string(i))));
  }
  // A asks a question and waits for it; B goes on meanwhile
  ASSERT_TRUE(rt::ui::post_input(ia, make_input(UserInput::Kind::Press, 2)));
  // A takes its input in order, so once the box is here all fifty entries have been handled and A
  // is waiting inside message().
  rt::ui::MessageRequest box = front->wait_box(1);
  EXPECT_EQ(box.owner, ia);
  ASSERT_TRUE(rt::ui::post_input(ib, make_input(UserInput::Kind::Press, 3)));
  // This join returning while A's box is still unanswered is what shows that B is not held up by
  // it; otherwise the test would hang here.
  tb.join();
  rt::ui::answer_message(box.id, rt::ui::ButtonYes);
  rt::ui::answer_message(box.id, rt::ui::ButtonNo);  // late second answer: ignored
  ASSERT_TRUE(rt::ui::post_input(ia, make_input(UserInput::Kind::Press, 3)));
  ta.join();

  // The counts and the order together rule out lost, swapped and misdirected input: entry 7 of A
  // must be exactly "a7".
  ASSERT_EQ(a.typed.size(), 50u);
  ASSERT_EQ(b.typed.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(a.typed[i], "a" + std::to_string(i));
    EXPECT_EQ(b.typed[i], "b" + std::to_string(i));
  }
  EXPECT_EQ(a.answers, (std::vector<unsigned>{rt::ui::ButtonYes}));
  // both windows are gone: input for them is dropped
  EXPECT_FALSE(rt::ui::post_input(ia, make_input(UserInput::Kind::Press, 3)));
  EXPECT_FALSE(rt::ui::post_input(ib, make_input(UserInput::Kind::Press, 3)));
  EXPECT_FALSE(rt::ui::notify(ia, 1, 2));
}

TEST_F(WindowThreads, ABoxOfAWindowClosedFromOutsideIsGivenUpWithItsDefault) {
  Worker a("TEST:C");
  const rt::ui::WindowDef& def = *layout->window("WINDOW");
  std::thread ta([&] { a.run(def); });
  rt::ui::WindowId ia = front->wait_window("TEST:C");
  ASSERT_TRUE(rt::ui::post_input(ia, make_input(UserInput::Kind::Press, 2)));
  // The box must be up before it is given up: an earlier abandon_messages could find nothing to
  // end, and A might then wait for good.
  front->wait_box(1);
  rt::ui::abandon_messages(ia);
  // The close is queued behind the box. A reaches it only after message() has returned ButtonNo,
  // the default it was called with.
  ASSERT_TRUE(rt::ui::post_input(ia, make_input(UserInput::Kind::Close)));
  ta.join();
  EXPECT_EQ(a.answers, (std::vector<unsigned>{rt::ui::ButtonNo}));
}

// Here the test's own thread owns the window and waits in next_event(). Nothing orders the two
// threads, so a notification that arrives before the wait begins has to be kept for it.
TEST_F(WindowThreads, AThreadNotifiesAnotherThreadsWindow) {
  rt::Bindings vars;
  rt::CString<21> valor;
  vars.bind_value("LOC:VALOR", valor);
  auto made = rt::ui::Window::create(*layout->window("WINDOW"), vars, {"TEST:D"});
  ASSERT_TRUE(made);
  made.window->open();
  rt::ui::WindowId id = made.window->id();
  std::thread t([&] { EXPECT_TRUE(rt::ui::notify(id, 7, 99)); });
  rt::ui::Event e = made.window->next_event();
  t.join();
  EXPECT_EQ(e.type, EventType::Notify);
  EXPECT_EQ(e.notify_code, 7);
  EXPECT_EQ(e.notify_param, 99);
}

}  // namespace
