// Fuzz harness of the Gerber import as a user's file list reaches it: the
// input is cut at NUL bytes into up to six files, written into a private
// folder and read by Parse with the default vertex budget: each file sorted
// by its contents into RS-274X or Excellon (or skipped), every Gerber file on
// a layer of its own, then the drill files, then the objects connected
// across the layers. Then the same files read as a picture is drawn from
// them (boardpng), without connecting the objects. The folder is removed
// afterwards.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-gbr-");
  if (folder.empty()) return 0;
  const std::vector<std::string> pieces = qeFuzz::Pieces(data, size);
  qeContainerVector<qeString> files;
  for (size_t k = 0; k < std::min<size_t>(pieces.size(), 6); ++k) {
    const std::string path = folder + "/layer" + std::to_string(k) + ".gbr";
    plat::WriteWholeFile(path, pieces[k]);
    files.Add(qeString(path.c_str()));
  }
  for (const bool group : {true, false}) {
    qeManagedBoard board;
    qePcbParserGBR reader(qeFile(files.GetAt(0)), &files, nullptr);
    reader.SetGroupObjects(group);
    reader.Parse(&board.board);
  }
  plat::RemoveTree(folder);
  return 0;
}
