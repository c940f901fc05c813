#include "fonts/qeFontTextStroker.h"

#include "fonts/CFontLib.h"
#include "geometry/qeTextStroker.h"

namespace qeLibrary {

namespace {

class qeFontTextStroker : public qeTextStroker {
 public:
  int32_t StrokeText(const qeTextStrokeRequest& r, qeContainerVector<qeLine*>& strokes) const override {
    // One font library per call, as the manager it owns holds one text.
    CFontLib fonts;
    const int n = fonts.StrokeText(r.text, r.fontName, r.angle, r.mirror, r.angleMode, r.hJustify,
                                   r.vJustify, r.x, r.y, r.charWidth, r.charHeight, r.spacing);
    if (fonts.manager == nullptr) return 0;
    int32_t added = 0;
    for (int i = 0; i < n && i < fonts.manager->GetSegmentCount(); ++i) {
      const GlyphSegment& s = fonts.manager->GetSegment(i);
      strokes.Add(new qeLine(s.x1, s.y1, s.x2, s.y2));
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
