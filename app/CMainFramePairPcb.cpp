// The pair-PCB commands: a target board placed and routed after a reference
// board in another view, and the target synchronised with Xpedition through
// the site's script.
//
// Each runs on the frame's pair worker while the busy flag is set. The
// worker reaches the views only through tasks sent to the user-interface
// thread (the progress state, timer 400, the rebuild and the fit); the busy
// flag and the tool mode are atomics.
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameIntegrationState.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "model/qeLibBoard.h"
#include "pairpcb/qePairPcb.h"
#include "platform/files.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr intptr_t kStyleInformation = 0x40, kStyleStop = 0x10;

std::string Upper(const qeString& text) {
  std::string s = static_cast<const char*>(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string ViewPath(const qePCBView& view) {
  const qeArchiveFile* file = view.GetInputFile();
  return file != nullptr ? std::string(static_cast<const char*>(file->GetPath())) : std::string();
}

void BeginPairProgress(qePCBView& view, int32_t state, const char* text) {
  view.m_progressText = text;
  view.m_spinnerTime = view.m_loadStartTime = qePCBView::GetTimeOfDayMs();
  view.m_loadState.store(state);
  plat::SetTimer(view.Handle(), qeFrameView::PROGRESS_TIMER, 10);
}

void EndPairProgress(qePCBView& view, qeViewFrame& frame) {
  view.m_loadState.store(qePCBView::LOAD_DONE);
  plat::KillTimer(view.Handle(), qeFrameView::PROGRESS_TIMER);
  view.m_progressPos.store(-1);
  view.m_progressRange.store(-1);
  view.m_spinnerStep = 0;
  view.m_spinnerTime = view.m_loadStartTime = -1.0;
  if (!view.m_noTaskbarProgress.load() && !view.m_destroying.load()) frame.SetTaskbarProgress(0, 0);
  view.RedrawFully();
}

bool IsRegularFile(const std::string& path) { return plat::PathExists(path) && !plat::IsFolder(path); }

// The view is still shown by one of the frame's document windows (a frame
// that closes while a worker ends may have let it go).
bool IsOpen(const std::vector<qeChildFrame*>& frames, const qePCBView* view) {
  for (qeChildFrame* child : frames)
    if (child != nullptr && child->GetView() == static_cast<const plat::ui::View*>(view)) return true;
  return false;
}

}  // namespace

void CMainFrame::FindPairViews(qePCBView*& target, qePCBView*& other) const {
  target = other = nullptr;
  const std::string wanted = Upper(m_pairTargetFile);
  for (qeChildFrame* child : m_childFrames) {
    auto* view = child != nullptr ? dynamic_cast<qePCBView*>(child->GetView()) : nullptr;
    if (view == nullptr || view->GetBoardPtr() == nullptr) continue;
    const std::string path = ViewPath(*view);
    if (path.empty() || !plat::PathExists(path)) continue;
    if (!wanted.empty() && Upper(path.c_str()) == wanted) {
      if (target != nullptr) other = target;
      target = view;
    } else {
      other = view;
    }
  }
}

int32_t CMainFrame::GetPairSyncChoice() const { return m_integration ? m_integration->syncChoice : 0; }

void CMainFrame::JoinPairWorker() {
  if (!m_integration) return;
  while (!m_integration->pairWorker.Join(0)) plat::WaitPumpingMessages(10, 10);
}

void CMainFrame::OnBtnPairpcbRun() {
  if (m_pairBusy.load()) {
    ShowMessageBox("Norvane Editor is busy.");
    return;
  }
  m_pairBusy.store(true);
  auto run = [this](const plat::StopToken& stop) -> uint32_t {
    qePCBView* target = nullptr;
    qePCBView* other = nullptr;
    qeLibBoard* targetBoard = nullptr;
    qeLibBoard* referenceBoard = nullptr;
    RunOnUiThread([&] {
      FindPairViews(target, other);
      if (target == nullptr || other == nullptr) return;
      targetBoard = target->GetBoardPtr();
      referenceBoard = other->GetBoardPtr();
      BeginPairProgress(*target, qePCBView::LOAD_PAIR_RUN, "Processing");
      m_toolMode.store(TOOL_LOADING);
    });
    if (target == nullptr || other == nullptr) {
      m_pairBusy.store(false);
      return 0;
    }
    // The engine reports a raised failure where it is raised; here it only
    // counts as a failure.
    bool done = false;
    if (targetBoard != nullptr && referenceBoard != nullptr)
      done = qeRunPairPcb(targetBoard, referenceBoard, 0, stop) == qePairPcbOutcome::Success;
    RunOnUiThread([&] {
      if (!IsOpen(m_childFrames, target)) return;
      if (done) {
        target->GetDisplay().UpdateVisibleObjects();
        target->UpdateExtents();
        target->ZoomAll(false);
      }
      EndPairProgress(*target, *this);
    });
    m_toolMode.store(TOOL_SELECT);
    m_pairBusy.store(false);
    if (stop.StopRequested()) return done ? 1 : 0;
    const qeString text = qeMsgLookup(done ? "QEMSG_QED_PAIRPCB_SUCCESS" : "QEMSG_QED_PAIRPCB_FAIL");
    plat::SendWindowMessage(Handle(), QE_MSG_SHOW_MESSAGE, reinterpret_cast<uintptr_t>(&text),
                            done ? kStyleInformation : kStyleStop);
    return done ? 1 : 0;
  };
  // The worker of the last run may still be showing its result.
  if (!Integration().pairWorker.Start(run)) {
    m_pairBusy.store(false);
    ShowMessageBox("Norvane Editor is busy.");
  }
}

void CMainFrame::OnBtnPairpcbUpdateTarget() {
  // The site's synchronisation script: an absolute path of an existing file
  // in the settings file, run without a shell.
  const std::string script = static_cast<const char*>(m_settings.GetString(kPairSection, kPairScriptKey));
  if (script.empty() || script[0] != '/' || !IsRegularFile(script)) {
    ShowMessageBox("Can not found pairpcb core program.");
    return;
  }
  if (m_pairBusy.load()) {
    ShowMessageBox("Norvane Editor is busy.");
    return;
  }
  stIntegrationState& state = Integration();
  int32_t choice = state.syncChoice;
  if (!IntegrationDialogs().RunPairSyncDialog(m_font, choice)) return;
  state.syncChoice = choice;
  m_pairBusy.store(true);
  const qeString targetFile = m_pairTargetFile;
  auto sync = [this, script, targetFile, choice](const plat::StopToken& stop) -> uint32_t {
    qePCBView* target = nullptr;
    qePCBView* other = nullptr;
    qeLibBoard* board = nullptr;
    std::string location, name;
    plat::WindowHandle window = 0;
    RunOnUiThread([&] {
      FindPairViews(target, other);
      if (target == nullptr || other == nullptr) return;
      BeginPairProgress(*target, qePCBView::LOAD_PAIR_SYNC, "Syncing");
      board = target->GetBoardPtr();
      // A BoardStation design is a folder: the output goes into it, else
      // beside the design's file.
      const std::string path = ViewPath(*target);
      location = plat::IsFolder(path) ? path : std::string(static_cast<const char*>(qeFile(path.c_str()).GetDirectory()));
      name = static_cast<const char*>(target->GetDesignName());
      window = target->Handle();
    });
    if (target == nullptr || other == nullptr) {
      m_pairBusy.store(false);
      return 0;
    }
    bool done = false;
    try {
      qePcbWriterMBS writer(board);
      writer.nOption = 96;
      writer.nOption2 = 0x10000;
      qeFile scriptFile(script.c_str()), designFile(targetFile), folder(location.c_str(), name.c_str());
      done = writer.ExportQEL(&scriptFile, &designFile, &folder, name.c_str(), choice, window, stop);
    } catch (...) {
      done = false;
    }
    RunOnUiThread([&] {
      if (IsOpen(m_childFrames, target)) EndPairProgress(*target, *this);
    });
    m_pairBusy.store(false);
    return done ? 1 : 0;
  };
  if (!state.pairWorker.Start(sync)) {
    m_pairBusy.store(false);
    ShowMessageBox("Norvane Editor is busy.");
  }
}

}  // namespace qeLibrary
