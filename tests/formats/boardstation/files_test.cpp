// The technology, nets, components and traces readers, one small text per
// behaviour, and the attribute files.
#include <gtest/gtest.h>

#include <memory>

#include "formats/boardstation/qeFileBSAttr.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "mbs_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Builds a reader on NoFolder() and hands it the text directly, so no design folder is searched.
// The records returned by GetRecords() are held by reference in the tests, so the returned pointer
// must stay alive as long as they are used.
std::unique_ptr<qePcbParserMBS> Read(eMbsFile kind, const std::string& text) {
  auto reader = std::make_unique<qePcbParserMBS>(qeTest::NoFolder());
  reader->ReadText(kind, text, "file");
  return reader;
}

TEST(MbsTechnology, RulesAndPhysicalLayers) {
  auto r = Read(eMbsFile::Tech,
                "$$define_rule_pin(\"P\", \"signal_1\", \"SIGNAL_2\");\n"
                "$$define_rule_pin(\"P\", \"SIGNAL_1\", \"SIGNAL_2\", @BOTTOM);\n"
                "$$define_physical_layer(7);\n"
                "  $$define_rule_via(\"V\", \"A\", \"B\");\n"
                "$$define_rule_via(\"V\", \"A\");\n"
                "$$set_endcode(1);\n");
  const qePcbTransUtilMBS& s = r->GetRecords();
  // Only the two unindented pin rules count here. The first names no side and gets 0x02031023, the
  // second says @BOTTOM and gets 0x02031025. Layer names are stored in capitals, so "signal_1"
  // reads as "SIGNAL_1".
  ASSERT_EQ(s.pinRules.size(), 2u);
  EXPECT_EQ(s.pinRules[0].side, 0x02031023);
  EXPECT_EQ(s.pinRules[0].fromLayer, "SIGNAL_1");
  EXPECT_EQ(s.pinRules[1].side, 0x02031025);
  ASSERT_EQ(s.physicalLayers.size(), 1u);  // kept without words
  EXPECT_EQ(s.physicalLayers[0].number, 7);
  EXPECT_TRUE(s.physicalLayers[0].words.empty());
  EXPECT_TRUE(s.viaRules.empty());  // indented, then too short
}

TEST(MbsNets, PinsTypesAndLaterLines) {
  auto r = Read(eMbsFile::Nets,
                "NET 'gnd' U1-1 U2-7\n"
                "NET 'pwr' U3-1 (net_type,\"power\")\n"
                "NET 'late' U2-7\n"
                "NET\n");
  const qePcbTransUtilMBS& s = r->GetRecords();
  // The dash between part and pin becomes a dot in the key, so U1-1 is looked up as "U1.1", and
  // the net name is stored in capitals.
  EXPECT_EQ(s.pinNets.at("U1.1"), "GND");
  EXPECT_EQ(s.pinNets.at("U2.7"), "LATE");  // the later line wins
  // Just the line with a net_type property makes an entry in nets. 'gnd' and 'late' show up in
  // pinNets alone, and the bare NET line adds nothing.
  ASSERT_EQ(s.nets.size(), 1u);
  EXPECT_EQ(s.nets[0].name, "PWR");
  EXPECT_EQ(s.nets[0].netType, "POWER");
}

TEST(MbsComponents, LinesContinuationsAndUnits) {
  qeTest::MsgCapture capture;
  auto r = Read(eMbsFile::Comps,
                "#\n"
                "# a comment\n"
                "UNITS\n"
                "U1 'a' 'b' 'g' (X,\"1\") 0 0 0 (Y,\"2\")\n"
                "U2 'a' 'b' 'g' 100000 200000 1 90 -\n"
                "(P,\"1\") (Q,\"two words\")\n"
                "U3 'a' 'b' 'g'\n"
                "mm 'a' 'b' 'g'\n"
                "ml 'a' 'b' 'g'\n"
                "U4 'a' 'b' 'g' 1 2 1 0 -\n");
  const qePcbTransUtilMBS& s = r->GetRecords();
  // Ten lines give five components: U1, U2, U3, ML and U4. The mm line is not taken as a component
  // although it has the same shape as the ml line, which is.
  ASSERT_EQ(s.components.size(), 5u);
  // U1 carries a property in the field where U2 has its first coordinate, and it counts as not
  // placed.
  EXPECT_FALSE(s.components[0].placed);
  EXPECT_EQ(s.components[0].properties.count("X"), 0u);  // field 5 is no property
  EXPECT_EQ(s.components[0].properties.at("Y"), "2");
  EXPECT_TRUE(s.components[1].placed);
  // Coordinates are divided by 100000, so 100000 reads as exactly 1.0.
  EXPECT_EQ(s.components[1].x, 1.0);
  // The dash that ends the U2 line carries it on to the next line, so P and Q belong to U2. The
  // blank inside the quotes does not split the value.
  EXPECT_EQ(s.components[1].properties.at("Q"), "two words");
  EXPECT_EQ(s.components[2].reference, "U3");  // the line after the continuation
  EXPECT_EQ(s.components[3].reference, "ML");
  EXPECT_EQ(s.components[4].reference, "U4");  // a dash at the end of the file
  // The bare "#" before it is passed over; the first comment line with text is the one kept.
  EXPECT_EQ(r->GetCompsComment(), "# a comment");
  EXPECT_TRUE(capture.Contains("Reference token does not match"));  // the lone UNITS
}

TEST(MbsComponents, RefLocValueCounts) {
  // Nine values, a placement without its layer. With the leading comma, group holds ten, the layer
  // included. A unit word in front makes the totals 1+10+10 = 21, 1+10+9 = 20 and 1+9 = 10.
  const std::string ten = "1,2,0,bl,1,1,0.1,std,0";
  const std::string group = ",1,2,0,bl,1,1,0.1,std,0,LAYER";
  struct stCase {
    const char* name;
    std::string value;
    // A short group counts only when it is the first one: at 20 values the second group lacks its
    // layer and is dropped, while at 10 values the single group is kept with an empty layer.
    size_t placements;
    // 1 for mm in either case, 0 for mil.
    int32_t unit;
    const char* lastLayer;
  } cases[] = {
      {"21 values: two placements", "MM" + group + group, 2, 1, "LAYER"},
      {"20 values: one placement", "mil" + group + "," + ten, 1, 0, "LAYER"},
      {"10 values: one placement without layer", "mm," + ten, 1, 1, ""},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = Read(eMbsFile::Comps, "U1 'a' 'b' 'g' 0 0 1 0 (REFLOC,\"" + c.value + "\")\n");
    const stCMP_MBS& cmp = r->GetRecords().components.at(0);
    // Must stop the test on a mismatch, because indexing or calling back() on an empty list is
    // undefined.
    ASSERT_EQ(cmp.refLocations.size(), c.placements);
    EXPECT_EQ(cmp.refLocations[0].unit, c.unit);
    EXPECT_EQ(cmp.refLocations.back().layer, c.lastLayer);
    EXPECT_EQ(cmp.refLocations.back().justification, 0x41);
  }
}

TEST(MbsTraces, StartLineCountsAndWires) {
  auto r = Read(eMbsFile::Traces,
                "UNITS mm\n"
                "ST 0 0 3 1\n"
                "XRF 1 signal_1\nXRF 2 B\nXRF 3 C\nXRF 4 D\n"
                "# NET 'vcc'\n"
                "WIR 3 0 0 1 1\n"
                "SEG 0 0 1 100000\nSEG 1 1 1 100000\nSEG 2 2 1 100000\nSEG 3 3 1 100000\nSEG 4 4 1 100000\n"
                "WIR 1 0 0 1 1 7 8\n"
                "SEG 9 9 1 1\n");
  const qePcbTransUtilMBS& s = r->GetRecords();
  EXPECT_EQ(s.unitFactor, 1.0);  // UNITS mm changes nothing
  // The third number of the ST line announces three layer references. The fourth XRF is therefore
  // dropped, and its name D must not reach the layer number map either.
  ASSERT_EQ(s.layerRefs.size(), 3u);
  EXPECT_EQ(r->GetPhysicalLayerNumbers().count("D"), 0u);
  EXPECT_EQ(r->GetPhysicalLayerNumbers().at("SIGNAL_1"), 1);
  // The fourth number of ST announces one wire, yet both are kept: extra wires are not cut the way
  // extra layer references are.
  ASSERT_EQ(s.wires.size(), 2u);
  // The net name comes from the "# NET" line before the wire, so that line is more than a comment
  // to this reader.
  EXPECT_EQ(s.wires[0].netName, "VCC");
  EXPECT_EQ(s.wires[0].segments.size(), 3u);  // three announced, five sent
  EXPECT_EQ(s.wires[0].segments[2].x, 2.0 / 100000.0);
  // An 8-field WIR is reported and still read with the 8-field layout.
  EXPECT_EQ(s.wires[1].layer1, 1);
  EXPECT_EQ(s.wires[1].y2, 7.0 / 100000.0);
  EXPECT_EQ(s.wires[1].layer2, 8);
}

TEST(MbsTraces, PropertiesAttachToTheWiresLastSegment) {
  auto r = Read(eMbsFile::Traces, "WIR 3 0 0 1 1\nSEG 0 0 1 1\nSEG 1 1 1 1\nSEG 2 2 1 1\nPRP A b\n");
  const stWIR_MBS& w = r->GetRecords().wires.at(0);
  ASSERT_EQ(w.segments.size(), 3u);
  // Sizes are unsigned, so a sum of 0 proves that both earlier segments are empty.
  EXPECT_EQ(w.segments[0].properties.size() + w.segments[1].properties.size(), 0u);
  EXPECT_EQ(w.segments[2].properties.at(0).value, "b");
}

TEST(MbsTraces, MissingChildrenAreCutAndReported) {
  qeTest::MsgCapture capture;
  // Each parent here announces more than follows: ST 3 wires for 1, WIR 4 segments for 1, FIL 5
  // vertices for 2, ARS 3 vertices for 1. Only the two ties of the ARS come in full.
  auto r = Read(eMbsFile::Traces,
                "ST 0 0 1 3\nXRF 1 A\n"
                "WIR 4 0 0 1 1\nSEG 0 0 1 1\n"
                "FIL 'n' 'L' HATCHED 5 1 1 0 0 1 0 0 0 H 1 2 3 4 T x y z\n"
                "VER 1 1\nVER 2 2\n"
                "ARS 'n' 'L' SOLID 3 1 0 T 2\nVER 1 1\nTTI 1 1 x\nTTI 1 1 5\n");
  const qePcbTransUtilMBS& s = r->GetRecords();
  ASSERT_EQ(s.wires.size(), 1u);  // the start line announced 3
  EXPECT_EQ(s.wires[0].segments.size(), 1u);
  const stFIL_MBS& f = s.fills.at(0);
  EXPECT_TRUE(f.hatched);
  EXPECT_EQ(f.text3, "z");
  EXPECT_EQ(f.fillKind, 3);
  EXPECT_EQ(f.outline.size(), 2u);
  ASSERT_EQ(f.areasS.size(), 1u);
  EXPECT_EQ(f.areasS[0].points.size(), 1u);
  ASSERT_EQ(f.areasS[0].ties.size(), 2u);
  // A third field that is a letter is read as the tie's code.
  EXPECT_EQ(f.areasS[0].ties[0].code, 'x');
  EXPECT_EQ(f.areasS[0].ties[1].x, 1.0 / 100000.0);  // three fields: x and y only
  // The fill announces one island, but no ISS line follows, so no empty entry may be left behind.
  EXPECT_EQ(f.islandsS.size(), 0u);
  EXPECT_TRUE(capture.Contains("announced entries never came"));
}

TEST(MbsTraces, VerticesAfterAnAreaWithoutRecordAreIgnored) {
  auto r = Read(eMbsFile::Traces,
                "FIL 'n' 'L' SOLID 3 0 0 0 0 1 0 0 0 T x y z\nVER 1 1\nARE 'n' 'L' SOLID 1 1 0\nVER 9 9\nVER 9 9\n");
  const stFIL_MBS& f = r->GetRecords().fills.at(0);
  // The outline announces three vertices and has two places open when the ARE line comes. If the
  // two VER lines after it went to the outline, its size would be 3.
  ASSERT_EQ(f.outline.size(), 1u);  // cut to the one vertex that came
  EXPECT_EQ(f.outline[0].x, 1.0 / 100000.0);
}

TEST(MbsTraces, CommentsStartLineAndUnits) {
  auto r = Read(eMbsFile::Traces, "#\n# hello\nUNITS tn\nST 1 2 3 4 5 6 7 8\n");
  EXPECT_EQ(r->GetTracesComment(), "# hello");
  EXPECT_EQ(r->GetTracesStart(), "ST 1 2 3 4 5 6 7 8");
  EXPECT_TRUE(r->TracesUnitIsMm());
  // UNITS tn sets the factor to 100000 and the mm flag, while a UNITS mm line leaves the factor at
  // 1.0.
  EXPECT_EQ(r->GetRecords().unitFactor, 100000.0);
}

TEST(MbsAttributeFile, VersionAndObjectLines) {
  qeTest::MbsSandbox box;
  struct stCase {
    const char* name;
    std::string text;
    bool resolves;
    // The name is built from the last part of the object path and the version: pcb/tech with
    // version 5 gives tech.tech_5, expected beside the attribute file.
    const char* file;
  } cases[] = {
      {"versions 3, 9, 5 name the last", "v 1 3 x\nv 1 9 x\nv 1 5 x\nobj a b pcb/tech 1 0 0 0 0\n", true,
       "tech.tech_5"},
      {"CRLF lines", "v 1 2 x\r\nobj a b pcb/traces 1 0 0 0 0\r\n", true, "traces.traces_2"},
      {"two blanks make an extra field", "v  1 3 x\nobj a b pcb/tech 1 0 0 0 0\n", false, ""},
      {"no version line", "obj a b pcb/tech 1 0 0 0 0\n", false, ""},
      {"an object name leaving the folder", "v 1 3 x\nobj a b pcb/../../etc 1 0 0 0 0\n", false, ""},
      {"an object name with a slash", "v 1 3 x\nobj a b pcb/a/b 1 0 0 0 0\n", false, ""},
      {"an empty file", "", false, ""},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = box.Path("x.attr");
    qeTest::WriteText(path, c.text);
    qeFileBSAttr attr(path);
    // A marker value, so that a failed call which still writes to its argument is noticed.
    std::string target = "unchanged";
    EXPECT_EQ(attr.ResolveDataFile(target), c.resolves);
    EXPECT_EQ(target, c.resolves ? box.Path(c.file) : std::string("unchanged"));
  }
  // The constructor accepts a path with no file behind it; the failure shows only when the data
  // file is resolved.
  qeFileBSAttr missing(box.Path("none.attr"));
  std::string target;
  EXPECT_FALSE(missing.ResolveDataFile(target));
}

}  // namespace
