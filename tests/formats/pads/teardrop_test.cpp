// Teardrops at vias of PADS routes, and the records by which a signal's
// repeated segments are recognised.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "formats/pads/qePadsSegmentKey.h"
#include "geometry/qePolygon.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeTypeCodes.h"
#include "pads_support.h"

using namespace qeLibrary;
using qeTest::PadsFile;
using qeTest::PadsRead;

namespace {

// One signal from (0, 0), where a via sits, to 200 mils along x, on level
// 1; the via's pads are `shape` ("R" round, "S" square) of `size` mils, the
// track `width` mils wide, the corner's teardrop values `tear`. In an inch
// file every length is a thousandth.
std::string TearFile(const char* shape, double size, double width, const std::string& tear, bool inches = false) {
  const double f = inches ? 0.001 : 1.0;
  auto num = [f](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v * f);
    return std::string(buf);
  };
  const std::string pad = num(size) + " " + shape + (std::string(shape) == "S" ? " 0" : "");
  const std::string w = num(width);
  return PadsFile("*VIA*\nV " + num(20) + " 3\n-2 " + pad + "\n-1 " + pad + "\n0 " + pad +
                      "\n*ROUTE*\n*SIGNAL* S1 0 0\nA.1 B.1\n0 0 1 " + w + " 0 V TEARDROP " + tear + "\n" + num(200) +
                      " 0 1 " + w + " 0\n",
                  "V9.5", inches ? "INCHES" : "MILS", inches ? "UNITS 2\nMAXIMUMLAYER 2\nTEARDROP 0\n"
                                                            : "UNITS 0\nMAXIMUMLAYER 2\nTEARDROP 0\n");
}

std::vector<const qeNetTear*> Tears(const qeLibBoard& board) {
  std::vector<const qeNetTear*> out;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    if (const auto* tear = dynamic_cast<const qeNetTear*>(board.GetChildren().GetAt(i))) out.push_back(tear);
  return out;
}

double Dist(const qePoint& a, const qePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(PadsTeardrop, RoundPadTouchesThePadCircleFromItsTip) {
  qeRegisterFontTextStroker();
  // The same pad in mils and in inches: a pad of 0.06 inch must stay as
  // round as one of 60 mils, or the side points are pulled off the circle.
  for (const bool inches : {false, true}) {
    SCOPED_TRACE(inches ? "inches" : "mils");
    const double f = inches ? 0.001 : 1.0;
    PadsRead r(TearFile("R", 60, 10, "N 100 100 L", inches), true, true);
    ASSERT_FALSE(r.threw);
    const auto tears = Tears(r.board.board);
    ASSERT_EQ(tears.size(), 1u);
    EXPECT_EQ(tears[0]->GetLayer(), 1);
    EXPECT_STREQ(static_cast<const char*>(tears[0]->GetNetName()), "S1");
    const qePolygon& p = *tears[0]->GetShape()->GetOutline();
    ASSERT_EQ(p.GetCount(), 4);
    // r = 30 - 5 = 25 and c = 37.6746: the tip lies on the track at 62.6746.
    const qePoint tip = p.GetAt(1);
    EXPECT_NEAR(tip.x, 62.6746 * f, 1e-4 * f);
    EXPECT_NEAR(tip.y, 0, 1e-9);
    const qePoint centre(0, 0);
    for (int k : {0, 2}) {
      const qePoint side = p.GetAt(k);
      EXPECT_NEAR(Dist(side, centre), 25 * f, 1e-9);
      // A tangent: the radius to the side point is square to the side.
      EXPECT_NEAR((side.x - centre.x) * (tip.x - side.x) + (side.y - centre.y) * (tip.y - side.y), 0, 1e-6 * f * f);
    }
    EXPECT_NEAR(p.GetAt(0).y, -p.GetAt(2).y, 1e-9);
    EXPECT_NEAR(tears[0]->GetShape()->width, 10 * f, 1e-12);
  }
}

TEST(PadsTeardrop, SquarePadWantsTheLineLetter) {
  qeRegisterFontTextStroker();
  const struct {
    const char* name;
    const char* shape;
    double size;
    double width;
    const char* tear;
    bool made;
  } cases[] = {
      {"square with L", "S", 60, 10, "N 100 100 L", true},
      {"square without L or C", "S", 60, 10, "N 100 100", false},
      {"pad narrower than one and a half tracks", "R", 60, 41, "N 100 100 L", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PadsRead r(TearFile(c.shape, c.size, c.width, c.tear), true, true);
    ASSERT_FALSE(r.threw);
    const auto tears = Tears(r.board.board);
    ASSERT_EQ(tears.size(), c.made ? 1u : 0u);
    if (!c.made) continue;
    const qePolygon& p = *tears[0]->GetShape()->GetOutline();
    ASSERT_EQ(p.GetCount(), 4);
    // The base lies half a track inside the edge at x = 30; the tip at
    // 25 + 25; the side points are pulled onto the outline less the
    // stroke's diagonal half width.
    EXPECT_NEAR(p.GetAt(0).x, 25, 1e-9);
    EXPECT_NEAR(p.GetAt(2).x, 25, 1e-9);
    EXPECT_NEAR(p.GetAt(1).x, 50, 1e-9);
    EXPECT_NEAR(p.GetAt(1).y, 0, 1e-9);
    EXPECT_NEAR(p.GetAt(0).y, 30 - 10 * 0.70710678, 1e-6);
    EXPECT_NEAR(p.GetAt(2).y, -(30 - 10 * 0.70710678), 1e-6);
  }
}

// ------------------------------------------------------------ segment keys

qeCompareItem_NetSeg Key(double x1, double y1, double x2, double y2, uint32_t layer = 1) {
  qeCompareItem_NetSeg k;
  k.nKind = 1;
  k.dX1 = x1, k.dY1 = y1, k.dX2 = x2, k.dY2 = y2;
  k.dWidth = 10;
  k.nLayer = layer;
  return k;
}

TEST(PadsSegmentKey, EqualityWithinTheTolerance) {
  const struct {
    const char* name;
    qeCompareItem_NetSeg a, b;
    bool equal;
  } cases[] = {
      {"1e-6 apart", Key(0, 0, 100, 0), Key(1e-6, 0, 100 + 1e-6, 1e-6), true},
      {"5e-6 apart", Key(0, 0, 100, 0), Key(5e-6, 0, 100, 0), false},
      {"another layer", Key(0, 0, 100, 0), Key(0, 0, 100, 0, 2), false},
      {"reversed", Key(0, 0, 100, 0), Key(100, 0, 0, 0).Reversed(), true},
      // Corners far outside any board fall into the end cells, which have
      // no neighbour beyond them (built there, one would overflow).
      {"at 1e308", Key(1e308, 0, 100, 0), Key(1e308, 0, 100, 0), true},
      {"at -1e308", Key(-1e308, 0, 100, 0), Key(-1e308, 0, 100, 0), true},
      {"1e308 and 9e307", Key(1e308, 0, 100, 0), Key(9e307, 0, 100, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    qePadsSegmentKeys keys;
    keys.Add(c.a);
    EXPECT_EQ(keys.Contains(c.b), c.equal);
  }
  // Equal records 1e-6 apart in one cell: neither is less.
  const qeCompareItem_NetSeg a = Key(0.5e-6, 0, 100, 0), b = Key(1.5e-6, 0, 100, 0);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
}

TEST(PadsSegmentKey, ALongSignalDriftingIn3e6StepsFindsEveryRepeat) {
  // Corners drift by 3e-6 per step: neighbours are within the tolerance,
  // records two steps apart are not.
  std::vector<qeCompareItem_NetSeg> drift;
  for (int k = 0; k < 400; ++k) drift.push_back(Key(k * 3e-6, 5, 100 + k * 3e-6, 5));
  qePadsSegmentKeys keys;
  for (size_t k = 0; k < drift.size(); k += 2) keys.Add(drift[k]);
  for (size_t k = 1; k < drift.size(); k += 2) EXPECT_TRUE(keys.Contains(drift[k])) << k;
  EXPECT_FALSE(keys.Contains(Key(-7e-6, 5, 100 - 7e-6, 5)));
  // The order a set sorts by stays consistent over the whole chain.
  std::set<qeCompareItem_NetSeg> ordered(drift.begin(), drift.end());
  for (auto it = ordered.begin(); it != ordered.end() && std::next(it) != ordered.end(); ++it) {
    EXPECT_TRUE(*it < *std::next(it));
    EXPECT_FALSE(*std::next(it) < *it);
  }
}

TEST(PadsSegmentKey, ClearedRecordsAreForgottenAndTheRoomServesTheNextSignal) {
  // One set serves signal after signal: what an earlier signal added is
  // never found for a later one, also after the room grew for a long one.
  qePadsSegmentKeys keys;
  for (int signal = 0; signal < 3; ++signal) {
    SCOPED_TRACE(signal);
    const int count = signal == 1 ? 500 : 5;
    for (int k = 0; k < count; ++k) keys.Add(Key(k * 10.0 + signal, 0, k * 10.0 + 5, 0));
    EXPECT_EQ(keys.GetCount(), count);
    for (int k = 0; k < count; ++k) EXPECT_TRUE(keys.Contains(Key(k * 10.0 + signal, 0, k * 10.0 + 5, 0)));
    if (signal > 0) {
      EXPECT_FALSE(keys.Contains(Key(signal - 1.0, 0, 5, 0)));
    }
    keys.Clear();
    EXPECT_EQ(keys.GetCount(), 0);
    EXPECT_FALSE(keys.Contains(Key(signal, 0, 5, 0)));
  }
}

TEST(PadsSegmentKey, SetFromBoardSegments) {
  qeNetSegArc arc;
  arc.Set(0, 0, 100, 0);
  arc.SetCenter(qePoint(50, 0, 0, -50));
  arc.SetLayer(4094);
  arc.width = 8;
  qeCompareItem_NetSeg k;
  k.Set(&arc);
  EXPECT_EQ(k.nKind, 2u);
  EXPECT_EQ(k.nLayer, 4094u);
  EXPECT_DOUBLE_EQ(k.dR, -50);
  EXPECT_DOUBLE_EQ(k.Reversed().dR, 50);
  EXPECT_DOUBLE_EQ(k.Reversed().dX1, 100);
  qeNetSeg seg;
  seg.Set(1, 2, 3, 4);
  k.Set(&seg);
  EXPECT_EQ(k.nKind, 1u);
  EXPECT_DOUBLE_EQ(k.dR, 0);
  EXPECT_DOUBLE_EQ(k.dY2, 4);
}

}  // namespace
