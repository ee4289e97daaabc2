// Compiled only where the build links cpp-httplib (ZELK_WEB_SERVER).
#ifdef ZELK_WEB_SERVER
#include "web_server.h"

#include <httplib.h>
#include <sys/random.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "web_connections.h"

namespace host::web {

// httplib routes and answers; the connections are ours (web_connections.h): an accepted socket
// is handed over at once, and each whole request comes back to be answered.
class RoutedServer final : public httplib::Server {
 public:
  Connections* connections = nullptr;
  // Lets the connection layer run httplib's process_request, which is not public, on a request it
  // has already read.
  bool serve(httplib::Stream& stream, bool last, bool& closed) {
    return process_request(stream, last, closed, nullptr);
  }

 private:
  // httplib calls this for an accepted socket. The socket now belongs to the connection layer, so
  // it is neither read nor closed here.
  bool process_and_close_socket(socket_t sock) override {
    connections->add(sock);
    return true;
  }
};

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kCookie = "zelk_session";
// Both the upper bound of the wait parameter and the wait used when it is absent.
constexpr long kLongestWaitMs = 25000;
// Long polls beyond this many wait at most a second, so that they leave workers for the rest.
constexpr int kMostWaiting = 8;
constexpr long kShortWaitMs = 1000;

// The accept loop runs the hand-over itself: it only passes the socket on.
struct InlineQueue final : httplib::TaskQueue {
  // Runs on the accepting thread, so anything slow in fn would hold up new connections.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

const httplib::Headers& security_headers() {
  static const httplib::Headers h = {
      {"Content-Security-Policy",
       "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
       "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "no-referrer"},
      {"Cache-Control", "no-store"},
  };
  return h;
}

// A request refused before it reached the router; the connection closes after it.
std::string refusal(int status) {
  // These defaults serve 400 and any status without a branch below; the number sent is still the
  // one passed in.
  const char* reason = "Bad Request";
  const char* why = "petición no válida";
  if (status == 413) {
    reason = "Payload Too Large";
    why = "la petición pasa de 64 KiB";
  } else if (status == 431) {
    reason = "Request Header Fields Too Large";
    why = "las cabeceras de la petición son demasiado grandes";
  } else if (status == 501) {
    reason = "Not Implemented";
    why = "codificación de la petición no admitida";
  }
  std::string body = nlohmann::json{{"error", why}}.dump();
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  // This text goes out without passing through httplib, so its default headers have to be written
  // by hand.
  for (auto& [name, value] : security_headers()) out += name + ": " + value + "\r\n";
  out += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
  return out;
}

// Compares without stopping at the first difference, so the time taken does not tell how many
// leading characters matched. Empty strings never match, which makes a missing cookie fail.
bool same_secret(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Returns the first cookie with that name, or an empty string. With "a=1; zelk_session=ab", the
// first part "a=1" does not match, pos moves to 4, the leading blank is dropped from the next
// part, and "ab" is returned.
std::string cookie_value(const httplib::Request& req, const std::string& name) {
  std::string all = req.get_header_value("Cookie");
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find(';', pos);
    if (end == std::string::npos) end = all.size();
    std::string part = all.substr(pos, end - pos);
    std::size_t start = part.find_first_not_of(' ');
    if (start != std::string::npos) part = part.substr(start);
    // The character after the name must be "=", so "zelk_session2=x" is not taken for
    // zelk_session.
    if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
      return part.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

void refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(json{{"error", why}}.dump(), "application/json");
}

void reply(httplib::Response& res, const Outcome& out) {
  if (out.status == 200)
    res.set_content("{\"ok\":true}", "application/json");
  else
    refuse(res, out.status, out.error);
}

// An empty result means the file is not served: the constructor skips such files.
std::string content_type(const fs::path& p) {
  std::string ext = p.extension().string();
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  return {};
}

bool simple_name(const std::string& s) {
  if (s.empty() || s[0] == '.') return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

// A name for Content-Disposition: letters, digits and ._- only.
std::string download_name(const std::string& path) {
  // Replaces byte by byte, so "informe 1.pdf" becomes "informe_1.pdf", and no quote or line break
  // can reach the header built from it.
  std::string out;
  for (char c : fs::path(path).filename().string())
    out += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
  return out.empty() ? "archivo" : out;
}

// With exceptions turned off, bad JSON comes back as a discarded value, which the caller must test
// for.
json parse_body(const httplib::Request& req) {
  return json::parse(req.body, nullptr, false);
}

}  // namespace

// The result has 64 characters, two for each byte: 0xaf gives "af". getrandom may deliver fewer
// bytes than asked or be interrupted by a signal, hence the loop; any other failure gives an empty
// string, which start() treats as an error.
std::string random_hex32() {
  unsigned char bytes[32];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return {};
    }
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

// Files changed on disk later are not noticed. A folder that cannot be opened leaves the map
// empty, and start() then reports the missing index.html.
WebServer::WebServer(WebDisplay& display, const std::string& assets) : display_(display) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(assets, ec)) {
    std::string name = e.path().filename().string(), type = content_type(e.path());
    if (!e.is_regular_file(ec) || !simple_name(name) || type.empty()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    assets_[name] = {type, s.str()};
  }
}

WebServer::~WebServer() {
  stop();
}

bool WebServer::allowed_host(const std::string& host) const {
  std::string port = ":" + std::to_string(port_);
  return host == "127.0.0.1" + port || host == "localhost" + port || host == "[::1]" + port;
}

std::string WebServer::url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + token_;
}

bool WebServer::start(std::string& error) {
  token_ = random_hex32();
  // Two separate secrets: the token appears in the printed address, while the session value is
  // sent only in the cookie.
  session_ = random_hex32();
  if (token_.empty() || session_.empty()) {
    error = "no se pudo obtener un número aleatorio del sistema";
    return false;
  }
  if (!assets_.count("index.html")) {
    error = "no se encuentra la interfaz web (index.html)";
    return false;
  }
  ConnectionLimits limits;
  limits.max_body = kMaxBody;
  server_ = std::make_unique<RoutedServer>();
  // The two objects need each other: the connections call back into server_, and the server holds
  // a plain pointer to the connections. Both links must be in place before the listening thread
  // starts.
  connections_ = std::make_unique<Connections>(
      limits,
      [this](httplib::Stream& s, bool last, bool& closed) { return server_->serve(s, last, closed); },
      refusal);
  server_->connections = connections_.get();
  server_->new_task_queue = [] { return new InlineQueue; };
  server_->set_payload_max_length(kMaxBody);
  server_->set_keep_alive_max_count(static_cast<std::size_t>(limits.requests_per_connection));
  server_->set_keep_alive_timeout(
      std::chrono::duration_cast<std::chrono::seconds>(limits.idle_time).count());
  server_->set_default_headers(security_headers());
  // Handlers are registered before the thread exists, so the routing tables need no lock.
  routes();
  // Binding here rather than in the thread means port_ is known when start() returns; url() and
  // allowed_host() depend on it.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0 || !connections_->start(error)) {
    if (port_ <= 0) error = "no se pudo abrir un puerto en 127.0.0.1";
    server_.reset();
    connections_.reset();
    return false;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  return true;
}

// The listening thread is joined before the connections stop, so no socket is handed to a stopped
// layer. The connections stop before server_ is released, because their callback uses it. A second
// call, such as the destructor's, finds server_ null and returns.
void WebServer::stop() {
  if (!server_) return;
  display_.shutdown();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  connections_->stop();
  server_.reset();
  connections_.reset();
}

void WebServer::routes() {
  using Handled = httplib::Server::HandlerResponse;
  // Runs before route matching, so its checks also cover the extra routes. Handled ends the
  // request with the answer set here; Unhandled passes it on to the routes.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    std::string host = req.get_header_value("Host");
    if (!allowed_host(host)) {
      refuse(res, 403, "Host no permitido");
      return Handled::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      // A missing Origin reads as an empty string and is refused too.
      if (req.get_header_value("Origin") != "http://" + host) {
        refuse(res, 403, "origen no permitido");
        return Handled::Handled;
      }
      // Only the start is compared, so "application/json; charset=utf-8" is accepted.
      if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        refuse(res, 415, "se esperaba JSON");
        return Handled::Handled;
      }
    }
    if (req.path == "/" && req.has_param("token")) {
      // The token is exchanged for the cookie once; a browser that has the cookie just goes on.
      const bool session = same_secret(cookie_value(req, kCookie), session_);
      // A HEAD request does not count as presenting the token, so it cannot use it up.
      const bool token = req.method == "GET" && same_secret(req.get_param_value("token"), token_);
      bool exchanged = false;
      if (token) {
        // The test and the change happen under one lock, so of two simultaneous requests with the
        // token only one receives the cookie.
        std::lock_guard lock(token_m_);
        exchanged = !token_used_;
        token_used_ = true;
      }
      if (!exchanged && !session) {
        refuse(res, 403,
               token ? "esta dirección ya se usó: siga en la pestaña donde la abrió, o vuelva a iniciar zelk"
                     : "token no válido");
        return Handled::Handled;
      }
      // The redirect takes the token out of the address the browser shows. A browser that already
      // has the session gets the redirect without a new cookie.
      res.status = 303;
      res.set_header("Location", "/");
      if (exchanged)
        res.set_header("Set-Cookie",
                       std::string(kCookie) + "=" + session_ + "; HttpOnly; SameSite=Strict; Path=/");
      return Handled::Handled;
    }
    if (!same_secret(cookie_value(req, kCookie), session_)) {
      refuse(res, 401, "sesión no válida: abra la dirección que mostró zelk");
      return Handled::Handled;
    }
    return Handled::Unhandled;
  });

  // assets_ is filled in the constructor and only read afterwards, so concurrent requests need no
  // lock. Names are looked up in the map and never reach the file system.
  auto serve_asset = [this](const std::string& name, httplib::Response& res) {
    auto a = assets_.find(name);
    if (a == assets_.end()) return refuse(res, 404, "no existe");
    res.set_content(a->second.bytes, a->second.type);
  };
  server_->Get("/", [serve_asset](const httplib::Request&, httplib::Response& res) {
    serve_asset("index.html", res);
  });
  server_->Get(R"(/static/([^/]+))", [serve_asset](const httplib::Request& req, httplib::Response& res) {
    serve_asset(req.matches[1].str(), res);
  });

  server_->Get("/api/state", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(display_.state().dump(), "application/json");
  });
  server_->Get("/api/events", [this](const httplib::Request& req, httplib::Response& res) {
    std::uint64_t after = 0;
    long wait = kLongestWaitMs;
    try {
      // Text that is not a number and a number out of range both throw and give 400. The wait is
      // clamped instead: 60000 becomes 25000 and -5 becomes 0.
      if (req.has_param("after")) after = std::stoull(req.get_param_value("after"));
      if (req.has_param("wait"))
        wait = std::clamp(std::stol(req.get_param_value("wait")), 0L, kLongestWaitMs);
    } catch (const std::exception&) {
      return refuse(res, 400, "parámetro no válido");
    }
    // Counts this request for as long as the handler runs; the destructor lowers the count on
    // every way out, exceptions included.
    struct Waiting {
      std::atomic<int>& n;
      int before;
      explicit Waiting(std::atomic<int>& count) : n(count), before(count++) {}
      ~Waiting() { --n; }
    } waiting(waiting_);
    // before excludes this request: with eight already waiting it is 8, so the ninth waits at most
    // one second.
    if (waiting.before >= kMostWaiting) wait = std::min(wait, kShortWaitMs);
    res.set_content(display_.events_after(after, std::chrono::milliseconds(wait)).dump(), "application/json");
  });
  // Wraps an action taking the request and its parsed body into a route handler, so that bad JSON
  // is answered with 400 before the action runs and its Outcome becomes the reply.
  auto with_body = [](auto act) {
    return [act](const httplib::Request& req, httplib::Response& res) {
      json body = parse_body(req);
      if (body.is_discarded()) return refuse(res, 400, "JSON no válido");
      reply(res, act(req, body));
    };
  };
  server_->Post("/api/input",
                with_body([this](const httplib::Request&, const json& b) { return display_.input(b); }));
  server_->Post("/api/answer",
                with_body([this](const httplib::Request&, const json& b) { return display_.answer(b); }));
  // At most 18 digits always fit in 64 bits, so the conversion cannot overflow; the digit limits
  // in the other patterns serve the same purpose.
  server_->Post(R"(/api/preview/(\d{1,18})/action)",
                with_body([this](const httplib::Request& req, const json& b) {
                  return display_.preview_action(std::stoull(req.matches[1].str()), b);
                }));
  server_->Get(R"(/api/preview/(\d{1,18})/page/(\d{1,6})\.png)", [this](const httplib::Request& req,
                                                                        httplib::Response& res) {
    std::string png;
    Outcome out = display_.preview_page(std::stoull(req.matches[1].str()), std::stoi(req.matches[2].str()),
                                        png, std::chrono::seconds(60));
    if (out.status != 200) return refuse(res, out.status, out.error);
    res.set_content(png, "image/png");
  });
  // The pages as one PDF, shown by the browser's own viewer, which prints it. The viewer embeds the
  // document, so this answer alone allows an object from this origin.
  server_->Get(R"(/api/preview/(\d{1,18})/document\.pdf)", [this](const httplib::Request& req,
                                                                  httplib::Response& res) {
    std::string pdf;
    Outcome out = display_.preview_pdf(std::stoull(req.matches[1].str()), pdf, std::chrono::seconds(120));
    if (out.status != 200) return refuse(res, out.status, out.error);
    // set_header adds a header rather than replacing it. Without the erase, both policies would be
    // sent and the browser would enforce both, so the default object-src 'none' would still block
    // the viewer.
    res.headers.erase("Content-Security-Policy");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; object-src 'self'; frame-ancestors 'none'");
    res.set_header("Content-Disposition", "inline; filename=\"informe.pdf\"");
    res.set_content(pdf, "application/pdf");
  });

  server_->Get("/api/files", [](const httplib::Request&, httplib::Response& res) {
    json files = json::array();
    auto all = WebDisplay::run_files();
    // The index is the position in run_files(), the same number that /api/files/<index> takes.
    for (std::size_t i = 0; i < all.size(); ++i)
      files.push_back({{"index", i}, {"name", download_name(all[i])}});
    res.set_content(files.dump(), "application/json");
  });
  server_->Get(R"(/api/files/(\d{1,9}))", [](const httplib::Request& req, httplib::Response& res) {
    auto all = WebDisplay::run_files();
    std::size_t i = std::stoul(req.matches[1].str());
    if (i >= all.size()) return refuse(res, 404, "no existe");
    std::error_code ec;
    // The list records what was written, but the file may have been moved or deleted since.
    if (!fs::is_regular_file(all[i], ec)) return refuse(res, 404, "el archivo ya no existe");
    std::ifstream in(all[i], std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    // Sent as an attachment of a generic type, so the browser saves the file instead of displaying
    // it.
    res.set_header("Content-Disposition", "attachment; filename=\"" + download_name(all[i]) + "\"");
    res.set_content(s.str(), "application/octet-stream");
  });
  // Added last: httplib tries routes in the order they were registered, so the server's own win
  // where patterns overlap.
  if (extra_routes_) extra_routes_(*server_);
}

}  // namespace host::web
#endif
