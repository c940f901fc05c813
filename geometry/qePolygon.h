// Outline of the design model: pad and hole shapes, fills, areas, review
// marks and Gerber polygons, with circular arcs among the vertices.
//
// Vertex model. A straight vertex has r = 0 (|r| below QE_TOLERANCE). An arc
// is three vertices: its start (straight), its centre (|r| the radius, r > 0
// counter-clockwise, r < 0 clockwise) and its end (straight); the centre is
// not on the outline. A circle is one centre vertex, or start, centre, start.
// An outline is closed when it is a circle or has more than three vertices
// and its first vertex equals its last; outlines are normally stored closed.
//
// Bounds. Appends with the extend flag, Clone, AppendPoints, AddArcPoint and
// CopyWithoutRedundantPoints keep the bounds up to date vertex by vertex;
// Move, InsertPolygonAt and UpdateBounds recompute them exactly; RemoveAll
// zeroes them. Every other edit leaves them as they were, so call
// UpdateBounds before reading them again. Vertex-by-vertex bounds measure
// arcs by chord points and may lie inside the exact box by up to
// R (1 - cos 3 degrees).
//
// Copying copies every vertex and the bounds.
#pragma once

#include <cstdint>
#include <cstddef>

#include "foundation/qeContainerVector.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeSize.h"
#include "geometry/qeVertexList.h"

namespace qeLibrary {

class qePolygon {
 public:
  using VertexList = qeVertexList;

  qePolygon();
  qePolygon(const qePolygon& other);
  qePolygon& operator=(const qePolygon& other);
  // Not virtual: outlines are deleted as polygons, never as something
  // derived (a trace that is also a polygon is deleted as a design object),
  // and a board holds millions of outlines.
  ~qePolygon();

  // A new polygon with copies of all vertices, bounds extended per vertex.
  qePolygon* Clone() const;
  // A new polygon holding the `count` points as AppendRun into an empty
  // polygon leaves them. A run of straight points takes one allocation,
  // the polygon followed by its vertices (a reader's boundary: millions of
  // them, each otherwise a polygon and a vertex block); later edits grow
  // the vertex list in blocks as usual. Throws std::bad_alloc as new does.
  static qePolygon* NewWithRun(const qePoint* points, int32_t count);
  // A new polygon holding the `count` points, arcs included, in one
  // allocation as NewWithRun's, its bounds those UpdateBounds gives (left
  // as a new polygon's for a single point that is no circle): what adding
  // the points without extending and then UpdateBounds leaves, for a
  // reader that knows an outline's points before making it.
  static qePolygon* NewWithPoints(const qePoint* points, int32_t count);
  // Polygons made by NewWithRun are larger than the class and a short
  // one comes from a pool of its size: each goes back where it came from,
  // told by the room its destructor, which runs just before, saw. (A class
  // deriving from qePolygon declares its own operator delete.)
  static void* operator new(size_t bytes);
  static void operator delete(void* memory) noexcept;

  // ---- vertices and bounds
  int32_t GetCount() const { return m_vertices.GetCount(); }
  // Vertex at index (walks from the head); a bad index is reported by the
  // list and gives a scratch point.
  const qePoint& GetAt(int32_t index) const { return m_vertices.GetAt(index); }
  qePoint& GetAt(int32_t index) { return m_vertices.GetAt(index); }
  const VertexList& GetVertices() const { return m_vertices; }
  // Direct access for readers that fill or move vertices; the bounds are the
  // caller's business afterwards.
  VertexList& GetVertices() { return m_vertices; }
  qeIteratorLinear<qePoint> GetPointIterator() const { return m_vertices.GetIterator(); }
  const qeRect& GetBounds() const { return m_rcBounds; }
  void SetBounds(const qeRect& bounds) { m_rcBounds = bounds; }

  // ---- appending and list edits
  // Room for `count` vertices in all, taken in one allocation: readers
  // that know an outline's vertex count call it before appending.
  void Reserve(int32_t count) { m_vertices.Reserve(count); }
  void AddPoint(const qePoint& point, bool extend);
  void AddPointXY(double x, double y, bool extend);
  void AddArcPoint(double x, double y, double r);
  // An arc from the last vertex: its centre, then its end, vertices and
  // bounds as AddPoint with the extend flag leaves them, without walking
  // the list back to the arc's start (a reader's outline of many arcs).
  void AddArc(const qePoint& centre, const qePoint& end);
  // The `count` points appended as AddPoint with the extend flag appends
  // them, vertices and bounds alike; a run of straight points into an
  // empty outline (a reader's boundary) goes in one step.
  void AppendRun(const qePoint* points, int32_t count);
  // The first `count` points of the vector (all of them for 0 or a count
  // beyond the vector), extending the bounds after each.
  void AppendPoints(const qeContainerVector<qePoint>& points, int32_t count);
  // Copies of the other's vertices inserted after the first `index` vertices
  // (index clamped to 0 .. count); the bounds are recomputed.
  void InsertPolygonAt(int32_t index, const qePolygon& other);
  void RemoveAll();
  // Reverses the order and the sign of every arc radius, so each arc keeps
  // its geometry.
  void Reverse();
  // Appends a copy of the first vertex unless empty, a circle or closed.
  void Close();
  // Drops the closing vertex of a closed outline that is not a circle.
  void RemoveClosingPoint();
  // Makes the vertex k places after the first the new first vertex, keeping
  // a closed outline closed.
  void RotateStart(int32_t k);
  void Move(double dx, double dy);

  // ---- clean-up
  // Drops, between the first and the last vertex, repeats of the vertex
  // kept before and straight vertices on a line with their neighbours
  // (slopes within 0.01). Vertices at arcs stay; bounds untouched.
  void RemoveRedundantPoints();
  // Appends to out (not emptied) a copy without collinear straight vertices.
  void CopyWithoutRedundantPoints(qePolygon* out) const;
  // Drops vertices whose x, y and r equal those of the vertex kept before.
  void RemoveDuplicatePoints();
  // Writes into out (emptied first) a copy without straight vertices and
  // spikes within `tolerance`; a circle is copied whole when keepCircle.
  // The result has no bounds maintenance.
  void Simplify(qePolygon* out, bool keepCircle, double tolerance) const;

  // ---- queries
  bool IsCircle() const;
  bool IsClosed() const;
  bool IsOpen() const { return !IsClosed(); }
  bool HasArcs() const;
  int32_t GetArcCount() const;
  // At most one vertex, or every vertex within the tolerance of the first.
  bool IsPoint() const;
  // True when the straight vertices reduce to two distinct points; the
  // smaller (in point order) comes back first.
  bool GetLineEnds(double& x1, double& y1, double& x2, double& y2) const;

  // Shape recognition; null outputs are skipped.
  // Five vertices whose four edges alternate vertical and horizontal; rect
  // becomes (min x, max y, max x, min y).
  bool IsAxisRectangle(qeRect* rect) const;
  // The same test on a copy without collinear vertices, closed if open.
  bool GetAxisRectangleBounds(double* minX, double* minY, double* maxX, double* maxY) const;
  // A slot: two equal arcs three vertices apart whose centres share x or y.
  bool GetOblongShape(qePoint* centre, qeSize* size) const;
  // A ring: two concentric arcs of different radii three vertices apart.
  // centre receives the first arc vertex (its signed radius included).
  bool GetRingShape(qePoint* centre, double* meanRadius, double* width) const;

  // Index of an extreme vertex, copied into out (may be null); -1 for an
  // empty polygon. Ties within the tolerance go to the second coordinate,
  // then to the earlier vertex.
  int32_t GetTopVertex(qePoint* out) const;    // largest y, then largest x
  int32_t GetLeftVertex(qePoint* out) const;   // smallest x, then largest y
  int32_t GetRightVertex(qePoint* out) const;  // largest x, then smallest y

  // Even-odd test over the vertex chain, arc centres taken as corners (flatten
  // first to respect arcs). A vertex equal to the point is passed over, so a
  // reflex corner tests inside and a convex one outside. Left and bottom
  // edges of an axis rectangle are inside, right and top edges outside.
  bool ContainsPoint(const qePoint& point) const;
  // True when the outline runs clockwise.
  bool TestOrientation() const;
  // Orientation of a point list that traces this outline (for example its
  // flattening): 1 clockwise, 2 counter-clockwise, -1 undecided.
  int32_t GetPointListOrientation(const qeContainerVector<qePoint>& points, int32_t count) const;
  // The nearest edge straight above the point (closing edge not included).
  // hit receives the point raised to that edge (y = largest double when
  // there is none; the result is then 0). The result is the index at which
  // InsertPolygonAt splices an outline in at the hit; onVertex tells that
  // the hit is an end of the edge.
  int32_t FindEdgeAbove(const qePoint& point, qePoint& hit, bool& onVertex) const;

  // ---- bounds and flattening
  void UpdateBounds();
  // Widens the bounds by `vertex`, the vertex just appended. Walks the list
  // to the vertex before it; AddPoint with the extend flag does not.
  void ExtendBounds(const qePoint& vertex);
  // The outline into points from index 0 with each arc replaced by chord
  // points (n segments per circle, or a segment count chosen from |r| x
  // density). x and y of existing items are overwritten (z and r stay as
  // they were: do not reuse a vector that held arc vertices without clearing
  // them), further points appended; count receives the number written.
  // Null points: nothing.
  void FlattenArcs(int32_t n, qeContainerVector<qePoint>* points, int32_t& count) const;
  void FlattenArcsByRadius(double density, qeContainerVector<qePoint>* points,
                           int32_t& count) const;

 private:
  template <class Flatten>
  void IFlatten(qeContainerVector<qePoint>* points, int32_t& count, Flatten flatten) const;
  // The polygon and the vertices' room after it in one allocation, the
  // points adopted there; bounds left to the caller.
  static qePolygon* INewInRoom(const qePoint* points, int32_t count);
  // Replaces the vertex list by a new one.
  void IAdopt(VertexList&& list) { m_vertices = std::move(list); }
  bool ITwoArcsThreeApart(const qePoint** first, const qePoint** second) const;
  // `start`, when known, is the vertex before `secondLast`.
  void IExtendBounds(const qeNodeLinear<qePoint>* secondLast, const qePoint& vertex,
                     const qeNodeLinear<qePoint>* start = nullptr);

  // The list last: NewWithRun puts the vertices' room right after it.
  qeRect m_rcBounds;
  VertexList m_vertices;
};

// Widens four bound values by the extreme points of the arc from start
// around centre (its signed r) to end; start and end themselves are not
// included.
void qeExtendBoundsByArc(const qePoint& start, const qePoint& centre, const qePoint& end,
                         double& minX, double& minY, double& maxX, double& maxY);

}  // namespace qeLibrary
