/*
 * Builds a ribbon as nested vectors of elements and mirrors their state into string properties of
 * the widget. Elements are found by command id through one shared walk over panels, tab row,
 * backstage entries and quick-access row, and a change goes to each element with that id, while
 * the property is written from the first. Clicks and choices go to the application's command
 * execution, and update handlers flow back through UpdateElements. While the backstage is open,
 * the ribbon owns a host window and the current page; requests to close it from inside either
 * arrive as a posted message.
 */
#include "platform/ui/ribbon.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

namespace qeLibrary::plat::ui {

namespace {
// The enum value is the index into the table, so the names must stay in the order of ElementKind:
// Palette is 3 and gives "palette". A new kind needs its name at the same place.
const char* KindName(ElementKind k) {
  static const char* names[] = {"button", "check", "menu", "palette", "dropdown", "label", "separator"};
  return names[static_cast<int>(k)];
}
// Visits the element and every entry of its menus, depth first.
template <typename E, typename F>
void Visit(E& e, F& f) {
  // The element comes before its entries, so a visitor may change its fields. It must not resize a
  // vector being walked, as that would invalidate the loops' iterators.
  f(e);
  for (auto& entry : e.entries) Visit(entry, f);
}

// The published list of a menu's entries: their ids, "-" for a line.
std::string EntryList(const std::vector<RibbonElement>& entries) {
  // Ids 5 and 7 with a separator between them give "5,-,7".
  std::string v;
  for (const RibbonElement& x : entries) {
    if (!v.empty()) v += ",";
    v += x.kind == ElementKind::Separator ? std::string("-") : IntText(x.id);
  }
  return v;
}

// Closes the backstage after the message that asked for it.
constexpr uint32_t kMsgCloseBackstage = 0x7E20;
constexpr int32_t kEntryListId = 1;
constexpr int32_t kEntryListWidth = 200;

// The backstage window: the entry list at the left, the page beside it.
class BackstageWindow : public Widget {
 public:
  // The ribbon owns this window through host_, so the reference stays valid for the window's whole
  // life.
  BackstageWindow(Widget* frame, Ribbon& ribbon) : Widget("Backstage", frame, 0), ribbon_(ribbon) {}
  bool OnCommandMessage(int32_t id, uint16_t code, Widget* from) override {
    if (id == kEntryListId && code == kNotifySelChange) {
      auto* list = dynamic_cast<ListBox*>(FindChild(kEntryListId));
      // The click has already moved the list's selection to the disabled row. The position still
      // belongs to the entry shown, because ShowBackstagePage was not called, so the selection
      // goes back there and the page stays.
      if (list && list->CurSel() >= 0 && !list->ItemEnabled(list->CurSel())) {
        list->SetCurSel(ribbon_.BackstagePosition());
        return true;
      }
      if (list && list->CurSel() >= 0) ribbon_.ShowBackstagePage(list->CurSel());
      return true;
    }
    return Widget::OnCommandMessage(id, code, from);
  }
  // A page closes the backstage by closing its parent, this window, from
  // inside its own handlers: the page goes once the message is handled.
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == kMsgClose) {
      ribbon_.CloseBackstageLater();
      return 0;
    }
    return Widget::OnMessage(message, wparam, lparam);
  }
  // Esc leaves the backstage, wherever in it the focus is.
  bool PreTranslate(const InputEvent& event) override {
    if (event.kind == InputEvent::Kind::KeyDown && event.key == kKeyEscape) {
      ribbon_.CloseBackstageLater();
      return true;
    }
    return Widget::PreTranslate(event);
  }

 private:
  Ribbon& ribbon_;
};

}  // namespace

// The order of the walk matters: Element answers the first match, so a panel's element stands for
// its id before one on the tab row, in the backstage or on the quick-access bar.
template <typename Self, typename F>
void Ribbon::ForEachElement(Self& self, F&& f) {
  for (auto& c : self.categories_)
    for (auto& p : c.panels)
      for (auto& e : p.elements) Visit(e, f);
  for (auto& e : self.tabRow_) Visit(e, f);
  for (auto& e : self.backstageEntries_) Visit(e, f);
  for (auto& e : self.quickRow_) Visit(e, f);
}

Ribbon::Ribbon(Widget* frame) : Widget("Ribbon", frame, 0) {
  SetProp("active", "-1");
}

// A visible category "Home" is published as "1,Home". The name comes last, so a comma in it does
// not shift the flag.
void Ribbon::PublishCategory(size_t i) {
  SetProp("category." + IntText(static_cast<int64_t>(i)),
          std::string(categories_[i].visible ? "1," : "0,") + categories_[i].name);
}

// The order is kind, enabled, checked, image, selected, text, for example "button,1,0,12,-1,Open".
// The text stands last because it may hold commas itself. Visibility is not part of it;
// ShowElement publishes that separately.
void Ribbon::PublishElement(const RibbonElement& e) {
  std::string v = std::string(KindName(e.kind)) + "," + (e.enabled ? "1" : "0") + "," +
                  IntText(e.checked) + "," + IntText(e.image) + "," + IntText(e.selected) + "," + e.text;
  SetProp("element." + IntText(e.id), v);
}

void Ribbon::PublishTree(const RibbonElement& e) {
  auto publish = [this](const RibbonElement& x) {
    if (x.kind == ElementKind::Separator) return;
    // An element without an id gets no element property, but the walk still goes on to its
    // entries.
    if (x.id > 0) PublishElement(x);
    if (!x.entries.empty()) SetProp("menu." + IntText(x.id), EntryList(x.entries));
  };
  Visit(e, publish);
}

int32_t Ribbon::AddCategory(const std::string& name) {
  categories_.push_back({name, true, {}, {}});
  PublishCategory(categories_.size() - 1);
  // The first category becomes active at once, so the frame gets its category message before the
  // category has any panels.
  if (active_ < 0) SetActiveCategory(0);
  return CategoryCount() - 1;
}

int32_t Ribbon::AddPanel(int32_t category, const std::string& name) {
  if (category < 0 || category >= CategoryCount()) return -1;
  categories_[category].panels.push_back({name, {}});
  return static_cast<int32_t>(categories_[category].panels.size()) - 1;
}

// The panel keeps a copy of the element. Growing the vector may move its neighbours, so pointers
// taken earlier from Element or Elements must not be used afterwards.
bool Ribbon::AddElement(int32_t category, int32_t panel, const RibbonElement& element) {
  if (category < 0 || category >= CategoryCount()) return false;
  auto& panels = categories_[category].panels;
  if (panel < 0 || panel >= static_cast<int32_t>(panels.size())) return false;
  panels[panel].elements.push_back(element);
  PublishTree(element);
  return true;
}

bool Ribbon::SetCategoryContext(int32_t index, const std::string& context) {
  if (index < 0 || index >= CategoryCount()) return false;
  categories_[index].context = context;
  SetProp("category.context." + IntText(index), context);
  return true;
}

bool Ribbon::InsertEntry(int32_t parent, size_t position, const RibbonElement& entry) {
  // Only the size of this list is used after the first insertion; its pointers may be stale by
  // then.
  auto all = Elements(parent);
  // Inserting moves the entries of the parents found: each parent is
  // reached again by id after the one before it changed.
  for (size_t i = 0; i < all.size(); ++i) {
    RibbonElement* p = Elements(parent)[i];
    // The position counts separators too. Position 9 in a menu of three entries is cut to 3, which
    // is the end.
    auto at = p->entries.begin() + static_cast<std::ptrdiff_t>(std::min(position, p->entries.size()));
    p->entries.insert(at, entry);
  }
  if (all.empty()) return false;
  PublishTree(*Element(parent));
  return true;
}

// Compares the direct entries of each parent and adds up the removals, so an id taken out of two
// menus answers 2. Id 0 matches the lines made by MakeSeparator, which carry no id.
int32_t Ribbon::RemoveEntries(int32_t parent, int32_t id) {
  int32_t removed = 0;
  for (RibbonElement* p : Elements(parent)) {
    auto& v = p->entries;
    const size_t before = v.size();
    v.erase(std::remove_if(v.begin(), v.end(), [id](const RibbonElement& x) { return x.id == id; }), v.end());
    removed += static_cast<int32_t>(before - v.size());
  }
  if (removed > 0) {
    PublishTree(*Element(parent));
    EraseProp("menu." + IntText(id));
  }
  return removed;
}

void Ribbon::AddTabRowElement(const RibbonElement& element) {
  tabRow_.push_back(element);
  PublishTree(tabRow_.back());
  std::string v;
  for (const RibbonElement& e : tabRow_) v += (v.empty() ? "" : ",") + IntText(e.id);
  SetProp("tabrow", v);
}

// The index of an entry here is its row in the list box and the position given to the page
// factory. OpenBackstage fills the list once, so the entries have to be set before it runs.
void Ribbon::SetBackstageEntries(const std::vector<RibbonElement>& entries) {
  backstageEntries_ = entries;
  for (const RibbonElement& e : backstageEntries_) PublishTree(e);
  SetProp("backstage.entries", EntryList(backstageEntries_));
}

int32_t Ribbon::FindCategory(const std::string& name) const {
  for (size_t i = 0; i < categories_.size(); ++i)
    if (categories_[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

bool Ribbon::ShowCategory(int32_t index, bool visible) {
  if (index < 0 || index >= CategoryCount()) return false;
  // The flag is cleared before a successor is sought, so the search below passes over the category
  // being hidden.
  categories_[index].visible = visible;
  PublishCategory(index);
  if (!visible && active_ == index) {
    // The first visible category takes over.
    for (int32_t i = 0; i < CategoryCount(); ++i)
      if (categories_[i].visible) return SetActiveCategory(i) || true;
    // With no visible category left, the active index is reset directly and the frame gets no
    // message.
    active_ = -1;
    SetProp("active", "-1");
  }
  return true;
}

// Activating the category that is already active succeeds without a message. Otherwise the index
// and the property change before the message is sent, so a frame handler that asks for the active
// category gets the new one.
bool Ribbon::SetActiveCategory(int32_t index) {
  if (index < 0 || index >= CategoryCount() || !categories_[index].visible) return false;
  if (active_ == index) return true;
  active_ = index;
  SetProp("active", IntText(index));
  if (Parent() && Parent()->Alive()) SendWindowMessage(Parent()->Handle(), kMsgKitRibbonCategory, index);
  return true;
}

bool Ribbon::SetActiveCategory(const std::string& name) { return SetActiveCategory(FindCategory(name)); }

// The pointers lead into the ribbon's own vectors and hold only until elements or entries are
// added or removed. Ids of 0 and below find nothing, which keeps elements without a command out.
std::vector<RibbonElement*> Ribbon::Elements(int32_t id) {
  std::vector<RibbonElement*> out;
  if (id <= 0) return out;
  ForEachElement(*this, [&](RibbonElement& e) {
    if (e.id == id) out.push_back(&e);
  });
  return out;
}

RibbonElement* Ribbon::Element(int32_t id) {
  auto all = Elements(id);
  return all.empty() ? nullptr : all.front();
}

// The text lasts until an update handler supplies another one, unless the element has fixedText
// set.
bool Ribbon::SetElementText(int32_t id, const std::string& text) {
  auto all = Elements(id);
  for (RibbonElement* e : all) e->text = text;
  if (!all.empty()) PublishElement(*all.front());
  return !all.empty();
}

bool Ribbon::SetElementImage(int32_t id, int32_t image) {
  auto all = Elements(id);
  for (RibbonElement* e : all) e->image = image;
  if (!all.empty()) PublishElement(*all.front());
  return !all.empty();
}

bool Ribbon::ShowElement(int32_t id, bool visible) {
  auto all = Elements(id);
  for (RibbonElement* e : all) e->visible = visible;
  if (!all.empty()) SetProp("hidden." + IntText(id), visible ? "0" : "1");
  return !all.empty();
}

bool Ribbon::Click(int32_t id) {
  RibbonElement* e = Element(id);
  if (!e || !e->enabled || !e->visible || !Enabled()) return false;
  Application* app = Application::Current();
  return app && app->ExecuteFromUser(id);
}

bool Ribbon::Select(int32_t id, int32_t index) {
  RibbonElement* e = Element(id);
  if (!e || !e->enabled || index < 0 || index >= static_cast<int32_t>(e->items.size())) return false;
  // The selection is stored and published before the command runs, so its handler can read the new
  // choice. It stays even when the command does not run and the answer is false. The index was
  // checked against the first element's items only.
  for (RibbonElement* x : Elements(id)) x->selected = index;
  PublishElement(*e);
  Application* app = Application::Current();
  return app && app->ExecuteFromUser(id);
}

void Ribbon::Highlight(int32_t id, int32_t index) {
  if (Element(id) && onHighlight_) onHighlight_(id, index);
}

// Looks at the panels' own elements, not at menu entries. The category is needed because palettes
// with the same id may hold different entries in different categories.
RibbonElement* Ribbon::ElementIn(int32_t category, int32_t id) {
  if (category < 0 || category >= CategoryCount()) return nullptr;
  for (RibbonPanel& p : categories_[category].panels)
    for (RibbonElement& e : p.elements)
      if (e.id == id) return &e;
  return nullptr;
}

bool Ribbon::SetPaletteEntries(int32_t category, int32_t id, const std::vector<std::string>& items,
                               const std::vector<Bitmap>& pictures) {
  RibbonElement* e = ElementIn(category, id);
  if (e == nullptr || e->kind != ElementKind::Palette) return false;
  e->items = items;
  e->pictures = pictures;
  // The version is part of the published value, so the property changes even when only the
  // pictures did. Starting from version 0, the entries "Red" and "Blue" first give "1:Red,Blue".
  ++e->picturesVersion;
  // A selection that still fits is kept: with three new items, 2 stays and 4 becomes -1.
  if (e->selected >= static_cast<int32_t>(items.size())) e->selected = -1;
  std::string texts;
  for (const std::string& t : items) texts += (texts.empty() ? "" : ",") + t;
  SetProp("palette." + IntText(category) + "." + IntText(id), IntText(e->picturesVersion) + ":" + texts);
  PublishElement(*e);
  return true;
}

// The index is stored as given, so keeping it within the items, or at -1 for none, is up to the
// caller.
bool Ribbon::SetPaletteSelection(int32_t category, int32_t id, int32_t index) {
  RibbonElement* e = ElementIn(category, id);
  if (e == nullptr || e->kind != ElementKind::Palette) return false;
  e->selected = index;
  PublishElement(*e);
  return true;
}

bool Ribbon::SetPanelName(int32_t category, int32_t panel, const std::string& name) {
  if (category < 0 || category >= CategoryCount() || panel < 0 ||
      panel >= static_cast<int32_t>(categories_[category].panels.size()))
    return false;
  categories_[category].panels[panel].name = name;
  SetProp("panel." + IntText(category) + "." + IntText(panel), name);
  return true;
}

void Ribbon::SetQuickAccess(const std::vector<int32_t>& ids) {
  // The row is built completely before the other overload clears the old one, since Element may
  // find a command only on the present quick-access bar. An id found nowhere gives a button with
  // no text and image -1.
  std::vector<RibbonElement> row;
  for (int32_t id : ids) {
    RibbonElement button;
    button.id = id;
    if (const RibbonElement* known = Element(id)) {
      button.text = known->text;
      button.image = known->image;
      button.enabled = known->enabled;
    }
    row.push_back(button);
  }
  SetQuickAccess(row);
}

void Ribbon::SetQuickAccess(const std::vector<RibbonElement>& elements) {
  quick_.clear();
  quickRow_.clear();
  for (const RibbonElement& e : elements) {
    // A bar button runs its command: no menu, no check.
    RibbonElement button = e;
    button.kind = ElementKind::Button;
    button.entries.clear();
    quick_.push_back(e.id);
    quickRow_.push_back(button);
  }
  for (const RibbonElement& e : quickRow_) PublishElement(e);
  std::string v;
  for (int32_t id : quick_) v += (v.empty() ? "" : ",") + IntText(id);
  SetProp("quickaccess", v);
}

// The collected pointers are used across the routed calls, so an update handler must not add or
// remove elements while this runs.
void Ribbon::UpdateElements(const std::vector<CommandTarget*>& chain) {
  // One routed update per id, applied to every element with that id.
  std::map<int32_t, std::vector<RibbonElement*>> byId;
  ForEachElement(*this, [&](RibbonElement& e) {
    if (e.id > 0 && e.kind != ElementKind::Label && e.kind != ElementKind::Separator) byId[e.id].push_back(&e);
  });
  for (auto& [id, elements] : byId) {
    CmdUI ui;
    ui.id = id;
    // The check starts from the first element's state, so a handler that does not touch it leaves
    // it as it was.
    ui.checked = elements.front()->checked;
    RouteUpdate(chain, ui);
    bool changed = false;
    for (RibbonElement* x : elements) {
      const bool text = ui.text && !x->fixedText;
      // The comparison comes before the assignments and gathers over all elements of the id, so
      // one differing copy is enough to publish, and an unchanged id writes no property.
      changed |= x->enabled != ui.enabled || x->checked != ui.checked || (text && x->text != *ui.text) ||
                 (ui.image && x->image != *ui.image);
      x->enabled = ui.enabled;
      x->checked = ui.checked;
      if (text) x->text = *ui.text;
      if (ui.image) x->image = *ui.image;
    }
    // The first element stands for all of its id, the property names the id.
    if (changed) PublishElement(*elements.front());
  }
}

// Counts the panels' own elements only, without menu entries, tab row, backstage or quick-access
// bar.
int32_t Ribbon::ElementCount() const {
  int32_t n = 0;
  for (auto& c : categories_)
    for (auto& p : c.panels) n += static_cast<int32_t>(p.elements.size());
  return n;
}

// Hidden categories take no space and get no rectangle, so an index into the result is not a
// category index. With a left edge of 50 and texts 40 and 30 wide, the tabs span 50 to 121 and 121
// to 182.
std::vector<WindowRect> Ribbon::TabRects() const {
  std::vector<WindowRect> rects;
  int32_t x = tabsLeft_, h = TabRowHeight();
  for (const auto& c : categories_) {
    if (!c.visible) continue;
    int32_t w = MeasureTextWidth(GetFont().face, GetFont().height, c.name) + kRibbonTabPadding;
    rects.push_back({x, 0, x + w, h});
    x += w;
  }
  return rects;
}

int32_t Ribbon::TabRowHeight() const { return GetFont().height + 8; }

// Tabs ending at 182 in a ribbon 800 wide leave 618.
std::pair<int32_t, int32_t> Ribbon::FreeTabArea() const {
  auto tabs = TabRects();
  int32_t end = tabs.empty() ? tabsLeft_ : tabs.back().right;
  int32_t width = Rect().right - Rect().left;
  if (end >= width) return {0, 0};
  return {width - end, TabRowHeight()};
}

void Ribbon::OpenBackstage() {
  if (backstage_) return;
  if (Parent() && Parent()->Alive()) SendWindowMessage(Parent()->Handle(), kMsgKitBackstage);
  backstage_ = true;
  SetProp("backstage", "1");
  // Without a page factory the backstage is open as a flag and a property only, and no window is
  // made.
  if (!pageFactory_ || !Parent() || !Parent()->Alive()) return;
  auto host = std::make_unique<BackstageWindow>(Parent(), *this);
  const WindowRect frame = Parent()->Rect();
  host->SetRect({0, 0, frame.right - frame.left, frame.bottom - frame.top});
  auto* list = host->Add<ListBox>(host.get(), kEntryListId);
  list->SetRect({0, 0, kEntryListWidth, frame.bottom - frame.top});
  // The entries' texts carry menu mnemonics ("&Open"); a list shows them
  // as plain words ("&&" stands for one "&").
  for (const RibbonElement& e : backstageEntries_) {
    std::string shown;
    for (size_t i = 0; i < e.text.size(); ++i) {
      // Skips the marker and keeps the character after it: "&Open" becomes "Open" and "A && B"
      // becomes "A & B". A single "&" at the very end has nothing to mark and stays.
      if (e.text[i] == '&' && i + 1 < e.text.size()) ++i;
      shown += e.text[i];
    }
    const int32_t row = list->AddString(shown);
    // The rule is asked once per opening, so a changed answer shows at the next one.
    if (entryRule_ && !entryRule_(row)) list->EnableItem(row, false);
  }
  // The host is stored only after the list is filled; until then ShowBackstagePage returns at
  // once.
  host_ = std::move(host);
  const std::string active = Prop("backstage.active");
  ShowBackstagePage(active.empty() ? 0 : std::atoi(active.c_str()));
}

void Ribbon::ShowBackstagePage(int32_t position) {
  if (!host_) return;
  const int32_t previous = position_;
  // The old page is destroyed before the factory makes the next, so an entry shown again gets a
  // new dialog, not the earlier one with its state.
  page_.reset();
  position_ = position;
  if (auto* list = dynamic_cast<ListBox*>(host_->FindChild(kEntryListId)); list && list->CurSel() != position)
    list->SetCurSel(position);
  std::unique_ptr<Dialog> page = pageFactory_ ? pageFactory_(position) : nullptr;
  if (!page) {
    // An entry without a page is a command (Save, Exit): it runs as a
    // ribbon button's does and the backstage closes behind it. A command
    // that is off leaves the page shown before.
    const bool entry = position >= 0 && position < static_cast<int32_t>(backstageEntries_.size());
    const int32_t id = entry ? backstageEntries_[static_cast<size_t>(position)].id : 0;
    // A position outside the entries or an entry without a command leaves the list standing with
    // no page beside it.
    if (id <= 0) return;
    Application* app = Application::Current();
    if (app && app->ExecuteFromUser(id)) {
      // The choice usually arrives from the host's own list box, so the host must outlive this
      // call.
      CloseBackstageLater();
      return;
    }
    if (previous >= 0 && previous != position) ShowBackstagePage(previous);
    return;
  }
  page_ = std::move(page);
  if (!page_->CreateAsChild(host_.get())) {
    page_.reset();
    return;
  }
  if (Widget* w = page_->Window()) {
    const WindowRect r = w->Rect();
    // The page keeps its own size and moves to the right of the list: one of 600 by 400 lands at
    // 200, 0, 800, 400.
    w->SetRect({kEntryListWidth, 0, kEntryListWidth + (r.right - r.left), r.bottom - r.top});
    w->Show(true);
  }
}

void Ribbon::CloseBackstage() {
  backstage_ = false;
  EraseProp("backstage");
  EraseProp("backstage.active");
  // The page goes before the host because its window is a child of the host's.
  page_.reset();
  host_.reset();
  position_ = -1;
}

void Ribbon::CloseBackstageLater() {
  // Posting instead of sending lets the handler that asked return before its window is destroyed.
  if (Alive()) PostWindowMessage(Handle(), kMsgCloseBackstage);
}

intptr_t Ribbon::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == kMsgCloseBackstage) {
    CloseBackstage();
    return 0;
  }
  return Widget::OnMessage(message, wparam, lparam);
}

// Defined here, where Dialog is a complete type, as the header only declares it and unique_ptr
// needs the full type to delete it. The host goes while the ribbon it refers to still has its
// members.
Ribbon::~Ribbon() {
  page_.reset();
  host_.reset();
}

// Page 2 travels as -2 in the unsigned wparam; the receiver casts it back to a signed value and
// negates it. Widening before the negation keeps the sign across the full width.
void Ribbon::Customize(int32_t page) {
  if (Parent() && Parent()->Alive())
    SendWindowMessage(Parent()->Handle(), kMsgKitCustomize, static_cast<uintptr_t>(-static_cast<intptr_t>(page)));
}

std::vector<int32_t> Ribbon::AllCommands() const {
  // The set drops repeated ids and gives them in ascending order, not in the order of the ribbon.
  std::set<int32_t> ids;
  ForEachElement(*this, [&](const RibbonElement& e) {
    if (e.id > 0 && e.kind != ElementKind::Label && e.kind != ElementKind::Separator) ids.insert(e.id);
  });
  return {ids.begin(), ids.end()};
}

}  // namespace qeLibrary::plat::ui
