/*
 * Helpers that the display dialog's pages share for their grids. Selections arrive as ranges of
 * display positions and leave as grid rows, a board's layers come out in listing order, and
 * pressing or scrolling a grid moves the focus to it.
 */
#include "ui/qeDisplayControlGrids.h"

#include <algorithm>
#include <map>
#include <string>

#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "ui/qeDisplayControlVisibilityDlg.h"

namespace qeLibrary {

std::vector<int32_t> qeSelectedGridRows(const qeCBCGPGridCtrl& grid) {
  std::vector<int32_t> indexes;
  // Ranges count positions in the displayed list, so they are clamped to it and turned into rows
  // last. Ranges 2-4 and 3-6 overlap; sort and unique leave 2 to 6 once each.
  const std::vector<int32_t>& shown = grid.DisplayRows();
  for (const plat::ui::GridRange& range : grid.SelectionRanges())
    for (int32_t i = std::max(0, range.top); i <= range.bottom && i < static_cast<int32_t>(shown.size()); ++i)
      indexes.push_back(i);
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::vector<int32_t> rows;
  rows.reserve(indexes.size());
  for (int32_t i : indexes) rows.push_back(shown[static_cast<size_t>(i)]);
  return rows;
}

std::vector<qePcbLayer*> qeListedLayers(const qeMgrLayer& layers) {
  std::vector<qePcbLayer*> listed;
  // Conductor layers go straight to the result; display layers wait here, sorted by key, until the
  // walk has seen every id.
  std::map<std::string, qePcbLayer*> displayLayers;
  for (auto it = layers.GetLayerIterator(); it.GetNode() != nullptr;) {
    const uint32_t id = it.GetKey();
    qePcbLayer* layer = it.GetNext();
    if (layer == nullptr) continue;
    if (id < 0x10000000) {
      if (!layer->IsExcluded()) listed.push_back(layer);
    } else if (id < 0x20000000) {
      displayLayers[qeDisplayControlVisibilityDlg::SortKey(static_cast<const char*>(layer->GetName()))] = layer;
    }
  }
  for (const auto& [key, layer] : displayLayers)
    if (!layer->IsExcluded()) listed.push_back(layer);
  return listed;
}

void qeFocusGridOnPress(qeCBCGPGridCtrl& grid) {
  qeCBCGPGridCtrl* self = &grid;
  grid.m_pfnOnLButtonDown = [self](void*, uint32_t, int32_t, int32_t, int32_t phase) {
    if (phase == 0) self->SetFocus();
  };
  auto focus = [self](void*, int32_t, int32_t, plat::ui::Widget*) {
    if (!self->HasFocus()) self->SetFocus();
  };
  grid.m_pfnOnVScroll = focus;
  grid.m_pfnOnHScroll = focus;
}

}  // namespace qeLibrary
