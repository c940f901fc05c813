// qeReferenceOptimizerDlg: the modal "Reference Optimizer" dialog of the
// Auto Ref.Des command. It asks for the text height and stroke width the
// reference labels of the board's placed parts get, in the board's unit,
// and for the "View Operation" switch.
//
// OK closes only on numbers that are zero or above (the optimiser keeps a
// label's own value for 0); text that is no number, a negative or an
// endless value keeps the dialog open with the kit's message. Cancel
// changes nothing.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "platform/ui/dialog.h"

namespace qeLibrary {

class qeReferenceOptimizerDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 284;
  static constexpr int32_t kHeightLabelId = 1508, kHeightId = 1324, kStrokeLabelId = 1509, kStrokeId = 1510,
                           kViewOperationId = 1295;

  explicit qeReferenceOptimizerDlg(plat::ui::Widget* owner = nullptr);

  bool OnInitDialog() override;
  void DoDataExchange(plat::ui::DataExchange& dx) override;

  // The defaults the command opens with: a height of 1.27 mm and a stroke
  // width of 0.254 mm in the board's unit, rounded to six decimals.
  static void DefaultDistances(int unit, double& height, double& strokeWidth);

  static plat::ui::DialogTemplate MakeTemplate();

  double m_dHeight = 0;
  double m_dStrokeWidth = 0;
  int32_t m_nViewOperation = 0;
  const plat::ui::Font* m_pFont = nullptr;
};

}  // namespace qeLibrary
