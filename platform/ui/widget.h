// The user-interface kit's base: windows as a model that a presenter shows.
//
// Every kit window (frame, view, pane, dialog, control) is a Widget, and
// every Widget is an entry of the window table (platform/window.h), so
// messages, timers and sends from workers reach it like any other window.
// The kit is headless: a Widget keeps its visible state as named properties
// ("text", "enabled", "item.3", ...) and reports each change to the
// installed Presenter, which may draw it (a real screen) or record it
// (tests). Input comes back from the presenter as InputEvents.
//
// Threads: kit calls run on the user-interface thread only. Workers reach
// a window by its handle with SendWindowMessage or PostWindowMessage; a
// message to a window that no longer exists answers 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/window.h"

namespace qeLibrary::plat::ui {

// Standard message numbers the kit produces.
constexpr uint32_t kMsgCommand = 0x0111;      // wparam: id | code << 16; lparam: control handle
constexpr uint32_t kMsgMouseMove = 0x0200;
constexpr uint32_t kMsgLButtonDown = 0x0201;
constexpr uint32_t kMsgLButtonUp = 0x0202;
constexpr uint32_t kMsgLButtonDblClk = 0x0203;
constexpr uint32_t kMsgRButtonDown = 0x0204;
constexpr uint32_t kMsgRButtonUp = 0x0205;
constexpr uint32_t kMsgMouseWheel = 0x020A;
constexpr uint32_t kMsgKeyDown = 0x0100;
constexpr uint32_t kMsgKeyUp = 0x0101;
constexpr uint32_t kMsgSize = 0x0005;         // lparam: client width | height << 16
// The pointer moved over a window: which cursor shows. Sent to each of the
// window's ancestors, the top-level window first, then to the window; the
// first that answers nonzero has set its CursorShape, which shows.
// wparam: the window under the pointer; lparam: the mouse message << 16.
constexpr uint32_t kMsgSetCursor = 0x0020;
// Kit-private messages live in 0x7E00..0x7EFF, clear of every number the
// application assigns itself.
constexpr uint32_t kMsgKitInput = 0x7E00;     // lparam: const InputEvent* (UI thread only)
constexpr uint32_t kMsgKitRibbonCategory = 0x7E01;  // the active ribbon category changed
constexpr uint32_t kMsgKitBackstage = 0x7E02;       // the backstage is about to open
constexpr uint32_t kMsgKitCustomize = 0x7E03;       // wparam: page to open (negated)
constexpr uint32_t kMsgKitActiveTab = 0x7E04;       // the active MDI tab changed

// Notification codes carried in the high half of kMsgCommand's wparam.
constexpr uint16_t kNotifyClicked = 0;
constexpr uint16_t kNotifyChange = 0x0300;    // edit text changed
constexpr uint16_t kNotifySelChange = 1;      // list or combo selection changed
constexpr uint16_t kNotifyDblClick = 2;
constexpr uint16_t kNotifyEditChange = 5;  // text typed into a combo box's edit field
constexpr uint16_t kNotifyTabClose = 0x0601;  // a tab's close button was clicked (TabControl::ClosedTab)

// Dialog results and standard ids.
constexpr int32_t kIdOk = 1;
constexpr int32_t kIdCancel = 2;
constexpr int32_t kIdAbort = 3;
constexpr int32_t kIdRetry = 4;
constexpr int32_t kIdIgnore = 5;
constexpr int32_t kIdYes = 6;
constexpr int32_t kIdNo = 7;
// The program's Exit command (a menu entry, the backstage's Exit): the
// application asks its main frame to close, as the title bar's close does.
constexpr int32_t kIdAppExit = 57665;

// Key codes (virtual-key numbering) and modifier bits.
constexpr int32_t kKeyBack = 0x08, kKeyTab = 0x09, kKeyReturn = 0x0D, kKeyEscape = 0x1B,
                  kKeySpace = 0x20, kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27,
                  kKeyDown = 0x28, kKeyDelete = 0x2E, kKeyF2 = 0x71;
constexpr uint32_t kModShift = 1, kModControl = 2, kModAlt = 4;

class Widget;

struct InputEvent {
  // CaptureLost: the window that held the mouse lost it to someone else
  // (another program's grab, a menu); the press it waited for the release
  // of will not come back.
  enum class Kind { MouseMove, ButtonDown, ButtonUp, DoubleClick, Wheel, KeyDown, KeyUp, Char, FocusIn, FocusOut,
                    VScroll, HScroll, CaptureLost };
  enum class Button { None, Left, Right, Middle };
  Kind kind = Kind::MouseMove;
  Button button = Button::None;
  int32_t x = 0, y = 0;       // client coordinates of the target window
  int32_t wheelDelta = 0;     // multiples of 120 per notch, positive away from the user
  int32_t key = 0;            // virtual key, or the character for Char
  uint32_t modifiers = 0;     // kMod* bits
  // VScroll, HScroll: the scroll bar's request (kScroll*) and the new
  // scroll position in pixels, after the screen scrolled.
  int32_t scrollCode = 0;
  int32_t scrollPos = 0;
};

// Scroll requests, in the numbering of the platform's scroll bars.
constexpr int32_t kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3,
                  kScrollThumbPosition = 4, kScrollThumbTrack = 5, kScrollTop = 6, kScrollBottom = 7,
                  kScrollEnd = 8;

// One change of the model, as the presenter sees it.
struct ModelChange {
  enum class Kind { Created, Destroyed, Set, Erased };
  Kind kind = Kind::Set;
  WindowHandle window = 0;
  std::string key;    // property name (Set, Erased)
  std::string value;  // new value (Set)
};

// A 32-bit bitmap in the rasteriser's layout: blue, green, red, unused;
// rows bottom-up.
struct Bitmap {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4
  uint32_t Pixel(int32_t x, int32_t y) const;  // 0x00RRGGBB; 0 outside
};

// What shows the model. The kit calls it on the user-interface thread,
// except Wake, which any thread may call.
class Presenter {
 public:
  virtual ~Presenter() = default;
  virtual void OnChange(const ModelChange& change) = 0;
  // A view presents a finished picture.
  virtual void OnPresent(WindowHandle window, const Bitmap& bitmap);
  // The window's pixels as the screen shows them now, in Bitmap's layout;
  // false when the presenter cannot tell (nothing is on a screen).
  virtual bool CaptureWindow(WindowHandle window, Bitmap& out);
  // The user-interface thread's wait for messages (ms < 0: no limit). A
  // screen presenter also waits for its own input here; it must return when
  // Wake is called.
  virtual void Wait(int64_t ms);
  // A message was queued for the user-interface thread.
  virtual void Wake();
  // True when a person answers modal loops; false (headless) makes a modal
  // with no scripted answer end at once with its cancel answer.
  virtual bool Interactive() const;
  // Where the screen shows the window, in screen pixels; false when the
  // presenter cannot tell. The model's own rectangles place a window only
  // within the windows the model lays out, not inside a screen's docking
  // layout or under a window manager's frame.
  virtual bool ScreenRect(WindowHandle window, WindowRect& out);
  // The width the screen gives `control` to show `text` whole in the font
  // it draws it in: a check box or radio button with its box, a push
  // button with its frame, a grid's column title with its margins, a
  // tree's top-level entry with the room before it, a label alone. 0 when
  // the presenter cannot tell; the kit's layouts then keep their own
  // widths.
  virtual int32_t FitWidth(const Widget& control, const std::string& text);
};

// What the presenter answers for FitWidth (0 without a presenter): layouts
// that set a text beside others give it at least this much room.
int32_t FitWidth(const Widget& control, const std::string& text);

// Installs the presenter (not owned); nullptr: none (changes go nowhere).
void SetPresenter(Presenter* presenter);
Presenter* GetPresenter();

// Lines the kit logs (refused addresses, unanswered modals); stderr unless set.
void SetLogSink(std::function<void(const std::string&)> sink);
void KitLog(const std::string& line);

// The engine that measures texts for layout (the fixed-metrics engine
// unless set, so layouts are the same on every machine).
TextEngine& MeasureEngine();
void SetMeasureEngine(std::unique_ptr<TextEngine> engine);
int32_t MeasureTextWidth(const std::string& face, int32_t height, const std::string& text);

struct Font {
  std::string face = "Segoe UI";
  int32_t height = 15;
  bool bold = false;
};

class Widget {
 public:
  // Enters a window of `className` into the table, as a child of `parent`
  // (null: top level), with control id `id`.
  Widget(std::string className, Widget* parent, int32_t id = 0, const std::string& text = {});
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  WindowHandle Handle() const { return handle_; }
  // False once the window was destroyed (by DestroyWindow, or with its parent).
  bool Alive() const { return handle_ != 0; }
  int32_t Id() const { return id_; }
  const std::string& ClassName() const { return className_; }
  Widget* Parent() const { return parent_; }
  const std::vector<Widget*>& Children() const { return children_; }
  // The first descendant with control id `id` (breadth first); null if none.
  Widget* FindChild(int32_t id) const;
  Widget* TopLevel();

  std::string Text() const { return Prop("text"); }
  virtual void SetText(const std::string& text);
  bool Enabled() const { return Prop("enabled") == "1"; }
  virtual void Enable(bool on);
  bool Visible() const { return Prop("visible") == "1"; }
  virtual void Show(bool on);
  WindowRect Rect() const { return rect_; }
  void SetRect(const WindowRect& rect);
  // Rect() is in the parent's client coordinates; this is the same rectangle
  // on the screen: where the presenter shows it, else each parent's place
  // added in turn.
  WindowRect ScreenRect() const;
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& font);
  void SetCursorShape(int32_t cursorId);
  int32_t CursorShape() const { return cursor_; }
  // Makes the screen draw attention to this top-level window's caption
  // (once per call); FlashCount tells how often it was asked.
  void FlashCaption();
  int32_t FlashCount() const;

  // Focus and mouse capture (one widget each). A window that hides, or
  // whose window goes, lets go of the mouse if it or a window inside it
  // held it: a closed dialog must not keep every later press to itself.
  void SetFocus();
  bool HasFocus() const;
  static Widget* Focused();
  void SetCapture();
  static void ReleaseCapture();
  static Widget* Captured();

  // Painting: invalidated rectangles are logged until the next paint; a
  // view presents its picture through the presenter.
  void Invalidate();
  void InvalidateRect(const WindowRect& rect);
  const std::vector<WindowRect>& InvalidLog() const { return invalid_; }
  bool NeedsPaint() const { return !invalid_.empty(); }
  // Runs OnPaint when something is invalid; true when it painted.
  bool Paint();
  int32_t PaintCount() const { return paintCount_; }

  // The presentable state: named texts that the presenter mirrors. Kit
  // classes keep their state here; the application may add its own keys.
  std::string Prop(const std::string& key) const;
  const std::map<std::string, std::string>& Props() const { return props_; }
  void SetProp(const std::string& key, const std::string& value);
  void EraseProp(const std::string& key);
  // Erases every property whose name starts with `prefix`.
  void ErasePropsWithPrefix(const std::string& prefix);

  // Creates a child owned by this widget.
  template <typename T, typename... A>
  T* Add(A&&... args) {
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    owned_.push_back(std::move(owned));
    return raw;
  }
  // Takes ownership of a child made elsewhere.
  Widget* Adopt(std::unique_ptr<Widget> child);
  // Deletes an owned child (false when `child` is not owned here).
  bool Remove(Widget* child);

  // Messages to this window (on the UI thread). The default handles the
  // kit's input message and answers 0 to everything else.
  virtual intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam);
  // Input for this window; true when it was used.
  virtual bool OnInput(const InputEvent& event);
  // A chance to take input meant for this window or a descendant before it
  // arrives; true consumes it.
  virtual bool PreTranslate(const InputEvent& event);
  virtual void OnPaint();
  // The window's size changed: SetRect gave it another width or height, or
  // the screen's window took a new client size (kMsgSize).
  virtual void OnSize(int32_t width, int32_t height);
  // The window left the table (destroyed directly or with its parent).
  virtual void OnDestroyed() {}
  // Runs a kit command id through the command routing; false when no
  // handler took it. Controls hand their notifications to their parent.
  virtual bool OnCommandMessage(int32_t id, uint16_t code, Widget* from);

  static Widget* FromHandle(WindowHandle window);
  // Every live widget in creation order.
  static std::vector<Widget*> All();

 protected:
  // Tells the parent (a dialog, a pane, a frame) of a notification.
  void Notify(uint16_t code);

 private:
  void Detach();

  WindowHandle handle_ = 0;
  int32_t id_;
  std::string className_;
  Widget* parent_;
  std::vector<Widget*> children_;
  std::vector<std::unique_ptr<Widget>> owned_;
  std::map<std::string, std::string> props_;
  WindowRect rect_;
  Font font_;
  int32_t cursor_ = 0;
  std::vector<WindowRect> invalid_;
  int32_t paintCount_ = 0;
  uint64_t order_;
};

// Sends an input event to `window` through the pre-translate chain (the
// application's filters, then the window and each of its ancestors up to
// its top-level window: a control, its dialog; a view, its frames) and then
// to the window; mouse events go to the captured widget while there is
// one. True when used; false also when the window no longer exists.
bool DeliverInput(WindowHandle window, const InputEvent& event);

// DeliverInput in two halves, for a screen whose own controls take the
// pointer before the kit hears of it (a dialog's buttons and lists): the
// screen offers every pointer event to the pre-translate chain of the
// window it belongs to (the captured widget's chain while there is one),
// and a control's own handler then hands the same event to its kit window
// only, without the chain a second time. True when used.
bool PreTranslateInput(WindowHandle window, const InputEvent& event);
bool DispatchInput(WindowHandle window, const InputEvent& event);

// Standard cursor shapes (the platform's numbering); a window that set no
// shape of its own shows the arrow.
constexpr int32_t kCursorArrow = 32512, kCursorIBeam = 32513, kCursorWait = 32514, kCursorCross = 32515,
                  kCursorHand = 32649;

// The cursor that shows with the pointer over `window` (kMsgSetCursor's
// rules), also kept as the window's "pointer" property for the screen.
// 0 when the window does not exist.
int32_t UpdatePointerCursor(WindowHandle window, uint32_t mouseMessage = kMsgMouseMove);

// Input filters that see every event first (the application's pre-translate).
using InputFilter = std::function<bool(Widget& target, const InputEvent& event)>;
int32_t AddInputFilter(InputFilter filter);
void RemoveInputFilter(int32_t token);

// Drops the presenter, filters, focus, scripts, the modal stack, the shell
// runner and the printers, and resets the window table (tests start clean).
void ResetKit();

std::string IntText(int64_t value);

}  // namespace qeLibrary::plat::ui
