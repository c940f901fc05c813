// The GDSII reader on small streams: units, structures and their layers,
// references, arrays at the four quarter turns, reals and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gds_stream.h"
#include "geometry/qeGfxLabel.h"
#include "geometry/qeUnits.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbGraphicShape.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::GdsBoard;
using qeTest::GdsStream;

namespace {

// Checks what the GDSII reader leaves on a board after it has parsed a stream. Most cases build
// their bytes in memory with GdsStream and read them through GdsBoard, while two also parse
// fixture files from the test data directory. The results are looked up on the board, in its layer
// table and in the structures found by name. Lengths are compared in board units; with the default
// units of Begin one database unit is 1e-6 mm, so 1000 in a stream becomes 0.001. Normalized folds
// angles into one turn, so that equal directions written differently compare equal.
double Normalized(double angle) {
  // std::fmod keeps the sign of its first argument: -90 stays -90 and needs the added 360 to
  // become 270.
  double a = std::fmod(angle, 360.0);
  return a < 0 ? a + 360 : a;
}

}  // namespace

// Reads the same triangle under different UNITS pairs. The first number is the size of a database
// unit in user units, the second its size in metres, so their quotient u1 / u0 is the user unit in
// metres: 1e-9 / 0.001 = 1e-6, a micrometre.
TEST(GdsReader, UnitsChooseTheBoardUnitAndScale) {
  struct Case {
    const char* name;
    double u0, u1;
    int32_t unit;
    double scale;  // board units per database unit
  };
  // The expected scale is the database unit in metres divided by the board unit in metres. In the
  // first row that is 1e-9 / 1e-3 = 1e-6, in the third 1e-9 / 1e-6 = 1e-3, in the last about
  // 0.0010018 mil.
  const Case cases[] = {
      {"micrometre user unit, nanometre database", 0.001, 1e-9, QE_UNIT_MM, 1e-6},
      {"10 micrometre user unit, 10 nanometre database", 0.001, 1e-8, QE_UNIT_MM, 1e-5},
      {"database unit 1e-9 user units", 1e-9, 1e-9, QE_UNIT_MICRON, 1e-3},
      {"database unit of about a micro-inch", 0.01, 2.544444444444e-8, QE_UNIT_MIL, 2.544444444444e-8 / 2.54e-5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GdsBoard b;
    b.Read(GdsStream()
               .Begin(c.u0, c.u1)
               .Structure("TOP")
               .Boundary(1, 0, {0, 0, 1000, 0, 1000, 1000, 0, 0})
               .EndStructure()
               .End()
               .Bytes());
    EXPECT_EQ(b.board.GetUnit(), c.unit);
    // The quotient is compared with 1 because the scales run from 1e-6 to 1e-3; an absolute
    // tolerance of 1e-12 would be far looser for the smallest of them.
    EXPECT_NEAR(b.scale / c.scale, 1.0, 1e-12);
    const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("TOP"), QE_TYPE_PCBSHAPE);
    // An ASSERT, as shapes[0] is indexed right below and would be out of range on an empty vector.
    ASSERT_EQ(shapes.size(), 1u);
    // The second point of the triangle is (1000, 0), so its x is 1000 times the scale, 0.001 mm in
    // the first row.
    EXPECT_NEAR(shapes[0]->GetOutline()->GetAt(1).x / (1000 * c.scale), 1.0, 1e-12);
  }
}

// A structure that nothing refers to is a top structure: it goes into the library and gets one
// reference on the board. Its layers are appended to the table after the board's own Top.
TEST(GdsReader, OneStructureWithItsLayersIsPlacedOnce) {
  GdsBoard b;
  b.Read(GdsStream()
             .Begin()
             .Structure("TOP")
             .Boundary(1, 0, {0, 0, 1000, 0, 1000, 2000, 0, 0})
             .EndStructure()
             .End()
             .Bytes());
  EXPECT_EQ(b.layers.GetLayerName(1), qeString("Top"));
  EXPECT_EQ(b.layers.GetLayerName(4094), qeString("BTM"));
  // Id 1 belongs to Top, so the first layer and datatype pair of the stream takes 2. The name is
  // built as layer, underscore, datatype.
  EXPECT_EQ(b.layers.GetLayerIdByName("1_0"), 2u);
  EXPECT_EQ(b.board.GetDesignKind(), 0x70000);
  qeLibComp* top = b.Structure("TOP");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetDesignKind(), 0x70000);
  const auto shapes = GdsBoard::Of<qePcbShape>(top, QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0]->filled, 1);
  EXPECT_EQ(shapes[0]->GetLayer(), 2);
  EXPECT_EQ(shapes[0]->GetOutline()->GetCount(), 4);  // the closing point too
  const auto placed = GdsBoard::Refs(&b.board);
  ASSERT_EQ(placed.size(), 1u);
  // Compares pointers: the reference on the board must point at the library's own structure, not
  // at a copy.
  EXPECT_EQ(placed[0]->GetLibItem(), top);
  EXPECT_EQ(placed[0]->GetRefDes(), qeString("TOP"));
  EXPECT_EQ(placed[0]->GetGeometryName(), qeString("TOP"));
  EXPECT_DOUBLE_EQ(placed[0]->GetScale(), 1.0);
  // The board's box is the structure's: (0, 0) to (0.001, 0.002) mm.
  EXPECT_NEAR(b.board.GetBoundBox().x2, 0.001, 1e-12);
  EXPECT_NEAR(b.board.GetBoundBox().y2, 0.002, 1e-12);
}

// The layer numbers are chosen to descend, 7 before 1, so that ids given in order of appearance
// can be told from ids given in numeric order.
TEST(GdsReader, PathsAreOpenWithTheirWidthAndLayersInOrderOfAppearance) {
  GdsBoard b;
  b.Read(GdsStream()
             .Begin()
             .Structure("TOP")
             .Path(7, 3, 200, {0, 0, 5000, 0})
             .Boundary(1, 0, {0, 0, 10, 0, 10, 10, 0, 0})
             .Path(7, 3, -100, {0, 0, 0, 5000})
             .EndStructure()
             .End()
             .Bytes());
  EXPECT_EQ(b.layers.GetLayerIdByName("7_3"), 2u);
  EXPECT_EQ(b.layers.GetLayerIdByName("1_0"), 3u);
  const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("TOP"), QE_TYPE_PCBSHAPE);
  ASSERT_EQ(shapes.size(), 3u);
  // A path stays an open line with a width, while the boundary in the test above is filled.
  EXPECT_EQ(shapes[0]->filled, 0);
  EXPECT_NEAR(shapes[0]->width, 200e-6, 1e-15);
  // The boundary sits at index 1 between the two paths. A WIDTH of -100 marks a width that
  // magnification does not change; its sign must not reach the shape, so 100 units are expected.
  EXPECT_NEAR(shapes[2]->width, 100e-6, 1e-15);  // an absolute width
  // Half the width around the centre line.
  EXPECT_NEAR(shapes[0]->GetBoundBox().y2, 100e-6, 1e-12);
}

// Runs on one layer pair, switches back and forth, and a pair seen again
// after others: every shape lies on the layer named after its own pair.
TEST(GdsReader, EachShapeTakesTheLayerOfItsOwnPair) {
  // Distinct pairs in order of appearance are 1_0, 2_0 and 1_5, which take ids 2, 3 and 4. The
  // list has a run of equal pairs at the start, a return to 1_0 after 2_0, and two pairs that
  // differ in the datatype alone.
  const std::pair<int32_t, int32_t> pairs[] = {{1, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 5}, {2, 0}, {2, 0}, {1, 0}};
  GdsStream stream;
  stream.Begin().Structure("TOP");
  // The builder calls append to the same object, so the stream can be continued in a loop and
  // closed later.
  for (const auto& [layer, type] : pairs) stream.Boundary(layer, type, {0, 0, 10, 0, 10, 10, 0, 0});
  GdsBoard b;
  b.Read(stream.EndStructure().End().Bytes());
  const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("TOP"), QE_TYPE_PCBSHAPE);
  // Shapes keep the order of the stream, so index i means the same element in both lists; the
  // equal sizes make the indexing below valid.
  ASSERT_EQ(shapes.size(), std::size(pairs));
  for (size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string name = std::to_string(pairs[i].first) + "_" + std::to_string(pairs[i].second);
    // The id is looked up by name instead of written as a number, so the check holds whatever ids
    // the pairs received.
    EXPECT_EQ(static_cast<uint32_t>(shapes[i]->GetLayer()), b.layers.GetLayerIdByName(name.c_str()));
  }
  // 1_5 is the fifth boundary but the third distinct pair, which gives 4 and not 6: repeated pairs
  // use up no id.
  EXPECT_EQ(b.layers.GetLayerIdByName("1_5"), 4u);
}

// TOP refers to CELL before CELL is defined, so the reader has to resolve the name after it has
// met both. CELL is referred to and therefore gets no place of its own on the board.
TEST(GdsReader, ReferencePlacesTheCellInsideItsParentOnly) {
  GdsBoard b;
  b.Read(GdsStream()
             .Begin()
             .Structure("TOP")
             .Sref("CELL", 100000, 200000)  // defined later in the stream
             .EndStructure()
             .Structure("CELL")
             .Boundary(1, 0, {0, 0, 1000, 0, 1000, 1000, 0, 0})
             .EndStructure()
             .End()
             .Bytes());
  const auto onBoard = GdsBoard::Refs(&b.board);
  ASSERT_EQ(onBoard.size(), 1u);
  EXPECT_EQ(onBoard[0]->GetLibItem(), b.Structure("TOP"));
  const auto inTop = GdsBoard::Refs(b.Structure("TOP"));
  ASSERT_EQ(inTop.size(), 1u);
  EXPECT_EQ(inTop[0]->GetLibItem(), b.Structure("CELL"));
  // 100000 database units times 1e-6 give 0.1 mm.
  EXPECT_NEAR(inTop[0]->GetOrigin().x, 0.1, 1e-12);
  EXPECT_NEAR(inTop[0]->GetOrigin().y, 0.2, 1e-12);
  EXPECT_FALSE(inTop[0]->IsMirrored());
  // Boxes from the inside out: TOP holds the cell at its point.
  const qeRect box = b.Structure("TOP")->GetBoundBox();
  EXPECT_NEAR(box.x1, 0.1, 1e-12);
  // The cell is 1000 units wide, 0.001 mm, and starts at 0.1, so its right edge lies at 0.101.
  EXPECT_NEAR(box.x2, 0.101, 1e-12);
  // This holds only if the boxes are brought up to date from CELL to TOP to the board: 0.2 + 0.001
  // = 0.201 passes through two levels of reference.
  EXPECT_NEAR(b.board.GetBoundBox().y2, 0.201, 1e-12);
}

// Combines the three parts of a reference's transform in one case, since a wrong order of
// reflection and rotation would not show when just one of them is present.
TEST(GdsReader, ReflectionWithAQuarterTurnAndMagnification) {
  GdsBoard b;
  b.Read(GdsStream()
             .Begin()
             .Structure("CELL")
             .Boundary(1, 0, {0, 0, 1000, 0, 1000, 500, 0, 0})
             .EndStructure()
             .Structure("TOP")
             .Sref("CELL", 0, 0, 0x8000, 90, 2.0)
             .EndStructure()
             .End()
             .Bytes());
  const auto refs = GdsBoard::Refs(b.Structure("TOP"));
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_TRUE(refs[0]->IsMirrored());
  // A reflected reference holds its angle less half a turn: ANGLE 90 gives 90 - 180 = -90. The
  // array test below expects the same relation.
  EXPECT_DOUBLE_EQ(refs[0]->GetAngle(), -90);
  EXPECT_DOUBLE_EQ(refs[0]->GetScale(), 2.0);
  // Reflect about x, turn 90, scale 2: (1000, 500) goes to (1000, 2000) and
  // the cell covers x 0..1000, y 0..2000 database units.
  const qeRect box = refs[0]->GetBoundBox();
  // The smaller and larger of the two corners are taken, so the check does not depend on which
  // corner the transformed box names first.
  EXPECT_NEAR(std::min(box.x1, box.x2), 0, 1e-12);
  EXPECT_NEAR(std::max(box.x1, box.x2), 0.001, 1e-12);
  EXPECT_NEAR(std::min(box.y1, box.y2), 0, 1e-12);
  EXPECT_NEAR(std::max(box.y1, box.y2), 0.002, 1e-12);
}

// Writes the same 3 by 2 lattice under eight transforms and expects one reference whose columns
// run along x and whose rows run along y, with signed pitches.
TEST(GdsReader, ArrayPitchesAtTheFourQuarterTurns) {
  // Three columns 10 apart, two rows 20 apart, written as writers do: the
  // lattice turned and reflected with the reference.
  struct Case {
    double angle;
    bool reflect;
    int32_t columns, rows;
    double columnPitch, rowPitch;
  };
  // At 90 and 270 degrees the counts and pitches change places. For a plain 90 the column step
  // (10, 0) turns to (0, 10) and the row step (0, 20) to (-20, 0): three steps along y and two
  // along x, hence 2 columns of pitch -20 and 3 rows of pitch 10.
  const Case cases[] = {
      {0, false, 3, 2, 10, 20},    {0, true, 3, 2, 10, -20},     {90, false, 2, 3, -20, 10},
      {90, true, 2, 3, 20, 10},    {180, false, 3, 2, -10, -20}, {180, true, 3, 2, -10, 20},
      {270, false, 2, 3, 20, -10}, {270, true, 2, 3, -20, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.angle) + (c.reflect ? " reflected" : ""));
    const double a = c.angle * M_PI / 180;
    // Reflects before it rotates, as the format does. The order matters: for 90 degrees reflected,
    // (0, 40) becomes (0, -40) and then (40, 0), while rotating first would give (-40, 0).
    auto turn = [&](double x, double y, int32_t& ox, int32_t& oy) {
      if (c.reflect) y = -y;
      // cos and sin of a multiple of M_PI / 2 miss 0 and 1 by a rounding error, so a plain cast
      // could cut 30 down to 29.
      ox = static_cast<int32_t>(std::lround(x * std::cos(a) - y * std::sin(a)));
      oy = static_cast<int32_t>(std::lround(x * std::sin(a) + y * std::cos(a)));
    };
    // The three points of an AREF: the origin, the origin moved by all columns, and the origin
    // moved by all rows.
    std::vector<int32_t> xy(6, 0);
    xy[0] = 1000;
    xy[1] = 2000;
    int32_t dx, dy;
    // 30 is three columns of 10 and the 40 below two rows of 20: the stream holds whole extents,
    // so the reader must divide by the counts to get the pitches.
    turn(30, 0, dx, dy);
    xy[2] = 1000 + dx;
    xy[3] = 2000 + dy;
    turn(0, 40, dx, dy);
    xy[4] = 1000 + dx;
    xy[5] = 2000 + dy;
    GdsBoard b;
    b.Read(GdsStream()
               .Begin(1e-9, 1e-6)  // a micrometre database unit on a micrometre board: scale 1
               .Structure("CELL")
               .Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0})
               .EndStructure()
               .Structure("TOP")
               .Aref("CELL", 3, 2, xy, c.reflect ? 0x8000 : 0, c.angle, 1.5)
               .EndStructure()
               .End()
               .Bytes());
    const auto refs = GdsBoard::Refs(b.Structure("TOP"));
    // The array stays one reference with counts and pitches; it is not expanded into six.
    ASSERT_EQ(refs.size(), 1u);
    const qeInstCompGDS& r = *refs[0];
    EXPECT_EQ(r.GetColumns(), c.columns);
    EXPECT_EQ(r.GetRows(), c.rows);
    EXPECT_DOUBLE_EQ(r.GetColumnPitch(), c.columnPitch);
    EXPECT_DOUBLE_EQ(r.GetRowPitch(), c.rowPitch);
    EXPECT_EQ(r.IsMirrored(), c.reflect);
    // Reflected at 90 the reader may hold -90 or 270; both normalize to 270.
    EXPECT_DOUBLE_EQ(Normalized(r.GetAngle()), Normalized(c.reflect ? c.angle - 180 : c.angle));
    EXPECT_DOUBLE_EQ(r.GetScale(), 1.5);  // MAG counts for arrays as for references
    EXPECT_DOUBLE_EQ(r.GetOrigin().x, 1000);
    EXPECT_DOUBLE_EQ(r.GetOrigin().y, 2000);
  }
}

// Checks known byte patterns first, then values written by Real8, so an error shared by writer and
// reader would still show in the first three.
TEST(GdsReader, EightByteReals) {
  // The first byte holds the sign bit and a power of 16 offset by 64, the rest a fraction: 0x41
  // means 16 to the power 1 and 0x10 means 1/16, together 1.
  const uint8_t one[8] = {0x41, 0x10, 0, 0, 0, 0, 0, 0};
  const uint8_t minusOne[8] = {0xC1, 0x10, 0, 0, 0, 0, 0, 0};
  const uint8_t zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_DOUBLE_EQ(qePcbParserGDS::XReadReal(one), 1.0);
  EXPECT_DOUBLE_EQ(qePcbParserGDS::XReadReal(minusOne), -1.0);
  EXPECT_DOUBLE_EQ(qePcbParserGDS::XReadReal(zero), 0.0);
  for (double v : {0.001, 1e-9, 2.544444444444e-8, 12345.678, -0.5}) {
    const auto bytes = qeTest::Real8(v);
    // The error is relative, as the values span many magnitudes. A normalised 56-bit fraction has
    // at most three leading zero bits, which leaves the 53 bits of a double.
    EXPECT_NEAR(qePcbParserGDS::XReadReal(bytes.data()) / v, 1.0, 1e-15) << v;
  }
}

// Spells out two text elements record by record, from TEXT to ENDEL, and compares the label made
// from each. The second one leaves out STRANS and MAG, so it also shows the defaults.
TEST(GdsReader, TextsWithPresentationReflectionAndMagnification) {
  GdsStream s;
  s.Begin().Structure("TOP");
  // Reflected, no ANGLE, MAG 2, middle right.
  s.Record(qeTest::TEXT, qeTest::NODATA).Int2(qeTest::LAYER, {5}).Int2(qeTest::TEXTTYPE, {2});
  // The two lowest bits of PRESENTATION give the horizontal position and the next two the vertical
  // one: 0x0006 is 01 10, middle and right.
  s.Flags(qeTest::PRESENTATION, 0x0006).Flags(qeTest::STRANS, 0x8000).Reals(qeTest::MAG, {2.0});
  s.Int4(qeTest::XY, {3000, 4000}).Ascii(qeTest::STRING, "VDD").Record(qeTest::ENDEL, qeTest::NODATA);
  // Plain, ANGLE 90, bottom left.
  s.Record(qeTest::TEXT, qeTest::NODATA).Int2(qeTest::LAYER, {5}).Int2(qeTest::TEXTTYPE, {2});
  // 0x0008 is 10 00, bottom and left.
  s.Flags(qeTest::PRESENTATION, 0x0008).Reals(qeTest::ANGLE, {90});
  s.Int4(qeTest::XY, {0, 0}).Ascii(qeTest::STRING, "GND").Record(qeTest::ENDEL, qeTest::NODATA);
  s.EndStructure().End();
  GdsBoard b;
  b.Read(s.Bytes());
  EXPECT_EQ(b.layers.GetLayerIdByName("5_2"), 2u);
  const auto labels = GdsBoard::Of<qePcbLabel>(b.Structure("TOP"), QE_TYPE_PCBLABEL);
  ASSERT_EQ(labels.size(), 2u);
  const qePcbLabel& vdd = *labels[0];
  // A label is itself a string holding the text, so it is cast to its base to compare the content;
  // the name repeats it.
  EXPECT_EQ(static_cast<const qeString&>(vdd), qeString("VDD"));
  EXPECT_EQ(vdd.name, qeString("VDD"));
  EXPECT_EQ(vdd.mirror, 1);
  // The reflection alone accounts for the half turn, since the stream gives no ANGLE.
  EXPECT_DOUBLE_EQ(vdd.angle, 180);
  EXPECT_NEAR(vdd.position.x, 0.003, 1e-12);
  EXPECT_NEAR(vdd.position.y, 0.004, 1e-12);
  // MAG 2 doubles the height of 0.001 mm which the plain text gets below.
  EXPECT_NEAR(vdd.charHeight, 2000e-6, 1e-15);
  EXPECT_NEAR(vdd.strokeWidth, 10e-6, 1e-15);
  EXPECT_EQ(vdd.vJustify, QE_JUSTIFY_MIDDLE);
  EXPECT_EQ(vdd.hJustify, QE_JUSTIFY_RIGHT);
  EXPECT_EQ(vdd.GetLabelKind(), 1);
  EXPECT_EQ(vdd.GetLayer(), 2);
  const qePcbLabel& gnd = *labels[1];
  EXPECT_EQ(gnd.mirror, 0);
  EXPECT_DOUBLE_EQ(gnd.angle, 90);
  EXPECT_NEAR(gnd.charHeight, 1000e-6, 1e-15);
  EXPECT_EQ(gnd.vJustify, QE_JUSTIFY_BOTTOM);
  EXPECT_EQ(gnd.hJustify, QE_JUSTIFY_LEFT);
}

TEST(GdsReader, ReportsItsStepsAndNothingElseOnAGoodStream) {
  // Created before the read, so that it is in place when the first message is reported.
  qeTest::MsgCapture capture;
  GdsBoard b;
  b.Read(GdsStream().Begin().Structure("TOP").Boundary(1, 0, {0, 0, 1, 0, 1, 1, 0, 0}).EndStructure().End().Bytes());
  EXPECT_TRUE(capture.Contains("Read Binary"));
  EXPECT_TRUE(capture.Contains("Convert Database"));
  EXPECT_TRUE(capture.Contains("Draw End"));
  // The level is tested as a set of bits; the message is printed on a failure to show what was
  // reported.
  for (const auto& r : capture.reports()) EXPECT_EQ(r.level & (QE_LEVEL_ERROR | QE_LEVEL_WARNING), 0u) << r.message;
}

// Reads files written by other programs and compares unit, number of structures, top structures in
// their order, and the width of the first of them.
TEST(GdsReader, FixturesWrittenByOtherToolsReadWithTheirUnits) {
  struct Case {
    const char* file;
    int32_t unit;
    size_t structures;
    std::vector<std::string> placed;
    double firstWidth;  // of the first placed structure, in board units
  };
  // TOP is 1050 layout lengths wide, as KLayout boxes it (its widest path
  // has flush ends, which stop at its end points): micrometres in the first
  // two files, ten user units of 2.5444e-6 m in the third.
  const Case cases[] = {
      {"gdspy_mm.gds", QE_UNIT_MM, 13, {"TOP", "LONE"}, 1.050},
      {"gdspy_um.gds", QE_UNIT_MICRON, 13, {"TOP", "LONE"}, 1050},
      {"gdspy_mil.gds", QE_UNIT_MIL, 13, {"TOP", "LONE"}, 1050 * 10 * 2.544444444444e-6 / 2.54e-5},
      {"klayout_saved.gds", QE_UNIT_MM, 4, {"KTOP"}, 0.085},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GdsBoard b;
    {
      // The reader lives in a block of its own: its destruction runs the steps after the read, and
      // these must be over before the board is examined. HasError has to be asked while it still
      // exists.
      qePcbParserGDS reader(qeFile((std::string(NORVANE_TEST_DATA) + "/" + c.file).c_str()));
      reader.Parse(&b.board);
      EXPECT_FALSE(reader.HasError());
    }
    EXPECT_EQ(b.board.GetUnit(), c.unit);
    EXPECT_EQ(static_cast<size_t>(b.library.GetComps().GetCount()), c.structures);
    std::vector<std::string> placed;
    for (auto* r : GdsBoard::Refs(&b.board)) placed.push_back(static_cast<const char*>(r->GetRefDes()));
    // Compares whole lists, so a missing, extra or reordered top structure fails alike.
    EXPECT_EQ(placed, c.placed);
    const qeRect box = GdsBoard::Refs(&b.board)[0]->GetBoundBox();
    // For the mil file the width is 1050 * 10 * 2.5444e-6 / 2.54e-5, about 1051.84 mil; the
    // quotient lets one tolerance serve all rows.
    EXPECT_NEAR((box.x2 - box.x1) / c.firstWidth, 1.0, 1e-9);
  }
}

// Each element starts empty: one without coordinates is dropped instead of
// taking the points of the element before, and a short one after a long
// one has exactly its own points.
TEST(GdsReader, ElementsNeverKeepThePointsOfTheOneBefore) {
  GdsBoard b;
  b.Read(GdsStream()
             .Begin()
             .Structure("TOP")
             .Boundary(1, 0, {0, 0, 4000, 0, 4000, 1000, 2000, 3000, 0, 1000, 0, 0})
             .Record(qeTest::BOUNDARY, 0)
             .Int2(qeTest::LAYER, {1})
             .Int2(qeTest::DATATYPE, {0})
             .Record(qeTest::ENDEL, 0)
             .Path(2, 0, 10, {5000, 0, 6000, 0})
             .Boundary(1, 0, {7000, 0, 8000, 0, 7000, 1000, 7000, 0})
             .EndStructure()
             .End()
             .Bytes());
  const auto shapes = GdsBoard::Of<qePcbShape>(b.Structure("TOP"), QE_TYPE_PCBSHAPE);
  // Four elements are written and three shapes expected, as the boundary without XY yields none.
  ASSERT_EQ(shapes.size(), 3u);
  // The x coordinates in database units: six points, then two, then four. Points kept from the
  // long first outline would show as a wrong count or a wrong x.
  const std::vector<std::vector<double>> xs = {{0, 4000, 4000, 2000, 0, 0}, {5000, 6000}, {7000, 8000, 7000, 7000}};
  for (size_t s = 0; s < shapes.size(); ++s) {
    SCOPED_TRACE(s);
    const qePolygon* outline = shapes[s]->GetOutline();
    ASSERT_EQ(outline->GetCount(), static_cast<int32_t>(xs[s].size()));
    for (int32_t i = 0; i < outline->GetCount(); ++i)
      EXPECT_NEAR(outline->GetAt(i).x, xs[s][static_cast<size_t>(i)] * 1e-6, 1e-15);
  }
}

// However the read arrives at them, the boxes of the structures, of their
// references and of the board are the ones their children give: shapes
// only, texts (stroked when they are added), references to structures read
// later, and a cycle cut.
TEST(GdsReader, EveryStructureHasTheBoxItsChildrenGive) {
  // A refers to B and B back to A, so neither box can be finished by plain recursion, while T
  // combines a shape with a text. The references need not be to structures already read.
  const std::string cycle = GdsStream()
                                .Begin()
                                .Structure("A")
                                .Boundary(1, 0, {0, 0, 10, 0, 10, 10, 0, 0})
                                .Sref("B", 500, 0)
                                .EndStructure()
                                .Structure("B")
                                .Path(2, 0, 20, {0, 0, 0, 900})
                                .Sref("A", 0, 700)
                                .EndStructure()
                                .Structure("T")
                                .Boundary(3, 0, {0, 0, 10, 0, 10, 10, 0, 0})
                                .Record(qeTest::TEXT, 0)
                                .Int2(qeTest::LAYER, {4})
                                .Int2(qeTest::TEXTTYPE, {0})
                                .Int4(qeTest::XY, {3000, 3000})
                                .Ascii(qeTest::STRING, "LABEL")
                                .Record(qeTest::ENDEL, 0)
                                .EndStructure()
                                .End()
                                .Bytes();
  // The null entry stands for the stream built above; the others are fixture files.
  const char* files[] = {"gdspy_mm.gds", "klayout_saved.gds", "constructs.gds", "round_ends.gds", nullptr};
  for (const char* file : files) {
    SCOPED_TRACE(file != nullptr ? file : "cycle and texts");
    GdsBoard b;
    if (file == nullptr) {
      b.Read(cycle);
    } else {
      qePcbParserGDS reader(qeFile((std::string(NORVANE_TEST_DATA) + "/" + file).c_str()));
      reader.Parse(&b.board);
    }
    // The board is checked as an owner like the structures, since it too holds children and a box
    // made from them.
    std::vector<const qeLibComp*> owners = {&b.board};
    for (int32_t i = 0; i < b.library.GetComps().GetCount(); ++i)
      owners.push_back(static_cast<const qeLibComp*>(b.library.GetComps().GetAt(i)));
    // The board alone would make one owner, so this demands that at least one structure was read.
    ASSERT_GE(owners.size(), 2u);
    for (const qeLibComp* owner : owners) {
      SCOPED_TRACE(static_cast<const char*>(owner->GetName()));
      qeRect expected;
      const auto& children = owner->GetChildren();
      // Builds the expected box from the boxes of the direct children, the structure's own rule,
      // without asking the owner.
      for (int32_t i = 0; i < children.GetCount(); ++i) expected.Merge(children.GetAt(i)->GetBoundBox());
      // A reference holds the box its structure gives it now.
      for (qeInstCompGDS* ref : GdsBoard::Refs(owner)) {
        // A copy taken before the update. If the update changes the box, the reference was holding
        // an outdated one.
        const qeRect held = ref->GetBoundBox();
        ref->XUpdateBoundBox();
        EXPECT_EQ(held.x1, ref->GetBoundBox().x1);
        EXPECT_EQ(held.y2, ref->GetBoundBox().y2);
      }
      const qeRect box = owner->GetBoundBox();
      // Exact equality is intended: merging picks existing coordinates and adds no rounding.
      EXPECT_EQ(box.x1, expected.x1);
      EXPECT_EQ(box.y1, expected.y1);
      EXPECT_EQ(box.x2, expected.x2);
      EXPECT_EQ(box.y2, expected.y2);
    }
  }
}
