// The HTTP side of the web Display: serves the front end and the API on 127.0.0.1 only.
//
// Every request must carry the session cookie, got by opening the printed address once (its
// per-run token is exchanged for the cookie a single time), and a Host header naming this loopback
// address; every POST must come from this origin. Bodies over kMaxBody are refused however they
// are sent. Requests are read whole by the connection layer (web_connections.h) before a worker
// answers them. Files come only from the front end's folder, read once at start, and from the
// files this run wrote (by index).
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "web_display.h"

namespace httplib {
class Server;
}

namespace host::web {

class Connections;
class RoutedServer;

inline constexpr std::size_t kMaxBody = 64 * 1024;

// 32 random bytes as hex, from the kernel's generator; empty when it fails.
std::string random_hex32();

class WebServer {
 public:
  // `assets`: the front end's folder; its regular files are read now and served by name.
  WebServer(WebDisplay& display, const std::string& assets);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens on 127.0.0.1 at a free port; false with the reason.
  bool start(std::string& error);
  void stop();
  int port() const { return port_; }
  // The address to open: http://127.0.0.1:<port>/?token=<token>
  std::string url() const;
  // Routes of other parts of the host, added at start() after the server's own, behind the same
  // checks.
  void add_routes(std::function<void(httplib::Server&)> add) { extra_routes_ = std::move(add); }

 private:
  struct Asset {
    std::string type, bytes;
  };
  void routes();
  bool allowed_host(const std::string& host) const;

  WebDisplay& display_;
  std::map<std::string, Asset> assets_;  // "index.html" -> its bytes
  std::unique_ptr<RoutedServer> server_;
  std::unique_ptr<Connections> connections_;
  std::thread thread_;
  int port_ = 0;
  std::string token_, session_;
  std::mutex token_m_;
  bool token_used_ = false;      // the token opens one session only
  std::atomic<int> waiting_{0};  // long polls waiting now
  std::function<void(httplib::Server&)> extra_routes_;
};

}  // namespace host::web
