// The user's registry store file: loaded whole, looked up, changed (which
// keeps a damaged file aside first) and read back.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/registry.h"

using namespace qeLibrary;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = qeFuzz::InputFile(data, size, "registry");
  const char* key = "Software\\brelmont\\Norvane Editor\\Recent File Lists";
  {
    plat::Registry store(path);
    store.Damaged();
    plat::RegValue value;
    // The names come from the input itself, so lookups also run with whatever odd names the file
    // yields.
    for (const std::string& name : store.ValueNames(key)) store.QueryValue(key, name, value);
    store.QueryValue(key, "File1", value);
    store.CreateKey(key);
    // The string constructor drops the literal's terminator, so the NUL is appended by hand: 8
    // characters become 9 stored.
    store.SetValue(key, "File1", {plat::RegType::String, std::string("/d/a.qed") + '\0'});
    store.DeleteValue(key, "Option2");
    const std::string copy = store.TakeSetAsideCopy();
    // Left in place, set-aside copies would pile up over the run.
    if (!copy.empty()) std::remove(copy.c_str());
    plat::Registry again(path);
    again.QueryValue(key, "File1", value);
  }
  // Done after the block, when both stores have been destroyed.
  std::remove((path + ".lock").c_str());
  return 0;
}
