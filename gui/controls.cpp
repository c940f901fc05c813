// Dialog controls: buttons, edits, lists, combos, spins, sliders, tabs and
// the other kit controls as wx controls placed by the model's rectangles.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <wx/imaglist.h>
#include <wx/dcmemory.h>
#include <wx/mstream.h>
#include <wx/settings.h>

#include "gui/presenter_internal.h"
#include "platform/resources.h"

namespace qeLibrary::gui {

namespace {

// A style sheet of our own, made once per rule by the caller, and given to a
// widget over the theme's.
GtkCssProvider* StyleSheet(const char* rules) {
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, rules, -1, nullptr);
  return css;
}

void Restyle(GtkWidget* widget, GtkCssProvider* css) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// A list box narrower than its longest entry: GTK gives the shown entry's
// text a negative width and draws none at all ("Snap Direction" showed
// blank for "Any" because "Orthogonal / Diagonal" is wider than the box).
// Texts that do not fit end in an ellipsis instead.
void EllipsizeComboTexts(wxWindow* combo) {
  GtkWidget* widget = combo->GetHandle();
  if (widget == nullptr || !GTK_IS_CELL_LAYOUT(widget)) return;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
  for (GList* c = cells; c != nullptr; c = c->next)
    if (GTK_IS_CELL_RENDERER_TEXT(c->data)) g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
  g_list_free(cells);
}

// A list box as high as the dialog makes it (about 22 pixels): the theme's
// padding above and below left less than a line of the desktop font, and
// the entry's text sat low with its descenders cut ("Allegro Pan", "Pre
// Page" in the hotkey options). Such boxes draw with no vertical padding,
// so the line sits in the middle of the box.
void FitComboHeight(wxWindow* combo) {
  static GtkCssProvider* const tight =
      StyleSheet("button, entry { padding-top: 0; padding-bottom: 0; min-height: 0; transition: none; }");
  GtkWidget* widget = combo->GetHandle();
  if (widget == nullptr) return;
  // The box itself and its inner button or entry, where the padding is.
  std::vector<GtkWidget*> todo{widget};
  while (!todo.empty()) {
    GtkWidget* w = todo.back();
    todo.pop_back();
    Restyle(w, tight);
    // (the button is an internal child: only forall reaches it)
    if (GTK_IS_CONTAINER(w))
      gtk_container_forall(
          GTK_CONTAINER(w), [](GtkWidget* child, gpointer list) { static_cast<std::vector<GtkWidget*>*>(list)->push_back(child); },
          &todo);
  }
}

// An icon button keeps the small square its dialog gives it (20 to 24
// pixels). The theme's button padding alone is wider than that and pushed
// the picture out of sight, so such buttons draw with no padding (and no
// padding animation, which would show them clipped for a moment).
// The same goes for a menu button showing only its arrow.
void FitPictureButton(wxButton* b) {
  static GtkCssProvider* const tight =
      StyleSheet("button { padding: 0; min-width: 0; min-height: 0; transition: none; }");
  if (GtkWidget* widget = b->GetHandle()) Restyle(widget, tight);
}

// A combo entry's picture for its image number: the kit's image lists are
// the program's own resources, so each number gets a hue of its own.
wxBitmap ItemSwatch(int32_t image, int size) {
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

// The kit's tabs that the notebook lists, in order: every tab but those the
// program hid ("tab.N.visible" set to 0).
std::vector<int32_t> ShownTabs(const ui::TabControl& k) {
  std::vector<int32_t> shown;
  for (int32_t i = 0; i < k.Count(); ++i)
    if (k.Prop("tab." + I(i) + ".visible") != "0") shown.push_back(i);
  return shown;
}

// A notebook's own page: an empty panel that only gives GTK a child to
// switch, since the kit's pages of a tab control are sibling windows laid
// over the notebook's page area. GTK paints the siblings over the panel,
// but a window raises when it maps, and the input window on top takes the
// clicks: with the tab chosen by the program after its page was shown (a
// report opening its tab), every click on that page went to the empty
// panel. So the panel goes below its siblings whenever it maps.
//
// Nor does it ever take the keyboard: wx gives the new page the focus at
// every change of tab, also one the program makes, and the empty panel
// took it from the view (or from wherever it was) unseen by the kit; the
// box that came next found GTK and wx disagreeing on the focus ("lost
// focus even though it didn't have it" on stderr).
class NotebookPage : public wxPanel {
 public:
  explicit NotebookPage(wxNotebook* nb) : wxPanel(nb) {
    if (GtkWidget* widget = GetHandle()) gtk_widget_set_can_focus(widget, FALSE);
  }
  bool AcceptsFocus() const override { return false; }
  void SetFocus() override {}
};

wxPanel* NotebookPagePanel(wxNotebook* nb) {
  auto* panel = new NotebookPage(nb);
  auto lower = +[](GtkWidget* widget, gpointer) {
    if (GdkWindow* gdk = gtk_widget_get_window(widget); gdk && gtk_widget_get_has_window(widget)) gdk_window_lower(gdk);
  };
  g_signal_connect_after(panel->GetHandle(), "map", G_CALLBACK(lower), nullptr);
  return panel;
}


// The pictures of a kit image strip: a PNG resource cut into square pieces
// left to right (none when the resource is missing).
std::vector<wxBitmap> StripPieces(int32_t resource, int32_t size) {
  std::vector<wxBitmap> pieces;
  std::string_view bytes;
  if (size <= 0 || !plat::FindResource(static_cast<uint16_t>(resource), "PNG", bytes)) return pieces;
  wxMemoryInputStream in(bytes.data(), bytes.size());
  wxImage img(in, wxBITMAP_TYPE_PNG);
  if (!img.IsOk()) return pieces;
  for (int x = 0; x + size <= img.GetWidth(); x += size)
    pieces.emplace_back(img.GetSubImage(wxRect(x, 0, size, std::min(size, img.GetHeight()))));
  return pieces;
}

// The close button on a notebook's tab, packed into the tab label box wx
// made (its picture and title stay wx's); made once per tab when `make`,
// else only found.
GtkWidget* TabCloseButton(wxNotebook* nb, size_t page, WindowHandle h, bool make) {
  GtkWidget* book = nb->GetHandle();
  wxWindow* child = nb->GetPage(page);
  if (book == nullptr || !GTK_IS_NOTEBOOK(book) || child == nullptr || child->GetHandle() == nullptr) return nullptr;
  GtkWidget* label = gtk_notebook_get_tab_label(GTK_NOTEBOOK(book), child->GetHandle());
  if (label == nullptr || !GTK_IS_BOX(label)) return nullptr;
  if (auto* made = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(label), "kit-close"))) return made;
  if (!make) return nullptr;
  GtkWidget* button = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_focus_on_click(button, FALSE);
  gtk_widget_set_tooltip_text(button, "Close");
  static GtkCssProvider* const tight = StyleSheet("button { padding: 0; min-width: 0; min-height: 0; }");
  Restyle(button, tight);
  gtk_box_pack_end(GTK_BOX(label), button, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(label), "kit-close", button);
  // Only the active tab shows it, so a click closes the active tab.
  g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer handle) {
                     auto* k = dynamic_cast<ui::TabControl*>(
                         ui::Widget::FromHandle(static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(handle))));
                     if (k) k->CloseTab(k->CurSel());
                     wxWakeUpIdle();
                   }),
                   reinterpret_cast<gpointer>(static_cast<uintptr_t>(h)));
  return button;
}

// A static that shows a colour (a palette's swatch, a rule line): a window
// of its own that fills itself with the colour, edged as the model asks,
// and hands the left button's presses and double clicks to the kit. GTK's
// label, which showed it before, has no window for the pointer: a click on
// a swatch of the net colour palette reached nothing.
class SwatchWindow : public wxWindow {
 public:
  SwatchWindow(wxWindow* parent, const wxPoint& pos, const wxSize& size)
      : wxWindow(parent, wxID_ANY, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      const wxSize s = GetClientSize();
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(colour_));
      dc.DrawRectangle(0, 0, s.x, s.y);
      if (!sunken_ || s.x < 4 || s.y < 4) return;
      // A sunken edge: shade above and left, light below and right.
      const auto line = [&dc](const wxColour& c, int x0, int y0, int x1, int y1) {
        dc.SetPen(wxPen(c));
        dc.DrawLine(x0, y0, x1, y1);
      };
      line(wxColour(160, 160, 160), 0, 0, s.x - 1, 0);
      line(wxColour(160, 160, 160), 0, 0, 0, s.y - 1);
      line(wxColour(105, 105, 105), 1, 1, s.x - 2, 1);
      line(wxColour(105, 105, 105), 1, 1, 1, s.y - 2);
      line(wxColour(255, 255, 255), 0, s.y - 1, s.x, s.y - 1);
      line(wxColour(255, 255, 255), s.x - 1, 0, s.x - 1, s.y);
      line(wxColour(227, 227, 227), 1, s.y - 2, s.x - 1, s.y - 2);
      line(wxColour(227, 227, 227), s.x - 2, 1, s.x - 2, s.y - 1);
    });
  }
  void Take(const wxColour& colour, bool sunken) {
    if (colour == colour_ && sunken == sunken_) return;
    colour_ = colour;
    sunken_ = sunken;
    Refresh();
  }

 private:
  wxColour colour_ = *wxWHITE;
  bool sunken_ = false;
};

}  // namespace

// The wx control of a kit control, placed by the model's rectangle.
void WxPresenter::BuildControl(ui::Widget* w, Node& n, wxWindow* parent) {
  const WindowHandle h = w->Handle();
  auto guard = [this, h](auto fn) {
    return Guard([this, h, fn](auto& event) {
      fn(event);
      impl_->dirty.insert(h);  // a refused change shows the model's state again
    });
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
      const bool iconOnly = w->Text().empty() && !w->Prop("image").empty();
      auto* b = new wxButton(parent, wxID_ANY, W(w->Text()), pos, size);
      if (button->GetLook() == ui::Button::Look::Default) b->SetDefault();
      // An icon button: its picture from the theme, else the initials of
      // its tip, so that it never shows blank.
      if (iconOnly) {
        const int32_t image = std::atoi(w->Prop("image").c_str());
        const char* icon = BitmapIconName(image);
        wxBitmap picture = DrawnPicture(image, 16);
        if (!picture.IsOk() && icon != nullptr) picture = ThemeIcon(icon, 16);
        if (!picture.IsOk()) picture = TextPicture(w->Prop("tip").empty() ? "?" : w->Prop("tip"), 16);
        b->SetBitmap(picture);
        FitPictureButton(b);
        if (!w->Prop("tip").empty()) b->SetToolTip(W(w->Prop("tip")));
      } else if (!w->Prop("image").empty()) {
        // A captioned button shows a picture of the theme above its caption
        // when asked to, or when it is tall enough for one (a button one
        // line high keeps the room for its caption).
        const bool above = w->Prop("image.above") == "1";
        const char* icon = above || size.y >= 60 ? BitmapIconName(std::atoi(w->Prop("image").c_str())) : nullptr;
        wxBitmap picture = icon ? ThemeIcon(icon, above ? 24 : 32) : wxBitmap();
        if (picture.IsOk()) b->SetBitmap(picture, wxTOP);
      } else if (w->Text().empty() && w->Prop("dropdown") == "1") {
        b->SetBitmap(MenuArrowBitmap(16));  // a menu button without a caption shows its arrow
        FitPictureButton(b);
      }
      if (const std::string face = w->Prop("face"); face.size() == 7) b->SetBackgroundColour(wxColour(W(face)));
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
    // Enter and Esc in a one-line field reach the kit's dialog first (a
    // search box searches on Enter); what the kit leaves goes on as usual.
    if (!edit->GetStyle().multiLine)
      t->Bind(wxEVT_KEY_DOWN, guard([kit, h](wxKeyEvent& e) {
                const int code = e.GetKeyCode();
                if (code != WXK_RETURN && code != WXK_NUMPAD_ENTER && code != WXK_ESCAPE) {
                  e.Skip();
                  return;
                }
                if (ui::Widget* k = kit(); k != nullptr && !k->HasFocus()) k->SetFocus();
                ui::InputEvent in;
                in.kind = ui::InputEvent::Kind::KeyDown;
                in.key = code == WXK_ESCAPE ? ui::kKeyEscape : ui::kKeyReturn;
                in.modifiers = Modifiers(e);
                if (!ui::DeliverInput(h, in)) e.Skip();
              }));
    win = t;
  } else if (auto* combo = dynamic_cast<ui::ComboBox*>(w)) {
    auto* cb = new wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, pos, size, 0, nullptr,
                                    combo->Editable() ? 0 : wxCB_READONLY);
    EllipsizeComboTexts(cb);
    FitComboHeight(cb);
    cb->Bind(wxEVT_COMBOBOX, guard([kit, cb](wxCommandEvent&) {
               if (auto* k = dynamic_cast<ui::ComboBox*>(kit())) k->Pick(cb->GetSelection());
             }));
    if (combo->Editable())
      cb->Bind(wxEVT_TEXT, guard([kit, cb](wxCommandEvent&) {
                 auto* k = dynamic_cast<ui::ComboBox*>(kit());
                 const std::string value = U(cb->GetValue());
                 if (!k || value == k->Value()) return;
                 // An entry chosen from the list writes its text too: that
                 // is the choice's own event, not typing.
                 const int chosen = cb->GetSelection();
                 if (chosen != wxNOT_FOUND && U(cb->GetString(static_cast<unsigned>(chosen))) == value)
                   k->SetValue(value);
                 else
                   k->Type(value);
               }));
    // An editable box reports leaving it: what was typed is taken then.
    if (combo->Editable())
      cb->Bind(wxEVT_KILL_FOCUS, guard([h](wxFocusEvent& e) {
                 e.Skip();
                 ui::InputEvent in;
                 in.kind = ui::InputEvent::Kind::FocusOut;
                 ui::DeliverInput(h, in);
               }));
    win = cb;
  } else if (dynamic_cast<ui::ListBox*>(w) && w->Prop("ownerdraw") == "1") {
    win = MakeOwnerList(h, parent, pos, size);
    win->Bind(wxEVT_LISTBOX, guard([kit](wxCommandEvent& e) {
                if (auto* k = dynamic_cast<ui::ListBox*>(kit())) k->Pick(e.GetSelection());
              }));
    win->Bind(wxEVT_RIGHT_DOWN, guard([h](wxMouseEvent& e) {
                ui::InputEvent in;
                in.kind = ui::InputEvent::Kind::ButtonDown;
                in.button = ui::InputEvent::Button::Right;
                in.x = e.GetX();
                in.y = e.GetY();
                in.modifiers = Modifiers(e);
                DeliverPointer(h, in, e);
              }));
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
  } else if (w->Prop("hotspot") == "1") {
    win = MakeHotSpotPicture(h, parent, pos, size);
  } else if (dynamic_cast<ui::Static*>(w) && w->Prop("swatch").size() == 7) {
    auto* swatch = new SwatchWindow(parent, pos, size);
    const auto press = guard([h](wxMouseEvent& e) {
      ui::InputEvent in;
      in.kind = e.GetEventType() == wxEVT_LEFT_DCLICK ? ui::InputEvent::Kind::DoubleClick
                                                      : ui::InputEvent::Kind::ButtonDown;
      in.button = ui::InputEvent::Button::Left;
      in.x = e.GetX();
      in.y = e.GetY();
      in.modifiers = Modifiers(e);
      if (!ui::DeliverInput(h, in)) e.Skip();
    });
    swatch->Bind(wxEVT_LEFT_DOWN, press);
    swatch->Bind(wxEVT_LEFT_DCLICK, press);
    win = swatch;
  } else if (dynamic_cast<ui::Static*>(w)) {
    const std::string bitmap = w->Prop("bitmap");
    const char* icon = bitmap.empty() ? nullptr : BitmapIconName(std::atoi(bitmap.c_str()));
    wxBitmap picture = icon ? ThemeIcon(icon, std::max(16, std::min(size.x, size.y))) : wxBitmap();
    if (picture.IsOk())
      win = new wxStaticBitmap(parent, wxID_ANY, picture, pos, size);
    else
      win = new wxStaticText(parent, wxID_ANY, W(w->Text()), pos, size,
                             wxST_NO_AUTORESIZE | (w->Prop("align") == "centre" ? wxALIGN_CENTRE_HORIZONTAL : 0));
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
               const std::vector<int32_t> shown = k ? ShownTabs(*k) : std::vector<int32_t>{};
               const int at = e.GetSelection();
               if (k && at >= 0 && at < static_cast<int>(shown.size()) && shown[at] != k->CurSel()) k->Pick(shown[at]);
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
    // A right click on an entry reaches the kit's tree as a press of the
    // right button over that entry's row, where the kit lays its rows out
    // (its owner opens the entry's menu there); wx alone opened nothing.
    tc->Bind(wxEVT_TREE_ITEM_RIGHT_CLICK, guard([this, h](wxTreeEvent& e) {
               auto* k = dynamic_cast<ui::TreeView*>(ui::Widget::FromHandle(h));
               auto it = impl_->nodes.find(h);
               if (!k || it == impl_->nodes.end() || !e.GetItem().IsOk()) return;
               ui::TreeItem item = 0;
               for (auto& [kitItem, id] : it->second.treeItems)
                 if (id == e.GetItem()) item = kitItem;
               const std::vector<ui::TreeItem> rows = k->VisibleItems();
               const auto at = std::find(rows.begin(), rows.end(), item);
               if (item == 0 || at == rows.end()) return;
               ui::InputEvent in;
               in.kind = ui::InputEvent::Kind::ButtonDown;
               in.button = ui::InputEvent::Button::Right;
               in.modifiers = (wxGetKeyState(WXK_CONTROL) ? ui::kModControl : 0u) |
                              (wxGetKeyState(WXK_SHIFT) ? ui::kModShift : 0u);
               int32_t depth = 0;
               for (ui::TreeItem p = k->ParentOf(item); p; p = k->ParentOf(p)) ++depth;
               in.x = (depth + 1) * ui::TreeView::kIndent + 2;
               in.y = static_cast<int32_t>(at - rows.begin()) * k->RowHeight() + k->RowHeight() / 2;
               DeliverFromPointer(h, in);
             }));
    tc->Bind(wxEVT_DROP_FILES, guard([h](wxDropFilesEvent& e) {
               auto* k = dynamic_cast<ui::TreeView*>(ui::Widget::FromHandle(h));
               if (!k) return;
               std::vector<std::string> paths;
               for (int i = 0; i < e.GetNumberOfFiles(); ++i) paths.push_back(U(e.GetFiles()[i]));
               k->DropFiles(paths);
             }));
    win = tc;
  } else if (dynamic_cast<ui::Grid*>(w)) {
    win = BuildGrid(w, n, parent, pos, size);
  } else if (dynamic_cast<ui::PropertyList*>(w)) {
    auto* pg = new KitPropertyGrid(parent, wxID_ANY, pos, size, wxPG_SPLITTER_AUTO_CENTER | wxPG_BOLD_MODIFIED);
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
               } else if (k->Kind(id) == ui::PropertyKind::Colour && v == "Other...") {
                 // The chooser runs after wx finished with the event.
                 wxTheApp->CallAfter([kit, id] {
                   if (auto* list = dynamic_cast<ui::PropertyList*>(kit())) list->ChooseOtherColour(id);
                 });
                 return;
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
  // A control the model gives no area yet waits hidden for one (Apply
  // shows it once it has): made shown at a size of one pixel, GTK laid it
  // out in that pixel whenever the frame was drawn before the next sync
  // (a list's scroll bars and a tab row of negative size, each a warning
  // on stderr).
  if (win != nullptr && (r.right <= r.left || r.bottom <= r.top)) win->Hide();
  n.win = win;
}

// The theme's own answer: a GTK widget of the control's kind holding the
// text, asked for its natural width and thrown away (remembered per kind
// and text). A grid's title is measured in the grid's title font, with
// wx's margins; a tree's entry is its text with the room before it at the
// top level.
int32_t WxPresenter::FitWidth(const ui::Widget& control, const std::string& text) {
  enum Kind { kLabel, kCheck, kRadio, kButton, kTitle, kTreeEntry };
  const Kind kind = dynamic_cast<const ui::CheckBox*>(&control)      ? kCheck
                    : dynamic_cast<const ui::RadioButton*>(&control) ? kRadio
                    : dynamic_cast<const ui::Button*>(&control)      ? kButton
                    : dynamic_cast<const ui::Grid*>(&control)        ? kTitle
                    : dynamic_cast<const ui::TreeView*>(&control)    ? kTreeEntry
                                                                     : kLabel;
  static std::map<std::pair<int, std::string>, int32_t> known;
  const auto key = std::make_pair(static_cast<int>(kind), text);
  if (auto it = known.find(key); it != known.end()) return it->second;
  int32_t width = 0;
  if (kind == kTitle) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);  // wxGrid's title font
    wxBitmap scratch(8, 8);
    wxMemoryDC dc(scratch);
    dc.SetFont(font);
    constexpr int kMargins = 2 * 3;  // wx draws a title two pixels in from each side
    width = dc.GetTextExtent(W(text)).GetWidth() + kMargins;
  } else {
    const char* label = text.c_str();
    GtkWidget* probe = kind == kCheck    ? gtk_check_button_new_with_label(label)
                       : kind == kRadio  ? gtk_radio_button_new_with_label(nullptr, label)
                       : kind == kButton ? gtk_button_new_with_label(label)
                                         : gtk_label_new(label);
    g_object_ref_sink(probe);
    gtk_widget_show_all(probe);  // GTK asks no size of a hidden widget
    int natural = 0;
    gtk_widget_get_preferred_width(probe, nullptr, &natural);
    gtk_widget_destroy(probe);
    g_object_unref(probe);
    width = natural;
    // A top-level tree entry: wx's room for the expanders, its picture and
    // the margins around its text.
    if (kind == kTreeEntry) width += 18 + 16 + 22;
  }
  known.emplace(key, width);
  return width;
}

namespace {

// GTK selects the whole text of a one-line field whenever it is given the
// keyboard, and wx gives it again each time its window is activated: the
// key-in box opened with its first letter selected, and the next letter
// typed replaced it. A selection the model asked for stays over that,
// until the field's text changes by typing (from < 0: none asked for).
constexpr char kAskedSelection[] = "norvane-asked-selection";

void SelectAskedAfterGrab(GtkWidget* w, gpointer) {
  const auto packed = reinterpret_cast<intptr_t>(g_object_get_data(G_OBJECT(w), kAskedSelection));
  if (packed <= 0) return;
  const int start = static_cast<int>((packed >> 16) - 1);
  const int end = static_cast<int>((packed & 0xFFFF) - 1);
  gtk_editable_select_region(GTK_EDITABLE(w), start, end);
}

void KeepSelectionAtFocus(GtkWidget* field, int from, int to) {
  if (g_object_get_data(G_OBJECT(field), kAskedSelection) == nullptr)
    g_signal_connect_after(field, "grab-focus", G_CALLBACK(SelectAskedAfterGrab), nullptr);
  const intptr_t packed =
      from < 0 ? -1 : (static_cast<intptr_t>(std::min(from, 0xFFFE) + 1) << 16) | (std::min(to, 0xFFFE) + 1);
  g_object_set_data(G_OBJECT(field), kAskedSelection, reinterpret_cast<gpointer>(packed));
}

}  // namespace

// A control's text, state and items from the model.
void WxPresenter::ApplyControl(ui::Widget* w, Node& n) {
  wxWindow* win = n.win;
  if (ApplyOwnerList(w, win)) return;
  if (IsHotSpotPicture(win)) {
    win->Refresh();
    return;
  }
  if (dynamic_cast<wxListBox*>(win) && w->Prop("ownerdraw") == "1") {
    // The entries got looks after the list first showed: it is built again,
    // drawn by the program.
    win->Hide();
    impl_->graveyard.insert(win);
    n.win = nullptr;
    n.built = false;
    impl_->dirty.insert(w->Handle());
    wxWakeUpIdle();
    return;
  }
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
  // The selection the model asks for (the key-in box puts the caret after
  // its first letter), once per request.
  if (const std::string sel = w->Prop("selection"); sel != n.selectionShown) {
    n.selectionShown = sel;
    const size_t comma = sel.find(',');
    auto* field = static_cast<GtkWidget*>(t->GetHandle());
    const bool entry = !t->IsMultiLine() && field != nullptr && GTK_IS_ENTRY(field);
    if (comma != std::string::npos) {
      const long length = t->GetLastPosition();
      const long from = std::clamp<long>(std::atol(sel.c_str()), 0, length);
      const long to = std::clamp<long>(std::atol(sel.c_str() + comma + 1), 0, length);
      t->SetSelection(from, to);
      if (entry) KeepSelectionAtFocus(field, static_cast<int>(from), static_cast<int>(to));
    } else if (entry) {
      KeepSelectionAtFocus(field, -1, -1);
    }
  }
  // A prompt shown while the field is empty, and a search field's clear
  // button (it empties the field as typing would).
  if (!w->Prop("prompt").empty() && t->GetHint() != W(w->Prop("prompt"))) t->SetHint(W(w->Prop("prompt")));
  if (w->Prop("search") == "1" && !t->IsMultiLine()) {
    auto* field = static_cast<GtkWidget*>(t->GetHandle());
    if (field && GTK_IS_ENTRY(field) && !gtk_entry_get_icon_name(GTK_ENTRY(field), GTK_ENTRY_ICON_SECONDARY)) {
      gtk_entry_set_icon_from_icon_name(GTK_ENTRY(field), GTK_ENTRY_ICON_SECONDARY, "edit-clear-symbolic");
      g_signal_connect(field, "icon-press", G_CALLBACK(+[](GtkEntry*, GtkEntryIconPosition, GdkEvent*, gpointer handle) {
                         auto* k = dynamic_cast<ui::Edit*>(ui::Widget::FromHandle(
                             static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(handle))));
                         if (k) k->ClearSearch();
                       }),
                       reinterpret_cast<gpointer>(static_cast<uintptr_t>(w->Handle())));
    }
  }
  // A password field shown in clear and back: wx fixes the style when the
  // control is made, the GTK entry switches it in place.
  auto* edit = dynamic_cast<ui::Edit*>(w);
  GtkWidget* entry = edit && !t->IsMultiLine() ? static_cast<GtkWidget*>(t->GetHandle()) : nullptr;
  if (entry && GTK_IS_ENTRY(entry) && gtk_entry_get_visibility(GTK_ENTRY(entry)) == edit->GetStyle().password)
    gtk_entry_set_visibility(GTK_ENTRY(entry), !edit->GetStyle().password);
} else if (auto* combo = dynamic_cast<wxBitmapComboBox*>(win)) {
  auto* k = dynamic_cast<ui::ComboBox*>(w);
  bool same = static_cast<int32_t>(combo->GetCount()) == k->Count();
  for (int32_t i = 0; same && i < k->Count(); ++i)
    same = U(combo->GetString(static_cast<unsigned>(i))) == k->ItemText(i);
  if (!same) {
    combo->Clear();
    for (int32_t i = 0; i < k->Count(); ++i)
      combo->Append(W(k->ItemText(i)), k->ItemIcon(i) >= 0 ? ItemSwatch(k->ItemIcon(i), 16) : wxNullBitmap);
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
} else if (auto* swatch = dynamic_cast<SwatchWindow*>(win)) {
  swatch->Take(wxColour(W(w->Prop("swatch"))), w->Prop("edge") == "sunken");
} else if (auto* st = dynamic_cast<wxStaticText*>(win)) {
  // A picture or a colour given after the static first showed (a dialog
  // sets its icon while it initialises): the static is built again, as a
  // picture or a swatch.
  const std::string bitmap = w->Prop("bitmap");
  if ((!bitmap.empty() && BitmapIconName(std::atoi(bitmap.c_str())) != nullptr) || w->Prop("swatch").size() == 7) {
    st->Hide();
    impl_->graveyard.insert(st);
    n.win = nullptr;
    n.built = false;
    impl_->dirty.insert(w->Handle());
    wxWakeUpIdle();
    return;
  }
  if (st->GetLabel() != W(w->Text())) st->SetLabel(W(w->Text()));
  std::string col = w->Prop("colour");
  if (col.size() == 7) st->SetForegroundColour(wxColour(W(col)));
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
  // The notebook lists the tabs the program has not hidden.
  auto* k = dynamic_cast<ui::TabControl*>(w);
  const std::vector<int32_t> shown = ShownTabs(*k);
  bool changed = false;
  while (nb->GetPageCount() > shown.size()) {
    nb->DeletePage(nb->GetPageCount() - 1);
    changed = true;
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    const wxString title = W(w->Prop("tab." + I(shown[i])));
    if (i == nb->GetPageCount()) {
      nb->AddPage(NotebookPagePanel(nb), title);
      changed = true;
    } else if (nb->GetPageText(i) != title) {
      nb->SetPageText(i, title);
      changed = true;
    }
  }
  const auto at = std::find(shown.begin(), shown.end(), k->CurSel());
  if (at != shown.end() && nb->GetSelection() != at - shown.begin()) {
    nb->ChangeSelection(static_cast<size_t>(at - shown.begin()));
    changed = true;
  }
  // A tab added, renamed or made current while the notebook shows is laid
  // out at once in the notebook's present rectangle. Left to GTK, it was
  // drawn before it had a size, for as long as the notebook's own size
  // stayed the same ("Drawing a gadget with negative dimensions (node tab
  // owner GtkNotebook)" on stderr when a report opened its tab). A notebook
  // on its way to another size (GTK's allocation is not yet wx's size, as
  // for one just shown) is left to the layout GTK has pending: laid out in
  // its old allocation it would stay there.
  GtkAllocation a;
  gtk_widget_get_allocation(nb->GetHandle(), &a);
  if (changed && gtk_widget_get_mapped(nb->GetHandle()) && wxSize(a.width, a.height) == nb->GetSize()) {
    int least = 0;  // GTK allocates only a widget whose size it was asked first
    gtk_widget_get_preferred_width(nb->GetHandle(), &least, nullptr);
    gtk_widget_get_preferred_height(nb->GetHandle(), &least, nullptr);
    gtk_widget_size_allocate(nb->GetHandle(), &a);
  }
  // The tabs' pictures from the strip the model names.
  if (const std::string strip = w->Prop("images"); !strip.empty() && strip != n.signature) {
    n.signature = strip;
    const std::vector<wxBitmap> pieces =
        StripPieces(std::atoi(strip.c_str()), std::atoi(strip.c_str() + std::min(strip.size(), strip.find(',') + 1)));
    if (!pieces.empty()) {
      auto* list = new wxImageList(pieces.front().GetWidth(), pieces.front().GetHeight(), true,
                                   static_cast<int>(pieces.size()));
      for (const wxBitmap& piece : pieces) list->Add(piece);
      nb->AssignImageList(list);
    }
  }
  if (nb->GetImageList() != nullptr)
    for (size_t i = 0; i < shown.size(); ++i) {
      const int image = k->TabImage(shown[i]);
      const int want = image < nb->GetImageList()->GetImageCount() ? image : -1;
      if (nb->GetPageImage(i) != want) nb->SetPageImage(i, want);
    }
  // The close button shows on the active tab only.
  const bool closing = k->CloseButton();
  for (size_t i = 0; i < shown.size(); ++i) {
    GtkWidget* button = TabCloseButton(nb, i, w->Handle(), closing);
    if (button == nullptr) continue;
    const bool on = closing && static_cast<int>(i) == nb->GetSelection();
    if (gtk_widget_get_visible(button) != on) gtk_widget_set_visible(button, on);
  }
} else if (auto* gauge = dynamic_cast<wxGauge*>(win)) {
  std::string range = w->Prop("range");
  int lo = range.empty() ? 0 : std::atoi(range.c_str());
  int hi = range.empty() ? 100 : std::atoi(range.c_str() + range.find(',') + 1);
  gauge->SetRange(std::max(1, hi - lo));
  gauge->SetValue(std::clamp(std::atoi(w->Prop("pos").c_str()) - lo, 0, std::max(1, hi - lo)));
  // A bar colour of the program's own over the theme's: one style sheet per
  // colour, kept for the program's life (bars share few colours).
  if (const std::string colour = w->Prop("barcolour"); !colour.empty() && gauge->GetHandle() != nullptr) {
    static std::map<std::string, GtkCssProvider*> sheets;
    GtkCssProvider*& css = sheets[colour];
    if (css == nullptr) {
      const long rgb = std::atol(colour.c_str());
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06lX", rgb & 0xFFFFFF);
      const std::string rules = std::string("progressbar progress { background-color: ") + hex +
                                "; background-image: none; border-color: " + hex + "; }";
      css = StyleSheet(rules.c_str());
    }
    Restyle(gauge->GetHandle(), css);
  }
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
// A dialog's page or panel that fills its ground with a colour of its own.
if (w->ClassName() == "#32770" && n.content == win) {
  const std::string fill = w->Prop("fill");
  if (fill.size() == 7 && win->GetBackgroundColour() != wxColour(W(fill))) {
    win->SetBackgroundColour(wxColour(W(fill)));
    win->Refresh();
  }
}
}

}  // namespace qeLibrary::gui
