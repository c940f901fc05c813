/*
 * Builds draw lists for schematic objects by giving each a small integer key and sorting on it, so
 * later entries are drawn over earlier ones. The sheet and selection functions differ in their
 * ranks but share one stable sort, and they return new vectors of borrowed pointers. Separately,
 * wire ends are tallied by place while wires are added, so a count is complete only after the last
 * wire.
 */
#include "render/qeSchDrawOrder.h"

#include <algorithm>
#include <cstdint>

#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

constexpr double kSamePlace = 4e-6;

struct Ordered {
  int32_t key;
  qeObjCad* object;
};

int32_t SheetRank(uint32_t code) {
  switch (code) {
    case QE_TYPE_SCHSHAPE:
      return 1;
    case QE_TYPE_SCHLABEL:
      return 2;
    case QE_TYPE_SCHINST:
      return 3;
    case QE_TYPE_SCHSAMENET:
      return 4;
    default:
      return 0;
  }
}

// Here 0 means not drawn: the caller drops such objects before sorting.
int32_t SelectionRank(uint32_t code) {
  switch (code) {
    case QE_TYPE_SCHSHAPE:
      return 1;
    case QE_TYPE_SCHLABEL:
      return 2;
    case QE_TYPE_SCHINST:
      return 3;
    case QE_TYPE_SCHSAMENET:
    case QE_TYPE_SCHNET:
    case QE_TYPE_SCHNETSEG:
      return 4;
    case QE_TYPE_SCHPIN:
      return 5;
    default:
      return 0;
  }
}

// Stability matters: objects with equal keys keep the order they were collected in.
std::vector<qeObjCad*> Sorted(std::vector<Ordered>& list) {
  std::stable_sort(list.begin(), list.end(), [](const Ordered& a, const Ordered& b) { return a.key < b.key; });
  std::vector<qeObjCad*> out;
  out.reserve(list.size());
  for (const Ordered& entry : list) out.push_back(entry.object);
  return out;
}

}  // namespace

std::vector<qeObjCad*> qeSchSheetDrawOrder(const qeSchSheet& sheet) {
  std::vector<Ordered> order;
  const auto& items = sheet.GetItems();
  order.reserve(static_cast<size_t>(items.GetCount()));
  for (int32_t i = 0; i < items.GetCount(); ++i) {
    qeCadSch* item = items.GetAt(i);
    if (item == nullptr) continue;
    const uint32_t flags = item->GetFlags();
    // The tens exceed every rank, so state outweighs kind: a highlighted label gets 22, after a
    // plain instance at 13 but before a selected shape at 31. Selected wins when both flags are
    // set.
    const int32_t state = (flags & qeObjCad::FLAG_SELECTED) != 0      ? 30
                          : (flags & qeObjCad::FLAG_HIGHLIGHTED) != 0 ? 20
                                                                      : 10;
    order.push_back({SheetRank(item->GetTypeCode()) + state, item});
  }
  return Sorted(order);
}

std::vector<qeObjCad*> qeSchSelectionDrawOrder(const qeContainerLinear<qeObjCad*>& objects) {
  std::vector<Ordered> order;
  for (auto* node = objects.GetIterator().GetNode(); node != nullptr; node = node->next) {
    qeObjCad* object = node->value;
    if (object == nullptr) continue;
    const int32_t rank = SelectionRank(object->GetTypeCode());
    if (rank != 0) order.push_back({rank, object});
  }
  return Sorted(order);
}

void qeSchEndCounter::Count(const qePoint& p) {
  for (auto& entry : m_counts)
    if (entry.first.IsNear(kSamePlace, p)) {
      ++entry.second;
      return;
    }
  // The first point seen stays the entry's reference. With ends at x = 0, 3e-6 and 6e-6, the
  // second joins the first but the third opens its own entry.
  m_counts.push_back({p, 1});
}

int32_t qeSchEndCounter::Get(const qePoint& p) const {
  for (const auto& entry : m_counts)
    if (entry.first.IsNear(kSamePlace, p)) return entry.second;
  return 0;
}

void qeSchSelectionWires::AddWire(const qeSchNetSeg& segment) {
  endCounts.Count(segment.start);
  endCounts.Count(segment.end);
  const qeObject* owner = segment.GetOwner();
  if (owner != nullptr && owner->GetTypeCode() == QE_TYPE_SCHNET) {
    const auto* net = static_cast<const qeSchNet*>(owner);
    // The list keeps nets in the order first met.
    if (std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
  }
}

namespace qeSchDraw {

int32_t LabelKey(const qeSchLabel& label) {
  const qeObject* owner = label.GetOwner();
  if (owner != nullptr && owner->GetTypeCode() == QE_TYPE_SCHNET) return kNetProperty;
  return HasName(label) ? kProperty : kText;
}

}  // namespace qeSchDraw

}  // namespace qeLibrary
