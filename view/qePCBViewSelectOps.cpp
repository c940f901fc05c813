// Selection the view takes from elsewhere (another view, a pane) and the
// selection commands of the view.
#include <algorithm>

#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qeSchFilter.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// The number of the sheet the schematic object lies on; 0 when none.
int32_t SheetOf(const qeObject* object) {
  for (const qeObject* o = object; o != nullptr; o = o->GetOwner())
    if (o->GetTypeCode() == QE_TYPE_SCHSHEET) return static_cast<const qeSchSheet*>(o)->GetNumber();
  return 0;
}

constexpr uint32_t kGuideLayer = 0x60001000, kReviewLayer = 0x60002000;
constexpr int32_t kToolMove = 5;
constexpr int32_t kQueryPoint = 128, kQueryVisible = 16, kModeSelection = 1;

void Widen(qeRect& rect, double fraction) {
  const double dx = (rect.x2 - rect.x1) * fraction, dy = (rect.y2 - rect.y1) * fraction;
  rect = qeRect(rect.x1 - dx, rect.y1 - dy, rect.x2 + dx, rect.y2 + dy);
}

}  // namespace

void qePCBView::SelectObjects(const qeContainerLinear<qeObjCad*>* list, bool zoom, bool onlyFirst) {
  if (list == nullptr || m_frame == nullptr) return;
  const bool active = m_frame->IsActiveDesignView(*this);
  if (active) m_frame->ShowObjectProperties(nullptr);
  qeMgrObjCad* manager = m_board != nullptr       ? &m_board->GetSelectionManager()
                         : m_schematic != nullptr ? &m_schematic->GetSelectionManager()
                                                  : nullptr;
  if (manager == nullptr) return;
  manager->ClearMode(1);
  qeEventManager events;
  qeRect covered;
  bool any = false;
  int32_t targetSheet = 0;
  // Active Layer Only shows one side: the first component on the other
  // side brings its layer up, so what is selected can be seen.
  bool layerChecked = m_board == nullptr || !m_displayDB.IsActiveLayerOnly();
  for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    if (object == nullptr) continue;
    manager->SetObjectMode(object, true, 1);
    if (!layerChecked && object->GetTypeCode() == QE_TYPE_INSTCOMP) {
      layerChecked = true;
      const int32_t layer = static_cast<const qeInstComp*>(object)->GetLayer();
      if (layer != m_displayDB.GetActiveLayer()) {
        m_displayDB.SetActiveLayer(layer);
        m_displayDB.UpdateVisibleObjects();
        if (active) m_frame->RefreshDisplayPanes();
      }
    }
    if (m_schematic != nullptr) {
      const int32_t sheet = SheetOf(object);
      if (targetSheet == 0) targetSheet = sheet;
      // Only what lies on the sheet shown counts for the zoom.
      if (sheet != targetSheet) {
        if (onlyFirst) break;
        continue;
      }
    }
    qeRect rect;
    if (zoom && events.GetObjectRect(rect, object, this)) {
      covered = any ? covered.GetMerged(rect) : rect;
      any = true;
    }
    if (onlyFirst) break;
  }
  if (m_schematic != nullptr && targetSheet != 0 && targetSheet != m_displayDB.GetActiveSheet()) {
    m_displayDB.SetActiveSheet(targetSheet);
    ZoomAll(false);
    UpdateTitle();
    m_frame->RefreshDisplayPanes();
  }
  if (zoom && any) {
    if (m_board != nullptr) {
      Widen(covered, 0.5);
    } else {
      Widen(covered, 0.2);
      // Never closer than 15 percent of the sheet around the centre.
      const double minW = m_extentRect.GetWidth() * 0.15, minH = m_extentRect.GetHeight() * 0.15;
      const double cx = (covered.x1 + covered.x2) / 2, cy = (covered.y1 + covered.y2) / 2;
      const double w = std::max(covered.x2 - covered.x1, minW), h = std::max(covered.y2 - covered.y1, minH);
      covered = qeRect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2);
    }
    ZoomToRect(covered.x1, covered.y1, covered.x2, covered.y2);
  }
  m_relayer = true;
  Invalidate();
  if (active) m_frame->UpdateSelectionPanes(manager->GetList(1));
}

// One filter for every pick of the view (selection, snap, hover, area), so
// what can be picked is always what is shown.
void qePCBView::FillPcbFilter(qePcbFilter& filter, int32_t kind) const {
  filter.Clear();
  filter.mode = kind;
  filter.transform = m_toScreen;
  filter.review = m_currentReview;
  // Classes and keys: selectable exactly when visible (design nets when
  // their entry is marked, which the copy carries).
  filter.qeObjectFilter::CopyFrom(&m_displayDB);
  filter.SetAt(QE_TYPE_NETSEGGUIDE, QE_FILTER_ALL_ITEMS, m_displayDB.GetLayerVisible(kGuideLayer));
  if (m_currentReview != nullptr)
    filter.SetAt(QE_TYPE_PCBSHAPE, QE_FILTER_ALL_ITEMS, m_displayDB.GetLayerVisible(kReviewLayer));
  qeDisplayDB layers;
  if (m_displayDB.IsActiveLayerOnly())
    CollectVisibleLayers(layers);
  else
    CopyLayerVisibility(layers);
  for (auto it = layers.GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
    filter.SetLayerFlag(static_cast<int32_t>(it.GetKey()), layers.GetLayerVisible(it.GetKey()));
  filter.extraFlag = m_displayDB.GetOption(QE_OPT_PICK_BY_OUTLINE) == 1;
}

void qePCBView::FillSchFilter(qeSchFilter& filter, int32_t kind) const {
  filter.Clear();
  filter.mode = kind;
  filter.transform = m_toScreen;
  filter.qeObjectFilter::CopyFrom(m_objectFilter != nullptr ? m_objectFilter : &m_displayDB);
  filter.SetSheet(m_displayDB.GetActiveSheet(), true);
}

void qePCBView::SelectAt(bool add, int32_t m1, int32_t m2, const qePoint& pixel) {
  if (m_board == nullptr) return;
  qePcbFilter filter;
  FillPcbFilter(filter, kQueryPoint);
  filter.points.Add(ToWorld(pixel));
  qeMgrObjCad& manager = m_board->GetSelectionManager();
  if (add)
    manager.SelectPcb(&filter, &PointBuffer(), m1 != 0, 0, m2 != 0);
  else
    manager.DeselectPcb(&filter, &PointBuffer(), false);
  // While moving, the other views and the ECAD tool are left alone.
  XAnnounceSelection(m_frame != nullptr && m_frame->GetToolMode() == kToolMove);
  if (m_frame != nullptr) m_frame->UpdateSelectionPanes(manager.GetList(1));
  Invalidate();
}

void qePCBView::SelectAtSchematic(bool add, int32_t m1, int32_t m2, const qePoint& pixel) {
  if (m_schematic == nullptr) return;
  qeSchFilter filter;
  FillSchFilter(filter, kQueryPoint);
  filter.AddPickPoint(ToWorld(pixel));
  qeMgrObjCad& manager = m_schematic->GetSelectionManager();
  if (add)
    manager.SelectSch(&filter, &PointBuffer(), m1 != 0, 0, m2 != 0);
  else
    manager.DeselectSch(&filter, &PointBuffer(), false);
  if (m_frame != nullptr) m_frame->UpdateSelectionPanes(manager.GetList(1));
  XAnnounceSelection(m_frame != nullptr && m_frame->GetToolMode() == kToolMove);
  Redraw();
}

void qePCBView::SelectAll() {
  // The pick fills the selection itself: the same objects in the same
  // order as a query result made the selection, without building the
  // query list (the hover list, emptied here) only to copy it.
  qeMgrObjCad* manager = nullptr;
  if (m_board != nullptr) {
    qePcbFilter filter;
    FillPcbFilter(filter, kModeSelection);
    filter.rects.Add(m_viewRect);
    manager = &m_board->GetSelectionManager();
    manager->PickPcb(&filter, &PointBuffer(), qeMgrObjCad::COMBINE_REPLACE);
  } else if (m_schematic != nullptr) {
    qeSchFilter filter;
    FillSchFilter(filter, kModeSelection);
    filter.AddPickRect(m_viewRect);
    manager = &m_schematic->GetSelectionManager();
    manager->PickSch(&filter, &PointBuffer(), qeMgrObjCad::COMBINE_REPLACE);
  }
  if (manager == nullptr) return;
  manager->ClearMode(kQueryVisible);
  if (m_frame != nullptr) {
    m_frame->UpdateSelectionPanes(manager->GetList(kModeSelection));
    if (m_board != nullptr && manager->GetList(kModeSelection)->GetCount() > 0) m_frame->RefreshNetLength();
  }
  XAnnounceSelection(false);
  if (m_schematic != nullptr) m_relayer = true;
  Invalidate();
}

void qePCBView::XAnnounceSelection(bool empty) {
  const qeMgrObjCad* manager = m_board != nullptr       ? &m_board->GetSelectionManager()
                               : m_schematic != nullptr ? &m_schematic->GetSelectionManager()
                                                        : nullptr;
  if (manager == nullptr) return;
  const qeContainerLinear<qeObjCad*>* selection = manager->GetList(1);
  qeContainerLinear<qeObjCad*> none;
  qeEventManager events;
  events.SynchronizeSelection(this, empty || selection->GetCount() == 0 ? &none : selection, 0);
}

void qePCBView::SelectQueryResult(bool add) {
  qeMgrObjCad* manager = m_board != nullptr       ? &m_board->GetSelectionManager()
                         : m_schematic != nullptr ? &m_schematic->GetSelectionManager()
                                                  : nullptr;
  if (manager == nullptr) return;
  const int32_t before = manager->GetList(1)->GetCount();
  if (!add) manager->ClearMode(1);
  // Selecting touches the selection list only, so the result (which is the
  // hover list too) is walked in place.
  for (auto it = manager->GetList(16)->GetIterator(); it.GetNode() != nullptr;) {
    qeObjCad* object = it.GetNext();
    if (object != nullptr) manager->SetObjectMode(object, true, 1);
  }
  const int32_t after = manager->GetList(1)->GetCount();
  if (m_frame != nullptr) {
    m_frame->UpdateSelectionPanes(manager->GetList(1));
    if (m_board != nullptr && after > 0) m_frame->RefreshNetLength();
  }
  if ((before == 0) != (after == 0)) Invalidate();
}

void qePCBView::UnhighlightAll() {
  if (m_board != nullptr) {
    m_board->GetSelectionManager().ClearMode(2);
    if (m_frame != nullptr) {
      m_frame->ShowObjectProperties(nullptr);
      m_frame->ShowStatusSelection(nullptr);
    }
    // The grey highlight view draws the highlights into the layer picture;
    // otherwise they are marks over it, and only flashes are drawn with them.
    if (m_displayDB.IsGrayscaleView())
      Redraw();
    else if (XFlashesShown())
      Invalidate();
  } else if (m_schematic != nullptr) {
    m_schematic->GetSelectionManager().ClearMode(2);
    Redraw();
  }
}

bool qePCBView::XFlashesShown() const {
  // Flashes are filed under the shape class by their form (circle,
  // rectangle, obround, polygon), as the renderer draws them.
  for (uint32_t key = 1; key <= 4; ++key)
    if (m_displayDB.Lookup(QE_TYPE_PCBSHAPE, key)) return true;
  return false;
}

const qeMgrLayer::LayerMap* qePCBView::GetLayerMap() const {
  const qeMgrLayer* layers = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
  return layers != nullptr ? &layers->GetLayerMap() : nullptr;
}

void qePCBView::ShowSelectionStatus() {
  const qeMgrObjCad* manager = m_board != nullptr       ? &m_board->GetSelectionManager()
                               : m_schematic != nullptr ? &m_schematic->GetSelectionManager()
                                                        : nullptr;
  if (manager == nullptr || m_frame == nullptr) return;
  const qeContainerLinear<qeObjCad*>* list = manager->GetList(1);
  m_frame->ShowStatusSelection(list->GetCount() > 0 ? list : manager->GetList(2));
}

void qePCBView::MoveCursorTo(double x, double y) {
  m_keyInPoint = qePoint(x, y);
  m_keyInSet = true;
  const qeRect& view = m_viewRect;
  const bool inside = x >= std::min(view.x1, view.x2) && x <= std::max(view.x1, view.x2) &&
                      y >= std::min(view.y1, view.y2) && y <= std::max(view.y1, view.y2);
  qePoint pixel;
  if (inside) {
    pixel = ToScreen(m_keyInPoint);
  } else {
    Pan(2, ToScreen(m_keyInPoint));
    pixel = qePoint(m_clientWidth / 2, m_clientHeight / 2);
  }
  m_mousePoint = pixel;
  if (m_mouseMoveHook) m_mouseMoveHook(pixel);
  if (m_frame != nullptr) m_frame->SetCursorPos(*this, static_cast<int32_t>(pixel.x), static_cast<int32_t>(pixel.y));
  if (!inside) Redraw();
}

void qePCBView::RemoveReviewDisplay(const qeString& name) {
  if (!m_reviewViews.Contains(name)) return;
  delete m_reviewViews.Lookup(name);
  m_reviewViews.RemoveKey(name);
}

}  // namespace qeLibrary
