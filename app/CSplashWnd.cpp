/*
 * Shows one start-up picture with a line of text and takes it down on request or when a timer
 * fires. Show creates the window, paints it at once and starts the timer. Hide and the timer both
 * destroy the window, upon which OnDestroyed moves the object from g_splash to g_gone. DeleteGone
 * frees it later, so that the object is not deleted while one of its own handlers is still
 * running.
 */
#include "app/CSplashWnd.h"

#include <algorithm>

#include "platform/text.h"
#include "platform/window.h"

namespace qeLibrary {

namespace {

// Set by the constructor and cleared by OnDestroyed or the destructor; while it is set, Show
// refuses a second splash.
CSplashWnd* g_splash = nullptr;
// A splash whose window went (its timer) is deleted at the next Show or Hide,
// outside its own handler.
CSplashWnd* g_gone = nullptr;
bool g_enabled = true;

void DeleteGone() {
  delete g_gone;
  g_gone = nullptr;
}

const plat::ui::Font kSplashFont{"Segoe UI", 11, false};

}  // namespace

void CSplashWnd::SetEnabled(bool on) { g_enabled = on; }

CSplashWnd* CSplashWnd::Current() { return g_splash; }

CSplashWnd::CSplashWnd(plat::ui::Widget* parent, const std::string& text)
    : Widget("SplashWindow", nullptr, 0, ""), m_text(text) {
  g_splash = this;
  if (parent) SetProp("owner", plat::ui::IntText(parent->Handle()));
}

CSplashWnd::~CSplashWnd() {
  if (g_splash == this) g_splash = nullptr;
}

bool CSplashWnd::Show(plat::ui::Widget* parent, const std::string& text) {
  DeleteGone();
  if (!g_enabled || g_splash) return false;
  auto* splash = new CSplashWnd(parent, text);
  splash->MakePicture();
  // Centred on the parent, or on the primary monitor without one.
  plat::WindowRect area = parent ? parent->Rect() : plat::MonitorRects().front();
  // Half of the spare width goes on each side: a parent 1000 wide leaves 540, so the splash starts
  // 270 from its left edge.
  int32_t left = area.left + (area.right - area.left - WIDTH) / 2;
  int32_t top = area.top + (area.bottom - area.top - HEIGHT) / 2;
  splash->SetRect({left, top, left + WIDTH, top + HEIGHT});
  splash->Widget::Show(true);
  splash->Invalidate();
  // Painted here so that the picture need not wait for the message loop.
  splash->Paint();
  plat::SetTimer(splash->Handle(), TIMER_ID, TIMEOUT_MS, plat::TimerKind::OneShot);
  return true;
}

void CSplashWnd::Hide() {
  DeleteGone();
  if (CSplashWnd* splash = g_splash) {
    plat::DestroyWindow(splash->Handle());
    // Frees the splash that OnDestroyed has just set aside; the call above served one ended
    // earlier by its timer.
    DeleteGone();
  }
}

void CSplashWnd::OnDestroyed() {
  if (g_splash == this) {
    g_splash = nullptr;
    g_gone = this;
  }
}

intptr_t CSplashWnd::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == plat::kMsgTimer) {
    // Any timer ends the splash.
    plat::DestroyWindow(Handle());
    return 0;
  }
  return Widget::OnMessage(message, wparam, lparam);
}

void CSplashWnd::MakePicture() {
  // The program's own picture: a dark blue band that lightens to the right,
  // with a lighter strip behind the text.
  m_picture.width = WIDTH;
  m_picture.height = HEIGHT;
  m_picture.pixels.assign(static_cast<size_t>(WIDTH) * HEIGHT * 4, 0);
  for (int32_t y = 0; y < HEIGHT; ++y) {
    for (int32_t x = 0; x < WIDTH; ++x) {
      // Rows are stored bottom-up, so y = 0 lands in the last of the 260 rows. Each pixel takes
      // four bytes, and the fourth stays 0.
      uint8_t* p = &m_picture.pixels[(static_cast<size_t>(HEIGHT - 1 - y) * WIDTH + x) * 4];
      bool strip = y >= 212 && y < 248;
      // The first byte climbs from 90 to 189 at x = 459, so it stays within a byte.
      p[0] = static_cast<uint8_t>(strip ? 120 : 90 + x * 100 / WIDTH);
      p[1] = static_cast<uint8_t>(strip ? 60 : 30 + x * 40 / WIDTH);
      p[2] = static_cast<uint8_t>(strip ? 20 : 10);
    }
  }
}

// Text that fits comes back unchanged. Otherwise characters leave the end until the rest fits with
// the dots; if none fits, the dots alone are returned, whatever their width.
std::string CSplashWnd::FitText(const std::string& text, int32_t width) {
  auto measure = [](const std::string& s) {
    return plat::ui::MeasureTextWidth(kSplashFont.face, kSplashFont.height, s);
  };
  if (measure(text) <= width) return text;
  std::string cut = text;
  while (!cut.empty() && measure(cut + "...") > width) cut.pop_back();
  return cut + "...";
}

void CSplashWnd::OnPaint() {
  m_shownText = FitText(m_text, TEXT_RECT.right - TEXT_RECT.left);
  // The text is drawn on a copy, so m_picture stays without text and a repaint does not draw over
  // the old one. If the font cannot be selected, the picture is still presented, without text.
  plat::ui::Bitmap shown = m_picture;
  std::unique_ptr<plat::TextEngine> engine = plat::CreateFixedTextEngine();
  if (engine->SelectFont(kSplashFont.face, kSplashFont.height, 0)) {
    plat::TextSurface surface{shown.pixels.data(), shown.width, shown.height, true};
    engine->Draw(surface, TEXT_RECT.left, TEXT_RECT.bottom, m_shownText, 255, 255, 255);
  }
  SetProp("text.shown", m_shownText);
  if (plat::ui::Presenter* p = plat::ui::GetPresenter()) p->OnPresent(Handle(), shown);
}

}  // namespace qeLibrary
