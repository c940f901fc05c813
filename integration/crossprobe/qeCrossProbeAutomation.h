// The cross-probe channels of ViewDraw/DxDesigner, Xpedition and PADS
// Layout, driven through their automation servers.
//
// Forward, ViewDraw and Xpedition run a script that the channel writes into
// the application's private work base; PADS Layout is called directly.
// Reverse, each reader asks the tool for its selection and applies it to the
// viewer's active view.
//
// Every request connects anew and releases what it holds at its end. A call
// the tool fails ends the request with one log line and leaves the viewer as
// it was. What a tool reports is bounded: at most kMaxItems items per
// collection, and an item whose text is longer than kMaxText is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/qeContainerVector.h"
#include "foundation/qeFile.h"
#include "foundation/qeString.h"
#include "integration/automation/qeDispatchDriver.h"
#include "integration/crossprobe/qeCrossProbeChannels.h"
#include "platform/window.h"

namespace qeLibrary {

class CCadCrossProbeDlg;

class qeAutomationCrossProbeChannels : public qeCrossProbeChannels {
 public:
  static constexpr int32_t kMaxItems = 1000000;
  static constexpr size_t kMaxText = 1024;
  // A ViewDraw title this long may hold a cut project path.
  static constexpr int32_t kViewDrawLongTitle = 159;
  // How many parent levels above the clicked window each tool's main
  // window lies.
  static constexpr int kViewDrawLevels = 5, kXpeditionLevels = 3, kPadsLevels = 1;

  // `dlg` applies what the readers read (not owned; may be null, then
  // nothing is applied).
  explicit qeAutomationCrossProbeChannels(CCadCrossProbeDlg* dlg);

  // Developer mode: the Xpedition script stays in the work base after it
  // ran. Asked on every request.
  void SetDeveloperMode(std::function<bool()> developer) { m_developer = std::move(developer); }

  void ProbeViewDraw(int32_t kind, const qeString& text, uint8_t fit, qeProcess& process) override;
  void ProbeXpedition(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts, uint8_t fit,
                      uint8_t move, uint8_t cancelMove, qeProcess& process) override;
  void ProbePads(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts, uint8_t fit,
                 qeProcess& process) override;
  void ReadViewDrawSelection(qeProcess& process, bool fit) override;
  void ReadXpeditionSelection(qeProcess& process, bool fit) override;
  void ReadPadsSelection(qeProcess& process, bool fit) override;

  // The running ViewDraw whose active document is `project` (any instance
  // with an active document when `acceptAny` is set). Raises
  // plat::AutomationException when the tool fails a call.
  bool ConnectViewDraw(const qeFile& project, qeDispatchDriver& app, qeDispatchDriver& doc, bool acceptAny);
  // The running Xpedition whose main window is `window`, with its active
  // document.
  bool ConnectXpedition(plat::WindowHandle window, qeDispatchDriver& app, qeDispatchDriver& doc);
  // The PADS Layout document of `design`: the running instance's active one
  // when it is that file, else the file bound directly.
  bool ConnectPads(const qeFile& design, qeDispatchDriver& app, qeDispatchDriver& doc);

  // The readers' lists without applying them; false when the request ends
  // before a list is read (the same rules, the same log line on a failed
  // call).
  bool ReadViewDrawList(qeProcess& process, qeContainerVector<int>& kinds, qeContainerVector<qeString>& texts);
  bool ReadXpeditionList(qeProcess& process, qeContainerVector<int>& kinds, qeContainerVector<qeString>& texts);
  bool ReadPadsList(qeProcess& process, qeContainerVector<int>& kinds, qeContainerVector<qeString>& texts);

  // Where a script named `name` is written: the private work base; empty
  // (with a log line) when there is none.
  static std::string ScriptPath(const char* name);

 private:
  // Runs one request; a failed automation call ends it with one log line.
  bool Guard(const char* request, const std::function<bool()>& body);
  void Apply(const qeContainerVector<int>& kinds, const qeContainerVector<qeString>& texts, bool fit);

  CCadCrossProbeDlg* m_dlg;
  std::function<bool()> m_developer;
};

// Shared by the channels.
namespace crossprobe {

// Walks the running-object table: `visit` gets each entry whose display name
// holds `mark` and whose object answers `iid`, with one reference of its
// own; the walk stops when it answers true. Entries that fail a step are
// skipped. True when some visit answered true.
bool WalkRunningObjects(const char* mark, const char* iid, const std::function<bool(plat::AutoObject*)>& visit);

// A collection's count read through `countId`, kept within 0 and kMaxItems.
int32_t BoundedCount(const qeDispatchDriver& collection, int32_t countId);

// A text the tool reported; false (the item is skipped, `skipped` counted)
// when it is longer than kMaxText.
bool BoundedText(const plat::AutoValue& value, std::string* text, int32_t* skipped);

// The window `levels` parents above `window`; 0 when one is missing.
plat::WindowHandle ParentAbove(plat::WindowHandle window, int levels);

}  // namespace crossprobe

}  // namespace qeLibrary
