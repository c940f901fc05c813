// RS-274X constructs that other tools write and that change what is drawn:
// arc offsets before the end point, a bare D01, format statements with
// optional fields, step and repeat, clear flashes, apertures with holes,
// full-circle arcs, exposure-off macro primitives and negative images. Each
// fixture is written by hand from the format description; its counts and
// extent are checked against gerbv in gerber_gerbv_test.cpp, its picture by
// the gerbv_png_* tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "gerber_support.h"
#include "model/qeGbrApertureShape.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::GerberBoard;
using qeTest::GerberRun;
using qeTest::ReadFixture;
using qeTest::Vertices;

namespace {

void ExpectVertex(const qeTest::Vertex& v, double x, double y, double r) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
  EXPECT_NEAR(v.r, r, 1e-9);
}

// Even-odd inside test against an outline's straight vertices.
bool Inside(const qePolygon* outline, double x, double y) {
  qeContainerVector<qePoint> ring;
  for (const auto& v : Vertices(outline)) ring.Add(qePoint(v.x, v.y));
  return qeIsPointInPointList(qePoint(x, y), ring, 0, ring.GetCount());
}

// The flash's aperture is one outline with a hole: (cx, 0) lies in the
// hole, (ringX, 0) on the ring.
const qeGbrAperture* ExpectRing(const qeGbrShape* flash, double cx, double ringX) {
  const qeGbrAperture* aperture = flash->GetAperture();
  EXPECT_NE(aperture, nullptr);
  if (aperture == nullptr) return nullptr;
  EXPECT_EQ(aperture->shapes.GetCount(), 1);
  if (aperture->shapes.GetCount() != 1) return aperture;
  const qePolygon* outline = aperture->shapes.GetAt(0)->GetOutline();
  EXPECT_FALSE(Inside(outline, cx, 0));
  EXPECT_TRUE(Inside(outline, ringX, 0));
  return aperture;
}

}  // namespace

TEST(GerberConstructs, ArcOffsetsBeforeTheEndPointKeepTheCentre) {
  GerberBoard b;
  ReadFixture(b, "arc-ij-first.gbr");
  const auto arcs = b.Polygons();
  ASSERT_EQ(arcs.size(), 3u);
  EXPECT_TRUE(b.Draws().empty());  // no arc fell back to a straight draw
  auto v = Vertices(arcs[0]->GetOutline());
  ASSERT_EQ(v.size(), 3u);
  ExpectVertex(v[0], 0, 0, 0);
  ExpectVertex(v[1], 0.5, 0, 0.5);  // counterclockwise about (0.5, 0)
  ExpectVertex(v[2], 1, 0, 0);
  v = Vertices(arcs[1]->GetOutline());
  ASSERT_EQ(v.size(), 3u);
  ExpectVertex(v[1], 2, 0.5, -0.5);  // clockwise about (2, 0.5)
  ExpectVertex(v[2], 2, 1, 0);
  // "G03I5000J0D01*" with no end point: back to the start, the whole circle.
  v = Vertices(arcs[2]->GetOutline());
  ASSERT_EQ(v.size(), 5u);
  ExpectVertex(v[0], 0, 2, 0);
  ExpectVertex(v[1], 0.5, 2, 0.5);
  ExpectVertex(v[2], 1, 2, 0);
  ExpectVertex(v[4], 0, 2, 0);
}

TEST(GerberConstructs, BareD01DrawsADotAtThePen) {
  GerberBoard b;
  ReadFixture(b, "bare-d01.gbr");
  const auto draws = b.Draws();
  ASSERT_EQ(draws.size(), 3u);
  const double at[2][2] = {{0, 0}, {1, 0}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(draws[k]->start.x, at[k][0]);
    EXPECT_DOUBLE_EQ(draws[k]->end.x, at[k][0]);
    EXPECT_DOUBLE_EQ(draws[k]->start.y, draws[k]->end.y);
    EXPECT_DOUBLE_EQ(draws[k]->width, 0.05);
  }
  // The mode stays draw: the next coordinate block is an ordinary draw.
  EXPECT_DOUBLE_EQ(draws[2]->start.y, 0.5);
  EXPECT_DOUBLE_EQ(draws[2]->end.x, 1);
}

TEST(GerberConstructs, FormatStatementsWithOptionalFields) {
  // The three files draw the same: flashes at (0, 0) and (1, 0.5), a draw
  // from (0, 0.5) to (1, 0).
  for (const char* name : {"fs-sequence.gbr", "fs-nozero.gbr", "fs-trailing.gbr"}) {
    SCOPED_TRACE(name);
    qeTest::MsgCapture capture;
    GerberBoard b;
    ReadFixture(b, name);
    const auto flashes = b.Flashes();
    ASSERT_EQ(flashes.size(), 2u);
    const auto second = Vertices(flashes[1]->GetOutline());
    ASSERT_FALSE(second.empty());
    EXPECT_NEAR(second[0].x, 1, 1e-9);
    EXPECT_NEAR(second[0].y, 0.5, 1e-9);
    const auto draws = b.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(draws[0]->start.y, 0.5, 1e-9);
    EXPECT_NEAR(draws[0]->end.x, 1, 1e-9);
    EXPECT_FALSE(capture.Contains("command FS"));
  }
  // Separate X and Y formats, and incremental notation.
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber("%FSLIX23Y35*%\nX1000Y2000D02*\nX1000Y2000D03*\nM02*");
  }
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 1u);
  const auto v = Vertices(flashes[0]->GetOutline());
  EXPECT_NEAR(v[0].x, 2.0, 1e-12);
  EXPECT_NEAR(v[0].y, 0.04, 1e-12);
}

TEST(GerberConstructs, StepAndRepeatCopiesTheBlockOnItsGrid) {
  GerberBoard b;
  ReadFixture(b, "step-repeat.gbr");
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 7u);  // 3 x 2 copies and one after the block
  const auto draws = b.Draws();
  ASSERT_EQ(draws.size(), 6u);
  std::vector<std::pair<double, double>> pads, starts;
  for (const auto* f : flashes) {
    const auto v = Vertices(f->GetOutline());
    pads.emplace_back(v[0].x, v[0].y);
  }
  for (const auto* d : draws) {
    starts.emplace_back(d->start.x, d->start.y);
    // Each copy keeps the trace's own length and direction.
    EXPECT_NEAR(d->end.x - d->start.x, 0.1, 1e-9);
    EXPECT_NEAR(d->end.y - d->start.y, 0.05, 1e-9);
  }
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 3; ++column) {
      const std::pair<double, double> at{column * 0.3, row * 0.2};
      auto near = [&](const std::pair<double, double>& p) {
        return std::fabs(p.first - at.first) < 1e-9 && std::fabs(p.second - at.second) < 1e-9;
      };
      EXPECT_EQ(std::count_if(pads.begin(), pads.end(), near), 1) << column << "," << row;
      EXPECT_EQ(std::count_if(starts.begin(), starts.end(), near), 1) << column << "," << row;
    }
  }
  // The flash after "%SR*%" is drawn once, where the file puts it.
  EXPECT_NEAR(pads.back().first, 1.0, 1e-9);
  EXPECT_NEAR(pads.back().second, 0, 1e-9);
}

TEST(GerberConstructs, ClearFlashesCutTheRegionBeneath) {
  GerberBoard b;
  ReadFixture(b, "clear-flash.gbr");
  EXPECT_TRUE(b.Flashes().empty());  // not dark pads
  const auto regions = b.Polygons();
  ASSERT_EQ(regions.size(), 1u);
  const auto& voids = regions[0]->GetVoids();
  ASSERT_EQ(voids.GetCount(), 2);
  // The round flash's void: a circle of radius 0.02 about (0.25, 0.25).
  const qeRect circle = voids.GetAt(0)->GetBounds();
  EXPECT_NEAR(circle.GetMinX(), 0.23, 1e-9);
  EXPECT_NEAR(circle.GetMaxY(), 0.27, 1e-9);
  // The rectangle's: 0.04 by 0.02 about (0.75, 0.25).
  const qeRect rect = voids.GetAt(1)->GetBounds();
  EXPECT_NEAR(rect.GetMinX(), 0.73, 1e-9);
  EXPECT_NEAR(rect.GetMaxX(), 0.77, 1e-9);
  EXPECT_NEAR(rect.GetMinY(), 0.24, 1e-9);
  EXPECT_NEAR(rect.GetMaxY(), 0.26, 1e-9);

  // A clear flash over no dark region leaves nothing.
  GerberBoard empty;
  {
    GerberRun run(empty);
    run.Gerber("%FSLAX24Y24*%\n%ADD10C,0.1*%\n%LPC*%\nD10*\nX0Y0D03*\nM02*");
  }
  EXPECT_TRUE(empty.Flashes().empty());
  EXPECT_TRUE(empty.Polygons().empty());
}

TEST(GerberConstructs, AperturesWithAHoleFlashAsRings) {
  GerberBoard b;
  ReadFixture(b, "hole-apertures.gbr");
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 4u);
  // Per flash: its centre (in the hole), a point in the ring, and the
  // aperture's own box, which the hole does not change.
  struct Case {
    double cx, ringX, halfW;
  };
  const Case cases[] = {{0, 0.022, 0.03}, {0.1, 0.125, 0.03}, {0.2, 0.235, 0.04}, {0.3, 0.33, 0.035}};
  for (size_t k = 0; k < flashes.size(); ++k) {
    SCOPED_TRACE(k);
    const qeGbrAperture* aperture = ExpectRing(flashes[k], cases[k].cx, cases[k].ringX);
    if (aperture != nullptr) {
      EXPECT_NEAR(aperture->maxX - aperture->minX, 2 * cases[k].halfW, 2e-3);
    }
  }
  // A hole as large as the aperture leaves the aperture solid.
  GerberBoard solid;
  {
    GerberRun run(solid);
    run.Gerber("%FSLAX24Y24*%\n%ADD10C,0.02X0.05*%\nD10*\nX0Y0D03*\nM02*");
  }
  ASSERT_EQ(solid.Flashes().size(), 1u);
  EXPECT_TRUE(solid.Flashes()[0]->IsCircle());
}

TEST(GerberConstructs, MultiQuadrantArcOfAFullTurnIsACircle) {
  GerberBoard b;
  ReadFixture(b, "full-circle.gbr");
  const auto arcs = b.Polygons();
  ASSERT_EQ(arcs.size(), 2u);
  const double centres[2] = {0.5, 2.5}, signs[2] = {1, -1};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const auto v = Vertices(arcs[k]->GetOutline());
    ASSERT_EQ(v.size(), 5u);
    ExpectVertex(v[1], centres[k], 0.5, 0.5 * signs[k]);
    ExpectVertex(v[2], 2 * centres[k] - (centres[k] + 0.5), 0.5, 0);  // the opposite point
    ExpectVertex(v[3], centres[k], 0.5, 0.5 * signs[k]);
    ExpectVertex(v[4], centres[k] + 0.5, 0.5, 0);
  }
  EXPECT_NEAR(b.board.GetBoundBox().GetMaxX() - b.board.GetBoundBox().GetMinX(), 3.01, 1e-6);

  // Ends ten micro-inches apart: nearly a whole turn the long way round, a
  // sliver the short way.
  struct Case {
    const char* name;
    const char* direction;
    size_t vertices;
  };
  const Case cases[] = {{"counterclockwise, end just behind", "G03", 5}, {"clockwise, end just ahead", "G02", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GerberBoard near;
    {
      GerberRun run(near);
      run.Gerber(std::string("%FSLAX26Y26*%\n%ADD10C,0.01*%\nD10*\nG75*\n") + c.direction +
                 "*\nX1000000Y500000D02*\nX1000000Y499990I-500000J0D01*\nM02*");
    }
    ASSERT_EQ(near.Polygons().size(), 1u);
    const auto v = Vertices(near.Polygons()[0]->GetOutline());
    ASSERT_EQ(v.size(), c.vertices);
    if (c.vertices == 5) ExpectVertex(v[2], 0, 0.5, 0);
    EXPECT_NEAR(v.back().y, 0.49999, 1e-12);
  }

  // The circle as pcb 1.6 writes a silkscreen's round outline: G75 and G03
  // in one block with the offsets and the end a thousandth behind the start
  // (gerbv's cslk example). Both codes count: the arc turns counterclockwise
  // nearly all the way round, not a sliver the other way.
  GerberBoard silk;
  {
    GerberRun run(silk);
    run.Gerber("%FSLAX23Y23*%\n%MOIN*%\n%ADD16C,0.010*%\nG01*\n"
               "G54D16*X3550Y1700D02*G75G03I150J0X3550Y1701D01*G01*\nM02*\n");
  }
  ASSERT_EQ(silk.Polygons().size(), 1u);
  const auto circle = Vertices(silk.Polygons()[0]->GetOutline());
  ASSERT_EQ(circle.size(), 3u);
  EXPECT_NEAR(circle[1].x, 3.7, 1e-9);
  EXPECT_NEAR(circle[1].y, 1.7, 1e-9);
  EXPECT_GT(circle[1].r, 0.15);  // counterclockwise, the radius to the end
  const qeRect& box = silk.board.GetBoundBox();
  EXPECT_NEAR(box.GetMinX(), 3.545, 1e-5);
  EXPECT_NEAR(box.GetMaxX(), 3.855, 1e-5);
}

TEST(GerberConstructs, ExposureOffPrimitivesClearTheMacro) {
  GerberBoard b;
  ReadFixture(b, "macro-exposure.gbr");
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 2u);
  struct Case {
    double cx, ringX;
  };
  const Case cases[] = {{0, 0.022}, {0.1, 0.14}};
  for (size_t k = 0; k < flashes.size(); ++k) {
    SCOPED_TRACE(k);
    ExpectRing(flashes[k], cases[k].cx, cases[k].ringX);  // the cleared primitive is cut out
  }
  // A cut that no earlier primitive holds whole (the gaps across a ring,
  // or nothing at all under it) stays a shape of its own that clears.
  GerberBoard across;
  {
    GerberRun run(across);
    run.Gerber("%FSLAX24Y24*%\n%AMGAP*1,1,0.1,0,0*1,0,0.06,0,0*21,0,0.12,0.02,0,0,0*%\n%AMOFF*1,0,0.5,0,0*%\n"
               "%ADD10GAP*%\n%ADD11OFF*%\nD10*\nX0Y0D03*\nD11*\nX1Y1D03*\nM02*");
  }
  ASSERT_EQ(across.Flashes().size(), 2u);
  const auto& gap = across.Flashes()[0]->GetAperture()->shapes;
  ASSERT_EQ(gap.GetCount(), 2);  // the ring, and the bar across it
  EXPECT_FALSE(gap.GetAt(0)->IsClear());
  EXPECT_TRUE(gap.GetAt(1)->IsClear());
  const auto& off = across.Flashes()[1]->GetAperture()->shapes;
  ASSERT_EQ(off.GetCount(), 1);
  EXPECT_TRUE(off.GetAt(0)->IsClear());
}

TEST(GerberConstructs, NegativeImageClearsADarkField) {
  GerberBoard b;
  ReadFixture(b, "negative-image.gbr");
  EXPECT_TRUE(b.Flashes().empty());
  EXPECT_TRUE(b.Draws().empty());
  const auto regions = b.Polygons();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_NE(regions[0]->filled, 0);
  EXPECT_EQ(regions[0]->GetVoids().GetCount(), 3);  // two pads and the trace
  // The field covers the objects: -0.025 .. 1.025 by -0.025 .. 0.525.
  const qeRect box = regions[0]->GetOutline()->GetBounds();
  EXPECT_NEAR(box.GetMinX(), -0.025, 1e-9);
  EXPECT_NEAR(box.GetMaxY(), 0.525, 1e-9);
}
