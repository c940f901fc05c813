/*
 * Builds polygon outlines from a kind, size and centre, and manages the outline and holes of a
 * shape. UpdateOutline runs BuildOutline, which leaves the vertices to BuildSized except for a
 * ring; Inflate and ConvertWidthToVoid go back through the same path, and DetectKind works the
 * other way, from vertices to kind. Setting kind, size or position alone changes no vertices, so
 * UpdateOutline has to follow. The holes sit in the record of the parameters, which is made on
 * first need, so read access goes through GetVoids and changes through IVoids.
 */
#include "geometry/qeGfxShape.h"

#include <cmath>

#include "geometry/qePolygonOps.h"
#include "geometry/qeTransform.h"

namespace qeLibrary {

namespace {

bool IsAtOrigin(double x, double y) {
  return std::fabs(x) < QE_TOLERANCE && std::fabs(y) < QE_TOLERANCE;
}

// A circle of radius r about (x, y) as start, centre, start.
void AddCircle(qePolygon& p, double x, double y, double r) {
  p.AddPoint(qePoint(x + r, y, 0, 0), false);
  // The middle vertex is the centre and the only one with a radius. DetectKind and FindRingVoid
  // rely on finding it at index 1.
  p.AddPoint(qePoint(x, y, 0, r), false);
  p.AddPoint(qePoint(x + r, y, 0, 0), false);
}

void AddXY(qePolygon& p, double x, double y) { p.AddPoint(qePoint(x, y, 0, 0), false); }

// The shorter side gives the arc radius. For w 2 and h 6, a is 1 and b is 3, so the arc centres
// lie 2 below and 2 above y with radius 1. With w equal to h the second branch runs and both
// centres fall on (x, y). Either way there are seven vertices, the count DetectKind expects of an
// oblong.
void AddOblong(qePolygon& p, double x, double y, double w, double h) {
  const double a = w / 2, b = h / 2;
  if (b > a) {
    AddXY(p, x - a, y - b + a);
    p.AddPoint(qePoint(x, y - b + a, 0, a), false);
    AddXY(p, x + a, y - b + a);
    AddXY(p, x + a, y + b - a);
    p.AddPoint(qePoint(x, y + b - a, 0, a), false);
    AddXY(p, x - a, y + b - a);
    AddXY(p, x - a, y - b + a);
  } else {
    AddXY(p, x - a + b, y + b);
    p.AddPoint(qePoint(x - a + b, y, 0, b), false);
    AddXY(p, x - a + b, y - b);
    AddXY(p, x + a - b, y - b);
    p.AddPoint(qePoint(x + a - b, y, 0, b), false);
    AddXY(p, x + a - b, y + b);
    AddXY(p, x - a + b, y + b);
  }
}

// The outline of every kind that needs nothing but position and size.
// False for kinds that are not built this way.
bool BuildSized(int32_t kind, double x, double y, double w, double h, qePolygon& p) {
  // Closed outlines repeat their first vertex at the end, so a rectangle has five vertices; cross
  // and line stay open.
  switch (kind) {
    case QE_SHAPE_CIRCLE:
      AddCircle(p, x, y, w / 2);
      return true;
    case QE_SHAPE_RECT:
      AddXY(p, x + w / 2, y + h / 2);
      AddXY(p, x + w / 2, y - h / 2);
      AddXY(p, x - w / 2, y - h / 2);
      AddXY(p, x - w / 2, y + h / 2);
      AddXY(p, x + w / 2, y + h / 2);
      return true;
    case QE_SHAPE_HEXAGON:
      AddXY(p, x - w / 4, y + h / 2);
      AddXY(p, x - w / 2, y);
      AddXY(p, x - w / 4, y - h / 2);
      AddXY(p, x + w / 4, y - h / 2);
      AddXY(p, x + w / 2, y);
      AddXY(p, x + w / 4, y + h / 2);
      AddXY(p, x - w / 4, y + h / 2);
      return true;
    case QE_SHAPE_OBLONG:
      AddOblong(p, x, y, w, h);
      return true;
    case QE_SHAPE_OCTAGON:
      AddXY(p, x - w / 4, y + h / 2);
      AddXY(p, x - w / 2, y + h / 4);
      AddXY(p, x - w / 2, y - h / 4);
      AddXY(p, x - w / 4, y - h / 2);
      AddXY(p, x + w / 4, y - h / 2);
      AddXY(p, x + w / 2, y - h / 4);
      AddXY(p, x + w / 2, y + h / 4);
      AddXY(p, x + w / 4, y + h / 2);
      AddXY(p, x - w / 4, y + h / 2);
      return true;
    case QE_SHAPE_DIAMOND:
      AddXY(p, x, y + h / 2);
      AddXY(p, x - w / 2, y);
      AddXY(p, x, y - h / 2);
      AddXY(p, x + w / 2, y);
      AddXY(p, x, y + h / 2);
      return true;
    case QE_SHAPE_TRIANGLE:
      AddXY(p, x, y + h / 4);
      AddXY(p, x - w / 4, y - h / 4);
      AddXY(p, x + w / 4, y - h / 4);
      AddXY(p, x, y + h / 4);
      return true;
    case QE_SHAPE_CROSS:
      AddXY(p, x - w / 4, y);
      AddXY(p, x + w / 4, y);
      // Back to the centre first, or the path would run slantwise from the right arm to the top
      // one.
      AddXY(p, x, y);
      AddXY(p, x, y + h / 4);
      AddXY(p, x, y - h / 4);
      return true;
    case QE_SHAPE_LINE:
      AddXY(p, x - w / 2, y - h / 2);
      AddXY(p, x + w / 2, y + h / 2);
      return true;
    default:
      return false;
  }
}

// The slot of a ring's inner circle: a void that is a circle about (x, y).
int32_t FindRingVoid(const qeContainerVector<qePolygon*>& voids, double x, double y) {
  // A ring may carry other holes as well, so only a circle about the same centre counts. The
  // radius is not compared: the inner diameter may have changed since the last build.
  for (int32_t i = 0; i < voids.GetCount(); ++i) {
    const qePolygon* v = voids.GetAt(i);
    if (v == nullptr || v->GetCount() != 3 || !v->IsCircle()) continue;
    const qePoint& c = v->GetAt(1);
    if (std::fabs(c.x - x) < QE_TOLERANCE && std::fabs(c.y - y) < QE_TOLERANCE) return i;
  }
  return -1;
}

}  // namespace

qeShapeParameters& qeShapeParameters::operator=(const qeShapeParameters& other) {
  if (this == &other) return *this;
  // Only the numbers are replaced; voids already in this record stay. An empty source makes no
  // record here.
  if (other.GetCount() == 0)
    RemoveAll();
  else
    ISide().values = std::make_unique<qeContainerVector<double>>(*other.m_pSide->values);
  return *this;
}

double qeShapeParameters::GetAt(int32_t index) const {
  static const qeContainerVector<double> kNone;
  // A shape without numbers passes the index to a shared empty array, so reading never creates the
  // record.
  return (GetCount() > 0 ? *m_pSide->values : kNone).GetAt(index);
}

void qeShapeParameters::Add(double value) {
  Side& side = ISide();
  if (side.values == nullptr) side.values = std::make_unique<qeContainerVector<double>>();
  side.values->Add(value);
}

// The record stays: the shape may hold a reference to its voids there.
void qeShapeParameters::RemoveAll() {
  if (m_pSide != nullptr) m_pSide->values.reset();
}

qeShapeParameters::Side& qeShapeParameters::ISide() {
  if (m_pSide == nullptr) m_pSide = std::make_unique<Side>();
  return *m_pSide;
}

qeGfxShape::qeGfxShape() = default;

// The void list holds plain pointers, so the polygons must be deleted here, while the record
// holding the list still exists. Called from a destructor, DeletePolygons is this class's own
// version, not an override.
qeGfxShape::~qeGfxShape() { DeletePolygons(); }

qeGfxShape* qeGfxShape::Clone() const {
  qeGfxShape* copy = new qeGfxShape;
  copy->CopyFrom(*this);
  return copy;
}

void qeGfxShape::Reset() {
  kind = QE_SHAPE_FREE;
  parameters.RemoveAll();
  size = qeSize();
  position.x = 0;
  position.y = 0;
  width = 0;
  DeletePolygons();
}

void qeGfxShape::DeletePolygons() {
  delete m_pOutline;
  // Cleared at once so that a second call, such as the destructor's after Reset, deletes nothing
  // twice.
  m_pOutline = nullptr;
  if (parameters.m_pSide != nullptr) {
    qeContainerVector<qePolygon*>& voids = parameters.m_pSide->voids;
    for (int32_t i = 0; i < voids.GetCount(); ++i) delete voids.GetAt(i);
    voids.RemoveAll();
  }
}

void qeGfxShape::SetOutline(qePolygon* outline) {
  // Passing the present outline again must do nothing, or it would be deleted and then kept as a
  // dangling pointer.
  if (outline == m_pOutline) return;
  delete m_pOutline;
  m_pOutline = outline;
}

void qeGfxShape::AddVoid(qePolygon* hole) { IVoids().Add(hole); }

const qeContainerVector<qePolygon*>& qeGfxShape::IEmptyVoids() {
  static const qeContainerVector<qePolygon*> kNone;
  return kNone;
}

qeContainerVector<qePolygon*>& qeGfxShape::IVoids() {
  return parameters.ISide().voids;
}

void qeGfxShape::CopyFrom(const qeGfxShape& other) {
  // Copying a shape onto itself would delete the very polygons that are to be cloned.
  if (&other == this) return;
  DeletePolygons();
  kind = other.kind;
  // This brings over the numbers only; the voids are cloned one by one below, into the list that
  // DeletePolygons has emptied. Null entries are dropped, so the copy may have fewer slots.
  parameters = other.parameters;
  size = other.size;
  position = other.position;
  flagOne = other.flagOne;
  filled = other.filled;
  width = other.width;
  if (other.m_pOutline != nullptr) m_pOutline = other.m_pOutline->Clone();
  const qeContainerVector<qePolygon*>& voids = other.GetVoids();
  for (int32_t i = 0; i < voids.GetCount(); ++i) {
    const qePolygon* v = voids.GetAt(i);
    if (v != nullptr) IVoids().Add(v->Clone());
  }
}

qeRect qeGfxShape::GetBoundRect() const {
  qeRect bounds;
  if (m_pOutline != nullptr) bounds = m_pOutline->GetBounds();
  for (int32_t i = 0; i < GetVoids().GetCount(); ++i) {
    const qePolygon* v = GetVoids().GetAt(i);
    if (v != nullptr) bounds.Merge(v->GetBounds());
  }
  // Without vertices or voids the rectangle is not grown, otherwise an empty shape with a stroke
  // width would report an area of its own.
  const bool hasOutline = m_pOutline != nullptr && m_pOutline->GetCount() > 0;
  if (hasOutline || GetVoids().GetCount() > 0) bounds.Inflate(width / 2, width / 2, 0);
  return bounds;
}

// Since size and position stay behind, a later UpdateOutline or Inflate of a sized kind rebuilds
// from the values before the transform.
void qeGfxShape::Transform(const qeTransform& transform) {
  transform.TransformPolygon(m_pOutline);
  for (int32_t i = 0; i < GetVoids().GetCount(); ++i) transform.TransformPolygon(GetVoids().GetAt(i));
  width = std::fabs(width * transform.scaleX);
}

void qeGfxShape::BuildOutline(qePolygon* polygon, qeContainerVector<qePolygon*>* voids) const {
  if (polygon == nullptr) return;
  polygon->RemoveAll();
  const double x = position.x, y = position.y, w = size.width, h = size.height;
  // With w 10 and h 6 the outer circle gets radius 5 and the void radius 3. The polygon has been
  // emptied by now, so a missing void vector leaves it empty.
  if (kind == QE_SHAPE_RING) {
    if (voids == nullptr) return;
    AddCircle(*polygon, x, y, w / 2);
    polygon->UpdateBounds();
    // Rebuilding a ring must not pile up inner circles: the one already
    // there is rebuilt in place.
    const int32_t slot = FindRingVoid(*voids, x, y);
    qePolygon* inner = slot >= 0 ? voids->GetAt(slot) : new qePolygon;
    inner->RemoveAll();
    AddCircle(*inner, x, y, h / 2);
    inner->UpdateBounds();
    if (slot < 0) voids->Add(inner);
    return;
  }
  if (BuildSized(kind, x, y, w, h, *polygon)) polygon->UpdateBounds();
}

// Not for free shapes: BuildOutline empties the polygon first and has nothing to refill it with
// for kind 0, so the hand-made outline would be lost.
void qeGfxShape::UpdateOutline() {
  if (m_pOutline == nullptr) m_pOutline = new qePolygon;
  // Only a ring keeps anything in the voids; other kinds never look at them.
  BuildOutline(m_pOutline, kind == QE_SHAPE_RING ? &IVoids() : nullptr);
}

void qeGfxShape::Inflate(double distance) {
  if (std::fabs(distance) < QE_TOLERANCE) return;
  if (kind != QE_SHAPE_FREE) {
    // The distance is added once to the full size, so each side moves by half of it: a circle of
    // width 10 grown by 2 goes from radius 5 to 6.
    size.width += distance;
    size.height += distance;
    UpdateOutline();
    return;
  }
  if (m_pOutline != nullptr) qePolygonOperator::OffsetPolygon(m_pOutline, m_pOutline, 0, distance);
}

// The result is built in the caller's polygon, and the shape stays as it is. That polygon must not
// be the shape's own outline, which would be emptied before it is read. A return of 0 is a success
// without voids; only a negative value means no result.
int32_t qeGfxShape::GetOutlineWithVoids(qePolygon* polygon) const {
  if (polygon == nullptr || m_pOutline == nullptr) return -1;
  polygon->RemoveAll();
  for (auto it = m_pOutline->GetPointIterator(); it.GetNode() != nullptr; it++)
    polygon->AddPoint(it.GetNode()->value, false);
  polygon->UpdateBounds();
  if (GetVoids().GetCount() > 0) {
    qePolygonOperator joiner;
    joiner.Offset(32, polygon, GetVoids(), 0);
  }
  return polygon->GetCount() > 0 ? GetVoids().GetCount() : -1;
}

// The vertex count picks the one kind to test, matching what BuildSized writes: 2 for a line, 3
// for a circle, 5 for a rectangle, 7 for an oblong. Each branch checks everything before its first
// assignment, so a failed test changes nothing.
void qeGfxShape::DetectKind() {
  if (m_pOutline == nullptr) return;
  const qePolygon& p = *m_pOutline;
  const int32_t count = p.GetCount();
  if (count == 2) {
    const qePoint& a = p.GetAt(0);
    const qePoint& b = p.GetAt(1);
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    // Two equal points are no line. For (-3, -1) and (3, 1) the midpoint is the origin and the
    // size becomes 6 by 2.
    if (a == b || !IsAtOrigin(mx, my)) return;
    kind = QE_SHAPE_LINE;
    size = qeSize(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
    position.x = mx;
    position.y = my;
    return;
  }
  if (count == 3) {
    // A circle needs an arc centre in the middle; a plain vertex there is a
    // line drawn back on itself.
    if (!p.IsCircle()) return;
    const qePoint& c = p.GetAt(1);
    if (!IsAtOrigin(c.x, c.y)) return;
    kind = QE_SHAPE_CIRCLE;
    // The radius may be stored with a sign, so its absolute value gives the diameter: -1.5 becomes
    // 3.
    size = qeSize(2 * std::fabs(c.r), 2 * std::fabs(c.r));
    position = c;
    return;
  }
  if (count == 5) {
    qeRect r;
    if (!p.IsAxisRectangle(&r)) return;
    const qePoint c = r.GetCenter();
    if (!IsAtOrigin(c.x, c.y)) return;
    kind = QE_SHAPE_RECT;
    size = qeSize(r.GetWidth(), r.GetHeight());
    position.x = c.x;
    position.y = c.y;
    return;
  }
  if (count == 7) {
    qePoint c;
    qeSize s;
    if (!p.GetOblongShape(&c, &s) || !IsAtOrigin(c.x, c.y)) return;
    kind = QE_SHAPE_OBLONG;
    size = s;
    position.x = c.x;
    position.y = c.y;
  }
}

// The outer outline is kept if it has vertices, and a smaller one of the same kind becomes the
// hole. A 10 by 6 rectangle with width 1 gets a 9 by 5 void.
void qeGfxShape::ConvertWidthToVoid() {
  if (std::fabs(width) < QE_TOLERANCE) return;
  switch (kind) {
    case QE_SHAPE_CIRCLE:
    case QE_SHAPE_RECT:
    case QE_SHAPE_HEXAGON:
    case QE_SHAPE_OBLONG:
    case QE_SHAPE_OCTAGON:
    case QE_SHAPE_DIAMOND: {
      // The outer outline becomes the free outline: make sure it exists so
      // that the shape is not lost when its owner never built it.
      if (m_pOutline == nullptr || m_pOutline->GetCount() == 0) UpdateOutline();
      const double w = size.width - width;
      // A circle is built from its width alone, so its height may hold anything and must not
      // decide whether there is a hole.
      const double h = kind == QE_SHAPE_CIRCLE ? w : size.height - width;
      // A stroke as wide as the shape covers it whole: no hole.
      if (w > QE_TOLERANCE && h > QE_TOLERANCE) {
        qePolygon* inner = new qePolygon;
        BuildSized(kind, position.x, position.y, w, h, *inner);
        inner->UpdateBounds();
        IVoids().Add(inner);
      }
      break;
    }
    default:
      break;
  }
  // Kind is cleared last because UpdateOutline and BuildSized above still need it. With width 0 a
  // second call returns at once and GetBoundRect adds no stroke.
  kind = QE_SHAPE_FREE;
  width = 0;
}

}  // namespace qeLibrary
