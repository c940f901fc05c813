#include "model/qeGbrGroup.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeTypeCodes.h"

namespace qeLibrary {

namespace {

// A point rounded to 5 decimals, as whole hundred-thousandths: two ends
// join exactly when their rounded values agree.
using PointKey = std::pair<int64_t, int64_t>;

PointKey KeyOf(const qePoint& p) {
  return {static_cast<int64_t>(std::floor(p.x * 100000.0 + 0.5)),
          static_cast<int64_t>(std::floor(p.y * 100000.0 + 0.5))};
}

struct Ends {
  qePoint first;
  qePoint last;
};

// The two points under which the object is grouped; false for objects that
// are not grouped.
bool GetEnds(const qeCadPcb* object, Ends& ends) {
  if (object->GetTypeCode() == QE_TYPE_GBRLINE) {
    const auto* draw = static_cast<const qeGbrLine*>(object);
    ends = {draw->start, draw->end};
    return true;
  }
  if (object->GetTypeCode() == QE_TYPE_GBRPOLYGON) {
    const auto* region = static_cast<const qeGbrPolygon*>(object);
    const qePolygon* outline = region->GetOutline();
    if (region->filled != 0 || outline == nullptr || outline->GetCount() < 2) return false;
    ends = {outline->GetAt(0), outline->GetAt(outline->GetCount() - 1)};
    return true;
  }
  return false;
}

void SetGroup(qeCadPcb* object, qeGbrGroup* group) {
  if (object->GetTypeCode() == QE_TYPE_GBRLINE)
    static_cast<qeGbrLine*>(object)->SetGroup(group);
  else if (object->GetTypeCode() == QE_TYPE_GBRPOLYGON)
    static_cast<qeGbrPolygon*>(object)->SetGroup(group);
}

struct Entry {
  qeCadPcb* object;
  PointKey first, last;
};

// The ends of one layer's objects, sorted by point: the entries meeting at
// a point form one run. Sorted vectors instead of node maps: a board of a
// few million draws is grouped without an allocation per point.
struct EndIndex {
  std::vector<PointKey> keys;      // one per distinct point, ascending
  std::vector<uint32_t> runStart;  // keys.size() + 1 offsets into entryOf
  std::vector<uint32_t> entryOf;   // entry indices, in the order they were added

  explicit EndIndex(const std::vector<Entry>& entries) {
    std::vector<std::pair<PointKey, uint32_t>> ends;
    ends.reserve(entries.size() * 2);
    for (uint32_t i = 0; i < entries.size(); ++i) {
      ends.emplace_back(entries[i].first, i);
      // An object whose two ends meet is stored once under that point.
      if (entries[i].last != entries[i].first) ends.emplace_back(entries[i].last, i);
    }
    std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    entryOf.reserve(ends.size());
    for (size_t j = 0; j < ends.size(); ++j) {
      if (j == 0 || ends[j].first != ends[j - 1].first) {
        keys.push_back(ends[j].first);
        runStart.push_back(static_cast<uint32_t>(j));
      }
      entryOf.push_back(ends[j].second);
    }
    runStart.push_back(static_cast<uint32_t>(ends.size()));
  }

  size_t Find(const PointKey& key) const {
    return static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
  }
};

// Walks everything connected to the point `start` into one group, with an
// explicit stack so a chain of any length stays one group.
void WalkFrom(size_t start, const std::vector<Entry>& entries, const EndIndex& index, std::vector<char>& visited,
              std::vector<char>& grouped, qeGbrGroupList& groups) {
  qeGbrGroup* group = nullptr;
  std::vector<size_t> stack{start};
  while (!stack.empty()) {
    const size_t p = stack.back();
    stack.pop_back();
    if (visited[p]) continue;
    visited[p] = 1;
    for (uint32_t j = index.runStart[p]; j < index.runStart[p + 1]; ++j) {
      const uint32_t e = index.entryOf[j];
      if (grouped[e]) continue;
      grouped[e] = 1;
      const Entry& entry = entries[e];
      if (group == nullptr) {
        group = new qeGbrGroup();
        groups.AddTail(group);
      }
      group->AddTail(entry.object);
      SetGroup(entry.object, group);
      stack.push_back(index.Find(entry.last));
      stack.push_back(index.Find(entry.first));
    }
  }
}

}  // namespace

void qeLeaveGerberGroups(const std::vector<qeCadPcb*>& objects) {
  std::unordered_set<const qeCadPcb*> gone;
  std::unordered_set<qeGbrGroup*> touched;
  for (qeCadPcb* object : objects) {
    if (object == nullptr) continue;
    qeGbrGroup* group = nullptr;
    if (object->GetTypeCode() == QE_TYPE_GBRLINE)
      group = static_cast<qeGbrLine*>(object)->GetGroup();
    else if (object->GetTypeCode() == QE_TYPE_GBRPOLYGON)
      group = static_cast<qeGbrPolygon*>(object)->GetGroup();
    if (group == nullptr) continue;
    gone.insert(object);
    touched.insert(group);
    SetGroup(object, nullptr);
  }
  for (qeGbrGroup* group : touched) {
    qeGbrGroup kept;
    for (auto* n = group->GetHead(); n != nullptr; n = n->next)
      if (gone.count(n->value) == 0) kept.AddTail(n->value);
    *group = kept;
  }
}

void qeDeleteGerberGroups(qeGbrGroupList& groups) {
  for (auto* node = groups.GetHead(); node != nullptr; node = node->next) delete node->value;
  groups.RemoveAll();
}

void qeBuildGerberGroups(const qeContainerVector<qeCadPcb*>& children, int layerCount, qeGbrGroupList& groups) {
  if (layerCount <= 0) return;
  // The groups of an earlier run would otherwise stay behind with links to
  // them that the new run may not overwrite.
  qeDeleteGerberGroups(groups);
  std::vector<std::vector<Entry>> perLayer(static_cast<size_t>(layerCount) + 1);
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    SetGroup(child, nullptr);
    Ends ends;
    if (!GetEnds(child, ends)) continue;
    int32_t layer = child->GetLayer();
    if (layer == qeCadPcb::LAYER_BOTTOM) layer = layerCount;
    if (layer < 1 || layer > layerCount) continue;
    perLayer[static_cast<size_t>(layer)].push_back({child, KeyOf(ends.first), KeyOf(ends.last)});
  }
  for (int layer = 1; layer <= layerCount; ++layer) {
    const auto& entries = perLayer[static_cast<size_t>(layer)];
    if (entries.empty()) continue;
    const EndIndex index(entries);
    std::vector<char> visited(index.keys.size(), 0);
    std::vector<char> grouped(entries.size(), 0);
    for (size_t k = 0; k < index.keys.size(); ++k)
      if (!visited[k]) WalkFrom(k, entries, index, visited, grouped, groups);
  }
}

}  // namespace qeLibrary
