/*
 * Builds two dialogs over a running frame: a page that edits the quick-access bar or the
 * visibility of ribbon categories, and a list of child frames to activate or close. The page works
 * on the copy in chosen_ or on the list's selection, and writes to the ribbon in DoDataExchange
 * when saving. Row numbers double as indexes into shown_, chosen_, the categories or the frames,
 * so each fill must keep its source's order.
 */
#include "platform/ui/customize.h"

#include <algorithm>

namespace qeLibrary::plat::ui {

namespace {
DialogTemplate PageTemplate(bool quick) {
  DialogTemplate t;
  t.id = quick ? 0x3181 : 0x3180;
  t.caption = quick ? "Quick Access Toolbar" : "Customize Ribbon";
  t.rect = {0, 0, 420, 300};
  t.items = {
      {kCustGroups, ItemKind::Combo, "", {7, 7, 200, 27}, 0},
      {kCustCommands, ItemKind::List, "", {7, 32, 200, 290}, 0},
      {kCustChosen, ItemKind::List, "", {260, 32, 413, 290}, quick ? 0u : kItemMultiSelect},
  };
  if (quick) {
    t.items.push_back({kCustAdd, ItemKind::Button, "Add >>", {205, 100, 255, 124}, 0});
    t.items.push_back({kCustRemove, ItemKind::Button, "<< Remove", {205, 130, 255, 154}, 0});
  }
  return t;
}
}  // namespace

CustomizePage::CustomizePage(Ribbon& ribbon, bool quickAccess)
    : Dialog(PageTemplate(quickAccess)), ribbon_(ribbon), quick_(quickAccess) {}

// Groups must be added before the dialog is initialised, because OnInitDialog copies their names
// into the combo box once.
void CustomizePage::AddCommandGroup(const std::string& name, const std::vector<int32_t>& ids) {
  groups_.emplace_back(name, ids);
}

std::vector<int32_t> CustomizePage::NotInRibbon(const Ribbon& ribbon, const std::vector<int32_t>& all) {
  // The binary search needs AllCommands to return ascending ids. With {3, 7} in the ribbon and {5,
  // 3, 9} in `all`, the result is {5, 9}, in the order of `all`.
  std::vector<int32_t> in = ribbon.AllCommands(), out;
  for (int32_t id : all)
    if (!std::binary_search(in.begin(), in.end(), id)) out.push_back(id);
  return out;
}

std::string CustomizePage::CommandName(int32_t id) const {
  RibbonElement* e = const_cast<Ribbon&>(ribbon_).Element(id);
  // An id without an element, or with an empty text, still gets a row: 57 reads "Command 57".
  return e && !e->text.empty() ? e->text : "Command " + IntText(id);
}

bool CustomizePage::OnInitDialog() {
  auto* groups = ItemAs<ComboBox>(kCustGroups);
  for (auto& [name, ids] : groups_) groups->AddString(name);
  groups->SetCurSel(groups_.empty() ? -1 : 0);
  // Edits go to this copy until the saving exchange hands it back to the ribbon.
  chosen_ = ribbon_.QuickAccess();
  FillCommands();
  FillChosen();
  return true;
}

void CustomizePage::FillCommands() {
  auto* list = ItemAs<ListBox>(kCustCommands);
  list->ResetContent();
  shown_.clear();
  int32_t g = ItemAs<ComboBox>(kCustGroups)->CurSel();
  // Without a group, both the list and shown_ stay empty, so Add finds nothing to index.
  if (g < 0) return;
  for (int32_t id : groups_[g].second) {
    shown_.push_back(id);
    list->AddString(CommandName(id));
  }
}

void CustomizePage::FillChosen() {
  auto* list = ItemAs<ListBox>(kCustChosen);
  list->ResetContent();
  if (quick_) {
    for (int32_t id : chosen_) list->AddString(CommandName(id));
    return;
  }
  for (int32_t c = 0; c < ribbon_.CategoryCount(); ++c) {
    list->AddString(ribbon_.Category(c).name);
    // Row c stands for category c; the saving exchange reads the selection back by the same index.
    list->SetSelected(c, ribbon_.Category(c).visible);
  }
}

void CustomizePage::DoDataExchange(DataExchange& dx) {
  if (!dx.Saving()) return;
  if (quick_) {
    ribbon_.SetQuickAccess(chosen_);
    return;
  }
  auto* list = ItemAs<ListBox>(kCustChosen);
  for (int32_t c = 0; c < ribbon_.CategoryCount(); ++c) ribbon_.ShowCategory(c, list->Selected(c));
}

bool CustomizePage::HandleControl(int32_t id, uint16_t code) {
  if (id == kCustGroups && code == kNotifySelChange) {
    FillCommands();
    return true;
  }
  if (id == kCustAdd && code == kNotifyClicked) {
    int32_t sel = ItemAs<ListBox>(kCustCommands)->CurSel();
    // shown_ runs parallel to the rows, so the selection indexes it directly. A command already
    // chosen is not added twice.
    if (sel >= 0 && std::find(chosen_.begin(), chosen_.end(), shown_[sel]) == chosen_.end()) {
      chosen_.push_back(shown_[sel]);
      FillChosen();
    }
    return true;
  }
  if (id == kCustRemove && code == kNotifyClicked) {
    int32_t sel = ItemAs<ListBox>(kCustChosen)->CurSel();
    if (sel >= 0 && sel < static_cast<int32_t>(chosen_.size())) {
      chosen_.erase(chosen_.begin() + sel);
      FillChosen();
    }
    return true;
  }
  return Dialog::HandleControl(id, code);
}

namespace {
DialogTemplate WindowListTemplate() {
  DialogTemplate t;
  t.id = 0x3190;
  t.caption = "Windows";
  t.rect = {0, 0, 360, 260};
  t.items = {
      {kWinList, ItemKind::List, "", {7, 7, 260, 250}, 0},
      {kWinActivate, ItemKind::Button, "&Activate", {270, 7, 350, 31}, kItemDefault},
      {kWinClose, ItemKind::Button, "&Close Window(s)", {270, 37, 350, 61}, 0},
      {kIdOk, ItemKind::Button, "OK", {270, 226, 350, 250}, 0},
  };
  return t;
}
}  // namespace

WindowListDialog::WindowListDialog(MainFrame& frame) : Dialog(WindowListTemplate(), &frame), frame_(frame) {}

bool WindowListDialog::OnInitDialog() {
  Fill();
  return true;
}

void WindowListDialog::Fill() {
  auto* list = ItemAs<ListBox>(kWinList);
  list->ResetContent();
  const auto& frames = frame_.Client()->Frames();
  for (size_t i = 0; i < frames.size(); ++i) {
    list->AddString(frames[i]->Text());
    if (frames[i] == frame_.ActiveChild()) list->SetCurSel(static_cast<int32_t>(i));
  }
}

bool WindowListDialog::HandleControl(int32_t id, uint16_t code) {
  if (code == kNotifyClicked && (id == kWinActivate || id == kWinClose)) {
    int32_t sel = ItemAs<ListBox>(kWinList)->CurSel();
    const auto& frames = frame_.Client()->Frames();
    // A click without a valid selection counts as handled and leaves the dialog open.
    if (sel < 0 || sel >= static_cast<int32_t>(frames.size())) return true;
    if (id == kWinActivate) {
      frame_.Client()->Activate(frames[sel]);
      EndDialog(kIdOk);
    } else {
      frames[sel]->Close();
      // Closing a frame can shift the later ones, so the rows are rebuilt to match the frame
      // indexes again.
      Fill();
    }
    return true;
  }
  return Dialog::HandleControl(id, code);
}

}  // namespace qeLibrary::plat::ui
