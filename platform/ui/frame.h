// The application, its frames, views and documents.
//
// One Application object runs the main message loop and its idle work
// (update handlers of every command element, modeless dialogs, painting).
// The main frame holds the MDI client with one child frame per open
// document view, the panes, the status bar and the ribbon. Document
// templates make the (child frame, document, view) triple for a file.
//
// Commands are routed active view -> its child frame -> main frame ->
// application; the first with a handler runs it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/command.h"
#include "platform/ui/widget.h"

namespace qeLibrary::plat::ui {

class ChildFrame;
class Document;
class DocTemplate;
class MainFrame;
class MDIClient;
class Pane;
class Ribbon;
class StatusBar;
class View;

// Classes creatable by name (a view or a pane named in data).
using ClassFactory = std::function<std::unique_ptr<Widget>(Widget* parent)>;
void RegisterRuntimeClass(const std::string& name, ClassFactory factory);
std::unique_ptr<Widget> CreateByClassName(const std::string& name, Widget* parent);

class Application : public CommandTarget {
 public:
  Application();
  virtual ~Application();
  // The application object of the process (the last one made); null if none.
  static Application* Current();

  void SetMainFrame(MainFrame* frame) { mainFrame_ = frame; }
  MainFrame* GetMainFrame() const { return mainFrame_; }

  // Runs the main loop until a quit; answers its exit code.
  int32_t Run();
  // Idle work: on the first idle call after messages, the update pass and
  // painting. Answers whether more idle calls are wanted.
  virtual bool OnIdle(int32_t count);
  int32_t IdleCount() const { return idleCount_; }
  // One update pass: every command element of the main frame and every
  // modeless dialog runs its update handler.
  void UpdatePass();

  // Routing of commands and their update handlers.
  std::vector<CommandTarget*> CommandChain();
  // Routes a command the program sends (a posted command message).
  bool Execute(int32_t id);
  // Routes a command a user gave (an element, an accelerator): only when
  // its update handler leaves it enabled now.
  bool ExecuteFromUser(int32_t id);
  CmdUI Update(int32_t id);

  // The application's own look at input before any window (true takes it).
  virtual bool PreTranslate(Widget& target, const InputEvent& event);
  AcceleratorTable& Accelerators() { return accelerators_; }

  // Wait cursor: counted; the main frame shows it while the count is above 0.
  void BeginWaitCursor();
  void EndWaitCursor();
  int32_t WaitCursorDepth() const { return waitDepth_; }

  // Document templates, in the order added (owned).
  DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> t);
  const std::vector<std::unique_ptr<DocTemplate>>& DocTemplates() const { return templates_; }
  // Every view of every open document, in opening order.
  std::vector<View*> AllViews() const;

 private:
  MainFrame* mainFrame_ = nullptr;
  int32_t idleCount_ = 0;
  int32_t waitDepth_ = 0;
  int32_t filter_ = 0;
  AcceleratorTable accelerators_;
  std::vector<std::unique_ptr<DocTemplate>> templates_;
};

// Placement of a top-level window: normal rectangle and show state.
struct Placement {
  WindowRect normal;
  ShowMode show = ShowMode::Show;
};

class Frame : public Widget, public CommandTarget {
 public:
  Frame(const std::string& className, Widget* parent, const std::string& title);
  void SetTitle(const std::string& title) { SetText(title); }
  void ShowState(ShowMode mode);
  ShowMode State() const { return state_; }
  Placement GetPlacement() const;
  void SetPlacement(const Placement& p);
  // Asks the frame to close: answers false when CanClose vetoes it.
  bool Close();
  // Whether the frame may close now (a veto keeps it open).
  virtual bool CanClose() { return true; }
  // Window updates are held while locked (nested locks count).
  void LockUpdate();
  void UnlockUpdate();
  bool UpdateLocked() const { return locks_ > 0; }
  bool OnCommandMessage(int32_t id, uint16_t code, Widget* from) override;

 protected:
  virtual void OnClose();

 private:
  ShowMode state_ = ShowMode::Hide;
  // The rectangle before the frame was maximised, while it is.
  WindowRect normal_{};
  bool keepsNormal_ = false;
  int32_t locks_ = 0;
};

class Document : public CommandTarget {
 public:
  Document() = default;
  virtual ~Document() = default;
  virtual const char* RuntimeClassName() const { return "Document"; }
  // Reads the file; false leaves no document behind.
  virtual bool OnOpenDocument(const std::string& path);
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& t) { title_ = t; }
  const std::string& Path() const { return path_; }
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  const std::vector<View*>& Views() const { return views_; }

 private:
  friend class View;
  friend class DocTemplate;
  std::string title_, path_;
  bool modified_ = false;
  std::vector<View*> views_;
};

class View : public Widget, public CommandTarget {
 public:
  View(Widget* parent, Document* document);
  ~View() override;
  virtual const char* RuntimeClassName() const { return "View"; }
  Document* GetDocument() const { return document_; }
  ChildFrame* GetFrame() const;
  // Hands a finished picture to the presenter; tests read the last one.
  void Present(const Bitmap& bitmap);
  const Bitmap& Presented() const { return presented_; }
  // The window's picture: what the screen shows of it when the presenter
  // can tell, else the last presented picture (headless).
  void ScreenPicture(Bitmap& out) const;
  bool OnCommandMessage(int32_t id, uint16_t code, Widget* from) override;

 private:
  Document* document_;
  Bitmap presented_;
};

class ChildFrame : public Frame {
 public:
  explicit ChildFrame(MDIClient* client);
  virtual const char* RuntimeClassName() const { return "ChildFrame"; }
  View* GetView() const { return view_; }
  void SetView(View* v) { view_ = v; }
  bool CanClose() override;

 protected:
  void OnClose() override;

 private:
  View* view_ = nullptr;
};

// Makes (child frame, document, view) for a file.
class DocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<Document>()>;
  // Makes a child frame and hands it to client.AddFrame.
  using FrameFactory = std::function<ChildFrame*(MDIClient& client)>;
  using ViewFactory = std::function<View*(ChildFrame& frame, Document& doc)>;
  DocTemplate(std::string name, DocumentFactory doc, FrameFactory frame = {}, ViewFactory view = {});
  const std::string& Name() const { return name_; }
  // Opens `path` in a new triple; null (and nothing left open) when the
  // document refuses the file or there is no main frame.
  Document* OpenDocument(const std::string& path);
  // Closes a document with its frames.
  void CloseDocument(Document* doc);
  std::vector<Document*> Documents() const;

 private:
  std::string name_;
  DocumentFactory makeDoc_;
  FrameFactory makeFrame_;
  ViewFactory makeView_;
  std::vector<std::unique_ptr<Document>> docs_;
};

// Rights of the active tab in the tab groups.
constexpr uint32_t kTabNewVertical = 1;
constexpr uint32_t kTabNewHorizontal = 2;
constexpr uint32_t kTabMovePrev = 4;
constexpr uint32_t kTabMoveNext = 8;

class MDIClient : public Widget {
 public:
  explicit MDIClient(Widget* parent);
  // Child frames in opening order.
  const std::vector<ChildFrame*>& Frames() const { return frames_; }
  ChildFrame* Active() const { return active_; }
  void Activate(ChildFrame* frame);
  ChildFrame* AddFrame(std::unique_ptr<ChildFrame> frame);
  // Closes (destroys) a child frame; the next one becomes active.
  void CloseFrame(ChildFrame* frame);

  // Tab groups: each a list of frames; arranged side by side (vertical) or
  // stacked (horizontal).
  int32_t GroupCount() const { return static_cast<int32_t>(groups_.size()); }
  std::vector<ChildFrame*> Group(int32_t index) const;
  int32_t GroupOf(const ChildFrame* frame) const;
  bool Vertical() const { return vertical_; }
  uint32_t TabRights() const;
  bool NewTabGroup(bool vertical);
  bool MoveToGroup(bool next);
  // The tab strip of a group in client coordinates.
  WindowRect TabStripRect(int32_t group) const;
  // The tab context menu: (command id, text) allowed by the rights.
  std::vector<std::pair<int32_t, std::string>> TabMenu(bool dropped) const;
  // A right click on a tab at (x, y) (screen): the main frame's tab menu
  // for the active tab's rights. True when a menu showed.
  bool ShowTabMenu(int32_t x, int32_t y, bool dropped = false);
  void SetBackgroundPicture(const std::string& path);
  // A picture drawn centred behind the document windows, from its encoded
  // bytes (PNG and the other formats a screen reads); empty clears it. The
  // property "background" becomes "memory:<n>", n counting the changes.
  void SetBackgroundPictureData(std::vector<uint8_t> bytes);
  const std::vector<uint8_t>& BackgroundPictureData() const { return picture_; }

 private:
  void Publish();
  std::vector<uint8_t> picture_;
  int32_t pictureChanges_ = 0;
  std::vector<ChildFrame*> frames_;
  std::vector<std::vector<ChildFrame*>> groups_;
  ChildFrame* active_ = nullptr;
  bool vertical_ = true;
};

class MainFrame : public Frame {
 public:
  explicit MainFrame(const std::string& title);
  ~MainFrame() override;
  MDIClient* Client() const { return client_; }
  // The frame's bars and panes (owned); each takes part in the update pass.
  Ribbon* CreateRibbon();
  StatusBar* CreateStatusBar();
  Pane* AddPane(int32_t commandId, const std::string& caption);
  Ribbon* GetRibbon() const { return ribbon_; }
  StatusBar* GetStatusBar() const { return status_; }
  const std::vector<Pane*>& Panes() const { return panes_; }
  Pane* FindPane(int32_t commandId) const;
  View* ActiveView() const;
  ChildFrame* ActiveChild() const;

  // Elements that take part in the update pass (ribbon, status bar, menus).
  using UpdateSink = std::function<void(const std::vector<CommandTarget*>& chain)>;
  int32_t AddUpdateSink(UpdateSink sink);
  void RemoveUpdateSink(int32_t token);
  void RunUpdateSinks(const std::vector<CommandTarget*>& chain);

  // Files dropped onto the frame.
  void DropFiles(const std::vector<std::string>& paths);
  virtual void OnDropFiles(const std::vector<std::string>& paths);
  // The taskbar's progress: state none/normal/paused/error, value of total.
  enum class ProgressState { None, Normal, Paused, Error, Indeterminate };
  void SetProgress(ProgressState state, int64_t value = 0, int64_t total = 0);
  // The document tabs' context menu at (x, y) (screen) for the active tab's
  // rights (kTab*); `dropped` after a tab was dragged. The frame builds and
  // shows it; true when it did (none by default).
  virtual bool OnShowMDITabContextMenu(int32_t x, int32_t y, uint32_t rights, bool dropped) {
    (void)x;
    (void)y;
    (void)rights;
    (void)dropped;
    return false;
  }

 protected:
  void OnClose() override;
  // A close message (the Exit command posts one) closes the frame as the
  // title bar's close does, each child frame asked first.
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;

 private:
  MDIClient* client_;
  Ribbon* ribbon_ = nullptr;
  StatusBar* status_ = nullptr;
  std::vector<Pane*> panes_;
  std::vector<std::pair<int32_t, UpdateSink>> sinks_;
  int32_t nextSink_ = 1;
};

}  // namespace qeLibrary::plat::ui
