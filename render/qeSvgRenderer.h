// qeSvgRenderer: a schematic area or selection as an SVG document, for the
// clipboard.
//
// The view makes one renderer per copy: Setup, then DrawSheet (every object
// of the current sheet in the copied area) or DrawSelection (a list of
// selected objects), then GetSvgText. The picture follows the on-screen
// drawing: the colours and switches of the view's first display settings,
// the Select and Highlight colours, texts as SVG texts in Arial with their
// placement and overbar marks, filled shapes with their holes cut.
//
// Nothing of the design is written: the draw order is sorted in a list of
// the renderer's own, so a copy may run while the design is printed.
// Missing inputs (design, sheet, display settings, colour map, symbol,
// placement) make the affected entry or object write nothing.
#pragma once

#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qeColor.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeTransform.h"
#include "render/qeSvgWriter.h"

namespace qeLibrary {

class qeDisplayDB;
class qeGfxShape;
class qeObjCad;
class qeRenderView;
class qeSchInst;
class qeSchLabel;
class qeSchNet;
class qeSchPin;
class qeSchSameNet;
class qeSchematic;

class qeSvgRenderer {
 public:
  // Points the scratch vector holds from construction on.
  static constexpr int32_t kScratchSize = 30000;
  // Canvas units per design unit below which Setup enlarges the canvas.
  static constexpr double kMinimumScale = 100.0;

  qeSvgRenderer();
  qeSvgRenderer(const qeSvgRenderer&) = delete;
  qeSvgRenderer& operator=(const qeSvgRenderer&) = delete;
  ~qeSvgRenderer() = default;

  // Prepares a canvas of width x height pixels under the world-to-canvas
  // transform (uniform scale, y turned over) and writes the document head.
  // Below 100 units per design unit, canvas and transform grow until there
  // are 100 (never beyond the int range). A scale of 0 or not finite
  // writes the head only and leaves both entries drawing nothing. The
  // origin is accepted for the view's sake and not used.
  void Setup(qeSchematic* design, const qeRenderView* view, int32_t width, int32_t height,
             const qePoint& origin, qeTransform toCanvas);
  void DrawSheet();
  void DrawSelection(const qeContainerLinear<qeObjCad*>* objects);
  // The finished document (closing tag added once).
  qeString GetSvgText() { return m_writer.GetDocument(); }

  // The overbar convention of designs of kind 0x60002 (a backslash after
  // each overlined character) turned into the writer's tilde marks; other
  // kinds unchanged.
  qeString ConvertOverbarText(const qeString& text) const;

  const qeTransform& GetTransform() const { return m_toCanvas; }
  const qeRect& GetWorldRect() const { return m_worldRect; }
  const qeRect& GetCanvasRect() const { return m_canvasRect; }
  double GetBoost() const { return m_boost; }
  const qeColor& GetSelectColor() const { return m_select; }
  const qeColor& GetHighlightColor() const { return m_highlight; }
  const qeSvgWriter& GetWriter() const { return m_writer; }

  // Single drawers, in canvas units through the writer.
  void DrawInstance(const qeSchInst& instance, const qeTransform& placed, const qeColor& shape,
                    const qeColor& property, const qeColor& pin, const qeColor& pinProperty);
  void DrawPin(const qeSchPin& pin, const qeColor& color, const qeColor& property,
               const qeTransform& T);
  void DrawLabel(const qeSchLabel& label, const qeColor& color, const qeTransform& T);
  void DrawShape(const qeGfxShape& shape, bool filled, const qeColor& fill, const qeColor& stroke,
                 const qeTransform& T);
  void DrawSameNet(const qeSchSameNet& group, const qeColor& wire, const qeColor& property,
                   const qeColor& junction);
  void DrawNet(const qeSchNet& net, const qeColor& wire, const qeColor& property,
               const qeColor& junction);

 private:
  struct Selection;

  // Reads colours 0 .. 12 and switches, writes a background that is not
  // white; false without display settings or colour map.
  bool XReadColors();
  const qeColor& XColor(int key) const { return m_colors[key]; }
  bool XSwitch(int key) const { return key >= 0 && key <= 12 && m_switches[key]; }
  bool XInWorld(const qeRect& bounds) const;
  void XDrawInstanceByKind(const qeSchInst& instance, bool selected);
  void XDrawHoles(const qeGfxShape& shape, const qeTransform& T, const qeRect& cull, double half,
                  bool closed);
  void XSelectionNet(const qeSchNet& net, Selection& state);
  void XSelectionDot(const qePoint& position, double size, Selection& state);

  qeSchematic* m_design = nullptr;
  const qeRenderView* m_view = nullptr;
  qeDisplayDB* m_display = nullptr;
  qeTransform m_toCanvas;
  qeTransform m_toWorld;
  qeContainerVector<qePoint> m_scratch;
  int32_t m_scratchCount = 0;
  qeRect m_worldRect;
  qeRect m_canvasRect;
  double m_boost = 0;
  bool m_usable = false;
  qeColor m_highlight;
  qeColor m_select;
  qeColor m_colors[13];
  bool m_switches[13] = {};
  qeSvgWriter m_writer;
};

}  // namespace qeLibrary
