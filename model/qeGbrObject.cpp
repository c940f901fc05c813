#include "model/qeGbrObject.h"

#include <atomic>

#include "foundation/qeArchive.h"

namespace qeLibrary {

namespace {

std::atomic<qeApertureFinder> gFinder{nullptr};

}  // namespace

qeApertureFinder qeSetApertureFinder(qeApertureFinder finder) { return gFinder.exchange(finder); }

const qeGbrAperture* qeFindBoardAperture(const qeCadPcb* board, int32_t dcode, int32_t layerId) {
  const qeApertureFinder finder = gFinder.load();
  if (board == nullptr || finder == nullptr) return nullptr;
  return finder(board, dcode, layerId);
}

void qeBeginGerberRead(qeArchive& archive, qeCadPcb& object) {
  archive.SetPendingCode(0);
  object.SetOwner(archive.GetCurrentOwner());
  archive.SetCurrentOwner(&object);
}

}  // namespace qeLibrary
