// The writer's naming rules, label conversion and restriction letters.
#include <gtest/gtest.h>

#include <string>

#include "formats/pads/qePcbTransUtilPAD.h"
#include "model/qePcbGraphicLabel.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace qeTest {
namespace {

// Copies the characters into a std::string, so that the expectations compare contents and not
// pointers.
std::string S(const qeString& s) { return static_cast<const char*>(s); }

// Each captured report adds 0 or 1, depending on whether its message holds the rename text, so
// other messages in the same capture leave the count alone.
int Renames(const MsgCapture& msgs) {
  int n = 0;
  for (const Report& r : msgs.reports()) n += r.message.find("Invalid name Replace") != std::string::npos;
  return n;
}

TEST(PadsWriterNames, StandardNamesInCallOrder) {
  const std::string n40(40, 'x');
  // 34 letters and 7 digits make 41 characters. The digits start where the cut falls, so the
  // expected name shows that none of them survive.
  const std::string n41 = std::string(34, 'y') + "1234567";
  // One converter for the whole table: the rule's maps and counter carry
  // from call to call, as in one conversion.
  struct Case {
    const char* name;
    std::string in;
    std::string out;
    // False does not mean the name came back unchanged: the second row gets "A_B" for "a b"
    // without a report, because the rename was already reported for "A B".
    bool reported;
  } cases[] = {
      {"blank replaced", "A B", "A_B", true},
      {"same name in another case, cached", "a b", "A_B", false},
      {"another name with the same result", "A*B", "A_B_0", true},
      {"a legal name taken by a result", "a_b", "a_b_1", true},
      {"legal and free", "R10", "R10", false},
      {"all the replaced characters", "x:y?z,w", "x_y_z_w", true},
      {"40 characters keep their length", n40, n40, false},
      {"41 characters are cut", n41, std::string(34, 'y') + "_2", true},
  };
  qePcbTransUtilPAD u;
  u.nKind = 0x30000;
  // The order of the rows matters. A plain replacement takes no number, while a collision or a cut
  // takes the next one: "A*B" gets 0, "a_b" gets 1 and the 41-character name gets 2. A row
  // inserted or moved can change the results below it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MsgCapture msgs;
    EXPECT_EQ(S(u.StandardName(qeString(c.in.c_str()))), c.out);
    EXPECT_EQ(Renames(msgs), c.reported ? 1 : 0);
  }
}

TEST(PadsWriterNames, EmptyNames) {
  // The first empty name comes back empty and is taken; the next one is a
  // collision.
  MsgCapture msgs;
  qePcbTransUtilPAD u;
  u.nKind = 0x30000;
  EXPECT_EQ(S(u.StandardName(qeString())), "");
  EXPECT_EQ(Renames(msgs), 0);
  // The base is empty, so the result is just the underscore and the counter's first value, 0. The
  // counter then stands at 1, the next number to give out.
  EXPECT_EQ(S(u.StandardName(qeString())), "_0");
  EXPECT_EQ(Renames(msgs), 1);
  EXPECT_EQ(u.nCount, 1);
}

TEST(PadsWriterNames, NamesOfPadsDesignsStayAsTheyAre) {
  MsgCapture msgs;
  qePcbTransUtilPAD u;
  u.nKind = 0x4000b;
  EXPECT_EQ(S(u.StandardName(qeString("A B"))), "A B");
  // Had the first call recorded the name, this one could be answered from the map or treated as a
  // collision. The empty map below shows that nothing was recorded.
  EXPECT_EQ(S(u.StandardName(qeString("A B"))), "A B");
  EXPECT_EQ(msgs.count(), 0u);
  EXPECT_EQ(u.mapName.GetCount(), 0);
}

TEST(PadsWriterNames, ReferenceDesignators) {
  struct Case {
    const char* in;
    const char* out;
    bool reported;
  } cases[] = {
      {"u1", "U1", false},
      {"U1", "U1_1", true},
      {"R1.2", "R1_2_1", true},
      {"C*3", "C_3_1", true},
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJ_1", true},     // 16 characters
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", false},  // 15 stay
  };
  qePcbTransUtilPAD u;
  u.nKind = 0x40000;  // the rule holds for every source
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    MsgCapture msgs;
    EXPECT_EQ(S(u.StandardRefDes(qeString(c.in))), c.out);
    EXPECT_EQ(Renames(msgs), c.reported ? 1 : 0);
  }
}

TEST(PadsWriterNames, RestrictionLetters) {
  struct Case {
    // Bit 0x40000 must be set for any letter to appear: 0x70 alone gives nothing, while 0x40070
    // gives "PVT". V can come from 0x20 as well as from the low four bits.
    uint32_t flags;
    const char* letters;
  } cases[] = {
      {0x40070, "PVT"}, {0x70, ""},     {0x4000F, "RCVA"}, {0x40010, "P"},
      {0x40020, "V"},   {0x40002, "A"}, {0x40004, "C"},    {0x40000, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(S(qePadsPiece::RestrictionLetters(c.flags)), c.letters) << std::hex << c.flags;
  qePadsCorner corner;
  corner.dX = 3;
  corner.dY = 4;
  EXPECT_DOUBLE_EQ(qePadsCorner::Distance(corner, 0, 0), 5);
}

TEST(PadsWriterNames, LabelConversion) {
  struct Case {
    const char* name;
    int32_t kind;
    int32_t visible;
    int32_t h, v;
    int32_t angleMode;
    const char* text;
    double height;
    int32_t layer;
    // expected
    const char* visibleWord;
    const char* hj;
    const char* vj;
    const char* orient;
    const char* written;
    // The level does not follow from the layer alone: layer 1 gives 1 in the first row but 1005
    // for kind 5 without a name. Layer 4094 gives 4, the nMaxLayer set below.
    int32_t level;
    // Height times 38100, capped at 38100000: 10 gives 381000, while 2000 would give 76200000 and
    // is cut to the cap.
    double writtenHeight;
  } cases[] = {
      {"display mode 0", 2, 0, 2, 32, 3, "", 10, 1, "NONE", "CENTER", "CENTER", "", "Ref.Des.", 1, 381000},
      {"value, left and up", 3, 1, 1, 16, 1, "", 10, 4094, "VALUE", "LEFT", "UP", "ORTHO", "Part Type", 4, 381000},
      {"full both, right and down", 4, 5, 4, 64, 2, "", 10, 26, "FULL_BOTH", "RIGHT", "DOWN", "ANGLED", "Part Number",
       1005, 381000},
      {"kind 5 without a name", 5, 2, 1, 16, 1, "", 10, 1, "NAME", "LEFT", "UP", "ORTHO", "", 1005, 381000},
      {"kind 5 with a name", 5, 3, 1, 16, 1, "Value", 10, 4095, "BOTH", "LEFT", "UP", "ORTHO", "Value", -2, 381000},
      {"taller than an inch", 2, 4, 1, 16, 1, "", 2000, 0, "FULL_NAME", "LEFT", "UP", "ORTHO", "Ref.Des.", 0, 38100000},
      {"free text", 1, 1, 1, 16, 1, "Hello", 10, 0x10001000, "", "LEFT", "UP", "", "Hello", 0, 381000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qePcbTransUtilPAD u;
    u.nKind = 0x40000;  // no font conversion: the label is read as it is
    u.nMaxLayer = 4;
    qePcbLabel label;
    label.SetLayer(c.layer);
    label.SetLabelKind(c.kind);
    label.visible = c.visible;
    label.hJustify = c.h;
    label.vJustify = c.v;
    label.angleMode = c.angleMode;
    label.charHeight = c.height;
    label.strokeWidth = 1;
    label.angle = 30;
    label.mirror = 1;
    label.position = qePoint(1.5, -2.5);
    // Kind 1 carries its own text. For the other kinds the name is set, and only the kind 5 rows
    // expect it back; kinds 2 to 4 expect fixed words.
    if (c.kind == 1)
      label.Set(c.text);
    else
      label.name = c.text;
    qePadsLabel out;
    out.FromPcbLabel(38100, &label);
    EXPECT_EQ(out.bFreeText, c.kind == 1);
    EXPECT_EQ(S(out.strVisible), c.visibleWord);
    EXPECT_EQ(S(out.strHJust), c.hj);
    EXPECT_EQ(S(out.strVJust), c.vj);
    EXPECT_EQ(S(out.strOrient), c.orient);
    EXPECT_EQ(S(out.strText), c.written);
    EXPECT_EQ(out.nLevel, c.level);
    EXPECT_DOUBLE_EQ(out.dHeight, c.writtenHeight);
    EXPECT_DOUBLE_EQ(out.dWidth, 38100);
    EXPECT_DOUBLE_EQ(out.dX, 57150);
    EXPECT_DOUBLE_EQ(out.dY, -95250);  // halves away from zero
    EXPECT_DOUBLE_EQ(out.dRotation, 30);
    EXPECT_EQ(S(out.strMirror), "M");
    EXPECT_EQ(S(out.strFontFace), "<Romansim Stroke Font>");
  }
}

TEST(PadsWriterNames, LabelsOfOtherDesignsPassThePadsFont) {
  qePcbTransUtilPAD u;
  u.nKind = 0x30000;
  u.nMaxLayer = 2;
  u.mapLayerLevel[0x10002001u] = 26;
  qePcbLabel label;
  label.SetLayer(0x10002001);
  label.SetLabelKind(1);
  label.Set("Text");
  label.charHeight = 50;
  qePadsLabel out;
  // The converter is not passed in, yet its layer map and scratch label take part, so it has to
  // exist before this call.
  out.FromPcbLabel(38100, &label);
  EXPECT_EQ(out.nLevel, 26);
  EXPECT_EQ(S(out.strText), "Text");
  ASSERT_NE(u.pLblScratch, nullptr);
  EXPECT_EQ(S(u.pLblScratch->fontName), "<PADS Stroke Font>");
  EXPECT_GT(out.dHeight, 0);
}

}  // namespace
}  // namespace qeTest
