/*
 * Keeps one decoded bitmap per window in a shared map and draws it from that window's paint
 * handler. The first call for a window binds its handlers; later calls with a new stamp only
 * replace the entry's contents and ask for a repaint. Destroying the window drops its entry.
 */
#include "gui/background_picture.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/window.h>

#include <map>

namespace qeLibrary::gui {

namespace {

struct Shown {
  std::string stamp;
  wxBitmap bitmap;
};

// One entry per area that ever showed a picture; it goes with its window.
std::map<wxWindow*, Shown>& Pictures() {
  static std::map<wxWindow*, Shown> pictures;
  return pictures;
}

void Paint(wxWindow* area) {
  wxPaintDC dc(area);
  auto it = Pictures().find(area);
  if (it == Pictures().end() || !it->second.bitmap.IsOk()) return;
  const wxSize size = area->GetClientSize();
  const wxBitmap& bitmap = it->second.bitmap;
  // An 800 pixel wide area puts a 200 pixel picture at x = 300; a larger picture gets a negative
  // offset and loses both edges equally.
  dc.DrawBitmap(bitmap, (size.x - bitmap.GetWidth()) / 2, (size.y - bitmap.GetHeight()) / 2, true);
}

}  // namespace

void ShowBackgroundPicture(wxWindow* area, const std::string& stamp, const std::vector<uint8_t>& bytes) {
  if (area == nullptr) return;
  auto found = Pictures().find(area);
  if (found != Pictures().end() && found->second.stamp == stamp) return;
  if (found == Pictures().end()) {
    area->Bind(wxEVT_PAINT, [area](wxPaintEvent&) { Paint(area); });
    area->Bind(wxEVT_DESTROY, [area](wxWindowDestroyEvent& e) {
      // Destroy events also travel up from child windows, which must not drop the area's entry.
      if (e.GetEventObject() == area) Pictures().erase(area);
      e.Skip();
    });
  }
  Shown& shown = Pictures()[area];
  // Stored before decoding, so bytes that fail are not tried again under the same stamp.
  shown.stamp = stamp;
  shown.bitmap = wxBitmap();
  if (!bytes.empty()) {
    // A picture that does not decode is not worth a message box.
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image(in, wxBITMAP_TYPE_ANY);
    if (image.IsOk()) shown.bitmap = wxBitmap(image);
  }
  area->Refresh();
}

}  // namespace qeLibrary::gui
