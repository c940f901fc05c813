// Shared pieces of the PADS reader tests: a read of a text or a fixture into
// a board with its managers, with the reports it made, and a dump of every
// record for whole-set comparisons.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "support/msg_capture.h"

namespace qeTest {

inline std::string PadsFixture(const std::string& name) {
  std::ifstream in(std::string(NORVANE_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One read of a PADS text, kept for inspection. The reports are captured
// from before the reader exists until after it is gone. By default only the
// records are read (the binding would consume them); `bind` reads the whole
// board.
struct PadsRead {
  explicit PadsRead(std::string text, bool parse = true, bool bind = false) {
    reader = std::make_unique<qeLibrary::qePcbParserPAD>(qeLibrary::qeFile("mem/memory.asc"));
    reader->SetText(std::move(text));
    if (!parse) return;
    try {
      if (bind) reader->Parse(&board.board);
      else reader->ReadRecords(&board.board);
    } catch (uint32_t c) {
      threw = true;
      code = c;
    }
  }
  qeLibrary::qePcbTransUtilPAD& util() { return reader->GetUtil(); }
  bool Reported(const std::string& fragment) const { return msgs.Contains(fragment); }
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const Report& r : msgs.reports()) n += r.message.find(fragment) != std::string::npos;
    return n;
  }

  MsgCapture msgs;
  qeLibrary::qeManagedBoard board;
  std::unique_ptr<qeLibrary::qePcbParserPAD> reader;
  bool threw = false;
  uint32_t code = 0;
};

// Every record of a read as text, one field after the other.
std::string DumpRecords(const qeLibrary::qePcbTransUtilPAD& u);

// A minimal V9.5 file in mils around the given section text.
inline std::string PadsFile(const std::string& body, const char* version = "V9.5",
                            const char* unit = "MILS", const char* units = "UNITS 0\n") {
  return std::string("!PADS-POWERPCB-") + version + "-" + unit + "! DESIGN DATABASE ASCII FILE 1.0\n*PCB*\n" +
         units + body + "*END*\n";
}

}  // namespace qeTest
