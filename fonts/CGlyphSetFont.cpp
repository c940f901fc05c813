#include "fonts/CGlyphSetFont.h"

#include "foundation/qeString.h"

namespace qeLibrary {

const GlyphEntry* CGlyphSetFont::Entry(unsigned char code) const {
  if (glyphSet_ == nullptr || code < glyphSet_->firstCode || code > glyphSet_->lastCode)
    return nullptr;
  return &glyphSet_->glyphs[code - glyphSet_->firstCode];
}

int CGlyphSetFont::GetStrokeCount(const qeString& text) const {
  int total = 0;
  // One pass over the bytes: the text is measured once, not per character.
  for (const char* c = text; *c != 0; ++c) {
    if (const GlyphEntry* entry = Entry(static_cast<unsigned char>(*c))) total += entry->count;
  }
  return total;
}

int CGlyphSetFont::GetTextExtents(const qeString& text, double xRange[2], double yRange[2],
                                  double charWidth, double charHeight, double spacing) const {
  const int n = text.GetLength();
  const char* const chars = text;
  double xMin = 0.0;
  double xMax = static_cast<double>(n - 1) * spacing + static_cast<double>(n) * charWidth;
  double yMin = 0.0;
  double yMax = charHeight;
  int total = 0;
  // The advance is formed once and the pen grows by repeated addition, so
  // the k-th cell sits where the stroker puts it, not at k * advance.
  const double advance = charWidth + spacing;
  double pen = 0.0;
  for (int i = 0; i < n; ++i) {
    if (const GlyphEntry* entry = Entry(static_cast<unsigned char>(chars[i]))) {
      // Low edges only lower the minima and high edges only raise the
      // maxima, whatever the signs of the sizes.
      const double x0 = entry->xMin * charWidth + pen;
      const double x1 = entry->xMax * charWidth + pen;
      const double y0 = entry->yMin * charHeight;
      const double y1 = entry->yMax * charHeight;
      if (x0 < xMin) xMin = x0;
      if (x1 > xMax) xMax = x1;
      if (y0 < yMin) yMin = y0;
      if (y1 > yMax) yMax = y1;
      total += entry->count;
    }
    pen = advance + pen;
  }
  xRange[0] = xMin;
  xRange[1] = xMax;
  yRange[0] = yMin;
  yRange[1] = yMax;
  return total;
}

int CGlyphSetFont::GetGlyphSegments(int ch, double x, double y, double charWidth,
                                    double charHeight, GlyphSegment* segments) const {
  const unsigned char code = static_cast<unsigned char>(ch & 0xFF);
  if (code <= 32) return 0;
  const GlyphEntry* entry = Entry(code);
  if (entry == nullptr) return 0;
  int n = static_cast<int>(entry->segmentCount);
  if (n > kMaxGlyphSegments) n = kMaxGlyphSegments;  // never overrun the caller's array
  const GlyphSegment* cell = glyphSet_->segments + entry->firstSegment;
  // Scale first, then move: one rounded product and one rounded sum per
  // coordinate (the layer is compiled without contraction into fused
  // multiply-adds), so a unit cell at the origin gives the stored values.
  for (int i = 0; i < n; ++i) {
    segments[i].x1 = x + cell[i].x1 * charWidth;
    segments[i].y1 = y + cell[i].y1 * charHeight;
    segments[i].x2 = x + cell[i].x2 * charWidth;
    segments[i].y2 = y + cell[i].y2 * charHeight;
  }
  return n;
}

}  // namespace qeLibrary
