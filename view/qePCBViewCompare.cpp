// The design compare in a board view: the compare image and the marks of
// the differences over the design.
#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/qeColor.h"
#include "render/qePainterDC.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Shows where two designs differ. BuildCompareImage draws the other design and this one off screen
// with the same size and transform, then blackens every pixel that this design covers, so only
// what the other design alone draws keeps a colour. The result stays in m_compareState, and
// DrawCompareOverlay reads it later, so a fresh picture needs the build to run first. The overlay
// outlines the frame's marks over the design and copies picture pixels into thin ones; with no
// picture of matching size it still draws the outlines.
constexpr uint32_t kErrorClass = 0x01020207;

// The top byte is masked off, so 0xFF000000 counts as black just like 0. Black stands for "nothing
// drawn here" in both off-screen pictures, which is why they are cleared to black first.
bool IsBlack(uint32_t rgb) { return (rgb & 0xFFFFFFu) == 0; }

void UseColour(qePainterDC& painter, const qeDisplayDB& display, uint32_t layer, uint32_t classKey) {
  qeColor colour;
  display.GetColor(layer, classKey, colour);
  if ((colour.GetValue() & 0xFFFFFFu) == 0) {
    // No colour for the class: the view's colour for marks.
    int32_t r = 255, g = 255, b = 255;
    display.GetContrastColor(r, g, b);
    painter.SetColor(r, g, b);
    return;
  }
  painter.SetColor(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

}  // namespace

void qePCBView::BuildCompareImage() {
  stCompareMarks marks;
  if (m_board == nullptr || m_frame == nullptr || !m_frame->GetCompareMarks(*this, marks)) return;
  qePCBView* other = marks.other;
  if (other == nullptr || other->GetBoardPtr() == nullptr) return;
  const int32_t width = m_clientWidth, height = m_clientHeight;
  if (width <= 0 || height <= 0) return;
  // What the other design draws, at this view's size and zoom.
  m_compareState.Begin(other->GetBoardPtr(), other, qeRenderTarget::Own(XStateEngine(0)), width, height, qePoint(),
                       m_toScreen);
  qePainterDC* picture = m_compareState.GetPainter();
  if (picture == nullptr || !picture->HasPixels()) return;
  picture->Clear(0, 0, 0);
  m_compareState.DrawMainPass();
  // What this design draws, the same way.
  qeRenderer mine;
  mine.Begin(m_board, this, qeRenderTarget::Own(XStateEngine(0)), width, height, qePoint(), m_toScreen);
  qePainterDC* own = mine.GetPainter();
  if (own == nullptr || !own->HasPixels()) return;
  own->Clear(0, 0, 0);
  mine.DrawMainPass();
  // Where this design draws, the picture turns black.
  picture->SetColor(0, 0, 0);
  // Full alpha makes the black replace the pixel instead of darkening it. The old value is put
  // back after the loop, as the painter lives on in m_compareState.
  const int32_t alpha = picture->SetAlpha(255);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      if (!IsBlack(own->GetPixel(x, y))) picture->BlendPixel(x, y);
  picture->SetAlpha(alpha);
}

void qePCBView::DrawCompareOverlay(qeRenderer& state) {
  stCompareMarks marks;
  if (m_board == nullptr || m_frame == nullptr || !m_frame->GetCompareMarks(*this, marks)) return;
  qePainterDC* painter = state.GetPainter();
  if (painter == nullptr || !painter->HasPixels()) return;
  // A current mark brings up the overlay whatever the display settings are; without one, the entry
  // of the error class decides.
  if (!marks.hasCurrent && !m_displayDB.Lookup(kErrorClass, static_cast<uint32_t>(-1))) return;
  const qePainterDC* picture = m_compareState.GetPainter();
  // Pixels are copied at equal x and y, so a picture built before the window changed size must not
  // be used.
  const bool hasPicture = picture != nullptr && picture->HasPixels() && picture->GetWidth() == painter->GetWidth() &&
                          picture->GetHeight() == painter->GetHeight();
  const qeRect view(m_viewRect.GetMinX(), m_viewRect.GetMinY(), m_viewRect.GetMaxX(), m_viewRect.GetMaxY());
  const int32_t alpha = painter->GetAlpha();
  for (const stCompareMark& mark : marks.marks) {
    if (!m_displayDB.IsLayerVisible(mark.layer)) continue;
    const qeRect& b = mark.bounds;
    // The comparisons are strict: a box ending at 20 still counts for a view starting at 20.
    if (b.GetMaxX() < view.x1 || b.GetMinX() > view.x2 || b.GetMaxY() < view.y1 || b.GetMinY() > view.y2) continue;
    const qePoint p1 = ToScreen(qePoint(b.GetMinX(), b.GetMaxY()));
    const qePoint p2 = ToScreen(qePoint(b.GetMaxX(), b.GetMinY()));
    // Taking the smaller and larger of both corners keeps the box upright if the view is mirrored.
    // Rounding outwards covers every touched pixel: 10.2 to 14.1 becomes 10 to 15.
    const int32_t x1 = static_cast<int32_t>(std::floor(std::min(p1.x, p2.x)));
    const int32_t y1 = static_cast<int32_t>(std::floor(std::min(p1.y, p2.y)));
    const int32_t x2 = static_cast<int32_t>(std::ceil(std::max(p1.x, p2.x)));
    const int32_t y2 = static_cast<int32_t>(std::ceil(std::max(p1.y, p2.y)));
    // An area of exactly -1 is a marker, not a size. Such a mark gets a fainter outline and
    // neither the cell fill nor the frame of the current mark.
    if (mark.area == -1.0) {
      painter->SetAlpha(204);
      UseColour(*painter, m_displayDB, 1, 3);
      painter->DrawRect(x1, y1, x2, y2);
      continue;
    }
    painter->SetAlpha(255);
    UseColour(*painter, m_displayDB, 1, 1);
    painter->DrawRect(x1, y1, x2, y2);
    // A thin difference (a line moved, a slanted edge) hardly shows as a
    // box: the cells of the other design fill it in mesh display.
    if (marks.displayMethod == 2 && hasPicture && mark.cellArea < 0.5 * b.GetWidth() * b.GetHeight()) {
      // A box of 100 by 20 is filled when its cells cover less than 1000. Boxes partly outside the
      // window get this far, so the loops are clamped to the image: an x1 of -5 starts at 0.
      const int32_t cx1 = std::max(0, x1), cy1 = std::max(0, y1);
      const int32_t cx2 = std::min(painter->GetWidth() - 1, x2), cy2 = std::min(painter->GetHeight() - 1, y2);
      for (int32_t y = cy1; y <= cy2; ++y)
        for (int32_t x = cx1; x <= cx2; ++x) {
          const uint32_t rgb = picture->GetPixel(x, y);
          if (IsBlack(rgb)) continue;
          painter->SetColor(static_cast<int32_t>((rgb >> 16) & 0xFF), static_cast<int32_t>((rgb >> 8) & 0xFF),
                            static_cast<int32_t>(rgb & 0xFF));
          painter->BlendPixel(x, y);
        }
    }
    // The second frame lies one pixel further out, so it leaves the outline below it visible.
    if (mark.current) {
      UseColour(*painter, m_displayDB, 1, 3);
      painter->DrawRect(x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    }
  }
  painter->SetAlpha(alpha);
}

}  // namespace qeLibrary
