// Connector search and pairing: pin order by number, match score and
// direction, main and edge connectors, the record of pairs.
#include <gtest/gtest.h>

#include "pair_fixtures.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

// Each test builds a reference and a target board in memory, runs the pairing engine over them and
// checks the engine's fields, its results or the log lines captured on the way. Most boards come
// from MakeSide, which turns ConnSpec entries into connectors, resistors and driver ICs; the
// resistor part names are what make a connector on one board resemble one on the other. The boards
// are filled before the engine is made, and the MsgCapture must exist before SearchConnectors
// runs, because its messages are read afterwards. Two tests skip the search and call the pin
// sorting and the scoring directly.
struct ConnSpec {
  std::string ref;
  double x;
  // Part name of the resistor on each pin's net (pin k -> "<net>k").
  std::string neighbour;
  bool reversed = false;  // pins numbered n..1 along the resistors
  // An even count gives as many L as H resistors, so a ten-pin connector read backwards agrees
  // with itself at no position.
  int pins = 10;
};

// Connectors whose pin k meets a resistor of the given part on its net, and
// two unconnected DICs.
void MakeSide(TestBoard& b, const std::string& tag, const std::vector<ConnSpec>& conns) {
  for (const ConnSpec& c : conns) {
    std::vector<PinSpec> pins;
    for (int k = 1; k <= c.pins; ++k) {
      // The tests pass a different tag for each board, so net names do not coincide and a match
      // has to come from the part names.
      const std::string net = tag + c.ref + "_" + std::to_string(k);
      // With ten pins reversed, position 1 carries number 10. Net and resistor stay with the
      // position, so pin number 1 meets an H part instead of an L part.
      const int number = c.reversed ? c.pins + 1 - k : k;
      pins.push_back({std::to_string(number), net});
      // Resistors named by position so that the score follows the order.
      b.Comp(tag + "R" + c.ref + std::to_string(k), c.neighbour + (k <= c.pins / 2 ? "L" : "H"), "R0402",
             {{"1", net}, {"2", tag + "x" + c.ref + std::to_string(k)}}, c.x, 50);
    }
    b.Comp(c.ref, "CONN", "CN" + std::to_string(c.pins), pins, c.x, 0, "Connector", 5, 5);
  }
  // A reference without a driver IC ends the search with "Can not found reference DIC", so each
  // side built here gets two.
  b.Comp("U1", "DRV", "QFP", TestBoard::Numbered(30, tag + "u"), 500, 0, "Driver IC");
  b.Comp("U2", "DRV", "QFP", TestBoard::Numbered(30, tag + "v"), 600, 0, "Driver IC");
}

TEST(PairConnectors, PinsOrderByNumberWithinTheMainPinGeometry) {
  TestBoard tar, ref;
  qeInstComp* c = tar.Comp(
      "J1", "P", "G",
      {{"10", "a"}, {"2", "b"}, {"A3", "c"}, {"", "d"}, {"-", "e"}, {"2", "f"}, {"7", "g"}, {"99999999999", "h"}});
  c->GetPins().GetAt(6)->SetGeometryName("OTHER");  // pin 7: not the main pin geometry
  EngineOver e(tar, ref);
  qePinList pins;
  for (int32_t i = 0; i < c->GetPins().GetCount(); ++i) pins.push_back(c->GetPins().GetAt(i));
  // The list is rewritten in place: eight pins go in and four come out. A3 is dropped as well as
  // pin 7, and the rest follow numeric order, where 2 comes before 10.
  e.engine.SortPinsByNumber(pins, false);
  std::vector<std::string> nets;
  for (const qeInstPin* p : pins) nets.push_back(static_cast<const char*>(p->GetNetName()));
  // "" and "-" count as numbers with value 0 (the later wins); the later
  // "2" replaces the earlier; the huge number saturates.
  EXPECT_EQ(nets, (std::vector<std::string>{"e", "f", "a", "h"}));
  e.engine.SortPinsByNumber(pins, true);
  EXPECT_EQ(static_cast<const char*>(pins.front()->GetNetName()), std::string("h"));
}

TEST(PairConnectors, ClusterGapDecidesEdgeConnectors) {
  struct Case {
    double gap;
    bool edge;
  } cases[] = {{19.9, false}, {20.0, true}};
  for (const Case& c : cases) {
    TestBoard tar, ref;
    // The 10 covers two connector extents of 5, so gap is the clear space between them. Centres at
    // 100 and 129.9 stay together; centres at 100 and 130 split, and J1 becomes an edge connector.
    MakeSide(ref, "r", {{"J1", 100, "RA"}, {"J2", 100 + 10 + c.gap, "RB"}});
    MakeSide(tar, "t", {{"K1", 100, "RA"}, {"K2", 130, "RB"}});
    EngineOver e(tar, ref);
    MsgCapture log;
    ASSERT_TRUE(e.engine.SearchConnectors()) << c.gap;
    EXPECT_EQ(e.engine.m_mapEdgeConn.count(ref.board.FindComponent("J1", false)) != 0, c.edge) << c.gap;
    EXPECT_EQ(log.Contains("Edge Connector (J1)"), c.edge);
    // J2 is the main connector in both cases; the split changes only how J1 is classed, and both
    // pairs are still registered.
    EXPECT_EQ(Ref(e.engine.m_pMainConn), "J2");
    EXPECT_TRUE(log.Contains("Regist Connector Pair K1, J1"));
    EXPECT_TRUE(log.Contains("Regist Connector Pair K2, J2"));
  }
}

TEST(PairConnectors, OneConnectorIsMainAndNoEdge) {
  TestBoard tar, ref;
  MakeSide(ref, "r", {{"J1", 100, "RA"}});
  // The fourth value sets reversed: target pin 1 meets RAH just as reference pin 10 does, so the
  // facing order matches at all ten pins and the same direction at none.
  MakeSide(tar, "t", {{"K1", 100, "RA", true}});
  EngineOver e(tar, ref);
  MsgCapture log;
  ASSERT_TRUE(e.engine.SearchConnectors());
  EXPECT_EQ(Ref(e.engine.m_pMainConn), "J1");
  EXPECT_TRUE(e.engine.m_mapEdgeConn.empty());
  EXPECT_TRUE(log.Contains("Main Connector (J1)"));
  EXPECT_FALSE(e.engine.m_bSameDirConn);
  // Facing pins: reference pin 10 (first, descending) against target pin 1.
  ASSERT_EQ(e.engine.m_vecRefConnPins.size(), 10u);
  EXPECT_EQ(static_cast<const char*>(e.engine.m_vecRefConnPins[0]->GetPinNumber()), std::string("10"));
  EXPECT_EQ(static_cast<const char*>(e.engine.m_vecTarConnPins[0]->GetPinNumber()), std::string("1"));
}

TEST(PairConnectors, SameDirectionOnlyWhenStrictlyHigher) {
  struct Case {
    bool symmetric;  // every pin meets the same part: equal scores
    bool same;
  } cases[] = {{true, false}, {false, true}};
  // With L and H parts and equal numbering, the same direction scores 10 and the facing one 0.
  // With one part everywhere both score 10, and the tie goes to facing.
  for (const Case& c : cases) {
    TestBoard tar, ref;
    MakeSide(ref, "r", {{"J1", 100, "RA"}});
    MakeSide(tar, "t", {{"K1", 100, "RA"}});
    if (c.symmetric) {
      // Selecting by geometry renames the resistors only and leaves connectors and DICs as they
      // were.
      for (TestBoard* b : {&tar, &ref})
        for (int32_t i = 0; i < b->board.GetChildren().GetCount(); ++i)
          if (auto* comp = dynamic_cast<qeInstComp*>(b->board.GetChildren().GetAt(i)))
            if (comp->GetGeometryName() == "R0402") comp->SetPartName("RX");
    }
    EngineOver e(tar, ref);
    MsgCapture log;
    ASSERT_TRUE(e.engine.SearchConnectors());
    EXPECT_EQ(e.engine.m_bSameDirConn, c.same);
    EXPECT_EQ(log.Contains("Same Dir Connector (J1 K1)"), c.same);
    EXPECT_TRUE(log.Contains(c.symmetric ? "Connector mapping J1 -> K1(10)" : "Connector mapping J1 -> K1(10)"));
  }
}

TEST(PairConnectors, TwoReferencesChoosingOneTargetFailSilently) {
  TestBoard tar, ref;
  MakeSide(ref, "r", {{"J1", 100, "RA"}, {"J2", 200, "RA"}});
  // K2 has no part in common with the reference, so J1 and J2 both choose K1. J1 gets it first,
  // and the second claim ends the search.
  MakeSide(tar, "t", {{"K1", 100, "RA"}, {"K2", 200, "RZ"}});
  EngineOver e(tar, ref);
  MsgCapture log;
  EXPECT_FALSE(e.engine.SearchConnectors());
  EXPECT_TRUE(log.Contains("Regist Connector Pair K1, J1"));
  EXPECT_FALSE(log.Contains("Regist Connector Pair K1, J2"));
  EXPECT_FALSE(log.Contains("Can not found mapping target connector"));
  // The registration of J1 must be the very last message, which shows that turning J2 away logs
  // nothing.
  EXPECT_EQ(log.reports().back().message.find("Regist Connector Pair K1, J1") != std::string::npos, true);
}

TEST(PairConnectors, SearchFailuresEachLogTheirReason) {
  struct Case {
    const char* name;
    std::function<void(TestBoard&, TestBoard&)> make;
    const char* line;
  } cases[] = {
      {"no reference connector", [](TestBoard&, TestBoard&) {}, "Can not found reference connector"},
      {"no reference DIC",
       [](TestBoard& t, TestBoard& r) {
         // A connector without any DIC gets the search past its first check and no further.
         r.Comp("J1", "C", "CN", TestBoard::Numbered(10, "a"), 0, 0, "Connector");
         (void)t;
       },
       "Can not found reference DIC"},
      {"no target connector",
       [](TestBoard&, TestBoard& r) {
         MakeSide(r, "r", {{"J1", 100, "RA"}});
       },
       "Can not found target connector"},
      {"pin sums differ",
       [](TestBoard& t, TestBoard& r) {
         MakeSide(r, "r", {{"J1", 100, "RA"}});
         // The parts would match here; only the totals of 10 and 12 pins differ.
         MakeSide(t, "t", {{"K1", 100, "RA", false, 12}});
       },
       "Different connector pin count"},
      {"no mapping",
       [](TestBoard& t, TestBoard& r) {
         MakeSide(r, "r", {{"J1", 100, "RA"}});
         // Equal pin totals pass the count check, but RZL and RZH match neither RAL nor RAH.
         MakeSide(t, "t", {{"K1", 100, "RZ"}});
       },
       "Can not found mapping target connector"},
  };
  for (const Case& c : cases) {
    TestBoard tar, ref;
    c.make(tar, ref);
    EngineOver e(tar, ref);
    MsgCapture log;
    EXPECT_FALSE(e.engine.SearchConnectors()) << c.name;
    EXPECT_TRUE(log.Contains(c.line)) << c.name;
  }
}

TEST(PairConnectors, PowerPinsAreLeftOutOfTheScore) {
  TestBoard tar, ref;
  // Pin 1 of each connector sits on a 25-pin net whose other parts match.
  ref.Comp("J1", "C", "CN", {{"1", "PWR"}, {"2", "s"}}, 0, 0, "Connector");
  tar.Comp("K1", "C", "CN", {{"1", "PWR"}, {"2", "s"}}, 0, 0, "Connector");
  for (int i = 0; i < 24; ++i) {
    ref.Comp("RP" + std::to_string(i), "RP", "R", {{"1", "PWR"}});
    tar.Comp("TP" + std::to_string(i), "RP", "R", {{"1", "PWR"}});
  }
  ref.Comp("RS", "RS", "R", {{"1", "s"}});
  tar.Comp("TS", "RS", "R", {{"1", "s"}});
  EngineOver e(tar, ref);
  qePinList r = {ref.board.FindComponent("J1", false)->GetPins().GetAt(0),
                 ref.board.FindComponent("J1", false)->GetPins().GetAt(1)};
  qePinList t = {tar.board.FindComponent("K1", false)->GetPins().GetAt(0),
                 tar.board.FindComponent("K1", false)->GetPins().GetAt(1)};
  // Pins are compared index by index. Pin 1 would add a point, since RP stands on both boards, but
  // its net is left out; only RS on net s counts.
  EXPECT_EQ(e.engine.ScoreConnectorMatch(r, t), 1);
}

}  // namespace
}  // namespace qeTest
