/*
 * Turns objects, selections, units and coordinates into text for one status bar element. The Show
 * methods end in SetText, which writes under the pane's id and then invalidates the bar. The bar
 * is held by reference and must outlive the pane.
 */
#include "app/qeRibbonStatusBarPane.h"

namespace qeLibrary {

qeRibbonStatusBarPane::qeRibbonStatusBarPane(plat::ui::StatusBar& bar, int32_t id) : m_bar(bar), m_id(id) {
  const std::string key = std::to_string(id);
  // The colour below repeats TEXT_COLOUR as text, so change both together.
  m_bar.SetProp("background." + key, "none");
  m_bar.SetProp("textcolour." + key, "0xFFFFFF");
}

void qeRibbonStatusBarPane::SetText(const std::string& text) {
  m_bar.SetElementText(m_id, text);
  m_bar.Invalidate();
}

void qeRibbonStatusBarPane::ShowObjectInfo(const qeObjCad* object, int conductorCount, const qeStatusLayerMap& map,
                                           const qeCadPcb* board) {
  SetText(static_cast<const char*>(qeStatusObjectText(object, conductorCount, map, board)));
}

void qeRibbonStatusBarPane::ShowSelectionInfo(const std::vector<const qeObjCad*>* list, int conductorCount,
                                              const qeStatusLayerMap& map) {
  // A null list leaves the standing text alone, unlike an empty one.
  if (!list) return;
  SetText(static_cast<const char*>(qeStatusSelectionText(*list, conductorCount, map)));
}

void qeRibbonStatusBarPane::ShowUnit(int unit) {
  static const char* const kUnits[] = {"MIL", "MM", "INCH", "CENTI", "TMIL", "MICRON", "MIL10", "TNANO"};
  // Units 0 to 7 index the table: 1 shows MM, while -1 or 8 shows BASIC.
  const char* text = unit >= 0 && unit < 8 ? kUnits[unit] : "BASIC";
  m_bar.SetProp("tooltip." + std::to_string(m_id), text);
  SetText(text);
}

void qeRibbonStatusBarPane::ShowCoordinate(double x, double y) {
  SetText(static_cast<const char*>(qeStatusFormat("QEMSG_STATUS_ABS_FF", x, y)));
}

void qeRibbonStatusBarPane::ShowGrid(double x, double y) {
  SetText(static_cast<const char*>(qeStatusFormat("QEMSG_STATUS_GRID_FF", x, y)));
}

}  // namespace qeLibrary
