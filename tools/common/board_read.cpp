/*
 * Picks a format reader for a board from its path and runs that reader into the caller's document.
 * A caller gets a BoardSource from ChooseBoardSource and hands it to ReadBoardFiles, which takes
 * it as given and does not check it against the files. ReadBoardFiles collects the reader's
 * messages while ReadWithReader does the parsing, and prints them only if the read failed. Readers
 * fail in two ways that end up as one false: a thrown uint32_t, or a check made after the parse.
 */
#include "board_read.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/allegro/qePcbParserBRD.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/gds/qePcbParserGDS.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/zuken/qePcbParserZKN.h"
#include "foundation/qeMsg.h"
#include "platform/files.h"

using namespace qeLibrary;

namespace tools {

namespace {

// Only the path is lowered, so `ext` must be given in lower case with its dot. For "A.GDS" and
// ".gds" the comparison starts at index 5 - 4 = 1 and matches; a path that is nothing but ".gds"
// is refused by the length test.
bool HasExtension(const std::string& path, const char* ext) {
  const size_t n = std::char_traits<char>::length(ext);
  if (path.size() <= n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ext[i]) return false;
  return true;
}

bool IsZuken(const qeFile& input) {
  qeString ext = input.GetExtension();
  ext.MakeUpper();
  // A "PCB" extension alone is not enough: without the Zuken signature the file falls through to
  // the later tests in ChooseBoardSource and ends as Gerber.
  return ext == "FTF" || ext == "PCF" || ext == "PRF" || ext == "DSGF" || ext == "CDF" || ext == "DSGN" ||
         (ext == "PCB" && qeIsZukenPcbFile(input.GetPath()));
}

// The warnings and errors a read reports, kept to say why it failed.
void KeepReport(void* context, uint32_t level, const char* message, const char*) {
  if ((level & (QE_LEVEL_ERROR | QE_LEVEL_WARNING)) == 0 || message == nullptr) return;
  auto& kept = *static_cast<std::vector<std::string>*>(context);
  // The first 20 messages are kept and later ones dropped, which bounds the output of a read that
  // complains about every object.
  if (kept.size() < 20) kept.emplace_back(message);
}

bool ReadWithReader(const std::vector<std::string>& files, BoardSource source, qeManagedBoard& document,
                    bool drawOnly);

}  // namespace

bool ReadBoardFiles(const std::vector<std::string>& files, BoardSource source, qeManagedBoard& document,
                    bool drawOnly) {
  if (files.empty()) {
    std::fputs("cannot read: no file given\n", stderr);
    return false;
  }
  std::vector<std::string> reports;
  qeMsgSetObserver(KeepReport, &reports);
  const bool read = ReadWithReader(files, source, document, drawOnly);
  // The observer holds a pointer to the local `reports`, so it has to be removed before this
  // function returns.
  qeMsgSetObserver(nullptr, nullptr);
  if (read) return true;
  // The reader's own words say why; a reader that said nothing still gets
  // a line, so that a failed read never ends silently.
  std::fprintf(stderr, "cannot read %s%s:", files.front().c_str(), files.size() > 1 ? " and the other files" : "");
  if (reports.empty()) std::fputs(" no board was read from it", stderr);
  for (const std::string& report : reports) std::fprintf(stderr, "\n  %s", report.c_str());
  std::fputc('\n', stderr);
  return false;
}

BoardSource ChooseBoardSource(const std::vector<std::string>& files) {
  // An empty list also lands here, so front() below has exactly one path to return.
  if (files.size() != 1) return BoardSource::Gerber;
  const std::string& path = files.front();
  const qeFile input(path.c_str());
  qePcbParserMBS::RegisterFolderTest();
  // This must come before the next test, which takes every remaining folder as ODB++.
  if (plat::IsFolder(path) && qePcbParserMBS::IsBoardStationDesign(path.c_str())) return BoardSource::BoardStation;
  if (plat::IsFolder(path) || input.GetExtension() == "tgz") return BoardSource::Odb;
  if (IsZuken(input)) return BoardSource::Zuken;
  if (input.GetExtension() == "extracta") return BoardSource::Allegro;
  if (HasExtension(path, ".asc")) return BoardSource::Pads;
  if (HasExtension(path, ".qea")) return BoardSource::Qea;
  if (HasExtension(path, ".gds") || HasExtension(path, ".gdsii")) return BoardSource::Gds;
  return BoardSource::Gerber;
}

namespace {

bool ReadWithReader(const std::vector<std::string>& files, BoardSource source, qeManagedBoard& document,
                    bool drawOnly) {
  // Needs a non-empty list, which ReadBoardFiles has checked. Formats other than Gerber read this
  // first file and ignore the rest.
  const qeFile input(files.front().c_str());
  try {
    switch (source) {
      case BoardSource::Gerber: {
        qeContainerVector<qeString> paths;
        for (const std::string& f : files) paths.Add(qeString(f.c_str()));
        qePcbParserGBR reader(input, &paths, nullptr);
        if (drawOnly) {
          document.board.HoldQuadTree(true);
          reader.SetGroupObjects(false);
        }
        reader.Parse(&document.board);
        // A parse that ends without throwing may still have found nothing, so the layer count
        // decides.
        return document.layers.GetLayerCount() > 0;
      }
      case BoardSource::BoardStation: {
        qePcbParserMBS reader{input};
        reader.Parse(&document.board);
        break;
      }
      case BoardSource::Odb:
        qeLoadOdbBoard(input, &document.board);
        break;
      case BoardSource::Zuken: {
        qePcbParserZKN reader{input};
        reader.Parse(&document.board);
        break;
      }
      case BoardSource::Allegro: {
        qePcbParserBRD reader{input};
        reader.Parse(&document.board);
        break;
      }
      case BoardSource::Pads: {
        // Deleting the reader runs the post-read steps.
        qePcbParserPAD reader{input};
        reader.Parse(&document.board);
        break;
      }
      case BoardSource::Qea:
        qeLoadQeaBoard(input, &document.board);
        break;
      case BoardSource::Gds: {
        qePcbParserGDS reader{input};
        reader.Parse(&document.board);
        return !reader.HasError();
      }
    }
  } catch (uint32_t) {
    // The parsers write straight into the document's board, so after a failure it may hold part of
    // a design.
    return false;  // the reader has reported why
  }
  return true;
}

}  // namespace

}  // namespace tools
