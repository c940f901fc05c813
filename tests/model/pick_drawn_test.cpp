// Hit tests of arcs, drawn board objects and Gerber objects: the arc stroke
// outline, shape groups, reference-designator labels, review threads, the
// Gerber keys, the shared best of the Gerber point stages and the group a
// Gerber draw brings in.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/qeTextStroker.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeInstComp.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbReview.h"
#include "model/qeSelHit.h"
#include "model/qeTypeCodes.h"
#include "pick_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Half a circle of radius 10 about the origin from (10, 0) to (-10, 0),
// over the top when counter-clockwise, 1 wide.
struct HalfCircle {
  explicit HalfCircle(bool clockwise = false) {
    arc.SetStart(10, 0);
    arc.SetEnd(-10, 0);
    arc.SetCenter(qePoint(0, 0, 0, clockwise ? -10 : 10));
    arc.width = 1;
    arc.SetLayer(1);
    arc.XUpdateBoundBox();
    trace.AddSegment(&arc);
    trace.SetBoundBox(arc.GetBoundBox());
  }
  qeNetSegArc arc;
  qeNetTrace trace;
};

// Strokes a text as one diagonal across its box centred at the position.
class DiagonalStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r,
                     qeContainerVector<qeLine*>& strokes) const override {
    const double w = r.text.GetLength() * r.charWidth;
    strokes.Add(
        new qeLine(r.x - w / 2, r.y - r.charHeight / 2, r.x + w / 2, r.y + r.charHeight / 2));
    return 1;
  }
};

// Installs the stroker for the life of the object.
struct StrokerInUse {
  StrokerInUse() : before(qeGetTextStroker()) { qeSetTextStroker(&stroker); }
  ~StrokerInUse() { qeSetTextStroker(before); }
  DiagonalStroker stroker;
  qeTextStroker* before;
};

}  // namespace

TEST(ArcStroke, PointsOnTheBandHitAndTheHollowMisses) {
  const struct {
    bool clockwise;
    qePoint point;
    bool hit;
  } cases[] = {
      {false, qePoint(0, 10.3), true},                                  // on the band at the top
      {false, qePoint(0, 10.6), false},                                 // just outside it
      {false, qePoint(0, 9.6), true},   {false, qePoint(0, 0), false},  // the centre
      {false, qePoint(0, -10), false},  // the other half of the circle
      {false, qePoint(10.4, 0), true},  // the round cap at the start
      {true, qePoint(0, -10), true},    {true, qePoint(0, 10), false},
  };
  for (const auto& c : cases) {
    HalfCircle h(c.clockwise);
    qeMgrObjCad mgr;
    EXPECT_EQ(qeSelHit::ArcHitsPoint(mgr, h.arc, c.point), c.hit)
        << c.point.x << "," << c.point.y << (c.clockwise ? " cw" : " ccw");
  }
}

TEST(ArcStroke, RectanglesMustMeetTheBandNotTheChord) {
  const struct {
    qeRect rect;
    bool touches;
  } cases[] = {
      {qeRect(-1, 9, 1, 12), true},      // across the top of the band
      {qeRect(-20, -20, 20, 20), true},  // around the whole arc
      {qeRect(-1, -0.2, 1, 2), false},   // in the hollow, across the chord
      {qeRect(-1, -12, 1, -9), false},   // where the other half would be
  };
  HalfCircle h;
  qeMgrObjCad mgr;
  for (const auto& c : cases)
    EXPECT_EQ(qeSelHit::ArcTouchesRect(mgr, h.arc, c.rect), c.touches)
        << c.rect.GetMinX() << "," << c.rect.GetMinY();
}

TEST(PickSegments, ArcsOfATraceArePickedAtTheirDrawnWidth) {
  PickBoard b;
  HalfCircle h;
  b.Candidates({&h.trace});
  // 20 pixels of minimum width would reach (0, 12); arcs do not get it.
  b.filter.points.Add(qePoint(0, 12));
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());
  b.Reset();
  b.filter.points.Add(qePoint(0, 10.2));
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{&h.arc});
  b.Reset();
  b.filter.rects.Add(qeRect(-1, -0.2, 1, 2));
  qeSelHit::PickSegments(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());
}

TEST(PickShapes, AGroupMemberHitSelectsTheGroupsShapeOnce) {
  PickBoard b;
  std::unique_ptr<qePcbShape> owner(Box(0, 0));
  qePcbShape* member = Box(50, 50);
  owner->AddChild(member);
  b.Candidates({owner.get()});

  b.filter.points.Add(qePoint(50, 50));
  qeSelHit::PickShapes(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{owner.get()});

  // A rectangle over the owner and its member lists the owner once.
  b.Reset();
  b.filter.rects.Add(qeRect(-1, -1, 51, 51));
  qeSelHit::PickShapes(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{owner.get()});

  // A member on a layer that is off does not count.
  b.Reset();
  member->SetLayer(3);
  b.filter.SetLayerFlag(3, false);
  b.filter.points.Add(qePoint(50, 50));
  qeSelHit::PickShapes(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());
}

TEST(PickLabels, ReferenceDesignatorsByPointAndByExactName) {
  StrokerInUse stroker;
  PickBoard b;
  qeInstComp* comp = b.Component(20, 20, 10, 5, false, "R12");
  for (int32_t kind : {1, 2}) {
    auto* label = new qePcbLabel();
    static_cast<qeString&>(*label) = "R12";
    label->position = qePoint(10, 5);
    label->charHeight = label->charWidth = 1;
    label->strokeWidth = 0.2;
    label->SetLabelKind(kind);
    label->SetLayer(1);
    label->BuildStrokes(nullptr);
    label->XUpdateBoundBox();
    comp->AddLabel(label);
  }
  qeObjCad* refDes = comp->GetLabels().GetAt(1);
  b.Candidates({comp});
  b.filter.points.Add(qePoint(10, 5));
  qeSelHit::PickLabels(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{refDes});

  // The name stage compares the whole designator.
  const struct {
    const char* pattern;
    bool exactName;
    bool found;
  } cases[] = {
      {"R12", false, true}, {"r12", true, true}, {"r12", false, false}, {"R1", true, false}};
  for (const auto& c : cases) {
    b.Reset();
    b.filter.SetText(c.pattern);
    b.filter.exactName = c.exactName;
    qeSelHit::PickLabels(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.Picked().size(), c.found ? 1u : 0u) << c.pattern;
  }
}

// A rectangle pick without a name pattern runs the via, pin, label and
// component tests in the gather (one rectangle) or the last three in one
// walk over the components (several); it lists what the four tests list one after the other:
// hidden vias and vias beside the rectangle, whole and cut components,
// loose pins, unplaced and bottom components, labels on a layer that is
// off, overlapping rectangles.
TEST(PickComponentTests, SharedWalksListWhatTheTestsListInTurn) {
  StrokerInUse stroker;
  PickBoard b;
  qeLibStack* stack = b.Stack({{1, 8}, {4094, 8}});
  for (int n = 0; n < 30; ++n) {
    const double x = 40.0 * n;
    qeInstComp* comp = b.Component(20, 10, x, 0, n % 5 == 3, "U");
    b.Pin(stack, x - 6, 0, comp);
    b.Pin(stack, x + 6, 0, comp);
    for (int32_t kind : {1, 2}) {
      auto* label = new qePcbLabel();
      static_cast<qeString&>(*label) = "U";
      label->position = qePoint(x, 8);
      label->charHeight = label->charWidth = 2;
      label->strokeWidth = 0.2;
      label->SetLabelKind(kind);
      label->SetLayer(n % 4 == 2 ? 3 : 1);
      label->BuildStrokes(nullptr);
      label->XUpdateBoundBox();
      comp->AddLabel(label);
    }
    comp->SetPlaced(n % 7 != 4);
    if (n % 3 == 0) b.Pin(stack, x, 20);
    // Every fifth via has its pad only on the layer that is off.
    qeInstVia* via = n % 5 == 2 ? b.Via({{3, 6}}, x + 15, -12) : b.Via({{1, 6}, {3, 6}}, x + 15, n % 2 == 0 ? -12 : 12);
    if (n % 6 == 1) via->SetFlags(qeObjCad::FLAG_HIDDEN);
  }
  b.board.XUpdateBoundBox();
  b.filter.SetLayerFlag(3, false);
  b.filter.mode = 4;
  for (uint32_t code : {QE_TYPE_INSTVIA, QE_TYPE_INSTPIN, QE_TYPE_INSTCOMP})
    b.filter.SetAt(code, QE_FILTER_ALL_ITEMS, true);
  b.filter.SetAt(QE_TYPE_PCBLABEL, 2, true);

  const std::vector<std::vector<qeRect>> drags = {
      {qeRect(-50, -50, 1250, 50)},                          // everything whole
      {qeRect(-50, 2, 1250, 30)},                            // cuts every component
      {qeRect(100, -13, 700, 30)},                           // cuts the lower vias' pads
      {qeRect(100, -20, 700, 30), qeRect(300, -1, 900, 1)},  // overlapping
      {qeRect(-50, -50, 1250, 50), qeRect(-5, -50, 5, 50)},
  };
  for (size_t k = 0; k < drags.size(); ++k) {
    SCOPED_TRACE(k);
    b.Reset();
    for (const qeRect& r : drags[k]) b.filter.rects.Add(r);
    const Objects together = Items(b.mgr.PickPcb(&b.filter, nullptr, qeMgrObjCad::COMBINE_LIST_ONLY));
    // The same gathered candidates, each test on its own.
    qeMgrObjCad::ObjectList apart;
    qeSelHit::PickVias(b.mgr, b.filter, apart);
    qeSelHit::PickPins(b.mgr, b.filter, apart);
    qeSelHit::PickLabels(b.mgr, b.filter, apart);
    qeSelHit::PickComponents(b.mgr, b.filter, apart);
    EXPECT_EQ(together, Items(&apart));
    EXPECT_GT(together.size(), 20u);
  }
}

TEST(PickDimensions, TextMatchesAddToWhatThePointFound) {
  PickBoard b;
  auto dimension = [&](double y, const char* text, int32_t layer) {
    auto* dim = new qePcbDim();
    auto* line = new qeGfxLine();
    line->Set(0, y, 10, y);
    line->width = 0.2;
    dim->SetFirstDimensionLine(line);
    auto* label = new qeGfxLabel();
    static_cast<qeString&>(*label) = text;
    label->position = qePoint(5, y);
    dim->SetText(label);
    dim->SetLayer(layer);
    dim->XUpdateBoundBox();
    b.board.AddChild(dim);
    return dim;
  };
  qePcbDim* five = dimension(0, "5.000", 1);
  qePcbDim* seven = dimension(20, "7.000", 2);
  qePcbDim* hidden = dimension(40, "7.000", 3);
  b.filter.SetLayerFlag(3, false);
  b.Candidates({five, seven, hidden});

  // On the line: the texts, without a stroker here, draw nothing and add
  // nothing to the dimensions' boxes.
  b.filter.points.Add(qePoint(5, 0));
  qeSelHit::PickDimensions(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{five});

  b.target.RemoveAll();
  b.filter.SetText("7.000");
  qeSelHit::PickDimensions(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), (Objects{five, seven}));

  // A click on a dimension whose text matches as well lists it once.
  b.target.RemoveAll();
  b.filter.points.RemoveAll();
  b.filter.points.Add(qePoint(5, 20));
  qeSelHit::PickDimensions(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{seven});

  // Select-all takes the dimensions on enabled layers.
  b.Reset();
  qeSelHit::PickDimensions(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), (Objects{five, seven}));
}

TEST(PickReviewMarkup, OnlyTheActiveThreadsMarkupIsPicked) {
  PickBoard b;
  qePcbReview thread;
  qePcbShape* mark = Box(0, 0);
  thread.AddChild(mark);
  thread.XUpdateBoundBox();
  qePcbReview* reply = thread.CreateReply();
  qePcbReview other;
  other.AddChild(Box(0, 0));
  other.XUpdateBoundBox();
  b.Candidates({&other, &thread});
  b.filter.SetAt(QE_TYPE_PCBSHAPE, kAll, true);
  b.filter.points.Add(qePoint(1, 1));

  qeSelHit::PickReviewMarkup(b.mgr, b.filter, b.target);
  EXPECT_TRUE(b.Picked().empty());  // no active review

  b.filter.review = reply;  // a reply stands for its thread
  qeSelHit::PickReviewMarkup(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), Objects{mark});
}

TEST(AcceptGerberObject, FlashesByApertureKindStrokesAlsoAsSegments) {
  auto circle = Flash(qeGbrAperture::KIND_CIRCLE, 0, 0, 1);
  auto square = Flash(qeGbrAperture::KIND_RECTANGLE, 0, 0, 1);
  qeGbrPolygon filled, stroked;
  filled.filled = 1;
  stroked.filled = 0;
  auto draw = Draw(0, 0, 1, 0, 1);
  const struct {
    const char* name;
    const qeCadPcb* object;
    uint32_t type, key;
    bool accepted;
  } cases[] = {
      {"circle flash", circle.get(), QE_TYPE_PCBSHAPE, 1, true},
      {"circle flash, rectangle key", circle.get(), QE_TYPE_PCBSHAPE, 2, false},
      {"rectangle flash", square.get(), QE_TYPE_PCBSHAPE, 2, true},
      {"filled region", &filled, QE_TYPE_PCBSHAPE, 4, true},
      {"filled region, stroke key", &filled, QE_TYPE_PCBSHAPE, 5, false},
      {"filled region, as segment", &filled, QE_TYPE_NETSEG, kAll, false},
      {"stroked region", &stroked, QE_TYPE_PCBSHAPE, 5, true},
      {"stroked region, as segment", &stroked, QE_TYPE_NETSEG, kAll, true},
      {"draw, as segment", draw.get(), QE_TYPE_NETSEG, kAll, true},
      {"draw, polygon key", draw.get(), QE_TYPE_PCBSHAPE, 4, false},
  };
  for (const auto& c : cases) {
    qePcbFilter filter;
    filter.SetAt(c.type, c.key, true);
    EXPECT_EQ(qeSelHit::AcceptGerberObject(c.object, filter), c.accepted) << c.name;
  }
}

TEST(PickGerber, TheHighestLayerWinsOverFlashesAndDrawsInAnyOrder) {
  auto flash = Flash(qeGbrAperture::KIND_CIRCLE, 0, 0, 2);
  auto low = Draw(-5, 0, 5, 0, 3);
  auto high = Draw(0, -5, 0, 5, 1);
  const struct {
    const char* name;
    std::vector<qeCadPcb*> candidates;
    qeCadPcb* best;
  } cases[] = {
      {"flash, then draws low to high", {flash.get(), low.get(), high.get()}, high.get()},
      {"draws high to low", {high.get(), low.get(), flash.get()}, high.get()},
      {"flash and the lower draw", {low.get(), flash.get()}, flash.get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickBoard b;
    b.Candidates(c.candidates);
    b.filter.SetAt(QE_TYPE_PCBSHAPE, 1, true);
    b.filter.SetAt(QE_TYPE_NETSEG, kAll, true);
    b.filter.points.Add(qePoint(0, 0));
    b.mgr.gerberBest = nullptr;
    b.mgr.gerberBestLayer = 4094;
    qeSelHit::PickGerberFlashes(b.mgr, b.filter, b.target);
    qeSelHit::PickGerberLines(b.mgr, b.filter, b.target);
    qeSelHit::PickGerberRegions(b.mgr, b.filter, b.target);
    EXPECT_EQ(b.mgr.gerberBest, c.best);
    EXPECT_TRUE(b.Picked().empty());  // the pick appends the best
  }
}

TEST(PickGerber, ADrawCaughtByRectanglesBringsItsGroupOnce) {
  PickBoard b;
  auto a = Draw(0, 0, 10, 0, 1);
  auto c = Draw(10, 0, 10, 10, 1);
  auto d = Draw(10, 10, 20, 10, 1);
  auto lone = Draw(0, 20, 10, 20, 1);
  qeGbrGroup group;
  for (qeGbrLine* line : {a.get(), c.get(), d.get()}) {
    group.AddTail(line);
    line->SetGroup(&group);
  }
  b.Candidates({c.get(), a.get(), lone.get()});
  b.filter.mode = 1;
  b.filter.SetAt(QE_TYPE_NETSEG, kAll, true);
  // Both rectangles meet two members of the group.
  b.filter.rects.Add(qeRect(5, -1, 11, 5));
  b.filter.rects.Add(qeRect(8, -2, 12, 2));
  qeSelHit::PickGerberLines(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), (Objects{c.get(), a.get(), d.get()}));

  // Picked as shapes, a draw comes alone; selected ones are not listed again.
  b.target.RemoveAll();
  b.filter.SetAt(QE_TYPE_NETSEG, kAll, false);
  b.filter.SetAt(QE_TYPE_PCBSHAPE, 5, true);
  qeSelHit::PickGerberLines(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), (Objects{c.get(), a.get()}));
  b.target.RemoveAll();
  b.filter.SetAt(QE_TYPE_NETSEG, kAll, true);
  a->SetFlags(qeObjCad::FLAG_SELECTED);
  qeSelHit::PickGerberLines(b.mgr, b.filter, b.target);
  EXPECT_EQ(b.Picked(), (Objects{c.get(), d.get()}));
}

TEST(PickGerber, FilledRegionsMissInsideTheirHoles) {
  qeGbrPolygon region;
  region.SetOutline(Square(0, 0, 100, 100));
  region.AddVoid(Square(40, 40, 60, 60));
  region.filled = 1;
  region.width = 4;
  region.SetLayer(1);
  region.XUpdateBoundBox();
  const struct {
    const char* name;
    qePoint point;
    qeRect rect;
    bool picked;
  } cases[] = {
      {"point on the copper", qePoint(20, 20), qeRect(), true},
      {"point deep in the hole", qePoint(50, 50), qeRect(), false},
      {"point on the hole's edge", qePoint(41, 50), qeRect(), true},
      {"rectangle in the hole", qePoint(), qeRect(45, 45, 55, 55), false},
      {"rectangle over an edge", qePoint(), qeRect(-5, 45, 5, 55), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PickBoard b;
    b.Candidates({&region});
    b.filter.SetAt(QE_TYPE_PCBSHAPE, 4, true);
    if (c.rect.GetWidth() > 0) {
      b.filter.rects.Add(c.rect);
    } else {
      b.filter.points.Add(c.point);
    }
    b.mgr.gerberBest = nullptr;
    b.mgr.gerberBestLayer = 4094;
    qeSelHit::PickGerberRegions(b.mgr, b.filter, b.target);
    const bool picked = b.mgr.gerberBest == &region || b.Picked() == Objects{&region};
    EXPECT_EQ(picked, c.picked);
  }
}
