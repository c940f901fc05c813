/*
 * Works controls by id beneath a root widget, and mirrors property changes for comparison with the
 * live widgets. Actions on a control go through Usable and then a cast to the expected type, so a
 * missing, disabled or wrong-typed control answers false. ClickTreeItem and Key build input events
 * for DeliverInput; the other actions call the control's own methods. Text and Enabled read
 * through Find, so they also answer for disabled controls. RecordingPresenter fills its mirror
 * from OnChange alone, while Model reads the widgets directly.
 */
#include "platform/ui/driver.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/proplist.h"
#include "platform/ui/tree.h"

namespace qeLibrary::plat::ui {

Widget* TestDriver::Find(int32_t id) const { return root_ ? root_->FindChild(id) : nullptr; }

// A null from here needs no check in the callers: dynamic_cast of a null pointer gives null.
Widget* TestDriver::Usable(int32_t id) const {
  Widget* w = Find(id);
  return w && w->Alive() && w->Enabled() ? w : nullptr;
}

bool TestDriver::Type(int32_t id, const std::string& text) {
  Widget* w = Usable(id);
  if (auto* e = dynamic_cast<Edit*>(w)) return e->Type(text);
  if (auto* c = dynamic_cast<ComboBox*>(w); c && c->Editable()) {
    c->SetValue(text);
    return true;
  }
  return false;
}

bool TestDriver::Press(int32_t id) {
  auto* b = dynamic_cast<Button*>(Usable(id));
  if (!b) return false;
  b->Click();
  return true;
}

bool TestDriver::SetCheck(int32_t id, int32_t state) {
  auto* c = dynamic_cast<CheckBox*>(Usable(id));
  if (!c) return false;
  // Three clicks at most, enough to go round a three-state box; a state the box never reaches ends
  // in false, not an endless loop.
  for (int i = 0; i < 3 && c->Check() != state; ++i) c->Click();
  return c->Check() == state;
}

bool TestDriver::Pick(int32_t id, int32_t index) {
  Widget* w = Usable(id);
  if (auto* c = dynamic_cast<ComboBox*>(w)) {
    // Reading the selection back makes the answer tell whether the pick took effect.
    c->Pick(index);
    return c->CurSel() == index;
  }
  if (auto* l = dynamic_cast<ListBox*>(w)) {
    l->Pick(index);
    return l->CurSel() == index;
  }
  if (auto* v = dynamic_cast<ListView*>(w)) {
    v->Pick(index);
    return v->CurSel() == index;
  }
  if (auto* t = dynamic_cast<TabControl*>(w)) {
    t->Pick(index);
    return t->CurSel() == index;
  }
  return false;
}

bool TestDriver::EditProperty(int32_t id, int32_t row, const std::string& value) {
  auto* list = dynamic_cast<PropertyList*>(Usable(id));
  return list != nullptr && list->Edit(row, value);
}

bool TestDriver::ChooseOtherColour(int32_t id, int32_t row) {
  auto* list = dynamic_cast<PropertyList*>(Usable(id));
  return list != nullptr && list->ChooseOtherColour(row);
}

bool TestDriver::Step(int32_t id, int32_t delta) {
  auto* s = dynamic_cast<Spin*>(Usable(id));
  if (!s) return false;
  s->Step(delta);
  return true;
}

bool TestDriver::Drag(int32_t id, int32_t pos) {
  auto* s = dynamic_cast<Slider*>(Usable(id));
  if (!s) return false;
  s->Drag(pos);
  return true;
}

bool TestDriver::ClickTreeItem(int32_t id, int32_t item, uint32_t modifiers, bool right) {
  auto* tree = dynamic_cast<TreeView*>(Usable(id));
  if (!tree) return false;
  const std::vector<TreeItem> rows = tree->VisibleItems();
  const auto at = std::find(rows.begin(), rows.end(), item);
  if (at == rows.end()) return false;
  int32_t depth = 0;
  // Counts the ancestors, as the indent depends on them: an item with two parents above it has
  // depth 2, so x below is 3 * kIndent + 2.
  for (TreeItem p = tree->ParentOf(item); p; p = tree->ParentOf(p)) ++depth;
  InputEvent e;
  e.kind = InputEvent::Kind::ButtonDown;
  e.button = right ? InputEvent::Button::Right : InputEvent::Button::Left;
  e.modifiers = modifiers;
  e.x = (depth + 1) * TreeView::kIndent + 2;
  // Middle of the row, counted among visible items only: index 3 with a row height of 20 gives y =
  // 70.
  e.y = static_cast<int32_t>(at - rows.begin()) * tree->RowHeight() + tree->RowHeight() / 2;
  DeliverInput(tree->Handle(), e);
  return true;
}

bool TestDriver::Key(int32_t key, uint32_t modifiers) {
  Widget* target = Widget::Focused() ? Widget::Focused() : root_;
  if (!target) return false;
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  e.key = key;
  e.modifiers = modifiers;
  return DeliverInput(target->Handle(), e);
}

std::string TestDriver::Text(int32_t id) const {
  Widget* w = Find(id);
  return w ? w->Text() : std::string();
}

bool TestDriver::Enabled(int32_t id) const {
  Widget* w = Find(id);
  return w && w->Enabled();
}

void RecordingPresenter::OnChange(const ModelChange& c) {
  ++changes_;
  switch (c.kind) {
    // Indexing alone adds an empty entry, so a window without properties still matches its entry
    // in Model().
    case ModelChange::Kind::Created: mirror_[c.window]; break;
    case ModelChange::Kind::Destroyed: mirror_.erase(c.window); break;
    case ModelChange::Kind::Set: mirror_[c.window][c.key] = c.value; break;
    case ModelChange::Kind::Erased: mirror_[c.window].erase(c.key); break;
  }
}

void RecordingPresenter::OnPresent(WindowHandle, const Bitmap&) { ++presented_; }

RecordingPresenter::State RecordingPresenter::Model() {
  State s;
  for (Widget* w : Widget::All()) s[w->Handle()] = w->Props();
  return s;
}

}  // namespace qeLibrary::plat::ui
