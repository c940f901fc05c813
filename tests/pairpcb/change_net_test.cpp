// The net change at target pins, its rules, the rename records, the traces
// that pass through an area, and the reversed-DIC routing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "pair_fixtures.h"
#include "routing_fixtures.h"

namespace qeTest {
namespace {

// Turns a null character pointer into an empty text, since building a std::string from null is
// undefined.
std::string S(const qeString& s) { return static_cast<const char*>(s) != nullptr ? static_cast<const char*>(s) : ""; }

// A paired target part U1 whose pin 1 stands at (-2, 0) on layer 1.
struct Pin {
  // The boards are declared before the engine because members are destroyed in reverse order, so
  // the engine goes while the boards it refers to still exist.
  TestBoard tar, ref;
  qeInstComp* comp;
  std::unique_ptr<EngineOver> e;
  explicit Pin(const char* pinNet = "N") {
    comp = tar.Comp("U1", "P", "G", {{"1", pinNet}});
    qeInstComp* partner = ref.Comp("U1", "P", "G", {{"1", pinNet}});
    // The engine is made after the parts are on the boards, and the pair is then registered by
    // hand, so the tests do not depend on the pairing steps.
    e = std::make_unique<EngineOver>(tar, ref);
    e->engine.RegisterPair(comp, partner);
  }
  qePairPcb& g() { return e->engine; }
};

TEST(PairChangeNet, RulesAtOnePin) {
  struct Case {
    const char* what;
    const char* old;
    const char* net;
    int mode;  // 0 other parts, 1 connectors, 2 DICs
    const char* expect;
  } cases[] = {
      {"plain", "A", "B", 0, "B"},
      {"ground routing stays", "GND", "B", 1, "GND"},
      {"nothing becomes ground", "A", "GND", 1, "A"},
      {"gamma to gamma", "/G1", "/G2", 0, "/G2"},
      {"gamma to other", "/G1", "B", 0, "/G1"},
      {"other to gamma", "B", "/G2", 0, "B"},
      {"letter against digit", "1A", "B", 0, "1A"},
      {"digit against digit", "1A", "2B", 0, "2B"},
      {"pair net in pass 3", "D+", "E+", 0, "D+"},
      {"target pair net in pass 3", "A", "T+", 0, "A"},
      {"pair to pair on a connector", "D+", "T+", 1, "T+"},
      {"pair to pair on a DIC", "D+", "T+", 2, "T+"},
      {"pair to no pair", "D+", "B", 1, "D+"},
      {"no pair to pair", "A", "T+", 2, "A"},
      {"empty old", "", "B", 0, ""},
  };
  // Each row gets a fresh board and engine, because a changed object is remembered and would
  // otherwise influence the next row.
  for (const Case& c : cases) {
    Pin p;
    qeNetSeg* seg = AddSeg(p.tar.board, -2, 0, 5, 0, c.old, 1);
    // Starts where the first segment ends, at (5, 0), but on layer 2, so a permitted change has to
    // follow the joint and a refused one has to leave both segments alone.
    qeNetSeg* next = AddSeg(p.tar.board, 5, 0, 5, 5, c.old, 2);  // joined on another layer
    p.g().m_strGroundNet = "GND";
    p.g().m_pTarGammaNets = std::make_unique<std::vector<qeString>>(std::vector<qeString>{"/G1", "/G2"});
    p.g().m_mapRefPairNets["D+"] = true;
    p.g().m_mapTarPairNets["T+"] = true;
    // Mode 0 sets neither flag, which is the pass where pair nets stay untouched; with either flag
    // set, a change from one pair net to another goes through.
    p.g().m_bConnMode = c.mode == 1;
    p.g().m_bDicMode = c.mode == 2;
    p.g().ChangeNetAtPin(c.net, 1, qePoint(-2, 0));
    EXPECT_EQ(S(seg->GetNetName()), c.expect) << c.what;
    EXPECT_EQ(S(next->GetNetName()), c.expect) << c.what << " (the walk reaches another layer)";
    if (std::string(c.expect) != c.old) {
      // No target net names are registered here, so a change is recorded in m_mapNetMap, from the
      // old name to the new one.
      EXPECT_EQ(S(p.g().m_mapNetMap[c.old]), c.net) << c.what;
      ASSERT_NE(seg->GetNet(), nullptr);
      EXPECT_EQ(S(seg->GetNet()->GetNetName()), c.net);
    }
  }
}

TEST(PairChangeNet, StartsOnlyAtSegmentsOnThePinLayer) {
  Pin p;
  qeInstVia* via = AddVia(p.tar.board, -2, 0, "A");
  qeNetSeg* other = AddSeg(p.tar.board, -2, 0, -2, 8, "A", 2);
  // The pin point carries a via and a segment on layer 2 but no segment on layer 1, so the change
  // finds nowhere to start and both keep net A.
  p.g().ChangeNetAtPin("B", 1, qePoint(-2, 0));
  EXPECT_EQ(S(via->GetNetName()), "A");
  EXPECT_EQ(S(other->GetNetName()), "A");
  // A segment on the pin's layer starts it, and the via joins the chain.
  qeNetSeg* seg = AddSeg(p.tar.board, -2, 0, 3, 0, "A", 1);
  // This segment was put on the board after the engine had already searched it, so the engine is
  // told about it before the next change.
  p.g().NoteRoutingAdded(seg);
  p.g().ChangeNetAtPin("B", 1, qePoint(-2, 0));
  EXPECT_EQ(S(seg->GetNetName()), "B");
  EXPECT_EQ(S(via->GetNetName()), "B");
  EXPECT_EQ(S(other->GetNetName()), "B");
}

TEST(PairChangeNet, FirstChangeDecidesAndRecordsSplitByTargetNames) {
  Pin p;
  qeNetSeg* a = AddSeg(p.tar.board, 0, 0, 10, 0, "SIG", 1);
  qeNetSeg* b = AddSeg(p.tar.board, 0, 5, 10, 5, "OLD", 1);
  // SIG counts as a name of the target itself, so its change goes to m_mapTarNetRenames; OLD is
  // not registered and its change goes to m_mapNetMap.
  p.g().m_mapTarNetNames["SIG"] = true;
  p.g().ChangeNetAtPin("X", 1, qePoint(0, 0));
  // The segment already became X from its other end, so this call must change neither the name nor
  // the recorded rename.
  p.g().ChangeNetAtPin("Y", 1, qePoint(10, 0));  // the same routing from its far end
  EXPECT_EQ(S(a->GetNetName()), "X");
  EXPECT_EQ(S(p.g().m_mapTarNetRenames["SIG"]), "X");
  EXPECT_EQ(p.g().m_mapNetMap.count("SIG"), 0u);
  p.g().ChangeNetAtPin("Z", 1, qePoint(0, 5));
  EXPECT_EQ(S(b->GetNetName()), "Z");
  EXPECT_EQ(S(p.g().m_mapNetMap["OLD"]), "Z");
}

TEST(PairChangeNet, LeftOverRoutingRenamedThroughTheMap) {
  Pin p;
  qeNetSeg* mapped = AddSeg(p.tar.board, 0, 0, 10, 0, "R1", 1);
  qeNetSeg* unmapped = AddSeg(p.tar.board, 0, 5, 10, 5, "R2", 1);
  qeNetSeg* target = AddSeg(p.tar.board, 0, 9, 10, 9, "T", 1);
  qeInstVia* via = AddVia(p.tar.board, 20, 20, "R1");
  p.g().m_mapTarNetNames["T"] = true;
  p.g().m_mapNetMap["R1"] = "T1";
  // This entry is a trap: T is a target name, so the routing keeps it although the map offers
  // another.
  p.g().m_mapNetMap["T"] = "OTHER";
  p.g().RenameUnchangedObjects();
  EXPECT_EQ(S(mapped->GetNetName()), "T1");
  EXPECT_EQ(S(via->GetNetName()), "T1");
  ASSERT_NE(via->GetDesignNet(), nullptr);
  EXPECT_EQ(S(unmapped->GetNetName()), "R2");
  // A name without an entry keeps its routing unchanged but gains an empty entry in the map.
  EXPECT_EQ(p.g().m_mapNetMap.count("R2"), 1u);
  EXPECT_TRUE(p.g().m_mapNetMap["R2"].IsEmpty());
  EXPECT_EQ(S(target->GetNetName()), "T");
  // Every child of the board ends up marked as changed, including those whose name stayed as it
  // was.
  EXPECT_EQ(p.g().m_mapChangedObjs.size(), static_cast<size_t>(p.tar.board.GetChildren().GetCount()));
}

// Areas of width 100 side by side; a trace crossing the middle one from
// its left port (102) to its right port (198) through a via at 150.
struct Through {
  TestBoard tar, ref;
  std::unique_ptr<EngineOver> e;
  qeNetSeg *s1, *s2;
  qeInstVia* via;
  Through(int areas, const char* net, bool forward) {
    // Registers the nets the rename may lead to; NOPE is left out on purpose, so that a mapping to
    // it finds no net on the target.
    for (const char* name : {"B", "clk", "CLK"}) {
      auto* n = new qeCadNet();
      n->SetNetName(name);
      tar.doc.nets.AddNet(n);
    }
    s1 = AddSeg(tar.board, 102, 10, 150, 10, net, 1);
    via = AddVia(tar.board, 150, 10, net);
    s2 = AddSeg(tar.board, 150, 10, 198, 10, net, 1);
    tar.board.XGenerateNetTrace(nullptr);
    e = std::make_unique<EngineOver>(tar, ref);
    // Area a runs from 100a to 100a + 100, so the middle one of three spans 100 to 200. With two
    // areas there is none with a neighbour on both sides.
    for (int a = 0; a < areas; ++a) e->engine.m_vecAreas.push_back(qeRect(100.0 * a, 50, 100.0 * a + 100, 0));
    e->engine.m_bSweepForward = forward;
    // Just the port where the sweep enters the middle area is filled: 102 with the first segment
    // going forward, 198 with the second going backward. The rest of the trace has to be found by
    // walking.
    e->engine.m_mapPorts[forward ? 102.0 : 198.0] = {forward ? s1 : s2};
  }
};

// When old and mapped name differ only in case, the rename recorded for the net decides: CLK to
// clk with rename B gives B, while an empty rename, or one that again differs only in case, leaves
// CLK.
TEST(PairChangeNet, ThroughTraces) {
  struct Case {
    const char* what;
    int areas;
    bool forward;
    const char* net;
    const char* mapped;
    const char* renamed;  // null: no entry
    const char* expect;
  } cases[] = {
      {"three areas, left to right", 3, true, "A", "B", nullptr, "B"},
      {"three areas, right to left: the vias too", 3, false, "A", "B", nullptr, "B"},
      {"two areas: nothing", 2, true, "A", "B", nullptr, "A"},
      {"unmapped", 3, true, "A", "", nullptr, "A"},
      {"CLK to clk through the renames", 3, true, "CLK", "clk", "B", "B"},
      {"CLK to clk, rename empty", 3, true, "CLK", "clk", "", "CLK"},
      {"CLK to clk, rename again clk", 3, true, "CLK", "clk", "Clk", "CLK"},
      {"mapped net missing on the target", 3, true, "A", "NOPE", nullptr, "A"},
  };
  for (const Case& c : cases) {
    Through t(c.areas, c.net, c.forward);
    qePairPcb& g = t.e->engine;
    g.m_mapNetMap[c.net] = c.mapped;
    // Null means no entry at all, whereas an empty text is stored as an entry, and the table tests
    // the two separately.
    if (c.renamed != nullptr) g.m_mapTarNetRenames[c.net] = c.renamed;
    g.RenameThroughTraces();
    EXPECT_EQ(S(t.s1->GetNetName()), c.expect) << c.what;
    EXPECT_EQ(S(t.s2->GetNetName()), c.expect) << c.what;
    EXPECT_EQ(S(t.via->GetNetName()), c.expect) << c.what;
  }
}

TEST(PairChangeNet, ThroughTraceSkipsAChangedPortSegmentOnly) {
  Through t(3, "A", true);
  qePairPcb& g = t.e->engine;
  g.m_mapNetMap["A"] = "B";
  // The port lists the same segment twice and it is already marked as changed, so neither entry
  // may start a walk and the far segment keeps A.
  g.m_mapPorts[102.0] = {t.s1, t.s1};
  g.m_mapChangedObjs[t.s1] = true;
  g.RenameThroughTraces();
  EXPECT_EQ(S(t.s2->GetNetName()), "A");
}

}  // namespace
}  // namespace qeTest
