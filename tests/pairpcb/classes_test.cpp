// Which components take part, and the classes every later step rests on:
// connectors, driver ICs, power pins and the DIC replacement geometry.
#include <gtest/gtest.h>

#include "model/qeLibComp.h"
#include "pair_fixtures.h"

namespace qeTest {
namespace {

// In the table 0x01000000 and 0x04000005 take part only when placed, 0x02000000 stays out although
// placed, and 0x08000000 takes part although not placed.
TEST(PairClasses, ParticipationFollowsKindClassAndPlacedMark) {
  struct Case {
    int32_t kind;
    bool placed;
    bool takesPart;
  } cases[] = {
      {0x01000000, true, true}, {0x01000000, false, false}, {0x02000000, true, false},
      {0x04000005, true, true}, {0x04000005, false, false}, {0x08000000, false, true},
  };
  for (const Case& c : cases) {
    TestBoard tar, ref;
    qeLibComp lib;
    lib.SetKind(c.kind);
    qeInstComp* comp = tar.Comp("X1", "P", "G", TestBoard::Numbered(2, "N"));
    comp->SetLibItem(&lib);
    comp->SetPlaced(c.placed);
    tar.Comp("X2", "P", "G", TestBoard::Numbered(2, "N"));  // no library item: always
    // The count is read straight after construction, so kind and placed mark have to be set before
    // the engine is made.
    EngineOver e(tar, ref);
    // X2 has no library item and counts in each row, so the total is 2 when X1 takes part and 1
    // when it does not.
    EXPECT_EQ(e.engine.m_nTarCompCount, c.takesPart ? 2 : 1) << std::hex << c.kind << " placed " << c.placed;
    // The library item is a local that is destroyed before the board, so the part must let go of
    // it first.
    comp->SetLibItem(nullptr);
  }
}

// The rows stand on both sides of each limit: a connector needs 10 pins and a DIC 30. The part
// type is compared without regard to case, and a DIC may qualify through its geometry name
// instead, as x_2smd_dic does without a type.
TEST(PairClasses, ConnectorAndDriverIcThresholds) {
  TestBoard tar, ref;
  struct Case {
    int pins;
    const char* geom;
    const char* partType;
    bool connector;
    bool dic;
  } cases[] = {
      {9, "CN", "Connector", false, false},          {10, "CN", "connector", true, false},
      {29, "x_2smd_dic", "Driver IC", false, false}, {30, "x_2smd_dic", nullptr, false, true},
      {30, "QFP", "driver ic", false, true},         {30, "QFP", nullptr, false, false},
  };
  std::vector<qeInstComp*> comps;
  int n = 0;
  for (const Case& c : cases)
    comps.push_back(
        tar.Comp("X" + std::to_string(++n), "P", c.geom, TestBoard::Numbered(c.pins, "N"), 0, 0, c.partType));
  EngineOver e(tar, ref);
  for (size_t i = 0; i < comps.size(); ++i) {
    EXPECT_EQ(e.engine.IsConnector(comps[i]), cases[i].connector) << i;
    EXPECT_EQ(e.engine.IsDriverIC(comps[i]), cases[i].dic) << i;
  }
  EXPECT_FALSE(e.engine.IsConnector(nullptr));
  EXPECT_FALSE(e.engine.IsDriverIC(nullptr));
}

TEST(PairClasses, ReplacementGeometryTurnsConnectorsIntoDics) {
  TestBoard tar, ref;
  qeInstComp* big = tar.Comp("J1", "P", "conn40", TestBoard::Numbered(40, "A"), 0, 0, "Connector");
  qeInstComp* small = tar.Comp("J2", "P", "conn20", TestBoard::Numbered(20, "B"), 0, 0, "Connector");
  qeInstComp* typed = tar.Comp("U1", "P", "QFP", TestBoard::Numbered(40, "C"), 0, 0, "Driver IC");
  EngineOver e(tar, ref);
  // The name is set in capitals while the part has conn40, so the match ignores case. Once it is
  // set, J1 changes from connector to DIC and U1, a DIC by type alone, stops being one.
  e.engine.m_strDicGeometry = "CONN40";
  EXPECT_TRUE(e.engine.IsDriverIC(big));
  EXPECT_FALSE(e.engine.IsConnector(big));
  EXPECT_TRUE(e.engine.IsConnector(small));
  EXPECT_FALSE(e.engine.IsDriverIC(small));
  EXPECT_FALSE(e.engine.IsDriverIC(typed));  // the attribute no longer counts
}

// The pins are counted per board, not summed: N24 has 23 + 1 = 24 on the target and 24 on the
// reference, 48 together, yet it is no power net. An empty net name and a null pin give false.
TEST(PairClasses, PowerPinsCountTwentyFivePinsOnEitherBoard) {
  TestBoard tar, ref;
  // Net P25 has 25 pins on the reference only, Q25 on the target only, N24
  // 24 on both.
  ref.Comp("A1", "P", "G", TestBoard::Numbered(25, "P25", true));
  tar.Comp("B1", "P", "G", TestBoard::Numbered(25, "Q25", true));
  tar.Comp("B2", "P", "G", TestBoard::Numbered(23, "N24", true));  // 24 with the probe
  ref.Comp("A2", "P", "G", TestBoard::Numbered(24, "N24", true));
  qeInstComp* probe = tar.Comp("T1", "P", "G", {{"1", "P25"}, {"2", "Q25"}, {"3", "N24"}, {"4", ""}});
  EngineOver e(tar, ref);
  const auto& pins = probe->GetPins();
  EXPECT_TRUE(e.engine.IsPowerPin(pins.GetAt(0)));
  EXPECT_TRUE(e.engine.IsPowerPin(pins.GetAt(1)));
  EXPECT_FALSE(e.engine.IsPowerPin(pins.GetAt(2)));
  EXPECT_FALSE(e.engine.IsPowerPin(pins.GetAt(3)));
  EXPECT_FALSE(e.engine.IsPowerPin(nullptr));
}

TEST(PairClasses, CollectionsAndDicReplacementChoice) {
  TestBoard tar, ref;
  // Two connector geometries with two parts each: the first by byte order
  // wins; one DIC alone fails the collection but keeps the connectors.
  ref.Comp("J1", "P", "CONN_B", TestBoard::Numbered(10, "a"), 0, 0, "Connector");
  ref.Comp("J2", "P", "CONN_B", TestBoard::Numbered(10, "b"), 0, 0, "Connector");
  ref.Comp("J3", "P", "CONN_A", TestBoard::Numbered(10, "c"), 0, 0, "Connector");
  ref.Comp("J4", "P", "CONN_A", TestBoard::Numbered(10, "d"), 0, 0, "Connector");
  ref.Comp("U1", "P", "QFP", TestBoard::Numbered(30, "e"), 0, 0, "Driver IC");
  ref.Comp("R1", "P", "", TestBoard::Numbered(2, "e"));
  EngineOver e(tar, ref);
  EXPECT_EQ(e.engine.m_mapRefGeomComps.size(), 3u);  // the unnamed geometry is left out
  // U1 and R1 both have a pin on e1, so the net lists two pins, R1's included although its
  // geometry is unnamed.
  EXPECT_EQ(e.engine.m_mapRefNetPins.at("e1").size(), 2u);
  EXPECT_FALSE(e.engine.CollectConnectorsAndDics(qePairPcb::REFERENCE));
  EXPECT_EQ(e.engine.m_vecRefConn.size(), 4u);
  EXPECT_TRUE(e.engine.m_mapRefDicGeom.empty());
  e.engine.PickDicReplacementGeometry();
  // CONN_B was added first and has as many parts, so the choice follows the name and not the order
  // on the board.
  EXPECT_STREQ(e.engine.m_strDicGeometry, "CONN_A");
}

}  // namespace
}  // namespace qeTest
