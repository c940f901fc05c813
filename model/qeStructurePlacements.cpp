#include "model/qeStructurePlacements.h"

#include <vector>

#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

int64_t qeSaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? INT64_MAX : sum;
}

int64_t qeSaturatingMultiply(int64_t a, int64_t b) {
  int64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? INT64_MAX : product;
}

const qeLibComp* qePlacedStructure(const qeCadPcb* child) {
  if (child == nullptr || child->GetTypeCode() != QE_TYPE_INSTCOMP) return nullptr;
  const qePcbLib* item = static_cast<const qeInstComp*>(child)->GetLibItem();
  if (item == nullptr || item->GetTypeCode() != QE_TYPE_LIBCOMP) return nullptr;
  return static_cast<const qeLibComp*>(item);
}

int64_t qeReferenceElements(const qeCadPcb* child) {
  if (qePlacedStructure(child) == nullptr) return 0;
  const auto* array = dynamic_cast<const qeInstCompGDS*>(child);
  if (array == nullptr) return 1;
  if (array->GetColumns() <= 0 || array->GetRows() <= 0) return 0;
  return int64_t{array->GetColumns()} * array->GetRows();
}

// The structures in an order that lists each after every structure that
// places it (the reverse of a depth-first post-order), so that a
// structure's count is final before it is handed on to what it places.
// The walk keeps its own stack: a chain of structures may be deep.
std::unordered_map<const qeLibComp*, int64_t> qeCountStructurePlacements(const qeLibBoard& board) {
  enum : uint8_t { kOpen = 1, kDone = 2 };
  std::unordered_map<const qeLibComp*, uint8_t> state;
  std::vector<const qeLibComp*> postOrder;
  struct Frame {
    const qeLibComp* structure;
    int32_t next;
  };
  std::vector<Frame> stack;
  auto visit = [&](const qeLibComp* root) {
    if (root == nullptr || state[root] != 0) return;
    state[root] = kOpen;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const auto& children = frame.structure->GetChildren();
      if (frame.next < children.GetCount()) {
        const qeLibComp* target = qePlacedStructure(children.GetAt(frame.next++));
        if (target != nullptr && state[target] == 0) {
          state[target] = kOpen;
          stack.push_back({target, 0});
        }
        continue;
      }
      state[frame.structure] = kDone;
      postOrder.push_back(frame.structure);
      stack.pop_back();
    }
  };
  std::unordered_map<const qeLibComp*, int64_t> placed;
  const auto& top = board.GetChildren();
  for (int32_t i = 0; i < top.GetCount(); ++i) {
    const qeLibComp* target = qePlacedStructure(top.GetAt(i));
    if (target == nullptr) continue;
    visit(target);
    placed[target] = qeSaturatingAdd(placed[target], qeReferenceElements(top.GetAt(i)));
  }
  // A reference to a structure that comes before its owner in this order
  // would close a cycle: it was not followed above and is not counted.
  std::unordered_map<const qeLibComp*, size_t> rank;
  for (size_t k = 0; k < postOrder.size(); ++k) rank[postOrder[k]] = k;
  for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it) {
    const int64_t times = placed[*it];
    if (times == 0) continue;
    const auto& children = (*it)->GetChildren();
    for (int32_t c = 0; c < children.GetCount(); ++c) {
      const qeLibComp* target = qePlacedStructure(children.GetAt(c));
      if (target == nullptr || rank[target] >= rank[*it]) continue;
      const int64_t more = qeSaturatingMultiply(times, qeReferenceElements(children.GetAt(c)));
      placed[target] = qeSaturatingAdd(placed[target], more);
    }
  }
  return placed;
}

int64_t qeCountFlatPlacements(const qeLibBoard& board) {
  int64_t total = 0;
  for (const auto& [structure, times] : qeCountStructurePlacements(board)) total = qeSaturatingAdd(total, times);
  return total;
}

}  // namespace qeLibrary
