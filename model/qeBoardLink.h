// The link steps that derive a board's data from its placed objects after a
// load: the traces ("Create Trace"), the guides, the design nets of routed
// objects, pins and vias ("Link CadNet") and the attribute keys in use.
//
// They work on the board's child vector and hand new objects to the
// board's own add operation, so the board's methods of the same names only
// pass their members in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeCadPcb;
class qeGuideGenerator;
class qeMgrNet;
class qeObjCad;

using qeChildVector = qeContainerVector<qeCadPcb*>;
// Adds a new child to the board (owner, name maps, box); the board owns it.
using qeAddChildFn = std::function<void(qeCadPcb*)>;
// Called with the children a step is about to delete, before any of them
// is, so that nothing keeps pointing at them.
using qeForgetChildrenFn = std::function<void(const std::vector<qeObjCad*>&)>;
// The board's guide generators by net name; the board owns them.
using qeGuideGeneratorMap = qeContainerMap<qeString, qeGuideGenerator*>;

// Deletes the traces of the net (of every net when `netName` is null) and
// builds them anew from the net's straight, wire and arc segments, ending
// chains at its pins and vias. Segments of the rebuilt nets keep no link to
// a deleted trace. `rounding`: ends compare after rounding to 2 decimals.
// Returns the number of traces made.
int32_t qeGenerateNetTraces(qeChildVector& children, const qeString* netName, bool rounding,
                            const qeAddChildFn& add, const qeForgetChildrenFn& forget = {});

// Deletes the guides of the net (of every net when null) and makes new ones
// per net through the net's generator (created in `generators` when
// missing), skipping nets without a name and those in `skip`. Each guide
// gets its design net from `nets` (may be null). Returns the number made.
// The caller rebuilds its connection points afterwards.
int32_t qeGenerateGuides(qeChildVector& children, const qeString* netName,
                         const qeContainerMap<qeString, bool>* skip, int32_t layerCount,
                         qeGuideGeneratorMap& generators, const qeMgrNet* nets,
                         const qeAddChildFn& add, const qeForgetChildrenFn& forget = {});
// Deletes every generator of the map and empties it.
void qeDeleteGuideGenerators(qeGuideGeneratorMap& generators);
// Tells the generators of the nets of the traces among `gone` that those
// traces are about to be deleted, so that no generator keeps nodes naming
// them.
void qeForgetGuideTraces(qeGuideGeneratorMap& generators, const std::vector<qeObjCad*>& gone);

// Every net-family object, every component pin and every board pin and via
// gets the design net of its net name (null when the manager has none).
// Nothing without a manager.
void qeLinkCadNets(const qeChildVector& children, const qeMgrNet* nets);

// Calls `use` with (type code, key) for each non-empty property key of
// every component, pin and net-family object.
void qeAddUsingAttributes(const qeChildVector& children,
                          const std::function<void(uint32_t, const qeString&)>& use);

}  // namespace qeLibrary
