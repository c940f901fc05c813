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

namespace qeLibrary {

class qeObjCad;
class qeSchSheet;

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

}  // namespace qeLibrary
