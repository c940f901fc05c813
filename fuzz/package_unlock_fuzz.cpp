// The share-package reader on locked packages: the lock record, the
// derivation of the key from the password, the opening of the sealed entry
// names, and extraction of every entry into a private folder that is
// removed afterwards. The seeds are locked with the password "fuzz" and the
// cheapest key-derivation limits; the harness accepts no costlier ones, so
// every unlock stays quick (a package asking for more is refused at its
// directory, as one beyond the reader's own bounds is).
#include <cstddef>
#include <cstdint>
#include <string>

#include <sodium.h>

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
  CSelfExtractor reader;
  reader.SetReadKeyLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
  reader.SetPackagePath(path);
  reader.ReadTOC(path);
  if (!reader.IsLocked()) return 0;
  // A wrong password first: it must leave the names sealed.
  if (reader.Unlock("not the password") || !reader.Unlock("fuzz")) return 0;
  std::string logo;
  reader.FindLogoEntry(logo);
  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-unlock-");
  if (folder.empty()) return 0;
  reader.ExtractAll(folder);
  plat::RemoveTree(folder);
  return 0;
}
