// Gerber connection groups: the board's draws and stroked regions joined by
// shared end points, layer by layer, so connected copper drawn in Gerber can
// be treated as one piece.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "model/qeGbrObject.h"

namespace qeLibrary {

// The board's list of groups; it owns the groups, not their members.
using qeGbrGroupList = qeContainerLinear<qeGbrGroup*>;

// Deletes every group of the list and empties it.
void qeDeleteGerberGroups(qeGbrGroupList& groups);

// Takes draws and regions that are about to be deleted out of their
// groups and clears their links; a pick of one member lists the whole group,
// so none may stay behind. Each group touched is walked once, however many
// of its members go.
void qeLeaveGerberGroups(const std::vector<qeCadPcb*>& objects);

// Builds the groups of the children on a board of `layerCount` conductor
// layers (4094 counts as the last). Draws join under both end points,
// regions that are not filled and have at least two vertices under their
// first and last vertex; end points join when they agree after rounding to 5
// decimals. Each run starts clean: earlier groups are deleted and every
// draw's and region's group link is cleared first. Every object lands in
// exactly one group, once, and a connected chain is one group however long.
// Nothing happens when `layerCount` is not positive.
void qeBuildGerberGroups(const qeContainerVector<qeCadPcb*>& children, int layerCount,
                         qeGbrGroupList& groups);

}  // namespace qeLibrary
