// qeQFindDlg: the "Find" page of the quick menu. A search box with its menu
// button, an options panel (the kind boxes of the design kind, "Properties"
// with the list of used attribute names, "Match whole word only"), a row of
// Save, Copy and properties-pane buttons with "Fit Selected", and the
// results grid: a status row, one group row per kind that found objects and
// one row per found object. Selecting result rows selects their objects in
// the active view.
//
// The search runs on a worker (qeFindRunner): only one at a time; the
// worker hands its rows to this page's message window and the page fills
// the grid on the user-interface thread. While it runs, the Search command,
// the search box and the results grid are disabled, and Save and Copy do
// nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeContainerMap.h"
#include "foundation/qeObjectFilter.h"
#include "foundation/qeString.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/widget.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "ui/qeFindEngine.h"

namespace qeLibrary {

class qeObjCad;
class qePCBView;

// What the page needs of the main frame.
class qeFindHost {
 public:
  virtual ~qeFindHost() = default;
  virtual qePCBView* GetFindView() = 0;
  // After the results' objects became the view's selection.
  virtual void RefreshNetLength() {}
  // The other open views and cross-probing follow (qeEventManager).
  virtual void SynchronizeSelection(qePCBView& view, const std::vector<qeObjCad*>& objects);
  virtual void RefreshBrowserLists() {}
  virtual void ToggleProperties() {}
  virtual void ShowKeyIn(qePCBView& view, int32_t key) { (void)view, (void)key; }
  virtual void ShowSavedFile(const std::string& text, const std::string& path) { (void)text, (void)path; }
  // The shared Fit Selected flag of the report, find and compare pages.
  virtual bool GetFitSelected() const { return true; }
  virtual void SetFitSelected(bool on) { (void)on; }
  virtual int32_t TrackMenu(plat::ui::Menu& menu, int32_t x, int32_t y, plat::ui::Widget* owner);
  // The file to save to (false: cancelled); the documents folder first.
  virtual bool ChooseSaveFile(plat::ui::Widget* owner, std::string& path);
};

class qeQFindDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 345;
  static constexpr int32_t IDC_SEARCH_BOX = 1078, IDC_MENU = 1177, IDC_SEARCH = 1080, IDC_HEADING = 1407,
                           IDC_HEADING_LINE = 1317, IDC_OBJECT = 1081, IDC_COMPONENTS = 1088, IDC_NETS = 1091,
                           IDC_PINS = 1089, IDC_TEXT = 1094, IDC_PARTS = 1090, IDC_SCH_NETS = 1092,
                           IDC_SCH_PINS = 1093, IDC_KIND_ANY = 1083, IDC_KIND_NONE = 1084, IDC_PROPERTIES = 1321,
                           IDC_WHOLE_WORD = 1526, IDC_PROP_ANY = 1085, IDC_PROP_NONE = 1086, IDC_SEPARATOR = 1318,
                           IDC_SAVE = 1044, IDC_COPY = 1045, IDC_PANE = 1046, IDC_FIT = 1295, IDC_SPARE = 1657,
                           IDC_PROPERTY_GRID = 1001, IDC_RESULT_GRID = 1002;
  // Menu 196 and the results menu (popup "Part Item" of menu 396).
  static constexpr int32_t ID_MENU_SEARCH = 32869, ID_MENU_OPTIONS = 32865, ID_RESULT_COPY = 33006,
                           ID_RESULT_PROPERTIES = 33007, ID_RESULT_GRAYSCALE = 33021, ID_RESULT_FIT = 33022;
  // The pictures of the results' image strip ("find-results"), one per kind:
  // a schematic net shows as a net, a schematic pin as a pin.
  static constexpr int32_t IMAGE_NET = 0, IMAGE_COMPONENT = 1, IMAGE_PIN = 2, IMAGE_PART = 3;
  // The picture of a found object's kind; -1 for an unknown type code.
  static int32_t ResultImage(uint32_t typeCode);

  explicit qeQFindDlg(plat::ui::Widget* owner = nullptr);
  ~qeQFindDlg() override;

  void SetHost(qeFindHost* host) { m_host = host; }
  qeFindHost* GetHost() const { return m_host; }
  qeCBCGPGridCtrl* GetResultGrid() const { return m_results; }
  qeCBCGPGridCtrl* GetPropertyGrid() const { return m_properties; }
  qeFindRunner& GetRunner() { return m_runner; }

  // ---- entry points of the frame
  void ResetPage();
  void EnableForDesign();
  void SetPageFont(const plat::ui::Font& font);
  // The cursor into the search box now and again once the messages
  // waiting now were handled (Ctrl+F in the view).
  void FocusSearchBox();
  // Stops and joins a running search (the view or a layer goes away).
  void StopSearch();

  // ---- search
  bool CanSearch();
  void StartSearch();
  bool IsSearching() const { return m_runner.Busy(); }
  void FillPropertyList(bool refresh);
  void SelectResults();
  // The property names as the list shows them, top to bottom.
  std::vector<std::string> PropertyRows() const;
  // The object a result row carries (null for status and group rows).
  qeObjCad* RowObject(int32_t row) const;

  // ---- controls
  void OnSearchTextChange();
  void OnKindCheck(int32_t id);
  void OnMenuCommand(int32_t id);
  void OnPropertiesCheck();
  void OnPropertyButtons(bool all);
  void OnFitSelected();
  void OnSave();
  void OnCopy();
  void CopyResults();
  plat::ui::Menu BuildResultMenu() const;
  void RunResultCommand(int32_t id);
  bool OptionsShown() const { return m_optionsShown; }
  // Top of the results grid for the current panel state.
  int32_t ResultTop() const;
  void LayoutControls(int32_t width, int32_t height);
  // The results grid's export text, as Save writes it.
  std::string ResultText() const;
  bool WriteResults(const std::string& path);

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnSize(int32_t width, int32_t height) override;
  bool OnIdle(int32_t count) override;

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  class MessageWindow;
  friend class MessageWindow;
  qePCBView* BindDesign();
  bool IsSchematic(qePCBView* view) const;
  bool Checked(int32_t id) const;
  void SetChecked(int32_t id, bool on);
  void ShowItem(int32_t id, bool on);
  void EnableItem(int32_t id, bool on);
  void HideResults();
  void StartOrHide();
  void UpdateOptionControls();
  void CollectSearchProperties(qePCBView* view, stFindRequest& request);
  void SelectAllProperties();
  void OnBatch(uintptr_t run, const stFindBatch& batch);
  void OnDone(uintptr_t run, intptr_t total);
  void EndRunControls();
  void OnResultSelection();
  void OnResultKey(uint32_t key, uint32_t flags);
  void OnResultRightClick(int32_t x, int32_t y);
  int32_t XTrackMenu(plat::ui::Menu& menu, int32_t x, int32_t y);

  qeFindHost* m_host = nullptr;
  qeCBCGPGridCtrl* m_properties = nullptr;
  qeCBCGPGridCtrl* m_results = nullptr;
  MessageWindow* m_messages = nullptr;
  qeFindRunner m_runner;
  // The saved check states of each design kind's boxes (type code, key -1).
  qeObjectFilter m_boardKinds;
  qeObjectFilter m_schematicKinds;
  qeContainerMap<qeString, bool> m_propertyNames;
  qeString m_searchText;
  int32_t m_statusRow = 0;
  int32_t m_groupRow = 0;
  std::vector<int32_t> m_groupRows;
  // The object of each result row, by row id less the status row's id (a
  // run's rows are numbered in a row from it; group rows hold null).
  std::vector<qeObjCad*> m_rowObjects;
  bool m_optionsShown = false;
  bool m_filling = false;
  int32_t m_width = 0, m_height = 0;
};

}  // namespace qeLibrary
