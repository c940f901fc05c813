// Property list: named values in groups, each a text, a choice of options,
// a colour, a switch or a number, with edit flags and a changed event.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

enum class PropertyKind { Text, Options, Colour, Bool, Number };
constexpr uint32_t kPropReadOnly = 1;   // the user cannot change it
constexpr uint32_t kPropFreeText = 2;   // Options: any text, not only an option
constexpr uint32_t kPropDisabled = 4;   // shown greyed, never edited
constexpr uint32_t kPropOtherColour = 8;  // Colour: an "Other..." button picks any colour
// The group of a row that stands on the top level, between the groups.
constexpr int32_t kNoGroup = -1;

class PropertyList : public Widget {
 public:
  PropertyList(Widget* parent, int32_t id);

  int32_t AddGroup(const std::string& name);
  // Adds a property to a group, or on the top level after what was added
  // so far (kNoGroup); answers its id (from 1), 0 when the group is
  // missing.
  int32_t Add(int32_t group, const std::string& name, PropertyKind kind, const std::string& value,
              const std::vector<std::string>& options = {}, uint32_t flags = 0);
  bool ExpandGroup(int32_t group, bool expanded);
  int32_t Count() const { return static_cast<int32_t>(props_.size()); }
  std::string Value(int32_t id) const;
  std::string Name(int32_t id) const;
  uint32_t Flags(int32_t id) const;
  // The kind and the options of a property (a screen builds its editor).
  PropertyKind Kind(int32_t id) const;
  std::vector<std::string> Options(int32_t id) const;
  int32_t GroupOf(int32_t id) const;
  int32_t GroupCount() const { return static_cast<int32_t>(groups_.size()); }
  std::string GroupName(int32_t group) const;
  void SetFlags(int32_t id, uint32_t flags);
  // A word of the program's own per row (0 unless set), e.g. which field
  // of the shown object the row stands for.
  void SetData(int32_t id, uint32_t data);
  uint32_t Data(int32_t id) const;
  // The top-level items in the order they were added: a group (isGroup,
  // its index) or a row of no group (false, its id).
  std::vector<std::pair<bool, int32_t>> TopLevel() const { return order_; }
  // The width of the names column in pixels (0: the presenter's choice).
  void SetNameWidth(int32_t pixels);
  int32_t NameWidth() const { return nameWidth_; }
  // A search box above the rows with a prompt text in it while empty.
  void EnableSearch(bool on, const std::string& prompt = "Search");
  bool SearchEnabled() const { return Prop("search") == "1"; }
  std::string SearchPrompt() const { return Prop("search.prompt"); }
  // The "Other..." button of a colour row: the platform's colour choice,
  // starting from the row's colour; a chosen colour is an edit. False when
  // the row has no such button, cannot change or the user cancels.
  bool ChooseOtherColour(int32_t id);
  // Set by the program: no event.
  bool SetValue(int32_t id, const std::string& value);
  // Typed by the user: refused when read-only or not a valid value of its
  // kind; otherwise stored and the changed event runs (only on a change).
  bool Edit(int32_t id, const std::string& value);
  void RemoveAll();

  std::function<void(int32_t id, const std::string& before, const std::string& after)> onChanged;

 private:
  struct Property {
    int32_t group;
    std::string name;
    PropertyKind kind;
    std::string value;
    std::vector<std::string> options;
    uint32_t flags;
    uint32_t data = 0;
  };
  bool Valid(const Property& p, const std::string& value) const;
  void Publish(int32_t id);
  std::vector<std::pair<std::string, bool>> groups_;
  std::vector<Property> props_;
  std::vector<std::pair<bool, int32_t>> order_;
  int32_t nameWidth_ = 0;
};

}  // namespace qeLibrary::plat::ui
