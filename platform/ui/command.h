// Commands and their update handlers.
//
// A command is a number (a menu item, a ribbon button, an accelerator, a
// status-bar click). A CommandTarget holds handlers for the commands it
// answers and update handlers that say how a command's elements look now
// (enabled, checked, text, image). The application routes a command to the
// first target of its chain that has a handler: the active view, its child
// frame, the main frame, the application (see Application::Route).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qeLibrary::plat::ui {

// What an update handler says about one command.
struct CmdUI {
  int32_t id = 0;
  bool enabled = true;
  int32_t checked = 0;                 // 0 off, 1 on, 2 indeterminate
  std::optional<std::string> text;     // set: the element shows this text
  std::optional<int32_t> image;        // set: the element shows this image index
  bool handled = false;                // an update handler ran

  void Enable(bool on = true) { enabled = on; }
  void SetCheck(int32_t state = 1) { checked = state; }
  void SetText(const std::string& t) { text = t; }
  void SetImage(int32_t index) { image = index; }
};

class CommandTarget {
 public:
  virtual ~CommandTarget() = default;

  void OnCommand(int32_t id, std::function<void()> handler);
  // One handler for the ids first..last; it gets the id.
  void OnCommandRange(int32_t first, int32_t last, std::function<void(int32_t)> handler);
  void OnUpdate(int32_t id, std::function<void(CmdUI&)> handler);
  void OnUpdateRange(int32_t first, int32_t last, std::function<void(CmdUI&)> handler);

  // Runs this target's own handler of `id`; false when it has none.
  virtual bool RunCommand(int32_t id);
  // Runs this target's own update handler of ui.id; false when it has none.
  virtual bool RunUpdate(CmdUI& ui);
  bool HasCommand(int32_t id) const;

 private:
  struct Range {
    int32_t first, last;
    std::function<void(int32_t)> command;
    std::function<void(CmdUI&)> update;
  };
  std::map<int32_t, std::function<void()>> commands_;
  std::map<int32_t, std::function<void(CmdUI&)>> updates_;
  std::vector<Range> ranges_;
};

// Runs `id` through `chain` in order; true when a target handled it.
bool RouteCommand(const std::vector<CommandTarget*>& chain, int32_t id);
// Runs the first update handler of `chain` for ui.id. Without one, the
// command is enabled when some target has a handler for it and disabled
// otherwise (an element with nothing behind it cannot be used).
void RouteUpdate(const std::vector<CommandTarget*>& chain, CmdUI& ui);

// Key combinations that run commands.
struct Accelerator {
  int32_t key = 0;         // virtual key
  uint32_t modifiers = 0;  // kMod* bits, matched exactly
  int32_t command = 0;
};

class AcceleratorTable {
 public:
  void Add(const Accelerator& a) { keys_.push_back(a); }
  void Clear() { keys_.clear(); }
  // The command of a key with modifiers; 0 when none.
  int32_t Find(int32_t key, uint32_t modifiers) const;
  const std::vector<Accelerator>& Keys() const { return keys_; }

 private:
  std::vector<Accelerator> keys_;
};

}  // namespace qeLibrary::plat::ui
