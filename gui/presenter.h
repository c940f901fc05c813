// The kit's model shown in real windows: wxWidgets 3.2 on GTK 3.
//
// WxPresenter is the kit's Presenter. It keeps one wx window per kit widget
// and brings them up to the model on Sync (after every round of kit
// messages, before every wait): the main frame is a wxFrame whose body is
// managed by wxAuiManager (panes are AUI panes, the MDI area a wxAuiNotebook
// whose splits are the tab groups), with a wxRibbonBar above and a
// wxStatusBar below; the backstage is a panel over the client area. Dialogs
// are wxDialogs with wx controls; the grid is a wxGrid, the property list a
// wxPropertyGrid; message boxes, file, folder and colour dialogs are native.
// A view is a panel painting the model's 32-bit bitmap.
//
// Input goes the other way: wx events become kit calls (clicks, edits,
// choices) and InputEvents (mouse with modifiers, wheel, keys, focus). The
// model stays the truth; a wx widget that changed on its own is set back to
// the model at the next Sync.
//
// One loop: the wx event loop is the user-interface thread's loop. Its idle
// handler drains the platform queue and due timers, runs the application's
// idle work and syncs; a worker's Send or Post wakes it with wxWakeUpIdle.
// The kit's modal loops wait in Wait, which dispatches wx events; a native
// box runs its own ShowModal loop there, which keeps draining the queue,
// and ends the kit's modal with the person's answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/ui/frame.h"
#include "platform/ui/widget.h"

struct _cairo;
struct _cairo_surface;
struct _GdkWindow;
class wxWindow;
class wxRect;
class wxPoint;
class wxSize;
class wxImage;
class wxIdleEvent;
class wxEvent;
class wxMouseCaptureLostEvent;
class wxKeyEvent;
class wxTreeCtrl;
class wxPropertyGrid;

namespace qeLibrary::plat::ui {
struct ModalSession;
class TreeView;
class PropertyList;
class Grid;
}  // namespace qeLibrary::plat::ui

namespace qeLibrary::gui {

// The picture of a kit bitmap (rows bottom-up: blue, green, red, unused) as
// an RGB image, converted a whole row at a time; empty when the bitmap is
// short of its pixels.
wxImage ToImage(const plat::ui::Bitmap& bitmap);

// Paints a kit bitmap upright at the context's origin straight from its
// rows (they are cairo's RGB24 pixels, bottom-up). False when the bitmap is
// short of its pixels.
bool PaintPicture(::_cairo* cr, const plat::ui::Bitmap& picture);

// A kit bitmap kept upright in a cairo image surface of its own, its rows
// turned over once when it is set: painting it is then the plain blit cairo
// does fastest, where a source drawn through a flipping matrix takes
// cairo's slow general path on every paint.
//
// Set for a window, the surface is one the window's display reads itself
// (X shared memory, where the server offers it): the rows turned over are
// then the only copy the client makes of a frame, where a private image
// surface is copied again into a shared segment on every paint.
class UprightPicture {
 public:
  UprightPicture() = default;
  UprightPicture(const UprightPicture&) = delete;
  UprightPicture& operator=(const UprightPicture&) = delete;
  ~UprightPicture();
  // Keeps the bitmap upright, in memory suited to `screen` (the window it
  // will be painted on; null before the window is realised: private memory,
  // and shared from the first bitmap set with a window). False (and nothing
  // kept) when the bitmap is short of its pixels. A bitmap of the size kept
  // before replaces only the rows that differ: the damage below.
  bool Set(const plat::ui::Bitmap& bitmap, ::_GdkWindow* screen = nullptr);
  // What the last Set changed, in upright rows: `whole` after a new size or
  // memory, a failed Set or before any; otherwise rows [top, bottom), none
  // when top == bottom. Repainting only these rows shows the new picture.
  struct Damage {
    bool whole = true;
    int top = 0, bottom = 0;
  };
  const Damage& GetDamage() const { return m_damage; }
  // The picture at the origin, and white over the rest of the width x
  // height client area, every pixel painted once; white alone without a
  // picture. False without a picture.
  bool Paint(::_cairo* cr, int width, int height) const;
  // True when the picture lives in memory its display's server reads
  // itself (no copy of it when it is painted).
  bool SharedWithDisplay() const;

 private:
  ::_cairo_surface* m_surface = nullptr;
  int m_width = 0, m_height = 0;
  bool m_forScreen = false;  // the surface was made for a window
  Damage m_damage;
};

// Keeps the bitmap in the window's picture and asks the window to repaint
// what changed: all of it after a new size or without a picture, else only
// the band of rows that differ (the top row for the same picture). `screen`
// as for UprightPicture::Set.
void PresentInto(wxWindow& window, UprightPicture& picture, const plat::ui::Bitmap& bitmap,
                 ::_GdkWindow* screen = nullptr);

class WxPresenter : public plat::ui::Presenter {
 public:
  // wxWidgets must be initialised (a wxApp exists) on this thread, which
  // becomes the user-interface thread. Installs itself as the kit's
  // presenter; the destructor uninstalls it and closes its windows.
  WxPresenter();
  ~WxPresenter() override;
  WxPresenter(const WxPresenter&) = delete;
  WxPresenter& operator=(const WxPresenter&) = delete;

  void OnChange(const plat::ui::ModelChange& change) override;
  void OnPresent(plat::WindowHandle window, const plat::ui::Bitmap& bitmap) override;
  void Wait(int64_t ms) override;
  void Wake() override;
  bool Interactive() const override { return true; }

  // Work run at every turn of the loop after the kit's (empty: none).
  void SetTurnHook(std::function<void()> hook) { turnHook_ = std::move(hook); }

  // The application whose idle work the loop runs (may be null).
  void SetApplication(plat::ui::Application* app) { app_ = app; }

  // Brings every wx window up to the model.
  void Sync();
  // One turn of the loop: kit messages and due timers, the application's
  // idle work, Sync. True when more work waits.
  bool Turn();
  // Runs the wx main loop until the kit's quit; answers its exit code.
  int32_t Run();
  // Serves wx events and kit messages until `done` answers true or
  // `limitMs` of real time passed (a generous bound, never a pace); true
  // when done. Tests and the program's screenshot wait with it. The bound
  // only stops a wait that would never end: a loaded machine (window tests
  // side by side, sanitizer builds) can take many seconds to map a frame.
  bool ProcessUntil(const std::function<bool()>& done, int64_t limitMs = 120000);

  // The wx window that shows a kit window (null when none).
  wxWindow* WindowOf(plat::WindowHandle window) const;
  // What the wx widgets show for a kit window, under the model's property
  // names: "text", "enabled", "visible", "rect" (in the parent's client
  // area, for windows the model places), "check", "count", "item.N",
  // "sel", "rows", "tab.N", "pos", "element.N" ...; read back from wx.
  std::map<std::string, std::string> Observe(plat::WindowHandle window) const;
  // How many times a view's panel painted a presented picture.
  int64_t ViewPaints(plat::WindowHandle view) const;
  // How many times a ribbon's pages were built (its structure changed).
  int64_t RibbonBuilds(plat::WindowHandle ribbon) const;

  // True when the window is mapped and viewable on the X server (clicks
  // reach it), not only shown for wx.
  static bool OnScreen(wxWindow* window);
  // The window's rectangle on the X screen, from the server's own origin of
  // its top-level window (wx's cached positions can differ without a window
  // manager).
  static wxRect ScreenRect(wxWindow* window);
  // Waits until the X server has drawn what was asked and answers the
  // window's pixels as the screen shows them (an empty image when the
  // window is not on screen).
  wxImage Capture(wxWindow* window);
  // The kit's view of the same: a kit window's pixels from the X server,
  // rows bottom-up as the kit's bitmaps hold them.
  bool CaptureWindow(plat::WindowHandle window, plat::ui::Bitmap& out) override;
  // Where the X server shows a kit child window (a view inside the docking
  // layout, a control in a pane): the kit's own rectangles know nothing of
  // wx's layout. Top-level windows keep the kit's placement.
  bool ScreenRect(plat::WindowHandle window, plat::WindowRect& out) override;
  // Asked of GTK for a control of the kind with that text, as the theme
  // draws it (controls.cpp).
  int32_t FitWidth(const plat::ui::Widget& control, const std::string& text) override;

 private:
  struct Node;
  struct Impl;
  void OnIdle(wxIdleEvent& event);
  void DispatchWx(int64_t ms);
  // Keyboard focus both ways: the kit's focused widget, when it changed,
  // takes wx's focus at the end of a sync; a wx window that takes the focus
  // (a click, Tab, the desktop) makes its kit widget the kit's focus. Each
  // side only follows a change of the other, so neither answers its own.
  void ApplyFocus();
  void OnWxFocus(wxWindow* window);
  // Keys that come to another window while the kit's focus waits for its
  // top-level window to be activated go to the kit's focused window.
  int OnWxKey(wxKeyEvent& event);
  class FocusFilter;
  // The pointer of a dialog: every press, release and move on any of its
  // windows is offered to the dialog's pre-translation first, in the
  // dialog's client coordinates (an event filter's answer, wxEventFilter's
  // Event_* numbers).
  class PointerFilter;
  int OnWxPointer(wxEvent& event);
  // The kit's mouse capture as wx's: the captured kit window's wx window
  // holds the mouse until the kit lets go (then it is released) or wx takes
  // it away (then the kit's holder hears CaptureLost).
  void MirrorCapture();
  void ReleaseCaptureIn(wxWindow* window);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  bool RunNativeModal();
  // The one owner rule of modal windows (native_modals.cpp). A modal opens
  // over the window that owns it: the innermost modal window under it, else
  // the top-level window it was asked from, else the active window, else
  // the main window.
  wxWindow* ModalOwnerWindow(const plat::ui::ModalSession& session);
  // While a kit modal runs, every top-level window but its own takes no
  // input; the innermost modal dialog is GTK's modal, transient for its
  // owner, so the window manager keeps it above and gives it the keyboard.
  void ApplyModalInput();
  void ApplyModalDialog(plat::ui::Widget* w, Node& n, bool shown);
  // Where the outer corner of a top-level window goes for its inside to lie
  // at the kit's rectangle (presenter.cpp), and what it is learnt from.
  wxPoint FrameOrigin(const plat::WindowRect& r) const;
  void LearnDecorations(::_GdkWindow* gdk);
  template <class Fn>
  auto Guard(Fn fn);
  // Building a kit window's wx window, one function per kind (pn: the
  // nearest parent that shows its children; null for top-level windows).
  void Build(plat::ui::Widget* w, Node& n);
  // True while `w` belongs to a dialog (`top`, its top-level window) that
  // has not shown yet: its wx window waits until the dialog first shows.
  bool WaitsForItsDialog(plat::ui::Widget* w, plat::ui::Widget* top);
  void BuildMainFrame(plat::ui::Widget* w, Node& n);
  void BuildDialogWindow(plat::ui::Widget* w, Node& n);
  void BuildRibbon(plat::ui::Widget* w, Node& n, Node* pn);
  void BuildStatusBar(plat::ui::Widget* w, Node& n, Node* pn);
  void BuildMdiClient(plat::ui::Widget* w, Node& n, Node* pn);
  void BuildPane(plat::ui::Widget* w, Node& n, Node* pn);
  void BuildMdiChild(plat::ui::Widget* w, Node& n, Node* pn);
  void BuildView(plat::ui::Widget* w, Node& n, Node* pn);
  void BuildControl(plat::ui::Widget* w, Node& n, wxWindow* parent);
  // The grid's window: a wxGrid on a table that reads the kit's model.
  wxWindow* BuildGrid(plat::ui::Widget* w, Node& n, wxWindow* parent, const wxPoint& pos, const wxSize& size);
  // Bringing it up to the model, likewise.
  void Apply(plat::ui::Widget* w, Node& n);
  void ApplyTopLevel(plat::ui::Widget* w, Node& n);
  void ApplyRibbon(plat::ui::Widget* w, Node& n);
  void ApplyStatusBar(plat::ui::Widget* w, Node& n);
  void ApplyPane(plat::ui::Widget* w, Node& n);
  void ApplyMdiClient(plat::ui::Widget* w, Node& n);
  void ApplyMdiChild(plat::ui::Widget* w, Node& n);
  void ApplyControl(plat::ui::Widget* w, Node& n);
  void ApplyTree(plat::ui::TreeView& tree, wxTreeCtrl& tc, Node& n);
  void ApplyProperties(plat::ui::PropertyList& list, wxPropertyGrid& pg, Node& n);
  void ApplyPropertySearch(plat::ui::PropertyList& list, wxPropertyGrid& pg);
  void ApplyGrid(plat::ui::Grid& grid, wxWindow& box, Node& n);

  std::unique_ptr<Impl> impl_;
  std::unique_ptr<FocusFilter> focusFilter_;
  std::unique_ptr<PointerFilter> pointerFilter_;
  // Handlers of wx windows that outlive the presenter (deleted later by wx)
  // see it gone through this.
  std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
  plat::ui::Application* app_ = nullptr;
  std::function<void()> turnHook_;
  std::atomic<bool> woken_{false};
  int32_t nested_ = 0;
  int32_t idleCount_ = 0;
};

}  // namespace qeLibrary::gui
