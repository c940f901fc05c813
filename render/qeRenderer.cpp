// Set-up, passes and lifetime of the draw state.
#include "render/qeRenderer.h"

#include <algorithm>
#include <cmath>

#include "geometry/qeMath.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeSchematic.h"
#include "render/qeDisplayDB.h"
#include "render/qeRenderView.h"

namespace qeLibrary {
namespace {

// Design kind bits that mark a GDSII design.
constexpr int32_t kStructureKind = 0x70000;
// Colour classes of layer key 1 that hold a board's special colours.
constexpr uint32_t kClassSelect = 3;
constexpr uint32_t kClassHighlight = 4;
constexpr uint32_t kClassHover = 8;
// General colour keys of a schematic.
constexpr uint32_t kGeneralBackground = 9;
constexpr uint32_t kGeneralSelect = 13;
constexpr uint32_t kGeneralHighlight = 14;
constexpr uint32_t kOptionGradient = 14;

}  // namespace

// The point buffer comes with the first set-up (Begin): a view keeps ten
// states, most never drawn into, and a view made only to read a document
// slot draws nothing at all.
qeRenderer::qeRenderer() = default;

qeRenderer::~qeRenderer() { Clear(); }

void qeRenderer::Clear() {
  m_points.RemoveAll();
  m_pointCount = 0;
  if (!m_overlay) delete m_painter;
  // A supplied painter is the caller's; the pointer is dropped either way so
  // that a second Clear, or the next set-up, never touches it again.
  m_painter = nullptr;
  m_overlay = false;
  XDeleteDisplayLists();
}

void qeRenderer::XDeleteDisplayLists() {
  for (auto it = m_displayLists.GetIterator(); it.GetNode() != nullptr; it++) {
    qeContainerVector<qeDrawPackage*>* list = it.GetNode()->value;
    if (list == nullptr) continue;
    // The packages made at the head of the pool; the room after them was
    // never made.
    const auto made = m_displayListMade.find(it.GetKey());
    const int32_t n = made != m_displayListMade.end() ? std::min(made->second, list->GetCount()) : 0;
    for (int32_t i = 0; i < n; ++i) list->GetAt(i)->~qeDrawPackage();
    delete list;
  }
  // Then the room of the blocks they were made in.
  m_packageBlocks.clear();
  m_displayListMade.clear();
  m_transformBlocks.clear();
  m_filedTransforms = 0;
  m_displayLists.RemoveAll();
  m_displayListFill.RemoveAll();
  m_listPaths.clear();
  m_filedPaths = nullptr;
  for (PoolSlot& slot : m_poolSlots) slot = PoolSlot{};
}

// ------------------------------------------------------------------ set-up

void qeRenderer::Begin(qeLibBoard* board, const qeRenderView* view, const qeRenderTarget& target,
                       int32_t width, int32_t height, const qePoint& origin,
                       const qeTransform& toPixel) {
  // A board use draws no schematic, whatever the previous use drew.
  m_schematic = nullptr;
  XBeginCommon(board, view, target, width, height, origin, toPixel);
}

void qeRenderer::BeginSheet(qeSchematic* schematic, const qeRenderView* view,
                            const qeRenderTarget& target, int32_t width, int32_t height,
                            const qePoint& origin, const qeTransform& toPixel) {
  m_schematic = schematic;
  XBeginCommon(nullptr, view, target, width, height, origin, toPixel);
}

void qeRenderer::XBeginCommon(qeLibBoard* board, const qeRenderView* view,
                              const qeRenderTarget& target, int32_t width, int32_t height,
                              const qePoint& origin, const qeTransform& toPixel) {
  // An own painter of the same size and reference is kept for the next
  // set-up (a view repaints at one size): reset, it is as a new one.
  qePainterDC* kept = nullptr;
  if (!m_overlay && m_painter != nullptr) {
    if (!target.supplied && m_painter->GetTextEngine() == target.reference && m_painter->GetWidth() == width &&
        m_painter->GetHeight() == height && m_painter->HasPixels())
      kept = m_painter;
    else
      delete m_painter;
  }
  m_painter = nullptr;
  m_structure = board != nullptr && (board->GetDesignKind() & kStructureKind) == kStructureKind;

  m_board = board;
  m_view = view;
  // Packages filed under an earlier set-up recompose their transform.
  if (++m_setupSerial == 0) m_setupSerial = 1;
  m_chainCached.clear();
  XForgetPlacementProbes();
  XForgetOutlineBoxes();
  m_toPixel = toPixel;
  m_toWorld = toPixel.GetInverse();
  m_zoom = view != nullptr ? view->GetZoomScale() : 0.0;
  m_viewLayer = view != nullptr ? view->GetCurrentLayer() : 0;
  m_display = view != nullptr ? view->GetDisplayDB(0) : nullptr;

  m_pixelRect = qeRect(0, 0, width, height);
  m_worldRect = m_toWorld.GetTransformedRect(m_pixelRect);
  m_cachedWidth = -1;
  SetBusy(false);
  m_origin = origin;
  // The first set-up, or one after Clear, gets the buffer once.
  if (m_points.GetCount() < kPointBufferSize) m_points.Allocate(kPointBufferSize);

  if (target.supplied) {
    m_painter = target.painter;
  } else if (kept != nullptr) {
    m_painter = kept;
    m_painter->Reset(origin);
  } else {
    m_painter = new qePainterDC(target.reference, width, height, origin);
  }
  XTakeSpecialColors();
  m_overlay = target.supplied;
  if (m_painter != nullptr) m_painter->SetAlpha(m_overlay ? 255 : 204);

  if (view != nullptr) {
    const qeRect r = view->GetViewRect();
    m_viewMinX = qeMin(r.x1, r.x2);
    m_viewMinY = qeMin(r.y1, r.y2);
    m_viewMaxX = qeMax(r.x1, r.x2);
    m_viewMaxY = qeMax(r.y1, r.y2);
  } else {
    m_viewMinX = m_viewMinY = m_viewMaxX = m_viewMaxY = 0.0;
  }
  XSetGreyFlags();
}

void qeRenderer::XTakeSpecialColors() {
  if (m_display == nullptr) return;
  if (m_schematic != nullptr) {
    const qeColorMap* general = m_display->GetGeneralColors();
    if (general == nullptr) return;
    m_select = general->Lookup(kGeneralSelect);
    m_highlight = general->Lookup(kGeneralHighlight);
    return;
  }
  m_display->GetColor(1, kClassHighlight, m_highlight);
  m_display->GetColor(1, kClassSelect, m_select);
  m_display->GetColor(1, kClassHover, m_hover);
}

void qeRenderer::XSetGreyFlags() {
  m_highlightGrey = false;
  m_browserGrey = false;
  if (m_display == nullptr || m_board == nullptr) return;
  const qeMgrObjCad& lists = m_board->GetSelectionManager();
  const qeMgrObjCad::ObjectList* highlighted = lists.GetList(2);
  m_highlightGrey = (m_display->GetHighlightGreyFlags() & 1) != 0 && highlighted != nullptr &&
                    highlighted->GetCount() > 0;
  const qeMgrObjCad::ObjectList* selected = lists.GetList(1);
  m_browserGrey = (m_display->GetBrowserGreyFlags() & 2) != 0 && selected != nullptr &&
                  selected->GetCount() > 0 && m_view != nullptr &&
                  m_view->IsNetListSelection(*selected);
}

// ------------------------------------------------------------------ passes

void qeRenderer::DrawMainPass() {
  if (m_board != nullptr) {
    DrawBoard(m_display != nullptr && m_display->GetOption(kOptionGradient) == 1);
  } else if (m_schematic != nullptr) {
    DrawSheetBackground();
  }
}

void qeRenderer::DrawBoard(bool fillBoard) {
  if (m_view == nullptr || m_board == nullptr || m_board->GetLayerManager() == nullptr) return;
  if (m_painter == nullptr) return;
  if (fillBoard) DrawBoardFill();
  if (m_structure) {
    DrawStructures();
    return;
  }
  BuildDisplayLists();
  DrawDisplayLists();
}

void qeRenderer::DrawSheetBackground() {
  if (m_view == nullptr || m_schematic == nullptr || m_display == nullptr || m_painter == nullptr)
    return;
  const qeColorMap* general = m_display->GetGeneralColors();
  const qeColor background = general != nullptr ? general->Lookup(kGeneralBackground) : qeColor();
  // A solid brush over the whole bitmap: no blending.
  m_painter->Clear(background.GetRed(), background.GetGreen(), background.GetBlue());
  qeSchSheet* sheet = m_schematic->FindSheet(m_display->GetActiveSheet());
  if (sheet == nullptr) return;
  m_view->DrawGrid(*m_painter);
  const int32_t previous = m_painter->SetAlpha(255);
  DrawSchSheet(sheet);
  m_painter->SetAlpha(previous);
  sheet->SetViewRect(m_viewMinX, m_viewMaxY, m_viewMaxX, m_viewMinY);
}

void qeRenderer::DrawPrintPass(const qeContainerVector<int32_t>& layersOrSheets) {
  if (layersOrSheets.GetCount() == 0 || m_view == nullptr || m_painter == nullptr) return;
  if (m_colorMode == kColorBlackAndWhite) m_painter->SetAlpha(255);
  if (m_board != nullptr) {
    // The caller has limited the visible layers to the list.
    m_onPaper = true;
    BuildDisplayLists();
    DrawDisplayLists();
    m_onPaper = false;
    return;
  }
  if (m_schematic == nullptr) return;
  for (int32_t i = 0; i < layersOrSheets.GetCount(); ++i) {
    qeSchSheet* sheet = m_schematic->FindSheet(layersOrSheets.GetAt(i));
    if (sheet == nullptr) continue;
    const int32_t previous = m_painter->SetAlpha(255);
    DrawSchSheet(sheet);
    m_painter->SetAlpha(previous);
    return;
  }
}

// ----------------------------------------------------------- colour, frame

void qeRenderer::SetPainterColor(const qeColor& color) {
  if (m_painter != nullptr) m_painter->SetColor(color.GetRed(), color.GetGreen(), color.GetBlue());
}

void qeRenderer::DrawRectFrame(const qeRect& rect, int32_t red, int32_t green, int32_t blue,
                               const qeTransform& T) {
  if (m_painter == nullptr) return;
  const qePoint a = T.GetTransformedPoint(qePoint(rect.x1, rect.y1));
  const qePoint b = T.GetTransformedPoint(qePoint(rect.x2, rect.y2));
  const double x1 = std::trunc(a.x), y1 = std::trunc(a.y), x2 = std::trunc(b.x),
               y2 = std::trunc(b.y);
  const int32_t r = m_painter->GetRed(), g = m_painter->GetGreen(), bl = m_painter->GetBlue();
  m_painter->SetColor(red, green, blue);
  m_painter->DrawLine(x1, y1, x2, y1, 0.0, QE_LINE_CENTER, QE_END_ROUND);
  m_painter->DrawLine(x2, y1, x2, y2, 0.0, QE_LINE_CENTER, QE_END_ROUND);
  m_painter->DrawLine(x2, y2, x1, y2, 0.0, QE_LINE_CENTER, QE_END_ROUND);
  m_painter->DrawLine(x1, y2, x1, y1, 0.0, QE_LINE_CENTER, QE_END_ROUND);
  m_painter->SetColor(r, g, bl);
}

void qeCollectBoardOutlineShapes(const qeLibComp* board, qeContainerVector<qePcbShape*>& shapes) {
  constexpr uint32_t kBoardOutline = 0x10001000;
  shapes.RemoveAll();
  if (board == nullptr) return;
  const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* object = children.GetAt(i);
    if (object != nullptr && object->GetTypeCode() == QE_TYPE_PCBSHAPE &&
        static_cast<uint32_t>(object->GetLayer()) == kBoardOutline)
      shapes.Add(static_cast<qePcbShape*>(object));
  }
}

}  // namespace qeLibrary
