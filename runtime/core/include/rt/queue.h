// Queues: in-memory ordered tables over a record type with a described layout. The code reads and
// writes the record buffer (`q.buffer`, the Q:FIELD of the payroll code) and moves it in and out of
// the rows: add at the end or in key order, get by position or by key, put back, delete, sort.
//
//   struct QLOC_t {
//     using Self = QLOC_t;
//     rt::CString<5> ANO, CONCEPTO;
//     rt::REAL VALOR = 0;
//     static const rt::RecordLayout& layout();   // {RT_F(ANO), RT_F(CONCEPTO), RT_F(VALOR)}
//   };
//   rt::Queue<QLOC_t> QLOC;
//   static const rt::Key<QLOC_t> by_key{&QLOC_t::ANO, rt::desc(&QLOC_t::CONCEPTO)};  // or {"QLOC:ANO", ...}
//   QLOC.clear();
//   QLOC.buffer.ANO = "2024";
//   if (QLOC.get(by_key)) { QLOC.buffer.VALOR += v; QLOC.put(); }
//   else { QLOC.buffer.VALOR = v; QLOC.add_sorted(by_key); }
//
// Keep keys in statics: a key is cheap to use but not to build.
//
// A queue belongs to one thread. A queue shared by all threads is a SharedQueue, used through with();
// one each window has its own copy of is a WindowQueue.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <cstdint>
#include <map>

#include "rt/global.h"
#include "rt/record.h"

namespace rt {

namespace detail {

template <class T>
int compare_values(const T& a, const T& b) {
  if constexpr (requires { a <=> b; }) {
    auto c = a <=> b;
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else {
    return a < b ? -1 : (b < a ? 1 : 0);
  }
}

// A field described through an accessor (group member, array element); the same operations as
// rt::field() over a plain member.
template <class R, class T, class Get>
FieldDesc accessor_field(std::string column, Get get) {
  FieldDesc f;
  f.column = std::move(column);
  f.info = ValueTraits<T>::info();
  auto cget = [get](const void* r) -> const T& { return get(*const_cast<R*>(static_cast<const R*>(r))); };
  f.get_text = [cget](const void* r) { return ValueTraits<T>::to_text(cget(r)); };
  f.set_text = [get](void* r, std::string_view s) {
    return ValueTraits<T>::from_text(get(*static_cast<R*>(r)), s);
  };
  f.get_real = [cget](const void* r) { return ValueTraits<T>::to_real(cget(r)); };
  f.set_real = [get](void* r, double d) { ValueTraits<T>::from_real(get(*static_cast<R*>(r)), d); };
  f.clear = [get](void* r) { ValueTraits<T>::clear(get(*static_cast<R*>(r))); };
  f.compare = [cget](const void* a, const void* b) { return compare_values(cget(a), cget(b)); };
  return f;
}

}  // namespace detail

// Groups inside a record are described flat: each member is a field of its own, named
// "GROUP:MEMBER", at its place in the field order.
//
// A member of a group kept as a nested struct: RT_GF(ORDEN, ORD_CNS) -> field "ORDEN:ORD_CNS".
template <class R, class G, class T>
FieldDesc group_field(const char* column, G R::*group, T G::*member) {
  return detail::accessor_field<R, T>(column, [group, member](R& r) -> T& { return (r.*group).*member; });
}
#define RT_GF(group, member)                                \
  ::rt::group_field<Self>(#group ":" #member, &Self::group, \
                          &std::remove_cvref_t<decltype(Self::group)>::member)

// The elements of an array kept as a group, one field each, named "GROUP:NAME":
//   std::array<REAL, 14> GRVAL;   // VAL1..VAL13, TOTAL
//   rt::group_array<Self>("GRVAL", &Self::GRVAL, {"VAL1", ..., "VAL13", "TOTAL"})
// The code reaches an element by number through the array itself (GRVAL[n - 1]) or through the
// queue's field by position.
template <class R, class T, std::size_t N>
std::vector<FieldDesc> group_array(const char* group, std::array<T, N> R::*array,
                                   std::initializer_list<const char*> names) {
  if (names.size() != N)
    throw std::invalid_argument(std::string("group ") + group + ": names do not match its size");
  std::vector<FieldDesc> out;
  out.reserve(N);
  std::size_t i = 0;
  for (const char* name : names) {
    out.push_back(detail::accessor_field<R, T>(std::string(group) + ":" + name,
                                               [array, i](R& r) -> T& { return (r.*array)[i]; }));
    ++i;
  }
  return out;
}

// Joins field lists in order: fields_of({RT_F(A), RT_F(B)}, rt::group_array<Self>(...), {RT_F(C)}).
inline std::vector<FieldDesc> fields_of(std::initializer_list<std::vector<FieldDesc>> parts) {
  std::vector<FieldDesc> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Marks one key field as descending: rt::desc(&R::ORD_CNS) or rt::desc("QCL:ORD_CNS").
template <class M>
struct Descending {
  M field;
};
template <class M>
Descending<M> desc(M field) {
  return {field};
}

// One field of a key: a member pointer or a field name (full name or column, any case), ascending
// unless wrapped in rt::desc(). Texts compare byte by byte with trailing blanks ignored, numbers by
// value. An unknown field name is a programming error and throws std::invalid_argument.
template <class R>
class KeyPart {
 public:
  template <class T>
  KeyPart(T R::*m) : KeyPart(m, false) {}  // NOLINT(implicit)
  template <class T>
  KeyPart(Descending<T R::*> d) : KeyPart(d.field, true) {}                         // NOLINT(implicit)
  KeyPart(const char* name) : KeyPart(std::string_view(name), false) {}             // NOLINT(implicit)
  KeyPart(std::string_view name) : KeyPart(name, false) {}                          // NOLINT(implicit)
  KeyPart(Descending<const char*> d) : KeyPart(std::string_view(d.field), true) {}  // NOLINT(implicit)

  int compare(const R& a, const R& b) const {
    int c = cmp_(a, b);
    return descending_ ? -c : c;
  }
  bool descending() const { return descending_; }
  // Equal ids name the same field in the same direction.
  const std::string& id() const { return id_; }

 private:
  template <class T>
  KeyPart(T R::*m, bool descending) : descending_(descending) {
    cmp_ = [m](const R& a, const R& b) { return detail::compare_values(a.*m, b.*m); };
    std::string bytes(sizeof(m), '\0');
    std::memcpy(bytes.data(), &m, sizeof(m));
    id_ = std::string("m:") + typeid(T).name() + ":" + bytes;
    if (descending_) id_ += ":d";
  }
  KeyPart(std::string_view name, bool descending) : descending_(descending) {
    int i = R::layout().index_of(name);
    if (i < 0) throw std::invalid_argument("queue key: no field " + std::string(name));
    const FieldDesc* f = &R::layout().at(static_cast<std::size_t>(i));
    cmp_ = [f](const R& a, const R& b) {
      int c = f->compare(&a, &b);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    id_ = "f:" + std::to_string(i) + (descending_ ? ":d" : "");
  }

  std::function<int(const R&, const R&)> cmp_;
  bool descending_ = false;
  std::string id_;
};

// A key of one or more fields, compared in order.
template <class R>
class Key {
 public:
  Key(std::initializer_list<KeyPart<R>> parts) : parts_(parts) {
    if (parts_.empty()) throw std::invalid_argument("queue key: no fields");
    for (auto& p : parts_) id_ += p.id() + "|";
  }
  // A key of one field: q.get(&R::CONCEPTO), q.get("QLOC:CONCEPTO"), q.sort(rt::desc(&R::CNS)).
  template <class T>
  Key(T R::*m) : Key({KeyPart<R>(m)}) {}  // NOLINT(implicit)
  template <class M>
  Key(Descending<M> d) : Key({KeyPart<R>(d)}) {}      // NOLINT(implicit)
  Key(const char* name) : Key({KeyPart<R>(name)}) {}  // NOLINT(implicit)

  int compare(const R& a, const R& b) const {
    for (auto& p : parts_)
      if (int c = p.compare(a, b)) return c;
    return 0;
  }
  bool same_order(const Key& o) const { return id_ == o.id_; }
  std::size_t size() const { return parts_.size(); }

 private:
  std::vector<KeyPart<R>> parts_;
  std::string id_;
};

// Outcome of the last queue operation.
enum class QueueError {
  None = 0,
  NotFound,   // no row at that position or with that key
  NoCurrent,  // put or delete without a current row
};
std::string_view queue_error_text(QueueError e);

template <class R>
class Queue {
 public:
  // The record buffer: what the code reads and writes between operations.
  R buffer{};

  std::size_t records() const { return rows_.size(); }
  // Position (1-based) of the row last added, read or written; 0 when there is none.
  std::size_t pointer() const { return pointer_; }
  QueueError error() const { return error_; }
  bool empty() const { return rows_.empty(); }

  // Texts blank (STRING) or empty (CSTRING), numbers 0. The rows stay.
  void clear() { clear_record(buffer); }

  // Adds a copy of the buffer after the last row.
  void add() {
    if (order_ && !rows_.empty() && order_->compare(rows_.back(), buffer) > 0) order_.reset();
    rows_.push_back(buffer);
    pointer_ = rows_.size();
    error_ = QueueError::None;
  }

  // Adds a copy of the buffer at its place in key order, after the rows with an equal key.
  void add_sorted(const Key<R>& key) {
    std::size_t at;
    if (sorted_by(key)) {
      auto it = std::upper_bound(rows_.begin(), rows_.end(), buffer,
                                 [&](const R& a, const R& b) { return key.compare(a, b) < 0; });
      at = static_cast<std::size_t>(it - rows_.begin());
    } else {
      at = 0;
      while (at < rows_.size() && key.compare(rows_[at], buffer) <= 0) ++at;
      if (rows_.empty())
        order_ = key;
      else if (!order_ || !order_->same_order(key))
        order_.reset();
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), buffer);
    pointer_ = at + 1;
    error_ = QueueError::None;
  }

  // Copies row `pos` (1-based) into the buffer. A missing row leaves the buffer and the pointer.
  bool get(std::size_t pos) {
    if (pos < 1 || pos > rows_.size()) return fail(QueueError::NotFound);
    buffer = rows_[pos - 1];
    pointer_ = pos;
    error_ = QueueError::None;
    return true;
  }

  // Copies the first row whose key fields equal the buffer's into the buffer.
  bool get(const Key<R>& key) {
    std::size_t pos = find(key);
    if (pos == 0) return fail(QueueError::NotFound);
    return get(pos);
  }
  // Position of the first row whose key equals the buffer's, 0 when none; buffer untouched.
  std::size_t find(const Key<R>& key) const {
    if (sorted_by(key)) {
      auto it = std::lower_bound(rows_.begin(), rows_.end(), buffer,
                                 [&](const R& a, const R& b) { return key.compare(a, b) < 0; });
      if (it != rows_.end() && key.compare(*it, buffer) == 0)
        return static_cast<std::size_t>(it - rows_.begin()) + 1;
      return 0;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (key.compare(rows_[i], buffer) == 0) return i + 1;
    return 0;
  }

  // Writes the buffer back over the current row.
  bool put() {
    if (pointer_ < 1 || pointer_ > rows_.size()) return fail(QueueError::NoCurrent);
    std::size_t i = pointer_ - 1;
    rows_[i] = buffer;
    if (order_ && ((i > 0 && order_->compare(rows_[i - 1], rows_[i]) > 0) ||
                   (i + 1 < rows_.size() && order_->compare(rows_[i], rows_[i + 1]) > 0)))
      order_.reset();
    error_ = QueueError::None;
    return true;
  }

  // Deletes the current row; afterwards there is no current row. The buffer keeps its values.
  bool erase() {
    if (pointer_ < 1 || pointer_ > rows_.size()) return fail(QueueError::NoCurrent);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
    pointer_ = 0;
    error_ = QueueError::None;
    return true;
  }

  // Stable sort: rows with equal keys keep their order.
  void sort(const Key<R>& key) {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const R& a, const R& b) { return key.compare(a, b) < 0; });
    order_ = key;
    pointer_ = 0;
    error_ = QueueError::None;
  }

  // Removes every row; the buffer keeps its values.
  void free() {
    rows_.clear();
    rows_.shrink_to_fit();
    order_.reset();
    pointer_ = 0;
    error_ = QueueError::None;
  }

  // Read access to the rows, for loops that do not move the buffer (1-based).
  const R& row(std::size_t pos) const {
    if (pos < 1 || pos > rows_.size()) throw std::out_of_range("queue row " + std::to_string(pos));
    return rows_[pos - 1];
  }
  const std::vector<R>& rows() const { return rows_; }

  // A buffer field by position (1-based, in layout order) or by name, seen as a variable.
  std::optional<FieldVar> field(std::size_t pos) {
    const auto& l = R::layout();
    if (pos < 1 || pos > l.size()) return std::nullopt;
    return FieldVar(l.at(pos - 1), &buffer);
  }
  std::optional<FieldVar> field(std::string_view name) {
    std::size_t n = field_number(name);
    if (n == 0) return std::nullopt;
    return field(n);
  }
  // 1-based position of a field, 0 when the record has none of that name.
  static std::size_t field_number(std::string_view name) {
    return static_cast<std::size_t>(R::layout().index_of(name) + 1);
  }
  static std::size_t field_count() { return R::layout().size(); }

 private:
  bool fail(QueueError e) {
    error_ = e;
    return false;
  }
  bool sorted_by(const Key<R>& key) const { return order_ && order_->same_order(key); }

  std::vector<R> rows_;
  std::size_t pointer_ = 0;
  QueueError error_ = QueueError::None;
  // The key the rows are known to stand in, so that keyed reads and inserts can search by halves.
  std::optional<Key<R>> order_;
};

// A queue shared by all threads (the module's queues): every use goes through with(), which holds
// the queue's lock for the whole step, so a get, the change of the buffer and the put that follows
// are one step that no other thread can split.
template <class R>
class SharedQueue {
 public:
  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(m_);
    return std::forward<F>(f)(q_);
  }
  template <class F>
  decltype(auto) with(F&& f) const {
    std::lock_guard lock(m_);
    return std::forward<F>(f)(static_cast<const Queue<R>&>(q_));
  }
  std::size_t records() const {
    std::lock_guard lock(m_);
    return q_.records();
  }
  void free() {
    std::lock_guard lock(m_);
    q_.free();
  }

 private:
  // Recursive, so a step may call a helper that takes the same queue again.
  mutable std::recursive_mutex m_;
  Queue<R> q_;
};

// A queue each window has its own copy of, as a window global (rt/global.h): a thread the runtime
// starts takes a copy of its starter's rows and buffer; a thread it did not start works on the
// process-wide copy. Used through with(), like a SharedQueue.
template <class R>
class WindowQueue final : public detail::Inherited {
 public:
  WindowQueue() { join_inheritance(); }
  ~WindowQueue() { leave_inheritance(); }
  WindowQueue(const WindowQueue&) = delete;
  WindowQueue& operator=(const WindowQueue&) = delete;

  template <class F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(m_);
    return std::forward<F>(f)(mine());
  }
  template <class F>
  decltype(auto) with(F&& f) const {
    std::lock_guard lock(m_);
    return std::forward<F>(f)(static_cast<const Queue<R>&>(mine()));
  }
  std::size_t records() const {
    std::lock_guard lock(m_);
    return mine().records();
  }
  void free() {
    std::lock_guard lock(m_);
    mine().free();
  }

  void inherit(std::uint64_t from, std::uint64_t to) override {
    if (to == 0) return;
    std::lock_guard lock(m_);
    Queue<R> copy = of(from);
    of(to) = std::move(copy);
  }
  void forget(std::uint64_t thread) override {
    std::lock_guard lock(m_);
    copies_.erase(thread);
  }

 private:
  Queue<R>& mine() const { return of(detail::window_thread()); }
  Queue<R>& of(std::uint64_t thread) const {
    if (thread == 0) return q_;
    auto it = copies_.find(thread);
    if (it == copies_.end()) it = copies_.emplace(thread, q_).first;
    return it->second;
  }

  mutable std::recursive_mutex m_;
  mutable Queue<R> q_;
  mutable std::map<std::uint64_t, Queue<R>> copies_;  // nodes stay put while others come and go
};

}  // namespace rt
