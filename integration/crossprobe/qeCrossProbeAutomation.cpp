/*
 * Gives the automation channels their common support: finding a running tool, bounding what it
 * reports, reaching its main window and placing scripts. A request runs inside Guard, which turns
 * a failed automation call into a log line and a false result. Lists that were read go through
 * Apply to the dialog, which changes the view.
 */
#include "integration/crossprobe/qeCrossProbeAutomation.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "integration/automation/qePowerPCB.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "platform/automation.h"

namespace qeLibrary {

namespace crossprobe {

bool WalkRunningObjects(const char* mark, const char* iid, const std::function<bool(plat::AutoObject*)>& visit) {
  plat::AutomationHost& host = plat::GetAutomationHost();
  if (!plat::AutoSucceeded(host.OpenRunningTable())) return false;
  std::vector<plat::RunningEntry> entries;
  if (!plat::AutoSucceeded(host.EnumerateRunning(&entries))) return false;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!plat::AutoSucceeded(host.CreateBindContext(i))) continue;
    if (entries[i].displayName.find(mark) == std::string::npos) continue;
    plat::AutoObject* unknown = nullptr;
    if (!plat::AutoSucceeded(host.GetRunningObject(i, &unknown)) || unknown == nullptr) continue;
    plat::AutoObject* object = nullptr;
    const plat::AutoResult code = unknown->QueryInterface(iid, &object);
    // The table's reference is dropped whether or not the interface was found. The one from
    // QueryInterface passes to `visit`, which must release it even when it answers false, because
    // the walk does not.
    unknown->Release();
    if (!plat::AutoSucceeded(code) || object == nullptr) continue;
    if (visit(object)) return true;
  }
  return false;
}

int32_t BoundedCount(const qeDispatchDriver& collection, int32_t countId) {
  if (collection.IsEmpty()) return 0;
  const int32_t count = collection.GetInt(countId);
  // A negative count becomes 0, so loops over it do not run; 2,500,000 becomes 1,000,000.
  return std::clamp(count, 0, qeAutomationCrossProbeChannels::kMaxItems);
}

// On refusal `text` keeps its old value. `skipped` must not be null.
bool BoundedText(const plat::AutoValue& value, std::string* text, int32_t* skipped) {
  std::string read = value.AsText();
  if (read.size() > qeAutomationCrossProbeChannels::kMaxText) {
    ++*skipped;
    return false;
  }
  *text = std::move(read);
  return true;
}

// Zero levels give the window itself.
plat::WindowHandle ParentAbove(plat::WindowHandle window, int levels) {
  for (int i = 0; i < levels && window != 0; ++i) window = plat::GetParentWindow(window);
  return window;
}

}  // namespace crossprobe

qeAutomationCrossProbeChannels::qeAutomationCrossProbeChannels(CCadCrossProbeDlg* dlg) : m_dlg(dlg) {}

std::string qeAutomationCrossProbeChannels::ScriptPath(const char* name) {
  // The tools run these scripts: they go only where no other user can plant
  // a link or swap the file between writing and running.
  const std::string base = qePowerPCB::PrivateWorkBase();
  if (base.empty()) {
    qeCrossProbeLog(std::string("cross-probe: no private work folder for ") + name + "; nothing is sent");
    return std::string();
  }
  return base + "/" + name;
}

// False means either that the body answered false or that a call failed. Only AutomationException
// is caught; other exceptions pass through to the caller.
bool qeAutomationCrossProbeChannels::Guard(const char* request, const std::function<bool()>& body) {
  try {
    return body();
  } catch (const plat::AutomationException& error) {
    // The server's text may be anything and of any length: a bounded,
    // single-line excerpt goes into the log.
    std::string text = error.Text().substr(0, 200);
    // A NUL would cut the line short, because qeCrossProbeLog passes its text on as a C string.
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }, ' ');
    // "0x", eight digits and the terminator need 11 of the 16 bytes.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.Code()));
    qeCrossProbeLog(std::string("cross-probe: ") + request + " ended: the tool failed a call (" + code + " " + text +
                    ")");
    return false;
  }
}

void qeAutomationCrossProbeChannels::Apply(const qeContainerVector<int>& kinds,
                                           const qeContainerVector<qeString>& texts, bool fit) {
  if (m_dlg != nullptr) m_dlg->ApplyProbeList(&kinds, &texts, fit);
}

}  // namespace qeLibrary
