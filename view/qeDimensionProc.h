// qeDimensionProc: adds a linear dimension to a board by three clicks.
//
// The first and second click pick the measured features, snapping to the
// edges and centre lines of pads, holes, net segments and Gerber objects
// within 20 pixels of the cursor; the third places the dimension line and
// its text. The result goes on the view's drafting layer (or into the
// current review in review mode). The main frame owns one for all views
// (qeViewFrame::GetDimensionProc); it acts in tool mode 16, and in move
// mode (5) while the move tool moves a dimension through it (BeginMove).
//
// Drawing: the view's overlay pass draws GetPendingDimension (states 1 and
// 2) and, while a pick snaps, GetCandidateEdge of GetBestObject.
#pragma once

#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qeLibBoard;
class qeObjCad;
class qePCBView;
class qePcbDim;
class qeTransform;
class qeViewFrame;

class qeDimensionProc {
 public:
  // States of the three-click sequence.
  enum { STATE_NONE = 0, STATE_FIRST = 1, STATE_SECOND = 2 };
  static constexpr int TOOL_MODE = 16;
  static constexpr int32_t MIN_SIZE_STEP = 1, MAX_SIZE_STEP = 20, DEFAULT_SIZE_STEP = 10;
  // Half the side of the snap box, in pixels.
  static constexpr int32_t SNAP_BOX = 20;
  // The layer of a dimension that joins a review.
  static constexpr uint32_t REVIEW_LAYER = 0x60002000;

  qeDimensionProc();
  virtual ~qeDimensionProc();
  qeDimensionProc(const qeDimensionProc&) = delete;
  qeDimensionProc& operator=(const qeDimensionProc&) = delete;

  // Snaps the cursor (window pixels) and updates the pending dimension;
  // `keys` are the kMod* bits held (Shift in state 0 starts horizontal,
  // Alt turns object and grid snap off).
  void OnMouseMove(qeViewFrame& frame, const qePoint& pixel, uint32_t keys = 0);
  // Advances the three clicks at the last snapped point; the third commits
  // the dimension ("Success add dimension" or "Failure Add Dimension" in
  // the log) and starts anew.
  void OnClick(qeViewFrame& frame, const qePoint& pixel);
  // State 1: horizontal -> vertical -> aligned -> horizontal.
  void ToggleOrientation();
  // Back one click: 2 -> 1, 1 -> 0 (the pending dimension dropped).
  void CancelStep();
  // State 0, pending dimension deleted, fresh.
  void Reset();
  // Size step + 1 (at most 20) or - 1 (at least 1), sizes re-applied.
  void GrowSize();
  void ShrinkSize();
  // Takes over a copy of an existing dimension for the move tool (state
  // 2); false for null or an incomplete dimension.
  bool BeginMove(qePcbDim* dimension);
  // The angle folded into [0, 180) within 4e-6 of 90, or of 0.
  bool IsVertical() const;
  bool IsHorizontal() const;

  // The view goes: the tool forgets it and drops a pick made in it.
  void ForgetView(const qePCBView* view);
  // Objects of the board are deleted: the snap candidate is let go.
  void ForgetBoard(const qeLibBoard* board);

  // ---- State -------------------------------------------------------------
  int32_t GetState() const { return m_state; }
  const qePoint& GetCurrentPoint() const { return m_current; }
  double GetAngle() const { return m_angle; }
  bool IsSnapped() const { return m_snapped; }
  bool IsAligned() const { return m_aligned; }
  // Owned by the tool until committed.
  qePcbDim* GetPendingDimension() const { return m_pending; }
  qePCBView* GetView() const { return m_view; }
  qeViewFrame* GetFrame() const { return m_frame; }
  int32_t GetSizeStep() const { return m_sizeStep; }
  double GetConstructionLength() const { return m_constructionLength; }
  // The layout's gap, arrow length and arrow width.
  double GetLayoutSize(int index) const { return m_layoutSizes[index]; }
  double GetLineWidth() const { return m_lineWidth; }
  double GetTextSize() const { return m_textSize; }
  // The edge and the object of the best snap candidate of the last move.
  const qeLine& GetCandidateEdge() const { return m_candidateEdge; }
  qeObjCad* GetBestObject() const { return m_bestObject; }
  bool IsFresh() const { return m_fresh; }
  bool IsReviewMode() const { return m_reviewMode; }
  void SetReviewMode(bool on) { m_reviewMode = on; }

 private:
  struct stSnap;
  void XApplySizes();
  void XObjectSnap(qePoint& world, const qePoint& pixel);
  void XTestObject(qeObjCad* object, stSnap& snap) const;
  void XTestEdge(const qeLine& edge, qeObjCad* object, stSnap& snap) const;
  void XTestRectEdges(const qePoint& centre, double width, double height, const qeTransform& placement,
                      qeObjCad* object, stSnap& snap) const;
  void XUpdatePending(const qePoint& cursor);
  void XUpdateAtCursor();
  void XStart();
  bool XCommit();
  void XDropPending();

  int32_t m_state = STATE_NONE;
  qePoint m_current;
  double m_angle = 90;
  bool m_snapped = false;
  bool m_aligned = false;
  qePcbDim* m_pending = nullptr;
  qeViewFrame* m_frame = nullptr;
  qePCBView* m_view = nullptr;
  double m_constructionLength = 0;
  double m_layoutSizes[3] = {};
  double m_lineWidth = 0;
  double m_textSize = 0;
  int32_t m_sizeStep = DEFAULT_SIZE_STEP;
  qeLine m_candidateEdge;
  qeObjCad* m_bestObject = nullptr;
  bool m_fresh = true;
  bool m_reviewMode = false;
  qeContainerVector<qePoint> m_pointBuffer;
};

}  // namespace qeLibrary
