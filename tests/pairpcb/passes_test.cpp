// The class passes and the net walks.
#include <gtest/gtest.h>

#include "pair_fixtures.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

// Cuts each matching message from the fragment onwards, so text logged before it does not matter
// but everything after it does. That lets the tests compare whole lines, including the count in
// brackets, in the order they were logged.
std::vector<std::string> Lines(const MsgCapture& log, const std::string& fragment) {
  std::vector<std::string> lines;
  for (const Report& r : log.reports())
    if (r.message.find(fragment) != std::string::npos) lines.push_back(r.message.substr(r.message.find(fragment)));
  return lines;
}

// Puts 25 one-pin parts on the net so that it has many pins, as a supply net does. The net name
// goes into the designators, which keeps them unique when a board gets several such nets.
void PowerNet(TestBoard& b, const std::string& net) {
  for (int i = 0; i < 25; ++i) b.Comp("L" + net + std::to_string(i), "LOAD", "L", {{"1", net}});
}

// Two target holes compete for one reference hole, and the earlier one gets it. The pass repeats
// until a round adds no pair, hence the counts 1 and then 0.
TEST(PairPasses, PinlessPartsPairOnceThenTheRepeatFindsNothing) {
  TestBoard tar, ref;
  qeInstComp* t1 = tar.Comp("MH1", "HOLE", "MH3", {});
  qeInstComp* t2 = tar.Comp("MH2", "HOLE", "MH3", {});
  qeInstComp* r1 = ref.Comp("MH9", "HOLE", "MH3", {});
  EngineOver e(tar, ref);
  MsgCapture log;
  e.engine.PairZeroPinComponents();
  EXPECT_EQ(e.engine.PartnerOfTarget(t1), r1);
  EXPECT_EQ(e.engine.PartnerOfTarget(t2), nullptr);
  EXPECT_TRUE(e.engine.m_mapFreeComps.count(t1));
  EXPECT_EQ(Lines(log, "Pairing 0PinComp"), (std::vector<std::string>{"Pairing 0PinComp (1)", "Pairing 0PinComp (0)"}));
}

// Each case gives the pin count of net gn on either board. Equal counts pair the gaskets; the
// resistors on the net follow at 3 pins but not at 6. With 3 against 4 neither pairs.
TEST(PairPasses, GasketsPairTheirSmallNets) {
  struct Case {
    int tarNetPins, refNetPins;
    bool gasketPaired, resistorPaired;
  } cases[] = {{6, 6, true, false}, {3, 3, true, true}, {3, 4, false, false}};
  for (const Case& c : cases) {
    TestBoard tar, ref;
    // The two gaskets differ in geometry name, and just the target one carries a PART_TYPE, so the
    // pair cannot rest on either of these being equal.
    qeInstComp* gt = tar.Comp("G1", "GASKET_A", "PAD_X", {{"1", "gn"}}, 0, 0, "Gasket");
    qeInstComp* gr = ref.Comp("G7", "GASKET_A", "pad_gasket", {{"1", "gn"}});
    qeInstComp* rt = tar.Comp("R1", "RES", "R0402", {{"1", "gn"}, {"2", "x"}});
    qeInstComp* rr = ref.Comp("R7", "RES", "R0402", {{"1", "gn"}, {"2", "y"}});
    // The gasket and the resistor already put two pins on gn, so counting from 3 brings the net to
    // exactly the number in the case: for 6, the parts X3 to X6 add four.
    for (int i = 3; i <= c.tarNetPins; ++i) tar.Comp("X" + std::to_string(i), "X", "XT", {{"1", "gn"}});
    for (int i = 3; i <= c.refNetPins; ++i) ref.Comp("Y" + std::to_string(i), "X", "XR", {{"1", "gn"}});
    EngineOver e(tar, ref);
    e.engine.PairGaskets();
    EXPECT_EQ(e.engine.PartnerOfTarget(gt) == gr, c.gasketPaired) << c.tarNetPins << "/" << c.refNetPins;
    EXPECT_EQ(e.engine.PartnerOfTarget(rt) == rr, c.resistorPaired) << c.tarNetPins << "/" << c.refNetPins;
    EXPECT_EQ(e.engine.m_mapFreeComps.count(rt) != 0, c.resistorPaired);
  }
}

// The supplies are named VCC_L and VCC_R, so equal names cannot link them; the engine has to work
// out that they correspond. The capacitor's pins are also swapped on the reference, which must not
// stop the pair.
TEST(PairPasses, PowerPartsPairOnCorrespondingSupplies) {
  TestBoard tar, ref;
  for (const char* n : {"VCC_L", "GND"}) PowerNet(tar, n);
  for (const char* n : {"VCC_R", "GND"}) PowerNet(ref, n);
  qeInstComp* ct = tar.Comp("C1", "CAP", "C0402", {{"1", "VCC_L"}, {"2", "GND"}});
  qeInstComp* cr = ref.Comp("C9", "CAP", "C0402", {{"1", "GND"}, {"2", "VCC_R"}});  // crossed
  qeInstComp* lower = tar.Comp("C2", "cap", "C0402", {{"1", "VCC_L"}, {"2", "GND"}});
  EngineOver e(tar, ref);
  MsgCapture log;
  e.engine.PairPowerComponents();
  EXPECT_EQ(e.engine.PartnerOfTarget(ct), cr);
  EXPECT_EQ(e.engine.PartnerOfTarget(lower), nullptr);  // part names compare with their case
}

// Each resistor has one pin on GND and the other on a signal net whose far part is already paired.
// Level 1 accepts the pair when the DIC is marked as having the same direction; level 2 accepts it
// either way.
TEST(PairPasses, HalfPowerLevelOneFollowsTheNearestDicOrientation) {
  for (bool same : {true, false}) {
    TestBoard tar, ref;
    PowerNet(tar, "GND");
    PowerNet(ref, "GND");
    qeInstComp* dt = tar.Comp("U1", "D", "D", TestBoard::Numbered(30, "d"));
    qeInstComp* dr = ref.Comp("U9", "D", "D", TestBoard::Numbered(30, "e"), 10, 0);
    qeInstComp* rt = tar.Comp("R1", "RES", "R", {{"1", "GND"}, {"2", "s"}});
    qeInstComp* rr = ref.Comp("R9", "RES", "R", {{"1", "GND"}, {"2", "s9"}}, 12, 0);
    qeInstComp* xt = tar.Comp("X1", "X", "X", {{"1", "s"}});
    qeInstComp* xr = ref.Comp("X9", "X", "X", {{"1", "s9"}});
    EngineOver e(tar, ref);
    e.engine.m_vecTarDic = {dt};
    e.engine.RegisterPair(dt, dr);
    e.engine.RegisterPair(xt, xr);
    // Set by hand because the test does not run the step that compares directions. The reference
    // resistor stands 2 units from the one paired DIC, so that DIC's flag decides level 1.
    e.engine.m_mapDicSameDir[dt] = same;
    e.engine.PairHalfPowerComponents(1);
    EXPECT_EQ(e.engine.PartnerOfTarget(rt) == rr, same);
    e.engine.PairHalfPowerComponents(2);
    EXPECT_EQ(e.engine.PartnerOfTarget(rt), rr);
  }
}

// The signal nets are called t and r, so names give no help. The test points pair first, and the
// capacitors are then found as the other part on their nets.
TEST(PairPasses, OnePinPartsAndTheirTwoPinNeighbours) {
  TestBoard tar, ref;
  PowerNet(tar, "GND");
  PowerNet(ref, "GND");
  qeInstComp* tpT = tar.Comp("TP12", "TP", "TP", {{"1", "t"}});
  qeInstComp* tpR = ref.Comp("TP7", "TP", "TP", {{"1", "r"}});
  qeInstComp* cT = tar.Comp("C1", "CAP", "C", {{"1", "t"}, {"2", "GND"}});
  qeInstComp* cR = ref.Comp("C7", "CAP", "C", {{"1", "r"}, {"2", "GND"}});
  EngineOver e(tar, ref);
  MsgCapture log;
  e.engine.PairOnePinComponents();
  EXPECT_EQ(e.engine.PartnerOfTarget(tpT), tpR);
  EXPECT_EQ(e.engine.PartnerOfTarget(cT), cR);
  // The 25 one-pin loads on GND pair as well: 27 new pairs in the run.
  EXPECT_EQ(Lines(log, "Pairing 1PinComp"),
            (std::vector<std::string>{"Pairing 1PinComp (27)", "Pairing 1PinComp (0)"}));
}

TEST(PairPasses, TestPointsOnABigGroundPairInListOrder) {
  // 1000 one-pin test points on GND on each board: every target test point
  // meets the first reference test point still free, as a scan of the whole
  // list would, and the net of 1000 pins is read once per test.
  constexpr int kPoints = 1000;
  TestBoard tar, ref;
  std::vector<qeInstComp*> t, r;
  for (int i = 0; i < kPoints; ++i) {
    t.push_back(tar.Comp("TP" + std::to_string(i), "TP", "TP", {{"1", "GND"}}));
    // Numbering from 5000 keeps the designators of the two boards apart: TP0 has to meet TP5000 by
    // its place in the list, not by its name.
    r.push_back(ref.Comp("TP" + std::to_string(5000 + i), "TP", "TP", {{"1", "GND"}}));
  }
  EngineOver e(tar, ref);
  e.engine.PairOnePinComponents();
  for (int i = 0; i < kPoints; ++i)
    ASSERT_EQ(e.engine.PartnerOfTarget(t[static_cast<size_t>(i)]), r[static_cast<size_t>(i)]) << i;
}

// A DIC on each board whose pin k leads to resistor chains; the target's
// pins are numbered the other way when `reversed`.
struct WalkPair {
  TestBoard tar, ref;
  qeInstComp *dt, *dr;
  std::vector<qeInstComp*> resT, resR;
  // Pin k gets a net when k is a multiple of chainEvery; the others stay unconnected. Each chain
  // runs from the DIC pin through a resistor to a capacitor. With 40 pins, reversed and every 4th
  // pin used, the first chain hangs on place 4, whose pin number is 37.
  WalkPair(int tarPins, int refPins, bool reversed, int chainEvery = 1) {
    std::vector<PinSpec> pt, pr;
    for (int k = 1; k <= tarPins; ++k) {
      const int number = reversed ? tarPins + 1 - k : k;
      pt.push_back({std::to_string(number), k % chainEvery == 0 ? "tn" + std::to_string(k) : ""});
    }
    for (int k = 1; k <= refPins; ++k)
      pr.push_back({std::to_string(k), k % chainEvery == 0 ? "rn" + std::to_string(k) : ""});
    dt = tar.Comp("U1", "D", "D", pt);
    dr = ref.Comp("U9", "D", "D", pr);
    // Stops at the smaller pin count, so resT[i] and resR[i] belong to the same chain. With 40 and
    // 38 pins and a step of 4, that gives nine chains, 4 to 36.
    for (int k = chainEvery; k <= std::min(tarPins, refPins); k += chainEvery) {
      resT.push_back(tar.Comp("R" + std::to_string(100 + k), "RES", "R",
                              {{"1", "tn" + std::to_string(k)}, {"2", "ts" + std::to_string(k)}}));
      resR.push_back(ref.Comp("R" + std::to_string(k), "RES", "R",
                              {{"1", "rn" + std::to_string(k)}, {"2", "rs" + std::to_string(k)}}));
      tar.Comp("C" + std::to_string(100 + k), "CAP", "C", {{"1", "ts" + std::to_string(k)}});
      ref.Comp("C" + std::to_string(k), "CAP", "C", {{"1", "rs" + std::to_string(k)}});
    }
  }
};

TEST(PairWalks, SameAndReversedDicsWalkTheirPinsInTheRightOrder) {
  for (bool reversed : {false, true}) {
    WalkPair w(40, 40, reversed, 4);
    EngineOver e(w.tar, w.ref);
    // The walk starts from paired DICs in this list, so the list, the pair, the area and the
    // direction are filled in by hand after the engine has collected the boards.
    e.engine.m_vecTarDic = {w.dt};
    e.engine.RegisterPair(w.dt, w.dr);
    e.engine.m_mapRefDicArea[w.dr] = qeRect(-10, 10, 10, -10);
    e.engine.m_mapRefDicArea[w.dr] = qeRect(-10, 10, 10, -10);
    e.engine.m_mapDicSameDir[w.dt] = !reversed;
    MsgCapture log;
    e.engine.PairByNetLevel(1);
    // Chain k of the target meets chain k of the reference: the target DIC
    // pin at the place of reference pin k, whatever its number.
    for (size_t i = 0; i < w.resT.size(); ++i)
      EXPECT_EQ(e.engine.PartnerOfTarget(w.resT[i]), w.resR[i]) << "reversed " << reversed << " chain " << i;
    // Ten chains of a resistor and a capacitor make the 20 pairs of the first round; the round
    // that finds nothing ends the loop.
    EXPECT_EQ(Lines(log, "Pairing 1Level Loop").back(), "Pairing 1Level Loop (0)");
    // The capacitors came through the walk on from each resistor.
    EXPECT_EQ(Lines(log, "Pairing 1Level Loop").front(), "Pairing 1Level Loop (20)");
  }
}

TEST(PairWalks, UnequalNumberedPinListsWalkNothing) {
  WalkPair w(40, 38, false, 4);
  EngineOver e(w.tar, w.ref);
  e.engine.m_vecTarDic = {w.dt};
  e.engine.RegisterPair(w.dt, w.dr);
  e.engine.m_mapRefDicArea[w.dr] = qeRect(-10, 10, 10, -10);
  e.engine.m_mapDicSameDir[w.dt] = true;
  for (int level = 1; level <= 4; ++level) e.engine.PairByNetLevel(level);
  // The one pair is the DIC pair registered above: with 40 pins against 38, none of the four
  // levels may add another.
  EXPECT_EQ(e.engine.PairCount(), 1);
}

TEST(PairWalks, ConnectorSideWithNoPinsLogsZeroOnce) {
  TestBoard tar, ref;
  EngineOver e(tar, ref);
  MsgCapture log;
  e.engine.PairConnectorSide();
  // An exact list of one line also shows that an empty first round is not followed by a second.
  EXPECT_EQ(Lines(log, "Pairing Connector Side"), (std::vector<std::string>{"Pairing Connector Side (0)"}));
}

TEST(PairWalks, LongChainsWalkWithoutDeepRecursion) {
  // A chain of 100k two-pin parts hanging on one DIC pin: the walk follows
  // it to its end on its own stack.
  constexpr int kChain = 100000;
  TestBoard tar, ref;
  std::vector<PinSpec> pt = TestBoard::Numbered(30, "t"), pr = TestBoard::Numbered(30, "r");
  qeInstComp* dt = tar.Comp("U1", "D", "D", pt);
  qeInstComp* dr = ref.Comp("U9", "D", "D", pr);
  qeInstComp *lastT = nullptr, *lastR = nullptr;
  for (int i = 0; i < kChain; ++i) {
    const std::string a = std::to_string(i), b = std::to_string(i + 1);
    // The first resistor hangs on DIC net t1; each later one shares a net with the one before, so
    // R0 joins t1 to tc1 and R1 joins tc1 to tc2.
    lastT = tar.Comp("R" + a, "RES", "R", {{"1", i == 0 ? "t1" : "tc" + a}, {"2", "tc" + b}});
    lastR = ref.Comp("R" + a, "RES", "R", {{"1", i == 0 ? "r1" : "rc" + a}, {"2", "rc" + b}});
  }
  EngineOver e(tar, ref);
  e.engine.m_vecTarDic = {dt};
  e.engine.RegisterPair(dt, dr);
  e.engine.m_mapRefDicArea[dr] = qeRect(-10, 10, 10, -10);
  e.engine.m_mapDicSameDir[dt] = true;
  e.engine.PairByNetLevel(1);
  EXPECT_EQ(e.engine.PartnerOfTarget(lastT), lastR);
  // The extra one is the DIC pair. The count shows that no link was skipped, and the check on the
  // last resistors that the far ends met.
  EXPECT_EQ(e.engine.PairCount(), kChain + 1);
}

}  // namespace
}  // namespace qeTest
