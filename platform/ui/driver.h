// Driving the kit without a screen: a test driver that works controls the
// way a person would, and a recording presenter that mirrors the model.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

// Works the controls below a root window (a dialog's window, a frame) as
// user actions: they notify, and refuse when disabled or read-only.
class TestDriver {
 public:
  explicit TestDriver(Widget* root) : root_(root) {}
  explicit TestDriver(const Dialog& dialog) : root_(dialog.Window()) {}
  explicit TestDriver(const ModalSession& session) : root_(session.window) {}

  Widget* Find(int32_t id) const;
  // Types into an edit, or sets an editable combo's text. False when the
  // control is missing or refuses.
  bool Type(int32_t id, const std::string& text);
  // Clicks a button, check box or radio button.
  bool Press(int32_t id);
  // Clicks a check box until it shows `state`.
  bool SetCheck(int32_t id, int32_t state);
  // Picks an entry of a combo box, list box, list view or tab control.
  bool Pick(int32_t id, int32_t index);
  bool Step(int32_t id, int32_t delta);   // spin arrows
  // Types or picks a value into a row of a property list; its "Other..."
  // colour button (the colour dialog answers as scripted).
  bool EditProperty(int32_t id, int32_t row, const std::string& value);
  bool ChooseOtherColour(int32_t id, int32_t row);
  bool Drag(int32_t id, int32_t pos);     // slider thumb
  // Clicks a tree item's label (right: the right button), with Ctrl or
  // Shift in `modifiers`. False when the item is not shown.
  bool ClickTreeItem(int32_t id, int32_t item, uint32_t modifiers = 0, bool right = false);
  // A key press to the focused window (or the root).
  bool Key(int32_t key, uint32_t modifiers = 0);
  std::string Text(int32_t id) const;
  bool Enabled(int32_t id) const;

 private:
  Widget* Usable(int32_t id) const;
  Widget* root_;
};

// Presenter that keeps a mirror of every window's properties from the
// change stream alone; tests compare it with the model.
class RecordingPresenter : public Presenter {
 public:
  using State = std::map<WindowHandle, std::map<std::string, std::string>>;
  void OnChange(const ModelChange& change) override;
  void OnPresent(WindowHandle window, const Bitmap& bitmap) override;
  void Wake() override { ++wakes_; }
  const State& Mirror() const { return mirror_; }
  int64_t Changes() const { return changes_; }
  int64_t Wakes() const { return wakes_.load(); }
  int64_t Presented() const { return presented_; }
  // The model as it is now, in the same shape.
  static State Model();

 private:
  State mirror_;
  int64_t changes_ = 0;
  int64_t presented_ = 0;
  std::atomic<int64_t> wakes_{0};
};

}  // namespace qeLibrary::plat::ui
