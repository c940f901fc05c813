// Small builders and readers of polygons shared by the polygon tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "geometry/qePolygon.h"

namespace polytest {

using qeLibrary::qePoint;
using qeLibrary::qePolygon;

inline void Fill(qePolygon& p, std::initializer_list<qePoint> points, bool extend = false) {
  for (const qePoint& v : points) p.AddPoint(v, extend);
}

inline qePolygon Make(std::initializer_list<qePoint> points, bool extend = false) {
  qePolygon p;
  Fill(p, points, extend);
  return p;
}

// Counter-clockwise closed axis rectangle.
inline qePolygon Box(double x1, double y1, double x2, double y2) {
  return Make({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
}

inline std::vector<qePoint> Points(const qePolygon& p) {
  std::vector<qePoint> out;
  for (auto it = p.GetPointIterator(); it.GetNode() != nullptr; it++) out.push_back(it.GetNode()->value);
  return out;
}

inline std::string Text(const std::vector<qePoint>& points) {
  std::string s;
  for (const qePoint& v : points) {
    s += "(" + std::to_string(v.x) + "," + std::to_string(v.y);
    if (v.r != 0) s += " r" + std::to_string(v.r);
    s += ")";
  }
  return s;
}

// Vertices equal one by one (within the tolerance, all four values).
inline ::testing::AssertionResult SameVertices(const qePolygon& p, std::vector<qePoint> expected) {
  const std::vector<qePoint> got = Points(p);
  bool same = got.size() == expected.size();
  for (size_t i = 0; same && i < got.size(); ++i) same = got[i] == expected[i];
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Text(got) << "\nwant " << Text(expected);
}

// The same closed ring, whatever its start vertex and direction: compares
// the vertices without the closing one, rotated and possibly reversed.
inline bool SameRing(const qePolygon& p, std::vector<qePoint> expected) {
  std::vector<qePoint> got = Points(p);
  if (got.size() < 2 || expected.size() < 2) return false;
  got.pop_back();
  expected.pop_back();
  if (got.size() != expected.size()) return false;
  const size_t n = got.size();
  for (int direction = 0; direction < 2; ++direction) {
    for (size_t shift = 0; shift < n; ++shift) {
      bool all = true;
      for (size_t i = 0; all && i < n; ++i) {
        const qePoint& a = got[(i + shift) % n];
        const qePoint& b = direction == 0 ? expected[i] : expected[(n - i) % n];
        all = a.x - b.x < 1e-6 && b.x - a.x < 1e-6 && a.y - b.y < 1e-6 && b.y - a.y < 1e-6;
      }
      if (all) return true;
    }
  }
  return false;
}

}  // namespace polytest
