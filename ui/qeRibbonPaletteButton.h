// qeRibbonPaletteButton: the ribbon gallery (command 117) of the layers of
// the active board, or the sheets of the active schematic, as numbered
// 30 x 30 squares drawn here. A board's icon is a conductor layer of the
// view's stack-up (switched-off layers left out), numbered as the stack-up
// numbers it and coloured when the layer shows; a click makes the layer
// active (active-layer view) or switches its visibility. A schematic's
// icon is a sheet, the current one red; a click shows that sheet.
//
// The main frame owns one gallery per ribbon category that carries it,
// binds them to the active view and refills them through
// qeUpdateLayerPalettes. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/widget.h"

namespace qeLibrary {

class qeDisplayDB;
class qePCBView;
class qeViewFrame;

class qeRibbonPaletteButton {
 public:
  static constexpr int32_t kCommandId = 117;
  static constexpr int32_t kIconSize = 30;

  // The gallery of command 117 in one category of the ribbon.
  qeRibbonPaletteButton(plat::ui::Ribbon* ribbon, int32_t category, qeViewFrame* frame = nullptr);
  ~qeRibbonPaletteButton();

  // Rebuilds the icons from the bound view. True when the number of icons
  // is unchanged (the pictures changed in place), false when it changed
  // (the ribbon lays itself out again).
  bool FillPalette();
  // Marks the icon of the active layer or current sheet as selected.
  void SelectCurrent();
  // A click on icon `index`: clears the preview layer, then acts on the
  // active view (layer or sheet), refills the galleries and refreshes the
  // display panes.
  void OnItemClicked(int32_t index);

  // The layer id of each icon of a board, in icon order.
  const std::vector<uint32_t>& GetLayers() const { return m_layers; }
  int32_t GetItemCount() const { return m_nItems; }
  // The icon's text (its number as "%d") and picture.
  std::string GetItemText(int32_t index) const;
  const plat::ui::Bitmap* GetItemPicture(int32_t index) const;

  // The icon picture: a grey frame, a white ring, the inner square in
  // `fill` and the number in `ink`, centred.
  static plat::ui::Bitmap DrawIcon(const std::string& number, uint32_t fill, uint32_t ink,
                                   plat::TextEngine& engine);
  // The text engine icons are drawn with (DejaVu Sans Bold until set).
  void SetTextEngine(std::unique_ptr<plat::TextEngine> engine) { m_engine = std::move(engine); }

  // Bound by the frame; not owned.
  qeDisplayDB* m_pDisplay = nullptr;
  qePCBView* m_pView = nullptr;
  // The frame's refill of all its galleries after a click (empty: this
  // one alone).
  std::function<void()> m_refillAll;

 private:
  plat::ui::RibbonElement* XElement() const;
  void XRenamePanel(const char* from, const char* to);
  plat::TextEngine& XEngine();

  plat::ui::Ribbon* m_ribbon;
  int32_t m_category;
  qeViewFrame* m_frame;
  std::vector<uint32_t> m_layers;
  int32_t m_nItems = 0;
  std::unique_ptr<plat::TextEngine> m_engine;
};

// The frame's binding of its galleries to the active view (null: none):
// each gallery takes the view and its display settings and refills; when a
// fill changed the number of icons, `relayout` runs once; then every
// gallery marks its current icon. Answers whether a relayout ran.
bool qeUpdateLayerPalettes(const std::vector<qeRibbonPaletteButton*>& galleries, qePCBView* view,
                           const std::function<void()>& relayout);

}  // namespace qeLibrary
