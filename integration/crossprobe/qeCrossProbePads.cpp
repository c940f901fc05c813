// The PADS Layout channel, without scripts: the design file the PADS Layout
// process holds open names the document; forward, its selection is cleared
// and every probed item selected by name; reverse, a single selected object
// is read back.
#include <string>

#include "foundation/qeProcess.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "integration/crossprobe/qeCrossProbeAutomation.h"
#include "platform/automation.h"

namespace qeLibrary {

namespace {

// Application.
constexpr int32_t kAppActiveDocument = 10003;
// Document.
constexpr int32_t kDocPath = 11004;
constexpr int32_t kDocView = 11005;
constexpr int32_t kDocSelected = 11501;
constexpr int32_t kDocSelect = 11502;
// View.
constexpr int32_t kViewFitSelection = 12506;
// Collection, object.
constexpr int32_t kCount = 13003;
// Id 0 is automation's default member, so this id and the next share one number: on a collection
// it takes an index and gives an item, on an object it gives the name.
constexpr int32_t kItem = 0;
constexpr int32_t kName = 0;
constexpr int32_t kObjectNet = 22004;
// Object types.
constexpr int32_t kTypeComponent = 1, kTypeNet = 2, kTypePin = 3, kTypeNetObject = 6, kTypeAll = 9999;

// The ".pcb" file the process holds open; false when none.
bool DesignFile(qeProcess& process, qeFile& file) {
  return process.ResolveSharedFolderPath(".pcb", file, false, nullptr);
}

}  // namespace

// Tries the registered running instance first and keeps its active document when the paths match;
// otherwise it binds the design file itself. After the second route `app` may be empty or may
// belong to an instance showing another design, so callers work through `doc` alone.
bool qeAutomationCrossProbeChannels::ConnectPads(const qeFile& design, qeDispatchDriver& app,
                                                 qeDispatchDriver& doc) {
  if (!design.Exists()) return false;
  plat::AutomationHost& host = plat::GetAutomationHost();
  plat::ClassId cls;
  if (!plat::AutoSucceeded(host.ClassFromProgId(qePowerPCB::kProgId, &cls))) return false;
  const std::string path(design.GetPath());
  plat::AutoObject* active = nullptr;
  if (plat::AutoSucceeded(host.GetActiveObject(cls, &active)) && active != nullptr) {
    plat::AutoObject* dispatch = nullptr;
    // The lookup hands back a general object, while the driver needs the dispatch interface. The
    // first reference is released before the result is tested, so a failed query does not leak it.
    const plat::AutoResult code = active->QueryInterface(plat::kIidDispatch, &dispatch);
    active->Release();
    if (plat::AutoSucceeded(code) && dispatch != nullptr) {
      app.AttachDispatch(dispatch);
      doc = app.GetObject(kAppActiveDocument);
      // The comparison is exact, so another spelling or letter case of the same path counts as a
      // different design and goes on to the file binding.
      if (!doc.IsEmpty() && doc.GetText(kDocPath) == path) return true;
    }
  }
  // Another design is active (or none runs): the file itself names its
  // document.
  plat::AutoObject* bound = nullptr;
  if (!plat::AutoSucceeded(host.BindFile(path, &bound)) || bound == nullptr) return false;
  plat::AutoObject* dispatch = nullptr;
  const plat::AutoResult code = bound->QueryInterface(plat::kIidDispatch, &dispatch);
  bound->Release();
  if (!plat::AutoSucceeded(code) || dispatch == nullptr) return false;
  doc.AttachDispatch(dispatch);
  return true;
}

void qeAutomationCrossProbeChannels::ProbePads(const qeContainerVector<int>& kinds,
                                               const qeContainerVector<qeString>& texts, uint8_t fit,
                                               qeProcess& process) {
  Guard("the PADS Layout probe", [&] {
    // `kinds` and `texts` are read by the same index. Lists of unequal length are refused before
    // connecting, which leaves the tool's selection as it was.
    if (kinds.GetCount() != texts.GetCount()) return false;
    qeFile design;
    if (!DesignFile(process, design)) return false;
    qeDispatchDriver app, doc;
    if (!ConnectPads(design, app, doc)) return false;
    // This has to come before the loop, or it would drop what the loop selects. It also runs for
    // an empty list, so probing nothing just clears the selection.
    doc.CallMethod(kDocSelect, {plat::AutoValue(kTypeAll), plat::AutoValue(""), plat::AutoValue(false)});
    for (int32_t i = 0; i < kinds.GetCount(); ++i) {
      const int kind = kinds.GetAt(i);
      if (kind == PROBE_NONE || texts.GetAt(i).IsEmpty()) continue;
      if (kind != PROBE_COMPONENT && kind != PROBE_NET && kind != PROBE_PIN) return true;
      // The probe kind is passed on as the object type without mapping, because both number
      // component, net and pin as 1, 2 and 3. Renumbering either side would need a translation
      // here.
      doc.CallMethod(kDocSelect, {plat::AutoValue(int32_t{kind}),
                                  plat::AutoValue(std::string(static_cast<const char*>(texts.GetAt(i)))),
                                  plat::AutoValue(true)});
    }
    if (fit != 0 && kinds.GetCount() > 0) {
      const qeDispatchDriver view = doc.GetObject(kDocView);
      view.CallMethod(kViewFitSelection);
    }
    return true;
  });
}

// Appends exactly one kind and text pair when it gets as far as the collections, and none when it
// returns false earlier. PROBE_NONE stands for an empty selection, for several objects and for a
// name that could not be read.
bool qeAutomationCrossProbeChannels::ReadPadsList(qeProcess& process, qeContainerVector<int>& kinds,
                                                  qeContainerVector<qeString>& texts) {
  return Guard("the PADS Layout read-back", [&] {
    if (process.GetWindow() == 0) return false;
    const plat::WindowHandle parent = crossprobe::ParentAbove(process.GetWindow(), kPadsLevels);
    if (parent == 0) return false;
    // The design file is looked up through this parent window, so the attachment precedes
    // DesignFile. The caller's `process` stays attached to it afterwards.
    process.AttachWindow(parent);
    qeFile design;
    if (!DesignFile(process, design)) return false;
    qeDispatchDriver app, doc;
    if (!ConnectPads(design, app, doc)) return false;
    const int32_t types[4] = {kTypeComponent, kTypeNet, kTypeNetObject, kTypePin};
    qeDispatchDriver collections[4];
    int32_t counts[4] = {};
    // Four 32-bit counts are added up, so the sum is kept in 64 bits.
    int64_t total = 0;
    for (int i = 0; i < 4; ++i) {
      collections[i] = qeDriverFromValue(
          doc.CallMethod(kDocSelected, {plat::AutoValue(types[i]), plat::AutoValue(""), plat::AutoValue(true)}));
      counts[i] = crossprobe::BoundedCount(collections[i], kCount);
      total += counts[i];
    }
    int kind = PROBE_NONE;
    std::string text;
    int32_t skipped = 0;
    // The loop body runs only for a total of one. With counts {0, 0, 1, 0} it passes over
    // components and nets, takes item 1 of the net objects, reads the name of the net that object
    // belongs to and reports PROBE_NET.
    for (int i = 0; i < 4 && total == 1; ++i) {
      if (counts[i] == 0) continue;
      const qeDispatchDriver item = collections[i].GetObject(kItem, {plat::AutoValue(int32_t{1})});
      if (item.IsEmpty()) break;
      const qeDispatchDriver named = types[i] == kTypeNetObject ? item.GetObject(kObjectNet) : item;
      // Breaking off here leaves `kind` at PROBE_NONE, so the pair added below says that nothing
      // is selected.
      if (named.IsEmpty() || !crossprobe::BoundedText(named.GetProperty(kName), &text, &skipped)) break;
      kind = types[i] == kTypeComponent ? PROBE_COMPONENT : types[i] == kTypePin ? PROBE_PIN : PROBE_NET;
    }
    if (skipped > 0)
      qeCrossProbeLog("cross-probe: a PADS Layout name longer than " + std::to_string(kMaxText) +
                      " bytes is skipped");
    kinds.Add(kind);
    texts.Add(kind == PROBE_NONE ? qeString() : qeString(text.c_str()));
    return true;
  });
}

void qeAutomationCrossProbeChannels::ReadPadsSelection(qeProcess& process, bool fit) {
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  // An empty selection still reaches Apply, as one PROBE_NONE entry; a failed read does not.
  if (ReadPadsList(process, kinds, texts)) Apply(kinds, texts, fit);
}

}  // namespace qeLibrary
