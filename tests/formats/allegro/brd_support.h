// Shared pieces of the Allegro reader tests: a private temporary folder
// that stands in for the user's (TMPDIR) with the tool variables cleared,
// file helpers, and fake extract programs.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/allegro/qePcbParserBRD.h"
#include "platform/files.h"

namespace qeTest {

inline std::string BrdData(const std::string& name) {
  return std::string(NORVANE_TEST_DATA) + "/" + name;
}

inline std::string ReadText(const std::string& path) {
  std::string bytes;
  qeLibrary::plat::ReadWholeFile(path, bytes);
  return bytes;
}

inline void WriteText(const std::string& path, const std::string& text, mode_t mode = 0644) {
  qeLibrary::plat::WriteWholeFile(path, text, mode);
  ::chmod(path.c_str(), mode);
}

// A fresh folder used as the user's temporary folder for one test; the
// tool variables are cleared while it lives.
class BrdSandbox {
 public:
  BrdSandbox() {
    char pattern[] = "/tmp/norvane-brd-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* v : {"TMPDIR", "CDSROOT", "SIGRITY_EDA_DIR"}) {
      const char* old = std::getenv(v);
      saved_.push_back({v, old != nullptr, old != nullptr ? old : ""});
    }
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    ::unsetenv("CDSROOT");
    ::unsetenv("SIGRITY_EDA_DIR");
    qeLibrary::plat::MakeFolder(root_ + "/tmp", true);
  }
  ~BrdSandbox() {
    for (const Saved& s : saved_) {
      if (s.set) ::setenv(s.name.c_str(), s.value.c_str(), 1);
      else ::unsetenv(s.name.c_str());
    }
    qeLibrary::plat::RemoveTree(root_);
  }
  BrdSandbox(const BrdSandbox&) = delete;
  BrdSandbox& operator=(const BrdSandbox&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  // The folders imports may leave under the temporary folder.
  std::vector<std::string> ImportFolders() const { return Entries(root_ + "/tmp/norvane/import"); }
  std::vector<std::string> DebugFolders() const { return Entries(root_ + "/tmp/norvane/debug"); }
  void MakeDebugFolder() const { qeLibrary::plat::MakeFolder(root_ + "/tmp/norvane/debug", true); }

  static std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : qeLibrary::plat::ListFolder(folder)) names.push_back(e.name);
    return names;
  }

 private:
  struct Saved {
    std::string name;
    bool set;
    std::string value;
  };
  std::string root_;
  std::vector<Saved> saved_;
};

// A fake extract program at <root><subfolder>extracta.exe: a shell script
// that writes one log file per run (its process id, working folder and
// arguments, one per line) into `logFolder`, runs `body`, then copies the
// outputs named on its command line from `sourceFolder` into its working
// folder.
inline std::string WriteFakeExtract(const std::string& root, const std::string& subfolder,
                                    const std::string& logFolder, const std::string& sourceFolder,
                                    const std::string& body = "") {
  const std::string folder = root + subfolder;
  qeLibrary::plat::MakeFolder(folder, true);
  qeLibrary::plat::MakeFolder(logFolder, true);
  std::ostringstream s;
  s << "#!/bin/sh\n"
    << "log='" << logFolder << "'/run.$$\n"
    << "{ echo \"pid=$$\"; echo \"cwd=$(pwd)\"; for a in \"$@\"; do echo \"arg=$a\"; done; } > \"$log.tmp\"\n"
    << "mv \"$log.tmp\" \"$log\"\n"
    << body << "\n"
    << "shift 4\n"
    << "for out in \"$@\"; do if [ -f '" << sourceFolder << "'/\"$out\" ]; then cp '" << sourceFolder
    << "'/\"$out\" \"./$out\"; fi; done\n"
    << "exit 0\n";
  const std::string program = folder + "extracta.exe";
  WriteText(program, s.str(), 0755);
  return program;
}

struct FakeRun {
  int pid = 0;
  std::string cwd;
  std::vector<std::string> args;
};

// The runs a fake logged, ordered by their view file (4th argument).
inline std::vector<FakeRun> ReadFakeRuns(const std::string& logFolder) {
  std::vector<FakeRun> runs;
  for (const auto& e : qeLibrary::plat::ListFolder(logFolder)) {
    if (e.name.rfind("run.", 0) != 0 || e.name.find(".tmp") != std::string::npos) continue;
    std::istringstream in(ReadText(logFolder + "/" + e.name));
    FakeRun run;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("pid=", 0) == 0) run.pid = std::atoi(line.c_str() + 4);
      else if (line.rfind("cwd=", 0) == 0) run.cwd = line.substr(4);
      else if (line.rfind("arg=", 0) == 0) run.args.push_back(line.substr(4));
    }
    runs.push_back(run);
  }
  std::sort(runs.begin(), runs.end(), [](const FakeRun& a, const FakeRun& b) {
    const std::string va = a.args.size() > 3 ? a.args[3] : "", vb = b.args.size() > 3 ? b.args[3] : "";
    return va != vb ? va < vb : a.pid < b.pid;
  });
  return runs;
}

}  // namespace qeTest
