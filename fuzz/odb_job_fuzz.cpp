// Fuzz harness of an ODB++ job's step files read into a whole board: the
// components files, the layers' features and the EDA data that ties them
// into components, pins, vias and nets, with the free features placed last.
//
// The first byte picks the job version (bit 0: 8, else 7); the rest holds
// the files separated by NUL bytes, in this order: top components, bottom
// components, top features, bottom features, drill features, EDA data. The
// matrix is fixed: comp_+_top, sst, smt, top, in1, bottom, comp_+_bot and a
// drill from top to bottom. The job is written fresh per input into a
// private folder that is removed afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

std::string Block(int row, const char* name, const char* type, const char* extra = "") {
  return "LAYER {\nROW=" + std::to_string(row) + "\nCONTEXT=BOARD\nTYPE=" + type + "\nNAME=" + name +
         "\nPOLARITY=POSITIVE\n" + extra + "}\n";
}

std::vector<std::string> Pieces(const std::string& bytes) {
  std::vector<std::string> out(1);
  for (char c : bytes) {
    if (c == '\0') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qeFuzz::Quiet();
  if (size < 1) return 0;
  const bool eight = (data[0] & 1) != 0;
  const std::vector<std::string> pieces = Pieces(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "odbjobfuzz");
  if (folder.empty()) return 0;
  const std::string job = folder + "/job";
  const std::string step = job + "/steps/pcb";
  const char* names[] = {"comp_+_top", "comp_+_bot", "top", "bottom", "drill"};
  plat::MakeFolder(job + "/misc", true);
  plat::MakeFolder(job + "/matrix", true);
  plat::MakeFolder(step + "/eda", true);
  for (const char* name : names) plat::MakeFolder(step + "/layers/" + name, true);
  plat::WriteWholeFile(job + "/misc/info", eight ? "UNITS=INCH\nODB_VERSION_MAJOR=8\n" : "UNITS=INCH\n");
  plat::WriteWholeFile(job + "/matrix/matrix", "STEP {\nCOL=1\nNAME=pcb\n}\n" + Block(1, "comp_+_top", "COMPONENT") +
                                                   Block(2, "sst", "SILK_SCREEN") + Block(3, "smt", "SOLDER_MASK") +
                                                   Block(4, "top", "SIGNAL") + Block(5, "in1", "POWER_GROUND") +
                                                   Block(6, "bottom", "SIGNAL") + Block(7, "comp_+_bot", "COMPONENT") +
                                                   Block(8, "drill", "DRILL", "START_NAME=top\nEND_NAME=bottom\n"));
  plat::WriteWholeFile(step + "/profile", "");
  const std::string files[] = {"/layers/comp_+_top/components", "/layers/comp_+_bot/components", "/layers/top/features",
                               "/layers/bottom/features",       "/layers/drill/features",        "/eda/data"};
  for (size_t i = 0; i < 6 && i < pieces.size(); ++i) plat::WriteWholeFile(step + files[i], pieces[i]);
  {
    qeManagedBoard document;
    try {
      qePcbParserODBView reader{qeFile(job.c_str())};
      reader.Parse(&document.board);
    } catch (uint32_t) {
    }
  }
  plat::RemoveTree(folder);
  return 0;
}
