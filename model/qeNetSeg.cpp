/*
 * Stores, loads, copies, moves and measures the routed pieces of a net, built on a base that ties
 * a board object to a net by name. Records nest: a derived class writes its parent's record first
 * and its own field last, and reading keeps that order. The net and layer pointers are not
 * written, so Link has to run after a read to find them again from the net name and the layer id.
 * Clone fills a new object through CopyFrom, clears the owner, then sets the field that CopyFrom
 * does not cover.
 */
#include "model/qeNetSeg.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "geometry/qeMath.h"
#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

// ------------------------------------------------------------------ qePcbNet

void qePcbNet::Write(qeArchive& archive) const {
  qeCadPcb::Write(archive);
  archive.WriteString(m_netName);
}

// The non-virtual core of reading, net name included. Segment readers call it directly so that
// their own data follows the net part.
void qePcbNet::XReadNetBase(qeArchive& archive) {
  qeCadPcb::Read(archive);
  archive.ReadString(m_netName);
}

void qePcbNet::Read(qeArchive& archive) { XReadNetBase(archive); }

void qePcbNet::Reset() {
  qeCadPcb::Reset();
  m_pNet = nullptr;
  m_pLayer = nullptr;
  m_netName.Empty();
}

void qePcbNet::LinkLayer(const qeMgrLayer* layers) {
  if (layers == nullptr) return;
  m_pLayer = layers->FindLayer(static_cast<uint32_t>(GetLayer()));
}

void qePcbNet::Link(qeCadPcb* board) {
  if (board == nullptr) return;
  // The name is the search key, so it must be set before linking. On a board without a net manager
  // the earlier net link stays.
  if (const qeMgrNet* nets = qeGetBoardNets(board)) m_pNet = nets->FindNet(m_netName);
  LinkLayer(board->GetLayerManager());
}

void qePcbNet::CopyFrom(const qePcbNet& other) {
  if (this == &other) return;
  XCopyPcb(other, false);
  // The owner comes along here, which is why the Clone methods set it back to null. The net and
  // layer links then point to the source's objects.
  SetOwner(other.GetOwner());
  SetLayer(other.GetLayer());
  m_pNet = other.m_pNet;
  m_pLayer = other.m_pLayer;
  m_netName = other.m_netName;
}

// ------------------------------------------------------------------ qeNetSeg

void qeNetSeg::Write(qeArchive& archive) const {
  qePcbNet::Write(archive);
  qeGfxLine::Write(archive);
}

void qeNetSeg::Read(qeArchive& archive) {
  XReadNetBase(archive);
  qeGfxLine::Read(archive);
  XUpdateBoundBox();
}

void qeNetSeg::Reset() {
  qePcbNet::Reset();
  qeGfxLine::Reset();
  // These objects are not owned by the segment, so the links are dropped without deleting
  // anything.
  m_pStartConn = nullptr;
  m_pEndConn = nullptr;
  m_pTrace = nullptr;
}

void qeNetSeg::Transform(const qeTransform& transform) { qeGfxLine::Transform(transform); }

void qeNetSeg::XUpdateBoundBox() {
  // Ends may lie in either order. From (4, 1) to (0, 3) with width 2 the box runs from (-1, 0) to
  // (5, 4).
  const double half = width / 2;
  SetBoundBox(qeRect(std::fmin(start.x, end.x) - half, std::fmin(start.y, end.y) - half,
                     std::fmax(start.x, end.x) + half, std::fmax(start.y, end.y) + half));
}

qeNetSeg* qeNetSeg::Clone() const {
  auto* copy = new qeNetSeg();
  copy->CopyFrom(*this);
  copy->SetOwner(nullptr);
  return copy;
}

void qeNetSeg::CopyFrom(const qeNetSeg& other) {
  if (this == &other) return;
  qePcbNet::CopyFrom(other);
  start = other.start;
  end = other.end;
  width = other.width;
  // The style goes with the copy: a copied segment written back out must
  // not lose it.
  style = other.style;
  m_pStartConn = other.m_pStartConn;
  m_pEndConn = other.m_pEndConn;
  m_pTrace = other.m_pTrace;
}

double qeNetSeg::GetLength() const { return std::hypot(end.x - start.x, end.y - start.y); }

bool qeNetSeg::HitTest(const qePoint& point, double viewScale, double& distance) const {
  double pick = 0;
  // The pick width shrinks as the view is enlarged: scale 4 gives 5 units, so a reach of 2.5 to
  // each side. Scale 0 would divide by zero and gets a fixed width; -1 and non-finite scales leave
  // it at 0.
  if (viewScale != -1 && std::isfinite(viewScale)) pick = viewScale == 0 ? 0.01 : 20 / viewScale;
  const double half = pick / 2;

  const double dx = end.x - start.x;
  const double dy = end.y - start.y;
  const double lengthSquared = dx * dx + dy * dy;
  // A segment whose ends coincide has no direction to project on, and the division below would be
  // by zero.
  if (lengthSquared == 0) {
    distance = std::hypot(point.x - start.x, point.y - start.y);
  } else {
    // Position of the point's projection along the segment, 0 at the start and 1 at the end. For
    // (0, 0) to (10, 0) and the point (12, 0) it is 1.2, so the distance is taken to the end and
    // is 2.
    const double t = ((point.x - start.x) * dx + (point.y - start.y) * dy) / lengthSquared;
    if (t < 0)
      distance = std::hypot(point.x - start.x, point.y - start.y);
    else if (t > 1)
      distance = std::hypot(point.x - end.x, point.y - end.y);
    else
      distance = std::hypot(point.x - (start.x + t * dx), point.y - (start.y + t * dy));
  }
  // A point just on the edge of the reach counts as a hit despite rounding. The distance is set on
  // a miss as well.
  if (std::fabs(distance - half) < QE_TOLERANCE) return true;
  return half > distance;
}

void qeNetSeg::ReadObject(qeArchive& archive, qeCadPcb*& slot) {
  ReadRegisteredObject(archive, slot, QE_TYPE_NETSEG);
}

// --------------------------------------------------------------- qeNetSegArc

void qeNetSegArc::Write(qeArchive& archive) const {
  qeNetSeg::Write(archive);
  archive.WritePoint(m_center);
}

void qeNetSegArc::Read(qeArchive& archive) {
  qeNetSeg::Read(archive);
  archive.ReadPoint(m_center);
  // The segment's reader has already updated the box, but before the centre was known, so it is
  // computed again.
  XUpdateBoundBox();
}

void qeNetSegArc::Reset() {
  qeNetSeg::Reset();
  m_center.x = 0;
  m_center.y = 0;
  m_center.z = 0;
}

void qeNetSegArc::Transform(const qeTransform& transform) {
  qeNetSeg::Transform(transform);
  // The centre moves with the ends; a mirroring transform turns the sense
  // of rotation, so the signed radius changes sign with it.
  const double radius = m_center.r;
  transform.TransformPoint(&m_center);
  const double determinant = transform.m[0] * transform.m[4] - transform.m[1] * transform.m[3];
  // Only the size of the scale is used here; the sign comes from the determinant. Radius 5 with
  // scale 2 becomes 10, or -10 when mirrored.
  m_center.r = radius * std::fabs(transform.scaleX) * (determinant < 0 ? -1 : 1);
}

void qeNetSegArc::XUpdateBoundBox() {
  // The radius is signed for direction, and a negative one would turn the box inside out.
  const double radius = std::fabs(m_center.r);
  const double half = width / 2;
  SetBoundBox(qeRect(m_center.x - radius - half, m_center.y - radius - half,
                     m_center.x + radius + half, m_center.y + radius + half));
}

qeNetSegArc* qeNetSegArc::Clone() const {
  auto* copy = new qeNetSegArc();
  copy->CopyFrom(*this);
  copy->SetOwner(nullptr);
  copy->m_center = m_center;
  return copy;
}

double qeNetSegArc::GetArcLength() const {
  constexpr double kDegrees = 57.29577951308232;
  // Both angles point from the arc's end to the centre. That turns each by 180 degrees and leaves
  // their difference unchanged.
  const double toStart = std::atan2(m_center.y - start.y, m_center.x - start.x) * kDegrees;
  const double toEnd = std::atan2(m_center.y - end.y, m_center.x - end.x) * kDegrees;
  // The sweep is taken in the direction of travel and brought into 0 to 360. With centre (0, 0),
  // start (1, 0) and end (0, 1) the angles are 180 and -90: a positive radius gives -270, so 90,
  // and a negative one gives 270.
  double sweep = m_center.r < 0 ? toStart - toEnd : toEnd - toStart;
  while (sweep >= 360) sweep -= 360;
  while (sweep < 0) sweep += 360;
  return std::hypot(m_center.x - start.x, m_center.y - start.y) * sweep * 0.017453292519943295;
}

// -------------------------------------------------------------- qeNetSegWire

void qeNetSegWire::Write(qeArchive& archive) const {
  qeNetSeg::Write(archive);
  archive << m_endLayer;
}

void qeNetSegWire::Read(qeArchive& archive) {
  qeNetSeg::Read(archive);
  archive >> m_endLayer;
  XUpdateBoundBox();
}

qeNetSegWire* qeNetSegWire::Clone() const {
  auto* copy = new qeNetSegWire();
  copy->CopyFrom(*this);
  copy->SetOwner(nullptr);
  // CopyFrom is the segment's and knows nothing of the end layer.
  copy->m_endLayer = GetEndLayer();
  return copy;
}

// ------------------------------------------------------------- qeNetSegGuide

void qeNetSegGuide::Write(qeArchive& archive) const {
  qeNetSeg::Write(archive);
  archive << m_secondLayer;
}

void qeNetSegGuide::Read(qeArchive& archive) {
  qeNetSeg::Read(archive);
  archive >> m_secondLayer;
  XUpdateBoundBox();
}

void qeNetSegGuide::Reset() {
  qeNetSeg::Reset();
  m_secondLayer = 0;
}

qeNetSegGuide* qeNetSegGuide::Clone() const {
  auto* copy = new qeNetSegGuide();
  copy->CopyFrom(*this);
  copy->SetOwner(nullptr);
  // For a guide GetStartLayer returns the second layer, so this copies the field unchanged in
  // spite of the name.
  copy->m_secondLayer = GetStartLayer();
  return copy;
}

}  // namespace qeLibrary
