/*
 * Stores, copies and measures the fills of a net. A fill owns two lists of shapes, its ties and an
 * optional hatch; a shape owns ties and two optional shapes, and a hatch owns its strokes. Copying
 * clones this whole tree, so no two objects share a part. Write and Read must keep the same field
 * order, and the fill's Read also handles older layouts. Boxes are built from the bottom up: a
 * shape's box has to be current before the fill merges it.
 */
#include "model/qeNetFill.h"

#include "foundation/qeArchive.h"
#include "model/qeTypedObject.h"

namespace qeLibrary {

namespace {

// Fills gained their second shape list in archives later than this.
constexpr uint32_t kFillSecondListAfter = 20180719;

// Deleting a null entry does nothing. Emptying the list afterwards lets the function run again, as
// when a destructor follows Reset.
template <class T>
void DeleteAll(qeContainerVector<T*>& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) delete list.GetAt(i);
  list.RemoveAll();
}

// Replaces the list's entries by clones of the other's, owned by `owner`.
template <class T>
void CloneAll(qeContainerVector<T*>& list, const qeContainerVector<T*>& other, qeObject* owner) {
  // The old entries go first, so the two lists must be different ones; the CopyFrom functions
  // return early on a self copy for this reason. Null entries are copied as null, which keeps the
  // positions.
  DeleteAll(list);
  for (int32_t i = 0; i < other.GetCount(); ++i) {
    T* copy = other.GetAt(i) != nullptr ? other.GetAt(i)->Clone() : nullptr;
    if (copy != nullptr) copy->SetOwner(owner);
    list.Add(copy);
  }
}

// Reads an object list of one class; the entries are owned by the list.
template <class T>
void ReadObjectList(qeArchive& archive, qeContainerVector<T*>& list) {
  // The former entries are deleted before the list is filled, so reading into an object already in
  // use does not keep them.
  DeleteAll(list);
  qeReadOptionalList(archive, list);
}

// Copies pointers only: the ties still belong to their shape or fill, and whoever receives the
// list must not delete them.
void Append(qeContainerVector<qeNetTie*>& list, const qeContainerVector<qeNetTie*>& ties) {
  for (int32_t i = 0; i < ties.GetCount(); ++i) list.Add(ties.GetAt(i));
}

}  // namespace

// ---------------------------------------------------------------- qeNetHatch

qeNetHatch::~qeNetHatch() { XDeleteStrokes(); }

void qeNetHatch::XDeleteStrokes() {
  DeleteAll(m_lines);
  DeleteAll(m_shapes);
}

void qeNetHatch::Write(qeArchive& archive) const {
  // The order is not that of the names: length2 comes third and length1 last. Read unpacks by the
  // same positions, so both must change together.
  const double values[6] = {angle1, value1, length2, angle2, value2, length1};
  archive.WriteCoordinates(values, 6);
  archive.WritePoint(origin);
  qeWriteLineList(archive, m_lines);
  qeWriteShapeList(archive, m_shapes);
}

void qeNetHatch::Read(qeArchive& archive) {
  // For older archives nothing is taken from the stream here, and the hatch keeps the values it
  // has.
  if (archive.GetVersion() >= QE_VERSION_CURRENT_BASE) {
    double values[6] = {};
    archive.ReadCoordinates(values, 6);
    angle1 = values[0];
    value1 = values[1];
    length2 = values[2];
    angle2 = values[3];
    value2 = values[4];
    length1 = values[5];
    archive.ReadPoint(origin);
    qeReadLineList(archive, m_lines);
    qeReadShapeList(archive, m_shapes);
  }
  UpdateRect();
}

// Merges into the present rectangle and so can only enlarge it, which is why CopyFrom clears it
// first.
void qeNetHatch::UpdateRect() {
  for (int32_t i = 0; i < m_lines.GetCount(); ++i)
    if (m_lines.GetAt(i) != nullptr) m_rect.Merge(m_lines.GetAt(i)->GetRect());
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
    if (m_shapes.GetAt(i) != nullptr) m_rect.Merge(m_shapes.GetAt(i)->GetBoundRect());
}

qeNetHatch* qeNetHatch::Clone() const {
  auto* copy = new qeNetHatch();
  copy->CopyFrom(*this);
  return copy;
}

void qeNetHatch::CopyFrom(const qeNetHatch& other) {
  if (this == &other) return;
  length1 = other.length1;
  angle1 = other.angle1;
  value1 = other.value1;
  length2 = other.length2;
  angle2 = other.angle2;
  value2 = other.value2;
  origin = other.origin;
  // The old strokes are deleted before the clones are added; the self check above keeps this from
  // destroying the source.
  XDeleteStrokes();
  for (int32_t i = 0; i < other.m_lines.GetCount(); ++i)
    m_lines.Add(other.m_lines.GetAt(i) != nullptr ? other.m_lines.GetAt(i)->Clone() : nullptr);
  for (int32_t i = 0; i < other.m_shapes.GetCount(); ++i)
    m_shapes.Add(other.m_shapes.GetAt(i) != nullptr ? other.m_shapes.GetAt(i)->Clone() : nullptr);
  // The rectangle is derived from the strokes; a copy's fill box must still
  // cover its hatch.
  m_rect = qeRect();
  UpdateRect();
}

void qeNetHatch::Reset() {
  length1 = angle1 = value1 = length2 = angle2 = value2 = 0;
  origin.x = 0;
  origin.y = 0;
  XDeleteStrokes();
}

// When the presence word is 0, a hatch the pointer already holds is left alone. An existing hatch
// is read into, not replaced.
void qeReadOptionalHatch(qeArchive& archive, qeNetHatch*& hatch) {
  uint32_t present = 0;
  archive >> present;
  if (present == 0 || archive.HasFailed()) return;
  if (hatch == nullptr) hatch = new qeNetHatch();
  hatch->Read(archive);
}

// ---------------------------------------------------------------- qeNetShape

qeNetShape::~qeNetShape() { XDeleteOwned(); }

void qeNetShape::XDeleteOwned() {
  DeleteAll(m_ties);
  SetOptionalShape(0, nullptr);
  SetOptionalShape(1, nullptr);
}

// Takes the shape over and deletes the one held before. Index 0 is the first slot, any other value
// the second. Passing the shape already held must do nothing, or the slot would keep a deleted
// object.
void qeNetShape::SetOptionalShape(int which, qeGfxShape* shape) {
  qeGfxShape*& slot = which == 0 ? m_pShape1 : m_pShape2;
  if (slot == shape) return;
  delete slot;
  slot = shape;
}

void qeNetShape::AddTie(qeNetTie* tie) {
  if (tie == nullptr) return;
  tie->SetOwner(this);
  m_ties.Add(tie);
}

void qeNetShape::Write(qeArchive& archive) const {
  qePcbNet::Write(archive);
  qeGfxShape::Write(archive);
  archive << m_kind;
  qeWriteOptionalList(archive, m_ties);
  qeWriteOptionalGfxShape(archive, m_pShape1);
  qeWriteOptionalGfxShape(archive, m_pShape2);
}

void qeNetShape::Read(qeArchive& archive) {
  XReadNetBase(archive);
  qeGfxShape::Read(archive);
  archive >> m_kind;
  ReadObjectList(archive, m_ties);
  qeReadOptionalGfxShape(archive, m_pShape1);
  qeReadOptionalGfxShape(archive, m_pShape2);
  // Comes last because the box is taken from the graphic part read above.
  XUpdateBoundBox();
}

void qeNetShape::Reset() {
  qePcbNet::Reset();
  qeGfxShape::Reset();
  // Set after the base resets, so that the object keeps its own type code whatever they leave.
  SetTypeCode(QE_TYPE_NETSHAPE);
  m_kind = 0;
  XDeleteOwned();
}

void qeNetShape::Transform(const qeTransform& transform) {
  qeGfxShape::Transform(transform);
  XUpdateBoundBox();
}

// Copies the rectangle of the graphic part into the object's box, which is the one qeNetFill
// merges.
void qeNetShape::XUpdateBoundBox() { SetBoundBox(GetBoundRect()); }

qeNetShape* qeNetShape::Clone() const {
  auto* copy = new qeNetShape();
  copy->CopyFrom(*this);
  // The copy belongs to nobody until CloneAll or one of the Add functions gives it an owner.
  copy->SetOwner(nullptr);
  return copy;
}

void qeNetShape::CopyFrom(const qeNetShape& other) {
  if (this == &other) return;
  qePcbNet::CopyFrom(other);
  qeGfxShape::CopyFrom(other);
  m_kind = other.m_kind;
  CloneAll(m_ties, other.m_ties, this);
  SetOptionalShape(0, other.m_pShape1 != nullptr ? other.m_pShape1->Clone() : nullptr);
  SetOptionalShape(1, other.m_pShape2 != nullptr ? other.m_pShape2->Clone() : nullptr);
}

qeContainerVector<qeNetTie*>& qeNetShape::AppendTies(qeContainerVector<qeNetTie*>& list) const {
  Append(list, m_ties);
  return list;
}

// ----------------------------------------------------------------- qeNetFill

qeNetFill::qeNetFill(qeObjCad* owner) : qePcbNet(owner, QE_TYPE_NETFILL) {}

qeNetFill::~qeNetFill() { XDeleteOwned(); }

void qeNetFill::XDeleteOwned() {
  DeleteAll(m_shapes);
  DeleteAll(m_secondShapes);
  DeleteAll(m_ties);
  SetHatch(nullptr);
}

// Takes the hatch over and deletes the former one; null just removes it. Setting the same hatch
// again is a no-op, which keeps it from being deleted while in use.
void qeNetFill::SetHatch(qeNetHatch* hatch) {
  if (hatch == m_pHatch) return;
  delete m_pHatch;
  m_pHatch = hatch;
}

// Takes the shape over and brings its box up to date, but not the fill's own: call XUpdateBoundBox
// once the shapes are added.
void qeNetFill::AddShape(qeNetShape* shape) {
  if (shape == nullptr) return;
  shape->SetOwner(this);
  shape->XUpdateBoundBox();
  m_shapes.Add(shape);
}

// Owned like the first list, but XUpdateBoundBox does not read these shapes, so they do not
// enlarge the fill.
void qeNetFill::AddSecondShape(qeNetShape* shape) {
  if (shape == nullptr) return;
  shape->SetOwner(this);
  shape->XUpdateBoundBox();
  m_secondShapes.Add(shape);
}

void qeNetFill::AddTie(qeNetTie* tie) {
  if (tie == nullptr) return;
  tie->SetOwner(this);
  m_ties.Add(tie);
}

// Writes the current layout only, with the second list at the end; older layouts exist only in
// Read.
void qeNetFill::Write(qeArchive& archive) const {
  qePcbNet::Write(archive);
  qeGfxShape::Write(archive);
  qeWriteOptionalList(archive, m_shapes);
  qeWriteOptionalList(archive, m_ties);
  for (int32_t setting : m_settings) archive << setting;
  archive << static_cast<uint32_t>(m_pHatch != nullptr ? 1 : 0);
  if (m_pHatch != nullptr) m_pHatch->Write(archive);
  archive << m_mode;
  qeWriteOptionalList(archive, m_secondShapes);
}

void qeNetFill::Read(qeArchive& archive) {
  XReadNetBase(archive);
  qeGfxShape::Read(archive);
  const uint32_t version = archive.GetVersion();
  // Current records end with the second list; archives before the current
  // object base stored it first (when they had it at all).
  const bool secondListLast = version >= QE_VERSION_CURRENT_BASE;
  // Before the current base, only versions later than the constant hold a second list; a version
  // equal to it has none.
  if (!secondListLast && version > kFillSecondListAfter) ReadObjectList(archive, m_secondShapes);
  // A version 0 that is not current ends after the net and graphic parts, so no lists, settings,
  // hatch or mode are read.
  if (secondListLast || version != 0) {
    ReadObjectList(archive, m_shapes);
    ReadObjectList(archive, m_ties);
    for (int32_t& setting : m_settings) archive >> setting;
    qeReadOptionalHatch(archive, m_pHatch);
    archive >> m_mode;
  }
  if (secondListLast) ReadObjectList(archive, m_secondShapes);
  // Has to follow all the reads, because the box depends on the mode, the shapes and the hatch.
  XUpdateBoundBox();
}

void qeNetFill::Reset() {
  qePcbNet::Reset();
  qeGfxShape::Reset();
  DeleteAll(m_shapes);
  DeleteAll(m_secondShapes);
  DeleteAll(m_ties);
  m_settings[0] = m_settings[1] = m_settings[2] = m_settings[4] = 0;
  SetHatch(nullptr);
}

// Each shape's Transform renews its own box, so the shapes must be moved before the fill's box is
// built from them.
void qeNetFill::Transform(const qeTransform& transform) {
  qeGfxShape::Transform(transform);
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
    if (m_shapes.GetAt(i) != nullptr) m_shapes.GetAt(i)->Transform(transform);
  XUpdateBoundBox();
}

// Chooses one of three sources. With an outline or voids it is the fill's own rectangle, otherwise
// the union of the shapes: pieces spanning 0 to 10 and 20 to 30 in x give 0 to 30. In
// MODE_FIRST_SHAPE only the first shape counts, so the same pieces give 0 to 10, and without a
// first shape the present box stays.
void qeNetFill::XUpdateBoundBox() {
  qeRect box = GetBoundBox();
  if (m_mode != MODE_FIRST_SHAPE && (GetOutline() != nullptr || GetVoids().GetCount() > 0)) {
    box = GetBoundRect();
  } else if (m_mode != MODE_FIRST_SHAPE) {
    // No outline of its own: the fill is as large as its pieces.
    box = qeRect();
    for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
      if (m_shapes.GetAt(i) != nullptr) box.Merge(m_shapes.GetAt(i)->GetBoundBox());
  } else if (m_shapes.GetCount() > 0 && m_shapes.GetAt(0) != nullptr) {
    box = m_shapes.GetAt(0)->GetBoundBox();
  }
  // The hatch widens the box in each of the cases: strokes reaching x = 35 extend 0 to 30 to 0 to
  // 35.
  if (m_pHatch != nullptr) box.Merge(m_pHatch->GetRect());
  SetBoundBox(box);
}

qeNetFill* qeNetFill::Clone() const {
  auto* copy = new qeNetFill();
  copy->CopyFrom(*this);
  copy->SetOwner(nullptr);
  return copy;
}

void qeNetFill::CopyFrom(const qeNetFill& other) {
  // Without this check CloneAll would delete the very shapes it is about to clone.
  if (this == &other) return;
  qePcbNet::CopyFrom(other);
  qeGfxShape::CopyFrom(other);
  CloneAll(m_shapes, other.m_shapes, this);
  CloneAll(m_ties, other.m_ties, this);
  for (int i = 0; i < SETTING_COUNT; ++i) m_settings[i] = other.m_settings[i];
  SetHatch(other.m_pHatch != nullptr ? other.m_pHatch->Clone() : nullptr);
  m_mode = other.m_mode;
  CloneAll(m_secondShapes, other.m_secondShapes, this);
}

// Appends without clearing the list first: the fill's own ties, then those of the first shape
// list, then those of the second. The fill and its shapes still own them, so the pointers hold
// only as long as these live.
qeContainerVector<qeNetTie*>& qeNetFill::GetAllTies(qeContainerVector<qeNetTie*>& list) const {
  Append(list, m_ties);
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
    if (m_shapes.GetAt(i) != nullptr) m_shapes.GetAt(i)->AppendTies(list);
  for (int32_t i = 0; i < m_secondShapes.GetCount(); ++i)
    if (m_secondShapes.GetAt(i) != nullptr) m_secondShapes.GetAt(i)->AppendTies(list);
  return list;
}

}  // namespace qeLibrary
