// The frame's translator dialogs (Allegro, BoardStation, PADS), the pair
// PCB sync option dialog and the saved-file box: what the dialogs ask of
// the frame, the services the program registers for them and the slots of
// the frame's export and pair-PCB commands they fill.
#include <memory>

#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeMsgBox.h"
#include "app/qeProgramFrameParts.h"
#include "integration/translators/qePairPCBSyncToXpeditionDlg.h"
#include "integration/translators/qeTranslatorBSDlg.h"
#include "integration/translators/qeTranslatorBrdDlg.h"
#include "integration/translators/qeTranslatorPadsDlg.h"
#include "model/qeLibBoard.h"
#include "view/qePCBView.h"

// The PADS Layout automation wrapper is built beside this code; once it is
// in the tree the PADS route drives it, before that the route reports PADS
// Layout as not installed.
#if __has_include("integration/automation/qePowerPCB.h")
#include "integration/automation/qePowerPCB.h"
#define QE_HAVE_POWERPCB 1
#endif

namespace qeLibrary {

namespace {

#ifdef QE_HAVE_POWERPCB
// The three calls of the PADS route on the wrapper; its failures are
// exceptions, which the route catches.
class qePowerPcbLink : public qePadsLayoutLink {
 public:
  bool CreateApp(bool visible) override { return m_app.CreateApp(visible); }
  bool ImportAscii(const qeString& path, bool raiseLayers) override {
    m_app.ImportAscii(qeFile(path), raiseLayers);
    return true;
  }
  bool SaveDocumentAs(const qeString& path) override {
    m_app.SaveDocumentAs(path);
    return true;
  }

 private:
  qePowerPCB m_app;
};
#endif

CEditorApp* EditorApplication() { return dynamic_cast<CEditorApp*>(plat::ui::Application::Current()); }

}  // namespace

class qeMainFrameTranslators : public qeIntegrationDialogs, public qeTranslatorFrame {
 public:
  explicit qeMainFrameTranslators(CMainFrame& frame) : m_frame(frame) {}

  // ---- qeTranslatorFrame
  bool GetTranslatorSource(stTranslatorSource& source) override {
    qePCBView* view = m_frame.GetActiveDesignView();
    if (view == nullptr) return false;
    source.board = view->GetBoardPtr();
    source.designKind = source.board != nullptr ? source.board->GetDesignKind() : 0;
    source.unit = source.board != nullptr ? source.board->GetUnit() : 0;
    source.designName = static_cast<const char*>(view->GetDesignName());
    if (const qeArchiveFile* input = view->GetInputFile()) source.inputPath = input->GetNativePath();
    source.viewWindow = view->Handle();
    return true;
  }
  const plat::ui::Font* GetDialogFont() override { return &m_frame.GetFrameFont(); }
  const qeEnvironmentINI* GetStrokeSettings() override { return &m_frame.Settings(); }
  plat::WindowRect GetFrameRect() override { return m_frame.ScreenRect(); }
  plat::WindowHandle GetStatusWindow() override { return m_frame.Handle(); }
  plat::ui::Widget* GetOwnerWidget() override { return &m_frame; }

  // ---- qeIntegrationDialogs
  template <typename Dialog>
  intptr_t Run() {
    Dialog dialog(0);
    dialog.SetFrame(this);
    return dialog.DoModal();
  }
  intptr_t RunPadsTranslator(qeLibBoard&, int32_t) override { return Run<qeTranslatorPadsDlg>(); }
  intptr_t RunAllegroTranslator(qeLibBoard&, int32_t) override { return Run<qeTranslatorBrdDlg>(); }
  intptr_t RunBoardStationTranslator(qeLibBoard&, int32_t) override { return Run<qeTranslatorBSDlg>(); }
  void ShowRunningApplications(qeLibBoard* board, int32_t direction) override {
    m_frame.ShowRunningApplications(board, direction);
  }
  bool RunPairSyncDialog(const plat::ui::Font& font, int32_t& choice) override {
    qePairPCBSyncToXpeditionDlg dialog(this);
    dialog.SetFont(&font);
    if (dialog.DoModal() != plat::ui::kIdOk) return false;
    choice = dialog.GetCreateBoard();
    return true;
  }

 private:
  CMainFrame& m_frame;
};

void qeProgramFrameParts::InstallTranslators() {
  m_translators = std::make_shared<qeMainFrameTranslators>(m_frame);
  m_frame.SetIntegrationDialogs(m_translators.get());
  qeTranslatorServices services = qeGetTranslatorServices();
  services.visibleUI = [] {
    const CEditorApp* app = EditorApplication();
    return app == nullptr || app->m_args.m_visible;
  };
  services.developerMode = [] {
    const CEditorApp* app = EditorApplication();
    return app != nullptr && app->m_debug;
  };
  CMainFrame* frame = &m_frame;
  services.dialogFont = [frame] { return &frame->GetFrameFont(); };
#ifdef QE_HAVE_POWERPCB
  services.padsLayout = []() -> std::unique_ptr<qePadsLayoutLink> { return std::make_unique<qePowerPcbLink>(); };
#endif
  // The program's own box, without a parent window: its Escape answers 1
  // like "Close".
  services.savedFileBox = [](const std::string& message, const plat::ui::Font* font) -> intptr_t {
    qeMsgBox box(message, "Norvane Editor", "Open Folder", "Close", {}, {}, {}, {}, font, 3, nullptr);
    return box.Run();
  };
  qeSetTranslatorServices(services);
}

void qeProgramFrameParts::ShowSavedFile(const std::string& text, const std::string& path) {
  qeShowSavedMessage(text, path);
}

}  // namespace qeLibrary
