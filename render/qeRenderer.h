// qeRenderer: the draw state of one rendering target.
//
// A draw state turns one board (or one schematic) into the pixels of one
// painter under one world-to-pixel transform. Every use is one set-up
// (Begin for a board, BeginSheet for a schematic), one pass (main,
// selection, board, sheet background or print), then the caller reads the
// painter's bitmap. The set-up rebinds board, view, display settings,
// painter and transforms; the pass reads only what the set-up stored.
//
// Painter ownership: a set-up either makes a painter of its own on the
// reference text engine (deleted by the next set-up or by Clear) or takes a
// painter supplied by the caller (never deleted here). An own painter
// blends at alpha 204; a supplied one draws opaquely.
//
// Threads: a draw state is used by one thread at a time and takes no lock;
// several states may draw at once, each into its own painter, sharing the
// design, the view and its display settings read-only. The busy flag is the
// one hand-over: the user-interface thread sets it before it starts a
// render thread, the thread clears it as its last action, and the
// user-interface thread polls it (IsBusy) before it reads the painter.
//
// Drawing reports nothing: a missing board, view, display settings or
// painter makes the affected pass or primitive draw nothing.
//
// The primitives work in design coordinates under a transform T (design to
// pixels): they cull and clip in design coordinates against the bitmap's
// area mapped back through T, flatten arcs into the point buffer and only
// then convert to pixels, through the painter's clamped and double-precision
// forms, so any zoom and any coordinate is safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeString.h"
#include "geometry/qeColor.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeTransform.h"
#include "render/qePainterDC.h"

namespace qeLibrary {

class qeCadNet;
class qeCullIndex;
class qeCadPcb;
class qeDisplayDB;
class qeInstPad;
class qeInstVia;
class qeLibStack;
class qeLibComp;
class qePcbLib;
class qeGbrLine;
class qeGfxLine;
class qeGbrShape;
class qeGfxLabel;
class qeGfxShape;
class qeInstComp;
class qeLibHole;
class qeLibPad;
class qeNetFill;
class qeNetSeg;
class qeNetSegArc;
class qeNetTie;
class qeNetTrace;
class qeLibBoard;
struct qePackedPathPoint;
class qeObjCad;
class qePcbDim;
class qePcbInst;
class qePcbReview;
class qePcbShape;
class qePolygon;
class qeRenderView;
class qeSchematic;
class qeSchInst;
class qeSchLabel;
class qeSchNet;
class qeSchPin;
class qeSchSameNet;
class qeSchSheet;

// The placed instances that enclose a filed object, outermost first. Up to
// three (a pad of a pin of a component) lie in the chain itself; a deeper
// chain takes an array of its own. An index outside the chain answers null.
class qeDrawChain {
 public:
  qeDrawChain() = default;
  qeDrawChain(const qeDrawChain&) = delete;
  qeDrawChain& operator=(const qeDrawChain&) = delete;
  ~qeDrawChain() { XRelease(); }

  int32_t GetCount() const { return m_count; }
  qePcbInst* GetAt(int32_t index) const {
    if (index < 0 || index >= m_count) return nullptr;
    return m_count <= kInline ? m_places.near[index] : m_places.far.array[index];
  }
  // Becomes a copy of the first count entries of the array.
  void Assign(qePcbInst* const* chain, int32_t count);
  void Clear() { Assign(nullptr, 0); }

 private:
  static constexpr int32_t kInline = 3;
  void XRelease();
  union Places {
    qePcbInst* near[kInline];
    struct {
      qePcbInst** array;
      int32_t capacity;
    } far;
  };
  Places m_places{};
  int32_t m_count = 0;
};

// One entry of the display lists: an object to draw, the placed instances
// that enclose it (outermost first), its colour, the key it was filed under
// and a related object its drawer needs (the component of a placement
// outline, the pin of a pad or hole; null otherwise). Packages belong to
// the display-list vectors and are deleted only by qeRenderer::Clear.
// A package is one cache line: a board files hundreds of thousands of them
// per frame, and drawing reads them all again in key order.
struct alignas(64) qeDrawPackage {
  qeObjCad* object = nullptr;
  qeObjCad* owner = nullptr;
  // The set-up numbered `setup` filed the package (0: not filed with one).
  // A transform is that set-up's transform composed with the chain, made
  // while filing (the chain's objects are at hand then) and kept by the
  // draw state, shared by the packages filed one after another under equal
  // ones (a pad and the hole of one pin). Null, the package is drawn with
  // the set-up's own transform (most objects of a board sit in no
  // placement). Valid only while the set-up and its build last.
  const qeTransform* transform = nullptr;
  // The members after the chain take the room its end leaves.
  [[no_unique_address]] qeDrawChain instances;
  uint32_t colorValue = 0;
  int32_t key = 0;
  uint32_t setup = 0;
  qeColor GetColor() const { return qeColor(colorValue); }
};
static_assert(sizeof(qeDrawPackage) == 64, "a package is one cache line");

// Where a set-up draws: a painter of the draw state's own, made on the
// reference text engine (which it draws its text with; null gives a painter
// without stamp mask and text), or a painter the caller supplies and keeps.
struct qeRenderTarget {
  static qeRenderTarget Own(plat::TextEngine* reference) { return {reference, nullptr, false}; }
  static qeRenderTarget Supplied(qePainterDC* painter) { return {nullptr, painter, true}; }
  plat::TextEngine* reference = nullptr;
  qePainterDC* painter = nullptr;
  bool supplied = false;
};

// Line types and end modes of the primitives are the painter's: QE_LINE_*
// (1 filled, 2 one-pixel centre line, 3 outline) and QE_END_* (0 round,
// 1 square).
class qeRenderer {
 public:
  // Colour modes of the print path.
  static constexpr int32_t kColorAsConfigured = 0;
  static constexpr int32_t kColorGray = 1;
  static constexpr int32_t kColorBlackAndWhite = 2;
  // Design points the point buffer holds from construction on.
  static constexpr int32_t kPointBufferSize = 30000;

  qeRenderer();
  qeRenderer(const qeRenderer&) = delete;
  qeRenderer& operator=(const qeRenderer&) = delete;
  ~qeRenderer();

  // Frees the point buffer, the own painter and every display-list package.
  // The view calls it when its window goes away and the destructor calls it
  // again: any number of calls is safe, and the state can be set up and
  // draw afterwards.
  void Clear();

  // ------------------------------------------------------------ set-up
  // Prepares drawing the board (null for none) of the view (may be null)
  // into width x height pixels; origin is the bitmap's place in the window
  // and toPixel maps design coordinates to the bitmap's pixels. Takes the
  // view's zoom, current layer, view rectangle and first display settings,
  // the special colours and the grey flags, clears the busy flag and
  // forgets any schematic of an earlier use.
  void Begin(qeLibBoard* board, const qeRenderView* view, const qeRenderTarget& target,
             int32_t width, int32_t height, const qePoint& origin, const qeTransform& toPixel);
  // The same for a schematic: the schematic is stored first, so the set-up
  // takes the schematic's special colours.
  void BeginSheet(qeSchematic* schematic, const qeRenderView* view, const qeRenderTarget& target,
                  int32_t width, int32_t height, const qePoint& origin,
                  const qeTransform& toPixel);

  // ------------------------------------------------------------ passes
  // Each pass draws only what its set-up stored and nothing without a
  // painter; the display-list, overlay, GDSII and sheet drawers are called
  // from here.
  // The layer image of a board or a schematic; run by a render thread.
  void DrawMainPass();
  // The selection, hover and highlight overlay of a board.
  void DrawSelectionPass();
  // The board's display lists, after the board area fill when asked.
  void DrawBoard(bool fillBoard);
  // The names the design view draws a board with: its visible layers (the
  // main pass), one pass over the board with the board fill first when
  // asked, and the marked objects (selected, hovered and highlighted: the
  // overlay).
  void DrawLayers() { DrawMainPass(); }
  void DrawDesign(bool fillBoard) { DrawBoard(fillBoard); }
  void DrawMarked() { DrawSelectionPass(); }
  // A schematic's layer image: the background colour, the view's grid and
  // the current sheet, which then remembers the view rectangle.
  void DrawSheetBackground();
  // The layer image of a printed page: a board's visible layers (the caller
  // limited them to the list), or the first sheet of the list that exists.
  void DrawPrintPass(const qeContainerVector<int32_t>& layersOrSheets);

  // ------------------------------------------- display lists of a board
  // Objects are filed into one list per draw-order key (type order plus
  // layer order in the layer image, plus the key base in the overlay) and
  // drawn from the highest key to the lowest, so the smallest key lies on
  // top. Lists are pools of packages kept from build to build.
  //
  // Resets the fill counts and files every visible object of the board.
  void BuildDisplayLists();
  // The layer order (per layer id of the board) and the type order.
  void BuildDrawOrder();
  // The layer drawn on top (preview layer, or the view's layer when the
  // settings bring it to the front), or -1.
  int32_t GetTopLayer() const;
  // The conductor layer number a layer belongs to; 0 when none.
  int32_t GetConductorOf(uint32_t layer) const;
  // The visible layers (ascending), their set and the alternate-pad flags.
  void BuildLayerLists();
  // The next unused package of the key's pool (1000 at first, then half as
  // many again whenever it is full), its owner cleared.
  qeDrawPackage* NewPackage(int32_t key);
  void CollectVisibleObjects(bool showHidden);
  // One object of the visible list: culled against the world rectangle and
  // filed (components and padstacks through their children).
  void CollectVisibleObject(qeCadPcb* object, bool showHidden);
  void CollectComponent(qeInstComp* component, bool showHidden);
  // The children of a library item under the current instance chain. An
  // item that is already on the chain (a footprint placing itself, directly
  // or through nested components) is not entered again.
  void CollectLibraryChildren(qeLibComp* item, bool showHidden);
  // The pads of a pin or via per visible layer, and its hole.
  void CollectPadstack(qeInstVia* instance);
  void DrawDisplayLists();
  // The board outline shapes filled in the board colour, opaque.
  void DrawBoardFill();
  // What the last build filed: the order of a layer (false when the layer
  // has none), the type order of a type code (0 for any other), the pool
  // size and fill count of a key, one package, and the keys in use from the
  // highest down (the order they are drawn in).
  bool GetLayerOrder(uint32_t layer, int32_t& key) const;
  int32_t GetTypeOrder(uint32_t type) const { return m_typeOrder.Lookup(type); }
  int32_t GetListSize(int32_t key) const;
  int32_t GetListFill(int32_t key) const { return m_displayListFill.Lookup(key); }
  const qeDrawPackage* GetPackage(int32_t key, int32_t index) const;
  void GetFilledKeys(qeContainerVector<int32_t>& keys) const;
  const qeContainerVector<uint32_t>& GetVisibleLayers() const { return m_visibleLayers; }

  // ------------------------------------------------- colours, overlay
  // The object's colour on the layer; false when it is not to be drawn
  // (its net hidden). In the layer image: net colour, layer or class
  // colour, greyed in a grey mode. In the overlay: Select, Hover or
  // Highlight by the state of the object, its owner and its net.
  bool GetObjectColor(const qeObjCad* object, int32_t layer, qeColor& color) const;
  // In the overlay: the object, its owner or its net is selected or
  // hovered. Such a plane or pour is drawn as its edge (see XDrawPackage).
  bool IsSelectedOrHovered(const qeObjCad* object) const;
  // Files one selection list, then every visible object of the nets in it.
  void CollectSelection(const qeContainerLinear<qeObjCad*>* list);
  void CollectComponentSelection(qeInstComp* component);
  void CollectNetObjects(const qeContainerMap<qeCadNet*, bool>& nets);

  // --------------------------------------------- GDSII structures
  // Walks the structure hierarchy from the board and draws shapes and
  // labels directly. A structure already on the current path is not entered
  // again, and of an array only the columns and rows that can reach the
  // bitmap are visited.
  void DrawStructures();
  void DrawStructure(const qeLibComp* structure, const qeTransform& T);
  // The colour a structure too small to draw marks its pixel with; the
  // answer for each structure and depth is kept for the rest of the pass.
  bool XSmallStructureColor(const qeLibComp* structure, int32_t depth, qeColor& color);
  bool XFindSmallStructureColor(const qeLibComp* structure, int32_t depth, qeColor& color);
  // Marks the pixel at the centre of a box too small to draw in detail.
  void XMarkSmall(const qeRect& pixelBox, const qeColor& color);
  // Whether this pass has spent the work one paint may give the hierarchy
  // (see qeRendererStructures.cpp); placements are then drawn as outlines.
  bool XStructureWorkSpent() const;
  // The outline of the box that the elements of an array cover: the first
  // element's pixel box stepped (columns - 1) u and (rows - 1) v, in the
  // colour of the structure's first shape.
  void XOutlinePlacements(const qeLibComp* target, const qeRect& first, double ux, double uy, double vx, double vy,
                          int32_t columns, int32_t rows);

  // ---------------------------------------------------- state and flags
  qePainterDC* GetPainter() const { return m_painter; }
  // Set by the user-interface thread before a render thread starts, cleared
  // by that thread when its pass ends (release); read with acquire, so a
  // clear flag means the painter's pixels are complete.
  bool IsBusy() const { return m_busy.load(std::memory_order_acquire) != 0; }
  void SetBusy(bool busy) { m_busy.store(busy ? 1 : 0, std::memory_order_release); }
  const qePoint& GetOrigin() const { return m_origin; }
  const qeTransform& GetTransform() const { return m_toPixel; }
  const qeTransform& GetInverseTransform() const { return m_toWorld; }
  // The design area the bitmap covers (normalised).
  const qeRect& GetWorldRect() const { return m_worldRect; }
  const qeRect& GetPixelRect() const { return m_pixelRect; }
  qeLibBoard* GetBoard() const { return m_board; }
  qeSchematic* GetSchematic() const { return m_schematic; }
  const qeRenderView* GetView() const { return m_view; }
  qeDisplayDB* GetDisplayDB() const { return m_display; }
  // Printing draws with a copy of the view's settings: set it after the
  // set-up.
  void SetDisplayDB(qeDisplayDB* display) { m_display = display; }
  // Packed boxes of the display database's visible objects for the filing
  // walk (null: every object is visited). The caller keeps the index, builds
  // it again after the design changed and may share it between states; an
  // index built for another list is ignored. Kept from set-up to set-up.
  void SetCullIndex(const qeCullIndex* index) { m_cullIndex = index; }
  const qeCullIndex* GetCullIndex() const { return m_cullIndex; }
  int32_t GetColorMode() const { return m_colorMode; }
  void SetColorMode(int32_t mode) { m_colorMode = mode; }
  bool IsWhiteToGray() const { return m_whiteToGray; }
  // A colour as it is put on white paper: white and the near-white shades
  // become black, other pale colours darker with their hue; others stay.
  static qeColor InkOnPaper(const qeColor& color);
  void SetWhiteToGray(bool on) { m_whiteToGray = on; }
  bool IsCopy() const { return m_copy; }
  void SetCopy(bool on) { m_copy = on; }
  bool IsOverlay() const { return m_overlay; }
  bool IsStructure() const { return m_structure; }
  double GetZoomScale() const { return m_zoom; }
  int32_t GetViewLayer() const { return m_viewLayer; }
  const qeColor& GetHighlightColor() const { return m_highlight; }
  const qeColor& GetSelectColor() const { return m_select; }
  const qeColor& GetHoverColor() const { return m_hover; }
  // The view's world rectangle at set-up, normalised with the tolerance.
  qeRect GetViewBounds() const { return qeRect(m_viewMinX, m_viewMinY, m_viewMaxX, m_viewMaxY); }
  bool IsHighlightGrey() const { return m_highlightGrey; }
  bool IsBrowserGrey() const { return m_browserGrey; }
  int32_t GetPointBufferCapacity() const { return m_points.GetCount(); }

  // ------------------------------------------------------- colour, frame
  // The painter's current colour becomes the colour's red, green and blue.
  void SetPainterColor(const qeColor& color);
  // A one-pixel frame of the world rectangle under T in the given colour;
  // the painter's colour is unchanged afterwards.
  void DrawRectFrame(const qeRect& rect, int32_t red, int32_t green, int32_t blue,
                     const qeTransform& T);

  // ---------------------------------------------------------- primitives
  // One line of the given width (design units). Nothing when both ends are
  // equal; clipped against the clip rectangle grown by the width.
  void DrawClippedLine(double x1, double y1, double x2, double y2, double width, int lineType,
                       const qeTransform& T, const qeRect& clip, int endMode);
  // A polygon path of straight and arc segments with a width, in the
  // colour; with text, the text is laid along each visible straight segment.
  // In a GDSII structure straight segments end square; `roundEnds` rounds
  // the path's two outer ends there (a path of one point becomes a dot).
  void DrawPath(const qePolygon& path, int lineType, const qeColor& color, const qeTransform& T,
                const qeString* text, double width, bool roundEnds = false);
  // The arc from start about centre (its signed radius: negative
  // clockwise) to end; ends within the tolerance make a full ring.
  void DrawArc(const qePoint& start, const qePoint& centre, const qePoint& end, int lineType,
               const qeTransform& T, double width);
  // The full circle about centre (radius |centre.r|) with a width.
  void DrawRing(int lineType, const qeTransform& T, const qePoint& centre, double width);
  // A sized shape: voids cut out of the fill (stamped) and drawn with the
  // shape's width, then the fill, then the outline.
  // `roundEnds` as for DrawPath, for the outline's stroke. An `area`'s
  // outline drawn as a centre line is closed whether or not its last point
  // repeats the first.
  void DrawGfxShape(const qeGfxShape& shape, bool filled, int lineType, const qeColor& fillColor,
                    const qeColor& lineColor, const qeTransform& T, bool roundEnds = false, bool area = false);
  // A fill's edge: its outline as a one-pixel line all the way round (a
  // hovered plane, a pour with nothing poured, fills picked by outline).
  void DrawFillEdge(const qeNetFill& fill, const qeColor& color, const qeTransform& T);
  // One-pixel lines between consecutive pixel points, and from the first to
  // the last when closed.
  void DrawPolyline(const qeIntPoint* points, int32_t count, bool closed);
  // Maps the first count design points through T into the pixel point
  // buffer, dropping repeats of the point kept before; gives the count kept
  // and their pixel bounds. Coordinates beyond the painter's limit are
  // clamped: clip to the bitmap's area first where shape matters.
  int32_t ToPixelPoints(const qeTransform& T, const qeContainerVector<qePoint>& points,
                        int32_t count, int32_t& xmin, int32_t& ymin, int32_t& xmax, int32_t& ymax);
  const qeContainerVector<qeIntPoint>& GetPixelPoints() const { return m_pixelPoints; }
  // Clips the closed run of the first count points of the point buffer to
  // the rectangle, in place; gives the new count.
  int32_t ClipPointBuffer(const qeRect& rect, int32_t count);
  qeContainerVector<qePoint>& GetPointBuffer() { return m_points; }
  // The outline of a world rectangle under the state's own transform, with
  // a pen width in design units.
  void DrawRectOutline(const qeRect& rect, double penWidth);
  // ------------------------------------------------- conductive objects
  // Drawers of the board's conductive objects, also called by the design
  // view on its overlay state for moved objects and previews. Each takes a
  // line type (QE_LINE_*), a colour and the design-to-pixel transform T.
  // Segments, arcs and Gerber draws under 2 pixels both ways cost one
  // blended pixel at their start point and get no label.
  //
  // A straight segment or guide, with its net name along it when the line
  // is at least 14 pixels wide and the display settings show net names; in
  // the overlay a selected or highlighted segment's label also names its
  // (stack-up mapped) layer.
  void DrawSegment(const qeNetSeg& segment, int lineType, const qeColor& color,
                   const qeTransform& T);
  // An arc segment; nothing when its ends meet.
  void DrawSegmentArc(const qeNetSegArc& arc, int lineType, const qeColor& color,
                      const qeTransform& T);
  // A trace's path at its width, with the net name along its segments when
  // wide enough; nothing at width 0.
  void DrawTrace(const qeNetTrace& trace, int lineType, const qeColor& color,
                 const qeTransform& T);
  // A copper fill: its net shapes with their thermal ties, its own ties and
  // its hatching, or only its outline when the settings ask for outlines.
  void DrawFill(const qeNetFill& fill, bool filled, int lineType, const qeColor& color,
                const qeTransform& T);
  // The lines of a thermal tie in the painter's current colour.
  void DrawLineSet(const qeNetTie& tie, int lineType, const qeTransform& T);
  // A Gerber draw. A round aperture's stroke drawn filled and a pixel or
  // more wide covers the pixels whose centres it covers on film.
  void DrawGerberLine(const qeGbrLine& line, int lineType, const qeColor& color,
                      const qeTransform& T);
  // A Gerber flash by its aperture's kind; nothing without an aperture or
  // an outline. Circles and rectangles are placed with the state's own
  // transform.
  void DrawGerberFlash(const qeGbrShape& flash, bool filled, int lineType, const qeColor& color,
                       const qeTransform& T);

  // ---------------------------------------------------- pads and holes
  // T maps the pad's or hole's own coordinates (origin at the padstack
  // position) to pixels; owner is the pin whose label goes with it, or null.
  // A pad under 3 x 3 pixels is one blended pixel at its origin, without
  // label.
  void DrawPad(const qeLibPad* pad, bool filled, const qeColor& color, const qeTransform& T,
               const qeObjCad* owner);
  // Holes are drawn opaque whatever the painter's alpha, which is restored
  // afterwards; a hole under 3 pixels wide is one pixel, without label.
  void DrawHole(const qeLibHole* hole, bool filled, const qeColor& color, const qeTransform& T,
                const qeObjCad* owner);
  // The pin label of a pad or hole width x height pixels, when the owner is
  // a pin and the display settings show pin labels: a 9 x 9 square at the
  // pin ("Pin Point"), or its number, name or net name in a box the size of
  // the pad; dark text on light pads, white on dark ones.
  void DrawPinLabel(const qeObjCad* owner, const qeColor& color, int32_t width, int32_t height);
  // Text centred on (x, y) in the "Segoe UI" font, height capped at 150
  // pixels; nothing for 15 pixels or less or when it does not fit the box.
  void DrawTextInBox(const qeString& text, int32_t height, int32_t x, int32_t y,
                     const qeColor& color, int32_t boxWidth, int32_t boxHeight);

  // ------------------------------------------------ board graphics
  // Drawers of shapes, labels, dimensions, reviews and component labels,
  // also called by the design view on its overlay state for moved objects,
  // previews and handles. Line types as above; a filled line type with an
  // outline type of 0 draws no outline.
  //
  // A shape by its markup kind: a text box (outline and fill by its line
  // and fill flags, then its text), an arrow or double arrow, or a plain
  // shape, which is filled whenever its fill flag asks (on GDSII designs
  // only when `filled` is set too) and never with the plane keep-out bit.
  // With a component, that component's label follows in the line colour.
  void DrawShape(const qePcbShape& shape, bool filled, int lineType, const qeColor& fillColor,
                 const qeColor& lineColor, const qeTransform& T, const qeInstComp* component);
  // The two-vertex outline of an arrow markup as a line with one head (two
  // for a double arrow), heads five widths long or 0.5 mm at width 0.
  void DrawArrowShape(const qePcbShape& shape, bool filled, int lineType, const qeColor& color,
                      const qeTransform& T);
  // The grips of a selected review markup in the select colour.
  void DrawShapeHandles(const qePcbShape& shape);
  // Text centred in the world rectangle in the "Segoe UI" font at the
  // height (design units) under the view's zoom; only from 3 to 9999
  // pixels high.
  void DrawShapeText(const qeString& text, const qeRect& rect, const qeColor& color,
                     double height);
  // The strokes of a visible label, opaque, at the label's stroke width.
  void DrawLabel(const qeGfxLabel& label, int lineType, const qeColor& color,
                 const qeTransform& T);
  // Points, arrows, lines and text of a dimension; the text with its own
  // line type.
  void DrawDimension(const qePcbDim& dimension, int lineType, int textLineType,
                     const qeColor& color, const qeTransform& T);
  // A review with its markup and replies. With followOwner, a reply draws
  // the review it answers instead. Each review is drawn at most once per
  // call, so reviews that own or answer each other in a cycle still end.
  void DrawReview(const qePcbReview& review, bool filled, int lineType, int textLineType,
                  bool followOwner);
  // The component's reference designator, part name or geometry name (as
  // the display settings choose) centred in its placement outline, along
  // the outline's longer side and shrunk to fit it.
  void DrawComponentLabel(const qeInstComp& component, const qeColor& color);
  // Whether no component label can be drawn at the set-up's zoom, whatever
  // its component: even the largest label height is too small to read.
  bool AreComponentLabelsTooSmall() const;
  // A component being moved, in one colour: its pads and (darker) holes on
  // the side it sits on, its placement outline and its label.
  void DrawComponentPreview(const qeInstComp& component, bool filled, int lineType,
                            const qeColor& color);
  // The origin of a move: the point's pixel and a cross whose arms run from
  // 4 to 9 pixels away, blended in the colour.
  void DrawOriginMarker(const qePoint& point, const qeColor& color);

  // Text along the segment start-end in grey (red, green, blue): centred on
  // the part of the segment inside the view, turned along it and never
  // upside down. The text must be readable at heightLimit (design units) and
  // fit the segment; right-aligned, `measured` is the part that is centred.
  void DrawTextAlongLine(const qeString& text, const qePoint& start, const qePoint& end,
                         int32_t red, int32_t green, int32_t blue, const qeTransform& T,
                         bool rightAligned, const qeString& measured, double heightLimit);
  // Whether a text that must be readable at heightLimit (design units) is
  // too small to be drawn under T: DrawTextAlongLine then draws nothing.
  static bool IsTextTooSmall(const qeTransform& T, double heightLimit);

  // ------------------------------------------------- schematic sheets
  // Sheets are drawn straight from the design, in a draw order sorted in a
  // list of the call's own (nothing is written into the design but the
  // boxes of the texts drawn, which picking uses). Colours and switches come
  // from the general colour map; each entry sets them first.
  //
  // One sheet: its frame, then shapes, texts, instances and nets, normal
  // objects before highlighted before selected ones.
  void DrawSchSheet(qeSchSheet* sheet);
  // Selected objects for the clipboard bitmap, in their normal colours;
  // a junction dot is drawn once, and a dot of a net that was not copied
  // whole only where two copied wire ends meet.
  void DrawSchSelection(const qeContainerLinear<qeObjCad*>& objects);
  void DrawSchInstance(const qeSchInst& instance, const qeTransform& placed,
                       const qeColor& shape, const qeColor& property, const qeColor& pin,
                       const qeColor& pinProperty);
  void DrawSchPin(const qeSchPin& pin, const qeColor& color, const qeColor& property,
                  const qeTransform& T);
  void DrawSchSameNet(const qeSchSameNet& group, const qeColor& wire, const qeColor& property,
                      const qeColor& junction);
  void DrawSchNet(const qeSchNet& net, const qeColor& wire, const qeColor& property,
                  const qeColor& junction);
  // The origin mark at design (x, y): a white cross-shaped blot with a black
  // cross in it and white ticks around, the centre pixel white.
  void DrawOriginSymbol(double x, double y);
  // One schematic text: one line in the painter's Arial font, several lines
  // anti-aliased and turned about the position, overbar marks shown as
  // bars, a text under 2 pixels as the frame of its box. Texts never read
  // upside down. The drawn box is written back as the text's box.
  void DrawSchText(qeSchLabel* label, const qeColor& color, const qeTransform& T);
  // The text without its overbar marks, with each overlined run as its
  // first character and length. Marks by design kind: a backslash after
  // each character (0x60002), percent signs (0x60007), none (0x60006),
  // tildes otherwise; a mark opens or closes a run, a line feed closes it.
  qeString SplitOverbarText(const qeString& text, qeContainerVector<int32_t>& starts,
                            qeContainerVector<int32_t>& lengths) const;
  // Switch of a general colour key 0 .. 12 as the last sheet drawing set it.
  bool GetSheetSwitch(int32_t key) const;

 private:
  enum XFillMode { kXFill, kXFillStamped, kXMark };
  struct SchSelection;

  void XSheetColors(bool asConfigured);
  const qeColor& XSheetColor(int32_t key) const { return m_sheetColors[key]; }
  bool XInView(const qeRect& bounds) const;
  void XSchWire(const qePoint& a, const qePoint& b, double width);
  void XSchDot(const qePoint& position, double size, const qeColor& color);
  void XSchHandle(const qePoint& position, const qeTransform& T);
  void XSchInstanceByKind(const qeSchInst& instance, bool selected, bool inPlaceRule);
  void XSelectionNet(const qeSchNet& net, SchSelection& state);
  void XSchTextOneLine(qeSchLabel& label, const qeColor& color, const qeTransform& T, int32_t angle,
                       int32_t h, int32_t v, bool turned);
  void XSchTextLines(qeSchLabel& label, const qeColor& color, const qeTransform& T, int32_t angle,
                     int32_t h, int32_t v);

  void XBeginCommon(qeLibBoard* board, const qeRenderView* view, const qeRenderTarget& target,
                    int32_t width, int32_t height, const qePoint& origin,
                    const qeTransform& toPixel);
  void XTakeSpecialColors();
  void XSetGreyFlags();
  void XDeleteDisplayLists();
  // Every pool's fill count back to none (the pools are kept) and no
  // package drawn from a packed path.
  void XEmptyDisplayLists();
  // The bitmap's area mapped back through T, grown by 3 percent and by the
  // width; the same without the percentage for paths.
  qeRect XClipRect(const qeTransform& T, double width);
  qeRect XWorldRectOf(const qeTransform& T);
  // The clip rectangle narrowed to a band around the bitmap in which every
  // mapped point stays far inside the painter's limit.
  qeRect XSafeRect(const qeTransform& T, const qeRect& clip);
  // Maps the point buffer's first count points through T and draws the
  // segments between them; closed adds the closing segment.
  void XDrawBufferPolyline(const qeTransform& T, int32_t count, bool closed);
  // The full circle of the centre's radius (start at angle 0) into the point
  // buffer, closed; gives the count.
  int32_t XBufferCircle(const qePoint& centre, double radius, const qeTransform& T);
  // Flattens the polygon's arcs into the point buffer for T.
  int32_t XFlatten(const qePolygon& polygon, const qeTransform& T);
  // Fills (or marks) the first count buffer points after clipping them to
  // the safe rectangle where their box leaves it.
  bool XFillBuffer(const qeTransform& T, int32_t count, const qeRect& box, const qeRect& clip,
                   int mode);
  void XRingCircles(int lineType, const qeTransform& T, const qePoint& centre, double r,
                    double hw, double sx, bool stampInner);
  // True when the void is outside the clip, or so small that a stamp at its
  // centre was drawn for it.
  bool XVoidSettled(const qePolygon& hole, double hw, const qeTransform& T, const qeRect& clip, double sx);
  void XShapeVoid(const qePolygon& hole, bool filled, int lineType, double width,
                  const qeColor& lineColor, const qeTransform& T, const qeRect& clip, double sx);
  void XBareVoid(const qePolygon& hole, int lineType, double width, const qeColor& lineColor,
                 const qeTransform& T, const qeRect& clip, double sx);
  void XArcOutline(const qePoint& start, const qePoint& centre, const qePoint& end, int lineType,
                   double hw, const qeTransform& T, int32_t& count);
  // Chord points of the arc from `from` to `to` about centre (signed
  // radius), 12 to 180 per circle by its pixel radius under T.
  void XAppendArc(const qePoint& centre, double signedRadius, const qePoint& from,
                  const qePoint& to, const qeTransform& T, int32_t& count);
  void XAppendFarArc(const qePoint& centre, double signedRadius, const qePoint& from,
                     const qePoint& to, const qeTransform& T, int32_t& count);
  void XAppendPoint(double x, double y, int32_t& count);
  // trunc(scale x x length), saturated far beyond any bitmap.
  static int32_t XPixelSize(const qeTransform& T, double length);
  // A circle pad or drill of the shape's size and stroke width about the
  // centre (design units).
  void XDrawRoundShape(const qeGfxShape& shape, const qePoint& centre, bool filled,
                       const qeTransform& T);
  // Tiny-object rule: true (after one blended pixel at the start) when the
  // box is under 2 pixels both ways.
  bool XDrawTiny(const qeRect& box, const qePoint& start, const qeColor& color,
                 const qeTransform& T);
  void XDrawGfxLines(const qeContainerVector<qeGfxLine*>& lines, int lineType,
                     const qeTransform& T, const qeRect& clip);
  void XSegmentLabel(const qeNetSeg& segment, int lineType, const qeColor& color,
                     const qeTransform& T);
  void XDrawHatch(const qeNetFill& fill, int lineType, const qeColor& color, const qeTransform& T,
                  const qeRect& clip);
  void XPathText(const qePolygon& path, const qeString& text, int32_t grey, const qeTransform& T,
                 const qeRect& clip, double width);
  void XDrawDot(const qePoint& point, int lineType, const qeTransform& T, const qeRect& clip, double width);
  // DrawClippedLine with one round and one square end (the outer segment of
  // a GDSII path with round ends in a structure).
  void XDrawClippedLineOneRoundEnd(double x1, double y1, double x2, double y2, double width, int lineType,
                                   const qeTransform& T, const qeRect& clip, bool roundFirst);
  // The clipped line's pixel ends (x1, y1, x2, y2, truncated) and half-width
  // for the painter, or with `exact` both as they map, untruncated; false
  // when nothing is drawn.
  bool XMapClippedLine(double x1, double y1, double x2, double y2, double width, const qeTransform& T,
                       const qeRect& clip, double line[5], bool exact = false);
  // DrawClippedLine with round ends for each segment of the `count` points
  // from `first` whose box overlaps the clip strictly, as a path of filled
  // or outline type draws them.
  void XDrawClippedSegments(const qePackedPathPoint* first, int32_t count, double width, int lineType,
                            const qeTransform& T, const qeRect& clip);

  // Board graphics (qeRendererGraphics.cpp).
  void XDrawTextBox(const qePcbShape& shape, const qeColor& fillColor, const qeColor& lineColor,
                    const qeTransform& T);
  void XDrawReview(const qePcbReview& review, bool filled, int lineType, int textLineType,
                   bool followOwner, qeContainerMap<const qePcbReview*, int32_t>& visits);
  void XPreviewPins(const qeInstComp& component, bool filled, const qeColor& color,
                    const qeTransform& W);
  void XPreviewOutline(const qeInstComp& component, int lineType, const qeColor& color,
                       const qeColor& outlineColor, const qeTransform& W);
  // The chain's placements composed onto T (each post-multiplied); gives
  // whether an odd number of them is mirrored.
  bool XComposeChain(qeTransform& T) const;
  void XCopyChain(qeDrawPackage& package) const;
  // A block of count new packages, kept until the display lists go.
  qeDrawPackage* XNewPackageBlock(int32_t count);
  qeDrawPackage* XFileObject(qeObjCad* object, int32_t key, const qeColor& color, bool withChain);
  void XComposeFiled(qeDrawPackage& package, bool withChain);
  // The set-up's transform composed with the first n (1 or more) entries of
  // the chain, through the cache of the last chain composed (m_chainCached);
  // valid until the next call.
  const qeTransform& XChainTransform(int32_t n);
  // A lasting copy of the transform for a package of this build (the last
  // one again when equal to the bit).
  const qeTransform* XKeepTransform(const qeTransform& T);
  // Whether the instance is a padstack's pad or drill whose placement,
  // composed onto the identity, gives the identity to the bit (it sits at
  // the padstack's origin): such a placement leaves a plain transform as it
  // is. Answers are kept for the pass (see m_placementProbes).
  bool XIsIdentityPlacement(const qePcbInst* instance);
  void XForgetPlacementProbes();
  // What filing asks of every object that depends on a few numbers only,
  // answered once a pass (see m_colorMemos): the colour of the plain pass
  // by layer and colour class, the visibility filter by its two keys and a
  // padstack's pad by stack, layer, span and side. Each is the same answer
  // as the general call's.
  bool XFilingColor(const qeObjCad* object, int32_t layer, qeColor& color);
  bool XFilterPasses(uint32_t classKey, uint32_t itemKey);
  qeInstPad* XPadOf(const qeInstVia* instance, const qeLibStack* stack, int32_t layer);
  void XForgetFilingMemos();
  bool XOnChain(const qePcbLib* item) const;
  // What a component label needs of its library item: the item as a
  // footprint (null when it is none) and the box of the footprint's
  // placement outline shapes (found false when it has none). A board places
  // a few footprints many times, and every placement outline asks; the
  // answers are kept for the set-up (see m_outlineBoxProbes).
  struct OutlineBoxProbe {
    bool asked = false;
    bool found = false;
    const qePcbLib* item = nullptr;
    const qeLibComp* library = nullptr;
    qeRect box;
  };
  const OutlineBoxProbe& XOutlineBox(const qePcbLib* item);
  void XForgetOutlineBoxes();
  void XDrawPackage(const qeDrawPackage& package, bool filled, int lineType, int textLineType);
  // Whether the drawer of a key's packages, like the first one, reads their
  // related objects (asked for ahead only then).
  bool XOwnersRead(const qeDrawPackage& first) const;
  // A trace filed with its packed path, drawn from the path under the
  // set-up's transform as DrawTrace draws the trace; false, drawing nothing,
  // where the trace itself is needed (its net name along it, a centre-line
  // style, a GDSII structure's square ends).
  bool XDrawTracePath(const qePackedPathPoint* path, int lineType, const qeColor& color);
  // A label filed with its packed strokes (see qeCullIndex), drawn from
  // them under T as DrawLabel draws the label.
  void XDrawPackedLabel(const qePackedPathPoint* packed, int lineType, const qeColor& color, const qeTransform& T);
  void XDrawGraphic(const qeObjCad* object, const qeDrawPackage& package, bool filled, int lineType, int textLineType,
                    const qeTransform& T);
  // Whether the board's design kind marks a GDSII or a PADS design.
  bool XIsPadsDesign() const;

  qePainterDC* m_painter = nullptr;
  int32_t m_colorMode = kColorAsConfigured;
  bool m_whiteToGray = false;
  // Set while a page for the printer is drawn: the paper is white, so
  // colours that would vanish on it are inked black.
  bool m_onPaper = false;
  bool m_copy = false;
  qeLibBoard* m_board = nullptr;
  qeSchematic* m_schematic = nullptr;
  const qeRenderView* m_view = nullptr;
  qeDisplayDB* m_display = nullptr;
  std::atomic<uint8_t> m_busy{0};
  qePoint m_origin;
  qeRect m_worldRect;
  qeRect m_pixelRect;
  bool m_overlay = false;
  qeTransform m_toPixel;
  qeTransform m_toWorld;
  double m_zoom = 0.0;
  int32_t m_viewLayer = 0;
  qeContainerVector<qePoint> m_points;
  int32_t m_pointCount = 0;
  qeContainerVector<qeIntPoint> m_pixelPoints;
  qeColor m_highlight;
  qeColor m_select;
  qeColor m_hover;
  double m_viewMinX = 0.0;
  double m_viewMinY = 0.0;
  double m_viewMaxX = 0.0;
  double m_viewMaxY = 0.0;
  bool m_highlightGrey = false;
  bool m_browserGrey = false;
  // Draw order and display lists, filled by the list builder.
  qeContainerMap<uint32_t, int32_t> m_layerOrder;
  qeContainerMap<uint32_t, int32_t> m_typeOrder;
  qeContainerVector<uint32_t> m_visibleLayers;
  qeContainerMap<uint32_t, bool> m_visibleLayerSet;
  qeContainerVector<bool> m_alternatePads;
  qeContainerMap<int32_t, qeContainerVector<qeDrawPackage*>*> m_displayLists;
  qeContainerMap<int32_t, int32_t> m_displayListFill;
  // The packages of the pools, their room taken a block at a time so that a
  // pool's packages lie side by side in the order they are filed and drawn.
  // A package is made in its room when it is first filed: a pool grows by
  // half again, and room made zeroed ahead of use cost a page fault and a
  // clearing per 64 packages that were mostly never filed.
  struct PackageRoomFree {
    void operator()(qeDrawPackage* room) const;
  };
  std::vector<std::unique_ptr<qeDrawPackage, PackageRoomFree>> m_packageBlocks;
  // Per key, the packages made so far at the head of its pool (the most it
  // has held in any build).
  std::map<int32_t, int32_t> m_displayListMade;
  qeContainerVector<qePcbInst*> m_instances;
  // Transforms composed while filing: entry i is the set-up's transform
  // followed by the placements of m_chainCached[0..i]; a package whose chain
  // starts the same reuses them. Entries of m_chainTransforms past the
  // cached chain are room only; m_chainPlain tells of each entry whether it
  // is a plain transform (1), is not (0) or was not asked (-1).
  std::vector<qePcbInst*> m_chainCached;
  std::vector<qeTransform> m_chainTransforms;
  std::vector<int8_t> m_chainPlain;
  // The transforms the packages of this build point at, in blocks that
  // never move, kept from build to build; m_filedTransforms are in use.
  static constexpr int32_t kTransformBlock = 4096;
  std::vector<std::unique_ptr<qeTransform[]>> m_transformBlocks;
  int32_t m_filedTransforms = 0;
  // XIsIdentityPlacement's answers this pass by instance (a board's pads
  // and drills are a few padstack entries placed under every pin and via).
  struct PlacementProbe {
    const qePcbInst* instance = nullptr;
    bool identity = false;
  };
  // A pad or hole narrower than this many pixels both ways is drawn as one
  // pixel (filing predicts the same to skip reading its owner).
  static constexpr int32_t kMinPadPixels = 3;
  static constexpr int32_t kPlacementProbes = 64;
  PlacementProbe m_placementProbes[kPlacementProbes];
  // The filing memos of this pass. A board's hundreds of thousands of
  // objects lie on a few dozen layers under a handful of padstacks, while
  // each general answer walks two or three of the display's maps.
  struct ColorMemo {
    uint32_t layer = 0;
    uint32_t cls = 0;
    uint32_t value = 0;
    bool valid = false;
  };
  static constexpr int32_t kColorMemos = 64;
  ColorMemo m_colorMemos[kColorMemos];
  struct FilterMemo {
    uint32_t classKey = 0;
    uint32_t itemKey = 0;
    bool passes = false;
    bool valid = false;
  };
  static constexpr int32_t kFilterMemos = 16;
  FilterMemo m_filterMemos[kFilterMemos];
  struct PadMemo {
    const qeLibStack* stack = nullptr;
    int32_t layer = 0;
    int32_t span = 0;
    bool mirrored = false;
    qeInstPad* pad = nullptr;
  };
  static constexpr int32_t kPadMemos = 256;
  PadMemo m_padMemos[kPadMemos];
  static constexpr int32_t kOutlineBoxProbes = 16;
  OutlineBoxProbe m_outlineBoxProbes[kOutlineBoxProbes];
  // The shared boxes of the visible objects and, per build, the positions
  // of those that meet the world rectangle.
  const qeCullIndex* m_cullIndex = nullptr;
  std::vector<int32_t> m_culled;
  // A package of a pool drawn from a packed path: its index and the path,
  // a trace's (label -1) or the packed labels of the object filed from the
  // cull index, the package's label being their entry `label`.
  struct FiledPath {
    int32_t index;
    int32_t label;
    const qePackedPathPoint* path;
  };
  // The pools and fill counts of recently filed keys, so that filing a
  // package looks neither map up; slots are dropped with the maps' nodes.
  struct PoolSlot {
    int32_t key = 0;
    qeContainerVector<qeDrawPackage*>* list = nullptr;
    qeContainerMap<int32_t, int32_t>::Node* fill = nullptr;
    int32_t* made = nullptr;
    std::vector<FiledPath>* paths = nullptr;
  };
  static constexpr int32_t kPoolSlots = 64;
  PoolSlot m_poolSlots[kPoolSlots];
  // Per key, the packages of this build drawn from a packed path, in
  // filing order (the others are drawn from their objects).
  std::map<int32_t, std::vector<FiledPath>> m_listPaths;
  // The path of the object being filed from the cull index.
  const qePackedPathPoint* m_filingPath = nullptr;
  // The packed labels of the object being filed from the cull index, and
  // those of the label XFileObject files next (null: none) with the label's
  // entry among them. Filing reads none of them: drawing does.
  const qePackedPathPoint* m_filingLabels = nullptr;
  const qePackedPathPoint* m_filedLabel = nullptr;
  int32_t m_filedLabelEntry = 0;
  const qeObjCad* m_filingObject = nullptr;
  // The key's list of packed-path packages and the index of the package
  // NewPackage handed out last.
  std::vector<FiledPath>* m_filedPaths = nullptr;
  int32_t m_filedIndex = 0;
  uint32_t m_setupSerial = 0;
  int32_t m_pinLabelMode = 0;
  int32_t m_keyBase = 0;
  bool m_sheetSwitches[12] = {};
  qeColor m_sheetColors[13];
  // GDSII designs.
  qeContainerMap<uint32_t, bool> m_structureLayers;
  bool m_structureFilled = false;
  int32_t m_structureLineType = 0;
  bool m_structure = false;
  // The structures entered on the current path of the walk.
  qeContainerVector<const qeLibComp*> m_structurePath;
  // The work the walk has done this pass, in the units of kStructureWork.
  int64_t m_structureWork = 0;
  // XSmallStructureColor's answers this pass, by structure and depth: a
  // layout places the same small cells many times, and a cell whose shapes
  // are all on hidden layers would otherwise be searched through again for
  // every placement.
  struct stSmallColor {
    bool found = false;
    qeColor color;
  };
  std::map<std::pair<const qeLibComp*, int32_t>, stSmallColor> m_smallColors;

  // Clip rectangle cache: the world rectangle of the last T asked for.
  double m_cachedMatrix[6] = {};
  int32_t m_cachedWidth = -1;
  int32_t m_cachedHeight = -1;
  qeRect m_cachedWorld;
};

}  // namespace qeLibrary
