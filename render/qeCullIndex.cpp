// Packed boxes of the visible objects and the scan of a world rectangle.
#include "render/qeCullIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <typeinfo>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "geometry/qeVertexList.h"
#include "model/qeCadPcb.h"
#include "model/qeInstComp.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicLabel.h"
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

// Packs the entry's head and, for a label without children of its own, its
// strokes (any other is drawn from the object).
void PackLabel(const void* entry, const qePcbGfx* gfx, std::vector<qePackedPathPoint>& chunk) {
  qePackedLabelHead head{};
  head.label = entry;
  const size_t at = chunk.size();
  chunk.resize(at + 2);
  if (gfx != nullptr && gfx->GetTypeCode() == QE_TYPE_PCBLABEL && gfx->GetChildCount() == 0) {
    const auto* label = static_cast<const qePcbLabel*>(gfx);
    const qeContainerVector<qeStrokeSegment>& strokes = label->GetStrokes();
    head.packed = 1;
    head.strokeWidth = label->strokeWidth;
    head.visible = label->visible;
    // A stroke starting where the one before ended, to the bit, continues
    // its run.
    size_t run = 0;
    for (int32_t i = 0; i < strokes.GetCount(); ++i) {
      const qeStrokeSegment& s = strokes.GetAt(i);
      const bool joins = i > 0 && std::memcmp(&strokes.GetAt(i - 1).x2, &s.x1, 2 * sizeof(double)) == 0;
      if (!joins) {
        run = chunk.size();
        chunk.push_back({0, 0});
        chunk.push_back({s.x1, s.y1});
        chunk[run].x += 1;
      }
      chunk.push_back({s.x2, s.y2});
      chunk[run].x += 1;
    }
    head.entries = static_cast<int32_t>(chunk.size() - at - 2);
  }
  std::memcpy(&chunk[at], &head, sizeof head);
}

}  // namespace

void qeCullIndex::Build(const qeDisplayDB& display) {
  Prepare(display);
  PackRange(0, m_count);
  ReleaseUnusedTables();
}

void qeCullIndex::ReleaseUnusedTables() {
  if (m_chunks.empty()) std::vector<const qePackedPathPoint*>().swap(m_paths);
  if (m_labelChunks.empty()) std::vector<const qePackedPathPoint*>().swap(m_labels);
}

void qeCullIndex::Prepare(const qeDisplayDB& display) {
  const double inf = std::numeric_limits<double>::infinity();
  Prepare(display, qeRect(-inf, -inf, inf, inf));
}

void qeCullIndex::Prepare(const qeDisplayDB& display, const qeRect& pathArea) {
  m_pathArea = {FloatDown(std::min(pathArea.x1, pathArea.x2)), FloatDown(std::min(pathArea.y1, pathArea.y2)),
                FloatUp(std::max(pathArea.x1, pathArea.x2)), FloatUp(std::max(pathArea.y1, pathArea.y2))};
  const qeContainerVector<qeCadPcb*>& objects = display.GetVisibleObjects();
  const int32_t count = objects.GetCount();
  m_boxes.resize(static_cast<size_t>(std::max(count, 0)));
  m_paths.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
  m_chunks.clear();
  m_labels.assign(m_packLabels ? static_cast<size_t>(std::max(count, 0)) : 0, nullptr);
  m_labelChunks.clear();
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
  auto chunk = std::make_unique<std::vector<qePackedPathPoint>>();
  // Where each trace's path starts in the chunk, plus one (0: none), until
  // the chunk has stopped growing.
  std::vector<int32_t> starts(static_cast<size_t>(std::max(to - from, 0)), 0);
  const bool labels = !m_labels.empty();
  auto labelChunk = std::make_unique<std::vector<qePackedPathPoint>>();
  std::vector<int32_t> labelStarts(labels ? starts.size() : 0, 0);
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
    const Box& a = m_pathArea;
    if (!(box.x1 <= a.x2 && a.x1 <= box.x2 && box.y1 <= a.y2 && a.y1 <= box.y2)) continue;
    const uint32_t type = object->GetTypeCode();
    if (labels && (type == QE_TYPE_PCBLABEL || type == QE_TYPE_INSTCOMP) &&
        labelChunk->size() < static_cast<size_t>(INT32_MAX / 2)) {
      labelStarts[static_cast<size_t>(i - from)] = static_cast<int32_t>(labelChunk->size()) + 1;
      if (type == QE_TYPE_PCBLABEL) {
        PackLabel(object, static_cast<const qePcbGfx*>(object), *labelChunk);
      } else {
        const qeContainerVector<qePcbGfx*>& list = static_cast<const qeInstComp*>(object)->GetLabels();
        for (int32_t k = 0; k < list.GetCount(); ++k) PackLabel(list.GetAt(k), list.GetAt(k), *labelChunk);
        PackLabel(object, nullptr, *labelChunk);
        // The end of the component's heads.
        qePackedLabelHead end = ReadLabelHead(labelChunk->data() + labelChunk->size() - 2);
        end.packed = -1;
        std::memcpy(labelChunk->data() + labelChunk->size() - 2, &end, sizeof end);
      }
      continue;
    }
    // Traces of exactly that class: the type code alone does not make an
    // object one.
    if (type != QE_TYPE_NETTRACE || typeid(*object) != typeid(qeNetTrace)) continue;
    const auto* trace = static_cast<const qeNetTrace*>(object);
    bool plain = true;
    for (const auto* node = trace->GetVertices().GetHead(); node != nullptr && plain; node = node->next)
      plain = !node->value.IsArc();
    const int32_t count = trace->GetCount();
    if (!plain || count < 2 || chunk->size() + static_cast<size_t>(count) >= static_cast<size_t>(INT32_MAX)) continue;
    const size_t head = chunk->size();
    starts[static_cast<size_t>(i - from)] = static_cast<int32_t>(head) + 1;
    chunk->push_back({trace->GetWidth(), 0});
    int32_t points = 0;
    for (const auto* node = trace->GetVertices().GetHead(); node != nullptr; node = node->next, ++points)
      chunk->push_back({node->value.x, node->value.y});
    (*chunk)[head].y = points;
  }
  // Files a range's packed runs under its objects and keeps the chunk. A
  // table given back since Prepare takes no more runs (they are drawn from
  // their objects). The chunk's array stays where it is when the chunk
  // moves into the list.
  const auto keep = [&](std::unique_ptr<std::vector<qePackedPathPoint>>& packed, const std::vector<int32_t>& at,
                        std::vector<const qePackedPathPoint*>& table,
                        std::vector<std::unique_ptr<std::vector<qePackedPathPoint>>>& kept) {
    if (packed->empty() || table.size() != static_cast<size_t>(m_count)) return;
    packed->shrink_to_fit();
    const qePackedPathPoint* base = packed->data();
    for (int32_t i = from; i < to; ++i) {
      const int32_t start = at[static_cast<size_t>(i - from)];
      if (start > 0) table[static_cast<size_t>(i)] = base + (start - 1);
    }
    const std::lock_guard<std::mutex> lock(m_chunkLock);
    kept.push_back(std::move(packed));
  };
  keep(labelChunk, labelStarts, m_labels, m_labelChunks);
  keep(chunk, starts, m_paths, m_chunks);
}

int64_t qeCullIndex::GetPathBytes() const {
  int64_t bytes = static_cast<int64_t>(m_paths.capacity() * sizeof(const qePackedPathPoint*));
  for (const auto& chunk : m_chunks) bytes += static_cast<int64_t>(chunk->capacity() * sizeof(qePackedPathPoint));
  return bytes;
}

int64_t qeCullIndex::GetLabelBytes() const {
  int64_t bytes = static_cast<int64_t>(m_labels.capacity() * sizeof(const qePackedPathPoint*));
  for (const auto& chunk : m_labelChunks) bytes += static_cast<int64_t>(chunk->capacity() * sizeof(qePackedPathPoint));
  return bytes;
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
  m_paths.clear();
  m_chunks.clear();
  m_labels.clear();
  m_labelChunks.clear();
}

void qeCullIndex::Find(const qeRect& rect, std::vector<int32_t>& indices) const {
  indices.clear();
  const double x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
  const double y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
#if defined(__SSE__)
  static_assert(sizeof(Box) == 4 * sizeof(float), "a box is loaded as four floats");
  // A float corner is at most a double bound exactly when it is at most the
  // largest float not above the bound (and at least one likewise): the
  // rectangle is taken to floats once instead of every corner to a double.
  // No packed min corner is +inf nor max corner -inf, where the two would
  // part; a NaN anywhere fails both ways.
  const float inf = std::numeric_limits<float>::infinity();
  const __m128 high = _mm_setr_ps(FloatDown(x2), FloatDown(y2), inf, inf);
  const __m128 low = _mm_setr_ps(-inf, -inf, FloatUp(x1), FloatUp(y1));
  const Box* boxes = m_boxes.data();
  // Four bits per box, set for each corner test it passes.
  const auto tests = [&](int32_t i) -> uint64_t {
    const __m128 b = _mm_loadu_ps(&boxes[i].x1);
    return static_cast<uint64_t>(_mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(b, high), _mm_cmpge_ps(b, low))));
  };
  // Sixteen boxes are tested into one word before any position is kept: in
  // a list in no spatial order a tile finds about every fourth object at
  // fit view, in no pattern a branch per box could follow.
  int32_t first = 0;
  for (; first <= m_count - 16; first += 16) {
    uint64_t all = 0;
    for (int32_t j = 0; j < 16; ++j) all |= tests(first + j) << (4 * j);
    // The lowest bit of each box's four, kept where all four are set.
    uint64_t meets = all & (all >> 1) & (all >> 2) & (all >> 3) & 0x1111111111111111ull;
    for (; meets != 0; meets &= meets - 1) indices.push_back(first + (__builtin_ctzll(meets) >> 2));
  }
  for (; first < m_count; ++first)
    if (tests(first) == 0xF) indices.push_back(first);
#else
  const Box* boxes = m_boxes.data();
  for (int32_t i = 0; i < m_count; ++i) {
    const Box& b = boxes[i];
    if (b.x1 <= x2 && x1 <= b.x2 && b.y1 <= y2 && y1 <= b.y2) indices.push_back(i);
  }
#endif
}

}  // namespace qeLibrary
