/*
 * Checks the SVG text that qeSvgRenderer writes, mostly by searching it for exact coordinates,
 * tags and colours. A test builds a Scene, which pairs the shared schematic fixture with a view,
 * changes colours, flags or layers, calls Setup on a renderer and then one draw call, and reads
 * the result through GetSvgText. Coordinates are expected on the canvas after boosting and with y
 * flipped, so a design point lands at x times scale and canvas height minus y times scale. Some
 * documents also go through the external readers, which need xmllint and rsvg-convert on the
 * machine.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "render/qeSvgRenderer.h"
#include "renderer_support.h"
#include "sheet_fixture.h"
#include "svg_readers.h"

namespace qeLibrary {
namespace {

using qeTest::DesignToPixel;
using qeTest::FakeView;
using qeTest::SheetFixture;

// Moves on by one character after a hit, so overlapping matches count separately. The tests pass
// needles such as "<circle", without the closing bracket, to match a tag whatever its attributes
// are.
int Count(const std::string& text, const std::string& needle) {
  int n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// Has no spaces after the commas because the result is searched for literally in the document;
// qeColor(0, 0, 40) gives "rgb(0,0,40)".
std::string Rgb(const qeColor& c) {
  return "rgb(" + std::to_string(c.GetRed()) + "," + std::to_string(c.GetGreen()) + "," +
         std::to_string(c.GetBlue()) + ")";
}

// A view that shows every schematic item, in scheme 0 on a black
// background, with the fixture's sheet current.
struct Scene {
  SheetFixture f;
  FakeView view;
  Scene() {
    // Everything starts visible, so a test that wants something left out has to switch its key off
    // itself before drawing.
    for (uint32_t key = 0; key <= 12; ++key) view.display.SetLayerVisible(key, true);
    view.display.SetActiveSheet(f.sheet->GetNumber());
    // The state is set under the group's name "HID", not under "N2", the name of the net inside
    // it. SheetDrawsInOrderAndLeavesHiddenNetsOut relies on this to keep the wire at y = 40 out of
    // the document.
    view.display.SetNetState("HID", 2);
    SetColor(9, qeColor(0, 0, 0));
  }
  void SetColor(uint32_t key, const qeColor& c) { view.display.GetGeneralColors()->SetAt(key, c); }
  qeColor Color(uint32_t key) { return view.display.GetGeneralColors()->Lookup(key); }
  // 10 pixels per unit over 100 x 100 units, boosted to 100 per unit.
  void Setup(qeSvgRenderer& r, int32_t w = 100, int32_t h = 100, double scale = 1.0) {
    // With the defaults, one pixel per unit is boosted by 100, so the 100 x 100 canvas becomes
    // 10000 x 10000 and design (10, 10) lands at (1000, 9000). Expected coordinates in the tests
    // that use the defaults follow from this. The renderer is given pointers into the Scene, so
    // declare the Scene first and it will outlive the renderer.
    r.Setup(f.design.get(), &view, w, h, qePoint(), DesignToPixel(scale, h));
  }
};

// At 25 pixels per unit the boost is 100 / 25 = 4, which turns the 300 x 200 canvas into 1200 x
// 800. At 200 per unit no boost is needed and the size stays as given.
TEST(SvgRendererTest, SmallScalesAreBoostedToAHundredUnitsPerDesignUnit) {
  Scene scene;
  qeSvgRenderer r;
  r.Setup(scene.f.design.get(), &scene.view, 300, 200, qePoint(), DesignToPixel(25, 200));
  const std::string doc = r.GetSvgText().GetText();
  EXPECT_NE(doc.find("<svg width=\"1200\" height=\"800\""), std::string::npos) << doc;
  // The boost is also written into the document as a matrix with 4 on its diagonal.
  EXPECT_NE(doc.find("matrix(4.000000,0.000000,0.000000,4.000000,0.000000,0.000000)"),
            std::string::npos);
  EXPECT_DOUBLE_EQ(r.GetBoost(), 4.0);
  EXPECT_DOUBLE_EQ(r.GetTransform().GetScaleX(), 100.0);
  // The translation grows too: design (0, 0) stays at the bottom left.
  EXPECT_DOUBLE_EQ(r.GetTransform().m[5], 800.0);

  qeSvgRenderer large;
  large.Setup(scene.f.design.get(), &scene.view, 300, 200, qePoint(), DesignToPixel(200, 200));
  const std::string unboosted = large.GetSvgText().GetText();
  EXPECT_NE(unboosted.find("width=\"300\" height=\"200\""), std::string::npos);
  // Without a boost the matrix is written as all zeros, not as an identity, so a consumer has to
  // treat zeros as "not boosted".
  EXPECT_NE(unboosted.find("matrix(0.000000,0.000000,0.000000,0.000000,0.000000,0.000000)"),
            std::string::npos);
}

// Zero, NaN and infinity give no usable boost, so drawing must add no elements while the document
// stays well-formed and renderable.
TEST(SvgRendererTest, UnusableScalesWriteTheHeadOnlyAndTheCanvasStaysAnInt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double scale : {0.0, nan, std::numeric_limits<double>::infinity()}) {
    Scene scene;
    qeSvgRenderer r;
    scene.Setup(r, 100, 100, scale);
    r.DrawSheet();
    const std::string doc = r.GetSvgText().GetText();
    // Looks for tab-indented tags, so it depends on the renderer's indentation: if drawn elements
    // lost their leading tab, this check would pass without testing anything.
    EXPECT_EQ(Count(doc, "\t<"), 0) << scale << "\n" << doc;
    test::ExpectSvgReadable(doc, "svg_renderer_unusable");
  }
  Scene scene;
  qeSvgRenderer r;
  // Reaching 100 per unit from 1e-6 would take a boost of 1e8 and a width of 6e12, far beyond
  // INT_MAX. The canvas must still grow, but stay within an int.
  scene.Setup(r, 60000, 40000, 1e-6);
  const std::string doc = r.GetSvgText().GetText();
  std::smatch m;
  // The pattern accepts a minus sign so that a wrapped, negative width is matched and then fails
  // the comparison below; stoll likewise reads values wider than an int.
  ASSERT_TRUE(std::regex_search(doc, m, std::regex("width=\"(-?[0-9]+)\" height=\"(-?[0-9]+)\"")));
  EXPECT_GT(std::stoll(m[1]), 60000);
  EXPECT_LE(std::stoll(m[1]), INT_MAX);
  EXPECT_LE(std::stoll(m[2]), INT_MAX);
}

// Colour key 9 is the sheet background. White needs no rectangle; the second colour is a very dark
// blue, so a test for pure black alone would not pass.
TEST(SvgRendererTest, BackgroundOnlyWhenNotWhite) {
  for (bool white : {true, false}) {
    Scene scene;
    scene.SetColor(9, white ? qeColor(255, 255, 255) : qeColor(0, 0, 40));
    qeSvgRenderer r;
    scene.Setup(r);
    r.DrawSheet();
    const std::string doc = r.GetSvgText().GetText();
    EXPECT_EQ(Count(doc, "<rect"), white ? 0 : 1) << doc;
  }
}

TEST(SvgRendererTest, SheetDrawsInOrderAndLeavesHiddenNetsOut) {
  Scene scene;
  // The selected text must appear although keys 11 and 12 are switched off below, while the
  // unselected property disappears with them.
  scene.f.text->SetFlags(qeObjCad::FLAG_SELECTED);
  scene.view.display.SetLayerVisible(11, false);
  scene.view.display.SetLayerVisible(12, false);
  qeSvgRenderer r;
  scene.Setup(r);
  r.DrawSheet();
  const std::string doc = r.GetSvgText().GetText();
  // N1's two wires, no wire of the hidden group at y = 40 (canvas 6000).
  EXPECT_NE(doc.find("x1=\"1000.000\" y1=\"9000.000\" x2=\"3000.000\" y2=\"9000.000\""),
            std::string::npos);
  // The hidden wire at y = 40 would be written at 10000 - 4000 = 6000.
  EXPECT_EQ(doc.find("y1=\"6000.000\""), std::string::npos);
  // The dot, the shape's path with both holes, the symbol and its pin.
  EXPECT_EQ(Count(doc, "<circle"), 1);
  // One path is the filled shape, whose holes are part of the same path, and the other is the
  // symbol's box. The circle hole therefore does not add to the circle count above, which is the
  // junction dot alone.
  EXPECT_EQ(Count(doc, "<path"), 2);
  EXPECT_NE(doc.find(">SYM</text>"), std::string::npos);
  // The unselected property is off; the selected text comes last, in Select.
  EXPECT_EQ(Count(doc, ">U1</text>"), 1);
  const size_t hello = doc.find(">Hello</text>");
  ASSERT_NE(hello, std::string::npos);
  EXPECT_GT(hello, doc.rfind("<path"));
  // Searches backwards from the text, so the selection colour, key 13, has to occur before it.
  EXPECT_NE(doc.rfind(Rgb(scene.Color(13)), hello), std::string::npos);
  EXPECT_EQ(Count(doc, ">Hello<"), 1);
  // The boosted canvas is 10000 units wide; the zoom of 0.1 keeps the picture at about 1000
  // pixels.
  test::ExpectSvgReadable(doc, "svg_renderer_sheet", {"-z", "0.1"});
}

// The symbol's "U?" and the instance's "U1" share the name "REF". The symbol's text must stay
// suppressed even when the instance's own text is too far away to be drawn, or the placeholder
// would show up in its place.
TEST(SvgRendererTest, OwnTextReplacesTheSymbolTextOfItsName) {
  Scene scene;
  // The instance's own "REF" lies outside the copied area.
  scene.f.instance->GetLabels().GetAt(0)->position = qePoint(500, 500);
  scene.f.instance->GetLabels().GetAt(0)->XUpdateBoundBox();
  qeSvgRenderer r;
  scene.Setup(r);
  r.DrawSheet();
  const std::string doc = r.GetSvgText().GetText();
  EXPECT_EQ(doc.find(">U?<"), std::string::npos);
  EXPECT_NE(doc.find(">SYM<"), std::string::npos);
}

// A half turn is folded away by swapping both justifications, so text never stands upside down.
// For 180 degrees, left and bottom become right and top: the anchor becomes "end" and the baseline
// shift changes from -3.06 to 17 - 3.06 = 13.94.
TEST(SvgRendererTest, TextAnglesFoldAndTurnUpright) {
  struct Case {
    const char* name;
    double angle;
    int32_t h, v, mirror;
    const char* rotate;  // "" when not turned
    const char* anchor;  // "" for start
    double dy;           // baseline shift in y (size 17 at 10 px per unit)
  };
  // Height 2 at 10 px per unit: size trunc(20 x 0.9 - 1) = 17, d = 3.06.
  const Case cases[] = {
      {"0 keeps", 0, 1, 64, 0, "", "", -3.06},
      {"90 keeps", 90, 1, 64, 0, "rotate(-90)", "", 0},
      {"180 turns to 0 and swaps", 180, 1, 64, 0, "", "text-anchor=\"end\"", 17 - 3.06},
      {"-180 turns like 180", -180, 1, 64, 0, "", "text-anchor=\"end\"", 17 - 3.06},
      {"270 turns to 90", 270, 4, 16, 0, "rotate(-90)", "", 0},
      {"91 turns to 271", 91, 1, 64, 0, "rotate(-271)", "text-anchor=\"end\"", 17 - 3.06},
      {"mirror 1 swaps top and bottom", 0, 1, 16, 1, "", "", -3.06},
      {"mirror 2 swaps left and right", 0, 1, 64, 2, "", "text-anchor=\"end\"", -3.06},
  };
  for (const Case& c : cases) {
    Scene scene;
    qeSvgRenderer r;
    r.Setup(scene.f.design.get(), &scene.view, 1000, 1000, qePoint(), DesignToPixel(100, 1000));
    // The label is not added to a sheet, so the test keeps ownership and frees it itself.
    std::unique_ptr<qeSchLabel> label(qeTest::MakeLabel("T", "", 5, 5));
    label->angle = c.angle;
    label->hJustify = c.h;
    label->vJustify = c.v;
    label->values[2] = c.mirror;
    qeTransform tenth = DesignToPixel(10, 1000);
    // The text size follows the transform passed here, 10 pixels per unit, not the 100 per unit
    // given to Setup.
    r.DrawLabel(*label, qeColor(1, 2, 3), tenth);
    const std::string doc = r.GetSvgText().GetText();
    EXPECT_NE(doc.find("font-size=\"17px\""), std::string::npos) << c.name;
    if (*c.rotate != 0) EXPECT_NE(doc.find(c.rotate), std::string::npos) << c.name << doc;
    else EXPECT_EQ(doc.find("rotate("), std::string::npos) << c.name << doc;
    if (*c.anchor != 0) EXPECT_NE(doc.find(c.anchor), std::string::npos) << c.name << doc;
    else EXPECT_EQ(doc.find("text-anchor"), std::string::npos) << c.name << doc;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(doc, m, std::regex("translate\\(([-0-9.]+) ([-0-9.]+)\\)")));
    // At exactly 90 degrees the baseline shift runs along x, so only y is compared, 1000 - 5 x 10
    // = 950. The 91 degree case takes the other branch: its shift still runs along y although the
    // text is turned.
    if (std::string(c.rotate) == "rotate(-90)") {
      EXPECT_NEAR(std::stod(m[2]), 950, 1e-9) << c.name;
    } else {
      EXPECT_NEAR(std::stod(m[1]), 50, 1e-9) << c.name;
      EXPECT_NEAR(std::stod(m[2]), 950 + c.dy, 1e-3) << c.name;
    }
  }
}

// For kind 0x60002 a backslash puts a bar over the character before it, and a tilde switches the
// bar on or off. In AB\C only B is barred, giving A~B~C; neighbouring barred characters share one
// pair of marks, and a bar reaching the end is not closed. A leading backslash has no character to
// bar and is dropped. Kind 0x60001 passes text through unchanged, as does a renderer that was
// never set up.
TEST(SvgRendererTest, BackslashOverbarsBecomeTildeMarks) {
  struct Case {
    int32_t kind;
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {0x60002, "R\\E\\S\\E\\T\\", "~RESET"},
      {0x60002, "A\\\\", "~A"},
      {0x60002, "AB\\C", "A~B~C"},
      {0x60002, "\\AB", "AB"},
      {0x60001, "~RST~N", "~RST~N"},
      {0x60001, "R\\S", "R\\S"},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.f.design->SetDesignKind(c.kind);
    qeSvgRenderer r;
    scene.Setup(r);
    EXPECT_STREQ(r.ConvertOverbarText(c.in), c.out) << c.in;
  }
  qeSvgRenderer unset;
  EXPECT_STREQ(unset.ConvertOverbarText("R\\S"), "R\\S");
}

// The dot at (30, 10) is where the net's two wires meet. Copying one wire leaves nothing to join,
// so no dot is written. Listing a net together with the group that holds it must not write the dot
// twice.
TEST(SvgRendererTest, CopiedDotsOnlyWhereTwoCopiedWiresMeet) {
  Scene scene;
  const auto& segments = scene.f.net->GetSegments();
  struct Case {
    const char* name;
    std::vector<qeObjCad*> objects;
    int circles;
  };
  const Case cases[] = {
      {"two segments meeting at the dot", {segments.GetAt(0), segments.GetAt(1)}, 1},
      {"one segment ending at the dot", {segments.GetAt(0)}, 0},
      {"the net alone and through its group", {scene.f.net, scene.f.group}, 1},
  };
  for (const Case& c : cases) {
    qeContainerLinear<qeObjCad*> list;
    for (qeObjCad* o : c.objects) list.AddTail(o);
    qeSvgRenderer r;
    scene.Setup(r);
    r.DrawSelection(&list);
    const std::string doc = r.GetSvgText().GetText();
    EXPECT_EQ(Count(doc, "<circle"), c.circles) << c.name << "\n" << doc;
    EXPECT_GE(Count(doc, "<line"), 1) << c.name;
  }
}

// Returns the first path up to the end of its line, or an empty string if there is none, so the
// checks on it cannot match text from other elements.
std::string PathOf(const std::string& doc) {
  const size_t at = doc.find("<path");
  return at == std::string::npos ? std::string() : doc.substr(at, doc.find('\n', at) - at);
}

TEST(SvgRendererTest, ShapeOutlinesAndHoles) {
  // Two vertices filled: an open path without fill.
  {
    Scene scene;
    qeSvgRenderer r;
    scene.Setup(r);
    qeGfxShape shape;
    auto* line = new qePolygon();
    line->AddPointXY(10, 10, false);
    line->AddPointXY(20, 20, false);
    line->UpdateBounds();
    shape.SetOutline(line);
    r.DrawShape(shape, true, qeColor(1, 1, 1), qeColor(2, 2, 2), r.GetTransform());
    const std::string path = PathOf(r.GetSvgText().GetText());
    EXPECT_EQ(path.find('Z'), std::string::npos) << path;
    EXPECT_NE(path.find("fill:none;"), std::string::npos) << path;
  }
  // A square hole half outside the copied area is cut at its border; a
  // circle hole given by its centre alone is written whole.
  {
    Scene scene;
    qeSvgRenderer r;
    // 40 x 40 units from the origin, 100 per unit.
    r.Setup(scene.f.design.get(), &scene.view, 4000, 4000, qePoint(), DesignToPixel(100, 4000));
    qeGfxShape shape;
    shape.SetOutline(qeTest::MakeRectPolygon(0, 0, 60, 30));
    shape.AddVoid(qeTest::MakeRectPolygon(35, 10, 55, 20));
    auto* centreOnly = new qePolygon();
    centreOnly->AddArcPoint(10, 15, 2);
    centreOnly->UpdateBounds();
    // Set after UpdateBounds so that it replaces the computed bounds: centre (10, 15) with radius
    // 2 spans (8, 13) to (12, 17).
    centreOnly->SetBounds(qeRect(8, 13, 12, 17));
    shape.AddVoid(centreOnly);
    r.DrawShape(shape, true, qeColor(1, 1, 1), qeColor(2, 2, 2), r.GetTransform());
    const std::string path = PathOf(r.GetSvgText().GetText());
    // The cull rectangle is the area grown by 3 %: x up to 41.2 units.
    EXPECT_NE(path.find("M3500.000, 2000.000 L4120.000000, 2000.000000"), std::string::npos)
        << path;
    // 5500 would be the hole's uncut right edge at x = 55.
    EXPECT_EQ(path.find("5500"), std::string::npos) << path;
    // The centre (10, 15) maps to (1000, 4000 - 1500 = 2500) and the radius to 200; the arc starts
    // 200 to the left of the centre.
    EXPECT_NE(path.find("M1000, 2500 m-200, 0 a200, 200 0 1 0 400, 0"), std::string::npos)
        << path;
    EXPECT_NE(path.find("fill-rule=\"evenodd\""), std::string::npos);
  }
}

// The corner is the wire's end minus the half-size on both axes. At scale 100 the end (10, 10)
// lies at (1000, 9000), so a half-size of 2 gives (998, 8998). At scale 400 it lies at (4000,
// 36000), and the limit of 8 gives (3992, 35992).
TEST(SvgRendererTest, SelectedWiresGetHandlesOfBoundedSize) {
  struct Case {
    double scale;
    int32_t kind;
    const char* corner;  // first corner of the handle at design (10, 10)
  };
  // Canvas 100 units high, the wire's end (10, 10); handle half-size trunc(trunc(s f) / 2) in 2 .. 8.
  const Case cases[] = {
      {100, 0x60001, "998.000,8998.000"},   // trunc(5 / 2) = 2
      {400, 0x60001, "3992.000,35992.000"}, // trunc(20 / 2) = 10, limited to 8
      {100, 0x60006, "995.000,8995.000"},   // trunc(10 / 2) = 5
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.f.design->SetDesignKind(c.kind);
    scene.f.net->GetSegments().GetAt(0)->SetFlags(qeObjCad::FLAG_SELECTED);
    qeSvgRenderer r;
    r.Setup(scene.f.design.get(), &scene.view, static_cast<int32_t>(100 * c.scale),
            static_cast<int32_t>(100 * c.scale), qePoint(),
            DesignToPixel(c.scale, static_cast<int32_t>(100 * c.scale)));
    r.DrawSheet();
    const std::string doc = r.GetSvgText().GetText();
    // One handle for each end of the single selected wire; the unselected wire gets none.
    EXPECT_EQ(Count(doc, "<polygon"), 2) << c.scale;
    EXPECT_NE(doc.find(std::string("points=\"") + c.corner), std::string::npos) << doc;
  }
}

}  // namespace
}  // namespace qeLibrary
