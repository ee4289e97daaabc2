// Globals and shared queues used from many threads at once; ThreadSanitizer runs these.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

#include "rt/global.h"
#include "rt/queue.h"
#include "rt/registry.h"

namespace {

constexpr int kThreads = 12;
constexpr int kRounds = 400;

rt::Global<rt::CString<21>> GLO_MT_DESDE{"GLO:MT_DESDE"};
rt::Global<rt::LONG> GLO_MT_COUNT{"GLO:MT_COUNT"};
rt::ThreadGlobal<rt::CString<21>> GLO_MT_ACUMULADO{"GLO:MT_ACUMULADO"};
rt::ThreadGlobal<rt::LONG> GLO_MT_ROWS{"GLO:MT_ROWS", 5};

// What a writer stores: a whole value is always one writer's, never a mix of two.
std::string value_of(int thread, int round) {
  return "t" + std::to_string(thread) + "-" + std::to_string(round) + "-ñáéíóú";  // cut at 20
}
bool is_whole_value(const std::string& v) {
  if (v.empty()) return true;
  std::size_t a = v.find('-'), b = v.find('-', a + 1);
  if (v[0] != 't' || a == v.npos || b == v.npos) return false;
  int t = std::stoi(v.substr(1, a - 1)), r = std::stoi(v.substr(a + 1, b - a - 1));
  return rt::CString<21>(value_of(t, r)).str() == v;
}

TEST(GlobalsMT, SharedGlobalsAreNeverTornAndUpdatesAreNotLost) {
  GLO_MT_DESDE = "";
  GLO_MT_COUNT = 0;
  rt::Variable* by_name = rt::Registry::global().find("glo:mt_desde");
  ASSERT_EQ(by_name, &GLO_MT_DESDE);
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        if (r % 2 == 0)
          GLO_MT_DESDE = value_of(t, r);
        else
          by_name->set_text(value_of(t, r));  // a window writing through its bound name
        if (!is_whole_value(GLO_MT_DESDE.get().str())) ++torn;
        if (!is_whole_value(by_name->text())) ++torn;
        GLO_MT_COUNT.update([](rt::LONG& n) { ++n; });
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(GLO_MT_COUNT.get(), kThreads * kRounds);
  EXPECT_LE(rt::char_count(GLO_MT_DESDE.get().view()), 20u);
}

TEST(GlobalsMT, EachThreadSeesItsOwnThreadGlobal) {
  rt::Variable* by_name = rt::Registry::global().find("GLO:MT_ACUMULADO");
  ASSERT_EQ(by_name, &GLO_MT_ACUMULADO);
  std::barrier sync(kThreads);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      if (GLO_MT_ACUMULADO.get().str() != "" || GLO_MT_ROWS.get() != 5)
        ++wrong;  // starts from the initial value
      for (int r = 0; r < kRounds; ++r) {
        GLO_MT_ACUMULADO = value_of(t, r);
        GLO_MT_ROWS.ref() += 1;
        if (r == kRounds / 2) sync.arrive_and_wait();  // every thread has written its own by now
        if (GLO_MT_ACUMULADO.get().str() != rt::CString<21>(value_of(t, r)).str()) ++wrong;
        if (by_name->text() != rt::CString<21>(value_of(t, r)).str()) ++wrong;
      }
      if (GLO_MT_ROWS.get() != 5 + kRounds) ++wrong;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  // The main thread's copy was never touched by the others.
  EXPECT_EQ(GLO_MT_ROWS.get(), 5);
}

struct Monthly {
  using Self = Monthly;
  rt::String<20> CAMPOT;
  rt::String<4> CONCEPTO;
  std::array<rt::REAL, 14> GRVAL{};
  static const rt::RecordLayout& layout() {
    static const rt::RecordLayout l{
        "QRC",
        rt::fields_of({{RT_F(CAMPOT), RT_F(CONCEPTO)},
                       rt::group_array<Self>("GRVAL", &Self::GRVAL,
                                             {"VAL1", "VAL2", "VAL3", "VAL4", "VAL5", "VAL6", "VAL7", "VAL8",
                                              "VAL9", "VAL10", "VAL11", "VAL12", "VAL13", "TOTAL"})})};
    return l;
  }
};

TEST(GlobalsMT, SharedQueueAccumulatesFromManyThreads) {
  // The monthly statistics step (look up by key, add or sum and put back) as one locked step.
  static rt::SharedQueue<Monthly> QRC;
  QRC.free();
  const rt::Key<Monthly> key{&Monthly::CAMPOT, &Monthly::CONCEPTO};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        int month = r % 13;
        QRC.with([&](rt::Queue<Monthly>& q) {
          q.clear();
          q.buffer.CAMPOT = "AREA" + std::to_string((t + r) % 7);
          q.buffer.CONCEPTO = std::to_string(r % 3);
          if (q.get(key)) {
            q.buffer.GRVAL[month] += 1;
            q.buffer.GRVAL[13] += 1;
            q.put();
          } else {
            q.buffer.GRVAL[month] = 1;
            q.buffer.GRVAL[13] = 1;
            q.add_sorted(key);
          }
        });
        if (r % 50 == 0) (void)QRC.records();
      }
    });
  for (auto& th : threads) th.join();
  QRC.with([&](const rt::Queue<Monthly>& q) {
    EXPECT_EQ(q.records(), 7u * 3u);
    double total = 0;
    for (auto& row : q.rows()) {
      double months = 0;
      for (int m = 0; m < 13; ++m) months += row.GRVAL[m];
      EXPECT_EQ(months, row.GRVAL[13]);
      total += row.GRVAL[13];
    }
    EXPECT_EQ(total, kThreads * kRounds);
    for (std::size_t i = 2; i <= q.records(); ++i) EXPECT_LT(key.compare(q.row(i - 1), q.row(i)), 0);
  });
  QRC.free();
  EXPECT_EQ(QRC.records(), 0u);
}

TEST(GlobalsMT, FirstFillOfASharedListHappensOnce) {
  // Two selection lists opening at once must not both fill the fixed list.
  static rt::SharedQueue<Monthly> QCLE;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      QCLE.with([](rt::Queue<Monthly>& q) {
        if (q.records() > 0) return;
        for (const char* s : {"Bueno", "Malo", "Regular"}) {
          q.clear();
          q.buffer.CAMPOT = s;
          q.add();
        }
      });
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(QCLE.records(), 3u);
}

}  // namespace
