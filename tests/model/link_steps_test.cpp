// The link steps on a small synthetic board: traces, design nets, guides,
// Gerber groups and the attribute keys in use, counted per step.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "library_fixtures.h"
#include "model/qeBoardLink.h"
#include "model/qeCadPart.h"
#include "model/qeChildWalk.h"
#include "model/qeGbrGroup.h"
#include "model/qeGbrLine.h"
#include "model/qeGuideGenerator.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

class LinkBoard : public ::testing::Test {
 protected:
  LinkBoard() {
    board.SetConductorLayers(2);
    qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 2, 2);
    board.library->AddPad(pad);
    stack = MakeStack("Through", pad, {1, 4094});
    board.library->AddStack(stack);
    for (const char* name : {"A", "B"}) {
      auto* net = new qeCadNet();
      net->SetNetName(name);
      nets.AddNet(net);
    }
    // A: two pins routed through two segments.
    Pin("A", 0, 0);
    Pin("A", 100, 0);
    Seg("A", 0, 0, 50, 0);
    Seg("A", 50, 0, 100, 0)->GetAttributes().SetProperty("RULE", "fast");
    // B: three unrouted pins.
    Pin("B", 0, 50);
    Pin("B", 100, 50);
    Pin("B", 200, 50);
    // C: a trace from a pin into free space, and a second pin; no design net.
    Pin("C", 0, 100);
    Pin("C", 100, 100);
    Seg("C", 0, 100, 30, 100);
    // Gerber draws: two joined, one apart.
    Draw(0, 300, 10, 300);
    Draw(10, 300, 20, 300);
    Draw(50, 300, 60, 300);
  }
  ~LinkBoard() override {
    qeDeleteGuideGenerators(generators);
    qeDeleteGerberGroups(groups);
  }

  qeChildVector& Children() { return const_cast<qeChildVector&>(board.GetChildren()); }
  qeAddChildFn Adder() {
    return [this](qeCadPcb* child) { board.AddChild(child); };
  }
  int Count(uint32_t code) const {
    int n = 0;
    for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
      if (board.GetChildren().GetAt(i)->GetTypeCode() == code) ++n;
    return n;
  }

  qeInstVia* Pin(const char* net, double x, double y) {
    qeInstPin* pin = MakePin(stack, net, x, y);
    board.AddChild(pin);
    return pin;
  }
  qeNetSeg* Seg(const char* net, double x1, double y1, double x2, double y2) {
    auto* s = new qeNetSeg();
    s->SetStart(x1, y1);
    s->SetEnd(x2, y2);
    s->width = 1;
    s->SetLayer(1);
    s->SetNetName(net);
    board.AddChild(s);
    return s;
  }
  void Draw(double x1, double y1, double x2, double y2) {
    auto* d = new qeGbrLine();
    d->start = qePoint(x1, y1);
    d->end = qePoint(x2, y2);
    d->SetLayer(1);
    board.AddChild(d);
  }

  TestBoard board;
  qeLibStack* stack = nullptr;
  qeMgrNet nets;
  qeGuideGeneratorMap generators;
  qeGbrGroupList groups;
};

}  // namespace

TEST_F(LinkBoard, StepsDeriveTracesNetsGuidesAndGroups) {
  EXPECT_EQ(qeGenerateNetTraces(Children(), nullptr, false, Adder()), 2);
  EXPECT_EQ(Count(QE_TYPE_NETTRACE), 2);

  qeLinkCadNets(Children(), &nets);
  int linked = 0;
  int unlinked = 0;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const auto* seg = dynamic_cast<const qeNetSeg*>(board.GetChildren().GetAt(i));
    if (seg != nullptr) (seg->GetNet() != nullptr ? linked : unlinked)++;
  }
  EXPECT_EQ(linked, 2);    // the segments of A
  EXPECT_EQ(unlinked, 1);  // C has no design net

  // B needs two guides, C one from its free end to the other pin; A none.
  EXPECT_EQ(qeGenerateGuides(Children(), nullptr, nullptr, 2, generators, &nets, Adder()), 3);
  EXPECT_EQ(Count(QE_TYPE_NETSEGGUIDE), 3);
  EXPECT_EQ(generators.GetCount(), 3);
  // Regenerating replaces the guides instead of adding to them.
  EXPECT_EQ(qeGenerateGuides(Children(), nullptr, nullptr, 2, generators, &nets, Adder()), 3);
  EXPECT_EQ(Count(QE_TYPE_NETSEGGUIDE), 3);
  // A net left out keeps no guides.
  qeContainerMap<qeString, bool> skip;
  skip.SetAt("B", true);
  EXPECT_EQ(qeGenerateGuides(Children(), nullptr, &skip, 2, generators, &nets, Adder()), 1);

  qeBuildGerberGroups(board.GetChildren(), 2, groups);
  EXPECT_EQ(groups.GetCount(), 2);
}

TEST_F(LinkBoard, TracesOfOneNetAreReplacedAlone) {
  qeGenerateNetTraces(Children(), nullptr, false, Adder());
  const qeString a("A");
  EXPECT_EQ(qeGenerateNetTraces(Children(), &a, false, Adder()), 1);
  EXPECT_EQ(Count(QE_TYPE_NETTRACE), 2);
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const auto* seg = dynamic_cast<const qeNetSeg*>(board.GetChildren().GetAt(i));
    if (seg == nullptr || seg->GetTypeCode() != QE_TYPE_NETSEG) continue;
    ASSERT_NE(seg->GetTrace(), nullptr);
    EXPECT_STREQ(seg->GetTrace()->GetNetName(), seg->GetNetName());
  }
}

// A pin of the net where two of its segments meet ends a trace there; a pin
// of another net at that point, with segments of its own or none, does not.
TEST_F(LinkBoard, PinsOfTheSegmentsNetSplitTraces) {
  struct Case {
    const char* pinNet;
    bool otherNetRouted;
    int traces;  // of net A
  };
  // The fixture's board for each case.
  struct Fresh : LinkBoard {
    void TestBody() override {}
    using LinkBoard::Adder;
    using LinkBoard::board;
    using LinkBoard::Children;
    using LinkBoard::Pin;
    using LinkBoard::Seg;
  };
  const Case cases[] = {{"A", false, 2}, {"B", false, 1}, {"C", true, 1}, {"", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("pin on '") + c.pinNet + "'");
    Fresh fresh;
    fresh.Pin(c.pinNet, 50, 0);  // the joint of A's two segments
    if (c.otherNetRouted) fresh.Seg(c.pinNet, 50, 0, 50, 40);
    qeGenerateNetTraces(fresh.Children(), nullptr, false, fresh.Adder());
    int ofA = 0;
    for (int32_t i = 0; i < fresh.board.GetChildren().GetCount(); ++i) {
      const qeCadPcb* child = fresh.board.GetChildren().GetAt(i);
      if (child->GetTypeCode() == QE_TYPE_NETTRACE &&
          std::string(static_cast<const qeNetTrace*>(child)->GetNetName()) == "A")
        ++ofA;
    }
    EXPECT_EQ(ofA, c.traces);
  }
}

TEST_F(LinkBoard, UsedAttributesIncludeNetObjects) {
  std::set<std::pair<uint32_t, std::string>> used;
  qeAddUsingAttributes(board.GetChildren(), [&](uint32_t code, const qeString& key) {
    used.insert({code, static_cast<const char*>(key)});
  });
  EXPECT_EQ(used, (std::set<std::pair<uint32_t, std::string>>{{QE_TYPE_NETSEG, "RULE"}}));
}

TEST_F(LinkBoard, DeletingStepsKeepEveryOtherChildOnce) {
  auto live = [&] {
    std::multiset<const qeCadPcb*> out;
    for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
      if (board.GetChildren().GetAt(i) != nullptr) out.insert(board.GetChildren().GetAt(i));
    return out;
  };
  std::vector<qeObjCad*> forgotten;
  const qeForgetChildrenFn forget = [&](const std::vector<qeObjCad*>& gone) {
    // Told while the objects and their slots still exist.
    for (qeObjCad* object : gone) EXPECT_EQ(object->GetTypeCode(), QE_TYPE_NETTRACE);
    forgotten.insert(forgotten.end(), gone.begin(), gone.end());
  };

  // A slot emptied by an earlier removal. A step that deletes nothing
  // leaves the vector as it was, the empty slot included.
  Children().AddHead(nullptr);
  const std::multiset<const qeCadPcb*> before = live();
  const int32_t count = board.GetChildren().GetCount();
  EXPECT_EQ(qeGenerateNetTraces(Children(), nullptr, false, Adder(), forget), 2);
  EXPECT_TRUE(forgotten.empty());
  EXPECT_EQ(board.GetChildren().GetCount(), count + 2);
  EXPECT_EQ(board.GetChildren().GetAt(0), nullptr);
  std::set<const qeObjCad*> traces;
  for (const qeCadPcb* child : live()) {
    EXPECT_EQ(live().count(child), 1u);
    if (child->GetTypeCode() == QE_TYPE_NETTRACE) traces.insert(child);
  }

  // A step that deletes closes every gap and names what it deletes.
  EXPECT_EQ(qeGenerateNetTraces(Children(), nullptr, false, Adder(), forget), 2);
  EXPECT_EQ(std::set<const qeObjCad*>(forgotten.begin(), forgotten.end()), traces);
  EXPECT_EQ(forgotten.size(), 2u);
  EXPECT_EQ(board.GetChildren().GetCount(), count + 1);
  std::multiset<const qeCadPcb*> after = live();
  for (auto it = after.begin(); it != after.end();) {
    if ((*it)->GetTypeCode() == QE_TYPE_NETTRACE)
      it = after.erase(it);
    else
      ++it;
  }
  EXPECT_EQ(after, before);
}

// Traces and guides come net by net in byte order of the net names, however
// the pins and segments of the nets lie among the children: more nets than
// the first table of names holds, names that differ in case, length and a
// byte above 0x7f, the pins of each net apart.
TEST_F(LinkBoard, TracesAndGuidesComeInByteOrderOfTheNetNames) {
  std::vector<std::string> names = {"N", "n", "N1", "N10", "N9", "N\xe9", "N1\xe9", "Z", "_x", "0"};
  for (int k = 0; k < 90; ++k) names.push_back("S" + std::to_string((k * 37) % 90));
  // Each net: one pin, a segment from it into free space, then, after every
  // other net's, a second pin in reverse order: a trace and a guide each.
  for (size_t k = 0; k < names.size(); ++k) {
    const double y = 1000.0 + 10.0 * static_cast<double>(k);
    Pin(names[k].c_str(), 0, y);
    Seg(names[k].c_str(), 0, y, 3, y);
  }
  for (size_t k = names.size(); k-- > 0;) Pin(names[k].c_str(), 100, 1000.0 + 10.0 * static_cast<double>(k));
  auto namesOf = [&](uint32_t code) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
      const qeCadPcb* child = board.GetChildren().GetAt(i);
      if (child->GetTypeCode() == code) out.emplace_back(static_cast<const qePcbNet*>(child)->GetNetName());
    }
    return out;
  };
  // The fixture's nets A to C come before these.
  std::vector<std::string> expected = names;
  expected.insert(expected.end(), {"A", "C"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(qeGenerateNetTraces(Children(), nullptr, false, Adder()), static_cast<int>(names.size()) + 2);
  EXPECT_EQ(namesOf(QE_TYPE_NETTRACE), expected);

  for (const std::string& name : {std::string("N10"), std::string("n")}) {
    auto* net = new qeCadNet();
    net->SetNetName(name.c_str());
    nets.AddNet(net);
  }
  expected = names;
  expected.insert(expected.end(), {"B", "B", "C"});  // B: two guides, A: none
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(qeGenerateGuides(Children(), nullptr, nullptr, 2, generators, &nets, Adder()),
            static_cast<int>(expected.size()));
  EXPECT_EQ(namesOf(QE_TYPE_NETSEGGUIDE), expected);
  // Each guide has the design net of its name, where there is one.
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const auto* guide = dynamic_cast<const qeNetSegGuide*>(board.GetChildren().GetAt(i));
    if (guide == nullptr) continue;
    const std::string name(guide->GetNetName());
    const bool designed = name == "B" || name == "N10" || name == "n";
    ASSERT_EQ(guide->GetNet() != nullptr, designed) << name;
    if (designed) {
      EXPECT_STREQ(guide->GetNet()->GetNetName(), name.c_str());
    }
  }
}

// Ranges go to whichever thread asks first: still every item once, and of
// ranges that threw, the first in order is the one passed on, whichever
// thread ran it.
TEST(SplitAcrossThreads, CoversEveryItemOnceAndPassesOnTheFirstFailure) {
  const int32_t count = 4 * 1000 + 3;
  std::vector<std::atomic<int>> seen(count);
  qeSplitAcrossThreads(count, 1000, [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) ++seen[static_cast<size_t>(i)];
  });
  for (int32_t i = 0; i < count; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)].load(), 1) << i;
  // Ranges from the second on throw, each its own start; the second's is
  // the least of them.
  std::atomic<int32_t> second{count};
  try {
    qeSplitAcrossThreads(count, 1000, [&second](int32_t from, int32_t) {
      if (from == 0) return;
      for (int32_t least = second.load(); from < least && !second.compare_exchange_weak(least, from);) {
      }
      throw std::runtime_error(std::to_string(from));
    });
    ADD_FAILURE() << "nothing was passed on";
  } catch (const std::runtime_error& failure) {
    EXPECT_EQ(failure.what(), std::to_string(second.load()));
  }
}

// Items go one at a time to whichever thread asks: while one thread is
// held on item 0, the others take every other item (a split that gave each
// thread a fixed share would leave item 0's share undone and the wait below
// would run out). What the first failing item in order threw is passed on.
TEST(ShareAcrossThreads, OthersTakeTheRestWhileOneItemIsHeldAndTheFirstFailureIsPassedOn) {
  constexpr int32_t kCount = 12;
  std::vector<std::atomic<int>> seen(kCount);
  std::atomic<int32_t> others{0};
  bool allOthersDone = false;
  qeShareAcrossThreads(kCount, 4, [&](int32_t i) {
    ++seen[static_cast<size_t>(i)];
    if (i != 0) {
      ++others;
      return;
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (others.load() < kCount - 1 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    allOthersDone = others.load() == kCount - 1;
  });
  EXPECT_TRUE(allOthersDone);
  for (int32_t i = 0; i < kCount; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)].load(), 1) << i;
  for (int32_t threads : {1, 4}) {
    try {
      qeShareAcrossThreads(kCount, threads, [](int32_t i) {
        if (i == 7 || i == 3) throw std::runtime_error(std::to_string(i));
      });
      ADD_FAILURE() << "nothing was passed on";
    } catch (const std::runtime_error& failure) {
      EXPECT_STREQ(failure.what(), "3") << threads;
    }
  }
}

TEST(SideWork, RunsAheadAndIsWaitedForWithWhatItThrew) {
  std::atomic<int> runs{0};
  {
    qeSideWork side;
    ASSERT_TRUE(side.Start([&] { ++runs; }));
    // Work not yet waited for keeps the thread: a second start is refused.
    EXPECT_FALSE(side.Start([&] { runs += 10; }));
    side.Finish();
    EXPECT_EQ(runs.load(), 1);
    // What the work threw reaches the one who waits, once.
    ASSERT_TRUE(side.Start([] { throw std::runtime_error("side"); }));
    EXPECT_THROW(side.Finish(), std::runtime_error);
    EXPECT_NO_THROW(side.Finish());
    // Work never waited for is waited for when the side work goes.
    ASSERT_TRUE(side.Start([&] { ++runs; }));
  }
  EXPECT_EQ(runs.load(), 2);
}
