// Helpers for checking generated glyph tables against their sets' published
// counts and boxes: measuring a glyph (segments, strokes, extents) straight
// from a GlyphSetData and expanding "characters grouped by value" tables.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fonts/GlyphSetData.h"

namespace qeLibrary::glyphtest {

inline const GlyphEntry& Entry(const GlyphSetData& set, int code) {
  return set.glyphs[code - set.firstCode];
}

inline std::vector<GlyphSegment> Segments(const GlyphSetData& set, int code) {
  const GlyphEntry& e = Entry(set, code);
  return std::vector<GlyphSegment>(set.segments + e.firstSegment,
                                   set.segments + e.firstSegment + e.segmentCount);
}

// What a glyph's drawing shows: its segments, its strokes (runs of segments
// each starting where the one before ended) and its extent.
struct Measured {
  int segments = 0;
  int strokes = 0;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

inline Measured Measure(const std::vector<GlyphSegment>& segs) {
  Measured m;
  m.segments = static_cast<int>(segs.size());
  for (size_t i = 0; i < segs.size(); ++i) {
    const GlyphSegment& s = segs[i];
    if (i == 0 || s.x1 != segs[i - 1].x2 || s.y1 != segs[i - 1].y2) ++m.strokes;
    if (i == 0) {
      m.xMin = std::min(s.x1, s.x2);
      m.xMax = std::max(s.x1, s.x2);
      m.yMin = std::min(s.y1, s.y2);
      m.yMax = std::max(s.y1, s.y2);
    } else {
      m.xMin = std::min({m.xMin, s.x1, s.x2});
      m.xMax = std::max({m.xMax, s.x1, s.x2});
      m.yMin = std::min({m.yMin, s.y1, s.y2});
      m.yMax = std::max({m.yMax, s.y1, s.y2});
    }
  }
  return m;
}

inline Measured Measure(const GlyphSetData& set, int code) { return Measure(Segments(set, code)); }

// Expands rows of (value, characters) into a per-character map; a character
// listed twice is a fault of the table itself.
template <typename V>
std::map<char, V> ByChar(const std::vector<std::pair<V, std::string>>& rows) {
  std::map<char, V> out;
  for (const auto& [v, chars] : rows) {
    for (char c : chars) out.emplace(c, v);
  }
  return out;
}

// A polyline in grid units, as the published glyphs are written.
using Points = std::vector<std::pair<double, double>>;

// Segments of consecutive strokes, each stroke the chain of its points,
// mapped to cell units by fx and fy.
template <typename FX, typename FY>
std::vector<GlyphSegment> Chain(const std::vector<Points>& strokes, FX fx, FY fy) {
  std::vector<GlyphSegment> out;
  for (const Points& p : strokes) {
    for (size_t i = 1; i < p.size(); ++i) {
      out.push_back({fx(p[i - 1].first), fy(p[i - 1].second), fx(p[i].first), fy(p[i].second)});
    }
  }
  return out;
}

inline bool SameSegments(const std::vector<GlyphSegment>& a, const std::vector<GlyphSegment>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].x1 != b[i].x1 || a[i].y1 != b[i].y1 || a[i].x2 != b[i].x2 || a[i].y2 != b[i].y2) return false;
  }
  return true;
}

inline std::string Name(int code) {
  return "code " + std::to_string(code) + " '" + std::string(1, static_cast<char>(code)) + "'";
}

}  // namespace qeLibrary::glyphtest
