// The cursor a window shows under the pointer, the entries of a menu
// button that can be greyed one by one, a progress bar's own colour and
// the caption flash.
#include "platform/ui/controls.h"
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

}  // namespace
}  // namespace qeLibrary::plat::ui
