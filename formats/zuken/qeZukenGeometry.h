// Geometry of the Zuken keyword files: vertex lists of lines and surfaces,
// arcs and tangent arcs, the placement transform and the plane angles.
//
// A "line" or "surface" node lists its corners in a "vertex" node as "pt"
// children (x, y, then attributes such as width, tarc, spline, smooth,
// fillet) and "arc" children (begin, centre direction, end, radius). A
// corner whose subtree holds ON or SIMPLE is rounded by a tangent arc, as is
// every corner of a surface outline drawn with a pen wider than 0.
//
// Arcs are kept as the vertex triple start (radius 0), centre carrying the
// signed radius (negative: clockwise), end. Under an active placement every
// point is brought into the footprint's own coordinates: the origin is
// subtracted and the result turned by minus the placement's angle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/qePoint.h"

namespace qeLibrary {

class qeGfxShape;
class qePolygon;
class qeZukenNode;

struct stZukenTarc {
  std::string text = "OFF";
  double radius = 0;
};

struct stZukenFillet {
  std::string type;
  std::string dir;
  double filletWidth = 0;
  double length = 0;
  double width = 0;
};

// One vertex with its attributes.
struct stZukenPoint {
  bool straight = true;  // read from a "pt" (false for the ends of arcs)
  qePoint point;
  double width = 1.0;
  std::unique_ptr<stZukenTarc> tarc;
  std::unique_ptr<std::string> spline;
  std::unique_ptr<std::string> smooth;
  std::unique_ptr<stZukenFillet> fillet;
};

// One element of a vertex list: a single vertex (kind 0) or an arc (kind 1).
struct stZukenVertex {
  int32_t kind = 0;
  std::unique_ptr<stZukenPoint> begin;
  std::unique_ptr<qePoint> centre;
  std::unique_ptr<stZukenPoint> end;
};

// The placement under which a component's figures were written.
struct stZukenPlacement {
  bool inactive = false;  // true: the figure is already in footprint coordinates
  qePoint origin;
  double angle = 0;
};

// Turns `point` into footprint coordinates under an active placement.
void qeZukenPlace(const stZukenPlacement* placement, qePoint& point);

class qeZukenVertexList {
 public:
  using Children = std::vector<qeZukenNode*>;

  // False when the vertex node has no children or a tangent corner cannot
  // be built; true otherwise, even when nothing was added.
  bool ReadLineVertices(qeZukenNode* vertexNode, const stZukenPlacement* placement);
  bool ReadSurfaceVertices(double outlineWidth, qeZukenNode* vertexNode, const stZukenPlacement* placement);
  // The "pt" child (or its direct "pt" children); a "pt" with fewer than two
  // values adds nothing.
  void ReadPoints(qeZukenNode* child, const stZukenPlacement* placement);
  // Every "arc" in the child's subtree; an incomplete arc is skipped.
  void ReadArcs(qeZukenNode* child, const stZukenPlacement* placement);
  bool ReadTangentArc(qeZukenNode* child, const qePoint& previous, const qePoint& next,
                      const stZukenPlacement* placement, double width);

  const std::vector<std::unique_ptr<stZukenVertex>>& GetItems() const { return m_items; }
  int32_t GetCount() const { return static_cast<int32_t>(m_items.size()); }
  void Add(std::unique_ptr<stZukenVertex> item) { m_items.push_back(std::move(item)); }

 private:
  bool IReadTangentCorner(const Children& children, size_t index, const stZukenPlacement* placement,
                          double width);
  std::vector<std::unique_ptr<stZukenVertex>> m_items;
};

class qeZukenLine {
 public:
  explicit qeZukenLine(std::string style = "SOLID") : style(std::move(style)) {}
  // Fills the vertex list from a "line" node that holds no "geometry".
  void Read(qeZukenNode* node, const stZukenPlacement* placement);

  std::string style;
  std::unique_ptr<qeZukenVertexList> vertices;
};

class qeZukenSurface {
 public:
  // Fills the surface from a "surface" node that holds no "geometry", its
  // open shapes becoming voids.
  void Read(qeZukenNode* node, const stZukenPlacement* placement);
  static std::unique_ptr<qeZukenVertexList> ReadOpenShape(qeZukenNode* node, const stZukenPlacement* placement);

  std::string name;
  std::unique_ptr<qeZukenVertexList> vertices;
  double outlineWidth = 0;
  double fillWidth = 0;
  double fillAngle = 0;
  bool alreadySpread = false;
  std::vector<std::unique_ptr<qeZukenSurface>> voids;
};

// The previous and next corner of the child at `index` (wrapping around),
// an arc neighbour giving its end or begin point; false when one is
// missing or has fewer than two values.
bool qeZukenFindNeighbours(const std::vector<qeZukenNode*>& children, size_t index, qePoint& previous,
                           qePoint& next, const stZukenPlacement* placement);
void qeZukenReadPointAttributes(qeZukenNode* pt, stZukenPoint& record);

// ---- plane geometry (degrees, counter-clockwise) ----
void qeZukenToLocal(double angle, const qePoint& origin, qePoint& point);
// The arc of radius t tangent to P->V and V->N: start on V->P, end on V->N.
bool qeZukenTangentArc(const qePoint& previous, const qePoint& vertex, const qePoint& next, double radius,
                       qePoint& begin, qePoint& centre, qePoint& end);
double qeZukenAngleAtVertex(const qePoint& a, const qePoint& vertex, const qePoint& b);  // [0, 180]
double qeZukenDirectedAngle(const qePoint& a, const qePoint& vertex, const qePoint& b);  // [0, 360)
double qeZukenDirection(const qePoint& from, const qePoint& to);                         // [0, 360)
double qeZukenCornerAngle(const qePoint& a, const qePoint& v, const qePoint& b);
double qeZukenDistance(const qePoint& a, const qePoint& b);
qePoint qeZukenPointTowards(const qePoint& from, const qePoint& towards, double distance);
qePoint qeZukenPointAtAngle(const qePoint& from, double distance, double angle);

// ---- conversion ----
bool qeZukenVerticesToPolygon(const qeZukenVertexList& list, qePolygon& polygon, bool close);
bool qeZukenLineToShape(const qeZukenVertexList& list, qeGfxShape& shape);
bool qeZukenSurfaceToShape(const qeZukenSurface* surface, qeGfxShape* shape);

}  // namespace qeLibrary
