// The add-text dialog: OK with a real text only, live edits of a shape with
// Cancel undoing them, the colour rows' automatic entries, the line widths
// offered, and a new text that never takes the design's selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qePolygon.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "platform/ui/controls.h"
#include "platform/ui/driver.h"
#include "platform/ui/ui_fixture.h"
#include "ui/qeAddTextDlg.h"
#include "view/qePCBView.h"
#include "view/view_fixture.h"

namespace qeTest {
namespace {

using D = qeAddTextDlg;

// Drives the add-text dialog over a loaded view, with a small host that supplies the view and
// remembers the last line width. The fixture places a committed review with one shape on the
// board, opens the dialog on that shape or on none, and edits property rows as the list would. The
// tests then compare the shape's own fields before and after an edit and after a revert, so live
// changes are seen without pressing OK. Texts are compared through a helper that turns a null text
// into an empty one.
std::string S(const qeString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

class AddTextHost : public qeAddTextHost {
 public:
  qePCBView* GetAddTextView() override { return view; }
  double GetLastLineWidth() const override { return last; }
  void SetLastLineWidth(double width) override { last = width; }
  qePCBView* view = nullptr;
  // A negative width means none has been used yet: on a board without traces the choices are then
  // empty, while 0.25 gives exactly one.
  double last = -1;
};

class AddTextTest : public plat::ui::UiTest {
 protected:
  // The view must exist before the frame and the host are pointed at it, and the host must be
  // filled before the dialog receives it.
  void SetUp() override {
    UiTest::SetUp();
    view = LoadedView(frame, objects);
    frame.view = view.get();
    view->m_relayer = false;
    host.view = view.get();
    dialog.SetHost(&host);
  }
  // The dialog is ended while the view its host hands out is still there, and only then is the
  // view released.
  void TearDown() override {
    dialog.EndDialog(0);
    view.reset();
    UiTest::TearDown();
  }
  // A committed review holding a shape of `kind` over a box.
  qePcbShape* AddShape(int32_t kind, double textHeight = 2) {
    qeReviewItemProc& proc = view->m_reviewProc;
    qePcbReview* review = proc.CreateReview(view.get());
    // The review is committed before it has a shape, and the shape is added to it afterwards.
    proc.CommitReview(view.get(), review);
    auto* shape = new qePcbShape();
    shape->SetOutline(new qePolygon());
    shape->SetMarkupKind(kind);
    shape->SetText("note");
    shape->SetTextHeight(textHeight);
    // A text's line width is 0.04 of its height, so height 2 gives 0.08. Other kinds start at 0.5,
    // the value the revert check expects back.
    shape->width = kind == qeReviewItemProc::KIND_TEXT ? 0.04 * textHeight : 0.5;
    shape->flagOne = 1;
    shape->filled = 1;
    review->AddChild(shape);
    qeReviewItemProc::BuildShapeGeometry(shape, {10, 10, 40, 30});
    // An old, fixed stamp, so that a stamp written by a later edit is certain to differ from it.
    // It is set last, after the geometry is built.
    review->SetTimeStampText("2000-01-01 00:00:00");
    reviewOf = review;
    return shape;
  }
  // Null opens the dialog for a new text. The function returns void because ASSERT macros need
  // that, and a failure in it leaves only this function, not the calling test.
  void Open(qePcbShape* target) {
    dialog.Prepare(target);
    ASSERT_TRUE(dialog.Create());
  }
  // False when the property has no row in the present mode, or when the list refuses the value.
  // Row 0 therefore means absent.
  bool Edit(int32_t property, const std::string& value) {
    const int32_t row = dialog.RowOf(property);
    return row != 0 && dialog.GetList()->Edit(row, value);
  }

  // The number handed to LoadedView. A derived fixture has to change it before this SetUp runs.
  int32_t objects = 200;
  RecordingFrame frame;
  AddTextHost host;
  std::unique_ptr<qePCBView> view;
  qePcbReview* reviewOf = nullptr;
  // Declared last, so it is destroyed first, while the host it points to still exists.
  D dialog;
};

TEST_F(AddTextTest, OkStaysDisabledWhileTheTextHoldsOnlySpaces) {
  Open(nullptr);
  EXPECT_EQ(dialog.GetMode(), D::MODE_TEXT);
  plat::ui::TestDriver driver(dialog);
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"", false}, {"   ", false}, {" a ", true}, {"R12 moved", true}};
  // Each text is typed into the same dialog, so the button has to go both ways as the text
  // changes. The last case also leaves the text that is checked below.
  for (const Case& c : cases) {
    ASSERT_TRUE(driver.Type(D::IDC_TEXT, c.text));
    EXPECT_EQ(dialog.IsOkEnabled(), c.ok) << '"' << c.text << '"';
  }
  EXPECT_EQ(S(dialog.GetSaved().GetText()), "R12 moved");
  // The text rows: height, colours; no line width for a text.
  EXPECT_NE(dialog.RowOf(D::PROP_TEXT_HEIGHT), 0);
  EXPECT_NE(dialog.RowOf(D::PROP_FILL_COLOR), 0);
  EXPECT_EQ(dialog.RowOf(D::PROP_LINE_WIDTH), 0);
}

// The width follows the height at the ratio AddShape uses: 0.04 * 5 = 0.2, and back at height 2 it
// is 0.08.
TEST_F(AddTextTest, AHeightOf5SetsTheWidthAtOnceAndCancelRestoresBoth) {
  qePcbShape* text = AddShape(qeReviewItemProc::KIND_TEXT, 2);
  Open(text);
  const int paintsBefore = static_cast<int>(frame.Events().size());
  ASSERT_TRUE(Edit(D::PROP_TEXT_HEIGHT, "5"));
  EXPECT_DOUBLE_EQ(text->GetTextHeight(), 5);
  EXPECT_DOUBLE_EQ(text->width, 0.2);
  // The review is stamped and its page refilled.
  EXPECT_NE(S(reviewOf->GetTimeStamp()), "2000-01-01 00:00:00");
  EXPECT_GT(static_cast<int>(frame.Only("review pane").size()), 0);
  EXPECT_GE(static_cast<int>(frame.Events().size()), paintsBefore);
  // Not a number counts as 0.
  ASSERT_TRUE(Edit(D::PROP_TEXT_HEIGHT, "abc"));
  EXPECT_DOUBLE_EQ(text->GetTextHeight(), 0);
  // Reverts to the state from when the dialog was opened, across both edits, not just to the value
  // before the last one.
  dialog.RevertTarget();
  EXPECT_DOUBLE_EQ(text->GetTextHeight(), 2);
  EXPECT_DOUBLE_EQ(text->width, 0.08);
  EXPECT_EQ(S(text->GetText()), "note");
}

TEST_F(AddTextTest, NoFillClearsTheFillFlagAndAColourSetsItAgain) {
  qePcbShape* rect = AddShape(qeReviewItemProc::KIND_RECT);
  Open(rect);
  EXPECT_EQ(dialog.GetMode(), D::MODE_SHAPE);
  // Taken before any edit, because a chosen colour replaces the three colour bytes and must leave
  // the top byte as it was.
  const uint32_t alpha = rect->GetFillColor().GetValue() & 0xFF000000u;
  ASSERT_TRUE(Edit(D::PROP_FILL_COLOR, D::kNoFill));
  EXPECT_EQ(rect->filled, 0);
  ASSERT_TRUE(Edit(D::PROP_FILL_COLOR, "#102030"));
  EXPECT_EQ(rect->filled, 1);
  // The text is in red, green, blue order, while the value keeps red in the lowest byte: #102030
  // becomes 0x302010.
  EXPECT_EQ(rect->GetFillColor().GetValue(), 0x302010u | alpha);
  ASSERT_TRUE(Edit(D::PROP_LINE_COLOR, D::kNoLine));
  // The line row clears `flagOne` in the way the fill row clears `filled`.
  EXPECT_EQ(rect->flagOne, 0);
  EXPECT_FALSE(Edit(D::PROP_FILL_COLOR, "No Line")) << "each row has its own entry";
  // A new width is the frame's last width; Cancel restores the rest.
  ASSERT_TRUE(Edit(D::PROP_LINE_WIDTH, "0.75"));
  EXPECT_DOUBLE_EQ(rect->width, 0.75);
  EXPECT_DOUBLE_EQ(host.last, 0.75);
  dialog.RevertTarget();
  EXPECT_EQ(rect->filled, 1);
  EXPECT_EQ(rect->flagOne, 1);
  EXPECT_DOUBLE_EQ(rect->width, 0.5);
  // A line has no fill row.
  D line;
  line.SetHost(&host);
  line.Prepare(AddShape(qeReviewItemProc::KIND_LINE));
  ASSERT_TRUE(line.Create());
  EXPECT_EQ(line.RowOf(D::PROP_FILL_COLOR), 0);
  EXPECT_NE(line.RowOf(D::PROP_LINE_COLOR), 0);
  // TearDown ends only the fixture's dialog, so this second one is ended here, before it goes out
  // of scope.
  line.EndDialog(0);
}

TEST_F(AddTextTest, LineWidthsOfferTheLastWidthThenTheBoardsTraceWidths) {
  const std::vector<double> traces = D::TraceWidths(view->GetBoardPtr());
  ASSERT_FALSE(traces.empty());
  EXPECT_TRUE(std::is_sorted(traces.begin(), traces.end()));
  // In a sorted list equal widths would be neighbours, so finding no equal pair proves that there
  // are no duplicates.
  EXPECT_EQ(std::adjacent_find(traces.begin(), traces.end()), traces.end());
  host.last = 0.3;
  std::vector<double> choices = dialog.LineWidthChoices();
  // The last width is put in front and not sorted in, which makes the list one longer than the
  // board's own widths.
  ASSERT_EQ(choices.size(), traces.size() + 1);
  EXPECT_DOUBLE_EQ(choices[0], 0.3);
}

class AddTextEmptyBoard : public AddTextTest {
 protected:
  void SetUp() override {
    // Has to come before the base SetUp, which loads the view with this number.
    objects = 0;
    AddTextTest::SetUp();
  }
};

TEST_F(AddTextEmptyBoard, ABoardWithoutTracesOffersOnlyTheLastWidth) {
  EXPECT_TRUE(dialog.LineWidthChoices().empty());
  host.last = 0.25;
  Open(AddShape(qeReviewItemProc::KIND_ELLIPSE));
  const int32_t row = dialog.RowOf(D::PROP_LINE_WIDTH);
  ASSERT_NE(row, 0);
  ASSERT_EQ(dialog.GetList()->Options(row).size(), 1u);
  // Widths are offered with six decimals, so 0.25 reads as below.
  EXPECT_EQ(dialog.GetList()->Options(row)[0], "0.250000");
}

TEST_F(AddTextTest, TypingANewTextLeavesASelectedShapeAlone) {
  qePcbShape* other = AddShape(qeReviewItemProc::KIND_TEXT);
  // Selects the other text on purpose: a dialog opened without a target must not pick up the
  // selection as its target.
  view->GetBoardPtr()->GetSelectionManager().SetObjectMode(other, true, 1);
  Open(nullptr);
  plat::ui::TestDriver driver(dialog);
  ASSERT_TRUE(driver.Type(D::IDC_TEXT, "new text"));
  ASSERT_TRUE(Edit(D::PROP_TEXT_HEIGHT, "7"));
  EXPECT_EQ(dialog.GetTarget(), nullptr);
  EXPECT_EQ(S(other->GetText()), "note");
  EXPECT_DOUBLE_EQ(other->GetTextHeight(), 2);
  // The new text takes the values after OK.
  qePcbShape placed;
  placed.SetMarkupKind(qeReviewItemProc::KIND_TEXT);
  // The typed values reach a shape only here. The height of 7 brings its width along: 0.04 * 7 =
  // 0.28.
  dialog.ApplyToShape(&placed);
  EXPECT_EQ(S(placed.GetText()), "new text");
  EXPECT_DOUBLE_EQ(placed.GetTextHeight(), 7);
  EXPECT_DOUBLE_EQ(placed.width, 0.28);
}

}  // namespace
}  // namespace qeTest
