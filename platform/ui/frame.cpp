/*
 * Runs the application's message loop and idle work, routes commands, and keeps the main frame,
 * its tabbed child frames and the documents behind them. Commands and update handlers both take
 * the path CommandChain builds from what is active at that moment, so the active tab decides what
 * runs and what is enabled. DocTemplate::OpenDocument joins a document, a frame and a view;
 * MDIClient keeps the frame in a tab group and publishes the arrangement as widget properties.
 * Templates own the documents and the client owns the frames, so a document's frames close before
 * it is deleted. An Application with a live main frame must exist before a document can open.
 */
#include "platform/ui/frame.h"

#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/panes.h"
#include "platform/ui/ribbon.h"

namespace qeLibrary::plat::ui {

namespace {
// A function-local static is built on first use, so it is ready even for code that runs during
// static initialisation.
Application*& CurrentApp() {
  static Application* app = nullptr;
  return app;
}

// Built on first use like CurrentApp, so classes can be registered from static initialisers
// whatever their order.
std::map<std::string, ClassFactory>& Classes() {
  static std::map<std::string, ClassFactory> classes;
  return classes;
}

const char* ShowName(ShowMode m) {
  switch (m) {
    case ShowMode::Hide: return "hidden";
    case ShowMode::Show: return "shown";
    case ShowMode::Restore: return "normal";
    case ShowMode::Minimize: return "minimized";
    case ShowMode::Maximize: return "maximized";
  }
  // Reached only by a value outside the enumeration.
  return "shown";
}

// Whether the widget can be seen: it and every window it lies in are visible.
bool Showing(const Widget& widget) {
  for (const Widget* w = &widget; w != nullptr; w = w->Parent())
    if (!w->Visible()) return false;
  return true;
}
}  // namespace

// Registering a name again replaces its earlier factory.
void RegisterRuntimeClass(const std::string& name, ClassFactory factory) {
  Classes()[name] = std::move(factory);
}

// An unknown name gives null, which callers must expect.
std::unique_ptr<Widget> CreateByClassName(const std::string& name, Widget* parent) {
  auto it = Classes().find(name);
  return it == Classes().end() ? nullptr : it->second(parent);
}

// --- Application -------------------------------------------------------------

Application::Application() {
  CurrentApp() = this;
  // Exit asks the main frame to close once the current message is done: the
  // command comes from an element inside the frame, which a close destroys.
  OnCommand(kIdAppExit, [this] {
    if (mainFrame_ && mainFrame_->Alive()) PostWindowMessage(mainFrame_->Handle(), kMsgClose);
  });
  // The lambda calls the virtual PreTranslate, so a derived application's override takes part. The
  // token is kept because the filter captures this and has to go before the object does.
  filter_ = AddInputFilter([this](Widget& target, const InputEvent& e) {
    return PreTranslate(target, e);
  });
}

Application::~Application() {
  RemoveInputFilter(filter_);
  // A later Application may have taken the slot; only the current one clears it, and an earlier
  // one is not put back.
  if (CurrentApp() == this) CurrentApp() = nullptr;
}

Application* Application::Current() { return CurrentApp(); }

int32_t Application::Run() {
  return RunMessageLoop([this](int32_t count) { return OnIdle(count); });
}

// Work is done only on the first idle call of a run. The update pass goes before painting, so what
// the handlers change is drawn in the same turn.
bool Application::OnIdle(int32_t count) {
  idleCount_ = count;
  if (count == 1) {
    UpdatePass();
    // Only what can be seen paints: the windows built at start for later
    // (option pages, tool dialogs, the backstage) keep their invalid
    // areas and paint at the first idle turn after they show.
    for (Widget* w : Widget::All())
      if (w->NeedsPaint() && Showing(*w)) w->Paint();
  }
  return false;
}

// The chain is built once and shared by every sink of the main frame. Modeless dialogs update
// their own controls, and hidden or destroyed ones are passed over.
void Application::UpdatePass() {
  std::vector<CommandTarget*> chain = CommandChain();
  if (mainFrame_ && mainFrame_->Alive()) mainFrame_->RunUpdateSinks(chain);
  for (Dialog* d : Dialog::Modeless())
    if (d->Window() && d->Window()->Alive() && d->Window()->Visible()) d->UpdateControls();
}

// With a document open the chain is view, child frame, main frame, application; without a live
// main frame it is the application alone. The Document is a CommandTarget too but is not part of
// it. The pointers are not owned and go stale when a frame closes, so build the chain anew for
// each use.
std::vector<CommandTarget*> Application::CommandChain() {
  std::vector<CommandTarget*> chain;
  if (mainFrame_ && mainFrame_->Alive()) {
    if (View* v = mainFrame_->ActiveView()) chain.push_back(v);
    if (ChildFrame* c = mainFrame_->ActiveChild()) chain.push_back(c);
    chain.push_back(mainFrame_);
  }
  chain.push_back(this);
  return chain;
}

bool Application::Execute(int32_t id) { return RouteCommand(CommandChain(), id); }

bool Application::ExecuteFromUser(int32_t id) {
  // A disabled element cannot be clicked, and an accelerator of a disabled
  // command does nothing either.
  if (!Update(id).enabled) return false;
  return Execute(id);
}

CmdUI Application::Update(int32_t id) {
  CmdUI ui;
  ui.id = id;
  RouteUpdate(CommandChain(), ui);
  return ui;
}

// A matching accelerator is consumed even when its command is disabled, because the answer of
// ExecuteFromUser is not used. While a modal dialog is up no accelerator fires, and keys go on to
// the windows.
bool Application::PreTranslate(Widget&, const InputEvent& e) {
  if (e.kind != InputEvent::Kind::KeyDown || ModalDepth() > 0) return false;
  int32_t command = accelerators_.Find(e.key, e.modifiers);
  // Zero means no match, so a command with id 0 cannot have an accelerator.
  if (!command) return false;
  ExecuteFromUser(command);
  return true;
}

// Only the step from 0 to 1 sets the property, and only the step back to 0 removes it: after two
// begins and one end it is still set.
void Application::BeginWaitCursor() {
  if (++waitDepth_ == 1 && mainFrame_) mainFrame_->SetProp("waitcursor", "1");
}

void Application::EndWaitCursor() {
  // An end without a begin is ignored, so the count cannot fall below zero.
  if (waitDepth_ == 0) return;
  if (--waitDepth_ == 0 && mainFrame_) mainFrame_->EraseProp("waitcursor");
}

// The returned pointer stays valid as more templates are added: the list moves the owning
// pointers, not the templates.
DocTemplate* Application::AddDocTemplate(std::unique_ptr<DocTemplate> t) {
  templates_.push_back(std::move(t));
  return templates_.back().get();
}

std::vector<View*> Application::AllViews() const {
  std::vector<View*> views;
  if (mainFrame_ && mainFrame_->Alive())
    for (ChildFrame* f : mainFrame_->Client()->Frames())
      if (f->GetView()) views.push_back(f->GetView());
  return views;
}

// --- Frames ------------------------------------------------------------------

Frame::Frame(const std::string& className, Widget* parent, const std::string& title)
    : Widget(className, parent, 0, title) {
  // A frame with a parent starts shown; a top-level one starts hidden until ShowState is called.
  SetProp("show", ShowName(parent ? ShowMode::Show : ShowMode::Hide));
  state_ = parent ? ShowMode::Show : ShowMode::Hide;
}

void Frame::ShowState(ShowMode mode) {
  // A top-level frame maximised takes the primary screen's work area, the
  // size the desktop gives it: laid out for that size before it first
  // shows, its panes and views are not laid out and drawn again for the
  // screen's size as it comes. Its normal rectangle is kept for the
  // placement and for a restore.
  if (Parent() == nullptr && mode == ShowMode::Maximize && state_ != ShowMode::Maximize) {
    if (const std::vector<WindowRect> monitors = MonitorRects(); !monitors.empty()) {
      // For example, a frame at (100, 100, 900, 700) keeps that rectangle here before taking the
      // screen's. Restore puts it back, and GetPlacement reports it meanwhile. With no monitor
      // reported the rectangle is left alone.
      normal_ = Rect();
      keepsNormal_ = true;
      SetRect(monitors.front());
    }
  } else if (mode == ShowMode::Restore && state_ == ShowMode::Maximize && keepsNormal_) {
    SetRect(normal_);
  }
  // Must follow the restore branch above, which still reads the flag.
  if (mode != ShowMode::Maximize && mode != ShowMode::Minimize) keepsNormal_ = false;
  // Set before ShowWindow, so code called back from there that asks State() gets the new mode.
  state_ = mode;
  ShowWindow(Handle(), mode);
  SetProp("visible", mode == ShowMode::Hide ? "0" : "1");
  SetProp("show", ShowName(mode));
}

Placement Frame::GetPlacement() const { return {keepsNormal_ ? normal_ : Rect(), state_}; }

void Frame::SetPlacement(const Placement& p) {
  // The rectangle goes first: when ShowState then maximises a frame that was not maximised, it
  // keeps p.normal as the one to restore.
  SetRect(p.normal);
  ShowState(p.show);
}

bool Frame::Close() {
  if (!Alive() || !CanClose()) return false;
  OnClose();
  return true;
}

// Plain frames just destroy their window. ChildFrame and MainFrame override this, because others
// hold pointers to a child and the main frame also ends the message loop.
void Frame::OnClose() { DestroyWindow(Handle()); }

void Frame::LockUpdate() {
  if (++locks_ == 1) SetProp("locked", "1");
}

// Only the unlock that matches the first lock releases the frame, and it invalidates it so that it
// paints again. Extra unlocks are ignored.
void Frame::UnlockUpdate() {
  if (locks_ == 0) return;
  if (--locks_ == 0) {
    EraseProp("locked");
    Invalidate();
  }
}

bool Frame::OnCommandMessage(int32_t id, uint16_t code, Widget* from) {
  // A menu or ribbon command sent to a frame goes through the routing.
  if (code == kNotifyClicked && !from) {
    // Execute starts at the active view, not at this frame, and does not ask the update handler
    // first. Without an application only this frame's own handlers are tried.
    if (Application* app = Application::Current()) return app->Execute(id);
    return RunCommand(id);
  }
  return Widget::OnCommandMessage(id, code, from);
}

// --- Documents and views -----------------------------------------------------

bool Document::OnOpenDocument(const std::string&) { return true; }

// The view enters itself in the document's list and its destructor takes it out again, so the
// document must outlive its views.
View::View(Widget* parent, Document* document) : Widget("View", parent, 0), document_(document) {
  if (document_) document_->views_.push_back(this);
}

View::~View() {
  if (document_) std::erase(document_->views_, this);
}

// Null unless the direct parent is a ChildFrame; a view nested deeper finds no frame.
ChildFrame* View::GetFrame() const { return dynamic_cast<ChildFrame*>(Parent()); }

// The picture is kept as well as handed on, so ScreenPicture has something to give when no
// presenter can capture the window. An 800 by 600 picture publishes "800x600".
void View::Present(const Bitmap& bitmap) {
  presented_ = bitmap;
  SetProp("presented", IntText(bitmap.width) + "x" + IntText(bitmap.height));
  if (Presenter* p = GetPresenter()) p->OnPresent(Handle(), bitmap);
}

void View::ScreenPicture(Bitmap& out) const {
  if (Presenter* p = GetPresenter(); p != nullptr && p->CaptureWindow(Handle(), out)) return;
  out = presented_;
}

bool View::OnCommandMessage(int32_t id, uint16_t code, Widget* from) {
  return Widget::OnCommandMessage(id, code, from);
}

ChildFrame::ChildFrame(MDIClient* client) : Frame("MDIChild", client, "") {}

bool ChildFrame::CanClose() {
  return true;
}

// Goes through the client rather than destroying the window, so the client's lists and active tab
// drop this frame first. The frame is deleted in the call; touch no member afterwards.
void ChildFrame::OnClose() {
  if (auto* client = dynamic_cast<MDIClient*>(Parent())) client->CloseFrame(this);
}

DocTemplate::DocTemplate(std::string name, DocumentFactory doc, FrameFactory frame, ViewFactory view)
    : name_(std::move(name)), makeDoc_(std::move(doc)), makeFrame_(std::move(frame)),
      makeView_(std::move(view)) {}

// The document is made and read before any frame exists, so a refused file leaves no empty tab
// behind.
Document* DocTemplate::OpenDocument(const std::string& path) {
  Application* app = Application::Current();
  MainFrame* main = app ? app->GetMainFrame() : nullptr;
  if (!main || !main->Alive()) return nullptr;
  std::unique_ptr<Document> doc = makeDoc_();
  if (!doc) return nullptr;
  // Path and title are set before OnOpenDocument, so an override can read them or choose another
  // title; the frame takes its title only afterwards. "docs/plan.txt" gives "plan.txt".
  doc->path_ = path;
  size_t slash = path.find_last_of('/');
  doc->title_ = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!doc->OnOpenDocument(path)) return nullptr;
  MDIClient& client = *main->Client();
  // An empty factory falls back to a plain ChildFrame, and below to a plain View.
  ChildFrame* frame =
      makeFrame_ ? makeFrame_(client) : client.AddFrame(std::make_unique<ChildFrame>(&client));
  View* view = makeView_ ? makeView_(*frame, *doc) : frame->Add<View>(frame, doc.get());
  frame->SetView(view);
  frame->SetTitle(doc->title_);
  client.Activate(frame);
  // Moving the owning pointer leaves the document where it is, so the pointer the view holds stays
  // good.
  docs_.push_back(std::move(doc));
  return docs_.back().get();
}

void DocTemplate::CloseDocument(Document* doc) {
  auto it = std::find_if(docs_.begin(), docs_.end(),
                         [doc](const std::unique_ptr<Document>& d) { return d.get() == doc; });
  if (it == docs_.end()) return;
  // A copy, because each view that is destroyed erases itself from the document's own list.
  std::vector<View*> views = doc->views_;
  for (View* v : views)
    if (ChildFrame* f = v->GetFrame())
      if (auto* client = dynamic_cast<MDIClient*>(f->Parent())) client->CloseFrame(f);
  // Searched for again, since closing frames sends messages whose handlers may change docs_ and
  // make the first iterator stale.
  docs_.erase(std::find_if(docs_.begin(), docs_.end(),
                           [doc](const std::unique_ptr<Document>& d) { return d.get() == doc; }));
}

std::vector<Document*> DocTemplate::Documents() const {
  std::vector<Document*> out;
  for (auto& d : docs_) out.push_back(d.get());
  return out;
}

// --- MDI ---------------------------------------------------------------------

MDIClient::MDIClient(Widget* parent) : Widget("MDIClient", parent, 0) { Publish(); }

// Any change to groups_, vertical_ or active_ must end here. With handles 7 and 9 in the first
// group and 12 in the second, "group.0" is "7,9" and "group.1" is "12"; "active" is "0" when no
// tab is active.
void MDIClient::Publish() {
  // Old entries go first, or a group that no longer exists would stay published. The dot in the
  // prefix spares "groups.vertical".
  ErasePropsWithPrefix("group.");
  for (size_t g = 0; g < groups_.size(); ++g) {
    std::string ids;
    for (ChildFrame* f : groups_[g]) ids += (ids.empty() ? "" : ",") + IntText(f->Handle());
    SetProp("group." + IntText(static_cast<int64_t>(g)), ids);
  }
  SetProp("groups.vertical", vertical_ ? "1" : "0");
  SetProp("active", IntText(active_ ? active_->Handle() : 0));
}

ChildFrame* MDIClient::AddFrame(std::unique_ptr<ChildFrame> frame) {
  ChildFrame* f = frame.get();
  // Owned here so that closing a frame deletes it.
  Adopt(std::move(frame));
  frames_.push_back(f);
  // A new tab joins the active tab's group, or the first group when nothing is active.
  int32_t g = active_ ? GroupOf(active_) : 0;
  if (groups_.empty()) groups_.emplace_back();
  groups_[g < 0 ? 0 : g].push_back(f);
  Activate(f);
  return f;
}

// Null is accepted and clears the active tab; a frame the client does not hold is ignored.
// Publishing comes before the message, so the parent's handler reads the new properties.
void MDIClient::Activate(ChildFrame* frame) {
  if (frame && std::find(frames_.begin(), frames_.end(), frame) == frames_.end()) return;
  // Nothing is published in this case, so a caller that changed the groups has to call Publish
  // itself.
  if (active_ == frame) return;
  active_ = frame;
  Publish();
  if (Parent() && Parent()->Alive()) SendWindowMessage(Parent()->Handle(), kMsgKitActiveTab);
}

void MDIClient::CloseFrame(ChildFrame* frame) {
  auto it = std::find(frames_.begin(), frames_.end(), frame);
  if (it == frames_.end()) return;
  // The frame leaves frames_, groups_ and active_ before Remove deletes it, so nothing reached
  // during the deletion finds it there.
  frames_.erase(it);
  for (auto& g : groups_) std::erase(g, frame);
  std::erase_if(groups_, [](const std::vector<ChildFrame*>& g) { return g.empty(); });
  if (active_ == frame) active_ = nullptr;
  Remove(frame);
  if (!active_ && !frames_.empty()) {
    // The successor is the most recently opened frame left, not the neighbouring tab. Activate
    // publishes; the other branch has to do so itself.
    Activate(frames_.back());
  } else {
    Publish();
  }
}

std::vector<ChildFrame*> MDIClient::Group(int32_t index) const {
  return index >= 0 && index < GroupCount() ? groups_[index] : std::vector<ChildFrame*>();
}

int32_t MDIClient::GroupOf(const ChildFrame* frame) const {
  for (size_t g = 0; g < groups_.size(); ++g)
    if (std::find(groups_[g].begin(), groups_[g].end(), frame) != groups_[g].end())
      return static_cast<int32_t>(g);
  return -1;
}

// Example: three tabs in one group may split either way, 1 + 2 = 3. With two groups side by side
// and the active tab in the first beside another tab, the rights are 1 + 8 = 9.
uint32_t MDIClient::TabRights() const {
  int32_t g = GroupOf(active_);
  if (g < 0) return 0;
  uint32_t rights = 0;
  // A new group takes the active tab, so its group must keep another one;
  // once groups exist their arrangement is fixed.
  if (groups_[g].size() > 1) {
    if (groups_.size() == 1)
      rights |= kTabNewVertical | kTabNewHorizontal;
    else
      rights |= vertical_ ? kTabNewVertical : kTabNewHorizontal;
  }
  if (g > 0) rights |= kTabMovePrev;
  if (g + 1 < GroupCount()) rights |= kTabMoveNext;
  return rights;
}

bool MDIClient::NewTabGroup(bool vertical) {
  uint32_t need = vertical ? kTabNewVertical : kTabNewHorizontal;
  if (!(TabRights() & need)) return false;
  int32_t g = GroupOf(active_);
  std::erase(groups_[g], active_);
  // The new group goes right after the old one: A, B, C with B active becomes A, C and then B.
  // TabRights made sure the old group keeps a tab.
  groups_.insert(groups_.begin() + g + 1, std::vector<ChildFrame*>{active_});
  vertical_ = vertical;
  Publish();
  return true;
}

bool MDIClient::MoveToGroup(bool next) {
  uint32_t need = next ? kTabMoveNext : kTabMovePrev;
  if (!(TabRights() & need)) return false;
  int32_t g = GroupOf(active_);
  int32_t to = next ? g + 1 : g - 1;
  std::erase(groups_[g], active_);
  groups_[to].push_back(active_);
  // Emptied groups are dropped only after the move, because dropping one earlier would shift the
  // index in to. Moving A on from groups A and B leaves one group: B, A.
  std::erase_if(groups_, [](const std::vector<ChildFrame*>& x) { return x.empty(); });
  Publish();
  return true;
}

WindowRect MDIClient::TabStripRect(int32_t group) const {
  if (group < 0 || group >= GroupCount()) return {};
  constexpr int32_t kStrip = 24;
  WindowRect r = Rect();
  int32_t w = r.right - r.left, h = r.bottom - r.top, n = GroupCount();
  if (vertical_) {
    // Multiplying before dividing makes neighbours share an edge and leaves no gap: 1000 pixels
    // for three groups split at 333 and 666, and the last ends at 1000.
    int32_t left = w * group / n, right = w * (group + 1) / n;
    return {left, 0, right, std::min(kStrip, h)};
  }
  int32_t top = h * group / n;
  return {0, top, w, std::min(top + kStrip, h)};
}

// Offers the same moves that NewTabGroup and MoveToGroup accept, as all three ask TabRights. The
// menu after a drag leaves out Save and Close and ends with Cancel.
std::vector<std::pair<int32_t, std::string>> MDIClient::TabMenu(bool dropped) const {
  std::vector<std::pair<int32_t, std::string>> items;
  uint32_t r = TabRights();
  if (!dropped) {
    items.emplace_back(57603, "&Save");
    items.emplace_back(57602, "&Close");
  }
  if (r & kTabNewHorizontal) items.emplace_back(32852, "New Hori&zontal Tab Group");
  if (r & kTabNewVertical) items.emplace_back(32851, "New &Vertical Tab Group");
  if (r & kTabMoveNext) items.emplace_back(32855, "Move to Ne&xt Tab Group");
  if (r & kTabMovePrev) items.emplace_back(32853, "Move to P&revious Tab Group");
  if (dropped) items.emplace_back(32854, "&Cancel");
  return items;
}

bool MDIClient::ShowTabMenu(int32_t x, int32_t y, bool dropped) {
  auto* frame = dynamic_cast<MainFrame*>(Parent());
  return frame != nullptr && active_ != nullptr && frame->OnShowMDITabContextMenu(x, y, TabRights(), dropped);
}

void MDIClient::SetBackgroundPicture(const std::string& path) { SetProp("background", path); }

void MDIClient::SetBackgroundPictureData(std::vector<uint8_t> bytes) {
  picture_ = std::move(bytes);
  if (picture_.empty())
    EraseProp("background");
  else
    SetProp("background", "memory:" + std::to_string(++pictureChanges_));
  Invalidate();
}

// --- Main frame --------------------------------------------------------------

MainFrame::MainFrame(const std::string& title) : Frame("MainFrame", nullptr, title) {
  client_ = Add<MDIClient>(this);
}

MainFrame::~MainFrame() {
  // Clears the application's pointer so that it is not left pointing at a deleted frame; a frame
  // set in its place is kept.
  if (Application* app = Application::Current(); app && app->GetMainFrame() == this)
    app->SetMainFrame(nullptr);
}

// Calling it again returns the existing ribbon, so only one update sink is added.
Ribbon* MainFrame::CreateRibbon() {
  if (ribbon_) return ribbon_;
  ribbon_ = Add<Ribbon>(this);
  Ribbon* r = ribbon_;
  AddUpdateSink([r](const std::vector<CommandTarget*>& chain) {
    if (r->Alive()) r->UpdateElements(chain);
  });
  return ribbon_;
}

StatusBar* MainFrame::CreateStatusBar() {
  if (status_) return status_;
  status_ = Add<StatusBar>(this);
  StatusBar* b = status_;
  AddUpdateSink([b](const std::vector<CommandTarget*>& chain) {
    if (b->Alive()) b->UpdateElements(chain);
  });
  return status_;
}

Pane* MainFrame::AddPane(int32_t commandId, const std::string& caption) {
  Pane* p = Add<Pane>(this, commandId, caption);
  panes_.push_back(p);
  return p;
}

// When panes share a command id, the one added first is found.
Pane* MainFrame::FindPane(int32_t commandId) const {
  for (Pane* p : panes_)
    if (p->CommandId() == commandId) return p;
  return nullptr;
}

ChildFrame* MainFrame::ActiveChild() const {
  return client_ && client_->Alive() ? client_->Active() : nullptr;
}

View* MainFrame::ActiveView() const {
  ChildFrame* c = ActiveChild();
  return c ? c->GetView() : nullptr;
}

// Tokens start at 1 and are not reused, so a caller can keep 0 for no sink.
int32_t MainFrame::AddUpdateSink(UpdateSink sink) {
  sinks_.emplace_back(nextSink_, std::move(sink));
  return nextSink_++;
}

void MainFrame::RemoveUpdateSink(int32_t token) {
  std::erase_if(sinks_, [token](const auto& s) { return s.first == token; });
}

void MainFrame::RunUpdateSinks(const std::vector<CommandTarget*>& chain) {
  // Runs over a copy, so a handler may add or remove sinks. One removed during the pass is still
  // called in it, and one added waits for the next.
  auto sinks = sinks_;
  for (auto& [token, sink] : sinks) sink(chain);
}

void MainFrame::DropFiles(const std::vector<std::string>& paths) {
  if (Alive() && !paths.empty()) OnDropFiles(paths);
}

// Only the first template is used, and a file it refuses does not stop the rest.
void MainFrame::OnDropFiles(const std::vector<std::string>& paths) {
  Application* app = Application::Current();
  if (!app || app->DocTemplates().empty()) return;
  for (const std::string& p : paths) app->DocTemplates().front()->OpenDocument(p);
}

void MainFrame::SetProgress(ProgressState state, int64_t value, int64_t total) {
  // Indexed by the enumeration's value, so the order must match ProgressState.
  static const char* kNames[] = {"none", "normal", "paused", "error", "indeterminate"};
  SetProp("progress.state", kNames[static_cast<int>(state)]);
  if (state == ProgressState::None) {
    EraseProp("progress.value");
    return;
  }
  SetProp("progress.value", IntText(value) + "/" + IntText(total));
}

intptr_t MainFrame::OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (message == kMsgClose) {
    Close();
    return 0;
  }
  return Frame::OnMessage(message, wparam, lparam);
}

void MainFrame::OnClose() {
  // Every child frame must agree before the main frame goes.
  for (ChildFrame* f : client_->Frames())
    if (!f->CanClose()) return;
  DestroyWindow(Handle());
  PostQuit(0);
}

}  // namespace qeLibrary::plat::ui
