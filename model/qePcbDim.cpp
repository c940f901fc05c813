/*
 * Keeps a dimension as separate heap elements, two points, two arrows, a set of lines and a label,
 * where a null pointer means the element is absent. Write and Read handle them in the same fixed
 * order, and a change to one must be matched in the other. Read and Transform finish by rebuilding
 * the bounding box from the elements, and the hit tests use that box to reject early, so it has to
 * be current before they run. CopyFrom gives the copy its own elements.
 */
#include "model/qePcbDim.h"

#include "foundation/qeArchive.h"
#include "geometry/qeGeomFunc.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

namespace {

void WritePresence(qeArchive& archive, const void* element) {
  archive << static_cast<uint32_t>(element != nullptr ? 1 : 0);
}

// The rectangle a line covers; the zero line stands for "no leader".
bool IsZeroLine(const qeGfxLine& line) {
  return line.start.x == 0 && line.start.y == 0 && line.end.x == 0 && line.end.y == 0;
}

bool LineTouchesRect(const qeGfxLine& line, const qeRect& rect) {
  const double half = line.width / 2;
  if (line.GetDistanceToPoint(rect.GetMaxX(), rect.GetMinY(), true) < half) return true;
  qeRect grown = rect;
  grown.Inflate(half, half, 0);
  return qeLineIntersectsRect(line, grown);
}

}  // namespace

qePcbDim::qePcbDim(qeObjCad* owner) : qePcbGfx(owner, QE_TYPE_PCBDIM) {}

qePcbDim::~qePcbDim() { XDeleteElements(); }

void qePcbDim::XDeleteElements() {
  // The slots must end up null, because Reset keeps the object in use and the other methods take a
  // non-null slot as a present element.
  XReplace<qePoint>(m_pPoint1, nullptr);
  XReplace<qePoint>(m_pPoint2, nullptr);
  XReplace<qeGfxShape>(m_pArrow1, nullptr);
  XReplace<qeGfxShape>(m_pArrow2, nullptr);
  for (qeGfxLine*& line : m_lines) XReplace<qeGfxLine>(line, nullptr);
  XReplace<qeGfxLabel>(m_pText, nullptr);
}

// A leader that is all zeros counts as present, since the pointers alone are tested.
bool qePcbDim::IsIncomplete() const {
  if (m_pPoint1 == nullptr || m_pPoint2 == nullptr) return true;
  if (m_pArrow1 == nullptr || m_pArrow2 == nullptr) return true;
  for (const qeGfxLine* line : m_lines)
    if (line == nullptr) return true;
  return m_pText == nullptr;
}

void qePcbDim::Write(qeArchive& archive) const {
  qePcbGfx::Write(archive);
  archive.WriteOptionalPoint(m_pPoint1);
  archive.WriteOptionalPoint(m_pPoint2);
  for (const qeGfxShape* arrow : {m_pArrow1, m_pArrow2}) {
    WritePresence(archive, arrow);
    if (arrow != nullptr) arrow->Write(archive);
  }
  for (const qeGfxLine* line : m_lines) {
    // An absent line is written as a 0 word alone, so the positions of the others are kept.
    WritePresence(archive, line);
    if (line != nullptr) line->Write(archive);
  }
  WritePresence(archive, m_pText);
  if (m_pText != nullptr) m_pText->Write(archive);
  m_color.Write(archive);
}

void qePcbDim::Read(qeArchive& archive) {
  qePcbGfx::Read(archive);
  archive.ReadOptionalPoint(m_pPoint1);
  archive.ReadOptionalPoint(m_pPoint2);
  qeReadOptionalGfxShape(archive, m_pArrow1);
  qeReadOptionalGfxShape(archive, m_pArrow2);
  for (qeGfxLine*& line : m_lines) qeReadOptionalGfxLine(archive, line);
  qeReadOptionalGfxLabel(archive, m_pText);
  m_color.Read(archive);
  // The box rebuilt from the elements replaces the one the base record brought.
  XUpdateBoundBox();
}

void qePcbDim::Reset() {
  qePcbGfx::Reset();
  // Set again after the base reset, so the object stays a dimension.
  SetTypeCode(QE_TYPE_PCBDIM);
  XDeleteElements();
  m_color = qeColor();
  m_pLayer = nullptr;
}

void qePcbDim::Transform(const qeTransform& transform) {
  transform.TransformPoint(m_pPoint1);
  transform.TransformPoint(m_pPoint2);
  for (qeGfxShape* arrow : {m_pArrow1, m_pArrow2})
    if (arrow != nullptr) arrow->Transform(transform);
  for (qeGfxLine* line : m_lines)
    if (line != nullptr) line->Transform(transform);
  if (m_pText != nullptr) m_pText->Transform(transform);
  // Built anew from the moved elements; turning the old box could leave it larger than they need.
  XUpdateBoundBox();
}

void qePcbDim::XUpdateBoundBox() {
  // Each present element in the order of the record; the first one sets
  // the box and the rest extend it.
  bool started = false;
  qeRect box;
  auto cover = [&](const qeRect& rect) {
    if (started) {
      box.Extend(rect);
    } else {
      box = rect;
      started = true;
    }
  };
  if (m_pPoint1 != nullptr) cover(m_pPoint1->GetCircleRect());
  if (m_pPoint2 != nullptr) cover(m_pPoint2->GetCircleRect());
  for (const qeGfxShape* arrow : {m_pArrow1, m_pArrow2})
    if (arrow != nullptr) cover(arrow->GetBoundRect());
  for (int i = 0; i < LINE_COUNT; ++i) {
    const qeGfxLine* line = m_lines[i];
    // A leader of zeros would stretch a box from 100 to 200 back to 0. Other lines count even when
    // they are zero.
    if (line == nullptr || (i == LEADER && IsZeroLine(*line))) continue;
    cover(line->GetRect());
  }
  // A text that draws nothing covers nothing; extending by its empty box
  // would pull the dimension's box to the origin.
  if (m_pText != nullptr) {
    const qeRect text = m_pText->GetBoundRect();
    if (!text.IsEmpty()) cover(text);
  }
  // Without a covering element the earlier box stays.
  if (started) SetBoundBox(box);
}

void qePcbDim::Link(qeCadPcb* board) { qeLinkGraphicLayer(board, GetLayer(), m_pLayer); }

// CopyFrom also gives the copy the source's owner; the caller holds the new object.
qePcbDim* qePcbDim::Clone() const {
  auto* copy = new qePcbDim();
  copy->CopyFrom(*this);
  return copy;
}

void qePcbDim::CopyFrom(const qePcbDim& other) {
  if (&other == this) return;
  XCopyPcb(other, false);
  SetOwner(other.GetOwner());
  if (other.m_pPoint1 != nullptr) {
    if (m_pPoint1 == nullptr) m_pPoint1 = new qePoint;
    *m_pPoint1 = *other.m_pPoint1;
  }
  if (other.m_pPoint2 != nullptr) {
    if (m_pPoint2 == nullptr) m_pPoint2 = new qePoint;
    *m_pPoint2 = *other.m_pPoint2;
  }
  // Arrows, lines and text are cloned, so changing or deleting one dimension leaves the other
  // intact.
  if (other.m_pArrow1 != nullptr) XReplace(m_pArrow1, other.m_pArrow1->Clone());
  if (other.m_pArrow2 != nullptr) XReplace(m_pArrow2, other.m_pArrow2->Clone());
  for (int i = 0; i < LINE_COUNT; ++i)
    if (other.m_lines[i] != nullptr) XReplace(m_lines[i], other.m_lines[i]->Clone());
  if (other.m_pText != nullptr) {
    XReplace(m_pText, other.m_pText->Clone());
    // A label's copy leaves its strokes behind; the copy draws and picks
    // by them, so they are made again.
    m_pText->BuildStrokes(nullptr);
  }
  m_color = other.m_color;
}

void qePcbDim::SetLineWidth(double width) {
  for (qeGfxShape* arrow : {m_pArrow1, m_pArrow2})
    if (arrow != nullptr) arrow->width = width;
  // The leader keeps its own width.
  for (int i = 0; i < LINE_COUNT; ++i)
    if (i != LEADER && m_lines[i] != nullptr) m_lines[i]->width = width;
  if (m_pText != nullptr) m_pText->strokeWidth = width;
}

bool qePcbDim::HitTestPoint(const qePoint& point, double viewScale, bool minimumWidth) const {
  // The box is tested first, so a point outside it costs no element test.
  if (!qeIsPointInRect(point, GetBoundBox())) return false;
  if (m_pText != nullptr && m_pText->HitTestPoint(viewScale, point)) return true;
  if (m_pPoint1 != nullptr && *m_pPoint1 == point) return true;
  if (m_pPoint2 != nullptr && *m_pPoint2 == point) return true;
  for (const qeGfxLine* line : m_lines)
    if (line != nullptr && line->HitTestPoint(line->width, viewScale, point, minimumWidth))
      return true;
  for (const qeGfxShape* arrow : {m_pArrow1, m_pArrow2}) {
    int32_t count = 0;
    if (arrow != nullptr && arrow->HitTestPoint(point, nullptr, count, false, viewScale))
      return true;
  }
  return false;
}

// Overlapping the box is not enough: a rectangle in the empty space between the elements is no
// hit. Touching one element suffices; it need not be enclosed.
bool qePcbDim::HitTestRect(const qeRect& rect) const {
  if (!qeIsRectOverlapping(rect, GetBoundBox())) return false;
  if (m_pText != nullptr && m_pText->HitTestRect(rect)) return true;
  if (m_pPoint1 != nullptr && qeIsPointInRect(*m_pPoint1, rect)) return true;
  if (m_pPoint2 != nullptr && qeIsPointInRect(*m_pPoint2, rect)) return true;
  for (const qeGfxLine* line : m_lines)
    if (line != nullptr && LineTouchesRect(*line, rect)) return true;
  for (const qeGfxShape* arrow : {m_pArrow1, m_pArrow2}) {
    int32_t count = 0;
    if (arrow != nullptr && arrow->HitTestRect(rect, nullptr, count)) return true;
  }
  return false;
}

}  // namespace qeLibrary
