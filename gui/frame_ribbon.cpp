// The main frame, top-level dialogs, the ribbon and the status bar in wx.
#include "gui/presenter_internal.h"
#include "gui/ribbon_menu.h"
#include "platform/ui/frame.h"
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <functional>
#include <optional>

namespace qeLibrary::gui {

namespace {

// An element shows unless it or its command was hidden (an element added
// after its command was hidden keeps its own flag).
bool ElementShown(const ui::Ribbon& r, const ui::RibbonElement& e) {
  return e.visible && r.Prop("hidden." + I(e.id)) != "1";
}

// wx sizes a panel from its controls alone and cuts its label to that
// width ("Clipboard" over one Paste button showed as "Clipboar"). This art
// widens a panel to its label.
class LabelFittingArt : public wxRibbonAUIArtProvider {
 public:
  wxRibbonArtProvider* Clone() const override {
    auto* copy = new LabelFittingArt();
    CloneTo(copy);
    return copy;
  }
  // The AUI art draws a disabled button like an enabled one: a button
  // its update rule keeps off shows its label and picture greyed, as the
  // menus and dialogs show theirs.
  void DrawButtonBarButton(wxDC& dc, wxWindow* wnd, const wxRect& rect, wxRibbonButtonKind kind, long state,
                           const wxString& label, const wxBitmap& bitmap_large,
                           const wxBitmap& bitmap_small) override {
    if ((state & wxRIBBON_BUTTONBAR_BUTTON_DISABLED) == 0) {
      wxRibbonAUIArtProvider::DrawButtonBarButton(dc, wnd, rect, kind, state, label, bitmap_large, bitmap_small);
      return;
    }
    auto grey = [](const wxBitmap& b) { return b.IsOk() ? wxBitmap(b.ConvertToImage().ConvertToDisabled()) : b; };
    const wxColour keep = m_button_bar_label_colour, keepDisabled = m_button_bar_label_disabled_colour;
    m_button_bar_label_colour = m_button_bar_label_disabled_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    wxRibbonAUIArtProvider::DrawButtonBarButton(dc, wnd, rect, kind, state, label, grey(bitmap_large),
                                                grey(bitmap_small));
    m_button_bar_label_colour = keep;
    m_button_bar_label_disabled_colour = keepDisabled;
  }
  wxSize GetPanelSize(wxDC& dc, const wxRibbonPanel* wnd, wxSize client_size, wxPoint* client_offset) override {
    wxSize size = wxRibbonAUIArtProvider::GetPanelSize(dc, wnd, client_size, client_offset);
    dc.SetFont(m_panel_label_font);
    // The label's margins as the art draws it: a few pixels each side and
    // the extension button when shown.
    int want = dc.GetTextExtent(wnd->GetLabel()).GetWidth() + 12;
    if (wnd->HasExtButton()) want += 14;
    size.SetWidth(std::max(size.GetWidth(), want));
    return size;
  }
};

// GTK answers a control's default font and colours from the theme's style of
// its widget, and wx asks for them again for every device context a ribbon
// part makes to measure or draw itself: hundreds of style look-ups while the
// ribbon is built and laid out, a fifth of a start. Every ribbon part is the
// same plain widget to GTK with no style of its own, so the first answer
// stands for all of them until the theme changes.
std::optional<wxVisualAttributes>& RibbonLook() {
  static std::optional<wxVisualAttributes> look;
  return look;
}

template <typename Part>
class SameLook : public Part {
 public:
  using Part::Part;
  wxVisualAttributes GetDefaultAttributes() const override {
    std::optional<wxVisualAttributes>& look = RibbonLook();
    if (!look) look = Part::GetDefaultAttributes();
    return *look;
  }
};

// A page knows the model's category it shows: the ribbon holds two
// categories named "Home" (one hidden), and a page found by its label
// stood for the hidden one, whose activation the model refused.
class RibbonPage : public SameLook<wxRibbonPage> {
 public:
  RibbonPage(wxRibbonBar* bar, int32_t category, const wxString& label)
      : SameLook<wxRibbonPage>(bar, wxID_ANY, label), category_(category) {}
  int32_t Category() const { return category_; }

 private:
  int32_t category_;
};
using RibbonPanel = SameLook<wxRibbonPanel>;
using RibbonButtonBar = SameLook<wxRibbonButtonBar>;
using RibbonGallery = SameLook<wxRibbonGallery>;

// A palette's entries: its own pictures where it has them, else its texts.
void AppendPalettePictures(wxRibbonGallery* gallery, const ui::RibbonElement& e) {
  for (size_t i = 0; i < e.items.size(); ++i) {
    const wxBitmap picture = i < e.pictures.size() ? wxBitmap(ToImage(e.pictures[i])) : TextPicture(e.items[i], 24);
    gallery->Append(picture, wxID_ANY, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
  }
}

// The small picture a button is given: only a plain button has one of its
// own (the icon theme is asked for it there alone); wx shrinks the large
// one for the others.
wxBitmap SmallButtonBitmap(const ui::RibbonElement& e) {
  const bool plain = e.kind != ui::ElementKind::Check && e.kind != ui::ElementKind::MenuButton &&
                     e.kind != ui::ElementKind::DropDown;
  return plain ? CommandBitmap(e.id, e.text, 16, e.image) : wxNullBitmap;
}

// The element picture number a button shows, kept with the button.
void SetShownImage(wxRibbonButtonBar& bar, wxRibbonButtonBarButtonBase* button, int32_t image) {
  if (button != nullptr) bar.SetItemClientData(button, reinterpret_cast<void*>(static_cast<intptr_t>(image)));
}
int32_t ShownImage(wxRibbonButtonBar& bar, wxRibbonButtonBarButtonBase* button) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(bar.GetItemClientData(button)));
}

// The category a page, gallery or button bar stands in.
int32_t CategoryOf(ui::Ribbon& r, wxWindow* part) {
  for (wxWindow* w = part; w != nullptr; w = w->GetParent()) {
    if (auto* own = dynamic_cast<RibbonPage*>(w)) return own->Category();
    if (auto* page = dynamic_cast<wxRibbonPage*>(w)) return r.FindCategory(U(page->GetLabel()));
  }
  return -1;
}

// wx's ribbon lights the panel, button and tab under the pointer and puts
// the light out when the pointer leaves. A command that runs a modal
// window, a menu or a new layout from a click takes the pointer's leave
// away (the frame takes no input meanwhile), and the group stayed lit
// after its click was over. Once the click's command is done each part is
// told where the pointer really is.
void SettleRibbonHover(wxRibbonBar* bar) {
  const wxPoint mouse = wxGetMousePosition();
  std::vector<wxWindow*> parts{bar};
  for (size_t i = 0; i < parts.size(); ++i)
    for (wxWindow* child : parts[i]->GetChildren()) parts.push_back(child);
  for (wxWindow* w : parts) {
    const bool ribbonPart = dynamic_cast<wxRibbonBar*>(w) || dynamic_cast<wxRibbonPanel*>(w) ||
                            dynamic_cast<wxRibbonButtonBar*>(w) || dynamic_cast<wxRibbonGallery*>(w);
    if (!ribbonPart || !w->IsShownOnScreen()) continue;
    const wxPoint at = w->ScreenToClient(mouse);
    const bool inside = wxRect(w->GetClientSize()).Contains(at);
    // A panel answers a leave by testing the place it carries, so one
    // that still has the pointer stays lit.
    wxMouseEvent told(inside && !dynamic_cast<wxRibbonPanel*>(w) ? wxEVT_MOTION : wxEVT_LEAVE_WINDOW);
    told.SetPosition(at);
    told.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(told);
  }
}

// After the handler of a click on the ribbon has returned (its command and
// any modal window it ran are over).
void SettleRibbonHoverLater(wxRibbonBar* bar) {
  bar->CallAfter([bar = wxWeakRef<wxRibbonBar>(bar)] {
    if (bar) SettleRibbonHover(bar.get());
  });
}

}  // namespace

// The ribbon's structure: what makes its pages be built again. A button's
// picture is not part of it (the state pass swaps it in place), nor are the
// entries of a drop-down (its menu is made from the model when it opens) or
// of a palette (the state pass refills its gallery): a board opening sets
// pictures and the layer palettes' entries, and the pages were built a
// second time for it.
std::string RibbonSignature(ui::Ribbon& r) {
  std::string s;
  for (int32_t c = 0; c < r.CategoryCount(); ++c) {
    const ui::RibbonCategory& cat = r.Category(c);
    if (!cat.visible) continue;
    s += "|C" + I(c) + ":" + cat.name;
    for (const ui::RibbonPanel& p : cat.panels) {
      s += "|P" + p.name;
      for (const ui::RibbonElement& e : p.elements) {
        if (!ElementShown(r, e)) continue;
        s += "|" + I(e.id) + ":" + I(static_cast<int>(e.kind)) + ":" + e.text;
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
    auto* page = new RibbonPage(bar, c, W(cat.name));
    for (const ui::RibbonPanel& p : cat.panels) {
      // A panel with nothing to show would be a sliver with no label room.
      if (std::none_of(p.elements.begin(), p.elements.end(),
                       [&r](const ui::RibbonElement& e) { return ElementShown(r, e); }))
        continue;
      auto* panel = new RibbonPanel(page, wxID_ANY, W(p.name), wxNullBitmap, wxDefaultPosition, wxDefaultSize,
                                      wxRIBBON_PANEL_NO_AUTO_MINIMISE);
      auto* sizer = new wxBoxSizer(wxHORIZONTAL);
      wxRibbonButtonBar* buttons = nullptr;
      for (const ui::RibbonElement& e : p.elements) {
        if (!ElementShown(r, e)) continue;
        if (e.kind == ui::ElementKind::Palette) {
          auto* gallery = new RibbonGallery(panel, WxId(e.id));
          AppendPalettePictures(gallery, e);
          sizer->Add(gallery, 0, wxEXPAND | wxALL, 2);
          buttons = nullptr;
          continue;
        }
        if (!buttons) {
          buttons = new RibbonButtonBar(panel);
          sizer->Add(buttons, 0, wxEXPAND);
        }
        wxRibbonButtonBarButtonBase* button = nullptr;
        const wxBitmap big = CommandBitmap(e.id, e.text, 32, e.image);
        switch (e.kind) {
          case ui::ElementKind::Check:
            button = buttons->AddToggleButton(WxId(e.id), W(e.text), big);
            break;
          case ui::ElementKind::MenuButton:
            button = buttons->AddHybridButton(WxId(e.id), W(e.text), big);
            break;
          case ui::ElementKind::DropDown:
            button = buttons->AddDropdownButton(WxId(e.id), W(e.text), big);
            break;
          default:
            button = buttons->AddButton(WxId(e.id), W(e.text), big, SmallButtonBitmap(e));
            break;
        }
        SetShownImage(*buttons, button, e.image);
      }
      panel->SetSizer(sizer);
    }
  }
  bar->Realize();
}

// The main frame: AUI body, backstage panel, drop target.
void WxPresenter::BuildMainFrame(ui::Widget* w, Node& n) {
  const WindowHandle h = w->Handle();
  auto kit = [h]() { return ui::Widget::FromHandle(h); };
  const WindowRect r = w->Rect();
  const wxPoint pos(r.left, r.top);
  const wxSize size(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  auto* f = new wxFrame(nullptr, wxID_ANY, W(w->Text()), pos, r.right > r.left ? size : wxSize(1280, 800));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  n.body = new wxPanel(f);
  n.backstage = new wxPanel(f);
  // The pages draw their captions in the theme's text colour, so they sit on
  // the theme's window colour.
  n.backstage->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  n.backstage->Hide();
  sizer->Add(n.body, 1, wxEXPAND);
  sizer->Add(n.backstage, 1, wxEXPAND);
  f->SetSizer(sizer);
  n.aui = new wxAuiManager(n.body);
  // A pane's close button tells the kit's pane, whose answer (hiding
  // itself, or more) the sync then shows; AUI hides nothing by itself, so
  // the model and the screen never disagree on what shows.
  n.aui->Bind(wxEVT_AUI_PANE_CLOSE, Guard([this](wxAuiManagerEvent& e) {
                e.Veto();
                wxWindow* closed = e.GetPane() != nullptr ? e.GetPane()->window : nullptr;
                if (auto* pane = impl_->KitShownBy<ui::Pane>(closed)) {
                  pane->OnCloseButton();
                  impl_->dirty.insert(pane->Handle());
                }
              }));
  n.win = f;
  n.content = n.body;
  n.topLevel = true;
  f->DragAcceptFiles(true);
  f->Bind(wxEVT_CLOSE_WINDOW, Guard([kit](wxCloseEvent& e) {
            if (e.CanVeto()) e.Veto();
            if (auto* fr = dynamic_cast<ui::Frame*>(kit())) fr->Close();
          }));
  // The program places its dialogs on the main window's rectangle: a size
  // the screen gave the frame (maximised by the desktop, or by the user's
  // hand) becomes the kit frame's own.
  auto follow = [kit, f]() {
    ui::Widget* fr = kit();
    if (!fr || !f->IsShown()) return;
    const wxRect s = f->GetRect();
    const WindowRect want{s.x, s.y, s.x + s.width, s.y + s.height};
    const WindowRect have = fr->Rect();
    if (s.width > 1 && s.height > 1 &&
        (have.left != want.left || have.top != want.top || have.right != want.right || have.bottom != want.bottom))
      fr->SetRect(want);
  };
  f->Bind(wxEVT_SIZE, Guard([follow](wxSizeEvent& e) {
            e.Skip();
            follow();
          }));
  f->Bind(wxEVT_MOVE, Guard([follow](wxMoveEvent& e) {
            e.Skip();
            follow();
          }));
  f->Bind(wxEVT_DROP_FILES, Guard([kit](wxDropFilesEvent& e) {
            std::vector<std::string> paths;
            for (int i = 0; i < e.GetNumberOfFiles(); ++i) paths.push_back(U(e.GetFiles()[i]));
            if (auto* fr = dynamic_cast<ui::MainFrame*>(kit())) fr->DropFiles(paths);
          }));
}

namespace {

// Whether the window with the keyboard handles Esc itself: a grid while one
// of its cells is being edited (Esc ends the edit), or a one-line field (it
// passes the key to the kit's dialog with its own focus).
bool EscapeBelongsToFocus() {
  wxWindow* focus = wxWindow::FindFocus();
  for (wxWindow* w = focus; w != nullptr && !w->IsTopLevel(); w = w->GetParent())
    if (auto* grid = dynamic_cast<wxGrid*>(w)) return grid->IsCellEditControlShown();
  auto* text = dynamic_cast<wxTextCtrl*>(focus);
  return text != nullptr && !text->IsMultiLine();
}

// Gives the dialog's keyboard to its first control when none holds it. A
// window GTK has no focused control in drops every key, Esc among them: it
// comes to that when the control that had the keyboard is hidden, or when
// the window manager activates a window before it had a control to give the
// keyboard to (the tip of the day, shown over a board that is loading).
// Later, once GTK is done with the change that left the window without one.
void KeepAFocusedControl(wxDialog* dialog) {
  wxTheApp->CallAfter([window = wxWeakRef<wxDialog>(dialog)] {
    if (!window || !window->IsShown()) return;
    auto* gtk = GTK_WINDOW(window->GetHandle());
    if (gtk_window_get_focus(gtk) == nullptr) gtk_widget_child_focus(GTK_WIDGET(gtk), GTK_DIR_TAB_FORWARD);
  });
}

}  // namespace

// A top-level dialog (or any other top-level window of the kit).
void WxPresenter::BuildDialogWindow(ui::Widget* w, Node& n) {
  Impl& m = *impl_;
  const WindowHandle h = w->Handle();
  const WindowRect r = w->Rect();
  const wxPoint pos(r.left, r.top);
  const wxSize size(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  // The main window owns every dialog, shown yet or not: a window manager
  // keeps an owned window above its owner, and one made before the main
  // window showed (the tip of the day) could fall behind it for good.
  wxWindow* owner = nullptr;
  for (auto& [oh, on] : m.nodes)
    if (on.cls == "MainFrame" && on.win && (owner == nullptr || on.win->IsShown())) owner = on.win;
  auto* d = new wxDialog(owner, wxID_ANY, W(w->Text()), pos, size,
                         wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER);
  d->SetSizer(new wxBoxSizer(wxVERTICAL));  // controls keep the model's rectangles
  d->SetClientSize(size);
  d->Move(pos);
  n.win = d;
  n.content = d;
  n.topLevel = true;
  d->Bind(wxEVT_CLOSE_WINDOW, Guard([h](wxCloseEvent& e) {
            if (e.CanVeto()) e.Veto();
            plat::SendWindowMessage(h, ui::kMsgCommand, static_cast<uintptr_t>(ui::kIdCancel), 0);
          }));
  // wx closes a dialog on Esc only through a button of its own Cancel id,
  // which the kit's buttons do not carry, so Esc on a check box, a button or
  // a list did nothing. It goes to the kit's dialog, which presses its
  // Cancel button (or cancels). A one-line field hands its Esc to the kit
  // itself, and a grid keeps Esc for its cell editor.
  d->Bind(wxEVT_CHAR_HOOK, Guard([h](wxKeyEvent& e) {
            if (e.GetKeyCode() != WXK_ESCAPE || e.HasAnyModifiers() || EscapeBelongsToFocus()) {
              e.Skip();
              return;
            }
            ui::InputEvent in;
            in.kind = ui::InputEvent::Kind::KeyDown;
            in.key = ui::kKeyEscape;
            if (!ui::DeliverInput(h, in)) e.Skip();
          }));
  d->Bind(wxEVT_ACTIVATE, [d](wxActivateEvent& e) {
    e.Skip();
    if (e.GetActive()) KeepAFocusedControl(d);
  });
  g_signal_connect_after(d->GetHandle(), "set-focus", G_CALLBACK(+[](GtkWindow*, GtkWidget* focus, gpointer dialog) {
                           if (focus == nullptr) KeepAFocusedControl(static_cast<wxDialog*>(dialog));
                         }),
                         d);
}

namespace {

// The application button "File" left of the tabs. wx's ribbon keeps room
// there for one but draws none, and the backstage (Open, Save As, Print,
// Share Package, Exit) is reached through it. A click opens the backstage,
// a second one closes it again.
constexpr char kApplicationButton[] = "ribbon-application-button";

void PlaceApplicationButton(wxRibbonBar* bar, wxWindow* button) {
  // The tab row ends where the shown page begins.
  int tabs = 26;
  if (wxRibbonPage* page = bar->GetPage(bar->GetActivePage()); page && page->GetPosition().y > 12)
    tabs = page->GetPosition().y;
  button->SetSize(3, 3, 44, tabs - 5);
}

template <typename Click>
void AddApplicationButton(wxRibbonBar* bar, Click click) {
  auto* button = new wxWindow(bar, wxID_ANY, wxDefaultPosition, wxSize(44, 21), wxBORDER_NONE);
  button->SetName(kApplicationButton);
  button->SetCursor(wxCursor(wxCURSOR_HAND));
  button->SetToolTip("File");
  button->Bind(wxEVT_PAINT, [button](wxPaintEvent&) {
    wxPaintDC dc(button);
    const wxSize s = button->GetClientSize();
    dc.SetPen(wxPen(wxColour(0x1E, 0x4E, 0x8C)));
    dc.SetBrush(wxBrush(wxColour(0x2B, 0x57, 0x9A)));
    dc.DrawRoundedRectangle(0, 0, s.GetWidth(), s.GetHeight(), 3);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    dc.SetTextForeground(*wxWHITE);
    const wxSize t = dc.GetTextExtent("File");
    dc.DrawText("File", (s.GetWidth() - t.GetWidth()) / 2, (s.GetHeight() - t.GetHeight()) / 2);
  });
  button->Bind(wxEVT_LEFT_UP, click);
  bar->Bind(wxEVT_SIZE, [bar, button](wxSizeEvent& e) {
    e.Skip();
    PlaceApplicationButton(bar, button);
  });
  PlaceApplicationButton(bar, button);
}

// The tab row's own buttons right of the tabs (the Cross Probe menu, whose
// entries are found nowhere else, and About). wx's ribbon has no place for
// them, so each is a small window of the bar at its right end that draws
// its picture and text and, when clicked, runs its command or opens its
// menu below itself.
constexpr char kTabRowButton[] = "ribbon-tab-row-button";
constexpr char kQuickAccessButton[] = "ribbon-quick-access-button";

class TabRowButton : public wxWindow {
 public:
  // `pictureOnly`: a button of the quick-access bar, its text a tip.
  TabRowButton(wxRibbonBar* bar, std::function<ui::Ribbon*()> kit, int32_t id, bool pictureOnly = false)
      : kit_(std::move(kit)), id_(id), pictureOnly_(pictureOnly) {
    // Over the tab row's shading where the desktop lets a child window
    // show its parent through.
    transparent_ = bar->IsTransparentBackgroundSupported();
    SetBackgroundStyle(transparent_ ? wxBG_STYLE_TRANSPARENT : wxBG_STYLE_PAINT);
    Create(bar, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    SetName(pictureOnly ? kQuickAccessButton : kTabRowButton);
    Bind(wxEVT_PAINT, &TabRowButton::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { SetHover(true); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { SetHover(false); });
    Bind(wxEVT_LEFT_UP, &TabRowButton::OnClick, this);
  }

  int32_t KitId() const { return id_; }
  bool PictureOnly() const { return pictureOnly_; }

  // Takes the element's text, picture, menu and enabling; true when the
  // width changed and the row must be placed again.
  bool Take(const ui::RibbonElement& e) {
    const bool menu = !e.entries.empty();
    if (e.text == text_ && menu == menu_ && e.enabled == enabled_ && e.image == image_ && picture_.IsOk())
      return false;
    const bool resized = e.text != text_ || menu != menu_ || !picture_.IsOk();
    text_ = e.text, menu_ = menu, enabled_ = e.enabled, image_ = e.image;
    picture_ = CommandBitmap(e.id, e.text, 16);
    if (!enabled_ && picture_.IsOk()) picture_ = picture_.ConvertToDisabled();
    if (pictureOnly_) {
      SetToolTip(wxStripMenuCodes(W(text_)));
      width_ = kPad + 16 + kPad - 2;
      Refresh();
      return resized;
    }
    wxClientDC dc(this);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int text = dc.GetTextExtent(W(text_)).GetWidth();
    width_ = kPad + 16 + kPad + text + (menu_ ? kArrow : 0) + kPad;
    Refresh();
    return resized;
  }
  int Width() const { return width_; }

 private:
  static constexpr int kPad = 4, kArrow = 12;

  void SetHover(bool on) {
    if (hover_ == on) return;
    hover_ = on;
    Refresh();
  }

  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize s = GetClientSize();
    // The tab row's own colour under it, as the art draws the row.
    if (!transparent_) {
      dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
      dc.Clear();
    }
    if (hover_ && enabled_) {
      dc.SetPen(wxPen(wxColour(0x7D, 0xA2, 0xCE)));
      dc.SetBrush(wxBrush(wxColour(0xDD, 0xE8, 0xF5)));
      dc.DrawRoundedRectangle(0, 0, s.x, s.y, 2);
    }
    if (pictureOnly_) {
      if (picture_.IsOk())
        dc.DrawBitmap(picture_, (s.x - picture_.GetWidth()) / 2, (s.y - picture_.GetHeight()) / 2, true);
      return;
    }
    if (picture_.IsOk()) dc.DrawBitmap(picture_, kPad, (s.y - picture_.GetHeight()) / 2, true);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(enabled_ ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT)
                                  : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    const wxSize t = dc.GetTextExtent(W(text_));
    const int x = kPad + 16 + kPad;
    dc.DrawText(W(text_), x, (s.y - t.y) / 2);
    if (menu_) {
      // A small triangle pointing down: the button opens a menu.
      const int ax = x + t.x + kArrow / 2, ay = s.y / 2 - 1;
      const wxPoint arrow[] = {{ax - 3, ay - 1}, {ax + 3, ay - 1}, {ax, ay + 2}};
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(dc.GetTextForeground()));
      dc.DrawPolygon(3, arrow);
    }
  }

  void OnClick(wxMouseEvent&) {
    ui::Ribbon* rib = kit_();
    ui::RibbonElement* e = rib != nullptr ? rib->Element(id_) : nullptr;
    if (e == nullptr || !e->enabled) return;
    // A quick-access button runs its command even where the ribbon's own
    // element of that id (the first found) holds a menu.
    if (pictureOnly_ || e->entries.empty()) {
      rib->Click(id_);
      return;
    }
    // The entries' ticks and enabling as they are now (a flipped option's
    // tick showed its old state until the next idle pass).
    if (ui::Application* app = ui::Application::Current()) app->UpdatePass();
    e = rib->Element(id_);
    if (e == nullptr) return;
    wxMenu menu;
    FillEntryMenu(menu, e->entries);
    auto kit = kit_;
    menu.Bind(wxEVT_MENU, [kit](wxCommandEvent& me) {
      if (ui::Ribbon* r = kit()) r->Click(gui::KitId(me.GetId()));
    });
    PopupMenu(&menu, 0, GetClientSize().y);
  }

  std::function<ui::Ribbon*()> kit_;
  int32_t id_;
  bool pictureOnly_;
  std::string text_;
  bool menu_ = false, enabled_ = true, hover_ = false, transparent_ = false;
  int32_t image_ = -2;
  wxBitmap picture_;
  int width_ = 0;
};

// The tab row's buttons right of the tabs, or the quick-access bar's.
std::vector<TabRowButton*> TabRowButtons(wxRibbonBar* bar, bool quickAccess = false) {
  std::vector<TabRowButton*> row;
  for (wxWindow* c : bar->GetChildren())
    if (auto* b = dynamic_cast<TabRowButton*>(c); b != nullptr && b->PictureOnly() == quickAccess) row.push_back(b);
  return row;
}

// wx's ribbon keeps a fixed room left of the tabs, enough for the File
// button alone; the quick-access bar needs it wider.
class RibbonBar : public SameLook<wxRibbonBar> {
 public:
  using SameLook<wxRibbonBar>::SameLook;
  int TabsLeft() const { return m_tab_margin_left; }
  void SetTabsLeft(int x) {
    if (x == m_tab_margin_left) return;
    m_tab_margin_left = x;
    RecalculateTabSizes();
    Refresh();
  }
};

// Where the File button's room ends: the quick-access bar starts there.
constexpr int kFileButtonRoom = 50;

// The quick-access bar between the File button and the tabs, its buttons in
// the model's order, and the tabs moved right of it.
void PlaceQuickAccess(wxRibbonBar* bar) {
  int tabs = 26;
  if (wxRibbonPage* page = bar->GetPage(bar->GetActivePage()); page && page->GetPosition().y > 12)
    tabs = page->GetPosition().y;
  int x = kFileButtonRoom;
  for (TabRowButton* b : TabRowButtons(bar, true)) {
    if (!b->IsShown()) continue;
    b->SetSize(x, 3, b->Width(), tabs - 5);
    b->Raise();
    x += b->Width() + 1;
  }
  if (auto* own = dynamic_cast<RibbonBar*>(bar)) own->SetTabsLeft(x == kFileButtonRoom ? kFileButtonRoom : x + 6);
}

// Right-aligned in the tab row, in the model's order, above the tabs' line.
void PlaceTabRowButtons(wxRibbonBar* bar) {
  int tabs = 26;
  if (wxRibbonPage* page = bar->GetPage(bar->GetActivePage()); page && page->GetPosition().y > 12)
    tabs = page->GetPosition().y;
  std::vector<TabRowButton*> row = TabRowButtons(bar);
  int right = bar->GetClientSize().x - 4;
  for (auto it = row.rbegin(); it != row.rend(); ++it) {
    right -= (*it)->Width();
    (*it)->SetSize(right, 3, (*it)->Width(), tabs - 5);
    (*it)->Raise();
    right -= 2;
  }
}

// Makes the buttons of the tab row (or of the quick-access bar) when the
// model's row changed and brings their states to the screen.
void SyncButtonRow(const std::vector<ui::RibbonElement>& model, wxRibbonBar* bar,
                   const std::function<ui::Ribbon*()>& kit, bool quickAccess) {
  std::vector<TabRowButton*> row = TabRowButtons(bar, quickAccess);
  bool same = row.size() == model.size();
  for (size_t i = 0; same && i < row.size(); ++i) same = row[i]->KitId() == model[i].id;
  bool place = false;
  if (!same) {
    for (TabRowButton* b : row) b->Destroy();
    row.clear();
    for (const ui::RibbonElement& e : model) row.push_back(new TabRowButton(bar, kit, e.id, quickAccess));
    place = true;
  }
  for (size_t i = 0; i < row.size(); ++i) {
    place = row[i]->IsShown() != model[i].visible || place;
    row[i]->Show(model[i].visible);
    place = row[i]->Take(model[i]) || place;
  }
  if (!place) return;
  if (quickAccess)
    PlaceQuickAccess(bar);
  else
    PlaceTabRowButtons(bar);
}

}  // namespace

// The ribbon bar above the frame body.
void WxPresenter::BuildRibbon(ui::Widget* w, Node& n, Node* pn) {
  const WindowHandle h = w->Handle();
  auto kit = [h]() { return ui::Widget::FromHandle(h); };
  const WindowRect r = w->Rect();
  const wxSize size(std::max(1, r.right - r.left), std::max(1, r.bottom - r.top));
  Node& fr = *pn;
  if (!fr.win) return;
  auto* bar = new RibbonBar(
      fr.win, wxID_ANY, wxDefaultPosition, wxDefaultSize,
      wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS | wxRIBBON_BAR_SHOW_PANEL_EXT_BUTTONS);
  bar->SetArtProvider(new LabelFittingArt());
  bar->Bind(wxEVT_SYS_COLOUR_CHANGED, [](wxSysColourChangedEvent& e) {
    e.Skip();
    RibbonLook().reset();
  });
  fr.win->GetSizer()->Insert(0, bar, 0, wxEXPAND);
  fr.ribbon = bar;
  n.win = bar;
  AddApplicationButton(bar, Guard([kit](wxMouseEvent&) {
                         auto* rib = dynamic_cast<ui::Ribbon*>(kit());
                         if (!rib) return;
                         if (rib->BackstageOpen())
                           rib->CloseBackstage();
                         else
                           rib->OpenBackstage();
                       }));
  bar->Bind(wxEVT_SIZE, [bar](wxSizeEvent& e) {
    e.Skip();
    PlaceTabRowButtons(bar);
    PlaceQuickAccess(bar);
  });
  bar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, Guard([kit, bar](wxRibbonButtonBarEvent& e) {
              if (auto* rib = dynamic_cast<ui::Ribbon*>(kit())) rib->Click(KitId(e.GetId()));
              SettleRibbonHoverLater(bar);
            }));
  bar->Bind(wxEVT_RIBBONBUTTONBAR_DROPDOWN_CLICKED, Guard([kit, bar](wxRibbonButtonBarEvent& e) {
              struct Settle {
                wxRibbonBar* bar;
                ~Settle() { SettleRibbonHoverLater(bar); }
              } settle{bar};
              auto* rib = dynamic_cast<ui::Ribbon*>(kit());
              ui::RibbonElement* el = rib ? rib->Element(KitId(e.GetId())) : nullptr;
              if (el && !el->entries.empty()) {
                // A menu of elements: each entry runs its own command.
                wxMenu menu;
                FillEntryMenu(menu, el->entries);
                menu.Bind(wxEVT_MENU, [kit](wxCommandEvent& me) {
                  if (auto* rb2 = dynamic_cast<ui::Ribbon*>(kit())) rb2->Click(KitId(me.GetId()));
                });
                e.PopupMenu(&menu);
                return;
              }
              if (!el || el->items.empty()) {
                if (rib) rib->Click(KitId(e.GetId()));
                return;
              }
              wxMenu menu;
              for (size_t i = 0; i < el->items.size(); ++i) menu.Append(static_cast<int>(1000 + i), W(el->items[i]));
              int32_t id = KitId(e.GetId());
              menu.Bind(wxEVT_MENU, [kit, id](wxCommandEvent& me) {
                if (auto* rb2 = dynamic_cast<ui::Ribbon*>(kit())) rb2->Select(id, me.GetId() - 1000);
              });
              e.PopupMenu(&menu);
            }));
  // The pointer resting on a palette entry (or leaving the palette).
  bar->Bind(wxEVT_RIBBONGALLERY_HOVER_CHANGED, Guard([kit](wxRibbonGalleryEvent& e) {
              auto* rib = dynamic_cast<ui::Ribbon*>(kit());
              if (!rib || !e.GetGallery()) return;
              const int32_t index = e.GetGalleryItem() ? static_cast<int32_t>(reinterpret_cast<intptr_t>(
                                                             e.GetGallery()->GetItemClientData(e.GetGalleryItem())))
                                                       : -1;
              rib->Highlight(KitId(e.GetGallery()->GetId()), index);
            }));
  // Every click on an entry, the selected one included (a layer icon
  // clicked again switches its layer back).
  // The entry's command runs once the gallery is done with the click: a
  // command that runs a dialog (a review text) must not run it inside the
  // gallery's mouse handling, where the dialog was left unpainted and
  // without the keyboard.
  bar->Bind(wxEVT_RIBBONGALLERY_CLICKED, Guard([kit, bar](wxRibbonGalleryEvent& e) {
              auto* rib = dynamic_cast<ui::Ribbon*>(kit());
              if (!rib || !e.GetGallery() || !e.GetGalleryItem()) return;
              auto index = static_cast<int32_t>(
                  reinterpret_cast<intptr_t>(e.GetGallery()->GetItemClientData(e.GetGalleryItem())));
              const int32_t id = KitId(e.GetGallery()->GetId());
              bar->CallAfter([kit, id, index, bar] {
                if (auto* later = dynamic_cast<ui::Ribbon*>(kit())) later->Select(id, index);
                SettleRibbonHoverLater(bar);
              });
            }));
  // A palette's extension button opens the palette's own menu (the layer
  // palettes' "Views" entry).
  bar->Bind(wxEVT_BUTTON, Guard([kit, bar](wxCommandEvent& e) {
              auto* gallery = dynamic_cast<wxRibbonGallery*>(e.GetEventObject());
              auto* rib = dynamic_cast<ui::Ribbon*>(kit());
              if (!gallery || !rib) {
                e.Skip();
                return;
              }
              ui::RibbonElement* own = rib->ElementIn(CategoryOf(*rib, gallery), KitId(gallery->GetId()));
              if (own == nullptr || own->entries.empty()) return;
              wxMenu menu;
              FillEntryMenu(menu, own->entries);
              menu.Bind(wxEVT_MENU, [kit](wxCommandEvent& me) {
                if (auto* rb2 = dynamic_cast<ui::Ribbon*>(kit())) rb2->Click(KitId(me.GetId()));
              });
              gallery->PopupMenu(&menu);
              SettleRibbonHoverLater(bar);
            }));
  bar->Bind(wxEVT_RIBBONBAR_PAGE_CHANGED, Guard([kit](wxRibbonBarEvent& e) {
              auto* rib = dynamic_cast<ui::Ribbon*>(kit());
              if (!rib || !e.GetPage()) return;
              const int32_t category = CategoryOf(*rib, e.GetPage());
              if (category >= 0 && category != rib->ActiveCategory()) rib->SetActiveCategory(category);
            }));
}

// A status element with a picture shows it centred in its field; the
// picture's window is named after the field it sits in.
constexpr char kStatusPicture[] = "status-picture-";

void PlaceStatusPictures(wxStatusBar* sb) {
  for (wxWindow* child : sb->GetChildren()) {
    const std::string name = U(child->GetName());
    if (name.rfind(kStatusPicture, 0) != 0) continue;
    wxRect field;
    if (!sb->GetFieldRect(std::atoi(name.c_str() + sizeof kStatusPicture - 1), field)) continue;
    const wxSize size = child->GetSize();
    child->Move(field.x + (field.width - size.x) / 2, field.y + (field.height - size.y) / 2);
  }
}

// GTK's status bar repaints a field whose text changed through a region of
// the field's rectangle less its borders. Before the frame first lays the bar
// out it is a pixel or two high, that rectangle has a negative height, and
// cairo reports an invalid rectangle on stderr; such a field is not on the
// screen, and the whole bar is painted once it has its size.
class FieldStatusBar : public wxStatusBar {
 public:
  using wxStatusBar::wxStatusBar;

 protected:
  void DoUpdateStatusText(int number) override {
    wxRect field;
    if (GetFieldRect(number, field) && field.width > 0 && field.height > 0) wxStatusBar::DoUpdateStatusText(number);
  }
};

// The frame's status bar; a click names the element under it.
void WxPresenter::BuildStatusBar(ui::Widget* w, Node& n, Node* pn) {
  const WindowHandle h = w->Handle();
  auto kit = [h]() { return ui::Widget::FromHandle(h); };
  auto* f = dynamic_cast<wxFrame*>(pn->win);
  if (!f) return;
  wxStatusBar* sb = new FieldStatusBar(f, wxID_ANY, wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP);
  f->SetStatusBar(sb);
  n.win = sb;
  // The fields move when the frame is resized; their pictures move with them.
  sb->Bind(wxEVT_SIZE, [sb](wxSizeEvent& e) {
    PlaceStatusPictures(sb);
    e.Skip();
  });
  sb->Bind(wxEVT_LEFT_UP, Guard([kit, sb](wxMouseEvent& e) {
             auto* bar = dynamic_cast<ui::StatusBar*>(kit());
             if (!bar) return;
             for (int i = 0; i < sb->GetFieldsCount(); ++i) {
               wxRect fr;
               if (sb->GetFieldRect(i, fr) && fr.Contains(e.GetPosition()) && i < bar->Count()) {
                 std::string v = bar->Prop("element." + I(i));
                 // The element's command may read the keys held (the layer
                 // element steps back with Ctrl or Shift).
                 uint32_t keys = 0;
                 if (e.ControlDown()) keys |= ui::kModControl;
                 if (e.ShiftDown()) keys |= ui::kModShift;
                 if (e.AltDown()) keys |= ui::kModAlt;
                 bar->Click(std::atoi(v.c_str()), keys);
                 return;
               }
             }
           }));
}

// Title, place, visibility, cursor and modality of a top-level window.
void WxPresenter::ApplyTopLevel(ui::Widget* w, Node& n) {
  Impl& m = *impl_;
  wxWindow* win = n.win;
  const bool visible = w->Visible();
  if (win->GetLabel() != W(w->Text())) win->SetLabel(W(w->Text()));
  WindowRect r = w->Rect();
  const bool maximized = w->Prop("show") == "maximized" && !plat::MonitorRects().empty();
  if (maximized) r = plat::MonitorRects()[0];
  if (r.right > r.left && r.bottom > r.top && (n.cls == "MainFrame" || maximized)) {
    wxRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (win->GetRect() != want) win->SetSize(want);
  } else if (r.right > r.left && r.bottom > r.top) {
    // A dialog's rectangle is the area its controls are laid out in: under
    // a window manager the title bar and borders come around it. Sized as
    // a whole window, the frame took its decorations out of that area and
    // the row of OK and Cancel lay below the window's edge.
    const wxSize client(r.right - r.left, r.bottom - r.top);
    if (win->GetClientSize() != client) win->SetClientSize(client);
    const wxPoint frame = FrameOrigin(r);
    if (win->GetPosition() != frame) win->Move(frame);
  }
  // Whether it takes input is the modal rule's (ApplyModalInput, at the
  // end of the sync).
  // A dialog shown while the main window that owns it is still on its way
  // to the screen waits for it: mapped first, the window manager stacked
  // the main window over it when that came, and the tip of the day lay
  // hidden behind it. Only until the main window first shows: a minimised
  // one later holds nothing back.
  bool show = visible;
  if (visible && !win->IsShown() && n.cls != "MainFrame" && !m.mainOnScreen) {
    wxWindow* owner = win->GetParent();
    if (owner != nullptr && owner->IsShown()) {
      if (OnScreen(owner)) {
        m.mainOnScreen = true;
      } else {
        show = false;
        m.heldTops.insert(w->Handle());
      }
    }
  }
  if (show && !win->IsShown()) {
    n.mappedAt = {};
    // The place goes to GTK before the map, so the window manager puts the
    // window there at once. wx passes a place to GTK only when it changes,
    // and a dialog made at its place never did: the window mapped at the
    // screen's origin, the window manager put it by its own rule (centred
    // on the main window), and the move to the kit's place came after the
    // map, carrying along the pixels of the board the window first lay on.
    if (n.cls != "MainFrame" && !maximized && r.right > r.left && GTK_IS_WINDOW(win->GetHandle())) {
      const wxPoint frame = FrameOrigin(r);
      gtk_window_move(GTK_WINDOW(win->GetHandle()), frame.x, frame.y);
    }
  }
  // A window that goes off the screen lets go of the mouse first (GTK
  // would leave its grab on a window nobody sees).
  if (!show) ReleaseCaptureIn(win);
  ApplyModalDialog(w, n, show);
  if (win->IsShown() != show) win->Show(show);
  m.placeTops = true;
  if (w->Prop("waitcursor") == "1")
    win->SetCursor(wxCursor(wxCURSOR_WAIT));
  else
    win->SetCursor(wxNullCursor);
  // A caption flash asked for: the window manager marks the window (GTK's
  // urgency hint) until it is activated. Set on GTK's window directly:
  // wx's RequestUserAttention yields to the event loop, in the middle of
  // this sync.
  if (auto* top = dynamic_cast<wxTopLevelWindow*>(win); top != nullptr && GTK_IS_WINDOW(top->GetHandle())) {
    GtkWindow* gtkTop = GTK_WINDOW(top->GetHandle());
    if (const int32_t flashes = w->FlashCount(); flashes > n.flashesShown) {
      n.flashesShown = flashes;
      if (visible && !top->IsActive()) gtk_window_set_urgency_hint(gtkTop, TRUE);
    } else if (top->IsActive() && gtk_window_get_urgency_hint(gtkTop)) {
      gtk_window_set_urgency_hint(gtkTop, FALSE);
    }
  }
}

namespace {

// The bar's own buttons around the tabs, after the pages were laid out.
void PlaceBarButtons(wxRibbonBar* bar) {
  if (wxWindow* button = bar->FindWindow(kApplicationButton)) {
    button->Raise();
    PlaceApplicationButton(bar, button);
  }
  PlaceTabRowButtons(bar);
  PlaceQuickAccess(bar);
}

}  // namespace

// The ribbon's pages when its structure changed, then element states and the backstage.
void WxPresenter::ApplyRibbon(ui::Widget* w, Node& n) {
  Impl& m = *impl_;
  wxWindow* win = n.win;
  const bool visible = w->Visible();
  auto* r = dynamic_cast<ui::Ribbon*>(w);
  auto* bar = dynamic_cast<wxRibbonBar*>(win);
  if (!r || !bar) return;
  std::string sig = RibbonSignature(*r);
  if (sig != n.signature) {
    n.signature = sig;
    n.paletteVersions.clear();
    ++n.builds;
    BuildRibbonPages(*r, bar);
    PlaceBarButtons(bar);
  }
  const WindowHandle h = w->Handle();
  const auto kit = [h]() { return dynamic_cast<ui::Ribbon*>(ui::Widget::FromHandle(h)); };
  SyncButtonRow(r->TabRowElements(), bar, kit, false);
  SyncButtonRow(r->QuickAccessElements(), bar, kit, true);
  // States of the elements, and the active page.
  bool relayout = false;
  wxWindowList stack = bar->GetChildren();
  while (!stack.empty()) {
    wxWindow* child = stack.front();
    stack.pop_front();
    for (wxWindow* g : child->GetChildren()) stack.push_back(g);
    if (auto* bb = dynamic_cast<wxRibbonButtonBar*>(child)) {
      const int32_t category = CategoryOf(*r, bb);
      for (size_t i = 0; i < bb->GetButtonCount(); ++i) {
        wxRibbonButtonBarButtonBase* item = bb->GetItem(i);
        int id = bb->GetItemId(item);
        // The page's own element: an id may stand in several categories
        // as different kinds (Measure is a menu button on Home and a check
        // button on Report, whose tick the first one found never set).
        ui::RibbonElement* e = r->ElementIn(category, KitId(id));
        if (e == nullptr) e = r->Element(KitId(id));
        if (e != nullptr) {
          bb->EnableButton(id, e->enabled);
          if (e->kind == ui::ElementKind::Check) bb->ToggleButton(id, e->checked != 0);
        }
        // A picture telling a new state: the same size, so no new layout.
        if (ui::RibbonElement* own = r->ElementIn(category, KitId(id));
            own != nullptr && own->image != ShownImage(*bb, item)) {
          bb->SetButtonIcon(id, CommandBitmap(own->id, own->text, 32, own->image), SmallButtonBitmap(*own));
          SetShownImage(*bb, item, own->image);
        }
      }
    } else if (auto* gallery = dynamic_cast<wxRibbonGallery*>(child)) {
      ui::RibbonElement* own = r->ElementIn(CategoryOf(*r, gallery), KitId(gallery->GetId()));
      if (own != nullptr && own->kind == ui::ElementKind::Palette) {
        // New pictures of as many entries are swapped in place; other
        // entries fill the gallery again, and the pages are laid out anew
        // (a gallery takes its size from its first picture).
        auto [at, fresh] = n.paletteVersions.emplace(gallery, own->picturesVersion);
        if (!fresh && (at->second != own->picturesVersion || gallery->GetCount() != own->items.size())) {
          at->second = own->picturesVersion;
          relayout = relayout || gallery->GetCount() != own->items.size();
          gallery->Clear();
          AppendPalettePictures(gallery, *own);
          gallery->Realize();
          gallery->Refresh();
        }
      }
      if (ui::RibbonElement* e = own != nullptr ? own : r->Element(KitId(gallery->GetId()))) {
        if (e->selected >= 0 && static_cast<unsigned>(e->selected) < gallery->GetCount())
          gallery->SetSelection(gallery->GetItem(static_cast<unsigned>(e->selected)));
        gallery->Enable(e->enabled);
      }
    }
  }
  if (relayout) {
    bar->Realize();
    PlaceBarButtons(bar);
  }
  if (r->ActiveCategory() >= 0) {
    for (size_t p = 0; p < bar->GetPageCount(); ++p)
      if (CategoryOf(*r, bar->GetPage(static_cast<int>(p))) == r->ActiveCategory() &&
          bar->GetActivePage() != static_cast<int>(p))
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

void WxPresenter::ApplyStatusBar(ui::Widget* w, Node& n) {
  wxWindow* win = n.win;
  const bool visible = w->Visible();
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
    // An element with a picture shows the picture, greyed while disabled,
    // and no text: its text is only its command's label.
    const size_t comma = v.find(',', v.find(',') + 1);
    const int32_t image = comma == std::string::npos ? -1 : std::atoi(v.c_str() + comma + 1);
    if (image < 0) continue;
    texts[static_cast<size_t>(i)].clear();
    const wxString name = W(kStatusPicture + I(i));
    wxWindow* picture = sb->FindWindow(name);
    if (picture == nullptr) {
      const wxBitmap bitmap = CommandBitmap(id, bar->Prop("label." + I(id)), 16);
      picture = new wxStaticBitmap(sb, wxID_ANY, bitmap, wxDefaultPosition, bitmap.GetSize());
      picture->SetName(name);
      picture->SetToolTip(W(bar->Prop("label." + I(id))));
      picture->Bind(wxEVT_LEFT_UP, Guard([h = w->Handle(), id](wxMouseEvent&) {
                      if (auto* kit = dynamic_cast<ui::StatusBar*>(ui::Widget::FromHandle(h))) kit->Click(id);
                    }));
    }
    picture->Enable(bar->ElementEnabled(id));
  }
  if (sb->GetFieldsCount() != count) sb->SetFieldsCount(count);
  sb->SetStatusWidths(count, widths.data());
  PlaceStatusPictures(sb);
  for (int i = 0; i < count; ++i)
    if (U(sb->GetStatusText(i)) != texts[static_cast<size_t>(i)])
      sb->SetStatusText(W(texts[static_cast<size_t>(i)]), i);
  sb->Show(visible);
  return;
}

int64_t WxPresenter::RibbonBuilds(WindowHandle ribbon) const {
  auto it = impl_->nodes.find(ribbon);
  return it == impl_->nodes.end() ? 0 : it->second.builds;
}

}  // namespace qeLibrary::gui
