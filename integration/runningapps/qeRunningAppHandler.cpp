/*
 * Turns the rows selected in the dialog into opened documents, or sends viewer data to PADS
 * Layout. An import runs each row through ExtractGuarded and ExtractDesign to the import module,
 * which yields a path, and the row's process record then carries the kind to open it with. The
 * embedded route collects the results and posts them as one list, while the popup route opens row
 * by row. State between calls lives in the dialog: the two running-PADS flags, the last PADS
 * design and the cross-probe link, which LinkPadsCrossProbe must set before the cross-probe calls
 * can use it.
 */
#include "integration/runningapps/qeRunningAppHandler.h"

#include <vector>

#include "foundation/qeMsg.h"
#include "integration/runningapps/qePadsLayoutExchange.h"
#include "integration/runningapps/qeRunningAppImport.h"
#include "integration/runningapps/qeTranslatorOpenAppDlg.h"
#include "platform/ui/dialog.h"

namespace qeLibrary {

namespace {

constexpr const char* kCaption = "Norvane Editor";

// Both flags belong to the dialog, not to a row, so one refresh gives the same answer for every
// selected row.
bool UsesRunningPads(const qeTranslatorOpenAppDlg& dialog) {
  return dialog.m_bAttachRunning || dialog.m_bDesignNotFound;
}

// Extracts the row; an exception from the program's side counts as a
// failed extraction.
bool ExtractGuarded(qeTranslatorOpenAppDlg& dialog, int32_t row, qeString& path) {
  try {
    return qeRunningAppHandler::ExtractDesign(dialog, row, path);
  } catch (...) {
    // The path may be half set here; callers read it only after a true result.
    return false;
  }
}

// The design an opened PADS ASCII file stands for; empty for other kinds.
qeString PadsDesignOf(const qeTranslatorOpenAppDlg& dialog, int32_t kind) {
  // The stored design is that of the last successful PADS extraction in the dialog, so ask right
  // after extracting the row and before the next one replaces it.
  return (kind & qeRunningAppImport::kKindFamily) == qeRunningAppImport::kPads ? dialog.m_strLastPadsDesign : qeString();
}

// Ties the busy cursor to a scope, so that each begin gets its end on every way out; a null frame
// makes it do nothing.
class qeWaitCursor {
 public:
  explicit qeWaitCursor(qeRunningAppFrame* frame) : m_frame(frame) {
    if (m_frame != nullptr) m_frame->BeginWaitCursor();
  }
  ~qeWaitCursor() {
    if (m_frame != nullptr) m_frame->EndWaitCursor();
  }
  // A copy would end the same wait cursor twice.
  qeWaitCursor(const qeWaitCursor&) = delete;
  qeWaitCursor& operator=(const qeWaitCursor&) = delete;

 private:
  qeRunningAppFrame* m_frame;
};

}  // namespace

// Checks the row against both lists, so callers may index either one after a true result.
bool qeRunningAppHandler::XIsPadsRow(const qeTranslatorOpenAppDlg& dialog, int32_t row) {
  if (row < 0 || row >= dialog.m_vecProcess.GetCount() || row >= dialog.m_vecFile.GetCount()) return false;
  const qeProcess* process = dialog.m_vecProcess.GetAt(row);
  return process != nullptr && process->GetKind() == kAppKindPads;
}

bool qeRunningAppHandler::ExtractDesign(qeTranslatorOpenAppDlg& dialog, int32_t row, qeString& path) {
  if (row < 0 || row >= dialog.m_vecProcess.GetCount() || row >= dialog.m_vecFile.GetCount()) return false;
  qeProcess* process = dialog.m_vecProcess.GetAt(row);
  if (process == nullptr) return false;
  stRunningAppSource source;
  source.process = process;
  // Points at the dialog's own entry: what the extraction changes in the file stays changed in the
  // row.
  source.file = &dialog.m_vecFile.GetAt(row);
  source.kind = process->GetKind();
  source.useRunningPads = UsesRunningPads(dialog);
  source.owner = dialog.Window();
  const bool ok = qeRunningAppImport::ExtractDesign(source, path);
  // The extraction may replace the kind, and the import routes read it back from the row's process
  // to open the path.
  process->SetKind(source.kind);
  if (ok && !source.padsDesign.IsEmpty()) dialog.m_strLastPadsDesign = source.padsDesign;
  return ok;
}

void qeRunningAppHandler::ImportSelected(qeTranslatorOpenAppDlg& dialog) {
  if (m_frame == nullptr || !m_frame->HasMainWindow()) return;
  if (dialog.m_bEmbedded)
    XImportEmbedded(dialog);
  else
    XImportPopup(dialog);
}

// The mode is changed between the end of the old one and the beginning of the new one. Callers
// have already checked m_frame.
void qeRunningAppHandler::XEndFailedImport() {
  m_frame->EndToolMode();
  m_frame->SetToolMode(0);
  m_frame->BeginToolMode();
  qeMsgReport(QE_REPORT_STATUS | QE_LEVEL_MESSAGE, "QEMSG_PCBPARSER_READY");
}

// Ranges include both ends: (1,2) and (4,4) extract rows 1, 2 and 4. Nothing reaches the frame
// until all of them have succeeded.
void qeRunningAppHandler::XImportEmbedded(qeTranslatorOpenAppDlg& dialog) {
  std::vector<stRunningAppImportPath> list;
  for (const auto& [first, last] : dialog.GetSelectedRanges()) {
    for (int32_t row = first; row <= last; ++row) {
      if (row < 0) continue;
      qeString path;
      bool ok = false;
      {
        // The inner scope ends the wait cursor before the message box below can appear.
        qeWaitCursor wait(dialog.GetFrame());
        ok = ExtractGuarded(dialog, row, path);
      }
      if (!ok) {
        // Nothing of the selection opens: the user chooses again from a
        // fresh list.
        XEndFailedImport();
        plat::ui::MessageBox(dialog.Window(), "Can not found running application.", kCaption, plat::ui::BoxButtons::Ok,
                             plat::ui::BoxIcon::Warning);
        // The row numbers still to be walked belong to the old list, so the loop must not go on
        // after this refresh.
        dialog.FindRunningApplications();
        return;
      }
      const int32_t kind = dialog.GetRowProcess(row)->GetKind();
      list.push_back({path, PadsDesignOf(dialog, kind), kind});
    }
  }
  if (!list.empty()) m_frame->PostOpenList(std::move(list));
}

void qeRunningAppHandler::XImportPopup(qeTranslatorOpenAppDlg& dialog) {
  m_frame->SetBatchOpen(true);
  bool going = true;
  for (const auto& [first, last] : dialog.GetSelectedRanges()) {
    for (int32_t row = first; going && row <= last; ++row) {
      if (row < 0) continue;
      // With the single range 2 to 4, rows 2 and 3 open with the batch flag on and row 4 with it
      // off.
      if (row == last) m_frame->SetBatchOpen(false);
      going = ImportRow(dialog, row);
      if (going) m_frame->WaitWhileLoading();
    }
    if (!going) break;
  }
  // A stopped import must not leave the frame without its busy window.
  m_frame->SetBatchOpen(false);
}

bool qeRunningAppHandler::ImportRow(qeTranslatorOpenAppDlg& dialog, int32_t row) {
  if (m_frame == nullptr) return false;
  m_frame->EndToolMode();
  // The mode flips: importing becomes 0, and any other mode becomes importing.
  m_frame->SetToolMode(m_frame->GetToolMode() == qeRunningAppImportFrame::kModeImporting
                           ? 0
                           : qeRunningAppImportFrame::kModeImporting);
  m_frame->BeginToolMode();
  // The result is ignored because a row of another tool just leaves the link as it was. A failed
  // extraction below does not undo a new link.
  if (dialog.IsCrossProbeCheckEnabled() && dialog.GetCrossProbeCheck() == 1) LinkPadsCrossProbe(dialog, row);
  qeString path;
  if (!ExtractGuarded(dialog, row, path)) {
    XEndFailedImport();
    return false;
  }
  const int32_t kind = dialog.GetRowProcess(row)->GetKind();
  m_frame->OpenDocument(path, kind, PadsDesignOf(dialog, kind));
  return true;
}

bool qeRunningAppHandler::UpdatePartsToPads(qeTranslatorOpenAppDlg& dialog, int32_t row) {
  if (!XIsPadsRow(dialog, row)) return false;
  const std::string question = static_cast<const char*>(qeMsgLookup("QEMSG_QED_CHECK_UPDATEPART_TOPADS"));
  const int32_t answer = plat::ui::MessageBox(dialog.Window(), question, kCaption, plat::ui::BoxButtons::YesNo,
                                              plat::ui::BoxIcon::Question);
  // Only an explicit No skips the writing; any other answer goes on to it.
  if (answer == plat::ui::kIdNo) return true;
  const qeString path(dialog.m_vecFile.GetAt(row).GetNativePath().c_str());
  qePadsLayoutExchange exchange(dialog.m_pBoard, UsesRunningPads(dialog));
  exchange.UpdateComponents(path);
  exchange.UpdateLabels(path);
  return true;
}

bool qeRunningAppHandler::LinkPadsCrossProbe(qeTranslatorOpenAppDlg& dialog, int32_t row) {
  if (!XIsPadsRow(dialog, row)) return false;
  dialog.m_strCrossProbeLink = dialog.m_vecFile.GetAt(row).GetNativePath().c_str();
  // An empty path on a PADS row clears the earlier link and gives false.
  return !dialog.m_strCrossProbeLink.IsEmpty();
}

bool qeRunningAppHandler::CrossProbeToPads(qeTranslatorOpenAppDlg& dialog, qePCBView* view) {
  // The flags are read at each call, so a refresh made after linking counts.
  return qePadsLayoutExchange::CrossProbeToPads(dialog.m_strCrossProbeLink, UsesRunningPads(dialog), view);
}

bool qeRunningAppHandler::SendDisplayToPads(qeTranslatorOpenAppDlg& dialog, qePCBView* view) {
  return qePadsLayoutExchange::SendDisplayToPads(dialog.m_strCrossProbeLink, UsesRunningPads(dialog), view);
}

}  // namespace qeLibrary
