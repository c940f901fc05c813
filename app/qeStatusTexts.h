// The texts the status bar's main element shows for a design object and for
// a selection.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/qeString.h"

namespace qeLibrary {

class qeCadPcb;
class qeObjCad;

// Formats the catalogue text of `key` with the arguments.
qeString qeStatusFormat(const char* key, ...);

// Maps a layer id through the active view's stack-up; false when the map
// does not know it.
using qeStatusLayerMap = std::function<bool(int32_t layer, int32_t& shown)>;

// The object's text; empty for null. The bottom layer id 4094 shows as the
// board's number of conductor layers.
// `board` finds the apertures of Gerber objects.
qeString qeStatusObjectText(const qeObjCad* object, int conductorCount, const qeStatusLayerMap& map = {},
                            const qeCadPcb* board = nullptr);
// "Ready" for an empty selection, the object's text for one, the summed
// length of net segments or the count of objects for several.
qeString qeStatusSelectionText(const std::vector<const qeObjCad*>& list, int conductorCount,
                               const qeStatusLayerMap& map = {});

}  // namespace qeLibrary
