/*
 * Runs the short text commands a user types to find parts, move the cursor, set layer and grid,
 * measure or close things. ShowAt opens the field with a first letter; OnOK closes the dialog,
 * reads the field and gives ParseCommand a lower-case copy to recognise the command by and the
 * typed text to take arguments from. ParseCommand chooses a handler by the first letter, and
 * handlers fetch the active view themselves and must allow for there being none. XSplitWords
 * leaves its result in the shared member m_words, so each call overwrites the words of the one
 * before.
 */
#include "view/qeKeyInDlg.h"

#include <cmath>
#include <cstring>

#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeMsg.h"
#include "foundation/qePhysicalRange.h"
#include "foundation/qeUnits.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchInst.h"
#include "model/qeSchematic.h"
#include "view/qeEventManager.h"
#include "view/qeMeasure.h"
#include "view/qeMoveProc.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Layer numbers that T and B stand for in XLayer; the bottom keeps its number whatever the layer
// count.
constexpr int32_t kLayerTop = 1;
constexpr int32_t kLayerBottom = 4094;
constexpr int kAllPaneBits = -1;
constexpr int32_t kGridPage = 2;

bool StartsWith(const std::string& text, const char* word) { return text.rfind(word, 0) == 0; }

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Changes ASCII letters alone, byte for byte, so the result is as long as the input. ParseCommand
// depends on that when it cuts the typed text at offsets found in the lower-case one.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Digits with at most one '.', a '-' allowed in front; an empty text counts.
bool IsNumber(const std::string& text) {
  int dots = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '-' && i == 0) continue;
    // A second '.' falls through to the digit test, which refuses it: "1.5" and "-.5" pass, while
    // "1.2.3", "+5" and "1e3" do not. A lone "-" or "." passes too.
    if (c == '.' && ++dots <= 1) continue;
    if (c < '0' || c > '9') return false;
  }
  return true;
}

double ToDouble(const std::string& text) { return qeString(text.c_str()).ToDouble(); }

// The unit a typed coordinate or grid value is in (mils without a view).
int32_t DesignUnit(const qePCBView* view) { return view != nullptr ? view->GetTypedValueUnit() : QE_UNIT_MIL; }

qeMgrObjCad* SelectionOf(qePCBView& view) {
  if (view.GetBoardPtr() != nullptr) return &view.GetBoardPtr()->GetSelectionManager();
  if (view.GetSchematic() != nullptr) return &view.GetSchematic()->GetSelectionManager();
  return nullptr;
}

void Announce(qePCBView& view, qeObjCad* object) {
  qeContainerLinear<qeObjCad*> list;
  if (object != nullptr) list.AddTail(object);
  qeEventManager().SynchronizeSelection(&view, &list, 0);
}

// Nothing by that name: the selection empties here and, through the event
// manager, in the other views.
void ClearAndAnnounce(qePCBView& view) {
  if (qeMgrObjCad* manager = SelectionOf(view)) manager->ClearSelection();
  Announce(view, nullptr);
  view.Redraw();
}

}  // namespace

plat::ui::DialogTemplate qeKeyInDlg::MakeTemplate() {
  using plat::ui::DialogItem;
  using plat::ui::ItemKind;
  plat::ui::DialogTemplate t;
  t.id = kTemplateId;
  t.caption = "Keyin Command";
  // The field as high as the theme draws a line of text in with its
  // padding: at 12 pixels the typed line ran over the field's border.
  t.rect = {0, 0, 157, 48};
  t.font = {"MS Shell Dlg", 8, false};
  t.items = {
      DialogItem{kEditId, ItemKind::Edit, "", {7, 7, 150, 41}, 0},
      DialogItem{plat::ui::kIdOk, ItemKind::Button, "O", {0, 0, 1, 1}, plat::ui::kItemDefault | plat::ui::kItemHidden},
      DialogItem{plat::ui::kIdCancel, ItemKind::Button, "X", {0, 0, 1, 1}, plat::ui::kItemHidden},
      DialogItem{-1, ItemKind::Static, "Command :", {0, 0, 1, 1}, plat::ui::kItemHidden},
  };
  return t;
}

qeKeyInDlg::qeKeyInDlg(qeViewFrame* frame, plat::ui::Widget* owner) : Dialog(MakeTemplate(), owner), m_frame(frame) {}

qeKeyInDlg::~qeKeyInDlg() = default;

void qeKeyInDlg::DoDataExchange(plat::ui::DataExchange& dx) { dx.Text(kEditId, m_command); }

void qeKeyInDlg::ShowAt(char letter) {
  if (Window() == nullptr && !Create()) return;
  m_command.assign(1, letter);
  UpdateData(false);
  Window()->Show(true);
  if (plat::ui::Edit* edit = GetEdit()) {
    // The caret goes behind the letter with nothing selected, so the next key adds to it instead
    // of replacing it.
    edit->SetSelection(1, 1);
    edit->SetFocus();
  }
}

qePCBView* qeKeyInDlg::XActiveView() const { return m_frame != nullptr ? m_frame->GetActiveDesignView() : nullptr; }

void qeKeyInDlg::XFocusView() const {
  if (qePCBView* view = XActiveView()) view->SetFocus();
}

void qeKeyInDlg::OnCancel() {
  XFocusView();
  EndDialog(plat::ui::kIdCancel);
}

void qeKeyInDlg::OnOK() {
  EndDialog(plat::ui::kIdOk);
  // The field is read after EndDialog, so the edit control has to outlive that call. The dialog
  // has thus been ended before the command runs and shows boxes or moves the focus.
  UpdateData(true);
  if (m_frame == nullptr) return;
  if (m_command.empty()) {
    XFocusView();
    return;
  }
  const std::string typed = m_command;
  // False is also the answer for commands that ran, so the focus normally returns to the view.
  // XFocusView asks for the active view again, since a command such as bye may have closed the
  // former one.
  if (!ParseCommand(Lower(typed), typed)) XFocusView();
}

// Matches whole texts only, blanks included, and relies on the caller for a non-null m_frame. True
// means the words were recognised, even where no view was there to act on.
bool qeKeyInDlg::XCompareDebug(const std::string& lowered) {
  struct Mode {
    const char* word;
    int32_t mode;
    const char* shown;
  };
  static const Mode modes[] = {{"compare debug 0", 0, "0"},
                               {"compare debug 1", 1, "1"},
                               {"compare debug 2", 2, "2"},
                               {"compare debug 3", 3, "3"},
                               {"compare debug 10", 10, "10"}};
  for (const Mode& m : modes) {
    if (lowered != m.word) continue;
    m_frame->SetCompareDebugMode(m.mode);
    // Mode 0 also resets the area an earlier "compare debug rt" stored.
    if (m.mode == 0) m_frame->SetCompareDebugRect(0, 0, 0, 0);
    m_frame->ShowMessageBox(qeMsgFormat(qeMsgLookup("QEMSG_KEYIN_COMPARE_MODE_S").GetText(), m.shown));
    return true;
  }
  if (lowered == "compare debug rt") {
    if (qePCBView* view = XActiveView()) {
      const qeRect r = view->GetViewRect();
      // A compare area that is not finite could make no grid: the
      // rectangle is kept as it was.
      if (!std::isfinite(r.x1) || !std::isfinite(r.y1) || !std::isfinite(r.x2) || !std::isfinite(r.y2)) {
        m_frame->ShowMessageBox(qeMsgLookup("QEMSG_KEYIN_COMPARE_RECT_NOTFINITE"));
        return true;
      }
      m_frame->SetCompareDebugRect(r.x1, r.y1, r.x2, r.y2);
      m_frame->ShowMessageBox(qeMsgFormat(qeMsgLookup("QEMSG_KEYIN_COMPARE_MODE_S").GetText(), "rt"));
    }
    return true;
  }
  if (lowered == "compare debug fast") {
    const bool on = !m_frame->GetCompareFast();
    m_frame->SetCompareFast(on);
    m_frame->ShowMessageBox(qeMsgLookup(on ? "QEMSG_KEYIN_COMPARE_FAST_ON" : "QEMSG_KEYIN_COMPARE_FAST_OFF"));
    return true;
  }
  return false;
}

// The result tells the caller whether to leave the focus alone; it is no sign of success. Both
// arguments must be the same text apart from case.
bool qeKeyInDlg::ParseCommand(const std::string& lowered, const std::string& typed) {
  if (m_frame == nullptr) return false;
  // The compare words then fall through to the commands, which find none.
  XCompareDebug(lowered);
  // Developer words, accepted and ignored.
  if (lowered == "qq" || lowered == "zmvk5092") return true;
  if (lowered == "vkh") {
    m_frame->RunFrameCommand(QE_CMD_COMPARE);
    return true;
  }
  for (const char* word : {"extract_train", "extract_state", "extract_pred", "import_pred", "open_ai", "setsel",
                           "extract_train_calclayer"})
    if (lowered == word) return true;
  if (lowered.find("extract_nets") != std::string::npos) return true;

  const size_t n = lowered.size();
  if (n == 0) return false;
  // Arguments keep their typed case; a command with nothing behind it gives an empty string, where
  // substr past the end would throw.
  auto after = [&typed](size_t count) { return count < typed.size() ? typed.substr(count) : std::string(); };
  switch (lowered[0]) {
    case 's':
      // Longer words must be tried before the bare s. "ssR12" selects R12 and "sR12" only goes to
      // it; a part named S1 needs a blank, as in "s s1", because "ss1" is read as ss with the
      // argument 1.
      if (n >= 2 && StartsWith(lowered, "ss"))
        XLocate(after(2), true);
      else if (n >= 2 && StartsWith(lowered, "sx"))
        XCursorAxis(after(2), true);
      else if (n >= 2 && StartsWith(lowered, "sy"))
        XCursorAxis(after(2), false);
      else if (n >= 5 && StartsWith(lowered, "setgr"))
        XSetGrid(after(5));
      else if (n >= 5 && StartsWith(lowered, "setba"))
        break;
      else
        XLocate(after(1), false);
      break;
    case 'g':
      // "gd" alone opens the Grid page through its empty argument, "g 25" sets the grid and a bare
      // "g" runs the guides command. Texts beginning with gp or gr stop before their rest can
      // reach XSetGrid.
      if (n >= 2 && StartsWith(lowered, "gd"))
        XSetGrid(after(2));
      else if (n >= 2 && (StartsWith(lowered, "gp") || StartsWith(lowered, "gr")))
        break;
      else if (!after(1).empty())
        XSetGrid(after(1));
      else
        m_frame->RunFrameCommand(QE_CMD_SHOW_GUIDES);
      break;
    case 'l':
    case 'z':
      XLayer(after(1));
      break;
    case 'w':
      XWidth(after(1));
      break;
    case 'b':
      // A document that is being loaded or saved is never closed under its
      // worker: like every other close, "bye" waits for the view to be idle.
      if (n >= 3 && StartsWith(lowered, "bye"))
        if (qePCBView* view = XActiveView(); view != nullptr && view->m_loading.load() == 0)
          m_frame->DestroyDocumentWindow(*view);
      break;
    case 'c':
      if (n >= 3 && StartsWith(lowered, "coo")) {
        XLocate(after(3), false);
        qePCBView* view = XActiveView();
        // During a move the keyed point stands in for the mouse. Tracking comes first, so that the
        // move has been given the point by the time the frame accepts it.
        if (view != nullptr && m_frame->GetToolMode() == qeMoveProc::TOOL_MODE && view->m_keyInSet) {
          if (qeMoveProc* move = m_frame->GetMoveProc()) move->Track(view->m_keyInPoint, view);
          m_frame->AcceptPoint();
        }
      }
      break;
    case 'q':
      if (n >= 4 && StartsWith(lowered, "quit"))
        XQuit(after(4));
      else if (lowered == "q")
        XQuickMeasure();
      break;
    case 'p':
      if (lowered == "po") XToggleOption(QE_OPT_PICK_BY_OUTLINE);
      break;
    case 'o':
      if (lowered == "o") XToggleOption(QE_OPT_OBJECT_STYLE);
      break;
    case 't':
      if (lowered == "t") XToggleOption(QE_OPT_COMP_LABEL_ON);
      break;
    default:
      // n, u, chtrw, chliw and any other text: nothing.
      break;
  }
  return false;
}

void qeKeyInDlg::XSplitWords(const std::string& argument) {
  // Trimming, merging runs of blanks and splitting at the blanks that are
  // left give the words between the blanks: one pass over the text, however
  // many blanks a pasted line holds.
  m_words.clear();
  const size_t n = argument.size();
  for (size_t i = 0; i < n;) {
    if (argument[i] == ' ') {
      ++i;
      continue;
    }
    // Each pass takes one word, up to the next blank or the end: "  10   20 " gives "10" and "20".
    // A tab does not separate words.
    const size_t start = i;
    while (i < n && argument[i] != ' ') ++i;
    m_words.emplace_back(argument, start, i - start);
  }
}

// value may be written even when the number is refused, so a caller may use it only after true. A
// word that is no number fails silently; one out of range leaves a message.
bool qeKeyInDlg::XNumber(const std::string& word, double& value) const {
  if (!IsNumber(word)) return false;
  // Digits alone can still make a number no design holds (four hundred
  // nines read as infinity): the view would lose its transform, so the
  // key-in is refused and the status bar says why.
  value = ToDouble(word);
  if (qeIsPhysical(value, DesignUnit(XActiveView()))) return true;
  constexpr size_t kShown = 40;
  const std::string shown = word.size() > kShown ? word.substr(0, kShown) + "..." : word;
  m_frame->SetStatusText(qeMsgFormat(qeMsgLookup("QEMSG_KEYIN_NOTNUMBER_S").GetText(), shown.c_str()));
  return false;
}

// Reads the argument by its shape: one word with a dot is a part and pin, one without is a part,
// two numbers are a cursor position. "u1.3" means pin 3 of U1, and "10.5" is split as well, into
// part 10 and pin 5.
void qeKeyInDlg::XLocate(const std::string& argument, bool clearFirst) {
  qePCBView* view = XActiveView();
  if (argument.empty() || view == nullptr) return;
  XSplitWords(argument);
  // An empty argument has returned by now, but from here on ss clears the selection even if the
  // words turn out to name nothing.
  if (clearFirst)
    if (qeMgrObjCad* manager = SelectionOf(*view)) manager->ClearSelection();
  if (m_words.size() == 1 && m_words[0].find('.') != std::string::npos) {
    m_parts.clear();
    const std::string& word = m_words[0];
    for (size_t start = 0;;) {
      const size_t dot = word.find('.', start);
      m_parts.push_back(word.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    if (m_parts.size() != 2) return;
    const std::string ref = Upper(m_parts[0]), pin = Upper(m_parts[1]);
    if (view->GetBoardPtr() != nullptr)
      XLocateBoard(*view, ref, &pin, clearFirst);
    else if (view->GetSchematic() != nullptr)
      XLocateSchematic(*view, ref, &pin, clearFirst);
  } else if (m_words.size() == 1) {
    const std::string ref = Upper(m_words[0]);
    if (view->GetBoardPtr() != nullptr)
      XLocateBoard(*view, ref, nullptr, clearFirst);
    else if (view->GetSchematic() != nullptr)
      XLocateSchematic(*view, ref, nullptr, clearFirst);
  } else if (double x = 0, y = 0; m_words.size() == 2 && IsNumber(m_words[0]) && IsNumber(m_words[1])) {
    // Both numbers must pass before the cursor moves.
    if (XNumber(m_words[0], x) && XNumber(m_words[1], y)) view->MoveCursorTo(x, y);
  }
}

// A part that is missing or not placed clears the selection in all views, while an unknown pin on
// a placed part changes neither selection nor cursor here. Only clearFirst selects what was found;
// the cursor moves to its origin either way.
void qeKeyInDlg::XLocateBoard(qePCBView& view, const std::string& ref, const std::string* pin, bool clearFirst) {
  qeLibBoard* board = view.GetBoardPtr();
  qeInstComp* component = board->FindComponent(qeString(ref.c_str()), true);
  if (component == nullptr || !component->IsPlaced()) {
    ClearAndAnnounce(view);
  } else if (pin == nullptr) {
    if (clearFirst) {
      view.SelectObject(component);
      Announce(view, component);
    }
    view.MoveCursorTo(component->GetOrigin().x, component->GetOrigin().y);
  } else if (qeInstPin* found = component->FindPin(qeString(pin->c_str()))) {
    if (clearFirst) {
      view.SelectObject(found);
      Announce(view, found);
    }
    view.MoveCursorTo(found->GetOrigin().x, found->GetOrigin().y);
  }
  // With Active Layer Only, a part on a hidden side brings its side in.
  if (component == nullptr || !view.GetDisplay().IsActiveLayerOnly()) return;
  qeDisplayDB shown;
  view.CollectVisibleLayers(shown);
  const int32_t layer = component->GetLayer();
  if (shown.GetLayerVisible(static_cast<uint32_t>(layer))) return;
  // The layer is set before the visible objects, the panes and the drawing are brought up to date;
  // XLayer ends with the same steps.
  view.GetDisplay().SetActiveLayer(layer);
  view.GetDisplay().UpdateVisibleObjects();
  m_frame->UpdateDisplayPanes(kAllPaneBits);
  view.Redraw();
}

// Unlike on a board, an unknown pin counts as a miss and clears the selection, and a hit is also
// zoomed to.
void qeKeyInDlg::XLocateSchematic(qePCBView& view, const std::string& ref, const std::string* pin, bool clearFirst) {
  qeSchematic* schematic = view.GetSchematic();
  int32_t sheet = view.GetDisplay().GetActiveSheet();
  qeSchInst* instance = schematic->FindInstance(sheet, qeString(ref.c_str()), qeString(""));
  qeSchPin* found = instance != nullptr && pin != nullptr ? instance->FindPin(qeString(pin->c_str())) : nullptr;
  if (instance == nullptr || (pin != nullptr && found == nullptr)) {
    ClearAndAnnounce(view);
    return;
  }
  qeObjCad* target = found != nullptr ? static_cast<qeObjCad*>(found) : instance;
  if (found != nullptr) view.GetDisplay().SetActiveSheet(sheet);
  view.ZoomToObject(target);
  if (clearFirst) {
    schematic->GetSelectionManager().SetObjectMode(target, true, 1);
    Announce(view, target);
  }
  view.Redraw();
  // Moved last, so the cursor is placed in the view as ZoomToObject left it.
  const qePoint at = found != nullptr ? found->GetPosition() : instance->GetPosition();
  view.MoveCursorTo(at.x, at.y);
}

// Moves one coordinate and keeps the other from the present mouse position: with the mouse at 100,
// 200 in design coordinates, "sx 50" goes to 50, 200 and "sy 50" to 100, 50.
void qeKeyInDlg::XCursorAxis(const std::string& argument, bool xAxis) {
  qePCBView* view = XActiveView();
  if (view == nullptr) return;
  XSplitWords(argument);
  double value = 0;
  if (m_words.size() != 1 || !XNumber(m_words[0], value)) return;
  const qePoint here = view->ToWorld(view->m_mousePoint);
  view->MoveCursorTo(xAxis ? value : here.x, xAxis ? here.y : value);
}

void qeKeyInDlg::XLayer(const std::string& argument) {
  qePCBView* view = XActiveView();
  if (argument.empty()) {
    if (view != nullptr && view->GetSchematic() != nullptr)
      m_frame->RunFrameCommand(QE_CMD_GOTO);
    else
      m_frame->ToggleActiveLayerOnly(kAllPaneBits);
    return;
  }
  XSplitWords(argument);
  if (m_words.size() != 1 || view == nullptr) return;
  const std::string word = Upper(m_words[0]);
  int32_t number = word == "T" ? kLayerTop : word == "B" ? kLayerBottom : qeString(word.c_str()).ToInt();
  // The count stays 0 without a board and is -1 for a board without a layer manager, so the range
  // test for inner layers below cannot succeed then.
  int32_t count = 0;
  if (qeLibBoard* board = view->GetBoardPtr())
    count = board->GetLayerManager() != nullptr ? board->GetLayerManager()->GetConductorLayerCount() : -1;
  if (count == 1) {
    // A one-layer board has only its top layer: top, bottom and 1 all name it.
    if (number != kLayerTop && number != kLayerBottom) return;
    number = kLayerTop;
  } else {
    // With four layers, 1 to 3 pass as typed, 4 becomes 4094 like B, and 5 is refused.
    if (number == count) number = kLayerBottom;
    if (!((number > 0 && number < count) || number == kLayerBottom)) return;
  }
  view->GetDisplay().SetActiveLayer(number);
  view->GetDisplay().UpdateVisibleObjects();
  m_frame->UpdateDisplayPanes(kAllPaneBits);
  view->Redraw();
}

void qeKeyInDlg::XWidth(const std::string& argument) {
  // The routing editor, whose current record would take the width, is not
  // part of the view; the value is checked and nothing else happens.
  if (XActiveView() == nullptr) return;
  const double value = ToDouble(TrimBlanks(argument));
  (void)value;
}

// One number gives a square grid, two give the x and y steps: "25" means 25 by 25, "25 50" means
// 25 by 50. Other words are ignored without a message, whereas XNumber reports a number out of
// range.
void qeKeyInDlg::XSetGrid(const std::string& argument) {
  if (argument.empty()) {
    m_frame->ShowDisplayControl(kGridPage);
    return;
  }
  XSplitWords(argument);
  double x = 0, y = 0;
  if (m_words.size() == 1 && IsNumber(m_words[0])) {
    if (!XNumber(m_words[0], x)) return;
    y = x;
  } else if (m_words.size() == 2 && IsNumber(m_words[0]) && IsNumber(m_words[1])) {
    if (!XNumber(m_words[0], x) || !XNumber(m_words[1], y)) return;
  } else {
    return;
  }
  // The settings check the step as the Grid page and the settings file
  // have it checked; the numbers already passed this command's own check.
  const qeGridFault fault =
      m_frame->Settings().AddGrid(m_frame->GetActiveDesignKind(), x, y, DesignUnit(XActiveView()));
  // A null key means there is no fault to report. Otherwise the message quotes the words as typed
  // and the view is not repainted.
  if (const char* key = qeEnvironmentINI::GetGridFaultKey(fault)) {
    const std::string typed = m_words.size() == 1 ? m_words[0] : m_words[0] + " " + m_words[1];
    m_frame->SetStatusText(qeMsgFormat(qeMsgLookup(key).GetText(), typed.c_str()));
    return;
  }
  if (qePCBView* view = XActiveView()) view->Invalidate();
  m_frame->UpdateGridIndicators();
}

// Starts a measurement by switching tools and then sending the view a left click at the present
// cursor.
void qeKeyInDlg::XQuickMeasure() {
  qePCBView* view = XActiveView();
  if (view == nullptr) return;
  // Read before the tool changes, so the click lands where the cursor was when the command ran.
  const qePoint cursor = m_frame->GetCursorInView(*view);
  m_frame->EndToolMode();
  m_frame->SetToolMode(qeMeasure::TOOL_MODE);
  m_frame->BeginToolMode();
  if (qeMeasure* measure = m_frame->GetMeasure()) measure->SetLockMode(qeMeasure::LOCK_NONE);
  plat::ui::InputEvent press;
  press.kind = plat::ui::InputEvent::Kind::ButtonDown;
  press.button = plat::ui::InputEvent::Button::Left;
  press.x = static_cast<int32_t>(std::lround(cursor.x));
  press.y = static_cast<int32_t>(std::lround(cursor.y));
  plat::ui::DeliverInput(view->Handle(), press);
  // A copy of the press, so both halves of the click fall on the same rounded position.
  plat::ui::InputEvent release = press;
  release.kind = plat::ui::InputEvent::Kind::ButtonUp;
  plat::ui::DeliverInput(view->Handle(), release);
}

// The argument keeps its typed case, so "quit -F" does nothing; neither does a bare "quit".
void qeKeyInDlg::XQuit(const std::string& argument) {
  const std::string word = TrimBlanks(argument);
  if (word == "-f")
    m_frame->CloseMainWindow();
  else if (word == "-c")
    m_frame->CloseActiveDocument();
}

void qeKeyInDlg::XToggleOption(int32_t which) {
  qePCBView* view = XActiveView();
  if (view == nullptr) return;
  qeDisplayDB& display = view->GetDisplay();
  if (which == QE_OPT_PICK_BY_OUTLINE) {
    display.SetOption(QE_OPT_PICK_BY_OUTLINE, display.GetOption(QE_OPT_PICK_BY_OUTLINE) == 1 ? 0 : 1);
  } else if (which == QE_OPT_OBJECT_STYLE) {
    // Values 0 and 1 both go to 2, and anything higher returns to 0.
    display.SetOption(QE_OPT_OBJECT_STYLE, display.GetOption(QE_OPT_OBJECT_STYLE) <= 1 ? 2 : 0);
  } else {
    // The three labels switch as a group and go off only when all are on. With pin labels off and
    // the other two on, the first t turns all on and the next turns all off.
    const bool allOn = display.GetOption(QE_OPT_COMP_LABEL_ON) == 1 && display.GetOption(QE_OPT_PIN_LABEL_ON) != 0 &&
                       display.GetOption(QE_OPT_NET_LABEL_ON) != 0;
    for (uint32_t option : {QE_OPT_COMP_LABEL_ON, QE_OPT_PIN_LABEL_ON, QE_OPT_NET_LABEL_ON})
      display.SetOption(option, allOn ? 0 : 1);
  }
  view->Redraw();
}

}  // namespace qeLibrary
