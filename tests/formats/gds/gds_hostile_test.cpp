// The GDSII reader on broken streams: each ends with a warning or an error
// that says where, keeps what was read before, and never crashes, hangs or
// runs out of stack.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "gds_stream.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::GdsBoard;
using qeTest::GdsStream;
namespace t = qeTest;

namespace {

// A stream whose structure GOOD holds one boundary, without ENDSTR.
GdsStream GoodPrefix() {
  // The structure is left open on purpose: records a case appends land inside GOOD, and the case
  // decides whether ENDSTR and ENDLIB follow.
  GdsStream s;
  s.Begin().Structure("GOOD").Boundary(1, 0, {0, 0, 10, 0, 10, 10, 0, 0});
  return s;
}

size_t ShapesOf(const GdsBoard& b, const char* name) {
  return GdsBoard::Of<qePcbShape>(b.Structure(name), QE_TYPE_PCBSHAPE).size();
}

// The level is tested as a bit mask, so a caller may pass several levels joined with |, and the
// text matches as a substring, which leaves the rest of a message free to change.
bool HasLevel(const t::MsgCapture& c, uint32_t level, const std::string& fragment) {
  for (const auto& r : c.reports())
    if ((r.level & level) != 0 && r.message.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace

// Each case appends one broken tail to the same valid prefix. GOOD has no ENDSTR in most of them,
// so its boundary and its placement on the board must survive a stream that stops in the middle of
// a structure.
TEST(GdsHostile, BrokenStreamsStopWithAReportAndKeepWhatWasRead) {
  // The tail starts right after the prefix, so the prefix's size is the byte offset of the broken
  // record, the position the messages have to name.
  const size_t prefix = GoodPrefix().data.size();
  const std::string at = "byte " + std::to_string(prefix);
  // One broken tail with the report it must cause. The fragment holds the offset where the test
  // pins the position too, and only the distinctive words elsewhere.
  struct Case {
    const char* name;
    std::function<void(GdsStream&)> tail;
    uint32_t level;
    std::string fragment;
    size_t goodShapes;  // shapes GOOD keeps
  };
  const Case cases[] = {
      {"no ENDLIB", [](GdsStream& s) { s.EndStructure(); }, QE_LEVEL_WARNING, "ends without ENDLIB", 1},
      {"length 2",
       [](GdsStream& s) {
         // A record's length counts its own four header bytes (two of length, one of record type,
         // one of data type), so 2 cannot be a whole record.
         s.Raw({0x00, 0x02, 0x08, 0x00});
       },
       QE_LEVEL_ERROR, at + " has the length 2", 1},
      {"length 0",
       [](GdsStream& s) {
         // A length of 0 would never move the reader forward; stepping by it would read the same
         // four bytes again without end.
         s.Raw({0x00, 0x00, 0x00, 0x00});
       },
       QE_LEVEL_ERROR, at + " has the length 0", 1},
      {"odd length",
       [](GdsStream& s) {
         // GDSII records have even lengths. Five is long enough for a header, so this reaches the
         // check for odd lengths and not the one for short ones.
         s.Raw({0x00, 0x05, 0x0D, 0x02, 0x01, 0x00});
       },
       QE_LEVEL_ERROR, at + " has the length 5", 1},
      {"record past the end",
       [](GdsStream& s) {
         // The header announces 0x20 = 32 bytes but only 8 are there. The length itself is even
         // and large enough, so only the comparison with the end of the stream can catch it.
         s.Raw({0x00, 0x20, 0x10, 0x03, 0, 0, 0, 1});
       },
       QE_LEVEL_ERROR, at + " (length 32) runs past", 1},
      {"two bytes left",
       [](GdsStream& s) {
         // The two bytes would read as a length of 4, yet the message must give length 2, the
         // number of bytes left, since no whole header is there to take a length from.
         s.Raw({0x00, 0x04});
       },
       QE_LEVEL_ERROR, at + " (length 2) runs past", 1},
      {"zero units",
       [](GdsStream& s) {
         // UNITS holds two reals: the database unit in user units, then in metres. This case
         // zeroes the first and the next case the second, as both must be usable. The record comes
         // after GOOD's boundary, which must still be kept.
         s.Reals(t::UNITS, {0, 1e-9});
       },
       QE_LEVEL_ERROR, at + " gives no usable", 1},
      {"zero metres",
       [](GdsStream& s) {
         s.Reals(t::UNITS, {0.001, 0});
       },
       QE_LEVEL_ERROR, "gives no usable", 1},
      {"units without values", [](GdsStream& s) { s.Record(t::UNITS, t::NODATA); }, QE_LEVEL_ERROR, "no usable", 1},
      {"element cut short", [](GdsStream& s) { s.Record(t::BOUNDARY, t::NODATA).Int2(t::LAYER, {1}); },
       QE_LEVEL_WARNING, "without their layer", 1},
  };
  // The capture is created before the read because the reports are made during it. Bytes() is
  // taken only after the tail has been appended.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdsStream s = GoodPrefix();
    c.tail(s);
    t::MsgCapture capture;
    GdsBoard b;
    b.Read(s.Bytes());
    EXPECT_TRUE(HasLevel(capture, c.level, c.fragment));
    EXPECT_EQ(ShapesOf(b, "GOOD"), c.goodShapes);
    EXPECT_EQ(GdsBoard::Refs(&b.board).size(), 1u);  // GOOD is still placed
  }
}

// Each body runs inside GOOD after its valid boundary. The checks then look both for what the body
// should add and for damage to that first boundary, such as points or a layer taken over from a
// later record.
TEST(GdsHostile, BadElementsAreDroppedAndOthersUntouched) {
  // The shapes count includes the first boundary: 1 means the body added no shape, 2 that it added
  // one. Labels and refs are 0 in all rows, so a text or reference that is half read shows up as a
  // surplus.
  struct Case {
    const char* name;
    std::function<void(GdsStream&)> body;
    std::string fragment;         // empty: no warning at all
    size_t shapes, labels, refs;  // what GOOD holds after its first boundary
  };
  const Case cases[] = {
      {"data type 4 is stepped over",
       [](GdsStream& s) {
         // The four payload bytes must be skipped by the record's length. If they were read as a
         // header, the boundary after them would be lost and the count would be 1 instead of 2.
         s.Record(t::WIDTH, t::REAL4, {0x41, 0x10, 0, 0});
         s.Boundary(1, 0, {0, 0, 5, 0, 5, 5, 0, 0});
       },
       "", 2, 0, 0},
      {"data types above 6 are stepped over",
       [](GdsStream& s) {
         s.Record(t::XY, 9, {1, 2, 3, 4, 5, 6, 7, 8});
         s.Boundary(1, 0, {0, 0, 5, 0, 5, 5, 0, 0});
       },
       "", 2, 0, 0},
      {"XY before LAYER and DATATYPE",
       [](GdsStream& s) {
         // The element reaches ENDEL with coordinates but no layer or type, so it is dropped and
         // counted once. Coordinates alone do not make a shape.
         s.Record(t::BOUNDARY, t::NODATA).Int4(t::XY, {0, 0, 1, 1, 0, 0}).Record(t::ENDEL, t::NODATA);
       },
       "1 elements without their layer", 1, 0, 0},
      {"TEXT without TEXTTYPE",
       [](GdsStream& s) {
         s.Record(t::TEXT, t::NODATA).Int2(t::LAYER, {3}).Int4(t::XY, {0, 0}).Ascii(t::STRING, "X");
         s.Record(t::ENDEL, t::NODATA);
       },
       "1 elements without their layer", 1, 0, 0},
      {"DATATYPE on a text is not its TEXTTYPE",
       [](GdsStream& s) {
         // Everything but the type is present here, so a reader that stored DATATYPE and TEXTTYPE
         // in one shared field would accept the text and give one label.
         s.Record(t::TEXT, t::NODATA).Int2(t::LAYER, {3}).Int2(t::DATATYPE, {0}).Int4(t::XY, {0, 0});
         s.Record(t::ENDEL, t::NODATA);
       },
       "without their layer", 1, 0, 0},
      {"SREF with one coordinate",
       [](GdsStream& s) {
         // One integer is half a point: there is an x without its y, so the reference has no
         // usable origin.
         s.Record(t::SREF, t::NODATA).Ascii(t::SNAME, "CELL").Int4(t::XY, {7}).Record(t::ENDEL, t::NODATA);
       },
       "without their layer, type, structure name or coordinates", 1, 0, 0},
      {"AREF with two points",
       [](GdsStream& s) {
         // An AREF needs three points: the origin, the far end of the columns and the far end of
         // the rows. With two, the row step is unknown.
         s.Record(t::AREF, t::NODATA).Ascii(t::SNAME, "CELL").Int2(t::COLROW, {2, 2});
         s.Int4(t::XY, {0, 0, 10, 0}).Record(t::ENDEL, t::NODATA);
       },
       "without their layer", 1, 0, 0},
      {"SNAME without text does not take the name read before",
       [](GdsStream& s) {
         // The last name in the stream before this record is the STRNAME GOOD. A string left over
         // from it would turn this element into a reference from GOOD to itself.
         s.Record(t::SREF, t::NODATA).Record(t::SNAME, t::NODATA).Int4(t::XY, {0, 0}).Record(t::ENDEL, t::NODATA);
       },
       "without their layer", 1, 0, 0},
      {"SREF without SNAME",
       [](GdsStream& s) {
         s.Record(t::SREF, t::NODATA).Int4(t::XY, {0, 0}).Record(t::ENDEL, t::NODATA);
       },
       "without their layer", 1, 0, 0},
      {"AREF of no columns",
       [](GdsStream& s) {
         // The column step is the column span divided by the count, so a count of 0 has to be
         // refused before that division.
         s.Aref("CELL", 0, 2, {0, 0, 0, 0, 0, 10});
       },
       "1 array references with a column or row count outside 1 to 32767", 1, 0, 0},
      {"AREF of too many rows",
       [](GdsStream& s) {
         // COLROW holds 16-bit values: 40000 read as signed is 40000 - 65536 = -25536. It is
         // outside 1 to 32767 under either reading.
         s.Aref("CELL", 2, 40000, {0, 0, 20, 0, 0, 400000});
       },
       "outside 1 to 32767", 1, 0, 0},
      {"BOX and NODE leave the boundary before them alone",
       [](GdsStream& s) {
         // These elements are passed over without a warning. Their layer 9 must not be registered
         // either, which the lookup of 9_0 below checks, and their XY must not replace the points
         // of GOOD's boundary.
         s.Record(t::BOX, t::NODATA).Int2(t::LAYER, {9}).Int2(t::BOXTYPE, {0});
         s.Int4(t::XY, {0, 0, 99, 0, 99, 99, 0, 99, 0, 0}).Record(t::ENDEL, t::NODATA);
         s.Record(t::NODE, t::NODATA).Int2(t::LAYER, {9}).Int4(t::XY, {5, 5}).Record(t::ENDEL, t::NODATA);
       },
       "", 1, 0, 0},
      {"a stray XY after ENDEL",
       [](GdsStream& s) {
         // ENDEL has closed the boundary, so these two points belong to no element. Were they
         // stored in the last one, its outline would no longer have four points.
         s.Int4(t::XY, {50, 50, 60, 60});
       },
       "", 1, 0, 0},
      {"a missing ENDEL keeps the element",
       [](GdsStream& s) {
         // The next record is the ENDSTR added by the loop below, so the open path has to be
         // finished when its structure ends, and without a warning.
         s.Record(t::PATH, t::NODATA).Int2(t::LAYER, {1}).Int2(t::DATATYPE, {0}).Int4(t::XY, {0, 0, 5, 5});
       },
       "", 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdsStream s = GoodPrefix();
    c.body(s);
    // CELL is written after GOOD, so the references to it point forward. As it does exist, a
    // dropped reference is due to its own records and not to an unknown name.
    s.EndStructure().Structure("CELL").Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0}).EndStructure().End();
    t::MsgCapture capture;
    GdsBoard b;
    b.Read(s.Bytes());
    if (c.fragment.empty()) {
      // Rows with an empty fragment demand silence: neither the error bit nor the warning bit may
      // be set in a report. Other levels are allowed.
      for (const auto& r : capture.reports()) EXPECT_EQ(r.level & (QE_LEVEL_ERROR | QE_LEVEL_WARNING), 0u) << r.message;
    } else {
      EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, c.fragment));
    }
    const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("GOOD"), QE_TYPE_PCBSHAPE);
    // This has to be an ASSERT, because shapes[0] is read next and an empty list would be indexed
    // out of range.
    ASSERT_EQ(shapes.size(), c.shapes);
    // The first boundary is as written: four points on layer 1_0.
    EXPECT_EQ(shapes[0]->GetOutline()->GetCount(), 4);
    // Ids for file layers start at 2, and 1_0 is the first pair in the stream, so it gets 2.
    EXPECT_EQ(shapes[0]->GetLayer(), 2);
    EXPECT_EQ(GdsBoard::Of<qePcbLabel>(b.Structure("GOOD"), QE_TYPE_PCBLABEL).size(), c.labels);
    EXPECT_EQ(GdsBoard::Refs(b.Structure("GOOD")).size(), c.refs);
    EXPECT_EQ(b.layers.GetLayerIdByName("9_0"), qeMgrLayer::kNoLayer);
  }
}

// Three boundaries have no named structure to go to, and the single warning must count all three.
// A lies between them, to show that its own shape is neither lost nor joined by a stray one.
TEST(GdsHostile, ElementsOutsideAStructureAreDropped) {
  GdsStream s;
  s.Begin().Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0});  // before any structure
  s.Structure("A").Boundary(1, 0, {0, 0, 2, 0, 2, 2, 0, 0}).EndStructure();
  s.Boundary(1, 0, {0, 0, 3, 0, 3, 3, 0, 0});                       // between structures
  // BGNSTR alone does not open a structure for elements; that takes the name. B is therefore
  // created empty by the STRNAME that follows.
  s.Int2(t::BGNSTR, {0}).Boundary(1, 0, {0, 0, 3, 0, 3, 3, 0, 0});  // before STRNAME
  s.Ascii(t::STRNAME, "B").EndStructure().End();
  t::MsgCapture capture;
  GdsBoard b;
  b.Read(s.Bytes());
  EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, "3 elements outside any structure"));
  EXPECT_EQ(ShapesOf(b, "A"), 1u);
  EXPECT_EQ(ShapesOf(b, "B"), 0u);
}

// Ids go out in order of first use: 65535_65535 gets 2 and pair i gets i + 3. So i = 4090, which
// is 40_90, gets the last free id 4093, and i = 4091, which is 40_91, finds none.
TEST(GdsHostile, LayerNamesOfAnyLengthAndNoIdBeyondTheFreeOnes) {
  GdsStream s;
  s.Begin().Structure("A");
  // The largest unsigned 16-bit numbers: read as signed, both would be -1 and the name would
  // differ. The name is also longer than those of the other pairs.
  s.Boundary(65535, 65535, {0, 0, 1, 0, 1, 1, 0, 0});
  // 4092 free ids (2 to 4093): the first pair took one, 4092 more pairs.
  for (int32_t i = 0; i < 4092; ++i) s.Boundary(i / 100, i % 100, {0, 0, 1, 0, 1, 1, 0, 0});
  s.EndStructure().End();
  t::MsgCapture capture;
  GdsBoard b;
  b.Read(s.Bytes());
  EXPECT_EQ(b.layers.GetLayerIdByName("65535_65535"), 2u);
  EXPECT_EQ(b.layers.GetLayerIdByName("40_90"), 4093u);
  EXPECT_EQ(b.layers.GetLayerIdByName("40_91"), qeMgrLayer::kNoLayer);
  // The fixed layers sit on both sides of the free range, at 1 and 4094, and must keep their names
  // when the range runs out.
  EXPECT_EQ(b.layers.GetLayerName(4094), qeString("BTM"));
  EXPECT_EQ(b.layers.GetLayerName(1), qeString("Top"));
  EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, "no free layer id is left for layer 40_91"));
  EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, "1 elements on layers without a free id"));
  // 4093 boundaries were written, and the one on 40_91 is dropped, not moved to another layer.
  EXPECT_EQ(ShapesOf(b, "A"), 4092u);
  for (auto* shape : GdsBoard::Of<qePcbShape>(b.Structure("A"), QE_TYPE_PCBSHAPE)) {
    EXPECT_GE(shape->GetLayer(), 2);
    EXPECT_LE(shape->GetLayer(), 4093);
  }
}

TEST(GdsHostile, FourByteLayerNumbersBeyondSixteenBitsNameTheirOwnLayers) {
  GdsStream s;
  s.Begin().Structure("B");
  // Layer 65536 is 0x10000. Cut to 16 bits it becomes 0 and would share a layer with the boundary
  // on 0_0 below. The records are written one by one here to store the layer and data type as
  // four-byte integers.
  s.Record(t::BOUNDARY, t::NODATA).Int4(t::LAYER, {65536}).Int4(t::DATATYPE, {0});
  s.Int4(t::XY, {0, 0, 1, 0, 1, 1, 0, 0}).Record(t::ENDEL, t::NODATA);
  s.Boundary(0, 0, {0, 0, 1, 0, 1, 1, 0, 0});
  s.EndStructure().End();
  GdsBoard b;
  b.Read(s.Bytes());
  const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("B"), QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), 2u);
  EXPECT_EQ(b.layers.GetLayerName(shapes[0]->GetLayer()), qeString("65536_0"));
  EXPECT_EQ(b.layers.GetLayerName(shapes[1]->GetLayer()), qeString("0_0"));
}

// In both cases every structure is referenced by some other or by itself, so none is an obvious
// top. The reader must still place one on the board and drop just the reference that closes the
// loop.
TEST(GdsHostile, CyclesAreCutAndTheRestIsPlaced) {
  struct Case {
    const char* name;
    std::function<void(GdsStream&)> body;
    const char* placed;  // the structure the board places
    int32_t warnings;
  };
  const Case cases[] = {
      {"a structure placing itself",
       [](GdsStream& s) {
         s.Structure("A").Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0}).Sref("A", 5, 5).EndStructure();
       },
       "A", 1},
      {"a structure placing its ancestor",
       [](GdsStream& s) {
         s.Structure("A").Sref("B", 0, 0).EndStructure();
         s.Structure("B").Sref("C", 0, 0).Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0}).EndStructure();
         // The loop is closed by an array here, so array references have to be checked for cycles
         // as well as single ones.
         s.Structure("C").Aref("A", 2, 2, {0, 0, 2, 0, 0, 2}).EndStructure();
       },
       "A", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdsStream s;
    s.Begin();
    c.body(s);
    s.End();
    t::MsgCapture capture;
    GdsBoard b;
    b.Read(s.Bytes());
    int32_t cycles = 0;
    for (const auto& r : capture.reports())
      if (r.message.find("which contains it") != std::string::npos) ++cycles;
    EXPECT_EQ(cycles, c.warnings);
    const auto placed = GdsBoard::Refs(&b.board);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->GetLibItem(), b.Structure(c.placed));
    // What remains is a tree: walking it ends.
    std::vector<const qeLibComp*> stack = {b.Structure(c.placed)};
    size_t visits = 0;
    // The limit of 100 visits makes a cycle that is left over fail the test instead of hanging it.
    // Intact trees need far fewer: one visit in the first case, three (A, B, C) in the second.
    while (!stack.empty() && visits < 100) {
      const qeLibComp* at = stack.back();
      stack.pop_back();
      ++visits;
      for (auto* r : GdsBoard::Refs(at)) stack.push_back(static_cast<const qeLibComp*>(r->GetLibItem()));
    }
    EXPECT_LT(visits, 100u);
  }
}

TEST(GdsHostile, DeepNestingIsBoundedWithoutRecursion) {
  // A chain of 20000 structures, each placing the next: far deeper than any
  // recursion over the file would survive.
  constexpr int32_t kChain = 20000;
  GdsStream s;
  s.Begin();
  for (int32_t i = 0; i < kChain; ++i) {
    s.Structure("S" + std::to_string(i));
    if (i + 1 < kChain)
      s.Sref("S" + std::to_string(i + 1), 1, 0);
    else
      s.Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0});
    s.EndStructure();
  }
  s.End();
  t::MsgCapture capture;
  GdsBoard b;
  b.Read(s.Bytes());
  // The nesting limit is reported as a warning, since the read goes on after the chain has been
  // cut.
  EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, "would nest more than 256 levels"));
  // Every chain the board keeps is at most 256 structures deep, and nothing
  // is lost: the cut pieces are placed on the board.
  int32_t deepest = 0;
  for (auto* top : GdsBoard::Refs(&b.board)) {
    int32_t depth = 0;
    for (const qeLibComp* at = static_cast<const qeLibComp*>(top->GetLibItem()); at != nullptr;) {
      ++depth;
      // A structure of this chain holds at most one reference, so following refs[0] walks the
      // whole piece, and a structure without references ends it.
      const auto refs = GdsBoard::Refs(at);
      at = refs.empty() ? nullptr : static_cast<const qeLibComp*>(refs[0]->GetLibItem());
    }
    deepest = std::max(deepest, depth);
  }
  EXPECT_EQ(deepest, qePcbParserGDS::kMaxDepth);
  // Rounded up, 20000 / 256 is 79: 78 pieces of 256 hold only 19968 structures. More placements
  // would mean that the chain was cut more often than the limit requires.
  EXPECT_EQ(GdsBoard::Refs(&b.board).size(), static_cast<size_t>((kChain + 255) / 256));
}

// CELL refers to the lower-case cell. If the two names were mixed up, that reference would point
// at its own structure and cell would be left as a second top, so the single placement below also
// shows that it resolved correctly.
TEST(GdsHostile, NamesDifferingInCaseAreBothKept) {
  GdsBoard b;
  t::MsgCapture capture;
  b.Read(GdsStream()
             .Begin()
             .Structure("cell")
             .Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0})
             .EndStructure()
             .Structure("CELL")
             .Boundary(2, 0, {0, 0, 1, 0, 1, 1, 0, 0})
             .Sref("cell", 0, 0)
             .EndStructure()
             .End()
             .Bytes());
  EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, "is kept as CELL#2"));
  const auto placed = GdsBoard::Refs(&b.board);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->GetLibItem()->GetName(), qeString("CELL#2"));
  EXPECT_EQ(b.library.GetComps().GetCount(), 2);
}

namespace {

// The count includes the entries . and .. and the descriptor opendir itself holds. These are the
// same on every call, so only the difference between two calls means anything. It is 0 if the
// directory cannot be opened.
int32_t OpenDescriptors() {
  int32_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n;
}

}  // namespace

TEST(GdsHostile, ReaderDeletedWithoutParseClosesItsInput) {
  const std::string path = "deleted_unread.gds";
  {
    std::ofstream out(path, std::ios::binary);
    const std::string bytes =
        GdsStream().Begin().Structure("A").Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0}).EndStructure().End().Bytes();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Taken after the block above has closed the output stream, so that the writer's descriptor is
  // not part of the baseline.
  const int32_t before = OpenDescriptors();
  // Document loading makes the reader of the design kind and deletes it
  // unread.
  const qeFile file(path.c_str());
  stReaderInput input;
  input.file = &file;
  // Going through the function pointer type also checks at compile time that the factory has the
  // signature document loading expects.
  const qeReaderMaker make = qeCreateGdsReader;
  // Repeated so that a descriptor leaked per reader adds up to 50 and cannot be mistaken for a
  // change of one elsewhere.
  for (int i = 0; i < 50; ++i) {
    qePcbParser* reader = make(input);
    EXPECT_EQ(reader->GetKind(), 0x70000);
    delete reader;
  }
  EXPECT_EQ(OpenDescriptors(), before);
  // A read of the same file by path.
  GdsBoard b;
  {
    qePcbParserGDS reader(qeFile(path.c_str()));
    EXPECT_EQ(reader.GetTotalStep(), 8);  // 7 post-read steps and at least one own
    reader.Parse(&b.board);
    EXPECT_FALSE(reader.HasError());
    // Checked while the reader is still alive: Parse itself has to release the file, not the
    // destructor.
    EXPECT_EQ(OpenDescriptors(), before);  // closed once read
    EXPECT_EQ(ShapesOf(b, "A"), 1u);
  }
  std::remove(path.c_str());
}

TEST(GdsHostile, BlockBoundariesDoNotSplitRecords) {
  // Enough boundaries to cross several blocks, with records straddling them.
  GdsStream s;
  s.Begin().Structure("A");
  constexpr int32_t kCount = 20000;
  for (int32_t i = 0; i < kCount; ++i) s.Boundary(1, 0, {i, 0, i + 1, 0, i + 1, 1, i, 0});
  s.EndStructure().End();
  // Guards the test's own premise: if the buffer grew so that the stream no longer spanned more
  // than three blocks, this would fail instead of quietly testing nothing.
  ASSERT_GT(s.data.size(), 3u * qePcbParserGDS::kBufferSize);
  GdsBoard b;
  b.Read(s.Bytes());
  const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("A"), QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), static_cast<size_t>(kCount));
  // The last boundary has i = 19999, so its second point is at x = 20000 database units, or 0.02
  // at 1e-6 each. Bytes lost or repeated at a block's edge would show here or in the count.
  EXPECT_NEAR(shapes.back()->GetOutline()->GetAt(1).x, kCount * 1e-6, 1e-12);
}

namespace {

// `levels` structures L0 .. L(levels - 1), each placing the next with
// `place`, the last holding one box.
GdsStream Nested(int32_t levels, const std::function<void(GdsStream&, const std::string&)>& place) {
  GdsStream s;
  s.Begin();
  for (int32_t i = 0; i < levels; ++i) {
    s.Structure("L" + std::to_string(i));
    if (i + 1 < levels)
      place(s, "L" + std::to_string(i + 1));
    else
      s.Boundary(1, 0, {0, 0, 1000, 0, 1000, 1000, 0, 0});
    s.EndStructure();
  }
  s.End();
  return s;
}

}  // namespace

// A few kilobytes that place a box 2^62 - 1 times (62 structures each
// placing the next twice) or 10^30 times (five nested arrays of a million
// elements) are read at once; the placements they make are counted without
// walking them, saturating where 64 bits end, and a count past the bound
// is said.
TEST(GdsHostile, FlattenedPlacementsAreCountedAndAHugeCountIsSaid) {
  auto twice = [](GdsStream& s, const std::string& next) { s.Sref(next, 0, 0).Sref(next, 0, 0); };
  // The counts are captured by value because the returned function runs after this call has ended.
  // The spans equal the counts, so the steps are one database unit and the columns and rows divide
  // evenly.
  auto array = [](int32_t columns, int32_t rows) {
    return [columns, rows](GdsStream& s, const std::string& next) {
      s.Aref(next, columns, rows, {0, 0, columns, 0, 0, rows});
    };
  };
  const std::string max = std::to_string(INT64_MAX);
  // The expected placements count every structure's placements, L0's single one included, not just
  // those of the box at the bottom.
  struct Case {
    const char* name;
    GdsStream stream;
    int64_t placements;
    std::string warning;  // empty: none
  };
  // The 4096 x 4095 array gives 16773121, under the bound of 16777216 and silent; one more row
  // gives 16777217 and a warning. Doubling 62 deep gives 2^62 - 1, which is INT64_MAX / 2 and
  // still exact. At 64 deep the sum 2^64 - 1 no longer fits, so it stays at INT64_MAX and the
  // message says "at least".
  const Case cases[] = {
      {"2 x 3 arrays three deep", Nested(3, array(2, 3)), 1 + 6 + 36, ""},
      {"one below the bound", Nested(2, array(4096, 4095)), 1 + 4096 * 4095, ""},
      {"one past the bound", Nested(2, array(4096, 4096)), 1 + 4096 * 4096,
       "placed 16777217 times when flattened, more than 16777216"},
      {"two-way fan-out 62 deep", Nested(62, twice), INT64_MAX / 2, "placed 4611686018427387903 times"},
      {"two-way fan-out 64 deep", Nested(64, twice), INT64_MAX, "placed at least " + max + " times"},
      {"1000 x 1000 arrays five deep", Nested(6, array(1000, 1000)), INT64_MAX, "at least " + max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t::MsgCapture capture;
    GdsBoard b;
    // The reader is held here so that its count can be asked for after Parse. The file name is
    // empty because the bytes come from SetInputBytes.
    qePcbParserGDS reader(qeFile(""));
    reader.SetInputBytes(c.stream.Bytes());
    reader.Parse(&b.board);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(reader.GetFlatPlacements(), c.placements);
    if (c.warning.empty()) {
      for (const auto& r : capture.reports()) EXPECT_EQ(r.level & (QE_LEVEL_ERROR | QE_LEVEL_WARNING), 0u) << r.message;
    } else {
      EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, c.warning));
      EXPECT_TRUE(HasLevel(capture, QE_LEVEL_WARNING, "draws the others as the outlines of their boxes"));
    }
    // Nothing is dropped: the hierarchy is kept as the file gives it.
    EXPECT_EQ(GdsBoard::Refs(&b.board).size(), 1u);
  }
}

// An empty file is a failed read, as for every other reader, not an empty
// design.
TEST(GdsHostile, AnEmptyFileIsAnError) {
  t::MsgCapture capture;
  GdsBoard b;
  qePcbParserGDS reader(qeFile(""));
  reader.SetInputBytes("");
  reader.Parse(&b.board);
  // An empty input has no record whose position could be named, so it needs an error of its own,
  // and nothing may reach the library.
  EXPECT_TRUE(reader.HasError());
  EXPECT_TRUE(HasLevel(capture, QE_LEVEL_ERROR, "is empty: it holds no GDSII stream"));
  EXPECT_EQ(b.library.GetComps().GetCount(), 0);
}
