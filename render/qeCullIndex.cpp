// Packed boxes of the visible objects and the scan of a world rectangle.
#include "render/qeCullIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "model/qeCadPcb.h"
#include "render/qeDisplayDB.h"

namespace qeLibrary {

namespace {

// The largest float not above the value, and the smallest not below it;
// values past the float range go to the range's end or to infinity on the
// side that keeps them covered, and NaN stays NaN.
float FloatDown(double value) {
  if (!(value < static_cast<double>(std::numeric_limits<float>::max())))
    return value != value ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::max();
  if (value < -static_cast<double>(std::numeric_limits<float>::max())) return -std::numeric_limits<float>::infinity();
  const float f = static_cast<float>(value);
  if (!(static_cast<double>(f) > value)) return f;
  // One float step down, by its bits (a library call per box otherwise):
  // a positive float's pattern counts down, a negative one's up, and below
  // zero lies the least negative subnormal.
  if (f == 0) return -std::numeric_limits<float>::denorm_min();
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  bits = f > 0 ? bits - 1 : bits + 1;
  float down = 0;
  std::memcpy(&down, &bits, sizeof down);
  return down;
}

float FloatUp(double value) { return -FloatDown(-value); }

}  // namespace

void qeCullIndex::Build(const qeDisplayDB& display) {
  Prepare(display);
  PackRange(0, m_count);
}

void qeCullIndex::Prepare(const qeDisplayDB& display) {
  const qeContainerVector<qeCadPcb*>& objects = display.GetVisibleObjects();
  const int32_t count = objects.GetCount();
  m_boxes.resize(static_cast<size_t>(std::max(count, 0)));
  m_objects = &objects;
  m_source = &display;
  m_serial = display.GetVisibleObjectsSerial();
  m_count = std::max(count, 0);
}

void qeCullIndex::PackRange(int32_t from, int32_t to) {
  if (m_objects == nullptr) return;
  from = std::max(from, 0);
  to = std::min(to, m_count);
  // A NaN corner fails every comparison: the box meets nothing, as the
  // walk's overlap test fails for an object with such a box.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int32_t i = from; i < to; ++i) {
    const qeCadPcb* object = m_objects->GetAt(i);
    Box& box = m_boxes[static_cast<size_t>(i)];
    if (object == nullptr) {
      box = {nan, nan, nan, nan};
      continue;
    }
    // The min and max of each pair as the walk's overlap test takes them.
    const qeRect& r = object->GetBoundBox();
    box = {FloatDown(std::min(r.x1, r.x2)), FloatDown(std::min(r.y1, r.y2)), FloatUp(std::max(r.x1, r.x2)),
           FloatUp(std::max(r.y1, r.y2))};
  }
}

bool qeCullIndex::IsFor(const qeDisplayDB& display) const {
  return m_source == &display && m_serial == display.GetVisibleObjectsSerial() &&
         m_count == display.GetVisibleObjects().GetCount();
}

void qeCullIndex::Reset() {
  m_objects = nullptr;
  m_source = nullptr;
  m_serial = 0;
  m_count = 0;
  m_boxes.clear();
}

void qeCullIndex::Find(const qeRect& rect, std::vector<int32_t>& indices) const {
  indices.clear();
  const double x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
  const double y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
  const Box* boxes = m_boxes.data();
  for (int32_t i = 0; i < m_count; ++i) {
    const Box& b = boxes[i];
    if (b.x1 <= x2 && x1 <= b.x2 && b.y1 <= y2 && y1 <= b.y2) indices.push_back(i);
  }
}

}  // namespace qeLibrary
