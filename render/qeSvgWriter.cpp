/*
 * Builds an SVG 1.1 document as one growing string. BeginDocument writes the head from the size
 * texts and the transform set beforehand, the Add methods append one element each, and GetDocument
 * adds the closing tag. A path is written in stages: BeginPath leaves its data attribute open,
 * AddSubpath extends it and EndPath closes it, with m_pathOpen recording the state between them.
 * Other elements must not be added in between, as their text would land inside that attribute.
 * Coordinates that are not finite make the element concerned disappear instead of spoiling the
 * document.
 */
#include "render/qeSvgWriter.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "geometry/qePolygon.h"
#include "platform/codepage.h"

namespace qeLibrary {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Fixed notation with the given decimals, never under the user's locale.
void AppendFixed(std::string& out, double value, int decimals) {
  // The largest double has 309 digits before the point; with sign, point and the six decimals used
  // at most here it still fits. Infinity and NaN would be printed as words, so callers have to
  // sort them out first.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                              decimals);
  if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

// The value truncated toward zero, as a decimal integer. Callers check
// finiteness; the clamp keeps the conversion defined far beyond any canvas.
void AppendTrunc(std::string& out, double value) {
  double t = std::trunc(value);
  if (t > 9.0e15) t = 9.0e15;
  if (t < -9.0e15) t = -9.0e15;
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(t));
  out.append(buffer, result.ptr);
}

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Drops the fraction toward zero, so -45.7 gives -45, and limits the value so that the cast is
// defined. NaN passes both comparisons, so the caller must have excluded it.
int32_t TruncAngle(double angle) {
  double t = std::trunc(angle);
  if (t > 2.0e9) return 2000000000;
  if (t < -2.0e9) return -2000000000;
  return static_cast<int32_t>(t);
}

bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Role is the property name, stroke or fill, and serves for the colour and its opacity. The
// opacity has one decimal: alpha 128 gives 0.5, and alpha 12 gives 0.0 and makes the colour
// invisible.
void AppendRgb(std::string& out, const char* role, const qeColor& color) {
  out += role;
  out += ":rgb(";
  out += std::to_string(color.GetRed());
  out += ',';
  out += std::to_string(color.GetGreen());
  out += ',';
  out += std::to_string(color.GetBlue());
  out += ");";
  out += role;
  out += "-opacity:";
  AppendFixed(out, color.GetAlpha() / 255.0, 1);
  out += ';';
}

// Character references for the text of a text element: markup characters
// as entities, tab and line feed kept, other control bytes and the bytes
// the code page leaves undefined dropped, everything from 0x80 by its code
// point.
std::string EscapeText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 16);
  // Read as unsigned char, so that bytes from 0x80 do not turn negative and fall among the control
  // characters. Quotes stay as they are, because the result is element content and not an
  // attribute value.
  for (unsigned char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '\t' || c == '\n') {
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      continue;
    } else if (c >= 0x80) {
      // The document declares no encoding, so a raw byte from this range would be read as broken
      // UTF-8. A numeric reference avoids that: 0x80, the euro sign, becomes &#8364;.
      uint32_t code = plat::Cp1252ToUnicode(c);
      if (code == 0) continue;
      out += "&#";
      out += std::to_string(code);
      out += ';';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Width of text[from, to) at font size s.
double RunWidth(const std::string& text, size_t from, size_t to, double s) {
  // Widths are percentages of the font size: at size 20 the text WA measures (94.4 + 66.8) * 0.2 =
  // 32.24. Kerning is not considered.
  double w = 0;
  for (size_t i = from; i < to && i < text.size(); ++i)
    w += qeSvgWriter::GetCharWidth(static_cast<unsigned char>(text[i])) * s / 100.0;
  return w;
}

struct BarRun {
  size_t start;   // first overlined character of the display text
  size_t length;  // overlined characters
};

// Removes the tilde marks of text and gives the overlined runs. A leading
// tilde overlines up to the next tilde (later tildes are only removed); a
// single tilde elsewhere overlines the rest. Several tildes not at the
// start toggle runs on and off.
std::string SplitTildes(const std::string& text, std::vector<BarRun>& runs) {
  size_t count = 0;
  for (char c : text) count += (c == '~');
  std::string display;
  display.reserve(text.size());
  if (count == 0) return text;
  if (text[0] == '~') {
    size_t next = text.find('~', 1);
    size_t end = next == std::string::npos ? text.size() : next;
    // For ~AB~C the second tilde is at index 3, so two characters are taken from index 1 and the
    // run is start 0, length 2. The rest is appended without tildes, which gives ABC.
    display.assign(text, 1, end - 1);
    runs.push_back({0, display.size()});
    for (size_t i = end; i < text.size(); ++i)
      if (text[i] != '~') display += text[i];
    return display;
  }
  bool inRun = false;
  size_t start = 0;
  for (char c : text) {
    if (c != '~') {
      display += c;
      continue;
    }
    // Positions are counted in the display text, which holds no tildes: A~B~C gives ABC with one
    // run of start 1 and length 1.
    if (inRun) runs.push_back({start, display.size() - start});
    else start = display.size();
    inRun = !inRun;
  }
  // A run still open at the end covers the rest of the text, so A~B overlines the B.
  if (inRun) runs.push_back({start, display.size() - start});
  return display;
}

// Sweep of the arc from `from` to `to` about centre, in the direction the
// sweep flag names (1: increasing angle in output coordinates), in (0, 2 pi].
bool IsLargeArc(const qePoint& from, const qePoint& centre, const qePoint& to, int sweep) {
  // From (1, 0) to (0, 1) about the origin the difference is a quarter turn. With sweep 1 it is
  // small; with sweep 0 it is -90 degrees, becomes 270 and is large. Coinciding ends count as a
  // full turn. The loops rely on finite coordinates, which OutlineData checks beforehand.
  double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
  double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
  double delta = sweep != 0 ? a1 - a0 : a0 - a1;
  while (delta <= 0) delta += 2 * kPi;
  while (delta > 2 * kPi) delta -= 2 * kPi;
  return delta > kPi;
}

// The pointers refer into the polygon, so the list may be used just as long as the polygon is
// neither changed nor destroyed.
std::vector<const qePoint*> VerticesOf(const qePolygon& polygon) {
  std::vector<const qePoint*> out;
  out.reserve(static_cast<size_t>(polygon.GetCount()));
  for (auto* node = polygon.GetPointIterator().GetNode(); node != nullptr; node = node->next)
    out.push_back(&node->value);
  return out;
}

std::vector<const qePoint*> VerticesOf(const qeContainerVector<qePoint>& points, int32_t count) {
  std::vector<const qePoint*> out;
  // The vector may hold more points than are in use, as the renderer's scratch vector does, so the
  // caller's count sets the length. It is limited to the points that exist.
  int32_t n = std::min(count, points.GetCount());
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int32_t i = 0; i < n; ++i) out.push_back(&points.GetAt(i));
  return out;
}

// Widths in tenths of a percent of the font size, by character.
struct WidthRow {
  int tenths;
  const char* chars;
};
constexpr WidthRow kWidthRows[] = {
    {191, "'"},
    {223, "ijl"},
    {260, "|"},
    {278, " !,./:;I[]ft\\"},
    {333, "()-r`"},
    {334, "{}"},
    {355, "\""},
    {390, "*"},
    {470, "^"},
    {500, "Jckvsxyz"},
    {557, "#$0123456789?L_abdeghnopqu"},
    {584, "+<=>~"},
    {611, "FTZ"},
    {668, "&ABEKPSVXY"},
    {723, "CDHNRUw"},
    {778, "GOQ"},
    {833, "Mm"},
    {890, "%"},
    {944, "W"},
    {1016, "@"},
};

struct WidthTable {
  // Characters that appear in no row keep width 0. The index comes directly from the row strings,
  // so these may contain ASCII characters alone.
  int tenths[128] = {};
  WidthTable() {
    for (const WidthRow& row : kWidthRows)
      for (const char* c = row.chars; *c != 0; ++c) tenths[static_cast<unsigned char>(*c)] = row.tenths;
  }
};

}  // namespace

double qeSvgWriter::GetCharWidth(unsigned char c) {
  // Built on the first call and then shared by later ones. An entry of 944 becomes 94.4 percent of
  // the font size.
  static const WidthTable table;
  if (c < 32 || c > 126) return 0.0;
  return table.tenths[c] / 10.0;
}

// ------------------------------------------------------------ builders

qeString qeSvgWriter::MakeOpenTag(const char* name) {
  std::string s = "\t<";
  s += name;
  s += ' ';
  return qeString(s.c_str());
}

qeString qeSvgWriter::MakeEndTag(const char* name) {
  std::string s = "</";
  s += name;
  s += ">\n";
  return qeString(s.c_str());
}

qeString qeSvgWriter::MakeEmptyTagEnd() { return qeString("/>\n"); }

// The value goes in unescaped, so it must not contain a double quote, an ampersand or a less-than
// sign.
qeString qeSvgWriter::MakeAttribute(const char* name, const char* value, const char* suffix) {
  std::string s = name;
  s += "=\"";
  s += value;
  s += suffix;
  s += '"';
  return qeString(s.c_str());
}

// Leaving a property out means SVG's default applies. Without a stroke colour nothing is stroked,
// which suits a null pointer, but the default fill is black, so a missing fill has to be written
// as none. A width of 0 is left out and gives a stroke of 1, not an invisible one.
qeString qeSvgWriter::MakeStyle(const qeColor* stroke, const qeColor* fill, double width) {
  std::string style;
  if (stroke != nullptr) AppendRgb(style, "stroke", *stroke);
  if (fill != nullptr) AppendRgb(style, "fill", *fill);
  else style += "fill:none;";
  if (width != 0) {
    style += "stroke-width:";
    AppendFixed(style, width, 6);
    style += ';';
  }
  return MakeAttribute("style", style.c_str(), "");
}

qeString qeSvgWriter::MakeTransformComment(const qeTransform& t) {
  std::string s = "transform=\"matrix(";
  // The matrix form of SVG takes its translation last, so entries 2 and 5 move behind the other
  // four.
  const double entries[6] = {t.m[0], t.m[1], t.m[3], t.m[4], t.m[2], t.m[5]};
  for (int i = 0; i < 6; ++i) {
    if (i > 0) s += ',';
    AppendFixed(s, entries[i], 6);
  }
  s += ")\"";
  return qeString(s.c_str());
}

// ------------------------------------------------------------ document

void qeSvgWriter::BeginDocument() {
  // Starts over completely, so a writer can be used again, and a path left open in the previous
  // document does not block the new one. The other methods take an empty string to mean that no
  // document has begun.
  m_document.clear();
  m_pathOpen = false;
  m_document += "<?xml ";
  m_document += MakeAttribute("version", "1.0", "");
  m_document += ' ';
  m_document += MakeAttribute("standalone", "no", "");
  m_document += " ?>\n";
  m_document +=
      "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
      "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n";
  m_document += "<svg ";
  m_document += MakeAttribute("width", widthText, "");
  m_document += ' ';
  m_document += MakeAttribute("height", heightText, "");
  m_document += ' ';
  m_document += MakeAttribute("xmlns", "http://www.w3.org/2000/svg", "");
  m_document += ' ';
  m_document += MakeAttribute("version", "1.1", "");
  m_document += ">\n";
  m_document += "<!--";
  m_document += MakeTransformComment(transform);
  m_document += "-->\n";
}

qeString qeSvgWriter::GetDocument() {
  if (m_document.empty()) return qeString("");
  const qeString endTag = MakeEndTag("svg");
  // The search makes repeated calls harmless: the tag is added by the first one. Text content
  // cannot imitate it, because EscapeText replaces the less-than sign. Elements added after this
  // call would stand behind the closing tag, so drawing has to be finished by then.
  if (m_document.rfind(endTag.GetText()) == std::string::npos) m_document += endTag.GetText();
  return qeString(m_document.c_str());
}

void qeSvgWriter::AddBackground(const qeColor* color) {
  if (color == nullptr) return;
  // The top byte is set to 255, so the background is opaque whatever alpha the colour has. The
  // size in percent fits it to any canvas.
  qeColor opaque((color->GetValue() & 0x00FFFFFFu) | 0xFF000000u);
  m_document += MakeOpenTag("rect");
  m_document += " width=\"100%\" height=\"100%\" ";
  m_document += MakeStyle(nullptr, &opaque, 0);
  m_document += ' ';
  m_document += MakeEmptyTagEnd();
}

// ------------------------------------------------------------ elements

void qeSvgWriter::AddCircle(double cx, double cy, double radius, const qeColor* stroke,
                            const qeColor* fill, double width) {
  // Elements are put together in a local string and appended in one piece, after the checks, so a
  // refused one leaves no trace in the document.
  if (m_document.empty() || !AllFinite({cx, cy, radius, width})) return;
  std::string s = MakeOpenTag("circle").GetText();
  s += " cx=\"";
  AppendFixed(s, Round3(cx), 3);
  s += "\" cy=\"";
  AppendFixed(s, Round3(cy), 3);
  s += "\" r=\"";
  AppendFixed(s, std::fabs(radius), 3);
  s += "\" ";
  s += MakeStyle(stroke, fill, width);
  s += ' ';
  s += MakeEmptyTagEnd();
  m_document += s;
}

void qeSvgWriter::AddLine(double x1, double y1, double x2, double y2, const qeColor* stroke,
                          const qeColor* fill, double width) {
  if (m_document.empty() || !AllFinite({x1, y1, x2, y2, width})) return;
  std::string s = MakeOpenTag("line").GetText();
  const char* names[4] = {" x1=\"", "\" y1=\"", "\" x2=\"", "\" y2=\""};
  const double values[4] = {x1, y1, x2, y2};
  for (int i = 0; i < 4; ++i) {
    s += names[i];
    AppendFixed(s, Round3(values[i]), 3);
  }
  s += "\" ";
  s += MakeStyle(stroke, fill, width);
  // Square caps reach half the stroke width beyond each end, which closes the corner where two
  // wires meet at a right angle.
  s += " stroke-linecap=\"square\" ";
  s += MakeEmptyTagEnd();
  m_document += s;
}

namespace {
// "x,y " per point, rounded to thousandths; false when one is not finite.
bool PointsText(const std::vector<const qePoint*>& points, std::string& out) {
  for (const qePoint* p : points) {
    // The points before the bad one are already in out at this moment, so the caller has to
    // discard the text on false.
    if (!AllFinite({p->x, p->y})) return false;
    AppendFixed(out, Round3(p->x), 3);
    out += ',';
    AppendFixed(out, Round3(p->y), 3);
    out += ' ';
  }
  return true;
}
}  // namespace

void qeSvgWriter::AddQuad(const qeContainerVector<qePoint>* points, const qeColor* stroke,
                          const qeColor* fill) {
  if (m_document.empty() || points == nullptr || points->GetCount() < 4) return;
  std::string text;
  // The first four points are used and further ones ignored. A polygon element closes itself, so
  // the first corner is not repeated.
  if (!PointsText(VerticesOf(*points, 4), text)) return;
  std::string s = MakeOpenTag("polygon").GetText();
  s += MakeAttribute("points", text.c_str(), "");
  s += ' ';
  s += MakeStyle(stroke, fill, 0);
  s += ' ';
  s += MakeEmptyTagEnd();
  m_document += s;
}

void qeSvgWriter::AddPolyline(const qePolygon* polygon, const qeColor* stroke) {
  if (m_document.empty() || polygon == nullptr) return;
  std::string text;
  if (!PointsText(VerticesOf(*polygon), text)) return;
  std::string s = MakeOpenTag("polyline").GetText();
  s += MakeAttribute("points", text.c_str(), "");
  s += ' ';
  s += MakeStyle(stroke, nullptr, 0);
  s += " stroke-linecap=\"round\" ";
  s += MakeEmptyTagEnd();
  m_document += s;
}

void qeSvgWriter::AddText(const qeString& text, int32_t size, const qeString& fontName,
                          int32_t hJust, int32_t vJust, const qeColor* stroke, const qeColor* fill,
                          const qePoint& position, double angle) {
  AddTextAt(text, size, fontName, hJust, vJust, stroke, fill, position.x, position.y, angle);
}

void qeSvgWriter::XAppendBar(double x, double y, double b, double width, double prefix,
                             int32_t hJust, int32_t angle, const qeColor* fill) {
  double left = -width / 2;
  double right = width / 2;
  // Left-justified text starts at its point, so the bar starts after the width of the characters
  // before it: with a prefix of 20 and a width of 30 it runs from 20 to 50.
  if (hJust == 1) {
    left = 0;
    right = width;
  } else if (hJust == 4) {
    left = -0.1 * width;
    right = -width;
  }
  // The bar lies in the text's own frame, which the text element turns by
  // -angle about (x, y); the bar turns with it.
  const double t = -angle * kPi / 180.0;
  const double c = angle == 0 ? 1.0 : std::cos(t);
  const double s = angle == 0 ? 0.0 : std::sin(t);
  auto X = [&](double u) { return x + u * c - b * s; };
  auto Y = [&](double u) { return y + u * s + b * c; };
  AddLine(X(prefix + left), Y(prefix + left), X(prefix + right), Y(prefix + right), fill, fill, 0);
}

void qeSvgWriter::AddTextAt(const qeString& text, int32_t size, const qeString& /*fontName*/,
                            int32_t hJust, int32_t vJust, const qeColor* stroke,
                            const qeColor* fill, double x, double y, double angle) {
  // A text under one pixel is unreadable, and a font size of 0 or less is
  // not valid SVG.
  if (m_document.empty() || size < 1 || !AllFinite({x, y, angle})) return;
  const double s = size;
  const double d = 0.18 * s;
  const int32_t a = TruncAngle(angle);
  // SVG places text by its baseline and y grows downwards. At size 10 the baseline lies 8.2 below
  // the point for 16, 1.8 above it for 64 and 3.2 below it otherwise. The variable b is the height
  // of the overbar, counted from that baseline.
  double shift = -d;
  double b = -s;
  if (vJust == 16) {
    shift = s - d;
  } else if (vJust != 64) {
    shift = 0.5 * s - d;
    b = -0.8 * s;
  }
  // Upright text shifts in y; a text running upwards shifts in x.
  double xs = a == 90 ? x + shift : x;
  double ys = a == 90 ? y : y + shift;
  xs = Round3(xs);
  ys = Round3(ys);

  std::string transformText = "translate(";
  AppendFixed(transformText, xs, 3);
  transformText += ' ';
  AppendFixed(transformText, ys, 3);
  transformText += ") ";
  if (angle != 0) {
    transformText += "rotate(";
    // The angle counts counter-clockwise, while SVG turns clockwise for positive values, so 90 is
    // written as rotate(-90). The text itself sits at the origin, so it turns about the translated
    // point.
    transformText += std::to_string(-static_cast<int64_t>(a));
    transformText += ") ";
  }

  std::vector<BarRun> runs;
  const std::string raw = text.GetText() != nullptr ? text.GetText() : "";
  const std::string display = SplitTildes(raw, runs);
  // A text made of tildes alone still yields a run, so this return must stay before the bars are
  // drawn.
  if (display.empty()) return;
  for (const BarRun& run : runs)
    XAppendBar(xs, ys, b, RunWidth(display, run.start, run.start + run.length, s),
               RunWidth(display, 0, run.start, s), hJust, angle != 0 ? a : 0, fill);

  std::string s1 = MakeOpenTag("text").GetText();
  s1 += ' ';
  s1 += MakeAttribute("font-size", (std::to_string(size) + "px").c_str(), "");
  s1 += ' ';
  // The character widths behind the bars come from one fixed table, so another family here would
  // leave the bars out of step with the letters.
  s1 += MakeAttribute("font-family", "Arial", "");
  s1 += ' ';
  // Code 1 writes no anchor, since start is SVG's default.
  if (hJust == 4) s1 += MakeAttribute("text-anchor", "end", "");
  else if (hJust != 1) s1 += MakeAttribute("text-anchor", "middle", "");
  s1 += "  ";
  s1 += MakeAttribute("transform", transformText.c_str(), "");
  s1 += ' ';
  s1 += MakeStyle(stroke, fill, 0);
  s1 += '>';
  s1 += EscapeText(display);
  s1 += MakeEndTag("text");
  m_document += s1;
}

// ------------------------------------------------------------ paths

bool qeSvgWriter::XPathAllowed(int32_t count) const {
  // Paths do not nest: while one is open, the document ends in the middle of its data attribute. A
  // path of fewer than two vertices would draw nothing.
  return !m_document.empty() && !m_pathOpen && count >= 2;
}

namespace {

struct OutlineForm {
  int radiusDecimals;  // of the arc radii
  bool blankAfterArc;
  bool roundLines;     // line ends rounded to thousandths
};

// The path data of the vertices: a move to the first, then lines and arcs.
bool OutlineData(const std::vector<const qePoint*>& v, const OutlineForm& form, bool close,
                 std::string& out) {
  // All vertices are checked before anything is written, so a refusal leaves out untouched. The
  // callers have made sure of at least two vertices, which v[0] below relies on.
  for (const qePoint* p : v)
    if (!AllFinite({p->x, p->y, p->r})) return false;
  const size_t n = v.size();
  out += 'M';
  AppendFixed(out, v[0]->x, 3);
  out += ", ";
  AppendFixed(out, v[0]->y, 3);
  out += ' ';
  for (size_t i = 1; i < n; ++i) {
    const qePoint& p = *v[i];
    if (p.IsArc()) {
      // An arc needs the vertex after it as its end; in last place it has
      // none and is left out.
      if (i + 1 >= n) break;
      const qePoint& to = *v[i + 1];
      // An arc vertex holds the centre, and the sign of its r gives the direction, negative
      // meaning increasing angle on the canvas. From (10, 0) about the origin with r = -10 to (0,
      // 10) the flags are 0 and 1. The loop then visits the end vertex too and writes a line to
      // the point already reached.
      const int sweep = p.r < 0 ? 1 : 0;
      const double r = std::fabs(p.r);
      out += "A ";
      AppendFixed(out, r, form.radiusDecimals);
      out += ' ';
      AppendFixed(out, r, form.radiusDecimals);
      out += " 0 ";
      out += IsLargeArc(*v[i - 1], p, to, sweep) ? '1' : '0';
      out += ' ';
      out += static_cast<char>('0' + sweep);
      out += ' ';
      AppendFixed(out, Round3(to.x), 6);
      out += ' ';
      AppendFixed(out, Round3(to.y), 6);
      if (form.blankAfterArc) out += ' ';
    } else {
      out += 'L';
      AppendFixed(out, form.roundLines ? Round3(p.x) : p.x, 6);
      out += ", ";
      AppendFixed(out, form.roundLines ? Round3(p.y) : p.y, 6);
      out += ' ';
    }
  }
  if (close) out += 'Z';
  return true;
}

}  // namespace

void qeSvgWriter::BeginPath(const qePolygon* polygon, bool close) {
  if (polygon == nullptr || !XPathAllowed(polygon->GetCount())) return;
  std::string data;
  // The data is built before the document is touched. On failure no path is open, and the caller
  // can learn that from IsPathOpen.
  if (!OutlineData(VerticesOf(*polygon), {3, true, true}, close, data)) return;
  m_pathOpen = true;
  m_document += MakeOpenTag("path");
  m_document += " d=\"";
  m_document += data;
  m_document += ' ';
}

void qeSvgWriter::BeginPath(const qeContainerVector<qePoint>* points, int32_t count, bool close) {
  // Both numbers are tested: the points in the vector and the part of them the caller wants used.
  if (points == nullptr || !XPathAllowed(points->GetCount()) || count < 2) return;
  std::string data;
  if (!OutlineData(VerticesOf(*points, count), {3, false, true}, close, data)) return;
  m_pathOpen = true;
  m_document += MakeOpenTag("path");
  m_document += " d=\"";
  m_document += data;
  m_document += ' ';
}

void qeSvgWriter::AddSubpath(const qeContainerVector<qePoint>* points, int32_t count, bool circle,
                             bool close) {
  if (!m_pathOpen || m_document.empty() || points == nullptr || points->GetCount() < 2 ||
      count < 2)
    return;
  std::string data;
  if (count == 3 && circle) {
    if (points->GetCount() < 3) return;
    // Of the three points the middle one alone is used: its position is the centre and its r the
    // radius.
    const qePoint& c = points->GetAt(1);
    if (!AllFinite({c.x, c.y, c.r})) return;
    const double r = std::trunc(std::fabs(c.r));
    data += 'M';
    AppendTrunc(data, c.x);
    data += ", ";
    AppendTrunc(data, c.y);
    data += " m";
    AppendTrunc(data, -r);
    data += ", 0 ";
    // One arc cannot describe a full circle, so two half circles lead there and back. Centre (50,
    // 40) with radius 10 moves to the centre, then 10 to the left, then takes arcs of 20 and -20
    // in x.
    for (double sweep : {2 * r, -2 * r}) {
      data += 'a';
      AppendTrunc(data, r);
      data += ", ";
      AppendTrunc(data, r);
      data += " 0 1 0 ";
      AppendTrunc(data, sweep);
      data += ", 0 ";
    }
    if (close) data += 'Z';
  } else if (!OutlineData(VerticesOf(*points, count), {6, false, false}, close, data)) {
    return;
  }
  data += ' ';
  m_document += data;
}

void qeSvgWriter::EndPath(const qeColor* stroke, const qeColor* fill, double width) {
  if (!m_pathOpen) return;
  // The element must be closed even when the width is unusable.
  if (!std::isfinite(width)) width = 0;
  m_document += "\" ";
  m_document += MakeStyle(stroke, fill, width);
  // Under the even-odd rule a subpath inside the outline is left unfilled whatever its direction,
  // and this is what cuts the holes.
  m_document += " stroke-linecap=\"round\" fill-rule=\"evenodd\" ";
  m_document += MakeEmptyTagEnd();
  m_pathOpen = false;
}

}  // namespace qeLibrary
