// The measure tool: two clicks give the distance between their points.
#include "view/qeMeasure.h"

#include <charconv>
#include <cmath>

#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

// Overwrites the same result fields as Click but leaves the first point alone. Offsets of 3 and 4
// give a distance of 5.
void qeMeasure::Update(const qePoint& point) {
  m_dx = std::fabs(m_first.x - point.x);
  m_dy = std::fabs(m_first.y - point.y);
  m_distance = std::sqrt(m_dx * m_dx + m_dy * m_dy);
}

bool qeMeasure::Click(const qePoint& point) {
  if (!m_hasFirst) {
    m_first = point;
    m_hasFirst = true;
    return false;
  }
  m_distance = m_first.GetDistance(point);
  m_dx = std::fabs(m_first.x - point.x);
  m_dy = std::fabs(m_first.y - point.y);
  // For clicks A, B, C: LOCK_SECOND measures AB then BC, LOCK_FIRST measures AB then AC, and no
  // lock makes C a new first point.
  if (m_lockMode == LOCK_SECOND)
    m_first = point;
  else if (m_lockMode != LOCK_FIRST)
    m_hasFirst = false;
  return true;
}

bool qeMeasure::ClickInView(qePCBView& view, const qePoint& pixel) {
  qeViewFrame* frame = view.GetFrame();
  if (frame == nullptr) return false;
  qePoint world = view.ToWorld(pixel);
  // Snapping comes before Click, so both the stored and the measured point are snapped.
  if (view.IsSnapEnabled()) world = view.SnapToGrid(world, false);
  if (!Click(world)) return false;
  frame->SetStatusText(FormatDistance(m_distance));
  return true;
}

qeString qeMeasure::FormatDistance(double distance) {
  char text[400];
  // to_chars writes no terminator, so one byte is held back for it.
  const auto result = std::to_chars(text, text + sizeof(text) - 1, distance, std::chars_format::fixed, 6);
  *result.ptr = '\0';
  return qeString(result.ec == std::errc() ? text : "0.000000");
}

}  // namespace qeLibrary
