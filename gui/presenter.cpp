#include "gui/presenter_internal.h"

#include <wx/display.h>

#include "platform/input.h"
#include "platform/pointer.h"

namespace qeLibrary::gui {

namespace {

// The kit's cursor follows the pointer: menus and dialogs that open under
// the cursor place themselves by it (without it they opened around the
// screen's top-left corner), and the idle hover check sees the pointer
// leave a design view for a pane or another window. Only the program's own
// cursor moves go into the kit's record of moves.
class PressPointFilter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& e) override {
    const wxEventType t = e.GetEventType();
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MIDDLE_DOWN || t == wxEVT_LEFT_DCLICK ||
        t == wxEVT_MOTION || t == wxEVT_LEAVE_WINDOW) {
      const wxPoint at = wxGetMousePosition();
      plat::NoteCursorPosition({at.x, at.y});
    }
    return Event_Skip;
  }
};

// wx keeps its filters in a list of their own links: the one filter goes in
// with the first presenter and out with the last.
int& PressPointUsers() {
  static int users = 0;
  return users;
}

PressPointFilter& PressPoints() {
  static PressPointFilter filter;
  return filter;
}

// Windows that hold others (frames, panes, the ribbon) never take the
// keyboard themselves: the kit's focus on one of them leaves wx's alone.
bool TakesFocus(const std::string& cls, bool topLevel) {
  return !topLevel && cls != "MainFrame" && cls != "Ribbon" && cls != "StatusBar" && cls != "MDIClient" &&
         cls != "Pane" && cls != "MDIChild" && cls != "Backstage";
}

// GTK lays a check box or radio button out in no less than its minimum
// size, its box and its whole label, and a spin button in no less than its
// arrows: a narrower or lower rectangle made GTK complain at each layout
// ("gtk_box_gadget_distribute: assertion 'size >= 0' failed in
// GtkCheckButton", GtkSpinButton's negative content sizes) while it drew
// the label past the edge all the same. Such a control keeps its left edge
// and vertical middle and takes its minimum. A label longer than its
// rectangle ends in an ellipsis rather than widening the control: the
// dialogs set controls side by side, and a check box grown by its whole
// label lay over its neighbour.
wxRect AtLeastMinimum(wxWindow* win, wxRect want) {
  // IsKindOf, not wxDynamicCast: the macro casts the pointer down to the
  // asked class before it checks, which is undefined for any other window.
  const bool labelled = win->IsKindOf(wxCLASSINFO(wxCheckBox)) || win->IsKindOf(wxCLASSINFO(wxRadioButton));
  if (!labelled && !win->IsKindOf(wxCLASSINFO(wxSpinButton))) return want;
  GtkWidget* widget = win->GetHandle();
  if (widget == nullptr) return want;
  if (labelled && GTK_IS_BIN(widget)) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
    if (label != nullptr && GTK_IS_LABEL(label) && gtk_label_get_ellipsize(GTK_LABEL(label)) != PANGO_ELLIPSIZE_END)
      gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  }
  int width = 0, height = 0;
  gtk_widget_get_preferred_width(widget, &width, nullptr);
  gtk_widget_get_preferred_height(widget, &height, nullptr);
  if (want.width < width) want.width = width;
  if (want.height < height) {
    want.y -= (height - want.height) / 2;
    want.height = height;
  }
  return want;
}

// The least width and height of a tab row or a scrolled list (GTK's frame,
// a tab, or a scroll bar with its arrows).
constexpr int kLeastListSide = 32;

// Whether the window is a tab row or a scrolled list (a grid's box holds
// one), which GTK cannot lay out in a sliver.
bool NeedsRoom(wxWindow* win, bool grid) {
  return grid || win->IsKindOf(wxCLASSINFO(wxNotebook)) || win->IsKindOf(wxCLASSINFO(wxTreeCtrl)) ||
         win->IsKindOf(wxCLASSINFO(wxListBox)) || win->IsKindOf(wxCLASSINFO(wxListCtrl));
}

// The area each screen gives windows (without the desktop's panels), the
// primary one first: the program places and maximises its main window in
// it. Left as it is when the display reports no screen.
void TakeMonitorsFromDisplay() {
  std::vector<WindowRect> monitors;
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxDisplay display(i);
    const wxRect a = display.GetClientArea();
    if (a.width <= 0 || a.height <= 0) continue;
    const WindowRect r{a.x, a.y, a.x + a.width, a.y + a.height};
    if (display.IsPrimary())
      monitors.insert(monitors.begin(), r);
    else
      monitors.push_back(r);
  }
  if (!monitors.empty()) plat::SetMonitorRects(monitors);
}

// GTK leaves a top-level window's X background empty: from the moment the
// X server maps it until GTK first draws it, the screen shows whatever lay
// under it (the net colour palette, the snapshot notice and the Display
// Property box each showed a frame of the board first, longer while the
// view was busy drawing). Every top-level window GTK makes is given the
// theme's window ground as its X background as soon as it exists, so the
// server fills it with that at the map, before GTK draws its controls.
gboolean GroundTopLevel(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
  if (count < 1 || !G_VALUE_HOLDS_OBJECT(&params[0])) return TRUE;
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
  if (widget == nullptr || !GTK_IS_WINDOW(widget)) return TRUE;
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk == nullptr || gdk_window_get_window_type(gdk) != GDK_WINDOW_TOPLEVEL) return TRUE;
  GdkRGBA ground{0.965, 0.961, 0.957, 1.0};
  GdkRGBA theme;
  if (gtk_style_context_lookup_color(gtk_widget_get_style_context(widget), "theme_bg_color", &theme)) ground = theme;
  ground.alpha = 1.0;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gdk_window_set_background_rgba(gdk, &ground);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return TRUE;
}

// The hook stays for the process's life: GTK's widgets outlive presenters.
void GroundEveryTopLevel() {
  static const bool added = [] {
    g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WIDGET), 0, GroundTopLevel, nullptr, nullptr);
    return true;
  }();
  (void)added;
}

}  // namespace

// The pointer event the presenter offered to a dialog's pre-translation
// last (null: the current event was not): a control's own handler of the
// same event then skips the chain (DeliverPointer). Every pointer event
// passes the filter before any handler, which sets or clears it.
const wxEvent*& OfferedPointerEvent() {
  static const wxEvent* offered = nullptr;
  return offered;
}

bool DeliverPointer(WindowHandle window, const ui::InputEvent& in, const wxEvent& event) {
  return OfferedPointerEvent() == &event ? ui::DispatchInput(window, in) : ui::DeliverInput(window, in);
}

bool DeliverFromPointer(WindowHandle window, const ui::InputEvent& in) {
  return OfferedPointerEvent() != nullptr ? ui::DispatchInput(window, in) : ui::DeliverInput(window, in);
}

class WxPresenter::PointerFilter : public wxEventFilter {
 public:
  explicit PointerFilter(WxPresenter& presenter) : presenter_(presenter) {}
  int FilterEvent(wxEvent& e) override { return presenter_.OnWxPointer(e); }

 private:
  WxPresenter& presenter_;
};

// Sees every window that takes wx's focus (the event does not climb to the
// parents, so a grid's cell window or a list's inner window would escape a
// handler bound on the kit control's own window).
class WxPresenter::FocusFilter : public wxEventFilter {
 public:
  explicit FocusFilter(WxPresenter& presenter) : presenter_(presenter) {}
  int FilterEvent(wxEvent& e) override {
    const wxEventType t = e.GetEventType();
    if (t == wxEVT_KEY_DOWN || t == wxEVT_KEY_UP || t == wxEVT_CHAR || t == wxEVT_CHAR_HOOK)
      return presenter_.OnWxKey(static_cast<wxKeyEvent&>(e));
    // A press puts the keyboard where the user chose.
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_MIDDLE_DOWN || t == wxEVT_RIGHT_DOWN) presenter_.impl_->focusPending = 0;
    if (e.GetEventType() == wxEVT_SET_FOCUS)
      if (wxObject* o = e.GetEventObject(); o != nullptr && o->IsKindOf(wxCLASSINFO(wxWindow)))
        presenter_.OnWxFocus(static_cast<wxWindow*>(o));
    return Event_Skip;
  }

 private:
  WxPresenter& presenter_;
};

WxPresenter::WxPresenter()
    : impl_(std::make_unique<Impl>()),
      focusFilter_(std::make_unique<FocusFilter>(*this)),
      pointerFilter_(std::make_unique<PointerFilter>(*this)) {
  plat::SetUiThread();
  TakeMonitorsFromDisplay();
  GroundEveryTopLevel();
  if (PressPointUsers()++ == 0) wxEvtHandler::AddFilter(&PressPoints());
  wxEvtHandler::AddFilter(focusFilter_.get());
  wxEvtHandler::AddFilter(pointerFilter_.get());
  wxTheApp->Bind(wxEVT_IDLE, &WxPresenter::OnIdle, this);
  impl_->timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
    if (nested_ == 0) Turn();
    wxWakeUpIdle();
  });
  ui::SetPresenter(this);
}

WxPresenter::~WxPresenter() {
  if (ui::GetPresenter() == this) ui::SetPresenter(nullptr);
  wxEvtHandler::RemoveFilter(pointerFilter_.get());
  OfferedPointerEvent() = nullptr;
  if (wxWindow* held = impl_->captured) {
    impl_->captured = nullptr;
    held->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &WxPresenter::OnCaptureLost, this);
    if (wxWindow::GetCapture() == held) held->ReleaseMouse();
  }
  wxEvtHandler::RemoveFilter(focusFilter_.get());
  if (--PressPointUsers() == 0) wxEvtHandler::RemoveFilter(&PressPoints());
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
  m.unopened.erase(c.window);
  m.pending.erase(c.window);
  auto it = m.nodes.find(c.window);
  if (it == m.nodes.end()) return;
  Node n = std::move(it->second);
  m.nodes.erase(it);
  if (!n.win) return;
  ReleaseCaptureIn(n.win);
  if (n.aui) {
    n.aui->UnInit();
    delete n.aui;
  }
  // Out of the AUI layout and the notebook first; the window itself goes
  // once no handler of ours is on the stack.
  for (auto& [h, other] : m.nodes) {
    if (other.aui && other.aui->GetPane(n.win).IsOk()) {
      other.aui->DetachPane(n.win);
      UpdateDocking(*other.aui);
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
  PresentInto(*panel, panel->picture, bitmap, panel->GTKGetDrawingWindow());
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

void WxPresenter::Sync() {
  Impl& m = *impl_;
  if (m.inSync) return;
  m.inSync = true;
  // Held dialogs are applied again once their owner is on the screen.
  for (auto it = m.heldTops.begin(); it != m.heldTops.end();) {
    auto held = m.nodes.find(*it);
    wxWindow* owner = held != m.nodes.end() && held->second.win ? held->second.win->GetParent() : nullptr;
    if (owner == nullptr || !owner->IsShown() || OnScreen(owner)) {
      m.dirty.insert(*it);
      it = m.heldTops.erase(it);
    } else {
      ++it;
    }
  }
  if (!m.dirty.empty()) {
    std::set<WindowHandle> dirty;
    dirty.swap(m.dirty);
    std::set<Node*> frames;
    // A dialog that first shows in this pass comes on the screen after its
    // controls are made: made inside a window already mapped, GTK lays each
    // one out at once at its first, empty size (scroll bars of no size).
    std::vector<std::pair<ui::Widget*, Node*>> opening;
    for (ui::Widget* w : ui::Widget::All()) {
      const WindowHandle h = w->Handle();
      if (!dirty.count(h)) continue;
      ui::Widget* top = w->TopLevel();
      if (WaitsForItsDialog(w, top)) {
        m.unopened.insert(h);
        continue;
      }
      Node& n = m.nodes[h];
      if (!n.built) Build(w, n);
      if (top == w && m.unopened.erase(h) > 0) {
        // Its windows come now, in the model's order (they follow it there).
        for (auto it = m.unopened.begin(); it != m.unopened.end();) {
          ui::Widget* waiting = ui::Widget::FromHandle(*it);
          if (waiting == nullptr || waiting->TopLevel() == w) {
            if (waiting != nullptr) dirty.insert(*it);
            it = m.unopened.erase(it);
          } else {
            ++it;
          }
        }
        opening.emplace_back(w, &n);
        continue;
      }
      Apply(w, n);
      // The frame that holds it lays out again.
      auto it = m.nodes.find(top->Handle());
      if (it != m.nodes.end()) frames.insert(&it->second);
    }
    for (auto [w, n] : opening) {
      Apply(w, *n);
      frames.insert(n);
    }
    for (Node* f : frames) {
      if (f->aui) UpdateDocking(*f->aui);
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
      // Viewable as soon as GTK asked for the map; placed once the map
      // came back from the screen, and a window manager's placing with it.
      if (!gdk || !gdk_window_is_viewable(gdk) || (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_WITHDRAWN) != 0) {
        waiting = true;
        continue;
      }
      int x = 0, y = 0;
      wxPoint want = n.win->GetPosition();
      // A dialog goes where the program put it. A window manager that
      // missed the place asked before the map (seen under load) puts it by
      // its own rule, in the screen's corner, and wx then takes that place
      // as the window's own. So for a moment after its map the window is
      // held to the kit's place (its frame's corner where the kit asked
      // for it; GTK may drop a move that comes in the same turn as the
      // map's own configure). Later the user may move it.
      ui::Widget* kit = ui::Widget::FromHandle(h);
      const WindowRect asked = kit != nullptr ? kit->Rect() : WindowRect{};
      bool holding = false;
      const auto now = std::chrono::steady_clock::now();
      if (n.mappedAt == std::chrono::steady_clock::time_point{}) n.mappedAt = now;
      LearnDecorations(gdk);
      if (n.cls != "MainFrame" && now - n.mappedAt < std::chrono::milliseconds(1500) && asked.right > asked.left &&
          kit->Prop("show") != "maximized") {
        gdk_window_get_root_origin(gdk, &x, &y);
        want = FrameOrigin(asked);
        waiting = holding = true;
      } else {
        gdk_window_get_origin(gdk, &x, &y);
      }
      if (x == want.x && y == want.y) continue;
      if (holding)
        gdk_window_move(gdk, want.x, want.y);
      else
        gtk_window_move(GTK_WINDOW(n.win->GetHandle()), want.x, want.y);
    }
    m.placeTops = waiting;
  }
  ApplyModalInput();
  ApplyFocus();
  MirrorCapture();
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

// --- The pointer and the mouse capture -------------------------------------

int WxPresenter::OnWxPointer(wxEvent& e) {
  const wxEventType t = e.GetEventType();
  ui::InputEvent in;
  if (t == wxEVT_MOTION) {
    in.kind = ui::InputEvent::Kind::MouseMove;
  } else if (t == wxEVT_LEFT_DOWN || t == wxEVT_MIDDLE_DOWN || t == wxEVT_RIGHT_DOWN) {
    in.kind = ui::InputEvent::Kind::ButtonDown;
  } else if (t == wxEVT_LEFT_UP || t == wxEVT_MIDDLE_UP || t == wxEVT_RIGHT_UP) {
    in.kind = ui::InputEvent::Kind::ButtonUp;
  } else if (t == wxEVT_LEFT_DCLICK || t == wxEVT_MIDDLE_DCLICK || t == wxEVT_RIGHT_DCLICK) {
    in.kind = ui::InputEvent::Kind::DoubleClick;
  } else {
    return wxEventFilter::Event_Skip;
  }
  OfferedPointerEvent() = nullptr;
  Impl& m = *impl_;
  wxObject* object = e.GetEventObject();
  if (!life_ || object == nullptr || !object->IsKindOf(wxCLASSINFO(wxWindow))) return wxEventFilter::Event_Skip;
  auto* win = static_cast<wxWindow*>(object);
  // Only the kit's own dialogs: the main window's views and panes hand
  // their input to the kit themselves, and wx's popups are none of the
  // kit's.
  wxWindow* top = wxGetTopLevelParent(win);
  WindowHandle dialog = 0;
  for (const auto& [h, n] : m.nodes)
    if (n.topLevel && n.win == top) {
      if (n.cls != "MainFrame") dialog = h;
      break;
    }
  if (dialog == 0 || ui::Widget::FromHandle(dialog) == nullptr) return wxEventFilter::Event_Skip;
  auto& mouse = static_cast<wxMouseEvent&>(e);
  if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_UP || t == wxEVT_LEFT_DCLICK)
    in.button = ui::InputEvent::Button::Left;
  else if (t == wxEVT_RIGHT_DOWN || t == wxEVT_RIGHT_UP || t == wxEVT_RIGHT_DCLICK)
    in.button = ui::InputEvent::Button::Right;
  else if (in.kind != ui::InputEvent::Kind::MouseMove)
    in.button = ui::InputEvent::Button::Middle;
  in.modifiers = Modifiers(mouse);
  // One place for every event of the gesture: the client area of the
  // window the event goes to (the one holding the mouse, else the dialog),
  // wherever inside the dialog the pointer is.
  ui::Widget* held = ui::Widget::Captured();
  wxWindow* frame = WindowOf(held != nullptr ? held->Handle() : dialog);
  wxPoint at = win->ClientToScreen(mouse.GetPosition());
  if (frame != nullptr) at = frame->ScreenToClient(at);
  in.x = at.x;
  in.y = at.y;
  HandlerScope scope(m.handlers);
  m.inputSeen = true;
  const bool used = ui::PreTranslateInput(dialog, in);
  OfferedPointerEvent() = &e;
  const bool began = held == nullptr && ui::Widget::Captured() != nullptr;
  MirrorCapture();
  if (used) return wxEventFilter::Event_Processed;
  if (began && in.kind == ui::InputEvent::Kind::ButtonDown) {
    // The press began a gesture of the dialog's. The window under the
    // pointer still hears it through its own handlers (a grid's right
    // press makes its row current), but a native control must not start
    // a gesture of its own on it: GTK's text field opens its menu on a
    // right press and takes the pointer away from the stroke.
    win->ProcessWindowEventLocally(e);
    return wxEventFilter::Event_Processed;
  }
  return wxEventFilter::Event_Skip;
}

void WxPresenter::MirrorCapture() {
  Impl& m = *impl_;
  ui::Widget* cap = ui::Widget::Captured();
  wxWindow* want = cap != nullptr ? WindowOf(cap->Handle()) : nullptr;
  if (want != nullptr && !want->IsShownOnScreen()) want = nullptr;
  // Ours as wanted (another window may hold wx's for a moment above ours
  // on wx's stack of captures: ours comes back when it lets go).
  if (want == m.captured) return;
  if (wxWindow* held = m.captured) {
    m.captured = nullptr;
    held->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &WxPresenter::OnCaptureLost, this);
    if (wxWindow::GetCapture() == held) held->ReleaseMouse();
  }
  // wx keeps captures on a stack: one is taken only while nobody holds it.
  if (want != nullptr && wxWindow::GetCapture() == nullptr) {
    want->Bind(wxEVT_MOUSE_CAPTURE_LOST, &WxPresenter::OnCaptureLost, this);
    want->CaptureMouse();
    m.captured = want;
  }
}

void WxPresenter::ReleaseCaptureIn(wxWindow* window) {
  Impl& m = *impl_;
  wxWindow* held = m.captured;
  if (held == nullptr || window == nullptr || (held != window && !window->IsDescendant(held))) return;
  m.captured = nullptr;
  held->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &WxPresenter::OnCaptureLost, this);
  if (wxWindow::GetCapture() == held) held->ReleaseMouse();
}

void WxPresenter::OnCaptureLost(wxMouseCaptureLostEvent& e) {
  Impl& m = *impl_;
  if (wxWindow* held = m.captured; held != nullptr && held == e.GetEventObject()) {
    m.captured = nullptr;
    held->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &WxPresenter::OnCaptureLost, this);
  }
  ui::Widget* holder = ui::Widget::Captured();
  if (holder == nullptr) return;
  // Someone else took the pointer (a menu, another program's grab): the
  // release of the press will not come, so the holder ends its gesture.
  ui::Widget::ReleaseCapture();
  HandlerScope scope(m.handlers);
  m.inputSeen = true;
  ui::InputEvent in;
  in.kind = ui::InputEvent::Kind::CaptureLost;
  ui::DeliverInput(holder->Handle(), in);
}

// A dialog that has never shown gets no wx windows: the program makes many
// dialogs at start (preferences, compare, reports) and shows few of them,
// and their controls were a third of the time to the first picture. Its
// windows are made, all of them, in the pass in which it first shows; from
// then on it keeps them, shown or hidden, like every other window.
bool WxPresenter::WaitsForItsDialog(ui::Widget* w, ui::Widget* top) {
  Impl& m = *impl_;
  if (top != w) {
    if (m.unopened.count(top->Handle()) == 0) return false;
    // Its dialog shows but was not synced yet: the next pass opens it.
    if (top->Visible()) m.dirty.insert(top->Handle());
    return true;
  }
  if (top->Visible()) return false;
  auto it = m.nodes.find(top->Handle());
  if (it != m.nodes.end() && it->second.built) return false;
  const std::string cls = top->ClassName();
  return cls != "MainFrame" && !IsNativeModal(cls) && cls != "tooltips_class32";
}

void WxPresenter::ApplyFocus() {
  Impl& m = *impl_;
  ui::Widget* focused = ui::Widget::Focused();
  const WindowHandle want = focused != nullptr ? focused->Handle() : 0;
  if (want == m.focusShown) return;
  if (want == 0) {
    m.focusShown = 0;
    return;
  }
  auto it = m.nodes.find(want);
  if (it == m.nodes.end() || it->second.win == nullptr) return;  // not built yet: a later sync moves it
  Node& n = it->second;
  if (!TakesFocus(n.cls, n.topLevel)) {
    m.focusShown = want;
    return;
  }
  wxWindow* target = n.grid != nullptr ? n.grid->GetGridWindow() : n.win;
  // A window that is hidden or disabled cannot take the keyboard yet (a
  // page that shows with this sync's layout, a box disabled while a search
  // runs): the sync after it shows or enables does.
  if (!target->IsShownOnScreen() || !target->IsEnabled()) return;
  m.focusShown = want;
  m.focusPending = 0;
  if (wxWindow::FindFocus() == target) return;
  FocusWithoutActivating(target);
  auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(target));
  if (top != nullptr && !top->IsActive()) m.focusPending = want;
}

bool InInactiveWindow(wxWindow* w) {
  GtkWidget* top = w != nullptr && w->GetHandle() != nullptr ? gtk_widget_get_toplevel(w->GetHandle()) : nullptr;
  return top != nullptr && GTK_IS_WINDOW(top) && gtk_widget_get_visible(top) && !gtk_window_is_active(GTK_WINDOW(top));
}

void FocusWithoutActivating(wxWindow* target) {
  if (target == nullptr) return;
  if (!InInactiveWindow(target)) {
    target->SetFocus();
    return;
  }
  // What wx's SetFocus gives the keyboard to, without the activation: the
  // window's own GTK widget, or for a container that takes no focus itself
  // its first control that does.
  GtkWidget* widget = target->m_wxwindow != nullptr ? target->m_wxwindow : target->m_focusWidget;
  if (widget == nullptr) widget = target->GetHandle();
  if (GTK_IS_CONTAINER(widget) && !gtk_widget_get_can_focus(widget))
    gtk_widget_child_focus(widget, GTK_DIR_TAB_FORWARD);
  else
    gtk_widget_grab_focus(widget);
}

int WxPresenter::OnWxKey(wxKeyEvent& e) {
  Impl& m = *impl_;
  if (!life_) return wxEventFilter::Event_Skip;
  // The kit moved its focus to a window of another top-level window (the
  // key-in box that a letter over the board opened) and the screen has not
  // followed yet: the keys typed meanwhile come to the window that had
  // them (they are read from the desktop before the next sync, all of
  // them when typed fast), or the desktop is still to activate the window.
  ui::Widget* focused = ui::Widget::Focused();
  if (focused == nullptr || (focused->Handle() == m.focusShown && focused->Handle() != m.focusPending))
    return wxEventFilter::Event_Skip;
  ui::Widget* focusTop = focused->TopLevel();
  auto it = m.nodes.find(focused->Handle());
  wxWindow* target = it != m.nodes.end() ? it->second.win : nullptr;
  auto* top = target != nullptr ? dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(target)) : nullptr;
  const bool waiting = focused->Handle() != m.focusShown || (top != nullptr && !top->IsActive());
  if (!waiting || focusTop == nullptr || !focusTop->Visible() || !focused->Visible() || !focused->Enabled() ||
      !TakesFocus(focused->ClassName(), focused == focusTop)) {
    m.focusPending = 0;
    return wxEventFilter::Event_Skip;
  }
  // Only keys that came to another top-level window of the kit's.
  auto* from = dynamic_cast<wxWindow*>(e.GetEventObject());
  wxWindow* fromTop = from != nullptr ? wxGetTopLevelParent(from) : nullptr;
  ui::Widget* fromKit = nullptr;
  for (const auto& [h, n] : m.nodes)
    if (n.topLevel && n.win == fromTop) fromKit = ui::Widget::FromHandle(h);
  if (fromKit == nullptr || fromKit == focusTop) return wxEventFilter::Event_Skip;
  const wxEventType t = e.GetEventType();
  if (t == wxEVT_CHAR_HOOK) return wxEventFilter::Event_Ignore;  // the key comes as KEY_DOWN next
  HandlerScope scope(m.handlers);
  m.inputSeen = true;
  ui::InputEvent in;
  in.kind = t == wxEVT_KEY_DOWN ? ui::InputEvent::Kind::KeyDown
            : t == wxEVT_KEY_UP ? ui::InputEvent::Kind::KeyUp
                                : ui::InputEvent::Kind::Char;
  in.key = in.kind == ui::InputEvent::Kind::Char ? static_cast<int32_t>(e.GetUnicodeKey()) : VirtualKey(e.GetKeyCode());
  in.modifiers = Modifiers(e);
  const bool used = ui::DeliverInput(focused->Handle(), in);
  // A key the field leaves makes its character (wx sends CHAR only for a
  // KEY_DOWN nobody took), and the window it came to never hears it.
  if (t == wxEVT_KEY_DOWN && !used) return wxEventFilter::Event_Ignore;
  return wxEventFilter::Event_Processed;
}

void WxPresenter::OnWxFocus(wxWindow* window) {
  Impl& m = *impl_;
  if (!life_) return;
  // The nearest window that shows a kit window: a grid's cell window and an
  // editor in it stand for the grid.
  WindowHandle h = 0;
  const Node* found = nullptr;
  for (wxWindow* w = window; w != nullptr && found == nullptr; w = w->GetParent()) {
    for (auto& [handle, n] : m.nodes)
      if (n.win == w || (n.grid != nullptr && n.grid == w)) {
        h = handle;
        found = &n;
        break;
      }
    if (w->IsTopLevel()) break;
  }
  if (found == nullptr || !TakesFocus(found->cls, found->topLevel)) return;
  ui::Widget* k = ui::Widget::FromHandle(h);
  if (k == nullptr) return;
  m.focusShown = h;
  // A view reports its focus to the kit itself (view_surface.cpp); a focus
  // the kit moved here already is the kit's.
  if (found->cls == "View" || k->HasFocus()) return;
  HandlerScope scope(m.handlers);
  m.inputSeen = true;
  ui::InputEvent in;
  in.kind = ui::InputEvent::Kind::FocusIn;
  ui::DeliverInput(h, in);
  // A widget that used the event for something of its own is still where
  // the keys go.
  if (ui::Widget* still = ui::Widget::FromHandle(h); still != nullptr && !still->HasFocus()) still->SetFocus();
}

// Builds the wx window of a kit window the first time it is synced: finds
// the nearest shown parent, then the builder of its kind.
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
  if (c == "MainFrame") {
    BuildMainFrame(w, n);
  } else if (!w->Parent()) {
    BuildDialogWindow(w, n);
  } else if (c == "Ribbon") {
    BuildRibbon(w, n, pn);
  } else if (c == "StatusBar") {
    BuildStatusBar(w, n, pn);
  } else if (c == "MDIClient" && pn->aui) {
    BuildMdiClient(w, n, pn);
  } else if (c == "Pane" && pn->aui) {
    BuildPane(w, n, pn);
  } else if (c == "MDIChild") {
    BuildMdiChild(w, n, pn);
  } else if (c == "View") {
    BuildView(w, n, pn);
  } else if (c == "Backstage" && pn->backstage) {
    BuildControl(w, n, pn->backstage);  // the backstage's pages over the frame
    // Its controls are wx's own, which keep their keys: Esc, wherever the
    // focus is in it, goes to the kit's backstage window, which leaves.
    if (n.win)
      n.win->Bind(wxEVT_CHAR_HOOK, [h](wxKeyEvent& e) {
        ui::InputEvent in;
        in.kind = ui::InputEvent::Kind::KeyDown;
        in.key = ui::kKeyEscape;
        if (e.GetKeyCode() != WXK_ESCAPE || !ui::DeliverInput(h, in)) e.Skip();
      });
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

// Brings one wx window up to its kit window's state: what every placed
// window shares, then the part of its kind.
void WxPresenter::Apply(ui::Widget* w, Node& n) {
  wxWindow* win = n.win;
  if (!win) return;
  const std::string& c = n.cls;
  const bool visible = w->Visible();
  if (n.topLevel) {
    ApplyTopLevel(w, n);
    return;
  }
  win->Enable(w->Enabled());
  if (n.placed) {
    WindowRect r = w->Rect();
    const bool sized = r.right > r.left && r.bottom > r.top;
    if (sized) {
      const wxRect want = AtLeastMinimum(win, wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
      if (win->GetRect() != want) win->SetSize(want);
    }
    // A control the model gives no area is kept but not shown: GTK cannot
    // lay a widget out in nothing, nor a tab row or a scrolled list in
    // less than its frame and scroll bars (a pane on its way to its size
    // gave the browser's tabs a pixel, and GTK complained at each layout).
    const bool roomy = r.right - r.left >= kLeastListSide && r.bottom - r.top >= kLeastListSide;
    const bool shown = visible && sized && (roomy || !NeedsRoom(win, n.grid != nullptr));
    if (win->IsShown() != shown) win->Show(shown);
  }
  if (c == "Ribbon") {
    ApplyRibbon(w, n);
  } else if (c == "StatusBar") {
    ApplyStatusBar(w, n);
  } else if (c == "Pane") {
    ApplyPane(w, n);
  } else if (c == "MDIClient") {
    ApplyMdiClient(w, n);
  } else if (c == "MDIChild") {
    ApplyMdiChild(w, n);
  } else if (c == "View") {
    if (!visible) ReleaseCaptureIn(win);
    if (!n.placed && win->IsShown() != visible) win->Show(visible);
    if (auto* panel = dynamic_cast<ViewPanel*>(win)) ApplyViewCursor(*w, *panel);
    // An underlay stays below its siblings once GTK has realised them all.
    if (w->Prop("underlay") == "1") win->Lower();
  } else {
    ApplyControl(w, n);
  }
}

// The window manager's frame around a top-level window: how far its inside
// lies from its outer corner, once a window has been mapped with one.
void WxPresenter::LearnDecorations(::_GdkWindow* gdk) {
  int inX = 0, inY = 0, outX = 0, outY = 0;
  gdk_window_get_origin(gdk, &inX, &inY);
  gdk_window_get_root_origin(gdk, &outX, &outY);
  if (inX - outX >= 0 && inY - outY > 0) {
    impl_->decorations = wxPoint(inX - outX, inY - outY);
    impl_->decorationsKnown = true;
  }
}

// The kit places a top-level window by its inside (the area its controls
// are laid out in); GTK and the window manager place the outer frame. The
// frame's corner goes where the inside then lands on the kit's place (the
// Display Property box stood a title bar's height below the pointer, the
// net colour palette as much below the main window's middle).
wxPoint WxPresenter::FrameOrigin(const plat::WindowRect& r) const {
  if (!impl_->decorationsKnown) return wxPoint(r.left, r.top);
  return wxPoint(r.left - impl_->decorations.x, r.top - impl_->decorations.y);
}

}  // namespace qeLibrary::gui
