// The board layout (wires, arcs, teardrops, copper areas, vias, figures),
// the nets' types and the placed components of Zuken designs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibStack.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "support/msg_capture.h"
#include "zuken_support.h"

using namespace qeLibrary;

namespace {

// The hand-written design's technology and library with the given layout,
// components and nets, bound step by step.
struct Design {
  // Holds the document that the reader fills. The raw pointers handed out by the helpers below
  // point into it, so a Design has to outlive whatever a test takes from it.
  qeTest::ZukenBoard b;
  // The results of these two steps are stored instead of being expected in the constructor,
  // because a test may want a failure: UnresolvedLayerFailsAndNetTypes needs layout to be false.
  bool components = false, layout = false;
  // Keeps the fixture's pcf up to its boardLayout section and puts the caller's layout, components
  // and nets in place of the rest. The arguments hold the contents of a section without its outer
  // brackets, and an empty one gives an empty section.
  Design(const std::string& boardLayout, const std::string& comps = "", const std::string& nets = "",
         const std::string& prf = "") {
    qeRegisterFontTextStroker();
    std::string pcf = qeTest::ReadFixture("board.pcf");
    // The leading blank and bracket belong to the search text. If the fixture lost this marker,
    // find would give npos and substr would throw, so the test would stop here and not run on a
    // half-built pcf.
    const std::string tail = pcf.substr(pcf.find(" (boardLayout"));
    // Of the two brackets after the nets, the first closes that section and the second closes the
    // list that the fixture's kept part leaves open.
    pcf = pcf.substr(0, pcf.size() - tail.size()) + " (boardLayout " + boardLayout + ")\n (components " + comps +
          ")\n (nets " + nets + "))\n";
    b.Load(pcf, qeTest::ReadFixture("board.ftf"), prf.empty() ? std::string("(prf)") : prf);
    qePcbParserZKN& r = *b.reader;
    // The order matters: padstacks name pads and correspond to layers, and pins and vias name
    // padstacks. These are EXPECT checks because gtest's ASSERT macros cannot be used in a
    // constructor, so a failed step is reported and the next one still runs.
    EXPECT_TRUE(r.BindHeader());
    EXPECT_TRUE(r.BindLayers());
    EXPECT_TRUE(r.CreateKindLayers());
    EXPECT_TRUE(r.BindPads());
    EXPECT_TRUE(r.BindPadstacks());
    EXPECT_TRUE(r.BindParameters());
    components = r.BindComponents();
    layout = r.BindBoardLayout(r.GetSection("boardLayout"), &b.doc.board);
    // Runs after the layout because a net has to exist before it can receive its type. It is
    // expected to succeed even when the layout step has failed.
    EXPECT_TRUE(r.BindNets());
  }
  // Collects the board's children with the given type code, in the board's order, which is why the
  // tests can index the result. The cast is unchecked: T has to be the class that belongs to the
  // code. Nothing is copied or handed over, so the caller must not delete the pointers.
  template <class T>
  std::vector<T*> Children(uint32_t type) {
    std::vector<T*> out;
    const auto& children = b.doc.board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i)
      if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == type)
        out.push_back(static_cast<T*>(children.GetAt(i)));
    return out;
  }
  // Searches the board's children and returns null when no component has the name. Tests use that
  // null to show that a component was dropped, so others have to check it before they use the
  // result.
  qeInstComp* Component(const char* refDes) {
    for (qeInstComp* c : Children<qeInstComp>(QE_TYPE_INSTCOMP))
      if (c->GetRefDes() == qeString(refDes)) return c;
    return nullptr;
  }
};

// Puts net, ends, width and layer into one string, so that a whole layout can be compared as a
// list and a mismatch prints readably. An arc can be passed too, but its centre does not show.
std::string Seg(const qeNetSeg* s) {
  char buf[128];
  // Adding 0.0 turns a negative zero into a plain zero. Without it, %g would print "-0" for a
  // coordinate that came out as -0.0, and the comparison would fail on an equal value.
  std::snprintf(buf, sizeof buf, "%s (%g %g)-(%g %g) w%g L%d", static_cast<const char*>(s->GetNetName()),
                s->start.x + 0.0, s->start.y + 0.0, s->end.x + 0.0, s->end.y + 0.0, s->width, s->GetLayer());
  return buf;
}

// The via's span in its padstack, as "first-last".
std::string Span(const qeLibStack* stack, const qeInstVia* via) {
  // A via carries just an index into the spans of its padstack, so the stack passed in has to be
  // the one the via was placed with.
  const stBuildup& b = stack->GetBuildups().GetAt(via->GetSpanIndex());
  return std::to_string(b.first) + "-" + std::to_string(b.last);
}

}  // namespace

// Checks where a segment's width comes from. Between two plain points it is that of the end point:
// 0.1 then 0.2 gives 0.2. The line into an arc takes the width of the point before it, 0.4, and
// the arc that of its begin point, 0.5. Without a width the result is 1.
TEST(ZukenLayout, WiresArcsAndNetNames) {
  Design d(
      "(layer (conductive 1)"
      " (wire (net GND) (geometry (line (vertex (pt 0 0 (width 0.1)) (pt "
      "10 0 (width 0.2)) (pt 10 10 (width 0.3))))))"
      " (wire (net VCC) (geometry (line (vertex (pt 0 20 (width 0.4)) "
      "  (arc CW (begin (pt 5 20 (width 0.5))) (center 0 -5) (end (pt 5 "
      "10)) (r 5)) (pt 20 10 (width 0.6))))))"
      " (wire (geometry (line (vertex (pt 0 30) (pt 1 30))))))"
      "(layer (conductive 4) (wire (net GND) (geometry (line (vertex (pt "
      "0 0) (pt 0 5))))))");
  ASSERT_TRUE(d.layout);
  std::vector<std::string> segs;
  // Arcs have a type code of their own, so they are missing from this list and are checked
  // separately below.
  for (qeNetSeg* s : d.Children<qeNetSeg>(QE_TYPE_NETSEG)) segs.push_back(Seg(s));
  // The third wire names no net and receives the name netname3. Conductive layer 4 is the last of
  // this board's four and is stored as 4094, the number of the bottom side.
  const std::vector<std::string> expected = {
      "GND (0 0)-(10 0) w0.2 L1",   "GND (10 0)-(10 10) w0.3 L1",   "VCC (0 20)-(5 20) w0.4 L1",
      "VCC (5 10)-(20 10) w0.6 L1", "netname3 (0 30)-(1 30) w1 L1", "GND (0 0)-(0 5) w1 L4094",
  };
  EXPECT_EQ(segs, expected);
  const auto arcs = d.Children<qeNetSegArc>(QE_TYPE_NETSEGARC);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(Seg(arcs[0]), "VCC (5 20)-(5 10) w0.5 L1");
  // The centre in the file is a direction from the begin point, not a position: from (5, 20) it
  // goes along (0, -5) for the radius of 5 and arrives at (5, 15).
  EXPECT_DOUBLE_EQ(arcs[0]->GetCenter().y, 15);
  // Every named net exists as a design net.
  for (const char* net : {"GND", "VCC", "netname3"}) EXPECT_NE(d.b.doc.nets.FindNet(qeString(net)), nullptr) << net;
}

// A teardrop needs a neighbouring vertex to point to. Each row puts one fillet on a two-point wire
// and states how many teardrops must come out of it.
TEST(ZukenLayout, TeardropsChooseTheirNeighbour) {
  struct Case {
    const char* vertices;
    int tears;
  };
  const char* fillet =
      "(fillet (type STRAIGHT) (dir %s) (filletWidth 1) "
      "(length 2) (width 0.5))";
  // Fills the direction word into the fillet text. The result goes inside a pt list, after the
  // coordinates.
  const auto pt = [&](const char* dir) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fillet, dir);
    return std::string(buf);
  };
  // Each row holds the vertices and the expected number of teardrops, written as text because both
  // share one string array. FORWARD on the last point gives none, while an unknown direction there
  // falls back to the previous point.
  const std::string cases[][2] = {
      {"(pt 0 0 " + pt("BACKWARD") + ") (pt 10 0)", "0"},  // no vertex before the first
      {"(pt 0 0 " + pt("FORWARD") + ") (pt 10 0)", "1"},  {"(pt 0 0) (pt 10 0 " + pt("BACKWARD") + ")", "1"},
      {"(pt 0 0) (pt 10 0 " + pt("OTHER") + ")", "1"},  // no next: the previous
      {"(pt 0 0) (pt 10 0 " + pt("FORWARD") + ")", "0"},
  };
  for (const auto& c : cases) {
    Design d("(layer (conductive 1) (wire (net N) (geometry (line (vertex " + c[0] + ")))))");
    const auto tears = d.Children<qeNetTear>(QE_TYPE_NETTEAR);
    EXPECT_EQ(std::to_string(tears.size()), c[1]) << c[0];
    for (qeNetTear* t : tears) {
      EXPECT_EQ(t->GetLayer(), 1);
      EXPECT_EQ(t->GetNetName(), qeString("N"));
      ASSERT_NE(t->GetShape(), nullptr);
    }
    // The wire keeps its single segment whether or not a teardrop was made, so a dropped fillet
    // costs nothing else.
    EXPECT_EQ(d.Children<qeNetSeg>(QE_TYPE_NETSEG).size(), 1u) << c[0];
  }
}

// One copper area with a cut-out, then five padstack entries of which three become vias. The step
// as a whole still succeeds although two entries are dropped.
TEST(ZukenLayout, CopperAreasVias) {
  Design d(
      "(layer (conductive 2) (area (net GND) (geometry (surface "
      "(fillWidth 0.1) (vertex (pt 0 0) (pt 10 0) (pt 10 10) "
      "(pt 0 10) (pt 0 0)) (openShape (vertex (pt 2 2) (pt 4 2) (pt 4 4) "
      "(pt 2 2)))))))"
      "(layer (systemLayer (type PADSTACK))"
      " (padstack VIA-1 (net GND) (pt 1 2) (fromTo 2 3))"
      " (padstack VIA-1 (net SIG) (pt 3 4) (fromTo 1 4))"
      " (padstack VIA-1 (pt 5 6))"
      " (padstack VIA-1 (pt 7 8) (fromTo 1 2 3))"
      " (padstack NOSUCH (pt 9 9)))");
  ASSERT_TRUE(d.layout);
  const auto fills = d.Children<qeNetFill>(QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0]->GetLayer(), 2);
  EXPECT_EQ(fills[0]->GetNetName(), qeString("GND"));
  EXPECT_EQ(fills[0]->GetMode(), qeNetFill::MODE_FIRST_SHAPE);
  // The closed ring of the surface becomes the one shape and the openShape inside it the one void,
  // so the inner triangle is not counted as copper.
  ASSERT_EQ(fills[0]->GetShapes().GetCount(), 1);
  EXPECT_EQ(fills[0]->GetVoids().GetCount(), 1);
  ASSERT_NE(fills[0]->GetOutline(), nullptr);

  const auto vias = d.Children<qeInstVia>(QE_TYPE_INSTVIA);
  ASSERT_EQ(vias.size(),
            3u);  // a three-value span and an unknown padstack are skipped
  const qeLibStack* stack = d.b.doc.library.FindStack(qeString("VIA-1"));
  ASSERT_NE(stack, nullptr);
  EXPECT_NE(stack->GetKindFlags() & 0x1000000u, 0u);
  // Both spans are looked up in the same padstack, which therefore has to hold a separate entry
  // for (2, 3) and for (1, 4). In the second, layer 4 is the last one and reads 4094.
  EXPECT_EQ(Span(stack, vias[0]), "2-3");
  EXPECT_EQ(Span(stack, vias[1]), "1-4094");
  // A via without fromTo spans layer 1 alone. It does not inherit the padstack's own span.
  EXPECT_EQ(Span(stack, vias[2]), "1-1");
  EXPECT_DOUBLE_EQ(vias[0]->GetOrigin().x, 1);
  EXPECT_EQ(vias[1]->GetNetName(), qeString("SIG"));
  // No wire or area here uses SIG, so a via must be able to create its net by itself.
  EXPECT_NE(d.b.doc.nets.FindNet(qeString("SIG")), nullptr);
}

// Vias whose spans name layers the board does not have are cut to its four
// conductive layers when read, so the post-read steps (the guide step walks
// every via's span) end. An arc whose numbers add up to a centre at infinity
// is left out with a warning; a huge but finite direction to the centre
// still places it r away. Everything else of the layout is kept.
TEST(ZukenLayout, HostileSpansAndArcNumbers) {
  // Made before the Design, whose constructor does all the reading. Messages raised there would
  // otherwise be missed.
  qeTest::MsgCapture msgs;
  {
    Design d(
        "(layer (systemLayer (type PADSTACK))"
        " (padstack VIA-1 (net GND) (pt 1 2) (fromTo 1 2147483647))"
        " (padstack VIA-1 (net GND) (pt 3 4) (fromTo 2147483647))"
        " (padstack VIA-1 (net GND) (pt 5 6) (fromTo -2147483648 2)))"
        "(layer (conductive 1)"
        " (wire (net VCC) (geometry (line (vertex (pt 0 20)"
        "  (arc CW (begin (pt 5 20)) (center 1e300 -5) (end (pt 15 20)) (r 5)) (pt 20 10)))))"
        " (wire (net VCC) (geometry (line (vertex (pt 0 25)"
        "  (arc CW (begin (pt 5 25)) (center 1e308 -5) (end (pt 15 25)) (r 5)) (pt 20 25)))))"
        " (wire (net GND) (geometry (line (vertex (pt 0 30)"
        "  (arc CW (begin (pt 1e308 30)) (center 1 0) (end (pt 5 30)) (r 1e308)) (pt 9 30))))))");
    ASSERT_TRUE(d.layout);
    const auto vias = d.Children<qeInstVia>(QE_TYPE_INSTVIA);
    ASSERT_EQ(vias.size(), 3u);
    const qeLibStack* stack = d.b.doc.library.FindStack(qeString("VIA-1"));
    ASSERT_NE(stack, nullptr);
    std::vector<std::string> spans;
    for (const qeInstVia* v : vias) spans.push_back(Span(stack, v));
    // The ends are cut separately. 2147483647 as the second number becomes the bottom, 4094; as
    // the single number it serves as both ends and gives 4-4; -2147483648 as the first number
    // rises to 1.
    EXPECT_EQ(spans, (std::vector<std::string>{"1-4094", "4-4", "1-2"}));
    EXPECT_EQ(msgs.Count("outside the 4 conductive layers: it is cut"), 3);

    const auto arcs = d.Children<qeNetSegArc>(QE_TYPE_NETSEGARC);
    ASSERT_EQ(arcs.size(), 1u);
    // The direction (1e300, -5) is as good as straight along x, so the centre lies the radius of 5
    // to the right of (5, 20), at (10, 20).
    EXPECT_DOUBLE_EQ(arcs[0]->GetCenter().x, 10);
    EXPECT_DOUBLE_EQ(arcs[0]->GetCenter().y, 20);
    // The centre 1e308 away (in the file's unit) lies past the largest double.
    EXPECT_EQ(msgs.Count("has a centre or end that is not a finite number: it is left out"), 2);
    std::vector<std::string> segs;
    for (qeNetSeg* s : d.Children<qeNetSeg>(QE_TYPE_NETSEG)) segs.push_back(Seg(s));
    // A wire whose arc was left out joins the points either side of it.
    const std::vector<std::string> expected = {"VCC (0 20)-(5 20) w1 L1", "VCC (15 20)-(20 10) w1 L1",
                                               "VCC (0 25)-(20 25) w1 L1", "GND (0 30)-(9 30) w1 L1"};
    EXPECT_EQ(segs, expected);
  }
}

// Covers the drawing elements of a non-conductive layer: plain and symbol texts, a line with a
// property, dimensions, a leader and a pad figure. Labels and shapes are then checked by index, so
// the order of the input matters.
TEST(ZukenLayout, FiguresTextsDimensionsAndPads) {
  Design d(
      "(layer (nonConductive SILK-A)"
      " (text (geometry (text (string HELLO) (height 1) (width 1) (pt 1 1))))"
      " (symbolText (type REFERENCE) (geometry (text (string R1) (height 1) "
      "(width 1) (pt 2 2))))"
      " (symbolText (type PARTTYPE) (geometry (text (string RES) (height 1) "
      "(width 1) (pt 3 3))))"
      " (line (geometry (line (vertex (pt 0 0 (width 0.2)) (pt 5 0)))) "
      "(property KIND outline))"
      " (dimension (geometry (linearDimension (beginPoint (arrowShape ARROW) "
      "(arrowPoint (pt 0 0))) "
      "   (endPoint (arrowShape ARROW) (arrowPoint (pt 10 0))))))"
      " (dimension (geometry (linearDimension (beginPoint (arrowPoint (pt 0 "
      "0))))))"
      " (dimLeader (geometry (line (vertex (pt 0 0) (pt 1 1)))))"
      " (padFigure (pad P-RECT (pt 20 10) (angle 90))))");
  ASSERT_TRUE(d.layout);
  const auto labels = d.Children<qePcbLabel>(QE_TYPE_PCBLABEL);
  ASSERT_EQ(labels.size(), 3u);
  // The label kind follows the source of the text: 1 for a plain text on the board, 2 for
  // REFERENCE and 3 for PARTTYPE.
  EXPECT_EQ(labels[0]->GetLabelKind(), 1);
  EXPECT_EQ(labels[1]->GetLabelKind(), 2);
  EXPECT_EQ(labels[2]->GetLabelKind(), 3);
  EXPECT_EQ(labels[0]->GetLayer(), 0x10002001);
  const auto dims = d.Children<qePcbDim>(QE_TYPE_PCBDIM);
  ASSERT_EQ(dims.size(), 1u);  // the one without an end is dropped
  // The dimension gives no width in the file and gets 0.1, unlike a wire without a width, which
  // gets 1.
  EXPECT_DOUBLE_EQ(dims[0]->GetFirstDimensionLine()->width, 0.1);
  const auto shapes = d.Children<qePcbShape>(QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(),
            2u);  // the line and the pad; the leader draws nothing
  EXPECT_EQ(shapes[0]->GetAttributes().GetAttribute(qeString("KIND")), qeString("outline"));
  // The pad figure sits at its point, turned by its angle: 1.2 x 0.8 turned
  // upright about (20, 10).
  const qeRect box = shapes[1]->GetOutline()->GetBounds();
  EXPECT_NEAR(box.x1, 19.6, 1e-9);
  EXPECT_NEAR(box.x2, 20.4, 1e-9);
  EXPECT_NEAR(box.y1, 9.4, 1e-9);
  EXPECT_NEAR(box.y2, 10.6, 1e-9);
  EXPECT_EQ(shapes[1]->filled, 1);
}

TEST(ZukenLayout, UnresolvedLayerFailsAndNetTypes) {
  // A layer name that cannot be resolved makes the whole layout step fail; it does not merely skip
  // the figure.
  Design bad(
      "(layer (nonConductive NOSUCH) (line (geometry (line (vertex (pt "
      "0 0) (pt 1 0))))))");
  EXPECT_FALSE(bad.layout);
  // A conductive layer without its number fails in the same way.
  Design empty("(layer (conductive) (wire))");
  EXPECT_FALSE(empty.layout);

  Design d(
      "(layer (conductive 1) (wire (net P5V) (geometry (line (vertex (pt "
      "0 0) (pt 1 0)))))"
      " (wire (net GND) (geometry (line (vertex (pt 0 1) (pt 1 1)))))"
      " (wire (net B) (geometry (line (vertex (pt 0 2) (pt 1 2))))))",
      "",
      "(net P5V (type POWER)) (net GND (type GROUND)) (net B (type BUS)) "
      "(net NONE (type SIGNAL))");
  const qeCadNet* power = d.b.doc.nets.FindNet(qeString("P5V"));
  ASSERT_NE(power, nullptr);
  // POWER sets the power flag and leaves the type text empty, GROUND is kept as text, and BUS
  // leaves the text empty.
  EXPECT_TRUE(power->IsPower());
  EXPECT_EQ(power->GetNetType(), qeString(""));
  EXPECT_EQ(d.b.doc.nets.FindNet(qeString("GND"))->GetNetType(), qeString("GROUND"));
  EXPECT_EQ(d.b.doc.nets.FindNet(qeString("B"))->GetNetType(), qeString(""));
  // NONE stands in the nets section but no wire uses it. The section gives types to existing nets
  // and does not create any.
  EXPECT_EQ(d.b.doc.nets.FindNet(qeString("NONE")), nullptr);
}

// ------------------------------------------------------------- components

namespace {

// Writes one component list for the pcf. The reverse footprint is the footprint's name with _R
// added, and rest is placed before the closing bracket to carry the layout, pins or other entries.
// The fixed part must fit into 256 characters, or snprintf cuts it off.
std::string Component(const char* ref, const char* footprint, const char* side, double x, double y, double angle,
                      const std::string& rest, const char* part = "R1") {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "(component (reference %s) (footprint %s) (reverseFootprint "
                "%s_R) (placementSide %s) (angle %g) "
                "(part %s) (placed ON) (location (pt %g %g)) ",
                ref, footprint, footprint, side, angle, part, x, y);
  return buf + rest + ")";
}

// A component's figures are given in board coordinates, so this line means something different for
// each location: from (-1, -1) to (1, -1) for U1 at (10, 5), but from (-11, -1) to (-9, -1) for U2
// at (20, 5).
const char* kLayout =
    "(layout (layer (nonConductive SILK-A) (line (geometry "
    "(line (vertex (pt 9 4) (pt 11 4)))))))";

}  // namespace

TEST(ZukenComponents, LibraryNamesSidesAndParts) {
  Design d("",
           Component("U1", "SOP8", "A", 10, 5, 0, kLayout) + Component("U2", "SOP8", "A", 20, 5, 0, kLayout) +
               Component("U3", "SOP8", "A", 30, 5, 0, kLayout) +
               Component("U4", "SOP8", "B", 40, 5, 0, std::string(kLayout) + " (stockId X123)", "C1") +
               Component("U5", "SOP8", "C", 50, 5, 0, kLayout) + Component("U6", "SOP8", "A", 60, 5, 0, ""),
           "",
           "(prf (parts (part R1 (partClass RES) (property VALUE 10k)) (part "
           "C1 (property VALUE 1u))))");
  // The step succeeds although U5 and U6 are dropped, so an unusable component does not stop the
  // others.
  ASSERT_TRUE(d.components);
  // The first use of a footprint keeps the plain name and later ones get a counter. U4 lies on
  // side B and takes the reverse footprint, whose name is still free and needs no counter.
  const char* names[][2] = {{"U1", "SOP8"}, {"U2", "SOP8_1"}, {"U3", "SOP8_2"}, {"U4", "SOP8_R"}};
  for (const auto& [ref, lib] : names) {
    qeInstComp* c = d.Component(ref);
    ASSERT_NE(c, nullptr) << ref;
    EXPECT_EQ(c->GetLinkName(), qeString(lib)) << ref;
    EXPECT_NE(d.b.doc.library.FindComp(qeString(lib)), nullptr) << lib;
  }
  EXPECT_EQ(d.Component("U5"), nullptr);  // side C
  EXPECT_EQ(d.Component("U6"), nullptr);  // no layout
  // Used without a null check because the loop above has already asserted that U4 exists.
  qeInstComp* bottom = d.Component("U4");
  EXPECT_TRUE(bottom->IsMirrored());
  EXPECT_EQ(bottom->GetGeometryName(), qeString("SOP8_R"));
  EXPECT_EQ(bottom->GetAttributes().GetAttribute(qeString("stockID")), qeString("X123"));
  // The part made once from the prf tree, found again by the next component.
  qeCadPart* part = d.Component("U1")->GetPart();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(d.Component("U2")->GetPart(), part);
  EXPECT_EQ(part->GetAttributes().GetAttribute(qeString("partClass")), qeString("RES"));
  // The property belongs to part R1 in the prf and has to reach the placed component as well.
  EXPECT_EQ(d.Component("U1")->GetAttributes().GetAttribute(qeString("VALUE")), qeString("10k"));
  EXPECT_EQ(d.Component("U1")->GetPartName(), qeString("R1"));
  EXPECT_TRUE(d.Component("U1")->IsPlaced());
}

// U1 sits at (10, 5) and U2 at the origin, both turned by 90, so that a missing shift and a
// missing turn show up separately.
TEST(ZukenComponents, PinsViasAndTextsInFootprintTerms) {
  const std::string pins = std::string(kLayout) +
                           " (pin 3 (angle 30) (pt 12 5) (layout (padstack SMD-1 (angle 0) (net "
                           "SIG))))"
                           " (pin 4 (angle 0) (pt 10 7) (layout (padstack NOSUCH)))";
  Design d("", Component("U1", "SOP8", "A", 10, 5, 90, pins) +
                   Component("U2", "SOP8", "A", 0, 0, 90,
                             "(layout (layer (nonConductive SILK-A) "
                             "(symbolText (type REFERENCE) (geometry (text (string U2) "
                             "(height 1) (width 1) (pt 0 3)))) "
                             "(text (geometry (text (string T) (height 1) (width 1) (pt "
                             "2 0))))) "
                             "(layer (systemLayer (type PADSTACK)) (padstack VIA-1 (pt "
                             "2 0) (fromTo 1 4) (angle 100))))"
                             " (pin 1 (angle 0) (pt 0 2) (layout (padstack SMD-1)))"));
  ASSERT_TRUE(d.components);
  qeInstComp* u1 = d.Component("U1");
  ASSERT_NE(u1, nullptr);
  const qeLibComp* lib = d.b.doc.library.FindComp(qeString("SOP8"));
  ASSERT_NE(lib, nullptr);
  const qeInstPin* own = lib->FindPin(qeString("3"));
  ASSERT_NE(own, nullptr);
  // The board point (12, 5) less the location (10, 5) is (2, 0), and turning that back by 90 gives
  // (0, -2).
  EXPECT_NEAR(own->GetOrigin().x, 0, 1e-9);
  EXPECT_NEAR(own->GetOrigin().y, -2, 1e-9);
  // The difference of -60 is stored as it is and not brought into the range from 0 to 360.
  EXPECT_DOUBLE_EQ(own->GetAngle(), 30 - 90);
  EXPECT_EQ(own->GetLinkName(), qeString("SMD-1"));
  EXPECT_EQ(lib->FindPin(qeString("4")), nullptr);  // no such padstack
  // Pin 4 names an unknown padstack and is missing from the placed component as well as from the
  // footprint.
  ASSERT_EQ(u1->GetPins().GetCount(), 1);
  const qeInstPin* placed = u1->GetPins().GetAt(0);
  EXPECT_EQ(placed->GetQualifiedName(), qeString("U1.3"));
  EXPECT_EQ(placed->GetNetName(), qeString("SIG"));
  // The placed pin keeps its board position, while the footprint's pin above has the local one.
  EXPECT_DOUBLE_EQ(placed->GetOrigin().x, 12);

  // The component's via lies in footprint terms, its angle less the
  // component's, and spans to the bottom; its texts are the component's.
  qeInstComp* u2 = d.Component("U2");
  ASSERT_NE(u2, nullptr);
  const qeLibComp* lib2 = d.b.doc.library.FindComp(qeString("SOP8_1"));
  ASSERT_NE(lib2, nullptr);
  const qeInstVia* via = nullptr;
  for (int32_t i = 0; i < lib2->GetChildren().GetCount(); ++i)
    if (lib2->GetChildren().GetAt(i)->GetTypeCode() == QE_TYPE_INSTVIA)
      via = static_cast<const qeInstVia*>(lib2->GetChildren().GetAt(i));
  ASSERT_NE(via, nullptr);
  EXPECT_NEAR(via->GetOrigin().x, 0, 1e-9);
  EXPECT_NEAR(via->GetOrigin().y, -2, 1e-9);
  EXPECT_DOUBLE_EQ(via->GetAngle(), 10);
  const qeLibStack* stack = d.b.doc.library.FindStack(qeString("VIA-1"));
  EXPECT_EQ(stack->GetBuildups().GetAt(via->GetSpanIndex()).last, 4094);
  ASSERT_EQ(u2->GetLabels().GetCount(), 2);
  const auto* ref = static_cast<const qePcbLabel*>(u2->GetLabels().GetAt(0));
  EXPECT_EQ(ref->GetLabelKind(), 2);
  const auto* text = static_cast<const qePcbLabel*>(u2->GetLabels().GetAt(1));
  // A plain text inside a component has kind 9, where the same text directly on the board has kind
  // 1.
  EXPECT_EQ(text->GetLabelKind(), 9);
  // Read into footprint terms, then placed again with the component.
  EXPECT_NEAR(text->position.x, 2, 1e-9);
  EXPECT_NEAR(text->position.y, 0, 1e-9);
}

TEST(ZukenComponents, PinWithoutPointTurnsWithTheComponent) {
  // The library pin at (0, -2) of a component at (10, 5) turned by 90 lies
  // at (12, 5) on the board.
  Design d("", Component("U1", "SOP8", "A", 10, 5, 90,
                         std::string(kLayout) + " (pin 3 (angle 0) (layout (padstack SMD-1)))"
                                                " (pin 3 (angle 0) (pt 12 5) (layout (padstack SMD-1)))"));
  qeInstComp* u1 = d.Component("U1");
  ASSERT_NE(u1, nullptr);
  // Both entries for pin 3 are kept. The one without a point has to land where the other one says
  // it is.
  ASSERT_EQ(u1->GetPins().GetCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(u1->GetPins().GetAt(i)->GetOrigin().x, 12, 1e-9) << i;
    EXPECT_NEAR(u1->GetPins().GetAt(i)->GetOrigin().y, 5, 1e-9) << i;
  }
}
