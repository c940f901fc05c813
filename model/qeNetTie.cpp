/*
 * Stores, loads and copies the spokes that join a pad to copper, and the teardrops, together with
 * the archive form of shape lists. Both classes own the graphics they hold: these are deleted on
 * reset or replacement and cloned for a copy. Both readers take the net part first, then their own
 * data, and finish by deriving the bounding box from the graphics just read.
 */
#include "model/qeNetTie.h"

#include "foundation/qeArchive.h"
#include "geometry/qeMath.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

// ------------------------------------------------------------ archive lists

void qeWriteShapeList(qeArchive& archive, const qeContainerVector<qeGfxShape*>& shapes) {
  archive << shapes.GetCount();
  // Null entries are written too, as a presence word of 0, so the number of entries matches the
  // count and positions survive a round trip.
  for (int32_t i = 0; i < shapes.GetCount(); ++i) qeWriteOptionalGfxShape(archive, shapes.GetAt(i));
}

void qeReadShapeList(qeArchive& archive, qeContainerVector<qeGfxShape*>& shapes) {
  const int32_t count = archive.ReadCount(4);
  for (int32_t i = 0; i < shapes.GetCount(); ++i) delete shapes.GetAt(i);
  shapes.Allocate(count > 0 ? count : 0);
  // The read loop stops when the archive fails. Clearing the entries first leaves the remaining
  // ones null, so that a later delete of the list's contents does no harm.
  for (int32_t i = 0; i < shapes.GetCount(); ++i) shapes.GetAt(i) = nullptr;
  for (int32_t i = 0; i < shapes.GetCount() && !archive.HasFailed(); ++i)
    qeReadOptionalGfxShape(archive, shapes.GetAt(i));
}

void qeWriteOptionalGfxShape(qeArchive& archive, const qeGfxShape* shape) {
  archive << static_cast<uint32_t>(shape != nullptr ? 1 : 0);
  if (shape != nullptr) shape->Write(archive);
}

// ------------------------------------------------------------------ qeNetTie

qeNetTie::~qeNetTie() { XDeleteSpokes(); }

void qeNetTie::XDeleteSpokes() {
  for (int32_t i = 0; i < m_spokes.GetCount(); ++i) delete m_spokes.GetAt(i);
  // The vector must not keep the deleted pointers, since the tie goes on being used after a reset
  // and before a copy.
  m_spokes.RemoveAll();
}

void qeNetTie::Write(qeArchive& archive) const {
  qePcbNet::Write(archive);
  qeWriteLineList(archive, m_spokes);
  archive << m_angle << m_directions << m_spokeState;
  archive.WriteSize(m_spokeSize);
  archive.WritePoint(m_center);
}

void qeNetTie::Read(qeArchive& archive) {
  // The connected instance is not part of the record, so reading leaves that link as it was.
  XReadNetBase(archive);
  qeReadLineList(archive, m_spokes);
  archive.ReadCoordinates(&m_angle, 1);
  archive >> m_directions >> m_spokeState;
  archive.ReadSize(m_spokeSize);
  archive.ReadPoint(m_center);
  XUpdateBoundBox();
}

void qeNetTie::Reset() {
  qePcbNet::Reset();
  XDeleteSpokes();
  m_pInstance = nullptr;
  m_angle = 0;
  m_directions = 0;
  m_spokeState = 0;
  m_spokeSize = qeSize();
}

void qeNetTie::XUpdateBoundBox() {
  const qeGfxLine* first = nullptr;
  qeRect box;
  for (int32_t i = 0; i < m_spokes.GetCount(); ++i) {
    const qeGfxLine* spoke = m_spokes.GetAt(i);
    if (spoke == nullptr) continue;
    const qeRect r = spoke->GetRect();
    // A line may run in any direction, so its corners are put in order before merging.
    const qeRect ordered(r.GetMinX(), r.GetMinY(), r.GetMaxX(), r.GetMaxY());
    if (first == nullptr) {
      first = spoke;
      // The first spoke's rectangle replaces the default one, which would otherwise be merged in
      // and pull the box towards it.
      box = ordered;
    } else {
      box.Extend(ordered);
    }
  }
  if (first == nullptr) {
    SetBoundBox(qeRect());
    return;
  }
  // Only the first non-null spoke's width counts. Rectangles (0, 0) to (4, 0) and (2, -2) to (2,
  // 2) with a first width of 1 give a box from (-0.5, -2.5) to (4.5, 2.5).
  const double half = first->width / 2;
  SetBoundBox(qeRect(box.GetMinX() - half, box.GetMinY() - half, box.GetMaxX() + half,
                     box.GetMaxY() + half));
}

qeNetTie* qeNetTie::Clone() const {
  auto* copy = new qeNetTie();
  copy->CopyFrom(*this);
  copy->SetOwner(nullptr);
  return copy;
}

void qeNetTie::CopyFrom(const qeNetTie& other) {
  // Without this test a self-copy would delete the very spokes it is about to clone.
  if (this == &other) return;
  qePcbNet::CopyFrom(other);
  XDeleteSpokes();
  for (int32_t i = 0; i < other.m_spokes.GetCount(); ++i) {
    const qeGfxLine* spoke = other.m_spokes.GetAt(i);
    m_spokes.Add(spoke != nullptr ? spoke->Clone() : nullptr);
  }
  // The instance is shared with the source, unlike the spokes.
  m_pInstance = other.m_pInstance;
  m_angle = other.m_angle;
  m_directions = other.m_directions;
  m_spokeState = other.m_spokeState;
  m_spokeSize = other.m_spokeSize;
  m_center = other.m_center;
}

// ----------------------------------------------------------------- qeNetTear

namespace {

// Fields of old teardrop records that nothing uses any more.
void SkipOldTearFields(qeArchive& archive) {
  uint8_t byteValue = 0;
  uint16_t shortValue = 0;
  uint32_t wordValue = 0;
  // Only the widths matter: 1 + 2 + 2 + 4 + 4 bytes must be consumed for the following data to be
  // read from the right place.
  archive >> byteValue >> shortValue >> shortValue >> wordValue >> wordValue;
}

constexpr uint32_t kTearShapeFirstAfter = 20190528;
constexpr uint32_t kTearShapeStoredAfter = 20180624;

}  // namespace

qeNetTear::~qeNetTear() { delete m_pShape; }

void qeNetTear::SetShape(qeGfxShape* shape) {
  // Setting the same shape again must not delete it.
  if (shape == m_pShape) return;
  delete m_pShape;
  m_pShape = shape;
}

void qeNetTear::Write(qeArchive& archive) const {
  qePcbNet::Write(archive);
  qeWriteOptionalGfxShape(archive, m_pShape);
}

void qeNetTear::Read(qeArchive& archive) {
  XReadNetBase(archive);
  const uint32_t version = archive.GetVersion();
  // The tests run from newest to oldest, so their order matters. Version 20190529 holds just the
  // shape, while 20190528 still has the old fields in front of it.
  if (version > kTearShapeFirstAfter) {
    qeReadOptionalGfxShape(archive, m_pShape);
  } else if (version >= QE_VERSION_CURRENT_BASE) {
    SkipOldTearFields(archive);
    qeReadOptionalGfxShape(archive, m_pShape);
  } else if (version > kTearShapeStoredAfter) {
    qeReadOptionalGfxShape(archive, m_pShape);
    SkipOldTearFields(archive);
  } else if (version >= 1) {
    // Up to version 20180624 no shape is stored, and the object keeps the one it had.
    SkipOldTearFields(archive);
  }
  XUpdateBoundBox();
}

void qeNetTear::Reset() {
  qePcbNet::Reset();
  SetShape(nullptr);
}

void qeNetTear::XUpdateBoundBox() {
  SetBoundBox(m_pShape != nullptr ? m_pShape->GetBoundRect() : qeRect());
}

qeNetTear* qeNetTear::Clone() const {
  auto* copy = new qeNetTear();
  // The net part's CopyFrom does not touch the shape, which is cloned separately below so that
  // each teardrop deletes its own.
  copy->qePcbNet::CopyFrom(*this);
  copy->SetOwner(nullptr);
  // The shape is the teardrop: a copy without it would draw nothing.
  if (m_pShape != nullptr) copy->SetShape(m_pShape->Clone());
  return copy;
}

}  // namespace qeLibrary
