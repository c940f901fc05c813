#include "gui/presenter.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/aui/aui.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/graphics.h>
#include <wx/grid.h>
#include <wx/hyperlink.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/gallery.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/panes.h"
#include "platform/ui/proplist.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/tree.h"
#include "platform/window.h"

namespace qeLibrary::gui {

using plat::WindowHandle;
using plat::WindowRect;
namespace ui = plat::ui;

namespace {

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }
std::string I(int64_t v) { return std::to_string(v); }
std::string RectText(const wxRect& r) {
  return I(r.x) + "," + I(r.y) + "," + I(r.x + r.width) + "," + I(r.y + r.height);
}

// Kit windows shown by a native modal of their own rather than a window.
bool IsNativeModal(const std::string& cls) {
  return cls == "MessageBox" || cls == "FileDialog" || cls == "FolderDialog" || cls == "ColourDialog" ||
         cls == "#32768";
}

// A popup's entries from the kit's description ("item.N" = "id,enabled,
// checked,text", sub entries under "item.N.M").
void FillMenu(wxMenu& menu, const ui::Widget& w, const std::string& prefix) {
  for (int i = 0;; ++i) {
    const std::string key = prefix + std::to_string(i);
    const std::string v = w.Prop(key);
    if (v.empty()) break;
    size_t a = v.find(','), b = v.find(',', a + 1), c = v.find(',', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) break;
    int id = std::atoi(v.c_str());
    bool enabled = v[a + 1] == '1';
    bool checked = std::atoi(v.c_str() + b + 1) != 0;
    std::string text = v.substr(c + 1);
    if (!w.Prop(key + ".0").empty()) {
      auto* sub = new wxMenu;
      FillMenu(*sub, w, key + ".");
      menu.AppendSubMenu(sub, wxString::FromUTF8(text.c_str()));
    } else if (id == 0 && text.empty()) {
      menu.AppendSeparator();
    } else {
      wxMenuItem* item =
          menu.Append(id, wxString::FromUTF8(text.c_str()), wxEmptyString, checked ? wxITEM_CHECK : wxITEM_NORMAL);
      if (checked) item->Check(true);
      item->Enable(enabled);
    }
  }
}

uint32_t Modifiers(const wxKeyboardState& k) {
  return (k.ShiftDown() ? ui::kModShift : 0) | (k.ControlDown() ? ui::kModControl : 0) |
         (k.AltDown() ? ui::kModAlt : 0);
}

// wx key codes to the kit's virtual keys.
int32_t VirtualKey(int code) {
  switch (code) {
    case WXK_BACK:
      return ui::kKeyBack;
    case WXK_TAB:
      return ui::kKeyTab;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      return ui::kKeyReturn;
    case WXK_ESCAPE:
      return ui::kKeyEscape;
    case WXK_SPACE:
      return ui::kKeySpace;
    case WXK_LEFT:
      return ui::kKeyLeft;
    case WXK_UP:
      return ui::kKeyUp;
    case WXK_RIGHT:
      return ui::kKeyRight;
    case WXK_DOWN:
      return ui::kKeyDown;
    case WXK_DELETE:
      return ui::kKeyDelete;
    case WXK_SHIFT:
      return 0x10;
    case WXK_CONTROL:
      return 0x11;
    case WXK_ALT:
      return 0x12;
    case WXK_PAGEUP:
      return 0x21;
    case WXK_PAGEDOWN:
      return 0x22;
    case WXK_END:
      return 0x23;
    case WXK_HOME:
      return 0x24;
    case WXK_INSERT:
      return 0x2D;
    default:
      break;
  }
  if (code >= WXK_F1 && code <= WXK_F24) return 0x70 + (code - WXK_F1);
  if (code >= 'a' && code <= 'z') return code - 'a' + 'A';
  if (code >= 32 && code < 127) return code;
  return 0;
}

// A small picture for a ribbon element's image number (the kit's image
// lists are resources the program paints itself; here each number gets its
// own hue so that elements are told apart).
wxBitmap ElementBitmap(int32_t image, int size) {
  wxImage img(size, size);
  unsigned hue = static_cast<unsigned>(image < 0 ? 7 : image) * 2654435761u;
  unsigned char r = 60 + (hue >> 8) % 160, g = 60 + (hue >> 16) % 160, b = 60 + (hue >> 24) % 160;
  unsigned char* d = img.GetData();
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x, d += 3) {
      bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      d[0] = edge ? r / 2 : r;
      d[1] = edge ? g / 2 : g;
      d[2] = edge ? b / 2 : b;
    }
  return wxBitmap(img);
}

// The panel of a view: paints the last presented picture. The kit's rows
// (bottom-up blue, green, red, unused) are cairo's RGB24 pixels already, so
// the picture is painted from its own rows through a matrix that turns it
// upright: no conversion per frame, only the blit.
class ViewPanel : public wxPanel {
 public:
  explicit ViewPanel(wxWindow* parent)
      : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      wxSize s = GetClientSize();
      wxGraphicsContext* gc = dc.GetGraphicsContext();
      auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
      if (!cr) return;
      cairo_save(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      if (PaintPicture(cr, picture)) ++paints;
      cairo_restore(cr);
      (void)s;
    });
  }
  ui::Bitmap picture;
  int64_t paints = 0;
};

}  // namespace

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

struct WxPresenter::Node {
  std::string cls;
  wxWindow* win = nullptr;      // the window that shows it (null: none yet or none at all)
  wxWindow* content = nullptr;  // where its children's windows go
  bool built = false;
  bool placed = false;  // the model's rectangle places it in its parent
  bool topLevel = false;
  std::string signature;  // the structure last built (ribbon, grid, lists)
  // Main frame parts.
  wxAuiManager* aui = nullptr;
  wxPanel* body = nullptr;
  wxPanel* backstage = nullptr;
  wxRibbonBar* ribbon = nullptr;
  std::unique_ptr<wxWindowDisabler> modal;  // a dialog that is the innermost modal
  std::set<WindowHandle> splitFrames;       // MDI frames already split into a group
  std::map<int32_t, wxTreeItemId> treeItems;
  wxGrid* grid = nullptr;
  wxPanel* filters = nullptr;
};

struct WxPresenter::Impl {
  std::map<WindowHandle, Node> nodes;
  std::set<WindowHandle> dirty;
  std::set<wxWindow*> graveyard;
  std::map<WindowHandle, ui::Bitmap> pending;  // pictures presented before their panel exists
  std::unique_ptr<wxEventLoopBase> ownLoop;
  wxTimer timer;
  int32_t handlers = 0;  // depth of our wx event handlers on the stack
  bool inputSeen = false;
  bool runningNative = false;
  bool inSync = false;
  bool placeTops = false;  // top-level windows to put where the model has them
};

WxPresenter::WxPresenter() : impl_(std::make_unique<Impl>()) {
  plat::SetUiThread();
  wxTheApp->Bind(wxEVT_IDLE, &WxPresenter::OnIdle, this);
  impl_->timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (nested_ == 0) Turn();
    wxWakeUpIdle();
  });
  ui::SetPresenter(this);
}

WxPresenter::~WxPresenter() {
  if (ui::GetPresenter() == this) ui::SetPresenter(nullptr);
  wxTheApp->Unbind(wxEVT_IDLE, &WxPresenter::OnIdle, this);
  impl_->timer.Stop();
  Impl& m = *impl_;
  // Windows waiting for deletion first, while their destroy events still
  // take their children out of the set.
  while (!m.graveyard.empty()) {
    wxWindow* w = *m.graveyard.begin();
    m.graveyard.erase(m.graveyard.begin());
    delete w;
  }
  std::vector<wxWindow*> tops;
  for (auto& [h, n] : m.nodes) {
    n.modal.reset();
    if (n.aui) {
      n.aui->UnInit();
      delete n.aui;
      n.aui = nullptr;
    }
    if (n.topLevel && n.win) tops.push_back(n.win);
  }
  life_.reset();
  m.nodes.clear();
  for (wxWindow* w : tops) delete w;
  wxTheApp->ProcessIdle();  // deletes the top-level windows wx still holds for deletion
}

wxWindow* WxPresenter::WindowOf(WindowHandle window) const {
  auto it = impl_->nodes.find(window);
  return it == impl_->nodes.end() ? nullptr : it->second.win;
}

int64_t WxPresenter::ViewPaints(WindowHandle view) const {
  auto* p = dynamic_cast<ViewPanel*>(WindowOf(view));
  return p ? p->paints : 0;
}

void WxPresenter::OnChange(const ui::ModelChange& c) {
  Impl& m = *impl_;
  if (c.kind != ui::ModelChange::Kind::Destroyed) {
    m.dirty.insert(c.window);
    return;
  }
  m.dirty.erase(c.window);
  m.pending.erase(c.window);
  auto it = m.nodes.find(c.window);
  if (it == m.nodes.end()) return;
  Node n = std::move(it->second);
  m.nodes.erase(it);
  n.modal.reset();
  if (!n.win) return;
  if (n.aui) {
    n.aui->UnInit();
    delete n.aui;
  }
  // Out of the AUI layout and the notebook first; the window itself goes
  // once no handler of ours is on the stack.
  for (auto& [h, other] : m.nodes) {
    if (other.aui && other.aui->GetPane(n.win).IsOk()) {
      other.aui->DetachPane(n.win);
      other.aui->Update();
    }
  }
  if (auto* nb = dynamic_cast<wxAuiNotebook*>(n.win->GetParent())) {
    int page = nb->GetPageIndex(n.win);
    if (page != wxNOT_FOUND) nb->RemovePage(static_cast<size_t>(page));
  }
  n.win->Hide();
  if (n.topLevel) {
    n.win->Destroy();  // wx deletes top-level windows when idle
  } else {
    m.graveyard.insert(n.win);
  }
}

void WxPresenter::OnPresent(WindowHandle window, const ui::Bitmap& bitmap) {
  auto* panel = dynamic_cast<ViewPanel*>(WindowOf(window));
  if (!panel) {
    impl_->pending[window] = bitmap;
    return;
  }
  panel->picture = bitmap;
  panel->Refresh(false);
}

void WxPresenter::Wake() {
  woken_ = true;
  wxWakeUpIdle();
}

// --- The loop ----------------------------------------------------------------

void WxPresenter::DispatchWx(int64_t ms) {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  std::unique_ptr<wxEventLoopActivator> activate;
  if (!loop) {
    if (!impl_->ownLoop) impl_->ownLoop.reset(new wxGUIEventLoop);
    loop = impl_->ownLoop.get();
    activate = std::make_unique<wxEventLoopActivator>(loop);
  }
  if (loop->Pending() || ms < 0) {
    loop->Dispatch();
  } else {
    loop->DispatchTimeout(static_cast<unsigned long>(ms));
  }
  if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

void WxPresenter::Wait(int64_t ms) {
  Sync();
  if (RunNativeModal()) return;
  int64_t timer = plat::MsUntilNextTimer();
  if (timer >= 0 && (ms < 0 || timer < ms)) ms = timer;
  ++nested_;
  if (!woken_.exchange(false) && ms != 0) DispatchWx(ms);
  --nested_;
}

bool WxPresenter::Turn() {
  Impl& m = *impl_;
  int pumped = plat::PumpMessages();
  woken_ = false;
  if (pumped > 0 || m.inputSeen) idleCount_ = 0;
  m.inputSeen = false;
  bool more = false;
  if (app_ && idleCount_ >= 0) {
    more = app_->OnIdle(++idleCount_);
    if (!more) idleCount_ = -1;
  }
  Sync();
  if (turnHook_) turnHook_();
  int64_t due = plat::MsUntilNextTimer();
  if (due >= 0) {
    m.timer.StartOnce(static_cast<int>(std::clamp<int64_t>(due, 1, 1 << 30)));
  }
  return more || plat::PendingSentMessages() > 0;
}

void WxPresenter::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (nested_ > 0 || impl_->runningNative) {
    // A kit modal loop waits below us: it serves the queue itself; inside a
    // native box's own loop the queue is drained here.
    if (impl_->runningNative) plat::PumpMessages();
    return;
  }
  if (Turn()) event.RequestMore();
  if (plat::QuitReceived() && wxTheApp->IsMainLoopRunning()) wxTheApp->ExitMainLoop();
}

int32_t WxPresenter::Run() {
  int32_t code = 0;
  if (plat::QuitReceived(&code)) return code;
  Turn();
  wxTheApp->MainLoop();
  plat::QuitReceived(&code);
  return code;
}

bool WxPresenter::ProcessUntil(const std::function<bool()>& done, int64_t limitMs) {
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    ++nested_;  // our own turns below; wx idle must not run them again
    wxTheApp->ProcessPendingEvents();
    --nested_;
    Turn();
    if (done()) return true;
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (spent.count() > limitMs) return false;
    ++nested_;
    DispatchWx(20);
    --nested_;
  }
}

// --- Native modals -----------------------------------------------------------

bool WxPresenter::RunNativeModal() {
  Impl& m = *impl_;
  ui::ModalSession* s = ui::InnermostModal();
  if (!s || s->ended || !s->window || m.runningNative) return false;
  ui::Widget* w = s->window;
  if (!IsNativeModal(w->ClassName())) return false;
  wxWindow* parent = wxTheApp->GetTopWindow();
  if (parent && !parent->IsShown()) parent = nullptr;
  m.runningNative = true;
  intptr_t result = ui::kIdCancel;
  std::string answer;
  uint32_t colour = s->colour;
  const std::string cls = w->ClassName();
  if (cls == "MessageBox") {
    std::string b = w->Prop("buttons"), icon = w->Prop("icon");
    long style = wxCENTRE;
    if (b == "ok")
      style |= wxOK;
    else if (b == "ok,cancel" || b == "retry,cancel")
      style |= wxOK | wxCANCEL;
    else if (b == "yes,no")
      style |= wxYES_NO;
    else
      style |= wxYES_NO | wxCANCEL;  // yes,no,cancel and abort,retry,ignore
    if (icon == "information")
      style |= wxICON_INFORMATION;
    else if (icon == "warning")
      style |= wxICON_WARNING;
    else if (icon == "error")
      style |= wxICON_ERROR;
    else if (icon == "question")
      style |= wxICON_QUESTION;
    else
      style |= wxICON_NONE;
    wxMessageDialog box(parent, W(w->Text()), W(w->Prop("caption")), style);
    if (b == "retry,cancel") box.SetOKCancelLabels("&Retry", "&Cancel");
    if (b == "abort,retry,ignore") box.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
    int r = box.ShowModal();
    if (b == "abort,retry,ignore") {
      result = r == wxID_YES ? ui::kIdAbort : r == wxID_NO ? ui::kIdRetry : ui::kIdIgnore;
    } else if (b == "retry,cancel") {
      result = r == wxID_OK ? ui::kIdRetry : ui::kIdCancel;
    } else {
      result = r == wxID_OK ? ui::kIdOk : r == wxID_YES ? ui::kIdYes : r == wxID_NO ? ui::kIdNo : ui::kIdCancel;
      if (b == "ok") result = ui::kIdOk;
      if (b == "yes,no" && r != wxID_YES) result = ui::kIdNo;
    }
  } else if (cls == "#32768") {
    // A popup menu at the kit's screen point; the choice is its command id.
    wxWindow* under = nullptr;
    if (s->owner)
      if (auto it = m.nodes.find(s->owner); it != m.nodes.end()) under = it->second.win;
    if (!under) under = parent;
    std::string at = w->Prop("at");
    wxPoint where(std::atoi(at.c_str()), std::atoi(at.c_str() + at.find(',') + 1));
    if (under) {
      wxMenu menu;
      FillMenu(menu, *w, "item.");
      int chosen = under->GetPopupMenuSelectionFromUser(menu, under->ScreenToClient(where));
      result = chosen == wxID_NONE ? 0 : chosen;
    } else {
      result = 0;
    }
  } else if (cls == "FileDialog") {
    bool save = w->Prop("save") == "1";
    std::string filters = w->Prop("filters");
    if (!filters.empty() && filters.back() == '|') filters.pop_back();
    wxFileDialog dlg(parent, W(w->Text()), W(w->Prop("folder")), W(w->Prop("file")),
                     filters.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : W(filters),
                     save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST));
    if (dlg.ShowModal() == wxID_OK) {
      result = ui::kIdOk;
      answer = U(dlg.GetPath());
    }
  } else if (cls == "FolderDialog") {
    wxDirDialog dlg(parent, W(w->Text()), W(w->Prop("folder")));
    if (dlg.ShowModal() == wxID_OK) {
      result = ui::kIdOk;
      answer = U(dlg.GetPath());
    }
  } else {
    wxColourData data;
    data.SetColour(wxColour((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    wxColourDialog dlg(parent, &data);
    if (dlg.ShowModal() == wxID_OK) {
      wxColour c = dlg.GetColourData().GetColour();
      colour = static_cast<uint32_t>(c.Red()) << 16 | static_cast<uint32_t>(c.Green()) << 8 | c.Blue();
      result = ui::kIdOk;
    }
  }
  m.runningNative = false;
  // The model may have ended the modal meanwhile (its owner went away).
  if (ui::InnermostModal() == s && !s->ended) {
    s->answer = answer;
    s->colour = colour;
    s->End(result);
  }
  return true;
}

// --- Building and applying ---------------------------------------------------

namespace {

struct HandlerScope {
  explicit HandlerScope(int32_t& depth) : d(depth) { ++d; }
  ~HandlerScope() { --d; }
  int32_t& d;
};

WindowRect ModelRect(ui::Widget* w) { return w->Rect(); }

}  // namespace

void WxPresenter::Sync() {
  Impl& m = *impl_;
  if (m.inSync) return;
  m.inSync = true;
  if (!m.dirty.empty()) {
    std::set<WindowHandle> dirty;
    dirty.swap(m.dirty);
    std::set<Node*> frames;
    for (ui::Widget* w : ui::Widget::All()) {
      if (!dirty.count(w->Handle())) continue;
      Node& n = m.nodes[w->Handle()];
      if (!n.built) Build(w, n);
      Apply(w, n);
      // The frame that holds it lays out again.
      ui::Widget* top = w->TopLevel();
      auto it = m.nodes.find(top->Handle());
      if (it != m.nodes.end()) frames.insert(&it->second);
    }
    for (Node* f : frames) {
      if (f->aui) f->aui->Update();
      if (f->win) f->win->Layout();
    }
  }
  // Without a window manager nobody places a window when it maps: put each
  // shown top-level window where the model has it.
  if (m.placeTops) {
    bool waiting = false;
    for (auto& [h, n] : m.nodes) {
      if (!n.topLevel || !n.win || !n.win->IsShown()) continue;
      GdkWindow* gdk = n.win->GetHandle() ? gtk_widget_get_window(n.win->GetHandle()) : nullptr;
      if (!gdk || !gdk_window_is_viewable(gdk)) {
        waiting = true;
        continue;
      }
      int x = 0, y = 0;
      gdk_window_get_origin(gdk, &x, &y);
      wxPoint want = n.win->GetPosition();
      if (x != want.x || y != want.y) gtk_window_move(GTK_WINDOW(n.win->GetHandle()), want.x, want.y);
    }
    m.placeTops = waiting;
  }
  // The view that holds the kit's capture holds the pointer.
  if (ui::Widget* cap = ui::Widget::Captured()) {
    wxWindow* win = WindowOf(cap->Handle());
    if (win && wxWindow::GetCapture() != win && !wxWindow::GetCapture() && win->IsShownOnScreen()) win->CaptureMouse();
  } else if (wxWindow* held = wxWindow::GetCapture()) {
    if (dynamic_cast<ViewPanel*>(held)) held->ReleaseMouse();
  }
  if (m.handlers == 0 && nested_ == 0) {
    // A window's destroy event takes it out of the set, so children that go
    // with a parent are never deleted twice.
    while (!m.graveyard.empty()) {
      wxWindow* w = *m.graveyard.begin();
      m.graveyard.erase(m.graveyard.begin());
      delete w;
    }
  }
  m.inSync = false;
}

// Builds the wx window of a kit window the first time it is synced.
void WxPresenter::Build(ui::Widget* w, Node& n) {
  Impl& m = *impl_;
  n.built = true;
  n.cls = w->ClassName();
  const std::string& c = n.cls;
  if (IsNativeModal(c) || c == "tooltips_class32") return;
  const WindowHandle h = w->Handle();
  Node* pn = nullptr;
  for (ui::Widget* p = w->Parent(); p; p = p->Parent()) {
    auto it = m.nodes.find(p->Handle());
    if (it != m.nodes.end() && it->second.content) {
      pn = &it->second;
      break;
    }
  }
  if (w->Parent() && !pn) return;  // under a window that shows nothing
  // Every handler we bind runs inside this, so the model's changes it makes
  // are synced and nothing it stands on is deleted under it.
  auto guard = [this, life = std::weak_ptr<bool>(life_)](auto fn) {
    return [this, life, fn](auto& event) {
      if (life.expired()) return;
      HandlerScope scope(impl_->handlers);
      impl_->inputSeen = true;
      fn(event);
    };
  };
  auto kit = [h]() { return ui::Widget::FromHandle(h); };
  const WindowRect r = ModelRect(w);
  const wxPoint pos(r.left, r.top);
  const wxSize size(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));

  if (c == "MainFrame") {
    auto* f = new wxFrame(nullptr, wxID_ANY, W(w->Text()), pos, r.right > r.left ? size : wxSize(1280, 800));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    n.body = new wxPanel(f);
    n.backstage = new wxPanel(f);
    n.backstage->SetBackgroundColour(wxColour(0x2B, 0x57, 0x9A));
    n.backstage->Hide();
    sizer->Add(n.body, 1, wxEXPAND);
    sizer->Add(n.backstage, 1, wxEXPAND);
    f->SetSizer(sizer);
    n.aui = new wxAuiManager(n.body);
    n.win = f;
    n.content = n.body;
    n.topLevel = true;
    f->DragAcceptFiles(true);
    f->Bind(wxEVT_CLOSE_WINDOW, guard([kit](wxCloseEvent& e) {
              if (e.CanVeto()) e.Veto();
              if (auto* fr = dynamic_cast<ui::Frame*>(kit())) fr->Close();
            }));
    f->Bind(wxEVT_DROP_FILES, guard([kit](wxDropFilesEvent& e) {
              std::vector<std::string> paths;
              for (int i = 0; i < e.GetNumberOfFiles(); ++i) paths.push_back(U(e.GetFiles()[i]));
              if (auto* fr = dynamic_cast<ui::MainFrame*>(kit())) fr->DropFiles(paths);
            }));
  } else if (!w->Parent()) {
    // A top-level dialog (or any other top-level window of the kit).
    wxWindow* owner = nullptr;
    for (auto& [oh, on] : m.nodes)
      if (on.cls == "MainFrame" && on.win && on.win->IsShown()) owner = on.win;
    auto* d = new wxDialog(owner, wxID_ANY, W(w->Text()), pos, size,
                           wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
    d->SetSizer(new wxBoxSizer(wxVERTICAL));  // controls keep the model's rectangles
    d->SetClientSize(size);
    d->Move(pos);
    n.win = d;
    n.content = d;
    n.topLevel = true;
    d->Bind(wxEVT_CLOSE_WINDOW, guard([h](wxCloseEvent& e) {
              if (e.CanVeto()) e.Veto();
              plat::SendWindowMessage(h, ui::kMsgCommand, static_cast<uintptr_t>(ui::kIdCancel), 0);
            }));
  } else if (c == "Ribbon") {
    Node& fr = *pn;
    if (!fr.win) return;
    auto* bar = new wxRibbonBar(
        fr.win, wxID_ANY, wxDefaultPosition, wxDefaultSize,
        wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS | wxRIBBON_BAR_SHOW_PANEL_EXT_BUTTONS);
    fr.win->GetSizer()->Insert(0, bar, 0, wxEXPAND);
    fr.ribbon = bar;
    n.win = bar;
    bar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, guard([kit](wxRibbonButtonBarEvent& e) {
                if (auto* rib = dynamic_cast<ui::Ribbon*>(kit())) rib->Click(e.GetId());
              }));
    bar->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, guard([kit](wxRibbonButtonBarEvent& e) {
                auto* rib = dynamic_cast<ui::Ribbon*>(kit());
                ui::RibbonElement* el = rib ? rib->Element(e.GetId()) : nullptr;
                if (!el || el->items.empty()) {
                  if (rib) rib->Click(e.GetId());
                  return;
                }
                wxMenu menu;
                for (size_t i = 0; i < el->items.size(); ++i) menu.Append(static_cast<int>(1000 + i), W(el->items[i]));
                int id = e.GetId();
                menu.Bind(wxEVT_MENU, [kit, id](wxCommandEvent& me) {
                  if (auto* rb2 = dynamic_cast<ui::Ribbon*>(kit())) rb2->Select(id, me.GetId() - 1000);
                });
                e.PopupMenu(&menu);
              }));
    bar->Bind(wxEVT_RIBBONGALLERY_SELECTED, guard([kit](wxRibbonGalleryEvent& e) {
                auto* rib = dynamic_cast<ui::Ribbon*>(kit());
                if (!rib || !e.GetGallery() || !e.GetGalleryItem()) return;
                auto index = static_cast<int32_t>(
                    reinterpret_cast<intptr_t>(e.GetGallery()->GetItemClientData(e.GetGalleryItem())));
                rib->Select(e.GetGallery()->GetId(), index);
              }));
    bar->Bind(wxEVT_RIBBONBAR_PAGE_CHANGED, guard([kit](wxRibbonBarEvent& e) {
                auto* rib = dynamic_cast<ui::Ribbon*>(kit());
                if (!rib || !e.GetPage()) return;
                int32_t category = rib->FindCategory(U(e.GetPage()->GetLabel()));
                if (category >= 0 && category != rib->ActiveCategory()) rib->SetActiveCategory(category);
              }));
  } else if (c == "StatusBar") {
    auto* f = dynamic_cast<wxFrame*>(pn->win);
    if (!f) return;
    wxStatusBar* sb = f->CreateStatusBar(1, wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP);
    n.win = sb;
    sb->Bind(wxEVT_LEFT_UP, guard([kit, sb](wxMouseEvent& e) {
               auto* bar = dynamic_cast<ui::StatusBar*>(kit());
               if (!bar) return;
               for (int i = 0; i < sb->GetFieldsCount(); ++i) {
                 wxRect fr;
                 if (sb->GetFieldRect(i, fr) && fr.Contains(e.GetPosition()) && i < bar->Count()) {
                   std::string v = bar->Prop("element." + I(i));
                   bar->Click(std::atoi(v.c_str()));
                   return;
                 }
               }
             }));
  } else if (c == "MDIClient" && pn->aui) {
    auto* nb = new wxAuiNotebook(pn->body, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_CLOSE_ON_ALL_TABS);
    pn->aui->AddPane(nb, wxAuiPaneInfo().Name("mdi").CenterPane());
    n.win = nb;
    n.content = nb;
    nb->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, guard([this](wxAuiNotebookEvent& e) {
               e.Veto();  // the model closes its frame (or refuses)
               auto* book = dynamic_cast<wxAuiNotebook*>(e.GetEventObject());
               wxWindow* page = book ? book->GetPage(static_cast<size_t>(e.GetSelection())) : nullptr;
               for (auto& [ph, pnode] : impl_->nodes)
                 if (pnode.win == page && page)
                   if (auto* cf = dynamic_cast<ui::ChildFrame*>(ui::Widget::FromHandle(ph))) {
                     cf->Close();
                     return;
                   }
             }));
    nb->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, guard([this, kit](wxAuiNotebookEvent& e) {
               auto* client = dynamic_cast<ui::MDIClient*>(kit());
               auto* book = dynamic_cast<wxAuiNotebook*>(e.GetEventObject());
               if (!client || !book || e.GetSelection() < 0) return;
               wxWindow* page = book->GetPage(static_cast<size_t>(e.GetSelection()));
               for (auto& [ph, pnode] : impl_->nodes)
                 if (pnode.win == page)
                   if (auto* cf = dynamic_cast<ui::ChildFrame*>(ui::Widget::FromHandle(ph));
                       cf && cf != client->Active())
                     client->Activate(cf);
             }));
  } else if (c == "Pane" && pn->aui) {
    auto* panel = new wxPanel(pn->body);
    auto* pane = dynamic_cast<ui::Pane*>(w);
    wxAuiPaneInfo info;
    info.Name("pane" + W(I(h))).Caption(W(w->Text())).CloseButton(true).BestSize(200, 200);
    if (pane) {
      switch (pane->Side()) {
        case ui::DockSide::Left:
          info.Left();
          break;
        case ui::DockSide::Right:
          info.Right();
          break;
        case ui::DockSide::Top:
          info.Top();
          break;
        case ui::DockSide::Bottom:
          info.Bottom();
          break;
        case ui::DockSide::Floating:
          info.Left();
          break;
      }
    }
    pn->aui->AddPane(panel, info);
    n.win = panel;
    n.content = panel;
  } else if (c == "MDIChild") {
    auto* nb = dynamic_cast<wxAuiNotebook*>(pn->content);
    if (!nb) return;
    auto* page = new wxPanel(nb);
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    nb->AddPage(page, W(w->Text().empty() ? std::string(" ") : w->Text()), false);
    n.win = page;
    n.content = page;
  } else if (c == "View") {
    auto* v = new ViewPanel(pn->content);
    n.win = v;
    if (pn->cls == "MDIChild" && pn->content->GetSizer()) {
      pn->content->GetSizer()->Add(v, 1, wxEXPAND);
    } else {
      n.placed = true;
    }
    auto mouse = guard([h](wxMouseEvent& e) {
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
      ui::DeliverInput(h, in);
    });
    for (const auto& t : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                          wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MOUSEWHEEL})
      v->Bind(t, mouse);
    auto key = guard([h](wxKeyEvent& e) {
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
    v->Bind(wxEVT_SET_FOCUS, guard([h](wxFocusEvent& e) {
              e.Skip();
              ui::InputEvent in;
              in.kind = ui::InputEvent::Kind::FocusIn;
              ui::DeliverInput(h, in);
            }));
    v->Bind(wxEVT_KILL_FOCUS, guard([h](wxFocusEvent& e) {
              e.Skip();
              ui::InputEvent in;
              in.kind = ui::InputEvent::Kind::FocusOut;
              ui::DeliverInput(h, in);
            }));
    v->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) { ui::Widget::ReleaseCapture(); });
    auto it = m.pending.find(h);
    if (it != m.pending.end()) {
      v->picture = std::move(it->second);
      m.pending.erase(it);
    }
  } else {
    BuildControl(w, n, pn->content);
  }
  if (n.win) {
    n.win->Bind(wxEVT_DESTROY, [this, h, win = n.win, life = std::weak_ptr<bool>(life_)](wxWindowDestroyEvent& e) {
      e.Skip();
      if (life.expired() || e.GetEventObject() != win) return;
      impl_->graveyard.erase(win);
      auto it = impl_->nodes.find(h);
      if (it != impl_->nodes.end() && it->second.win == win) {
        it->second.win = nullptr;
        it->second.content = nullptr;
        it->second.ribbon = nullptr;
      }
    });
  }
}

// The wx control of a kit control, placed by the model's rectangle.
void WxPresenter::BuildControl(ui::Widget* w, Node& n, wxWindow* parent) {
  const WindowHandle h = w->Handle();
  auto guard = [this, h, life = std::weak_ptr<bool>(life_)](auto fn) {
    return [this, h, life, fn](auto& event) {
      if (life.expired()) return;
      HandlerScope scope(impl_->handlers);
      impl_->inputSeen = true;
      fn(event);
      impl_->dirty.insert(h);  // a refused change shows the model's state again
    };
  };
  auto kit = [h]() { return ui::Widget::FromHandle(h); };
  const WindowRect r = w->Rect();
  const wxPoint pos(r.left, r.top);
  const wxSize size(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  n.placed = true;
  wxWindow* win = nullptr;
  if (auto* check = dynamic_cast<ui::CheckBox*>(w)) {
    auto* cb = new wxCheckBox(parent, wxID_ANY, W(w->Text()), pos, size,
                              check->ThreeState() ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0);
    cb->Bind(wxEVT_CHECKBOX, guard([kit](wxCommandEvent&) {
               if (auto* k = dynamic_cast<ui::CheckBox*>(kit())) k->Click();
             }));
    win = cb;
  } else if (auto* radio = dynamic_cast<ui::RadioButton*>(w)) {
    auto* rb = new wxRadioButton(parent, wxID_ANY, W(w->Text()), pos, size, radio->GroupStart() ? wxRB_GROUP : 0);
    rb->Bind(wxEVT_RADIOBUTTON, guard([kit](wxCommandEvent&) {
               if (auto* k = dynamic_cast<ui::RadioButton*>(kit())) k->Click();
             }));
    win = rb;
  } else if (auto* button = dynamic_cast<ui::Button*>(w)) {
    if (button->GetLook() == ui::Button::Look::Link) {
      auto* link = new wxHyperlinkCtrl(parent, wxID_ANY, W(w->Text()), W(w->Prop("link")), pos, size,
                                       wxHL_ALIGN_LEFT | wxNO_BORDER);
      link->Bind(wxEVT_HYPERLINK, guard([kit](wxHyperlinkEvent&) {
                   if (auto* k = dynamic_cast<ui::Button*>(kit())) k->Click();  // the kit opens the address
                 }));
      win = link;
    } else {
      auto* b = new wxButton(parent, wxID_ANY, W(w->Text()), pos, size);
      if (button->GetLook() == ui::Button::Look::Default) b->SetDefault();
      b->Bind(wxEVT_BUTTON, guard([kit](wxCommandEvent&) {
                if (auto* k = dynamic_cast<ui::Button*>(kit())) k->Click();
              }));
      win = b;
    }
  } else if (auto* edit = dynamic_cast<ui::Edit*>(w)) {
    long style = 0;
    if (edit->GetStyle().multiLine) style |= wxTE_MULTILINE;
    if (edit->GetStyle().password) style |= wxTE_PASSWORD;
    if (edit->GetStyle().readOnly) style |= wxTE_READONLY;
    auto* t = new wxTextCtrl(parent, wxID_ANY, W(w->Text()), pos, size, style);
    t->Bind(wxEVT_TEXT, guard([kit, t](wxCommandEvent&) {
              auto* k = dynamic_cast<ui::Edit*>(kit());
              std::string typed = U(t->GetValue());
              if (k && typed != k->Text()) k->Type(typed);
            }));
    win = t;
  } else if (auto* combo = dynamic_cast<ui::ComboBox*>(w)) {
    auto* cb = new wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, pos, size, 0, nullptr,
                                    combo->Editable() ? 0 : wxCB_READONLY);
    cb->Bind(wxEVT_COMBOBOX, guard([kit, cb](wxCommandEvent&) {
               if (auto* k = dynamic_cast<ui::ComboBox*>(kit())) k->Pick(cb->GetSelection());
             }));
    if (combo->Editable())
      cb->Bind(wxEVT_TEXT, guard([kit, cb](wxCommandEvent&) {
                 auto* k = dynamic_cast<ui::ComboBox*>(kit());
                 if (k && U(cb->GetValue()) != k->Value()) k->SetValue(U(cb->GetValue()));
               }));
    win = cb;
  } else if (auto* list = dynamic_cast<ui::ListBox*>(w)) {
    bool multi = w->Prop("multi") == "1" || list->SelectedItems().size() > 1;
    auto* lb = new wxListBox(parent, wxID_ANY, pos, size, 0, nullptr, multi ? wxLB_EXTENDED : wxLB_SINGLE);
    lb->Bind(wxEVT_LISTBOX, guard([kit](wxCommandEvent& e) {
               if (auto* k = dynamic_cast<ui::ListBox*>(kit())) k->Pick(e.GetSelection());
             }));
    win = lb;
  } else if (dynamic_cast<ui::ListView*>(w)) {
    auto* lc = new wxListCtrl(parent, wxID_ANY, pos, size, wxLC_REPORT | wxLC_SINGLE_SEL);
    lc->Bind(wxEVT_LIST_ITEM_SELECTED, guard([kit](wxListEvent& e) {
               auto* k = dynamic_cast<ui::ListView*>(kit());
               if (k && k->CurSel() != e.GetIndex()) k->Pick(static_cast<int32_t>(e.GetIndex()));
             }));
    win = lc;
  } else if (dynamic_cast<ui::Static*>(w)) {
    win = new wxStaticText(parent, wxID_ANY, W(w->Text()), pos, size, wxST_NO_AUTORESIZE);
  } else if (auto* spin = dynamic_cast<ui::Spin*>(w)) {
    auto* sb = new wxSpinButton(parent, wxID_ANY, pos, size, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    (void)spin;
    sb->Bind(wxEVT_SPIN_UP, guard([kit](wxSpinEvent& e) {
               e.Veto();
               if (auto* k = dynamic_cast<ui::Spin*>(kit())) k->Step(1);
             }));
    sb->Bind(wxEVT_SPIN_DOWN, guard([kit](wxSpinEvent& e) {
               e.Veto();
               if (auto* k = dynamic_cast<ui::Spin*>(kit())) k->Step(-1);
             }));
    win = sb;
  } else if (dynamic_cast<ui::Slider*>(w)) {
    auto* sl = new wxSlider(parent, wxID_ANY, 0, 0, 100, pos, size);
    sl->Bind(wxEVT_SLIDER, guard([kit, sl](wxCommandEvent&) {
               if (auto* k = dynamic_cast<ui::Slider*>(kit())) k->Drag(sl->GetValue());
             }));
    win = sl;
  } else if (dynamic_cast<ui::TabControl*>(w)) {
    auto* nb = new wxNotebook(parent, wxID_ANY, pos, size);
    nb->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, guard([kit](wxBookCtrlEvent& e) {
               auto* k = dynamic_cast<ui::TabControl*>(kit());
               if (k && e.GetSelection() != k->CurSel()) k->Pick(e.GetSelection());
             }));
    win = nb;
    // The pages of a tab control are the model's sibling windows; they lie
    // over the notebook's page area.
    nb->Lower();
  } else if (dynamic_cast<ui::ProgressBar*>(w)) {
    win = new wxGauge(parent, wxID_ANY, 100, pos, size);
  } else if (auto* split = dynamic_cast<ui::Splitter*>(w)) {
    auto* sw = new wxSplitterWindow(parent, wxID_ANY, pos, size, wxSP_3D | wxSP_LIVE_UPDATE);
    auto* a = new wxPanel(sw);
    auto* b = new wxPanel(sw);
    if (w->Prop("vertical") == "1")
      sw->SplitVertically(a, b, split->Position());
    else
      sw->SplitHorizontally(a, b, split->Position());
    sw->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, guard([kit](wxSplitterEvent& e) {
               if (auto* k = dynamic_cast<ui::Splitter*>(kit())) k->SetPosition(e.GetSashPosition());
             }));
    win = sw;
  } else if (auto* tree = dynamic_cast<ui::TreeView*>(w)) {
    auto* tc = new wxTreeCtrl(
        parent, wxID_ANY, pos, size,
        wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | (tree->MultiSelect() ? wxTR_MULTIPLE : wxTR_SINGLE));
    tc->AddRoot("");
    tc->Bind(wxEVT_TREE_SEL_CHANGED, guard([this, h](wxTreeEvent& e) {
               auto* k = dynamic_cast<ui::TreeView*>(ui::Widget::FromHandle(h));
               auto it = impl_->nodes.find(h);
               if (!k || it == impl_->nodes.end() || !e.GetItem().IsOk()) return;
               for (auto& [item, id] : it->second.treeItems)
                 if (id == e.GetItem() && !k->Selected(item)) k->Select(item, ui::SelectCause::Mouse);
             }));
    win = tc;
  } else if (auto* grid = dynamic_cast<ui::Grid*>(w)) {
    (void)grid;
    auto* box = new wxPanel(parent, wxID_ANY, pos, size);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* filters = new wxPanel(box);
    filters->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    filters->Hide();
    auto* g = new wxGrid(box, wxID_ANY);
    g->CreateGrid(0, 0);
    n.grid = g;
    n.filters = filters;
    g->SetRowLabelSize(0);
    g->EnableDragRowSize(false);
    sizer->Add(filters, 0, wxEXPAND);
    sizer->Add(g, 1, wxEXPAND);
    box->SetSizer(sizer);
    g->Bind(wxEVT_GRID_SELECT_CELL, guard([kit](wxGridEvent& e) {
              auto* k = dynamic_cast<ui::Grid*>(kit());
              if (!k) return;
              auto rows = k->DisplayRows();
              if (e.GetRow() >= 0 && e.GetRow() < static_cast<int>(rows.size()))
                k->SetCurrent(rows[static_cast<size_t>(e.GetRow())], e.GetCol());
            }));
    g->Bind(wxEVT_GRID_CELL_CHANGED, guard([kit, g](wxGridEvent& e) {
              auto* k = dynamic_cast<ui::Grid*>(kit());
              if (!k) return;
              auto rows = k->DisplayRows();
              if (e.GetRow() < 0 || e.GetRow() >= static_cast<int>(rows.size())) return;
              int32_t row = rows[static_cast<size_t>(e.GetRow())];
              const ui::GridCell* cell = k->Cell(row, e.GetCol());
              if (cell && cell->type == ui::CellType::Check) {
                k->ClickCheck(row, e.GetCol());
                return;
              }
              std::string typed = U(g->GetCellValue(e.GetRow(), e.GetCol()));
              if (k->BeginEdit(row, e.GetCol()) && !k->EndEdit(&typed)) k->EndEdit(nullptr);
            }));
    win = box;
  } else if (dynamic_cast<ui::PropertyList*>(w)) {
    auto* pg = new wxPropertyGrid(parent, wxID_ANY, pos, size, wxPG_SPLITTER_AUTO_CENTER | wxPG_BOLD_MODIFIED);
    pg->Bind(wxEVT_PG_CHANGED, guard([kit](wxPropertyGridEvent& e) {
               auto* k = dynamic_cast<ui::PropertyList*>(kit());
               wxPGProperty* p = e.GetProperty();
               if (!k || !p) return;
               int32_t id = std::atoi(U(p->GetName()).c_str() + 1);
               std::string v = U(p->GetValueAsString());
               if (auto* cp = dynamic_cast<wxColourProperty*>(p)) {
                 wxColour col;
                 col << cp->GetValue();
                 v = "#" + std::string(col.GetAsString(wxC2S_HTML_SYNTAX).utf8_str()).substr(1);
               } else if (dynamic_cast<wxBoolProperty*>(p)) {
                 v = p->GetValue().GetBool() ? "1" : "0";
               }
               k->Edit(id, v);
             }));
    win = pg;
  } else {
    win = new wxPanel(parent, wxID_ANY, pos, size);  // a window of the program's own
    win->SetSizer(new wxBoxSizer(wxVERTICAL));
    n.content = win;
  }
  if (w->ClassName() == "#32770") n.content = win;
  n.win = win;
}

namespace {

// The ribbon's structure: what makes its pages be built again.
std::string RibbonSignature(ui::Ribbon& r) {
  std::string s;
  for (int32_t c = 0; c < r.CategoryCount(); ++c) {
    const ui::RibbonCategory& cat = r.Category(c);
    if (!cat.visible) continue;
    s += "|C" + cat.name;
    for (const ui::RibbonPanel& p : cat.panels) {
      s += "|P" + p.name;
      for (const ui::RibbonElement& e : p.elements) {
        if (!e.visible || r.Prop("hidden." + I(e.id)) == "1") continue;
        s += "|" + I(e.id) + ":" + I(static_cast<int>(e.kind)) + ":" + e.text + ":" + I(e.image) + ":" +
             I(static_cast<int64_t>(e.items.size()));
      }
    }
  }
  return s;
}

void BuildRibbonPages(ui::Ribbon& r, wxRibbonBar* bar) {
  bar->ClearPages();
  for (int32_t c = 0; c < r.CategoryCount(); ++c) {
    const ui::RibbonCategory& cat = r.Category(c);
    if (!cat.visible) continue;
    auto* page = new wxRibbonPage(bar, wxID_ANY, W(cat.name));
    for (const ui::RibbonPanel& p : cat.panels) {
      auto* panel = new wxRibbonPanel(page, wxID_ANY, W(p.name), wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                      wxRIBBON_PANEL_NO_AUTO_MINIMISE);
      auto* sizer = new wxBoxSizer(wxHORIZONTAL);
      wxRibbonButtonBar* buttons = nullptr;
      for (const ui::RibbonElement& e : p.elements) {
        if (!e.visible || r.Prop("hidden." + I(e.id)) == "1") continue;
        if (e.kind == ui::ElementKind::Palette) {
          auto* gallery = new wxRibbonGallery(panel, e.id);
          for (size_t i = 0; i < e.items.size(); ++i)
            gallery->Append(ElementBitmap(e.image + static_cast<int32_t>(i), 24), wxID_ANY,
                            reinterpret_cast<void*>(static_cast<intptr_t>(i)));
          sizer->Add(gallery, 0, wxEXPAND | wxALL, 2);
          buttons = nullptr;
          continue;
        }
        if (!buttons) {
          buttons = new wxRibbonButtonBar(panel);
          sizer->Add(buttons, 0, wxEXPAND);
        }
        wxBitmap big = ElementBitmap(e.image, 32), small = ElementBitmap(e.image, 16);
        switch (e.kind) {
          case ui::ElementKind::Check:
            buttons->AddToggleButton(e.id, W(e.text), big);
            break;
          case ui::ElementKind::MenuButton:
            buttons->AddHybridButton(e.id, W(e.text), big);
            break;
          case ui::ElementKind::DropDown:
            buttons->AddDropdownButton(e.id, W(e.text), big);
            break;
          default:
            buttons->AddButton(e.id, W(e.text), big, small);
            break;
        }
      }
      panel->SetSizer(sizer);
    }
  }
  bar->Realize();
}

}  // namespace

// Brings one wx window up to its kit window's state.
void WxPresenter::Apply(ui::Widget* w, Node& n) {
  Impl& m = *impl_;
  wxWindow* win = n.win;
  if (!win) return;
  const std::string& c = n.cls;
  const bool visible = w->Visible();
  if (n.topLevel) {
    if (win->GetLabel() != W(w->Text())) win->SetLabel(W(w->Text()));
    WindowRect r = w->Rect();
    if (w->Prop("show") == "maximized" && !plat::MonitorRects().empty()) r = plat::MonitorRects()[0];
    if (r.right > r.left && r.bottom > r.top) {
      wxRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
      if (win->GetRect() != want) win->SetSize(want);
    }
    win->Enable(w->Enabled());
    if (win->IsShown() != visible) win->Show(visible);
    m.placeTops = true;
    if (w->Prop("waitcursor") == "1")
      win->SetCursor(wxCursor(wxCURSOR_WAIT));
    else
      win->SetCursor(wxNullCursor);
    // A dialog that is the innermost modal keeps the other windows from input.
    ui::ModalSession* s = ui::InnermostModal();
    bool modal = visible && s && s->window == w;
    if (modal && !n.modal) {
      n.modal = std::make_unique<wxWindowDisabler>(win);
      win->Raise();
    } else if (!modal && n.modal) {
      n.modal.reset();
    }
    return;
  }
  win->Enable(w->Enabled());
  if (n.placed) {
    WindowRect r = w->Rect();
    if (r.right > r.left && r.bottom > r.top) {
      wxRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
      if (win->GetRect() != want) win->SetSize(want);
    }
    if (win->IsShown() != visible) win->Show(visible);
  }
  if (c == "Ribbon") {
    auto* r = dynamic_cast<ui::Ribbon*>(w);
    auto* bar = dynamic_cast<wxRibbonBar*>(win);
    if (!r || !bar) return;
    std::string sig = RibbonSignature(*r);
    if (sig != n.signature) {
      n.signature = sig;
      BuildRibbonPages(*r, bar);
    }
    // States of the elements, and the active page.
    wxWindowList stack = bar->GetChildren();
    while (!stack.empty()) {
      wxWindow* child = stack.front();
      stack.pop_front();
      for (wxWindow* g : child->GetChildren()) stack.push_back(g);
      if (auto* bb = dynamic_cast<wxRibbonButtonBar*>(child)) {
        for (size_t i = 0; i < bb->GetButtonCount(); ++i) {
          int id = bb->GetItemId(bb->GetItem(i));
          if (ui::RibbonElement* e = r->Element(id)) {
            bb->EnableButton(id, e->enabled);
            if (e->kind == ui::ElementKind::Check) bb->ToggleButton(id, e->checked != 0);
          }
        }
      } else if (auto* gallery = dynamic_cast<wxRibbonGallery*>(child)) {
        if (ui::RibbonElement* e = r->Element(gallery->GetId())) {
          if (e->selected >= 0 && static_cast<unsigned>(e->selected) < gallery->GetCount())
            gallery->SetSelection(gallery->GetItem(static_cast<unsigned>(e->selected)));
          gallery->Enable(e->enabled);
        }
      }
    }
    if (r->ActiveCategory() >= 0) {
      std::string name = r->Category(r->ActiveCategory()).name;
      for (size_t p = 0; p < bar->GetPageCount(); ++p)
        if (U(bar->GetPage(static_cast<int>(p))->GetLabel()) == name && bar->GetActivePage() != static_cast<int>(p))
          bar->SetActivePage(p);
    }
    bar->Show(visible);
    // The backstage lies over the frame's client area while it is open.
    if (auto frame = m.nodes.find(w->Parent() ? w->Parent()->Handle() : 0); frame != m.nodes.end()) {
      Node& f = frame->second;
      bool open = r->BackstageOpen();
      if (f.backstage && f.backstage->IsShown() != open) {
        f.backstage->Show(open);
        f.body->Show(!open);
        f.win->Layout();
      }
    }
    return;
  }
  if (c == "StatusBar") {
    auto* sb = dynamic_cast<wxStatusBar*>(win);
    auto* bar = dynamic_cast<ui::StatusBar*>(w);
    if (!sb || !bar) return;
    int count = std::max(1, bar->Count());
    std::vector<int> widths(static_cast<size_t>(count), -1);
    std::vector<std::string> texts(static_cast<size_t>(count));
    for (int i = 0; i < bar->Count(); ++i) {
      // "id,enabled,image,width,text"
      std::string v = bar->Prop("element." + I(i));
      int32_t id = std::atoi(v.c_str());
      widths[static_cast<size_t>(i)] = bar->ElementWidth(id);
      texts[static_cast<size_t>(i)] = bar->ElementEnabled(id) ? bar->ElementText(id) : std::string();
    }
    if (sb->GetFieldsCount() != count) sb->SetFieldsCount(count);
    sb->SetStatusWidths(count, widths.data());
    for (int i = 0; i < count; ++i)
      if (U(sb->GetStatusText(i)) != texts[static_cast<size_t>(i)])
        sb->SetStatusText(W(texts[static_cast<size_t>(i)]), i);
    sb->Show(visible);
    return;
  }
  if (c == "Pane") {
    for (auto& [fh, fnode] : m.nodes) {
      if (!fnode.aui) continue;
      wxAuiPaneInfo& info = fnode.aui->GetPane(win);
      if (!info.IsOk()) continue;
      info.Caption(W(w->Text())).Show(visible);
      if (auto* pane = dynamic_cast<ui::Pane*>(w)) {
        switch (pane->Side()) {
          case ui::DockSide::Left:
            info.Left().Dock();
            break;
          case ui::DockSide::Right:
            info.Right().Dock();
            break;
          case ui::DockSide::Top:
            info.Top().Dock();
            break;
          case ui::DockSide::Bottom:
            info.Bottom().Dock();
            break;
          case ui::DockSide::Floating:
            info.Float();
            break;
        }
        if (pane->Side() == ui::DockSide::Left || pane->Side() == ui::DockSide::Right)
          info.BestSize(pane->Size(), -1);
        else
          info.BestSize(-1, pane->Size());
      }
    }
    return;
  }
  if (c == "MDIClient") {
    auto* nb = dynamic_cast<wxAuiNotebook*>(win);
    auto* client = dynamic_cast<ui::MDIClient*>(w);
    if (!nb || !client) return;
    // The tab groups: each group after the first is a split of the notebook.
    for (int32_t g = 1; g < client->GroupCount(); ++g) {
      auto frames = client->Group(g);
      if (frames.empty()) continue;
      WindowHandle first = frames.front()->Handle();
      if (n.splitFrames.count(first)) continue;
      wxWindow* page = WindowOf(first);
      int index = page ? nb->GetPageIndex(page) : wxNOT_FOUND;
      if (index == wxNOT_FOUND) continue;
      n.splitFrames.insert(first);
      nb->Split(static_cast<size_t>(index), client->Vertical() ? wxRIGHT : wxBOTTOM);
    }
    if (ui::ChildFrame* active = client->Active()) {
      wxWindow* page = WindowOf(active->Handle());
      int index = page ? nb->GetPageIndex(page) : wxNOT_FOUND;
      if (index != wxNOT_FOUND && nb->GetSelection() != index) nb->SetSelection(static_cast<size_t>(index));
    }
    return;
  }
  if (c == "MDIChild") {
    if (auto* nb = dynamic_cast<wxAuiNotebook*>(win->GetParent())) {
      int index = nb->GetPageIndex(win);
      std::string title = w->Text().empty() ? std::string(" ") : w->Text();
      if (index != wxNOT_FOUND && U(nb->GetPageText(static_cast<size_t>(index))) != title)
        nb->SetPageText(static_cast<size_t>(index), W(title));
    }
    return;
  }
  if (c == "View") {
    if (!n.placed && win->IsShown() != visible) win->Show(visible);
    return;
  }
  // Controls.
  if (auto* cb = dynamic_cast<wxCheckBox*>(win)) {
    cb->SetLabel(W(w->Text()));
    int32_t state = std::atoi(w->Prop("check").c_str());
    if (cb->Is3State())
      cb->Set3StateValue(state == 2 ? wxCHK_UNDETERMINED : state == 1 ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    else
      cb->SetValue(state != 0);
  } else if (auto* rb = dynamic_cast<wxRadioButton*>(win)) {
    rb->SetLabel(W(w->Text()));
    bool on = w->Prop("check") == "1";
    if (rb->GetValue() != on) rb->SetValue(on);
  } else if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(win)) {
    link->SetLabel(W(w->Text()));
    link->SetURL(W(w->Prop("link")));
  } else if (auto* b = dynamic_cast<wxButton*>(win)) {
    if (b->GetLabel() != W(w->Text())) b->SetLabel(W(w->Text()));
  } else if (auto* t = dynamic_cast<wxTextCtrl*>(win)) {
    if (U(t->GetValue()) != w->Text()) t->ChangeValue(W(w->Text()));
    t->SetEditable(w->Prop("readonly") != "1");
  } else if (auto* combo = dynamic_cast<wxBitmapComboBox*>(win)) {
    auto* k = dynamic_cast<ui::ComboBox*>(w);
    bool same = static_cast<int32_t>(combo->GetCount()) == k->Count();
    for (int32_t i = 0; same && i < k->Count(); ++i)
      same = U(combo->GetString(static_cast<unsigned>(i))) == k->ItemText(i);
    if (!same) {
      combo->Clear();
      for (int32_t i = 0; i < k->Count(); ++i)
        combo->Append(W(k->ItemText(i)), k->ItemIcon(i) >= 0 ? ElementBitmap(k->ItemIcon(i), 16) : wxNullBitmap);
    }
    if (combo->GetSelection() != k->CurSel()) combo->SetSelection(k->CurSel());
    if (k->Editable() && U(combo->GetValue()) != k->Value()) combo->ChangeValue(W(k->Value()));
  } else if (auto* lb = dynamic_cast<wxListBox*>(win)) {
    auto* k = dynamic_cast<ui::ListBox*>(w);
    bool same = static_cast<int32_t>(lb->GetCount()) == k->Count();
    for (int32_t i = 0; same && i < k->Count(); ++i)
      same = U(lb->GetString(static_cast<unsigned>(i))) == k->ItemText(i);
    if (!same) {
      lb->Clear();
      for (int32_t i = 0; i < k->Count(); ++i) lb->Append(W(k->ItemText(i)));
    }
    for (int32_t i = 0; i < k->Count(); ++i) {
      bool on = k->Selected(i) || k->CurSel() == i;
      if (lb->IsSelected(i) != on) {
        if (on)
          lb->SetSelection(i);
        else
          lb->Deselect(i);
      }
    }
  } else if (auto* lc = dynamic_cast<wxListCtrl*>(win)) {
    auto* k = dynamic_cast<ui::ListView*>(w);
    if (lc->GetColumnCount() != k->ColumnCount()) {
      lc->ClearAll();
      for (int32_t col = 0; col < k->ColumnCount(); ++col) {
        std::string v = w->Prop("column." + I(col));  // "title,width"
        size_t comma = v.rfind(',');
        lc->InsertColumn(col, W(v.substr(0, comma)), wxLIST_FORMAT_LEFT,
                         comma == std::string::npos ? -1 : std::atoi(v.c_str() + comma + 1));
      }
    }
    while (lc->GetItemCount() > k->RowCount()) lc->DeleteItem(lc->GetItemCount() - 1);
    while (lc->GetItemCount() < k->RowCount()) lc->InsertItem(lc->GetItemCount(), "");
    for (int32_t row = 0; row < k->RowCount(); ++row)
      for (int32_t col = 0; col < k->ColumnCount(); ++col)
        if (U(lc->GetItemText(row, col)) != k->Cell(row, col)) lc->SetItem(row, col, W(k->Cell(row, col)));
    for (int32_t row = 0; row < k->RowCount(); ++row) {
      bool on = row == k->CurSel();
      if ((lc->GetItemState(row, wxLIST_STATE_SELECTED) != 0) != on)
        lc->SetItemState(row, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
  } else if (auto* st = dynamic_cast<wxStaticText*>(win)) {
    if (st->GetLabel() != W(w->Text())) st->SetLabel(W(w->Text()));
    std::string col = w->Prop("colour");
    if (col.size() == 7) st->SetForegroundColour(wxColour(W(col)));
    std::string swatch = w->Prop("swatch");
    if (swatch.size() == 7) st->SetBackgroundColour(wxColour(W(swatch)));
  } else if (auto* sp = dynamic_cast<wxSpinButton*>(win)) {
    auto* k = dynamic_cast<ui::Spin*>(w);
    std::string range = w->Prop("range");
    int lo = std::atoi(range.c_str()), hi = std::atoi(range.c_str() + range.find(',') + 1);
    if (sp->GetMin() != lo || sp->GetMax() != hi) sp->SetRange(lo, hi);
    if (sp->GetValue() != k->Pos()) sp->SetValue(k->Pos());
  } else if (auto* sl = dynamic_cast<wxSlider*>(win)) {
    auto* k = dynamic_cast<ui::Slider*>(w);
    std::string range = w->Prop("range");
    int lo = std::atoi(range.c_str()), hi = std::atoi(range.c_str() + range.find(',') + 1);
    if (!range.empty() && (sl->GetMin() != lo || sl->GetMax() != hi)) sl->SetRange(lo, hi);
    if (sl->GetValue() != k->Pos()) sl->SetValue(k->Pos());
  } else if (auto* nb = dynamic_cast<wxNotebook*>(win)) {
    auto* k = dynamic_cast<ui::TabControl*>(w);
    while (static_cast<int32_t>(nb->GetPageCount()) < k->Count()) {
      size_t i = nb->GetPageCount();
      nb->AddPage(new wxPanel(nb), W(w->Prop("tab." + I(static_cast<int64_t>(i)))));
    }
    for (size_t i = 0; i < nb->GetPageCount(); ++i)
      if (U(nb->GetPageText(i)) != w->Prop("tab." + I(static_cast<int64_t>(i))))
        nb->SetPageText(i, W(w->Prop("tab." + I(static_cast<int64_t>(i)))));
    if (k->CurSel() >= 0 && nb->GetSelection() != k->CurSel()) nb->ChangeSelection(static_cast<size_t>(k->CurSel()));
  } else if (auto* gauge = dynamic_cast<wxGauge*>(win)) {
    std::string range = w->Prop("range");
    int lo = range.empty() ? 0 : std::atoi(range.c_str());
    int hi = range.empty() ? 100 : std::atoi(range.c_str() + range.find(',') + 1);
    gauge->SetRange(std::max(1, hi - lo));
    gauge->SetValue(std::clamp(std::atoi(w->Prop("pos").c_str()) - lo, 0, std::max(1, hi - lo)));
  } else if (auto* sw = dynamic_cast<wxSplitterWindow*>(win)) {
    int pos = std::atoi(w->Prop("position").c_str());
    if (sw->GetSashPosition() != pos) sw->SetSashPosition(pos);
  } else if (auto* tc = dynamic_cast<wxTreeCtrl*>(win)) {
    ApplyTree(*dynamic_cast<ui::TreeView*>(w), *tc, n);
  } else if (auto* pg = dynamic_cast<wxPropertyGrid*>(win)) {
    ApplyProperties(*dynamic_cast<ui::PropertyList*>(w), *pg, n);
  } else if (auto* g = dynamic_cast<ui::Grid*>(w)) {
    ApplyGrid(*g, *win, n);
  }
}

void WxPresenter::ApplyTree(ui::TreeView& tree, wxTreeCtrl& tc, Node& n) {
  // The structure: every item's parent, text and expansion.
  std::string sig;
  std::vector<ui::TreeItem> order;
  std::vector<ui::TreeItem> stack = tree.ChildrenOf(0);
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    ui::TreeItem item = stack.back();
    stack.pop_back();
    order.push_back(item);
    sig += I(item) + "<" + I(tree.ParentOf(item)) + ":" + tree.ItemText(item) + ";";
    auto kids = tree.ChildrenOf(item);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  if (sig != n.signature) {
    n.signature = sig;
    n.treeItems.clear();
    tc.DeleteChildren(tc.GetRootItem());
    for (ui::TreeItem item : order) {
      ui::TreeItem parent = tree.ParentOf(item);
      wxTreeItemId under = parent ? n.treeItems[parent] : tc.GetRootItem();
      n.treeItems[item] = tc.AppendItem(under, W(tree.ItemText(item)));
    }
  }
  for (auto& [item, id] : n.treeItems) {
    bool open = tree.Expanded(item);
    if (tc.ItemHasChildren(id) && tc.IsExpanded(id) != open) {
      if (open)
        tc.Expand(id);
      else
        tc.Collapse(id);
    }
    if (tc.IsSelected(id) != tree.Selected(item)) tc.SelectItem(id, tree.Selected(item));
  }
}

void WxPresenter::ApplyProperties(ui::PropertyList& list, wxPropertyGrid& pg, Node& n) {
  std::string sig;
  for (int32_t g = 0; g < list.GroupCount(); ++g) sig += "G" + list.GroupName(g) + ";";
  for (int32_t id = 1; id <= list.Count(); ++id) {
    sig += I(id) + ":" + I(list.GroupOf(id)) + ":" + I(static_cast<int>(list.Kind(id))) + ":" + list.Name(id) + ":" +
           I(list.Flags(id)) + ":";
    for (const std::string& o : list.Options(id)) sig += o + "|";
  }
  if (sig != n.signature) {
    n.signature = sig;
    pg.Clear();
    std::vector<wxPGProperty*> groups;
    for (int32_t g = 0; g < list.GroupCount(); ++g)
      groups.push_back(pg.Append(new wxPropertyCategory(W(list.GroupName(g)), "g" + W(I(g)))));
    for (int32_t id = 1; id <= list.Count(); ++id) {
      wxString name = "p" + W(I(id));
      wxString label = W(list.Name(id));
      wxPGProperty* p = nullptr;
      switch (list.Kind(id)) {
        case ui::PropertyKind::Options: {
          wxArrayString choices;
          for (const std::string& o : list.Options(id)) choices.Add(W(o));
          if (list.Flags(id) & ui::kPropFreeText)
            p = new wxEditEnumProperty(label, name, choices, wxArrayInt(), W(list.Value(id)));
          else
            p = new wxEnumProperty(label, name, choices);
          break;
        }
        case ui::PropertyKind::Colour:
          p = new wxColourProperty(label, name);
          break;
        case ui::PropertyKind::Bool:
          p = new wxBoolProperty(label, name);
          p->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
          break;
        default:
          p = new wxStringProperty(label, name);
          break;
      }
      int32_t group = list.GroupOf(id);
      if (group >= 0 && group < static_cast<int32_t>(groups.size()))
        pg.AppendIn(groups[static_cast<size_t>(group)], p);
      else
        pg.Append(p);
      if (list.Flags(id) & ui::kPropReadOnly) p->ChangeFlag(wxPG_PROP_READONLY, true);
    }
  }
  for (int32_t id = 1; id <= list.Count(); ++id) {
    wxPGProperty* p = pg.GetPropertyByName("p" + W(I(id)));
    if (!p) continue;
    const std::string v = list.Value(id);
    switch (list.Kind(id)) {
      case ui::PropertyKind::Colour:
        if (v.size() == 7) p->SetValue(WXVARIANT(wxColour(W(v))));
        break;
      case ui::PropertyKind::Bool:
        p->SetValue(wxVariant(v == "1"));
        break;
      case ui::PropertyKind::Options:
        if (list.Flags(id) & ui::kPropFreeText) {
          p->SetValueFromString(W(v));
        } else {
          auto opts = list.Options(id);
          auto at = std::find(opts.begin(), opts.end(), v);
          if (at != opts.end()) p->SetValue(wxVariant(static_cast<long>(at - opts.begin())));
        }
        break;
      default:
        p->SetValue(wxVariant(W(v)));
        break;
    }
  }
  for (int32_t g = 0; g < list.GroupCount(); ++g) {
    wxPGProperty* cat = pg.GetPropertyByName("g" + W(I(g)));
    bool open = list.Prop("group." + I(g)).starts_with("1,");
    if (cat && cat->IsExpanded() != open) {
      if (open)
        pg.Expand(cat);
      else
        pg.Collapse(cat);
    }
  }
}

void WxPresenter::ApplyGrid(ui::Grid& grid, wxWindow& box, Node& n) {
  wxGrid* g = n.grid;
  if (!g) return;
  const auto rows = grid.DisplayRows();
  const int cols = grid.ColumnCount();
  // The filter bar: one field per column above the grid.
  if (n.filters) {
    bool on = grid.FilterBar();
    if (on && static_cast<int>(n.filters->GetChildren().size()) != cols) {
      n.filters->DestroyChildren();
      for (int c = 0; c < cols; ++c) {
        std::string v = grid.Prop("column." + I(c));
        int width = std::atoi(v.c_str() + v.rfind(',') + 1);
        auto* field = new wxTextCtrl(n.filters, wxID_ANY, W(grid.Prop("filter." + I(c))), wxDefaultPosition,
                                     wxSize(std::max(20, width), -1));
        WindowHandle h = grid.Handle();
        field->Bind(wxEVT_TEXT, [this, h, c, field, life = std::weak_ptr<bool>(life_)](wxCommandEvent&) {
          if (life.expired()) return;
          HandlerScope scope(impl_->handlers);
          impl_->inputSeen = true;
          if (auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h))) k->SetFilter(c, U(field->GetValue()));
          impl_->dirty.insert(h);
        });
        n.filters->GetSizer()->Add(field, 0);
      }
    }
    if (n.filters->IsShown() != on) {
      n.filters->Show(on);
      box.Layout();
    }
  }
  if (g->GetNumberCols() != cols) {
    if (g->GetNumberCols() > cols)
      g->DeleteCols(cols, g->GetNumberCols() - cols);
    else
      g->AppendCols(cols - g->GetNumberCols());
  }
  for (int c = 0; c < cols; ++c) {
    std::string v = grid.Prop("column." + I(c));
    g->SetColLabelValue(c, W(grid.ColumnTitle(c)));
    g->SetColSize(c, std::atoi(v.c_str() + v.rfind(',') + 1));
  }
  const int want = static_cast<int>(rows.size());
  if (g->GetNumberRows() > want)
    g->DeleteRows(want, g->GetNumberRows() - want);
  else if (g->GetNumberRows() < want)
    g->AppendRows(want - g->GetNumberRows());
  g->SetDefaultRowSize(grid.RowHeight(), true);
  g->SetColLabelSize(grid.HeaderHeight());
  for (int r = 0; r < want; ++r) {
    const int32_t row = rows[static_cast<size_t>(r)];
    int depth = 0;
    for (int32_t p = grid.ParentOf(row); p; p = grid.ParentOf(p)) ++depth;
    for (int c = 0; c < cols; ++c) {
      g->SetCellSize(r, c, 1, 1);
      const ui::GridCell* cell = grid.Cell(row, c);
      std::string text = cell ? cell->Display() : std::string();
      wxColour back = *wxWHITE;
      if (grid.IsGroup(row)) {
        // A group row: a marker that shows whether its rows are open.
        if (c == 0) text = std::string(grid.Expanded(row) ? "\u25BE " : "\u25B8 ") + text;
        back = wxColour(0xE8, 0xE8, 0xE8);
        g->SetReadOnly(r, c, true);
      } else if (cell) {
        if (c == 0 && depth > 0) text = std::string(static_cast<size_t>(depth) * 4, ' ') + text;
        g->SetReadOnly(r, c, cell->readOnly);
        switch (cell->type) {
          case ui::CellType::Check:
            g->SetCellRenderer(r, c, new wxGridCellBoolRenderer);
            g->SetCellEditor(r, c, new wxGridCellBoolEditor);
            text = cell->check ? "1" : "";
            break;
          case ui::CellType::Colour:
            back = wxColour((cell->colour >> 16) & 0xFF, (cell->colour >> 8) & 0xFF, cell->colour & 0xFF);
            break;
          case ui::CellType::Options: {
            wxArrayString choices;
            for (const std::string& o : cell->options) choices.Add(W(o));
            g->SetCellEditor(r, c, new wxGridCellChoiceEditor(choices, cell->freeText));
            break;
          }
          default:
            break;
        }
      }
      if (U(g->GetCellValue(r, c)) != text) g->SetCellValue(r, c, W(text));
      g->SetCellBackgroundColour(r, c, back);
    }
  }
  for (const ui::GridRange& mr : grid.Merged())
    if (mr.top < want && mr.bottom < want && mr.right < cols)
      g->SetCellSize(mr.top, mr.left, mr.bottom - mr.top + 1, mr.right - mr.left + 1);
  int index = grid.DisplayIndex(grid.CurrentRow());
  if (index >= 0 && grid.CurrentColumn() >= 0 &&
      (g->GetGridCursorRow() != index || g->GetGridCursorCol() != grid.CurrentColumn()))
    g->SetGridCursor(index, grid.CurrentColumn());
  g->ForceRefresh();
}

// --- Reading wx back -----------------------------------------------------------

std::map<std::string, std::string> WxPresenter::Observe(WindowHandle window) const {
  std::map<std::string, std::string> out;
  auto it = impl_->nodes.find(window);
  if (it == impl_->nodes.end() || !it->second.win) return out;
  const Node& n = it->second;
  wxWindow* win = n.win;
  out["enabled"] = win->IsThisEnabled() ? "1" : "0";
  out["visible"] = win->IsShown() ? "1" : "0";
  if (n.placed || n.topLevel) {
    wxRect r = n.topLevel ? win->GetScreenRect() : win->GetRect();
    out["rect"] = RectText(r);
  }
  if (n.topLevel) {
    out["text"] = U(win->GetLabel());
  } else if (auto* cb = dynamic_cast<wxCheckBox*>(win)) {
    out["text"] = U(cb->GetLabel());
    out["check"] = I(cb->Is3State() ? static_cast<int>(cb->Get3StateValue()) : cb->GetValue() ? 1 : 0);
  } else if (auto* rb = dynamic_cast<wxRadioButton*>(win)) {
    out["text"] = U(rb->GetLabel());
    out["check"] = rb->GetValue() ? "1" : "0";
  } else if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(win)) {
    out["text"] = U(link->GetLabel());
  } else if (auto* b = dynamic_cast<wxButton*>(win)) {
    out["text"] = U(b->GetLabel());
  } else if (auto* t = dynamic_cast<wxTextCtrl*>(win)) {
    out["text"] = U(t->GetValue());
  } else if (auto* combo = dynamic_cast<wxBitmapComboBox*>(win)) {
    out["count"] = I(combo->GetCount());
    out["sel"] = I(combo->GetSelection());
    for (unsigned i = 0; i < combo->GetCount(); ++i) out["item." + I(i)] = U(combo->GetString(i));
  } else if (auto* lb = dynamic_cast<wxListBox*>(win)) {
    out["count"] = I(lb->GetCount());
    out["sel"] = I(lb->GetSelection());
    for (unsigned i = 0; i < lb->GetCount(); ++i) out["item." + I(i)] = U(lb->GetString(i));
  } else if (auto* lc = dynamic_cast<wxListCtrl*>(win)) {
    out["rows"] = I(lc->GetItemCount());
    out["sel"] = I(lc->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    for (int r = 0; r < lc->GetItemCount(); ++r)
      for (int c = 0; c < lc->GetColumnCount(); ++c) out["cell." + I(r) + "." + I(c)] = U(lc->GetItemText(r, c));
  } else if (auto* st = dynamic_cast<wxStaticText*>(win)) {
    out["text"] = U(st->GetLabel());
  } else if (auto* sp = dynamic_cast<wxSpinButton*>(win)) {
    out["pos"] = I(sp->GetValue());
    out["range"] = I(sp->GetMin()) + "," + I(sp->GetMax());
  } else if (auto* sl = dynamic_cast<wxSlider*>(win)) {
    out["pos"] = I(sl->GetValue());
    out["range"] = I(sl->GetMin()) + "," + I(sl->GetMax());
  } else if (auto* nb = dynamic_cast<wxNotebook*>(win)) {
    out["sel"] = I(nb->GetSelection());
    for (size_t i = 0; i < nb->GetPageCount(); ++i) out["tab." + I(static_cast<int64_t>(i))] = U(nb->GetPageText(i));
  } else if (auto* gauge = dynamic_cast<wxGauge*>(win)) {
    out["pos"] = I(gauge->GetValue());
  } else if (auto* bar = dynamic_cast<wxRibbonBar*>(win)) {
    for (size_t p = 0; p < bar->GetPageCount(); ++p)
      out["page." + I(static_cast<int64_t>(p))] = U(bar->GetPage(static_cast<int>(p))->GetLabel());
    out["activepage"] = I(bar->GetActivePage());
  } else if (auto* sb = dynamic_cast<wxStatusBar*>(win)) {
    for (int i = 0; i < sb->GetFieldsCount(); ++i) {
      out["field." + I(i)] = U(sb->GetStatusText(i));
      out["width." + I(i)] = I(sb->GetStatusWidth(i));
    }
  } else if (auto* mdi = dynamic_cast<wxAuiNotebook*>(win)) {
    out["pages"] = I(static_cast<int64_t>(mdi->GetPageCount()));
    out["sel"] = I(mdi->GetSelection());
    for (size_t i = 0; i < mdi->GetPageCount(); ++i) out["page." + I(static_cast<int64_t>(i))] = U(mdi->GetPageText(i));
  } else if (auto* tc = dynamic_cast<wxTreeCtrl*>(win)) {
    for (auto& [item, id] : n.treeItems) {
      out["item." + I(item)] = U(tc->GetItemText(id));
      if (tc->IsSelected(id)) out["selected." + I(item)] = "1";
    }
  } else if (auto* pg = dynamic_cast<wxPropertyGrid*>(win)) {
    for (wxPropertyGridIterator p = pg->GetIterator(wxPG_ITERATE_PROPERTIES); !p.AtEnd(); ++p) {
      wxPGProperty* prop = *p;
      out["prop." + U(prop->GetName()).substr(1)] = U(prop->GetLabel()) + "=" + U(prop->GetValueAsString());
    }
  }
  if (n.grid) {
    out["rows"] = I(n.grid->GetNumberRows());
    out["cols"] = I(n.grid->GetNumberCols());
    for (int r = 0; r < n.grid->GetNumberRows(); ++r)
      for (int c = 0; c < n.grid->GetNumberCols(); ++c)
        out["cell." + I(r) + "." + I(c)] = U(n.grid->GetCellValue(r, c));
  }
  // A pane's caption and whether it shows are the AUI layout's.
  for (auto& [fh, fnode] : impl_->nodes) {
    if (!fnode.aui) continue;
    wxAuiPaneInfo& info = fnode.aui->GetPane(win);
    if (info.IsOk() && n.cls == "Pane") {
      out["text"] = U(info.caption);
      out["visible"] = info.IsShown() ? "1" : "0";
    }
  }
  if (n.cls == "MDIChild")
    if (auto* nb = dynamic_cast<wxAuiNotebook*>(win->GetParent())) {
      int index = nb->GetPageIndex(win);
      if (index != wxNOT_FOUND) out["text"] = U(nb->GetPageText(static_cast<size_t>(index)));
    }
  return out;
}

bool WxPresenter::OnScreen(wxWindow* window) {
  if (!window || !window->IsShownOnScreen()) return false;
  GtkWidget* widget = window->GetHandle();
  if (!widget || !gtk_widget_get_mapped(widget)) return false;
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (!gdk || !gdk_window_is_viewable(gdk)) return false;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  GdkWindow* topWin = top ? gtk_widget_get_window(top) : nullptr;
  return topWin && gdk_window_is_viewable(topWin);
}

wxRect WxPresenter::ScreenRect(wxWindow* window) {
  if (!window) return wxRect();
  wxWindow* top = wxGetTopLevelParent(window);
  GtkWidget* widget = top ? top->GetHandle() : nullptr;
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  int x = 0, y = 0;
  if (gdk) gdk_window_get_origin(gdk, &x, &y);
  wxPoint offset = window == top ? wxPoint() : window->GetScreenPosition() - top->GetScreenPosition();
  return wxRect(wxPoint(x, y) + offset, window->GetSize());
}

wxImage WxPresenter::Capture(wxWindow* window) {
  if (!window || !window->IsShownOnScreen()) return wxImage();
  // Paint everything that waits, then let the X server catch up.
  ProcessUntil([] { return true; }, 0);
  GdkDisplay* display = gdk_display_get_default();
  for (int round = 0; round < 3; ++round) {
    window->Refresh();
    window->Update();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_all_updates();
    G_GNUC_END_IGNORE_DEPRECATIONS
    gdk_display_sync(display);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  wxRect r = ScreenRect(window);
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* pix = gdk_pixbuf_get_from_window(root, r.x, r.y, r.width, r.height);
  if (!pix) return wxImage();
  const int w = gdk_pixbuf_get_width(pix), h = gdk_pixbuf_get_height(pix);
  const int stride = gdk_pixbuf_get_rowstride(pix), channels = gdk_pixbuf_get_n_channels(pix);
  const guchar* src = gdk_pixbuf_get_pixels(pix);
  wxImage img(w, h, false);
  unsigned char* out = img.GetData();
  for (int y = 0; y < h; ++y) {
    const guchar* row = src + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < w; ++x, out += 3) {
      out[0] = row[x * channels];
      out[1] = row[x * channels + 1];
      out[2] = row[x * channels + 2];
    }
  }
  g_object_unref(pix);
  return img;
}

}  // namespace qeLibrary::gui
