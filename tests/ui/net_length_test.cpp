// The net-length engine on small boards built in code: series parts,
// partners, start pins, names, guides, layers, loops and Segment mode.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "geometry/qeTransform.h"
#include "model/qeMgrObjCad.h"
#include "net_length_fixtures.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

constexpr double kEps = 1e-9;

// An IC of four pins: the first on the net at (x, y), three unconnected
// pins far apart so that no series rule ever sees it as a passive part.
qeInstComp* Ic(NetLengthBoard& b, const char* refDes, const char* geometry, const char* net, double x, double y,
               Stack stack = Stack::Smd) {
  return b.Part(refDes, geometry,
                {{net, x, y, stack}, {"", x + 7, y + 300}, {"", x + 19, y + 500}, {"", x + 31, y + 700}});
}

std::string PinName(const qeInstPin* pin) {
  if (pin == nullptr) return "-";
  const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
  return std::string(owner != nullptr ? static_cast<const char*>(owner->GetRefDes()) : "?") + "." +
         static_cast<const char*>(pin->GetPinNumber());
}

std::vector<std::string> PinNames(const qeNetLengthResultItem& item) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < item.GetPins().GetCount(); ++i) names.push_back(PinName(item.GetPins().GetAt(i)));
  return names;
}

// ------------------------------------------------------- series parts

TEST(NetLengthSeries, ResistorBetweenTwoSelectedNetsGivesOneSetOfItems) {
  NetLengthBoard b;
  Ic(b, "U1", "QFP", "A", 0, 0);
  b.Resistor("R1", {"A", 100, 0}, {"B", 120, 0});
  Ic(b, "U2", "SOIC", "B", 300, 0);
  b.Track("A", 1, {{0, 0}, {100, 0}});
  b.Track("B", 1, {{120, 0}, {200, 0}, {300, 0}});
  b.Derive();
  b.Select(b.Net("A"));
  b.Select(b.Net("B"));

  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.Run();
  // Net B's start pin is U1.1 again, already used: no second set. The item
  // that ended at the resistor gave way to the one that runs past it.
  const auto items = AllItems(engine);
  ASSERT_EQ(items.size(), 1u);
  const qeNetLengthResultItem& item = *items[0];
  EXPECT_STREQ(item.GetName(), "A");
  EXPECT_STREQ(item.GetNetName(), "B");
  EXPECT_EQ(PinName(item.GetStartPin()), "U1.1");
  EXPECT_EQ(PinName(item.GetEndPin()), "U2.1");
  EXPECT_EQ(PinNames(item), (std::vector<std::string>{"U1.1", "R1.1", "R1.2", "U2.1"}));
  EXPECT_NEAR(LengthOf(item).routed, 280, kEps);
  EXPECT_EQ(item.GetTraces().GetCount(), 2);
  EXPECT_TRUE(item.CrossesNets());
  EXPECT_EQ(item.GetNetNames().GetCount(), 2);

  // Without series parts each net is measured on its own, from its
  // largest part.
  engine.includeSeriesComponents = 0;
  engine.Run();
  std::set<std::string> ways;
  for (const auto* it : AllItems(engine)) ways.insert(PinName(it->GetStartPin()) + ">" + PinName(it->GetEndPin()));
  EXPECT_EQ(ways, (std::set<std::string>{"U1.1>R1.1", "U2.1>R1.2"}));
}

struct LinkCase {
  const char* name;
  // Parts on nets A and B, built on the board.
  void (*build)(NetLengthBoard&);
  bool accepted;
  std::set<std::string> connection;  // nets collected from A
};

const LinkCase kLinkCases[] = {
    {"ParallelIdenticalResistors",
     [](NetLengthBoard& b) {
       b.Resistor("R1", {"A", 0, 0}, {"B", 20, 0});
       b.Resistor("R2", {"A", 0, 40}, {"B", 20, 40});
     },
     false,
     {"A"}},
    {"ResistorBetweenDifferentIcs",
     [](NetLengthBoard& b) {
       Ic(b, "U1", "QFP", "A", -100, 0);
       b.Resistor("R1", {"A", 0, 0}, {"B", 20, 0});
       Ic(b, "U2", "SOIC", "B", 100, 0);
     },
     true,
     {"A", "B"}},
    {"ResistorBetweenIdenticalIcs",
     [](NetLengthBoard& b) {
       Ic(b, "U1", "QFP", "A", -100, 0);
       b.Resistor("R1", {"A", 0, 0}, {"B", 20, 0});
       Ic(b, "U2", "QFP", "B", 100, 0);
     },
     false,
     {"A"}},
    {"ResistorTiedToPower",
     [](NetLengthBoard& b) {
       b.Net("VCC", true);
       Ic(b, "U1", "QFP", "A", -100, 0);
       b.Resistor("R1", {"A", 0, 0}, {"VCC", 20, 0});
       Ic(b, "U2", "SOIC", "B", 100, 0);
     },
     false,
     {"A"}},
};

class NetLengthLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(NetLengthLink, FollowsOnlyRealSeriesElements) {
  const LinkCase& c = GetParam();
  NetLengthBoard b;
  b.Net("A");
  b.Net("B");
  c.build(b);
  b.Derive();
  qeNetLength engine;
  engine.SetBoard(&b.board());
  // Nothing selected: nothing measured.
  engine.Run();
  EXPECT_EQ(AllItems(engine).size(), 0u);

  b.Select(b.Net("A"));
  engine.Run();
  std::set<std::string> nets;
  for (const auto* item : AllItems(engine))
    for (int32_t i = 0; i < item->GetNetNames().GetCount(); ++i)
      nets.insert(static_cast<const char*>(item->GetNetNames().GetAt(i)));
  ASSERT_FALSE(AllItems(engine).empty());
  EXPECT_EQ(nets, c.connection);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetLengthLink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Series partners by the positions of a part's pins.
struct PartnerCase {
  const char* name;
  std::vector<qePoint> at;
  double angle;
  // Expected partner index per pin (-1 none).
  std::vector<int> partner;
};

std::vector<qePoint> Turned(std::vector<qePoint> points, double angle) {
  for (qePoint& p : points) qeRotatePoint(p, angle);
  return points;
}

const PartnerCase kPartnerCases[] = {
    {"TwoInRow", {{0, 0}, {100, 0}}, 0, {1, 0}},
    {"TwoInColumn", {{0, 0}, {0, 60}}, 0, {1, 0}},
    {"TwoDiagonal", {{0, 0}, {60, 60}}, 0, {-1, -1}},
    {"ThreeHalfway", {{0, 0}, {50, 0}, {100, 0}}, 0, {2, -1, 0}},
    {"ThreeOffCentre", {{0, 0}, {30, 0}, {100, 0}}, 0, {2, 2, 0}},
    {"ThreeOffCentreColumn", {{0, 100}, {0, 70}, {0, 0}}, 0, {2, 2, 0}},
    {"ThreeNotInLine", {{0, 0}, {50, 5}, {100, 0}}, 0, {-1, -1, -1}},
    {"EightInTwoRows",
     {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {0, 50}, {10, 50}, {20, 50}, {30, 50}},
     0,
     {4, 5, 6, 7, 0, 1, 2, 3}},
    {"EightInTwoColumns",
     {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {50, 0}, {50, 10}, {50, 20}, {50, 30}},
     0,
     {4, 5, 6, 7, 0, 1, 2, 3}},
    {"EightOneMisplaced",
     {{0, 0}, {10, 0}, {20, 0}, {35, 0}, {0, 50}, {10, 50}, {20, 50}, {30, 50}},
     0,
     {-1, -1, -1, -1, -1, -1, -1, -1}},
    {"FourPins", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 0, {-1, -1, -1, -1}},
    // Without library item the placed positions are turned by the part's
    // angle unless it is 0, 180, 270 or 360.
    {"Rotated30InLineAsPlaced", {{0, 0}, {100, 0}}, 30, {-1, -1}},
    {"Rotated30InLineWhenTurned", Turned({{0, 0}, {100, 0}}, -30), 30, {1, 0}},
    {"Rotated90", {{0, 0}, {100, 0}}, 90, {1, 0}},
    {"Rotated90Diagonal", {{0, 0}, {60, 60}}, 90, {-1, -1}},
    {"Rotated180", {{0, 0}, {100, 0}}, 180, {1, 0}},
    {"Rotated270", {{0, 0}, {0, 100}}, 270, {1, 0}},
    {"Rotated270TurnedFirstWouldAlign", Turned({{0, 0}, {100, 0}}, -30), 270, {-1, -1}},
};

class NetLengthPartner : public ::testing::TestWithParam<PartnerCase> {};

TEST_P(NetLengthPartner, PinsInLineAndNetworksPartnerAcross) {
  const PartnerCase& c = GetParam();
  NetLengthBoard b;
  static const char* const kNets[] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7"};
  qeInstComp* part = b.Part("X1", "X", {}, c.angle);
  for (size_t i = 0; i < c.at.size(); ++i) b.AddPin(part, {kNets[i], c.at[i].x, c.at[i].y});
  qeNetLength engine;
  engine.SetBoard(&b.board());
  for (size_t i = 0; i < c.at.size(); ++i) {
    const qeInstPin* expected = c.partner[i] < 0 ? nullptr : part->GetPins().GetAt(c.partner[i]);
    EXPECT_EQ(engine.FindSeriesPartner(part->GetPins().GetAt(static_cast<int32_t>(i))), expected) << "pin " << i;
  }
  engine.includeSeriesComponents = 0;
  EXPECT_EQ(engine.FindSeriesPartner(part->GetPins().GetAt(0)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetLengthPartner, ::testing::ValuesIn(kPartnerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetLengthSeries, PartnersNeedTwoNetsNoPowerAndTheLibraryPins) {
  NetLengthBoard b;
  b.Net("VCC", true);
  qeInstComp* sameNet = b.Resistor("R1", {"A", 0, 0}, {"A", 20, 0});
  qeInstComp* pull = b.Resistor("R2", {"A", 0, 40}, {"VCC", 20, 40});
  qeInstComp* open = b.Resistor("R3", {"A", 0, 80}, {"", 20, 80});
  // Library pins in a row decide, whatever the placed pins look like.
  qeInstComp* library = b.LibraryPart("R4", {{-10, 0}, {10, 0}}, {{"A", 0, 120}, {"B", 30, 150}});
  qeInstComp* libraryDiagonal = b.LibraryPart("R5", {{-10, 0}, {10, 10}}, {{"A", 0, 200}, {"B", 20, 200}});
  qeInstComp* unplaced = b.Resistor("R6", {"A", 0, 240}, {"B", 20, 240});
  unplaced->SetPlaced(false);
  qeNetLength engine;
  engine.SetBoard(&b.board());
  EXPECT_EQ(engine.FindSeriesPartner(sameNet->GetPins().GetAt(0)), nullptr);
  EXPECT_EQ(engine.FindSeriesPartner(pull->GetPins().GetAt(0)), nullptr);
  EXPECT_TRUE(engine.IsPullComponentPin(pull->GetPins().GetAt(0)));
  EXPECT_FALSE(engine.IsPullComponentPin(pull->GetPins().GetAt(1)));
  EXPECT_TRUE(engine.IsPowerNet("VCC"));
  EXPECT_FALSE(engine.IsPowerNet("A"));
  EXPECT_FALSE(engine.IsPowerNet(""));
  EXPECT_EQ(engine.FindSeriesPartner(open->GetPins().GetAt(0)), nullptr);
  EXPECT_EQ(engine.FindSeriesPartner(library->GetPins().GetAt(0)), library->GetPins().GetAt(1));
  EXPECT_EQ(engine.FindSeriesPartner(libraryDiagonal->GetPins().GetAt(0)), nullptr);
  EXPECT_EQ(engine.FindSeriesPartner(unplaced->GetPins().GetAt(0)), nullptr);
}

// ------------------------------------------------------- start and name

TEST(NetLengthStart, PowerNetSelectionGivesNoResult) {
  NetLengthBoard b;
  b.Net("GND", true);
  Ic(b, "U1", "QFP", "GND", 0, 0);
  qeInstComp* u2 = Ic(b, "U2", "SOIC", "GND", 100, 0);
  b.Track("GND", 1, {{0, 0}, {100, 0}});
  b.Derive();
  b.Select(b.Net("GND"));
  b.Select(u2->GetPins().GetAt(0));
  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.Run();
  EXPECT_TRUE(AllItems(engine).empty());
}

TEST(NetLengthStart, StartPinPrefersSelectedPinsThenPartsThenTheDriver) {
  NetLengthBoard b;
  // Two identical receivers and one bigger driver-less part: U3 has no twin.
  qeInstComp* u1 = Ic(b, "U1", "SOIC", "S", 0, 0);
  qeInstComp* u2 = Ic(b, "U2", "SOIC", "S", 100, 0);
  b.Part("U3", "TSSOP", {{"S", 200, 0}, {"", 207, 300}, {"", 219, 500}});
  b.Derive();
  qeNetLength engine;
  engine.SetBoard(&b.board());
  // Nothing selected but the net: U3 has no twin, so it is taken although
  // the twins have more pins.
  b.Select(b.Net("S"));
  engine.Run();
  const auto items = AllItems(engine);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(PinName(items[0]->GetStartPin()), "U3.1");
  // A selected part of the connection wins.
  b.Select(u2);
  engine.Run();
  EXPECT_EQ(PinName(AllItems(engine)[0]->GetStartPin()), "U2.1");
  // A selected pin of a multi-pin part wins over that.
  b.Select(u1->GetPins().GetAt(0));
  engine.Run();
  EXPECT_EQ(PinName(AllItems(engine)[0]->GetStartPin()), "U1.1");
}

TEST(NetLengthName, LetteredNamesBeatGeneratedOnes) {
  struct Case {
    const char* a;
    const char* b;
    const char* key;
  };
  // Two nets joined by a series resistor and both selected: the connection
  // takes the name with most letters other than N; generated names give
  // none, and the start pin's net names the group.
  for (const Case& c : {Case{"N123", "CLK_OUT", "CLK_OUT"}, Case{"N1", "N22", "N1"}, Case{"NNN", "N$5", "NNN"}}) {
    NetLengthBoard b;
    Ic(b, "U1", "QFP", c.a, 0, 0);
    b.Resistor("R1", {c.a, 100, 0}, {c.b, 120, 0});
    Ic(b, "U2", "SOIC", c.b, 300, 0);
    b.Track(c.a, 1, {{0, 0}, {100, 0}});
    b.Track(c.b, 1, {{120, 0}, {300, 0}});
    b.Derive();
    b.Select(b.Net(c.a));
    b.Select(b.Net(c.b));
    qeNetLength engine;
    engine.SetBoard(&b.board());
    engine.Run();
    const auto items = AllItems(engine);
    ASSERT_EQ(items.size(), 1u) << c.a << "/" << c.b;
    EXPECT_STREQ(items[0]->GetName(), c.key) << c.a << "/" << c.b;
    EXPECT_NE(engine.FindGroup(c.key), nullptr);
  }
}

// ------------------------------------------------------- walking

TEST(NetLengthWalk, PinsReachedOnlyOverGuidesAreUnroutedLength) {
  NetLengthBoard b;
  Ic(b, "U1", "QFP", "G", 0, 0);
  Ic(b, "U2", "SOIC", "G", 100, 0);
  Ic(b, "U3", "SSOP", "G", 100, 100);
  b.Guide("G", {0, 0}, {100, 0});
  b.Guide("G", {100, 100}, {100, 0});
  b.Derive();
  b.Select(b.Net("G"));
  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.Run();
  const auto items = AllItems(engine);
  ASSERT_EQ(items.size(), 2u);
  for (const auto* item : items) {
    ASSERT_NE(item->GetEndPin(), nullptr);
    EXPECT_EQ(LengthOf(*item).routed, 0);
    EXPECT_NEAR(LengthOf(*item).unrouted, PinName(item->GetEndPin()) == "U2.1" ? 100 : 200, kEps);
  }
  // The temporary traces of the guides carry the distance attribute until
  // the results are cleared.
  EXPECT_FALSE(items[0]->GetTraces().GetAt(0)->GetAttribute("Distance to the destination").IsEmpty());
  engine.Clear();
  EXPECT_TRUE(AllItems(engine).empty());
}

// A run over a few nets keeps its scan of the board for the next run (a
// page re-measures at every selection change); an edit of the board's
// children must make the next run see the board as it is, not as scanned.
TEST(NetLengthWalk, ScanKeptBetweenRunsFollowsEditsOfTheBoard) {
  NetLengthBoard b;
  Ic(b, "U1", "QFP", "G", 0, 0);
  Ic(b, "U2", "SOIC", "G", 100, 0);
  qeNetSegGuide* guide = b.Guide("G", {0, 0}, {100, 0});
  b.Derive();
  b.Select(b.Net("G"));
  qeNetLength engine;
  engine.SetBoard(&b.board());
  const auto measure = [&engine] {
    engine.Run();
    std::map<std::string, PathLength> lengths;
    for (const auto* item : AllItems(engine))
      if (item->GetEndPin() != nullptr) lengths[PinName(item->GetEndPin())] = LengthOf(*item);
    return lengths;
  };
  auto lengths = measure();
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_NEAR(lengths["U2.1"].unrouted, 100, kEps);
  EXPECT_EQ(measure().size(), 1u);

  // A part joins the net.
  engine.Clear();
  Ic(b, "U3", "SSOP", "G", 100, 100);
  b.Guide("G", {100, 100}, {100, 0});
  b.Derive();
  lengths = measure();
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_NEAR(lengths["U3.1"].unrouted, 200, kEps);

  // The first connection is routed: its guide goes (and is deleted) and a
  // track takes its place.
  engine.Clear();
  ASSERT_TRUE(b.board().RemoveChild(guide));
  b.Track("G", 1, {{0, 0}, {50, 0}, {100, 0}});
  b.Derive();
  lengths = measure();
  ASSERT_EQ(lengths.size(), 2u);
  EXPECT_NEAR(lengths["U2.1"].routed, 100, kEps);
  EXPECT_EQ(lengths["U2.1"].unrouted, 0);
}

TEST(NetLengthWalk, ThroughStartPinReachesInnerPinOnAnyLayerOfItsSpan) {
  struct Case {
    Stack start;
    int32_t layer;
    bool reached;
  };
  for (const Case& c : {Case{Stack::Through, 2, true}, Case{Stack::Through, 1, false}, Case{Stack::Smd, 2, false}}) {
    NetLengthBoard b;
    Ic(b, "U1", "QFP", "T", 0, 0, c.start);
    Ic(b, "U2", "SOIC", "T", 100, 0, Stack::Inner);
    b.Track("T", c.layer, {{0, 0}, {60, 0}, {100, 0}});
    b.Derive();
    b.Select(b.Net("T"));
    qeNetLength engine;
    engine.SetBoard(&b.board());
    engine.Run();
    const auto items = AllItems(engine);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(PinName(items[0]->GetStartPin()), "U1.1");
    EXPECT_EQ(items[0]->GetEndPin() != nullptr, c.reached) << "layer " << c.layer;
    if (c.reached) {
      EXPECT_NEAR(LengthOf(*items[0]).routed, 100, kEps);
    }
  }
}

// Two ways between two junctions and a loop that comes back to the second
// junction; the walk ends and takes the shorter way.
void BuildLoops(NetLengthBoard& b) {
  Ic(b, "U1", "QFP", "L", 0, 0);
  Ic(b, "U2", "SOIC", "L", 300, 0);
  b.Track("L", 1, {{0, 0}, {100, 0}});
  b.Track("L", 1, {{100, 0}, {200, 0}});
  b.Track("L", 1, {{100, 0}, {150, 50}, {200, 0}});
  b.Track("L", 1, {{200, 0}, {200, -50}, {250, -50}, {200, 0}});
  b.Track("L", 1, {{200, 0}, {300, 0}});
  b.Derive();
  b.Select(b.Net("L"));
}

TEST(NetLengthWalk, RoutingLoopsEndAndTheShortestWayWins) {
  NetLengthBoard b;
  BuildLoops(b);
  qeNetLength engine;
  engine.SetBoard(&b.board());
  MsgCapture capture;
  engine.Run();
  const auto items = AllItems(engine);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(PinName(items[0]->GetEndPin()), "U2.1");
  EXPECT_NEAR(LengthOf(*items[0]).routed, 300, kEps);
  std::set<const qeNetTrace*> distinct;
  for (int32_t i = 0; i < items[0]->GetTraces().GetCount(); ++i) distinct.insert(items[0]->GetTraces().GetAt(i));
  EXPECT_EQ(distinct.size(), static_cast<size_t>(items[0]->GetTraces().GetCount()));
  EXPECT_EQ(engine.GetCutSearchCount(), 0);
  EXPECT_FALSE(capture.Contains("search limit"));
}

TEST(NetLengthWalk, ThePinsOfTheStartNetAreOneSearchThatNoExpansionLimitCuts) {
  // The ways from the start pin over its own net are one tree of shortest
  // walks, which never steps onto a trace twice from the same end: a limit
  // meant for searches per target cuts none of it. Three steps would have
  // reached U2 along the straight way and never U3, which needs four.
  NetLengthBoard b;
  BuildLoops(b);
  Ic(b, "U3", "SSOP", "L", 400, 0);
  b.Track("L", 1, {{300, 0}, {400, 0}});
  b.Derive();
  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.SetExpansionLimit(3);
  MsgCapture capture;
  engine.Run();
  EXPECT_EQ(engine.GetCutSearchCount(), 0);
  EXPECT_EQ(capture.Count("search limit"), 0);
  std::map<std::string, double> reached;
  for (const auto* item : AllItems(engine))
    if (item->GetEndPin() != nullptr) reached[PinName(item->GetEndPin())] = LengthOf(*item).routed;
  ASSERT_EQ(reached.size(), 2u);
  EXPECT_NEAR(reached["U2.1"], 300, kEps);
  EXPECT_NEAR(reached["U3.1"], 400, kEps);
}

// ------------------------------------------------------- modes

TEST(NetLengthModes, SegmentModeMeasuresASelectedNetOnce) {
  NetLengthBoard b;
  Ic(b, "U1", "QFP", "S", 0, 0);
  Ic(b, "U2", "SOIC", "S", 300, 0);
  const auto routed = b.Track("S", 1, {{0, 0}, {100, 0}, {200, 0}});
  b.Guide("S", {200, 0}, {300, 0});
  b.Track("T", 1, {{0, 50}, {40, 50}});
  b.Derive();
  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.mode = qeNetLength::MODE_SEGMENT;

  // One selected segment: that segment.
  b.Select(routed[1]);
  engine.Run();
  ASSERT_NE(engine.FindGroup("S"), nullptr);
  EXPECT_NEAR(LengthOf(*engine.FindGroup("S")->GetAt(0)).routed, 100, kEps);

  // The net and one of its segments: the whole net, each segment once.
  b.Select(b.Net("S"));
  engine.Run();
  const auto items = AllItems(engine);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_STREQ(items[0]->GetName(), "S");
  EXPECT_EQ(items[0]->GetTraces().GetCount(), 1);
  EXPECT_EQ(items[0]->GetTraces().GetAt(0)->GetSegments().GetCount(), 3);
  EXPECT_NEAR(LengthOf(*items[0]).routed, 200, kEps);
  EXPECT_NEAR(LengthOf(*items[0]).unrouted, 100, kEps);

  // Selecting the result puts the net's segments into the selection.
  b.board().GetSelectionManager().ClearSelection();
  engine.SelectResultItem("S", 0);
  EXPECT_EQ(b.board().GetSelectionManager().GetList(1)->GetCount(), 3);
  engine.SelectResultItem("S", 1);  // no such item: nothing
  engine.SelectResultItem("X", 0);
  EXPECT_EQ(b.board().GetSelectionManager().GetList(1)->GetCount(), 3);
}

TEST(NetLengthModes, OnlyConnectionAndSegmentModesMeasure) {
  NetLengthBoard b;
  Ic(b, "U1", "QFP", "S", 0, 0);
  Ic(b, "U2", "SOIC", "S", 100, 0);
  b.Track("S", 1, {{0, 0}, {100, 0}});
  b.Derive();
  b.Select(b.Net("S"));
  qeNetLength engine;
  engine.SetBoard(&b.board());
  for (int mode : {0, 1, 2, 3, 4}) {
    engine.mode = mode;
    engine.Run();
    EXPECT_EQ(AllItems(engine).size(), mode == 1 || mode == 3 ? 1u : 0u) << "mode " << mode;
  }
  // No board: nothing, and no crash.
  engine.SetBoard(nullptr);
  engine.Run();
  EXPECT_TRUE(AllItems(engine).empty());
}

// ------------------------------------------------------- result records

TEST(NetLengthResult, ViaTouchedBySeveralSegmentsCountsOnceAndPinsStayUnique) {
  NetLengthBoard b;
  Ic(b, "U1", "QFP", "V", 0, 0);
  Ic(b, "U2", "SOIC", "V", 200, 0, Stack::Through);
  qeInstVia* via = b.Via("V", 100, 0);
  b.Track("V", 1, {{0, 0}, {100, 0}});
  b.Track("V", 3, {{100, 0}, {150, 20}, {200, 0}});
  b.Derive();
  b.Select(b.Net("V"));
  qeNetLength engine;
  engine.SetBoard(&b.board());
  engine.Run();
  const auto items = AllItems(engine);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_NE(items[0]->GetEndPin(), nullptr);
  EXPECT_EQ(items[0]->GetTraces().GetCount(), 2);
  EXPECT_EQ(items[0]->GetViaCount(), 1);
  EXPECT_EQ(*items[0]->GetVias()->begin(), via);

  b.board().GetSelectionManager().ClearSelection();
  engine.SelectResultItem(items[0]->GetName(), 0);
  const auto* selected = b.board().GetSelectionManager().GetList(1);
  // Three segments, two pins, one via, in that order.
  ASSERT_EQ(selected->GetCount(), 6);
  EXPECT_EQ(selected->GetTail()->value, via);

  qeNetLengthResultItem item;
  EXPECT_EQ(item.GetPins().GetCount(), 0);
  EXPECT_EQ(item.GetTraces().GetCount(), 0);
  EXPECT_EQ(item.GetViaCount(), 0);
  EXPECT_FALSE(item.ContainsPin(nullptr));
  qeInstPin* pin = items[0]->GetStartPin();
  item.AddPin(pin);
  item.AddPin(pin);
  EXPECT_EQ(item.GetPins().GetCount(), 1);
  EXPECT_TRUE(item.ContainsPin(pin));
  item.SetNetName("v");  // names differ by case: the pins cross nets
  EXPECT_TRUE(item.CrossesNets());
  item.SetNetName("V");
  EXPECT_FALSE(item.CrossesNets());
  qeNetLengthResultItem copy;
  copy.CopyFrom(items[0]);
  copy.CopyFrom(nullptr);
  EXPECT_EQ(copy.GetStartPin(), items[0]->GetStartPin());
  EXPECT_EQ(copy.GetPins().GetCount(), items[0]->GetPins().GetCount());
  EXPECT_EQ(copy.GetEndPin(), nullptr);
  EXPECT_EQ(copy.GetTraces().GetCount(), 0);
}

}  // namespace
}  // namespace qeTest
