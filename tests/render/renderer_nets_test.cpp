// Golden pixels and labels of the conductive-object drawers: the one-pixel
// rule for tiny objects, net-name labels and their overlay form, arcs and
// traces that draw nothing, copper fills and Gerber flashes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "geometry/qePolygon.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrShape.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbLayer.h"
#include "render/qeRenderer.h"
#include "renderer_support.h"

using namespace qeLibrary;

namespace {

const qeColor kWhite(255, 255, 255);

// A view whose stack-up maps layer 1 to 3 and leaves the rest unmapped.
class StackupView : public qeTest::FakeView {
 public:
  int32_t GetMappedLayer(uint32_t id) const override { return id == 1 ? 3 : 0; }
};

// A state on a width x height bitmap at 1 pixel per unit, y up, drawing
// opaquely; `overlay` draws into a supplied painter as the selection
// overlay does.
struct NetScene {
  NetScene(int32_t width, int32_t height, bool overlay = false, qeLibBoard* board = nullptr)
      : T(qeTest::DesignToPixel(1, height)) {
    view.viewRect = qeRect(0, 0, width, height);
    view.display.SetOption(QE_OPT_NET_LABEL_ON, 1);
    if (overlay) supplied = std::make_unique<qePainterDC>(&engine, width, height);
    Begin(width, height, board);
  }
  void Begin(int32_t width, int32_t height, qeLibBoard* board) {
    const qeRenderTarget target =
        supplied ? qeRenderTarget::Supplied(supplied.get()) : qeRenderTarget::Own(&engine);
    state.Begin(board, &view, target, width, height, qePoint(), T);
    state.GetPainter()->SetAlpha(255);
  }
  std::string Picture() const { return qeTest::Picture(*state.GetPainter()); }
  int Painted() const { return qeTest::CountPainted(*state.GetPainter()); }
  std::string Label() const { return engine.outputs.empty() ? "" : engine.outputs.front().text; }

  StackupView view;
  qeTest::RecordingEngine engine;
  std::unique_ptr<qePainterDC> supplied;
  qeTransform T;
  qeRenderer state;
};

std::unique_ptr<qeNetSeg> Segment(const qePoint& s, const qePoint& e, double width,
                                  int32_t layer = 1) {
  auto seg = std::make_unique<qeNetSeg>();
  seg->start = s;
  seg->end = e;
  seg->width = width;
  seg->SetLayer(layer);
  seg->SetNetName(qeString("GND"));
  seg->XUpdateBoundBox();
  return seg;
}

qePolygon* Poly(std::initializer_list<qePoint> points) {
  auto* p = new qePolygon();
  for (const qePoint& q : points) p->AddPoint(q, true);
  p->UpdateBounds();
  return p;
}

}  // namespace

TEST(RendererNets, ObjectsUnderTwoPixelsAreOnePixelAtTheirStart) {
  struct Case {
    const char* name;
    double dx, dy, width;
    int lineType;
    int painted;
  } cases[] = {
      {"1.9 box both ways", 1.0, 1.0, 0.9, QE_LINE_FILLED, 1},
      {"1.9 long centre line", 1.9, 0, 0, QE_LINE_CENTER, 1},
      {"2.0 long centre line is a line", 2.0, 0, 0, QE_LINE_CENTER, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetScene scene(12, 12);
    scene.view.display.SetOption(QE_OPT_NET_LABEL_ON, 1);
    // The box is (length + width) both ways.
    auto seg = Segment(qePoint(4.5, 4.5), qePoint(4.5 + c.dx, 4.5 + c.dy), c.width);
    scene.state.DrawSegment(*seg, c.lineType, kWhite, scene.T);
    EXPECT_EQ(scene.Painted(), c.painted);
    EXPECT_NE(scene.state.GetPainter()->GetPixel(4, 7), 0u);  // design (4.5, 4.5)
    EXPECT_TRUE(scene.engine.outputs.empty());
  }

  // A Gerber draw follows the same rule.
  NetScene scene(12, 12);
  qeGbrLine draw;
  draw.start = qePoint(4.5, 4.5);
  draw.end = qePoint(5.5, 4.5);
  draw.SetBoundBox(qeRect(4.5, 4.5, 6.4, 6.4));
  scene.state.DrawGerberLine(draw, QE_LINE_FILLED, kWhite, scene.T);
  EXPECT_EQ(scene.Painted(), 1);
}

TEST(RendererNets, NetNameLabelFromFourteenPixelsAndItsOverlayForm) {
  struct Case {
    const char* name;
    double width;
    int32_t layer;
    uint32_t flags;
    bool overlay;
    uint32_t labelOn, labelKind;
    std::string label;
  } cases[] = {
      {"14.0 wide", 14.0, 1, 0, false, 1, 0, "GND"},
      {"13.9 wide", 13.9, 1, 0, false, 1, 0, ""},
      {"labels off", 20.0, 1, 0, false, 0, 0, ""},
      {"label text is not the net name", 20.0, 1, 0, false, 1, 1, ""},
      {"selected, not overlay", 20.0, 1, 1, false, 1, 0, "GND"},
      {"overlay, plain", 20.0, 1, 0, true, 1, 0, "GND"},
      {"overlay, selected, mapped layer", 20.0, 1, 1, true, 1, 0, "(L3) : GND"},
      {"overlay, highlighted, unmapped layer", 20.0, 2, 2, true, 1, 0, "(L2) : GND"},
      {"overlay, selected, bottom", 20.0, 4094, 1, true, 1, 0, "(L2) : GND"},
  };
  qeLibBoard board;
  auto* layers = new qeMgrLayer();
  for (int32_t id : {1, 4094}) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    layers->AddLayer(layer);
  }
  board.SetLayerManager(layers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetScene scene(300, 60, c.overlay);
    scene.view.display.SetOption(QE_OPT_NET_LABEL_ON, c.labelOn);
    scene.view.display.SetOption(QE_OPT_NET_LABEL_KIND, c.labelKind);
    scene.Begin(300, 60, &board);
    auto seg = Segment(qePoint(20, 30), qePoint(280, 30), c.width, c.layer);
    seg->SetFlags(c.flags);
    scene.state.DrawSegment(*seg, QE_LINE_FILLED, qeColor(0, 0, 200), scene.T);
    EXPECT_EQ(scene.Label(), c.label);
  }
  delete layers;
}

TEST(RendererNets, ClosedArcsAndTracesOfWidthZeroDrawNothing) {
  struct Case {
    const char* name;
    double endDx;
    bool drawn;
  } cases[] = {{"ends 8e-5 apart", 8e-5, false}, {"ends 1e-3 apart", 1e-3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetScene scene(40, 40);
    qeNetSegArc arc;
    arc.start = qePoint(30, 20);
    arc.end = qePoint(30 + c.endDx, 20);
    arc.SetCenter(qePoint(20, 20, 0, 10));
    arc.width = 2;
    arc.XUpdateBoundBox();
    scene.state.DrawSegmentArc(arc, QE_LINE_FILLED, kWhite, scene.T);
    // A near-closed arc drawn at all is (almost) a full ring.
    EXPECT_EQ(scene.Painted() > 0, c.drawn);
  }

  for (double width : {0.0, 3.0}) {
    SCOPED_TRACE(width);
    NetScene scene(40, 40);
    qeNetTrace trace;
    trace.AddPoint(qePoint(5, 20), true);
    trace.AddPoint(qePoint(35, 20), true);
    trace.UpdateBounds();
    trace.SetWidth(width);
    scene.state.DrawTrace(trace, QE_LINE_FILLED, kWhite, scene.T);
    EXPECT_EQ(scene.Painted() > 0, width > 0);
  }
}

namespace {

// A fill over (2, 2)-(18, 18) with one net shape (2, 2)-(18, 18) and one
// hatch line across it.
std::unique_ptr<qeNetFill> SquareFill(int32_t shapeFilled) {
  auto fill = std::make_unique<qeNetFill>();
  fill->SetOutline(Poly({{2, 2}, {18, 2}, {18, 18}, {2, 18}, {2, 2}}));
  auto* shape = new qeNetShape();
  shape->SetOutline(Poly({{4, 4}, {16, 4}, {16, 16}, {4, 16}, {4, 4}}));
  shape->filled = shapeFilled;
  fill->AddShape(shape);
  auto* hatch = new qeNetHatch();
  auto* line = new qeGfxLine();
  line->start = qePoint(3, 10);
  line->end = qePoint(19, 10);
  line->width = 1;
  hatch->AddLine(line);
  fill->SetHatch(hatch);
  return fill;
}

}  // namespace

TEST(RendererNets, FillOutlineOptionAndBoardStationUnfilledShapes) {
  struct Case {
    const char* name;
    uint32_t outlineOnly;
    int32_t designKind;
    int32_t shapeFilled;
    bool outerFrame, shapeInside, hatch;
  } cases[] = {
      {"outline option: the fill's outline only", 1, 0, 1, true, false, false},
      {"filled shape and hatching", 0, 0, 1, false, true, true},
      {"unfilled shape on another design", 0, 0, 0, false, false, true},
      {"unfilled shape on BoardStation skipped", 0, 0x20000, 0, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeLibBoard board;
    board.SetDesignKind(c.designKind);
    NetScene scene(20, 20);
    scene.view.display.SetOption(QE_OPT_PICK_BY_OUTLINE, c.outlineOnly);
    scene.Begin(20, 20, &board);
    auto fill = SquareFill(c.shapeFilled);
    scene.state.DrawFill(*fill, true, QE_LINE_FILLED, kWhite, scene.T);
    const qePainterDC& dc = *scene.state.GetPainter();
    EXPECT_EQ(dc.GetPixel(2, 10) != 0, c.outerFrame);   // the fill's own left edge
    EXPECT_EQ(dc.GetPixel(7, 7) != 0, c.shapeInside);  // inside the net shape, off the hatch
    EXPECT_EQ(dc.GetPixel(17, 10) != 0, c.hatch);      // hatch end outside the net shape
  }
  // The unfilled shape's outline is drawn except on BoardStation designs.
  for (int32_t kind : {0, 0x20000}) {
    qeLibBoard board;
    board.SetDesignKind(kind);
    NetScene scene(20, 20);
    scene.Begin(20, 20, &board);
    auto fill = SquareFill(0);
    fill->SetHatch(nullptr);
    scene.state.DrawFill(*fill, true, QE_LINE_FILLED, kWhite, scene.T);
    EXPECT_EQ(scene.Painted() > 0, kind == 0) << kind;
  }
}

// A pour that was never flooded (its outline, no copper, ties or hatch)
// shows its edge, never its inside; once it holds anything, the edge goes.
TEST(RendererNets, UnfloodedPourShowsItsEdge) {
  for (bool flooded : {false, true}) {
    SCOPED_TRACE(flooded);
    qeLibBoard board;
    NetScene scene(20, 20);
    scene.Begin(20, 20, &board);
    auto fill = SquareFill(1);
    fill->SetHatch(nullptr);
    if (!flooded) {
      auto empty = std::make_unique<qeNetFill>();
      empty->SetOutline(fill->GetOutline()->Clone());
      fill = std::move(empty);
    }
    scene.state.DrawFill(*fill, true, QE_LINE_FILLED, kWhite, scene.T);
    const qePainterDC& dc = *scene.state.GetPainter();
    EXPECT_EQ(dc.GetPixel(2, 10) != 0, !flooded);   // the pour's left edge
    EXPECT_EQ(dc.GetPixel(10, 2) != 0, !flooded);   // a horizontal edge
    EXPECT_EQ(dc.GetPixel(10, 10) != 0, flooded);   // inside: copper only when poured
  }
}

// The outline is four one-pixel lines on the rectangle's edges; the filled
// flash covers the pixels a polygon of the same rectangle fills (its last
// row and column not), so a flash 6 x 4 pixels paints 6 x 4, not 7 x 5 as
// a fill of both corners would; one far under a pixel still paints one.
TEST(RendererNets, RectangularFlashOutlineIsFourOnePixelLines) {
  struct Case {
    const char* name;
    bool filled;
    double sizeX, sizeY, x, y;
    const char* picture;
  } cases[] = {
      {"outline", false, 6, 4, 5, 4,
       "..........\n"
       "..........\n"
       "..#######.\n"
       "..#.....#.\n"
       "..#.....#.\n"
       "..#.....#.\n"
       "..#######.\n"
       "..........\n"},
      {"filled", true, 6, 4, 5, 4,
       "..........\n"
       "..........\n"
       "..######..\n"
       "..######..\n"
       "..######..\n"
       "..######..\n"
       "..........\n"
       "..........\n"},
      {"filled, odd size off the grid", true, 3, 1, 4.6, 2.5,
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "...###....\n"
       "..........\n"
       "..........\n"},
      {"filled, under a pixel", true, 0.2, 0.2, 7.5, 6.5,
       "..........\n"
       ".......#..\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeGbrAperture aperture;
    aperture.kind = qeGbrAperture::KIND_RECTANGLE;
    aperture.sizeX = c.sizeX;
    aperture.sizeY = c.sizeY;
    NetScene scene(10, 8);
    qeGbrShape flash;
    flash.SetAperture(&aperture);
    flash.SetOutline(Poly({{c.x, c.y}}));
    scene.state.DrawGerberFlash(flash, c.filled, QE_LINE_FILLED, kWhite, scene.T);
    EXPECT_EQ(scene.Picture(), c.picture);
  }
}

// Gerber strokes of a round aperture and round and obround flashes, drawn
// filled, paint the pixels whose centres they cover (the picture on film):
// a 2.66-pixel stroke is 2 or 3 pixels wide as it lies, the same across as
// along (the thick line of half-width 1 painted one row across and two
// columns along), and not moved up and left by truncated ends; a flash
// under a pixel keeps the pixels nearest its centre. (Pictures: pixel y is
// 8 less the design y.)
TEST(RendererNets, GerberStrokesAndFlashesPaintThePixelsTheirFilmCovers) {
  struct Case {
    const char* name;
    qePoint start, end;  // a draw; a flash when `kind` is set
    double width;
    int32_t kind;
    double sizeX, sizeY;
    const char* picture;
  } cases[] = {
      {"across, round ends reaching out of the picture", {1.2, 4.4}, {8.8, 4.4}, 2.66, 0, 0, 0,
       "..........\n"
       "..........\n"
       "##########\n"
       "##########\n"
       "##########\n"
       "..........\n"
       "..........\n"
       "..........\n"},
      {"across, between pixel centres", {2.5, 4}, {7.5, 4}, 2.66, 0, 0, 0,
       "..........\n"
       "..........\n"
       "..........\n"
       ".########.\n"
       ".########.\n"
       "..........\n"
       "..........\n"
       "..........\n"},
      {"along, a pixel centre on its middle", {4.5, 0.8}, {4.5, 7.2}, 2.66, 0, 0, 0,
       "...###....\n"
       "...###....\n"
       "...###....\n"
       "...###....\n"
       "...###....\n"
       "...###....\n"
       "...###....\n"
       "...###....\n"},
      {"a dot of the aperture", {4.9, 3.9}, {4.9, 3.9}, 3.2, 0, 0, 0,
       "..........\n"
       "..........\n"
       "..........\n"
       "...###....\n"
       "...###....\n"
       "....##....\n"
       "..........\n"
       "..........\n"},
      {"circle flash", {4.9, 3.9}, {}, 0, qeGbrAperture::KIND_CIRCLE, 3.2, 3.2,
       "..........\n"
       "..........\n"
       "..........\n"
       "...###....\n"
       "...###....\n"
       "....##....\n"
       "..........\n"
       "..........\n"},
      {"circle flash under a pixel", {5, 4}, {}, 0, qeGbrAperture::KIND_CIRCLE, 0.3, 0.3,
       "..........\n"
       "..........\n"
       "..........\n"
       "....##....\n"
       "....##....\n"
       "..........\n"
       "..........\n"
       "..........\n"},
      {"obround flash", {5, 4.5}, {}, 0, qeGbrAperture::KIND_OBROUND, 7, 2,
       "..........\n"
       "..........\n"
       "..#####...\n"
       ".#######..\n"
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NetScene scene(10, 8);
    if (c.kind == 0) {
      qeGbrLine draw;
      draw.start = c.start;
      draw.end = c.end;
      draw.width = c.width;
      draw.style = QE_END_ROUND;
      draw.SetBoundBox(qeRect(std::min(c.start.x, c.end.x) - c.width / 2, std::min(c.start.y, c.end.y) - c.width / 2,
                              std::max(c.start.x, c.end.x) + c.width / 2, std::max(c.start.y, c.end.y) + c.width / 2));
      scene.state.DrawGerberLine(draw, QE_LINE_FILLED, kWhite, scene.T);
    } else {
      qeGbrAperture aperture;
      aperture.kind = c.kind;
      aperture.sizeX = c.sizeX;
      aperture.sizeY = c.sizeY;
      qeGbrShape flash;
      flash.SetAperture(&aperture);
      flash.SetOutline(Poly({{c.start.x, c.start.y, 0, c.sizeX / 2}}));
      if (c.kind == qeGbrAperture::KIND_OBROUND)
        flash.SetOutline(Poly({{c.start.x - c.sizeX / 2, c.start.y - c.sizeY / 2},
                               {c.start.x + c.sizeX / 2, c.start.y - c.sizeY / 2},
                               {c.start.x + c.sizeX / 2, c.start.y + c.sizeY / 2},
                               {c.start.x - c.sizeX / 2, c.start.y + c.sizeY / 2}}));
      scene.state.DrawGerberFlash(flash, true, QE_LINE_FILLED, kWhite, scene.T);
    }
    EXPECT_EQ(scene.Picture(), c.picture);
  }
}
