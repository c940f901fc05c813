/*
 * Tests threads, clocks and the critical section. Thread bodies spin until a stop request or end
 * at once, so results depend on the order of calls and not on real delays.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"

using namespace qeLibrary::plat;

namespace {

TEST(ThreadTest, JoinTimesOutInVirtualTimeThenEndsAfterStopRequest) {
  VirtualClock clock(0);
  ScopedClock use(&clock);
  Thread t;
  ASSERT_TRUE(t.Start([](const StopToken& stop) {
    while (!stop.StopRequested()) std::this_thread::yield();
    return 42u;
  }));
  // The worker cannot end before the stop request, so this join must time out; the wait is spent
  // on the virtual clock, which goes from 0 to 1000.
  EXPECT_FALSE(t.Join(1000));
  EXPECT_EQ(clock.NowMs(), 1000);
  EXPECT_TRUE(t.IsRunning());
  EXPECT_EQ(t.ExitCode(), 0u);
  EXPECT_FALSE(t.Start([](const StopToken&) { return 0u; }));  // still busy

  t.RequestStop();
  EXPECT_TRUE(t.Join(-1));
  EXPECT_FALSE(t.IsRunning());
  EXPECT_EQ(t.ExitCode(), 42u);
  EXPECT_NE(t.Id(), 0u);

  // A joined object can run again.
  EXPECT_TRUE(t.Start([](const StopToken&) { return 7u; }));
  EXPECT_TRUE(t.Join(-1));
  EXPECT_EQ(t.ExitCode(), 7u);
}

TEST(ClockTest, VirtualCalendarMovesWithVirtualTime) {
  VirtualClock clock(500, 1000000);
  EXPECT_EQ(clock.UnixTimeMs(), 1000000);
  // One sleep moves both readings by 1500: 500 becomes 2000 and 1000000 becomes 1001500.
  clock.SleepMs(1500);
  EXPECT_EQ(clock.NowMs(), 2000);
  EXPECT_EQ(clock.UnixTimeMs(), 1001500);
  SystemClock real;
  EXPECT_GT(real.UnixTimeMs(), 1577923200000);  // later than 2020
}

TEST(ThreadTest, DestructorStopsAndJoins) {
  std::atomic<bool> ended{false};
  {
    Thread t;
    t.Start([&](const StopToken& stop) {
      while (!stop.StopRequested()) std::this_thread::yield();
      // Set only after the stop request is seen, so a true value after the block shows that the
      // destructor both asked and waited.
      ended = true;
      return 0u;
    });
  }
  EXPECT_TRUE(ended.load());
}

TEST(ThreadTest, StartWithoutProcedureStartsNothing) {
  Thread t;
  EXPECT_FALSE(t.Start(Thread::Procedure()));
  EXPECT_FALSE(t.Started());
  EXPECT_TRUE(t.Join(0));
}

TEST(ThreadTest, ThreadIdsDiffer) {
  uint64_t mine = CurrentThreadId();
  EXPECT_EQ(mine, CurrentThreadId());
  std::atomic<uint64_t> theirs{0};
  Thread t;
  t.Start([&](const StopToken&) {
    theirs = CurrentThreadId();
    return 0u;
  });
  t.Join(-1);
  EXPECT_EQ(theirs.load(), t.Id());
  EXPECT_NE(theirs.load(), mine);
}

TEST(CriticalSectionTest, ReentrantAndExclusive) {
  CriticalSection cs;
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // the owner may enter again
  cs.Leave();
  // Starts true so that false can only come from the refused attempt; the first Enter still holds
  // the section after the inner Leave.
  std::atomic<bool> got{true};
  std::thread other([&] { got = cs.TryEnter(); });
  other.join();
  EXPECT_FALSE(got.load());
  // Balances the first Enter; without it the two workers below would block for good.
  cs.Leave();

  int counter = 0;
  auto work = [&] {
    // The counter is a plain int, so the exact total of 2 times 10000 depends on the lock.
    for (int i = 0; i < 10000; ++i) {
      CriticalSectionLock lock(cs);
      ++counter;
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 20000);
}

}  // namespace
