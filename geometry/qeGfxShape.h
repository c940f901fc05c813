// Geometry of filled or outlined areas: pad and hole shapes, board shapes,
// copper fills and their cut-outs, Gerber apertures and schematic shapes.
//
// A shape is either sized (a kind code with a size and a centre from which
// UpdateOutline builds the outline) or free (kind 0, the outline given point
// by point). Both may carry void polygons (holes) and a stroke width. The
// shape owns its outline and voids and deletes them on Reset, on SetOutline
// and in its destructor.
//
// Design objects derive from qeGfxShape as a second base, so its fields are
// open to them and to the format readers.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeContainerVector.h"
#include "foundation/qeSlotPool.h"
#include "geometry/qePoint.h"
#include "geometry/qePolygon.h"
#include "geometry/qeRect.h"
#include "geometry/qeSize.h"

namespace qeLibrary {

class qeArchive;
class qeTransform;

// Shape kinds. Outlines are built about the position with w and h the size.
enum : int32_t {
  QE_SHAPE_FREE = 0,        // outline set by the owner, never rebuilt
  QE_SHAPE_CIRCLE = 256,    // diameter w
  QE_SHAPE_RECT = 512,      // w by h, clockwise from the top right corner
  QE_SHAPE_HEXAGON = 768,   // points to the left and right
  QE_SHAPE_OBLONG = 1024,   // semicircular ends on the shorter side
  QE_SHAPE_OCTAGON = 1280,  // corners cut by w/4 and h/4
  QE_SHAPE_DIAMOND = 1536,
  QE_SHAPE_TRIANGLE = 1792, // pointing up, w/2 by h/2
  QE_SHAPE_CROSS = 2048,    // two open strokes, arms w/4 and h/4
  QE_SHAPE_LINE = 2304,     // from the lower left to the upper right corner
  QE_SHAPE_RING = 2560,     // outer diameter w, inner diameter h (a void)
};

// The extra numbers of a shape, with the calls of a growable array. Most
// shapes have none, and most have no voids either, so both live behind one
// record made with the first number or the first void: one pointer in every
// shape of a board instead of two. The record holds the void list itself
// and the numbers' array behind a pointer of its own (only archived shapes
// carry numbers), and comes from a slot pool: a shape with voids costs what
// its void list alone did. Copying copies the numbers only; the voids
// belong to the shape, which reaches them here.
class qeShapeParameters {
 public:
  qeShapeParameters() = default;
  qeShapeParameters(const qeShapeParameters& other) { *this = other; }
  qeShapeParameters& operator=(const qeShapeParameters& other);

  int32_t GetCount() const {
    return m_pSide != nullptr && m_pSide->values != nullptr ? m_pSide->values->GetCount() : 0;
  }
  // A bad index is reported as by the array.
  double GetAt(int32_t index) const;
  void Add(double value);
  void RemoveAll();

 private:
  friend class qeGfxShape;
  struct Side {
    QE_SLOT_POOLED(Side)
    qeContainerVector<qePolygon*> voids;  // owned by the shape
    std::unique_ptr<qeContainerVector<double>> values;
  };
  // The record, made when missing.
  Side& ISide();

  std::unique_ptr<Side> m_pSide;
};

class qeGfxShape {
 public:
  qeGfxShape();
  qeGfxShape(const qeGfxShape&) = delete;
  qeGfxShape& operator=(const qeGfxShape&) = delete;
  virtual ~qeGfxShape();

  // A new shape with deep copies of everything (CopyFrom); caller owns it.
  virtual qeGfxShape* Clone() const;
  // Kind 0, no parameters, zero size, position and width, no polygons. The
  // two flags keep their values.
  virtual void Reset();
  // Outline and voids through the transform; width = |width x scale x|.
  // Kind, size and position are not changed.
  virtual void Transform(const qeTransform& transform);
  virtual void Write(qeArchive& archive) const;
  // Replaces the shape's content by the record. Parameters and width are
  // 4-byte floats before archive version 20190324.
  virtual void Read(qeArchive& archive);
  // Deletes the outline and every void.
  virtual void DeletePolygons();

  qePoint GetPosition() const { return position; }
  qeSize GetSize() const { return size; }
  qePolygon* GetOutline() const { return m_pOutline; }
  const qeContainerVector<qePolygon*>& GetVoids() const {
    return parameters.m_pSide != nullptr ? parameters.m_pSide->voids : IEmptyVoids();
  }
  // Deletes the present outline and takes ownership of the given one (may
  // be null).
  void SetOutline(qePolygon* outline);
  // Takes ownership of the void.
  void AddVoid(qePolygon* hole);
  // Deletes this shape's polygons, then copies every field and clones the
  // other's outline and non-empty voids.
  void CopyFrom(const qeGfxShape& other);

  // The outline's bounds merged with every void's, grown by width / 2 on
  // each side when there is an outline with vertices or a void; all zero
  // without either.
  qeRect GetBoundRect() const;

  // Empties `polygon` and fills it with the outline of the kind from
  // position and size; kind 0 and unknown kinds leave it empty. A ring
  // (kind 2560) also needs `voids`: it keeps exactly one inner circle about
  // its centre there (rebuilt in place when one is present, appended
  // otherwise), and builds nothing without a void vector.
  void BuildOutline(qePolygon* polygon, qeContainerVector<qePolygon*>* voids) const;
  // Creates the outline when missing and builds it with the own voids.
  void UpdateOutline();
  // Grows the shape by `distance` (shrinks when negative): a sized kind adds
  // it to width and height and rebuilds; a free outline is offset in place.
  // Voids are not changed. Nothing below the tolerance.
  void Inflate(double distance);
  // Empties `polygon` and fills it with the outline and the voids joined in
  // as one keyhole outline. The number of voids, or -1 when the polygon or
  // the outline is missing or the result has no vertices.
  int32_t GetOutlineWithVoids(qePolygon* polygon) const;
  // Recognises a line, circle, axis rectangle or oblong centred on the
  // origin and gives the shape that kind, size and position; anything else
  // leaves the shape unchanged. The outline is not rebuilt.
  void DetectKind();
  // Turns a stroked sized shape into a free outline with the inner outline
  // (size reduced by the width) as a void, kind 0 and width 0.
  void ConvertWidthToVoid();

  // Whether `point` hits the shape. A stroke narrower than 20 pixels at
  // `viewScale` (pixels per unit; -1 for none) is hit as 20 pixels wide.
  // Filled closed outlines, or any outline when `insideTest` is set, answer
  // by containment; others by distance to their edges. With a scratch
  // vector, arc edges are tested as arcs (`scratchCount` receives the
  // length of the last point list built), else as straight edges.
  bool HitTestPoint(const qePoint& point, qeContainerVector<qePoint>* scratch,
                    int32_t& scratchCount, bool insideTest, double viewScale) const;
  // Whether the shape touches the rectangle, with the shape's own width.
  bool HitTestRect(const qeRect& rect, qeContainerVector<qePoint>* scratch,
                   int32_t& scratchCount) const;

  int32_t kind = QE_SHAPE_FREE;
  // Extra numbers of the shape, archived and copied only.
  qeShapeParameters parameters;
  qeSize size;
  qePoint position;
  // Archived and copied; not interpreted here.
  int32_t flagOne = 1;
  // 1: the inside of a closed outline belongs to the shape; 0: only the
  // stroke along the outline does.
  int32_t filled = 1;
  // Width of the stroke along the outline.
  double width = 0;

 private:
  bool IHitEdges(const qePoint& point, double half, qeContainerVector<qePoint>* scratch,
                 int32_t& scratchCount) const;
  bool IEdgesTouchRect(const qeRect& rect, qeContainerVector<qePoint>* scratch,
                       int32_t& scratchCount) const;

  static const qeContainerVector<qePolygon*>& IEmptyVoids();
  // The void list, made when missing.
  qeContainerVector<qePolygon*>& IVoids();

  // The void list sits in the parameters' record, which once made stays
  // for the shape's life (a reference to the list stays good).
  qePolygon* m_pOutline = nullptr;
};

// Reads a 32-bit presence word; when it is not 0, creates the shape if the
// pointer is null (the caller owns it) and reads it.
qeArchive& qeReadOptionalGfxShape(qeArchive& archive, qeGfxShape*& shape);

}  // namespace qeLibrary
