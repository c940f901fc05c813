// The seam through which labels have their text stroked. Geometry sits below
// the stroke-font engine, so a label cannot call it directly: the engine
// registers an implementation of this interface at start-up
// (qeRegisterFontTextStroker in fonts/qeFontTextStroker.h) and labels call
// whatever is registered. Without one, labels build no strokes.
#pragma once

#include <algorithm>
#include <cstdint>

#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qeLine.h"
#include "geometry/qeRect.h"
#include "geometry/qeStrokeSegment.h"

namespace qeLibrary {

// The rectangle of strokes merged in order, as qeRect::Merge merges them
// into an empty rectangle (an all-zero stroke adds nothing, a first one
// after an all-zero cover replaces it), with the same comparisons; inline,
// where the out-of-line Merge and Extend per stroke cost a label's load
// more than its placing. Labels measure their strokes through it, made or
// not yet made, so both give the same rectangle to the bit.
class qeStrokeCover {
 public:
  void Add(double x1, double y1, double x2, double y2) {
    const qeRect r(x1, y1, x2, y2);
    if (m_cover.IsEmpty())
      m_cover = r;
    else if (!r.IsEmpty())
      m_cover = qeRect(std::min(m_cover.GetMinX(), r.GetMinX()), std::min(m_cover.GetMinY(), r.GetMinY()),
                       std::max(m_cover.GetMaxX(), r.GetMaxX()), std::max(m_cover.GetMaxY(), r.GetMaxY()));
  }
  const qeRect& Get() const { return m_cover; }

 private:
  qeRect m_cover;
};

// What to stroke and how; angles in whole degrees, lengths in design units.
struct qeTextStrokeRequest {
  qeString text;
  qeString fontName;
  int32_t angle = 0;
  int32_t mirror = 0;      // 1: mirrored about the vertical through x
  int32_t angleMode = 3;   // 1 quarter turns, 3 as given, else kept readable
  int32_t hJustify = 2;    // 1 left, 2 centre, 4 right
  int32_t vJustify = 32;   // 16 top, 32 middle, 64 bottom
  double x = 0;
  double y = 0;
  double charWidth = 0;
  double charHeight = 0;
  double spacing = 0;
};

class qeTextStroker {
 public:
  virtual ~qeTextStroker() = default;
  // Appends one new line per stroke segment to `strokes` (the caller owns
  // them) and returns how many were appended.
  virtual int32_t StrokeText(const qeTextStrokeRequest& request,
                             qeContainerVector<qeLine*>& strokes) const = 0;
  // The same strokes appended as segments to `strokes`; returns how many
  // were appended. All or none: when the array cannot take them all
  // (reported), it keeps what it held before. Labels keep all their strokes
  // in one such array, so a stroker that writes segments directly spares
  // one allocation per stroke; this default strokes through StrokeText and
  // copies.
  virtual int32_t StrokeTextInto(const qeTextStrokeRequest& request,
                                 qeContainerVector<qeStrokeSegment>& strokes) const;
  // StrokeTextInto with the text and the font name given beside the
  // request instead of in it (the request's own two are not read): a label
  // strokes its own texts without copying them. This default copies them
  // into a request and calls StrokeTextInto.
  virtual int32_t StrokeLabelInto(const qeTextStrokeRequest& placement, const qeString& text,
                                  const qeString& fontName,
                                  qeContainerVector<qeStrokeSegment>& strokes) const;
  // How many segments StrokeLabelInto would append, their rectangle merged
  // into `cover` in their order, without keeping them. This default strokes
  // into a scratch array.
  virtual int32_t MeasureLabel(const qeTextStrokeRequest& placement, const qeString& text,
                               const qeString& fontName, qeStrokeCover& cover) const;
};

// The process-wide stroker; null until one is registered. Not owned: the
// registered object must outlive every label that strokes.
qeTextStroker* qeGetTextStroker();
void qeSetTextStroker(qeTextStroker* stroker);

}  // namespace qeLibrary
