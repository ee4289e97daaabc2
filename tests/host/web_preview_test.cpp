// The web Display's preview and download API in-process: a real print preview over page files,
// shown on its own thread, driven through the HTTP server as the browser drives it.
#include <gtest/gtest.h>

#ifdef ZELK_WEB_SERVER
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

// The web Display is part of the zelk program, not of a library: its sources are built in here
// (its connection layer in web_connections_test.cpp, of the same test program).
#include "../../host/src/web_display.cpp"
#include "../../host/src/web_server.cpp"
#include "kep55/kep55.h"
#include "rt/print_preview.h"
#include "rt/report/pages.h"
#include "rt/report/printer.h"
#include "rt/report/wmf.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Puts three recorded pages into a preview and drives it over HTTP. show() runs show_preview on a
// second thread, starts the server, trades the start token for a session cookie and notes the
// preview's id. From there a test posts with act() and reads the outcome back with state() or
// get(), while the future `shown` carries the answer the preview finally gives. The tests near the
// end need no HTTP: they call a WebDisplay directly, one of them with windows opened from several
// threads.
class WebPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rt::report::PageSet::create("", pages).ok());
    for (int n = 1; n <= 3; ++n) {
      rt::report::WmfWriter w;
      w.begin(8500, 11000);
      w.set_font({.face = "Arial", .height = 200});
      w.text(1000, 1000, rt::report::Align::Left, {0, 0, 8500, 11000},
             rt::report::to_cp1252("Informe de prueba, página " + std::to_string(n)));
      const auto& bytes = w.finish();
      std::string path = pages.next_name();
      // The stream is a temporary, so it is flushed and closed at the end of this statement,
      // before pages.add() gets the path.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      pages.add(path);
    }
    preview.SetPages(&pages);
    preview.SetProcedure("WEL:PRUEBA");
    preview.SetTitle("Vista previa");
    preview.SetAllowUserZoom();
  }
  void TearDown() override {
    // Comes before the wait below: after an assertion that failed early, show_preview may still be
    // blocked, and waiting first would hang. The server is null when a test skipped before show().
    if (server) server->stop();  // ends the preview that still waits
    // The future is invalid if show() never ran or the test already took the answer with get();
    // waiting on it then is undefined.
    if (shown.valid()) shown.wait();
    // The printer is one object for the whole process, so a test's file setting would otherwise
    // reach the tests after it.
    rt::report::Printer::global().reset();
  }

  // Shows the preview on a thread of its own, as a report does, and serves it.
  void show() {
    preview.Open();
    preview.go_to_page(1);  // where Display() starts
    // The async policy is needed: with the default one the call might be deferred until someone
    // waits on the future, and the polling below would find no preview.
    shown = std::async(std::launch::async, [this] { return display.show_preview(preview); });
    server = std::make_unique<host::web::WebServer>(display, ZELK_SOURCE_DIR "/web");
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
    client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
    client->set_read_timeout(60, 0);
    std::string url = server->url();
    // The client already has host and port, so only the path with the token is passed. It does not
    // follow redirects by default, which is why the 303 and its cookie can be seen here.
    auto r = client->Get(url.substr(url.find("/?token")).c_str());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 303);
    // Keeps what stands before the first semicolon, so "name=value; Path=/" becomes "name=value",
    // the form a Cookie header takes.
    cookie = r->get_header_value("Set-Cookie").substr(0, r->get_header_value("Set-Cookie").find(';'));
    origin = "http://127.0.0.1:" + std::to_string(server->port());
    // The preview registers itself on the other thread at a time of its own, so this polls up to
    // 200 times, 10 ms apart.
    for (int i = 0; i < 200 && state()["previews"].empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(state()["previews"].size(), 1u);
    id = state()["previews"][0]["id"].get<std::uint64_t>();
  }
  // Every call is a new request, so a value read before an action is not updated by it.
  json state() { return json::parse(get("/api/state")->body); }
  httplib::Result get(const std::string& path) { return client->Get(path.c_str(), {{"Cookie", cookie}}); }
  // Gives the HTTP status, or -1 when no response came, which matches no status a test expects.
  int act(const json& body) {
    auto r = client->Post(("/api/preview/" + std::to_string(id) + "/action").c_str(),
                          {{"Cookie", cookie}, {"Origin", origin}}, body.dump(), "application/json");
    return r ? r->status : -1;
  }
  std::string base() const { return "/api/preview/" + std::to_string(id); }

  rt::report::PageSet pages;
  rt::PrintPreviewClass preview;
  host::web::WebDisplay display;
  std::unique_ptr<host::web::WebServer> server;
  std::unique_ptr<httplib::Client> client;
  // Declared after pages, preview and display, so destroyed before them: a future from std::async
  // blocks in its destructor until the task ends, and that task uses all three.
  std::future<rt::ui::PreviewAnswer> shown;
  std::string cookie, origin;
  std::uint64_t id = 0;
};

TEST_F(WebPreview, PagesArePicturesAtTheZoomAndMoveOnThePreviewsThread) {
  rt::report::Printer::global().set_to_file(true);
  rt::report::Printer::global().set_file(
      (fs::temp_directory_path() / "zelk-web-preview-unused.pdf").string());
  show();
  json p = state()["previews"][0];
  EXPECT_EQ(p["pages"], 3);
  EXPECT_EQ(p["page"], 1);
  EXPECT_EQ(p["procedure"], "WEL:PRUEBA");

  ASSERT_EQ(act({{"action", "viewport"}, {"width", 400}, {"height", 500}}), 200);
  auto small = get(base() + "/page/1.png");
  ASSERT_TRUE(small);
  ASSERT_EQ(small->status, 200);
  EXPECT_EQ(small->get_header_value("Content-Type"), "image/png");
  // A PNG file starts with a non-text byte followed by these three letters, hence the offset of 1.
  EXPECT_EQ(small->body.substr(1, 3), "PNG");
  ASSERT_EQ(act({{"action", "zoom"}, {"number", 200}}), 200);
  auto big = get(base() + "/page/1.png");
  ASSERT_TRUE(big);
  // Compares encoded bytes, not pixels. The viewport stays the same between the two requests, so
  // only the zoom differs.
  EXPECT_GT(big->body.size(), small->body.size()) << "a larger zoom makes a larger picture";

  struct Case {
    // A brace list of pairs that each start with a text becomes a JSON object, while json::array()
    // gives a body that is valid JSON but no object.
    json body;
    // `page` is the page expected after the action. The cases share one preview and run in order:
    // the third leaves it on page 2, and every refused one after it must leave it there.
    int status, page;
  } cases[] = {
      {{{"action", "page"}, {"number", 3}}, 200, 3},
      {{{"action", "page"}, {"number", 99}}, 200, 3},  // kept within the pages
      {{{"action", "page"}, {"number", 2}}, 200, 2},
      {{{"action", "zoom"}, {"number", 5000}}, 400, 2},
      {{{"action", "viewport"}, {"width", -1}, {"height", 10}}, 400, 2},
      {{{"action", "explode"}}, 400, 2},
      {json::array(), 400, 2},
  };
  for (auto& c : cases) {
    EXPECT_EQ(act(c.body), c.status) << c.body.dump();
    EXPECT_EQ(state()["previews"][0]["page"], c.page) << c.body.dump();
  }
  // Pages count from 1, so with three of them 0 and 4 are the nearest numbers outside.
  for (const char* page : {"/page/0.png", "/page/4.png"}) {
    auto r = get(base() + page);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << page;
  }
  auto other = get("/api/preview/" + std::to_string(id + 7) + "/page/1.png");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 404);

  // With a printer (here: printing into a file) "print" ends the preview with Print.
  EXPECT_NE(state()["previews"][0]["printer"].get<std::string>(), "");
  ASSERT_EQ(act({{"action", "print"}}), 200);
  // The wait is bounded so that a preview that does not end fails the test instead of hanging it.
  ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(shown.get(), rt::ui::PreviewAnswer::Print);
  // Read after shown.get(), when the thread has left show_preview, so the entry must already be
  // gone.
  EXPECT_TRUE(state()["previews"].empty());
  EXPECT_EQ(act({{"action", "page"}, {"number", 1}}), 404) << "the preview is gone";
}

TEST_F(WebPreview, WithoutAPrinterTheBrowserGetsThePdfAndThePreviewStays) {
  if (!rt::report::default_printer().empty()) GTEST_SKIP() << "this machine has a printer";
  show();
  EXPECT_EQ(state()["previews"][0]["printer"], "");
  EXPECT_EQ(act({{"action", "print"}}), 409);
  // A refused print must not end the preview: the thread has to be inside show_preview still after
  // 200 ms.
  EXPECT_EQ(shown.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "still open";

  auto pdf = get(base() + "/document.pdf");
  ASSERT_TRUE(pdf);
  ASSERT_EQ(pdf->status, 200);
  EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
  EXPECT_EQ(pdf->body.rfind("%PDF-", 0), 0u);
  std::size_t page_objects = 0;
  // The text searched for also begins "/Type /Pages", the page tree's node, so matches with that
  // twelfth character are left out. One such node and three pages give four matches and a count of
  // 3.
  for (std::size_t at = pdf->body.find("/Type /Page"); at != std::string::npos;
       at = pdf->body.find("/Type /Page", at + 1))
    if (pdf->body.compare(at, 12, "/Type /Pages") != 0) ++page_objects;
  EXPECT_EQ(page_objects, 3u);
  // The viewer that shows it may embed it; nothing else changes.
  std::string csp = pdf->get_header_value("Content-Security-Policy");
  EXPECT_NE(csp.find("object-src 'self'"), std::string::npos) << csp;
  EXPECT_EQ(csp.find("script-src"), std::string::npos) << csp;
  // A browser enforces every policy it receives, so a second, stricter header would still block
  // the embedding.
  EXPECT_EQ(pdf->get_header_value_count("Content-Security-Policy"), 1u);

  // The client keeps no cookies of its own, so leaving the header out is enough to be without a
  // session.
  auto refused = client->Get((base() + "/document.pdf").c_str());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401) << "no session, no pages";

  ASSERT_EQ(act({{"action", "close"}}), 200);
  ASSERT_EQ(shown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(shown.get(), rt::ui::PreviewAnswer::Close);
}

TEST_F(WebPreview, OnlyTheFilesTheRunWroteAreDownloadedAndByIndex) {
  show();
  fs::path folder = fs::path(pages.folder());
  fs::path written = folder / "informe.xlsx", other = folder / "otro.txt";
  std::ofstream(written) << "PK-export";
  std::ofstream(other) << "not recorded";
  // Only this file is recorded, though both are offered below; that difference decides which one
  // gets an index.
  kep55::record_written_file(written.string());
  display.offer_file(written.string(), "Exportación");
  display.offer_file(other.string(), "no es de esta ejecución");

  json offered = state()["files"];
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0]["name"], "informe.xlsx");
  ASSERT_TRUE(offered[0].contains("index"));
  EXPECT_FALSE(offered[1].contains("index")) << "a file the run did not write is named, not served";

  // Taken from the answer and not assumed to be 0, since it is a position among all the files
  // recorded.
  auto index = offered[0]["index"].get<std::size_t>();
  auto r = get("/api/files/" + std::to_string(index));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "PK-export");
  EXPECT_NE(r->get_header_value("Content-Disposition").find("attachment; filename=\"informe.xlsx\""),
            std::string::npos);
  auto listed = json::parse(get("/api/files")->body);
  EXPECT_EQ(listed[index]["name"], "informe.xlsx");

  // The size is the first index past the end.
  auto beyond = get("/api/files/" + std::to_string(kep55::written_files().size()));
  ASSERT_TRUE(beyond);
  EXPECT_EQ(beyond->status, 404);
  fs::remove(written);
  auto gone = get("/api/files/" + std::to_string(index));
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 404) << "a recorded file removed since";
  fs::remove(other);
}

TEST(WebBodies, ANumberNoIntHoldsIsRefusedNotCutDownToAnother) {
  host::web::WebDisplay display;
  rt::ui::WindowView view;
  view.id = 424242;  // shown, with no window thread behind it: what is taken cannot be posted
  // Controls 1 and 2 exist, so a number cut down to 1 would find a real control and not be refused
  // for a missing one.
  view.controls.resize(2);
  view.controls[0].number = 1;
  view.controls[1].number = 2;
  display.window_opened(view);
  struct Case {
    json body;
    // 4294967297 is 2^32 + 1 and -4294967295 is -2^32 + 1: both keep 1 in their low 32 bits, and
    // 4294967696 keeps 400. A 400 shows the whole value was checked; the last case passes that
    // check and gets 409 because nothing can take the input.
    int status;
  } cases[] = {
      {{{"window", 424242u}, {"control", 4294967297ULL}, {"kind", "press"}}, 400},  // not control 1
      {{{"window", 424242u}, {"control", -4294967295LL}, {"kind", "press"}}, 400},
      {{{"window", 424242u}, {"kind", "resize"}, {"number", 4294967696LL}, {"number2", 300}}, 400},
      {{{"window", 424242u}, {"control", 1}, {"kind", "press"}}, 409},
  };
  for (const Case& c : cases) EXPECT_EQ(display.input(c.body).status, c.status) << c.body.dump();
  EXPECT_EQ(display.preview_action(1, {{"action", "page"}, {"number", 4294967297ULL}}).status, 400);
  EXPECT_EQ(display.preview_action(1, {{"action", "page"}, {"number", 2}}).status, 404);
}


// A thread of its own that runs what it is given, one thing at a time, until it is destroyed: a
// procedure's thread, alive as long as its windows are open.
class DeskThread {
 public:
  DeskThread() : thread_([this] { loop(); }) {}
  // Work already queued still runs, because loop() returns only on an empty queue. The flag is set
  // under the lock so that the thread cannot miss it between testing its condition and going to
  // sleep.
  ~DeskThread() {
    {
      std::lock_guard lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // Blocks until f has run, and rethrows here what f threw. Calling it from a task on the same
  // thread would deadlock, as the loop could not reach the new task.
  void run(std::function<void()> f) {
    std::packaged_task<void()> task(std::move(f));
    auto ran = task.get_future();
    {
      std::lock_guard lock(m_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_all();
    ran.get();
  }

 private:
  void loop() {
    for (;;) {
      std::unique_lock lock(m_);
      cv_.wait(lock, [this] { return done_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // Released before the task runs, so that run() and the destructor can take the lock
      // meanwhile.
      lock.unlock();
      task();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::packaged_task<void()>> tasks_;
  bool done_ = false;
  // Declared last: the thread starts in the constructor and at once uses the mutex, the queue and
  // the flag, which must exist by then.
  std::thread thread_;
};

// Windows of one kind are numbered by their procedure's thread, and so is every window that
// thread opens after them (its destination dialog, its progress window); a number is free again
// once its thread has no window left.
TEST(WebDisplayTitles, WindowsOfOneKindAndWhatTheirThreadsOpenShareOneNumber) {
  host::web::WebDisplay display;
  auto open = [&](DeskThread& t, rt::ui::WindowId id, const char* procedure) {
    // Opened on t's thread, because the display numbers a window by the thread that opens it.
    t.run([&display, id, procedure] {
      rt::ui::WindowView v;
      v.id = id;
      v.procedure = procedure;
      v.title = procedure;
      display.window_opened(v);
    });
  };
  using Numbers = std::map<rt::ui::WindowId, int>;
  auto numbers = [&] {
    Numbers by_id;
    const json state = display.state();
    for (const json& w : state["windows"]) by_id[w["id"].get<rt::ui::WindowId>()] = w["instance"].get<int>();
    return by_id;
  };
  auto a = std::make_unique<DeskThread>();
  DeskThread b, c;
  open(*a, 1, "WEL:MEN03052");
  open(b, 2, "WEL:MEN03052");
  open(*a, 3, "O_GETDEV");
  open(b, 4, "O_GETDEV");
  open(c, 5, "WEL:ACU672");
  // Threads a and b hold 1 and 2 for the same procedure, and their dialogs 3 and 4 take those
  // numbers over. Window 5 is of another kind, so it starts at 1.
  EXPECT_EQ(numbers(), (Numbers{{1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 1}}));

  // The second window keeps its number while it is open, its dialog closed or not.
  display.window_closed(4);
  display.window_closed(3);
  display.window_closed(1);
  // Ends the thread before d starts; the system may give d the same thread id, and the number must
  // come out right even so.
  a.reset();
  DeskThread d;
  open(d, 6, "WEL:MEN03052");
  open(b, 7, "O_GETDEV");
  // Number 1 was free once windows 1 and 3 had closed, so d gets it, while b still has window 2
  // open and its new dialog is 2 again.
  EXPECT_EQ(numbers(), (Numbers{{2, 2}, {5, 1}, {6, 1}, {7, 2}}));
  for (rt::ui::WindowId id : {2, 5, 6, 7}) display.window_closed(id);
}
}  // namespace
#endif
