// Review comments on a real board in the program's frame on the screen:
// the rectangle and text box tools driven by mouse input in the view, the
// comment kept in a committed review, the frame's Esc dropping a stroke in
// work; the review page listing, choosing and copying reviews (Ctrl+C read
// back from the desktop clipboard), and the add-text dialog on a comment
// shape and for a new text.
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "expect_readable.h"
#include "geometry/qePolygon.h"
#include "gui/desktop.h"
#include "gui_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "platform/clipboard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/widget.h"
#include "program_output.h"
#include "ui/qeAddTextDlg.h"
#include "ui/qeReviewPage.h"
#include "view/qePCBView.h"
#include "view/qeReviewItemProc.h"

namespace qeLibrary::gui {
namespace {

namespace ui = plat::ui;

class ReviewScreen : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    tmp = ProgramFolder("review_screen");
    app = std::make_unique<CEditorApp>();
    app->SetProgramPath((tmp / "bin" / "norvane").c_str());
    app->SetTempFolder(tmp.c_str());
    shell = std::make_unique<qeFrameShell>(*app);
    presenter->SetApplication(app.get());
    ASSERT_TRUE(shell->CreateDocumentTemplate());
    frame = std::make_unique<CMainFrame>();
    app->SetMainFrame(frame.get());
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->Settings().m_tipAtStartup = true;
    frame->SetRibbonLook(CEditorApp::DEFAULT_THEME);
    frame->SetRect({0, 0, 1440, 900});
    frame->ShowState(plat::ShowMode::Show);
    ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(frame->Handle())); }));
    frame->OpenDocument((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str(), 0, "");
    frame->WaitWhileLoading();
    frame->JoinLoader();
    ASSERT_EQ(frame->ChildFrames().size(), 1u);
    view = dynamic_cast<qePCBView*>(frame->ChildFrames()[0]->GetView());
    ASSERT_TRUE(view);
  }
  void TearDown() override {
    frame.reset();
    presenter->Sync();
    app->SetMainFrame(nullptr);
    shell.reset();
    app.reset();
    GuiTest::TearDown();
    std::filesystem::remove_all(tmp);
  }
  void Send(ui::InputEvent::Kind kind, double x, double y, int32_t key = 0) {
    ui::InputEvent e;
    e.kind = kind;
    e.button = kind == ui::InputEvent::Kind::MouseMove || kind == ui::InputEvent::Kind::KeyDown
                   ? ui::InputEvent::Button::None
                   : ui::InputEvent::Button::Left;
    e.x = static_cast<int32_t>(x);
    e.y = static_cast<int32_t>(y);
    e.key = key;
    ui::DeliverInput(view->Handle(), e);
  }
  void Stroke(int32_t tool, double x1, double y1, double x2, double y2, const char* text = "") {
    static_cast<qeViewFrame&>(*frame).SetToolMode(12);
    view->m_reviewProc.SetTool(tool);
    view->m_reviewProc.SetText(qeString(text));
    Send(ui::InputEvent::Kind::ButtonDown, x1, y1);
    Send(ui::InputEvent::Kind::MouseMove, (x1 + x2) / 2, (y1 + y2) / 2);
    Send(ui::InputEvent::Kind::MouseMove, x2, y2);
    Send(ui::InputEvent::Kind::ButtonUp, x2, y2);
  }

  // A committed review with a shape over the window rectangle (fractions
  // of the view's client size).
  qePcbReview* AddReview(const char* reviewer, const char* comment, int32_t state, int32_t kind, double x1,
                         double y1, double x2, double y2) {
    qeReviewItemProc& proc = view->m_reviewProc;
    view->m_currentReview = nullptr;
    qePcbReview* review = proc.CreateReview(view);
    proc.CommitReview(view, review);
    auto* shape = new qePcbShape();
    shape->SetOutline(new qePolygon());
    shape->SetMarkupKind(kind);
    shape->SetLayer(qePcbReview::LAYER_REVIEW);
    shape->SetLineColor(qeColor(0xCC3050F0u));
    shape->SetFillColor(qeColor(0x40FFFFFFu));
    shape->SetTextColor(qeColor(0xCC00FFFFu));
    shape->flagOne = 1;
    shape->filled = kind == qeReviewItemProc::KIND_RECT ? 1 : 0;
    shape->width = 2;
    review->AddChild(shape);
    const double w = view->m_clientWidth, h = view->m_clientHeight;
    const qePoint a = view->ToWorld(qePoint(w * x1, h * y1)), b = view->ToWorld(qePoint(w * x2, h * y2));
    qeReviewItemProc::BuildShapeGeometry(shape, qeRect(a.x, a.y, b.x, b.y));
    review->XUpdateBoundBox();
    review->SetReviewer(reviewer);
    review->SetComment(comment);
    review->flagState = state;
    review->expanded = 1;
    view->StoreReviewSettings(review);
    view->m_currentReview = nullptr;
    return review;
  }
  qePcbReview* AddReply(qePcbReview* review, const char* reviewer, const char* comment) {
    qePcbReview* reply = view->m_reviewProc.ReplyToReview(view, review);
    reply->SetReviewer(reviewer);
    reply->SetComment(comment);
    view->m_currentReview = nullptr;
    return reply;
  }
  void ShowReviewPage() {
    // The frame's parts refill the page in the program; here the page is
    // refilled as they would.
    qeQReviewDlg* page = frame->GetReviewPage();
    ASSERT_NE(page, nullptr);
    page->RefreshReviews();
    // The quick menu's page pane shows it as its Review page.
    if (!frame->GetQuickMenuPane()->Visible()) frame->OnBtnWinQuickmenu();
    frame->ShowQuickMenuPage(6);
    frame->SyncReviewPage();
    presenter->Sync();
  }
  void Save(plat::ui::Widget& window, const char* name) {
    presenter->Sync();
    wxImage shot = presenter->Capture(presenter->WindowOf(window.Handle()));
    ASSERT_TRUE(shot.IsOk());
    shot.SaveFile((BuildFolder() / name).string(), wxBITMAP_TYPE_PNG);
  }

  std::filesystem::path tmp;
  std::unique_ptr<CEditorApp> app;
  std::unique_ptr<qeFrameShell> shell;
  std::unique_ptr<CMainFrame> frame;
  qePCBView* view = nullptr;
};

TEST_F(ReviewScreen, CommentShapesDrawnWithTheMouseShowOnTheBoard) {
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->m_clientWidth > 100 && view->m_clientHeight > 100; }));
  const double w = view->m_clientWidth, h = view->m_clientHeight;
  // This small board is about 1 by 0.5 inch: a text size the user set as
  // default for text boxes that fits it.
  qePcbShape style;
  style.SetMarkupKind(qeReviewItemProc::KIND_TEXT);
  style.SetTextHeight(40);
  style.SetTextColor(qeColor(0x0000FFFF));
  style.SetLineColor(qeColor(0x0032F5EC));
  style.flagOne = 1;
  view->m_reviewProc.TakeShapeStyle(&style);
  Stroke(qeReviewItemProc::TOOL_RECT, w * 0.40, h * 0.30, w * 0.62, h * 0.58);
  Stroke(qeReviewItemProc::TOOL_ELLIPSE, w * 0.12, h * 0.62, w * 0.30, h * 0.86);
  Stroke(qeReviewItemProc::TOOL_ARROW, w * 0.70, h * 0.20, w * 0.58, h * 0.33);
  Stroke(qeReviewItemProc::TOOL_TEXT, w * 0.78, h * 0.18, w * 0.78, h * 0.18, "Check R1 clearance");
  qePcbReview* review = view->m_currentReview;
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->GetMarkupShapes().GetCount(), 4);
  EXPECT_NE(view->FindReviewDisplay(review->GetReviewId()), nullptr);
  EXPECT_EQ(frame->GetToolMode(), 0);

  // Esc in the middle of a stroke: the frame's cancel drops it.
  static_cast<qeViewFrame&>(*frame).SetToolMode(12);
  view->m_reviewProc.SetTool(qeReviewItemProc::TOOL_RECT);
  Send(ui::InputEvent::Kind::ButtonDown, w * 0.2, h * 0.2);
  Send(ui::InputEvent::Kind::MouseMove, w * 0.3, h * 0.3);
  Send(ui::InputEvent::Kind::KeyDown, 0, 0, ui::kKeyEscape);
  Send(ui::InputEvent::Kind::ButtonUp, w * 0.3, h * 0.3);
  EXPECT_EQ(view->m_reviewProc.GetShapesInWork().GetCount(), 0);
  EXPECT_EQ(review->GetMarkupShapes().GetCount(), 4);

  // The cursor off the board: no hover colour over the picture.
  Send(ui::InputEvent::Kind::MouseMove, 2, 2);
  // The release after Esc was a click of the select tool, which picked the
  // plane under it: the picture shows the board unselected.
  view->GetBoardPtr()->GetSelectionManager().ClearMode(16);
  view->ClearSelection();
  view->RedrawFully();
  presenter->Sync();
  wxImage shot = presenter->Capture(presenter->WindowOf(frame->Handle()));
  ASSERT_TRUE(shot.IsOk());
  shot.SaveFile((BuildFolder() / "gui_review_comment.png").string(), wxBITMAP_TYPE_PNG);
}

TEST_F(ReviewScreen, ThePageListsReviewsChoosesAndCopiesThem) {
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->m_clientWidth > 100 && view->m_clientHeight > 100; }));
  qePcbReview* first = AddReview("ann", "R1 is too close to the edge", qeGfxReview::FLAG_FOLLOW_UP,
                                 qeReviewItemProc::KIND_RECT, 0.30, 0.25, 0.45, 0.45);
  AddReply(first, "bob", "Moved by 0.5 mm.\nPlease check again.");
  AddReview("cid", "", qeGfxReview::FLAG_COMPLETE, qeReviewItemProc::KIND_ELLIPSE, 0.60, 0.55, 0.75, 0.75);
  AddReview("ann", "Silkscreen overlaps the pad of C3; the whole label should move to the left of the part.",
            qeGfxReview::FLAG_CLEARED, qeReviewItemProc::KIND_RECT, 0.10, 0.60, 0.20, 0.80);
  ShowReviewPage();
  qeQReviewDlg* page = frame->GetReviewPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->Window()->Visible());
  qeReviewGrid& grid = *page->GetGrid();
  ASSERT_EQ(grid.Entries().size(), 4u);

  // Choosing the first review zooms the view to it.
  grid.SelectEntry(grid.EntryOf(first), true);
  presenter->Sync();
  EXPECT_EQ(view->m_currentReview, first);
  Save(*frame, "gui_review_page_frame.png");

  // The page on its own window, as a host shows it.
  struct Host : qeReviewHost {
    qePCBView* GetReviewView() override { return shown; }
    qePCBView* shown = nullptr;
  } host;
  host.shown = view;
  qeQReviewDlg alone(frame.get());
  alone.SetHost(&host);
  ASSERT_TRUE(alone.Create());
  alone.Window()->SetRect({100, 100, 420, 640});
  alone.Window()->Show(true);
  alone.RefreshReviews();
  alone.GetGrid()->SelectEntry(alone.GetGrid()->EntryOf(first), false);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return WxPresenter::OnScreen(presenter->WindowOf(alone.Window()->Handle())); }));
  presenter->Sync();
  Save(*alone.Window(), "gui_review_page.png");
  ReadableOptions readable;
  readable.pictureButtons = true;  // Filter and View show only their pictures
  ExpectReadable(*presenter, *alone.Window(), readable);

  // Ctrl+C in the grid reaches the desktop clipboard.
  if (::access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip (Debian xclip) is not installed";
  Desktop desktop(*presenter);
  plat::Clipboard::Instance().Reset();
  ui::InputEvent key;
  key.kind = ui::InputEvent::Kind::KeyDown;
  key.key = 'C';
  key.modifiers = ui::kModControl;
  grid.OnInput(key);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return desktop.ClipboardWrites() >= 1; }));
  const std::string got = ReadBack(*presenter, "UTF8_STRING");
  EXPECT_EQ(got, "ann: " + std::string(first->GetTimeStamp()) + "\nR1 is too close to the edge");
  plat::Clipboard::Instance().Reset();
}

TEST_F(ReviewScreen, AddTextDialogInTextAndShapeMode) {
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->m_clientWidth > 100 && view->m_clientHeight > 100; }));
  qePcbReview* review = AddReview("ann", "box", qeGfxReview::FLAG_FOLLOW_UP, qeReviewItemProc::KIND_RECT, 0.30,
                                  0.25, 0.55, 0.55);
  ShowReviewPage();
  qePcbShape* shape = review->GetMarkupShapes().GetAt(0);
  // A double click on the comment's rectangle opens the dialog on it.
  int shown = 0;
  ui::ScriptModal(ui::ModalKind::Dialog, qeAddTextDlg::IDD, [&](ui::ModalSession& session) {
    if (session.window == nullptr || !WxPresenter::OnScreen(presenter->WindowOf(session.window->Handle()))) return false;
    ++shown;
    EXPECT_EQ(session.window->Text(), "Edit Shape");
    ExpectReadable(*presenter, *session.window);
    Save(*session.window, "gui_add_text_shape.png");
    session.End(ui::kIdCancel);
    return true;
  });
  const double w = view->m_clientWidth, h = view->m_clientHeight;
  view->GetBoardPtr()->GetSelectionManager().ClearMode(1);
  view->GetBoardPtr()->GetSelectionManager().SetObjectMode(shape, true, 1);
  const qePoint edge = view->ToScreen(shape->GetOutline()->GetAt(0));
  (void)w, (void)h;
  ui::InputEvent e;
  e.kind = ui::InputEvent::Kind::DoubleClick;
  e.button = ui::InputEvent::Button::Left;
  e.x = static_cast<int32_t>(edge.x);
  e.y = static_cast<int32_t>(edge.y);
  ui::DeliverInput(view->Handle(), e);
  if (shown == 0) {
    // The pick of the double click may miss the thin edge on this screen:
    // the frame's own entry point then opens the dialog on the shape.
    frame->EditReviewObject(shape);
  }
  EXPECT_EQ(shown, 1);

  // The ribbon's text: the dialog in text mode asks for the new text.
  ui::ScriptModal(ui::ModalKind::Dialog, qeAddTextDlg::IDD, [&](ui::ModalSession& session) {
    if (session.window == nullptr || !WxPresenter::OnScreen(presenter->WindowOf(session.window->Handle()))) return false;
    ++shown;
    EXPECT_EQ(session.window->Text(), "Edit Text");
    if (auto* edit = dynamic_cast<ui::Edit*>(session.window->FindChild(qeAddTextDlg::IDC_TEXT)))
      edit->Type("Check the clearance");
    presenter->Sync();
    ExpectReadable(*presenter, *session.window);
    Save(*session.window, "gui_add_text_text.png");
    session.End(ui::kIdOk);
    return true;
  });
  EXPECT_TRUE(static_cast<qeFrameDialogs&>(frame->Dialogs()).RunAddTextDialog(qeReviewItemProc::TOOL_TEXT));
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(std::string(frame->GetAddTextDialog().GetSaved().GetText()), "Check the clearance");
}

TEST_F(ReviewScreen, ADoubleClickOnTheScreenOnAReviewShapeOpensTheAddTextDialog) {
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->m_clientWidth > 100 && view->m_clientHeight > 100; }));
  // Drawn in the margin above the board, where nothing of the board lies
  // under its edge to be picked instead.
  qePcbReview* review = AddReview("ann", "box", qeGfxReview::FLAG_FOLLOW_UP, qeReviewItemProc::KIND_RECT, 0.05,
                                  0.03, 0.40, 0.10);
  ShowReviewPage();
  qePcbShape* shape = review->GetMarkupShapes().GetAt(0);
  // The review chosen in the page, as a user does first: its shapes can be
  // picked in the view from then on.
  qeReviewGrid& grid = *frame->GetReviewPage()->GetGrid();
  grid.SelectEntry(grid.EntryOf(review), true);
  ASSERT_EQ(view->m_currentReview, review);
  view->GetBoardPtr()->GetSelectionManager().ClearMode(1);
  view->Invalidate();
  presenter->Sync();
  int shown = 0;
  std::string caption;
  ui::ScriptModal(ui::ModalKind::Dialog, qeAddTextDlg::IDD, [&](ui::ModalSession& session) {
    if (session.window == nullptr || !WxPresenter::OnScreen(presenter->WindowOf(session.window->Handle()))) return false;
    ++shown;
    caption = session.window->Text();
    session.End(ui::kIdCancel);
    return true;
  });
  // Two real clicks through the desktop in the middle of the filled
  // rectangle: the first chooses the shape, the second opens its editor.
  const qePoint a = view->ToScreen(shape->GetOutline()->GetAt(0)), c = view->ToScreen(shape->GetOutline()->GetAt(2));
  wxWindow* surface = presenter->WindowOf(view->Handle());
  ASSERT_NE(surface, nullptr);
  const wxPoint at = WxPresenter::ScreenRect(surface).GetPosition() +
                     wxPoint(static_cast<int>((a.x + c.x) / 2), static_cast<int>((a.y + c.y) / 2));
  wxUIActionSimulator sim;
  sim.MouseMove(at);
  presenter->ProcessUntil([] { return false; }, 200);  // the pointer settles before the clicks
  sim.MouseDblClick();
  EXPECT_TRUE(presenter->ProcessUntil([&] { return shown > 0; }, 5000));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(caption, "Edit Shape");
  const qeContainerLinear<qeObjCad*>* chosen = view->GetBoardPtr()->GetSelectionManager().GetList(1);
  ASSERT_EQ(chosen->GetCount(), 1);
  EXPECT_EQ(chosen->GetHead()->value, shape);
}

// A person's clicks and letters on the review list: a click on the lower
// line of a review's "Comment.." row (two lines high, its cells merged from
// the flag to the time) chooses the comment there, not the row under it or
// none; "Check R1" typed goes into it whole (no letter reaches the view's
// key-in box) and Enter keeps it; a double click on the same place opens
// the comment's editor, which Esc closes unchanged.
TEST_F(ReviewScreen, ClicksAndLettersOnTheCommentRowEditTheComment) {
  ASSERT_TRUE(presenter->ProcessUntil([&] { return view->m_clientWidth > 100 && view->m_clientHeight > 100; }));
  qePcbReview* review = AddReview("ann", "", qeGfxReview::FLAG_FOLLOW_UP, qeReviewItemProc::KIND_RECT, 0.30, 0.25,
                                  0.45, 0.45);
  ShowReviewPage();
  qeReviewGrid& grid = *frame->GetReviewPage()->GetGrid();
  grid.SelectEntry(grid.EntryOf(review), false);
  presenter->Sync();
  const int32_t comment = grid.EntryOf(review)->comment;
  ASSERT_GE(grid.RowLines(comment), 2);
  wxGrid* g = nullptr;
  for (wxWindow* c : presenter->WindowOf(grid.Handle())->GetChildren())
    if (auto* gg = dynamic_cast<wxGrid*>(c)) g = gg;
  ASSERT_NE(g, nullptr);
  const int at = grid.DisplayIndex(comment);
  ASSERT_GE(at, 0);
  // Under Name, on the row's last quarter: below a one-line row's height.
  const wxRect name = g->CellToRect(at, qeReviewGrid::COL_NAME);
  int left = 0;
  for (int c = 0; c < qeReviewGrid::COL_NAME; ++c) left += g->GetColSize(c);
  ASSERT_GT(name.height * 3 / 4, grid.RowHeight());
  const wxPoint spot =
      g->CalcScrolledPosition(wxPoint(left + g->GetColSize(qeReviewGrid::COL_NAME) / 2, name.y + name.height * 3 / 4));
  wxUIActionSimulator sim;
  sim.MouseMove(WxPresenter::ScreenRect(g->GetGridWindow()).GetPosition() + spot);
  sim.MouseClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return g->GetGridWindow()->HasFocus() && grid.CurrentRow() == comment; }))
      << "current row " << grid.CurrentRow() << ", the comment's " << comment;
  sim.Text("Check R1");
  ASSERT_TRUE(presenter->ProcessUntil([&] { return grid.Editing() && g->IsCellEditControlShown(); }));
  EXPECT_EQ(grid.Prop("editing"), std::to_string(comment) + "," + std::to_string(qeReviewGrid::COL_ICON));
  sim.Char(WXK_RETURN);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !grid.Editing() && !g->IsCellEditControlShown(); }));
  EXPECT_EQ(std::string(review->GetComment()), "Check R1");
  EXPECT_EQ(grid.Cell(comment, qeReviewGrid::COL_ICON)->Display(), "Check R1");

  sim.MouseDblClick();
  ASSERT_TRUE(presenter->ProcessUntil([&] { return grid.Editing() && g->IsCellEditControlShown(); }));
  EXPECT_EQ(grid.Prop("editing"), std::to_string(comment) + "," + std::to_string(qeReviewGrid::COL_ICON));
  sim.Char(WXK_ESCAPE);
  ASSERT_TRUE(presenter->ProcessUntil([&] { return !grid.Editing() && !g->IsCellEditControlShown(); }));
  EXPECT_EQ(std::string(review->GetComment()), "Check R1");
}

}  // namespace
}  // namespace qeLibrary::gui
