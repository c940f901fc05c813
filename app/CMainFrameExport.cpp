// The frame's commands that hand a design to an ECAD tool (the translator
// dialogs, the running-application dialog) or bring one in (the Design
// Architect import), and the command bindings of the export, cross-probe
// and pair-PCB commands.
#include <string>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeFrameIntegrationState.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "platform/files.h"
#include "platform/ui/dialog.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// The task a worker hands to the user-interface thread: wparam points to a
// std::function<void()> that lives until the send returns.
constexpr uint32_t kMsgRunTask = plat::kMsgUser + 0x1A0;

// Selects bits 16 to 23 of a design kind word. The ODB++ flag below is bit 25 and lies outside it,
// so that flag has to be tested on the unmasked word.
constexpr int32_t kKindMask = 0xFF0000;
constexpr int32_t kOdbKind = 0x2000000;

}  // namespace

// ---------------------------------------------------------------- state

CMainFrame::stIntegrationState::stIntegrationState() {
  plat::WindowDesc desc;
  desc.className = "qeFrameTasks";
  // The lambda captures nothing because the task arrives through wparam. It returns 1 after
  // running a task and 0 for a message it doesn't handle or a null task.
  desc.handler = [](plat::WindowHandle, uint32_t message, uintptr_t wparam, intptr_t) -> intptr_t {
    if (message != kMsgRunTask || wparam == 0) return 0;
    (*reinterpret_cast<const std::function<void()>*>(wparam))();
    return 1;
  };
  taskWindow = plat::CreateWindow(desc);
}

// Join(0) polls instead of blocking: a blocking join would hang if the worker were itself waiting
// for this thread to serve a sent task. The window goes last, since the worker sends to it until
// it has ended.
CMainFrame::stIntegrationState::~stIntegrationState() {
  if (pairWorker.Started()) {
    pairWorker.RequestStop();
    // The worker's last steps are sent to this thread: serve them.
    while (!pairWorker.Join(0)) plat::WaitPumpingMessages(10, 10);
  }
  if (taskWindow != 0) plat::DestroyWindow(taskWindow);
}

// Creates the state, and with it the task window, on first use. RunOnUiThread reads m_integration
// directly and never creates it.
CMainFrame::stIntegrationState& CMainFrame::Integration() {
  if (!m_integration) m_integration = std::make_shared<stIntegrationState>();
  return *m_integration;
}

// Only the pointer is stored, so the caller keeps ownership and must keep the object alive while
// it is set. Null puts back the built-in noDialogs, which lets IntegrationDialogs dereference
// without a check.
void CMainFrame::SetIntegrationDialogs(qeIntegrationDialogs* dialogs) {
  Integration().dialogs = dialogs != nullptr ? dialogs : &Integration().noDialogs;
}

qeIntegrationDialogs& CMainFrame::IntegrationDialogs() { return *Integration().dialogs; }

// On the user-interface thread the task runs at once. From another thread it is passed by address,
// which works because the send waits until the handler has run it.
void CMainFrame::RunOnUiThread(const std::function<void()>& task) {
  if (plat::IsUiThread()) {
    task();
    return;
  }
  // A worker of a frame whose commands were never bound has no window to
  // send to; its user-interface steps are left out.
  const std::shared_ptr<stIntegrationState> state = m_integration;
  if (state && state->taskWindow != 0)
    plat::SendWindowMessage(state->taskWindow, kMsgRunTask, reinterpret_cast<uintptr_t>(&task));
}

// ---------------------------------------------------------------- bindings

void CMainFrame::BindIntegrationCommands() {
  // Called for its side effect: the task window must exist before a worker calls RunOnUiThread, or
  // the worker's steps are dropped.
  Integration();
  // Export and import.
  OnCommand(1288, [this] { ExportToTarget(QE_KIND_ALLEGRO); });
  OnCommand(1113, [this] { ExportToTarget(QE_KIND_BOARDSTATION); });
  OnCommand(1115, [this] { OnBtnExportPads(); });
  OnCommand(1290, [this] { ExportToRunningApplication(); });
  OnCommand(1683, [this] {
    if (VisibleByCommandLine())
      ShowMessage("Can not translate to Xpedition Layout.\nThis feature is currently under development.", CAPTION,
                  0x40);
  });

  // Cross-probe.
  for (int32_t id : {1249, 1759}) OnCommand(id, [this] { OnBtnCrossprobe(); });
  OnUpdate(1249, [this](plat::ui::CmdUI& ui) { ui.SetCheck(IsCrossProbeOn() ? 1 : 0); });
  // Runs the same command as 1249, but is greyed until the active view has finished loading.
  OnUpdate(1759, [this](plat::ui::CmdUI& ui) {
    ui.Enable(m_activeView != nullptr && m_activeView->m_loadState.load() == qePCBView::LOAD_DONE);
  });
  OnCommand(1760, [this] { OnBtnCrossprobeSyncTabView(); });
  // Checked when bit 0 or bit 2 is set: flags 0x4 give a check, flags 0x2 don't.
  OnUpdate(1760, [this](plat::ui::CmdUI& ui) { ui.SetCheck((m_settings.m_crossProbeFlags & 0x5) != 0 ? 1 : 0); });
  OnCommand(1643, [this] { m_fitSelected = !m_fitSelected; });
  OnUpdate(1643, [this](plat::ui::CmdUI& ui) { ui.SetCheck(m_fitSelected ? 1 : 0); });
  OnCommand(1765, [this] { m_moveSelected = !m_moveSelected; });
  OnUpdate(1765, [this](plat::ui::CmdUI& ui) { ui.SetCheck(m_moveSelected ? 1 : 0); });
  OnCommand(1779, [this] { m_settings.m_autoSelect = !m_settings.m_autoSelect; });
  OnUpdate(1779, [this](plat::ui::CmdUI& ui) {
    ui.SetCheck(m_settings.m_autoSelect ? 1 : 0);
    UpdateAutoSelectImages();
  });

  // Pair PCB.
  OnCommand(1789, [this] { OnBtnPairpcbRun(); });
  OnCommand(1792, [this] { OnBtnPairpcbUpdateTarget(); });
  OnCommand(1791, [] {});
  // The two outputs are deliberately uneven: target needs a loaded board, while other is true as
  // soon as a second view exists, even one still loading. The return value needs both views
  // loaded.
  auto pairViews = [this](bool& target, bool& other) {
    qePCBView* t = nullptr;
    qePCBView* o = nullptr;
    FindPairViews(t, o);
    auto loaded = [](const qePCBView* v) {
      return v != nullptr && v->GetBoardPtr() != nullptr && v->m_loadState.load() == qePCBView::LOAD_DONE;
    };
    target = loaded(t);
    other = o != nullptr;
    return loaded(t) && loaded(o);
  };
  for (int32_t id : {1789, 1792})
    OnUpdate(id, [this, pairViews](plat::ui::CmdUI& ui) {
      bool target = false, other = false;
      ui.Enable(!m_pairBusy.load() && pairViews(target, other));
    });
  // Enabled only when the target is loaded and there is no second view. With a second view still
  // loading, other is true and pairViews returns false, so 1789, 1792 and 1791 are all disabled.
  OnUpdate(1791, [this, pairViews](plat::ui::CmdUI& ui) {
    bool target = false, other = false;
    pairViews(target, other);
    ui.Enable(!m_pairBusy.load() && target && !other);
  });
}

// ---------------------------------------------------------------- export

void CMainFrame::ExportToTarget(int32_t target) {
  // The checks run from general to specific: view, board, ODB++ flag, source kind, then limits of
  // the target. A missing view ends silently; a missing board gives a message only if the view
  // holds a schematic.
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  qeLibBoard* board = view->GetBoardPtr();
  if (board == nullptr) {
    if (view->GetSchematic() != nullptr) ShowMessageBox("This function is not supported.");
    return;
  }
  const int32_t word = board->GetDesignKind();
  // An ODB++ view hands its board the source tool's kind, or none.
  if (((word | view->GetDesignKind()) & kOdbKind) != 0) {
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_QED_ODB_EXPORT_DISABLE");
    return;
  }
  const int32_t kind = word & kKindMask;
  const CEditorApp* app = App();
  // Without an application object the user counts as no member, which rules out Zuken designs.
  const bool member = app != nullptr && app->m_member;
  const bool exportable = kind == QE_KIND_ALLEGRO || kind == QE_KIND_BOARDSTATION || kind == QE_KIND_XPEDITION ||
                          kind == QE_KIND_PADS || (kind == QE_KIND_ZUKEN_DESIGN && member);
  if (!exportable) {
    ShowMessageBox("This function is not supported.");
    return;
  }
  qeIntegrationDialogs& dialogs = IntegrationDialogs();
  // The source kind was checked above; this picks the translator by target. Each one gets the
  // unmasked word, so bits outside kKindMask still reach it.
  switch (target) {
    case QE_KIND_PADS: {
      const int layers = board->GetConductorLayerCount();
      // Both limits are inclusive: 2 and 64 layers pass, 1 and 65 end the export, with the message
      // shown only if VisibleByCommandLine() holds.
      if (layers < 2 || layers > 64) {
        if (VisibleByCommandLine())
          ShowMessage("Can not translate to PADS Layout.\nNumber of electrical layers must be between 2 and 64.",
                      CAPTION, 0x40);
        return;
      }
      dialogs.RunPadsTranslator(*board, word);
      break;
    }
    case QE_KIND_ALLEGRO:
      dialogs.RunAllegroTranslator(*board, word);
      break;
    case QE_KIND_BOARDSTATION:
      dialogs.RunBoardStationTranslator(*board, word);
      break;
    default:
      break;
  }
}

// The board is checked here first, so a schematic view does nothing instead of raising the "not
// supported" message of ExportToTarget.
void CMainFrame::OnBtnExportPads() {
  qePCBView* view = GetActiveDesignView();
  if (view != nullptr && view->GetBoardPtr() != nullptr) ExportToTarget(QE_KIND_PADS);
}

void CMainFrame::ExportToRunningApplication() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  // The board is passed on unchecked, so an implementation of ShowRunningApplications has to
  // accept null.
  IntegrationDialogs().ShowRunningApplications(view->GetBoardPtr(), 2);
}

// ---------------------------------------------------------------- import

bool CMainFrame::ImportDesignArchitect() {
  // Returns false on cancel or an unusable path. True means only that the file was handed to
  // OpenDocument, whose outcome isn't examined here.
  plat::ui::FileDialogOptions options;
  options.title = "Import from Board Station Design Architect";
  options.filters = {{"Design Architect (*.mgc_schematic.attr)", "*.mgc_schematic.attr"}};
  std::string path;
  if (!plat::ui::ChooseFile(this, options, path)) return false;
  // The dialog only takes a file that exists.
  if (path.empty() || !plat::PathExists(path) || plat::IsFolder(path)) return false;
  OpenDocument(path.c_str(), QE_KIND_SCHEMATIC, "");
  return true;
}

}  // namespace qeLibrary
