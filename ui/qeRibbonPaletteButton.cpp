/*
 * Fills a ribbon palette with small numbered pictures, one for each board layer or schematic
 * sheet, and applies clicks on them to the active view. FillPalette collects the entries, draws
 * them and hands texts and pictures to the ribbon, keeping the layer ids in m_layers in the same
 * order. SelectCurrent uses that order to mark the active layer, while a click is decoded from the
 * entry's text. qeUpdateLayerPalettes sets the view and display that the other methods depend on,
 * so it has to run before a palette can fill.
 */
#include "ui/qeRibbonPaletteButton.h"

#include <algorithm>
#include <cctype>

#include "geometry/qeColor.h"
#include "model/qePcbLayer.h"
#include "model/qeSchematic.h"
#include "platform/graphics.h"
#include "render/qeDisplayDB.h"
#include "view/qeEventManager.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr uint32_t kFrameGrey = 0xC6C6C6;  // RGB(198, 198, 198)
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr uint32_t kCurrentSheet = 0xD81920;  // RGB(216, 25, 32)
constexpr uint32_t kBottom = 4094;
constexpr int32_t kPlainIcons = 4;
// Every display layer but the general pseudo-layer's class: a layer's own
// colour (object class -1).
constexpr uint32_t kLayerColourClass = 0xFFFFFFFFu;

// The lengths are compared first, because std::equal reads as many characters from the second
// string as the first one has. Both sides are folded in the comparison, and the cast keeps
// negative char values away from tolower.
bool SameNoCase(const std::string& a, const char* b) {
  const std::string lower = b;
  return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Rows are stored bottom-up, so y = 0 lands in the last row of the buffer. Bytes go in as blue,
// green, red: 0xD81920 is written as 0x20, 0x19, 0xD8. The fourth byte is left alone.
void FillSquare(plat::ui::Bitmap& b, int32_t inset, uint32_t rgb) {
  for (int32_t y = inset; y < b.height - inset; ++y)
    for (int32_t x = inset; x < b.width - inset; ++x) {
      uint8_t* p = &b.pixels[(static_cast<size_t>(b.height - 1 - y) * static_cast<size_t>(b.width) +
                              static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
    }
}

struct Icon {
  std::string shown;  // the number the picture shows
  int32_t number;     // the icon's text
  uint32_t fill, ink;
};

}  // namespace

qeRibbonPaletteButton::qeRibbonPaletteButton(plat::ui::Ribbon* ribbon, int32_t category, qeViewFrame* frame)
    : m_ribbon(ribbon), m_category(category), m_frame(frame) {}

qeRibbonPaletteButton::~qeRibbonPaletteButton() = default;

// Looked up at each use and not stored, so callers must expect null when the ribbon has no such
// element.
plat::ui::RibbonElement* qeRibbonPaletteButton::XElement() const {
  return m_ribbon != nullptr ? m_ribbon->ElementIn(m_category, kCommandId) : nullptr;
}

plat::TextEngine& qeRibbonPaletteButton::XEngine() {
  // The numbers are bold, so they read on the small squares of every colour.
  if (!m_engine) m_engine = plat::CreateStyledTextEngine(true, false);
  // Used when no styled engine can be created. The engine is made on first use and then shared by
  // all icons of this button.
  if (!m_engine) m_engine = plat::CreateFixedTextEngine();
  return *m_engine;
}

plat::ui::Bitmap qeRibbonPaletteButton::DrawIcon(const std::string& number, uint32_t fill, uint32_t ink,
                                                 plat::TextEngine& engine) {
  plat::ui::Bitmap b;
  b.width = b.height = kIconSize;
  b.pixels.assign(static_cast<size_t>(kIconSize * kIconSize * 4), 0);
  // Each square covers the middle of the one before, leaving a grey edge and a white ring, each
  // one pixel wide, around the fill.
  FillSquare(b, 0, kFrameGrey);
  FillSquare(b, 1, kWhite);
  FillSquare(b, 2, fill);
  plat::Graphics g(plat::TextSurface{b.pixels.data(), b.width, b.height, true}, &engine);
  // "Segoe UI" at 24 pixels (18 points at 96 dpi).
  g.SetFont("Segoe UI", 18);
  g.DrawString(number, kIconSize / 2.0, kIconSize / 2.0, plat::StringAlign::Centre, plat::StringAlign::Centre,
               static_cast<uint8_t>(ink >> 16), static_cast<uint8_t>(ink >> 8), static_cast<uint8_t>(ink));
  return b;
}

void qeRibbonPaletteButton::XRenamePanel(const char* from, const char* to) {
  if (m_ribbon == nullptr || m_category < 0 || m_category >= m_ribbon->CategoryCount()) return;
  const auto& panels = m_ribbon->Category(m_category).panels;
  // Renames the first panel that matches and stops. When the panel already has the other name
  // nothing matches and nothing happens, so this can run on every fill.
  for (size_t p = 0; p < panels.size(); ++p)
    if (SameNoCase(panels[p].name, from)) {
      m_ribbon->SetPanelName(m_category, static_cast<int32_t>(p), to);
      return;
    }
}

// Returns true if the number of entries is the same as after the last fill, or if there was
// nothing to fill. False tells the caller that the ribbon needs a new layout.
bool qeRibbonPaletteButton::FillPalette() {
  if (m_pView == nullptr || XElement() == nullptr) return true;
  std::vector<Icon> icons;
  std::vector<uint32_t> layers;
  auto plain = [&] {
    for (int32_t i = 1; i <= kPlainIcons; ++i) {
      icons.push_back({std::to_string(i), i, kWhite, kBlack});
      layers.push_back(static_cast<uint32_t>(i));
    }
  };
  if (m_pView->GetSchematic() != nullptr && m_pView->GetBoardPtr() == nullptr) {
    XRenamePanel("Layer", "Schematic");
    if (m_pDisplay != nullptr) {
      const int32_t sheets = m_pDisplay->GetSheetCount();
      for (int32_t i = 1; i <= sheets; ++i) {
        const bool current = i == m_pDisplay->GetActiveSheet();
        icons.push_back({std::to_string(i), i, current ? kCurrentSheet : kWhite, current ? kWhite : kBlack});
      }
    } else {
      plain();
    }
    // Sheets have no layer ids, and plain() may just have added some; SelectCurrent finds a sheet
    // by its text instead.
    layers.clear();
  } else {
    XRenamePanel("Schematic", "Layer");
    const qeLayerStackupDB* stackup = qeStackupOf(*m_pView);
    if (m_pDisplay != nullptr && stackup != nullptr) {
      const bool activeOnly = m_pDisplay->IsActiveLayerOnly();
      for (const qePcbLayer* layer : stackup->GetStackList()) {
        const uint32_t t = static_cast<uint32_t>(layer->GetLayer());
        // Ids with any of the top four bits set, excluded layers and id 0 get no entry.
        if ((t >> 28) != 0 || layer->IsExcluded() || t == 0) continue;
        bool shown = m_pDisplay->IsLayerVisible(t);
        // When only the active layer is shown, switched-off layers are left out and the active one
        // alone is coloured. Otherwise hidden layers stay in the palette as white squares.
        if (activeOnly) {
          if (!m_pDisplay->GetLayerVisible(t)) continue;
          shown = static_cast<int32_t>(t) == m_pDisplay->GetActiveLayer();
        }
        const int32_t mapped = stackup->GetMappedLayer(t);
        // A mapped number of 0 means there is none, so the layer's own id is used.
        const int32_t number = mapped != 0 ? mapped : static_cast<int32_t>(t);
        // Number 4094 is pictured as the layer count, so on a four-layer board the icon reads 4.
        // The entry's text stays 4094, because OnItemClicked reads the number back from it.
        const int32_t pictured = number == static_cast<int32_t>(kBottom) ? m_pDisplay->GetLayerCount() : number;
        uint32_t fill = kWhite, ink = kBlack;
        if (shown) {
          qeColor colour;
          m_pDisplay->GetColor(t, kLayerColourClass, colour);
          fill = static_cast<uint32_t>(colour.GetRed()) << 16 | static_cast<uint32_t>(colour.GetGreen()) << 8 |
                 static_cast<uint32_t>(colour.GetBlue());
          // Keeps the number readable on the fill: luminance 200 gives black ink, 60 gives white.
          ink = colour.GetLuminance() > 127 ? kBlack : kWhite;
        }
        icons.push_back({std::to_string(pictured), number, fill, ink});
        layers.push_back(t);
      }
    } else {
      plain();
    }
  }
  std::vector<std::string> texts;
  std::vector<plat::ui::Bitmap> pictures;
  for (const Icon& icon : icons) {
    texts.push_back(std::to_string(icon.number));
    pictures.push_back(DrawIcon(icon.shown, icon.fill, icon.ink, XEngine()));
  }
  // Compared before m_nItems takes the new count below.
  const bool sameCount = static_cast<int32_t>(icons.size()) == m_nItems;
  m_layers = std::move(layers);
  m_nItems = static_cast<int32_t>(icons.size());
  m_ribbon->SetPaletteEntries(m_category, kCommandId, texts, pictures);
  return sameCount;
}

void qeRibbonPaletteButton::SelectCurrent() {
  plat::ui::RibbonElement* e = XElement();
  if (m_pView == nullptr || m_pDisplay == nullptr || e == nullptr) return;
  int32_t index = -1;
  if (m_pView->GetSchematic() != nullptr && m_pView->GetBoardPtr() == nullptr) {
    const std::string current = std::to_string(m_pDisplay->GetActiveSheet());
    for (size_t i = 0; i < e->items.size() && index < 0; ++i)
      if (e->items[i] == current) index = static_cast<int32_t>(i);
  } else {
    const auto it = std::find(m_layers.begin(), m_layers.end(), static_cast<uint32_t>(m_pDisplay->GetActiveLayer()));
    if (it != m_layers.end()) index = static_cast<int32_t>(it - m_layers.begin());
  }
  // If the active sheet or layer has no entry, the first one is selected.
  m_ribbon->SetPaletteSelection(m_category, kCommandId, index < 0 ? 0 : index);
}

std::string qeRibbonPaletteButton::GetItemText(int32_t index) const {
  const plat::ui::RibbonElement* e = XElement();
  if (e == nullptr || index < 0 || index >= static_cast<int32_t>(e->items.size())) return {};
  return e->items[static_cast<size_t>(index)];
}

// The pointer leads into the element's own list, so it must not be kept across a refill.
const plat::ui::Bitmap* qeRibbonPaletteButton::GetItemPicture(int32_t index) const {
  const plat::ui::RibbonElement* e = XElement();
  if (e == nullptr || index < 0 || index >= static_cast<int32_t>(e->pictures.size())) return nullptr;
  return &e->pictures[static_cast<size_t>(index)];
}

void qeRibbonPaletteButton::OnItemClicked(int32_t index) {
  if (m_frame == nullptr) return;
  if (m_pDisplay != nullptr) {
    m_pDisplay->SetPreviewLayer(-1);
    m_pDisplay->UpdateVisibleObjects();
  }
  qePCBView* active = m_frame->GetActiveDesignView();
  if (active == nullptr) return;
  // Read before the palette is refilled, which may put another text at this index.
  const std::string text = GetItemText(index);
  int32_t n = 0;
  // Only leading digits count, and an empty text gives 0.
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  qeDisplayDB& display = active->GetDisplay();
  if (active->GetSchematic() != nullptr && active->GetBoardPtr() == nullptr) {
    display.SetActiveSheet(n);
    active->UpdateTitle();
    qeEventManager().ShowSheet(active->GetSchematic()->FindSheet(n), m_frame);
  } else {
    // Turns the entry's number back into a layer id. A result of 0 means no layer was found, and
    // the number itself is then used as the id.
    if (m_pView != nullptr)
      if (const qeLayerStackupDB* stackup = qeStackupOf(*m_pView))
        if (const uint32_t id = stackup->GetLayerOfNumber(static_cast<uint32_t>(n)); id != 0)
          n = static_cast<int32_t>(id);
    // In the all-layer view a click shows or hides the layer; otherwise it makes the layer active.
    if (display.IsAllLayerView()) {
      display.ToggleLayerVisible(static_cast<uint32_t>(n));
    } else {
      display.SetActiveLayer(n);
      display.UpdateVisibleObjects();
    }
  }
  if (m_refillAll) {
    m_refillAll();
  } else {
    FillPalette();
  }
  // Done after the refill, so the clicked entry ends up selected whatever the refill did to the
  // selection.
  m_ribbon->SetPaletteSelection(m_category, kCommandId, index);
  m_frame->UpdateDisplayPanes(-9);
  active->Redraw();
}

bool qeUpdateLayerPalettes(const std::vector<qeRibbonPaletteButton*>& galleries, qePCBView* view,
                           const std::function<void()>& relayout) {
  bool same = true;
  for (qeRibbonPaletteButton* g : galleries) {
    g->m_pView = view;
    g->m_pDisplay = view != nullptr ? &view->GetDisplay() : nullptr;
    // Each palette is filled even after one has reported a change. With a null view FillPalette
    // returns at once and the old entries stay.
    if (!g->FillPalette()) same = false;
  }
  // One layout serves all the palettes, and it runs before the current entries are selected.
  if (!same && relayout) relayout();
  for (qeRibbonPaletteButton* g : galleries) g->SelectCurrent();
  return !same;
}

}  // namespace qeLibrary
