// Feature symbols of ODB++ jobs: standard names, user symbols, the
// prototype cache and the text-line reader.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/odb_support.h"
#include "formats/manufacturing/qePcbParserODB.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "model/qePcbGraphicShape.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

struct Vertex {
  double x, y, r;
  bool operator==(const Vertex& o) const {
    return std::abs(x - o.x) < 1e-9 && std::abs(y - o.y) < 1e-9 && std::abs(r - o.r) < 1e-9;
  }
};
std::ostream& operator<<(std::ostream& os, const Vertex& v) {
  return os << "(" << v.x << ", " << v.y << ", r " << v.r << ")";
}
using Path = std::vector<Vertex>;

Path Vertices(const qePolygon* polygon) {
  Path out;
  if (polygon == nullptr) return out;
  for (int32_t i = 0; i < polygon->GetCount(); ++i)
    out.push_back({polygon->GetAt(i).x, polygon->GetAt(i).y, polygon->GetAt(i).r});
  return out;
}

std::vector<const qePcbShape*> Children(const qePcbShape& shape) {
  std::vector<const qePcbShape*> out;
  for (auto it = shape.GetIterator(); it.GetNode() != nullptr; it++)
    out.push_back(dynamic_cast<const qePcbShape*>(it.GetNode()->value));
  return out;
}

// A reader pointed at a job folder, with the board unit and job version a
// job's info file would have set.
struct SymbolReader : qePcbParserODB {
  explicit SymbolReader(const std::string& job, int32_t unit = 2) : qePcbParserODB(qeFile(job.c_str())) {
    strJobFolder = job.c_str();
    nBoardUnit = unit;
    nOdbVersion = 8;
  }
  int32_t CachedCount() const { return mapSymbolShape.GetCount(); }
};

using ShapePtr = std::unique_ptr<qePcbShape>;

// ---------------------------------------------------------------- standard

struct StandardCase {
  const char* name;
  const char* letter;
  double f;          // factor when the letter names no unit
  int32_t unit;      // board unit
  uint32_t code;     // classifier answer
  int32_t kind;      // shape kind, -1: no shape at all
  double w, h;
  Path outline;      // checked when not empty
  int32_t vertices;  // outline vertex count; -1 no outline, -2 the kind's own
  Path hole;         // the one void, when not empty
  int32_t children;
};

// Two user symbols stand beside the standard names: a folder named like a
// standard round symbol, and the names that only look like thermals.
void WriteOverrides(const qeTest::OdbSandbox& box) {
  box.Write("job/symbols/r10/features", "UNITS=INCH\n$0 rect20x40\nP 0 0 0 P 0 0\n");
  box.Write("job/symbols/thr60x40/features", "$0 s7\nP 0 0 0 P 0 0\n");
  box.Write("job/symbols/o_ths60x40/features", "$0 oval5x9\nP 0 0 0 P 0 0\n");
}

TEST(OdbStandardSymbol, NamesAndFigures) {
  const Path round5 = {{-5, 15, 0},  {5, 15, 0},   {5, 10, -5},  {10, 10, 0},   {10, -10, 0},
                       {5, -10, -5}, {5, -15, 0},  {-5, -15, 0}, {-5, -10, -5}, {-10, -10, 0},
                       {-10, 10, 0}, {-5, 10, -5}, {-5, 15, 0}};
  const Path right = {{-10, 15, 0}, {5, 15, 0},  {5, 10, -5},   {10, 10, 0}, {10, -10, 0},
                      {5, -10, -5}, {5, -15, 0}, {-10, -15, 0}, {-10, 15, 0}};
  const Path three = {{-10, 15, 0}, {5, 15, 0},  {5, 10, -5},  {10, 10, 0},   {10, -10, 0},   {5, -10, -5},
                      {5, -15, 0},  {-5, -15, 0}, {-5, -10, -5}, {-10, -10, 0}, {-10, 15, 0}};
  const Path chamfer = {{-6, 15, 0}, {10, 15, 0}, {10, -15, 0}, {-10, -15, 0}, {-10, 11, 0}, {-6, 15, 0}};
  const Path circle20 = {{20, 0, 0}, {0, 0, -20}, {20, 0, 0}};
  const Path circle10 = {{10, 0, 0}, {0, 0, -10}, {10, 0, 0}};
  const Path rect30 = {{-30, -20, 0}, {30, -20, 0}, {30, 20, 0}, {-30, 20, 0}, {-30, -20, 0}};
  const Path rect25 = {{-25, -15, 0}, {25, -15, 0}, {25, 15, 0}, {-25, 15, 0}, {-25, -15, 0}};
  const Path origin8(8, Vertex{0, 0, 0});
  const double kS1 = 1000;  // f that makes the final scale 1

  const std::vector<StandardCase> cases = {
      {"r10", "I", 7, 1, 256, 256, 0.254, 0.254, {}, -2, {}, 0},
      {"r10", "", 1, 2, 256, 256, 0.01, 0.01, {}, -2, {}, 0},
      {"rect20x30", "", kS1, 2, 512, 512, 20, 30, {}, -2, {}, 0},
      {"oval20", "", kS1, 2, 1024, 1024, 1, 1, {}, -2, {}, 0},
      {"rect20x30xr5", "", kS1, 2, 0x05001000, 0, 0, 0, round5, 13, {}, 0},
      {"rect20x30xr5x14", "", kS1, 2, 0x05001000, 0, 0, 0, right, 9, {}, 0},
      {"rect20x30xr5x41", "", kS1, 2, 0x05001000, 0, 0, 0, right, 9, {}, 0},
      {"rect20x30xr5x134", "", kS1, 2, 0x05001000, 0, 0, 0, three, 11, {}, 0},
      {"rect20x30xr5x5", "", kS1, 2, 0x05001000, 0, 0, 0, {}, 0, {}, 0},
      {"rect20x30xr5x11", "", kS1, 2, 0x05001000, 0, 0, 0, {}, 0, {}, 0},
      {"rect20x30xc4x2", "", kS1, 2, 0x05001001, 0, 0, 0, chamfer, 6, {}, 0},
      {"donut_r40x20", "", kS1, 2, 0x05001003, 0, 0, 0, circle20, 3, circle10, 0},
      {"donut_rc60x40x5", "", kS1, 2, 0x05001007, 0, 0, 0, rect30, 5, rect25, 0},
      {"bfr", "", kS1, 2, 0x0500100A, 0, 0, 0, origin8, 8, {}, 0},
      {"ths60x40x45x4x10", "", kS1, 2, 0x0500100F, 0, 0, 0, {}, -1, {}, 4},
      {"sr_ths60x40x45x4x10", "", kS1, 2, 0x05001012, 0, 0, 0, {}, -1, {}, 4},
      {"s", "", kS1, 2, 512, 512, 0, 0, {}, -3, {}, 0},
      {"r0", "", kS1, 2, 0, 0, 0, 0, {}, -1, {}, 0},
      {"hex_l20x10x3", "", kS1, 2, 768, 0, 0, 0, {}, -1, {}, 0},
      // User symbols: the folder wins over the standard spelling, and
      // names that only resemble thermals are looked for as folders.
      {"r10", "", 1, 2, 0, 512, 0.02, 0.04, {}, -2, {}, 0},
      {"thr60x40", "", 1, 2, 0, 512, 0.007, 0.007, {}, -2, {}, 0},
      {"o_ths60x40", "", 1, 2, 0, 1024, 0.005, 0.009, {}, -2, {}, 0},
  };

  qeTest::OdbSandbox box;
  WriteOverrides(box);
  for (size_t i = 0; i < cases.size(); ++i) {
    const StandardCase& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + " letter '" + c.letter + "' row " + std::to_string(i));
    // The last three rows read the job whose symbols folder holds them.
    SymbolReader reader(box.Path(i + 3 >= cases.size() ? "job" : "plain"), c.unit);
    EXPECT_EQ(reader.ClassifySymbolName(c.name), c.code);
    ShapePtr shape(reader.MakeSymbolShape(c.name, c.letter, c.f));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kind, c.kind);
    EXPECT_NEAR(shape->size.width, c.w, 1e-12);
    EXPECT_NEAR(shape->size.height, c.h, 1e-12);
    if (c.vertices == -1) {
      EXPECT_TRUE(shape->GetOutline() == nullptr || shape->GetOutline()->GetCount() == 0);
    } else if (c.vertices >= 0) {
      ASSERT_NE(shape->GetOutline(), nullptr);
      EXPECT_EQ(shape->GetOutline()->GetCount(), c.vertices);
    } else if (c.vertices == -2) {
      ASSERT_NE(shape->GetOutline(), nullptr);  // a kind's own outline
      EXPECT_GT(shape->GetOutline()->GetCount(), 0);
    }
    if (!c.outline.empty()) {
      EXPECT_EQ(Vertices(shape->GetOutline()), c.outline);
    }
    if (!c.hole.empty()) {
      ASSERT_EQ(shape->GetVoids().GetCount(), 1);
      EXPECT_EQ(Vertices(shape->GetVoids().GetAt(0)), c.hole);
    } else {
      EXPECT_EQ(shape->GetVoids().GetCount(), 0);
    }
    EXPECT_EQ(shape->GetChildCount(), c.children);
  }
}

TEST(OdbStandardSymbol, RoundedSquareDonutIsTwoRoundedSquares) {
  qeTest::OdbSandbox box;
  SymbolReader reader(box.Path("job"));
  ShapePtr shape(reader.MakeSymbolShape("donut_s40x20xr5x1234", "", 2000));  // s = 2
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->GetOutline(), nullptr);
  ASSERT_EQ(shape->GetVoids().GetCount(), 1);
  for (const qePolygon* p : {shape->GetOutline(), shape->GetVoids().GetAt(0)}) {
    EXPECT_EQ(p->GetArcCount(), 4);
    for (const Vertex& v : Vertices(p))
      if (v.r != 0) {
        EXPECT_DOUBLE_EQ(v.r, -10);
      }
  }
  EXPECT_DOUBLE_EQ(shape->GetOutline()->GetBounds().GetWidth(), 80);
  EXPECT_DOUBLE_EQ(shape->GetVoids().GetAt(0)->GetBounds().GetWidth(), 40);
}

TEST(OdbStandardSymbol, ThermalIsFourStrokedArcs) {
  qeTest::OdbSandbox box;
  SymbolReader reader(box.Path("job"));
  for (const char* name : {"ths60x40x45x4x10", "sr_ths60x40x45x4x10"}) {
    SCOPED_TRACE(name);
    ShapePtr shape(reader.MakeSymbolShape(name, "", 1000));
    ASSERT_NE(shape, nullptr);
    const auto arcs = Children(*shape);
    ASSERT_EQ(arcs.size(), 4u);
    const double c = 25 * std::cos(22.5 * M_PI / 180), s = 25 * std::sin(22.5 * M_PI / 180);
    EXPECT_EQ(Vertices(arcs[0]->GetOutline()), (Path{{c, s, 0}, {0, 0, -25}, {c, -s, 0}}));
    EXPECT_EQ(Vertices(arcs[1]->GetOutline()), (Path{{-s, c, 0}, {0, 0, -25}, {s, c, 0}}));
    for (const qePcbShape* arc : arcs) {
      EXPECT_DOUBLE_EQ(arc->width, 10);
      EXPECT_EQ(arc->kind, 0);
    }
  }
}

TEST(OdbStandardSymbol, BadNamesGiveNoShapeOrAnEmptyOne) {
  qeTest::OdbSandbox box;
  SymbolReader reader(box.Path("job"));
  qeTest::MsgCapture msgs;
  EXPECT_EQ(reader.MakeSymbolShape("", "", 1), nullptr);
  // Builder requests that the classifier never sends are refused.
  EXPECT_EQ(reader.BuildSymbolFamily(0x05001000, "rect20x30", 1), nullptr);
  EXPECT_TRUE(msgs.Contains("Round Rect"));
  EXPECT_EQ(reader.BuildSymbolFamily(0x05001001, "rect20x30", 1), nullptr);
  EXPECT_TRUE(msgs.Contains("Chamf Rect Symbol"));
  // "bfr" alone is a butterfly of size 0 without a message.
  msgs.Clear();
  ShapePtr bfr(reader.MakeSymbolShape("bfr", "", 1));
  EXPECT_EQ(msgs.count(), 0u);
  // Parameters a name lacks read 0: no radius gives square corners.
  ShapePtr shortRect(reader.MakeSymbolShape("rect20x30xr", "", 1000));
  ASSERT_NE(shortRect, nullptr);
  EXPECT_DOUBLE_EQ(shortRect->GetOutline()->GetBounds().GetWidth(), 20);
  EXPECT_DOUBLE_EQ(shortRect->GetOutline()->GetBounds().GetHeight(), 30);
  EXPECT_EQ(shortRect->GetOutline()->GetArcCount(), 0);
}

// ------------------------------------------------------------------- cache

TEST(OdbSymbolCache, KeyedByNameAndScale) {
  qeTest::OdbSandbox box;
  SymbolReader reader(box.Path("job"));
  ShapePtr inch(reader.MakeSymbolShape("rect20x30xr5", "", 1));
  ShapePtr mm(reader.MakeSymbolShape("rect20x30xr5", "", 25.4));
  ShapePtr again(reader.MakeSymbolShape("rect20x30xr5", "", 1));
  EXPECT_NEAR(inch->GetOutline()->GetBounds().GetWidth(), 0.02, 1e-12);
  EXPECT_NEAR(mm->GetOutline()->GetBounds().GetWidth(), 0.508, 1e-12);
  EXPECT_NEAR(again->GetOutline()->GetBounds().GetWidth(), 0.02, 1e-12);
  EXPECT_EQ(reader.CachedCount(), 2);
  // Basic shapes are never cached.
  ShapePtr round(reader.MakeSymbolShape("r10", "", 1));
  EXPECT_EQ(reader.CachedCount(), 2);
}

TEST(OdbSymbolCache, CopiesAreDeepAndLeaveThePrototype) {
  qeTest::OdbSandbox box;
  box.Write("job/symbols/tp/features", "$0 r10\n$1 ths60x40x45x4x10\nP 0 0 0 P 0 0\nP 1 0 1 P 0 0\n");
  SymbolReader reader(box.Path("job"));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ShapePtr shape(reader.MakeSymbolShape("tp", "", 1));
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(shape->GetOutline(), nullptr);
    const auto kids = Children(*shape);
    ASSERT_EQ(kids.size(), 4u);  // the thermal's arcs came along, at its place
    for (const qePcbShape* kid : kids) {
      EXPECT_DOUBLE_EQ(kid->position.x, 1);
      ASSERT_NE(kid->GetOutline(), nullptr);
    }
    // Spoil the copy; the next copy must not see it.
    shape->SetOutline(nullptr);
    const_cast<qePcbShape*>(kids[0])->SetOutline(nullptr);
  }
}

// ------------------------------------------------------------- user symbols

struct UserSymbol : ::testing::Test {
  qeTest::OdbSandbox box;
  ShapePtr Read(const std::string& features, int32_t unit = 2) {
    box.Write("job/symbols/u/features", features);
    SymbolReader reader(box.Path("job"), unit);
    return ShapePtr(reader.ReadUserSymbol("u"));
  }
};

TEST_F(UserSymbol, UnitsContoursAndArcs) {
  // UNITS=MM on an inch board.
  ShapePtr mm = Read("UNITS=MM\nOB 1 0 I\nOS 2 0\nOE\n");
  ASSERT_NE(mm->GetOutline(), nullptr);
  EXPECT_EQ(Vertices(mm->GetOutline()), (Path{{1 / 25.4, 0, 0}, {2 / 25.4, 0, 0}}));

  // An island with a hole.
  ShapePtr holed = Read("OB 0 0 I\nOS 1 0\nOS 1 1\nOE\nOB 0.2 0.2 H\nOS 0.4 0.2\nOS 0.4 0.4\nOE\n");
  EXPECT_EQ(Vertices(holed->GetOutline()), (Path{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  ASSERT_EQ(holed->GetVoids().GetCount(), 1);
  EXPECT_EQ(holed->GetVoids().GetAt(0)->GetCount(), 3);

  // Two islands: the second is a child. Both arc directions, and records
  // outside a contour add nothing.
  ShapePtr two = Read("OS 9 9\nOC 9 9 0 0 N\nOE\nOB 1 0 I\nOC 1 0 0 0 N\nOE\nOB 2 0 I\nOC 2 0 0 0 Y\nOE\n");
  EXPECT_EQ(Vertices(two->GetOutline()), (Path{{1, 0, 0}, {0, 0, 1}, {1, 0, 0}}));
  const auto kids = Children(*two);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(Vertices(kids[0]->GetOutline()), (Path{{2, 0, 0}, {0, 0, -2}, {2, 0, 0}}));
}

TEST_F(UserSymbol, PadsGiveTheFigureThenBecomeChildren) {
  // A first pad off the origin is a free outline where the file puts it;
  // the symbol's own position stays at the origin, for the pad that uses
  // the symbol to set.
  ShapePtr one = Read("UNITS=INCH\n$0 r10\nP 0.5 0.25 0 P 0 0\n");
  EXPECT_EQ(one->kind & ~0xFF, 0);
  ASSERT_NE(one->GetOutline(), nullptr);
  const qeRect figure = one->GetOutline()->GetBounds();
  EXPECT_NEAR(figure.GetMinX(), 0.495, 1e-12);
  EXPECT_NEAR(figure.GetMaxX(), 0.505, 1e-12);
  EXPECT_NEAR(figure.GetMinY(), 0.245, 1e-12);
  EXPECT_NEAR(figure.GetMaxY(), 0.255, 1e-12);
  EXPECT_EQ(one->position.x, 0);
  EXPECT_EQ(one->position.y, 0);
  EXPECT_EQ(one->GetChildCount(), 0);

  // On the origin it keeps its kind.
  ShapePtr centred = Read("UNITS=INCH\n$0 r10\nP 0 0 0 P 0 0\n");
  EXPECT_EQ(centred->kind, 256);
  EXPECT_DOUBLE_EQ(centred->size.width, 0.01);

  // A first pad with pieces of its own (a thermal's four arcs) brings them
  // at its offset; the next pad then gives the figure.
  ShapePtr thermal = Read("UNITS=INCH\n$0 ths60x40x45x4x10\n$1 r10\nP 0.1 -0.2 0 P 0 0\nP 0 0 1 P 0 0\n");
  EXPECT_EQ(thermal->kind, 256);
  const auto arcs = Children(*thermal);
  ASSERT_EQ(arcs.size(), 4u);
  for (const qePcbShape* arc : arcs) {
    EXPECT_DOUBLE_EQ(arc->position.x, 0.1);
    EXPECT_DOUBLE_EQ(arc->position.y, -0.2);
  }

  ShapePtr two = Read("$0 r10\n$1 rect20x30\nP 0.5 0 0 P 0 0\nP -0.5 0 1 P 0 0\n");
  const auto kids = Children(*two);
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_EQ(kids[0]->kind, 512);
  EXPECT_DOUBLE_EQ(kids[0]->position.x, -0.5);

  // The -1 form names the symbol in the next token; the next pad reads
  // token 3 again.
  ShapePtr minus = Read("$0 r10\n$1 s20\nP 0 0 -1 1 1.5 P 0 0\nP 1 0 0 P 0 0\n");
  EXPECT_EQ(minus->kind, 512);
  const auto after = Children(*minus);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]->kind, 256);

  // A donut as first pad keeps its hole.
  ShapePtr donut = Read("$0 donut_r20x10\nP 0 0 0 P 0 0\n");
  EXPECT_EQ(donut->GetVoids().GetCount(), 1);
}

TEST_F(UserSymbol, BadPadFailsTheWholeSymbol) {
  EXPECT_EQ(Read("$0 r10\n$1 r20\n$2 r30\nOB 0 0 I\nOS 1 0\nOE\nP 0 0 7 P 0 0\n"), nullptr);
  EXPECT_EQ(Read("$0 r10\nP 0 0 0 P\n"), nullptr);
  EXPECT_EQ(Read("$0 r10\nP 0 0 -1 5 1 P 0 0\n"), nullptr);
}

TEST_F(UserSymbol, LineGivesAnOblong) {
  ShapePtr line = Read("UNITS=INCH\n$0 r10\nL 0 0 2 0 0 P 0\n");
  EXPECT_EQ(line->kind, 1024);
  EXPECT_NEAR(line->size.width, 2.01, 1e-12);
  EXPECT_NEAR(line->size.height, 0.01, 1e-12);
  ShapePtr upright = Read("UNITS=MM\n$0 r100 M\nL 0 0 0 -3 0 P 0\n", 1);
  EXPECT_NEAR(upright->size.width, 0.1, 1e-12);
  EXPECT_NEAR(upright->size.height, 3.1, 1e-12);
}

TEST_F(UserSymbol, MissingFileGivesTheEmptyShape) {
  SymbolReader reader(box.Path("job"));
  ShapePtr shape(reader.ReadUserSymbol("nothing"));
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->kind, 0);
  EXPECT_EQ(shape->GetOutline(), nullptr);
  EXPECT_EQ(shape->GetChildCount(), 0);
}

TEST(OdbUserSymbolFixture, DemoJobTargetThroughTheJobReader) {
  qeTest::OdbSandbox box;  // archives unpack below it
  for (const char* form : {"demo", "demo.tgz", "demo_z"}) {
    SCOPED_TRACE(form);
    qeManagedBoard document;
    qePcbParserODBView reader(qeFile(qeTest::OdbData(form).c_str()));
    reader.Parse(&document.board);
    ShapePtr shape(reader.MakeSymbolShape("fid_target", "", 1));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kind, 256);
    EXPECT_DOUBLE_EQ(shape->size.width, 0.04);
    const auto kids = Children(*shape);
    ASSERT_EQ(kids.size(), 1u);
    EXPECT_EQ(Vertices(kids[0]->GetOutline()), (Path{{0.04, 0, 0}, {0, 0, -0.04}, {0.04, 0, 0}}));
    ASSERT_EQ(kids[0]->GetVoids().GetCount(), 1);
    // Found without case, as every job path.
    EXPECT_EQ(reader.ClassifySymbolName("FID_TARGET"), 0u);
    ShapePtr upper(reader.MakeSymbolShape("FID_TARGET", "", 1));
    EXPECT_EQ(upper->kind, 256);
  }
}

TEST(OdbUserSymbolGuards, CyclesAndDeepNestingFailWithAWarning) {
  qeTest::OdbSandbox box;
  box.Write("job/symbols/self/features", "$0 r10\n$1 self\nP 0 0 0 P 0 0\nP 1 0 1 P 0 0\n");
  box.Write("job/symbols/a/features", "$0 B\nP 0 0 0 P 0 0\n");
  box.Write("job/symbols/b/features", "$0 a\n$1 r5\nP 0 0 1 P 0 0\nP 1 0 0 P 0 0\n");
  for (int i = 0; i < 12; ++i)
    box.Write("job/symbols/n" + std::to_string(i) + "/features",
              "$0 r10\n$1 n" + std::to_string(i + 1) + "\nP 0 0 0 P 0 0\nP 1 0 1 P 0 0\n");
  SymbolReader reader(box.Path("job"));
  qeTest::MsgCapture msgs;

  ShapePtr self(reader.MakeSymbolShape("self", "", 1));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->kind, 256);
  EXPECT_EQ(self->GetChildCount(), 0);  // the pad naming itself is left out
  EXPECT_TRUE(msgs.Contains("self (a user symbol that contains itself)"));

  ShapePtr a(reader.MakeSymbolShape("a", "", 1));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(msgs.Contains("a (a user symbol that contains itself)"));

  msgs.Clear();
  ShapePtr n0(reader.MakeSymbolShape("n0", "", 1));
  ASSERT_NE(n0, nullptr);
  EXPECT_TRUE(msgs.Contains("nested deeper than 8"));
  // Seven levels below n0 are followed; each adds its round pad one
  // further right, all of them pieces of n0.
  const auto pieces = Children(*n0);
  ASSERT_EQ(pieces.size(), 7u);
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_DOUBLE_EQ(pieces[i]->position.x, 1.0 + static_cast<double>(i));
}

TEST(OdbUserSymbolGuards, NamesNeverBecomePaths) {
  qeTest::OdbSandbox box;
  box.Write("job/symbols/ok/features", "$0 r10\nP 0 0 0 P 0 0\n");
  box.Write("outside/features", "$0 r10\nP 0 0 0 P 0 0\n");
  box.Write("job/symbols/features", "$0 r10\nP 0 0 0 P 0 0\n");
  SymbolReader reader(box.Path("job"));
  qeTest::MsgCapture msgs;
  for (const char* name : {"../../outside", "..", ".", "ok/../ok", "ok\\x", "/etc"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(reader.ClassifySymbolName(name), 0u);
    ShapePtr shape(reader.MakeSymbolShape(name, "", 1));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kind, 0);
    EXPECT_EQ(shape->GetOutline(), nullptr);
    EXPECT_TRUE(msgs.Contains(std::string(name) + " (a symbol name that is not a plain name)"));
  }
  ShapePtr ok(reader.MakeSymbolShape("ok", "", 1));
  EXPECT_EQ(ok->kind, 256);
}

TEST(OdbUserSymbolGuards, SymbolsFolderIsListedOnce) {
  qeTest::OdbSandbox box;
  for (int i = 0; i < 20; ++i)
    box.Write("job/symbols/s" + std::to_string(i) + "/features", "$0 r10\nP 0 0 0 P 0 0\n");
  box.Write("job/symbols/Mixed/features", "$0 r10\nP 0 0 0 P 0 0\n");
  box.Write("job/symbols/empty/readme", "no features here\n");
  SymbolReader reader(box.Path("job"));
  for (int round = 0; round < 50; ++round)
    for (const char* name : {"r10", "rect5x5", "s3", "mixed", "donut_r4x2", "empty"})
      delete reader.MakeSymbolShape(name, "", 1);
  // One listing of the folder and one look into each of its 22 entries.
  EXPECT_EQ(reader.GetSymbolLookupCount(), 23);
  EXPECT_EQ(reader.ClassifySymbolName("s3"), 0u);      // a folder, so a user symbol
  EXPECT_EQ(reader.ClassifySymbolName("empty"), 0u);   // no features: unknown
  EXPECT_EQ(reader.ClassifySymbolName("s"), 512u);
}

// ------------------------------------------------------------- text lines

TEST(OdbTextLines, MarkersBeforePackagesAndComponents) {
  qeTest::OdbSandbox box;
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"PKG 0 A\nPIN 1\n", {"#", "PKG 0 A", "PIN 1"}},
      // The first line has an empty line before it; a line after a "#"
      // line gets no marker.
      {"# PKG 0\nPKG 0 A\n", {"#", "# PKG 0", "PKG 0 A"}},
      {"NET x\r\n\r\nCMP 1\r\nCMP 2", {"NET x", "", "#", "CMP 1", "#", "CMP 2"}},
      {"#\nCMP 1\nPIN 1\nPKG 2", {"#", "CMP 1", "PIN 1", "#", "PKG 2"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    box.Write("f", c.text);
    qeContainerLinear<qeString> lines;
    lines.AddTail(qeString("stale"));
    qeReadTextLines(box.Path("f").c_str(), lines);
    std::vector<std::string> got;
    for (auto it = lines.GetIterator(); it.GetNode() != nullptr;) got.emplace_back(it.GetNext().GetText());
    EXPECT_EQ(got, c.lines);
  }
  qeContainerLinear<qeString> none;
  EXPECT_EQ(qeReadTextLines(box.Path("missing").c_str(), none).GetCount(), 0);
}

}  // namespace
