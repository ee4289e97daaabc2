// Compiled only where the build links cpp-httplib (ZELK_WEB_SERVER).
#ifdef ZELK_WEB_SERVER
#include "web_connections.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace host::web {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kDrainTime{2000};  // a refused request's rest is read and dropped
constexpr std::size_t kLongestChunkLine = 1024;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool parse_number(std::string_view s, int base, std::size_t& out) {
  if (s.empty() || s.size() > 15) return false;
  out = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                 : -1;
    if (d < 0) return false;
    out = out * static_cast<std::size_t>(base) + static_cast<std::size_t>(d);
  }
  return true;
}

// The most a connection keeps unread: a request as large as the limits allow, chunk lines included.
std::size_t longest_request(const ConnectionLimits& l) {
  return l.max_header + 4 * l.max_body + 2 * kLongestChunkLine;
}

void address_of(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
               : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ip.clear();
  port = 0;
  if (r != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

// Waits until `fd` can take more bytes, at most until `deadline`.
bool wait_writable(int fd, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (r > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    if (r < 0 && errno != EINTR) return false;
  }
}

// Sends all of `data` before `deadline`; false when the client did not take it in time.
bool send_all(int fd, const char* data, std::size_t size, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_writable(fd, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

RequestFrame frame_request(std::string_view in, const ConnectionLimits& limits) {
  RequestFrame f;
  auto refuse = [&f](int status) {
    f.state = RequestFrame::State::Refused;
    f.status = status;
    return f;
  };
  const std::size_t end = in.find("\r\n\r\n");
  if (end == std::string_view::npos) return in.size() > limits.max_header ? refuse(431) : f;
  if (end + 4 > limits.max_header) return refuse(431);
  const std::size_t body = end + 4;

  std::optional<std::size_t> length;
  bool chunked = false, other_coding = false;
  for (std::size_t pos = in.find("\r\n"); pos < end;) {
    const std::size_t start = pos + 2, eol = in.find("\r\n", start);
    std::string_view line = in.substr(start, eol - start);
    pos = eol;
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) return refuse(400);  // folded
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // the router refuses what it cannot read
    std::string_view raw_name = line.substr(0, colon);
    if (raw_name.find_first_of(" \t") != std::string_view::npos) return refuse(400);
    const std::string name = lower(raw_name);
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "content-length") {
      std::size_t n = 0;
      if (!parse_number(value, 10, n) || (length && *length != n)) return refuse(400);
      length = n;
    } else if (name == "transfer-encoding") {
      (lower(value) == "chunked" && !chunked ? chunked : other_coding) = true;
    } else if (name == "expect") {
      f.expects_continue = lower(value) == "100-continue";
    }
  }
  f.headers_done = true;
  if (other_coding) return refuse(501);
  if (chunked && length) return refuse(400);

  if (!chunked) {
    const std::size_t n = length.value_or(0);
    if (n > limits.max_body) return refuse(413);
    if (in.size() < body + n) return f;
    f.state = RequestFrame::State::Complete;
    f.length = body + n;
    return f;
  }
  // Chunks: the decoded size counts against the limit, the chunk lines against the connection's.
  std::size_t p = body, decoded = 0;
  for (;;) {
    if (p > longest_request(limits)) return refuse(413);
    const std::size_t eol = in.find("\r\n", p);
    if (eol == std::string_view::npos) return in.size() - p > kLongestChunkLine ? refuse(400) : f;
    std::string_view size_text = in.substr(p, eol - p);
    size_text = trim(size_text.substr(0, size_text.find(';')));
    std::size_t size = 0;
    if (!parse_number(size_text, 16, size)) return refuse(400);
    p = eol + 2;
    if (size == 0) {  // trailer lines up to an empty one
      for (;;) {
        const std::size_t e = in.find("\r\n", p);
        if (e == std::string_view::npos) return in.size() - p > limits.max_header ? refuse(431) : f;
        if (e == p) {
          f.state = RequestFrame::State::Complete;
          f.length = p + 2;
          return f;
        }
        p = e + 2;
        if (p > longest_request(limits)) return refuse(431);
      }
    }
    decoded += size;
    if (decoded > limits.max_body) return refuse(413);
    if (in.size() < p + size + 2) return f;
    if (in.compare(p + size, 2, "\r\n") != 0) return refuse(400);
    p += size + 2;
  }
}

struct Connections::Conn {
  int fd = -1;
  std::string in;            // bytes read and not yet served
  std::size_t length = 0;    // the whole request at the start of `in`, once framed
  int refusal = 0;           // the request was refused with this status
  Clock::time_point since;   // the first byte of the request being read, or when it went idle
  bool continued = false;    // "100 Continue" was sent for this request
  bool draining = false;     // answered and shut for writing: what still comes is dropped
  bool peer_done = false;    // the client sends nothing more
  int served = 0;
  explicit Conn(int s) : fd(s), since(Clock::now()) {}
  ~Conn() {
    if (fd >= 0) ::close(fd);
  }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
};

namespace {

// One whole request, read from memory; the answer goes to the socket within its time.
class RequestStream final : public httplib::Stream {
 public:
  RequestStream(int fd, std::string_view request, Clock::time_point deadline)
      : fd_(fd), request_(request), deadline_(deadline) {}
  using httplib::Stream::write;

  bool is_readable() const override { return pos_ < request_.size(); }
  bool is_writable() const override { return !failed_ && wait_writable(fd_, deadline_); }
  ssize_t read(char* ptr, size_t size) override {
    size = std::min(size, request_.size() - pos_);
    std::memcpy(ptr, request_.data() + pos_, size);
    pos_ += size;
    return static_cast<ssize_t>(size);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (failed_ || !send_all(fd_, ptr, size, deadline_)) {
      failed_ = true;
      return -1;
    }
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(fd_, false, ip, port); }
  socket_t socket() const override { return fd_; }
  bool failed() const { return failed_; }

 private:
  int fd_;
  std::string_view request_;
  std::size_t pos_ = 0;
  Clock::time_point deadline_;
  bool failed_ = false;
};

// Reads what the socket has; false when the client closed it or it failed.
bool read_available(int fd, std::string& into, std::size_t keep_at_most, bool drop) {
  char buf[16384];
  for (int rounds = 0; rounds < 16; ++rounds) {
    if (!drop && into.size() >= keep_at_most) return true;  // framing refuses it
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) {
      if (!drop) into.append(buf, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  return true;
}

}  // namespace

Connections::Connections(ConnectionLimits limits, Serve serve, Refusal refusal)
    : limits_(limits), serve_(std::move(serve)), refusal_(std::move(refusal)) {}

Connections::~Connections() {
  stop();
}

bool Connections::start(std::string& error) {
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    error = std::string("eventfd: ") + std::strerror(errno);
    return false;
  }
  poller_ = std::thread([this] { poll_loop(); });
  for (int i = 0; i < limits_.workers; ++i) workers_.emplace_back([this] { work_loop(); });
  return true;
}

void Connections::stop() {
  {
    std::lock_guard lock(m_);
    if (stopping_ && !poller_.joinable()) return;
    stopping_ = true;
  }
  work_.notify_all();
  wake();
  if (poller_.joinable()) poller_.join();
  for (auto& t : workers_)
    if (t.joinable()) t.join();
  workers_.clear();
  std::lock_guard lock(m_);
  incoming_.clear();
  queue_.clear();
  if (wake_fd_ >= 0) ::close(wake_fd_);
  wake_fd_ = -1;
}

void Connections::wake() {
  if (wake_fd_ < 0) return;
  std::uint64_t one = 1;
  ssize_t n = ::write(wake_fd_, &one, sizeof one);
  (void)n;  // a full counter already wakes the poller
}

void Connections::add(int fd) {
  if (fd < 0) return;
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  auto c = std::make_unique<Conn>(fd);
  {
    std::lock_guard lock(m_);
    if (stopping_) return;  // closed with c
    incoming_.push_back(std::move(c));
  }
  wake();
}

void Connections::park(std::unique_ptr<Conn> c) {
  {
    std::lock_guard lock(m_);
    if (stopping_) return;
    incoming_.push_back(std::move(c));
  }
  wake();
}

void Connections::ready(std::unique_ptr<Conn> c) {
  {
    std::lock_guard lock(m_);
    if (stopping_) return;
    queue_.push_back(std::move(c));
  }
  work_.notify_one();
}

void Connections::poll_loop() {
  std::vector<std::unique_ptr<Conn>> conns;
  std::vector<pollfd> fds;
  const std::size_t keep_at_most = longest_request(limits_) + 1;
  // Frames what `c` holds: a whole or refused request goes to the workers (true).
  auto dispatch = [&](std::unique_ptr<Conn>& c) {
    RequestFrame f = frame_request(c->in, limits_);
    if (f.state == RequestFrame::State::Incomplete) {
      if (f.headers_done && f.expects_continue && !c->continued) {
        static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        ssize_t n = ::send(c->fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        (void)n;  // a client that cannot take 25 bytes sends its body anyway or times out
        c->continued = true;
      }
      return false;
    }
    c->length = f.length;
    c->refusal = f.state == RequestFrame::State::Refused ? f.status : 0;
    ready(std::move(c));
    return true;
  };

  for (;;) {
    {
      std::lock_guard lock(m_);
      if (stopping_) break;
      for (auto& c : incoming_) conns.push_back(std::move(c));
      incoming_.clear();
    }
    // Returned connections may already hold their next request.
    for (auto it = conns.begin(); it != conns.end();) {
      if (!(*it)->draining && (*it)->length == 0 && !(*it)->in.empty() && dispatch(*it))
        it = conns.erase(it);
      else
        ++it;
    }
    // Too many open: the longest idle one goes first, else the one slowest with its request; a
    // client that just came keeps its connection.
    while (conns.size() > limits_.max_connections) {
      auto worst = conns.begin();
      for (auto it = conns.begin(); it != conns.end(); ++it) {
        const bool idle = (*it)->in.empty(), worst_idle = (*worst)->in.empty();
        if ((idle && !worst_idle) || (idle == worst_idle && (*it)->since < (*worst)->since)) worst = it;
      }
      conns.erase(worst);
    }

    const auto now = Clock::now();
    auto deadline_of = [&](const Conn& c) {
      return c.since + (c.draining ? kDrainTime : c.in.empty() ? limits_.idle_time : limits_.request_time);
    };
    auto next = now + std::chrono::seconds(5);
    fds.assign(1, pollfd{wake_fd_, POLLIN, 0});
    for (auto& c : conns) {
      fds.push_back(pollfd{c->fd, POLLIN, 0});
      next = std::min(next, deadline_of(*c));
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
    int r = ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1));
    if (r < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      ssize_t n = ::read(wake_fd_, &count, sizeof count);
      (void)n;
    }

    const auto after = Clock::now();
    std::vector<std::unique_ptr<Conn>> kept;
    kept.reserve(conns.size());
    for (std::size_t i = 0; i < conns.size(); ++i) {
      auto& c = conns[i];
      bool open = true;
      if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
        const bool was_idle = c->in.empty();
        open = read_available(c->fd, c->in, keep_at_most, c->draining);
        if (was_idle && !c->in.empty()) c->since = after;
        // A client that has sent its last request and closed its side still gets the answer.
        c->peer_done = !open;
        if (!c->draining && !c->in.empty() && dispatch(c)) continue;
      }
      if (open && after < deadline_of(*c)) kept.push_back(std::move(c));
      // otherwise closed: the client left, or it was too slow or idle too long
    }
    conns = std::move(kept);
  }
  conns.clear();
}

void Connections::work_loop() {
  for (;;) {
    std::unique_ptr<Conn> c;
    {
      std::unique_lock lock(m_);
      work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      c = std::move(queue_.front());
      queue_.pop_front();
    }
    serve_one(std::move(c));
  }
}

void Connections::serve_one(std::unique_ptr<Conn> c) {
  const auto deadline = Clock::now() + limits_.write_time;
  if (c->refusal) {
    // The answer, then what the client still sends is read and dropped for a while, so that it
    // reads the answer rather than a reset connection.
    std::string answer = refusal_(c->refusal);
    if (!send_all(c->fd, answer.data(), answer.size(), deadline) || c->peer_done) return;
    ::shutdown(c->fd, SHUT_WR);
    c->draining = true;
    c->in.clear();
    c->since = Clock::now();
    return park(std::move(c));
  }
  RequestStream stream(c->fd, std::string_view(c->in).substr(0, c->length), deadline);
  const bool last = ++c->served >= limits_.requests_per_connection;
  bool closed = false;
  const bool ok = serve_(stream, last, closed);
  const bool more = c->in.size() > c->length;  // a request sent right behind it
  if (!ok || closed || last || stream.failed() || (c->peer_done && !more)) return;  // closed with c
  c->in.erase(0, c->length);
  c->length = 0;
  c->continued = false;
  c->since = Clock::now();
  park(std::move(c));
}

}  // namespace host::web
#endif
