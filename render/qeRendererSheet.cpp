// Schematic sheets, selections and the origin mark on the draw state.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "model/qeSchLib.h"
#include "model/qeSchematic.h"
#include "platform/graphics.h"
#include "render/qeDisplayDB.h"
#include "render/qeSchDrawOrder.h"
#include "render/qeRenderer.h"

namespace qeLibrary {

namespace {

using namespace qeSchDraw;

// Design kind that turns on the IN_PLACE colour rule in DrawSchSheet and doubles the handle factor
// in XSchHandle.
constexpr int32_t kKindInPlace = 0x60006;

// Scheme 0 in the order of keys 0 .. 12 (9 unused): the colours printed on
// white paper.
constexpr int kPrintScheme[13][3] = {
    {0, 0, 0},   {0, 0, 0},   {0, 0, 255},   {0, 0, 173}, {128, 0, 64}, {255, 0, 255}, {255, 0, 0},
    {255, 0, 0}, {0, 64, 128}, {0, 0, 0},    {0, 0, 0},   {0, 0, 0},    {0, 0, 0}};


// The switch array has no slot for kBackground, so keys above it move down by one. Callers must
// leave kBackground out, because it would land on the slot of the key before it.
int32_t SwitchIndex(int32_t key) { return key < kBackground ? key : key - 1; }

// trunc toward zero, saturated far beyond any bitmap.
double Trunc(double v) {
  // NaN becomes 0, and infinities end at the limits below, so the many casts to int32_t in this
  // code stay defined.
  if (!(v == v)) return 0;
  return std::trunc(std::clamp(v, -1.0e9, 1.0e9));
}

}  // namespace

// Working sets of one selection drawing.
struct qeRenderer::SchSelection : qeSchSelectionWires {
  // Positions of the junction dots painted so far in this selection. The list is shared by whole
  // nets and partly copied ones, so a dot reached by both routes is painted once.
  std::vector<qePoint> drawnDots;

  bool Drawn(const qePoint& p) const {
    for (const qePoint& d : drawnDots)
      if (d.IsNear(kTolerance, p)) return true;
    return false;
  }
};

// Keys out of range and kBackground report false before the array is touched, so a caller may ask
// about such a key without indexing outside it.
bool qeRenderer::GetSheetSwitch(int32_t key) const {
  if (key < 0 || key > kProperty || key == kBackground) return false;
  return m_sheetSwitches[SwitchIndex(key)];
}

// Fills the colours and switches that the sheet drawing reads, so it has to run before the first
// object is drawn. With asConfigured every switch is on and the configured colours stay as they
// are; otherwise the print scheme, the colour mode and the layer visibility are applied.
void qeRenderer::XSheetColors(bool asConfigured) {
  qeColorMap* general = m_display != nullptr ? m_display->GetGeneralColors() : nullptr;
  for (int32_t key = 0; key <= kProperty; ++key) {
    if (key == kBackground) continue;
    m_sheetColors[key] = general != nullptr ? general->Lookup(static_cast<uint32_t>(key))
                                            : qeColor(0, 0, 0);
    if (asConfigured) {
      m_sheetSwitches[SwitchIndex(key)] = true;
      continue;
    }
    // The print colours go in before the colour mode is applied, so a grey or black-and-white mode
    // converts the print colour and not the configured one.
    if (m_whiteToGray) {
      const int* c = kPrintScheme[key];
      m_sheetColors[key] = qeColor(c[0], c[1], c[2]);
    }
    if (m_colorMode == kColorGray) m_sheetColors[key].ToGray();
    else if (m_colorMode == kColorBlackAndWhite) m_sheetColors[key].ToBlackAndWhite();
    m_sheetSwitches[SwitchIndex(key)] =
        m_display != nullptr && m_display->GetLayerVisible(static_cast<uint32_t>(key));
  }
}

// Takes bounds in design coordinates. Bounds in a symbol's own coordinates need the placement
// first, and DrawSchInstance compares those with m_pixelRect instead.
bool qeRenderer::XInView(const qeRect& bounds) const {
  return qeIsRectOverlapping(bounds, m_worldRect);
}

// ------------------------------------------------------------ sheet

void qeRenderer::XSchInstanceByKind(const qeSchInst& instance, bool selected, bool inPlaceRule) {
  // The placement is added to the design-to-pixel transform, so symbol coordinates then map to
  // pixels in one step. If it cannot be built, the instance draws nothing, its own texts and pins
  // included.
  qeTransform placed = m_toPixel;
  if (!instance.BuildPlacementTransform(placed)) return;
  const auto& c = m_sheetColors;
  if (selected) {
    DrawSchInstance(instance, placed, m_select, m_select, m_select, m_select);
  } else if (instance.symbolKind == 1) {
    DrawSchInstance(instance, placed, c[kBorder], c[kBorderProperty], c[kPin], c[kPinProperty]);
  } else if (inPlaceRule && instance.symbolKind == 2 &&
             qeString(instance.GetSymbolName()).MakeUpper() == "IN_PLACE") {
    DrawSchInstance(instance, placed, c[kNet], c[kComponentProperty], c[kPin], c[kPinProperty]);
  } else {
    DrawSchInstance(instance, placed, c[kComponent], c[kComponentProperty], c[kPin],
                    c[kPinProperty]);
  }
}

void qeRenderer::DrawSchSheet(qeSchSheet* sheet) {
  if (sheet == nullptr || m_display == nullptr || m_painter == nullptr) return;
  const qeObject* owner = sheet->GetOwner();
  // The type code is checked before the cast; a sheet without an owner, or with an owner of
  // another type, goes without the IN_PLACE rule.
  const bool inPlaceRule =
      owner != nullptr && owner->GetTypeCode() == QE_TYPE_SCHEMATIC &&
      static_cast<const qeSchematic*>(owner)->GetDesignKind() == kKindInPlace;
  // The colours and switches must be ready before the frame, which already uses the border colour.
  XSheetColors(false);
  if (const qeRect* frame = sheet->GetFrameRect(); frame != nullptr) {
    const qeColor& b = m_sheetColors[kBorder];
    DrawRectFrame(*frame, b.GetRed(), b.GetGreen(), b.GetBlue(), m_toPixel);
  }

  const std::vector<qeObjCad*> order = qeSchSheetDrawOrder(*sheet);

  const auto& c = m_sheetColors;
  // The order of the list is the stacking order: what comes later paints over what came before.
  // Objects out of view are skipped without changing it.
  for (qeObjCad* entry : order) {
    qeObjCad& object = *entry;
    if (!XInView(object.GetBoundBox())) continue;
    switch (object.GetTypeCode()) {
      case QE_TYPE_SCHINST:
        XSchInstanceByKind(static_cast<const qeSchInst&>(object), IsSelected(object), inPlaceRule);
        break;
      case QE_TYPE_SCHLABEL: {
        auto& label = static_cast<qeSchLabel&>(object);
        // A selected text is drawn even when its layer is off. Otherwise named texts follow the
        // property switch and unnamed ones the text switch.
        if (IsSelected(object)) DrawSchText(&label, m_select, m_toPixel);
        else if (HasName(label) && GetSheetSwitch(kProperty)) DrawSchText(&label, c[kProperty], m_toPixel);
        else if (!HasName(label) && GetSheetSwitch(kText)) DrawSchText(&label, c[kText], m_toPixel);
        break;
      }
      case QE_TYPE_SCHSAMENET: {
        const auto& group = static_cast<const qeSchSameNet&>(object);
        // This test comes before selection and highlighting, so a net hidden by its state stays
        // hidden even while it is selected.
        if (m_display->GetNetState(group.GetName()) == kNetHidden) break;
        if (IsSelected(object)) DrawSchSameNet(group, m_select, m_select, m_select);
        else if (IsHighlighted(object)) DrawSchSameNet(group, m_highlight, m_highlight, m_highlight);
        else DrawSchSameNet(group, c[kNet], c[kNetProperty], c[kJunction]);
        break;
      }
      case QE_TYPE_SCHSHAPE: {
        // Unlike texts, shapes obey their switch first: with the shape layer off, a selected shape
        // is not drawn either.
        if (!GetSheetSwitch(kShape)) break;
        const auto& shape = static_cast<const qeSchShape&>(object);
        const qeColor& color = IsSelected(object) ? m_select : c[kShape];
        DrawGfxShape(shape, shape.filled != 0, QE_LINE_FILLED, color, color, m_toPixel);
        break;
      }
      default:
        break;
    }
  }
}

// Two coordinate systems meet here. The symbol's shapes and texts go through `placed`, while the
// instance's own texts and its pins are already in design coordinates and go through m_toPixel.
// Mixing them up would apply the placement twice or not at all.
void qeRenderer::DrawSchInstance(const qeSchInst& instance, const qeTransform& placed,
                                 const qeColor& shapeColor, const qeColor& propertyColor,
                                 const qeColor& pinColor, const qeColor& pinPropertyColor) {
  const qeSchLib* symbol = instance.GetSymbol();
  if (symbol == nullptr || m_painter == nullptr) return;
  const bool border = instance.symbolKind == 1;
  const bool shapeOn = GetSheetSwitch(border ? kBorder : kComponent);
  const bool propertyOn = GetSheetSwitch(border ? kBorderProperty : kComponentProperty);

  // Own texts sit in design coordinates; their names replace the symbol's
  // texts of the same name whether or not they are in view.
  std::set<std::string> ownNames;
  const auto& own = instance.GetLabels();
  for (int32_t i = 0; i < own.GetCount(); ++i) {
    qeSchLabel* label = own.GetAt(i);
    if (label == nullptr) continue;
    // The name is recorded before the view test. If it were recorded after, scrolling an own text
    // out of view would bring back the symbol's text of the same name.
    if (HasName(*label)) ownNames.insert(label->GetName().GetText());
    if (!XInView(label->GetBoundBox())) continue;
    if (IsSelected(*label)) DrawSchText(label, m_select, m_toPixel);
    else if (HasName(*label) && propertyOn) DrawSchText(label, propertyColor, m_toPixel);
    else if (!HasName(*label) && shapeOn) DrawSchText(label, shapeColor, m_toPixel);
  }

  // This switch covers the symbol's texts too: unnamed ones need only it, named ones also need the
  // property switch. The pins further down do not depend on it.
  if (shapeOn) {
    const auto& shapes = symbol->GetShapes();
    for (int32_t i = 0; i < shapes.GetCount(); ++i) {
      const qeSchShape* shape = shapes.GetAt(i);
      if (shape == nullptr ||
          !qeIsRectOverlapping(placed.GetTransformedRect(shape->GetBoundBox()), m_pixelRect))
        continue;
      DrawGfxShape(*shape, shape->filled != 0, QE_LINE_FILLED, shapeColor, shapeColor, placed);
    }
    const auto& labels = symbol->GetLabels();
    for (int32_t i = 0; i < labels.GetCount(); ++i) {
      qeSchLabel* label = labels.GetAt(i);
      if (label == nullptr ||
          !qeIsRectOverlapping(placed.GetTransformedRect(label->GetBoundBox()), m_pixelRect))
        continue;
      // A named symbol text is a default: if the instance has its own text named REF, the symbol's
      // REF is left out and the two do not overprint.
      if (!HasName(*label)) DrawSchText(label, shapeColor, placed);
      else if (propertyOn && ownNames.count(label->GetName().GetText()) == 0)
        DrawSchText(label, propertyColor, placed);
    }
  }

  const auto& pins = instance.GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    const qeSchPin* pin = pins.GetAt(i);
    if (pin == nullptr) continue;
    // A selected pin is drawn even when its owner is highlighted; an unselected pin of a
    // highlighted owner is left out here.
    if (IsSelected(*pin)) DrawSchPin(*pin, m_select, m_select, m_toPixel);
    else if (!pin->IsOwnerHighlighted()) DrawSchPin(*pin, pinColor, pinPropertyColor, m_toPixel);
  }
}

// Fills a square in the painter's current colour, so callers set the colour first. They also check
// m_painter, which is used here without a test.
void qeRenderer::XSchHandle(const qePoint& position, const qeTransform& T) {
  const bool inPlace = m_schematic != nullptr && m_schematic->GetDesignKind() == kKindInPlace;
  const double f = inPlace ? 0.1 : 0.05;
  // Half the side in pixels, held to 2 .. 8 so that a handle stays visible when zoomed out and
  // small when zoomed in. With f = 0.05, a scale of 200 gives 10 / 2 = 5, while a scale of 1000
  // gives 25 and is cut to 8.
  const int32_t h = std::clamp(static_cast<int32_t>(Trunc(T.GetScaleX() * f)) / 2, 2, 8);
  const qePoint p = T.GetTransformedPoint(position);
  const int32_t x = static_cast<int32_t>(Trunc(p.x)), y = static_cast<int32_t>(Trunc(p.y));
  m_painter->FillRect(x - h, y - h, x + h, y + h);
}

void qeRenderer::DrawSchPin(const qeSchPin& pin, const qeColor& color, const qeColor& property,
                            const qeTransform& T) {
  if (m_painter == nullptr || !XInView(pin.GetBoundBox())) return;
  if (GetSheetSwitch(kPin)) {
    const qePoint a = T.GetTransformedPoint(pin.stroke.start);
    const qePoint b = T.GetTransformedPoint(pin.stroke.end);
    const int32_t x1 = static_cast<int32_t>(Trunc(a.x)), y1 = static_cast<int32_t>(Trunc(a.y));
    const int32_t x2 = static_cast<int32_t>(Trunc(b.x)), y2 = static_cast<int32_t>(Trunc(b.y));
    // A pin whose two ends fall on the same pixel draws no line; its texts and handle are still
    // handled below.
    if (x1 != x2 || y1 != y2) {
      SetPainterColor(color);
      m_painter->DrawThinLine(x1, y1, x2, y2);
    }
  }
  const auto& labels = pin.GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    qeSchLabel* label = labels.GetAt(i);
    if (label == nullptr || !XInView(label->GetBoundBox())) continue;
    if (HasName(*label) && GetSheetSwitch(kPinProperty)) DrawSchText(label, property, T);
    else if (!HasName(*label) && GetSheetSwitch(kPin)) DrawSchText(label, color, T);
  }
  // A clipboard copy shows no handles.
  if (GetSheetSwitch(kPin) && IsSelected(pin) && !m_copy) {
    // The colour is set again because drawing the texts above changes the painter's colour.
    SetPainterColor(property);
    XSchHandle(pin.position, T);
  }
}

// The passed colours are only the default for the group. A net that is itself selected or
// highlighted uses that colour for its wires, texts and dots, and selection wins over
// highlighting.
void qeRenderer::DrawSchSameNet(const qeSchSameNet& group, const qeColor& wire,
                                const qeColor& property, const qeColor& junction) {
  const auto& nets = group.GetNets();
  for (int32_t i = 0; i < nets.GetCount(); ++i) {
    const qeSchNet* net = nets.GetAt(i);
    if (net == nullptr || !XInView(net->GetBoundBox())) continue;
    if (IsSelected(*net)) DrawSchNet(*net, m_select, m_select, m_select);
    else if (IsHighlighted(*net)) DrawSchNet(*net, m_highlight, m_highlight, m_highlight);
    else DrawSchNet(*net, wire, property, junction);
  }
}

// Uses the painter's current colour, so callers set it beforehand. The thickness handed on is half
// the width in pixels, cut to a whole number: at a scale of 10 a width of 0.5 gives 2.
void qeRenderer::XSchWire(const qePoint& a, const qePoint& b, double width) {
  const qePoint p = m_toPixel.GetTransformedPoint(a);
  const qePoint q = m_toPixel.GetTransformedPoint(b);
  m_painter->DrawLine(Trunc(p.x), Trunc(p.y), Trunc(q.x), Trunc(q.y),
                      Trunc(m_toPixel.GetScaleX() * width * 0.5), QE_LINE_FILLED, QE_END_ROUND);
}

void qeRenderer::XSchDot(const qePoint& position, double size, const qeColor& color) {
  const double s = m_toPixel.GetScaleX();
  // The size is a diameter, so at a scale of 10 a dot of 0.5 gets a radius of 2 and an ellipse 4
  // pixels across. A radius that cuts down to 0 paints nothing.
  const double r = Trunc(s * size * 0.5);
  const qePoint p = m_toPixel.GetTransformedPoint(position);
  const double x = Trunc(p.x), y = Trunc(p.y);
  // A disc far outside the bitmap paints nothing; keep the box in int.
  if (r <= 0 || x + r < 0 || y + r < 0 || x - r > m_painter->GetWidth() ||
      y - r > m_painter->GetHeight() || r > 1.0e8)
    return;
  plat::Graphics g(m_painter->GetSurface(), m_painter->GetTextEngine());
  // The ellipse does not go through the painter, so the colour is passed explicitly instead of
  // being taken from SetPainterColor.
  g.FillEllipse(static_cast<int32_t>(x - r), static_cast<int32_t>(y - r),
                static_cast<int32_t>(2 * r), static_cast<int32_t>(2 * r),
                static_cast<uint8_t>(color.GetRed()), static_cast<uint8_t>(color.GetGreen()),
                static_cast<uint8_t>(color.GetBlue()));
}

void qeRenderer::DrawSchNet(const qeSchNet& net, const qeColor& wire, const qeColor& property,
                            const qeColor& junction) {
  if (m_painter == nullptr) return;
  const auto& segments = net.GetSegments();
  if (GetSheetSwitch(kNet)) {
    SetPainterColor(wire);
    // GetNext advances the iterator before the tests, so skipping a null or hidden pin still moves
    // the loop on. Each pin in view marks its position with one pixel in the wire colour.
    for (auto it = net.GetPins().GetIterator(); it.GetNode() != nullptr;) {
      const qeSchPin* pin = it.GetNext();
      if (pin == nullptr || !XInView(pin->GetBoundBox())) continue;
      const qePoint p = m_toPixel.GetTransformedPoint(pin->position);
      m_painter->BlendPixel(static_cast<int32_t>(Trunc(p.x)), static_cast<int32_t>(Trunc(p.y)));
    }
    // Selected wires last, so that they lie on top.
    for (bool selectedPass : {false, true}) {
      // The first pass keeps the wire colour set above. Setting the selection colour only at the
      // start of the second pass is enough, as nothing in between changes it.
      if (selectedPass) SetPainterColor(m_select);
      for (int32_t i = 0; i < segments.GetCount(); ++i) {
        const qeSchNetSeg* segment = segments.GetAt(i);
        if (segment == nullptr || IsSelected(*segment) != selectedPass ||
            !XInView(segment->GetBoundBox()))
          continue;
        XSchWire(segment->start, segment->end, segment->width);
      }
    }
  }
  if (GetSheetSwitch(kNetProperty)) {
    const auto& labels = net.GetLabels();
    for (int32_t i = 0; i < labels.GetCount(); ++i) {
      qeSchLabel* label = labels.GetAt(i);
      if (label == nullptr || !XInView(label->GetBoundBox())) continue;
      DrawSchText(label, IsSelected(*label) ? m_select : IsHighlighted(*label) ? m_highlight : property,
                  m_toPixel);
    }
  }
  if (GetSheetSwitch(kJunction)) {
    SetPainterColor(junction);
    const auto& dots = net.GetDots();
    for (int32_t i = 0; i < dots.GetCount(); ++i) {
      const qeSchDot* dot = dots.GetAt(i);
      if (dot != nullptr && XInView(dot->GetBoundBox())) XSchDot(dot->position, dot->diameter, junction);
    }
  }
  // Handles come last so that they lie over wires, texts and dots. They belong to the wires, so
  // none are shown when the net layer is off.
  if (!GetSheetSwitch(kNet)) return;
  const qeObject* owner = net.GetOwner();
  // The bit in the type code is tested before the owner is cast to qeObjCad, which IsSelected
  // needs. A selected net or owner gives every segment in view its handles; otherwise only the
  // selected segments get them.
  const bool marked = IsSelected(net) || (owner != nullptr && (owner->GetTypeCode() & 0x01000000u) != 0 &&
                                          IsSelected(static_cast<const qeObjCad&>(*owner)));
  SetPainterColor(m_select);
  for (int32_t i = 0; i < segments.GetCount(); ++i) {
    const qeSchNetSeg* segment = segments.GetAt(i);
    if (segment == nullptr || !XInView(segment->GetBoundBox())) continue;
    if (!IsSelected(*segment) && !marked) continue;
    XSchHandle(segment->start, m_toPixel);
    XSchHandle(segment->end, m_toPixel);
  }
}

// ------------------------------------------------------------ selection

void qeRenderer::XSelectionNet(const qeSchNet& net, SchSelection& state) {
  // The wires take the painter's current colour, so it is set before the loop. No switches are
  // asked here, because DrawSchSelection has turned all of them on.
  SetPainterColor(XSheetColor(kNet));
  const auto& segments = net.GetSegments();
  for (int32_t i = 0; i < segments.GetCount(); ++i) {
    const qeSchNetSeg* segment = segments.GetAt(i);
    if (segment != nullptr && XInView(segment->GetBoundBox()))
      XSchWire(segment->start, segment->end, segment->width);
  }
  const auto& labels = net.GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    qeSchLabel* label = labels.GetAt(i);
    if (label != nullptr && XInView(label->GetBoundBox()))
      DrawSchText(label, XSheetColor(kNetProperty), m_toPixel);
  }
  const auto& dots = net.GetDots();
  for (int32_t i = 0; i < dots.GetCount(); ++i) {
    const qeSchDot* dot = dots.GetAt(i);
    // The position is remembered as soon as the dot is accepted, so another net with a dot within
    // the tolerance of it does not paint a second disc there.
    if (dot == nullptr || !XInView(dot->GetBoundBox()) || state.Drawn(dot->position)) continue;
    state.drawnDots.push_back(dot->position);
    XSchDot(dot->position, dot->diameter, XSheetColor(kJunction));
  }
}

void qeRenderer::DrawSchSelection(const qeContainerLinear<qeObjCad*>& objects) {
  if (objects.GetCount() == 0 || m_display == nullptr || m_painter == nullptr) return;
  // All switches go on and the configured colours are kept, so a layer hidden on the sheet does
  // not remove objects from the selection drawing.
  XSheetColors(true);
  const std::vector<qeObjCad*> order = qeSchSelectionDrawOrder(objects);

  SchSelection state;
  const auto& c = m_sheetColors;
  // Objects out of view are passed over before the switch, so a wire segment outside the view is
  // not recorded for the dot count after the loop either.
  for (qeObjCad* entry : order) {
    qeObjCad& object = *entry;
    if (!XInView(object.GetBoundBox())) continue;
    switch (object.GetTypeCode()) {
      case QE_TYPE_SCHSHAPE: {
        const auto& shape = static_cast<const qeSchShape&>(object);
        DrawGfxShape(shape, shape.filled != 0, QE_LINE_FILLED, c[kShape], c[kShape], m_toPixel);
        break;
      }
      case QE_TYPE_SCHLABEL: {
        auto& label = static_cast<qeSchLabel&>(object);
        DrawSchText(&label, c[LabelKey(label)], m_toPixel);
        break;
      }
      case QE_TYPE_SCHINST:
        // Passing false for `selected` draws the instance in its ordinary colours although it
        // belongs to the selection, and the second false leaves the IN_PLACE rule out.
        XSchInstanceByKind(static_cast<const qeSchInst&>(object), false, false);
        break;
      case QE_TYPE_SCHPIN:
        DrawSchPin(static_cast<const qeSchPin&>(object), c[kPin], c[kPinProperty], m_toPixel);
        break;
      case QE_TYPE_SCHSAMENET: {
        const auto& nets = static_cast<const qeSchSameNet&>(object).GetNets();
        for (int32_t i = 0; i < nets.GetCount(); ++i)
          if (nets.GetAt(i) != nullptr) XSelectionNet(*nets.GetAt(i), state);
        break;
      }
      case QE_TYPE_SCHNET:
        XSelectionNet(static_cast<const qeSchNet&>(object), state);
        break;
      case QE_TYPE_SCHNETSEG: {
        const auto& segment = static_cast<const qeSchNetSeg&>(object);
        SetPainterColor(c[kNet]);
        XSchWire(segment.start, segment.end, segment.width);
        // Records the segment for the pass after the loop, which can judge the dots only once all
        // copied wires are known.
        state.AddWire(segment);
        break;
      }
      default:
        break;
    }
  }
  // Dots of nets copied in part: only where two copied wire ends meet.
  for (const qeSchNet* net : state.nets) {
    // Where three segments meet at a dot, copying one of them leaves a single end there and no
    // dot; copying two brings the dot back. Dots already painted with a whole net are skipped.
    const auto& dots = net->GetDots();
    for (int32_t i = 0; i < dots.GetCount(); ++i) {
      const qeSchDot* dot = dots.GetAt(i);
      if (dot == nullptr || !XInView(dot->GetBoundBox()) || state.EndCount(dot->position) < 2 ||
          state.Drawn(dot->position))
        continue;
      state.drawnDots.push_back(dot->position);
      XSchDot(dot->position, dot->diameter, c[kJunction]);
    }
  }
}

// ------------------------------------------------------------ origin

void qeRenderer::DrawOriginSymbol(double x, double y) {
  if (m_painter == nullptr) return;
  const qePoint p = m_toPixel.GetTransformedPoint(qePoint(x, y));
  const int32_t X = static_cast<int32_t>(Trunc(p.x)), Y = static_cast<int32_t>(Trunc(p.y));
  m_painter->SetColor(255, 255, 255);
  // Four overlapping rectangles, from narrow and tall to wide and flat, build a rounded white blob
  // that reaches 5 pixels from the centre along both axes. The sizes are in pixels, so the mark
  // does not grow with the zoom.
  m_painter->FillRect(X - 1, Y - 5, X + 1, Y + 5);
  m_painter->FillRect(X - 3, Y - 4, X + 3, Y + 4);
  m_painter->FillRect(X - 4, Y - 3, X + 4, Y + 3);
  m_painter->FillRect(X - 5, Y - 1, X + 5, Y + 1);
  // Short arms on the four axes continue from the blob's edge, at 6, 7 and 8 pixels from the
  // centre.
  for (int32_t d : {6, 7, 8}) {
    m_painter->BlendPixel(X - d, Y);
    m_painter->BlendPixel(X + d, Y);
    m_painter->BlendPixel(X, Y - d);
    m_painter->BlendPixel(X, Y + d);
  }
  m_painter->SetColor(0, 0, 0);
  // Offsets of the black pixels inside the blob: the four diagonal neighbours and two pixels along
  // each axis. The centre (0, 0) is not listed, so it stays white.
  const int32_t cross[12][2] = {{1, 1},  {-1, -1}, {1, -1}, {-1, 1}, {0, -1}, {0, -2},
                                {0, 1},  {0, 2},   {-1, 0}, {-2, 0}, {1, 0},  {2, 0}};
  for (const auto& d : cross) m_painter->BlendPixel(X + d[0], Y + d[1]);
  // The painter is left on white, not on the colour it had before, so whatever draws next has to
  // set its own colour.
  m_painter->SetColor(255, 255, 255);
}

}  // namespace qeLibrary
