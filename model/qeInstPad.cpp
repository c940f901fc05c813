/*
 * Ties the pads and holes of a padstack to their library items and reports their sizes. Link looks
 * the item up, and the getters then check its type code before casting, so an item of another kind
 * counts as none.
 */
#include "model/qeInstPad.h"

#include "geometry/qeUnits.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLib.h"

namespace qeLibrary {

void qeInstPad::Reset() {
  qePcbInst::Reset();
  m_layer = nullptr;
}

void qeInstPad::Link(qeCadPcb* board) {
  LinkLibrary(qeGetBoardLibrary(board));
  XUpdateBoundBox();
  const qeMgrLayer* layers = board != nullptr ? board->GetLayerManager() : nullptr;
  // Without a layer manager the layer object set earlier stays.
  if (layers != nullptr) m_layer = layers->FindLayer(static_cast<uint32_t>(GetLayer()));
}

qeInstPad* qeInstPad::Clone() const {
  auto* copy = new qeInstPad();
  copy->CopyFrom(*this);
  // Both pads refer to the same layer object; it is not duplicated.
  copy->m_layer = m_layer;
  return copy;
}

qeSize qeInstPad::GetSize() const {
  const qePcbLib* pad = GetLibItem();
  if (pad == nullptr || pad->GetTypeCode() != QE_TYPE_LIBPAD) return qeSize();
  const qePcbLib* reference = qeAsPcbLib(GetPlacementReference());
  // Converts from the library pad's unit to that of the placement reference; a 3 by 4 box with
  // factor 2 gives 6 by 8. Without a reference the size stays in the pad's own unit.
  const double f = reference != nullptr ? qeGetUnitFactor(pad->GetUnit(), reference->GetUnit()) : 1.0;
  const qeRect& box = pad->GetBoundBox();
  return qeSize(box.GetWidth() * f, box.GetHeight() * f);
}

void qeInstHole::Link(qeCadPcb* board) {
  LinkLibrary(qeGetBoardLibrary(board));
  XUpdateBoundBox();
}

qeInstHole* qeInstHole::Clone() const {
  auto* copy = new qeInstHole();
  copy->CopyFrom(*this);
  return copy;
}

}  // namespace qeLibrary

namespace qeLibrary {

qeLibPad* qeInstPad::GetLibPad() const {
  qePcbLib* item = GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBPAD ? static_cast<qeLibPad*>(item)
                                                                  : nullptr;
}

qeLibHole* qeInstHole::GetLibHole() const {
  qePcbLib* item = GetLibItem();
  return item != nullptr && item->GetTypeCode() == QE_TYPE_LIBHOLE ? static_cast<qeLibHole*>(item)
                                                                   : nullptr;
}

// The size is returned as the library hole stores it, without the unit factor that
// qeInstPad::GetSize applies.
qeSize qeInstHole::GetHoleSize() const {
  const qeLibHole* hole = GetLibHole();
  return hole != nullptr ? hole->size : qeSize();
}

}  // namespace qeLibrary
