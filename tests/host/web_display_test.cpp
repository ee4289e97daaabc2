// The module in the browser: the zelk program's HTTP side, driven on loopback as a browser would,
// and as a hostile page or process would.
#include <gtest/gtest.h>

#ifdef ZELK_WEB_SERVER
#include <httplib.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/web_program.h"

namespace {

using nlohmann::json;

class WebDisplayProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(program.start(error)) << error;
    client = std::make_unique<httplib::Client>("127.0.0.1", program.port);
    client->set_read_timeout(40, 0);
    auto r = client->Get(("/?token=" + program.token).c_str());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 303);
    std::string set = r->get_header_value("Set-Cookie");
    cookie = set.substr(0, set.find(';'));
  }

  httplib::Headers session() const { return {{"Cookie", cookie}}; }
  httplib::Headers changes() const { return {{"Cookie", cookie}, {"Origin", program.base}}; }

  json get_json(const std::string& path) {
    auto r = client->Get(path.c_str(), session());
    if (!r || r->status != 200) return json();
    return json::parse(r->body, nullptr, false);
  }
  int post(const std::string& path, const json& body, const httplib::Headers& h) {
    auto r = client->Post(path.c_str(), h, body.dump(), "application/json");
    return r ? r->status : -1;
  }
  // Waits (bounded) for an event the predicate accepts; returns it, or null.
  json wait_event(const std::function<bool(const json&)>& want) {
    std::uint64_t after = 0;
    for (int tries = 0; tries < 40; ++tries) {
      json d = get_json("/api/events?wait=500&after=" + std::to_string(after));
      if (!d.is_object() || d.contains("reset")) return json();
      for (auto& e : d["events"])
        if (want(e)) return e;
      after = d["seq"].get<std::uint64_t>();
    }
    return json();
  }
  json window_of(const std::string& procedure) {
    return wait_event(
        [&](const json& e) { return e["type"] == "window" && e["view"]["procedure"] == procedure; });
  }
  // Closes every window and expects the program to end by itself. The menu opens at start, but a
  // slow start may not show it yet: no window before one was seen is not the end.
  void close_all_and_expect_end() {
    bool seen = false;
    for (int round = 0; round < 150; ++round) {
      json s = get_json("/api/state");
      if (!s.is_object()) break;
      if (s["windows"].empty() && seen) break;
      seen = seen || !s["windows"].empty();
      for (auto& w : s["windows"]) post("/api/input", {{"window", w["id"]}, {"kind", "close"}}, changes());
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(program.finish(20000), 0) << program.out();
    EXPECT_NE(program.out().find("Todas las ventanas se cerraron."), std::string::npos);
  }

  webtest::WebProgram program;
  std::unique_ptr<httplib::Client> client;
  std::string cookie;
};

TEST_F(WebDisplayProgram, TheTokenIsExchangedForAStrictHttpOnlyCookie) {
  auto r = client->Get(("/?token=" + program.token).c_str());
  ASSERT_TRUE(r);
  std::string set = r->get_header_value("Set-Cookie");
  EXPECT_NE(set.find("HttpOnly"), std::string::npos) << set;
  EXPECT_NE(set.find("SameSite=Strict"), std::string::npos) << set;
  EXPECT_NE(set.find("Path=/"), std::string::npos) << set;
  EXPECT_EQ(set.find(program.token), std::string::npos) << "the cookie is not the printed token";

  auto page = client->Get("/", session());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  std::string csp = page->get_header_value("Content-Security-Policy");
  EXPECT_NE(csp.find("default-src 'self'"), std::string::npos);
  EXPECT_EQ(csp.find("unsafe-inline"), std::string::npos);
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(page->body.find("<script>"), std::string::npos) << "no inline script";
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, RequestsWithoutTheSessionOrFromElsewhereAreRefused) {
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
    EXPECT_EQ(r->body.find("Módulo de Informes"), std::string::npos) << c.what;
    EXPECT_TRUE(r->get_header_value("Set-Cookie").empty()) << c.what;
  }
  for (const char* host : {"localhost", "[::1]"}) {
    auto r = client->Get("/api/state",
                         {{"Cookie", cookie}, {"Host", host + (":" + std::to_string(program.port))}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << host;
  }
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, ChangesFromAnotherOriginOrTooLargeAreRefusedAndChangeNothing) {
  json menu = window_of("WELK:MNU");
  ASSERT_TRUE(menu.is_object());
  json press = {
      {"window", menu["view"]["id"]}, {"control", "?InformesAcumuladosEnelPeríodo"}, {"kind", "press"}};
  EXPECT_EQ(post("/api/input", press, {{"Cookie", cookie}, {"Origin", "http://evil.example"}}), 403);
  EXPECT_EQ(post("/api/input", press, {{"Cookie", cookie}, {"Origin", "null"}}), 403);
  EXPECT_EQ(post("/api/input", press, session()), 403) << "a POST without an Origin";
  EXPECT_EQ(post("/api/input", press, {{"Origin", program.base}}), 401);
  auto form = client->Post("/api/input", changes(), press.dump(), "text/plain");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 415) << "a form post cannot pass for JSON";
  json big = press;
  big["text"] = std::string(70 * 1024, 'x');
  EXPECT_EQ(post("/api/input", big, changes()), 413);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  json s = get_json("/api/state");
  ASSERT_TRUE(s.is_object());
  EXPECT_EQ(s["windows"].size(), 1u) << "no refused press opened a window";
  close_all_and_expect_end();
}

TEST_F(WebDisplayProgram, NoPathFromARequestReachesTheFileSystem) {
  for (const char* path : {"/static/../../../../etc/passwd", "/static/..%2f..%2f..%2f..%2fetc%2fpasswd",
                           "/static/%2e%2e/%2e%2e/etc/passwd", "/etc/passwd", "/static//etc/passwd",
                           "/static/index.html/../../CMakeLists.txt", "/../CMakeLists.txt", "/static/.hidden",
                           "/api/files/0", "/api/files/99999", "/api/files/-1",
                           "/api/files/..%2f..%2fetc%2fpasswd", "/api/preview/1/page/1.png"}) {
    auto r = client->Get(path, session());
    ASSERT_TRUE(r) << path;
    EXPECT_NE(r->status, 200) << path;
    EXPECT_EQ(r->body.find("root:"), std::string::npos) << path;
    EXPECT_EQ(r->body.find("cmake_minimum_required"), std::string::npos) << path;
  }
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
  ASSERT_EQ(post("/api/input", press, changes()), 200);
  json w = window_of("WEL:MEN03052");
  ASSERT_TRUE(w.is_object());
  EXPECT_EQ(w["view"]["title"], "En rangos de Periodos");
  auto id = w["view"]["id"];
  // Entries carry their pictures, so the browser can hold typing to them.
  std::map<std::string, std::string> pictures;
  for (auto& c : w["view"]["controls"])
    if (c.contains("picture")) pictures[c["name"].get<std::string>()] = c["picture"].get<std::string>();
  EXPECT_EQ(pictures["?GLO:TIPO_NOM"], "s4");
  EXPECT_EQ(pictures["?GLO:DESDE"], "s20");
  EXPECT_EQ(pictures.count("?Button3"), 0u) << "a button has none";

  EXPECT_EQ(post("/api/input", {{"window", id}, {"control", "?NoSuchControl"}, {"kind", "press"}}, changes()),
            400);
  EXPECT_EQ(post("/api/input", {{"window", 999999}, {"kind", "close"}}, changes()), 404);

  ASSERT_EQ(post("/api/input", {{"window", id}, {"kind", "key"}, {"key", "Alt+F12"}}, changes()), 200);
  json box = wait_event([](const json& e) { return e["type"] == "message"; });
  ASSERT_TRUE(box.is_object());
  EXPECT_EQ(box["owner"], id);
  EXPECT_NE(box["lines"].dump().find("Define Seguridad"), std::string::npos) << box.dump();
  EXPECT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Nope"}}, changes()), 400);
  EXPECT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Cancel"}},
                 {{"Cookie", cookie}, {"Origin", "http://x"}}),
            403);
  ASSERT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Cancel"}}, changes()), 200);
  json closed =
      wait_event([&](const json& e) { return e["type"] == "message_closed" && e["id"] == box["id"]; });
  EXPECT_TRUE(closed.is_object());
  EXPECT_EQ(post("/api/answer", {{"id", box["id"]}, {"button", "Cancel"}}, changes()), 404)
      << "answered once";

  // Closing the menu leaves the window it started open.
  ASSERT_EQ(post("/api/input", {{"window", menu["view"]["id"]}, {"kind", "close"}}, changes()), 200);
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
TEST(WebDisplayProgram, NeedsTheWebServerInTheBuild) {
  GTEST_SKIP() << "this build has no web server (cpp-httplib not linked into zelk)";
}
#endif
