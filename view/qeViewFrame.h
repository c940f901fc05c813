// qeViewFrame: what the design view asks of the main frame.
//
// The main frame sits above the view, so the view declares the services it
// needs here and the frame implements them; tests put a recording frame in
// its place. Loader workers call the Send* operations from their own
// thread: an implementation hands them to the user-interface thread as sent
// messages, so the worker waits until each has been handled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeString.h"
#include "geometry/qePoint.h"
#include "view/qeCompareMarks.h"

namespace qeLibrary {

class qeArchive;
class qeCapture;
class qeDimensionProc;
class qeMeasure;
class qeMoveProc;
class qeEnvironmentINI;
class qeLibBoard;
class qeObjCad;
class qePCBView;
class qeRect;

// One attached file: the document key (the text "Attachments" for a file the
// user added, else the full path of the document that carries the file) and
// the file (the user file's full path, or the packaged file's entry name).
struct stAttachmentInfo {
  std::string key;
  std::string file;
};

class qeViewFrame {
 public:
  qeViewFrame();
  virtual ~qeViewFrame();
  qeViewFrame(const qeViewFrame&) = delete;
  qeViewFrame& operator=(const qeViewFrame&) = delete;

  // ---- State the view reads (any thread) --------------------------------
  // 0 select ... 8 busy (a document loads), 9 a view goes away.
  virtual int GetToolMode() const = 0;
  virtual void SetToolMode(int mode) = 0;
  // The user's settings; the view reads them at every event.
  virtual qeEnvironmentINI& Settings() = 0;
  // Above 3 the view renders in four quadrants on four threads.
  virtual int GetProcessorCount() const = 0;
  // 2 once the modeless tool dialogs exist.
  virtual int GetDialogsState() const = 0;
  // A middle-button "Allegro Pan" drag runs.
  virtual bool IsStrokePan() const = 0;
  virtual bool IsActiveDesignView(const qePCBView& view) const = 0;
  // The other open design view when two are open; null otherwise.
  virtual qePCBView* GetOtherDesignView(const qePCBView& view) const = 0;

  // ---- Messages of a load (sent; the worker waits) -----------------------
  virtual void SendCreateDialogs() = 0;                                                    // 0xCE
  virtual void SendGridIndicators() = 0;                                                   // 0xCC
  virtual void SendLoadProgress(int32_t position, int32_t total, const void* design) = 0;  // 0x0A16
  // 0x65 to the view itself: the design is loaded.
  virtual void SendDesignLoaded(qePCBView& view) = 0;

  // ---- Steps of the post-load and of painting ------------------------------
  virtual void InstallCaptureCrossProbe() = 0;
  virtual void ShowTipOfTheDay(bool startup) = 0;
  virtual void SetFitSelected(bool on) = 0;
  // The main window's taskbar progress; a total of 0 or less clears it.
  virtual void SetTaskbarProgress(int64_t position, int64_t total) = 0;
  // Brings the other design view to the same area as `view`.
  virtual void CrossProbeDesignView(qePCBView& view) = 0;
  virtual void UpdateSelectionPanes(const qeContainerLinear<qeObjCad*>* selection) = 0;
  // The design was renamed: every display pane is refreshed (the find page
  // emptied) and the browser tree rebuilt.
  virtual void RefreshDesignPanes() = 0;
  // The review pane is filled again from the active view's board.
  virtual void RefreshReviewPane() = 0;
  // The properties pane shows the object (none for null).
  virtual void ShowObjectProperties(const qeObjCad* object) = 0;

  // ---- PADS exports of the tool integration ---------------------------------
  // The design a PADS file was exported from; taken (and cleared) once.
  virtual qeString TakeSourceDesignPath() = 0;
  // The developer "debug" folders exist: exported files are kept.
  virtual bool HasDeveloperFolders() const = 0;
  // The folder the program writes its exports into (nothing outside it is
  // ever deleted for an export).
  virtual qeString GetExportFolder() const = 0;

  // ---- Window life ------------------------------------------------------------
  // Forgets the view as the loading view (open worker failure).
  virtual void ClearLoadingView(qePCBView& view) = 0;
  // Closes the view's document window: posted (open worker) or sent.
  virtual void CloseViewWindow(qePCBView& view, bool post) = 0;
  // The view goes away: it is no longer the active view.
  virtual void OnDesignViewDestroyed(qePCBView& view) = 0;

  // ---- Selection across views and cross-probing ----------------------------
  // Cross-probe option word: 0x01 Sync Tab View, 0x02 Cross Probe, 0x04 a
  // design-compare result is shown.
  virtual uint32_t GetCrossProbeOptions() const { return 0; }
  // The ribbon's Fit Selected and Move Selected bytes of a request.
  virtual uint8_t GetCrossProbeFitSelected() const { return 0; }
  virtual uint8_t GetCrossProbeMoveSelected() const { return 0; }
  // The report pages' shared "Fit Selected" switch (1 at start).
  virtual int GetReportFitSelected() const { return 1; }
  // Every open design view in the order of its child frame; the active view
  // of each child frame only.
  virtual void GetOpenDesignViews(qeContainerLinear<qePCBView*>& views) const { (void)views; }
  // Queues a 3-byte cross-probe request (fit, move, flag) for the object (or
  // none) and posts message 100 to the cross-probe window when it exists and
  // Cross Probe is on. The window handles it after the current handler.
  virtual void PostCrossProbeRequest(qeObjCad* object, uint8_t fit, uint8_t move, uint8_t flag) {
    (void)object, (void)fit, (void)move, (void)flag;
  }
  // Drops the queued requests whose object lies in the view's design
  // (qePCBView::ShowsObject), so none is handled after the design is gone.
  virtual void DropCrossProbeRequests(const qePCBView& view) { (void)view; }
  // The display panes follow the view's visible layers or sheet.
  virtual void RefreshDisplayPanes() {}
  virtual void RefreshNetLength() {}
  // Makes the view the frame's active view (a no-op when it already is).
  virtual void ActivateView(qePCBView& view) { (void)view; }
  // keepFind: the find page keeps its results; browserToo: the browser tree
  // is rebuilt with the other display panes.
  virtual void RefreshAllPanes(bool keepFind, bool browserToo) { (void)keepFind, (void)browserToo; }
  // The active-sheet-only flags of both parts-and-nets pages.
  virtual void SetBrowserActiveSheetOnly(bool on) { (void)on; }
  // The status pane describes the list (null or empty: "Ready").
  virtual void ShowStatusSelection(const qeContainerLinear<qeObjCad*>* list) { (void)list; }
  // Moves the system cursor to a window point of the view.
  virtual void SetCursorPos(qePCBView& view, int32_t x, int32_t y) { (void)view, (void)x, (void)y; }
  // The status bar's text pane.
  virtual void SetStatusText(const qeString& text) { (void)text; }
  // The refresh switches of both parts-and-nets pages: while off, a page's
  // refresh only clears its grid's selection.
  virtual void SetBrowserRefresh(bool on) { (void)on; }
  // Refreshes both parts-and-nets pages under the panes' update lock.
  virtual void RefreshBrowserPages() {}

  // ---- A design view's window closing (in this order) -------------------------
  // Empties the typed key-in buffer.
  virtual void ClearTypedKeyIn() {}
  // One document fewer; with none left, or an active view without design,
  // the frame forgets its active view.
  virtual void OnDocumentClosing(qePCBView& view) { (void)view; }
  // Hides the design-compare dialog and clears its result when it compares
  // this view; resets the report panes; releases the document's
  // attachments; resets and hides the package dialog; hides the object
  // filter dialog.
  virtual void CloseViewDialogs(qePCBView& view) { (void)view; }
  // Stops and joins every worker that reads the view's design (the find
  // page's search) before the design or part of it is deleted.
  virtual void StopDesignSearches(qePCBView& view) { (void)view; }
  // Rebuilds the browser tree; the connected-net window forgets the view
  // when it shows one of its nets.
  virtual void DetachViewPanes(qePCBView& view) { (void)view; }
  // With no document left, the caption without a document name.
  virtual void UpdateWindowTitle() {}

  // ---- The frame's record in a ".qed" document --------------------------------
  // Writes the frame record (package settings, every document's view
  // record, the user's settings, two option bytes). False when the frame
  // cannot write one.
  virtual bool WriteDocumentRecord(qeArchive& archive) {
    (void)archive;
    return false;
  }
  // Reads it on `opening`'s loader thread: the first free view gets the
  // first design. False when the record, or any view record in it, did not
  // read whole; then no post-load step has run.
  virtual bool ReadDocumentRecord(qeArchive& archive, qePCBView& opening) {
    (void)archive;
    (void)opening;
    return false;
  }
  // The designs a frame record can hold: one per document window.
  static constexpr int32_t kMaxDocumentDesigns = 2;
  // The frame records carry their design count from this version on;
  // before it, one slot.
  static constexpr uint32_t kVersionDocumentCount = 20181209;
  // Reads the design count of a frame record. A count no frame could have
  // written (negative, or more designs than windows) is damage: the archive
  // fails with its count report and 0 comes back.
  static int32_t ReadDocumentCount(qeArchive& archive);

  // ---- Attached files, kept per document key ------------------------------------
  // Every record of every key, keys in order, records in list order.
  virtual std::vector<stAttachmentInfo> GetAttachments() const { return {}; }
  virtual bool HasAttachmentList(const std::string& key) const {
    (void)key;
    return false;
  }
  // Stores an empty list under the key.
  virtual void AddAttachmentList(const std::string& key) { (void)key; }
  // Appends the record to its key's list.
  virtual void AddAttachment(const stAttachmentInfo& record) { (void)record; }
  // A record with this file name (case ignored) under any key.
  virtual bool HasAttachment(const std::string& file) const {
    (void)file;
    return false;
  }
  // Removes the records with this file name (case ignored) from every list.
  virtual void RemoveAttachment(const std::string& file) { (void)file; }
  virtual void RemoveAllAttachments() {}
  // Unpacks a packaged record from its document into the folder.
  virtual bool ExtractAttachment(const stAttachmentInfo& record, const std::string& folder) {
    (void)record;
    (void)folder;
    return false;
  }
  // The user's temporary folder, under which the attachments work folder
  // lies; empty when there is none.
  virtual std::string GetTempFolder() const { return {}; }
  // Rebuilds the browser tree after the lists changed.
  virtual void RefreshBrowser() {}

  // ---- Package save ------------------------------------------------------------
  // The design views of the main frame's windows, in window order.
  virtual std::vector<qePCBView*> GetDesignViews() const { return {}; }
  // Adds a saved document to the recent-file list.
  virtual void AddRecentFile(const std::string& path) { (void)path; }

  // ---- Measure, move and dimension tools ----------------------------------------
  // The frame owns one of each, shared by every design view; null when it
  // has none (then the view's tool steps do nothing).
  virtual qeMeasure* GetMeasure() { return nullptr; }
  virtual qeMoveProc* GetMoveProc() { return nullptr; }
  virtual qeDimensionProc* GetDimensionProc() { return nullptr; }
  // The design view the tools act on (the frame's active view); null when
  // there is none.
  virtual qePCBView* GetActiveDesignView() const { return nullptr; }
  // The drafting-layer dialog, modal: true when the user chose a layer and
  // confirmed with OK (the view's drafting layer then holds it).
  virtual bool RunDraftingLayerDialog(qePCBView& view) {
    (void)view;
    return false;
  }

  // ---- Review markup edited in place -------------------------------------------
  // The user double-clicked a review shape or a review's dimension: the
  // add-text dialog edits it.
  virtual void EditReviewObject(qeObjCad* object) { (void)object; }

  // ---- A design loaded into its view --------------------------------------------
  // Shows the quick-menu pane's page (5: the page of a loaded design).
  virtual void ShowQuickMenuPage(int page) { (void)page; }

  // ---- The visual highlight's sweep --------------------------------------------
  // True when objects of the active design are highlighted; then, with a
  // rectangle, their combined box in world coordinates.
  virtual bool GetHighlightBounds(qeRect* rect) const {
    (void)rect;
    return false;
  }

  // ---- Key-in command line and object filter dialog ---------------------------
  // (The active design view is the tools' GetActiveDesignView above.)
  // The design compare's debugging settings: mode, compare rectangle (two
  // world corners) and the fast-compare switch.
  virtual void SetCompareDebugMode(int32_t mode) { (void)mode; }
  virtual void SetCompareDebugRect(double x1, double y1, double x2, double y2) {
    (void)x1, (void)y1, (void)x2, (void)y2;
  }
  virtual bool GetCompareFast() const { return false; }
  virtual void SetCompareFast(bool on) { (void)on; }
  // A plain OK box with the text, when boxes are shown at all.
  virtual void ShowMessageBox(const qeString& text) { (void)text; }
  // Runs a command of the ribbon or menus (Compare, Show Guides, Go To...).
  virtual void RunFrameCommand(int32_t id) { (void)id; }
  virtual void ToggleActiveLayerOnly(int bits) { (void)bits; }
  virtual void UpdateDisplayPanes(int bits) { (void)bits; }
  // Opens the display control on a page (2: grids).
  virtual void ShowDisplayControl(int32_t page) { (void)page; }
  // Opens the options frame on a page (0 general, 2 hotkeys).
  virtual void ShowSetupDialog(int32_t page) { (void)page; }
  // The linked (compared) views that are not active show the error markers
  // or not, and repaint.
  virtual void RedrawLinkedViews(bool visible) { (void)visible; }
  // While the design-compare dialog shows: the other open design view
  // (null otherwise), whose display follows this one's object classes.
  virtual qePCBView* GetComparedDesignView(const qePCBView& view) const {
    (void)view;
    return nullptr;
  }
  virtual void UpdateGridIndicators() {}
  // The settings kind of the active design: 0 board, 1 schematic, 2 Gerber.
  virtual int32_t GetActiveDesignKind() const { return 0; }
  // The normal close of the program (a close request to the main window).
  virtual void CloseMainWindow() {}
  virtual void CloseActiveDocument() {}
  // Destroys the view's document window at once: nothing asked or saved.
  virtual void DestroyDocumentWindow(qePCBView& view) { (void)view; }
  // The bracket around a change of the tool mode.
  virtual void EndToolMode() {}
  virtual void BeginToolMode() {}
  // The point-accept step of the Space key: a move ends where the move tool
  // stands and select mode returns.
  virtual void AcceptPoint() {}
  // The mouse cursor in the view's client pixels.
  virtual qePoint GetCursorInView(const qePCBView& view) const {
    (void)view;
    return {};
  }

  // ---- Input of the design view: keys, strokes and menus --------------------
  // Every tool-mode change of the view's input runs EndToolMode, the new
  // mode, BeginToolMode (both above). Frame commands run from the context
  // menu go through RunFrameCommand above, as the ribbon runs them.
  virtual void SetStrokePan(bool on) { (void)on; }
  // Esc, stroke 7 and 12, the menu's Cancel.
  virtual void OnCancelCommand() {}
  // Backspace: the measure or dimension tool drops its pending pick.
  virtual void ResetToolPick() {}
  // Space: a click at the cursor for the tool of the mode.
  virtual void OnSpaceKey(qePCBView& view) { (void)view; }
  // A paging key's action code (0 none .. 11 "Scroll Right").
  virtual void RunHotkeyAction(int32_t action) { (void)action; }
  // A key pressed without modifiers (a letter opens the key-in box).
  virtual void ShowKeyIn(qePCBView& view, int32_t key) { (void)view, (void)key; }
  virtual void ShowBackstagePrint() {}
  virtual void SaveWithStatus() {}
  virtual void ToggleProperties() {}
  virtual void ShowPropertiesPane() {}
  virtual bool HasActiveView() const { return true; }
  virtual bool ActiveViewShowsSchematic() const { return false; }
  virtual void ZoomInActive() {}
  virtual void ZoomOutActive() {}
  // Previous and next layer (sheet on a schematic) of the active view.
  virtual void PrevLayer() {}
  virtual void NextLayer() {}
  virtual void UpdateFilterDialog() {}
  virtual void OnGoTo() {}
  virtual void UpdateSelectionInfo() {}
  virtual void SetSelectionFilterMode(int32_t mode) { (void)mode; }
  virtual void RefreshConnectedNets() {}
  // World point of the cursor for the status bar.
  virtual void SetStatusCursorPosition(double x, double y) { (void)x, (void)y; }
  // The design-compare result window.
  virtual bool IsCompareResultVisible() const { return false; }
  virtual void CompareSelectPrevious() {}
  virtual void CompareSelectNext() {}
  // While the compare results show and `view` is one of the two compared
  // views: its marks (true); false otherwise.
  virtual bool GetCompareMarks(const qePCBView& view, stCompareMarks& marks) const {
    (void)view;
    (void)marks;
    return false;
  }

  // ---- Snapshot tool -------------------------------------------------------
  // The screen capture every view of the frame copies its snapshot band
  // with; the frame's own, made on first use and kept for its life.
  virtual qeCapture* GetCapture();

 private:
  std::unique_ptr<qeCapture> m_capture;
};

}  // namespace qeLibrary
