/*
 * Drives Xpedition through numbered automation members, from starting or finding an instance to
 * having it run a script. A wrapper holds two drivers, one for the application and one for its
 * open document; CreateApp and GetActiveApp fill just the first, AttachApp fills both. The start
 * and attach paths ask the application whether it is ready before they go on to its GUI or
 * document. OpenApp scans the running object table and builds its wrappers through AttachApp.
 */
#include "integration/automation/qeXpedition.h"

#include <memory>
#include <string>

namespace qeLibrary {

namespace {

// Application.
constexpr int32_t kAppDocument = 2;
constexpr int32_t kAppVisible = 5;
constexpr int32_t kAppQuit = 7;
constexpr int32_t kAppGui = 12;
constexpr int32_t kAppReady = 13;  // must answer true before the document or the GUI is used
constexpr int32_t kAppHidden = 40;  // instances answering true are not listed
// Document.
constexpr int32_t kDocPath = 2;
constexpr int32_t kDocSave = 5;
// GUI object.
constexpr int32_t kGuiShown = 12;
constexpr int32_t kGuiMainWindow = 23;
constexpr int32_t kGuiCommand = 27;

const char kDisplayNameMark[] = "ExpeditionPCBApplication";

bool Ready(const qeDispatchDriver& app) { return app.CallMethod(kAppReady).AsBool(); }

}  // namespace

bool qeXpeditionRunCommand(const std::string& scriptPath, std::string* command) {
  // The path goes into Xpedition's command line as one quoted word; a quote
  // or a line break in it would end the word or the command.
  if (scriptPath.find_first_of("\"\r\n") != std::string::npos) return false;
  *command = "run \"" + scriptPath + "\"";
  return true;
}

qeXpedition::qeXpedition() = default;

qeXpedition::~qeXpedition() {
  m_doc.ReleaseDispatch();
  m_app.ReleaseDispatch();
}

bool qeXpedition::CreateApp() { return CreateApp(true); }

bool qeXpedition::GetActiveApp() {
  if (!RunningInto(kProgId, m_app)) return false;
  return Ready(m_app);
}

bool qeXpedition::AttachApp(plat::AutoObject* application) {
  if (application == nullptr) return false;
  m_app.AttachDispatch(application);
  if (!Ready(m_app)) return false;
  m_doc = m_app.GetObject(kAppDocument);
  if (m_doc.IsEmpty()) return false;
  m_attached = true;
  return true;
}

bool qeXpedition::OpenDesign(const char*) { return false; }

plat::AutoObject* qeXpedition::DetachApp() { return m_app.DetachDispatch(); }

void qeXpedition::SaveDocument() {
  // Asked for afresh, because CreateApp leaves m_doc empty. An instance that cannot give its
  // document makes this a silent no-op, while a failure of the save call itself lies outside the
  // try block and reaches the caller.
  qeDispatchDriver doc;
  try {
    doc = m_app.GetObject(kAppDocument);
  } catch (const plat::AutomationException&) {
    return;
  }
  doc.CallMethod(kDocSave);
}

void qeXpedition::SaveDocumentAs(const qeString&) {}

void qeXpedition::QuitApp() {
  m_app.CallMethod(kAppQuit);
  m_attached = false;
}

qeString qeXpedition::GetDocumentPath() {
  if (m_doc.IsEmpty()) return qeString();
  return qeString(m_doc.GetText(kDocPath).c_str());
}

bool qeXpedition::CreateApp(bool visible) {
  if (!StartInto(kProgId, m_app, kAppVisible, visible)) return false;
  // An instance that started but is not ready counts as a failure, and the wrapper must not pass
  // for attached.
  if (!Ready(m_app)) {
    m_attached = false;
    return false;
  }
  const qeDispatchDriver gui = m_app.GetObject(kAppGui);
  if (!gui.IsEmpty()) gui.SetProperty(kGuiShown, true);
  return true;
}

int32_t qeXpedition::GetMainWindow() {
  if (!Ready(m_app)) return 0;
  return m_app.GetObject(kAppGui).GetInt(kGuiMainWindow);
}

// True means that the command was handed over, not that the script succeeded. False also covers an
// instance without a GUI object.
bool qeXpedition::RunScript(const qeString& scriptPath) {
  std::string command;
  if (!qeXpeditionRunCommand(std::string(scriptPath), &command)) return false;
  const qeDispatchDriver gui = m_app.GetObject(kAppGui);
  if (gui.IsEmpty()) return false;
  gui.CallMethod(kGuiCommand, {plat::AutoValue(command)});
  return true;
}

int qeXpedition::OpenApp(qeContainerVector<qeXpedition*>& list) {
  plat::AutomationHost& host = plat::GetAutomationHost();
  std::vector<plat::RunningEntry> entries;
  if (!plat::AutoSucceeded(host.OpenRunningTable())) return 0;
  if (!plat::AutoSucceeded(host.EnumerateRunning(&entries))) return 0;
  int count = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!plat::AutoSucceeded(host.CreateBindContext(i))) continue;
    if (entries[i].displayName.find(kDisplayNameMark) == std::string::npos) continue;
    plat::AutoObject* unknown = nullptr;
    if (!plat::AutoSucceeded(host.GetRunningObject(i, &unknown)) || unknown == nullptr) continue;
    plat::AutoObject* object = nullptr;
    // The table's reference is released once the interface has been asked for, whatever the
    // answer, so no path below has to do it.
    const plat::AutoResult code = unknown->QueryInterface(kIidApplication, &object);
    unknown->Release();
    if (!plat::AutoSucceeded(code) || object == nullptr) continue;
    auto wrapper = std::make_unique<qeXpedition>();
    // An instance that fails a call while it is looked at is skipped like
    // any other entry that cannot be read.
    try {
      wrapper->AttachApp(object);
      // Each continue destroys the wrapper, so a hidden instance or one without an open design is
      // not leaked; only release() below hands a wrapper to the list.
      if (!wrapper->IsAttached() || wrapper->m_app.IsEmpty() || wrapper->m_app.GetBool(kAppHidden)) continue;
    } catch (const plat::AutomationException&) {
      continue;
    }
    list.Add(wrapper.release());
    ++count;
  }
  return count;
}

}  // namespace qeLibrary
