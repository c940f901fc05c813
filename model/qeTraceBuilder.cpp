#include "model/qeTraceBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory_resource>
#include <vector>

#include "geometry/qeMath.h"
#include "model/qeChildWalk.h"
#include "model/qeInstVia.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"

namespace qeLibrary {

namespace {

constexpr double kTol = 4e-6;
constexpr uint32_t kVisited = 0x80;

struct EndKey {
  double x;
  double y;
  int32_t layer;
};

struct EndLess {
  bool operator()(const EndKey& a, const EndKey& b) const {
    if (std::fabs(a.x - b.x) > kTol) return a.x < b.x;
    if (std::fabs(a.y - b.y) > kTol) return a.y < b.y;
    return a.layer < b.layer;
  }
};

// The segments with an end at a point: how many, and the first two (a
// joint takes exactly two).
struct EndSegments {
  size_t count = 0;
  qeNetSeg* first[2] = {nullptr, nullptr};
  void Add(qeNetSeg* s) {
    if (count < 2) first[count] = s;
    ++count;
  }
};

bool IsArc(const qeNetSeg* s) { return s->GetTypeCode() == QE_TYPE_NETSEGARC; }
bool IsGuide(const qeNetSeg* s) { return s->GetTypeCode() == QE_TYPE_NETSEGGUIDE; }

void Mark(qeNetSeg* s, bool on) {
  s->SetFlags(on ? (s->GetFlags() | kVisited) : (s->GetFlags() & ~kVisited));
}
bool Visited(const qeNetSeg* s) { return (s->GetFlags() & kVisited) != 0; }

qePoint Flipped(qePoint p) {
  p.r = -p.r;
  return p;
}

}  // namespace

void qeTraceBuilder::BuildNet(const qeString& netName, const qeContainerVector<qeNetSeg*>& segments,
                              const qeContainerVector<qeInstVia*>* pads,
                              std::vector<qeNetTrace*>& traces) const {
  Chains chains;
  PlanNet(segments, pads, chains);
  EmitNet(netName, chains, traces);
}

void qeTraceBuilder::PlanNet(const qeContainerVector<qeNetSeg*>& segments,
                             const qeContainerVector<qeInstVia*>* pads, Chains& chains) const {
  chains.segments.clear();
  chains.ends.clear();
  auto round = [&](const qePoint& p) {
    return m_rounding ? qePoint(qeRoundValue(3, p.x), qeRoundValue(3, p.y)) : qePoint(p.x, p.y);
  };
  // The end and via maps of a net live in one arena given back when the net
  // is done: a heap call per tree node and per list was most of the step.
  std::byte local[16384];
  std::pmr::monotonic_buffer_resource arena(local, sizeof local);
  std::pmr::map<EndKey, EndSegments, EndLess> ends(&arena);
  std::pmr::map<EndKey, std::pmr::vector<const qeInstVia*>, EndLess> vias(&arena);
  // The visited mark borrows the bit of the user's mark mode: the segments
  // that carry it get it back at the end.
  std::vector<qeNetSeg*> userMarked;
  // A net's segments, pins and vias lie apart in the heap and this first
  // look at each reads fields over several of its lines (the trace link
  // lies past the first ones): the first segments and the pins and vias
  // (read once the segments are done) are asked for now, and then the
  // segment some places ahead, or each look waits for memory.
  constexpr int32_t kAhead = 8;
  for (int32_t i = 0; i < segments.GetCount() && i < kAhead; ++i) qeAskLines(segments.GetAt(i), sizeof(qeNetSeg));
  for (int32_t i = 0; pads != nullptr && i < pads->GetCount() && i < 2 * kAhead; ++i)
    qeAskLines(pads->GetAt(i), sizeof(qeInstVia));
  for (int32_t i = 0; i < segments.GetCount(); ++i) {
    if (i + kAhead < segments.GetCount()) qeAskLines(segments.GetAt(i + kAhead), sizeof(qeNetSeg));
    qeNetSeg* s = segments.GetAt(i);
    if (s == nullptr) continue;
    if (Visited(s)) userMarked.push_back(s);
    Mark(s, false);
    // The traces a link may still name are gone; a segment that ends in no
    // new trace must not keep pointing at one.
    s->SetTrace(nullptr);
    const qePoint a = round(s->start);
    const qePoint b = round(s->end);
    ends[{a.x, a.y, s->GetLayer()}].Add(s);
    ends[{b.x, b.y, s->GetLayer()}].Add(s);
  }
  for (int32_t i = 0; pads != nullptr && i < pads->GetCount(); ++i) {
    if (i + 2 * kAhead < pads->GetCount()) qeAskLines(pads->GetAt(i + 2 * kAhead), sizeof(qeInstVia));
    const qeInstVia* v = pads->GetAt(i);
    if (v == nullptr) continue;
    const qePoint p = round(v->GetOrigin());
    vias[{p.x, p.y, 0}].push_back(v);
  }

  // Follows the chain from end `p` of `s`, adding to `chain` in the order
  // met: the segments before the first or after it.
  auto extend = [&](qeNetSeg* s, qePoint p, std::vector<qeNetSeg*>& chain) {
    for (;;) {
      const int32_t layer = s->GetLayer();
      const auto v = vias.find({p.x, p.y, 0});
      if (v != vias.end()) {
        for (const qeInstVia* via : v->second)
          if (via->IsOnLayer(layer)) return;
      }
      const auto e = ends.find({p.x, p.y, layer});
      if (e == ends.end() || e->second.count != 2) return;
      qeNetSeg* t = e->second.first[0] != s ? e->second.first[0] : e->second.first[1];
      if (t == s) return;
      if (std::memcmp(&t->width, &s->width, sizeof(double)) != 0 || Visited(t)) return;
      Mark(t, true);
      chain.push_back(t);
      const qePoint ts = round(t->start);
      const bool fromStart = std::fabs(ts.x - p.x) <= kTol && std::fabs(ts.y - p.y) <= kTol;
      p = round(fromStart ? t->end : t->start);
      s = t;
    }
  };

  // The segments before and after the one a chain starts from: reused
  // from chain to chain.
  std::vector<qeNetSeg*> before;
  std::vector<qeNetSeg*> after;
  for (int32_t i = 0; i < segments.GetCount(); ++i) {
    qeNetSeg* s = segments.GetAt(i);
    if (s == nullptr || Visited(s)) continue;
    Mark(s, true);
    before.clear();
    after.clear();
    extend(s, round(s->start), before);
    extend(s, round(s->end), after);
    chains.segments.insert(chains.segments.end(), before.rbegin(), before.rend());
    chains.segments.push_back(s);
    chains.segments.insert(chains.segments.end(), after.begin(), after.end());
    chains.ends.push_back(chains.segments.size());
  }
  for (int32_t i = 0; i < segments.GetCount(); ++i)
    if (segments.GetAt(i) != nullptr) Mark(segments.GetAt(i), false);
  for (qeNetSeg* s : userMarked) Mark(s, true);
}

void qeTraceBuilder::EmitNet(const qeString& netName, const Chains& chains,
                             std::vector<qeNetTrace*>& traces) const {
  // The chain in order: reused from trace to trace.
  std::vector<qeNetSeg*> ordered;
  size_t begin = 0;
  for (const size_t end : chains.ends) {
    ordered.assign(chains.segments.begin() + static_cast<std::ptrdiff_t>(begin),
                   chains.segments.begin() + static_cast<std::ptrdiff_t>(end));
    begin = end;
    auto* trace = new qeNetTrace();
    if (!BuildOutline(ordered, *trace)) {
      delete trace;
      continue;
    }
    trace->SetNetName(netName);
    trace->ReserveSegments(static_cast<int32_t>(ordered.size()));
    for (qeNetSeg* member : ordered) {
      member->SetTrace(trace);
      trace->AddSegment(member);
    }
    trace->XUpdateBoundBox();
    traces.push_back(trace);
  }
}

bool qeTraceBuilder::BuildOutline(const std::vector<qeNetSeg*>& chain, qeNetTrace& trace) const {
  if (chain.empty()) return false;
  auto same = [&](const qePoint& a, const qePoint& b) {
    if (m_rounding)
      return std::fabs(qeRoundValue(3, a.x) - qeRoundValue(3, b.x)) <= kTol &&
             std::fabs(qeRoundValue(3, a.y) - qeRoundValue(3, b.y)) <= kTol;
    return std::fabs(a.x - b.x) <= kTol && std::fabs(a.y - b.y) <= kTol;
  };
  auto plain = [](const qePoint& p) { return qePoint(p.x, p.y); };
  // The outline in order is `head` backwards, then `outline`: only the
  // first segment's points come before the joints. Both are kept from
  // trace to trace.
  thread_local std::vector<qePoint> outline;
  thread_local std::vector<qePoint> head;
  outline.clear();
  head.clear();
  const qeNetSeg* first = chain.front();
  if (chain.size() == 1) {
    outline.push_back(plain(first->start));
    if (IsArc(first)) outline.push_back(static_cast<const qeNetSegArc*>(first)->GetCenter());
    outline.push_back(plain(first->end));
    trace.SetWidth(first->width);
  } else {
    double width = 0;
    for (const qeNetSeg* s : chain) width = std::fmax(width, s->width);
    trace.SetWidth(width);
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
      const qeNetSeg* a = chain[i];
      const qeNetSeg* b = chain[i + 1];
      const qePoint* shared = nullptr;
      if (same(a->start, b->start) || same(a->start, b->end))
        shared = &a->start;
      else if (same(a->end, b->end) || same(a->end, b->start))
        shared = &a->end;
      if (shared == nullptr) return false;
      outline.push_back(qePoint(shared->x, shared->y, IsGuide(b) ? 1 : 0, 0));
      if (IsArc(b)) {
        const qePoint centre = static_cast<const qeNetSegArc*>(b)->GetCenter();
        const bool forward = same(b->start, *shared);
        outline.push_back(forward ? centre : Flipped(centre));
        if (i + 2 == chain.size()) outline.push_back(plain(forward ? b->end : b->start));
      }
    }
    const qePoint firstShared = outline.front();
    if (IsArc(first)) {
      const qePoint centre = static_cast<const qeNetSegArc*>(first)->GetCenter();
      head.push_back(same(first->end, firstShared) ? centre : Flipped(centre));
    }
    if (same(first->start, firstShared))
      head.push_back(plain(first->end));
    else if (same(first->end, firstShared))
      head.push_back(plain(first->start));
    else
      return false;
    const qeNetSeg* last = chain.back();
    if (!IsArc(last)) {
      const qePoint& tail = outline.back();
      if (same(last->start, tail))
        outline.push_back(plain(last->end));
      else if (same(last->end, tail))
        outline.push_back(plain(last->start));
      else
        return false;
    }
  }
  int32_t layer = first->GetLayer();
  for (const qeNetSeg* s : chain) {
    if (!IsGuide(s)) {
      layer = s->GetLayer();
      break;
    }
  }
  trace.SetLayer(layer);
  // The points in order go in as one run: a straight trace's nodes are
  // laid side by side and its box grown in one pass, as point by point.
  thread_local std::vector<qePoint> all;
  all.assign(head.rbegin(), head.rend());
  all.insert(all.end(), outline.begin(), outline.end());
  trace.Reserve(static_cast<int32_t>(all.size()));
  trace.AppendRun(all.data(), static_cast<int32_t>(all.size()));
  return true;
}

}  // namespace qeLibrary
