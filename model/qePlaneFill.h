// The copper pours a board writer exports: planes drawn only as shapes on
// plane layers become fills that take the net (and the copper pieces) of
// the net fills lying inside them; net fills whose pieces were not taken
// are exported as copies.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"

namespace qeLibrary {

class qeCadPcb;
class qeNetFill;

// Bit of a piece's flags that marks it as taken by a plane while fills are
// collected; clear again afterwards.
constexpr uint32_t QE_FLAG_PIECE_TAKEN = 0x80;
// Largest side of the coverage raster: 4096 x 4096 one-byte cells (16 MB)
// is what any machine running the viewer can spare. One cell per 0.01 mm
// below that.
constexpr int32_t QE_PLANE_RASTER_MAX_SIDE = 4096;

// Cells per side of the coverage raster for planes spanning `width` in the
// board's unit: one per 0.01 mm, at least 1 (so outlines narrower than a
// cell still get a usable grid) and at most QE_PLANE_RASTER_MAX_SIDE.
int32_t qePlaneRasterSide(double width, int32_t boardUnit);

// Appends to `output` the fills to export, all new and owned by the caller,
// from the board's children (in child order), its conductor-layer count and
// its unit. The board's objects stay as they were, except that the net
// fills considered get their bounding boxes recomputed.
void qeCollectExportFills(const qeContainerVector<qeCadPcb*>& children, int32_t conductorLayerCount,
                          int32_t boardUnit, qeContainerVector<qeNetFill*>& output);

}  // namespace qeLibrary
