/*
 * Stores, copies and measures the copper shapes of a pad and the drill figure of a hole. Both
 * classes own what they are given through raw pointers, so replacing content deletes the old
 * objects and copying clones them. The stored box is only ever merged into by XUpdateBoundBox,
 * which reading calls at its end. Extents under a transform ignore that box and are worked out
 * afresh from the outline vertices, by one routine that pads and holes share.
 */
#include "model/qeLibPad.h"

#include <cmath>

#include "foundation/qeArchive.h"
#include "geometry/qeTransform.h"
#include "model/qePcbInst.h"

namespace qeLibrary {

namespace {

// A vertex radius smaller than this counts as zero, which makes the vertex a plain point in the
// extent.
constexpr double kTolerance = 4e-6;

// The count goes first, then a flag per slot, followed by the item when the flag is 1. A list of
// one item and one null is written as 2, 1, item, 0, so null slots keep their places.
template <class T>
void WritePresent(qeArchive& archive, const qeContainerVector<T*>& list) {
  archive << list.GetCount();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const T* item = list.GetAt(i);
    archive << uint32_t{item != nullptr ? 1u : 0u};
    if (item != nullptr) item->Write(archive);
  }
}

// Overwrites the slots without deleting what they pointed to, so the caller must empty the list
// first, as qeLibPad::Read does with XDeleteContent.
template <class T>
void ReadPresent(qeArchive& archive, qeContainerVector<T*>& list) {
  const int32_t count = archive.ReadCount(4);
  list.Allocate(count > 0 ? count : 0);
  // Nulling all slots before the first read means that a stream failing halfway leaves null
  // entries, which the other loops skip and delete accepts.
  for (int32_t i = 0; i < list.GetCount(); ++i) list.GetAt(i) = nullptr;
  for (int32_t i = 0; i < list.GetCount() && !archive.HasFailed(); ++i) {
    uint32_t present = 0;
    archive >> present;
    if (present == 0 || archive.HasFailed()) continue;
    // The item is stored before it is read, so the list owns it even when its Read fails.
    list.GetAt(i) = new T();
    list.GetAt(i)->Read(archive);
  }
}

void MergeShapeBox(qeRect& box, const qeGfxShape& shape, bool grow) {
  const qePolygon* outline = shape.GetOutline();
  if (outline != nullptr) {
    qeRect r = outline->GetBounds();
    // An outline without vertices is not inflated, or the line width alone would give it a size.
    if (grow && outline->GetCount() > 0) r.Inflate(shape.width / 2, shape.width / 2, 0);
    box.Merge(r);
  }
  for (int32_t i = 0; i < shape.GetVoids().GetCount(); ++i)
    if (shape.GetVoids().GetAt(i) != nullptr) box.Merge(shape.GetVoids().GetAt(i)->GetBounds());
}

}  // namespace

// The first vertex seeds the limits through `any`, so the initial zeros cannot pull the extent
// towards the origin. With an identity transform and w 0.5, a vertex at (10, 5) with r 2 gives 8
// to 12 by 3 to 7, then 7.5 to 12.5 by 2.5 to 7.5. The result replaces rect instead of merging,
// and rect stays untouched on false.
bool qeGetShapesExtent(const qeGfxShape* const* shapes, int32_t count, const qeTransform& t,
                       double w, qeRect& rect) {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  auto include = [&](double x0, double y0, double x1, double y1) {
    if (!any) {
      minX = x0, minY = y0, maxX = x1, maxY = y1;
      any = true;
      return;
    }
    minX = std::fmin(minX, x0), minY = std::fmin(minY, y0);
    maxX = std::fmax(maxX, x1), maxY = std::fmax(maxY, y1);
  };
  for (int32_t s = 0; s < count; ++s) {
    const qePolygon* outline = shapes[s] != nullptr ? shapes[s]->GetOutline() : nullptr;
    if (outline == nullptr) continue;
    for (int32_t i = 0; i < outline->GetCount(); ++i) {
      const qePoint& v = outline->GetAt(i);
      const double x = t.m[0] * v.x + t.m[1] * v.y + t.m[2];
      const double y = t.m[3] * v.x + t.m[4] * v.y + t.m[5];
      const double r = std::fabs(v.r) >= kTolerance ? std::fabs(t.scaleX * v.r) : 0;
      include(x - r, y - r, x + r, y + r);
    }
  }
  if (!any) return false;
  // The growth is added after the transform, so w is not scaled by it and must already be in
  // target units.
  rect = qeRect(minX - w, minY - w, maxX + w, maxY + w);
  return true;
}

qeLibPad::~qeLibPad() { XDeleteContent(); }

void qeLibPad::XDeleteContent() {
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i) delete m_shapes.GetAt(i);
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) delete m_labels.GetAt(i);
  m_shapes.RemoveAll();
  m_labels.RemoveAll();
}

void qeLibPad::Write(qeArchive& archive) const {
  qePcbLib::Write(archive);
  WritePresent(archive, m_shapes);
  WritePresent(archive, m_labels);
  archive << m_padUse;
}

void qeLibPad::Read(qeArchive& archive) {
  qePcbLib::Read(archive);
  XDeleteContent();
  ReadPresent(archive, m_shapes);
  ReadPresent(archive, m_labels);
  archive >> m_padUse;
  XUpdateBoundBox();
}

void qeLibPad::Reset() {
  qeCadPcb::Reset();
  XDeleteContent();
}

void qeLibPad::XUpdateBoundBox() {
  qeRect box = GetBoundBox();
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i)
    if (m_shapes.GetAt(i) != nullptr) MergeShapeBox(box, *m_shapes.GetAt(i), true);
  SetBoundBox(box);
}

void qeLibPad::NormalizeAngles() {
  for (int32_t i = 0; i < m_labels.GetCount(); ++i)
    if (m_labels.GetAt(i) != nullptr)
      m_labels.GetAt(i)->angle = qeNormalizeAngleValue(m_labels.GetAt(i)->angle);
}

// Adding does not touch the box. Call XUpdateBoundBox before relying on GetSize, or on GetWidth
// and GetHeight where they use the box.
void qeLibPad::AddShape(qeGfxShape* shape) {
  if (shape != nullptr) m_shapes.Add(shape);
}

void qeLibPad::AddLabel(qeGfxLabel* label) {
  if (label != nullptr) m_labels.Add(label);
}

qeSize qeLibPad::GetSize() const {
  return qeSize(GetBoundBox().GetWidth(), GetBoundBox().GetHeight());
}

// A single shape of kind 0, like several shapes, falls through to the box, which includes half the
// line width on XUpdateBoundBox's account; size.width is returned without it.
double qeLibPad::GetWidth() const {
  if (m_shapes.GetCount() == 1 && m_shapes.GetAt(0) != nullptr && m_shapes.GetAt(0)->kind != 0)
    return m_shapes.GetAt(0)->size.width;
  return GetBoundBox().GetWidth();
}

double qeLibPad::GetHeight() const {
  if (m_shapes.GetCount() == 1 && m_shapes.GetAt(0) != nullptr && m_shapes.GetAt(0)->kind != 0)
    return m_shapes.GetAt(0)->size.height;
  return GetBoundBox().GetHeight();
}

bool qeLibPad::GetTransformedExtent(const qeTransform& t, qeRect& rect) const {
  // Besides answering for an empty pad, this keeps &shapes.GetAt(0) below valid. Null shapes may
  // stay in the array, since qeGetShapesExtent passes over them.
  if (m_shapes.GetCount() == 0) return false;
  const double w = m_shapes.GetAt(0) != nullptr ? m_shapes.GetAt(0)->width / 2 : 0;
  qeContainerVector<const qeGfxShape*> shapes;
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i) shapes.Add(m_shapes.GetAt(i));
  return qeGetShapesExtent(&shapes.GetAt(0), shapes.GetCount(), t, w, rect);
}

// Null shapes are dropped, so indexes can differ from the source. Labels already in this pad stay.
// Without the self check, the shapes would be deleted before they could be cloned.
void qeLibPad::CopyFrom(const qeLibPad& other) {
  if (this == &other) return;
  qePcbLib::CopyFrom(other);
  for (int32_t i = 0; i < m_shapes.GetCount(); ++i) delete m_shapes.GetAt(i);
  m_shapes.RemoveAll();
  for (int32_t i = 0; i < other.m_shapes.GetCount(); ++i)
    if (other.m_shapes.GetAt(i) != nullptr) m_shapes.Add(other.m_shapes.GetAt(i)->Clone());
}

qeLibPad* qeLibPad::Clone() const {
  auto* copy = new qeLibPad();
  copy->CopyFrom(*this);
  return copy;
}

qeLibHole::~qeLibHole() { delete m_figure; }

// Both bases write their own record, library item first and drill shape second. Read must keep the
// same order, as nothing in between marks where one ends.
void qeLibHole::Write(qeArchive& archive) const {
  qePcbLib::Write(archive);
  qeGfxShape::Write(archive);
  archive << m_plating;
  archive.WriteCoordinates(&m_plusTolerance, 1);
  archive.WriteCoordinates(&m_minusTolerance, 1);
  archive.WriteString(m_figureName);
  archive << uint32_t{m_figure != nullptr ? 1u : 0u};
  if (m_figure != nullptr) m_figure->Write(archive);
}

void qeLibHole::Read(qeArchive& archive) {
  qePcbLib::Read(archive);
  qeGfxShape::Read(archive);
  archive >> m_plating;
  archive.ReadCoordinates(&m_plusTolerance, 1);
  archive.ReadCoordinates(&m_minusTolerance, 1);
  archive.ReadString(m_figureName);
  qeReadOptionalGfxShape(archive, m_figure);
  XUpdateBoundBox();
}

void qeLibHole::Reset() {
  qeCadPcb::Reset();
  qeGfxShape::Reset();
  m_plating = 1;
  m_plusTolerance = 0;
  m_minusTolerance = 0;
  m_figureName.Empty();
  SetFigureShape(nullptr);
}

void qeLibHole::Transform(const qeTransform& transform) { qeGfxShape::Transform(transform); }

// Line width is left out here, unlike for pads, whereas GetTransformedExtent does add half of it.
void qeLibHole::XUpdateBoundBox() {
  qeRect box = GetBoundBox();
  MergeShapeBox(box, *this, false);
  SetBoundBox(box);
}

// Passing the figure already held changes nothing; the comparison keeps it from being deleted and
// then stored.
void qeLibHole::SetFigureShape(qeGfxShape* figure) {
  if (figure != m_figure) delete m_figure;
  m_figure = figure;
}

bool qeLibHole::GetTransformedExtent(const qeTransform& t, qeRect& rect) const {
  // The conversion to the shape base lets the hole pass as an array of one shape.
  const qeGfxShape* drill = this;
  return qeGetShapesExtent(&drill, 1, t, width / 2, rect);
}

void qeLibHole::CopyFrom(const qeLibHole& other) {
  if (this == &other) return;
  qePcbLib::CopyFrom(other);
  qeGfxShape::CopyFrom(other);
  m_plating = other.m_plating;
  m_plusTolerance = other.m_plusTolerance;
  m_minusTolerance = other.m_minusTolerance;
  m_figureName = other.m_figureName;
  SetFigureShape(other.m_figure != nullptr ? other.m_figure->Clone() : nullptr);
}

qeLibHole* qeLibHole::Clone() const {
  auto* copy = new qeLibHole();
  copy->CopyFrom(*this);
  return copy;
}

}  // namespace qeLibrary
