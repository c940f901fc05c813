// Shared by the fuzz harnesses: readers that take a path get the input
// through one file per process, rewritten for every input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/qeMsg.h"

namespace qeFuzz {

// Writes the input to this process's scratch file with the given extension
// and returns its path. libFuzzer's parallel jobs are separate processes, so
// the process id keeps them apart.
inline std::string InputFile(const uint8_t* data, size_t size, const char* extension) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/norvane-fuzz-" +
                     std::to_string(::getpid()) + "." + extension;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

// Reports go nowhere: a harness checks that reading survives, not what it says.
inline void Quiet() { qeLibrary::qeMsgSetMask(0); }

}  // namespace qeFuzz
