// The property list's rows of no group, disabled rows, row words, names
// column, search box and free colour choice.
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/driver.h"
#include "platform/ui/proplist.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

using PropertyRows = UiTest;

// The top level holds groups and loose rows in one sequence, in the order they were added. Each
// pair tells whether the entry is a group and gives its id.
TEST_F(PropertyRows, RowsOfNoGroupStandBetweenGroupsInOrder) {
  Widget root("Pane", nullptr);
  PropertyList list(&root, 1);
  const int32_t a = list.AddGroup("A");
  const int32_t first = list.Add(a, "x", PropertyKind::Text, "1");
  const int32_t gap = list.Add(kNoGroup, "", PropertyKind::Text, "", {}, kPropReadOnly | kPropDisabled);
  const int32_t b = list.AddGroup("B");
  const int32_t loose = list.Add(kNoGroup, "Value", PropertyKind::Text, "v");
  // Added after the loose row but inside B, so it must not appear at the top level.
  list.Add(b, "y", PropertyKind::Text, "2");
  EXPECT_EQ(list.TopLevel(), (std::vector<std::pair<bool, int32_t>>{{true, a}, {false, gap}, {true, b}, {false, loose}}));
  EXPECT_EQ(list.GroupOf(gap), kNoGroup);
  EXPECT_EQ(list.GroupOf(first), a);
  // No group has the id 7, so nothing is added; 0 is the answer for failure and never the id of a
  // row.
  EXPECT_EQ(list.Add(7, "bad", PropertyKind::Text, ""), 0) << "a missing group";

  // Row words stay with their rows; unknown rows answer 0.
  list.SetData(first, 21);
  EXPECT_EQ(list.Data(first), 21u);
  EXPECT_EQ(list.Data(gap), 0u);
  EXPECT_EQ(list.Data(99), 0u);

  // A disabled row refuses the user as a read-only one does.
  TestDriver driver(&root);
  // The driver finds the list by its control id 1 and edits as a user would, so the row's flags
  // apply.
  EXPECT_FALSE(driver.EditProperty(1, gap, "text"));
  EXPECT_TRUE(driver.EditProperty(1, loose, "w"));
  EXPECT_EQ(list.Value(loose), "w");

  list.SetNameWidth(140);
  list.EnableSearch(true, "Search");
  EXPECT_EQ(list.Prop("namewidth"), "140");
  EXPECT_TRUE(list.SearchEnabled());
  EXPECT_EQ(list.SearchPrompt(), "Search");
  // Groups and loose rows both go, so the top level is empty along with the count.
  list.RemoveAll();
  EXPECT_TRUE(list.TopLevel().empty());
  EXPECT_EQ(list.Count(), 0);
}

// Only a colour row with the flag opens the platform's dialog: the second row lacks the flag, the
// third is a text row that has it.
TEST_F(PropertyRows, OtherColourAsksThePlatformAndEdits) {
  Widget root("Pane", nullptr);
  PropertyList list(&root, 1);
  const int32_t free = list.Add(kNoGroup, "Line Color", PropertyKind::Colour, "#102030", {}, kPropOtherColour);
  const int32_t fixed = list.Add(kNoGroup, "Fill", PropertyKind::Colour, "#102030");
  const int32_t text = list.Add(kNoGroup, "Name", PropertyKind::Text, "#102030", {}, kPropOtherColour);
  std::vector<std::string> changes;
  list.onChanged = [&](int32_t, const std::string& before, const std::string& after) {
    changes.push_back(before + ">" + after);
  };
  // Starts at 0, so the later check also proves that the script ran and was offered the row's
  // present colour.
  uint32_t offered = 0;
  ScriptModal(ModalKind::Colour, 0, [&](ModalSession& s) {
    offered = s.colour;
    // The script plays the user's choice; the list turns the number back into text, here
    // "#A0B0C0".
    s.colour = 0xA0B0C0;
    s.End(kIdOk);
    return true;
  });
  TestDriver driver(&root);
  ASSERT_TRUE(driver.ChooseOtherColour(1, free));
  EXPECT_EQ(offered, 0x102030u);
  EXPECT_EQ(list.Value(free), "#A0B0C0");
  EXPECT_FALSE(driver.ChooseOtherColour(1, fixed)) << "no Other... button";
  EXPECT_FALSE(driver.ChooseOtherColour(1, text)) << "not a colour row";
  // A cancelled dialog keeps the value and reports no change, so the list of changes still has one
  // entry at the end.
  ScriptModal(ModalKind::Colour, 0, [](ModalSession& s) {
    s.End(kIdCancel);
    return true;
  });
  EXPECT_FALSE(driver.ChooseOtherColour(1, free));
  EXPECT_EQ(list.Value(free), "#A0B0C0");
  EXPECT_EQ(changes, (std::vector<std::string>{"#102030>#A0B0C0"}));
}

}  // namespace
}  // namespace qeLibrary::plat::ui
