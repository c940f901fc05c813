// The Excellon interpreter: header, units, format comments, tools, hits
// and routes.
#include <gtest/gtest.h>

#include <string>

#include "geometry/qeUnits.h"
#include "gerber_support.h"
#include "model/qeMgrLayer.h"

using namespace qeLibrary;
using qeTest::GerberBoard;
using qeTest::GerberRun;
using qeTest::Vertices;

TEST(GerberExcellon, HitsByHeaderAndFormat) {
  struct Case {
    const char* name;
    int32_t boardUnit;
    const char* text;
    double diameter, x, y;
    int32_t unitAfter;
  };
  const Case cases[] = {
      {"inch header", QE_UNIT_MIL, "M48\nINCH,TZ\nT1C0.0320\n%\nT1\nX1.0Y2.0\nM30\n", 0.032, 1.0, 2.0, QE_UNIT_INCH},
      {"metric file on an inch board", QE_UNIT_INCH, "M48\nMETRIC\nT1C0.8\n%\nT1\nX25.4Y50.8\nM30\n", 0.8 / 25.4, 1.0, 2.0, QE_UNIT_INCH},
      {"FORMAT 2.4 comment", QE_UNIT_INCH, ";FORMAT: 2.4 / ABSOLUTE\nM48\nINCH\nT1C0.01\n%\nT1\nX12345Y678\nM30\n", 0.01, 1.2345, 0.0678, QE_UNIT_INCH},
      {"FILE_FORMAT=2:4 keeps the factor", QE_UNIT_INCH, ";FILE_FORMAT=2:4\nM48\nINCH\nT1C0.01\n%\nT1\nX12Y6\nM30\n", 0.01, 12, 6, QE_UNIT_INCH},
      {"FORMAT without colon changes nothing", QE_UNIT_INCH, ";FORMAT 2.4\nM48\nINCH\nT1C0.01\n%\nT1\nX12Y6\nM30\n", 0.01, 12, 6, QE_UNIT_INCH},
      {"CRLF and no final line break", QE_UNIT_INCH, "M48\r\nINCH\r\nT1C0.01\r\n%\r\nT1\r\nX3.0Y4.0", 0.01, 3, 4, QE_UNIT_INCH},
      {"canned slot is one hit", QE_UNIT_INCH, "M48\nINCH\nT1C0.01\n%\nT1\nX1Y1G85X2Y1\nM30\n", 0.01, 1, 1, QE_UNIT_INCH},
      {"T0102 defines and selects tool 1", QE_UNIT_INCH, "M48\nINCH\nT0102C0.5\n%\nT0102\nX1.0Y1.0\nM30\n", 0.5, 1, 1, QE_UNIT_INCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GerberBoard b;
    b.board.SetUnit(c.boardUnit);
    {
      GerberRun run(b);
      run.Drill(c.text);
    }
    const auto flashes = b.Flashes();
    ASSERT_EQ(flashes.size(), 1u);
    const auto v = Vertices(flashes[0]->GetOutline());
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0].x, c.x, 1e-9);
    EXPECT_NEAR(v[0].y, c.y, 1e-9);
    ASSERT_NE(flashes[0]->GetAperture(), nullptr);
    EXPECT_NEAR(flashes[0]->GetAperture()->sizeX, c.diameter, 1e-12);
    EXPECT_NEAR(v[0].r, c.diameter / 2, 1e-12);  // a circle flash
    EXPECT_EQ(b.board.GetUnit(), c.unitAfter);
  }
}

TEST(GerberExcellon, IncrementalHeader) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Drill("M48\nINCH\nICI,ON\nT1C0.01\n%\nT1\nX1.0Y1.0\nX1.0Y1.0\nX1.0Y0\nM30\n");
  }
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 3u);
  EXPECT_DOUBLE_EQ(Vertices(flashes[2]->GetOutline())[0].x, 3);
  EXPECT_DOUBLE_EQ(Vertices(flashes[2]->GetOutline())[0].y, 2);
}

TEST(GerberExcellon, RoutesAndArcs) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Drill(
        "M48\nINCH\nT1C0.1\n%\nT1\nG00X0Y0\n"
        "M15\nG01X0Y0\nG01X10Y0\nG01X10Y10\nM16\n"
        "G00X20Y0\nM15\nG02X30Y10A10\nM17\nM30\n");
  }
  const auto routes = b.Polygons();
  ASSERT_EQ(routes.size(), 2u);
  const auto v = Vertices(routes[0]->GetOutline());
  const double want[][2] = {{0, 0}, {0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}};
  ASSERT_EQ(v.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(v[i].x, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(v[i].y, want[i][1]) << i;
  }
  EXPECT_EQ(routes[0]->filled, 0);
  EXPECT_DOUBLE_EQ(routes[0]->width, 0.1);

  const auto arc = Vertices(routes[1]->GetOutline());
  ASSERT_EQ(arc.size(), 3u);
  EXPECT_DOUBLE_EQ(arc[1].r, -10);  // G02 is clockwise
  EXPECT_NEAR(arc[1].x, 30, 1e-9);
  EXPECT_NEAR(arc[1].y, 0, 1e-9);
  EXPECT_TRUE(b.Flashes().empty());
}
