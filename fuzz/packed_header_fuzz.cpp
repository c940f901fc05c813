// The leading records of a ".qed" document: the document header, the frame
// part's word and the package settings, from a plain archive or from the
// zlib stream of a packed document. The first input byte picks the form;
// for a packed document the next eight bytes are the packed and unpacked
// lengths the trailer claims (32-bit little-endian, given as decimal texts).
// The rest is the file; a packed one gets room for its trailer behind it.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "fuzz/fuzz_support.h"
#include "model/qeArchiveFileHeader.h"
#include "model/qePackedDocumentHeader.h"

using namespace qeLibrary;

namespace {

class Settings : public qePackageSettingsRecord {
 public:
  void ReadOptional(qeArchive& archive) override {
    uint32_t present = 0;
    archive >> present;
    if (present == 0) return;
    env.SetDefaults();
    env.Read(archive);
  }
  std::unique_ptr<qePackageSettingsRecord> MakeEmpty() const override { return std::make_unique<Settings>(); }
  qeEnvironmentINI env;
};

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qeFuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 26)) return 0;
  qePackedTrailer trailer;
  std::string file;
  if (data[0] & 1) {
    if (size < 9) return 0;
    trailer.marker = QE_PACKED_DOCUMENT_MARKER;
    trailer.packedLength = std::to_string(Word(data + 1));
    trailer.unpackedLength = std::to_string(Word(data + 5));
    file.assign(reinterpret_cast<const char*>(data + 9), size - 9);
    file.append(77 + trailer.packedLength.size() + trailer.unpackedLength.size(), '\0');
  } else {
    file.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  const std::string path =
      qeFuzz::InputFile(reinterpret_cast<const uint8_t*>(file.data()), file.size(), "qed");
  qeCadFileHeader header;
  Settings settings;
  qeReadPackedDocumentHeader(path, trailer, header, settings);
  return 0;
}
