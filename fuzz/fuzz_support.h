// Shared by the fuzz harnesses: readers that take a path get the input
// through one file per process, rewritten for every input; inputs that make
// several files are cut at NUL bytes; boards are read as opening a design
// reads them.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "foundation/qeFile.h"
#include "foundation/qeMsg.h"

namespace qeFuzz {

// Files a harness leaves in the temporary folder are removed when the process
// ends normally: a replay of every corpus runs each harness many times, and
// each run has its own process id, so kept files would pile up without end.
inline void RemoveAtExit(const std::string& path) {
  static std::vector<std::string> paths;
  static const bool registered = [] {
    std::atexit([] {
      for (const std::string& p : paths) std::remove(p.c_str());
    });
    return true;
  }();
  (void)registered;
  for (const std::string& p : paths)
    if (p == path) return;
  paths.push_back(path);
}

// Writes the input to this process's scratch file with the given extension
// and returns its path. libFuzzer's parallel jobs are separate processes, so
// the process id keeps them apart.
inline std::string InputFile(const uint8_t* data, size_t size, const char* extension) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/norvane-fuzz-" +
                     std::to_string(::getpid()) + "." + extension;
  RemoveAtExit(path);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

// Reports go nowhere: a harness checks that reading survives, not what it says.
inline void Quiet() { qeLibrary::qeMsgSetMask(0); }

// The input cut at NUL bytes: one piece more than it holds NULs, empty ones
// included.
inline std::vector<std::string> Pieces(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) pieces.emplace_back();
    else pieces.back() += static_cast<char>(data[i]);
  }
  return pieces;
}

// Reads the design at `path` with a `Reader` into `document`, whose board
// outlives the reader; false when the read ended in a reported failure (a
// thrown code). `prepare` may set the reader up first.
template <class Reader>
bool ReadBoardInto(const std::string& path, qeLibrary::qeManagedBoard& document,
                   const std::function<void(Reader&)>& prepare = {}) {
  try {
    Reader reader{qeLibrary::qeFile(path.c_str())};
    if (prepare) prepare(reader);
    reader.Parse(&document.board);
  } catch (uint32_t) {
    return false;
  }
  return true;
}

// Reads the design at `path` with a `Reader` into a board that outlives the
// reader, as a document outlives its loader; `prepare` may set the reader up
// first. A reported failure (a thrown code) must still leave what was read
// to be freed cleanly.
template <class Reader>
void ReadBoard(const std::string& path, const std::function<void(Reader&)>& prepare = {}) {
  qeLibrary::qeManagedBoard document;
  ReadBoardInto<Reader>(path, document, prepare);
}

}  // namespace qeFuzz
