// The target cut into vertical areas, one per DIC or per run of reversed
// DICs, the routing that crosses an area border cut back to the ports, and
// the routing of each same-orientation DIC's area mirrored about the area's
// centre line.
#include <algorithm>
#include <cmath>
#include <unordered_set>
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
  const auto& children = board->GetChildren();
  for (size_t a = 0; a + 1 < m_vecAreas.size(); ++a) {
    const double xL = RightPortX(m_vecAreas[a]);
    const double xR = LeftPortX(m_vecAreas[a + 1]);
    // Copies join the children as they are made and are visited in this
    // same pass. A copy made here starts on the right cut line and so never
    // crosses this border again; when the areas overlap (the right line left
    // of the left one) it would, and be cut for ever: such copies are passed.
    std::unordered_set<const qeCadPcb*> copies;
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeCadPcb* child = children.GetAt(i);
      if (child == nullptr || child->GetTypeCode() != QE_TYPE_NETSEG || copies.count(child) != 0) continue;
      auto* seg = static_cast<qeNetSeg*>(child);
      const double xmin = std::min(seg->start.x, seg->end.x);
      const double xmax = std::max(seg->start.x, seg->end.x);
      const bool crossesLeft = qeIsLess(xmin, xL) && qeIsLess(xL, xmax);
      const bool crossesRight = qeIsLess(xmin, xR) && qeIsLess(xR, xmax);
      if (!crossesLeft && !crossesRight) continue;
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
          copies.insert(copy);
          NoteRoutingAdded(copy);
          m_listDividedSegs.push_back(copy);
        }
      } else {
        CutLeftEnd(seg, xR);
      }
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
    for (int32_t i = 0; i < children.GetCount(); ++i) {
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
      XCheckStop();
    }
  }
  // In the set's order (by object id); the order does not change what goes.
  std::vector<qeCadPcb*> gone;
  for (const auto& [object, flag] : removal) gone.push_back(const_cast<qeCadPcb*>(object));
  XRemoveRouting(gone);
}

}  // namespace qeLibrary
