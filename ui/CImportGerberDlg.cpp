/*
 * Fills a combo box with the Gerber board views and turns the selected position back into a view.
 * FillList takes the given views, or the application's when none were given, and stores each
 * listed view in m_views under the position AddString returned. OnInitDialog answers at once when
 * exactly one view is listed; otherwise OnOK looks the selection up. The views are borrowed
 * pointers, so OnViewDestroyed has to be called when one of them goes away.
 */
#include "ui/CImportGerberDlg.h"

#include <utility>

#include "model/qeLibBoard.h"
#include "platform/ui/frame.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

constexpr int32_t kListHeight = 30;

}  // namespace

plat::ui::DialogTemplate CImportGerberDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = IDD;
  t.caption = "Import from Gerber";
  t.rect = {0, 0, 320, 130};
  t.items = {
      DialogItem{IDC_LABEL, ItemKind::Static, "Select gerber document:", {10, 10, 310, 30}, 0},
      DialogItem{IDC_DOCUMENTS, ItemKind::Combo, "", {10, 30, 310, 30 + kListHeight}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "OK", {140, 90, 220, 112}, plat::ui::kItemDefault},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "Cancel", {230, 90, 310, 112}, 0},
  };
  return t;
}

CImportGerberDlg::CImportGerberDlg(plat::ui::Widget* owner) : Dialog(MakeTemplate(), owner) {}

// An empty vector still counts as given: the dialog then lists nothing and does not turn to the
// application's views.
CImportGerberDlg::CImportGerberDlg(plat::ui::Widget* owner, std::vector<qePCBView*> views)
    : Dialog(MakeTemplate(), owner), m_givenViews(std::move(views)) {}

CImportGerberDlg::~CImportGerberDlg() = default;

bool CImportGerberDlg::IsGerberView(const qePCBView& view) {
  const qeLibBoard* board = view.GetBoardPtr();
  // A view without a board has no kind to test, and a schematic view is refused whatever its kind.
  if (board == nullptr || view.ShowsSchematic()) return false;
  // The board's kind, the view's, or the kind the frame opened it as.
  return ((board->GetDesignKind() | view.GetDesignKind() | view.qeFrameView::GetDesignKind()) & kGerberKind) != 0;
}

std::vector<qePCBView*> CImportGerberDlg::ApplicationViews() {
  std::vector<qePCBView*> views;
  const plat::ui::Application* app = plat::ui::Application::Current();
  if (app == nullptr) return views;
  for (plat::ui::View* view : app->AllViews())
    if (auto* design = dynamic_cast<qePCBView*>(view)) views.push_back(design);
  return views;
}

bool CImportGerberDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (m_pFont != nullptr)
    for (int32_t id : {int32_t{plat::ui::kIdOk}, int32_t{plat::ui::kIdCancel}, IDC_DOCUMENTS, IDC_LABEL})
      if (plat::ui::Widget* item = Item(id)) item->SetFont(*m_pFont);
  FillList();
  if (m_views.size() == 1) {
    // Nothing to ask: the only Gerber document takes the files.
    m_pChosenView = m_views.begin()->second;
    // Returning here skips the selection and the layout, which an already ended dialog does not
    // need.
    EndDialog(plat::ui::kIdOk);
    return true;
  }
  if (plat::ui::ComboBox* list = GetList(); list != nullptr && list->Count() > 0) list->SetCurSel(0);
  const plat::WindowRect r = Window()->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  return true;
}

void CImportGerberDlg::FillList() {
  m_views.clear();
  plat::ui::ComboBox* list = GetList();
  if (list == nullptr) return;
  list->ResetContent();
  for (qePCBView* view : m_givenViews ? *m_givenViews : ApplicationViews()) {
    if (view == nullptr || !IsGerberView(*view)) continue;
    // Lookups go by position, so two documents with the same name stay distinct.
    const int32_t index = list->AddString(view->GetDesignName().GetText());
    m_views[index] = view;
  }
}

void CImportGerberDlg::OnViewDestroyed(const qePCBView& view) {
  // Also taken out of the given list, or a later FillList would list it again.
  if (m_givenViews) std::erase(*m_givenViews, &view);
  if (m_pChosenView == &view) m_pChosenView = nullptr;
  plat::ui::ComboBox* list = GetList();
  qePCBView* selected = nullptr;
  // Read before the list and m_views are emptied below, which would lose the selected view.
  if (list != nullptr) {
    auto it = m_views.find(list->CurSel());
    selected = it != m_views.end() ? it->second : nullptr;
  }
  bool listed = false;
  for (const auto& [index, shown] : m_views) listed = listed || shown == &view;
  if (!listed || list == nullptr) return;
  // The list is built again without the view; the selection stays on the
  // view it was on, or goes when that view went.
  std::vector<qePCBView*> rest;
  for (const auto& [index, shown] : m_views)
    if (shown != &view) rest.push_back(shown);
  m_views.clear();
  list->ResetContent();
  // With three views listed and the second selected, losing the first puts the second at position
  // 0 and keeps it selected; losing the second leaves -1, no selection.
  int32_t keep = -1;
  for (qePCBView* shown : rest) {
    const int32_t index = list->AddString(shown->GetDesignName().GetText());
    m_views[index] = shown;
    if (shown == selected) keep = index;
  }
  list->SetCurSel(keep);
}

void CImportGerberDlg::OnOK() {
  const plat::ui::ComboBox* list = GetList();
  auto it = list != nullptr ? m_views.find(list->CurSel()) : m_views.end();
  // With nothing selected the lookup misses, so the answer is null although the dialog ends with
  // OK; the caller has to test for it.
  m_pChosenView = it != m_views.end() ? it->second : nullptr;
  EndDialog(plat::ui::kIdOk);
}

void CImportGerberDlg::OnSize(int32_t width, int32_t height) {
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::ui::Widget* item = Item(id)) item->SetRect({x, y, x + w, y + h});
  };
  // The label ends where the list begins, so neither covers the other; the
  // list is as high as a drop-down list draws its text whole.
  place(IDC_LABEL, 10, 10, width - 20, 20);
  place(IDC_DOCUMENTS, 10, 30, width - 20, kListHeight);
  // At width 320 OK spans 140 to 220 and Cancel 230 to 310, which leaves 10 between them and 10 at
  // the right.
  place(plat::ui::kIdOk, width - 180, height - 30, 80, 22);
  place(plat::ui::kIdCancel, width - 90, height - 30, 80, 22);
}

}  // namespace qeLibrary
