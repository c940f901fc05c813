/*
 * Keeps each control's state in members or in string properties, and publishes through SetProp
 * what the screen needs to draw it. Program calls such as SetCheck or SetCurSel update that state
 * silently. User actions such as Click, Type, Pick, Step and Drag check Usable first, mostly go
 * through the same setters, and call Notify last, so the parent's handler already reads the new
 * state. List properties carry the index in their name ("item.3"), so inserting or deleting an
 * entry means publishing the later ones again. Members and properties have to change together, or
 * the screen shows something other than what the getters return.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/menu.h"
#include "platform/ui/shell.h"

namespace qeLibrary::plat::ui {

namespace {
const char* LookName(Button::Look look) {
  switch (look) {
    case Button::Look::Push: return "push";
    case Button::Look::Default: return "default";
    case Button::Look::Image: return "image";
    case Button::Look::Menu: return "menu";
    case Button::Look::Link: return "link";
  }
  // Reached only by a value outside the enumerators; it falls back to the plain look.
  return "push";
}

// Takes six hex digits from bit 23 down and ignores the top byte: 0x00FF8000 gives "#FF8000".
std::string Rgb(uint32_t rgb) {
  static const char* hex = "0123456789ABCDEF";
  std::string s = "#";
  for (int shift = 20; shift >= 0; shift -= 4) s += hex[(rgb >> shift) & 0xF];
  return s;
}

// The gate for user actions. Program setters do not ask it, so a disabled control can still be
// changed by code.
bool Usable(const Widget& w) { return w.Alive() && w.Enabled(); }
}  // namespace

// --- Button ----------------------------------------------------------------

Button::Button(Widget* parent, int32_t id, const std::string& text, Look look)
    : Widget("Button", parent, id, text), look_(look) {
  SetProp("look", LookName(look));
}

// Used by derived buttons. It publishes no "look", so the derived constructor has to set its own;
// look_ itself stays Push.
Button::Button(const std::string& className, Widget* parent, int32_t id, const std::string& text)
    : Widget(className, parent, id, text) {}

void Button::SetImage(int32_t imageId) { SetProp("image", IntText(imageId)); }

void Button::SetMenuItems(const std::vector<std::pair<int32_t, std::string>>& items) {
  menu_ = items;
  // A new list starts with every entry enabled. Both property groups are erased first, since an
  // old id missing from the new list would otherwise stay published.
  menuOff_.clear();
  ErasePropsWithPrefix("menu.");
  ErasePropsWithPrefix("menuoff.");
  for (auto& [id, text] : items) SetProp("menu." + IntText(id), text);
}

bool Button::EnableMenuItem(int32_t id, bool on) {
  // Refusing unknown ids keeps menuOff_ limited to ids that are in menu_.
  if (std::none_of(menu_.begin(), menu_.end(), [id](const auto& item) { return item.first == id; })) return false;
  auto at = std::find(menuOff_.begin(), menuOff_.end(), id);
  // Acts only on a real change, so an id is in menuOff_ at most once. Asking for the state an
  // entry already has changes nothing and still returns true.
  if (on && at != menuOff_.end()) {
    menuOff_.erase(at);
    EraseProp("menuoff." + IntText(id));
  } else if (!on && at == menuOff_.end()) {
    menuOff_.push_back(id);
    SetProp("menuoff." + IntText(id), "1");
  }
  return true;
}

// Looks only in the list of greyed ids, so an id the menu does not have also counts as enabled.
bool Button::MenuItemEnabled(int32_t id) const {
  return std::find(menuOff_.begin(), menuOff_.end(), id) == menuOff_.end();
}

void Button::SetMenuChoice(int32_t id) {
  menuChoice_ = id;
  SetProp("choice", IntText(id));
}

void Button::SetLink(const std::string& address) { SetProp("link", address); }

void Button::Click() {
  if (!Usable(*this)) return;
  // A link opens its address and then goes on to notify the parent like a plain button.
  if (look_ == Look::Link && !Prop("link").empty()) OpenAddress(Prop("link"));
  if (look_ == Look::Menu && !menu_.empty()) {
    // The menu drops down; only a choice notifies.
    Menu m;
    // The popup is built afresh from menu_ and menuOff_ on each click, so a change to either shows
    // the next time it drops down.
    for (auto& [id, text] : menu_) {
      m.Append(id, text);
      m.Items().back().enabled = MenuItemEnabled(id);
    }
    // The popup is placed at the button's lower left corner, in screen coordinates.
    WindowRect r = ScreenRect();
    int32_t chosen = TrackPopupPlain(m, r.left, r.bottom, this);
    // 0 means that nothing was chosen, so menu entries need ids other than 0. The earlier choice
    // then stays and the parent hears nothing.
    if (!chosen) return;
    SetMenuChoice(chosen);
  }
  Notify(kNotifyClicked);
}

bool Button::OnInput(const InputEvent& event) {
  using K = InputEvent::Kind;
  // The mouse acts on release, the space key on press. Click is virtual, so check boxes and radio
  // buttons take their input through here too. The event counts as handled even when Click ignores
  // it because the button is disabled.
  if ((event.kind == K::ButtonUp && event.button == InputEvent::Button::Left) ||
      (event.kind == K::KeyDown && event.key == kKeySpace)) {
    Click();
    return true;
  }
  return Widget::OnInput(event);
}

// --- Check box and radio button --------------------------------------------

CheckBox::CheckBox(Widget* parent, int32_t id, const std::string& text, bool threeState)
    : Button("Button", parent, id, text), threeState_(threeState) {
  SetProp("look", threeState ? "check3" : "check");
  SetProp("check", "0");
}

void CheckBox::SetCheck(int32_t state) {
  // Out-of-range states move to the nearest valid one: 2 on a two-state box becomes 1, and -1
  // becomes 0.
  check_ = std::clamp(state, 0, threeState_ ? 2 : 1);
  SetProp("check", IntText(check_));
}

void CheckBox::Click() {
  if (!Usable(*this)) return;
  // Three states cycle 0, 1, 2, 0; two states flip, as 1 - 0 is 1 and 1 - 1 is 0.
  SetCheck(threeState_ ? (check_ + 1) % 3 : 1 - check_);
  Notify(kNotifyClicked);
}

RadioButton::RadioButton(Widget* parent, int32_t id, const std::string& text, bool groupStart)
    : Button("Button", parent, id, text), groupStart_(groupStart) {
  SetProp("look", "radio");
  SetProp("check", "0");
}

void RadioButton::SetChecked(bool on) {
  checked_ = on;
  SetProp("check", on ? "1" : "0");
}

// Walks the parent's children, collecting radio buttons and starting over at each group start
// until this button has been seen; the next start then ends the walk. With A (start), B, C
// (start), D, asking B gives A and B, and asking D drops A and B at C and gives C and D. Other
// kinds of widget in between do not split a group.
std::vector<RadioButton*> RadioButton::Group() {
  std::vector<RadioButton*> group;
  // Without a parent there are no siblings to search, so the button is a group of its own.
  if (!Parent()) return {this};
  bool mine = false;
  for (Widget* w : Parent()->Children()) {
    auto* r = dynamic_cast<RadioButton*>(w);
    if (!r) continue;
    if (r->groupStart_ || group.empty()) {
      if (mine) break;
      group.clear();
    }
    group.push_back(r);
    if (r == this) mine = true;
  }
  return group;
}

void RadioButton::Click() {
  if (!Usable(*this)) return;
  // SetChecked notifies nothing, so the parent gets one notification, from the clicked button,
  // after the whole group is up to date.
  for (RadioButton* r : Group()) r->SetChecked(r == this);
  Notify(kNotifyClicked);
}

// --- Edit ------------------------------------------------------------------

Edit::Edit(Widget* parent, int32_t id, const std::string& text, Style style)
    : Widget("Edit", parent, id, text), style_(style) {
  // Only options that are on get a property. The limit is not published; Type applies it.
  if (style.multiLine) SetProp("multiline", "1");
  if (style.readOnly) SetProp("readonly", "1");
  if (style.password) SetProp("password", "1");
}

void Edit::SetReadOnly(bool on) {
  style_.readOnly = on;
  if (on)
    SetProp("readonly", "1");
  else
    EraseProp("readonly");
}

// Takes the complete new text, not a piece to insert; OnInput builds that text before calling
// here.
bool Edit::Type(const std::string& text) {
  if (!Usable(*this) || style_.readOnly) return false;
  std::string t = text;
  // Line breaks go before the limit is applied, so they use up none of it: with a limit of 3,
  // "a\nbcd" becomes "abcd" and then "abc".
  if (!style_.multiLine) t.erase(std::remove(t.begin(), t.end(), '\n'), t.end());
  // The limit counts bytes of the string, and 0 or less means no limit.
  if (style_.limit > 0 && static_cast<int32_t>(t.size()) > style_.limit) t.resize(style_.limit);
  SetText(t);
  // The selection asked for before stands for no place in the new text.
  if (!Prop("selection").empty()) EraseProp("selection");
  Notify(kNotifyChange);
  return true;
}

void Edit::SetSearchMode(bool on, const std::string& prompt) {
  SetProp("search", on ? "1" : "0");
  SetProp("prompt", on ? prompt : std::string());
}

void Edit::ClearSearch() {
  // Runs while the old text is still in place, so the callback can read it.
  if (onClear) onClear();
  // Going through Type keeps the read-only and disabled checks and sends the change notification.
  // A field that is already empty sends none.
  if (!Text().empty()) Type(std::string());
}

// Off is written as "0" here, while the constructor leaves the property out, so a reader has to
// treat both as off.
void Edit::SetPassword(bool on) {
  style_.password = on;
  SetProp("password", on ? "1" : "0");
}

std::string Edit::Shown() const {
  return style_.password ? std::string(Text().size(), '*') : Text();
}

// Stores the two ends as given, even reversed or past the text; OnInput orders and clamps them
// when it uses them.
void Edit::SetSelection(int32_t start, int32_t end) {
  SetProp("selection", IntText(start) + "," + IntText(end));
}

bool Edit::OnInput(const InputEvent& event) {
  // A key given to the field itself goes in at its selection, or at the
  // end when it has none, and leaves the caret after it: letters typed
  // before the screen's field had the keyboard keep their order.
  const bool character = event.kind == InputEvent::Kind::Char && event.key >= 0x20 && event.key < 0x7F;
  const bool back = event.kind == InputEvent::Kind::KeyDown && event.key == kKeyBack;
  if (!character && !back) return Widget::OnInput(event);
  std::string t = Text();
  const size_t size = t.size();
  // Without a selection both ends sit after the last character, so typing appends.
  size_t from = size, to = size;
  const std::string sel = Prop("selection");
  // The property is "start,end", and atol stops at the comma. With the text "hello" and the
  // selection "4,1", from is 1 and to is 4, so typing X gives "hXo" and a caret at 2.
  if (const size_t comma = sel.find(','); comma != std::string::npos) {
    const long a = std::atol(sel.c_str()), b = std::atol(sel.c_str() + comma + 1);
    from = static_cast<size_t>(std::clamp<long>(std::min(a, b), 0, static_cast<long>(size)));
    to = static_cast<size_t>(std::clamp<long>(std::max(a, b), 0, static_cast<long>(size)));
  }
  // With nothing selected, backspace widens the range by one to the left. At the very start there
  // is nothing to delete, but the key is still used up.
  if (back && from == to) {
    if (from == 0) return true;
    --from;
  }
  t.replace(from, to - from, character ? std::string(1, static_cast<char>(event.key)) : std::string());
  if (!Type(t)) return false;
  // Type erased the selection, so the caret has to be set after it. The text is read again because
  // the limit may have cut it shorter than the wanted position. The change notification has
  // already gone out by now, so a handler sees no selection.
  const size_t caret = std::min(from + (character ? 1 : 0), Text().size());
  SetSelection(static_cast<int32_t>(caret), static_cast<int32_t>(caret));
  return true;
}

// --- Combo box -------------------------------------------------------------

ComboBox::ComboBox(Widget* parent, int32_t id, bool editable)
    : Widget("ComboBox", parent, id), editable_(editable) {
  SetProp("count", "0");
  SetProp("sel", "-1");
}

void ComboBox::Publish() {
  SetProp("count", IntText(Count()));
  SetProp("sel", IntText(sel_));
}

// Entries keep the order of adding and duplicates are allowed. A negative icon means none and gets
// no property.
int32_t ComboBox::AddString(const std::string& text, int32_t icon) {
  items_.push_back({text, icon});
  int32_t i = Count() - 1;
  SetProp("item." + IntText(i), text);
  if (icon >= 0) SetProp("icon." + IntText(i), IntText(icon));
  Publish();
  return i;
}

void ComboBox::ResetContent() {
  items_.clear();
  sel_ = -1;
  ErasePropsWithPrefix("item.");
  ErasePropsWithPrefix("icon.");
  // An editable box keeps the text in its field when the list is emptied; otherwise the text
  // belonged to an entry that is now gone.
  if (!editable_) SetText("");
  Publish();
}

std::string ComboBox::ItemText(int32_t index) const {
  return index >= 0 && index < Count() ? items_[index].text : std::string();
}

int32_t ComboBox::ItemIcon(int32_t index) const {
  return index >= 0 && index < Count() ? items_[index].icon : -1;
}

bool ComboBox::SetItemIcon(int32_t index, int32_t icon) {
  if (index < 0 || index >= Count()) return false;
  items_[static_cast<size_t>(index)].icon = icon;
  if (icon >= 0)
    SetProp("icon." + IntText(index), IntText(icon));
  else
    EraseProp("icon." + IntText(index));
  return true;
}

// Compares exactly, case included, and returns the first of several equal entries.
int32_t ComboBox::FindExact(const std::string& text) const {
  for (int32_t i = 0; i < Count(); ++i)
    if (items_[i].text == text) return i;
  return -1;
}

void ComboBox::SetCurSel(int32_t index) {
  sel_ = index >= 0 && index < Count() ? index : -1;
  // ItemText gives an empty string for -1, so clearing the selection clears the shown text as
  // well.
  SetText(ItemText(sel_));
  Publish();
}

std::string ComboBox::Value() const { return editable_ ? Text() : ItemText(sel_); }

void ComboBox::SetValue(const std::string& text) {
  if (editable_) {
    SetText(text);
    // Text that matches no entry stays as the value of an editable box, with no entry selected. A
    // box without a field loses its selection instead.
    sel_ = FindExact(text);
    Publish();
  } else {
    SetCurSel(FindExact(text));
  }
}

bool ComboBox::Type(const std::string& text) {
  if (!editable_ || !Usable(*this)) return false;
  SetValue(text);
  Notify(kNotifyEditChange);
  return true;
}

// An index outside the list is ignored here, whereas SetCurSel treats it as a request to clear.
void ComboBox::Pick(int32_t index) {
  if (!Usable(*this) || index < 0 || index >= Count()) return;
  SetCurSel(index);
  Notify(kNotifySelChange);
}

// --- List box --------------------------------------------------------------

ListBox::ListBox(Widget* parent, int32_t id, bool multiSelect)
    : Widget("ListBox", parent, id), multi_(multiSelect) {
  Publish();
}

void ListBox::Publish() {
  SetProp("count", IntText(Count()));
  SetProp("sel", IntText(sel_));
}

int32_t ListBox::AddString(const std::string& text) { return InsertString(Count(), text); }

int32_t ListBox::InsertString(int32_t index, const std::string& text) {
  // An index out of range appends. The entry's real position is returned, so callers should use
  // that and not the index they passed.
  if (index < 0 || index > Count()) index = Count();
  // items_, selected_ and looks_ are parallel: entry i is described by slot i of each, so they
  // have to grow and shrink together.
  items_.insert(items_.begin() + index, text);
  selected_.insert(selected_.begin() + index, false);
  looks_.insert(looks_.begin() + index, ItemLook{});
  // The current entry moves down when something goes in at or above it: with sel_ 2, inserting at
  // 1 or at 2 makes it 3.
  if (sel_ >= index) ++sel_;
  // Every entry from here on has a new index, so its text and selection mark are published under
  // the new name.
  for (int32_t i = index; i < Count(); ++i) {
    SetProp("item." + IntText(i), items_[i]);
    if (selected_[i]) SetProp("selected." + IntText(i), "1"); else EraseProp("selected." + IntText(i));
  }
  PublishLook(index);
  Publish();
  return index;
}

bool ListBox::DeleteString(int32_t index) {
  if (index < 0 || index >= Count()) return false;
  items_.erase(items_.begin() + index);
  selected_.erase(selected_.begin() + index);
  looks_.erase(looks_.begin() + index);
  // Deleting the current entry leaves none current; deleting one above it moves it up, so with
  // sel_ 3, deleting entry 1 gives 2.
  if (sel_ == index) sel_ = -1; else if (sel_ > index) --sel_;
  for (int32_t i = index; i < Count(); ++i) {
    SetProp("item." + IntText(i), items_[i]);
    if (selected_[i]) SetProp("selected." + IntText(i), "1"); else EraseProp("selected." + IntText(i));
  }
  // Count() is now the index the last entry had before the deletion; its properties would
  // otherwise stay behind. PublishLook drops the matching "look." one.
  EraseProp("item." + IntText(Count()));
  EraseProp("selected." + IntText(Count()));
  PublishLook(index);
  Publish();
  return true;
}

void ListBox::ResetContent() {
  items_.clear();
  selected_.clear();
  looks_.clear();
  sel_ = -1;
  ErasePropsWithPrefix("item.");
  ErasePropsWithPrefix("selected.");
  ErasePropsWithPrefix("look.");
  Publish();
}

int32_t ListBox::AddSeparator() {
  int32_t i = AddString("");
  looks_[i].separator = true;
  PublishLook(i);
  return i;
}

// "look.<i>" is "image,height,flags" (flags: d disabled, s separator, g grey)
// for entries that differ from a plain row; a list with any is owner-drawn.
void ListBox::PublishLook(int32_t from) {
  // Looks at the whole list to decide on owner drawing, but rewrites only entries from `from` on.
  // An entry with image 3, default height, disabled and grey is published as "3,0,dg".
  bool any = false;
  for (int32_t i = 0; i < Count(); ++i) {
    const ItemLook& l = looks_[i];
    const bool plain = l.image < 0 && l.height == 0 && !l.disabled && !l.separator && !l.grey;
    any = any || !plain;
    if (i < from) continue;
    if (plain) {
      EraseProp("look." + IntText(i));
    } else {
      std::string flags = std::string(l.disabled ? "d" : "") + (l.separator ? "s" : "") + (l.grey ? "g" : "");
      SetProp("look." + IntText(i), IntText(l.image) + "," + IntText(l.height) + "," + flags);
    }
  }
  EraseProp("look." + IntText(Count()));
  if (any) SetProp("ownerdraw", "1");
}

void ListBox::SetItemImage(int32_t index, int32_t image) {
  if (index < 0 || index >= Count()) return;
  looks_[index].image = image;
  PublishLook(index);
}

void ListBox::SetItemHeight(int32_t index, int32_t pixels) {
  if (index < 0 || index >= Count()) return;
  // A negative height becomes 0, which ItemHeight reads as the default row height.
  looks_[index].height = std::max<int32_t>(0, pixels);
  PublishLook(index);
}

void ListBox::EnableItem(int32_t index, bool on) {
  if (index < 0 || index >= Count()) return;
  looks_[index].disabled = !on;
  PublishLook(index);
}

void ListBox::SetItemGrey(int32_t index, bool on) {
  if (index < 0 || index >= Count()) return;
  looks_[index].grey = on;
  PublishLook(index);
}

int32_t ListBox::ItemImage(int32_t index) const { return index >= 0 && index < Count() ? looks_[index].image : -1; }

int32_t ListBox::ItemHeight(int32_t index) const {
  if (index < 0 || index >= Count()) return 0;
  return looks_[index].height > 0 ? looks_[index].height : kDefaultItemHeight;
}

bool ListBox::ItemEnabled(int32_t index) const { return index >= 0 && index < Count() && !looks_[index].disabled; }
bool ListBox::IsSeparator(int32_t index) const { return index >= 0 && index < Count() && looks_[index].separator; }
bool ListBox::ItemGrey(int32_t index) const { return index >= 0 && index < Count() && looks_[index].grey; }

// Adds up the heights of the entries above, with no scroll offset. With heights 20, 30 and 20,
// entry 2 runs from 50 to 70.
WindowRect ListBox::ItemRect(int32_t index) const {
  if (index < 0 || index >= Count()) return {};
  int32_t top = 0;
  for (int32_t i = 0; i < index; ++i) top += ItemHeight(i);
  const WindowRect r = Rect();
  return {0, top, r.right - r.left, top + ItemHeight(index)};
}

int32_t ListBox::ItemFromPoint(int32_t x, int32_t y) const {
  const WindowRect r = Rect();
  if (x < 0 || x >= r.right - r.left || y < 0) return -1;
  int32_t top = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    // top is the lower edge of entry i here and does not belong to it: with default heights, y 19
    // hits entry 0 and y 20 hits entry 1.
    top += ItemHeight(i);
    if (y < top) return i;
  }
  return -1;
}

bool ListBox::OnInput(const InputEvent& event) {
  // The right button acts on press, the left on release. A list that is not usable leaves both to
  // the base class.
  if (event.kind == InputEvent::Kind::ButtonDown && event.button == InputEvent::Button::Right && Usable(*this)) {
    OnRButtonDown(event.modifiers, event.x, event.y);
    return true;
  }
  if (event.kind == InputEvent::Kind::ButtonUp && event.button == InputEvent::Button::Left && Usable(*this)) {
    // A click on an entry picks it (the screen's own list sends picks
    // directly; this serves a list the screen only draws).
    int32_t i = ItemFromPoint(event.x, event.y);
    if (i >= 0) Pick(i);
    return i >= 0;
  }
  return Widget::OnInput(event);
}

std::string ListBox::ItemText(int32_t index) const {
  return index >= 0 && index < Count() ? items_[index] : std::string();
}

void ListBox::SetCurSel(int32_t index) {
  sel_ = index >= 0 && index < Count() ? index : -1;
  // In a single-selection list the marks follow the current entry. With multiple selection only
  // the current entry moves and the marks stay.
  if (!multi_)
    for (int32_t i = 0; i < Count(); ++i) SetSelected(i, i == sel_);
  Publish();
}

bool ListBox::Selected(int32_t index) const {
  return index >= 0 && index < Count() && selected_[index];
}

// Changes only the mark; the current entry stays where it was.
void ListBox::SetSelected(int32_t index, bool on) {
  if (index < 0 || index >= Count()) return;
  selected_[index] = on;
  if (on) SetProp("selected." + IntText(index), "1"); else EraseProp("selected." + IntText(index));
}

std::vector<int32_t> ListBox::SelectedItems() const {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < Count(); ++i)
    if (selected_[i]) out.push_back(i);
  return out;
}

void ListBox::Pick(int32_t index) {
  if (!Usable(*this) || index < 0 || index >= Count()) return;
  if (multi_) {
    // A click toggles the entry's mark and makes it current either way, so the current entry may
    // be one that was just unmarked.
    SetSelected(index, !selected_[index]);
    sel_ = index;
    Publish();
  } else {
    SetCurSel(index);
  }
  Notify(kNotifySelChange);
}

// --- List view -------------------------------------------------------------

ListView::ListView(Widget* parent, int32_t id) : Widget("SysListView32", parent, id) {
  SetProp("rows", "0");
  SetProp("sel", "-1");
}

int32_t ListView::AddColumn(const std::string& title, int32_t width) {
  columns_.emplace_back(title, width);
  int32_t c = ColumnCount() - 1;
  SetProp("column." + IntText(c), title + "," + IntText(width));
  // Existing rows get empty cells for the new column, so SetCell can reach it. Those cells have no
  // property until something publishes them.
  for (auto& r : rows_) r.resize(columns_.size());
  return c;
}

// Rows before `from` keep their index and need no rewriting; the row count and selection are
// published every time.
void ListView::PublishRows(int32_t from) {
  for (int32_t r = from; r < RowCount(); ++r)
    for (int32_t c = 0; c < static_cast<int32_t>(rows_[r].size()); ++c)
      SetProp("cell." + IntText(r) + "." + IntText(c), rows_[r][c]);
  SetProp("rows", IntText(RowCount()));
  SetProp("sel", IntText(sel_));
}

int32_t ListView::InsertRow(int32_t index, const std::string& firstText) {
  if (index < 0 || index > RowCount()) index = RowCount();
  // At least one cell, so that the first text has a place even before a column is added.
  std::vector<std::string> row(std::max<size_t>(columns_.size(), 1));
  row[0] = firstText;
  rows_.insert(rows_.begin() + index, std::move(row));
  if (sel_ >= index) ++sel_;
  PublishRows(index);
  return index;
}

bool ListView::SetCell(int32_t row, int32_t column, const std::string& text) {
  if (row < 0 || row >= RowCount() || column < 0 || column >= static_cast<int32_t>(rows_[row].size()))
    return false;
  rows_[row][column] = text;
  SetProp("cell." + IntText(row) + "." + IntText(column), text);
  return true;
}

std::string ListView::Cell(int32_t row, int32_t column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= static_cast<int32_t>(rows_[row].size()))
    return {};
  return rows_[row][column];
}

bool ListView::DeleteRow(int32_t index) {
  if (index < 0 || index >= RowCount()) return false;
  rows_.erase(rows_.begin() + index);
  if (sel_ == index) sel_ = -1; else if (sel_ > index) --sel_;
  // Rows below have moved up, and the old last row's cells would stay published, so all cells are
  // erased and written again.
  ErasePropsWithPrefix("cell.");
  PublishRows(0);
  return true;
}

void ListView::DeleteAll() {
  rows_.clear();
  sel_ = -1;
  ErasePropsWithPrefix("cell.");
  PublishRows(0);
}

void ListView::SetCurSel(int32_t row) {
  sel_ = row >= 0 && row < RowCount() ? row : -1;
  SetProp("sel", IntText(sel_));
}

void ListView::Pick(int32_t row) {
  if (!Usable(*this) || row < 0 || row >= RowCount()) return;
  SetCurSel(row);
  Notify(kNotifySelChange);
}

// --- Statics, spin, slider, tabs, progress, splitter, tooltips --------------

Static::Static(Widget* parent, int32_t id, const std::string& text)
    : Widget("Static", parent, id, text) {}
void Static::SetTextColour(uint32_t rgb) { SetProp("colour", Rgb(rgb)); }
void Static::SetBitmap(int32_t bitmapId) { SetProp("bitmap", IntText(bitmapId)); }
void Static::SetSwatch(uint32_t rgb) { SetProp("swatch", Rgb(rgb)); }

Spin::Spin(Widget* parent, int32_t id, int32_t low, int32_t high)
    : Widget("msctls_updown32", parent, id), low_(low), high_(high) {
  SetRange(low, high);
}
void Spin::SetRange(int32_t low, int32_t high) {
  // The bounds may come in either order; std::clamp in SetPos needs low_ not above high_.
  low_ = std::min(low, high);
  high_ = std::max(low, high);
  SetProp("range", IntText(low_) + "," + IntText(high_));
  // Brings the position into the new range: at 80, SetRange(50, 10) gives the range 10 to 50 and
  // the position 50.
  SetPos(pos_);
}
void Spin::SetPos(int32_t pos) {
  pos_ = std::clamp(pos, low_, high_);
  SetProp("pos", IntText(pos_));
}
void Spin::Step(int32_t delta) {
  if (!Usable(*this)) return;
  // Stops at the ends without wrapping: in 0 to 100, a step of 5 from 98 gives 100. The parent is
  // notified even if the position did not move.
  SetPos(pos_ + delta);
  Notify(kNotifySelChange);
}

Slider::Slider(Widget* parent, int32_t id, int32_t low, int32_t high)
    : Widget("msctls_trackbar32", parent, id), low_(low), high_(high) {
  SetRange(low, high);
}
void Slider::SetRange(int32_t low, int32_t high) {
  low_ = std::min(low, high);
  high_ = std::max(low, high);
  SetProp("range", IntText(low_) + "," + IntText(high_));
  // Clamps the current position into the new range and publishes it, without notifying.
  SetPos(pos_);
}
void Slider::SetPos(int32_t pos) {
  pos_ = std::clamp(pos, low_, high_);
  SetProp("pos", IntText(pos_));
}
void Slider::Drag(int32_t pos) {
  if (!Usable(*this)) return;
  SetPos(pos);
  Notify(kNotifySelChange);
}

TabControl::TabControl(Widget* parent, int32_t id) : Widget("SysTabControl32", parent, id) {
  SetProp("sel", "-1");
}
int32_t TabControl::AddTab(const std::string& title) {
  tabs_.push_back(title);
  SetProp("tab." + IntText(Count() - 1), title);
  // Adding a tab while none is current selects the first one, without telling the parent.
  if (sel_ < 0) SetCurSel(0);
  return Count() - 1;
}
void TabControl::SetCurSel(int32_t index) {
  sel_ = index >= 0 && index < Count() ? index : -1;
  SetProp("sel", IntText(sel_));
}
void TabControl::Pick(int32_t index) {
  if (!Usable(*this) || index < 0 || index >= Count()) return;
  SetCurSel(index);
  Notify(kNotifySelChange);
}
bool TabControl::SetTabVisible(int32_t index, bool on) {
  if (index < 0 || index >= Count()) return false;
  // Hiding a tab leaves the current selection alone, even if the hidden tab is the current one.
  SetProp("tab." + IntText(index) + ".visible", on ? "1" : "0");
  return true;
}
bool TabControl::TabVisible(int32_t index) const {
  // Only an explicit "0" hides a tab, so a tab nobody has set counts as visible.
  return index >= 0 && index < Count() && Prop("tab." + IntText(index) + ".visible") != "0";
}
void TabControl::SetImageStrip(int32_t resource, int32_t size) {
  SetProp("images", IntText(resource) + "," + IntText(size));
}
bool TabControl::SetTabImage(int32_t index, int32_t image) {
  if (index < 0 || index >= Count()) return false;
  if (image < 0)
    EraseProp("tab." + IntText(index) + ".image");
  else
    SetProp("tab." + IntText(index) + ".image", IntText(image));
  return true;
}
int32_t TabControl::TabImage(int32_t index) const {
  const std::string v = Prop("tab." + IntText(index) + ".image");
  // A missing property reads as -1, which also covers an index with no tab.
  return v.empty() ? -1 : std::atoi(v.c_str());
}
void TabControl::SetCloseButton(bool on) { SetProp("closebutton", on ? "1" : "0"); }
void TabControl::CloseTab(int32_t index) {
  if (!Usable(*this) || !CloseButton() || index < 0 || index >= Count() || !TabVisible(index)) return;
  // Stored before notifying, so the parent can ask ClosedTab which tab was meant. The tab itself
  // is neither removed nor hidden here.
  closed_ = index;
  Notify(kNotifyTabClose);
}

ProgressBar::ProgressBar(Widget* parent, int32_t id) : Widget("msctls_progress32", parent, id) {
  SetRange(0, 100);
}
void ProgressBar::SetRange(int32_t low, int32_t high) {
  low_ = std::min(low, high);
  high_ = std::max(low, high);
  SetProp("range", IntText(low_) + "," + IntText(high_));
  SetPos(pos_);
}
void ProgressBar::SetPos(int32_t pos) {
  pos_ = std::clamp(pos, low_, high_);
  SetProp("pos", IntText(pos_));
}
void ProgressBar::SetBarColour(int64_t rgb) {
  // Any negative value becomes -1, the mark for the theme's colour; otherwise the low 24 bits are
  // kept, so 0x12FF8000 becomes 0xFF8000.
  barColour_ = rgb < 0 ? -1 : (rgb & 0xFFFFFF);
  if (barColour_ < 0)
    EraseProp("barcolour");
  else
    SetProp("barcolour", IntText(barColour_));
}

Splitter::Splitter(Widget* parent, int32_t id, bool vertical) : Widget("Splitter", parent, id) {
  SetProp("vertical", vertical ? "1" : "0");
  SetProp("position", "0");
}
void Splitter::SetPosition(int32_t pixels) {
  // Negative positions become 0. There is no upper bound here, so a caller has to keep the
  // position within the panes itself.
  position_ = std::max(0, pixels);
  SetProp("position", IntText(position_));
}

// Starts hidden and serves as a store of texts, kept as properties under the control ids.
ToolTip::ToolTip(Widget* owner) : Widget("tooltips_class32", owner, 0) { Show(false); }
void ToolTip::AddTool(int32_t controlId, const std::string& text) {
  // A second text for the same control id replaces the first.
  SetProp("tip." + IntText(controlId), text);
}
std::string ToolTip::TipOf(int32_t controlId) const { return Prop("tip." + IntText(controlId)); }

}  // namespace qeLibrary::plat::ui
