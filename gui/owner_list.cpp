// A kit list box whose entries carry a look of their own (an image, a
// height, a disabled or grey text, separators): the screen draws each entry
// from the kit's properties in a virtual list box.
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/vlbox.h>

#include "gui/presenter_internal.h"

namespace qeLibrary::gui {

namespace {

// The defaults describe a plain entry; image -1 means no square is drawn and the text starts at
// the left margin.
struct Look {
  int32_t image = -1;
  bool disabled = false, separator = false, grey = false;
};

Look LookOf(const ui::Widget& w, size_t n) {
  Look l;
  // "3,40,dg" gives image 3, disabled and grey. The height in the middle isn't read here;
  // OnMeasureItem asks the kit for it.
  const std::string v = w.Prop("look." + I(static_cast<int64_t>(n)));  // "image,height,flags"
  if (v.empty()) return l;
  // atoi stops at the comma, and an empty first field gives image 0, not -1.
  l.image = std::atoi(v.c_str());
  const size_t comma = v.rfind(',');
  const std::string flags = comma == std::string::npos ? std::string() : v.substr(comma + 1);
  l.disabled = flags.find('d') != std::string::npos;
  l.separator = flags.find('s') != std::string::npos;
  l.grey = flags.find('g') != std::string::npos;
  return l;
}

// Seven characters means #RRGGBB; an unset property or another length takes the fallback.
wxColour ColourOf(const std::string& hex, const wxColour& fallback) {
  return hex.size() == 7 ? wxColour(W(hex)) : fallback;
}

// Holds the kit's handle, not a pointer, and looks the list up at each draw and measure, so both
// have to cope with null.
class OwnerListBox : public wxVListBox {
 public:
  OwnerListBox(wxWindow* parent, WindowHandle h, const wxPoint& pos, const wxSize& size)
      : wxVListBox(parent, wxID_ANY, pos, size, wxBORDER_NONE), h_(h) {}

  ui::ListBox* Kit() const { return dynamic_cast<ui::ListBox*>(ui::Widget::FromHandle(h_)); }

  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override {
    ui::ListBox* k = Kit();
    // The box's item count changes only in MakeOwnerList and ApplyOwnerList, so between syncs it
    // can exceed the kit's.
    if (!k || static_cast<int32_t>(n) >= k->Count()) return;
    const Look look = LookOf(*k, n);
    if (look.separator) {
      dc.SetPen(wxPen(wxColour(198, 198, 198)));
      dc.DrawLine(rect.x + 8, rect.y + rect.height / 2, rect.GetRight() - 8, rect.y + rect.height / 2);
      return;
    }
    const bool selected = IsSelected(n);
    wxColour text = selected ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT) : wxColour(30, 30, 30);
    // Comes after the selection colour, so a disabled or grey entry stays grey when selected.
    if (look.disabled || look.grey) text = wxColour(150, 150, 150);
    int x = rect.x + 8;
    if (look.image >= 0) {
      // The program's image strips are its own resources: each image number
      // gets a square of its own hue.
      const int side = std::min(rect.height - 8, 32);
      // The product wraps in unsigned arithmetic and each channel lands in 70 to 219, so an image
      // number gets the same colour at every draw: image 0 becomes 173,94,138.
      unsigned hue = static_cast<unsigned>(look.image + 3) * 2654435761u;
      wxColour fill(70 + (hue >> 8) % 150, 70 + (hue >> 16) % 150, 70 + (hue >> 24) % 150);
      if (look.disabled || look.grey) fill = wxColour(200, 200, 200);
      dc.SetPen(wxPen(fill.ChangeLightness(70)));
      dc.SetBrush(wxBrush(fill));
      dc.DrawRoundedRectangle(x, rect.y + (rect.height - side) / 2, side, side, 3);
      x += side + 10;
    }
    const std::string value = k->ItemText(static_cast<int32_t>(n));
    dc.SetTextForeground(text);
    wxFont font = GetFont();
    const size_t slash = value.find_last_of('/');
    // Text ending in a slash has no name to show and falls through to the single line below.
    if (rect.height >= 40 && slash != std::string::npos && slash + 1 < value.size()) {
      // A path: its name above, the whole path below in a smaller face.
      wxFont name = font;
      name.SetPointSize(font.GetPointSize() + 1);
      name.SetWeight(wxFONTWEIGHT_BOLD);
      dc.SetFont(name);
      dc.DrawText(W(value.substr(slash + 1)), x, rect.y + 5);
      wxFont small = font;
      small.SetPointSize(std::max(7, font.GetPointSize() - 1));
      dc.SetFont(small);
      dc.SetTextForeground(selected ? text : look.grey ? text : wxColour(110, 110, 110));
      dc.DrawText(W(value), x, rect.y + rect.height / 2 + 2);
      return;
    }
    if (rect.height >= 40) {
      wxFont big = font;
      big.SetPointSize(font.GetPointSize() + 3);
      dc.SetFont(big);
    } else {
      dc.SetFont(font);
    }
    // Measured after the font is set, as the centring depends on the face chosen above.
    const wxSize extent = dc.GetTextExtent(W(value));
    dc.DrawText(W(value), x, rect.y + (rect.height - extent.y) / 2);
  }

  wxCoord OnMeasureItem(size_t n) const override {
    ui::ListBox* k = Kit();
    return k ? k->ItemHeight(static_cast<int32_t>(n)) : ui::ListBox::kDefaultItemHeight;
  }

 private:
  WindowHandle h_;
};

}  // namespace

wxWindow* MakeOwnerList(WindowHandle h, wxWindow* parent, const wxPoint& pos, const wxSize& size) {
  auto* list = new OwnerListBox(parent, h, pos, size);
  // The handle is stored by the constructor, so Kit can be asked at once. Without a kit list the
  // box stays empty.
  if (ui::ListBox* k = list->Kit()) {
    list->SetBackgroundColour(ColourOf(k->Prop("background"), wxColour(255, 255, 255)));
    list->SetItemCount(static_cast<size_t>(k->Count()));
  }
  return list;
}

bool ApplyOwnerList(ui::Widget* w, wxWindow* win) {
  auto* list = dynamic_cast<OwnerListBox*>(win);
  auto* k = dynamic_cast<ui::ListBox*>(w);
  // False tells the caller that this isn't an owner-drawn list and nothing was changed.
  if (!list || !k) return false;
  list->SetBackgroundColour(ColourOf(k->Prop("background"), wxColour(255, 255, 255)));
  // The count goes before the selection, because wx accepts only an index below the item count, or
  // -1 for none.
  if (list->GetItemCount() != static_cast<size_t>(k->Count())) list->SetItemCount(static_cast<size_t>(k->Count()));
  if (list->GetSelection() != k->CurSel()) list->SetSelection(k->CurSel());
  // Texts and looks are read from the kit while drawing, so a change that leaves count and
  // selection alone shows only through this repaint.
  list->RefreshAll();
  return true;
}

}  // namespace qeLibrary::gui
