// The pin pairing tests: kinds, neighbours, power-net correspondence, DIC
// areas, two-pin partners and pins by x.
#include <gtest/gtest.h>

#include "pair_fixtures.h"

namespace qeTest {
namespace {

// 25 one-pin loads on each listed net make it a power net on that board.
void PowerNet(TestBoard& b, const std::string& net) {
  for (int i = 0; i < 25; ++i) b.Comp("L" + net + std::to_string(i), "LOAD", "L", {{"1", net}});
}

TEST(PairPins, PowerNetCorrespondence) {
  TestBoard tar, ref;
  for (const char* n : {"VCC_L", "VCC_R", "GND"}) {
    PowerNet(tar, n);
    PowerNet(ref, n);
  }
  tar.Comp("S1", "X", "X", {{"1", "SIG"}});
  ref.Comp("S1", "X", "X", {{"1", "SIG"}});
  EngineOver e(tar, ref);
  struct Case {
    const char* tar;
    const char* ref;
    bool pair;
  } cases[] = {{"VCC_L", "VCC_R", true}, {"VCC_R", "VCC_L", true}, {"VCC_R", "VCC_R", true},
               {"VCC_R", "GND", false},  {"SIG", "SIG", false},    {"", "", false}};
  for (const Case& c : cases) EXPECT_EQ(e.engine.IsPowerNetPair(c.tar, c.ref), c.pair) << c.tar << " " << c.ref;
}

TEST(PairPins, LonePinsCompareDesignatorPrefixes) {
  TestBoard tar, ref;
  qeInstComp* t = tar.Comp("TP12", "TP", "TP", {{"1", "a"}});
  qeInstComp* r7 = ref.Comp("TP7", "TP", "TP", {{"1", "b"}});
  qeInstComp* j3 = ref.Comp("J3", "TP", "TP", {{"1", "c"}});
  EngineOver e(tar, ref);
  EXPECT_TRUE(e.engine.NeighboursMatch(t->GetPins().GetAt(0), r7->GetPins().GetAt(0), 3));
  EXPECT_FALSE(e.engine.NeighboursMatch(t->GetPins().GetAt(0), j3->GetPins().GetAt(0), 3));
}

// A 20-pin part on each board, paired; a resistor whose pin 1 meets the
// part's pin `tarPin` on the target and `refPin` on the reference.
struct Neighbourhood {
  TestBoard tar, ref;
  qeInstComp *bigT, *bigR, *resT, *resR;
  Neighbourhood(int tarPin, int refPin, const char* bigPinName = nullptr) {
    std::vector<PinSpec> pt = TestBoard::Numbered(20, "bt"), pr = TestBoard::Numbered(20, "br");
    pt[static_cast<size_t>(tarPin - 1)].net = "NT";
    if (bigPinName != nullptr) pt[static_cast<size_t>(tarPin - 1)].number = bigPinName;
    pr[static_cast<size_t>(refPin - 1)].net = "NR";
    bigT = tar.Comp("U1", "BIG", "B", pt);
    bigR = ref.Comp("U9", "BIG", "B", pr);
    resT = tar.Comp("R1", "RES", "R", {{"1", "NT"}, {"2", "x"}});
    resR = ref.Comp("R9", "RES", "R", {{"1", "NR"}, {"2", "y"}});
  }
};

TEST(PairPins, NeighbourPinNumbersFollowOrientation) {
  struct Case {
    int tarPin, refPin;
    bool markedSame;
    bool match;
  } cases[] = {
      {1, 20, false, true},  // reversed: target pin 1 is reference pin 20
      {1, 1, false, false},  // reversed: pin 1 is not pin 1
      {1, 1, true, true},    // same orientation: numbers as they are
      {1, 20, true, false},
  };
  for (const Case& c : cases) {
    Neighbourhood n(c.tarPin, c.refPin);
    EngineOver e(n.tar, n.ref);
    e.engine.RegisterPair(n.bigT, n.bigR);
    if (c.markedSame) e.engine.m_mapDicSameDir[n.bigT] = true;
    for (int kind : {1, 2, 3})
      EXPECT_EQ(e.engine.NeighboursMatch(n.resT->GetPins().GetAt(0), n.resR->GetPins().GetAt(0), kind), c.match)
          << c.tarPin << "/" << c.refPin << " kind " << kind;
  }
}

TEST(PairPins, HostilePinNamesNeitherOverflowNorMatchByAccident) {
  struct Case {
    const char* name;
    bool match;
  } cases[] = {{"99999999999", false}, {"-", false}, {"A1", false}, {"", false}};
  for (const Case& c : cases) {
    Neighbourhood n(1, 20, c.name);
    EngineOver e(n.tar, n.ref);
    e.engine.RegisterPair(n.bigT, n.bigR);
    EXPECT_EQ(e.engine.NeighboursMatch(n.resT->GetPins().GetAt(0), n.resR->GetPins().GetAt(0), 1), c.match) << c.name;
  }
}

TEST(PairPins, UnpairedNeighboursCountForKindTwoAndThreeOnly) {
  Neighbourhood n(1, 20);
  EngineOver e(n.tar, n.ref);
  const qeInstPin* t = n.resT->GetPins().GetAt(0);
  const qeInstPin* r = n.resR->GetPins().GetAt(0);
  EXPECT_FALSE(e.engine.NeighboursMatch(t, r, 1));
  EXPECT_TRUE(e.engine.NeighboursMatch(t, r, 2));
  EXPECT_TRUE(e.engine.NeighboursMatch(t, r, 3));
}

TEST(PairPins, KindOneTwoPinPartsNeedAgreeingSignalNeighbours) {
  // Two resistors, pin 1 on GND (power), pin 2 on a signal net that also
  // holds a part already paired: with its partner on the other signal net
  // they pair, with a stranger there they do not.
  for (bool agree : {true, false}) {
    TestBoard tar, ref;
    PowerNet(tar, "GND");
    PowerNet(ref, "GND");
    qeInstComp* rt = tar.Comp("R1", "RES", "R", {{"1", "GND"}, {"2", "st"}});
    qeInstComp* rr = ref.Comp("R5", "RES", "R", {{"1", "GND"}, {"2", "sr"}});
    qeInstComp* xt = tar.Comp("X1", "X", "X", {{"1", "st"}, {"2", "q"}});
    qeInstComp* xr = ref.Comp("X5", "X", "X", {{"1", "sr"}, {"2", "q"}});
    qeInstComp* other = ref.Comp("Y5", "X", "X", {{"1", "z"}, {"2", "q"}});
    qeInstComp* stranger = tar.Comp("X2", "X", "X", {{"1", "w"}, {"2", "q"}});
    EngineOver e(tar, ref);
    if (agree) {
      e.engine.RegisterPair(xt, xr);
    } else {
      e.engine.RegisterPair(xt, other);
      e.engine.RegisterPair(stranger, xr);
    }
    EXPECT_EQ(e.engine.PairByPin(rt->GetPins().GetAt(0), rr->GetPins().GetAt(0), 1, nullptr), agree);
    EXPECT_EQ(e.engine.PartnerOfTarget(rt) == rr, agree);
    if (agree) {
      EXPECT_EQ(e.engine.m_mapTarAnchorPin.at(rt), rt->GetPins().GetAt(0));
      EXPECT_EQ(e.engine.m_mapRefAnchorPin.at(rr), rr->GetPins().GetAt(0));
    }
  }
}

TEST(PairPins, AnchorNeedsTheReferenceDicArea) {
  TestBoard tar, ref;
  qeInstComp* dt = tar.Comp("U1", "D", "D", TestBoard::Numbered(30, "d"));
  qeInstComp* dr = ref.Comp("U2", "D", "D", TestBoard::Numbered(30, "e"), 50, 0);
  qeInstComp* at = tar.Comp("Q1", "Q", "Q", TestBoard::Numbered(4, "q"));
  qeInstComp* ar = ref.Comp("Q2", "Q", "Q", TestBoard::Numbered(4, "q"), 55, 0);
  EngineOver e(tar, ref);
  e.engine.RegisterPair(dt, dr);
  // Without an area (no outline) every anchor test fails.
  EXPECT_FALSE(e.engine.PairByPin(at->GetPins().GetAt(0), ar->GetPins().GetAt(0), 4, dt));
  e.engine.m_mapRefDicArea[dr] = qeRect(40, 10, 60, -10);
  EXPECT_TRUE(e.engine.PairByPin(at->GetPins().GetAt(0), ar->GetPins().GetAt(0), 4, dt));
}

TEST(PairPins, TwoPinPartnerAndPinsByX) {
  TestBoard tar, ref;
  qeInstComp* a = tar.Comp("R1", "R", "R", {{"1", "n"}, {"2", "m"}});
  qeInstComp* b = tar.Comp("R2", "R", "R", {{"1", "n"}, {"2", "k"}});
  tar.Comp("TP1", "T", "T", {{"1", "n"}});  // one-pin parts do not count
  qeInstComp* c = tar.Comp("R3", "R", "R", {{"1", "m"}, {"2", "k"}});
  qeInstComp* d = tar.Comp("R4", "R", "R", {{"1", "m"}, {"2", "j"}});
  EngineOver e(tar, ref);
  EXPECT_EQ(e.engine.FindPartnerOnTwoPinNet(a->GetPins().GetAt(0), qePairPcb::TARGET), b);
  EXPECT_EQ(e.engine.FindPartnerOnTwoPinNet(a->GetPins().GetAt(1), qePairPcb::TARGET), nullptr);  // three
  EXPECT_EQ(e.engine.FindPartnerOnTwoPinNet(a->GetPins().GetAt(0), 7), nullptr);
  (void)c;
  (void)d;
  // Two pins stacked at one x: one of them is kept.
  qeInstComp* s = tar.Comp("S1", "S", "S", {{"1", "p"}, {"2", "p"}, {"3", "p"}});
  s->GetPins().GetAt(1)->SetPosition(s->GetPins().GetAt(0)->GetOrigin());
  qePinList pins = {a->GetPins().GetAt(0)};
  e.engine.CollectPinsByX(s, &pins, true);
  ASSERT_EQ(pins.size(), 3u);
  EXPECT_EQ(pins[0], s->GetPins().GetAt(2));  // descending x in front
  EXPECT_EQ(pins[2], a->GetPins().GetAt(0));
}

}  // namespace
}  // namespace qeTest
