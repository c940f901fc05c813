// The basic controls. Each is a Widget with the window class name the
// application tests for ("Button", "Edit", "ComboBox", ...). A control
// tells its parent of a user action with kMsgCommand (its id and a
// notification code); changes made by the program notify nothing, as with
// the platform's own controls.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

// Push button: default, image, menu and link looks.
class Button : public Widget {
 public:
  enum class Look { Push, Default, Image, Menu, Link };
  Button(Widget* parent, int32_t id, const std::string& text, Look look = Look::Push);
  Look GetLook() const { return look_; }
  void SetImage(int32_t imageId);
  // A menu button carries a menu; a click drops it down and notifies only
  // when an entry was chosen (MenuChoice then names it).
  void SetMenuItems(const std::vector<std::pair<int32_t, std::string>>& items);
  int32_t MenuChoice() const { return menuChoice_; }
  void SetMenuChoice(int32_t id);
  // An entry of the menu greyed (or enabled again): it shows, but choosing
  // it does nothing. Entries start enabled; a new item list enables all.
  // False when the menu has no entry `id`.
  bool EnableMenuItem(int32_t id, bool on);
  bool MenuItemEnabled(int32_t id) const;
  // A link button's address, opened through the shell on a click.
  void SetLink(const std::string& address);
  // A user click: notifies the parent when the button is enabled.
  virtual void Click();
  bool OnInput(const InputEvent& event) override;

 protected:
  Button(const std::string& className, Widget* parent, int32_t id, const std::string& text);

 private:
  Look look_ = Look::Push;
  int32_t menuChoice_ = 0;
  std::vector<std::pair<int32_t, std::string>> menu_;
  std::vector<int32_t> menuOff_;
};

// Check box: two states, or three (0 off, 1 on, 2 indeterminate).
class CheckBox : public Button {
 public:
  CheckBox(Widget* parent, int32_t id, const std::string& text, bool threeState = false);
  int32_t Check() const { return check_; }
  void SetCheck(int32_t state);
  bool ThreeState() const { return threeState_; }
  void Click() override;

 private:
  int32_t check_ = 0;
  bool threeState_;
};

// Radio button; `groupStart` begins a group, which runs to the next group
// start among the parent's radio buttons.
class RadioButton : public Button {
 public:
  RadioButton(Widget* parent, int32_t id, const std::string& text, bool groupStart = false);
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  bool GroupStart() const { return groupStart_; }
  // The radio buttons of this one's group, in creation order.
  std::vector<RadioButton*> Group();
  void Click() override;

 private:
  bool checked_ = false;
  bool groupStart_;
};

struct EditStyle {
  bool multiLine = false;
  bool readOnly = false;
  bool password = false;
  int32_t limit = 0;  // most characters; 0: none
};

class Edit : public Widget {
 public:
  using Style = EditStyle;
  Edit(Widget* parent, int32_t id, const std::string& text = {}, Style style = {});
  const Style& GetStyle() const { return style_; }
  void SetReadOnly(bool on);
  // Shows the text as '*' characters (on) or in clear; the text stays.
  void SetPassword(bool on);
  // Text typed by the user: refused when read-only or disabled; cut at the
  // limit; notifies a change.
  bool Type(const std::string& text);
  // What a screen shows: one '*' per character of a password.
  std::string Shown() const;
  void SetSelection(int32_t start, int32_t end);
  bool OnInput(const InputEvent& event) override;
  // A search field: a prompt shown while it is empty and a clear button.
  void SetSearchMode(bool on, const std::string& prompt = "Search");
  // The clear button: the field empties as if the user deleted its text
  // (a change is notified); `onClear` runs first.
  void ClearSearch();
  std::function<void()> onClear;

 private:
  Style style_;
};

// Combo box: a drop-down list, optionally with an edit field and icons.
class ComboBox : public Widget {
 public:
  ComboBox(Widget* parent, int32_t id, bool editable = false);
  int32_t AddString(const std::string& text, int32_t icon = -1);
  void ResetContent();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  std::string ItemText(int32_t index) const;
  int32_t ItemIcon(int32_t index) const;
  // Changes an entry's icon (-1: none); false for an index out of range.
  bool SetItemIcon(int32_t index, int32_t icon);
  int32_t FindExact(const std::string& text) const;  // -1 when absent
  int32_t CurSel() const { return sel_; }
  void SetCurSel(int32_t index);  // -1 clears
  bool Editable() const { return editable_; }
  // The edit field's text (editable) or the selected item's text.
  std::string Value() const;
  void SetValue(const std::string& text);
  // User picks: select and notify.
  void Pick(int32_t index);
  // Text typed into the edit field (editable boxes): the value changes and
  // the parent hears kNotifyEditChange. False (nothing changes) for a box
  // without an edit field, or a disabled one.
  bool Type(const std::string& text);

 private:
  struct Item {
    std::string text;
    int32_t icon;
  };
  void Publish();
  std::vector<Item> items_;
  int32_t sel_ = -1;
  bool editable_;
};

class ListBox : public Widget {
 public:
  ListBox(Widget* parent, int32_t id, bool multiSelect = false);
  int32_t AddString(const std::string& text);
  int32_t InsertString(int32_t index, const std::string& text);
  bool DeleteString(int32_t index);
  void ResetContent();
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  std::string ItemText(int32_t index) const;
  int32_t CurSel() const { return sel_; }
  void SetCurSel(int32_t index);
  bool Selected(int32_t index) const;
  void SetSelected(int32_t index, bool on);
  std::vector<int32_t> SelectedItems() const;
  void Pick(int32_t index);  // a user click

  // Owner-drawn entries: an image number (-1 none), a height in pixels (0:
  // the default row), a disabled look, a separator (no text, not chosen by
  // the keyboard) and a grey text. A list with any of these is drawn by
  // the screen from these properties.
  static constexpr int32_t kDefaultItemHeight = 20;
  int32_t AddSeparator();
  void SetItemImage(int32_t index, int32_t image);
  void SetItemHeight(int32_t index, int32_t pixels);
  void EnableItem(int32_t index, bool on);
  void SetItemGrey(int32_t index, bool on);
  int32_t ItemImage(int32_t index) const;
  int32_t ItemHeight(int32_t index) const;
  bool ItemEnabled(int32_t index) const;
  bool IsSeparator(int32_t index) const;
  bool ItemGrey(int32_t index) const;
  // The entry's rectangle in client coordinates (entries stacked from the
  // top, by their heights); empty for an index out of range.
  WindowRect ItemRect(int32_t index) const;
  // The entry under a client point, -1 for none.
  int32_t ItemFromPoint(int32_t x, int32_t y) const;
  // A right click at a client point; derived lists override.
  virtual void OnRButtonDown(uint32_t modifiers, int32_t x, int32_t y) {
    (void)modifiers, (void)x, (void)y;
  }
  bool OnInput(const InputEvent& event) override;

 private:
  struct ItemLook {
    int32_t image = -1;
    int32_t height = 0;
    bool disabled = false;
    bool separator = false;
    bool grey = false;
  };
  void PublishLook(int32_t from);
  void Publish();
  std::vector<ItemLook> looks_;
  std::vector<std::string> items_;
  std::vector<bool> selected_;
  int32_t sel_ = -1;
  bool multi_;
};

// List with columns (report look).
class ListView : public Widget {
 public:
  ListView(Widget* parent, int32_t id);
  int32_t AddColumn(const std::string& title, int32_t width);
  int32_t ColumnCount() const { return static_cast<int32_t>(columns_.size()); }
  int32_t InsertRow(int32_t index, const std::string& firstText);
  bool SetCell(int32_t row, int32_t column, const std::string& text);
  std::string Cell(int32_t row, int32_t column) const;
  bool DeleteRow(int32_t index);
  void DeleteAll();
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  int32_t CurSel() const { return sel_; }
  void SetCurSel(int32_t row);
  void Pick(int32_t row);

 private:
  void PublishRows(int32_t from);
  std::vector<std::pair<std::string, int32_t>> columns_;
  std::vector<std::vector<std::string>> rows_;
  int32_t sel_ = -1;
};

// Static text, bitmap or colour swatch.
class Static : public Widget {
 public:
  Static(Widget* parent, int32_t id, const std::string& text = {});
  void SetTextColour(uint32_t rgb);
  void SetBitmap(int32_t bitmapId);
  void SetSwatch(uint32_t rgb);  // shows a filled colour
};

// Up-down arrows bound to a range.
class Spin : public Widget {
 public:
  Spin(Widget* parent, int32_t id, int32_t low = 0, int32_t high = 100);
  void SetRange(int32_t low, int32_t high);
  int32_t Pos() const { return pos_; }
  void SetPos(int32_t pos);  // clamped into the range
  void Step(int32_t delta);  // a user click on an arrow

 private:
  int32_t low_, high_, pos_ = 0;
};

class Slider : public Widget {
 public:
  Slider(Widget* parent, int32_t id, int32_t low = 0, int32_t high = 100);
  void SetRange(int32_t low, int32_t high);
  int32_t Pos() const { return pos_; }
  void SetPos(int32_t pos);
  void Drag(int32_t pos);  // the user moves the thumb

 private:
  int32_t low_, high_, pos_ = 0;
};

class TabControl : public Widget {
 public:
  TabControl(Widget* parent, int32_t id);
  int32_t AddTab(const std::string& title);
  int32_t Count() const { return static_cast<int32_t>(tabs_.size()); }
  int32_t CurSel() const { return sel_; }
  void SetCurSel(int32_t index);
  void Pick(int32_t index);
  // A hidden tab keeps its index; the screen leaves it out of the row.
  bool SetTabVisible(int32_t index, bool on);
  bool TabVisible(int32_t index) const;
  // Pictures beside the titles: the image strip (a PNG resource cut into
  // square pieces of `size` pixels) and each tab's piece (-1: none).
  void SetImageStrip(int32_t resource, int32_t size);
  bool SetTabImage(int32_t index, int32_t image);
  int32_t TabImage(int32_t index) const;
  // A close button on the active tab. A click on it (CloseTab) tells the
  // parent with kNotifyTabClose; the owner decides what closing means
  // (hiding the tab, say).
  void SetCloseButton(bool on);
  bool CloseButton() const { return Prop("closebutton") == "1"; }
  void CloseTab(int32_t index);
  int32_t ClosedTab() const { return closed_; }

 private:
  std::vector<std::string> tabs_;
  int32_t sel_ = -1;
  int32_t closed_ = -1;
};

class ProgressBar : public Widget {
 public:
  ProgressBar(Widget* parent, int32_t id);
  void SetRange(int32_t low, int32_t high);
  void SetPos(int32_t pos);
  int32_t Pos() const { return pos_; }
  // The filled part's colour (0x00RRGGBB) in place of the theme's; a
  // negative value gives the theme's back.
  void SetBarColour(int64_t rgb);
  int64_t BarColour() const { return barColour_; }

 private:
  int32_t low_ = 0, high_ = 100, pos_ = 0;
  int64_t barColour_ = -1;
};

// A divider between two panes; its position is the first pane's size.
class Splitter : public Widget {
 public:
  Splitter(Widget* parent, int32_t id, bool vertical);
  void SetPosition(int32_t pixels);
  int32_t Position() const { return position_; }

 private:
  int32_t position_ = 0;
};

// Tool tips: a text per tool (a control id).
class ToolTip : public Widget {
 public:
  explicit ToolTip(Widget* owner);
  void AddTool(int32_t controlId, const std::string& text);
  std::string TipOf(int32_t controlId) const;
};

}  // namespace qeLibrary::plat::ui
