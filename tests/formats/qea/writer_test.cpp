// The ".qea" writer: the export of the reader's fixture against a golden
// file, the field counts of every line, repeatable bytes, and the board read
// back whole by the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/framework/qeBoardSummary.h"
#include "formats/qea/qePcbParserMXE.h"
#include "foundation/qeArchive.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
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

// What a read board holds that the export must keep, as comparable text:
// board pins, vias, route pieces, teardrops and fill pieces (with their
// voids), each with its net, layer and coordinates.
std::vector<std::string> Routing(const qeTest::Board& b) {
  std::vector<std::string> out;
  auto xy = [](double x, double y) { return std::to_string(x) + "," + std::to_string(y); };
  for (const qeInstPin* pin : b.Children<qeInstPin>(QE_TYPE_INSTPIN))
    out.push_back("pin " + std::string(static_cast<const char*>(pin->GetPinNumber())) + " " +
                  xy(pin->GetOrigin().x, pin->GetOrigin().y));
  for (const qeInstVia* via : b.Children<qeInstVia>(QE_TYPE_INSTVIA))
    out.push_back("via " + std::string(static_cast<const char*>(via->GetNetName())) + " " +
                  xy(via->GetOrigin().x, via->GetOrigin().y));
  for (uint32_t type : {QE_TYPE_NETSEG, QE_TYPE_NETSEGARC})
    for (const qeNetSeg* seg : b.Children<qeNetSeg>(type)) {
      std::string line = std::string(type == QE_TYPE_NETSEG ? "segment " : "arc ") +
                         static_cast<const char*>(seg->GetNetName()) + " L" + std::to_string(seg->GetLayer()) +
                         " w" + std::to_string(seg->width) + " " + xy(seg->start.x, seg->start.y) + " " +
                         xy(seg->end.x, seg->end.y);
      if (type == QE_TYPE_NETSEGARC) {
        const qePoint c = static_cast<const qeNetSegArc*>(seg)->GetCenter();
        line += " c" + xy(c.x, c.y) + " r" + std::to_string(c.r);
      }
      out.push_back(line);
    }
  for (const qeNetTear* tear : b.Children<qeNetTear>(QE_TYPE_NETTEAR)) {
    const qeRect box = tear->GetShape()->GetOutline()->GetBounds();
    out.push_back("tear " + std::string(static_cast<const char*>(tear->GetNetName())) + " L" +
                  std::to_string(tear->GetLayer()) + " " + xy(box.GetMinX(), box.GetMinY()) + " " +
                  xy(box.GetMaxX(), box.GetMaxY()));
  }
  for (const qeNetFill* fill : b.Children<qeNetFill>(QE_TYPE_NETFILL))
    for (int32_t i = 0; i < fill->GetShapes().GetCount(); ++i) {
      const qeNetShape* piece = fill->GetShapes().GetAt(i);
      std::string line = "fill piece " + std::string(static_cast<const char*>(fill->GetNetName())) + " L" +
                         std::to_string(piece->GetLayer());
      std::vector<const qePolygon*> rings{piece->GetOutline()};
      for (int32_t v = 0; v < piece->GetVoids().GetCount(); ++v) rings.push_back(piece->GetVoids().GetAt(v));
      for (const qePolygon* ring : rings) {
        const qeRect box = ring->GetBounds();
        line += " [" + xy(box.GetMinX(), box.GetMinY()) + " " + xy(box.GetMaxX(), box.GetMaxY()) + "]";
      }
      out.push_back(line);
    }
  std::sort(out.begin(), out.end());
  return out;
}

// Our writer's export read straight back by the reader, both as written now
// and as the committed golden file: no record is refused, and components,
// pins, board pins, routing, fills, layers and bounds are those of the board
// that was written.
TEST(QeaWriter, WrittenBoardReadsBackWhole) {
  qeTest::Board original;
  qeTest::ReadInto(original, qeTest::DataPath("board.qea"));
  const std::string fresh = TempPath("readback.qea");
  std::ofstream(fresh, std::ios::binary) << Export(original.board, "readback_written.qea");
  // Without its header the layout still shows in its padstacks' flip flags.
  const std::string headless = TempPath("readback_headless.qea");
  {
    std::istringstream golden(qeTest::ReadWhole(qeTest::DataPath("board_export.qea")));
    std::ofstream out(headless, std::ios::binary);
    for (std::string line; std::getline(golden, line);)
      if (line.empty() || line[0] != '#') out << line << "\n";
  }
  for (const std::string& path : {fresh, qeTest::DataPath("board_export.qea"), headless}) {
    SCOPED_TRACE(path);
    qeTest::Board back;
    qeTest::MsgCapture capture;
    {
      qePcbParserMXE reader{qeFile(path.c_str())};
      reader.Parse(&back.board);
      EXPECT_TRUE(reader.IsExportLayout());
    }
    for (const qeTest::Report& r : capture.reports())
      EXPECT_EQ(r.level & QE_LEVEL_ERROR, 0u) << r.message;
    EXPECT_FALSE(capture.Contains("Too Few Tokens"));

    // The board geometry comes back as a component without reference
    // designator and pins; its cell's pin (MH1) as the board pin it was.
    std::map<std::string, Placed> was = Components(original), is = Components(back);
    ASSERT_EQ(is.count(""), 1u);
    EXPECT_EQ(is[""].pins.size(), 0u);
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
    // The one difference: the fill's pieces come back closed and without
    // the outline of their pour, which the export does not write; the
    // piece and its void cover what they covered.
    EXPECT_EQ(Routing(back), Routing(original));

    for (uint32_t id : {1u, 2u, 3u, 4094u}) {
      SCOPED_TRACE(id);
      const qePcbLayer* a = original.layers.FindLayer(id);
      const qePcbLayer* c = back.layers.FindLayer(id);
      ASSERT_NE(a, nullptr);
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(back.Name(id), original.Name(id));
      EXPECT_EQ(c->IsPlane(), a->IsPlane());
      EXPECT_EQ(c->IsPositive(), a->IsPositive());
    }

    const stBoardSummary a = qeSummariseBoard(original.board), c = qeSummariseBoard(back.board);
    // Shapes: the route and place keep-ins the writer adds, read as the
    // outline is, unfilled (filled they covered the whole board). Ties: the
    // board's tie list is not part of the export layout, and the legs of
    // the fills' ties find no pin or via (each reported). Design nets: a net
    // without routing (VCC) is written as no NET block; its pins keep their
    // net names. Library: only what the export uses is written. Bounds: the
    // board outline, a 10-wide stroke, is written as a filled outline
    // without width, so the box shrinks by its half width where it alone
    // reaches out (the 8-wide trace at the origin then sets the left edge).
    EXPECT_EQ(c.Count("components"), a.Count("components") + 1);
    EXPECT_EQ(c.Count("shapes"), a.Count("shapes") + 2);
    for (const qePcbShape* shape : back.Children<qePcbShape>(QE_TYPE_PCBSHAPE)) {
      const uint32_t cls = static_cast<uint32_t>(shape->GetLayer()) & ~0xFFFu;
      if (cls == 0x10010000u || cls == 0x10011000u || cls == 0x10001000u) EXPECT_EQ(shape->filled, 0) << cls;
    }
    EXPECT_EQ(c.Count("ties"), 0);
    for (const char* kind : {"board pins", "component pins", "component texts", "vias", "segments", "arcs",
                             "traces", "fills", "fill pieces", "teardrops", "texts"})
      EXPECT_EQ(c.Count(kind), a.Count(kind)) << kind;
    EXPECT_EQ(c.designNets, a.designNets - 1);
    EXPECT_EQ(c.padstacks, a.padstacks);
    EXPECT_EQ(c.cells, a.cells);
    EXPECT_EQ(std::vector<double>({c.minX, c.minY, c.maxX, c.maxY}), std::vector<double>({-4, a.minY, 2000, 1000}));
    EXPECT_EQ(std::vector<double>({a.minX, a.maxX, a.maxY}), std::vector<double>({-5, 2005, 1005}));
  }
}

// A small synthetic board: layers 1, 2, 4094, silk top, a board outline
// rectangle from (-10, 0) to (20, 30).
struct SmallBoard : qeTest::Board {
  explicit SmallBoard(int32_t kind = 0x10000, int32_t unit = QE_UNIT_MM) {
    board.SetDesignKind(kind);
    board.SetUnit(unit);
    board.SetName("SMALL");
    for (uint32_t id : {1u, 2u, 4094u, 0x10002001u, 0x10001000u}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(static_cast<int32_t>(id));
      layer->SetName(id == 0x10002001u ? "Silk" : "L");
      layers.AddLayer(layer);
    }
    auto* outline = new qePcbShape();
    auto* polygon = new qePolygon();
    for (const qePoint& p : {qePoint(-10, 0), qePoint(20, 0), qePoint(20, 30), qePoint(-10, 30), qePoint(-10, 0)})
      polygon->AddPoint(p, true);
    outline->SetOutline(polygon);
    outline->SetLayer(0x10001000);
    outline->filled = 1;
    outline->XUpdateBoundBox();
    board.AddChild(outline);
  }
  // A cell with one pin and, optionally, a reference designator label.
  qeLibComp* Cell(const char* name, int32_t packageClass, bool refDes) {
    auto* pad = new qeLibPad();
    pad->SetName("P1");
    auto* circle = new qeGfxShape();
    circle->kind = QE_SHAPE_CIRCLE;
    circle->size = qeSize(1, 1);
    circle->UpdateOutline();
    pad->AddShape(circle);
    pad->XUpdateBoundBox();
    library.AddPad(pad);
    auto* stack = new qeLibStack();
    stack->SetName("S1");
    stack->AddPad(static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false)));
    library.AddStack(stack);
    auto* cell = new qeLibComp();
    cell->SetName(name);
    cell->SetUnit(QE_UNIT_MM);
    cell->SetPackageClass(packageClass);
    auto* pin = static_cast<qeInstVia*>(stack->CreateInstance(0, 0, 0, false, false));
    cell->AddChild(pin->CreatePinCopy());
    delete pin;
    if (refDes) {
      auto* label = new qePcbLabel();
      label->SetLayer(0x10002001);
      label->SetLabelKind(2);
      static_cast<qeString&>(*label) = "X";
      cell->AddChild(label);
    }
    cell->XUpdateBoundBox();
    library.AddComp(cell);
    auto* comp = static_cast<qeInstComp*>(cell->CreateInstance(5, 15, 0, false, false));
    comp->SetRefDes("U1");
    board.AddChild(comp);
    return cell;
  }
};

std::vector<std::string> LineOf(const std::string& text, const std::string& keyword) {
  std::vector<std::string> lines;
  qeTest::SplitCrLf(text, lines);
  for (const std::string& line : lines)
    if (line.rfind(keyword + "\t", 0) == 0) return qeTest::SplitFields(line);
  return {};
}

TEST(QeaWriter, RecordExamples) {
  SmallBoard b;
  b.Cell("QFP", 0x10000, true);
  const std::string text = Export(b.board, "small.qea");
  const std::vector<std::string> layout = LineOf(text, "LAYOUT");
  ASSERT_GE(layout.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(layout.begin() + 2, layout.begin() + 6),
            (std::vector<std::string>{"-15.000000", "0.000000", "30.000000", "45.000000"}));
  const std::vector<std::string> cell = LineOf(text, "COMPLIB");
  ASSERT_GE(cell.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(cell.begin() + 4, cell.begin() + 8),
            (std::vector<std::string>{"-100.000000", "-100.000000", "100.000000", "100.000000"}));
  const std::vector<std::string> label = LineOf(text, "LABEL");
  ASSERT_GE(label.size(), 3u);
  EXPECT_EQ(label[1], "\"RefDes\"");
  EXPECT_EQ(label[2], "\"U*\"");
}

TEST(QeaWriter, PadsTextsShrinkToSeventyPercent) {
  SmallBoard b(0x40000);
  auto* text = new qePcbLabel();
  text->SetLayer(0x10002001);
  text->SetLabelKind(1);
  static_cast<qeString&>(*text) = "NOTE";
  text->charHeight = 1.0;
  text->charWidth = 1.0;
  b.board.AddChild(text);
  const std::vector<std::string> label = LineOf(Export(b.board, "pads_text.qea"), "LABEL");
  ASSERT_EQ(label.size(), 20u);
  EXPECT_EQ(label[11], "0.490000");
  EXPECT_EQ(label[12], "0.700000");
}

TEST(QeaWriter, WordsAndSpans) {
  SmallBoard b;
  auto* doc = new qePcbLayer();
  doc->SetLayer(0x60004007);
  doc->SetName("Doc");
  b.layers.AddLayer(doc);
  qeTest::SectionWriter w(&b.board);
  const struct {
    uint32_t id;
    const char* given;
    const char* word;
  } layers[] = {{0x10002001, "", "eSilk_Top"}, {0x10002FFE, "", "eSilk_Btm"}, {0x10002000, "", "eSilk"},
                {0x10013002, "", "eKeepoutTraceVia_2"}, {5, "", "5"}, {0, "", "All Layers"},
                {0x60004007, "", "\"Doc\""}, {0x60004008, "", ""}, {0x60004008, "Given", "\"Given\""}};
  for (const auto& l : layers) {
    std::string out;
    w.GetLayerWord(static_cast<int32_t>(l.id), l.given, out);
    EXPECT_EQ(out, l.word) << std::hex << l.id;
  }
  EXPECT_STREQ(qePcbWriterQEA::GetJustifyWord(2), "eHCenter");
  EXPECT_STREQ(qePcbWriterQEA::GetJustifyWord(0), "eHCenter");
  EXPECT_STREQ(qePcbWriterQEA::GetUnitWord(4), "eUnknown");
  EXPECT_STREQ(qePcbWriterQEA::GetStackWord(0x2020001), "eMounting");
  EXPECT_STREQ(qePcbWriterQEA::GetPackageWord(0x2000000), "eGeneric");

  // A via whose library item is no padstack spans the no-layer id.
  qeInstVia via;
  qeLibPad pad;
  via.SetLibItem(&pad);
  via.SetGeometryName("V");
  std::string out;
  w.WriteVia(out, via);
  const std::vector<std::string> f = qeTest::SplitFields(out.substr(0, out.size() - 2));
  EXPECT_EQ(f[4], "1610633216");
  EXPECT_EQ(f[5], "1610633216");

  // Pads in the second span; fewer than two spans count every pad.
  qeLibStack stack;
  auto* top = new qeInstPad();
  top->SetLayer(1);
  auto* inner = new qeInstPad();
  inner->SetLayer(2);
  stack.AddPad(top);
  stack.AddPad(inner);
  stack.ClearBuildups();
  EXPECT_TRUE(w.IsPadInSpan(stack, *top));
  stack.AddBuildup(1, 4094);
  EXPECT_TRUE(w.IsPadInSpan(stack, *top));
  stack.AddBuildup(2, 4094);
  EXPECT_FALSE(w.IsPadInSpan(stack, *top));
  EXPECT_TRUE(w.IsPadInSpan(stack, *inner));
}

// The format has no escape: a '"', TAB, CR or LF in a name would split the
// record, so it is written '_' and the name reported once.
TEST(QeaWriter, NamesThatWouldSplitARecordAreSanitisedAndReportedOnce) {
  SmallBoard b;
  for (double x : {1.0, 2.0}) {
    auto* text = new qePcbLabel();
    text->SetLayer(0x10002001);
    text->SetLabelKind(1);
    static_cast<qeString&>(*text) = "say \"hi\"\tnow";
    text->position = qePoint(x, 0);
    b.board.AddChild(text);
  }
  qeTest::MsgCapture capture;
  const std::string text = Export(b.board, "quotes.qea");
  std::vector<std::string> lines;
  ASSERT_TRUE(qeTest::SplitCrLf(text, lines));
  int labels = 0;
  for (const std::string& line : lines)
    if (line.rfind("LABEL\t", 0) == 0) {
      EXPECT_EQ(qeTest::SplitFields(line).size(), 20u);
      EXPECT_EQ(qeTest::SplitFields(line)[2], "\"say _hi__now\"");
      ++labels;
    }
  EXPECT_EQ(labels, 2);
  int reports = 0;
  for (const auto& r : capture.reports()) reports += r.message.find("say _hi__now") != std::string::npos;
  EXPECT_EQ(reports, 1);
}

// Every conductor layer is written, also an inner id past the count.
TEST(QeaWriter, StackupKeepsInnerLayersWithGaps) {
  SmallBoard b;
  auto* inner = new qePcbLayer();
  inner->SetLayer(5);
  inner->SetName("IN5");
  b.layers.AddLayer(inner);
  std::vector<std::string> lines;
  ASSERT_TRUE(qeTest::SplitCrLf(Export(b.board, "gaps.qea"), lines));
  std::vector<std::string> ids;
  for (const std::string& line : lines)
    if (line.rfind("LAYER\t", 0) == 0) ids.push_back(qeTest::SplitFields(line)[1]);
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "5", "4094"}));
  EXPECT_EQ(LineOf(Export(b.board, "gaps2.qea"), "STACKUP")[2], "4");
}

// A block head counts the records that follow; what is left out is
// reported.
TEST(QeaWriter, BlockCountsEqualTheRecordsWritten) {
  SmallBoard b;
  b.Cell("QFP", 0x10000, false);
  qeInstComp* comp = b.Children<qeInstComp>(QE_TYPE_INSTCOMP).front();
  auto* via = static_cast<qeInstVia*>(b.library.FindStack("S1")->CreateInstance(5, 15, 0, false, false));
  qeInstPin* good = via->CreatePinCopy();
  delete via;
  good->SetPinNumber("1");
  comp->AddPin(good);
  auto* lost = new qeInstPin();
  lost->SetGeometryName("MISSING");
  lost->SetPinNumber("2");
  comp->AddPin(lost);
  qeTest::MsgCapture capture;
  const std::string text = Export(b.board, "counts.qea");
  std::vector<std::string> lines;
  ASSERT_TRUE(qeTest::SplitCrLf(text, lines));
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("COMP\t\"U1\"", 0) != 0) continue;
    EXPECT_EQ(qeTest::SplitFields(lines[i])[9], "1");
    EXPECT_EQ(lines[i + 1].rfind("PIN\t", 0), 0u);
    EXPECT_EQ(lines[i + 2], "END\tCOMP");
  }
  EXPECT_TRUE(capture.Contains("MISSING"));
}

// A fill shown by every piece (several islands of one copper area) writes
// each piece; a fill shown by its first piece writes that one.
TEST(QeaWriter, FillsWriteThePiecesTheyShow) {
  SmallBoard b;
  auto piece = [](double x) {
    auto* shape = new qeNetShape();
    auto* polygon = new qePolygon();
    for (const qePoint& p : {qePoint(x, 0), qePoint(x + 1, 0), qePoint(x + 1, 1), qePoint(x, 1), qePoint(x, 0)})
      polygon->AddPoint(p, true);
    shape->SetOutline(polygon);
    shape->SetLayer(1);
    shape->filled = 1;
    return shape;
  };
  struct Case {
    const char* net;
    int32_t mode;
    int shapes;
  };
  const Case cases[] = {{"EVERY", 2, 3}, {"FIRST", qeNetFill::MODE_FIRST_SHAPE, 1}};
  for (const Case& c : cases) {
    auto* fill = new qeNetFill();
    fill->SetMode(c.mode);
    fill->SetLayer(1);
    fill->SetNetName(c.net);
    for (double x : {0.0, 3.0, 6.0}) fill->AddShape(piece(x));
    fill->XUpdateBoundBox();
    b.board.AddChild(fill);
  }
  // Without an outline of its own the fill is as large as its pieces.
  const auto fills = b.Children<qeNetFill>(QE_TYPE_NETFILL);
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_DOUBLE_EQ(fills[0]->GetBoundBox().GetMaxX(), 7);
  EXPECT_DOUBLE_EQ(fills[1]->GetBoundBox().GetMaxX(), 1);
  std::vector<std::string> lines;
  ASSERT_TRUE(qeTest::SplitCrLf(Export(b.board, "fill_pieces.qea"), lines));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.net);
    const std::string head = std::string("NET\t\"") + c.net + "\"";
    // The net's fills come in a block of their own, after its routing.
    int shapes = 0;
    bool inFills = false;
    for (const std::string& line : lines) {
      if (line.rfind(head, 0) == 0) inFills = qeTest::SplitFields(line).back() != "0";
      if (line == "END\tNET") inFills = false;
      if (inFills && line.rfind("SHAPE\t", 0) == 0) ++shapes;
    }
    EXPECT_EQ(shapes, c.shapes);
  }
}

}  // namespace
