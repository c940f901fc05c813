// The target cut into vertical areas, one per DIC or per run of reversed
// DICs, the routing that crosses an area border cut back to the ports, and
// the routing of each same-orientation DIC's area mirrored about the area's
// centre line.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"

namespace qeLibrary {

namespace {

bool IsSameDir(const qeObjMap<const qeInstComp*, bool>& map, const qeInstComp* dic) {
  const auto it = map.find(dic);
  return it != map.end() && it->second;
}

// The smallest rectangle covering both; an all-zero rectangle is empty.
qeRect Cover(const qeRect& a, const qeRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return qeRect(std::min(a.GetMinX(), b.GetMinX()), std::max(a.GetMaxY(), b.GetMaxY()),
                std::max(a.GetMaxX(), b.GetMaxX()), std::min(a.GetMinY(), b.GetMinY()));
}

// Moves `end` of a segment to x, keeping it on the segment's line towards
// `other`. A horizontal segment keeps its y and one at 45 degrees moves y by
// the distance x moved, exactly, so those ends meet the port arithmetic of
// the later steps; any other slope takes the y of its line at x.
void MoveEndTo(qePoint& end, const qePoint& other, double x) {
  const double dx = std::fabs(end.x - x);
  const double runX = std::fabs(other.x - end.x);
  const double runY = std::fabs(other.y - end.y);
  const bool horizontal = !qeIsGreater(end.y, other.y) && !qeIsLess(end.y, other.y);
  const bool diagonal = !qeIsGreater(runX, runY) && !qeIsLess(runX, runY);
  if (horizontal || diagonal) {
    if (qeIsGreater(end.y, other.y))
      end.y -= dx;
    else if (qeIsLess(end.y, other.y))
      end.y += dx;
  } else {
    end.y = end.y + (other.y - end.y) * (x - end.x) / (other.x - end.x);
  }
  end.x = x;
}

// Keeps the part of a segment right of x: its left end moves to x.
void CutLeftEnd(qeNetSeg* seg, double x) {
  if (seg->start.x < seg->end.x)
    MoveEndTo(seg->start, seg->end, x);
  else
    MoveEndTo(seg->end, seg->start, x);
}

// The children of a board by x: each child is listed in the strips of x its
// box spans, so the children that may overlap an x range are found without
// reading every child. A child whose box changes is listed again for its new
// box; old listings stay and are sorted out by the real test.
class StripIndex {
 public:
  explicit StripIndex(const qeContainerVector<qeCadPcb*>& children) : m_children(children) {
    const int32_t n = children.GetCount();
    bool any = false;
    for (int32_t i = 0; i < n; ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      const qeRect& box = child->GetBoundBox();
      if (!std::isfinite(box.GetMinX()) || !std::isfinite(box.GetMaxX())) continue;
      m_lo = any ? std::min(m_lo, box.GetMinX()) : box.GetMinX();
      m_hi = any ? std::max(m_hi, box.GetMaxX()) : box.GetMaxX();
      any = true;
    }
    const int32_t count = std::max<int32_t>(1, std::min<int32_t>(4096, n / 16));
    m_width = any ? (m_hi - m_lo) / count : 0;
    if (!(m_width > 0) || !std::isfinite(m_width)) {
      m_strips.resize(1);  // everything in one strip
    } else {
      m_strips.resize(static_cast<size_t>(count));
    }
    for (int32_t i = 0; i < n; ++i) Add(i);
  }

  // Lists the child under its current box.
  void Add(int32_t index) {
    const qeCadPcb* child = m_children.GetAt(index);
    if (child == nullptr) return;
    const qeRect& box = child->GetBoundBox();
    const auto [first, last] = Range(box.GetMinX(), box.GetMaxX());
    for (size_t k = first; k <= last; ++k) m_strips[k].push_back(index);
  }

  // Indexes of the children listed anywhere in [lo, hi], ascending, once.
  std::vector<int32_t> Candidates(double lo, double hi) const {
    std::vector<int32_t> out;
    const auto [first, last] = Range(lo, hi);
    for (size_t k = first; k <= last; ++k) out.insert(out.end(), m_strips[k].begin(), m_strips[k].end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  // The strips of [lo, hi], widened by the overlap tolerance; a range that
  // is not made of numbers takes every strip.
  std::pair<size_t, size_t> Range(double lo, double hi) const {
    const size_t lastStrip = m_strips.size() - 1;
    if (m_strips.size() == 1 || !std::isfinite(lo) || !std::isfinite(hi)) return {0, lastStrip};
    auto strip = [&](double x) -> size_t {
      const double k = std::floor((x - m_lo) / m_width);
      if (!(k > 0)) return 0;
      if (k >= static_cast<double>(lastStrip)) return lastStrip;
      return static_cast<size_t>(k);
    };
    return {strip(std::min(lo, hi) - QE_TOLERANCE), strip(std::max(lo, hi) + QE_TOLERANCE)};
  }

  const qeContainerVector<qeCadPcb*>& m_children;
  std::vector<std::vector<int32_t>> m_strips;
  double m_lo = 0;
  double m_hi = 0;
  double m_width = 0;
};

}  // namespace

void qePairPcb::BuildAreas() {
  std::vector<const qeInstComp*> dics;
  for (const auto& [dic, area] : m_mapTarDicArea)
    if (dic != nullptr) dics.push_back(dic);
  std::stable_sort(dics.begin(), dics.end(),
                   [](const qeInstComp* a, const qeInstComp* b) { return a->GetOrigin().x < b->GetOrigin().x; });
  bool previousSame = false;
  for (size_t i = 0; i < dics.size(); ++i) {
    const qeInstComp* dic = dics[i];
    qeRect area = m_mapTarDicArea[dic];
    const bool same = IsSameDir(m_mapDicSameDir, dic);
    if (same) {
      // Mirrored about the DIC's x: the field holding the smaller x gets the
      // new smaller value.
      const double px = dic->GetOrigin().x;
      const double lo = area.GetMinX();
      const double hi = area.GetMaxX();
      double& minField = area.x1 < area.x2 ? area.x1 : area.x2;
      double& maxField = &minField == &area.x1 ? area.x2 : area.x1;
      minField = 2 * px - hi;
      maxField = 2 * px - lo;
    }
    if (i == 0 || same || previousSame)
      m_vecAreas.push_back(area);
    else
      m_vecAreas.back() = Cover(m_vecAreas.back(), area);
    previousSame = same;
  }
  // Edge to edge: each area ends where the next one starts.
  for (size_t i = 0; i + 1 < m_vecAreas.size(); ++i) {
    qeRect& area = m_vecAreas[i];
    double& maxField = area.x1 < area.x2 ? area.x2 : area.x1;
    maxField = m_vecAreas[i + 1].GetMinX();
  }
  for (size_t i = 0; i < m_vecAreas.size(); ++i)
    LogF("Pairpcb - Area%d: %f:%f", static_cast<int>(i + 1), m_vecAreas[i].GetMinX(), m_vecAreas[i].GetMaxX());
}

void qePairPcb::DivideObjectsByArea() {
  if (m_pTarBoard == nullptr) return;
  BuildAreas();
  qeLibBoard* board = m_pTarBoard;
  // The straight segments in child order with their x ranges, kept current
  // as they are cut; a copy joins the board's children and this list at
  // their ends alike, so visiting the list is visiting the children in
  // order, without reading every child at every border.
  std::vector<qeNetSeg*> segs;
  std::vector<std::pair<double, double>> spans;
  const auto& children = board->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    qeCadPcb* child = children.GetAt(i);
    if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETSEG) continue;
    auto* seg = static_cast<qeNetSeg*>(child);
    segs.push_back(seg);
    spans.emplace_back(std::min(seg->start.x, seg->end.x), std::max(seg->start.x, seg->end.x));
  }
  auto spanOf = [](const qeNetSeg* seg) {
    return std::make_pair(std::min(seg->start.x, seg->end.x), std::max(seg->start.x, seg->end.x));
  };
  for (size_t a = 0; a + 1 < m_vecAreas.size(); ++a) {
    const double xL = RightPortX(m_vecAreas[a]);
    const double xR = LeftPortX(m_vecAreas[a + 1]);
    // Copies made here are visited in this same pass. A copy starts on the
    // right cut line and so never crosses this border again; when the areas
    // overlap (the right line left of the left one) it would, and be cut for
    // ever: copies are passed over at the border that made them.
    const size_t before = segs.size();
    for (size_t i = 0; i < segs.size() && i < before; ++i) {
      const double xmin = spans[i].first;
      const double xmax = spans[i].second;
      const bool crossesLeft = qeIsLess(xmin, xL) && qeIsLess(xL, xmax);
      const bool crossesRight = qeIsLess(xmin, xR) && qeIsLess(xR, xmax);
      if (!crossesLeft && !crossesRight) continue;
      qeNetSeg* seg = segs[i];
      if (crossesLeft) {
        // The part beyond the right cut line lives on in a copy.
        qeNetSeg* copy = qeIsGreater(xmax, xR) ? seg->Clone() : nullptr;
        if (qeIsGreater(seg->start.x, xL))
          MoveEndTo(seg->start, seg->end, xL);
        else
          MoveEndTo(seg->end, seg->start, xL);
        if (copy != nullptr) {
          CutLeftEnd(copy, xR);
          // The copy is a new object: the source's trace and connection
          // points are not its own.
          copy->SetTrace(nullptr);
          copy->SetStartConnection(nullptr);
          copy->SetEndConnection(nullptr);
          copy->XUpdateBoundBox();
          board->AddChild(copy);
          NoteRoutingAdded(copy);
          segs.push_back(copy);
          spans.push_back(spanOf(copy));
          m_listDividedSegs.push_back(copy);
        }
      } else {
        CutLeftEnd(seg, xR);
      }
      spans[i] = spanOf(seg);
      seg->XUpdateBoundBox();
      NoteRoutingMoved(seg);
      m_listDividedSegs.push_back(seg);
      XCheckStop();
    }
  }
}

void qePairPcb::FlipObjects() {
  if (m_bSameDirConn || m_pTarBoard == nullptr) return;
  qeLibBoard* board = m_pTarBoard;
  qeObjMap<const qeCadPcb*, bool> removal;
  // Nothing joins the children during the flip; the areas are looked up by
  // x instead of by a pass over every child for every DIC.
  StripIndex strips(board->GetChildren());
  for (qeInstComp* dic : m_vecTarDic) {
    if (dic == nullptr) continue;
    const qeRect* chosen = nullptr;
    for (const qeRect& area : m_vecAreas) {
      if (qeIsRectOverlapping(area, dic->GetBoundBox())) {
        chosen = &area;
        break;
      }
    }
    if (chosen == nullptr || !IsSameDir(m_mapDicSameDir, dic)) continue;
    const qeRect area = *chosen;
    const double a0 = area.GetMinX();
    const double a1 = area.GetMaxX();
    const double c = area.GetCenter().x;
    const double left = LeftPortX(area);
    const double right = RightPortX(area);
    // The x of an end inside the area: ends left at a port move to the
    // opposite port, the rest mirror about the centre line and stay inside.
    struct Mapped {
      double x;
      bool moved;    // snapped or clamped
      bool outside;  // the mirror fell outside the area
    };
    auto map = [&](double x) -> Mapped {
      if (std::fabs(x - left) < TOUCH) return {right, true, false};
      if (std::fabs(x - right) < RECT_TOLERANCE) return {left, true, false};
      const double m = 2 * c - x;
      if (qeIsLess(m, a0)) return {left, true, true};
      if (qeIsGreater(m, a1)) return {right, true, true};
      return {m, false, false};
    };
    const auto& children = board->GetChildren();
    for (const int32_t i : strips.Candidates(a0, a1)) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || !qeIsRectOverlapping(child->GetBoundBox(), area)) continue;
      const uint32_t code = child->GetTypeCode();
      if (code == QE_TYPE_NETSEGARC) {
        auto* arc = static_cast<qeNetSegArc*>(child);
        qePoint centre = arc->GetCenter();
        const Mapped s = map(arc->start.x);
        const Mapped e = map(arc->end.x);
        const Mapped m = map(centre.x);
        if (s.outside || e.outside || m.outside) {
          removal.emplace(child, true);
        } else {
          arc->SetStartX(s.x);
          arc->SetEndX(e.x);
          centre.x = m.x;
          centre.r = -centre.r;
          arc->SetCenter(centre);
          arc->XUpdateBoundBox();
          NoteRoutingMoved(arc);
        }
      } else if (code == QE_TYPE_NETSEG) {
        auto* seg = static_cast<qeNetSeg*>(child);
        const Mapped s = map(seg->start.x);
        const Mapped e = map(seg->end.x);
        seg->SetStartX(s.x);
        seg->SetEndX(e.x);
        seg->XUpdateBoundBox();
        NoteRoutingMoved(seg);
        if ((s.moved || e.moved) && (std::fabs(s.x - e.x) < TOUCH || !(std::fabs(seg->start.y - seg->end.y) < TOUCH)))
          removal.emplace(child, true);
      } else if (code == QE_TYPE_INSTVIA) {
        auto* via = static_cast<qeInstVia*>(child);
        via->SetX(2 * c - via->GetOrigin().x);
        NoteRoutingMoved(via);
      } else if (code == QE_TYPE_NETFILL) {
        auto* fill = static_cast<qeNetFill*>(child);
        const double axis = 2 * c;
        MirrorPolygonX(axis, fill->GetOutline());
        for (int32_t v = 0; v < fill->GetVoids().GetCount(); ++v) MirrorPolygonX(axis, fill->GetVoids().GetAt(v));
        for (int32_t k = 0; k < fill->GetShapes().GetCount(); ++k) {
          qeNetShape* shape = fill->GetShapes().GetAt(k);
          if (shape == nullptr) continue;
          MirrorPolygonX(axis, shape->GetOutline());
          for (int32_t v = 0; v < shape->GetVoids().GetCount(); ++v) MirrorPolygonX(axis, shape->GetVoids().GetAt(v));
          shape->XUpdateBoundBox();
        }
        fill->XUpdateBoundBox();
      } else {
        continue;
      }
      strips.Add(i);
      XCheckStop();
    }
  }
  // In the set's order (by object id); the order does not change what goes.
  std::vector<qeCadPcb*> gone;
  for (const auto& [object, flag] : removal) gone.push_back(const_cast<qeCadPcb*>(object));
  XRemoveRouting(gone);
}

}  // namespace qeLibrary
