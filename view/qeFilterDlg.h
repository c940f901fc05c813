// qeFilterDlg: the "Selection Filter" dialog, which chooses the classes of
// design objects the mouse can select in the active view.
//
// A two-level list ("Design Objects", "Drafting Objects") with one checked
// row per object class; the rows depend on the active view's design
// (board, board of the Gerber import, schematic). Every click writes the
// view's object filter at once; Cancel puts back the filter as it was when
// the dialog was bound to it. The dialog edits the filter in place and does
// not own it: the frame rebinds it whenever the active view changes and
// tells it when a view goes away, so it never touches a filter that is gone.
//
// User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/qeObjectFilter.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/widget.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qePCBView;
class qeViewFrame;

class qeFilterDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 329;
  static constexpr int32_t kGridId = 1000;
  static constexpr int32_t kAnythingId = 1139;
  static constexpr int32_t kNothingId = 1140;
  static constexpr int32_t kSeparatorId = 1341;
  // Grid columns: type code and key (hidden), the check, the class name.
  static constexpr int32_t kColType = 0, kColKey = 1, kColCheck = 2, kColName = 3;
  // Pixel size the frame shows the dialog at.
  static constexpr int32_t kShowWidth = 210, kShowHeight = 400;

  explicit qeFilterDlg(qeViewFrame* frame, plat::ui::Widget* owner = nullptr);
  ~qeFilterDlg() override;

  // Binds the dialog to a view's filter (null: none): the saved copy takes
  // every entry, the list is rebuilt.
  void SetFilter(qeObjectFilter* filter);
  // The frame's binding: the active view's filter; with `show`, the dialog
  // is shown kShowWidth x kShowHeight centred on `mainWindow`.
  void Update(bool show, const plat::WindowRect& mainWindow);
  // The view goes away: a filter of its own is forgotten.
  void OnViewDestroyed(const qePCBView& view);
  qeObjectFilter* GetFilter() const { return m_filter; }
  const qeObjectFilter& GetSavedCopy() const { return m_saved; }

  // Refills the list for the active view's design.
  void BuildTree();
  // Anything (true) and Nothing (false).
  void SetAll(bool flag);
  // A release of the left button over the grid's current cell: the row's
  // check flips and every selected class row takes the new value.
  void ToggleRows();

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void SetControlsFont(const plat::ui::Font& font);
  // Places the controls for a client area of width x height pixels.
  void Layout(int32_t width, int32_t height);
  const qeStroke& GetStroke() const { return m_stroke; }

  plat::ui::Grid* GetGrid() const { return m_grid; }
  // The class rows shown (group rows left out), top to bottom.
  std::vector<int32_t> ClassRows() const;
  int32_t GetDesignGroupRow() const { return m_designGroup; }
  int32_t GetDraftingGroupRow() const { return m_draftingGroup; }

  static plat::ui::DialogTemplate MakeTemplate();

 private:
  class FilterGrid;
  qePCBView* XActiveView() const;
  bool XGerberBoard() const;
  void XAddRow(int32_t group, const char* name, uint32_t type, uint32_t key);
  void XSet(uint32_t type, uint32_t key, bool flag);

  qeViewFrame* m_frame;
  qeObjectFilter* m_filter = nullptr;
  const qePCBView* m_filterView = nullptr;
  qeObjectFilter m_saved;
  plat::ui::Grid* m_grid = nullptr;
  int32_t m_designGroup = 0, m_draftingGroup = 0;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
