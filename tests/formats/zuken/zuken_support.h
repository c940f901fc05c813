// Helpers of the Zuken reader tests: a reader whose board is attached
// without a file, fed with keyword texts.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/zuken/qePcbParserZKN.h"

namespace qeTest {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(NORVANE_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ZukenReader : qeLibrary::qePcbParserZKN {
  ZukenReader() : qePcbParserZKN(qeLibrary::qeFile("board.pcf")) {}
  using qeLibrary::qePcbParser::AttachBoard;
};

// A board (declared first, so it outlives the reader whose destructor runs
// the post-read steps on it) and a reader attached to it.
struct ZukenBoard {
  ZukenBoard() : reader(std::make_unique<ZukenReader>()) { reader->AttachBoard(&doc.board); }

  // Tokenizes the texts (empty: that file is absent).
  void Load(const std::string& pcf, const std::string& ftf = "", const std::string& prf = "") {
    if (!pcf.empty()) {
      EXPECT_TRUE(reader->TokenizeText(pcf, qeLibrary::QE_ZUKEN_PCF));
    }
    if (!ftf.empty()) {
      EXPECT_TRUE(reader->TokenizeText(ftf, qeLibrary::QE_ZUKEN_FTF));
    }
    if (!prf.empty()) {
      EXPECT_TRUE(reader->TokenizeText(prf, qeLibrary::QE_ZUKEN_PRF));
    }
  }
  // Loads a pcf text and binds its header and layers.
  void LoadLayers(const std::string& pcf) {
    Load(pcf);
    ASSERT_TRUE(reader->BindHeader());
    ASSERT_TRUE(reader->BindLayers());
  }

  qeLibrary::qeManagedBoard doc;
  std::unique_ptr<ZukenReader> reader;
};

// A pcf text of `n` conductive layers (numbers 1..n), with the given text
// inserted into the technology container.
inline std::string LayersPcf(int n, const std::string& extra = "", const std::string& layerExtra = "") {
  std::string text = "(pcf (header (unit MM)) (technologyContainer (nonConductiveLayer) (conductiveLayer\n";
  for (int i = 1; i <= n; ++i)
    text += " (layer (layerNumber " + std::to_string(i) + " (type POSI)" + (i == 1 ? layerExtra : "") + "))\n";
  text += ") (footprintLayer) " + extra + "))\n";
  return text;
}

}  // namespace qeTest
