// A full-HD snapshot band through to the desktop clipboard: the screen
// capture copies the 1920 x 1080 box of the view's back buffer onto the
// program's clipboard, and the desktop side hands it to the X clipboard as
// a picture (the wx loop's next turn). Beside it, cairo copying the same
// box from one image surface to another, in the same run; then the PNG a
// program pasting the picture receives, beside cairo's PNG writer. Needs an X
// server: run under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>

#include <memory>
#include <string>

#include "bench/gui/wx_start.h"
#include "gui/clipboard_picture.h"
#include "gui/desktop.h"
#include "gui/presenter.h"
#include "platform/clipboard.h"
#include "platform/ui/frame.h"
#include "render/qePainterDC.h"
#include "view/qeScreenCapture.h"

namespace {

namespace ui = qeLibrary::plat::ui;
constexpr int kWidth = 1920, kHeight = 1080;

// A picture with a board's mix: a flat ground, filled areas, thin lines in
// several colours and a dotted grid (`stride` pixels a row).
void BoardLikePixels(uint32_t* pixels, int width, int height, int stride) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = 0x000000;
      if (x % 20 == 0 && y % 20 == 0) c = 0x505050;
      if ((x / 37 + y / 23) % 11 == 0) c = 0xC8A000;
      if ((x + 3 * y) % 97 < 2) c = 0x00B040;
      if (x > 300 && x < 700 && y > 200 && y < 600) c = 0x2050D0;
      pixels[static_cast<size_t>(y) * stride + x] = c;
    }
}

void BM_CaptureToDesktopClipboard(benchmark::State& state) {
  if (!qeBench::StartWx()) {
    state.SkipWithError("no X display");
    return;
  }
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
  const bool freshMemory = state.range(0) != 0;
  for (auto _ : state) {
    if (freshMemory) {
      // A capture is a rare event in the program: its megabytes come
      // fresh from the system, and each page is faulted in on first touch.
      state.PauseTiming();
      qeLibrary::plat::Clipboard::Instance().Reset();
      malloc_trim(0);
      state.ResumeTiming();
    }
    const int64_t writes = desktop.ClipboardWrites();
    if (!capture.Capture(&window, &back, box)) state.SkipWithError("not captured");
    if (!presenter.ProcessUntil([&] { return desktop.ClipboardWrites() > writes; }, 10000))
      state.SkipWithError("the desktop clipboard was not written");
  }
  qeLibrary::plat::Clipboard::Instance().Reset();
}
BENCHMARK(BM_CaptureToDesktopClipboard)->ArgName("fresh_memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG a program pasting a full-HD picture receives: made at its first
// request from the picture the clipboard holds (the X transfer not counted).
void BM_CapturedPictureEncodedAsPng(benchmark::State& state) {
  if (!qeBench::StartWx()) {
    state.SkipWithError("no X display");
    return;
  }
  qeLibrary::plat::ClipBitmap picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
  BoardLikePixels(picture.pixels.data(), kWidth, kHeight, kWidth);
  const auto held = std::make_shared<const std::string>(qeLibrary::plat::EncodeBitmap(picture));
  size_t bytes = 0;
  for (auto _ : state) {
    qeLibrary::gui::ClipboardPicture offered(held);
    bytes = offered.GetDataSize();
    std::string png(bytes, '\0');
    offered.GetDataHere(png.data());
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CapturedPictureEncodedAsPng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: cairo writing the same picture as PNG (libpng's defaults).
void BM_CairoWritesPng(benchmark::State& state) {
  cairo_surface_t* from = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_surface_flush(from);
  BoardLikePixels(reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(from)), kWidth, kHeight,
                  cairo_image_surface_get_stride(from) / 4);
  cairo_surface_mark_dirty(from);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string png;
    cairo_surface_write_to_png_stream(
        from,
        [](void* closure, const unsigned char* data, unsigned int length) {
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &png);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
  cairo_surface_destroy(from);
}
BENCHMARK(BM_CairoWritesPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoCopySurfaceToSurface(benchmark::State& state) {
  cairo_surface_t* from = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_surface_t* to = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  {
    cairo_t* cr = cairo_create(from);
    cairo_set_source_rgb(cr, 40 / 255.0, 90 / 255.0, 160 / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  // With fresh memory the target surface is made in each round, as the
  // capture's picture is.
  const bool freshMemory = state.range(0) != 0;
  for (auto _ : state) {
    if (freshMemory) {
      state.PauseTiming();
      cairo_surface_destroy(to);
      malloc_trim(0);
      state.ResumeTiming();
      to = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    }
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
BENCHMARK(BM_CairoCopySurfaceToSurface)->ArgName("fresh_memory")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
