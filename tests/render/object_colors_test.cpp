// Object colours in the layer image and the overlay (net states, grey
// modes, Select, Hover and Highlight, colour modes), and what the selection
// pass files: whole nets, components and their outlines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "board_scene.h"
#include "model/qeCadPart.h"
#include "model/qeMgrObjCad.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"

using namespace qeLibrary;

namespace {

// These colours all differ, so the colour a case returns shows which source it came from: the
// layer, the net, or the select, highlight or hover slot.
const qeColor kLayer(200, 100, 50);
const qeColor kSelect(255, 255, 0);
const qeColor kHighlight(0, 255, 255);
const qeColor kHover(255, 0, 255);
const qeColor kNet(10, 20, 30);
const qeColor kWhite(255, 255, 255);

// The colour comes in by value, so the constants stay as they are. The grey is the library's own
// ToGray, so the cases check when grey is applied and not the grey formula itself; Blend below
// stands to the tint in the same way.
qeColor Grey(qeColor c) {
  c.ToGray();
  return c;
}
qeColor Blend(qeColor c, const qeColor& other, double t) {
  c.Blend(other, t);
  return c;
}

// One object of each kind on layer 1, all but the shape on net "A". The objects point at the net
// held in the scene itself, so a test can change the net's flags and see the effect on the
// segment, trace, via and pin.
struct ColorScene : qeTest::BoardScene {
  ColorScene() : qeTest::BoardScene({1, 2, 3, 4094}) {
    net.SetNetName("A");
    segment = new qeNetSeg();
    segment->SetLayer(1);
    segment->start = qePoint(10, 10);
    segment->end = qePoint(50, 10);
    segment->width = 2;
    // Both links to the net are needed: SetNetState and SetNetColor go by the name, while the
    // cases that flag the net object reach the segment through the pointer.
    segment->SetNetName("A");
    segment->SetNet(&net);
    board.AddChild(segment);
    trace = new qeNetTrace();
    trace->SetLayer(1);
    trace->SetNetName("A");
    trace->SetNet(&net);
    board.AddChild(trace);
    // The fill gets the name alone, which is enough for its one case, a net state set by name.
    fill = new qeNetFill();
    fill->SetLayer(1);
    fill->SetNetName("A");
    board.AddChild(fill);
    qeLibStack* stack = Stack({{1, Pad(6, 6)}, {4094, Pad(6, 6)}});
    via = Via(stack, 60, 60, "A");
    via->SetDesignNet(&net);
    comp = Component(Footprint(), 30, 60);
    pin = Pin(comp, stack, 30, 60, "A");
    pin->SetDesignNet(&net);
    // On no net, so only its own flags and its layer decide its colour. The print test reads a
    // pixel inside this box.
    shape = qeTest::FilledBox(1, 70, 70, 80, 80);
    board.AddChild(shape);
    Ready();
    Display().SetColor(1, QE_CLASS_LAYER, kLayer);
    Display().SetColor(1, 5, kLayer);  // "Pin Top"
    // Slots 3, 4 and 8 of layer 1 are where the cases expect the select, highlight and hover
    // colours to be looked up.
    Display().SetColor(1, 3, kSelect);
    Display().SetColor(1, 4, kHighlight);
    Display().SetColor(1, 8, kHover);
  }
  qeCadNet net;
  qeNetSeg* segment;
  qeNetTrace* trace;
  qeNetFill* fill;
  qeInstVia* via;
  qeInstComp* comp;
  qeInstPin* pin;
  qePcbShape* shape;
};

}  // namespace

TEST(ObjectColors, BothPassesAndTheColourModes) {
  // The objects exist only once a scene is built, so a case holds functions that take the scene
  // rather than pointers. When drawn is false the expected colour is not looked at.
  struct Case {
    const char* name;
    bool overlay;
    std::function<void(ColorScene&)> setUp;
    std::function<const qeObjCad*(ColorScene&)> object;
    bool drawn;
    qeColor expected;
  };
  auto seg = [](ColorScene& s) -> const qeObjCad* { return s.segment; };
  auto shp = [](ColorScene& s) -> const qeObjCad* { return s.shape; };
  auto none = [](ColorScene&) {};
  auto grey = [](ColorScene& s) { s.Display().SetOption(QE_OPT_GRAYSCALE, 1); };
  const Case cases[] = {
      {"layer colour", false, none, seg, true, kLayer},
      {"net state 2 hides a segment", false, [](ColorScene& s) { s.Display().SetNetState("A", 2); }, seg, false, {}},
      {"net state 2 hides a trace",
       false,
       [](ColorScene& s) { s.Display().SetNetState("A", 2); },
       [](ColorScene& s) -> const qeObjCad* { return s.trace; },
       false,
       {}},
      {"net state 2 hides a fill",
       false,
       [](ColorScene& s) { s.Display().SetNetState("A", 2); },
       [](ColorScene& s) -> const qeObjCad* { return s.fill; },
       false,
       {}},
      {"net state 2 hides a via",
       false,
       [](ColorScene& s) { s.Display().SetNetState("A", 2); },
       [](ColorScene& s) -> const qeObjCad* { return s.via; },
       false,
       {}},
      {"net state 2 hides a pin",
       false,
       [](ColorScene& s) { s.Display().SetNetState("A", 2); },
       [](ColorScene& s) -> const qeObjCad* { return s.pin; },
       false,
       {}},
      {"net state 1 without colour falls back", false, [](ColorScene& s) { s.Display().SetNetState("A", 1); }, seg,
       true, kLayer},
      {"net state 1 with its colour", false,
       [](ColorScene& s) {
         // State 1 uses a net colour only if one has been set; the case before, without one, gets
         // the layer's colour.
         s.Display().SetNetState("A", 1);
         s.Display().SetNetColor("A", kNet);
       },
       seg, true, kNet},
      {"grayscale view greys the layer image", false, grey, seg, true, Grey(kLayer)},
      {"overlay: highlighted object keeps its colour in grey", true,
       [](ColorScene& s) {
         // Under grey the highlighted object is told apart by keeping its layer colour, not by
         // taking the highlight colour as it does in the next case.
         s.Display().SetOption(QE_OPT_GRAYSCALE, 1);
         s.segment->SetFlags(qeObjCad::FLAG_HIGHLIGHTED);
       },
       seg, true, kLayer},
      {"overlay: highlighted object without grey", true,
       [](ColorScene& s) { s.segment->SetFlags(qeObjCad::FLAG_HIGHLIGHTED); }, seg, true, kHighlight},
      {"overlay: plain object greyed", true, grey, seg, true, Grey(kLayer)},
      {"overlay: selected segment of a highlighted net", true,
       [](ColorScene& s) {
         // The segment's own selection wins over the highlight of its net.
         s.segment->SetFlags(qeObjCad::FLAG_SELECTED);
         s.net.SetFlags(qeObjCad::FLAG_HIGHLIGHTED);
       },
       seg, true, kSelect},
      {"overlay: the same with a grey mode", true,
       [](ColorScene& s) {
         // The same flags as in the case before, but with grey on the result is the layer colour
         // tinted with the highlight, and the select colour is not used.
         s.Display().SetOption(QE_OPT_GRAYSCALE, 1);
         s.segment->SetFlags(qeObjCad::FLAG_SELECTED);
         s.net.SetFlags(qeObjCad::FLAG_HIGHLIGHTED);
       },
       seg, true, Blend(kLayer, kHighlight, 0.3)},
      {"overlay: pin of a selected net", true, [](ColorScene& s) { s.net.SetFlags(qeObjCad::FLAG_SELECTED); },
       [](ColorScene& s) -> const qeObjCad* { return s.pin; }, true, kSelect},
      {"overlay: selected and highlighted shape is tinted", true,
       [](ColorScene& s) { s.shape->SetFlags(qeObjCad::FLAG_SELECTED | qeObjCad::FLAG_HIGHLIGHTED); }, shp, true,
       Blend(kLayer, kHighlight, 0.3)},
      {"overlay: hovered segment", true, [](ColorScene& s) { s.segment->SetFlags(16); }, seg, true, kHover},
      {"colour mode 2 turns colours black", false, [](ColorScene& s) { s.state.SetColorMode(2); }, seg, true,
       qeColor(0, 0, 0)},
      {"colour mode 2 keeps white", false,
       [](ColorScene& s) {
         s.state.SetColorMode(2);
         s.Display().SetColor(1, QE_CLASS_LAYER, kWhite);
       },
       seg, true, kWhite},
      {"white to grey", false,
       [](ColorScene& s) {
         // Mode 2 alone leaves white as it is, as the case before shows; this switch turns it into
         // 205 grey instead.
         s.state.SetColorMode(2);
         s.state.SetWhiteToGray(true);
         s.Display().SetColor(1, QE_CLASS_LAYER, kWhite);
       },
       seg, true, qeColor(205, 205, 205)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, as setUp changes flags, options and net states that would
    // otherwise carry over.
    ColorScene scene;
    scene.Begin(c.overlay);
    // This runs after Begin, so the colour has to follow the flags, options and modes as they
    // stand when it is asked for.
    c.setUp(scene);
    qeColor color;
    const bool drawn = scene.state.GetObjectColor(c.object(scene), 1, color);
    EXPECT_EQ(drawn, c.drawn);
    if (drawn) {
      // The mask drops the top byte, so only red, green and blue are compared.
      EXPECT_EQ(color.GetValue() & 0xFFFFFF, c.expected.GetValue() & 0xFFFFFF) << std::hex << color.GetValue();
    }
  }
}

TEST(SelectionPass, ASelectedNetFilesItsTracesPinsAndVias) {
  ColorScene scene;
  // It gets the same points and box as the net's own trace, so the net is the only reason for it
  // to stay out of the pass.
  auto* other = new qeNetTrace();
  other->SetLayer(1);
  other->SetNetName("B");
  scene.board.AddChild(other);
  for (qeNetTrace* t : {scene.trace, other}) {
    t->AddPoint(qePoint(5, 30), true);
    t->AddPoint(qePoint(90, 30), true);
    t->SetBoundBox(qeRect(5, 29, 90, 31));
  }
  scene.Update();
  // Only the net object is selected; its trace, via and pin must be found through it.
  scene.board.GetSelectionManager().SetObjectMode(&scene.net, true, 1);
  scene.Begin(true);
  scene.state.DrawSelectionPass();
  EXPECT_EQ(scene.Filed(scene.trace), 1);
  EXPECT_EQ(scene.Filed(other), 0);
  int vias = 0, pins = 0;
  for (const qeDrawPackage* p : scene.Packages()) {
    // A pad is filed as the library pad with the via or pin as its instance, so the first instance
    // tells which one the package stands for.
    if (p->object->GetTypeCode() != QE_TYPE_LIBPAD) continue;
    EXPECT_EQ(p->GetColor().GetValue() & 0xFFFFFF, kSelect.GetValue() & 0xFFFFFF);
    // Keys of selected objects are offset by 1000; the highlighted ones in the next test are
    // offset by 3000.
    vias += p->instances.GetAt(0) == scene.via && p->key == 93 + 1000;
    pins += p->instances.GetAt(0) == scene.pin && p->key == 92 + 1000;
  }
  EXPECT_GE(vias, 1);
  EXPECT_GE(pins, 1);
  EXPECT_EQ(scene.state.GetListFill(94 + 1000), 1);
  // The net is a member of ColorScene and is destroyed before the base class, so its selection is
  // dropped while it still exists.
  scene.board.GetSelectionManager().ClearSelection();
}

TEST(SelectionPass, ComponentsAndZeroLengthSegments) {
  ColorScene scene;
  qeLibComp* footprint = scene.Footprint();
  qePcbShape* outline = qeTest::FilledBox(0x1000D001, -8, -8, 8, 8);
  footprint->AddChild(outline);
  // A pad on layer 1 only, so the highlighted pin must be filed exactly once below.
  qeLibStack* stack = scene.Stack({{1, scene.Pad(4, 4)}});
  // Both components share one footprint and so one outline object; only the package's owner shows
  // whose outline was filed.
  qeInstComp* lit = scene.Component(footprint, 20, 20);
  qeInstPin* litPin = scene.Pin(lit, stack, 20, 20);
  qeInstComp* picked = scene.Component(footprint, 70, 20);
  scene.Pin(picked, stack, 70, 20);
  auto* dot = new qeNetSeg();
  dot->SetLayer(1);
  // Start and end coincide: though selected, this segment must leave nothing in the pass.
  dot->start = dot->end = qePoint(40, 40);
  dot->width = 2;
  scene.board.AddChild(dot);
  scene.Update();
  qeMgrObjCad& lists = scene.board.GetSelectionManager();
  // Mode 2 highlights and mode 1 selects.
  lists.SetObjectMode(lit, true, 2);
  lists.SetObjectMode(picked, true, 1);
  lists.SetObjectMode(dot, true, 1);
  scene.Begin(true);
  scene.state.DrawSelectionPass();
  // Only the selected component has its outline in the overlay; the
  // highlighted one has its pins.
  ASSERT_EQ(scene.state.GetListFill(1000), 1);
  EXPECT_EQ(scene.state.GetPackage(1000, 0)->object, outline);
  EXPECT_EQ(scene.state.GetPackage(1000, 0)->owner, picked);
  EXPECT_EQ(scene.state.GetListFill(3000), 0);
  int litPads = 0;
  for (const qeDrawPackage* p : scene.Packages())
    litPads += p->object->GetTypeCode() == QE_TYPE_LIBPAD && p->instances.GetAt(0) == litPin && p->key == 92 + 3000;
  EXPECT_EQ(litPads, 1);
  EXPECT_EQ(scene.Filed(dot), 0);
  lists.ClearMode(1);
  lists.ClearMode(2);
}

// The page is white: what the screen shows white (the board outline) or
// nearly so prints black in every colour mode, the silk's light grey and
// other pale colours darker, dark colours as they are, and the view's own
// colours are left as they were.
TEST(PrintPass, PaleColoursPrintDarkOnThePaper) {
  struct Case {
    const char* name;
    qeColor layer;
    int32_t mode;
    qeColor printed;
  };
  const qeColor black(0, 0, 0);
  // Darkening keeps the hue roughly: pale yellow 219, 219, 112 becomes 85, 85, 43, each channel
  // about 0.39 of what it was. White in grayscale becomes grey 196 first and so ends at 80 instead
  // of black.
  const Case cases[] = {
      {"white, colour", kWhite, qeRenderer::kColorAsConfigured, black},
      {"near white, colour", qeColor(230, 232, 240), qeRenderer::kColorAsConfigured, black},
      {"white, grayscale (grey 196 first)", kWhite, qeRenderer::kColorGray, qeColor(80, 80, 80)},
      {"white, black and white", kWhite, qeRenderer::kColorBlackAndWhite, black},
      {"silk grey, colour", qeColor(192, 192, 192), qeRenderer::kColorAsConfigured, qeColor(80, 80, 80)},
      {"pale yellow, colour", qeColor(219, 219, 112), qeRenderer::kColorAsConfigured, qeColor(85, 85, 43)},
      {"a darker colour, colour", kLayer, qeRenderer::kColorAsConfigured, kLayer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorScene scene;
    scene.Display().SetColor(1, QE_CLASS_LAYER, c.layer);
    scene.Begin();
    scene.state.SetColorMode(c.mode);
    // The paper has to be white before the pass, as translucent colours let it show through and
    // the expected value counts on 255 beneath.
    scene.state.GetPainter()->Clear(255, 255, 255);
    qeContainerVector<int32_t> page;
    page.Add(1);
    scene.state.DrawPrintPass(page);
    // Inside the filled box at (70, 70) - (80, 80), blended over the paper
    // as the painter blends (alpha 0xCC, opaque in black and white).
    const double a = c.mode == qeRenderer::kColorBlackAndWhite ? 1.0 : 0.8;
    // At 0.8 a printed 80 gives 80 x 0.8 + 255 x 0.2 = 115, and black gives 51, not 0.
    const auto over = [a](int v) { return static_cast<uint32_t>(std::lround(v * a + 255 * (1 - a))); };
    const uint32_t expected = over(c.printed.GetRed()) << 16 | over(c.printed.GetGreen()) << 8 |
                              over(c.printed.GetBlue());
    // Pixel rows run down while the board's y runs up, so the box's middle at (75, 75) is read in
    // row 25.
    const uint32_t inside = scene.state.GetPainter()->GetPixel(75, 25);
    // One step of tolerance per channel, since the painter truncates its blend where the expected
    // value is rounded.
    EXPECT_NEAR(static_cast<int>(inside >> 16), static_cast<int>(expected >> 16), 1) << std::hex << inside;
    EXPECT_NEAR(static_cast<int>(inside >> 8 & 0xFF), static_cast<int>(expected >> 8 & 0xFF), 1) << std::hex << inside;
    EXPECT_NEAR(static_cast<int>(inside & 0xFF), static_cast<int>(expected & 0xFF), 1) << std::hex << inside;
    // Off the page the colour is the screen's again.
    scene.state.SetColorMode(qeRenderer::kColorAsConfigured);
    // The grey and black modes would change the answer themselves; with the mode set back, a
    // difference can only be darkening left behind by the print pass.
    qeColor color;
    ASSERT_TRUE(scene.state.GetObjectColor(scene.shape, 1, color));
    EXPECT_EQ(color.GetValue() & 0xFFFFFF, c.layer.GetValue() & 0xFFFFFF);
  }
}
