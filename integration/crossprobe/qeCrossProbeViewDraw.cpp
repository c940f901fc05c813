// The ViewDraw/DxDesigner channel. Forward: a script that finds the probed
// component, net or pin, opens its sheet and selects it, run by the tool.
// Reverse: the components, nets and pins selected in the tool's active
// view. Both reach the instance whose project the main window's title names.
#include <string>

#include "foundation/qeProcess.h"
#include "integration/automation/qeDxDesigner.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/automation/qeVbsText.h"
#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "integration/crossprobe/qeCrossProbeAutomation.h"
#include "integration/crossprobe/qeCrossProbeScripts.h"
#include "integration/runningapps/qeViewDrawTitle.h"

namespace qeLibrary {

namespace {

// Application.
constexpr int32_t kAppActiveView = 207;
constexpr int32_t kAppActiveDocument = 228;
constexpr int32_t kAppRunCommand = 29;
// Document.
constexpr int32_t kDocProjectPath = 3;
// View, block.
constexpr int32_t kViewQuery = 2;
constexpr int32_t kViewBlock = 8;
constexpr int32_t kBlockDeselectAll = 14;
// Collection.
constexpr int32_t kCount = 1;
constexpr int32_t kItem = 4;
// Component, net, pin.
constexpr int32_t kCompRefDes = 8;
constexpr int32_t kNetName = 33;
constexpr int32_t kPinComponent = 15;
constexpr int32_t kPinNumber = 5;
// Object types of a view query.
constexpr int32_t kQueryComponents = 128, kQueryNets = 32, kQueryPins = 4096;

const char kDisplayNameMark[] = "Application";

qeFile ProjectFile(const qeString& title) {
  return qeFile(GetViewDrawProjectPath(title, nullptr));
}

}  // namespace

// Offers each running instance to the lambda, which answers true for the one to keep. `app` and
// `doc` are overwritten for each instance tried, so they mean something only when the result is
// true.
bool qeAutomationCrossProbeChannels::ConnectViewDraw(const qeFile& project, qeDispatchDriver& app,
                                                     qeDispatchDriver& doc, bool acceptAny) {
  // With `acceptAny` the project may be empty or missing, because its path is then not compared.
  if (!acceptAny && !project.Exists()) return false;
  const std::string wanted(project.GetPath());
  return crossprobe::WalkRunningObjects(kDisplayNameMark, qeDxDesigner::kIidApplication,
                                        [&](plat::AutoObject* object) {
                                          app.AttachDispatch(object);
                                          doc = qeDriverFromValue(app.CallMethod(kAppActiveDocument));
                                          // An instance without an active document is turned down
                                          // even with `acceptAny`, since there would be nothing to
                                          // probe in it.
                                          if (doc.IsEmpty()) return false;
                                          const std::string path = doc.CallMethod(kDocProjectPath).AsText();
                                          return acceptAny || path == wanted;
                                        });
}

void qeAutomationCrossProbeChannels::ProbeViewDraw(int32_t kind, const qeString& text, uint8_t fit,
                                                   qeProcess& process) {
  Guard("the ViewDraw probe", [&] {
    // A long title may have lost the end of its path: then any instance
    // with a design will do.
    bool acceptAny = process.GetTitle().GetLength() >= kViewDrawLongTitle;
    const qeFile project = ProjectFile(process.GetTitle());
    // There are three outcomes. A title that yields an existing project demands an exact path
    // match, however long the title is; a long title without one accepts any instance with a
    // document; a shorter title without one ends the probe.
    if (!project.GetPath().IsEmpty() && project.Exists())
      acceptAny = false;
    else if (!acceptAny)
      return false;
    qeDispatchDriver app, doc;
    if (!ConnectViewDraw(project, app, doc, acceptAny)) return false;

    // Clearing needs no script and goes straight through automation. The script builder would
    // refuse PROBE_NONE, so this has to be handled before it is called.
    if (kind == PROBE_NONE || text.IsEmpty()) {
      const qeDispatchDriver view = app.GetObject(kAppActiveView);
      // Without an open view there is nothing to clear, which counts as success.
      if (view.IsEmpty()) return true;
      const qeDispatchDriver block = qeDriverFromValue(view.CallMethod(kViewBlock));
      if (!block.IsEmpty()) block.CallMethod(kBlockDeselectAll);
      return true;
    }
    const std::string path = ScriptPath(kViewDrawScriptName);
    if (path.empty()) return false;
    std::string script, quotedPath;
    // The script is built completely before the file is written, so a refused name neither leaves
    // a file nor starts anything in the tool.
    if (!qeViewDrawProbeScript(kind, std::string(static_cast<const char*>(text)), fit != 0, path, &script))
      return false;
    // The script path checked as a literal above; ViewDraw's command line
    // takes it quoted by the same rule.
    if (!qeVbsLiteral(path, &quotedPath)) return false;
    // A failed write must stop here, or the command below could run an older file of the same
    // name.
    if (!qePowerPCB::WriteToolFile(path, script)) {
      qeCrossProbeLog("cross-probe: " + path + " could not be written; nothing is sent to ViewDraw");
      return false;
    }
    // For a path D:\tmp\cp2viewdraw.vbs the command reads run "D:\tmp\cp2viewdraw.vbs". No
    // clean-up follows, because the script deletes its own file when it runs.
    app.CallMethod(kAppRunCommand, {plat::AutoValue("run \"" + quotedPath + "\"")});
    return true;
  });
}

// Appends the whole selection in the order components, nets, pins. The checks that return false
// all stand before the first Add, so such a failure leaves the caller's lists unchanged.
bool qeAutomationCrossProbeChannels::ReadViewDrawList(qeProcess& process, qeContainerVector<int>& kinds,
                                                      qeContainerVector<qeString>& texts) {
  return Guard("the ViewDraw read-back", [&] {
    if (process.GetWindow() == 0) return false;
    const plat::WindowHandle main = crossprobe::ParentAbove(process.GetWindow(), kViewDrawLevels);
    if (main == 0) return false;
    // The project is read from the main window's title, so the process must be attached to that
    // window before GetTitle is called. The caller's `process` stays attached to it.
    process.AttachWindow(main);
    const qeFile project = ProjectFile(process.GetTitle());
    // Unlike the forward probe, this makes no exception for long titles: a selection from some
    // other project would be wrong to show, so an unresolved title ends the read.
    if (project.GetPath().IsEmpty() || !project.Exists()) return false;
    qeDispatchDriver app, doc;
    if (!ConnectViewDraw(project, app, doc, false)) return false;
    const qeDispatchDriver view = app.GetObject(kAppActiveView);
    if (view.IsEmpty()) return false;
    qeDispatchDriver collections[3];
    // The order here fixes which collection is which: the references below take index 1 for pins
    // and index 2 for nets.
    const int32_t types[3] = {kQueryComponents, kQueryPins, kQueryNets};
    for (int i = 0; i < 3; ++i) {
      collections[i] = qeDriverFromValue(view.CallMethod(kViewQuery, {plat::AutoValue(types[i]), plat::AutoValue(int32_t{1})}));
      // One missing collection fails the whole read, so a partial selection is not passed off as
      // the complete one.
      if (collections[i].IsEmpty()) return false;
    }
    const qeDispatchDriver& comps = collections[0];
    const qeDispatchDriver& pins = collections[1];
    const qeDispatchDriver& nets = collections[2];
    const int32_t compCount = crossprobe::BoundedCount(comps, kCount);
    const int32_t pinCount = crossprobe::BoundedCount(pins, kCount);
    const int32_t netCount = crossprobe::BoundedCount(nets, kCount);
    int32_t skipped = 0;
    std::string text;
    // The tool's collections are numbered from 1, so the loops run up to and including the count.
    for (int32_t i = 1; i <= compCount; ++i) {
      const qeDispatchDriver comp = qeDriverFromValue(comps.CallMethod(kItem, {plat::AutoValue(i)}));
      // An item that cannot be read or named is left out, and the rest of the selection still
      // goes.
      if (comp.IsEmpty() || !crossprobe::BoundedText(comp.GetProperty(kCompRefDes), &text, &skipped)) continue;
      kinds.Add(PROBE_COMPONENT);
      texts.Add(qeString(text.c_str()));
    }
    for (int32_t j = 1; j <= netCount; ++j) {
      const qeDispatchDriver net = qeDriverFromValue(nets.CallMethod(kItem, {plat::AutoValue(j)}));
      if (net.IsEmpty() || !crossprobe::BoundedText(net.GetProperty(kNetName), &text, &skipped)) continue;
      kinds.Add(PROBE_NET);
      texts.Add(qeString(text.c_str()));
    }
    for (int32_t n = 1; n <= pinCount; ++n) {
      const qeDispatchDriver pin = qeDriverFromValue(pins.CallMethod(kItem, {plat::AutoValue(n)}));
      if (pin.IsEmpty()) continue;
      // The pin supplies only its number; the reference designator comes from its component. "U1"
      // and "3" are joined to "U1.3", the same form the forward probe splits at the dot.
      const qeDispatchDriver comp = pin.GetObject(kPinComponent);
      std::string ref, number;
      if (comp.IsEmpty() || !crossprobe::BoundedText(comp.GetProperty(kCompRefDes), &ref, &skipped) ||
          !crossprobe::BoundedText(pin.GetProperty(kPinNumber), &number, &skipped))
        continue;
      kinds.Add(PROBE_PIN);
      texts.Add(qeString((ref + "." + number).c_str()));
    }
    if (skipped > 0)
      qeCrossProbeLog("cross-probe: " + std::to_string(skipped) + " ViewDraw names longer than " +
                      std::to_string(kMaxText) + " bytes are skipped");
    // Tests the tool's counts, not the lists: PROBE_NONE means that nothing was selected, while a
    // selection whose names were all left out returns true with nothing added.
    if (compCount == 0 && pinCount == 0 && netCount == 0) {
      kinds.Add(PROBE_NONE);
      texts.Add(qeString());
    }
    return true;
  });
}

void qeAutomationCrossProbeChannels::ReadViewDrawSelection(qeProcess& process, bool fit) {
  qeContainerVector<int> kinds;
  qeContainerVector<qeString> texts;
  // Apply is reached only after a successful read, and an empty selection gets there as a single
  // PROBE_NONE entry.
  if (ReadViewDrawList(process, kinds, texts)) Apply(kinds, texts, fit);
}

}  // namespace qeLibrary
