// qePCBView: the design view of one open document.
//
// It owns the design (a board or a schematic with its managers), the input
// file, the document header, the display settings, the layer stack-up, the
// draw states and the per-view tool state. It loads its document on a
// worker thread (LoadDocument, ImportGerber), paints it on up to four
// threads, and zooms and pans. It is a window of the user-interface kit; a
// view made without a parent is a top-level window that is never shown,
// which is what a document slot without a free window is read into.
//
// Threads: a loader writes the design and the loading members without a
// lock; the hand-over is the atomics below (load state, busy value,
// draw-ready flag, progress), each stored after the data it announces.
// The user-interface thread draws the design only when the load state is 1.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/qeArchiveFile.h"
#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeTransform.h"
#include "model/qeMgrLayer.h"
#include "platform/thread.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "render/qeCullIndex.h"
#include "render/qeDisplayDB.h"
#include "render/qeFramePieces.h"
#include "render/qeRenderView.h"
#include "render/qeRenderer.h"
#include "view/qeFrameView.h"
#include "view/qeStroke.h"
#include "view/qeReviewFilter.h"
#include "view/qeReviewItemProc.h"
#include "view/qeChangePropertyDisplayDlg.h"
#include "view/qeViewParts.h"

namespace qeLibrary {

class qeCadFileHeader;
class qeEnvironmentINI;
class qeLibBoard;
class qeMgrObjCad;
class qeMgrLayer;
class qeMgrNet;
class qeMgrPart;
class qeMgrPcbLib;
class qeMgrSchLib;
class qeObjectFilter;
class qePcbParser;
class qePcbFilter;
class qePcbReview;
class qeSchFilter;
class qePcbShape;
class qePcbLabel;
class qePcbFilter;
class qePcbLayer;
class qePrintJob;
class qeSchFilter;
class qeSchematic;
class qeViewFrame;
namespace plat {
class TextEngine;
namespace ui {
class PrinterDC;
}
}

// Design kinds the view tells apart.
constexpr int32_t QE_VIEW_KIND_ALLEGRO = 0x10000, QE_VIEW_KIND_BOARDSTATION = 0x20000, QE_VIEW_KIND_QEA = 0x30000,
                  QE_VIEW_KIND_PADS = 0x40000, QE_VIEW_KIND_ZUKEN = 0x50000, QE_VIEW_KIND_GDS = 0x70000,
                  QE_VIEW_KIND_ODB = 0x2000000, QE_VIEW_KIND_GERBER = 0x4000000, QE_VIEW_KIND_QED = 0x8000000;
// Messages of the view.
constexpr uint32_t QE_VIEW_MSG_DESIGN_LOADED = 0x65;
constexpr uint32_t QE_VIEW_MSG_BUSY_TEXT = 0x66;
// wParam bit of a posted 0x66 whose lParam is a copy the handler frees.
constexpr uintptr_t QE_BUSY_TEXT_OWNED = 0x80000000u;
// Cursor shapes of the view (the platform's standard identifiers).
constexpr int32_t QE_CURSOR_ARROW = 32512, QE_CURSOR_WAIT = 32514;
// Timers of the view.
constexpr uint32_t QE_VIEW_TIMER_PROGRESS = 400;
// Board flag word: the board was built by the Gerber import.
constexpr uint32_t QE_BOARD_FLAG_GERBER = 0x04000000;
// The scale (pixels per world unit) beyond which a zoom is refused.
constexpr double QE_VIEW_MAX_SCALE = 1000000.0;

class qePCBView : public qeFrameView, public qeRenderView, public qeDisplayOwner, public qeInterfaceSerialize {
 public:
  // Load states (m_loadState; these names hide the frame's busy names,
  // which the BUSY_ values below repeat).
  enum { LOAD_NONE = 0, LOAD_DONE = 1, LOAD_RUNNING = 2, LOAD_PAIR_RUN = 3, LOAD_PAIR_SYNC = 4 };
  // Busy values (m_loading, the flag the frame reads).
  enum {
    BUSY_IDLE = qeFrameView::LOAD_IDLE,
    BUSY_LOADING = qeFrameView::LOAD_LOADING,
    BUSY_SAVING = qeFrameView::LOAD_SAVING,
    BUSY_NEW = qeFrameView::LOAD_NONE
  };

  // A view in a document window (parent and document may be null: a
  // top-level window that is never shown).
  qePCBView(plat::ui::Widget* parent = nullptr, plat::ui::Document* document = nullptr);
  ~qePCBView() override;
  const char* RuntimeClassName() const override { return "qePCBView"; }
  // The most recently constructed design view (cleared when it goes).
  static qePCBView* GetLastView();

  // ---- Frame, input, design --------------------------------------------
  void SetFrame(qeViewFrame* frame) {
    m_frame = frame;
    m_propertyDisplayDlg.m_pFrame = frame;
  }
  qeViewFrame* GetFrame() const { return m_frame; }
  // Gives the view its document's file (owned) and kind.
  void SetInput(const qeString& path, int32_t kind);
  qeArchiveFile* GetInputFile() const { return m_inputFile.get(); }
  int32_t GetDesignKind() const { return m_designKind; }
  void SetGerberFiles(const qeContainerVector<qeString>& files);
  using qeFrameView::SetGerberFiles;
  qeLibBoard* GetBoardPtr() const { return m_board; }
  qeSchematic* GetSchematic() const { return m_schematic; }
  qeDisplayDB& GetDisplay() { return m_displayDB; }
  qeObjectFilter* GetObjectFilter() const { return m_objectFilter; }
  qeLayerStackup& GetStackup() const { return *m_stackup; }
  // Replaces the stack-up (the stack-up dialog's, or a test's).
  void SetStackup(std::unique_ptr<qeLayerStackup> stackup);
  qeCadFileHeader* GetHeader() const { return m_header; }
  // Deletes the schematic and the board with their managers, the reader,
  // the input file, the painters and the object filter.
  void DeleteDesign();

  // ---- Small operations ----------------------------------------------------
  qeString GetDesignName() const;
  void SetDesignName(const qeString& name);
  void GetTitleText(qeString& title);
  void UpdateTitle() override;
  int GetToolMode() const;
  // Builds the world-to-screen transform that puts world point W at window
  // point P at the scale that fits the view rectangle; sets m_scale.
  void ComputeTransform(qeTransform& transform, const qePoint& P, const qePoint& W);
  qePoint SnapToGrid(const qePoint& point, bool fine) const;
  bool IsSnapEnabled() const;
  bool IsGradientBackground() const { return m_displayDB.GetOption(QE_OPT_GRADIENT) == 1; }
  void CopyLayerVisibility(qeDisplayDB& target) const;
  // The layers Active Layer Only shows: the active layer's neighbours by
  // display options 17 (count) and 18 (side), every layer with its
  // visibility, the board's special layers that are shown and the review
  // layer 0x60002000.
  void CollectVisibleLayers(qeDisplayDB& target) const;
  // Board: selects the object unless it is selected, then shows the
  // selection without zoom.
  void SelectObject(qeObjCad* object);
  // Passes the design's selection to the frame; with zoom, fits it. An
  // empty selection does nothing.
  void ShowSelection(bool zoom);
  void SetReviewDisplay(const qeString& name, qeDisplayDB* display);
  // Stamps the review with the current time, takes the display settings
  // stored for it and refills the review pane. Nothing for null.
  void ShowReview(qePcbReview* review);
  // The other direction: stamps the review with the current time, stores
  // the view's display settings as the review's (when it has any) and
  // refreshes the review pane. Nothing for null.
  void StoreReviewSettings(qePcbReview* review);
  // The world rectangle of a comment shape's text box: its text ("MIN"
  // when empty) at the shape's text size, as wide as the text plus half its
  // height, around the shape's centre.
  qeRect MeasureCommentText(const qePcbShape& shape);
  // Board only: the query searches layers 1 to (conductor count - 1) and
  // the bottom, with the current review and the pick-by-outline option;
  // what passes is appended to `out`.
  void QueryBoardObjects(qePcbFilter& query, qeContainerLinear<qeObjCad*>& out);
  // Schematic only (null otherwise): the query searches every sheet; the
  // list of what passes, no selection bits set.
  qeContainerLinear<qeObjCad*>* QuerySchematicObjects(qeSchFilter& query);
  // The same two queries through a selection manager of the caller's (a
  // search worker's own): its scratch, candidates and lists are the
  // caller's, so neither the design's selection lists nor a pick of the
  // user-interface thread is touched. What passes is appended to `out`.
  void QueryBoardObjects(qePcbFilter& query, qeContainerLinear<qeObjCad*>& out, qeMgrObjCad& manager,
                         qeContainerVector<qePoint>& scratch);
  void QuerySchematicObjects(qeSchFilter& query, qeContainerLinear<qeObjCad*>& out, qeMgrObjCad& manager,
                             qeContainerVector<qePoint>& scratch);
  // Board: the net of the first routed object, pin or via under the board
  // point (window pixels) toggles its highlight and is shown in the
  // properties pane. Schematic: what lies under the schematic point on the
  // current sheet (same-net groups, instances, pins, labels) is
  // highlighted.
  void ToggleNetHighlightAt(const qePoint& boardPoint, const qePoint& schematicPoint);
  qeDisplayDB* FindReviewDisplay(const qeString& name) const { return m_reviewViews.Lookup(name); }
  // The settings kind of the document: 2 Gerber board, 1 schematic, 0 other.
  int GetSettingsKind() const;
  // The unit a typed coordinate or grid step is in: the board's; a
  // schematic's (or an empty view's) are taken in mils.
  int32_t GetTypedValueUnit() const;
  // The transforms: world to window, window to world (one name per
  // direction).
  const qeTransform& GetWorldToScreen() const { return m_toScreen; }
  const qeTransform& GetScreenToWorld() const { return m_toWorld; }
  qePoint ToWorld(const qePoint& window) const { return m_toWorld.GetTransformedPoint(window); }
  qePoint ToScreen(const qePoint& world) const { return m_toScreen.GetTransformedPoint(world); }
  double GetScale() const { return m_scale; }
  double GetFitScale() const { return m_fitScale; }
  const qeRect& GetExtentRect() const { return m_extentRect; }
  int32_t GetClientWidth() const { return m_clientWidth; }
  int32_t GetClientHeight() const { return m_clientHeight; }

  // ---- The frame's loader threads -------------------------------------------
  // What the frame handed the view (input path, kind, Gerber files) taken
  // in, then LoadDocument / ImportGerber with `frame` as the view's frame.
  void LoadDesign(qeViewFrame& frame) override;
  void ImportGerber(qeViewFrame& frame) override;
  bool ShowsBoard() const override;
  bool ShowsSchematic() const override;
  const void* GetDesign() const override;
  void RedrawFully() override { Redraw(); }
  // The next repaint does not cross-probe this view to the other one: a
  // sync that has just moved it calls this, so two views never move each
  // other back and forth.
  void SkipNextCrossProbe() { m_paintedOnce = false; }
  // Flips the display's Active Layer Only option (the frame's toggle).
  void ToggleActiveLayerOnly() override { m_displayDB.ToggleActiveLayerOnly(); }
  qeRect GetVisibleWorldRect() const override { return m_viewRect; }
  void ShowWorldRect(const qeRect& rect) override;
  qeRect GetOutlineRect() const override { return m_extentRect; }

  // ---- Loading (worker thread) ------------------------------------------------
  // The open worker: throws an unsigned message code on failure.
  void LoadDocument();
  // The reader of a packed ".qed" document (the frame record with every
  // view record); until one is set such a document fails like an unknown
  // format. Called on the loader thread after the load has started.
  using PackedDocumentReader = void (*)(qePCBView& view);
  static void SetPackedDocumentReader(PackedDocumentReader reader);
  // The Gerber import worker: reads m_gerberFiles into the board.
  void ImportGerber();
  // Runs LoadDocument (or ImportGerber) as the frame's loader threads do:
  // a thrown code resets the loading state, sets the tool mode 0 and closes
  // the document window. 1 after a load, 0 after a failure.
  uint32_t RunLoader(bool gerberImport);
  void FinishLoad();
  void UpdateExtents();
  // The view record of a ".qed" document.
  void WriteDesign(qeArchive& archive) const;
  void ReadDesign(qeArchive& archive);
  void Write(qeArchive& archive) const override { WriteDesign(archive); }
  void Read(qeArchive& archive) override { ReadDesign(archive); }
  // Back to "load finished" after a failed or ended load.
  void ResetLoadState(bool progressToo);

  // ---- The packed ".qed" document (qePCBViewPacked.cpp) ----------------------
  // The program's build date as yyyymmdd (the documents' binary version) and
  // its build stamp yymmddhhmmss; set at start-up, and by tests.
  static void SetBuildInputs(uint32_t buildDate, const std::string& buildStamp);
  static uint32_t GetBuildDate();
  static std::string GetBuildStamp();
  // True when a frame record written by this build ends with two option
  // bytes the reader takes (a 12-character stamp above 161208).
  static bool ReadsTrailingOptionBytes();
  // Writes every open design into the input file's path: the packed
  // archive, the attachments and the trailer, through a file beside it that
  // replaces the target only when complete. False (reported) on failure;
  // the target is then untouched.
  bool WritePackedDocument();
  // Reads the document at the input file's path into the frame's views (on
  // the loader thread). False when it was refused: reported, the loading
  // state reset and the view left empty.
  bool ReadPackedDocument();

  // ---- Attachments (qeAttachments.cpp) ------------------------------------------
  // The attachments work folder: "norvane/attachments" in the frame's
  // temporary folder (empty without one).
  std::string GetAttachmentsFolder() const;
  // Puts every attachment the frame knows behind the packed stream in
  // `path` as a package container. False when the container could not be
  // built (then `path` is as it was).
  bool WriteAttachments(const std::string& path);
  // Registers the container entries of the input file with the frame under
  // the input file's path, unless that key has a list already.
  void RegisterAttachments();
  // Unpacks every packaged attachment into the work folder.
  void ExtractAllAttachments();
  // Writes the view's document for a share package (the builder has set
  // the input path, the kind, m_hidingOptions and m_savingForPackage).
  // With hiding byte 0 set, the component and instance texts of every open
  // design are emptied for the write and put back afterwards, also when the
  // write fails. 0 without an input file or when the write failed, else 1.
  int32_t SaveForPackage();

  // ---- Painting (user-interface thread) ----------------------------------------
  void OnPaint() override;
  void OnSize(int32_t width, int32_t height) override;
  // Shows the loaded design whole (a packed design: its stored view).
  void FirstFit();
  void RenderLayers();
  void DrawOverlays(qePainterDC& frame);
  void PaintProgress();
  void SetLoadProgress(int32_t position, int32_t total);
  // The last picture painted, as 0xRRGGBB, top row first.
  const qePainterDC* GetLayerImage() const { return m_layerImage.get(); }
  // Milliseconds since local midnight by the platform clock's calendar time.
  static double GetTimeOfDayMs();
  // Invalidates with the layer image rebuilt on the next paint.
  void Redraw();
  // Redraws the other open design view (when two are open), then this one.
  void RepaintOtherView();
  // Text of the view's painters: the fixed-metrics engine (exact pixels
  // on every machine) instead of the system's fonts.
  void UseFixedText(bool fixed);
  // The direction code (keypad layout, 5 none) of an auto-pan whose cursor
  // lies at `angle` degrees (0..360, 90 down the window) and `distance`
  // pixels from its origin.
  static int32_t PanDirection(double angle, double distance);
  // The margin (percent per side) a fit of `count` objects gives: 50 on a
  // board; on a schematic 20 for several, 30 for one same-net marker, else
  // 120.
  static double FitMargin(bool board, int32_t count, uint32_t firstType);

  // ---- Overlays drawn over the layer image (filled by the tools) ----------
  void DrawGuides(qeRenderer& state);
  void DrawReviewOverlay(qeRenderer& state);
  void DrawRoutingPreview(qeRenderer& state);
  void DrawCompareOverlay(qeRenderer& state);
  // The design compare's picture of what the other compared view draws
  // where this one draws nothing (m_compareState), at this view's size and
  // zoom; refreshed at the end of every layer render while the results show.
  void BuildCompareImage();
  void DrawRubberBand(qePainterDC& frame);
  void DrawMeasureOverlay(qePainterDC& frame);
  void DrawZoomAreaOverlay(qePainterDC& frame);
  void DrawDimensionOverlay(qeRenderer& state, int32_t style, int32_t style2);
  void DrawMoveGhosts(qeRenderer& state, bool filled, int32_t style);
  void DrawHighlightSweep(qePainterDC& frame);
  void DrawCursorCross(qePainterDC& frame, int32_t x, int32_t y, int32_t style);

  // ---- Strokes, bands and the highlight sweep (qePCBViewOverlays.cpp) -------
  // Cursor resources of the zoom bands.
  static constexpr int32_t kCursorZoomIn = 233, kCursorZoomOut = 234;
  // Tool mode 11: the drag rectangle becomes the zoom band of the stroke
  // (first point to last), in the window's aspect ratio.
  void TrackZoomArea();
  // The last stroke segment straight onto the window; a board first
  // restores the window from the last paint's copy (trail state 1 -> 2).
  void DrawStrokeTrail();
  // Shows or hides the guide layer and refreshes the display panes.
  void ToggleGuides();
  // The mouse-stroke recogniser the view's handlers drive.
  qeStroke m_stroke;
  // Start (x1, y1) and end (x2, y2) of the current button drag, pixels.
  qeRect m_rubberBand;
  // A double click has just been handled: no rubber band or zoom band.
  uint8_t m_dblClickDone = 0;
  // The visual-highlight sweep: its world rectangle, the band's pixel
  // position (-1 off) and whether the next paint advances it.
  qeRect m_sweepRect;
  int32_t m_sweepPos = -1;
  uint8_t m_sweepStep = 0;

  // ---- Zoom and pan ------------------------------------------------------------
  void AnchorView(const qePoint& window, const qePoint& world);
  void ZoomStep(int32_t step, int32_t mode, const qePoint& window);
  void ZoomToRect(double x1, double y1, double x2, double y2);
  void ZoomToWindowRect(double x1, double y1, double x2, double y2);
  void SetViewRect(double x1, double y1, double x2, double y2);
  void ZoomAll(bool skipDrawnArea);
  void FitSelected();
  void FitObjects(const qeContainerLinear<qeObjCad*>* list);
  // Grows the rectangle (taken as it is when `any` is set, else replaced)
  // by every board object of the named nets; empties the set.
  void GrowByNetBounds(std::set<std::string>& nets, qeRect& rect, bool& any) const;
  void Pan(int32_t mode, const qePoint& window);
  void PanByFraction(int32_t code);
  // One step of auto-pan and of stroke-pan at the given cursor (window
  // pixels); the view's timers pass the cursor position.
  void AutoPanStep(const qePoint& cursor);
  void StrokePanStep(const qePoint& cursor);
  void NextLayer();
  void PrevLayer();
  // Saved layer sets: named copies of the display settings, kept (and
  // written into documents) in name order. A set a document marked absent
  // is held as a null entry: GetLayerSet answers null for it and the
  // iterator shows it, so callers skip null values. SetLayerSet replaces
  // and deletes the set that was there; RemoveLayerSet takes the entry out
  // and hands the set to the caller (null when there was none).
  qeDisplayDB* GetLayerSet(const qeString& name) const { return m_savedViews.Lookup(name); }
  bool HasLayerSet(const qeString& name) const { return m_savedViews.Contains(name); }
  void SetLayerSet(const qeString& name, qeDisplayDB* set);
  qeIteratorMap<qeString, qeDisplayDB*> GetLayerSetIterator() const { return m_savedViews.GetIterator(); }
  qeDisplayDB* RemoveLayerSet(const qeString& name);
  void SetAutoPanOrigin(const qePoint& origin) { m_autoPanOrigin = origin; }
  int32_t GetAutoPanDirection() const { return m_autoPanDirection; }
  void SetPrevMousePoint(const qePoint& p) { m_prevMousePoint = p; }
  // The first point of the current mouse stroke; none until set.
  void SetStrokeStart(const qePoint& p) {
    m_strokeStart = p;
    m_hasStrokeStart = true;
  }
  void ClearStrokeStart() { m_hasStrokeStart = false; }

  // ---- qeRenderView ----------------------------------------------------------------
  qeDisplayDB* GetDisplayDB(int32_t index) const override;
  double GetZoomScale() const override { return m_scale; }
  int32_t GetCurrentLayer() const override { return m_displayDB.GetActiveLayer(); }
  qeRect GetViewRect() const override { return m_viewRect; }
  void DrawGrid(qePainterDC& painter) const override;
  int32_t GetMappedLayer(uint32_t layer) const override { return m_stackup->GetMappedLayer(layer); }
  // Answered from the net names the browser's Nets list has selected (see
  // SetBrowserNetSelection), never from the list itself: the renderer asks
  // on its drawing threads and on the print thread.
  bool IsNetListSelection(const qeContainerLinear<qeObjCad*>& objects) const override;
  // The user-interface thread hands over the selected rows' net names
  // (empty names are dropped).
  void SetBrowserNetSelection(const std::vector<std::string>& names);
  // True when `names` (the non-empty ones) and the objects describe the
  // same nets: as many objects as names, each a design net whose name is
  // one of them (byte-wise). No names and no objects is the same selection.
  static bool IsSameNetSelection(const std::vector<std::string>& names, const qeContainerLinear<qeObjCad*>& objects);
  const qeContainerVector<qePcbShape*>& GetBoardOutlineShapes() const override { return m_outlineShapes; }

  // ---- qeDisplayOwner ---------------------------------------------------------------
  bool HasBoard() const override { return m_board != nullptr; }
  bool HasSchematic() const override { return m_schematic != nullptr; }
  void GetBoardObjects(qeContainerVector<qeCadPcb*>& objects) const override;
  int32_t GetDisplayKind(const qeCadPcb& object) const override;
  bool IsLayerExcluded(uint32_t layer) const override { return m_stackup->IsLayerExcluded(layer); }

  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void OnDesignLoaded();
  // The document window's icon resource for the design: 432 a Gerber
  // board, 433 another board, 434 a schematic; 0 without a design.
  int32_t DesignIconId() const;
  void OnDestroyed() override;

  // ---- Selection across views and life-cycle -----------------------------------
  // Empties the selection and selects the list (only its first object with
  // `onlyFirst`); with zoom, fits the objects' rectangles. Nothing for a
  // null list or without a frame.
  void SelectObjects(const qeContainerLinear<qeObjCad*>* list, bool zoom, bool onlyFirst);
  // Picks at a window point: add selects (m1, m2 as the manager's keep and
  // retry); otherwise the first selected object there is deselected. The
  // selection is announced (an empty list in move mode).
  void SelectAt(bool add, int32_t m1, int32_t m2, const qePoint& pixel);
  void SelectAtSchematic(bool add, int32_t m1, int32_t m2, const qePoint& pixel);
  // Selects every object the view shows (Ctrl+A).
  void SelectAll();
  // The design manager's query result (mode 16) becomes, or is added to,
  // the selection.
  void SelectQueryResult(bool add);
  void UnhighlightAll();
  void ShowSelectionStatus();
  // Puts the cursor on a design coordinate, panning it to the window
  // centre when it lies outside the view.
  void MoveCursorTo(double x, double y);
  void RemoveReviewDisplay(const qeString& name);
  // The board's layers by id; null without a board.
  const qeMgrLayer::LayerMap* GetLayerMap() const;
  // The object belongs to the design this view shows (its owner chain ends
  // at the view's board or schematic).
  bool ShowsObject(const qeObjCad* object) const;
  // The pick filter of the view's visibility for a pick of `kind` (128 a
  // point, 16 everything visible): every pick of the view (selection,
  // object snap, hover, area) uses it, so what can be picked is what shows.
  void FillPcbFilter(qePcbFilter& filter, int32_t kind) const;
  void FillSchFilter(qeSchFilter& filter, int32_t kind) const;
  // The window goes: tool mode 9, pending cross-probe requests into this
  // design dropped, the other view repainted, tool mode 0.
  void OnDestroy();
  // Removes a board layer with its objects: the view lets go of every
  // object it holds (draw lists, outline shapes, mode lists) first, then
  // the board deletes them, then the stack-up is rebuilt.
  void RemoveBoardLayer(qePcbLayer* layer);
  // Message 0x66: busy (state 1, tool mode 8 and the wait cursor) or not,
  // with a status text. The text is copied at once; a posted 0x66 carries
  // its own copy (PostBusyText), freed by the handler.
  void OnSetBusyText(uintptr_t state, const char* text);
  static void PostBusyText(plat::WindowHandle view, int32_t state, const char* text);
  // The cursor of the frame's tool mode: the wait cursor while busy.
  void SetToolCursor();
  // Shows one design object (cross-probe, key-in): nets, components and
  // pins on a board (Active Layer Only on the component's side), sheets,
  // instances, pins and same-net groups on a schematic.
  void ZoomToObject(qeObjCad* object);
  // The world rectangle of a comment label's text in the view's font; an
  // empty text measures as "MIN". False for a null label.
  bool GetLabelTextRect(const qePcbLabel* label, qeRect& rect);
  // ---- Schematic clipboard copy (qePCBViewCopy.cpp) ------------------------
  // The copied picture's shorter side is at most kCopyShortSide pixels and
  // its longer side at most kCopyLongSide (both scaled alike).
  static constexpr int32_t kCopyShortSide = 2000;
  static constexpr int32_t kCopyLongSide = 8000;
  // A schematic's selection as a bitmap and an SVG document ("image/svg+xml")
  // at the view's zoom; the clipboard is emptied first. Nothing on a board.
  void CopySelectionToClipboard();
  // The copy's pixel size of the (inflated) bounds at `scale` and the scale
  // it is drawn at; false when there is nothing to copy.
  static bool ComputeCopySize(const qeRect& bounds, double scale, double& f, int32_t& cx, int32_t& cy);
  qePoint m_keyInPoint;
  bool m_keyInSet = false;
  // The view's mouse-move handling for a window point (the input handlers
  // install it; none by default).
  std::function<void(const qePoint&)> m_mouseMoveHook;

  // ---- Mouse, keys, timers, context menus and releases ---------------------------
  // (qePCBViewInput.cpp, qePCBViewTimers.cpp, qePCBViewMenus.cpp,
  // qePCBViewRelease.cpp.) Points are window pixels; modifiers the kit's
  // kMod* bits; `buttons` the held buttons as bits 0x01 left, 0x02 right,
  // 0x10 middle.
  bool OnInput(const plat::ui::InputEvent& event) override;
  void OnMouseWheel(uint32_t modifiers, int32_t delta, const qePoint& point);
  void OnMButtonDown(uint32_t modifiers, const qePoint& point);
  void OnMButtonUp(uint32_t modifiers, const qePoint& point);
  void OnRButtonDown(uint32_t modifiers, const qePoint& point);
  void OnRButtonUp(uint32_t modifiers, const qePoint& point);
  void OnLButtonDown(uint32_t modifiers, const qePoint& point);
  void OnLButtonDblClk(uint32_t modifiers, const qePoint& point);
  void OnLButtonUp(uint32_t modifiers, const qePoint& point);
  void OnMouseMove(uint32_t buttons, const qePoint& point);
  void OnKeyDown(int32_t key, uint32_t modifiers);
  void RunStrokeAction();
  // The zoom-area gesture over the rubber band: the click form (threshold
  // 40 both ways, a short band shows everything) or the drag form (17
  // upwards, 50 downwards, a short band does nothing).
  void ZoomAreaGesture(bool clickForm);
  // The timers of the view (100, 300, 400, 500, 600, 700).
  void OnTimer(uint32_t id);
  // What the application's idle pass does for the active view: a cursor
  // that moved inside the window is stored and timer 700 armed.
  void OnIdleCursor(const qePoint& cursor);
  // The idle check found the cursor outside the view: nothing is under it
  // any more, so the hover marks go.
  void OnCursorLeft();
  void OnHoverTimer(const qePoint& point);
  void HoverPick(const qePoint& point);
  void ShowContextMenu(int32_t screenX, int32_t screenY);
  void ShowBoardMenu(int32_t screenX, int32_t screenY);
  void ShowSchematicMenu(int32_t screenX, int32_t screenY);
  // The board menu as it would open now (entries, checks, enables).
  plat::ui::Menu BuildBoardMenu();
  plat::ui::Menu BuildSchematicMenu();
  void DispatchBoardCommand(int32_t command);
  void DispatchSchematicCommand(int32_t command);
  void SelectNetsOfSelection(const qeContainerLinear<qeObjCad*>* selection);
  void HandleLeftRelease(uint32_t flags, double x, double y);
  void ClearSelection();
  void ShowObjectInPanes(qeObjCad* object);
  // The band of the picture without overlays onto the clipboard as a
  // bitmap, and for a schematic its SVG beside it. False when nothing was
  // copied (an empty band or no picture).
  bool CaptureBand(const qeRect& band);
  uint8_t m_shiftDown = 0, m_ctrlDown = 0, m_altDown = 0;
  uint8_t m_leftDown = 0, m_popupShown = 0, m_skipNextMove = 0;
  qePoint m_mouseWorld;
  qePoint m_idleCursor{-1, -1};
  qePoint m_hoverPoint;
  int32_t m_hoverPending = 0;
  qeContainerLinear<qeObjCad*> m_areaList;
  // The cursor resource the view last asked for.
  int32_t m_toolCursor = 0;
  // The buttons held now (the kit's moves do not say).
  uint32_t m_heldButtons = 0;
  // Buttons whose drag was abandoned (Esc, a lost capture): their release,
  // still to come, does nothing.
  uint32_t m_abandonedButtons = 0;
  // The modifiers of the last input event.
  uint32_t m_heldModifiers = 0;

 private:
  int32_t XHotkey(int key) const;
  bool XIsZuken() const;
  void XSetTool(int mode);
  void XArrowKey(int32_t key, bool ctrl);
  void XDeleteMarkup();
  void XBeginMoveFromHover(bool ctrl);
  void XReleaseClick(const qePoint& clamped, const qePoint& raw);
  void XReleaseArea();
  // Ends the drag in progress without its action (Esc, or the mouse taken
  // away): a stroke's trail leaves the picture, a stroke-pan stops, a left
  // drag's band goes, and the capture goes back. The releases still to
  // come do nothing.
  void XAbandonDrag();
  // The shape tools (tool modes 12 and 13): the press starts the stroke,
  // moves drag it and the release finishes it; the hover over a grip of
  // the selected comment shape enters mode 13. The release answers whether
  // the review procedure took it.
  void XReviewPress(int tool, const qePoint& point);
  bool XReviewRelease(const qePoint& point);
  void XReviewHover(const qePoint& point);
  void XAreaSelectBoard(int tool);
  void XAreaSelectSchematic(int tool);
  qeRect XRubberBandInWorld() const;
  void XKeepAreaPicks(const qeContainerLinear<qeObjCad*>* found);
  void XEndAreaSelect(qeMgrObjCad& manager);

 public:
  // The selection and highlight lists of the design shown (the board's,
  // else the schematic's); null without a design.
  qeMgrObjCad* XSelectionManager() const;

 private:
  // Announces the selection (or an empty list) to the other views.
  void XAnnounceSelection(bool empty);
  // Some form of Gerber flash is shown.
  bool XFlashesShown() const;

 public:
  // ---- Members (names as the other parts of the program use them) -----------
  qeReviewItemProc m_reviewProc;
  qeReviewFilter m_reviewFilter;
  // The grip of the selected comment shape under the cursor or being
  // dragged (qePcbShape::HitTestGrip's codes), 0 when none.
  int32_t m_gripCode = 0;
  uint8_t m_hidingOptions[7] = {};
  qeString m_progressText;
  // m_loadState, m_loading (the busy value) and m_progressPos/Range are the
  // frame's view atomics (qeFrameView).
  int32_t m_spinnerStep = 0;
  double m_spinnerTime = -1.0, m_loadStartTime = -1.0;
  int32_t m_dragState = 0;
  bool m_paintLock = false;
  bool m_paintedOnce = true;
  std::atomic<bool> m_destroying{false};
  qeContainerVector<qeString> m_gerberFiles;
  bool m_savingForPackage = false;
  qeChangePropertyDisplayDlg m_propertyDisplayDlg;
  qeViewFrame* m_frame = nullptr;
  std::unique_ptr<qeArchiveFile> m_inputFile;
  qeCadFileHeader* m_header = nullptr;
  qeLibBoard* m_board = nullptr;
  qeSchematic* m_schematic = nullptr;
  int32_t m_designKind = 0;
  std::unique_ptr<qePcbParser> m_reader;
  // Helpers of the painting thread, started for each split of a paint.
  std::array<plat::Thread, 3> m_renderThreads;
  qeTransform m_toScreen, m_toWorld;
  // A state per piece of the layer image (qeSplitFrame), then the overlay's.
  static constexpr int32_t kOverlayState = qeFramePieceCount;
  std::array<qeRenderer, qeFramePieceCount + 1> m_renderStates;
  // The visible objects' boxes side by side for the pieces' draws.
  qeCullIndex m_quadrantIndex;
  std::unique_ptr<qePainterDC> m_layerImage, m_baseCopy, m_overlayCopy;
  qeRenderer m_compareState;
  double m_scale = 1.0;
  qeRect m_viewRect, m_prevRect, m_extentRect;
  double m_fitScale = 0.0;
  // The first fit of a loaded design, kept until the window has a size.
  std::atomic<bool> m_firstFitPending{false};
  bool m_firstFitPacked = false;
  qeRect m_firstFitRect;
  qePoint m_mousePoint, m_prevMousePoint;
  int32_t m_clientWidth = 0, m_clientHeight = 0;
  bool m_relayer = false;
  qePcbReview* m_currentReview = nullptr;
  qeContainerMap<qeString, qeDisplayDB*> m_reviewViews;
  qePoint m_autoPanOrigin;
  int32_t m_autoPanDirection = 0;
  qeDisplayDB m_displayDB;
  qeObjectFilter* m_objectFilter = nullptr;
  qeContainerMap<qeString, qeDisplayDB*> m_savedViews;
  std::unique_ptr<qeLayerStackup> m_stackup;
  qeDisplayDB m_displayBackup;
  // The scratch points of reads and picks; taken at first use (see
  // PointBuffer), as a view that never reads or picks needs none.
  qeContainerVector<qePoint> m_pointBuffer;
  qeContainerVector<qePoint>& PointBuffer();
  std::atomic<bool> m_drawReady{false};
  qeString m_typedNumber;
  qeString m_title;
  // The highlight view's options (bit 0: the rest of the design in grey).
  uint32_t m_highlightViewOptions = 0;
  // ---- Printing (qePCBViewPrint.cpp) ------------------------------------------------
  // Prints the job's pages onto the printer, on the print thread; true when
  // every page was printed. The progress dialog reads the two counters
  // (both -1 once a job has ended) and sets the abort flag to cancel before
  // the next page.
  bool PrintJob(qePrintJob* job, plat::ui::PrinterDC* dc);
  std::atomic<bool> m_printAbort{false};
  std::atomic<int32_t> m_printPageTotal{0}, m_printPageCurrent{0};
  // The memory a print draws one band of a sheet in (5 bytes a pixel with
  // its stamp mask); a sheet is drawn in as many bands as it needs.
  int64_t m_printBandBytes = 32 << 20;

 private:
  // Managers of a board or schematic the view made or read (the board and
  // schematic point at them).
  struct stOwnedManagers;
  void XStartWorker(bool gerberImport);
  // The board's (or schematic's) name and the title, nothing refreshed.
  void XNameDesign(const qeString& name);
  void XApplyPreset(int style, int kind);
  void XSetExtentsFromBoard();
  // Fits the extents, then shows `design` with a margin of 15 pixels at the
  // scale that fit gave (the extents become that rectangle).
  void XFitWithMargin(const qeRect& design);
  // The board-outline shapes, collected with the extents after a load.
  void XCollectOutlineShapes();
  void XFinishSteps(bool keepProgress);
  void XLinkBoard();
  void XSetLoadState(int32_t state) { m_loadState.store(state, std::memory_order_release); }
  void XRemovePadsExport();
  void XVisibleRect();
  void XRenderQuadrants(int32_t width, int32_t height, const qePainterDC* gradient, const qeColor& background);
  void XShareOnThreads(int32_t count, const std::function<void(int32_t)>& item);
  std::unique_ptr<qePainterDC> XCreateGradient(int32_t width, int32_t height, const qeColor& background);
  void XDrawAutoPanMarker(qePainterDC& frame);
  void XCopyToWindow(const qePainterDC& painter);
  int32_t XDirectionAt(const qePoint& cursor);
  plat::TextEngine* XTextEngine();

  std::unique_ptr<stOwnedManagers> m_managers;
  // Painters and the picture kept between paints of one size.
  std::unique_ptr<qePainterDC> m_framePainter;
  std::array<std::unique_ptr<qePainterDC>, qeFramePieceCount> m_markedPieces;
  // The marked-object pieces draw with states of their own, so the layer
  // pieces keep their painters from paint to paint.
  std::array<qeRenderer, qeFramePieceCount> m_markedStates;
  plat::ui::Bitmap m_presentBitmap;
  qeContainerVector<qePcbShape*> m_outlineShapes;
  qePoint m_strokeStart;
  bool m_hasStrokeStart = false;
  bool m_fixedText = false;
  // One text engine per draw state (a render thread each) and one for the
  // user-interface thread's own painters.
  std::array<std::unique_ptr<plat::TextEngine>, qeFramePieceCount + 1> m_stateEngines;
  std::unique_ptr<plat::TextEngine> m_ownTextEngine;
  plat::TextEngine* XStateEngine(int32_t index);
  void XBlit(const qePainterDC& from, int32_t sx, int32_t sy, qePainterDC& to, int32_t dx, int32_t dy, int32_t w,
             int32_t h);
  // The same from the bits of a fw x fh bitmap onto a surface already handed
  // out: threads copying into parts of one bitmap apart from each other.
  static void XCopyBits(const uint8_t* bits, int32_t fw, int32_t fh, int32_t sx, int32_t sy,
                        const plat::TextSurface& surface, int32_t dx, int32_t dy, int32_t w, int32_t h);
  // Up to this many marked objects are drawn on the painting thread.
  static constexpr int64_t kFewMarked = 256;
  // The pieces of a width x height picture: with `split` the 2 x 2 tiles
  // cut into strips, each drawn with margins so that together they give
  // the picture of one; else one piece, the whole window.
  static std::vector<qeFramePiece> XPieces(int32_t width, int32_t height, bool split);
  qeTransform XShifted(int32_t x, int32_t y) const;
  // The browser's selected net names (SetBrowserNetSelection), read by the
  // drawing threads under the lock.
  mutable std::mutex m_browserNetsLock;
  std::vector<std::string> m_browserNets;
};

}  // namespace qeLibrary
