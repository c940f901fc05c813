// The board archive of a ".qed" document: the library manager, then the
// board with all its objects through the type-code factories, then the link
// steps. The first input byte picks the archive version (the layouts differ
// before and after doubles replaced floats); the rest is the archive.
#include <cstdint>
#include <memory>

#include "formats/framework/qeManagedBoard.h"
#include "foundation/qeArchive.h"
#include "fuzz/fuzz_support.h"
#include "model/qeTypedObject.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 30)) return 0;
  const uint32_t version = (data[0] & 1) ? 20200101u : 20100101u;
  qeArchiveString in;
  in.Load(data + 1, static_cast<int32_t>(size - 1));
  in.SetVersion(version);
  qeMgrPcbLib library;
  library.Read(in);
  qeCadPcb* slot = nullptr;
  qeLibBoard::ReadObject(in, slot);
  std::unique_ptr<qeCadPcb> owned(slot);
  if (auto* board = dynamic_cast<qeLibBoard*>(slot)) {
    board->SetLibraryManager(&library);
    library.LinkAll(board);
    board->Link(board);
  }
  return 0;
}
