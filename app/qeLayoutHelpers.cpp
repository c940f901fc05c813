/*
 * Computes positions for a control relative to another one when the two may have different
 * parents. The reference's rectangle is first raised into the common parent's coordinates, the
 * gaps are added there, and Place converts the result down into the moved control's own parent. If
 * either chain of parents misses the common one, nothing moves.
 */
#include "app/qeLayoutHelpers.h"

#include "platform/ui/shell.h"

namespace qeLibrary {

namespace {

using plat::ui::Widget;
using plat::WindowRect;

bool Alive(const Widget* w) { return w != nullptr && w->Alive(); }

// Offset of `w`'s client area within `ancestor`'s; false when `ancestor`
// is not above `w` (or is `w` itself, offset 0).
bool OffsetIn(const Widget* ancestor, const Widget* w, int32_t& dx, int32_t& dy) {
  // Sums positions going up. From a panel at (20, 30) inside a group at (5, 40) of the ancestor
  // the result is (25, 70). On false the sums mean nothing.
  dx = dy = 0;
  for (; w != nullptr; w = w->Parent()) {
    if (w == ancestor) return true;
    dx += w->Rect().left;
    dy += w->Rect().top;
  }
  return false;
}

// The control's rectangle in the parent's client coordinates.
bool RectInParent(const Widget* parent, const Widget* control, WindowRect& rect) {
  int32_t dx = 0, dy = 0;
  // Starts at the control's parent, because the control's own position is already in its rectangle
  // and would count twice.
  if (!OffsetIn(parent, control->Parent(), dx, dy)) return false;
  rect = control->Rect();
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
  return true;
}

// Places `moved` at (left, top) of the parent's client coordinates.
void Place(const Widget* parent, Widget* moved, int32_t left, int32_t top, int32_t width, int32_t height) {
  int32_t dx = 0, dy = 0;
  if (!OffsetIn(parent, moved->Parent(), dx, dy)) return;
  moved->SetRect(WindowRect{left - dx, top - dy, left - dx + width, top - dy + height});
}

}  // namespace

void qeLayoutBelowControl(Widget* parent, Widget* control, Widget* moved, int32_t width, int32_t height) {
  WindowRect r;
  if (!Alive(parent) || !Alive(control) || !Alive(moved) || !RectInParent(parent, control, r)) return;
  Place(parent, moved, r.left + 16, r.bottom + 13, width, height);
}

void qeLayoutBelowControlAt(Widget* parent, Widget* control, Widget* moved, int32_t width, int32_t height,
                            int32_t xOffset) {
  WindowRect r;
  if (!Alive(parent) || !Alive(control) || !Alive(moved) || !RectInParent(parent, control, r)) return;
  Place(parent, moved, r.left + xOffset, r.bottom + 10, width, height);
}

void qeLayoutRightOfControl(Widget* parent, Widget* control, Widget* moved, int32_t width, int32_t height,
                            int32_t xOffset, int32_t yOffset) {
  WindowRect r;
  if (!Alive(parent) || !Alive(control) || !Alive(moved) || !RectInParent(parent, control, r)) return;
  // A reference from 100 to 122 and a height of 30 give 100 + 11 - 15 = 96, so both centres lie at
  // 111.
  const int32_t top = r.top + yOffset + (r.bottom - r.top) / 2 - height / 2;
  Place(parent, moved, r.right + xOffset + 10, top, width, height);
}

bool qeSelectFileInExplorer(const char* path) {
  return path != nullptr && *path != 0 && plat::ui::ShowInFolder(path);
}

}  // namespace qeLibrary
