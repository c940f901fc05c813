// Whole files: boards read by our reader, written by the writer at their
// own version (or at the versions PADS users exchange), and read again.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qeBoardSummary.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeTypeCodes.h"
#include "pads_support.h"
#include "writer_support.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

std::string S(const qeString& s) { return s.GetText() != nullptr ? s.GetText() : ""; }

// What a round trip is judged by: parts with place, side and angle; pins
// with their nets; vias; segments; fills; the kept *MISC* lines.
struct Contents {
  std::map<std::string, std::string> parts;      // refdes -> "x y angle side"
  std::map<std::string, std::string> pins;       // refdes.pin -> net
  std::map<std::string, std::string> pinPlaces;  // refdes.pin -> "x y"
  std::multiset<std::string> vias;               // "x y net"
  int segments = 0;
  int fills = 0;
  int miscLines = 0;
};

std::string Num(double v) {
  char text[32];
  // Hundredths of the board unit: mil and inch boards are written on a
  // grid of 381 basic units (0.01 mil).
  std::snprintf(text, sizeof text, "%.2f", std::fabs(v) < 5e-3 ? 0.0 : v);
  return text;
}

Contents Collect(const qeLibBoard& board) {
  Contents c;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* o = board.GetChildren().GetAt(i);
    if (o == nullptr) continue;
    switch (o->GetTypeCode()) {
      case QE_TYPE_INSTCOMP: {
        const auto* comp = static_cast<const qeInstComp*>(o);
        const std::string ref = S(comp->GetRefDes());
        c.parts[ref] = Num(comp->GetOrigin().x) + " " + Num(comp->GetOrigin().y) + " " + Num(comp->GetAngle()) +
                       (comp->IsMirrored() ? " bottom" : " top");
        for (int32_t k = 0; k < comp->GetPins().GetCount(); ++k) {
          const qeInstPin* pin = comp->GetPins().GetAt(k);
          c.pins[ref + "." + S(pin->GetPinNumber())] = S(pin->GetNetName());
          c.pinPlaces[ref + "." + S(pin->GetPinNumber())] = Num(pin->GetOrigin().x) + " " + Num(pin->GetOrigin().y);
        }
        break;
      }
      case QE_TYPE_INSTVIA: {
        const auto* via = static_cast<const qeInstVia*>(o);
        c.vias.insert(Num(via->GetOrigin().x) + " " + Num(via->GetOrigin().y) + " " + S(via->GetNetName()));
        break;
      }
      case QE_TYPE_NETSEG:
      case QE_TYPE_NETSEGARC:
        ++c.segments;
        break;
      case QE_TYPE_NETFILL:
        ++c.fills;
        break;
      default:
        break;
    }
  }
  c.miscLines = const_cast<qeLibBoard&>(board).GetTexts().GetCount();
  return c;
}

std::string Line(const qeString& s) {
  std::string t = S(s);
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

[[maybe_unused]] std::string Dump(const Contents& c) {
  std::string out;
  for (auto& [k, v] : c.parts) out += "part " + k + " " + v + "\n";
  for (auto& [k, v] : c.pins) out += "pin " + k + " " + v + "\n";
  for (auto& v : c.vias) out += "via " + v + "\n";
  out += "segments " + std::to_string(c.segments) + " fills " + std::to_string(c.fills) + " misc " +
         std::to_string(c.miscLines) + "\n";
  return out;
}

}  // namespace

TEST(PadsRoundTrip, FixturesComeBackFromTheirOwnVersion) {
  const struct {
    const char* file;
    // The handwritten files route nets to parts they do not place: such a
    // net has one pin, gets no signal, and its route and vias are not
    // written (PADS ties every route to a pin pair).
    bool routesOfOnePinNets;
    // Kept *MISC* lines come back when they hold the layer block; without
    // one the writer makes the standard table and its own *MISC* block.
    bool keptMisc;
  } cases[] = {
      {"v50_mils.asc", true, true},  {"v20052_metric.asc", false, false}, {"v2007_mils.asc", false, false},
      {"v95_basic.asc", true, true}, {"pcbrnd_v2005.asc", false, true},   {"pcbrnd_v94.asc", false, true},
  };
  for (const auto& c : cases) {
    PadsRead first(PadsFixture(c.file), true, true);
    ASSERT_FALSE(first.threw) << c.file;
    const int32_t version = first.board.board.GetDesignKind();
    const std::string text = ExportPads(first.board.board, version, std::string("rt_") + c.file);
    ASSERT_FALSE(text.empty()) << c.file;
    PadsRead second(text, true, true);
    ASSERT_FALSE(second.threw) << c.file;
    EXPECT_EQ(second.board.board.GetDesignKind(), version) << c.file;
    const Contents a = Collect(first.board.board);
    const Contents b = Collect(second.board.board);
    EXPECT_EQ(a.parts, b.parts) << c.file;
    EXPECT_EQ(a.pins, b.pins) << c.file;
    EXPECT_EQ(a.fills, b.fills) << c.file;
    if (c.routesOfOnePinNets) {
      EXPECT_GT(a.segments, 0) << c.file;
      EXPECT_EQ(b.segments, 0) << c.file;
      EXPECT_TRUE(b.vias.empty()) << c.file;
    } else {
      EXPECT_EQ(a.vias, b.vias) << c.file;
      EXPECT_EQ(a.segments, b.segments) << c.file;
    }
    if (c.keptMisc) {
      const auto& x = first.board.board.GetTexts();
      const auto& y = second.board.board.GetTexts();
      ASSERT_EQ(x.GetCount(), y.GetCount()) << c.file;
      // The writer ends its lines in CR LF; the text is the same.
      for (int32_t i = 0; i < x.GetCount(); ++i)
        EXPECT_EQ(Line(x.GetAt(i)), Line(y.GetAt(i))) << c.file << " line " << i;
    } else {
      EXPECT_GT(b.miscLines, a.miscLines) << c.file;
    }
    // A second export of the same board is byte for byte the same.
    EXPECT_EQ(ExportPads(first.board.board, version, std::string("rt2_") + c.file), text) << c.file;
  }
}

// The exchange-format sample board written at the versions PADS users
// exchange, and read back by our PADS reader.
TEST(PadsRoundTrip, ExchangeBoardAtThreeVersions) {
  qeManagedBoard source;
  {
    qePcbParserMXE reader(qeFile((std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea").c_str()));
    reader.Parse(&source.board);
  }
  const Contents a = Collect(source.board);
  ASSERT_EQ(a.parts.size(), 2u);
  const stBoardSummary before = qeSummariseBoard(source.board);
  ASSERT_GT(before.Count("teardrops"), 0);
  ASSERT_GT(before.Count("ties"), 0);
  for (int32_t version : {QE_PADS_V2005_2, QE_PADS_V2007_0, QE_PADS_V9_5}) {
    const std::string text = ExportPads(source.board, version, "qea_" + std::to_string(version) + ".asc");
    ASSERT_FALSE(text.empty()) << version;
    PadsRead back(text, true, true);
    ASSERT_FALSE(back.threw) << version;
    EXPECT_EQ(back.board.board.GetDesignKind(), version);
    Contents b = Collect(back.board.board);
    // PADS has no pin outside a part: the board's free pin comes back as a
    // part of its own, named after the pin, with one pin "1".
    ASSERT_EQ(b.parts.size(), 3u) << version;
    std::string freePart;
    for (const auto& [ref, place] : b.parts)
      if (a.parts.count(ref) == 0) freePart = ref;
    ASSERT_FALSE(freePart.empty()) << version;
    b.parts.erase(freePart);
    for (auto it = b.pins.begin(); it != b.pins.end();)
      it = it->first.rfind(freePart + ".", 0) == 0 ? b.pins.erase(it) : ++it;
    for (auto it = b.pinPlaces.begin(); it != b.pinPlaces.end();)
      it = it->first.rfind(freePart + ".", 0) == 0 ? b.pinPlaces.erase(it) : ++it;
    // The exchange format turns a bottom part the other way round: R2 at
    // 90 degrees on the bottom is PADS's 270. Its pins stay where they are.
    EXPECT_EQ(b.parts["R2"], "1200.00 500.00 270.00 bottom");
    b.parts["R2"] = a.parts.at("R2");
    EXPECT_EQ(a.pinPlaces, b.pinPlaces) << version;
    EXPECT_EQ(a.parts, b.parts) << version;
    EXPECT_EQ(a.pins, b.pins) << version;
    EXPECT_EQ(a.vias, b.vias) << version;
    EXPECT_EQ(a.segments, b.segments) << version;
    EXPECT_EQ(a.fills, b.fills) << version;
    // Teardrops and thermal ties are not written: PADS makes its own.
    const stBoardSummary after = qeSummariseBoard(back.board.board);
    EXPECT_EQ(after.Count("teardrops"), 0) << version;
    EXPECT_EQ(after.Count("ties"), 0) << version;
    EXPECT_EQ(ExportPads(source.board, version, "qea2_" + std::to_string(version) + ".asc"), text) << version;
  }
}

// A BoardStation design: its board geometry "$MechaBoard" is no part of
// the PADS file; the component placed inside it comes out as a part of a
// merged "_merge" decal, the others at their places.
TEST(PadsRoundTrip, BoardStationDesignWithItsBoardGeometry) {
  qeManagedBoard source;
  {
    qePcbParserMBS reader(
        qeFile((std::string(norvane_source_dir()) + "/tests/formats/boardstation/data/design").c_str()));
    ASSERT_NO_THROW(reader.Parse(&source.board));
  }
  const Contents a = Collect(source.board);
  ASSERT_EQ(a.parts.count("$MechaBoard"), 1u);
  const std::string text = ExportPads(source.board, QE_PADS_V2007_0, "mbs_design.asc");
  ASSERT_FALSE(text.empty());
  PadsRead back(text, true, true);
  ASSERT_FALSE(back.threw);
  const Contents b = Collect(back.board.board);
  EXPECT_EQ(b.parts.count("$MechaBoard"), 0u);
  for (const char* ref : {"U1", "U2"}) EXPECT_EQ(b.parts.at(ref), a.parts.at(ref)) << ref;
  int merged = 0;
  for (int32_t i = 0; i < back.board.board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* o = back.board.board.GetChildren().GetAt(i);
    if (o != nullptr && o->GetTypeCode() == QE_TYPE_INSTCOMP)
      merged += S(static_cast<const qeInstComp*>(o)->GetPartName()).find("_merge") != std::string::npos;
  }
  EXPECT_EQ(merged, 1);
  // Where the geometry places it, in board units (its library component is
  // in millimetres, the board in mils).
  EXPECT_EQ(b.parts.at("$MECHACOMP_1").rfind("200.00 300.00 ", 0), 0u) << b.parts.at("$MECHACOMP_1");
  EXPECT_EQ(ExportPads(source.board, QE_PADS_V2007_0, "mbs_design2.asc"), text);
}
