// The board: layer removal and renumbering (with the layers' apertures),
// via lookup, child removal and the name maps, linking twice, markup
// deletion, the tie definitions, reset with a running worker, net lengths
// and used layers.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "geometry/qePolygon.h"
#include "library_fixtures.h"
#include "model/qeGbrAperture.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibTie.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model_fixtures.h"

namespace qeTest {
namespace {

// A board on a layer manager of its own that holds the layers of the ids.
struct LayeredBoard {
  // The board is given its manager while that is still empty. The layers added afterwards reach
  // the board through the same pointer, so the order of these two steps does not matter to the
  // cases.
  explicit LayeredBoard(const std::vector<int32_t>& ids) {
    board.SetLayerManager(&layers);
    for (int32_t id : ids) AddLayer(layers, id);
  }
  // Declared before the board, which points at it.
  qeMgrLayer layers;
  qeLibBoard board;
};

// Each test gets a fresh fixture whose layer manager is set on the board but holds no layers.
// Tests that depend on layers call Layers first, and the others run against an empty manager. The
// one round pad of 10 by 10 is shared by the stacks that the tests build.
class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.SetLayerManager(&layers_);
    pad_ = MakePad("P", QE_SHAPE_CIRCLE, 10, 10);
    library_.AddPad(pad_);
  }

  void Layers(std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) AddLayer(layers_, id);
  }

  // The ids come back in the iterator's order, so comparing them with a literal vector checks the
  // order of the layers as well as their numbers. The keys are cast to int32_t to match the ids
  // used elsewhere.
  std::vector<int32_t> LayerIds() const {
    std::vector<int32_t> ids;
    for (auto it = layers_.GetLayerIterator(); it.GetNode() != nullptr; it++)
      ids.push_back(static_cast<int32_t>(it.GetNode()->key));
    return ids;
  }

  // Makes a horizontal segment 10 long that starts at x and has no net name. The board takes it as
  // a child, so the returned pointer must not be used once the segment has been removed or the
  // board reset.
  qeNetSeg* Segment(int32_t layer, double x = 0) {
    auto* seg = new qeNetSeg();
    seg->SetLayer(layer);
    seg->start = qePoint(x, 0);
    seg->end = qePoint(x + 10, 0);
    board_.AddChild(seg);
    return seg;
  }

  // Builds a through stack from layer 1 to layer 4094 with the shared pad placed at both ends. Its
  // name is also the key under which FindVias later lists the vias made from it.
  qeLibStack* Stack(const char* name) {
    auto* stack = new qeLibStack();
    stack->SetName(name);
    stack->AddBuildup(1, 4094);
    stack->AddPad(PlacePad(pad_, 1));
    stack->AddPad(PlacePad(pad_, 4094));
    library_.AddStack(stack);
    return stack;
  }

  // Members are destroyed in reverse order, so the board goes first, while the layer manager it
  // points at and the library holding its stacks still exist. Keep board_ last.
  qeMgrLayer layers_;
  qeMgrPcbLib library_;
  qeLibPad* pad_ = nullptr;
  qeLibBoard board_;
};

// Ids are closed up after a removal, but the bottom of a board with several layers keeps 4094.
// Removing 2 from 1, 2, 3, 4094 turns 3 into 2. Removing 4094 turns 3 into the new 4094. When only
// one layer is left it becomes 1, even if it was the bottom.
TEST_F(Board, RemoveLayerRenumbersTheRest) {
  struct Case {
    const char* name;
    std::vector<int32_t> before;
    int32_t removed;
    std::vector<int32_t> after;
  };
  const Case cases[] = {{"inner layer", {1, 2, 3, 4094}, 2, {1, 2, 4094}},
                        {"bottom layer", {1, 2, 3, 4094}, 4094, {1, 2, 4094}},
                        {"top of two", {1, 4094}, 1, {1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredBoard b(c.before);
    // One segment is added per layer in the order of the ids. Once the segment on the removed
    // layer is gone, child i must therefore lie on after[i].
    for (int32_t id : c.before) {
      auto* seg = new qeNetSeg();
      seg->SetLayer(id);
      b.board.AddChild(seg);
    }
    ASSERT_TRUE(b.board.RemoveLayer(b.layers.FindLayer(c.removed)));
    std::vector<int32_t> ids;
    for (auto it = b.layers.GetLayerIterator(); it.GetNode() != nullptr; it++)
      ids.push_back(static_cast<int32_t>(it.GetNode()->key));
    EXPECT_EQ(ids, c.after);
    // Exactly one child goes, the segment on the removed layer. This is an ASSERT because the loop
    // below indexes c.after by child position.
    ASSERT_EQ(b.board.GetChildren().GetCount(), static_cast<int32_t>(c.before.size()) - 1);
    // The objects moved with their layers, in order.
    for (int32_t i = 0; i < b.board.GetChildren().GetCount(); ++i)
      EXPECT_EQ(b.board.GetChildren().GetAt(i)->GetLayer(), c.after[i]);
    EXPECT_TRUE(b.board.IsFollowingEdits());
  }
}

// The old bottom takes the next inner number, here 3 after 2, and its objects follow. No layer is
// left under 4094, so that id is free for a new one.
TEST_F(Board, DemoteBottomLayerMakesRoomForANewBottom) {
  Layers({1, 2, 4094});
  qeNetSeg* bottom = Segment(4094);
  board_.DemoteBottomLayer();
  EXPECT_EQ(LayerIds(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(bottom->GetLayer(), 3);
}

// A via is reused only if net, stack, span and position all agree. An offset of 3e-6 still finds
// the first via and 5e-6 does not, so the limit lies between the two. A null stack gives null and
// adds no child.
TEST_F(Board, FindOrAddViaWithinTheTolerance) {
  Layers({1, 4094});
  qeLibStack* stack = Stack("V");
  qeInstVia* first = board_.FindOrAddVia("GND", stack, 0, 10, 10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNetName(), qeString("GND"));
  EXPECT_EQ(first->GetOwner(), &board_);
  EXPECT_EQ(board_.FindOrAddVia("GND", stack, 0, 10 + 3e-6, 10), first);
  qeInstVia* other = board_.FindOrAddVia("GND", stack, 0, 10 + 5e-6, 10);
  EXPECT_NE(other, first);
  EXPECT_NE(board_.FindOrAddVia("GND", stack, 1, 10, 10), first);  // another span
  EXPECT_EQ(board_.FindOrAddVia("GND", nullptr, 0, 10, 10), nullptr);
  // The three are the first via, the one 5e-6 away and the one with span 1. The lookup that
  // matched and the one with the null stack added nothing.
  EXPECT_EQ(board_.GetChildren().GetCount(), 3);

  // A removed via is found no more.
  EXPECT_TRUE(board_.RemoveChild(first));
  // The count shows that a new via was made: two were left after the removal and there are three
  // again. The address would prove nothing, since the allocator may hand out the freed one a
  // second time.
  qeInstVia* again = board_.FindOrAddVia("GND", stack, 0, 10, 10);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(board_.GetChildren().GetCount(), 3);
}

TEST_F(Board, NetQueriesThroughComponentPins) {
  Layers({1, 4094});
  qeLibStack* stack = Stack("V");
  auto* footprint = new qeLibComp();
  footprint->SetName("so8");
  library_.AddComp(footprint);
  auto* comp = static_cast<qeInstComp*>(footprint->CreateInstance(0, 0, 0, false, false));
  comp->SetRefDes("U1");
  comp->SetPlaced(true);
  auto* pin = new qeInstPin();
  pin->SetPinNumber("3");
  pin->SetNetName("CLK");
  comp->AddPin(pin);
  board_.AddChild(comp);
  board_.FindOrAddVia("CLK", stack, 0, 5, 5);

  qeMgrNet nets;
  auto* clk = new qeCadNet();
  clk->SetNetName("CLK");
  nets.AddNet(clk);
  board_.SetNetManager(&nets);
  qeContainerMap<qeString, qeString> keys;
  // A pin key is the reference designator, a dot and the pin number. U1 has only pin 3, so U1.2
  // finds no net. The next lookup passes both keys, and the one that matches is enough.
  keys.SetAt("U1.2", "U1.2");
  EXPECT_EQ(board_.FindNetByPinKeys(keys), nullptr);
  keys.SetAt("U1.3", "U1.3");
  EXPECT_EQ(board_.FindNetByPinKeys(keys), clk);

  qeNetIndex<qeInstVia> byNet;
  // Pins inside components count along with vias: the two entries under CLK are pin 3 of U1 and
  // the via at (5, 5).
  board_.CollectPinsAndViasByNet(byNet);
  ASSERT_NE(byNet.Lookup("CLK"), nullptr);
  EXPECT_EQ(byNet.Lookup("CLK")->GetCount(), 2);
  // The list was allocated for the caller, who has to delete it.
  delete byNet.Lookup("CLK");

  // A part is made once per library component, under its name.
  qeMgrPart parts;
  board_.SetPartManager(&parts);
  board_.AddPartForLibComp(footprint);  // an empty footprint makes none
  EXPECT_EQ(parts.GetParts().GetCount(), 0);
  footprint->AddChild(new qeInstPin());
  board_.AddPartForLibComp(footprint);
  board_.AddPartForLibComp(footprint);
  ASSERT_EQ(parts.GetParts().GetCount(), 1);
  // The footprint is named so8 but its part is looked up as SO8, so the lower case of the library
  // name must not prevent the match.
  EXPECT_NE(parts.FindPart("SO8"), nullptr);
  // Both managers are locals and are destroyed before the fixture's board, so the board must let
  // go of them here.
  board_.SetNetManager(nullptr);
  board_.SetPartManager(nullptr);
}

TEST_F(Board, RemovedObjectsTakeWhatTheyOwnOutOfTheLists) {
  // Everything deleted with a component or a review comment may have been
  // picked on its own: a reference designator, a reply, a reply's markup.
  auto* comp = new qeInstComp();
  auto* pin = new qeInstPin();
  auto* label = new qePcbLabel();
  auto* dim = new qePcbDim();
  comp->AddPin(pin);
  comp->AddLabel(label);
  comp->AddDimension(dim);
  board_.AddChild(comp);
  auto* review = new qePcbReview();
  auto* reply = new qePcbReview();
  auto* markup = new qePcbShape();
  // The markup sits two levels below the board's child: review, reply, markup. Removing the review
  // therefore has to clean the lists through the whole tree and not just for its direct children.
  reply->AddChild(markup);
  review->AddChild(reply);
  board_.AddChild(review);

  qeMgrObjCad& lists = board_.GetSelectionManager();
  // Only owned objects are listed, neither the component nor the review itself. An entry left
  // behind after the removals would point at a deleted object.
  for (qeObjCad* object : std::vector<qeObjCad*>{pin, label, dim, reply, markup}) {
    lists.SetObjectMode(object, true, 1);
    lists.SetObjectMode(object, true, 2);
  }
  ASSERT_EQ(lists.GetList(1)->GetCount(), 5);
  EXPECT_TRUE(board_.RemoveChild(comp));
  EXPECT_TRUE(board_.RemoveChild(review));
  for (int mode : {1, 2}) EXPECT_EQ(lists.GetList(mode)->GetCount(), 0) << mode;
}

TEST_F(Board, RemoveChildTouchesOnlyChildren) {
  qeNetSeg* child = Segment(1);
  board_.GetSelectionManager().SetObjectMode(child, true, 1);
  qeNetSeg stranger;  // deleting this would crash the test
  EXPECT_FALSE(board_.RemoveChild(&stranger));
  // Index 0 is valid but holds the other segment. The call must compare the object with the one at
  // that index and refuse, instead of deleting whatever is there.
  EXPECT_FALSE(board_.RemoveChildAt(&stranger, 0));
  EXPECT_EQ(board_.GetChildren().GetCount(), 1);
  EXPECT_FALSE(board_.RemoveChild(nullptr));
  // The refused calls must not disturb the selection either: the child is still listed until it is
  // removed itself.
  EXPECT_EQ(board_.GetSelectionManager().GetList(1)->GetCount(), 1);
  EXPECT_TRUE(board_.RemoveChild(child));
  EXPECT_EQ(board_.GetChildren().GetCount(), 0);
  EXPECT_EQ(board_.GetSelectionManager().GetList(1)->GetCount(), 0);
}

TEST_F(Board, ResetStopsARunningWorkerAndJoinsIt) {
  // The flags are atomic because the worker thread writes them and the test thread reads them.
  // started makes sure that Reset meets a worker already in its loop.
  std::atomic<bool> started{false};
  std::atomic<bool> finished{false};
  Segment(1);
  ASSERT_TRUE(board_.GetWorker().Start([&](const plat::StopToken& stop) -> uint32_t {
    started = true;
    while (!stop.StopRequested()) std::this_thread::yield();
    // Still allowed to look at the board: its children are not gone yet.
    finished = board_.GetChildren().GetCount() == 1;
    return 0;
  }));
  while (!started) std::this_thread::yield();
  // Reset has to request the stop, join the worker and only then delete the children. With any
  // other order the worker could see a count other than 1, or still be running when finished is
  // read, which happens right after Reset without waiting.
  board_.Reset();
  EXPECT_TRUE(finished);
  EXPECT_EQ(board_.GetChildren().GetCount(), 0);
  EXPECT_EQ(board_.GetLayerManager(), nullptr);
}

// The arc has radius 10 and runs three quarters of a circle: 1.5 * pi * 10 = 47.12, not the chord
// of 14.14 or the short way of 15.71. The guide from (0, 0) to (3, 4) adds 5. The segment on net M
// must not count, and an unknown net has length 0.
TEST_F(Board, NetLengthMeasuresArcsAlongTheArc) {
  auto* arc = new qeNetSegArc();
  arc->SetNetName("N");
  arc->start = qePoint(10, 0);
  arc->end = qePoint(0, 10);
  arc->SetCenter(qePoint(0, 0, 0, -10));
  board_.AddChild(arc);
  auto* guide = new qeNetSegGuide();
  guide->SetNetName("N");
  guide->end = qePoint(3, 4);
  board_.AddChild(guide);
  Segment(1)->SetNetName("M");
  EXPECT_NEAR(board_.GetNetLength("N"), 47.12388980384690 + 5, 1e-9);
  EXPECT_DOUBLE_EQ(board_.GetNetLength("none"), 0);
}

// A board without a manager reports -1 conductor layers, which keeps it apart from a count of 0,
// and finds no layer. A clone does not take over the manager of its source, although board_ has
// one set.
TEST_F(Board, WithoutLayerManager) {
  qeLibBoard bare;
  EXPECT_EQ(bare.GetConductorLayerCount(), -1);
  EXPECT_EQ(bare.FindLayer(1), nullptr);
  bare.Link(&bare);  // nothing to do
  std::unique_ptr<qeLibBoard> copy(board_.Clone());
  EXPECT_EQ(copy->GetLayerManager(), nullptr);
  EXPECT_EQ(copy->GetChildren().GetCount(), 0);
}

// Mirroring swaps the sides in the low 12 bits of a layer id: 1 becomes 4094 (0xFFE) and
// 0x10005001 becomes 0x10005FFE. So 0x10005001 must be missing from the result. Layer 2 is listed
// although nothing lies on it, and 0x10001000 comes from the segment.
TEST_F(Board, UsedLayersTurnOverForMirroredInstances) {
  Layers({1, 2, 4094});
  auto* stack = new qeLibStack();
  stack->SetName("SMD");
  stack->AddBuildup(1, 1);
  stack->AddPad(PlacePad(pad_, 1));
  stack->AddPad(PlacePad(pad_, 0x10005001));
  library_.AddStack(stack);
  auto* mirrored = static_cast<qeInstVia*>(stack->CreateInstance(0, 0, 0, true, false));
  board_.AddChild(mirrored);
  Segment(0x10001000);
  qeContainerMap<int32_t, bool> used;
  board_.GetUsedLayers(used);
  std::vector<int32_t> ids;
  for (auto it = used.GetIterator(); it.GetNode() != nullptr; it++) ids.push_back(it.GetNode()->key);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 4094, 0x10001000, 0x10005FFE}));
}

// Spokes are measured outwards from the via at the origin, so the direction a line was drawn in
// does not matter. Right sets bit 1 and up sets bit 2, which makes 3 together. A single spoke
// gives both width and height. The diagonal one is expressed as a spoke to the right turned by 45
// degrees, with the length sqrt(50) = 7.07.
TEST_F(Board, TieSpokesAboutTheConnectedPad) {
  Layers({1, 4094});
  qeInstVia* via = board_.FindOrAddVia("GND", Stack("V"), 0, 0, 0);
  ASSERT_NE(via, nullptr);
  via->XUpdateBoundBox();
  struct Case {
    const char* name;
    std::vector<qeLine> spokes;
    uint32_t directions;
    double width, height, angle;
  };
  const Case cases[] = {
      {"one spoke right", {qeLine(0, 0, 10, 0)}, 1, 10, 10, 0},
      {"right and up", {qeLine(0, 0, 10, 0), qeLine(0, 0, 0, 6)}, 3, 10, 6, 0},
      {"diagonal", {qeLine(0, 0, 5, 5)}, 1, 7.0710678118654755, 7.0710678118654755, 45},
      {"drawn inwards", {qeLine(10, 0, 0, 0)}, 1, 10, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* tie = new qeNetTie();
    tie->SetLayer(1);
    for (const qeLine& line : c.spokes) {
      auto* spoke = new qeGfxLine();
      spoke->start = line.start;
      spoke->end = line.end;
      tie->AddSpoke(spoke);
    }
    board_.AddTie(tie);
    // Each tie starts with an empty set, so finding the via in it afterwards shows that this call
    // to UpdateSpokes examined it. The ties of earlier cases stay on the board.
    qeExaminedSet examined;
    tie->UpdateSpokes(&examined);
    EXPECT_EQ(tie->GetConnectedInstance(), via);
    EXPECT_TRUE(examined.Lookup(via));
    EXPECT_EQ(tie->GetDirections(), c.directions);
    EXPECT_NEAR(tie->GetSpokeSize().width, c.width, 1e-9);
    EXPECT_NEAR(tie->GetSpokeSize().height, c.height, 1e-9);
    EXPECT_DOUBLE_EQ(tie->GetAngle(), c.angle);
    EXPECT_EQ(tie->GetSpokeState(), 0);
  }
}

// Apertures follow the same renumbering as objects. When layer 2 is removed, the lists of 3 move
// to 2 and id 3 has none left. When the bottom is removed, the lists of 3 move to 4094. A demoted
// bottom takes its lists from 4094 to 3.
TEST_F(Board, AperturesMoveAndGoWithTheirLayers) {
  struct Case {
    const char* name;
    std::vector<int32_t> before;
    int32_t removed;  // 0: the bottom is demoted instead
    // Each remaining id with the id its apertures were defined under.
    std::vector<std::pair<int32_t, int32_t>> after;
    std::vector<int32_t> gone;  // ids left without lists
  };
  const Case cases[] = {
      {"inner layer", {1, 2, 3, 4094}, 2, {{1, 1}, {2, 3}, {4094, 4094}}, {3}},
      {"bottom layer", {1, 2, 3, 4094}, 4094, {{1, 1}, {2, 2}, {4094, 3}}, {3}},
      {"top of two", {1, 4094}, 1, {{1, 4094}}, {4094}},
      {"bottom demoted", {1, 2, 4094}, 0, {{1, 1}, {2, 2}, {3, 4094}}, {4094}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredBoard b(c.before);
    for (int32_t id : c.before) {
      // The D code tells where an aperture was defined.
      auto* aperture = new qeGbrAperture();
      aperture->dcode = id;
      b.layers.AddAperture(static_cast<uint32_t>(id), aperture);
      // The default macro is added before the layer's own one, so each list holds two entries and
      // the tail is the one with the D code. The checks below rely on this order.
      b.layers.AddDefaultApertureMacro(static_cast<uint32_t>(id));
      auto* macro = new qeGbrAperture();
      macro->dcode = id;
      b.layers.AddApertureMacro(static_cast<uint32_t>(id), macro);
    }
    if (c.removed != 0)
      ASSERT_TRUE(b.board.RemoveLayer(b.layers.FindLayer(static_cast<uint32_t>(c.removed))));
    else
      b.board.DemoteBottomLayer();
    for (const auto& [id, origin] : c.after) {
      SCOPED_TRACE(id);
      // The lookup takes the D code first and the layer id second. It succeeds only if the
      // aperture defined under origin now lies on id.
      const qeGbrAperture* aperture = b.board.FindAperture(origin, id);
      ASSERT_NE(aperture, nullptr);
      EXPECT_EQ(aperture->dcode, origin);
      const qeMgrLayer::ApertureList* macros =
          b.layers.GetApertureMacros(static_cast<uint32_t>(id));
      ASSERT_NE(macros, nullptr);
      ASSERT_EQ(macros->GetCount(), 2);
      EXPECT_EQ(macros->GetTail()->value->dcode, origin);
    }
    for (int32_t id : c.gone) {
      EXPECT_EQ(b.layers.GetApertures(static_cast<uint32_t>(id)), nullptr) << id;
      EXPECT_EQ(b.layers.GetApertureMacros(static_cast<uint32_t>(id)), nullptr) << id;
    }
  }
  EXPECT_EQ(board_.FindAperture(1, 1), nullptr);  // no lists at all
}

// Each way of losing an object must also drop it from the maps that find it by name, or a later
// lookup would return a deleted object. Every case builds its own board, since each one empties
// it.
TEST_F(Board, RemovedPinsComponentsAndViasLeaveTheNameMaps) {
  qeLibStack* stack = Stack("V");
  enum class How { RemoveChild, RenamedThenRemoveChild, RemoveLayer, Read };
  const std::pair<const char*, How> cases[] = {
      {"RemoveChild", How::RemoveChild},
      {"renamed after linking", How::RenamedThenRemoveChild},
      {"RemoveLayer", How::RemoveLayer},
      {"Read over it", How::Read},
  };
  for (const auto& [name, how] : cases) {
    SCOPED_TRACE(name);
    qeMgrLayer layers;
    for (int32_t id : {1, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers.AddLayer(layer);
    }
    qeLibBoard board;
    board.SetLayerManager(&layers);
    auto* comp = new qeInstComp();
    comp->SetRefDes("U1");
    auto* compPin = new qeInstPin();
    compPin->SetPinNumber("1");
    comp->AddPin(compPin);
    board.AddChild(comp);
    auto* pin = new qeInstPin();
    pin->SetPinNumber("7");
    board.AddChild(pin);
    qeInstVia* via = board.FindOrAddVia("GND", stack, 0, 5, 5);
    ASSERT_NE(via, nullptr);
    // Only the via is given its layer explicitly. The component and the pin keep the layer they
    // were constructed with, and the RemoveLayer case depends on that being layer 1 too.
    via->SetLayer(1);
    // Linking enters the objects in the name maps. The asserts after it make sure the entries
    // exist, so that finding nothing at the end means they were removed.
    board.Link(&board);
    ASSERT_EQ(board.FindComponent("U1", false), comp);
    ASSERT_EQ(board.FindPin("7"), pin);
    ASSERT_EQ(board.FindVias("V")->GetCount(), 1);
    // The component's pin is selected, not the component, so each case must also clear the
    // selection of objects owned by a child.
    board.GetSelectionManager().SetObjectMode(compPin, true, 1);

    switch (how) {
      // The maps still hold the objects under U1 and 7 when they are renamed. Removing entries by
      // the current name alone would miss the old ones, which is why both old and new names are
      // looked up below.
      case How::RenamedThenRemoveChild:
        comp->SetRefDes("U2");
        pin->SetPinNumber("8");
        [[fallthrough]];
      case How::RemoveChild:
        EXPECT_TRUE(board.RemoveChild(comp));
        EXPECT_TRUE(board.RemoveChild(pin));
        EXPECT_TRUE(board.RemoveChild(via));
        break;
      case How::RemoveLayer:  // all three lie on the top layer
        EXPECT_TRUE(board.RemoveLayer(layers.FindLayer(1)));
        break;
      // Reading replaces what the board held. An empty board is written and read back with the
      // same version, so no children may remain and nothing may be found under the old names.
      case How::Read: {
        qeLibBoard empty;
        qeArchiveString out;
        out.SetVersion(20200101);
        empty.Write(out);
        qeArchiveString in;
        LoadInto(in, Contents(out), 20200101);
        board.Read(in);
        ASSERT_FALSE(in.HasFailed());
        break;
      }
    }
    EXPECT_EQ(board.GetChildren().GetCount(), 0);
    EXPECT_EQ(board.FindComponent("U1", false), nullptr);
    EXPECT_EQ(board.FindComponent("U2", false), nullptr);
    EXPECT_EQ(board.FindPin("7"), nullptr);
    EXPECT_EQ(board.FindPin("8"), nullptr);
    const qeLibComp::ViaList* vias = board.FindVias("V");
    EXPECT_TRUE(vias == nullptr || vias->GetCount() == 0);
    EXPECT_EQ(board.GetSelectionManager().GetList(1)->GetCount(), 0);
  }
}

// A library component finds a pin as soon as it is added, without the Link call the board test
// above makes first, and must drop it again on removal.
TEST_F(Board, LibraryComponentForgetsARemovedPin) {
  qeLibComp footprint;
  auto* pin = new qeInstPin();
  pin->SetPinNumber("2");
  footprint.AddChild(pin);
  ASSERT_EQ(footprint.FindPin("2"), pin);
  EXPECT_TRUE(footprint.RemoveChild(pin));
  EXPECT_EQ(footprint.FindPin("2"), nullptr);
}

TEST_F(Board, LinkingTwiceListsEverythingOnce) {
  Layers({1, 4094});
  qeLibStack* stack = Stack("V");
  board_.FindOrAddVia("GND", stack, 0, 0, 0);
  board_.FindOrAddVia("GND", stack, 0, 50, 0);
  qeNetSeg* seg = Segment(1);
  // The flags are set directly, not through SetObjectMode, so Link has to fill the lists from
  // them: list 1 holds selected objects and list 2 highlighted ones. The second round must not add
  // the segment again.
  seg->SetFlags(qeObjCad::FLAG_SELECTED | qeObjCad::FLAG_HIGHLIGHTED);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    board_.Link(&board_);
    ASSERT_NE(board_.FindVias("V"), nullptr);
    EXPECT_EQ(board_.FindVias("V")->GetCount(), 2);
    EXPECT_EQ(board_.GetSelectionManager().GetList(1)->GetCount(), 1);
    EXPECT_EQ(board_.GetSelectionManager().GetList(2)->GetCount(), 1);
  }
  EXPECT_EQ(board_.GetChildren().GetCount(), 3);
}

// Shapes and dimensions inside a review are markup, and so is a dimension placed directly on the
// board. A shape on the board is not, and neither is a segment: both survive and are merely
// deselected.
TEST_F(Board, DeleteSelectedMarkupsDeletesOnlyMarkup) {
  auto* review = new qePcbReview();
  qePcbShape* markShape = BoxShape(0, 0, 10, 10);
  qePcbShape* keptShape = BoxShape(100, 100, 110, 110);  // markup, not selected
  auto* markDim = new qePcbDim();
  review->AddChild(markShape);
  review->AddChild(keptShape);
  review->AddChild(markDim);
  board_.AddChild(review);
  auto* boardDim = new qePcbDim();
  board_.AddChild(boardDim);
  qePcbShape* boardShape = BoxShape(0, 0, 5, 5);  // on the board: no markup
  board_.AddChild(boardShape);
  qeNetSeg* seg = Segment(1);

  qeMgrObjCad& selection = board_.GetSelectionManager();
  for (qeObjCad* object : std::initializer_list<qeObjCad*>{markShape, markDim, boardDim,
                                                          boardShape, seg})
    selection.SetObjectMode(object, true, 1);
  selection.SetObjectMode(markShape, true, 2);
  selection.SetObjectMode(seg, true, 2);

  board_.DeleteSelectedMarkups();
  ASSERT_EQ(review->GetMarkupShapes().GetCount(), 1);
  EXPECT_EQ(review->GetMarkupShapes().GetAt(0), keptShape);
  EXPECT_EQ(review->GetMarkupDims().GetCount(), 0);
  // The box now covers the kept markup alone, grown by 10 %.
  EXPECT_NEAR(review->GetBoundBox().GetMinX(), 99, 1e-9);
  EXPECT_NEAR(review->GetBoundBox().GetMaxY(), 111, 1e-9);
  ASSERT_EQ(board_.GetChildren().GetCount(), 3);  // review, board shape, segment
  EXPECT_EQ(board_.GetChildren().GetAt(1), boardShape);
  EXPECT_EQ(selection.GetList(1)->GetCount(), 0);
  ASSERT_EQ(selection.GetList(2)->GetCount(), 1);  // the deleted shape left it
  EXPECT_EQ(selection.GetList(2)->GetHead()->value, seg);
  // Only the selected bit is cleared. The segment stays highlighted and stays in list 2.
  EXPECT_EQ(seg->GetFlags(), qeObjCad::FLAG_HIGHLIGHTED);
  EXPECT_EQ(boardShape->GetFlags(), 0u);
}

int g_tiesDeleted = 0;

// Counts deletions through the virtual destructor, so it also works when the board deletes the tie
// as a qeLibTie.
class CountedTie : public qeLibTie {
 public:
  ~CountedTie() override { ++g_tiesDeleted; }
};

// The board owns its tie definitions: adding null is ignored, a clone gets none, and Reset deletes
// each one once.
TEST_F(Board, TieDefinitionsBelongToTheBoard) {
  board_.AddLibTie(new CountedTie());
  board_.AddLibTie(nullptr);
  board_.AddLibTie(new CountedTie());
  ASSERT_EQ(board_.GetLibTies().GetCount(), 2);
  EXPECT_EQ(board_.GetLibTies().GetAt(1)->GetOwner(), &board_);
  std::unique_ptr<qeLibBoard> copy(board_.Clone());
  EXPECT_EQ(copy->GetLibTies().GetCount(), 0);
  // Set to zero right before Reset so that only its deletions are counted. The clone is still
  // alive at that point and cannot add to the count.
  g_tiesDeleted = 0;
  board_.Reset();
  EXPECT_EQ(g_tiesDeleted, 2);
  EXPECT_EQ(board_.GetLibTies().GetCount(), 0);
}

TEST_F(Board, ALabelWithoutStrokesAddsNothingToTheBoundsOfTheBoardOrItsPart) {
  // An outline from (200, 1500) to (1200, 2500) and, beside it, labels that
  // show nothing: an empty text and a hidden one, both with a pen.
  auto* outline = new qePcbShape();
  auto* polygon = new qePolygon();
  for (const qePoint& p : {qePoint(200, 1500), qePoint(1200, 1500), qePoint(1200, 2500), qePoint(200, 2500)})
    polygon->AddPointXY(p.x, p.y, true);
  outline->SetOutline(polygon);
  outline->XUpdateBoundBox();
  board_.AddChild(outline);
  auto* empty = new qePcbLabel();
  empty->strokeWidth = 8;
  empty->XUpdateBoundBox();
  board_.AddChild(empty);
  auto* hidden = new qePcbLabel();
  hidden->Set("R1");
  hidden->visible = 0;
  hidden->strokeWidth = 8;
  // This point lies inside the outline, so it could not widen the board's box, but it is well
  // outside the part's. If the hidden label counted, the part's minimum would drop from 490 to
  // about 300.
  hidden->position = qePoint(300, 1600);
  hidden->XUpdateBoundBox();
  EXPECT_TRUE(hidden->GetBoundBox().IsEmpty());

  auto* comp = new qeInstComp();
  comp->SetPosition(qePoint(500, 2000));
  comp->SetBoundBox(qeRect(490, 1990, 510, 2010));
  comp->AddLabel(hidden);
  comp->XUpdateBoundBox();
  const qeRect part = comp->GetBoundBox();
  EXPECT_NEAR(part.GetMinX(), 490, 1e-9);
  EXPECT_NEAR(part.GetMinY(), 1990, 1e-9);
  board_.AddChild(comp);

  // Boxes are updated from the inside out: labels, then the component, then the board, which must
  // end up with exactly the outline. The outline keeps clear of the origin, so an empty box
  // wrongly counted there would pull the minimum below 200 and 1500.
  board_.XUpdateBoundBox();
  const qeRect box = board_.GetBoundBox();
  EXPECT_NEAR(box.GetMinX(), 200, 1e-9);
  EXPECT_NEAR(box.GetMinY(), 1500, 1e-9);
  EXPECT_NEAR(box.GetMaxX(), 1200, 1e-9);
  EXPECT_NEAR(box.GetMaxY(), 2500, 1e-9);
}

}  // namespace
}  // namespace qeTest
