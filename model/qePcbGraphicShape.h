// qePcbShape: a drawn shape on a board layer (outline, area, review markup
// or text box) with colours, a rotation and an optional text.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeSlotPool.h"
#include "foundation/qeString.h"
#include "geometry/qeColor.h"
#include "geometry/qeGfxShape.h"
#include "model/qePcbGraphic.h"

namespace qeLibrary {

class qeTransform;

class qePcbShape : public qePcbGfx, public qeGfxShape {
 public:
  // Markup kinds the review and text tools set; MARKUP_NONE is an ordinary
  // board shape, 1 to 3 are the two-point kinds (line-like markup whose
  // first two outline vertices are its ends), others are box-like.
  static constexpr int32_t MARKUP_NONE = -1;
  static constexpr int32_t MARKUP_TEXT_BOX = 0;
  // Grip answers of HitTestGrip for the two-point kinds.
  static constexpr int GRIP_NONE = -1;
  static constexpr int GRIP_FIRST = 1;
  static constexpr int GRIP_SECOND = 2;
  // Bit of the keep-out flag word that marks a plane keep-out (a cut-out of
  // the plane on the shape's conductor layer).
  static constexpr int32_t KEEPOUT_PLANE = 0x10000;

  explicit qePcbShape(qeObjCad* owner = nullptr);
  ~qePcbShape() override;

  // Shapes come from the class's slot pool: a GDSII or board file makes
  // millions of them, and the pool packs them without a heap header each
  // and frees them without the heap merging millions of neighbours.
  QE_SLOT_POOLED(qePcbShape)

  // The graphic base record, the geometry, the keep-out flag word, the
  // second value, rotation, line and fill colour, text, text height, text
  // colour and markup kind.
  void Write(qeArchive& archive) const override;
  // The same; children from QE_VERSION_GFX_CHILDREN, rotation and text
  // height as 4-byte floats before QE_VERSION_DOUBLES. Ends with
  // XUpdateBoundBox.
  void Read(qeArchive& archive) override;
  // Graphic and geometry reset, empty text, text height 0, text colour
  // 0xCC000000, no markup. Rotation, line and fill colours, the keep-out
  // flag word and the second value stay.
  void Reset() override;
  // The geometry, the rotation (folded into 0..360), then the box.
  void Transform(const qeTransform& transform) override;
  // The geometry's bounds merged with every child's box.
  void XUpdateBoundBox() override;
  void Link(qeCadPcb* board) override;
  // Base fields, geometry, keep-out flags, second value, rotation, colours,
  // text and markup kind;
  // children and attributes are not copied.
  qePcbShape* Clone() const override;
  void CopyFrom(const qePcbShape& other);

  // The geometry's point test; the inside counts when the shape has a text.
  bool HitTestPoint(const qePoint& point, double viewScale) const;
  // Geometry kinds 1 to 3 test the segment of the first two outline
  // vertices against the rectangle grown by half the stroke width; other
  // kinds use the geometry's test.
  bool HitTestRect(const qeRect& rect) const;
  bool HitTestRect(const qeRect& rect, qeContainerVector<qePoint>* scratch,
                   int32_t& scratchCount) const;
  // The grip of selected review markup under a device point (coordinates
  // truncated to whole units, 4 units around each grip), or GRIP_NONE.
  // Two-point markup answers GRIP_FIRST or GRIP_SECOND; box markup answers
  // the rectangle position code (0x11 .. 0x44, shifted left by 8 with
  // `storedCorners`, which takes the grips from the stored corners).
  int HitTestGrip(const qePoint& devicePoint, const qeTransform& toDevice,
                  bool storedCorners) const;
  // Selected and owned by a review comment.
  bool IsSelectedReviewMarkup() const;

  const qeString& GetText() const { return IExtraOrDefaults().text; }
  void SetText(const qeString& text);
  qeColor GetLineColor() const { return qeColor(IExtraOrDefaults().lineColor); }
  void SetLineColor(qeColor color);
  qeColor GetFillColor() const { return qeColor(IExtraOrDefaults().fillColor); }
  void SetFillColor(qeColor color);
  qeColor GetTextColor() const { return qeColor(IExtraOrDefaults().textColor); }
  void SetTextColor(qeColor color);
  double GetRotation() const { return IExtraOrDefaults().rotation; }
  void SetRotation(double degrees);
  double GetTextHeight() const { return IExtraOrDefaults().textHeight; }
  void SetTextHeight(double height);
  int32_t GetMarkupKind() const { return IExtraOrDefaults().markupKind; }
  void SetMarkupKind(int32_t kind);
  // The keep-out flag word: KEEPOUT_PLANE and the restriction bits the
  // format readers store.
  int32_t GetKeepoutFlags() const { return IExtraOrDefaults().keepoutFlags; }
  void SetKeepoutFlags(int32_t flags);
  int32_t GetValue2() const { return IExtraOrDefaults().value2; }
  void SetValue2(int32_t value);
  // A GDSII path with round ends (PATHTYPE 1), whose stroke the structure
  // drawing ends round where other paths end square. Held in the second
  // value, which no other reader sets, so that a saved design keeps it.
  static constexpr int32_t VALUE2_ROUND_ENDS = 1;
  bool HasRoundEnds() const { return GetValue2() == VALUE2_ROUND_ENDS; }
  void SetRoundEnds() { SetValue2(VALUE2_ROUND_ENDS); }
  // A GDSII path whose outline already runs to where its ends stop (flush
  // ends, or ends extended by the reader): its box reaches half the width
  // beside each segment only, never past the end points.
  static constexpr int32_t VALUE2_FLUSH_ENDS = 2;
  void SetFlushEnds() { SetValue2(VALUE2_FLUSH_ENDS); }
  qePcbLayer* GetLayerRef() const { return m_pLayer; }

 private:
  // The fields that only review markup, text boxes and a few formats set.
  // A board holds millions of plain shapes that leave them at these
  // defaults, so they live in a record made on the first change away from
  // them (a shape without one reads the defaults).
  struct Extra {
    double rotation = 0;
    double textHeight = 0;
    qeString text;
    uint32_t lineColor = 0;
    uint32_t fillColor = 0;
    uint32_t textColor = 0;
    int32_t markupKind = MARKUP_NONE;
    // Kept for the formats that set them; nothing here reads them but
    // HasRoundEnds.
    int32_t keepoutFlags = 0;
    int32_t value2 = 0;
  };
  static const Extra& IDefaults();
  const Extra& IExtraOrDefaults() const { return m_pExtra != nullptr ? *m_pExtra : IDefaults(); }
  // The record, made when missing.
  Extra& IExtra();

  bool ISegmentHitsRect(const qeRect& rect) const;

  std::unique_ptr<Extra> m_pExtra;
  qePcbLayer* m_pLayer = nullptr;
};

}  // namespace qeLibrary
