#include "model/qeGbrGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/qeContainerReport.h"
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

constexpr int32_t kAhead = 12;

// The cache lines of a draw or region the grouping reads: its type, its
// group link and its end points.
void PrefetchObject(const qeCadPcb* object) {
  const char* at = reinterpret_cast<const char*>(object);
  for (size_t offset = 0; offset < sizeof(qeGbrLine); offset += 64) __builtin_prefetch(at + offset);
}

qeGbrGroup* GroupOf(const qeCadPcb* object) {
  if (object->GetTypeCode() == QE_TYPE_GBRLINE) return static_cast<const qeGbrLine*>(object)->GetGroup();
  if (object->GetTypeCode() == QE_TYPE_GBRPOLYGON) return static_cast<const qeGbrPolygon*>(object)->GetGroup();
  return nullptr;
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
  // Whether the object is a draw (else a region): noted when it is listed,
  // so that the walk, which meets the objects out of order, need not read
  // them to link them.
  bool draw;
  int32_t layer;
};

struct End {
  PointKey key;
  uint64_t tag;  // entry x 4, + 1 for the last end, + 2 for the only end of a closed entry
};

// Calls `visit(point, tag)` for each end in listing order: first end, then
// last end, entry by entry. The tag is the end's place in that order, which
// breaks ties between equal points. An object whose two ends meet is listed
// once under that point, marked so: the filing need not read its entry again.
template <class Visit>
void ForEachEnd(const std::vector<Entry>& entries, const Visit& visit) {
  for (uint64_t i = 0; i < entries.size(); ++i) {
    if (entries[i].last != entries[i].first) {
      visit(entries[i].first, i * 4);
      visit(entries[i].last, i * 4 + 1);
    } else {
      visit(entries[i].first, i * 4 + 2);
    }
  }
}

// The ends sorted by point, ties in listing order: their points packed into
// one number each, and their tags.
struct PackedEnds {
  std::vector<uint64_t> keys;
  std::vector<uint32_t> tags;
};

// A layer's points usually span few enough hundred-thousandths that (x, y)
// packs into 64 bits as (x - min x) x (y span + 1) + (y - min y), which
// orders as the pair does; then a stable radix sort on the packed numbers
// sorts the ends, and the ends, listed in tag order, keep that order within
// a point. False (nothing sorted) when the span is too wide to pack.
bool SortPacked(const std::vector<Entry>& entries, PackedEnds& out) {
  if (entries.empty() || entries.size() >= (size_t{1} << 30)) return false;
  int64_t minX = entries[0].first.first, maxX = minX, minY = entries[0].first.second, maxY = minY;
  size_t count = 0;
  ForEachEnd(entries, [&](const PointKey& p, uint64_t) {
    minX = std::min(minX, p.first);
    maxX = std::max(maxX, p.first);
    minY = std::min(minY, p.second);
    maxY = std::max(maxY, p.second);
    ++count;
  });
  // Unsigned differences are exact for any two 64-bit values.
  const uint64_t spanX = static_cast<uint64_t>(maxX) - static_cast<uint64_t>(minX);
  const uint64_t spanY = static_cast<uint64_t>(maxY) - static_cast<uint64_t>(minY);
  using Wide = unsigned __int128;
  if ((Wide{spanX} + 1) * (Wide{spanY} + 1) - 1 > Wide{UINT64_MAX}) return false;
  // The stride wraps to 0 only when the x span is 0, where it multiplies
  // nothing but zeros.
  const uint64_t stride = spanY + 1;
  const uint64_t top = spanX * stride + spanY;
  std::vector<uint64_t>& keys = out.keys;
  std::vector<uint32_t>& tags = out.tags;
  keys.clear();
  tags.clear();
  keys.reserve(count);
  tags.reserve(count);
  ForEachEnd(entries, [&](const PointKey& p, uint64_t tag) {
    keys.push_back((static_cast<uint64_t>(p.first) - static_cast<uint64_t>(minX)) * stride +
                   (static_cast<uint64_t>(p.second) - static_cast<uint64_t>(minY)));
    tags.push_back(static_cast<uint32_t>(tag));
  });
  // Eight-bit digits: more passes than with wider ones, but each pass
  // writes to few enough places at once to stay in the caches.
  constexpr int kDigitBits = 8;
  constexpr size_t kBuckets = size_t{1} << kDigitBits;
  std::vector<uint32_t> start(kBuckets);
  std::vector<uint64_t> spareKeys;
  std::vector<uint32_t> spareTags;
  for (int shift = 0; shift < 64 && (top >> shift) != 0; shift += kDigitBits) {
    std::fill(start.begin(), start.end(), 0);
    for (const uint64_t key : keys) ++start[(key >> shift) & (kBuckets - 1)];
    // A digit every end shares moves nothing.
    if (start[(keys[0] >> shift) & (kBuckets - 1)] == count) continue;
    uint32_t sum = 0;
    for (uint32_t& c : start) {
      const uint32_t n = c;
      c = sum;
      sum += n;
    }
    spareKeys.resize(count);
    spareTags.resize(count);
    for (size_t j = 0; j < count; ++j) {
      const uint32_t to = start[(keys[j] >> shift) & (kBuckets - 1)]++;
      spareKeys[to] = keys[j];
      spareTags[to] = tags[j];
    }
    keys.swap(spareKeys);
    tags.swap(spareTags);
  }
  return true;
}

// The ends of one layer's objects, sorted by point: the entries meeting at
// a point form one run. Sorted vectors instead of node maps: a board of a
// few million draws is grouped without an allocation per point.
struct EndIndex {
  std::vector<uint32_t> runStart;  // one run per distinct point, ascending, and the end
  std::vector<uint32_t> entryOf;   // entry indices, in the order they were added
  // The run of each entry's first and last end point.
  std::vector<uint32_t> firstRun, lastRun;

  explicit EndIndex(const std::vector<Entry>& entries)
      : firstRun(entries.size()), lastRun(entries.size()) {
    PackedEnds sorted;
    if (SortPacked(entries, sorted)) {
      XListRuns(sorted.keys.size(), [&](size_t j) { return sorted.tags[j]; },
                [&](size_t j) { return j == 0 || sorted.keys[j] != sorted.keys[j - 1]; });
      return;
    }
    std::vector<End> ends;
    ends.reserve(entries.size() * 2);
    ForEachEnd(entries, [&](const PointKey& p, uint64_t tag) { ends.push_back({p, tag}); });
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
      return a.key != b.key ? a.key < b.key : a.tag < b.tag;
    });
    XListRuns(ends.size(), [&](size_t j) { return ends[j].tag; },
              [&](size_t j) { return j == 0 || ends[j].key != ends[j - 1].key; });
  }

  // Files the sorted ends: `tag(j)` of the end in place j, `opens(j)`
  // whether it lies on another point than the end before it.
  template <class Tag, class Opens>
  void XListRuns(size_t count, const Tag& tag, const Opens& opens) {
    entryOf.reserve(count);
    for (size_t j = 0; j < count; ++j) {
      if (opens(j)) runStart.push_back(static_cast<uint32_t>(j));
      const uint64_t t = tag(j);
      const uint32_t entry = static_cast<uint32_t>(t >> 2);
      const uint32_t run = static_cast<uint32_t>(runStart.size() - 1);
      entryOf.push_back(entry);
      if ((t & 1) != 0) {
        lastRun[entry] = run;
      } else {
        firstRun[entry] = run;
        if ((t & 2) != 0) lastRun[entry] = run;
      }
    }
    runStart.push_back(static_cast<uint32_t>(count));
  }

  size_t RunCount() const { return runStart.size() - 1; }
};

// Walks everything connected to the point `start` into one group, with an
// explicit stack so a chain of any length stays one group. Each entry's
// group is noted in `groupOf`; the objects learn it afterwards.
void WalkFrom(size_t start, const std::vector<Entry>& entries, const EndIndex& index, std::vector<char>& visited,
              std::vector<qeGbrGroup*>& groupOf, qeGbrGroupList& groups, std::vector<size_t>& stack,
              std::vector<uint32_t>& members) {
  qeGbrGroup* group = nullptr;
  stack.assign(1, start);
  members.clear();
  while (!stack.empty()) {
    const size_t p = stack.back();
    stack.pop_back();
    if (visited[p]) continue;
    visited[p] = 1;
    for (uint32_t j = index.runStart[p]; j < index.runStart[p + 1]; ++j) {
      const uint32_t e = index.entryOf[j];
      if (groupOf[e] != nullptr) continue;
      if (group == nullptr) {
        group = new qeGbrGroup();
        groups.AddTail(group);
      }
      groupOf[e] = group;
      members.push_back(e);
      stack.push_back(index.lastRun[e]);
      stack.push_back(index.firstRun[e]);
    }
  }
  // The members are known before the group takes them: one block holds all.
  if (group == nullptr) return;
  group->Reserve(static_cast<int32_t>(members.size()));
  for (const uint32_t e : members) group->AddTail(entries[e].object);
}

}  // namespace

// ------------------------------------------------------------- qeGbrGroup

struct qeGbrGroup::Block {
  Block* next;
  int32_t capacity;
  int32_t used;
  Node* Nodes() { return reinterpret_cast<Node*>(this + 1); }
};
static_assert(sizeof(qeGbrGroup::Node) % alignof(qeGbrGroup::Node) == 0);

void qeGbrGroup::Reserve(int32_t count) {
  if (count <= 0 || (m_pBlocks != nullptr && m_pBlocks->capacity - m_pBlocks->used >= count)) return;
  void* room = ::operator new(sizeof(Block) + sizeof(Node) * static_cast<size_t>(count), std::nothrow);
  if (room == nullptr) {
    qeContainerReportMemory();
    return;
  }
  m_pBlocks = new (room) Block{m_pBlocks, count, 0};
}

qeGbrGroup::Node* qeGbrGroup::AddTail(qeCadPcb* member) {
  if (m_pBlocks == nullptr || m_pBlocks->used == m_pBlocks->capacity) Reserve(std::max(4, m_chain.count));
  if (m_pBlocks == nullptr || m_pBlocks->used == m_pBlocks->capacity) return nullptr;
  Node* node = new (m_pBlocks->Nodes() + m_pBlocks->used++) Node(member);
  m_chain.LinkTail(node);
  return node;
}

void qeGbrGroup::RemoveAll() {
  while (m_pBlocks != nullptr) {
    Block* next = m_pBlocks->next;
    // The nodes hold a pointer and a link: nothing to destroy.
    ::operator delete(m_pBlocks);
    m_pBlocks = next;
  }
  m_chain = {};
}

qeGbrGroup& qeGbrGroup::operator=(const qeGbrGroup& other) {
  if (&other == this) return *this;
  RemoveAll();
  Reserve(other.GetCount());
  for (const Node* n = other.GetHead(); n != nullptr; n = n->next) AddTail(n->value);
  return *this;
}

void qeLeaveGerberGroups(const std::vector<qeCadPcb*>& objects) {
  std::unordered_set<const qeCadPcb*> gone;
  std::unordered_set<qeGbrGroup*> touched;
  for (qeCadPcb* object : objects) {
    if (object == nullptr) continue;
    qeGbrGroup* group = GroupOf(object);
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
  const int32_t count = children.GetCount();
  // Listed in one vector sized for every child, so that a few million
  // entries are written once rather than copied as a vector per layer grows.
  std::vector<Entry> listed;
  listed.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // The objects lie scattered over the heap: the ones some places ahead
    // are asked for while this one is read.
    if (i + kAhead < count && children.GetAt(i + kAhead) != nullptr) PrefetchObject(children.GetAt(i + kAhead));
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr) continue;
    // Only links that are set are cleared: a first grouping writes to no
    // object here.
    if (GroupOf(child) != nullptr) SetGroup(child, nullptr);
    Ends ends;
    if (!GetEnds(child, ends)) continue;
    int32_t layer = child->GetLayer();
    if (layer == qeCadPcb::LAYER_BOTTOM) layer = layerCount;
    if (layer < 1 || layer > layerCount) continue;
    listed.push_back({child, KeyOf(ends.first), KeyOf(ends.last), child->GetTypeCode() == QE_TYPE_GBRLINE, layer});
  }
  // Each file of an import is a layer: most boards grouped here have all
  // their draws on one, which takes the list as it is.
  if (!listed.empty() && std::all_of(listed.begin(), listed.end(),
                                     [&](const Entry& e) { return e.layer == listed.front().layer; })) {
    perLayer[static_cast<size_t>(listed.front().layer)] = std::move(listed);
  } else {
    std::vector<size_t> sizes(perLayer.size(), 0);
    for (const Entry& e : listed) ++sizes[static_cast<size_t>(e.layer)];
    for (size_t layer = 0; layer < perLayer.size(); ++layer) perLayer[layer].reserve(sizes[layer]);
    for (const Entry& e : listed) perLayer[static_cast<size_t>(e.layer)].push_back(e);
    std::vector<Entry>().swap(listed);
  }
  for (int layer = 1; layer <= layerCount; ++layer) {
    const auto& entries = perLayer[static_cast<size_t>(layer)];
    if (entries.empty()) continue;
    const EndIndex index(entries);
    std::vector<char> visited(index.RunCount(), 0);
    std::vector<qeGbrGroup*> groupOf(entries.size(), nullptr);
    std::vector<size_t> stack;
    std::vector<uint32_t> members;
    for (size_t k = 0; k < index.RunCount(); ++k)
      if (!visited[k]) WalkFrom(k, entries, index, visited, groupOf, groups, stack, members);
    // The links are written in listing order, which is about the order the
    // objects lie in memory, rather than in the walk's scattered order.
    for (size_t e = 0; e < entries.size(); ++e) {
      if (e + kAhead < entries.size()) PrefetchObject(entries[e + kAhead].object);
      if (entries[e].draw)
        static_cast<qeGbrLine*>(entries[e].object)->SetGroup(groupOf[e]);
      else
        static_cast<qeGbrPolygon*>(entries[e].object)->SetGroup(groupOf[e]);
    }
  }
}

}  // namespace qeLibrary
