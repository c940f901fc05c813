// The main frame's cross-probe window: made hidden at start-up and owned by
// the frame, registered for the desktop's mouse only, and reached by a
// board selection through the frame's request queue, ending in a fake
// OrCAD Capture (a real process under the image name "Capture.exe").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "frame_fixture.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeSyntheticBoard.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/raw_input.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "view/qeDesignReaders.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"

using namespace qeLibrary;

namespace {

constexpr int32_t kBoardKind = 0x7D1000;

// Stands in for a real file reader: Parse ignores the file's text and fills the board with
// generated content, so the one-line fixture that OpenBoard writes is enough to get a loaded
// board.
struct BoardReader : qePcbParser {
  BoardReader(int32_t kind, const qeFile& file) : qePcbParser(kind, file) {}
  void Parse(qeLibBoard* board) override { qeFillSyntheticBoard(*board, 13 * 13); }
  bool Bind() override { return true; }
};

class FrameCrossProbeWindowTest : public ::testing::Test {
 protected:
  // Stops short of OnCreate, which each test calls itself. That leaves room to arrange a raw-input
  // failure before the frame makes its cross-probe window.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qeTest::ResetFrameApp(tmp_, app_));
    plat::ui::ResetModalState();
    plat::ResetRawInput();
    qeFrameShell::DesignViewFactory();
    qeRegisterDesignReader(kBoardKind, [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
      return std::make_unique<BoardReader>(kBoardKind, *input.file);
    });
    // The three factories make the document, its child frame and the view inside it. OpenBoard
    // depends on the last one, since it casts the newest child frame's view to qePCBView.
    app_.AddDocTemplate(std::make_unique<plat::ui::DocTemplate>(
        "qed", [] { return std::make_unique<qeEditorDoc>(); },
        [](plat::ui::MDIClient& client) { return client.AddFrame(std::make_unique<qeChildFrame>(&client)); },
        [](plat::ui::ChildFrame& frame, plat::ui::Document& doc) { return frame.Add<qePCBView>(&frame, &doc); }));
    frame_ = std::make_unique<CMainFrame>();
    app_.SetMainFrame(frame_.get());
  }
  // The frame goes first, while the application object, the virtual clock and the log it may still
  // reach exist. The process is valid only in a test that ran MakeCapture, hence the check.
  void TearDown() override {
    frame_.reset();
    qeMsgSetReportWindows(nullptr);
    plat::ui::ResetModalState();
    plat::ResetRawInput();
    if (capture_.Valid()) capture_.Terminate(1000);
  }
  qePCBView* OpenBoard() {
    const std::string path = tmp_ / "board.brd";
    std::ofstream(path) << "fixture\r\n";
    frame_->OpenDocument(path.c_str(), kBoardKind, "");
    // Loading runs apart from this call, so the helper waits for it, joins the loader and then
    // pumps what was posted meanwhile. Only after that is the view's board ready to be searched.
    frame_->WaitWhileLoading();
    frame_->JoinLoader();
    plat::PumpMessages();
    return dynamic_cast<qePCBView*>(frame_->ChildFrames().back()->GetView());
  }
  // Capture's main window with the find road; the handlers note commands
  // and texts with the virtual time.
  void MakeCapture() {
    // A copy of sleep under this name gives a live process with the wanted image name. It would
    // end by itself after 60 seconds; TearDown normally ends it sooner.
    const std::string exe = tmp_ / "Capture.exe";
    std::filesystem::copy_file("/bin/sleep", exe);
    ASSERT_TRUE(capture_.Start(exe, {"60"}));
    const int32_t pid = capture_.Id();
    auto make = [&](const char* name, const char* cls, const char* title, plat::WindowHandle parent,
                    plat::WindowRect rect) {
      // The last field assigns the window to the started process, although its handler runs in the
      // test and writes straight to log_.
      plat::WindowDesc d{cls, title, parent, 0, true, rect, {}, pid};
      d.handler = [this, name](plat::WindowHandle, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
        // Tells a sent message from a posted one and adds the virtual time, so the expected log
        // can fix the delivery, the order and the exact millisecond of each step.
        const std::string at = (plat::InSendMessage() ? " sent @" : " posted @") + std::to_string(clock_.NowMs());
        if (m == CCadCrossProbeDlg::WM_COMMAND) log_.push_back(std::string(name) + " cmd " + std::to_string(wp) + at);
        if (m == CCadCrossProbeDlg::WM_SETTEXT)
          log_.push_back(std::string(name) + " text " + reinterpret_cast<const char*>(lp) + at);
        return 0;
      };
      return plat::CreateWindow(d);
    };
    // Parents are made before their children because each call needs the parent's handle. The edit
    // box sits at main > bar > search > combo > edit, the find window at main > log > find.
    const plat::WindowHandle main = make("main", "Orcad Capture", "OrCAD Capture", 0, {50, 50, 850, 650});
    const plat::WindowHandle bar = make("bar", "AfxControlBar110", "", main, {0, 0, 800, 30});
    const plat::WindowHandle search = make("search", "AfxWnd110", "Search", bar, {0, 0, 300, 30});
    const plat::WindowHandle combo = make("combo", "ComboBox", "", search, {});
    make("edit", "Edit", "", combo, {});
    const plat::WindowHandle log = make("log", "AfxControlBar110", "Session Log", main, {0, 500, 800, 600});
    make("find", "AfxWnd110", "Find Window", log, {0, 0, 800, 100});
  }

  qeTest::TempDir tmp_;
  CEditorApp app_;
  std::unique_ptr<CMainFrame> frame_;
  plat::VirtualClock clock_;
  // Has to follow clock_, whose address it takes; members are destroyed in reverse order, so the
  // clock outlives its use here.
  plat::ScopedClock scoped_{&clock_};
  plat::Process capture_;
  std::vector<std::string> log_;
};

TEST_F(FrameCrossProbeWindowTest, StartUpMakesTheHiddenWindowOwnedByTheFrame) {
  ASSERT_EQ(frame_->OnCreate(), 0);
  CCadCrossProbeDlg* dlg = frame_->GetCrossProbeDlg();
  ASSERT_NE(dlg, nullptr);
  const plat::WindowHandle window = dlg->GetSafeHwnd();
  ASSERT_TRUE(plat::IsWindow(window));
  EXPECT_FALSE(plat::IsWindowVisible(window));
  // Owned but not a child: the owner is the frame, while the parent handle stays 0.
  EXPECT_EQ(plat::GetOwnerWindow(window), frame_->Handle());
  EXPECT_EQ(plat::GetParentWindow(window), 0u);
  EXPECT_EQ(dlg->Window()->Prop("taskbar"), "0");
  // The mouse only: the desktop's keystrokes are never taken in.
  const std::vector<plat::RawInputDevice> devices = plat::RawInputRegistrations(window);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].usagePage, plat::kUsagePageDesktop);
  EXPECT_EQ(devices[0].usage, plat::kUsageMouse);
  EXPECT_EQ(devices[0].flags, plat::kRawInputSink);
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
  // An injected key reaches no registration, which confirms by behaviour what the single mouse
  // entry above says.
  EXPECT_EQ(plat::InjectRawKey(0x41, false), 0);
}

TEST_F(FrameCrossProbeWindowTest, OnePinSelectedOnABoardIsTypedIntoCapture) {
  // Must come before OnCreate, where the registration is attempted. The 5 given here is the number
  // that the message text ends with.
  plat::FailRawInputRegistration(5);
  ASSERT_EQ(frame_->OnCreate(), 0);
  // A failed registration is shown; the window is made all the same.
  ASSERT_EQ(plat::ui::ModalHistory().size(), 1u);
  EXPECT_EQ(plat::ui::ModalHistory()[0].kind, plat::ui::ModalKind::MessageBox);
  EXPECT_EQ(plat::ui::ModalHistory()[0].text, "RegisterRawInputDevices Error 5");
  ASSERT_NE(frame_->GetCrossProbeDlg(), nullptr);
  EXPECT_TRUE(plat::RawInputRegistrations(frame_->GetCrossProbeDlg()->GetSafeHwnd()).empty());

  qePCBView* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(frame_->IsCrossProbing()) << "a load turns cross-probing on";
  ASSERT_NO_FATAL_FAILURE(MakeCapture());
  qeInstComp* u1 = board->GetBoardPtr()->FindComponent("U1", false);
  ASSERT_NE(u1, nullptr);
  qeInstPin* pin = u1->FindPin("2");
  ASSERT_NE(pin, nullptr);
  // The pin is looked up as "2" and then renumbered, so the "U1.5" expected below proves that the
  // typed text uses the pin's current number.
  pin->SetPinNumber("5");

  qeContainerLinear<qeObjCad*> list;
  list.AddTail(pin);
  board->SelectObjects(&list, false, false);
  qeEventManager().SynchronizeSelection(board, &list, 0);
  EXPECT_TRUE(log_.empty()) << "the request waits in the frame's queue";
  plat::PumpMessages();
  // Three commands are posted at 0 ms, the text and command 4875 are sent at 10 ms, and 4877 is
  // posted at 85 and again at 160, 75 ms apart. Every fake window logs to the same list, so the
  // exact match also shows that the windows other than main and edit got no command or text.
  EXPECT_EQ(log_, (std::vector<std::string>{"main cmd 5576 posted @0", "main cmd 4870 posted @0",
                                            "main cmd 57636 posted @0", "edit text U1.5 sent @10",
                                            "main cmd 4875 sent @10", "main cmd 4877 posted @85",
                                            "main cmd 4877 posted @160"}));

  // Switched off by the ribbon's entry point: nothing is posted.
  log_.clear();
  frame_->SetCrossProbing(false);
  // The same list is announced again, so the switch is the only difference from the run above.
  qeEventManager().SynchronizeSelection(board, &list, 0);
  plat::PumpMessages();
  EXPECT_TRUE(log_.empty());
}

}  // namespace
