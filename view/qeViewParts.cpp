/*
 * Checks layer numbers against the conductor count SetDesign last took from a board; the archive
 * record is one byte.
 */
#include "view/qeViewParts.h"

#include "foundation/qeArchive.h"
#include "model/qeLibBoard.h"

namespace qeLibrary {

void qeLayerStackupDB::SetDesign(const qeLibBoard* board, const qeDisplayDB* display) {
  (void)display;
  m_conductors = board != nullptr ? board->GetConductorLayerCount() : 0;
}

int32_t qeLayerStackupDB::GetMappedLayer(uint32_t layer) const {
  if (layer == 4094) return 4094;
  // With 4 conductors, 3 stays 3 but 4 gives 0.
  if (layer >= 1 && static_cast<int32_t>(layer) < m_conductors) return static_cast<int32_t>(layer);
  return 0;
}

void qeLayerStackupDB::Write(qeArchive& archive) const { archive << uint8_t{0}; }

void qeLayerStackupDB::Read(qeArchive& archive) {
  uint8_t entries = 0;
  // Consumes the byte Write stored, so later reads stay aligned.
  archive >> entries;
}

}  // namespace qeLibrary
