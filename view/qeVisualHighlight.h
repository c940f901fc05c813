// qeVisualHighlight: the main frame's window that draws the eye to the
// highlighted objects of the active schematic view.
//
// Each message 1025 hands the combined box of the highlighted objects to
// the active schematic view, whose paint then sweeps a light band across
// the box one step per message; once nothing is highlighted the sweep
// stops (one last repaint hides the band). Nothing sends the message yet:
// the window is ready for whoever drives the sweep.
#pragma once

#include <cstdint>

#include "platform/ui/widget.h"

namespace qeLibrary {

class qeViewFrame;

class qeVisualHighlight : public plat::ui::Widget {
 public:
  static constexpr uint32_t MSG_UPDATE_HIGHLIGHT = 1025;  // wParam and lParam unused, result 0

  explicit qeVisualHighlight(qeViewFrame* frame, plat::ui::Widget* parent = nullptr);
  ~qeVisualHighlight() override;

  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void OnUpdateHighlight();

 private:
  qeViewFrame* m_frame;
  int32_t m_value = 0;
  uint8_t m_flag = 0;
};

}  // namespace qeLibrary
