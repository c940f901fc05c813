// The main frame's side of the running-application dialogs: it opens what
// their import extracts (one file at a time, or a list posted to itself),
// and it keeps PADS Layout in step with the active view while a dialog
// holds a PADS Layout link.
#include <memory>
#include <vector>

#include "app/CMainFrame.h"
#include "foundation/qeMsg.h"
#include "integration/runningapps/qeRunningAppHandler.h"
#include "integration/runningapps/qeRunningAppImportFrame.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "platform/window.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// The frame as the import sees it.
class qeMainFrameImport : public qeRunningAppImportFrame {
 public:
  explicit qeMainFrameImport(CMainFrame& frame) : m_frame(frame) {}
  bool HasMainWindow() override { return m_frame.Handle() != 0; }
  int GetToolMode() override { return m_frame.GetToolMode(); }
  void SetToolMode(int mode) override { m_frame.SetToolMode(mode); }
  void EndToolMode() override { m_frame.EndToolMode(); }
  void BeginToolMode() override { m_frame.BeginToolMode(); }
  void SetBatchOpen(bool on) override { m_frame.SetOpeningList(on); }
  void OpenDocument(const qeString& path, int32_t kind, const qeString& padsDesign) override {
    // The view takes the PADS Layout design's name after loading the file.
    m_frame.SetPadsSourcePath(padsDesign);
    m_frame.OpenDocument(path, kind, qeString());
  }
  void PostOpenList(std::vector<stRunningAppImportPath> list) override {
    // The frame owns the entries from here on (OnMsgOpenFileList frees them).
    auto* entries = new std::vector<stOpenFileEntry*>;
    for (const stRunningAppImportPath& e : list) entries->push_back(new stOpenFileEntry{e.strPath, e.strPadsDesign, e.nKind});
    if (!plat::PostWindowMessage(m_frame.Handle(), QE_MSG_OPEN_FILE_LIST, reinterpret_cast<uintptr_t>(entries), 0)) {
      for (stOpenFileEntry* e : *entries) delete e;
      delete entries;
    }
  }
  void WaitWhileLoading() override { m_frame.WaitWhileLoading(); }

 private:
  CMainFrame& m_frame;
};

}  // namespace

struct CMainFrame::stRunningAppsState {
  explicit stRunningAppsState(CMainFrame& frame) : import(frame), handler(&import) {}
  qeMainFrameImport import;
  qeRunningAppHandler handler;
  qeTranslatorOpenAppDlg* dialog = nullptr;
};

CMainFrame::stRunningAppsState& CMainFrame::RunningApps() {
  if (!m_runningApps) m_runningApps = std::make_shared<stRunningAppsState>(*this);
  return *m_runningApps;
}

qeRunningAppActions& CMainFrame::RunningAppActions() { return RunningApps().handler; }

void CMainFrame::SetPadsLinkDialog(qeTranslatorOpenAppDlg* dialog) { RunningApps().dialog = dialog; }

qeTranslatorOpenAppDlg* CMainFrame::GetPadsLinkDialog() const {
  if (m_runningApps && m_runningApps->dialog != nullptr) return m_runningApps->dialog;
  return GetRunningAppsDialog();
}

void CMainFrame::FollowPadsLink(qePCBView* view, bool display) {
  qeTranslatorOpenAppDlg* dialog = GetPadsLinkDialog();
  if (dialog == nullptr || dialog->m_strCrossProbeLink.IsEmpty()) return;
  const bool followed = display ? qeRunningAppHandler::SendDisplayToPads(*dialog, view)
                                : qeRunningAppHandler::CrossProbeToPads(*dialog, view);
  if (followed) return;
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_CANNOTCROSSPROBEPADS");
  ClearPadsLink();
}

void CMainFrame::ClearPadsLink() {
  if (qeTranslatorOpenAppDlg* dialog = GetPadsLinkDialog()) dialog->m_strCrossProbeLink = qeString();
}

}  // namespace qeLibrary
