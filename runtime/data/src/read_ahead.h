// A cursor whose rows are read ahead on a worker thread while the caller uses them. It knows no
// engine: it steps an inner cursor of its own, on the caller's thread for the first rows (a small
// statement never starts a thread) and then on one worker that copies the rows into chunks.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "rt/data/backend.h"

namespace rt::data::detail {

// Rows stepped on the caller's thread before the worker starts.
inline constexpr int kReadAheadDirectRows = 256;
// A chunk closes at this many rows or once its texts pass this many bytes.
inline constexpr std::size_t kReadAheadChunkRows = 256;
inline constexpr std::size_t kReadAheadChunkBytes = 256 * 1024;
// Filled chunks waiting for the caller; the worker waits when this many are queued.
inline constexpr std::size_t kReadAheadQueuedChunks = 8;

// The worker's name, as the system shows its threads.
inline constexpr const char* kReadAheadThreadName = "rt-read-ahead";

struct ReadAheadHooks {
  // Ends a step in progress on the worker's thread; called from the caller's thread.
  std::function<void()> interrupt;
  // Called once the inner cursor is gone (the engine takes its connection back).
  std::function<void()> release;
};

// Column values of rows served from chunks convert as the engine's own accessors do between
// integers, reals and NULL. Near enough: a text read as an integer takes its leading digits, as a
// real what strtod reads (hex and "inf" too); a real read as a text has 15 significant digits.
std::unique_ptr<Cursor> make_read_ahead(std::unique_ptr<Cursor> inner, ReadAheadHooks hooks);

// Moves a cursor of make_read_ahead off its inner cursor (its release hook runs now): the rows read
// so far stay, the rest come from `replacement`, the same statement unbound, stepped past them.
void move_read_ahead(Cursor& read_ahead, std::unique_ptr<Cursor> replacement);

// Keeps a cursor of make_read_ahead stepping on the caller's thread: no worker starts for it.
void read_ahead_directly(Cursor& read_ahead);

}  // namespace rt::data::detail
