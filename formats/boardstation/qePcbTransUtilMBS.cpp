/*
 * Stores the records of a BoardStation design and routes child records to the parent added last.
 * Adding a geometry, wire, fill, area or island sets a current position, which later calls look up
 * in the lists afresh. Lists of announced children are first sized with default entries, then
 * filled by index, and the Cut calls finally drop the unfilled tail. PresizeTraces therefore has
 * to come before the layer references, AddFill before its areas and islands, and SetArea before
 * its ties and points.
 */
#include "formats/boardstation/qePcbTransUtilMBS.h"

#include "formats/boardstation/qeBoardStationKeywords.h"

namespace qeLibrary {
namespace {

// Also turns away the negative markers, -1 for none and kStackup, so callers need no separate
// test.
bool InRange(int32_t index, size_t size) {
  return index >= 0 && static_cast<size_t>(index) < size;
}

// Only ever shortens: 5 entries with 3 received become 3 and the answer is 2, while 7 received
// leave the list alone and answer 0.
template <class T>
int32_t CutTo(std::vector<T>& list, int32_t received) {
  if (received < 0) received = 0;
  if (static_cast<size_t>(received) >= list.size()) return 0;
  const int32_t dropped = static_cast<int32_t>(list.size()) - received;
  list.resize(static_cast<size_t>(received));
  return dropped;
}

}  // namespace

qePcbTransUtilMBS::~qePcbTransUtilMBS() = default;

bool qePcbTransUtilMBS::AddGeometry(const stGEO_MBS& geometry) {
  // The stack-up is a single record outside the geometries list, so a later one replaces it and
  // positions in the list do not shift.
  if (geometry.command == static_cast<int32_t>(mbs::eGeomCreateStackup)) {
    stackup = geometry;
    currentGeometry = kStackup;
    return true;
  }
  geometries.push_back(geometry);
  currentGeometry = static_cast<int32_t>(geometries.size()) - 1;
  // With several board geometries the last one wins.
  if (geometry.command == static_cast<int32_t>(mbs::eGeomCreateBoard)) boardIndex = currentGeometry;
  return true;
}

stGEO_MBS* qePcbTransUtilMBS::CurrentGeometry() {
  // Tested before the range check, which would reject the negative marker and return null.
  if (currentGeometry == kStackup) return &stackup;
  return InRange(currentGeometry, geometries.size()) ? &geometries[static_cast<size_t>(currentGeometry)] : nullptr;
}

// Returns false and drops the arc when no geometry has been added yet; AddCircle follows the same
// rule.
bool qePcbTransUtilMBS::AddArc(const stARC_MBS& arc) {
  stGEO_MBS* g = CurrentGeometry();
  if (g == nullptr) return false;
  g->arcs.push_back(arc);
  return true;
}

bool qePcbTransUtilMBS::AddCircle(const stCIR_MBS& circle) {
  stGEO_MBS* g = CurrentGeometry();
  if (g == nullptr) return false;
  g->circles.push_back(circle);
  return true;
}

// The returned pointer holds only until layerRefs is sized or cut again.
stXRF_MBS* qePcbTransUtilMBS::SetLayerRef(const stXRF_MBS& ref, int32_t index) {
  if (!InRange(index, layerRefs.size())) return nullptr;
  layerRefs[static_cast<size_t>(index)] = ref;
  return &layerRefs[static_cast<size_t>(index)];
}

// Discards the earlier references and wires, so the current wire and segment are cleared with
// them. Negative totals count as zero, because the cast would turn them into huge sizes.
void qePcbTransUtilMBS::PresizeTraces(int32_t layers, int32_t wireTotal) {
  layerRefs.assign(static_cast<size_t>(layers > 0 ? layers : 0), stXRF_MBS());
  wires.assign(static_cast<size_t>(wireTotal > 0 ? wireTotal : 0), stWIR_MBS());
  currentWire = -1;
  currentSegment = -1;
}

bool qePcbTransUtilMBS::AddWire(const stWIR_MBS& wire, int32_t index) {
  // An index outside the presized list appends instead of failing, so surplus wires survive, at
  // the end of the list.
  if (index < 0 || static_cast<size_t>(index) >= wires.size()) {
    wires.push_back(wire);
    currentWire = static_cast<int32_t>(wires.size()) - 1;
  } else {
    wires[static_cast<size_t>(index)] = wire;
    currentWire = index;
  }
  // Taken only after the possible push_back, which can move the elements. The segment list is then
  // rebuilt from the announced count, whatever the passed record held.
  stWIR_MBS& w = wires[static_cast<size_t>(currentWire)];
  w.segments.assign(static_cast<size_t>(wire.segmentCount > 0 ? wire.segmentCount : 0), stSEG_MBS());
  // Until SetSegment succeeds, CurrentSegment returns null and properties find no target.
  currentSegment = -1;
  return true;
}

stWIR_MBS* qePcbTransUtilMBS::CurrentWire() {
  return InRange(currentWire, wires.size()) ? &wires[static_cast<size_t>(currentWire)] : nullptr;
}

bool qePcbTransUtilMBS::SetSegment(const stSEG_MBS& segment, int32_t index) {
  stWIR_MBS* w = CurrentWire();
  if (w == nullptr || !InRange(index, w->segments.size())) return false;
  w->segments[static_cast<size_t>(index)] = segment;
  // The wire's last segment takes the properties that follow, as the
  // format's writers place them after the wire's final segment.
  currentSegment = static_cast<int32_t>(w->segments.size()) - 1;
  return true;
}

stSEG_MBS* qePcbTransUtilMBS::CurrentSegment() {
  stWIR_MBS* w = CurrentWire();
  if (w == nullptr || !InRange(currentSegment, w->segments.size())) return nullptr;
  return &w->segments[static_cast<size_t>(currentSegment)];
}

bool qePcbTransUtilMBS::AddFill(const stFIL_MBS& fill) {
  fills.push_back(fill);
  currentFill = static_cast<int32_t>(fills.size()) - 1;
  stFIL_MBS& f = fills.back();
  const size_t areas = static_cast<size_t>(fill.areaCount > 0 ? fill.areaCount : 0);
  const size_t islands = static_cast<size_t>(fill.islandCount > 0 ? fill.islandCount : 0);
  // The same announced count sizes both the plain and the S list; the kind of each later record
  // decides which of them it fills.
  f.areas.assign(areas, stARE_MBS());
  f.areasS.assign(areas, stARE_MBS());
  f.islands.assign(islands, stISL_MBS());
  f.islandsS.assign(islands, stISL_MBS());
  f.outline.assign(static_cast<size_t>(fill.vertexCount > 0 ? fill.vertexCount : 0), qePoint());
  // The flags telling S from plain may keep their old values, since a position of -1 is out of
  // range in either list.
  currentArea = -1;
  currentIsland = -1;
  pointsKind = ePoints::Outline;
  return true;
}

// Every check comes before the first change, so a false answer leaves the previous area current
// and pointsKind as it was. The caller must redirect the points itself if it wants later vertices
// dropped.
bool qePcbTransUtilMBS::SetArea(const stARE_MBS& area, int32_t index) {
  if (!InRange(currentFill, fills.size())) return false;
  const bool s = area.kind == static_cast<int32_t>(mbs::eTracesArs);
  if (!s && area.kind != static_cast<int32_t>(mbs::eTracesAre)) return false;
  stFIL_MBS& f = fills[static_cast<size_t>(currentFill)];
  std::vector<stARE_MBS>& list = s ? f.areasS : f.areas;
  if (!InRange(index, list.size())) return false;
  stARE_MBS& a = list[static_cast<size_t>(index)];
  // The whole record is copied first and its lists are sized afterwards, as the copy would
  // otherwise overwrite them.
  a = area;
  if (s) a.ties.assign(static_cast<size_t>(area.tieCount > 0 ? area.tieCount : 0), stTTI_MBS());
  a.points.assign(static_cast<size_t>(area.vertexCount > 0 ? area.vertexCount : 0), qePoint());
  currentArea = index;
  currentAreaS = s;
  pointsKind = ePoints::Area;
  return true;
}

stARE_MBS* qePcbTransUtilMBS::CurrentArea() {
  if (!InRange(currentFill, fills.size())) return nullptr;
  std::vector<stARE_MBS>& list =
      currentAreaS ? fills[static_cast<size_t>(currentFill)].areasS : fills[static_cast<size_t>(currentFill)].areas;
  return InRange(currentArea, list.size()) ? &list[static_cast<size_t>(currentArea)] : nullptr;
}

bool qePcbTransUtilMBS::SetThermalTie(const stTTI_MBS& tie, int32_t index) {
  stARE_MBS* a = CurrentArea();
  if (a == nullptr || !InRange(index, a->ties.size())) return false;
  a->ties[static_cast<size_t>(index)] = tie;
  return true;
}

// Like SetArea, picks the list by kind and changes nothing when it returns false; the current area
// stays in place, so ties can still reach it.
bool qePcbTransUtilMBS::SetIsland(const stISL_MBS& island, int32_t index) {
  if (!InRange(currentFill, fills.size())) return false;
  const bool s = island.kind == static_cast<int32_t>(mbs::eTracesIss);
  if (!s && island.kind != static_cast<int32_t>(mbs::eTracesIsl)) return false;
  stFIL_MBS& f = fills[static_cast<size_t>(currentFill)];
  std::vector<stISL_MBS>& list = s ? f.islandsS : f.islands;
  if (!InRange(index, list.size())) return false;
  stISL_MBS& i = list[static_cast<size_t>(index)];
  i.kind = island.kind;
  i.vertexCount = island.vertexCount;
  i.points = island.points;
  i.points.assign(static_cast<size_t>(island.vertexCount > 0 ? island.vertexCount : 0), qePoint());
  currentIsland = index;
  currentIslandS = s;
  pointsKind = ePoints::Island;
  return true;
}

// Resolves pointsKind to the list that takes the next vertices; null means they have nowhere to
// go. Use the pointer at once, as adding a fill can move the lists.
std::vector<qePoint>* qePcbTransUtilMBS::CurrentPoints() {
  if (!InRange(currentFill, fills.size())) return nullptr;
  stFIL_MBS& f = fills[static_cast<size_t>(currentFill)];
  switch (pointsKind) {
    case ePoints::Outline: return &f.outline;
    case ePoints::Area: {
      stARE_MBS* a = CurrentArea();
      return a != nullptr ? &a->points : nullptr;
    }
    case ePoints::Island: {
      std::vector<stISL_MBS>& list = currentIslandS ? f.islandsS : f.islands;
      return InRange(currentIsland, list.size()) ? &list[static_cast<size_t>(currentIsland)].points : nullptr;
    }
    default: return nullptr;
  }
}

// Compares names exactly, case included, in a linear search. The reference is valid only until
// another net is added.
stNET_MBS& qePcbTransUtilMBS::FindOrAddNet(const std::string& name) {
  for (stNET_MBS& n : nets)
    if (n.name == name) return n;
  nets.push_back(stNET_MBS{name, std::string()});
  return nets.back();
}

int32_t qePcbTransUtilMBS::CutCurrentSegments(int32_t received) {
  stWIR_MBS* w = CurrentWire();
  if (w == nullptr) return 0;
  const int32_t dropped = CutTo(w->segments, received);
  w->segmentCount = static_cast<int32_t>(w->segments.size());
  // The position names the last announced segment: with 5 announced and 3 received it is 4, now
  // outside the list, so it is cleared.
  if (!InRange(currentSegment, w->segments.size())) currentSegment = -1;
  return dropped;
}

// Only the list is shortened; vertexCount in the record keeps the announced number, so read the
// size from the points.
int32_t qePcbTransUtilMBS::CutCurrentPoints(int32_t received) {
  std::vector<qePoint>* p = CurrentPoints();
  return p == nullptr ? 0 : CutTo(*p, received);
}

int32_t qePcbTransUtilMBS::CutCurrentTies(int32_t received) {
  stARE_MBS* a = CurrentArea();
  // Ties are sized for ARS areas only, so a plain current area has nothing to cut.
  return a == nullptr || !currentAreaS ? 0 : CutTo(a->ties, received);
}

int32_t qePcbTransUtilMBS::CutCurrentFillAreas(int32_t areasReceived, int32_t islandsReceived) {
  if (!InRange(currentFill, fills.size())) return 0;
  stFIL_MBS& f = fills[static_cast<size_t>(currentFill)];
  // Only the S lists are cut, and the answer adds both: 4 areas cut to 3 and 2 islands kept give
  // 1.
  int32_t dropped = CutTo(f.areasS, areasReceived) + CutTo(f.islandsS, islandsReceived);
  if (currentAreaS && !InRange(currentArea, f.areasS.size())) currentArea = -1;
  if (currentIslandS && !InRange(currentIsland, f.islandsS.size())) currentIsland = -1;
  return dropped;
}

int32_t qePcbTransUtilMBS::CutLayerRefs(int32_t received) { return CutTo(layerRefs, received); }

int32_t qePcbTransUtilMBS::CutWires(int32_t received) {
  const int32_t dropped = CutTo(wires, received);
  // The segment position has meaning only within the current wire, so both are cleared together.
  if (!InRange(currentWire, wires.size())) {
    currentWire = -1;
    currentSegment = -1;
  }
  return dropped;
}

}  // namespace qeLibrary
