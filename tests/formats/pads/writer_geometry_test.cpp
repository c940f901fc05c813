// The writer's pieces (levels, keywords, arcs, clean-up, grouped decal
// copper and keep-outs) and pads (shapes, stacks, vias, size limits).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "formats/pads/qePcbTransUtilPAD.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "model/library_fixtures.h"
#include "model/qeLibPad.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace qeTest {
namespace {

// Copies the text into a std::string so that the gtest comparisons below go by content and a
// failure prints readable text.
std::string S(const qeString& s) { return static_cast<const char*>(s); }

// A converter of a 4-layer board from another source, in mils.
struct Converter : qePcbTransUtilPAD {
  // The tests build one of these before they convert anything. Most conversions below are not
  // handed the converter, yet their results follow its settings, and PadShapes finds their trace
  // in its mapShapeDone.
  explicit Converter(int32_t kind = 0x30000) {
    nKind = kind;
    // Four layers is why the bottom layer 4094 comes out as level 4 in the drawing cases below.
    nMaxLayer = 4;
    nVersion = QE_PADS_V9_4;
    mapLayerLevel[2u] = 2;
    mapLayerLevel[3u] = 3;
    mapLayerLevel[0x10002001u] = 26;
    mapLayerLevel[0u] = kNoLevel;
    MakeCurrent();
  }
};

// Adds the points in the order given and closes nothing by itself: a closed outline has to repeat
// its first point at the end, and the tests use that to tell open from closed.
qePolygon Poly(std::initializer_list<qePoint> points) {
  qePolygon p;
  for (const qePoint& v : points) p.AddPoint(v, true);
  return p;
}

// The radius r gives a point its role. A lone point with a radius is a circle about that point;
// between two others it is the centre of an arc, clockwise when r is negative. Zero means a plain
// corner.
qePoint P(double x, double y, double r = 0) { return qePoint(x, y, 0, r); }

// Runs one outline through ConvertPolygon with the defaults most cases share. At the default scale
// one mil becomes 38100 units, so the fixed width of 10 is expected as 381000. The request only
// points at the outline and the local transform, which both live until the conversion has
// returned.
std::unique_ptr<qePadsPiece> Convert(const qePolygon& outline, int32_t kind, int32_t layer, bool filled = true,
                                     const char* letters = "", bool closedCopper = true, double scale = 38100) {
  qeTransform t;
  t.Scale(scale);
  qePadsPieceRequest r;
  r.pOutline = &outline;
  r.nKind = kind;
  r.nLayer = layer;
  r.strRestrict = letters;
  r.bFilled = filled;
  r.bClosedCopper = closedCopper;
  r.pTransform = &t;
  r.dWidth = 10;
  auto piece = std::make_unique<qePadsPiece>();
  piece->ConvertPolygon(r);
  return piece;
}

// The same layer gives different levels by mode: layer 1 is -2 in mode 8, 0 in mode 7 and 1 in
// mode 0. Inner layer 3 gets its level 3 in mode 8, while layer 7, which has no entry in
// mapLayerLevel, gives 1005.
TEST(PadsWriterPieces, LevelModes) {
  Converter u;
  struct Case {
    uint32_t layer;
    int32_t mode;
    int32_t level;
  } cases[] = {
      {1, 8, -2},
      {4095, 8, -1},
      {4094, 8, 0},
      {3, 8, 3},
      {7, 8, 1005},
      {0x11001, 1, 1},
      {0x10014ffe, 1, -1},
      {0x10013fff, 1, -2},
      {0x10013005, 1, 5},
      {1, 7, 0},
      {0, 0, 0},
      {1, 0, 1},
      {4094, 0, 4},
      {4095, 0, -2},
      {0x10001000, 0, 0},
      {0x10002001, 0, 26},
      {0x10002ffe, 0, 1005},
  };
  for (const Case& c : cases)
    EXPECT_EQ(u.MapLevel(c.layer, c.mode), c.level) << std::hex << c.layer << " mode " << std::dec << c.mode;
}

// The keyword depends on the outline's form, its kind, its layer, whether it is filled and the
// restriction letters. Letters turn an outline of kind 0 into a keep-out, except on the board
// layer 0x10001000, where "RC" still gives CLOSED. Filled closed copper and pours lose their
// width, since the outline already encloses the area; their cut-outs keep it.
TEST(PadsWriterPieces, KeywordsAndLevels) {
  Converter u;
  const qePolygon circle = Poly({P(100, 200, 5)});
  // Closed because the last point equals the first. The next outline has the same three corners
  // without the repeat and counts as open.
  const qePolygon closed = Poly({P(0, 0), P(10, 0), P(10, 10), P(0, 0)});
  const qePolygon open = Poly({P(0, 0), P(10, 0), P(10, 10)});
  struct Case {
    const char* name;
    const qePolygon* outline;
    int32_t kind;
    int32_t layer;
    bool filled;
    const char* letters;
    bool closedCopper;
    const char* keyword;
    int32_t level;
    double width;
  } cases[] = {
      {"copper circle", &circle, 1005, 1, true, "", true, "COPCIR", 1, 381000},
      {"copper open", &open, 1005, 1, true, "", true, "COPOPN", 1, 381000},
      {"copper closed, width cleared", &closed, 1005, 2, true, "", true, "COPCLS", 2, 0},
      {"copper circle, not closed copper", &circle, 1005, 1, true, "", false, "COPOPN", 1, 381000},
      {"copper cut-out circle", &circle, 1005, 1, false, "", true, "CIRCUT", 1, 381000},
      {"copper cut-out", &closed, 1005, 1, false, "", true, "COPCUT", 1, 381000},
      {"pour circle", &circle, 0x01020411, 1, true, "", true, "CIRCLE", 1, 381000},
      {"pour open", &open, 0x01020411, 1, true, "", true, "SEG", 1, 381000},
      {"pour closed, width cleared", &closed, 0x01020411, 1, true, "", true, "POLY", 1, 0},
      {"pour void", &closed, 0x01020411, 1, false, "", true, "CUTOUT", 1, 381000},
      {"board outline", &closed, 0, 0x10001000, true, "RC", true, "CLOSED", 0, 381000},
      {"board cut-out", &closed, 0, 0x10001005, false, "", true, "BRDCLS", 0, 381000},
      {"board circle cut-out", &circle, 0, 0x10001000, false, "", true, "BRDCIR", 0, 381000},
      {"drawing open", &open, 0x01020103, 0x10002001, true, "", true, "OPEN", 26, 381000},
      {"drawing circle", &circle, 0, 4094, true, "", true, "CIRCLE", 4, 381000},
      {"keep-out on the bottom", &closed, 0, 4094, true, "RC", true, "KPTCLS", -1, 381000},
      {"keep-out circle", &circle, 0, 0x10013001, true, "P", true, "KPTCIR", 1, 381000},
      {"no level", &closed, 0, 0x10002ffe, true, "", true, "CLOSED", 1005, 381000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto piece = Convert(*c.outline, c.kind, c.layer, c.filled, c.letters, c.closedCopper);
    EXPECT_EQ(S(piece->strType), c.keyword);
    EXPECT_EQ(piece->nLevel, c.level);
    EXPECT_DOUBLE_EQ(piece->dWidth, c.width);
  }
  // The circle: two corners on its horizontal diameter.
  auto piece = Convert(circle, 0, 1);
  ASSERT_EQ(piece->vecCorner.GetCount(), 2);
  EXPECT_DOUBLE_EQ(piece->vecCorner.GetAt(0)->dX, 3619500);
  EXPECT_DOUBLE_EQ(piece->vecCorner.GetAt(0)->dY, 7620000);
  EXPECT_DOUBLE_EQ(piece->vecCorner.GetAt(1)->dX, 4000500);
  EXPECT_DOUBLE_EQ(piece->vecCorner.GetAt(1)->dY, 7620000);
  // A PADS design keeps the width of filled polygons.
  Converter pads(0x40000);
  EXPECT_DOUBLE_EQ(Convert(closed, 0x01020411, 1)->dWidth, 381000);
}

// An arc keeps three corners: start, centre, end. The middle one holds the centre together with
// the angles. From (10, 0) about the origin the start angle is 0 and the sweep positive; from (0,
// 10) clockwise it starts near 90 and the sweep is negative.
TEST(PadsWriterPieces, QuarterArcs) {
  Converter u;
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
    bool clockwise;
    // The expected angles are a hair under 90. EXPECT_DOUBLE_EQ allows only 4 units in the last
    // place, so writing 90 here would fail.
    double begin, sweep;
  } cases[] = {
      {"counter-clockwise", 10, 0, 0, 10, false, 0, 89.99999007607968},
      {"clockwise", 0, 10, 10, 0, true, 89.99999007607968, -89.99999007607968},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qePolygon arc = Poly({P(c.x0, c.y0), P(0, 0, c.clockwise ? -10 : 10), P(c.x1, c.y1)});
    // Scale 1 keeps the coordinates as given, so the radius can be compared with 10 directly.
    auto piece = Convert(arc, 0, 1, true, "", true, 1);
    ASSERT_EQ(piece->vecCorner.GetCount(), 3);
    const qePadsCorner* a = piece->vecCorner.GetAt(1);
    EXPECT_TRUE(a->bArc);
    EXPECT_EQ(a->bFlag, c.clockwise);
    EXPECT_DOUBLE_EQ(a->dStartAngle, c.begin);
    EXPECT_DOUBLE_EQ(a->dSweepAngle, c.sweep);
    EXPECT_DOUBLE_EQ(a->dRadius, 10);
    EXPECT_NEAR(a->dX, 0, 1e-5);
    EXPECT_NEAR(a->dY, 0, 1e-5);
  }
}

TEST(PadsWriterPieces, ArcCornersThatCannotBeArcs) {
  Converter u;
  qePadsPiece piece;
  // Fills the corner list by hand, since these cases need arc flags in places that are set
  // directly rather than through ConvertPolygon.
  auto add = [&](double x, double y, bool arc) {
    auto* c = new qePadsCorner();
    c->dX = x;
    c->dY = y;
    c->bArc = arc;
    piece.vecCorner.Add(c);
  };
  // An arc is worked out from the corner before it and the one after it; the first corner has none
  // before it, so there is nothing to measure an angle from.
  add(0, 0, true);  // an arc flag on the first corner keeps zero angles
  add(10, 0, false);
  // A sweep of 0.04 degrees about (0, 0) is dropped.
  add(0, 0, true);
  add(10 * std::cos(0.04 * M_PI / 180), 10 * std::sin(0.04 * M_PI / 180), false);
  piece.ConvertArcs();
  // Four corners went in. The tiny arc costs one of them, and what now stands at index 2 carries
  // no arc flag.
  ASSERT_EQ(piece.vecCorner.GetCount(), 3);
  EXPECT_TRUE(piece.vecCorner.GetAt(0)->bArc);
  EXPECT_EQ(piece.vecCorner.GetAt(0)->dStartAngle, 0);
  EXPECT_EQ(piece.vecCorner.GetAt(0)->dSweepAngle, 0);
  EXPECT_FALSE(piece.vecCorner.GetAt(2)->bArc);
}

// Builds a piece straight from corner coordinates, with no scaling and no conversion. The caller
// repeats the first point if the piece should end where it began.
std::unique_ptr<qePadsPiece> Closed(std::initializer_list<std::pair<double, double>> points, double width) {
  auto piece = std::make_unique<qePadsPiece>();
  piece->strType = "CLOSED";
  piece->dWidth = width;
  for (const auto& [x, y] : points) {
    auto* c = new qePadsCorner();
    c->dX = x;
    c->dY = y;
    piece->vecCorner.Add(c);
  }
  return piece;
}

// Writes the corners as one string so that a whole outline is compared at once. The int casts cut
// off fractions, so differences below one unit do not show.
std::string Corners(const qePadsPiece& piece) {
  std::string s;
  for (int32_t i = 0; i < piece.vecCorner.GetCount(); ++i)
    s += "(" + std::to_string(int(piece.vecCorner.GetAt(i)->dX)) + "," +
         std::to_string(int(piece.vecCorner.GetAt(i)->dY)) + ")";
  return s;
}

// In the first case the edge from (2,100) to (0,98) is about 2.83 long, under the width of 5. Its
// neighbours run along y = 100 and x = 0, which meet at (0,100), and that point replaces both
// ends. In the second case the neighbours of the edge from (50,100) to (48,100) both lie on y =
// 100 and have no single crossing, so (50,100) goes and (48,100) stays.
TEST(PadsWriterPieces, ShortEdgesInClosedPieces) {
  struct Case {
    const char* name;
    std::unique_ptr<qePadsPiece> piece;
    const char* after;
  };
  Case cases[] = {
      {"a cut corner is squared", Closed({{0, 0}, {100, 0}, {100, 100}, {2, 100}, {0, 98}, {0, 0}}, 5),
       "(0,0)(100,0)(100,100)(0,100)(0,0)"},
      {"neighbours parallel: the corner stays",
       Closed({{0, 0}, {100, 0}, {100, 100}, {50, 100}, {48, 100}, {0, 100}, {0, 0}}, 5),
       "(0,0)(100,0)(100,100)(48,100)(0,100)(0,0)"},
      {"nothing short", Closed({{0, 0}, {100, 0}, {100, 100}, {0, 0}}, 5), "(0,0)(100,0)(100,100)(0,0)"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.piece->RemoveShortEdges();
    EXPECT_EQ(Corners(*c.piece), c.after);
  }
  // A square piece and a crossing one.
  auto square = Closed({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1);
  EXPECT_TRUE(square->IsConvex());
  EXPECT_FALSE(square->IsSelfIntersecting());
  // The edges (0,0)-(100,100) and (100,0)-(0,100) cross at (50,50).
  auto bow = Closed({{0, 0}, {100, 100}, {100, 0}, {0, 100}, {0, 0}}, 1);
  EXPECT_FALSE(bow->IsConvex());
  EXPECT_TRUE(bow->IsSelfIntersecting());
}

TEST(PadsWriterPieces, TwoCornerPieces) {
  Converter u;
  qePadsPiece line;
  // The scale applies to the end points and to the width: 100 * 38100 = 3810000, 0.5 * 38100 =
  // 19050 and 10 * 38100 = 381000.
  line.SetLine(38100, 0, 0, 100, 0.5, 10, 4094);
  EXPECT_EQ(S(line.strType), "OPEN");
  EXPECT_EQ(line.nLevel, 4);
  EXPECT_DOUBLE_EQ(line.dWidth, 381000);
  EXPECT_EQ(Corners(line), "(0,0)(3810000,19050)");
  // A point: itself and the point 0.00067 mm to its right.
  qePadsPiece point;
  // The second corner lies 1005 units to the right: 0.00067 mm / 0.0254 mm per mil * 38100. The
  // keyword stays empty, so it has to be set separately.
  point.SetBasePoint(38100, qePoint(1, 2), QE_UNIT_MIL);
  EXPECT_EQ(Corners(point), "(38100,76200)(39105,76200)");
  EXPECT_TRUE(point.strType.IsEmpty());
}

// A copper shape: a 100 mil square with two square voids.
std::unique_ptr<qeGfxShape> CopperWithVoids() {
  auto shape = std::make_unique<qeGfxShape>();
  auto* outline = new qePolygon(Poly({P(0, 0), P(100, 0), P(100, 100), P(0, 100), P(0, 0)}));
  shape->SetOutline(outline);
  shape->AddVoid(new qePolygon(Poly({P(10, 10), P(30, 10), P(30, 30), P(10, 30), P(10, 10)})));
  shape->AddVoid(new qePolygon(Poly({P(60, 60), P(80, 60), P(80, 80), P(60, 80), P(60, 60)})));
  return shape;
}

// Grouped output puts the outline and its cut-outs between two TAG pieces; the merged form is a
// single outline with the voids worked into it. At V9.4 the letter P alone suppresses the copper
// without a report, P with another letter writes it and reports the placement keep-out, and at
// V9.5 P does neither.
TEST(PadsWriterPieces, DecalCopperByVersion) {
  const auto shape = CopperWithVoids();
  qeTransform t;
  t.Scale(38100);
  struct Case {
    const char* name;
    int32_t version;
    const char* letters;
    std::vector<std::string> keywords;
    bool merged, skipped;
  } cases[] = {
      {"V9.4 groups with TAG", QE_PADS_V9_4, "", {"TAG", "COPCLS", "COPCUT", "COPCUT", "TAG"}, false, false},
      {"V2005.2 merges", QE_PADS_V2005_2, "", {"COPCLS"}, true, false},
      {"only P at V9.4: nothing", QE_PADS_V9_4, "P", {}, false, false},
      {"PR at V9.4: written, reported", QE_PADS_V9_4, "PR", {"TAG", "COPCLS", "COPCUT", "COPCUT", "TAG"}, false, true},
      {"P at V9.5 stays", QE_PADS_V9_5, "P", {"TAG", "COPCLS", "COPCUT", "COPCUT", "TAG"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Converter u;
    u.nVersion = c.version;
    // A new capture for each case keeps the reports of one case from satisfying the checks of the
    // next.
    MsgCapture msgs;
    qeContainerVector<qePadsPiece*> pieces;
    u.ConvertDecalCopper(shape.get(), 1, 3, true, qeString("DEC"), qeString(c.letters), t, 0, pieces);
    std::vector<std::string> keywords;
    for (int32_t i = 0; i < pieces.GetCount(); ++i) keywords.push_back(S(pieces.GetAt(i)->strType));
    EXPECT_EQ(keywords, c.keywords);
    // Only the grouped cases have a TAG at both ends. The opening one carries the pin number and
    // the copper's level, the closing one level 0.
    if (c.keywords.size() == 5) {
      EXPECT_EQ(S(pieces.GetAt(0)->strPin), "3");
      EXPECT_EQ(pieces.GetAt(0)->nLevel, 1);
      EXPECT_EQ(pieces.GetAt(4)->nLevel, 0);
    }
    // The outline alone has 5 corners, counting the repeated first one, so more than 5 shows that
    // the voids were joined into it.
    if (c.merged) {
      EXPECT_GT(pieces.GetAt(0)->vecCorner.GetCount(), 5);
    }
    EXPECT_EQ(msgs.Contains("merge polygon. DEC"), c.merged);
    EXPECT_EQ(msgs.Contains("Keepoutline(place)"), c.skipped);
    qePadsDeleteAll(pieces);
  }
}

// At V9.4 the P is taken out of "PR" and reported, and the keep-out is still written with R. The
// two voids add no pieces of their own, hence the count of one.
TEST(PadsWriterPieces, DecalKeepoutKeepsTheOtherLetters) {
  const auto shape = CopperWithVoids();
  qeTransform t;
  t.Scale(38100);
  Converter u;
  MsgCapture msgs;
  qeContainerVector<qePadsPiece*> pieces;
  u.ConvertDecalKeepout(shape.get(), 0x10013001, qeString("DEC"), qeString("PR"), t, 0, pieces);
  ASSERT_EQ(pieces.GetCount(), 1);
  EXPECT_EQ(S(pieces.GetAt(0)->strType), "KPTCLS");
  EXPECT_EQ(S(pieces.GetAt(0)->strRestrict), "R");
  EXPECT_EQ(pieces.GetAt(0)->nLevel, 1);
  EXPECT_TRUE(msgs.Contains("Keepoutline(place)"));
  qePadsDeleteAll(pieces);
}

// ------------------------------------------------------------ pads

TEST(PadsWriterPads, PadShapes) {
  struct Case {
    const char* name;
    int32_t kind;
    double w, h;
    double angle;
    double x;  // offset from the stack centre
    bool via;
    const char* shape;
    double size, length, finger;
  } cases[] = {
      {"oblong in a via", QE_SHAPE_OBLONG, 60, 30, 0, 0, true, "R", 30, 0, 0},
      {"oblong in a decal", QE_SHAPE_OBLONG, 60, 30, 0, 0, false, "OF", 30, 60, 0},
      {"square turned 45 degrees", QE_SHAPE_RECT, 40, 40, 45, 0, false, "RF", 40, 40, 45},
      {"square", QE_SHAPE_RECT, 40, 40, 0, 0, false, "S", 40, 0, 0},
      {"tall rectangle", QE_SHAPE_RECT, 20, 50, 0, 0, false, "RF", 20, 50, 90},
      {"circle", QE_SHAPE_CIRCLE, 30, 30, 0, 0, false, "R", 30, 0, 0},
      {"offset falls back to drill + 1500", QE_SHAPE_CIRCLE, 30, 30, 0, 5, false, "R", 35 + 1500.0 / 38100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Converter u;
    std::unique_ptr<qeLibPad> lib(MakePad("P", c.kind, c.w, c.h));
    // Declared after the library pad so that the placement, which refers to it, is destroyed
    // first.
    std::unique_ptr<qeInstPad> entry(PlacePad(lib.get(), 1, c.x, 0));
    entry->SetAngle(c.angle);
    qePadsPad pad;
    // The drill is passed in output units, 35 * 38100 = 1333500. The offset case therefore expects
    // 1333500 + 1500 = 1335000 as its size.
    pad.Convert(entry.get(), c.via, 0, 35 * 38100, 0, 0, 38100);
    EXPECT_EQ(S(pad.strShape), c.shape);
    EXPECT_EQ(pad.nLevel, -2);
    EXPECT_NEAR(pad.dSize, c.size * 38100, 1e-6);
    EXPECT_NEAR(pad.dFingerLength, c.length * 38100, 1e-6);
    EXPECT_DOUBLE_EQ(pad.dFingerAngle, c.finger);
    // The offset pad takes the fallback size and its shape is not marked as done; the centred
    // shapes are.
    EXPECT_EQ(u.mapShapeDone.Contains(lib->GetShapes().GetAt(0)), c.x == 0);
  }
}

// With equal flags the pads trade places: the bottom square goes to level -2 and the top circle to
// level 0. With different flags each stays on its own side.
TEST(PadsWriterPads, SideFlagsExchangeTopAndBottom) {
  for (const bool same : {false, true}) {
    SCOPED_TRACE(same ? "flags equal" : "flags differ");
    Converter u;
    std::unique_ptr<qeLibPad> top(MakePad("T", QE_SHAPE_CIRCLE, 30, 30));
    std::unique_ptr<qeLibPad> bottom(MakePad("B", QE_SHAPE_RECT, 50, 50));
    qeLibStack stack;
    stack.AddPad(PlacePad(top.get(), 1));
    stack.AddPad(PlacePad(bottom.get(), 4094));
    qePadsStackRequest request;
    request.pStack = &stack;
    request.strName = "1";
    request.bSide1 = false;
    request.bSide2 = !same;
    request.dScale = 38100;
    qePadsStack out;
    out.Convert(request);
    ASSERT_EQ(out.vecPad.GetCount(), 3);
    EXPECT_EQ(out.vecPad.GetAt(0)->nLevel, -2);
    EXPECT_EQ(S(out.vecPad.GetAt(0)->strShape), same ? "S" : "R");
    EXPECT_EQ(out.vecPad.GetAt(1)->nLevel, -1);
    // The stack has no inner pad, yet level -1 is still written, with size 0, so the three basic
    // levels are present in the order -2, -1, 0.
    EXPECT_EQ(out.vecPad.GetAt(1)->dSize, 0);
    EXPECT_EQ(out.vecPad.GetAt(2)->nLevel, 0);
    EXPECT_EQ(S(out.vecPad.GetAt(2)->strShape), same ? "R" : "S");
  }
}

TEST(PadsWriterPads, ViaDrillBeyondAThousandMilIsClamped) {
  Converter u;
  std::unique_ptr<qeLibPad> pad(MakePad("P", QE_SHAPE_CIRCLE, 1300, 1300));
  auto* hole = new qeLibHole();
  hole->SetUnit(QE_UNIT_MIL);
  hole->size = qeSize(1200, 1200);  // 1.2 inch
  qeLibStack stack;
  stack.SetUnit(QE_UNIT_MIL);
  for (int32_t layer : {1, 4095, 4094}) stack.AddPad(PlacePad(pad.get(), layer));
  auto* holeEntry = new qeInstHole();
  holeEntry->SetLibItem(hole);
  stack.SetHole(holeEntry);
  MsgCapture msgs;
  qePadsVia via;
  qeString name("BIG VIA");
  // The conversion still succeeds when sizes are cut down. It also changes the caller's name in
  // place, turning the space into an underscore, and the report uses the changed name.
  EXPECT_TRUE(via.Convert(&stack, name, 0, 0, false));
  EXPECT_EQ(S(name), "BIG_VIA");
  // The drill of 1200 mil would be 45720000; it is held at 1000 * 38100 = 38100000. The 1300 mil
  // pad comes out as 19050000, which is 500 mil.
  EXPECT_DOUBLE_EQ(via.dDrill, 38100000);
  ASSERT_EQ(via.vecPad.GetCount(), 3);
  EXPECT_DOUBLE_EQ(via.vecPad.GetAt(0)->dSize, 19050000);
  EXPECT_TRUE(msgs.Contains("Over range via size BIG_VIA"));
  delete hole;
}

TEST(PadsWriterPads, DuplicateLevelReportedOnceFirstPadKept) {
  Converter u;
  u.mapLayerLevel[0x10006001u] = 2;  // a mask pad that maps onto inner level 2
  std::unique_ptr<qeLibPad> round(MakePad("R", QE_SHAPE_CIRCLE, 30, 30));
  std::unique_ptr<qeLibPad> square(MakePad("S", QE_SHAPE_RECT, 40, 40));
  qeLibStack stack;
  for (int32_t layer : {1, 4095, 4094}) stack.AddPad(PlacePad(round.get(), layer));
  // The order of these two matters: the circle on layer 2 reaches level 2 first, so it is kept and
  // the square that maps there later is the one reported.
  stack.AddPad(PlacePad(round.get(), 2));
  stack.AddPad(PlacePad(square.get(), 0x10006001));
  MsgCapture msgs;
  qePadsVia via;
  qeString name("V");
  via.Convert(&stack, name, 0, 0, false);
  // Layers 1, 4095 and 4094 fill the first three places, and level 2 follows once, at index 3.
  ASSERT_EQ(via.vecPad.GetCount(), 4);
  EXPECT_EQ(via.vecPad.GetAt(3)->nLevel, 2);
  EXPECT_EQ(S(via.vecPad.GetAt(3)->strShape), "R");
  // Contains would not tell one report from two, so the matching messages are counted.
  int reported = 0;
  for (const Report& r : msgs.reports())
    reported += r.message.find("Already converted this pad of layer") != std::string::npos;
  EXPECT_EQ(reported, 1);
}

}  // namespace
}  // namespace qeTest
