// The layer page of the quick menu: its controls, its grid and the saved
// layer sets (see ui/qeQuickMenuLayerDlg.h).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>

#include "geometry/qeColor.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/ui/grid.h"
#include "render/qeDisplayDB.h"
#include "ui/qeQuickMenuLayerDlg.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::ui::DialogItem;
using plat::ui::GridCell;
using plat::ui::ItemKind;

// A layer mapping with this value is shown as "All" in the number column.
constexpr uint32_t kAllLayers = 0xE0000000u;
// Stands for the last layer whatever the board's layer count; MappedText turns it into that count.
constexpr uint32_t kBottom = 4094;

// The class sits in the top four bits, so 0x10000005 is class 1 and a small id such as 3 is class
// 0. FillLayerGrid sorts layers into its two groups by it.
uint32_t LayerClass(uint32_t id) { return id >> 28; }

// Takes a width and a height, while the stored rectangle holds right and bottom edges: x 80 with
// width 60 ends at 140.
DialogItem MakeItem(int32_t id, ItemKind kind, const char* text, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint32_t style = 0) {
  DialogItem item;
  item.id = id;
  item.kind = kind;
  item.text = text;
  item.rect = {x, y, x + w, y + h};
  item.style = style;
  return item;
}

plat::ui::DialogTemplate PageTemplate() {
  using D = qeQDisplayControlLayerDlg;
  constexpr uint32_t off = plat::ui::kItemHidden | plat::ui::kItemDisabled;
  plat::ui::DialogTemplate t;
  t.id = D::IDD;
  t.rect = {0, 0, 330, 500};
  // Several controls share a place on purpose: Anything with Prev, Nothing with Next, and the
  // reference row with the scheme row. ApplyModeControls shows one set and hides the other.
  t.items = {
      MakeItem(plat::ui::kIdOk, ItemKind::Button, "OK", 0, 0, 1, 1, off),
      MakeItem(plat::ui::kIdCancel, ItemKind::Button, "Cancel", 0, 0, 1, 1, off),
      MakeItem(D::IDC_GROUP, ItemKind::Group, "", 0, 34, 329, 466),
      MakeItem(D::IDC_ANYTHING, ItemKind::Button, "Anything", 10, 11, 60, 22),
      MakeItem(D::IDC_NOTHING, ItemKind::Button, "Nothing", 80, 11, 60, 22),
      MakeItem(D::IDC_PREV, ItemKind::Button, "Prev", 10, 11, 60, 22),
      MakeItem(D::IDC_NEXT, ItemKind::Button, "Next", 80, 11, 60, 22),
      MakeItem(D::IDC_DISPLAY, ItemKind::Button, "D", 147, 11, 23, 23),
      MakeItem(D::IDC_VERTICAL, ItemKind::Button, "V", 171, 11, 23, 23),
      MakeItem(D::IDC_STACKUP, ItemKind::Button, "S", 195, 11, 23, 23),
      MakeItem(D::IDC_REFERENCE, ItemKind::Check, "View with Reference Layer:", 10, 55, 196, 22),
      MakeItem(D::IDC_REFERENCE_SIDE, ItemKind::Combo, "", 208, 55, 62, 22),
      MakeItem(D::IDC_REFERENCE_COUNT, ItemKind::Combo, "", 272, 55, 52, 22),
      MakeItem(D::IDC_SET_LABEL, ItemKind::Static, "Scheme: ", 6, 58, 62, 22),
      MakeItem(D::IDC_SET_BOX, ItemKind::Combo, "", 68, 55, 140, 22, plat::ui::kItemEditable),
      MakeItem(D::IDC_SET_SAVE, ItemKind::Button, "+", 208, 55, 20, 21),
      MakeItem(D::IDC_SET_DELETE, ItemKind::Button, "-", 228, 55, 20, 21),
      MakeItem(D::IDC_VIEW_GUIDES, ItemKind::Check, "View Guides", 10, 80, 100, 20, off),
      MakeItem(D::IDC_USED_ONLY, ItemKind::Check, "Used Layer Only", 120, 80, 120, 20, off),
      MakeItem(D::IDC_ACTIVE_CHECK, ItemKind::Check, "Active Layer", 0, 0, 1, 1, off),
      MakeItem(D::IDC_ALL_CHECK, ItemKind::Check, "All Layer", 0, 0, 1, 1, off),
  };
  return t;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
  // The size test comes first because this form of std::equal reads as many characters from b as a
  // has. The casts matter too: toupper is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  // An empty prefix matches any text.
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string Upper(std::string s) {
  // Works byte by byte, so the result has the same length as the input. ReplaceNoCase relies on
  // that to use one index for both strings.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every case-insensitive occurrence of `word` replaced by `by`.
bool ReplaceNoCase(std::string& text, const std::string& word, const std::string& by) {
  // The search runs on an upper-case copy, so `word` must be given in capitals, while the
  // characters kept come from the original text with their case unchanged.
  const std::string upper = Upper(text);
  // The false result tells MakeLayerSortKey that the word was absent and the next one may be
  // tried.
  if (upper.find(word) == std::string::npos) return false;
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Near the end of the text, compare looks at the characters that are left, so a short
    // remainder simply does not match.
    if (upper.compare(i, word.size(), word) == 0) {
      out += by;
      i += word.size();
    } else {
      out += text[i++];
    }
  }
  text = out;
  return true;
}

qeLayerStackupDB* StackupOf(qePCBView* view) { return view != nullptr ? qeStackupOf(*view) : nullptr; }

}  // namespace

qeQDisplayControlLayerDlg::qeQDisplayControlLayerDlg() : Dialog(PageTemplate()) {}

qeQDisplayControlLayerDlg::~qeQDisplayControlLayerDlg() = default;

// --------------------------------------------------------------- sort keys

void qeQDisplayControlLayerDlg::MakeLayerSortKey(qeString& name) {
  // Rewrites the name so that plain string order gives the order wanted on screen. "!" sorts
  // before letters and digits and "~" after them, which puts top layers first and bottom layers
  // last. Numbers are padded to five digits: "Layer 2" becomes "Layer 00002" and so comes before
  // "Layer 00010".
  std::string text = name.GetText();
  // BOTTOM is tried when the name holds no TOP, so a name with both words sorts as a top layer.
  if (!ReplaceNoCase(text, "TOP", "!")) ReplaceNoCase(text, "BOTTOM", "~");
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // The test also guards the subtraction, which is unsigned and would wrap for a run longer than
    // five digits. Longer runs are kept whole.
    if (end - i < 5) out.append(5 - (end - i), '0');
    out.append(text, i, end - i);
    i = end;
  }
  name = out.c_str();
}

bool qeQDisplayControlLayerDlg::IsNumber(const std::string& text) {
  // Digits alone count: an empty text, a sign or a space gives false.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// ------------------------------------------------------------ initialising

bool qeQDisplayControlLayerDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  // Must come before InitLayerGrid. It hides the controls that depend on the view mode, and the
  // fill at the end of InitLayerGrid shows the ones that fit; in reverse order those would stay
  // hidden until the next fill.
  InitControls();
  InitLayerGrid();
  return true;
}

// Starts the page with its controls disabled, since nothing is bound yet. Bind enables them once
// there is a board or a display to act on.
void qeQDisplayControlLayerDlg::InitControls() {
  for (int32_t id : {IDC_ANYTHING, IDC_NOTHING, IDC_PREV, IDC_NEXT, IDC_REFERENCE, IDC_REFERENCE_SIDE,
                     IDC_REFERENCE_COUNT, IDC_SET_SAVE, IDC_SET_DELETE, IDC_VIEW_GUIDES, IDC_USED_ONLY}) {
    EnableControl(id, false);
    ShowControl(id, false);
  }
  ShowControl(IDC_SET_LABEL, false);
  ShowControl(IDC_SET_BOX, false);
  EnableControl(IDC_STACKUP, false);
  EnableControl(IDC_DISPLAY, false);
  ShowControl(IDC_VERTICAL, false);
  ShowControl(IDC_VERTICAL, true);
  // Icon buttons: a picture and a tip instead of their letters.
  const std::pair<int32_t, std::pair<int32_t, const char*>> icons[] = {
      {IDC_STACKUP, {423, "Stackup"}}, {IDC_DISPLAY, {409, "Display"}}, {IDC_VERTICAL, {424, "Vertical View"}},
      {IDC_SET_SAVE, {431, "Save"}},   {IDC_SET_DELETE, {429, "Delete"}}};
  for (const auto& [id, icon] : icons) {
    auto* button = ItemAs<plat::ui::Button>(id);
    // An id that is missing or is not a button is passed over, so the template can lose an item
    // without breaking the loop.
    if (button == nullptr) continue;
    button->SetText("");
    button->SetImage(icon.first);
    button->SetProp("tip", icon.second);
  }
  if (auto* b = ItemAs<plat::ui::Button>(IDC_SET_SAVE)) b->SetProp("image.hot", "430");
  if (auto* b = ItemAs<plat::ui::Button>(IDC_SET_DELETE)) b->SetProp("image.hot", "428");

  OnCommand(IDC_ANYTHING, [this] { OnBtnAnything(); });
  OnCommand(IDC_NOTHING, [this] { OnBtnNothing(); });
  OnCommand(IDC_PREV, [this] { OnBtnPrev(); });
  OnCommand(IDC_NEXT, [this] { OnBtnNext(); });
  OnCommand(IDC_REFERENCE, [this] { OnViewWithReferenceLayer(); });
  OnNotify(IDC_REFERENCE_COUNT, plat::ui::kNotifySelChange, [this] { OnReferenceCountChanged(); });
  OnNotify(IDC_REFERENCE_SIDE, plat::ui::kNotifySelChange, [this] { OnReferenceSideChanged(); });
  // The scheme box reports two events with different effects: picking an entry applies that set to
  // the display, while typing just re-evaluates the save and delete buttons.
  OnNotify(IDC_SET_BOX, plat::ui::kNotifySelChange, [this] { OnLayerSetChosen(); });
  OnNotify(IDC_SET_BOX, plat::ui::kNotifyEditChange, [this] { OnLayerSetEdited(); });
  OnCommand(IDC_SET_SAVE, [this] { OnBtnSaveLayerSet(); });
  OnCommand(IDC_SET_DELETE, [this] { OnBtnDeleteLayerSet(); });
  OnCommand(IDC_STACKUP, [this] { OnBtnStackup(); });
  OnCommand(IDC_DISPLAY, [this] {
    // The host is looked up at the click, not when the handler is installed, so it may be set or
    // replaced after the page is created.
    if (m_host) m_host->ShowDisplayControl(0);
  });
  OnCommand(IDC_VERTICAL, [this] {
    if (m_host) m_host->ToggleTabView();
  });
}

void qeQDisplayControlLayerDlg::InitLayerGrid() {
  plat::ui::Widget* window = Window();
  // Without a window m_grid stays null, which is why OnSize and FillLayerGrid test it before doing
  // anything.
  if (window == nullptr) return;
  m_grid = window->Add<qeCBCGPGridCtrl>(window, IDD);
  m_grid->Show(true);
  // The grid's callbacks are lambdas without captures that get this pointer back as void*. They
  // cast it to this class, so the owner must be a qeQDisplayControlLayerDlg.
  m_grid->m_pOwner = this;
  m_grid->m_pfnOnLButtonDown = [](void* owner, uint32_t flags, int32_t x, int32_t y, int32_t phase) {
    static_cast<qeQDisplayControlLayerDlg*>(owner)->OnGridLButtonDown(flags, x, y, phase);
  };
  m_grid->m_pfnOnLButtonUp = [](void* owner, uint32_t flags, int32_t x, int32_t y, int32_t) {
    static_cast<qeQDisplayControlLayerDlg*>(owner)->OnGridLButtonUp(flags, x, y);
  };
  m_grid->m_pfnOnKeyDown = [](void* owner, uint32_t key, uint32_t, uint32_t) {
    static_cast<qeQDisplayControlLayerDlg*>(owner)->OnGridKeyDown(key);
  };
  m_grid->m_pfnOnKeyUp = [](void* owner, uint32_t key, uint32_t, uint32_t) {
    static_cast<qeQDisplayControlLayerDlg*>(owner)->OnGridKeyUp(key);
  };
  // Runs when an in-place edit ends; the number cells of the logical rows are the ones AddLayerRow
  // leaves open to editing.
  m_grid->m_pfnOnEndInplaceEdit = [](void* owner, int32_t row, int32_t col) {
    static_cast<qeQDisplayControlLayerDlg*>(owner)->OnMappingEdited(row, col);
  };
  // Zero width hides this column, but its text is needed: RowLayer reads the layer id back from
  // it. Cells are addressed through the COL_ constants, so the order of these AddColumn calls has
  // to agree with them.
  m_grid->AddColumn("Layer Number", 0);
  m_grid->AddColumn("Active", 50);
  // "Visible" and "Color" a few pixels wider than their classic widths and
  // the name column as much narrower: in the desktop's bold title font the
  // two titles did not fit and showed cut.
  m_grid->AddColumn("Visible", 58);
  m_grid->AddColumn("#", 30);
  m_grid->AddColumn("Layer Name", 110);
  m_grid->AddColumn("Color", 46);
  for (int32_t col : {COL_ACTIVE, COL_CHECK, COL_NUMBER}) m_grid->SetProp("align." + std::to_string(col), "centre");
  // The grid was added after the window got its size, so it is laid out here instead of waiting
  // for a resize.
  const plat::WindowRect r = window->Rect();
  OnSize(r.right - r.left, r.bottom - r.top);
  FillLayerGrid();
}

// A missing control is ignored here and in ShowControl, so callers can pass lists of ids without
// checking them.
void qeQDisplayControlLayerDlg::EnableControl(int32_t id, bool on) {
  if (plat::ui::Widget* w = Control(id)) w->Enable(on);
}

void qeQDisplayControlLayerDlg::ShowControl(int32_t id, bool on) {
  if (plat::ui::Widget* w = Control(id)) w->Show(on);
}

void qeQDisplayControlLayerDlg::SetPageFont(const plat::ui::Font& font) {
  m_font = font;
  for (int32_t id : {IDC_DISPLAY, IDC_VERTICAL, IDC_STACKUP, IDC_ANYTHING, IDC_NOTHING, IDC_PREV, IDC_NEXT,
                     IDC_REFERENCE, IDC_REFERENCE_SIDE, IDC_REFERENCE_COUNT, IDC_GROUP, IDC_SET_LABEL, IDC_SET_BOX,
                     IDC_SET_SAVE, IDC_SET_DELETE})
    if (plat::ui::Widget* w = Control(id)) w->SetFont(font);
  if (Window()) Window()->SetFont(font);
}

void qeQDisplayControlLayerDlg::OnSize(int32_t width, int32_t height) {
  if (m_grid == nullptr) return;
  // A zero or negative size falls back to the last one used, for each direction separately: after
  // 330 by 500, a call with 0 and 400 lays the page out at 330 by 400.
  if (width <= 0) width = m_lastWidth;
  if (height <= 0) height = m_lastHeight;
  m_lastWidth = width;
  m_lastHeight = height;
  auto place = [this](int32_t id, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Negative sizes become zero, so a very small page gives empty rectangles and not inverted
    // ones. At height 20 the frame's height of -15 is placed as 0.
    if (plat::ui::Widget* c = Control(id)) c->SetRect({x, y, x + std::max(0, w), y + std::max(0, h)});
  };
  // The fixed positions here repeat those in PageTemplate, so a control that moves has to be
  // changed in both places.
  place(IDC_ANYTHING, 10, 11, 60, 22);
  place(IDC_PREV, 10, 11, 60, 22);
  place(IDC_NOTHING, 80, 11, 60, 22);
  place(IDC_NEXT, 80, 11, 60, 22);
  place(IDC_DISPLAY, 147, 11, 23, 23);
  place(IDC_VERTICAL, 171, 11, 23, 23);
  place(IDC_STACKUP, 195, 11, 23, 23);
  // The frame runs to the page's bottom edge.
  place(IDC_GROUP, 0, 34, width - 1, height - 35);
  // The check box fits its caption in the pane's font.
  place(IDC_REFERENCE, 10, 55, 196, 22);
  place(IDC_REFERENCE_SIDE, 208, 55, 62, 22);
  place(IDC_REFERENCE_COUNT, 272, 55, 52, 22);
  // The label fits "Scheme: " in the pane's font; the box and the two
  // buttons sit edge to edge.
  place(IDC_SET_LABEL, 6, 58, 62, 22);
  place(IDC_SET_BOX, 68, 55, 140, 22);
  place(IDC_SET_SAVE, 208, 55, 20, 21);
  place(IDC_SET_DELETE, 228, 55, 20, 21);
  // The grid starts below the two rows of controls. On a page less than 90 high its bottom edge
  // stays at 90, which makes it empty.
  m_grid->SetRect({0, 90, std::max(0, width - 1), std::max(90, height)});
  for (int32_t id : {IDC_DISPLAY, IDC_VERTICAL, IDC_STACKUP, IDC_ANYTHING, IDC_NOTHING, IDC_PREV, IDC_NEXT})
    if (plat::ui::Widget* c = Control(id)) c->Invalidate();
}

// ----------------------------------------------------------------- binding

void qeQDisplayControlLayerDlg::Bind(qeDisplayDB* display) {
  // Connects the page to a display, or disconnects it when `display` is null. The rows of the grid
  // are not rebuilt here; that takes a call to FillLayerGrid.
  m_pDisplay = display;
  // Emptied before anything else, so that no set names of the previous view remain, even when the
  // new display or board is null.
  if (auto* box = SetBox()) {
    box->ResetContent();
    box->SetValue("");
  }
  EnableControl(IDC_SET_SAVE, false);
  EnableControl(IDC_SET_DELETE, false);
  m_pView = m_host != nullptr ? m_host->GetActiveView() : nullptr;
  qeLibBoard* board = m_pView != nullptr ? m_pView->GetBoardPtr() : nullptr;
  if (board != nullptr && display != nullptr) {
    // The view needs an entry under kLastView because ApplyChosenSet saves the current display
    // into it before another set is applied. When there is none, it starts as a copy of the
    // present display.
    if (!m_pView->HasLayerSet(kLastView) || m_pView->GetLayerSet(kLastView) == nullptr) {
      auto* last = new qeDisplayDB();
      last->CopyFrom(display);
      // The new object is handed to the view; this dialog keeps no pointer to it.
      m_pView->SetLayerSet(kLastView, last);
    }
    // A set a document marked absent has nothing to apply: it is not listed.
    if (auto* box = SetBox())
      for (auto it = m_pView->GetLayerSetIterator(); it.GetNode() != nullptr;) {
        // The key has to be read first, because GetNext moves the iterator on.
        const qeString name = it.GetKey();
        if (it.GetNext() != nullptr) box->AddString(name.GetText());
      }
  }
  // These controls are enabled for a board and disabled again below when the display is null, so a
  // board alone does not leave them usable.
  if (board != nullptr) {
    for (int32_t id : {IDC_ANYTHING, IDC_NOTHING, IDC_STACKUP, IDC_DISPLAY, IDC_PREV, IDC_NEXT, IDC_REFERENCE,
                       IDC_VIEW_GUIDES, IDC_USED_ONLY})
      EnableControl(id, true);
    // Points into the board's layer manager and is not owned here. FillLayerGrid fetches it again,
    // so a change of board is picked up there.
    m_pLayers = board->GetLayerManager() != nullptr ? &board->GetLayerManager()->GetLayerMap() : nullptr;
  } else {
    m_pLayers = nullptr;
  }
  if (display != nullptr) {
    if (auto* count = ItemAs<plat::ui::ComboBox>(IDC_REFERENCE_COUNT)) {
      count->ResetContent();
      // At most three reference layers are offered, fewer on a smaller board. With two layers the
      // list is 1 and 2, and a stored option of 2 selects index 1.
      const int32_t n = std::min(display->GetLayerCount(), 3);
      for (int32_t i = 1; i <= n; ++i) count->AddString(std::to_string(i));
      // An option outside the list (a document's) shows no choice.
      const uint32_t option = display->GetOption(QE_OPT_REFERENCE_COUNT);
      count->SetCurSel(option >= 1 && option <= static_cast<uint32_t>(n) ? static_cast<int32_t>(option) - 1 : -1);
    }
    if (auto* side = ItemAs<plat::ui::ComboBox>(IDC_REFERENCE_SIDE)) {
      side->ResetContent();
      // The order of these texts is fixed by the stored option, which is the list index itself: 0
      // Upper, 1 Lower, 2 Both. OnReferenceSideChanged writes the index back unchanged.
      for (const char* text : {"Upper", "Lower", "Both"}) side->AddString(text);
      const uint32_t option = display->GetOption(QE_OPT_REFERENCE_SIDE);
      side->SetCurSel(option <= 2 ? static_cast<int32_t>(option) : -1);
    }
    const bool reference = display->GetOption(QE_OPT_REFERENCE_VIEW) != 0;
    if (auto* check = ItemAs<plat::ui::CheckBox>(IDC_REFERENCE)) check->SetCheck(reference ? 1 : 0);
    EnableControl(IDC_REFERENCE_SIDE, reference);
    EnableControl(IDC_REFERENCE_COUNT, reference);
    EnableControl(IDC_SET_LABEL, true);
    EnableControl(IDC_SET_BOX, true);
    UpdateSetButtons();
  } else {
    for (int32_t id : {IDC_ANYTHING, IDC_NOTHING, IDC_PREV, IDC_NEXT, IDC_REFERENCE, IDC_REFERENCE_SIDE,
                       IDC_REFERENCE_COUNT, IDC_STACKUP, IDC_DISPLAY, IDC_SET_LABEL, IDC_SET_BOX, IDC_SET_SAVE,
                       IDC_SET_DELETE, IDC_VIEW_GUIDES, IDC_USED_ONLY})
      EnableControl(id, false);
  }
}

void qeQDisplayControlLayerDlg::UpdateSetButtons() {
  auto* box = SetBox();
  const std::string text = box != nullptr ? box->Value() : std::string();
  // The kLastView name is reserved in any case of letters, because its set is overwritten whenever
  // another set is chosen. An empty name cannot be saved or deleted either.
  const bool on = !text.empty() && !EqualsNoCase(text, kLastView);
  EnableControl(IDC_SET_SAVE, on);
  EnableControl(IDC_SET_DELETE, on);
}

// ----------------------------------------------------------------- filling

std::string qeQDisplayControlLayerDlg::MappedText(uint32_t id) const {
  // Gives the number shown for a layer, or an empty text when the number is 0. On a board of six
  // layers kBottom is shown as "6"; without a display the count is 0, so kBottom gives an empty
  // text.
  const int32_t count = m_pDisplay != nullptr ? m_pDisplay->GetLayerCount() : 0;
  const qeLayerStackupDB* stackup = StackupOf(m_pView);
  int32_t number = 0;
  if (stackup == nullptr) {
    number = id == kBottom ? count : static_cast<int32_t>(id);
  } else {
    // The stackup can itself answer with kBottom, so the result needs the same conversion to the
    // layer count.
    number = stackup->GetMappedLayer(id);
    if (number == static_cast<int32_t>(kBottom)) number = count;
  }
  return number == 0 ? std::string() : std::to_string(number);
}

int32_t qeQDisplayControlLayerDlg::AddGroupRow(uint32_t kind) {
  const char* caption = kind == kPhysicalGroup ? "Physical Layer" : kind == kLogicalGroup ? "Logical Layer" : "";
  const int32_t row = m_grid->AddGroup(caption);
  for (int32_t col = 1; col <= COL_COLOR; ++col) {
    // Column 0 is hidden: the name column carries the title on screen.
    GridCell cell = GridCell::Text(col == COL_NAME ? caption : "");
    cell.readOnly = true;
    m_grid->SetCell(row, col, cell);
  }
  // One cell across the row, its title at the left.
  const int32_t index = m_grid->DisplayIndex(row);
  // Merging goes by position on display, not by row id, and the two must not be mixed. A negative
  // index means that the row is not displayed.
  if (index >= 0) m_grid->MergeCells(COL_ID, index, COL_COLOR, index);
  return row;
}

void qeQDisplayControlLayerDlg::AddLayerRow(uint32_t id, const qePcbLayer& layer, bool logical,
                                            int32_t physicalRows) {
  // m_pDisplay and m_grid are used without a test, so the caller has to make sure of both, as
  // FillLayerGrid does.
  qeDisplayDB& d = *m_pDisplay;
  const bool activeView = d.IsActiveLayerOnly();
  // The box has two meanings: in the active-layer view it tells whether the layer is forced on,
  // otherwise whether it is visible.
  const bool check = activeView ? d.IsForcedLayer(id) : d.IsLayerVisible(id);
  int32_t& group = logical ? m_logicalGroup : m_physicalGroup;
  // A group row is made with its first layer, so a group without layers gets no heading. Zero
  // means that there is no row yet, the same convention as in FindLayerRow.
  if (group == 0) group = AddGroupRow(logical ? kLogicalGroup : kPhysicalGroup);
  const int32_t row = m_grid->AddRow(group);
  m_layerRows.push_back(row);
  // Lets FindLayerRow go from a layer id to its row without searching the grid. FillLayerGrid
  // clears both lists before rows are added again.
  m_rowOfLayer.emplace(id, row);
  auto text = [](const std::string& t) {
    GridCell c = GridCell::Text(t);
    c.readOnly = true;
    return c;
  };
  m_grid->SetCell(row, COL_ID, text(std::to_string(id)));
  m_grid->SetCell(row, COL_NAME, text(layer.GetName().GetText()));
  qeColor colour;
  d.GetColor(id, QE_CLASS_LAYER, colour);
  // Packs the colour as red, green, blue from the high byte down: 0x12, 0x34 and 0x56 give
  // 0x123456.
  GridCell swatch = GridCell::Colour(static_cast<uint32_t>(colour.GetRed()) << 16 |
                                     static_cast<uint32_t>(colour.GetGreen()) << 8 | colour.GetBlue());
  swatch.readOnly = true;
  m_grid->SetCell(row, COL_COLOR, swatch);
  // Logical layers have no boxes in the active-layer view. Their two cells are left blank there,
  // and ApplyModeControls merges them into one.
  if (!logical || !activeView) {
    m_grid->ReplaceItem(row, COL_CHECK, std::make_unique<qeBCGPGridCheckItem>(check));
    m_grid->ReplaceItem(row, COL_ACTIVE,
                        std::make_unique<qeBCGPGridCheckItem>(static_cast<int32_t>(id) == d.GetActiveLayer()));
    // Cell gives access to the stored cell, but changes are made on a copy and put back with
    // SetCell. The condition is constant; the if just limits the scope of the copy.
    if (GridCell active = *m_grid->Cell(row, COL_ACTIVE); true) {
      // The Active box is set by a click on the row, never flipped alone.
      active.readOnly = true;
      m_grid->SetCell(row, COL_ACTIVE, active);
    }
  } else {
    m_grid->SetCell(row, COL_ACTIVE, text(""));
    m_grid->SetCell(row, COL_CHECK, text(""));
  }
  if (!logical) {
    GridCell number = GridCell::Integer(0);
    const std::string shown = MappedText(id);
    // An empty text stands for no number and must not reach stoll, which throws on it.
    number.integer = shown.empty() ? 0 : std::stoll(shown);
    number.readOnly = true;
    m_grid->SetCell(row, COL_NUMBER, number);
    return;
  }
  // The physical layer a logical layer is shown with.
  std::vector<std::string> options{"None", "All", "Top", "Bottom"};
  const int32_t count = d.GetLayerCount();
  const qeLayerStackupDB* stackup = StackupOf(m_pView);
  if (stackup != nullptr)
    for (int32_t i = 1; i <= count; ++i) {
      // The last layer is addressed as kBottom, so four layers give the targets 1, 2, 3 and 4094.
      // A board with a single layer keeps target 1.
      const uint32_t target = i == count && count != 1 ? kBottom : static_cast<uint32_t>(i);
      if (stackup->IsLayerExcluded(target)) continue;
      const std::string shown = MappedText(target);
      if (!shown.empty()) options.push_back(shown);
    }
  // The mapping is shown as a number when it names one of the physical rows or the bottom layer.
  // With four physical rows, 3 is shown through MappedText, while 0 or 9 leaves the cell blank.
  const uint32_t g = d.GetLayerMapping(id);
  std::string shown;
  if (g == kAllLayers)
    shown = "All";
  else if (g != 0 && (g <= static_cast<uint32_t>(physicalRows) || g == kBottom))
    shown = MappedText(g);
  GridCell mapping = GridCell::Options(options, shown);
  // The list is a help and not a limit: other text can be typed too, and the finished edit goes to
  // OnMappingEdited.
  mapping.freeText = true;
  m_grid->SetCell(row, COL_NUMBER, mapping);
}

void qeQDisplayControlLayerDlg::FillLayerGrid() {
  if (m_grid == nullptr) return;
  // The view and its layer map are fetched again on each fill, because the active view may have
  // changed since Bind.
  if (m_host != nullptr) m_pView = m_host->GetActiveView();
  qeLibBoard* board = m_pView != nullptr ? m_pView->GetBoardPtr() : nullptr;
  m_pLayers = board != nullptr && board->GetLayerManager() != nullptr ? &board->GetLayerManager()->GetLayerMap()
                                                                      : nullptr;
  // While this is set SetAllVisible returns at once, so it cannot work on rows that are being
  // replaced.
  m_refilling = true;
  m_grid->ClearSelection();
  m_grid->BeginUpdate();
  m_grid->DeleteAll();
  // The stored row ids belong to the rows just deleted, so all of them are dropped before new rows
  // are made.
  m_physicalGroup = m_logicalGroup = 0;
  m_layerRows.clear();
  m_rowOfLayer.clear();
  const bool activeView = m_pDisplay != nullptr && m_pDisplay->IsActiveLayerOnly();
  if (board != nullptr && m_pDisplay != nullptr && m_pLayers != nullptr && m_pLayers->GetCount() > 0) {
    qeContainerMap<uint32_t, bool> used;
    const bool usedOnly = m_pDisplay->IsUsedLayerOnly();
    // Collected when the option asks for it; otherwise `used` stays empty and is not consulted.
    if (usedOnly) board->CollectUsedLayers(used);
    const qeLayerStackupDB* stackup = StackupOf(m_pView);
    // Logical layers by sort key; layers sharing a key keep id order.
    std::multimap<std::string, std::pair<uint32_t, const qePcbLayer*>> logical;
    // Starts at 1 and so runs one ahead of the rows added. That is why the call for logical layers
    // passes physicalRows - 1.
    int32_t physicalRows = 1;
    for (auto it = m_pLayers->GetIterator(); it.GetNode() != nullptr;) {
      // Key before GetNext again, since GetNext returns the current layer and steps past it.
      const uint32_t id = it.GetKey();
      const qePcbLayer* layer = it.GetNext();
      if (layer == nullptr) continue;
      const uint32_t cls = LayerClass(id);
      bool toLogical = false;
      if (cls == 1) {
        // The used-only option filters class 1 layers and no others.
        if (usedOnly && !used.Contains(id)) continue;
        toLogical = true;
      } else if (cls == 6 || layer->IsExcluded() || (stackup != nullptr && cls == 0 && stackup->IsLayerExcluded(id))) {
        // Leaves out class 6, excluded layers, and class 0 layers that the stackup excludes. Class
        // 1 was handled above, so the exclusion flag has no effect on those layers.
        continue;
      } else if (id == 0) {
        // Id 0 has class 0 but is listed among the logical layers, so it has to be caught before
        // the class 0 branch below.
        toLogical = true;
      } else if (cls == 0) {
        // Physical rows go in at once, in the order of the layer map, so their group comes first
        // in the grid.
        AddLayerRow(id, *layer, false, 0);
        ++physicalRows;
        continue;
      } else {
        continue;
      }
      if (toLogical) {
        // Works on a copy, because MakeLayerSortKey overwrites the string it is given; the layer
        // keeps its name.
        qeString key = layer->GetName();
        MakeLayerSortKey(key);
        logical.emplace(key.GetText(), std::make_pair(id, layer));
      }
    }
    // Logical rows wait until the loop is done: they need the sorted order and also the final
    // count of physical rows, against which AddLayerRow checks their mappings.
    for (const auto& [key, entry] : logical) AddLayerRow(entry.first, *entry.second, true, physicalRows - 1);
  }
  m_grid->SetColumnTitle(COL_CHECK, activeView ? "Toggle" : "Visible");
  // Outside the active-layer view the Active column is hidden and its 50 pixels go to the name
  // column, 122 + 50 = 172, so the total width stays the same.
  m_grid->SetColumnWidth(COL_ACTIVE, activeView ? 50 : 0);
  m_grid->SetColumnWidth(COL_NAME, activeView ? 122 : 172);
  m_grid->EndUpdate();
  // Needs the finished rows, since it merges cells of the logical group and collapses it.
  ApplyModeControls(activeView);
  SetClickOnDown(activeView ? 1 : 0);
  m_grid->Invalidate();
  m_refilling = false;
  // A fill also shows the page's window if it was hidden.
  if (Window() != nullptr && !Window()->Visible()) Window()->Show(true);
}

void qeQDisplayControlLayerDlg::ApplyModeControls(bool activeView) {
  // The two lists swap places: scheme controls with Anything and Nothing in the normal view,
  // stepping and reference controls in the active-layer view.
  for (int32_t id : {IDC_ANYTHING, IDC_NOTHING, IDC_SET_LABEL, IDC_SET_BOX, IDC_SET_SAVE, IDC_SET_DELETE})
    ShowControl(id, !activeView);
  for (int32_t id : {IDC_PREV, IDC_NEXT, IDC_REFERENCE, IDC_REFERENCE_SIDE, IDC_REFERENCE_COUNT})
    ShowControl(id, activeView);
  if (!activeView) return;
  auto* check = ItemAs<plat::ui::CheckBox>(IDC_REFERENCE);
  // Side and count follow the check box as it stands now, and stay disabled without a display even
  // when the box is checked.
  const bool reference = check != nullptr && check->Check() != 0;
  EnableControl(IDC_REFERENCE_SIDE, reference && m_pDisplay != nullptr);
  EnableControl(IDC_REFERENCE_COUNT, reference && m_pDisplay != nullptr);
  if (m_logicalGroup == 0) return;
  // A logical layer has no Active or Toggle box in this view: one cell.
  const int32_t groupIndex = m_grid->DisplayIndex(m_logicalGroup);
  const int32_t shown = static_cast<int32_t>(m_grid->DisplayRows().size());
  // The logical group is filled last, so all displayed rows after its heading belong to it. A
  // negative group index skips the loop. The merge has to come before the collapse below, because
  // it covers the rows currently on display.
  for (int32_t index = groupIndex + 1; groupIndex >= 0 && index < shown; ++index)
    m_grid->MergeCells(COL_ACTIVE, index, COL_CHECK, index);
  m_grid->Expand(m_logicalGroup, false);
}

void qeQDisplayControlLayerDlg::SetClickOnDown(int32_t flag) {
  // Any value but 0 also puts the grid into single selection. FillLayerGrid passes 1 for the
  // active-layer view and 0 otherwise.
  m_clickOnDown = flag;
  if (m_grid != nullptr) m_grid->SetSingleSelection(flag != 0);
}

// ------------------------------------------------------------- row helpers

uint32_t qeQDisplayControlLayerDlg::RowLayer(int32_t row) const {
  // Returns 0 when the row has no layer, as for a group heading. Layer id 0 gives the same result,
  // so 0 alone does not tell the two apart.
  if (m_grid == nullptr || row == 0 || m_grid->IsGroup(row)) return 0;
  const GridCell* cell = m_grid->Cell(row, COL_ID);
  if (cell == nullptr) return 0;
  unsigned int id = 0;
  // Reads back the decimal text that AddLayerRow wrote. An id too large for a signed integer still
  // fits the unsigned format.
  return std::sscanf(cell->text.c_str(), "%u", &id) == 1 ? id : 0;
}

int32_t qeQDisplayControlLayerDlg::FindLayerRow(uint32_t layer) const {
  // Works from the map and so finds rows inside a collapsed group too. Zero means that the layer
  // has no row.
  const auto it = m_rowOfLayer.find(layer);
  return it != m_rowOfLayer.end() ? it->second : 0;
}

bool qeQDisplayControlLayerDlg::RowCheck(int32_t row, int32_t col) const {
  const GridCell* cell = m_grid != nullptr ? m_grid->Cell(row, col) : nullptr;
  // A cell without a box, such as the blank ones of logical layers in the active-layer view,
  // counts as unchecked.
  return cell != nullptr && cell->type == plat::ui::CellType::Check && cell->check;
}

void qeQDisplayControlLayerDlg::SetRowCheck(int32_t row, int32_t col, bool on) {
  const GridCell* cell = m_grid->Cell(row, col);
  // Skipping cells that are not boxes lets SetAllVisible pass all layer rows without sorting them
  // out. The grid pointer is not tested here, unlike in RowCheck.
  if (cell == nullptr || cell->type != plat::ui::CellType::Check) return;
  GridCell changed = *cell;
  changed.check = on;
  m_grid->SetCell(row, col, changed);
}

void qeQDisplayControlLayerDlg::SelectCell(int32_t row, int32_t col) {
  const int32_t index = m_grid->DisplayIndex(row);
  // A row that is not on display leaves the present selection as it was.
  if (index < 0) return;
  // The qualified name calls the base grid's ClearSelection directly, bypassing any override in
  // the derived grid.
  m_grid->plat::ui::Grid::ClearSelection();
  m_grid->SetCurrent(row, col);
  // The range holds column and display index for both corners, here the same cell twice.
  m_grid->AddSelectionRange({col, index, col, index});
}

void qeQDisplayControlLayerDlg::RepaintView() {
  if (m_pView == nullptr) return;
  m_pView->Redraw();
}

void qeQDisplayControlLayerDlg::Changed(int bits) {
  if (m_host != nullptr) m_host->UpdateDisplayPanes(bits);
}

// --------------------------------------------------------------- controls

void qeQDisplayControlLayerDlg::SetAllVisible(bool on) {
  // The display is changed first and the boxes are then set to match one by one. The grid is not
  // refilled, so its rows and their ids stay valid.
  if (m_pLayers == nullptr || m_refilling || m_pDisplay == nullptr) return;
  m_pDisplay->SetAllLayersVisible(on);
  // Rows of a collapsed group too.
  for (int32_t row : m_layerRows) SetRowCheck(row, COL_CHECK, on);
  m_pDisplay->UpdateVisibleObjects();
  m_grid->ClearSelection();
  m_grid->Invalidate();
  Changed(0x1B);
  m_grid->SetFocus();
  RepaintView();
}

void qeQDisplayControlLayerDlg::StepActiveLayer(bool next) {
  if (m_pDisplay == nullptr) return;
  // Remembered because a step need not change anything. When the layer stays the same, the checks
  // and the drawing are left alone, but the panes are still told and the grid still gets the
  // focus.
  const int32_t before = m_pDisplay->GetActiveLayer();
  // With a view the step goes through the view; the display's own stepping is the fallback when
  // there is none.
  if (m_pView != nullptr) {
    if (next)
      m_pView->NextLayer();
    else
      m_pView->PrevLayer();
  } else if (next) {
    m_pDisplay->NextActiveLayer();
  } else {
    m_pDisplay->PrevActiveLayer();
  }
  const int32_t now = m_pDisplay->GetActiveLayer();
  if (now != before) {
    m_pDisplay->SetActiveLayer(now);
    m_pDisplay->UpdateVisibleObjects();
    // The old mark is removed before the new one is set, so one row at most stays marked. A layer
    // without a row in the grid leaves none marked.
    ClearActiveChecks();
    if (const int32_t row = FindLayerRow(static_cast<uint32_t>(now)); row != 0) SetRowCheck(row, COL_ACTIVE, true);
    RepaintView();
  }
  Changed(0x19);
  if (m_grid) m_grid->SetFocus();
}

void qeQDisplayControlLayerDlg::OnViewWithReferenceLayer() {
  auto* check = ItemAs<plat::ui::CheckBox>(IDC_REFERENCE);
  if (check == nullptr || m_pDisplay == nullptr) return;
  const bool on = check->Check() != 0;
  EnableControl(IDC_REFERENCE_SIDE, on);
  EnableControl(IDC_REFERENCE_COUNT, on);
  // The option is stored before the visible objects are updated, and the redraw comes last. The
  // two handlers below keep the same order.
  m_pDisplay->SetOption(QE_OPT_REFERENCE_VIEW, on ? 1 : 0);
  m_pDisplay->UpdateVisibleObjects();
  if (m_grid) m_grid->SetFocus();
  RepaintView();
}

void qeQDisplayControlLayerDlg::OnReferenceCountChanged() {
  auto* box = ItemAs<plat::ui::ComboBox>(IDC_REFERENCE_COUNT);
  if (box == nullptr || m_pDisplay == nullptr) return;
  int number = 0;
  // The number is parsed from the chosen text, not taken from the index: the entry "2" sits at
  // index 1 and must store 2. Text without a number leaves the option unchanged.
  if (std::sscanf(box->ItemText(box->CurSel()).c_str(), "%d", &number) != 1) return;
  m_pDisplay->SetOption(QE_OPT_REFERENCE_COUNT, static_cast<uint32_t>(number));
  m_pDisplay->UpdateVisibleObjects();
  RepaintView();
}

void qeQDisplayControlLayerDlg::OnReferenceSideChanged() {
  auto* box = ItemAs<plat::ui::ComboBox>(IDC_REFERENCE_SIDE);
  if (box == nullptr || m_pDisplay == nullptr || box->CurSel() < 0) return;
  // Here the index is the value to store, in the order in which Bind filled the list.
  m_pDisplay->SetOption(QE_OPT_REFERENCE_SIDE, static_cast<uint32_t>(box->CurSel()));
  m_pDisplay->UpdateVisibleObjects();
  RepaintView();
}

void qeQDisplayControlLayerDlg::OnBtnStackup() {
  if (m_host != nullptr && m_host->GetActiveView() != nullptr) m_host->ShowStackup();
}

void qeQDisplayControlLayerDlg::OnUpdateVerticalView() {
  // The vertical view needs at least two open views.
  const bool on = m_host != nullptr && m_host->CountOpenViews() > 1;
  EnableControl(IDC_VERTICAL, on);
  // The picture is reset just at the change from enabled to disabled, not on each idle pass;
  // m_verticalEnabled holds the state of the previous pass.
  if (!on && m_verticalEnabled)
    if (auto* b = ItemAs<plat::ui::Button>(IDC_VERTICAL)) b->SetImage(424);
  m_verticalEnabled = on;
}

bool qeQDisplayControlLayerDlg::OnIdle(int32_t count) {
  // The number of open views is polled here, so the button follows views being opened and closed
  // without a notification.
  OnUpdateVerticalView();
  return Dialog::OnIdle(count);
}

// ------------------------------------------------------------ layer sets

void qeQDisplayControlLayerDlg::OnLayerSetEdited() { UpdateSetButtons(); }

// Copies a saved set into the bound display; m_pDisplay itself keeps pointing to the same object.
// Choosing "A" first saves the current state under kLastView, so choosing kLastView afterwards
// brings that state back. Choosing "B" after "A" instead saves the state reached with "A".
void qeQDisplayControlLayerDlg::ApplyChosenSet(const std::string& name) {
  if (m_pDisplay == nullptr || m_pView == nullptr) return;
  // Going back must not save first: that would overwrite the very state that is to be restored.
  if (name == kLastView) {
    if (qeDisplayDB* last = m_pView->GetLayerSet(kLastView)) m_pDisplay->CopyFrom(last);
    m_pDisplay->UpdateVisibleObjects();
    FillLayerGrid();
    RepaintView();
    EnableControl(IDC_SET_SAVE, false);
    EnableControl(IDC_SET_DELETE, false);
    return;
  }
  // Has to happen before the chosen set is copied in, since the copy replaces the present state of
  // the display.
  if (qeDisplayDB* last = m_pView->GetLayerSet(kLastView)) {
    last->CopyFrom(m_pDisplay);
    m_pView->SetLayerSet(kLastView, last);
  }
  // A name without a set leaves the display as it is; the grid and the view are still refreshed.
  if (qeDisplayDB* set = m_pView->GetLayerSet(name.c_str())) m_pDisplay->CopyFrom(set);
  m_pDisplay->UpdateVisibleObjects();
  FillLayerGrid();
  Changed(0x1B);
  RepaintView();
  EnableControl(IDC_SET_SAVE, true);
  EnableControl(IDC_SET_DELETE, true);
}

void qeQDisplayControlLayerDlg::OnLayerSetChosen() {
  auto* box = SetBox();
  // No selection gives a negative index, and then there is nothing to apply.
  if (box == nullptr || box->CurSel() < 0) return;
  ApplyChosenSet(box->ItemText(box->CurSel()));
}

void qeQDisplayControlLayerDlg::SelectLayerSet(const qeString& name) {
  auto* box = SetBox();
  if (box == nullptr) return;
  const std::string wanted = name.GetText();
  // The exact name first: with sets "A" and "a", "a" is "a".
  int32_t index = box->FindExact(wanted);
  // Tried when no exact name was found: the first entry that begins with the wanted text wins,
  // whatever its case. An empty name therefore picks the first entry of the list.
  for (int32_t i = 0; index < 0 && i < box->Count(); ++i)
    if (StartsWithNoCase(box->ItemText(i), wanted)) index = i;
  if (index < 0) return;
  box->SetCurSel(index);
  // The handler is called directly, so applying the set does not depend on SetCurSel sending a
  // notification.
  OnLayerSetChosen();
}

void qeQDisplayControlLayerDlg::OnBtnSaveLayerSet() {
  auto* box = SetBox();
  if (m_pView == nullptr || box == nullptr || m_pDisplay == nullptr) return;
  const std::string name = box->Value();
  if (name.empty()) return;
  // Saving under an existing name overwrites that set in place; a new object is made just for an
  // unknown name.
  qeDisplayDB* set = m_pView->GetLayerSet(name.c_str());
  if (set == nullptr) {
    // The search keeps a name that is already listed from being added twice.
    if (box->FindExact(name) < 0) box->AddString(name);
    set = new qeDisplayDB();
  }
  set->CopyFrom(m_pDisplay);
  m_pView->SetLayerSet(name.c_str(), set);
  box->SetValue(name);
  // The host's palettes are refilled after the set is stored, so that they can include it.
  if (m_host != nullptr) m_host->FillLayerPalettes();
}

void qeQDisplayControlLayerDlg::OnBtnDeleteLayerSet() {
  auto* box = SetBox();
  if (m_pView == nullptr || box == nullptr) return;
  const std::string name = box->Value();
  // Taking the set out of the view passes it to this method, which deletes it below. It is null
  // for a name that was typed but not saved, and deleting null does nothing.
  qeDisplayDB* removed = m_pView->HasLayerSet(name.c_str()) ? m_pView->RemoveLayerSet(name.c_str()) : nullptr;
  // The box keeps its entries in an item list: rebuild it without the name.
  std::vector<std::string> keep;
  // The comparison is exact, so deleting "a" keeps an entry "A".
  for (int32_t i = 0; i < box->Count(); ++i)
    if (box->ItemText(i) != name) keep.push_back(box->ItemText(i));
  box->ResetContent();
  for (const std::string& text : keep) box->AddString(text);
  delete removed;
  EnableControl(IDC_SET_SAVE, false);
  EnableControl(IDC_SET_DELETE, false);
  // The name is cleared together with the two buttons, which matches the rule in UpdateSetButtons
  // that an empty name disables them.
  box->SetValue("");
  if (m_host != nullptr) m_host->FillLayerPalettes();
}

// ------------------------------------------------------------------- keys

bool qeIsTextField(const plat::ui::Widget* widget) {
  // Tells whether typed keys belong to the widget. A combo box counts if it is editable and a grid
  // while it takes typing; these two answers are final, and the "editing" property is consulted
  // for other widgets.
  if (widget == nullptr) return false;
  if (widget->ClassName().find("Edit") != std::string::npos) return true;
  if (const auto* combo = dynamic_cast<const plat::ui::ComboBox*>(widget)) return combo->Editable();
  if (const auto* grid = dynamic_cast<const plat::ui::Grid*>(widget)) return grid->TakesTyping();
  return !widget->Prop("editing").empty();
}

bool qeQDisplayControlLayerDlg::PreTranslate(const plat::ui::InputEvent& event) {
  // A key pressed outside a text field is offered to the host together with the active view. The
  // event still goes on to the dialog below in every case, so ShowKeyIn does not consume it.
  if (event.kind == plat::ui::InputEvent::Kind::KeyDown && m_host != nullptr) {
    // Typed text belongs to edit fields (the set box's among them).
    if (!qeIsTextField(plat::ui::Widget::Focused()))
      if (qePCBView* view = m_host->GetActiveView()) m_host->ShowKeyIn(*view, event.key);
  }
  return Dialog::PreTranslate(event);
}

}  // namespace qeLibrary
