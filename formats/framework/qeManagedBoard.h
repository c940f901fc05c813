// A board as a document holds it while a reader fills it: the library,
// part, layer and net managers, attached to the board and declared before
// it, so that they outlive the objects that point into them.
#pragma once

#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"

namespace qeLibrary {

struct qeManagedBoard {
  qeManagedBoard() {
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    board.SetPartManager(&parts);
    board.SetNetManager(&nets);
  }
  qeManagedBoard(const qeManagedBoard&) = delete;
  qeManagedBoard& operator=(const qeManagedBoard&) = delete;

  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
};

}  // namespace qeLibrary
