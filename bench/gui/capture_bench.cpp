// A full-HD snapshot band through to the desktop clipboard: the screen
// capture copies the 1920 x 1080 box of the view's back buffer onto the
// program's clipboard, and the desktop side hands it to the X clipboard as
// a picture (the wx loop's next turn). Beside it, cairo copying the same
// box from one image surface to another, in the same run. Needs an X
// server: run under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <wx/image.h>

#include <memory>

#include "bench/gui/wx_start.h"
#include "gui/desktop.h"
#include "gui/presenter.h"
#include "platform/clipboard.h"
#include "platform/ui/frame.h"
#include "render/qePainterDC.h"
#include "view/qeScreenCapture.h"

namespace {

namespace ui = qeLibrary::plat::ui;
constexpr int kWidth = 1920, kHeight = 1080;

void BM_CaptureToDesktopClipboard(benchmark::State& state) {
  if (!qeBench::StartWx()) {
    state.SkipWithError("no X display");
    return;
  }
  wxInitAllImageHandlers();  // the desktop clipboard offers the picture as PNG
  qeLibrary::gui::WxPresenter presenter;
  qeLibrary::gui::Desktop desktop(presenter);
  ui::View window(nullptr, nullptr);
  qeLibrary::qePainterDC back(nullptr, kWidth, kHeight);
  back.Clear(40, 90, 160);
  back.SetColor(250, 250, 40);
  back.FillRect(100, 100, 1500, 900);
  ui::Bitmap shown;
  shown.width = kWidth;
  shown.height = kHeight;
  shown.pixels.assign(back.GetBits(), back.GetBits() + back.GetByteCount());
  window.Present(shown);
  qeLibrary::qeCapture capture;
  const qeLibrary::qeRect box(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    const int64_t writes = desktop.ClipboardWrites();
    if (!capture.Capture(&window, &back, box)) state.SkipWithError("not captured");
    if (!presenter.ProcessUntil([&] { return desktop.ClipboardWrites() > writes; }, 10000))
      state.SkipWithError("the desktop clipboard was not written");
  }
  qeLibrary::plat::Clipboard::Instance().Reset();
}
BENCHMARK(BM_CaptureToDesktopClipboard)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoCopySurfaceToSurface(benchmark::State& state) {
  cairo_surface_t* from = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  {
    cairo_t* cr = cairo_create(from);
    cairo_set_source_rgb(cr, 40 / 255.0, 90 / 255.0, 160 / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  for (auto _ : state) {
    cairo_t* cr = cairo_create(to);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, from, 0, 0);
    cairo_rectangle(cr, 0, 0, kWidth, kHeight);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(to);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(to));
  }
  cairo_surface_destroy(from);
  cairo_surface_destroy(to);
}
BENCHMARK(BM_CairoCopySurfaceToSurface)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
