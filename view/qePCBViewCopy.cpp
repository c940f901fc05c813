// Copy of a schematic selection to the clipboard: a bitmap drawn at the
// view's zoom and an SVG document of the same picture, side by side.
#include <algorithm>
#include <cmath>
#include <string>

#include "model/qeMgrObjCad.h"
#include "model/qeSchGfx.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/clipboard.h"
#include "render/qePainterDC.h"
#include "render/qeRenderer.h"
#include "render/qeSvgRenderer.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr int32_t kBackgroundColour = 9;

// The merged bounds of the selection; a wire also brings the junction dots
// on its ends, which are drawn with it.
qeRect SelectionBounds(const qeContainerLinear<qeObjCad*>& selection) {
  qeRect bounds;
  for (auto it = selection.GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    if (object == nullptr) continue;
    bounds.Merge(object->GetBoundBox());
    if (object->GetTypeCode() != QE_TYPE_SCHNETSEG) continue;
    qeContainerVector<qeSchDot*> dots;
    static_cast<const qeSchNetSeg*>(object)->GetEndDots(dots);
    for (int32_t i = 0; i < dots.GetCount(); ++i)
      if (dots.GetAt(i) != nullptr) bounds.Merge(dots.GetAt(i)->GetBoundBox());
  }
  return bounds;
}

// The clipboard's bitmap: rows top first, 0x00RRGGBB.
plat::ClipBitmap ToClipBitmap(const qePainterDC& painter) {
  plat::ClipBitmap bitmap;
  bitmap.width = painter.GetWidth();
  bitmap.height = painter.GetHeight();
  bitmap.pixels.resize(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
  for (int32_t y = 0; y < bitmap.height; ++y)
    for (int32_t x = 0; x < bitmap.width; ++x)
      bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) + static_cast<size_t>(x)] =
          painter.GetPixel(x, y);
  return bitmap;
}

}  // namespace

bool qePCBView::ComputeCopySize(const qeRect& bounds, double scale, double& f, int32_t& cx, int32_t& cy) {
  f = scale;
  if (!std::isfinite(scale) || scale <= 0) return false;
  const double width = bounds.GetWidth(), height = bounds.GetHeight();
  // The margin's rounding error must not cost a whole pixel (31.2 units
  // are 312 pixels at 10 per unit wherever the selection lies).
  const double wide = width * f + 1e-7, high = height * f + 1e-7;
  // Beyond the int range the picture is capped below anyway; clamp first so
  // the conversion is defined.
  cx = static_cast<int32_t>(std::min(wide, 2e9));
  cy = static_cast<int32_t>(std::min(high, 2e9));
  if (cx < 1 && cy < 1) return false;
  if (cx < 1) cx = static_cast<int32_t>(cy * 0.3);
  if (cy < 1) cy = static_cast<int32_t>(cx * 0.3);
  const int32_t shorter = std::min(cx, cy);
  if (shorter > kCopyShortSide) {
    const double k = static_cast<double>(kCopyShortSide) / shorter;
    f *= k;
    cx = static_cast<int32_t>(cx * k);
    cy = static_cast<int32_t>(cy * k);
  }
  // A long thin selection would still ask for a huge bitmap: its longer
  // side is capped as well, both sides scaled alike.
  const int32_t longer = std::max(cx, cy);
  if (longer > kCopyLongSide) {
    const double k = static_cast<double>(kCopyLongSide) / longer;
    f *= k;
    cx = std::max(1, static_cast<int32_t>(cx * k));
    cy = std::max(1, static_cast<int32_t>(cy * k));
  }
  return cx >= 1 && cy >= 1;
}

void qePCBView::CopySelectionToClipboard() {
  if (m_board != nullptr || m_schematic == nullptr) return;
  plat::Clipboard& clipboard = plat::Clipboard::Instance();
  // The old content goes first, so a copy that stops early leaves nothing
  // stale behind.
  if (!clipboard.Open()) return;
  clipboard.Empty();
  clipboard.Close();

  const qeContainerLinear<qeObjCad*>* selection = m_schematic->GetSelectionManager().GetList(1);
  if (selection == nullptr || selection->GetCount() == 0) return;
  qeRect bounds = SelectionBounds(*selection);
  const double margin = 0.03 * std::min(bounds.GetWidth(), bounds.GetHeight());
  bounds.Inflate(margin, margin, 0);

  double f = 0;
  int32_t cx = 0, cy = 0;
  if (!ComputeCopySize(bounds, m_toScreen.GetScaleX(), f, cx, cy)) return;
  qeTransform toPixel;
  toPixel.Translate(static_cast<int32_t>(cx / 2), static_cast<int32_t>(cy / 2));
  toPixel.Scale(f, -f);
  toPixel.Translate(-(bounds.x1 + bounds.x2) / 2, -(bounds.y1 + bounds.y2) / 2);

  qeRenderer state;
  state.BeginSheet(m_schematic, this, qeRenderTarget::Own(XTextEngine()), cx, cy, qePoint(), toPixel);
  qePainterDC* painter = state.GetPainter();
  if (painter == nullptr || !painter->HasPixels()) return;
  qeColor background(0, 0, 0);
  if (const qeColorMap* colours = m_displayDB.GetGeneralColors();
      colours != nullptr && colours->Contains(kBackgroundColour))
    background = colours->Lookup(kBackgroundColour);
  painter->Clear(background.GetRed(), background.GetGreen(), background.GetBlue());
  state.DrawSchSelection(*selection);
  const std::string bitmap = plat::EncodeBitmap(ToClipBitmap(*painter));
  state.Clear();

  qeSvgRenderer svg;
  svg.Setup(m_schematic, this, cx, cy, qePoint(), toPixel);
  svg.DrawSelection(selection);
  std::string document = svg.GetSvgText().GetText();
  document.push_back('\0');

  const uint32_t svgFormat = clipboard.RegisterFormat("image/svg+xml");
  if (!clipboard.Open()) return;
  clipboard.SetData(plat::kClipBitmap, bitmap);
  clipboard.SetData(svgFormat, document);
  clipboard.Close();
}

}  // namespace qeLibrary
