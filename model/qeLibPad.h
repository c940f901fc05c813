// Library pads and holes: the copper figure of one pad, and a drill figure
// with its plating and tolerances. Pad and hole instances inside padstacks
// place them.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxShape.h"
#include "model/qePcbLib.h"

namespace qeLibrary {

class qeLibPad : public qePcbLib {
 public:
  // Pad use bits.
  static constexpr int32_t USE_REGULAR = 1;
  static constexpr int32_t USE_ANTIPAD = 2;
  static constexpr int32_t USE_THERMAL = 4;

  explicit qeLibPad(qeObjCad* owner = nullptr) : qePcbLib(owner, QE_TYPE_LIBPAD) {}
  ~qeLibPad() override;

  // The library-item record, the shapes, the labels and the pad use.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Clears the object base and layer, deletes shapes and labels; the
  // library-item fields and the pad use stay.
  void Reset() override;
  void Transform(const qeTransform&) override {}
  // Merges every shape's outline (grown by half its line width) and voids
  // into the box, which is not cleared first.
  void XUpdateBoundBox() override;
  void Link(qeCadPcb*) override {}
  bool AddChild(qeCadPcb*) override { return false; }
  bool RemoveChild(qeCadPcb*) override { return false; }
  bool IsEmpty() const override { return false; }
  // Label rotations into [0, 360).
  void NormalizeAngles() override;
  qeLibPad* Clone() const override;

  const qeContainerVector<qeGfxShape*>& GetShapes() const { return m_shapes; }
  const qeContainerVector<qeGfxLabel*>& GetLabels() const { return m_labels; }
  // Takes the shape or label over.
  void AddShape(qeGfxShape* shape);
  void AddLabel(qeGfxLabel* label);
  int32_t GetPadUse() const { return m_padUse; }
  void SetPadUse(int32_t use) { m_padUse = use; }

  // Width and height of the box.
  qeSize GetSize() const;
  // Of the one sized shape when the pad has exactly one, else of the box.
  double GetWidth() const;
  double GetHeight() const;
  // The extent of the shapes' outlines under the transform, grown by half
  // the first shape's line width; false without shapes or vertices.
  bool GetTransformedExtent(const qeTransform& t, qeRect& rect) const;
  // The library-item copy and deep copies of the shapes (labels and pad use
  // are not copied).
  void CopyFrom(const qeLibPad& other);

 private:
  void XDeleteContent();

  qeContainerVector<qeGfxShape*> m_shapes;
  qeContainerVector<qeGfxLabel*> m_labels;
  int32_t m_padUse = USE_REGULAR;
};

// The drill figure is the hole's second base.
class qeLibHole : public qePcbLib, public qeGfxShape {
 public:
  // Plating codes.
  static constexpr int32_t PLATED = 2;
  static constexpr int32_t NOT_PLATED = 4;
  static constexpr int32_t OPTIONAL = 8;

  explicit qeLibHole(qeObjCad* owner = nullptr) : qePcbLib(owner, QE_TYPE_LIBHOLE) {}
  ~qeLibHole() override;

  // The library-item record, the drill shape, plating, tolerances, figure
  // name and the optional figure shape.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Clears the object base and layer, resets the drill shape, plating 1,
  // tolerances 0, no figure; the library-item fields stay.
  void Reset() override;
  void Transform(const qeTransform& transform) override;
  // Merges the drill shape's outline and voids into the box.
  void XUpdateBoundBox() override;
  void Link(qeCadPcb*) override {}
  bool AddChild(qeCadPcb*) override { return true; }
  bool RemoveChild(qeCadPcb*) override { return true; }
  bool IsEmpty() const override { return true; }
  void NormalizeAngles() override {}
  qeLibHole* Clone() const override;

  int32_t GetPlatingCode() const { return m_plating; }
  void SetPlatingCode(int32_t code) { m_plating = code; }
  double GetPositiveTolerance() const { return m_plusTolerance; }
  double GetNegativeTolerance() const { return m_minusTolerance; }
  void SetTolerances(double plus, double minus) {
    m_plusTolerance = plus;
    m_minusTolerance = minus;
  }
  qeString GetFigureName() const { return m_figureName; }
  void SetFigureName(const qeString& name) { m_figureName = name; }
  qeGfxShape* GetFigureShape() const { return m_figure; }
  // Takes the figure over, deleting the one before.
  void SetFigureShape(qeGfxShape* figure);

  // As for pads, on the drill outline with half the drill line width.
  bool GetTransformedExtent(const qeTransform& t, qeRect& rect) const;
  void CopyFrom(const qeLibHole& other);

 private:
  int32_t m_plating = 0;
  double m_plusTolerance = 0;
  double m_minusTolerance = 0;
  qeString m_figureName;
  qeGfxShape* m_figure = nullptr;
};

// The outline extent of shapes under a transform (arc vertices count as
// their circles), grown by `halfWidth`; false when no outline had a vertex.
bool qeGetShapesExtent(const qeGfxShape* const* shapes, int32_t count, const qeTransform& t,
                       double halfWidth, qeRect& rect);

}  // namespace qeLibrary
