// CInterfaceWnd: a plain child window that keeps one content window sized
// to itself (a pane of a split host dialog).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/widget.h"

namespace qeLibrary {

class CInterfaceWnd {
 public:
  CInterfaceWnd();
  ~CInterfaceWnd();
  // A visible child of `parent` with an empty title; false when the parent
  // has no window or the window exists already.
  bool Create(const plat::WindowRect& rect, plat::ui::Widget* parent, int32_t id);
  plat::ui::Widget* Window() const;
  // Sizes the window; the content follows at once.
  void MoveWindow(const plat::WindowRect& rect);

  // Resized with the window, keeping its own position (may be null).
  plat::ui::Widget* m_pContent = nullptr;

 private:
  class Host;
  void OnSize(int32_t width, int32_t height);
  std::unique_ptr<Host> m_window;
};

}  // namespace qeLibrary
