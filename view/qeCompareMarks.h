// What a board view draws of the design compare's results: the frame hands
// the marks of the view's side over (the results live above the view), the
// view draws them in its overlay pass and builds its compare image from the
// other compared view.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/qeRect.h"

namespace qeLibrary {

class qePCBView;

struct stCompareMark {
  // The pair's layer in this view's design.
  uint32_t layer = 0;
  qeRect bounds;
  // Square millimetres; -1.0: a difference without an area.
  double area = 0.0;
  // The summed area of its cells, square design units.
  double cellArea = 0.0;
  bool current = false;
};

struct stCompareMarks {
  // The other compared view.
  qePCBView* other = nullptr;
  // 1 rectangles, 2 mesh.
  int32_t displayMethod = 2;
  // A current result is chosen on the page.
  bool hasCurrent = false;
  std::vector<stCompareMark> marks;
};

}  // namespace qeLibrary
