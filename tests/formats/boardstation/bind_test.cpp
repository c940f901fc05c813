// Whole BoardStation designs bound into boards: the handwritten design
// against its committed summary, and the binding's rules shown on records
// made in the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/framework/qeManagedBoard.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "mbs_support.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeLibTie.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypeCodes.h"
#include "platform/files.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Fills a BoardStation reader's store with records, or lets it parse a copied design folder, and
// checks what stands in the board and its library afterwards. In the tests built on Design,
// control runs one way: geometries, layers, rules, wires or fills go into the store, Bind turns
// them into model objects, and the lookups read those objects back. Records therefore have to be
// complete before Bind. Reader and board are shared by the steps of a test, and the reader has to
// be deleted while the board still exists. Expected lists are compared in order, so the order in
// which binding creates things is checked too.
constexpr int32_t kPin = 0x12030012, kVia = 0x12030020, kBoard = 0x12030008, kComp = 0x1203000A;
// Side code for a pin rule. In the span test a rule carrying it has its own span listed before the
// one-layer span of the far surface, while a rule with side 0 has the one-layer span of layer 1
// first.
constexpr int32_t kTop = 0x02031023;

// Makes a std::string so that gtest compares and prints characters; two bare const char pointers
// under EXPECT_EQ would be compared by address.
std::string Text(const qeString& s) { return static_cast<const char*>(s); }

// Collects the direct children of one type, in child order, which is why tests may index the
// result. Children of children are not visited. The pointers still belong to the owner and last no
// longer than it does.
template <class T>
std::vector<T*> Children(const qeLibComp& owner, uint32_t type) {
  std::vector<T*> out;
  for (int32_t i = 0; i < owner.GetChildren().GetCount(); ++i) {
    qeCadPcb* c = owner.GetChildren().GetAt(i);
    // The cast is unchecked, so T has to be the class that goes with the type code passed in; a
    // mismatched pair would compile and then read the wrong object.
    if (c->GetTypeCode() == type) out.push_back(static_cast<T*>(c));
  }
  return out;
}

// Keeps the list order, since a pin's or via's span index counts into this same list: with {1,
// 4094}, {1, 1}, {4094, 4094}, index 2 means the last layer alone.
std::vector<std::pair<int32_t, int32_t>> Spans(const qeLibStack& s) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t i = 0; i < s.GetBuildups().GetCount(); ++i)
    out.emplace_back(s.GetBuildups().GetAt(i).first, s.GetBuildups().GetAt(i).last);
  return out;
}

using SpanList = std::vector<std::pair<int32_t, int32_t>>;

// A design made of records: a board geometry in millimetres, conductor
// layers with the descriptions TOP, INNER2.. and BOTTOM, and whatever a
// test adds; Bind binds it into a board as Parse would.
class Design {
 public:
  // With the default 4 layers, layer 1 gets the words SIGNAL_1, PAD_1, TOP; layers 2 and 3 get
  // SIGNAL_2, INNER2 and SIGNAL_3, INNER3; layer 4 gets SIGNAL_4, PAD_2, BOTTOM. Tests name layers
  // by these words, while the bound model gives the last layer as 4094, whatever the number of
  // layers.
  explicit Design(int layers = 4) {
    qeRegisterFontTextStroker();
    for (int i = 1; i <= layers; ++i) {
      stPHYLAY_MBS p;
      p.number = i;
      p.words = {"SIGNAL_" + std::to_string(i)};
      // The first layer is tested before the last, so a one-layer design would have TOP and no
      // BOTTOM.
      if (i == 1)
        p.words.insert(p.words.end(), {"PAD_1", "TOP"});
      else if (i == layers)
        p.words.insert(p.words.end(), {"PAD_2", "BOTTOM"});
      else
        p.words.push_back("INNER" + std::to_string(i));
      st().physicalLayers.push_back(p);
    }
    board = Add(kBoard, "brd");
  }
  // Deleting the reader here, in the destructor's body, happens while every member is still alive,
  // so the pipeline has a board to work on.
  ~Design() { reader.reset(); }  // the post-read pipeline runs on the board

  qePcbTransUtilMBS& st() { return reader->GetStore(); }
  // A geometry record; its position in the list.
  size_t Add(int32_t command, const std::string& name, int32_t unit = QE_UNIT_MM) {
    stGEO_MBS g;
    g.command = command;
    g.name = name;
    g.pageUnit = unit;
    st().geometries.push_back(g);
    if (command == kBoard) st().boardIndex = static_cast<int32_t>(st().geometries.size() - 1);
    return st().geometries.size() - 1;
  }
  // Look the record up again after each Add; a reference kept from before may point at storage the
  // list has left.
  stGEO_MBS& G(size_t i) { return st().geometries[i]; }
  // Library components are bound in list order: a board that places or
  // fixes others goes last, after them.
  void MoveBoardLast() {
    auto& g = st().geometries;
    std::rotate(g.begin() + static_cast<std::ptrdiff_t>(board), g.begin() + static_cast<std::ptrdiff_t>(board) + 1,
                g.end());
    board = g.size() - 1;
    st().boardIndex = static_cast<int32_t>(board);
  }
  // Adds a component line already marked as placed. Side 2 gives a mirrored instance and rotation
  // is in degrees. The reference is meant for setting more fields at once, as in Component(...).x
  // = 10; a further call may move the list and leave it dangling.
  stCMP_MBS& Component(const std::string& ref, const std::string& geometry, int32_t side = 1, int32_t rotation = 0) {
    stCMP_MBS c;
    c.reference = ref;
    c.geometry = geometry;
    c.side = side;
    c.rotation = rotation;
    c.placed = true;
    st().components.push_back(c);
    return st().components.back();
  }
  // Works on what the store holds at this moment, so records added later have no effect on the
  // board. Problems such as an unknown layer are reported as messages, which a test catches by
  // creating its MsgCapture before this call.
  void Bind() { reader->BindBoard(&doc.board); }

  qeLibStack* Stack(const char* name) { return doc.library.FindStack(name); }
  qeLibComp* Comp(const char* name) { return doc.library.FindComp(name); }
  template <class T>
  std::vector<T*> OnBoard(uint32_t type) {
    return Children<T>(doc.board, type);
  }
  // Searches the board's own instances only, not those nested in library components, and returns
  // null when the reference is absent. Several tests use that null to show that a component was
  // not placed; the fixed-location tests depend on this difference between the board and the
  // library component brd.
  qeInstComp* Placed(const char* ref) {
    for (qeInstComp* c : OnBoard<qeInstComp>(QE_TYPE_INSTCOMP))
      if (Text(c->GetRefDes()) == ref) return c;
    return nullptr;
  }

  // Declared before the reader, so that member destruction, which runs in reverse, would also take
  // the reader first.
  qeManagedBoard doc;
  std::unique_ptr<qePcbParserMBS> reader = std::make_unique<qePcbParserMBS>(qeTest::NoFolder());
  size_t board = 0;
};

// A width of 0 gives a filled circle and a positive width an outlined one, so the default draws a
// solid pad or dot. The flag isRadius keeps its default; a test that wants the number taken as a
// radius sets it afterwards.
stCIR_MBS Circle(const char* layer, double d, double width = 0, double x = 0, double y = 0) {
  stCIR_MBS c;
  c.layer = layer;
  c.diameter = d;
  c.width = width;
  c.x = x;
  c.y = y;
  return c;
}

// The meaning of the points depends on the attribute: a pin or drill definition takes one
// position, while a fixed location takes two points, the first of which is no position at all but
// side and rotation.
stATTR_MBS Attr(const char* name, const char* value, std::vector<qePoint> points = {}) {
  stATTR_MBS a;
  a.code = 0x02032000;  // any property of the table
  a.name = name;
  a.value = value;
  a.points = std::move(points);
  return a;
}

stADD_MBS AddOf(const char* name, double x = 0, double y = 0) {
  stADD_MBS a;
  a.name = name;
  a.x = x;
  a.y = y;
  return a;
}

// ------------------------------------------------------------ the fixture

TEST(MbsBind, HandwrittenDesignReadsIntoItsSummaryAndThePipelineRunsOnceAtDeletion) {
  // Design does this in its constructor; this test does without Design and has to register the
  // stroker itself before parsing.
  qeRegisterFontTextStroker();
  qeTest::MbsSandbox box;
  // Parsing runs on a copy in the sandbox, which leaves the committed design folder untouched.
  const std::string folder = box.CopyDesign();
  qeManagedBoard doc;
  qeTest::MsgCapture capture;
  auto reader = std::make_unique<qePcbParserMBS>(qeFile(folder.c_str()));
  ASSERT_NO_THROW(reader->Parse(&doc.board));
  EXPECT_FALSE(capture.Contains("Add Using Attributes"));  // the pipeline waits for the reader
  // The summary below has to wait for this: it describes the board after the pipeline, which
  // starts with the reader's deletion.
  reader.reset();
  // Counted rather than merely searched for, so that a pipeline started twice would fail the test
  // as well as one that did not start.
  int starts = 0;
  for (const auto& r : capture.reports())
    if (r.message.find("Process Start Add Using Attributes") != std::string::npos) ++starts;
  EXPECT_EQ(starts, 1);
  std::string expected;
  // An assertion, because a file that cannot be read would otherwise show up as a long and
  // misleading difference against an empty text.
  ASSERT_TRUE(plat::ReadWholeFile(qeTest::MbsData("design.summary.txt"), expected));
  EXPECT_EQ(qeFormatBoardSummary(qeSummariseBoard(doc.board)), expected);
}

// ------------------------------------------------------------ geometries

TEST(MbsBindGeometry, DrillDefinitionsMakeOnePadstackPerSizeAndNumberedPins) {
  // A and B ask for the same drill twice each, at different points. The value "3.2 1.6" becomes
  // the name drill_th_1.6d3.2, the second number standing first, and the four definitions have to
  // share that one padstack.
  Design d;
  for (const char* name : {"A", "B"}) {
    const size_t c = d.Add(kComp, name);
    d.G(c).attributes.push_back(Attr("DRILL_DEFINITION", "3.2 1.6", {qePoint(1, 2)}));
    d.G(c).attributes.push_back(Attr("DRILL_DEFINITION", "3.2 1.6", {qePoint(5, 2)}));
  }
  const size_t u = d.Add(kComp, "U");
  d.G(u).attributes.push_back(Attr("DRILL_DEFINITION_UNPLATED", "2.5"));
  d.Bind();
  qeLibStack* plated = d.Stack("drill_th_1.6d3.2");
  ASSERT_NE(plated, nullptr);
  // FindStack returns a single match and would hide a duplicate, so the whole list is counted.
  int named = 0;
  for (int32_t i = 0; i < d.doc.library.GetStacks().GetCount(); ++i)
    named += Text(d.doc.library.GetStacks().GetAt(i)->GetName()) == "drill_th_1.6d3.2";
  EXPECT_EQ(named, 1);
  EXPECT_EQ(plated->GetKindFlags(), 0x02020001u);
  for (int32_t layer : {1, 4095, 4094}) EXPECT_NE(plated->GetPads().Lookup(layer), nullptr) << layer;
  for (const char* name : {"A", "B"}) {
    qeLibComp* c = d.Comp(name);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->FindPin("$MechaPin_1"), nullptr);
    ASSERT_NE(c->FindPin("$MechaPin_2"), nullptr);
    // Pin numbers start again at 1 in each component and follow the order of the attributes: the
    // second definition, at x 5, is $MechaPin_2 in A and in B alike.
    EXPECT_EQ(c->FindPin("$MechaPin_2")->GetLibItem(), plated);
    EXPECT_EQ(c->FindPin("$MechaPin_2")->GetOrigin().x, 5);
  }
  qeLibStack* unplated = d.Stack("drill_nth_2.5");
  ASSERT_NE(unplated, nullptr);
  ASSERT_NE(unplated->GetHole(), nullptr);
  EXPECT_NE(Text(unplated->GetHole()->GetGeometryName()).find("_np"), std::string::npos);
  // An unplated drill keeps its hole, marked _np in the geometry name, but gets no pads.
  EXPECT_EQ(unplated->GetPads().GetCount(), 0);
}

// The circles differ in width and in how their size is read; the polygons have the same points and
// differ in layer alone, so the difference in filling can come from nothing else.
TEST(MbsBindGeometry, ShapesFillByWidthAndLayer) {
  Design d;
  const size_t c = d.Add(kComp, "C");
  d.G(c).circles = {Circle("SILKSCREEN_1", 1, 0), Circle("SILKSCREEN_1", 1, 0.1), Circle("SILKSCREEN_1", 1, 0, 0, 0)};
  // Same number as the first circle, but now a radius: 1 becomes a width of 2.
  d.G(c).circles[2].isRadius = true;
  const std::vector<qePoint> square = {qePoint(0, 0), qePoint(1, 0), qePoint(1, 1)};
  d.G(d.board).polygons = {stPOLY_MBS{"BOARD_OUTLINE", square}, stPOLY_MBS{"SILKSCREEN_1", square}};
  d.Bind();
  auto circles = Children<qePcbShape>(*d.Comp("C"), QE_TYPE_PCBSHAPE);
  ASSERT_EQ(circles.size(), 3u);
  EXPECT_EQ(circles[0]->filled, 1);
  EXPECT_EQ(circles[1]->filled, 0);
  EXPECT_EQ(circles[2]->GetSize().width, 2);  // a radius doubles
  EXPECT_EQ(circles[0]->GetLayer(), 0x10002001);
  auto polygons = Children<qePcbShape>(*d.Comp("brd"), QE_TYPE_PCBSHAPE);
  ASSERT_EQ(polygons.size(), 2u);
  // A board outline stays open inside, whereas the same shape on the silkscreen is filled.
  EXPECT_EQ(polygons[0]->filled, 0);
  EXPECT_EQ(polygons[1]->filled, 1);
  EXPECT_EQ(polygons[0]->GetOutline()->GetCount(), 4);  // closed by a copy of the first point
}

// The kind depends on the text first and, for plain text, on the owner. In a component ^$ref gives
// 2, ^$comp gives 3 and other text 9; on the board ^$ref is again 2, but other text gives 1. The
// component's labels are collected first, hence 2, 3, 9, 2, 1.
TEST(MbsBindGeometry, LabelKindsByTextAndOwner) {
  Design d;
  const size_t c = d.Add(kComp, "C");
  auto text = [](const char* layer, const char* s) {
    stTEXT_MBS t;
    t.layer = layer;
    t.text = s;
    t.height = 1;
    return t;
  };
  d.G(c).texts = {text("SILKSCREEN_1", "^$ref"), text("ASSEMBLY", "^$comp"), text("SILKSCREEN_1", "note")};
  d.G(d.board).texts = {text("SILKSCREEN_1", "^$ref"), text("SILKSCREEN_1", "title")};
  d.Bind();
  std::vector<int32_t> kinds;
  for (qePcbLabel* l : Children<qePcbLabel>(*d.Comp("C"), QE_TYPE_PCBLABEL)) kinds.push_back(l->GetLabelKind());
  for (qePcbLabel* l : Children<qePcbLabel>(*d.Comp("brd"), QE_TYPE_PCBLABEL)) kinds.push_back(l->GetLabelKind());
  EXPECT_EQ(kinds, (std::vector<int32_t>{2, 3, 9, 2, 1}));
}

// The text is the measured distance of 10 with as many decimals as s14 says: 2 gives "10.00", and
// 0 gives "10." with the point kept. The vertical dimension has its text turned by 90 degrees.
TEST(MbsBindGeometry, HorizontalAndVerticalDimensionsShowTheDistance) {
  Design d;
  auto dim = [](int32_t kind, int32_t decimals) {
    stDIM_MBS r;
    r.kind = kind;
    r.from = qePoint(0, 0);
    r.to = kind == 0x02031001 ? qePoint(10, 0) : qePoint(0, 10);
    r.textX = r.textY = 5;
    r.dimTemplate.s14 = decimals;
    r.layer = 0x10002001;
    return r;
  };
  d.G(d.board).dimensions = {dim(0x02031001, 2), dim(0x02031002, 0), dim(0x02031003, 2)};
  d.Bind();
  auto dims = Children<qePcbDim>(*d.Comp("brd"), QE_TYPE_PCBDIM);
  ASSERT_EQ(dims.size(), 2u);  // only horizontal and vertical ones
  EXPECT_EQ(Text(*dims[0]->GetText()), "10.00");
  EXPECT_EQ(Text(*dims[1]->GetText()), "10.");
  EXPECT_EQ(dims[1]->GetText()->angle, 90);
  EXPECT_EQ(dims[0]->GetLayer(), 0x10002001);
}

// The arc comes back as three polygon points: start, centre and end, with the radius in the middle
// point. The sign of the radius tells the direction. From (0,0) by (0,2) to (3,5) the path turns
// clockwise, giving -sqrt(17); from (0,0) by (2,0) to (2,2) it turns the other way, giving
// +sqrt(2).
TEST(MbsBindGeometry, ThreePointArcCentres) {
  struct {
    qePoint p1, p2, p3;
    double cx, cy, r;
  } cases[] = {
      // The first chord vertical, the second slanted: the centre on the
      // second chord's bisector at the first chord's middle height.
      {qePoint(0, 0), qePoint(0, 2), qePoint(3, 5), 4, 1, -std::sqrt(17.0)},
      // The first chord horizontal, the second vertical.
      {qePoint(0, 0), qePoint(2, 0), qePoint(2, 2), 1, 1, std::sqrt(2.0)},
      // Back to the start: the middle of the first chord.
      {qePoint(0, 0), qePoint(4, 0), qePoint(0, 0), 2, 0, 2},
      // General case.
      {qePoint(1, 0), qePoint(0, 1), qePoint(-1, 0), 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cx) + "," + std::to_string(c.cy));
    // The caller owns the polygon returned, so it is held in a unique_ptr at once. The function is
    // static and needs neither a reader nor a store.
    std::unique_ptr<qePolygon> p(qePcbParserMBS::BuildThreePointArc(c.p1, c.p2, c.p3));
    ASSERT_EQ(p->GetCount(), 3);
    EXPECT_NEAR(p->GetAt(1).x, c.cx, 1e-9);
    EXPECT_NEAR(p->GetAt(1).y, c.cy, 1e-9);
    EXPECT_NEAR(p->GetAt(1).r, c.r, 1e-9);
  }
}

// Two arcs on PAD_1 must not make two pads: they end as two shapes of one library pad, named from
// padstack and layer as P_PAD_1. The circle on PAD_2 makes a separate pad, found under layer 4094.
TEST(MbsBindGeometry, PadShapesGatherInOnePadPerPadstackAndLayer) {
  Design d;
  const size_t s = d.Add(kPin, "P");
  stARC_MBS arc;
  arc.layer = "PAD_1";
  arc.x2 = 1;
  arc.x3 = 2;
  arc.y2 = 1;
  d.G(s).arcs = {arc, arc};
  d.G(s).circles = {Circle("PAD_2", 1)};
  d.Bind();
  qeLibPad* pad = d.doc.library.FindPad("P_PAD_1");
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetShapes().GetCount(), 2);
  qeLibStack* stack = d.Stack("P");
  ASSERT_NE(stack, nullptr);
  ASSERT_NE(stack->GetPads().Lookup(1), nullptr);
  EXPECT_EQ(stack->GetPads().Lookup(1)->GetLibItem(), pad);
  EXPECT_NE(stack->GetPads().Lookup(4094), nullptr);
  // Compares the top byte alone, so this check does not depend on the lower flag bits, which
  // differ between kinds of padstack.
  EXPECT_EQ(stack->GetKindFlags() >> 24, 0x02u);
}

TEST(MbsBindGeometry, AddsPlaceNumberedInstancesAndTheBoardIsPlaced) {
  Design d;
  const size_t p = d.Add(kPin, "P");
  d.G(p).circles = {Circle("PAD_1", 1)};
  const size_t c = d.Add(kComp, "C");
  // The third name matches no geometry and leaves no trace: C ends with two pins, which the count
  // on its placed copy confirms.
  d.G(c).adds = {AddOf("P", 1, 0), AddOf("P", 2, 0), AddOf("nothing")};
  d.G(d.board).adds = {AddOf("C", 10, 10), AddOf("C", 20, 10)};
  // The positions p and c are out of date from here on; what follows looks things up by name.
  d.MoveBoardLast();
  d.Bind();
  EXPECT_NE(d.Comp("C")->FindPin("$MechaPin_2"), nullptr);
  auto placed = Children<qeInstComp>(*d.Comp("brd"), QE_TYPE_INSTCOMP);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(Text(placed[1]->GetRefDes()), "$MechaComp_2");
  EXPECT_EQ(placed[0]->GetPins().GetCount(), 2);  // the pins of C came along
  // Two levels are checked: the copies of C are children of the library component brd, while
  // $MechaBoard, the instance of brd itself, is a child of the board.
  qeInstComp* board = d.Placed("$MechaBoard");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetLibItem(), d.Comp("brd"));
}

// ------------------------------------------------------------ technology and components

TEST(MbsBindTech, PinAndViaRulesMakeSpans) {
  // The full span 1 to 4094 comes first. A pin rule then adds its own span and a one-layer span
  // for the other surface, in an order that depends on the side. A rule from INNER3 to INNER2 runs
  // downwards and is stored as 2 to 3.
  struct {
    const char* from;
    const char* to;
    int32_t side;
    SpanList spans;
  } cases[] = {
      {"TOP", "INNER2", kTop, {{1, 4094}, {1, 2}, {4094, 4094}}},
      {"INNER3", "INNER2", 0, {{1, 4094}, {1, 1}, {2, 3}}},
  };
  for (const auto& c : cases) {
    Design d;
    const size_t s = d.Add(kPin, "P");
    d.G(s).circles = {Circle("PAD_1", 1)};
    // The rule says "p" and the geometry is "P": names match without regard to case.
    d.st().pinRules.push_back(stPINRULE_MBS{"p", c.from, c.to, c.side});
    d.Bind();
    EXPECT_EQ(Spans(*d.Stack("P")), c.spans);
    EXPECT_EQ(d.Stack("P")->GetFlipMode(), 0);
    EXPECT_EQ(d.Stack("P")->GetKindFlags(), 0x02010002u);
  }
  Design d;
  const size_t v = d.Add(kVia, "V");
  d.G(v).circles = {Circle("PAD_1", 1)};
  // Both rules cover layers 1 to 2, named in opposite directions, and must yield one span. Via
  // padstacks get no extra one-layer spans.
  d.st().viaRules = {stVIARULE_MBS{"V", "TOP", "INNER2"}, stVIARULE_MBS{"V", "INNER2", "TOP"}};
  d.Bind();
  EXPECT_EQ(Spans(*d.Stack("V")), (SpanList{{1, 4094}, {1, 2}}));
}

// A bad rule costs no more than itself: the padstack is still made with its full span, and the
// message names the unknown layer so that the user can find it.
TEST(MbsBindTech, RuleOnALayerNoDescriptionNamesIsSkippedAndReported) {
  Design d;
  const size_t s = d.Add(kPin, "P");
  d.G(s).circles = {Circle("PAD_1", 1)};
  d.st().pinRules.push_back(stPINRULE_MBS{"P", "TOP", "NOWHERE", kTop});
  qeTest::MsgCapture capture;
  d.Bind();
  EXPECT_EQ(Spans(*d.Stack("P")), (SpanList{{1, 4094}}));
  EXPECT_TRUE(capture.Contains("NOWHERE"));
}

// Pads on both surfaces give one span per surface after the full one, so a mirrored pin can switch
// spans. With a pad on the top alone there is just the full span, and flip mode 1 says that the
// pad changes sides with the component.
TEST(MbsBindTech, SurfacePadstacksWithoutRules) {
  struct {
    std::vector<const char*> pads;
    SpanList spans;
    int32_t flip;
  } cases[] = {
      {{"PAD_1", "PAD_2"}, {{1, 4094}, {1, 1}, {4094, 4094}}, 0},
      {{"PAD_1"}, {{1, 4094}}, 1},
  };
  for (const auto& c : cases) {
    Design d;
    const size_t s = d.Add(kPin, "P");
    for (const char* layer : c.pads) d.G(s).circles.push_back(Circle(layer, 1));
    d.Bind();
    EXPECT_EQ(Spans(*d.Stack("P")), c.spans);
    EXPECT_EQ(d.Stack("P")->GetFlipMode(), c.flip);
  }
}

// U1 sits on side 2 and names its geometry in lower case, U2 takes the defaults on side 1, and X
// names a geometry that does not exist and is left out while the others are still placed.
TEST(MbsBindComponents, PlacementSidesPinsAndNets) {
  Design d;
  const size_t s = d.Add(kPin, "P");
  d.G(s).circles = {Circle("PAD_1", 1), Circle("PAD_2", 1)};
  const size_t c = d.Add(kComp, "G");
  d.G(c).attributes.push_back(Attr("COMPONENT_PIN_DEFINITION", "1", {qePoint(1, 0)}));
  // An override refers to its pin by number, and the number may be quoted or bare; the two pins
  // cover both forms.
  d.G(c).attributes.push_back(Attr("COMPONENT_PADSTACK_OVERRIDE", "\"1\", P"));
  d.G(c).attributes.push_back(Attr("COMPONENT_PIN_DEFINITION", "2", {qePoint(2, 0)}));
  d.G(c).attributes.push_back(Attr("COMPONENT_PADSTACK_OVERRIDE", "2, P"));
  d.Component("U1", "g", 2, 90).x = 10;
  d.Component("U2", "G");
  d.Component("X", "missing");
  // The key is the reference and pin number joined by a dot, the same form as the pin's qualified
  // name. Pin 2 has no entry on purpose.
  d.st().pinNets["U1.1"] = "N1";
  d.Bind();
  qeInstComp* u1 = d.Placed("U1");
  ASSERT_NE(u1, nullptr);
  EXPECT_EQ(d.Placed("X"), nullptr);
  EXPECT_TRUE(u1->IsMirrored());
  EXPECT_EQ(u1->GetAngle(), 90);
  ASSERT_EQ(u1->GetPins().GetCount(), 2);
  const qeInstPin* pin = u1->GetPins().GetAt(0);
  EXPECT_EQ(Text(pin->GetNetName()), "N1");
  EXPECT_TRUE(pin->IsMirrored());
  EXPECT_EQ(pin->GetSpanIndex(), 2);  // three spans: the mirrored one
  EXPECT_EQ(Text(pin->GetQualifiedName()), "U1.1");
  // Mirrored, then turned by 90 degrees about the component at x 10 mm.
  EXPECT_NEAR(pin->GetOrigin().x, 10, 1e-9);
  // The pin lies at (1, 0) in its geometry. Mirroring keeps it on the x axis, the turn moves it to
  // the y axis, and the component's offset gives (10, 1) or (10, -1); the sign is left open.
  EXPECT_NEAR(std::fabs(pin->GetOrigin().y), 1, 1e-9);
  EXPECT_EQ(d.Placed("U2")->GetPins().GetAt(0)->GetSpanIndex(), 1);
  // Pins missing from the nets file share one net with the empty name.
  EXPECT_EQ(Text(u1->GetPins().GetAt(1)->GetNetName()), "");
  EXPECT_NE(d.doc.nets.FindNet(""), nullptr);
  EXPECT_NE(d.doc.nets.FindNet("N1"), nullptr);
}

// F1 is fixed inside the board geometry, so its component line adds nothing. F2 is fixed inside H,
// which nothing places, so its line must still place it.
TEST(MbsBindComponents, FixedLocationsInTheBoardAreNotPlacedTwice) {
  Design d;
  d.Add(kComp, "G");
  const size_t other = d.Add(kComp, "H");
  // The first point holds side and rotation, the second the position: (1, 90) and (5, 5) mean side
  // 1, turned by 90 degrees, at 5, 5. For F2 the first point (2, 0) means side 2, hence the
  // mirrored instance in H.
  d.G(d.board).attributes.push_back(Attr("FIXED_COMPONENT_LOCATION", "F1,G", {qePoint(1, 90), qePoint(5, 5)}));
  d.G(other).attributes.push_back(Attr("FIXED_COMPONENT_LOCATION", "F2,G", {qePoint(2, 0), qePoint(1, 1)}));
  d.Component("F1", "G");
  d.Component("F2", "G");
  d.MoveBoardLast();
  d.Bind();
  EXPECT_EQ(d.Placed("F1"), nullptr);
  EXPECT_NE(d.Placed("F2"), nullptr);
  auto fixed = Children<qeInstComp>(*d.Comp("brd"), QE_TYPE_INSTCOMP);
  ASSERT_EQ(fixed.size(), 1u);
  EXPECT_FALSE(fixed[0]->IsMirrored());
  EXPECT_EQ(fixed[0]->GetAngle(), 90);
  EXPECT_EQ(fixed[0]->GetOrigin().x, 5);
  EXPECT_TRUE(Children<qeInstComp>(*d.Comp("H"), QE_TYPE_INSTCOMP)[0]->IsMirrored());
}

// A reference location arrives without a layer. The geometry's ^$ref texts supply it by position:
// the first location takes the first text's layer, the second the second's.
TEST(MbsBindComponents, ReferenceLocationsTakeTheLayersOfTheGeometryTexts) {
  Design d;
  const size_t c = d.Add(kComp, "G");
  for (const char* layer : {"SILKSCREEN_1", "SILKSCREEN_2"}) {
    stTEXT_MBS t;
    t.layer = layer;
    t.text = "^$ref";
    d.G(c).texts.push_back(t);
  }
  stREF_MBS ref;
  ref.unit = QE_UNIT_MM;
  ref.x = 1;
  ref.height = 1;
  stCMP_MBS& u = d.Component("U1", "G", 1, 0);
  u.refLocations = {ref, ref};
  d.Bind();
  // Binding writes the layers back into the store, so they are read from there and not from the
  // local ref, which was copied in before.
  const auto& refs = d.st().components[0].refLocations;
  EXPECT_EQ(refs[0].layer, "SILKSCREEN_1");
  EXPECT_EQ(refs[1].layer, "SILKSCREEN_2");
  qeInstComp* u1 = d.Placed("U1");
  ASSERT_EQ(u1->GetLabels().GetCount(), 2);  // the texts themselves stay behind
  auto* label = static_cast<qePcbLabel*>(u1->GetLabels().GetAt(1));
  EXPECT_EQ(Text(*label), "U1");
  EXPECT_EQ(label->GetLabelKind(), 2);
  // The second label is on SILKSCREEN_2, the far side, and is therefore mirrored; SILKSCREEN_1
  // would be 0x10002001.
  EXPECT_EQ(label->GetLayer(), 0x10002FFE);
  EXPECT_EQ(label->mirror, 1);
}

// ------------------------------------------------------------ routing

stSEG_MBS Seg(double x, double y, int32_t layer, const char* width) {
  // The width column can hold a number or a padstack name, so both forms are stored. For "V" atof
  // gives 0, and the text alone tells such a segment from a real width of 0.
  stSEG_MBS s;
  s.x = x;
  s.y = y;
  s.layer = layer;
  s.widthText = width;
  s.width = std::atof(width);
  return s;
}

stWIR_MBS Wire(const char* net, std::vector<stSEG_MBS> segs) {
  stWIR_MBS w;
  w.netName = net;
  w.segments = std::move(segs);
  return w;
}

TEST(MbsBindRouting, WiresGiveSegmentsGuidesAndViaKeys) {
  Design d;
  // Wire A changes from width 0.2 to 0, ONE has a single segment and so no piece to draw, and TWO
  // WORDS changes from layer 1 to 2 without moving, which asks for a via.
  d.st().wires = {Wire("A", {Seg(0, 0, 1, "0.2"), Seg(1, 0, 1, "0"), Seg(1, 1, 4, "0.2")}),
                  Wire("ONE", {Seg(0, 0, 1, "0.2")}), Wire("TWO WORDS", {Seg(1, 2, 1, "V"), Seg(1, 2, 2, "0.1")})};
  stGUI_MBS g;
  g.layer1 = 1;
  g.layer2 = 4094;
  g.netName = "A";
  d.st().guides = {g};
  d.Bind();
  auto segs = d.OnBoard<qeNetSeg>(QE_TYPE_NETSEG);
  auto guides = d.OnBoard<qeNetSegGuide>(QE_TYPE_NETSEGGUIDE);
  // Three segments give two pieces, a segment and a guide (width 0); the
  // last segment of a wire starts nothing.
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0]->width, 0.2);
  EXPECT_EQ(segs[0]->end.x, 1);
  ASSERT_EQ(guides.size(), 2u);  // a width 0 segment, and the guide record
  EXPECT_EQ(guides[0]->GetSecondLayer(), 4094);
  // Each guide has the net it was read under, not the last wire's.
  EXPECT_EQ(Text(guides[1]->GetNetName()), "A");
  ASSERT_EQ(d.reader->GetViaLayers().size(), 1u);
  const auto& key = d.reader->GetViaLayers().begin()->first;
  // Net, padstack, x and y are joined by spaces, so the space inside the net name is written as
  // "=". The untouched name travels beside the text, which is what the via's net is taken from.
  EXPECT_EQ(key.text, "TWO=WORDS V 1.00000 2.00000");
  EXPECT_EQ(key.netName, "TWO WORDS");
}

// Wires meeting at one point are grouped by shared layers. Pairs 1-2 and 2-3 join into a run from
// 1 to 3 and need one via; 1-2 and 3-4 have no layer in common and stay two. Without rules the
// full span is what remains, also when the wire goes from layer 4 to 1.
TEST(MbsBindRouting, ViasRunOverTheLayersTheirWiresJoin) {
  struct {
    int layers;
    std::vector<std::pair<int32_t, int32_t>> pairs;  // physical layer numbers
    std::vector<stVIARULE_MBS> rules;
    SpanList spans;  // the span each via takes
  } cases[] = {
      // Pairs sharing a layer make one via through both.
      {4, {{1, 2}, {2, 3}}, {{"V", "TOP", "INNER3"}, {"V", "TOP", "INNER2"}}, {{1, 3}}},
      // Pairs sharing none are two vias at one point, each in its span.
      {6, {{1, 2}, {3, 4}}, {{"V", "TOP", "INNER2"}, {"V", "INNER3", "INNER4"}}, {{1, 2}, {3, 4}}},
      // The narrowest span that holds the run.
      {4, {{2, 3}}, {{"V", "TOP", "INNER3"}, {"V", "INNER2", "INNER3"}}, {{2, 3}}},
      {4, {{4, 1}}, {}, {{1, 4094}}},
  };
  for (const auto& c : cases) {
    Design d(c.layers);
    const size_t v = d.Add(kVia, "V");
    d.G(v).circles = {Circle("PAD_1", 1)};
    d.st().viaRules = c.rules;
    // Each pair becomes a wire of two segments at the same point, the first naming V in place of a
    // width, so that the layer change there makes the via.
    for (auto [a, b] : c.pairs) d.st().wires.push_back(Wire("N", {Seg(3, 4, a, "V"), Seg(3, 4, b, "0.1")}));
    d.Bind();
    auto vias = d.OnBoard<qeInstVia>(QE_TYPE_INSTVIA);
    ASSERT_EQ(vias.size(), c.spans.size());
    for (size_t i = 0; i < vias.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Text(vias[i]->GetNetName()), "N");
      EXPECT_EQ(vias[i]->GetOrigin().x, 3);
      // The index is resolved through the padstack's own list, so the case tables can state layers
      // and need not know where a rule's span was stored.
      const stBuildup span = d.Stack("V")->GetBuildups().GetAt(vias[i]->GetSpanIndex());
      EXPECT_EQ(std::make_pair(span.first, span.last), c.spans[i]);
    }
  }
}

// The area count is a field apart from the list of areas; a test that passes 1 has to add the area
// itself.
stFIL_MBS Fill(const char* net, const char* layer, int32_t kind, std::vector<qePoint> outline, int32_t areas) {
  stFIL_MBS f;
  f.netName = net;
  f.layerName = layer;
  f.fillKind = kind;
  f.outline = std::move(outline);
  f.areaCount = areas;
  return f;
}

// Of the six records four become fills. Kind 2 becomes a cutout shape on the board, and the one on
// NO_SUCH is dropped. Kind 1 is filled on a signal layer but not on the negative plane, and kind 5
// is not filled.
TEST(MbsBindRouting, FillFlagsHatchesAndCutouts) {
  Design d;
  // Layer 2 becomes a negative plane through the board's power nets.
  d.st().physicalLayers[1].words = {"POWER_1", "INNER2"};
  // Built by hand because Attr gives its records a fixed code, and this attribute carries another.
  d.G(d.board).attributes.push_back([] {
    stATTR_MBS a;
    a.code = 0x0203210F;
    a.name = "POWER_NET_NAMES";
    a.value = "(gnd)";
    return a;
  }());
  const std::vector<qePoint> sq = {qePoint(0, 0), qePoint(1, 0), qePoint(1, 1), qePoint(0, 1)};
  stARE_MBS area;
  area.layerName = "SIGNAL_1";
  area.points = sq;
  stFIL_MBS solid = Fill("A", "SIGNAL_1", 1, sq, 1);
  solid.areasS = {area};
  stFIL_MBS hatched = Fill("A", "SIGNAL_1", 4, sq, 0);
  hatched.hatched = true;
  hatched.hatch1 = 0.5;
  d.st().fills = {solid,   Fill("A", "SIGNAL_1", 5, sq, 0), Fill("G", "POWER_1", 1, sq, 0),
                  hatched, Fill("A", "SIGNAL_1", 2, sq, 0), Fill("A", "NO_SUCH", 1, sq, 0)};
  d.Bind();
  auto fills = d.OnBoard<qeNetFill>(QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 4u);
  std::vector<int32_t> filled;
  for (qeNetFill* f : fills) filled.push_back(f->filled);
  EXPECT_EQ(filled, (std::vector<int32_t>{1, 0, 0, 1}));
  EXPECT_EQ(fills[0]->GetShapes().GetCount(), 1);
  EXPECT_EQ(fills[1]->GetShapes().GetCount(), 0);  // no areas: the outline alone
  EXPECT_EQ(fills[0]->GetMode(), 2);
  ASSERT_NE(fills[3]->GetHatch(), nullptr);
  EXPECT_EQ(fills[3]->GetHatch()->angle2, 135);
  auto cutouts = d.OnBoard<qePcbShape>(QE_TYPE_PCBSHAPE);
  ASSERT_EQ(cutouts.size(), 1u);
  EXPECT_EQ(cutouts[0]->GetFlags(), 0x00010001u);
  // Four corners and the copy that closes the outline.
  EXPECT_EQ(cutouts[0]->GetOutline()->GetCount(), 5);
}

// A fill with one area holding one tie.
stFIL_MBS TieFill(stTTI_MBS tie, const char* layer = "SIGNAL_1") {
  // The square is 10 by 10 around the origin and serves both as the area and as the outline of the
  // fill. The counts tieCount and areaCount are set along with their lists and have to agree with
  // them.
  stARE_MBS area;
  area.layerName = layer;
  area.points = {qePoint(-5, -5), qePoint(5, -5), qePoint(5, 5), qePoint(-5, 5)};
  area.tieCount = 1;
  area.ties = {tie};
  stFIL_MBS f = Fill("N", layer, 1, area.points, 1);
  f.areasS = {area};
  return f;
}

// The direction value is a set of bits, one per spoke: 5 is 1 + 4 and gives two opposite spokes,
// 15 gives four, 0 none. Type 0 selects no trace type, so even 15 gives no spokes.
TEST(MbsBindRouting, TieSpokesByDirectionBits) {
  struct {
    int32_t type, directions;
    size_t spokes;
  } cases[] = {{1, 5, 2}, {0, 15, 0}, {1, 15, 4}, {1, 0, 0}};
  for (const auto& c : cases) {
    Design d;
    d.st().traceTypes = {stTTT_MBS{1, 0.25, 0, 0, 0}};
    stTTI_MBS t;
    t.value3 = c.type;
    t.value7 = c.directions;
    t.x2 = t.y2 = 1;
    d.st().fills = {TieFill(t)};
    d.Bind();
    auto fills = d.OnBoard<qeNetFill>(QE_TYPE_NETFILL);
    ASSERT_EQ(fills.size(), 1u);
    const qeNetTie* tie = fills[0]->GetShapes().GetAt(0)->GetTies().GetAt(0);
    ASSERT_EQ(static_cast<size_t>(tie->GetSpokes().GetCount()), c.spokes);
    if (c.directions == 5) {
      // The first spoke of value 5 points to +x and the second to -x, both as wide as the trace
      // type's 0.25.
      EXPECT_EQ(tie->GetSpokes().GetAt(0)->end.x, 1);
      EXPECT_EQ(tie->GetSpokes().GetAt(1)->end.x, -1);
      EXPECT_EQ(tie->GetSpokes().GetAt(0)->width, 0.25);
    }
  }
}

TEST(MbsBindRouting, TieOnAMirroredPinMatchesThePadOfTheOtherSide) {
  // A surface padstack with a pad on the top only keeps its bottom-flip
  // mode: on a mirrored component its pad lies on the bottom.
  const struct {
    const char* layer;
    bool connected;
  } cases[] = {{"SIGNAL_4", true}, {"SIGNAL_1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    Design d;
    const size_t s = d.Add(kPin, "P");
    d.G(s).circles = {Circle("PAD_1", 1)};
    const size_t g = d.Add(kComp, "G");
    // Pin, component and tie are left at their default positions, so the layer is what decides
    // whether they meet.
    d.G(g).adds = {AddOf("P")};
    d.Component("U1", "G", 2, 0);
    d.st().fills = {TieFill(stTTI_MBS(), c.layer)};
    d.Bind();
    EXPECT_EQ(d.Stack("P")->GetFlipMode(), 1);
    auto fills = d.OnBoard<qeNetFill>(QE_TYPE_NETFILL);
    ASSERT_EQ(fills.size(), 1u);
    const qeNetTie* tie = fills[0]->GetShapes().GetAt(0)->GetTies().GetAt(0);
    qeInstComp* u1 = d.Placed("U1");
    ASSERT_EQ(u1->GetPins().GetCount(), 1);
    // On SIGNAL_4 the tie finds the flipped pad and points to the pin; on SIGNAL_1, where the pad
    // would lie without mirroring, it must stay unconnected.
    EXPECT_EQ(tie->GetConnectedInstance(), c.connected ? u1->GetPins().GetAt(0) : nullptr);
  }
}

// ------------------------------------------------------------ hostile records

TEST(MbsBindHostile, GeometriesThatWouldHoldThemselvesAreRefused) {
  Design d;
  const size_t a = d.Add(kComp, "A");
  const size_t b = d.Add(kComp, "B");
  // A adds itself, and B through a fixed location of A that A adds back.
  d.G(a).adds = {AddOf("A"), AddOf("B")};
  d.G(b).adds = {AddOf("A")};
  d.G(b).attributes.push_back(Attr("FIXED_COMPONENT_LOCATION", "R1,A", {qePoint(1, 0), qePoint(0, 0)}));
  d.Component("R1", "A");
  // Created before Bind so that the refusals raised while binding are recorded.
  qeTest::MsgCapture capture;
  d.Bind();
  int refusals = 0;
  for (const auto& r : capture.reports()) refusals += r.message.find("would hold itself") != std::string::npos;
  EXPECT_EQ(refusals, 2);
  EXPECT_TRUE(Children<qeInstComp>(*d.Comp("A"), QE_TYPE_INSTCOMP).empty());
  EXPECT_EQ(Children<qeInstComp>(*d.Comp("B"), QE_TYPE_INSTCOMP).size(), 2u);
  // The component line binds; the walk into placed geometries ends.
  EXPECT_NE(d.Placed("R1"), nullptr);
}

TEST(MbsBindHostile, DeeplySharedGeometriesAreSearchedOnce) {
  // Forty geometries, each placing the one before twice: a search that
  // followed every path would visit 2^40 placements.
  Design d;
  d.Add(kComp, "LEAF");
  const size_t g0 = d.Add(kComp, "G0");
  d.G(g0).attributes.push_back(Attr("FIXED_COMPONENT_LOCATION", "F1,LEAF", {qePoint(1, 0), qePoint(0, 0)}));
  // The chain is built from the bottom up, which lets each geometry find the one below already
  // bound.
  for (int i = 1; i < 40; ++i) {
    const size_t g = d.Add(kComp, "G" + std::to_string(i));
    const std::string below = "G" + std::to_string(i - 1);
    d.G(g).adds = {AddOf(below.c_str()), AddOf(below.c_str())};
  }
  d.G(d.board).adds = {AddOf("G39")};
  d.Component("F1", "LEAF");
  // F2 is the counterpart: it has no fixed location, so it shows that the search does not simply
  // suppress every component.
  d.Component("F2", "LEAF");
  d.MoveBoardLast();
  d.Bind();
  EXPECT_EQ(d.Placed("F1"), nullptr);  // placed by its fixed location, deep down
  EXPECT_NE(d.Placed("F2"), nullptr);
}

// The second C differs in its circles and also brings a drill and a placement of its own name.
// None of it may leak into the first, so one shape is expected, and U1 is placed under the shared
// name.
TEST(MbsBindHostile, ASecondGeometryOfOneNameLeavesTheFirst) {
  Design d;
  const size_t first = d.Add(kComp, "C");
  d.G(first).circles = {Circle("SILKSCREEN_1", 1)};
  const size_t second = d.Add(kComp, "C");
  d.G(second).circles = {Circle("SILKSCREEN_1", 1), Circle("SILKSCREEN_1", 2)};
  d.G(second).attributes.push_back(Attr("DRILL_DEFINITION", "1 2"));
  d.G(second).adds = {AddOf("C")};
  d.Component("U1", "C");
  d.Bind();
  ASSERT_NE(d.Comp("C"), nullptr);
  EXPECT_EQ(Children<qePcbShape>(*d.Comp("C"), QE_TYPE_PCBSHAPE).size(), 1u);
  EXPECT_NE(d.Placed("U1"), nullptr);
}

TEST(MbsBindHostile, PadstacksTakeNoDimensionsOrPlacements) {
  // What a padstack cannot hold is dropped, not left without an owner (the
  // sanitizer build shows a leak).
  Design d;
  d.Add(kComp, "C");
  const size_t p = d.Add(kPin, "P");
  stDIM_MBS dim;
  dim.kind = 0x02031001;
  dim.to = qePoint(1, 0);
  d.G(p).dimensions = {dim};
  // One add names a component, the other the padstack itself; neither may turn up in P, which is
  // still created, though without pads.
  d.G(p).adds = {AddOf("C"), AddOf("P")};
  d.Bind();
  ASSERT_NE(d.Stack("P"), nullptr);
  EXPECT_EQ(d.Stack("P")->GetPads().GetCount(), 0);
}

// The names attack the via key's text form: one padstack name contains a space, the other is 600
// characters long, and the net holds the very "=" that stands for a space. Each has to come back
// unchanged on the via.
TEST(MbsBindHostile, OddNamesAndNumbersGiveABoard) {
  Design d;
  const std::string longName(600, 'v');
  for (const std::string& name : {std::string("VIA 20"), longName}) {
    const size_t v = d.Add(kVia, name);
    d.G(v).circles = {Circle("PAD_1", 1)};
    // Both wires change layers at the same point, but with different padstacks, so they stay two
    // vias.
    d.st().wires.push_back(Wire("NET=1", {Seg(1, 1, 1, name.c_str()), Seg(1, 1, 4, "0.1")}));
  }
  d.st().traceTypes = {stTTT_MBS{1, 0.25, 0, 0, 0}};
  stTTI_MBS t;
  t.value3 = 7;  // the list holds one trace type
  t.value7 = 15;
  d.st().fills = {TieFill(t)};
  stDIM_MBS dim;
  dim.kind = 0x02031001;
  dim.to = qePoint(3, 0);
  // Neither value is usable as a number of decimals. -3 is treated as 0 and gives "3.", 1000 is
  // cut down to six and gives "3.000000", and a message mentions the decimals.
  for (int32_t decimals : {-3, 1000}) {
    dim.dimTemplate.s14 = decimals;
    d.G(d.board).dimensions.push_back(dim);
  }
  qeTest::MsgCapture capture;
  d.Bind();
  auto vias = d.OnBoard<qeInstVia>(QE_TYPE_INSTVIA);
  ASSERT_EQ(vias.size(), 2u);
  std::vector<std::string> names;
  for (qeInstVia* v : vias) {
    names.push_back(Text(v->GetGeometryName()));
    EXPECT_EQ(Text(v->GetNetName()), "NET=1");  // "=" stays what it was
  }
  EXPECT_EQ(names, (std::vector<std::string>{"VIA 20", longName}));
  auto fills = d.OnBoard<qeNetFill>(QE_TYPE_NETFILL);
  // Direction 15 would ask for four spokes, but trace type 7 is not in the list, so the tie is
  // kept without spokes and the type is reported.
  EXPECT_EQ(fills[0]->GetShapes().GetAt(0)->GetTies().GetAt(0)->GetSpokes().GetCount(), 0);
  EXPECT_TRUE(capture.Contains("trace type"));
  auto dims = Children<qePcbDim>(*d.Comp("brd"), QE_TYPE_PCBDIM);
  ASSERT_EQ(dims.size(), 2u);
  EXPECT_EQ(Text(*dims[0]->GetText()), "3.");
  EXPECT_EQ(Text(*dims[1]->GetText()), "3.000000");
  EXPECT_TRUE(capture.Contains("decimals"));
}

}  // namespace
