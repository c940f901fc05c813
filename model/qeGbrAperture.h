// qeGbrAperture: one Gerber aperture (a D code with its template kind and
// sizes) or aperture macro, as the design keeps it: in the layer manager's
// per-layer lists, and as a copy in each flash that uses it (private to the
// flash, or shared by flashes that never change it).
//
// This holds what the design model stores and uses: the record, the
// bounding box and the copy. Parsing of aperture definitions and macros
// belongs to the Gerber reader.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"
#include "geometry/qeRect.h"

namespace qeLibrary {

class qeGbrApertureShape;

class qeGbrAperture : public qeInterfaceSerialize {
 public:
  // Template kinds; macro instances are KIND_POLYGON too.
  static constexpr int32_t KIND_CIRCLE = 1;
  static constexpr int32_t KIND_RECTANGLE = 2;
  static constexpr int32_t KIND_OBROUND = 3;
  static constexpr int32_t KIND_POLYGON = 4;

  // Kind circle, sizes 0, empty box, no shapes.
  qeGbrAperture();
  qeGbrAperture(const qeGbrAperture&) = delete;
  qeGbrAperture& operator=(const qeGbrAperture&) = delete;
  ~qeGbrAperture() override;

  // Name, D code, kind, hole kind, the four sizes and the box (doubles),
  // the shape count and each shape as a typed record (0 for an empty
  // entry).
  void Write(qeArchive& archive) const override;
  // The same, sizes and box as 4-byte floats before QE_VERSION_DOUBLES.
  // Every non-empty shape entry is read as a qeGbrApertureShape, whatever
  // class the code stands for elsewhere. The box is read, not recomputed.
  void Read(qeArchive& archive) override;
  // Deletes the shapes; the other fields stay.
  virtual void Reset();

  // Kinds other than polygon: half the sizes to either side of the origin.
  // Polygon: the box around the shapes (each updated first); empty without
  // shapes.
  void XUpdateBoundBox();
  // This aperture becomes a copy of the other: fields and new shapes with
  // the other's outline vertices, stroke width, fill flags and primitive
  // codes (shapes without an outline are left out); then the box.
  void Copy(const qeGbrAperture& other);
  // The same copy with every shape's outline then moved by (dx, dy) and its
  // bounds and the box updated, exactly as a flash places its own copy.
  // When this already holds shapes of the same vertex counts (the usual
  // case when one scratch copy is placed again and again for flashes of one
  // aperture), their values are overwritten instead of made anew; the name
  // is copied only when `sameSource` is false.
  void CopyPlaced(const qeGbrAperture& other, double dx, double dy, bool sameSource);

  // The box as a rectangle (minimum corner first).
  qeRect GetBoundRect() const { return qeRect(minX, minY, maxX, maxY); }
  // Takes ownership; null entries are kept as empty entries.
  void AddShape(qeGbrApertureShape* shape) { shapes.Add(shape); }

  // The holders of a copy: its maker holds it from the start, each further
  // holder takes a hold, and whoever lets go last deletes it (DropHolder
  // answers true for that one).
  void AddHolder() const { m_holders.fetch_add(1, std::memory_order_relaxed); }
  bool DropHolder() const { return m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1; }

  qeString name;
  int32_t dcode = 0;
  int32_t kind = KIND_CIRCLE;
  // 0 none, 1 round, 2 rectangular.
  int32_t holeKind = 0;
  double sizeX = 0;
  double sizeY = 0;
  double holeX = 0;
  double holeY = 0;
  double minX;
  double minY;
  double maxX;
  double maxY;
  // Outlines of polygon and macro apertures, owned.
  qeContainerVector<qeGbrApertureShape*> shapes;

 private:
  void XRemoveAll();
  // The code, kind and sizes of another aperture (not its name or shapes).
  void XCopyFields(const qeGbrAperture& other);
  void XEmptyBox();
  // This holds one shape with an outline of the same vertex count (at least
  // two) for each of the other's shapes with an outline.
  bool XSameLayout(const qeGbrAperture& other) const;

  mutable std::atomic<int32_t> m_holders{1};
};

}  // namespace qeLibrary
