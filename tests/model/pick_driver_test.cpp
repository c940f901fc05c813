// The picks of the selection manager on a linked board and a schematic:
// bounds, the stop rule, name patterns, combination modes, net picks, the
// Gerber step, shapes and review markup, select with retry, deselect and
// the name tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeGbrGroup.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qePcbReview.h"
#include "model/qeSchFilter.h"
#include "pick_fixtures.h"
#include "sch_fixtures.h"

namespace qeTest {
namespace {

using List = qeMgrObjCad::ObjectList;

// A linked four-layer board in mil: a GND via at (50, 0) on a GND track
// from (0, 0) to (100, 0), a VCC via at (150, 50) and a VCC fill over
// 200..300. The filter has every layer on, scale 1, mode 4 and no types.
class PickDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t id : {1, 2, 3, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers_.AddLayer(layer);
      filter_.SetLayerFlag(id, true);
    }
    board_.SetUnit(QE_UNIT_MIL);
    board_.SetLayerManager(&layers_);
    board_.SetLibraryManager(&library_);
    board_.SetNetManager(&nets_);
    qeLibPad* pad = MakePad("Round", QE_SHAPE_CIRCLE, 10, 10);
    library_.AddPad(pad);
    stack_ = MakeStack("Through", pad, {1, 4094});
    library_.AddStack(stack_);
    for (const char* name : {"GND", "VCC", "GNDA"}) {
      auto* net = new qeCadNet();
      net->SetNetName(name);
      nets_.AddNet(net);
    }
    via_ = Via("GND", 50, 0);
    otherVia_ = Via("VCC", 150, 50);
    seg_ = new qeNetSeg();
    seg_->SetStart(0, 0);
    seg_->SetEnd(100, 0);
    seg_->width = 2;
    seg_->SetLayer(1);
    seg_->SetNetName("GND");
    board_.AddChild(seg_);
    fill_ = new qeNetFill();
    fill_->SetLayer(1);
    fill_->SetNetName("VCC");
    fill_->SetOutline(Square(200, 200, 300, 300));
    auto* shape = new qeNetShape();
    shape->SetOutline(Square(200, 200, 300, 300));
    shape->width = 2;
    fill_->AddShape(shape);
    board_.AddChild(fill_);
    fill_->SetBoundBox(qeRect(199, 199, 301, 301));
    board_.XGenerateNetTrace();
    board_.XLinkCadNet();
    board_.XUpdateBoundBox();
    board_.XUpdateQuadTree();
    filter_.transform.scaleX = 1;
    filter_.mode = 4;
  }

  qeInstVia* Via(const char* net, double x, double y) {
    auto* via = static_cast<qeInstVia*>(stack_->CreateInstance(x, y, 0, false, false));
    via->SetNetName(net);
    board_.AddChild(via);
    return via;
  }
  // Hands a built object to the board, which owns it from here.
  template <class T>
  T* Add(T* object) {
    board_.AddChild(object);
    return object;
  }
  template <class T>
  T* Add(std::unique_ptr<T> object) {
    return Add(object.release());
  }
  // A review comment on the board with one markup box at (x, y).
  qePcbReview* Review(double x, double y) {
    auto* review = new qePcbReview();
    review->AddChild(Box(x, y));
    return Add(review);
  }
  void Accept(std::initializer_list<uint32_t> codes) {
    for (uint32_t code : codes) filter_.SetAt(code, kAll, true);
  }
  void Click(double x, double y) {
    filter_.points.RemoveAll();
    filter_.rects.RemoveAll();
    filter_.points.Add(qePoint(x, y));
  }
  void Drag(std::initializer_list<qeRect> rects) {
    filter_.points.RemoveAll();
    filter_.rects.RemoveAll();
    for (const qeRect& r : rects) filter_.rects.Add(r);
  }
  qeCadNet* Net(const char* name) const { return nets_.FindNet(name); }
  qeCadPcb* Trace() const {
    for (int32_t i = 0; i < board_.GetChildren().GetCount(); ++i)
      if (board_.GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_NETTRACE)
        return board_.GetChildren().GetAt(i);
    return nullptr;
  }
  qeMgrObjCad& Mgr() { return board_.GetSelectionManager(); }
  List* Pick(int combine = 0) { return Mgr().PickPcb(&filter_, nullptr, combine); }
  bool Has(const qeObjCad* object, uint32_t bit) const { return (object->GetFlags() & bit) != 0; }

  // Declared before the board: its children use them until it is gone.
  qeMgrLayer layers_;
  qeMgrPcbLib library_;
  qeMgrNet nets_;
  qeLibStack* stack_ = nullptr;
  qeLibBoard board_;
  qePcbFilter filter_;
  qeInstVia* via_ = nullptr;
  qeInstVia* otherVia_ = nullptr;
  qeNetSeg* seg_ = nullptr;
  qeNetFill* fill_ = nullptr;
};

TEST_F(PickDriver, AClickEndsAtTheFirstTypeWithAHitUnlessANamePatternIsGiven) {
  Accept({QE_TYPE_INSTVIA, QE_TYPE_NETSEG});
  Click(50, 0);  // the via lies on the track
  EXPECT_EQ(Items(Pick()), std::vector<qeObjCad*>{via_});
  Click(20, 0);  // track only
  EXPECT_EQ(Items(Pick()), std::vector<qeObjCad*>{seg_});

  // With a pattern every test runs and the hits accumulate; the names
  // decide, so the VCC via under a drag over both is left out.
  filter_.SetText("GND");
  Click(50, 0);
  EXPECT_EQ(Items(Pick()), (std::vector<qeObjCad*>{via_, seg_}));
  Drag({qeRect(0, -10, 160, 60)});
  EXPECT_EQ(Items(Pick()), (std::vector<qeObjCad*>{via_, seg_}));

  // Via first: with the list already holding objects, the pick ends after
  // the via test even though it found nothing.
  filter_.SetText("");
  Click(50, 0);
  Pick();
  filter_.viaFirst = 1;
  Click(20, 0);
  EXPECT_EQ(Items(Pick(1)), std::vector<qeObjCad*>{via_});  // what mode 1 kept
  Mgr().ClearMode(4);
  EXPECT_EQ(Items(Pick(1)), std::vector<qeObjCad*>{seg_});
}

TEST_F(PickDriver, CombinationModesDecideClearingAndBits) {
  Accept({QE_TYPE_INSTVIA});
  const struct {
    int combine;
    std::vector<qeObjCad*> list;
    bool viaBit;
    bool otherBit;
  } cases[] = {
      {0, {via_}, true, false},             // replaces, bits cleared and set
      {1, {otherVia_, via_}, true, true},   // adds
      {2, {via_}, false, false},            // list only: no bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combine);
    Mgr().ClearMode(4);
    Click(150, 50);
    Pick(0);
    ASSERT_TRUE(Has(otherVia_, 4));
    Click(50, 0);
    EXPECT_EQ(Items(Pick(c.combine)), c.list);
    EXPECT_EQ(Has(via_, 4), c.viaBit);
    EXPECT_EQ(Has(otherVia_, 4), c.otherBit);
  }
  // A click adding what the list holds lists it once, so taking the mode
  // off the object leaves no entry behind.
  Mgr().ClearMode(4);
  Click(50, 0);
  Pick(0);
  EXPECT_EQ(Items(Pick(1)), std::vector<qeObjCad*>{via_});
  Mgr().SetObjectMode(via_, false, 4);
  EXPECT_TRUE(Items(Mgr().GetList(4)).empty());

  // Only the pick modes fill a list.
  filter_.mode = 32;
  EXPECT_EQ(Pick(), nullptr);
  filter_.mode = 4;
  EXPECT_EQ(Mgr().PickPcb(nullptr, nullptr, 0), nullptr);
}

// Whichever way a pick lists its objects (the rectangle tests, the click,
// the whole types without geometry, nets by text before the tests), each
// listed object ends with the mode's bit and no other object has it, also
// when an earlier selection of other objects is replaced.
TEST_F(PickDriver, EveryObjectAPickListsCarriesTheModeBitAndNoOther) {
  Accept({QE_TYPE_INSTVIA, QE_TYPE_NETSEG, QE_TYPE_NETFILL});
  const std::vector<qeObjCad*> objects{via_, otherVia_, seg_, fill_, Net("GND"), Net("VCC")};
  const struct {
    const char* name;
    std::vector<qeRect> rects;
    bool click;
    const char* text;
    bool nets;
  } cases[] = {
      {"drag", {qeRect(-10, -10, 310, 310)}, false, "", false},
      {"two drags", {qeRect(40, -10, 60, 10), qeRect(-10, -10, 310, 310)}, false, "", false},
      {"click", {}, true, "", false},
      {"whole types", {}, false, "", false},
      {"named whole types", {}, false, "VCC", false},
      {"nets by text, then types", {}, false, "", true},
  };
  for (int mode : {1, 4}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
      filter_.mode = mode;
      filter_.SetAt(QE_TYPE_CADNET, kAll, c.nets);
      filter_.SetText(c.text);
      // What the list held before: the other via and the VCC net.
      Mgr().ClearMode(mode);
      Mgr().SetObjectMode(otherVia_, true, mode);
      Mgr().SetObjectMode(Net("VCC"), true, mode);
      Drag({});
      for (const qeRect& r : c.rects) filter_.rects.Add(r);
      if (c.click) filter_.points.Add(qePoint(50, 0));
      const std::vector<qeObjCad*> listed = Items(Pick());
      ASSERT_FALSE(listed.empty());
      for (qeObjCad* object : objects) {
        const bool isListed = std::find(listed.begin(), listed.end(), object) != listed.end();
        EXPECT_EQ(Has(object, static_cast<uint32_t>(mode)), isListed);
      }
    }
  }
  filter_.SetText("");
  filter_.SetAt(QE_TYPE_CADNET, kAll, false);
  // A pick listing the start of what it replaces, the same again, and more.
  filter_.mode = 1;
  Drag({qeRect(-10, -10, 310, 310)});
  const std::vector<qeObjCad*> all = Items(Pick());
  ASSERT_EQ(all.size(), 4u);
  ASSERT_EQ(all.back(), fill_);
  filter_.SetAt(QE_TYPE_NETFILL, kAll, false);
  EXPECT_EQ(Items(Pick()), std::vector<qeObjCad*>(all.begin(), all.end() - 1));
  EXPECT_FALSE(Has(fill_, 1));
  EXPECT_TRUE(Has(seg_, 1) && Has(via_, 1) && Has(otherVia_, 1));
  EXPECT_EQ(Items(Pick()), std::vector<qeObjCad*>(all.begin(), all.end() - 1));
  EXPECT_TRUE(Has(seg_, 1) && Has(via_, 1) && Has(otherVia_, 1));
  filter_.SetAt(QE_TYPE_NETFILL, kAll, true);
  EXPECT_EQ(Items(Pick()), all);
  for (qeObjCad* object : all) EXPECT_TRUE(Has(object, 1));
  filter_.mode = 4;
}

TEST_F(PickDriver, OutsideTheBoardOnlyShapesMayStillBeLookedFor) {
  Accept({QE_TYPE_INSTVIA, QE_TYPE_CADNET});
  Click(50, 0);
  Pick();
  ASSERT_FALSE(Items(Mgr().GetList(4)).empty());
  filter_.SetText("GND");  // would find the via and the net anywhere
  Click(-500, -500);
  // Without shapes accepted the cleared list comes back at once; with them
  // the board tests are still skipped.
  EXPECT_TRUE(Items(Pick()).empty());
  EXPECT_FALSE(Has(Net("GND"), 4));
  Accept({QE_TYPE_PCBSHAPE});
  EXPECT_TRUE(Items(Pick()).empty());
  // Inside, the pattern's nets; the net the via names again is not doubled.
  Click(50, 0);
  EXPECT_EQ(Items(Pick()), (std::vector<qeObjCad*>{Net("GND"), Net("GNDA")}));
}

TEST_F(PickDriver, OutsideTheBoardsBoxAShapeOrReviewMarkupIsStillFoundAndNothingElse) {
  // Drawings beyond the box the board gives itself; a via under the shape
  // would end a click before the shapes if the board tests ran.
  const qeRect box = board_.GetBoundBox();
  qePcbShape* shape = Add(Box(-500, -500));
  Via("GND", -500, -500);
  qePcbReview* review = Review(-600, -600);
  board_.SetBoundBox(box);
  Accept({QE_TYPE_INSTVIA, QE_TYPE_NETSEG, QE_TYPE_PCBSHAPE});
  filter_.SetLayerFlag(qePcbReview::LAYER_REVIEW, true);
  filter_.review = review;

  Click(-500, -500);
  EXPECT_EQ(Items(Pick()), Objects{shape});
  Click(-600, -600);
  EXPECT_EQ(Items(Pick()), Objects{review->GetMarkupShapes().GetAt(0)});
}

TEST_F(PickDriver, ReviewMarkupComesAfterTheShapesAndOnlyWithItsLayerOn) {
  qePcbReview* review = Review(100, 200);
  qePcbShape* mark = review->GetMarkupShapes().GetAt(0);
  qePcbShape* shape = Add(Box(103, 200));  // overlaps the markup over 101..102
  filter_.review = review;
  const struct {
    const char* name;
    double x;
    uint32_t shapeKey;  // the shape entry the filter accepts
    bool textBox;
    bool layerOn;
    Objects picked;
  } cases[] = {
      {"markup alone", 99, kAll, false, true, {mark}},
      {"a board shape under the point comes first", 101.5, kAll, false, true, {shape}},
      {"markup layer off", 99, kAll, false, false, {}},
      {"a text box answers to the entry of key 0", 99, 0, true, true, {mark}},
      {"other markup does not", 99, 0, false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    filter_.SetAt(QE_TYPE_PCBSHAPE, kAll, c.shapeKey == kAll);
    filter_.SetAt(QE_TYPE_PCBSHAPE, 0, c.shapeKey == 0);
    filter_.SetLayerFlag(qePcbReview::LAYER_REVIEW, c.layerOn);
    mark->SetMarkupKind(c.textBox ? qePcbShape::MARKUP_TEXT_BOX : qePcbShape::MARKUP_NONE);
    Click(c.x, 200);
    EXPECT_EQ(Items(Pick()), c.picked);
  }
}

TEST_F(PickDriver, OnGerberBoardsTheBestGerberObjectJoinsWithItsGroup) {
  board_.SetDesignKind(0x4000000);
  // Three joined draws on layer 2, grouped out of drawing order; a circle
  // flash under the first and one over the last; a draw across the via.
  qeGbrLine* a = Add(Draw(0, 100, 10, 100, 2));
  qeGbrLine* b = Add(Draw(10, 100, 10, 110, 2));
  qeGbrLine* c = Add(Draw(10, 110, 20, 110, 2));
  qeGbrShape* under = Add(Flash(qeGbrAperture::KIND_CIRCLE, 5, 100, 3));
  qeGbrShape* over = Add(Flash(qeGbrAperture::KIND_CIRCLE, 15, 110, 1));
  qeGbrLine* across = Add(Draw(50, -5, 50, 5, 2));
  auto* group = new qeGbrGroup();  // the board's to delete
  board_.GetGerberGroups().AddTail(group);
  for (qeGbrLine* line : {c, a, b}) {
    group->AddTail(line);
    line->SetGroup(group);
  }
  const struct {
    const char* name;
    qePoint click;
    bool flashes, draws, segments, strokes, vias;
    Objects picked;
  } cases[] = {
      {"a draw picked as copper brings its group in group order", qePoint(5, 100), true, true,
       true, false, false, {a, c, b}},
      {"picked as a stroke it comes alone", qePoint(5, 100), true, true, false, true, false, {a}},
      {"a flash above the draws wins", qePoint(15, 110), true, true, true, false, false, {over}},
      {"flashes only", qePoint(5, 100), true, false, false, false, false, {under}},
      {"what the board tests found stays", qePoint(50, 0), false, true, true, false, true,
       {via_, across}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    filter_.SetAt(QE_TYPE_GBRSHAPE, kAll, k.flashes);
    filter_.SetAt(QE_TYPE_PCBSHAPE, 1, k.flashes);  // circle apertures
    filter_.SetAt(QE_TYPE_GBRLINE, kAll, k.draws);
    filter_.SetAt(QE_TYPE_NETSEG, kAll, k.segments);
    filter_.SetAt(QE_TYPE_PCBSHAPE, 5, k.strokes);
    filter_.SetAt(QE_TYPE_INSTVIA, kAll, k.vias);
    Click(k.click.x, k.click.y);
    EXPECT_EQ(Items(Pick()), k.picked);
  }

  // A click added on another draw of a listed group lists nothing twice.
  filter_.SetAt(QE_TYPE_INSTVIA, kAll, false);
  Click(5, 100);
  Pick();
  Click(10, 105);
  EXPECT_EQ(Items(Pick(1)), (Objects{a, c, b}));
}

TEST_F(PickDriver, NetPicksListDesignNetsNotTheObjectsHit) {
  Accept({QE_TYPE_CADNET, QE_TYPE_INSTVIA});
  Click(50, 0);
  EXPECT_EQ(Items(Pick()), std::vector<qeObjCad*>{Net("GND")});
  EXPECT_TRUE(Has(Net("GND"), 4));
  EXPECT_FALSE(Has(via_, 4));
  // A drag names every net it meets, listed in byte order of the names.
  Drag({qeRect(-10, -10, 310, 310)});
  EXPECT_EQ(Items(Pick()), (std::vector<qeObjCad*>{Net("GND"), Net("VCC")}));
}

TEST_F(PickDriver, FurtherRectanglesSeeOnlyTheCandidatesOfTheFirst) {
  Accept({QE_TYPE_INSTVIA});
  Drag({qeRect(40, -10, 60, 10), qeRect(140, 40, 160, 60)});
  EXPECT_EQ(Items(Pick()), std::vector<qeObjCad*>{via_});
  // Candidate order is the index's; compare as a set.
  Drag({qeRect(0, -10, 160, 60)});
  std::vector<qeObjCad*> both = Items(Pick());
  std::vector<qeObjCad*> expected{via_, otherVia_};
  std::sort(both.begin(), both.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(both, expected);
}

TEST_F(PickDriver, EachTypeTestListsAnObjectOnceAcrossRectanglesAndPicks) {
  Accept({QE_TYPE_INSTVIA, QE_TYPE_NETSEG, QE_TYPE_NETFILL});
  const qeRect all(-10, -10, 310, 310);
  Drag({all});
  const std::vector<qeObjCad*> once = Items(Pick());
  ASSERT_EQ(once.size(), 4u);  // two vias, the track's segment, the fill
  // Two rectangles over everything: every type test meets each object
  // twice and lists it once, in the order of the single drag.
  Drag({all, all});
  EXPECT_EQ(Items(Pick()), once);
  // Another manager's pick over the same objects in between changes
  // nothing; neither does adding the same drag to what the list holds.
  qeMgrObjCad other;
  other.SetBoard(&board_);
  EXPECT_EQ(Items(other.PickPcb(&filter_, nullptr, 2)), once);
  EXPECT_EQ(Items(Pick(1)), once);
  // A list holding the segment alone keeps it first; the rest follow once.
  Click(20, 0);
  ASSERT_EQ(Items(Pick()), std::vector<qeObjCad*>{seg_});
  Drag({all, all});
  std::vector<qeObjCad*> added = Items(Pick(1));
  ASSERT_EQ(added.size(), 4u);
  EXPECT_EQ(added.front(), seg_);
  std::sort(added.begin(), added.end());
  EXPECT_EQ(std::adjacent_find(added.begin(), added.end()), added.end());
}

TEST_F(PickDriver, CollectGathersEveryTypeUnderThePointWithoutBits) {
  Accept({QE_TYPE_INSTVIA, QE_TYPE_NETSEG});
  Click(50, 0);
  List gathered;
  Mgr().CollectPcb(&filter_, nullptr, &gathered);
  EXPECT_EQ(Items(&gathered), (std::vector<qeObjCad*>{via_, seg_}));
  EXPECT_FALSE(Has(via_, 4) || Has(seg_, 4));
  EXPECT_EQ(Mgr().CollectPcb(&filter_, nullptr, nullptr), nullptr);
}

TEST_F(PickDriver, SelectRetriesAnEmptyClickAndPutsTheFilterBack) {
  Accept({QE_TYPE_NETFILL});
  filter_.exclusionFilter.SetAt(QE_TYPE_INSTPIN, kAll, true);  // the caller's own entry
  Click(50, 0);
  EXPECT_TRUE(Items(Mgr().SelectPcb(&filter_, nullptr, false, 0, false)).empty());

  filter_.mode = 4;
  EXPECT_EQ(Items(Mgr().SelectPcb(&filter_, nullptr, false, 0, true)),
            std::vector<qeObjCad*>{via_});
  EXPECT_TRUE(Has(via_, 1));
  EXPECT_EQ(filter_.mode, 1);
  EXPECT_FALSE(filter_.exclusion);
  EXPECT_FALSE(filter_.exclusionFilter.Lookup(QE_TYPE_CADNET, kAll));
  EXPECT_FALSE(filter_.exclusionFilter.Lookup(QE_TYPE_NETSEGGUIDE, kAll));
  EXPECT_TRUE(filter_.exclusionFilter.Lookup(QE_TYPE_INSTPIN, kAll));
  EXPECT_FALSE(filter_.Accept(QE_TYPE_INSTVIA, kAll));

  // Keep adds to the selection; without it the selection is replaced.
  Accept({QE_TYPE_INSTVIA});
  filter_.mode = 4;
  Click(150, 50);
  EXPECT_EQ(Items(Mgr().SelectPcb(&filter_, nullptr, true, 0, false)),
            (std::vector<qeObjCad*>{via_, otherVia_}));
  filter_.mode = 4;
  Click(50, 0);
  EXPECT_EQ(Items(Mgr().SelectPcb(&filter_, nullptr, false, 0, false)),
            std::vector<qeObjCad*>{via_});
  EXPECT_FALSE(Has(otherVia_, 1));
}

TEST_F(PickDriver, AFilterLeftAtTheSelectionModeKeepsTheSelection) {
  Accept({QE_TYPE_INSTVIA});
  Click(50, 0);
  Mgr().SelectPcb(&filter_, nullptr, false, 0, false);
  ASSERT_EQ(filter_.mode, 1);
  Click(150, 50);
  EXPECT_EQ(Items(Mgr().SelectPcb(&filter_, nullptr, true, 0, false)),
            (std::vector<qeObjCad*>{via_, otherVia_}));
  EXPECT_TRUE(Has(via_, 1) && Has(otherVia_, 1));
  Mgr().DeselectPcb(&filter_, nullptr, false);
  EXPECT_EQ(Items(Mgr().GetList(1)), std::vector<qeObjCad*>{via_});
  EXPECT_FALSE(Has(otherVia_, 1));
}

TEST_F(PickDriver, SelectTakesNothingThePickListedAfterAComponent) {
  qeInstComp* comp = AddComponent(library_, board_, "SO8", 20, 20, 250, 100, false, "U1");
  Accept({QE_TYPE_INSTVIA, QE_TYPE_INSTCOMP, QE_TYPE_NETFILL});
  Drag({qeRect(100, 0, 310, 310)});
  ASSERT_EQ(Items(Pick()), (Objects{otherVia_, comp, fill_}));
  EXPECT_EQ(Items(Mgr().SelectPcb(&filter_, nullptr, false, 0, false)),
            (Objects{otherVia_, comp}));
  EXPECT_FALSE(Has(fill_, 1));
}

TEST_F(PickDriver, DeselectByRectangleTakesEachTypeByItsOwnTest) {
  qeCadPcb* trace = Trace();
  ASSERT_NE(trace, nullptr);
  const struct {
    qeRect rect;
    std::vector<qeObjCad*> deselected;
  } cases[] = {
      {qeRect(48, 3, 52, 8), {via_}},                    // the via's box, clear of the track
      {qeRect(20, 0.5, 30, 5), {seg_}},                  // within half the width
      {qeRect(20, 1.5, 30, 5), {}},                      // beyond it
      {qeRect(250, 250, 260, 260), {fill_}},
      {qeRect(-10, -10, 400, 400), {via_, seg_, otherVia_, fill_}},  // traces stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rect.GetMinX() << "," << c.rect.GetMinY());
    Mgr().ClearSelection();
    for (qeObjCad* o : std::initializer_list<qeObjCad*>{via_, seg_, otherVia_, fill_, trace})
      Mgr().SetObjectMode(o, true, 1);
    Drag({c.rect});
    Mgr().DeselectPcb(&filter_, nullptr, true);
    for (qeObjCad* o : std::initializer_list<qeObjCad*>{via_, seg_, otherVia_, fill_, trace}) {
      const bool gone =
          std::find(c.deselected.begin(), c.deselected.end(), o) != c.deselected.end();
      EXPECT_EQ(Has(o, 1), !gone) << o->GetTypeCode();
    }
    EXPECT_EQ(filter_.mode, 1);
  }
}

TEST_F(PickDriver, DeselectByClickTakesOnlyTheFirstSelectedHit) {
  Accept({QE_TYPE_INSTVIA, QE_TYPE_NETSEG});
  Mgr().SetObjectMode(seg_, true, 1);
  Mgr().SetObjectMode(via_, true, 1);
  filter_.SetText("GND");  // the pick finds the via, then the segment
  Click(50, 0);
  Mgr().DeselectPcb(&filter_, nullptr, false);
  EXPECT_EQ(Items(Mgr().GetList(1)), std::vector<qeObjCad*>{seg_});
  EXPECT_FALSE(Has(via_, 1));
}

TEST_F(PickDriver, MarkedObjectsAreTestedUnderThePointer) {
  Accept({QE_TYPE_INSTVIA});
  Click(150, 50);
  EXPECT_FALSE(Mgr().HitTestMarked(&filter_, 0, 0));  // nothing marked
  filter_.mode = 128;
  Pick();
  EXPECT_TRUE(Mgr().HitTestMarked(&filter_, 0, 0));
  Click(50, 0);
  EXPECT_FALSE(Mgr().HitTestMarked(&filter_, 0, 0));
  EXPECT_TRUE(Mgr().HitTestObject(&filter_, via_));
  filter_.points.RemoveAll();
  EXPECT_FALSE(Mgr().HitTestObject(&filter_, via_));
}

TEST_F(PickDriver, NetsByNameFollowByteOrderAndNetsByTextTheManager) {
  auto& names = Mgr().GetNetNames();
  for (const char* name : {"VCC", "gnd", "GNDA", "NONE", "GND"}) names.SetAt(name, true);
  List list;
  Mgr().AddNetsByName(&list);
  EXPECT_EQ(Items(&list), (std::vector<qeObjCad*>{Net("GND"), Net("GNDA"), Net("VCC")}));

  const struct {
    const char* pattern;
    bool withPoint;
    bool listHeldSomething;
    std::vector<qeObjCad*> added;
  } cases[] = {
      {"GND", false, false, {Net("GND"), Net("GNDA")}},
      {"GND", true, false, {Net("GND"), Net("GNDA")}},
      {"GND", true, true, {}},  // geometry found something already
      {"", false, false, {Net("GND"), Net("GNDA")}},  // VCC is hidden
      {"", true, false, {}},
  };
  Net("VCC")->SetFlags(qeObjCad::FLAG_HIDDEN);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pattern << c.withPoint << c.listHeldSomething);
    list.RemoveAll();
    if (c.listHeldSomething) list.AddTail(via_);
    filter_.SetText(c.pattern);
    filter_.points.RemoveAll();
    if (c.withPoint) filter_.points.Add(qePoint(0, 0));
    Mgr().AddNetsByText(&filter_, &list);
    std::vector<qeObjCad*> added = Items(&list);
    if (c.listHeldSomething) added.erase(added.begin());
    EXPECT_EQ(added, c.added);
  }
  qeMgrObjCad bare;
  EXPECT_EQ(bare.AddNetsByText(&filter_, &list), nullptr);
}

TEST(PickNames, ObjectNamesThenListedAttributes) {
  qeInstComp comp;
  comp.SetRefDes("U1");
  comp.SetPartName("SN74");
  comp.SetValue("10uF");
  qeInstPin pin;
  pin.SetNetName("CLK");
  pin.SetPinNumber("7");
  pin.SetAlternateName("TXD");
  qeNetFill fill;
  fill.SetNetName("GND");
  qeCadNet net;
  net.SetNetName("GND");
  net.GetAttributes().SetProperty("Class", "POWER");

  const struct {
    const char* pattern;
    const qeObjCad* object;
    bool matches;
  } cases[] = {
      {"", nullptr, true},          {"10u", &comp, true},   {"SN", &comp, true},
      {"U2", &comp, false},         {"TXD", &pin, true},    {"7", &pin, true},
      {"GND", &fill, false},  // no net link
      {"GND", &net, true},          {"POWER", &net, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    qePcbFilter filter;
    filter.SetText(c.pattern);
    EXPECT_EQ(qeMgrObjCad::MatchName(filter, c.object), c.matches);
  }
  qePcbFilter filter;
  filter.SetText("POWER");
  filter.AddTypeName(QE_TYPE_CADNET, "Class");
  EXPECT_TRUE(qeMgrObjCad::MatchName(filter, &net));
  filter.SetText("power");
  EXPECT_FALSE(qeMgrObjCad::MatchName(filter, &net));
  filter.matchFlags = qeCadFilter::MATCH_NO_CASE;
  EXPECT_TRUE(qeMgrObjCad::MatchText(filter, "Power"));
}

// ------------------------------------------------------------- schematic

// One sheet: a large and a small box sharing the bottom edge at y = 0, a
// dot at (50, 50) and a wire "N" from (100, 0) to (120, 0) with its label.
class SchPick : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* sheet = new qeSchSheet();
    big_ = NewBox(0, 0, 20, 20);
    small_ = NewBox(0, 0, 2, 2);
    dot_ = NewDot(50, 50);
    wire_ = NewWire("N", 100, 120, 0);
    for (qeCadSch* item : std::initializer_list<qeCadSch*>{big_, small_, dot_, wire_})
      sheet->AddItem(item);
    sheet->BuildTypedLists();
    schematic_.AddSheet(sheet);
    schematic_.XUpdateBoundBox();
    mgr_.SetSchematic(&schematic_);
    filter_.SetSheet(sheet->GetNumber(), true);
    filter_.SetHalfSize(0.5);
    filter_.mode = 4;
  }
  void Click(double x, double y) {
    filter_.points.RemoveAll();
    filter_.AddPickPoint(qePoint(x, y));
  }

  qeSchematic schematic_;
  qeMgrObjCad mgr_;
  qeSchFilter filter_;
  qeSchShape* big_ = nullptr;
  qeSchShape* small_ = nullptr;
  qeSchDot* dot_ = nullptr;
  qeSchSameNet* wire_ = nullptr;
};

TEST_F(SchPick, AClickKeepsTheSmallestBoxOfItsFindsAndWhatTheListHeld) {
  filter_.SetAt(QE_TYPE_SCHSHAPE, kAll, true);
  filter_.SetAt(QE_TYPE_SCHDOT, kAll, true);
  Click(1, 0);  // on both boxes' bottom edges
  EXPECT_EQ(Items(mgr_.PickSch(&filter_, nullptr, 0)), std::vector<qeObjCad*>{small_});
  Click(15, 0);  // the large box alone
  EXPECT_EQ(Items(mgr_.PickSch(&filter_, nullptr, 0)), std::vector<qeObjCad*>{big_});

  // The dot is smaller than both boxes; adding a click on the boxes keeps it
  // and takes the smaller box.
  Click(50, 50);
  mgr_.PickSch(&filter_, nullptr, 0);
  Click(1, 0);
  EXPECT_EQ(Items(mgr_.PickSch(&filter_, nullptr, 1)), (std::vector<qeObjCad*>{dot_, small_}));
  EXPECT_TRUE((small_->GetFlags() & 4) != 0);
  EXPECT_FALSE((big_->GetFlags() & 4) != 0);
  // Clicking the small box again adds nothing the list holds.
  EXPECT_EQ(Items(mgr_.PickSch(&filter_, nullptr, 1)), (std::vector<qeObjCad*>{dot_, small_}));

  // A drag keeps everything it meets.
  filter_.points.RemoveAll();
  filter_.AddPickRect(qeRect(-1, -1, 60, 60));
  EXPECT_EQ(Items(mgr_.PickSch(&filter_, nullptr, 0)),
            (std::vector<qeObjCad*>{big_, small_, dot_}));
}

TEST_F(SchPick, WireSegmentsBringTheLabelsOfTheirNet) {
  filter_.SetAt(QE_TYPE_SCHNETSEG, kAll, true);
  filter_.AddPickRect(qeRect(99, -1, 121, 3));
  qeSchNet* net = wire_->GetNets().GetAt(0);
  EXPECT_EQ(Items(mgr_.PickSch(&filter_, nullptr, 0)),
            (std::vector<qeObjCad*>{net->GetSegments().GetAt(0), net->GetLabels().GetAt(0)}));
  filter_.SetAt(QE_TYPE_SCHNETSEG, kAll, false);
  filter_.SetAt(QE_TYPE_SCHNET, kAll, true);
  EXPECT_EQ(Items(mgr_.PickSch(&filter_, nullptr, 0)), std::vector<qeObjCad*>{net});
}

TEST_F(SchPick, SelectRetryAndDeselect) {
  filter_.SetAt(QE_TYPE_SCHDOT, kAll, true);
  Click(110, 0);  // on the wire, which the filter does not take
  EXPECT_TRUE(Items(mgr_.SelectSch(&filter_, nullptr, false, 0, false)).empty());
  filter_.mode = 4;
  // The retry takes every type but groups and segments: the wire's net.
  const std::vector<qeObjCad*> selected = Items(mgr_.SelectSch(&filter_, nullptr, false, 0, true));
  EXPECT_EQ(selected, std::vector<qeObjCad*>{wire_->GetNets().GetAt(0)});
  EXPECT_FALSE(filter_.exclusion);
  EXPECT_FALSE(filter_.exclusionFilter.Lookup(QE_TYPE_SCHSAMENET, kAll));

  mgr_.SetObjectMode(dot_, true, 1);
  filter_.points.RemoveAll();
  filter_.AddPickRect(qeRect(40, 40, 60, 60));
  mgr_.DeselectSch(&filter_, nullptr, true);
  EXPECT_EQ(Items(mgr_.GetList(1)), selected);
  EXPECT_EQ(filter_.mode, 1);
}

}  // namespace
}  // namespace qeTest
