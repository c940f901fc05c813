#include "model/qePcbGraphic.h"

#include <cmath>

#include "geometry/qeMath.h"
#include "model/qeMgrLayer.h"

namespace qeLibrary {

void qeLinkGraphicLayer(const qeCadPcb* board, int32_t layerId, qePcbLayer*& layer) {
  if (board == nullptr) return;
  const qeMgrLayer* manager = board->GetLayerManager();
  if (manager == nullptr) return;
  layer = manager->FindLayer(static_cast<uint32_t>(layerId));
}

qeRect qeMergeChildBoxes(const qePcbGfx& parent, qeRect box) {
  for (auto it = parent.GetIterator(); it.GetNode() != nullptr; it++) {
    qePcbGfx* child = it.GetNode()->value;
    if (child == nullptr) continue;
    child->XUpdateBoundBox();
    box.Merge(child->GetBoundBox());
  }
  return box;
}

double qeFoldRotation(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  // Whole turns first, so that a huge value from a bad file cannot keep the
  // loops below busy.
  if (std::fabs(degrees) > 1e6) degrees = std::fmod(degrees, 360.0);
  while (degrees - 360.0 > QE_TOLERANCE) degrees -= 360.0;
  while (-degrees > QE_TOLERANCE) degrees += 360.0;
  return degrees;
}

}  // namespace qeLibrary
