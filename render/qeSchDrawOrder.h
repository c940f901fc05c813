// The order schematic objects are drawn in. The screen and the clipboard
// copy draw a sheet, and a selection, in the same order: by kind, and on a
// sheet plain objects first, then highlighted, then selected ones. The order
// is kept in a list of the caller's, never written into the design, so a
// print may draw a sheet while the view does.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "geometry/qePoint.h"
#include "model/qeObjCad.h"
#include "model/qeSchGfx.h"

namespace qeLibrary {

class qeSchNet;
class qeSchNetSeg;
class qeSchSheet;

// What the screen and the clipboard drawings of a sheet read alike: the
// general colour keys of the schematic items, the net state that hides a
// net, the tolerance of a shared place, and the object flags they test.
namespace qeSchDraw {

enum : int32_t {
  kBorder = 0,
  kBorderProperty = 1,
  kComponent = 2,
  kComponentProperty = 3,
  kNet = 4,
  kJunction = 5,
  kNetProperty = 6,
  kPin = 7,
  kPinProperty = 8,
  kBackground = 9,
  kShape = 10,
  kText = 11,
  kProperty = 12,
  kSelect = 13,
  kHighlight = 14,
};

constexpr uint32_t kNetHidden = 2;
constexpr double kTolerance = 4e-6;

inline bool IsSelected(const qeObjCad& object) { return (object.GetFlags() & qeObjCad::FLAG_SELECTED) != 0; }
inline bool IsHighlighted(const qeObjCad& object) { return (object.GetFlags() & qeObjCad::FLAG_HIGHLIGHTED) != 0; }
inline bool HasName(const qeSchLabel& label) { return !label.GetName().IsEmpty(); }
// The colour key of a label: a net's property, another named property, or
// plain text.
int32_t LabelKey(const qeSchLabel& label);

}  // namespace qeSchDraw

// The sheet's items: shapes, labels, instances, same-net groups, then every
// other kind, each group plain, highlighted, selected; file order kept
// within a rank.
std::vector<qeObjCad*> qeSchSheetDrawOrder(const qeSchSheet& sheet);
// The objects of a clipboard selection that are drawn: shapes, labels,
// instances, nets and their pieces, pins, in that order.
std::vector<qeObjCad*> qeSchSelectionDrawOrder(const qeContainerLinear<qeObjCad*>& objects);

// Wire ends of a clipboard selection counted by place (within 4e-6): a
// junction dot is drawn only where two copied wires meet.
class qeSchEndCounter {
 public:
  void Count(const qePoint& p);
  int32_t Get(const qePoint& p) const;

 private:
  std::vector<std::pair<qePoint, int32_t>> m_counts;
};

// The wires met in a clipboard selection: their ends counted by place, and
// the nets they belong to, each once, whose junction dots come after them.
struct qeSchSelectionWires {
  qeSchEndCounter endCounts;
  std::vector<const qeSchNet*> nets;

  void AddWire(const qeSchNetSeg& segment);
  int32_t EndCount(const qePoint& p) const { return endCounts.Get(p); }
};

}  // namespace qeLibrary
