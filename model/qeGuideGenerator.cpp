#include "model/qeGuideGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <queue>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "model/qeInstVia.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"

namespace qeLibrary {

namespace {

constexpr double kTol = 4e-6;
constexpr int32_t kFlattenSegments = 30;
// From these sizes a fill shape's outline is indexed before its nodes are
// tried (below them walking the outline per node is as quick).
constexpr int32_t kIndexedOutline = 64;
constexpr size_t kIndexedCandidates = 8;

bool Near(double a, double b) { return std::fabs(a - b) <= kTol; }

bool SamePlace(const qeGuideNode& n, double x, double y) { return Near(n.x, x) && Near(n.y, y); }

bool SpansOverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2) { return a1 <= b2 && b1 <= a2; }

bool SpanHas(const qeGuideNode& n, int32_t layer) {
  return n.firstLayer <= layer && layer <= n.lastLayer;
}

double Distance2(const qeGuideNode& a, const qeGuideNode& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

qeRect Ordered(const qeRect& r) {
  return qeRect(std::fmin(r.x1, r.x2), std::fmin(r.y1, r.y2), std::fmax(r.x1, r.x2),
                std::fmax(r.y1, r.y2));
}

void Cover(qeRect& r, const qeRect& other) {
  r = qeRect(std::fmin(r.x1, other.x1), std::fmin(r.y1, other.y1), std::fmax(r.x2, other.x2),
             std::fmax(r.y2, other.y2));
}

// The nodes of each group, chained, so that joining two groups relabels
// only the nodes of the one that moves instead of walking every node of the
// net: a long routed chain joins its traces one by one. Groups are the
// generator's numbers from 0; it must see every node whose group changes.
class GroupChains {
 public:
  explicit GroupChains(const std::vector<qeGuideNode*>& nodes) {
    m_nodes.reserve(nodes.size());
    m_next.reserve(nodes.size());
    for (qeGuideNode* node : nodes) Add(node);
  }
  void Add(qeGuideNode* node) {
    const auto group = static_cast<size_t>(node->group);
    if (group >= m_head.size()) {
      m_head.resize(group + 1, -1);
      m_tail.resize(group + 1, -1);
    }
    const auto at = static_cast<int32_t>(m_nodes.size());
    m_nodes.push_back(node);
    m_next.push_back(-1);
    if (m_tail[group] < 0)
      m_head[group] = at;
    else
      m_next[static_cast<size_t>(m_tail[group])] = at;
    m_tail[group] = at;
  }
  // As setting every node of group `from` to `to`.
  void Move(int32_t from, int32_t to) {
    if (from == to) return;
    const auto f = static_cast<size_t>(from), t = static_cast<size_t>(to);
    if (m_head[f] < 0) return;
    for (int32_t i = m_head[f]; i >= 0; i = m_next[static_cast<size_t>(i)])
      m_nodes[static_cast<size_t>(i)]->group = to;
    if (m_tail[t] < 0)
      m_head[t] = m_head[f];
    else
      m_next[static_cast<size_t>(m_tail[t])] = m_head[f];
    m_tail[t] = m_tail[f];
    m_head[f] = m_tail[f] = -1;
  }

 private:
  std::vector<qeGuideNode*> m_nodes;
  std::vector<int32_t> m_next;  // next node of the same group, -1 at the end
  std::vector<int32_t> m_head, m_tail;
};

}  // namespace

bool qeGuideNode::SharesTrace(const qeGuideNode& other) const {
  if (traces.empty() || other.traces.empty()) return false;
  for (const qeNetTrace* t : traces)
    if (other.traces.count(t) != 0) return true;
  return false;
}

bool qeGuideGenerator::PointLess::operator()(const qePoint& a, const qePoint& b) const {
  if (!Near(a.x, b.x)) return a.x < b.x;
  if (!Near(a.y, b.y)) return a.y < b.y;
  return false;
}

qeGuideGenerator::qeGuideGenerator() { Reset(); }

qeGuideGenerator::~qeGuideGenerator() { Reset(); }

void qeGuideGenerator::Reset() {
  m_netName = qeString();
  m_layerCount = 0;
  m_nextGroup = 0;
  m_pFills = nullptr;
  m_pTraces = nullptr;
  m_pPads = nullptr;
  for (qeGuideNode* node : m_nodes) delete node;
  m_nodes.clear();
  // Emptied, not given back: the room a caller reserved for the next plan
  // stays (Emit gives it back).
  m_planned.clear();
}

bool qeGuideGenerator::ForgetTraces(const std::set<const qeNetTrace*>& gone) {
  const bool names = std::any_of(m_nodes.begin(), m_nodes.end(), [&](const qeGuideNode* node) {
    return std::any_of(node->traces.begin(), node->traces.end(),
                       [&](const qeNetTrace* trace) { return gone.count(trace) != 0; });
  });
  if (!names) return false;
  for (qeGuideNode* node : m_nodes) delete node;
  m_nodes.clear();
  m_planned.clear();
  m_pFills = nullptr;
  m_pTraces = nullptr;
  m_pPads = nullptr;
  return true;
}

bool qeGuideGenerator::Generate(int32_t layerCount, const qeString& netName,
                                const qeContainerVector<qeNetFill*>* fills,
                                const qeContainerVector<qeNetTrace*>* traces,
                                const qeContainerVector<qeInstVia*>* pads,
                                qeContainerVector<qeNetSegGuide*>* output) {
  if (output == nullptr) {
    Reset();
    return false;
  }
  if (!Plan(layerCount, netName, fills, traces, pads)) return false;
  Emit(*output);
  return true;
}

bool qeGuideGenerator::Plan(int32_t layerCount, const qeString& netName,
                            const qeContainerVector<qeNetFill*>* fills,
                            const qeContainerVector<qeNetTrace*>* traces,
                            const qeContainerVector<qeInstVia*>* pads) {
  Reset();
  if (pads == nullptr || pads->GetCount() == 0) return false;
  m_netName = netName;
  m_pFills = fills;
  m_pTraces = traces;
  m_pPads = pads;
  m_layerCount = layerCount;
  m_nextGroup = 0;
  BuildNodes();
  MergeFills();
  // A via that does not join two traces only ends the one that reaches it.
  for (qeGuideNode* node : m_nodes) {
    if (node->viaOnly == 0) continue;
    if (node->traces.size() > 1)
      node->viaOnly = 0;
    else
      node->count = qeGuideNode::OPEN_END;
  }
  MakeGuides();
  return true;
}

void qeGuideGenerator::Emit(qeContainerVector<qeNetSegGuide*>& output) {
  for (const auto& [from, to] : m_planned) {
    auto* guide = new qeNetSegGuide();
    guide->SetStart(from->x, from->y);
    guide->SetEnd(to->x, to->y);
    guide->SetLayer(ToLayer(from->firstLayer));
    guide->SetSecondLayer(ToLayer(to->firstLayer));
    guide->width = 0;
    guide->SetNetName(m_netName);
    guide->XUpdateBoundBox();
    output.Add(guide);
  }
  std::vector<PlannedGuide>().swap(m_planned);
}

qeGuideNode* qeGuideGenerator::NewNode(double x, double y, int32_t first, int32_t last) {
  auto* node = new qeGuideNode();
  node->x = x;
  node->y = y;
  node->firstLayer = first;
  node->lastLayer = last;
  node->group = m_nextGroup++;
  return node;
}

void qeGuideGenerator::BuildNodes() {
  if (m_pPads == nullptr) return;
  std::byte local[16384];
  std::pmr::monotonic_buffer_resource arena(local, sizeof local);
  PointIndex index(&arena);
  AddPads(index);
  AddTraces(index);
}

void qeGuideGenerator::AddPads(PointIndex& index) {
  for (int32_t i = 0; i < m_pPads->GetCount(); ++i) {
    const qeInstVia* pad = m_pPads->GetAt(i);
    int32_t first = 0;
    int32_t last = 0;
    if (pad == nullptr || !pad->GetLayerSpan(first, last, m_layerCount)) continue;
    if (first == qeInstVia::LAYER_BOTTOM) first = m_layerCount;
    if (last == qeInstVia::LAYER_BOTTOM) last = m_layerCount;
    const qePoint origin = pad->GetOrigin();
    std::pmr::vector<qeGuideNode*>& list = index[qePoint(origin.x, origin.y)];
    qeGuideNode* found = nullptr;
    for (qeGuideNode* n : list) {
      if (SamePlace(*n, origin.x, origin.y) && SpansOverlap(n->firstLayer, n->lastLayer, first, last)) {
        found = n;
        break;
      }
    }
    const bool isPin = pad->GetTypeCode() == QE_TYPE_INSTPIN;
    if (found != nullptr) {
      found->count++;
      found->firstLayer = std::min(found->firstLayer, first);
      found->lastLayer = std::max(found->lastLayer, last);
      Cover(found->rect, Ordered(pad->GetBoundBox()));
      if (isPin) found->viaOnly = 0;
    } else {
      qeGuideNode* node = NewNode(origin.x, origin.y, first, last);
      node->count = 1;
      node->rect = Ordered(pad->GetBoundBox());
      node->viaOnly = pad->GetTypeCode() == QE_TYPE_INSTVIA ? 1 : 0;
      list.push_back(node);
    }
  }
  // Nodes at one place whose spans came to overlap only after they grew are
  // merged now.
  for (auto& [key, list] : index) {
    bool merged = false;
    for (size_t f = 0; f < list.size(); ++f) {
      qeGuideNode* F = list[f];
      if (F->count == qeGuideNode::MERGED) continue;
      for (size_t l = f + 1; l < list.size(); ++l) {
        qeGuideNode* L = list[l];
        if (L->count == qeGuideNode::MERGED) continue;
        if (!SamePlace(*F, L->x, L->y) ||
            !SpansOverlap(F->firstLayer, F->lastLayer, L->firstLayer, L->lastLayer))
          continue;
        F->count++;
        F->firstLayer = std::min(F->firstLayer, L->firstLayer);
        F->lastLayer = std::max(F->lastLayer, L->lastLayer);
        Cover(F->rect, L->rect);
        if (L->viaOnly == 0) F->viaOnly = 0;
        L->count = qeGuideNode::MERGED;
        merged = true;
      }
    }
    if (merged) {
      std::pmr::vector<qeGuideNode*> kept(list.get_allocator());
      for (qeGuideNode* n : list) {
        if (n->count == qeGuideNode::MERGED)
          delete n;
        else
          kept.push_back(n);
      }
      list.swap(kept);
    }
    m_nodes.insert(m_nodes.end(), list.begin(), list.end());
  }
}

void qeGuideGenerator::AddTraces(PointIndex& index) {
  if (m_pTraces == nullptr) return;
  GroupChains groups(m_nodes);
  for (int32_t i = 0; i < m_pTraces->GetCount(); ++i) {
    const qeNetTrace* trace = m_pTraces->GetAt(i);
    if (trace == nullptr || trace->GetCount() < 2) continue;
    int32_t layer = trace->GetLayer();
    if (layer == qeInstVia::LAYER_BOTTOM) layer = m_layerCount;
    qeGuideNode* ends[2] = {nullptr, nullptr};
    const qePoint vertices[2] = {trace->GetAt(0), trace->GetAt(trace->GetCount() - 1)};
    for (int e = 0; e < 2; ++e) {
      const qePoint& v = vertices[e];
      std::pmr::vector<qeGuideNode*>& list = index[qePoint(v.x, v.y)];
      qeGuideNode* node = nullptr;
      for (qeGuideNode* n : list) {
        if (SamePlace(*n, v.x, v.y) && SpanHas(*n, layer)) {
          node = n;
          break;
        }
      }
      if (node != nullptr) {
        if (node->count != qeGuideNode::CLOSED_END) node->count++;
      } else {
        node = NewNode(v.x, v.y, layer, layer);
        node->count = qeGuideNode::OPEN_END;
        list.push_back(node);
        m_nodes.push_back(node);
        groups.Add(node);
      }
      node->traces.insert(trace);
      ends[e] = node;
    }
    groups.Move(ends[1]->group, ends[0]->group);
  }
}

namespace {

bool NodeTouchesFillTies(const qeNetFill& fill, const qeGuideNode& node) {
  const qePoint at(node.x, node.y);
  for (int32_t t = 0; t < fill.GetTies().GetCount(); ++t) {
    const qeNetTie* tie = fill.GetTies().GetAt(t);
    if (tie != nullptr && qeIsRectOverlapping(tie->GetBoundBox(), node.rect)) return true;
  }
  for (int32_t s = 0; s < fill.GetShapes().GetCount(); ++s) {
    const qeNetShape* shape = fill.GetShapes().GetAt(s);
    if (shape == nullptr || !qeIsPointInRect(at, shape->GetBoundBox())) continue;
    for (int32_t t = 0; t < shape->GetTies().GetCount(); ++t) {
      const qeNetTie* tie = shape->GetTies().GetAt(t);
      if (tie != nullptr && qeIsRectOverlapping(tie->GetBoundBox(), node.rect)) return true;
    }
  }
  return false;
}

// The nodes a fill can reach, found without visiting every node of the net
// for every fill and shape. A node joins a shape when it lies in the shape's
// box or when one of its traces' boxes meets it; a node lies in the boxes of
// its own traces, so every such node lies in the shape's box grown by its
// longest trace. Nodes with a trace longer than nearly all are kept apart
// and offered to every query, so that one long trace does not grow every box.
// A query answers a superset of the nodes that can join, in node order: the
// caller makes the same tests on them as on every node.
class FillReach {
 public:
  explicit FillReach(const std::vector<qeGuideNode*>& nodes) : m_count(nodes.size()) {
    std::vector<double> extents;
    for (const qeGuideNode* node : nodes)
      for (const qeNetTrace* trace : node->traces) extents.push_back(Extent(trace->GetBounds()));
    // Above the 99th of 100 trace sizes a node is offered to every query.
    if (!extents.empty()) {
      auto at = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() * 99 / 100);
      std::nth_element(extents.begin(), at, extents.end());
      m_reach = std::isfinite(*at) ? *at : 0;
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
      const qeGuideNode& node = *nodes[i];
      bool everywhere = !std::isfinite(node.x) || !std::isfinite(node.y);
      for (const qeNetTrace* trace : node.traces) {
        // A trace whose box does not hold the node (a box not brought up
        // to date) gives no bound on where the node lies.
        const qeRect& box = trace->GetBounds();
        const double slack = 2 * kTol;
        if (!(Extent(box) <= m_reach) || !(box.GetMinX() - slack <= node.x && node.x <= box.GetMaxX() + slack &&
                                            box.GetMinY() - slack <= node.y && node.y <= box.GetMaxY() + slack))
          everywhere = true;
      }
      if (everywhere)
        m_everywhere.push_back(static_cast<int32_t>(i));
      else
        m_byX.push_back({node.x, node.y, static_cast<int32_t>(i)});
    }
    std::sort(m_byX.begin(), m_byX.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
  }

  // Nodes whose place may lie in `box`.
  void InBox(const qeRect& box, std::vector<int32_t>& out) const { Query(box, 0, out); }
  // Nodes whose place or whose traces' boxes may meet `box`.
  void Reaching(const qeRect& box, std::vector<int32_t>& out) const { Query(box, m_reach, out); }

 private:
  struct Entry {
    double x, y;
    int32_t index;
  };
  static double Extent(const qeRect& r) {
    return std::fmax(r.GetMaxX() - r.GetMinX(), r.GetMaxY() - r.GetMinY());
  }
  void Query(const qeRect& box, double grow, std::vector<int32_t>& out) const {
    // The rectangle tests are tolerant, and a node found at a trace end
    // lies within the place tolerance of it: a margin of several of both.
    const double margin = grow + 8 * (kTol + QE_TOLERANCE);
    const double x1 = box.GetMinX() - margin, x2 = box.GetMaxX() + margin;
    const double y1 = box.GetMinY() - margin, y2 = box.GetMaxY() + margin;
    const bool ordered = x1 <= x2 && y1 <= y2 && std::isfinite(x1) && std::isfinite(x2) && std::isfinite(y1) &&
                         std::isfinite(y2);
    auto from = m_byX.begin(), to = m_byX.end();
    if (ordered) {
      from = std::lower_bound(m_byX.begin(), m_byX.end(), x1, [](const Entry& e, double x) { return e.x < x; });
      to = std::upper_bound(from, m_byX.end(), x2, [](double x, const Entry& e) { return x < e.x; });
    }
    // A box the tests cannot order, or one over a large part of the net
    // (a plane's outline): every node, already in order.
    if (!ordered || (to - from) * 8 > static_cast<std::ptrdiff_t>(m_count)) {
      out.resize(m_count);
      for (size_t i = 0; i < m_count; ++i) out[i] = static_cast<int32_t>(i);
      return;
    }
    m_found.clear();
    for (auto it = from; it != to; ++it)
      if (y1 <= it->y && it->y <= y2) m_found.push_back(it->index);
    std::sort(m_found.begin(), m_found.end());
    out.resize(m_found.size() + m_everywhere.size());
    std::merge(m_found.begin(), m_found.end(), m_everywhere.begin(), m_everywhere.end(), out.begin());
  }
  mutable std::vector<int32_t> m_found;

  size_t m_count = 0;

  double m_reach = 0;
  std::vector<Entry> m_byX;
  std::vector<int32_t> m_everywhere;
};

}  // namespace

// Fill by fill, in order: a node that touches one of the fill's ties, or
// lies in or reaches by a trace one of its shapes, joins its group to the
// fill's. Each fill and shape looks only at the nodes that can reach it, in
// node order, and a join walks only the nodes of the group it moves; the
// joins come in the same order and do the same as when every node is tried.
void qeMergeGuideFills(const std::vector<qeGuideNode*>& nodes, const qeContainerVector<qeNetFill*>& fills,
                       int32_t layerCount, qeContainerVector<qePoint>& scratch1,
                       qeContainerVector<qePoint>& scratch2) {
  if (fills.GetCount() == 0 || nodes.empty()) return;
  const FillReach reach(nodes);
  // The nodes of each group, by index into nodes, chained: a join unlinks
  // the nodes that move and links them to the fill's group, taking no
  // memory of its own.
  std::vector<int32_t> head, tail, next(nodes.size(), -1);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const auto group = static_cast<size_t>(nodes[i]->group);
    if (group >= head.size()) {
      head.resize(group + 1, -1);
      tail.resize(group + 1, -1);
    }
    const auto at = static_cast<int32_t>(i);
    if (tail[group] < 0)
      head[group] = at;
    else
      next[static_cast<size_t>(tail[group])] = at;
    tail[group] = at;
  }
  std::vector<int32_t> candidates;
  qePointListIndex outlineIndex;
  qePointListOverlap outlineOverlap;
  for (int32_t f = 0; f < fills.GetCount(); ++f) {
    const qeNetFill* fill = fills.GetAt(f);
    if (fill == nullptr) continue;
    int32_t layer = fill->GetLayer();
    if (layer == qeInstVia::LAYER_BOTTOM) layer = layerCount;
    bool hasGroup = false;
    int32_t fillGroup = 0;
    // Joins the node's group to the fill's; the node itself counts the
    // connection only when it takes part. Members of the group that are
    // not pads (and not the node taking part) stay where they are.
    auto join = [&](qeGuideNode* node, bool takesPart) {
      const auto from = static_cast<size_t>(node->group);
      const auto to = static_cast<size_t>(fillGroup);
      const bool moves = hasGroup && from != to;
      int32_t previous = -1;
      for (int32_t i = head[from]; i >= 0;) {
        const int32_t after = next[static_cast<size_t>(i)];
        qeGuideNode* n = nodes[static_cast<size_t>(i)];
        if (n->count >= 1 || (n == node && takesPart)) {
          n->count++;
          n->viaOnly = 0;
          if (hasGroup) n->group = fillGroup;
          if (moves) {
            if (previous < 0)
              head[from] = after;
            else
              next[static_cast<size_t>(previous)] = after;
            if (tail[from] == i) tail[from] = previous;
            next[static_cast<size_t>(i)] = -1;
            if (tail[to] < 0)
              head[to] = i;
            else
              next[static_cast<size_t>(tail[to])] = i;
            tail[to] = i;
            i = after;
            continue;
          }
        }
        previous = i;
        i = after;
      }
      if (!hasGroup) {
        hasGroup = true;
        fillGroup = static_cast<int32_t>(from);
      }
    };
    const qeRect fillBox = fill->GetBoundBox();
    // Without a tie on the fill or its shapes no node touches one.
    bool ties = fill->GetTies().GetCount() > 0;
    for (int32_t s = 0; !ties && s < fill->GetShapes().GetCount(); ++s)
      ties = fill->GetShapes().GetAt(s) != nullptr && fill->GetShapes().GetAt(s)->GetTies().GetCount() > 0;
    candidates.clear();
    if (ties) reach.InBox(fillBox, candidates);
    for (const int32_t i : candidates) {
      qeGuideNode* node = nodes[static_cast<size_t>(i)];
      if ((hasGroup && node->group == fillGroup) || !SpanHas(*node, layer)) continue;
      if (!qeIsPointInRect(qePoint(node->x, node->y), fillBox)) continue;
      if (NodeTouchesFillTies(*fill, *node)) join(node, true);
    }
    for (int32_t s = 0; s < fill->GetShapes().GetCount(); ++s) {
      const qeNetShape* shape = fill->GetShapes().GetAt(s);
      if (shape == nullptr || shape->GetOutline() == nullptr) continue;
      const qePolygon& outline = *shape->GetOutline();
      const qeRect bounds = outline.GetBounds();
      int32_t outlineCount = -1;
      bool indexTried = false, indexed = false;
      // Traces tried against a large outline: from the second on, its runs
      // are boxed once and each trace walks only those near it.
      int32_t tracesTried = 0;
      reach.Reaching(bounds, candidates);
      for (const int32_t i : candidates) {
        qeGuideNode* node = nodes[static_cast<size_t>(i)];
        if (!(node->count == qeGuideNode::OPEN_END || !hasGroup || node->group != fillGroup)) continue;
        if (!SpanHas(*node, layer)) continue;
        const qePoint at(node->x, node->y);
        bool connected = false;
        bool inside = false;
        if (qeIsPointInRect(at, bounds)) {
          if (outlineCount < 0) outline.FlattenArcs(kFlattenSegments, &scratch1, outlineCount);
          if (!indexTried) {
            // A plane's outline of thousands of points tried by hundreds of
            // pads: its edges filed by height once, each pad walks a few.
            // The flattened outline stays in scratch1 for the shape's turn.
            indexTried = true;
            indexed = outlineCount >= kIndexedOutline && candidates.size() >= kIndexedCandidates;
            if (indexed) outlineIndex.Build(scratch1, outlineCount);
          }
          inside = indexed ? outlineIndex.Contains(at) : qeIsPointInPointList(at, scratch1, 0, outlineCount);
          connected = inside;
        }
        if (!connected) {
          for (const qeNetTrace* trace : node->traces) {
            if (trace->GetLayer() != fill->GetLayer()) continue;
            if (!qeIsRectOverlapping(trace->GetBounds(), bounds)) continue;
            if (outlineCount < 0) outline.FlattenArcs(kFlattenSegments, &scratch1, outlineCount);
            int32_t traceCount = 0;
            trace->FlattenArcs(kFlattenSegments, &scratch2, traceCount);
            const bool prepared = outlineCount >= kIndexedOutline && ++tracesTried >= 2;
            if (prepared && tracesTried == 2)
              outlineOverlap.Build(scratch1, outlineCount, indexed ? &outlineIndex : nullptr);
            if (prepared ? outlineOverlap.Overlaps(scratch2, traceCount)
                         : qeArePointListsOverlapping(scratch1, outlineCount, scratch2, traceCount)) {
              connected = true;
              break;
            }
          }
        }
        if (connected) join(node, inside);
      }
    }
  }
}

void qeGuideGenerator::MergeFills() {
  if (m_pFills == nullptr || m_pScratch1 == nullptr || m_pScratch2 == nullptr) return;
  qeMergeGuideFills(m_nodes, *m_pFills, m_layerCount, *m_pScratch1, *m_pScratch2);
}

int32_t qeGuideGenerator::ToLayer(int32_t stored) const {
  return stored == m_layerCount ? qeInstVia::LAYER_BOTTOM : stored;
}

void qeGuideGenerator::AddGuide(const qeGuideNode& from, const qeGuideNode& to) {
  m_planned.emplace_back(&from, &to);
}

void qeGuideGenerator::MakeGuides() {
  // A join relabels only the nodes of the group that moves, chained on the
  // first join (a net whose ends all meet pads makes none).
  std::optional<GroupChains> groups;
  const auto moveGroup = [&](int32_t from, int32_t to) {
    if (!groups) groups.emplace(m_nodes);
    groups->Move(from, to);
  };
  // Open ends first join each other, nearest first.
  for (qeGuideNode* n : m_nodes) {
    if (n->count != qeGuideNode::OPEN_END) continue;
    qeGuideNode* best = nullptr;
    double bestD = DBL_MAX;
    for (qeGuideNode* m : m_nodes) {
      if (m == n || m->count != qeGuideNode::OPEN_END || n->SharesTrace(*m)) continue;
      const double d = Distance2(*n, *m);
      if (d < bestD) {
        bestD = d;
        best = m;
      }
    }
    if (best == nullptr) continue;
    n->count = best->count = qeGuideNode::CLOSED_END;
    moveGroup(best->group, n->group);
    AddGuide(*n, *best);
  }
  // Then the remaining open ends join the nearest pad they are not routed to.
  for (qeGuideNode* n : m_nodes) {
    if (n->count != qeGuideNode::OPEN_END) continue;
    qeGuideNode* best = nullptr;
    double bestD = DBL_MAX;
    for (qeGuideNode* m : m_nodes) {
      if (m == n || m->count < 1 || n->SharesTrace(*m)) continue;
      const double d = Distance2(*n, *m);
      if (d < bestD) {
        bestD = d;
        best = m;
      }
    }
    if (best == nullptr) continue;
    n->count = qeGuideNode::CLOSED_END;
    best->count++;
    moveGroup(best->group, n->group);
    AddGuide(*n, *best);
  }
  JoinPadGroups();
}

void qeGuideGenerator::JoinPadGroups() {
  qeJoinGuidePadGroups(m_nodes, kMaxPairGroups,
                       [&](qeGuideNode& from, qeGuideNode& to) { AddGuide(from, to); });
}

namespace {

// The nodes of a net's pads on a uniform grid, for nearest-node searches
// that give the same node as a walk over the whole list: the nearest by the
// same squared distance, and of equally near ones the first in list order.
class GuideNodeGrid {
 public:
  // A grid sized for the nodes `sizedFor` (their box and number), holding
  // the nodes `holding` to begin with.
  GuideNodeGrid(const std::vector<qeGuideNode*>& nodes, const std::vector<int32_t>& sizedFor,
                const std::vector<int32_t>& holding)
      : m_nodes(nodes) {
    double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
    for (int32_t i : sizedFor) {
      const qeGuideNode& n = *nodes[static_cast<size_t>(i)];
      if (!std::isfinite(n.x) || !std::isfinite(n.y)) continue;
      minX = std::fmin(minX, n.x);
      minY = std::fmin(minY, n.y);
      maxX = std::fmax(maxX, n.x);
      maxY = std::fmax(maxY, n.y);
    }
    if (minX > maxX) minX = minY = maxX = maxY = 0;
    const double count = static_cast<double>(std::max<size_t>(sizedFor.size(), 1));
    const double w = maxX - minX;
    const double h = maxY - minY;
    // About two nodes a cell, and never more cells along a side than half
    // the nodes (a line of nodes, or a long thin board).
    double cell = std::fmax(std::sqrt(w * h * 2 / count), std::fmax(w, h) * 2 / count);
    if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
    m_x0 = minX;
    m_y0 = minY;
    m_cell = cell;
    m_nx = Cells(w / cell);
    m_ny = Cells(h / cell);
    m_cells.resize(static_cast<size_t>(m_nx) * static_cast<size_t>(m_ny));
    for (int32_t i : holding) Insert(i);
  }

  size_t GetCount() const { return m_count; }

  void Insert(int32_t index) {
    const qeGuideNode& n = *m_nodes[static_cast<size_t>(index)];
    m_cells[Slot(Column(n.x), Row(n.y))].push_back(index);
    ++m_count;
  }

  void Erase(int32_t index) {
    const qeGuideNode& n = *m_nodes[static_cast<size_t>(index)];
    std::vector<int32_t>& cell = m_cells[Slot(Column(n.x), Row(n.y))];
    const auto at = std::find(cell.begin(), cell.end(), index);
    if (at == cell.end()) return;
    cell.erase(at);
    --m_count;
  }

  // The index of the node nearest to `from` (itself included when on the
  // grid), -1 when the grid is empty.
  int32_t Nearest(const qeGuideNode& from, double& bestD) const {
    bestD = DBL_MAX;
    int32_t best = -1;
    if (m_count == 0) return best;
    const int32_t cx = Column(from.x);
    const int32_t cy = Row(from.y);
    const int32_t rings = std::max(m_nx, m_ny);
    for (int32_t r = 0; r <= rings; ++r) {
      // Cells of ring r lie at least r - 1 cells away; a little slack keeps
      // a node at the same rounded distance, which might come first in the
      // list, from being passed over.
      if (best >= 0) {
        const double reach = (r - 1) * m_cell;
        if (reach > 0 && reach * reach > bestD * (1 + 1e-9)) break;
      }
      const int32_t x1 = std::max(cx - r, 0);
      const int32_t x2 = std::min(cx + r, m_nx - 1);
      for (int32_t y = std::max(cy - r, 0); y <= std::min(cy + r, m_ny - 1); ++y) {
        if (y == cy - r || y == cy + r) {
          for (int32_t x = x1; x <= x2; ++x) Visit(m_cells[Slot(x, y)], from, best, bestD);
        } else {
          if (cx - r >= 0) Visit(m_cells[Slot(cx - r, y)], from, best, bestD);
          if (cx + r < m_nx) Visit(m_cells[Slot(cx + r, y)], from, best, bestD);
        }
      }
    }
    return best;
  }

 private:
  static int32_t Cells(double span) {
    if (!(span >= 0) || !std::isfinite(span)) return 1;
    return static_cast<int32_t>(std::fmin(span, 1 << 20)) + 1;
  }
  int32_t Index(double v, double origin, int32_t count) const {
    const double f = (v - origin) / m_cell;
    if (!(f >= 0)) return 0;
    if (!(f < count)) return count - 1;
    return static_cast<int32_t>(f);
  }
  int32_t Column(double x) const { return Index(x, m_x0, m_nx); }
  int32_t Row(double y) const { return Index(y, m_y0, m_ny); }
  size_t Slot(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(m_nx) + static_cast<size_t>(x);
  }
  void Visit(const std::vector<int32_t>& cell, const qeGuideNode& from, int32_t& best, double& bestD) const {
    for (int32_t i : cell) {
      const double d = Distance2(from, *m_nodes[static_cast<size_t>(i)]);
      if (d < bestD || (d == bestD && i < best)) {
        bestD = d;
        best = i;
      }
    }
  }

  const std::vector<qeGuideNode*>& m_nodes;
  std::vector<std::vector<int32_t>> m_cells;
  double m_x0 = 0;
  double m_y0 = 0;
  double m_cell = 1;
  int32_t m_nx = 1;
  int32_t m_ny = 1;
  size_t m_count = 0;
};

// A candidate join: the joined part's node `inside` and its nearest node
// `outside`, first by distance, then by list order of inside and outside.
struct GuideCandidate {
  double d;
  int32_t inside;
  int32_t outside;
  bool operator>(const GuideCandidate& o) const {
    if (d != o.d) return d > o.d;
    if (inside != o.inside) return inside > o.inside;
    return outside > o.outside;
  }
};

// The pads still outside the joined part of a net of few pads; a walk over
// them finds the nearest as the grid does: by the same squared distance,
// and of equally near ones the first in list order.
class GuidePadList {
 public:
  GuidePadList(const std::vector<qeGuideNode*>& nodes, std::vector<int32_t> holding)
      : m_nodes(nodes), m_items(std::move(holding)) {}

  size_t GetCount() const { return m_items.size(); }

  void Erase(int32_t index) {
    const auto at = std::find(m_items.begin(), m_items.end(), index);
    if (at != m_items.end()) m_items.erase(at);
  }

  int32_t Nearest(const qeGuideNode& from, double& bestD) const {
    bestD = DBL_MAX;
    int32_t best = -1;
    for (int32_t i : m_items) {
      const double d = Distance2(from, *m_nodes[static_cast<size_t>(i)]);
      if (d < bestD || (d == bestD && i < best)) {
        bestD = d;
        best = i;
      }
    }
    return best;
  }

 private:
  const std::vector<qeGuideNode*>& m_nodes;
  std::vector<int32_t> m_items;
};

// Up to this many pads a net's tree walks its pads outside (GuidePadList);
// a grid's cells cost more to build than the walks they save.
constexpr size_t kFewPads = 32;

GuideNodeGrid& Finder(std::unique_ptr<GuideNodeGrid>& grid) { return *grid; }
GuidePadList& Finder(GuidePadList& list) { return list; }

// Prim's tree over the pads: every pad inside keeps a candidate, its
// nearest pad outside. Pads only ever leave the outside, so a candidate
// whose outside pad has moved in is a lower bound of that pad's next one:
// it is looked up again when it comes first. `join` moves a group into the
// main one and answers its pads.
template <class Outside, class Join>
void JoinByTree(const std::vector<qeGuideNode*>& nodes, const std::vector<int32_t>& pads, int32_t mainGroup,
                Outside&& outside, Join& join,
                const std::function<void(qeGuideNode& from, qeGuideNode& to)>& guide) {
  constexpr bool kGrid = std::is_same_v<std::decay_t<Outside>, std::unique_ptr<GuideNodeGrid>>;
  [[maybe_unused]] size_t builtWith = Finder(outside).GetCount();
  std::priority_queue<GuideCandidate, std::vector<GuideCandidate>, std::greater<GuideCandidate>> queue;
  double d = 0;
  auto propose = [&](int32_t inside) {
    const int32_t near = Finder(outside).Nearest(*nodes[static_cast<size_t>(inside)], d);
    if (near >= 0) queue.push(GuideCandidate{d, inside, near});
  };
  for (int32_t i : pads)
    if (nodes[static_cast<size_t>(i)]->group == mainGroup) propose(i);
  while (!queue.empty()) {
    const GuideCandidate c = queue.top();
    queue.pop();
    qeGuideNode& q = *nodes[static_cast<size_t>(c.outside)];
    if (q.group == mainGroup) {
      propose(c.inside);
      continue;
    }
    qeGuideNode& p = *nodes[static_cast<size_t>(c.inside)];
    p.count++;
    q.count++;
    const std::vector<int32_t> moved = join(q.group);
    for (int32_t i : moved) Finder(outside).Erase(i);
    if constexpr (kGrid) {
      // A grid sized for many more pads than remain makes searches walk
      // empty cells: it is rebuilt for the rest.
      if (outside->GetCount() > 0 && outside->GetCount() * 4 < builtWith) {
        std::vector<int32_t> rest;
        for (int32_t i : pads)
          if (nodes[static_cast<size_t>(i)]->group != mainGroup) rest.push_back(i);
        outside = std::make_unique<GuideNodeGrid>(nodes, rest, rest);
        builtWith = outside->GetCount();
      }
    }
    guide(q, p);
    // The pad inside used its candidate: it looks again, as do the pads
    // that came in.
    propose(c.inside);
    for (int32_t i : moved) propose(i);
  }
}

}  // namespace

void qeJoinGuidePadGroups(const std::vector<qeGuideNode*>& nodes, int32_t maxPairGroups,
                          const std::function<void(qeGuideNode& from, qeGuideNode& to)>& guide) {
  // The sets of a net live in one arena given back when it is joined.
  std::byte local[16384];
  std::pmr::monotonic_buffer_resource arena(local, sizeof local);
  std::pmr::set<int32_t> groups(&arena);
  std::vector<int32_t> pads;
  // Every node of each group, to move a group without walking the list.
  std::pmr::map<int32_t, std::pmr::vector<int32_t>> members(&arena);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const qeGuideNode* n = nodes[i];
    members[n->group].push_back(static_cast<int32_t>(i));
    if (n->count < 1) continue;
    pads.push_back(static_cast<int32_t>(i));
    groups.insert(n->group);
  }
  if (pads.empty() || groups.size() < 2) return;
  const int32_t mainGroup = nodes[static_cast<size_t>(pads.front())]->group;
  // Moves the group into the main one; answers its pad nodes.
  auto join = [&](int32_t group) {
    std::vector<int32_t> moved;
    if (group == mainGroup) return moved;
    auto it = members.find(group);
    if (it == members.end()) return moved;
    std::pmr::vector<int32_t>& into = members[mainGroup];
    for (int32_t i : it->second) {
      nodes[static_cast<size_t>(i)]->group = mainGroup;
      into.push_back(i);
      if (nodes[static_cast<size_t>(i)]->count >= 1) moved.push_back(i);
    }
    members.erase(it);
    return moved;
  };
  double d = 0;

  if (groups.size() > static_cast<size_t>(maxPairGroups)) {
    // One pass: each node outside joins its nearest node inside; the grid
    // holds the main group's pads and takes in each group joined.
    std::vector<int32_t> inside;
    for (int32_t i : pads)
      if (nodes[static_cast<size_t>(i)]->group == mainGroup) inside.push_back(i);
    GuideNodeGrid grid(nodes, pads, inside);
    for (int32_t t : pads) {
      qeGuideNode& node = *nodes[static_cast<size_t>(t)];
      if (node.group == mainGroup || node.count < 1) continue;
      const int32_t s = grid.Nearest(node, d);
      if (s < 0) continue;
      qeGuideNode& target = *nodes[static_cast<size_t>(s)];
      node.count++;
      target.count++;
      for (int32_t i : join(node.group)) grid.Insert(i);
      guide(node, target);
    }
    return;
  }

  // Repeated nearest pair, as Prim's tree over the pads. A net of few pads
  // (most of them) walks its pads outside instead of building a grid.
  std::vector<int32_t> outside;
  for (int32_t i : pads)
    if (nodes[static_cast<size_t>(i)]->group != mainGroup) outside.push_back(i);
  if (pads.size() <= kFewPads) {
    JoinByTree(nodes, pads, mainGroup, GuidePadList(nodes, std::move(outside)), join, guide);
    return;
  }
  JoinByTree(nodes, pads, mainGroup, std::make_unique<GuideNodeGrid>(nodes, outside, outside), join, guide);
}

}  // namespace qeLibrary
