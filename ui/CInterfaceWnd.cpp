/*
 * Keeps a borrowed content window as large as a child window of its own. Create makes that child,
 * whose size notices come back to OnSize through Host, and OnSize passes width and height on to
 * m_pContent.
 */
#include "ui/CInterfaceWnd.h"

namespace qeLibrary {

class CInterfaceWnd::Host : public plat::ui::Widget {
 public:
  Host(CInterfaceWnd& owner, plat::ui::Widget* parent, int32_t id)
      : Widget("CInterfaceWnd", parent, id), m_owner(owner) {}
  void OnSize(int32_t width, int32_t height) override { m_owner.OnSize(width, height); }

 private:
  CInterfaceWnd& m_owner;
};

CInterfaceWnd::CInterfaceWnd() = default;
CInterfaceWnd::~CInterfaceWnd() = default;

plat::ui::Widget* CInterfaceWnd::Window() const { return m_window.get(); }

bool CInterfaceWnd::Create(const plat::WindowRect& rect, plat::ui::Widget* parent, int32_t id) {
  if (!parent || !parent->Alive() || m_window) return false;
  m_window = std::make_unique<Host>(*this, parent, id);
  if (!m_window->Alive()) {
    // Dropped again, so that a later Create is not refused because of a window that failed.
    m_window.reset();
    return false;
  }
  m_window->SetRect(rect);
  m_window->Show(true);
  return true;
}

void CInterfaceWnd::MoveWindow(const plat::WindowRect& rect) {
  if (m_window) m_window->SetRect(rect);
}

void CInterfaceWnd::OnSize(int32_t width, int32_t height) {
  if (!m_pContent || !m_pContent->Alive()) return;
  plat::WindowRect r = m_pContent->Rect();
  r.right = r.left + width;
  r.bottom = r.top + height;
  m_pContent->SetRect(r);
  m_pContent->Invalidate();
  // Painted at once, so the content does not wait for a later paint.
  m_pContent->Paint();
}

}  // namespace qeLibrary
