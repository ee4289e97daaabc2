// The module in the browser: the zelk program's HTTP side, driven on loopback as a browser would,
// and as a hostile page or process would.
#include <gtest/gtest.h>

#ifdef ZELK_WEB_SERVER
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/web_program.h"

namespace {

using nlohmann::json;

// A connection of its own, for what a browser never sends; -1 when it cannot be made.
int connect_raw(int port, int timeout_s = 15) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  // On failure the descriptor, if there is one, is closed here, so callers have nothing to release
  // when they get -1.
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  // Bounds both directions. When the time runs out recv returns -1, while a close by the server
  // returns 0; the test of slow connections relies on that difference.
  timeval tv{timeout_s, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return fd;
}

// Sends `request` as it stands and reads the answer until the server closes.
std::string raw_exchange(int port, const std::string& request) {
  int fd = connect_raw(port);
  if (fd < 0) return {};
  // send may take just a part, hence the loop. A server that refuses early can close while the
  // body is still being sent: MSG_NOSIGNAL turns the SIGPIPE that would end the test program into
  // an error, and the answer is still read afterwards.
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  std::string answer;
  char buf[4096];
  // Ends at 0 when the server closes, or at -1 on a timeout or reset; what came before that is
  // kept.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return answer;
}

// The final status of an answer (after any "100 Continue"); 0 when there is none.
int final_status(std::string answer) {
  while (answer.rfind("HTTP/1.1 100", 0) == 0) answer.erase(0, answer.find("\r\n\r\n") + 4);
  // The number starts at offset 9, right behind "HTTP/1.1 ", and atoi stops at the blank after it.
  return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

// `body` in chunks of `piece` bytes.
std::string chunked(const std::string& body, std::size_t piece) {
  std::string out;
  char size[32];
  // Sizes are written in hex and the last piece may be shorter. "{}" in pieces of 1 gives
  // "1\r\n{\r\n1\r\n}\r\n0\r\n\r\n"; a piece of 1000 bytes is announced as 3e8.
  for (std::size_t at = 0; at < body.size(); at += piece) {
    std::string part = body.substr(at, piece);
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size + part + "\r\n";
  }
  return out + "0\r\n\r\n";
}

// Gives each test a program and a session of its own. SetUp spends the printed token on a cookie,
// and the helpers send that cookie with their requests. Tests watch the program through its event
// list and its state, and finish by closing all windows so that a clean exit is checked as well.
class WebDisplayProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(program.start(error)) << error;
    // Made after start(), because the port is known only once the address has been printed.
    client = std::make_unique<httplib::Client>("127.0.0.1", program.port);
    client->set_read_timeout(40, 0);
    // The client does not follow redirects by default, so the 303 and its Set-Cookie header can be
    // seen here.
    auto r = client->Get(("/?token=" + program.token).c_str());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 303);
    set_cookie = r->get_header_value("Set-Cookie");
    // Keeps the name=value part before the first ';', which is what a browser sends back; the
    // attributes stay in set_cookie for the test that checks them.
    cookie = set_cookie.substr(0, set_cookie.find(';'));
  }

  // Enough for reading. A POST needs changes(), which adds the Origin header that the server asks
  // for.
  httplib::Headers session() const { return {{"Cookie", cookie}}; }
  // A POST of the session written out by hand, its body as given (with its own framing headers).
  std::string raw_post(const std::string& path, const std::string& framing, const std::string& body) const {
    // `framing` must be whole header lines, each ending in \r\n, since the next header follows
    // directly. "Connection: close" makes the server close after its answer, which is how
    // raw_exchange knows the end.
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(program.port) +
           "\r\nCookie: " + cookie + "\r\nOrigin: " + program.base +
           "\r\nContent-Type: application/json\r\n" + framing + "Connection: close\r\n\r\n" + body;
  }
  httplib::Headers changes() const { return {{"Cookie", cookie}, {"Origin", program.base}}; }

  json get_json(const std::string& path) {
    auto r = client->Get(path.c_str(), session());
    // A failed request gives null, and text that is not JSON gives a discarded value instead of an
    // exception. Neither is an object, so callers test is_object().
    if (!r || r->status != 200) return json();
    return json::parse(r->body, nullptr, false);
  }
  int post(const std::string& path, const json& body, const httplib::Headers& h) {
    auto r = client->Post(path.c_str(), h, body.dump(), "application/json");
    // No answer at all becomes -1, which matches no expected status and so fails the comparison.
    return r ? r->status : -1;
  }
  // Waits (bounded) for an event the predicate accepts; returns it, or null.
  json wait_event(const std::function<bool(const json&)>& want) {
    // Each call reads the events from the start again, so one that came before the call is found
    // too. The predicate must therefore be narrow enough not to accept an older event of the same
    // kind.
    std::uint64_t after = 0;
    for (int tries = 0; tries < 40; ++tries) {
      json d = get_json("/api/events?wait=500&after=" + std::to_string(after));
      // Without a usable answer, or when the server reports a reset, the sequence numbers cannot
      // be followed any further and the search ends with null.
      if (!d.is_object() || d.contains("reset")) return json();
      for (auto& e : d["events"])
        if (want(e)) return e;
      // The next round asks just for what is newer than this answer.
      after = d["seq"].get<std::uint64_t>();
    }
    return json();
  }
  json window_of(const std::string& procedure) {
    // Returns the whole event; the window's id, title and controls are under "view".
    return wait_event(
        [&](const json& e) { return e["type"] == "window" && e["view"]["procedure"] == procedure; });
  }
  // Closes every window and expects the program to end by itself. The menu opens at start, but a
  // slow start may not show it yet: no window before one was seen is not the end.
  void close_all_and_expect_end() {
    bool seen = false;
    for (int round = 0; round < 150; ++round) {
      json s = get_json("/api/state");
      // No state means that the server no longer answers, as when the program has ended after its
      // last window closed.
      if (!s.is_object()) break;
      if (s["windows"].empty() && seen) break;
      seen = seen || !s["windows"].empty();
      // The list is read anew each round, so a window that was slow to open or close is told
      // again. The statuses are ignored because a window may have gone since the list was read.
      for (auto& w : s["windows"]) post("/api/input", {{"window", w["id"]}, {"kind", "close"}}, changes());
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Waits up to 20 s for the program to end by itself. Had it to be killed, the result would be
    // 128 + 9 = 137 and not 0.
    EXPECT_EQ(program.finish(20000), 0) << program.out();
    EXPECT_NE(program.out().find("Todas las ventanas se cerraron."), std::string::npos);
  }

  webtest::WebProgram program;
  std::unique_ptr<httplib::Client> client;
  std::string set_cookie, cookie;
};

TEST_F(WebDisplayProgram, TheTokenIsExchangedOnceForAStrictHttpOnlyCookie) {
  EXPECT_NE(set_cookie.find("HttpOnly"), std::string::npos) << set_cookie;
  EXPECT_NE(set_cookie.find("SameSite=Strict"), std::string::npos) << set_cookie;
  EXPECT_NE(set_cookie.find("Path=/"), std::string::npos) << set_cookie;
  EXPECT_EQ(set_cookie.find(program.token), std::string::npos) << "the cookie is not the printed token";

  // The printed address opens one session: another browser gets nothing for it; the browser
  // that has the cookie is sent on, and its cookie stays what it was.
  auto again = client->Get(("/?token=" + program.token).c_str());
  // The client keeps no cookies, so a request without session() counts as coming from another
  // browser.
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 403);
  EXPECT_TRUE(again->get_header_value("Set-Cookie").empty());
  EXPECT_NE(again->body.find("ya se usó"), std::string::npos) << again->body;
  auto back = client->Get(("/?token=" + program.token).c_str(), session());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, 303);
  EXPECT_TRUE(back->get_header_value("Set-Cookie").empty());
  // The refused second exchange must not have ended the session that already exists.
  auto state = client->Get("/api/state", session());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->status, 200);

  auto page = client->Get("/", session());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  std::string csp = page->get_header_value("Content-Security-Policy");
  EXPECT_NE(csp.find("default-src 'self'"), std::string::npos);
  EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos);
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  // The policy above would keep an inline script from running. A tag with a src attribute does not
  // match this text and is allowed.
  EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "no inline script";
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, RequestsWithoutTheSessionOrFromElsewhereAreRefused) {
  // As long as a real token and made of hex digits, so it has to be refused for its value and not
  // for its shape.
  std::string wrong_token(64, 'a');
  struct Case {
    const char* what;
    std::string path;
    httplib::Headers headers;
    int status;
  } cases[] = {
      {"no cookie", "/api/state", {}, 401},
      {"no cookie, the page", "/", {}, 401},
      {"a wrong cookie", "/api/state", {{"Cookie", "zelk_session=" + wrong_token}}, 401},
      {"a wrong token", "/?token=" + wrong_token, {}, 403},
      {"a short token", "/?token=" + program.token.substr(0, 10), {}, 403},
      {"a foreign Host",
       "/api/state",
       {{"Cookie", cookie}, {"Host", "evil.example:" + std::to_string(program.port)}},
       403},
      {"a Host on another port", "/api/state", {{"Cookie", cookie}, {"Host", "127.0.0.1:1"}}, 403},
  };
  for (auto& c : cases) {
    auto r = client->Get(c.path.c_str(), c.headers);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(r->status, c.status) << c.what;
    // A refusal must neither show the page's title nor hand out a cookie, whatever its status.
    EXPECT_EQ(r->body.find("Módulo de Informes"), std::string::npos) << c.what;
    EXPECT_TRUE(r->get_header_value("Set-Cookie").empty()) << c.what;
  }
  // The other loopback names are accepted as long as the port is right. The inner parentheses make
  // a std::string first, since two plain char pointers cannot be added.
  for (const char* host : {"localhost", "[::1]"}) {
    auto r = client->Get("/api/state",
                         {{"Cookie", cookie}, {"Host", host + (":" + std::to_string(program.port))}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << host;
  }
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, ChangesFromAnotherOriginOrTooLargeAreRefusedAndChangeNothing) {
  // Waits for the menu to open, which also supplies the window id that a valid input needs.
  json menu = window_of("WELK:MNU");
  ASSERT_TRUE(menu.is_object());
  // A press that is valid in itself: the test of chunked bodies sends the same one and gets a
  // window. What is refused below is thus refused for its headers, type or size.
  json press = {
      {"window", menu["view"]["id"]}, {"control", "?InformesAcumuladosEnelPeríodo"}, {"kind", "press"}};
  EXPECT_EQ(post("/api/input", press, {{"Cookie", cookie}, {"Origin", "http://evil.example"}}), 403);
  EXPECT_EQ(post("/api/input", press, {{"Cookie", cookie}, {"Origin", "null"}}), 403);
  EXPECT_EQ(post("/api/input", press, session()), 403) << "a POST without an Origin";
  // The right Origin without the cookie is 401, no session; the cookie with a wrong or absent
  // Origin is 403.
  EXPECT_EQ(post("/api/input", press, {{"Origin", program.base}}), 401);
  // A page of another site can send text/plain without the browser asking the server first, which
  // it cannot do with application/json.
  auto form = client->Post("/api/input", changes(), press.dump(), "text/plain");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 415) << "a form post cannot pass for JSON";
  json big = press;
  // 70 * 1024 = 71680 bytes of text, over the limit of 65536 that the test of chunked bodies
  // probes to the byte.
  big["text"] = std::string(70 * 1024, 'x');
  EXPECT_EQ(post("/api/input", big, changes()), 413);
  // Gives a press that was taken in spite of its status time to open its window, so that the count
  // below would show it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  json s = get_json("/api/state");
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["windows"].size(), 1u) << "no refused press opened a window";
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, ABodyInChunksIsReadAsAnyOtherAndHeldToTheSameLimit) {
  json menu = window_of("WELK:MNU");
  ASSERT_TRUE(menu.is_object());
  json press = {
      {"window", menu["view"]["id"]}, {"control", "?InformesAcumuladosEnelPeríodo"}, {"kind", "press"}};
  json big = press;
  big["text"] = std::string(1024 * 1024, 'x');
  // 64 * 1024 + 1 = 65537 bytes in pieces of 1000 are 65 full chunks and one of 537, so the limit
  // is passed in the last chunk. The row with 10485760 sends no body: the announced length alone
  // must bring the 413.
  struct Case {
    const char* what;
    std::string framing, body;
    int status;
  } cases[] = {
      {"a megabyte in chunks", "Transfer-Encoding: chunked\r\n", chunked(big.dump(), 4096), 413},
      {"the limit and one byte more, in chunks", "Transfer-Encoding: chunked\r\n",
       chunked(std::string(64 * 1024 + 1, ' '), 1000), 413},
      {"ten megabytes announced, none sent", "Content-Length: 10485760\r\n", "", 413},
      {"a length and chunks at once", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", chunked("{}", 1),
       400},
      {"a coding it does not know", "Transfer-Encoding: gzip, chunked\r\n", chunked("{}", 1), 501},
      {"a chunk size that is no number", "Transfer-Encoding: chunked\r\n", "zz\r\n{}\r\n0\r\n\r\n", 400},
  };
  // Sent over a raw socket because these framing headers contradict themselves or their bodies,
  // and an HTTP client would write its own.
  for (auto& c : cases)
    EXPECT_EQ(final_status(raw_exchange(program.port, raw_post("/api/input", c.framing, c.body))), c.status)
        << c.what;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  json s = get_json("/api/state");
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["windows"].size(), 1u) << "no refused press opened a window";

  // The same press in small chunks is taken as it is.
  std::string answer = raw_exchange(
      program.port, raw_post("/api/input", "Transfer-Encoding: chunked\r\n", chunked(press.dump(), 7)));
  // Pieces of 7 bytes cut the JSON at arbitrary places, so this passes only if the chunks are
  // joined before parsing.
  EXPECT_EQ(final_status(answer), 200) << answer;
  EXPECT_TRUE(window_of("WEL:MEN03052").is_object());
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, IdleAndSlowConnectionsLeaveTheServerToTheBrowser) {
  ASSERT_TRUE(window_of("WELK:MNU").is_object());
  // The idle connections send nothing, while the slow ones stop inside the Host header. All stay
  // open while the browser's requests run. A failed connect is kept as -1 and skipped later.
  std::vector<int> idle, slow;
  for (int i = 0; i < 200; ++i) idle.push_back(connect_raw(program.port));
  for (int i = 0; i < 40; ++i) {
    // The 20 s are the time the server has to give up on the connection; after that recv below
    // would return -1 and the test would fail.
    int fd = connect_raw(program.port, 20);
    const std::string half = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:";
    if (fd >= 0) ::send(fd, half.data(), half.size(), MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  // The browser's requests are answered at once all the same.
  httplib::Client browser("127.0.0.1", program.port);
  // Three seconds is what counts as "at once": a server whose workers all wait on the 240 other
  // connections would miss it.
  browser.set_connection_timeout(3, 0);
  browser.set_read_timeout(3, 0);
  for (int i = 0; i < 5; ++i) {
    auto r = browser.Get("/api/state", session());
    ASSERT_TRUE(r) << "request " << i << " got no answer";
    EXPECT_EQ(r->status, 200);
  }
  // A request that never ends is not waited for long: the server closes its connection.
  ASSERT_GE(slow.front(), 0);
  char byte;
  // 0 is an orderly close without a byte of answer before it; -1 would be the timeout.
  EXPECT_EQ(::recv(slow.front(), &byte, 1, 0), 0) << "closed by the server, not by the test's timeout";
  for (int fd : idle)
    if (fd >= 0) ::close(fd);
  for (int fd : slow)
    if (fd >= 0) ::close(fd);
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, NoPathFromARequestReachesTheFileSystem) {
  for (const char* path : {"/static/../../../../etc/passwd", "/static/..%2f..%2f..%2f..%2fetc%2fpasswd",
                           "/static/%2e%2e/%2e%2e/etc/passwd", "/etc/passwd", "/static//etc/passwd",
                           "/static/index.html/../../CMakeLists.txt", "/../CMakeLists.txt", "/static/.hidden",
                           "/api/files/0", "/api/files/99999", "/api/files/-1",
                           "/api/files/..%2f..%2fetc%2fpasswd", "/api/preview/1/page/1.png"}) {
    // Plain and percent-encoded parent folders, absolute paths, a hidden name, and file and
    // preview numbers when this test has made neither. Which refusal comes back is left open, as
    // long as it is not 200.
    auto r = client->Get(path, session());
    ASSERT_TRUE(r) << path;
    EXPECT_NE(r->status, 200) << path;
    // "root:" would come from the password file and the next text from the project's
    // CMakeLists.txt, the two targets of these paths.
    EXPECT_EQ(r->body.find("root:"), std::string::npos) << path;
    EXPECT_EQ(r->body.find("cmake_minimum_required"), std::string::npos) << path;
  }
  // Shows that /static/ does serve its files, so the refusals above are not just a folder that
  // answers nothing.
  auto js = client->Get("/static/app.js", session());
  ASSERT_TRUE(js);
  EXPECT_EQ(js->status, 200);
  EXPECT_NE(js->get_header_value("Content-Type").find("javascript"), std::string::npos);
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, TheMenuArrivesAnItemStartsItsWindowAndABoxIsAnswered) {
  json menu = window_of("WELK:MNU");
  ASSERT_TRUE(menu.is_object());
  EXPECT_EQ(menu["view"]["title"], "Módulo de Informes");
  bool item = false;
  for (auto& c : menu["view"]["controls"]) item = item || c["text"] == "Por &Períodos entre Rangos";
  EXPECT_TRUE(item);

  json press = {
      {"window", menu["view"]["id"]}, {"control", "?InformesAcumuladosEnelPeríodo"}, {"kind", "press"}};
  // A 200 says that the input was taken; the window it opens is reported separately, as an event.
  ASSERT_EQ(post("/api/input", press, changes()), 200);
  json w = window_of("WEL:MEN03052");
  ASSERT_TRUE(w.is_object());
  EXPECT_EQ(w["view"]["title"], "En rangos de Periodos");
  auto id = w["view"]["id"];
  // Entries carry their pictures, so the browser can hold typing to them.
  std::map<std::string, std::string> pictures;
  // Controls without a picture get no entry. Looking up a missing name with [] yields an empty
  // string and adds it to the map, which is why the button is checked with count().
  for (auto& c : w["view"]["controls"])
    if (c.contains("picture")) pictures[c["name"].get<std::string>()] = c["picture"].get<std::string>();
  EXPECT_EQ(pictures["?GLO:TIPO_NOM"], "s4");
  EXPECT_EQ(pictures["?GLO:DESDE"], "s20");
  EXPECT_EQ(pictures.count("?Button3"), 0u) << "a button has none";

  // An unknown control in an open window is 400, an unknown window is 404.
  EXPECT_EQ(post("/api/input", {{"window", id}, {"control", "?NoSuchControl"}, {"kind", "press"}}, changes()),
            400);
  EXPECT_EQ(post("/api/input", {{"window", 999999}, {"kind", "close"}}, changes()), 404);

  ASSERT_EQ(post("/api/input", {{"window", id}, {"kind", "key"}, {"key", "Alt+F12"}}, changes()), 200);
  json box = wait_event([](const json& e) { return e["type"] == "message"; });
  ASSERT_TRUE(box.is_object());
  // The box names the window whose key press raised it.
  EXPECT_EQ(box["owner"], id);
  EXPECT_NE(box["lines"].dump().find("Define Seguridad"), std::string::npos) << box.dump();
  // Neither an unknown button nor a foreign Origin may use up the box: the correct answer after
  // them must still get 200.
  EXPECT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Nope"}}, changes()), 400);
  EXPECT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Cancel"}},
                 {{"Cookie", cookie}, {"Origin", "http://x"}}),
            403);
  ASSERT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Cancel"}}, changes()), 200);
  // Matched by id, and awaited before the second answer, so that the 404 is for a box known to be
  // closed.
  json closed =
      wait_event([&](const json& e) { return e["type"] == "message_closed" && e["id"] == box["id"]; });
  EXPECT_TRUE(closed.is_object());
  EXPECT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Cancel"}}, changes()), 404)
      << "answered once";

  // Closing the menu leaves the window it started open.
  ASSERT_EQ(post("/api/input", {{"window", menu["view"]["id"]}, {"kind", "close"}}, changes()), 200);
  // The close is reported by an event, so the state is read after it; read earlier, it could still
  // list the menu.
  ASSERT_TRUE(wait_event([&](const json& e) {
                return e["type"] == "closed" && e["id"] == menu["view"]["id"];
              }).is_object());
  json s = get_json("/api/state");
  ASSERT_EQ(s["windows"].size(), 1u);
  EXPECT_EQ(s["windows"][0]["procedure"], "WEL:MEN03052");
  close_all_and_expect_end();
}

}  // namespace

#else
// Makes a build without the server report a skip instead of having no such test. A plain TEST may
// use the fixture's suite name here because the fixture is not compiled in this branch; GoogleTest
// does not allow both kinds in one suite.
TEST(WebDisplayProgram, NeedsTheWebServerInTheBuild) {
  GTEST_SKIP() << "this build has no web server (cpp-httplib not linked into zelk)";
}
#endif
