// Routing drawn by hand on a test board, and the walks written the plain
// way (a pass over every child per point, one recursion per segment) as the
// reference the engine's indexed walks must agree with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPointIndex.h"

namespace qeTest {

using namespace qeLibrary;

inline qeNetSeg* AddSeg(qeLibBoard& board, double x1, double y1, double x2, double y2, const char* net = "N",
                        int32_t layer = 1) {
  auto* seg = new qeNetSeg();
  seg->SetNetName(net);
  seg->SetLayer(layer);
  seg->Set(x1, y1, x2, y2);
  seg->width = 0.2;
  board.AddChild(seg);
  return seg;
}

inline qeInstVia* AddVia(qeLibBoard& board, double x, double y, const char* net = "N") {
  auto* via = new qeInstVia();
  via->SetNetName(net);
  via->SetPosition(qePoint(x, y));
  // The corners are given as min x, max y, max x, min y, so a via at (10, 0) gets x from 9.7 to
  // 10.3 and y from 0.3 down to -0.3.
  via->SetBoundBox(qeRect(x - 0.3, y + 0.3, x + 0.3, y - 0.3));
  board.AddChild(via);
  return via;
}

namespace oracle {

using List = std::vector<qeCadPcb*>;

// A null string counts as empty, so two objects without a net name are on the same net here.
inline bool Same(const qeString& a, const qeString& b) {
  const char* pa = static_cast<const char*>(a);
  const char* pb = static_cast<const char*>(b);
  return std::strcmp(pa ? pa : "", pb ? pb : "") == 0;
}
// The engine's own touch test is used, so a difference between the two sides comes from the walk
// and not from the tolerance.
inline bool T(const qePoint& a, const qePoint& b) { return qePairPointIndex::Touches(a, b); }
inline bool IsSeg(const qeCadPcb* o) {
  const uint32_t c = o->GetTypeCode();
  return c == QE_TYPE_NETSEG || c == QE_TYPE_NETSEGWIRE || c == QE_TYPE_NETSEGARC;
}
inline bool IsVia(const qeCadPcb* o) { return o->GetTypeCode() == QE_TYPE_INSTVIA; }
inline bool In(const List& l, const qeCadPcb* o) { return std::find(l.begin(), l.end(), o) != l.end(); }
// The order of this list decides the order of every walk below, and the tests compare results
// element by element.
inline List At(const qeLibBoard& b, const qePoint& p) {
  List v;
  qeCollectRoutingAtPointByScan(b, p, v);
  return v;
}

// Enters o at f and goes on from its opposite end. It passes vias and branches freely, unlike
// Walk.
inline void WalkConnected(const qeLibBoard& b, List& l, qeNetSeg* o, const qePoint& f) {
  // The trace's net name wins over the segment's own, while candidates are matched by their own
  // name. A segment renamed to B whose trace is still A therefore goes on along A.
  const qeString name = o->GetTrace() != nullptr ? o->GetTrace()->GetNetName() : o->GetNetName();
  auto from = [&](const qePoint& q) {
    for (qeCadPcb* x : At(b, q)) {
      if (IsVia(x)) {
        // There is no check for duplicates: a via reached from two sides of a ring is listed
        // twice.
        if (Same(static_cast<qeInstVia*>(x)->GetNetName(), name) && T(static_cast<qeInstVia*>(x)->GetOrigin(), q))
          l.push_back(x);
      } else if (IsSeg(x) && x != o) {
        auto* s = static_cast<qeNetSeg*>(x);
        if (Same(s->GetNetName(), name) && (T(s->start, q) || T(s->end, q)) && !In(l, x)) {
          // Listed before the recursion, which is what ends the walk on a ring.
          l.push_back(x);
          WalkConnected(b, l, s, q);
        }
      }
    }
  };
  if (T(o->start, f)) from(o->end);
  if (T(o->end, f)) from(o->start);
}

// The list does not start with s, so a ring that closes can bring s itself into it.
inline void CollectConnected(const qeLibBoard& b, List& l, qeNetSeg* s) {
  for (const qePoint& e : {s->start, s->end}) {
    for (qeCadPcb* o : At(b, e)) {
      if (IsVia(o)) {
        if (Same(static_cast<qeInstVia*>(o)->GetNetName(), s->GetNetName()) &&
            T(static_cast<qeInstVia*>(o)->GetOrigin(), e))
          l.push_back(o);
      } else if (IsSeg(o) && o != s) {
        auto* x = static_cast<qeNetSeg*>(o);
        if (Same(x->GetNetName(), s->GetNetName()) && (T(x->start, e) || T(x->end, e))) {
          // A direct neighbour is added even when the walk from the other end has already listed
          // it, as with the last segment of a ring.
          l.push_back(o);
          WalkConnected(b, l, x, e);
        }
      }
    }
  }
}

// Expects l to hold s already, otherwise a ring would lead back to s and add it. Each return below
// also skips the other end of s, which matters when both ends touch p.
inline void Walk(const qeLibBoard& b, List& l, qeNetSeg* s, const qePoint& p, bool stopV, bool addVia) {
  const qeString net = s->GetNetName();
  for (int k = 0; k < 2; ++k) {
    const qePoint e = k == 0 ? s->start : s->end;
    if (!T(e, p)) continue;
    const qePoint f = k == 0 ? s->end : s->start;
    const List objs = At(b, f);
    int count = 0;
    qeCadPcb* via = nullptr;
    for (qeCadPcb* o : objs) {
      if (IsVia(o) && Same(static_cast<qeInstVia*>(o)->GetNetName(), net) &&
          T(static_cast<qeInstVia*>(o)->GetOrigin(), f))
        via = o;
      // Only segments not yet listed count as branches, so routing already walked does not stop
      // the walk.
      if (IsSeg(o) && o != s) {
        auto* x = static_cast<qeNetSeg*>(o);
        if (Same(x->GetNetName(), net) && (T(x->start, f) || T(x->end, f)) && !In(l, o)) ++count;
      }
    }
    if (via != nullptr) {
      // A via ends the walk. With one new segment behind it count is 1, so the via is taken only
      // with addVia; where nothing new leaves, it is taken either way.
      if ((addVia || count == 0) && !In(l, via)) l.push_back(via);
      return;
    }
    if (count > 1) return;
    for (qeCadPcb* o : objs) {
      if (!IsSeg(o) || o == s) continue;
      auto* x = static_cast<qeNetSeg*>(o);
      if (!Same(x->GetNetName(), net) || !(T(x->start, f) || T(x->end, f))) continue;
      // Tested before the check for listed segments, so a vertical one that is already in l ends
      // the walk too. A zero-length segment counts as vertical.
      if (stopV && std::fabs(x->end.x - x->start.x) < 9e-5) return;
      if (!In(l, o)) {
        l.push_back(o);
        Walk(b, l, x, f, stopV, addVia);
      }
    }
  }
}

// Unlike Walk, this goes on through vias and treats a branch as failure. When p touches neither
// end, it returns true and leaves l as it was.
inline bool Through(const qeLibBoard& b, List& l, qeNetSeg* s, const qePoint& p) {
  const qeString net = s->GetNetName();
  for (int k = 0; k < 2; ++k) {
    const qePoint e = k == 0 ? s->start : s->end;
    if (!T(e, p)) continue;
    const qePoint f = k == 0 ? s->end : s->start;
    const List objs = At(b, f);
    int count = 0;
    qeCadPcb* via = nullptr;
    for (qeCadPcb* o : objs) {
      if (IsVia(o) && Same(static_cast<qeInstVia*>(o)->GetNetName(), net) &&
          T(static_cast<qeInstVia*>(o)->GetOrigin(), f))
        via = o;
      if (IsSeg(o) && o != s) {
        auto* x = static_cast<qeNetSeg*>(o);
        if (Same(x->GetNetName(), net) && (T(x->start, f) || T(x->end, f)) && !In(l, o)) ++count;
      }
    }
    if (via != nullptr && !In(l, via)) l.push_back(via);
    if (count > 1) {
      // Everything goes, including the segment the caller put in, so a failed walk leaves an empty
      // list.
      l.clear();
      return false;
    }
    for (qeCadPcb* o : objs) {
      // Membership is checked again because a recursion earlier in this loop may have come round
      // and listed the segment since count was taken.
      if (!IsSeg(o) || o == s || In(l, o)) continue;
      auto* x = static_cast<qeNetSeg*>(o);
      if (!Same(x->GetNetName(), net) || !(T(x->start, f) || T(x->end, f))) continue;
      l.push_back(o);
      if (!Through(b, l, x, f)) {
        l.clear();
        return false;
      }
    }
  }
  return true;
}

}  // namespace oracle
}  // namespace qeTest
