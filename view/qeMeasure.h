// qeMeasure: the distance between two picked points of the design.
//
// The main frame owns one for all design views (qeViewFrame::GetMeasure).
// The view's left-button release passes each click in measure mode (tool
// mode 2); the view's overlay pass draws the rubber line and the readout
// from the state below (HasFirstPoint, GetFirstPoint, Update at the cursor,
// then GetDx/GetDy/GetDistance).
#pragma once

#include <cstdint>

#include "foundation/qeString.h"
#include "geometry/qePoint.h"

namespace qeLibrary {

class qePCBView;

class qeMeasure {
 public:
  // Lock modes: no lock (every second click starts anew), the first point
  // stays, the last point becomes the first (measurements chain).
  static constexpr int32_t LOCK_NONE = 1, LOCK_FIRST = 2, LOCK_SECOND = 3;
  // The tool mode the measure acts in.
  static constexpr int TOOL_MODE = 2;

  virtual ~qeMeasure() = default;

  // The first click stores the point and answers false; a later click
  // measures from the first point and answers true, keeping or moving the
  // first point as the lock mode says.
  bool Click(const qePoint& point);
  // Distance, |dx| and |dy| from the first point to the point.
  void Update(const qePoint& point);
  // Forgets the first point (a tool mode starts or ends).
  void Clear() { m_hasFirst = false; }

  // The view's measure click at a window point: the world point (snapped
  // to the grid when snapping is on) goes to Click; a completed
  // measurement puts its distance (FormatDistance) into the frame's status
  // text. Answers Click's result; false without a frame.
  bool ClickInView(qePCBView& view, const qePoint& pixel);
  // The distance as the status bar shows it ("%f", locale-free).
  static qeString FormatDistance(double distance);

  int32_t GetLockMode() const { return m_lockMode; }
  void SetLockMode(int32_t mode) { m_lockMode = mode; }
  bool HasFirstPoint() const { return m_hasFirst; }
  const qePoint& GetFirstPoint() const { return m_first; }
  double GetDistance() const { return m_distance; }
  double GetDx() const { return m_dx; }
  double GetDy() const { return m_dy; }

 private:
  int32_t m_lockMode = LOCK_NONE;
  qePoint m_first;
  bool m_hasFirst = false;
  double m_distance = 0;
  double m_dx = 0;
  double m_dy = 0;
};

}  // namespace qeLibrary
