// The kit grid's wx window: a wxGrid on a virtual table (KitGridTable) with
// the kit's input delivered to the kit, and the sync that brings it to the
// model.
#include "gui/grid_table.h"

#include "gui/presenter_internal.h"

#include <wx/settings.h>

#include <array>

namespace qeLibrary::gui {

namespace {

// The program's own flag pictures ("flags" strip): 0 follow up (a red
// flag), 1 no flag (a hollow grey flag), 2 a reply (a blue arrow), 3
// complete (a green tick).
void DrawFlagPicture(wxDC& dc, int32_t image, const wxRect& cell) {
  const int size = std::min(16, std::min(cell.width, cell.height));
  if (size < 6) return;
  const int x = cell.x + (cell.width - size) / 2, y = cell.y + (cell.height - size) / 2;
  const double u = size / 16.0;
  auto at = [&](double px, double py) { return wxPoint(x + static_cast<int>(px * u), y + static_cast<int>(py * u)); };
  switch (image) {
    case 0:
    case 1: {
      const wxColour cloth = image == 0 ? wxColour(0xD8, 0x20, 0x20) : wxColour(0x90, 0x90, 0x90);
      dc.SetPen(wxPen(wxColour(0x40, 0x40, 0x40), std::max(1, static_cast<int>(u))));
      dc.DrawLine(at(3, 1), at(3, 15));
      wxPoint flag[] = {at(4, 2), at(13, 4.5), at(4, 8)};
      dc.SetPen(wxPen(cloth));
      dc.SetBrush(image == 0 ? wxBrush(cloth) : *wxTRANSPARENT_BRUSH);
      dc.DrawPolygon(3, flag);
      break;
    }
    case 2: {
      dc.SetPen(wxPen(wxColour(0x20, 0x60, 0xC0), std::max(2, static_cast<int>(2 * u))));
      dc.DrawLine(at(3, 3), at(3, 10));
      dc.DrawLine(at(3, 10), at(12, 10));
      wxPoint head[] = {at(10, 6.5), at(14, 10), at(10, 13.5)};
      dc.SetBrush(wxBrush(wxColour(0x20, 0x60, 0xC0)));
      dc.DrawPolygon(3, head);
      break;
    }
    case 3: {
      dc.SetPen(wxPen(wxColour(0x10, 0x90, 0x30), std::max(2, static_cast<int>(2.5 * u))));
      dc.DrawLine(at(2, 8), at(6, 12.5));
      dc.DrawLine(at(6, 12.5), at(14, 3));
      break;
    }
    default: break;
  }
}

// A cell that shows a picture of the grid's strip: the flags in place of
// its text, a find result's kind before its text (after the indent of its
// depth).
class KitImageRenderer : public wxGridCellStringRenderer {
 public:
  KitImageRenderer(int32_t image, bool withText) : image_(image), withText_(withText) {}
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool selected) override {
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
    if (!withText_) {
      DrawFlagPicture(dc, image_, rect);
      return;
    }
    wxDCClipper clip(dc, rect);
    SetTextColoursAndFont(grid, attr, dc, selected);
    const wxString value = grid.GetCellValue(row, col);
    const size_t lead = std::min(value.find_first_not_of(' '), value.length());
    int x = rect.x + 2 + (lead > 0 ? dc.GetTextExtent(wxString(' ', lead)).x : 0);
    if (const wxBitmap* picture = FindResultPicture(image_)) {
      dc.DrawBitmap(*picture, x, rect.y + (rect.height - picture->GetHeight()) / 2, true);
      x += picture->GetWidth() + 4;
    }
    grid.DrawTextRectangle(dc, value.Mid(lead), wxRect(x, rect.y, std::max(0, rect.GetRight() - x), rect.height),
                           wxALIGN_LEFT, wxALIGN_CENTRE);
  }
  wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override {
    if (!withText_) return {20, 16};
    wxSize text = wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
    return {text.x + 22, std::max(text.y, 18)};
  }
  wxGridCellRenderer* Clone() const override { return new KitImageRenderer(image_, withText_); }

 private:
  int32_t image_;
  bool withText_;
};

// A cell's text as the design holds it. wx's own text cells clip their text
// to the cell less a pixel all round; GTK draws the underscore on the last
// pixel row of the font's height or below it, so a font that filled the
// row lost every "_" of a name ("subc_23" read "subc 23", "BL_ANALOG" "BL
// ANALOG"). The text keeps the pixel at either side and is clipped to the
// whole cell: the underscore's row is the cell's own.
class KitTextRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool selected) override {
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
    wxDCClipper clip(dc, rect);
    SetTextColoursAndFont(grid, attr, dc, selected);
    int hAlign = wxALIGN_LEFT, vAlign = wxALIGN_CENTRE;
    attr.GetAlignment(&hAlign, &vAlign);
    grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), wxRect(rect.x + 1, rect.y, std::max(0, rect.width - 2), rect.height),
                           hAlign, vAlign);
  }
  wxGridCellRenderer* Clone() const override { return new KitTextRenderer; }
};

// The running-application list's pictures ("running-apps" strip, 16 x 16):
// 2 a board tool (a green board carrying a chip), 0 a schematic tool (a
// sheet with a resistor on a wire).
void DrawRunningAppPicture(wxDC& dc, int32_t image, int x, int y) {
  auto at = [&](int px, int py) { return wxPoint(x + px, y + py); };
  if (image == 2) {
    dc.SetPen(wxPen(wxColour(0x1B, 0x5E, 0x20)));
    dc.SetBrush(wxBrush(wxColour(0x2E, 0x8B, 0x57)));
    dc.DrawRoundedRectangle(x + 1, y + 2, 14, 12, 2);
    dc.SetPen(wxPen(wxColour(0xD4, 0xA0, 0x17)));
    for (int px : {5, 8, 11}) {
      dc.DrawLine(at(px, 3), at(px, 5));
      dc.DrawLine(at(px, 11), at(px, 13));
    }
    dc.SetPen(wxPen(wxColour(0x20, 0x20, 0x20)));
    dc.SetBrush(wxBrush(wxColour(0x30, 0x30, 0x30)));
    dc.DrawRectangle(x + 4, y + 5, 9, 6);
  } else if (image == 0) {
    dc.SetPen(wxPen(wxColour(0x70, 0x70, 0x70)));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x + 2, y + 1, 12, 14);
    dc.SetPen(wxPen(wxColour(0x20, 0x60, 0xC0), 1));
    wxPoint wire[] = {at(3, 8), at(5, 8), at(6, 6), at(7, 10), at(8, 6), at(9, 10), at(10, 6), at(11, 8), at(13, 8)};
    dc.DrawLines(9, wire);
  }
}

// A cell that shows a picture of the running-application strip before its
// text.
class KitPictureTextRenderer : public wxGridCellStringRenderer {
 public:
  KitPictureTextRenderer(int32_t image, std::string strip) : image_(image), strip_(std::move(strip)) {}
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool selected) override {
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
    if (strip_ == "running-apps") {
      DrawRunningAppPicture(dc, image_, rect.x + 2, rect.y + (rect.height - 16) / 2);
    } else if (const wxBitmap b = StripPicture(strip_, image_, 16); b.IsOk()) {
      dc.DrawBitmap(b, rect.x + 2, rect.y + (rect.height - 16) / 2, true);
    }
    SetTextColoursAndFont(grid, attr, dc, selected);
    wxRect text = rect;
    text.x += kPicture;
    text.width = std::max(0, text.width - kPicture);
    grid.DrawTextRectangle(dc, grid.GetCellValue(row, col), text, wxALIGN_LEFT, wxALIGN_CENTRE);
  }
  wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override {
    const wxSize text = wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
    return {text.x + kPicture, std::max(text.y, 18)};
  }
  wxGridCellRenderer* Clone() const override { return new KitPictureTextRenderer(image_, strip_); }

 private:
  static constexpr int kPicture = 20;
  int32_t image_;
  std::string strip_;
};

// The first column of [from, to] that shows (width above 0); `from` when
// none does. A hidden key column takes no room on the screen, so what the
// model puts at a range's left shows at this column.
int FirstShownColumn(const ui::Grid& k, int from, int to) {
  for (int c = from; c <= to; ++c)
    if (k.ColumnWidth(c) > 0) return c;
  return from;
}

// The column where a group row shows its caption and marker: 0, or with
// the key column hidden the first column that shows (of its merged range,
// when it has one) unless that cell has a text of its own.
int GroupHead(const ui::Grid& k, int32_t id, int row) {
  const ui::GridRange* m = k.MergedAt(row, 0);
  const int last = m != nullptr && m->left == 0 ? m->right : k.ColumnCount() - 1;
  const int head = FirstShownColumn(k, 0, last);
  if (head == 0) return 0;
  const ui::GridCell* own = k.Cell(id, head);
  return own != nullptr && !own->Display().empty() ? 0 : head;
}

}  // namespace

// --- The table -----------------------------------------------------------------

ui::Grid* KitGridTable::Kit() const { return dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(grid_)); }

int32_t KitGridTable::RowId(int row) const {
  return row >= 0 && static_cast<size_t>(row) < rows_.size() ? rows_[static_cast<size_t>(row)] : 0;
}

wxString KitGridTable::GetValue(int row, int col) {
  ui::Grid* k = Kit();
  int32_t id = RowId(row);
  if (!k || !id) return {};
  const ui::GridCell* cell = k->Cell(id, col);
  std::string text = cell ? cell->Display() : std::string();
  if (k->IsGroup(id)) {
    // A group row: a marker that shows whether its rows are open. With
    // the key column hidden, the caption it holds and the marker show in
    // the first column that shows (of its merged range, when it has one)
    // unless that cell has a text of its own: the band was blank (the
    // layer page, the selection filter).
    const int head = GroupHead(*k, id, row);
    if (head > 0 && col == head) {
      const ui::GridCell* caption = k->Cell(id, 0);
      text = caption != nullptr ? caption->Display() : std::string();
    }
    if (col == head) text = std::string(k->Expanded(id) ? "\u25BE " : "\u25B8 ") + text;
    return W(text);
  }
  if (cell && cell->type == ui::CellType::Check) return cell->check ? "1" : "";
  if (cell && cell->type == ui::CellType::Colour) return {};  // the swatch says it
  // Rows under a parent step in by their depth in the first column shown:
  // a list whose first column is a hidden key showed its tree flat.
  if (col == FirstShownColumn(*k, 0, k->ColumnCount() - 1)) {
    int depth = 0;
    for (int32_t p = k->ParentOf(id); p; p = k->ParentOf(p)) ++depth;
    if (depth > 0) text = std::string(static_cast<size_t>(depth) * 4, ' ') + text;
  }
  return W(text);
}

void KitGridTable::SetValue(int row, int col, const wxString& value) {
  ui::Grid* k = Kit();
  int32_t id = RowId(row);
  if (!k || !id) return;
  const ui::GridCell* cell = k->Cell(id, col);
  if (!cell) return;
  if (cell->type == ui::CellType::Check) {
    if ((value == "1") != cell->check) k->ClickCheck(id, col);
    return;
  }
  std::string typed = U(value);
  if (k->Editing()) {
    if (!k->EndEdit(&typed)) k->EndEdit(nullptr);
  } else if (k->BeginEdit(id, col) && !k->EndEdit(&typed)) {
    k->EndEdit(nullptr);
  }
}

bool KitGridTable::IsEmptyCell(int row, int col) { return GetValue(row, col).empty(); }

KitGridTable::~KitGridTable() {
  for (auto& [key, editor] : editors_) editor->DecRef();
}

wxGridCellEditor* KitGridTable::SharedEditor(const std::string& key,
                                             wxGridCellEditor* (*make)(const ui::GridCell&),
                                             const ui::GridCell& cell) {
  wxGridCellEditor*& editor = editors_[key];
  if (editor == nullptr) editor = make(cell);
  editor->IncRef();  // the attribute's reference; the table keeps its own
  return editor;
}

wxString KitGridTable::GetColLabelValue(int col) {
  ui::Grid* k = Kit();
  if (!k) return wxString();
  const wxString title = W(k->ColumnTitle(col));
  // A title much wider than its column ends in an ellipsis: centred and cut
  // at both sides it read as a different word ("Icon" over a 20-pixel
  // column showed "co").
  wxGrid* grid = GetView();
  if (grid == nullptr || title.empty()) return title;
  wxClientDC dc(grid->GetGridColLabelWindow());
  dc.SetFont(grid->GetLabelFont());
  // wx draws a title inside its column less two pixels at each side,
  // centred: a title up to two pixels wider than that loses no more than a
  // pixel at either end and still reads; a wider one lost whole letters
  // ("Icon" over a 20-pixel column in the bold small font read "cor").
  const int room = grid->GetColSize(col) - 4;
  if (dc.GetTextExtent(title).GetWidth() <= room + 2) return title;
  return wxControl::Ellipsize(title, dc, wxELLIPSIZE_END, std::max(0, room));
}

wxGridCellAttr* KitGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) {
  ui::Grid* k = Kit();
  int32_t id = RowId(row);
  if (!k || !id) return nullptr;
  auto* attr = new wxGridCellAttr;
  const ui::GridCell* cell = k->Cell(id, col);
  if (k->IsGroup(id)) {
    attr->SetBackgroundColour(wxColour(0xE8, 0xE8, 0xE8));
    attr->SetReadOnly(true);
    // A band of its own over the shown columns when its caption moved past
    // a hidden key: the column lines crossed the caption.
    if (k->MergedAt(row, col) == nullptr && k->MergedAt(row, 0) == nullptr) {
      const int head = GroupHead(*k, id, row);
      if (head > 0 && col == head)
        attr->SetSize(1, k->ColumnCount() - head);
      else if (head > 0 && col > head)
        attr->SetSize(0, head - col);
    }
  } else if (cell) {
    attr->SetReadOnly(cell->readOnly || k->ReadOnly());
    if (const ui::Grid::Align align = k->ColumnAlign(col); align != ui::Grid::Align::Left)
      attr->SetAlignment(align == ui::Grid::Align::Centre ? wxALIGN_CENTRE : wxALIGN_RIGHT, wxALIGN_CENTRE);
    switch (cell->type) {
      case ui::CellType::Check:
        // The box flips through the kit's own input, never by wx.
        attr->SetRenderer(new wxGridCellBoolRenderer);
        attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
        attr->SetReadOnly(true);
        break;
      case ui::CellType::Colour: {
        wxColour back((cell->colour >> 16) & 0xFF, (cell->colour >> 8) & 0xFF, cell->colour & 0xFF);
        attr->SetBackgroundColour(back);
        // Light text on dark colours, dark on light.
        int lum = (back.Red() * 3) / 10 + (back.Green() * 59) / 100 + (back.Blue() * 11) / 100;
        attr->SetTextColour(lum < 128 ? *wxWHITE : *wxBLACK);
        break;
      }
      case ui::CellType::Options: {
        std::string key = cell->freeText ? "options+" : "options";
        for (const std::string& o : cell->options) key += '\x1f' + o;
        attr->SetEditor(SharedEditor(key, [](const ui::GridCell& c) -> wxGridCellEditor* {
          wxArrayString choices;
          for (const std::string& o : c.options) choices.Add(W(o));
          return new wxGridCellChoiceEditor(choices, c.freeText);
        }, *cell));
        break;
      }
      default: break;
    }
    if (cell->image >= 0 && k->Prop("images") == "flags") {
      attr->SetRenderer(new KitImageRenderer(cell->image, false));
      attr->SetReadOnly(true);
    } else if (cell->image >= 0 && k->Prop("images") == "find-results") {
      attr->SetRenderer(new KitImageRenderer(cell->image, true));
    } else if (cell->image >= 0 && (k->Prop("images") == "running-apps" || k->Prop("images") == "browser")) {
      attr->SetRenderer(new KitPictureTextRenderer(cell->image, k->Prop("images")));
    } else if (k->RowLines(id) > 1 && cell->type == ui::CellType::Text) {
      // A row of several lines wraps its text and edits it on several lines.
      attr->SetRenderer(new wxGridCellAutoWrapStringRenderer);
      attr->SetEditor(SharedEditor("wrap", [](const ui::GridCell&) -> wxGridCellEditor* {
        return new wxGridCellAutoWrapStringEditor;
      }, *cell));
      attr->SetAlignment(wxALIGN_LEFT, wxALIGN_TOP);
    }
    if (cell->backColour >= 0) {
      const auto c = static_cast<uint32_t>(cell->backColour);
      attr->SetBackgroundColour(wxColour((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    }
    if (cell->textColour >= 0) {
      const auto c = static_cast<uint32_t>(cell->textColour);
      attr->SetTextColour(wxColour((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    }
  }
  // A merged range: its top-left cell spans it, the others point to it.
  // Hidden columns at the range's left stay cells of their own: wx draws
  // nothing of a range whose first cell lies in a hidden column.
  if (const ui::GridRange* m = k->MergedAt(row, col)) {
    const int left = FirstShownColumn(*k, m->left, m->right);
    if (col >= left) {
      if (m->top == row && left == col)
        attr->SetSize(m->bottom - m->top + 1, m->right - left + 1);
      else
        attr->SetSize(m->top - row, left - col);
    }
  }
  return attr;
}

bool KitGridTable::Refresh(wxGrid& g) {
  ui::Grid* k = Kit();
  if (!k) return false;
  const std::vector<int32_t>& shown = k->DisplayRows();
  const int before = static_cast<int>(rows_.size()), after = static_cast<int>(shown.size());
  rows_ = shown;
  if (after < before) {
    wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_DELETED, after, before - after);
    g.ProcessTableMessage(msg);
  } else if (after > before) {
    wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_ROWS_APPENDED, after - before);
    g.ProcessTableMessage(msg);
  }
  const int cols = k->ColumnCount();
  if (cols < cols_) {
    wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_DELETED, cols, cols_ - cols);
    cols_ = cols;
    g.ProcessTableMessage(msg);
  } else if (cols > cols_) {
    wxGridTableMessage msg(this, wxGRIDTABLE_NOTIFY_COLS_APPENDED, cols - cols_);
    cols_ = cols;
    g.ProcessTableMessage(msg);
  }
  return true;
}

// --- The window ----------------------------------------------------------------

namespace {

// A key that types a character into a text: printable, without Ctrl or
// Alt (Shift and the keyboard's layout give its case and form).
bool TypesCharacter(const wxKeyEvent& e) {
  const wxChar c = e.GetUnicodeKey();
  return c != WXK_NONE && c >= WXK_SPACE && c != WXK_DELETE && !e.ControlDown() && !e.AltDown() && !e.MetaDown();
}

// The kit's scroll request for a wx scroll event.
int32_t ScrollCode(wxEventType t) {
  if (t == wxEVT_SCROLLWIN_LINEUP) return ui::kScrollLineUp;
  if (t == wxEVT_SCROLLWIN_LINEDOWN) return ui::kScrollLineDown;
  if (t == wxEVT_SCROLLWIN_PAGEUP) return ui::kScrollPageUp;
  if (t == wxEVT_SCROLLWIN_PAGEDOWN) return ui::kScrollPageDown;
  if (t == wxEVT_SCROLLWIN_THUMBTRACK) return ui::kScrollThumbTrack;
  if (t == wxEVT_SCROLLWIN_THUMBRELEASE) return ui::kScrollThumbPosition;
  if (t == wxEVT_SCROLLWIN_TOP) return ui::kScrollTop;
  if (t == wxEVT_SCROLLWIN_BOTTOM) return ui::kScrollBottom;
  return ui::kScrollEnd;
}

// Tells the kit where wx scrolled to, once per axis that moved.
void ReportScroll(WindowHandle h, wxGrid* g, int32_t code) {
  auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
  if (!k) return;
  int ux = 0, uy = 0, px = 0, py = 0;
  g->GetViewStart(&ux, &uy);
  g->GetScrollPixelsPerUnit(&px, &py);
  ui::InputEvent in;
  in.scrollCode = code;
  if (uy * py != k->ScrollY()) {
    in.kind = ui::InputEvent::Kind::VScroll;
    in.scrollPos = uy * py;
    ui::DeliverInput(h, in);
  }
  if (ux * px != k->ScrollX() && ui::Widget::FromHandle(h)) {
    in.kind = ui::InputEvent::Kind::HScroll;
    in.scrollPos = ux * px;
    ui::DeliverInput(h, in);
  }
}

// A column's width, from its "title,width" property.
int ColumnWidth(const ui::Grid& grid, int col) {
  const std::string v = grid.Prop("column." + I(col));
  return std::atoi(v.c_str() + v.rfind(',') + 1);
}

// The least width a filter field shows a letter in: the theme's border and
// padding either side and one character of the field's font. Over a
// narrower column (a visibility grid's 20-pixel check column) a field was
// a sliver with no room for what the user types; the column gets none.
int LeastFieldWidth(wxWindow* field) {
  int chrome = 0;
  if (GtkWidget* widget = field->GetHandle()) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    const GtkStateFlags state = gtk_style_context_get_state(style);
    GtkBorder padding{}, border{};
    gtk_style_context_get_padding(style, state, &padding);
    gtk_style_context_get_border(style, state, &border);
    chrome = padding.left + padding.right + border.left + border.right;
  }
  return chrome + field->GetCharWidth();
}

}  // namespace

wxWindow* WxPresenter::BuildGrid(ui::Widget* w, Node& n, wxWindow* parent, const wxPoint& pos, const wxSize& size) {
  const WindowHandle h = w->Handle();
  auto guard = [this, h](auto fn) {
    return Guard([this, h, fn](auto& event) {
      fn(event);
      impl_->dirty.insert(h);  // a refused change shows the model's state again
    });
  };
  auto* box = new wxPanel(parent, wxID_ANY, pos, size);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* filters = new wxPanel(box);
  filters->SetSizer(new wxBoxSizer(wxHORIZONTAL));
  filters->Hide();
  auto* g = new wxGrid(box, wxID_ANY);
  auto* table = new KitGridTable(h);
  g->SetTable(table, true, wxGrid::wxGridSelectCells);
  n.grid = g;
  n.filters = filters;
  g->SetDefaultRenderer(new KitTextRenderer);
  g->SetRowLabelSize(0);
  g->EnableDragRowSize(false);
  g->EnableDragGridSize(false);  // column borders are taken in the header row only
  sizer->Add(filters, 0, wxEXPAND);
  sizer->Add(g, 1, wxEXPAND);
  box->SetSizer(sizer);
  // The grid takes the box's size now: a dialog's controls are made in the
  // pass that first shows it, and GTK would give the grid's scroll bars
  // their first place at the grid's default size, less than they need.
  box->Layout();

  // The mouse and the keys go to the kit, which moves the current cell,
  // flips check boxes and opens editors; the sync shows the result.
  auto mouse = guard([h, g](wxMouseEvent& e) {
    auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
    if (!k) return;
    ReportScroll(h, g, ui::kScrollEnd);
    ui::InputEvent in;
    in.x = e.GetX();
    in.y = e.GetY() + k->HeaderHeight();
    in.modifiers = Modifiers(e);
    in.kind = e.ButtonDClick() ? ui::InputEvent::Kind::DoubleClick
              : e.ButtonDown() ? ui::InputEvent::Kind::ButtonDown
                               : ui::InputEvent::Kind::ButtonUp;
    in.button = e.GetButton() == wxMOUSE_BTN_RIGHT ? ui::InputEvent::Button::Right : ui::InputEvent::Button::Left;
    if (e.ButtonDown() || e.ButtonDClick()) g->GetGridWindow()->SetFocus();
    if (in.button == ui::InputEvent::Button::Right) e.Skip();
    DeliverPointer(h, in, e);
  });
  for (const auto& t : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
    g->GetGridWindow()->Bind(t, mouse);
  // Moves with the left button held drag a selection in the kit.
  g->GetGridWindow()->Bind(wxEVT_MOTION, guard([h](wxMouseEvent& e) {
                             auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
                             if (!k || !e.LeftIsDown()) return;
                             ui::InputEvent in;
                             in.kind = ui::InputEvent::Kind::MouseMove;
                             in.x = e.GetX();
                             in.y = e.GetY() + k->HeaderHeight();
                             in.modifiers = Modifiers(e);
                             DeliverPointer(h, in, e);
                           }));
  // A left click on a column title: the kit sorts when its grid sorts by
  // titles (wx's own sorting stays off).
  g->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, guard([h](wxGridEvent& e) {
            auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
            if (!k || e.GetRow() >= 0 || e.GetCol() < 0 || !k->ClickHeader(e.GetCol())) e.Skip();
          }));
  // A right press on the header row reaches the kit too (a list's column
  // menu); wx keeps the left button for sorting and sizing columns.
  auto header = guard([h](wxMouseEvent& e) {
    auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
    if (!k) return;
    ui::InputEvent in;
    in.x = e.GetX();
    in.y = std::clamp(e.GetY(), 0, std::max(0, k->HeaderHeight() - 1));
    in.modifiers = Modifiers(e);
    in.kind = e.ButtonDown() ? ui::InputEvent::Kind::ButtonDown : ui::InputEvent::Kind::ButtonUp;
    in.button = ui::InputEvent::Button::Right;
    e.Skip();
    DeliverPointer(h, in, e);
  });
  for (const auto& t : {wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP}) g->GetGridColLabelWindow()->Bind(t, header);
  auto key = guard([h, g](wxKeyEvent& e) {
    if (g->IsCellEditControlShown()) {
      e.Skip();
      return;
    }
    // A character for a cell that takes typing reaches the kit as wx's
    // character event (with its case and the keyboard's layout), never as
    // a key the panes pass on to the view.
    if (auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
        k && e.GetEventType() == wxEVT_KEY_DOWN && TypesCharacter(e) && k->TakesTyping()) {
      e.Skip();
      return;
    }
    ui::InputEvent in;
    in.kind = e.GetEventType() == wxEVT_KEY_DOWN ? ui::InputEvent::Kind::KeyDown : ui::InputEvent::Kind::KeyUp;
    in.key = VirtualKey(e.GetKeyCode());
    in.modifiers = Modifiers(e);
    if (!ui::DeliverInput(h, in) && in.key == ui::kKeyTab) e.Skip();  // Tab still leaves the grid
  });
  g->Bind(wxEVT_KEY_DOWN, key);
  g->Bind(wxEVT_KEY_UP, key);
  g->Bind(wxEVT_CHAR, guard([h, g](wxKeyEvent& e) {
            if (g->IsCellEditControlShown()) {
              e.Skip();
              return;
            }
            ui::InputEvent in;
            in.kind = ui::InputEvent::Kind::Char;
            in.key = static_cast<int32_t>(e.GetUnicodeKey());
            in.modifiers = Modifiers(e);
            // wx never starts an editor of its own: the kit decides what a
            // character does (Tab and the like still go to wx).
            if (!ui::DeliverInput(h, in) && !TypesCharacter(e)) e.Skip();
          }));
  auto scroll = guard([h, g](wxScrollWinEvent& e) {
    e.Skip();
    int32_t code = ScrollCode(e.GetEventType());
    // wx scrolls after this handler: the kit hears of it once it did.
    g->CallAfter([h, g, code] { ReportScroll(h, g, code); });
  });
  for (const auto& t : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
                        wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
                        wxEVT_SCROLLWIN_THUMBRELEASE})
    g->Bind(t, scroll);
  g->GetGridWindow()->Bind(wxEVT_MOUSEWHEEL, guard([h, g](wxMouseEvent& e) {
                             e.Skip();
                             int32_t code = e.GetWheelRotation() > 0 ? ui::kScrollLineUp : ui::kScrollLineDown;
                             g->CallAfter([h, g, code] { ReportScroll(h, g, code); });
                           }));
  // wx puts its cursor on the first cell when rows come into a grid that
  // has none; while the sync fills the grid that is wx's own move, not the
  // person's, and a current row the model already has stays (a dialog
  // opened on one of its pages kept only the first).
  g->Bind(wxEVT_GRID_SELECT_CELL, guard([this, table, h](wxGridEvent& e) {
            auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
            int32_t row = table->RowId(e.GetRow());
            if (impl_->inSync && k && k->CurrentRow() != 0) return;
            if (k && row) k->SetCurrent(row, e.GetCol());
          }));
  // The in-place list of an options cell reports to the kit.
  g->Bind(wxEVT_GRID_EDITOR_CREATED, guard([h, g](wxGridEditorCreatedEvent& e) {
            e.Skip();
            // A text of several lines: Shift or Alt with Enter breaks the
            // line; Enter alone and F4 end the edit (Esc cancels it).
            if (auto* text = dynamic_cast<wxTextCtrl*>(e.GetControl()); text != nullptr && text->IsMultiLine())
              text->Bind(wxEVT_KEY_DOWN, [text, g](wxKeyEvent& k) {
                const int code = k.GetKeyCode();
                if ((code == WXK_RETURN || code == WXK_NUMPAD_ENTER) && (k.ShiftDown() || k.AltDown())) {
                  text->WriteText("\n");
                  return;
                }
                if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER || code == WXK_F4) {
                  g->CallAfter([g] {
                    if (g->IsCellEditControlEnabled()) g->SaveEditControlValue(), g->DisableCellEditControl();
                  });
                  return;
                }
                k.Skip();
              });
            auto* combo = dynamic_cast<wxComboBox*>(e.GetControl());
            if (!combo) return;
            auto notify = [h](ui::Grid::ComboNotify code) {
              if (auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h))) k->InplaceComboNotify(code);
            };
            combo->Bind(wxEVT_COMBOBOX, [notify](wxCommandEvent& c) {
              c.Skip();
              notify(ui::Grid::ComboNotify::SelEndOk);
            });
            combo->Bind(wxEVT_COMBOBOX_CLOSEUP, [notify](wxCommandEvent& c) {
              c.Skip();
              notify(ui::Grid::ComboNotify::CloseUp);
            });
            combo->Bind(wxEVT_KILL_FOCUS, [notify](wxFocusEvent& f) {
              f.Skip();
              notify(ui::Grid::ComboNotify::KillFocus);
            });
          }));
  // An editor closed without a value (Esc) ends the kit's edit too.
  // Only the edit whose editor went: one the kit began since (the next
  // cell's, at once) stays.
  g->Bind(wxEVT_GRID_EDITOR_HIDDEN, guard([g, h](wxGridEvent& e) {
            e.Skip();
            auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
            if (!k || !k->Editing()) return;
            g->CallAfter([h, editing = k->Prop("editing")] {
              auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h));
              if (k && k->Editing() && k->Prop("editing") == editing) k->EndEdit(nullptr);
            });
          }));
  return box;
}

void WxPresenter::ApplyGrid(ui::Grid& grid, wxWindow& box, Node& n) {
  wxGrid* g = n.grid;
  auto* table = g ? dynamic_cast<KitGridTable*>(g->GetTable()) : nullptr;
  if (!table) return;
  // While the program fills the grid, the screen waits for the end.
  if (grid.Updating()) return;
  const int cols = grid.ColumnCount();
  // The filter bar: one field per column above the grid, each as wide as
  // its column, so that it stands over the column it filters (a hidden
  // column has none shown: its field pushed all others off their columns).
  if (n.filters) {
    bool on = grid.FilterBar();
    if (on && static_cast<int>(n.filters->GetChildren().size()) != cols) {
      n.filters->DestroyChildren();
      for (int c = 0; c < cols; ++c) {
        auto* field = new wxTextCtrl(n.filters, wxID_ANY, W(grid.Prop("filter." + I(c))));
        WindowHandle h = grid.Handle();
        field->Bind(wxEVT_TEXT, Guard([this, h, c, field](wxCommandEvent&) {
                      if (auto* k = dynamic_cast<ui::Grid*>(ui::Widget::FromHandle(h)))
                        k->SetFilter(c, U(field->GetValue()));
                      impl_->dirty.insert(h);
                    }));
      }
      // The fields are placed by hand below, not by the row's sizer, which
      // squeezed the last ones into what the pane had left: GTK laid a field
      // of 11 pixels out at a negative width and said so on stderr. Placed
      // at their columns, those past the pane's edge are cut by it instead,
      // as the columns under them are.
      if (!n.filters->GetChildren().empty())
        n.filters->SetMinSize(wxSize(-1, n.filters->GetChildren().front()->GetBestSize().y));
    }
    if (on) {
      bool moved = false;
      const wxWindowList& fields = n.filters->GetChildren();
      int c = 0, x = 0;
      const int height = n.filters->GetMinSize().y;
      for (wxWindow* field : fields) {
        const int width = ColumnWidth(grid, c++);
        const bool shown = width > 0 && width >= LeastFieldWidth(field);
        if (field->IsShown() != shown) {
          field->Show(shown);
          moved = true;
        }
        // A column without a field keeps its room: the next field stays
        // over its own column.
        if (shown) field->SetSize(x, 0, width, height);
        if (width > 0) x += width;
        // An empty field shows the grid's prompt in grey ("<all>").
        if (auto* text = dynamic_cast<wxTextCtrl*>(field); text && text->GetHint() != W(grid.FilterPrompt()))
          text->SetHint(W(grid.FilterPrompt()));
      }
      if (moved) n.filters->Layout();
    }
    if (n.filters->IsShown() != on) {
      n.filters->Show(on);
      box.Layout();
    }
  }
  g->BeginBatch();
  table->Refresh(*g);
  for (int c = 0; c < cols; ++c) {
    const int width = ColumnWidth(grid, c);
    if (g->GetColSize(c) != width) g->SetColSize(c, width);
  }
  if (g->GetDefaultRowSize() != grid.RowHeight()) g->SetDefaultRowSize(grid.RowHeight(), true);
  // The kit sizes rows for its own font; wx draws with the screen's, which
  // may be taller and then cut every row's text at the bottom. The cells
  // then take a smaller size of the same font, one that fits a row.
  if (n.gridFontRows != grid.RowHeight()) {
    n.gridFontRows = grid.RowHeight();
    wxFont font = g->GetFont();
    wxClientDC dc(g->GetGridWindow());
    const int room = grid.RowHeight() - 2;
    for (double size = font.GetFractionalPointSize(); size > 5; size -= 0.5) {
      font.SetFractionalPointSize(size);
      dc.SetFont(font);
      if (dc.GetCharHeight() <= room) break;
    }
    g->SetDefaultCellFont(font);
  }
  if (g->GetColLabelSize() != grid.HeaderHeight()) g->SetColLabelSize(grid.HeaderHeight());
  // The row header: each shown row's number, in a column of its own.
  if (g->GetRowLabelSize() != grid.RowHeaderWidth()) g->SetRowLabelSize(grid.RowHeaderWidth());
  // The column sorted by a title click, marked in its title.
  if (grid.SortColumn() >= 0 && grid.SortColumn() < g->GetNumberCols()) {
    if (g->GetSortingColumn() != grid.SortColumn() || g->IsSortOrderAscending() != grid.SortAscending())
      g->SetSortingColumn(grid.SortColumn(), grid.SortAscending());
  } else if (g->IsSortingBy(g->GetSortingColumn())) {
    g->UnsetSortingColumn();
  }
  // Rows of several lines: the row height times their line count.
  if (grid.HasMultiLineRows() || n.multiLineRows) {
    const std::vector<int32_t>& shown = grid.DisplayRows();
    for (size_t i = 0; i < shown.size() && static_cast<int>(i) < g->GetNumberRows(); ++i) {
      const int height = grid.RowLines(shown[i]) * grid.RowHeight();
      if (g->GetRowSize(static_cast<int>(i)) != height) g->SetRowSize(static_cast<int>(i), height);
    }
    n.multiLineRows = grid.HasMultiLineRows();
  }
  // The kit's edit shown: wx closes an editor its cursor leaves, so the
  // cursor stays on the edited cell while it is open, even where the
  // current cell is another (a merged cell edits at its first column,
  // wherever in it the click put the current cell).
  const std::string editing = grid.Prop("editing");
  bool onEdit = false;
  if (!editing.empty() && g->IsCellEditControlShown()) {
    const int32_t row = std::atoi(editing.c_str()), col = std::atoi(editing.c_str() + editing.find(',') + 1);
    onEdit = g->GetGridCursorRow() == grid.DisplayIndex(row) && g->GetGridCursorCol() == col;
  }
  int index = grid.DisplayIndex(grid.CurrentRow());
  if (!onEdit && index >= 0 && grid.CurrentColumn() >= 0 &&
      (g->GetGridCursorRow() != index || g->GetGridCursorCol() != grid.CurrentColumn()))
    g->SetGridCursor(index, grid.CurrentColumn());
  // A selection of more than one cell (a drag, Shift, Ctrl or Ctrl+A) shows
  // in the selection colour; a lone cell shows by the cursor's frame.
  std::vector<std::array<int, 4>> blocks;
  const std::vector<ui::GridRange>& ranges = grid.SelectionRanges();
  for (const ui::GridRange& r : ranges) {
    const int bottom = std::min(r.bottom, g->GetNumberRows() - 1), right = std::min(r.right, g->GetNumberCols() - 1);
    if (r.top >= 0 && r.left >= 0 && r.top <= bottom && r.left <= right &&
        (ranges.size() > 1 || r.top != r.bottom || r.left != r.right))
      blocks.push_back({r.top, r.left, bottom, right});
  }
  std::vector<std::array<int, 4>> shownBlocks;
  for (const wxGridBlockCoords& b : g->GetSelectedBlocks())
    shownBlocks.push_back({b.GetTopRow(), b.GetLeftCol(), b.GetBottomRow(), b.GetRightCol()});
  if (blocks != shownBlocks) {
    g->ClearSelection();
    for (const auto& b : blocks) g->SelectBlock(b[0], b[1], b[2], b[3], true);
  }
  // An edit the kit opened shows wx's editor on that cell.
  if (!editing.empty() && !g->IsCellEditControlShown()) {
    int32_t row = std::atoi(editing.c_str()), col = std::atoi(editing.c_str() + editing.find(',') + 1);
    int at = grid.DisplayIndex(row);
    if (at >= 0) {
      g->SetGridCursor(at, col);
      // The editor takes the cell's colours as they are now (a grey
      // placeholder the edit replaced is gone).
      g->RefreshAttr(at, col);
      g->EnableCellEditControl();
      // The characters typed before the editor showed.
      const std::string typed = grid.Prop("edit.text");
      wxGridCellEditor* editor = g->IsCellEditControlShown() && !typed.empty() ? g->GetCellEditor(at, col) : nullptr;
      if (editor != nullptr) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(editor->GetControl())) {
          text->ChangeValue(W(typed));
          text->SetInsertionPointEnd();
        }
        editor->DecRef();
      }
    }
  }
  g->EndBatch();
  g->ForceRefresh();  // only the rows on the screen are read again
}

}  // namespace qeLibrary::gui
