// Fuzz harness of the ODB++ archive unpacking at the level of its tar
// entries, so that mutations change names, kinds and contents rather than
// gzip bytes the inflater refuses at once. The input is cut at NUL bytes
// into pairs of pieces: an entry's kind letter followed by its name, then its
// contents (a link's target for a link). The harness writes a well-formed
// ustar archive of those entries (names past 100 bytes go through the
// header's prefix field, or are cut), gzips it, and opens it as a user's
// ".tgz" job: the first input byte chooses the reader on the archive (odd)
// or the unpack function alone into a folder (even). Entries naming a place
// outside the folder, links, devices and long-name records are the
// unpacker's to refuse.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/manufacturing/qeOdbUnpack.h"
#include "fuzz/odb_support.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace {

void Octal(char* field, size_t width, uint64_t value) {
  std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), static_cast<unsigned long long>(value));
}

// One 512-byte ustar header and the entry's data padded to 512 bytes.
void AddEntry(std::string& tar, char kind, const std::string& name, const std::string& contents) {
  char h[512] = {};
  std::string base = name, prefix;
  if (base.size() > 100) {
    const size_t slash = base.rfind('/', base.size() - 1);
    if (slash != std::string::npos && slash <= 155 && base.size() - slash - 1 <= 100) {
      prefix = base.substr(0, slash);
      base = base.substr(slash + 1);
    }
  }
  std::memcpy(h, base.data(), std::min<size_t>(base.size(), 100));
  Octal(h + 100, 8, kind == '5' ? 0755 : 0644);
  Octal(h + 108, 8, 0);
  Octal(h + 116, 8, 0);
  const bool link = kind == '1' || kind == '2';
  const std::string& data = link ? std::string() : contents;
  Octal(h + 124, 12, data.size());
  Octal(h + 136, 12, 0);
  std::memset(h + 148, ' ', 8);
  h[156] = kind;
  if (link) std::memcpy(h + 157, contents.data(), std::min<size_t>(contents.size(), 100));
  std::memcpy(h + 257, "ustar", 6);
  std::memcpy(h + 263, "00", 2);
  std::memcpy(h + 345, prefix.data(), std::min<size_t>(prefix.size(), 155));
  unsigned sum = 0;
  for (unsigned char c : h) sum += c;
  std::snprintf(h + 148, 8, "%06o", sum);
  tar.append(h, sizeof h);
  tar += data;
  tar.append((512 - data.size() % 512) % 512, '\0');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::vector<std::string> pieces = qeFuzz::Pieces(data + 1, size - 1);
  std::string tar;
  for (size_t i = 0; i + 1 < pieces.size() && i < 400; i += 2) {
    const std::string& head = pieces[i];
    if (head.empty()) continue;
    AddEntry(tar, head[0], head.substr(1), pieces[i + 1]);
  }
  tar.append(1024, '\0');

  const std::string folder = plat::MakePrivateFolder(plat::TempFolder(), "norvane-fuzz-odbtar-");
  if (folder.empty()) return 0;
  const std::string archive = folder + "/job.tgz";
  if (gzFile gz = gzopen(archive.c_str(), "wb")) {
    gzwrite(gz, tar.data(), static_cast<unsigned>(tar.size()));
    gzclose(gz);
  }
  if ((data[0] & 1) != 0) {
    qeFuzz::ReadOdbJob(archive);
  } else {
    plat::MakeFolder(folder + "/out");
    stOdbUnpackResult result;
    qeOdbExtractTgz(archive, folder + "/out", result, qeFuzz::OdbLimits());
  }
  plat::RemoveTree(folder);
  return 0;
}
