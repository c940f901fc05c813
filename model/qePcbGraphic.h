// What the board's drawn objects share beyond qePcbGfx: the cached layer a
// graphic lies on, resolved after loading.
#pragma once

#include <cstdint>

#include "model/qePcbGfx.h"

namespace qeLibrary {

class qePcbLayer;

// Looks the layer id up in the board's layer manager: `layer` becomes the
// layer registered under the id, or null when the id is not registered.
// Nothing changes without a board or when the board has no layer manager.
void qeLinkGraphicLayer(const qeCadPcb* board, int32_t layerId, qePcbLayer*& layer);

// Updates the box of each child of `parent` and merges it into `box` (an
// all-zero box takes the child's, an all-zero child adds nothing).
qeRect qeMergeChildBoxes(const qePcbGfx& parent, qeRect box);

// Folds a rotation into 0 to 360 with the tolerance: 360 itself stays 360.
double qeFoldRotation(double degrees);

}  // namespace qeLibrary
