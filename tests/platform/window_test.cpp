// Messages, timers and the wait-while-pumping loop, all in virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/window.h"

using namespace qeLibrary::plat;

namespace {

// One message as the fixture's handler received it; `at` is the virtual clock's time at that
// moment, not wall time.
struct Seen {
  WindowHandle window;
  uint32_t message;
  uintptr_t wparam;
  int64_t at;
};

// Each test runs on the UI thread and reads `seen` there, after pumping or waiting has run the
// handlers. `seen` has no lock, so workers hand their results back through atomics instead.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowSystem();
    SetUiThread();
  }
  void TearDown() override { ResetWindowSystem(); }

  WindowHandle MakeWindow(const std::string& title = "view") {
    WindowDesc d;
    d.className = "test";
    d.title = title;
    d.visible = true;
    // Captures `this`, so the handler must not run once the fixture is gone; gtest calls TearDown,
    // with its reset, before the members are destroyed.
    d.handler = [this](WindowHandle w, uint32_t m, uintptr_t wp, intptr_t) -> intptr_t {
      // Left unrecorded, so a test that destroys a window can still expect an exact or empty
      // `seen`.
      if (m == kMsgDestroy) return 0;
      seen.push_back({w, m, wp, clock.NowMs()});
      // Ten times wparam tells a handled send from a failed one: 7 gives 70, while a send that
      // reaches no handler gives 0.
      return static_cast<intptr_t>(wp) * 10;
    };
    return CreateWindow(d);
  }

  // Lets a worker get as far as queuing its message (no timed sleep).
  static void UntilPending(int n) {
    while (PendingSentMessages() < n) std::this_thread::yield();
  }

  // Declared before useClock, which takes its address, so it is built first and destroyed last.
  VirtualClock clock{1000};
  ScopedClock useClock{&clock};
  std::vector<Seen> seen;
};

TEST_F(WindowTest, SendFromWorkerBlocksUntilUiThreadPumps) {
  WindowHandle w = MakeWindow();
  std::atomic<bool> returned{false};
  std::atomic<intptr_t> result{0};
  Thread worker;
  ASSERT_TRUE(worker.Start([&](const StopToken&) {
    result = SendWindowMessage(w, 0x65, 7, 0);
    returned = true;
    return 0u;
  }));
  // Once the send is queued and nobody has pumped, a false `returned` shows that the worker is
  // blocked rather than not yet started.
  UntilPending(1);
  EXPECT_FALSE(returned.load());
  EXPECT_TRUE(seen.empty());

  EXPECT_EQ(PumpMessages(), 1);
  // The pump may return before the worker has stored its results, so they are read only after the
  // join.
  ASSERT_TRUE(worker.Join(-1));
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(result.load(), 70);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, 0x65u);
}

TEST_F(WindowTest, SendOnUiThreadCallsHandlerAtOnce) {
  WindowHandle w = MakeWindow();
  EXPECT_EQ(SendWindowMessage(w, 0x400, 3), 30);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(SendWindowMessage(0xFFFF, 0x400, 3), 0);  // no such window
}

TEST_F(WindowTest, DestroyingWindowReleasesWaitingSender) {
  WindowHandle w = MakeWindow();
  // Starts at -1 so that the 0 expected below must come from the send itself; a handled message
  // would have given 50.
  std::atomic<intptr_t> result{-1};
  Thread worker;
  worker.Start([&](const StopToken&) {
    result = SendWindowMessage(w, 0x401, 5, 0);
    return 0u;
  });
  UntilPending(1);
  // No pump follows, so destroying the window is the only thing that can release the sender;
  // otherwise the join would hang.
  DestroyWindow(w);
  ASSERT_TRUE(worker.Join(-1));
  EXPECT_EQ(result.load(), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(WindowTest, PostsKeepTheirOrderAndSentMessagesGoFirst) {
  WindowHandle a = MakeWindow("a");
  WindowHandle b = MakeWindow("b");
  EXPECT_TRUE(PostWindowMessage(a, 0x401, 1));
  EXPECT_TRUE(PostWindowMessage(b, 0x402, 2));
  EXPECT_TRUE(PostWindowMessage(a, 0x403, 3));
  EXPECT_FALSE(PostWindowMessage(0xFFFF, 0x404, 4));

  Thread worker;
  worker.Start([&](const StopToken&) {
    SendWindowMessage(b, 0x500, 9, 0);
    return 0u;
  });
  // The three posts are already queued when the send arrives, so its first place in `seen` is not
  // due to arrival order.
  UntilPending(1);
  // Three posts and one send; the post refused for the unknown window adds nothing.
  EXPECT_EQ(PumpMessages(), 4);
  worker.Join(-1);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, 0x500u);
  EXPECT_EQ(seen[1].message, 0x401u);
  EXPECT_EQ(seen[2].message, 0x402u);
  // Order holds across windows: b's post stays between the two of a instead of being grouped by
  // window.
  EXPECT_EQ(seen[2].window, b);
  EXPECT_EQ(seen[3].message, 0x403u);
}

TEST_F(WindowTest, PostedMessagesOfDestroyedWindowAreDropped) {
  WindowHandle a = MakeWindow("a");
  WindowHandle b = MakeWindow("b");
  PostWindowMessage(a, 0x401);
  PostWindowMessage(b, 0x402);
  SetTimer(a, 1, 10);
  DestroyWindow(a);
  // The destroyed window's timer was due after 10 ms, so had it survived, the pump would count
  // more than b's one post.
  clock.Advance(50);
  EXPECT_EQ(PumpMessages(), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].window, b);
  EXPECT_FALSE(HasTimer(a, 1));
}

TEST_F(WindowTest, TimersFireInOrderOfDueTime) {
  WindowHandle w = MakeWindow();
  SetTimer(w, 30, 30);
  SetTimer(w, 10, 10);
  SetTimer(w, 20, 20);
  SetTimer(w, 11, 10);  // same due time as 10, armed later
  EXPECT_EQ(PumpMessages(), 0);  // nothing due yet
  clock.Advance(30);
  // At 30 ms the two 10 ms timers have each missed ticks, yet each timer gives one message: 4, not
  // 3 + 3 + 1 + 1 = 8.
  EXPECT_EQ(PumpMessages(), 4);
  ASSERT_EQ(seen.size(), 4u);
  // A timer message carries the timer's id in wparam.
  EXPECT_EQ(seen[0].wparam, 10u);
  EXPECT_EQ(seen[1].wparam, 11u);
  EXPECT_EQ(seen[2].wparam, 20u);
  EXPECT_EQ(seen[3].wparam, 30u);
  for (const Seen& s : seen) EXPECT_EQ(s.message, kMsgTimer);
}

TEST_F(WindowTest, TheNextTimersDueTimeIsKnownToALoopThatWaitsElsewhere) {
  // -1 means that no timer is armed, as distinct from 0 for one already due.
  EXPECT_EQ(MsUntilNextTimer(), -1);
  WindowHandle w = MakeWindow();
  SetTimer(w, 1, 50);
  SetTimer(w, 2, 20, TimerKind::OneShot);
  EXPECT_EQ(MsUntilNextTimer(), 20);
  clock.Advance(25);
  EXPECT_EQ(MsUntilNextTimer(), 0);  // overdue: now
  EXPECT_EQ(PumpMessages(), 1);
  // The one-shot is gone after firing, which leaves timer 1: due at 1050, with the clock at 1025.
  EXPECT_EQ(MsUntilNextTimer(), 25);
  DestroyWindow(w);
  EXPECT_EQ(MsUntilNextTimer(), -1);
}

TEST_F(WindowTest, RepeatingTimerFiresOncePerPumpAndOneShotOnlyOnce) {
  WindowHandle w = MakeWindow();
  SetTimer(w, 400, 10);
  SetTimer(w, 1960, 100, TimerKind::OneShot);
  // A late pump gets one tick, not a burst of missed ones.
  clock.Advance(100);
  // One tick of timer 400, though ten periods have passed, plus the one-shot that is due exactly
  // now.
  EXPECT_EQ(PumpMessages(), 2);
  clock.Advance(10);
  EXPECT_EQ(PumpMessages(), 1);
  clock.Advance(500);
  EXPECT_EQ(PumpMessages(), 1);
  int ticks400 = 0, ticks1960 = 0;
  for (const Seen& s : seen) (s.wparam == 400 ? ticks400 : ticks1960)++;
  EXPECT_EQ(ticks400, 3);
  EXPECT_EQ(ticks1960, 1);
  EXPECT_FALSE(HasTimer(w, 1960));
  EXPECT_TRUE(KillTimer(w, 400));
  clock.Advance(100);
  EXPECT_EQ(PumpMessages(), 0);
}

TEST_F(WindowTest, RearmingRestartsThePeriod) {
  WindowHandle w = MakeWindow();
  SetTimer(w, 500, 200);
  clock.Advance(150);
  // Arming the same id again replaces the timer: due at 1350 instead of 1200, so the pump at 1250
  // finds nothing.
  SetTimer(w, 500, 200);
  clock.Advance(100);
  EXPECT_EQ(PumpMessages(), 0);
  clock.Advance(100);
  EXPECT_EQ(PumpMessages(), 1);
}

TEST_F(WindowTest, WaitPumpingMessagesEndsOnTimeAndServesWhatArrives) {
  WindowHandle w = MakeWindow();
  SetTimer(w, 100, 100);
  PostWindowMessage(w, 0x401);
  const int64_t start = clock.NowMs();
  int rounds = WaitPumpingMessages(300, 50);
  EXPECT_EQ(clock.NowMs() - start, 300);
  // 300 ms in steps of at most 50 ms takes at least six rounds.
  EXPECT_GE(rounds, 6);
  int timers = 0;
  for (const Seen& s : seen) timers += s.message == kMsgTimer;
  EXPECT_EQ(seen.front().message, 0x401u);
  EXPECT_EQ(timers, 2);  // at 100 and 200 ms; at 300 ms the wait is over
  EXPECT_EQ(WaitPumpingMessages(0), 0);
}

TEST_F(WindowTest, WaitPumpingServesWorkerSendAndStopsAtFractionalEnd) {
  WindowHandle w = MakeWindow();
  Thread worker;
  worker.Start([&](const StopToken&) {
    SendWindowMessage(w, 0xCE, 1, 0);
    return 0u;
  });
  UntilPending(1);
  const int64_t start = clock.NowMs();
  WaitPumpingMessages(100.5);
  // The clock counts whole milliseconds, so a wait of 100.5 ends at the first one not before its
  // end, 101.
  EXPECT_EQ(clock.NowMs() - start, 101);
  ASSERT_TRUE(worker.Join(-1));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, 0xCEu);
}

TEST_F(WindowTest, WorkerWaitingPumpsNothingOfTheUiThread) {
  WindowHandle w = MakeWindow();
  PostWindowMessage(w, 0x401);
  std::atomic<int64_t> waited{0};
  Thread worker;
  worker.Start([&](const StopToken&) {
    int64_t start = clock.NowMs();
    // Off the UI thread the call only lets time pass; the post stays queued until the UI thread
    // pumps it below.
    WaitPumpingMessages(100);
    waited = clock.NowMs() - start;
    return 0u;
  });
  ASSERT_TRUE(worker.Join(-1));
  EXPECT_GE(waited.load(), 100);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(PumpMessages(), 1);
}

TEST_F(WindowTest, MessageLoopRunsUntilQuit) {
  WindowHandle w = MakeWindow();
  // Replaces the recording handler. The loop's result, 3, is the code given to PostQuit.
  SetWindowHandler(w, [](WindowHandle win, uint32_t m, uintptr_t, intptr_t) -> intptr_t {
    if (m == kMsgTimer) {
      KillTimer(win, 2010);
      PostQuit(3);
    }
    return 0;
  });
  SetTimer(w, 2010, 50);
  EXPECT_EQ(RunMessageLoop(), 3);
  EXPECT_TRUE(QuitReceived());
}

TEST_F(WindowTest, IdleHandlerRunsWhenTheQueueIsEmpty) {
  WindowHandle w = MakeWindow();
  std::vector<int32_t> counts;
  SetTimer(w, 700, 10, TimerKind::OneShot);
  // Returning true asks for another idle call, false lets the loop sleep until a message; the
  // count restarts at 1 after that message.
  int32_t code = RunMessageLoop([&](int32_t count) {
    counts.push_back(count);
    if (counts.size() == 2) return false;  // idle work done: sleep until the timer
    if (counts.size() == 4) PostQuit(0);
    return true;
  });
  EXPECT_EQ(code, 0);
  // Two idle calls, the timer message, then idle again from 1.
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 1, 2}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].wparam, 700u);
}

TEST_F(WindowTest, ZOrderEnumerationAndForeground) {
  WindowHandle a = MakeWindow("first");
  WindowHandle b = MakeWindow("second");
  WindowDesc child;
  child.parent = a;
  WindowHandle c = CreateWindow(child);
  WindowDesc fake;
  fake.title = "Other Program";
  fake.processId = 424242;
  WindowHandle f = CreateWindow(fake);

  // Newest on top, and the child c is not listed because it has a parent.
  EXPECT_EQ(TopLevelWindows(), (std::vector<WindowHandle>{f, b, a}));
  EXPECT_EQ(GetTopWindow(), f);
  EXPECT_EQ(GetNextWindow(f), b);
  EXPECT_EQ(GetNextWindow(a), 0u);
  EXPECT_EQ(GetParentWindow(c), a);
  EXPECT_EQ(GetWindowProcessId(f), 424242);
  EXPECT_EQ(GetWindowProcessId(0), 0);

  ShowWindow(a, ShowMode::Minimize);
  EXPECT_TRUE(IsWindowMinimized(a));
  ShowWindow(a, ShowMode::Restore);
  EXPECT_FALSE(IsWindowMinimized(a));
  // Bringing a window to the foreground also raises it from the bottom to the top.
  EXPECT_TRUE(SetForegroundWindow(a));
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetTopWindow(), a);

  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(c));  // children go with their parent
  // Foreground does not pass on to b or f when its window is destroyed.
  EXPECT_EQ(GetForegroundWindow(), 0u);
}

}  // namespace
