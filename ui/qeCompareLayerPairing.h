// The layer pairing of the design compare: which layer of the comparison
// board each layer of the reference board is compared with, by layer number
// or by layer name, and which pairs are compared without being asked.
//
// A layer is known here by its id, its name, its displayed number and its
// label. Conductor layers show "n:NAME" with their number, where the bottom
// layer (id 4094) shows the board's count of conductor layers; every layer
// of another class (any of the id's top four bits set) shows its name alone
// and its number is its id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/qeMgrLayer.h"

namespace qeLibrary {

struct stCompareLayer {
  uint32_t id = 0;
  uint32_t number = 0;
  std::string name;
  std::string label;
};

// A reference layer and the comparison layer it is compared with (ids).
struct stCompareLayerPair {
  uint32_t reference = 0;
  uint32_t comparison = 0;
};

constexpr uint32_t kCompareBottomLayer = 4094;

uint32_t qeCompareLayerNumber(uint32_t id, int32_t conductorCount);
std::string qeCompareLayerLabel(uint32_t id, uint32_t number, const std::string& name);
// Conductor layers, the board outline, silk screen, paste and solder mask
// are compared as soon as they are paired.
bool qeCompareChecksByDefault(uint32_t number);

// The layers of a board in ascending id order; entries without a layer and
// layers with id 0 are left out.
std::vector<stCompareLayer> qeCollectCompareLayers(const qeMgrLayer::LayerMap* layers, int32_t conductorCount);

// For every reference layer, the index of its comparison layer in
// `comparison`, or -1 when it stays unpaired. Both lists in ascending id
// order.
//
// By number, layers pair when their displayed numbers are equal. By name,
// three passes: equal names (case ignored) pair first and are taken; then
// every untaken comparison name finds the untaken reference name that
// begins with the longest part of it (case ignored), and every untaken
// reference layer of that name gets it (a later comparison layer with the
// same match wins).
std::vector<int32_t> qePairCompareLayers(const std::vector<stCompareLayer>& reference,
                                         const std::vector<stCompareLayer>& comparison, bool byNumber);

}  // namespace qeLibrary
