// Damaged and hostile Gerber and Excellon texts: each one ends with a
// warning or a clear error, finite coordinates and bounded work.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gerber_support.h"
#include "model/qeGbrApertureShape.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::GerberBoard;
using qeTest::GerberRun;
using qeTest::Vertices;

namespace {

// The radius r is checked with x and y, because an arc's radius can go bad while its coordinates
// stay finite. An outline without vertices passes.
bool Finite(const qePolygon* polygon) {
  for (const auto& v : Vertices(polygon))
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.r)) return false;
  return true;
}

// Covers flash outlines, the shapes of their apertures, polygons, draws and the board box. A board
// without objects passes the loops, so only its box is then tested.
bool AllFinite(const GerberBoard& b) {
  for (const auto* f : b.Flashes()) {
    if (!Finite(f->GetOutline())) return false;
    // A flash may have no aperture, for example when its D code was never defined, and then only
    // its own outline counts.
    if (f->GetAperture() != nullptr)
      for (int32_t k = 0; k < f->GetAperture()->shapes.GetCount(); ++k)
        if (!Finite(f->GetAperture()->shapes.GetAt(k)->GetOutline())) return false;
  }
  for (const auto* p : b.Polygons())
    if (!Finite(p->GetOutline())) return false;
  // One test of the sum covers all five values: an infinity or NaN in any of them makes the sum
  // non-finite, and opposite infinities add up to NaN.
  for (const auto* d : b.Draws())
    if (!std::isfinite(d->start.x + d->start.y + d->end.x + d->end.y + d->width)) return false;
  const qeRect& box = b.board.GetBoundBox();
  return std::isfinite(box.GetMinX() + box.GetMinY() + box.GetMaxX() + box.GetMaxY());
}

// Reserves the full length first, since the callers build texts of up to about 1.8 MB from pieces
// of a few bytes.
std::string Repeat(const std::string& piece, size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

std::string MacroStorm() {
  // A macro of 100k circles, 1k apertures using it, 10k flashes.
  std::string text = "%AMSTORM*" + Repeat("1,1,0.1,0.01,0.01*", 100000) + "%\n";
  for (int i = 10; i < 1010; ++i) text += "%ADD" + std::to_string(i) + "STORM*%\n";
  // i % 1000 walks through D10 to D1009, so each aperture is flashed ten times, every time at the
  // same point.
  for (int i = 0; i < 10000; ++i) text += "G54D" + std::to_string(10 + i % 1000) + "*\nX1Y1D03*\n";
  return text + "M02*\n";
}

struct Case {
  const char* name;
  bool drill;
  std::string text;
  const char* report;  // a fragment of the expected report, or null
};

}  // namespace

TEST(GerberHostile, EveryInputEndsFinite) {
  // One digit and 500,000 pairs make 1,000,001 characters, which sum to 500,001 if read in full.
  const std::string bigExpression = "1" + Repeat("+1", 500000);
  // Nesting this deep can exhaust the stack of a parser that recurses once per parenthesis.
  const std::string nested = Repeat("(", 100000) + "1" + Repeat(")", 100000);
  const Case cases[] = {
      {"unknown commands and codes", false, "%ZZTOP*%\nG99*\nD99*\nQ1*\nN10*\nX1Y1D03*\nM02*", "command ZZ"},
      {"a % block open at the end", false, "G04 open*\n%ADD10C,0.5", "inside an extended command"},
      {"a 100 KB block", false, "%" + std::string(100000, 'A') + "*%\nM02*", "command AA"},
      {"a 1 MB expression", false, "%AMBIG*1,1," + bigExpression + ",0,0*%\n%ADD10BIG*%\nM02*", nullptr},
      {"a macro of 100,000 nested parentheses", false,
       "G04 a comment*\n%AMNEST*1,1," + nested + ",0,0*%\n%ADD10NEST*%\nG54D10*\nX0Y0D03*\nM02*",
       "1 aperture macro expressions hold text the arithmetic does not read (such as parentheses); each was "
       "read up to that text. The first in line 3: ADD10NEST"},
      {"step and repeat", false, "%SRX99999Y99999I1J1*%\nX1Y1D03*\nM02*", "is not repeated; its block is drawn once"},
      {"a huge outline vertex count", false,
       "%AMOUT*4,1,2147483647,0,0,1,0,0,1,0,0,0*%\n%ADD10OUT*%\nG54D10*\nX0Y0D03*\nM02*", nullptr},
      {"overflowing coordinates", false,
       "X" + std::string(400, '9') + "Y1D03*\nX1Y99999999999999999999D02*\nM02*", "out of range"},
      {"overflowing sizes", false, "%ADD10C,1e999*%\n%ADD11R,1e308X1e308*%\nG54D11*\nX1Y1D03*\nM02*", "out of range"},
      {"overflowing format", false, "%FSLAX99999999999Y99*%\nX1Y1D03*\nM02*", nullptr},
      {"arc whose start equals its end", false, "G74*\nG02*\nX0Y0D02*\nX0Y0I0J0D01*\nM02*", "no defined shape"},
      {"arc radius shorter than half the chord", false, "G74*\nG02*\nX0Y0D02*\nX100Y0I1J0D01*\nM02*", "no defined shape"},
      {"zero-length vector line", false, "%AMZ*20,1,1,0,0,0,0,0*%\n%ADD10Z*%\nG54D10*\nX0Y0D03*\nM02*", "no defined shape"},
      {"thermal whose gap closes the ring", false, "%AMT*7,0,0,1,0.5,2,0*%\n%ADD10T*%\nG54D10*\nX0Y0D03*\nM02*", "no defined shape"},
      {"square root of a negative value", false, "%AMS*1,1,-4^0.5,0,0*%\n%ADD10S*%\nM02*", "No SQRT from neg. values!"},
      {"drill: overflowing tool and coordinates", true,
       "M48\nINCH\nT99999999999C1e400\n%\nT99999999999\nX1e999Y1\nX" + std::string(400, '9') + "\nM30\n", "out of range"},
      {"drill: arc with start at its end", true, "M48\nINCH\nT1C0.1\n%\nT1\nX1Y1\nM15\nG02X1Y1A0.5\nM30\n", "no defined shape"},
      {"drill: huge FORMAT", true, ";FORMAT:1e300/\nM48\nINCH\n%\nX1Y1\nM30\n", nullptr},
      {"drill: header never ends", true, "M48\nINCH\nT1C0.1\nX1Y1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case keeps a report of an earlier case from satisfying this one.
    qeTest::MsgCapture capture;
    GerberBoard b;
    {
      // The run lives in its own block so that the checks below see the board and the reports
      // after it has ended.
      GerberRun run(b);
      if (c.drill)
        run.Drill(c.text);
      else
        run.Gerber(c.text);
    }
    EXPECT_TRUE(AllFinite(b));
    // Cases with a null report check only that the reader returns and leaves finite values.
    if (c.report != nullptr) {
      EXPECT_TRUE(capture.Contains(c.report));
    }
  }
}

TEST(GerberHostile, MacroStormStopsTheFileWithAnError) {
  qeTest::MsgCapture capture;
  GerberBoard b;
  {
    GerberRun run(b);
    run.Gerber("%ADD10C,1*%\nG54D10*\nX0Y0D03*\nM02*", 1);
    // Set after the first file, so the budget is in force only while the storm is read.
    run.Reader().SetVertexBudget(2000000);
    run.Gerber(MacroStorm(), 2);
    // Asked inside the block, because the reader is reached through the run.
    EXPECT_TRUE(run.Reader().WasStopped());
  }
  EXPECT_TRUE(capture.Contains("is not read to its end"));
  EXPECT_EQ(b.Flashes(1).size(), 1u);  // the earlier file stays
  EXPECT_TRUE(AllFinite(b));
  // Far fewer than the file asks for: 1k apertures of 6.1M points each.
  int64_t points = 0;
  // Points are summed per flash, in 64 bits because the full request of about 6.1 billion would
  // overflow 32.
  for (const auto* f : b.Flashes(2))
    for (int32_t k = 0; k < f->GetAperture()->shapes.GetCount(); ++k)
      points += f->GetAperture()->shapes.GetAt(k)->GetOutline()->GetCount();
  EXPECT_LE(points, 2000000);
}

// Step and repeat is bounded by the objects its copies make, not only by
// their count: %SRX1000Y1000% around ten flashes is 185 bytes and would
// make ten million. The copies that fit are made, the first block cut is
// named with its line, later ones are counted; a grid of more copies than
// any file repeats is drawn once, and says so.
TEST(GerberHostile, StepAndRepeatIsBoundedByTheObjectsItsCopiesMake) {
  // Puts each flash on a line of its own, 0.01 inch apart in the 2.4 format, and closes the block
  // with an empty %SR%.
  auto block = [](const std::string& grid, int32_t flashes) {
    std::string text = "%SR" + grid + "*%\n";
    for (int32_t i = 0; i < flashes; ++i) text += "X" + std::to_string(i * 100) + "Y0D03*\n";
    return text + "%SR*%\n";
  };
  const std::string head = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\n";  // four lines
  struct Case {
    const char* name;
    std::string text;
    // Counts the originals as well as the copies.
    size_t flashes;
    std::vector<std::string> reports;  // none: no warning at all
  };
  // Only whole copies are made. With 30 flashes the limit of 1000 allows 33 copies, or 990
  // objects; the 10 left cannot hold a copy of the next block's 20, so that one is drawn once. The
  // last grid has 1,001,000 places, over the separate limit on copies, and keeps its 3 flashes.
  const Case cases[] = {
      {"within the bound", head + block("X4Y5I0.1J0.1", 10) + "M02*", 200, {}},
      {"ten flashes 1000 x 1000", head + block("X1000Y1000I0.1J0.1", 10) + "M02*", 10 + 1000,
       {"test.gbr, line 5: 100 of 999999 step and repeat copies were made; the copies in one file make at most "
        "1000 objects"}},
      {"copies that make nothing are free", head + "%SRX30Y30I1J1*%\nG04 a comment*\n%SR*%\nX0Y0D03*\nM02*", 1, {}},
      {"a second block cut", head + block("X50Y1I0.1J0", 30) + block("X10Y10I0.1J0.1", 20) + "M02*",
       30 + 990 + 20,
       {"line 5: 33 of 49 step", "test.gbr: 1 further step and repeat blocks were drawn once or cut short"}},
      {"a grid of more than a million copies", head + "G04 x*\n" + block("X1001Y1000I0.1J0.1", 3) + "M02*", 3,
       {"test.gbr, line 6: a step and repeat grid of more than 1000000 copies is not repeated; its block is drawn "
        "once"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeTest::MsgCapture capture;
    GerberBoard b;
    {
      GerberRun run(b);
      // Must come before the text is read; the low limit keeps the expected counts small.
      run.Reader().SetRepeatedObjectLimit(1000);
      run.Gerber(c.text);
    }
    EXPECT_EQ(b.Flashes().size(), c.flashes);
    if (c.reports.empty()) {
      // Tests the level bits, so reports that are neither errors nor warnings may still appear.
      for (const auto& r : capture.reports()) EXPECT_EQ(r.level & (QE_LEVEL_ERROR | QE_LEVEL_WARNING), 0u) << r.message;
    }
    for (const std::string& report : c.reports) EXPECT_TRUE(capture.Contains(report)) << report;
  }
}
