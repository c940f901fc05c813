// qePolygon: construction, list edits, bounds and flattening.
#include "geometry/qePolygon.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <new>

#include "foundation/qeSlotPool.h"

namespace qeLibrary {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
// Start and end of an arc closer than this in all four values make a full
// circle or nothing, never a tiny arc.
constexpr double kArcEndsNear = 0.00009;

using Node = qeNodeLinear<qePoint>;

// The box of a run of straight points (at least one): the first point grown
// by each further one, the extremes kept in registers and stored once; the
// same values as growing the box point by point.
qeRect RunBounds(const qePoint* points, int32_t count) {
  double minX = points[0].x, minY = points[0].y, maxX = minX, maxY = minY;
  for (int32_t i = 1; i < count; ++i) {
    minX = std::min(points[i].x, minX);
    minY = std::min(points[i].y, minY);
    maxX = std::max(points[i].x, maxX);
    maxY = std::max(points[i].y, maxY);
  }
  return qeRect(minX, minY, maxX, maxY);
}

}  // namespace

namespace {

size_t RoomPolygonBytes(int32_t nodes) { return sizeof(qePolygon) + static_cast<size_t>(nodes) * sizeof(Node); }

// Short outlines (a reader's boundaries and rectangles, by the million) are
// packed in pools, one per vertex count, without a heap header each; longer
// ones come from the heap. The pools live as long as the program: outlines
// may be deleted while statics are.
constexpr int32_t kPooledRoom = 8;

// The room of the polygon destroyed last on this thread, for the operator
// delete that follows its destructor.
thread_local int32_t t_destroyedRoom = 0;

qeSlotPool* RoomPool(int32_t nodes) {
  static qeSlotPool* const* const pools = [] {
    auto** made = new qeSlotPool*[kPooledRoom + 1]{};
    for (int32_t n = 1; n <= kPooledRoom; ++n) made[n] = new qeSlotPool(RoomPolygonBytes(n), alignof(qePolygon));
    return made;
  }();
  return nodes >= 1 && nodes <= kPooledRoom ? pools[nodes] : nullptr;
}

}  // namespace

qePolygon::qePolygon() = default;

qePolygon::qePolygon(const qePolygon& other)
    : m_rcBounds(other.m_rcBounds), m_vertices(other.m_vertices) {}

qePolygon& qePolygon::operator=(const qePolygon& other) {
  if (this != &other) {
    m_vertices = other.m_vertices;
    m_rcBounds = other.m_rcBounds;
  }
  return *this;
}

qePolygon::~qePolygon() { t_destroyedRoom = m_vertices.GetRoomNodes(); }

qePolygon* qePolygon::Clone() const {
  qePolygon* copy = new qePolygon;
  copy->Reserve(GetCount());
  bool straight = true;
  for (Node* n = m_vertices.GetHead(); n != nullptr && straight; n = n->next) straight = !n->value.IsArc();
  if (!straight) {
    for (Node* n = m_vertices.GetHead(); n != nullptr; n = n->next) copy->AddPoint(n->value, true);
    return copy;
  }
  // Straight vertices, as AppendRun takes a straight run: the bounds are
  // the first point grown by each further one, without measuring each
  // vertex on its way in (which walks the list for its neighbours).
  const Node* head = m_vertices.GetHead();
  if (head == nullptr) return copy;
  double minX = head->value.x, minY = head->value.y, maxX = minX, maxY = minY;
  for (const Node* n = head; n != nullptr; n = n->next) {
    const qePoint& p = n->value;
    copy->m_vertices.AddTail(p);
    minX = std::min(p.x, minX);
    minY = std::min(p.y, minY);
    maxX = std::max(p.x, maxX);
    maxY = std::max(p.y, maxY);
  }
  copy->m_rcBounds = qeRect(minX, minY, maxX, maxY);
  return copy;
}

qePolygon* qePolygon::NewWithRun(const qePoint* points, int32_t count) {
  bool straight = count > 0;
  for (int32_t i = 0; i < count && straight; ++i) straight = !points[i].IsArc();
  if (!straight) {
    qePolygon* polygon = new qePolygon;
    polygon->AppendRun(points, count);
    return polygon;
  }
  qePolygon* polygon = INewInRoom(points, count);
  polygon->m_rcBounds = RunBounds(points, count);
  return polygon;
}

qePolygon* qePolygon::NewWithPoints(const qePoint* points, int32_t count) {
  if (count <= 0) return new qePolygon;
  qePolygon* polygon = INewInRoom(points, count);
  polygon->UpdateBounds();
  return polygon;
}

qePolygon* qePolygon::INewInRoom(const qePoint* points, int32_t count) {
  static_assert(offsetof(qePolygon, m_vertices) + sizeof(VertexList) == sizeof(qePolygon),
                "the room after the vertex list is after the polygon");
  qeSlotPool* pool = RoomPool(count);
  const size_t bytes = RoomPolygonBytes(count);
  void* memory = pool != nullptr ? pool->Take(bytes) : ::operator new(bytes);
  qePolygon* polygon = ::new (memory) qePolygon;
  polygon->m_vertices.AdoptRoom(points, count);
  return polygon;
}

void* qePolygon::operator new(size_t bytes) { return ::operator new(bytes); }

void qePolygon::operator delete(void* memory) noexcept {
  // A delete runs the destructor and then this on the same thread, with no
  // other polygon's destructor in between (a polygon's destructor frees
  // only vertex blocks); no constructor of a polygon throws, so this never
  // follows a failed construction instead.
  const int32_t room = t_destroyedRoom;
  if (qeSlotPool* pool = room != 0 ? RoomPool(room) : nullptr)
    pool->Give(memory, RoomPolygonBytes(room));
  else
    ::operator delete(memory);
}

// ---------------------------------------------------------------- appending

void qePolygon::AddPoint(const qePoint& point, bool extend) {
  const qePoint copy(point);  // point may live in this list
  const Node* secondLast = m_vertices.GetTail();
  if (m_vertices.AddTail(copy) != nullptr && extend) IExtendBounds(secondLast, copy);
}

void qePolygon::AddPointXY(double x, double y, bool extend) { AddPoint(qePoint(x, y, 0, 0), extend); }

void qePolygon::AddArcPoint(double x, double y, double r) { AddPoint(qePoint(x, y, 0, r), true); }

void qePolygon::AddArc(const qePoint& centre, const qePoint& end) {
  const qePoint c(centre), e(end);  // either may live in this list
  const Node* start = m_vertices.GetTail();
  if (m_vertices.AddTail(c) == nullptr) {
    AddPoint(e, true);
    return;
  }
  IExtendBounds(start, c);
  const Node* middle = m_vertices.GetTail();
  if (m_vertices.AddTail(e) != nullptr) IExtendBounds(middle, e, start);
}

void qePolygon::AppendRun(const qePoint* points, int32_t count) {
  if (count <= 0) return;
  bool straight = GetCount() == 0;
  for (int32_t i = 0; i < count && straight; ++i) straight = !points[i].IsArc();
  // Straight vertices from empty: no circle, no arc to measure, so the
  // bounds are the first point grown by each further one.
  if (!straight || !m_vertices.AddTailRun(points, count)) {
    for (int32_t i = 0; i < count; ++i) AddPoint(points[i], true);
    return;
  }
  m_rcBounds = RunBounds(points, count);
}

void qePolygon::AppendPoints(const qeContainerVector<qePoint>& points, int32_t count) {
  const int32_t n = (count <= 0 || count > points.GetCount()) ? points.GetCount() : count;
  for (int32_t i = 0; i < n; ++i) AddPoint(points.GetAt(i), true);
}

void qePolygon::InsertPolygonAt(int32_t index, const qePolygon& other) {
  index = std::clamp(index, 0, GetCount());
  VertexList list;
  list.Reserve(GetCount() + other.GetCount());
  Node* n = m_vertices.GetHead();
  for (int32_t i = 0; i < index; ++i, n = n->next) list.AddTail(n->value);
  for (Node* o = other.m_vertices.GetHead(); o != nullptr; o = o->next) list.AddTail(o->value);
  for (; n != nullptr; n = n->next) list.AddTail(n->value);
  IAdopt(std::move(list));
  UpdateBounds();
}

void qePolygon::RemoveAll() {
  m_vertices.RemoveAll();
  m_rcBounds = qeRect();
}

void qePolygon::Reverse() {
  VertexList list;
  list.Reserve(GetCount());
  for (Node* n = m_vertices.GetHead(); n != nullptr; n = n->next) {
    qePoint p = n->value;
    if (p.IsArc()) p.r = -p.r;
    list.AddHead(p);
  }
  IAdopt(std::move(list));
}

void qePolygon::Close() {
  if (GetCount() == 0 || IsCircle() || IsClosed()) return;
  m_vertices.AddTail(m_vertices.GetHead()->value);
}

void qePolygon::RemoveClosingPoint() {
  if (IsClosed() && !IsCircle()) m_vertices.RemoveTail();
}

void qePolygon::RotateStart(int32_t k) {
  const bool wasClosed = IsClosed();
  if (wasClosed && GetCount() > 1) m_vertices.RemoveTail();
  const int32_t count = GetCount();
  if (count == 0) return;
  // Moving the head to the tail count times changes nothing.
  for (int32_t i = (k % count + count) % count; i > 0; --i) m_vertices.AddTail(m_vertices.RemoveHead());
  if (wasClosed && IsOpen()) m_vertices.AddTail(m_vertices.GetHead()->value);
}

void qePolygon::Move(double dx, double dy) {
  for (Node* n = m_vertices.GetHead(); n != nullptr; n = n->next) {
    n->value.x += dx;
    n->value.y += dy;
  }
  UpdateBounds();
}

// ------------------------------------------------------------------ queries

bool qePolygon::IsCircle() const {
  const int32_t count = GetCount();
  const Node* head = m_vertices.GetHead();
  if (count == 1) return head->value.IsArc();
  if (count == 3) return head->value == m_vertices.GetTail()->value && head->next->value.IsArc();
  return false;
}

bool qePolygon::IsClosed() const {
  if (IsCircle()) return true;
  return GetCount() > 3 && m_vertices.GetHead()->value == m_vertices.GetTail()->value;
}

bool qePolygon::HasArcs() const {
  for (Node* n = m_vertices.GetHead(); n != nullptr; n = n->next)
    if (n->value.IsArc()) return true;
  return false;
}

int32_t qePolygon::GetArcCount() const {
  int32_t arcs = 0;
  for (Node* n = m_vertices.GetHead(); n != nullptr; n = n->next)
    if (n->value.IsArc()) ++arcs;
  return arcs;
}

bool qePolygon::IsPoint() const {
  if (GetCount() <= 1) return true;
  const qePoint& first = m_vertices.GetHead()->value;
  for (Node* n = m_vertices.GetHead()->next; n != nullptr; n = n->next)
    if (std::fabs(n->value.x - first.x) >= QE_TOLERANCE || std::fabs(n->value.y - first.y) >= QE_TOLERANCE)
      return false;
  return true;
}

// ------------------------------------------------------------------- bounds

void qeExtendBoundsByArc(const qePoint& start, const qePoint& centre, const qePoint& end,
                         double& minX, double& minY, double& maxX, double& maxY) {
  const double radius = std::fabs(centre.r);
  if (!(radius >= QE_TOLERANCE)) return;  // also a NaN radius
  const double a1 = std::atan2(start.y - centre.y, start.x - centre.x) * kRadToDeg;
  const double a2 = std::atan2(end.y - centre.y, end.x - centre.x) * kRadToDeg;
  // A NaN coordinate from a corrupt file gives no direction to walk.
  if (!std::isfinite(a1) || !std::isfinite(a2)) return;
  double lo = centre.r < 0 ? a2 : a1;
  double hi = centre.r < 0 ? a1 : a2;
  while (qeIsLess(lo, 0)) {
    lo += 360;
    hi += 360;
  }
  while (qeIsLess(hi, lo)) hi += 360;
  // Every quarter-turn direction the arc passes is an extreme of the circle.
  const int32_t first = static_cast<int32_t>(lo / 90) * 90 + 90;
  const int32_t last = static_cast<int32_t>(hi / 90) * 90;
  for (int32_t q = first; q <= last; q += 90) {
    switch (q % 360) {
      case 0: maxX = std::max(maxX, centre.x + radius); break;
      case 90: maxY = std::max(maxY, centre.y + radius); break;
      case 180: minX = std::min(minX, centre.x - radius); break;
      default: minY = std::min(minY, centre.y - radius); break;
    }
  }
}

void qePolygon::UpdateBounds() {
  if (IsCircle()) {
    const Node* head = m_vertices.GetHead();
    const qePoint& c = GetCount() == 1 ? head->value : head->next->value;
    // A clockwise circle stores its corners swapped.
    m_rcBounds = qeRect(c.x - c.r, c.y - c.r, c.x + c.r, c.y + c.r);
    return;
  }
  if (GetCount() < 2) return;
  const Node* head = m_vertices.GetHead();
  double minX = head->value.x, maxX = minX, minY = head->value.y, maxY = minY;
  for (const Node* before = head, *n = head->next; n != nullptr; before = n, n = n->next) {
    const qePoint& v = n->value;
    if (!v.IsArc()) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    } else if (n->next != nullptr) {
      qeExtendBoundsByArc(before->value, v, n->next->value, minX, minY, maxX, maxY);
    }
  }
  m_rcBounds = qeRect(minX, minY, maxX, maxY);
}

void qePolygon::ExtendBounds(const qePoint& vertex) {
  const int32_t count = GetCount();
  IExtendBounds(count >= 2 ? m_vertices.IFindNodeByIndex(count - 2) : nullptr, vertex);
}

void qePolygon::IExtendBounds(const Node* secondLast, const qePoint& vertex, const Node* knownStart) {
  const int32_t count = GetCount();
  // A circle first: a lone centre vertex stands for the whole disc, not for
  // the point at its centre.
  if (IsCircle()) {
    UpdateBounds();
    return;
  }
  if (count == 1) {
    m_rcBounds = qeRect(vertex.x, vertex.y, vertex.x, vertex.y);
    return;
  }
  // Only an arc vertex in second-last place needs the walk to the one before.
  if (count > 2 && secondLast != nullptr && secondLast->value.IsArc()) {
    const Node* start = knownStart != nullptr ? knownStart : m_vertices.IFindNodeByIndex(count - 3);
    const qePoint& centre = secondLast->value;
    if (!start->value.IsArc()) {
      // The chord points of the arc stand in for its exact extremes.
      static thread_local qeContainerVector<qePoint> scratch;
      if (scratch.GetCapacity() < 70) scratch.SetCapacity(70);
      int32_t k = 0;
      centre.GetArcPointsExact(start->value, vertex, 60, scratch, k);
      if (k > 0) {
        double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
        for (int32_t i = 0; i < k; ++i) {
          const qePoint& p = scratch.GetAt(i);
          minX = std::min(minX, p.x);
          maxX = std::max(maxX, p.x);
          minY = std::min(minY, p.y);
          maxY = std::max(maxY, p.y);
        }
        m_rcBounds.IncludeBounds(minX, minY, maxX, maxY);
      }
      m_rcBounds.IncludePoint(start->value);
      m_rcBounds.IncludePoint(vertex);
      return;
    }
  }
  if (!vertex.IsArc()) m_rcBounds.IncludePoint(vertex);
}

// --------------------------------------------------------------- flattening

template <class Flatten>
void qePolygon::IFlatten(qeContainerVector<qePoint>* points, int32_t& count, Flatten flatten) const {
  if (points == nullptr) return;
  int32_t k = 0;
  const bool circle = IsCircle();
  for (const Node *before = nullptr, *n = m_vertices.GetHead(); n != nullptr; before = n, n = n->next) {
    const qePoint& v = n->value;
    if (!v.IsArc()) {
      if (k < points->GetCount()) {
        qePoint& slot = points->GetAt(k);
        slot.x = v.x;
        slot.y = v.y;
      } else {
        points->Add(v);
      }
      ++k;
    } else if (before != nullptr && n->next != nullptr) {
      const qePoint& start = before->value;
      const qePoint& end = n->next->value;
      if (!start.IsNear(kArcEndsNear, end) || circle) flatten(v, start, end, *points, k);
    }
  }
  count = k;
}

void qePolygon::FlattenArcs(int32_t n, qeContainerVector<qePoint>* points, int32_t& count) const {
  IFlatten(points, count,
           [n](const qePoint& c, const qePoint& s, const qePoint& e, qeContainerVector<qePoint>& out,
               int32_t& k) { c.GetArcPointsExact(s, e, n, out, k); });
}

void qePolygon::FlattenArcsByRadius(double density, qeContainerVector<qePoint>* points,
                                    int32_t& count) const {
  IFlatten(points, count,
           [density](const qePoint& c, const qePoint& s, const qePoint& e,
                     qeContainerVector<qePoint>& out, int32_t& k) {
             c.GetArcPointsByRadius(s, e, density, out, k);
           });
}

}  // namespace qeLibrary
