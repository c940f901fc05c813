// Shared pieces of the Gerber and Excellon reader tests: a board with its
// managers and a reader that interprets texts on a layer of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "model/qeGbrAperture.h"
#include "model/qeGbrLine.h"
#include "model/qeGbrPolygon.h"
#include "model/qeGbrShape.h"
#include "model/qeTypeCodes.h"

namespace qeTest {

struct GerberBoard : qeLibrary::qeManagedBoard {
  template <class T>
  std::vector<T*> Children(uint32_t type, int32_t layer = -1) const {
    std::vector<T*> out;
    const auto& children = board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      qeLibrary::qeCadPcb* c = children.GetAt(i);
      if (c != nullptr && c->GetTypeCode() == type && (layer < 0 || c->GetLayer() == layer))
        out.push_back(static_cast<T*>(c));
    }
    return out;
  }
  std::vector<qeLibrary::qeGbrShape*> Flashes(int32_t layer = -1) const {
    return Children<qeLibrary::qeGbrShape>(qeLibrary::QE_TYPE_GBRSHAPE, layer);
  }
  std::vector<qeLibrary::qeGbrLine*> Draws(int32_t layer = -1) const {
    return Children<qeLibrary::qeGbrLine>(qeLibrary::QE_TYPE_GBRLINE, layer);
  }
  std::vector<qeLibrary::qeGbrPolygon*> Polygons(int32_t layer = -1) const {
    return Children<qeLibrary::qeGbrPolygon>(qeLibrary::QE_TYPE_GBRPOLYGON, layer);
  }
};

// The vertices of a polygon as (x, y, r) triples.
struct Vertex {
  double x, y, r;
};
inline std::vector<Vertex> Vertices(const qeLibrary::qePolygon* polygon) {
  std::vector<Vertex> out;
  if (polygon == nullptr) return out;
  for (auto it = polygon->GetPointIterator(); it.GetNode() != nullptr; it++)
    out.push_back({it.GetNode()->value.x, it.GetNode()->value.y, it.GetNode()->value.r});
  return out;
}

// Interprets texts as files on a board; each Run makes the next layer.
class GerberRun {
 public:
  explicit GerberRun(GerberBoard& board)
      : m_board(board),
        m_reader(std::make_unique<qeLibrary::qePcbParserGBR>(qeLibrary::qeFile(""), nullptr,
                                                              nullptr)) {}
  qeLibrary::qePcbParserGBR& Reader() { return *m_reader; }
  // Interprets the text on the layer; `keepOpen` leaves the file open so a
  // test can look at the modal state before Bind.
  void Gerber(const std::string& text, int32_t layer = 1, bool keepOpen = false) {
    m_reader->BeginText(&m_board.board, layer, "test.gbr", false);
    m_reader->InterpretGerber(text);
    if (!keepOpen) m_reader->EndText();
  }
  void Drill(const std::string& text, int32_t layer = 1, bool keepOpen = false) {
    m_reader->BeginText(&m_board.board, layer, "test.drl", true);
    m_reader->InterpretDrill(text);
    if (!keepOpen) m_reader->EndText();
  }

 private:
  GerberBoard& m_board;
  std::unique_ptr<qeLibrary::qePcbParserGBR> m_reader;
};

inline std::string DataPath(const std::string& name) {
  return std::string(NORVANE_TEST_DATA) + "/" + name;
}

// Reads the fixture gerber/<name> with Parse, as a one-file list from the
// user reaches the reader.
inline void ReadFixture(GerberBoard& board, const std::string& name) {
  qeLibrary::qeContainerVector<qeLibrary::qeString> paths;
  paths.Add(qeLibrary::qeString(DataPath("gerber/" + name).c_str()));
  qeLibrary::qePcbParserGBR reader(qeLibrary::qeFile(""), &paths, nullptr);
  reader.Parse(&board.board);
}

}  // namespace qeTest
