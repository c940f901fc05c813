// Shared by the presenter's files (gui/ only): the wx window kept per kit
// window, the presenter's state, and the small helpers every kind of window
// uses. Each kind of window has its own file: frame_ribbon.cpp (main frame,
// top-level dialogs, ribbon, status bar), panes.cpp (docking panes, the
// document area and its pages, property lists), controls.cpp (dialog
// controls), grid_tree.cpp (grids and trees), view_surface.cpp (the design
// view's panel), ids.cpp (key codes and command ids), ribbon_icons.cpp (the ribbon's pictures), drawn_pictures.cpp
// (pictures drawn in code), native_modals.cpp (message boxes,
// file, folder and colour dialogs, popup menus) and observe.cpp (reading wx
// back for tests and screenshots); presenter.cpp holds the loop and the sync.
#pragma once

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
#include <wx/statbmp.h>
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

// A property grid whose names column stays where the program puts it: a
// position set this way counts as the user's own, so wx neither centres
// nor scales it when the grid is resized.
class KitPropertyGrid : public wxPropertyGrid {
 public:
  using wxPropertyGrid::wxPropertyGrid;
  void KeepSplitterAt(int x) { DoSetSplitterPosition(x, 0, wxPG_SPLITTER_REFRESH | wxPG_SPLITTER_FROM_EVENT); }
};

using plat::WindowHandle;
using plat::WindowRect;
namespace ui = plat::ui;

inline wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
inline std::string U(const wxString& s) { return std::string(s.utf8_str()); }
inline std::string I(int64_t v) { return std::to_string(v); }
inline std::string RectText(const wxRect& r) {
  return I(r.x) + "," + I(r.y) + "," + I(r.x + r.width) + "," + I(r.y + r.height);
}

// Kit windows shown by a native modal of their own rather than a window.
inline bool IsNativeModal(const std::string& cls) {
  return cls == "MessageBox" || cls == "FileDialog" || cls == "FolderDialog" || cls == "ColourDialog" ||
         cls == "#32768";
}

// Gives the keyboard to a window the way the program's own moves of the
// focus must: inside a top-level window that is not the active one only
// that window's focus control changes, which takes the keys once the window
// manager or the user activates the window. wx's SetFocus asks the window
// manager to activate the window as well (gtk_window_present), so a focus
// moved into the main window took the keyboard from the window the user
// was in: the tip of the day, shown while the board loaded, lost it to the
// document's first page and to the view's focus, and Esc went to the main
// window (presenter.cpp).
void FocusWithoutActivating(wxWindow* target);
// Whether the window lies in a shown top-level window that is not active.
bool InInactiveWindow(wxWindow* w);

// Lays out a frame's docking panes, the document area giving its place to
// a pane docked in the centre while it holds no document (panes.cpp).
void UpdateDocking(wxAuiManager& aui);

// A popup's entries from the kit's description ("item.N" = "id,enabled,
// checked,text", sub entries under "item.N.M").
void FillMenu(wxMenu& menu, const ui::Widget& w, const std::string& prefix);

// The kit's modifier bits of a wx keyboard state.
uint32_t Modifiers(const wxKeyboardState& k);
// wx key codes to the kit's virtual keys (0: a key the kit has no name for).
int32_t VirtualKey(int code);
// A kit command id as a wx menu or button id (below 0x7FFF), and back; 0
// for a wx id no kit id was given.
int WxId(int32_t kitId);
int32_t KitId(int wxId);

// A command's picture for the ribbon: the icon theme's icon for the kit's
// command id, else the label's initials (ribbon_icons.cpp). A command whose
// element picture tells a state (`image`, the element's image number) shows
// that state's picture.
wxBitmap CommandBitmap(int32_t id, const std::string& label, int size, int32_t image = -1);
// The icon name of a command id; null when it has none.
const char* CommandIconName(int32_t id);
// The initials of a label as a picture.
wxBitmap TextPicture(const std::string& label, int size);
// An icon of the theme by name at size x size; not IsOk when the theme has none.
wxBitmap ThemeIcon(const char* name, int size);
// Picture `image` of a kit image strip the screen draws itself ("browser":
// documents, layers, folders and file kinds); null for any other.
wxBitmap StripPicture(const std::string& strip, int32_t image, int size);
// The icon name of a kit bitmap number that a static shows; null when none.
const char* BitmapIconName(int32_t bitmapId);
// Pictures drawn in code (drawn_pictures.cpp): an icon button's picture by
// the kit's bitmap number (not IsOk when none is drawn for it), and the
// arrow of a button that opens a menu.
wxBitmap DrawnPicture(int32_t bitmapId, int size);
wxBitmap MenuArrowBitmap(int size);
// The find results' image strip ("find-results"), 16 x 16: 0 a net, 1 a
// component, 2 a pin, 3 a schematic part; null for other numbers.
constexpr int32_t kFindResultPictures = 4;
const wxBitmap* FindResultPicture(int32_t image);

// A kit list box drawn from its entries' looks (owner_list.cpp); the
// caller binds its picks and clicks.
wxWindow* MakeOwnerList(WindowHandle h, wxWindow* parent, const wxPoint& pos, const wxSize& size);
// The kit's picture with hot spots (hotspot_picture.cpp); it draws itself
// from the model, so a change only asks for a repaint.
wxWindow* MakeHotSpotPicture(WindowHandle h, wxWindow* parent, const wxPoint& pos, const wxSize& size);
bool IsHotSpotPicture(wxWindow* win);
// Brings such a list up to the model; false for any other window.
bool ApplyOwnerList(ui::Widget* w, wxWindow* win);

// The panel of a view: paints the last presented picture, kept upright in
// a cairo surface (one row copy when it is presented, a plain blit on each
// paint).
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
      if (picture.Paint(cr, s.GetWidth(), s.GetHeight())) ++paints;
    });
  }
  UprightPicture picture;
  int64_t paints = 0;
  wxSize sentSize;  // the client size the view was last told
  int32_t cursorShown = -1;  // the kit cursor shape last set (-1: none yet)
  int32_t kitCursorSeen = -1;  // the view's own shape at the last sync
};

// The wx cursor of a kit cursor shape: the view's hands and cross hairs
// drawn (drawn_pictures.cpp), the standard shapes wx's own, the arrow for
// any shape it does not know.
wxCursor KitCursor(int32_t shape);
wxImage DrawnCursorImage(int32_t shape);
// A view's panel shows the shape the view set for itself as soon as it
// sets it (a tool chosen, a drag cancelled), not only at the next move.
void ApplyViewCursor(ui::Widget& view, ViewPanel& panel);

// Hands a pointer event that a control's own handler turned into kit input
// to its kit window: through the whole pre-translate chain, unless the
// presenter offered this very event to its dialog's chain already (see
// WxPresenter::OnWxPointer); then to the window alone.
bool DeliverPointer(WindowHandle window, const ui::InputEvent& in, const wxEvent& event);
// The same for kit input a control makes of the pointer event it is
// handling (a tree's right click made of the press).
bool DeliverFromPointer(WindowHandle window, const ui::InputEvent& in);

struct WxPresenter::Node {
  std::string cls;
  wxWindow* win = nullptr;      // the window that shows it (null: none yet or none at all)
  wxWindow* content = nullptr;  // where its children's windows go
  bool built = false;
  bool placed = false;  // the model's rectangle places it in its parent
  bool topLevel = false;
  // When the window last came on the screen (zero while it is hidden).
  std::chrono::steady_clock::time_point mappedAt;
  std::string signature;  // the structure last built (ribbon, grid, lists)
  int64_t builds = 0;     // how often the ribbon's pages were built
  // The picture version each palette gallery shows (a gallery refreshes its
  // pictures in place when it moves).
  std::map<wxWindow*, int64_t> paletteVersions;
  // Main frame parts.
  wxAuiManager* aui = nullptr;
  wxPanel* body = nullptr;
  wxPanel* backstage = nullptr;
  wxRibbonBar* ribbon = nullptr;
  bool modal = false;  // a dialog whose modal loop runs (see ApplyModalInput)
  std::set<WindowHandle> splitFrames;       // MDI frames already split into a group
  std::map<int32_t, wxTreeItemId> treeItems;
  // Tree swatch colours (0xRRGGBB) and the image-list entries drawn for them.
  std::map<int32_t, int> swatchImages;
  wxGrid* grid = nullptr;
  wxPanel* filters = nullptr;
  // The grid had rows of several lines at the last sync (their heights are
  // set back when they go).
  bool multiLineRows = false;
  // The row height the grid's cell font was last fitted to (0: not yet).
  int gridFontRows = 0;
  // The caption flashes of the model already shown.
  int32_t flashesShown = 0;
  // A text field's selection as the model last asked for it ("start,end";
  // set again only when the model asks anew, so typing keeps its caret).
  std::string selectionShown;
};

struct WxPresenter::Impl {
  std::map<WindowHandle, Node> nodes;
  // The kit window of the given kind that a wx window shows (null for none
  // or a null window).
  template <class Kind>
  Kind* KitShownBy(const wxWindow* win) const {
    if (win == nullptr) return nullptr;
    for (const auto& [handle, node] : nodes)
      if (node.win == win)
        if (auto* kit = dynamic_cast<Kind*>(ui::Widget::FromHandle(handle))) return kit;
    return nullptr;
  }
  std::set<WindowHandle> dirty;
  std::set<wxWindow*> graveyard;
  std::map<WindowHandle, ui::Bitmap> pending;  // pictures presented before their panel exists
  std::unique_ptr<wxEventLoopBase> ownLoop;
  wxTimer timer;
  int32_t handlers = 0;  // depth of our wx event handlers on the stack
  bool inputSeen = false;
  bool runningNative = false;
  // Top-level windows of wx's own (a floating pane's frame) that a kit modal
  // took the input from, given it back when no kit modal is up.
  std::vector<wxWeakRef<wxWindow>> blockedOthers;
  bool inSync = false;
  bool placeTops = false;  // top-level windows to put where the model has them
  // Dialogs shown before the main window first reached the screen, held
  // until it has (see ApplyTopLevel), and whether it has.
  std::set<WindowHandle> heldTops;
  // Windows of dialogs that have not shown yet, the dialogs among them
  // (see WaitsForItsDialog): made when their dialog first shows.
  std::set<WindowHandle> unopened;
  bool mainOnScreen = false;
  // How far the inside of a mapped top-level window lies from the corner of
  // the window manager's frame around it (see FrameOrigin).
  wxPoint decorations;
  bool decorationsKnown = false;
  // The kit's focused window that wx's focus was last moved to or came
  // from (0: none yet).
  WindowHandle focusShown = 0;
  // The kit's focused window whose wx window was given the keyboard inside
  // a top-level window the desktop had not activated yet (0: none). Until
  // the desktop does, keys still come to the window that had them before;
  // they go on to this one, so none typed meanwhile is lost or taken as a
  // command of the window the user just left.
  WindowHandle focusPending = 0;
  // The wx window that holds the mouse for the kit's captured window (null:
  // none); see MirrorCapture.
  wxWindow* captured = nullptr;
};
struct HandlerScope {
  explicit HandlerScope(int32_t& depth) : d(depth) { ++d; }
  ~HandlerScope() { --d; }
  int32_t& d;
};

// Every handler we bind runs inside this, so the model's changes it makes
// are synced and nothing it stands on is deleted under it; once the
// presenter is gone the handler does nothing.
template <class Fn>
auto WxPresenter::Guard(Fn fn) {
  return [this, life = std::weak_ptr<bool>(life_), fn](auto& event) {
    if (life.expired()) return;
    HandlerScope scope(impl_->handlers);
    impl_->inputSeen = true;
    fn(event);
  };
}

}  // namespace qeLibrary::gui
