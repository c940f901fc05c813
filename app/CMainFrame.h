// The single top-level window: a ribbon MDI frame that owns the panes, the
// status bar, the modeless tool dialogs and the settings, runs the package
// start-up, opens documents on loading workers, answers the private messages
// of workers and the log, and closes the program in order.
//
// Threads: every operation runs on the user-interface thread except the
// worker procedures (OpenDocumentThread, ImportGerberThread), which reach the
// frame only by sent or posted window messages and the atomic tool mode and
// view flags.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/COutputBar.h"
#include "app/qeFrameDialogs.h"
#include "app/qeIntegrationDialogs.h"
#include "app/qeRibbonStatusBarPane.h"
#include "formats/framework/qePcbParser.h"
#include "foundation/CSelfExtractor.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsgWindow.h"
#include "foundation/qeSharePackageINI.h"
#include "foundation/qeString.h"
#include "platform/input.h"
#include "platform/thread.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/panes.h"
#include "platform/ui/ribbon.h"
#include "view/qeFrameView.h"
#include "view/qeAttachmentListsFrame.h"
#include "view/qeViewFrame.h"
#include "view/qeDimensionProc.h"
#include "view/qeMeasure.h"
#include "view/qeMoveProc.h"

namespace qeLibrary {

class qeRunningAppFrame;
class qeTranslatorOpenAppDlg;

class CEditorApp;
class qeArchive;
class qeChildFrame;
class qeObjCad;
class qePcbLayer;
class qeSchSheet;
class qeMainFramePackageHost;
class qePropertiesBar;
class qeSharePackageSetupDlg;
class CBackStageFilePrint;
class CBackStageFileOpen;
class CBackStageFileSharePackage;
class CCadCrossProbeDlg;
class qeCrossProbeChannels;
class qeCrossProbeFrame;
class qeRunningAppActions;
class qeTranslatorOpenAppDlg;
class qePrintPageHost;
struct qeBackstageHosts;
class qeNetLengthHost;
class qeQReviewDlg;
class qeAddTextDlg;
class qeMainFrameReviewWindows;
class qeMainFrameFindWindows;
class qeQFindDlg;
struct qeSharePackageGeneral;
class qeDesignCompareDlg;
struct stDesignCompareSetup;
class qeDesignCompareOutputDlg;
struct qeCompareResultsState;

// Private messages of the frame.
constexpr uint32_t QE_MSG_STATUS_TEXT = 0x00CB;
constexpr uint32_t QE_MSG_GRID_INDICATORS = 0x00CC;
constexpr uint32_t QE_MSG_OPEN_FILE_LIST = 0x00CD;
constexpr uint32_t QE_MSG_CREATE_DIALOGS = 0x00CE;
constexpr uint32_t QE_MSG_SHOW_BOARD_VIEW = 0x00CF;
constexpr uint32_t QE_MSG_OUTPUT = 0x0A14;
constexpr uint32_t QE_MSG_ERROR_BOX = 0x0A17;
constexpr uint32_t QE_MSG_LAYER_PALETTES = 0x0BD5;
constexpr uint32_t QE_MSG_SHOW_PROPERTIES = 0x0BD6;
constexpr uint32_t QE_MSG_DOCUMENT_LOADED = 0x0BD7;
constexpr uint32_t QE_MSG_LOAD_ARCHIVE = 0x0BD8;
constexpr uint32_t QE_MSG_COMPARE_RESULT = 0x0BD9;
constexpr uint32_t QE_MSG_SHOW_MESSAGE = 0x0BDA;
// Internal: the log has records waiting for this thread; a failed load's
// taskbar progress is to be cleared.
constexpr uint32_t QE_MSG_DELIVER_REPORTS = 0x0BE0;
constexpr uint32_t QE_MSG_LOAD_FAILED = 0x0BE1;
// Internal: cross-probe requests wait for the cross-probe window.
constexpr uint32_t QE_MSG_DELIVER_CROSS_PROBE = 0x0BE2;
// Internal: a loader thread asks for the tip window (wparam: startup flag).
constexpr uint32_t QE_MSG_SHOW_TIP = 0x0BE3;
// Internal: the last design window has closed; the start page comes back.
constexpr uint32_t QE_MSG_SHOW_START_PAGE = 0x0BE4;

// The kit workspace's registry section; start-up deletes it.
constexpr const char* QE_WORKSPACE_KEY = "Software\\brelmont\\Norvane Editor\\Settings";

// Design kinds.
// (ODB++, BoardStation and the schematic folder are the format framework's.)
constexpr int32_t QE_KIND_ALLEGRO = 0x10000, QE_KIND_XPEDITION = 0x30000, QE_KIND_PADS = 0x40000,
                  QE_KIND_ZUKEN_DESIGN = 0x50000, QE_KIND_SCHEMATIC = 0x60000, QE_KIND_GDS = 0x70000,
                  QE_KIND_GERBER = 0x4000000, QE_KIND_QED = 0x8000000;

// Progress records of QE_MSG_LOAD_PROGRESS are the format framework's
// stLoadProgress (position, range, the design; null: the loading view).

// Entry of the file list of QE_MSG_OPEN_FILE_LIST.
struct stOpenFileEntry {
  qeString path;
  qeString second;  // PADS entries: the design the file was exported from
  int32_t kind = 0;
};

// The parts other subsystems fill (panes, dialogs, reports, integration):
// the frame calls them in the order its refreshes require. Every slot does
// nothing until its owner is built.
class qeFrameParts {
 public:
  virtual ~qeFrameParts() = default;
  virtual void RebuildBrowser() {}
  // The browser tree's layer swatches take the layers' colours now.
  virtual void UpdateBrowserSwatches() {}
  virtual void RefreshBrowserPages() {}
  virtual void ClearFindPage() {}
  virtual void RefillFindPage() {}
  virtual void ShowReviews(const void* board) { (void)board; }
  virtual void ShowPropertiesOf(const void* object) { (void)object; }
  // Several selected objects: the pane counts them.
  virtual void ShowPropertiesOfList(const std::vector<const qeObjCad*>& list) { ShowPropertiesOf(&list); }
  virtual void ResetReports() {}
  virtual void UpdateFilterDialog() {}
  virtual void RefreshLayerPage(int bits) { (void)bits; }
  virtual void RefreshDisplayControl() {}
  virtual void UpdateActiveLayerPicker() {}
  virtual void UpdateLayerPalettes() {}
  virtual void UpdateRibbonState() {}
  // A schematic's colour schemes of the display-control dialog: black (the
  // Show Guides button) or white (Mirror View), bound to the view's filter.
  virtual void SetSchematicColourScheme(qeFrameView& view, bool black) {
    (void)view;
    (void)black;
  }
  // The steps of Cancel kept by other windows: the compare result grid
  // loses its selection; the review tool's state (3: a comment shape is
  // being placed) and its abandoning the shape; the review page is the
  // view's active page, and its grid loses the current item.
  virtual void ClearCompareSelection() {}
  virtual int ReviewToolState() { return 0; }
  virtual void AbandonReviewShape() {}
  virtual bool IsReviewPageActive(qeFrameView& view) {
    (void)view;
    return false;
  }
  virtual void ClearReviewGridItem() {}
  // The connected-net window (null until it exists) and what it lists: the
  // net names of the schematic selection of `view`.
  virtual plat::ui::Widget* ConnectedNetWindow() { return nullptr; }
  virtual std::vector<qeString> SelectedNetNames(qeFrameView& view) {
    (void)view;
    return {};
  }
  virtual void FillConnectedNets(const std::vector<qeString>& names) { (void)names; }
  // The refresh switches and active-sheet-only flags of both list pages of
  // the browser.
  virtual void SetBrowserRefresh(bool on) { (void)on; }
  virtual void SetBrowserActiveSheetOnly(bool on) { (void)on; }
  // Shows the saved-file notice with "Open Folder" and "Close".
  virtual void ShowSavedFile(const std::string& text, const std::string& path) {
    (void)text;
    (void)path;
  }
  // The design compare's result: the error count of each result item and
  // the most errors the engine reports.
  virtual std::vector<int> CompareErrorCounts() { return {}; }
  virtual int CompareMaxErrors() { return 0; }
  virtual void RefreshComparePage() {}
  // The first result item shows only its layer in both compared views.
  virtual void ShowFirstCompareLayer(qeFrameView& reference, qeFrameView& target) {
    (void)reference;
    (void)target;
  }
  // The cross-probe window reads an OrCAD Capture selection into the design.
  virtual void ReadCaptureSelection(const void* buffer, bool fitSelected) {
    (void)buffer;
    (void)fitSelected;
  }
  virtual bool HasCrossProbeWindow() { return false; }
  // Builds the package with the current design at `destination`; true when
  // the package was written.
  virtual bool BuildPackage(qeFrameView& view, const std::string& documentPath, const std::string& destination) {
    (void)view;
    (void)documentPath;
    (void)destination;
    return false;
  }
  // The design compare: the setup page's layer grid again for the chosen
  // boards (after a layer or sheet was renamed or imported); the compare
  // results dropped (a compared view closes); the comparison started with
  // what the user accepted in the Compare Design dialog.
  virtual void FillLayerPairs() {}
  virtual void ClearCompareResults() {}
  virtual void StartDesignCompare(const stDesignCompareSetup& setup) { (void)setup; }
  // The compare-result message goes on only when a result waits (a run
  // stopped after it posted its message reports nothing).
  virtual bool TakeCompareResult() { return true; }
  // The layer page of the quick-menu items pane applies the saved layer set
  // of this name (a layer-set entry of the ribbon's layer palettes).
  virtual void ApplyLayerSet(const qeString& name) { (void)name; }
  // The pane pages that carry a tab-view button show icon 424 (tabbed) or
  // 425 (side by side).
  virtual void SetTabViewIcon(int32_t icon) { (void)icon; }
};

class CMainFrame : public plat::ui::MainFrame, public qeMsgReportWindow, public qeAttachmentListsFrame<qeViewFrame> {
 public:
  // Tool modes.
  enum {
    TOOL_SELECT = 0,
    TOOL_MEASURE = 2,
    TOOL_HIGHLIGHT = 3,
    TOOL_SNAPSHOT = 4,
    TOOL_MOVE = 5,
    TOOL_NETLENGTH = 6,
    TOOL_HAND = 7,
    TOOL_LOADING = 8,
    TOOL_DIMENSION = 16,
    TOOL_STARTING = 17,
    TOOL_MOVE_ORIGIN = 18
  };
  static constexpr int MAX_DOCUMENTS = kMaxDocumentDesigns;
  static constexpr uint32_t TIMER_OPEN_PACKAGE = 1960, TIMER_BUILD_PACKAGE = 2010;
  static constexpr int32_t ID_APP_EXIT = 57665, ID_STATUS_BAR = 59393;
  static constexpr int32_t ID_VIEW_PROPERTIES = 32850, ID_VIEW_OUTPUT = 32803, ID_VIEW_QUICK = 137;
  static constexpr int32_t ID_WIN_PROPERTIES = 1238, ID_WIN_OUTPUT = 1239, ID_WIN_QUICKMENU = 1240,
                           ID_WIN_TABVIEW = 1687;
  // Status-bar elements.
  static constexpr int32_t ID_STATUS_MAIN = 0, ID_STATUS_LAYER_SETUP = 1567, ID_STATUS_LAYER = 1489,
                           ID_STATUS_GRID_SETUP = 1568, ID_STATUS_GRID = 1490, ID_STATUS_COORD = 1491,
                           ID_STATUS_UNIT = 1492, ID_STATUS_FIT = 1178;
  // The Grid drop-down of the ribbon categories and its "Grids" entry.
  static constexpr int32_t ID_GRID_BUTTON = 1121;
  static constexpr size_t kGridsEntryPosition = 3;
  static constexpr int kGridPresetEntries = 5;
  static constexpr int32_t ID_GRIDS_ENTRY = 1482, ID_GRID_IN_USE = 1481, ID_GRID_PRESET_FIRST = 1483;
  static constexpr const char* PRODUCT = "Norvane Share";
  static constexpr const char* CAPTION = "Norvane Editor";

  CMainFrame();
  ~CMainFrame() override;
  // The application's main frame, when it is a CMainFrame.
  static CMainFrame* Get();

  void SetParts(qeFrameParts* parts) { m_parts = parts ? parts : &m_noParts; }
  qeFrameParts& Parts() { return *m_parts; }

  // ---- Construction and start-up -----------------------------------------
  // The window's creation: ribbon, status bar, panes, fonts. -1 on failure.
  int OnCreate();
  // Start-up once the window exists.
  void InitFrame();
  bool CreateRibbon();
  bool CreateStatusBar();
  bool CreateDockingPanes();
  // The ribbon's look for a theme number (called after the frame is made).
  void SetRibbonLook(int theme);
  int GetRibbonTheme() const { return m_ribbonTheme; }
  // The document window for a document name when windows are restored:
  // the child frame of the opened document's first view; null for an empty
  // name or when nothing opened.
  plat::ui::ChildFrame* CreateDocumentWindow(const std::string& name, void* object);
  void CreateToolDialogs();
  // The stored placement lies on the monitors.
  bool IsPlacementOnScreen() const;
  // The frame's own package start (filled by the package start-up): the
  // share work folder, the extraction, the package settings and password.
  virtual bool EnsureShareWorkFolder();
  // The number of entries of the package in the program's own file; 0 when
  // it carries none.
  virtual int ReadPackageDirectory();
  virtual uint32_t ExtractPackageThread();
  // Reads the logo into memory, then checks the password of a package
  // record that carries one; false ends the program (the extracted entries
  // are deleted then).
  virtual bool OpenSharePackage();
  // A locked package: asks for its password before anything is extracted
  // and keeps the key for a re-save; false when the user cancelled.
  virtual bool UnlockSharePackage();
  // Opens the packaged ".qed" entries one after the other, shows the logo
  // behind the documents and deletes the extracted entries.
  virtual void OpenPackagedDesigns();
  // "-sharepkg": opens "-src", builds the package "-dst" and writes the
  // ".xend" mark; true only when the package was written.
  virtual bool BuildSharePackageFromCommandLine();
  // The share-package builder and its host (made on first use).
  qeSharePackageSetupDlg& PackageBuilder();
  qeMainFramePackageHost& PackageHost();
  // Builds the package `general` describes from the open designs with the
  // frame's package settings (kept as they are when `keepSettings`), the
  // builder shown when `visible`; true when the package was written.
  bool RunPackageBuilder(const qeSharePackageGeneral& general, bool keepSettings, int visible);
  // Shows the picture at `path` behind the documents (an empty path clears
  // it). The bytes are read at once, so the file may go right after; a
  // picture too large to be a logo is refused. True when it shows.
  bool ShowBackgroundPicture(const std::string& path);
  // Largest logo file, and largest picture a PNG header may declare.
  static constexpr int64_t kMaxLogoBytes = 16ll << 20;
  static constexpr int64_t kMaxLogoPixels = 4096ll * 4096ll;
  // "Share Package" (1127, 1186): places, resets and shows the package
  // dialog for the active design ("-visible 0" keeps it hidden).
  void OnBtnSharePack();
  // The running package's logo as a file: extracted again from the package
  // when the start already deleted it; empty when there is none.
  std::string CurrentPackageLogoPath();
  void OnTimer(uint32_t id);
  // WM_CLOSE: refused while a design view loads or saves.
  void OnClose() override;
  // The document windows in opening order with their tab groups, under
  // `section`\MDIState, for a restore through CreateDocumentWindow.
  void SaveMDIState(const std::string& section);

  // ---- Documents -----------------------------------------------------------
  void OpenDocument(const qeString& path, int32_t kind, const qeString& displayName);
  // Finds the kind of a file or folder; 0 unknown. `handled` is set when a
  // Gerber road took the file (the call then ends).
  int32_t FindDesignKind(const qeString& path, bool& handled);
  bool ImportGerberFiles(const qeString& displayName);
  bool CollectGerberFiles();
  bool OpenGerberFolder(const qeString& folder);
  void ImportGerberIntoView(qeFrameView* view);
  uint32_t OpenDocumentThread(qeFrameView* view);
  uint32_t ImportGerberThread(qeFrameView* view);
  void OnDocumentLoaded(qeFrameView* view);
  intptr_t OnMsgLoadArchive();
  intptr_t OnMsgOpenFileList(std::vector<stOpenFileEntry*>* list);
  // Waits, serving messages, until no document loads.
  void WaitWhileLoading();
  // Waits until the load started last has ended, whichever worker ran it
  // (the design loader or the Gerber import).
  void WaitForDocumentLoad();
  // Serves messages until the loader thread has ended, then joins it.
  void JoinLoader();
  std::vector<qeString>& PickedFiles() { return m_pickedFiles; }
  const std::vector<qeString>& GerberFiles() const { return m_gerberFiles; }

  // ---- The frame's record in a document -------------------------------------
  // The design view writes and reads its own part; a null target reads a
  // part that has no window into a throw-away view.
  using ViewPartWriter = std::function<void(qeArchive&, qeFrameView&)>;
  using ViewPartReader = std::function<void(qeArchive&, qeFrameView* target)>;
  using ViewPostLoad = std::function<void(qeFrameView&)>;
  // The document windows' views: schematics first, then boards, then the
  // others, each group in opening order.
  std::vector<qeFrameView*> OrderedDocumentViews() const;
  void Write(qeArchive& archive, const ViewPartWriter& writeView);
  // Reads the record (on the loading worker): designs beyond the windows
  // open new windows through QE_MSG_LOAD_ARCHIVE, up to two documents.
  // False when the record (a design record included) did not read whole;
  // then no post-load step has run.
  bool Read(qeArchive& archive, const ViewPartReader& readView, const ViewPostLoad& postLoad);
  static constexpr uint32_t VERSION_DOCUMENT_COUNT = kVersionDocumentCount;

  // ---- Saving, recents, captions --------------------------------------------
  bool SaveActiveDocument();
  void SaveWithStatus(bool onlyNative);
  void OpenRecentDocument(const qeString& path, plat::ui::Widget* window);
  // Entry `index` of the recent-file list: the open option from the entry,
  // then its path. A missing path or one that is no file or folder is
  // refused with a message.
  void OpenRecentDocument(int32_t index, plat::ui::Widget* window);
  bool RecentPathOpens(const qeString& path);
  // The view adds its document after a package save, with the open option.
  void AddRecentFile(const std::string& path) override;
  // The option handed to the format reader (true at start, set from a
  // reopened recent entry).
  bool m_openOption = true;
  // The open-file dialog for a Design Architect schematic, then its load;
  // false when the user cancelled (CMainFrameExport.cpp).
  bool ImportDesignArchitect();
  // The start pane with its view and page (made by the docking panes).
  plat::ui::Pane* CreateStartPagePane();
  // With no design window left (and the frame not closing), the start page
  // is made again and shown.
  void ShowStartPageAgain();
  void CloseActiveDocument() override;
  void CloseAllDocuments();
  void UpdateWindowTitle(bool showStartPage);
  // The start page's pane goes as a document opens.
  void RemoveStartPagePane();
  void UpdateWindowTitle() override { UpdateWindowTitle(false); }
  // The view's Ctrl+S: every document kind.
  void SaveWithStatus() override { SaveWithStatus(false); }
  static const std::string& GetMovedProgramPath();
  static void ForgetMovedProgramPath();

  // ---- Active view, tool modes, panes -------------------------------------
  int GetToolMode() const override { return m_toolMode.load(); }
  void SetToolMode(int mode) override { m_toolMode.store(mode); }
  void EndToolMode() override;
  void BeginToolMode() override;
  int CountOpenViews() const;
  std::vector<qeFrameView*> DesignViews() const;
  qeFrameView* GetActiveView() const { return m_activeView; }
  void SetActiveView(qeFrameView* view) { m_activeView = view; }
  qeFrameView* GetLoadingView() const { return m_loadingView.load(); }
  qeFrameView* GetOtherPCBView(qeFrameView* view) const;
  qeFrameView* FindViewByDesign(const void* design) const;
  void ActivateView(qeFrameView* view);
  void ActivateView(qePCBView& view) override;
  void ClearActiveView();
  void RefreshAllPanes(bool keepFind, bool allBits) override;
  void UpdateDisplayPanes(int bits) override;
  void ShowKeyIn(int code);
  // Binds the selection filter dialog to the active view's filter; with
  // `show`, shows it centred on the main window.
  void UpdateFilterDialog(bool show);
  void ToggleActiveLayerOnly(int bits) override;
  // Queues a cross-probe request (the object or none, three bytes) while the
  // cross-probe window exists and Cross Probe is on. The frame hands the
  // queue to the window after the current handler: message 100 (wParam the
  // object, lParam the 3-byte record) is sent for each request still queued
  // then, so a request dropped by a closing view never reaches the window.
  void PostCrossProbeRequest(qeObjCad* object, uint8_t fit, uint8_t move, uint8_t flag) override;
  void DropCrossProbeRequests(const qePCBView& view) override;
  size_t PendingCrossProbeRequests() const { return m_crossProbeQueue.size(); }
  void SetCrossProbeWindow(plat::WindowHandle window) { m_crossProbeWindow = window; }
  // Brings the other design view to the same area (and display) as `view`.
  void CrossProbeView(qeFrameView* view);
  // The view synchronisation of CrossProbeView alone.
  void SyncOtherView(qeFrameView* view);
  void SetPairTargetFile(const qeString& path) { m_pairTargetFile = path; }
  // The two views of the last design compare.
  void SetCompareViews(qeFrameView* reference, qeFrameView* target) {
    m_compareReference = reference;
    m_compareTarget = target;
  }
  // ---- Design compare (CMainFrameCompare.cpp) ---------------------------------
  // The Compare Design dialog among the tool dialogs (null before they are
  // made).
  qeDesignCompareDlg* GetCompareDialog() const;
  // The dialog made for the tool dialogs, bound to this frame.
  std::unique_ptr<plat::ui::Dialog> MakeCompareDialog();
  // A board view has finished loading.
  bool HasOpenBoardView() const;
  // Compare (1135): shows the dialog over the open boards.
  void OnBtnCompare();
  void BindCompareCommands();
  // A closing view hides the dialog and, when the page says so, drops the
  // compare results.
  void CloseViewDialogs(qePCBView& view) override;

  // ---- Design compare results (CMainFrameCompareResults.cpp) -----------------
  // The settings the key-in's compare words write: the debug mode, the
  // compare rectangle (two world corners; all zero: none) and the fast
  // switch. Only the rectangle changes a comparison (it bounds the area).
  struct stCompareSettings {
    int32_t debugMode = 0;
    double rect[4] = {0, 0, 0, 0};
    bool fast = false;
  };
  const stCompareSettings& GetCompareSettings() const { return m_compareSettings; }
  void SetCompareDebugMode(int32_t mode) override { m_compareSettings.debugMode = mode; }
  void SetCompareDebugRect(double x1, double y1, double x2, double y2) override;
  bool GetCompareFast() const override { return m_compareSettings.fast; }
  void SetCompareFast(bool on) override { m_compareSettings.fast = on; }
  // The output pane's Compare page (null before the panes).
  qeDesignCompareOutputDlg* GetComparePage() const;
  // Binds the Compare page to the frame (at the panes' creation).
  void BindComparePage();
  // The Compare tab is shown in a visible output pane.
  bool IsCompareResultVisible() const override;
  void CompareSelectPrevious() override;
  void CompareSelectNext() override;
  bool GetCompareMarks(const qePCBView& view, stCompareMarks& marks) const override;
  // The comparison started from the Compare Design dialog; the run's
  // views show their progress until its result arrives.
  void StartCompareRun(const stDesignCompareSetup& setup);
  // A running comparison is stopped and joined, its views' progress ends,
  // the page's results are dropped.
  void StopCompareRun();
  // The finished run's results go to the page; false when none waits (the
  // run was stopped after it posted its message).
  bool TakeCompareResult();

  // ---- Panes, options and ribbon events ----------------------------------------
  void OnWindowManager();
  void ShowOptions(int page);
  void OnChangeRibbonCategory();
  // Schematic only: lists the selection's nets in the connected-net window
  // and shows it near the frame's centre when hidden.
  void RefreshConnectedNets() override;
  static constexpr int32_t kConnectedNetWidth = 340, kConnectedNetHeight = 400, kConnectedNetOffset = 200;
  // The pane buttons of the View category show the panes' state.
  void UpdatePaneButtons();
  // The package's link, opened by a click right of the ribbon tabs.
  void SetPackageLink(const std::string& link) { m_packageLink = link; }
  // True when a left press at (x, y) in client coordinates hits the link area.
  bool HitLinkArea(int32_t x, int32_t y) const;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  // Called by a design view that goes away.
  void OnViewDestroyed(qeFrameView* view);
  int GetOpenDocumentCount() const { return m_openDocuments; }
  int GetDocumentCounter() const { return m_documentCounter; }
  const std::vector<qeChildFrame*>& ChildFrames() const { return m_childFrames; }
  void AddChildFrame(qeChildFrame* frame) { m_childFrames.push_back(frame); }
  void RemoveChildFrame(qeChildFrame* frame);
  bool IsPairBusy() const { return m_pairBusy.load(); }
  void SetPairBusy(bool busy) { m_pairBusy.store(busy); }
  bool GetFitSelected() const { return m_fitSelected; }

  // ---- Status bar and messages -----------------------------------------------
  void SetStatusText(const qeString& text) override;
  void ShowActiveLayerName(const qeString& name);
  void SetStatusGrid(double x, double y);
  void SetStatusCursorPosition(double x, double y) override;
  void ShowUnit(int unit);
  void OnUpdateStatusLayer();
  void UpdateGridIndicators() override;
  // Refills the "Grids" entry of a Grid drop-down from the presets of
  // design kind `kind`.
  void FillGridPresetList(plat::ui::RibbonElement& grid, int kind, int32_t gridsImage = -1,
                          int32_t presetImage = -1);
  qeRibbonStatusBarPane* GetStatusPane(int32_t id) const;
  void CreateModelessDialogs();
  // The options frame, created hidden with the frame's font and wired to
  // the package signature page and the background picture.
  std::unique_ptr<plat::ui::Dialog> MakeSetupFrame();
  void OnMsgCompareResult();
  void OnMsgShowBoardView(const void* selection);
  int GetDialogsState() const override { return m_dialogsState.load(); }
  // Shows a message box with the frame's caption; answers the button.
  int32_t ShowMessage(const std::string& text, const std::string& caption, int style);
  // Selection and object texts in the main element.
  void UpdateSelectionInfo(const std::vector<const qeObjCad*>* list);
  void ShowObjectInfo(const qeObjCad* object);
  // The active board's conductor layer count and its view's stack-up map,
  // as the status bar's layer numbers need them (0 and no map without a
  // board).
  int StatusConductorCount() const;
  qeStatusLayerMap StatusLayerMap() const;

  // ---- Parts the frame owns --------------------------------------------------
  qeEnvironmentINI& Settings() override { return m_settings; }
  COutputBar* GetOutputBar() const { return m_outputBar; }
  plat::ui::Pane* GetPropertiesPane() const { return m_propertiesPane; }
  // The properties pane (app/CMainFramePropertiesPane.cpp); null before
  // the panes are made.
  qePropertiesBar* GetPropertiesBar() const;
  plat::ui::Pane* CreatePropertiesBar();
  plat::ui::Pane* GetQuickMenuPane() const { return m_quickPane; }
  plat::ui::Pane* GetQuickItemsPane() const { return m_quickItemsPane; }
  plat::ui::Pane* GetStartPagePane() const { return m_startPane; }
  plat::ui::Dialog* GetToolDialog(int32_t templateId) const;
  const std::string& GetShareWorkFolder() const { return m_shareWorkFolder; }
  qeSharePackageINI* GetPackageSettings() const { return m_packageSettings.get(); }
  CSelfExtractor& Extractor() { return m_extractor; }
  const plat::ui::Font& GetFrameFont() const { return m_font; }
  void ShowPropertiesPane(bool show);
  void OnBtnWinOutput();
  void OnBtnWinProperties();
  void OnBtnWinQuickmenu();
  void OnBtnWinTabview();
  int GetTabViewRuns() const { return m_tabViewRuns; }

  // ---- Services of the design view (qeViewFrame; the ones above with the
  // same names serve it too) ------------------------------------------------
  int GetProcessorCount() const override { return m_processorCount; }
  void SetProcessorCount(int count) { m_processorCount = count; }
  bool IsStrokePan() const override { return m_strokePan; }
  void SetStrokePan(bool on) override { m_strokePan = on; }
  bool IsActiveDesignView(const qePCBView& view) const override;
  qePCBView* GetOtherDesignView(const qePCBView& view) const override;
  // The visual highlight's sweep: the box of what the active view
  // highlights (its design's highlighted list).
  bool GetHighlightBounds(qeRect* rect) const override;
  void SendCreateDialogs() override;
  void SendGridIndicators() override;
  void SendLoadProgress(int32_t position, int32_t total, const void* design) override;
  void SendDesignLoaded(qePCBView& view) override;
  void InstallCaptureCrossProbe() override;
  // The tip window of a load's last step; from a loader thread the request
  // is sent to the user-interface thread, which shows the window.
  void ShowTipOfTheDay(bool startup) override;
  void SetFitSelected(bool on) override { m_fitSelected = on; }
  void SetTaskbarProgress(int64_t position, int64_t total) override;
  // A view repainted after a move or zoom brings the other view along.
  void CrossProbeDesignView(qePCBView& view) override;
  void RefreshDesignPanes() override;
  void RefreshReviewPane() override;
  void ShowObjectProperties(const qeObjCad* object) override;
  void UpdateSelectionPanes(const qeContainerLinear<qeObjCad*>* selection) override;
  qeString TakeSourceDesignPath() override;
  bool HasDeveloperFolders() const override;
  qeString GetExportFolder() const override;
  void ClearLoadingView(qePCBView& view) override;
  void CloseViewWindow(qePCBView& view, bool post) override;
  void OnDesignViewDestroyed(qePCBView& view) override;
  // ---- Attachments of the open documents (CMainFrameAttachments.cpp) ----------
  // The lists themselves are the attachment-lists frame's; here a file is
  // known by its name after the folder (case ignored).
  bool HasAttachment(const std::string& file) const override;
  // Every record of this file name (case ignored), in every list.
  void RemoveAttachment(const std::string& file) override;
  // Drops the list of one document.
  void RemoveAttachments(const std::string& key);
  int CountAttachments() const;
  // A design view goes: with no other design view all lists go; else the
  // view's document's list goes unless another view shows that document.
  void ReleaseAttachments(const qePCBView& view);
  // Writes one packaged attachment into `folder` (empty: the attachments
  // work folder). A document of the running package that was deleted after
  // its load is extracted again from the program's entry of its name into
  // the share work folder, and deleted after; a user's document is only
  // read. True when the file was written.
  bool ExtractAttachments(const stAttachmentInfo& record, const std::string& folder);
  bool ExtractAttachment(const stAttachmentInfo& record, const std::string& folder) override {
    return ExtractAttachments(record, folder);
  }
  std::string GetTempFolder() const override;

  // The design views of the child frames (each frame's active view), in
  // the order of the frame list.
  void GetOpenDesignViews(qeContainerLinear<qePCBView*>& views) const override;
  // The cross-probe option word of the settings and the ribbon's bytes.
  uint32_t GetCrossProbeOptions() const override { return m_settings.m_crossProbeFlags; }
  uint8_t GetCrossProbeFitSelected() const override { return m_fitSelected ? 1 : 0; }
  uint8_t GetCrossProbeMoveSelected() const override { return m_moveSelected ? 1 : 0; }
  std::vector<qePCBView*> GetDesignViews() const override;
  // Rebuilds the browser tree under the panes' update lock.
  void RefreshBrowser() override;
  void ShowQuickMenuPage(int page) override;
  // The frame record of a ".qed" document, each slot holding a design
  // view's own record (Write and Read above).
  bool WriteDocumentRecord(qeArchive& archive) override;
  bool ReadDocumentRecord(qeArchive& archive, qePCBView& opening) override;
  // ---- Measure, move and dimension tools (one of each for every view) -------
  qeMeasure* GetMeasure() override { return &m_measure; }
  qeMoveProc* GetMoveProc() override { return &m_moveProc; }
  qeDimensionProc* GetDimensionProc() override { return &m_dimensionProc; }
  qePCBView* GetActiveDesignView() const override;
  // The drafting-layer picker of the Set Drafting Layer command.
  bool RunDraftingLayerDialog(qePCBView& view) override;

  // ---- Input of the design view: keys, strokes, context menus, key-in -------
  // (CMainFrameViewInput.cpp.) Each runs the frame's own command of the
  // same name; without an active view nothing happens.
  // A letter opens the key-in box holding it (ShowKeyIn above).
  void ShowKeyIn(qePCBView& view, int32_t key) override;
  // Shows the filter dialog bound to the active view's filter.
  void UpdateFilterDialog() override { UpdateFilterDialog(true); }
  // Routes the command as a menu command: active view, its child frame, this
  // frame, the application; the first handler runs it.
  void RunFrameCommand(int32_t id) override;
  // Esc, the menu's Cancel, strokes 7 and 12: the tool of the mode lets go
  // of its pending step, a selection in select mode is emptied, the key-in
  // box hides and select mode returns.
  void OnCancelCommand() override;
  // A paging key's action (0 none, 1 fit, 2 and 3 next and previous layer,
  // 4 and 5 top and bottom layer, 6 and 7 zoom, 8 to 11 scroll).
  void RunHotkeyAction(int32_t action) override;
  // Space: the dimension tool's click at the view's cursor point (mode 16),
  // the move tool's drop there (mode 5, select mode returns).
  void OnSpaceKey(qePCBView& view) override;
  // The key-in's point accept: Space on the active view.
  void AcceptPoint() override;
  void ResetToolPick() override;
  // Opens the ribbon's backstage on its Print page.
  void ShowBackstagePrint() override;
  void ToggleProperties() override { OnBtnWinProperties(); }
  void ShowPropertiesPane() override { ShowPropertiesPane(true); }
  bool HasActiveView() const override { return m_activeView != nullptr; }
  bool ActiveViewShowsSchematic() const override;
  // Zoom about the cursor by 20 (in) or -30 (out), full redraw.
  void ZoomInActive() override;
  void ZoomOutActive() override;
  // The active view's previous or next layer (sheet), then its panes.
  void PrevLayer() override;
  void NextLayer() override;
  // The status pane and the properties follow the active view's selection.
  void UpdateSelectionInfo() override;
  void ShowStatusSelection(const qeContainerLinear<qeObjCad*>* list) override;
  void RefreshBrowserPages() override;
  // The browser's list pages (CMainFrameBrowser.cpp).
  void SetBrowserRefresh(bool on) override;
  void SetBrowserActiveSheetOnly(bool on) override;
  int GetReportFitSelected() const override { return m_reportFitSelected; }
  void SetReportFitSelected(int on) { m_reportFitSelected = on != 0 ? 1 : 0; }
  // The connected-net window of the tool dialogs, bound to this frame.
  std::unique_ptr<plat::ui::Dialog> MakeConnectedNetDialog();
  // A typed layer number changed what the view shows: every display pane.
  void RefreshDisplayPanes() override { UpdateDisplayPanes(-1); }
  int32_t GetActiveDesignKind() const override { return XActiveGridKind(); }
  // The screen point of a window's top-left corner.
  static plat::CursorPoint ScreenOrigin(const plat::ui::Widget& widget);
  // The cursor and the system cursor in the view's client pixels.
  qePoint GetCursorInView(const qePCBView& view) const override;
  void SetCursorPos(qePCBView& view, int32_t x, int32_t y) override;
  // A close request posted to the main window (the caller's handler ends
  // first).
  void CloseMainWindow() override;
  // Closes the view's document window at once.
  void DestroyDocumentWindow(qePCBView& view) override;
  // A plain OK box with the frame's caption, unless the program runs hidden.
  void ShowMessageBox(const qeString& text) override;
  // The filter menu's Anything, Parts, Parts/Nets, Nets, Nets/Planes and
  // Draw (0 to 5): which object classes of the active design are pickable.
  void SetSelectionFilterMode(int32_t mode) override;

  // ---- Ribbon commands (CMainFrameCommands.cpp, CMainFrameViewCommands.cpp) --
  // Binds the command and update handlers of the ribbon's command table.
  void BindRibbonCommands();
  // The update rules: an active view that finished loading a design (a
  // board); at least one open view.
  bool IsDesignReady() const;
  bool IsBoardReady() const;
  // Ends the current tool mode and starts `mode`; a toggle starts select
  // mode instead when `mode` is on.
  void EnterToolMode(int mode);
  void ToggleToolMode(int mode);
  // The main part of a drop-down parent button: an empty message box.
  void OnRibbonParentButton();
  void OnBtnFilter();
  void OnBtnRedraw();
  void OnBtnFitBoard();
  void OnBtnFitSelected();
  void OnBtnFitHighlighted();
  void OnBtnHighlightSelected();
  void OnBtnUnhighlightSelected();
  void OnBtnUnhighlightAll();
  // A selected net object, or its owner, is highlighted.
  bool IsSelectionHighlighted();
  void OnBtnHighlightViewGray();
  void OnContextGrayscale();
  void OnBtnGridOnOff();
  void OnBtnGuide();
  void OnBtnMirrorView();
  void OnBtnMeasureLock(int32_t lock);
  void OnBtnAddDimension();
  void OnBtnMove();
  void OnBtnRotate();
  void OnBtnPlaceFlip();
  // The cursor of the frame's windows: the wait cursor while a view goes
  // away, the tracked window's cursor, else none (the default). True when
  // a cursor was set.
  bool OnSetCursor();
  void SetTrackedCursor(bool tracked, int32_t cursor) {
    m_cursorTracked = tracked;
    m_trackedCursor = cursor;
  }
  // The facts of the active design's selection the update rules read,
  // gathered once per change of the selection or highlight lists.
  struct stSelectionFacts {
    bool any = false;
    bool onlyShapesLabelsComponents = false;
    bool onlyLabelsComponents = false;
    bool onlyComponents = false;
    bool highlighted = false;
  };
  const stSelectionFacts& SelectionFacts();
  // The selection or highlight changed in a way the lists' ends do not show.
  void InvalidateSelectionFacts() { ++m_selectionGeneration; }

  // ---- Report, review and dialog commands (CMainFrameReportCommands.cpp) ------
  // The windows these commands show plug in here; none by default.
  void SetDialogs(qeFrameDialogs* dialogs) { m_dialogs = dialogs ? dialogs : &m_noDialogs; }
  qeFrameDialogs& Dialogs() { return *m_dialogs; }
  void BindReportCommands();
  // Makes the modeless dialogs now when the load's request for them never
  // came; once made they are kept.
  void EnsureModelessDialogs();
  // Places the dialog's window as the frame's table says for the main
  // window's present rectangle.
  void PlaceDialog(plat::ui::Dialog& dialog, qeFrameDialog which);
  // A shown tool dialog gets the focus; a hidden one is placed, prepared
  // and shown first.
  void FocusOrShow(int32_t templateId, qeFrameDialog which, const std::function<void()>& prepare = {});
  void ShowDisplayControl(int32_t page) override;
  void ShowSetupDialog(int32_t page) override;
  // The display-control dialog, when shown, takes the active view's display
  // settings again (none without an active view).
  void ReattachDisplayControl();
  void RedrawLinkedViews(bool visible) override;
  qePCBView* GetComparedDesignView(const qePCBView& view) const override;
  void OnBtnSetupStackup();
  void OnBtnFind();
  qeNetLength& NetLength() { return *m_netLength; }
  void OnBtnNetLength();
  // Sets the engine's mode (1 connection, 2 none, 3 segment) and runs it.
  void RunNetLengthMode(int mode);
  void RefreshNetLength() override;
  void OnButtonNetlengthReportpreference();
  void OnBtnPartlist();
  void RunPartList();
  void ResetReportsForActiveView();
  // The part-list preference dialog, made once; the page's hooks; a build
  // of the page from the board (null empties it).
  std::unique_ptr<plat::ui::Dialog> MakePartListPreferences();
  void BindPartListPage();
  void BuildPartListPage(qeLibBoard* board);
  void OnReviewCommand(int32_t id);
  void OnBtnAddShape();
  void OnBtnSetDraftingLayer();
  // The drafting-layer button's text: the layer's name, or "(No Layer)"
  // when the active board has no layer of the view's drafting-layer id.
  qeString DraftingLayerText(bool* exists = nullptr) const;
  void OnBtnAutoRef();
  // The reference optimiser's two default lengths, 0.254 mm and 1.27 mm,
  // in `unit` (a board unit code), rounded to six decimals.
  static stReferenceOptimizerChoice DefaultReferenceDistances(int unit);
  // The reference optimiser dialog, modal, with the frame's font: true on
  // OK with the typed values in `choice`.
  bool RunReferenceOptimizerDialog(stReferenceOptimizerChoice& choice);
  static constexpr int TOOL_SHAPE = 12;

  // ---- qeMsgReportWindow ------------------------------------------------------
  bool IsVisible() const override;
  void OnMsgOutput(const stMsgOutput& record) override;
  void OnMsgErrorBox(const stMsgBox& record) override;
  void NotifyPending() override;

  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

  // ---- Cross-probing (CMainFrameCrossProbeWindow.cpp) ---------------------------------
  // Start-up: creates the hidden cross-probe window, registers its raw
  // input, makes the frame its owner and hands it to the request queue.
  void CreateCrossProbeWindow();
  CCadCrossProbeDlg* GetCrossProbeDlg() const { return m_crossProbeDlg.get(); }
  // The channels of ViewDraw, Xpedition and PADS Layout the window uses.
  qeCrossProbeChannels* GetCrossProbeChannels() const { return m_crossProbeChannels.get(); }
  // Entry points of the ribbon's switches: cross-probing on or off (value 2
  // of the flag word) and the Move Selected option (SetFitSelected is the
  // Fit Selected one).
  void SetCrossProbing(bool on);
  bool IsCrossProbing() const;
  void SetMoveSelected(bool on) { m_moveSelected = on; }
  bool GetMoveSelected() const { return m_moveSelected; }

 protected:
  // The program's settings folder "norvane" in the temporary folder.
  std::string SettingsFolder() const;
  CEditorApp* App() const;
  bool VisibleByCommandLine() const;

  std::atomic<int> m_toolMode{TOOL_STARTING};
  std::atomic<qeFrameView*> m_loadingView{nullptr};
  std::atomic<bool> m_pairBusy{false};
  std::atomic<int> m_dialogsState{0};
  std::atomic<uint32_t> m_extractResult{0};

 private:
  void ExitWithoutPackage();
  // The package's ".qed" entries in directory order (share work folder
  // paths); every extracted entry file is deleted by DeleteExtractedEntries.
  std::vector<std::string> PackagedDocumentPaths() const;
  void DeleteExtractedEntries();
  bool ReadLogoEntry();
  bool IsBuildingPackage() const;
  void XFailLoad(qeFrameView* view, bool openWorker);
  qeString XStatusElementText(int32_t id) const;
  // The settings' grid kind of the active design: 1 schematic, 2 Gerber,
  // 0 another board or no view.
  int XActiveGridKind() const;

  CSelfExtractor m_extractor;
  std::string m_shareWorkFolder;
  std::vector<qeChildFrame*> m_childFrames;
  plat::ui::StatusBar* m_statusBar = nullptr;
  std::vector<std::unique_ptr<qeRibbonStatusBarPane>> m_statusPanes;
  int m_ribbonTheme = 0;
  plat::ui::Ribbon* m_ribbon = nullptr;
  plat::ui::Pane* m_quickPane = nullptr;
  plat::ui::Pane* m_quickItemsPane = nullptr;
  plat::ui::Pane* m_startPane = nullptr;
  plat::ui::Pane* m_propertiesPane = nullptr;
  COutputBar* m_outputBar = nullptr;
  qeEnvironmentINI m_settings;
  std::map<int32_t, std::unique_ptr<plat::ui::Dialog>> m_toolDialogs;
  std::string m_logoPath;
  std::vector<uint8_t> m_logoBytes;  // the package's logo, read before its file goes
  std::unique_ptr<qeMainFramePackageHost> m_packageHost;
  std::unique_ptr<qeSharePackageSetupDlg> m_packageBuilder;
  std::vector<qeString> m_gerberFiles, m_pickedFiles;
  qeString m_padsSourcePath;
  qeString m_pairTargetFile;
  qeFrameView* m_compareReference = nullptr;
  qeFrameView* m_compareTarget = nullptr;
  stCompareSettings m_compareSettings;
  // The comparison's worker and the Compare page's frame side.
  std::shared_ptr<qeCompareResultsState> m_compareResults;
  void XDeliverCrossProbeRequests();
  struct stCrossProbeRequest {
    qeObjCad* object = nullptr;
    uint8_t record[3] = {};
  };
  std::deque<stCrossProbeRequest> m_crossProbeQueue;
  plat::WindowHandle m_crossProbeWindow = 0;
  std::string m_packageLink;

  int m_openDocuments = 0;
  int m_documentCounter = 0;
  qeFrameView* m_activeView = nullptr;
  plat::Thread m_loader;
  plat::Thread m_extraction;
  std::unique_ptr<qeSharePackageINI> m_packageSettings;
  plat::ui::Font m_font{"Segoe UI", 11, false};
  plat::ui::Font m_fontLarge{"Segoe UI", 12, false};
  bool m_openingList = false;
  bool m_fitSelected = false;
  bool m_moveSelected = false;
  bool m_statusViewActive = true;
  bool m_statusViewKnown = false;
  bool m_ribbonBoardActive = false;
  int m_tabViewRuns = 0;
  int m_processorCount = static_cast<int>(std::thread::hardware_concurrency());
  bool m_strokePan = false;
  qeFrameParts m_noParts;
  qeFrameParts* m_parts = &m_noParts;
  // The report pages' shared "Fit Selected" switch, written by their check
  // boxes.
  int m_reportFitSelected = 1;
  qeMeasure m_measure;
  qeMoveProc m_moveProc{this};
  qeDimensionProc m_dimensionProc;
  // Ribbon commands.
  bool m_tipStartupShown = false;
  bool m_cursorTracked = false;
  int32_t m_trackedCursor = 0;
  uint64_t m_selectionGeneration = 0;
  struct stSelectionStamp {
    const void* design = nullptr;
    uint64_t generation = 0;
    int32_t counts[2] = {-1, -1};
    const void* ends[2][4] = {};
    bool operator==(const stSelectionStamp&) const = default;
  };
  stSelectionStamp m_selectionStamp;
  stSelectionFacts m_selectionFacts;
  // Reports and the windows of their commands.
  std::unique_ptr<qeNetLength> m_netLength;
  qeFrameView* m_lastReportView = nullptr;
  qeFrameDialogs m_noDialogs;
  qeFrameDialogs* m_dialogs = &m_noDialogs;
  // The net-length page and its preference dialog (CMainFrameNetLength.cpp):
  // their way back to the frame, and the report slots that reach them.
  std::shared_ptr<qeNetLengthHost> m_netLengthHost;
  std::shared_ptr<qeFrameDialogs> m_netLengthDialogs;

 public:
  // Binds the output pane's net-length page to the engine and makes the
  // frame's report slots reach the page and the preference dialog.
  void BindNetLengthWindows();
  std::unique_ptr<plat::ui::Dialog> MakeNetLengthPreferenceDialog();

 private:

 public:
  // The backstage's pages: the kit makes the page of an entry when it is
  // shown; the open pages register here while they exist.
  void InstallBackstagePages();
  plat::ui::Ribbon* GetRibbonBar() const { return m_ribbon; }
  CBackStageFileOpen* m_backstageOpenPage = nullptr;
  CBackStageFilePrint* m_backstagePrintPage = nullptr;
  CBackStageFileSharePackage* m_backstageSharePage = nullptr;
  // The Info, Open, Save As and Share Package pages (CMainFrameBackstage.cpp);
  // null for another position.
  std::unique_ptr<plat::ui::Dialog> MakeBackstagePage(int32_t position);
  // The entries the command rules turn off cannot be chosen; the shown
  // page's controls follow the frame at every idle pass.
  void SetUpBackstagePages();
  // The Gerber import of a path: none takes one yet, so it answers false.
  bool ImportGerberPath(qeString path);

 private:
  // Shared so that the frame needs no complete type of them.
  std::shared_ptr<qeBackstageHosts> m_backstageHosts;
  // Shared so that the frame needs no complete type of it.
  std::shared_ptr<qePrintPageHost> m_printHost;
  // Shared for the same reason; the window goes before its owner.
  std::shared_ptr<qeCrossProbeFrame> m_crossProbeHost;
  std::shared_ptr<qeCrossProbeChannels> m_crossProbeChannels;
  std::shared_ptr<CCadCrossProbeDlg> m_crossProbeDlg;

  friend class CMainFrameStartPageHost;

 public:
  // ---- Export, import, cross-probe and pair PCB (CMainFrameExport.cpp,
  // CMainFrameCrossProbe.cpp, CMainFramePairPcb.cpp) --------------------------
  // The translator, running-application and sync dialogs plug in here.
  void SetIntegrationDialogs(qeIntegrationDialogs* dialogs);
  qeIntegrationDialogs& IntegrationDialogs();
  void BindIntegrationCommands();
  // Hands the active board to the translator of `target` (a design kind)
  // when its kind allows it; ODB++ boards are refused in the log, other
  // designs with a box.
  void ExportToTarget(int32_t target);
  void ExportToRunningApplication();
  // The running-application list in import mode for a caller that is
  // closed after OK and gets the focus back after Cancel (either may be
  // none); ForgetRunningAppsCallers drops both links.
  void ImportFromRunningApplications(plat::WindowHandle closeAfterOk, plat::ui::Widget* refocusAfterCancel);
  void ForgetRunningAppsCallers();
  // The running-application popup (template 282; null before
  // CreateToolDialogs) and how the frame shows it: `mode` and `board`
  // set, the list refreshed, the window shown (CMainFrameRunningApps.cpp).
  qeTranslatorOpenAppDlg* GetRunningAppsDialog() const;
  std::unique_ptr<plat::ui::Dialog> MakeRunningAppsDialog();
  void ShowRunningApplications(qeLibBoard* board, int32_t mode);
  // What the running-application dialogs ask of the frame.
  qeRunningAppFrame& RunningAppHost();
  // Whether cross-probing starts after an import from a running tool: 0
  // no, 1 yes, 2 undecided. Kept for the session, never saved.
  int32_t GetCrossProbeAfterImport() const;
  void SetCrossProbeAfterImport(int32_t state);
  void OnBtnExportPads();
  // Cross-probing on and off (on: the Capture plug-in is installed first).
  void OnBtnCrossprobe();
  bool IsCrossProbeOn() const { return (m_settings.m_crossProbeFlags & 0x2) != 0; }
  void OnBtnCrossprobeSyncTabView();
  // The images of every Auto Select element by its category.
  void UpdateAutoSelectImages();
  // The pair-PCB commands: the place-and-route run and the sync to
  // Xpedition, each on a worker of its own while the busy flag is set.
  void OnBtnPairpcbRun();
  void OnBtnPairpcbUpdateTarget();
  // The target view (the view of the pair target file) and the other view
  // among the views with a board whose file exists.
  void FindPairViews(qePCBView*& target, qePCBView*& other) const;
  const qeString& GetPairTargetFile() const { return m_pairTargetFile; }
  int32_t GetPairSyncChoice() const;
  // The settings file's entry of the synchronisation script (an absolute
  // path of an existing file).
  static constexpr const char* kPairSection = "PAIRPCB";
  static constexpr const char* kPairScriptKey = "SYNCSCRIPT";
  // Runs `task` on the user-interface thread and waits for it (at once when
  // called there).
  void RunOnUiThread(const std::function<void()>& task);
  // Serves messages until the pair worker has ended.
  void JoinPairWorker();


  // ---- Hotkey and grid presets (CMainFramePresets.cpp) ----------------------
  // One hotkey preset command: the settings' document kind and CAD style.
  struct stHotkeyPreset {
    int32_t id;
    int kind;
    int style;
  };
  static const std::vector<stHotkeyPreset>& HotkeyPresets();
  // Binds the preset, grid, layer, status-bar and tab-group commands.
  void BindLayerCommands();
  // The settings' kind of the active design: 0 board (and no view), 1
  // schematic, 2 Gerber board.
  int GetDesignKind() const { return XActiveGridKind(); }
  // Applies the preset of command `id` to its kind, stops the automatic
  // choice of a preset on load and refreshes the display-control dialog.
  void OnHotkeyPreset(int32_t id);
  // Grid text `n` (1 to 5) of the active kind becomes the grid in use.
  void OnGridPreset(int n);
  void OnBtnSnaptogrid();
  // The view-dependent labels and images of the ribbon: Cross Probe,
  // layer-visibility, Fit, the Display menu and the Grid buttons.
  void UpdateRibbonState();

  // ---- Layer palettes, layers and sheets (CMainFrameLayers.cpp) --------------
  // The three layer palettes (command 117 in the Edit, Setup and View
  // categories), in that order; fewer while a category lacks one.
  std::vector<plat::ui::RibbonElement*> LayerPalettes();
  static constexpr int32_t ID_LAYER_PALETTE = 117, ID_PALETTE_VIEWS = 1469, ID_LAYER_SET_FIRST = 1414;
  static constexpr int kLayerSetEntries = 10;
  // Binds the galleries to the active view (their owner refills them) and
  // rebuilds the "Views" entry of every palette.
  void UpdateLayerPalettes();
  void FillLayerPalettes();
  void FillLayerPalette(plat::ui::RibbonElement& palette, int32_t image);
  // Entry `n` (1 to 10) of the first palette's layer sets goes to the layer
  // page.
  void OnLayerPaletteEntry(int n);
  // The pointer rests on entry `index` of list `list` (-1: left it): the
  // layer gallery previews that layer. Answers 0.
  intptr_t OnHighlightRibbonListItem(int32_t index, int32_t list);
  void OnBtnNextLayer();
  void OnBtnPrevLayer();
  void OnTopLayer();
  void OnBottomLayer();
  void OnShowAllLayers();
  void OnHideAllLayers();
  void OnBtnActiveLayerOnly();
  // Go To: the active-layer picker of a board or the sheet picker of a
  // schematic, filled and placed by the frame, shown by its owner.
  void OnGoTo() override;
  static constexpr int32_t kLayerPickerSize = 400, kSheetPickerWidth = 340, kPickerOffset = 200;
  // Refills the picker that fits the active view; without a view a message.
  void UpdateActiveLayerPicker();
  // The Go To pickers and the drafting-layer picker as the frame's dialog
  // slots reach them, and the Gerber import's target (CMainFrameGoTo.cpp).
  bool IsGoToPickerShown(bool schematic);
  void FocusGoToPickerWindow(bool schematic);
  void ShowGoToPickerWindow(qePCBView& view, bool schematic, const plat::WindowRect& rect);
  bool RunDraftingLayerPickerWindow(qePCBView& view);
  // Refills a shown picker from the active view.
  void RefillGoToPickers();
  // A closing view: the pickers and a running Gerber target let go of it.
  void ReleaseViewPickers(qePCBView& view);
  // "Add Existing": the open Gerber document that takes the files (null:
  // none or Cancel).
  qeFrameView* RunImportGerberTarget();
  class CImportGerberDlg* m_importGerberDlg = nullptr;
  // Status-bar elements: layer name (previous with Ctrl or Shift held),
  // routing grid, grid setup, board unit and the drop-down element.
  void OnStatusLayer();
  void OnStatusGrid();
  void OnStatusDisplayOptions();
  void OnStatusSetup();
  void OnStatusDropDown();
  // The status bar's drop-down: the grid in use and the grid presets of the
  // active design's kind.
  plat::ui::Menu MakeStatusDropDown();
  static constexpr int32_t ID_STATUS_DROPDOWN = 1493;
  // Renames a sheet or a layer of the active design (the browser calls them
  // when a label edit ends). A refused name shows why and answers false;
  // the same name answers true and changes nothing. With `refresh` the
  // panes, browser, compare pages, properties, status bar (and, for a sheet,
  // the title) follow the new name.
  bool RenameSheet(qeSchSheet* sheet, const qeString& name, bool refresh);
  bool RenameLayer(qePcbLayer* layer, const qeString& name, bool refresh);

  // ---- Tab groups (CMainFrameTabGroups.cpp) ----------------------------------
  void OnNewVertTabGroup();
  void OnNewHorzTabGroup();
  void OnMoveToNextTabGroup();
  void OnMoveToPrevTabGroup();
  // The tab context menu (132, or 133 for a dropped tab) with the entries
  // the rights allow.
  static plat::ui::Menu MakeTabMenu(uint32_t rights, bool dropped);
  bool OnShowMDITabContextMenu(int32_t x, int32_t y, uint32_t rights, bool dropped) override;
  static constexpr int32_t kImageTabbed = 19, kImageSideBySide = 20, kIconTabbed = 424, kIconSideBySide = 425;
  bool IsRearranging() const { return m_rearranging; }

  // ---- Quick menu (app/CMainFrameQuickMenu.cpp) ------------------------------
  // Gives the strip and the page pane their pages; false when one fails.
  bool CreateQuickMenu();
  // The layer page takes the view's display settings (null: unbound) when
  // `bits` holds 0x04.
  void BindQuickLayerPage(qePCBView* view, int bits);
  // The layer page applies the view's saved set of that name.
  void ApplyQuickLayerSet(const qeString& name);
  // The Vertical View buttons of the layer page and of the browser's two
  // list pages show `icon` (424 tabbed, 425 side by side).
  void SetQuickTabViewIcon(int32_t icon);

 private:
  struct stQuickMenuHost;
  std::shared_ptr<stQuickMenuHost> m_quickHost;
  struct stIntegrationState;
  stIntegrationState& Integration();
  std::shared_ptr<stIntegrationState> m_integration;
  bool m_rearranging = false;
  // The frame is closing: design windows that go now bring no start page.
  bool m_closing = false;
  // A view sync from a repaint runs (a paint inside it starts no other).
  bool m_syncingViews = false;
  int32_t m_tabViewIcon = 0;

 public:
  // ---- Review page, review tool and add-text dialog (CMainFrameReview.cpp)
  // Puts the frame's review slots in front of the report slots (a test's
  // own slots stay) and gives the ribbon's Shape gallery its entries.
  void BindReviewWindows();
  // The review page, made in the quick items pane at the first call (null
  // without that pane), and the add-text dialog.
  qeQReviewDlg* GetReviewPage();
  qeAddTextDlg& GetAddTextDialog();
  // The review page shows while it is the quick pane's page.
  void SyncReviewPage();
  // The last line width of review shapes (-1: none).
  double m_lastLineWidth = -1;
  // A double click on a review shape or a review's dimension edits it in
  // the add-text dialog; Cancel undoes the edits.
  void EditReviewObject(qeObjCad* object) override;

 private:
  std::shared_ptr<qeMainFrameReviewWindows> m_reviewWindows;

 public:
  // ---- Find page (CMainFrameFind.cpp)
  // The find page, made in the quick items pane at the first call (null
  // without that pane).
  qeQFindDlg* GetFindPage();
  // Ctrl+F and the Find command: the cursor goes into the search box.
  void FocusFindBox();
  // A running search over the view's design stops and is joined before the
  // view or one of its Gerber layers goes.
  void StopDesignSearches(qePCBView& view) override;

 private:
  std::shared_ptr<qeMainFrameFindWindows> m_findWindows;

 public:
  // ---- Running applications (CMainFrameRunningAppActions.cpp)
  // What the running-application dialogs' OK does (import, PADS Layout
  // update and link), opening through this frame.
  qeRunningAppActions& RunningAppActions();
  // The dialog whose PADS Layout link the display updates and view
  // synchronisation follow (not owned; null: the frame's own popup).
  void SetPadsLinkDialog(qeTranslatorOpenAppDlg* dialog);
  qeTranslatorOpenAppDlg* GetPadsLinkDialog() const;
  // While the dialog holds a link: PADS Layout takes the view's area
  // (`display` false) or its visibility (true); a failure is logged and
  // drops the link.
  void FollowPadsLink(qePCBView* view, bool display);
  // Forgets the PADS Layout link (a view closes).
  void ClearPadsLink();
  // The batch flag of a list of opens (no busy window between them), and
  // the PADS Layout design the next opened PADS ASCII file stands for.
  void SetOpeningList(bool on) { m_openingList = on; }
  void SetPadsSourcePath(const qeString& path) { m_padsSourcePath = path; }

 private:
  struct stRunningAppsState;
  stRunningAppsState& RunningApps();
  std::shared_ptr<stRunningAppsState> m_runningApps;
};

}  // namespace qeLibrary
