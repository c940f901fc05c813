/*
 * Counts what a board holds and turns the counts into plain text. qeSummariseBoard walks the
 * board's children once, adding to an array indexed by kind, then reads totals from whichever
 * managers are attached and takes the bounds. The result is a stBoardSummary that no longer refers
 * to the board, and qeFormatBoardSummary works from that alone. Nothing here changes the board.
 */
#include "formats/framework/qeBoardSummary.h"

#include <charconv>
#include <cstdio>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetFill.h"
#include "model/qeNetTie.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// The kinds in the order they are listed.
enum Kind {
  // These values index both the counts and kKindNames, so a new kind needs its name at the same
  // position. kKindCount must stay last, since it sizes both arrays.
  kComponents, kComponentPins, kComponentTexts, kBoardPins, kVias, kSegments, kArcs, kWires,
  kGuides, kTraces, kFills, kFillPieces, kTies, kTieLegs, kTeardrops, kShapes, kTexts,
  kDimensions, kOther, kKindCount
};

// Too many names fail to compile, but a missing one leaves a null at the end, which must not reach
// the string built from it in qeSummariseBoard.
const char* const kKindNames[kKindCount] = {
    "components", "component pins", "component texts", "board pins", "vias",
    "segments",   "arcs",           "wires",           "guides",     "traces",
    "fills",      "fill pieces",    "ties",            "tie legs",   "teardrops",
    "shapes",     "texts",          "dimensions",      "other objects"};

void CountTies(const qeContainerVector<qeNetTie*>& ties, int32_t* counts) {
  for (int32_t i = 0; i < ties.GetCount(); ++i) {
    if (ties.GetAt(i) == nullptr) continue;
    ++counts[kTies];
    counts[kTieLegs] += ties.GetAt(i)->GetSpokes().GetCount();
  }
}

// The type code decides the cast, so each case may use only the class that belongs to its code.
// One child can add to several kinds: a component with 8 pins and 2 labels adds 1, 8 and 2.
void CountChild(const qeCadPcb& child, int32_t* counts) {
  switch (child.GetTypeCode()) {
    case QE_TYPE_INSTCOMP: {
      const auto& comp = static_cast<const qeInstComp&>(child);
      ++counts[kComponents];
      counts[kComponentPins] += comp.GetPins().GetCount();
      counts[kComponentTexts] += comp.GetLabels().GetCount();
      return;
    }
    case QE_TYPE_INSTPIN: ++counts[kBoardPins]; return;
    case QE_TYPE_INSTVIA: ++counts[kVias]; return;
    case QE_TYPE_NETSEG: ++counts[kSegments]; return;
    case QE_TYPE_NETSEGARC: ++counts[kArcs]; return;
    case QE_TYPE_NETSEGWIRE: ++counts[kWires]; return;
    case QE_TYPE_NETSEGGUIDE: ++counts[kGuides]; return;
    case QE_TYPE_NETTRACE: ++counts[kTraces]; return;
    case QE_TYPE_NETFILL: {
      const auto& fill = static_cast<const qeNetFill&>(child);
      ++counts[kFills];
      counts[kFillPieces] += fill.GetShapes().GetCount();
      // Ties hang on the fill itself and on its separate pieces, so both are visited. Ties that
      // are children of the board are counted by their own case.
      CountTies(fill.GetTies(), counts);
      for (int32_t i = 0; i < fill.GetShapes().GetCount(); ++i)
        if (const qeNetShape* piece = fill.GetShapes().GetAt(i)) CountTies(piece->GetTies(), counts);
      return;
    }
    case QE_TYPE_NETTIE:
      ++counts[kTies];
      counts[kTieLegs] += static_cast<const qeNetTie&>(child).GetSpokes().GetCount();
      return;
    case QE_TYPE_NETTEAR: ++counts[kTeardrops]; return;
    case QE_TYPE_PCBSHAPE: ++counts[kShapes]; return;
    case QE_TYPE_PCBLABEL: ++counts[kTexts]; return;
    case QE_TYPE_PCBDIM: ++counts[kDimensions]; return;
    default: ++counts[kOther]; return;
  }
}

// Gives the shortest text that reads back as the same double, with a point whatever the locale:
// 0.1 becomes "0.1". to_chars adds no closing zero, so the end comes from result.ptr.
std::string Number(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace

// Takes the name as listed, such as "vias". Kinds with a count of zero are not stored, so 0 means
// either none on the board or an unknown name.
int32_t stBoardSummary::Count(const std::string& kind) const {
  for (const auto& entry : kinds)
    if (entry.first == kind) return entry.second;
  return 0;
}

stBoardSummary qeSummariseBoard(const qeLibBoard& board) {
  stBoardSummary s;
  int32_t counts[kKindCount] = {};
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (const qeCadPcb* child = children.GetAt(i)) CountChild(*child, counts);
  for (int k = 0; k < kKindCount; ++k)
    if (counts[k] != 0) s.kinds.emplace_back(kKindNames[k], counts[k]);

  // A manager that is not attached leaves its figures at their initial values.
  if (const qeMgrPcbLib* library = board.GetLibraryManager()) {
    s.pads = library->GetPads().GetCount();
    s.holes = library->GetHoles().GetCount();
    s.padstacks = library->GetStacks().GetCount();
    s.cells = library->GetComps().GetCount();
  }
  if (const qeMgrNet* nets = board.GetNetManager()) {
    for (int32_t i = 0; i < nets->GetNets().GetCount(); ++i) {
      const qeCadNet* net = nets->GetNets().GetAt(i);
      // Empty slots are passed over, so designNets can be lower than the container's count.
      if (net == nullptr) continue;
      ++s.designNets;
      if (net->IsPower()) ++s.powerNets;
    }
  }
  if (const qeMgrLayer* layers = board.GetLayerManager()) {
    // The walk ends when the iterator has no node. A key whose layer is null is still listed, with
    // an empty name.
    for (auto it = layers->GetLayerIterator(); it.GetNode() != nullptr; it++) {
      const qePcbLayer* layer = it.GetNode()->value;
      s.layers.emplace_back(static_cast<uint32_t>(it.GetNode()->GetKey()),
                            layer != nullptr ? std::string(static_cast<const char*>(layer->GetName())) : "");
    }
  }
  const qeRect& box = board.GetBoundBox();
  // An empty box has no usable corners; hasBounds then stays unset and the text says "bounds:
  // none".
  if (!box.IsEmpty()) {
    s.hasBounds = true;
    s.minX = box.GetMinX();
    s.minY = box.GetMinY();
    s.maxX = box.GetMaxX();
    s.maxY = box.GetMaxY();
  }
  return s;
}

std::string qeFormatBoardSummary(const stBoardSummary& s) {
  std::string out;
  char line[256];
  for (const auto& entry : s.kinds) {
    std::snprintf(line, sizeof line, "%s: %d\n", entry.first.c_str(), entry.second);
    out += line;
  }
  std::snprintf(line, sizeof line, "library: %d pads, %d holes, %d padstacks, %d cells\n", s.pads, s.holes,
                s.padstacks, s.cells);
  out += line;
  std::snprintf(line, sizeof line, "nets: %d (%d power)\n", s.designNets, s.powerNets);
  out += line;
  if (s.hasBounds)
    out += "bounds: " + Number(s.minX) + " " + Number(s.minY) + " " + Number(s.maxX) + " " + Number(s.maxY) + "\n";
  else
    out += "bounds: none\n";
  std::snprintf(line, sizeof line, "layers: %d\n", static_cast<int>(s.layers.size()));
  out += line;
  for (const auto& layer : s.layers) {
    // Layer keys are padded to eight hex digits, so layer 1 appears as 0x00000001.
    std::snprintf(line, sizeof line, "  0x%08X %s\n", static_cast<unsigned>(layer.first), layer.second.c_str());
    out += line;
  }
  return out;
}

}  // namespace qeLibrary
