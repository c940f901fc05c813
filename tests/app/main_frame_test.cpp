/*
 * Drives the main frame through its life: start-up and placement, opening, saving and closing
 * documents, captions, status bar, panes, view sync, the stored record and the tool modes. The
 * fixture builds a CEditorApp whose document template creates TestView windows, and a TestFrame
 * whose package start-up is answered by fields. Loads run on a loader thread, held or failed
 * through two static flags of TestView, while RecordingParts notes what the frame asks of its
 * other parts. A test makes the frame first, opens documents through Open, which waits for the
 * loader and delivers posted messages, and then reads the frame's state.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/CSplashWnd.h"
#include "app/qeChildFrame.h"
#include "app/qeFileSniff.h"
#include "app/qeFrameShell.h"
#include "app/qeMsgBox.h"
#include "foundation/qeArchive.h"
#include "foundation/qeMsg.h"
#include "frame_fixture.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/shell.h"
#include "support/msg_capture.h"
#include "view/qePCBView.h"

using namespace qeLibrary;
using plat::WindowRect;
using qeTest::MsgCapture;

namespace {

// A design view whose load succeeds, sends what a load sends, waits for the
// test when gated, or fails through the message catalogue.
class TestView : public qeFrameView {
 public:
  TestView(plat::ui::Widget* parent, plat::ui::Document* doc) : qeFrameView(parent, doc) {}
  // Both flags are static because the template creates the view inside OpenDocument, before a test
  // could reach the object. They are atomic because the test sets them while the loader thread
  // reads them.
  static std::atomic<bool> gate;  // a load waits while it is closed
  static std::atomic<bool> fail;  // the next loads fail

  // Runs on the loader thread. A closed gate holds it after the dialog and progress messages,
  // which gives a test a load that is surely still under way. The failures come after the gate, so
  // a failing load has also sent those first messages.
  void LoadDesign(qeViewFrame& viewFrame) override {
    CMainFrame& frame = static_cast<CMainFrame&>(viewFrame);
    plat::SendWindowMessage(frame.Handle(), QE_MSG_CREATE_DIALOGS);
    stLoadProgress progress;
    // The record lives on this function's stack, so it is sent and not posted: the handler has to
    // be done with it before the function goes on. The 4 is the range that a test later reads back
    // from the view.
    progress.nStep = 1;
    progress.nTotal = 4;
    plat::SendWindowMessage(frame.Handle(), QE_MSG_LOAD_PROGRESS, reinterpret_cast<uintptr_t>(&progress));
    while (!gate.load()) std::this_thread::yield();
    // Kind 0 is a file whose format was not recognised. It fails here whatever the fail flag says,
    // and with the catalogue's own text, which the tests look up again to find the report.
    if (GetDesignKind() == 0) qeMsgThrow(0x10030, qeMsgLookup("QEMSG_QED_UNKNOWN_FILE_FORMAT"));
    if (fail.load()) qeMsgThrow(0x10000, "The design could not be read.");
    plat::SendWindowMessage(frame.Handle(), QE_MSG_GRID_INDICATORS);
    // Set only once neither failure was thrown, so after a failed load the view shows neither a
    // board nor a schematic and GetDesign stays null.
    m_loaded = true;
    // The view's post-load step.
    m_loading = LOAD_IDLE;
    frame.SetToolMode(CMainFrame::TOOL_SELECT);
  }
  bool ShowsBoard() const override { return m_loaded && !IsSchematic(); }
  bool ShowsSchematic() const override { return m_loaded && IsSchematic(); }
  const void* GetDesign() const override { return m_loaded ? this : nullptr; }
  // The kind family sits in the upper 16 bits: 0x60000 >> 16 is 6, a schematic, while 0x8000000 >>
  // 16 is 0x800 and counts as a board.
  bool IsSchematic() const { return (GetDesignKind() >> 16) == 6; }
  qeRect GetVisibleWorldRect() const override { return visible; }
  void ShowWorldRect(const qeRect& rect) override { visible = rect; }
  qeRect GetOutlineRect() const override { return outline; }
  // Counts the copies instead of making them, so a test can tell a sync that moves the area alone
  // from one that also takes over the display settings.
  void CopyDisplayFrom(const qeFrameView&) override { ++displayCopies; }
  qeRect visible, outline;
  int displayCopies = 0;

  // Written by the loader thread and read by the frame and the tests, hence atomic.
  std::atomic<bool> m_loaded{false};
};
std::atomic<bool> TestView::gate{true};
std::atomic<bool> TestView::fail{false};

// The frame with its private messages recorded, and the package start-up
// answered by the test.
class TestFrame : public CMainFrame {
 public:
  // The defaults let the package start-up succeed. A test that wants it to fail changes one of the
  // three before it calls InitFrame.
  int entries = 1;
  uint32_t extracted = 1;
  bool opened = true;
  std::vector<uint32_t> messages;
  int ReadPackageDirectory() override { return entries; }
  uint32_t ExtractPackageThread() override { return extracted; }
  bool OpenSharePackage() override { return opened; }
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    // Keeps the frame's private messages and leaves out the window system's common ones. The
    // message still goes on to CMainFrame, so recording changes nothing in what the frame does.
    if (message >= 0xCB && message <= 0xBDA) messages.push_back(message);
    return CMainFrame::OnMessage(message, wparam, lparam);
  }
};

// Stands in for the parts around the frame. Commands are noted by name in calls, questions are
// answered from fields that a test fills in beforehand, and arguments worth checking are kept.
class RecordingParts : public qeFrameParts {
 public:
  std::vector<std::string> calls;
  bool buildResult = true;
  std::vector<int> compareCounts;
  int compareMax = 100;
  int firstLayerShown = 0;
  std::vector<int> CompareErrorCounts() override { return compareCounts; }
  int CompareMaxErrors() override { return compareMax; }
  void ShowFirstCompareLayer(qeFrameView&, qeFrameView&) override { ++firstLayerShown; }
  std::string builtDocument, builtDestination;
  void RebuildBrowser() override { calls.push_back("browser"); }
  void RefreshBrowserPages() override { calls.push_back("pages"); }
  void ClearFindPage() override { calls.push_back("clear find"); }
  void RefillFindPage() override { calls.push_back("refill find"); }
  void ResetReports() override { calls.push_back("reports"); }
  void UpdateFilterDialog() override { calls.push_back("filter"); }
  void RefreshLayerPage(int) override { calls.push_back("layers"); }
  void RefreshDisplayControl() override { calls.push_back("display"); }
  void UpdateActiveLayerPicker() override { calls.push_back("picker"); }
  void UpdateLayerPalettes() override { calls.push_back("palettes"); }
  void UpdateRibbonState() override { calls.push_back("ribbon"); }
  // Null until a test provides a window of its own; the widget stays the test's property and has
  // to outlive its use by the frame.
  plat::ui::Widget* netWindow = nullptr;
  std::vector<qeString> selectedNets;
  std::vector<std::vector<qeString>> filledNets;
  plat::ui::Widget* ConnectedNetWindow() override { return netWindow; }
  std::vector<qeString> SelectedNetNames(qeFrameView&) override { return selectedNets; }
  void FillConnectedNets(const std::vector<qeString>& names) override { filledNets.push_back(names); }
  // Nothing is built. The two paths are kept so that a test can check them, and empty paths
  // afterwards show that the save never came this far.
  bool BuildPackage(qeFrameView&, const std::string& document, const std::string& destination) override {
    builtDocument = document;
    builtDestination = destination;
    return buildResult;
  }
};

class MainFrameTest : public ::testing::Test {
 protected:
  // Each test starts from a fresh application, and the process-wide leftovers of the one before
  // are cleared: the view's two flags, the path of a moved program and the record of modal boxes.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qeTest::ResetFrameApp(tmp_, app_));
    ASSERT_TRUE(plat::MakeFolder(tmp_ / "files"));
    program_ = tmp_ / "bin/norvane";
    // The template takes three makers, for the document, its child window in the MDI client and
    // the view in that window. The last one puts a TestView where the program would have its real
    // view, which is why no test here needs a readable design file.
    app_.AddDocTemplate(std::make_unique<plat::ui::DocTemplate>(
        "qed", [] { return std::make_unique<qeEditorDoc>(); },
        [](plat::ui::MDIClient& client) { return client.AddFrame(std::make_unique<qeChildFrame>(&client)); },
        [](plat::ui::ChildFrame& frame, plat::ui::Document& doc) { return frame.Add<TestView>(&frame, &doc); }));
    TestView::gate = true;
    TestView::fail = false;
    CMainFrame::ForgetMovedProgramPath();
    plat::ui::ResetModalState();
  }
  void TearDown() override {
    // The frame goes while the parts and the application it points to still exist, and while the
    // report windows are still set. Only after that are the windows cleared.
    frame_.reset();
    qeMsgSetReportWindows(nullptr);
    plat::ui::ResetModalState();
  }
  // Makes a frame and registers it with the application. When a frame exists already, the new one
  // is constructed before the assignment destroys the old one. A test that must have the old
  // frame's last writes behind it therefore calls frame_.reset() itself first.
  TestFrame& MakeFrame() {
    frame_ = std::make_unique<TestFrame>();
    app_.SetMainFrame(frame_.get());
    // The parts are set before OnCreate, so whatever the frame asks of them while creating its
    // windows is recorded too.
    frame_->SetParts(&parts_);
    EXPECT_EQ(frame_->OnCreate(), 0);
    return *frame_;
  }
  std::string File(const std::string& name, const std::string& content) {
    std::string path = tmp_ / ("files/" + name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // Opens a document and returns when the load is over in full. The wait ends with the loading
  // state, the join ends the thread, and the pump delivers what was posted meanwhile, such as the
  // closing of a failed window. The gate has to be open, or the loader never finishes.
  void Open(const std::string& path, int32_t kind = 0) {
    frame_->OpenDocument(path.c_str(), kind, "");
    frame_->WaitWhileLoading();
    frame_->JoinLoader();
    plat::PumpMessages();
  }
  // Lists the input paths in the order of ChildFrames. The cast is not checked, so each open
  // window has to hold a qeFrameView.
  std::vector<std::string> OpenPaths() const {
    std::vector<std::string> out;
    for (qeChildFrame* f : frame_->ChildFrames())
      out.push_back(static_cast<const char*>(dynamic_cast<qeFrameView*>(f->GetView())->GetInputPath()));
    return out;
  }

  qeTest::TempDir tmp_;
  std::string program_;
  CEditorApp app_;
  RecordingParts parts_;
  std::unique_ptr<TestFrame> frame_;
  plat::VirtualClock clock_;
  plat::ScopedClock scoped_{&clock_};
};

// ---------------------------------------------------------------- start-up

TEST_F(MainFrameTest, WithoutAPackageTheFrameAsksToExitAndStaysHidden) {
  TestFrame& frame = MakeFrame();
  frame.entries = 0;
  frame.InitFrame();
  // The exit is posted and not carried out inside InitFrame, so the window still stands here and
  // goes with the next pump.
  EXPECT_TRUE(plat::IsWindow(frame.Handle()));
  plat::PumpMessages();
  EXPECT_FALSE(plat::IsWindow(frame.Handle()));  // ID_APP_EXIT closed it
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
  EXPECT_FALSE(frame.Visible());
}

TEST_F(MainFrameTest, AFailedExtractionOrRefusedPackageExitsToo) {
  // Two ways for the start-up to stop after a directory that did hold an entry: the extraction
  // gives 0, or the extracted package is refused.
  for (auto [extracted, opened] : {std::pair{0u, true}, std::pair{1u, false}}) {
    TestFrame& frame = MakeFrame();
    frame.extracted = extracted;
    frame.opened = opened;
    frame.InitFrame();
    plat::PumpMessages();
    EXPECT_FALSE(plat::IsWindow(frame.Handle())) << extracted << opened;
    // The timer that opens the package must not be left running for a window that is about to
    // close.
    EXPECT_FALSE(plat::HasTimer(frame.Handle(), CMainFrame::TIMER_OPEN_PACKAGE));
  }
}

TEST_F(MainFrameTest, StartUpShowsTheWindowAsStoredOrMaximisedAndHiddenWhenAsked) {
  // The placement is written into the settings file as text and read back by the new frame. mode
  // and rect matter just for the cases that are shown, and the rectangle only for a window kept at
  // its stored place.
  struct Case {
    const char* name;
    std::string placement;
    bool autorun, visible;
    bool shown;
    plat::ShowMode mode;
    WindowRect rect;
  } const cases[] = {
      {"normal on screen", "(100,100,900,700)", false, true, true, plat::ShowMode::Show, {100, 100, 900, 700}},
      {"hanging below the monitor", "(100,900,900,1200)", false, true, true, plat::ShowMode::Maximize, {}},
      {"left of every monitor", "(-50,100,900,700)", false, true, true, plat::ShowMode::Maximize, {}},
      {"autorun", "(100,100,900,700)", true, true, false, plat::ShowMode::Hide, {}},
      {"-visible 0", "(100,100,900,700)", false, false, false, plat::ShowMode::Hide, {}},
  };
  for (const Case& c : cases) {
    frame_.reset();  // a frame going writes its placement
    plat::MakeFolder(tmp_ / "norvane");
    std::ofstream(tmp_ / "norvane/norvane.ini")
        << "[Windows Placement]\r\nNormal Position=" << c.placement << "\r\nShow=Normal\r\n";
    // The arguments are set before the frame exists, because its start-up takes the visibility
    // from them.
    app_.m_args.m_flags = c.autorun ? qeArgsEditor::MODE_AUTORUN : 0;
    app_.m_args.m_visible = c.visible;
    TestFrame& frame = MakeFrame();
    frame.SetRect({0, 0, 1000, 800});
    frame.InitFrame();
    EXPECT_EQ(frame.Visible(), c.shown) << c.name;
    EXPECT_EQ(frame.GetToolMode(), CMainFrame::TOOL_SELECT) << c.name;
    EXPECT_TRUE(plat::HasTimer(frame.Handle(), CMainFrame::TIMER_OPEN_PACKAGE)) << c.name;
    EXPECT_EQ(qeMsgGetReportWindow(2), &frame) << c.name;
    if (c.shown) {
      EXPECT_EQ(frame.State(), c.mode) << c.name;
    }
    if (c.mode == plat::ShowMode::Show) {
      EXPECT_EQ(frame.Rect().top, c.rect.top);
      EXPECT_EQ(frame.Rect().right, c.rect.right);
    }
    // The tool dialogs stand around the window's centre.
    ASSERT_NE(frame.GetToolDialog(274), nullptr);
    // The dialogs are 400 by 400 and centred on (500,400), which gives 300 and 200. That is the
    // middle of the 1000 by 800 rectangle set before InitFrame. The maximised cases expect the
    // same place, so it does not follow the enlarged window.
    WindowRect d = frame.GetToolDialog(274)->Window()->Rect();
    EXPECT_EQ(d.left, 500 - 200) << c.name;
    EXPECT_EQ(d.top, 400 - 200) << c.name;
    EXPECT_EQ(d.right - d.left, 400);
  }
  app_.m_args.m_flags = 0;
  app_.m_args.m_visible = true;
}

// The first placement lies on the screen whatever its size: a stored place
// that fits is kept, any other (larger than the screen, off it, none) gives
// a window maximised into the primary screen's work area, and so does a
// stored maximised state. A 1920 x 1080 window on a 1600 x 1000 screen put
// the lower part of the fitted board off the screen.
TEST_F(MainFrameTest, FirstPlacementLiesInsideTheScreensWorkArea) {
  // The first rectangle of each set is the primary screen. The third set starts at y = 32, so a
  // window stored at the top edge does not fit there, and the last has a second screen on the left
  // with negative coordinates.
  const std::vector<WindowRect> screens[] = {
      {{0, 0, 1920, 1080}},
      {{0, 0, 1600, 1000}},
      {{0, 32, 1366, 768}},  // a panel along the top
      {{0, 0, 1280, 1024}, {-1920, 0, 0, 1080}},
  };
  struct Stored {
    const char* name;
    WindowRect normal;
    bool maximised;
  } const stored[] = {
      {"none", {}, false},
      {"small normal", {100, 100, 900, 700}, false},
      {"full HD normal", {0, 0, 1920, 1080}, false},
      {"larger than any screen", {-10, -10, 2600, 1500}, false},
      {"maximised", {}, true},
  };
  // Edges may touch: a window exactly as large as the area is inside it. That is why the full HD
  // rectangle is kept on the 1920 by 1080 screen but not on the 1600 by 1000 one, where 1920 >
  // 1600.
  auto inside = [](const WindowRect& r, const WindowRect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
  };
  for (const std::vector<WindowRect>& screen : screens) {
    plat::SetMonitorRects(screen);
    const WindowRect& primary = screen.front();
    for (const Stored& s : stored) {
      const std::string name = std::string(s.name) + " on " + std::to_string(primary.right - primary.left) + "x" +
                               std::to_string(primary.bottom - primary.top);
      // The old frame writes its placement when it goes, so it has to go before the file is
      // written, or it would overwrite the case's settings.
      frame_.reset();
      plat::MakeFolder(tmp_ / "norvane");
      {
        std::ofstream ini(tmp_ / "norvane/norvane.ini");
        ini << "[Windows Placement]\r\n";
        if (s.maximised) ini << "Show=Max\r\n";
        // An empty rectangle means that no position is stored. For the case "none" the file then
        // holds the section's heading and nothing below it.
        if (s.normal.right > s.normal.left)
          ini << "Normal Position=(" << s.normal.left << "," << s.normal.top << "," << s.normal.right << ","
              << s.normal.bottom << ")\r\nShow=Normal\r\n";
      }
      TestFrame& frame = MakeFrame();
      frame.SetRect({0, 0, 1920, 1080});  // the size a frame had before it knew the screen
      frame.InitFrame();
      ASSERT_TRUE(frame.Visible()) << name;
      const WindowRect r = frame.Rect();
      // The expected result is worked out from the same rule for each pair of screen and stored
      // place. For example (100,100,900,700) fits the 1366 by 768 screen with its top at 32 and is
      // kept, while (-10,-10,2600,1500) fits none of the four and is maximised.
      if (!s.maximised && s.normal.right > s.normal.left && inside(s.normal, primary)) {
        EXPECT_EQ(frame.State(), plat::ShowMode::Show) << name;
        EXPECT_EQ(r.left, s.normal.left) << name;
        EXPECT_EQ(r.bottom, s.normal.bottom) << name;
      } else {
        EXPECT_EQ(frame.State(), plat::ShowMode::Maximize) << name;
        EXPECT_EQ(r.left, primary.left) << name;
        EXPECT_EQ(r.top, primary.top) << name;
        EXPECT_EQ(r.right, primary.right) << name;
        EXPECT_EQ(r.bottom, primary.bottom) << name;
        // The placement has to report the maximised state as well, since this is what a later
        // start would read.
        EXPECT_EQ(frame.GetPlacement().show, plat::ShowMode::Maximize) << name;
      }
      EXPECT_TRUE(inside(r, primary)) << name;
    }
  }
  frame_.reset();
  // The monitor list is shared by the whole process, so it is put back for the tests that follow.
  plat::SetMonitorRects({{0, 0, 1920, 1080}});
}

// A package opens on the viewer's "Home" (the one without Share Package),
// not on "Edit", and keeps the Review tab with its comment tools in sight;
// the editing, tools, pair-PCB and editing-mode tabs are hidden.
TEST_F(MainFrameTest, StartUpOpensOnTheViewersHomeWithReviewInSight) {
  TestFrame& frame = MakeFrame();
  frame.InitFrame();
  plat::ui::Ribbon* ribbon = frame.GetRibbon();
  ASSERT_NE(ribbon, nullptr);
  // The active tab is asked for by index and not found by name, because two categories are called
  // "Home" and a search by name could give the wrong one.
  const int32_t active = ribbon->ActiveCategory();
  ASSERT_GE(active, 0);
  EXPECT_EQ(ribbon->Category(active).name, "Home");
  EXPECT_EQ(ribbon->ElementIn(active, 1127), nullptr) << "the viewer's Home has no Share Package";
  std::vector<std::string> shown;
  for (int32_t c = 0; c < ribbon->CategoryCount(); ++c)
    if (ribbon->Category(c).visible) shown.push_back(ribbon->Category(c).name);
  // "Home" is listed once although the ribbon holds two of that name, so this also shows that the
  // editor's own Home is hidden.
  EXPECT_EQ(shown, (std::vector<std::string>{"Home", "Report", "Review", "View", "Setup", "Help"}));
  const int32_t review = ribbon->FindCategory("Review");
  ASSERT_GE(review, 0);
  EXPECT_NE(ribbon->ElementIn(review, 1528), nullptr) << "New comment";
  EXPECT_NE(ribbon->ElementIn(review, 1262), nullptr) << "the Shape gallery";
}

// A stored rectangle is on screen when the monitors together cover the whole of it, not merely a
// corner. It may span two of them, and its edges may lie exactly on theirs.
TEST_F(MainFrameTest, PlacementOnScreenFollowsEveryMonitor) {
  TestFrame& frame = MakeFrame();
  plat::SetMonitorRects({{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}});
  // (1800,100,2500,600) crosses the border at x = 1920 and is covered by both monitors.
  // (2000,100,3000,1050) lies on the second, which ends at 1024, so its lower 26 pixels are off.
  // (3000,100,3300,600) passes the right end at 3200. A bottom of 1080 on the first still counts.
  struct Case {
    WindowRect rect;
    bool onScreen;
  } const cases[] = {
      {{100, 100, 800, 600}, true},  {{1800, 100, 2500, 600}, true},  {{2000, 100, 3000, 1050}, false},
      {{100, -10, 800, 600}, false}, {{3000, 100, 3300, 600}, false}, {{100, 100, 800, 1080}, true},
  };
  for (const Case& c : cases) {
    frame.Settings().m_normalRect = c.rect;
    EXPECT_EQ(frame.IsPlacementOnScreen(), c.onScreen) << c.rect.left << "," << c.rect.top;
  }
  // Without any monitor no place is on screen, so the answer is false rather than a stored place
  // taken unchecked.
  plat::SetMonitorRects({});
  EXPECT_FALSE(frame.IsPlacementOnScreen());
  plat::SetMonitorRects({{0, 0, 1920, 1080}});
}

TEST_F(MainFrameTest, CloseIsRefusedWhileLoadingThenWritesThePlacement) {
  {
    TestFrame& frame = MakeFrame();
    frame.InitFrame();
    std::string path = File("board.qed", "x");
    // With the gate closed the load cannot end before the close message arrives, so the refusal
    // does not depend on timing.
    TestView::gate = false;
    frame.OpenDocument(path.c_str(), 0, "");
    plat::SendWindowMessage(frame.Handle(), plat::kMsgClose);
    EXPECT_TRUE(plat::IsWindow(frame.Handle()));
    TestView::gate = true;
    frame.WaitWhileLoading();
    frame.JoinLoader();
    // A normal rectangle is set before the second close, because these four numbers are looked for
    // in the settings file.
    frame.SetRect({10, 20, 610, 420});
    frame.ShowState(plat::ShowMode::Show);
    plat::SendWindowMessage(frame.Handle(), plat::kMsgClose);
    EXPECT_FALSE(plat::IsWindow(frame.Handle()));
    // The frame is destroyed before the file is opened, so whatever it writes on its way out is
    // there to be read.
    frame_.reset();
  }
  std::ifstream in(tmp_ / "norvane/norvane.ini");
  std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(ini.find("(10,20,610,420)"), std::string::npos) << ini;
}

// The folder that the frame made for itself goes with the frame, together with the file put into
// it. The shared parent folder stays, since other runs have theirs in it.
TEST_F(MainFrameTest, OnlyTheStampedWorkFolderIsDeleted) {
  std::string stamped;
  {
    TestFrame& frame = MakeFrame();
    stamped = frame.GetShareWorkFolder();
    ASSERT_FALSE(stamped.empty());
    EXPECT_TRUE(app_.IsOwnWorkFolder(stamped.c_str()));
    std::ofstream(stamped + "entry.qed") << "x";
    frame_.reset();
  }
  EXPECT_FALSE(plat::PathExists(stamped));
  EXPECT_TRUE(plat::IsFolder(tmp_ / "norvane/share"));
}

// --------------------------------------------------------------- opening

TEST_F(MainFrameTest, KindTableAndContentTests) {
  // The length is passed because the text begins with a zero byte, where a plain C string would
  // end. The count is eight bytes of header and five of " rest", 13 in all.
  std::string zuken("\x00\x8F\xC3\x90\x00\x00\x00\x00 rest", 13);
  // The extension is compared without regard to case, as BOARD.ASC and q.QED show. For .pcb the
  // content decides between two kinds, and .attr counts only with the longer ending
  // .mgc_schematic.attr. The table gives 0 for a plain .attr but -1 for .gbr, whose kind is left
  // to the content tests, so the two answers must not be mixed up.
  struct Case {
    std::string name, content;
    int kind;
  } const cases[] = {
      {"BOARD.ASC", "!PADS", 0x40000}, {"chip.gds", "", 0x70000}, {"z.pcb", zuken, 0x50000},
      {"x.pcb", "plain", 0x30000},     {"a.brd", "", 0x10000},    {"a.extracta", "", 0x10000},
      {"job.tgz", "", 0x2000000},      {"d.hkp", "", 0x30000},    {"s.mgc_schematic.attr", "", 0x60000},
      {"other.attr", "", 0},           {"q.QED", "", 0x8000000},  {"top.gbr", "G04*\nM02*\n", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(qeDesignKindOfExtension(File(c.name, c.content)), c.kind) << c.name;

  EXPECT_TRUE(qeIsGerberFile(File("g.art", "G04 x*\nD10*\nM02*\n")));
  EXPECT_FALSE(qeIsGerberFile(File("n.art", "M02")));
  EXPECT_FALSE(qeIsGerberFile(File("empty.art", "")));
  EXPECT_FALSE(qeIsGerberFile(tmp_ / "files/missing.art"));
  EXPECT_TRUE(qeIsExcellonFile(File("d1.drl", "M48\r\nT1C0.3\r\n")));
  EXPECT_TRUE(qeIsExcellonFile(File("d2.drl", "M48\nT1C0.3\n")));
  // M48 counts only when a line end follows it, either CR LF or LF; here a blank follows.
  EXPECT_FALSE(qeIsExcellonFile(File("d3.drl", "M48 T1\n")));
  // The marker split across the blocks of the scan is still found.
  for (size_t at : {65534u, 65535u, 65536u, 65533u}) {
    // The offsets lie around 65536. At 65534 the scan finds "M0" at the end of one block and "2*"
    // at the start of the next; at 65536 the marker begins a block and nothing is split.
    std::string big(at, 'G');
    EXPECT_TRUE(qeIsGerberFile(File("big.art", big + "M02*" + std::string(100, 'x')))) << at;
    EXPECT_TRUE(qeIsExcellonFile(File("big.drl", big + "M48\r\n"))) << at;
  }
  EXPECT_TRUE(qeFolderHasGerberFiles(tmp_ / "files"));
}

TEST_F(MainFrameTest, DesignFoldersAreKnownByTheirFiles) {
  TestFrame& frame = MakeFrame();
  // The sample folders are read from the source tree, so this test depends on the data of the
  // format tests staying where it is.
  const std::string data = std::string(NORVANE_SOURCE_DIR) + "/tests/formats/";
  struct Case {
    std::string folder;
    int32_t kind;
  } const cases[] = {
      {data + "boardstation/data/design", QE_KIND_BOARDSTATION},
      {data + "manufacturing/data/odb/demo", QE_KIND_ODB},
      {data + "zuken/data", 0},
  };
  for (const Case& c : cases) {
    // Starts as true so that the check below proves that the call itself cleared it.
    bool handled = true;
    EXPECT_EQ(frame.FindDesignKind(qeString(c.folder.c_str()), handled), c.kind) << c.folder;
    EXPECT_FALSE(handled) << c.folder;
  }
}

// Covers the path of a good load from OpenDocument to the finished window. The first three
// expected messages are sent by TestView::LoadDesign in this order, and the last one, the
// document-loaded message, closes the load.
TEST_F(MainFrameTest, ARealLoadSendsItsMessagesInOrder) {
  TestFrame& frame = MakeFrame();
  frame.messages.clear();
  Open(File("board.qed", "x"));
  std::vector<uint32_t> seen;
  // The frame may record other private messages in between. They are filtered out, so the
  // comparison covers the order of these four and nothing else.
  for (uint32_t m : frame.messages)
    if (m == QE_MSG_CREATE_DIALOGS || m == QE_MSG_LOAD_PROGRESS || m == QE_MSG_GRID_INDICATORS ||
        m == QE_MSG_DOCUMENT_LOADED)
      seen.push_back(m);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x00CE, 0x0A16, 0x00CC, 0x0BD7}));
  EXPECT_EQ(frame.GetDialogsState(), 2);
  EXPECT_EQ(frame.GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_EQ(frame.GetOpenDocumentCount(), 1);
  EXPECT_EQ(frame.GetLoadingView(), nullptr);
  ASSERT_NE(frame.GetActiveView(), nullptr);
  EXPECT_EQ(frame.GetActiveView()->GetDesignKind(), QE_KIND_QED);
  // The range is the nTotal of 4 from the view's progress record, so the message reached the view
  // that was loading.
  EXPECT_EQ(frame.GetActiveView()->m_progressRange.load(), 4);
  EXPECT_TRUE(frame.GetFitSelected());
}

// A second open during a load must leave no trace except its message: no second window now and no
// queued document later. The paths are compared after the load has ended for that reason.
TEST_F(MainFrameTest, OpenWhileLoadingIsRefusedAndChangesNothing) {
  TestFrame& frame = MakeFrame();
  MsgCapture capture;
  TestView::gate = false;
  frame.OpenDocument(File("a.qed", "x").c_str(), 0, "");
  frame.OpenDocument(File("b.qed", "x").c_str(), 0, "");
  EXPECT_TRUE(capture.Contains(static_cast<const char*>(qeMsgLookup("QEMSG_QED_ALREADYLOAGING"))));
  EXPECT_EQ(frame.ChildFrames().size(), 1u);
  TestView::gate = true;
  frame.WaitWhileLoading();
  frame.JoinLoader();
  EXPECT_EQ(OpenPaths(), (std::vector<std::string>{tmp_ / "files/a.qed"}));
}

TEST_F(MainFrameTest, AThirdDocumentIsRefusedWithABoxOnlyWhenVisible) {
  for (bool visible : {true, false}) {
    // Set before the frame is made. With the window hidden, a modal box would wait for an answer
    // that no one can give, so the refusal is then reported as a message alone.
    app_.m_args.m_visible = visible;
    TestFrame& frame = MakeFrame();
    Open(File("a.qed", "x"));
    Open(File("b.qed", "x"));
    // The first two opens may have left boxes in the history, so it is emptied to count the third
    // one's alone.
    plat::ui::ResetModalState();
    MsgCapture capture;
    Open(File("c.qed", "x"));
    EXPECT_EQ(frame.ChildFrames().size(), 2u);
    EXPECT_EQ(frame.GetToolMode(), CMainFrame::TOOL_SELECT);
    EXPECT_TRUE(capture.Contains(static_cast<const char*>(qeMsgLookup("QEMSG_QED_MAX_OPEN_COUNT"))));
    size_t boxes = 0;
    for (const auto& m : plat::ui::ModalHistory()) boxes += m.id == qeMsgBox::IDD;
    EXPECT_EQ(boxes, visible ? 1u : 0u);
  }
  app_.m_args.m_visible = true;
}

// A load can fail because the format is unknown or while a known one is read. In both cases the
// window is closed again, the document count returns to zero and the tool mode leaves the loading
// state, so the next open is accepted.
TEST_F(MainFrameTest, AFailedLoadClosesItsWindowAndTheFrameGoesOn) {
  TestFrame& frame = MakeFrame();
  MsgCapture capture;
  Open(File("notes.txt", "nothing to see"));  // kind 0
  EXPECT_TRUE(capture.Contains(static_cast<const char*>(qeMsgLookup("QEMSG_QED_UNKNOWN_FILE_FORMAT"))));
  EXPECT_TRUE(frame.ChildFrames().empty());
  EXPECT_EQ(frame.GetOpenDocumentCount(), 0);
  // If the mode stayed at loading, the frame would still look busy to the code that asks for it.
  EXPECT_EQ(frame.GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_EQ(frame.GetActiveView(), nullptr);
  TestView::fail = true;
  Open(File("bad.qed", "x"));
  EXPECT_TRUE(frame.ChildFrames().empty());
  TestView::fail = false;
  Open(File("good.qed", "x"));
  EXPECT_EQ(frame.ChildFrames().size(), 1u);
}

// Gerber data is recognised by content where the extension gives no kind, and a folder of such
// files becomes a single document holding the files that pass.
TEST_F(MainFrameTest, AGerberFileOrFolderOpensAsOneGerberDocument) {
  TestFrame& frame = MakeFrame();
  Open(File("top.art", "G04*\nM02*\n"));
  ASSERT_EQ(frame.ChildFrames().size(), 1u);
  EXPECT_EQ(frame.GetActiveView()->GetDesignKind(), QE_KIND_GERBER);
  ASSERT_TRUE(plat::MakeFolder(tmp_ / "gerbers"));
  std::ofstream(tmp_ / "gerbers/a.art") << "M02*";
  std::ofstream(tmp_ / "gerbers/b.drl") << "M48\n";
  std::ofstream(tmp_ / "gerbers/readme.txt") << "notes";
  // A Gerber document is open already: "Create New" makes a second one.
  plat::ui::ScriptModal(plat::ui::ModalKind::Dialog, qeMsgBox::IDD, [](plat::ui::ModalSession& s) {
    // The script has to be registered before Open, because the dialog runs as a modal loop inside
    // that call and is answered from here.
    s.dialog->HandleControl(qeMsgBox::IDC_BUTTON2, plat::ui::kNotifyClicked);
    return true;
  });
  Open(tmp_ / "gerbers");
  // No script left over means that the dialog really appeared; without this check a missing
  // question would go unnoticed.
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
  ASSERT_EQ(frame.ChildFrames().size(), 2u);
  // a.art holds the Gerber marker and b.drl the drill header. readme.txt has neither and is left
  // out, so two of the three files are counted.
  EXPECT_EQ(frame.GetActiveView()->GetGerberFiles().size(), 2u);
  EXPECT_EQ(static_cast<const char*>(frame.GetActiveView()->GetDisplayName()), std::string("gerbers"));
}

// The schematic is opened first and the board second. Afterwards the board is the active view, and
// the two windows stand in separate tab groups.
TEST_F(MainFrameTest, WithASchematicAndABoardTheBoardIsActivated) {
  TestFrame& frame = MakeFrame();
  Open(File("sheet.edif", "x"));
  Open(File("board.qed", "x"));
  ASSERT_EQ(frame.ChildFrames().size(), 2u);
  ASSERT_NE(frame.GetActiveView(), nullptr);
  EXPECT_TRUE(frame.GetActiveView()->ShowsBoard());
  EXPECT_EQ(frame.Client()->GroupCount(), 2);
}

// A document can hold more than one design. The load asks the frame for another window with this
// message, and the new window has the same path as the first and becomes the loading view.
TEST_F(MainFrameTest, ASecondDesignOfADocumentOpensAWindowOnTheSamePath) {
  TestFrame& frame = MakeFrame();
  Open(File("two.qed", "x"));
  int counter = frame.GetDocumentCounter();
  plat::SendWindowMessage(frame.Handle(), QE_MSG_LOAD_ARCHIVE);
  EXPECT_EQ(frame.GetOpenDocumentCount(), 2);
  EXPECT_EQ(frame.GetDocumentCounter(), counter + 1);
  EXPECT_EQ(OpenPaths(), (std::vector<std::string>{tmp_ / "files/two.qed", tmp_ / "files/two.qed"}));
  EXPECT_EQ(frame.GetLoadingView(), frame.GetActiveView());
  // The new view takes the counter's old value as its number and the counter moves on by one, so
  // numbers are not given out twice.
  EXPECT_EQ(frame.GetActiveView()->GetDocumentNumber(), counter);
}

// A child window has two reasons to refuse closing: the frame is busy with a pair, or its own view
// is not idle. Each is set and cleared in turn, and the close that follows succeeds.
TEST_F(MainFrameTest, ChildFramesKeepOpeningOrderAndRefuseToCloseWhileBusy) {
  TestFrame& frame = MakeFrame();
  Open(File("a.qed", "x"));
  Open(File("b.qed", "x"));
  ASSERT_EQ(frame.ChildFrames().size(), 2u);
  frame.SetPairBusy(true);
  plat::SendWindowMessage(frame.ChildFrames()[0]->Handle(), plat::kMsgClose);
  EXPECT_EQ(frame.ChildFrames().size(), 2u);
  frame.SetPairBusy(false);
  auto* view = dynamic_cast<qeFrameView*>(frame.ChildFrames()[0]->GetView());
  // The first window is the one made busy, so CloseAllDocuments meets the refusal at once and the
  // second, idle window stays open too.
  view->m_loading = qeFrameView::LOAD_SAVING;
  // Close-all ends when the first window refuses.
  frame.CloseAllDocuments();
  EXPECT_EQ(frame.ChildFrames().size(), 2u);
  view->m_loading = qeFrameView::LOAD_IDLE;
  plat::SendWindowMessage(frame.ChildFrames()[0]->Handle(), plat::kMsgClose);
  // The remaining window keeps its place in the list; closing the first does not disturb the order
  // of the rest.
  EXPECT_EQ(OpenPaths(), (std::vector<std::string>{tmp_ / "files/b.qed"}));
  frame.CloseAllDocuments();
  EXPECT_TRUE(frame.ChildFrames().empty());
  EXPECT_EQ(frame.GetOpenDocumentCount(), 0);
}

// ---------------------------------------------------------------- saving

TEST_F(MainFrameTest, SavingRebuildsTheRunningProgramTwiceInARun) {
  // A small script stands for the running program. Its bytes and its mode are compared after the
  // save, because the program's file is moved aside and written anew.
  std::ofstream(program_) << "#!/bin/sh\nprogram bytes\n";
  ASSERT_EQ(::chmod(program_.c_str(), 0755), 0);
  TestFrame& frame = MakeFrame();
  Open(File("board.qed", "x"));
  EXPECT_TRUE(frame.SaveActiveDocument());
  // The running program is moved to the ~1 name, copied back to its own path, and the package is
  // then built onto that copy. The moved path is remembered for the rest of the run.
  std::string copy = program_ + "~1";
  EXPECT_EQ(CMainFrame::GetMovedProgramPath(), copy);
  struct stat st {};
  ASSERT_EQ(::stat(program_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  std::ifstream in(program_);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "#!/bin/sh\nprogram bytes\n");
  EXPECT_EQ(parts_.builtDestination, program_);
  EXPECT_EQ(parts_.builtDocument, tmp_ / "files/board.qed");
  EXPECT_EQ(frame.GetActiveView()->m_loading.load(), qeFrameView::LOAD_IDLE);
  // The second save finds the copy made and moves nothing.
  EXPECT_TRUE(frame.SaveActiveDocument());
  EXPECT_FALSE(plat::PathExists(program_ + "~2"));

  // A failed build is reported as such.
  parts_.buildResult = false;
  // The build is made to fail after two good saves, so the status text here can come only from the
  // build's result and not from the moving of the program.
  frame.SaveWithStatus(false);
  EXPECT_EQ(frame.GetStatusBar()->ElementText(CMainFrame::ID_STATUS_MAIN),
            static_cast<const char*>(qeMsgLookup("QEMSG_QED_NOTSAVED")));
  parts_.buildResult = true;
  frame.SaveWithStatus(true);
  EXPECT_EQ(frame.GetStatusBar()->ElementText(CMainFrame::ID_STATUS_MAIN), "Saved");
}

// Two failures before anything is built. Without an open design the user gets a box; with a design
// but no program file there is nothing to move aside.
TEST_F(MainFrameTest, SavingWithoutADesignOrAProgramFails) {
  TestFrame& frame = MakeFrame();
  EXPECT_FALSE(frame.SaveActiveDocument());
  ASSERT_FALSE(plat::ui::ModalHistory().empty());
  EXPECT_EQ(plat::ui::ModalHistory().back().id, qeMsgBox::IDD);
  Open(File("board.qed", "x"));
  // No program file to move: the administrator notice, nothing changed.
  EXPECT_FALSE(frame.SaveActiveDocument());
  EXPECT_TRUE(CMainFrame::GetMovedProgramPath().empty());
  // The saving state has to be taken back after a failure too, since a view that is not idle
  // refuses to close.
  EXPECT_EQ(frame.GetActiveView()->m_loading.load(), qeFrameView::LOAD_IDLE);
}

TEST_F(MainFrameTest, CaptionsNameThePackageAndTheDesign) {
  TestFrame& frame = MakeFrame();
  // Before a document opens the start pane shows its page and names itself.
  ASSERT_NE(frame.GetStartPagePane(), nullptr);
  EXPECT_TRUE(frame.GetStartPagePane()->Visible());
  // With false the caption follows what is shown: the start pane while it is visible, then the
  // product name alone, then the active design. With true the start page is named even though the
  // pane is hidden.
  frame.UpdateWindowTitle(false);
  EXPECT_EQ(frame.Text(), "Start Page - Norvane Share");
  frame.GetStartPagePane()->Show(false);
  frame.UpdateWindowTitle(false);
  EXPECT_EQ(frame.Text(), "Norvane Share");
  frame.UpdateWindowTitle(true);
  EXPECT_EQ(frame.Text(), "Start Page - Norvane Share");
  Open(File("board.qed", "x"));
  frame.UpdateWindowTitle(false);
  // The package name is made from the design's file name with .exe in place of its extension, and
  // the design itself follows in brackets.
  EXPECT_EQ(frame.Text(), "board.exe [board.qed] - Norvane Share");
  frame.CloseAllDocuments();
  frame.UpdateWindowTitle(false);
  // The start pane does not come back when the last document closes, so the caption is the bare
  // product name again.
  EXPECT_EQ(frame.Text(), "Norvane Share");
}

// ------------------------------------------------------------ status bar

TEST_F(MainFrameTest, StatusElementsFollowTheActiveView) {
  TestFrame& frame = MakeFrame();
  plat::ui::StatusBar* bar = frame.GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Count(), 9);  // the main element, seven extended ones and the grid presets' drop-down
  // Without a document the elements that act on a view are disabled. They are enabled by the
  // update pass, not by the load itself, so the test has to run that pass.
  for (int32_t id : {CMainFrame::ID_STATUS_LAYER, CMainFrame::ID_STATUS_GRID, CMainFrame::ID_STATUS_DROPDOWN,
                     CMainFrame::ID_STATUS_FIT})
    EXPECT_FALSE(bar->ElementEnabled(id));
  Open(File("board.qed", "x"));
  // The idle update pass enables them, as it does in the running program.
  app_.UpdatePass();
  for (int32_t id : {CMainFrame::ID_STATUS_LAYER, CMainFrame::ID_STATUS_GRID, CMainFrame::ID_STATUS_UNIT})
    EXPECT_TRUE(bar->ElementEnabled(id));
  frame.SetStatusCursorPosition(1.5, -2);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_COORD), "Abs: 1.5, -2");
  // While a document loads, cursor positions are ignored and the old text stays, so 9, 9 never
  // appears.
  frame.SetToolMode(CMainFrame::TOOL_LOADING);
  frame.SetStatusCursorPosition(9, 9);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_COORD), "Abs: 1.5, -2");
  frame.SetToolMode(CMainFrame::TOOL_SELECT);
  struct Unit {
    int unit;
    const char* text;
  } const units[] = {{0, "MIL"},    {1, "MM"},    {2, "INCH"},  {3, "CENTI"}, {4, "TMIL"},
                     {5, "MICRON"}, {6, "MIL10"}, {7, "TNANO"}, {8, "BASIC"}, {-1, "BASIC"}};
  for (const Unit& u : units) {
    frame.ShowUnit(u.unit);
    EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_UNIT), u.text);
  }
  // A progress record with range 0 changes nothing.
  qeFrameView* view = frame.GetActiveView();
  stLoadProgress none;
  none.nStep = 3;
  none.nTotal = 0;
  none.pBoard = nullptr;
  int32_t before = view->m_progressPos;
  plat::SendWindowMessage(frame.Handle(), QE_MSG_LOAD_PROGRESS, reinterpret_cast<uintptr_t>(&none));
  EXPECT_EQ(view->m_progressPos.load(), before);
  frame.CloseAllDocuments();
  // Closing the document is not enough for the same reason: the pass after it disables the
  // elements and empties their texts.
  app_.UpdatePass();
  EXPECT_FALSE(bar->ElementEnabled(CMainFrame::ID_STATUS_LAYER));
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_UNIT), "");
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_MAIN), "");
}

TEST_F(MainFrameTest, TranscriptLinesCarryTimeLevelAndMessage) {
  TestFrame& frame = MakeFrame();
  // The frame is made a report window, so the transcript receives what the message system sends as
  // well as the records passed in below.
  qeMsgSetReportWindows(&frame);
  stMsgOutput record;
  record.index = 2;
  record.source = "W";
  record.message = "careful";
  frame.OnMsgOutput(record);
  const std::string& text = frame.GetOutputBar()->GetTranscript()->GetText();
  // The line is ten characters of time in square brackets and then " W : careful", which has
  // twelve, 22 in all. The time itself changes, so just its opening bracket and the text from
  // position 10 on are compared.
  ASSERT_EQ(text.size(), 22u);
  EXPECT_EQ(text[0], '[');
  EXPECT_EQ(text.substr(10), " W : careful");
  // A record with index 1 goes to the main status element. The earlier one with index 2 was
  // checked in the transcript before this call, since text refers to the live transcript and may
  // grow.
  record.index = 1;
  record.message = "Ready";
  frame.OnMsgOutput(record);
  EXPECT_EQ(frame.GetStatusBar()->ElementText(CMainFrame::ID_STATUS_MAIN), "Ready");
}

// The splash belongs to no frame, so this test resets the window system itself instead of using
// the fixture. At most one splash exists: a second Show returns false and leaves the first text
// alone.
TEST(Splash, ShowsOnceAtATimeAndCutsLongTexts) {
  plat::ResetWindowSystem();
  plat::ui::ResetKit();
  plat::SetUiThread();
  EXPECT_TRUE(CSplashWnd::Show(nullptr, "Preparing..."));
  EXPECT_FALSE(CSplashWnd::Show(nullptr, "again"));
  ASSERT_NE(CSplashWnd::Current(), nullptr);
  EXPECT_EQ(CSplashWnd::Current()->ShownText(), "Preparing...");
  EXPECT_TRUE(plat::HasTimer(CSplashWnd::Current()->Handle(), CSplashWnd::TIMER_ID));
  CSplashWnd::Hide();
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  // Sixty wide letters do not fit into 200 pixels. The text is shortened until it fits together
  // with its three dots, so the width is measured on the shown text including them.
  std::string longText(60, 'w');
  EXPECT_TRUE(CSplashWnd::Show(nullptr, longText));
  std::string shown = CSplashWnd::Current()->ShownText();
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  EXPECT_LE(plat::ui::MeasureTextWidth("Segoe UI", 11, shown), 200);
  // The timer ends it; it can be shown again afterwards.
  plat::SendWindowMessage(CSplashWnd::Current()->Handle(), plat::kMsgTimer, CSplashWnd::TIMER_ID);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(CSplashWnd::Show(nullptr, "x"));
  CSplashWnd::Hide();
}

}  // namespace

namespace {

// ------------------------------------------------------ the frame's record

TEST_F(MainFrameTest, RecordPutsSchematicsFirstAndReadOpensAWindowPerDesign) {
  // The board is opened first and the schematic second, so finding the schematic at the front
  // proves that the record sorts by kind and not by the order of opening.
  TestFrame& frame = MakeFrame();
  Open(File("b.qed", "x"));
  Open(File("s.edif", "x"), QE_KIND_SCHEMATIC);
  frame.ShowPropertiesPane(true);
  std::vector<qeFrameView*> ordered = frame.OrderedDocumentViews();
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_TRUE(ordered[0]->ShowsSchematic());

  // Writer and reader have to handle the same fields in the same order, here the kind and then the
  // path. The archive holds no field names that could correct a mismatch.
  auto writer = [](qeArchive& ar, qeFrameView& v) {
    ar << static_cast<int32_t>(v.GetDesignKind());
    ar.WriteString(v.GetInputPath());
  };
  std::vector<int32_t> readKinds;
  int thrownAway = 0;
  auto reader = [&](qeArchive& ar, qeFrameView* target) {
    int32_t kind = 0;
    qeString path;
    ar >> kind;
    ar.ReadString(path);
    // A null target means that a design has no window to go to. Its bytes are read all the same,
    // so the next design starts at the right place.
    if (!target) {
      ++thrownAway;
      return;
    }
    target->SetDesignKind(kind);
    readKinds.push_back(kind);
  };
  std::vector<qeFrameView*> loaded;
  auto post = [&](qeFrameView& v) {
    // No loader runs in this test, so the callback itself marks the view as loaded and idle, as
    // LoadDesign would.
    static_cast<TestView&>(v).m_loaded = true;
    v.m_loading = qeFrameView::LOAD_IDLE;
    loaded.push_back(&v);
  };

  qeArchiveString saved;
  // The version decides the layout of the record, so the writing archive and the reading one are
  // given the same number.
  saved.SetVersion(20200102);
  frame.Write(saved, writer);
  frame.CloseAllDocuments();
  ASSERT_TRUE(frame.ChildFrames().empty());
  // The pane is hidden between writing and reading, so seeing it again below shows that the record
  // brought it back.
  frame.ShowPropertiesPane(false);

  // The loading view takes the first design; the second opens its window.
  std::string path = tmp_ / "files/doc.qed";
  app_.DocTemplates().front()->OpenDocument(path);
  qeArchiveString in;
  in.SetVersion(20200102);
  in.Load(saved.GetData(), saved.GetLength());
  frame.Read(in, reader, post);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(readKinds, (std::vector<int32_t>{QE_KIND_SCHEMATIC, QE_KIND_QED}));
  EXPECT_EQ(frame.ChildFrames().size(), 2u);
  EXPECT_EQ(loaded.size(), 2u);
  EXPECT_EQ(thrownAway, 0);
  EXPECT_TRUE(frame.GetPropertiesPane()->Visible());
  EXPECT_TRUE(frame.GetFitSelected());
}

// No frame writes more designs than it has windows: a record counting
// three fails the read before any design is read, with the archive's
// damaged-count report and no two-document box.
TEST_F(MainFrameTest, RecordWithMoreDesignsThanWindowsFailsBeforeAnyDesign) {
  TestFrame& frame = MakeFrame();
  qeArchiveString saved;
  saved.SetVersion(20200102);
  // The record is put together by hand because Write would not produce a count of 3. The second
  // number is that count, and each design is then a pair of numbers.
  saved << static_cast<int32_t>(0) << static_cast<int32_t>(3);
  for (int i = 0; i < 3; ++i) saved << static_cast<int32_t>(1) << static_cast<int32_t>(100 + i);
  qeEnvironmentINI settings;
  settings.Write(saved);
  // The two option bytes and a last number follow the settings, so the record is complete and can
  // fail for nothing but its count.
  saved << static_cast<uint8_t>(1) << static_cast<uint8_t>(0) << static_cast<int32_t>(0x5A5A);

  app_.DocTemplates().front()->OpenDocument(tmp_ / "files/three.qed");
  qeArchiveString in;
  in.SetVersion(20200102);
  in.Load(saved.GetData(), saved.GetLength());
  std::vector<int32_t> parts;
  qeTest::MsgCapture capture;
  EXPECT_FALSE(frame.Read(in,
                          [&](qeArchive& ar, qeFrameView* target) {
                            int32_t v = 0;
                            ar >> v;
                            // Designs without a window would be noted as negative numbers. The
                            // list has to stay empty either way, since the read must stop before
                            // it calls the reader at all.
                            parts.push_back(target ? v : -v);
                          },
                          {}));
  EXPECT_TRUE(parts.empty());
  EXPECT_TRUE(capture.Contains("is damaged: a count of 3"));
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
}

TEST_F(MainFrameTest, DamagedDesignRecordFailsTheReadBeforeAnyPostLoad) {
  TestFrame& frame = MakeFrame();
  qeArchiveString saved;
  saved.SetVersion(20200102);
  // The record announces one design and ends before that design's data. The reader's four numbers
  // then run past the end and mark the archive as failed.
  saved << static_cast<int32_t>(0) << static_cast<int32_t>(1) << static_cast<int32_t>(1);
  app_.DocTemplates().front()->OpenDocument(tmp_ / "files/cut.qed");
  qeArchiveString in;
  in.SetVersion(20200102);
  in.Load(saved.GetData(), saved.GetLength());
  int posts = 0;
  EXPECT_FALSE(frame.Read(
      in,
      [](qeArchive& ar, qeFrameView*) {
        int32_t more[4] = {};
        for (int32_t& v : more) ar >> v;  // runs past the end
      },
      [&](qeFrameView&) { ++posts; }));
  // The post-load step waits until the whole record has been read, so a damaged design cannot
  // leave a view half prepared.
  EXPECT_EQ(posts, 0);
}

TEST_F(MainFrameTest, TrailingOptionBytesAreReadOnlyByLaterBuilds) {
  struct Case {
    const char* stamp;
    bool read;
  };
  // The stamps lie one second apart around the start of 9 December 2016, which is the border: the
  // earlier build leaves the two bytes unread. The short stamp "1612" is treated as an early one.
  for (const Case& c : {Case{"161208235959", false}, Case{"161209000000", true}, Case{"1612", false}}) {
    SCOPED_TRACE(c.stamp);
    TestFrame& frame = MakeFrame();
    qeArchiveString saved;
    saved.SetVersion(20200102);
    // A record without designs, so neither a reader nor a post-load callback is needed and empty
    // ones can be passed.
    saved << static_cast<int32_t>(0) << static_cast<int32_t>(0);
    qeEnvironmentINI settings;
    settings.Write(saved);
    saved << static_cast<uint8_t>(1) << static_cast<uint8_t>(0);
    qePCBView::SetBuildInputs(20200102, c.stamp);
    qeArchiveString in;
    in.SetVersion(20200102);
    in.Load(saved.GetData(), saved.GetLength());
    EXPECT_TRUE(frame.Read(in, {}, {}));
    // Two bytes remain when the options were not read and none when they were. Read succeeds in
    // both cases, so leftover bytes are no error.
    EXPECT_EQ(in.GetRemaining(), c.read ? 0 : 2);
  }
  // The build inputs are static and would outlive this test, so a fixed pair is put back.
  qePCBView::SetBuildInputs(20191113, "191113000000");
}

TEST_F(MainFrameTest, OldRecordsHoldOneViewPart) {
  TestFrame& frame = MakeFrame();
  Open(File("b.qed", "x"));
  qeArchiveString saved;
  // This version stands for the older layout, which holds one view part where the newer one counts
  // its designs.
  saved.SetVersion(20181208);
  int writes = 0;
  frame.Write(saved, [&](qeArchive& ar, qeFrameView&) {
    ++writes;
    ar << static_cast<int32_t>(7);
  });
  EXPECT_EQ(writes, 1);
  frame.CloseAllDocuments();
  app_.DocTemplates().front()->OpenDocument(tmp_ / "files/old.qed");
  qeArchiveString in;
  in.SetVersion(20181208);
  in.Load(saved.GetData(), saved.GetLength());
  int reads = 0;
  frame.Read(in,
             [&](qeArchive& ar, qeFrameView* target) {
               int32_t v = 0;
               ar >> v;
               // Counts a read only when a window was there to take it and the value came back as
               // written, so one number covers both conditions.
               reads += target && v == 7;
             },
             {});
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(frame.ChildFrames().size(), 1u);
}

}  // namespace

namespace {

// ---------------------------------------------- panes, link, view sync

TEST_F(MainFrameTest, PaneButtonsShowThePaneState) {
  TestFrame& frame = MakeFrame();
  plat::ui::Ribbon* ribbon = frame.GetRibbon();
  EXPECT_EQ(ribbon->Element(CMainFrame::ID_WIN_OUTPUT)->image, 15);
  EXPECT_EQ(ribbon->Element(CMainFrame::ID_WIN_PROPERTIES)->image, 13);
  // The command goes through the application as a click on the button would, so the routing to the
  // frame is tested with the pane. The button's image changes with the pane, from 15 for hidden to
  // 16 for shown.
  EXPECT_TRUE(app_.Execute(CMainFrame::ID_WIN_OUTPUT));
  EXPECT_TRUE(frame.GetOutputBar()->Visible());
  EXPECT_EQ(ribbon->Element(CMainFrame::ID_WIN_OUTPUT)->image, 16);
  EXPECT_TRUE(app_.Execute(1263));
  EXPECT_TRUE(frame.GetPropertiesPane()->Visible());
  EXPECT_EQ(ribbon->Element(CMainFrame::ID_WIN_PROPERTIES)->image, 14);
  // Hiding the quick menu hides its items pane too.
  frame.GetQuickMenuPane()->Show(true);
  // Both panes are shown first, so the command can only mean hiding. The items pane has no button
  // of its own here and has to follow the quick menu.
  frame.GetQuickItemsPane()->Show(true);
  frame.OnBtnWinQuickmenu();
  EXPECT_FALSE(frame.GetQuickMenuPane()->Visible());
  EXPECT_FALSE(frame.GetQuickItemsPane()->Visible());
  EXPECT_EQ(ribbon->Element(CMainFrame::ID_WIN_QUICKMENU)->image, 17);
}

TEST_F(MainFrameTest, TheLinkRightOfTheTabsOpensWebAddressesOnly) {
  TestFrame& frame = MakeFrame();
  std::vector<std::vector<std::string>> runs;
  // The runner is replaced, so nothing is started on the machine and the arguments can be
  // compared.
  plat::ui::SetShellRunner([&](const std::string&, const std::vector<std::string>& args) {
    runs.push_back(args);
    return true;
  });
  frame.SetRect({0, 0, 1200, 800});
  frame.GetRibbon()->SetRect({0, 0, 1200, 120});
  frame.SetPackageLink("https://example.com/board");
  plat::ui::InputEvent press;
  press.kind = plat::ui::InputEvent::Kind::ButtonDown;
  press.button = plat::ui::InputEvent::Button::Left;
  // The area is tested on each side of the one point that is taken: 590 is too far left, 1100 too
  // far right, and rows 0 and 40 lie above and below it.
  struct Case {
    int32_t x, y;
    bool taken;
  } const cases[] = {{700, 10, true}, {590, 10, false}, {1100, 10, false}, {700, 0, false}, {700, 40, false}};
  for (const Case& c : cases) EXPECT_EQ(frame.HitLinkArea(c.x, c.y), c.taken) << c.x << "," << c.y;
  press.x = 700;
  press.y = 10;
  EXPECT_TRUE(frame.PreTranslate(press));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].back(), "https://example.com/board");
  // A window lower than 250 pixels takes no click.
  frame.SetRect({0, 0, 1200, 240});
  EXPECT_FALSE(frame.HitLinkArea(700, 10));
  // A package link that is no web address is never handed to the shell.
  frame.SetRect({0, 0, 1200, 800});
  frame.SetPackageLink("file:///etc/passwd");
  // The click still counts as taken, because it lies in the link's area, but no new run is added
  // for the address.
  EXPECT_TRUE(frame.PreTranslate(press));
  EXPECT_EQ(runs.size(), 1u);
  plat::ui::SetShellRunner(nullptr);
}

TEST_F(MainFrameTest, TwoBoardViewsFollowEachOther) {
  TestFrame& frame = MakeFrame();
  Open(File("a.qed", "x"));
  Open(File("b.qed", "x"));
  auto* a = static_cast<TestView*>(frame.OrderedDocumentViews()[0]);
  auto* b = static_cast<TestView*>(frame.OrderedDocumentViews()[1]);
  a->visible = qeRect(0, 0, 10, 10);
  frame.Settings().m_crossProbeFlags = 1;  // Sync Tab View
  // The sync is called directly, since these views have no painting of their own that would start
  // it. The other view takes over both the area and the display settings.
  frame.CrossProbeView(a);
  EXPECT_EQ(b->visible.x2, 10);
  EXPECT_EQ(b->displayCopies, 1);
  // With a pair target the boards' centres line up.
  std::string target = File("target.qed", "x");
  frame.SetPairTargetFile(target.c_str());
  a->outline = qeRect(0, 0, 100, 100);
  b->outline = qeRect(1000, 0, 1100, 100);
  // The outlines have their centres at (50,50) and (1050,50), so the area moves by 1000 in x: 0 to
  // 10 on the first board becomes 1000 to 1010 on the second.
  frame.CrossProbeView(a);
  EXPECT_EQ(b->visible.x1, 1000);
  EXPECT_EQ(b->visible.x2, 1010);
  // Compare synchronisation moves only the compared views and keeps their
  // display settings.
  frame.Settings().m_crossProbeFlags = 4;
  frame.SetPairTargetFile("");
  frame.SetCompareViews(a, b);
  a->visible = qeRect(5, 5, 6, 6);
  frame.CrossProbeView(a);
  EXPECT_EQ(b->visible.x1, 5);
  // Two copies were made by the two syncs before, and this one adds none.
  EXPECT_EQ(b->displayCopies, 2);
  frame.SetCompareViews(nullptr, nullptr);
  a->visible = qeRect(7, 7, 8, 8);
  frame.CrossProbeView(a);
  // With no compared views left, flag 4 moves nothing: the second view stays at 5 although the
  // first has gone to 7.
  EXPECT_EQ(b->visible.x1, 5);
}

TEST_F(MainFrameTest, CrossProbeRequestsQueueOnlyWhileCrossProbingIsOn) {
  TestFrame& frame = MakeFrame();
  std::vector<std::vector<uint8_t>> got;
  plat::WindowDesc desc;
  desc.className = "CrossProbe";
  desc.handler = [&](plat::WindowHandle, uint32_t message, uintptr_t, intptr_t lparam) -> intptr_t {
    if (message == 100) {
      auto* bytes = reinterpret_cast<const uint8_t*>(lparam);
      // The three bytes are copied while the message is being handled, because the request behind
      // the pointer belongs to the frame and leaves its queue afterwards.
      got.push_back({bytes[0], bytes[1], bytes[2]});
    }
    return 0;
  };
  plat::WindowHandle probe = plat::CreateWindow(desc);
  frame.PostCrossProbeRequest(0, 1, 2, 3);
  // A request made while cross-probing is off is dropped and not kept for later, so it is missing
  // from the list at the end as well.
  EXPECT_EQ(frame.PendingCrossProbeRequests(), 0u);
  frame.SetCrossProbeWindow(probe);
  frame.Settings().m_crossProbeFlags = 2;
  frame.PostCrossProbeRequest(0, 1, 2, 3);
  frame.PostCrossProbeRequest(0, 4, 5, 6);
  EXPECT_TRUE(got.empty()) << "the window handles them after the current handler";
  EXPECT_EQ(frame.PendingCrossProbeRequests(), 2u);
  plat::PumpMessages();
  EXPECT_EQ(got, (std::vector<std::vector<uint8_t>>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(frame.PendingCrossProbeRequests(), 0u);
}

}  // namespace

namespace {

TEST_F(MainFrameTest, TabStripDoubleClickRunsVerticalView) {
  TestFrame& frame = MakeFrame();
  Open(File("a.qed", "x"));
  qeBCGPTabWnd tabs(&frame);
  plat::WindowRect strip = frame.Client()->TabStripRect(0);
  // Both the top and the bottom row of the strip belong to it, and the row below does not. Two of
  // the three double clicks therefore run the command.
  EXPECT_TRUE(tabs.OnLButtonDblClk(0, 5, strip.top));
  EXPECT_TRUE(tabs.OnLButtonDblClk(0, 5, strip.bottom));
  EXPECT_FALSE(tabs.OnLButtonDblClk(0, 5, strip.bottom + 1));
  EXPECT_EQ(frame.GetTabViewRuns(), 2);
  // Document windows are always maximised and carry no system menu.
  qeChildFrame* child = frame.ChildFrames().front();
  child->ActivateFrame(1);
  EXPECT_EQ(child->State(), plat::ShowMode::Maximize);
  EXPECT_EQ(child->Prop("sysmenu"), "0");
}

TEST_F(MainFrameTest, StartViewHostsThePageAndFollowsItsSize) {
  TestFrame& frame = MakeFrame();
  plat::ui::Pane* pane = frame.GetStartPagePane();
  ASSERT_NE(pane, nullptr);
  pane->SetRect({0, 0, 640, 480});
  CStartView* view = pane->Add<CStartView>(pane);
  // The page dialog takes the pane's size when it is created and the new size at each OnSize, so
  // it has to be created after the pane has its rectangle.
  ASSERT_TRUE(view->CreatePageDialog());
  EXPECT_EQ(view->Rect().right, 640);
  EXPECT_TRUE(view->GetPage()->Window()->Visible());
  view->OnSize(300, 200);
  EXPECT_EQ(view->GetPage()->Window()->Rect().right - view->GetPage()->Window()->Rect().left, 300);
  // Opening a document removes the start page.
  Open(File("a.qed", "x"));
  // The pane is gone from here on, so pane and view must not be used any more.
  EXPECT_EQ(frame.GetStartPagePane(), nullptr);
}

}  // namespace

namespace {

// The counts arrive as one number for each compared part and are added up for the text. The user
// sees the full sum, while the note about the limit appears once the sum passes the allowed
// number.
TEST_F(MainFrameTest, CompareResultsAreCountedAndShown) {
  TestFrame& frame = MakeFrame();
  Open(File("a.qed", "x"));
  Open(File("b.qed", "x"));
  std::vector<qeFrameView*> views = frame.OrderedDocumentViews();
  frame.SetCompareViews(views[0], views[1]);
  struct Case {
    std::vector<int> counts;
    // 60 + 50 = 110 is over the limit of 100, so the text gains its second paragraph and the first
    // layer is shown once. With 0 and 3 the sum is 3 and no layer is shown.
    int shownLayers;
    std::string text;
  } const cases[] = {
      {{}, 0, "Compare has detected: 0 error(s)."},
      {{0, 3}, 0, "Compare has detected: 3 error(s)."},
      {{60, 50},
       1,
       "Compare has detected: 110 error(s).\r\n\r\nOnly the first 100 errors are reported because the maximum "
       "number of errors has been reached."},
  };
  for (const Case& c : cases) {
    parts_.compareCounts = c.counts;
    parts_.firstLayerShown = 0;
    plat::ui::ResetModalState();
    // The output pane is hidden before each case, so its being visible afterwards is the work of
    // this message.
    frame.GetOutputBar()->Show(false);
    plat::SendWindowMessage(frame.Handle(), QE_MSG_COMPARE_RESULT);
    ASSERT_EQ(plat::ui::ModalHistory().size(), 1u);
    EXPECT_EQ(plat::ui::ModalHistory()[0].text, c.text);
    EXPECT_EQ(parts_.firstLayerShown, c.shownLayers);
    EXPECT_TRUE(frame.GetOutputBar()->Visible());
    EXPECT_EQ(frame.GetOutputBar()->ActiveTab(), COutputBar::TAB_COMPARE);
    EXPECT_TRUE(frame.Settings().m_crossProbeFlags & 4u);
    // The comparison's progress is over, and the range of -1 on the view says so.
    EXPECT_EQ(views[0]->m_progressRange.load(), -1);
  }
  // Hiding the output pane ends the compare synchronisation.
  frame.OnBtnWinOutput();
  // The bit set by the result message is cleared again, so the two views stop following each other
  // once the results are out of sight.
  EXPECT_FALSE(frame.Settings().m_crossProbeFlags & 4u);
}

}  // namespace

namespace {

TEST_F(MainFrameTest, KeyInOpensForCapitalsNearTheCursorInsideTheView) {
  TestFrame& frame = MakeFrame();
  frame.CreateToolDialogs();
  plat::ui::Widget* keyIn = frame.GetToolDialog(339)->Window();
  frame.ShowKeyIn('Q');  // no view yet
  EXPECT_FALSE(keyIn->Visible());
  Open(File("a.qed", "x"));
  // The window away from the screen's corner: the view's place within its
  // parent is not its place on the screen, where the cursor is.
  frame.SetRect({300, 200, 1500, 1000});
  frame.GetActiveView()->SetRect({0, 0, 800, 600});
  const plat::WindowRect v = frame.GetActiveView()->ScreenRect();
  ASSERT_GE(v.left, 300);
  ASSERT_GE(v.top, 200);
  // A digit and a small letter do not open the window; of the three codes tried, just the capital
  // Q does.
  for (int code : {'5', 'q'}) {
    frame.ShowKeyIn(code);
    EXPECT_FALSE(keyIn->Visible()) << code;
  }
  // The window is 242 by 78 and is pushed back into the 800 by 600 view. A cursor at (700,550)
  // would let it stick out, so it goes to (558,522). A cursor left of and above the view gives the
  // view's corner.
  struct Case {
    plat::CursorPoint cursor;  // from the view's top-left corner on the screen
    int32_t left, top;
  } const cases[] = {{{100, 50}, 100, 50}, {{700, 550}, 800 - 242, 600 - 78}, {{-20, -5}, 0, 0}};
  for (const Case& c : cases) {
    plat::SetCursorPosition({v.left + c.cursor.x, v.top + c.cursor.y});
    frame.ShowKeyIn('Q');
    EXPECT_TRUE(keyIn->Visible());
    // The capital that opened the window is passed on as a small letter, both as the start value
    // and in the field.
    EXPECT_EQ(keyIn->Prop("start"), "q");
    EXPECT_EQ(keyIn->FindChild(1045)->Text(), "q");  // the key-in field holds the letter
    EXPECT_EQ(keyIn->Rect().left, v.left + c.left) << c.cursor.x;
    EXPECT_EQ(keyIn->Rect().top, v.top + c.top) << c.cursor.y;
    EXPECT_EQ(keyIn->Rect().right - keyIn->Rect().left, 242);
  }
}

}  // namespace

namespace {

// Follows the order in which the application uses the shell: splash, document template, main
// frame. The template has to exist before the frame, whose start-up is part of CreateMainFrame.
TEST_F(MainFrameTest, TheApplicationStartsThroughTheFrameShell) {
  qeFrameShell shell(
      app_, [](plat::ui::ChildFrame& f, plat::ui::Document& d) { return f.Add<TestView>(&f, &d); },
      [] { return std::make_unique<TestFrame>(); });
  shell.ShowSplash("Preparing...");
  EXPECT_NE(CSplashWnd::Current(), nullptr);
  ASSERT_TRUE(shell.CreateDocumentTemplate());
  ASSERT_TRUE(shell.CreateMainFrame(CEditorApp::DEFAULT_THEME));
  ASSERT_NE(shell.GetFrame(), nullptr);
  EXPECT_EQ(CMainFrame::Get(), shell.GetFrame());
  // The package start-up ran: the splash is gone and the window shown.
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  EXPECT_TRUE(shell.GetFrame()->Visible());
  // The frame was made by the shell and not by MakeFrame, so the recording parts are set
  // afterwards and hear nothing of its start-up.
  shell.GetFrame()->SetParts(&parts_);
  shell.GetFrame()->OpenDocument(File("a.qed", "x").c_str(), 0, "");
  shell.GetFrame()->WaitWhileLoading();
  shell.GetFrame()->JoinLoader();
  EXPECT_EQ(shell.GetFrame()->ChildFrames().size(), 1u);
  shell.DestroyFrame();
  // The shell owns the frame, and destroying it also clears the global pointer that other code
  // reads through Get.
  EXPECT_EQ(CMainFrame::Get(), nullptr);
}

}  // namespace

namespace {

TEST_F(MainFrameTest, AFailedCopyBackPutsTheProgramBack) {
  // A program the copy cannot read (here a folder in its place) fails the
  // copy back; the hidden copy returns to the program's path.
  ASSERT_TRUE(plat::MakeFolder(program_));
  // The file inside shows that the same folder comes back and not an empty new one.
  std::ofstream(program_ + "/inside") << "kept";
  TestFrame& frame = MakeFrame();
  Open(File("board.qed", "x"));
  EXPECT_FALSE(frame.SaveActiveDocument());
  EXPECT_TRUE(plat::IsFolder(program_));
  EXPECT_TRUE(plat::PathExists(program_ + "/inside"));
  EXPECT_FALSE(plat::PathExists(program_ + "~1"));
  EXPECT_TRUE(CMainFrame::GetMovedProgramPath().empty());
  // An empty destination proves that the build was not started after the failed copy.
  EXPECT_TRUE(parts_.builtDestination.empty());
  EXPECT_EQ(frame.GetActiveView()->m_loading.load(), qeFrameView::LOAD_IDLE);
}

}  // namespace

namespace {

TEST_F(MainFrameTest, AWorkersFailureReachesTheBoxOnTheInterfaceThread) {
  TestFrame& frame = MakeFrame();
  frame.ShowState(plat::ShowMode::Show);
  qeMsgSetReportWindows(&frame);
  // Boxes have to be switched on, and the frame has to be shown and set as report window, before
  // the failure can end in a box.
  qeMsgEnableBoxes(true);
  plat::ui::ResetModalState();
  Open(File("notes.txt", "nothing"));
  EXPECT_TRUE(frame.ChildFrames().empty());
  bool boxed = false;
  std::string unknown = static_cast<const char*>(qeMsgLookup("QEMSG_QED_UNKNOWN_FILE_FORMAT"));
  // The text is searched for and not compared, because the box may add words of its own around the
  // catalogue's message.
  for (const auto& m : plat::ui::ModalHistory())
    boxed |= m.kind == plat::ui::ModalKind::MessageBox && m.text.find(unknown) != std::string::npos;
  EXPECT_TRUE(boxed);
  // Cleared here, while the frame still exists, so no later report is sent to it during the
  // tear-down.
  qeMsgSetReportWindows(nullptr);
}

}  // namespace

// ------------------------------------------------------- status bar panes

TEST_F(MainFrameTest, StatusPanesPaintNoBackgroundAndShowTheirTexts) {
  TestFrame& frame = MakeFrame();
  plat::ui::StatusBar* bar = frame.GetStatusBar();
  for (int32_t id : {CMainFrame::ID_STATUS_MAIN, CMainFrame::ID_STATUS_LAYER_SETUP, CMainFrame::ID_STATUS_LAYER,
                     CMainFrame::ID_STATUS_GRID_SETUP, CMainFrame::ID_STATUS_GRID, CMainFrame::ID_STATUS_COORD,
                     CMainFrame::ID_STATUS_UNIT, CMainFrame::ID_STATUS_FIT}) {
    qeRibbonStatusBarPane* pane = frame.GetStatusPane(id);
    ASSERT_NE(pane, nullptr) << id;
    EXPECT_EQ(pane->OnFillBackground(), 0xFFFFFFu);
    EXPECT_EQ(bar->Prop("background." + std::to_string(id)), "none");
  }
  qeRibbonStatusBarPane& main = *frame.GetStatusPane(CMainFrame::ID_STATUS_MAIN);
  main.SetText("before");
  // A null selection leaves the text alone, and an empty one says that the frame is ready. For a
  // single object, null empties the text instead, so null has a different meaning in the two
  // calls.
  main.ShowSelectionInfo(nullptr, 4);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_MAIN), "before");
  const std::vector<const qeObjCad*> none;
  main.ShowSelectionInfo(&none, 4);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_MAIN), "Ready");
  main.ShowObjectInfo(nullptr, 4);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_MAIN), "");
  frame.GetStatusPane(CMainFrame::ID_STATUS_UNIT)->ShowUnit(5);
  // Unit 5 is MICRON in the frame's unit table as well; the pane also puts the name into its
  // tooltip.
  EXPECT_EQ(bar->Prop("tooltip." + std::to_string(CMainFrame::ID_STATUS_UNIT)), "MICRON");
  frame.GetStatusPane(CMainFrame::ID_STATUS_GRID)->ShowGrid(0.5, 25);
  EXPECT_EQ(bar->ElementText(CMainFrame::ID_STATUS_GRID), "Grid: 0.5, 25");
}

TEST_F(MainFrameTest, GridIndicatorsRefillTheGridDropDownsOfTheirCategories) {
  TestFrame& frame = MakeFrame();
  plat::ui::Ribbon* ribbon = frame.GetRibbon();
  using plat::ui::RibbonElement;
  // The Grid drop-down in a refilled category (2, 7), and in one that is
  // not (0); each holds its own entries and an old "Grids" entry.
  auto entry = [](int32_t id, const char* text) { return RibbonElement::Make(id, plat::ui::ElementKind::Button, text); };
  // The old "Grids" entry is there to be replaced. Its single item must vanish from the refilled
  // categories and survive in the one that is left alone.
  RibbonElement oldGrids = RibbonElement::Make(CMainFrame::ID_GRIDS_ENTRY, plat::ui::ElementKind::MenuButton, "Grids");
  oldGrids.entries = {entry(1483, "old grid")};
  const std::vector<RibbonElement> old = {entry(1354, "On/Off"), entry(1308, "Snap"), RibbonElement::MakeSeparator(),
                                          oldGrids, entry(1182, "Setup")};
  for (int32_t category : {0, 2, 7}) {
    auto grid = RibbonElement::Make(CMainFrame::ID_GRID_BUTTON, plat::ui::ElementKind::MenuButton, "Grid");
    grid.entries = old;
    // Placed in panel 0, in front of any Grid drop-down that the ribbon already has there, so the
    // search below meets this one first.
    ASSERT_TRUE(ribbon->AddElement(category, 0, grid));
  }
  // The drop-down as words: a separator is "-", the "Grids" entry lists
  // its entries as "id text".
  auto gridOf = [&](int32_t category) {
    std::vector<std::string> out;
    for (const plat::ui::RibbonPanel& p : ribbon->Category(category).panels)
      for (const RibbonElement& e : p.elements)
        if (e.id == CMainFrame::ID_GRID_BUTTON) {  // panel 0 first: the test's own
          for (const RibbonElement& x : e.entries) {
            if (x.id != CMainFrame::ID_GRIDS_ENTRY) {
              out.push_back(x.kind == plat::ui::ElementKind::Separator ? "-" : x.text);
              continue;
            }
            std::string grids = "Grids:";
            for (const RibbonElement& g : x.entries)
              grids += g.kind == plat::ui::ElementKind::Separator ? std::string(" -")
                                                                  : " " + std::to_string(g.id) + " " + g.text;
            out.push_back(grids);
          }
          return out;
        }
    // Reached only when the category holds no Grid drop-down; the test is then marked as failed
    // and an empty list goes back.
    ADD_FAILURE() << category;
    return out;
  };
  const std::vector<std::string> untouched = {"On/Off", "Snap", "-", "Grids: 1483 old grid", "Setup"};

  // Without a view the board presets are listed; the single default grid
  // has no list.
  plat::SendWindowMessage(frame.Handle(), QE_MSG_GRID_INDICATORS);
  EXPECT_EQ(gridOf(2), (std::vector<std::string>{"On/Off", "Snap", "-", "Grids: 1481 0.1  0.1", "Setup"}));
  EXPECT_EQ(gridOf(0), untouched);

  // Several grids: the grid in use, a separator and every preset, each on
  // its own command.
  frame.Settings().AddGrid(0, 10, 20);
  frame.Settings().AddGrid(0, 2.5, 2.5);
  frame.UpdateGridIndicators();
  const std::vector<std::string> three = {"On/Off", "Snap", "-",
                                          "Grids: 1481 2.5  2.5 - 1483 2.5:2.5 1484 10:20 1485 0.1:0.1", "Setup"};
  EXPECT_EQ(gridOf(2), three);
  EXPECT_EQ(gridOf(7), three);

  // A schematic lists its own presets and the status bar shows its grid.
  frame.Settings().AddGrid(1, 0.1, 0.2);
  Open(File("sheet.edif", "x"));
  ASSERT_NE(frame.GetActiveView(), nullptr);
  ASSERT_TRUE(frame.GetActiveView()->ShowsSchematic());
  frame.UpdateGridIndicators();
  // rfind with position 0 tests for a beginning. The entries after the separator are left open,
  // since they depend on the schematic's default presets.
  EXPECT_EQ(gridOf(2)[3].rfind("Grids: 1481 0.1  0.2 - ", 0), 0u) << gridOf(2)[3];
  EXPECT_EQ(frame.GetStatusBar()->ElementText(CMainFrame::ID_STATUS_GRID), "Grid: 0.1, 0.2");
}

TEST_F(MainFrameTest, ConnectedNetsFollowASchematicSelectionOnly) {
  TestFrame& frame = MakeFrame();
  plat::ui::Widget window("qeConnectedNetDlg", nullptr);
  parts_.netWindow = &window;
  parts_.selectedNets = {"GND", "VCC"};
  frame.SetRect({100, 100, 900, 700});
  const std::vector<const qeObjCad*> none;

  Open(File("board.qed", "x"));
  // With a board active nothing is filled, although the parts would have net names to offer.
  frame.UpdateSelectionInfo(&none);
  EXPECT_TRUE(parts_.filledNets.empty());
  EXPECT_FALSE(window.Visible());

  frame.CloseAllDocuments();
  Open(File("sheet.edif", "x"));
  ASSERT_TRUE(frame.GetActiveView()->ShowsSchematic());
  // A selection alone never opens the window; its menu command does.
  frame.UpdateSelectionInfo(&none);
  EXPECT_TRUE(parts_.filledNets.empty());
  EXPECT_FALSE(window.Visible());
  frame.RefreshConnectedNets();
  ASSERT_EQ(parts_.filledNets.size(), 1u);
  EXPECT_EQ(parts_.filledNets[0], (std::vector<qeString>{"GND", "VCC"}));
  EXPECT_TRUE(window.Visible());
  const WindowRect placed = window.Rect();
  // The first time the window is placed 200 to the right of the frame's left edge and 100 below
  // its top, with a size of 340 by 400: from (100,100) that gives (300,200,640,600).
  EXPECT_EQ(std::vector<int32_t>({placed.left, placed.top, placed.right, placed.bottom}),
            std::vector<int32_t>({300, 200, 640, 600}));

  // Shown already: refilled where the user left it.
  window.SetRect({10, 10, 350, 410});
  parts_.selectedNets = {"CLK"};
  frame.RefreshConnectedNets();
  ASSERT_EQ(parts_.filledNets.size(), 2u);
  EXPECT_EQ(parts_.filledNets[1], (std::vector<qeString>{"CLK"}));
  // The left edge set by the user is still there, so the placing is done only when the window was
  // hidden.
  EXPECT_EQ(window.Rect().left, 10);
  // While open it follows every selection change.
  parts_.selectedNets = {"RST"};
  frame.UpdateSelectionInfo(&none);
  ASSERT_EQ(parts_.filledNets.size(), 3u);
  EXPECT_EQ(parts_.filledNets[2], (std::vector<qeString>{"RST"}));
}

// ------------------------------------------------------- ribbon look, windows

TEST_F(MainFrameTest, RibbonLookKeepsTheThemeAndItsSwitches) {
  // One row for each theme tried. The look switch, the flag and the white replacement are stored
  // as ribbon properties, and an empty white means that the theme sets none. Only 21 and 26 of
  // these themes replace it.
  struct Case {
    int theme;
    const char* lookSwitch;
    const char* flag;
    const char* white;
  } const cases[] = {
      {1, "0", "1", ""},  {13, "1", "1", ""},         {15, "1", "1", ""},
      {16, "0", "1", ""}, {19, "1", "0", ""},         {21, "1", "0", "0xE6E6E6"},
      {25, "1", "0", ""}, {26, "1", "0", "0x787878"}, {28, "0", "1", ""},
  };
  for (const Case& c : cases) {
    TestFrame& frame = MakeFrame();
    frame.SetRibbonLook(c.theme);
    plat::ui::Ribbon* ribbon = frame.GetRibbon();
    EXPECT_EQ(frame.GetRibbonTheme(), c.theme);
    EXPECT_EQ(ribbon->Prop("look.theme"), std::to_string(c.theme));
    EXPECT_EQ(ribbon->Prop("look.switch"), c.lookSwitch) << c.theme;
    EXPECT_EQ(ribbon->Prop("look.flag"), c.flag) << c.theme;
    EXPECT_EQ(ribbon->Prop("background.white"), c.white) << c.theme;
    // The background does not depend on the theme in a normal start; the bitmap is the same for
    // each row.
    EXPECT_EQ(ribbon->Prop("background"), "bitmap:193");
  }
}

TEST_F(MainFrameTest, APackageBuildTakesItsRibbonBackgroundFromAnExistingLogo) {
  app_.m_args.m_flags = qeArgsEditor::MODE_SHAREPKG;
  app_.m_args.m_logo = File("logo.png", "png").c_str();
  TestFrame& frame = MakeFrame();
  frame.SetRibbonLook(1);
  EXPECT_EQ(frame.GetRibbon()->Prop("background"), tmp_ / "files/logo.png");
  // A logo that does not exist is no error: the ribbon falls back to the built-in bitmap.
  app_.m_args.m_logo = (tmp_ / "files/missing.png").c_str();
  frame.SetRibbonLook(1);
  EXPECT_EQ(frame.GetRibbon()->Prop("background"), "bitmap:193");
}

TEST_F(MainFrameTest, RestoredDocumentWindowsOpenThroughTheTemplate) {
  TestFrame& frame = MakeFrame();
  // An empty path gives no window, so a damaged entry in a stored window list is passed over.
  EXPECT_EQ(frame.CreateDocumentWindow("", nullptr), nullptr);
  const std::string path = File("board.qed", "x");
  plat::ui::ChildFrame* window = frame.CreateDocumentWindow(path, nullptr);
  ASSERT_NE(window, nullptr);
  auto* view = dynamic_cast<qeFrameView*>(window->GetView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetDocument()->Path(), path);
}

TEST_F(MainFrameTest, TheRibbonNamesItsBackstagePagesAndLetsTheBackstageOpen) {
  TestFrame& frame = MakeFrame();
  plat::ui::Ribbon* ribbon = frame.GetRibbon();
  EXPECT_EQ(ribbon->Prop("backstage.page.0"), "106 CBackStagePageInfo");
  EXPECT_EQ(ribbon->Prop("backstage.page.1"), "304 CBackStageFileOpen");
  // Page 2 has no dialog, yet the numbering goes on after it, so the page numbers are positions
  // and must not be closed up.
  EXPECT_EQ(ribbon->Prop("backstage.page.2"), "");
  EXPECT_EQ(ribbon->Prop("backstage.page.3"), "303 CBackStageFileSaveAs");
  EXPECT_EQ(ribbon->Prop("backstage.page.4"), "317 CBackStageFilePrint");
  EXPECT_EQ(ribbon->Prop("backstage.page.5"), "320 CBackStageFileSharePackage");
  ribbon->OpenBackstage();
  EXPECT_TRUE(ribbon->BackstageOpen());
}

TEST_F(MainFrameTest, CloseSavesTheDocumentWindowsAndAStartDeletesThem) {
  const std::string key = std::string(QE_WORKSPACE_KEY) + "\\MDIState";
  plat::Registry& registry = plat::Registry::CurrentUser();
  // Reads the number from its two low bytes, least significant first, which is enough for counts
  // and groups. A missing value, another type or a wrong size gives -1, which no expected value
  // equals.
  auto number = [&](const std::string& name) {
    plat::RegValue v;
    if (!registry.QueryValue(key, name, v) || v.type != plat::RegType::Dword || v.data.size() != 4) return -1;
    return static_cast<int>(static_cast<uint8_t>(v.data[0]) | static_cast<uint8_t>(v.data[1]) << 8);
  };
  auto text = [&](const std::string& name) {
    plat::RegValue v;
    if (!registry.QueryValue(key, name, v)) return std::string("?");
    // The stored text ends with a zero byte, which is cut off before comparing. A missing value
    // gives "?", so it cannot be taken for an empty one.
    return v.data.empty() ? v.data : v.data.substr(0, v.data.size() - 1);
  };
  {
    TestFrame& frame = MakeFrame();
    frame.InitFrame();
    // A long path survives: nothing cuts the text.
    const std::string sheet = File("sheet" + std::string(300, 's') + ".edif", "x");
    const std::string board = File("board.qed", "x");
    Open(sheet);
    Open(board);
    ASSERT_EQ(frame.ChildFrames().size(), 2u);
    plat::SendWindowMessage(frame.Handle(), plat::kMsgClose);
    EXPECT_FALSE(plat::IsWindow(frame.Handle()));
    EXPECT_EQ(number("Documents"), 2);
    EXPECT_EQ(text("Document0"), sheet);
    EXPECT_EQ(text("Document1"), board);
    // The schematic and the board were placed in separate tab groups, and the group of each window
    // is saved along with its path.
    EXPECT_EQ(number("Group0"), 0);
    EXPECT_EQ(number("Group1"), 1);
    frame_.reset();
  }
  qeFrameShell shell(
      app_, [](plat::ui::ChildFrame& f, plat::ui::Document& d) { return f.Add<TestView>(&f, &d); },
      [] { return std::make_unique<TestFrame>(); });
  // A start does not restore the windows. Both the list and the workspace key above it have to be
  // gone afterwards.
  shell.ResetWorkspaceState();
  EXPECT_FALSE(registry.KeyExists(key));
  EXPECT_FALSE(registry.KeyExists(QE_WORKSPACE_KEY));
}

// The frame's one measure, move and dimension tool: ending a tool mode drops
// that tool's pending step, starting measure or dimension begins afresh.
TEST_F(MainFrameTest, ToolModeChangesDropTheToolsPendingSteps) {
  TestFrame& frame = MakeFrame();
  qeViewFrame& tools = frame;
  ASSERT_NE(tools.GetMeasure(), nullptr);
  ASSERT_NE(tools.GetMoveProc(), nullptr);
  ASSERT_NE(tools.GetDimensionProc(), nullptr);
  EXPECT_EQ(tools.GetActiveDesignView(), nullptr);
  frame.SetToolMode(CMainFrame::TOOL_MEASURE);
  // A click leaves a first point waiting for its second, and this pending step is what the mode
  // change has to drop.
  tools.GetMeasure()->Click(qePoint(1, 1));
  frame.EndToolMode();
  EXPECT_FALSE(tools.GetMeasure()->HasFirstPoint());
  tools.GetMeasure()->Click(qePoint(1, 1));
  frame.BeginToolMode();
  EXPECT_FALSE(tools.GetMeasure()->HasFirstPoint());
  // Another mode's end leaves the measure alone.
  tools.GetMeasure()->Click(qePoint(1, 1));
  // The mode that ends is now select and not measure, so the waiting point is kept.
  frame.SetToolMode(CMainFrame::TOOL_SELECT);
  frame.EndToolMode();
  EXPECT_TRUE(tools.GetMeasure()->HasFirstPoint());
}
