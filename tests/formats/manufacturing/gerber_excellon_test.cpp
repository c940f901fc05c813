// The Excellon interpreter: header, units, format comments, tools, hits
// and routes.
#include <gtest/gtest.h>

#include <string>

#include "geometry/qeUnits.h"
#include "gerber_support.h"
#include "model/qeMgrLayer.h"
#include "support/file_bytes.h"

using namespace qeLibrary;
using qeTest::GerberBoard;
using qeTest::GerberRun;
using qeTest::Vertices;

// Each row drills one hole on a fresh board, so the single flash shows how the header and format
// comments were read. A failed ASSERT ends the whole test, so the rows after it do not run.
TEST(GerberExcellon, HitsByHeaderAndFormat) {
  struct Case {
    const char* name;
    int32_t boardUnit;
    const char* text;
    // Expected values are in the unit the board has after the run, not the file's: a 0.8 mm tool
    // on an inch board is written as 0.8 / 25.4.
    double diameter, x, y;
    // In these rows a mil board ends up in inches, while inch and mm boards keep their unit
    // whatever the file uses.
    int32_t unitAfter;
  };
  // Rows without a decimal point test where the point falls. With INCH,TZ the digits count from
  // the right: X3070 in 2.4 is 3070 / 10000 = 0.307. With INCH,LZ they count from the left: X0307
  // fills up to 030700, which is 3.07, and Y-01 is -1.
  const Case cases[] = {
      {"inch header", QE_UNIT_MIL, "M48\nINCH,TZ\nT1C0.0320\n%\nT1\nX1.0Y2.0\nM30\n", 0.032, 1.0, 2.0, QE_UNIT_INCH},
      {"metric file on an inch board", QE_UNIT_INCH, "M48\nMETRIC\nT1C0.8\n%\nT1\nX25.4Y50.8\nM30\n", 0.8 / 25.4, 1.0, 2.0, QE_UNIT_INCH},
      {"FORMAT 2.4 comment", QE_UNIT_INCH, ";FORMAT: 2.4 / ABSOLUTE\nM48\nINCH\nT1C0.01\n%\nT1\nX12345Y678\nM30\n", 0.01, 1.2345, 0.0678, QE_UNIT_INCH},
      {"FILE_FORMAT=3:3 gives the digits", QE_UNIT_INCH, ";FILE_FORMAT=3:3\nM48\nINCH\nT1C0.01\n%\nT1\nX12Y6\nM30\n", 0.01, 0.012, 0.006, QE_UNIT_INCH},
      {"FORMAT without colon: the unit's 2.4", QE_UNIT_INCH, ";FORMAT 2.4\nM48\nINCH\nT1C0.01\n%\nT1\nX12Y6\nM30\n", 0.01, 0.0012, 0.0006, QE_UNIT_INCH},
      {"INCH,TZ: leading zeros left out", QE_UNIT_INCH, "M48\nINCH,TZ\nT1C0.01\n%\nT1\nX3070Y-2010\nM30\n", 0.01, 0.307, -0.201, QE_UNIT_INCH},
      {"INCH,LZ: trailing zeros left out", QE_UNIT_INCH, "M48\nINCH,LZ\nT1C0.01\n%\nT1\nX0307Y-01\nM30\n", 0.01, 3.07, -1, QE_UNIT_INCH},
      {"METRIC: 3.3", QE_UNIT_MM, "M48\nMETRIC\nT1C0.8\n%\nT1\nX12000Y500\nM30\n", 0.8, 12, 0.5, QE_UNIT_MM},
      {"METRIC,LZ", QE_UNIT_MM, "M48\nMETRIC,LZ\nT1C0.8\n%\nT1\nX012Y00005\nM30\n", 0.8, 12, 0.05, QE_UNIT_MM},
      {"M72 in the body: inch 2.4", QE_UNIT_MIL, "M72\nM48\nT1C0.01\n%\nT1\nX23268Y17868\nM30\n", 0.01, 2.3268, 1.7868, QE_UNIT_INCH},
      {"no unit: whole numbers", QE_UNIT_INCH, "M48\nT1C0.01\n%\nT1\nX12Y6\nM30\n", 0.01, 12, 6, QE_UNIT_INCH},
      {"CRLF and no final line break", QE_UNIT_INCH, "M48\r\nINCH\r\nT1C0.01\r\n%\r\nT1\r\nX3.0Y4.0", 0.01, 3, 4, QE_UNIT_INCH},
      {"T0102 defines and selects tool 1", QE_UNIT_INCH, "M48\nINCH\nT0102C0.5\n%\nT0102\nX1.0Y1.0\nM30\n", 0.5, 1, 1, QE_UNIT_INCH},
      {"M72 inside the header: inch 2.4", QE_UNIT_MM, "M48\nM72\nT01C0.035\n%\nT01\nX10000Y20000\nM30\n", 0.035 * 25.4, 25.4, 50.8, QE_UNIT_MM},
      {"M71 after the tools scales them too", QE_UNIT_INCH, "M48\nT01C.864\n%\nM71\nT01\nX40500Y6270\nM30\n", 0.864 / 25.4, 40.5 / 25.4, 6.27 / 25.4, QE_UNIT_INCH},
      {"no header: a tool in the body, inch 2.4", QE_UNIT_MIL, "%\r\nT1C0.028F200S100\r\nX002250Y002300\r\nM30\r\n", 0.028, 0.225, 0.23, QE_UNIT_INCH},
      {"a body tool leaves the header's diameter", QE_UNIT_INCH, "M48\nINCH\nT1C0.02\n%\nT1C0.05\nX1.0Y1.0\nM30\n", 0.02, 1, 1, QE_UNIT_INCH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GerberBoard b;
    // The unit must be set before the run, because the reader's results depend on it and the run
    // itself may change it.
    b.board.SetUnit(c.boardUnit);
    {
      GerberRun run(b);
      run.Drill(c.text);
    }
    const auto flashes = b.Flashes();
    ASSERT_EQ(flashes.size(), 1u);
    const auto v = Vertices(flashes[0]->GetOutline());
    // A round hole's outline is one vertex: the centre in x and y, the radius in r. The size check
    // also guards the v[0] reads below.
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
    // With ICI,ON each hit is a step from the one before: x goes 1, 2, 3 and y goes 1, 2, 2. Read
    // as absolute, the last hit would be at (1, 0).
    run.Drill("M48\nINCH\nICI,ON\nT1C0.01\n%\nT1\nX1.0Y1.0\nX1.0Y1.0\nX1.0Y0\nM30\n");
  }
  const auto flashes = b.Flashes();
  ASSERT_EQ(flashes.size(), 3u);
  EXPECT_DOUBLE_EQ(Vertices(flashes[2]->GetOutline())[0].x, 3);
  EXPECT_DOUBLE_EQ(Vertices(flashes[2]->GetOutline())[0].y, 2);
}

// The G01 and G02 moves between M15 and M16 or M17 become one unfilled polygon per route, stroked
// at the tool's width.
TEST(GerberExcellon, RoutesAndArcs) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Drill(
        "M48\nINCH\nT1C0.1\n%\nT1\nG00X0Y0\n"
        "M15\nG01X0Y0\nG01X10.0Y0\nG01X10.0Y10.0\nM16\n"
        "G00X20.0Y0\nM15\nG02X30.0Y10.0A10.0\nM17\nM30\n");
  }
  const auto routes = b.Polygons();
  ASSERT_EQ(routes.size(), 2u);
  const auto v = Vertices(routes[0]->GetOutline());
  // The list reads as the start and end of three G01 moves, so inner corners come twice. The first
  // move goes from (0, 0) to itself, which is why the origin stands three times.
  const double want[][2] = {{0, 0}, {0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}};
  ASSERT_EQ(v.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(v[i].x, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(v[i].y, want[i][1]) << i;
  }
  EXPECT_EQ(routes[0]->filled, 0);
  EXPECT_DOUBLE_EQ(routes[0]->width, 0.1);

  const auto arc = Vertices(routes[1]->GetOutline());
  // An arc is stored as start, centre and end, with the signed radius on the centre vertex. Two
  // centres lie 10 from both (20, 0) and (30, 10); turning clockwise by a quarter picks (30, 0),
  // not (20, 10).
  ASSERT_EQ(arc.size(), 3u);
  EXPECT_DOUBLE_EQ(arc[1].r, -10);  // G02 is clockwise
  EXPECT_NEAR(arc[1].x, 30, 1e-9);
  EXPECT_NEAR(arc[1].y, 0, 1e-9);
  EXPECT_TRUE(b.Flashes().empty());
}

TEST(GerberExcellon, CannedSlotIsAStrokeOfTheToolsWidth) {
  GerberBoard b;
  {
    GerberRun run(b);
    run.Drill(qeTest::Load(qeTest::DataPath("gerber/slot.drl")));
  }
  ASSERT_EQ(b.Flashes().size(), 1u);  // the plain hit before the slots
  const auto slots = b.Draws();
  ASSERT_EQ(slots.size(), 2u);
  // Start x, start y, end x, end y: one horizontal slot and one vertical.
  const double want[2][4] = {{0.1, 0.1, 0.5, 0.1}, {0.2, 0.3, 0.2, 0.6}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(slots[k]->start.x, want[k][0], 1e-12);
    EXPECT_NEAR(slots[k]->start.y, want[k][1], 1e-12);
    EXPECT_NEAR(slots[k]->end.x, want[k][2], 1e-12);
    EXPECT_NEAR(slots[k]->end.y, want[k][3], 1e-12);
    EXPECT_DOUBLE_EQ(slots[k]->width, 0.02);
  }
  // Incremental coordinates: the end is relative to the start.
  GerberBoard inc;
  {
    GerberRun run(inc);
    // The slot starts at (1, 1), and the G85 part adds (2, 0) to that, giving (3, 1).
    run.Drill("M48\nINCH\nICI,ON\nT1C0.01\n%\nT1\nX1.0Y1.0G85X2.0Y0\nM30\n");
  }
  ASSERT_EQ(inc.Draws().size(), 1u);
  EXPECT_DOUBLE_EQ(inc.Draws()[0]->end.x, 3.0);
  EXPECT_DOUBLE_EQ(inc.Draws()[0]->end.y, 1.0);
}

// Drill files as three layout tools wrote them (gerbv's examples), checked
// hole by hole where their own copper puts the pads: a file without a header
// whose tools are defined in the body, tools listed before the file's M71,
// and ";FILE_FORMAT=2:3" with INCH,LZ (leading zeros kept, trailing ones
// left out: X0152 is 01.52).
TEST(GerberExcellon, ThirdPartyDrillFiles) {
  // A hole to probe, by its position in the board's list of flashes, with values in inches.
  struct Hit {
    size_t index;
    double x, y, diameter;
  };
  struct Case {
    const char* file;
    int32_t boardUnit;
    size_t hits;
    Hit probe[3];
  };
  // Turns the metric file's own numbers into the inches its board uses.
  const double mm = 1 / 25.4;
  const Case cases[] = {
      {"thruhole.tap", QE_UNIT_MIL, 13, {{0, 0.225, 0.23, 0.028}, {9, 1.0, 0.22, 0.034}, {12, 1.0, 0.52, 0.039}}},
      {"ThruHolePlated.ncd", QE_UNIT_INCH, 94,
       {{0, 40.5 * mm, 6.27 * mm, 0.864 * mm}, {1, 40.5 * mm, 3.73 * mm, 0.864 * mm}, {93, 76.461 * mm, 73.5 * mm, 1.956 * mm}}},
      {"SE_SG_IF_V2.TXT", QE_UNIT_INCH, 427, {{0, 1.52, 0.455, 0.012}, {1, 3.035, 1.66, 0.012}, {2, 3.13, 1.865, 0.012}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GerberBoard b;
    b.board.SetUnit(c.boardUnit);
    qeTest::ReadFixture(b, c.file);
    const auto flashes = b.Flashes();
    // Must stop the test on a wrong count, since the probes below index the list directly, up to
    // 93 of 94 holes.
    ASSERT_EQ(flashes.size(), c.hits);
    for (const Hit& h : c.probe) {
      SCOPED_TRACE(h.index);
      const auto v = Vertices(flashes[h.index]->GetOutline());
      ASSERT_EQ(v.size(), 1u);
      EXPECT_NEAR(v[0].x, h.x, 1e-9);
      EXPECT_NEAR(v[0].y, h.y, 1e-9);
      ASSERT_NE(flashes[h.index]->GetAperture(), nullptr);
      EXPECT_NEAR(flashes[h.index]->GetAperture()->sizeX, h.diameter, 1e-9);
    }
  }
}

TEST(GerberExcellon, FileWithoutHeaderIsADrillFile) {
  // The reader gets an empty file name here because the file to classify is passed to each call.
  qePcbParserGBR reader(qeFile(""), nullptr, nullptr);
  EXPECT_EQ(reader.XClassifyFile(qeString(qeTest::DataPath("gerber/thruhole.tap").c_str())), 2);
  // A Gerber file also starts with "%", but never with a line of it alone.
  const std::string gerber = testing::TempDir() + "/no-end.gbr";
  // The text has no M02, so the Gerber answer, 0 rather than the drill file's 2, is checked
  // without an end code.
  qeTest::Save(gerber, "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX0Y0D03*\n");
  EXPECT_EQ(reader.XClassifyFile(qeString(gerber.c_str())), 0);
}
