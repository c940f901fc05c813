// The overlays the tools draw over the layer image, called by the paint in
// their fixed order. The tools that own them (guides, reviews, routing,
// compare marks, rubber band, measure, zoom area, dimension and move
// feedback, highlight sweep, cursor cross) fill them in; until then they
// draw nothing.
#include "view/qePCBView.h"

namespace qeLibrary {

void qePCBView::DrawGuides(qeRenderer&) {}
void qePCBView::DrawReviewOverlay(qeRenderer&) {}
void qePCBView::DrawRoutingPreview(qeRenderer&) {}
void qePCBView::DrawCompareOverlay(qeRenderer&) {}
void qePCBView::DrawRubberBand(qePainterDC&) {}
void qePCBView::DrawMeasureOverlay(qePainterDC&) {}
void qePCBView::DrawZoomAreaOverlay(qePainterDC&) {}
void qePCBView::DrawDimensionOverlay(qeRenderer&, int32_t, int32_t) {}
void qePCBView::DrawMoveGhosts(qeRenderer&, bool, int32_t) {}
void qePCBView::DrawHighlightSweep(qePainterDC&) {}
void qePCBView::DrawCursorCross(qePainterDC&, int32_t, int32_t, int32_t) {}

}  // namespace qeLibrary
