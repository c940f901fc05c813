// One element of the frame's status bar. The bar sits on the ribbon's
// background picture, so an element paints no background of its own and
// draws its text in white.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/qeStatusTexts.h"
#include "foundation/qeString.h"
#include "platform/ui/panes.h"

namespace qeLibrary {

class qeCadPcb;
class qeObjCad;

class qeRibbonStatusBarPane {
 public:
  static constexpr uint32_t TEXT_COLOUR = 0xFFFFFF;

  // Binds the element `id` of `bar` and tells the bar how to paint it.
  qeRibbonStatusBarPane(plat::ui::StatusBar& bar, int32_t id);

  int32_t Id() const { return m_id; }
  // The background fill: paints nothing and answers the text colour.
  uint32_t OnFillBackground() const { return TEXT_COLOUR; }

  void SetText(const std::string& text);
  std::string Text() const { return m_bar.ElementText(m_id); }

  // The object's text; empty for null.
  void ShowObjectInfo(const qeObjCad* object, int conductorCount, const qeStatusLayerMap& map = {},
                      const qeCadPcb* board = nullptr);
  // Nothing for null, "Ready" for an empty list, the object's text for one,
  // the summed segment length or the object count for several.
  void ShowSelectionInfo(const std::vector<const qeObjCad*>* list, int conductorCount,
                         const qeStatusLayerMap& map = {});
  // The unit's name, also as the tooltip.
  void ShowUnit(int unit);
  void ShowCoordinate(double x, double y);
  void ShowGrid(double x, double y);

 private:
  plat::ui::StatusBar& m_bar;
  int32_t m_id;
};

}  // namespace qeLibrary
