// qeTranslatorBSDlg: "Translate to Board Station Layout". The user picks
// the output folder; the worker exports the design folder there and has
// BoardStation load it through "qed2pcb.sh", or, when BoardStation is
// missing or gives no load log in time, packs it with a readme into a tar
// archive beside the folder.
#pragma once

#include "integration/translators/qeTranslatorDlgBase.h"

namespace qeLibrary {

class qeTranslatorBSDlg : public qeTranslatorDlgBase {
 public:
  static constexpr int32_t IDD = 1384;
  static constexpr int32_t IDC_LOCATION_LABEL = 1595, IDC_LOCATION = 1596, IDC_BROWSE = 1597,
                           IDC_OPTIONS_LABEL = 1600, IDC_OVERWRITE = 1601, IDC_SEPARATOR = 1602,
                           IDC_TRANSLATE = 1603, IDC_CANCEL = 1604, IDC_HELP = 1605;

  explicit qeTranslatorBSDlg(int32_t designKind = 0);

  bool OnInitDialog() override;
  void OnBrowse() override;
  void OnTranslate() override;

  // The folder the dialog proposes (empty when its parent does not exist).
  static std::string DefaultFolder(const stTranslatorSource& source);
  static plat::ui::DialogTemplate MakeTemplate();
};

}  // namespace qeLibrary
