// Selection shown by the view and the layer sets of Active Layer Only.
#include <algorithm>

#include "model/qeCadPart.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeNetSeg.h"
#include "model/qePcbFilter.h"
#include "model/qePcbReview.h"
#include "model/qeSchFilter.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Decides which layers stay on around the active one, runs the view's object queries and shows
// what is selected. Queries and picks follow one path: a filter is given its layers or sheets,
// then a selection manager runs it with a scratch point buffer. The managers hold numbered mode
// lists, 1 for the selection and 2 for net highlights, which other methods of the view also read
// and clear. When both a board and a schematic could apply, the board is tried first.
constexpr uint32_t kLayerGeneral = 0xE0000000;
constexpr uint32_t kLayerReview = 0x60002000;

}  // namespace

// Fills the target in passes whose order matters: a later pass overrides an earlier one for the
// same layer key.
void qePCBView::CollectVisibleLayers(qeDisplayDB& target) const {
  const int32_t count = m_displayDB.GetLayerCount();
  int32_t active = m_displayDB.GetActiveLayer();
  // The bottom layer is stored as 4094, so it is turned into its ordinal for the neighbour
  // arithmetic. With 8 layers, 4094 active, side 0 and two neighbours, the range is 6 to 8 and the
  // loop writes 6, 7 and 4094.
  if (active == 4094) active = count;
  const int32_t neighbours = static_cast<int32_t>(m_displayDB.GetOption(QE_OPT_REFERENCE_COUNT));
  const uint32_t side = m_displayDB.GetOption(QE_OPT_REFERENCE_SIDE);
  int32_t from = active, to = active;
  // Side 0 reaches towards layer 1, side 1 away from it and side 2 both ways; with another value
  // only the active layer remains.
  if (side == 0 || side == 2) from = std::max(active - neighbours, 1);
  if (side == 1 || side == 2) to = active + neighbours;
  for (int32_t n = from; n <= to; ++n) {
    // On a one-layer board the number 1 is kept and not turned into 4094.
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
      // This pass only switches layers on, and only keys above the numbered range, so it cannot
      // undo the neighbour choice.
      if (layer > 0x0FFFFFFF && m_displayDB.IsLayerVisible(layer)) target.SetLayerVisible(layer, true);
    }
  // Entries whose value is false are skipped: they leave the earlier result alone and do not hide
  // the layer.
  for (auto it = m_displayDB.GetForcedLayerIterator(); it.GetNode() != nullptr; it++)
    if (it.GetNode()->value) target.SetLayerVisible(it.GetKey(), true);
  target.SetLayerVisible(kLayerReview, true);
}

void qePCBView::ShowReview(qePcbReview* review) {
  if (review == nullptr) return;
  review->SetTimeStamp();
  // The display settings change only if a view was stored under this review's id; otherwise the
  // current ones stay.
  if (qeDisplayDB* saved = m_reviewViews.Lookup(review->GetReviewId())) m_displayDB.CopyFrom(saved);
  if (m_frame != nullptr) m_frame->RefreshReviewPane();
}

void qePCBView::QueryBoardObjects(qePcbFilter& query, qeContainerLinear<qeObjCad*>& out) {
  if (m_board == nullptr) return;
  // The board's own selection manager, already bound to this board.
  QueryBoardObjects(query, out, m_board->GetSelectionManager(), PointBuffer());
}

namespace {

// The net name of a board object a net highlight starts from; empty for
// any other object.
qeString NetNameOf(const qeObjCad* object) {
  // The type code alone decides the static cast, so a new case must match the class of the object.
  // The object must not be null.
  switch (object->GetTypeCode()) {
    case QE_TYPE_INSTPIN:
    case QE_TYPE_INSTVIA:
      return static_cast<const qeInstVia*>(object)->GetNetName();
    case QE_TYPE_NETSEG:
    case QE_TYPE_NETSEGGUIDE:
    case QE_TYPE_NETSEGWIRE:
    case QE_TYPE_NETSEGARC:
    case QE_TYPE_NETFILL:
      return static_cast<const qePcbNet*>(object)->GetNetName();
    default:
      return qeString();
  }
}

constexpr uint32_t kAnyKey = 0xFFFFFFFFu;

}  // namespace

// Both points are window positions despite their names, since m_toWorld is applied to them here.
// Only the one matching the open document is used.
void qePCBView::ToggleNetHighlightAt(const qePoint& boardPoint, const qePoint& schematicPoint) {
  if (m_board != nullptr) {
    qePcbFilter filter;
    for (uint32_t type : {QE_TYPE_NETSEG, QE_TYPE_NETSEGGUIDE, QE_TYPE_NETSEGWIRE, QE_TYPE_NETSEGARC, QE_TYPE_NETFILL,
                          QE_TYPE_INSTPIN, QE_TYPE_INSTVIA})
      filter.SetAt(type, kAnyKey, true);
    filter.transform = m_toScreen;
    filter.review = m_currentReview;
    filter.fillOutline = m_displayDB.GetOption(QE_OPT_PICK_BY_OUTLINE) == 1;
    qeDisplayDB layers;
    // The pick uses the layer set that is shown, so a hidden layer's net is not hit.
    if (m_displayDB.IsActiveLayerOnly())
      CollectVisibleLayers(layers);
    else
      CopyLayerVisibility(layers);
    for (auto it = layers.GetLayerVisibilityIterator(); it.GetNode() != nullptr; it++)
      filter.SetLayerFlag(static_cast<int32_t>(it.GetKey()), it.GetNode()->value);
    filter.points.Add(m_toWorld.GetTransformedPoint(boardPoint));
    qeContainerLinear<qeObjCad*> hits;
    m_board->GetSelectionManager().CollectPcb(&filter, &PointBuffer(), &hits);
    if (hits.GetCount() > 0) {
      // Only the first hit counts. If it has no net name, nothing is toggled, even if a later hit
      // has one.
      const qeString name = NetNameOf(hits.GetHead()->value);
      qeMgrNet* nets = m_board->GetNetManager();
      qeCadNet* net = !name.IsEmpty() && nets != nullptr ? nets->FindNet(name) : nullptr;
      if (net != nullptr) {
        // Flag bit 0x02 marks a net that is already highlighted, so its negation makes a second
        // click switch it off.
        const bool highlighted = (net->GetFlags() & 0x02) != 0;
        m_board->GetSelectionManager().SetObjectMode(net, !highlighted, 2);
        if (m_frame != nullptr) m_frame->ShowObjectProperties(net);
      }
    }
  } else if (m_schematic != nullptr) {
    qeSchFilter filter;
    for (uint32_t type : {QE_TYPE_SCHSAMENET, QE_TYPE_SCHINST, QE_TYPE_SCHPIN, QE_TYPE_SCHLABEL})
      filter.SetAt(type, kAnyKey, true);
    filter.transform = m_toScreen;
    filter.SetSheet(m_displayDB.GetActiveSheet(), true);
    filter.AddPickPoint(m_toWorld.GetTransformedPoint(schematicPoint));
    // Here the pick itself works on the highlight list, with no net lookup as on the board.
    filter.mode = 2;
    m_schematic->GetSelectionManager().PickSch(&filter, &PointBuffer(), 1);
  } else {
    return;
  }
  m_relayer = true;
  Invalidate();
}

// Any sheet choice of the caller is replaced by all sheets, numbered from 1. The list returned is
// the manager's own, so a later query can change it; the overload with an output list copies the
// entries instead.
qeContainerLinear<qeObjCad*>* qePCBView::QuerySchematicObjects(qeSchFilter& query) {
  if (m_schematic == nullptr) return nullptr;
  query.ClearSheets();
  for (int32_t sheet = 1; sheet <= m_displayDB.GetSheetCount(); ++sheet) query.SetSheet(sheet, true);
  return m_schematic->GetSelectionManager().PickSch(&query, &PointBuffer(), qeMgrObjCad::COMBINE_LIST_ONLY);
}

// Overwrites the layers, review and outline option of the query; types, points and transform
// remain the caller's to set.
void qePCBView::QueryBoardObjects(qePcbFilter& query, qeContainerLinear<qeObjCad*>& out, qeMgrObjCad& manager,
                                  qeContainerVector<qePoint>& scratch) {
  if (m_board == nullptr) return;
  query.layers.RemoveAll();
  const int32_t conductors = m_board->GetConductorLayerCount();
  // The last conductor layer goes by 4094, so the loop stops before the count: 4 layers give 1, 2,
  // 3 and 4094.
  for (int32_t layer = 1; layer < conductors; ++layer) query.SetLayerFlag(layer, true);
  query.SetLayerFlag(4094, true);
  query.review = m_currentReview;
  query.fillOutline = m_displayDB.GetOption(QE_OPT_PICK_BY_OUTLINE) == 1;
  manager.SetBoard(m_board);
  manager.CollectPcb(&query, &scratch, &out);
}

void qePCBView::QuerySchematicObjects(qeSchFilter& query, qeContainerLinear<qeObjCad*>& out, qeMgrObjCad& manager,
                                      qeContainerVector<qePoint>& scratch) {
  if (m_schematic == nullptr) return;
  query.ClearSheets();
  for (int32_t sheet = 1; sheet <= m_displayDB.GetSheetCount(); ++sheet) query.SetSheet(sheet, true);
  // The caller may pass a manager of its own, so it is bound to the document before the pick.
  manager.SetSchematic(m_schematic);
  const qeContainerLinear<qeObjCad*>* found = manager.PickSch(&query, &scratch, qeMgrObjCad::COMBINE_LIST_ONLY);
  if (found == nullptr) return;
  for (auto* n = found->GetHead(); n != nullptr; n = n->next) out.AddTail(n->value);
  // The manager's list lets go of the objects at once.
  manager.GetList(query.mode)->RemoveAll();
}

void qePCBView::SelectObject(qeObjCad* object) {
  if (m_board == nullptr || object == nullptr) return;
  // Flag bit 0x01 means already selected; such an object is not added again, but the panes are
  // still refreshed.
  if ((object->GetFlags() & 0x01) == 0) m_board->GetSelectionManager().SetObjectMode(object, true, 1);
  ShowSelection(false);
}

void qePCBView::ShowSelection(bool zoom) {
  const qeContainerLinear<qeObjCad*>* list = nullptr;
  if (m_board != nullptr)
    list = m_board->GetSelectionManager().GetList(1);
  else if (m_schematic != nullptr)
    list = m_schematic->GetSelectionManager().GetList(1);
  // An empty selection leaves the panes as they are.
  if (list == nullptr || list->GetCount() == 0) return;
  if (!zoom) {
    if (m_frame != nullptr) m_frame->UpdateSelectionPanes(list);
    Invalidate();
    return;
  }
  // FitObjects updates the panes itself, so this path does not repeat it.
  FitObjects(list);
}

}  // namespace qeLibrary
