// The running-application dialog driven without a screen: OK and double
// click by mode, the embedded panel that never hides, the list's click
// before and after, the check box on PADS Layout rows, the layouts of both
// placements.
#include "running_app_fixture.h"

namespace qeTest {
namespace {

// OnOK chooses the action from the mode, and the recorded text carries the row it acted on. Row 1
// is selected instead of the first one, so an OK that ignored the selection would report the wrong
// number.
TEST_F(RunningAppDialogTest, OkActsOnTheCurrentRowByMode) {
  struct Case {
    int32_t mode;
    bool actionAnswer;
    const char* call;  // null: no action
  };
  const Case cases[] = {
      {qeTranslatorOpenAppDlg::MODE_NONE, true, nullptr},
      {qeTranslatorOpenAppDlg::MODE_IMPORT, true, "import 1-1"},
      {qeTranslatorOpenAppDlg::MODE_EXPORT, true, "update 1"},
      {qeTranslatorOpenAppDlg::MODE_EXPORT, false, "update 1"},
      {qeTranslatorOpenAppDlg::MODE_CROSS_PROBE, true, "link 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    qeTranslatorOpenAppDlg& dlg = Make(c.mode, false);
    // The recorder belongs to the fixture and is shared by the cases, so what an earlier case left
    // has to go before the next one is checked.
    actions_.calls.clear();
    actions_.answer = c.actionAnswer;
    AddRow(dlg, kAppKindAllegro, "/work/a.brd");
    AddRow(dlg, kAppKindPads, "/work/b.pcb");
    // Rows added with AddRow reach the list window only through FillList, so this comes before
    // SelectRow.
    dlg.FillList();
    ASSERT_TRUE(dlg.SelectRow(1));
    // Shown first, so that the hidden window at the end is the work of OnOK and not the state the
    // dialog started in.
    dlg.Window()->Show(true);
    dlg.OnOK();
    if (c.call == nullptr)
      EXPECT_TRUE(actions_.calls.empty());
    else
      EXPECT_EQ(actions_.calls, std::vector<std::string>{c.call});
    // The popup hides itself whatever the action answered.
    EXPECT_FALSE(dlg.Window()->Visible());
  }
}

// OnOK is called directly although the button is disabled: a key or a stroke may reach it without
// the button, so it has to check for a current row itself. The popup stays open for another try.
TEST_F(RunningAppDialogTest, OkWithoutARowDoesNothing) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_EXPORT, false);
  dlg.Window()->Show(true);
  dlg.FillList();
  EXPECT_EQ(dlg.GetCurrentRow(), -1);
  EXPECT_FALSE(dlg.IsOkEnabled());
  dlg.OnOK();
  EXPECT_TRUE(actions_.calls.empty());
  EXPECT_TRUE(dlg.Window()->Visible());
}

// A row is spread over the file, text and process lists, so adding and clearing must treat them
// alike or an index would mean different rows in each.
TEST_F(RunningAppDialogTest, RowListsStayParallelAndOwnTheirRecords) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  AddRow(dlg, kAppKindAllegro, "/work/a.brd");
  AddRow(dlg, kAppKindCapture, "/work/b.opj");
  dlg.FillList();
  ASSERT_EQ(dlg.GetRowCount(), 2);
  EXPECT_EQ(dlg.m_vecFile.GetCount(), 2);
  EXPECT_EQ(dlg.m_vecText.GetCount(), 2);
  // The list window shows each text with the picture of its tool family.
  const std::vector<int32_t>& shown = dlg.GetList()->DisplayRows();
  ASSERT_EQ(shown.size(), 2u);
  // DisplayRows maps a position on the screen to the grid's own row number, so Cell is given the
  // mapped number and not 0 or 1 directly.
  EXPECT_EQ(dlg.GetList()->Cell(shown[0], 0)->text, "/work/a.brd");
  EXPECT_EQ(dlg.GetList()->Cell(shown[0], 0)->image, qeTranslatorOpenAppDlg::kImageBoard);
  EXPECT_EQ(dlg.GetList()->Cell(shown[1], 0)->image, qeTranslatorOpenAppDlg::kImageSchematic);
  // The file item answers its path with backslashes, while the text in the list keeps the slashes
  // it was given.
  EXPECT_EQ(std::string(dlg.GetRowFile(1).GetPath()), "\\work\\b.opj");
  EXPECT_EQ(dlg.GetRowProcess(1)->GetKind(), kAppKindCapture);
  // A bad index answers an empty item and the dialog goes on.
  EXPECT_EQ(dlg.GetRowProcess(7), nullptr);
  EXPECT_TRUE(dlg.GetRowText(-1).IsEmpty());
  // The list window is emptied as well, without another FillList, so no row stays on the screen
  // after its record is gone.
  dlg.RemoveAllRows();
  EXPECT_EQ(dlg.GetRowCount(), 0);
  EXPECT_TRUE(dlg.GetList()->DisplayRows().empty());
}

using Event = plat::ui::InputEvent;

Event Input(Event::Kind kind, Event::Button button, int32_t x, int32_t y, int32_t key = 0) {
  Event e;
  e.kind = kind;
  e.button = button;
  e.x = x;
  e.y = y;
  e.key = key;
  return e;
}

// The client point of a row's cell in the list (-1: below the rows).
std::pair<int32_t, int32_t> RowPoint(const qeTranslatorOpenAppDlg& dlg, int32_t row) {
  const qeCBCGPGridCtrl* list = dlg.GetList();
  // The middle of the row: with a header of 20 and rows of 18, row 1 gives 20 + 18 + 9 = 47. This
  // holds while the list is not scrolled.
  return {20, list->HeaderHeight() + row * list->RowHeight() + list->RowHeight() / 2};
}

TEST_F(RunningAppDialogTest, EmbeddedPanelNeverHides) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, true);
  AddRow(dlg, kAppKindPads, "/work/b.pcb");
  // FillList leaves row 0 current. The OK below depends on that, as no row is selected by hand.
  dlg.FillList();
  dlg.Window()->Show(true);
  // No Cancel to press; Escape and Cancel do nothing.
  EXPECT_FALSE(dlg.Item(plat::ui::kIdCancel)->Visible());
  EXPECT_FALSE(dlg.Item(plat::ui::kIdCancel)->Enabled());
  dlg.OnCancel();
  // Escape answers true, so the key counts as handled and goes no further, although the panel does
  // nothing with it.
  EXPECT_TRUE(dlg.PreTranslate(Input(Event::Kind::KeyDown, Event::Button::None, 0, 0, plat::ui::kKeyEscape)));
  EXPECT_TRUE(dlg.Window()->Visible());
  // OK imports and the panel stays.
  dlg.OnOK();
  EXPECT_EQ(actions_.calls, std::vector<std::string>{"import 0-0"});
  EXPECT_TRUE(dlg.Window()->Visible());
}

// Cancel and Escape must have the same effect: hide, return the focus, and drop both the focus
// pointer and the window handle so that a later showing cannot use stale ones.
TEST_F(RunningAppDialogTest, PopupCancelAndEscapeHideAndGiveTheFocusBack) {
  for (bool escape : {false, true}) {
    qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_EXPORT, false);
    plat::ui::Widget caller("Caller", nullptr, 0);
    plat::ui::Widget field("Edit", &caller, 5);
    dlg.m_pCtrlFocus = &field;
    // Set so that the test can tell Cancel from OK: OK would send this window a close message,
    // while Cancel has to leave it alive.
    dlg.m_hWndClose = caller.Handle();
    dlg.Window()->Show(true);
    if (escape)
      dlg.PreTranslate(Input(Event::Kind::KeyDown, Event::Button::None, 0, 0, plat::ui::kKeyEscape));
    else
      dlg.OnCancel();
    EXPECT_FALSE(dlg.Window()->Visible());
    EXPECT_TRUE(field.HasFocus());
    EXPECT_EQ(dlg.m_pCtrlFocus, nullptr);
    EXPECT_EQ(dlg.m_hWndClose, 0u);
    EXPECT_TRUE(caller.Alive());
    // Destroys the dialog before `field` and `caller` go out of scope at the end of the pass, so
    // it does not outlive the widgets it was pointed at.
    dialog_.reset();
  }
}

TEST_F(RunningAppDialogTest, OkClosesTheCallersWindow) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  std::vector<uint32_t> messages;
  plat::WindowDesc desc;
  desc.title = "Backstage";
  // Records the message and answers 0 without destroying the window. Exactly one entry is expected
  // later, so a second close or any other message would fail the test.
  desc.handler = [&](plat::WindowHandle, uint32_t m, uintptr_t, intptr_t) -> intptr_t {
    messages.push_back(m);
    return 0;
  };
  dlg.m_hWndClose = plat::CreateWindow(desc);
  plat::ui::Widget field("Edit", nullptr, 5);
  // After OK the pointer has to be dropped as well, since the field may belong to the window that
  // is being closed.
  dlg.m_pCtrlFocus = &field;
  AddRow(dlg, kAppKindAllegro, "/work/a.brd");
  dlg.FillList();
  dlg.OnOK();
  EXPECT_EQ(messages, std::vector<uint32_t>{plat::kMsgClose});
  EXPECT_EQ(dlg.m_hWndClose, 0u);
  EXPECT_EQ(dlg.m_pCtrlFocus, nullptr);
  EXPECT_EQ(actions_.calls, std::vector<std::string>{"import 0-0"});
}

TEST_F(RunningAppDialogTest, DoubleClickIsOk) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_CROSS_PROBE, false);
  AddRow(dlg, kAppKindPads, "/work/a.pcb");
  AddRow(dlg, kAppKindPads, "/work/b.pcb");
  dlg.FillList();
  dlg.Window()->Show(true);
  const auto [x, y] = RowPoint(dlg, 1);
  // Press, release and double click arrive in this order. The press moves the current row from 0
  // to 1, and the single recorded call proves that the press alone does not run the action.
  dlg.GetList()->OnInput(Input(Event::Kind::ButtonDown, Event::Button::Left, x, y));
  dlg.GetList()->OnInput(Input(Event::Kind::ButtonUp, Event::Button::Left, x, y));
  dlg.GetList()->OnInput(Input(Event::Kind::DoubleClick, Event::Button::Left, x, y));
  EXPECT_EQ(actions_.calls, std::vector<std::string>{"link 1"});
  EXPECT_FALSE(dlg.Window()->Visible());
}

TEST_F(RunningAppDialogTest, ClickOnTheListDisablesOkUntilARowIsCurrent) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_EXPORT, false);
  AddRow(dlg, kAppKindPads, "/work/a.pcb");
  dlg.FillList();
  qeCBCGPGridCtrl* list = dlg.GetList();
  // Note OK's state at each phase of the click.
  std::vector<std::string> states;
  // The dialog's own handler is kept and called first inside the wrapper, so the state noted is
  // the one the dialog leaves behind at that phase.
  auto handler = list->m_pfnOnLButtonDown;
  list->m_pfnOnLButtonDown = [&](void* owner, uint32_t flags, int32_t x, int32_t y, int32_t phase) {
    handler(owner, flags, x, y, phase);
    states.push_back(std::to_string(phase) + (dlg.IsOkEnabled() ? " on" : " off"));
  };
  const auto [x, y] = RowPoint(dlg, 0);
  list->OnInput(Input(Event::Kind::ButtonDown, Event::Button::Left, x, y));
  // Phase 0 comes before the list has dealt with the click and switches OK off; phase 1 comes
  // after it and switches OK on again if a row is current.
  EXPECT_EQ(states, (std::vector<std::string>{"0 off", "1 on"}));
  // A click the list reports at (-1, -1) leaves OK off.
  states.clear();
  // Calls the saved handler and not the wrapper, so nothing is added to `states` and the last
  // expectation sees just the two phases of the final click.
  handler(&dlg, kGridMouseLeft, -1, -1, 1);
  EXPECT_FALSE(dlg.IsOkEnabled());
  // Without a current row OK stays off after the click.
  dlg.RemoveAllRows();
  dlg.FillList();
  list->OnInput(Input(Event::Kind::ButtonDown, Event::Button::Left, x, y));
  EXPECT_EQ(states, (std::vector<std::string>{"0 off", "1 off"}));
}

TEST_F(RunningAppDialogTest, CheckBoxOnlyForPadsLayoutRows) {
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  // The rows are added in this order, so kinds[row] is also the kind of the selected row. The
  // paths are equal on purpose: only the kind may decide.
  const int32_t kinds[] = {kAppKindAllegro, kAppKindPads, kAppKindDxDesigner, kAppKindXpedition};
  for (int32_t kind : kinds) AddRow(dlg, kind, "/work/x");
  dlg.FillList();
  for (int32_t row = 0; row < 4; ++row) {
    ASSERT_TRUE(dlg.SelectRow(row));
    EXPECT_EQ(dlg.IsCrossProbeCheckEnabled(), kinds[row] == kAppKindPads) << row;
  }
  // No current row: disabled.
  dlg.RemoveAllRows();
  dlg.FillList();
  // Called by hand because an empty list has no selection that could change and raise the event.
  dlg.OnListSelChanged(0, 0);
  EXPECT_FALSE(dlg.IsCrossProbeCheckEnabled());
}

TEST_F(RunningAppDialogTest, CheckBoxStoresTheFramesSetting) {
  struct Case {
    int32_t setting;  // the frame's before showing
    int32_t shown;    // the box's state once shown
  };
  // The value 7 lies outside the three states and is shown as 2, the last of them.
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
    // Has to be set before Show, which is when the box takes over the frame's value.
    frame_.crossProbeAfterImport = c.setting;
    dlg.Window()->Show(true);
    EXPECT_EQ(dlg.GetCrossProbeCheck(), c.shown);
    // Showing hides the box; the popup's layout shows it again.
    EXPECT_FALSE(dlg.IsCrossProbeCheckVisible());
    dlg.OnSize(600, 400);
    EXPECT_TRUE(dlg.IsCrossProbeCheckVisible());
  }
  // A click steps through the three states and stores each in the frame.
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, false);
  AddRow(dlg, kAppKindPads, "/work/a.pcb");
  dlg.FillList();
  frame_.crossProbeAfterImport = 0;
  dlg.Window()->Show(true);
  dlg.OnSize(600, 400);
  auto* box = dlg.ItemAs<plat::ui::CheckBox>(qeTranslatorOpenAppDlg::IDC_CROSS_PROBE);
  std::vector<int32_t> stored;
  // Starting from 0, three clicks store 1, 2 and 0, which covers the step from the last state back
  // to the first.
  for (int i = 0; i < 3; ++i) {
    box->Click();
    stored.push_back(frame_.crossProbeAfterImport);
  }
  EXPECT_EQ(stored, (std::vector<int32_t>{1, 2, 0}));
  // Without a frame the box only keeps its state.
  dlg.SetFrame(nullptr);
  // The box stands at 0 after the full round, so this click brings it to 1 while there is no frame
  // to store it in.
  box->Click();
  EXPECT_EQ(box->Check(), 1);
}

TEST_F(RunningAppDialogTest, LayoutOfBothPlacements) {
  using R = plat::WindowRect;
  struct Case {
    bool embedded;
    int32_t cx, cy;
    R list, ok, refresh, cancel, check, icon, label;  // a zero rect: hidden
  };
  // In the popup the list takes the full width and ends 43 above the bottom. Buttons are 65 by 25
  // with gaps of 10, counted from a right margin of 8: at width 600, Cancel spans 527 to 592 and
  // OK 452 to 517. Embedded, OK ends at the right edge itself, and Cancel and the check box are
  // hidden. The second size of each placement shows what moves with the window and what stays.
  const Case cases[] = {
      {false, 600, 400, {0, 0, 600, 357}, {452, 367, 517, 392}, {377, 367, 442, 392}, {527, 367, 592, 392},
       {10, 369, 190, 391}, {}, {}},
      {false, 800, 500, {0, 0, 800, 457}, {652, 467, 717, 492}, {577, 467, 642, 492}, {727, 467, 792, 492},
       {10, 469, 190, 491}, {}, {}},
      {true, 600, 400, {6, 27, 600, 355}, {535, 365, 600, 390}, {460, 365, 525, 390}, {}, {}, {6, 1, 22, 17},
       {26, 0, 226, 22}},
      {true, 800, 500, {6, 27, 800, 455}, {735, 465, 800, 490}, {660, 465, 725, 490}, {}, {}, {6, 1, 22, 17},
       {26, 0, 226, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.embedded) + " " + std::to_string(c.cx));
    qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, c.embedded);
    dlg.OnSize(c.cx, c.cy);
    auto expect = [&](int32_t id, const R& want) {
      const plat::ui::Widget* w = id == qeTranslatorOpenAppDlg::IDC_LIST ? dlg.GetList() : dlg.Item(id);
      // A failed ASSERT leaves only this lambda, so the remaining controls of the case are still
      // checked.
      ASSERT_NE(w, nullptr) << id;
      const bool shown = !(want.left == 0 && want.top == 0 && want.right == 0 && want.bottom == 0);
      EXPECT_EQ(w->Visible(), shown) << id;
      if (!shown) return;
      const R r = w->Rect();
      // Compared as vectors so that a failure prints the four edges together.
      EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}),
                std::vector<int32_t>({want.left, want.top, want.right, want.bottom}))
          << id;
    };
    expect(qeTranslatorOpenAppDlg::IDC_LIST, c.list);
    expect(plat::ui::kIdOk, c.ok);
    expect(qeTranslatorOpenAppDlg::IDC_REFRESH, c.refresh);
    expect(plat::ui::kIdCancel, c.cancel);
    expect(qeTranslatorOpenAppDlg::IDC_CROSS_PROBE, c.check);
    expect(qeTranslatorOpenAppDlg::IDC_ICON, c.icon);
    expect(qeTranslatorOpenAppDlg::IDC_LABEL, c.label);
  }
}

TEST_F(RunningAppDialogTest, StrokesRunOkAndCancel) {
  qeEnvironmentINI settings;
  // The setting is switched on for this test, and the frame is handed a pointer to it.
  settings.SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 1);
  frame_.strokes = &settings;
  for (bool right : {true, false}) {
    qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_EXPORT, false);
    AddRow(dlg, kAppKindPads, "/work/a.pcb");
    dlg.FillList();
    dlg.Window()->Show(true);
    actions_.calls.clear();
    // The drag covers 190 in steps of 20: rightwards the moves go from 30 to 190, leftwards from
    // 180 to 20, nine each, and the release lands on `to`. The y changes by 2, so the stroke is
    // not a perfectly straight line.
    const int32_t from = right ? 10 : 200, to = right ? 200 : 10, step = right ? 20 : -20;
    dlg.PreTranslate(Input(Event::Kind::ButtonDown, Event::Button::Middle, from, 50));
    for (int32_t x = from + step; right ? x <= to : x >= to; x += step)
      dlg.PreTranslate(Input(Event::Kind::MouseMove, Event::Button::None, x, 52));
    dlg.PreTranslate(Input(Event::Kind::ButtonUp, Event::Button::Middle, to, 52));
    EXPECT_FALSE(dlg.Window()->Visible());
    // To the right is OK, which updates row 0; to the left is Cancel, which hides the popup
    // without an action.
    EXPECT_EQ(actions_.calls, right ? std::vector<std::string>{"update 0"} : std::vector<std::string>{});
  }
}

TEST_F(RunningAppDialogTest, FontsOfTheControlsAndTheLabel) {
  // The embedded placement is used because the label is visible only there.
  qeTranslatorOpenAppDlg& dlg = Make(qeTranslatorOpenAppDlg::MODE_IMPORT, true);
  const plat::ui::Font frame{"DejaVu Sans", 12, false};
  dlg.SetControlsFont(&frame);
  for (int32_t id : {int32_t(plat::ui::kIdOk), qeTranslatorOpenAppDlg::IDC_REFRESH,
                     qeTranslatorOpenAppDlg::IDC_CROSS_PROBE})
    EXPECT_EQ(dlg.Item(id)->GetFont().face, "DejaVu Sans") << id;
  EXPECT_EQ(dlg.GetList()->GetFont().face, "DejaVu Sans");
  // The label keeps its own face and height, so SetControlsFont must not simply run over all child
  // controls.
  EXPECT_EQ(dlg.Item(qeTranslatorOpenAppDlg::IDC_LABEL)->GetFont().face, "Segoe UI");
  EXPECT_EQ(dlg.Item(qeTranslatorOpenAppDlg::IDC_LABEL)->GetFont().height, 13);
}

}  // namespace
}  // namespace qeTest
