/*
 * Keeps a sheet of named, typed values in optional groups and mirrors each row and group into the
 * widget's text props, so a change to what is shown has to be published again. Groups are numbered
 * from 0 and properties from 1, both by their place in the vectors. Values change by two paths:
 * SetValue stores what the program gives it, while Edit applies the rules for user input and
 * reports the change. ChooseOtherColour ends in Edit as well.
 */
#include "platform/ui/proplist.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/ui/dialog.h"

namespace qeLibrary::plat::ui {

PropertyList::PropertyList(Widget* parent, int32_t id) : Widget("PropertyList", parent, id) {}

// A group starts expanded; the prop holds that state as a leading 1 or 0, then a comma and the
// name.
int32_t PropertyList::AddGroup(const std::string& name) {
  groups_.emplace_back(name, true);
  int32_t g = static_cast<int32_t>(groups_.size()) - 1;
  // `order_` mixes two kinds of number: true goes with a group index, false with the id of an
  // ungrouped property. Grouped properties are not entered.
  order_.emplace_back(true, g);
  SetProp("group." + IntText(g), "1," + name);
  return g;
}

bool PropertyList::ExpandGroup(int32_t group, bool expanded) {
  if (group < 0 || group >= static_cast<int32_t>(groups_.size())) return false;
  groups_[group].second = expanded;
  SetProp("group." + IntText(group), std::string(expanded ? "1," : "0,") + groups_[group].first);
  return true;
}

int32_t PropertyList::Add(int32_t group, const std::string& name, PropertyKind kind,
                          const std::string& value, const std::vector<std::string>& options,
                          uint32_t flags) {
  // 0 is free to mean failure because ids start at 1.
  if (group != kNoGroup && (group < 0 || group >= static_cast<int32_t>(groups_.size()))) return 0;
  props_.push_back({group, name, kind, value, options, flags});
  int32_t id = Count();
  if (group == kNoGroup) order_.emplace_back(false, id);
  Publish(id);
  return id;
}

// Expects a valid id; the callers check it. The text reads group,kind,flags,name=value, with the
// free texts last, so commas in them come after the three numbers.
void PropertyList::Publish(int32_t id) {
  const Property& p = props_[id - 1];
  // One text built in place: a sheet may publish a hundred thousand rows.
  std::string text;
  text.reserve(24 + p.name.size() + p.value.size());
  text += IntText(p.group);
  text += ',';
  text += IntText(static_cast<int>(p.kind));
  text += ',';
  text += IntText(p.flags);
  text += ',';
  text += p.name;
  text += '=';
  text += p.value;
  SetProp("prop." + IntText(id), text);
}

// Like the other getters, answers an unknown id with a neutral value instead of failing.
std::string PropertyList::Value(int32_t id) const {
  return id >= 1 && id <= Count() ? props_[id - 1].value : std::string();
}

std::string PropertyList::Name(int32_t id) const {
  return id >= 1 && id <= Count() ? props_[id - 1].name : std::string();
}

uint32_t PropertyList::Flags(int32_t id) const {
  return id >= 1 && id <= Count() ? props_[id - 1].flags : 0;
}

PropertyKind PropertyList::Kind(int32_t id) const {
  return id >= 1 && id <= Count() ? props_[id - 1].kind : PropertyKind::Text;
}

std::vector<std::string> PropertyList::Options(int32_t id) const {
  return id >= 1 && id <= Count() ? props_[id - 1].options : std::vector<std::string>();
}

int32_t PropertyList::GroupOf(int32_t id) const { return id >= 1 && id <= Count() ? props_[id - 1].group : -1; }

std::string PropertyList::GroupName(int32_t group) const {
  return group >= 0 && group < GroupCount() ? groups_[group].first : std::string();
}

void PropertyList::SetFlags(int32_t id, uint32_t flags) {
  if (id < 1 || id > Count()) return;
  props_[id - 1].flags = flags;
  Publish(id);
}

// Not published: the data is no part of the row's text.
void PropertyList::SetData(int32_t id, uint32_t data) {
  if (id >= 1 && id <= Count()) props_[id - 1].data = data;
}

uint32_t PropertyList::Data(int32_t id) const { return id >= 1 && id <= Count() ? props_[id - 1].data : 0; }

void PropertyList::SetNameWidth(int32_t pixels) {
  nameWidth_ = pixels < 0 ? 0 : pixels;
  SetProp("namewidth", IntText(nameWidth_));
}

void PropertyList::EnableSearch(bool on, const std::string& prompt) {
  SetProp("search", on ? "1" : "0");
  SetProp("search.prompt", prompt);
}

// Opens the colour dialog only for an enabled, editable colour row that allows other colours.
bool PropertyList::ChooseOtherColour(int32_t id) {
  if (id < 1 || id > Count() || !Enabled()) return false;
  const Property& p = props_[id - 1];
  if (p.kind != PropertyKind::Colour || !(p.flags & kPropOtherColour) || (p.flags & (kPropReadOnly | kPropDisabled)))
    return false;
  uint32_t rgb = 0;
  // "#FF8000" starts the dialog at 0xFF8000. "No Line" has 7 characters too, but parsing starts at
  // its "o", which is no hex digit, so the dialog starts at black.
  if (p.value.size() == 7) std::from_chars(p.value.data() + 1, p.value.data() + 7, rgb, 16);
  if (!ChooseColour(this, rgb)) return false;
  // Exactly "#", six digits and the closing NUL; the mask below holds the number to six digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
  return Edit(id, text);
}

// Checks neither the value nor the flags and calls no handler, so a program can fill read-only
// rows without setting off its own change handling.
bool PropertyList::SetValue(int32_t id, const std::string& value) {
  if (id < 1 || id > Count()) return false;
  props_[id - 1].value = value;
  Publish(id);
  return true;
}

bool PropertyList::Valid(const Property& p, const std::string& v) const {
  switch (p.kind) {
    case PropertyKind::Text: return true;
    case PropertyKind::Options:
      return (p.flags & kPropFreeText) || std::find(p.options.begin(), p.options.end(), v) != p.options.end();
    case PropertyKind::Bool: return v == "0" || v == "1";
    case PropertyKind::Colour: {
      // The automatic entries of a colour row ("No Line") are values too.
      if (std::find(p.options.begin(), p.options.end(), v) != p.options.end()) return true;
      if (v.size() != 7 || v[0] != '#') return false;
      uint32_t x = 0;
      auto [q, ec] = std::from_chars(v.data() + 1, v.data() + 7, x, 16);
      // The parse must reach the end: "#12G456" stops at the G and is refused.
      return ec == std::errc() && q == v.data() + 7;
    }
    case PropertyKind::Number: {
      double x = 0;
      auto [q, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
      // The whole text must be a number: "1.5" passes, "12pt" stops at the p and fails.
      return !v.empty() && ec == std::errc() && q == v.data() + v.size();
    }
  }
  return false;
}

bool PropertyList::Edit(int32_t id, const std::string& value) {
  if (id < 1 || id > Count() || !Enabled()) return false;
  Property& p = props_[id - 1];
  if ((p.flags & (kPropReadOnly | kPropDisabled)) || !Valid(p, value)) return false;
  // Entering the same value succeeds silently, with no handler call or notification.
  if (p.value == value) return true;
  std::string before = p.value;
  p.value = value;
  Publish(id);
  // Called after the new value is stored and published, so a handler that reads the row sees it.
  // `p` is not used from here on: a handler that adds properties may move the vector's storage.
  if (onChanged) onChanged(id, before, value);
  Notify(kNotifyChange);
  return true;
}

// Numbering starts over, so an id kept from before may later name a different row. The name width
// and search props stay.
void PropertyList::RemoveAll() {
  props_.clear();
  groups_.clear();
  order_.clear();
  ErasePropsWithPrefix("prop.");
  ErasePropsWithPrefix("group.");
}

}  // namespace qeLibrary::plat::ui
