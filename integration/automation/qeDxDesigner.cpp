/*
 * Drives DxDesigner through two drivers, one for the application and one for the document fetched
 * from it. CreateApp and GetActiveApp fill only the application; AttachApp also fetches the
 * document, which GetDocumentPath depends on. OpenApp walks the table of running objects, keeps
 * the entries that answer the application interface and passes each to AttachApp in a new wrapper.
 * A failure on one entry is logged and the walk goes on.
 */
#include "integration/automation/qeDxDesigner.h"

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"

namespace qeLibrary {

namespace {

// Application.
constexpr int32_t kAppVisible = 204;
constexpr int32_t kAppSaver = 208;  // the object whose method 12 saves
constexpr int32_t kAppQuit = 226;
constexpr int32_t kAppDocument = 228;
// Document.
constexpr int32_t kDocPath = 3;
// The saving object.
constexpr int32_t kSaverSave = 12;

// The scan's diagnostic lines: the step and the failing code as a signed
// decimal.
void LogScanFailure(const char* step, plat::AutoResult code) {
  char text[96];
  // snprintf cuts a longer line to fit the buffer and still ends it with a NUL.
  std::snprintf(text, sizeof text, "OpenApp - %s %d", step, static_cast<int>(code));
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_INFORMATION_S", text);
}

}  // namespace

qeDxDesigner::qeDxDesigner() = default;

qeDxDesigner::~qeDxDesigner() {
  // The document goes first, while the application it was obtained from is still held.
  m_doc.ReleaseDispatch();
  m_app.ReleaseDispatch();
}

bool qeDxDesigner::CreateApp() { return CreateApp(true); }

bool qeDxDesigner::GetActiveApp() {
  return RunningInto(kProgId, m_app);
}

bool qeDxDesigner::AttachApp(plat::AutoObject* application) {
  if (application == nullptr) return false;
  // From here the reference belongs to m_app, even when the function later returns false or
  // raises, so the caller must not release it.
  m_app.AttachDispatch(application);
  m_doc = qeDriverFromValue(m_app.CallMethod(kAppDocument));
  if (m_doc.IsEmpty()) return false;
  m_attached = true;
  return true;
}

bool qeDxDesigner::OpenDesign(const char*) { return false; }

plat::AutoObject* qeDxDesigner::DetachApp() { return m_app.DetachDispatch(); }

void qeDxDesigner::SaveDocument() {
  qeDispatchDriver saver;
  try {
    saver = m_app.GetObject(kAppSaver);
  } catch (const plat::AutomationException&) {
    // Only a failure to reach the saving object is swallowed. One raised by the save call below
    // goes on to the caller, and an empty saver makes that call do nothing.
    return;
  }
  saver.CallMethod(kSaverSave);
}

void qeDxDesigner::SaveDocumentAs(const qeString&) {}

void qeDxDesigner::QuitApp() {
  m_app.CallMethod(kAppQuit);
  m_attached = false;
}

qeString qeDxDesigner::GetDocumentPath() {
  if (m_doc.IsEmpty()) return qeString();
  return qeString(m_doc.CallMethod(kDocPath).AsText().c_str());
}

bool qeDxDesigner::CreateApp(bool visible) {
  return StartInto(kProgId, m_app, kAppVisible, visible);
}

int qeDxDesigner::OpenApp(qeContainerVector<qeDxDesigner*>& list) {
  plat::AutomationHost& host = plat::GetAutomationHost();
  plat::AutoResult code = host.OpenRunningTable();
  if (!plat::AutoSucceeded(code)) {
    LogScanFailure("Getting ROT Failed", code);
    return 0;
  }
  std::vector<plat::RunningEntry> entries;
  code = host.EnumerateRunning(&entries);
  if (!plat::AutoSucceeded(code)) {
    LogScanFailure("Moniker Enumerate Failed", code);
    return 0;
  }
  int count = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The index i names the same table entry in both host calls, so entries must keep the order
    // EnumerateRunning gave them.
    code = host.CreateBindContext(i);
    if (!plat::AutoSucceeded(code)) {
      LogScanFailure("Bind Context Failed", code);
      continue;
    }
    plat::AutoObject* unknown = nullptr;
    code = host.GetRunningObject(i, &unknown);
    if (!plat::AutoSucceeded(code) || unknown == nullptr) {
      // A success code that came with a null object is logged as kAutoFail, so the line does not
      // show a success code for a failed step.
      LogScanFailure("GetObject from ROT Failed", plat::AutoSucceeded(code) ? plat::kAutoFail : code);
      continue;
    }
    plat::AutoObject* object = nullptr;
    code = unknown->QueryInterface(kIidApplication, &object);
    // Released whatever the query gave: a successful QueryInterface returns a reference of its own
    // in object.
    unknown->Release();
    // Expected for entries of other programs, so it is skipped without a log line.
    if (code == plat::kAutoNoInterface) continue;
    if (!plat::AutoSucceeded(code) || object == nullptr) {
      LogScanFailure("DxDesigner Query Fail", plat::AutoSucceeded(code) ? plat::kAutoFail : code);
      continue;
    }
    auto* wrapper = new qeDxDesigner();
    // Listed whatever the attach gives: an instance without an open
    // schematic still runs and is shown with an empty path.
    try {
      wrapper->AttachApp(object);
    } catch (const plat::AutomationException&) {
      // The wrapper keeps the application; its document stays unknown.
    }
    list.Add(wrapper);
    ++count;
  }
  return count;
}

}  // namespace qeLibrary
