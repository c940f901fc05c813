/*
 * Shows the nets that share one name across a schematic's sheets and keeps the grid and the view's
 * selection in step in both directions. Refresh goes from a net to the grid: it rebuilds the rows
 * when the name changes, then marks the net's row. OnRowChanged goes back, from the current row
 * through m_rowNets to a selection in m_view. Two flags keep these paths from feeding each other:
 * m_filling mutes OnRowChanged while Refresh works on the grid, and m_selecting stops Refresh from
 * marking a row while OnRowChanged selects.
 */
#include "ui/qeConnectedNetDlg.h"

#include <algorithm>

#include "foundation/qeContainerLinear.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/controls.h"
#include "view/qeEventManager.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Changes the letters a to z and leaves other bytes as they are, so "Clk_1" becomes "CLK_1". Names
// are compared in this form, which is what makes the match ignore case.
std::string Upper(const qeString& text) {
  std::string s = static_cast<const char*>(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The items have empty rectangles here; Layout places them. The grid is not in the template but
// added in BuildItems.
plat::ui::DialogTemplate NetTemplate() {
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = qeConnectedNetDlg::IDD;
  t.caption = "List Connected Nets";
  t.rect = {0, 0, 340, 400};
  t.items.push_back({qeConnectedNetDlg::IDC_LABEL, ItemKind::Static, "Net Name:", {}, 0});
  t.items.push_back({qeConnectedNetDlg::IDC_NAME, ItemKind::Edit, "", {}, plat::ui::kItemDisabled});
  t.items.push_back({plat::ui::kIdCancel, ItemKind::Button, "Close", {}, 0});
  return t;
}

}  // namespace

qeConnectedNetDlg::qeConnectedNetDlg(plat::ui::Widget* owner) : Dialog(NetTemplate(), owner) {}

qeConnectedNetDlg::~qeConnectedNetDlg() = default;

void qeConnectedNetDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  m_grid = window.Add<qeCBCGPGridCtrl>(&window, IDC_GRID);
}

bool qeConnectedNetDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  m_grid->SetProp("hscroll", "1");
  m_grid->m_pOwner = this;
  // The lambda captures nothing and casts its first argument back to the dialog, so the owner
  // pointer has to be this dialog.
  m_grid->m_pfnOnChangeSelection = [](void* self, int32_t, int32_t) {
    static_cast<qeConnectedNetDlg*>(self)->OnRowChanged();
  };
  // Column 0 is hidden: the row's net is kept beside the grid.
  m_grid->AddColumn("", 0);
  m_grid->AddColumn("Sheet", 53);
  m_grid->AddColumn("Pins", 250);
  m_grid->EnableFilterBar(true);
  m_grid->SetFilterPrompt("<all>");
  if (plat::ui::Widget* name = Item(IDC_NAME)) name->Enable(false);
  const plat::WindowRect r = Window()->Rect();
  Layout(r.right - r.left, r.bottom - r.top);
  return true;
}

void qeConnectedNetDlg::Layout(int32_t width, int32_t height) {
  // The label is as wide as its caption needs in the frame's font; the box
  // sits 10 pixels right of it, centred on it.
  constexpr int32_t kLabelWidth = 75;
  if (plat::ui::Widget* label = Item(IDC_LABEL)) label->SetRect({4, 11, 4 + kLabelWidth, 31});
  if (plat::ui::Widget* name = Item(IDC_NAME)) {
    const int32_t left = 4 + kLabelWidth + 10;
    // In a window narrower than 93 pixels the right edge stays at the left one, so the box becomes
    // empty instead of inverted.
    name->SetRect({left, 10, std::max(left, width - 4), 32});
  }
  // The 77 pixels are the 42 above the grid and 35 below it. At a height of 400 the grid ends at
  // 365 and the button starts at 375.
  if (m_grid) m_grid->SetRect({0, 42, width, 42 + std::max(0, height - 77)});
  if (plat::ui::Widget* close = Item(plat::ui::kIdCancel))
    close->SetRect({width - 80, height - 25, width, height - 3});
}

void qeConnectedNetDlg::SetControlsFont(const plat::ui::Font& font) {
  if (!Window()) return;
  Window()->SetFont(font);
  for (int32_t id : {IDC_LABEL, IDC_NAME, static_cast<int32_t>(plat::ui::kIdCancel)})
    if (plat::ui::Widget* c = Item(id)) c->SetFont(font);
  if (m_grid) m_grid->SetFont(font);
}

qePCBView* qeConnectedNetDlg::XActiveView() const { return m_frame ? m_frame->GetActiveDesignView() : nullptr; }

qeSchNet* qeConnectedNetDlg::RowNet(int32_t row) const {
  auto it = m_rowNets.find(row);
  return it == m_rowNets.end() ? nullptr : it->second;
}

void qeConnectedNetDlg::ForgetView(const qePCBView* view) {
  if (view == nullptr || view != m_view) return;
  // Cleared before the refresh, because Refresh leaves the rows alone while a board view is
  // active; without a view, OnRowChanged ignores them.
  m_view = nullptr;
  Refresh(nullptr);
}

void qeConnectedNetDlg::Refresh(qeSchNet* net) {
  if (!Window() || !m_grid) return;
  m_filling = true;
  const std::string name = net ? Upper(net->GetName()) : std::string();
  auto* box = ItemAs<plat::ui::Edit>(IDC_NAME);
  // The box holds the upper-cased name of the last rebuild, so it serves as the key of what is
  // listed.
  const bool same = net != nullptr && box != nullptr && box->Text() == name;
  qePCBView* active = XActiveView();
  // With no active view the rebuild still runs and leaves the list empty; an active view without a
  // schematic skips it.
  const bool rebuild = !same && (active == nullptr || active->GetSchematic() != nullptr);
  if (rebuild) {
    ++m_builds;
    if (box) box->SetText(name);
    m_grid->BeginUpdate();
    m_grid->DeleteAll();
    m_rowNets.clear();
    m_view = nullptr;
    if (active && active->GetSchematic() && !name.empty()) {
      m_view = active;
      const auto& sheets = active->GetSchematic()->GetSheets();
      for (int32_t s = 0; s < sheets.GetCount(); ++s) {
        qeSchSheet* sheet = sheets.GetAt(s);
        const auto& items = sheet->GetItems();
        qeSchSameNet* group = nullptr;
        // The first group of that name ends the search on a sheet, and a sheet without one adds no
        // rows. The type code is tested before the casts.
        for (int32_t i = 0; i < items.GetCount() && !group; ++i) {
          qeCadSch* item = items.GetAt(i);
          if (item && item->GetTypeCode() == QE_TYPE_SCHSAMENET &&
              Upper(static_cast<qeSchSameNet*>(item)->GetName()) == name)
            group = static_cast<qeSchSameNet*>(item);
        }
        if (!group) continue;
        const auto& nets = group->GetNets();
        for (int32_t n = 0; n < nets.GetCount(); ++n) {
          qeSchNet* member = nets.GetAt(n);
          if (!member) continue;
          std::string pins;
          for (auto it = member->GetPins().GetIterator(); it.GetNode() != nullptr; it++) {
            const qeSchPin* pin = it.GetNode()->value;
            const auto* owner = pin ? dynamic_cast<const qeSchInst*>(pin->GetOwner()) : nullptr;
            // Pins without an instance or a reference designator are left out; the others join up
            // as in "U1.3, R2.1". A net left with no pins still gets its row.
            if (!owner || owner->GetRefDes().IsEmpty()) continue;
            if (!pins.empty()) pins += ", ";
            pins += std::string(static_cast<const char*>(owner->GetRefDes())) + "." +
                    static_cast<const char*>(pin->GetName());
          }
          const int32_t row = m_grid->AddRow();
          m_grid->SetCell(row, 0, plat::ui::GridCell::Text(""));
          m_grid->SetCell(row, 1, plat::ui::GridCell::Text(std::to_string(sheet->GetNumber())));
          m_grid->SetCell(row, 2, plat::ui::GridCell::Text(pins));
          // Keyed by the number AddRow returned, not by the place on the screen; DisplayRows and
          // CurrentRow are looked up with the same numbers.
          m_rowNets[row] = member;
        }
      }
    }
    m_grid->EndUpdate();
  }
  // Runs after a skipped rebuild too, since another net of the same name has a different row.
  // While OnRowChanged is selecting, the user's own row is left as it is.
  if (!m_selecting && net) {
    for (int32_t row : m_grid->DisplayRows()) {
      if (RowNet(row) != net) continue;
      m_grid->ClearSelection();
      m_grid->SetCurrent(row, 1);
      const int32_t index = m_grid->DisplayIndex(row);
      // The range takes display positions, so the row number is converted first: with three
      // columns, position 4 gives {0, 4, 2, 4}, the whole row.
      m_grid->AddSelectionRange({0, index, m_grid->ColumnCount() - 1, index});
      m_grid->SetProp("ensurevisible", std::to_string(index));
      break;
    }
  }
  m_filling = false;
}

void qeConnectedNetDlg::OnRowChanged() {
  if (m_filling || !m_view || !m_frame) return;
  qeContainerLinear<qePCBView*> views;
  m_frame->GetOpenDesignViews(views);
  bool open = false;
  // Compares pointers without using m_view, so a view that is no longer open is not touched.
  for (auto* node = views.GetHead(); node; node = node->next) open = open || node->value == m_view;
  if (!open) return;
  qeSchNet* net = RowNet(m_grid->CurrentRow());
  if (!net) return;
  // A net is selected together with its labels and pins. The list is local and holds plain
  // pointers to them.
  qeContainerLinear<qeObjCad*> list;
  list.AddTail(net);
  const auto& labels = net->GetLabels();
  for (int32_t i = 0; i < labels.GetCount(); ++i) list.AddTail(labels.GetAt(i));
  for (auto it = net->GetPins().GetIterator(); it.GetNode() != nullptr; it++) list.AddTail(it.GetNode()->value);
  // Has to cover both calls, as either may lead back into Refresh through a selection change.
  m_selecting = true;
  m_view->SelectObjects(&list, true, true);
  qeEventManager().SynchronizeSelection(m_view, &list, 0);
  m_selecting = false;
}

// Hides the window without destroying it, so the rows and the name stay for the next time it is
// shown.
void qeConnectedNetDlg::Close() {
  m_stroke.ReleaseDialogCapture();
  if (Window()) Window()->Show(false);
}

bool qeConnectedNetDlg::HandleControl(int32_t id, uint16_t code) {
  // Handled here so that the base class does not get the Close button's click for this modeless
  // window.
  if (id == plat::ui::kIdCancel && code == plat::ui::kNotifyClicked) {
    Close();
    return true;
  }
  return Dialog::HandleControl(id, code);
}

bool qeConnectedNetDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // The list has no OK of its own: the window only shows where a net goes,
  // so a finished OK stroke puts it away like Close.
  if (m_stroke.RunDialogKeys(*this, event, m_frame != nullptr ? &m_frame->Settings() : nullptr, false,
                             [this] { Close(); }, [this] { Close(); }))
    return true;
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
