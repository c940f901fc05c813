// The share-package reader: the trailer, the directory, and extraction of
// every entry into a private folder that is removed afterwards. Locked
// packages are read up to their lock (their key derivation is not fuzzed).
#include <cstdint>
#include <string>

#include "foundation/CSelfExtractor.h"
#include "fuzz/fuzz_support.h"
#include "platform/files.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "exe");
  qePackageTrailer trailer;
  CSelfExtractor::ReadTrailer(path, trailer);
  CSelfExtractor reader;
  reader.SetPackagePath(path);
  if (reader.ReadTOC(path) != QE_PKG_DONE) return 0;
  std::string logo;
  reader.FindLogoEntry(logo);
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-pkg-");
  if (folder.empty()) return 0;
  reader.ExtractAll(folder);
  reader.ExtractEntry(0, folder);
  plat::RemoveTree(folder);
  return 0;
}
