// qeGbrPolygon: a Gerber region, a filled or stroked outline with holes.
#pragma once

#include <cstdint>

#include "geometry/qeGfxShape.h"
#include "model/qeGbrObject.h"

namespace qeLibrary {

class qeTransform;

class qeGbrPolygon : public qeCadPcb, public qeGfxShape {
 public:
  explicit qeGbrPolygon(qeObjCad* owner = nullptr);
  ~qeGbrPolygon() override;

  // Objects of the class come from its slot pool.
  QE_SLOT_POOLED(qeGbrPolygon)

  // Geometry, layer id, flags, aperture number (same form as a flash).
  void Write(qeArchive& archive) const override;
  // The same; the box is left to Link.
  void Read(qeArchive& archive) override;
  // Object base, layer id, geometry, number and group link.
  void Reset() override;
  // The geometry only.
  void Transform(const qeTransform& transform) override;
  // The outline's bounds recomputed, then the geometry's bounds.
  void XUpdateBoundBox() override;
  // SetFill with the region's own fill flag, then the box.
  void Link(qeCadPcb* board) override;
  // Base fields, geometry, number and group link.
  qeGbrPolygon* Clone() const override;

  // Stores the fill flag; with the board's aperture of this number on the
  // region's layer the stroke width becomes 0 for a filled region and the
  // aperture's first size otherwise. No aperture leaves the width.
  void SetFill(const qeCadPcb* board, int32_t fill);

  // Not in a hole, and on the outline (or inside it when filled).
  bool HitTestPoint(const qePoint& point, double viewScale) const;
  // The outline's edges touch the rectangle or the outline lies in it; a
  // rectangle inside a hole does not select the region.
  bool HitTestRect(const qeRect& rect) const;

  int32_t GetApertureNumber() const { return m_number; }
  void SetApertureNumber(int32_t number) { m_number = number; }
  qeGbrGroup* GetGroup() const { return m_pGroup; }
  void SetGroup(qeGbrGroup* group) { m_pGroup = group; }

 private:
  bool IRectInsideVoid(const qeRect& rect) const;
  bool IOutlineEdgesTouch(const qeRect& rect) const;

  int32_t m_number = 0;
  qeGbrGroup* m_pGroup = nullptr;
};

}  // namespace qeLibrary
