// The web host's call on the program's web server, POST /api/webhost/salpro91, on the demo
// database: refused before anything runs, one call end to end with its files by index, and one
// call at a time.
#include <gtest/gtest.h>

#ifdef ZELK_WEB_SERVER
#include <httplib.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/web_program.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// 01.01.2024 to 30.06.2024 of payroll 01/01, grouping PROM.
constexpr const char* kRequest = "01  01  PROM0008145000081631 ";

// Starts the program for each test, signs in with its token and calls the route over HTTP with the
// session's cookie and origin. The tests check the status and JSON of a call, then the files it
// left, both through their index and in the output folder. TearDown ends the program through its
// own windows, so each test also checks for a clean exit code.
class WebHostRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(program.start(error)) << error;
    client = std::make_unique<httplib::Client>("127.0.0.1", program.port);
    client->set_read_timeout(120, 0);
    auto r = client->Get(("/?token=" + program.token).c_str());
    ASSERT_TRUE(r);
    cookie = r->get_header_value("Set-Cookie").substr(0, r->get_header_value("Set-Cookie").find(';'));
  }
  void TearDown() override {
    // The menu is the program's only window: closing it ends the program.
    for (int round = 0; round < 100; ++round) {
      auto r = client->Get("/api/state", {{"Cookie", cookie}});
      // No answer means the program has already gone, which is the usual way out of this loop.
      if (!r || r->status != 200) break;
      json s = json::parse(r->body, nullptr, false);
      // An empty list in the first round is not trusted, since the menu may not be open yet; one
      // more round is made before giving up.
      if (s["windows"].empty() && round > 0) break;
      for (auto& w : s["windows"])
        client->Post("/api/input", {{"Cookie", cookie}, {"Origin", program.base}},
                     json{{"window", w["id"]}, {"kind", "close"}}.dump(), "application/json");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(program.finish(20000), 0) << program.out();
  }
  httplib::Result call(const std::string& body, httplib::Headers headers, const char* type = "application/json") {
    return client->Post("/api/webhost/salpro91", headers, body, type);
  }
  // What a call needs to be accepted. The refused cases leave out or change one of these headers.
  httplib::Headers session() const { return {{"Cookie", cookie}, {"Origin", program.base}}; }
  fs::path output() const { return program.home() / "zelk-output"; }

  webtest::WebProgram program;
  std::unique_ptr<httplib::Client> client;
  std::string cookie;
};

TEST_F(WebHostRoute, ARefusedCallRunsNothing) {
  // The accepted body, reused where only a header or the content type is wrong, so that each case
  // has a single reason to be refused.
  const std::string good = json{{"request", kRequest}}.dump();
  struct Case {
    const char* what;
    std::string body;
    httplib::Headers headers;
    const char* type;
    int status;
  } cases[] = {
      {"no cookie", good, {{"Origin", program.base}}, "application/json", 401},
      {"a foreign Host", good, {{"Cookie", cookie}, {"Origin", program.base}, {"Host", "evil.example"}},
       "application/json", 403},
      {"from another origin", good, {{"Cookie", cookie}, {"Origin", "http://evil.example"}}, "application/json", 403},
      {"not JSON", good, session(), "text/plain", 415},
      {"JSON of another form", json{{"solicitud", kRequest}}.dump(), session(), "application/json", 400},
      {"a request that is not a text", json{{"request", 29}}.dump(), session(), "application/json", 400},
      {"longer than 29", json{{"request", std::string(kRequest) + "X"}}.dump(), session(), "application/json", 400},
      {"a bad date", json{{"request", "01  01  PROM000814X000081631 "}}.dump(), session(), "application/json", 400},
      {"a date as year, month and day", json{{"request", "01  01  PROM2024010100081631 "}}.dump(), session(),
       "application/json", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = call(c.body, c.headers, c.type);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
  }
  // With an error code these calls do not throw when a path is missing. is_empty then returns
  // false, so the second check also requires the "web" folder to exist.
  std::error_code ec;
  EXPECT_FALSE(fs::exists(output() / "RRU.TXT", ec));
  EXPECT_TRUE(fs::is_empty(output() / "web", ec));
}

TEST_F(WebHostRoute, ACallGivesItsResponseAndItsFilesByIndex) {
  // The request is 29 characters: two fields of four, the grouping, two eight-digit day counts and
  // one more character. The counts differ by 181, the days from 1 January to 30 June 2024.
  auto r = call(json{{"request", kRequest}}.dump(), session());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const json answer = json::parse(r->body);
  EXPECT_EQ(answer["response"], 1);
  // Checked before the index is read below, because get<int>() throws on a null.
  ASSERT_TRUE(answer["result"].is_number()) << r->body;
  ASSERT_TRUE(answer["log"].is_number()) << r->body;
  auto result = client->Get(("/api/files/" + std::to_string(answer["result"].get<int>())).c_str(), {{"Cookie", cookie}});
  ASSERT_TRUE(result);
  // rfind with position 0 can match only at the start, so this tests how the file begins.
  EXPECT_EQ(result->body.rfind("EMPLEADO|DOCTO_IDENT|NOMBRE_COMPLETO|", 0), 0u);
  EXPECT_NE(result->body.find("|PROMEDIO MES||||||0|0|0|"), std::string::npos);  // the demo's average concept
  auto log = client->Get(("/api/files/" + std::to_string(answer["log"].get<int>())).c_str(), {{"Cookie", cookie}});
  ASSERT_TRUE(log);
  EXPECT_EQ(log->body.rfind(" Imprime Zelk:CptoProm 0001 ", 0), 0u) << log->body.substr(0, 200);
  EXPECT_TRUE(fs::exists(output() / "web" / "RptO_salpro91admin.txt"));

  // A grouping without concepts: response 2, no result, the log says why.
  r = call(json{{"request", "01  01  NADA0008145000081631 "}}.dump(), session());
  ASSERT_TRUE(r);
  const json refused = json::parse(r->body);
  EXPECT_EQ(refused["response"], 2);
  EXPECT_TRUE(refused["result"].is_null());
  ASSERT_TRUE(refused["log"].is_number());
  // The first call left this file, as checked above, so the refused one must have removed it: an
  // old result may not pass for the new call's.
  EXPECT_FALSE(fs::exists(output() / "web" / "RptO_salpro91admin.txt"));
}

TEST_F(WebHostRoute, OneCallAtATime) {
  constexpr int kCalls = 8;
  // Each thread writes only its own element and the counts are taken after every join, so no lock
  // is needed.
  int statuses[kCalls] = {};
  std::vector<std::thread> threads;
  for (int k = 0; k < kCalls; ++k)
    threads.emplace_back([&, k] {
      // A client of its own for each thread, since one shared client would send its requests one
      // after another and none would overlap.
      httplib::Client c("127.0.0.1", program.port);
      c.set_read_timeout(120, 0);
      auto r = c.Post("/api/webhost/salpro91", session(), json{{"request", kRequest}}.dump(), "application/json");
      // A call without a response becomes -1, which counts as neither done nor busy and so fails
      // the sum below.
      statuses[k] = r ? r->status : -1;
    });
  for (auto& t : threads) t.join();
  const int done = static_cast<int>(std::count(std::begin(statuses), std::end(statuses), 200));
  const int busy = static_cast<int>(std::count(std::begin(statuses), std::end(statuses), 409));
  // How many calls get through depends on timing, so only the bounds are fixed: at least one runs,
  // at least one meets it running, and all eight end as 200 or 409.
  EXPECT_GE(done, 1);
  EXPECT_GE(busy, 1);
  EXPECT_EQ(done + busy, kCalls);
}

}  // namespace
#endif
