// Cross-probing switches of the frame and the installation of the OrCAD
// Capture plug-in that lets Capture take part.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/qeCapturePlugin.h"
#include "app/qeFrameIntegrationState.h"
#include "app/qeMsgBox.h"
#include "foundation/qeMsg.h"
#include "platform/ui/ribbon.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kCrossProbeOn = 0x2, kSyncTabView = 0x1, kCompareSync = 0x4;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

void CMainFrame::OnBtnCrossprobe() {
  if (IsCrossProbeOn()) {
    m_settings.m_crossProbeFlags &= ~kCrossProbeOn;
  } else {
    m_settings.m_crossProbeFlags |= kCrossProbeOn;
    InstallCaptureCrossProbe();
  }
  UpdateDisplayPanes(-1);
}

void CMainFrame::OnBtnCrossprobeSyncTabView() {
  // While compare results show the views stay in step: the button stays
  // ticked.
  if ((m_settings.m_crossProbeFlags & (kSyncTabView | kCompareSync)) != 0)
    m_settings.m_crossProbeFlags &= ~kSyncTabView;
  else
    m_settings.m_crossProbeFlags |= kSyncTabView;
}

void CMainFrame::UpdateAutoSelectImages() {
  if (m_ribbon == nullptr) return;
  const bool on = m_settings.m_autoSelect;
  const int32_t first = m_ribbon->FindCategory("Edit"), last = m_ribbon->FindCategory("Setup");
  for (int32_t c = 0; c < m_ribbon->CategoryCount(); ++c) {
    plat::ui::RibbonElement* element = m_ribbon->ElementIn(c, 1779);
    if (element == nullptr) continue;
    const bool editing = (first >= 0 && c >= first && c <= last) || m_ribbon->Category(c).name == "PXR";
    element->image = editing ? (on ? 2 : 3) : (on ? 4 : 5);
  }
}

void CMainFrame::InstallCaptureCrossProbe() {
  // The document loader runs this on its thread: the file work stays there,
  // the questions and the box go to the user-interface thread.
  const std::shared_ptr<stIntegrationState> state = m_integration;
  auto replaceOlder = [this, state]() -> bool {
    if (!state) return false;
    std::lock_guard<std::mutex> lock(state->replaceLock);
    if (state->replaceAnswer < 0) {
      // Only a user who sees boxes is asked; a hidden run keeps the file.
      bool asked = false, yes = false;
      RunOnUiThread([&] {
        if (!VisibleByCommandLine() || !qeMsgBoxesEnabled()) return;
        asked = true;
        yes = ShowMessage("An older OrCAD Capture cross-probing plug-in is installed.\n"
                          "Replace it with the plug-in of this program?",
                          CAPTION, 0x24) == plat::ui::kIdYes;
      });
      if (!asked) return false;
      state->replaceAnswer = yes ? 1 : 0;
    }
    return state->replaceAnswer == 1;
  };
  const char* names[2] = {"CDSROOT", "SIGRITY_EDA_DIR"};
  std::string roots[2];
  int steps[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    roots[i] = Variable(names[i]);
    steps[i] = qeInstallCapturePlugin(roots[i], replaceOlder);
  }
  const int mode = m_toolMode.load();
  if (steps[0] == QE_CAPTURE_NOT_INSTALLED && steps[1] == QE_CAPTURE_NOT_INSTALLED && mode != TOOL_STARTING &&
      mode != TOOL_LOADING)
    qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_INFORMATION_S",
                "This function is allowed provided that the OrCAD SPB16.3 or higher. Cross Probing between OrCAD "
                "and Norvane Editor.");
  std::string program;
  if (qeFindCaptureWindow(program) == 0) return;
  const bool restart = (steps[0] == QE_CAPTURE_WRITTEN && program.find(roots[0]) != std::string::npos) ||
                       (steps[1] == QE_CAPTURE_WRITTEN && program.find(roots[1]) != std::string::npos);
  if (!restart) return;
  RunOnUiThread([this] {
    if (!VisibleByCommandLine()) return;
    qeMsgBox box("Please restart OrCAD Capture, Cross Probing Plugin is installed.\nCross Probing between OrCAD and "
                 "Norvane Editor.",
                 CAPTION, "Ok", {}, {}, {}, {}, {}, &m_font, 0, this);
    box.Run();
  });
}

}  // namespace qeLibrary
