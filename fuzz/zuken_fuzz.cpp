// The Zuken keyword-file reader: tokenizing and binding of header, layers,
// kind layers, pads, padstacks and parameters, with every post-read step.
//
// The input is written as the three keyword files of one design (ftf, pcf
// and prf alike); each file's tree starts at the list named after its role,
// so one input that holds "(pcf ...)" and "(ftf ...)" lists feeds all
// binders.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/zuken/qePcbParserZKN.h"
#include "foundation/qeMsg.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

// One folder per process, made once and removed when the process ends.
const std::string& Folder() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    std::string made = std::string(dir && *dir ? dir : "/tmp") + "/norvane-fuzz-zuken-" + std::to_string(::getpid());
    plat::MakeFolder(made, true);
    return made;
  }();
  // Registered after the path is made, so it runs before the path is gone.
  static const bool removed = std::atexit([] { plat::RemoveTree(Folder()); }) == 0;
  (void)removed;
  return path;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeMsgSetMask(0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qeMsgSetMask(0);
  const std::string folder = Folder();
  for (const char* ext : {".ftf", ".pcf", ".prf"}) WriteFile(folder + "/design" + ext, data, size);
  qeManagedBoard document;
  try {
    qePcbParserZKN reader{qeFile((folder + "/design.pcf").c_str())};
    reader.Parse(&document.board);
  } catch (uint32_t) {
    // a reported failure: the board keeps what was read and is freed cleanly
  }
  return 0;
}
