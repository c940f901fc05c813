// This program replaces the allocation operators (below) with ones pairing
// malloc and free; gcc, seeing only the new- and delete-expressions it
// inlines them into (here and in the headers), would call that a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Display lists of a board: the layer order of a four-layer board, the
// package pools, filing of components, pins and vias, the board fill, a
// footprint that places itself, and a repaint that allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <set>
#include <vector>

#include "board_scene.h"
#include "model/qeNetFill.h"

using namespace qeLibrary;

// Every allocation of this test program is counted while counting is on.
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
void* Allocate(size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(n == 0 ? 1 : n);
  return p;
}
}  // namespace

void* operator new(size_t n) {
  void* p = Allocate(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t n) {
  void* p = Allocate(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

constexpr uint32_t kPlaceTop = 0x1000D001;
constexpr uint32_t kPlaceBottom = 0x1000DFFE;
constexpr uint32_t kOutline = 0x10001000;      // no conductor
constexpr uint32_t kNoConductor = 0x11000000;  // digit of weight 16^6 is 1: no conductor
constexpr uint32_t kDraft1a = 0x10002001, kDraft1b = 0x10005001, kDraft1c = 0x1000E001;
constexpr uint32_t kDraft2 = 0x10002002, kDraftBottom = 0x10002FFE;
constexpr uint32_t kGeneral = 0xE0000000;

qeTest::BoardScene FourLayers() {
  return qeTest::BoardScene({1, 2, 3, 4094, kPlaceTop, kPlaceBottom, kOutline, kNoConductor, kDraft1a, kDraft1b,
                             kDraft1c, kDraft2, kDraftBottom});
}

}  // namespace

TEST(DisplayLists, LayerOrderOfAFourLayerBoard) {
  struct Case {
    uint32_t layer;
    int32_t noTop;   // no layer brought to the front
    int32_t topIs1;  // layer 1 in front ("Active Layer Bring to Front")
  } cases[] = {
      {1, 199900, 99900},
      {2, 299900, 299900},
      {3, 399900, 399900},
      {4094, 499900, 499900},
      {kDraft1a, 190000, 0},
      {kDraft1b, 190100, 100},
      {kDraft1c, 190200, 200},
      {kDraft2, 290000, 290000},
      {kDraftBottom, 490000, 490000},
      {kOutline, 20000, 20000},
      {kNoConductor, 20100, 20100},
      {kPlaceTop, -1, -1},
      {kPlaceBottom, 400000, 400000},
  };
  for (bool front : {false, true}) {
    qeTest::BoardScene scene = FourLayers();
    scene.Ready();
    // The outline layer normally shows with the active layer; here it is a
    // layer of no conductor.
    EXPECT_EQ(scene.Display().GetLayerMapping(kOutline), kGeneral);
    scene.Display().SetLayerMapping(kOutline, 0);
    scene.view.layer = 1;
    scene.Display().SetOption(QE_OPT_ACTIVE_TO_FRONT, front ? 1 : 0);
    scene.Begin();
    EXPECT_EQ(scene.state.GetTopLayer(), front ? 1 : -1);
    scene.state.BuildDrawOrder();
    for (const Case& c : cases) {
      int32_t key = 0;
      ASSERT_TRUE(scene.state.GetLayerOrder(c.layer, key)) << std::hex << c.layer;
      EXPECT_EQ(key, front ? c.topIs1 : c.noTop) << std::hex << c.layer << " front " << front;
    }
    EXPECT_EQ(scene.state.GetTypeOrder(QE_TYPE_NETFILL), 99);
    EXPECT_EQ(scene.state.GetTypeOrder(QE_TYPE_GBRLINE), 84);
    EXPECT_EQ(scene.state.GetTypeOrder(QE_TYPE_NETSEGGUIDE), 0);
  }
  // With no conductor layer 1 .. N - 1 shown the bottom placement outline
  // goes on top of everything.
  qeTest::BoardScene scene = FourLayers();
  scene.Ready();
  for (uint32_t id : {1u, 2u, 3u}) scene.Display().SetLayerVisible(id, false);
  scene.Begin();
  scene.state.BuildDrawOrder();
  int32_t key = 0;
  ASSERT_TRUE(scene.state.GetLayerOrder(kPlaceBottom, key));
  EXPECT_EQ(key, -100000);
}

TEST(DisplayLists, EqualKeysAreDrawnInFilingOrder) {
  // The top placement outline (-1) plus a shape (89) meets the first
  // drafting layer of the top layer (0) plus a label (88).
  qeTest::BoardScene scene = FourLayers();
  qePcbShape* outline = qeTest::FilledBox(static_cast<int32_t>(kPlaceTop), 10, 10, 60, 60);
  scene.board.AddChild(outline);
  auto* label = new qePcbLabel();
  label->SetLayer(static_cast<int32_t>(kDraft1a));
  label->SetLabelKind(1);
  scene.board.AddChild(label);
  label->SetBoundBox(qeRect(20, 20, 30, 30));
  qePcbShape* later = qeTest::FilledBox(static_cast<int32_t>(kPlaceTop), 30, 30, 80, 80);
  scene.board.AddChild(later);
  scene.Ready();
  scene.view.layer = 1;
  scene.Display().SetOption(QE_OPT_ACTIVE_TO_FRONT, 1);
  scene.Display().SetColor(kPlaceTop, QE_CLASS_LAYER, qeColor(255, 0, 0));
  scene.Begin();
  scene.state.GetPainter()->SetAlpha(255);
  scene.state.DrawMainPass();
  ASSERT_EQ(scene.state.GetListFill(88), 3);
  EXPECT_EQ(scene.state.GetPackage(88, 0)->object, outline);
  EXPECT_EQ(scene.state.GetPackage(88, 1)->object, label);
  EXPECT_EQ(scene.state.GetPackage(88, 2)->object, later);
}

TEST(DisplayLists, PoolsGrowByHalfAndAreReused) {
  qeTest::BoardScene scene({1, 4094}, 2);
  for (int i = 0; i < 5; ++i) scene.board.AddChild(qeTest::FilledBox(1, 10 + 15 * i, 10, 20 + 15 * i, 20));
  scene.Ready();
  scene.Display().SetColor(1, QE_CLASS_LAYER, qeColor(255, 255, 255));
  scene.Begin();
  for (int i = 0; i < 1000; ++i) scene.state.NewPackage(7);
  EXPECT_EQ(scene.state.GetListSize(7), 1000);
  scene.state.NewPackage(7);
  EXPECT_EQ(scene.state.GetListSize(7), 1500);
  EXPECT_EQ(scene.state.GetListFill(7), 1001);

  // A second, smaller build leaves the surplus packages of the first unused
  // and undrawn.
  scene.state.DrawMainPass();
  int32_t key = 0;
  ASSERT_TRUE(scene.state.GetLayerOrder(1, key));
  key += 89;
  EXPECT_EQ(scene.state.GetListFill(key), 5);
  EXPECT_EQ(scene.state.GetListFill(7), 0);
  for (int i = 2; i < 5; ++i) scene.board.GetChildren().GetAt(i)->SetFlags(qeObjCad::FLAG_HIDDEN);
  scene.Begin();
  scene.state.DrawMainPass();
  EXPECT_EQ(scene.state.GetListFill(key), 2);
  EXPECT_EQ(scene.state.GetListSize(key), 1000);
  const qePainterDC& dc = *scene.state.GetPainter();
  EXPECT_NE(dc.GetPixel(15, 85), 0u);  // first box
  EXPECT_NE(dc.GetPixel(30, 85), 0u);  // second box
  EXPECT_EQ(dc.GetPixel(45, 85), 0u);  // third, hidden now
  EXPECT_EQ(dc.GetPixel(75, 85), 0u);
}

TEST(DisplayLists, ARepaintAfterWarmUpAllocatesNothingButThePainter) {
  qeTest::BoardScene scene({1, 2, 3, 4094, kPlaceTop}, 4, 120, 120);
  qeLibStack* stack = scene.Stack({{1, scene.Pad(6, 6)}, {4094, scene.Pad(8, 8)}}, scene.Hole(3));
  qeLibComp* footprint = scene.Footprint();
  footprint->AddChild(qeTest::FilledBox(static_cast<int32_t>(kPlaceTop), -10, -10, 10, 10));
  for (int i = 0; i < 4; ++i) {
    qeInstComp* comp = scene.Component(footprint, 20 + 25 * i, 60);
    scene.Pin(comp, stack, 20 + 25 * i - 5, 60);
    scene.Pin(comp, stack, 20 + 25 * i + 5, 60);
  }
  for (int i = 0; i < 6; ++i) scene.Via(stack, 10 + 18 * i, 20);
  scene.board.AddChild(qeTest::FilledBox(2, 5, 90, 110, 110));
  scene.Ready();
  // A painter of the state's own is made at every set-up and grows its
  // scratch arrays on first use; the pass is measured on a painter that is
  // kept, as the overlay's is.
  for (int round = 0; round < 2; ++round) {
    scene.Begin(true);
    scene.state.DrawMainPass();
  }
  scene.Begin(true);
  g_allocations = 0;
  g_counting = true;
  scene.state.DrawMainPass();
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(scene.Packages().size(), 20u);
}

TEST(DisplayLists, FilingOfComponentsPinsAndVias) {
  // A label on layer 1 of a mirrored footprint is tested as layer 4094.
  {
    qeTest::BoardScene scene({1, 2, 3, 4094});
    qeLibComp* footprint = scene.Footprint();
    auto* label = new qePcbLabel();
    label->SetLayer(1);
    label->SetLabelKind(1);
    footprint->AddChild(label);
    label->SetBoundBox(qeRect(-5, -5, 5, 5));
    scene.Component(footprint, 50, 50, true);
    scene.Ready();
    scene.Display().SetLayerVisible(1, false);
    scene.Begin();
    scene.state.BuildDisplayLists();
    EXPECT_EQ(scene.Filed(label), 1) << "bottom shown, top hidden";
    scene.Display().SetLayerVisible(1, true);
    scene.Display().SetLayerVisible(4094, false);
    scene.Begin();
    scene.state.BuildDisplayLists();
    EXPECT_EQ(scene.Filed(label), 0) << "top shown, bottom hidden";
  }
  // A through-hole pin with equal pads on every layer is filed once, on the
  // first visible plain layer; a small one (under 4 pixels) looks at one
  // layer only; a pin of a component on an inner layer files there only.
  {
    qeTest::BoardScene scene({1, 2, 3, 4094}, 4, 200, 200);
    qeLibPad* pad = scene.Pad(10, 10);
    qeLibStack* equal = scene.Stack({{1, pad}, {0xFFF, pad}, {4094, pad}}, scene.Hole(4));
    qeLibStack* growing = scene.Stack({{1, scene.Pad(2, 2)}, {4094, scene.Pad(3, 3)}});
    qeLibStack* wide = scene.Stack({{1, scene.Pad(10, 10)}, {0xFFF, scene.Pad(14, 14)}, {4094, scene.Pad(16, 16)}});
    qeLibComp* footprint = scene.Footprint();
    qeInstComp* top = scene.Component(footprint, 50, 50);
    qeInstPin* through = scene.Pin(top, equal, 40, 50);
    qeInstPin* tiny = scene.Pin(top, growing, 60, 50);
    qeInstPin* big = scene.Pin(top, wide, 80, 50);
    qeInstComp* embedded = scene.Component(footprint, 150, 150);
    embedded->SetLayer(3);
    qeInstPin* inner = scene.Pin(embedded, wide, 150, 150);
    scene.Ready();
    scene.Begin();
    scene.state.BuildDisplayLists();
    int pads = 0, holes = 0;
    for (const qeDrawPackage* p : scene.Packages()) {
      const bool mine = p->instances.GetCount() > 0 && p->instances.GetAt(0) == through;
      pads += mine && p->object == pad;
      holes += mine && p->object->GetTypeCode() == QE_TYPE_LIBHOLE;
    }
    EXPECT_EQ(pads, 1);
    EXPECT_EQ(holes, 1);
    auto padsOf = [&](const qeInstPin* pin) {
      std::vector<int32_t> keys;
      for (const qeDrawPackage* p : scene.Packages())
        if (p->instances.GetCount() > 0 && p->instances.GetAt(0) == pin && p->object->GetTypeCode() == QE_TYPE_LIBPAD)
          keys.push_back(p->key);
      std::sort(keys.begin(), keys.end());
      return keys;
    };
    int32_t k1 = 0, k2 = 0, k3 = 0, kb = 0;
    scene.state.GetLayerOrder(1, k1);
    scene.state.GetLayerOrder(2, k2);
    scene.state.GetLayerOrder(3, k3);
    scene.state.GetLayerOrder(4094, kb);
    EXPECT_EQ(padsOf(tiny), std::vector<int32_t>({92 + k1}));
    EXPECT_EQ(padsOf(big), std::vector<int32_t>({92 + k1, 92 + k2, 92 + kb}));
    EXPECT_EQ(padsOf(inner), std::vector<int32_t>({92 + k3}));
  }
  // A blind via whose pads are all on hidden layers files no hole; a
  // through via in the same situation does.
  {
    qeTest::BoardScene scene({1, 2, 3, 4094});
    qeLibPad* pad = scene.Pad(8, 8);
    qeLibStack* stack = scene.Stack({{1, pad}, {2, pad}, {4094, pad}}, scene.Hole(4));
    const int32_t blindSpan = stack->AddBuildup(1, 2);
    ASSERT_NE(blindSpan, 0);
    qeInstVia* blind = scene.Via(stack, 30, 30);
    blind->SetSpanIndex(blindSpan);
    qeInstVia* through = scene.Via(stack, 70, 70);
    scene.Ready();
    for (uint32_t id : {1u, 2u, 4094u}) scene.Display().SetLayerVisible(id, false);
    scene.Begin();
    scene.state.BuildDisplayLists();
    int blindHoles = 0, throughHoles = 0;
    for (const qeDrawPackage* p : scene.Packages()) {
      if (p->object->GetTypeCode() != QE_TYPE_LIBHOLE) continue;
      blindHoles += p->instances.GetAt(0) == blind;
      throughHoles += p->instances.GetAt(0) == through;
    }
    EXPECT_EQ(blindHoles, 0);
    EXPECT_EQ(throughHoles, 1);
  }
  // A negative plane takes the pad of its alternate layer id.
  {
    qeTest::BoardScene scene({1, 2, 3, 4094});
    qePcbLayer* plane = scene.layers.FindLayer(2);
    plane->SetPlane(true);
    plane->SetPositive(false);
    qeLibPad* normal = scene.Pad(8, 8);
    qeLibPad* relief = scene.Pad(12, 12);
    qeLibStack* stack = scene.Stack({{1, normal}, {0xFFF, normal}, {0x10009002, relief}, {4094, normal}});
    scene.Via(stack, 50, 50);
    scene.Ready();
    scene.Begin();
    scene.state.BuildDisplayLists();
    int32_t k2 = 0;
    scene.state.GetLayerOrder(2, k2);
    ASSERT_EQ(scene.state.GetListFill(93 + k2), 1);
    EXPECT_EQ(scene.state.GetPackage(93 + k2, 0)->object, relief);
    EXPECT_EQ(scene.Filed(relief), 1);
  }
}

// A component placed on the board itself tests its labels and pins against
// the world rectangle by their boxes as the identity maps them, as every
// placed child is tested through its placements. Boxes of every kind near
// each edge of the world rectangle, within and beyond the tolerance, thin,
// empty, turned inside out, with zeros of either sign or not finite, are
// filed exactly where the identity's own mapping of the box meets it.
TEST(DisplayLists, ChildrenOfABoardComponentAreFiledWhereTheIdentityMapsTheirBoxes) {
  qeTest::BoardScene scene({1, 4094});
  qeLibStack* stack = scene.Stack({{1, scene.Pad(4, 4)}});
  qeInstComp* component = scene.Component(scene.Footprint(), 50, 50);
  scene.Begin();
  const qeRect world = scene.state.GetWorldRect();
  const double tol = QE_TOLERANCE;
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<qeRect> boxes = {
      qeRect(0.0, 0.0, 0.0, 0.0),       qeRect(-0.0, -0.0, -0.0, -0.0), qeRect(-0.0, 10, 0.0, 20),
      qeRect(10, 10, 20, 20),           qeRect(20, 20, 10, 10),         qeRect(-50, 40, -10, 60),
      qeRect(-10, 40, inf, 60),         qeRect(-inf, 40, -10, 60),      qeRect(nan, 40, 20, 60),
      qeRect(10, nan, 20, 60),          qeRect(-1e308, -1e308, 1e308, 1e308),
      qeRect(-inf, 40, 50, 60),         qeRect(40, -inf, 60, 50),       qeRect(40, 40, 60, inf),
      qeRect(40, 40, inf, 60),          qeRect(-inf, -inf, inf, inf),   qeRect(nan, nan, nan, nan),
  };
  // Boxes about each edge: their near side on, inside or outside the edge
  // by fractions and multiples of the tolerance, their extent from none to
  // several tolerances, either corner first.
  std::mt19937 random(20261216);
  const double edges[4] = {world.GetMinX(), world.GetMaxX(), world.GetMinY(), world.GetMaxY()};
  for (int k = 0; k < 400; ++k) {
    const double edge = edges[k % 4];
    const double at = edge + tol * (static_cast<int>(random() % 25) - 12) / 4.0;
    const double extent = tol * (random() % 13) / 4.0;
    const double across = world.GetMinX() + (world.GetMaxX() - world.GetMinX()) * (random() % 100) / 100.0;
    const bool ahead = random() % 2 == 0;
    const double a = ahead ? at : at - extent, b = ahead ? at + extent : at;
    qeRect box = k % 4 < 2 ? qeRect(a, across, b, across + 1) : qeRect(across, a, across + 1, b);
    if (random() % 3 == 0) std::swap(box.x1, box.x2);
    if (random() % 3 == 0) std::swap(box.y1, box.y2);
    boxes.push_back(box);
  }
  std::vector<qeInstPin*> pins;
  std::vector<qePcbLabel*> labels;
  for (size_t i = 0; i < boxes.size(); ++i) {
    pins.push_back(scene.Pin(component, stack, 50, 50));
    auto* label = new qePcbLabel();
    label->SetLayer(1);
    label->SetLabelKind(1);
    component->AddLabel(label);
    labels.push_back(label);
  }
  // The component itself lies across the whole view.
  component->SetBoundBox(qeRect(-1000, -1000, 1000, 1000));
  for (size_t i = 0; i < boxes.size(); ++i) {
    pins[i]->SetBoundBox(boxes[i]);
    labels[i]->SetBoundBox(boxes[i]);
  }
  scene.Ready();
  scene.Begin();
  scene.state.BuildDisplayLists();
  std::set<const qeObjCad*> filed;
  for (const qeDrawPackage* p : scene.Packages()) {
    filed.insert(p->object);
    if (p->instances.GetCount() > 0) filed.insert(p->instances.GetAt(0));
  }
  auto meets = [&](const qeRect& box) {
    const qeRect r = qeTransform().GetTransformedRect(box);
    return std::min(r.x1, r.x2) <= world.GetMaxX() && world.GetMinX() <= std::max(r.x1, r.x2) &&
           std::min(r.y1, r.y2) <= world.GetMaxY() && world.GetMinY() <= std::max(r.y1, r.y2);
  };
  int met = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const bool expected = meets(boxes[i]);
    met += expected;
    EXPECT_EQ(filed.count(pins[i]), expected ? 1u : 0u)
        << "pin " << i << ": " << boxes[i].x1 << " " << boxes[i].y1 << " " << boxes[i].x2 << " " << boxes[i].y2;
    EXPECT_EQ(filed.count(labels[i]), expected ? 1u : 0u)
        << "label " << i << ": " << boxes[i].x1 << " " << boxes[i].y1 << " " << boxes[i].x2 << " " << boxes[i].y2;
  }
  // Both answers are well represented.
  EXPECT_GT(met, 100);
  EXPECT_LT(met, static_cast<int>(boxes.size()) - 100);
}

// A package under placements is filed with the set-up's transform composed
// with them, placement by placement, as drawing without the filed transform
// would compose them; a pad or drill at its padstack's origin changes no
// bit and is passed over. Pads moved or turned inside their padstack, in
// turned and mirrored footprints, must still get the whole chain, to the
// bit.
TEST(DisplayLists, FiledTransformsAreTheChainComposedPlacementByPlacement) {
  struct Case {
    const char* name;
    qePoint padAt;
    double padAngle;
    double footprintAngle;
    bool mirror;
  } cases[] = {
      {"pads at the origin", qePoint(0, 0), 0, 0, false},
      {"pads at the origin of a turned, mirrored footprint", qePoint(0, 0), 0, 30, true},
      {"moved pads", qePoint(3, -2), 0, 0, false},
      {"turned pads in a turned footprint", qePoint(0, 0), 90, 45, false},
      {"moved, turned pads in a mirrored footprint", qePoint(1.5, 1), 270, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeTest::BoardScene scene({1, 2, 3, 4094}, 4, 200, 200);
    auto* stack = new qeLibStack();
    stack->AddBuildup(1, 4094);
    for (int32_t layer : {1, 4094}) {
      auto* pad = static_cast<qeInstPad*>(scene.Pad(10, 6)->CreateInstance(c.padAt.x, c.padAt.y, c.padAngle, false, false));
      pad->SetLayer(layer);
      stack->AddPad(pad);
    }
    stack->SetHole(static_cast<qeInstHole*>(scene.Hole(3)->CreateInstance(c.padAt.x, c.padAt.y, 0, false, false)));
    stack->XUpdateBoundBox();
    stack->SetName(scene.NextName());
    scene.library.AddStack(stack);
    qeLibComp* footprint = scene.Footprint();
    footprint->AddChild(stack->CreateInstance(10, 0, 0, false, false));
    footprint->XUpdateBoundBox();
    qeInstComp* component = scene.Component(footprint, 100, 100, c.mirror);
    component->SetAngle(c.footprintAngle);
    scene.Pin(component, stack, 85, 100);
    scene.Via(stack, 50, 60);
    scene.Ready();
    scene.Begin();
    scene.state.BuildDisplayLists();
    int chained = 0;
    for (const qeDrawPackage* p : scene.Packages()) {
      if (p->transform == nullptr) continue;
      ++chained;
      qeTransform expected = scene.T;
      for (int32_t i = 0; i < p->instances.GetCount(); ++i) p->instances.GetAt(i)->BuildPlacementTransform(expected);
      EXPECT_EQ(std::memcmp(expected.m, p->transform->m, sizeof expected.m), 0) << p->instances.GetCount();
      EXPECT_EQ(std::memcmp(&expected.angle, &p->transform->angle, sizeof expected.angle), 0);
      EXPECT_EQ(std::memcmp(&expected.scaleX, &p->transform->scaleX, sizeof expected.scaleX), 0);
    }
    // Pads and drills of the footprint's via, the pin and the board's via.
    EXPECT_GE(chained, 6);
  }
}

// Filing asks the colour of a layer and class, the visibility filter and a
// padstack's pad on a layer once per pass for each set of what they depend
// on. Over random colours of every layer and class, grey and net settings,
// filters turned on and off, pins and vias on either side of padstacks with
// a blind span and a negative plane, and settings changed between builds of
// one draw state (with and without a new set-up), every package holds the
// general answer for its object and the layer it was filed on.
TEST(DisplayLists, FiledColoursFiltersAndPadsAreTheGeneralAnswers) {
  qeTest::BoardScene scene({1, 2, 3, 4094, kDraft1a, kDraft2, kDraftBottom}, 4, 200, 200);
  qePcbLayer* plane = scene.layers.FindLayer(2);
  plane->SetPlane(true);
  plane->SetPositive(false);
  qeLibStack* full = scene.Stack(
      {{1, scene.Pad(6, 6)}, {0xFFF, scene.Pad(7, 7)}, {0x10009002, scene.Pad(9, 9)}, {4094, scene.Pad(8, 8)}},
      scene.Hole(3));
  qeLibStack* blind = scene.Stack({{1, scene.Pad(5, 5)}, {2, scene.Pad(6, 6)}, {3, scene.Pad(7, 7)},
                                   {4094, scene.Pad(4, 4)}},
                                  scene.Hole(2));
  const int32_t blindSpan = blind->AddBuildup(1, 2);
  ASSERT_NE(blindSpan, 0);
  qeLibComp* footprint = scene.Footprint();
  for (uint32_t id : {1u, kDraft1a, kDraftBottom}) {
    auto* label = new qePcbLabel();
    label->SetLayer(static_cast<int32_t>(id));
    label->SetLabelKind(1);
    label->SetBoundBox(qeRect(-4, -4, 4, 4));
    footprint->AddChild(label);
  }
  footprint->AddChild(qeTest::FilledBox(static_cast<int32_t>(kDraft2), -6, -6, 6, 6));
  std::vector<qeInstVia*> instances;
  for (bool mirror : {false, true}) {
    const double y = mirror ? 140 : 60;
    qeInstComp* component = scene.Component(footprint, 40, y, mirror);
    instances.push_back(scene.Pin(component, full, 30, y, "N1"));
    instances.push_back(scene.Pin(component, blind, 50, y, "N2"));
    for (int32_t k = 0; k < 2; ++k) {
      qeLibStack* stack = k == 0 ? full : blind;
      auto* via = static_cast<qeInstVia*>(stack->CreateInstance(100 + 30 * k, y, 0, mirror, false));
      via->SetNetName(k == 0 ? "N1" : "N2");
      scene.board.AddChild(via);
      instances.push_back(via);
      auto* spanned = static_cast<qeInstVia*>(stack->CreateInstance(115 + 30 * k, y + 15, 0, mirror, false));
      spanned->SetNetName("N2");
      if (stack == blind) spanned->SetSpanIndex(blindSpan);
      scene.board.AddChild(spanned);
      instances.push_back(spanned);
    }
  }
  for (uint32_t id : {1u, 3u, kDraft2}) {
    auto* label = new qePcbLabel();
    label->SetLayer(static_cast<int32_t>(id));
    label->SetLabelKind(id == 3 ? 2 : 1);
    label->SetBoundBox(qeRect(170, 20.0 + id % 50, 180, 30.0 + id % 50));
    scene.board.AddChild(label);
    scene.board.AddChild(qeTest::FilledBox(static_cast<int32_t>(id), 160, 100, 190, 120));
  }
  scene.Ready();
  const std::vector<uint32_t> ids = {1, 2, 3, 4094, kDraft1a, kDraft2, kDraftBottom};
  const std::vector<uint32_t> conductors = {1, 2, 3, 4094};
  std::mt19937 random(20261216);
  for (int32_t round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    qeDisplayDB& display = scene.Display();
    for (uint32_t id : ids)
      for (uint32_t cls : {QE_CLASS_LAYER, 5u, 6u, 7u}) display.SetColor(id, cls, qeColor(static_cast<uint32_t>(random())));
    display.SetOption(QE_OPT_GRAYSCALE, random() % 3 == 0 ? 1 : 0);
    // Net settings stay once made: the later rounds look nets up.
    if (round == 8) {
      display.SetNetState("N1", 1);
      display.SetNetColor("N1", qeColor(0xFF123456));
    }
    const bool labelsShown = random() % 4 != 0;
    const bool viasShown = random() % 4 != 0;
    display.SetAt(QE_TYPE_PCBLABEL, 1, labelsShown);
    display.SetAt(QE_TYPE_INSTVIA, QE_FILTER_ALL_ITEMS, viasShown);
    if (round % 2 == 0) scene.Begin();
    scene.state.BuildDisplayLists();

    // The layer among `among` whose key with the type's order gives `key`.
    auto layerOf = [&](const std::vector<uint32_t>& among, int32_t order, int32_t key) {
      for (uint32_t id : among) {
        int32_t k = 0;
        if (scene.state.GetLayerOrder(id, k) && order + k == key) return static_cast<int64_t>(id);
      }
      return int64_t{-1};
    };
    int pads = 0, labels = 0, vias = 0;
    for (const qeDrawPackage* p : scene.Packages()) {
      const uint32_t type = p->object->GetTypeCode();
      qeColor expected;
      if (type == QE_TYPE_LIBPAD) {
        ++pads;
        const int32_t n = p->instances.GetCount();
        ASSERT_GE(n, 2);
        const auto* instance = static_cast<const qeInstVia*>(p->instances.GetAt(n - 2));
        vias += instance->GetTypeCode() == QE_TYPE_INSTVIA;
        const int64_t d = layerOf(conductors, scene.state.GetTypeOrder(instance->GetTypeCode()), p->key);
        ASSERT_GE(d, 0);
        const int32_t padLayer = static_cast<int32_t>(d == 2 ? (d | 0x10009000) : d);
        const qeInstPad* pad = instance->GetPad(padLayer);
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ(p->object, pad->GetLibPad()) << "layer " << d << (instance->IsMirrored() ? " mirrored" : "");
        ASSERT_TRUE(scene.state.GetObjectColor(instance, static_cast<int32_t>(d), expected));
      } else if (type == QE_TYPE_PCBLABEL || type == QE_TYPE_PCBSHAPE) {
        // A footprint's labels pass the filter; the board's are listed by the
        // display settings.
        labels += type == QE_TYPE_PCBLABEL && p->instances.GetCount() > 0;
        const int64_t layer = layerOf(ids, scene.state.GetTypeOrder(type), p->key);
        ASSERT_GE(layer, 0);
        ASSERT_TRUE(scene.state.GetObjectColor(p->object, static_cast<int32_t>(layer), expected));
      } else {
        continue;
      }
      EXPECT_EQ(p->colorValue, expected.GetValue()) << std::hex << type;
    }
    EXPECT_GE(pads, 8) << "the pins' pads at least";
    EXPECT_EQ(labels > 0, labelsShown);
    EXPECT_EQ(vias > 0, viasShown);
  }
}

TEST(DisplayLists, AChainKeepsItsEntriesAcrossShortAndDeepAssignments) {
  // One chain assigned chains of changing depth, in and beyond the three
  // kept in place, back and forth: each time it holds exactly the new one.
  char places[8];
  qePcbInst* all[8];
  for (int i = 0; i < 8; ++i) all[i] = reinterpret_cast<qePcbInst*>(&places[i]);
  qeDrawChain chain;
  EXPECT_EQ(chain.GetCount(), 0);
  EXPECT_EQ(chain.GetAt(0), nullptr);
  const int32_t depths[] = {2, 5, 3, 7, 4, 0, 6, 1};
  for (int32_t round = 0; round < 8; ++round) {
    const int32_t depth = depths[round];
    // A different window of the entries each round.
    chain.Assign(all + (round % 2), depth);
    ASSERT_EQ(chain.GetCount(), depth) << round;
    for (int32_t i = 0; i < depth; ++i) EXPECT_EQ(chain.GetAt(i), all[i + round % 2]) << round << " " << i;
    EXPECT_EQ(chain.GetAt(depth), nullptr) << round;
    EXPECT_EQ(chain.GetAt(-1), nullptr) << round;
  }
  chain.Clear();
  EXPECT_EQ(chain.GetCount(), 0);
  EXPECT_EQ(chain.GetAt(0), nullptr);
}

TEST(DisplayLists, AFootprintThatPlacesItselfIsEnteredOnce) {
  // A footprint holding a component of itself, and two footprints holding
  // each other: the chain is the path, an item already on it is not entered.
  qeTest::BoardScene scene({1, 4094}, 2);
  qeLibComp* self = scene.Footprint();
  qeLibComp* a = scene.Footprint();
  qeLibComp* b = scene.Footprint();
  qePcbShape* selfBox = qeTest::FilledBox(1, -5, -5, 5, 5);
  qePcbShape* aBox = qeTest::FilledBox(1, -5, -5, 5, 5);
  self->AddChild(selfBox);
  a->AddChild(aBox);
  auto* inner = static_cast<qeInstComp*>(self->CreateInstance(2, 2, 0, false, false));
  self->AddChild(inner);
  a->AddChild(static_cast<qeInstComp*>(b->CreateInstance(1, 0, 0, false, false)));
  b->AddChild(static_cast<qeInstComp*>(a->CreateInstance(1, 0, 0, false, false)));
  self->SetBoundBox(qeRect(-5, -5, 5, 5));
  a->SetBoundBox(qeRect(-5, -5, 5, 5));
  b->SetBoundBox(qeRect(-5, -5, 5, 5));
  scene.Component(self, 30, 30)->SetBoundBox(qeRect(25, 25, 35, 35));
  scene.Component(a, 70, 70)->SetBoundBox(qeRect(65, 65, 75, 75));
  scene.Ready();
  scene.Begin();
  scene.state.DrawMainPass();
  EXPECT_EQ(scene.Filed(selfBox), 1);
  EXPECT_EQ(scene.Filed(aBox), 1);  // A inside B is not entered: A is on the path
  EXPECT_NE(scene.state.GetPainter()->GetPixel(30, 70), 0u);
}

// A footprint may hold several placement outlines: an ODB++ package gives
// its body outline and one outline per pin. The component's name goes with
// the first one filed only, so it is painted once, not once per outline,
// on either side.
TEST(DisplayLists, AComponentsNameIsPaintedOnceWhateverOutlinesItsFootprintHolds) {
  const struct {
    const char* name;
    bool pinOutlines, mirrored;
  } cases[] = {
      {"one outline", false, false},
      {"body and pin outlines", true, false},
      {"body and pin outlines, bottom side", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qeTest::BoardScene scene({1, 4094, kPlaceTop, kPlaceBottom}, 2, 200, 200);
    qeLibComp* footprint = scene.Footprint();
    std::vector<std::array<double, 4>> boxes = {{-40, -12, 40, 12}};
    if (c.pinOutlines) boxes.push_back({-40, -10, -24, 10}), boxes.push_back({24, -10, 40, 10});
    for (const auto& b : boxes) {
      qePcbShape* outline = qeTest::FilledBox(static_cast<int32_t>(kPlaceTop), b[0], b[1], b[2], b[3]);
      outline->filled = 0;
      footprint->AddChild(outline);
    }
    footprint->SetBoundBox(qeRect(-40, -12, 40, 12));
    qeInstComp* component = scene.Component(footprint, 100, 100, c.mirrored);
    component->SetRefDes(qeString("R2"));
    component->SetBoundBox(qeRect(60, 88, 140, 112));
    scene.Ready();
    scene.Display().SetOption(QE_OPT_COMP_LABEL_ON, 1);
    scene.Display().SetOption(QE_OPT_COMP_LABEL_KIND, 0);
    scene.Begin();
    scene.state.DrawMainPass();
    int outlines = 0, named = 0;
    for (const qeDrawPackage* p : scene.Packages()) {
      outlines += p->object != nullptr && p->object->GetTypeCode() == QE_TYPE_PCBSHAPE;
      named += p->owner == component;
    }
    EXPECT_EQ(outlines, static_cast<int>(boxes.size()));
    EXPECT_EQ(named, 1);
    const auto painted = std::count_if(scene.engine.outputs.begin(), scene.engine.outputs.end(),
                                       [](const qeTest::RecordingEngine::Output& o) { return o.text == "R2"; });
    EXPECT_EQ(painted, 1);
  }
}

TEST(DisplayLists, BoardFillAtBrightnessZeroIsBlackAndOpaque) {
  qeTest::BoardScene scene({1, 4094}, 2);
  qePcbShape* outline = qeTest::FilledBox(0x10001000, 10, 10, 90, 90);
  scene.board.AddChild(outline);
  scene.view.outlines.Add(outline);
  scene.Ready();
  scene.Display().SetColor(1, QE_CLASS_LAYER, qeColor(200, 180, 160));
  scene.Display().SetActiveLayer(1);
  scene.Display().SetOption(QE_OPT_GRADIENT, 1);
  for (int32_t brightness : {100, 0}) {
    scene.Display().SetOption(QE_OPT_BRIGHTNESS, static_cast<uint32_t>(brightness));
    scene.Begin();
    scene.state.GetPainter()->Clear(255, 255, 255);
    scene.state.DrawBoardFill();
    EXPECT_EQ(scene.state.GetPainter()->GetPixel(50, 50), brightness == 0 ? 0u : 0xC8B4A0u) << brightness;
    EXPECT_EQ(scene.state.GetPainter()->GetPixel(5, 5), 0xFFFFFFu);
    EXPECT_EQ(scene.state.GetPainter()->GetAlpha(), 204);
  }
}
