// Schematic sheets, selections, texts and the origin mark on the draw
// state, on the fixed-metrics text engine so that every pixel is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/qeRenderer.h"
#include "renderer_support.h"
#include "sheet_fixture.h"

using namespace qeLibrary;

namespace {

using qeTest::DesignToPixel;
using qeTest::RecordingEngine;
using qeTest::SheetFixture;

// Draws schematic sheets, selections, single texts and the origin mark into bitmaps and checks
// them by pixel colour and by the texts the recording engine saw. SheetScene joins the fixture,
// the view, the engine and the draw state; its Begin stores the transform that At and Near later
// use to find pixels, so Begin or Paint has to run before them. TextScene wraps such a scene
// around one label. Cases build a new scene each, so flags and colours set by one do not reach the
// next. Rgb packs a colour as 0xRRGGBB to compare with GetPixel.
uint32_t Rgb(const qeColor& c) {
  return (static_cast<uint32_t>(c.GetRed()) << 16) | (c.GetGreen() << 8) | c.GetBlue();
}

// The state is declared after the fixture, view and engine whose addresses it is given, so it is
// destroyed before them.
struct SheetScene {
  SheetFixture f;
  qeTest::FakeView view;
  RecordingEngine engine;
  qeRenderer state;
  qeTransform T;
  SheetScene() {
    for (uint32_t key = 0; key <= 12; ++key) view.display.SetLayerVisible(key, true);
    view.display.SetActiveSheet(f.sheet->GetNumber());
    // EdgeCases expects the wire of this net to be missing: its place at (30, 40) shows colour 9,
    // as does the hole in the selected shape.
    view.display.SetNetState("HID", 2);
    // 90 units at the default 10 pixels per unit fill the 900 pixel bitmap exactly.
    view.viewRect = qeRect(0, 0, 90, 90);
  }
  qeColor Color(uint32_t key) { return view.display.GetGeneralColors()->Lookup(key); }
  // A design point lands at ((x - ox) * scale, 900 - (y - oy) * scale): with the defaults (20, 10)
  // is pixel (200, 800). T has to stay the transform of the latest drawing, or At and Near read
  // the wrong place.
  void Begin(double scale = 10, double ox = 0, double oy = 0) {
    T = DesignToPixel(scale, 900, ox, oy);
    state.BeginSheet(f.design.get(), &view, qeRenderTarget::Own(&engine), 900, 900, qePoint(), T);
  }
  // The layer image of the sheet.
  void Paint(double scale = 10, double ox = 0, double oy = 0) {
    Begin(scale, ox, oy);
    state.DrawSheetBackground();
  }
  uint32_t At(const qePoint& design) const {
    const qePoint p = T.GetTransformedPoint(design);
    return state.GetPainter()->GetPixel(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
  }
  // Whether any pixel within d of the design point has the colour.
  bool Near(const qePoint& design, uint32_t rgb, int d = 2) const {
    // Searches a square, not a circle: d = 2 covers 5 x 5 pixels around the point. This suits
    // lines whose exact pixels a test does not want to fix.
    const qePoint p = T.GetTransformedPoint(design);
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx)
        if (state.GetPainter()->GetPixel(static_cast<int32_t>(p.x) + dx,
                                         static_cast<int32_t>(p.y) + dy) == rgb)
          return true;
    return false;
  }
  // Counts whole-string matches among all texts recorded so far, so a text drawn twice gives 2.
  int Outputs(const std::string& text) const {
    return static_cast<int>(std::count_if(engine.outputs.begin(), engine.outputs.end(),
                                          [&](const auto& o) { return o.text == text; }));
  }
};

TEST(SheetDrawing, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(SheetScene&)> check;
  };
  const Case cases[] = {
      {"a hidden group is missing while later objects draw",
       [](SheetScene& s) {
         s.f.shape->SetFlags(qeObjCad::FLAG_SELECTED);
         s.Paint();
         EXPECT_EQ(s.At({30, 40}), Rgb(s.Color(9)));                // hidden wire
         EXPECT_EQ(s.At({20, 10}), Rgb(s.Color(4)));                // N1 wire
         EXPECT_EQ(s.At({75, 75}), Rgb(s.state.GetSelectColor()));  // selected shape
         EXPECT_EQ(s.At({50, 60}), Rgb(s.Color(9)));                // its circle hole
       }},
      {"a selected text draws with switches 11 and 12 off",
       [](SheetScene& s) {
         s.f.text->SetFlags(qeObjCad::FLAG_SELECTED);
         s.view.display.SetLayerVisible(11, false);
         s.view.display.SetLayerVisible(12, false);
         s.Paint();
         EXPECT_EQ(s.Outputs("Hello"), 1);
         // Only the instance's own "U1" (a component property), not the free one.
         EXPECT_EQ(s.Outputs("U1"), 1);
       }},
      {"IN_PLACE in kind 0x60006 takes the Net colour",
       [](SheetScene& s) {
         // The lower-case name has to match as well; the next case keeps the symbol kind but
         // leaves the design kind alone and expects colour 2.
         s.f.design->SetDesignKind(0x60006);
         s.f.instance->symbolKind = 2;
         s.f.instance->symbolName = "in_place";
         s.Paint();
         EXPECT_TRUE(s.Near({15, 60}, Rgb(s.Color(4))));
       }},
      {"IN_PLACE in another kind takes the Component colour",
       [](SheetScene& s) {
         s.f.instance->symbolKind = 2;
         s.f.instance->symbolName = "IN_PLACE";
         s.Paint();
         EXPECT_TRUE(s.Near({15, 60}, Rgb(s.Color(2))));
         EXPECT_FALSE(s.Near({15, 60}, Rgb(s.Color(4))));
       }},
      {"an own text outside the view replaces the symbol text",
       [](SheetScene& s) {
         // The label goes far outside the 0 to 90 view and its box is updated to follow. Although
         // it cannot be seen, it still has to keep the symbol's "U?" from being drawn, while "SYM"
         // appears once.
         s.f.instance->GetLabels().GetAt(0)->position = qePoint(500, 500);
         s.f.instance->GetLabels().GetAt(0)->XUpdateBoundBox();
         s.Paint();
         EXPECT_EQ(s.Outputs("U?"), 0);
         EXPECT_EQ(s.Outputs("SYM"), 1);
       }},
      {"scheme 0 under white-to-grey",
       [](SheetScene& s) {
         s.view.display.ResetGeneralColors(1);
         // Begin and the drawing are called separately here, since Paint leaves no room to set the
         // switch between them.
         s.Begin();
         s.state.SetWhiteToGray(true);
         s.state.DrawSheetBackground();
         EXPECT_EQ(s.At({20, 10}), 0x800040u);  // Net (128, 0, 64)
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetScene scene;
    c.check(scene);
  }
}

// The handle is a square reaching `half` pixels from the pin's pixel (450, 450). For half = 8 the
// bottom edge (450, 458) and the top right corner (458, 442) have the select colour, and (450,
// 459), one pixel further down, does not.
TEST(SheetDrawing, PinHandlesBySizeAndNoneInACopy) {
  struct Case {
    const char* name;
    double scale;
    bool copy;
    int half;  // 0: no handle
  };
  const Case cases[] = {
      {"10 px per unit: raised to 2", 10, false, 2},
      {"400 px per unit: limited to 8", 400, false, 8},
      {"clipboard copy", 10, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetScene s;
    s.f.pin->SetFlags(qeObjCad::FLAG_SELECTED);
    // The pin's position (30, 60) at pixel (450, 450).
    s.Begin(c.scale, 30 - 450 / c.scale, 60 - 450 / c.scale);
    s.state.SetCopy(c.copy);
    // Full opacity, so that the handle's pixels can equal the select colour exactly instead of a
    // blend with the ground.
    s.state.GetPainter()->SetAlpha(255);
    s.state.DrawSchSheet(s.f.sheet);
    const uint32_t select = Rgb(s.state.GetSelectColor());
    const qePainterDC& dc = *s.state.GetPainter();
    if (c.half == 0) {
      // The same pixel that is the handle's bottom edge in the first case, which has the same
      // scale.
      EXPECT_NE(dc.GetPixel(450, 452), select);
      continue;
    }
    EXPECT_EQ(dc.GetPixel(450, 450 + c.half), select);
    EXPECT_EQ(dc.GetPixel(450 + c.half, 450 - c.half), select);
    EXPECT_NE(dc.GetPixel(450, 450 + c.half + 1), select);
  }
}

TEST(SheetDrawing, CopiedDotsOnlyWhereTwoCopiedWiresMeet) {
  struct Case {
    const char* name;
    int segments;
    bool dot;
  };
  const Case cases[] = {{"two segments meet at the dot", 2, true},
                        {"one segment ends at the dot", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetScene s;
    s.Begin();
    // On a white ground any other value at the probed pixel counts as painted.
    s.state.GetPainter()->Clear(255, 255, 255);
    s.state.SetCopy(true);
    qeContainerLinear<qeObjCad*> list;
    // The net itself is the same in both cases; just the number of its segments in the list
    // differs, and that has to decide about the dot.
    for (int i = 0; i < c.segments; ++i) list.AddTail(s.f.net->GetSegments().GetAt(i));
    s.state.DrawSchSelection(list);
    // Dot size 1 at 10 px: radius 5; 3 pixels below the corner only the
    // dot can paint.
    const bool painted = s.At({30, 9.7}) != 0xFFFFFFu;
    EXPECT_EQ(painted, c.dot);
  }
}

TEST(SheetDrawing, OriginSymbolPixels) {
  SheetScene s;
  qePainterDC painter(nullptr, 60, 60);
  // This ground reads back as 0x0A141E, distinct from the mark's black and white, so the checks
  // below can tell untouched pixels from painted ones.
  painter.Clear(10, 20, 30);
  s.T = DesignToPixel(10, 60);
  // Begin would use the scene's own 900 pixel target, so the state is started directly on the
  // small painter. With T, (3, 3) becomes (30, 60 - 30) = (30, 30).
  s.state.BeginSheet(s.f.design.get(), &s.view, qeRenderTarget::Supplied(&painter), 60, 60,
                     qePoint(), s.T);
  s.state.DrawOriginSymbol(3, 3);  // pixel (30, 30)
  EXPECT_EQ(painter.GetPixel(30, 30), 0xFFFFFFu);
  EXPECT_EQ(painter.GetPixel(31, 30), 0x000000u);
  EXPECT_EQ(painter.GetPixel(30, 28), 0x000000u);
  EXPECT_EQ(painter.GetPixel(31, 31), 0x000000u);
  EXPECT_EQ(painter.GetPixel(32, 31), 0xFFFFFFu);
  EXPECT_EQ(painter.GetPixel(38, 30), 0xFFFFFFu);
  EXPECT_EQ(painter.GetPixel(39, 30), 0x0A141Eu);
  EXPECT_EQ(painter.GetPixel(34, 34), 0x0A141Eu);
  // Drawing the mark leaves the supplied painter's current colour changed, with red at 255.
  EXPECT_EQ(painter.GetRed(), 255);
}

// ------------------------------------------------------------ texts

struct TextScene {
  // One label at (40, 40) with height 2, which is pixel (400, 500) and 20 pixels at the default
  // scale. The default justification 1 and 64 means left and bottom, so the text starts on that
  // pixel. The ground is cleared to black because the painted-pixel count takes each nonzero
  // pixel.
  SheetScene s;
  std::unique_ptr<qeSchLabel> label;
  explicit TextScene(const char* text, double angle = 0, int32_t h = 1, int32_t v = 64) {
    s.Begin();
    s.state.GetPainter()->Clear(0, 0, 0);
    label.reset(qeTest::MakeLabel(text, "", 40, 40, 2.0));
    label->angle = angle;
    label->hJustify = h;
    label->vJustify = v;
  }
  // The transform may differ from the one given to Begin; the tiny text test uses this to shrink
  // the label alone.
  void Draw(const qeTransform& T) { s.state.DrawSchText(label.get(), qeColor(255, 255, 255), T); }
  void Draw() { Draw(s.T); }
};

// Texts at 180, -180, 91 and 270 degrees are turned by half a circle, which swaps left (1) with
// right (4) and bottom (64) with top (16). At 180 the 20 x 20 box then ends at x 400 and hangs
// below y 500, so its bottom left is (380, 520).
TEST(SchematicText, DisplayAngleAndJustification) {
  struct Case {
    const char* name;
    double angle;
    int32_t h, v, mirror;
    int32_t shownAngle;
    int32_t x, y;  // where the text starts (bottom left of its box)
  };
  // 20 px high, "AB" 20 px wide, at pixel (400, 500).
  const Case cases[] = {
      {"0", 0, 1, 64, 0, 0, 400, 500},
      {"180 turns to 0, left becomes right, bottom top", 180, 1, 64, 0, 0, 380, 520},
      {"-180 turns like 180", -180, 1, 64, 0, 0, 380, 520},
      {"90 keeps", 90, 1, 64, 0, 90, 400, 500},
      {"270 turns to 90", 270, 4, 16, 0, 90, 400, 500},
      {"91 turns to 271", 91, 4, 16, 0, 271, 400, 500},
      {"mirror 1: top placed as bottom", 0, 1, 16, 1, 0, 400, 500},
      {"mirror 2: right placed as left", 0, 4, 64, 2, 0, 400, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextScene t("AB", c.angle, c.h, c.v);
    t.label->values[2] = c.mirror;
    t.Draw();
    ASSERT_EQ(t.s.engine.outputs.size(), 1u);
    EXPECT_EQ(t.s.engine.outputs[0].angle, c.shownAngle);
    EXPECT_EQ(t.s.engine.outputs[0].height, 20);
    // The start point is compared just for texts shown at 0 degrees; for the turned ones angle and
    // height are checked.
    if (c.shownAngle == 0) {
      EXPECT_EQ(t.s.engine.outputs[0].x, c.x);
      EXPECT_EQ(t.s.engine.outputs[0].y, c.y);
    }
  }
}

// The design kind picks the marker: in 0x60002 a backslash bars the character before it, in
// 0x60007 a percent sign and in 0x60001 a tilde switches the bar on and off, and 0x60006 keeps the
// text as it is. Runs index the shown text without markers, so "%RST%N" gives start 0, length 3. A
// backslash with no character before it, or a second one in a row, adds no run, and an open bar
// ends at the line break.
TEST(SchematicText, OverbarSplittingByDesignKind) {
  struct Case {
    int32_t kind;
    const char* text;
    const char* shown;
    std::vector<int32_t> runs;  // start, length pairs
  };
  const Case cases[] = {
      {0x60002, "R\\E\\S\\E\\T\\", "RESET", {0, 1, 1, 1, 2, 1, 3, 1, 4, 1}},
      {0x60002, "A\\\\", "A", {0, 1}},
      {0x60002, "\\AB", "AB", {}},
      {0x60007, "%RST%N", "RSTN", {0, 3}},
      {0x60007, "~RST~N", "~RST~N", {}},
      {0x60001, "~RST~N", "RSTN", {0, 3}},
      {0x60001, "A~BC\nDE", "ABC\nDE", {1, 2}},
      {0x60006, "~RST~N", "~RST~N", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SheetScene s;
    s.f.design->SetDesignKind(c.kind);
    s.Begin();
    qeContainerVector<int32_t> starts, lengths;
    EXPECT_STREQ(s.state.SplitOverbarText(c.text, starts, lengths), c.shown);
    std::vector<int32_t> runs;
    for (int32_t i = 0; i < starts.GetCount(); ++i) {
      runs.push_back(starts.GetAt(i));
      runs.push_back(lengths.GetAt(i));
    }
    EXPECT_EQ(runs, c.runs);
  }
}

int Painted(const qePainterDC& dc) { return qeTest::CountPainted(dc); }

TEST(SchematicText, BarsOnOneLineAtZeroOnlyAndTheBoxIsWrittenBack) {
  // At 0 degrees the bar over "BC" of "A~BC~D" runs along the top of the
  // box from 10 to 30 pixels after the start (10 px per character). The
  // fixed engine leaves the first column of every character cell empty, so
  // only the bar paints those columns.
  TextScene t("A~BC~D");
  t.Draw();
  const qePainterDC& dc = *t.s.state.GetPainter();
  const int top = 500 - 20;
  std::string row;
  // The row starts at x 398, so the unbroken part runs from 401 to 439. Columns 410, 420 and 430
  // are the empty first columns of "B", "C" and "D", closed here by the bar, while 400 before "A"
  // stays empty.
  for (int x = 398; x < 444; ++x) row += dc.GetPixel(x, top) != 0 ? '#' : '.';
  EXPECT_EQ(row, "...#######################################....");
  EXPECT_EQ(dc.GetPixel(410, top), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(420, top), 0xFFFFFFu);
  EXPECT_EQ(dc.GetPixel(400, top), 0u);
  TextScene plainRow("ABCD");
  plainRow.Draw();
  EXPECT_EQ(plainRow.s.state.GetPainter()->GetPixel(410, top), 0u);
  // The box: 40 x 20 pixels, 4 x 2 units from the position.
  const qeRect box = t.label->GetBoundBox();
  EXPECT_DOUBLE_EQ(box.x1, 40);
  EXPECT_DOUBLE_EQ(box.y1, 40);
  EXPECT_DOUBLE_EQ(box.x2, 44);
  EXPECT_DOUBLE_EQ(box.y2, 42);

  // At 45 degrees a single line gets no bar.
  TextScene marked("A~BC~D", 45);
  marked.Draw();
  TextScene plain("ABCD", 45);
  plain.Draw();
  // Equal counts show that neither a bar nor the tildes were painted.
  EXPECT_EQ(Painted(*marked.s.state.GetPainter()), Painted(*plain.s.state.GetPainter()));
}

TEST(SchematicText, TinyTextsBecomeTheirFrame) {
  TextScene t("AB");
  t.Draw(DesignToPixel(0.5, 900));  // 1 pixel high
  EXPECT_TRUE(t.s.engine.outputs.empty());
  EXPECT_GT(Painted(*t.s.state.GetPainter()), 0);
}

}  // namespace

namespace {

TEST(SchematicText, SeveralLinesTurnAboutThePositionWithBarsAndBox) {
  // Height 2 at 10 px per unit: an em of trunc(20 x 0.6) = 12 points, 16
  // pixels on the fixed engine (8 per character). Left and bottom aligned on
  // the position's pixel (400, 500).
  TextScene t("AB\nC~D~");
  t.Draw();
  const auto& out = t.s.engine.outputs;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text, "AB");
  EXPECT_EQ(out[0].x, 400);
  EXPECT_EQ(out[0].y, 484);
  EXPECT_EQ(out[0].height, 16);
  EXPECT_EQ(out[1].text, "CD");
  EXPECT_EQ(out[1].y, 500);
  // The bar over "D" along the top of the second line; none over "AB".
  const qePainterDC& dc = *t.s.state.GetPainter();
  // The second line fills rows 484 to 499, so 483 is the row just above it. "C" takes columns 400
  // to 407 and "D" 408 to 415, which puts 404 and 412 in their middles; 467 is the matching row
  // above the first line.
  EXPECT_NE(dc.GetPixel(412, 483), 0u);
  EXPECT_EQ(dc.GetPixel(404, 483), 0u);
  EXPECT_EQ(dc.GetPixel(404, 467), 0u);
  // The measured box (16 x 32 pixels) back in design units.
  const qeRect box = t.label->GetBoundBox();
  EXPECT_DOUBLE_EQ(box.x1, 40);
  EXPECT_DOUBLE_EQ(box.y1, 40);
  EXPECT_DOUBLE_EQ(box.x2, 41.6);
  // 32 pixels at 10 per unit are 3.2 units above 40; the tolerance absorbs rounding on the way
  // back from pixels.
  EXPECT_NEAR(box.y2, 43.2, 1e-9);

  // Unturned, the first line starts 16 pixels above the position. A quarter turn makes that offset
  // point left, from (400, 484) to (384, 500).
  TextScene up("AB\nCD", 90);
  up.Draw();
  ASSERT_EQ(up.s.engine.outputs.size(), 2u);
  EXPECT_EQ(up.s.engine.outputs[0].angle, 90);
  // Turned about (400, 500): the first line's corner moves to the right.
  EXPECT_EQ(up.s.engine.outputs[0].x, 384);
  EXPECT_EQ(up.s.engine.outputs[0].y, 500);
}

}  // namespace
