// The ribbon: categories (tabs) of panels of elements, each element found
// by its command id; a quick-access bar, a backstage and the geometry of
// the tab row from measured texts.
//
// Events go to the owning frame as messages: kMsgKitRibbonCategory after
// the active category changed, kMsgKitBackstage before the backstage opens,
// kMsgKitCustomize (wparam: the page, negated) to open the customisation
// sheet. Clicks run commands through the application's routing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

class Dialog;

enum class ElementKind { Button, Check, MenuButton, Palette, DropDown, Label, Separator };

struct RibbonElement {
  int32_t id = 0;
  ElementKind kind = ElementKind::Button;
  std::string text;
  int32_t image = -1;
  bool enabled = true;
  int32_t checked = 0;
  bool visible = true;
  std::vector<std::string> items;  // palette, drop-down and menu entries
  int32_t selected = -1;           // palette and drop-down selection
  // A menu of elements: each entry has its own command, text, image, tick
  // and enabling; an entry with entries of its own is a nested menu, a
  // Separator entry a line.
  std::vector<RibbonElement> entries;
  // The update pass leaves the text alone (a drop-down's own label that
  // shares its command with an entry of its menu).
  bool fixedText = false;
  // A palette's own pictures, one per entry (empty: the screen draws the
  // entries' texts), and their version, which moves whenever they change.
  std::vector<Bitmap> pictures;
  int64_t picturesVersion = 0;

  static RibbonElement Make(int32_t id, ElementKind kind, const std::string& text, int32_t image = -1) {
    RibbonElement e;
    e.id = id;
    e.kind = kind;
    e.text = text;
    e.image = image;
    return e;
  }
  static RibbonElement MakeSeparator() {
    RibbonElement e;
    e.kind = ElementKind::Separator;
    return e;
  }
};

struct RibbonPanel {
  std::string name;
  std::vector<RibbonElement> elements;
};

struct RibbonCategory {
  std::string name;
  bool visible = true;
  std::vector<RibbonPanel> panels;
  // The context a context category belongs to (empty: a main category).
  std::string context;
};

// The kit's tab row: a tab is its text width plus this padding.
constexpr int32_t kRibbonTabPadding = 31;

class Ribbon : public Widget {
 public:
  // `frame` gets the ribbon's event messages.
  explicit Ribbon(Widget* frame);

  int32_t AddCategory(const std::string& name);
  int32_t AddPanel(int32_t category, const std::string& name);
  // Adds an element to a panel; answers false when the panel is missing.
  bool AddElement(int32_t category, int32_t panel, const RibbonElement& element);
  int32_t CategoryCount() const { return static_cast<int32_t>(categories_.size()); }
  const RibbonCategory& Category(int32_t index) const { return categories_.at(index); }
  int32_t FindCategory(const std::string& name) const;
  // Makes a category a context category of `context`.
  bool SetCategoryContext(int32_t index, const std::string& context);

  bool ShowCategory(int32_t index, bool visible);
  // Activates a visible category (by index or name) and tells the frame.
  bool SetActiveCategory(int32_t index);
  bool SetActiveCategory(const std::string& name);
  int32_t ActiveCategory() const { return active_; }

  // Every element with this command id (an id may stand in several places),
  // menu entries and the tab row's buttons included.
  std::vector<RibbonElement*> Elements(int32_t id);
  RibbonElement* Element(int32_t id);
  bool SetElementText(int32_t id, const std::string& text);
  bool SetElementImage(int32_t id, int32_t image);
  bool ShowElement(int32_t id, bool visible);
  // Inserts `entry` into the menu of every element `parent` at `position`
  // (at the end when beyond it); false when no element has that id.
  bool InsertEntry(int32_t parent, size_t position, const RibbonElement& entry);
  // Removes every menu entry with this id below `parent`; answers how many.
  int32_t RemoveEntries(int32_t parent, int32_t id);
  // Buttons on the tab row, right of the tabs (a button may hold a menu).
  void AddTabRowElement(const RibbonElement& element);
  const std::vector<RibbonElement>& TabRowElements() const { return tabRow_; }
  // The entries of the application button's backstage, in order.
  void SetBackstageEntries(const std::vector<RibbonElement>& entries);
  const std::vector<RibbonElement>& BackstageEntries() const { return backstageEntries_; }
  // A user click: runs the element's command when it is enabled (a menu
  // entry too: then its own command).
  bool Click(int32_t id);
  // A palette or drop-down choice: selects and runs the command.
  bool Select(int32_t id, int32_t index);
  // The pointer rests on a palette entry (-1: left it).
  void Highlight(int32_t id, int32_t index);
  void OnHighlight(std::function<void(int32_t id, int32_t index)> handler) { onHighlight_ = std::move(handler); }

  // The element with this command id in one category (null: none).
  RibbonElement* ElementIn(int32_t category, int32_t id);
  // Replaces a palette's entries and pictures in one category. With the
  // same number of entries the pictures change in place (the screen keeps
  // its layout); answers false when the palette is missing.
  bool SetPaletteEntries(int32_t category, int32_t id, const std::vector<std::string>& items,
                         const std::vector<Bitmap>& pictures);
  // Marks a palette's entry as selected without running its command.
  bool SetPaletteSelection(int32_t category, int32_t id, int32_t index);
  bool SetPanelName(int32_t category, int32_t panel, const std::string& name);

  // The quick-access bar's buttons, in order. By id, each takes the text
  // and picture the ribbon already gives that command (a customised bar);
  // as elements, they carry their own.
  void SetQuickAccess(const std::vector<int32_t>& ids);
  void SetQuickAccess(const std::vector<RibbonElement>& elements);
  const std::vector<int32_t>& QuickAccess() const { return quick_; }
  const std::vector<RibbonElement>& QuickAccessElements() const { return quickRow_; }

  // Update handlers of every element through `chain`.
  void UpdateElements(const std::vector<CommandTarget*>& chain);
  int32_t ElementCount() const;

  // Tab row geometry in ribbon coordinates: the tabs of the visible
  // categories from `TabsLeft()`, each text width + kRibbonTabPadding wide.
  int32_t TabsLeft() const { return tabsLeft_; }
  void SetTabsLeft(int32_t x) { tabsLeft_ = x; }
  std::vector<WindowRect> TabRects() const;
  int32_t TabRowHeight() const;
  // The free area right of the tabs: its width and height (0, 0 when the
  // tabs fill the row).
  std::pair<int32_t, int32_t> FreeTabArea() const;

  void OpenBackstage();
  void CloseBackstage();
  bool BackstageOpen() const { return backstage_; }
  // The backstage as a page host: while it is open a window of class
  // "Backstage" over the frame lists the entries (list box 1) and shows
  // the chosen entry's page, a dialog the factory makes for the entry's
  // position when the entry is shown; the page goes with the backstage or
  // the next entry. The position opened first is the property
  // "backstage.active" (0 without it), which a close clears: the next
  // opening starts at the first entry again.
  using BackstagePageFactory = std::function<std::unique_ptr<Dialog>(int32_t position)>;
  void SetBackstagePageFactory(BackstagePageFactory factory) { pageFactory_ = std::move(factory); }
  // Which entries the user may choose in the list (all without a rule); the
  // others show disabled, and choosing one keeps the page that is shown.
  // A page shown by the program (ShowBackstagePage) is shown regardless.
  using BackstageEntryRule = std::function<bool(int32_t position)>;
  void SetBackstageEntryRule(BackstageEntryRule rule) { entryRule_ = std::move(rule); }
  void ShowBackstagePage(int32_t position);
  Widget* BackstageHost() const { return host_.get(); }
  Dialog* BackstagePage() const { return page_.get(); }
  int32_t BackstagePosition() const { return position_; }
  // Closes the backstage once the current message is handled (a page may
  // ask from inside its own handlers).
  void CloseBackstageLater();
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  ~Ribbon() override;
  // Asks the frame to open the customisation sheet on `page`.
  void Customize(int32_t page);
  // Ids of every command element, and of those not in `shown` (for the
  // customisation lists).
  std::vector<int32_t> AllCommands() const;

 private:
  void PublishCategory(size_t index);
  void PublishElement(const RibbonElement& e);
  // The element and, for a menu, its entries and their menus.
  void PublishTree(const RibbonElement& e);
  // Every element of `self` (a ribbon, const or not), menu entries and the
  // tab row's, backstage's and quick-access bar's elements included, depth
  // first.
  template <typename Self, typename F>
  static void ForEachElement(Self& self, F&& f);
  std::vector<RibbonCategory> categories_;
  std::vector<RibbonElement> tabRow_;
  std::vector<RibbonElement> backstageEntries_;
  int32_t active_ = -1;
  std::vector<int32_t> quick_;
  std::vector<RibbonElement> quickRow_;
  bool backstage_ = false;
  BackstagePageFactory pageFactory_;
  BackstageEntryRule entryRule_;
  std::unique_ptr<Widget> host_;
  std::unique_ptr<Dialog> page_;
  int32_t position_ = -1;
  int32_t tabsLeft_ = 0;
  std::function<void(int32_t, int32_t)> onHighlight_;
};

}  // namespace qeLibrary::plat::ui
