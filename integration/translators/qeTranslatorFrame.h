// What the translator dialogs and the pair-PCB sync dialog need of the main
// frame, and the services the program registers for them. The frame lives
// in the application layer above this one: it implements the interface and
// registers the services at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/qeString.h"
#include "platform/ui/widget.h"
#include "platform/window.h"

namespace qeLibrary {

class qeEnvironmentINI;
class qeLibBoard;

// The active view's design as the dialogs see it.
struct stTranslatorSource {
  qeLibBoard* board = nullptr;       // null when the view shows no board
  int32_t designKind = 0;            // the board's design-kind code
  int32_t unit = 0;                  // the design's unit (geometry/qeUnits.h)
  std::string designName;            // empty when the design has none
  std::string inputPath;             // the file the design was read from; empty when none
  plat::WindowHandle viewWindow = 0; // receives the busy text (message 102)
};

class qeTranslatorFrame {
 public:
  virtual ~qeTranslatorFrame() = default;
  // The active design view's design; false when there is no active view.
  virtual bool GetTranslatorSource(stTranslatorSource& source) = 0;
  // The shared dialog font; null for the templates' own.
  virtual const plat::ui::Font* GetDialogFont() = 0;
  // The mouse-stroke settings; null when strokes are off.
  virtual const qeEnvironmentINI* GetStrokeSettings() = 0;
  // The frame window's rectangle on the screen (dialogs centre on it).
  virtual plat::WindowRect GetFrameRect() = 0;
  // The window that takes the status text (message 0xCB).
  virtual plat::WindowHandle GetStatusWindow() = 0;
  // The dialogs' owner window (null: none).
  virtual plat::ui::Widget* GetOwnerWidget() { return nullptr; }
};

// The three operations the PADS route asks of a running PADS Layout. The
// program connects them to its automation wrapper; each run of the route
// makes a new link and drops it at the end (PADS Layout stays running).
class qePadsLayoutLink {
 public:
  virtual ~qePadsLayoutLink() = default;
  // Attaches to PADS Layout or starts it; false when it is not installed or
  // no licence lets it start.
  virtual bool CreateApp(bool visible) = 0;
  // Imports a PADS ASCII file; `raiseLayers` when PADS Layout must raise
  // its maximum layer count first.
  virtual bool ImportAscii(const qeString& path, bool raiseLayers) = 0;
  virtual bool SaveDocumentAs(const qeString& path) = 0;
};
using qePadsLayoutFactory = std::function<std::unique_ptr<qePadsLayoutLink>()>;

// The services of the translator dialogs, registered by the program (tests
// register their own). Each has a safe default: no PADS Layout, a visible
// user interface, no developer folder, a box that answers "Close".
struct qeTranslatorServices {
  qePadsLayoutFactory padsLayout;
  // The command-line visibility of the user interface.
  std::function<bool()> visibleUI;
  // The developer folder exists (the PADS route keeps its ASCII file).
  std::function<bool()> developerMode;
  // Shows the program's message box with `message`, the caption "Norvane
  // Editor" and the buttons "Open Folder" and "Close" in `font`; answers
  // 0 for "Open Folder". Called on the user-interface thread only.
  std::function<intptr_t(const std::string& message, const plat::ui::Font* font)> savedFileBox;
  // The font the box is shown in (the frame's dialog font).
  std::function<const plat::ui::Font*()> dialogFont;
};

// Replaces the registered services; call on the user-interface thread (it
// also makes the hidden window through which workers reach that thread).
void qeSetTranslatorServices(const qeTranslatorServices& services);
qeTranslatorServices qeGetTranslatorServices();
// Runs `task` on the user-interface thread and waits for it; at once when
// called there. Without a registered thread window the task runs on the
// caller's thread only when that is the user-interface thread.
void qeRunOnTranslatorUiThread(const std::function<void()>& task);

}  // namespace qeLibrary
