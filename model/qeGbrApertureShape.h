// qeGbrApertureShape: one outline of a Gerber aperture, built from the
// aperture's template or macro primitive.
//
// It carries the type code of qePcbShape. What tells the two apart in a
// document is where the record stands: aperture shapes are stored only
// inside an aperture's record, whose reader always makes aperture shapes of
// them (qeGbrAperture::Read), while the code met anywhere else is read as a
// qePcbShape.
#pragma once

#include <cstdint>

#include "geometry/qeGfxShape.h"
#include "model/qePcbGraphic.h"

namespace qeLibrary {

class qeTransform;

class qeGbrApertureShape : public qePcbGfx, public qeGfxShape {
 public:
  explicit qeGbrApertureShape(qeObjCad* owner = nullptr);
  ~qeGbrApertureShape() override;

  // The graphic base record, the geometry, the primitive code.
  void Write(qeArchive& archive) const override;
  // The same (children from QE_VERSION_GFX_CHILDREN); ends with
  // XUpdateBoundBox.
  void Read(qeArchive& archive) override;
  // Graphic and geometry reset, primitive code 0.
  void Reset() override;
  // The geometry, then the box.
  void Transform(const qeTransform& transform) override;
  // The geometry's bounds merged with every child's box.
  void XUpdateBoundBox() override;
  void Link(qeCadPcb* board) override;
  // Base fields, layer id, geometry and primitive code.
  qeGbrApertureShape* Clone() const override;

  // Appends a vertex to the outline (created when missing); a non-zero
  // radius makes it an arc centre.
  void AddOutlinePoint(double x, double y, double radius);
  // With exactly two outline vertices, the segment between them against the
  // rectangle grown by half the stroke width; otherwise the geometry's test.
  bool HitTestRect(const qeRect& rect) const;

  int32_t GetPrimitive() const { return m_primitive; }
  void SetPrimitive(int32_t code) { m_primitive = code; }
  // Added to the primitive code of a shape drawn with exposure off: it
  // clears what the aperture's earlier shapes drew.
  static constexpr int32_t PRIMITIVE_CLEAR = 0x100;
  bool IsClear() const { return (m_primitive & PRIMITIVE_CLEAR) != 0; }

 private:
  // The macro primitive (or template) the shape was built from.
  int32_t m_primitive = 0;
  qePcbLayer* m_pLayer = nullptr;
};

}  // namespace qeLibrary
