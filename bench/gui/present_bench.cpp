// Frames presented per second at 1920 x 1080, for frames that differ by a
// small mark and for frames that differ in every row: the view's road (the
// presented picture kept upright in a cairo surface the X server shares
// with us, the rows that changed copied and repainted, which the panel's
// paint handler blits), the same with the upright picture in private
// memory (cairo copies it into a shared segment again on every paint), the
// plain wx road (converted to a wxImage and a wxBitmap, then drawn) and,
// beside them, cairo painting the same picture, copied into an image
// surface, into a GTK drawing area (the road gerbv takes).
// All wait for the X server at the end of each frame. Needs an X server:
// run under xvfb-run -a -s "-screen 0 1920x1080x24".
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/panel.h>

#include <cstdlib>
#include <cstring>

#include "bench/gui/wx_start.h"
#include "gui/presenter.h"

namespace {

using qeLibrary::plat::ui::Bitmap;
constexpr int kWidth = 1920, kHeight = 1080;

using qeBench::Settle;
using qeBench::StartWx;

// A board-like picture: a dark field with coloured stripes.
Bitmap Picture() {
  Bitmap b;
  b.width = kWidth;
  b.height = kHeight;
  b.pixels.resize(static_cast<size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = b.pixels.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
      p[0] = static_cast<uint8_t>((x * 7 + y) & 0xFF);
      p[1] = static_cast<uint8_t>((x / 8 % 2) ? 0xC0 : 0x20);
      p[2] = static_cast<uint8_t>(y & 0xFF);
    }
  return b;
}

// How a frame reaches the panel.
enum class Road { Shared, Private, WxBitmap };

// A panel that paints the kit's bitmap as the view does (direct) or
// through a wxBitmap.
class Panel : public wxPanel {
 public:
  Panel(wxWindow* parent, bool direct)
      : wxPanel(parent, wxID_ANY, wxPoint(0, 0), wxSize(kWidth, kHeight)), direct_(direct) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      if (direct_) {
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        if (gc && kit) {
          // As the view's panel paints: the picture kept upright, the rest white.
          const wxSize s = GetClientSize();
          if (kit->Paint(static_cast<cairo_t*>(gc->GetNativeContext()), s.GetWidth(), s.GetHeight())) ++paints;
        }
      } else if (picture.IsOk()) {
        dc.DrawBitmap(picture, 0, 0, false);
        ++paints;
      }
    });
  }
  const qeLibrary::gui::UprightPicture* kit = nullptr;
  wxBitmap picture;
  int64_t paints = 0;

 private:
  bool direct_;
};

// What changes from one frame to the next: a mark of a few pixels (a
// cursor, a hover) or every row (a pan).
enum class Change { Mark, Everything };

// A new frame: the first pixel, or the first pixel of every row, changed.
void NextFrame(Bitmap& bitmap, Change change) {
  if (change == Change::Mark) {
    bitmap.pixels[0] ^= 1;
    return;
  }
  for (int y = 0; y < kHeight; ++y) bitmap.pixels[static_cast<size_t>(y) * kWidth * 4] ^= 1;
}

void Present(benchmark::State& state, Road road, Change change = Change::Mark) {
  const bool direct = road != Road::WxBitmap;
  if (!StartWx()) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  Bitmap bitmap = Picture();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(kWidth, kHeight));
  auto* panel = new Panel(frame, direct);
  frame->Show();
  Settle();
  qeLibrary::gui::UprightPicture shown;
  panel->kit = &shown;
  for (auto _ : state) {
    NextFrame(bitmap, change);
    if (direct) {
      // As the presenter shows a view's picture: an upright copy of what
      // changed, made for the panel's window as the view's panel does, and a
      // repaint of that.
      qeLibrary::gui::PresentInto(*panel, shown, bitmap, road == Road::Shared ? panel->GTKGetDrawingWindow() : nullptr);
    } else {
      panel->picture = wxBitmap(qeLibrary::gui::ToImage(bitmap), 24);
      panel->Refresh(false);
    }
    panel->Update();
    gdk_display_sync(gdk_display_get_default());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["paints"] = static_cast<double>(panel->paints);
  if (direct) state.counters["shared"] = shown.SharedWithDisplay() ? 1 : 0;
  panel->kit = nullptr;
  frame->Destroy();
  Settle();
}

void BM_ViewPresents1080p(benchmark::State& state) { Present(state, Road::Shared); }
BENCHMARK(BM_ViewPresents1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewPresentsNewPicture1080p(benchmark::State& state) { Present(state, Road::Shared, Change::Everything); }
BENCHMARK(BM_ViewPresentsNewPicture1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrivateUprightPresentsNewPicture1080p(benchmark::State& state) {
  Present(state, Road::Private, Change::Everything);
}
BENCHMARK(BM_PrivateUprightPresentsNewPicture1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WxImageAndBitmapPresent1080p(benchmark::State& state) { Present(state, Road::WxBitmap); }
BENCHMARK(BM_WxImageAndBitmapPresent1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

cairo_surface_t* peerSurface = nullptr;
int64_t peerPaints = 0;

gboolean DrawSurface(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_set_source_surface(cr, peerSurface, 0, 0);
  cairo_paint(cr);
  ++peerPaints;
  return TRUE;
}

void CairoPresent(benchmark::State& state, Change change) {
  if (!StartWx()) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  Bitmap bitmap = Picture();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_set_size_request(area, kWidth, kHeight);
  gtk_container_add(GTK_CONTAINER(window), area);
  peerSurface = surface;
  peerPaints = 0;
  g_signal_connect(area, "draw", G_CALLBACK(DrawSurface), nullptr);
  gtk_widget_show_all(window);
  Settle();
  for (auto _ : state) {
    NextFrame(bitmap, change);
    // The same picture into the surface: cairo's rows run top-down.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(data + static_cast<size_t>(y) * stride,
                  bitmap.pixels.data() + static_cast<size_t>(kHeight - 1 - y) * kWidth * 4,
                  static_cast<size_t>(kWidth) * 4);
    cairo_surface_mark_dirty(surface);
    // Drawn now, as the wx panel's Update does.
    gtk_widget_queue_draw(area);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(gtk_widget_get_window(area), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_sync(gdk_display_get_default());
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["paints"] = static_cast<double>(peerPaints);
  gtk_widget_destroy(window);
  cairo_surface_destroy(surface);
  Settle();
}

void BM_CairoGtkDrawingAreaPresents1080p(benchmark::State& state) { CairoPresent(state, Change::Mark); }
BENCHMARK(BM_CairoGtkDrawingAreaPresents1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoGtkDrawingAreaPresentsNewPicture1080p(benchmark::State& state) {
  CairoPresent(state, Change::Everything);
}
BENCHMARK(BM_CairoGtkDrawingAreaPresentsNewPicture1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
