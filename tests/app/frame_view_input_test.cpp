// The design view's keys, menus and idle hover reaching the real main frame:
// events go through the kit to a board or schematic view that the frame
// opened, and each step checks what the frame did.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "../model/sch_fixtures.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeObjectFilter.h"
#include "frame_fixture.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchematic.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/registry.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/ribbon.h"
#include "platform/window.h"
#include "view/qeKeyInDlg.h"
#include "view/qePCBView.h"

// Checks how input given to a design view ends up as work done by the main frame. Each test opens
// a document through the fixture, sends key or button events to the view's handle or runs the
// application's idle pass, then reads the outcome from the frame, the view, the clipboard or the
// timers. The steps inside a test share one frame and build on the state left by the step before,
// so their order matters. Modal popups are answered in advance by a script, and the message queue
// is pumped before a closed window is checked.
extern "C" const char* norvane_source_dir();

using namespace qeLibrary;

namespace {

using plat::ui::InputEvent;

// Adds input helpers to the frame fixture. The helpers go through DeliverInput and the view's
// window handle, so a test covers the routing from the window onwards and not just the handler at
// its end.
class FrameViewInputTest : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    qeTest::FrameWithViewsTest::SetUp();
    // The clipboard is one instance for the whole process, so it is reset here to keep an earlier
    // test's copy from satisfying a format check in this one.
    plat::Clipboard::Instance().Reset();
  }
  void TearDown() override {
    // The mouse capture is static state of Widget and outlives a single test. It is released
    // before the base class takes the frame down, while the widgets that could hold it still
    // exist.
    plat::ui::Widget::ReleaseCapture();
    qeTest::FrameWithViewsTest::TearDown();
  }

  // Sends a key press only, with no release and no separate character event. The key is a key
  // code, so a plain letter is passed as its capital: 'S' without Shift is expected to put "s" in
  // the key-in box.
  static void Key(qePCBView& view, int32_t key, uint32_t modifiers = 0) {
    InputEvent e;
    e.kind = InputEvent::Kind::KeyDown;
    e.key = key;
    e.modifiers = modifiers;
    plat::ui::DeliverInput(view.Handle(), e);
  }

  static void Button(qePCBView& view, InputEvent::Kind kind, InputEvent::Button button, int32_t x, int32_t y) {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = x;
    e.y = y;
    plat::ui::DeliverInput(view.Handle(), e);
  }

  // Returns null when the frame has no key-in dialog. The table test below asserts this once at
  // its start, because its checks then use the result without looking.
  plat::ui::Widget* KeyInWindow() const {
    plat::ui::Dialog* box = frame_->GetToolDialog(qeKeyInDlg::kTemplateId);
    return box != nullptr ? box->Window() : nullptr;
  }

};

// One view goes through the whole table, and many rows rely on the row before: Esc can only hide
// the box that the letter opened, and Ctrl+E needs select mode. Adding, removing or moving a row
// can change what the later ones test.
TEST_F(FrameViewInputTest, KeysOfABoardViewRunTheFramesCommands) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  ASSERT_EQ(frame_->GetActiveDesignView(), view);
  ASSERT_NE(KeyInWindow(), nullptr);
  qeMgrObjCad& selection = view->GetBoardPtr()->GetSelectionManager();
  qeContainerLinear<qeInstComp*> components;
  view->GetBoardPtr()->GetComponents(&components);
  ASSERT_GT(components.GetCount(), 0);
  qeInstComp* component = components.GetAt(0);

  // One step: `before` prepares the state, the key is sent, and `check` looks at the result. The
  // functions capture the test's locals by reference, which holds because they run only inside
  // this test.
  struct Case {
    const char* what;
    std::function<void()> before;
    int32_t key;
    uint32_t modifiers;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a letter opens the key-in box holding it", [] {}, 'S', 0,
       [&] {
         // An ASSERT in a lambda leaves just that lambda, not the test. The loop below therefore
         // asks for fatal failures after each row.
         ASSERT_TRUE(KeyInWindow()->Visible());
         auto* box = dynamic_cast<qeKeyInDlg*>(frame_->GetToolDialog(qeKeyInDlg::kTemplateId));
         ASSERT_NE(box, nullptr);
         EXPECT_EQ(box->GetEdit()->Text(), "s");
       }},
      {"Esc hides the key-in box", [] {}, plat::ui::kKeyEscape, 0, [&] { EXPECT_FALSE(KeyInWindow()->Visible()); }},
      {"a letter with Shift opens nothing", [] {}, 'S', plat::ui::kModShift,
       [&] { EXPECT_FALSE(KeyInWindow()->Visible()); }},
      {"Ctrl+E starts moving the selected component",
       [&] {
         // Mode 1 is the selection list that the Esc row further down counts with GetList(1).
         // Clearing it first leaves this component as the one to be moved.
         selection.ClearMode(1);
         selection.SetObjectMode(component, true, 1);
       },
       'E', plat::ui::kModControl,
       [&] {
         EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_MOVE);
         EXPECT_TRUE(frame_->GetMoveProc()->IsMoving());
       }},
      {"Esc ends move mode", [] {}, plat::ui::kKeyEscape, 0,
       [&] {
         // This Esc ends the tool and is not checked against the selection. The next row selects
         // the component again, so it holds whether or not the selection survived.
         EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
         EXPECT_FALSE(frame_->GetMoveProc()->IsMoving());
       }},
      {"Esc in select mode empties the selection", [&] { selection.SetObjectMode(component, true, 1); },
       plat::ui::kKeyEscape, 0, [&] { EXPECT_EQ(selection.GetList(1)->GetCount(), 0); }},
      {"Space drops a move where the tool last followed the cursor",
       [&] {
         // The Esc of the row before emptied the selection, so the component is selected again and
         // the move started here. Space then arrives while a move is under way.
         selection.SetObjectMode(component, true, 1);
         Key(*view, 'E', plat::ui::kModControl);
         ASSERT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_MOVE);
       },
       plat::ui::kKeySpace, 0,
       [&] {
         EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
         EXPECT_FALSE(frame_->GetMoveProc()->IsMoving());
       }},
      {"Backspace drops the measure's first point",
       [&] {
         // The tool is switched by direct calls in the order end, set, begin. The click then
         // leaves the first point that Backspace has to remove.
         frame_->EndToolMode();
         frame_->SetToolMode(CMainFrame::TOOL_MEASURE);
         frame_->BeginToolMode();
         frame_->GetMeasure()->Click(qePoint(1, 1));
         ASSERT_TRUE(frame_->GetMeasure()->HasFirstPoint());
       },
       plat::ui::kKeyBack, 0,
       [&] {
         EXPECT_FALSE(frame_->GetMeasure()->HasFirstPoint());
         EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_MEASURE) << "the tool stays";
         // Ends the measurement, which Backspace left running, before the next row overwrites the
         // tool mode.
         Key(*view, plat::ui::kKeyEscape);
       }},
      {"Esc while a document loads keeps the busy mode", [&] { frame_->SetToolMode(CMainFrame::TOOL_LOADING); },
       plat::ui::kKeyEscape, 0,
       [&] {
         EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_LOADING);
         // Esc has just been shown not to leave the busy mode, so it is taken back by hand;
         // otherwise the remaining rows would run as if a document were still loading.
         frame_->SetToolMode(CMainFrame::TOOL_SELECT);
       }},
      {"Ctrl+P shows the backstage's print page", [] {}, 'P', plat::ui::kModControl,
       [&] {
         plat::ui::Ribbon* ribbon = frame_->GetRibbon();
         EXPECT_TRUE(ribbon->BackstageOpen());
         EXPECT_EQ(ribbon->Prop("backstage.active"), "4");
         ribbon->CloseBackstage();
       }},
      {"Ctrl+Q shows the properties pane", [&] { frame_->GetPropertiesPane()->Show(false); }, 'Q',
       plat::ui::kModControl, [&] { EXPECT_TRUE(frame_->GetPropertiesPane()->Visible()); }},
      {"Ctrl+Q again hides it", [] {}, 'Q', plat::ui::kModControl,
       [&] { EXPECT_FALSE(frame_->GetPropertiesPane()->Visible()); }},
      {"Ctrl+W closes the document", [] {}, 'W', plat::ui::kModControl,
       [&] {
         // The closing is allowed to finish through posted messages, so the queue is emptied
         // before the frame is asked. This row has to stay last, as the view is gone with its
         // document.
         plat::PumpMessages();
         EXPECT_TRUE(frame_->ChildFrames().empty());
         EXPECT_EQ(frame_->GetActiveView(), nullptr);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    Key(*view, c.key, c.modifiers);
    c.check();
    // Stops at the first fatal failure, since the following rows would start from a state that was
    // never reached.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(FrameViewInputTest, PagingKeysAndZoomKeysMoveTheActiveView) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  qeEnvironmentINI& settings = frame_->Settings();
  // The keys are bound to actions that differ from their names, so a Page Down that scrolls right
  // shows that the setting was read. The entries are those of KIND_PCB because the open view is a
  // board.
  settings.SetKeyValue(qeEnvironmentINI::PAGEDOWNNORMAL, qeEnvironmentINI::KIND_PCB, 11);  // scroll right
  settings.SetKeyValue(qeEnvironmentINI::PAGEUPNORMAL, qeEnvironmentINI::KIND_PCB, 8);     // scroll up
  settings.SetKeyValue(qeEnvironmentINI::HOMENORMAL, qeEnvironmentINI::KIND_PCB, 0);       // nothing
  // Reads the view rectangle anew on every call and returns a copy, so `before` keeps the old
  // centre while the view moves.
  auto centre = [&] {
    const qeRect& r = view->m_viewRect;
    return qePoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  };
  const double width = view->m_viewRect.x2 - view->m_viewRect.x1;
  qePoint before = centre();
  Key(*view, 0x22 /* Page Down */);
  // With a width of 200 and a centre at x 100, the new centre should be near 160, and 158 to 162
  // is accepted.
  EXPECT_NEAR(centre().x - before.x, 0.3 * width, width * 0.01) << "scrolled right by 30 %";
  EXPECT_NEAR(centre().y, before.y, width * 0.01);
  before = centre();
  Key(*view, 0x21 /* Page Up */);
  EXPECT_NEAR(centre().x, before.x, width * 0.01);
  EXPECT_GT(centre().y, before.y) << "scrolled up (world y grows upwards)";
  before = centre();
  Key(*view, 0x24 /* Home */);
  // Compared exactly, without a tolerance: a key bound to nothing must not touch the rectangle at
  // all.
  EXPECT_EQ(centre().x, before.x);
  EXPECT_EQ(centre().y, before.y);
  // '+' zooms in and '-' out about the cursor.
  plat::SetCursorPosition({500, 380});
  const double scale = view->GetZoomScale();
  Key(*view, 0xBB);  // the + = key
  EXPECT_GT(view->GetZoomScale(), scale);
  const double zoomed = view->GetZoomScale();
  Key(*view, 0xBD);  // the - _ key
  EXPECT_LT(view->GetZoomScale(), zoomed);
}

TEST_F(FrameViewInputTest, AContextMenuCommandReachesTheFramesHandler) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  int guides = 0;
  // The handler counts in a local variable by reference, so it must not be run after this test has
  // returned.
  frame_->OnCommand(1120, [&] { ++guides; });
  // With these settings a right press and release on one spot opens the context menu, which the
  // scripted answers below depend on.
  frame_->Settings().SetKeyValue(qeEnvironmentINI::RCLICK, qeEnvironmentINI::KIND_PCB, 1);
  frame_->Settings().SetKeyValue(qeEnvironmentINI::RDRAG, qeEnvironmentINI::KIND_PCB, 0);
  // "Guides" of the View sub menu: the frame's command of the same id.
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, 1120);
  // The answer was queued first because the popup is modal and asks for it while the click is
  // being handled. Each click uses one answer, so every later click queues its own.
  Button(*view, InputEvent::Kind::ButtonDown, InputEvent::Button::Right, 300, 300);
  Button(*view, InputEvent::Kind::ButtonUp, InputEvent::Button::Right, 300, 300);
  EXPECT_EQ(guides, 1);
  // "Properties..." is the ribbon's pane button.
  frame_->GetPropertiesPane()->Show(false);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, CMainFrame::ID_WIN_PROPERTIES);
  Button(*view, InputEvent::Kind::ButtonDown, InputEvent::Button::Right, 300, 300);
  Button(*view, InputEvent::Kind::ButtonUp, InputEvent::Button::Right, 300, 300);
  EXPECT_TRUE(frame_->GetPropertiesPane()->Visible());
  // The filter sub menu's Nets and Anything set the view's object filter.
  qeObjectFilter& filter = *view->GetObjectFilter();
  // Expected filter state after each command. The restricting command runs first, so the second
  // also proves that components, labels and guides are switched back on.
  struct Mode {
    int32_t command;
    bool components, pins, segments, vias, labels, guides;
  } const modes[] = {{1776, false, true, true, true, false, false}, {1767, true, true, true, true, true, true}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.command);
    plat::ui::ScriptAnswer(plat::ui::ModalKind::Popup, m.command);
    Button(*view, InputEvent::Kind::ButtonDown, InputEvent::Button::Right, 300, 300);
    Button(*view, InputEvent::Kind::ButtonUp, InputEvent::Button::Right, 300, 300);
    EXPECT_EQ(filter.Lookup(0x01020201, QE_FILTER_ALL_ITEMS), m.components);
    EXPECT_EQ(filter.Lookup(0x01020202, QE_FILTER_ALL_ITEMS), m.pins);
    EXPECT_EQ(filter.Lookup(0x01020421, QE_FILTER_ALL_ITEMS), m.segments);
    EXPECT_EQ(filter.Lookup(0x01020203, QE_FILTER_ALL_ITEMS), m.vias);
    EXPECT_EQ(filter.Lookup(0x01020104, 2), m.labels);
    EXPECT_EQ(filter.Lookup(0x01020422, QE_FILTER_ALL_ITEMS), m.guides);
  }
}

TEST_F(FrameViewInputTest, CtrlCCopiesASchematicSelectionAndLeavesTheClipboardOnABoard) {
  qePCBView* board = OpenBoard();
  ASSERT_NE(board, nullptr);
  plat::Clipboard& clipboard = plat::Clipboard::Instance();
  qeContainerLinear<qeInstComp*> components;
  board->GetBoardPtr()->GetComponents(&components);
  // Something is selected on purpose, so an unchanged clipboard cannot be put down to an empty
  // selection.
  board->GetBoardPtr()->GetSelectionManager().SetObjectMode(components.GetAt(0), true, 1);
  const uint64_t sequence = clipboard.Sequence();
  Key(*board, 'C', plat::ui::kModControl);
  EXPECT_EQ(clipboard.Sequence(), sequence) << "a board leaves the clipboard alone";

  qePCBView* schematic = OpenSchematic();
  ASSERT_NE(schematic, nullptr);
  ASSERT_EQ(frame_->GetActiveDesignView(), schematic);
  qeSchematic& design = *schematic->GetSchematic();
  qeMgrObjCad& manager = design.GetSelectionManager();
  // One symbol 30 x 20 units, selected.
  ASSERT_GT(design.GetSheets().GetAt(0)->GetInstances().GetCount(), 0);
  qeObjCad* symbol = design.GetSheets().GetAt(0)->GetInstances().GetAt(0);
  symbol->SetBoundBox(qeRect(100, 100, 130, 120));
  manager.SetObjectMode(symbol, true, 1);
  Key(*schematic, 'C', plat::ui::kModControl);
  // The number was taken before the board's Ctrl+C, which left it unchanged, so any rise comes
  // from the schematic's copy.
  EXPECT_GT(clipboard.Sequence(), sequence);
  EXPECT_TRUE(clipboard.HasFormat(plat::kClipBitmap));
  EXPECT_TRUE(clipboard.HasFormat(clipboard.RegisterFormat("image/svg+xml")));
}

TEST_F(FrameViewInputTest, TheIdlePassArmsTheHoverTimerOnceTheCursorMovedInTheView) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  constexpr uint32_t kHover = CEditorApp::HOVER_TIMER_ID;
  plat::KillTimer(view->Handle(), kHover);
  // The view lies at (100, 80) in its document window, which lies at
  // (10, 20): the view's pixel (0, 0) is the screen's (110, 100).
  frame_->ChildFrames().front()->SetRect({10, 20, 1000, 800});
  // Outside the view's window nothing is armed.
  plat::SetCursorPosition({20, 20});
  // The cursor is inside the document window here but at (-90, -80) in the view's own pixels, so
  // the view is what counts and not the window around it.
  app_.OnIdle(1);
  EXPECT_FALSE(plat::HasTimer(view->Handle(), kHover));
  // Inside it the first idle call arms the timer and stores the point.
  plat::SetCursorPosition({310, 300});
  app_.OnIdle(1);
  EXPECT_TRUE(plat::HasTimer(view->Handle(), kHover));
  // The stored point is in view pixels: 310 - 110 = 200 across and 300 - 100 = 200 down.
  EXPECT_EQ(view->m_idleCursor.x, 200);
  EXPECT_EQ(view->m_idleCursor.y, 200);
  // The same point again, or a later idle call, arms nothing new.
  plat::KillTimer(view->Handle(), kHover);
  // The timer was removed by hand, so finding one now would mean that this call had armed it again
  // for an unmoved cursor.
  app_.OnIdle(1);
  EXPECT_FALSE(plat::HasTimer(view->Handle(), kHover));
  plat::SetCursorPosition({320, 300});
  // The cursor did move this time, which leaves the argument 2 as the reason that nothing is
  // armed.
  app_.OnIdle(2);
  EXPECT_FALSE(plat::HasTimer(view->Handle(), kHover));
  // Not while a tool other than select or move is on.
  frame_->SetToolMode(CMainFrame::TOOL_MEASURE);
  app_.OnIdle(1);
  EXPECT_FALSE(plat::HasTimer(view->Handle(), kHover));
  frame_->SetToolMode(CMainFrame::TOOL_SELECT);
  // The cursor has rested at (320, 300) since the OnIdle(2) call and still counts as moved.
  // Neither that call nor the one in measure mode stored the point, so the hover is not lost.
  app_.OnIdle(1);
  EXPECT_TRUE(plat::HasTimer(view->Handle(), kHover));
}

}  // namespace

namespace {

TEST_F(FrameViewInputTest, KeyInCommandsRunOnTheFrame) {
  qePCBView* view = OpenBoard();
  ASSERT_NE(view, nullptr);
  auto* box = dynamic_cast<qeKeyInDlg*>(frame_->GetToolDialog(qeKeyInDlg::kTemplateId));
  ASSERT_NE(box, nullptr);
  // "q": a measurement starts at the cursor, which rests inside the view.
  plat::SetCursorPosition({300, 280});
  // Without Ctrl the letter goes to the key-in box; Ctrl+Q would toggle the properties pane
  // instead.
  Key(*view, 'Q');
  ASSERT_EQ(box->GetEdit()->Text(), "q");
  box->OnOK();
  plat::PumpMessages();
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_MEASURE);
  EXPECT_TRUE(frame_->GetMeasure()->HasFirstPoint());
  Key(*view, plat::ui::kKeyEscape);
  EXPECT_EQ(frame_->GetToolMode(), CMainFrame::TOOL_SELECT);
  EXPECT_FALSE(frame_->GetMeasure()->HasFirstPoint());
  // "bye" closes the document window, but not while the view saves.
  view->m_loading = qeFrameView::LOAD_SAVING;
  // The command is handed straight to the parser, past the edit box. The queue is pumped even
  // though nothing should close, so that a close posted by mistake would show in the count.
  box->ParseCommand("bye", "bye");
  plat::PumpMessages();
  EXPECT_EQ(frame_->ChildFrames().size(), 1u);
  // The view must be idle again before the second "bye", or that one would be refused as well.
  view->m_loading = qeFrameView::LOAD_IDLE;
  box->ParseCommand("bye", "bye");
  plat::PumpMessages();
  EXPECT_TRUE(frame_->ChildFrames().empty());
  EXPECT_EQ(frame_->GetActiveView(), nullptr);
}

}  // namespace
