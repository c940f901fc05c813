// The main frame's side of cross-probing: the hidden cross-probe window it
// creates at start-up and what the window asks of it.
#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "integration/crossprobe/qeCrossProbeAutomation.h"
#include "integration/crossprobe/qeCrossProbeFrame.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// The same bit is switched by OnBtnCrossprobe and set by OnDocumentLoaded, so the value has to
// agree in all these places.
constexpr uint32_t kCrossProbingOn = 2u;

class qeMainFrameCrossProbe : public qeCrossProbeFrame {
 public:
  explicit qeMainFrameCrossProbe(CMainFrame& frame) : m_frame(frame) {}
  // Null when no view is active or the active one is not a qePCBView.
  qePCBView* GetCrossProbeView() override { return dynamic_cast<qePCBView*>(m_frame.GetActiveView()); }
  bool IsCrossProbing() override { return m_frame.IsCrossProbing(); }
  bool GetCrossProbeFit() override { return m_frame.GetFitSelected(); }
  bool GetCrossProbeMove() override { return m_frame.GetMoveSelected(); }
  void ShowCrossProbeProperties(const qeObjCad* object) override { m_frame.ShowObjectProperties(object); }
  void RefreshCrossProbePanes(bool sheetChanged, bool full) override { m_frame.RefreshAllPanes(sheetChanged, full); }
  void UpdateCrossProbeDisplayPanes(int32_t bits) override { m_frame.UpdateDisplayPanes(bits); }

 private:
  CMainFrame& m_frame;
};

}  // namespace

void CMainFrame::CreateCrossProbeWindow() {
  if (m_crossProbeDlg) return;
  auto dlg = std::make_shared<CCadCrossProbeDlg>();
  // A window that cannot be created leaves the members unset, so a later call tries again; after a
  // success the test above ends every further call.
  if (!dlg->Create(this)) return;
  dlg->RegisterRawInput();
  m_crossProbeHost = std::make_shared<qeMainFrameCrossProbe>(*this);
  auto channels = std::make_shared<qeAutomationCrossProbeChannels>(dlg.get());
  // With the developer folders the Xpedition script stays for inspection.
  channels->SetDeveloperMode([this] { return HasDeveloperFolders(); });
  m_crossProbeChannels = std::move(channels);
  // The window gets plain pointers to the channels and the host. The frame's shared members own
  // both and have to outlive the window's use of them.
  dlg->SetChannels(m_crossProbeChannels.get());
  dlg->SetOwner(m_crossProbeHost.get());
  m_crossProbeDlg = std::move(dlg);
  SetCrossProbeWindow(m_crossProbeDlg->GetSafeHwnd());
}

// Changes the flag only. OnBtnCrossprobe also installs the Capture plug-in and refreshes the
// panes.
void CMainFrame::SetCrossProbing(bool on) {
  if (on)
    m_settings.m_crossProbeFlags |= kCrossProbingOn;
  else
    m_settings.m_crossProbeFlags &= ~kCrossProbingOn;
}

bool CMainFrame::IsCrossProbing() const { return (m_settings.m_crossProbeFlags & kCrossProbingOn) != 0; }

bool qeProgramFrameParts::HasCrossProbeWindow() { return m_frame.GetCrossProbeDlg() != nullptr; }

// The pointer is never read through: its value is itself the window handle, carried in a
// pointer-sized argument.
void qeProgramFrameParts::ReadCaptureSelection(const void* buffer, bool fitSelected) {
  if (CCadCrossProbeDlg* dlg = m_frame.GetCrossProbeDlg())
    dlg->ReadCaptureSelection(static_cast<plat::WindowHandle>(reinterpret_cast<uintptr_t>(buffer)), fitSelected);
}

}  // namespace qeLibrary
