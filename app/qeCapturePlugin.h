// The OrCAD Capture cross-probing plug-in: the script Capture loads at its
// start from "<install>/tools/capture/tclscripts/capAutoLoad", written there
// from the program's resource "FILE" 437, and the running Capture with its
// main window.
//
// The install folder comes from the environment, so the step trusts none of
// it: the variable must be an absolute path without ".." parts, every folder
// below it is opened without following a link, the file is written beside
// the target under a name of its own and renamed into place (never through a
// link), and an older plug-in is replaced only when the caller agrees.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/window.h"

namespace qeLibrary {

// Where the plug-in lives below the install folder, and its file name.
constexpr const char* QE_CAPTURE_PLUGIN_FOLDER = "tools/capture/tclscripts/capAutoLoad";
constexpr const char* QE_CAPTURE_PLUGIN_FILE = "capAppNorvane.tcl";
// The resource that carries the plug-in script.
constexpr uint16_t QE_CAPTURE_PLUGIN_RESOURCE = 437;
constexpr const char* QE_CAPTURE_PLUGIN_RESOURCE_TYPE = "FILE";

// What one installation step did.
enum qeCapturePluginStep : int {
  QE_CAPTURE_NOT_INSTALLED = 0,  // no install folder, or nothing could be written
  QE_CAPTURE_WRITTEN = 1,        // the plug-in was written
  QE_CAPTURE_KEPT = 2,           // a plug-in was there already and stays
};

// Plug-ins dated from this day on (local time) are current.
std::time_t qeCapturePluginCutoff();

// One step for the install folder `root` (the variable's value; empty:
// unset). `replaceOlder` is asked, once, whether an older plug-in may be
// replaced; false keeps it. A refusal or failure is logged as a warning
// (an unset variable or a missing folder is no fault and logs nothing).
int qeInstallCapturePlugin(const std::string& root, const std::function<bool()>& replaceOlder);

// The temporary name the step writes beside the plug-in before the rename.
std::string qeCapturePluginTempName();

// The main window of a running "Capture.exe" (image name, case ignored) on
// the window table, and the program's path; 0 when none runs or it has no
// window.
plat::WindowHandle qeFindCaptureWindow(std::string& programPath);

}  // namespace qeLibrary
