// List boxes with owner-drawn entries: looks kept in step with inserts and
// deletes, entry rectangles by height, hit tests and right clicks.
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "ui_fixture.h"

namespace qeLibrary::plat::ui {
namespace {

using ListBoxLookTest = UiTest;

// Stores the point of each right press in order and does not call the base handler, so the test
// can count presses and compare their coordinates.
class ClickRecordingList : public ListBox {
 public:
  using ListBox::ListBox;
  void OnRButtonDown(uint32_t, int32_t x, int32_t y) override { clicks.push_back({x, y}); }
  std::vector<std::pair<int32_t, int32_t>> clicks;
};

TEST_F(ListBoxLookTest, LooksFollowTheirEntriesAndPlaceTheRectangles) {
  Widget dialog("Dialog", nullptr);
  ClickRecordingList list(&dialog, 7);
  list.SetRect({10, 10, 210, 400});
  EXPECT_EQ(list.Prop("ownerdraw"), "");
  list.AddString("a");
  list.AddString("b");
  list.SetItemHeight(0, 60);
  list.SetItemImage(1, 3);
  list.AddSeparator();
  list.AddString("d");
  // The separator takes an index of its own, so "d" is entry 3, not 2.
  list.EnableItem(3, false);
  EXPECT_EQ(list.Prop("ownerdraw"), "1");
  // A look reads as image, height, flags: -1 means no image and 0 no height of its own, while "s"
  // marks a separator and "d" a disabled entry.
  EXPECT_EQ(list.Prop("look.0"), "-1,60,");
  EXPECT_EQ(list.Prop("look.2"), "-1,0,s");
  EXPECT_EQ(list.Prop("look.3"), "-1,0,d");

  struct Case {
    int32_t index, top, bottom;
  };
  // Only entry 0 has its own height; the others take 20 each, so entry 1 spans 60 to 80. The
  // bottom edge is exclusive: y 80 already hits entry 2.
  for (const Case& c : {Case{0, 0, 60}, Case{1, 60, 80}, Case{2, 80, 100}, Case{3, 100, 120}}) {
    SCOPED_TRACE(c.index);
    const WindowRect r = list.ItemRect(c.index);
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.bottom, c.bottom);
    // Rectangles are relative to the list, so the right edge is its width, 210 - 10.
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(list.ItemFromPoint(5, c.top), c.index);
    EXPECT_EQ(list.ItemFromPoint(5, c.bottom - 1), c.index);
  }
  EXPECT_EQ(list.ItemFromPoint(5, 120), -1);
  EXPECT_EQ(list.ItemFromPoint(-1, 10), -1);

  // An insert before an entry moves its look with it; a delete closes up.
  list.InsertString(0, "new");
  EXPECT_EQ(list.ItemHeight(1), 60);
  EXPECT_TRUE(list.IsSeparator(3));
  EXPECT_EQ(list.Prop("look.0"), "");
  // This drops "a" and leaves "new", "b", the separator and "d", so the disabled look is back at
  // index 3 and index 4 must be empty.
  list.DeleteString(1);
  EXPECT_EQ(list.ItemHeight(0), ListBox::kDefaultItemHeight);
  EXPECT_EQ(list.ItemImage(1), 3);
  EXPECT_FALSE(list.ItemEnabled(3));
  EXPECT_EQ(list.Prop("look.4"), "");
  list.ResetContent();
  EXPECT_EQ(list.Prop("look.1"), "");

  InputEvent right;
  right.kind = InputEvent::Kind::ButtonDown;
  right.button = InputEvent::Button::Right;
  right.x = 4;
  right.y = 30;
  // The list is empty after the reset, so a right press is reported even where no entry lies.
  EXPECT_TRUE(list.OnInput(right));
  ASSERT_EQ(list.clicks.size(), 1u);
  EXPECT_EQ(list.clicks[0], (std::pair<int32_t, int32_t>{4, 30}));
  list.Enable(false);
  list.OnInput(right);
  EXPECT_EQ(list.clicks.size(), 1u) << "a disabled list takes no clicks";
}

}  // namespace
}  // namespace qeLibrary::plat::ui
