#include "platform/ui/panes.h"

#include "platform/ui/frame.h"

namespace qeLibrary::plat::ui {

namespace {
constexpr int32_t kElementPadding = 8;

uint32_t SideBit(DockSide s) {
  switch (s) {
    case DockSide::Left: return kDockLeft;
    case DockSide::Right: return kDockRight;
    case DockSide::Top: return kDockTop;
    case DockSide::Bottom: return kDockBottom;
    case DockSide::Floating: return 0;
    case DockSide::Centre: return kDockCentre;
  }
  return 0;
}

const char* SideName(DockSide s) {
  static const char* names[] = {"left", "right", "top", "bottom", "floating", "centre"};
  return names[static_cast<int>(s)];
}
}  // namespace

Pane::Pane(Widget* frame, int32_t commandId, const std::string& caption, uint32_t allowedSides)
    : Widget("Pane", frame, commandId, caption), allowed_(allowedSides) {
  SetProp("dock", SideName(side_));
  SetProp("size", IntText(size_));
}

bool Pane::Dock(DockSide side) {
  if (side != DockSide::Floating && !(allowed_ & SideBit(side))) return false;
  side_ = side;
  SetProp("dock", SideName(side));
  return true;
}

void Pane::SetSize(int32_t pixels) {
  size_ = pixels < 0 ? 0 : pixels;
  SetProp("size", IntText(size_));
}

void Pane::SetDivider(int32_t pixels) {
  divider_ = pixels < 0 ? 0 : pixels;
  SetProp("divider", IntText(divider_));
}

bool Pane::Toggle() {
  Show(!Visible());
  return Visible();
}

void Pane::OnCloseButton() { Show(false); }

StatusBar::StatusBar(Widget* frame) : Widget("StatusBar", frame, 0) {
  Font f;
  SetFont(f);
}

int32_t StatusBar::AddElement(int32_t id, const std::string& text, const std::string& widthTemplate) {
  Element e{id, text};
  const std::string& sample = widthTemplate.empty() ? text : widthTemplate;
  e.width = MeasureTextWidth(GetFont().face, GetFont().height, sample) + kElementPadding;
  elements_.push_back(e);
  Publish(elements_.size() - 1);
  return Count() - 1;
}

int32_t StatusBar::IndexOf(int32_t id) const {
  for (size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

void StatusBar::Publish(size_t i) {
  const Element& e = elements_[i];
  SetProp("element." + IntText(static_cast<int64_t>(i)),
          IntText(e.id) + "," + (e.enabled ? "1" : "0") + "," + IntText(e.image) + "," +
              IntText(e.width) + "," + e.text);
}

bool StatusBar::SetElementText(int32_t id, const std::string& text) {
  int32_t i = IndexOf(id);
  if (i < 0) return false;
  elements_[i].text = text;
  Publish(i);
  return true;
}

bool StatusBar::SetElementImage(int32_t id, int32_t image) {
  int32_t i = IndexOf(id);
  if (i < 0) return false;
  elements_[i].image = image;
  Publish(i);
  return true;
}

bool StatusBar::EnableElement(int32_t id, bool on) {
  int32_t i = IndexOf(id);
  if (i < 0) return false;
  elements_[i].enabled = on;
  Publish(i);
  return true;
}

std::string StatusBar::ElementText(int32_t id) const {
  int32_t i = IndexOf(id);
  return i < 0 ? std::string() : elements_[i].text;
}

int32_t StatusBar::ElementWidth(int32_t id) const {
  int32_t i = IndexOf(id);
  return i < 0 ? 0 : elements_[i].width;
}

bool StatusBar::ElementEnabled(int32_t id) const {
  int32_t i = IndexOf(id);
  return i >= 0 && elements_[i].enabled;
}

bool StatusBar::Click(int32_t id) { return Click(id, 0); }

bool StatusBar::Click(int32_t id, uint32_t modifiers) {
  int32_t i = IndexOf(id);
  if (i < 0 || !elements_[i].enabled || !Enabled()) return false;
  Application* app = Application::Current();
  clickModifiers_ = modifiers;
  const bool ran = app && app->ExecuteFromUser(id);
  clickModifiers_ = 0;
  return ran;
}

void StatusBar::UpdateElements(const std::vector<CommandTarget*>& chain) {
  for (size_t i = 0; i < elements_.size(); ++i) {
    Element& e = elements_[i];
    if (e.id <= 0) continue;
    CmdUI ui;
    ui.id = e.id;
    ui.enabled = e.enabled;
    // Status elements are informative: without an update handler they keep
    // their state rather than going grey.
    bool handled = false;
    for (CommandTarget* t : chain)
      if (t && t->RunUpdate(ui)) {
        handled = true;
        break;
      }
    if (!handled) continue;
    e.enabled = ui.enabled;
    if (ui.text) e.text = *ui.text;
    if (ui.image) e.image = *ui.image;
    Publish(i);
  }
}

}  // namespace qeLibrary::plat::ui
