// The frame's report, review and dialog commands on a real frame: where its
// dialogs go, the net-length and part-list reports in the output pane and
// their reset when the document changes, the review page's commands and the
// comment-shape gallery, the drafting layer and the Auto Ref.Des defaults.
// The windows these commands reach are recorded by a stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameDialogs.h"
#include "foundation/qeObjectFilter.h"
#include "frame_fixture.h"
#include "geometry/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/controls.h"
#include "platform/ui/ribbon.h"
#include "ui/qeNetLength.h"
#include "ui/qeOptionsFrame.h"
#include "ui/qeStackUpDlg.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_test_data_dir();

using namespace qeLibrary;

namespace {

int32_t ResultCount(const qeNetLength& engine) {
  int32_t n = 0;
  for (auto it = engine.GetResultGroups(); it.GetNode() != nullptr;) n += it.GetNext()->GetCount();
  return n;
}

// Records what the frame hands the windows and answers as told.
class RecordingDialogs : public qeFrameDialogs {
 public:
  explicit RecordingDialogs(CMainFrame& frame) : m_frame(frame) {}

  struct NetLengthCall {
    qeLibBoard* board;
    int32_t results;
    int toolMode;
  };
  std::vector<std::string> calls;
  std::vector<NetLengthCall> netLength;
  std::vector<qeLibBoard*> partList;
  bool currentItem = false;
  int32_t itemCount = 0;
  bool canStartReview = false;
  int32_t shapeKind = -1;
  bool addTextOk = false;
  qeObjCad* shape = nullptr;
  std::optional<qePoint> shapeAt;
  std::optional<uint32_t> pickedLayer;
  std::optional<stReferenceOptimizerChoice> offered;
  std::optional<stReferenceOptimizerChoice> answer;

  void BindLayerPage(qePCBView&) override { calls.push_back("layer page"); }
  void AttachDisplayControl(qePCBView&, int32_t page) override { calls.push_back("display " + std::to_string(page)); }
  void SelectSetupPage(int32_t page) override { calls.push_back("setup " + std::to_string(page)); }
  void BindStackup(qePCBView&) override { calls.push_back("stackup"); }
  void ShowNetLengthResults(qeNetLength& engine, qeLibBoard* board) override {
    netLength.push_back({board, ResultCount(engine), m_frame.GetToolMode()});
  }
  void LoadNetLengthPreferences(qeNetLength&) override { calls.push_back("net length preferences"); }
  void BuildPartList(qeLibBoard* board) override { partList.push_back(board); }
  void RunReviewCommand(int32_t id) override { calls.push_back("review " + std::to_string(id)); }
  bool HasCurrentReviewItem() const override { return currentItem; }
  int32_t ReviewItemCount() const override { return itemCount; }
  bool StartReview(qePCBView&) override {
    calls.push_back("start review");
    return canStartReview;
  }
  int32_t GetShapeKind() const override { return shapeKind; }
  void SetShapeKind(int32_t kind) override { shapeKind = kind; }
  bool RunAddTextDialog(int32_t kind) override {
    calls.push_back("add text " + std::to_string(kind));
    return addTextOk;
  }
  qeObjCad* StartShapeAt(qePCBView&, const qePoint& world) override {
    shapeAt = world;
    return shape;
  }
  bool RunDraftingLayerPicker(qePCBView& view) override {
    calls.push_back("drafting layer");
    if (pickedLayer) view.GetDisplay().SetDraftingLayer(*pickedLayer);
    return pickedLayer.has_value();
  }
  bool RunReferenceOptimizer(stReferenceOptimizerChoice& choice) override {
    offered = choice;
    if (answer) choice = *answer;
    return answer.has_value();
  }

 private:
  CMainFrame& m_frame;
};

class ReportCommandsTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    qeTest::FrameWithViewsTest::SetUp();
    Attach();
  }
  void TearDown() override {
    if (frame_) frame_->SetDialogs(nullptr);
    qeTest::FrameWithViewsTest::TearDown();
  }
  void Attach() {
    frame_->SetToolMode(CMainFrame::TOOL_SELECT);
    dialogs_ = std::make_unique<RecordingDialogs>(*frame_);
    frame_->SetDialogs(dialogs_.get());
  }
  qePCBView* OpenThreeNets() { return Open(std::string(norvane_test_data_dir()) + "/three_nets.qea"); }
  // Every segment of the board selected.
  static void SelectSegments(qeLibBoard& board) {
    const qeContainerVector<qeCadPcb*>& all = board.GetChildren();
    for (int32_t i = 0; i < all.GetCount(); ++i)
      if (all.GetAt(i) != nullptr && all.GetAt(i)->GetTypeCode() == QE_TYPE_NETSEG)
        board.GetSelectionManager().SetObjectMode(all.GetAt(i), true, 1);
  }
  std::string LastBox() const {
    return plat::ui::ModalHistory().empty() ? std::string() : plat::ui::ModalHistory().back().text;
  }
  plat::ui::Widget* DialogWindow(int32_t id) const {
    plat::ui::Dialog* d = frame_->GetToolDialog(id);
    return d != nullptr ? d->Window() : nullptr;
  }
  static std::vector<int32_t> RectOf(const plat::WindowRect& r) { return {r.left, r.top, r.right, r.bottom}; }
  bool PaneShows(int tab) const {
    COutputBar* bar = frame_->GetOutputBar();
    return bar->Visible() && bar->IsTabVisible(tab) && bar->ActiveTab() == tab;
  }

  std::unique_ptr<RecordingDialogs> dialogs_;
};

// ---------------------------------------------------------------- placement

// Each dialog's rectangle for a main window at two places and sizes, the
// second of odd width and height: centred on the frame (half sizes cut
// towards the frame's left and top), the net-length preferences at the
// centre minus (200, 140). Through the commands on the stand-in dialogs.
TEST_F(ReportCommandsTest, EachDialogIsPlacedOnTheMainWindowAsTheTableSays) {
  ASSERT_NE(OpenThreeNets(), nullptr);
  struct Case {
    int32_t command, dialog;
    qeFrameDialog which;
    std::vector<int32_t> atOrigin, atOdd;
  };
  const Case cases[] = {
      {1242, 344, qeFrameDialog::DisplayControl, {240, 50, 1040, 850}, {200, 53, 1000, 853}},
      {1328, 323, qeFrameDialog::Setup, {159, 90, 1121, 810}, {119, 93, 1081, 813}},
      {1139, 325, qeFrameDialog::Stackup, {265, 136, 1015, 764}, {225, 139, 975, 767}},
      {1638, 381, qeFrameDialog::PartListPreferences, {420, 250, 860, 650}, {380, 253, 820, 653}},
      {1613, 372, qeFrameDialog::NetLengthPreferences, {440, 310, 840, 590}, {400, 313, 800, 593}},
  };
  const plat::WindowRect origin{0, 0, 1280, 900}, odd{100, 50, 1101, 857};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(RectOf(qeFrameDialogRect(c.which, origin)), c.atOrigin);
    EXPECT_EQ(RectOf(qeFrameDialogRect(c.which, odd)), c.atOdd);
    for (const auto& [frameRect, expected] : {std::pair{origin, c.atOrigin}, std::pair{odd, c.atOdd}}) {
      frame_->SetRect(frameRect);
      if (plat::ui::Widget* w = DialogWindow(c.dialog)) w->Show(false);
      ASSERT_TRUE(app_.Execute(c.command));
      plat::ui::Widget* window = DialogWindow(c.dialog);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->Visible());
      EXPECT_EQ(RectOf(window->Rect()), expected);
    }
  }
  // A shown dialog keeps its place when its command runs again: it only
  // gets the focus.
  frame_->SetRect(origin);
  ASSERT_TRUE(app_.Execute(1139));
  EXPECT_EQ(RectOf(DialogWindow(325)->Rect()), cases[2].atOdd);
}

// Display and Preferences open their dialogs on the page their command
// names; the board's layer page is bound first; stack-up and find reach
// their windows.
TEST_F(ReportCommandsTest, DisplaySetupStackupAndFindReachTheirWindows) {
  ASSERT_NE(OpenThreeNets(), nullptr);
  struct Case {
    int32_t command;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {1242, {"layer page", "display 0"}},
      {118, {"layer page", "display 0"}},
      {1182, {"layer page", "display 2"}},
      {CMainFrame::ID_STATUS_GRID_SETUP, {"layer page", "display 2"}},
      {1328, {"setup 0"}},
      {CMainFrame::ID_STATUS_UNIT, {"setup 0"}},
      {1352, {"setup 2"}},
      {1140, {"setup 2"}},
      {1139, {"stackup"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    dialogs_->calls.clear();
    ASSERT_TRUE(app_.Execute(c.command));
    EXPECT_EQ(dialogs_->calls, c.calls);
  }
  // Until their pages exist the stand-in dialogs show the pages' names with
  // the chosen one picked; the options frame makes the page's row current
  // (the hotkeys of a board: its PCB page).
  auto chosen = [this](int32_t dialog) {
    if (auto* options = dynamic_cast<qeSetupFrameDlg*>(frame_->GetToolDialog(dialog))) return options->GetCurrentPageId();
    plat::ui::Widget* window = DialogWindow(dialog);
    for (plat::ui::Widget* c : window != nullptr ? window->Children() : std::vector<plat::ui::Widget*>{})
      if (auto* tabs = dynamic_cast<plat::ui::TabControl*>(c)) return tabs->CurSel();
    return -1;
  };
  for (auto [command, dialog, page] : {std::tuple{1182, 344, 2}, std::tuple{1242, 344, 0}, std::tuple{1352, 323, 4},
                                       std::tuple{1328, 323, 0}}) {
    ASSERT_TRUE(app_.Execute(command));
    EXPECT_EQ(chosen(dialog), page) << command;
  }
  // Stackup opens the stack-up dialog over the active view's layers; the
  // view's closing lets it go.
  auto* stackup = dynamic_cast<qeStackUpDlg*>(frame_->GetToolDialog(325));
  ASSERT_NE(stackup, nullptr);
  EXPECT_TRUE(stackup->Window()->Visible());
  EXPECT_EQ(stackup->GetStackupView(), frame_->GetActiveDesignView());
  EXPECT_FALSE(stackup->GetGrid()->DisplayRows().empty());
  frame_->GetQuickMenuPane()->Show(false);
  ASSERT_TRUE(app_.Execute(1031));
  EXPECT_TRUE(frame_->GetQuickMenuPane()->Visible());
  EXPECT_EQ(frame_->GetQuickMenuPane()->Prop("page"), "4");
}

// A schematic's Display binds no layer page; without a view nothing opens.
TEST_F(ReportCommandsTest, DisplayControlOfASchematicAndOfNoDocument) {
  frame_->CreateModelessDialogs();
  ASSERT_TRUE(app_.Execute(1242));
  EXPECT_TRUE(dialogs_->calls.empty());
  EXPECT_FALSE(DialogWindow(344)->Visible());
  ASSERT_NE(OpenSchematic(), nullptr);
  ASSERT_TRUE(app_.Execute(1242));
  EXPECT_EQ(dialogs_->calls, (std::vector<std::string>{"display 0"}));
  EXPECT_TRUE(DialogWindow(344)->Visible());
}

// A frame whose load never asked for its modeless dialogs makes them when
// Display or Preferences needs them, at once; a late request makes none
// again.
class NoDialogRequestFrame : public qeTest::QuietFrame {
 public:
  void SendCreateDialogs() override {}
  // The load's own wait for the dialogs is the view's: it is told they
  // exist, so the frame is left as the lost request left it.
  int GetDialogsState() const override { return 2; }
};

TEST_F(ReportCommandsTest, DialogsNeverRequestedAreMadeAtOnceAndOnlyOnce) {
  frame_->SetDialogs(nullptr);
  frame_.reset();
  frame_ = std::make_unique<NoDialogRequestFrame>();
  app_.SetMainFrame(frame_.get());
  ASSERT_EQ(frame_->OnCreate(), 0);
  frame_->CreateToolDialogs();
  Attach();
  ASSERT_NE(OpenThreeNets(), nullptr);
  ASSERT_EQ(frame_->GetToolDialog(344), nullptr);
  ASSERT_TRUE(app_.Execute(1242));
  plat::ui::Dialog* display = frame_->GetToolDialog(344);
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(display->Window()->Visible());
  ASSERT_TRUE(app_.Execute(1328));
  plat::ui::Dialog* setup = frame_->GetToolDialog(323);
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->Window()->Visible());
  plat::SendWindowMessage(frame_->Handle(), QE_MSG_CREATE_DIALOGS, 0, 0);
  EXPECT_EQ(frame_->GetToolDialog(344), display);
  EXPECT_EQ(frame_->GetToolDialog(323), setup);
  EXPECT_TRUE(display->Window()->Visible());
}

// ---------------------------------------------------------------- net length

// The command runs in tool mode 6 and ends in select mode; the results go
// to the page and its tab shows in the output pane. Mode 2 measures
// nothing and stays disabled.
TEST_F(ReportCommandsTest, NetLengthFillsItsTabInToolModeSixAndModeTwoGivesAnEmptyPage) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  SelectSegments(*view->GetBoardPtr());
  frame_->GetOutputBar()->Show(false);
  ASSERT_TRUE(app_.Execute(1611));
  EXPECT_EQ(frame_->NetLength().mode, qeNetLength::MODE_SEGMENT);
  ASSERT_EQ(dialogs_->netLength.size(), 1u);
  EXPECT_EQ(dialogs_->netLength[0].board, view->GetBoardPtr());
  EXPECT_GT(dialogs_->netLength[0].results, 0);
  EXPECT_EQ(dialogs_->netLength[0].toolMode, CMainFrame::TOOL_NETLENGTH);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_TRUE(PaneShows(COutputBar::TAB_NETLENGTH));

  EXPECT_FALSE(app_.Update(1609).enabled);
  ASSERT_TRUE(app_.Execute(1609));
  ASSERT_EQ(dialogs_->netLength.size(), 2u);
  EXPECT_EQ(dialogs_->netLength[1].board, view->GetBoardPtr());
  EXPECT_EQ(dialogs_->netLength[1].results, 0);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);

  // Without a view nothing runs.
  frame_->SetActiveView(nullptr);
  ASSERT_TRUE(app_.Execute(1137));
  EXPECT_EQ(dialogs_->netLength.size(), 2u);
}

// A refresh re-runs the report only while its page shows results.
TEST_F(ReportCommandsTest, RefreshNetLengthRunsOnlyWhileThePageShowsResults) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  SelectSegments(*view->GetBoardPtr());
  ASSERT_TRUE(app_.Execute(1611));
  COutputBar* bar = frame_->GetOutputBar();
  auto runs = [&] { return dialogs_->netLength.size(); };

  size_t before = runs();
  // As the view asks after a change of the selection.
  static_cast<qeViewFrame&>(*frame_).RefreshNetLength();
  EXPECT_EQ(runs(), before + 1) << "page shown with results";

  bar->ShowPage(COutputBar::TAB_TRANSCRIPT);
  before = runs();
  frame_->RefreshNetLength();
  EXPECT_EQ(runs(), before) << "another tab active";

  bar->ShowPage(COutputBar::TAB_NETLENGTH);
  bar->Show(false);
  frame_->RefreshNetLength();
  EXPECT_EQ(runs(), before) << "pane hidden";

  bar->Show(true);
  frame_->NetLength().realTime = 0;
  frame_->RefreshNetLength();
  EXPECT_EQ(runs(), before) << "the engine does not follow changes";
  frame_->NetLength().realTime = 1;

  ASSERT_TRUE(app_.Execute(1609));
  before = runs();
  frame_->RefreshNetLength();
  EXPECT_EQ(runs(), before) << "no results";
}

// The preferences: a box without a document, the dialog with a board.
TEST_F(ReportCommandsTest, ReportPreferencesNeedADocument) {
  for (int32_t command : {1613, 1638}) {
    SCOPED_TRACE(command);
    plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, 1);
    ASSERT_TRUE(app_.Execute(command));
    EXPECT_EQ(LastBox(), "The document doesn't exist.");
  }
  ASSERT_NE(OpenThreeNets(), nullptr);
  ASSERT_TRUE(app_.Execute(1613));
  EXPECT_TRUE(DialogWindow(372)->Visible());
  EXPECT_EQ(dialogs_->calls, (std::vector<std::string>{"net length preferences"}));
  ASSERT_TRUE(app_.Execute(1638));
  EXPECT_TRUE(DialogWindow(381)->Visible());
}

// ---------------------------------------------------------------- part list

TEST_F(ReportCommandsTest, PartListPreferencesOkFillsThePartListTab) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  frame_->GetOutputBar()->Show(false);
  frame_->RunPartList();
  ASSERT_FALSE(dialogs_->partList.empty());
  EXPECT_EQ(dialogs_->partList.back(), view->GetBoardPtr());
  EXPECT_TRUE(PaneShows(COutputBar::TAB_PARTLIST));
}

// ---------------------------------------------------- reset on a new document

// Another document drops both reports and hides the preferences; going
// back does not bring them back; closing the last document hides the pane
// and frees the results, which point into the closed design.
TEST_F(ReportCommandsTest, SwitchingDocumentsClearsTheReportsForGood) {
  qePCBView* first = OpenThreeNets();
  ASSERT_NE(first, nullptr);
  qePCBView* second = OpenBoard();
  ASSERT_NE(second, nullptr);
  frame_->ActivateView(*first);
  SelectSegments(*first->GetBoardPtr());
  ASSERT_TRUE(app_.Execute(1611));
  frame_->RunPartList();
  ASSERT_TRUE(app_.Execute(1613));
  ASSERT_GT(ResultCount(frame_->NetLength()), 0);

  const size_t netRuns = dialogs_->netLength.size(), partRuns = dialogs_->partList.size();
  frame_->ActivateView(*second);
  EXPECT_EQ(ResultCount(frame_->NetLength()), 0);
  ASSERT_EQ(dialogs_->netLength.size(), netRuns + 1);
  EXPECT_EQ(dialogs_->netLength.back().board, nullptr);
  ASSERT_EQ(dialogs_->partList.size(), partRuns + 1);
  EXPECT_EQ(dialogs_->partList.back(), nullptr);
  EXPECT_FALSE(DialogWindow(372)->Visible());

  frame_->ActivateView(*first);
  EXPECT_EQ(ResultCount(frame_->NetLength()), 0);
  EXPECT_EQ(dialogs_->netLength.back().board, nullptr);
  EXPECT_EQ(dialogs_->partList.back(), nullptr);

  // The results of the one left, then its window closes.
  ASSERT_TRUE(app_.Execute(1611));
  ASSERT_GT(ResultCount(frame_->NetLength()), 0);
  ASSERT_TRUE(frame_->GetOutputBar()->Visible());
  frame_->CloseAllDocuments();
  plat::PumpMessages();
  EXPECT_TRUE(frame_->ChildFrames().empty());
  EXPECT_EQ(ResultCount(frame_->NetLength()), 0);
  EXPECT_FALSE(frame_->GetOutputBar()->Visible());
}

// The only document closing takes its results with it.
TEST_F(ReportCommandsTest, ClosingTheOnlyDocumentFreesItsResults) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  SelectSegments(*view->GetBoardPtr());
  ASSERT_TRUE(app_.Execute(1611));
  ASSERT_GT(ResultCount(frame_->NetLength()), 0);
  plat::SendWindowMessage(frame_->ChildFrames()[0]->Handle(), plat::kMsgClose);
  plat::PumpMessages();
  ASSERT_TRUE(frame_->ChildFrames().empty());
  EXPECT_EQ(ResultCount(frame_->NetLength()), 0);
  EXPECT_EQ(dialogs_->netLength.back().board, nullptr);
  EXPECT_FALSE(frame_->GetOutputBar()->Visible());
}

// ------------------------------------------------------------------- review

TEST_F(ReportCommandsTest, ReviewCommandsReachThePageAndFollowItsItems) {
  ASSERT_NE(OpenThreeNets(), nullptr);
  struct Case {
    bool current;
    int32_t count;
    bool replyDelete, nextPrevious;
  };
  const Case cases[] = {{false, 0, false, false}, {false, 3, false, false}, {true, 1, true, false}, {true, 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.count));
    dialogs_->currentItem = c.current;
    dialogs_->itemCount = c.count;
    for (int32_t id : {1532, 1529}) EXPECT_EQ(app_.Update(id).enabled, c.replyDelete) << id;
    for (int32_t id : {1047, 1530}) EXPECT_EQ(app_.Update(id).enabled, c.nextPrevious) << id;
  }
  frame_->GetQuickMenuPane()->Show(false);
  for (int32_t id : {1528, 1532, 1529, 1047, 1530}) {
    SCOPED_TRACE(id);
    frame_->ShowQuickMenuPage(2);
    dialogs_->calls.clear();
    ASSERT_TRUE(app_.Execute(id));
    EXPECT_EQ(dialogs_->calls, (std::vector<std::string>{"review " + std::to_string(id)}));
    EXPECT_TRUE(frame_->GetQuickMenuPane()->Visible());
    EXPECT_EQ(frame_->GetQuickMenuPane()->Prop("page"), "6");
  }
}

class ShapeGalleryTest : public ReportCommandsTest {
 protected:
  void Choose(int32_t entry) {
    for (plat::ui::RibbonElement* e : frame_->GetRibbon()->Elements(1262)) e->selected = entry;
    ASSERT_TRUE(app_.Execute(1262));
  }
  bool GalleryCleared() {
    std::vector<plat::ui::RibbonElement*> all = frame_->GetRibbon()->Elements(1262);
    bool cleared = !all.empty();
    for (plat::ui::RibbonElement* e : all) cleared &= e->selected == -1;
    return cleared;
  }
};

// The same shape chosen twice ends the comment-shape tool; Cancel in the
// add-text dialog ends it too; no entry returns to select mode.
TEST_F(ShapeGalleryTest, ChoosingTheSameShapeTwiceEndsTheTool) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  dialogs_->addTextOk = true;
  Choose(2);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SHAPE);
  EXPECT_EQ(dialogs_->shapeKind, 2);
  EXPECT_EQ(dialogs_->calls, (std::vector<std::string>{"add text 2"}));
  EXPECT_EQ(frame_->GetQuickMenuPane()->Prop("page"), "6");
  EXPECT_TRUE(view->GetObjectFilter()->Lookup(QE_TYPE_PCBSHAPE, QE_FILTER_ALL_ITEMS));
  EXPECT_TRUE(view->GetObjectFilter()->Lookup(QE_TYPE_PCBSHAPE, 0));
  EXPECT_TRUE(GalleryCleared());
  Choose(3);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SHAPE) << "another shape keeps the tool";
  Choose(3);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_EQ(dialogs_->calls.size(), 2u) << "the ending choice opens no dialog";
  EXPECT_TRUE(GalleryCleared());

  dialogs_->addTextOk = false;
  Choose(1);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT) << "Cancel";
  frame_->SetToolMode(CMainFrame::TOOL_SHAPE);
  Choose(-1);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
}

// A shape made by the review tool is picked up by the move tool at the
// board point under the cursor, not at the cursor's window pixels.
TEST_F(ShapeGalleryTest, TheNewShapeIsPickedUpAtTheBoardPointUnderTheCursor) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  qeContainerLinear<qeInstComp*> parts;
  view->GetBoardPtr()->GetComponents(&parts);
  ASSERT_GT(parts.GetCount(), 0);
  dialogs_->addTextOk = true;
  dialogs_->shape = parts.GetAt(0);  // any movable object stands for the shape
  frame_->SetCursorPos(*view, 250, 170);
  const qePoint pixel = frame_->GetCursorInView(*view);
  Choose(0);
  ASSERT_TRUE(dialogs_->shapeAt.has_value());
  const qePoint world = view->ToWorld(pixel);
  EXPECT_DOUBLE_EQ(dialogs_->shapeAt->x, world.x);
  EXPECT_DOUBLE_EQ(dialogs_->shapeAt->y, world.y);
  EXPECT_NE(world.x, pixel.x);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_MOVE);
  EXPECT_TRUE(frame_->GetMoveProc()->IsMoving());
}

// Entry 6 starts a measured comment: the dimension tool joins the review,
// dimensions become pickable; without a review it does nothing.
TEST_F(ShapeGalleryTest, EntrySixStartsAMeasuredComment) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  Choose(6);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT) << "no review to comment on";
  EXPECT_EQ(dialogs_->calls, (std::vector<std::string>{"start review"}));
  dialogs_->canStartReview = true;
  view->GetObjectFilter()->SetAt(QE_TYPE_PCBDIM, QE_FILTER_ALL_ITEMS, false);
  Choose(6);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_DIMENSION);
  EXPECT_TRUE(frame_->GetDimensionProc()->IsReviewMode());
  EXPECT_TRUE(view->GetObjectFilter()->Lookup(QE_TYPE_PCBDIM, QE_FILTER_ALL_ITEMS));
  EXPECT_EQ(frame_->GetQuickMenuPane()->Prop("page"), "6");
}

TEST_F(ShapeGalleryTest, ASchematicHasNoReviewShapes) {
  ASSERT_NE(OpenSchematic(), nullptr);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, 1);
  Choose(2);
  EXPECT_EQ(LastBox(), "The schematic review function is not supported yet.");
  EXPECT_TRUE(GalleryCleared());
  EXPECT_TRUE(dialogs_->calls.empty());
}

// ------------------------------------------------------------ drafting layer

TEST_F(ReportCommandsTest, DraftingLayerButtonNamesTheLayerOrNone) {
  plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, 1);
  ASSERT_TRUE(app_.Execute(1655));
  EXPECT_EQ(LastBox(), "The document doesn't exist.");
  EXPECT_TRUE(dialogs_->calls.empty());

  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  plat::ui::CmdUI none = app_.Update(1656);
  EXPECT_EQ(none.text.value_or(""), "(No Layer)");
  EXPECT_FALSE(none.enabled);

  const qePcbLayer* top = view->GetBoardPtr()->FindLayer(1);
  ASSERT_NE(top, nullptr);
  dialogs_->pickedLayer = 1;
  ASSERT_TRUE(app_.Execute(1656));
  EXPECT_EQ(dialogs_->calls, (std::vector<std::string>{"drafting layer"}));
  plat::ui::CmdUI named = app_.Update(1656);
  EXPECT_EQ(named.text.value_or(""), static_cast<const char*>(top->GetName()));
  EXPECT_TRUE(named.enabled);

  // The dimension tool asks through the same picker.
  dialogs_->calls.clear();
  EXPECT_TRUE(frame_->RunDraftingLayerDialog(*view));
  EXPECT_EQ(dialogs_->calls, (std::vector<std::string>{"drafting layer"}));
}

// ------------------------------------------------------------ Auto Ref.Des

TEST(ReferenceDistances, TheDefaultsInTheBoardsUnitRoundedToSixDecimals) {
  struct Case {
    int unit;
    double stroke, size;
  };
  const Case cases[] = {{QE_UNIT_MIL, 10, 50}, {QE_UNIT_INCH, 0.01, 0.05}, {QE_UNIT_MM, 0.254, 1.27},
                        {QE_UNIT_MICRON, 254, 1270}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const stReferenceOptimizerChoice choice = CMainFrame::DefaultReferenceDistances(c.unit);
    EXPECT_DOUBLE_EQ(choice.strokeWidth, c.stroke);
    EXPECT_DOUBLE_EQ(choice.textSize, c.size);
  }
}

TEST_F(ReportCommandsTest, AutoRefDesOffersTheDefaultsAndAppliesTheAnswer) {
  qePCBView* view = OpenThreeNets();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(app_.Update(1525).enabled);
  ASSERT_TRUE(app_.Execute(1525));
  ASSERT_TRUE(dialogs_->offered.has_value());
  const stReferenceOptimizerChoice defaults = CMainFrame::DefaultReferenceDistances(view->GetBoardPtr()->GetUnit());
  EXPECT_DOUBLE_EQ(dialogs_->offered->strokeWidth, defaults.strokeWidth);
  EXPECT_DOUBLE_EQ(dialogs_->offered->textSize, defaults.textSize);
}

}  // namespace

// A board written by pcb-rnd: net N1 runs from U1's through pin on the
// bottom through a via to R1 and R2 on the top. Connection mode, the
// report's default, walks from the net's start pin to each other pin over
// the net's traces. Disabled while a fault is open: the reader gives the
// board's pin padstacks no pads, so the walk finds no layer to leave the
// start pin on and every row ends nowhere (the page shows none).
TEST_F(ReportCommandsTest, ConnectionModeReachesEveryPinOfANetOnAPcbRndBoard) {
  qePCBView* view = Open(std::string(norvane_source_dir()) + "/tests/formats/pads/data/pcbrnd_v94.asc");
  ASSERT_NE(view, nullptr);
  qeLibBoard& board = *view->GetBoardPtr();
  qeNetSeg* segment = nullptr;
  for (int32_t i = 0; i < board.GetChildren().GetCount() && segment == nullptr; ++i) {
    qeCadPcb* child = board.GetChildren().GetAt(i);
    if (child != nullptr && child->GetTypeCode() == QE_TYPE_NETSEG &&
        static_cast<qeNetSeg*>(child)->GetNetName() == "N1")
      segment = static_cast<qeNetSeg*>(child);
  }
  ASSERT_NE(segment, nullptr);
  board.GetSelectionManager().SetObjectMode(segment, true, 1);
  ASSERT_EQ(frame_->NetLength().mode, qeNetLength::MODE_CONNECTION);
  ASSERT_TRUE(app_.Execute(1137));
  auto name = [](const qeInstPin* pin) {
    if (pin == nullptr) return std::string("none");
    const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
    return std::string(owner != nullptr ? static_cast<const char*>(owner->GetRefDes()) : "?") + "." +
           static_cast<const char*>(pin->GetPinNumber());
  };
  std::vector<std::string> walks;
  for (auto it = frame_->NetLength().GetResultGroups(); it.GetNode() != nullptr;) {
    const qeNetLength::ItemVector* group = it.GetNext();
    for (int32_t i = 0; i < group->GetCount(); ++i) {
      const qeNetLengthResultItem* item = group->GetAt(i);
      walks.push_back(name(item->GetStartPin()) + ">" + name(item->GetEndPin()));
      EXPECT_GT(item->GetTraces().GetCount(), 0) << walks.back();
    }
  }
  std::sort(walks.begin(), walks.end());
  EXPECT_EQ(walks, (std::vector<std::string>{"U1.1>R1.2", "U1.1>R2.1"}));
}
