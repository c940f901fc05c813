/*
 * Gives the answers of a font without characters: counts and segment numbers are 0, and the output
 * arrays stay untouched.
 */
#include "fonts/CCADFont.h"

namespace qeLibrary {

CCADFont::~CCADFont() = default;

int CCADFont::GetStrokeCount(const qeString&) const { return 0; }

int CCADFont::GetTextExtents(const qeString&, double[2], double[2], double, double,
                             double) const {
  return 0;
}

int CCADFont::GetGlyphSegments(int, double, double, double, double, GlyphSegment*) const {
  return 0;
}

}  // namespace qeLibrary
