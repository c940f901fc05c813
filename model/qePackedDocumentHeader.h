// The leading records of a ".qed" document, read without loading the board:
// the optional document header, the frame part's presence word and the
// optional package settings. The main frame's package start takes the
// password and the settings from here before it opens the document.
//
// The file is outside input: the trailer's length texts are bounded by the
// file and by what deflate can expand to, every read is checked, and the
// caller's objects change only when the whole leading part read cleanly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qeLibrary {

class qeArchive;
class qeCadFileHeader;

// The marker a packed document ends with.
inline constexpr const char* QE_PACKED_DOCUMENT_MARKER = "$$QWER_3817_ZIP$$";

// What the trailer at the end of a document gives: its last 17 bytes and
// the packed and unpacked lengths as decimal texts (empty when absent).
struct qePackedTrailer {
  std::string marker;
  std::string packedLength;
  std::string unpackedLength;
};

// The package settings object as the header reader sees it.
class qePackageSettingsRecord {
 public:
  virtual ~qePackageSettingsRecord() = default;
  // Reads a 32-bit presence word and, when it is not 0, clears the
  // settings and reads their record.
  virtual void ReadOptional(qeArchive& archive) = 0;
  // A new object of the same kind with its defaults, to try a record on
  // before this one is touched.
  virtual std::unique_ptr<qePackageSettingsRecord> MakeEmpty() const = 0;
};

enum class qePackedHeaderResult {
  READ,          // both objects were read from the file
  NOT_READ,      // no file, or a packed document whose lengths are 0
  BAD_FORMAT,    // damaged or hostile: reported, objects untouched
};

// Reads the leading records of the document at `path`, whose trailer the
// package reader found: a plain archive unless the marker is the packed
// one, else the zlib stream at the start of the file.
qePackedHeaderResult qeReadPackedDocumentHeader(const std::string& path, const qePackedTrailer& trailer,
                                                qeCadFileHeader& header,
                                                qePackageSettingsRecord& settings);

}  // namespace qeLibrary
