// Review comments drawn on a real board in the program's frame on the
// screen: the rectangle and text box tools driven by mouse input in the
// view, the comment kept in a committed review, and the frame's Esc
// dropping a stroke in work.
#include <wx/image.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "gui_fixture.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "platform/ui/widget.h"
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

}  // namespace
}  // namespace qeLibrary::gui
