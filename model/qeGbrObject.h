// What the board's Gerber objects (flashes, regions and draws) share: the
// way to the board's apertures, the run-time group a draw or region belongs
// to, and the start of their records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeSlotPool.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

class qeArchive;
class qeGbrAperture;

// Draws and regions connected by shared end points on one layer; the board
// owns the groups, the objects only point to theirs.
using qeGbrGroup = qeContainerLinear<qeCadPcb*>;

// How the board answers "the first aperture with this D code on this
// layer" (null when there is none).
using qeApertureFinder = const qeGbrAperture* (*)(const qeCadPcb* board, int32_t dcode,
                                                   int32_t layerId);
// Installs another aperture lookup and gives back the one before; without
// one, the board's layer manager answers. Not safe while documents load.
qeApertureFinder qeSetApertureFinder(qeApertureFinder finder);
// The board's aperture with the D code on the layer; null without a board
// or without such an aperture.
const qeGbrAperture* qeFindBoardAperture(const qeCadPcb* board, int32_t dcode, int32_t layerId);

// Gerber records carry no object base: the object itself takes the pending
// code, its owner (the archive's current owner) and the current-owner role.
void qeBeginGerberRead(qeArchive& archive, qeCadPcb& object);
// The tail of the flash and region records after their outline: layer,
// flags and the object's number.
void qeWriteGerberTail(qeArchive& archive, const qeCadPcb& object, int32_t number);
void qeReadGerberTail(qeArchive& archive, qeCadPcb& object, int32_t& number);

}  // namespace qeLibrary
