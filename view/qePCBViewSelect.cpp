// Selection shown by the view and the layer sets of Active Layer Only.
#include <algorithm>

#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbFilter.h"
#include "model/qePcbReview.h"
#include "model/qeSchFilter.h"
#include "model/qeSchematic.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kLayerGeneral = 0xE0000000;
constexpr uint32_t kLayerReview = 0x60002000;

}  // namespace

void qePCBView::CollectVisibleLayers(qeDisplayDB& target) const {
  const int32_t count = m_displayDB.GetLayerCount();
  int32_t active = m_displayDB.GetActiveLayer();
  if (active == 4094) active = count;
  const int32_t neighbours = static_cast<int32_t>(m_displayDB.GetOption(QE_OPT_REFERENCE_COUNT));
  const uint32_t side = m_displayDB.GetOption(QE_OPT_REFERENCE_SIDE);
  int32_t from = active, to = active;
  if (side == 0 || side == 2) from = std::max(active - neighbours, 1);
  if (side == 1 || side == 2) to = active + neighbours;
  for (int32_t n = from; n <= to; ++n) {
    const uint32_t layer = n == count && n != 1 ? 4094u : static_cast<uint32_t>(n);
    target.SetLayerVisible(layer, m_displayDB.GetLayerVisible(layer));
  }
  for (auto it = m_displayDB.GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++) {
    const uint32_t layer = it.GetKey();
    target.SetLayerVisible(layer, layer == kLayerGeneral || m_displayDB.GetLayerVisible(layer));
  }
  const qeMgrLayer* layers = m_board != nullptr ? m_board->GetLayerManager() : nullptr;
  if (layers != nullptr)
    for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) {
      const uint32_t layer = static_cast<uint32_t>(it.GetKey());
      if (layer > 0x0FFFFFFF && m_displayDB.IsLayerVisible(layer)) target.SetLayerVisible(layer, true);
    }
  for (auto it = m_displayDB.GetForcedLayerIterator(); it.GetNode() != nullptr; it++)
    if (it.GetNode()->value) target.SetLayerVisible(it.GetKey(), true);
  target.SetLayerVisible(kLayerReview, true);
}

void qePCBView::ShowReview(qePcbReview* review) {
  if (review == nullptr) return;
  review->SetTimeStamp();
  if (qeDisplayDB* saved = m_reviewViews.Lookup(review->GetReviewId())) m_displayDB.CopyFrom(saved);
  if (m_frame != nullptr) m_frame->RefreshReviewPane();
}

void qePCBView::QueryBoardObjects(qePcbFilter& query, qeContainerLinear<qeObjCad*>& out) {
  if (m_board == nullptr) return;
  query.layers.RemoveAll();
  const int32_t conductors = m_board->GetConductorLayerCount();
  for (int32_t layer = 1; layer < conductors; ++layer) query.SetLayerFlag(layer, true);
  query.SetLayerFlag(4094, true);
  query.review = m_currentReview;
  query.fillOutline = m_displayDB.GetOption(QE_OPT_PICK_BY_OUTLINE) == 1;
  m_board->GetSelectionManager().CollectPcb(&query, &m_pointBuffer, &out);
}

qeContainerLinear<qeObjCad*>* qePCBView::QuerySchematicObjects(qeSchFilter& query) {
  if (m_schematic == nullptr) return nullptr;
  query.ClearSheets();
  for (int32_t sheet = 1; sheet <= m_displayDB.GetSheetCount(); ++sheet) query.SetSheet(sheet, true);
  return m_schematic->GetSelectionManager().PickSch(&query, &m_pointBuffer, qeMgrObjCad::COMBINE_LIST_ONLY);
}

void qePCBView::SelectObject(qeObjCad* object) {
  if (m_board == nullptr || object == nullptr) return;
  if ((object->GetFlags() & 0x01) == 0) m_board->GetSelectionManager().SetObjectMode(object, true, 1);
  ShowSelection(false);
}

void qePCBView::ShowSelection(bool zoom) {
  const qeContainerLinear<qeObjCad*>* list = nullptr;
  if (m_board != nullptr)
    list = m_board->GetSelectionManager().GetList(1);
  else if (m_schematic != nullptr)
    list = m_schematic->GetSelectionManager().GetList(1);
  if (list == nullptr || list->GetCount() == 0) return;
  if (!zoom) {
    if (m_frame != nullptr) m_frame->UpdateSelectionPanes(list);
    Invalidate();
    return;
  }
  FitObjects(list);
}

}  // namespace qeLibrary
