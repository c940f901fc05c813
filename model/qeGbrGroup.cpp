#include "model/qeGbrGroup.h"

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
  Ends ends;
};

using EndMap = std::map<PointKey, std::vector<const Entry*>>;

// Walks everything connected to `start` into one group, with an explicit
// stack so a chain of any length stays one group.
void WalkFrom(const PointKey& start, const EndMap& ends, std::map<PointKey, bool>& visited,
              std::unordered_set<const qeCadPcb*>& grouped, qeGbrGroupList& groups) {
  qeGbrGroup* group = nullptr;
  std::vector<PointKey> stack{start};
  while (!stack.empty()) {
    const PointKey p = stack.back();
    stack.pop_back();
    if (visited[p]) continue;
    visited[p] = true;
    const auto found = ends.find(p);
    if (found == ends.end()) continue;
    for (const Entry* entry : found->second) {
      if (!grouped.insert(entry->object).second) continue;
      if (group == nullptr) {
        group = new qeGbrGroup();
        groups.AddTail(group);
      }
      group->AddTail(entry->object);
      SetGroup(entry->object, group);
      stack.push_back(KeyOf(entry->ends.last));
      stack.push_back(KeyOf(entry->ends.first));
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

void qeBuildGerberGroups(const qeContainerVector<qeCadPcb*>& children, int layerCount,
                         qeGbrGroupList& groups) {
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
    perLayer[static_cast<size_t>(layer)].push_back({child, ends});
  }
  for (int layer = 1; layer <= layerCount; ++layer) {
    const auto& entries = perLayer[static_cast<size_t>(layer)];
    if (entries.empty()) continue;
    EndMap ends;
    for (const Entry& e : entries) {
      ends[KeyOf(e.ends.first)].push_back(&e);
      const PointKey last = KeyOf(e.ends.last);
      // An object whose two ends meet is stored once under that point.
      if (last != KeyOf(e.ends.first)) ends[last].push_back(&e);
    }
    std::map<PointKey, bool> visited;
    std::unordered_set<const qeCadPcb*> grouped;
    for (const auto& [key, objects] : ends)
      if (!visited[key]) WalkFrom(key, ends, visited, grouped, groups);
  }
}

}  // namespace qeLibrary
