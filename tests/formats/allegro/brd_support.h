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

// NORVANE_TEST_DATA has to be supplied as a string when the tests are built. The slash is added
// here, so pass a name without a leading one.
inline std::string BrdData(const std::string& name) {
  return std::string(NORVANE_TEST_DATA) + "/" + name;
}

// The outcome of the read is not reported, so a test that depends on the file must check the text
// it gets back.
inline std::string ReadText(const std::string& path) {
  std::string bytes;
  qeLibrary::plat::ReadWholeFile(path, bytes);
  return bytes;
}

// The mode is applied a second time with chmod because the process's umask narrows the mode at
// creation (0755 under a umask of 077 becomes 0700) and because a file that already exists keeps
// its old mode. The fake programs need their execute bits to start at all.
inline void WriteText(const std::string& path, const std::string& text, mode_t mode = 0644) {
  qeLibrary::plat::WriteWholeFile(path, text, mode);
  ::chmod(path.c_str(), mode);
}

// A fresh folder used as the user's temporary folder for one test; the
// tool variables are cleared while it lives.
class BrdSandbox {
 public:
  BrdSandbox() {
    // A writable array and not a pointer to a literal, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/norvane-brd-test-XXXXXX";
    root_ = ::mkdtemp(pattern);
    // The old values are copied before anything is changed, because the pointer getenv returns may
    // not survive a later setenv.
    for (const char* v : {"TMPDIR", "CDSROOT", "SIGRITY_EDA_DIR"}) {
      const char* old = std::getenv(v);
      // The flag records whether the variable existed, which an empty value alone could not tell.
      saved_.push_back({v, old != nullptr, old != nullptr ? old : ""});
    }
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    ::unsetenv("CDSROOT");
    ::unsetenv("SIGRITY_EDA_DIR");
    // TMPDIR points at a subfolder and not at the root, so the input, the fake tools and their
    // logs lie beside the temporary folder and do not mix with what the reader creates in it.
    qeLibrary::plat::MakeFolder(root_ + "/tmp", true);
  }
  // Restores the environment and then removes the whole tree, fake programs and logs included, so
  // a test has to read its logs while the sandbox lives. A variable that was not set before is
  // removed again instead of being left empty.
  ~BrdSandbox() {
    for (const Saved& s : saved_) {
      if (s.set) ::setenv(s.name.c_str(), s.value.c_str(), 1);
      else ::unsetenv(s.name.c_str());
    }
    qeLibrary::plat::RemoveTree(root_);
  }
  // A copy would restore the variables twice and remove the same tree twice, so copying is ruled
  // out.
  BrdSandbox(const BrdSandbox&) = delete;
  BrdSandbox& operator=(const BrdSandbox&) = delete;

  const std::string& Root() const { return root_; }
  // Builds the path without creating anything, and keeps a trailing slash in the name, which one
  // test uses on purpose for CDSROOT.
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  // The folders imports may leave under the temporary folder.
  std::vector<std::string> ImportFolders() const { return Entries(root_ + "/tmp/norvane/import"); }
  std::vector<std::string> DebugFolders() const { return Entries(root_ + "/tmp/norvane/debug"); }
  // Call this before Parse: when the folder exists, the reader puts its work folder there and
  // leaves it behind, as the debug folder test checks.
  void MakeDebugFolder() const { qeLibrary::plat::MakeFolder(root_ + "/tmp/norvane/debug", true); }

  // Returns bare names in whatever order the listing gives, so callers count them or use them one
  // at a time and do not rely on the order.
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
  // No separator is added, so the subfolder must start and end with a slash: ".../cds" and
  // "/tools/pcb/bin/" give ".../cds/tools/pcb/bin/extracta.exe".
  const std::string folder = root + subfolder;
  qeLibrary::plat::MakeFolder(folder, true);
  qeLibrary::plat::MakeFolder(logFolder, true);
  // The folders are placed in the script between single quotes, so they must not contain a single
  // quote themselves.
  std::ostringstream s;
  // The log is written under a .tmp name and then renamed, so a finished name means a complete
  // log. The body runs after that: a body that exits leaves a log but no outputs, and one that
  // uses exec keeps the logged process id. The shift drops -c, -q, the input and the view file,
  // leaving the output names; an output missing from the source folder is skipped.
  s << "#!/bin/sh\n"
    << "log='" << logFolder << "'/run.$$\n"
    << "{ echo \"pid=$$\"; echo \"cwd=$(pwd)\"; for a in \"$@\"; do echo \"arg=$a\"; done; } > \"$log.tmp\"\n"
    << "mv \"$log.tmp\" \"$log\"\n"
    << body << "\n"
    << "shift 4\n"
    << "for out in \"$@\"; do if [ -f '" << sourceFolder << "'/\"$out\" ]; then cp '" << sourceFolder
    << "'/\"$out\" \"./$out\"; fi; done\n"
    << "exit 0\n";
  // Despite its .exe name this runs as a script, because the system goes by the #! line and the
  // execute bits.
  const std::string program = folder + "extracta.exe";
  WriteText(program, s.str(), 0755);
  return program;
}

struct FakeRun {
  int pid = 0;
  std::string cwd;
  // In command line order, so args[3] is the view file and the outputs start at args[4].
  std::vector<std::string> args;
};

// The runs a fake logged, ordered by their view file (4th argument).
inline std::vector<FakeRun> ReadFakeRuns(const std::string& logFolder) {
  std::vector<FakeRun> runs;
  for (const auto& e : qeLibrary::plat::ListFolder(logFolder)) {
    // Takes "run.123" and passes over "run.123.tmp", the log of a fake that is still writing or
    // was ended before the rename.
    if (e.name.rfind("run.", 0) != 0 || e.name.find(".tmp") != std::string::npos) continue;
    std::istringstream in(ReadText(logFolder + "/" + e.name));
    FakeRun run;
    std::string line;
    while (std::getline(in, line)) {
      // Each prefix is four characters long, hence the offset of 4. Arguments are appended in the
      // order they were logged.
      if (line.rfind("pid=", 0) == 0) run.pid = std::atoi(line.c_str() + 4);
      else if (line.rfind("cwd=", 0) == 0) run.cwd = line.substr(4);
      else if (line.rfind("arg=", 0) == 0) run.args.push_back(line.substr(4));
    }
    runs.push_back(run);
  }
  // Runs may start and finish in any order, so neither the listing nor the process ids tell them
  // apart; the view path does. For one import the four views sort as brd, fil, shp, tra. A run
  // with fewer than four arguments sorts as an empty path and comes first, and equal paths fall
  // back to the process id.
  std::sort(runs.begin(), runs.end(), [](const FakeRun& a, const FakeRun& b) {
    const std::string va = a.args.size() > 3 ? a.args[3] : "", vb = b.args.size() > 3 ? b.args[3] : "";
    return va != vb ? va < vb : a.pid < b.pid;
  });
  return runs;
}

}  // namespace qeTest

namespace qeTest {

// Every record of a store as text, in list order: two stores hold the same
// records exactly when their digests are equal.
inline std::string BrdDigest(const qeLibrary::qePcbTransUtilBRD& s) {
  using namespace qeLibrary;
  std::ostringstream o;
  // With 17 digits two different doubles give different text. The default of six would print both
  // 1234.5678 and 1234.5681 as 1234.57 and hide the difference.
  o.precision(17);
  // Shared by traces, polygons, shape outlines and voids, so an edge reads the same wherever it is
  // stored.
  auto edges = [&o](const qeContainerVector<stEDGE_BRD>& list) {
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      const stEDGE_BRD& e = list.GetAt(i);
      o << " e" << e.classCode << ',' << e.subclassCode << ',' << e.subclassName.GetText() << ','
        << e.kind << ',' << e.x1 << ',' << e.y1 << ',' << e.x2 << ',' << e.y2 << ',' << e.width << ','
        << e.centerX << ',' << e.centerY << ',' << e.radius << ',' << e.arcWidth << ','
        << e.counterClockwise << ',' << e.startLayer.GetText() << ',' << e.endLayer.GetText();
    }
  };
  // Writes the outline's edges first and then each void under its own number, so an edge that
  // moves from the outline into a void, or between voids, changes the digest.
  auto shape = [&](const stSHAPE_BRD& sh) {
    o << " shape" << sh.number << ',' << sh.classCode << ',' << sh.className.GetText() << ','
      << sh.subclassCode << ',' << sh.layerText.GetText() << ',' << sh.crossHatched << ','
      << sh.netName.GetText();
    edges(sh.outline);
    for (int32_t v = 0; v < sh.voids.GetCount(); ++v) {
      o << " void" << sh.voids.GetAt(v).number;
      edges(sh.voids.GetAt(v).edges);
    }
  };
  o << "header " << s.headerText1.GetText() << ',' << s.unit << ',' << s.layerCount << '\n';
  // From here on each record starts with a word for its list and ends its own line, with nested
  // items kept on that line, so a failed comparison leads straight to one record.
  for (int32_t i = 0; i < s.layers.GetCount(); ++i) {
    const stLAY_BRD& l = s.layers.GetAt(i);
    o << "lay " << l.sortNumber << ',' << l.subclass.GetText() << ',' << l.artwork << ',' << l.conductor
      << ',' << l.thickness << ',' << l.layerType << '\n';
  }
  for (int32_t i = 0; i < s.padstacks.GetCount(); ++i) {
    const stSTK_BRD& p = s.padstacks.GetAt(i);
    o << "stk " << p.name.GetText() << ',' << p.drillSize << ',' << p.drillWidth << ',' << p.drillFigure
      << ',' << p.plating << ',' << p.holeShape << ',' << p.drillValue1 << ',' << p.drillValue2;
    for (int32_t k = 0; k < p.pads.GetCount(); ++k) {
      const stPAD_BRD& d = p.pads.GetAt(k);
      o << " pad" << d.recordNumber << ',' << d.layerName.GetText() << ',' << d.regularShape << ','
        << d.regularWidth << ',' << d.thermalShape << ',' << d.antiWidth << ',' << d.sameRegular
        << d.sameThermal << d.sameAnti << ',' << d.regularShapeName.GetText();
    }
    o << '\n';
  }
  for (int32_t i = 0; i < s.pins.GetCount(); ++i) {
    const stPIN_BRD& p = s.pins.GetAt(i);
    o << "pin " << p.pinClass << ',' << p.refDes.GetText() << ',' << p.pinNumber.GetText() << ','
      << p.netName.GetText() << ',' << p.padstackType << ',' << p.padstackName.GetText() << ',' << p.x
      << ',' << p.y << ',' << p.startLayer.GetText() << ',' << p.endLayer.GetText() << ',' << p.rotation
      << ',' << p.symMirror << '\n';
  }
  for (int32_t i = 0; i < s.components.GetCount(); ++i) {
    const stCMP_BRD& c = s.components.GetAt(i);
    o << "cmp " << c.symType << ',' << c.refDes.GetText() << ',' << c.x << ',' << c.y << ','
      << c.rotation << ',' << c.mirror << ',' << c.symName.GetText() << ',' << c.compClass << ','
      << c.value.GetText() << ',' << c.partNumber.GetText() << '\n';
  }
  for (int32_t i = 0; i < s.geometries.GetCount(); ++i) {
    const stGEOM_BRD& g = s.geometries.GetAt(i);
    o << "geom " << g.symType << ',' << g.symName.GetText() << ',' << g.refDes.GetText() << ',' << g.x
      << ',' << g.y << ',' << g.mirror;
    // The codes stand before each polygon's edges, which also marks where one polygon ends and the
    // next begins.
    for (int32_t k = 0; k < g.polys.GetCount(); ++k) {
      o << " poly" << g.polys.GetAt(k).classCode << ',' << g.polys.GetAt(k).subclassCode;
      edges(g.polys.GetAt(k).edges);
    }
    for (int32_t k = 0; k < g.shapes.GetCount(); ++k) shape(g.shapes.GetAt(k));
    for (int32_t k = 0; k < g.figures.GetCount(); ++k) {
      const stSYM_BRD& f = g.figures.GetAt(k);
      o << " fig" << f.kind << ',' << f.subclassCode << ',' << f.x << ',' << f.y << ',' << f.width
        << ',' << f.height << ',' << f.fillFlag;
    }
    for (int32_t k = 0; k < g.texts.GetCount(); ++k) {
      const stTEXT_BRD& t = g.texts.GetAt(k);
      o << " text" << t.text.GetText() << ',' << t.x << ',' << t.y << ',' << t.rotation << ','
        << t.justification << ',' << t.blockInt1 << ',' << t.blockInt2 << ',' << t.blockValue1 << ','
        << t.blockValue2 << ',' << t.blockValue4 << ',' << t.blockValue5;
    }
    o << '\n';
  }
  for (int32_t i = 0; i < s.traces.GetCount(); ++i) {
    o << "tra " << s.traces.GetAt(i).number << ',' << s.traces.GetAt(i).netName.GetText();
    edges(s.traces.GetAt(i).edges);
    o << '\n';
  }
  // A fill is a bare shape, so the same helper writes it; the shape pads below add their own name,
  // unit and placement in front of theirs.
  for (int32_t i = 0; i < s.fills.GetCount(); ++i) {
    o << "fil";
    shape(s.fills.GetAt(i));
    o << '\n';
  }
  for (int32_t i = 0; i < s.shapePads.GetCount(); ++i) {
    const stSHPPAD_BRD& p = s.shapePads.GetAt(i);
    o << "shp " << p.number << ',' << p.name.GetText() << ',' << p.unit << ',' << p.rotation << ','
      << p.mirror;
    shape(p.shape);
    o << '\n';
  }
  return o.str();
}

// Copies the hand-written extract into `folder` (the eight files).
inline void CopyExtractaFixture(const std::string& folder) {
  qeLibrary::plat::MakeFolder(folder, true);
  // The files keep the name "board." plus the extension, the same names the runs are given as
  // outputs for an input called board.brd.
  for (const char* ext : {"extracta", "lay", "pad", "pin", "cmp", "tra", "fil", "shp"})
    WriteText(folder + "/board." + ext, ReadText(BrdData(std::string("extracta/board.") + ext)));
}

}  // namespace qeTest
