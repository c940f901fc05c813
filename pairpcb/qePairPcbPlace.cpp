// Placement of the paired target components after their reference
// partners: a copy of each partner's place, angle, side and silkscreen
// reference-designator label, then, when the connectors face each other, a
// mirror about the target outline's vertical centre line in which the
// blocks around the DICs move whole and everything else is mirrored on its
// own.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "geometry/qeGfxLabel.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeTypeCodes.h"
#include "pairpcb/qePairPcb.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kLayerClassMask = ~0xFFFu;
constexpr uint32_t kSilkscreenClass = 0x10002000u;
constexpr int32_t kRefDesLabel = 2;

qePcbLabel* AsLabel(qePcbGfx* object) {
  return object != nullptr && object->GetTypeCode() == QE_TYPE_PCBLABEL ? dynamic_cast<qePcbLabel*>(object) : nullptr;
}

bool IsSilkRefDes(const qePcbLabel& label) {
  return (static_cast<uint32_t>(label.GetLayer()) & kLayerClassMask) == kSilkscreenClass &&
         label.GetLabelKind() == kRefDesLabel;
}

const qePcbLabel* FirstSilkRefDes(const qeInstComp& comp) {
  const auto& labels = comp.GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    const qePcbLabel* label = AsLabel(labels.GetAt(i));
    if (label != nullptr && IsSilkRefDes(*label)) return label;
  }
  return nullptr;
}

// Strokes the label anew and gives it their extent as its box.
void Restroke(qePcbLabel& label) {
  qeRect box = label.GetBoundBox();
  label.BuildStrokes(&box);
  label.SetBoundBox(box);
}

// The reference label's look on the target label; the text stays the
// target's own.
void TakeLook(qePcbLabel& to, const qePcbLabel& from, double dx, double dy) {
  to.position.x = from.position.x + dx;
  to.position.y = from.position.y + dy;
  to.fontName = from.fontName;
  to.angle = from.angle;
  to.spacing = from.spacing;
  to.charHeight = from.charHeight;
  to.charWidth = from.charWidth;
  to.extraLength = from.extraLength;
  to.strokeWidth = from.strokeWidth;
  to.angleMode = from.angleMode;
  to.hJustify = from.hJustify;
  to.vJustify = from.vJustify;
  to.visible = from.visible;
  to.mirror = from.mirror;
  to.secondFlag = from.secondFlag;
}

bool InsideOrOn(const qeRect& box, const qePoint& p, double tol) {
  return p.x >= box.GetMinX() - tol && p.x <= box.GetMaxX() + tol && p.y >= box.GetMinY() - tol &&
         p.y <= box.GetMaxY() + tol;
}

}  // namespace

int qePairPcb::GetPinQuadrant(const qeInstPin* pin, const qeInstComp* comp) {
  if (pin == nullptr || comp == nullptr) return 0;
  const qePoint p = pin->GetOrigin();
  const qePoint o = comp->GetOrigin();
  auto side = [](double d) { return std::fabs(d) < RECT_TOLERANCE ? 1 : d < 0 ? 0 : 2; };
  const int column = side(p.x - o.x);
  // Rows run from above the origin downwards.
  const int row = 2 - side(p.y - o.y);
  return row * 3 + column + 1;
}

bool qePairPcb::NeedTurn180(const qeInstComp* target, int flag) const {
  const auto a = m_mapTarAnchorPin.find(target);
  const qeInstComp* reference = PartnerOfTarget(target);
  if (a == m_mapTarAnchorPin.end() || a->second == nullptr || reference == nullptr) return false;
  const auto b = m_mapRefAnchorPin.find(reference);
  if (b == m_mapRefAnchorPin.end() || b->second == nullptr) return false;
  const int qa = GetPinQuadrant(a->second, target);
  const int qb = GetPinQuadrant(b->second, reference);
  if (qa == 2 || qa == 5 || qa == 8) {
    if (qa == qb) return false;
  } else if (flag == 0) {
    if (std::abs(qa - qb) == 2) return false;
  } else if (qa == qb) {
    return false;
  }
  LogF("Change 180 Angle (target:%s(%d) reference:%s(%d)", static_cast<const char*>(a->second->GetQualifiedName()), qa,
       static_cast<const char*>(b->second->GetQualifiedName()), qb);
  return true;
}

void qePairPcb::XMirrorLabels(qeInstComp* comp) {
  const double x = comp->GetOrigin().x;
  const auto& labels = comp->GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    qePcbLabel* label = AsLabel(labels.GetAt(i));
    if (label == nullptr) continue;
    label->position.x = 2 * x - label->position.x;
    Restroke(*label);
  }
}

void qePairPcb::PlaceTargetComponents() {
  qeLibBoard* board = m_pTarBoard;
  if (board == nullptr || m_pRefBoard == nullptr) return;
  qeRect rt(0, 0, 0, 0), rr(0, 0, 0, 0);
  board->GetBoardOutlineRect(rt);
  m_pRefBoard->GetBoardOutlineRect(rr);
  const double dx = rt.GetMinX() - rr.GetMinX();
  const double dy = rt.GetMinY() - rr.GetMinY();

  // Copy stage.
  for (const auto& [tc, r] : m_mapTarToRef) {
    if (tc == nullptr || r == nullptr) continue;
    XCheckStop();
    auto* t = const_cast<qeInstComp*>(tc);
    const qePoint at = r->GetOrigin();
    t->MoveTo(at.x + dx, at.y + dy, r->GetAngle(), r->IsMirrored(), board);
    const qePcbLabel* model = FirstSilkRefDes(*r);
    const auto& labels = t->GetLabels();
    for (int32_t i = 0; i < labels.GetCount(); ++i) {
      qePcbLabel* label = AsLabel(labels.GetAt(i));
      if (label == nullptr) continue;
      if (model != nullptr && IsSilkRefDes(*label)) {
        TakeLook(*label, *model, dx, dy);
      } else {
        label->position = t->GetOrigin();
        label->angle = t->GetAngle();
      }
      Restroke(*label);
    }
    t->XUpdateBoundBox();
  }

  CollectDicAreas(TARGET);

  // Groups: each paired component joins the first DIC area, in map order,
  // that holds its origin.
  struct Group {
    qeInstComp* dic;
    qeCompList comps;
  };
  std::vector<Group> groups;
  std::vector<qeRect> areas;
  for (const auto& [dic, area] : m_mapTarDicArea) {
    groups.push_back(Group{const_cast<qeInstComp*>(dic), {}});
    areas.push_back(area);
  }
  // Areas by left edge with the running maximum of their right edges: the
  // areas that can hold a point are found from its x without a scan of all
  // of them, and the first in map order among those wins.
  std::vector<size_t> byLeft(areas.size());
  for (size_t g = 0; g < areas.size(); ++g) byLeft[g] = g;
  std::sort(byLeft.begin(), byLeft.end(), [&](size_t a, size_t b) { return areas[a].GetMinX() < areas[b].GetMinX(); });
  std::vector<double> reach(areas.size());
  for (size_t k = 0; k < byLeft.size(); ++k)
    reach[k] = std::max(k > 0 ? reach[k - 1] : areas[byLeft[k]].GetMaxX(), areas[byLeft[k]].GetMaxX());
  for (const auto& [r, t] : m_mapRefToTar) {
    if (t == nullptr || m_mapFreeComps.count(t) != 0) continue;
    const qePoint at = t->GetOrigin();
    size_t k = static_cast<size_t>(std::upper_bound(byLeft.begin(), byLeft.end(), at.x + RECT_TOLERANCE,
                                                    [&](double x, size_t g) { return x < areas[g].GetMinX(); }) -
                                   byLeft.begin());
    size_t best = areas.size();
    while (k > 0 && reach[k - 1] >= at.x - RECT_TOLERANCE) {
      --k;
      const size_t g = byLeft[k];
      if (g < best && InsideOrOn(areas[g], at, RECT_TOLERANCE)) best = g;
    }
    if (best < areas.size()) groups[best].comps.push_back(t);
  }
  if (m_bSameDirConn) return;

  // Mirror stage.
  const double c = rt.GetCenter().x;
  for (const auto& [fc, on] : m_mapFreeComps) {
    if (fc == nullptr) continue;
    XCheckStop();
    auto* f = const_cast<qeInstComp*>(fc);
    const qePoint at = f->GetOrigin();
    f->MoveRotateFlip(false, board, false, at.x, at.y, -2 * (at.x - c), 0, 0);
    XMirrorLabels(f);
    f->XUpdateBoundBox();
  }
  for (const Group& group : groups) {
    if (group.dic == nullptr) continue;
    const double move = -2 * (group.dic->GetOrigin().x - c);
    const auto dir = m_mapDicSameDir.find(group.dic);
    const bool same = dir != m_mapDicSameDir.end() && dir->second;
    for (qeInstComp* g : group.comps) {
      XCheckStop();
      const qePoint at = g->GetOrigin();
      if (same || m_mapRevDicBlock.count(g) != 0) {
        const double turn = NeedTurn180(g, 1) ? 180.0 : 0.0;
        g->MoveRotateFlip(false, board, false, at.x, at.y, move, 0, turn);
      } else {
        const double turn = NeedTurn180(g, 0) ? 180.0 : 0.0;
        g->MoveRotateFlip(false, board, false, at.x, at.y, -2 * (at.x - c), 0, turn);
        XMirrorLabels(g);
      }
      g->XUpdateBoundBox();
    }
  }
  CollectDicAreas(TARGET);
}

}  // namespace qeLibrary
