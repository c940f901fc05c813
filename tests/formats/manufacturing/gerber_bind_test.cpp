// Bind: clear draws and regions become voids of the dark regions around
// them, on their own layer only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gerber_support.h"

using namespace qeLibrary;
using qeTest::GerberBoard;
using qeTest::GerberRun;
using qeTest::Vertices;

namespace {

const char* kDarkSquare = "G36*\nX0Y0D02*\nX100Y0D01*\nX100Y100D01*\nX0Y100D01*\nX0Y0D01*\nG37*\n";
const char* kClearSquare = "%LPC*%\nG36*\nX40Y40D02*\nX60Y40D01*\nX60Y60D01*\nX40Y60D01*\nX40Y40D01*\nG37*\n";

}  // namespace

TEST(GerberBind, ClearObjectsCutDarkRegions) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> voids;  // per polygon on the board, in order
  };
  const Case cases[] = {
      {"no clear object", std::string(kDarkSquare) + "M02*", {0}},
      {"clear square inside a dark region", std::string(kDarkSquare) + kClearSquare + "M02*", {1}},
      {"clear square inside two dark regions", std::string(kDarkSquare) + kDarkSquare + kClearSquare + "M02*", {1, 1}},
      {"clear square inside an unfilled arc path",
       "G75*\nG03*\nX100Y50D02*\nX100Y50I-50J0D01*\n" + std::string(kClearSquare) + "M02*", {0}},
      {"clear square outside", std::string(kDarkSquare) +
           "%LPC*%\nG36*\nX200Y200D02*\nX210Y200D01*\nX210Y210D01*\nG37*\nM02*", {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GerberBoard b;
    {
      GerberRun run(b);
      run.Gerber(c.text);
    }
    const auto polygons = b.Polygons();
    ASSERT_EQ(polygons.size(), c.voids.size());
    for (size_t i = 0; i < polygons.size(); ++i)
      EXPECT_EQ(polygons[i]->GetVoids().GetCount(), c.voids[i]) << i;
  }
  // The void carries the clear square's vertices, in each dark region the
  // square lies in (one region's void is the clear square's own outline,
  // the other's a copy of it).
  for (int dark : {1, 2}) {
    SCOPED_TRACE(dark);
    GerberBoard b;
    {
      GerberRun run(b);
      run.Gerber(std::string(kDarkSquare) + (dark == 2 ? kDarkSquare : "") + kClearSquare + "M02*");
    }
    ASSERT_EQ(b.Polygons().size(), static_cast<size_t>(dark));
    for (const auto* region : b.Polygons()) {
      ASSERT_EQ(region->GetVoids().GetCount(), 1);
      const auto hole = Vertices(region->GetVoids().GetAt(0));
      ASSERT_EQ(hole.size(), 5u);
      EXPECT_DOUBLE_EQ(hole[1].x, 60);
      EXPECT_DOUBLE_EQ(hole[2].y, 60);
      const qeRect box = region->GetVoids().GetAt(0)->GetBounds();
      EXPECT_DOUBLE_EQ(box.GetMinX(), 40);
      EXPECT_DOUBLE_EQ(box.GetMaxY(), 60);
    }
  }
}

TEST(GerberBind, ClearSquareOnAnotherLayerCutsNothing) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber(std::string(kDarkSquare) + "M02*", 1);
    run.Gerber(std::string(kClearSquare) + "M02*", 2);
  }
  ASSERT_EQ(b.Polygons().size(), 1u);
  EXPECT_EQ(b.Polygons()[0]->GetVoids().GetCount(), 0);
}

TEST(GerberBind, ClearDrawOutline) {
  std::vector<qePoint> points;
  qePcbParserGBR::XBuildLineOutline(1, qePoint(0, 0), qePoint(10, 0), points);
  ASSERT_EQ(points.size(), 23u);
  auto near = [](const qePoint& p, double x, double y) {
    return std::abs(p.x - x) < 1e-9 && std::abs(p.y - y) < 1e-9;
  };
  EXPECT_TRUE(near(points.front(), 10, -1));
  EXPECT_TRUE(near(points[5], 11, 0));  // 270 + 5 x 18 = 360
  EXPECT_TRUE(near(points[10], 10, 1));
  EXPECT_TRUE(near(points[11], 0, 1));
  EXPECT_TRUE(near(points[16], -1, 0));
  EXPECT_TRUE(near(points[21], 0, -1));
  EXPECT_TRUE(near(points.back(), 10, -1));

  // Vertical: starts on the upper end's right side.
  qePcbParserGBR::XBuildLineOutline(1, qePoint(0, 0), qePoint(0, 10), points);
  EXPECT_TRUE(near(points.front(), 1, 10));
  EXPECT_LE(points.size(), 25u);

  // A clear draw inside a dark region becomes that outline as a void.
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber(std::string(kDarkSquare) + "%ADD10C,2*%\nG54D10*\n%LPC*%\nX20Y50D02*\nX30Y50D01*\nM02*");
  }
  ASSERT_EQ(b.Polygons().size(), 1u);
  ASSERT_EQ(b.Polygons()[0]->GetVoids().GetCount(), 1);
  EXPECT_EQ(b.Polygons()[0]->GetVoids().GetAt(0)->GetCount(), 23);
  EXPECT_TRUE(b.Draws().empty());
}

// Many regions: each clear square finds the dark square it lies in and the
// pour under all of them, wherever it lies on the board, and a clear square
// in the gap between dark squares cuts only the pour.
TEST(GerberBind, ClearObjectsAmongManyRegions) {
  constexpr int kSide = 40;  // 1600 dark squares of 10 at a pitch of 20
  auto square = [](int x, int y, int size) {
    return "G36*\nX" + std::to_string(x) + "Y" + std::to_string(y) + "D02*\nX" + std::to_string(x + size) + "Y" +
           std::to_string(y) + "D01*\nX" + std::to_string(x + size) + "Y" + std::to_string(y + size) + "D01*\nX" +
           std::to_string(x) + "Y" + std::to_string(y + size) + "D01*\nX" + std::to_string(x) + "Y" +
           std::to_string(y) + "D01*\nG37*\n";
  };
  std::string text = square(-5, -5, kSide * 20 + 10);  // the pour
  for (int j = 0; j < kSide; ++j)
    for (int i = 0; i < kSide; ++i) text += square(i * 20, j * 20, 10);
  text += "%LPC*%\n";
  std::vector<int32_t> expected(1 + kSide * kSide, 0);
  int32_t clears = 0;
  // Inside the squares on the diagonal, the first row and the last column
  // (a square met twice is cut twice).
  for (int k = 0; k < kSide; ++k) {
    for (const auto& [i, j] : {std::pair{k, k}, std::pair{k, 0}, std::pair{kSide - 1, k}}) {
      text += square(i * 20 + 2, j * 20 + 3, 5);
      ++expected[1 + j * kSide + i];
      ++clears;
    }
  }
  // In gaps between squares: only the pour.
  text += square(12, 12, 5) + square(kSide * 20 - 8, 300, 6);
  clears += 2;
  expected[0] = clears;
  text += "M02*";
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber(text);
  }
  const auto polygons = b.Polygons();
  ASSERT_EQ(polygons.size(), expected.size());
  for (size_t n = 0; n < polygons.size(); ++n) EXPECT_EQ(polygons[n]->GetVoids().GetCount(), expected[n]) << n;
}

// The board's box after each file is the merge of every child's box in
// board order, whether the file began on an empty board or beside the
// objects of earlier files (a negative image's dark field included).
TEST(GerberBind, BoardBoxMergesEveryChild) {
  const std::vector<std::string> files = {
      "%FSLAX24Y24*%\n%ADD10C,0.01*%\nG54D10*\nX0Y0D02*\nX10000Y5000D01*\nX-5000Y2500D03*\nM02*",
      "%FSLAX24Y24*%\n%IPNEG*%\n%ADD11R,0.2X0.1*%\nD11*\nX30000Y-20000D03*\nM02*",
      std::string("%FSLAX24Y24*%\n") + kDarkSquare + kClearSquare + "M02*"};
  GerberBoard b;
  GerberRun run(b);
  for (size_t k = 0; k < files.size(); ++k) {
    SCOPED_TRACE(k);
    run.Gerber(files[k], static_cast<int32_t>(k + 1));
    qeRect merged;
    const auto& children = b.board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i)
      if (children.GetAt(i) != nullptr) merged.Merge(children.GetAt(i)->GetBoundBox());
    const qeRect& box = b.board.GetBoundBox();
    EXPECT_GT(box.GetMaxX() - box.GetMinX(), 0);
    EXPECT_EQ(std::memcmp(&box, &merged, sizeof box), 0)
        << box.x1 << " " << box.y1 << " " << box.x2 << " " << box.y2;
  }
}
