// The OrCAD Capture channel. Capture offers no automation: the forward
// direction types the probed name into Capture's own Find bar and fires its
// find commands; the reverse direction asks a plug-in inside Capture to
// write its selection into the registry value "OrSelected" and reads it.
#include <algorithm>
#include <cstring>

#include "foundation/qeProcess.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "platform/clock.h"
#include "platform/process_owner.h"
#include "platform/registry.h"

namespace qeLibrary {

namespace {

// A limit per window, not per search: a FindChildWindow walk can spend it on each window it
// visits.
constexpr int64_t kTextQueryMs = 100;
constexpr int64_t kSelectionRequestMs = 1000;
constexpr size_t kWindowTextChars = 256;

void Pause(int64_t ms) { plat::GetClock().SleepMs(ms); }

// Posted, not sent: the call returns at once and Capture acts on the command later, in its own
// message loop. The pauses between the steps of a probe give it time to do so.
void Command(plat::WindowHandle window, uint32_t id) {
  plat::PostWindowMessage(window, CCadCrossProbeDlg::WM_COMMAND, id, 0);
}

// The two class names are tried in turn; an empty text accepts the first bar of either class.
plat::WindowHandle FindBar(plat::WindowHandle main, const std::string& text) {
  plat::WindowHandle bar = CCadCrossProbeDlg::FindChildWindow(main, "AfxControlBar80", text);
  return bar ? bar : CCadCrossProbeDlg::FindChildWindow(main, "AfxControlBar110", text);
}

}  // namespace

void CCadCrossProbeDlg::GetWindowTextAndClass(plat::WindowHandle window, std::string& className, std::string& text) {
  text.clear();
  // A program that does not answer within the time gives no text.
  if (plat::SendWindowMessageTimeout(window, WM_GETTEXT, kWindowTextChars, 0, plat::SendTimeout::AbortIfHung,
                                     kTextQueryMs))
    text = plat::GetWindowTitle(window).substr(0, kWindowTextChars - 1);
  className = plat::GetWindowClassName(window).substr(0, kWindowTextChars - 1);
}

// Searches depth first and tests the window itself before its children, so the first match in tree
// order wins. An empty className or text is left out of the comparison; with both empty nothing
// matches and the result is 0. Comparisons are exact, on strings already cut to 255 characters.
plat::WindowHandle CCadCrossProbeDlg::FindChildWindow(plat::WindowHandle window, const std::string& className,
                                                      const std::string& text) {
  if (window == 0) return 0;
  std::string cls, txt;
  GetWindowTextAndClass(window, cls, txt);
  bool match = false;
  if (className.empty() && !text.empty())
    match = txt == text;
  else if (text.empty() && !className.empty())
    match = cls == className;
  else if (!text.empty() && !className.empty())
    match = txt == text && cls == className;
  if (match) return window;
  for (plat::WindowHandle child : plat::ChildWindows(window))
    if (plat::WindowHandle found = FindChildWindow(child, className, text)) return found;
  return 0;
}

void CCadCrossProbeDlg::ProbeCapture(int32_t kind, const qeString& text, qeProcess& process) {
  const plat::WindowHandle main = process.GetWindow();
  if (main == 0 || !plat::IsWindow(main)) return;
  Command(main, CAPTURE_CMD_START);
  if (kind == PROBE_COMPONENT) Command(main, CAPTURE_CMD_COMPONENT);
  if (kind == PROBE_NET) Command(main, CAPTURE_CMD_NET);
  if (kind == PROBE_PIN) Command(main, CAPTURE_CMD_PIN);
  // Without a kind, the probe ends after the start command and searches for nothing.
  if (kind == PROBE_NONE) return;

  const plat::WindowHandle controlBar = FindBar(main, "");
  if (!controlBar) return;
  plat::WindowHandle searchBar = FindChildWindow(controlBar, "", "Search");
  if (!searchBar) return;
  // A hidden search bar is switched on and then looked up again, rather than relying on the handle
  // from before the command.
  if (!plat::IsWindowVisible(searchBar)) {
    Command(controlBar, CAPTURE_CMD_SHOW_SEARCH);
    Pause(20);
    plat::ShowWindow(controlBar, plat::ShowMode::Show);
    searchBar = FindChildWindow(controlBar, "", "Search");
    if (!searchBar) return;
  }
  const plat::WindowHandle combo = FindChildWindow(searchBar, "ComboBox", "");
  // The edit field is sought inside the combo box, so that another edit control of the bar is not
  // picked up.
  const plat::WindowHandle edit = combo ? FindChildWindow(combo, "Edit", "") : 0;
  if (!combo || !edit) return;

  const std::string typed(static_cast<const char*>(text));
  Command(main, CAPTURE_CMD_FIND);
  Pause(5);
  plat::BringWindowToTop(edit);
  Pause(5);
  // Sent, not posted: the call returns after the text has been handled, so the pointer into typed
  // stays valid throughout. The search command below is sent too and so is handled before the
  // posted search-next commands.
  plat::SendWindowMessage(edit, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(typed.c_str()));
  plat::SendWindowMessage(main, WM_COMMAND, CAPTURE_CMD_SEARCH, 0);
  Pause(75);
  Command(main, CAPTURE_CMD_SEARCH_NEXT);
  Pause(75);
  Command(main, CAPTURE_CMD_SEARCH_NEXT);
  Pause(75);

  const plat::WindowHandle logBar = FindBar(main, "Session Log");
  plat::WindowHandle findWindow = 0;
  if (logBar) {
    findWindow = FindChildWindow(logBar, "AfxWnd80", "Find Window");
    if (!findWindow) findWindow = FindChildWindow(logBar, "AfxWnd110", "Find Window");
  }
  // A visible find window ends the probe. A missing log bar leaves findWindow at 0 and leads to
  // the second attempt.
  if (findWindow && plat::IsWindowVisible(findWindow)) return;

  // No find result window: run the find again from the project hierarchy.
  const plat::WindowHandle mdi = FindChildWindow(main, "MDIClient", "");
  if (!mdi) return;
  const plat::WindowHandle hierarchy = FindChildWindow(mdi, "", "HierarchyView");
  if (!hierarchy) return;
  plat::WindowHandle frame = hierarchy;
  // Climbs at most three parents to reach the frame to raise, and stops early at a window without
  // a parent.
  for (int level = 0; level < 3; ++level) {
    const plat::WindowHandle parent = plat::GetParentWindow(frame);
    if (!parent) break;
    frame = parent;
  }
  plat::BringWindowToTop(frame);
  // Home and Down, each pressed and released, are posted to the hierarchy ahead of the find
  // command. The edit field was filled above, so its text is not set again.
  plat::PostWindowMessage(hierarchy, WM_KEYDOWN, VK_HOME, 0);
  plat::PostWindowMessage(hierarchy, WM_KEYUP, VK_HOME, 0);
  plat::PostWindowMessage(hierarchy, WM_KEYDOWN, VK_DOWN, 0);
  plat::PostWindowMessage(hierarchy, WM_KEYUP, VK_DOWN, 0);
  Command(main, CAPTURE_CMD_FIND);
  Pause(5);
  plat::BringWindowToTop(edit);
  Pause(5);
  plat::SendWindowMessage(main, WM_COMMAND, CAPTURE_CMD_SEARCH, 0);
  Pause(5);
  Command(main, CAPTURE_CMD_SEARCH_NEXT);
  Pause(5);
  Command(main, CAPTURE_CMD_SEARCH_NEXT);
  Pause(5);
}

// The first letter of each comma-separated item gives the kind and the rest the text: "cu1,
// ngnd,x5" adds component "U1" and net "GND", and leaves "X5" out. Entries are appended in step to
// both lists, which are not cleared here.
void CCadCrossProbeDlg::ParseCaptureSelection(const std::string& value, qeContainerVector<int>& kinds,
                                              qeContainerVector<qeString>& texts) {
  // The value is a C text: it ends at its first NUL, and at most the
  // buffer's 4,095 bytes are read. A token that the bound cut is dropped.
  std::string text = value.substr(0, std::min(value.find('\0'), value.size()));
  bool cut = false;
  if (text.size() > kSelectionBuffer - 1) {
    text.resize(kSelectionBuffer - 1);
    cut = true;
    qeCrossProbeLog("cross-probe: the selection of OrCAD Capture is longer than " +
                    std::to_string(kSelectionBuffer - 1) + " bytes; its last item is dropped");
  }
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    // Only the item after the last comma can have been cut; those before it are complete.
    if (last && cut) break;
    std::string token = text.substr(start, end - start);
    start = end + 1;
    const size_t first = token.find_first_not_of(' ');
    // Blank items are skipped, which also guarantees that token[0] exists below.
    if (first == std::string::npos) {
      if (last) break;
      continue;
    }
    token = token.substr(first, token.find_last_not_of(' ') - first + 1);
    int kind = PROBE_NONE;
    switch (token[0]) {
      case 'C': kind = PROBE_COMPONENT; break;
      case 'N': kind = PROBE_NET; break;
      case 'P': kind = PROBE_PIN; break;
      case 'A': kind = PROBE_AREA; break;
      case 'L': kind = PROBE_LAYERS; break;
      default: break;
    }
    if (kind != PROBE_NONE) {
      kinds.Add(kind);
      texts.Add(qeString(token.substr(1).c_str()));
    }
    if (last) break;
  }
}

void CCadCrossProbeDlg::ReadCaptureSelection(plat::WindowHandle window, bool fit) {
  if (window == 0) return;
  // Only a program of this user is asked.
  if (!plat::IsProcessOfCurrentUser(plat::GetWindowProcessId(window))) return;
  // The request has to come before the registry read, since it is what asks for the selection to
  // be written there. The wait is limited to one second.
  plat::SendWindowMessageTimeout(window, WM_COMMAND, CAPTURE_CMD_READ_SELECTION, 0, plat::SendTimeout::Normal,
                                 kSelectionRequestMs);
  plat::Registry& registry = plat::Registry::CurrentUser();
  plat::RegValue value;
  std::string text;
  if (registry.QueryValue(kCaptureSelectionKey, kCaptureSelectionValue, value)) {
    if (value.type == plat::RegType::String)
      text = value.data;
    else
      qeCrossProbeLog("cross-probe: the OrCAD Capture selection is not a text and reads as empty");
  }
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  if (text.empty()) return;
  // The value is overwritten before the selection is applied, so that the same selection is not
  // picked up twice. A single space parses to no items.
  registry.CreateKey(kCaptureSelectionKey);
  registry.SetValue(kCaptureSelectionKey, kCaptureSelectionValue, {plat::RegType::String, " "});
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  ParseCaptureSelection(text, kinds, texts);
  ApplyProbeList(&kinds, &texts, fit);
}

}  // namespace qeLibrary
