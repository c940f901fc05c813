/*
 * Turns the sheet a view shows, or a list of chosen objects, into SVG elements that it hands one
 * by one to its writer. Setup has to come first: it fixes the mapping from design to canvas units,
 * the two marking colours and the document head. DrawSheet or DrawSelection then loads colours and
 * switches through XReadColors, walks the objects in drawing order, drops those outside the copied
 * area and passes the rest to the drawer for their type. DrawShape and XDrawHoles share m_scratch
 * and its count, so flattened points last just until the next flattening.
 */
#include "render/qeSvgRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geometry/qeGeomFunc.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeRectClipper.h"
#include "model/qeSchLib.h"
#include "model/qeSchematic.h"
#include "render/qeDisplayDB.h"
#include "render/qeSchDrawOrder.h"
#include "render/qeRenderView.h"

namespace qeLibrary {

namespace {

using namespace qeSchDraw;

constexpr int32_t kKindBackslashBars = 0x60002;


// trunc toward zero, saturated to the int range (NaN gives 0).
double TruncPixel(double v) {
  // NaN is the one value that differs from itself, and clamp would let it through. The limits lie
  // inside the int32_t range, so a caller may cast the result; casting a larger double would be
  // undefined.
  if (!(v == v)) return 0;
  return std::trunc(std::clamp(v, -2.0e9, 2.0e9));
}

qePoint Map(const qeTransform& T, const qePoint& p) { return T.GetTransformedPoint(p); }

// Draw order: the kind's rank, then state, kept in a list of our own.
int SwapH(int j) { return j == 1 ? 4 : j == 4 ? 1 : j; }
// Codes other than the swapped pair come back unchanged, and the writer treats those as centred.
// 16 puts the text below its point and 64 above it, so the swap mirrors the text across the point.
int SwapV(int j) { return j == 16 ? 64 : j == 64 ? 16 : j; }

// Positions compared within the tolerance: the key is the point rounded to
// the tolerance grid, and a lookup tries the neighbouring cells too.
struct PointSet {
  std::set<std::pair<long long, long long>> cells;
  static std::pair<long long, long long> Cell(const qePoint& p) {
    // The clamp keeps llround defined and leaves room for the step of one cell that Contains takes
    // in either direction.
    return {std::llround(std::clamp(p.x / kTolerance, -4e18, 4e18)),
            std::llround(std::clamp(p.y / kTolerance, -4e18, 4e18))};
  }
  // Two points less than one tolerance apart on both axes fall into the same or adjoining cells,
  // so the nine lookups find them. The match reaches somewhat further: -0.4 and 1.4 tolerances
  // round to cells 0 and 1 and count as equal.
  bool Contains(const qePoint& p) const {
    auto c = Cell(p);
    for (long long dx = -1; dx <= 1; ++dx)
      for (long long dy = -1; dy <= 1; ++dy)
        if (cells.count({c.first + dx, c.second + dy}) != 0) return true;
    return false;
  }
  void Add(const qePoint& p) { cells.insert(Cell(p)); }
};

}  // namespace

// Working sets of one DrawSelection call.
struct qeSvgRenderer::Selection : qeSchSelectionWires {
  // Positions of the dots written so far. A dot can be reached through a net copied whole and
  // again in the closing pass of DrawSelection, and this set keeps it from being written twice.
  PointSet drawnDots;
};

qeSvgRenderer::qeSvgRenderer() { m_scratch.Allocate(kScratchSize); }

// ------------------------------------------------------------ set-up

void qeSvgRenderer::Setup(qeSchematic* design, const qeRenderView* view, int32_t width,
                          int32_t height, const qePoint& /*origin*/, qeTransform toCanvas) {
  m_design = design;
  m_view = view;
  m_display = view != nullptr ? view->GetDisplayDB(0) : nullptr;
  m_boost = 0;
  width = std::max(width, 0);
  height = std::max(height, 0);

  const double s = toCanvas.GetScaleX();
  // The scale is a divisor below, so zero, negative, infinite and NaN values are ruled out here.
  // XReadColors tests the flag later, which makes both entries stop before they draw.
  m_usable = std::isfinite(s) && s > 0;
  if (m_usable && s < kMinimumScale) {
    // Enough canvas units per design unit for texts and dots to keep their
    // shape, but never a canvas beyond what an int holds.
    double k = kMinimumScale / s;
    // At least 1, so that an empty canvas does not divide by zero in the next step. The longer
    // side sets the limit, because it would leave the int range first.
    const double largest = std::max(std::max(width, height), 1);
    k = std::min(k, static_cast<double>(INT_MAX) / largest);
    if (k > 1) {
      // With a scale of 20 and a canvas of 800 x 600, k is 5: the canvas becomes 4000 x 3000 and
      // the scale 100. Canvas and transform must grow by the same factor, or the copied area would
      // no longer fill the canvas.
      width = static_cast<int32_t>(std::trunc(width * k));
      height = static_cast<int32_t>(std::trunc(height * k));
      toCanvas.scaleX *= k;
      toCanvas.scaleY *= k;
      // The matrix entries and the separate scale fields describe the same mapping, and both are
      // read later: the scale for sizes and widths, the matrix for points. Changing one without
      // the other would make line widths and text sizes disagree with positions.
      for (int i : {0, 1, 2, 3, 4, 5}) toCanvas.m[i] *= k;
      m_boost = k;
    }
  }
  m_toCanvas = toCanvas;
  m_toWorld = toCanvas.GetInverse();
  m_canvasRect = qeRect(0, 0, width, height);
  // The canvas mapped back into design units. XInWorld compares bounding boxes with this
  // rectangle, so it has to be computed after the enlargement above.
  m_worldRect = m_toWorld.GetTransformedRect(m_canvasRect);

  if (m_display != nullptr) {
    const qeColorMap* general = design != nullptr ? m_display->GetGeneralColors() : nullptr;
    if (general != nullptr) {
      m_select = general->Lookup(kSelect);
      m_highlight = general->Lookup(kHighlight);
    } else {
      // Without a design or a general colour map the two marking colours come straight from the
      // display settings.
      m_display->GetColor(1, 4, m_highlight);
      m_display->GetColor(1, 3, m_select);
    }
  }

  // BeginDocument copies these texts and the transform into the head at once, so they must be set
  // before it and hold the enlarged size.
  m_writer.widthText.Format("%d", width);
  m_writer.heightText.Format("%d", height);
  m_writer.transform = qeTransform();
  m_writer.transform.Scale(m_boost);
  m_writer.BeginDocument();
}

bool qeSvgRenderer::XReadColors() {
  // Nothing has been written at this point, so a refusal leaves the document with its head alone.
  if (!m_usable || m_display == nullptr) return false;
  const qeColorMap* general = m_display->GetGeneralColors();
  if (general == nullptr) return false;
  // kProperty is the last key read here, and both member arrays have 13 entries, so it may not
  // exceed 12 unless they grow with it.
  for (int key = 0; key <= kProperty; ++key) m_colors[key] = general->Lookup(key);
  const qeColor& background = m_colors[kBackground];
  // SVG paints in document order, so the background has to be written before the first object. A
  // second call for the same document would lay another rectangle over what is already drawn; a
  // white background is left out altogether.
  if (background.GetRed() != 255 || background.GetGreen() != 255 || background.GetBlue() != 255)
    m_writer.AddBackground(&background);
  for (int key = 0; key <= kProperty; ++key)
    m_switches[key] = key != kBackground && m_display->GetLayerVisible(static_cast<uint32_t>(key));
  return true;
}

bool qeSvgRenderer::XInWorld(const qeRect& bounds) const {
  return qeIsRectOverlapping(bounds, m_worldRect);
}

// ------------------------------------------------------------ entries

void qeSvgRenderer::XDrawInstanceByKind(const qeSchInst& instance, bool selected) {
  // Starts from the canvas mapping and lets the instance add its own placement, which gives one
  // transform from symbol coordinates to the canvas. If the placement cannot be built, the
  // instance is left out.
  qeTransform placed = m_toCanvas;
  if (!instance.BuildPlacementTransform(placed)) return;
  if (selected)
    DrawInstance(instance, placed, m_select, m_select, m_select, m_select);
  else if (instance.symbolKind == 1)
    DrawInstance(instance, placed, XColor(kBorder), XColor(kBorderProperty), XColor(kPin),
                 XColor(kPinProperty));
  else
    DrawInstance(instance, placed, XColor(kComponent), XColor(kComponentProperty), XColor(kPin),
                 XColor(kPinProperty));
}

void qeSvgRenderer::DrawSheet() {
  if (m_design == nullptr || m_display == nullptr) return;
  const qeSchSheet* sheet = m_design->FindSheet(m_display->GetActiveSheet());
  // The sheet is looked up first, because XReadColors may already write the background.
  if (sheet == nullptr || !XReadColors()) return;

  const std::vector<qeObjCad*> order = qeSchSheetDrawOrder(*sheet);

  for (qeObjCad* entry : order) {
    qeObjCad& object = *entry;
    if (!XInWorld(object.GetBoundBox())) continue;
    switch (object.GetTypeCode()) {
      case QE_TYPE_SCHINST:
        XDrawInstanceByKind(static_cast<qeSchInst&>(object), IsSelected(object));
        break;
      case QE_TYPE_SCHLABEL: {
        const auto& label = static_cast<const qeSchLabel&>(object);
        // A selected text is drawn whatever its switch says. The switches decide just for
        // unselected texts: kProperty for those with a name, kText for those without.
        if (IsSelected(object)) DrawLabel(label, m_select, m_toCanvas);
        else if (HasName(label) && XSwitch(kProperty)) DrawLabel(label, XColor(kProperty), m_toCanvas);
        else if (!HasName(label) && XSwitch(kText)) DrawLabel(label, XColor(kText), m_toCanvas);
        break;
      }
      case QE_TYPE_SCHSAMENET: {
        const auto& group = static_cast<const qeSchSameNet&>(object);
        // A hidden net is left out even when it is selected, since this test comes before the
        // choice of colour.
        if (m_display->GetNetState(group.GetName()) == kNetHidden) break;
        if (IsSelected(object)) DrawSameNet(group, m_select, m_select, m_select);
        else if (IsHighlighted(object)) DrawSameNet(group, m_highlight, m_highlight, m_highlight);
        else DrawSameNet(group, XColor(kNet), XColor(kNetProperty), XColor(kJunction));
        break;
      }
      case QE_TYPE_SCHSHAPE: {
        // Unlike for texts, the switch comes first here, so a selected shape is left out too when
        // shapes are switched off.
        if (!XSwitch(kShape)) break;
        const auto& shape = static_cast<const qeSchShape&>(object);
        const qeColor& c = IsSelected(object) ? m_select : XColor(kShape);
        DrawShape(shape, shape.filled != 0, c, c, m_toCanvas);
        break;
      }
      default:
        break;
    }
  }
}

void qeSvgRenderer::DrawSelection(const qeContainerLinear<qeObjCad*>* objects) {
  // XReadColors stands last because it can write the background; with no list or an empty one the
  // document keeps just its head.
  if (objects == nullptr || objects->GetCount() == 0 || m_display == nullptr || !XReadColors())
    return;
  const std::vector<qeObjCad*> order = qeSchSelectionDrawOrder(*objects);

  Selection state;
  for (qeObjCad* entry : order) {
    qeObjCad& object = *entry;
    if (!XInWorld(object.GetBoundBox())) continue;
    switch (object.GetTypeCode()) {
      case QE_TYPE_SCHINST:
        // Passing false keeps the normal colours: everything in this list is selected, and the
        // copy should not show the marking colour.
        XDrawInstanceByKind(static_cast<qeSchInst&>(object), false);
        break;
      case QE_TYPE_SCHPIN:
        DrawPin(static_cast<const qeSchPin&>(object), XColor(kPin), XColor(kPinProperty),
                m_toCanvas);
        break;
      case QE_TYPE_SCHLABEL: {
        const auto& label = static_cast<const qeSchLabel&>(object);
        DrawLabel(label, XColor(LabelKey(label)), m_toCanvas);
        break;
      }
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
        const double s = m_toCanvas.GetScaleX();
        const qePoint a = Map(m_toCanvas, segment.start);
        const qePoint b = Map(m_toCanvas, segment.end);
        // The stroke is half the wire's width, truncated. At scale 100 a width of 0.05 gives 2.5
        // and so 2, while 0.01 gives 0; the writer then leaves the width out and SVG's default of
        // 1 applies.
        m_writer.AddLine(a.x, a.y, b.x, b.y, &XColor(kNet), &XColor(kNet),
                         TruncPixel(s * segment.width * 0.5));
        // Single segments are recorded so that the pass after the loop can count the wire ends at
        // each dot. It has to run after the loop, when all copied segments are known.
        state.AddWire(segment);
        break;
      }
      case QE_TYPE_SCHSHAPE: {
        const auto& shape = static_cast<const qeSchShape&>(object);
        DrawShape(shape, shape.filled != 0, XColor(kShape), XColor(kShape), m_toCanvas);
        break;
      }
      default:
        break;
    }
  }

  // A dot of a net that was not copied whole marks where copied wires meet:
  // it is drawn only where at least two copied segment ends lie.
  if (!XSwitch(kJunction)) return;
  for (const qeSchNet* net : state.nets) {
    const auto& dots = net->GetDots();
    for (int32_t i = 0; i < dots.GetCount(); ++i) {
      const qeSchDot* dot = dots.GetAt(i);
      if (dot == nullptr || !XInWorld(dot->GetBoundBox())) continue;
      if (state.EndCount(dot->position) >= 2) XSelectionDot(dot->position, dot->diameter, state);
    }
  }
}

// A copied net: wires, texts and dots in the net colours, no switches; a dot
// already drawn in this copy is not drawn again.
void qeSvgRenderer::XSelectionNet(const qeSchNet& net, Selection& state) {
  const double s = m_toCanvas.GetScaleX();
  const auto& segments = net.GetSegments();
  for (int32_t i = 0; i < segments.GetCount(); ++i) {
    const qeSchNetSeg* segment = segments.GetAt(i);
    if (segment == nullptr || !XInWorld(segment->GetBoundBox())) continue;
    const qePoint a = Map(m_toCanvas, segment->start);
    const qePoint b = Map(m_toCanvas, segment->end);
    m_writer.AddLine(a.x, a.y, b.x, b.y, &XColor(kNet), &XColor(kNet),
                     TruncPixel(s * segment->width * 0.5));
  }
  const auto& labels = net.GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    const qeSchLabel* label = labels.GetAt(i);
    if (label != nullptr && XInWorld(label->GetBoundBox()))
      DrawLabel(*label, XColor(kNetProperty), m_toCanvas);
  }
  const auto& dots = net.GetDots();
  for (int32_t i = 0; i < dots.GetCount(); ++i) {
    const qeSchDot* dot = dots.GetAt(i);
    if (dot != nullptr && XInWorld(dot->GetBoundBox()))
      XSelectionDot(dot->position, dot->diameter, state);
  }
}

void qeSvgRenderer::XSelectionDot(const qePoint& position, double size, Selection& state) {
  // Marked as drawn by position rather than by object, so two dots on the same spot give one
  // circle.
  if (state.drawnDots.Contains(position)) return;
  state.drawnDots.Add(position);
  const qePoint c = Map(m_toCanvas, position);
  const double s = m_toCanvas.GetScaleX();
  // The radius is 0.3 of the diameter, truncated to whole units: at scale 100 a diameter of 0.125
  // gives 3.75 and so 3. DrawNet uses the same factor but keeps the fraction.
  m_writer.AddCircle(TruncPixel(c.x), TruncPixel(c.y), TruncPixel(s * size * 0.3),
                     &XColor(kJunction), &XColor(kJunction), 0);
}

// ------------------------------------------------------------ drawers

void qeSvgRenderer::DrawInstance(const qeSchInst& instance, const qeTransform& placed,
                                 const qeColor& shapeColor, const qeColor& propertyColor,
                                 const qeColor& pinColor, const qeColor& pinPropertyColor) {
  const qeSchLib* symbol = instance.GetSymbol();
  if (symbol == nullptr) return;
  const bool border = instance.symbolKind == 1;
  const bool shapeOn = XSwitch(border ? kBorder : kComponent);
  const bool propertyOn = XSwitch(border ? kBorderProperty : kComponentProperty);

  // The instance's own texts are placed in design coordinates; their names
  // replace the symbol's texts of the same name, in view or not.
  std::set<std::string> ownNames;
  const auto& own = instance.GetLabels();
  for (int32_t i = 0; i < own.GetCount(); ++i) {
    const qeSchLabel* label = own.GetAt(i);
    if (label == nullptr) continue;
    // The name is recorded before the view test. Otherwise an own text outside the copied area
    // would let the symbol's text of that name appear in its place.
    if (HasName(*label)) ownNames.insert(label->GetName().GetText());
    if (!XInWorld(label->GetBoundBox())) continue;
    if (HasName(*label) && propertyOn) DrawLabel(*label, propertyColor, m_toCanvas);
    else if (!HasName(*label) && shapeOn) DrawLabel(*label, shapeColor, m_toCanvas);
  }

  // Symbol shapes and texts lie in symbol coordinates and go through placed, whereas the
  // instance's own texts and its pins go through m_toCanvas. The symbol's named texts need both
  // switches, the instance's own named texts just the property switch.
  if (shapeOn) {
    const auto& shapes = symbol->GetShapes();
    for (int32_t i = 0; i < shapes.GetCount(); ++i)
      if (shapes.GetAt(i) != nullptr)
        DrawShape(*shapes.GetAt(i), shapes.GetAt(i)->filled != 0, shapeColor, shapeColor, placed);
    const auto& labels = symbol->GetLabels();
    for (int32_t i = 0; i < labels.GetCount(); ++i) {
      const qeSchLabel* label = labels.GetAt(i);
      if (label == nullptr) continue;
      // No XInWorld test here: the text's box is in symbol coordinates and cannot be compared with
      // m_worldRect, which is in design coordinates.
      if (!HasName(*label)) DrawLabel(*label, shapeColor, placed);
      else if (propertyOn && ownNames.count(label->GetName().GetText()) == 0)
        DrawLabel(*label, propertyColor, placed);
    }
  }

  const auto& pins = instance.GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i) {
    const qeSchPin* pin = pins.GetAt(i);
    if (pin != nullptr && !pin->IsOwnerHighlighted())
      DrawPin(*pin, pinColor, pinPropertyColor, m_toCanvas);
  }
}

void qeSvgRenderer::DrawPin(const qeSchPin& pin, const qeColor& color, const qeColor& property,
                            const qeTransform& T) {
  if (!XInWorld(pin.GetBoundBox())) return;
  if (XSwitch(kPin)) {
    const qePoint a = Map(T, pin.stroke.start);
    const qePoint b = Map(T, pin.stroke.end);
    // A stroke without length is left out, because the writer gives lines square caps and those
    // would show as a small block.
    if (a.x != b.x || a.y != b.y) m_writer.AddLine(a.x, a.y, b.x, b.y, &color, &color, 0);
  }
  const auto& labels = pin.GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) {
    const qeSchLabel* label = labels.GetAt(i);
    if (label == nullptr || !XInWorld(label->GetBoundBox())) continue;
    if (HasName(*label) && XSwitch(kPinProperty)) DrawLabel(*label, property, T);
    else if (!HasName(*label) && XSwitch(kPin)) DrawLabel(*label, color, T);
  }
}

void qeSvgRenderer::DrawLabel(const qeSchLabel& label, const qeColor& color,
                              const qeTransform& T) {
  if (!label.IsVisible()) return;
  const double s = T.GetScaleX();
  // At scale 100 a character height of 0.125 gives 12.5 * 0.9 - 1 = 10.25 and so font size 10.
  // Very small texts come out at 0 or below, and the writer then leaves them out.
  const double size = TruncPixel(s * label.charHeight * 0.9 - 1);
  // Folded into 0 .. 359 first, so that -180 turns like 180.
  int32_t a = static_cast<int32_t>(TruncPixel(T.angle + label.angle)) % 360;
  if (a < 0) a += 360;
  int32_t h = label.hJustify;
  int32_t v = label.vJustify;
  // Text that would stand on its head or run downwards is turned by half a circle: 180 becomes 0
  // and 270 becomes 90. Both justifications are swapped with it, so the text still covers the same
  // side of its point. The writer thus receives 0 to 90 or 271 to 359.
  if (a >= 91 && a <= 270) {
    a = (a + 180) % 360;
    h = SwapH(h);
    v = SwapV(v);
  }
  // Applied after the half turn, so the two swaps of one axis can cancel each other.
  if (label.values[2] == 1) v = SwapV(v);
  else if (label.values[2] == 2) h = SwapH(h);

  qeString text = ConvertOverbarText(label.GetLabelText());
  if (m_design != nullptr && m_design->GetDesignKind() == kKindBackslashBars) text.RemoveAll('\\');
  m_writer.AddText(text, static_cast<int32_t>(size), label.GetFontName(), h, v, nullptr, &color,
                   Map(T, label.position), a);
}

qeString qeSvgRenderer::ConvertOverbarText(const qeString& text) const {
  if (m_design == nullptr || m_design->GetDesignKind() != kKindBackslashBars) return text;
  const std::string in = text.GetText() != nullptr ? text.GetText() : "";
  std::string out;
  out.reserve(in.size() + 4);
  bool inRun = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '\\') continue;
    // A character is overlined when a backslash follows it, so one character of look-ahead
    // decides. A tilde is written where the state changes: A\B\C becomes ~AB~C. A run that lasts
    // to the end gets no closing tilde, and the writer then overlines the rest.
    const bool marked = i + 1 < in.size() && in[i + 1] == '\\';
    if (marked && !inRun) {
      out += '~';
      inRun = true;
    } else if (!marked && inRun) {
      out += '~';
      inRun = false;
    }
    out += c;
  }
  return qeString(out.c_str());
}

void qeSvgRenderer::DrawShape(const qeGfxShape& shape, bool filled, const qeColor& fill,
                              const qeColor& stroke, const qeTransform& T) {
  const double s = T.GetScaleX();
  const double sw = shape.width * s;
  const double half = shape.width / 2;
  // The visible area in the coordinates of the shape itself, taken through the inverse of T. That
  // makes the test work both for sheet shapes and for symbol shapes under a placement. The margin
  // and the line width are added so that strokes crossing the edge are kept.
  qeRect cull = T.GetInverse().GetTransformedRect(m_canvasRect);
  cull.Inflate(3, 3, 1);
  cull.Inflate(shape.width, shape.width, 0);
  auto passes = [&](const qePolygon& polygon) {
    qeRect bounds = polygon.GetBounds();
    // A stroke reaches half its width beyond the outline, so the box grows by that much before the
    // comparison.
    bounds.Inflate(half, half, 0);
    return qeIsRectOverlapping(bounds, cull);
  };
  const auto& voids = shape.GetVoids();
  const qePolygon* outline = shape.GetOutline();

  if (outline == nullptr) {
    // A line drawing: its polygons are the void list.
    for (int32_t i = 0; i < voids.GetCount(); ++i) {
      const qePolygon* polygon = voids.GetAt(i);
      if (polygon == nullptr || polygon->GetCount() == 0 || !passes(*polygon)) continue;
      if (polygon->IsCircle()) {
        // A circle is stored either as its centre alone or as three vertices with the centre in
        // the middle. The sign of r carries the direction of an arc, hence the absolute value for
        // the radius.
        const qePoint& centre = polygon->GetAt(polygon->GetCount() == 1 ? 0 : 1);
        const qePoint c = Map(T, centre);
        m_writer.AddCircle(TruncPixel(c.x), TruncPixel(c.y), std::fabs(centre.r) * s, &stroke,
                           nullptr, sw);
      } else {
        // The transform changes the points in place, so it works on a copy and the design's
        // polygon stays as it was.
        qePolygon mapped(*polygon);
        T.TransformPolygon(&mapped);
        m_writer.AddPolyline(&mapped, &stroke);
      }
    }
    return;
  }
  if (outline->GetCount() == 0 || !passes(*outline)) return;

  // An unfilled full circle: an arc whose first and last vertex coincide. SVG draws nothing for an
  // arc that ends where it starts, so this form becomes a circle element. A filled one goes on to
  // the path below, where holes can be cut.
  if (outline->GetCount() == 3 && !filled && outline->GetAt(1).IsArc() &&
      outline->GetAt(0).IsNear(kTolerance, outline->GetAt(2))) {
    const qePoint& centre = outline->GetAt(1);
    const qePoint c = Map(T, centre);
    m_writer.AddCircle(TruncPixel(c.x), TruncPixel(c.y), std::fabs(centre.r) * s, &stroke,
                       nullptr, sw);
    return;
  }

  // Two vertices enclose no area, so such an outline is stroked as an open path even when fill is
  // asked for.
  const bool closed = filled && outline->GetCount() != 2;
  qePolygon mapped(*outline);
  T.TransformPolygon(&mapped);
  if (mapped.HasArcs()) {
    // The mapping turns y over, so every arc runs the other way round.
    for (auto* node = mapped.GetPointIterator().GetNode(); node != nullptr; node = node->next)
      if (node->value.IsArc()) node->value.r = -node->value.r;
    // The outline is already in canvas units, hence the factor 1.0; XDrawHoles flattens before
    // mapping and passes the scale. BeginPath turns the points into text at once, so XDrawHoles
    // may then overwrite m_scratch.
    mapped.FlattenArcsByRadius(1.0, &m_scratch, m_scratchCount);
    m_writer.BeginPath(&m_scratch, m_scratchCount, closed);
  } else {
    m_writer.BeginPath(&mapped, closed);
  }
  // The writer refuses a path with fewer than two points or with a coordinate that is not finite.
  // Holes have nothing to be cut from in that case.
  if (!m_writer.IsPathOpen()) return;
  XDrawHoles(shape, T, cull, half, closed);
  m_writer.EndPath(&stroke, closed ? &fill : nullptr, sw);
}

void qeSvgRenderer::XDrawHoles(const qeGfxShape& shape, const qeTransform& T, const qeRect& cull,
                               double half, bool closed) {
  const double s = T.GetScaleX();
  const auto& voids = shape.GetVoids();
  for (int32_t i = 0; i < voids.GetCount(); ++i) {
    const qePolygon* hole = voids.GetAt(i);
    if (hole == nullptr || hole->GetCount() == 0) continue;
    qeRect bounds = hole->GetBounds();
    bounds.Inflate(half, half, 0);
    if (!qeIsRectOverlapping(bounds, cull)) continue;
    // Skipped when both sides are under 2 canvas units, line width included. At scale 100 a hole
    // 0.01 square with a line of 0.005 measures 1.5 and is dropped, while a slot 0.01 by 0.5
    // stays.
    if (s * bounds.GetWidth() < 2 && s * bounds.GetHeight() < 2) continue;

    if (hole->IsCircle()) {
      // Both forms of a circle, three vertices or the centre alone, become
      // the full circle about the centre.
      const qePoint& centre = hole->GetAt(hole->GetCount() == 1 ? 0 : 1);
      qeContainerVector<qePoint> circle;
      circle.Add(qePoint(centre.x - std::fabs(centre.r), centre.y));
      circle.Add(centre);
      circle.Add(qePoint(centre.x + std::fabs(centre.r), centre.y));
      for (int32_t k = 0; k < 3; ++k) T.TransformPoint(circle.GetAt(k));
      m_writer.AddSubpath(&circle, 3, true, true);
      continue;
    }
    // Circular holes are written for open outlines too; other holes need a filled outline to be
    // cut from.
    if (!closed) continue;
    hole->FlattenArcsByRadius(s, &m_scratch, m_scratchCount);
    // Clipping happens in the shape's own coordinates, where cull is given, so it has to come
    // before the points are mapped. A hole wholly inside skips it.
    if (!qeIsRectInRect(hole->GetBounds(), cull)) {
      qeRectClipper clipper(std::min(cull.x1, cull.x2), std::min(cull.y1, cull.y2),
                            cull.GetHeight(), cull.GetWidth());
      m_scratchCount = clipper.Clip(m_scratch, m_scratchCount, m_scratch);
    }
    // Fewer than two points make no subpath, which is what a hole clipped away leaves behind.
    if (m_scratchCount < 2) continue;
    for (int32_t k = 0; k < m_scratchCount; ++k) T.TransformPoint(m_scratch.GetAt(k));
    // The mapping turns y over and with it the direction of the outline; reversing the list undoes
    // that. The pointer arithmetic relies on the vector keeping its points in one block. What is
    // cut out does not depend on the direction, since EndPath asks for the even-odd rule.
    std::reverse(&m_scratch.GetAt(0), &m_scratch.GetAt(0) + m_scratchCount);
    m_writer.AddSubpath(&m_scratch, m_scratchCount, false, true);
  }
}

void qeSvgRenderer::DrawSameNet(const qeSchSameNet& group, const qeColor& wire,
                                const qeColor& property, const qeColor& junction) {
  const auto& nets = group.GetNets();
  for (int32_t i = 0; i < nets.GetCount(); ++i) {
    const qeSchNet* net = nets.GetAt(i);
    if (net == nullptr || !XInWorld(net->GetBoundBox())) continue;
    // A net's own state wins over the colours passed for the group, with selected before
    // highlighted.
    if (IsSelected(*net)) DrawNet(*net, m_select, m_select, m_select);
    else if (IsHighlighted(*net)) DrawNet(*net, m_highlight, m_highlight, m_highlight);
    else DrawNet(*net, wire, property, junction);
  }
}

void qeSvgRenderer::DrawNet(const qeSchNet& net, const qeColor& wire, const qeColor& property,
                            const qeColor& junction) {
  const double s = m_toCanvas.GetScaleX();
  const auto& segments = net.GetSegments();
  auto drawWire = [&](const qeSchNetSeg& segment, const qeColor& c) {
    const qePoint a = Map(m_toCanvas, segment.start);
    const qePoint b = Map(m_toCanvas, segment.end);
    m_writer.AddLine(a.x, a.y, b.x, b.y, &c, &c, TruncPixel(s * segment.width * 0.5));
  };
  if (XSwitch(kNet)) {
    // Selected wires last, so that they lie on top.
    for (bool selectedPass : {false, true})
      for (int32_t i = 0; i < segments.GetCount(); ++i) {
        const qeSchNetSeg* segment = segments.GetAt(i);
        if (segment == nullptr || IsSelected(*segment) != selectedPass ||
            !XInWorld(segment->GetBoundBox()))
          continue;
        drawWire(*segment, selectedPass ? m_select : wire);
      }
  }
  if (XSwitch(kNetProperty)) {
    const auto& labels = net.GetLabels();
    for (int32_t i = 0; i < labels.GetCount(); ++i) {
      const qeSchLabel* label = labels.GetAt(i);
      if (label != nullptr && XInWorld(label->GetBoundBox())) DrawLabel(*label, property, m_toCanvas);
    }
  }
  if (XSwitch(kJunction)) {
    const auto& dots = net.GetDots();
    for (int32_t i = 0; i < dots.GetCount(); ++i) {
      const qeSchDot* dot = dots.GetAt(i);
      if (dot == nullptr || !XInWorld(dot->GetBoundBox())) continue;
      const qePoint c = Map(m_toCanvas, dot->position);
      m_writer.AddCircle(TruncPixel(c.x), TruncPixel(c.y), s * dot->diameter * 0.3, &junction,
                         &junction, 0);
    }
  }
  // Handles belong to the wires, so they disappear together with them.
  if (!XSwitch(kNet)) return;
  // Selection handles on the ends of selected wires, or of every wire of a
  // selected net or of a net whose owner is selected.
  const double f = m_design != nullptr && m_design->GetDesignKind() == 0x60006 ? 0.1 : 0.05;
  // Half the side of a handle, kept between 2 and 8. At scale 100 the factor 0.05 gives 5 / 2 and
  // so 2, and 0.1 gives 5; at scale 400 the factor 0.05 gives 10, which is cut to 8.
  const double hs = std::clamp(std::trunc(TruncPixel(s * f) / 2), 2.0, 8.0);
  const qeObject* owner = net.GetOwner();
  // The type bit is tested before the cast, because an owner is known just as a qeObject and the
  // cast itself checks nothing.
  const bool netMarked = IsSelected(net) || (owner != nullptr &&
                                             (owner->GetTypeCode() & 0x01000000u) != 0 &&
                                             IsSelected(static_cast<const qeObjCad&>(*owner)));
  for (int32_t i = 0; i < segments.GetCount(); ++i) {
    const qeSchNetSeg* segment = segments.GetAt(i);
    if (segment == nullptr || !XInWorld(segment->GetBoundBox())) continue;
    if (!IsSelected(*segment) && !netMarked) continue;
    for (const qePoint* end : {&segment->start, &segment->end}) {
      const qePoint e = Map(m_toCanvas, *end);
      qeContainerVector<qePoint> quad;
      quad.Add(qePoint(e.x - hs, e.y - hs));
      quad.Add(qePoint(e.x - hs, e.y + hs));
      quad.Add(qePoint(e.x + hs, e.y + hs));
      quad.Add(qePoint(e.x + hs, e.y - hs));
      m_writer.AddQuad(&quad, &m_select, &m_select);
    }
  }
}

}  // namespace qeLibrary
