// The connections of the web server: one poller thread holds every open connection and reads
// each request whole (headers and body, within its limits and its time) before a worker of a
// small pool sees it. An idle or slow client holds a little memory, never a worker; a body over
// the limit is refused however it is sent (with a length or in chunks).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace httplib {
class Stream;
}

namespace host::web {

struct ConnectionLimits {
  std::size_t max_header = 16 * 1024;  // request line and headers
  std::size_t max_body = 64 * 1024;    // the body as the handler sees it (chunks decoded)
  std::chrono::milliseconds request_time{5000};  // from a request's first byte to its last
  std::chrono::milliseconds idle_time{10000};    // an open connection with no request
  std::chrono::milliseconds write_time{60000};   // to send one answer
  std::size_t max_connections = 128;
  int workers = 16;
  int requests_per_connection = 100;
};

// Where a request ends in the bytes read so far.
struct RequestFrame {
  enum class State { Incomplete, Complete, Refused };
  State state = State::Incomplete;
  std::size_t length = 0;         // Complete: the request's bytes
  int status = 0;                 // Refused: 400, 413, 431 or 501
  bool expects_continue = false;  // the headers are in and ask for "100 Continue"
  bool headers_done = false;
};
RequestFrame frame_request(std::string_view in, const ConnectionLimits& limits);

class Connections {
 public:
  // Answers one whole request read from `stream`; `closed` tells that the connection ends after it.
  // `last` is true for the last request this connection may make.
  using Serve = std::function<bool(httplib::Stream& stream, bool last, bool& closed)>;
  // The answer to a request refused before it was served: a whole HTTP response.
  using Refusal = std::function<std::string(int status)>;

  Connections(ConnectionLimits limits, Serve serve, Refusal refusal);
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  bool start(std::string& error);
  // Closes every connection; waits for the workers (an answer being written ends by its time).
  void stop();
  // A socket just accepted; it is ours from now on.
  void add(int fd);

 private:
  struct Conn;
  void poll_loop();
  void work_loop();
  void wake();
  void park(std::unique_ptr<Conn> c);   // poller thread
  void ready(std::unique_ptr<Conn> c);  // to the workers
  void serve_one(std::unique_ptr<Conn> c);

  ConnectionLimits limits_;
  Serve serve_;
  Refusal refusal_;
  int wake_fd_ = -1;
  std::thread poller_;
  std::vector<std::thread> workers_;

  std::mutex m_;
  std::condition_variable work_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Conn>> incoming_;  // for the poller: new and returning connections
  std::deque<std::unique_ptr<Conn>> queue_;      // for the workers: whole requests
};

}  // namespace host::web
