// The name of a design another program holds open (PADS Layout's design
// base name) becomes a folder and a file name of an import: whatever the
// bytes, the reduced name is one plain name and the import folder made for
// it lies directly inside the import folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "integration/automation/qePowerPCB.h"
#include "integration/runningapps/qeRunningAppImport.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

std::string g_base;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  const char* dir = std::getenv("TMPDIR");
  g_base = std::string(dir && *dir ? dir : "/tmp") + "/norvane-fuzz-import-" + std::to_string(::getpid());
  ::mkdir(g_base.c_str(), 0700);
  qePowerPCB::SetWorkBaseSource([] { return g_base; });
  std::atexit([] { plat::RemoveTree(g_base); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The name arrives as a C text: it ends at the first NUL.
  const std::string name(reinterpret_cast<const char*>(data), size);
  const qeString input(name.c_str());
  const std::string plain = static_cast<const char*>(qeRunningAppImport::PlainFileName(input));
  if (plain.empty() || plain == "." || plain == ".." || plain.find('/') != std::string::npos ||
      plain.find('\\') != std::string::npos || plain.find("..") != std::string::npos)
    std::abort();
  for (char c : plain)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();

  qeString made;
  qeRunningAppImport::MakeImportFolder(made, input);
  const std::string folder = static_cast<const char*>(made);
  const std::string import = g_base + "/import/";
  if (folder.compare(0, import.size(), import) != 0) std::abort();
  const std::string leaf = folder.substr(import.size());
  if (!leaf.empty() && (leaf.back() != '/' || leaf.find('/') != leaf.size() - 1)) std::abort();
  if (!leaf.empty()) plat::RemoveTree(folder);
  return 0;
}
