// Fuzz harness of the ODB++ reader: the ".Z" decoder, the ".tgz" extractor,
// the whole reader on an archive, and the reader on a job folder whose info,
// matrix, profile and an outline record come from the input.
//
// The first byte picks the target (0 ".Z" data, 1 archive extraction, 2 the
// reader on an archive, 3 the reader on a job folder: info, matrix, profile
// and an EDA outline record separated by NUL bytes); the rest is its input.
// The seeds in fuzz/corpus/odb/ are named after their target. Everything is
// made fresh per input in a private folder that is removed afterwards.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/manufacturing/qeOdbUnpack.h"
#include "formats/manufacturing/qePcbParserODB.h"
#include "fuzz/odb_support.h"
#include "model/qePcbGraphicShape.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

void RunOutline(const std::string& text) {
  qePcbParserODB reader{qeFile("/nonexistent/job")};
  qeContainerLinear<qeString> lines;
  size_t start = 0;
  std::string first;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      const std::string line = text.substr(start, i - start);
      if (start == 0) first = line;
      else lines.AddTail(qeString(line.c_str()));
      start = i + 1;
    }
  }
  reader.SplitLine(first.c_str(), " ");
  qePcbShape shape;
  reader.ReadOutline(&shape, lines.GetIterator(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qeFuzz::Quiet();
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int target = data[0] % 4;
  if (target == 0) {
    std::string out, reason;
    qeOdbDecompressZ(bytes, out, reason, 1 << 22);
    return 0;
  }
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "odbfuzz");
  if (folder.empty()) return 0;
  if (target == 1) {
    plat::WriteWholeFile(folder + "/in.tgz", bytes);
    plat::MakeFolder(folder + "/out");
    stOdbUnpackResult result;
    qeOdbExtractTgz(folder + "/in.tgz", folder + "/out", result, qeFuzz::OdbLimits());
  } else if (target == 2) {
    plat::WriteWholeFile(folder + "/job.tgz", bytes);
    qeFuzz::ReadOdbJob(folder + "/job.tgz");
  } else {
    const std::vector<std::string> pieces = qeFuzz::Pieces(data + 1, size - 1);
    const char* files[] = {"misc/info", "matrix/matrix", "steps/pcb/profile"};
    plat::MakeFolder(folder + "/job/misc");
    plat::MakeFolder(folder + "/job/matrix");
    plat::MakeFolder(folder + "/job/steps/pcb");
    for (size_t i = 0; i < 3 && i < pieces.size(); ++i) plat::WriteWholeFile(folder + "/job/" + files[i], pieces[i]);
    qeFuzz::ReadOdbJob(folder + "/job");
    if (pieces.size() > 3) RunOutline(pieces[3]);
  }
  plat::RemoveTree(folder);
  return 0;
}
