// Outline records of the EDA data: CR, SQ, RC and CT ... CE.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/manufacturing/qePcbParserODB.h"
#include "geometry/qeGfxShape.h"
#include "model/qePcbGraphicShape.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// In the outlines expected here r is 0 for a plain point. Otherwise x and y are an arc's centre
// and r its radius, negative for clockwise and positive for counter-clockwise.
struct Vertex {
  double x, y, r;
  // The tolerance is absolute, because unit conversion and number parsing leave rounding in the
  // last digits. A NaN in either vertex makes the two unequal.
  bool operator==(const Vertex& o) const {
    return std::abs(x - o.x) < 1e-9 && std::abs(y - o.y) < 1e-9 && std::abs(r - o.r) < 1e-9;
  }
};
std::ostream& operator<<(std::ostream& os, const Vertex& v) { return os << "(" << v.x << ", " << v.y << ", r " << v.r << ")"; }

// A null polygon gives an empty list, so a case can expect "no outline" simply as {}.
std::vector<Vertex> Vertices(const qePolygon* polygon) {
  std::vector<Vertex> out;
  if (polygon == nullptr) return out;
  for (int32_t i = 0; i < polygon->GetCount(); ++i) out.push_back({polygon->GetAt(i).x, polygon->GetAt(i).y, polygon->GetAt(i).r});
  return out;
}

struct Outline : ::testing::Test {
  qePcbParserODB reader{qeFile("/nowhere/job")};
  qePcbShape shape;
  // Kept as a member because the iterator that ReadOutline returns walks this container after the
  // call.
  qeContainerLinear<qeString> lines;

  // Reads the record of the first text line; the remaining lines follow it.
  // Returns how many lines the record left unread.
  int Run(const std::vector<const char*>& text, int32_t unit = 2) {
    lines.RemoveAll();
    for (size_t i = 1; i < text.size(); ++i) lines.AddTail(qeString(text[i]));
    // ReadOutline is not handed the first line: it works from the tokens this split leaves in the
    // reader, so the split has to come first.
    reader.SplitLine(text[0], " ");
    qeIteratorLinear<qeString> rest = reader.ReadOutline(&shape, lines.GetIterator(), unit);
    int left = 0;
    while (rest.GetNode() != nullptr) {
      rest.GetNext();
      ++left;
    }
    return left;
  }
};

TEST_F(Outline, CircleAndSquareAreSizedShapes) {
  // The extra low bits show that a record changes only the shape part of kind and keeps the rest.
  shape.kind = 0x37;
  EXPECT_EQ(Run({"CR 0 0 0.5", "NEXT"}), 1);
  EXPECT_EQ(shape.kind, 256 | 0x37);
  EXPECT_DOUBLE_EQ(shape.position.x, 0);
  // The third number is half the width: a radius of 0.5 gives a size of 1.
  EXPECT_DOUBLE_EQ(shape.size.width, 1);
  EXPECT_DOUBLE_EQ(shape.size.height, 1);
  EXPECT_NE(shape.GetOutline(), nullptr);
  EXPECT_EQ(Run({"SQ 25.4 50.8 2.54"}, 1), 0);  // millimetres into the inch board
  // The 256 set by the circle before is gone, so the shape bits are replaced, not added to.
  EXPECT_EQ(shape.kind, 512 | 0x37);
  EXPECT_NEAR(shape.position.x, 1, 1e-9);
  EXPECT_NEAR(shape.position.y, 2, 1e-9);
  // 2.54 mm is 0.1 inch, and twice that is the width.
  EXPECT_NEAR(shape.size.width, 0.2, 1e-9);
}

TEST_F(Outline, RectangleFromItsLowerLeftCorner) {
  shape.kind = 256;
  EXPECT_EQ(Run({"RC 1 2 3 4", "NEXT"}), 1);
  // Corner (1, 2) with width 3 and height 4 puts the opposite corner at (4, 6). The path goes up
  // first and repeats its start to close.
  EXPECT_EQ(Vertices(shape.GetOutline()), (std::vector<Vertex>{{1, 2, 0}, {1, 6, 0}, {4, 6, 0}, {4, 2, 0}, {1, 2, 0}}));
  EXPECT_EQ(shape.kind, 256);  // kind is left as it was
}

TEST_F(Outline, ContourOutlines) {
  const struct {
    const char* name;
    std::vector<const char*> text;
    std::vector<Vertex> outline;
    std::vector<std::vector<Vertex>> voids;
    int left;
  } cases[] = {
      {"arc back to its start is a circle",
       {"CT", "OB 2 0 I", "OC 2 0 1 0 Y", "OE", "CE", "AFTER"},
       {{1, 0, -1}, {2, 0, 0}}, {}, 1},
      {"counter-clockwise arc and a hole",
       {"CT", "OB 0 0 I", "OS 2 0", "OC 2 2 2 1 N", "OS 0 0", "OE", "OB 1 1 H", "OS 1.2 1", "OS 1.2 1.2", "OE", "CE"},
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 1}, {2, 2, 0}, {0, 0, 0}}, {{{1, 1, 0}, {1.2, 1, 0}, {1.2, 1.2, 0}}}, 0},
      {"any flag but N is clockwise", {"CT", "OB 0 0 I", "OC 2 0 1 0 X", "OE", "CE"}, {{0, 0, 0}, {1, 0, -1}, {2, 0, 0}}, {}, 0},
      {"the second island replaces the first",
       {"CT", "OB 0 0 I", "OS 1 0", "OE", "OB 5 5 I", "OS 6 5", "OE", "CE"}, {{5, 5, 0}, {6, 5, 0}}, {}, 0},
      {"segments before a contour add nothing", {"CT", "OS 3 3", "OC 1 1 0 0 Y", "OB 0 0 I", "OS 1 0", "OE", "CE"},
       {{0, 0, 0}, {1, 0, 0}}, {}, 0},
      {"lines run out before CE", {"CT", "OB 0 0 I", "OS 1 0", "OE"}, {{0, 0, 0}, {1, 0, 0}}, {}, 0},
      {"an unended contour is dropped", {"CT", "OB 0 0 I", "OS 1 0", "CE", "X"}, {}, {}, 1},
      {"missing numbers read as zero, not as an earlier line's",
       {"CT", "OB 7 8 I 9 9 9", "OS 4", "OE", "CE"}, {{7, 8, 0}, {4, 0, 0}}, {}, 0},
      // A number that is not finite makes its contour an error, up to its OE.
      {"a NaN arc centre drops its contour",
       {"CT", "OB 0 0 I", "OS 1 0", "OE", "OB 5 5 H", "OC 6 5 nan 5 Y", "OS 5 5", "OE", "CE"}, {{0, 0, 0}, {1, 0, 0}}, {}, 0},
      {"an infinite start drops its contour", {"CT", "OB inf 0 I", "OS 1 0", "OE", "CE"}, {}, {}, 0},
      {"a segment past the largest double drops its contour",
       {"CT", "OB 0 0 I", "OS 1e999 0", "OS 1 1", "OE", "CE"}, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The shape is shared by all cases, so the last case's outline and voids are cleared before a
    // case that expects none.
    shape.SetOutline(nullptr);
    shape.DeletePolygons();
    EXPECT_EQ(Run(c.text), c.left);
    EXPECT_EQ(Vertices(shape.GetOutline()), c.outline);
    // An assertion, since the loop below indexes the voids by the expected count.
    ASSERT_EQ(static_cast<size_t>(shape.GetVoids().GetCount()), c.voids.size());
    for (size_t v = 0; v < c.voids.size(); ++v) EXPECT_EQ(Vertices(shape.GetVoids().GetAt(static_cast<int32_t>(v))), c.voids[v]);
    EXPECT_EQ(shape.kind, 0);
  }
}

TEST_F(Outline, NonFiniteNumbersAreAnErrorOfTheirRecordReportedOnce) {
  for (const std::vector<const char*>& text : std::vector<std::vector<const char*>>{
           {"CR nan 0 1"}, {"SQ 0 0 inf"}, {"RC 0 0 1e999 1"}, {"CT", "OB 0 0 I", "OS nan 0", "OS -inf 0", "OE", "CE"}}) {
    SCOPED_TRACE(text[0]);
    // A fresh capture for each record, so the count below covers that record alone; the CT record
    // has two bad lines and still gives one message.
    qeTest::MsgCapture msgs;
    shape.SetOutline(nullptr);
    shape.DeletePolygons();
    shape.kind = 0;
    Run(text);
    EXPECT_EQ(shape.GetOutline(), nullptr);
    EXPECT_EQ(shape.kind, 0);
    EXPECT_EQ(msgs.Count("package outline: "), 1);
  }
}

TEST_F(Outline, OtherRecordsChangeNothing) {
  shape.kind = 512;
  // The CR line after the foreign record stays unread, so kind does not turn into 256.
  EXPECT_EQ(Run({"PIN 1 S 0 0", "CR 0 0 1"}), 1);
  EXPECT_EQ(shape.kind, 512);
  EXPECT_EQ(shape.GetOutline(), nullptr);
}

}  // namespace
