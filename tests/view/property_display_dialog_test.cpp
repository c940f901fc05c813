// The property-display dialog: which entry a remembered name selects, the
// description offered only among the dotted names, the combine switch, the
// placement under the cursor against the main window's right edge, and the
// ways out that keep both names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/qeEnvironmentINI.h"
#include "platform/input.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "platform/ui/frame.h"
#include "view/qeChangePropertyDisplayDlg.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

using Dlg = qeChangePropertyDisplayDlg;
using plat::ui::ModalKind;
using plat::ui::ModalSession;
using plat::ui::TestDriver;

// Stands in for the frame the dialog asks for the active design view. The pointer is null unless a
// test sets it, so only the last test runs the dialog with a view. The view is borrowed and must
// be cleared before it goes away.
class ActiveViewFrame : public RecordingFrame {
 public:
  qePCBView* GetActiveDesignView() const override { return active; }
  qePCBView* active = nullptr;
};

class PropertyDisplayDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The modal state is reached through free functions and is not held by the fixture, so it is
    // reset before and after each test to keep one test's script from reaching the next.
    plat::ui::ResetModalState();
    // "Description" is put in both maps on purpose: the lists must show it once, among the dotted
    // names, and not among these.
    for (const char* name : {"Description", "Geometry", "Part", "PartNo", "Value"}) properties.SetAt(name, true);
    for (const char* name : {"Description", "Rev.A", "Vendor.Code"}) attributes.SetAt(name, true);
    dlg.m_pPropertyNames = &properties;
    dlg.m_pAttributeNames = &attributes;
    dlg.m_pFrame = &frame;
  }
  void TearDown() override { plat::ui::ResetModalState(); }

  // Runs the dialog with `step` working it; answers the dialog's result.
  intptr_t Run(std::function<void(ModalSession&)> step) {
    // The script has to be registered before DoModal, which runs it. It holds its own copy of the
    // step, while the steps themselves write to the caller's locals by reference; that works
    // because Run returns only after DoModal has.
    plat::ui::ScriptModal(ModalKind::Dialog, Dlg::kTemplateId, [step](ModalSession& s) {
      step(s);
      return true;
    });
    return dlg.DoModal();
  }
  static std::vector<std::string> Entries(ModalSession& s, int32_t id) {
    std::vector<std::string> out;
    auto* list = s.dialog->ItemAs<plat::ui::ComboBox>(id);
    // A missing list gives an empty result, so the caller's comparison fails instead of the loop
    // dereferencing null.
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i) out.push_back(list->ItemText(i));
    return out;
  }

  ActiveViewFrame frame;
  Dlg::NameMap properties, attributes;
  // Declared last, so it is destroyed first: it holds raw pointers to the frame and both maps
  // above.
  Dlg dlg;
};

TEST(PropertyDisplayEntry, AnExactNameWinsThenThePrefixSearchFromEntryOne) {
  plat::ui::ResetKit();
  plat::ui::Widget parent("Dialog", nullptr);
  struct Case {
    std::vector<std::string> entries;
    std::string text;
    int32_t expected;
  };
  const Case cases[] = {
      {{"Part", "PartNo", "Value"}, "Part", 0},     // not PartNo, though entry 0 is tried last
      {{"Part", "PartNo", "Value"}, "pARTno", 1},   // case ignored
      {{"Part", "PartNo", "Value"}, "Par", 1},      // a prefix: entry 1 comes before entry 0
      {{"Value", "Part", "PartNo"}, "Par", 1},
      {{"PartNo", "Value", "Part"}, "Pa", 2},       // from entry 1 on, wrapping to 0 last
      {{"Part", "PartNo", "Value"}, "val", 2},
      {{"Part", "PartNo", "Value"}, "Height", -1},
      {{}, "Part", -1},
      {{"Value"}, "V", 0},
  };
  for (const Case& c : cases) {
    // A new list for each case, so entries of an earlier case cannot shift the expected indices.
    plat::ui::ComboBox list(&parent, 1440);
    for (const std::string& e : c.entries) list.AddString(e);
    EXPECT_EQ(Dlg::FindEntry(list, c.text), c.expected) << c.text;
  }
}

TEST(PropertyDisplayPlacement, CentredUnderTheCursorAndNeverPastTheMainWindowsRightEdge) {
  struct Case {
    int32_t cursorX, cursorY, mainRight, left;
  };
  // The width follows from the first row as 340. In the second, 1590 + 170 = 1760 passes 1600, so
  // the left edge becomes 1600 - 340 = 1260; in the third, 1430 + 170 is exactly 1600 and nothing
  // moves.
  const Case cases[] = {
      {500, 200, 1600, 330},   // centred: 170 either side
      {1590, 120, 1600, 1260}, // at the edge: its right edge meets the window's
      {1430, 40, 1600, 1260},  // exactly touching
  };
  for (const Case& c : cases) {
    const plat::WindowRect r = Dlg::Placement(c.cursorX, c.cursorY, c.mainRight);
    EXPECT_EQ(r.left, c.left) << c.cursorX;
    EXPECT_EQ(r.right - r.left, Dlg::kWidth);
    EXPECT_EQ(r.top, c.cursorY);
    EXPECT_EQ(r.bottom - r.top, Dlg::kHeight);
    EXPECT_LE(r.right, c.mainRight);
  }
}

TEST_F(PropertyDisplayDialogTest, DescriptionIsOfferedOnlyFromTheSecondMapAndNamesAreSelected) {
  dlg.m_firstProperty = "Part";
  // A lower-case prefix rather than a full name: it selects "Vendor.Code", and OK then writes that
  // whole entry back in its place.
  dlg.m_secondProperty = "vendor";
  std::vector<std::string> display, combine;
  std::string shownFirst, shownSecond;
  bool checked = false, enabled = false;
  // Control contents are copied to locals while the dialog is up and compared after it closes; OK
  // comes last because it ends the dialog.
  const intptr_t result = Run([&](ModalSession& s) {
    display = Entries(s, Dlg::kDisplayListId);
    combine = Entries(s, Dlg::kCombineListId);
    shownFirst = s.dialog->ItemAs<plat::ui::ComboBox>(Dlg::kDisplayListId)->Value();
    shownSecond = s.dialog->ItemAs<plat::ui::ComboBox>(Dlg::kCombineListId)->Value();
    checked = s.dialog->ItemAs<plat::ui::CheckBox>(Dlg::kCombineCheckId)->Check() != 0;
    enabled = s.dialog->Item(Dlg::kCombineListId)->Enabled();
    TestDriver(s).Press(plat::ui::kIdOk);
  });
  // The first map's names without "Description", then all of the second map's.
  const std::vector<std::string> expected = {"Geometry", "Part", "PartNo", "Value", "Description", "Rev.A",
                                             "Vendor.Code"};
  EXPECT_EQ(display, expected);
  EXPECT_EQ(combine, expected);
  EXPECT_EQ(shownFirst, "Part") << "the exact name, not PartNo";
  EXPECT_EQ(shownSecond, "Vendor.Code");
  EXPECT_TRUE(checked);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(result, plat::ui::kIdOk);
  EXPECT_STREQ(static_cast<const char*>(dlg.m_firstProperty), "Part");
  EXPECT_STREQ(static_cast<const char*>(dlg.m_secondProperty), "Vendor.Code");
}

TEST_F(PropertyDisplayDialogTest, AnEmptyCombinedPropertyLeavesTheSwitchOffAndOkReturnsItEmpty) {
  dlg.m_firstProperty = "Value";
  // Both start true, the opposite of what is expected, so the checks below cannot pass if the step
  // never ran.
  bool checked = true, enabled = true;
  Run([&](ModalSession& s) {
    checked = s.dialog->ItemAs<plat::ui::CheckBox>(Dlg::kCombineCheckId)->Check() != 0;
    enabled = s.dialog->Item(Dlg::kCombineListId)->Enabled();
    // The list shows an entry, but the switch is off.
    s.dialog->ItemAs<plat::ui::ComboBox>(Dlg::kCombineListId)->SetCurSel(1);
    TestDriver driver(s);
    // Entry 0 is "Geometry", since "Description" is left out of the first map's names.
    driver.Pick(Dlg::kDisplayListId, 0);
    driver.Press(plat::ui::kIdOk);
  });
  EXPECT_FALSE(checked);
  EXPECT_FALSE(enabled);
  EXPECT_STREQ(static_cast<const char*>(dlg.m_firstProperty), "Geometry");
  // Entry 1, "Part", was selected in the combine list, yet the switch being off decides the
  // result.
  EXPECT_TRUE(dlg.m_secondProperty.IsEmpty());

  // Switched on, the list's choice is the second property.
  Run([&](ModalSession& s) {
    TestDriver driver(s);
    driver.SetCheck(Dlg::kCombineCheckId, 1);
    EXPECT_TRUE(driver.Enabled(Dlg::kCombineListId));
    // Counting from 0: Geometry, Part, PartNo, Value, so index 3 is "Value".
    driver.Pick(Dlg::kCombineListId, 3);
    driver.Press(plat::ui::kIdOk);
  });
  EXPECT_STREQ(static_cast<const char*>(dlg.m_secondProperty), "Value");
}

TEST_F(PropertyDisplayDialogTest, EscCancelAndStrokeSevenKeepBothNames) {
  frame.Settings().SetKeyValue(qeEnvironmentINI::MDRAG, qeEnvironmentINI::KIND_PCB, 1);
  // Edits both settings before leaving. An exit that stored them would give "Geometry" and an
  // empty second name instead of "Part" and "Rev.A".
  const auto change = [](ModalSession& s) {
    TestDriver driver(s);
    driver.Pick(Dlg::kDisplayListId, 0);
    driver.SetCheck(Dlg::kCombineCheckId, 0);
  };
  const auto swipeLeft = [](ModalSession& s) {
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::ButtonDown;
    e.button = plat::ui::InputEvent::Button::Middle;
    e.x = 300;
    e.y = 60;
    plat::ui::DeliverInput(s.window->Handle(), e);
    e.kind = plat::ui::InputEvent::Kind::MouseMove;
    e.button = plat::ui::InputEvent::Button::None;
    // Ten moves of 25 to the left take x from 300 to 50 while y stays at 60, giving a purely
    // horizontal stroke. The release below reuses the last position, x = 50.
    for (int32_t i = 1; i <= 10; ++i) {
      e.x = 300 - 25 * i;
      plat::ui::DeliverInput(s.window->Handle(), e);
    }
    e.kind = plat::ui::InputEvent::Kind::ButtonUp;
    e.button = plat::ui::InputEvent::Button::Middle;
    plat::ui::DeliverInput(s.window->Handle(), e);
  };
  const std::pair<const char*, std::function<void(ModalSession&)>> exits[] = {
      {"Esc", [](ModalSession& s) { TestDriver(s).Key(plat::ui::kKeyEscape); }},
      {"Cancel", [](ModalSession& s) { TestDriver(s).Press(plat::ui::kIdCancel); }},
      {"stroke 7", swipeLeft},
  };
  for (const auto& [name, leave] : exits) {
    // Set again on each pass, so every exit starts from the same names whatever the one before it
    // did.
    dlg.m_firstProperty = "Part";
    dlg.m_secondProperty = "Rev.A";
    bool endedByIt = false;
    const intptr_t result = Run([&](ModalSession& s) {
      change(s);
      leave(s);
      // Sampled inside the step, before the script returns, so it shows that the exit itself ended
      // the dialog.
      endedByIt = s.ended;
    });
    EXPECT_TRUE(endedByIt) << name << " ends the dialog itself";
    EXPECT_EQ(result, plat::ui::kIdCancel) << name;
    EXPECT_STREQ(static_cast<const char*>(dlg.m_firstProperty), "Part") << name;
    EXPECT_STREQ(static_cast<const char*>(dlg.m_secondProperty), "Rev.A") << name;
  }
}

TEST_F(PropertyDisplayDialogTest, WithAnActiveViewItOpensUnderTheCursorInsideTheMainWindow) {
  plat::ui::Application app;
  plat::ui::MainFrame main("Main");
  main.SetRect({0, 0, 1600, 900});
  app.SetMainFrame(&main);
  qePCBView view;
  frame.active = &view;
  // Centred here the dialog would reach 1580 + 170 = 1750, past the main window's 1600, so it has
  // to shift left until the edges meet.
  plat::SetCursorPosition({1580, 300});
  plat::WindowRect placed;
  Run([&](ModalSession& s) {
    placed = s.window->Rect();
    TestDriver(s).Press(plat::ui::kIdCancel);
  });
  EXPECT_EQ(placed.right, 1600);
  EXPECT_EQ(placed.left, 1600 - Dlg::kWidth);
  EXPECT_EQ(placed.top, 300);
  // The fixture's frame outlives the local view, and app is destroyed after main, so both borrowed
  // pointers are dropped while their targets still exist.
  frame.active = nullptr;
  app.SetMainFrame(nullptr);
}

}  // namespace
}  // namespace qeTest
