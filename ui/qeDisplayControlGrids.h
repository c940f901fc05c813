// What the display dialog's pages share about their grids: the rows a
// selection touches, the board's layers in the order the pages list them,
// and the focus a press or scroll gives a grid.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

class qeMgrLayer;
class qePcbLayer;

// The rows any selection range touches, each once, top to bottom.
std::vector<int32_t> qeSelectedGridRows(const qeCBCGPGridCtrl& grid);

// Conductor layers (ids below 0x10000000) in id order, then the display
// layers (0x10000000-0x1FFFFFFF) by their sort key (TOP first, BOTTOM last
// of a stem; of two with one key the later id stays); layers switched off
// in the stack-up are left out.
std::vector<qePcbLayer*> qeListedLayers(const qeMgrLayer& layers);

// A press or a scroll gives the grid the focus, so that keys act on it.
void qeFocusGridOnPress(qeCBCGPGridCtrl& grid);

}  // namespace qeLibrary
