// The ".qea" writer: the export of the reader's fixture against a golden
// file, the field counts of every line, repeatable bytes, and the board read
// back through the import layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "formats/framework/qeBoardSummary.h"
#include "formats/qea/qePcbParserMXE.h"
#include "foundation/qeArchive.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "qea_support.h"
#include "qea_writer_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

std::string TempPath(const char* name) {
  const fs::path dir = fs::temp_directory_path() / ("norvane_qea_writer_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return (dir / name).string();
}

std::string Export(const qeLibBoard& board, const char* name) {
  qeTest::SectionWriter writer(&board);
  qeFile file(TempPath(name).c_str());
  EXPECT_TRUE(writer.Export(&file));
  return qeTest::ReadWhole(TempPath(name));
}

const std::string& FixtureExport() {
  static const std::string text = [] {
    qeTest::Board b;
    qeTest::ReadInto(b, qeTest::DataPath("board.qea"));
    return Export(b.board, "fixture.qea");
  }();
  return text;
}

// Set NORVANE_REGENERATE_GOLDEN=1 to write the golden file afresh; read
// the diff before committing it.
TEST(QeaWriter, ExportOfTheFixtureMatchesTheGoldenFile) {
  const std::string golden = qeTest::DataPath("board_export.qea");
  if (std::getenv("NORVANE_REGENERATE_GOLDEN") != nullptr) {
    std::ofstream(golden, std::ios::binary) << FixtureExport();
  }
  EXPECT_EQ(FixtureExport(), qeTest::ReadWhole(golden));
}

// Every line of the export ends in CR LF and splits into the field count
// of its record in the export layout.
TEST(QeaWriter, EveryLineSplitsIntoItsFieldCount) {
  const std::map<std::string, std::vector<size_t>> fields = {
      {"STACKUP", {3}},  {"LAYER", {7}},   {"LIBRARY", {5}}, {"PADLIB", {10}}, {"HOLELIB", {9}},
      {"STACKLIB", {7}}, {"HOLE", {2}},    {"PAD", {3}},     {"COMPLIB", {11}}, {"PIN", {8}},
      {"LAYOUT", {11}},  {"COMP", {14}},   {"LABEL", {20}},  {"SHAPE", {7}},   {"VOID", {2}},
      {"POINT", {4, 5}}, {"NET", {5}},     {"TRACE", {4}},   {"VIA", {8}},     {"TIE", {7, 8}},
      {"TEAR", {4}},     {"END", {2}},     {"UPDATE", {2}},
  };
  std::vector<std::string> lines;
  ASSERT_TRUE(qeTest::SplitCrLf(FixtureExport(), lines));
  std::map<std::string, int> seen;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = qeTest::SplitFields(line);
    const auto expected = fields.find(f[0]);
    ASSERT_NE(expected, fields.end()) << line;
    const auto& counts = expected->second;
    EXPECT_NE(std::find(counts.begin(), counts.end(), f.size()), counts.end()) << line;
    ++seen[f[0]];
  }
  for (const char* kind : {"LAYER", "PADLIB", "HOLELIB", "STACKLIB", "COMPLIB", "PIN", "LABEL", "SHAPE", "COMP", "NET",
                           "TRACE", "VIA", "TEAR", "POINT"})
    EXPECT_GT(seen[kind], 0) << kind;
}

std::vector<uint8_t> BoardBytes(const qeTest::Board& b) {
  qeArchiveString out;
  out.SetVersion(20200101);
  b.library.Write(out);
  b.parts.Write(out);
  b.nets.Write(out);
  b.board.Write(out);
  const auto* p = reinterpret_cast<const uint8_t*>(out.GetData());
  return std::vector<uint8_t>(p, p + out.GetLength());
}

// An export leaves the open board as it was, and writing again, by a new
// writer or from a second board read from the same file, gives the same
// bytes.
TEST(QeaWriter, ExportChangesNothingAndRepeatsItsBytes) {
  qeTest::Board first;
  qeTest::ReadInto(first, qeTest::DataPath("board.qea"));
  const std::vector<uint8_t> before = BoardBytes(first);
  const std::string once = Export(first.board, "once.qea");
  EXPECT_EQ(BoardBytes(first), before);
  EXPECT_EQ(Export(first.board, "twice.qea"), once);
  qeTest::Board second;
  qeTest::ReadInto(second, qeTest::DataPath("board.qea"));
  EXPECT_EQ(Export(second.board, "second.qea"), once);
}

struct Placed {
  double x, y, angle;
  bool mirror;
  int32_t layer;
  std::vector<std::string> pins;
};

std::map<std::string, Placed> Components(const qeTest::Board& b) {
  std::map<std::string, Placed> out;
  for (const qeInstComp* c : b.Children<qeInstComp>(QE_TYPE_INSTCOMP)) {
    Placed p{c->GetOrigin().x, c->GetOrigin().y, c->GetAngle(), c->IsMirrored(), c->GetLayer(), {}};
    for (int32_t i = 0; i < c->GetPins().GetCount(); ++i) {
      const qeInstPin* pin = c->GetPins().GetAt(i);
      p.pins.push_back(std::string(static_cast<const char*>(pin->GetPinNumber())) + "@" +
                       std::to_string(pin->GetOrigin().x) + "," + std::to_string(pin->GetOrigin().y) + "/" +
                       std::to_string(pin->GetAngle()) + (pin->IsMirrored() ? "M" : "") + ":" +
                       static_cast<const char*>(pin->GetNetName()));
    }
    out[static_cast<const char*>(c->GetRefDes())] = p;
  }
  return out;
}

// The export read back through the import layout: every component, pin and
// via is where it was.
TEST(QeaWriter, WrittenBoardReadsBackAtItsPlaces) {
  qeTest::Board original;
  qeTest::ReadInto(original, qeTest::DataPath("board.qea"));
  const std::string imported = qeTest::ExportToImportLayout(Export(original.board, "readback.qea"));
  const std::string path = TempPath("readback_import.qea");
  std::ofstream(path, std::ios::binary) << imported;
  qeTest::Board back;
  qeTest::ReadInto(back, path);

  // The board geometry comes back as a component without reference
  // designator holding the board pin (MH1); the real ones are equal.
  std::map<std::string, Placed> was = Components(original), is = Components(back);
  ASSERT_EQ(is.count(""), 1u);
  ASSERT_EQ(is[""].pins.size(), 0u);
  is.erase("");
  ASSERT_EQ(is.size(), was.size());
  for (const auto& [refDes, p] : was) {
    SCOPED_TRACE(refDes);
    const Placed& q = is.at(refDes);
    EXPECT_DOUBLE_EQ(q.x, p.x);
    EXPECT_DOUBLE_EQ(q.y, p.y);
    EXPECT_DOUBLE_EQ(q.angle, p.angle);
    EXPECT_EQ(q.mirror, p.mirror);
    EXPECT_EQ(q.layer, p.layer);
    EXPECT_EQ(q.pins, p.pins);
  }
  const auto vias = original.Children<qeInstVia>(QE_TYPE_INSTVIA), backVias = back.Children<qeInstVia>(QE_TYPE_INSTVIA);
  ASSERT_EQ(backVias.size(), vias.size());
  for (size_t i = 0; i < vias.size(); ++i) {
    EXPECT_EQ(backVias[i]->GetOrigin().x, vias[i]->GetOrigin().x);
    EXPECT_EQ(backVias[i]->GetOrigin().y, vias[i]->GetOrigin().y);
    EXPECT_STREQ(backVias[i]->GetNetName(), vias[i]->GetNetName());
  }
  const stBoardSummary a = qeSummariseBoard(original.board), c = qeSummariseBoard(back.board);
  // Components: the board geometry is one more. Board pins: MH1 moved into
  // the board geometry's cell. Shapes: route and place keep-ins added.
  // Ties: the board's tie list is not part of the export layout, and the
  // legs of the fills' ties find no pin or via (each reported). Design
  // nets: a net without routing (VCC) is written as no NET block; its pins
  // keep their net names. Library: only what the export uses is written.
  // Bounds: the board outline, a 10-wide stroke, is written as a filled
  // outline without width, so the box shrinks by its half width where it
  // alone reaches out (the 8-wide trace at the origin then sets the left
  // edge).
  EXPECT_EQ(c.Count("components"), a.Count("components") + 1);
  EXPECT_EQ(a.Count("board pins"), 1);
  EXPECT_EQ(c.Count("board pins"), 0);
  EXPECT_EQ(c.Count("shapes"), a.Count("shapes") + 2);
  EXPECT_EQ(c.Count("ties"), 0);
  for (const char* kind : {"component pins", "component texts", "vias", "segments", "arcs", "traces", "fills",
                           "fill pieces", "teardrops", "texts"})
    EXPECT_EQ(c.Count(kind), a.Count(kind)) << kind;
  EXPECT_EQ(c.designNets, a.designNets - 1);
  EXPECT_EQ(c.padstacks, a.padstacks);
  EXPECT_EQ(c.cells, a.cells);
  EXPECT_EQ(std::vector<double>({c.minX, c.minY, c.maxX, c.maxY}), std::vector<double>({-4, a.minY, 2000, 1000}));
  EXPECT_EQ(std::vector<double>({a.minX, a.maxX, a.maxY}), std::vector<double>({-5, 2005, 1005}));
}

}  // namespace
