// Pin and component picks: pads on inner layers, drill holes, the
// upper-layer rule of flagged padstacks, the replacement rule of
// overlapping components, the name condition and the name fallback that
// looks at the whole board.
#include <gtest/gtest.h>

#include <vector>

#include "model/qeCadPart.h"
#include "model/qeNetTrace.h"
#include "model/qeSelHit.h"
#include "model/qeSelHitUtil.h"
#include "model/qeTypeCodes.h"
#include "pick_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

TEST(PickPins, InnerLayerPadBeatsABottomPad) {
  PickBoard b;
  qeInstPin* bottom = b.Pin(b.Stack({{4094, 10}}), 0, 0);
  // Its top pad is too small for the point, its inner pad reaches it.
  qeInstPin* layered = b.Pin(b.Stack({{1, 2}, {2, 10}, {4094, 2}}), 0, 0);
  b.Candidates({bottom, layered});
  b.filter.points.Add(qePoint(3, 0));
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{layered});

  b.target.RemoveAll();
  b.filter.SetLayerFlag(2, false);
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{bottom});
}

TEST(PickPins, DrillHoleCountsOnlyWhenNoPadIsHit) {
  PickBoard b;
  qeInstPin* drilled = b.Pin(b.Stack({{1, 2}}, 8), 0, 0);
  b.Candidates({drilled});
  b.filter.points.Add(qePoint(3, 0));
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{drilled});

  // A pad hit, even on the bottom, comes before any drill hole.
  b.target.RemoveAll();
  qeInstPin* padded = b.Pin(b.Stack({{4094, 10}}), 0, 0);
  b.Candidates({drilled, padded});
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{padded});
}

TEST(PickPins, FlaggedPadstackCountsOnlyOnItsTopmostShownLayer) {
  // The top pad misses the point; the pads on layer 2 and 4094 reach it.
  const struct {
    const char* name;
    uint32_t kind;
    bool topLayerOn;
    bool pinsAccepted;
    bool picked;
  } cases[] = {
      {"plain padstack", 0, true, true, true},
      {"flagged, shown on layer 1 above the hit", qeLibStack::KIND_THROUGH, true, true, false},
      {"flagged, layer 2 is the topmost shown", qeLibStack::KIND_THROUGH, false, true, true},
      {"flagged, pins not shown anywhere", qeLibStack::KIND_THROUGH, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickBoard b;
    qeInstPin* pin = b.Pin(b.Stack({{1, 2}, {2, 10}, {4094, 10}}, 0, c.kind), 0, 0);
    b.Candidates({pin});
    b.filter.SetAt(QE_TYPE_INSTPIN, kAll, c.pinsAccepted);
    b.filter.SetLayerFlag(1, c.topLayerOn);
    b.filter.points.Add(qePoint(3, 0));
    qeSelHit::PickPins(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked().size(), c.picked ? 1u : 0u);
  }
}

TEST(PickPins, RectanglesTakeWholeComponentsOrTouchedPadsOnce) {
  PickBoard b;
  qeInstComp* comp = b.Component(40, 10, 0, 0);
  qeLibStack* stack = b.Stack({{1, 4}});
  qeInstPin* left = b.Pin(stack, -15, 0, comp);
  qeInstPin* right = b.Pin(stack, 15, 0, comp);
  qeInstPin* loose = b.Pin(stack, 100, 0);
  b.Candidates({comp, loose});

  b.filter.rects.Add(qeRect(-30, -30, 30, 30));
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), (Objects{left, right}));

  // Two rectangles over the right pad and one beside the loose pin's pad.
  b.Reset();
  b.filter.rects.Add(qeRect(14, -1, 20, 1));
  b.filter.rects.Add(qeRect(16, -1, 18, 1));
  b.filter.rects.Add(qeRect(103, 3, 110, 10));
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{right});
}

TEST(PickPins, NamePatternFallsBackToEveryMatchingPinOfTheBoard) {
  PickBoard b;
  qeInstComp* comp = b.Component(40, 10, 0, 0);
  comp->SetPlaced(false);
  qeLibStack* stack = b.Stack({{1, 4}});
  qeInstPin* byNet = b.Pin(stack, -15, 0, comp);
  qeInstPin* byAlternate = b.Pin(stack, 100, 0);
  qeInstPin* other = b.Pin(stack, 200, 0);
  byNet->SetNetName("CLK_A");
  byAlternate->SetAlternateName("CLK_B");
  other->SetNetName("GND");
  other->SetFlags(qeObjCad::FLAG_HIDDEN);
  byAlternate->SetFlags(qeObjCad::FLAG_HIDDEN);  // names pass hidden pins too
  b.Candidates({other});
  b.filter.SetText("CLK");
  b.filter.points.Add(qePoint(500, 500));
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), (Objects{byNet, byAlternate}));
}

TEST(CollectPinNets, BestPinGivesItsNetAndKnownNetsAreSkipped) {
  PickBoard b;
  qeInstPin* bottom = b.Pin(b.Stack({{4094, 10}}), 0, 0);
  qeInstPin* top = b.Pin(b.Stack({{1, 10}}), 0, 0);
  bottom->SetNetName("B");
  top->SetNetName("T");
  b.Candidates({bottom, top});
  b.filter.SetText("B");  // a net pick's pattern does not gate the pins
  b.filter.points.Add(qePoint(0, 0));
  qeSelHit::CollectPinNets(b.mgr, b.filter);
  EXPECT_TRUE(b.mgr.GetNetNames().Contains("T"));
  EXPECT_FALSE(b.mgr.GetNetNames().Contains("B"));
  qeSelHit::CollectPinNets(b.mgr, b.filter);
  EXPECT_TRUE(b.mgr.GetNetNames().Contains("B"));
}

TEST(PickComponents, ATopHitReplacesTheBottomOneWhenNarrowerOrLessTall) {
  const struct {
    const char* name;
    double bottomW, bottomH, topW, topH;
    bool topFirst;
    bool topWins;
  } cases[] = {
      {"narrower", 20, 20, 10, 30, false, true},
      {"wider but less tall", 20, 20, 30, 10, false, true},
      {"wider and taller", 20, 20, 30, 30, false, false},
      {"top first: the bottom one is never considered", 10, 10, 30, 30, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickBoard b;
    qeInstComp* bottom = b.Component(c.bottomW, c.bottomH, 0, 0, true, "B1");
    qeInstComp* top = b.Component(c.topW, c.topH, 0, 0, false, "T1");
    ASSERT_EQ(bottom->GetLayer(), 4094);
    if (c.topFirst) {
      b.Candidates({top, bottom});
    } else {
      b.Candidates({bottom, top});
    }
    b.filter.points.Add(qePoint(1, 1));
    qeSelHit::PickComponents(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked(), Objects{c.topWins ? top : bottom});
  }
}

TEST(PickComponents, OutlineRectanglesAndTheNameFallback) {
  PickBoard b;
  qeInstComp* u1 = b.Component(10, 10, 0, 0, false, "U1");
  qeInstComp* u2 = b.Component(10, 10, 50, 0, false, "U2");
  qeInstComp* r1 = b.Component(10, 10, 100, 0, true, "R1");
  r1->SetPlaced(false);
  r1->SetValue("10k");
  b.Candidates({u1, u2});

  // A point off every outline misses; a rectangle touching one outline
  // takes that component only, once for two rectangles.
  b.filter.points.Add(qePoint(20, 0));
  qeSelHit::PickComponents(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());
  b.Reset();
  b.filter.rects.Add(qeRect(40, -2, 46, 2));
  b.filter.rects.Add(qeRect(44, -1, 47, 1));
  qeSelHit::PickComponents(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{u2});

  // A pattern the point stage cannot satisfy returns every component of
  // the board whose names match, placed or not, on any side.
  b.Reset();
  b.filter.SetLayerFlag(4094, false);
  b.filter.SetText("10K");
  b.filter.matchFlags = qeCadFilter::MATCH_NO_CASE;
  b.filter.points.Add(qePoint(20, 0));
  qeSelHit::PickComponents(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{r1});
}

TEST(MatchName, OwnNamesThenTheFilterListedAttributes) {
  qeInstComp comp;
  comp.SetRefDes("U7");
  comp.SetPartName("LM358");
  comp.SetGeometryName("SO8");
  comp.SetValue("DUAL-OPAMP");
  comp.GetAttributes().SetAttribute("Supplier", "ACME");
  comp.GetAttributes().SetProperty("Height", "H12");
  qeInstPin pin;
  pin.SetNetName("VCC");
  pin.SetPinNumber("A1");
  pin.SetQualifiedName("U7-1");
  pin.SetAlternateName("VIN");
  pin.GetAttributes().SetAttribute("Supplier", "ACME");
  qeCadNet net;
  net.SetNetName("CLK");

  qePcbFilter filter;
  filter.AddTypeName(QE_TYPE_INSTCOMP, "Supplier");
  filter.AddTypeName(QE_TYPE_INSTCOMP, "Height");
  const struct {
    const qeObjCad* object;
    const char* pattern;
    bool match;
  } cases[] = {
      {&comp, "U7", true},    {&comp, "LM358", true}, {&comp, "SO8", true},
      {&comp, "OPAMP", true},  // the value alone
      {&comp, "ACME", true},   // a listed attribute
      {&comp, "H12", true},    // a listed name found among the properties
      {&comp, "VCC", false},  {&pin, "VCC", true},    {&pin, "A1", true},
      {&pin, "U7-1", true},   {&pin, "VIN", true},
      {&pin, "ACME", false},  // the list names the component type only
      {&net, "CLK", true},    {&net, "VCC", false},
  };
  for (const auto& c : cases) {
    filter.SetText(c.pattern);
    EXPECT_EQ(qeSelHit::MatchName(filter, c.object), c.match)
        << c.pattern << " on " << std::hex << c.object->GetTypeCode();
  }
}

// A pick types its candidates once for all its tests; a test that is
// handed other candidates afterwards must read them as they are, not as
// the earlier pick typed its slots.
TEST(PickPins, CandidatesReplacedAfterABoardPickAreReadAsTheyAre) {
  PickBoard b;
  qeInstVia* via = b.Via({{1, 10}}, 0, 0);
  qeLibStack* stack = b.Stack({{1, 10}});
  b.filter.SetAt(QE_TYPE_INSTVIA, QE_FILTER_ALL_ITEMS, true);
  b.filter.rects.Add(qeRect(-20, -20, 20, 20));
  b.mgr.CollectPcb(&b.filter, nullptr, &b.target);
  ASSERT_EQ(b.Picked(), Objects{via});
  ASSERT_NE(b.mgr.GetCandidateCodes(), nullptr);

  // The via's slot now holds a pin.
  qeInstPin* pin = b.Pin(stack, 0, 0);
  b.Candidates({pin});
  b.target.RemoveAll();
  qeSelHit::PickPins(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{pin});
  qeSelHit::PickVias(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{pin});
}

// A walk over the gathered candidates visits what a loop over the slots
// finds, in the same order, with the gather's type table and without it,
// over runs longer than the walk looks ahead.
TEST(PickPins, CandidateWalkVisitsWhatTheSlotLoopFinds) {
  PickBoard b;
  qeLibStack* stack = b.Stack({{1, 10}});
  for (int n = 0; n < 48; ++n) {
    const double x = 30.0 * n;
    switch (n % 4) {
      case 0:
        b.Via({{1, 10}}, x, 0);
        break;
      case 1:
        b.Pin(stack, x, 0);
        break;
      case 2:
        b.Component(10, 10, x, 0, false, "U");
        break;
      default: {
        auto* trace = new qeNetTrace();
        trace->SetLayer(1);
        for (const qePoint& p : {qePoint(x - 5, 0), qePoint(x + 5, 0)}) trace->AddPoint(p, true);
        trace->UpdateBounds();
        b.board.AddChild(trace);
      }
    }
  }
  b.filter.rects.Add(qeRect(-100, -100, 2000, 100));
  b.mgr.CollectPcb(&b.filter, nullptr, &b.target);
  const uint32_t pairs[][2] = {{QE_TYPE_INSTPIN, QE_TYPE_INSTCOMP},
                               {QE_TYPE_INSTVIA, QE_TYPE_INSTVIA},
                               {QE_TYPE_NETTRACE, QE_TYPE_NETTRACE}};
  auto walked = [&](const uint32_t* types) {
    std::vector<qeCadPcb*> out;
    auto nothing = [](const qeCadPcb*) {};
    selhit::Candidates(b.mgr).Walk(
        types[0], types[1], [&](qeCadPcb* c) { out.push_back(c); }, nothing, nothing, nothing);
    return out;
  };
  std::vector<std::vector<qeCadPcb*>> looped;
  for (const auto& types : pairs) {
    const selhit::Candidates candidates(b.mgr);
    looped.emplace_back();
    for (int32_t i = 0; i < candidates.Count(); ++i)
      if (qeCadPcb* c = candidates.OfEither(i, types[0], types[1]); c != nullptr) looped.back().push_back(c);
    EXPECT_GE(looped.back().size(), 12u) << std::hex << types[0];
  }
  ASSERT_NE(b.mgr.GetCandidateCodes(), nullptr);
  for (size_t k = 0; k < std::size(pairs); ++k) EXPECT_EQ(walked(pairs[k]), looped[k]) << k;
  // Taking the candidates for writing drops the table.
  b.mgr.GetCandidates();
  ASSERT_EQ(b.mgr.GetCandidateCodes(), nullptr);
  for (size_t k = 0; k < std::size(pairs); ++k) EXPECT_EQ(walked(pairs[k]), looped[k]) << k;
}
