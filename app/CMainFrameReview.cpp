// The frame's side of review comments: the review page in the quick items
// pane, the review slots of the frame's dialogs (the page's commands, the
// review tool and the add-text dialog), the ribbon's Shape gallery entries
// and the editing of review markup after a double click in the view.
#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/CMainFrame.h"
#include "app/qeProgramFrameParts.h"
#include "model/qeLibBoard.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/menu.h"
#include "platform/ui/ribbon.h"
#include "ui/qeAddTextDlg.h"
#include "ui/qeQBrowserDlg.h"
#include "ui/qeReviewPage.h"
#include "view/qePCBView.h"
#include "view/qeReviewItemProc.h"

namespace qeLibrary {

namespace {

constexpr int32_t kShapeGallery = 1262, kReviewPage = 6;
constexpr const char* kShapeEntries[] = {"Text", "Rectangle", "Ellipse", "Line", "Arrow", "Double Arrow",
                                         "Measured Comment"};

}  // namespace

// The review windows of the frame: the page, the add-text dialog, their way
// back to the frame, and the review slots in front of the frame's other
// slots, which it passes on.
class qeMainFrameReviewWindows : public qeFrameDialogs, public qeReviewHost, public qeAddTextHost {
 public:
  explicit qeMainFrameReviewWindows(CMainFrame& frame) : m_frame(frame), m_addText(&frame) {
    m_addText.SetHost(this);
  }
  ~qeMainFrameReviewWindows() override {
    if (m_page != nullptr) m_page->EndDialog(0);
  }

  // The slots behind these (the report windows').
  void SetNext(qeFrameDialogs* next) { m_next = next != this ? next : nullptr; }
  qeFrameDialogs* Next() const { return m_next; }

  qeQReviewDlg* Page() {
    if (m_page != nullptr) return m_page.get();
    plat::ui::Pane* pane = m_frame.GetQuickItemsPane();
    if (pane == nullptr) return nullptr;
    auto page = std::make_unique<qeQReviewDlg>(&m_frame);
    page->SetHost(this);
    if (!page->CreateAsChild(pane)) return nullptr;
    m_page = std::move(page);
    m_page->SetPageFont(m_frame.GetFrameFont());
    // The quick menu's page pane shows it as its Review page.
    if (auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(pane)) {
      m_page->Window()->Show(false);
      dock->SetPageDialog(kReviewPage, m_page.get());
    }
    Place();
    return m_page.get();
  }
  // The page covers the pane while it is the quick pane's page; the
  // pane's other page shows otherwise.
  void Place() {
    plat::ui::Pane* pane = m_frame.GetQuickItemsPane();
    if (m_page == nullptr || m_page->Window() == nullptr || pane == nullptr) return;
    if (auto* dock = dynamic_cast<qeQuickMenuItemsDock*>(pane)) {
      dock->AdjustLayout();  // the dock shows and places its pages
      return;
    }
    const plat::WindowRect r = pane->Rect();
    const int32_t w = std::max(0, r.right - r.left), h = std::max(0, r.bottom - r.top);
    m_page->Window()->SetRect({0, 0, w, h});
    m_page->LayoutControls(w, h);
    const bool shown = IsShown();
    if (shown != m_covering) {
      // The pane's other page steps back while the review page shows.
      for (plat::ui::Widget* child : pane->Children())
        if (child != m_page->Window() && (shown ? child->Visible() : m_covered.count(child->Handle()) != 0)) {
          child->Show(!shown);
          if (shown) m_covered.insert(child->Handle());
        }
      if (!shown) m_covered.clear();
      m_covering = shown;
    }
    m_page->Window()->Show(shown);
  }
  void Sync() {
    if (m_page != nullptr) Place();
  }
  bool IsShown() const {
    const plat::ui::Pane* quick = m_frame.GetQuickMenuPane();
    return quick != nullptr && quick->Prop("page") == std::to_string(kReviewPage);
  }
  void ShowPage() {
    if (Page() == nullptr) return;
    if (dynamic_cast<qeQuickMenuItemsDock*>(m_frame.GetQuickItemsPane()) != nullptr) {
      m_frame.ShowQuickMenuPage(kReviewPage);
      return;
    }
    if (plat::ui::Pane* items = m_frame.GetQuickItemsPane()) {
      items->SetProp("page", std::to_string(kReviewPage));
      items->Show(true);
    }
    Place();
  }
  qeAddTextDlg& AddText() { return m_addText; }

  // ---- qeReviewHost, qeAddTextHost ---------------------------------------------
  qePCBView* GetReviewView() override { return m_frame.GetActiveDesignView(); }
  void UpdateSelectionInfo() override { m_frame.UpdateSelectionInfo(); }
  qePCBView* GetAddTextView() override { return m_frame.GetActiveDesignView(); }
  double GetLastLineWidth() const override { return m_frame.m_lastLineWidth; }
  void SetLastLineWidth(double width) override { m_frame.m_lastLineWidth = width; }
  const plat::ui::Font* GetInterfaceFont() const override { return &m_frame.GetFrameFont(); }

  // ---- The review slots -------------------------------------------------------------
  void RunReviewCommand(int32_t id) override {
    qeQReviewDlg* page = Page();
    if (page == nullptr) return;
    switch (id) {
      case qeQReviewDlg::IDC_NEW: page->OnNew(); break;
      case qeQReviewDlg::IDC_REPLY: page->OnReply(); break;
      case qeQReviewDlg::IDC_DELETE: page->OnDelete(); break;
      case qeQReviewDlg::IDC_PREVIOUS: page->OnPrevious(); break;
      case qeQReviewDlg::IDC_NEXT: page->OnNext(); break;
      default: break;
    }
    ShowPage();
  }
  bool HasCurrentReviewItem() const override {
    return m_page != nullptr && m_page->GetGrid() != nullptr && m_page->GetGrid()->CurrentEntry() != nullptr;
  }
  int32_t ReviewItemCount() const override {
    return m_page != nullptr && m_page->GetGrid() != nullptr ? static_cast<int32_t>(m_page->GetGrid()->Entries().size())
                                                            : 0;
  }
  bool StartReview(qePCBView& view) override {
    if (view.m_currentReview != nullptr) return true;
    qePcbReview* review = view.m_reviewProc.CreateReview(&view);
    if (review == nullptr) return false;
    view.m_reviewProc.CommitReview(&view, review);
    if (qeQReviewDlg* page = Page()) page->RefreshReviews();
    return view.m_currentReview != nullptr;
  }
  int32_t GetShapeKind() const override { return m_shapeKind; }
  void SetShapeKind(int32_t kind) override {
    m_shapeKind = kind;
    if (qePCBView* view = m_frame.GetActiveDesignView()) view->m_reviewProc.SetTool(kind);
  }
  bool RunAddTextDialog(int32_t kind) override {
    m_addText.Prepare(nullptr, qeReviewItemProc::KindOfTool(kind));
    return m_addText.DoModal() == plat::ui::kIdOk;
  }
  qeObjCad* StartShapeAt(qePCBView& view, const qePoint& world) override {
    if (view.GetBoardPtr() == nullptr) return nullptr;
    qeReviewItemProc& proc = view.m_reviewProc;
    proc.SetText(m_addText.GetSaved().GetText());
    proc.SetTool(m_shapeKind < 0 ? qeReviewItemProc::TOOL_TEXT : m_shapeKind);
    proc.SetMode(qeReviewItemProc::MODE_PLACE);
    const qePoint at = view.ToScreen(world);
    proc.StartShape(&view, at);
    if (proc.GetShapesInWork().GetCount() == 0) return nullptr;
    qePcbShape* shape = proc.GetShapesInWork().GetAt(0);
    m_addText.ApplyToShape(shape);
    proc.TakeShapeStyle(shape);
    // Placed at once with its default size; the move tool then carries it.
    proc.FinishShape(&view, at);
    return shape->GetOwner() != nullptr ? shape : nullptr;
  }

  // ---- The other slots pass on ------------------------------------------------------
  void BindLayerPage(qePCBView& view) override {
    if (m_next) m_next->BindLayerPage(view);
  }
  void AttachDisplayControl(qePCBView& view, int32_t page) override {
    if (m_next) m_next->AttachDisplayControl(view, page);
  }
  void SelectSetupPage(int32_t page) override {
    if (m_next) m_next->SelectSetupPage(page);
  }
  void BindStackup(qePCBView& view) override {
    if (m_next) m_next->BindStackup(view);
  }
  void ShowNetLengthResults(qeNetLength& engine, qeLibBoard* board) override {
    if (m_next) m_next->ShowNetLengthResults(engine, board);
  }
  void LoadNetLengthPreferences(qeNetLength& engine) override {
    if (m_next) m_next->LoadNetLengthPreferences(engine);
  }
  void BuildPartList(qeLibBoard* board) override {
    if (m_next) m_next->BuildPartList(board);
  }
  bool RunDraftingLayerPicker(qePCBView& view) override { return m_next && m_next->RunDraftingLayerPicker(view); }
  bool RunReferenceOptimizer(stReferenceOptimizerChoice& choice) override {
    return m_next && m_next->RunReferenceOptimizer(choice);
  }
  bool IsGoToPickerVisible(bool schematic) const override { return m_next && m_next->IsGoToPickerVisible(schematic); }
  void FocusGoToPicker(bool schematic) override {
    if (m_next) m_next->FocusGoToPicker(schematic);
  }
  void ShowGoToPicker(qePCBView& view, bool schematic, const plat::WindowRect& rect) override {
    if (m_next) m_next->ShowGoToPicker(view, schematic, rect);
  }

 private:
  CMainFrame& m_frame;
  qeFrameDialogs* m_next = nullptr;
  std::unique_ptr<qeQReviewDlg> m_page;
  qeAddTextDlg m_addText;
  int32_t m_shapeKind = -1;
  bool m_covering = false;
  std::set<plat::WindowHandle> m_covered;
};

void CMainFrame::BindReviewWindows() {
  if (m_reviewWindows == nullptr) m_reviewWindows = std::make_shared<qeMainFrameReviewWindows>(*this);
  // A test that put its own recording slots in keeps them.
  if (m_dialogs == &m_noDialogs || m_dialogs == m_netLengthDialogs.get()) {
    m_reviewWindows->SetNext(m_dialogs == &m_noDialogs ? nullptr : m_dialogs);
    SetDialogs(m_reviewWindows.get());
  }
  // The Shape gallery of every category that carries it: the screen draws
  // the entries' names.
  if (m_ribbon != nullptr)
    for (int32_t c = 0; c < m_ribbon->CategoryCount(); ++c)
      if (m_ribbon->ElementIn(c, kShapeGallery) != nullptr)
        m_ribbon->SetPaletteEntries(c, kShapeGallery, {std::begin(kShapeEntries), std::end(kShapeEntries)}, {});
}

qeQReviewDlg* CMainFrame::GetReviewPage() {
  if (m_reviewWindows == nullptr) BindReviewWindows();
  return m_reviewWindows->Page();
}

void CMainFrame::SyncReviewPage() {
  if (m_reviewWindows != nullptr) m_reviewWindows->Sync();
}

qeAddTextDlg& CMainFrame::GetAddTextDialog() {
  if (m_reviewWindows == nullptr) BindReviewWindows();
  return m_reviewWindows->AddText();
}

void CMainFrame::EditReviewObject(qeObjCad* object) {
  qePCBView* view = GetActiveDesignView();
  if (object == nullptr || view == nullptr || view->GetBoardPtr() == nullptr) return;
  qeAddTextDlg& dialog = GetAddTextDialog();
  if (object->GetTypeCode() == QE_TYPE_PCBDIM)
    dialog.PrepareDimension(static_cast<qePcbDim*>(object));
  else if (auto* shape = dynamic_cast<qePcbShape*>(object))
    dialog.Prepare(shape);
  else
    return;
  // The edits took effect while the user made them; Cancel takes them back.
  if (dialog.DoModal() != plat::ui::kIdOk) dialog.RevertTarget();
  view->Redraw();
}

// ------------------------------------------------------------------ parts

void qeProgramFrameParts::ShowReviews(const void* board) {
  qeQReviewDlg* page = m_frame.GetReviewPage();
  if (page == nullptr) return;
  // The page reads the active view itself: a board or nothing.
  (void)board;
  page->RefreshReviews();
  m_frame.SyncReviewPage();
}

bool qeProgramFrameParts::IsReviewPageActive(qeFrameView& view) {
  (void)view;
  const plat::ui::Pane* quick = m_frame.GetQuickMenuPane();
  return quick != nullptr && quick->Prop("page") == std::to_string(kReviewPage) &&
         m_frame.GetReviewPage() != nullptr;
}

void qeProgramFrameParts::ClearReviewGridItem() {
  if (qeQReviewDlg* page = m_frame.GetReviewPage(); page != nullptr && page->GetGrid() != nullptr)
    page->GetGrid()->ClearChoice();
}

}  // namespace qeLibrary
