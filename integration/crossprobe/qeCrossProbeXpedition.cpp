// The Xpedition channel. Forward: a script that selects every probed
// component, net and pin of the active document in one transaction, run by
// the instance that owns the probed main window. Reverse: its selected
// components, else its first selected net, else its first selected pin.
#include <string>

#include "foundation/qeProcess.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/automation/qeXpedition.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "integration/crossprobe/qeCrossProbeAutomation.h"
#include "integration/crossprobe/qeCrossProbeScripts.h"

namespace qeLibrary {

namespace {

// Application.
constexpr int32_t kAppActiveDocument = 2;
constexpr int32_t kAppRunScript = 10;
constexpr int32_t kAppGui = 12;
// GUI object.
constexpr int32_t kGuiMainWindow = 23;
constexpr int32_t kGuiMenuCommand = 5;
// Document.
constexpr int32_t kDocComponents = 22;
constexpr int32_t kDocNets = 27;
constexpr int32_t kDocPins = 26;
// Collection.
constexpr int32_t kCount = 1;
// Ids are read per object, so a number means something only together with the object it is used
// on: 0 is the item of a collection here and the name of a pin below.
constexpr int32_t kItem = 0;
// Component, net, pin.
constexpr int32_t kCompRefDes = 86;
constexpr int32_t kNetName = 30;
constexpr int32_t kPinName = 0;
constexpr int32_t kPinComponent = 16;

const char kDisplayNameMark[] = "ExpeditionPCBApplication";
const char kConnectCommand[] = "Setup->Cross Probe->Connect";

// The index counts from 1, as in the callers: they read items 1 to the count, and item 1 when they
// need only the first.
qeDispatchDriver Item(const qeDispatchDriver& collection, int32_t index) {
  return collection.GetObject(kItem, {plat::AutoValue(index)});
}

}  // namespace

// The walk's callback attaches each candidate to app and accepts the one whose GUI reports window
// as its main window. On false, app may still hold a candidate that did not match, so both callers
// use app and doc only after true.
bool qeAutomationCrossProbeChannels::ConnectXpedition(plat::WindowHandle window, qeDispatchDriver& app,
                                                      qeDispatchDriver& doc) {
  const bool found = crossprobe::WalkRunningObjects(
      kDisplayNameMark, qeXpedition::kIidApplication, [&](plat::AutoObject* object) {
        app.AttachDispatch(object);
        const qeDispatchDriver gui = app.GetObject(kAppGui);
        // A candidate without a GUI object is refused before its window is asked for.
        return !gui.IsEmpty() && static_cast<plat::WindowHandle>(gui.GetInt(kGuiMainWindow)) == window;
      });
  if (!found) return false;
  // A matching instance without an active document also fails, which spares the callers a test of
  // doc.
  doc = app.GetObject(kAppActiveDocument);
  return !doc.IsEmpty();
}

// The process window is taken as the main window itself, unlike in ReadXpeditionList, which first
// climbs from it. The selection is made by a generated script file, so the order is connect,
// build, write, run, and a failure before the run leaves Xpedition untouched.
void qeAutomationCrossProbeChannels::ProbeXpedition(const qeContainerVector<int>& kinds,
                                                    const qeContainerVector<qeString>& texts, uint8_t fit,
                                                    uint8_t move, uint8_t cancelMove, qeProcess& process) {
  Guard("the Xpedition probe", [&] {
    // The two lists are parallel, entry i of kinds describing entry i of texts, so unequal lengths
    // cannot be paired and are refused.
    if (kinds.GetCount() != texts.GetCount()) return false;
    qeDispatchDriver app, doc;
    if (!ConnectXpedition(process.GetWindow(), app, doc)) return false;
    const std::string path = ScriptPath(kXpeditionScriptName);
    if (path.empty()) return false;
    qeXpeditionScriptOptions options;
    options.fit = fit != 0;
    options.move = move != 0;
    options.cancelMove = cancelMove != 0;
    // m_developer may be unset, so it is tested before it is called; unset means the script is not
    // kept.
    options.keepScript = m_developer && m_developer();
    std::string script;
    if (!qeXpeditionProbeScript(kinds, texts, options, path, &script)) return false;
    // The file has to be on disk before the run call, which passes only its path and not the
    // script text.
    if (!qePowerPCB::WriteToolFile(path, script)) {
      qeCrossProbeLog("cross-probe: " + path + " could not be written; nothing is sent to Xpedition");
      return false;
    }
    app.CallMethod(kAppRunScript, {plat::AutoValue(path), plat::AutoValue(true)});
    // Xpedition's own cross-probe connection is switched once more after the
    // script, whatever its state.
    const qeDispatchDriver gui = app.GetObject(kAppGui);
    if (!gui.IsEmpty()) gui.CallMethod(kGuiMenuCommand, {plat::AutoValue(kConnectCommand), plat::AutoValue(true)});
    return true;
  });
}

// Appends to both lists in step and clears neither, so the caller passes them in empty. True means
// the selection was read, not that something was selected: with no component, net or pin the lists
// hold a single PROBE_NONE entry.
bool qeAutomationCrossProbeChannels::ReadXpeditionList(qeProcess& process, qeContainerVector<int>& kinds,
                                                       qeContainerVector<qeString>& texts) {
  return Guard("the Xpedition read-back", [&] {
    if (process.GetWindow() == 0) return false;
    // Here the process window lies below the main window, so the main window is looked up through
    // its parents before ConnectXpedition can compare it.
    const plat::WindowHandle main = crossprobe::ParentAbove(process.GetWindow(), kXpeditionLevels);
    if (main == 0) return false;
    qeDispatchDriver app, doc;
    if (!ConnectXpedition(main, app, doc)) return false;
    const qeDispatchDriver comps = doc.GetObject(
        kDocComponents, {plat::AutoValue(int32_t{1}), plat::AutoValue(int32_t{-1}), plat::AutoValue(int32_t{4}),
                         plat::AutoValue("*")});
    const qeDispatchDriver nets = doc.GetObject(kDocNets, {plat::AutoValue(int32_t{1}), plat::AutoValue(int32_t{0})});
    const qeDispatchDriver pins = doc.GetObject(kDocPins, {plat::AutoValue(int32_t{1})});
    const int32_t compCount = crossprobe::BoundedCount(comps, kCount);
    const int32_t netCount = crossprobe::BoundedCount(nets, kCount);
    const int32_t pinCount = crossprobe::BoundedCount(pins, kCount);
    int32_t skipped = 0;
    std::string text;
    // Components win over nets and pins. If every one of them is unreadable the lists stay empty,
    // because the net and pin branch depends on the count and not on what was added.
    if (compCount > 0) {
      for (int32_t i = 1; i <= compCount; ++i) {
        const qeDispatchDriver comp = Item(comps, i);
        if (comp.IsEmpty() || !crossprobe::BoundedText(comp.GetProperty(kCompRefDes), &text, &skipped)) continue;
        kinds.Add(PROBE_COMPONENT);
        texts.Add(qeString(text.c_str()));
      }
    } else {
      int kind = PROBE_NONE;
      // Only the first net counts, and a net that cannot be read does not fall back to the pins:
      // the kind then stays PROBE_NONE.
      if (netCount > 0) {
        const qeDispatchDriver net = Item(nets, 1);
        if (!net.IsEmpty() && crossprobe::BoundedText(net.GetProperty(kNetName), &text, &skipped)) kind = PROBE_NET;
      } else if (pinCount > 0) {
        const qeDispatchDriver pin = Item(pins, 1);
        const qeDispatchDriver comp = pin.IsEmpty() ? qeDispatchDriver() : pin.GetObject(kPinComponent);
        std::string ref, name;
        if (!comp.IsEmpty() && crossprobe::BoundedText(comp.GetProperty(kCompRefDes), &ref, &skipped) &&
            crossprobe::BoundedText(pin.GetProperty(kPinName), &name, &skipped)) {
          kind = PROBE_PIN;
          // A pin is named by its component and itself: designator U1 and pin 3 give U1.3. Both
          // parts must be readable, otherwise no pin is reported.
          text = ref + "." + name;
        }
      }
      kinds.Add(kind);
      // The kind decides the text, so a name that was refused is not passed on beside PROBE_NONE.
      texts.Add(kind == PROBE_NONE ? qeString() : qeString(text.c_str()));
    }
    if (skipped > 0)
      qeCrossProbeLog("cross-probe: " + std::to_string(skipped) + " Xpedition names longer than " +
                      std::to_string(kMaxText) + " bytes are skipped");
    return true;
  });
}

void qeAutomationCrossProbeChannels::ReadXpeditionSelection(qeProcess& process, bool fit) {
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  // Apply runs only after a complete read, so a failed connection leaves the viewer's selection
  // alone.
  if (ReadXpeditionList(process, kinds, texts)) Apply(kinds, texts, fit);
}

}  // namespace qeLibrary
