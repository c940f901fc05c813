/*
 * Maps command ids to handlers that run a command or update its interface state, and offers each
 * request along a chain of targets until one takes it. Within a target an exact id goes before
 * ranges, and ranges are tried in the order they were added.
 */
#include "platform/ui/command.h"

namespace qeLibrary::plat::ui {

void CommandTarget::OnCommand(int32_t id, std::function<void()> handler) {
  commands_[id] = std::move(handler);
}

void CommandTarget::OnCommandRange(int32_t first, int32_t last,
                                   std::function<void(int32_t)> handler) {
  // Both kinds of range share one list; the null handler makes lookups of the other kind skip the
  // entry.
  ranges_.push_back({first, last, std::move(handler), nullptr});
}

void CommandTarget::OnUpdate(int32_t id, std::function<void(CmdUI&)> handler) {
  updates_[id] = std::move(handler);
}

void CommandTarget::OnUpdateRange(int32_t first, int32_t last,
                                  std::function<void(CmdUI&)> handler) {
  ranges_.push_back({first, last, nullptr, std::move(handler)});
}

bool CommandTarget::RunCommand(int32_t id) {
  auto it = commands_.find(id);
  if (it != commands_.end() && it->second) {
    // Copy: the handler may replace itself.
    auto handler = it->second;
    handler();
    return true;
  }
  for (const Range& r : ranges_)
    if (r.command && id >= r.first && id <= r.last) {
      // Copied because a handler that adds a range may reallocate the vector holding r.
      auto handler = r.command;
      handler(id);
      return true;
    }
  return false;
}

bool CommandTarget::RunUpdate(CmdUI& ui) {
  auto it = updates_.find(ui.id);
  if (it != updates_.end() && it->second) {
    it->second(ui);
    ui.handled = true;
    return true;
  }
  for (const Range& r : ranges_)
    if (r.update && ui.id >= r.first && ui.id <= r.last) {
      r.update(ui);
      ui.handled = true;
      return true;
    }
  return false;
}

bool CommandTarget::HasCommand(int32_t id) const {
  if (commands_.count(id)) return true;
  for (const Range& r : ranges_)
    if (r.command && id >= r.first && id <= r.last) return true;
  return false;
}

bool RouteCommand(const std::vector<CommandTarget*>& chain, int32_t id) {
  for (CommandTarget* t : chain)
    if (t && t->RunCommand(id)) return true;
  return false;
}

void RouteUpdate(const std::vector<CommandTarget*>& chain, CmdUI& ui) {
  for (CommandTarget* t : chain)
    if (t && t->RunUpdate(ui)) return;
  // No target updated the item, so it is enabled only if some target has its command: with a
  // single command range 1 to 10, id 5 is enabled and id 11 disabled.
  bool any = false;
  for (CommandTarget* t : chain)
    if (t && t->HasCommand(ui.id)) any = true;
  ui.enabled = any;
}

// Modifiers must match exactly, the first of duplicate entries wins, and 0 means no match.
int32_t AcceleratorTable::Find(int32_t key, uint32_t modifiers) const {
  for (const Accelerator& a : keys_)
    if (a.key == key && a.modifiers == modifiers) return a.command;
  return 0;
}

}  // namespace qeLibrary::plat::ui
