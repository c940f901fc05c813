// The frame's report, review and dialog commands: where and when it shows
// the display-control, options, stack-up and report preference dialogs, the
// net-length and part-list reports in the output pane, the review page's
// commands and the comment-shape gallery, the drafting-layer picker and the
// reference-designator optimiser. The windows themselves plug in through
// qeFrameDialogs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/CMainFrame.h"
#include "foundation/qeObjectFilter.h"
#include "geometry/qeUnits.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrObjCad.h"
#include "model/qePcbLayer.h"
#include "model/qeReferenceOptimizer.h"
#include "ui/qeReferenceOptimizerDlg.h"
#include "ui/qeStackUpDlg.h"
#include "ui/qeDisplayControlDlg.h"
#include "ui/qeOptionsFrame.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/controls.h"
#include "ui/qeNetLength.h"
#include "ui/qeOutputPartListDlg.h"
#include "ui/qePartListReportPreferenceDlg.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::ui::CmdUI;

// Template ids of the frame's dialogs.
constexpr int32_t kDisplayControlDlg = 344, kSetupDlg = 323, kStackupDlg = 325, kNetLengthPreferencesDlg = 372,
                  kPartListPreferencesDlg = 381;
// The comment-shape gallery and its measured-comment entry.
constexpr int32_t kShapeGallery = 1262, kMeasuredComment = 6;
// Quick-menu pages.
constexpr int kFindPage = 4, kReviewPage = 6;

const char* const kNoDocument = "The document doesn't exist.";
const char* const kNoSchematicReview = "The schematic review function is not supported yet.";

bool IsLoadedView(const qePCBView* view) { return view != nullptr && view->m_loadState.load() == qePCBView::LOAD_DONE; }

bool HasResults(const qeNetLength& engine) { return engine.GetResultGroups().GetNode() != nullptr; }

bool IsShown(const plat::ui::Dialog* dialog) {
  return dialog != nullptr && dialog->Window() != nullptr && dialog->Window()->Visible();
}

// The display-control dialog and the options frame stand in as plain
// dialogs until their pages are built: such a stand-in shows the row of its
// pages' names, and the page a command opens is the chosen one. A real
// dialog (one with controls of its own) is left alone.
constexpr int32_t kStandInPages = 0x7F00;

void ShowStandInPage(plat::ui::Dialog& dialog, const std::vector<const char*>& pages, int32_t page) {
  plat::ui::Widget* window = dialog.Window();
  if (window == nullptr) return;
  plat::ui::TabControl* tabs = nullptr;
  for (plat::ui::Widget* child : window->Children()) {
    if (child->Id() != kStandInPages) return;
    tabs = dynamic_cast<plat::ui::TabControl*>(child);
  }
  if (tabs == nullptr) {
    tabs = window->Add<plat::ui::TabControl>(window, kStandInPages);
    for (const char* name : pages) tabs->AddTab(name);
    tabs->Show(true);
  }
  const plat::WindowRect r = window->Rect();
  tabs->SetRect({8, 8, std::max(9, r.right - r.left - 8), std::max(9, r.bottom - r.top - 8)});
  tabs->SetCurSel(page);
}

}  // namespace

plat::WindowRect qeFrameDialogRect(qeFrameDialog dialog, const plat::WindowRect& frame) {
  struct Size {
    int32_t width, height;
  };
  Size size{};
  switch (dialog) {
    case qeFrameDialog::DisplayControl:
      size = {800, 800};
      break;
    case qeFrameDialog::Setup:
      size = {962, 720};
      break;
    case qeFrameDialog::Stackup:
      size = {750, 628};
      break;
    case qeFrameDialog::PartListPreferences:
      size = {440, 400};
      break;
    case qeFrameDialog::NetLengthPreferences:
      size = {400, 280};
      break;
  }
  const int32_t cx = frame.left + (frame.right - frame.left) / 2;
  const int32_t cy = frame.top + (frame.bottom - frame.top) / 2;
  // The net-length preferences keep a fixed offset from the centre rather
  // than half their size, so a resized dialog stays where it was.
  const int32_t left = dialog == qeFrameDialog::NetLengthPreferences ? cx - 200 : cx - size.width / 2;
  const int32_t top = dialog == qeFrameDialog::NetLengthPreferences ? cy - 140 : cy - size.height / 2;
  return {left, top, left + size.width, top + size.height};
}

void CMainFrame::PlaceDialog(plat::ui::Dialog& dialog, qeFrameDialog which) {
  if (dialog.Window() != nullptr) dialog.Window()->SetRect(qeFrameDialogRect(which, Rect()));
}

void CMainFrame::FocusOrShow(int32_t templateId, qeFrameDialog which, const std::function<void()>& prepare) {
  plat::ui::Dialog* dialog = GetToolDialog(templateId);
  if (dialog == nullptr || dialog->Window() == nullptr) return;
  if (!dialog->Window()->Visible()) {
    PlaceDialog(*dialog, which);
    if (prepare) prepare();
    dialog->Window()->Show(true);
  }
  dialog->Window()->SetFocus();
}

void CMainFrame::EnsureModelessDialogs() {
  // A load asks for the dialogs (0xCE) before it ends; a frame that never
  // got the request makes them here instead of waiting for one that may
  // never come.
  if (m_dialogsState.load() != 2) CreateModelessDialogs();
}

// ------------------------------------------------- display, options, stack-up

void CMainFrame::ShowDisplayControl(int32_t page) {
  qePCBView* view = GetActiveDesignView();
  if (!IsLoadedView(view)) return;
  if (view->GetBoardPtr() != nullptr)
    Dialogs().BindLayerPage(*view);
  else if (view->GetSchematic() == nullptr)
    return;
  EnsureModelessDialogs();
  plat::ui::Dialog* dialog = GetToolDialog(kDisplayControlDlg);
  if (dialog == nullptr || dialog->Window() == nullptr) return;
  PlaceDialog(*dialog, qeFrameDialog::DisplayControl);
  Dialogs().AttachDisplayControl(*view, page);
  if (auto* display = dynamic_cast<qeDisplayControlDlg*>(dialog)) {
    display->Attach(&view->GetDisplay());
    display->SelectPage(page);
  } else {
    ShowStandInPage(*dialog, {"Visibility", "Colors", "Grid"}, page);
  }
  dialog->Window()->Show(true);
  dialog->Window()->SetFocus();
}

void CMainFrame::ShowSetupDialog(int32_t page) {
  if (!IsLoadedView(GetActiveDesignView())) return;
  EnsureModelessDialogs();
  plat::ui::Dialog* dialog = GetToolDialog(kSetupDlg);
  if (dialog == nullptr || dialog->Window() == nullptr) return;
  PlaceDialog(*dialog, qeFrameDialog::Setup);
  Dialogs().SelectSetupPage(page);
  if (auto* setup = dynamic_cast<qeSetupFrameDlg*>(dialog))
    setup->SelectPage(page);
  else
    ShowStandInPage(*dialog, {"General", "Signature", "Hotkeys"}, page);
  dialog->Window()->Show(true);
  dialog->Window()->SetFocus();
}

void CMainFrame::OnBtnSetupStackup() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  Dialogs().BindStackup(*view);
  EnsureModelessDialogs();
  if (auto* stackup = dynamic_cast<qeStackUpDlg*>(GetToolDialog(kStackupDlg))) {
    // The dialog takes the active view's stack-up and opens centred.
    stackup->Open(Rect());
    return;
  }
  FocusOrShow(kStackupDlg, qeFrameDialog::Stackup);
}

void CMainFrame::OnBtnFind() {
  if (m_quickPane != nullptr && !m_quickPane->Visible()) OnBtnWinQuickmenu();
  ShowQuickMenuPage(kFindPage);
}

// ------------------------------------------------------------------ reports

namespace {

// The output pane shows the tab of a report that just ran.
void ShowReportTab(COutputBar* bar, int tab, const std::function<void()>& showPane) {
  if (bar == nullptr) return;
  bar->ShowPage(tab);
  if (!bar->Visible()) showPane();
}

}  // namespace

void CMainFrame::OnBtnNetLength() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) return;
  qeLibBoard* board = view->GetBoardPtr();
  if (board == nullptr) {
    m_netLength->Clear();
    Dialogs().ShowNetLengthResults(*m_netLength, nullptr);
    return;
  }
  ToggleToolMode(TOOL_NETLENGTH);
  m_netLength->SetBoard(board);
  m_netLength->Run();
  m_lastReportView = view;
  Dialogs().ShowNetLengthResults(*m_netLength, board);
  ShowReportTab(m_outputBar, COutputBar::TAB_NETLENGTH, [this] { OnBtnWinOutput(); });
  UpdateRibbonState();
  UpdateSelectionInfo();
  if (m_statusBar != nullptr) m_statusBar->Invalidate();
  view->Invalidate();
  EnterToolMode(TOOL_SELECT);
}

void CMainFrame::RunNetLengthMode(int mode) {
  m_netLength->mode = mode;
  OnBtnNetLength();
}

void CMainFrame::RefreshNetLength() {
  // Only results on show are kept current: a hidden page or an empty one
  // is left for the user's next run, as is an engine told not to follow.
  if (m_outputBar == nullptr || !m_outputBar->Visible()) return;
  if (!m_outputBar->IsTabVisible(COutputBar::TAB_NETLENGTH) || m_outputBar->ActiveTab() != COutputBar::TAB_NETLENGTH)
    return;
  if (!HasResults(*m_netLength) || m_netLength->realTime == 0) return;
  OnBtnNetLength();
}

namespace {

// A report's preferences need a board; without a document the user is told.
bool HasBoardForPreferences(CMainFrame& frame) {
  const qePCBView* view = frame.GetActiveDesignView();
  if (view == nullptr) frame.ShowMessageBox(kNoDocument);
  return view != nullptr && view->GetBoardPtr() != nullptr;
}

}  // namespace

void CMainFrame::OnButtonNetlengthReportpreference() {
  if (HasBoardForPreferences(*this))
    FocusOrShow(kNetLengthPreferencesDlg, qeFrameDialog::NetLengthPreferences,
                [this] { Dialogs().LoadNetLengthPreferences(*m_netLength); });
}

void CMainFrame::OnBtnPartlist() {
  if (!HasBoardForPreferences(*this)) return;
  // The tool dialogs are made at start-up; a frame started without them
  // makes them now (existing ones are kept).
  if (GetToolDialog(kPartListPreferencesDlg) == nullptr) CreateToolDialogs();
  FocusOrShow(kPartListPreferencesDlg, qeFrameDialog::PartListPreferences, [this] {
    // Every show prunes the columns against the active board's attributes.
    if (auto* prefs = dynamic_cast<qePartListReportPreferenceDlg*>(GetToolDialog(kPartListPreferencesDlg))) {
      prefs->SetFonts(&m_font);
      prefs->OnShowWindow();
    }
  });
}

std::unique_ptr<plat::ui::Dialog> CMainFrame::MakePartListPreferences() {
  auto dialog = std::make_unique<qePartListReportPreferenceDlg>(this, this);
  dialog->SetRunReport([this] { RunPartList(); });
  return dialog;
}

void CMainFrame::BindPartListPage() {
  auto* page = m_outputBar != nullptr
                   ? dynamic_cast<qeOutputPartListDlg*>(m_outputBar->GetPage(COutputBar::TAB_PARTLIST))
                   : nullptr;
  if (page == nullptr) return;
  page->SetFonts(&m_font);
  page->onExecute = [this] { OnBtnPartlist(); };
  page->onSaved = [this](const std::string& text, const std::string& path) { Parts().ShowSavedFile(text, path); };
  page->onFitSelected = [this](bool on) { SetReportFitSelected(on ? 1 : 0); };
  page->onProperties = [this] { OnBtnWinProperties(); };
}

void CMainFrame::BuildPartListPage(qeLibBoard* board) {
  Dialogs().BuildPartList(board);
  auto* page = m_outputBar != nullptr
                   ? dynamic_cast<qeOutputPartListDlg*>(m_outputBar->GetPage(COutputBar::TAB_PARTLIST))
                   : nullptr;
  if (page == nullptr) return;
  auto* prefs = dynamic_cast<qePartListReportPreferenceDlg*>(GetToolDialog(kPartListPreferencesDlg));
  if (board != nullptr && prefs != nullptr) {
    // The report reads the dialog's mode, columns and key attributes at
    // every run.
    page->showSeparateLines = prefs->IsSeparateLines() ? 1 : 0;
    page->columns = &prefs->columns;
    page->keyAttributeA = prefs->keyAttributeA;
    page->keyAttributeB = prefs->keyAttributeB;
  }
  page->BuildRows(board);
}

void CMainFrame::RunPartList() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  m_lastReportView = view;
  BuildPartListPage(view->GetBoardPtr());
  ShowReportTab(m_outputBar, COutputBar::TAB_PARTLIST, [this] { OnBtnWinOutput(); });
  UpdateRibbonState();
  UpdateSelectionInfo();
  if (m_statusBar != nullptr) m_statusBar->Invalidate();
  view->Invalidate();
}

void CMainFrame::ResetReportsForActiveView() {
  for (int32_t id : {kNetLengthPreferencesDlg, kPartListPreferencesDlg})
    if (plat::ui::Dialog* dialog = GetToolDialog(id); IsShown(dialog)) dialog->Window()->Show(false);
  if (m_activeView != nullptr && m_activeView != m_lastReportView) {
    // The reports describe the design they ran on: another document's
    // results are dropped, not kept for a switch back.
    m_netLength->Clear();
    Dialogs().ShowNetLengthResults(*m_netLength, nullptr);
    BuildPartListPage(nullptr);
    m_lastReportView = m_activeView;
  }
  if (m_activeView == nullptr && m_outputBar != nullptr && m_outputBar->Visible()) m_outputBar->Show(false);
  UpdateRibbonState();
  UpdatePaneButtons();
}

// ------------------------------------------------------------------- review

namespace {

// The quick-menu pane shows the review page.
void ShowReviewPage(CMainFrame& frame) {
  if (plat::ui::Pane* pane = frame.GetQuickMenuPane(); pane != nullptr && !pane->Visible()) frame.OnBtnWinQuickmenu();
  frame.ShowQuickMenuPage(kReviewPage);
}

}  // namespace

void CMainFrame::OnReviewCommand(int32_t id) {
  Dialogs().RunReviewCommand(id);
  // A schematic has no reviews: New leaves the panes as they are there.
  const qePCBView* view = GetActiveDesignView();
  if (id == 1528 && view != nullptr && view->GetSchematic() != nullptr) return;
  ShowReviewPage(*this);
}

void CMainFrame::OnBtnAddShape() {
  auto clearGallery = [this] {
    if (m_ribbon != nullptr)
      for (plat::ui::RibbonElement* e : m_ribbon->Elements(kShapeGallery)) e->selected = -1;
  };
  qePCBView* view = GetActiveDesignView();
  qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  if (board == nullptr) {
    clearGallery();
    ShowMessageBox(kNoSchematicReview);
    return;
  }
  int32_t entry = -1;
  if (m_ribbon != nullptr)
    for (const plat::ui::RibbonElement* e : m_ribbon->Elements(kShapeGallery))
      if (e->selected != -1) {
        entry = e->selected;
        break;
      }
  if (entry == kMeasuredComment) {
    // A measured comment is a dimension that joins the current review.
    ShowReviewPage(*this);
    if (view->m_currentReview != nullptr || Dialogs().StartReview(*view)) {
      m_dimensionProc.SetReviewMode(true);
      ToggleToolMode(TOOL_DIMENSION);
      if (view->GetObjectFilter() != nullptr) view->GetObjectFilter()->SetAt(QE_TYPE_PCBDIM, QE_FILTER_ALL_ITEMS, true);
    }
    return;
  }
  if (entry == -1) {
    clearGallery();
    EnterToolMode(TOOL_SELECT);
    return;
  }
  bool ended = false;
  if (m_toolMode.load() != TOOL_SHAPE) {
    ToggleToolMode(TOOL_SHAPE);
  } else if (entry == Dialogs().GetShapeKind()) {
    EnterToolMode(TOOL_SELECT);
    ended = true;
  }
  Dialogs().SetShapeKind(entry);
  ShowReviewPage(*this);
  if (qeObjectFilter* filter = view->GetObjectFilter()) {
    filter->SetAt(QE_TYPE_PCBSHAPE, QE_FILTER_ALL_ITEMS, true);
    filter->SetAt(QE_TYPE_PCBSHAPE, 0, true);
  }
  // The same shape chosen again ends the tool: no new comment is begun.
  if (!ended) {
    qeMgrObjCad& lists = board->GetSelectionManager();
    lists.ClearMode(1);
    if (Dialogs().RunAddTextDialog(entry)) {
      // The cursor is a window point: the shape is picked up at the board
      // point under it.
      const qePoint pick = view->ToWorld(GetCursorInView(*view));
      if (qeObjCad* shape = Dialogs().StartShapeAt(*view, pick)) {
        lists.SetObjectMode(shape, true, 1);
        m_moveProc.Begin(lists.GetList(1), pick);
        ToggleToolMode(TOOL_MOVE);
      }
    } else {
      EnterToolMode(TOOL_SELECT);
    }
  }
  clearGallery();
}

// ------------------------------------------------------------ drafting layer

bool CMainFrame::RunDraftingLayerDialog(qePCBView& view) { return Dialogs().RunDraftingLayerPicker(view); }

void CMainFrame::OnBtnSetDraftingLayer() {
  qePCBView* view = GetActiveDesignView();
  if (view == nullptr) {
    ShowMessageBox(kNoDocument);
    return;
  }
  if (view->GetBoardPtr() != nullptr) RunDraftingLayerDialog(*view);
}

qeString CMainFrame::DraftingLayerText(bool* exists) const {
  const qePCBView* view = GetActiveDesignView();
  const qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  const qePcbLayer* layer =
      board != nullptr ? board->FindLayer(static_cast<int32_t>(view->m_displayDB.GetDraftingLayer())) : nullptr;
  if (exists != nullptr) *exists = layer != nullptr;
  return layer != nullptr ? layer->GetName() : qeString("(No Layer)");
}

// ------------------------------------------------------------- Auto Ref.Des

stReferenceOptimizerChoice CMainFrame::DefaultReferenceDistances(int unit) {
  stReferenceOptimizerChoice choice;
  qeReferenceOptimizerDlg::DefaultDistances(unit, choice.textSize, choice.strokeWidth);
  return choice;
}

void CMainFrame::OnBtnAutoRef() {
  qePCBView* view = GetActiveDesignView();
  qeLibBoard* board = view != nullptr ? view->GetBoardPtr() : nullptr;
  if (board == nullptr) return;
  stReferenceOptimizerChoice choice = DefaultReferenceDistances(board->GetUnit());
  if (!Dialogs().RunReferenceOptimizer(choice)) return;
  qeReferenceOptimizer optimizer;
  optimizer.m_dStrokeWidth = choice.strokeWidth;
  optimizer.m_dTextSize = choice.textSize;
  optimizer.m_nOption = choice.option;
  optimizer.m_pBoard = board;
  optimizer.Apply();
  view->RedrawFully();
}

// ------------------------------------------------------------------ binding

void CMainFrame::BindReportCommands() {
  for (int32_t id : {1242, 118}) OnCommand(id, [this] { ShowDisplayControl(0); });
  for (int32_t id : {1182, static_cast<int32_t>(ID_STATUS_GRID_SETUP), static_cast<int32_t>(ID_STATUS_GRID)})
    OnCommand(id, [this] { ShowDisplayControl(2); });
  for (int32_t id : {1328, static_cast<int32_t>(ID_STATUS_UNIT)}) OnCommand(id, [this] { ShowSetupDialog(0); });
  for (int32_t id : {1352, 1140}) OnCommand(id, [this] { ShowSetupDialog(2); });
  OnCommand(1139, [this] { OnBtnSetupStackup(); });
  OnCommand(1031, [this] { OnBtnFind(); });

  for (int32_t id : {1137, 1841}) OnCommand(id, [this] { OnBtnNetLength(); });
  OnCommand(1607, [this] { RunNetLengthMode(qeNetLength::MODE_CONNECTION); });
  OnCommand(1609, [this] { RunNetLengthMode(2); });
  OnCommand(1611, [this] { RunNetLengthMode(qeNetLength::MODE_SEGMENT); });
  OnCommand(1613, [this] { OnButtonNetlengthReportpreference(); });
  OnCommand(1638, [this] { OnBtnPartlist(); });

  for (int32_t id : {1528, 1532, 1529, 1047, 1530}) OnCommand(id, [this, id] { OnReviewCommand(id); });
  for (int32_t id : {1532, 1529})
    OnUpdate(id, [this](CmdUI& ui) { ui.Enable(Dialogs().HasCurrentReviewItem()); });
  for (int32_t id : {1047, 1530})
    OnUpdate(id, [this](CmdUI& ui) { ui.Enable(Dialogs().HasCurrentReviewItem() && Dialogs().ReviewItemCount() > 1); });
  OnCommand(kShapeGallery, [this] { OnBtnAddShape(); });

  for (int32_t id : {1655, 1656}) OnCommand(id, [this] { OnBtnSetDraftingLayer(); });
  OnUpdate(1656, [this](CmdUI& ui) {
    bool exists = false;
    ui.SetText(static_cast<const char*>(DraftingLayerText(&exists)));
    ui.Enable(exists);
  });
  OnCommand(1525, [this] { OnBtnAutoRef(); });
}

}  // namespace qeLibrary
