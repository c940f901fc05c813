// glyphsheet: draws a stroke font's whole glyph set, codes 32 to 127 in a
// 16 x 6 table of cells, with two sample lines laid out by the text stroker.
//
//   glyphsheet FONTNAME OUT.svg|OUT.png [SCALE]
//                                         one font, by the name texts carry,
//                                         SCALE pixels per cell unit (64)
//   glyphsheet --all DIR                  every font name with a glyph set
//   glyphsheet --list                     the names and the class each draws with
//
// Each cell shows the unit cell (grey frame) and the baseline; the glyph is
// drawn in black at charWidth = charHeight = one cell unit.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "fonts/CCADFont.h"
#include "fonts/CFontLib.h"
#include "fonts/FontRegistry.h"
#include "foundation/qeString.h"
#include "sheet_image.h"

using namespace qeLibrary;

namespace {

double kScale = 64;  // pixels per cell unit in the table (third argument)
double kCellW, kCellH, kBaseline, kSampleSize;
constexpr double kMargin = 20;

void SetScale(double scale) {
  kScale = scale;
  kCellW = 1.5 * kScale;       // table cell in pixels
  kCellH = 1.9 * kScale;
  kBaseline = 1.45 * kScale;   // from the top of a table cell
  kSampleSize = 0.47 * kScale;  // pixels per cell unit in the samples
}
const char* const kSamples[] = {
    "The quick brown fox jumps over the lazy dog.",
    "SPHINX OF BLACK QUARTZ, JUDGE MY VOW! 0123456789",
    "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ R12 C3 U1-5 +5V 10K 0.1uF",
};

void DrawCell(glyphsheet::Sheet& sheet, const CCADFont& font, int code, double left, double top) {
  sheet.Rect(left, top, kCellW, kCellH, 225);
  const double ox = left + 0.2 * kScale;
  const double oy = top + kBaseline;
  sheet.Rect(ox, oy - kScale, kScale, kScale, 200);  // the unit cell
  char label[8];
  std::snprintf(label, sizeof label, "%d", code);
  sheet.Text(left + 3, top + 12, 10, label);
  GlyphSegment segs[kMaxGlyphSegments];
  const int n = font.GetGlyphSegments(code, 0, 0, kScale, kScale, segs);
  for (int i = 0; i < n; ++i)
    sheet.Line(ox + segs[i].x1, oy - segs[i].y1, ox + segs[i].x2, oy - segs[i].y2, 1.6, 0);
}

// Strokes a sample line left-justified on its baseline at (0, 0).
int StrokeSample(CFontLib& lib, const char* fontName, const char* text) {
  return lib.StrokeText(qeString(text), qeString(fontName), 0, 0, 3, 1, 64, 0, 0, kSampleSize,
                        kSampleSize, kSampleSize * 0.1);
}

double SampleWidth(const char* fontName) {
  double width = 0;
  for (const char* sample : kSamples) {
    CFontLib lib;
    if (StrokeSample(lib, fontName, sample) > 0 && lib.manager->bounds.GetMaxX() > width)
      width = lib.manager->bounds.GetMaxX();
  }
  return width;
}

void DrawSample(glyphsheet::Sheet& sheet, const char* fontName, const char* text, double top) {
  CFontLib lib;
  const int n = StrokeSample(lib, fontName, text);
  for (int i = 0; i < n; ++i) {
    const GlyphSegment& s = lib.manager->GetSegment(i);
    sheet.Line(kMargin + s.x1, top - s.y1, kMargin + s.x2, top - s.y2, 1.6, 0);
  }
}

bool WriteSheet(const char* fontName, const std::string& path) {
  const FontSelection sel = qeSelectFont(fontName);
  const int width = static_cast<int>(2 * kMargin + std::max(16 * kCellW, SampleWidth(fontName)));
  const int height = static_cast<int>(2 * kMargin + 40 + 6 * kCellH + 3 * 2.0 * kSampleSize + 20);
  glyphsheet::Sheet sheet(width, height);
  const std::string title = std::string(fontName) + "  (" + qeFontClassName(sel.classId) +
                            (sel.layout == FontLayout::Proportional ? ", proportional" : "") + ")";
  sheet.Text(kMargin, kMargin + 14, 16, title);
  const double tableTop = kMargin + 30;
  for (int code = 32; code <= 127; ++code) {
    const int i = code - 32;
    DrawCell(sheet, *sel.font, code, kMargin + (i % 16) * kCellW, tableTop + (i / 16) * kCellH);
  }
  double top = tableTop + 6 * kCellH + 1.5 * kSampleSize;
  for (const char* sample : kSamples) {
    DrawSample(sheet, fontName, sample, top);
    top += 2.0 * kSampleSize;
  }
  const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  const bool ok = png ? sheet.WritePng(path) : sheet.WriteSvg(path);
  if (!ok) std::fprintf(stderr, "glyphsheet: cannot write %s\n", path.c_str());
  return ok;
}

std::string FileNameFor(const char* fontName) {
  std::string out;
  for (const char* c = fontName; *c; ++c)
    out += (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-') ? *c : '_';
  return out;
}

int Usage() {
  std::fprintf(stderr,
               "usage: glyphsheet FONTNAME OUT.svg|OUT.png [SCALE]\n"
               "       glyphsheet --all DIR\n"
               "       glyphsheet --list\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  SetScale(64);
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    int count = 0;
    const FontNameEntry* names = qeFontNames(&count);
    for (int i = 0; i < count; ++i) {
      const bool built = qeFontGlyphSet(names[i].classId) != nullptr;
      std::printf("%-24s %s%s\n", names[i].name, qeFontClassName(names[i].classId),
                  built ? "" : " (glyph set not built yet: drawn with std)");
    }
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--all") == 0) {
    int count = 0;
    const FontNameEntry* names = qeFontNames(&count);
    bool ok = true;
    for (int i = 0; i < count; ++i) {
      if (qeFontGlyphSet(names[i].classId) == nullptr) continue;
      const std::string base = std::string(argv[2]) + "/" + FileNameFor(names[i].name);
      ok = WriteSheet(names[i].name, base + ".svg") && ok;
      ok = WriteSheet(names[i].name, base + ".png") && ok;
    }
    return ok ? 0 : 1;
  }
  if (argc == 3 || argc == 4) {
    if (argc == 4) {
      double scale = 0;
      const char* end = argv[3] + std::strlen(argv[3]);
      if (std::from_chars(argv[3], end, scale).ptr != end || !(scale >= 4 && scale <= 1000))
        return Usage();
      SetScale(scale);
    }
    return WriteSheet(argv[1], argv[2]) ? 0 : 1;
  }
  return Usage();
}
