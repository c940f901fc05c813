#include "ui/qeOptionsSettings.h"

#include "foundation/qeEnvironmentINI.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

bool qeSaveEditedSettings(qeViewFrame* frame) {
  if (frame == nullptr) return false;
  const qeEnvironmentINI& settings = frame->Settings();
  // Settings that belong to no file (a frame without one) have nowhere to go.
  if (settings.GetPath().IsEmpty() || settings.SaveEditedSettings()) return true;
  qeString text;
  text.Format("The settings could not be saved to \"%s\".\nThe changes stay in use until the program is closed.",
              settings.GetPath().GetText() != nullptr ? settings.GetPath().GetText() : "");
  frame->ShowMessageBox(text);
  return false;
}

}  // namespace qeLibrary
