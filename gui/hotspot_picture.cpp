// The kit's picture with hot spots: a panel that draws the PNG resource the
// model names over its background colour and hands a left press to the kit,
// which finds the spot and tells the dialog.
#include <wx/mstream.h>

#include "gui/presenter_internal.h"
#include "platform/resources.h"
#include "platform/ui/hotspot_picture.h"

namespace qeLibrary::gui {

namespace {

class HotSpotPanel : public wxPanel {
 public:
  HotSpotPanel(WindowHandle h, wxWindow* parent, const wxPoint& pos, const wxSize& size)
      : wxPanel(parent, wxID_ANY, pos, size, wxFULL_REPAINT_ON_RESIZE), handle_(h) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { Draw(); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
      ui::InputEvent in;
      in.kind = ui::InputEvent::Kind::ButtonDown;
      in.button = ui::InputEvent::Button::Left;
      in.x = e.GetX();
      in.y = e.GetY();
      DeliverPointer(handle_, in, e);
    });
  }

 private:
  void Draw() {
    wxPaintDC dc(this);
    auto* kit = dynamic_cast<ui::HotSpotPicture*>(ui::Widget::FromHandle(handle_));
    const uint32_t back = kit != nullptr ? kit->Background() : 0;
    dc.SetBackground(wxBrush(wxColour((back >> 16) & 0xFF, (back >> 8) & 0xFF, back & 0xFF)));
    dc.Clear();
    if (kit == nullptr || kit->Image() == 0) return;
    if (kit->Image() != image_) {
      image_ = kit->Image();
      bitmap_ = wxBitmap();
      std::string_view bytes;
      if (plat::FindResource(static_cast<uint16_t>(image_), "PNG", bytes)) {
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxImage img(in, wxBITMAP_TYPE_PNG);
        if (img.IsOk()) bitmap_ = wxBitmap(img);
      }
    }
    if (bitmap_.IsOk()) dc.DrawBitmap(bitmap_, 0, 0, true);
  }

  WindowHandle handle_;
  int32_t image_ = 0;
  wxBitmap bitmap_;
};

}  // namespace

wxWindow* MakeHotSpotPicture(WindowHandle h, wxWindow* parent, const wxPoint& pos, const wxSize& size) {
  return new HotSpotPanel(h, parent, pos, size);
}

bool IsHotSpotPicture(wxWindow* win) { return dynamic_cast<HotSpotPanel*>(win) != nullptr; }

}  // namespace qeLibrary::gui
