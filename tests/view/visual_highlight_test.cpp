// The visual-highlight window: message 1025 steps the sweep band of the
// active schematic view and stops it once nothing is highlighted.
#include <gtest/gtest.h>

#include "model/qeSchematic.h"
#include "platform/window.h"
#include "render/qePainterDC.h"
#include "view/qeVisualHighlight.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

// Sends the highlight window its update message and checks how the active view's sweep band
// reacts. The frame stands in for the application: it says which view is active and whether
// anything is highlighted, and the tests switch both between messages. The fixture links a
// schematic view to a window through that frame, and the band is found by drawing the overlay
// alone on a black picture and looking for the first coloured pixel.
class HighlightFrame : public RecordingFrame {
 public:
  qePCBView* GetActiveDesignView() const override { return active; }
  bool GetHighlightBounds(qeRect* rect) const override {
    if (!highlighted) return false;
    if (rect != nullptr) *rect = box;
    return true;
  }
  qePCBView* active = nullptr;
  bool highlighted = true;
  qeRect box{10.0, 0.0, 60.0, 10.0};
};

class VisualHighlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::ResetKit();
    schematicView = std::make_unique<qePCBView>();
    schematicView->SetFrame(&frame);
    schematicView->OnSize(400, 300);
    schematicView->SetViewRect(0.0, 0.0, 100.0, 75.0);  // 4 pixels per unit
    schematicView->m_schematic = &schematic;
    window = std::make_unique<qeVisualHighlight>(&frame);
  }
  // The schematic belongs to the fixture, so the view lets go of it before it is destroyed; the
  // kit is reset last, once the window and view are gone.
  void TearDown() override {
    schematicView->m_schematic = nullptr;
    window.reset();
    schematicView.reset();
    plat::ui::ResetKit();
  }
  void Send() { EXPECT_EQ(plat::SendWindowMessage(window->Handle(), qeVisualHighlight::MSG_UPDATE_HIGHLIGHT), 0); }
  // The overlay step of a paint: the band's left pixel column, -1 for none.
  int32_t PaintBand(qePCBView& view) {
    // Painting first clears the view's repaint request, which the checks after a later message
    // rely on.
    view.Paint();
    qePainterDC painter(nullptr, 400, 300);
    painter.Clear(0, 0, 0);
    view.DrawHighlightSweep(painter);
    for (int32_t x = 0; x < 400; ++x)
      if ((painter.GetPixel(x, 150) & 0xFFFFFFu) != 0u) return x;
    return -1;
  }

  HighlightFrame frame;
  qeSchematic schematic;
  std::unique_ptr<qePCBView> schematicView;
  std::unique_ptr<qeVisualHighlight> window;
};

TEST_F(VisualHighlightTest, OnABoardViewTheMessageChangesNothing) {
  auto board = LoadedView(frame, 0, 400, 300);
  frame.active = board.get();
  // Both views are painted beforehand, so a repaint request seen later can only come from the
  // message.
  board->Paint();
  schematicView->Paint();
  ASSERT_FALSE(board->NeedsPaint());
  Send();
  EXPECT_EQ(board->m_sweepPos, -1);
  EXPECT_EQ(board->m_sweepStep, 0);
  EXPECT_TRUE(board->m_sweepRect.IsEmpty());
  EXPECT_FALSE(board->NeedsPaint());
  frame.active = nullptr;
  Send();  // no active view: nothing either
  EXPECT_FALSE(schematicView->NeedsPaint());
  EXPECT_EQ(schematicView->m_sweepPos, -1);
}

TEST_F(VisualHighlightTest, EachMessageMovesTheBandOneWidthAndTheLastOneRepaintsOnce) {
  frame.active = schematicView.get();
  schematicView->Paint();
  // (10 - 0) * 4 = pixel 40. The box is 50 units or 200 pixels wide, so a tenth of it is the 20
  // pixel step expected below.
  const int32_t left = static_cast<int32_t>(schematicView->ToScreen(qePoint(10.0, 0.0)).x);

  Send();
  EXPECT_TRUE(schematicView->NeedsPaint());
  EXPECT_EQ(schematicView->m_sweepRect.x2, 60.0);
  EXPECT_EQ(PaintBand(*schematicView), left) << "the first band stands at the box's left edge";
  Send();
  EXPECT_EQ(PaintBand(*schematicView), left + 20) << "one band width (a tenth of the box) further";

  // The highlight is gone: the next message repaints once to hide the band.
  frame.highlighted = false;
  Send();
  EXPECT_TRUE(schematicView->NeedsPaint());
  EXPECT_EQ(schematicView->m_sweepPos, -1);
  EXPECT_EQ(PaintBand(*schematicView), -1);
  // PaintBand has just cleared the request raised by the stopping message, so a new one here would
  // mean that the stop repeats.
  for (int i = 0; i < 2; ++i) {
    Send();
    EXPECT_FALSE(schematicView->NeedsPaint()) << "later messages repaint nothing";
  }
}

}  // namespace
}  // namespace qeTest
