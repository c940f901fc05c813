// Helpers shared by the Gothic, Old English and Roman font tests: the stored
// value of a grid unit, drawing a glyph at unit size, writing published
// polylines as stored segments, and checking a whole font against its
// published numbers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fonts/CCADFont.h"
#include "fonts/FontRegistry.h"
#include "foundation/qeString.h"
#include "glyph_table_check.h"
#include "gothic_roman_numbers.h"

namespace qeLibrary::glyphtest {

// k/66 to four places: rounded, but cut for quotients from 0.5 up to 0.75 and
// above 1 (34 -> 0.5151, 48 -> 0.7272, 67 -> 1.0151; 50 -> 0.7576).
inline double Stored66(int k) {
  const bool cut = (2 * k >= 66 && 4 * k < 3 * 66) || k > 66;
  const long long scaled = cut ? (k * 10000LL) / 66 : (k * 10000LL * 2 + 66) / (2 * 66);
  return static_cast<double>(scaled) / 10000.0;
}

// k/63 rounded to four places.
inline double Stored63(int k) {
  const long long scaled = (k * 10000LL * 2 + 63) / (2 * 63);
  return static_cast<double>(scaled) / 10000.0;
}

using StoreFn = double (*)(int);

// Polylines as published: each a chain of unit points.
using Poly = std::vector<std::pair<int, int>>;

inline std::vector<GlyphSegment> Stored(const std::vector<Poly>& polys, StoreFn store) {
  std::vector<GlyphSegment> out;
  for (const Poly& p : polys)
    for (size_t i = 1; i < p.size(); ++i)
      out.push_back({store(p[i - 1].first), store(p[i - 1].second), store(p[i].first),
                     store(p[i].second)});
  return out;
}

// The unit of a stored value (-1000 when none of 0..70 stores to it).
inline int UnitOf(double v, StoreFn store) {
  for (int k = 0; k <= 70; ++k)
    if (store(k) == v) return k;
  return -1000;
}

// A drawn glyph back as unit polylines (chaining rule).
inline std::vector<Poly> Units(const std::vector<GlyphSegment>& segs, StoreFn store) {
  std::vector<Poly> out;
  for (size_t i = 0; i < segs.size(); ++i) {
    const GlyphSegment& s = segs[i];
    if (i == 0 || s.x1 != segs[i - 1].x2 || s.y1 != segs[i - 1].y2)
      out.push_back({{UnitOf(s.x1, store), UnitOf(s.y1, store)}});
    out.back().push_back({UnitOf(s.x2, store), UnitOf(s.y2, store)});
  }
  return out;
}

inline std::vector<GlyphSegment> Moved(std::vector<GlyphSegment> segs, double dx, double dy) {
  for (GlyphSegment& s : segs) {
    s.x1 += dx;
    s.x2 += dx;
    s.y1 += dy;
    s.y2 += dy;
  }
  return segs;
}

inline const CCADFont& FontNamed(const char* name) { return *qeSelectFont(name).font; }

// The glyph a font draws for `code` at unit size at the origin, checking
// that nothing beyond the returned count is written.
inline std::vector<GlyphSegment> Draw(const CCADFont& font, int code, double x = 0, double y = 0,
                                      double w = 1, double h = 1) {
  GlyphSegment buf[kMaxGlyphSegments];
  for (GlyphSegment& s : buf) s = {-7, -7, -7, -7};
  const int n = font.GetGlyphSegments(code, x, y, w, h, buf);
  for (int i = n; i < kMaxGlyphSegments; ++i) {
    EXPECT_EQ(buf[i].x1, -7) << "record " << i << " written for " << Name(code & 0xFF);
    if (buf[i].x1 != -7) break;
  }
  return std::vector<GlyphSegment>(buf, buf + n);
}

inline int StrokeCount(const CCADFont& font, const std::string& text) {
  return font.GetStrokeCount(qeString(text.c_str()));
}

// Two segments (unit points) on one straight line that share a stretch: a
// line drawn twice, in whole or in part.
inline bool Overlap(const std::pair<std::pair<int, int>, std::pair<int, int>>& a,
                    const std::pair<std::pair<int, int>, std::pair<int, int>>& b) {
  const auto [p1, p2] = a;
  const auto [p3, p4] = b;
  const long dx = p2.first - p1.first, dy = p2.second - p1.second;
  const auto cross = [&](std::pair<int, int> q) {
    return dx * (q.second - p1.second) - dy * (q.first - p1.first);
  };
  if (cross(p3) != 0 || cross(p4) != 0) return false;
  const long n = dx * dx + dy * dy;
  if (n == 0) return false;
  const auto t = [&](std::pair<int, int> q) {
    return dx * (q.first - p1.first) + dy * (q.second - p1.second);
  };
  const long lo = std::max(0L, std::min(t(p3), t(p4)));
  const long hi = std::min(n, std::max(t(p3), t(p4)));
  return hi > lo;
}

// Every code of a font against its published numbers: segments, polylines
// (chaining rule), the drawn box and the table's box, the count the font
// declares, the polyline order, the grid and that no line is drawn twice;
// blank and DEL draw nothing and declare count 0 and the box 0..0.7.
inline void CheckEveryCode(const char* fontName, FontClassId id, const GlyphNumbers* table, int rows,
                           StoreFn store) {
  const CCADFont& font = FontNamed(fontName);
  const GlyphSetData* set = qeFontGlyphSet(id);
  ASSERT_NE(set, nullptr) << fontName;
  ASSERT_EQ(qeSelectFont(fontName).classId, id);
  std::set<double> grid;
  for (int k = 0; k <= 70; ++k) grid.insert(store(k));
  ASSERT_EQ(rows, 94);
  for (int r = 0; r < rows; ++r) {
    const GlyphNumbers& g = table[r];
    SCOPED_TRACE(std::string(fontName) + " " + Name(g.code));
    const std::vector<GlyphSegment> segs = Draw(font, g.code);
    const Measured m = Measure(segs);
    EXPECT_EQ(m.segments, g.segments);
    EXPECT_EQ(m.strokes, g.polylines);
    EXPECT_EQ(m.xMin, store(g.xMin));
    EXPECT_EQ(m.xMax, store(g.xMax));
    EXPECT_EQ(m.yMin, store(g.yMin));
    EXPECT_EQ(m.yMax, store(g.yMax));
    const GlyphEntry& e = Entry(*set, g.code);
    EXPECT_EQ(e.count, g.segments + g.polylines);
    EXPECT_EQ(StrokeCount(font, std::string(1, static_cast<char>(g.code))), g.segments + g.polylines);
    EXPECT_EQ(e.xMin, store(g.xMin));
    EXPECT_EQ(e.xMax, store(g.xMax));
    EXPECT_EQ(e.yMin, store(g.yMin));
    EXPECT_EQ(e.yMax, store(g.yMax));
    // polylines in ascending order of their first point; no zero-length
    // segment; every value on the grid
    std::pair<double, double> last{-1, -1};
    for (size_t i = 0; i < segs.size(); ++i) {
      const GlyphSegment& s = segs[i];
      EXPECT_FALSE(s.x1 == s.x2 && s.y1 == s.y2) << "zero-length record " << i;
      for (double v : {s.x1, s.y1, s.x2, s.y2}) EXPECT_TRUE(grid.count(v)) << v << " off the grid";
      if (i == 0 || s.x1 != segs[i - 1].x2 || s.y1 != segs[i - 1].y2) {
        const std::pair<double, double> first{s.x1, s.y1};
        EXPECT_LE(last, first) << "polyline starting at record " << i << " out of order";
        last = first;
      }
    }
  }
  for (int r = 0; r < rows; ++r) {
    const std::vector<Poly> polys = Units(Draw(font, table[r].code), store);
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> lines;
    for (const Poly& p : polys)
      for (size_t i = 1; i < p.size(); ++i) lines.push_back({p[i - 1], p[i]});
    for (size_t i = 0; i < lines.size(); ++i)
      for (size_t j = i + 1; j < lines.size(); ++j)
        EXPECT_FALSE(Overlap(lines[i], lines[j]))
            << fontName << " " << Name(table[r].code) << ": records " << i << " and " << j;
  }
  for (int code : {32, 127}) {
    SCOPED_TRACE(std::string(fontName) + " " + Name(code));
    EXPECT_TRUE(Draw(font, code).empty());
    const GlyphEntry& e = Entry(*set, code);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.xMin, 0.0);
    EXPECT_EQ(e.xMax, 0.7);
    EXPECT_EQ(e.yMin, 0.0);
    EXPECT_EQ(e.yMax, 0.7);
  }
  for (int code : {0, 1, 10, 31, 128, 200, 255}) EXPECT_TRUE(Draw(font, code).empty()) << code;
}

}  // namespace qeLibrary::glyphtest
