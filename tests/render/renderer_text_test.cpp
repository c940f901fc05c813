// Text along a segment: angles that never read upside down, the mirror
// view, the size thresholds and the placement centred on the segment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;

namespace {

using qeTest::RecordingEngine;

struct TextScene {
  explicit TextScene(bool mirror = false, bool large = false) {
    view.viewRect = qeRect(-1000, -1000, 1000, 1000);
    view.display.SetMirrorView(mirror);
    view.display.SetOption(QE_OPT_LABEL_SIZE, large ? 1 : 0);
    state.Begin(nullptr, &view, qeRenderTarget::Own(&engine), 400, 400, qePoint(), T);
  }
  // Draws "ABCD" along start-end with the given height limit (units).
  void Draw(const qePoint& s, const qePoint& e, double limit) {
    state.DrawTextAlongLine(qeString("ABCD"), s, e, 100, 100, 100, T, false, qeString("ABCD"), limit);
  }
  qeTest::FakeView view;
  RecordingEngine engine;
  qeTransform T = qeTest::DesignToPixel(1, 400, -200, -200);  // design 0,0 at the centre
  qeRenderer state;
};

}  // namespace

TEST(RendererText, AnglesNeverReadUpsideDownAndMirror) {
  struct Case {
    const char* name;
    qePoint start, end;
    bool mirror;
    int32_t angle;
  };
  const Case cases[] = {
      {"135 degrees reads at 315", {0, 0}, {-100, 100}, false, 315},
      {"vertical stays 90", {0, 0}, {0, -150}, false, 90},
      {"horizontal leftwards is 0", {100, 0}, {-100, 0}, false, 0},
      {"30 degrees", {0, 0}, {173.2, 100}, false, 30},
      {"30 degrees in mirror view is 330", {0, 0}, {173.2, 100}, true, 330},
      {"0 stays 0 in mirror view", {-90, 5}, {90, 5}, true, 0},
      {"225 degrees reads at 45", {0, 0}, {-100, -100}, false, 45},
      {"almost leftwards (180) reads at 0", {100, 1e-13}, {-100, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScene scene(c.mirror);
    scene.Draw(c.start, c.end, 20);
    ASSERT_EQ(scene.engine.outputs.size(), 1u);
    EXPECT_EQ(scene.engine.outputs[0].angle, c.angle);
    EXPECT_EQ(scene.engine.outputs[0].height, 20);
  }
}

TEST(RendererText, SizeThresholds) {
  struct Case {
    const char* name;
    bool large;
    double limit;     // units = pixels here
    double length;    // of a horizontal segment
    int32_t height;   // 0: nothing drawn
  };
  const Case cases[] = {
      {"13 pixels is too small", false, 13.9, 300, 0},
      {"14 pixels is drawn", false, 14, 300, 14},
      {"normal size stops at 40", false, 200, 300, 40},
      {"segment shorter than the text", false, 14, 55, 0},   // 4 x 14 = 56
      {"segment just long enough", false, 14, 56, 14},
      {"large size allows 150", true, 200, 300, 150},       // 4 x 150 x 0.5
      {"large text must fit half the length", true, 200, 299, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScene scene(false, c.large);
    scene.Draw(qePoint(-c.length / 2, 0), qePoint(c.length / 2, 0), c.limit);
    if (c.height == 0) {
      EXPECT_TRUE(scene.engine.outputs.empty());
      continue;
    }
    ASSERT_EQ(scene.engine.outputs.size(), 1u);
    EXPECT_EQ(scene.engine.outputs[0].height, c.height);
  }
}

TEST(RendererText, CentredOnTheVisiblePartOfTheSegment) {
  TextScene scene;
  // The view shows -100 .. 100 of the segment -100 .. 900: the text is
  // centred on that part.
  scene.view.viewRect = qeRect(-100, -100, 100, 100);
  scene.state.Begin(nullptr, &scene.view, qeRenderTarget::Own(&scene.engine), 400, 400, qePoint(),
                    scene.T);
  scene.Draw(qePoint(-100, 0), qePoint(900, 0), 20);
  ASSERT_EQ(scene.engine.outputs.size(), 1u);
  // Middle of -100 .. 100 is 0, pixel 200; "ABCD" at height 20 is 40 wide
  // and 20 high: bottom left at (180, 210).
  EXPECT_EQ(scene.engine.outputs[0].x, 180);
  EXPECT_EQ(scene.engine.outputs[0].y, 210);
  // Right-aligned, the measured part ("AB") is centred and the whole text
  // ends at its right end: bottom right at (210, 210).
  scene.state.DrawTextAlongLine(qeString("ABCD"), qePoint(-100, 0), qePoint(900, 0), 100, 100, 100,
                                scene.T, true, qeString("AB"), 20);
  ASSERT_EQ(scene.engine.outputs.size(), 2u);
  EXPECT_EQ(scene.engine.outputs[1].x, 170);
  EXPECT_EQ(scene.engine.outputs[1].y, 210);
  // A segment wholly outside the view draws nothing.
  scene.Draw(qePoint(300, 300), qePoint(500, 300), 20);
  EXPECT_EQ(scene.engine.outputs.size(), 2u);
}
