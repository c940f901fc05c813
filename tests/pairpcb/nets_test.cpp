// Gamma nets, the target's ground net, the same-name net map and the
// differential pairs on the connector pins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeMgrPart.h"
#include "pair_fixtures.h"

namespace qeTest {
namespace {

void AddNets(qeManagedBoard& doc, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    auto* net = new qeCadNet();
    net->SetNetName(name.c_str());
    doc.nets.AddNet(net);
  }
}

std::vector<std::string> Names(const qeTextMap2<bool>& set) {
  std::vector<std::string> out;
  for (const auto& [name, value] : set) out.emplace_back(static_cast<const char*>(name));
  return out;
}

TEST(PairNets, DiffPairNames) {
  const std::string longA(299, 'X');
  struct Case {
    std::string a, b;
    bool pair;
  } cases[] = {
      {"DATA+", "DATA-", true},
      {"DATA-", "DATA+", true},
      {"CLKP", "CLKN", true},
      {"CLKP", "CLKM", true},
      {"CLKN", "CLKP", true},
      {"TXA", "TXB", true},
      {"clkp", "CLKN", true},
      {"CLKN", "CLKM", false},
      {"AB", "BA", false},
      {"DATA+", "DATA-X", true},
      {"DATA+", "DATA", false},
      {"", "X", false},
      {"SAME", "SAME", false},
      {"TX+1", "TX-2", false},
      // Long names are compared whole: the one difference sits past any
      // fixed buffer.
      {longA + "+", longA + "-", true},
      {longA + "+", longA + "+", false},
      {longA + "P", "Y" + longA, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qePairPcb::IsDiffPairName(c.a.c_str(), c.b.c_str()), c.pair) << c.a.size() << " " << c.a << " / " << c.b;
}

TEST(PairNets, GroundNetChoice) {
  struct Case {
    std::vector<std::string> nets;
    std::vector<PinSpec> pins;
    std::string ground;
  } cases[] = {
      {{"GND", "GROUND", "A"}, {{"1", "A"}, {"2", "A"}}, "GROUND"},
      {{"GND", "A"}, {{"1", "A"}, {"2", "A"}}, "GND"},
      // The most pins; of equal counts the earlier net in the list.
      {{"A", "B", "C"}, {{"1", "C"}, {"2", "B"}, {"3", "C"}, {"4", "B"}}, "B"},
      {{"A", "B"}, {}, ""},
  };
  for (const Case& c : cases) {
    TestBoard tar, ref;
    AddNets(tar.doc, c.nets);
    tar.Comp("U1", "P", "G", c.pins);
    EngineOver e(tar, ref);
    e.engine.SelectTargetGroundNet();
    EXPECT_EQ(std::string(static_cast<const char*>(e.engine.m_strGroundNet)), c.ground) << c.nets.size();
  }
}

TEST(PairNets, MappingTableAndPairs) {
  TestBoard tar, ref;
  AddNets(tar.doc, {"GND", "D+", "D-", "SIG", "Clk"});
  AddNets(ref.doc, {"GND", "D+", "D-", "SIG", "CLK", "ONLYREF"});
  // Reference pins by x: D+, D-, GND. Target pins by x: GND, D+, D-, GND,
  // walked from the right: GND, D-, D+, GND.
  qeInstComp* rc = ref.Comp("J1", "CON", "C", {{"1", "D+"}, {"2", "D-"}, {"3", "GND"}});
  qeInstComp* tc = tar.Comp("J1", "CON", "C", {{"1", "GND"}, {"2", "D+"}, {"3", "D-"}, {"4", "GND"}});
  EngineOver e(tar, ref);
  e.engine.m_vecRefConn = {rc};
  e.engine.m_vecTarConn = {tc};
  e.engine.CreateNetMappingTable();
  qePairPcb& g = e.engine;
  EXPECT_EQ(std::string(static_cast<const char*>(g.m_strGroundNet)), "GND");
  std::vector<std::string> mapped;
  for (const auto& [from, to] : g.m_mapNetMap) {
    EXPECT_EQ(from, to);
    mapped.emplace_back(static_cast<const char*>(from));
  }
  // Names that differ in case only are different nets.
  EXPECT_EQ(mapped, (std::vector<std::string>{"D+", "D-", "GND", "SIG"}));
  EXPECT_EQ(g.m_mapTarNetNames.size(), 5u);
  EXPECT_EQ(Names(g.m_mapRefPairNets), (std::vector<std::string>{"D+", "D-"}));
  EXPECT_EQ(Names(g.m_mapTarPairNets), (std::vector<std::string>{"D+", "D-"}));
  ASSERT_NE(g.m_pTarGammaNets, nullptr);
  EXPECT_TRUE(g.m_pTarGammaNets->empty());
  EXPECT_TRUE(g.MatchDiffPairs(false));

  // The last two pins of a sequence never open a window.
  g.m_vecTarConn = {tar.Comp("J2", "CON", "C", {{"1", "D+"}, {"2", "D-"}, {"3", "GND"}})};
  EXPECT_FALSE(g.MatchDiffPairs(false));
  EXPECT_TRUE(g.m_mapTarPairNets.empty());
}

TEST(PairNets, PairRetryNeedsGroundNeighbour) {
  TestBoard tar, ref;
  AddNets(tar.doc, {"GND"});
  // Reference: pairs at pins 1-2 and 4-5; the target shows one pair only.
  qeInstComp* rc =
      ref.Comp("J1", "CON", "C", {{"1", "A+"}, {"2", "A-"}, {"3", "X"}, {"4", "B+"}, {"5", "B-"}, {"6", "GND"}});
  qeInstComp* tc =
      tar.Comp("J1", "CON", "C", {{"1", "GND"}, {"2", "B-"}, {"3", "B+"}, {"4", "Y"}, {"5", "Z"}, {"6", "W"}});
  EngineOver e(tar, ref);
  e.engine.m_vecRefConn = {rc};
  e.engine.m_vecTarConn = {tc};
  e.engine.m_strGroundNet = "GND";
  EXPECT_FALSE(e.engine.MatchDiffPairs(false));
  EXPECT_EQ(e.engine.m_mapRefPairNets.size(), 4u);
  // With a ground neighbour required only B+/B- stands beside GND.
  EXPECT_TRUE(e.engine.MatchDiffPairs(true));
  EXPECT_EQ(Names(e.engine.m_mapRefPairNets), (std::vector<std::string>{"B+", "B-"}));
}

// Two reference DICs and their target partners; the connector's box is
// centred on the origin.
struct Gamma {
  TestBoard tar, ref;
  qeInstComp *r1, *r2, *t1, *t2;
  Gamma(const std::vector<PinSpec>& refPins1, const std::vector<PinSpec>& refPins2,
        const std::vector<PinSpec>& tarPins1, const std::vector<PinSpec>& tarPins2, double r2x = 30) {
    qeInstComp* conn = ref.Comp("J1", "CON", "C", {{"1", "A"}}, 0, 0);
    r1 = ref.Comp("U1", "DIC", "D", refPins1, -30, 0);
    r2 = ref.Comp("U2", "DIC", "D", refPins2, r2x, 0);
    t1 = tar.Comp("U1", "DIC", "D", tarPins1, -30, 0);
    t2 = tar.Comp("U2", "DIC", "D", tarPins2, 30, 0);
    e = std::make_unique<EngineOver>(tar, ref);
    e->engine.m_vecRefConn = {conn};
    e->engine.m_vecTarDic = {t2, t1};
    e->engine.RegisterPair(t1, r1);
    e->engine.RegisterPair(t2, r2);
  }
  std::unique_ptr<EngineOver> e;
  std::string Prefix() const { return static_cast<const char*>(e->engine.m_strGammaPrefix); }
  std::vector<std::string> List() const {
    std::vector<std::string> out;
    for (const qeString& s : *e->engine.m_pTarGammaNets) out.emplace_back(static_cast<const char*>(s));
    return out;
  }
};

TEST(PairNets, FarthestPairFirstOfEqualDistances) {
  Gamma g({{"1", "/A1"}}, {{"1", "/A1"}}, {{"1", "/A1"}}, {{"1", "/A1"}});
  // Both at 30 from the centre: the earlier target DIC (U2) wins.
  EXPECT_EQ(g.e->engine.FindFarthestDicPair(true), g.r2);
  EXPECT_EQ(g.e->engine.FindFarthestDicPair(false), g.t2);
  Gamma far({{"1", "/A1"}}, {{"1", "/A1"}}, {{"1", "/A1"}}, {{"1", "/A1"}}, 10);
  EXPECT_EQ(far.e->engine.FindFarthestDicPair(true), far.r1);
  EXPECT_EQ(far.e->engine.FindFarthestDicPair(false), far.t1);
}

TEST(PairNets, GammaPrefixAndTargetList) {
  struct Case {
    const char* what;
    std::vector<PinSpec> ref, tar2;
    std::string prefix;
    std::vector<std::string> list;
  } cases[] = {
      {"stems 3 and 3: the smaller wins",
       {{"1", "/H1"}, {"2", "/H2"}, {"3", "/H3"}, {"4", "/G1"}, {"5", "/G2"}, {"6", "/G3"}},
       {{"1", "/G1"}, {"2", "/G2"}, {"3", "/X1"}, {"4", "/G4"}},
       "/G",
       {"/G1", "/G2"}},
      {"/N$ never counts", {{"1", "/N$1"}, {"2", "/N$2"}, {"3", "/N$3"}, {"4", "/K1"}}, {{"1", "/K1"}}, "/K", {"/K1"}},
      {"a name without digits counts whole",
       {{"1", "/VCC"}, {"2", "/VCC"}, {"3", "/D1"}},
       {{"1", "/VCC"}, {"2", "/VCC"}},
       "/VCC",
       {"/VCC", "/VCC"}},
      {"no slash, no gamma", {{"1", "G1"}, {"2", "G2"}}, {{"1", "G1"}}, "", {}},
      {"a pin missing on one DIC is not common", {{"9", "/Q1"}, {"1", "/R1"}}, {{"1", "/R1"}}, "/R", {"/R1"}},
      {"a digit inside the stem matches no target name", {{"1", "/A2B1"}}, {{"1", "/A2B1"}}, "/A2B", {}},
  };
  for (const Case& c : cases) {
    // U1 carries the same nets on both sides; U2 is the farthest pair.
    std::vector<PinSpec> tar1 = c.tar2;
    std::vector<PinSpec> ref1 = c.ref;
    for (PinSpec& p : tar1)
      if (p.number == "4") p.net = "/OTHER";  // /G4 is then not common on the target
    for (PinSpec& p : ref1)
      if (p.number == "9") p.number = "8";  // pin 9 is missing on U1
    Gamma g(ref1, c.ref, tar1, c.tar2, 40);
    g.e->engine.GetGammaNetPrefix();
    g.e->engine.CollectTargetGammaNets();
    EXPECT_EQ(g.Prefix(), c.prefix) << c.what;
    EXPECT_EQ(g.List(), c.list) << c.what;
  }
}

TEST(PairNets, NoPairedDicLeavesPrefixEmpty) {
  TestBoard tar, ref;
  EngineOver e(tar, ref);
  e.engine.GetGammaNetPrefix();
  e.engine.CollectTargetGammaNets();
  EXPECT_TRUE(e.engine.m_strGammaPrefix.IsEmpty());
  ASSERT_NE(e.engine.m_pTarGammaNets, nullptr);
  EXPECT_TRUE(e.engine.m_pTarGammaNets->empty());
}

}  // namespace
}  // namespace qeTest
