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

class PropertyList : public Widget {
 public:
  PropertyList(Widget* parent, int32_t id);

  int32_t AddGroup(const std::string& name);
  // Adds a property to a group; answers its id (from 1), 0 when the group
  // is missing.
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
  };
  bool Valid(const Property& p, const std::string& value) const;
  void Publish(int32_t id);
  std::vector<std::pair<std::string, bool>> groups_;
  std::vector<Property> props_;
};

}  // namespace qeLibrary::plat::ui
