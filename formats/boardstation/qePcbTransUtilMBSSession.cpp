// The exchange with a running BoardStation session: a command file written
// into the design folder, a command typed into the session's window, then
// waits for the geometry file and the variants file that marks its end.
// Every wait runs on the platform clock.
#include <cstdio>
#include <string_view>

#include "formats/boardstation/qePcbTransUtilMBS.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"
#include "foundation/qeProcess.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace qeLibrary {
namespace {

constexpr uint16_t kRequestResource = 11104;
constexpr const char* kVariantsHeader = "# PCB_DA VARIANTS FILE FORMAT 1.1";

void Sleep(int64_t ms) { plat::GetClock().SleepMs(ms); }

bool CanOpenReadWrite(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

std::string FirstLine(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::string();
  char buffer[256];
  const size_t n = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  std::string_view text(buffer, n);
  const size_t end = text.find_first_of("\r\n");
  return std::string(end == std::string_view::npos ? text : text.substr(0, end));
}

}  // namespace

std::string qePcbTransUtilMBS::ExchangePath(const char* name) const { return designFolder + "/" + name; }

void qePcbTransUtilMBS::SetSession(qeProcess* process) {
  session = process;
  designFolder.clear();
  if (process == nullptr) return;
  const std::string title = static_cast<const char*>(process->GetTitle());
  const std::string folder = title.size() > 9 ? title.substr(9) : std::string();
  // The title is another program's text: only an existing absolute folder
  // is taken as the design folder.
  if (!folder.empty() && folder[0] == '/' && plat::IsFolder(folder)) designFolder = folder;
}

bool qePcbTransUtilMBS::RequestGeometry(qeFile& folder) {
  // A closed session window leaves nothing to ask.
  if (session == nullptr || !plat::IsWindow(session->GetWindow())) return false;
  if (designFolder.empty()) return false;
  plat::DeleteFile(ExchangePath("pcb/geoms_ascii"));
  plat::DeleteFile(ExchangePath("pcb/geoms_ascii.qeo"));
  const std::string request = ExchangePath("norvane.ipc");
  const std::string lock = ExchangePath("norvane.ipc.lck");
  const bool locked = plat::PathExists(lock);
  plat::DeleteFile(request);
  bool written = false;
  for (int attempt = 0; attempt < 10 && !written; ++attempt) {
    std::string_view bytes;
    if (plat::FindResource(kRequestResource, "FILE", bytes))
      written = plat::WriteWholeFile(request, std::string(bytes));
    if (!written) Sleep(50);
  }
  if (!written) return false;
  folder.SetPath(designFolder.c_str());
  if (locked) plat::DeleteFile(lock);
  const bool ok = SendIpcRequest() && WaitForGeometry();
  plat::DeleteFile(request);
  plat::DeleteFile(lock);
  return ok;
}

bool qePcbTransUtilMBS::SendIpcRequest() {
  const std::string geometry = ExchangePath("pcb/geoms_ascii");
  for (int round = 1; round <= 5; ++round) {
    qeMsgReport(QE_LEVEL_INFO, "QEMSG_PCBUTILBS_IPCCHECK_D", round);
    for (int i = 0; i < 20; ++i) {
      Sleep(100);
      if (plat::PathExists(geometry)) {
        qeMsgReport(QE_LEVEL_INFO, "QEMSG_PCBUTILBS_IPCDONE");
        return true;
      }
    }
    if (session == nullptr || !plat::IsWindow(session->GetWindow())) break;
    plat::BringWindowToTop(session->GetWindow());
    session->SendKeys("setipp norvane.ipc");
    Sleep(3000);
  }
  qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBUTILBS_IPCERROR");
  return false;
}

bool qePcbTransUtilMBS::WaitForGeometry() {
  const std::string geometry = ExchangePath("pcb/geoms_ascii");
  const std::string variants = ExchangePath("pcb/geoms_ascii.qeo");
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_PCBUTILBS_GEOMWAIT");
  const int64_t start = plat::GetClock().NowMs();
  for (;;) {
    if (plat::PathExists(geometry) && plat::PathExists(variants) && CanOpenReadWrite(geometry) &&
        CanOpenReadWrite(variants) && FirstLine(variants).compare(0, 33, kVariantsHeader) == 0)
      break;
    // A session that never finishes its export must not hold the caller
    // forever; nor does a session whose window has gone.
    if (plat::GetClock().NowMs() - start >= nGeometryTimeoutMs ||
        (session != nullptr && !plat::IsWindow(session->GetWindow()))) {
      qeMsgReport(QE_LEVEL_ERROR, "QEMSG_PCBUTILBS_GEOMFAIL");
      return false;
    }
    Sleep(500);
  }
  plat::DeleteFile(variants);
  qeMsgReport(QE_LEVEL_INFO, "QEMSG_PCBUTILBS_GEOMDONE");
  return true;
}

}  // namespace qeLibrary
