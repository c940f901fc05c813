// qeGbrShape: a Gerber flash, an aperture stamped at a point. The first
// outline vertex is the flash position; after Link the flash holds a private
// copy of its aperture, from which its outline and stroke width come. A
// reader may instead let the flashes of one aperture share one copy: a
// circle, rectangle or obround is never changed by the flash, and a polygon
// or macro copy lies about the origin, its shapes placed at the flash
// position only when they are looked at (each flash's own moved copy of a
// macro took about a kilobyte, most of a large plot's flashes).
#pragma once

#include <cstdint>

#include "geometry/qeGfxShape.h"
#include "model/qeGbrObject.h"

namespace qeLibrary {

class qeGbrAperture;
class qeTransform;

class qeGbrShape : public qeCadPcb, public qeGfxShape {
 public:
  explicit qeGbrShape(qeObjCad* owner = nullptr);
  ~qeGbrShape() override;

  // Objects of the class come from its slot pool.
  QE_SLOT_POOLED(qeGbrShape)

  // Geometry, layer id, flags, aperture number.
  void Write(qeArchive& archive) const override;
  // The same; the box is left to Link.
  void Read(qeArchive& archive) override;
  // Object base, layer id, geometry, aperture copy and number.
  void Reset() override;
  // The geometry only.
  void Transform(const qeTransform& transform) override;
  void XUpdateBoundBox() override;
  // Takes the board's aperture of this number on this layer (a missing one
  // changes nothing), builds the outline and updates the box.
  void Link(qeCadPcb* board) override;
  // Base fields, geometry, number and a private copy of the other's
  // aperture copy.
  qeGbrShape* Clone() const override;
  void CopyFrom(const qeGbrShape& other);

  // Appends a vertex (z 0) to the outline, created when missing.
  void AddOutlinePoint(double x, double y, double radius);
  // A private copy of the aperture replaces the one held; the stroke width
  // becomes its first size. Null changes nothing.
  void SetAperture(const qeGbrAperture* aperture);
  // Takes a hold on the copy `shared` in place of the one held. The stroke
  // width becomes its first size. A polygon or macro copy is not changed
  // either: the flash behaves as if it held a private copy of it, which is
  // made when the flash is changed (Transform, AddOutlinePoint, a second
  // BuildOutline) or its copy is asked for (GetAperture). Null changes
  // nothing.
  void ShareAperture(const qeGbrAperture* shared);
  // The flash's own copy of its aperture. A flash sharing a polygon or
  // macro copy is given its private copy first, as if it had held one all
  // along (not safe beside other threads reading the flash).
  const qeGbrAperture* GetAperture() const;
  // The aperture as drawn and picked, without a private copy being made:
  // the copy held, or for a flash sharing a polygon or macro copy, the
  // shapes placed at the flash position in a scratch copy of the calling
  // thread, valid until that thread's next call. Safe beside other threads
  // doing the same.
  const qeGbrAperture* GetPlacedAperture() const;
  bool IsCircle() const;
  bool IsRectangle() const;
  bool IsObround() const;
  // Polygon and macro apertures.
  bool IsPolygon() const;
  // Shapes the outline by the aperture's kind: a circle becomes one vertex
  // with half the size as radius, an obround a sized oblong (its outline
  // regenerated with `rebuild`), macro shapes are moved to the flash
  // position; a rectangle keeps its outline. Then the box. Nothing without
  // an outline vertex.
  void BuildOutline(bool rebuild);

  bool HitTestPoint(const qePoint& point, double viewScale) const;
  bool HitTestRect(const qeRect& rect) const;

  int32_t GetApertureNumber() const { return m_number; }
  void SetApertureNumber(int32_t number) { m_number = number; }

 private:
  int32_t XApertureKind() const;
  // Lets go of the copy held (deleting it when no one else holds it).
  void XReleaseAperture();
  // The flash position: the first outline vertex.
  qePoint XPosition() const;

  // A shared polygon or macro copy becomes the flash's own: a copy of it,
  // placed at the flash position when the outline was built.
  void XOwnAperture();

  // How the held copy relates to the flash's shapes: its own copy (or a
  // shared simple one), a shared polygon or macro copy whose shapes the
  // flash shows about the origin (no outline built yet), or at its position.
  enum : uint8_t { kOwnCopy = 0, kSharedAtOrigin = 1, kSharedAtPosition = 2 };

  int32_t m_number = 0;
  // In the padding before the pointer: no extra memory per flash.
  uint8_t m_sharing = kOwnCopy;
  qeGbrAperture* m_pAperture = nullptr;
};

}  // namespace qeLibrary
