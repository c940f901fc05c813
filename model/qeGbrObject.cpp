/*
 * Gives the Gerber objects one way to look up apertures and common code for the start and tail of
 * their records. An installed finder takes precedence over the board's layer manager.
 */
#include "model/qeGbrObject.h"

#include <atomic>

#include "foundation/qeArchive.h"
#include "model/qeMgrLayer.h"

namespace qeLibrary {

namespace {

std::atomic<qeApertureFinder> gFinder{nullptr};

}  // namespace

qeApertureFinder qeSetApertureFinder(qeApertureFinder finder) { return gFinder.exchange(finder); }

const qeGbrAperture* qeFindBoardAperture(const qeCadPcb* board, int32_t dcode, int32_t layerId) {
  // Loaded once, so the null test and the call see the same finder even if it is exchanged in
  // between.
  const qeApertureFinder finder = gFinder.load();
  if (board == nullptr) return nullptr;
  if (finder != nullptr) return finder(board, dcode, layerId);
  // Without an installed lookup, the board's own layer manager answers.
  const qeMgrLayer* layers = board->GetLayerManager();
  return layers != nullptr ? layers->FindAperture(static_cast<uint32_t>(layerId), dcode) : nullptr;
}

// ------------------------------------------------------------- records

void qeBeginGerberRead(qeArchive& archive, qeCadPcb& object) {
  archive.SetPendingCode(0);
  object.SetOwner(archive.GetCurrentOwner());
  // Comes after SetOwner, or the object would become its own owner.
  archive.SetCurrentOwner(&object);
}

void qeWriteGerberTail(qeArchive& archive, const qeCadPcb& object, int32_t number) {
  archive << object.GetLayer() << object.GetFlags() << number;
}

void qeReadGerberTail(qeArchive& archive, qeCadPcb& object, int32_t& number) {
  int32_t layer = 0;
  uint32_t flags = 0;
  // The order must match qeWriteGerberTail.
  archive >> layer >> flags >> number;
  object.SetLayer(layer);
  object.SetFlags(flags);
}

}  // namespace qeLibrary
