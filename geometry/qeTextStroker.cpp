/*
 * Keeps the process-wide stroker pointer and the default methods of the stroker interface. The
 * defaults form a chain: MeasureLabel calls StrokeLabelInto, which calls StrokeTextInto, which
 * calls StrokeText. An implementation must supply only StrokeText, and overriding a later link
 * also serves the defaults before it.
 */
#include "geometry/qeTextStroker.h"

#include <atomic>

namespace qeLibrary {

namespace {
// Set once at start-up and read by labels on any thread afterwards.
std::atomic<qeTextStroker*> g_stroker{nullptr};
}  // namespace

// Acquire pairs with the release in qeSetTextStroker: a thread that sees the pointer also sees the
// object as it was built before registration.
qeTextStroker* qeGetTextStroker() { return g_stroker.load(std::memory_order_acquire); }

int32_t qeTextStroker::StrokeTextInto(const qeTextStrokeRequest& request,
                                      qeContainerVector<qeStrokeSegment>& strokes) const {
  qeContainerVector<qeLine*> lines;
  StrokeText(request, lines);
  const int32_t before = strokes.GetCount();
  if (const int32_t need = before + lines.GetCount(); strokes.GetCapacity() < need) strokes.SetCapacity(need);
  // Capacity is read back after the request because the all-or-none promise rests on it.
  const bool room = strokes.GetCapacity() >= before + lines.GetCount();
  for (int32_t i = 0; i < lines.GetCount(); ++i) {
    if (qeLine* line = lines.GetAt(i)) {
      if (room) strokes.Add(qeStrokeSegment(line->start, line->end));
      // The lines belong to this method, so they are deleted even when there is no room to copy
      // them.
      delete line;
    }
  }
  return strokes.GetCount() - before;
}

int32_t qeTextStroker::StrokeLabelInto(const qeTextStrokeRequest& placement, const qeString& text,
                                       const qeString& fontName,
                                       qeContainerVector<qeStrokeSegment>& strokes) const {
  qeTextStrokeRequest request = placement;
  request.text = text;
  request.fontName = fontName;
  return StrokeTextInto(request, strokes);
}

int32_t qeTextStroker::MeasureLabel(const qeTextStrokeRequest& placement, const qeString& text,
                                    const qeString& fontName, qeStrokeCover& cover) const {
  qeContainerVector<qeStrokeSegment> strokes;
  const int32_t n = StrokeLabelInto(placement, text, fontName, strokes);
  for (int32_t i = 0; i < strokes.GetCount(); ++i) {
    const qeStrokeSegment& s = strokes.GetAt(i);
    // The cover is added to, not reset, so several texts can be measured into one rectangle.
    cover.Add(s.x1, s.y1, s.x2, s.y2);
  }
  return n;
}

void qeSetTextStroker(qeTextStroker* stroker) { g_stroker.store(stroker, std::memory_order_release); }

}  // namespace qeLibrary
