// Slot pools with their next blocks made ahead on a thread: the slots
// handed out are the same in number, distinct and writable whether a block
// was made ahead or by the pool itself, a spare is never counted as a block
// in use, and it goes when the pool lets its blocks go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "foundation/qeSanitized.h"
#include "foundation/qeSlotPool.h"

namespace qeTest {
namespace {

using qeLibrary::qeSlotBlocksAhead;
using qeLibrary::qeSlotPool;

constexpr size_t kSlot = 48;

// Fills `count` slots with their index, in four threads at once when asked
// (the pool's lock and the helper's meet), and checks nothing overlaps.
std::vector<void*> TakeAndFill(qeSlotPool& pool, int count, bool threads) {
  std::vector<void*> slots(static_cast<size_t>(count));
  auto fill = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      void* slot = pool.Take(kSlot);
      std::memset(slot, i & 0xFF, kSlot);
      slots[static_cast<size_t>(i)] = slot;
    }
  };
  if (threads) {
    std::vector<std::thread> workers;
    for (int part = 0; part < 4; ++part) workers.emplace_back(fill, count * part / 4, count * (part + 1) / 4);
    for (std::thread& worker : workers) worker.join();
  } else {
    fill(0, count);
  }
  for (int i = 0; i < count; ++i) {
    const auto* bytes = static_cast<const unsigned char*>(slots[static_cast<size_t>(i)]);
    for (size_t k = 0; k < kSlot; ++k) EXPECT_EQ(bytes[k], i & 0xFF) << i;
  }
  std::vector<void*> sorted = slots;
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    EXPECT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]), static_cast<std::ptrdiff_t>(kSlot));
  return slots;
}

TEST(SlotPoolBlocksAhead, SlotsAndBlocksAreTheSameWithBlocksMadeAhead) {
  // Some twenty blocks' worth of slots.
  constexpr int kCount = 100000;
  struct Case {
    bool ahead, threads, secondAhead;
  };
  size_t blocksWithout = 0;
  for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{true, true, false},
                        Case{true, false, true}}) {
    SCOPED_TRACE(::testing::Message() << c.ahead << c.threads << c.secondAhead);
    qeSlotPool pool(kSlot, 8);
    std::vector<void*> slots;
    {
      std::optional<qeSlotBlocksAhead> ahead, second;
      if (c.ahead) ahead.emplace();
      // A second one while the first is in force does nothing.
      if (c.secondAhead) second.emplace();
      slots = TakeAndFill(pool, kCount, c.threads);
      if (c.ahead && !qeLibrary::kSanitizedBuild) {
        // The block after the last one started is asked for; the helper
        // hands it over in its own time.
        while (!pool.HasSpareBlock()) std::this_thread::yield();
      }
    }
    EXPECT_EQ(pool.GetLive(), static_cast<size_t>(kCount));
    // The spare waits outside the count of blocks in use.
    if (!c.ahead) blocksWithout = pool.GetBlockCount();
    EXPECT_EQ(pool.GetBlockCount(), blocksWithout);
    EXPECT_EQ(pool.HasSpareBlock(), c.ahead && !qeLibrary::kSanitizedBuild);
    // Slots given back come out again; the last one given back lets every
    // block go but the newest, and the spare with them.
    pool.Give(slots[5], kSlot);
    EXPECT_EQ(pool.Take(kSlot), slots[5]);
    for (void* slot : slots) pool.Give(slot, kSlot);
    EXPECT_EQ(pool.GetLive(), 0u);
    EXPECT_FALSE(pool.HasSpareBlock());
    EXPECT_EQ(pool.GetBlockCount(), qeLibrary::kSanitizedBuild ? 0u : 1u);
  }
}

}  // namespace
}  // namespace qeTest
