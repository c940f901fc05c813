/*
 * Builds and runs the main window of a design viewer: it makes the ribbon, docking panes and
 * dialogs, unpacks the package carried by the program file, and routes window messages to their
 * handlers. OnCreate builds the window parts and binds commands; InitFrame then loads the
 * settings, waits for the extraction worker and sets a one-shot timer. OnTimer opens the designs
 * or, in package-building mode, writes a package and posts the exit. The settings, work folder and
 * active view are shared by these steps. OnClose records the window state that the destructor
 * saves.
 */
#include "app/CMainFrame.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "app/CDockableStartPage.h"
#include "app/CEditorApp.h"
#include "app/CSplashWnd.h"
#include "app/qeBackgroundImage.h"
#include "app/qeChildFrame.h"
#include "app/qeMainFramePackageHost.h"
#include "app/qeMsgBox.h"
#include "app/qeRibbonLayout.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "foundation/qeMsg.h"
#include "foundation/qeRegistry.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "ui/qeNetLength.h"
#include "ui/qePartListReportPreferenceDlg.h"
#include "ui/qeSharePackageSetupDlg.h"
#include "ui/qeStackUpDlg.h"
#include "ui/qeSetActiveLayerDlg.h"
#include "ui/qeSetActiveSheetDlg.h"
#include "ui/qeTipOfTheDayDlg.h"
#include "ui/qeDisplayControlDlg.h"
#include "view/qeFilterDlg.h"
#include "view/qeKeyInDlg.h"
#include "ui/qeConnectedNetDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeQuickMenuDock.h"
#include "view/qePCBView.h"
#include "view/qeStroke.h"
#include "ui/qeDesignCompareDlg.h"
#include "ui/qeDesignCompareOutputDlg.h"

namespace qeLibrary {

using plat::WindowRect;

namespace {

// The OrCAD Capture selection channel, emptied at every start.
const char* kCaptureKey = "Software\\VB and VBA Program Settings\\OxVEL\\OrCAD Capture";

}  // namespace

// ---------------------------------------------------------------- the views

namespace {

// Every design view going tells the running frame, which forgets it.
void ForgetDestroyedView(qeFrameView& view) {
  // A view may be destroyed while no frame exists, so the lookup result is tested before use.
  if (CMainFrame* frame = CMainFrame::Get()) frame->OnViewDestroyed(&view);
}

}  // namespace

// ------------------------------------------------------------ construction

CMainFrame::CMainFrame() : MainFrame(CAPTION), m_netLength(std::make_unique<qeNetLength>()) {
  // A BoardStation design is a folder told apart by its files; the test
  // that knows them lives with its reader, and the folder probe of every
  // open asks it through the reader framework.
  qePcbParserMBS::RegisterFolderTest();
  // This hook captures nothing and looks the frame up on each call, unlike the two callbacks
  // below, which capture this and are cleared in the destructor.
  qeFrameView::SetDestroyedHook(&ForgetDestroyedView);
  // Dialogs read their stroke button from the settings of the active
  // document's kind.
  qeStroke::SetDocumentKindSource([this] {
    // With no design view active the PCB settings apply, so dialogs opened on an empty frame still
    // get a valid kind.
    const qePCBView* view = GetActiveDesignView();
    return view != nullptr ? view->GetSettingsKind() : qeEnvironmentINI::KIND_PCB;
  });
  // The values are written only if the key could be created; a failure here is skipped and does
  // not stop the start.
  if (qeRegCreateKey(kCaptureKey)) {
    qeRegSetString(kCaptureKey, "Selected", "");
    qeRegSetString(kCaptureKey, "OrSelected", "");
  }
  // Settles the folder early; InitFrame asks again, and that call returns at once while the folder
  // still exists.
  EnsureShareWorkFolder();
  // The background picture the settings name shows behind the documents.
  qeSetBackgroundImageSink([this](const qeString& path, int) { ShowBackgroundPicture(static_cast<const char*>(path)); });
}

// Teardown runs in a fixed order: callbacks are cut, workers joined, views unhooked, helpers and
// settings finished, and only then are the dialogs and document window links dropped.
CMainFrame::~CMainFrame() {
  // The backstage's pages reach the frame through its print host.
  if (m_ribbon != nullptr) m_ribbon->CloseBackstage();
  // Both callbacks hold a pointer to this frame, so they are cleared before any member goes; a
  // later call would reach a destroyed object.
  qeSetBackgroundImageSink(nullptr);
  qeStroke::SetDocumentKindSource(nullptr);
  // Workers first: nothing may reach the frame once it goes.
  JoinLoader();
  // The worker uses m_extractor and m_shareWorkFolder and writes m_extractResult, so it must have
  // ended before those members are destroyed or the folder is deleted.
  if (m_extraction.Started()) m_extraction.Join();
  // The document windows go with the frame's widgets, after the frame's
  // own part is gone: their design views must not call back into it.
  for (qeChildFrame* f : m_childFrames)
    if (auto* view = dynamic_cast<qePCBView*>(f->GetView())) view->SetFrame(nullptr);
  // The message system has three report slots; if the frame sits in any of them the windows are
  // reset, so that no report is sent to a destroyed frame.
  if (qeMsgGetReportWindow(0) == this || qeMsgGetReportWindow(1) == this || qeMsgGetReportWindow(2) == this)
    qeMsgSetReportWindows(nullptr);
  m_packageBuilder.reset();
  m_packageHost.reset();
  m_packageSettings.reset();
  // Writes what OnClose put into m_settings when the program ended through it; the window itself
  // is not measured again here.
  m_settings.SaveWindowPlacement();
  if (CEditorApp* app = App()) {
    app->LaunchExtractorRemover();
    // Only the stamped folder this run made is removed; a fallback folder
    // (the temporary folder, "norvane" or "share") may hold files that are
    // not ours.
    if (!m_shareWorkFolder.empty() && plat::IsFolder(m_shareWorkFolder) &&
        app->IsOwnWorkFolder(m_shareWorkFolder.c_str()))
      qeDeleteFolder(m_shareWorkFolder.c_str(), false);
  }
  m_toolDialogs.clear();
  // The document windows outlive this object's members (the kit frame
  // destroys its children after them).
  for (qeChildFrame* f : m_childFrames) f->DetachMainFrame();
  // The list holds plain pointers to windows that live on, so clearing it destroys nothing; each
  // was told to forget the frame first.
  m_childFrames.clear();
  m_activeView = nullptr;
}

// Gives null when no application runs or when its main frame is of another class, so callers must
// test the result.
CMainFrame* CMainFrame::Get() {
  plat::ui::Application* app = plat::ui::Application::Current();
  return app ? dynamic_cast<CMainFrame*>(app->GetMainFrame()) : nullptr;
}

CEditorApp* CMainFrame::App() const { return dynamic_cast<CEditorApp*>(plat::ui::Application::Current()); }

// Without an application object there is no command line to hide the window, so the answer is
// visible.
bool CMainFrame::VisibleByCommandLine() const {
  CEditorApp* app = App();
  return !app || app->m_args.m_visible;
}

// The separator is added only where it is missing, so both "/tmp" and "/tmp/" give "/tmp/norvane".
// The result has no trailing slash; InitFrame adds "/norvane.ini" to it.
std::string CMainFrame::SettingsFolder() const {
  CEditorApp* app = App();
  std::string temp = app ? std::string(static_cast<const char*>(app->GetTempFolder())) : plat::TempFolder() + "/";
  if (!temp.empty() && temp.back() != '/') temp += '/';
  return temp + "norvane";
}

// Can be called repeatedly: a folder that is still on disk is kept, and one that has vanished is
// made again. It gives false without an application or when no path came back. It changes
// m_shareWorkFolder, so it must not run beside the extraction worker.
bool CMainFrame::EnsureShareWorkFolder() {
  if (!m_shareWorkFolder.empty() && plat::IsFolder(m_shareWorkFolder)) return true;
  CEditorApp* app = App();
  if (!app) return false;
  qeString path;
  app->CreateWorkFolder(path);
  m_shareWorkFolder = static_cast<const char*>(path);
  // Entry names are joined to it.
  if (!m_shareWorkFolder.empty() && m_shareWorkFolder.back() != '/') m_shareWorkFolder += '/';
  return !m_shareWorkFolder.empty();
}

// Builds the window parts in order of need: the ribbon and panes come first, because the font
// loop, the command bindings and the button update after them work on those members. A failed
// ribbon or pane set ends it with -1.
int CMainFrame::OnCreate() {
  // The mode stays at TOOL_STARTING until InitFrame switches to TOOL_SELECT, once the dialogs and
  // settings are there.
  m_toolMode = TOOL_STARTING;
  m_settings.m_mainWindow = Handle();
  if (!CreateRibbon()) return -1;
  CreateStatusBar();
  CEditorApp* app = App();
  qeMsgReport(0x1040000, "QEMSG_PCBPARSER_STARTING");
  qeMsgReport(0x1040000, "QEMSG_COMMON_INFORMATION_S",
              static_cast<const char*>(
                  qeMsgFormat("build number : %s", app ? static_cast<const char*>(app->m_buildNumber) : "")));
  if (!CreateDockingPanes()) return -1;
  // The quick menu panes are made in CreateDockingPanes, so the page can be chosen only after it.
  ShowQuickMenuPage(2);
  BeginToolMode();
  for (plat::ui::Widget* w :
       std::initializer_list<plat::ui::Widget*>{m_ribbon, m_quickItemsPane, m_propertiesPane, m_statusBar})
    if (w) w->SetFont(m_font);
  if (m_outputBar) m_outputBar->SetPaneFont(m_font);
  OnCommand(ID_WIN_PROPERTIES, [this] { OnBtnWinProperties(); });
  // Some actions have two command numbers, which are bound to one handler: 1263 doubles
  // ID_WIN_PROPERTIES, as 1186 doubles 1127 below.
  OnCommand(1263, [this] { OnBtnWinProperties(); });
  OnCommand(ID_WIN_OUTPUT, [this] { OnBtnWinOutput(); });
  OnCommand(ID_WIN_QUICKMENU, [this] { OnBtnWinQuickmenu(); });
  OnCommand(ID_WIN_TABVIEW, [this] { OnBtnWinTabview(); });
  OnCommand(1127, [this] { OnBtnSharePack(); });
  OnCommand(1186, [this] { OnBtnSharePack(); });
  OnCommand(32825, [this] { OnWindowManager(); });
  OnCommand(32856, [this] { ShowOptions(0); });
  BindRibbonCommands();
  BindReportCommands();
  BindCompareCommands();
  BindIntegrationCommands();
  BindLayerCommands();
  UpdatePaneButtons();
  CreateCrossProbeWindow();
  return 0;
}

bool CMainFrame::CreateRibbon() {
  m_ribbon = MainFrame::CreateRibbon();
  if (!m_ribbon) return false;
  qeBuildRibbonLayout(*m_ribbon);
  // The backstage pages by position: the page classes come with the
  // package subsystem; the ribbon names the form and class of each place.
  struct BackstagePage {
    int position;
    int32_t form;
    const char* className;
  };
  static const BackstagePage kPages[] = {{0, 106, "CBackStagePageInfo"},
                                         {1, 304, "CBackStageFileOpen"},
                                         {3, 303, "CBackStageFileSaveAs"},
                                         {4, 317, "CBackStageFilePrint"},
                                         {5, 320, "CBackStageFileSharePackage"}};
  // Each entry becomes a property keyed by position, for example "backstage.page.0" with the value
  // "106 CBackStagePageInfo". Position 2 has no entry, so the numbers do not run through.
  for (const BackstagePage& page : kPages)
    m_ribbon->SetProp("backstage.page." + std::to_string(page.position),
                      std::to_string(page.form) + " " + page.className);
  InstallBackstagePages();
  return true;
}

// Turns a theme number into ribbon properties. Theme 14 gives switch 1 and flag 1, theme 20 gives
// switch 1 and flag 0, and theme 5 gives switch 0 and flag 1. The number is remembered even while
// there is no ribbon.
void CMainFrame::SetRibbonLook(int theme) {
  m_ribbonTheme = theme;
  if (!m_ribbon) return;
  // The kit's fifteen looks have no counterpart here: the ribbon keeps the
  // theme number and the two switches the look sets.
  m_ribbon->EraseProp("look.colour");
  m_ribbon->SetProp("look.theme", std::to_string(theme));
  const bool second = (theme >= 19 && theme <= 21) || (theme >= 25 && theme <= 27);
  m_ribbon->SetProp("look.switch", (theme >= 13 && theme <= 15) || second ? "1" : "0");
  m_ribbon->SetProp("look.flag", second ? "0" : "1");
  CEditorApp* app = App();
  // In package-building mode the logo comes from the command line and replaces any earlier one; a
  // path that does not exist is cleared, which leads to the built-in bitmap below.
  if (app && app->m_args.GetMode() == qeArgsEditor::MODE_SHAREPKG) {
    m_logoPath = static_cast<const char*>(app->m_args.m_logo);
    if (!m_logoPath.empty() && !plat::PathExists(m_logoPath)) m_logoPath.clear();
  }
  // The path is tested here too, because outside package-building mode m_logoPath did not pass the
  // check above.
  const bool logo = !m_logoPath.empty() && plat::PathExists(m_logoPath);
  m_ribbon->SetProp("background", logo ? m_logoPath : std::string("bitmap:193"));
  if (theme == 21 || theme == 26)
    m_ribbon->SetProp("background.white", theme == 21 ? "0xE6E6E6" : "0x787878");
  else
    m_ribbon->EraseProp("background.white");
  m_ribbon->Invalidate();
}

// Opens the name through the first document template and returns the frame of the document's first
// view. An empty name, no template, a failed open or a document without views gives null.
plat::ui::ChildFrame* CMainFrame::CreateDocumentWindow(const std::string& name, void* object) {
  (void)object;
  plat::ui::Application* app = plat::ui::Application::Current();
  if (name.empty() || !app || app->DocTemplates().empty()) return nullptr;
  plat::ui::Document* doc = app->DocTemplates().front()->OpenDocument(name);
  if (!doc || doc->Views().empty()) return nullptr;
  return doc->Views().front()->GetFrame();
}

// Makes the panes in dependency order: the output bar must have its pages before the part list,
// compare, net length and review code is bound to them. False means a required pane could not be
// made, and OnCreate then gives up.
bool CMainFrame::CreateDockingPanes() {
  auto bar = std::make_unique<COutputBar>(this);
  // The plain pointer is taken before ownership moves to the frame, as bar is empty after the
  // move.
  m_outputBar = bar.get();
  Adopt(std::move(bar));
  if (!m_outputBar->CreatePages()) return false;
  BindNetLengthWindows();
  BindReviewWindows();
  // Its default size is 150 x 234; docked along the bottom the pane's size
  // is its height (150 left the report pages two or three rows).
  m_outputBar->SetSize(234);
  m_outputBar->Dock(plat::ui::DockSide::Bottom);
  m_outputBar->SetHiddenHandler([this](bool) {
    // The compare colouring ends with the pane.
    m_settings.m_crossProbeFlags &= ~4u;
    if (qeDesignCompareOutputDlg* page = GetComparePage()) page->OnHidden();
  });
  m_outputBar->GetTranscript()->SetSavedFileNotice(
      [this](const std::string& text, const std::string& path) { Parts().ShowSavedFile(text, path); });
  BindPartListPage();
  BindComparePage();
  m_propertiesPane = CreatePropertiesBar();
  if (!m_propertiesPane) return false;
  m_propertiesPane->SetSize(293);
  m_propertiesPane->Dock(plat::ui::DockSide::Right);
  m_quickItemsPane = Add<qeQuickMenuItemsDock>(this, ID_VIEW_QUICK, "Quick", plat::ui::kDockRight);
  m_quickItemsPane->Dock(plat::ui::DockSide::Right);
  m_quickPane = Add<qeQuickMenuDock>(this, ID_VIEW_QUICK, "Quick", plat::ui::kDockRight);
  m_quickPane->Dock(plat::ui::DockSide::Right);
  m_quickPane->SetProp("gripper", "0");
  if (!CreateQuickMenu()) return false;
  m_startPane = CreateStartPagePane();
  // Both start hidden.
  m_outputBar->Show(false);
  m_propertiesPane->Show(false);
  // The start page shows once it hosts its page; until then an empty pane
  // would only float over the frame.
  if (m_startPane->Children().empty()) m_startPane->Show(false);
  return true;
}

// Creates each listed dialog once and keeps it in m_toolDialogs by its template id. Ids with a
// class of their own get that class, the rest a plain dialog from the template. Placed entries are
// offsets from the frame's centre.
void CMainFrame::CreateToolDialogs() {
  WindowRect r = Rect();
  // Half the size is added to the near edge, so a frame away from the origin is centred too: left
  // 100 and right 1700 give cx 900.
  int32_t cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  struct Tool {
    int32_t id;
    const char* caption;
    bool placed;
    int32_t dx, dy, w, h;
  };
  const Tool tools[] = {
      {329, "Filter", false, 0, 0, 0, 0},
      {339, "Key In", false, 0, 0, 0, 0},
      {274, "Set Active Layer", true, -200, -200, 400, 400},
      {1390, "Set Active Sheet", true, -200, -200, 340, 400},
      {1392, "Connected Nets", true, -200, -200, 340, 400},
      {325, "Stackup", false, 0, 0, 0, 0},
      {372, "Net Length Report Preferences", true, -200, -140, 400, 280},
      {381, "Part List Report Preferences", true, -200, -140, 400, 280},
      {456, "Design Compare", true, -340, -300, 680, 650},
      {282, "Open Application", true, -300, -200, 600, 400},
  };
  for (const Tool& t : tools) {
    // A dialog that exists is kept, so a second call neither replaces it nor leaves pointers to it
    // dangling.
    if (m_toolDialogs.count(t.id)) continue;
    plat::ui::DialogTemplate tmpl;
    tmpl.id = t.id;
    tmpl.caption = t.caption;
    tmpl.font = m_font;
    std::unique_ptr<plat::ui::Dialog> dlg;
    if (t.id == qeFilterDlg::kTemplateId)
      dlg = std::make_unique<qeFilterDlg>(this, this);
    else if (t.id == qeKeyInDlg::kTemplateId)
      dlg = std::make_unique<qeKeyInDlg>(this, this);
    else if (t.id == qeConnectedNetDlg::IDD)
      dlg = MakeConnectedNetDialog();
    else if (t.id == 325)
      dlg = std::make_unique<qeStackUpDlg>(this, this);
    else if (t.id == qePartListReportPreferenceDlg::IDD)
      dlg = MakePartListPreferences();
    else if (t.id == qeDesignCompareDlg::kTemplateId)
      dlg = MakeCompareDialog();
    else if (t.id == 372)
      dlg = MakeNetLengthPreferenceDialog();
    else if (t.id == qeSetActiveLayerDlg::IDD)
      dlg = std::make_unique<qeSetActiveLayerDlg>(this, this);
    else if (t.id == qeSetActiveSheetDlg::IDD)
      dlg = std::make_unique<qeSetActiveSheetDlg>(this, this);
    else if (t.id == qeTranslatorOpenAppDlg::IDD)
      dlg = MakeRunningAppsDialog();
    else
      dlg = std::make_unique<plat::ui::Dialog>(tmpl, this);
    // Create is the first operand, so it also runs for dialogs without a placement. With the
    // centre at 800, 500 the "Set Active Layer" dialog takes 600, 300 to 1000, 700.
    if (dlg->Create() && t.placed) dlg->Window()->SetRect({cx + t.dx, cy + t.dy, cx + t.dx + t.w, cy + t.dy + t.h});
    m_toolDialogs[t.id] = std::move(dlg);
  }
  if (qeTranslatorOpenAppDlg* apps = GetRunningAppsDialog()) {
    apps->SetControlsFont(&m_font);
    apps->SetActions(&RunningAppActions());
  }
}

// Looks up with find, so asking for an unknown id gives null and adds no empty entry, which
// CreateToolDialogs would take for an existing dialog. The map keeps ownership.
plat::ui::Dialog* CMainFrame::GetToolDialog(int32_t templateId) const {
  auto it = m_toolDialogs.find(templateId);
  return it == m_toolDialogs.end() ? nullptr : it->second.get();
}

// The exit is posted, not carried out here, so InitFrame can return before OnMessage receives the
// command and calls OnClose.
void CMainFrame::ExitWithoutPackage() {
  if (CEditorApp* app = App()) app->LaunchExtractorRemover();
  plat::PostWindowMessage(Handle(), plat::ui::kMsgCommand, ID_APP_EXIT, 0);
}

// Finishes the start after OnCreate. The package is read, unlocked and handed to a worker first,
// so it unpacks while dialogs and settings are prepared; the function then waits for the result
// before the window is shown. When building a package, the reading and unpacking are left out.
void CMainFrame::InitFrame() {
  CEditorApp* app = App();
  // "-sharepkg" makes a package from a design: the program need not carry
  // one (the first package is made this way).
  const bool building = IsBuildingPackage();
  if (!building) {
    // Zero covers no program path, an unreadable directory and a package without entries; in each
    // case there is nothing to show.
    if (ReadPackageDirectory() == 0) {
      ExitWithoutPackage();
      return;
    }
    // Settled here, so the worker only reads the folder.
    EnsureShareWorkFolder();
    // A locked package cannot be read before its password is given; a
    // Cancel leaves nothing written.
    if (!UnlockSharePackage()) {
      ExitWithoutPackage();
      return;
    }
    // Reset before the worker starts; from then on the worker alone writes it, and it is read here
    // only after the join.
    m_extractResult = 0;
    m_extraction.Start([this](const plat::StopToken&) {
      m_extractResult = ExtractPackageThread();
      return 0u;
    });
  }

  CreateToolDialogs();
  std::string folder = SettingsFolder();
  if (!plat::IsFolder(folder)) plat::MakeFolder(folder);
  plat::SetHidden(folder);
  std::string settingsPath = folder + "/norvane.ini";
  // The path must be set before Load, and the folder made above before anything is written to it.
  m_settings.SetPath(settingsPath.c_str());
  m_settings.m_mainWindow = Handle();
  m_settings.Load();
  // "Do not show page on startup": the start page stays away until the
  // user has had a design open and closed it again.
  if (m_settings.m_doNotShowStartPage && m_startPane != nullptr) m_startPane->Show(false);
  if (auto* start = dynamic_cast<CDockableStartPage*>(m_startPane); start != nullptr && start->GetPage() != nullptr)
    start->GetPage()->ShowStartupSetting();
  // The caption names the start page while it shows with no document open,
  // from the first picture on.
  if (m_startPane != nullptr && m_startPane->Visible()) UpdateWindowTitle(false);

  // The order matters: EndToolMode looks at the old mode to drop its pending step, and
  // BeginToolMode at the new one, so the assignment stands between them.
  EndToolMode();
  m_toolMode = TOOL_SELECT;
  BeginToolMode();
  if (m_ribbon) {
    // A viewer opens on its own "Home"; the editing, tools and pair-PCB
    // categories stay out of sight, and so does the editing-mode context,
    // which nothing enters. Review stays: its comment tools work.
    for (int c : {QE_RIBBON_HOME, QE_RIBBON_EDIT, QE_RIBBON_TOOLS}) m_ribbon->ShowCategory(c, false);
    m_ribbon->SetActiveCategory(QE_RIBBON_HOME_VIEWER);
    for (int c : {QE_RIBBON_PXR, QE_RIBBON_EDITING_MODE}) m_ribbon->ShowCategory(c, false);
  }
  // The package settings use the same ini file as the frame settings, and are made only once.
  if (!m_packageSettings) {
    m_packageSettings = std::make_unique<qeSharePackageINI>();
    m_packageSettings->SetPath(settingsPath.c_str());
    m_packageSettings->LoadHotkeys();
  }

  // The extraction runs while the window stays responsive.
  while (m_extraction.Started() && !m_extraction.Join(1)) {
    plat::PumpMessages();
    std::this_thread::yield();
  }
  // A package-building run counts as started without any extraction; otherwise both the unpacking
  // and OpenSharePackage must succeed, or the program ends.
  bool started = building;
  if (!building && m_extractResult == 1) {
    if (OpenSharePackage()) {
      // The designs are opened from the timer, after this function has returned and the window has
      // been shown.
      plat::SetTimer(Handle(), TIMER_OPEN_PACKAGE, 100, plat::TimerKind::OneShot);
      started = true;
    }
  }
  if (!started) {
    ExitWithoutPackage();
    return;
  }

  // Reports go to this frame from here on; the destructor takes it out again.
  qeMsgSetReportWindows(this);
  CSplashWnd::Hide();
  Invalidate();
  qeMsgReport(0x2040000, "QEMSG_QED_CREATEMAINFRAME");
  qeMsgReport(0x1040000, "QEMSG_PCBPARSER_READY");

  bool autorun = app && app->m_args.GetMode() == qeArgsEditor::MODE_AUTORUN;
  if (!autorun && VisibleByCommandLine()) {
    if (m_settings.m_showState == qeEnvironmentINI::SHOW_MAXIMIZED) {
      // A stored rectangle is used only if it still fits the monitors. A stored minimized state
      // falls to the last branch and opens maximized, so the program does not start out of sight.
      ShowState(plat::ShowMode::Maximize);
    } else if (m_settings.m_showState == qeEnvironmentINI::SHOW_NORMAL && IsPlacementOnScreen()) {
      SetRect(m_settings.m_normalRect);
      ShowState(plat::ShowMode::Show);
    } else {
      ShowState(plat::ShowMode::Maximize);
    }
    Invalidate();
  }
  // The build also waits for a timer, so it starts only once the frame is complete and messages
  // are being handled.
  if (app && app->m_args.GetMode() == qeArgsEditor::MODE_SHAREPKG)
    plat::SetTimer(Handle(), TIMER_BUILD_PACKAGE, 100, plat::TimerKind::OneShot);
}

// Gives the number of entries in the package attached to the program file, or 0 on any failure. It
// also gives m_extractor its path, so it must run before the extraction starts.
int CMainFrame::ReadPackageDirectory() {
  CEditorApp* app = App();
  std::string program = app ? static_cast<const char*>(app->GetProgramPath()) : "";
  if (program.empty()) return 0;
  m_extractor.SetPackagePath(program);
  if (m_extractor.ReadTOC(program) != 1002) return 0;
  return m_extractor.GetEntryCount();
}

// Runs on the worker. It reduces the extractor's result to 1 for success and 0 for anything else,
// which is the value InitFrame compares with.
uint32_t CMainFrame::ExtractPackageThread() {
  // The folder was settled on the user-interface thread before the start.
  if (m_shareWorkFolder.empty()) return 0;
  return m_extractor.ExtractAll(m_shareWorkFolder) == 1002 ? 1 : 0;
}

void CMainFrame::OnTimer(uint32_t id) {
  if (id == TIMER_OPEN_PACKAGE) {
    // The timer is stopped before the work, so that messages handled during a long open cannot
    // start it a second time.
    plat::KillTimer(Handle(), id);
    OpenPackagedDesigns();
  } else if (id == TIMER_BUILD_PACKAGE) {
    plat::KillTimer(Handle(), id);
    const bool built = BuildSharePackageFromCommandLine();
    // The calling script reads the exit status: 0 only for a written package.
    if (CEditorApp* app = App()) app->SetExitCode(built ? 0 : 1);
    plat::PostWindowMessage(Handle(), plat::ui::kMsgCommand, ID_APP_EXIT, 0);
  }
}

// Tells whether the stored rectangle fits today's monitors: first its sides against the whole
// desktop width, then its top and bottom against each monitor that holds its left or right edge.
// No monitors gives false.
bool CMainFrame::IsPlacementOnScreen() const {
  std::vector<WindowRect> monitors = plat::MonitorRects();
  if (monitors.empty()) return false;
  const WindowRect& stored = m_settings.m_normalRect;
  int32_t minLeft = monitors[0].left, maxRight = monitors[0].right;
  for (const WindowRect& m : monitors) {
    minLeft = std::min(minLeft, m.left);
    maxRight = std::max(maxRight, m.right);
  }
  if (stored.left < minLeft || stored.right > maxRight) return false;
  for (const WindowRect& m : monitors) {
    // With monitors spanning 0 to 1920 and 1920 to 3840, a window from 1800 to 2600 has one edge
    // on each, so both heights are checked. The comparisons are half-open: a left edge at 1920
    // belongs to the second monitor only, a right edge at 1920 to the first only.
    bool holdsEdge =
        (stored.left >= m.left && stored.left < m.right) || (stored.right > m.left && stored.right <= m.right);
    if (holdsEdge && (stored.top < m.top || stored.bottom > m.bottom)) return false;
  }
  return true;
}

// While any design view is loading, the close request is dropped, not postponed, and has to be
// made again. Otherwise the window state and open documents are recorded before the base class
// closes the window.
void CMainFrame::OnClose() {
  for (qeFrameView* v : DesignViews())
    if (v->m_loading.load() != qeFrameView::LOAD_IDLE && v->m_loading.load() != qeFrameView::LOAD_NONE) return;
  if (State() == plat::ShowMode::Maximize) {
    m_settings.m_showState = qeEnvironmentINI::SHOW_MAXIMIZED;
    // A maximized window has no useful normal rectangle, so it is blanked. The minimized case
    // below leaves the earlier rectangle untouched.
    m_settings.m_normalRect = WindowRect{};
  } else if (State() == plat::ShowMode::Minimize) {
    m_settings.m_showState = qeEnvironmentINI::SHOW_MINIMIZED;
  } else {
    m_settings.m_showState = qeEnvironmentINI::SHOW_NORMAL;
    m_settings.m_normalRect = Rect();
  }
  SaveMDIState(QE_WORKSPACE_KEY);
  m_closing = true;
  MainFrame::OnClose();
}

// Writes the open documents as "Document0", "Group0" and so on, with the total in "Documents". The
// key is deleted first, so a shorter list leaves no entries from a longer one behind.
void CMainFrame::SaveMDIState(const std::string& section) {
  plat::Registry& registry = plat::Registry::CurrentUser();
  const std::string key = section + "\\MDIState";
  registry.DeleteKey(key);
  if (!registry.CreateKey(key)) return;
  // Packs the number as four bytes, lowest first: 258 becomes 02 01 00 00.
  auto dword = [](uint32_t value) {
    std::string data;
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return plat::RegValue{plat::RegType::Dword, data};
  };
  uint32_t count = 0;
  for (plat::ui::ChildFrame* frame : Client()->Frames()) {
    plat::ui::View* view = frame->GetView();
    // Windows without a saved path are skipped before the counter moves, so the numbers have no
    // gaps and the final count matches them.
    if (!view || !view->GetDocument() || view->GetDocument()->Path().empty()) continue;
    const std::string n = std::to_string(count++);
    // The closing zero character is stored as part of the string data.
    registry.SetValue(key, "Document" + n, {plat::RegType::String, view->GetDocument()->Path() + std::string(1, '\0')});
    registry.SetValue(key, "Group" + n, dword(static_cast<uint32_t>(Client()->GroupOf(frame))));
  }
  registry.SetValue(key, "Documents", dword(count));
}

// ----------------------------------------------------------- tool modes

void CMainFrame::EndToolMode() {
  // The tool of the mode that ends lets go of its pending step.
  switch (m_toolMode.load()) {
    case TOOL_MEASURE:
      m_measure.Clear();
      break;
    case TOOL_MOVE:
      m_moveProc.Reset();
      break;
    case TOOL_DIMENSION:
      m_dimensionProc.Reset();
      break;
    default:
      break;
  }
  if (m_activeView) m_activeView->Invalidate();
  if (qePCBView* view = GetActiveDesignView()) view->SetToolCursor();
}

void CMainFrame::BeginToolMode() {
  // In select mode the elements of command 1262 lose their selection, marked by -1.
  if (m_toolMode == TOOL_SELECT && m_ribbon)
    for (plat::ui::RibbonElement* e : m_ribbon->Elements(1262)) e->selected = -1;
  if (m_toolMode == TOOL_MEASURE) m_measure.Clear();
  if (m_toolMode == TOOL_DIMENSION) m_dimensionProc.Reset();
  // The new tool's cursor shows at once, also while the pointer rests.
  if (m_activeView) m_activeView->Invalidate();
  if (qePCBView* view = GetActiveDesignView()) view->SetToolCursor();
}

// ----------------------------------------------------------------- panes

void CMainFrame::ShowPropertiesPane(bool show) {
  LockUpdate();
  if (m_propertiesPane) m_propertiesPane->Show(show);
  UpdateRibbonState();
  UpdatePaneButtons();
  UnlockUpdate();
}

void CMainFrame::OnBtnWinProperties() {
  if (m_propertiesPane) ShowPropertiesPane(!m_propertiesPane->Visible());
}

void CMainFrame::OnBtnWinOutput() {
  if (m_outputBar) m_outputBar->Show(!m_outputBar->Visible());
  UpdateRibbonState();
  UpdatePaneButtons();
}

// Toggles the quick menu and lets the items pane follow. With an active view, the items pane shows
// only if the menu does and the page is 3 to 6; without one it is only ever hidden here.
void CMainFrame::OnBtnWinQuickmenu() {
  if (!m_quickPane) return;
  m_quickPane->Show(!m_quickPane->Visible());
  UpdateRibbonState();
  UpdatePaneButtons();
  if (m_activeView && m_quickItemsPane) {
    auto* pages = dynamic_cast<qeQuickMenuItemsDock*>(m_quickItemsPane);
    // An items pane of another class counts as page 2, which lies outside the range below and
    // keeps it hidden.
    const int page = pages != nullptr ? pages->GetCurrentPage() : 2;
    m_quickItemsPane->Show(m_quickPane->Visible() && page > 2 && page <= 6);
  } else if (m_quickItemsPane && !m_quickPane->Visible()) {
    m_quickItemsPane->Show(false);
  }
}

// -------------------------------------------------------------- messages

bool CMainFrame::IsVisible() const { return plat::IsWindowVisible(Handle()); }

// Posting returns at once and leaves the delivery to the message loop, where OnMessage calls
// qeMsgDeliverPending.
void CMainFrame::NotifyPending() { plat::PostWindowMessage(Handle(), QE_MSG_DELIVER_REPORTS, 0, 0); }

// Index 1 replaces the status text, index 2 appends a line with the local time such as "[09:05:07]
// source : text" to the transcript; other values are ignored.
void CMainFrame::OnMsgOutput(const stMsgOutput& record) {
  if (record.index == 1) {
    SetStatusText(record.message);
  } else if (record.index == 2) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    qeString line = qeMsgFormat("[%02d:%02d:%02d] %s : %s", local.tm_hour, local.tm_min, local.tm_sec,
                                static_cast<const char*>(record.source), static_cast<const char*>(record.message));
    if (m_outputBar && m_outputBar->GetTranscript())
      m_outputBar->GetTranscript()->AppendLine(static_cast<const char*>(line));
  }
}

void CMainFrame::OnMsgErrorBox(const stMsgBox& record) {
  ShowMessage(static_cast<const char*>(record.text), static_cast<const char*>(record.caption), record.style);
}

// The style follows the Windows message box flags: the low four bits choose the buttons, the next
// four the icon. 0x34 gives Yes and No with a warning icon; an unknown button value falls back to
// OK alone, an unknown icon to none.
int32_t CMainFrame::ShowMessage(const std::string& text, const std::string& caption, int style) {
  using plat::ui::BoxButtons;
  using plat::ui::BoxIcon;
  BoxButtons buttons = BoxButtons::Ok;
  switch (style & 0xF) {
    case 1:
      buttons = BoxButtons::OkCancel;
      break;
    case 2:
      buttons = BoxButtons::AbortRetryIgnore;
      break;
    case 3:
      buttons = BoxButtons::YesNoCancel;
      break;
    case 4:
      buttons = BoxButtons::YesNo;
      break;
    case 5:
      buttons = BoxButtons::RetryCancel;
      break;
    default:
      break;
  }
  BoxIcon icon = BoxIcon::None;
  switch (style & 0xF0) {
    case 0x10:
      icon = BoxIcon::Error;
      break;
    case 0x20:
      icon = BoxIcon::Question;
      break;
    case 0x30:
      icon = BoxIcon::Warning;
      break;
    case 0x40:
      icon = BoxIcon::Information;
      break;
    default:
      break;
  }
  return plat::ui::MessageBox(this, text, caption, buttons, icon);
}

// Dispatches the frame's messages; those not handled here go to the base class. Several carry a
// pointer in wparam, and what it points to must stay alive until the handler has run.
intptr_t CMainFrame::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  switch (message) {
    case plat::kMsgClose:
      OnClose();
      return 0;
    case plat::kMsgTimer:
      OnTimer(static_cast<uint32_t>(wparam));
      return 0;
    case plat::ui::kMsgCommand:
      // Only the low 16 bits hold the command number. The exit is caught here so that it takes the
      // same way as a window close; other commands go on to the base class.
      if ((wparam & 0xFFFF) == static_cast<uintptr_t>(ID_APP_EXIT) && lparam == 0) {
        OnClose();
        return 0;
      }
      break;
    case plat::ui::kMsgKitRibbonCategory:
      OnChangeRibbonCategory();
      return 0;
    case plat::ui::kMsgSetCursor:
      return OnSetCursor() ? 1 : 0;
    case plat::ui::kMsgKitBackstage:
      // The kit fills the backstage itself.
      return 0;
    case plat::ui::kMsgKitCustomize:
      // The page number arrives negated: a wparam holding -2 opens options page 2.
      ShowOptions(-static_cast<int>(static_cast<intptr_t>(wparam)));
      return 1;
    case plat::ui::kMsgKitActiveTab: {
      auto* view = dynamic_cast<qeFrameView*>(ActiveView());
      // Compared before m_activeView is overwritten, as afterwards the two would always be equal.
      // If the active view is not a design view, the last one stays remembered.
      const bool changed = view != nullptr && view != m_activeView;
      if (view) m_activeView = view;
      for (qeChildFrame* f : m_childFrames) f->SetProp("tab.font", std::to_string(m_fontLarge.height));
      ResetReportsForActiveView();
      // A document the person brings forward (a tab, or the one left when
      // another closed) shows its design in the panes; the frame's own
      // activations refresh them as they need, and a loading view does
      // once it is loaded.
      if (changed && !view->m_activatingFromFrame && view->m_loading.load() == qeFrameView::LOAD_IDLE &&
          view->GetDesign() != nullptr)
        RefreshDesignPanes();
      return 0;
    }
    case QE_MSG_DELIVER_REPORTS:
      qeMsgDeliverPending();
      return 0;
    case QE_MSG_STATUS_TEXT:
      if (wparam) SetStatusText(reinterpret_cast<const char*>(wparam));
      return 0;
    case QE_MSG_GRID_INDICATORS:
      UpdateGridIndicators();
      return 0;
    case QE_MSG_OPEN_FILE_LIST:
      return OnMsgOpenFileList(reinterpret_cast<std::vector<stOpenFileEntry*>*>(wparam));
    case QE_MSG_CREATE_DIALOGS:
      CreateModelessDialogs();
      return 0;
    case QE_MSG_LOAD_PROGRESS: {
      const auto* record = reinterpret_cast<const stLoadProgress*>(wparam);
      // A step of -1 or a total of zero or less carries no usable progress and is ignored.
      if (!record || record->nStep == -1 || record->nTotal <= 0) return 0;
      // A design view builds its design aside and shows it complete, so the
      // design a record names may be no view's yet: it is the loading view's.
      qeFrameView* view = record->pBoard ? FindViewByDesign(record->pBoard) : nullptr;
      if (!view) view = GetLoadingView();
      if (!view) return 0;
      // The view gets its progress even when it has asked for no taskbar display.
      view->m_progressPos = record->nStep;
      view->m_progressRange = record->nTotal;
      if (!view->m_noTaskbarProgress) SetProgress(ProgressState::Normal, record->nStep, record->nTotal);
      return 0;
    }
    case QE_MSG_ERROR_BOX:
      if (wparam) OnMsgErrorBox(*reinterpret_cast<const stMsgBox*>(wparam));
      return 0;
    case QE_MSG_LAYER_PALETTES:
      UpdateLayerPalettes();
      return 0;
    case QE_MSG_SHOW_PROPERTIES:
      // OnBtnWinProperties toggles, so it is called only while the pane is hidden; otherwise this
      // message would close it.
      if (m_propertiesPane && !m_propertiesPane->Visible()) OnBtnWinProperties();
      return 0;
    case QE_MSG_DOCUMENT_LOADED:
      OnDocumentLoaded(GetLoadingView());
      return 0;
    case QE_MSG_LOAD_ARCHIVE:
      return OnMsgLoadArchive();
    case QE_MSG_COMPARE_RESULT:
      OnMsgCompareResult();
      return 0;
    case QE_MSG_SHOW_BOARD_VIEW:
      OnMsgShowBoardView(reinterpret_cast<const void*>(wparam));
      return 0;
    case QE_MSG_SHOW_MESSAGE:
      if (wparam)
        ShowMessage(static_cast<const char*>(*reinterpret_cast<const qeString*>(wparam)), CAPTION,
                    static_cast<int>(lparam));
      return 0;
    case QE_MSG_LOAD_FAILED:
      SetProgress(ProgressState::None);
      return 0;
    case QE_MSG_DELIVER_CROSS_PROBE:
      XDeliverCrossProbeRequests();
      return 0;
    case QE_MSG_SHOW_TIP:
      ShowTipOfTheDay(wparam != 0);
      return 0;
    case QE_MSG_SHOW_START_PAGE:
      ShowStartPageAgain();
      return 0;
    default:
      break;
  }
  return MainFrame::OnMessage(message, wparam, lparam);
}

// Makes the remaining dialogs once. m_dialogsState goes from 0 to 1 while they are made and to 2
// when they are ready; a call that finds it other than 0 returns at once, also in the middle of
// the first run.
void CMainFrame::CreateModelessDialogs() {
  int expected = 0;
  if (!m_dialogsState.compare_exchange_strong(expected, 1)) return;
  for (auto [id, caption] : {std::pair{344, "Display Control"}, std::pair{323, "Setup"}, std::pair{337, "Tip"}}) {
    // The setup window comes finished from its own maker, so it skips the template and creation
    // steps below.
    if (id == 323) {
      m_toolDialogs[id] = MakeSetupFrame();
      continue;
    }
    plat::ui::DialogTemplate tmpl;
    tmpl.id = id;
    tmpl.caption = caption;
    tmpl.font = m_font;
    std::unique_ptr<plat::ui::Dialog> dlg;
    if (id == qeDisplayControlDlg::kTemplateId)
      dlg = std::make_unique<qeDisplayControlDlg>(this, this);
    else if (id == qeTipOfTheDayDlg::kTemplateId)
      dlg = std::make_unique<qeTipOfTheDayDlg>(this, &m_settings, this);
    else
      dlg = std::make_unique<plat::ui::Dialog>(tmpl, this);
    // Create stands first so that it runs for each dialog reaching this line; the tests after it
    // only choose the font and placement steps.
    if (dlg->Create() && id == qeDisplayControlDlg::kTemplateId)
      static_cast<qeDisplayControlDlg*>(dlg.get())->SetChildFont(m_font);
    else if (dlg->Window() != nullptr && id == qeTipOfTheDayDlg::kTemplateId) {
      static_cast<qeTipOfTheDayDlg*>(dlg.get())->SetControlsFont(m_font);
      WindowRect screen = plat::MonitorRects().front();
      // Centres a 440 by 300 window on the first monitor: on 1920 by 1080 it runs from 740, 390 to
      // 1180, 690.
      int32_t left = screen.left + (screen.right - screen.left - 440) / 2;
      int32_t top = screen.top + (screen.bottom - screen.top - 300) / 2;
      dlg->Window()->SetRect({left, top, left + 440, top + 300});
    }
    m_toolDialogs[id] = std::move(dlg);
  }
  // Set only after all the dialogs are in the map, so a value of 2 means that they can be looked
  // up.
  m_dialogsState = 2;
}

}  // namespace qeLibrary
