// qeGbrLine: a Gerber draw, a straight stroke drawn with an aperture.
#pragma once

#include <cstdint>

#include "geometry/qeGfxLine.h"
#include "model/qeGbrObject.h"

namespace qeLibrary {

class qeTransform;

class qeGbrLine : public qeCadPcb, public qeGfxLine {
 public:
  // Line style of a draw made with a rectangular aperture.
  static constexpr int32_t STYLE_RECTANGULAR = 1;

  explicit qeGbrLine(qeObjCad* owner = nullptr);
  ~qeGbrLine() override;

  // Objects of the class come from its slot pool.
  QE_SLOT_POOLED(qeGbrLine)

  // Layer id, flags, the end points' x and y, aperture number.
  void Write(qeArchive& archive) const override;
  // The same; coordinates are 4-byte floats before QE_VERSION_DOUBLES.
  // Width and style are left to Link.
  void Read(qeArchive& archive) override;
  // Object base, layer id, width, style, number and group link; the end
  // points stay.
  void Reset() override;
  // The line's transform.
  void Transform(const qeTransform& transform) override;
  // The end points' box grown by half the width on every side.
  void XUpdateBoundBox() override;
  // ResolveAperture, then the box.
  void Link(qeCadPcb* board) override;
  // Base fields, end points, width, number and group link; the style comes
  // back with Link.
  qeGbrLine* Clone() const override;

  // Width (and, for a rectangular aperture, the style) from the board's
  // aperture of this number on the draw's layer; none changes nothing.
  void ResolveAperture(const qeCadPcb* board);

  bool HitTestPoint(const qePoint& point, double viewScale) const;
  bool HitTestRect(const qeRect& rect) const;

  int32_t GetApertureNumber() const { return m_number; }
  void SetApertureNumber(int32_t number) { m_number = number; }
  qeGbrGroup* GetGroup() const { return m_pGroup; }
  void SetGroup(qeGbrGroup* group) { m_pGroup = group; }

 private:
  int32_t m_number = 0;
  qeGbrGroup* m_pGroup = nullptr;
};

}  // namespace qeLibrary
