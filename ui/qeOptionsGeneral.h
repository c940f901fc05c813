// qeSetupGeneralDlg: the General page of the options frame. It shows and
// edits the general options of the main frame's settings object: the start
// page, cross-probing, automatic selection, the cursor style, the design
// unit (shown, not changed), the snap direction and two pop-up messages.
// Every change goes into the bound settings at once; the options frame's
// Cancel puts back the values of its last show.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "foundation/qeEnvironmentINI.h"
#include "ui/qeOptionsPage.h"

namespace qeLibrary {

class qeSetupGeneralDlg : public qeOptionsPage {
 public:
  static constexpr int32_t kTemplateId = 346;
  static constexpr int32_t kPictureId = 1874, kHeaderId = 1371, kGeneralTitleId = 1355, kNoStartPageId = 1357,
                           kCrossProbeId = 1358, kAutoSelectId = 1779, kCursorLabelId = 1360, kCursorId = 1367,
                           kDesignTitleId = 1364, kUnitLabelId = 1366, kUnitId = 1368, kSnapLabelId = 1370,
                           kSnapId = 1369, kPopupTitleId = 1380, kTipId = 1044, kSnapshotId = 1045;
  // The cross-probe flags bit this page switches.
  static constexpr uint32_t kCrossProbeOn = 0x2;

  explicit qeSetupGeneralDlg(qeViewFrame* frame);

  // The settings the page edits (not owned; null: the page changes nothing).
  void Bind(qeEnvironmentINI* settings) { m_settings = settings; }
  qeEnvironmentINI* GetSettings() const { return m_settings; }
  // Shows the bound settings' values; a stored index outside its list
  // leaves the list without a selection.
  void LoadFromSettings();
  void SetFonts(const plat::ui::Font& font) { SetPageFont(font); }

  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;

 private:
  void OnCheck(int32_t id);
  void OnList(int32_t id);

  qeEnvironmentINI* m_settings = nullptr;
};

}  // namespace qeLibrary
