/*
 * Implements the base widget and the state shared by all widgets: the presenter, the log, focus,
 * capture, input filters and a map from window handle to widget. A widget records its state as
 * text properties, and each real change is passed to the presenter as long as the window lives.
 * Delivered input picks a target, runs the filters and the PreTranslate chain, and then goes as a
 * window message to OnMessage and OnInput. Handlers may destroy windows on the way, so handles are
 * looked up again before further use.
 */
#include "platform/ui/widget.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/dialog.h"
#include "platform/ui/print.h"
#include "platform/ui/shell.h"

namespace qeLibrary::plat::ui {

namespace {

struct KitState {
  Presenter* presenter = nullptr;
  std::function<void(const std::string&)> log;
  std::unique_ptr<TextEngine> measure;
  // Holds plain pointers: the constructor adds an entry once the window exists, and Detach removes
  // it when the window goes.
  std::map<WindowHandle, Widget*> widgets;
  uint64_t nextOrder = 0;
  Widget* focus = nullptr;
  Widget* capture = nullptr;
  std::vector<std::pair<int32_t, InputFilter>> filters;
  int32_t nextFilter = 1;
};

KitState& Kit() {
  static KitState k;
  return k;
}

// Without a presenter the change is dropped, not queued for a later one.
void Emit(ModelChange::Kind kind, WindowHandle w, const std::string& key = {},
          const std::string& value = {}) {
  if (Presenter* p = Kit().presenter) p->OnChange(ModelChange{kind, w, key, value});
}

std::string RectText(const WindowRect& r) {
  return IntText(r.left) + "," + IntText(r.top) + "," + IntText(r.right) + "," + IntText(r.bottom);
}

}  // namespace

std::string IntText(int64_t value) { return std::to_string(value); }

// Rows are stored bottom up with four bytes per pixel, blue first, and the result is 0xRRGGBB. In
// a 2 by 2 bitmap, pixel (0, 0) starts at byte (1 * 2 + 0) * 4 = 8. Points outside the bitmap, or
// past the end of the data, read as 0.
uint32_t Bitmap::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  size_t at = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) +
               static_cast<size_t>(x)) * 4;
  if (at + 3 > pixels.size()) return 0;
  return static_cast<uint32_t>(pixels[at + 2]) << 16 | static_cast<uint32_t>(pixels[at + 1]) << 8 |
         pixels[at];
}

// These defaults let a presenter override only what it supports; the false and 0 answers mean that
// it has nothing to offer.
void Presenter::OnPresent(WindowHandle, const Bitmap&) {}
bool Presenter::CaptureWindow(WindowHandle, Bitmap&) { return false; }
void Presenter::Wait(int64_t ms) { WaitForMessage(ms); }
void Presenter::Wake() {}
bool Presenter::Interactive() const { return false; }
bool Presenter::ScreenRect(WindowHandle, WindowRect&) { return false; }
int32_t Presenter::FitWidth(const Widget&, const std::string&) { return 0; }

int32_t FitWidth(const Widget& control, const std::string& text) {
  Presenter* presenter = GetPresenter();
  return presenter != nullptr ? std::max<int32_t>(0, presenter->FitWidth(control, text)) : 0;
}

// The presenter is not owned. The hook keeps its own copy of the pointer, so a presenter must be
// replaced or cleared here before it is destroyed.
void SetPresenter(Presenter* presenter) {
  Kit().presenter = presenter;
  if (presenter)
    SetMessageQueuedHook([presenter] { presenter->Wake(); });
  else
    SetMessageQueuedHook(nullptr);
}

Presenter* GetPresenter() { return Kit().presenter; }

void SetLogSink(std::function<void(const std::string&)> sink) { Kit().log = std::move(sink); }

void KitLog(const std::string& line) {
  if (Kit().log)
    Kit().log(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

// Creates the fixed engine on first use, and again after a null engine was set. The reference
// holds only until the engine is replaced or reset.
TextEngine& MeasureEngine() {
  KitState& k = Kit();
  if (!k.measure) k.measure = CreateFixedTextEngine();
  return *k.measure;
}

void SetMeasureEngine(std::unique_ptr<TextEngine> engine) { Kit().measure = std::move(engine); }

int32_t MeasureTextWidth(const std::string& face, int32_t height, const std::string& text) {
  TextEngine& e = MeasureEngine();
  // The engine is shared, so the font is selected for each measurement and stays selected
  // afterwards.
  e.SelectFont(face, height, 0);
  return e.Measure(text).width;
}

Widget::Widget(std::string className, Widget* parent, int32_t id, const std::string& text)
    : id_(id), className_(std::move(className)), parent_(parent), order_(Kit().nextOrder++) {
  WindowDesc d;
  d.className = className_;
  d.title = text;
  d.parent = parent ? parent->Handle() : 0;
  // Children start visible; a top-level window stays hidden until Show.
  d.visible = parent != nullptr;
  // The handler captures this, so the widget must stay at its address while the window lives. If
  // the destroy message arrives while ~Widget runs, the derived parts are already gone and
  // OnDestroyed resolves to Widget's own version.
  d.handler = [this](WindowHandle, uint32_t m, uintptr_t wp, intptr_t lp) -> intptr_t {
    if (m == kMsgDestroy) {
      Detach();
      OnDestroyed();
      return 0;
    }
    return OnMessage(m, wp, lp);
  };
  // Linked even when no window follows, because the destructor on either side relies on this list
  // to undo the link.
  if (parent) parent->children_.push_back(this);
  // Under a parent that is gone the widget is dead from the start (never a
  // stray top-level window).
  if (parent && !parent->Alive()) return;
  handle_ = CreateWindow(d);
  if (!handle_) return;
  // Registered before anything is emitted, so a presenter can find the widget by its handle.
  // Created goes out ahead of the properties.
  Kit().widgets[handle_] = this;
  Emit(ModelChange::Kind::Created, handle_);
  SetProp("class", className_);
  SetProp("id", IntText(id));
  SetProp("parent", IntText(d.parent));
  SetProp("text", text);
  SetProp("enabled", "1");
  SetProp("visible", d.visible ? "1" : "0");
}

Widget::~Widget() {
  // Owned children first, newest first, while this window still exists.
  while (!owned_.empty()) owned_.pop_back();
  if (handle_) DestroyWindow(handle_);
  // Children left here are owned elsewhere. Clearing their parent keeps their own destructors from
  // reaching into this freed widget.
  for (Widget* c : children_) c->parent_ = nullptr;
  if (parent_) std::erase(parent_->children_, this);
}

// Drops every shared reference to the widget. The handle is zeroed last because the Destroyed
// change needs it, and from then on property changes are recorded but no longer emitted.
void Widget::Detach() {
  if (!handle_) return;
  KitState& k = Kit();
  if (k.focus == this) k.focus = nullptr;
  if (k.capture == this) k.capture = nullptr;
  k.widgets.erase(handle_);
  Emit(ModelChange::Kind::Destroyed, handle_);
  handle_ = 0;
}

// Searches level by level, so the nearest match wins and a direct child beats a grandchild with
// the same id. A dead child is passed over, but its descendants are still searched.
Widget* Widget::FindChild(int32_t id) const {
  std::vector<const Widget*> level{this};
  while (!level.empty()) {
    std::vector<const Widget*> next;
    for (const Widget* w : level)
      for (Widget* c : w->children_) {
        if (c->id_ == id && c->Alive()) return c;
        next.push_back(c);
      }
    level.swap(next);
  }
  return nullptr;
}

Widget* Widget::TopLevel() {
  Widget* w = this;
  while (w->parent_) w = w->parent_;
  return w;
}

void Widget::SetText(const std::string& text) {
  SetProp("text", text);
  if (handle_) SetWindowTitle(handle_, text);
}

void Widget::Enable(bool on) { SetProp("enabled", on ? "1" : "0"); }

// Hiding a window that holds the capture, or has the holder among its descendants, releases it, so
// mouse input does not keep going to something hidden.
void Widget::Show(bool on) {
  if (!on)
    for (Widget* w = Kit().capture; w != nullptr; w = w->parent_)
      if (w == this) {
        Kit().capture = nullptr;
        break;
      }
  SetProp("visible", on ? "1" : "0");
  if (handle_) ShowWindow(handle_, on ? ShowMode::Show : ShowMode::Hide);
}

WindowRect Widget::ScreenRect() const {
  WindowRect r = rect_;
  if (Presenter* presenter = GetPresenter(); presenter != nullptr && presenter->ScreenRect(handle_, r)) return r;
  // The presenter may have written to r before answering false, so the sum starts again from
  // rect_. Each rectangle is relative to its parent: left 10 in a parent at 100, itself in a
  // window at 5, gives 115.
  r = rect_;
  for (const Widget* p = parent_; p != nullptr; p = p->parent_) {
    r.left += p->rect_.left;
    r.right += p->rect_.left;
    r.top += p->rect_.top;
    r.bottom += p->rect_.top;
  }
  return r;
}

void Widget::SetRect(const WindowRect& rect) {
  // Compared before rect_ is overwritten; a plain move does not call OnSize.
  bool resized = rect.right - rect.left != rect_.right - rect_.left || rect.bottom - rect.top != rect_.bottom - rect_.top;
  rect_ = rect;
  SetProp("rect", RectText(rect));
  if (handle_) SetWindowRect(handle_, rect);
  if (resized && handle_) OnSize(rect.right - rect.left, rect.bottom - rect.top);
}

void Widget::OnSize(int32_t, int32_t) {}

void Widget::SetFont(const Font& font) {
  font_ = font;
  SetProp("font", font.face + "," + IntText(font.height) + (font.bold ? ",bold" : ""));
}

void Widget::SetCursorShape(int32_t cursorId) {
  cursor_ = cursorId;
  SetProp("cursor", IntText(cursorId));
}

// The count makes each flash a new value; SetProp would swallow a repeated one.
void Widget::FlashCaption() { SetProp("flash", IntText(FlashCount() + 1)); }

int32_t Widget::FlashCount() const { return std::atoi(Prop("flash").c_str()); }

int32_t UpdatePointerCursor(WindowHandle window, uint32_t mouseMessage) {
  Widget* over = Widget::FromHandle(window);
  if (!over) return 0;
  // While a window holds the mouse nobody is asked: the shape is the one
  // the holder set for its drag (a grabbing hand, a zoom mark), as the
  // platform sends no cursor question to a captured window.
  if (Widget* held = Widget::Captured()) {
    const int32_t shape = held->CursorShape() != 0 ? held->CursorShape() : kCursorArrow;
    over->SetProp("pointer", IntText(shape));
    return shape;
  }
  // Built with the outermost ancestor first, so an ancestor can settle the shape before the window
  // under the pointer is asked.
  std::vector<Widget*> chain;
  for (Widget* w = over; w; w = w->Parent()) chain.insert(chain.begin(), w);
  int32_t shape = 0;
  for (Widget* w : chain) {
    // Taken before the message is sent, because the answer may destroy w; w is read afterwards
    // only if this handle still resolves.
    const WindowHandle asked = w->Handle();
    const intptr_t set = SendWindowMessage(asked, kMsgSetCursor, window, static_cast<intptr_t>(mouseMessage) << 16);
    if (!Widget::FromHandle(window)) return 0;  // the answer closed the window
    if (set != 0 && Widget::FromHandle(asked)) {
      shape = w->CursorShape();
      break;
    }
  }
  // Reached with 0 when nobody answered, or when the one that did has no shape set. The window's
  // own shape is next, then the arrow.
  if (shape == 0) shape = over->CursorShape();
  if (shape == 0) shape = kCursorArrow;
  over->SetProp("pointer", IntText(shape));
  return shape;
}

void Widget::SetFocus() {
  KitState& k = Kit();
  if (k.focus == this || !handle_) return;
  // The old holder loses its mark first, so at most one widget carries the focus property.
  if (k.focus) k.focus->EraseProp("focus");
  k.focus = this;
  SetProp("focus", "1");
}

bool Widget::HasFocus() const { return Kit().focus == this; }
Widget* Widget::Focused() { return Kit().focus; }
void Widget::SetCapture() {
  if (handle_) Kit().capture = this;
}
// Clears the capture whichever widget holds it, not just this one.
void Widget::ReleaseCapture() { Kit().capture = nullptr; }
Widget* Widget::Captured() { return Kit().capture; }

void Widget::Invalidate() { InvalidateRect(WindowRect{0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top}); }

void Widget::InvalidateRect(const WindowRect& rect) {
  if (handle_) invalid_.push_back(rect);
}

bool Widget::Paint() {
  if (invalid_.empty() || !handle_) return false;
  OnPaint();
  // Cleared after OnPaint, which can still rely on the list; rectangles added while painting are
  // cleared along with the rest.
  invalid_.clear();
  ++paintCount_;
  return true;
}

void Widget::OnPaint() {}

std::string Widget::Prop(const std::string& key) const {
  auto it = props_.find(key);
  return it == props_.end() ? std::string() : it->second;
}

// An unchanged value emits nothing. The map is updated before the change goes out, so a presenter
// that reads the property back sees the new value.
void Widget::SetProp(const std::string& key, const std::string& value) {
  auto it = props_.find(key);
  if (it != props_.end() && it->second == value) return;
  props_[key] = value;
  if (handle_) Emit(ModelChange::Kind::Set, handle_, key, value);
}

void Widget::EraseProp(const std::string& key) {
  if (props_.erase(key) && handle_) Emit(ModelChange::Kind::Erased, handle_, key);
}

void Widget::ErasePropsWithPrefix(const std::string& prefix) {
  // The keys are sorted, so those sharing the prefix form one run starting at lower_bound. Each
  // key is copied because erasing frees it before it is emitted.
  for (auto it = props_.lower_bound(prefix); it != props_.end() && it->first.starts_with(prefix);) {
    std::string key = it->first;
    it = props_.erase(it);
    if (handle_) Emit(ModelChange::Kind::Erased, handle_, key);
  }
}

// Takes ownership only; the parent link comes from the child's constructor. The returned pointer
// is good until Remove or this widget's destruction.
Widget* Widget::Adopt(std::unique_ptr<Widget> child) {
  owned_.push_back(std::move(child));
  return owned_.back().get();
}

// Destroys the child, so the caller's pointer is dead once this answers true. A child that is not
// owned here is left alone.
bool Widget::Remove(Widget* child) {
  auto it = std::find_if(owned_.begin(), owned_.end(),
                         [child](const std::unique_ptr<Widget>& w) { return w.get() == child; });
  if (it == owned_.end()) return false;
  owned_.erase(it);
  return true;
}

intptr_t Widget::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  // The parameter carries the address of the sender's event, valid only during the call, so this
  // message must be sent and never queued.
  if (message == kMsgKitInput && lparam)
    return OnInput(*reinterpret_cast<const InputEvent*>(lparam)) ? 1 : 0;
  if (message == kMsgSize) {
    OnSize(static_cast<int32_t>(lparam & 0xFFFF), static_cast<int32_t>((lparam >> 16) & 0xFFFF));
    return 0;
  }
  if (message == kMsgCommand) {
    // The low 16 bits hold the id and the next 16 the code: 0x20065 is id 101 with code 2.
    auto id = static_cast<int32_t>(wparam & 0xFFFF);
    auto code = static_cast<uint16_t>(wparam >> 16);
    return OnCommandMessage(id, code, FromHandle(static_cast<WindowHandle>(lparam))) ? 1 : 0;
  }
  return 0;
}

bool Widget::OnInput(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::FocusIn) {
    SetFocus();
    return true;
  }
  return false;
}

bool Widget::PreTranslate(const InputEvent&) { return false; }

bool Widget::OnCommandMessage(int32_t id, uint16_t code, Widget* from) {
  // A control's notification climbs to the window that handles it.
  return parent_ && parent_->OnCommandMessage(id, code, from);
}

// Packs the id and code as OnMessage unpacks them. Only 16 bits of the id travel, so ids must lie
// within 0 to 65535 to arrive unchanged.
void Widget::Notify(uint16_t code) {
  if (!parent_ || !parent_->Alive() || !handle_) return;
  SendWindowMessage(parent_->Handle(), kMsgCommand,
                    static_cast<uintptr_t>(static_cast<uint16_t>(id_)) |
                        (static_cast<uintptr_t>(code) << 16),
                    static_cast<intptr_t>(handle_));
}

Widget* Widget::FromHandle(WindowHandle window) {
  auto& w = Kit().widgets;
  auto it = w.find(window);
  return it == w.end() ? nullptr : it->second;
}

std::vector<Widget*> Widget::All() {
  std::vector<Widget*> all;
  for (auto& [h, w] : Kit().widgets) all.push_back(w);
  // The map is ordered by handle; sorting restores the order of creation.
  std::sort(all.begin(), all.end(), [](Widget* a, Widget* b) { return a->order_ < b->order_; });
  return all;
}

namespace {

// Mouse input goes to the captured widget while there is one; the target is
// chosen before anyone sees the event, as the platform chooses a message's
// window when it makes the message (a press that starts a capture still
// reaches the window it was made for).
Widget* InputTarget(WindowHandle window, const InputEvent& event) {
  Widget* target = Widget::FromHandle(window);
  // The comparison depends on the enum listing the mouse kinds up to Wheel first. An unknown
  // window gets no target, even during a capture.
  if (target && event.kind <= InputEvent::Kind::Wheel && Widget::Captured()) target = Widget::Captured();
  return target;
}

// The application's filters, then the window and each of its ancestors.
bool PreTranslateChain(Widget* target, const InputEvent& event) {
  // Copy: a filter may remove filters.
  auto filters = Kit().filters;
  const WindowHandle h = target->Handle();
  // Since this is the copy, a filter removed by an earlier one still sees the current event.
  for (auto& [token, f] : filters)
    if (f(*target, event)) return true;
  // A filter may have closed the window without using the event; target must not be touched unless
  // its handle still resolves.
  if (!Widget::FromHandle(h)) return false;
  for (Widget* w = target; w; w = w->Parent())
    if (w->PreTranslate(event)) return true;
  return false;
}

bool DeliverToChain(WindowHandle window, const InputEvent& event, WindowHandle& reached) {
  Widget* target = InputTarget(window, event);
  if (!target) return false;
  WindowHandle h = target->Handle();
  // Set before the filters run, so DeliverInput refreshes the cursor even when a filter used the
  // move.
  reached = h;
  if (PreTranslateChain(target, event)) return true;
  if (!Widget::FromHandle(h)) return false;
  return SendWindowMessage(h, kMsgKitInput, 0, reinterpret_cast<intptr_t>(&event)) != 0;
}

}  // namespace

bool DeliverInput(WindowHandle window, const InputEvent& event) {
  WindowHandle reached = 0;
  const bool used = DeliverToChain(window, event, reached);
  // After the move was handled, so that a shape the window set for the new
  // place shows at once; the ancestors' rules still come first.
  if (event.kind == InputEvent::Kind::MouseMove && reached) UpdatePointerCursor(reached);
  return used;
}

// The filtering half of DeliverInput on its own; DispatchInput is the other half.
bool PreTranslateInput(WindowHandle window, const InputEvent& event) {
  Widget* target = InputTarget(window, event);
  return target != nullptr && PreTranslateChain(target, event);
}

// Sends straight to the given window, with no filters and no redirection to a capture holder.
bool DispatchInput(WindowHandle window, const InputEvent& event) {
  if (!Widget::FromHandle(window)) return false;
  const bool used = SendWindowMessage(window, kMsgKitInput, 0, reinterpret_cast<intptr_t>(&event)) != 0;
  if (event.kind == InputEvent::Kind::MouseMove && Widget::FromHandle(window)) UpdatePointerCursor(window);
  return used;
}

int32_t AddInputFilter(InputFilter filter) {
  KitState& k = Kit();
  k.filters.emplace_back(k.nextFilter, std::move(filter));
  // Increments only after the stored token was used, so the caller gets that same number. Tokens
  // are not reused, even after ResetKit.
  return k.nextFilter++;
}

void RemoveInputFilter(int32_t token) {
  std::erase_if(Kit().filters, [token](const auto& f) { return f.first == token; });
}

void ResetKit() {
  ResetModalState();
  SetShellRunner(nullptr);
  SetPrinters({PrinterInfo{"Recording printer"}});
  SetPrinterDCFactory(nullptr);
  KitState& k = Kit();
  // Removed before the shared state and the windows are torn down, so the teardown is not reported
  // to it and its wake hook is gone.
  SetPresenter(nullptr);
  k.log = nullptr;
  k.measure.reset();
  k.focus = nullptr;
  k.capture = nullptr;
  k.filters.clear();
  k.widgets.clear();
  ResetWindowSystem();
}

}  // namespace qeLibrary::plat::ui
