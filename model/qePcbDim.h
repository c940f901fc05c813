// qePcbDim: a drawn dimension on a board. Two measured points, two
// extension lines from them, a dimension line split around the measured
// value, two arrowheads and the value as a stroke-font text with three
// decimals. The dimension keeps the geometry its layout produced; loading
// recomputes nothing.
#pragma once

#include <cstdint>

#include "geometry/qeColor.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePoint.h"
#include "model/qePcbGraphic.h"

namespace qeLibrary {

class qeTransform;

// Sizes of the layout: the gap between the drawing and the text, and the
// arrowheads' length and width, in the design's unit.
struct qeDimSizes {
  double gap = 0;
  double arrowLength = 0;
  double arrowWidth = 0;
};

class qePcbDim : public qePcbGfx {
 public:
  explicit qePcbDim(qeObjCad* owner = nullptr);
  ~qePcbDim() override;

  // The graphic base record, then each element as a presence word and its
  // record (points, arrows, the five lines in data order, text), then the
  // colour.
  void Write(qeArchive& archive) const override;
  // The same; any nonzero presence word is present; an element the
  // dimension already has is read into, others are created. Points are
  // 4-byte floats before QE_VERSION_DOUBLES. Ends with XUpdateBoundBox.
  void Read(qeArchive& archive) override;
  // Graphic reset, every element deleted, colour 0.
  void Reset() override;
  // Points, arrows, lines and text, then the box.
  void Transform(const qeTransform& transform) override;
  // The box covering every present element. A leader that is the zero line
  // (the layout's mark of "no leader") covers nothing.
  void XUpdateBoundBox() override;
  void Link(qeCadPcb* board) override;
  qePcbDim* Clone() const override;
  // Base fields; each element the other has replaces this one's (copies);
  // elements the other lacks stay; then the colour.
  void CopyFrom(const qePcbDim& other);

  // True when any of the ten elements is missing; the layout and the tools
  // leave such a dimension alone.
  bool IsIncomplete() const;

  // Lays the dimension out from the measured points and the cursor
  // position. Angle 0 or 180 measures along y, 90 or 270 along x, any other
  // angle the aligned distance. Nothing happens to an incomplete dimension.
  void Layout(double x1, double y1, double x2, double y2, double px, double py, double angle,
              const qeDimSizes& sizes);
  void Layout(double x1, double y1, double x2, double y2, double px, double py, double angle,
              double gap, double arrowLength, double arrowWidth) {
    Layout(x1, y1, x2, y2, px, py, angle, qeDimSizes{gap, arrowLength, arrowWidth});
  }

  // Stroke width of both arrows, the dimension and extension lines and the
  // text; the leader keeps its width.
  void SetLineWidth(double width);

  // In the box, and on the text, on a measured point, on one of the lines
  // (minimum hit width with `minimumWidth`) or on an arrow's edge.
  bool HitTestPoint(const qePoint& point, double viewScale, bool minimumWidth) const;
  bool HitTestRect(const qeRect& rect) const;

  // Elements. Setters take ownership and delete the element they replace.
  qePoint* GetFirstPoint() const { return m_pPoint1; }
  qePoint* GetSecondPoint() const { return m_pPoint2; }
  qeGfxShape* GetFirstArrow() const { return m_pArrow1; }
  qeGfxShape* GetSecondArrow() const { return m_pArrow2; }
  qeGfxLine* GetFirstDimensionLine() const { return m_lines[DIM1]; }
  qeGfxLine* GetSecondDimensionLine() const { return m_lines[DIM2]; }
  qeGfxLine* GetFirstExtensionLine() const { return m_lines[EXT1]; }
  qeGfxLine* GetSecondExtensionLine() const { return m_lines[EXT2]; }
  qeGfxLine* GetLeader() const { return m_lines[LEADER]; }
  qeGfxLabel* GetText() const { return m_pText; }
  void SetFirstPoint(qePoint* point) { XReplace(m_pPoint1, point); }
  void SetSecondPoint(qePoint* point) { XReplace(m_pPoint2, point); }
  void SetFirstArrow(qeGfxShape* arrow) { XReplace(m_pArrow1, arrow); }
  void SetSecondArrow(qeGfxShape* arrow) { XReplace(m_pArrow2, arrow); }
  void SetFirstDimensionLine(qeGfxLine* line) { XReplace(m_lines[DIM1], line); }
  void SetSecondDimensionLine(qeGfxLine* line) { XReplace(m_lines[DIM2], line); }
  void SetFirstExtensionLine(qeGfxLine* line) { XReplace(m_lines[EXT1], line); }
  void SetSecondExtensionLine(qeGfxLine* line) { XReplace(m_lines[EXT2], line); }
  void SetLeader(qeGfxLine* line) { XReplace(m_lines[LEADER], line); }
  void SetText(qeGfxLabel* text) { XReplace(m_pText, text); }

  qeColor GetColor() const { return m_color; }
  void SetColor(qeColor color) { m_color = color; }
  qePcbLayer* GetLayerRef() const { return m_pLayer; }

 private:
  template <class T>
  static void XReplace(T*& slot, T* value) {
    if (slot == value) return;
    delete slot;
    slot = value;
  }
  void XDeleteElements();

  // Layout steps (qePcbDimLayout.cpp).
  void XLayoutAlongAxis(double x1, double y1, double y2, double px, double py,
                        const qeDimSizes& sizes, bool swapAxes);
  void XLayoutAligned(double x1, double y1, double x2, double y2, double px, double py,
                      const qeDimSizes& sizes);
  void XPlaceLeader(double gap);

  qePoint* m_pPoint1 = nullptr;
  qePoint* m_pPoint2 = nullptr;
  qeGfxShape* m_pArrow1 = nullptr;
  qeGfxShape* m_pArrow2 = nullptr;
  // The five lines in the order of the record.
  enum { DIM1, DIM2, EXT1, EXT2, LEADER, LINE_COUNT };
  qeGfxLine* m_lines[LINE_COUNT] = {};
  qeGfxLabel* m_pText = nullptr;
  qeColor m_color;
  qePcbLayer* m_pLayer = nullptr;
};

}  // namespace qeLibrary
