// Copper fills with their pieces and hatch patterns, and the net shapes
// (single copper pieces).
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeObject.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qeRect.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"

namespace qeLibrary {

// The hatch pattern of a fill: two stroke directions, an origin and the
// strokes themselves. Not a board object.
class qeNetHatch : public qeInterfaceSerialize {
 public:
  qeNetHatch() = default;
  qeNetHatch(const qeNetHatch&) = delete;
  qeNetHatch& operator=(const qeNetHatch&) = delete;
  ~qeNetHatch() override;

  // Reads nothing before archive version 20180917; then merges the strokes'
  // bounds into the rectangle (which is not cleared first).
  void Read(qeArchive& archive) override;
  // Angle 1, value 1, length 2, angle 2, value 2, length 1, the origin, the
  // lines (line list) and the shapes (shape list).
  void Write(qeArchive& archive) const override;
  // A copy with the values, origin and strokes; its rectangle is the
  // strokes' bounds.
  qeNetHatch* Clone() const;
  // Values and the origin's x and y zero; strokes deleted.
  void Reset();
  void CopyFrom(const qeNetHatch& other);
  // Merges the strokes' bounds into the rectangle.
  void UpdateRect();
  qeRect GetRect() const { return m_rect; }

  // Takes ownership.
  void AddLine(qeGfxLine* line) { m_lines.Add(line); }
  void AddShape(qeGfxShape* shape) { m_shapes.Add(shape); }
  const qeContainerVector<qeGfxLine*>& GetLines() const { return m_lines; }
  const qeContainerVector<qeGfxShape*>& GetShapes() const { return m_shapes; }

  double length1 = 0;
  double angle1 = 0;
  double value1 = 0;
  double length2 = 0;
  double angle2 = 0;
  double value2 = 0;
  qePoint origin;

 private:
  void XDeleteStrokes();

  qeContainerVector<qeGfxLine*> m_lines;
  qeContainerVector<qeGfxShape*> m_shapes;
  qeRect m_rect;
};

// A presence word of 0 leaves the pointer as it is; otherwise a hatch is
// created when there is none (the caller owns it) and read.
void qeReadOptionalHatch(qeArchive& archive, qeNetHatch*& hatch);

// One copper piece of a net, with the ties that join pads to it.
class qeNetShape : public qePcbNet, public qeGfxShape {
 public:
  explicit qeNetShape(qeObjCad* owner = nullptr) : qePcbNet(owner, QE_TYPE_NETSHAPE) {}
  ~qeNetShape() override;

  // Net record, shape record, kind byte, ties (object list) and the two
  // optional shapes.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Net and shape reset; kind 0; ties and optional shapes deleted.
  void Reset() override;
  // The shape's outline and voids; ties and optional shapes stay.
  void Transform(const qeTransform& transform) override;
  void XUpdateBoundBox() override;
  qeNetShape* Clone() const override;
  void CopyFrom(const qeNetShape& other);
  bool IsEmpty() const { return false; }

  // Appends the shape's ties (still owned by the shape).
  qeContainerVector<qeNetTie*>& AppendTies(qeContainerVector<qeNetTie*>& list) const;
  const qeContainerVector<qeNetTie*>& GetTies() const { return m_ties; }
  // Takes ownership.
  void AddTie(qeNetTie* tie);
  uint8_t GetKind() const { return m_kind; }
  void SetKind(uint8_t kind) { m_kind = kind; }
  qeGfxShape* GetOptionalShape(int which) const { return which == 0 ? m_pShape1 : m_pShape2; }
  // Takes ownership; an earlier shape in the slot is deleted.
  void SetOptionalShape(int which, qeGfxShape* shape);

 private:
  void XDeleteOwned();

  uint8_t m_kind = 0;
  qeContainerVector<qeNetTie*> m_ties;
  qeGfxShape* m_pShape1 = nullptr;
  qeGfxShape* m_pShape2 = nullptr;
};

// A poured copper area: its outline as defined, the copper pieces that
// result, its ties and its hatch.
class qeNetFill : public qePcbNet, public qeGfxShape {
 public:
  // Mode 1: the fill is shown by the first entry of its first shape list.
  static constexpr int32_t MODE_FIRST_SHAPE = 1;
  static constexpr int SETTING_COUNT = 5;

  explicit qeNetFill(qeObjCad* owner = nullptr);
  ~qeNetFill() override;

  // Net record, outline, first shape list, ties, settings 1 to 5, hatch,
  // mode, second shape list.
  void Write(qeArchive& archive) const override;
  // Older archives hold fewer items or another order (see the .cpp).
  void Read(qeArchive& archive) override;
  // Net and outline reset; shape lists and ties deleted; settings 1, 2, 3
  // and 5 zero; hatch deleted. Setting 4 and the mode stay.
  void Reset() override;
  // The outline and the shapes of the first list.
  void Transform(const qeTransform& transform) override;
  // Mode 1: the first piece's box (unchanged without pieces); otherwise the
  // outline's bounds, or without outline and voids all pieces' boxes. The
  // hatch's rectangle is merged in.
  void XUpdateBoundBox() override;
  qeNetFill* Clone() const override;
  // A complete copy: net part, outline, both shape lists, ties, all five
  // settings, hatch and mode.
  void CopyFrom(const qeNetFill& other);
  bool IsEmpty() const { return false; }

  // Appends the fill's own ties, then those of the first and the second
  // shape list; they stay owned by the fill.
  qeContainerVector<qeNetTie*>& GetAllTies(qeContainerVector<qeNetTie*>& list) const;
  // Updates the spokes of the first list's shapes' ties and of the fill's
  // own, appending each to the list. Nothing when either argument is null.
  void CollectTies(qeContainerVector<qeNetTie*>* list, qeExaminedSet* examined) const;

  const qeContainerVector<qeNetShape*>& GetShapes() const { return m_shapes; }
  const qeContainerVector<qeNetShape*>& GetSecondShapes() const { return m_secondShapes; }
  const qeContainerVector<qeNetTie*>& GetTies() const { return m_ties; }
  // Take ownership and bring the piece's box up to date.
  void AddShape(qeNetShape* shape);
  void AddSecondShape(qeNetShape* shape);
  void AddTie(qeNetTie* tie);
  int32_t GetSetting(int index) const { return m_settings[index]; }
  void SetSetting(int index, int32_t value) { m_settings[index] = value; }
  int32_t GetMode() const { return m_mode; }
  void SetMode(int32_t mode) { m_mode = mode; }
  qeNetHatch* GetHatch() const { return m_pHatch; }
  // Takes ownership; an earlier hatch is deleted.
  void SetHatch(qeNetHatch* hatch);

 private:
  void XDeleteOwned();

  qeContainerVector<qeNetShape*> m_shapes;
  qeContainerVector<qeNetTie*> m_ties;
  int32_t m_settings[SETTING_COUNT] = {0, 0, 0, 1, 0};
  qeNetHatch* m_pHatch = nullptr;
  int32_t m_mode = 0;
  qeContainerVector<qeNetShape*> m_secondShapes;
};

}  // namespace qeLibrary
