// Drawing objects of a schematic: labels (texts on sheets, instances, pins,
// nets and symbols), junction dots and drawn shapes.
#pragma once

#include <cstdint>

#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxShape.h"
#include "model/qeSchObject.h"

namespace qeLibrary {

class qeSchLabel : public qeCadSch, public qeGfxLabel {
 public:
  explicit qeSchLabel(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHLABEL, owner) {}

  // The qeObjCad record, the label record, the three values.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  void Transform(const qeTransform& transform) override;
  // The rectangle estimated from the characters and the character height;
  // schematic labels are drawn with fonts, not strokes.
  void XUpdateBoundBox() override;
  // Position and the five sizes after the angle; the angle stays.
  void Scale(double factor) override;
  // Owned by the source's owner; base fields, label part and values.
  qeSchLabel* Clone() const override;
  // Schematic labels keep no strokes.
  void BuildStrokes(qeRect*) override {}

  bool IsVisible() const { return visible != 0; }
  qeString GetLabelText() const { return qeString(GetText()); }
  void SetLabelText(const qeString& text) { Set(text); }

  // Archived and copied; not interpreted here.
  int32_t values[3] = {0, 0, 0};
};

class qeSchDot : public qeCadSch {
 public:
  explicit qeSchDot(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHDOT, owner) {}

  // The qeObjCad record, the position, the diameter.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // The position's x and y 0; the diameter stays.
  void Reset() override;
  // The position through the transform, the diameter times |scale x|.
  void Transform(const qeTransform& transform) override;
  // The square of side the diameter about the position.
  void XUpdateBoundBox() override;
  // The position only.
  void Scale(double factor) override;
  // Base fields and position; diameter 0.05.
  qeSchDot* Clone() const override;

  qePoint position;
  double diameter = 0.05;
};

class qeSchShape : public qeCadSch, public qeGfxShape {
 public:
  explicit qeSchShape(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHSHAPE, owner) {}

  // The qeObjCad record, the shape record, the value.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  void Transform(const qeTransform& transform) override { qeGfxShape::Transform(transform); }
  // The extent of the outline with its arcs flattened; width and voids do
  // not count.
  void XUpdateBoundBox() override;
  // Outline vertices only (z becomes 0); voids, size, position and width
  // stay.
  void Scale(double factor) override;
  // Base fields and a deep copy of the shape part; the value is 0.
  qeSchShape* Clone() const override;

  // Archived; not interpreted here.
  int32_t value = 0;
};

}  // namespace qeLibrary
