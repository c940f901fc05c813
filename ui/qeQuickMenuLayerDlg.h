// The Layer page of the quick menu: qeQDisplayControlLayerDlg lists the
// active board's layers in a grid (active layer, visibility or toggle set,
// number, name, colour), carries the buttons around it (all on or off,
// previous and next active layer, reference layers, the stack-up, display
// and tiling shortcuts) and keeps the view's saved layer sets. Its host
// qeQuickMenuLayerDlg shows it under two tabs, "All Layer" and "Active
// Layer", which switch the view's display mode.
//
// The page edits the bound display settings in place and tells the frame
// through qeQuickMenuHost. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeString.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"

namespace qeLibrary {

class qeDisplayDB;
class qePCBView;
class qePcbLayer;

// What the quick menu asks of the main frame. Every call does nothing by
// default, so a test host records only what it cares about.
class qeQuickMenuHost {
 public:
  virtual ~qeQuickMenuHost() = default;
  virtual qePCBView* GetActiveView() { return nullptr; }
  // Bits: 0x01 display-control dialog, 0x04 layer page, 0x08 ribbon layer
  // palettes, 0x10 active-layer picker; -1 all.
  virtual void UpdateDisplayPanes(int bits) { (void)bits; }
  virtual void ToggleActiveLayerOnly(int bits) { (void)bits; }
  // A typed key for the key-in box of the view.
  virtual void ShowKeyIn(qePCBView& view, int32_t key) {
    (void)view;
    (void)key;
  }
  // A key-down for the active view's own handling (the page pane passes
  // keys on).
  virtual void SendKeyToView(int32_t key) { (void)key; }
  virtual int32_t CountOpenViews() { return 0; }
  virtual void ShowStackup() {}
  virtual void ShowDisplayControl(int32_t page) { (void)page; }
  virtual void ToggleTabView() {}
  // The ribbon's layer-set palettes list the view's sets again.
  virtual void FillLayerPalettes() {}
  // The page pane shown and activated (true) or hidden (false).
  virtual void ShowPagePane(bool show) { (void)show; }
  // The ribbon brings its Review category forward (a board's review page).
  virtual void ShowReviewCategory() {}
};

// Whether typed keys belong to the widget as text: an edit field, a combo
// box with an edit field, a grid cell being edited or one that typing
// starts to edit (the review list's comment).
bool qeIsTextField(const plat::ui::Widget* widget);

class qeQDisplayControlLayerDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 343;
  enum : int32_t {
    IDC_ANYTHING = 1060, IDC_NOTHING = 1061, IDC_PREV = 347, IDC_NEXT = 348, IDC_REFERENCE = 1143,
    IDC_REFERENCE_SIDE = 1440, IDC_REFERENCE_COUNT = 1146, IDC_SET_LABEL = 1151, IDC_SET_BOX = 1150,
    IDC_SET_SAVE = 1152, IDC_SET_DELETE = 1153, IDC_STACKUP = 1313, IDC_DISPLAY = 1316, IDC_VERTICAL = 1317,
    IDC_GROUP = 1149, IDC_VIEW_GUIDES = 1065, IDC_USED_ONLY = 1144, IDC_ACTIVE_CHECK = 1068, IDC_ALL_CHECK = 1069
  };
  // Grid columns.
  enum : int32_t { COL_ID = 0, COL_ACTIVE = 1, COL_CHECK = 2, COL_NUMBER = 3, COL_NAME = 4, COL_COLOR = 5 };
  static constexpr uint32_t kPhysicalGroup = 0, kLogicalGroup = 0x10000000;
  static constexpr const char* kLastView = "Last View";

  qeQDisplayControlLayerDlg();
  ~qeQDisplayControlLayerDlg() override;

  void SetHost(qeQuickMenuHost* host) { m_host = host; }
  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool OnIdle(int32_t count) override;

  // Binds the page to display settings (null: unbound, controls off).
  void Bind(qeDisplayDB* display);
  qeDisplayDB* GetDisplay() const { return m_pDisplay; }
  // Rebuilds every row of the grid from the active view.
  void FillLayerGrid();
  // Chooses the set of that name in the set box and applies it: the entry
  // of exactly that name, else the first that begins with it (letter case
  // ignored); nothing when none matches.
  void SelectLayerSet(const qeString& name);
  void SetPageFont(const plat::ui::Font& font);

  // A layer name's sort key: "TOP" becomes "!", else "BOTTOM" becomes "~"
  // (both without regard to case); every run of digits is padded with
  // zeros to five.
  static void MakeLayerSortKey(qeString& name);
  // Digits only (and at least one).
  static bool IsNumber(const std::string& text);

  // Handlers of the controls (also the tests' way in).
  void OnBtnAnything() { SetAllVisible(true); }
  void OnBtnNothing() { SetAllVisible(false); }
  void OnBtnPrev() { StepActiveLayer(false); }
  void OnBtnNext() { StepActiveLayer(true); }
  void OnViewWithReferenceLayer();
  void OnReferenceCountChanged();
  void OnReferenceSideChanged();
  void OnLayerSetEdited();
  void OnLayerSetChosen();
  void OnBtnSaveLayerSet();
  void OnBtnDeleteLayerSet();
  void OnBtnStackup();
  void OnUpdateVerticalView();

  // Grid callbacks.
  void OnGridLButtonDown(uint32_t flags, int32_t x, int32_t y, int32_t phase);
  void OnGridLButtonUp(uint32_t flags, int32_t x, int32_t y);
  void OnGridKeyDown(uint32_t key);
  void OnGridKeyUp(uint32_t key);
  void OnMappingEdited(int32_t row, int32_t col);

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  int32_t GetPhysicalGroup() const { return m_physicalGroup; }
  int32_t GetLogicalGroup() const { return m_logicalGroup; }
  // The layer of a grid row (column 0); 0 for a group or unknown row.
  uint32_t RowLayer(int32_t row) const;
  // The row of a layer (0 when it has none).
  int32_t FindLayerRow(uint32_t layer) const;
  bool IsClickOnDown() const { return m_clickOnDown != 0; }
  void SetClickOnDown(int32_t flag);

 private:
  void InitControls();
  void InitLayerGrid();
  int32_t AddGroupRow(uint32_t kind);
  void AddLayerRow(uint32_t id, const qePcbLayer& layer, bool logical, int32_t physicalRows);
  void ApplyModeControls(bool activeView);
  void SetAllVisible(bool on);
  void StepActiveLayer(bool next);
  void OnGridClick();
  void OnGridClickUp(int32_t x, int32_t y);
  void ApplyToSelection(bool fromKey);
  void NormaliseSelection();
  void ToggleSelectedLayers(bool fromKey);
  void ActivateRow(bool byArrow, bool up);
  void ClearActiveChecks();
  void EditLayerColor();
  void SelectCell(int32_t row, int32_t col);
  void SetRowCheck(int32_t row, int32_t col, bool on);
  bool RowCheck(int32_t row, int32_t col) const;
  void UpdateSetButtons();
  void ApplyChosenSet(const std::string& name);
  void Changed(int bits);
  void RepaintView();
  std::string MappedText(uint32_t id) const;
  plat::ui::Widget* Control(int32_t id) const { return Item(id); }
  void EnableControl(int32_t id, bool on);
  void ShowControl(int32_t id, bool on);
  plat::ui::ComboBox* SetBox() const { return ItemAs<plat::ui::ComboBox>(IDC_SET_BOX); }

  qeQuickMenuHost* m_host = nullptr;
  qePCBView* m_pView = nullptr;
  qeDisplayDB* m_pDisplay = nullptr;
  const qeContainerMap<uint32_t, qePcbLayer*>* m_pLayers = nullptr;
  qeCBCGPGridCtrl* m_grid = nullptr;
  int32_t m_physicalGroup = 0;
  int32_t m_logicalGroup = 0;
  // Every layer row in fill order, and the row of each layer.
  std::vector<int32_t> m_layerRows;
  std::map<uint32_t, int32_t> m_rowOfLayer;
  bool m_refilling = false;
  int32_t m_clickOnDown = 0;
  bool m_headerClick = false;
  int32_t m_lastWidth = 0, m_lastHeight = 0;
  bool m_verticalEnabled = false;
  plat::ui::Font m_font;
};

// The tabbed host of the layer page.
class qeQuickMenuLayerDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 418, IDC_TABS = 1;

  qeQuickMenuLayerDlg();
  ~qeQuickMenuLayerDlg() override;

  void SetHost(qeQuickMenuHost* host);
  // Builds the host as a child of the page pane with its tab control and
  // the layer page; false when any fails.
  bool Create(plat::ui::Widget* parent);
  void OnSize(int32_t width, int32_t height) override;
  // A tab chosen: 0 "All Layer", 1 "Active Layer".
  void OnChangeActiveTab(int32_t tab);
  // The tab follows the bound settings' mode; the grid is refilled.
  void SyncViewMode();
  void BindDisplayDB(qeDisplayDB* display);
  void SelectLayerSet(const qeString& name) { m_page.SelectLayerSet(name); }
  void SetPagesFont(const plat::ui::Font& font);

  qeQDisplayControlLayerDlg& GetPage() { return m_page; }
  plat::ui::TabControl* GetTabs() const { return m_tabs; }

 private:
  qeQuickMenuHost* m_host = nullptr;
  qeQDisplayControlLayerDlg m_page;
  plat::ui::TabControl* m_tabs = nullptr;
  qeDisplayDB* m_pDisplay = nullptr;
};

}  // namespace qeLibrary
