// Liang-Barsky clip of a segment to the box [left, right] x [top, bottom],
// in double so that far-off ends are cut exactly before any conversion to
// pixels. False when nothing of the segment lies in the box.
#pragma once

#include <algorithm>

namespace qeLibrary {

inline bool ClipDouble(double& x1, double& y1, double& x2, double& y2, double left, double top,
                       double right, double bottom) {
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const double ox = x1, oy = y1;
  x1 = ox + dx * t0;
  y1 = oy + dy * t0;
  x2 = ox + dx * t1;
  y2 = oy + dy * t1;
  return true;
}

}  // namespace qeLibrary
