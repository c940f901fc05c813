// The desktop's own services for the real windows: the system clipboard and
// the hand-over between a second start of the program and the running one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gui/presenter.h"

namespace qeLibrary::gui {

// The socket a running editor listens on: beside the single-instance lock
// of the program at `executablePath` (the user's runtime folder).
std::string InstanceSocketPath(const std::string& executablePath);

// Asks the editor that runs the program at `executablePath` (this program
// when empty) to bring its main window to the front; nothing else is
// passed. True when it answered (the caller then ends). A socket that
// another user owns, or whose peer runs as another user, is not used.
bool AskRunningInstanceToRaise(const std::string& executablePath = {});

class Desktop {
 public:
  // Copies what the program puts on its clipboard (text, bitmap,
  // "image/svg+xml") to the desktop clipboard at each turn of the loop.
  explicit Desktop(WxPresenter& presenter);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Listens for later starts of the program at `executablePath` (this
  // program when empty) on a socket of mode 0600; a peer of this user that
  // asks gets `raise` run on the user-interface thread. False when the
  // socket cannot be made.
  bool ListenForOtherInstances(std::function<void()> raise, const std::string& executablePath = {});
  // How many times the desktop clipboard was written.
  int64_t ClipboardWrites() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qeLibrary::gui
