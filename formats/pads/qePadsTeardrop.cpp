// Teardrops of PADS routes: a small copper polygon that widens the joint
// between a track and the pad of the via or pin it leaves.
//
// Corner i of the route sits on the pad; its position C is the teardrop's
// centre. The track part followed runs from corner u to corner J (the next
// corner toward the "N" side, the previous one toward the "P" side). Round
// pads get a drop whose sides touch the pad's circle; other pads a triangle
// whose base lies on the pad edge the track crosses. Both are then pulled
// onto the pad's outline.
#include <cmath>
#include <cstring>

#include "formats/pads/qePadsObjects.h"
#include "formats/pads/qePcbParserPAD.h"
#include "geometry/qeCircle.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qeMath.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibPad.h"
#include "model/qeNetTie.h"

namespace qeLibrary {

namespace {

constexpr double kZero = 4e-6;
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kRoundPad = 256;

double Dist(const qePoint& a, const qePoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double AngleRad(const qePoint& from, const qePoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }
double AngleDeg(const qePoint& from, const qePoint& to) { return AngleRad(from, to) * 180.0 / kPi; }

// The pad under the teardrop: its placement in board coordinates and its
// smaller and larger size there.
struct stTearPad {
  qeInstPad* pad = nullptr;
  const qeGfxShape* shape = nullptr;
  qeTransform k;
  double m = 0, n = 0;
};

bool FindTearPad(qeInstVia* inst, int32_t layer, stTearPad& out) {
  out = stTearPad();
  out.pad = inst->GetPad(layer);
  if (out.pad == nullptr) return false;
  if (!inst->BuildPlacementTransform(out.k) || !out.pad->BuildPlacementTransform(out.k)) return false;
  const qeLibPad* lib = out.pad->GetLibPad();
  if (lib == nullptr || lib->GetShapes().GetCount() == 0 || lib->GetShapes().GetAt(0) == nullptr) return false;
  out.shape = lib->GetShapes().GetAt(0);
  const qeSize size = out.shape->GetSize();
  const double sy = std::fabs(out.k.scaleY);
  out.m = std::fmin(size.width, size.height) * sy;
  out.n = std::fmax(size.width, size.height) * sy;
  return true;
}

// The intersection of two circles nearer to X (on a tie the second).
bool NearerIntersection(const qeCircle& a, const qeCircle& b, const qePoint& x, qePoint& out) {
  qePoint p, q;
  if (!a.IntersectCircle(b, p, q)) return false;
  out = Dist(p, x) < Dist(q, x) ? p : q;
  return true;
}

// A polygon of points given in a frame placed at `origin` (plus the pad's
// offset) and turned by `degrees`.
qePolygon* FramePolygon(const qePoint& origin, const qePoint& padOffset, double degrees,
                        std::initializer_list<qePoint> points) {
  qeTransform z;
  z.Translate(origin.x, origin.y);
  z.Translate(padOffset.x, padOffset.y);
  z.Rotate(degrees);
  auto* polygon = new qePolygon();
  for (const qePoint& p : points) polygon->AddPointXY(p.x, p.y, false);
  z.TransformPolygon(polygon);
  return polygon;
}

}  // namespace

namespace {

// The state one teardrop is built with.
struct stTear {
  const qeContainerVector<qePadsSegment*>* corners = nullptr;
  qePcbParserPAD* reader = nullptr;
  qeInstVia* inst = nullptr;
  int32_t step = 1;
  int32_t u = 0, j = 0;
  int32_t layer = 0;
  double w = 0;

  const qePadsSegment* At(int32_t k) const {
    return k >= 0 && k < corners->GetCount() ? corners->GetAt(k) : nullptr;
  }
  qePoint Pos(int32_t k) const { return qePoint(At(k)->dX, At(k)->dY); }
  bool IsArc(int32_t k) const { return At(k)->bArc != 0; }
  // The corner that gives the part u..J its level and width.
  const qePadsSegment* First() const { return At(step > 0 ? u : j); }
  // The board layer of the part u..J, 0 for none.
  int32_t PartLayer() const {
    const int32_t level = First()->nLevel;
    if (level == 0) return 0;
    if (level == 1) return 1;
    if (level == -2) return 4095;
    if (level == -1 || level == reader->GetMaxLayer()) return 4094;
    return static_cast<int32_t>(reader->GetUtil().mapLevelType.Lookup(level));
  }
  // Moves u..J one corner on; false when there is no further corner.
  bool Advance() {
    if (At(j + step) == nullptr) return false;
    u = j;
    j += step;
    return true;
  }
};

// Pulls the side points onto the pad outline when they lie beyond it.
void SnapToOutline(qePolygon& polygon, const qeContainerVector<qePoint>& outline, int32_t count, double o) {
  if (polygon.GetCount() < 4) return;
  const qePoint p1 = polygon.GetAt(0), p2 = polygon.GetAt(2);
  const double a12 = AngleDeg(p1, p2);
  const qePoint p2w(p2.x + o * qeCosDeg(a12), p2.y + o * qeSinDeg(a12));
  const double a21 = AngleDeg(p2w, p1);
  const qePoint p1w(p1.x + o * qeCosDeg(a21), p1.y + o * qeSinDeg(a21));
  const qePoint mid((p1w.x + p2w.x) * 0.5, (p1w.y + p2w.y) * 0.5);
  const qeLine g1(p1w.x, p1w.y, mid.x, mid.y), g2(p2w.x, p2w.y, mid.x, mid.y);
  bool done1 = qeIsPointInPointList(p1w, outline, 0, count);
  bool done2 = qeIsPointInPointList(p2w, outline, 0, count);
  for (int32_t e = 0; e + 1 < count && !(done1 && done2); ++e) {
    const qePoint& a = outline.GetAt(e);
    const qePoint& b = outline.GetAt(e + 1);
    const qeLine edge(a.x, a.y, b.x, b.y);
    if (!done1) {
      if (qeLine* hit = qeIntersectSegments(g1, edge)) {
        const double dx = hit->start.x - p1w.x, dy = hit->start.y - p1w.y;
        delete hit;
        polygon.GetAt(0).x += dx, polygon.GetAt(0).y += dy;
        polygon.GetAt(3).x += dx, polygon.GetAt(3).y += dy;
        done1 = true;
      }
    }
    if (!done2) {
      if (qeLine* hit = qeIntersectSegments(g2, edge)) {
        polygon.GetAt(2).x += hit->start.x - p2w.x, polygon.GetAt(2).y += hit->start.y - p2w.y;
        delete hit;
        done2 = true;
      }
    }
  }
  polygon.UpdateBounds();
}

}  // namespace

void qePadsPinPair::MakeTeardrop(int32_t i, bool next, qeInstVia* pad, const qeString& net, qeLibBoard* board,
                                 qePcbParserPAD* reader) const {
  if (i < 0 || i >= vecSegment.GetCount() || vecSegment.GetAt(i) == nullptr || pad == nullptr || board == nullptr ||
      reader == nullptr || net.IsEmpty())
    return;
  const qePadsSegment& corner = *vecSegment.GetAt(i);
  const double wPct = (next ? corner.nTearNWidth : corner.nTearPWidth) * 0.01;
  const double lPct = (next ? corner.nTearNLength : corner.nTearPLength) * 0.01;
  const char* flags = next ? static_cast<const char*>(corner.strTearN) : static_cast<const char*>(corner.strTearP);
  const bool noLC = std::strchr(flags, 'L') == nullptr && std::strchr(flags, 'C') == nullptr;
  const bool hasA = std::strchr(flags, 'A') != nullptr;

  stTear t;
  t.corners = &vecSegment;
  t.reader = reader;
  t.inst = pad;
  t.step = next ? 1 : -1;
  t.u = i;
  t.j = i + t.step;
  if (t.At(t.j) == nullptr) return;
  bool second = false;
  t.layer = t.PartLayer();
  if (t.layer == 0) {
    if (!t.Advance()) return;
    second = true;
    t.layer = t.PartLayer();
    if (t.layer == 0) return;
  }
  t.w = t.First()->dWidth;
  const bool f = noLC || second || !hasA;
  stTearPad tp;
  if (!FindTearPad(pad, t.layer, tp)) return;
  const qePoint c(corner.dX, corner.dY);
  if (!t.IsArc(t.j)) {
    const double d = Dist(t.Pos(t.u), t.Pos(t.j));
    if (tp.n / 2 > d + t.w / 2) {
      // The track part ends inside the pad: follow the next part, once.
      if (f || !t.Advance()) return;
      t.w = t.First()->dWidth;
      t.layer = t.PartLayer();
      if (t.layer == 0 || !FindTearPad(pad, t.layer, tp)) return;
    }
  }
  if (t.w * 1.5 > tp.m) return;
  const qePolygon* outline = tp.shape->GetOutline();
  if (outline == nullptr) return;

  // The pad outline in board coordinates. Arcs are cut into chords by their
  // size in mils, so a pad stays round in any unit.
  qeContainerVector<qePoint>& scratch = reader->GetScratchPoints();
  int32_t& count = reader->GetScratchCount();
  count = 0;
  const double density = 10.0 * qeGetUnitFactor(board->GetUnit(), QE_UNIT_MIL);
  outline->FlattenArcsByRadius(density, &scratch, count);
  for (int32_t k = 0; k < count; ++k) {
    scratch.GetAt(k).z = 0;
    scratch.GetAt(k).r = 0;
    tp.k.TransformPoint(scratch.GetAt(k));
  }
  const qePoint u = t.Pos(t.u), j = t.Pos(t.j);
  const qePoint padOffset = tp.pad->GetOrigin();
  const double uj = Dist(u, j);
  // On an arc part J is the arc's centre; X marks which of two tips to take.
  auto arcReference = [&]() {
    const bool ccw = t.At(t.j)->bClockwise == 0;
    const double turn = (next && ccw) || (!next && !ccw) ? 0.2 : -0.2;
    const double a = AngleRad(j, u) + turn;
    return qePoint(j.x + uj * std::cos(a), j.y + uj * std::sin(a));
  };

  qePolygon* polygon = nullptr;
  double o = 0;
  if (tp.shape->kind == kRoundPad) {
    const double r = tp.n / 2 - t.w / 2;
    const double a = std::cos(25.0 * kPi / 180) * r, b = std::sin(25.0 * kPi / 180) * r;
    const double cc = std::tan(66.5 * kPi / 180) * a + b - r;
    const double lt = std::fmin(uj, cc * lPct + r);
    qePoint tip;
    if (!t.IsArc(t.j)) {
      qeTransform z;
      z.Translate(u.x, u.y);
      z.Translate(padOffset.x, padOffset.y);
      z.Rotate(AngleDeg(u, j));
      tip = z.GetTransformedPoint(qePoint(lt, 0));
    } else if (!NearerIntersection(qeCircle(c, lt), qeCircle(j, uj), arcReference(), tip)) {
      return;
    }
    const qeCircle k0(c, r);
    qePoint p1, p2;
    if (std::fabs(wPct - 1) < kZero) {
      if (!k0.GetTangentPoints(p1, p2, tip.x, tip.y)) return;
    } else {
      qePoint q1, q2;
      if (!k0.GetTangentPoints(q1, q2, tip.x, tip.y)) return;
      const double h = std::fabs(AngleRad(tip, c) - AngleRad(tip, q1));
      if (std::fabs(std::sin(h * wPct)) < kZero || std::fabs(std::sin(h)) < kZero) return;
      const double kk = std::sin(h * wPct) / std::sin(h);
      qePoint r1, r2, far;
      if (!qeCircle(c, kk * r).GetTangentPoints(r1, r2, tip.x, tip.y)) return;
      if (!k0.IntersectLine(qeLine(tip.x, tip.y, r1.x, r1.y), p1, far)) return;
      if (!k0.IntersectLine(qeLine(tip.x, tip.y, r2.x, r2.y), p2, far)) return;
    }
    polygon = new qePolygon();
    for (const qePoint& p : {p1, tip, p2, p1}) polygon->AddPointXY(p.x, p.y, false);
    o = t.w / 2;
  } else {
    if (noLC) return;
    if (t.IsArc(t.j)) {
      if (uj < tp.m) return;
      const double a = (tp.m / 2 - t.w / 2) / 2, b = (tp.m / 2 + t.w / 2) * lPct;
      const double w = std::fmin(tp.m * wPct - t.w * wPct, tp.m - t.w);
      qePoint tip;
      if (!NearerIntersection(qeCircle(c, a + b), qeCircle(j, uj), arcReference(), tip)) return;
      polygon = FramePolygon(c, padOffset, AngleDeg(c, tip), {{a, w / 2}, {a + b, 0}, {a, -w / 2}, {a, w / 2}});
    } else {
      const qeLine track(u.x, u.y, j.x, j.y);
      int32_t edge = -1;
      for (int32_t e = 0; e + 1 < count && edge < 0; ++e) {
        const qeLine side(scratch.GetAt(e).x, scratch.GetAt(e).y, scratch.GetAt(e + 1).x, scratch.GetAt(e + 1).y);
        if (qeLine* hit = qeIntersectSegments(track, side)) {
          delete hit;
          edge = e;
        }
      }
      if (edge < 0) return;
      const qePoint& ea = scratch.GetAt(edge);
      const qePoint& eb = scratch.GetAt(edge + 1);
      const double e = Dist(ea, eb);
      const double fd = qeDistanceToSegment(u.x, u.y, ea, eb, true) - t.w / 2;
      if (fd == 0) return;
      const double h = std::fmax(tp.m, e);
      const double w = std::fmin(h * wPct - t.w * wPct, h - t.w);
      const double l = std::fmin(uj, fd + (tp.n / 2 - t.w / 2) * lPct);
      polygon = FramePolygon(u, padOffset, AngleDeg(u, j), {{fd, w / 2}, {l, 0}, {fd, -w / 2}, {fd, w / 2}});
    }
    o = t.w * 0.70710678;
  }
  if (!qeIsPointInPointList(polygon->GetAt(0), scratch, 0, count) &&
      !qeIsPointInPointList(polygon->GetAt(2), scratch, 0, count)) {
    delete polygon;
    return;
  }
  SnapToOutline(*polygon, scratch, count, o);
  auto* shape = new qeGfxShape();
  shape->SetOutline(polygon);
  shape->width = t.w;
  auto* tear = new qeNetTear();
  tear->SetNetName(net);
  tear->SetLayer(t.layer);
  tear->SetShape(shape);
  tear->XUpdateBoundBox();
  reader->GetBoardServices()->AddChild(board, tear);
}

}  // namespace qeLibrary
