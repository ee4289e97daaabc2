#include "read_ahead.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace rt::data::detail {

namespace {

struct Cell {
  union {
    std::int64_t i;      // Integer
    double r;            // Real
    std::size_t offset;  // Text: where its bytes start in the chunk
  };
  std::uint32_t size;  // Text: its bytes (the engine's texts stay far under 4 GB)
  ValueType type;
};

// Rows copied out of the inner cursor; `last` tells what follows them: Row (a further chunk), End
// or Error (with `status`).
struct Chunk {
  std::vector<Cell> cells;  // row by row
  std::string bytes;
  std::size_t rows = 0;
  Step last = Step::Row;
  Status status;

  void clear() {
    cells.clear();
    if (bytes.capacity() > 4 * kReadAheadChunkBytes)
      std::string().swap(bytes);  // a chunk of huge texts does not keep its memory
    else
      bytes.clear();
    rows = 0;
    last = Step::Row;
    status = Status::success();
  }
};

std::int64_t real_to_int(double r) {
  if (!(r == r)) return 0;
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(r);
}

// The leading integer of a text: blanks, a sign, digits; held at the ends of the range.
std::int64_t text_to_int(std::string_view t) {
  std::size_t p = 0;
  while (p < t.size() && (t[p] == ' ' || t[p] == '\t' || t[p] == '\n' || t[p] == '\r')) ++p;
  bool negative = false;
  if (p < t.size() && (t[p] == '-' || t[p] == '+')) negative = t[p++] == '-';
  std::uint64_t v = 0;
  const std::uint64_t limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  for (; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p) {
    const auto d = static_cast<std::uint64_t>(t[p] - '0');
    if (v > (limit - d) / 10) return negative ? std::numeric_limits<std::int64_t>::min()
                                              : std::numeric_limits<std::int64_t>::max();
    v = v * 10 + d;
  }
  return negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

double text_to_real(std::string_view t) {
  const std::string s(t);
  return std::strtod(s.c_str(), nullptr);
}

std::string real_text(double r) {
  char buf[40];
  const int n = std::snprintf(buf, sizeof buf, "%.15g", r);
  std::string s(buf, static_cast<std::size_t>(n > 0 ? n : 0));
  if (s.find_first_of(".ni") != std::string::npos) return s;  // a point, or inf / nan
  const std::size_t e = s.find('e');
  s.insert(e == std::string::npos ? s.size() : e, ".0");
  return s;
}

class ReadAheadCursor final : public Cursor {
 public:
  ReadAheadCursor(std::unique_ptr<Cursor> inner, ReadAheadHooks hooks)
      : inner_(std::move(inner)),
        hooks_(std::move(hooks)),
        columns_(inner_->column_count()),
        parameters_(inner_->parameter_count()),
        texts_(static_cast<std::size_t>(columns_)) {}

  ~ReadAheadCursor() override {
    stop();
    inner_.reset();
    if (hooks_.release) hooks_.release();
  }

  // Bindings reach the statement while no worker steps it (before the first row or after reset).
  void bind_null(int i) override {
    if (!worker_.joinable()) inner_->bind_null(i);
  }
  void bind_text(int i, std::string_view v) override {
    if (!worker_.joinable()) inner_->bind_text(i, v);
  }
  void bind_real(int i, double v) override {
    if (!worker_.joinable()) inner_->bind_real(i, v);
  }
  void bind_int(int i, std::int64_t v) override {
    if (!worker_.joinable()) inner_->bind_int(i, v);
  }
  int parameter_count() const override { return parameters_; }

  Step step() override {
    if (!chunked_) {
      if (no_thread_ || direct_rows_ < kReadAheadDirectRows) return direct_step();
      start();
      if (!chunked_) return direct_step();
    }
    return from_chunks();
  }

  void reset() override {
    stop();
    inner_->reset();
    direct_rows_ = 0;
    stepped_ = 0;
    on_row_ = false;
    ended_ = false;
    after_skip_ = Step::Row;
    status_ = Status::success();
  }

  // The rows read so far stay; the rest come from `replacement`, the same statement prepared on
  // another connection, stepped past them. The engine's connection is given back at once.
  void move_to(std::unique_ptr<Cursor> replacement) {
    halt();
    if (!chunked_ && on_row_) {  // the caller's current row, kept as a chunk of one
      auto c = spare_chunk();
      copy_row(*c);
      ++c->rows;
      current_ = std::move(c);
      row_ = 0;
      next_row_ = 1;
      chunked_ = true;
    }
    inner_.reset();
    if (hooks_.release) hooks_.release();
    hooks_ = {};
    inner_ = std::move(replacement);
    no_thread_ = true;
    if (ended_) return;  // the statement had ended: nothing more to read
    for (long i = 0; i < stepped_; ++i) {
      const Step s = inner_->step();
      if (s != Step::Row) {
        after_skip_ = s;  // fewer rows there now: the walk ends here
        break;
      }
    }
  }

  void directly() { no_thread_ = true; }

  int column_count() const override { return columns_; }

  ValueType column_type(int i) override {
    if (!chunked_) return inner_->column_type(i);
    return cell(i) ? cell(i)->type : ValueType::Null;
  }
  ValueType column_value(int i, std::string_view& text) override {
    if (!chunked_) return inner_->column_value(i, text);
    const Cell* c = cell(i);
    if (!c) return ValueType::Null;
    if (c->type == ValueType::Text) text = std::string_view(current_->bytes).substr(c->offset, c->size);
    return c->type;
  }
  std::string_view column_text(int i) override {
    if (!chunked_) return inner_->column_text(i);
    const Cell* c = cell(i);
    if (!c) return {};
    switch (c->type) {
      case ValueType::Text:
        return std::string_view(current_->bytes).substr(c->offset, c->size);
      case ValueType::Integer: {
        std::string& t = texts_[static_cast<std::size_t>(i)];
        t = std::to_string(c->i);
        return t;
      }
      case ValueType::Real: {
        std::string& t = texts_[static_cast<std::size_t>(i)];
        t = real_text(c->r);
        return t;
      }
      case ValueType::Null:
        break;
    }
    return {};
  }
  double column_real(int i) override {
    if (!chunked_) return inner_->column_real(i);
    const Cell* c = cell(i);
    if (!c) return 0;
    switch (c->type) {
      case ValueType::Real:
        return c->r;
      case ValueType::Integer:
        return static_cast<double>(c->i);
      case ValueType::Text:
        return text_to_real(std::string_view(current_->bytes).substr(c->offset, c->size));
      case ValueType::Null:
        break;
    }
    return 0;
  }
  std::int64_t column_int(int i) override {
    if (!chunked_) return inner_->column_int(i);
    const Cell* c = cell(i);
    if (!c) return 0;
    switch (c->type) {
      case ValueType::Integer:
        return c->i;
      case ValueType::Real:
        return real_to_int(c->r);
      case ValueType::Text:
        return text_to_int(std::string_view(current_->bytes).substr(c->offset, c->size));
      case ValueType::Null:
        break;
    }
    return 0;
  }
  const Status& status() const override { return chunked_ ? status_ : inner_->status(); }

 private:
  // The current row's cell i; null outside a row or the columns.
  const Cell* cell(int i) const {
    if (!current_ || row_ >= current_->rows || i < 0 || i >= columns_) return nullptr;
    return &current_->cells[row_ * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(i)];
  }

  // No thread to be had: the rows go on being stepped on the caller's thread.
  void start() {
    stopping_.store(false);
    worker_done_.store(false);
    try {
      worker_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      no_thread_ = true;
      return;
    }
    chunked_ = true;
  }

  Step direct_step() {
    if (after_skip_ != Step::Row) return after_skip_;
    const Step s = inner_->step();
    on_row_ = s == Step::Row;
    if (on_row_) {
      ++stepped_;
      if (direct_rows_ < kReadAheadDirectRows) ++direct_rows_;
    } else {
      ended_ = true;
    }
    return s;
  }

  std::unique_ptr<Chunk> spare_chunk() {
    std::unique_ptr<Chunk> c;
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        c = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!c) c = std::make_unique<Chunk>();
    c->clear();
    return c;
  }

  // Stops the worker (woken from a full queue, its step interrupted) and drops the queued rows.
  void stop() {
    halt();
    chunked_ = false;
    if (current_) spare_.push_back(std::move(current_));
    while (!queue_.empty()) {
      spare_.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    row_ = 0;
    next_row_ = 0;
  }

  // Stops the worker; the queued rows stay.
  void halt() {
    if (worker_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
      }
      room_.notify_one();
      if (!worker_done_.load() && hooks_.interrupt) hooks_.interrupt();
      worker_.join();
    }
  }

  Step from_chunks() {
    for (;;) {
      if (current_) {
        if (next_row_ < current_->rows) {
          row_ = next_row_++;
          return Step::Row;
        }
        if (current_->last != Step::Row) {
          row_ = current_->rows;  // no row: columns read as NULL
          status_ = current_->status;
          return current_->last;
        }
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(current_));
      }
      if (!worker_.joinable() && queue_.empty()) {  // moved: the rest is read directly
        chunked_ = false;
        return direct_step();
      }
      std::unique_lock lock(mutex_);
      filled_.wait(lock, [this] { return !queue_.empty(); });
      current_ = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      room_.notify_one();
      next_row_ = 0;
    }
  }

  // The worker: fills chunks until the statement ends or it is stopped.
  void run() {
    pthread_setname_np(pthread_self(), kReadAheadThreadName);
    for (;;) {
      std::unique_ptr<Chunk> c = spare_chunk();
      const bool more = fill(*c);
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stopping_.load() || queue_.size() < kReadAheadQueuedChunks; });
      if (stopping_.load() || !more) worker_done_.store(true);
      if (stopping_.load()) return;
      stepped_ += static_cast<long>(c->rows);
      if (!more) ended_ = true;
      queue_.push_back(std::move(c));
      lock.unlock();
      filled_.notify_one();
      if (!more) return;
    }
  }

  // False once the statement has ended (End or Error recorded in the chunk).
  bool fill(Chunk& c) {
    while (c.rows < kReadAheadChunkRows && c.bytes.size() < kReadAheadChunkBytes) {
      if (stopping_.load(std::memory_order_relaxed)) return true;
      const Step s = inner_->step();
      if (s != Step::Row) {
        c.last = s;
        if (s == Step::Error) c.status = inner_->status();
        return false;
      }
      copy_row(c);
      ++c.rows;
    }
    return true;
  }

  // The inner cursor's current row, appended to the chunk's cells.
  void copy_row(Chunk& c) {
    for (int i = 0; i < columns_; ++i) {
      Cell cell;
      cell.i = 0;
      cell.size = 0;
      std::string_view text;
      cell.type = inner_->column_value(i, text);
      if (cell.type == ValueType::Integer) {
        cell.i = inner_->column_int(i);
      } else if (cell.type == ValueType::Real) {
        cell.r = inner_->column_real(i);
      } else if (cell.type == ValueType::Text) {
        cell.offset = c.bytes.size();
        cell.size = static_cast<std::uint32_t>(text.size());
        c.bytes.append(text);
      }
      c.cells.push_back(cell);
    }
  }

  std::unique_ptr<Cursor> inner_;  // the worker's alone while it runs
  ReadAheadHooks hooks_;
  const int columns_;
  const int parameters_;
  int direct_rows_ = 0;
  bool no_thread_ = false;
  long stepped_ = 0;      // rows of the inner statement the caller has or the queue holds
  bool on_row_ = false;   // stepping directly, the inner cursor is on a row
  bool ended_ = false;    // the inner statement's end (or error) was stepped to
  Step after_skip_ = Step::Row;  // moved, and the other connection had fewer rows
  bool chunked_ = false;  // rows come from chunks (the worker was started)
  Status status_;
  std::unique_ptr<Chunk> current_;
  std::size_t row_ = 0;       // the current row in current_
  std::size_t next_row_ = 0;  // the row the next step serves
  std::vector<std::string> texts_;  // numbers read as texts, one per column

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable filled_;  // a chunk was queued
  std::condition_variable room_;    // a chunk was taken, or stop
  std::deque<std::unique_ptr<Chunk>> queue_;
  std::vector<std::unique_ptr<Chunk>> spare_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> worker_done_{false};
};

}  // namespace

void read_ahead_directly(Cursor& read_ahead) {
  static_cast<ReadAheadCursor&>(read_ahead).directly();
}

std::unique_ptr<Cursor> make_read_ahead(std::unique_ptr<Cursor> inner, ReadAheadHooks hooks) {
  return std::make_unique<ReadAheadCursor>(std::move(inner), std::move(hooks));
}

void move_read_ahead(Cursor& read_ahead, std::unique_ptr<Cursor> replacement) {
  static_cast<ReadAheadCursor&>(read_ahead).move_to(std::move(replacement));
}

}  // namespace rt::data::detail
