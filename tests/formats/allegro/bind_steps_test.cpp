// The binding steps on small stores: stack-up, layers, shape builders, pads
// and padstacks.
#include <gtest/gtest.h>

#include <vector>

#include "bind_support.h"
#include "foundation/qeMsg.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::BrdBindRig;

namespace {

// Tests ask the keyword tables for a code instead of writing the number out, so they pass
// ResolveLayer the same codes those tables hold.
uint32_t Code(eBrdTable table, const char* word) { return qeAllegroKeywords::Get().Lookup(table, word); }

// A line keeps its width in the width field, while Arc below fills arcWidth, so a reader of edges
// has to pick the field by kind.
stEDGE_BRD Line(double x1, double y1, double x2, double y2, double width = 0) {
  stEDGE_BRD e;
  e.kind = brd::kKindLine;
  e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2, e.width = width;
  return e;
}

stEDGE_BRD Arc(double x1, double y1, double x2, double y2, double cx, double cy, double r, bool ccw,
               double width = 0) {
  stEDGE_BRD e;
  e.kind = brd::kKindArc;
  e.x1 = x1, e.y1 = y1, e.x2 = x2, e.y2 = y2;
  // The centre and radius are stored as given and not checked against the end points, so callers
  // must pass values that agree. The direction flag later decides the sign of the radius in the
  // polygon.
  e.centerX = cx, e.centerY = cy, e.radius = r, e.counterClockwise = ccw, e.arcWidth = width;
  return e;
}

// ----------------------------------------------------------------- stack-up

TEST(AllegroBindStackup, ConductorNumbersAndPlaneBytes) {
  struct Layer {
    const char* name;
    uint32_t type;     // 2 conductor, 4 plane
    uint32_t artwork;  // 0x100 positive, 0x200 negative
  };
  struct Case {
    const char* name;
    // The count the records claim. It is set apart from the number of layers so that the two can
    // disagree.
    int32_t layerCount;
    std::vector<Layer> layers;
    // Expected numbers, parallel to layers: the first conductor is 1, inner ones count up from 2,
    // and the last is 4094 however many there are.
    std::vector<uint32_t> ids;
    bool reported;
  };
  const Case cases[] = {
      {"three of three", 3, {{"TOP", 2, 0x100}, {"IN", 2, 0x100}, {"BOT", 2, 0x100}}, {1, 2, 4094}, false},
      // A count below the conductors would number the third past the bottom.
      {"count 2 of three", 2, {{"TOP", 2, 0x100}, {"IN", 2, 0x100}, {"BOT", 2, 0x100}}, {1, 2, 4094}, true},
      {"count 0", 0, {{"TOP", 2, 0x100}, {"BOT", 2, 0x100}}, {1, 4094}, true},
      {"negative plane", 3, {{"TOP", 2, 0x100}, {"GND", 4, 0x200}, {"BOT", 2, 0x100}}, {1, 2, 4094}, false},
      {"positive plane", 3, {{"TOP", 2, 0x100}, {"PWR", 4, 0x100}, {"BOT", 2, 0x100}}, {1, 2, 4094}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the capture and the rig are made anew for each case, so a report or a layer left by one
    // case cannot satisfy the next.
    qeTest::MsgCapture capture;
    BrdBindRig rig;
    rig.Records().layerCount = c.layerCount;
    // One of these follows every conductor. In the first case IN is the third record but must
    // still get number 2, which shows that numbering counts conductors and not record positions.
    stLAY_BRD dielectric;
    dielectric.layerType = 3;
    for (const Layer& l : c.layers) {
      stLAY_BRD layer;
      layer.subclass = l.name;
      layer.conductor = true;
      layer.layerType = l.type;
      layer.artwork = l.artwork;
      rig.Records().layers.Add(layer);
      rig.Records().layers.Add(dielectric);  // not numbered
    }
    rig.reader->BindStackup();
    for (size_t i = 0; i < c.ids.size(); ++i) {
      const qePcbLayer* layer = rig.doc.layers.FindLayer(c.ids[i]);
      ASSERT_NE(layer, nullptr) << c.ids[i];
      EXPECT_EQ(qeTest::Text(layer->GetName()), c.layers[i].name);
      EXPECT_EQ(rig.reader->LayerOfName(qeString(c.layers[i].name)), c.ids[i]);
      const bool plane = c.layers[i].type == 4;
      EXPECT_EQ(layer->IsPlane(), plane);
      // The positive flag is expected for planes only. TOP has artwork 0x100 as PWR does, yet must
      // read false because its type is 2.
      EXPECT_EQ(layer->IsPositive(), plane && c.layers[i].artwork == 0x100);
      EXPECT_FALSE(layer->IsExcluded());
    }
    // 4095 is the number that pad rows use for inner pads, as the next test shows. Binding the
    // stack-up must not create a layer under it.
    EXPECT_EQ(rig.doc.layers.FindLayer(4095), nullptr);
    EXPECT_EQ(capture.Contains("The following error occurred"), c.reported);
  }
}

TEST(AllegroBindStackup, MaskLayersAndPadRowNames) {
  BrdBindRig rig;
  rig.StackUp();
  // The low 12 bits repeat the conductor numbering: 0x001 on the top side and 0xFFE, which is
  // 4094, on the bottom.
  const std::pair<const char*, uint32_t> masks[] = {
      {"SOLDERMASK_TOP", 0x10006001},   {"SOLDERMASK_BOTTOM", 0x10006FFE}, {"PASTEMASK_TOP", 0x10005001},
      {"PASTEMASK_BOTTOM", 0x10005FFE}, {"FILMMASKTOP", 0x10007001},       {"FILMMASKBOTTOM", 0x10007FFE}};
  for (const auto& [name, id] : masks) {
    const qePcbLayer* layer = rig.doc.layers.FindLayer(id);
    ASSERT_NE(layer, nullptr) << name;
    EXPECT_EQ(qeTest::Text(layer->GetName()), name);
  }
  // The tilde names of pad rows are second names for the same mask layers: ~TSM gives the number
  // of SOLDERMASK_TOP and ~BFM that of FILMMASKBOTTOM.
  EXPECT_EQ(rig.reader->LayerOfName(qeString("~TSM")), 0x10006001u);
  EXPECT_EQ(rig.reader->LayerOfName(qeString("~BFM")), 0x10007FFEu);
  EXPECT_EQ(rig.reader->LayerOfName(qeString("internal_pad_def")), 4095u);
  // Zero is the answer for an unknown name, so callers must test for it before using the number as
  // a layer.
  EXPECT_EQ(rig.reader->LayerOfName(qeString("NOWHERE")), 0u);
  // Four layers from the stack-up plus the six masks. The lookups above, including the failed one,
  // must not have added any.
  EXPECT_EQ(rig.doc.layers.GetLayerCount(), 4 + 6);
}

// ------------------------------------------------------------------- layers

TEST(AllegroBindLayers, ResolveByTableByNameAndUserLayers) {
  BrdBindRig rig;
  rig.StackUp();
  const uint32_t pkg = Code(eBrdTable::Class, "PACKAGE GEOMETRY");
  const uint32_t silk = Code(eBrdTable::Subclass, "SILKSCREEN_TOP");
  // Taken after the stack-up, so the check below measures only what ResolveLayer adds.
  const int32_t before = rig.doc.layers.GetLayerCount();
  EXPECT_EQ(rig.reader->ResolveLayer(pkg, silk, qeString("SILKSCREEN_TOP")), 0x10002001u);
  EXPECT_EQ(rig.reader->ResolveLayer(pkg, silk, qeString("SILKSCREEN_TOP")), 0x10002001u);
  EXPECT_EQ(rig.doc.layers.GetLayerCount(), before + 1);  // made once
  EXPECT_EQ(qeTest::Text(rig.doc.layers.FindLayer(0x10002001)->GetName()), "SILKSCREEN_TOP");

  // A pair no table knows: a user layer of the subclass name, found again by
  // that name.
  EXPECT_EQ(rig.reader->ResolveLayer(0x7777000, 0x7777, qeString("MY_NOTES")), 0x11000001u);
  // Both codes differ from the call before and only the name is the same. Getting the same number
  // back shows that the name decides for unknown pairs.
  EXPECT_EQ(rig.reader->ResolveLayer(0x7778000, 0x7778, qeString("MY_NOTES")), 0x11000001u);
  EXPECT_EQ(qeTest::Text(rig.doc.layers.FindLayer(0x11000001)->GetName()), "MY_NOTES");
  // A conductor found by its name.
  EXPECT_EQ(rig.reader->ResolveLayer(0x7777000, 0x7777, qeString("SIG3")), 3u);
  // Nothing to go by: a numbered user layer.
  EXPECT_EQ(rig.reader->ResolveLayer(0x7777000, 0x7777, qeString("")), 0x11000002u);
  // The number in the made-up title follows the layer's own: MY_NOTES took 0x11000001, so this one
  // is 0x11000002 and is called USER_2.
  EXPECT_EQ(qeTest::Text(rig.doc.layers.FindLayer(0x11000002)->GetName()), "USER_2");

  // 4095 stands for no single layer, so asking for it must give null and not create one.
  EXPECT_EQ(rig.reader->EnsureLayer(4095), nullptr);
  EXPECT_EQ(rig.reader->EnsureLayer(0x7777001), nullptr);  // no title
}

// ----------------------------------------------------------- shape builders

TEST(AllegroBindShapes, SegmentPolygons) {
  struct Case {
    const char* name;
    std::vector<stEDGE_BRD> edges;
    std::string vertices;
    double width;
  };
  // An arc adds three vertices: its start, its centre carrying the radius, and its end. The radius
  // is positive when counter-clockwise and negative when clockwise. The width is that of the last
  // edge used, neither the first nor the largest: 3, 3, 5 gives 5, and 7 then 2 gives 2.
  const Case cases[] = {
      {"three lines",
       {Line(0, 0, 1, 0, 3), Line(1, 0, 1, 1, 3), Line(1, 1, 2, 1, 5)},
       "(0.0000,0.0000) (1.0000,0.0000) (1.0000,1.0000) (2.0000,1.0000)",
       5},
      // The arc's end and the next line's start are both kept.
      {"arc then line",
       {Arc(0, 0, 2, 0, 1, 0, 1, true, 7), Line(2, 0, 3, 0, 2)},
       "(0.0000,0.0000) (1.0000,0.0000,r1.0000) (2.0000,0.0000) (2.0000,0.0000) (3.0000,0.0000)",
       2},
      {"clockwise arc",
       {Arc(0, 0, 4, 0, 2, 0, 2, false, 7)},
       "(0.0000,0.0000) (2.0000,0.0000,r-2.0000) (4.0000,0.0000)",
       7},
      {"counter-clockwise arc",
       {Arc(0, 0, 4, 0, 2, 0, 2, true, 7)},
       "(0.0000,0.0000) (2.0000,0.0000,r2.0000) (4.0000,0.0000)",
       7},
      {"other kinds add nothing",
       {[] {
         // The edge has real end points and width 9, so an empty polygon and width 0 prove that a
         // skipped kind contributes neither.
         stEDGE_BRD e = Line(5, 5, 6, 6, 9);
         e.kind = brd::kKindText;
         return e;
       }()},
       "",
       0},
      {"empty", {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeContainerVector<stEDGE_BRD> edges;
    for (const stEDGE_BRD& e : c.edges) edges.Add(e);
    // The builder sets this through a reference and allocates a polygon even for an empty edge
    // list. The caller owns it and deletes it below.
    qePolygon* polygon = nullptr;
    const double width = qePcbParserBRD::BuildSegmentPolygon(edges, polygon);
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(qeTest::PolygonText(polygon), c.vertices);
    EXPECT_DOUBLE_EQ(width, c.width);
    delete polygon;
  }
}

TEST(AllegroBindShapes, FiguresAndAreas) {
  stSYM_BRD rect;
  rect.kind = brd::kKindRectangle;
  rect.x = 0, rect.y = 0, rect.width = 4, rect.height = 2;  // two corners
  rect.fillFlag = true;
  qeGfxShape shape;
  qePcbParserBRD::FillFigureShape(rect, shape);
  EXPECT_EQ(shape.kind, QE_SHAPE_RECT);
  // The position is the centre of the two corners: (0 + 4) / 2 = 2 and (0 + 2) / 2 = 1.
  EXPECT_DOUBLE_EQ(shape.position.x, 2);
  EXPECT_DOUBLE_EQ(shape.position.y, 1);
  EXPECT_DOUBLE_EQ(shape.size.width, 4);
  EXPECT_DOUBLE_EQ(shape.size.height, 2);
  EXPECT_EQ(shape.filled, 1);
  ASSERT_NE(shape.GetOutline(), nullptr);
  EXPECT_EQ(shape.GetOutline()->GetBounds().GetMinX(), 0);
  EXPECT_EQ(shape.GetOutline()->GetBounds().GetMaxY(), 2);

  stSYM_BRD circle;
  circle.kind = brd::kKindCircle;
  // For a circle x and y are already the centre, so 5 comes through unchanged, unlike the
  // rectangle, whose position is worked out from its corners.
  circle.x = 5, circle.y = 6, circle.width = 2, circle.height = 2;
  qeGfxShape round;
  qePcbParserBRD::FillFigureShape(circle, round);
  EXPECT_EQ(round.kind, QE_SHAPE_CIRCLE);
  EXPECT_DOUBLE_EQ(round.position.x, 5);
  EXPECT_EQ(round.filled, 0);

  stSHAPE_BRD area;
  area.outline.Add(Line(0, 0, 10, 0, 1));
  area.outline.Add(Line(10, 0, 0, 0, 1));
  stVOID_BRD hole;
  hole.edges.Add(Line(1, 1, 2, 1));
  // The same hole goes in twice on purpose: each void record gives its own void, with no merging
  // of equal ones.
  area.voids.Add(hole);
  area.voids.Add(hole);
  qeGfxShape filled;
  filled.kind = QE_SHAPE_RECT | 0x7;   // only the low byte stays
  filled.SetOutline(new qePolygon());  // replaced, not leaked
  qePcbParserBRD::FillAreaShape(area, filled);
  EXPECT_EQ(filled.kind, 0x7);
  // The first line gives both its ends and the second only its far end, so two lines make three
  // vertices.
  EXPECT_EQ(filled.GetOutline()->GetCount(), 3);
  EXPECT_EQ(filled.GetVoids().GetCount(), 2);
  EXPECT_DOUBLE_EQ(filled.width, 1);
}

// ---------------------------------------------------------------- pads

stSTK_BRD Drill(const char* name, double size, uint32_t shape, double w, double h, double x, double y,
                uint32_t plating) {
  // The hole size can come from drillSize or from the width and height pair, and the cases below
  // fill one or the other. In them plating 4 is what brings the _np suffix.
  stSTK_BRD s;
  s.name = name;
  s.drillSize = size, s.holeShape = shape, s.drillWidth = w, s.drillHeight = h;
  s.drillX = x, s.drillY = y, s.plating = plating;
  return s;
}

TEST(AllegroBindPadstacks, HoleNames) {
  BrdBindRig rig;
  rig.StackUp();
  struct Case {
    stSTK_BRD stack;
    const char* hole;  // null: no hole
  };
  // A name is the size, then the offset if there is one, then _np, and last a counter if that name
  // is taken. Equal width and height collapse to one number, as 30 by 30 in G, while 60 by 20 in D
  // keeps both.
  const Case cases[] = {
      {Drill("A", 12, 0x100, 0, 0, 0, 0, 2), "Hole 12.000000"},
      {Drill("B", 12, 0x100, 0, 0, 0, 0, 2), "Hole 12.000000_1"},
      {Drill("C", 12, 0x100, 0, 0, 0, 0, 8), "Hole 12.000000_2"},  // optional: no suffix of its own
      {Drill("D", 0, 0x400, 60, 20, 0, 0, 2), "Hole 60.000000 20.000000"},
      {Drill("E", 10, 0x100, 0, 0, 1.5, 0, 2), "Hole 10.000000 1.500000 0.000000"},
      {Drill("F", 10, 0x100, 0, 0, 0, 0, 4), "Hole 10.000000_np"},
      {Drill("G", 0, 0x200, 30, 30, 0, 0, 4), "Hole 30.000000_np"},
      {Drill("H", 0, 0x100, 0, 0, 0, 0, 2), nullptr},
  };
  // All padstacks are bound in one pass and in this order. A, B and C share a base name, so
  // reordering them would move the _1 and _2 suffixes.
  for (const Case& c : cases) rig.Records().padstacks.Add(c.stack);
  rig.reader->BindPadstacks();
  for (const Case& c : cases) {
    SCOPED_TRACE(qeTest::Text(c.stack.name));
    const qeLibStack* stack = rig.doc.library.FindStack(c.stack.name);
    ASSERT_NE(stack, nullptr);
    if (c.hole == nullptr) {
      // With no size in either form the padstack is still bound, but without a hole.
      EXPECT_EQ(stack->GetHole(), nullptr);
      continue;
    }
    ASSERT_NE(stack->GetHole(), nullptr);
    EXPECT_EQ(qeTest::Text(stack->GetHole()->GetGeometryName()), c.hole);
    const qeLibHole* hole = rig.doc.library.FindHole(qeString(c.hole));
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(stack->GetHole()->GetLibItem(), hole);  // each padstack keeps its own
    EXPECT_EQ(hole->GetDesignKind(), QE_KIND_ALLEGRO);
  }
}

stPAD_BRD Row(const char* layer, uint32_t regular, double size) {
  stPAD_BRD row;
  row.layerName = layer;
  row.regularShape = regular;
  // One size fills both directions. The thermal and anti pads stay at their defaults unless the
  // test sets them.
  row.regularWidth = row.regularHeight = size;
  return row;
}

TEST(AllegroBindPadstacks, PadRowsByLayerAndKind) {
  qeTest::MsgCapture capture;
  BrdBindRig rig;
  rig.StackUp();
  stSTK_BRD stack = Drill("VIA", 10, 0x100, 0, 0, 0, 0, 2);
  stPAD_BRD inner = Row("internal_pad_def", 0x100, 20);
  // Three different sizes let the test tell the pads apart: the 30 found under 0x10008FFF below
  // can only be the thermal one.
  inner.thermalShape = 0x100, inner.thermalWidth = inner.thermalHeight = 30;
  inner.antiShape = 0x100, inner.antiWidth = inner.antiHeight = 34;
  stack.pads.Add(inner);
  stack.pads.Add(Row("TOP", 0x500, 20));     // octagon: no standard pad
  stack.pads.Add(Row("BOTTOM", 0x300, 20));  // hexagon
  stack.pads.Add(Row("BOTTOM", 0x300, 20));  // reported once
  stack.pads.Add(Row("~TSM", 0, 20));        // kind 0 on a mask row: nothing
  stack.pads.Add(Row("~BSM", 0x100, 26));
  stPAD_BRD named = Row("SIG3", 0x1000000, 0);
  named.regularShapeName = "NO_SUCH_SHAPE";
  stack.pads.Add(named);
  stPAD_BRD same = Row("GND", 0x100, 99);
  // The row has a valid shape and a size of 99, but the flag wins and no pad may appear under the
  // number of GND.
  same.sameRegular = true;
  stack.pads.Add(same);
  stack.pads.Add(Row("NOT_A_LAYER", 0x100, 20));
  rig.Records().padstacks.Add(stack);
  rig.reader->BindPadstacks();

  const qeLibStack* bound = rig.doc.library.FindStack(qeString("VIA"));
  ASSERT_NE(bound, nullptr);
  std::vector<uint32_t> layers;
  for (auto it = bound->GetPads().GetIterator(); it.GetNode() != nullptr; it++)
    layers.push_back(it.GetNode()->key);
  // Nine rows leave four keys. The inner row gives three, one each for its regular, thermal and
  // anti pads, all ending in 0xFFF. The ~BSM row gives 0x10006FFE, and the other rows add nothing.
  EXPECT_EQ(layers, (std::vector<uint32_t>{0xFFF, 0x10006FFE, 0x10008FFF, 0x10009FFF}));
  // 4095 serves as a key in the pad map only; binding a pad there must not make a board layer.
  EXPECT_EQ(rig.doc.layers.FindLayer(4095), nullptr);
  EXPECT_EQ(qeTest::Text(bound->GetPads().Lookup(0x10008FFF)->GetGeometryName()), "Circle 30.000000 Mil");

  int shapes = 0, defines = 0;
  // The reports are counted, since a plain search would not notice the second BOTTOM row being
  // reported again.
  for (const auto& r : capture.reports()) {
    shapes += r.message.find("Pad shape is not defined") != std::string::npos;
    defines += r.message.find("Pad Does not Defined") != std::string::npos;
  }
  EXPECT_EQ(shapes, 2);  // 00000001 and 00000ffe, once each
  EXPECT_EQ(defines, 1);
  // The message gives the layer in hexadecimal, so BOTTOM, 4094, appears as 00000ffe.
  EXPECT_TRUE(capture.Contains("00000ffe layer in VIA"));
}

TEST(AllegroBindPadstacks, ShapePadComesUnrotatedUnmirroredAndCentred) {
  BrdBindRig rig;
  stSHPPAD_BRD pad;
  pad.name = "SHP";
  pad.unit = 1;
  pad.rotation = 90;
  // Order matters when undoing both: centre, turn back, then unmirror. Unmirroring before the turn
  // would bring the first corner to (-3, -1) instead of (3, 1).
  pad.mirror = true;
  // A 2 by 6 rectangle whose centre is (10, 20): the 6 by 2 pad turned by 90.
  pad.shape.outline.Add(Line(9, 17, 11, 17));
  pad.shape.outline.Add(Line(11, 17, 11, 23));
  pad.shape.outline.Add(Line(11, 23, 9, 23));
  pad.shape.outline.Add(Line(9, 23, 9, 17));
  rig.Records().shapePads.Add(pad);
  rig.Records().shapePads.Add(pad);  // the name is taken: refused
  rig.reader->BindPadShapes();
  ASSERT_EQ(rig.doc.library.GetPads().GetCount(), 1);
  const auto* bound = static_cast<const qeLibPad*>(rig.doc.library.GetPads().GetAt(0));
  EXPECT_EQ(bound->GetUnit(), 1);
  ASSERT_EQ(bound->GetShapes().GetCount(), 1);
  const qeRect box = bound->GetShapes().GetAt(0)->GetOutline()->GetBounds();
  // Turning 2 by 6 back gives 6 by 2 about the origin. The tolerance allows for rounding in the
  // rotation.
  EXPECT_NEAR(box.GetMinX(), -3, 1e-9);
  EXPECT_NEAR(box.GetMaxX(), 3, 1e-9);
  EXPECT_NEAR(box.GetMinY(), -1, 1e-9);
  EXPECT_NEAR(box.GetMaxY(), 1, 1e-9);
  // The first corner (9, 17), centred (-1, -3), turned back by -90 gives
  // (-3, 1), unmirrored (3, 1).
  const qePoint first = bound->GetShapes().GetAt(0)->GetOutline()->GetAt(0);
  // The box is symmetric about the origin and looks the same mirrored or not, so only a single
  // corner shows that the mirror was undone: without that step x would be -3.
  EXPECT_NEAR(first.x, 3, 1e-9);
  EXPECT_NEAR(first.y, 1, 1e-9);
}

}  // namespace
