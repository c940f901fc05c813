// Dialogs, modal loops, data exchange and the standard boxes.
//
// A dialog is described by a template (data: items with id, kind, text,
// rectangle and style). A Dialog object outlives its window: DoModal builds
// the window, runs a nested message loop until EndDialog and destroys the
// window; Create builds a modeless window once, hidden, and keeps it.
//
// Modal loops (dialogs, message boxes, popups, file and colour dialogs) all
// run RunModal: sent and posted messages are served while the loop waits,
// so a worker's send reaches the user-interface thread behind a modal. At
// each idle point the loop runs the dialog's own idle work (its update
// handlers) and then the next scripted answer, when one is queued for this
// kind of modal. Without a person at the screen (a headless presenter, or
// none), a modal with no scripted answer ends at once with its cancel
// answer and a log line, so nothing ever waits for a click that cannot come.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/controls.h"
#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

class Dialog;

// --- Modal loops and scripted answers ----------------------------------------

enum class ModalKind { Dialog, MessageBox, Popup, File, Folder, Colour, Print };

struct ModalSession {
  ModalKind kind = ModalKind::Dialog;
  int32_t id = 0;            // template id, or 0
  std::string text;          // the box's text, the popup's or dialog's title
  Widget* window = nullptr;  // the modal's window, when it has one
  Dialog* dialog = nullptr;  // for dialogs
  WindowHandle owner = 0;    // the loop ends when this window goes away
  bool ended = false;
  intptr_t result = 0;
  std::string answer;  // a chosen path, folder; several paths one a line
  uint32_t colour = 0; // a chosen colour (0x00RRGGBB)
  // A save dialog that asked about replacing an existing file itself (a
  // screen's own dialog): the kit does not ask again.
  bool overwriteAsked = false;

  // Ends the loop with `result`; a second end is ignored.
  void End(intptr_t result);
};

// One scripted step: true when it is done (removed from the queue); false
// to be asked again at the next idle point (waiting for a worker, say).
using ScriptStep = std::function<bool(ModalSession& session)>;

// Queues a step for the next modal of `kind` (and template id `id`, or any
// id when 0). Steps run in queue order: a modal takes the front step only.
void ScriptModal(ModalKind kind, int32_t id, ScriptStep step);
// Queues a plain answer: ends the next such modal with `result` (and
// `answer` as the chosen path or folder).
void ScriptAnswer(ModalKind kind, intptr_t result, const std::string& answer = {});
size_t PendingScripts();

// Every modal shown, in order (tests read the texts of message boxes).
struct ShownModal {
  ModalKind kind;
  int32_t id;
  std::string text;
  intptr_t result;
};
const std::vector<ShownModal>& ModalHistory();
// Depth of nested modal loops now running.
int32_t ModalDepth();
// The innermost modal loop now running (null when none). A screen presenter
// that shows a modal natively ends it with the person's answer through this.
ModalSession* InnermostModal();
// Every modal loop now running, the outermost first (a screen presenter
// finds the modal window a new box opens over).
const std::vector<ModalSession*>& RunningModals();
void ResetModalState();

// Runs the nested loop of `session` until it ends. `idle` (may be empty) is
// the modal's own idle work with the idle count; answering true asks for
// another idle call. `cancelResult` ends the loop when the owner or the
// modal's window goes away, on a quit, or headless without a script.
intptr_t RunModal(ModalSession& session, const std::function<bool(int32_t)>& idle,
                  intptr_t cancelResult);
// Waits `ms` on the platform clock while handling messages and, when a
// screen presents the kit, the screen's own events, so that a window stays
// drawn and clickable while its handler waits for a worker. Answers the
// rounds run.
int WaitPumpingScreen(double ms, int64_t roundMs = 50);

// --- Templates ---------------------------------------------------------------

enum class ItemKind {
  Button, Check, Radio, Edit, Combo, List, ListView, Static, Spin, Slider, Tab, Progress, Group
};

// Style bits of a template item.
constexpr uint32_t kItemDisabled = 1u << 0;
constexpr uint32_t kItemHidden = 1u << 1;
constexpr uint32_t kItemGroup = 1u << 2;       // starts a radio group
constexpr uint32_t kItemDefault = 1u << 3;     // the default button
constexpr uint32_t kItemMultiLine = 1u << 4;
constexpr uint32_t kItemReadOnly = 1u << 5;
constexpr uint32_t kItemPassword = 1u << 6;
constexpr uint32_t kItemThreeState = 1u << 7;
constexpr uint32_t kItemEditable = 1u << 8;    // a combo box with an edit field
constexpr uint32_t kItemMultiSelect = 1u << 9;
constexpr uint32_t kItemLink = 1u << 10;       // a link button
constexpr uint32_t kItemMenu = 1u << 11;       // a menu button
constexpr uint32_t kItemCentred = 1u << 12;    // a text centred in its rectangle

struct DialogItem {
  int32_t id = 0;
  ItemKind kind = ItemKind::Static;
  std::string text;
  WindowRect rect;
  uint32_t style = 0;
};

struct DialogTemplate {
  int32_t id = 0;
  std::string caption;
  WindowRect rect{0, 0, 300, 200};
  Font font;
  std::vector<DialogItem> items;
};

// --- Data exchange -----------------------------------------------------------

// Moves values between a dialog's controls and the caller's members: to the
// controls (saving false) or back with checks (saving true). The first
// failed check shows a message box with the kit's text, puts the focus on
// the control and makes every later exchange of the pass do nothing.
class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}
  bool Saving() const { return saving_; }
  bool Failed() const { return failed_; }

  void Text(int32_t id, std::string& value, int32_t maxChars = 0);
  void Text(int32_t id, int32_t& value);
  void Text(int32_t id, double& value);
  void Check(int32_t id, int32_t& value);
  void Check(int32_t id, bool& value);
  // Index of the checked radio button in the group that starts at `firstId`
  // (-1: none).
  void Radio(int32_t firstId, int32_t& value);
  void ComboIndex(int32_t id, int32_t& value);
  void ComboText(int32_t id, std::string& value);
  // The selected row of a list box or a list view.
  void ListIndex(int32_t id, int32_t& value);
  void TabIndex(int32_t id, int32_t& value);
  void SliderPos(int32_t id, int32_t& value);
  void SpinPos(int32_t id, int32_t& value);
  // Range checks of the value just exchanged (only when saving).
  void Range(int32_t value, int32_t low, int32_t high);
  void Range(double value, double low, double high);

  // Fails the pass with `message` on the last exchanged control.
  void Fail(const std::string& message);

 private:
  Widget* Prepare(int32_t id);
  Dialog& dialog_;
  bool saving_;
  bool failed_ = false;
  int32_t lastId_ = 0;
};

// The kit's own texts for failed checks.
std::string KitText(const std::string& key, const std::vector<std::string>& args = {});

// --- Dialogs -----------------------------------------------------------------

class Dialog : public CommandTarget {
 public:
  explicit Dialog(DialogTemplate tmpl, Widget* owner = nullptr);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Builds the window, shows it and runs the nested loop; answers the
  // result of EndDialog (kIdCancel when the loop ended without one). While
  // another modal window is up, a dialog whose owner lies outside it does
  // not open (kIdCancel at once, with a log line): only the innermost
  // modal window opens the next one.
  intptr_t DoModal();
  // Builds a modeless window once, hidden; later calls change nothing.
  bool Create();
  // Builds the dialog as a child window (a page, an embedded panel).
  bool CreateAsChild(Widget* parent);
  // Ends a modal loop (a second end is ignored) or hides a modeless dialog.
  void EndDialog(intptr_t result);
  bool IsModal() const { return session_ != nullptr; }

  Widget* Window() const { return window_.get(); }
  Widget* Item(int32_t id) const;
  template <typename T>
  T* ItemAs(int32_t id) const {
    return dynamic_cast<T*>(Item(id));
  }
  const DialogTemplate& Template() const { return template_; }
  bool UpdateData(bool save);

  // Handler of a control notification other than a click (a click runs the
  // command handler of the control's id).
  void OnNotify(int32_t id, uint16_t code, std::function<void()> handler);

  // The kit calls these; derived dialogs override.
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange& dx);
  virtual void OnOK();
  virtual void OnCancel();
  // Idle work of the dialog's loop: update handlers of its controls.
  virtual bool OnIdle(int32_t count);
  virtual bool PreTranslate(const InputEvent& event);
  virtual bool HandleControl(int32_t id, uint16_t code);
  // Runs the update handlers of every control that has one.
  void UpdateControls();
  virtual void OnWindowDestroyed() {}
  // The dialog's window was shown (true) or hidden (false): called after
  // the change, once per change.
  virtual void OnShowWindow(bool shown) { (void)shown; }
  // The dialog's window took another client size (lay the controls out).
  virtual void OnSize(int32_t width, int32_t height) {
    (void)width;
    (void)height;
  }

  // Modeless dialogs that exist now (the application's idle updates them).
  static std::vector<Dialog*> Modeless();

 protected:
  virtual void BuildItems(Widget& window);

 private:
  class DialogWindow;
  bool Build(Widget* parent);
  void DestroyWindowNow();
  void CentreUnplacedOnOwner();

  // The button of this id that is this dialog's own, not one of a page
  // embedded in it (null: none).
  Button* XOwnButton(int32_t id) const;
  DialogTemplate template_;
  Widget* owner_;
  std::unique_ptr<Widget> window_;
  ModalSession* session_ = nullptr;
  bool modeless_ = false;
  std::map<std::pair<int32_t, uint16_t>, std::function<void()>> notify_;
};

// Builds the control of one template item under `parent`.
Widget* BuildItem(Widget& parent, const DialogItem& item);

// A tabbed or list-look sheet of pages (each a dialog built as a child).
class PropertySheet : public Dialog {
 public:
  PropertySheet(const std::string& caption, Widget* owner = nullptr, bool applyButton = true,
                int32_t listWidth = 0);
  void AddPage(Dialog* page, const std::string& title);
  int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }
  void SetActivePage(int32_t index);
  int32_t ActivePage() const { return active_; }
  // The page to open on (before DoModal).
  void SetStartPage(int32_t index) { start_ = index; }
  bool OnInitDialog() override;
  void OnOK() override;
  bool HandleControl(int32_t id, uint16_t code) override;

 private:
  std::vector<std::pair<Dialog*, std::string>> pages_;
  int32_t active_ = -1;
  int32_t start_ = 0;
  int32_t listWidth_ = 0;
};

// --- Standard boxes ----------------------------------------------------------

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class BoxIcon { None, Information, Warning, Error, Question };

// Shows a message box and answers the id of the button chosen (kIdOk, ...).
int32_t MessageBox(Widget* owner, const std::string& text, const std::string& caption,
                   BoxButtons buttons = BoxButtons::Ok, BoxIcon icon = BoxIcon::None);

struct FileDialogOptions {
  bool save = false;
  std::string title;
  std::string folder;
  std::string fileName;
  std::vector<std::pair<std::string, std::string>> filters;  // name, pattern ("*.brd")
  // Open: several files may be chosen at once (ChooseFiles).
  bool multiple = false;
  // Save: choosing a file that exists asks whether to replace it; No
  // shows the dialog again.
  bool overwritePrompt = false;
  // Save: the extension (without its dot) a name typed without one gets.
  // The chosen path carries it, and the replace question names that file.
  std::string defaultExtension;
};
// True with the chosen path (the first, when several were chosen).
bool ChooseFile(Widget* owner, const FileDialogOptions& options, std::string& path);
// True with every chosen path, in the order given.
bool ChooseFiles(Widget* owner, const FileDialogOptions& options, std::vector<std::string>& paths);
// The question asked before an existing file is replaced.
std::string ReplaceFileQuestion(const std::string& path);
bool ChooseFolder(Widget* owner, const std::string& title, std::string& folder);
bool ChooseColour(Widget* owner, uint32_t& rgb);

}  // namespace qeLibrary::plat::ui
