/*
 * Exercises the editor application, its layout helpers, the folder-opening function and the about
 * box without a real frame window. Hand-written fakes stand in for the view and the shell: a test
 * sets their public fields, calls the application, then reads back what the fakes recorded. The
 * dialog and folder tests instead install a callback in the platform layer, which is shared by the
 * whole process, so they put that state back before they end.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/CAboutDlg.h"
#include "app/CEditorApp.h"
#include "app/qeLayoutHelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/shell.h"

using namespace qeLibrary;
using plat::CursorPoint;
using plat::WindowRect;
using plat::ui::InputEvent;
using plat::ui::Widget;

namespace {

// Feeds the idle code fixed answers from plain fields and records what it does in return.
// SetHoverPosition writes the same field GetHoverPosition reads, so a second idle call with a
// still cursor sees the position stored by the first.
class FakeView : public qeHoverView {
 public:
  int GetDragState() const override { return drag; }
  int GetToolMode() const override { return tool; }
  bool IsMoveUnderWay() const override { return moving; }
  CursorPoint GetCursorInClient() const override { return cursor; }
  // The rectangle starts at 0, 0, so the edge cases in the table depend on 400 and 300 directly.
  WindowRect GetClientRect() const override { return {0, 0, 400, 300}; }
  bool IsVisible() const override { return visible; }
  CursorPoint GetHoverPosition() const override { return hover; }
  void SetHoverPosition(const CursorPoint& p) override { hover = p; }
  void ArmTimer(uint32_t id, int64_t ms) override { timers.push_back({id, ms}); }
  void CursorLeft() override { ++left; }

  int drag = 0, tool = 0, left = 0;
  bool moving = false, visible = true;
  // The hover position starts at -1, -1, which differs from the default cursor, so the first idle
  // call counts as a new position.
  CursorPoint cursor{100, 100}, hover{-1, -1};
  std::vector<std::pair<uint32_t, int64_t>> timers;
};

// Lets a test swap the view or the tip window through its two pointers, which it does not own.
// Both start as null, meaning no open document and no tip.
class FrameSide : public qeAppShell {
 public:
  void SetWaitCursor(bool) override {}
  void ShowSplash(const char*) override {}
  bool CreateDocumentTemplate() override { return true; }
  void ResetWorkspaceState() override {}
  bool CreateMainFrame(int) override { return true; }
  qeHoverView* GetActiveHoverView() override { return view; }
  Widget* GetTipWindow() override { return tip; }
  qeHoverView* view = nullptr;
  Widget* tip = nullptr;
};

TEST(EditorIdle, ArmsTheHoverTimerOnlyWhenTheCursorRestsInAFreeView) {
  struct Case {
    const char* name;
    int drag, tool;
    bool moving, visible;
    CursorPoint cursor;
    bool arms;
    // Rows that leave this out start with a hover position no row's cursor equals; only the last
    // row sets it, to its own cursor, so that nothing is armed.
    CursorPoint hover = {-1, -1};
  } const cases[] = {
      {"no tool", 0, 0, false, true, {100, 100}, true},
      {"move tool at rest", 0, 5, false, true, {100, 100}, true},
      {"move tool moving", 0, 5, true, true, {100, 100}, false},
      {"another tool", 0, 3, false, true, {100, 100}, false},
      {"drag 1", 1, 0, false, true, {100, 100}, false},
      {"drag 3", 3, 0, false, true, {100, 100}, false},
      {"other mouse state", 4, 0, false, true, {100, 100}, true},
      {"on the client edge", 0, 0, false, true, {400, 300}, true},
      {"outside the client", 0, 0, false, true, {401, 10}, false},
      {"dragged outside", 1, 0, false, true, {401, 10}, false},
      {"hidden view", 0, 0, false, false, {100, 100}, false},
      {"where it hovered last", 0, 0, false, true, {50, 50}, false, {50, 50}},
  };
  // A fresh view, shell and application per row keep timers and hover positions from leaking
  // between cases. The application is declared last and so destroyed first, while the objects it
  // points to still exist.
  for (const Case& c : cases) {
    FakeView view;
    view.drag = c.drag;
    view.tool = c.tool;
    view.moving = c.moving;
    view.visible = c.visible;
    view.cursor = c.cursor;
    view.hover = c.hover;
    FrameSide shell;
    shell.view = &view;
    CEditorApp app;
    app.SetShell(&shell);
    app.OnIdle(1);
    // This has to be an ASSERT, because the checks below read timers[0] and would index an empty
    // vector if no timer was armed.
    ASSERT_EQ(view.timers.size(), c.arms ? 1u : 0u) << c.name;
    // A cursor outside a free view takes its hover marks away; a drag keeps
    // them while the pointer is out.
    EXPECT_EQ(view.left, std::string(c.name) == "outside the client" ? 1 : 0) << c.name;
    if (c.arms) {
      EXPECT_EQ(view.timers[0].first, 700u) << c.name;
      EXPECT_EQ(view.timers[0].second, 10) << c.name;
      EXPECT_TRUE(view.hover == c.cursor) << c.name;
    }
    EXPECT_EQ(app.IdleCount(), 1) << c.name;  // the kit's idle work ran
  }
}

// The count passed to OnIdle decides: only a value of 1 looks at the cursor. The move to 120, 80
// is therefore ignored by calls 2 and 3 and picked up by the next call with 1, giving two timers
// in all.
TEST(EditorIdle, OnlyTheFirstIdleCallArmsAndOnlyForANewPosition) {
  FakeView view;
  FrameSide shell;
  shell.view = &view;
  CEditorApp app;
  app.SetShell(&shell);
  app.OnIdle(1);
  view.cursor = {120, 80};
  app.OnIdle(2);
  app.OnIdle(3);
  EXPECT_EQ(view.timers.size(), 1u);
  app.OnIdle(1);  // the next round of messages ended
  app.OnIdle(1);  // the cursor stayed
  EXPECT_EQ(view.timers.size(), 2u);
  EXPECT_TRUE(view.hover == (CursorPoint{120, 80}));

  // Changing the field is enough, since the application asks the shell for the active view again
  // rather than keeping the earlier one.
  shell.view = nullptr;  // no document open
  EXPECT_FALSE(app.OnIdle(1));
}

// Hiding takes three things together: a tip window, a key-down event and the Esc key. The result
// is false even when the tip is hidden, so the key press still reaches its usual handling.
TEST(EditorPreTranslate, EscHidesTheTipOfTheDayAndGoesOn) {
  Widget frame("Frame", nullptr);
  Widget* tip = frame.Add<Widget>("TipOfTheDay", &frame);
  tip->Show(true);
  FrameSide shell;
  CEditorApp app;
  app.SetShell(&shell);

  InputEvent esc;
  esc.kind = InputEvent::Kind::KeyDown;
  esc.key = plat::ui::kKeyEscape;
  EXPECT_FALSE(app.PreTranslate(frame, esc));  // no tip window yet

  shell.tip = tip;
  InputEvent other = esc;
  other.key = 'A';
  EXPECT_FALSE(app.PreTranslate(frame, other));
  InputEvent escUp = esc;
  escUp.kind = InputEvent::Kind::KeyUp;
  EXPECT_FALSE(app.PreTranslate(frame, escUp));
  EXPECT_TRUE(tip->Visible());
  EXPECT_FALSE(app.PreTranslate(frame, esc));
  EXPECT_FALSE(tip->Visible());
}

TEST(EditorContextMenus, RegisteredBeforeTheStateLoads) {
  CEditorApp app;
  // Zero is the answer for a name not registered yet, so the same lookup after PreLoadState proves
  // that the call did the registering.
  EXPECT_EQ(app.FindContextMenu("Context menu when Pcb view Normal state."), 0);
  app.PreLoadState();
  EXPECT_EQ(app.GetContextMenus().size(), 4u);
  EXPECT_EQ(app.FindContextMenu("Context menu when Pcb view Normal state."), 279);
  EXPECT_EQ(app.FindContextMenu("Context menu when Review Grid Normal state."), 319);
  EXPECT_EQ(app.FindContextMenu("Context menu when Recent listbox normal state."), 324);
  EXPECT_EQ(app.FindContextMenu("Context menu when Browse Grid Normal state."), 396);
}

TEST(LayoutHelpers, PlaceBesideTheReferenceInParentCoordinates) {
  Widget dialog("Dialog", nullptr);
  dialog.SetRect({500, 400, 900, 700});  // the dialog's own place does not count
  Widget* group = dialog.Add<Widget>("Group", &dialog, 10);
  group->SetRect({20, 30, 220, 230});
  Widget* reference = group->Add<Widget>("Edit", group, 11);
  reference->SetRect({5, 7, 105, 27});  // in the parent: 25, 37, 125, 57
  Widget* moved = dialog.Add<Widget>("Button", &dialog, 12);

  // The button goes 16 right of the reference's left edge and 13 below its bottom: 25 + 16 = 41
  // and 57 + 13 = 70. The last two arguments are width and height, giving 121 and 94.
  qeLayoutBelowControl(&dialog, reference, moved, 80, 24);
  EXPECT_EQ(moved->Rect().left, 41);
  EXPECT_EQ(moved->Rect().top, 70);
  EXPECT_EQ(moved->Rect().right, 121);
  EXPECT_EQ(moved->Rect().bottom, 94);

  // Here the caller gives the horizontal offset, 25 - 5 = 20, and the vertical gap is 10 instead
  // of 13: 57 + 10 = 67.
  qeLayoutBelowControlAt(&dialog, reference, moved, 80, 24, -5);
  EXPECT_EQ(moved->Rect().left, 20);
  EXPECT_EQ(moved->Rect().top, 67);

  // Centred on the reference's height (20): 37 + 2 + 10 - 7.
  qeLayoutRightOfControl(&dialog, reference, moved, 30, 15, 4, 2);
  // The reference's right edge, a fixed gap of 10 and the caller's 4: 125 + 10 + 4 = 139.
  EXPECT_EQ(moved->Rect().left, 139);
  EXPECT_EQ(moved->Rect().top, 42);
  EXPECT_EQ(moved->Rect().right, 169);
  EXPECT_EQ(moved->Rect().bottom, 57);

  // A control inside the group is placed in the group's coordinates.
  Widget* inner = group->Add<Widget>("Static", group, 13);
  qeLayoutBelowControl(&dialog, reference, inner, 10, 10);
  // The same spot as the first button, 41, 70 in the dialog, less the group's origin of 20, 30.
  EXPECT_EQ(inner->Rect().left, 21);
  EXPECT_EQ(inner->Rect().top, 40);

  // With a null argument or a reference from outside the dialog, the helpers must return without
  // moving anything.
  const WindowRect before = moved->Rect();
  qeLayoutBelowControl(nullptr, reference, moved, 1, 1);
  qeLayoutBelowControl(&dialog, nullptr, moved, 1, 1);
  qeLayoutRightOfControl(&dialog, reference, nullptr, 1, 1, 0, 0);
  Widget stranger("Edit", nullptr);
  qeLayoutBelowControlAt(&dialog, &stranger, moved, 1, 1, 0);  // not in this dialog
  EXPECT_EQ(moved->Rect().left, before.left);
  EXPECT_EQ(moved->Rect().top, before.top);
}

TEST(SelectFileInExplorer, OpensTheFolderWithThePathAsOneArgument) {
  std::vector<std::vector<std::string>> runs;
  // The runner captures the local vector by reference, so it must be removed before this test
  // returns.
  plat::ui::SetShellRunner([&](const std::string&, const std::vector<std::string>& args) {
    runs.push_back(args);
    return true;
  });
  EXPECT_TRUE(qeSelectFileInExplorer("/home/u/designs/my board; rm -rf.qed"));
  EXPECT_FALSE(qeSelectFileInExplorer(""));
  EXPECT_FALSE(qeSelectFileInExplorer(nullptr));
  plat::ui::SetShellRunner(nullptr);
  // One run for three calls: the empty and null paths return false without reaching the runner.
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_EQ(runs[0].size(), 1u);
  // The file name is cut off and the folder is passed on as a single argument.
  EXPECT_EQ(runs[0][0], "/home/u/designs");
}

}  // namespace

namespace {

TEST(AboutBox, ShowsTheBuildTextsInItsLayout) {
  using plat::ui::ModalKind;
  using plat::ui::ModalSession;
  plat::ui::ResetModalState();
  CEditorApp app;
  app.SetBuildTexts("Nov 30 2026", "07:05:01");
  std::map<int32_t, std::string> texts;
  std::map<int32_t, std::string> colours;
  std::map<int32_t, WindowRect> rects;
  std::string caption, link, header;
  int32_t headerHeight = 0;
  // The script runs while Execute shows the dialog. It copies texts, colours and rectangles into
  // locals, because the comparisons happen after Execute has returned.
  plat::ui::ScriptModal(ModalKind::Dialog, CAboutDlg::TEMPLATE_ID, [&](ModalSession& s) {
    caption = s.window->Text();
    for (const int32_t id : {1499, 1501, 1502, 1503, 1504, 1505, 1506}) {
      Widget* w = s.dialog->Item(id);
      texts[id] = w->Text();
      colours[id] = w->Prop("colour");
      rects[id] = w->Rect();
      EXPECT_EQ(w->GetFont().height, 15) << id;
    }
    link = s.dialog->Item(CAboutDlg::IDC_LINK)->Prop("link");
    // The cast holds because this script is registered for the about box's own template.
    const CDialogHeader& strip = static_cast<CAboutDlg*>(s.dialog)->Header();
    header = strip.m_strTitle + "|" + strip.m_strDesc;
    EXPECT_NE(strip.Window(), nullptr);
    EXPECT_GE(strip.GetHeaderHeight(), CAboutDlg::HEADER_HEIGHT);
    headerHeight = strip.GetHeaderHeight();
    rects[plat::ui::kIdOk] = s.dialog->Item(plat::ui::kIdOk)->Rect();
    s.End(plat::ui::kIdOk);
    return true;
  });
  EXPECT_TRUE(app.Execute(CEditorApp::ID_APP_ABOUT));
  // No script left over means the about box really opened and used it; otherwise the locals would
  // still be empty.
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
  EXPECT_EQ(caption, "About Norvane Share");
  EXPECT_EQ(header, "Norvane Share 2018|About Product");
  EXPECT_EQ(texts[1505], "Nov 30 2026");
  // Two digits each for year, month, day, hour, minute and second, so 07:05:01 becomes the closing
  // 070501.
  EXPECT_EQ(texts[1506], "261130070501");
  EXPECT_EQ(texts[1502], "Build Date:");
  EXPECT_EQ(texts[1499], "Build Number:");
  EXPECT_EQ(texts[1501], std::string(app.m_notice));
  EXPECT_EQ(texts[1504], "For more information about Norvane Share applications,");
  EXPECT_EQ(texts[1503], "visit");
  EXPECT_EQ(colours[1505], colours[1506]);
  EXPECT_NE(colours[1505], colours[1502]);
  EXPECT_EQ(colours[1504], colours[1503]);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(link.rfind("https://", 0), 0u);
  EXPECT_EQ(rects[1506].left, 110);
  // Below the header strip (45 pixels, more when its two fonts need it).
  EXPECT_EQ(rects[1506].top, 85 - CAboutDlg::HEADER_HEIGHT + headerHeight);
  EXPECT_EQ(rects[plat::ui::kIdOk].left, 356);
  EXPECT_EQ(rects[plat::ui::kIdOk].bottom, 230 - CAboutDlg::HEADER_HEIGHT + headerHeight);
  plat::ui::ResetModalState();
}

}  // namespace
