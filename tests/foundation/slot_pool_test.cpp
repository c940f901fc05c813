// Slot pools while pools prepare their next block ahead: every slot handed
// out is its own, keeps what its owner wrote, and the pool goes back to one
// block when its objects are gone, as without the scope.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/qeSanitized.h"
#include "foundation/qeSlotPool.h"

namespace qeTest {
namespace {

using qeLibrary::qeSlotPool;
using qeLibrary::qeSlotPoolsAhead;

constexpr size_t kSlot = 200;

void Stamp(void* slot, size_t i) { std::memset(slot, static_cast<int>(i % 251), kSlot); }

bool Stamped(const void* slot, size_t i) {
  const auto* bytes = static_cast<const unsigned char*>(slot);
  return std::all_of(bytes, bytes + kSlot, [&](unsigned char b) { return b == i % 251; });
}

// Enough slots for blocks of every size up to several megabytes, filled as
// they come (a block being prepared must never be one handed out), then
// given back and taken again past the block the pool keeps: the kept
// block's end is where its slots end, whatever its size. Spares of 2 MB
// and more are whole huge pages: a bound between two steps of 2 MB, and
// one under, take the other ways.
TEST(SlotPool, SlotsStayTheirsWhileBlocksArePreparedAhead) {
  struct Case {
    bool ahead;
    size_t count;
    size_t bound;
  };
  constexpr size_t kMB = size_t{1} << 20;
  for (const Case& c : {Case{true, 60000, 4 * kMB}, Case{true, 60000, 3 * kMB}, Case{true, 30000, kMB},
                        Case{false, 5000, 0}, Case{true, 10, 4 * kMB}}) {
    SCOPED_TRACE(c.count);
    SCOPED_TRACE(c.bound);
    qeSlotPool pool(kSlot, 8);
    std::vector<void*> slots;
    {
      std::optional<qeSlotPoolsAhead> ahead;
      if (c.ahead) ahead.emplace(c.bound);
      for (size_t i = 0; i < c.count; ++i) {
        slots.push_back(pool.Take(kSlot));
        Stamp(slots.back(), i);
      }
      // Megabytes of slots: the pool holds a spare while the scope lasts.
      if (!qeLibrary::kSanitizedBuild && c.ahead && c.count * kSlot > (size_t{1} << 20)) {
        EXPECT_GT(pool.GetSpareBytes(), 0u);
      }
    }
    // The spare made ahead is gone with the scope.
    EXPECT_EQ(pool.GetSpareBytes(), 0u);
    for (size_t i = 0; i < slots.size(); ++i) ASSERT_TRUE(Stamped(slots[i], i)) << i;
    std::vector<void*> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
      ASSERT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]), static_cast<ptrdiff_t>(kSlot));
    EXPECT_EQ(pool.GetLive(), c.count);
    for (void* slot : slots) pool.Give(slot, kSlot);
    EXPECT_EQ(pool.GetLive(), 0u);
    if (!qeLibrary::kSanitizedBuild) {
      EXPECT_EQ(pool.GetBlockCount(), 1u);
    }
    // Again, beyond the kept block.
    slots.clear();
    for (size_t i = 0; i < c.count; ++i) {
      slots.push_back(pool.Take(kSlot));
      Stamp(slots.back(), i + 1);
    }
    for (size_t i = 0; i < slots.size(); ++i) ASSERT_TRUE(Stamped(slots[i], i + 1)) << i;
    for (void* slot : slots) pool.Give(slot, kSlot);
    EXPECT_EQ(pool.GetLive(), 0u);
  }
}

// Four threads taking slots at once while a pool prepares its spare (the
// pool's lock and the preparing thread meet), with a second scope opened
// inside the first, or with a scope of each thread's own, so that the last
// to end frees the spares while others still take slots: every slot is
// its own and keeps its bytes, and the pool lets its blocks go as without
// the scopes.
TEST(SlotPool, SlotsTakenByFourThreadsWhileBlocksArePreparedAhead) {
  constexpr size_t kCount = 40000;
  for (const bool scopePerThread : {false, true}) {
    SCOPED_TRACE(scopePerThread);
    qeSlotPool pool(kSlot, 8);
    std::vector<void*> slots(kCount);
    {
      std::optional<qeSlotPoolsAhead> ahead, second;
      if (!scopePerThread) {
        ahead.emplace();
        second.emplace();
      }
      std::vector<std::thread> workers;
      for (size_t part = 0; part < 4; ++part)
        workers.emplace_back([&, part] {
          std::optional<qeSlotPoolsAhead> own;
          if (scopePerThread) own.emplace(size_t{1} << 21);
          // Shares of 1, 3, 5 and 7 sixteenths: the threads' scopes end at
          // different times.
          for (size_t i = kCount * part * part / 16; i < kCount * (part + 1) * (part + 1) / 16; ++i) {
            slots[i] = pool.Take(kSlot);
            Stamp(slots[i], i);
          }
        });
      for (std::thread& worker : workers) worker.join();
    }
    EXPECT_EQ(pool.GetSpareBytes(), 0u);
    for (size_t i = 0; i < kCount; ++i) ASSERT_TRUE(Stamped(slots[i], i)) << i;
    std::vector<void*> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
      ASSERT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]), static_cast<ptrdiff_t>(kSlot));
    EXPECT_EQ(pool.GetLive(), kCount);
    for (void* slot : slots) pool.Give(slot, kSlot);
    EXPECT_EQ(pool.GetLive(), 0u);
    if (!qeLibrary::kSanitizedBuild) {
      EXPECT_EQ(pool.GetBlockCount(), 1u);
    }
  }
}

// Threads taking slots and giving them back at once, each slot checked
// while it is held: the free list is pushed and popped from every thread
// at the same moments, so a slot handed to two threads shows as bytes one
// of them did not write, and the count of live slots ends at zero.
TEST(SlotPool, SlotsTakenAndGivenBackByFourThreadsAtOnce) {
  constexpr size_t kRounds = 20000;
  constexpr size_t kHeld = 8;
  qeSlotPool pool(kSlot, 8);
  std::atomic<size_t> wrong{0};
  std::vector<std::thread> workers;
  for (size_t part = 0; part < 4; ++part)
    workers.emplace_back([&, part] {
      void* held[kHeld] = {};
      // Checks the slot in place k still holds this thread's bytes, and
      // gives it back.
      auto giveBack = [&, part](size_t k) {
        if (!Stamped(held[k], part * 64 + k)) wrong.fetch_add(1, std::memory_order_relaxed);
        pool.Give(held[k], kSlot);
      };
      for (size_t round = 0; round < kRounds; ++round) {
        const size_t k = round % kHeld;
        if (held[k] != nullptr) giveBack(k);
        held[k] = pool.Take(kSlot);
        Stamp(held[k], part * 64 + k);
      }
      for (size_t k = 0; k < kHeld; ++k) giveBack(k);
    });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_EQ(pool.GetLive(), 0u);
}

}  // namespace
}  // namespace qeTest
