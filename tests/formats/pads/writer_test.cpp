// The PADS writer's driver, level tables and file frame: whole files
// compared byte for byte with golden files, and the table forms.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "support/msg_capture.h"
#include "writer_support.h"

using namespace qeLibrary;

namespace qeTest {
namespace {

// The search resumes one character after each hit, so overlapping matches would count too.
// Comparing the count of "\n" with that of "\r\n" shows whether a bare line feed exists.
int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each row goes through a full Export and is checked from the outside in: first line, 250-level
// flag, absent origin lines, then every byte. The narrow checks come first so that a wrong header
// or flag is reported by itself, and they still apply when the golden files are being rewritten.
TEST(PadsWriter, GoldenBoards) {
  struct Case {
    const char* golden;
    int32_t layers;
    int32_t version;
    const char* header;
    // Rows that leave this out are boards in mils; it stands last so that they can.
    int32_t unit = QE_UNIT_MIL;
  } cases[] = {
      {"board4_v2007.asc", 4, QE_PADS_V2007_0, "!PADS-POWERPCB-V2007.0-BASIC! DESIGN DATABASE ASCII FILE 1.0\r\n"},
      {"board4_v95.asc", 4, QE_PADS_V9_5, "!PADS-POWERPCB-V9.5-BASIC! DESIGN DATABASE ASCII FILE 1.0\r\n"},
      {"board22_v2007.asc", 22, QE_PADS_V2007_0,
       "!PADS-POWERPCB-V2007.0-BASIC-250L! DESIGN DATABASE ASCII FILE 1.0\r\n"},
      {"board4_mm_v2007.asc", 4, QE_PADS_V2007_0, "!PADS-POWERPCB-V2007.0-BASIC! DESIGN DATABASE ASCII FILE 1.0\r\n",
       QE_UNIT_MM},
      {"board4_hundredths_v2007.asc", 4, QE_PADS_V2007_0,
       "!PADS-POWERPCB-V2007.0-BASIC! DESIGN DATABASE ASCII FILE 1.0\r\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    PadsBoard b(c.layers, c.unit);
    bool l250 = false;
    const std::string text = ExportPads(b.board, c.version, c.golden, &l250);
    ASSERT_FALSE(text.empty());
    // The + 1 keeps the line feed in the compared piece, so the header's CR LF is tested along
    // with its text.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), c.header);
    // Twenty conductor layers are the most the short table takes: 4 layers give false, 22 give
    // true, and the header then carries "-250L".
    EXPECT_EQ(l250, c.layers > 20);
    // A board at (0, 0) has no origin of its own to write.
    EXPECT_EQ(text.find("ORIGIN"), std::string::npos);
    EXPECT_EQ(text.find("WINDOWCENTER"), std::string::npos);
    ExpectGolden(text, c.golden);
  }
}

// Covers which of the three UNITS codes a board unit is written as, and when an origin is written.
// Truncation is toward zero: 1250.9 becomes 1250 and -30.7 becomes -30, not -31. The point (0.5,
// 0.9) truncates to (0, 0) and so counts as no origin at all.
TEST(PadsWriter, UnitsLineAndOrigin) {
  struct Case {
    const char* name;
    int32_t unit;
    double x, y;
    const char* units;
    const char* origin;
  } cases[] = {
      {"mils", QE_UNIT_MIL, 0, 0, "UNITS         0 ", nullptr},
      {"millimetres", QE_UNIT_MM, 0, 0, "UNITS         1 ", nullptr},
      {"inches", 2, 0, 0, "UNITS         2 ", nullptr},
      {"hundredths of an inch", 4, 0, 0, "UNITS         0 ", nullptr},
      {"the other hundredths", 6, 0, 0, "UNITS         0 ", nullptr},
      {"micrometres", 5, 0, 0, "UNITS         1 ", nullptr},
      // The stored point goes out truncated, as the board holds it.
      {"origin", QE_UNIT_MIL, 1250.9, -30.7, "UNITS         0 ",
       "ORIGIN       1250 -30  User defined origin location\r\nWINDOWCENTER 1250 -30  Point defining"},
      {"origin below one", QE_UNIT_MIL, 0.5, 0.9, "UNITS         0 ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsBoard b(2, c.unit);
    b.board.SetPoint(qePoint(c.x, c.y));
    const std::string text = ExportPads(b.board, QE_PADS_V2007_0, "units.asc");
    EXPECT_NE(text.find(c.units), std::string::npos);
    if (c.origin != nullptr)
      EXPECT_NE(text.find(c.origin), std::string::npos);
    else
      EXPECT_EQ(text.find("ORIGIN"), std::string::npos);
  }
}

// A German locale prints 12.5 with a decimal comma, which would break the file's number format.
// The label's rotation and the dielectric constant are the two fractions that prove the writer
// keeps the point.
TEST(PadsWriter, EveryLineEndsInCrLfWhateverTheLocale) {
  PadsBoard b(4);
  qePcbWriterPAD writer(&b.board);
  writer.tuPad.MakeCurrent();
  writer.tuPad.ConvertInfo(writer.pBoard);
  auto* label = new qePadsLabel();
  label->dRotation = 12.5;
  label->strText = "T";
  writer.tuPad.vecText.Add(label);
  // A null locale only asks for the current one. The returned text may be overwritten by the next
  // setlocale call, so it is copied into a string before the locale changes.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old != nullptr ? old : "C";
  const bool german = std::setlocale(LC_ALL, "de_DE.utf8") != nullptr;
  // Without a file behind it the output is collected in memory and read back with GetText.
  qePadsAsciiOut out(nullptr);
  writer.tuPad.WriteSections(out, 63);
  // The locale belongs to the whole process, so it is put back before the checks and before other
  // tests run.
  std::setlocale(LC_ALL, saved.c_str());
  const std::string& text = out.GetText();
  if (!german) GTEST_LOG_(INFO) << "no German locale here; the decimal point is tested in the C locale only";
  EXPECT_NE(text.find(" 0 0 12.50000 0 0 0"), std::string::npos);
  EXPECT_NE(text.find("DIELECTRIC 3.300000\r\n"), std::string::npos);
  // Equal counts here mean that no line feed lacks its carriage return; the next check rules out a
  // carriage return standing alone.
  EXPECT_EQ(Occurrences(text, "\n"), Occurrences(text, "\r\n"));
  EXPECT_EQ(Occurrences(text, "\r"), Occurrences(text, "\r\n"));
  // The closing line is 30 characters plus CR LF, hence 32; nothing may follow it.
  EXPECT_EQ(text.substr(text.size() - 32), "*END*     OF ASCII OUTPUT FILE\r\n");
}

// ------------------------------------------------------------ level tables

struct Table {
  // Indexed by level - 1, as is names: level 21 is ids[20]. An id of 0 marks a level that no layer
  // uses.
  std::vector<uint32_t> ids;
  std::vector<std::string> names;
  bool l250 = false;
};

// Runs only the conversion step, without writing a file, and copies the table out before the
// writer goes away. MakeCurrent comes before ConvertInfo, as in the other tests that drive the
// conversion by hand.
Table LevelsOf(qeManagedBoard& b) {
  qePcbWriterPAD writer(&b.board);
  writer.tuPad.MakeCurrent();
  EXPECT_TRUE(writer.tuPad.ConvertInfo(writer.pBoard));
  Table t;
  for (int32_t i = 0; i < writer.tuPad.vecLevel.GetCount(); ++i) {
    t.ids.push_back(writer.tuPad.vecLevel.GetAt(i));
    t.names.push_back(static_cast<const char*>(writer.tuPad.vecLayerName.GetAt(i)));
  }
  t.l250 = writer.tuPad.b250L != 0;
  return t;
}

// The board's design kind is not a PADS version, so nothing kept is consulted and the standard
// 30-level table is built: conductors from level 1 up, unused levels with placeholder names up to
// 20, then the document layers.
TEST(PadsWriter, LevelTableOfFourLayersFromAnotherSource) {
  PadsBoard b(4);
  const Table t = LevelsOf(b);
  ASSERT_EQ(t.ids.size(), 30u);
  EXPECT_FALSE(t.l250);
  const std::vector<uint32_t> conductors = {1, 2, 3, 4094};
  for (int level = 1; level <= 4; ++level) EXPECT_EQ(t.ids[level - 1], conductors[level - 1]) << level;
  for (int level = 5; level <= 20; ++level) {
    EXPECT_EQ(t.ids[level - 1], 0u);
    EXPECT_EQ(t.names[level - 1], "Layer_" + std::to_string(level));
  }
  // Level 25 lies among the document levels but takes none of them, so it keeps its placeholder
  // name and is missing from the list below.
  EXPECT_EQ(t.names[24], "Layer_25");
  const std::vector<std::pair<int, const char*>> docs = {
      {21, "Solder Mask Top"},    {22, "Paste Mask Bottom"}, {23, "Paste Mask Top"},
      {24, "Drill Drawing"},      {26, "Silkscreen Top"},    {27, "Assembly Drawing Top"},
      {28, "Solder Mask Bottom"}, {29, "Silkscreen Bottom"}, {30, "Assembly Drawing Bottom"}};
  for (const auto& [level, name] : docs) EXPECT_EQ(t.names[level - 1], name) << level;
  EXPECT_EQ(t.ids[20], 0x10006001u);
  EXPECT_EQ(t.ids[29], 0x10003ffeu);
}

// Past 20 conductors the table grows to 250 levels and the document layers move up by 100: Solder
// Mask Top goes from 21 to 121, Assembly Drawing Bottom from 30 to 130. The gap at 25 moves with
// them to 125.
TEST(PadsWriter, LevelTableOfTwentyTwoLayers) {
  PadsBoard b(22);
  const Table t = LevelsOf(b);
  ASSERT_EQ(t.ids.size(), 250u);
  EXPECT_TRUE(t.l250);
  EXPECT_EQ(t.ids[21], 4094u);
  for (int level : {121, 122, 123, 124, 126, 127, 128, 129, 130}) EXPECT_NE(t.ids[level - 1], 0u) << level;
  EXPECT_EQ(t.names[120], "Solder Mask Top");
  EXPECT_EQ(t.names[129], "Assembly Drawing Bottom");
  EXPECT_EQ(t.names[124], "Layer_125");
  EXPECT_EQ(t.names[22], "Layer_23");
}

TEST(PadsWriter, TwoConductorLayersNeverShareALevel) {
  // A layer numbered past the count used to land on the bottom layer's
  // level and push it out.
  qeManagedBoard b;
  // Built by hand because PadsBoard numbers its layers without gaps. Here four layers include the
  // id 5, which is larger than their count.
  b.board.SetDesignKind(0x30000);
  for (int32_t id : {1, 2, 5, 4094})
    AddLayer(b.layers, id)->SetName(qeString("L") + qeString(std::to_string(id).c_str()));
  const Table t = LevelsOf(b);
  // Levels are handed out in layer order without holes, so layer 5 takes level 3 and the bottom
  // layer 4094 takes level 4.
  EXPECT_EQ(t.ids[0], 1u);
  EXPECT_EQ(t.ids[1], 2u);
  EXPECT_EQ(t.ids[2], 5u);
  EXPECT_EQ(t.ids[3], 4094u);
  EXPECT_EQ(t.names[2], "L5");
  EXPECT_EQ(t.names[3], "L4094");
}

// ------------------------------------------------------------ boards read from PADS

std::vector<std::string> LayerBlock(int32_t n) {
  // The result is a heading, a blank line, "LAYER DATA" and its brace, then four lines for each
  // level and one closing brace: 21 lines for n = 4. Tests below cut and insert by these
  // positions, so changing the first four lines means changing their offsets.
  std::vector<std::string> lines = {"*MISC*      MISCELLANEOUS PARAMETERS\r\n", "\r\n", "LAYER DATA\r\n", "{\r\n"};
  for (int32_t i = 1; i <= n; ++i) {
    lines.push_back("LAYER " + std::to_string(i) + "\r\n");
    lines.push_back("{\r\n");
    // The standard table has Silkscreen Top at level 26. Naming level 25 so shows that a kept
    // name, not the fixed position, decides where the layer goes.
    lines.push_back(i == 25 ? "LAYER_NAME Silkscreen Top\r\n" : "LAYER_NAME Name " + std::to_string(i) + "\r\n");
    lines.push_back("}\r\n");
  }
  lines.push_back("}\r\n");
  return lines;
}

// Appends in order to the board's texts, where the kept *MISC* lines of a board live; the nesting
// of the braces depends on that order.
void Keep(qeManagedBoard& b, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) b.board.GetTexts().Add(qeString(line.c_str()));
}

TEST(PadsWriter, LevelTableFromTheKeptLayerBlock) {
  PadsBoard b(4, QE_UNIT_MIL, QE_PADS_V9_5);
  Keep(b, LayerBlock(31));
  qePcbWriterPAD writer(&b.board);
  writer.tuPad.MakeCurrent();
  // Set by hand because Export is not called here. It must come before ConvertInfo, which takes
  // the kept layer block from these lines.
  writer.tuPad.pMiscLines = &writer.pBoard->GetTexts();
  ASSERT_TRUE(writer.tuPad.ConvertInfo(writer.pBoard));
  // Only four conductors exist, so it is the 31 levels of the kept block that call for the large
  // table.
  EXPECT_TRUE(writer.tuPad.b250L);
  EXPECT_EQ(writer.tuPad.mapLayerLevel.Lookup(1u), 1);
  EXPECT_EQ(writer.tuPad.mapLayerLevel.Lookup(4094u), 4);
  EXPECT_EQ(writer.tuPad.mapLayerLevel.Lookup(0x10002001u), 25);
  // A level whose name matches no standard layer is still reachable: its id is 0x11000000 with the
  // level number in the low bits, here 0x1100001f for level 31.
  EXPECT_EQ(writer.tuPad.mapLayerLevel.Lookup(0x11000000u | 31u), 31);
  EXPECT_EQ(std::string(writer.tuPad.mapHeaderLine.Lookup(7u)), "Name 7");
}

// However the kept lines begin or end, the written file must hold one heading, one end line and
// one *POUR* section. A kept heading, end line or foreign section line copied through as it stands
// would raise one of these counts to two.
TEST(PadsWriter, KeptMiscLinesComeBackUnderOneHeadingAndOneEnd) {
  const std::vector<std::string> block = LayerBlock(4);
  const std::vector<std::string> body(block.begin() + 1, block.end());  // without the heading
  struct Case {
    const char* name;
    std::vector<std::string> kept;
  } cases[] = {
      {"heading kept, *MISC* last",
       [&] {
         auto v = block;
         v.push_back("*END*     OF ASCII OUTPUT FILE\r\n");
         return v;
       }()},
      {"no heading (it followed *PCB*)", body},
      {"heading kept, another section after it",
       [&] {
         auto v = block;
         v.push_back("*POUR*       POUR ITEMS\r\n");
         return v;
       }()},
      {"lines without line ends",
       [&] {
         std::vector<std::string> v;
         // Cuts each line before its CR, so the writer has to supply the line end itself.
         for (std::string s : block) v.push_back(s.substr(0, s.find('\r')));
         return v;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsBoard b(4, QE_UNIT_MIL, QE_PADS_V9_5);
    Keep(b, c.kept);
    const std::string text = ExportPads(b.board, QE_PADS_V9_5, "kept.asc");
    EXPECT_EQ(Occurrences(text, "*MISC*"), 1);
    EXPECT_EQ(Occurrences(text, "*END*"), 1);
    EXPECT_EQ(Occurrences(text, "*POUR*"), 1);  // the writer's own section only
    // The kept name directly followed by its closing brace shows that the block came through in
    // order with its line ends.
    EXPECT_NE(text.find("LAYER_NAME Name 3\r\n}\r\n"), std::string::npos);
    EXPECT_EQ(text.find("RULES_SECTION"), std::string::npos);  // no generated block
    EXPECT_EQ(Occurrences(text, "\n"), Occurrences(text, "\r\n"));
    EXPECT_EQ(text.substr(text.size() - 32), "*END*     OF ASCII OUTPUT FILE\r\n");
  }
}

TEST(PadsWriter, HostileKeptLinesNestDeepAndCloseTooOften) {
  // A hundred thousand nested blocks, stray closing braces and a block
  // that opens nothing: the level table still comes from the layer block,
  // and the tree stays as deep as the reader's.
  PadsBoard b(2, QE_UNIT_MIL, QE_PADS_V9_5);
  // Two closing braces with nothing open, then a block without a name in front: the depth must not
  // fall below the top level.
  std::vector<std::string> lines = {"}\r\n", "}\r\n", "{\r\n", "}\r\n"};
  for (int i = 0; i < 100000; ++i) {
    lines.push_back("NEST " + std::to_string(i) + "\r\n");
    lines.push_back("{\r\n");
  }
  // Closes exactly as many blocks as were opened, so the layer block that follows stands at the
  // top level again.
  for (int i = 0; i < 100000; ++i) lines.push_back("}\r\n");
  std::vector<std::string> block = LayerBlock(2);
  // Inside the layer block, a block that opens nothing: its closing brace
  // must not close the layer block.
  block.insert(block.begin() + 4, {"{\r\n", "}\r\n"});
  // Starts at "LAYER DATA", leaving out the heading and the blank line.
  lines.insert(lines.end(), block.begin() + 2, block.end());
  Keep(b, lines);
  qePcbWriterPAD writer(&b.board);
  writer.tuPad.MakeCurrent();
  writer.tuPad.pMiscLines = &writer.pBoard->GetTexts();
  ASSERT_TRUE(writer.tuPad.ConvertInfo(writer.pBoard));
  // Tells a table read from the kept block from the standard one, which could give the same level
  // for the bottom layer.
  EXPECT_TRUE(writer.tuPad.bKeptLayers);
  EXPECT_EQ(writer.tuPad.mapLayerLevel.Lookup(4094u), 2);
  EXPECT_EQ(std::string(writer.tuPad.mapHeaderLine.Lookup(1u)), "Name 1");
}

// Kept lines alone are not enough: without "LAYER DATA" among them the writer falls back to the 30
// standard levels, with Silkscreen Top at 26, and generates the layer block itself.
TEST(PadsWriter, PadsBoardWithoutKeptLayerBlockGetsTheStandardTable) {
  PadsBoard b(4, QE_UNIT_MIL, QE_PADS_V9_5);
  Keep(b, {"*MISC*      MISCELLANEOUS PARAMETERS\r\n", "ATTRIBUTE VALUES\r\n", "{\r\n", "}\r\n"});
  qePcbWriterPAD writer(&b.board);
  writer.tuPad.MakeCurrent();
  writer.tuPad.pMiscLines = &writer.pBoard->GetTexts();
  ASSERT_TRUE(writer.tuPad.ConvertInfo(writer.pBoard));
  EXPECT_EQ(writer.tuPad.vecLevel.GetCount(), 30);
  EXPECT_EQ(writer.tuPad.MapLevel(0x10002001u, 0), 26);
  // ExportPads makes a writer of its own, so the conversion above has no influence on this text.
  const std::string text = ExportPads(b.board, QE_PADS_V9_5, "nolayers.asc");
  EXPECT_NE(text.find("LAYER 26\r\n{\r\nLAYER_NAME Silkscreen Top\r\n"), std::string::npos);
  EXPECT_EQ(Occurrences(text, "*END*"), 1);
}

// ------------------------------------------------------------ versions and failures

TEST(PadsWriter, UnknownVersionCodeIsVersionFiveThroughout) {
  PadsBoard b(2);
  qePcbWriterPAD writer(&b.board);
  // A code that matches no known version. Export replaces it with V5.0 in the field itself, so the
  // header and every version-dependent section agree.
  writer.tuPad.nVersion = 0x40020;
  auto* label = new qePadsLabel();
  label->strText = "T";
  // Style and face are filled in so that their absence from the output is due to the version and
  // not to empty fields.
  label->strFontStyle = "Regular";
  label->strFontFace = "F";
  writer.tuPad.vecText.Add(label);
  qeFile file("v50.asc");
  ASSERT_TRUE(writer.Export(&file));
  const std::string text = ReadWhole("v50.asc");
  EXPECT_EQ(text.rfind("!PADS-POWERPCB-V5.0-BASIC!", 0), 0u);
  EXPECT_EQ(writer.tuPad.nVersion, QE_PADS_V5_0);
  // V5.0 labels carry no font line.
  EXPECT_NE(text.find(" 0 0 0.00000 0 0 0    0\r\nT\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Regular F"), std::string::npos);
}

// Both coordinates lie outside the signed 32-bit range and stop at its ends instead of wrapping:
// 1e12 becomes 2147483647 and -3e9 becomes -2147483648.
TEST(PadsWriter, NumbersBeyondThirtyTwoBitsAreClampedAndReported) {
  MsgCapture msgs;
  qePcbTransUtilPAD u;
  auto* label = new qePadsLabel();
  label->dX = 1e12;  // about 26,000 inches
  label->dY = -3e9;
  label->strText = "far";
  u.vecText.Add(label);
  qePadsAsciiOut out(nullptr);
  u.WriteSections(out, 0x02);
  EXPECT_NE(out.GetText().find("\r\n 2147483647 -2147483648 0.00000 "), std::string::npos);
  EXPECT_TRUE(msgs.Contains("Over range value clamped"));
  // The message gives the number of clamped values, one for each coordinate, and 1e12 as the
  // example.
  EXPECT_TRUE(msgs.Contains("2 (1000000000000)"));
}

TEST(PadsWriter, ExportFailures) {
  {
    SCOPED_TRACE("a board without a net manager stops the conversion without a step text");
    PadsBoard b(2);
    b.board.SetNetManager(nullptr);
    MsgCapture msgs;
    qePcbTransUtilPAD u;
    // Called on the converter directly, because the return value and the missing step message of
    // this one stage are what is tested.
    EXPECT_FALSE(u.ConvertDataBase(&b.library, &b.parts, &b.board));
    EXPECT_FALSE(msgs.Contains("Failed Convert"));
  }
  struct Case {
    const char* name;
    // False passes a null pointer to Export; the path is then unused.
    bool file;
    const char* path;
    bool failed;  // "Convert failed" logged
  } cases[] = {
      {"no file", false, "x.asc", false},
      {"a file that does not open", true, "no/such/folder/x.asc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadsBoard b(2);
    MsgCapture msgs;
    qePcbWriterPAD writer(&b.board);
    qeFile file(c.path);
    EXPECT_FALSE(writer.Export(c.file ? &file : nullptr));
    // A null file is refused without this message, while a file that cannot be opened is reported.
    // In both cases the closing "Process End Export" message must not appear.
    EXPECT_EQ(msgs.Contains("Convert failed"), c.failed);
    EXPECT_FALSE(msgs.Contains("Process End Export"));
  }
}

}  // namespace
}  // namespace qeTest
