// What the running-application dialog's OK does with the chosen rows: opens
// their designs in the viewer (import mode), writes the viewer's placement
// into PADS Layout (export mode) or links cross-probing to a PADS Layout
// design (cross-probing mode). The main frame also reaches PADS Layout
// through here while the dialog holds a link.
#pragma once

#include <cstdint>

#include "foundation/qeString.h"
#include "integration/runningapps/qeRunningAppActions.h"
#include "integration/runningapps/qeRunningAppImportFrame.h"

namespace qeLibrary {

class qePCBView;
class qeTranslatorOpenAppDlg;

class qeRunningAppHandler : public qeRunningAppActions {
 public:
  // `frame` (not owned; null: nothing is imported).
  explicit qeRunningAppHandler(qeRunningAppImportFrame* frame = nullptr) : m_frame(frame) {}
  void SetFrame(qeRunningAppImportFrame* frame) { m_frame = frame; }

  // The embedded panel extracts every selected row first and hands the
  // frame one list; the first failure drops the list, says so in a box and
  // refreshes. The popup opens row after row and stops at the first
  // failure with the status line "Ready" and no box.
  void ImportSelected(qeTranslatorOpenAppDlg& dialog) override;
  // Asks "Do you want to update parts to PADS?", then writes components
  // and labels unless the answer is No. False only for a row that is no
  // PADS Layout row.
  bool UpdatePartsToPads(qeTranslatorOpenAppDlg& dialog, int32_t row) override;
  // The row's PADS Layout design becomes the dialog's cross-probe link;
  // false (the link unchanged) for a row that is no PADS Layout row.
  bool LinkPadsCrossProbe(qeTranslatorOpenAppDlg& dialog, int32_t row) override;

  // The popup's import of one row: extracts it and has the frame open it.
  // False when the extraction failed (the frame's mode is back to 0).
  bool ImportRow(qeTranslatorOpenAppDlg& dialog, int32_t row);
  // The path to open for the row; the row's kind is its opening kind
  // afterwards. False for a bad row or a failed extraction.
  static bool ExtractDesign(qeTranslatorOpenAppDlg& dialog, int32_t row, qeString& path);

  // The frame's calls while the dialog holds a link: PADS Layout shows
  // what `view` shows, or takes its visibility. False when the link should
  // be dropped.
  static bool CrossProbeToPads(qeTranslatorOpenAppDlg& dialog, qePCBView* view);
  static bool SendDisplayToPads(qeTranslatorOpenAppDlg& dialog, qePCBView* view);

 private:
  void XImportEmbedded(qeTranslatorOpenAppDlg& dialog);
  void XImportPopup(qeTranslatorOpenAppDlg& dialog);
  // Select mode again and "Ready" in the status line.
  void XEndFailedImport();
  static bool XIsPadsRow(const qeTranslatorOpenAppDlg& dialog, int32_t row);

  qeRunningAppImportFrame* m_frame;
};

}  // namespace qeLibrary
