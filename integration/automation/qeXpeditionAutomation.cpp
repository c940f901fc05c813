#include "integration/automation/qeXpeditionAutomation.h"

#include <string>

#include "foundation/qeMsg.h"
#include "formats/qea/qePcbParserMXE.h"
#include "integration/automation/qeXpedition.h"
#include "view/qeDesignReaders.h"

namespace qeLibrary {

namespace {

// The route's view of one Xpedition instance; owns its wrapper.
class AutomationApp : public qeXpeditionApp {
 public:
  explicit AutomationApp(std::unique_ptr<qeXpedition> wrapper) : m_wrapper(std::move(wrapper)) {}

  qeString GetDocumentPath() override { return m_wrapper->GetDocumentPath(); }

  bool RunScript(const qeString& scriptPath) override {
    try {
      return m_wrapper->RunScript(scriptPath);
    } catch (const plat::AutomationException& error) {
      // The script reports its own failures in its status file; a call that
      // fails leaves no exchange file, which the route reports.
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_COMMON_INFORMATION_S", error.what());
      return false;
    }
  }

  plat::WindowHandle GetGuiHandle() override {
    return static_cast<plat::WindowHandle>(static_cast<uint32_t>(m_wrapper->GetMainWindow()));
  }

  void Quit() override { m_wrapper->QuitApp(); }

 private:
  std::unique_ptr<qeXpedition> m_wrapper;
};

// The server process the host started for the route.
class AutomationProcess : public qeXpeditionProcess {
 public:
  explicit AutomationProcess(int32_t processId) : m_processId(processId) {}
  bool GetExitCode(uint32_t* code) override {
    return plat::GetAutomationHost().GetServerExitCode(m_processId, code);
  }
  bool Terminate(uint32_t exitCode) override {
    return plat::GetAutomationHost().TerminateServer(m_processId, exitCode);
  }

 private:
  int32_t m_processId;
};

}  // namespace

std::vector<std::unique_ptr<qeXpeditionApp>> qeXpeditionAutomationServer::FindRunning() {
  qeContainerVector<qeXpedition*> found;
  qeXpedition::OpenApp(found);
  std::vector<std::unique_ptr<qeXpeditionApp>> apps;
  for (int32_t i = 0; i < found.GetCount(); ++i)
    apps.push_back(std::make_unique<AutomationApp>(std::unique_ptr<qeXpedition>(found.GetAt(i))));
  return apps;
}

std::unique_ptr<qeXpeditionApp> qeXpeditionAutomationServer::Start(bool visible,
                                                                   std::unique_ptr<qeXpeditionProcess>* process) {
  auto wrapper = std::make_unique<qeXpedition>();
  if (!wrapper->CreateApp(visible)) return nullptr;
  if (process != nullptr && wrapper->GetServerProcessId() != 0)
    *process = std::make_unique<AutomationProcess>(wrapper->GetServerProcessId());
  return std::make_unique<AutomationApp>(std::move(wrapper));
}

void qeRegisterXpeditionReader() {
  qeRegisterDesignReader(0x30000, [](const stReaderInput& input) -> std::unique_ptr<qePcbParser> {
    // One server per reader: the reader runs on a loading thread of its own.
    struct Reader : qePcbParserMXE {
      explicit Reader(const qeFile& file) : qePcbParserMXE(file) { SetXpeditionServer(&server); }
      qeXpeditionAutomationServer server;
    };
    return std::make_unique<Reader>(*input.file);
  });
}

}  // namespace qeLibrary
