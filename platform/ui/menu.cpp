#include "platform/ui/menu.h"

#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

namespace qeLibrary::plat::ui {

Menu Menu::FromRows(const std::vector<MenuRow>& rows) {
  Menu root;
  std::vector<std::vector<MenuItem>*> stack{&root.items_};
  for (const MenuRow& r : rows) {
    size_t depth = static_cast<size_t>(r.depth < 0 ? 0 : r.depth);
    // A row deeper than its parent allows hangs under the deepest open menu.
    if (depth >= stack.size()) depth = stack.size() - 1;
    stack.resize(depth + 1);
    stack.back()->push_back(MenuItem{r.id, r.text, true, 0, {}});
    stack.push_back(&stack.back()->back().sub);
  }
  return root;
}

Menu& Menu::Append(int32_t id, const std::string& text) {
  items_.push_back(MenuItem{id, text, true, 0, {}});
  return *this;
}

Menu& Menu::AppendSeparator() {
  items_.push_back(MenuItem{});
  return *this;
}

Menu& Menu::AppendPopup(const std::string& text, const Menu& sub) {
  items_.push_back(MenuItem{0, text, true, 0, sub.items_});
  return *this;
}

namespace {
int32_t RemoveIn(std::vector<MenuItem>& items, int32_t id) {
  int32_t n = static_cast<int32_t>(std::erase_if(items, [id](const MenuItem& m) { return m.id == id && id != 0; }));
  for (MenuItem& m : items) n += RemoveIn(m.sub, id);
  return n;
}

MenuItem* FindIn(std::vector<MenuItem>& items, int32_t id) {
  for (MenuItem& m : items) {
    if (m.id == id && id != 0) return &m;
    if (MenuItem* f = FindIn(m.sub, id)) return f;
  }
  return nullptr;
}

void UpdateIn(std::vector<MenuItem>& items, const std::vector<CommandTarget*>& chain) {
  for (MenuItem& m : items) {
    if (!m.sub.empty()) {
      UpdateIn(m.sub, chain);
      continue;
    }
    if (m.id == 0) continue;
    CmdUI ui;
    ui.id = m.id;
    ui.checked = m.checked;
    RouteUpdate(chain, ui);
    m.enabled = ui.enabled;
    m.checked = ui.checked;
    if (ui.text) m.text = *ui.text;
  }
}

void Describe(Widget& w, const std::vector<MenuItem>& items, const std::string& prefix) {
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& m = items[i];
    std::string key = prefix + IntText(static_cast<int64_t>(i));
    w.SetProp(key, IntText(m.id) + "," + (m.enabled ? "1" : "0") + "," + IntText(m.checked) + "," + m.text);
    Describe(w, m.sub, key + ".");
  }
}
}  // namespace

int32_t Menu::Remove(int32_t id) { return RemoveIn(items_, id); }
MenuItem* Menu::Find(int32_t id) { return FindIn(items_, id); }

Menu Menu::SubMenu(size_t index) const {
  Menu m;
  if (index < items_.size()) m.items_ = items_[index].sub;
  return m;
}

void UpdateMenu(Menu& menu, const std::vector<CommandTarget*>& chain) { UpdateIn(menu.Items(), chain); }

int32_t TrackPopup(Menu& menu, int32_t x, int32_t y, Widget* owner, bool sendCommand) {
  if (Application* app = Application::Current()) UpdateMenu(menu, app->CommandChain());
  int32_t chosen = TrackPopupPlain(menu, x, y, owner);
  if (chosen && sendCommand && owner && owner->Alive())
    SendWindowMessage(owner->Handle(), kMsgCommand, static_cast<uintptr_t>(static_cast<uint16_t>(chosen)), 0);
  return chosen;
}

int32_t TrackPopupPlain(Menu& menu, int32_t x, int32_t y, Widget* owner) {
  Widget window("#32768", nullptr, 0, "popup");
  window.SetProp("at", IntText(x) + "," + IntText(y));
  Describe(window, menu.Items(), "item.");
  window.Show(true);
  ModalSession s;
  s.kind = ModalKind::Popup;
  s.text = "popup";
  s.window = &window;
  s.owner = owner && owner->Alive() ? owner->Handle() : 0;
  RunModal(s, nullptr, 0);
  int32_t chosen = static_cast<int32_t>(s.result);
  const MenuItem* item = chosen ? menu.Find(chosen) : nullptr;
  if (!item || !item->enabled || !item->sub.empty()) return 0;
  return chosen;
}

}  // namespace qeLibrary::plat::ui
