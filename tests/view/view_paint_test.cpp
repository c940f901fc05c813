// Painting the view: quadrant threads against one piece, the progress
// picture, strokes and resizing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "geometry/qeColor.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "model/qeInstVia.h"
#include "model/qeTypeCodes.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// Paints views into bitmaps and checks their pixels, several times by comparing a picture made
// with one processor to the same picture made with four. A test attaches a recording frame to a
// view, loads or sizes it, changes some state and fetches the result through PaintNow. The frame's
// processor count decides whether the picture is drawn in one piece or in quadrants, so the
// one-piece picture is the reference. States such as loading, a running stroke or a paint lock are
// set straight on the view's members.
TEST(ViewPaint, BeforeAnyLoadTheViewIsUniformGrey) {
  RecordingFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.UseFixedText(true);
  view.OnSize(1001, 777);
  const plat::ui::Bitmap& bitmap = PaintNow(view);
  ASSERT_EQ(bitmap.width, 1001);
  ASSERT_EQ(bitmap.height, 777);
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x) ASSERT_EQ(bitmap.Pixel(x, y), 0x585858u) << x << "," << y;
}

TEST(ViewPaint, FourQuadrantThreadsPaintWhatOnePieceDoes) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 3000, 1001, 777);
  view->ZoomStep(1, 1, qePoint(300, 200));
  frame.processors = 1;
  // Kept as a copy, because it is compared with pictures painted later.
  const plat::ui::Bitmap one = PaintNow(*view);
  frame.processors = 4;
  view->Redraw();
  const plat::ui::Bitmap four = PaintNow(*view);
  ASSERT_EQ(one.width, 1001);
  ASSERT_EQ(four.height, 777);
  EXPECT_TRUE(one.pixels == four.pixels);
  // Counts the pixels unlike the corner pixel, so that two equal but blank pictures cannot pass.
  int32_t differing = 0;
  for (int32_t y = 0; y < one.height; ++y)
    for (int32_t x = 0; x < one.width; ++x) differing += one.Pixel(x, y) != one.Pixel(0, 0);
  EXPECT_GT(differing, 1000) << "the board is drawn";

  // Marked objects over the layer image: the same in four quadrants. The
  // selection is large enough (about 400) to be drawn on the quadrant
  // threads.
  const auto& children = view->GetBoardPtr()->GetChildren();
  // Spreads the marks over the whole board: 3000 children would give a step of 7 and 429 marked
  // objects. The lower bound of 1 matters for fewer than 400 children, where a step of 0 would
  // loop forever.
  const int32_t step = std::max<int32_t>(1, children.GetCount() / 400);
  for (int32_t i = 0; i < children.GetCount(); i += step)
    view->GetBoardPtr()->GetSelectionManager().SetObjectMode(children.GetAt(i), true, 1);
  ASSERT_GT(view->GetBoardPtr()->GetSelectionManager().GetList(1)->GetCount(), 300);
  // No Redraw comes between the marking and this paint, so the later comparison with the unmarked
  // picture also shows that the marks appear without one.
  frame.processors = 1;
  const plat::ui::Bitmap markedOne = PaintNow(*view);
  frame.processors = 4;
  const plat::ui::Bitmap markedFour = PaintNow(*view);
  EXPECT_FALSE(markedOne.pixels == one.pixels) << "the selection is drawn";
  EXPECT_TRUE(markedOne.pixels == markedFour.pixels);

  // A few marked objects (one hovered, two selected) are drawn on the
  // painting thread even with four processors: the same picture again.
  qeMgrObjCad& lists = view->GetBoardPtr()->GetSelectionManager();
  // Drops the large selection first, so that the three objects picked below are the ones marked.
  lists.ClearMode(1);
  lists.GetList(1)->RemoveAll();
  int32_t few = 0;
  for (int32_t i = 0; i < children.GetCount() && few < 3; ++i) {
    const qePoint at = view->ToScreen(children.GetAt(i)->GetBoundBox().GetCenter());
    // Takes only objects whose centre is well inside the 1001 x 777 window; a mark outside it
    // would leave the picture unchanged.
    if (at.x < 50 || at.y < 50 || at.x > 950 || at.y > 720) continue;
    // The first object gets mode 16, the hovered one, and the next two get mode 1, the selected
    // ones.
    lists.SetObjectMode(children.GetAt(i), true, few == 0 ? 16 : 1);
    ++few;
  }
  ASSERT_EQ(few, 3);
  frame.processors = 1;
  const plat::ui::Bitmap fewOne = PaintNow(*view);
  frame.processors = 4;
  const plat::ui::Bitmap fewFour = PaintNow(*view);
  EXPECT_FALSE(fewOne.pixels == one.pixels) << "the few marked objects are drawn";
  EXPECT_TRUE(fewOne.pixels == fewFour.pixels);
}

// An object moved after a paint (the list of visible objects unchanged, as
// after the move tool) is drawn at its new place by the quadrant threads
// as by one piece.
TEST(ViewPaint, QuadrantsDrawAnObjectMovedSinceTheLastPaintWhereItIsNow) {
  RecordingFrame frame;
  frame.processors = 4;
  auto view = LoadedView(frame, 3000, 1001, 777);
  view->ZoomStep(1, 1, qePoint(300, 200));
  const plat::ui::Bitmap before = PaintNow(*view);
  // A via from the upper left moved far to the right and down.
  const auto& children = view->GetBoardPtr()->GetChildren();
  qeInstVia* via = nullptr;
  for (int32_t i = 0; i < children.GetCount() && via == nullptr; ++i) {
    qeCadPcb* c = children.GetAt(i);
    const qePoint at = view->ToScreen(c->GetBoundBox().GetCenter());
    // The type code is tested before the cast below, which does no check of its own. The screen
    // range lies within the upper left quadrant, which ends near (500, 388).
    if (c->GetTypeCode() == QE_TYPE_INSTVIA && at.x > 50 && at.x < 300 && at.y > 50 && at.y < 300)
      via = static_cast<qeInstVia*>(c);
  }
  ASSERT_NE(via, nullptr);
  // Screen point (800, 600) is in the lower right quadrant, so the via has to vanish from one
  // quadrant's piece and appear in another's.
  const qePoint target = view->ToWorld(qePoint(800, 600));
  via->SetPosition(target);
  // Follows SetPosition, so that the bounding box matches the new place before the next paint.
  via->XUpdateBoundBox();
  view->Redraw();
  const plat::ui::Bitmap four = PaintNow(*view);
  frame.processors = 1;
  view->Redraw();
  const plat::ui::Bitmap one = PaintNow(*view);
  // Rules out that both later pictures agree only because both still show the via at its old
  // place.
  EXPECT_FALSE(four.pixels == before.pixels);
  EXPECT_TRUE(four.pixels == one.pixels);
}

// With the grid off and a plain background, one colour is expected everywhere, so a gap between
// quadrants of unequal size shows up as a wrong pixel.
TEST(ViewPaint, OddSizedQuadrantsLeaveNoPixelUnpainted) {
  RecordingFrame frame;
  frame.processors = 4;
  auto view = LoadedView(frame, 0, 1001, 777);
  view->GetDisplay().SetOption(QE_OPT_GRID, 0);
  // 40, 50 and 60 are 0x28, 0x32 and 0x3C, which gives the expected pixel 0x28323C with red in the
  // highest byte.
  view->GetDisplay().SetColor(0, 0, qeColor(40, 50, 60));
  const plat::ui::Bitmap& bitmap = PaintNow(*view);
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x) ASSERT_EQ(bitmap.Pixel(x, y), 0x28323Cu) << x << "," << y;
}

// The pixels of row y whose colour is that of (x, y).
int32_t CountLike(const plat::ui::Bitmap& bitmap, int32_t x, int32_t y) {
  int32_t n = 0;
  // Each comparison adds 0 or 1. The pixel (x, y) matches itself, so the result is at least 1.
  for (int32_t i = 0; i < bitmap.width; ++i) n += bitmap.Pixel(i, y) == bitmap.Pixel(x, y);
  return n;
}

TEST(ViewPaint, ProgressBarFillsItsTrackAtTheTotalAndNeverBeyond) {
  RecordingFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.UseFixedText(true);
  view.OnSize(1001, 777);
  view.m_loadState = qePCBView::LOAD_RUNNING;
  view.m_progressText = "Loading";
  // The middle of the 1001 x 777 window, rounded down.
  const int32_t cx = 500, cy = 388;
  struct Case {
    int32_t position, total, bar;
  };
  // A full track is 178 pixels. 9 of 5 is held to that width, and 1 of 2 gives 178 / 2 = 89.
  for (const Case& c : {Case{5, 5, 178}, Case{9, 5, 178}, Case{1, 2, 89}}) {
    SCOPED_TRACE(c.position);
    view.SetLoadProgress(c.position, c.total);
    const plat::ui::Bitmap& bitmap = PaintNow(view);
    // Column 361 lies inside the bar even when it is half full. Testing it against the background
    // grey first keeps the count below from measuring background.
    EXPECT_NE(bitmap.Pixel(cx - 139, cy), 0x585858u);
    EXPECT_EQ(CountLike(bitmap, cx - 139, cy), c.bar);
  }
  view.SetLoadProgress(-1, -1);
  const plat::ui::Bitmap& none = PaintNow(view);
  EXPECT_EQ(none.Pixel(cx - 139, cy), 0x585858u) << "no bar while the progress is unknown";
}

TEST(ViewPaint, SpinnerAppearsOnlyAfterTwentySeconds) {
  // Time moves only through Advance here, so the 20 second limit can be hit exactly and without
  // waiting.
  plat::VirtualClock clock;
  plat::ScopedClock use(&clock);
  RecordingFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  view.UseFixedText(true);
  view.OnSize(1001, 777);
  view.m_loadState = qePCBView::LOAD_RUNNING;
  // Both times start at the same moment of the virtual clock, so the advances below add up from
  // the start of loading.
  view.m_loadStartTime = view.m_spinnerTime = qePCBView::GetTimeOfDayMs();
  auto spinnerPixels = [&](const plat::ui::Bitmap& b) {
    int32_t n = 0;
    // The searched square is 40 x 40 pixels, centred in x and lying 30 to 70 rows above the middle
    // row 388.
    for (int32_t y = 388 - 70; y < 388 - 30; ++y)
      for (int32_t x = 480; x < 520; ++x) n += b.Pixel(x, y) != 0x585858u;
    return n;
  };
  clock.Advance(19000);
  EXPECT_EQ(spinnerPixels(PaintNow(view)), 0);
  clock.Advance(1000);
  EXPECT_EQ(spinnerPixels(PaintNow(view)), 0) << "at exactly 20 s nothing yet";
  // 19000 + 1000 + 200 ms is past the limit, and this first paint beyond it moves the spinner by
  // one step.
  clock.Advance(200);
  EXPECT_GT(spinnerPixels(PaintNow(view)), 20);
  EXPECT_EQ(view.m_spinnerStep, 1);
}

TEST(ViewPaint, NothingIsPaintedDuringAStrokeOrWhileLocked) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 500, 320, 240);
  const plat::ui::Bitmap before = PaintNow(*view);
  // Changes what a paint would show; without it an unwanted repaint would look the same as none.
  view->ZoomStep(1, 2, qePoint());
  for (int state : {1, 2}) {
    view->m_dragState = state;
    view->Redraw();
    EXPECT_TRUE(PaintNow(*view).pixels == before.pixels);
  }
  view->m_dragState = 0;
  view->m_paintLock = true;
  EXPECT_TRUE(PaintNow(*view).pixels == before.pixels);
  view->m_paintLock = false;
  // With stroke and lock gone the zoom becomes visible, which proves that the equal pictures above
  // came from painting being held back.
  EXPECT_FALSE(PaintNow(*view).pixels == before.pixels);
}

TEST(ViewPaint, RepaintOtherViewRebuildsBothPictures) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 0, 64, 48);
  auto other = LoadedView(frame, 0, 64, 48);
  // Both views paint once before the call, so that the flags checked below are not simply left
  // from loading.
  view->Paint();
  other->Paint();
  // The frame is the link through which the view finds its partner.
  frame.other = other.get();
  view->RepaintOtherView();
  EXPECT_TRUE(view->m_relayer);
  EXPECT_TRUE(other->m_relayer);
  EXPECT_TRUE(other->NeedsPaint());
}

TEST(ViewPaint, ResizingKeepsTheWorldPointUnderTheCentre) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 500, 640, 480);
  view->ZoomStep(1, 1, qePoint(100, 50));
  const qePoint centre = view->ToWorld(qePoint(320, 240));
  const double scale = view->GetScale();
  view->OnSize(901, 377);
  // The centre of 901 x 377 falls on half pixels, which must not be rounded to meet the tolerance
  // of 1e-9.
  const qePoint after = view->ToWorld(qePoint(450.5, 188.5));
  EXPECT_NEAR(after.x, centre.x, 1e-9);
  EXPECT_NEAR(after.y, centre.y, 1e-9);
  EXPECT_NE(view->GetScale(), scale) << "the shown rectangle fits the new window";
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

TEST(ViewPaint, GradientRunsFromTheBackgroundAtTheTopToWhiteAtTheBottom) {
  RecordingFrame frame;
  // The same values must hold for quadrants: the lower ones continue the gradient of the whole
  // picture and do not start again from the background colour.
  for (int processors : {1, 4}) {
    frame.processors = processors;
    auto view = LoadedView(frame, 0, 301, 201);
    view->GetDisplay().SetColor(0, 0, qeColor(40, 50, 60));
    view->GetDisplay().SetOption(QE_OPT_GRADIENT, 1);
    view->GetDisplay().SetOption(QE_OPT_GRID, 0);
    view->Redraw();
    const plat::ui::Bitmap& bitmap = PaintNow(*view);
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x28323Cu);
    EXPECT_EQ(bitmap.Pixel(300, 200), 0xFFFFFFu);
    EXPECT_EQ(bitmap.Pixel(150, 100), bitmap.Pixel(0, 100)) << "one colour per row";
    // Rows 99 and 100 are at the middle of 201 rows, about where upper and lower quadrants meet.
    // Red alone rises by 215 over 200 steps, so neighbouring rows can differ.
    EXPECT_NE(bitmap.Pixel(150, 100), bitmap.Pixel(150, 99));
  }
}

}  // namespace
}  // namespace qeTest

namespace qeTest {
namespace {

TEST(ViewPaint, AQuadrantWhoseThreadCannotStartIsDrawnOnThePaintingThread) {
  RecordingFrame frame;
  auto view = LoadedView(frame, 1500, 401, 301);
  frame.processors = 1;
  const plat::ui::Bitmap one = PaintNow(*view);
  // Quadrant 2's thread object still runs something: it cannot start
  // another, and the paint neither waits for it nor leaves the quadrant
  // empty.
  std::atomic<bool> release{false};
  plat::Thread& busy = view->m_renderThreads[2];
  // Spins until released, which keeps this thread object occupied throughout the paint below.
  ASSERT_TRUE(busy.Start([&release](const plat::StopToken&) -> uint32_t {
    while (!release.load()) std::this_thread::yield();
    return 0;
  }));
  frame.processors = 4;
  view->Redraw();
  const plat::ui::Bitmap four = PaintNow(*view);
  // Set only after the paint has returned; a paint that waited for the busy thread would hang
  // here.
  release = true;
  // The thread reads the local flag by reference, so it must end before the flag goes out of
  // scope.
  EXPECT_TRUE(busy.Join(-1));
  EXPECT_TRUE(one.pixels == four.pixels);
}

}  // namespace
}  // namespace qeTest
