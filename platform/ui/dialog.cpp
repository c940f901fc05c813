/*
 * Runs the kit's dialogs, message boxes and file, folder and colour choosers through one loop,
 * RunModal, which turns until its ModalSession is ended. Each turn serves a message first, then
 * idle work, then a queued script, and waits when none of these has more to do. Dialog builds
 * widgets from a template, moves values both ways with DataExchange, and routes control notices
 * through HandleControl to handlers, OnOK or OnCancel. Scripts, history, depth and the running
 * sessions sit in one process-wide state that nested modals share.
 */
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"

#include "platform/clock.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <filesystem>

namespace qeLibrary::plat::ui {

// --- Modal loops and scripts -------------------------------------------------

namespace {

// A queued answer for a coming modal. An id of 0 fits any modal of the kind.
struct Script {
  ModalKind kind;
  int32_t id;
  ScriptStep step;
};

// `running` holds the innermost session last. The pointers in `running` and `modeless` are not
// owned: RunModal and the Dialog destructor take their own entries out.
struct ModalState {
  std::deque<Script> scripts;
  std::vector<ShownModal> history;
  int32_t depth = 0;
  std::vector<Dialog*> modeless;
  std::vector<ModalSession*> running;
};

// Never destroyed: a dialog held in a static (a fuzz harness's, a test's)
// leaves the list at exit, which may come after this state's own end.
ModalState& Modals() {
  static ModalState* m = new ModalState;
  return *m;
}

const char* KindName(ModalKind kind) {
  switch (kind) {
    case ModalKind::Dialog: return "dialog";
    case ModalKind::MessageBox: return "message box";
    case ModalKind::Popup: return "popup menu";
    case ModalKind::File: return "file dialog";
    case ModalKind::Folder: return "folder dialog";
    case ModalKind::Colour: return "colour dialog";
    case ModalKind::Print: return "print dialog";
  }
  return "modal";
}

// None means that no script fits this modal, Done that a step finished or ended it, Waiting that
// the step went back to the queue to be tried again.
enum class ScriptRun { None, Done, Waiting };

// Runs the front script when it belongs to this modal.
ScriptRun RunScript(ModalSession& s) {
  ModalState& m = Modals();
  if (m.scripts.empty()) return ScriptRun::None;
  Script front = m.scripts.front();
  // The front script alone is considered, so one meant for another modal holds back those behind
  // it. With a popup script in front, a message box gets None even if its own script comes second.
  if (front.kind != s.kind || (front.id != 0 && front.id != s.id)) return ScriptRun::None;
  // Taken off first: the step may open a nested modal that needs the next one.
  m.scripts.pop_front();
  if (front.step(s) || s.ended) return ScriptRun::Done;
  // An unfinished step returns to the front, not the back, which keeps the scripts in the order
  // they were queued.
  m.scripts.push_front(std::move(front));
  return ScriptRun::Waiting;
}

void WaitForWork() {
  if (Presenter* p = GetPresenter())
    p->Wait(-1);
  else
    WaitForMessage(-1);
}

// RunModal asks this before it waits: with nobody to answer, the modal would otherwise stay up
// without end.
bool Interactive() {
  Presenter* p = GetPresenter();
  return p && p->Interactive();
}

}  // namespace

// Waits about `ms` while messages are still served, and returns the number of rounds. The time
// left is measured from the start, so slow message handling shortens the later waits. For 50 ms in
// rounds of 20, waits that take just their time run 20, 20 and 10, giving 3. A remainder below one
// millisecond is rounded up to 1 so that the loop does not spin.
int WaitPumpingScreen(double ms, int64_t roundMs) {
  Presenter* p = GetPresenter();
  if (p == nullptr) return WaitPumpingMessages(ms, roundMs);
  plat::Clock& clock = plat::GetClock();
  const int64_t start = clock.NowMs();
  int rounds = 0;
  for (double left = ms; left > 0; left = ms - static_cast<double>(clock.NowMs() - start)) {
    ++rounds;
    PumpMessages();
    p->Wait(std::max<int64_t>(1, std::min<int64_t>(roundMs, static_cast<int64_t>(left))));
  }
  return rounds;
}

// The first result stands. A later End, such as the cancel from the Dialog destructor, cannot
// overwrite an OK already given.
void ModalSession::End(intptr_t r) {
  if (ended) return;
  ended = true;
  result = r;
}

void ScriptModal(ModalKind kind, int32_t id, ScriptStep step) {
  Modals().scripts.push_back({kind, id, std::move(step)});
}

// Queues a step that fits any modal of the kind. The answer is stored before the session ends, so
// it is there when the caller reads the result.
void ScriptAnswer(ModalKind kind, intptr_t result, const std::string& answer) {
  ScriptModal(kind, 0, [result, answer](ModalSession& s) {
    s.answer = answer;
    s.End(result);
    return true;
  });
}

size_t PendingScripts() { return Modals().scripts.size(); }
const std::vector<ShownModal>& ModalHistory() { return Modals().history; }
int32_t ModalDepth() { return Modals().depth; }
ModalSession* InnermostModal() {
  auto& r = Modals().running;
  return r.empty() ? nullptr : r.back();
}
const std::vector<ModalSession*>& RunningModals() { return Modals().running; }

// Call this between modals: a running RunModal still lowers the depth and writes its history
// record by index after its loop.
void ResetModalState() {
  ModalState& m = Modals();
  m.scripts.clear();
  m.history.clear();
  m.depth = 0;
  m.modeless.clear();
  m.running.clear();
}

intptr_t RunModal(ModalSession& s, const std::function<bool(int32_t)>& idle,
                  intptr_t cancelResult) {
  // cancelResult is the answer when the window or its owner is gone, when quit was received, or
  // when nobody can answer. The history record is entered before the loop with result 0 and
  // completed after it, so outer modals stand before the ones nested in them.
  ModalState& m = Modals();
  ++m.depth;
  m.running.push_back(&s);
  size_t record = m.history.size();
  m.history.push_back({s.kind, s.id, s.text, 0});
  // The handle is kept apart from the widget pointer, so that gone() can test the window after the
  // widget itself was deleted.
  WindowHandle own = s.window ? s.window->Handle() : 0;
  int32_t idleCount = 0;
  auto gone = [&] {
    // A handle of 0 is left out of the test: a modal without an owner or a window does not count
    // as gone.
    return (s.owner && !IsWindow(s.owner)) || (own && !IsWindow(own));
  };
  while (!s.ended) {
    if (gone() || QuitReceived()) {
      s.End(cancelResult);
      break;
    }
    // A served message leads straight back to the end test and restarts the idle count, so idle
    // work and scripts wait until the queue is empty.
    if (DispatchOneMessage()) {
      idleCount = 0;
      continue;
    }
    // The idle function gets 1 on the first idle turn after a message and returns true to ask for
    // another turn.
    bool more = idle ? idle(++idleCount) : false;
    // Back to the loop's head, which either leaves with the result already set or ends the session
    // with the cancel answer.
    if (s.ended || gone()) continue;
    // Windows the program draws itself (banners, font texts, views) paint
    // while a modal runs too, as the application's idle does outside one:
    // the About box's banner stayed blank.
    if (idleCount == 1)
      for (Widget* w : Widget::All()) w->Paint();
    ScriptRun scripted = RunScript(s);
    if (s.ended) break;
    // A finished step stands for user input: like a message it starts a new
    // idle cycle (update handlers run again) before the next step.
    if (scripted == ScriptRun::Done) {
      idleCount = 0;
      continue;
    }
    // A script that reported Waiting does not come here: its modal stays up and the step is tried
    // again on a later turn.
    if (scripted == ScriptRun::None && !Interactive()) {
      KitLog(std::string("No answer for the ") + KindName(s.kind) + " \"" + s.text +
             "\": it ends with its cancel answer.");
      s.End(cancelResult);
      break;
    }
    // Idle work that wants more turns skips the wait, and its count goes on rising.
    if (more) continue;
    WaitForWork();
    idleCount = 0;
  }
  --m.depth;
  // The session lives with the caller, so its pointer must leave the list before this function
  // returns.
  std::erase(m.running, &s);
  // The list may have grown with nested modals; the record index holds.
  Modals().history[record].result = s.result;
  return s.result;
}

// --- Kit texts ---------------------------------------------------------------

std::string KitText(const std::string& key, const std::vector<std::string>& args) {
  static const std::map<std::string, std::string> kTexts = {
      {"int", "Enter a whole number."},
      {"int.range", "Enter a whole number from %1 to %2."},
      {"number", "Enter a number."},
      {"number.range", "Enter a number from %1 to %2."},
      {"chars", "Enter no more than %1 characters."},
  };
  auto it = kTexts.find(key);
  // An unknown key comes back as its own text.
  if (it == kTexts.end()) return key;
  std::string out;
  const std::string& t = it->second;
  for (size_t i = 0; i < t.size(); ++i) {
    // A placeholder has one digit, from %1 to %9. "int.range" with {"1", "10"} reads "Enter a
    // whole number from 1 to 10." A placeholder without an argument is dropped, and inserted
    // arguments are not searched for further placeholders.
    if (t[i] == '%' && i + 1 < t.size() && t[i + 1] >= '1' && t[i + 1] <= '9') {
      size_t n = static_cast<size_t>(t[i + 1] - '1');
      if (n < args.size()) out += args[n];
      ++i;
    } else {
      out += t[i];
    }
  }
  return out;
}

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// from_chars accepts no leading plus sign, so it is taken off first. The whole trimmed text must
// be used up: " +7 " gives 7, while "12a", an empty text and 3000000000, which does not fit 32
// bits, fail.
bool ParseInt(const std::string& text, int32_t& out) {
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}

// Follows the same steps as ParseInt. from_chars ignores the locale, so the decimal sign is a
// point: "1,5" fails because the comma is left over.
bool ParseDouble(const std::string& text, double& out) {
  std::string t = Trim(text);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && p == t.data() + t.size();
}

std::string DoubleText(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

}  // namespace

// --- Data exchange -----------------------------------------------------------

Widget* DataExchange::Prepare(int32_t id) {
  // After a failure the remaining fields get null and return at once, so one exchange reports one
  // error and leaves the later values alone.
  if (failed_) return nullptr;
  // Range takes no id. It relies on this one to put the focus on the right control, so it must
  // directly follow the exchange of the value it checks.
  lastId_ = id;
  return dialog_.Item(id);
}

void DataExchange::Fail(const std::string& message) {
  if (failed_) return;
  // Set before the box opens, because MessageBox runs a nested loop in which other code of the
  // dialog can run.
  failed_ = true;
  Widget* w = dialog_.Window();
  MessageBox(w, message, w ? w->Text() : std::string(), BoxButtons::Ok, BoxIcon::Warning);
  if (Widget* c = dialog_.Item(lastId_)) c->SetFocus();
}

void DataExchange::Text(int32_t id, std::string& value, int32_t maxChars) {
  Widget* w = Prepare(id);
  if (!w) return;
  if (!saving_) {
    w->SetText(value);
    return;
  }
  std::string t = w->Text();
  // The limit counts the bytes of the string, and 0 or less means no limit. A text that is too
  // long leaves `value` as it was.
  if (maxChars > 0 && static_cast<int32_t>(t.size()) > maxChars) {
    Fail(KitText("chars", {IntText(maxChars)}));
    return;
  }
  value = t;
}

void DataExchange::Text(int32_t id, int32_t& value) {
  Widget* w = Prepare(id);
  if (!w) return;
  if (!saving_) {
    w->SetText(IntText(value));
    return;
  }
  // Parsed into a local first, so that a failed parse leaves the caller's value unchanged.
  int32_t v = 0;
  if (!ParseInt(w->Text(), v)) return Fail(KitText("int"));
  value = v;
}

void DataExchange::Text(int32_t id, double& value) {
  Widget* w = Prepare(id);
  if (!w) return;
  if (!saving_) {
    w->SetText(DoubleText(value));
    return;
  }
  double v = 0;
  if (!ParseDouble(w->Text(), v)) return Fail(KitText("number"));
  value = v;
}

void DataExchange::Check(int32_t id, int32_t& value) {
  // A missing control and one of another type both give null here, and the value stays as it is.
  // The exchanges below rely on the same cast.
  auto* c = dynamic_cast<CheckBox*>(Prepare(id));
  if (!c) return;
  if (saving_)
    value = c->Check();
  else
    c->SetCheck(value);
}

void DataExchange::Check(int32_t id, bool& value) {
  int32_t v = value ? 1 : 0;
  Check(id, v);
  // Any nonzero state becomes true, so the third state of a three-state box cannot be told from a
  // plain check.
  if (saving_ && !failed_) value = v != 0;
}

// The value is the position within the group that firstId belongs to, not a control id. With the
// second of three buttons checked, saving gives 1; with none checked, -1. Loading -1 clears every
// button of the group.
void DataExchange::Radio(int32_t firstId, int32_t& value) {
  auto* first = dynamic_cast<RadioButton*>(Prepare(firstId));
  if (!first) return;
  std::vector<RadioButton*> group = first->Group();
  if (saving_) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (group[i]->Checked()) value = static_cast<int32_t>(i);
  } else {
    for (size_t i = 0; i < group.size(); ++i) group[i]->SetChecked(static_cast<int32_t>(i) == value);
  }
}

void DataExchange::ComboIndex(int32_t id, int32_t& value) {
  auto* c = dynamic_cast<ComboBox*>(Prepare(id));
  if (!c) return;
  if (saving_)
    value = c->CurSel();
  else
    c->SetCurSel(value);
}

void DataExchange::ComboText(int32_t id, std::string& value) {
  auto* c = dynamic_cast<ComboBox*>(Prepare(id));
  if (!c) return;
  if (saving_)
    value = c->Value();
  else
    c->SetValue(value);
}

// One call serves both list kinds; the control's actual type decides which branch runs.
void DataExchange::ListIndex(int32_t id, int32_t& value) {
  Widget* w = Prepare(id);
  if (auto* l = dynamic_cast<ListBox*>(w)) {
    if (saving_)
      value = l->CurSel();
    else
      l->SetCurSel(value);
  } else if (auto* v = dynamic_cast<ListView*>(w)) {
    if (saving_)
      value = v->CurSel();
    else
      v->SetCurSel(value);
  }
}

void DataExchange::TabIndex(int32_t id, int32_t& value) {
  auto* t = dynamic_cast<TabControl*>(Prepare(id));
  if (!t) return;
  if (saving_)
    value = t->CurSel();
  else
    t->SetCurSel(value);
}

void DataExchange::SliderPos(int32_t id, int32_t& value) {
  auto* s = dynamic_cast<Slider*>(Prepare(id));
  if (!s) return;
  if (saving_)
    value = s->Pos();
  else
    s->SetPos(value);
}

void DataExchange::SpinPos(int32_t id, int32_t& value) {
  auto* s = dynamic_cast<Spin*>(Prepare(id));
  if (!s) return;
  if (saving_)
    value = s->Pos();
  else
    s->SetPos(value);
}

// Both limits are included: 1 to 10 accepts 10 and refuses 11. The exchange before it has already
// stored the value, so after a failure the caller's variable holds the refused number.
void DataExchange::Range(int32_t value, int32_t low, int32_t high) {
  if (!saving_ || failed_) return;
  if (value < low || value > high) Fail(KitText("int.range", {IntText(low), IntText(high)}));
}

void DataExchange::Range(double value, double low, double high) {
  if (!saving_ || failed_) return;
  // Written as a negated "inside" test so that a NaN, for which every comparison is false, is
  // refused too. ParseDouble can deliver one, since from_chars reads "nan".
  if (!(value >= low && value <= high))
    Fail(KitText("number.range", {DoubleText(low), DoubleText(high)}));
}

// --- Dialogs -----------------------------------------------------------------

// The dialog's window: hands notifications and input to the Dialog object.
class Dialog::DialogWindow : public Widget {
 public:
  // "#32770" is the class name Windows gives its dialog boxes. A page inside another window
  // carries the template's id; a window without a parent gets 0.
  DialogWindow(Dialog& d, Widget* parent)
      : Widget("#32770", parent, parent ? d.template_.id : 0, d.template_.caption), dialog_(d) {}
  bool OnCommandMessage(int32_t id, uint16_t code, Widget*) override {
    return dialog_.HandleControl(id, code);
  }
  bool PreTranslate(const InputEvent& event) override { return dialog_.PreTranslate(event); }
  void OnDestroyed() override { dialog_.OnWindowDestroyed(); }
  void Show(bool on) override {
    const bool was = Visible();
    Widget::Show(on);
    // The dialog hears of real changes alone: showing a window that is already visible calls
    // nothing.
    if (was != Visible()) dialog_.OnShowWindow(Visible());
  }
  void OnSize(int32_t width, int32_t height) override {
    Widget::OnSize(width, height);
    dialog_.OnSize(width, height);
  }

 private:
  Dialog& dialog_;
};

Dialog::Dialog(DialogTemplate tmpl, Widget* owner) : template_(std::move(tmpl)), owner_(owner) {}

Dialog::~Dialog() {
  // A loop still running for this dialog would go on with a dead object, so its session is ended
  // first. The window is then released while the other members still exist, because its callbacks
  // lead back into the dialog.
  if (session_) session_->End(kIdCancel);
  std::erase(Modals().modeless, this);
  window_.reset();
}

Widget* BuildItem(Widget& parent, const DialogItem& item) {
  Widget* w = nullptr;
  const uint32_t st = item.style;
  switch (item.kind) {
    case ItemKind::Button: {
      // When several look bits are set, the first match wins: default before link before menu, and
      // a plain push button without any of them.
      Button::Look look = st & kItemDefault ? Button::Look::Default
                          : st & kItemLink  ? Button::Look::Link
                          : st & kItemMenu  ? Button::Look::Menu
                                            : Button::Look::Push;
      w = parent.Add<Button>(&parent, item.id, item.text, look);
      break;
    }
    case ItemKind::Check:
      w = parent.Add<CheckBox>(&parent, item.id, item.text, (st & kItemThreeState) != 0);
      break;
    case ItemKind::Radio:
      w = parent.Add<RadioButton>(&parent, item.id, item.text, (st & kItemGroup) != 0);
      break;
    case ItemKind::Edit: {
      Edit::Style es;
      es.multiLine = st & kItemMultiLine;
      es.readOnly = st & kItemReadOnly;
      es.password = st & kItemPassword;
      w = parent.Add<Edit>(&parent, item.id, item.text, es);
      break;
    }
    case ItemKind::Combo: w = parent.Add<ComboBox>(&parent, item.id, (st & kItemEditable) != 0); break;
    case ItemKind::List: w = parent.Add<ListBox>(&parent, item.id, (st & kItemMultiSelect) != 0); break;
    case ItemKind::ListView: w = parent.Add<ListView>(&parent, item.id); break;
    case ItemKind::Static: w = parent.Add<Static>(&parent, item.id, item.text); break;
    case ItemKind::Spin: w = parent.Add<Spin>(&parent, item.id); break;
    case ItemKind::Slider: w = parent.Add<Slider>(&parent, item.id); break;
    case ItemKind::Tab: w = parent.Add<TabControl>(&parent, item.id); break;
    case ItemKind::Progress: w = parent.Add<ProgressBar>(&parent, item.id); break;
    case ItemKind::Group: w = parent.Add<Static>(&parent, item.id, item.text); break;
  }
  // These settings apply to every kind of item. A new ItemKind needs a case above, because `w` is
  // used here without a null test.
  w->SetRect(item.rect);
  if (st & kItemDisabled) w->Enable(false);
  if (st & kItemHidden) w->Show(false);
  if (st & kItemCentred) w->SetProp("align", "centre");
  return w;
}

void Dialog::BuildItems(Widget& window) {
  for (const DialogItem& item : template_.items) BuildItem(window, item)->SetFont(template_.font);
}

bool Dialog::Build(Widget* parent) {
  // A living window is reused with the contents it has. A dead one is replaced, so a dialog can be
  // built again after its window was destroyed.
  if (window_ && window_->Alive()) return true;
  window_.reset();
  window_ = std::make_unique<DialogWindow>(*this, parent);
  if (!window_->Alive()) {
    window_.reset();
    return false;
  }
  window_->SetRect(template_.rect);
  window_->SetFont(template_.font);
  if (owner_ && owner_->Alive()) window_->SetRect(template_.rect);
  BuildItems(*window_);
  return true;
}

void Dialog::DestroyWindowNow() { window_.reset(); }

// A modal box that neither its template nor its initialisation placed
// (still at the screen's origin) opens over the middle of its owner's
// window: the drafting-layer picker stood in the screen's top-left corner
// over the ribbon. A box made without an owner belongs to the main window,
// as every modal of the program does: the net colour palette and the
// snapshot notice opened in the screen's corner.
void Dialog::CentreUnplacedOnOwner() {
  if (!window_ || !window_->Alive()) return;
  const WindowRect r = window_->Rect();
  // The origin serves as the mark for "not placed", so a box put at 0,0 on purpose is centred as
  // well.
  if (r.left != 0 || r.top != 0) return;
  Widget* owner = owner_ != nullptr && owner_->Alive() ? owner_ : nullptr;
  if (owner == nullptr)
    if (Application* app = Application::Current(); app != nullptr && app->GetMainFrame() != nullptr)
      owner = app->GetMainFrame();
  if (owner == nullptr || !owner->Alive()) return;
  Widget* top = owner->TopLevel();
  if (top == nullptr) return;
  const WindowRect o = top->ScreenRect();
  if (o.right <= o.left || o.bottom <= o.top) return;
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  // With an owner from 100 to 900, a box 300 wide starts at (100 + 900 - 300) / 2 = 350. One 1000
  // wide would start at 0 and is held at the owner's left edge, 100, so its title stays within
  // reach.
  const int32_t left = std::max<int32_t>(o.left, (o.left + o.right - width) / 2);
  const int32_t up = std::max<int32_t>(o.top, (o.top + o.bottom - height) / 2);
  window_->SetRect({left, up, left + width, up + height});
}

// Gives null before the window is built and after it was destroyed; callers outside the dialog's
// lifetime must test for it.
Widget* Dialog::Item(int32_t id) const { return window_ ? window_->FindChild(id) : nullptr; }

namespace {

// Whether `owner` lies outside the window of the innermost modal that has
// one shown: it takes no input then, and what it asks for would open a
// second modal beside that one.
bool OwnedOutsideTheModal(WindowHandle owner) {
  if (owner == 0) return false;
  Widget* ownerWindow = Widget::FromHandle(owner);
  if (ownerWindow == nullptr) return false;
  auto& running = Modals().running;
  // Goes from the innermost session outwards and passes over those that have ended or show no
  // window. The first one left decides.
  for (auto it = running.rbegin(); it != running.rend(); ++it) {
    const ModalSession* below = *it;
    if (below->ended || below->window == nullptr || !below->window->Alive() || !below->window->Visible()) continue;
    // Walks up from the owner. Meeting the modal's window means that the owner lies inside it,
    // which is the ordinary case of a nested dialog.
    for (Widget* w = ownerWindow; w != nullptr; w = w->Parent())
      if (w == below->window) return false;
    return true;
  }
  return false;
}

}  // namespace

intptr_t Dialog::DoModal() {
  // A dialog object has one window, so it cannot run modally twice at once or while it is
  // modeless.
  if (session_ || modeless_) return -1;
  // A modal dialog beside another modal: its owner takes no input while
  // the other is up, so only a command queued under it can ask for one,
  // and its loop would run inside the other's (the snapshot notice's loop
  // spun once a dialog had opened over it from the ribbon).
  if (OwnedOutsideTheModal(owner_ && owner_->Alive() ? owner_->Handle() : 0)) {
    KitLog("The dialog \"" + template_.caption + "\" was not opened: another modal window is up.");
    // The caller sees the same result as after a cancel by the user. No session was started, so
    // neither the history nor the scripts are touched.
    return kIdCancel;
  }
  if (!Build(nullptr)) return -1;
  ModalSession s;
  s.kind = ModalKind::Dialog;
  s.id = template_.id;
  s.text = template_.caption;
  s.window = window_.get();
  s.dialog = this;
  s.owner = owner_ && owner_->Alive() ? owner_->Handle() : 0;
  // Set before OnInitDialog, so that an EndDialog called there reaches this session.
  session_ = &s;
  // The owner takes no input while its modal is up.
  bool ownerWasEnabled = owner_ && owner_->Alive() && owner_->Enabled();
  if (ownerWasEnabled) owner_->Enable(false);
  if (!OnInitDialog()) {
    // A dialog may end itself while initialising.
  }
  if (!s.ended && window_->Alive()) {
    CentreUnplacedOnOwner();
    window_->Show(true);
  }
  // A dialog that ended itself while initialising skips the loop, so it stays out of the history
  // and uses up no script.
  intptr_t result = s.ended ? s.result : RunModal(s, [this](int32_t n) { return OnIdle(n); }, kIdCancel);
  session_ = nullptr;
  // The handle is tested before the pointer is used, because the owner may have been destroyed
  // while the loop ran.
  if (ownerWasEnabled && s.owner && IsWindow(s.owner)) owner_->Enable(true);
  // The controls end here, so whatever the caller needs from them must have been stored by the
  // saving exchange. A further DoModal builds a new window.
  DestroyWindowNow();
  return result;
}

// The window is built hidden, and the caller shows it when ready. A second call does not
// initialise again; it reports whether the window is still alive.
bool Dialog::Create() {
  if (session_) return false;
  if (modeless_ && window_) return window_->Alive();
  if (!Build(nullptr)) return false;
  modeless_ = true;
  Modals().modeless.push_back(this);
  window_->Show(false);
  OnInitDialog();
  return true;
}

// Sets neither session_ nor modeless_, so EndDialog called on such a page hides its window and
// leaves the surrounding dialog open.
bool Dialog::CreateAsChild(Widget* parent) {
  if (!parent || !Build(parent)) return false;
  OnInitDialog();
  return true;
}

// For a modal this marks the session as ended; the window stays until DoModal has left its loop.
// Without a session the window is hidden but kept, so it can be shown again.
void Dialog::EndDialog(intptr_t result) {
  if (session_) {
    session_->End(result);
    return;
  }
  if (window_ && window_->Alive()) window_->Show(false);
}

bool Dialog::UpdateData(bool save) {
  // Reporting false without a window keeps OnOK from ending a dialog whose fields could not be
  // read.
  if (!window_ || !window_->Alive()) return false;
  DataExchange dx(*this, save);
  DoDataExchange(dx);
  return !dx.Failed();
}

void Dialog::OnNotify(int32_t id, uint16_t code, std::function<void()> handler) {
  // There is one handler for each pair of id and code, and a later registration replaces the
  // earlier one.
  notify_[{id, code}] = std::move(handler);
}

bool Dialog::OnInitDialog() {
  // Loads the fields. An override that does not call this version has to fill its controls itself.
  UpdateData(false);
  return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK() {
  // The exchange has already told the user what was wrong and set the focus, so the dialog simply
  // stays open.
  if (!UpdateData(true)) return;
  EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

bool Dialog::OnIdle(int32_t count) {
  // RunModal starts again at 1 after each message or finished script, so the controls are
  // refreshed once in each idle cycle. Returning false lets the loop go on to wait.
  if (count == 1) UpdateControls();
  return false;
}

void Dialog::UpdateControls() {
  if (!window_ || !window_->Alive()) return;
  std::vector<Widget*> all{window_.get()};
  // The list grows while it is walked, which collects every level of children. An index is used
  // because push_back may move the elements and would break an iterator.
  for (size_t i = 0; i < all.size(); ++i)
    for (Widget* c : all[i]->Children()) all.push_back(c);
  for (size_t i = 1; i < all.size(); ++i) {
    Widget* w = all[i];
    if (!w->Alive() || w->Id() == 0) continue;
    CmdUI ui;
    ui.id = w->Id();
    // The present state is filled in first, so a handler that sets just one property leaves the
    // others as they are when all are written back.
    ui.enabled = w->Enabled();
    if (auto* c = dynamic_cast<CheckBox*>(w)) ui.checked = c->Check();
    if (auto* r = dynamic_cast<RadioButton*>(w)) ui.checked = r->Checked() ? 1 : 0;
    if (!RunUpdate(ui)) continue;
    w->Enable(ui.enabled);
    if (auto* c = dynamic_cast<CheckBox*>(w)) c->SetCheck(ui.checked);
    if (auto* r = dynamic_cast<RadioButton*>(w)) r->SetChecked(ui.checked != 0);
    if (ui.text) w->SetText(*ui.text);
    if (ui.image) w->SetProp("image", IntText(*ui.image));
  }
}

// The walk up the parents tells whose button it is: meeting this window first makes it the
// dialog's own, while meeting another dialog's window first gives null. Plain containers in
// between are passed over.
Button* Dialog::XOwnButton(int32_t id) const {
  auto* button = ItemAs<Button>(id);
  // A page embedded in this dialog has buttons of its own (often hidden
  // ones of the same ids): those are not this dialog's to press.
  for (Widget* w = button != nullptr ? button->Parent() : nullptr; w != nullptr; w = w->Parent()) {
    if (w == window_.get()) return button;
    if (dynamic_cast<DialogWindow*>(w) != nullptr) return nullptr;
  }
  return nullptr;
}

bool Dialog::PreTranslate(const InputEvent& event) {
  if (event.kind != InputEvent::Kind::KeyDown || event.modifiers != 0) return false;
  if (event.key == kKeyReturn) {
    // In a multi-line edit field Return belongs to the text, so the key is passed on.
    if (auto* e = dynamic_cast<Edit*>(Widget::Focused()); e && e->GetStyle().multiLine) return false;
    // The default button is looked for among the window's direct children, and the last one with
    // that look wins. Failing that, the dialog's own OK button is pressed, and without one OnOK
    // runs directly.
    Button* target = nullptr;
    if (window_)
      for (Widget* c : window_->Children())
        if (auto* b = dynamic_cast<Button*>(c); b && b->GetLook() == Button::Look::Default) target = b;
    if (!target) target = XOwnButton(kIdOk);
    if (target)
      target->Click();
    else
      OnOK();
    return true;
  }
  if (event.key == kKeyEscape) {
    if (auto* b = XOwnButton(kIdCancel))
      b->Click();
    else
      OnCancel();
    return true;
  }
  return false;
}

bool Dialog::HandleControl(int32_t id, uint16_t code) {
  // Registered handlers come first, then commands, then the built-in OK and Cancel. A handler
  // registered for a click on kIdOk therefore takes the place of OnOK and must close the dialog
  // itself.
  auto it = notify_.find({id, code});
  if (it != notify_.end()) {
    // Called through a copy, since the handler may register another one for the same pair and so
    // replace itself while running.
    auto handler = it->second;
    handler();
    return true;
  }
  if (code != kNotifyClicked) return false;
  if (RunCommand(id)) return true;
  if (id == kIdOk) {
    OnOK();
    return true;
  }
  if (id == kIdCancel) {
    OnCancel();
    return true;
  }
  return false;
}

std::vector<Dialog*> Dialog::Modeless() { return Modals().modeless; }

// --- Property sheet ----------------------------------------------------------

namespace {
constexpr int32_t kSheetTabs = 0x3020;
constexpr int32_t kSheetApply = 0x3021;

DialogTemplate SheetTemplate(const std::string& caption, bool apply) {
  DialogTemplate t;
  t.caption = caption;
  t.rect = {0, 0, 500, 400};
  t.items.push_back({kSheetTabs, ItemKind::Tab, "", {7, 7, 493, 350}, 0});
  t.items.push_back({kIdOk, ItemKind::Button, "OK", {250, 360, 320, 384}, kItemDefault});
  t.items.push_back({kIdCancel, ItemKind::Button, "Cancel", {330, 360, 400, 384}, 0});
  if (apply) t.items.push_back({kSheetApply, ItemKind::Button, "Apply", {410, 360, 480, 384}, kItemDisabled});
  return t;
}
}  // namespace

PropertySheet::PropertySheet(const std::string& caption, Widget* owner, bool applyButton,
                             int32_t listWidth)
    : Dialog(SheetTemplate(caption, applyButton), owner) {
  listWidth_ = listWidth;
}

// Keeps the pointer without owning the page, so the page must outlive its use by the sheet. Tabs
// are made in OnInitDialog, so add the pages before that.
void PropertySheet::AddPage(Dialog* page, const std::string& title) { pages_.emplace_back(page, title); }

bool PropertySheet::OnInitDialog() {
  // A positive width asks for the list look: 150 gives "list,150". Zero or less gives "tabs".
  Window()->SetProp("look", listWidth_ > 0 ? "list," + IntText(listWidth_) : "tabs");
  auto* tabs = ItemAs<TabControl>(kSheetTabs);
  for (auto& [page, title] : pages_) tabs->AddTab(title);
  // A start page outside the range falls back to the first one. Without any page, SetActivePage
  // returns at once.
  SetActivePage(start_ >= 0 && start_ < PageCount() ? start_ : 0);
  return true;
}

void PropertySheet::SetActivePage(int32_t index) {
  if (index < 0 || index >= PageCount() || !Window()) return;
  // The old page is hidden before the new one appears, because the pages share the sheet. It keeps
  // its window and therefore the user's entries.
  if (active_ >= 0 && pages_[active_].first->Window()) pages_[active_].first->Window()->Show(false);
  active_ = index;
  Dialog* page = pages_[index].first;
  // Pages are built when first shown.
  if (!page->Window() || !page->Window()->Alive()) page->CreateAsChild(Window());
  if (page->Window()) page->Window()->Show(true);
  if (auto* tabs = ItemAs<TabControl>(kSheetTabs)) tabs->SetCurSel(index);
}

void PropertySheet::OnOK() {
  for (int32_t i = 0; i < PageCount(); ++i) {
    Dialog* page = pages_[i].first;
    // A page that was not opened has no window and nothing to save. The pages are saved in order,
    // so when page 1 refuses its input, page 0 has already stored its values; the sheet stays open
    // and turns to page 1.
    if (page->Window() && page->Window()->Alive() && !page->UpdateData(true)) {
      SetActivePage(i);
      return;
    }
  }
  EndDialog(kIdOk);
}

bool PropertySheet::HandleControl(int32_t id, uint16_t code) {
  if (id == kSheetTabs && code == kNotifySelChange) {
    SetActivePage(ItemAs<TabControl>(kSheetTabs)->CurSel());
    return true;
  }
  return Dialog::HandleControl(id, code);
}

// --- Standard boxes ----------------------------------------------------------

namespace {

// Picks the answer for a box that closes without a choice, from those its buttons offer: a box
// with just OK gives kIdOk, one with Yes and No gives kIdNo.
intptr_t BoxCancel(BoxButtons b) {
  switch (b) {
    case BoxButtons::Ok: return kIdOk;
    case BoxButtons::YesNo: return kIdNo;
    case BoxButtons::AbortRetryIgnore: return kIdAbort;
    default: return kIdCancel;
  }
}

const char* BoxButtonsText(BoxButtons b) {
  switch (b) {
    case BoxButtons::Ok: return "ok";
    case BoxButtons::OkCancel: return "ok,cancel";
    case BoxButtons::YesNo: return "yes,no";
    case BoxButtons::YesNoCancel: return "yes,no,cancel";
    case BoxButtons::RetryCancel: return "retry,cancel";
    case BoxButtons::AbortRetryIgnore: return "abort,retry,ignore";
  }
  return "ok";
}

// A modal with a window of its own that lives for the loop.
intptr_t RunSimpleModal(ModalKind kind, const std::string& className, Widget* owner,
                        const std::string& text, intptr_t cancel,
                        const std::map<std::string, std::string>& props, ModalSession& s) {
  class ModalWindow : public Widget {
   public:
    ModalWindow(const std::string& cls, const std::string& text,
                const std::map<std::string, std::string>& props)
        : Widget(cls, nullptr, 0, text) {
      for (auto& [k, v] : props) SetProp(k, v);
      Show(true);
    }
  };
  // The window ends with this function. Afterwards callers may read the result, answer or colour
  // from the session, but must not follow its window pointer.
  ModalWindow window(className, text, props);
  s.kind = kind;
  s.text = text;
  s.window = &window;
  s.owner = owner && owner->Alive() ? owner->Handle() : 0;
  return RunModal(s, nullptr, cancel);
}

}  // namespace

int32_t MessageBox(Widget* owner, const std::string& text, const std::string& caption,
                   BoxButtons buttons, BoxIcon icon) {
  ModalSession s;
  // Indexed by the value of BoxIcon, so the order here must match the enum.
  static const char* kIcons[] = {"none", "information", "warning", "error", "question"};
  auto r = RunSimpleModal(ModalKind::MessageBox, "MessageBox", owner, text, BoxCancel(buttons),
                          {{"caption", caption},
                           {"buttons", BoxButtonsText(buttons)},
                           {"icon", kIcons[static_cast<int>(icon)]}},
                          s);
  return static_cast<int32_t>(r);
}

std::string ReplaceFileQuestion(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return (slash == std::string::npos ? path : path.substr(slash + 1)) +
         " already exists.\nDo you want to replace it?";
}

namespace {

// The path with ".<extension>" added when its file name has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  const size_t slash = path.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  // A leading dot starts a hidden file's name, not an extension.
  const size_t dot = path.find('.', start + 1);
  // With "txt", "/tmp/a" becomes "/tmp/a.txt" and "/tmp/.rc" becomes "/tmp/.rc.txt", while
  // "/tmp/a.b" stays. A path that ends in a slash has no file name and also stays.
  if (extension.empty() || start >= path.size() || dot != std::string::npos) return path;
  return path + "." + extension;
}

}  // namespace

bool ChooseFiles(Widget* owner, const FileDialogOptions& o, std::vector<std::string>& paths) {
  std::string filters;
  // Name and pattern pairs are joined with bars, each part followed by one: "Text|*.txt|".
  for (auto& [name, pattern] : o.filters) filters += name + "|" + pattern + "|";
  for (;;) {
    ModalSession s;
    RunSimpleModal(ModalKind::File, "FileDialog", owner, o.title, kIdCancel,
                   {{"save", o.save ? "1" : "0"},
                    {"folder", o.folder},
                    {"file", o.fileName},
                    {"filters", filters},
                    {"multiple", o.multiple && !o.save ? "1" : "0"},
                    {"overwriteprompt", o.save && o.overwritePrompt ? "1" : "0"},
                    {"defaultext", o.save ? o.defaultExtension : std::string()}},
                   s);
    if (s.result != kIdOk || s.answer.empty()) return false;
    std::vector<std::string> chosen;
    size_t pos = 0;
    // The answer holds one path per line. "a\nb" gives "a" at position 0 and "b" at position 2,
    // then the position becomes 4, past the size of 3, and the loop ends. Empty lines are skipped.
    while (pos <= s.answer.size()) {
      size_t end = s.answer.find('\n', pos);
      if (end == std::string::npos) end = s.answer.size();
      if (end > pos) chosen.push_back(s.answer.substr(pos, end - pos));
      pos = end + 1;
    }
    if (chosen.empty()) return false;
    // A save has one target, so further lines are dropped even when several files were allowed.
    if (!o.multiple || o.save) chosen.resize(1);
    bool asked = s.overwriteAsked;
    if (o.save) {
      // The file written is the one with the extension: a question a
      // screen's dialog asked about the name as typed was about another
      // file, so the kit asks about this one.
      const std::string named = WithDefaultExtension(chosen.front(), o.defaultExtension);
      if (named != chosen.front()) asked = false;
      chosen.front() = named;
    }
    if (o.save && o.overwritePrompt && !asked && std::filesystem::exists(chosen.front())) {
      const int32_t answer = MessageBox(owner, ReplaceFileQuestion(chosen.front()), o.title.empty() ? "Save As" : o.title,
                                        BoxButtons::YesNo, BoxIcon::Warning);
      if (answer != kIdYes) continue;  // the dialog again, for another name
    }
    // The caller's list changes on success alone; each cancelled path above returns before this.
    paths = std::move(chosen);
    return true;
  }
}

bool ChooseFile(Widget* owner, const FileDialogOptions& o, std::string& path) {
  std::vector<std::string> paths;
  if (!ChooseFiles(owner, o, paths)) return false;
  // ChooseFiles returns true with at least one path, so front() has an element to give.
  path = paths.front();
  return true;
}

bool ChooseFolder(Widget* owner, const std::string& title, std::string& folder) {
  ModalSession s;
  RunSimpleModal(ModalKind::Folder, "FolderDialog", owner, title, kIdCancel, {{"folder", folder}}, s);
  if (s.result != kIdOk || s.answer.empty()) return false;
  // The folder passed in is the dialog's starting point and is replaced when the user confirms a
  // choice.
  folder = s.answer;
  return true;
}

bool ChooseColour(Widget* owner, uint32_t& rgb) {
  ModalSession s;
  s.colour = rgb;
  RunSimpleModal(ModalKind::Colour, "ColourDialog", owner, "Colour", kIdCancel,
                 {{"colour", IntText(rgb)}}, s);
  if (s.result != kIdOk) return false;
  // Keeps the lower 24 bits: 0xFF112233 becomes 0x112233. A cancel leaves the caller's colour as
  // it was.
  rgb = s.colour & 0xFFFFFF;
  return true;
}

}  // namespace qeLibrary::plat::ui
