// The display-control dialog's Grid page: the routing grid typed or picked,
// the interval's checks, the style and snap of the view's own kind, and
// Cancel.
#include "display_pages_fixture.h"

namespace qeTest {
namespace {

class GridPageTest : public DisplayPagesTest {
 protected:
  plat::ui::ComboBox& Box() { return *Grids().ItemAs<plat::ui::ComboBox>(G::kGridBoxId); }
  plat::ui::Edit& Interval() { return *Grids().ItemAs<plat::ui::Edit>(G::kIntervalId); }
  // Typing into the grid box and leaving it.
  void TypeGrid(const std::string& text) {
    Box().SetValue(text);
    plat::ui::InputEvent e;
    e.kind = plat::ui::InputEvent::Kind::FocusOut;
    plat::ui::DeliverInput(Box().Handle(), e);
  }
  std::vector<std::string> List(int kind) {
    std::vector<std::string> out;
    for (int i = 0; i < frame.Settings().GetGridCount(kind); ++i)
      out.push_back(static_cast<const char*>(frame.Settings().GetGridText(kind, i)));
    return out;
  }
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < Box().Count(); ++i) out.push_back(Box().ItemText(i));
    return out;
  }
};

TEST_F(GridPageTest, TypedGridsLeadTheKindsListAndBadTextChangesNothing) {
  qeEnvironmentINI& s = frame.Settings();
  for (const char* grid : {"5", "4", "3", "2", "1"}) s.AddGridText(0, grid);
  Show(D::kGridPage);
  EXPECT_EQ(Box().Value(), "1:1");
  EXPECT_EQ(BoxTexts(), List(0));
  const std::vector<std::string> schematic = List(1);

  TypeGrid("0.5:0.25");
  EXPECT_EQ(List(0), (std::vector<std::string>{"0.5:0.25", "1:1", "2:2", "3:3", "4:4"}));
  EXPECT_EQ(BoxTexts(), List(0));
  EXPECT_EQ(List(1), schematic);
  EXPECT_FALSE(frame.Only("grid indicators").empty());

  // Text that does not parse, or a step not above 0: no change, and the
  // box shows the current grid again.
  for (const char* bad : {"abc", "0:1", "1:2:3"}) {
    TypeGrid(bad);
    EXPECT_EQ(List(0).front(), "0.5:0.25") << bad;
    EXPECT_EQ(Box().Value(), "0.5:0.25") << bad;
  }
  // A pick from the list becomes the current grid.
  Box().Pick(3);
  EXPECT_EQ(List(0).front(), "3:3");
}

TEST_F(GridPageTest, StepsNoDesignCanHoldAreRefusedWithAMessage) {
  // The board is in mils: 1e7 mil lies within its range (some 250 m),
  // 1e8 beyond it, as the key-in command finds.
  ASSERT_EQ(board->GetTypedValueUnit(), QE_UNIT_MIL);
  const std::string far = "is no grid a design can hold: the grid stays as it was.";
  const std::string fine = "is finer than 0.000001, the finest grid kept: the grid stays as it was.";
  const std::pair<const char*, std::string> cases[] = {
      {"nan", far}, {"inf", far}, {"1e308", far}, {"1e70", far}, {"2:inf", far}, {"100000000", far},
      {"0.0000001", fine},
  };
  frame.Settings().AddGridText(0, "0.5:0.25");
  Show(D::kGridPage);
  const std::vector<std::string> kept = List(0);
  for (const auto& [typed, says] : cases) {
    plat::ui::ResetModalState();
    TypeGrid(typed);
    EXPECT_EQ(List(0), kept) << typed;
    EXPECT_EQ(Box().Value(), "0.5:0.25") << typed;
    // The message quotes what was typed.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"\"" + std::string(typed) + "\" " + says}) << typed;
  }
  // OK with such a text says so once and keeps the grid.
  plat::ui::ResetModalState();
  Box().SetValue("inf");
  dynamic_cast<plat::ui::Button*>(dialog->Item(D::kOkId))->Click();
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(List(0), kept);
  // A step within the mil board's range is taken.
  Show(D::kGridPage);
  TypeGrid("10000000");
  EXPECT_EQ(List(0).front(), "10000000:10000000");
}

TEST_F(GridPageTest, IntervalChecksKeepTheStoredValue) {
  qeEnvironmentINI& s = frame.Settings();
  s.SetGridInterval(0, 4);
  Show(D::kGridPage);
  EXPECT_EQ(Interval().Text(), "4");
  plat::ui::ResetModalState();
  Interval().Type("");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{plat::ui::KitText("int")}));
  EXPECT_EQ(s.GetGridInterval(0), 4);
  Interval().Type("1");
  EXPECT_EQ(s.GetGridInterval(0), 1);
  Interval().Type("12");
  EXPECT_EQ(Boxes().back(), plat::ui::KitText("int.range", {"1", "10"}));
  EXPECT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(s.GetGridInterval(0), 1);
  Interval().Type("7");
  EXPECT_EQ(s.GetGridInterval(0), 7);
}

TEST_F(GridPageTest, StyleAndSnapChangeOnlyTheViewsKind) {
  qeEnvironmentINI& s = frame.Settings();
  board->GetBoardPtr()->SetFlags(board->GetBoardPtr()->GetFlags() | QE_BOARD_FLAG_GERBER);
  for (int kind = 0; kind < 3; ++kind) {
    s.SetGridStyle(kind, 0);
    s.SetSnapToGrid(false, kind);
  }
  Show(D::kGridPage);
  EXPECT_EQ(Grids().GetDocKind(), 2);
  auto* style = Grids().ItemAs<plat::ui::ComboBox>(G::kStyleBoxId);
  EXPECT_EQ(style->ItemText(0), "Dot");
  style->Pick(1);
  Grids().ItemAs<plat::ui::CheckBox>(G::kSnapId)->Click();
  EXPECT_EQ(s.GetGridStyle(2), 1);
  EXPECT_TRUE(s.GetSnapToGrid(2));
  for (int kind : {0, 1}) {
    EXPECT_EQ(s.GetGridStyle(kind), 0) << kind;
    EXPECT_FALSE(s.GetSnapToGrid(kind)) << kind;
  }
  // Cancel brings the settings of the show back.
  dialog->OnCancelButton();
  EXPECT_EQ(s.GetGridStyle(2), 0);
  EXPECT_FALSE(s.GetSnapToGrid(2));
}

TEST_F(GridPageTest, OkStoresTheTypedGridOfTheSchematic) {
  frame.active = schematic.get();
  Show(D::kGridPage);
  EXPECT_EQ(Grids().GetDocKind(), 1);
  Box().SetValue("25");
  dynamic_cast<plat::ui::Button*>(dialog->Item(D::kOkId))->Click();
  EXPECT_FALSE(dialog->Window()->Visible());
  EXPECT_EQ(List(1).front(), "25:25");
  // Without settings the page's handlers do nothing.
  Grids().SetSettings(nullptr);
  Box().SetValue("3");
  Grids().Apply();
  EXPECT_EQ(List(1).front(), "25:25");
}

}  // namespace
}  // namespace qeTest
