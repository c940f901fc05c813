// DIC pairing at its three levels, DIC areas and DIC orientation.
#include <gtest/gtest.h>

#include "pair_fixtures.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

int CountLines(const MsgCapture& log, const std::string& fragment) {
  int n = 0;
  for (const Report& r : log.reports())
    if (r.message.find(fragment) != std::string::npos) ++n;
  return n;
}

// A connector whose pin k sits on net <tag>k, and DICs (32 pins) whose pin 1
// and 2 sit on the nets given (empty: unconnected).
struct DicSide {
  TestBoard b;
  qeInstComp* conn = nullptr;
  std::vector<qeInstComp*> dics;
  DicSide(const std::string& tag, const std::vector<std::pair<std::string, std::vector<std::string>>>& dicSpecs) {
    conn = b.Comp("J" + tag, "C", "CN", TestBoard::Numbered(10, tag), 0, 0, "Connector");
    for (const auto& [ref, nets] : dicSpecs) {
      std::vector<PinSpec> pins;
      for (int k = 1; k <= 32; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        pins.push_back({std::to_string(k), i < nets.size() ? nets[i] : ref + "_" + std::to_string(k)});
      }
      dics.push_back(b.Comp(ref, "DRV", "QFP", pins, 0, 0, "Driver IC"));
    }
  }
  qeInstPin* ConnPin(int k) const { return conn->GetPins().GetAt(k - 1); }
};

void Arm(qePairPcb& e, DicSide& tar, DicSide& ref, const std::vector<int>& connPins) {
  e.m_vecTarDic = tar.dics;
  e.m_vecTarConn = {tar.conn};
  e.m_vecRefConn = {ref.conn};
  e.m_mapTarDicGeom["QFP"] = true;
  e.m_mapRefDicGeom["QFP"] = true;
  for (int k : connPins) {
    e.m_vecTarConnPins.push_back(tar.ConnPin(k));
    e.m_vecRefConnPins.push_back(ref.ConnPin(k));
  }
}

TEST(PairDics, LevelOneFollowsTheConnectorPinsAndCountsRepeatsOnce) {
  DicSide ref("r", {{"U1", {"r1", "r3"}}, {"U2", {"r2"}}});
  DicSide tar("t", {{"V1", {"t1", "t3"}}, {"V2", {"t2"}}});
  EngineOver e(tar.b, ref.b);
  Arm(e.engine, tar, ref, {1, 3, 2});
  MsgCapture log;
  EXPECT_TRUE(e.engine.PairDics());
  EXPECT_EQ(CountLines(log, "Regist 1Lev DIC Pair"), 2);
  EXPECT_TRUE(log.Contains("Regist 1Lev DIC Pair V1, U1"));
  EXPECT_TRUE(log.Contains("Regist 1Lev DIC Pair V2, U2"));
}

TEST(PairDics, PartialLevelsFailWithoutTryingDesignators) {
  DicSide ref("r", {{"U1", {"r1"}}, {"U2", {}}, {"U3", {}}});
  DicSide tar("t", {{"V1", {"t1"}}, {"V2", {}}, {"V3", {}}});
  EngineOver e(tar.b, ref.b);
  Arm(e.engine, tar, ref, {1});
  MsgCapture log;
  EXPECT_FALSE(e.engine.PairDics());
  EXPECT_EQ(CountLines(log, "Regist 1Lev"), 1);
  EXPECT_EQ(CountLines(log, "Regist 3Lev"), 0);
}

TEST(PairDics, LevelTwoGoesThroughPairedDicPins) {
  // From the paired V1: its pin 3 (third ascending) leads to V2 on the
  // target; its pin 30 (third descending) names a net that leads to U2 on
  // the reference.
  std::vector<std::string> v1(32, "");
  v1[0] = "t1";
  v1[2] = "v2net";
  v1[29] = "shared30";
  DicSide ref("r", {{"U1", {"r1"}}, {"U2", {"shared30", "shared30"}}});
  DicSide tar("t", {{"V1", v1}, {"V2", {"v2net"}}});
  EngineOver e(tar.b, ref.b);
  Arm(e.engine, tar, ref, {1});
  MsgCapture log;
  EXPECT_TRUE(e.engine.PairDics());
  EXPECT_TRUE(log.Contains("Regist 2Lev DIC Pair V2, U2"));
}

TEST(PairDics, LevelThreePairsByDesignatorNumbersInOppositeOrder) {
  // "SD3" reads as 3 like "3"; the lowest target number meets the highest
  // reference number.
  DicSide ref("r", {{"SD2", {}}, {"7", {}}});
  DicSide tar("t", {{"SD1", {}}, {"3", {}}});
  EngineOver e(tar.b, ref.b);
  Arm(e.engine, tar, ref, {});
  MsgCapture log;
  EXPECT_TRUE(e.engine.PairDics());
  EXPECT_TRUE(log.Contains("Regist 3Lev DIC Pair SD1, 7"));
  EXPECT_TRUE(log.Contains("Regist 3Lev DIC Pair 3, SD2"));
}

TEST(PairDics, LevelThreeFailsOnDifferentCounts) {
  // Designators read up to their first non-digit: "U1" and "U2" are both 0,
  // one entry; "1", "2", "3" are three.
  DicSide ref("r", {{"1", {}}, {"2", {}}, {"3", {}}});
  DicSide tar("t", {{"U1", {}}, {"U2", {}}});
  EngineOver e(tar.b, ref.b);
  Arm(e.engine, tar, ref, {});
  EXPECT_FALSE(e.engine.PairDics());
}

TEST(PairDics, AreasAreStripsBetweenNeighbours) {
  TestBoard tar, ref;
  qeInstComp* a = tar.Comp("U1", "D", "Q", TestBoard::Numbered(30, "a"), 0, 0);
  qeInstComp* b = tar.Comp("U2", "D", "Q", TestBoard::Numbered(30, "b"), 10, 0);
  qeInstComp* c = tar.Comp("U3", "D", "Q", TestBoard::Numbered(30, "c"), 30, 0);
  {
    EngineOver e(tar, ref);
    e.engine.m_vecTarDic = {c, a, b};
    e.engine.CollectDicAreas(qePairPcb::TARGET);
    EXPECT_TRUE(e.engine.m_mapTarDicArea.empty());  // no outline, no areas
  }
  tar.Outline(-5, -50, 40, 60);
  EngineOver e(tar, ref);
  e.engine.m_vecTarDic = {c, a, b};
  e.engine.CollectDicAreas(qePairPcb::TARGET);
  struct Expect {
    qeInstComp* dic;
    double left, right;
  } expects[] = {{a, -5, 5}, {b, 5, 20}, {c, 20, 40}};
  for (const Expect& x : expects) {
    const qeRect& area = e.engine.m_mapTarDicArea.at(x.dic);
    EXPECT_DOUBLE_EQ(area.x1, x.left);
    EXPECT_DOUBLE_EQ(area.x2, x.right);
    EXPECT_DOUBLE_EQ(area.y1, 60);
    EXPECT_DOUBLE_EQ(area.y2, -50);
  }
}

TEST(PairDics, OrientationEdgeOverlapAndNearest) {
  // The connector sits left of the board's centre, so its box stretches to
  // the left edge. First DIC 10 from it: its strip meets that box; 100 from
  // it: no strip does, and the nearest DIC is reversed without a line.
  struct Case {
    double firstOffset;
    bool overlapLine;
  } cases[] = {{10, true}, {100, false}};
  for (const Case& c : cases) {
    TestBoard tar, ref;
    ref.Outline(-400, -100, 400, 100);
    qeInstComp* j = ref.Comp("J1", "C", "CN", TestBoard::Numbered(10, "j"), -300, 0, "Connector", 5, 5);
    std::vector<qeInstComp*> refDics, tarDics;
    const double offsets[] = {c.firstOffset, 200, 300};
    for (int i = 0; i < 3; ++i) {
      refDics.push_back(ref.Comp("U" + std::to_string(i + 1), "D", "Q", TestBoard::Numbered(30, "u"), -300 + offsets[i],
                                 0, nullptr, 20, 20));
      tarDics.push_back(tar.Comp("T" + std::to_string(i + 1), "D", "Q", TestBoard::Numbered(30, "t"), 0, 0));
    }
    EngineOver e(tar, ref);
    e.engine.m_pMainConn = j;
    e.engine.m_vecRefConn = {j};
    e.engine.m_vecTarDic = tarDics;
    for (size_t i = 0; i < 3; ++i) e.engine.RegisterPair(tarDics[i], refDics[i]);
    MsgCapture log;
    e.engine.ClassifyDicOrientation();
    EXPECT_TRUE(log.Contains("Edge DIC T3"));
    EXPECT_EQ(log.Contains("Overlap DIC T1"), c.overlapLine);
    EXPECT_TRUE(log.Contains("<T1,U1> => Revs, Overlap DIC"));
    EXPECT_TRUE(log.Contains("<T2,U2> => Same, Inside DIC"));
    EXPECT_TRUE(log.Contains("<T3,U3> => Revs, Edge DIC"));
    EXPECT_FALSE(e.engine.m_mapDicSameDir.at(tarDics[0]));
    EXPECT_TRUE(e.engine.m_mapDicSameDir.at(tarDics[1]));
    EXPECT_FALSE(e.engine.m_mapDicSameDir.at(tarDics[2]));
  }
}

}  // namespace
}  // namespace qeTest
