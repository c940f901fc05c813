/*
 * Edits the text, sizes and colours of a review shape, or the colour of a dimension, through a
 * property list. Prepare or PrepareDimension sets the target and the mode and copies the starting
 * values into m_saved; XBuildProperties turns these into rows. With a target, edits go straight
 * into it and XRefreshTarget redraws it, while m_saved stays as it was for RevertTarget. Without
 * one, edits collect in m_saved and ApplyToShape hands them to the new shape. Prepare comes before
 * the dialog is run, and the target must stay alive until a revert is no longer wanted.
 */
#include "ui/qeAddTextDlg.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>

#include "model/qeLibBoard.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbDim.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "platform/ui/controls.h"
#include "view/qePCBView.h"
#include "view/qeReviewItemProc.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

plat::ui::DialogTemplate AddTextTemplate() {
  using plat::ui::ItemKind;
  using D = qeAddTextDlg;
  plat::ui::DialogTemplate t;
  t.id = D::IDD;
  t.caption = "Add Text";
  t.rect = {0, 0, 310, 215};
  // The rectangles are left empty because LayoutControls places the controls, and the property
  // list is added in BuildItems.
  t.items.push_back({D::IDC_TEXT, ItemKind::Edit, "", {}, 0});
  t.items.push_back({D::IDC_OK, ItemKind::Button, "OK", {}, plat::ui::kItemDefault});
  t.items.push_back({D::IDC_CANCEL, ItemKind::Button, "Cancel", {}, 0});
  return t;
}

// A number as "%g" writes it, without the locale.
std::string General(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

// atof's reading: the longest number at the front, 0 when there is none.
double Number(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  // from_chars takes neither leading blanks nor a plus sign, so both are passed over first; "
  // +2.5mm" gives 2.5, and "mm" or a value out of range gives 0.
  if (text[start] == '+') ++start;
  double value = 0;
  const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0;
}

bool OnlySpaces(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

const qePcbReview* ReviewOwner(const qeObjCad* object) {
  const qeObject* owner = object != nullptr ? object->GetOwner() : nullptr;
  // The type code is checked before the cast, so an object owned by something else gives null.
  return owner != nullptr && owner->GetTypeCode() == QE_TYPE_PCBREVIEW ? static_cast<const qePcbReview*>(owner)
                                                                      : nullptr;
}

}  // namespace

qeAddTextDlg::qeAddTextDlg(plat::ui::Widget* owner) : Dialog(AddTextTemplate(), owner) {}

qeAddTextDlg::~qeAddTextDlg() { m_target = nullptr; }

void qeAddTextDlg::BuildItems(plat::ui::Widget& window) {
  Dialog::BuildItems(window);
  m_list = window.Add<plat::ui::PropertyList>(&window, IDC_LIST);
}

qePCBView* qeAddTextDlg::View() const { return m_host != nullptr ? m_host->GetAddTextView() : nullptr; }

std::string qeAddTextDlg::ColourText(qeColor colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.GetRed(), colour.GetGreen(), colour.GetBlue());
  return text;
}

// Takes exactly "#RRGGBB" and leaves `colour` untouched on failure. `alpha` may be a whole colour
// value, since just its top byte is used: "#112233" with 0x80000000 gives 0x80332211.
bool qeAddTextDlg::ParseColour(const std::string& text, uint32_t alpha, qeColor& colour) {
  if (text.size() != 7 || text[0] != '#') return false;
  uint32_t rgb = 0;
  const auto result = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  // The end pointer is compared as well, because from_chars stops without an error at a stray
  // character, as in "#12G456".
  if (result.ec != std::errc() || result.ptr != text.data() + 7) return false;
  // The kit writes red first; a colour keeps red in its low byte.
  const uint32_t red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
  colour.SetValue(red | (green << 8) | (blue << 16) | (alpha & 0xFF000000u));
  return true;
}

std::string qeAddTextDlg::XFormatLength(double value) const {
  std::string text = m_host != nullptr ? m_host->FormatLength(value) : std::string();
  if (!text.empty()) return text;
  char buffer[64];
  // Used when the host has no text for the value: 0.25 becomes "0.250000".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

// ------------------------------------------------------------------ prepare

void qeAddTextDlg::XCopyValues(const qePcbShape& from, qePcbShape& to, bool text) const {
  // The markup kind and the geometry are not copied, so the receiving shape keeps its own.
  if (text) {
    to.SetText(from.GetText());
    to.SetTextHeight(from.GetTextHeight());
  }
  to.width = from.width;
  to.flagOne = from.flagOne;
  to.filled = from.filled;
  to.SetTextColor(from.GetTextColor());
  to.SetLineColor(from.GetLineColor());
  to.SetFillColor(from.GetFillColor());
}

void qeAddTextDlg::Prepare(qePcbShape* target, int32_t newKind) {
  m_target = target;
  m_dimension = nullptr;
  qePcbShape fresh;
  const qePcbShape* source = target;
  if (source == nullptr) {
    // The new text takes the review tool's present text style.
    fresh.SetMarkupKind(newKind);
    if (qePCBView* view = View()) view->m_reviewProc.ApplyShapeStyle(&fresh);
    source = &fresh;
  }
  m_kind = source->GetMarkupKind();
  m_mode = m_kind == qeReviewItemProc::KIND_TEXT ? MODE_TEXT : MODE_SHAPE;
  // Edits without a target go to m_saved, and OnPropertyChanged asks it for its kind, so the kind
  // has to be set along with the values.
  m_saved.SetMarkupKind(m_kind);
  XCopyValues(*source, m_saved, true);
  // An open window is filled anew; without one, OnInitDialog does it later.
  if (m_list != nullptr && Window() != nullptr) XBuildProperties();
}

void qeAddTextDlg::PrepareDimension(qePcbDim* dimension) {
  m_target = nullptr;
  m_dimension = dimension;
  m_mode = MODE_DIMENSION;
  // Matches none of the shape kinds tested in XBuildProperties.
  m_kind = -1;
  // The colour is all that a dimension edit changes, so it is all that a revert needs.
  if (dimension != nullptr) m_saved.SetLineColor(dimension->GetColor());
  if (m_list != nullptr && Window() != nullptr) XBuildProperties();
}

void qeAddTextDlg::ApplyToShape(qePcbShape* shape) const {
  if (shape == nullptr) return;
  XCopyValues(m_saved, *shape, true);
  // Overrides the copied width, since a text's line width follows its height.
  if (shape->GetMarkupKind() == qeReviewItemProc::KIND_TEXT) shape->width = kTextLineRatio * m_saved.GetTextHeight();
}

void qeAddTextDlg::RevertTarget() {
  if (m_mode == MODE_DIMENSION) {
    if (m_dimension != nullptr) m_dimension->SetColor(m_saved.GetLineColor());
    XRefreshTarget();
    return;
  }
  // Nothing on the design was changed in this case; the edits went into m_saved.
  if (m_target == nullptr) return;
  m_target->width = m_saved.width;
  m_target->SetLineColor(m_saved.GetLineColor());
  m_target->flagOne = m_saved.flagOne;
  m_target->SetFillColor(m_saved.GetFillColor());
  m_target->filled = m_saved.filled;
  if (m_mode == MODE_TEXT) {
    m_target->SetText(m_saved.GetText());
    m_target->SetTextHeight(m_saved.GetTextHeight());
    if (m_target->GetMarkupKind() == qeReviewItemProc::KIND_TEXT)
      m_target->width = kTextLineRatio * m_saved.GetTextHeight();
    m_target->SetTextColor(m_saved.GetTextColor());
  }
  XRefreshTarget();
}

// ------------------------------------------------------------------ properties

std::vector<double> qeAddTextDlg::TraceWidths(const qeLibBoard* board) {
  // The set sorts the widths and merges equal ones: segments of 0.3, 0.1 and 0.3 give 0.1 and 0.3.
  std::set<double> widths;
  if (board != nullptr) {
    const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
    auto take = [&widths](const qeCadPcb* object) {
      const uint32_t code = object->GetTypeCode();
      if (code == QE_TYPE_NETSEG || code == QE_TYPE_NETSEGARC) widths.insert(static_cast<const qeNetSeg*>(object)->width);
    };
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      const qeCadPcb* child = children.GetAt(i);
      if (child == nullptr) continue;
      if (child->GetTypeCode() == QE_TYPE_NETTRACE) {
        const auto* trace = static_cast<const qeNetTrace*>(child);
        const auto& segments = trace->GetSegments();
        for (int32_t s = 0; s < segments.GetCount(); ++s)
          if (segments.GetAt(s) != nullptr) take(segments.GetAt(s));
        // A trace kept as a point run draws its segments at its own width.
        if (segments.GetCount() == 0 && trace->GetCount() > 1) widths.insert(trace->GetWidth());
      } else {
        take(child);
      }
    }
  }
  return {widths.begin(), widths.end()};
}

std::vector<double> qeAddTextDlg::LineWidthChoices() const {
  std::vector<double> choices;
  // -1 stands for no remembered width. The remembered one comes first and is not merged: 0.2
  // remembered with traces of 0.1 and 0.2 gives 0.2, 0.1, 0.2.
  if (m_host != nullptr && m_host->GetLastLineWidth() != -1) choices.push_back(m_host->GetLastLineWidth());
  qePCBView* view = View();
  for (double width : TraceWidths(view != nullptr ? view->GetBoardPtr() : nullptr)) choices.push_back(width);
  return choices;
}

// Rows count from 1, so 0 can mean that the property has no row in the present mode.
int32_t qeAddTextDlg::RowOf(int32_t property) const {
  if (m_list == nullptr) return 0;
  for (int32_t row = 1; row <= m_list->Count(); ++row)
    if (static_cast<int32_t>(m_list->Data(row)) == property) return row;
  return 0;
}

void qeAddTextDlg::XBuildProperties() {
  using plat::ui::PropertyKind;
  // Filling the controls can set off the change handlers, which return at once while this is set;
  // otherwise the filling would be taken for edits by the user.
  m_building = true;
  m_list->RemoveAll();
  auto add = [this](int32_t property, const std::string& name, PropertyKind kind, const std::string& value,
                    const std::vector<std::string>& options, uint32_t flags) {
    const int32_t row = m_list->Add(plat::ui::kNoGroup, name, kind, value, options, flags);
    // The rows differ with the mode, so the property number travels with the row and onChanged
    // reads it back from there.
    m_list->SetData(row, static_cast<uint32_t>(property));
    return row;
  };
  const bool hasTarget = m_target != nullptr;
  if (m_mode == MODE_TEXT) {
    std::vector<std::string> heights;
    for (int i = 1; i <= 10; ++i) heights.push_back(std::to_string(i));
    const int32_t row = add(PROP_TEXT_HEIGHT, "Text Height", PropertyKind::Options, General(m_saved.GetTextHeight()),
                            heights, plat::ui::kPropFreeText);
    m_list->SetProp("prop." + std::to_string(row) + ".description", "Text Size");
    add(PROP_TEXT_COLOR, "Text Color", PropertyKind::Colour, ColourText(m_saved.GetTextColor()), {},
        plat::ui::kPropOtherColour);
  }
  if (m_mode == MODE_SHAPE) {
    std::vector<std::string> widths;
    for (double width : LineWidthChoices()) widths.push_back(XFormatLength(width));
    add(PROP_LINE_WIDTH, "Line Width", PropertyKind::Options, XFormatLength(m_saved.width), widths,
        plat::ui::kPropFreeText);
  }
  // A new shape gets just its width row. An existing one also gets its line colour, and its fill
  // colour unless its kind is 1 to 3; a text gets both colours either way.
  if (m_mode == MODE_TEXT || (m_mode == MODE_SHAPE && hasTarget)) {
    add(PROP_LINE_COLOR, "Line Color", PropertyKind::Colour,
        m_saved.flagOne == 1 ? ColourText(m_saved.GetLineColor()) : std::string(kNoLine), {kNoLine},
        plat::ui::kPropOtherColour);
  } else if (m_mode == MODE_DIMENSION) {
    add(PROP_LINE_COLOR, "Line Color", PropertyKind::Colour, ColourText(m_saved.GetLineColor()), {},
        plat::ui::kPropOtherColour);
  }
  const bool lineKind = m_kind >= 1 && m_kind <= 3;
  if (m_mode == MODE_TEXT || (m_mode == MODE_SHAPE && hasTarget && !lineKind)) {
    add(PROP_FILL_COLOR, "Fill Color", PropertyKind::Colour,
        m_saved.filled == 1 ? ColourText(m_saved.GetFillColor()) : std::string(kNoFill), {kNoFill},
        plat::ui::kPropOtherColour);
  }
  m_list->SetNameWidth(100);
  if (m_mode == MODE_TEXT) {
    if (auto* edit = ItemAs<plat::ui::Edit>(IDC_TEXT)) {
      edit->SetText(static_cast<const char*>(m_saved.GetText()));
      edit->SetSelection(0, -1);
    }
  }
  m_building = false;
}

bool qeAddTextDlg::IsOkEnabled() const {
  if (m_mode != MODE_TEXT) return true;
  const auto* edit = ItemAs<plat::ui::Edit>(IDC_TEXT);
  // Read from the edit box and not from m_saved, which does not follow the typing while there is a
  // target.
  return edit != nullptr && !OnlySpaces(edit->Text());
}

// ------------------------------------------------------------------ edits

void qeAddTextDlg::XRefreshTarget() {
  qePCBView* view = View();
  qeObjCad* object = m_mode == MODE_DIMENSION ? static_cast<qeObjCad*>(m_dimension) : m_target;
  if (view == nullptr || object == nullptr) return;
  if (const qePcbReview* owner = ReviewOwner(object)) {
    // Stamped before the pane is refreshed, so that a pane showing the time gets the new one.
    const_cast<qePcbReview*>(owner)->SetTimeStamp();
    if (view->GetFrame() != nullptr) view->GetFrame()->RefreshReviewPane();
  }
  // A text box follows its text: its frame is measured again.
  if (m_target != nullptr && m_mode != MODE_DIMENSION && m_target->GetOutline() != nullptr &&
      m_target->GetMarkupKind() == qeReviewItemProc::KIND_TEXT)
    qeReviewItemProc::BuildShapeGeometry(m_target, view->MeasureCommentText(*m_target));
  // Drawn last, after the frame has been measured for the new text.
  view->Redraw();
}

void qeAddTextDlg::OnTextChanged(const std::string& text) {
  if (m_building) return;
  qePCBView* view = View();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  const qeString value(text.c_str());
  // A new text keeps its values to itself: the design's selection is never
  // taken for a target.
  if (m_target != nullptr) {
    m_target->SetText(value);
    XRefreshTarget();
  } else {
    m_saved.SetText(value);
  }
}

void qeAddTextDlg::OnPropertyChanged(int32_t property, const std::string& value) {
  if (m_building) return;
  qePCBView* view = View();
  if (view == nullptr || view->GetBoardPtr() == nullptr) return;
  // Writing through this reference changes the design's shape at once, or the waiting values of a
  // new one.
  qePcbShape& shape = m_target != nullptr ? *m_target : m_saved;
  // A new text or shape is not on the design yet, so its edits call for no redraw.
  const bool live = m_target != nullptr || (m_mode == MODE_DIMENSION && m_dimension != nullptr);
  switch (property) {
    case PROP_TEXT_HEIGHT: {
      const double height = Number(value);
      shape.SetTextHeight(height);
      // The line width of a text is tied to its height, so both change together.
      if (shape.GetMarkupKind() == qeReviewItemProc::KIND_TEXT) shape.width = kTextLineRatio * height;
      break;
    }
    case PROP_TEXT_COLOR: {
      qeColor colour = shape.GetTextColor();
      // The old value supplies the alpha byte; text that is no colour leaves the shape as it was.
      if (ParseColour(value, colour.GetValue(), colour)) shape.SetTextColor(colour);
      break;
    }
    case PROP_LINE_WIDTH: {
      const double width = Number(value);
      shape.width = width;
      // Remembered for LineWidthChoices, which offers it first the next time; the width of a new
      // shape is not remembered here.
      if (m_target != nullptr && m_host != nullptr) m_host->SetLastLineWidth(width);
      break;
    }
    case PROP_LINE_COLOR: {
      if (m_mode == MODE_DIMENSION) {
        if (m_dimension == nullptr) return;
        qeColor colour = m_dimension->GetColor();
        if (ParseColour(value, colour.GetValue(), colour)) m_dimension->SetColor(colour);
        break;
      }
      qeColor colour = shape.GetLineColor();
      if (value == kNoLine) {
        // The colour itself is kept, so just the line is switched off; picking a colour below
        // switches it on again.
        shape.flagOne = 0;
      } else if (ParseColour(value, colour.GetValue(), colour)) {
        shape.SetLineColor(colour);
        shape.flagOne = 1;
      }
      break;
    }
    case PROP_FILL_COLOR: {
      qeColor colour = shape.GetFillColor();
      if (value == kNoFill) {
        shape.filled = 0;
      } else if (ParseColour(value, colour.GetValue(), colour)) {
        shape.SetFillColor(colour);
        shape.filled = 1;
      }
      break;
    }
    default: return;
  }
  if (live) XRefreshTarget();
}

// ------------------------------------------------------------------ window

bool qeAddTextDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  if (m_host != nullptr && m_host->GetInterfaceFont() != nullptr) {
    const plat::ui::Font& font = *m_host->GetInterfaceFont();
    Window()->SetFont(font);
    for (plat::ui::Widget* child : Window()->Children()) child->SetFont(font);
  }
  m_list->Show(true);
  m_list->onChanged = [this](int32_t row, const std::string&, const std::string& after) {
    OnPropertyChanged(static_cast<int32_t>(m_list->Data(row)), after);
  };
  OnNotify(IDC_TEXT, plat::ui::kNotifyChange, [this] {
    if (const auto* edit = ItemAs<plat::ui::Edit>(IDC_TEXT)) OnTextChanged(edit->Text());
  });
  // Comes after the handlers are connected; m_building keeps them quiet while the rows go in.
  XBuildProperties();
  const plat::WindowRect r = Window()->Rect();
  LayoutControls(r.right - r.left, r.bottom - r.top);
  if (plat::ui::Widget* edit = Item(IDC_TEXT); edit != nullptr && m_mode == MODE_TEXT) edit->SetFocus();
  UpdateControls();
  return true;
}

void qeAddTextDlg::OnShowWindow(bool shown) {
  if (!shown || Window() == nullptr) return;
  Window()->SetText(m_mode == MODE_TEXT ? "Edit Text" : m_mode == MODE_SHAPE ? "Edit Shape" : "Edit Dimension");
  const plat::WindowRect r = Window()->Rect();
  // The mode may have changed through Prepare since the last layout, and it decides whether the
  // edit box has a place.
  LayoutControls(r.right - r.left, r.bottom - r.top);
  if (m_mode == MODE_TEXT) {
    if (plat::ui::Widget* edit = Item(IDC_TEXT)) edit->SetFocus();
  } else if (plat::ui::Widget* ok = Item(IDC_OK)) {
    ok->SetFocus();
  }
}

void qeAddTextDlg::LayoutControls(int32_t width, int32_t height) {
  if (Window() == nullptr) return;
  // The window's own list: a new window lays out before it has one.
  plat::ui::Widget* list = Window()->FindChild(IDC_LIST);
  if (list != m_list) list = nullptr;
  plat::ui::Widget* edit = Item(IDC_TEXT);
  // At 310 by 215 the edit box takes rows 10 to 30, the list 40 to 175 and the buttons 185 to 205;
  // the other modes start the list at 10.
  if (m_mode == MODE_TEXT) {
    if (edit != nullptr) {
      edit->Show(true);
      edit->Enable(true);
      edit->SetRect({10, 10, width - 10, 30});
    }
    // std::max keeps the rectangle from turning over: a height of 60 would put the bottom at 20,
    // above the top at 40.
    if (list != nullptr) list->SetRect({10, 40, width - 10, std::max(40, height - 40)});
  } else {
    if (edit != nullptr) {
      edit->Enable(false);
      edit->Show(false);
    }
    if (list != nullptr) list->SetRect({10, 10, width - 10, std::max(10, height - 40)});
  }
  if (plat::ui::Widget* ok = Item(IDC_OK)) ok->SetRect({width - 180, height - 30, width - 100, height - 10});
  if (plat::ui::Widget* cancel = Item(IDC_CANCEL)) cancel->SetRect({width - 90, height - 30, width - 10, height - 10});
}

void qeAddTextDlg::OnSize(int32_t width, int32_t height) { LayoutControls(width, height); }

// The list goes with the window; the next run builds a new one. The target
// stays: Cancel after a modal run still reverts it.
void qeAddTextDlg::OnWindowDestroyed() { m_list = nullptr; }

bool qeAddTextDlg::OnIdle(int32_t count) {
  // Compared first, so Enable is called when the state really changes and not on every idle round.
  if (plat::ui::Widget* ok = Item(IDC_OK); ok != nullptr && ok->Enabled() != IsOkEnabled()) ok->Enable(IsOkEnabled());
  if (plat::ui::Widget* edit = Item(IDC_TEXT); edit != nullptr && edit->Enabled() != (m_mode == MODE_TEXT))
    edit->Enable(m_mode == MODE_TEXT);
  return Dialog::OnIdle(count);
}

bool qeAddTextDlg::HandleControl(int32_t id, uint16_t code) {
  if (code == plat::ui::kNotifyClicked && id == IDC_OK) {
    // Tested again because the button's state is brought up to date in OnIdle, which may lag
    // behind the last keystroke.
    if (IsOkEnabled()) EndDialog(plat::ui::kIdOk);
    return true;
  }
  if (code == plat::ui::kNotifyClicked && id == IDC_CANCEL) {
    // Ends the run without undoing anything here; live edits are taken back by a separate call to
    // RevertTarget.
    EndDialog(plat::ui::kIdCancel);
    return true;
  }
  return Dialog::HandleControl(id, code);
}

}  // namespace qeLibrary
