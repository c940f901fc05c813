/*
 * Builds the modal dialog from a template made in code and moves a height, a stroke width and a
 * switch between its controls and public members. The caller can fill those members before the
 * dialog opens, with DefaultDistances supplying the starting lengths. DoDataExchange then carries
 * values both ways and refuses bad numbers.
 */
#include "ui/qeReferenceOptimizerDlg.h"

#include <cmath>

#include "geometry/qeUnits.h"

namespace qeLibrary {

plat::ui::DialogTemplate qeReferenceOptimizerDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Reference Optimizer";
  t.rect = {0, 0, 302, 132};
  t.font = {"MS Shell Dlg", 8, false};
  t.items = {
      DialogItem{kHeightLabelId, ItemKind::Static, "Height : ", {12, 14, 112, 34}, 0},
      DialogItem{kHeightId, ItemKind::Edit, "", {118, 12, 290, 34}, 0},
      DialogItem{kStrokeLabelId, ItemKind::Static, "Stroke Width : ", {12, 44, 112, 64}, 0},
      DialogItem{kStrokeId, ItemKind::Edit, "", {118, 42, 290, 64}, 0},
      DialogItem{kViewOperationId, ItemKind::Check, "View Operation", {12, 74, 200, 94}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {130, 100, 205, 124}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {215, 100, 290, 124}, 0},
  };
  return t;
}

qeReferenceOptimizerDlg::qeReferenceOptimizerDlg(plat::ui::Widget* owner) : Dialog(MakeTemplate(), owner) {
  // A click on the switch reads all the controls into the members at once, without waiting for OK.
  OnCommand(kViewOperationId, [this] { UpdateData(true); });
}

bool qeReferenceOptimizerDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // With no font set the items keep the template's font.
  if (m_pFont != nullptr)
    for (int32_t id : {kHeightLabelId, kHeightId, kStrokeLabelId, kStrokeId, kViewOperationId, plat::ui::kIdOk,
                       plat::ui::kIdCancel})
      if (plat::ui::Widget* item = Item(id)) item->SetFont(*m_pFont);
  return true;
}

void qeReferenceOptimizerDlg::DoDataExchange(plat::ui::DataExchange& dx) {
  // A length is a finite number, 0 or more; anything else is refused with
  // the kit's number message on its own edit.
  const auto length = [&dx](int32_t id, double& value) {
    // The edit is read into a copy, so a refused entry such as -0.5 leaves the member at its
    // former value.
    double typed = value;
    dx.Text(id, typed);
    if (!dx.Saving() || dx.Failed()) return;
    if (!(std::isfinite(typed) && typed >= 0.0)) return dx.Fail(plat::ui::KitText("number"));
    value = typed;
  };
  length(kHeightId, m_dHeight);
  length(kStrokeId, m_dStrokeWidth);
  dx.Check(kViewOperationId, m_nViewOperation);
}

void qeReferenceOptimizerDlg::DefaultDistances(int unit, double& height, double& strokeWidth) {
  // Adding 0.5 before floor rounds to the nearest millionth. With a factor of 1/25.4 the results
  // are 0.05 and 0.01.
  const double factor = qeGetUnitFactor(QE_UNIT_MM, unit);
  const auto micro = [](double value) { return std::floor(value * 1000000.0 + 0.5) / 1000000.0; };
  height = micro(1.27 * factor);
  strokeWidth = micro(0.254 * factor);
}

}  // namespace qeLibrary
