// The managers a design view owns for its board or schematic.
#pragma once

#include <memory>

#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeSchLib.h"
#include "view/qePCBView.h"

namespace qeLibrary {

struct qePCBView::stOwnedManagers {
  std::unique_ptr<qeMgrPcbLib> library;
  std::unique_ptr<qeMgrPart> parts;
  std::unique_ptr<qeMgrLayer> layers;
  std::unique_ptr<qeMgrNet> nets;
  std::unique_ptr<qeMgrSchLib> schLibrary;
  std::unique_ptr<qeMgrPart> schParts;
  std::unique_ptr<qeMgrNet> schNets;
};

}  // namespace qeLibrary
