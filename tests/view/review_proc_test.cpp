// The review procedure of a design view: numbering, committing, replying
// and deleting review comments, the outlines, grips and styles of comment
// shapes, and the shape tools driven by the view's mouse input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/widget.h"
#include "platform/user.h"
#include "view/qeReviewItemProc.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

using plat::ui::InputEvent;
using Proc = qeReviewItemProc;

// Null text becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string S(const qeString& text) { return text.GetText() != nullptr ? text.GetText() : ""; }

// The frame's cancel as the main frame runs it: the review tool drops its
// stroke and the select tool returns. Messages are recorded.
class ReviewFrame : public RecordingFrame {
 public:
  void ShowMessageBox(const qeString& text) override { Record("message " + S(text)); }
  // The stroke is dropped before the tool mode changes. The view pointer is null until a test
  // attaches one, so it is checked first.
  void OnCancelCommand() override {
    Record("cancel");
    if (view != nullptr) view->m_reviewProc.CancelShape(view);
    SetToolMode(0);
  }
};

// Fixture with a loaded board in a view and a recording frame. Some tests call the procedure
// directly, others send mouse and key events through the view, and both paths end in the same
// procedure object.
class ReviewProcTest : public ::testing::Test {
 protected:
  // The frame, board and procedure pointers set here are borrowed: the view in the unique_ptr
  // holds the procedure and hands out the board, so none of them may be used once the view is
  // gone.
  void SetUp() override {
    view = LoadedView(frame, 300);
    frame.view = view.get();
    view->m_relayer = false;
    board = view->GetBoardPtr();
    proc = &view->m_reviewProc;
  }
  // Capture is released through a static call, so it isn't tied to one widget. A test that stops
  // between press and release would otherwise carry its capture into the next test.
  void TearDown() override { plat::ui::Widget::ReleaseCapture(); }

  // Collects the reviews in board order, skipping empty slots; the type code is what makes the
  // cast valid. Replies do not appear here, since they hang on their review and not on the board.
  // The pointers stay valid only until the review is removed.
  std::vector<qePcbReview*> Reviews() const {
    std::vector<qePcbReview*> out;
    const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i)
      if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_PCBREVIEW)
        out.push_back(static_cast<qePcbReview*>(children.GetAt(i)));
    return out;
  }
  // Makes a review that is on the board and current, and raises the counter by one.
  qePcbReview* Committed() {
    qePcbReview* review = proc->CreateReview(view.get());
    proc->CommitReview(view.get(), review);
    return review;
  }
  // A stroke of the tool from one window point to another.
  void Stroke(int32_t tool, const qePoint& from, const qePoint& to, const char* text = "") {
    // Tool, text and mode must be in place before StartShape. The mode is set for each stroke
    // because finishing or cancelling one puts it back to idle.
    proc->SetTool(tool);
    proc->SetText(qeString(text));
    proc->SetMode(Proc::MODE_NEW);
    proc->StartShape(view.get(), from);
    proc->DragShape(view.get(), to);
    proc->FinishShape(view.get(), to);
  }
  // Shapes are appended, so the last one is the newest. Returns null for a review without shapes,
  // which callers check before they use the result.
  qePcbShape* LastShape(const qePcbReview* review) const {
    const auto& shapes = review->GetMarkupShapes();
    return shapes.GetCount() > 0 ? shapes.GetAt(shapes.GetCount() - 1) : nullptr;
  }

  // Coordinates are cut to whole pixels toward zero, so 419.99 arrives as 419. Tests that need an
  // exact pixel round before they call this.
  void Send(InputEvent::Kind kind, InputEvent::Button button, double x, double y, int32_t key = 0) {
    InputEvent e;
    e.kind = kind;
    e.button = button;
    e.x = static_cast<int32_t>(x);
    e.y = static_cast<int32_t>(y);
    e.key = key;
    plat::ui::DeliverInput(view->Handle(), e);
    view->m_relayer = false;
  }
  void Down(double x, double y) { Send(InputEvent::Kind::ButtonDown, InputEvent::Button::Left, x, y); }
  void Up(double x, double y) { Send(InputEvent::Kind::ButtonUp, InputEvent::Button::Left, x, y); }
  void MoveTo(double x, double y) { Send(InputEvent::Kind::MouseMove, InputEvent::Button::None, x, y); }
  void Escape() { Send(InputEvent::Kind::KeyDown, InputEvent::Button::None, 0, 0, plat::ui::kKeyEscape); }

  // Declared before the view so that it is destroyed after it: the view refers to the frame for
  // its whole life.
  ReviewFrame frame;
  std::unique_ptr<qePCBView> view;
  qeLibBoard* board = nullptr;
  Proc* proc = nullptr;
};

// Compares the extents only. The wanted corners may come in any order, so qeRect(100, 700, 400,
// 600) means y from 600 to 700; a shape whose corners are swapped still passes.
void ExpectRect(const qeRect& got, const qeRect& want, double tolerance = 1e-6) {
  EXPECT_NEAR(got.GetMinX(), std::min(want.x1, want.x2), tolerance);
  EXPECT_NEAR(got.GetMaxX(), std::max(want.x1, want.x2), tolerance);
  EXPECT_NEAR(got.GetMinY(), std::min(want.y1, want.y2), tolerance);
  EXPECT_NEAR(got.GetMaxY(), std::max(want.y1, want.y2), tolerance);
}

// A number is only lent to a pending review and is used up by the commit, so dropped reviews leave
// no gap in the ids.
TEST_F(ReviewProcTest, ReviewsAreNumberedFromZeroAndACommittedReviewIsOnTheBoard) {
  ASSERT_TRUE(Reviews().empty());
  EXPECT_EQ(proc->GetCounter(), 0);
  qePcbReview* first = proc->CreateReview(view.get());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(S(first->GetReviewId()), "0");
  EXPECT_EQ(S(first->GetSubject()), "Subject 0");
  EXPECT_EQ(S(first->GetReviewer()), plat::GetLoginName());
  EXPECT_FALSE(plat::GetLoginName().empty());
  // The review layer is its layer; the flag word keeps the selection bits.
  EXPECT_EQ(first->GetLayer(), qePcbReview::LAYER_REVIEW);
  EXPECT_EQ(first->GetFlags(), 0u);
  EXPECT_EQ(first->flagState, qeGfxReview::FLAG_CLEARED);
  // The review remembers the part of the board the view showed when it was created.
  ExpectRect(first->GetViewRect(), view->GetViewRect());
  // Until the commit the review is pending only: the board has no child for it and the counter
  // still stands at 0.
  EXPECT_TRUE(Reviews().empty());
  EXPECT_EQ(proc->GetCounter(), 0);

  // The commit puts the review on the board, makes it current, raises the counter, clears the
  // pending slot and stores the display settings under its id.
  proc->CommitReview(view.get(), first);
  EXPECT_EQ(Reviews(), std::vector<qePcbReview*>{first});
  EXPECT_EQ(view->m_currentReview, first);
  EXPECT_EQ(proc->GetCounter(), 1);
  EXPECT_EQ(proc->GetPendingReview(), nullptr);
  ASSERT_NE(view->FindReviewDisplay(qeString("0")), nullptr);
  // Committing it again only stores its settings anew.
  proc->CommitReview(view.get(), first);
  EXPECT_EQ(Reviews().size(), 1u);
  EXPECT_EQ(proc->GetCounter(), 1);

  // A second pending review replaces the first pending one, same number.
  proc->CreateReview(view.get());
  qePcbReview* second = proc->CreateReview(view.get());
  EXPECT_EQ(S(second->GetReviewId()), "1");
  EXPECT_EQ(S(second->GetSubject()), "Subject 1");
  // Committed while another is current, it still goes on the board.
  proc->CommitReview(view.get(), second);
  EXPECT_EQ(Reviews(), (std::vector<qePcbReview*>{first, second}));
  EXPECT_EQ(view->m_currentReview, second);
  EXPECT_EQ(proc->GetCounter(), 2);
}

// The ids on the board are 3, 7 (on a reply) and two that are not plain numbers, so the highest is
// 7 and the next review gets 8.
TEST_F(ReviewProcTest, CounterStartsAfterTheHighestIdOnALoadedBoard) {
  // Adds straight to the board, past the procedure, as loading a file would. The counter knows
  // nothing of these reviews until ResetStyles runs.
  auto add = [&](const char* id) {
    auto* review = new qePcbReview(board);
    review->SetReviewId(qeString(id));
    board->AddChild(review);
    return review;
  };
  add("3");
  qePcbReview* second = add("not a number");
  // The highest number sits on a reply, so a count over the board's direct children alone would
  // give 4 instead of 8.
  second->CreateReply()->SetReviewId(qeString("7"));
  // A leading number is not enough to count: read as 12, this id would push the counter to 13.
  add("12abc");
  auto* kept = new qeDisplayDB();
  view->SetReviewDisplay(qeString("3"), kept);
  // Besides the styles, this call works out the counter again from the ids on the board.
  proc->ResetStyles(view.get());
  EXPECT_EQ(proc->GetCounter(), 8);
  qePcbReview* made = Committed();
  EXPECT_EQ(S(made->GetReviewId()), "8");
  // The settings stored under an existing id are left alone.
  EXPECT_EQ(view->FindReviewDisplay(qeString("3")), kept);
}

TEST_F(ReviewProcTest, ReplyNamesTheUserAndTakesTheNextNumber) {
  qePcbReview* review = Committed();
  // Changed so that the reviewer of the reply can't simply have been copied from the review.
  review->SetReviewer(qeString("someone else"));
  qePcbReview* reply = proc->ReplyToReview(view.get(), review);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(S(reply->GetReviewer()), plat::GetLoginName());
  // Reviews and replies share one counter: the review took 0, the reply takes 1, and 2 comes next.
  EXPECT_EQ(S(reply->GetReviewId()), "1");
  EXPECT_EQ(S(reply->GetSubject()), "Subject 1");
  EXPECT_EQ(reply->flagState, qeGfxReview::FLAG_REPLY);
  EXPECT_EQ(reply->GetLayer(), qePcbReview::LAYER_REVIEW);
  EXPECT_EQ(reply->GetOwner(), review);
  EXPECT_EQ(view->m_currentReview, reply);
  EXPECT_EQ(proc->GetCounter(), 2);
  EXPECT_EQ(Reviews().size(), 1u);
  EXPECT_EQ(proc->ReplyToReview(view.get(), nullptr), nullptr);
}

// The item that moves into the deleted one's place becomes current, or the one before it if the
// last was deleted. When no reply is left the review itself becomes current, and when no review is
// left none is.
TEST_F(ReviewProcTest, DeleteChoosesTheNextCurrentReview) {
  // The current indices count the survivors, not the original list. In "the first of three
  // replies" the expected reply 0 is the one that was reply 1 before the delete.
  struct Case {
    const char* name;
    int reviews, replies;
    // What is deleted (review index, reply index or -1) and what becomes
    // current (review index, reply index, or -1 -1 for none).
    int deleteReview, deleteReply, currentReview, currentReply;
  } cases[] = {
      {"the only reply", 1, 1, 0, 0, 0, -1},
      {"the last of three replies", 1, 3, 0, 2, 0, 1},
      {"the first of three replies", 1, 3, 0, 0, 0, 0},
      {"the first of two reviews", 2, 0, 0, -1, 0, -1},
      {"the last of three reviews", 3, 0, 2, -1, 1, -1},
      {"the only review", 1, 0, 0, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reviews() returns a copy of the list, so removing children during the loop does not disturb
    // it. ResetStyles then finds an empty board and numbering starts at 0 again for each case.
    for (qePcbReview* r : Reviews()) board->RemoveChild(r);
    proc->ResetStyles(view.get());
    std::vector<qePcbReview*> reviews;
    std::vector<qePcbReview*> replies;
    for (int i = 0; i < c.reviews; ++i) reviews.push_back(Committed());
    for (int i = 0; i < c.replies; ++i) replies.push_back(proc->ReplyToReview(view.get(), reviews[0]));
    qePcbReview* doomed = c.deleteReply >= 0 ? replies[c.deleteReply] : reviews[c.deleteReview];
    // Copied before the delete, because the lookup at the end needs the id when the review is
    // already gone.
    const qeString doomedId = doomed->GetReviewId();
    // Survivors after the delete, as the expectation names them.
    if (c.deleteReply >= 0)
      replies.erase(replies.begin() + c.deleteReply);
    else
      reviews.erase(reviews.begin() + c.deleteReview);
    ASSERT_TRUE(proc->DeleteReview(view.get(), doomed));
    qePcbReview* want = c.currentReview < 0  ? nullptr
                        : c.currentReply < 0 ? reviews[c.currentReview]
                                             : replies[c.currentReply];
    EXPECT_EQ(view->m_currentReview, want);
    EXPECT_EQ(Reviews(), reviews);
    // Deleting a review also removes the settings stored under its id. For replies nothing is
    // checked here.
    if (c.deleteReply < 0) {
      EXPECT_EQ(view->FindReviewDisplay(doomedId), nullptr);
    }
  }
}

// Each refused item lacks a different link to the board, and the refusals must leave the one real
// review and its one reply in place.
TEST_F(ReviewProcTest, DeleteRefusesWhatIsNotOnTheBoard) {
  qePcbReview* review = Committed();
  // Built with the board as its parent but never added, so the parent pointer alone does not make
  // it deletable.
  qePcbReview loose(board);
  EXPECT_FALSE(proc->DeleteReview(view.get(), &loose));
  // Flagged as a reply but without an owner, so there is no review to remove it from.
  qePcbReview orphanReply;
  orphanReply.flagState = qeGfxReview::FLAG_REPLY;
  EXPECT_FALSE(proc->DeleteReview(view.get(), &orphanReply));
  qePcbReview other;
  qePcbReview* foreignReply = other.CreateReply();
  qePcbReview* ownReply = proc->ReplyToReview(view.get(), review);
  (void)ownReply;
  foreignReply->SetOwner(review);  // claims a review that does not hold it
  EXPECT_FALSE(proc->DeleteReview(view.get(), foreignReply));
  // The true owner is restored before the objects go out of scope, as the reply still sits in the
  // list of the other review.
  foreignReply->SetOwner(&other);
  EXPECT_FALSE(proc->DeleteReview(view.get(), nullptr));
  EXPECT_EQ(Reviews().size(), 1u);
  EXPECT_EQ(review->GetReplies().GetCount(), 1);
}

// The rectangle is 40 wide and 60 high. A text box is centred on its first corner (10, 20), so it
// reaches 20 to each side and 30 up and down: (-10, -10) to (30, 50). The other kinds fill the
// rectangle itself.
TEST_F(ReviewProcTest, OutlinesOfEveryShapeKind) {
  const qeRect r(10, 20, 50, 80);
  struct Case {
    int32_t kind;
    int32_t points;
    qeRect bounds;
  } cases[] = {
      {Proc::KIND_TEXT, 5, qeRect(-10, -10, 30, 50)},  // centred on the first corner
      {Proc::KIND_RECT, 5, r},
      {Proc::KIND_ELLIPSE, Proc::kEllipsePoints, r},
      {Proc::KIND_LINE, 2, r},
      {Proc::KIND_ARROW, 2, r},
      {Proc::KIND_DOUBLE_ARROW, 2, r},
      {Proc::KIND_NONE, 0, qeRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    qePcbShape shape;
    shape.SetMarkupKind(c.kind);
    Proc::BuildShapeGeometry(&shape, r);
    // Even a shape of no kind gets an outline object, just one without points. Its bounds are
    // skipped below, as there is nothing to measure.
    ASSERT_NE(shape.GetOutline(), nullptr);
    const qePolygon& outline = *shape.GetOutline();
    ASSERT_EQ(outline.GetCount(), c.points);
    if (c.points > 0) ExpectRect(outline.GetBounds(), c.bounds, 1e-9);
  }
  qePcbShape rect;
  rect.SetMarkupKind(Proc::KIND_RECT);
  Proc::BuildShapeGeometry(&rect, r);
  // The path starts at the first corner, goes along y first, and repeats the start as its fifth
  // point to close. Corners are compared exactly, with no tolerance.
  const qePoint want[] = {{10, 20}, {10, 80}, {50, 80}, {50, 20}, {10, 20}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rect.GetOutline()->GetAt(i).x, want[i].x) << i;
    EXPECT_EQ(rect.GetOutline()->GetAt(i).y, want[i].y) << i;
  }
  // The centre is (30, 50) with half axes 20 and 30, and the point index is the angle in degrees.
  // Index 0 thus lies at x = 30 + 20 = 50 and index 90 at y = 50 + 30 = 80.
  qePcbShape ellipse;
  ellipse.SetMarkupKind(Proc::KIND_ELLIPSE);
  Proc::BuildShapeGeometry(&ellipse, r);
  // 0 and 360 degrees both at the right end; 90 at the top.
  EXPECT_NEAR(ellipse.GetOutline()->GetAt(0).x, 50, 1e-9);
  EXPECT_NEAR(ellipse.GetOutline()->GetAt(360).x, 50, 1e-9);
  EXPECT_NEAR(ellipse.GetOutline()->GetAt(90).y, 80, 1e-9);
  EXPECT_NEAR(ellipse.GetOutline()->GetAt(90).x, 30, 1e-9);
  // A review's box follows its shapes.
  qePcbReview review;
  // The review owns the shape once it is added. The geometry is built after that, so the box of
  // the review has to be updated by BuildShapeGeometry.
  auto* owned = new qePcbShape();
  owned->SetMarkupKind(Proc::KIND_RECT);
  review.AddChild(owned);
  Proc::BuildShapeGeometry(owned, r);
  // The bare rectangle is exactly 40 wide, so the box of the review has to be wider than the
  // outline.
  EXPECT_TRUE(review.GetBoundBox().GetWidth() > 40);
}

// Press and release lie 3 pixels apart in x and y, which still counts as a click. The shape is
// laid from the release point, not the press: (303, 297) to (403, 397) in the window.
TEST_F(ReviewProcTest, AClickWithTheRectangleToolMakes100PixelsAtTheZoom) {
  const qePoint press(300, 300), release(303, 297);
  proc->SetTool(Proc::TOOL_RECT);
  proc->SetMode(Proc::MODE_NEW);
  // Set to the drawing mode first, so that the return to mode 0 at the end is a real change.
  frame.SetToolMode(12);
  proc->StartShape(view.get(), press);
  proc->FinishShape(view.get(), release);
  ASSERT_EQ(Reviews().size(), 1u);
  qePcbReview* review = Reviews()[0];
  EXPECT_EQ(view->m_currentReview, review);
  qePcbShape* shape = LastShape(review);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->GetMarkupKind(), Proc::KIND_RECT);
  const qePoint a = view->ToWorld(release), b = view->ToWorld(qePoint(403, 397));
  ExpectRect(shape->GetOutline()->GetBounds(), qeRect(a.x, a.y, b.x, b.y), 1e-6);
  // The outline is in board units; multiplied by the scale it gives pixels, so the size on screen
  // does not depend on the zoom.
  EXPECT_NEAR(shape->GetOutline()->GetBounds().GetWidth() * view->GetScale(), 100, 1e-6);
  // Box style, on the review layer, the selection alone; back to select.
  EXPECT_EQ(shape->flagOne, 1);
  EXPECT_DOUBLE_EQ(shape->width, proc->GetBoxStyle().width);
  EXPECT_EQ(shape->GetLayer(), qePcbReview::LAYER_REVIEW);
  const qeContainerLinear<qeObjCad*>* selection = board->GetSelectionManager().GetList(1);
  ASSERT_EQ(selection->GetCount(), 1);
  EXPECT_EQ(selection->GetHead()->value, shape);
  EXPECT_EQ(frame.GetToolMode(), 0);
  EXPECT_EQ(proc->GetMode(), Proc::MODE_IDLE);
  EXPECT_TRUE(proc->GetShapesInWork().GetCount() == 0);
  EXPECT_FALSE(frame.Only("review pane").empty());
  // The quadtree finds it.
  qeContainerVector<qeCadPcb*> found;
  int32_t count = 0;
  // The query returns children of the board, so the hit to look for is the review and not the
  // shape inside it.
  board->GetQuadTree().Query(shape->GetBoundBox(), &found, count, 3);
  bool inTree = false;
  for (int32_t i = 0; i < count; ++i) inTree = inTree || found.GetAt(i) == review;
  EXPECT_TRUE(inTree);
}

TEST_F(ReviewProcTest, TextBoxFollowsTheCursorThenTakesItsTextsSize) {
  proc->SetTool(Proc::TOOL_TEXT);
  proc->SetText(qeString("Check C12"));
  proc->SetMode(Proc::MODE_NEW);
  proc->StartShape(view.get(), qePoint(200, 200));
  ASSERT_EQ(proc->GetShapesInWork().GetCount(), 1);
  // The same object is used from the first press to the finished review, which is why this pointer
  // can still be compared after FinishShape.
  qePcbShape* shape = proc->GetShapesInWork().GetAt(0);
  ASSERT_NE(shape->GetOutline(), nullptr);
  EXPECT_EQ(shape->GetOutline()->GetCount(), 5);
  EXPECT_DOUBLE_EQ(shape->width, Proc::kTextBoxLineRatio * shape->GetTextHeight());
  // Two moves show that each one centres the box on the cursor afresh and does not add up offsets.
  for (const qePoint& at : {qePoint(260, 240), qePoint(400, 300)}) {
    proc->DragShape(view.get(), at);
    const qePoint centre = shape->GetOutline()->GetBounds().GetCenter(), want = view->ToWorld(at);
    EXPECT_NEAR(centre.x, want.x, 1e-9);
    EXPECT_NEAR(centre.y, want.y, 1e-9);
  }
  proc->FinishShape(view.get(), qePoint(400, 300));
  ASSERT_EQ(Reviews().size(), 1u);
  ASSERT_EQ(LastShape(Reviews()[0]), shape);
  // While it is dragged the box has a provisional size; on finishing it takes the measured size of
  // its text and stays centred on the release point.
  const qeRect text = view->MeasureCommentText(*shape);
  const qeRect box = shape->GetOutline()->GetBounds();
  EXPECT_GT(box.GetWidth(), box.GetHeight());
  EXPECT_NEAR(box.GetWidth(), text.GetWidth(), 1e-9);
  EXPECT_NEAR(box.GetHeight(), text.GetHeight(), 1e-9);
  EXPECT_NEAR(box.GetCenter().x, view->ToWorld(qePoint(400, 300)).x, 1e-9);
  EXPECT_EQ(S(Reviews()[0]->GetComment()), "Check C12");
  // A longer text makes a wider box.
  shape->SetText(qeString("Check C12 and C13 against the stack-up"));
  EXPECT_GT(view->MeasureCommentText(*shape).GetWidth(), text.GetWidth());
}

TEST_F(ReviewProcTest, DrawingWhileAReviewIsCurrentAddsToItAndStoresTheSettingsAnew) {
  qePcbReview* review = Committed();
  const int32_t counter = proc->GetCounter();
  qeDisplayDB* stored = view->FindReviewDisplay(review->GetReviewId());
  ASSERT_NE(stored, nullptr);
  const uint32_t grid = view->m_displayDB.GetOption(QE_OPT_GRID);
  // Flipped after the commit, so the stored settings are out of date until the stroke stores them
  // again.
  view->m_displayDB.SetOption(QE_OPT_GRID, grid == 1 ? 0 : 1);
  // An old time, so that any refresh by the stroke shows up as a difference.
  review->SetTimeStampText(qeString("2000-01-01 00:00:00"));
  Stroke(Proc::TOOL_ELLIPSE, qePoint(100, 100), qePoint(300, 200));
  EXPECT_EQ(Reviews(), std::vector<qePcbReview*>{review});
  EXPECT_EQ(proc->GetCounter(), counter);
  ASSERT_EQ(review->GetMarkupShapes().GetCount(), 1);
  EXPECT_EQ(review->GetMarkupShapes().GetAt(0)->GetOutline()->GetCount(), Proc::kEllipsePoints);
  // Looked up anew instead of reading through the earlier pointer, since storing the settings
  // again may replace the object.
  ASSERT_NE(view->FindReviewDisplay(review->GetReviewId()), nullptr);
  EXPECT_EQ(view->FindReviewDisplay(review->GetReviewId())->GetOption(QE_OPT_GRID), grid == 1 ? 0u : 1u);
  EXPECT_NE(S(review->GetTimeStamp()), "2000-01-01 00:00:00");
}

// In the table the first hex digit picks the x side and the second the y side: 1 moves the first
// edge, 4 the second, and 2 leaves that axis alone. So 0x1400 takes x1 to 250 and y2 to 700, while
// 0x2100 changes only y1. 0x8800 moves no edge. As 700 lies beyond y2 = 600, some results have
// their corners swapped, which ExpectRect allows.
TEST_F(ReviewProcTest, EveryGripReshapesTheShapeTakenForEditing) {
  qePcbReview* review = Committed();
  const qeRect start(100, 200, 400, 600);
  const qePoint p(250, 700);
  struct Case {
    int32_t grip;
    qeRect want;
  } cases[] = {
      {0x1100, qeRect(250, 700, 400, 600)}, {0x1200, qeRect(250, 200, 400, 600)},
      {0x1400, qeRect(250, 200, 400, 700)}, {0x2100, qeRect(100, 700, 400, 600)},
      {0x2400, qeRect(100, 200, 400, 700)}, {0x4100, qeRect(100, 700, 250, 600)},
      {0x4200, qeRect(100, 200, 250, 600)}, {0x4400, qeRect(100, 200, 250, 700)},
      {0x8800, start},
  };
  auto* box = new qePcbShape();
  box->SetMarkupKind(Proc::KIND_RECT);
  review->AddChild(box);
  qeMgrObjCad& lists = board->GetSelectionManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grip);
    // Each case starts from the same rectangle, because the drag before it has changed the
    // outline.
    Proc::BuildShapeGeometry(box, start);
    // Edit mode takes up the selected shapes, so the list is emptied first to leave exactly one.
    lists.ClearMode(1);
    lists.SetObjectMode(box, true, 1);
    proc->SetMode(Proc::MODE_EDIT);
    proc->StartShape(view.get(), qePoint(0, 0));
    ASSERT_EQ(proc->GetShapesInWork().GetCount(), 1);
    // The drag reads the grip from the view. With mouse input hovering sets it; here it has to be
    // set by hand before DragShape.
    view->m_gripCode = c.grip;
    proc->DragShape(view.get(), view->ToScreen(p));
    ExpectRect(box->GetOutline()->GetBounds(), c.want, 1e-6);
    proc->CancelShape(view.get());
  }
  // The two ends of a line.
  auto* line = new qePcbShape();
  line->SetMarkupKind(Proc::KIND_ARROW);
  review->AddChild(line);
  // Lines have two end grips instead of edges. Dragging one end must leave the other where it was:
  // x = 400 stays when the first end moves, x = 100 when the second does.
  for (int32_t grip : {Proc::GRIP_FIRST, Proc::GRIP_SECOND}) {
    SCOPED_TRACE(grip);
    Proc::BuildShapeGeometry(line, start);
    lists.ClearMode(1);
    lists.SetObjectMode(line, true, 1);
    proc->SetMode(Proc::MODE_EDIT);
    proc->StartShape(view.get(), qePoint(0, 0));
    view->m_gripCode = grip;
    proc->DragShape(view.get(), view->ToScreen(p));
    const qePolygon& ends = *line->GetOutline();
    ASSERT_EQ(ends.GetCount(), 2);
    const qePoint& moved = ends.GetAt(grip == Proc::GRIP_FIRST ? 0 : 1);
    const qePoint& kept = ends.GetAt(grip == Proc::GRIP_FIRST ? 1 : 0);
    EXPECT_NEAR(moved.x, p.x, 1e-6);
    EXPECT_NEAR(moved.y, p.y, 1e-6);
    EXPECT_NEAR(kept.x, grip == Proc::GRIP_FIRST ? 400 : 100, 1e-6);
    proc->CancelShape(view.get());
  }
  // Cancelling an edit leaves both shapes in their review.
  EXPECT_EQ(review->GetMarkupShapes().GetCount(), 2);
}

// The defaults are 0.2 mm line width and 4 mm text height, converted to the unit of the board. In
// mil that gives about 7.87 and 157.5. The tolerance grows with the factor so that it stays
// relative.
TEST_F(ReviewProcTest, DefaultStylesFollowTheBoardUnit) {
  struct Case {
    int32_t unit;
    double factor;
  } cases[] = {{QE_UNIT_MM, 1},
               {QE_UNIT_MIL, 39.37007874015748},
               {QE_UNIT_INCH, 0.039370078740157},
               {QE_UNIT_MICRON, 1000},
               {QE_UNIT_BASIC, 1500000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    // The unit must be set before ResetStyles, which is what computes the defaults from it.
    board->SetUnit(c.unit);
    proc->ResetStyles(view.get());
    const qePcbShape& box = proc->GetBoxStyle();
    const qePcbShape& text = proc->GetTextStyle();
    EXPECT_NEAR(box.width, 0.2 * c.factor, 1e-9 * c.factor);
    EXPECT_NEAR(box.GetTextHeight(), 4 * c.factor, 1e-9 * c.factor);
    EXPECT_NEAR(text.GetTextHeight(), 4 * c.factor, 1e-9 * c.factor);
    // The frame of a text box is 0.04 of its text height, so 0.16 in millimetres, and not the 0.2
    // of the box style.
    EXPECT_NEAR(text.width, 0.04 * 4 * c.factor, 1e-9 * c.factor);
    EXPECT_EQ(box.flagOne, 1);
    EXPECT_EQ(text.flagOne, 0);
    EXPECT_EQ(box.filled, 0);
    EXPECT_EQ(text.filled, 0);
    for (const qePcbShape* style : {&box, &text}) {
      EXPECT_EQ(style->GetLineColor().GetValue(), 0x0032F5ECu);
      EXPECT_EQ(style->GetFillColor().GetValue(), 0xFFFFFFFFu);
      EXPECT_EQ(style->GetTextColor().GetValue(), 0x0000FFFFu);
    }
    EXPECT_EQ(proc->GetTool(), Proc::TOOL_NONE);
    EXPECT_EQ(proc->GetMode(), Proc::MODE_IDLE);
  }
  // A shape's style becomes its kind's default; a text box's frame follows
  // its text size.
  qePcbShape text;
  text.SetMarkupKind(Proc::KIND_TEXT);
  text.SetTextHeight(10);
  text.width = 3;
  text.SetLineColor(qeColor(0x00112233));
  // The width of 3 is not taken over: the stored width follows from the text height, 0.04 * 10 =
  // 0.4. The box style stays as it was.
  proc->TakeShapeStyle(&text);
  EXPECT_DOUBLE_EQ(proc->GetTextStyle().width, 0.4);
  EXPECT_EQ(proc->GetTextStyle().GetLineColor().GetValue(), 0x00112233u);
  EXPECT_NE(proc->GetBoxStyle().GetLineColor().GetValue(), 0x00112233u);
  qePcbShape fresh;
  // The kind has to be set before the style is applied, since it decides which of the two defaults
  // is used.
  fresh.SetMarkupKind(Proc::KIND_TEXT);
  proc->ApplyShapeStyle(&fresh);
  EXPECT_DOUBLE_EQ(fresh.GetTextHeight(), 10);
  EXPECT_DOUBLE_EQ(fresh.width, 0.4);
}

TEST_F(ReviewProcTest, CancelDropsANewStrokeAndItsReview) {
  proc->SetTool(Proc::TOOL_RECT);
  proc->SetMode(Proc::MODE_NEW);
  proc->StartShape(view.get(), qePoint(100, 100));
  // With no review current, the press itself creates a pending one to hold the stroke.
  EXPECT_NE(proc->GetPendingReview(), nullptr);
  proc->DragShape(view.get(), qePoint(200, 200));
  proc->CancelShape(view.get());
  EXPECT_EQ(proc->GetPendingReview(), nullptr);
  EXPECT_EQ(proc->GetShapesInWork().GetCount(), 0);
  EXPECT_EQ(proc->GetMode(), Proc::MODE_IDLE);
  EXPECT_TRUE(Reviews().empty());
  // The pending review never reached the board, so its number is free for the next one.
  EXPECT_EQ(proc->GetCounter(), 0);
}

TEST_F(ReviewProcTest, SetAsDefaultTakesTheSelectedShapesStyle) {
  Stroke(Proc::TOOL_RECT, qePoint(100, 100), qePoint(200, 200));
  qePcbShape* shape = LastShape(Reviews()[0]);
  shape->width = 7.5;
  shape->SetLineColor(qeColor(0x00445566));
  // The finished stroke left its shape selected, and the command takes the style from that
  // selection.
  view->DispatchBoardCommand(100007);
  EXPECT_DOUBLE_EQ(proc->GetBoxStyle().width, 7.5);
  EXPECT_EQ(proc->GetBoxStyleLineColor().GetValue(), 0x00445566u);
}

TEST_F(ReviewProcTest, FinishedShapesMoveInTheQuadtreeAndPickAsAfterARebuild) {
  view->m_displayDB.SetOption(QE_OPT_GRID, 0);
  // Shapes in a new review, in the same review again, and in a second one.
  Stroke(Proc::TOOL_RECT, qePoint(100, 100), qePoint(300, 250));
  Stroke(Proc::TOOL_ELLIPSE, qePoint(500, 400), qePoint(700, 600));
  // Without a current review the next stroke opens a new one, so the four shapes end up in two
  // reviews.
  view->m_currentReview = nullptr;
  Stroke(Proc::TOOL_LINE, qePoint(50, 600), qePoint(900, 80));
  // Press and release at the same point make a click, so this rectangle gets 100 pixels a side,
  // from (820, 650) to (920, 750).
  Stroke(Proc::TOOL_RECT, qePoint(820, 650), qePoint(820, 650));
  ASSERT_EQ(Reviews().size(), 2u);
  const qeRect all = board->GetBoundBox();
  // Probes the quadtree with a small square at 21 by 21 points over the whole board and keeps the
  // hits for each point.
  auto picks = [&] {
    std::vector<std::vector<const qeCadPcb*>> out;
    for (int ix = 0; ix <= 20; ++ix)
      for (int iy = 0; iy <= 20; ++iy) {
        const double x = all.GetMinX() + all.GetWidth() * ix / 20, y = all.GetMinY() + all.GetHeight() * iy / 20;
        qeContainerVector<qeCadPcb*> found;
        int32_t count = 0;
        board->GetQuadTree().Query(qeRect(x - 5, y - 5, x + 5, y + 5), &found, count, 3);
        std::vector<const qeCadPcb*> hit;
        for (int32_t i = 0; i < count; ++i) hit.push_back(found.GetAt(i));
        // The order of hits may change when the tree is rebuilt, so each list is sorted by address
        // and only its content is compared.
        std::sort(hit.begin(), hit.end());
        out.push_back(hit);
      }
    return out;
  };
  // Counts the review hits, so that the comparison below can't pass merely because no probe
  // touched a review.
  auto reviewsFound = [&](const std::vector<std::vector<const qeCadPcb*>>& all) {
    int n = 0;
    for (const auto& hit : all)
      for (const qeCadPcb* o : hit) n += o->GetTypeCode() == QE_TYPE_PCBREVIEW;
    return n;
  };
  const auto moved = picks();
  EXPECT_GT(reviewsFound(moved), 0);
  // The view's click picks the same objects on the shapes.
  std::vector<const qeObjCad*> clicked;
  // In window points: a corner and the right side of the first rectangle, the edge of the ellipse
  // at y = 400, the middle of the line, and the centre of the clicked rectangle.
  const qePoint spots[] = {{100, 100}, {300, 175}, {600, 400}, {475, 340}, {870, 700}};
  auto click = [&] {
    std::vector<const qeObjCad*> out;
    for (const qePoint& at : spots) {
      view->SelectAt(true, 0, 1, at);
      const qeContainerLinear<qeObjCad*>* selection = board->GetSelectionManager().GetList(1);
      out.push_back(selection->GetCount() > 0 ? selection->GetHead()->value : nullptr);
    }
    return out;
  };
  clicked = click();
  // Rebuilds the whole tree. The entries kept up to date stroke by stroke must give the same hits
  // and the same selection as this fresh one.
  board->XUpdateQuadTree();
  EXPECT_EQ(picks(), moved);
  EXPECT_EQ(click(), clicked);
}

TEST_F(ReviewProcTest, ClosingTheDesignEndsTheStrokeAndTheCurrentReview) {
  Committed();
  proc->SetTool(Proc::TOOL_RECT);
  proc->SetMode(Proc::MODE_NEW);
  proc->StartShape(view.get(), qePoint(100, 100));
  ASSERT_EQ(proc->GetShapesInWork().GetCount(), 1);
  // Closes the design in the middle of a stroke, so the shape in work and the current review must
  // be let go along with the board.
  view->DeleteDesign();
  EXPECT_EQ(view->m_currentReview, nullptr);
  EXPECT_EQ(proc->GetShapesInWork().GetCount(), 0);
  EXPECT_EQ(proc->GetPendingReview(), nullptr);
  // Painting must still work now that the review and the stroke it used to draw are gone.
  PaintNow(*view);
}

// ---- the view's mouse input in tool modes 12 and 13

TEST_F(ReviewProcTest, PressDragAndReleasePutAShapeInACommittedReview) {
  // Without the grid the shape lies exactly where the mouse went.
  view->m_displayDB.SetOption(QE_OPT_GRID, 0);
  // Mode 12 draws new shapes and mode 13 edits existing ones; the view reads the mode to decide
  // what a press does.
  frame.SetToolMode(12);
  proc->SetTool(Proc::TOOL_RECT);
  Down(300, 300);
  MoveTo(350, 330);
  // The stroke in work is drawn over the board.
  const plat::ui::Bitmap before = PaintNow(*view);
  MoveTo(420, 380);
  ASSERT_EQ(proc->GetShapesInWork().GetCount(), 1);
  // Both pictures are taken during the same stroke with only the cursor moved, so any difference
  // comes from the shape in work.
  const plat::ui::Bitmap during = PaintNow(*view);
  EXPECT_NE(before.pixels, during.pixels);
  Up(420, 380);
  ASSERT_EQ(Reviews().size(), 1u);
  qePcbReview* review = Reviews()[0];
  EXPECT_EQ(view->m_currentReview, review);
  ASSERT_NE(view->FindReviewDisplay(review->GetReviewId()), nullptr);
  qePcbShape* shape = LastShape(review);
  ASSERT_NE(shape, nullptr);
  const qePoint a = view->ToWorld(qePoint(300, 300)), b = view->ToWorld(qePoint(420, 380));
  ExpectRect(shape->GetOutline()->GetBounds(), qeRect(a.x, a.y, b.x, b.y), 1e-6);
  EXPECT_EQ(frame.GetToolMode(), 0);

  // Hovering over a grip of the selected shape enters the edit mode; a drag
  // there moves that corner.
  // Window points are whole pixels.
  const qePoint exact = view->ToScreen(qePoint(b.x, b.y));
  // Converting to board units and back can give 419.9999, which Send would cut to 419, one pixel
  // off. Rounding avoids that.
  const qePoint corner(std::round(exact.x), std::round(exact.y));
  MoveTo(corner.x, corner.y);
  // Hovering alone switches the mode and sets the grip, before any button is pressed.
  EXPECT_EQ(frame.GetToolMode(), 13);
  EXPECT_NE(view->m_gripCode, 0);
  Down(corner.x, corner.y);
  MoveTo(corner.x + 30, corner.y + 20);
  Up(corner.x + 30, corner.y + 20);
  // The dragged corner ends at the release point, while the opposite corner stays at the start of
  // the first stroke.
  const qePoint c = view->ToWorld(qePoint(corner.x + 30, corner.y + 20));
  ExpectRect(shape->GetOutline()->GetBounds(), qeRect(a.x, a.y, c.x, c.y), 1e-6);
  EXPECT_EQ(review->GetMarkupShapes().GetCount(), 1);
  // Away from the grips the select tool returns.
  MoveTo(corner.x + 200, corner.y - 200);
  MoveTo(10, 10);
  EXPECT_EQ(frame.GetToolMode(), 0);

  // With the grid on, every point of the stroke snaps.
  view->m_displayDB.SetOption(QE_OPT_GRID, 1);
  // The grid option and the snap setting are both switched on, and the check below makes sure that
  // snapping really is active.
  frame.Settings().SetSnapToGrid(true, view->GetSettingsKind());
  ASSERT_TRUE(view->IsSnapEnabled());
  {
    frame.SetToolMode(12);
    Down(101, 103);
    MoveTo(157, 161);
    Up(233, 241);
    qePcbShape* snapped = LastShape(review);
    // The release point may end up as the left or the right side of the box, so a match with
    // either edge is accepted.
    const qePoint p = view->SnapToGrid(view->ToWorld(qePoint(233, 241)), false);
    const qeRect bounds = snapped->GetOutline()->GetBounds();
    EXPECT_TRUE(std::abs(bounds.GetMaxX() - p.x) < 1e-6 || std::abs(bounds.GetMinX() - p.x) < 1e-6);
  }
}

// Escape goes through the view to the frame's cancel command. A new stroke vanishes with its
// pending review, but a shape taken for editing already belongs to a review and must stay there.
TEST_F(ReviewProcTest, EscapeDropsANewStrokeAndKeepsAShapeTakenForEditing) {
  frame.SetToolMode(12);
  proc->SetTool(Proc::TOOL_LINE);
  Down(200, 200);
  MoveTo(260, 260);
  Escape();
  EXPECT_EQ(frame.GetToolMode(), 0);
  // The button is still down when Escape arrives; the late release must not finish a stroke that
  // no longer exists.
  Up(260, 260);
  EXPECT_TRUE(Reviews().empty());
  EXPECT_EQ(proc->GetPendingReview(), nullptr);

  // Only the mode has to be set again, because Escape leaves the line tool chosen.
  frame.SetToolMode(12);
  Down(200, 200);
  MoveTo(260, 260);
  Up(260, 260);
  ASSERT_EQ(Reviews().size(), 1u);
  qePcbShape* line = LastShape(Reviews()[0]);
  ASSERT_NE(line, nullptr);
  // Point 1 of the outline is the end of the line, so hovering there has to report the second
  // grip.
  const qePoint end = view->ToScreen(line->GetOutline()->GetAt(1));
  MoveTo(end.x, end.y);
  ASSERT_EQ(frame.GetToolMode(), 13);
  EXPECT_EQ(view->m_gripCode, Proc::GRIP_SECOND);
  Down(end.x, end.y);
  MoveTo(end.x + 40, end.y);
  Escape();
  Up(end.x + 40, end.y);
  ASSERT_EQ(Reviews().size(), 1u);
  EXPECT_EQ(LastShape(Reviews()[0]), line);
}

// Runs without the fixture, as the view here holds a schematic and no loaded board. Both the mouse
// path and a direct CreateReview must refuse with a message and leave no review or shape behind.
TEST(ReviewProcSchematic, SchematicViewRefusesAndCreatesNothing) {
  ReviewFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  frame.view = &view;
  view.OnSize(400, 300);
  auto* schematic = new qeSchematic();
  view.m_schematic = schematic;
  frame.SetToolMode(12);
  view.m_reviewProc.SetTool(Proc::TOOL_RECT);
  InputEvent e;
  e.kind = InputEvent::Kind::ButtonDown;
  e.button = InputEvent::Button::Left;
  e.x = 100, e.y = 100;
  plat::ui::DeliverInput(view.Handle(), e);
  e.kind = InputEvent::Kind::ButtonUp;
  plat::ui::DeliverInput(view.Handle(), e);
  // Press and release together give one message: the release does not repeat the refusal.
  EXPECT_EQ(frame.Only("message"),
            std::vector<std::string>{"message The schematic review function is not supported yet."});
  EXPECT_EQ(view.m_reviewProc.CreateReview(&view), nullptr);
  EXPECT_EQ(frame.Only("message").size(), 2u);
  EXPECT_EQ(view.m_reviewProc.GetPendingReview(), nullptr);
  EXPECT_EQ(view.m_reviewProc.GetShapesInWork().GetCount(), 0);
  EXPECT_EQ(view.m_currentReview, nullptr);
  // No TearDown runs for this test, so it releases the capture itself.
  plat::ui::Widget::ReleaseCapture();
  // The test owns the schematic. It is detached before the delete so that the view's destructor
  // does not find a dangling pointer.
  view.m_schematic = nullptr;
  delete schematic;
}

}  // namespace
}  // namespace qeTest
