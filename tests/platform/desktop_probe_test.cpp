// What cross-probing needs of the desktop stand-in: the window under a
// point, children in order, sends with a time-out to a program that stopped
// answering, messages to other programs taken by their own handlers, desktop
// raw input and the user a process runs as.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/process_owner.h"
#include "platform/raw_input.h"
#include "platform/window.h"

using namespace qeLibrary::plat;

namespace {

class DesktopProbeTest : public ::testing::Test {
 protected:
  // Windows, raw input and the UI thread are global state, so each test starts by clearing them
  // and claiming its own thread.
  void SetUp() override {
    ResetWindowSystem();
    SetUiThread();
    ResetRawInput();
  }
  // The window handlers capture this fixture, so the windows must be gone before it is destroyed.
  // The owner source is global too and goes back to the default.
  void TearDown() override {
    ResetRawInput();
    SetProcessOwnerSource(nullptr);
    ResetWindowSystem();
  }
  // Each handler records window, message and first parameter, and whether the call came by send or
  // post. The fixed answer 7 lets a test see that a result came from the handler.
  WindowHandle Make(WindowHandle parent, WindowRect rect, int32_t pid = 0, bool visible = true) {
    WindowDesc d;
    d.parent = parent;
    d.rect = rect;
    d.visible = visible;
    d.processId = pid;
    d.handler = [this](WindowHandle w, uint32_t m, uintptr_t wp, intptr_t) -> intptr_t {
      taken.push_back(std::to_string(w) + ":" + std::to_string(m) + ":" + std::to_string(wp) +
                      (InSendMessage() ? " sent" : " posted"));
      return 7;
    };
    return CreateWindow(d);
  }
  // The clock is declared before the scope that holds its address, so it is destroyed after it.
  VirtualClock clock;
  ScopedClock scoped{&clock};
  std::vector<std::string> taken;
};

TEST_F(DesktopProbeTest, TheWindowUnderAPointIsTheDeepestVisibleOne) {
  // Child rectangles are relative to their parent. `right` starts at 100 + 200 = 300 across and
  // 100 down, so `inner` covers 310 to 350 across and 110 to 150 down, and the point 315,115 falls
  // in it.
  const WindowHandle below = Make(0, {0, 0, 1000, 1000});
  const WindowHandle top = Make(0, {100, 100, 500, 500});
  const WindowHandle left = Make(top, {0, 0, 200, 400});
  const WindowHandle right = Make(top, {200, 0, 400, 400});
  const WindowHandle inner = Make(right, {10, 10, 50, 50});
  const WindowHandle over = Make(top, {0, 0, 100, 100});  // made last: on top of `left`
  Make(top, {300, 300, 400, 400}, 0, /*visible=*/false);
  // The list includes the hidden child. Its handle wasn't kept, so over + 1 relies on handles
  // being given out in sequence.
  EXPECT_EQ(ChildWindows(top), (std::vector<WindowHandle>{left, right, over, over + 1}));
  const std::vector<std::pair<std::pair<int32_t, int32_t>, WindowHandle>> cases = {
      {{150, 150}, over},  {{150, 250}, left}, {{315, 115}, inner}, {{350, 200}, right},
      {{450, 450}, right}, {{420, 420}, right},  {{700, 700}, below}, {{1500, 10}, 0}};
  // The points 450,450 and 420,420 lie in the hidden child, which is passed over in favour of
  // `right` beneath it.
  for (auto [point, expected] : cases) EXPECT_EQ(WindowFromPoint(point.first, point.second), expected) << point.first << "," << point.second;
  // Hiding the parent takes its visible children out of the search too, so the point falls through
  // to the window below.
  ShowWindow(top, ShowMode::Hide);
  EXPECT_EQ(WindowFromPoint(150, 150), below);
}

TEST_F(DesktopProbeTest, AnotherProgramTakesItsMessagesAtOnceAndAHungOneTimesOut) {
  const WindowHandle other = Make(0, {0, 0, 10, 10}, 424242);
  const WindowHandle own = Make(0, {0, 0, 10, 10});
  EXPECT_TRUE(PostWindowMessage(other, 0x111, 1));
  EXPECT_TRUE(PostWindowMessage(own, 0x111, 2));
  // The message 0x111 is recorded as decimal 273. The other program's post has been handled
  // already, while our own waits for PumpMessages.
  EXPECT_EQ(taken, std::vector<std::string>{std::to_string(other) + ":273:1 posted"}) << "not through our queue";
  PumpMessages();
  EXPECT_EQ(taken.back(), std::to_string(own) + ":273:2 posted");

  intptr_t result = 0;
  EXPECT_TRUE(SendWindowMessageTimeout(other, 0x111, 3, 0, SendTimeout::Normal, 1000, &result));
  EXPECT_EQ(result, 7);
  EXPECT_EQ(taken.back(), std::to_string(other) + ":273:3 sent");
  taken.clear();
  SetWindowAnswering(other, false);
  // The virtual clock makes the wait measurable: this call leaves it at 0, and the next one,
  // without the abort, moves it by the full 1000.
  EXPECT_FALSE(SendWindowMessageTimeout(other, 0x111, 4, 0, SendTimeout::AbortIfHung, 100, &result));
  EXPECT_EQ(clock.NowMs(), 0) << "aborting at once";
  EXPECT_FALSE(SendWindowMessageTimeout(other, 0x111, 5, 0, SendTimeout::Normal, 1000, &result));
  EXPECT_EQ(clock.NowMs(), 1000) << "the whole time-out on the platform clock";
  // The 7 from the earlier send is overwritten, so a failed send doesn't leave an old answer
  // behind.
  EXPECT_EQ(result, 0);
  // Neither a post nor a plain send reaches the handler of a program that stopped answering, and
  // the send returns 0 instead of blocking the test.
  PostWindowMessage(other, 0x111, 6);
  EXPECT_EQ(SendWindowMessage(other, 0x111, 7), 0);
  EXPECT_TRUE(taken.empty());
  EXPECT_FALSE(SendWindowMessageTimeout(0xFFFF, 0x111, 8, 0, SendTimeout::Normal, 1000));
  EXPECT_TRUE(SetOwnerWindow(own, other));
  EXPECT_EQ(GetOwnerWindow(own), other);
}

TEST_F(DesktopProbeTest, RawInputReachesTheSinksOfItsDevice) {
  const WindowHandle mouseSink = Make(0, {});
  const WindowHandle keySink = Make(0, {});
  std::vector<RawInputRecord> records;
  SetWindowHandler(mouseSink, [&](WindowHandle, uint32_t m, uintptr_t, intptr_t lp) -> intptr_t {
    RawInputRecord r;
    // The record has to be fetched inside the handler, since its handle is valid only during
    // delivery.
    if (m == kMsgInput && GetRawInputData(lp, r)) records.push_back(r);
    return 0;
  });
  ASSERT_TRUE(RegisterRawInputDevices({{kUsagePageDesktop, kUsageMouse, kRawInputSink, mouseSink}}));
  // The second registration adds to the first: each injected event below reaches exactly one sink.
  ASSERT_TRUE(RegisterRawInputDevices({{kUsagePageDesktop, kUsageKeyboard, kRawInputSink, keySink}}));
  EXPECT_EQ(InjectRawMouse(40, 50, kRawLeftButtonUp), 1);
  EXPECT_EQ(InjectRawKey(0x41, true), 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].buttonFlags, kRawLeftButtonUp);
  RawInputRecord stale;
  EXPECT_FALSE(GetRawInputData(1, stale)) << "a handle is good only while its event is delivered";

  FailRawInputRegistration(5);
  EXPECT_FALSE(RegisterRawInputDevices({{kUsagePageDesktop, kUsageMouse, kRawInputSink, keySink}}));
  EXPECT_EQ(LastRawInputError(), 5u);
  FailRawInputRegistration(0);
  EXPECT_FALSE(RegisterRawInputDevices({{kUsagePageDesktop, kUsageMouse, kRawInputSink, 0xFFFF}}));
  EXPECT_EQ(LastRawInputError(), 87u);
  UnregisterRawInput(mouseSink);
  // With the mouse sink removed nobody receives the event, which also shows that the refused
  // registrations above left no sink behind.
  EXPECT_EQ(InjectRawMouse(40, 50, kRawLeftButtonUp), 0);
}

TEST_F(DesktopProbeTest, TheOwnerOfAProcessComesFromProcOrTheTestsSource) {
  EXPECT_EQ(ProcessOwner(getpid()), CurrentUserId());
  EXPECT_TRUE(IsProcessOfCurrentUser(getpid()));
  EXPECT_EQ(ProcessOwner(0), -1);
  EXPECT_FALSE(IsProcessOfCurrentUser(0));
  // The source takes precedence over the system's answer, even for this very process.
  SetProcessOwnerSource([](int32_t) { return CurrentUserId() + 1; });
  EXPECT_FALSE(IsProcessOfCurrentUser(getpid()));
}

}  // namespace
