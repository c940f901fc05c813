// Pads, holes and pin labels on small bitmaps: the size below which they
// are one pixel, holes drawn opaque, the "Pin Point" square and the fit and
// cap of pin label texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/qeInstVia.h"
#include "model/qeLibPad.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;

namespace {

// Draws a single pad, hole or text through a fresh draw state and checks it in one of two ways: by
// the pixels left on a 40 x 40 bitmap or by the texts the recording engine was asked to output.
// PadScene ties a fake view, that engine, a transform and the state together, and SizeShape and
// RectPad build what is drawn. Tests that turn on pin labels set the view's options and then call
// Begin again, which also gives the state a new painter.
const qeColor kWhite(255, 255, 255);
const qeColor kDarkBlue(0, 0, 200);

// 1 pixel per unit, y up, design (0, 0) at pixel (20, 20) of a 40 x 40
// bitmap; the pad's own coordinates are the design's.
struct PadScene {
  // A painter the state makes for itself starts at alpha 204, so by default this raises it to 255
  // for exact colours. Passing false keeps the 204 that the blending test needs.
  explicit PadScene(bool opaque = true) {
    state.Begin(nullptr, &view, qeRenderTarget::Own(&engine), 40, 40, qePoint(), T);
    if (opaque) state.GetPainter()->SetAlpha(255);
  }
  int Painted() const { return qeTest::CountPainted(*state.GetPainter()); }
  uint32_t Pixel(int x, int y) const { return state.GetPainter()->GetPixel(x, y); }

  qeTest::FakeView view;
  qeTest::RecordingEngine engine;
  qeTransform T = qeTest::DesignToPixel(1, 40, -20, -20);
  // Declared last, so it is destroyed first, while the view and the engine it was given still
  // exist.
  qeRenderer state;
};

// A hole is itself a qeGfxShape, so this sizes holes directly and pads through the shape they are
// given. UpdateOutline comes after the kind and size it has to reflect.
void SizeShape(qeGfxShape& shape, int32_t kind, double w, double h) {
  shape.kind = kind;
  shape.size = qeSize(w, h);
  shape.UpdateOutline();
}

std::unique_ptr<qeLibPad> RectPad(double w, double h) {
  auto pad = std::make_unique<qeLibPad>();
  auto* shape = new qeGfxShape();
  SizeShape(*shape, QE_SHAPE_RECT, w, h);
  pad->AddShape(shape);
  return pad;
}

}  // namespace

TEST(RendererPads, PadsBelowThreeByThreeAndHolesBelowThreeWideAreOnePixel) {
  // The two rules differ. A pad 2.9 x 10 is still drawn because one side reaches 3, whereas a hole
  // 2.9 x 10 shrinks to a pixel on its width alone.
  struct Case {
    const char* name;
    bool hole;
    double w, h;
    bool onePixel;
  } cases[] = {
      {"pad 2.9 x 10 drawn in full", false, 2.9, 10, false},
      {"pad 10 x 2.9 drawn in full", false, 10, 2.9, false},
      {"pad 2.9 x 2.9", false, 2.9, 2.9, true},
      {"hole 2.9 x 10", true, 2.9, 10, true},
      {"hole 3 x 3", true, 3, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadScene scene;
    if (c.hole) {
      qeLibHole hole;
      SizeShape(hole, QE_SHAPE_RECT, c.w, c.h);
      scene.state.DrawHole(&hole, true, kWhite, scene.T, nullptr);
    } else {
      scene.state.DrawPad(RectPad(c.w, c.h).get(), true, kWhite, scene.T, nullptr);
    }
    if (c.onePixel) {
      EXPECT_EQ(scene.Painted(), 1);
      EXPECT_NE(scene.Pixel(20, 20), 0u);
    } else {
      EXPECT_GT(scene.Painted(), 1);
    }
  }
}

TEST(RendererPads, HolesAreOpaqueAndLeaveTheAlphaAsItWas) {
  PadScene scene(false);
  ASSERT_EQ(scene.state.GetPainter()->GetAlpha(), 204);
  qeLibHole hole;
  SizeShape(hole, QE_SHAPE_CIRCLE, 10, 10);
  scene.state.DrawHole(&hole, true, kWhite, scene.T, nullptr);
  EXPECT_EQ(scene.Pixel(20, 20), 0xFFFFFFu);  // not blended with the black below
  EXPECT_EQ(scene.state.GetPainter()->GetAlpha(), 204);

  // A pad at the same alpha blends.
  PadScene blended(false);
  blended.state.DrawPad(RectPad(10, 10).get(), true, kWhite, blended.T, nullptr);
  // At alpha 204 white over black gives something between the two, so neither pure colour may
  // appear.
  EXPECT_NE(blended.Pixel(20, 20), 0xFFFFFFu);
  EXPECT_NE(blended.Pixel(20, 20), 0u);
}

TEST(RendererPads, PinPointIsANineByNineSquareInTheContrastGrey) {
  struct Case {
    const char* name;
    qeColor pad;
    uint32_t grey;
  } cases[] = {{"dark pad", kDarkBlue, 0xFFFFFFu}, {"light pad", kWhite, 0x646464u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadScene scene;
    scene.view.display.SetOption(QE_OPT_PIN_LABEL_ON, 1);
    scene.view.display.SetOption(QE_OPT_PIN_LABEL_KIND, 2);
    // The constructor's Begin ran before these options were set, so the state is set up again.
    // That replaces its painter, and the new one is back at alpha 204, hence the second SetAlpha.
    scene.state.Begin(nullptr, &scene.view, qeRenderTarget::Own(&scene.engine), 40, 40, qePoint(),
                      scene.T);
    scene.state.GetPainter()->SetAlpha(255);
    qeInstPin pin;
    pin.SetPosition(qePoint(0, 0));
    scene.state.DrawPad(RectPad(20, 20).get(), true, c.pad, scene.T, &pin);
    const uint32_t fill = static_cast<uint32_t>(c.pad.GetRed() << 16 | c.pad.GetGreen() << 8 |
                                                c.pad.GetBlue());
    // The square's corners and edges at 4 from (20, 20), the pad inside
    // and outside it.
    for (int d = -4; d <= 4; ++d) {
      EXPECT_EQ(scene.Pixel(20 + d, 16), c.grey) << d;
      EXPECT_EQ(scene.Pixel(20 + d, 24), c.grey) << d;
      EXPECT_EQ(scene.Pixel(16, 20 + d), c.grey) << d;
      EXPECT_EQ(scene.Pixel(24, 20 + d), c.grey) << d;
    }
    // The middle keeps the pad's colour, so the square is an outline only, and the pixels at 15
    // and 25 show that it is no wider than 16 to 24.
    EXPECT_EQ(scene.Pixel(20, 20), fill);
    EXPECT_EQ(scene.Pixel(25, 20), fill);
    EXPECT_EQ(scene.Pixel(15, 20), fill);
  }
}

TEST(RendererPads, PinLabelsMustFitThePadAndAreCappedAtOneHundredFifty) {
  struct Case {
    const char* name;
    uint32_t mode;
    const char* expected;  // null: no text
  } cases[] = {
      {"number fits", 0, "7"},
      {"name wider than the pad", 1, nullptr},  // 5 characters of 10 px in 30
      {"net name", 3, "N"},
      {"unknown mode", 9, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadScene scene;
    scene.view.display.SetOption(QE_OPT_PIN_LABEL_ON, 1);
    scene.view.display.SetOption(QE_OPT_PIN_LABEL_KIND, c.mode);
    scene.state.Begin(nullptr, &scene.view, qeRenderTarget::Own(&scene.engine), 40, 40, qePoint(),
                      scene.T);
    qeInstPin pin;
    pin.SetPinNumber(qeString("7"));
    pin.SetAlternateName(qeString("CLOCK"));
    pin.SetNetName(qeString("N"));
    // 30 x 30 pixels: text height trunc(0.7 x 30) = 21.
    scene.state.DrawPad(RectPad(30, 30).get(), true, kDarkBlue, scene.T, &pin);
    if (c.expected == nullptr) {
      EXPECT_TRUE(scene.engine.outputs.empty());
    } else {
      ASSERT_EQ(scene.engine.outputs.size(), 1u);
      EXPECT_EQ(scene.engine.outputs[0].text, c.expected);
      EXPECT_EQ(scene.engine.outputs[0].height, 21);
    }
  }

  struct Height {
    int32_t asked, drawn;  // drawn 0: nothing
  } heights[] = {{15, 0}, {16, 16}, {150, 150}, {400, 150}};
  for (const Height& h : heights) {
    PadScene scene;
    // The 1000 x 1000 box is far larger than the text, so only the height limits decide: 15 is
    // dropped, 16 is drawn as asked, and 400 comes down to 150.
    scene.state.DrawTextInBox(qeString("A"), h.asked, 20, 20, kWhite, 1000, 1000);
    if (h.drawn == 0) {
      EXPECT_TRUE(scene.engine.outputs.empty()) << h.asked;
    } else {
      ASSERT_EQ(scene.engine.outputs.size(), 1u) << h.asked;
      EXPECT_EQ(scene.engine.outputs[0].height, h.drawn) << h.asked;
    }
  }
}

TEST(RendererPads, RoundPadsAndHolesAtDeepZoomCoverTheBitmap) {
  // Radii of 5e9 pixels do not fit 32 bits: they must neither wrap to a
  // negative radius nor to a small one.
  for (bool hole : {false, true}) {
    SCOPED_TRACE(hole ? "hole" : "pad");
    PadScene scene;
    // One unit is 1e9 pixels, so a circle of diameter 10 has a radius of 5e9 pixels, while the
    // origin of -20e-9 keeps its centre at pixel (20, 20).
    const qeTransform deep = qeTest::DesignToPixel(1e9, 40, -20e-9, -20e-9);
    qeLibHole drill;
    SizeShape(drill, QE_SHAPE_CIRCLE, 10, 10);
    auto pad = std::make_unique<qeLibPad>();
    auto* round = new qeGfxShape();
    SizeShape(*round, QE_SHAPE_CIRCLE, 10, 10);
    pad->AddShape(round);
    if (hole)
      scene.state.DrawHole(&drill, true, kWhite, deep, nullptr);
    else
      scene.state.DrawPad(pad.get(), true, kWhite, deep, nullptr);
    // The bitmap lies wholly inside the circle, so all 1600 pixels must be painted.
    EXPECT_EQ(scene.Painted(), 40 * 40);
  }
}
