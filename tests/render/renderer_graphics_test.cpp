// Board graphics on small bitmaps: when shapes fill, arrow heads, text-box
// text heights, stroke labels, dimension dots at deep zoom, reviews with
// their replies and owners (cycles included), component labels, the move
// preview and the move origin marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "fonts/qeFontTextStroker.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeTextStroker.h"
#include "geometry/qeUnits.h"
#include "model/library_fixtures.h"
#include "model/qeLibBoard.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;

namespace {

const qeColor kWhite(255, 255, 255);
const qeColor kRed(255, 0, 0);
const qeColor kGreen(0, 255, 0);
const qeColor kBlue(0, 0, 255);

// A state on a width x height bitmap, `scale` pixels per design unit, y up,
// design (0, 0) at the lower left pixel.
struct Scene {
  Scene(int32_t w, int32_t h, double scale, qeLibBoard* board = nullptr, bool opaque = true)
      : width(w), height(h), T(qeTest::DesignToPixel(scale, h)) {
    view.zoom = scale;
    view.viewRect = qeRect(0, 0, w / scale, h / scale);
    view.display.SetColor(1, 3, kGreen);  // select
    view.display.SetColor(1, 8, kBlue);   // hover
    Begin(board, opaque);
  }
  void Begin(qeLibBoard* board, bool opaque = true) {
    state.Begin(board, &view, qeRenderTarget::Own(&engine), width, height, qePoint(), T);
    if (opaque) state.GetPainter()->SetAlpha(255);
  }
  uint32_t Pixel(int x, int y) const { return state.GetPainter()->GetPixel(x, y); }
  int Painted() const { return qeTest::CountPainted(*state.GetPainter()); }
  // Rows between the highest and lowest painted pixel of the columns
  // x0 .. x1 (-1 when none is painted).
  int RowSpan(int x0, int x1) const {
    int top = height, bottom = -1;
    for (int x = x0; x <= x1; ++x)
      for (int y = 0; y < height; ++y)
        if (Pixel(x, y) != 0) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return bottom < 0 ? -1 : bottom - top;
  }

  int32_t width, height;
  qeTest::FakeView view;
  qeTest::RecordingEngine engine;
  qeTransform T;
  qeRenderer state;
};

qePolygon* RectOutline(double x1, double y1, double x2, double y2) {
  auto* p = new qePolygon();
  for (const qePoint& q : {qePoint(x1, y1), qePoint(x2, y1), qePoint(x2, y2), qePoint(x1, y2),
                           qePoint(x1, y1)})
    p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

qePolygon* TwoPoints(const qePoint& a, const qePoint& b) {
  auto* p = new qePolygon();
  p->AddPoint(a, true);
  p->AddPoint(b, true);
  p->UpdateBounds();
  return p;
}

// A board shape (no markup) over the rectangle, filled flag and width 0.
std::unique_ptr<qePcbShape> BoxShape(double x1, double y1, double x2, double y2) {
  auto shape = std::make_unique<qePcbShape>();
  shape->SetOutline(RectOutline(x1, y1, x2, y2));
  shape->filled = 1;
  shape->flagOne = 1;
  return shape;
}

// Strokes a text as one horizontal line through the position, as wide as
// its characters.
class LineStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r,
                     qeContainerVector<qeLine*>& strokes) const override {
    const double w = r.text.GetLength() * r.charWidth;
    strokes.Add(new qeLine(r.x - w / 2, r.y, r.x + w / 2, r.y));
    return 1;
  }
};

struct StrokerInUse {
  StrokerInUse() : before(qeGetTextStroker()) { qeSetTextStroker(&stroker); }
  ~StrokerInUse() { qeSetTextStroker(before); }
  LineStroker stroker;
  qeTextStroker* before;
};

// A label of `text` centred on (x, y), each character 2 units wide, stroke
// width given; its strokes are built.
void MakeLabel(qeGfxLabel& label, const char* text, double x, double y, double strokeWidth) {
  static_cast<qeString&>(label) = qeString(text);
  label.position = qePoint(x, y);
  label.charWidth = 2;
  label.charHeight = 2;
  label.strokeWidth = strokeWidth;
  label.BuildStrokes(nullptr);
}

}  // namespace

// ----------------------------------------------------------------- shapes

TEST(RendererGraphics, ShapesFillByTheirFlagAndGdsiiFollowsTheStyle) {
  struct Case {
    const char* name;
    int32_t designKind;
    bool styleFilled;  // the caller's filled flag ("Outline" style: false)
    int32_t fillFlag, keepout;
    bool filled;
  } cases[] = {
      {"board shape under Outline", 0x40000, false, 1, 0, true},
      {"GDSII under Outline", 0x70000, false, 1, 0, false},
      {"GDSII under Filled", 0x70000, true, 1, 0, true},
      {"keep-out bit never fills", 0x40000, true, 1, qePcbShape::KEEPOUT_PLANE, false},
      {"fill flag 0", 0x40000, true, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeLibBoard board;
    board.SetDesignKind(c.designKind);
    Scene scene(40, 40, 1, &board);
    auto shape = BoxShape(10, 10, 30, 30);
    shape->filled = c.fillFlag;
    shape->SetKeepoutFlags(c.keepout);
    scene.state.DrawShape(*shape, c.styleFilled, QE_LINE_OUTLINE, kRed, kWhite, scene.T,
                          nullptr);
    EXPECT_EQ(scene.Pixel(20, 20), c.filled ? 0xFF0000u : 0u);
    EXPECT_EQ(scene.Pixel(10, 20), c.filled ? 0xFF0000u : 0xFFFFFFu);  // an edge
  }
}

TEST(RendererGraphics, ArrowsOfWidthZeroGetHalfMillimetreHeads) {
  struct Case {
    const char* name;
    int32_t unit;
    double scale;       // pixels per board unit
    double headPixels;  // 0.5 mm in pixels
    int32_t kind;
    bool headAtStart;
  } cases[] = {
      {"mm board", QE_UNIT_MM, 20, 10, 2, false},
      {"mil board", QE_UNIT_MIL, 1, 19.685, 2, false},
      {"double arrow", QE_UNIT_MM, 20, 10, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeLibBoard board;
    board.SetUnit(c.unit);
    Scene scene(100, 40, c.scale, &board);
    // From pixel (10, 20) to (90, 20).
    qePcbShape arrow;
    arrow.SetMarkupKind(c.kind);
    arrow.SetOutline(TwoPoints(qePoint(10 / c.scale, 20 / c.scale),
                               qePoint(90 / c.scale, 20 / c.scale)));
    scene.state.DrawArrowShape(arrow, false, QE_LINE_CENTER, kWhite, scene.T);
    const int head = static_cast<int>(c.headPixels);
    // The head at the end spans its size across the line; at the start a
    // second head or the bare line.
    EXPECT_NEAR(scene.RowSpan(90 - head, 90), c.headPixels, 2);
    if (c.headAtStart) {
      EXPECT_NEAR(scene.RowSpan(10, 10 + head), c.headPixels, 2);
    } else {
      EXPECT_EQ(scene.RowSpan(10, 10 + head), 0);
    }
  }

  // A filled arrow of line type 1 fills its heads; type 0 draws nothing.
  Scene scene(100, 40, 1);
  qePcbShape arrow;
  arrow.SetMarkupKind(2);
  arrow.width = 2;  // heads of 10
  arrow.SetOutline(TwoPoints(qePoint(10, 20), qePoint(90, 20)));
  scene.state.DrawArrowShape(arrow, true, 0, kWhite, scene.T);
  EXPECT_EQ(scene.Painted(), 0);
  scene.state.DrawArrowShape(arrow, true, QE_LINE_FILLED, kWhite, scene.T);
  EXPECT_EQ(scene.Pixel(84, 17), 0xFFFFFFu);  // inside the head, off the line
}

TEST(RendererGraphics, TextBoxTextsOnlyFromThreeToNineThousandNineHundredNinetyNinePixels) {
  struct Case {
    double height;
    bool written;
  } cases[] = {{2, false}, {2.9, false}, {3, true}, {9999, true}, {10000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Scene scene(40, 40, 1);
    qePcbShape box;
    box.SetMarkupKind(qePcbShape::MARKUP_TEXT_BOX);
    box.SetOutline(RectOutline(10, 10, 30, 30));
    box.SetText(qeString("Hi"));
    box.SetTextHeight(c.height);
    box.SetTextColor(kRed);
    scene.state.DrawShape(box, true, QE_LINE_FILLED, kWhite, kWhite, scene.T, nullptr);
    ASSERT_EQ(scene.engine.outputs.size(), c.written ? 1u : 0u);
    if (c.written) {
      EXPECT_EQ(scene.engine.outputs[0].height, static_cast<int32_t>(c.height));
    }
  }

  // The text's colour: its own, the hover colour when hovered, its own
  // again when also selected (the select colour goes to the frame).
  struct Colour {
    const char* name;
    uint32_t flags;
    uint32_t rgb;
  } colours[] = {{"plain", 0, 0xFF0000u},
                 {"hovered", 16, 0x0000FFu},
                 {"hovered and selected", 16 | qeObjCad::FLAG_SELECTED, 0xFF0000u}};
  for (const Colour& c : colours) {
    SCOPED_TRACE(c.name);
    Scene scene(40, 40, 1);
    qePcbShape box;
    box.SetMarkupKind(qePcbShape::MARKUP_TEXT_BOX);
    box.SetOutline(RectOutline(10, 10, 30, 30));
    box.SetText(qeString("Hi"));
    box.SetTextHeight(5);
    box.SetTextColor(kRed);
    box.flagOne = 0;
    box.filled = 0;
    box.SetFlags(c.flags);
    scene.state.DrawShape(box, true, QE_LINE_FILLED, kWhite, kWhite, scene.T, nullptr);
    ASSERT_EQ(scene.engine.outputs.size(), 1u);
    EXPECT_EQ(scene.engine.outputs[0].rgb, c.rgb);
    // No line and no fill flag: only a selected box gets a frame.
    const bool selected = (c.flags & qeObjCad::FLAG_SELECTED) != 0;
    EXPECT_EQ(scene.Pixel(10, 20), selected ? 0x00FF00u : 0u);
  }

  // Centred on the box: the fixed engine's extent is known, so the origin
  // is exact; the font does not outlive the call.
  Scene scene(40, 40, 1);
  scene.state.DrawShapeText(qeString("AB"), qeRect(10, 10, 30, 30), kWhite, 10);
  ASSERT_EQ(scene.engine.outputs.size(), 1u);
  scene.state.GetPainter()->SelectSegoeFont(10, 0);
  const plat::TextExtent e = scene.state.GetPainter()->GetTextExtent("AB");
  EXPECT_EQ(scene.engine.outputs[0].x, 20 - e.width / 2);
  EXPECT_EQ(scene.engine.outputs[0].y, e.height / 2 + 20);
  Scene empty(40, 40, 1);
  empty.state.DrawShapeText(qeString("AB"), qeRect(), kWhite, 10);
  EXPECT_TRUE(empty.engine.outputs.empty());
  EXPECT_TRUE(empty.state.GetPainter()->GetFontFace().empty());
}

TEST(RendererGraphics, ShapeHandlesOfReviewMarkup) {
  // A selected box of a review: eight grips and the frame; a selected
  // arrow: a grip at each end; without a review owner: none.
  qePcbReview review;
  auto* box = BoxShape(10, 10, 30, 30).release();
  box->SetFlags(qeObjCad::FLAG_SELECTED);
  review.AddChild(box);
  Scene scene(40, 40, 1);
  scene.state.DrawShapeHandles(*box);
  const uint32_t grip = 0x00FF00u;
  EXPECT_EQ(scene.Pixel(10 - 2, 30 - 2), grip);  // a corner's square
  EXPECT_EQ(scene.Pixel(20 + 2, 30 + 2), grip);  // a side middle's
  EXPECT_EQ(scene.Pixel(20, 20), 0u);
  EXPECT_EQ(scene.Pixel(15, 30), grip);  // the frame

  qePcbShape arrow;
  arrow.SetMarkupKind(2);
  arrow.SetOutline(TwoPoints(qePoint(5, 20), qePoint(35, 20)));
  Scene ends(40, 40, 1);
  ends.state.DrawShapeHandles(arrow);
  EXPECT_EQ(ends.Painted(), 2 * 25);
}

// ---------------------------------------------------- labels, dimensions

TEST(RendererGraphics, StrokeLabelsAreOpaqueAtTheirStrokeWidth) {
  StrokerInUse stroker;
  struct Case {
    const char* name;
    int lineType;
    double strokeWidth;
    bool thick;
    bool solidMiddle;
  } cases[] = {
      {"filled", QE_LINE_FILLED, 4, true, true},     // half width 2
      {"outline", QE_LINE_OUTLINE, 4, true, false},  // two edges only
      {"centre line", QE_LINE_CENTER, 4, false, true},
      {"too thin for a width", QE_LINE_FILLED, 1.9, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(40, 40, 1, nullptr, false);
    qeGfxLabel label;
    MakeLabel(label, "ABCDE", 20, 20, c.strokeWidth);
    scene.state.DrawLabel(label, c.lineType, kWhite, scene.T);
    EXPECT_EQ(scene.RowSpan(20, 20) > 0, c.thick);
    EXPECT_EQ(scene.Pixel(20, 20) == 0xFFFFFFu, c.solidMiddle);  // opaque, not blended
    EXPECT_EQ(scene.state.GetPainter()->GetAlpha(), 204);
  }
  Scene scene(40, 40, 1);
  qeGfxLabel hidden;
  MakeLabel(hidden, "AB", 20, 20, 4);
  hidden.visible = 0;
  scene.state.DrawLabel(hidden, QE_LINE_FILLED, kWhite, scene.T);
  EXPECT_EQ(scene.Painted(), 0);
}

// Seen from afar a label's strokes fold onto a few pixels and repeats are
// not drawn again: the picture must be, byte for byte, that of every
// stroke drawn, over a background, thin or thick, with the stamp mask on
// or off, with strokes repeated, reversed (a reversed stroke leaves out
// the other end pixel, so it is no repeat) or sharing only their start.
TEST(RendererGraphics, StrokeLabelsPaintWhatEveryStrokePaintsAtAnyScale) {
  // The stroke font, as boards draw their labels: many strokes a character.
  struct FontStroker {
    FontStroker() { qeRegisterFontTextStroker(); }
    ~FontStroker() { qeSetTextStroker(before); }
    qeTextStroker* before = qeGetTextStroker();
  } fontStroker;
  struct Case {
    int lineType;
    double strokeWidth;
    bool stamped;
  } styles[] = {{QE_LINE_CENTER, 0.5, false}, {QE_LINE_CENTER, 0.5, true}, {QE_LINE_FILLED, 3, false},
                {QE_LINE_OUTLINE, 3, false}};
  for (double scale : {4.0, 1.0, 0.3, 0.07, 0.01})
    for (const Case& c : styles) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", line type " << c.lineType
                                      << (c.stamped ? ", stamped" : ""));
      qeGfxLabel label;
      MakeLabel(label, "U1234 R56", 0.5 / scale, 30 / scale, c.strokeWidth);
      ASSERT_GT(label.GetStrokes().GetCount(), 20);
      const qeStrokeSegment first = label.GetStrokes().GetAt(0);
      label.AppendStroke(first.GetStart(), first.GetEnd());
      label.AppendStroke(first.GetEnd(), first.GetStart());
      // A fan from one point: the same start, other ends.
      for (const qePoint& to : {qePoint(6, 0), qePoint(0, 6), qePoint(6, 6)})
        label.AppendStroke(first.GetStart(), qePoint(first.x1 + to.x / scale, first.y1 + to.y / scale));
      Scene drawn(60, 40, scale), every(60, 40, scale);
      for (Scene* scene : {&drawn, &every}) {
        qePainterDC& dc = *scene->state.GetPainter();
        dc.SetColor(40, 90, 160);
        dc.FillRect(0, 10, 59, 25);
        dc.SetStampMode(c.stamped);
        dc.NextStamp();
      }
      drawn.state.DrawLabel(label, c.lineType, kWhite, drawn.T);

      qePainterDC& dc = *every.state.GetPainter();
      dc.SetAlpha(255);
      every.state.SetPainterColor(kWhite);
      const qeTransform& T = every.T;
      const double half = std::trunc(T.GetScaleX() * c.strokeWidth * 0.5);
      const int type = half > 0 ? c.lineType : QE_LINE_CENTER;
      for (int32_t i = 0; i < label.GetStrokes().GetCount(); ++i) {
        const qeStrokeSegment& l = label.GetStrokes().GetAt(i);
        dc.DrawLine(std::trunc(T.m[0] * l.x1 + T.m[1] * l.y1 + T.m[2]),
                    std::trunc(T.m[3] * l.x1 + T.m[4] * l.y1 + T.m[5]),
                    std::trunc(T.m[0] * l.x2 + T.m[1] * l.y2 + T.m[2]),
                    std::trunc(T.m[3] * l.x2 + T.m[4] * l.y2 + T.m[5]), type == QE_LINE_CENTER ? 0.0 : half,
                    type, QE_END_ROUND);
      }
      const qePainterDC& a = *drawn.state.GetPainter();
      ASSERT_GT(qeTest::CountPainted(a), 0);
      EXPECT_EQ(std::memcmp(a.GetBits(), dc.GetBits(), static_cast<size_t>(a.GetByteCount())), 0);
    }
}

// Random labels against every stroke drawn by the painter's line, one
// label after another on the same pair of bitmaps: chains and loose
// strokes from a pixel to past the bitmap long, at whole and fractional
// pixels, about points anywhere and hard by each edge, so that the ends
// the label pen takes as whole pixels inside the bitmap, and those it
// leaves to the painter's clip, lie on both sides of every edge.
TEST(RendererGraphics, RandomStrokeLabelsPaintWhatEveryStrokePaints) {
  constexpr int32_t kW = 157, kH = 91;
  uint64_t seed = 17;
  auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(seed >> 33);
  };
  auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * (next() % 1000001) / 1e6; };
  for (double scale : {1.0, 0.37, 2.5}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    Scene drawn(kW, kH, scale), every(kW, kH, scale);
    const qeTransform& T = every.T;
    for (int32_t n = 0; n < 300; ++n) {
      // The first point anywhere or within two pixels of an edge (design
      // units are pixels over the scale).
      double x = uniform(-3, kW + 3), y = uniform(-3, kH + 3);
      switch (next() % 5) {
        case 0: x = uniform(-2, 2); break;
        case 1: x = kW + uniform(-2, 2); break;
        case 2: y = uniform(-2, 2); break;
        case 3: y = kH + uniform(-2, 2); break;
        default: break;
      }
      if (next() % 2 == 0) x = std::floor(x), y = std::floor(y);
      qeGfxLabel label;
      label.strokeWidth = 0.1;
      const int32_t strokes = 1 + static_cast<int32_t>(next() % 40);
      for (int32_t k = 0; k < strokes; ++k) {
        const double reach = next() % 8 == 0 ? 120 : next() % 3 == 0 ? 40 : 2.5;
        double nx = x + uniform(-reach, reach), ny = y + uniform(-reach, reach);
        if (next() % 2 == 0) nx = std::round(nx), ny = std::round(ny);
        // Now and then on the last pixel inside an edge or the first beyond.
        const double xEdges[] = {-1, -0.5, 0, kW - 1, kW - 0.5, kW};
        const double yEdges[] = {-1, -0.5, 0, kH - 1, kH - 0.5, kH};
        if (next() % 8 == 0) nx = xEdges[next() % 6];
        if (next() % 8 == 0) ny = yEdges[next() % 6];
        label.AppendStroke(qePoint(x / scale, (kH - y) / scale), qePoint(nx / scale, (kH - ny) / scale));
        // Mostly a chain; now and then a loose stroke from elsewhere.
        if (next() % 6 == 0) {
          x = uniform(-3, kW + 3);
          y = uniform(-3, kH + 3);
        } else {
          x = nx;
          y = ny;
        }
      }
      const qeColor color(static_cast<int32_t>(next() % 256), static_cast<int32_t>(next() % 256),
                          static_cast<int32_t>(next() % 256));
      drawn.state.DrawLabel(label, QE_LINE_CENTER, color, drawn.T);
      qePainterDC& dc = *every.state.GetPainter();
      every.state.SetPainterColor(color);
      for (int32_t i = 0; i < label.GetStrokes().GetCount(); ++i) {
        const qeStrokeSegment& l = label.GetStrokes().GetAt(i);
        dc.DrawLine(std::trunc(T.m[0] * l.x1 + T.m[1] * l.y1 + T.m[2]),
                    std::trunc(T.m[3] * l.x1 + T.m[4] * l.y1 + T.m[5]),
                    std::trunc(T.m[0] * l.x2 + T.m[1] * l.y2 + T.m[2]),
                    std::trunc(T.m[3] * l.x2 + T.m[4] * l.y2 + T.m[5]), 0.0, QE_LINE_CENTER, QE_END_ROUND);
      }
      const qePainterDC& a = *drawn.state.GetPainter();
      ASSERT_EQ(std::memcmp(a.GetBits(), dc.GetBits(), static_cast<size_t>(a.GetByteCount())), 0) << "label " << n;
    }
    EXPECT_GT(every.Painted(), kW * kH / 4);
  }
}

TEST(RendererGraphics, DimensionDotsAtDeepZoomCoverTheBitmap) {
  // A dot radius of 1e10 pixels does not fit 32 bits: it must neither wrap
  // to a negative radius nor to a small one.
  qePcbDim dim;
  dim.SetFirstPoint(new qePoint(0, 0, 0, 10));
  Scene scene(40, 40, 1e9);
  scene.state.DrawDimension(dim, QE_LINE_FILLED, QE_LINE_FILLED, kWhite,
                            qeTest::DesignToPixel(1e9, 40));
  EXPECT_EQ(scene.Painted(), 40 * 40);

  // At a normal zoom: the dot, both lines of a dimension and its text.
  StrokerInUse stroker;
  qePcbDim full;
  full.SetFirstPoint(new qePoint(5, 5, 0, 1));
  full.SetFirstExtensionLine(new qeGfxLine());
  full.GetFirstExtensionLine()->start = qePoint(5, 5);
  full.GetFirstExtensionLine()->end = qePoint(5, 35);
  auto* text = new qeGfxLabel();
  MakeLabel(*text, "1.000", 20, 20, 0.1);
  full.SetText(text);
  Scene normal(40, 40, 1);
  normal.state.DrawDimension(full, QE_LINE_CENTER, QE_LINE_CENTER, kWhite, normal.T);
  EXPECT_NE(normal.Pixel(5, 20), 0u);   // the extension line
  EXPECT_NE(normal.Pixel(20, 20), 0u);  // the text
  full.SetFirstPoint(nullptr);
  Scene noDot(40, 40, 1);
  noDot.state.DrawDimension(full, QE_LINE_CENTER, QE_LINE_CENTER, kWhite, noDot.T);
  EXPECT_GT(normal.Painted(), noDot.Painted());  // the dot
}

// ------------------------------------------------------------------ reviews

namespace {

// A review whose markup is a filled white square of 4 x 4 at (x, y).
qePcbReview* ReviewWithSquare(double x, double y, int32_t flagState) {
  auto* review = new qePcbReview();
  review->flagState = flagState;
  auto* square = BoxShape(x, y, x + 4, y + 4).release();
  square->SetFillColor(kWhite);
  square->SetLineColor(kWhite);
  review->AddChild(square);
  return review;
}

// Reviews are drawn blended (alpha 204): a square blended once over black
// is 0xCCCCCC, twice brighter.
constexpr uint32_t kOnce = 0xCCCCCCu;

}  // namespace

TEST(RendererGraphics, RepliesAndOwnersOfReviews) {
  // The parent has a square at x 2, its reply (type 3) one at x 22.
  std::unique_ptr<qePcbReview> parent(ReviewWithSquare(2, 10, 0));
  qePcbReview* reply = ReviewWithSquare(22, 10, qeGfxReview::FLAG_REPLY);
  parent->AddChild(reply);
  struct Case {
    const char* name;
    const qePcbReview* drawn;
    bool followOwner;
    bool parentShown, replyShown;
  } cases[] = {
      {"parent with its reply", parent.get(), false, true, true},
      {"reply following its owner", reply, true, true, true},
      {"reply alone", reply, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(40, 40, 1, nullptr, false);
    scene.state.DrawReview(*c.drawn, true, QE_LINE_FILLED, QE_LINE_FILLED, c.followOwner);
    EXPECT_EQ(scene.Pixel(4, 28), c.parentShown ? kOnce : 0u);
    EXPECT_EQ(scene.Pixel(24, 28), c.replyShown ? kOnce : 0u);
  }

  // A reply's dimension text is drawn with the text line type of the call
  // on the parent: a 4-unit stroke is several rows filled, one as a centre
  // line.
  StrokerInUse stroker;
  auto* dim = new qePcbDim();
  auto* text = new qeGfxLabel();
  MakeLabel(*text, "AB", 30, 30, 4);
  dim->SetText(text);
  dim->SetColor(kWhite);
  reply->AddChild(dim);
  for (int textType : {QE_LINE_FILLED, QE_LINE_CENTER}) {
    SCOPED_TRACE(textType);
    Scene scene(40, 40, 1);
    scene.state.DrawReview(*parent, true, QE_LINE_CENTER, textType, false);
    EXPECT_EQ(scene.RowSpan(30, 30) > 0, textType == QE_LINE_FILLED);
  }
}

TEST(RendererGraphics, ReviewCyclesEndAndDrawEachReviewOnce) {
  // No call of the model builds these; a damaged document can. The extra
  // reply entries are taken out again before the reviews are deleted.
  auto extraReplies = [](qePcbReview& r) -> qeContainerVector<qePcbReview*>& {
    return const_cast<qeContainerVector<qePcbReview*>&>(r.GetReplies());
  };
  struct Case {
    const char* name;
    bool followOwner;
    bool selfCycle;
  } cases[] = {
      {"two replies of each other", false, false},
      {"two owners of each other, followed", true, false},
      {"own owner and own reply", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<qePcbReview> a(ReviewWithSquare(2, 10, qeGfxReview::FLAG_REPLY));
    qePcbReview* b = nullptr;
    if (c.selfCycle) {
      a->SetOwner(a.get());
      extraReplies(*a).Add(a.get());
    } else {
      b = ReviewWithSquare(22, 10, qeGfxReview::FLAG_REPLY);
      a->AddChild(b);  // b answers a and a owns it
      a->SetOwner(b);
      extraReplies(*b).Add(a.get());
    }
    Scene scene(40, 40, 1, nullptr, false);
    scene.state.DrawReview(b != nullptr ? *b : *a, true, QE_LINE_FILLED, QE_LINE_FILLED,
                           c.followOwner);
    EXPECT_EQ(scene.Pixel(4, 28), kOnce);
    if (b != nullptr) {
      EXPECT_EQ(scene.Pixel(24, 28), kOnce);
      extraReplies(*b).RemoveAll();
    } else {
      extraReplies(*a).RemoveAt(extraReplies(*a).GetCount() - 1);
    }
  }
}

// ---------------------------------------------------------------- components

namespace {

// A component on a millimetre board: a library component with a placement
// outline w x h about its origin, placed at (20, 20), and the pins added.
struct ComponentScene {
  ComponentScene(double w, double h, int32_t classWord = 0) {
    board.SetUnit(QE_UNIT_MM);
    board.SetDesignKind(0x30000);
    library.SetUnit(QE_UNIT_MM);
    library.SetKind(classWord);
    auto* outline = BoxShape(-w / 2, -h / 2, w / 2, h / 2).release();
    outline->SetLayer(0x1000D001);
    outline->filled = 0;
    library.AddChild(outline);
    component.SetOwner(&board);
    component.SetLibItem(&library);
    component.SetPosition(qePoint(20, 20));
    component.SetRefDes(qeString("U1"));
  }
  void Place() { component.XUpdateBoundBox(); }

  qeLibBoard board;
  qeLibComp library;
  qeInstComp component;
};

}  // namespace

TEST(RendererGraphics, ComponentLabelsRunAlongTheOutlineAndShrinkToFit) {
  struct Case {
    const char* name;
    double w, h;
    const char* text;
    int32_t classWord;
    int32_t angle, height;  // height 0: no label
  } cases[] = {
      // 10 pixels per mm: a 2 x 20 mm outline is 20 x 200 pixels.
      {"tall and narrow, fits", 2, 20, "AB", 0, 90, 20},
      {"tall and narrow, shrunk", 2, 20, "ABCDEFGHIJKL", 0, 90, 16},  // 20 / 12 mm
      {"wide and low", 20, 2, "AB", 0, 0, 20},
      {"class word 0x01000000", 2, 20, "AB", 0x01000000, 0, 0},
      {"class word 0x02000000", 2, 20, "AB", 0x02000000, 90, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComponentScene comp(c.w, c.h, c.classWord);
    comp.component.SetRefDes(qeString(c.text));
    comp.Place();
    Scene scene(400, 400, 10, &comp.board);
    scene.state.DrawComponentLabel(comp.component, kWhite);
    if (c.height == 0) {
      EXPECT_TRUE(scene.engine.outputs.empty());
      continue;
    }
    ASSERT_EQ(scene.engine.outputs.size(), 1u);
    EXPECT_EQ(scene.engine.outputs[0].text, c.text);
    EXPECT_EQ(scene.engine.outputs[0].angle, c.angle);
    EXPECT_EQ(scene.engine.outputs[0].height, c.height);
  }

  // The text is the one the display settings choose.
  ComponentScene comp(20, 2);
  comp.component.SetPartName(qeString("PART"));
  comp.Place();
  Scene scene(400, 400, 10, &comp.board);
  scene.view.display.SetOption(QE_OPT_COMP_LABEL_KIND, 1);
  scene.Begin(&comp.board);
  scene.state.DrawComponentLabel(comp.component, kWhite);
  ASSERT_EQ(scene.engine.outputs.size(), 1u);
  EXPECT_EQ(scene.engine.outputs[0].text, "PART");
}

TEST(RendererGraphics, ShapesOfAComponentAddItsLabelInTheLineColourOrAContrast) {
  struct Case {
    const char* name;
    bool overlay, selected, labelsOn;
    qeColor line;
    uint32_t rgb;  // 1: no label
  } cases[] = {
      {"line colour", false, true, true, kRed, 0xFF0000u},
      {"selected in the overlay, dark line", true, true, true, qeColor(0, 0, 200), 0xFFFFFFu},
      {"selected in the overlay, light line", true, true, true, kGreen, 0x000000u},
      {"overlay, not selected", true, false, true, kGreen, 0x00FF00u},
      {"labels off", false, false, false, kRed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComponentScene comp(20, 2);
    comp.component.SetFlags(c.selected ? qeObjCad::FLAG_SELECTED : 0);
    comp.Place();
    Scene scene(400, 400, 10, &comp.board);
    scene.view.display.SetOption(QE_OPT_COMP_LABEL_ON, c.labelsOn ? 1 : 0);
    qePainterDC supplied(&scene.engine, 400, 400);
    scene.state.Begin(&comp.board, &scene.view,
                      c.overlay ? qeRenderTarget::Supplied(&supplied)
                                : qeRenderTarget::Own(&scene.engine),
                      400, 400, qePoint(), scene.T);
    auto shape = BoxShape(1, 1, 2, 2);
    scene.state.DrawShape(*shape, false, QE_LINE_CENTER, c.line, c.line, scene.T,
                          &comp.component);
    if (c.rgb == 1) {
      EXPECT_TRUE(scene.engine.outputs.empty());
      continue;
    }
    ASSERT_EQ(scene.engine.outputs.size(), 1u);
    EXPECT_EQ(scene.engine.outputs[0].text, "U1");
    EXPECT_EQ(scene.engine.outputs[0].rgb, c.rgb);
  }
}

TEST(RendererGraphics, MovePreviewOfAMirroredPinDrawsThePadOfItsSide) {
  // Layer 1 has a 4 x 4 pad, layer 4094 a 12 x 12 one.
  struct Case {
    const char* name;
    int32_t flipMode;
    bool mirrored;
    bool bottomPad;
  } cases[] = {
      {"unmirrored", qeLibStack::FLIP_SURFACE, false, false},
      {"mirrored, flipping padstack", qeLibStack::FLIP_SURFACE, true, true},
      {"mirrored, padstack that never flips", qeLibStack::FLIP_NONE, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<qeLibPad> small(qeTest::MakePad("S", QE_SHAPE_RECT, 4, 4, QE_UNIT_MM));
    std::unique_ptr<qeLibPad> large(qeTest::MakePad("L", QE_SHAPE_RECT, 12, 12, QE_UNIT_MM));
    std::unique_ptr<qeLibStack> stack(qeTest::MakeStack("P", small.get(), {1}, QE_UNIT_MM));
    stack->AddPad(qeTest::PlacePad(large.get(), 4094));
    stack->SetFlipMode(c.flipMode);
    ComponentScene comp(30, 30);
    qeInstPin* pin = qeTest::MakePin(stack.get(), "N", 20, 20);
    pin->SetMirror(c.mirrored);
    comp.component.AddPin(pin);
    comp.component.SetMirror(c.mirrored);
    comp.Place();
    Scene scene(40, 40, 1, &comp.board);
    scene.state.DrawComponentPreview(comp.component, true, QE_LINE_CENTER, kRed);
    EXPECT_EQ(scene.Pixel(20 + 5, 20), c.bottomPad ? 0xFF0000u : 0u);
    EXPECT_EQ(scene.Pixel(20 + 1, 20), 0xFF0000u);
  }
}

TEST(RendererGraphics, OriginMarkerLeavesOneToThreePixelsOpen) {
  Scene scene(40, 40, 1);
  scene.state.DrawOriginMarker(qePoint(20, 20), kWhite);
  // Pixel (20, 20) is the design point (20, 20) under y up.
  for (int d = 0; d <= 10; ++d) {
    SCOPED_TRACE(d);
    const bool painted = d == 0 || (d >= 4 && d <= 9);
    for (auto [dx, dy] : {std::pair{d, 0}, std::pair{-d, 0}, std::pair{0, d}, std::pair{0, -d}})
      EXPECT_EQ(scene.Pixel(20 + dx, 20 + dy) != 0, painted);
  }
  EXPECT_EQ(scene.Painted(), 1 + 4 * 6);
}
