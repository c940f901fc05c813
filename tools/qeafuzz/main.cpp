// qeafuzz: mutation harness for the ".qea" reader and the board archive
// reader. Each seed makes a damaged copy of a ".qea" file (cut short, lines
// dropped, repeated or swapped, fields replaced with empty, huge, negative,
// NaN, "inf" or very long values, random bytes, CR line ends, block heads
// repeated thousands of times) and reads it into a board with the post-read
// steps. With "archive", each board that loads is written to a memory
// archive and eight damaged copies of that archive (cut, bytes and words
// overwritten, NaN and huge doubles, runs repeated) are read back and linked.
//
//   qeafuzz <base.qea> <first seed> <count> [archive]
//   qeafuzz allegro <extract folder> <first seed> <count>
//
// The "allegro" mode damages the eight outputs of a ready Allegro extract
// (board.extracta and its siblings, as in tests/formats/allegro/data/extracta)
// piece by piece the same way and reads them with the Allegro reader, whose
// eight parse threads then run over hostile text: run it in a ThreadSanitizer
// build (-fsanitize=thread) as well as the address one.
//   qeafuzz <base.ftf|.pcf|.prf> <first seed> <count>
//
// With a Zuken keyword file, each mutant (lines dropped, repeated, swapped
// or cut; words replaced by hostile values; parentheses and quotes added or
// removed; lists nested thousands deep; random and control bytes; CR line
// ends) is written as all three keyword files of one design and read with
// every binding step.
//
// It prints "SEED n" before each mutant, so the last one printed is the one
// that crashed; a mutant that runs longer than 30 s aborts with "HANG". The
// normal build makes it too, so that it keeps compiling; it finds faults in a
// sanitizer build:
//
//   cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug
//     -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DNORVANE_BUILD_TESTS=OFF -DNORVANE_BUILD_BENCH=OFF
//   cmake --build build-asan --target qeafuzz
//   ASAN_OPTIONS=max_allocation_size_mb=512:allocator_may_return_null=0
//     build-asan/tools/qeafuzz/qeafuzz tests/formats/qea/data/board.qea 1 1000 archive
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeMsg.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/allegro/qePcbParserBRD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "platform/files.h"
#include "formats/zuken/qePcbParserZKN.h"
#include "model/qeTypedObject.h"

using namespace qeLibrary;

static unsigned gSeed = 0;
static const char* gStage = "";
static void OnAlarm(int) {
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, "HANG seed %u stage %s\n", gSeed, gStage);
  (void)!write(2, buf, n);
  std::abort();
}

static std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\n') { lines.push_back(cur); cur.clear(); } else cur += c;
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}
static std::vector<std::string> Fields(const std::string& l) {
  std::vector<std::string> f; std::string cur;
  for (char c : l) { if (c == '\t') { f.push_back(cur); cur.clear(); } else cur += c; }
  f.push_back(cur); return f;
}
static std::string Join(const std::vector<std::string>& f) {
  std::string s; for (size_t i = 0; i < f.size(); ++i) { if (i) s += '\t'; s += f[i]; } return s;
}

static std::string Hostile(std::mt19937& rng) {
  static const char* values[] = {"", "-1", "0", "-2147483648", "2147483647", "4294967296", "99999999999999999999",
      "NaN", "nan", "inf", "-inf", "1e308", "-1e308", "1e-320", "\"", "\"\"", "\"x", "_", "eSilk_", "eSilk__",
      "eKeepoutPlane_99999999", "eKeepoutTrace_-5", "eSilk_Top_Btm", "eInner", "eBottom", "eAll", "-",
      ".", "-.", "1.2.3", "+", "++1", "0x10", "eCustom", "eCircle", "eRadiusRect", "eFinger", "eChamfer", "ePlane",
      "eSMD", "eVia", "100000", "1000000", "-100000", "3", "4094", "4095", "65536", "T", "F", "YES", "\"TOP\"",
      "\"GND\"", "VIA24", "\"VIA24\"", "\"C60\"", "\"D32\"", "\"TH60\"", "\"R0805\"", "\"SMD40\"", "\"CUST\"", "\"RR40x20\""};
  const size_t n = sizeof values / sizeof *values;
  const unsigned pick = rng() % (n + 3);
  if (pick < n) return values[pick];
  if (pick == n) return std::string(400, '9');
  if (pick == n + 1) return std::string(70000, '7');
  std::string s; const int len = rng() % 20;
  for (int i = 0; i < len; ++i) s += static_cast<char>(rng() % 256);
  return s;
}

static std::string MutateQea(const std::string& base, std::mt19937& rng) {
  std::vector<std::string> lines = SplitLines(base);
  const int steps = 1 + rng() % 8;
  bool crlf = false;
  for (int s = 0; s < steps && !lines.empty(); ++s) {
    const size_t at = rng() % lines.size();
    switch (rng() % 11) {
      case 0: lines.erase(lines.begin() + at); break;
      case 1: { const int k = 1 + rng() % ((rng() % 4 == 0) ? 3000 : 5);
                lines.insert(lines.begin() + at, k, lines[at]); break; }
      case 2: case 3: case 4: {
        auto f = Fields(lines[at]);
        f[f.size() > 1 ? 1 + rng() % (f.size() - 1) : 0] = Hostile(rng);
        lines[at] = Join(f); break; }
      case 5: { if (lines[at].empty()) break; lines[at][rng() % lines[at].size()] = static_cast<char>(rng() % 256); break; }
      case 6: crlf = true; break;
      case 7: { lines[at] += '\r'; break; }
      case 8: { static const char* heads[] = {"SHAPE\teBoardOutline\t0\teStatic\tT\t2\t1", "VOID\t2", "POINT\t1\t2",
                  "COMP\t\"U9\"\t\"R0805\"\t\"\"\t\"\"\t0\t0\t0\t1\t0\t0\t0\tT", "NET\t\"N\"\t1\t1\t1\t1\t1",
                  "TRACE\t1\t5\t2", "FILL\t1\t0\teStatic\tT\t3\t1", "TEAR\t1\t0\t2", "END\tSHAPE", "END\tVOID",
                  "END\tLAYOUT", "PADLIB\t\"P\"\teMil\teRegular\teCustom\t0\t0\t0\t0\t1", "STACKLIB\t\"S\"\teMil\teSMD\t2\tF\teFlipNo\t\"S\"",
                  "LIBRARY\t1\t1\t1\t1", "LAYOUT\teMil\t0\t0\t1\t1\t1\t1\t1\t1\t1", "STACKUP\teMXE\t2",
                  "TIE\t1\t5\t0\t0\t10\t10", "VIA\t\"VIA24\"\t0\t0\t1\t4\t0"};
                const char* h = heads[rng() % (sizeof heads / sizeof *heads)];
                const int k = 1 + rng() % ((rng() % 3 == 0) ? 2000 : 4);
                lines.insert(lines.begin() + at, k, h); break; }
      case 9: { std::swap(lines[at], lines[rng() % lines.size()]); break; }
      case 10: { lines.insert(lines.begin() + at, lines[rng() % lines.size()]); break; }
    }
  }
  std::string out;
  for (const auto& l : lines) { out += l; out += crlf ? "\r\n" : "\n"; }
  if (rng() % 5 == 0 && !out.empty()) out.resize(rng() % out.size());
  return out;
}

static std::vector<std::string> Words(const std::string& l) {
  std::vector<std::string> w; std::string cur;
  for (char c : l) {
    if (c == ' ' || c == '(' || c == ')') { if (!cur.empty()) w.push_back(cur); cur.clear(); w.push_back(std::string(1, c)); }
    else cur += c;
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

static std::string MutateZuken(const std::string& base, std::mt19937& rng) {
  static const char* values[] = {"", "-1", "0", "1e308", "-1e308", "nan", "inf", "1e999", "99999999999", "-2147483648",
      "4094", "4095", "\"", "\"open", "\\", ";", "(", ")", "((", "))", "ON", "SIMPLE", "CW", "THROUGH", "PLATED",
      "(pt 0 0)", "(pt 1)", "(tarc ON (r 1e300))", "(nBridge 2147483647)", "(nBridge 360)", "(fromTo 1 99999)",
      "(layer (drawOf (footLayer X)))", "(layer (systemLayer (type)))", "(refer A (type SYMBOLMARK))",
      "(arc CW (begin (pt 0 0)) (center 0 0) (end (pt 0 0)) (r 0))", "(outlineWidth 1e300)", "(geometry)", "\x01\x7f"};
  std::vector<std::string> lines = SplitLines(base);
  const int steps = 1 + rng() % 8;
  bool crlf = false;
  for (int s = 0; s < steps && !lines.empty(); ++s) {
    const size_t at = rng() % lines.size();
    switch (rng() % 10) {
      case 0: lines.erase(lines.begin() + at); break;
      case 1: { int k = 1 + rng() % ((rng() % 4 == 0) ? 3000 : 5);
                // Repeats add at most 8 MB: the mutants test structure, the
                // benchmark tests volume.
                k = static_cast<int>(std::min<size_t>(static_cast<size_t>(k), (8u << 20) / (lines[at].size() + 1) + 1));
                lines.insert(lines.begin() + at, k, lines[at]); break; }
      case 2: case 3: case 4: {
        auto w = Words(lines[at]);
        if (w.empty()) break;
        w[rng() % w.size()] = rng() % 5 == 0 ? Hostile(rng) : values[rng() % (sizeof values / sizeof *values)];
        std::string l; for (const auto& x : w) { l += x; if (x != "(") l += ' '; }
        lines[at] = l; break; }
      case 5: { if (lines[at].empty()) break; lines[at][rng() % lines[at].size()] = static_cast<char>(rng() % 256); break; }
      case 6: crlf = true; break;
      case 7: { const int k = 1 + rng() % 5000; std::string deep;
                for (int i = 0; i < k; ++i) deep += "(n ";
                deep.append(static_cast<size_t>(k), ')');
                lines.insert(lines.begin() + at, deep); break; }
      case 8: { std::swap(lines[at], lines[rng() % lines.size()]); break; }
      case 9: { lines[at] += values[rng() % (sizeof values / sizeof *values)]; break; }
    }
  }
  std::string out;
  for (const auto& l : lines) { out += l; out += crlf ? "\r\n" : "\n"; }
  if (rng() % 5 == 0 && !out.empty()) out.resize(rng() % out.size());
  return out;
}

static int RunZuken(const std::string& base, unsigned first, unsigned count) {
  const std::string folder = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qeafuzz_zuken_" + std::to_string(getpid());
  mkdir(folder.c_str(), 0700);
  unsigned errors = 0, clean = 0, badalloc = 0;
  for (unsigned seed = first; seed < first + count; ++seed) {
    gSeed = seed;
    std::printf("SEED %u\n", seed); std::fflush(stdout);
    std::mt19937 rng(seed);
    const std::string mutant = MutateZuken(base, rng);
    for (const char* ext : {".ftf", ".pcf", ".prf"}) { std::ofstream o(folder + "/design" + ext, std::ios::binary); o << mutant; }
    alarm(30);
    gStage = "zuken";
    try {
      qeManagedBoard doc;
      try {
        qePcbParserZKN reader{qeFile((folder + "/design.pcf").c_str())};
        reader.Parse(&doc.board);
        ++clean;
      } catch (uint32_t) { ++errors; }
    } catch (const std::bad_alloc&) {
      ++badalloc; std::fprintf(stderr, "BADALLOC seed %u\n", seed);
    }
    alarm(0);
  }
  std::printf("seeds %u..%u: loaded %u, errors %u, bad_alloc %u\n", first, first + count - 1, clean, errors, badalloc);
  for (const char* ext : {".ftf", ".pcf", ".prf"}) unlink((folder + "/design" + ext).c_str());
  rmdir(folder.c_str());
  return badalloc ? 3 : 0;
}

static std::vector<uint8_t> SaveBoard(qeManagedBoard& doc, uint32_t version) {
  qeArchiveString out;
  out.SetVersion(version);
  doc.library.Write(out);
  WriteOptionalObject(out, &doc.board);
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetLength());
}

static void ReadBoard(const std::vector<uint8_t>& bytes, uint32_t version) {
  qeArchiveString in;
  in.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  in.SetVersion(version);
  qeMgrPcbLib library;
  library.Read(in);
  qeCadPcb* slot = nullptr;
  qeLibBoard::ReadObject(in, slot);
  std::unique_ptr<qeCadPcb> owned(slot);
  if (auto* b = dynamic_cast<qeLibBoard*>(slot)) {
    b->SetLibraryManager(&library);
    library.LinkAll(b);
    b->Link(b);
  }
}

static std::vector<uint8_t> MutateBytes(std::vector<uint8_t> b, std::mt19937& rng) {
  const int steps = 1 + rng() % 4;
  for (int s = 0; s < steps && !b.empty(); ++s) {
    const size_t at = rng() % b.size();
    switch (rng() % 5) {
      case 0: b.resize(at); break;
      case 1: b[at] = static_cast<uint8_t>(rng()); break;
      case 2: {
        static const int32_t words[] = {-1, -2, INT32_MIN, INT32_MAX, 0x7FFF, 1000000, 65535, 3, 0};
        const int32_t w = words[rng() % 9];
        if (at + 4 <= b.size()) std::memcpy(&b[at], &w, 4);
        break;
      }
      case 3: {
        static const double ds[] = {NAN, 1e308, 1e20, -1e20, INFINITY, -INFINITY, 4e9, -0.0};
        const double d = ds[rng() % 8];
        if (at + 8 <= b.size()) std::memcpy(&b[at], &d, 8);
        break;
      }
      case 4: { const size_t len = std::min<size_t>(1 + rng() % 64, b.size() - at);
                b.insert(b.begin() + at, b.begin() + at, b.begin() + at + len); break; }
    }
  }
  return b;
}

static std::string MutateExtract(const std::string& base, std::mt19937& rng) {
  std::vector<std::string> lines = SplitLines(base);
  const int steps = rng() % 6;
  for (int s = 0; s < steps && !lines.empty(); ++s) {
    const size_t at = rng() % lines.size();
    std::string& line = lines[at];
    switch (rng() % 6) {
      case 0: lines.erase(lines.begin() + at); break;
      case 1: lines.insert(lines.begin() + at, 1 + rng() % ((rng() % 4 == 0) ? 3000 : 4), line); break;
      case 2: case 3: {
        // One piece between two '!' becomes a hostile value.
        std::vector<size_t> bangs;
        for (size_t i = 0; i < line.size(); ++i) if (line[i] == '!') bangs.push_back(i);
        if (bangs.size() < 2) break;
        const size_t k = rng() % (bangs.size() - 1);
        line = line.substr(0, bangs[k] + 1) + Hostile(rng) + line.substr(bangs[k + 1]);
        break; }
      case 4: if (!line.empty()) line[rng() % line.size()] = static_cast<char>(rng() % 256); break;
      case 5: std::swap(line, lines[rng() % lines.size()]); break;
    }
  }
  std::string out;
  for (const auto& l : lines) { out += l; out += '\n'; }
  if (rng() % 6 == 0 && !out.empty()) out.resize(rng() % out.size());
  return out;
}

static int RunAllegro(const std::string& folder, unsigned first, unsigned count) {
  static const char* const kExt[] = {"extracta", "lay", "pad", "pin", "cmp", "tra", "fil", "shp"};
  std::string bases[8];
  for (int i = 0; i < 8; ++i) plat::ReadWholeFile(folder + "/board." + kExt[i], bases[i]);
  const std::string work = plat::MakePrivateFolder(plat::TempFolder(), "qeafuzz-allegro-");
  unsigned errors = 0, clean = 0;
  for (unsigned seed = first; seed < first + count; ++seed) {
    gSeed = seed;
    std::printf("SEED %u\n", seed); std::fflush(stdout);
    std::mt19937 rng(seed);
    for (int i = 0; i < 8; ++i) plat::WriteWholeFile(work + "/board." + kExt[i], MutateExtract(bases[i], rng));
    alarm(30);
    gStage = "allegro";
    try {
      qeManagedBoard doc;
      qePcbParserBRD reader(qeFile((work + "/board.extracta").c_str()));
      reader.Parse(&doc.board);
      ++clean;
    } catch (uint32_t) { ++errors; }
    alarm(0);
  }
  std::printf("seeds %u..%u: read %u, errors %u\n", first, first + count - 1, clean, errors);
  plat::RemoveTree(work);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 5 && std::string(argv[1]) == "allegro") {
    qeMsgSetMask(0);
    std::signal(SIGALRM, OnAlarm);
    return RunAllegro(argv[2], std::strtoul(argv[3], nullptr, 10), std::strtoul(argv[4], nullptr, 10));
  }
  if (argc < 4) return 1;
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss; ss << in.rdbuf();
  const std::string base = ss.str();
  const unsigned first = std::strtoul(argv[2], nullptr, 10);
  const unsigned count = std::strtoul(argv[3], nullptr, 10);
  const bool archive = argc > 4;
  qeMsgSetMask(0);
  std::signal(SIGALRM, OnAlarm);
  {
    qeString ext = qeFile(argv[1]).GetExtension();
    ext.MakeUpper();
    if (ext == "FTF" || ext == "PCF" || ext == "PRF" || ext == "DSGF" || ext == "CDF" || ext == "TXT")
      return RunZuken(base, first, count);
  }
  const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qeafuzz_" + std::to_string(getpid()) + ".qea";
  unsigned errors = 0, clean = 0, badalloc = 0;
  for (unsigned seed = first; seed < first + count; ++seed) {
    gSeed = seed;
    std::printf("SEED %u\n", seed); std::fflush(stdout);
    std::mt19937 rng(seed);
    const std::string mutant = seed == first && archive ? base : MutateQea(base, rng);
    { std::ofstream o(path, std::ios::binary); o << mutant; }
    alarm(30);
    gStage = "qea";
    try {
      qeManagedBoard doc;
      bool loaded = true;
      try {
        qeLoadQeaBoard(qeFile(path.c_str()), &doc.board);
      } catch (uint32_t) { ++errors; loaded = false; }
      if (loaded) {
        ++clean;
        if (archive) {
          gStage = "archive";
          const uint32_t version = (rng() % 2) ? 20200101u : 20100101u;
          const std::vector<uint8_t> bytes = SaveBoard(doc, version);
          for (int k = 0; k < 8; ++k) ReadBoard(MutateBytes(bytes, rng), version);
        }
      }
    } catch (const std::bad_alloc&) {
      ++badalloc; std::fprintf(stderr, "BADALLOC seed %u\n", seed);
    }
    alarm(0);
  }
  std::printf("seeds %u..%u: loaded %u, errors %u, bad_alloc %u\n", first, first + count - 1, clean, errors, badalloc);
  unlink(path.c_str());
  return badalloc ? 3 : 0;
}
