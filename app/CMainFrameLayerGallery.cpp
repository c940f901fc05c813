// The ribbon's layer galleries: one per category whose Layer panel carries
// command 117, each showing the active board's layers (or the schematic's
// sheets) as numbered icons. A click acts through the gallery of the
// category on show.
#include "app/qeProgramFrameParts.h"
#include "ui/qeRibbonPaletteButton.h"

namespace qeLibrary {

void qeProgramFrameParts::UpdateLayerPalettes() {
  plat::ui::Ribbon* ribbon = m_frame.GetRibbonBar();
  if (ribbon == nullptr) return;
  if (m_layerGalleries.empty()) {
    for (int32_t c = 0; c < ribbon->CategoryCount(); ++c)
      if (ribbon->ElementIn(c, qeRibbonPaletteButton::kCommandId) != nullptr)
        m_layerGalleries.push_back(std::make_unique<qeRibbonPaletteButton>(ribbon, c, &m_frame));
    if (m_layerGalleries.empty()) return;
    for (auto& gallery : m_layerGalleries) gallery->m_refillAll = [this] { UpdateLayerPalettes(); };
    m_frame.OnCommand(qeRibbonPaletteButton::kCommandId, [this] {
      plat::ui::Ribbon* bar = m_frame.GetRibbonBar();
      if (bar == nullptr || m_layerGalleries.empty()) return;
      // Every gallery lists the same icons: the one on show gives the index.
      plat::ui::RibbonElement* element = bar->ElementIn(bar->ActiveCategory(), qeRibbonPaletteButton::kCommandId);
      if (element == nullptr) element = bar->Element(qeRibbonPaletteButton::kCommandId);
      if (element != nullptr) m_layerGalleries.front()->OnItemClicked(element->selected);
    });
  }
  std::vector<qeRibbonPaletteButton*> all;
  for (auto& gallery : m_layerGalleries) all.push_back(gallery.get());
  qeUpdateLayerPalettes(all, m_frame.GetActiveDesignView(), {});
}

}  // namespace qeLibrary
