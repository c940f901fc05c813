#include "fonts/qeFontTextStroker.h"

#include <algorithm>

#include "fonts/CVectorFontMgr.h"
#include "geometry/qeTextStroker.h"

namespace qeLibrary {

namespace {

class qeFontTextStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r, qeContainerVector<qeLine*>& strokes) const override {
    return Stroke(r, strokes, [](const GlyphSegment& s) { return new qeLine(s.x1, s.y1, s.x2, s.y2); });
  }
  int32_t StrokeTextInto(const qeTextStrokeRequest& r, qeContainerVector<qeStrokeSegment>& strokes) const override {
    return StrokeLabelInto(r, r.text, r.fontName, strokes);
  }
  int32_t StrokeLabelInto(const qeTextStrokeRequest& r, const qeString& text, const qeString& fontName,
                          qeContainerVector<qeStrokeSegment>& strokes) const override {
    // The manager's bounds are not wanted here: labels measure their strokes.
    CVectorFontMgr& manager = Manager();
    const int n = manager.StrokeSegments(text, fontName, r.angle, r.mirror, r.angleMode, r.hJustify, r.vJustify,
                                         r.x, r.y, r.charWidth, r.charHeight, r.spacing);
    // All the segments in one run, written once where they lie.
    const int32_t count = std::min(n, manager.GetSegmentCount());
    qeStrokeSegment* out = count > 0 ? strokes.AddRun(count) : nullptr;
    if (out == nullptr) return 0;
    for (int32_t i = 0; i < count; ++i) {
      const GlyphSegment& s = manager.GetSegment(i);
      out[i] = qeStrokeSegment(s.x1, s.y1, s.x2, s.y2);
    }
    return count;
  }
  // The segments StrokeLabelInto would write, measured as they are laid
  // out and not kept: the manager's list would grow to the text's whole
  // stroke count and keep that room for the thread's life.
  int32_t MeasureLabel(const qeTextStrokeRequest& r, const qeString& text, const qeString& fontName,
                       qeStrokeCover& cover) const override {
    const int n = CVectorFontMgr::MeasureSegments(text, fontName, r.angle, r.mirror, r.angleMode, r.hJustify,
                                                  r.vJustify, r.x, r.y, r.charWidth, r.charHeight, r.spacing,
                                                  cover);
    return n > 0 ? n : 0;
  }

 private:
  // One manager per thread, kept between calls: its segment list keeps its
  // room, so stroking a whole board's labels allocates once rather than once
  // per label. StrokeText replaces the previous text entirely.
  static CVectorFontMgr& Manager() {
    thread_local CVectorFontMgr manager;
    return manager;
  }

  template <class T, class Make>
  static int32_t Stroke(const qeTextStrokeRequest& r, qeContainerVector<T>& strokes, Make make) {
    CVectorFontMgr& manager = Manager();
    const int n = manager.StrokeText(r.text, r.fontName, r.angle, r.mirror, r.angleMode, r.hJustify, r.vJustify, r.x,
                                     r.y, r.charWidth, r.charHeight, r.spacing);
    return Append(n, manager, strokes, make);
  }

  // Appends the manager's n segments, made into T.
  template <class T, class Make>
  static int32_t Append(int n, const CVectorFontMgr& manager, qeContainerVector<T>& strokes, Make make) {
    // Room for every new line at once rather than by repeated growth; a
    // list that cannot have it (reported) takes none of them rather than
    // part of the text.
    if (const int32_t need = strokes.GetCount() + n; n > 0 && strokes.GetCapacity() < need) {
      strokes.SetCapacity(need);
      if (strokes.GetCapacity() < need) return 0;
    }
    int32_t added = 0;
    for (int i = 0; i < n && i < manager.GetSegmentCount(); ++i) {
      strokes.Add(make(manager.GetSegment(i)));
      ++added;
    }
    return added;
  }
};

}  // namespace

void qeRegisterFontTextStroker() {
  static qeFontTextStroker stroker;
  qeSetTextStroker(&stroker);
}

}  // namespace qeLibrary
