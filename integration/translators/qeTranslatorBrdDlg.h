// qeTranslatorBrdDlg: "Translate to Allegro PCB Designer". The user picks
// the ".brd" path; the worker exports the board beside it and starts
// Allegro PCB Editor in that folder, or, without Allegro, packs the export
// with a readme into a ZIP archive beside the board path.
#pragma once

#include "integration/translators/qeTranslatorDlgBase.h"

namespace qeLibrary {

class qeTranslatorBrdDlg : public qeTranslatorDlgBase {
 public:
  static constexpr int32_t IDD = 1383;
  static constexpr int32_t IDC_LOCATION_LABEL = 1577, IDC_LOCATION = 1578, IDC_BROWSE = 1579,
                           IDC_OPTIONS_LABEL = 1580, IDC_OVERWRITE = 1581, IDC_VOID_DATA = 1585,
                           IDC_SEPARATOR = 1366, IDC_TRANSLATE = 1582, IDC_CANCEL = 1583, IDC_HELP = 1584;

  // The argument (the design-kind code) is not used.
  explicit qeTranslatorBrdDlg(int32_t designKind = 0);

  bool OnInitDialog() override;
  void OnShowWindow(bool shown) override;
  void OnBrowse() override;
  void OnTranslate() override;

  // The location the dialog proposes for the source (empty when its folder
  // does not exist).
  static std::string DefaultBoardPath(const stTranslatorSource& source);
  static plat::ui::DialogTemplate MakeTemplate();
};

}  // namespace qeLibrary
