// The cursor a window shows under the pointer, the entries of a menu
// button that can be greyed one by one, a progress bar's own colour and
// the caption flash.
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/menu.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

using PointerAndLooks = UiTest;

// A window that takes the set-cursor message while `rule` is set, showing
// `shape` then; it records who asked about which window.
class RuleWindow : public Widget {
 public:
  RuleWindow(const std::string& cls, Widget* parent) : Widget(cls, parent) {}
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message != kMsgSetCursor) return Widget::OnMessage(message, wparam, lparam);
    asked.push_back(static_cast<WindowHandle>(wparam));
    mouseMessage = static_cast<uint32_t>(lparam >> 16);
    if (!rule) return 0;
    SetCursorShape(shape);
    return 1;
  }
  bool rule = false;
  int32_t shape = 0;
  std::vector<WindowHandle> asked;
  uint32_t mouseMessage = 0;
};

TEST_F(PointerAndLooks, TheTopLevelRuleComesFirstThenTheWindowsOwnShapeThenTheArrow) {
  RuleWindow frame("Frame", nullptr);
  RuleWindow child("MDIChild", &frame);
  Widget view("View", &child);
  InputEvent move;
  move.kind = InputEvent::Kind::MouseMove;
  struct Case {
    const char* what;
    bool frameRule, childRule;
    int32_t viewShape;
    int32_t shown;
  } const cases[] = {
      {"no rule, no shape: the arrow", false, false, 0, kCursorArrow},
      {"no rule: the view's own zoom shape", false, false, 233, 233},
      {"the child frame's rule over the view's shape", false, true, 233, kCursorCross},
      {"the frame's rule over both", true, true, 233, kCursorWait},
  };
  frame.shape = kCursorWait;
  child.shape = kCursorCross;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.rule = c.frameRule;
    child.rule = c.childRule;
    view.SetCursorShape(c.viewShape);
    frame.asked.clear();
    child.asked.clear();
    DeliverInput(view.Handle(), move);
    EXPECT_EQ(view.Prop("pointer"), IntText(c.shown));
    // The frame is asked first, always about the window under the pointer.
    EXPECT_EQ(frame.asked, std::vector<WindowHandle>{view.Handle()});
    EXPECT_EQ(frame.mouseMessage, kMsgMouseMove);
    EXPECT_EQ(child.asked.size(), c.frameRule ? 0u : 1u);
  }
  // No window under the pointer: nothing to show.
  EXPECT_EQ(UpdatePointerCursor(0), 0);

  // While a window holds the mouse nobody is asked: the holder's own shape
  // (a drag's grabbing hand) shows, whatever the rules would say.
  frame.rule = child.rule = true;
  view.SetCursorShape(215);
  view.SetCapture();
  frame.asked.clear();
  DeliverInput(view.Handle(), move);
  EXPECT_EQ(view.Prop("pointer"), "215");
  EXPECT_TRUE(frame.asked.empty());
  Widget::ReleaseCapture();
  DeliverInput(view.Handle(), move);
  EXPECT_EQ(view.Prop("pointer"), IntText(kCursorWait)) << "the rules again once the mouse is free";
}

TEST_F(PointerAndLooks, AMenuButtonsEntriesGreyOneByOneAndAGreyedChoiceDoesNothing) {
  Widget dialog("#32770", nullptr);
  Button add(&dialog, 1298, "Add Layer", Button::Look::Menu);
  add.SetMenuItems({{32902, "Before"}, {32903, "After"}, {32904, "Last"}});
  EXPECT_TRUE(add.EnableMenuItem(32904, false));
  EXPECT_FALSE(add.EnableMenuItem(999, false));  // no such entry
  EXPECT_FALSE(add.MenuItemEnabled(32904));
  EXPECT_TRUE(add.MenuItemEnabled(32902));
  EXPECT_EQ(add.Prop("menuoff.32904"), "1");
  // The menu shows every entry, the greyed one marked so; a choice of it
  // (a screen that let it through) chooses nothing.
  std::string shown;
  ScriptModal(ModalKind::Popup, 0, [&](ModalSession& s) {
    shown = s.window->Prop("item.2");
    s.End(32904);
    return true;
  });
  add.Click();
  EXPECT_EQ(shown, "32904,0,0,Last");
  EXPECT_EQ(add.MenuChoice(), 0);
  ScriptAnswer(ModalKind::Popup, 32903);
  add.Click();
  EXPECT_EQ(add.MenuChoice(), 32903);
  // Enabled again, and a new item list starts with every entry enabled.
  add.EnableMenuItem(32904, true);
  EXPECT_EQ(add.Prop("menuoff.32904"), "");
  add.EnableMenuItem(32902, false);
  add.SetMenuItems({{32902, "Before"}});
  EXPECT_TRUE(add.MenuItemEnabled(32902));
  EXPECT_EQ(add.Prop("menuoff.32902"), "");
}

TEST_F(PointerAndLooks, ABarColourAndCaptionFlashesAreTheWindowsState) {
  Widget dialog("#32770", nullptr);
  ProgressBar bar(&dialog, 1813);
  EXPECT_EQ(bar.BarColour(), -1);
  bar.SetBarColour(0x1'06B025);  // only the colour's 24 bits count
  EXPECT_EQ(bar.BarColour(), 0x06B025);
  EXPECT_EQ(bar.Prop("barcolour"), IntText(0x06B025));
  bar.SetBarColour(-1);
  EXPECT_EQ(bar.Prop("barcolour"), "");
  EXPECT_EQ(dialog.FlashCount(), 0);
  dialog.FlashCaption();
  dialog.FlashCaption();
  // Each flash is a change the screen sees, not one state set twice.
  EXPECT_EQ(dialog.FlashCount(), 2);
}

// A grid of five rows "e".."a" in one text column and their numbers.
struct FiveRows {
  explicit FiveRows(Widget* parent) : grid(parent, 1) {
    grid.AddColumn("Name", 80);
    grid.AddColumn("No", 40);
    for (int i = 0; i < 5; ++i) {
      const int32_t row = grid.AddRow();
      grid.SetCell(row, 0, GridCell::Text(std::string(1, static_cast<char>('e' - i))));
      grid.SetCell(row, 1, GridCell::Integer(i));
    }
  }
  InputEvent At(InputEvent::Kind kind, int32_t index, int32_t col) const {
    InputEvent e;
    e.kind = kind;
    e.button = InputEvent::Button::Left;
    e.x = col == 0 ? 10 : 90;
    e.y = grid.HeaderHeight() + index * grid.RowHeight() + 2;
    return e;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int32_t row : grid.DisplayRows()) out.push_back(grid.Cell(row, 0)->text);
    return out;
  }
  Grid grid;
};

TEST_F(PointerAndLooks, AGridDragStretchesThePressedRangeAndTheHeaderSortsAndHides) {
  Widget dialog("#32770", nullptr);
  FiveRows f(&dialog);
  Grid& g = f.grid;
  using K = InputEvent::Kind;
  // A drag from row 1 down past the last row: one range over rows 1..4,
  // the pressed cell staying current, the last cell the one under the
  // pointer. Moves without a press select nothing.
  DeliverInput(g.Handle(), f.At(K::MouseMove, 3, 0));
  EXPECT_TRUE(g.SelectionRanges().empty());
  DeliverInput(g.Handle(), f.At(K::ButtonDown, 1, 0));
  DeliverInput(g.Handle(), f.At(K::MouseMove, 2, 0));
  DeliverInput(g.Handle(), f.At(K::MouseMove, 9, 1));  // below the rows
  ASSERT_EQ(g.SelectionRanges().size(), 1u);
  const GridRange r = g.SelectionRanges()[0];
  EXPECT_EQ(std::vector<int32_t>({r.left, r.top, r.right, r.bottom}), std::vector<int32_t>({0, 1, 1, 4}));
  EXPECT_EQ(g.CurrentRow(), g.DisplayRows()[1]);
  EXPECT_EQ(g.LastSelected(), std::make_pair(g.DisplayRows()[4], 1));
  // Back up above the press: the range turns round it.
  DeliverInput(g.Handle(), f.At(K::MouseMove, 0, 0));
  EXPECT_EQ(g.SelectionRanges()[0].top, 0);
  EXPECT_EQ(g.SelectionRanges()[0].bottom, 1);
  DeliverInput(g.Handle(), f.At(K::ButtonUp, 0, 0));
  // After the release a move stretches nothing.
  DeliverInput(g.Handle(), f.At(K::MouseMove, 4, 0));
  EXPECT_EQ(g.SelectionRanges()[0].bottom, 1);
  // One-row selection: a drag stays on the pressed row.
  g.SetSingleSelection(true);
  DeliverInput(g.Handle(), f.At(K::ButtonDown, 2, 0));
  DeliverInput(g.Handle(), f.At(K::MouseMove, 4, 0));
  EXPECT_EQ(g.SelectionRanges()[0].bottom, 2);
  DeliverInput(g.Handle(), f.At(K::ButtonUp, 4, 0));
  g.SetSingleSelection(false);

  // Title clicks sort only where asked: ascending, then descending.
  InputEvent title = f.At(K::ButtonDown, 0, 0);
  title.y = 2;
  EXPECT_FALSE(DeliverInput(g.Handle(), title));
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  g.SetHeaderSort(true);
  DeliverInput(g.Handle(), title);
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(g.SortColumn(), 0);
  EXPECT_TRUE(g.ClickHeader(0));
  EXPECT_EQ(f.Names(), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  EXPECT_FALSE(g.SortAscending());
  EXPECT_TRUE(g.ClickHeader(1));  // another column starts ascending
  EXPECT_TRUE(g.SortAscending());
  EXPECT_FALSE(g.ClickHeader(7));
  // A hidden header: rows start at the top, and no title takes clicks.
  const int32_t firstRowY = g.HeaderHeight() + 2;
  g.ShowHeader(false);
  EXPECT_EQ(g.HeaderHeight(), 0);
  EXPECT_EQ(g.HitTestRow(2), 0);
  EXPECT_EQ(g.HitTestRow(firstRowY), firstRowY / g.RowHeight());
  EXPECT_FALSE(g.ClickHeader(0));
  // Row header, column alignment and the filter prompt are the grid's state.
  g.SetRowHeaderWidth(30);
  EXPECT_EQ(g.RowHeaderWidth(), 30);
  EXPECT_TRUE(g.SetColumnAlign(1, Grid::Align::Centre));
  EXPECT_FALSE(g.SetColumnAlign(2, Grid::Align::Centre));
  EXPECT_EQ(g.ColumnAlign(1), Grid::Align::Centre);
  EXPECT_EQ(g.ColumnAlign(0), Grid::Align::Left);
  g.SetFilterPrompt("<all>");
  EXPECT_EQ(g.FilterPrompt(), "<all>");
  g.RemoveColumns();
  EXPECT_EQ(g.ColumnAlign(1), Grid::Align::Left);
}

// A dialog that records the notification codes its controls send it.
struct NotifiedParent : Widget {
  NotifiedParent() : Widget("#32770", nullptr) {}
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == kMsgCommand) codes.push_back(static_cast<uint16_t>(wparam >> 16));
    return Widget::OnMessage(message, wparam, lparam);
  }
  std::vector<uint16_t> codes;
};

TEST_F(PointerAndLooks, TabsCarryPicturesAndTheActiveTabsCloseButtonTellsTheParent) {
  NotifiedParent parent;
  TabControl tabs(&parent, 3);
  tabs.AddTab("Transcript");
  tabs.AddTab("Part List");
  tabs.SetImageStrip(422, 16);
  EXPECT_TRUE(tabs.SetTabImage(1, 1));
  EXPECT_FALSE(tabs.SetTabImage(2, 0));
  EXPECT_EQ(tabs.TabImage(1), 1);
  EXPECT_EQ(tabs.TabImage(0), -1);
  EXPECT_EQ(tabs.Prop("images"), "422,16");
  // No close button yet: a close does nothing.
  tabs.CloseTab(1);
  EXPECT_TRUE(parent.codes.empty());
  tabs.SetCloseButton(true);
  tabs.CloseTab(1);
  EXPECT_EQ(parent.codes, std::vector<uint16_t>{kNotifyTabClose});
  EXPECT_EQ(tabs.ClosedTab(), 1);
  // The owner decides: the tab stays until it is hidden.
  EXPECT_TRUE(tabs.TabVisible(1));
  tabs.SetTabVisible(1, false);
  tabs.CloseTab(1);  // a hidden tab has no button
  EXPECT_EQ(parent.codes.size(), 1u);
  tabs.Enable(false);
  tabs.CloseTab(0);
  EXPECT_EQ(parent.codes.size(), 1u);
}

TEST_F(PointerAndLooks, TypingInAComboBoxTellsTheParentSettingItDoesNot) {
  NotifiedParent parent;
  ComboBox sets(&parent, 1150, true);
  sets.AddString("Last View");
  sets.SetValue("Last View");
  EXPECT_TRUE(parent.codes.empty());
  EXPECT_TRUE(sets.Type("Alpha"));
  EXPECT_EQ(sets.Value(), "Alpha");
  EXPECT_EQ(parent.codes, std::vector<uint16_t>{kNotifyEditChange});
  ComboBox list(&parent, 1151, false);
  list.AddString("A");
  EXPECT_FALSE(list.Type("A"));  // no edit field
  sets.Enable(false);
  EXPECT_FALSE(sets.Type("Beta"));
  EXPECT_EQ(sets.Value(), "Alpha");
  EXPECT_EQ(parent.codes.size(), 1u);
}

}  // namespace
}  // namespace qeLibrary::plat::ui
