// The backstage's Info, Open, Save As and Share Package pages as the main
// frame serves them: each page reaches the frame through a host of its own,
// the entries the frame's command rules turn off cannot be chosen, and the
// shown page's controls follow the frame at every idle pass.
#include <memory>
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeLayoutHelpers.h"
#include "ui/CBackStageFileInfo.h"
#include "ui/CBackStageFileOpen.h"
#include "ui/CBackStageFileSaveAs.h"
#include "ui/CBackStageFileSharePackage.h"
#include "ui/qeRecentFileMgr.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// Positions of the backstage's File entries and the commands whose rules
// decide whether an entry may be chosen.
constexpr int32_t kInfoPosition = 0, kOpenPosition = 1, kSaveAsPosition = 3, kSharePosition = 5;
constexpr int32_t kOpenCommand = 57601, kSaveAsCommand = 32921, kShareCommand = 1127;

// Yields null when no application is running or the running one is not a CEditorApp, so each
// caller tests the result before using it.
CEditorApp* EditorApp() { return dynamic_cast<CEditorApp*>(plat::ui::Application::Current()); }

// GetText may hand back null, and building a std::string from a null pointer is undefined
// behaviour; such a text becomes an empty string instead.
std::string Text(const qeString& s) {
  const char* text = s.GetText();
  return text != nullptr ? std::string(text) : std::string();
}

// The document half that the Share Package and Info hosts have in common. Base is the page's own
// host interface, so each page still gets exactly the type it expects while the three view calls
// are written once. The frame is held by reference and must outlive the host.
template <class Base>
class FrameDocumentHost : public Base {
 public:
  explicit FrameDocumentHost(CMainFrame& frame) : m_frame(frame) {}
  std::vector<qePCBView*> DesignViews() const override { return m_frame.GetDesignViews(); }
  qePCBView* ActiveDesignView() const override { return m_frame.GetActiveDesignView(); }
  // The view is activated before the panes are refreshed, so that the refresh runs with the chosen
  // view already activated. A null view leaves both the active view and the panes as they are.
  void ActivateDesignView(qePCBView* view) override {
    if (view == nullptr) return;
    m_frame.ActivateView(*view);
    m_frame.RefreshAllPanes(false, true);
  }

 protected:
  CMainFrame& m_frame;
};

class FrameOpenPageHost : public qeOpenPageHost {
 public:
  explicit FrameOpenPageHost(CMainFrame& frame) : m_frame(frame) {}
  // Null when there is no CEditorApp; the list itself belongs to the application, not to this host
  // or the page.
  qeRecentFileMgr* RecentFiles() override {
    CEditorApp* app = EditorApp();
    return app != nullptr ? &app->GetRecentFiles() : nullptr;
  }
  void OpenRecentDocument(int32_t index, plat::ui::Widget* window) override {
    m_frame.OpenRecentDocument(index, window);
  }
  // Reaches the list only through the page registered with SetOpenPage; while none is registered
  // there is nothing to refill and the call does nothing.
  void RebuildRecentLists() override {
    if (m_frame.m_backstageOpenPage != nullptr) m_frame.m_backstageOpenPage->FillRecentList();
  }
  void SetOpenPage(CBackStageFileOpen* page) override {
    m_frame.m_backstageOpenPage = page;
    // The page's list goes with the page: the running-application list
    // must not give the focus back to it.
    if (page == nullptr) m_frame.ForgetRunningAppsCallers();
  }
  bool ImportGerberPath(const std::string& path) override { return m_frame.ImportGerberPath(path.c_str()); }
  bool ImportDesignArchitect() override { return m_frame.ImportDesignArchitect(); }
  void ImportFromRunningApplications(plat::WindowHandle closeAfterOk, plat::ui::Widget* refocusAfterCancel) override {
    m_frame.ImportFromRunningApplications(closeAfterOk, refocusAfterCancel);
  }

 private:
  CMainFrame& m_frame;
};

class FrameSaveAsPageHost : public qeSaveAsPageHost {
 public:
  explicit FrameSaveAsPageHost(CMainFrame& frame) : m_frame(frame) {}
  void ExportToRunningApplication() override { m_frame.ExportToRunningApplication(); }
  void ExportToTarget(int32_t kind) override { m_frame.ExportToTarget(kind); }
  // False both without an active design view and for an active view that has no board.
  bool ActiveViewHasBoard() override {
    const qePCBView* view = m_frame.GetActiveDesignView();
    return view != nullptr && view->GetBoardPtr() != nullptr;
  }

 private:
  CMainFrame& m_frame;
};

class FrameSharePageHost : public FrameDocumentHost<qeSharePageHost> {
 public:
  using FrameDocumentHost::FrameDocumentHost;
  void SetSharePage(CBackStageFileSharePackage* page) override { m_frame.m_backstageSharePage = page; }
};

class FrameInfoPageHost : public FrameDocumentHost<qeInfoPageHost> {
 public:
  using FrameDocumentHost::FrameDocumentHost;
  std::string ProgramPath() override { return qeReadLinkWhole("/proc/self/exe"); }
  // The braces fill qeAboutTexts by position, so the order here must match the order of its
  // fields: product, build date, build number, notice. Without an application all of them stay
  // empty.
  qeAboutTexts AboutTexts() override {
    CEditorApp* app = EditorApp();
    if (app == nullptr) return {};
    return {Text(app->m_product), Text(app->m_buildDate), Text(app->m_buildNumber), Text(app->m_notice)};
  }
  void ShowSetupDialog(int32_t page) override { m_frame.ShowSetupDialog(page); }
  void ShowAbout() override {
    if (CEditorApp* app = EditorApp()) app->OnAppAbout();
  }
  void OpenFileLocation(const std::string& path) override { qeSelectFileInExplorer(path.c_str()); }
};

}  // namespace

// One object holds all four hosts, so they are made together and share one lifetime. Each keeps a
// reference to the same frame.
struct qeBackstageHosts {
  explicit qeBackstageHosts(CMainFrame& frame) : open(frame), saveAs(frame), share(frame), info(frame) {}
  FrameOpenPageHost open;
  FrameSaveAsPageHost saveAs;
  FrameSharePageHost share;
  FrameInfoPageHost info;
};

// The hosts are made on the first request and reused for every later page. A page receives a plain
// pointer into m_backstageHosts, so that object must stay alive as long as any page does. A
// position without a page, such as 2 or 4, gives null.
std::unique_ptr<plat::ui::Dialog> CMainFrame::MakeBackstagePage(int32_t position) {
  if (!m_backstageHosts) m_backstageHosts = std::make_shared<qeBackstageHosts>(*this);
  switch (position) {
    case kInfoPosition:
      return std::make_unique<CBackStagePageInfo>(&m_backstageHosts->info);
    case kOpenPosition:
      return std::make_unique<CBackStageFileOpen>(&m_backstageHosts->open);
    case kSaveAsPosition:
      return std::make_unique<CBackStageFileSaveAs>(&m_backstageHosts->saveAs);
    case kSharePosition:
      return std::make_unique<CBackStageFileSharePackage>(&m_backstageHosts->share);
    default:
      return nullptr;
  }
}

// The ribbon must exist before this is called: without one, neither the entry rule nor the idle
// sink is installed.
void CMainFrame::SetUpBackstagePages() {
  if (m_ribbon == nullptr) return;
  m_ribbon->SetBackstageEntryRule([this](int32_t position) {
    // Position 3, for example, maps to 32921, and that command's update rule then decides. Info at
    // position 0 maps to 0, which stands for no command, so it can always be chosen.
    const int32_t command = position == kOpenPosition     ? kOpenCommand
                            : position == kSaveAsPosition ? kSaveAsCommand
                            : position == kSharePosition  ? kShareCommand
                                                          : 0;
    if (command == 0) return true;
    // A temporary CmdUI is passed through the frame's update rules and only its enabled state is
    // read, so a backstage entry follows the same rule as its command.
    plat::ui::CmdUI ui;
    ui.id = command;
    RunUpdate(ui);
    return ui.enabled;
  });
  // The ribbon is tested again at each pass, and nothing is updated while the backstage is closed
  // or shows no page.
  AddUpdateSink([this](const std::vector<plat::ui::CommandTarget*>&) {
    if (m_ribbon == nullptr || !m_ribbon->BackstageOpen()) return;
    if (plat::ui::Dialog* page = m_ribbon->BackstagePage()) page->UpdateControls();
  });
}

bool CMainFrame::ImportGerberPath(qeString path) {
  // No Gerber import takes a path yet: nothing opens.
  (void)path;
  // FrameOpenPageHost passes this false straight on to the Open page.
  return false;
}

}  // namespace qeLibrary
