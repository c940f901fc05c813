// The application's reach into parts built elsewhere: the package reader
// (the self-extracting program's table of contents, a document's trailer)
// and the frame side of start-up (splash window, document template, main
// frame). Each is an interface the owning part fills at start-up; tests
// install doubles.
#pragma once

#include <string>
#include <vector>

#include "model/qePackedDocumentHeader.h"
#include "platform/input.h"
#include "platform/ui/widget.h"
#include "platform/window.h"

namespace qeLibrary {

class qePackageAccess {
 public:
  // ReadTOC's answer for a file that holds a package directory.
  static constexpr int TOC_OK = 1002;

  virtual ~qePackageAccess() = default;
  // Reads the package directory at the end of `path`; the entry names go to
  // `names`. TOC_OK for a package, another code otherwise.
  virtual int ReadTOC(const std::string& path, std::vector<std::string>& names) = 0;
  // Unpacks entry `index` of the package at `path` into `folder` under its
  // own name; false on failure.
  virtual bool ExtractEntry(const std::string& path, int index, const std::string& folder) = 0;
  // Reads the trailer at the end of the document at `path` (the packed
  // document's marker and its two length texts); false when the file
  // cannot be read. A reader without trailers reads none.
  virtual bool ReadTrailer(const std::string& path, qePackedTrailer& trailer) {
    (void)path;
    (void)trailer;
    return false;
  }
};

// The active design view and its frame's tool, as the idle hover check sees
// them.
class qeHoverView {
 public:
  virtual ~qeHoverView() = default;
  // The view's mouse state: 1, 2 and 3 are drags under way.
  virtual int GetDragState() const = 0;
  // The frame's tool mode (0 none, 5 move) and whether a move is under way.
  virtual int GetToolMode() const = 0;
  virtual bool IsMoveUnderWay() const = 0;
  // The cursor in the view's client coordinates, and the client rectangle.
  virtual plat::CursorPoint GetCursorInClient() const = 0;
  virtual plat::WindowRect GetClientRect() const = 0;
  virtual bool IsVisible() const = 0;
  // The position the view last showed hover information for.
  virtual plat::CursorPoint GetHoverPosition() const = 0;
  virtual void SetHoverPosition(const plat::CursorPoint& position) = 0;
  // Arms the view's timer `id` to fire once after `ms`.
  virtual void ArmTimer(uint32_t id, int64_t ms) = 0;
  // The cursor is outside the view: its hover marks go.
  virtual void CursorLeft() {}
};

class qeAppShell {
 public:
  virtual ~qeAppShell() = default;
  virtual void SetWaitCursor(bool wait) = 0;
  // Shows the splash window with the given text.
  virtual void ShowSplash(const char* text) = 0;
  // Makes the document template; false stops the start.
  virtual bool CreateDocumentTemplate() = 0;
  // Forgets the saved layout of ribbon, panes and tabs.
  virtual void ResetWorkspaceState() = 0;
  // Creates, loads and starts the main frame with the theme; false stops.
  virtual bool CreateMainFrame(int theme) = 0;
  // The main frame's active design view; null without one.
  virtual qeHoverView* GetActiveHoverView() { return nullptr; }
  // The main frame's tip-of-the-day window; null when it was never made.
  virtual plat::ui::Widget* GetTipWindow() { return nullptr; }
};

}  // namespace qeLibrary
