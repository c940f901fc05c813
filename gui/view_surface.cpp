// The design view's panel: the presented picture, and input to the kit.
#include "gui/presenter_internal.h"

#include <cstring>
#include <map>

namespace qeLibrary::gui {

wxCursor KitCursor(int32_t shape) {
  // Drawn once each and kept: GTK makes a new cursor object at every set.
  // Never freed: a cursor must not outlive the display at the program's end.
  static auto* drawn = new std::map<int32_t, wxCursor>;
  if (auto it = drawn->find(shape); it != drawn->end()) return it->second;
  if (wxImage image = DrawnCursorImage(shape); image.IsOk()) return (*drawn)[shape] = wxCursor(image);
  switch (shape) {
    case ui::kCursorIBeam: return wxCursor(wxCURSOR_IBEAM);
    case ui::kCursorWait: return wxCursor(wxCURSOR_WAIT);
    case ui::kCursorCross: return wxCursor(wxCURSOR_CROSS);
    case ui::kCursorHand: return wxCursor(wxCURSOR_HAND);
    // The view's zoom marks.
    case 233:
    case 234: return wxCursor(wxCURSOR_MAGNIFIER);
    default: return wxCursor(wxCURSOR_ARROW);
  }
}

namespace {

void ShowKitCursor(ViewPanel& panel, int32_t shape) {
  if (shape == 0) return;
  // Set only on a change: GTK makes a new cursor object at every set.
  if (panel.cursorShown == shape) return;
  panel.cursorShown = shape;
  panel.SetCursor(KitCursor(shape));
}

}  // namespace

void ApplyViewCursor(ui::Widget& view, ViewPanel& panel) {
  const int32_t own = view.CursorShape();
  if (own == panel.kitCursorSeen) return;
  panel.kitCursorSeen = own;
  ShowKitCursor(panel, own);
}

bool PaintPicture(cairo_t* cr, const ui::Bitmap& picture) {
  const int stride = picture.width * 4;
  if (picture.width <= 0 || picture.height <= 0 ||
      cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, picture.width) != stride ||
      picture.pixels.size() < static_cast<size_t>(stride) * static_cast<size_t>(picture.height))
    return false;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_RGB24, picture.width, picture.height, stride);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, picture.width, picture.height);
  cairo_clip(cr);
  cairo_translate(cr, 0, picture.height);
  cairo_scale(cr, 1, -1);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  return true;
}

UprightPicture::~UprightPicture() {
  if (m_surface != nullptr) cairo_surface_destroy(m_surface);
}

bool UprightPicture::Set(const ui::Bitmap& bitmap, GdkWindow* screen) {
  const size_t rowBytes = static_cast<size_t>(std::max(bitmap.width, 0)) * 4;
  m_damage = Damage();
  if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() < rowBytes * static_cast<size_t>(bitmap.height)) {
    if (m_surface != nullptr) cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    m_width = m_height = 0;
    m_forScreen = false;
    return false;
  }
  const bool forScreen = screen != nullptr;
  bool fresh = false;
  if (m_surface == nullptr || m_width != bitmap.width || m_height != bitmap.height || m_forScreen != forScreen) {
    if (m_surface != nullptr) cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    m_width = m_height = 0;
    // One pixel a pixel (scale 1), as the view draws; a display that gives
    // no shared memory gives a private image surface instead.
    if (forScreen) {
      m_surface = gdk_window_create_similar_image_surface(screen, CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height, 1);
      if (m_surface != nullptr && (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS ||
                                   cairo_image_surface_get_format(m_surface) != CAIRO_FORMAT_RGB24 ||
                                   cairo_image_surface_get_width(m_surface) != bitmap.width ||
                                   cairo_image_surface_get_height(m_surface) != bitmap.height)) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
      }
    }
    if (m_surface == nullptr) m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(m_surface);
      m_surface = nullptr;
      m_forScreen = false;
      return false;
    }
    m_width = bitmap.width;
    m_height = bitmap.height;
    m_forScreen = forScreen;
    fresh = true;
  }
  // The kit's rows are cairo's RGB24 pixels, bottom-up: each row is copied
  // whole into its upright place. Over a picture of the same size only the
  // band between the first and the last row that differ is copied, and only
  // that band needs painting: a cursor or a mark moving redraws a few rows,
  // not the whole window. The flush waits, for shared memory, until the
  // server has read the last frame out of it.
  cairo_surface_flush(m_surface);
  unsigned char* data = cairo_image_surface_get_data(m_surface);
  const size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(m_surface));
  auto source = [&](int y) { return bitmap.pixels.data() + static_cast<size_t>(m_height - 1 - y) * rowBytes; };
  auto target = [&](int y) { return data + static_cast<size_t>(y) * stride; };
  int top = 0, bottom = m_height;
  if (!fresh) {
    while (top < bottom && std::memcmp(target(top), source(top), rowBytes) == 0) ++top;
    while (bottom > top && std::memcmp(target(bottom - 1), source(bottom - 1), rowBytes) == 0) --bottom;
  }
  for (int y = top; y < bottom; ++y) std::memcpy(target(y), source(y), rowBytes);
  if (bottom > top) cairo_surface_mark_dirty_rectangle(m_surface, 0, top, m_width, bottom - top);
  m_damage.whole = fresh;
  m_damage.top = top;
  m_damage.bottom = bottom;
  return true;
}

void PresentInto(wxWindow& window, UprightPicture& picture, const ui::Bitmap& bitmap, GdkWindow* screen) {
  const bool kept = picture.Set(bitmap, screen);
  const UprightPicture::Damage& damage = picture.GetDamage();
  if (!kept || damage.whole) {
    window.Refresh(false);
    return;
  }
  // The same picture again still gets a paint (of its top row): whoever
  // waits for a presented picture to be on the screen counts paints.
  const bool same = damage.bottom <= damage.top;
  window.RefreshRect(wxRect(0, same ? 0 : damage.top, window.GetClientSize().GetWidth(),
                            same ? 1 : damage.bottom - damage.top),
                     false);
}

bool UprightPicture::Paint(cairo_t* cr, int width, int height) const {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  if (m_surface == nullptr) {
    cairo_paint(cr);
    cairo_restore(cr);
    return false;
  }
  // White only where the picture does not reach (nowhere, as a rule: the
  // view draws at its panel's size).
  if (width > m_width || height > m_height) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, std::max(width, m_width), std::max(height, m_height));
    cairo_rectangle(cr, 0, 0, m_width, m_height);
    cairo_fill(cr);
  }
  // The picture is opaque (RGB24): drawn over whatever is there it is the
  // picture, and a plain unclipped paint of an opaque image is the road
  // cairo and the X server take fastest (no clip, no source operator).
  cairo_set_source_surface(cr, m_surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  return true;
}

bool UprightPicture::SharedWithDisplay() const {
  // A surface of the display's own belongs to its device; a private image
  // surface has none.
  return m_surface != nullptr && cairo_surface_get_device(m_surface) != nullptr;
}

// The picture of a kit bitmap (bottom-up rows of blue, green, red, unused)
// as an RGB image, converted a whole row at a time.
wxImage ToImage(const ui::Bitmap& bitmap) {
  if (bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.pixels.size() < static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height) * 4)
    return wxImage();
  wxImage img(bitmap.width, bitmap.height, false);
  unsigned char* out = img.GetData();
  const size_t rowBytes = static_cast<size_t>(bitmap.width) * 4;
  for (int32_t y = 0; y < bitmap.height; ++y) {
    const uint8_t* in = bitmap.pixels.data() + static_cast<size_t>(bitmap.height - 1 - y) * rowBytes;
    unsigned char* o = out + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width) * 3;
    for (const uint8_t* end = in + rowBytes; in != end; in += 4, o += 3) {
      o[0] = in[2];
      o[1] = in[1];
      o[2] = in[0];
    }
  }
  return img;
}

// A design view: a panel painting the presented picture; mouse, keys and focus go to the kit.
void WxPresenter::BuildView(ui::Widget* w, Node& n, Node* pn) {
  Impl& m = *impl_;
  const WindowHandle h = w->Handle();
  auto* v = new ViewPanel(pn->content);
  n.win = v;
  if (pn->cls == "MDIChild" && pn->content->GetSizer()) {
    pn->content->GetSizer()->Add(v, 1, wxEXPAND);
    // The page was laid out before the view joined it.
    pn->content->Layout();
  } else {
    n.placed = true;
  }
  // A painted ground that lies under its sibling controls.
  if (w->Prop("underlay") == "1") v->Lower();
  // The view draws for its window's size: every new client size goes to it
  // (queued, since wx lays windows out in the middle of a sync), and the
  // picture it presents for that size repaints the panel.
  auto sized = [h, v] {
    const wxSize s = v->GetClientSize();
    if (s.x <= 0 || s.y <= 0 || s == v->sentSize) return;
    v->sentSize = s;
    plat::PostWindowMessage(h, ui::kMsgSize, 0,
                            static_cast<intptr_t>(std::min(s.x, 0xFFFF)) |
                                static_cast<intptr_t>(std::min(s.y, 0xFFFF)) << 16);
  };
  v->Bind(wxEVT_SIZE, Guard([sized](wxSizeEvent& e) {
            e.Skip();
            sized();
          }));
  sized();
  auto mouse = Guard([h, v](wxMouseEvent& e) {
    ui::InputEvent in;
    in.x = e.GetX();
    in.y = e.GetY();
    in.modifiers = Modifiers(e);
    const wxEventType t = e.GetEventType();
    if (t == wxEVT_MOTION) {
      in.kind = ui::InputEvent::Kind::MouseMove;
    } else if (t == wxEVT_MOUSEWHEEL) {
      in.kind = ui::InputEvent::Kind::Wheel;
      in.wheelDelta = e.GetWheelRotation();
    } else {
      bool dbl = e.ButtonDClick();
      in.kind = dbl              ? ui::InputEvent::Kind::DoubleClick
                : e.ButtonDown() ? ui::InputEvent::Kind::ButtonDown
                                 : ui::InputEvent::Kind::ButtonUp;
      in.button = e.GetButton() == wxMOUSE_BTN_RIGHT    ? ui::InputEvent::Button::Right
                  : e.GetButton() == wxMOUSE_BTN_MIDDLE ? ui::InputEvent::Button::Middle
                                                        : ui::InputEvent::Button::Left;
    }
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN) e.Skip();  // focus follows the click
    DeliverPointer(h, in, e);
    // The kit decided the cursor for this place (the frame's rules first).
    if (t == wxEVT_MOTION)
      if (ui::Widget* k = ui::Widget::FromHandle(h)) ShowKitCursor(*v, std::atoi(k->Prop("pointer").c_str()));
  });
  for (const auto& t : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                        wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOUSEWHEEL})
    v->Bind(t, mouse);
  auto key = Guard([h](wxKeyEvent& e) {
    ui::InputEvent in;
    const wxEventType t = e.GetEventType();
    in.kind = t == wxEVT_KEY_DOWN ? ui::InputEvent::Kind::KeyDown
              : t == wxEVT_KEY_UP ? ui::InputEvent::Kind::KeyUp
                                  : ui::InputEvent::Kind::Char;
    in.key =
        in.kind == ui::InputEvent::Kind::Char ? static_cast<int32_t>(e.GetUnicodeKey()) : VirtualKey(e.GetKeyCode());
    in.modifiers = Modifiers(e);
    if (!ui::DeliverInput(h, in)) e.Skip();
  });
  v->Bind(wxEVT_KEY_DOWN, key);
  v->Bind(wxEVT_KEY_UP, key);
  v->Bind(wxEVT_CHAR, key);
  v->Bind(wxEVT_SET_FOCUS, Guard([h](wxFocusEvent& e) {
            e.Skip();
            ui::InputEvent in;
            in.kind = ui::InputEvent::Kind::FocusIn;
            ui::DeliverInput(h, in);
          }));
  v->Bind(wxEVT_KILL_FOCUS, Guard([h](wxFocusEvent& e) {
            e.Skip();
            ui::InputEvent in;
            in.kind = ui::InputEvent::Kind::FocusOut;
            ui::DeliverInput(h, in);
          }));
  auto it = m.pending.find(h);
  if (it != m.pending.end()) {
    v->picture.Set(it->second, v->GTKGetDrawingWindow());
    m.pending.erase(it);
  }
}

}  // namespace qeLibrary::gui
