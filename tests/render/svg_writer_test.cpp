/*
 * Tests an SVG writer by drawing with it and comparing the text it produces. A test either sets up
 * a Doc, whose constructor writes the document head, and checks the fragment added after it, or
 * calls WriteSample, which draws one fixed picture that must match a golden file and must not
 * change with the locale. Elements are accepted only after BeginDocument, and path calls must run
 * in the order BeginPath, AddSubpath, EndPath. Static helpers of the writer, such as the style
 * string and the character widths, are checked directly. Some documents also go through
 * ExpectSvgReadable, so their text is checked as SVG and not just as a string.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "geometry/qePolygon.h"
#include "render/qeSvgWriter.h"
#include "render/svg_readers.h"

namespace qeLibrary {
namespace {

// A writer whose head is written; Body() is what came after the head.
struct Doc {
  qeSvgWriter writer;
  size_t head = 0;
  // The size texts are set before BeginDocument, so they are in place when the head is written.
  // The length recorded afterwards is the offset at which Body() cuts.
  Doc() {
    writer.widthText = "300";
    writer.heightText = "200";
    writer.BeginDocument();
    head = writer.GetText().size();
  }
  // Relies on the writer only appending: if the head changed after construction, the recorded
  // offset would cut in the wrong place.
  std::string Body() const { return writer.GetText().substr(head); }
};

qeContainerVector<qePoint> Points(std::initializer_list<qePoint> list) {
  qeContainerVector<qePoint> v;
  for (const qePoint& p : list) v.Add(p);
  return v;
}

qePolygon Poly(std::initializer_list<qePoint> list) {
  qePolygon p;
  for (const qePoint& v : list) p.AddPoint(v, false);
  return p;
}

// The bytes are alpha, blue, green, red from the highest down. 0xCC0000FF is therefore red 255
// with alpha 204/255 = 0.8, and 0x8000FF00 is green 255 with alpha 128/255, written as 0.5.
const qeColor kRed(0xCC0000FFu);
const qeColor kBlue(0xFFFF0000u);
const qeColor kGreen(0x8000FF00u);

// Binary mode keeps line endings as stored, which a byte-for-byte comparison needs. A file that
// cannot be opened gives an empty string, so the caller sees a mismatch and no separate error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every kind of element once, in a fixed order.
std::string WriteSample() {
  // The golden file depends on each value and on the order of the calls below. Changing either
  // means the golden file has to change with it.
  qeSvgWriter w;
  w.widthText = "300";
  w.heightText = "200";
  w.transform.Scale(4.0);
  w.BeginDocument();
  w.AddBackground(&kGreen);
  // The negative radius is deliberate input: it must come out as r="5.000", which the locale test
  // looks for.
  w.AddCircle(10.12345, 20.5, -5, &kRed, &kBlue, 1.5);
  w.AddLine(1, 2, 30.0005, 40, &kRed, nullptr, 0);
  // Five points, one more than a quad has, so the golden text also fixes how the surplus point
  // (99,99) is treated.
  auto quad = Points({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {99, 99}});
  w.AddQuad(&quad, &kRed, &kRed);
  qePolygon line = Poly({{5, 5}, {50, 5}, {50, 50}});
  w.AddPolyline(&line, &kBlue);
  w.AddText("R&D <top>", 12, "Ignored", 1, 64, nullptr, &kBlue, qePoint(100, 100), 0);
  w.AddText("~RESET~N", 10, "", 2, 32, nullptr, &kRed, qePoint(150, 50), 90);
  // The text is given as single bytes: 0xE9 and 0x80 are expected as the references &#233; and
  // &#8364;, not as raw bytes.
  w.AddText("caf\xE9 \x80", 8, "", 4, 16, nullptr, &kRed, qePoint(200, 150), 45.7);
  // A square with one rounded corner, cut by a circle and a triangle.
  qePolygon outline = Poly({{20, 20}, {120, 20}, {120, 100}, {100, 100, 0, -20}, {100, 120},
                            {20, 120}});
  // The vertex (100,100) with a nonzero last value is an arc's centre, not a corner: the outline
  // runs from (120,100) around it to (100,120) with radius 20.
  w.BeginPath(&outline, true);
  auto circle = Points({{50, 70}, {60, 70, 0, 10}, {70, 70}});
  w.AddSubpath(&circle, 3, true, true);
  auto triangle = Points({{80, 40}, {100, 40}, {90, 60}});
  w.AddSubpath(&triangle, 3, false, true);
  w.EndPath(&kBlue, &kRed, 2);
  return std::string(w.GetDocument().GetText());
}

TEST(SvgWriterTest, SampleDocumentMatchesGoldenAndReadsBack) {
  const std::string doc = WriteSample();
  const std::string golden = ReadFile(std::string(NORVANE_TEST_DATA) + "/svg/writer_golden.svg");
  EXPECT_EQ(doc, golden);
  test::ExpectSvgReadable(doc, "svg_writer_sample");
}

TEST(SvgWriterTest, NumbersIgnoreTheDecimalCommaOfTheLocale) {
  const std::string before = WriteSample();
  // With a null locale, setlocale only reports the current one. The name is copied on the next
  // line because later setlocale calls may overwrite the returned storage.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  // Two spellings are tried because systems name the locale differently. A failed call leaves the
  // locale as it was, so the skip has nothing to restore.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
    GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::string under = WriteSample();
  // Restored before the expectations, so that the tests that follow run in the earlier locale
  // whatever the outcome here.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(under, before);
  // Equality alone would also hold if both runs wrote a comma, so the decimal point itself is
  // looked for.
  EXPECT_NE(under.find("r=\"5.000\""), std::string::npos);
}

TEST(SvgWriterTest, StyleCombinesStrokeFillAndWidth) {
  struct Case {
    const char* name;
    const qeColor* stroke;
    const qeColor* fill;
    double width;
    const char* expected;
  };
  // A null stroke is left out altogether, while a null fill is spelled out as fill:none, since SVG
  // would otherwise fill in black. Width 0 writes no stroke-width.
  const Case cases[] = {
      {"nothing", nullptr, nullptr, 0, "style=\"fill:none;\""},
      {"stroke 0xCC", &kRed, nullptr, 0,
       "style=\"stroke:rgb(255,0,0);stroke-opacity:0.8;fill:none;\""},
      {"fill opaque", nullptr, &kBlue, 0, "style=\"fill:rgb(0,0,255);fill-opacity:1.0;\""},
      {"both with width", &kGreen, &kBlue, 2.5,
       "style=\"stroke:rgb(0,255,0);stroke-opacity:0.5;fill:rgb(0,0,255);fill-opacity:1.0;"
       "stroke-width:2.500000;\""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(qeSvgWriter::MakeStyle(c.stroke, c.fill, c.width), c.expected) << c.name;
}

TEST(SvgWriterTest, BackgroundIsAlwaysOpaque) {
  Doc d;
  // kGreen has alpha 0x80, yet the expected opacity is 1.0: the background drops the alpha that
  // MakeStyle would write as 0.5.
  d.writer.AddBackground(&kGreen);
  EXPECT_EQ(d.Body(),
            "\t<rect  width=\"100%\" height=\"100%\" style=\"fill:rgb(0,255,0);fill-opacity:1.0;\" "
            "/>\n");
  Doc none;
  none.writer.AddBackground(nullptr);
  EXPECT_EQ(none.Body(), "");
}

TEST(SvgWriterTest, ElementsNeedABegunDocumentAndFiniteNumbers) {
  qeSvgWriter fresh;
  fresh.AddCircle(1, 2, 3, &kRed, nullptr, 0);
  fresh.AddLine(1, 2, 3, 4, &kRed, nullptr, 0);
  fresh.AddText("x", 10, "", 1, 64, nullptr, &kRed, qePoint(0, 0), 0);
  EXPECT_EQ(fresh.GetText(), "");
  // Without a begun document there is nothing to close, so not even an end tag may appear.
  EXPECT_EQ(std::string(fresh.GetDocument().GetText()), "");

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One document takes the whole run of refused calls. A single check for an empty body at the end
  // then covers them, but does not tell which call wrote something.
  Doc d;
  d.writer.AddCircle(nan, 2, 3, &kRed, nullptr, 0);
  d.writer.AddLine(1, inf, 3, 4, &kRed, nullptr, 0);
  d.writer.AddLine(1, 2, 3, 4, &kRed, nullptr, nan);
  d.writer.AddText("x", 10, "", 1, 64, nullptr, &kRed, qePoint(0, nan), 0);
  d.writer.AddText("x", 10, "", 1, 64, nullptr, &kRed, qePoint(0, 0), inf);
  auto quad = Points({{0, 0}, {0, inf}, {1, 1}, {1, 0}});
  d.writer.AddQuad(&quad, &kRed, &kRed);
  qePolygon path = Poly({{0, 0}, {nan, 1}});
  d.writer.BeginPath(&path, true);
  // One bad vertex refuses the entire path, and the writer must not be left waiting for an
  // EndPath.
  EXPECT_FALSE(d.writer.IsPathOpen());
  // Texts under one pixel and quads of fewer than four points.
  d.writer.AddText("x", 0, "", 1, 64, nullptr, &kRed, qePoint(0, 0), 0);
  auto three = Points({{0, 0}, {0, 1}, {1, 1}});
  d.writer.AddQuad(&three, &kRed, &kRed);
  d.writer.AddQuad(nullptr, &kRed, &kRed);
  d.writer.AddPolyline(nullptr, &kRed);
  EXPECT_EQ(d.Body(), "");
}

TEST(SvgWriterTest, CircleRadiusIsAbsoluteAndCentreRounded) {
  Doc d;
  // 1.23456 rounds to 1.235. -0.0004 rounds to zero but keeps its sign, so "-0.000" is the
  // expected text.
  d.writer.AddCircle(1.23456, -0.0004, -5, nullptr, &kRed, 0);
  EXPECT_NE(d.Body().find("cx=\"1.235\" cy=\"-0.000\" r=\"5.000\""), std::string::npos)
      << d.Body();
}

// The text element alone (after any bar lines).
std::string TextElement(const std::string& body) {
  size_t at = body.find("\t<text");
  return at == std::string::npos ? std::string() : body.substr(at);
}

TEST(SvgWriterTest, TextContentIsEscapedAndKeptWellFormed) {
  struct Case {
    const char* name;
    const char* text;
    const char* content;  // between > and </text>; null: no element
  };
  // Some literals are split, as in "\x7f" "d", because a hex escape takes in every hex digit after
  // it and would swallow the letter. "&amp;" is plain text here, so its ampersand is escaped
  // again.
  const Case cases[] = {
      {"markup", "a&b<c>d", "a&amp;b&lt;c&gt;d"},
      {"entity escaped once", "&amp;", "&amp;amp;"},
      {"tab and line feed kept, other controls dropped", "a\tb\nc\x01\x1b\x7f" "d",
       "a\tb\ncd"},
      {"code page references", "\x80\xE9\xFF", "&#8364;&#233;&#255;"},
      {"undefined bytes dropped", "a\x81\x8D\x8F\x90\x9D" "b", "ab"},
      {"only tildes", "~~~", nullptr},
      {"empty", "", nullptr},
  };
  std::string all;
  Doc doc;
  for (const Case& c : cases) {
    Doc d;
    d.writer.AddText(c.text, 10, "", 1, 64, nullptr, &kRed, qePoint(5, 5), 0);
    // The same text also goes into the shared document, so that the read-back at the end covers
    // the cases together in one file.
    doc.writer.AddText(c.text, 10, "", 1, 64, nullptr, &kRed, qePoint(5, 5), 0);
    const std::string element = TextElement(d.Body());
    if (c.content == nullptr) {
      EXPECT_EQ(d.Body(), "") << c.name;
      continue;
    }
    // The first '>' ends the start tag, since any '>' in the content is escaped. The content lies
    // between it and the last end tag.
    const size_t open = element.find('>');
    const size_t close = element.rfind("</text>");
    ASSERT_NE(close, std::string::npos) << c.name;
    EXPECT_EQ(element.substr(open + 1, close - open - 1), c.content) << c.name;
  }
  test::ExpectSvgReadable(std::string(doc.writer.GetDocument().GetText()), "svg_writer_texts");
}

// Horizontal justification leaves the position alone and sets text-anchor. The vertical shift goes
// to y, or to x at 90 degrees: top justified, 100 + 10 - 1.8 = 108.2. The angle loses its fraction
// and changes sign, because positive SVG rotation turns clockwise: 45.9 becomes rotate(-45).
TEST(SvgWriterTest, TextPlacementByJustificationAndAngle) {
  struct Case {
    const char* name;
    int hJust, vJust;
    double angle;
    const char* expected;  // anchor and transform attributes as written
  };
  // Size 10: d = 1.8; the baseline shifts by -d, s - d or s/2 - d.
  const Case cases[] = {
      {"bottom left", 1, 64, 0, "  transform=\"translate(100.000 198.200) \""},
      {"top right", 4, 16, 0,
       "text-anchor=\"end\"  transform=\"translate(100.000 208.200) \""},
      {"middle centre", 2, 32, 0,
       "text-anchor=\"middle\"  transform=\"translate(100.000 203.200) \""},
      {"upwards shifts x", 1, 16, 90,
       "  transform=\"translate(108.200 200.000) rotate(-90) \""},
      {"turned 45.9", 1, 64, 45.9,
       "  transform=\"translate(100.000 198.200) rotate(-45) \""},
  };
  for (const Case& c : cases) {
    Doc d;
    d.writer.AddText("T", 10, "", c.hJust, c.vJust, nullptr, &kRed, qePoint(100, 200), c.angle);
    EXPECT_NE(d.Body().find(c.expected), std::string::npos) << c.name << "\n" << d.Body();
  }
}

// The x1, x2 and y1 of the first line element of the body.
struct Bar {
  // NaN fails any EXPECT_NEAR, so a body without a bar line shows up as a failure and not as a bar
  // at zero.
  double x1 = NAN, x2 = NAN, y = NAN;
};
Bar FirstBar(const std::string& body) {
  Bar bar;
  size_t at = body.find("<line");
  if (at == std::string::npos) return bar;
  // Searches from the line element onwards, so attributes of earlier elements are not picked up.
  // stod stops at the closing quote.
  auto value = [&](const char* name) {
    size_t p = body.find(name, at);
    return std::stod(body.substr(p + std::string(name).size()));
  };
  bar.x1 = value("x1=\"");
  bar.x2 = value("x2=\"");
  bar.y = value("y1=\"");
  return bar;
}

TEST(SvgWriterTest, OverbarMarksBecomeBarLines) {
  // At size 100 the widths are the table's percentages. R 72.3, S 66.8,
  // T 61.1, N 72.3, A 66.8.
  struct Case {
    const char* name;
    const char* text;
    int hJust;
    double x1, x2;  // relative to the anchor (100)
    const char* shown;
  };
  // "~RST" spans 72.3 + 66.8 + 61.1 = 200.2. In "~R~S~T" the bar ends at the second tilde, after
  // 72.3. In "AR~ST" it starts after A and R, at 66.8 + 72.3 = 139.1, and runs 127.9 further.
  // Centred text puts half of 200.2 on either side of the anchor.
  const Case cases[] = {
      {"leading tilde, no second: whole text", "~RST", 1, 0, 200.2, ">RST<"},
      {"leading tilde to the next tilde", "~RST~N", 1, 0, 200.2, ">RSTN<"},
      {"later tildes only removed", "~R~S~T", 1, 0, 72.3, ">RST<"},
      {"single tilde: the rest, after the prefix", "AR~ST", 1, 139.1, 139.1 + 127.9, ">ARST<"},
      {"right justified", "~RST", 4, -20.02, -200.2, ">RST<"},
      {"centred", "~RST", 2, -100.1, 100.1, ">RST<"},
      {"bytes outside the table have no width", "~R\xE9S", 1, 0, 72.3 + 66.8, ">R&#233;S<"},
  };
  for (const Case& c : cases) {
    Doc d;
    d.writer.AddText(c.text, 100, "", c.hJust, 64, nullptr, &kRed, qePoint(100, 500), 0);
    const Bar bar = FirstBar(d.Body());
    EXPECT_NEAR(bar.x1, 100 + c.x1, 1e-3) << c.name;
    EXPECT_NEAR(bar.x2, 100 + c.x2, 1e-3) << c.name;
    // Bottom justified: y' = 500 - 18, bar at y' - s.
    EXPECT_NEAR(bar.y, 482 - 100, 1e-3) << c.name;
    EXPECT_NE(d.Body().find(c.shown), std::string::npos) << c.name << "\n" << d.Body();
    EXPECT_EQ(d.Body().find('~'), std::string::npos) << c.name;
  }
  Doc plain;
  plain.writer.AddText("RST", 100, "", 1, 64, nullptr, &kRed, qePoint(100, 500), 0);
  EXPECT_EQ(plain.Body().find("<line"), std::string::npos);
}

TEST(SvgWriterTest, GetDocumentClosesOnce) {
  Doc d;
  d.writer.AddLine(0, 0, 1, 1, &kRed, nullptr, 0);
  const std::string first = d.writer.GetDocument().GetText();
  const std::string second = d.writer.GetDocument().GetText();
  EXPECT_EQ(first, second);
  // The end tag with its line feed is 7 characters, so its first occurrence must be the very end
  // of the text. The next check rules out a second tag.
  EXPECT_EQ(first.find("</svg>\n"), first.size() - 7);
  EXPECT_EQ(first.find("</svg>"), first.rfind("</svg>"));
}

TEST(SvgWriterTest, CharacterWidthTable) {
  struct Case {
    unsigned char c;
    double width;
  };
  // The last three entries must have width 0: 31 and 127 lie just outside the printable range 32
  // to 126, and 0xE9 is beyond ASCII.
  const Case cases[] = {{'\'', 19.1}, {'i', 22.3}, {'|', 26.0},  {'\\', 27.8}, {'`', 33.3},
                        {'{', 33.4},  {'"', 35.5}, {'^', 47.0},  {'J', 50.0},  {'_', 55.7},
                        {'~', 58.4},  {'Z', 61.1}, {'&', 66.8},  {'w', 72.3},  {'Q', 77.8},
                        {'m', 83.3},  {'%', 89.0}, {'W', 94.4},  {'@', 101.6}, {' ', 27.8},
                        {31, 0},      {127, 0},    {0xE9, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(qeSvgWriter::GetCharWidth(c.c), c.width) << c.c;
  // Every printable character has a width.
  for (int c = 32; c <= 126; ++c)
    EXPECT_GT(qeSvgWriter::GetCharWidth(static_cast<unsigned char>(c)), 0) << c;
}

TEST(SvgWriterTest, PathArcsAndSubpaths) {
  struct Case {
    const char* name;
    // The points live in a temporary array that lasts as long as the cases below only because they
    // are brace-initialized in place. A Case filled by later assignment would refer to points
    // already gone.
    std::initializer_list<qePoint> outline;
    const char* expected;
  };
  // The radius 10 is the size of the centre's last value, and its sign picks the direction: -10
  // gives the quarter turn (flags 0 1), +10 the other 270 degrees (flags 1 0). The arc's end point
  // is written again as a line target.
  const Case cases[] = {
      // From (10,0) about (0,0) to (0,10): a quarter turn with increasing
      // angle, or three quarters the other way.
      {"short arc", {{10, 0}, {0, 0, 0, -10}, {0, 10}},
       "M10.000, 0.000 A 10.000 10.000 0 0 1 0.000000 10.000000 L0.000000, 10.000000 Z"},
      {"long arc", {{10, 0}, {0, 0, 0, 10}, {0, 10}},
       "M10.000, 0.000 A 10.000 10.000 0 1 0 0.000000 10.000000 L0.000000, 10.000000 Z"},
      {"arc vertex in last place has no end", {{10, 0}, {20, 0}, {0, 0, 0, 10}},
       "M10.000, 0.000 L20.000000, 0.000000 Z"},
  };
  for (const Case& c : cases) {
    Doc d;
    qePolygon polygon = Poly(c.outline);
    d.writer.BeginPath(&polygon, true);
    d.writer.EndPath(nullptr, &kRed, 0);
    EXPECT_NE(d.Body().find(c.expected), std::string::npos) << c.name << "\n" << d.Body();
  }

  Doc d;
  // One point is too few to open a path, so the AddSubpath and EndPath that follow must write
  // nothing.
  qePolygon one = Poly({{1, 1}});
  d.writer.BeginPath(&one, true);
  EXPECT_FALSE(d.writer.IsPathOpen());
  auto lonely = Points({{0, 0}, {1, 1}});
  d.writer.AddSubpath(&lonely, 2, false, true);  // no path open
  d.writer.EndPath(&kRed, nullptr, 0);
  EXPECT_EQ(d.Body(), "");

  qePolygon square = Poly({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  d.writer.BeginPath(&square, true);
  d.writer.BeginPath(&square, true);  // refused while open
  // With the circle flag set, three points stand for a circle with its centre in the middle one.
  // Fractions are cut off, not rounded: centre (50.7, 50.2) becomes 50, 50 and radius 9.8 becomes
  // 9, hence the arcs of width 18.
  auto circle = Points({{40.9, 50}, {50.7, 50.2, 0, -9.8}, {60.5, 50}});
  d.writer.AddSubpath(&circle, 3, true, true);
  d.writer.EndPath(nullptr, &kRed, 0);
  const std::string body = d.Body();
  EXPECT_EQ(body.find("<path"), body.rfind("<path"));
  EXPECT_NE(body.find("M50, 50 m-9, 0 a9, 9 0 1 0 18, 0 a9, 9 0 1 0 -18, 0 Z "),
            std::string::npos)
      << body;
  // Under the even-odd rule a subpath inside the outline becomes a hole whichever way it runs.
  EXPECT_NE(body.find("fill-rule=\"evenodd\""), std::string::npos);
  test::ExpectSvgReadable(std::string(d.writer.GetDocument().GetText()), "svg_writer_paths");
}

}  // namespace
}  // namespace qeLibrary
