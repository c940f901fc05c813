// A mouse stroke drawn with a held button across a window, sent through
// the kit's input chain as the user's drag would be: press, ten moves,
// release, all on one row.
#pragma once

#include <cstdint>

#include "platform/ui/widget.h"

namespace qeTest {

inline void SwipeStroke(qeLibrary::plat::WindowHandle window, int32_t fromX, int32_t toX, int32_t y,
                        qeLibrary::plat::ui::InputEvent::Button button =
                            qeLibrary::plat::ui::InputEvent::Button::Middle) {
  using qeLibrary::plat::ui::InputEvent;
  InputEvent e;
  e.kind = InputEvent::Kind::ButtonDown;
  e.button = button;
  e.x = fromX;
  e.y = y;
  qeLibrary::plat::ui::DeliverInput(window, e);
  e.kind = InputEvent::Kind::MouseMove;
  e.button = InputEvent::Button::None;
  for (int32_t i = 1; i <= 10; ++i) {
    e.x = fromX + (toX - fromX) * i / 10;
    qeLibrary::plat::ui::DeliverInput(window, e);
  }
  e.kind = InputEvent::Kind::ButtonUp;
  e.button = button;
  qeLibrary::plat::ui::DeliverInput(window, e);
}

}  // namespace qeTest
