// qeDisplayControlDlg: the modeless "Display Preferences" dialog, through
// which the user sets how the active design view looks. Three tabs: the
// "Visibility" page (layers, object classes and display options), the
// "Colors" page (colours of layers, items and nets) and the "Grid" page
// (routing grid, snapping and the display grid).
//
// The pages write into the live display settings of the view and into the
// frame's settings object, so the view repaints while the dialog is open.
// Whenever the dialog is shown or hidden it copies every open view's
// display settings into the view's saved copy and the frame's settings into
// its own; Cancel brings both back and refreshes every pane, OK keeps the
// edits. So after OK and a new show, Cancel restores the new show's state.
//
// The frame owns one instance for the whole run and shows it through
// CMainFrame::ShowDisplayControl (Attach, then SelectPage).
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeEnvironmentINI.h"
#include "platform/ui/dialog.h"
#include "ui/qeDisplayControlColorDlg.h"
#include "ui/qeDisplayControlGridDlg.h"
#include "ui/qeDisplayControlVisibilityDlg.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qeDisplayDB;
class qeViewFrame;

class qeDisplayControlDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 344;
  static constexpr int32_t kTabId = 1000, kOkId = 1074, kCancelId = 1075, kPreferenceId = 1044;
  enum Page { kVisibilityPage, kColorPage, kGridPage, kPageCount };
  // Window icons: a board, a schematic.
  enum Icon { kBoardIcon, kSchematicIcon };
  static constexpr int32_t kShowWidth = 800, kShowHeight = 800;
  // Height of the row of tabs above the pages.
  static constexpr int32_t kTabRow = 28;

  explicit qeDisplayControlDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeDisplayControlDlg() override;

  // The active view's display settings (null: none) go to the pages; the
  // window icon follows the view's kind of design.
  void Attach(qeDisplayDB* display);
  // Makes a page active, the index clamped to the pages there are.
  void SelectPage(int32_t index);
  int32_t GetActivePage() const;
  // The grid page's kind of document from the frame's active view: 0 board,
  // 1 schematic, 2 Gerber board (0 without a view).
  void UpdateGridPageDocKind();
  int32_t GetGridPageDocKind() const { return m_nGridDocKind; }
  // The colour page's first (true) or second scheme button on the active
  // view (a schematic's Black and White); 0 without a view.
  int32_t RunColorButton(bool first);
  void SetChildFont(const plat::ui::Font& font);

  void OnOkButton();
  void OnCancelButton();
  void OnPreference();

  qeDisplayControlVisibilityDlg& GetVisibilityPage() { return m_visibility; }
  qeDisplayControlColorDlg& GetColorPage() { return m_colorPage; }
  qeDisplayControlGridDlg& GetGridPage() { return m_gridPage; }
  qeDisplayDB* GetDisplay() const { return m_pDisplayDB; }
  int32_t GetIcon() const { return m_nIcon; }
  const qeEnvironmentINI& GetSavedSettings() const { return m_savedSettings; }

  bool OnInitDialog() override;
  void OnOK() override { OnOkButton(); }
  void OnCancel() override { OnCancelButton(); }
  bool HandleControl(int32_t id, uint16_t code) override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void OnShowWindow(bool shown) override;
  void OnSize(int32_t width, int32_t height) override;

  static plat::ui::DialogTemplate MakeTemplate();

 protected:
  // What OK and Enter take from the grid page before the dialog hides (the
  // typed grid becomes the current one).
  virtual void ApplyGridPage();

 private:
  void ShowActivePage();
  void Hide();

  qeViewFrame* m_frame;
  qeDisplayControlVisibilityDlg m_visibility;
  qeDisplayControlColorDlg m_colorPage;
  qeDisplayControlGridDlg m_gridPage;
  qeEnvironmentINI m_savedSettings;
  qeDisplayDB* m_pDisplayDB = nullptr;
  int32_t m_nGridDocKind = 0;
  int32_t m_nIcon = kBoardIcon;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
