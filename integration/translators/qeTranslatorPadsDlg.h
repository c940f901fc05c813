// qeTranslatorPadsDlg: "Translate to PADS Layout". Exports the design as a
// PADS ASCII file (".asc") or, through a running PADS Layout, as a PADS
// Layout design (".pcb"): the ASCII file is written, imported and saved
// under the chosen path. The class also carries the saved-file box the
// other translators and the report panes use.
#pragma once

#include "integration/translators/qeTranslatorDlgBase.h"

namespace qeLibrary {

class qeTranslatorPadsDlg : public qeTranslatorDlgBase {
 public:
  static constexpr int32_t IDD = 1382;
  static constexpr int32_t IDC_OUTPUT_LABEL = 1208, IDC_OUTPUT = 1572, IDC_BROWSE = 1569, IDC_OPTIONS_LABEL = 1568,
                           IDC_OVERWRITE = 1573, IDC_VERSION_LABEL = 1571, IDC_VERSION = 1440,
                           IDC_FORMAT_LABEL = 1580, IDC_FORMAT = 1442, IDC_WIDTH_LABEL = 1576, IDC_WIDTH = 1441,
                           IDC_WIDTH_UNIT = 1577, IDC_NOTE1 = 1578, IDC_NOTE2 = 1579, IDC_NOTE_ICON = 1781,
                           IDC_SEPARATOR = 1367, IDC_TRANSLATE = 1574, IDC_CANCEL = 1575, IDC_HELP = 1570;
  // The picture beside the width note (the warning sign).
  static constexpr int32_t kNoteIconBitmap = 447;

  explicit qeTranslatorPadsDlg(int32_t designKind = 0);

  bool OnInitDialog() override;
  void OnBrowse() override;
  void OnTranslate() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  // The format list changed: the output's ending follows it.
  void OnFormatChanged();
  // The format list shows "ASCII File (.asc)" (case ignored).
  bool IsAsciiFormat() const;

  // The saved-file box (see qeShowSavedMessage).
  void ShowSavedMessage(const std::string& text, const std::string& file) { qeShowSavedMessage(text, file); }

  static std::string DefaultOutput(const stTranslatorSource& source);
  static plat::ui::DialogTemplate MakeTemplate();
};

}  // namespace qeLibrary
