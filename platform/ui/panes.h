// Docking panes and the status bar of the main frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

// Centre is the document area's own place: a pane docked there fills what
// the side panes leave while the area holds no document (a page shown
// instead of documents), and shares it with them when it does. kDockAny
// is the four sides; a pane takes the centre only when made for it.
enum class DockSide { Left, Right, Top, Bottom, Floating, Centre };
constexpr uint32_t kDockLeft = 1, kDockRight = 2, kDockTop = 4, kDockBottom = 8, kDockAny = 15, kDockCentre = 16;

// A dockable pane: a caption, the command that toggles it, a size along
// its docked edge, the sides it may dock to, and a divider to its
// neighbour.
class Pane : public Widget {
 public:
  Pane(Widget* frame, int32_t commandId, const std::string& caption, uint32_t allowedSides = kDockAny);
  int32_t CommandId() const { return Id(); }
  // Docks to `side`; false when the pane may not dock there.
  bool Dock(DockSide side);
  DockSide Side() const { return side_; }
  uint32_t AllowedSides() const { return allowed_; }
  void SetSize(int32_t pixels);
  int32_t Size() const { return size_; }
  // The divider between this pane and the next pane on its side.
  void SetDivider(int32_t pixels);
  int32_t Divider() const { return divider_; }
  // Shows a hidden pane, hides a shown one; answers the new state.
  bool Toggle();
  // The user closed the pane with its caption's close button; the default
  // hides it.
  virtual void OnCloseButton();

 private:
  DockSide side_ = DockSide::Floating;
  uint32_t allowed_;
  int32_t size_ = 200;
  int32_t divider_ = 0;
};

// The status bar: elements with text, image, a width taken from a template
// text, and an enabled state; a click on an element runs its command.
class StatusBar : public Widget {
 public:
  explicit StatusBar(Widget* frame);
  // Adds an element; its width fits `widthTemplate` in the bar's font (the
  // text itself when empty). Answers its index.
  int32_t AddElement(int32_t id, const std::string& text, const std::string& widthTemplate = {});
  int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
  int32_t IndexOf(int32_t id) const;
  bool SetElementText(int32_t id, const std::string& text);
  bool SetElementImage(int32_t id, int32_t image);
  bool EnableElement(int32_t id, bool on);
  std::string ElementText(int32_t id) const;
  int32_t ElementWidth(int32_t id) const;
  bool ElementEnabled(int32_t id) const;
  // A click runs the element's command through the application.
  bool Click(int32_t id);
  // The same with the keys held (kModShift, kModControl, kModAlt), which
  // the element's command reads through ClickModifiers while it runs.
  bool Click(int32_t id, uint32_t modifiers);
  uint32_t ClickModifiers() const { return clickModifiers_; }
  // Update handlers of every element through `chain`.
  void UpdateElements(const std::vector<CommandTarget*>& chain);

 private:
  struct Element {
    int32_t id;
    std::string text;
    int32_t image = -1;
    int32_t width = 0;
    bool enabled = true;
  };
  void Publish(size_t index);
  std::vector<Element> elements_;
  uint32_t clickModifiers_ = 0;
};

}  // namespace qeLibrary::plat::ui
