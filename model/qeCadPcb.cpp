/*
 * Saves and loads the layer id directly after the base record, and climbs the owner chain to reach
 * board-wide data.
 */
#include "model/qeCadPcb.h"

#include "foundation/qeArchive.h"
#include "model/qeMgrLayer.h"

namespace qeLibrary {

void qeCadPcb::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive << m_layerId;
}

void qeCadPcb::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  archive >> m_layerId;
}

void qeCadPcb::Reset() {
  qeObjCad::Reset();
  m_layerId = 0;
}

qeCadPcb* qeCadPcb::GetBoard() const {
  for (qeObject* up = GetOwner(); up != nullptr; up = up->GetOwner()) {
    // Tested before the board's own code, so QE_TYPE_LIBBOARD must itself pass qeIsBoardType or no
    // board is found.
    if (!qeIsBoardType(up->GetTypeCode())) return nullptr;
    if (up->GetTypeCode() == QE_TYPE_LIBBOARD) return dynamic_cast<qeCadPcb*>(up);
  }
  return nullptr;
}

int qeCadPcb::GetBoardConductorLayerCount() const {
  // A board without an owner gets -1 here, since the search starts above the object.
  const qeCadPcb* board = GetBoard();
  const qeMgrLayer* layers = board != nullptr ? board->GetLayerManager() : nullptr;
  return layers != nullptr ? layers->GetConductorLayerCount() : -1;
}

}  // namespace qeLibrary
