// The list of visible board objects: layer visibility, the class filter with
// its sub-kinds, and hidden (highlighted) objects; the packed boxes the draw
// states cull the list with.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "model/qeTypeCodes.h"
#include "render/qeCullIndex.h"
#include "render/qeDisplayDB.h"

using namespace qeLibrary;

namespace {

class Item : public qeCadPcb {
 public:
  Item(uint32_t type, int32_t layer, int32_t kind) : qeCadPcb(nullptr, type), m_kind(kind) { SetLayer(layer); }
  void Transform(const qeTransform&) override {}
  void XUpdateBoundBox() override {}
  void Link(qeCadPcb*) override {}
  qeCadPcb* Clone() const override { return new Item(*this); }
  int32_t Kind() const { return m_kind; }

 private:
  int32_t m_kind;
};

struct Board : qeDisplayOwner {
  bool HasBoard() const override { return true; }
  bool HasSchematic() const override { return false; }
  void GetBoardObjects(qeContainerVector<qeCadPcb*>& out) const override {
    for (const auto& item : items) out.Add(item.get());
  }
  int32_t GetDisplayKind(const qeCadPcb& object) const override {
    return static_cast<const Item&>(object).Kind();
  }
  bool IsLayerExcluded(uint32_t layer) const override { return layer == 3; }
  Item* Add(uint32_t type, int32_t layer, int32_t kind = 0) {
    items.push_back(std::make_unique<Item>(type, layer, kind));
    return items.back().get();
  }
  std::vector<std::unique_ptr<Item>> items;
};

bool Listed(const qeDisplayDB& db, const qeCadPcb* object) {
  const auto& list = db.GetVisibleObjects();
  for (int32_t i = 0; i < list.GetCount(); ++i)
    if (list.GetAt(i) == object) return true;
  return false;
}

// The board's objects on its one layer listed as visible.
void ShowLayerOne(Board& board, qeDisplayDB& db) {
  qeDisplayLayerMap layers;
  layers.SetAt(1u, stDisplayLayer{});
  db.SetOwner(&board);
  db.ResetForDesign(1, layers);
  db.UpdateVisibleObjects();
}

}  // namespace

TEST(DisplayVisibleObjects, FiltersByLayerClassAndKind) {
  Board board;
  struct Case {
    const char* name;
    Item* item;
    bool listed;
  } cases[] = {
      {"segment never", board.Add(QE_TYPE_NETSEG, 1), false},
      {"trace on shown layer", board.Add(QE_TYPE_NETTRACE, 1), true},
      {"trace on hidden layer", board.Add(QE_TYPE_NETTRACE, 2), false},
      {"component without layer test", board.Add(QE_TYPE_INSTCOMP, 2), true},
      {"label kind 1", board.Add(QE_TYPE_PCBLABEL, 1, 1), true},
      {"label kind 2", board.Add(QE_TYPE_PCBLABEL, 1, 2), false},
      {"input shape", board.Add(QE_TYPE_PCBSHAPE, 1, 0x10001), false},
      {"plain shape", board.Add(QE_TYPE_PCBSHAPE, 1, 0), true},
      {"filled gerber polygon", board.Add(QE_TYPE_GBRPOLYGON, 1, 1), true},
      {"open gerber polygon", board.Add(QE_TYPE_GBRPOLYGON, 1, 0), false},
      {"round flash", board.Add(QE_TYPE_GBRSHAPE, 1, 1), true},
      {"odd flash as any shape", board.Add(QE_TYPE_GBRSHAPE, 1, 9), true},
  };
  qeDisplayLayerMap layers;
  for (uint32_t id : {1u, 2u, 4094u}) layers.SetAt(id, stDisplayLayer{});
  layers[2u].inactive = true;
  qeDisplayDB db;
  db.SetOwner(&board);
  db.ResetForDesign(3, layers);
  db.SetAt(QE_TYPE_PCBSHAPE, 5, false);    // open Gerber polygons off
  db.SetAt(QE_TYPE_PCBSHAPE, 1, true);     // round flashes on
  db.UpdateVisibleObjects();
  for (const Case& c : cases) EXPECT_EQ(Listed(db, c.item), c.listed) << c.name;
  db.SetOption(QE_OPT_INPUT_SHAPES, 1);
  db.SetAt(QE_TYPE_PCBSHAPE, QE_FILTER_ALL_ITEMS, false);
  db.UpdateVisibleObjects();
  EXPECT_FALSE(Listed(db, cases[6].item));  // input shapes now shown, but shapes are off
  EXPECT_FALSE(Listed(db, cases[11].item));
  EXPECT_TRUE(Listed(db, cases[10].item));
}

TEST(DisplayVisibleObjects, HiddenObjectsAndExcludedLayers) {
  Board board;
  Item* plain = board.Add(QE_TYPE_INSTCOMP, 1);
  Item* lit = board.Add(QE_TYPE_INSTCOMP, 1);
  lit->SetFlags(qeObjCad::FLAG_HIGHLIGHTED);
  qeDisplayLayerMap layers;
  for (uint32_t id : {1u, 3u, 4094u}) layers.SetAt(id, stDisplayLayer{});
  qeDisplayDB db;
  db.SetOwner(&board);
  db.ResetForDesign(4, layers);
  EXPECT_EQ(db.GetVisibleObjects().GetCount(), 2);
  db.SetShowHiddenObjects(false);
  db.UpdateVisibleObjects();
  EXPECT_TRUE(Listed(db, plain));
  EXPECT_FALSE(Listed(db, lit));
  // Layer 3 is switched off in the stack-up: "all layers on" leaves it.
  db.SetAllLayersVisible(false);
  db.SetAllLayersVisible(true);
  EXPECT_TRUE(db.GetLayerVisible(1));
  EXPECT_FALSE(db.GetLayerVisible(QE_LAYER_GUIDE));  // drafting, not user drafting
  db.SetAllLayersVisible(false);
  EXPECT_FALSE(db.GetLayerVisible(1));
  EXPECT_TRUE(db.GetLayerVisible(3));
}

// The packed boxes find, in list order, exactly the objects whose box meets
// the rectangle as the filing walk tests it (edges touching count, corners
// in either order, a NaN box meets nothing), and an index stops applying as
// soon as the list is rebuilt, even to the same length.
TEST(DisplayVisibleObjects, CullIndexFindsTheOverlappingBoxesInListOrder) {
  Board board;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    qeRect box;
    bool found;
  } cases[] = {
      {"inside", qeRect(2, 2, 3, 3), true},
      {"left of it", qeRect(-5, 2, -1, 3), false},
      {"touching the right edge", qeRect(10, 4, 12, 6), true},
      {"corners reversed", qeRect(12, 12, 9, 9), true},
      {"above it", qeRect(2, 10.5, 3, 11), false},
      {"around it", qeRect(-100, -100, 100, 100), true},
      {"NaN corner", qeRect(nan, 0, 5, 5), false},
      {"touching the bottom-left corner", qeRect(-1, -1, 0, 0), true},
  };
  for (const Case& c : cases) board.Add(QE_TYPE_NETTRACE, 1)->SetBoundBox(c.box);
  qeDisplayDB db;
  ShowLayerOne(board, db);
  ASSERT_EQ(db.GetVisibleObjects().GetCount(), static_cast<int32_t>(std::size(cases)));

  qeCullIndex index;
  index.SetPackLabels(true);
  EXPECT_FALSE(index.IsFor(db));
  index.Build(db);
  EXPECT_TRUE(index.IsFor(db));
  // No object is a trace of that class or a label: neither the table of
  // paths nor that of labels is kept, and every object answers none.
  EXPECT_EQ(index.GetPathBytes(), 0);
  EXPECT_EQ(index.GetLabelBytes(), 0);
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i) {
    EXPECT_EQ(index.GetPath(i), nullptr);
    EXPECT_EQ(index.GetLabels(i), nullptr);
  }
  std::vector<int32_t> found;
  index.Find(qeRect(10, 10, 0, 0), found);  // corners in either order
  std::vector<int32_t> expected;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    if (cases[i].found) expected.push_back(i);
  EXPECT_EQ(found, expected);

  db.UpdateVisibleObjects();  // the same objects, a new list
  EXPECT_FALSE(index.IsFor(db));
  qeDisplayDB other;
  ShowLayerOne(board, other);
  index.Build(db);
  EXPECT_FALSE(index.IsFor(other));
  index.Reset();
  EXPECT_FALSE(index.IsFor(db));
}

// The index keeps its boxes in floats, but no box may shrink: a box whose
// edge lies exactly on the rectangle's, at coordinates no float holds, is
// still found from every side, and so are boxes past the float range;
// one clearly apart is not.
TEST(DisplayVisibleObjects, CullIndexFindsEdgesTouchingAtCoordinatesNoFloatHolds) {
  Board board;
  // The nearest float to 0.7 lies below it and the nearest to 10.1 above.
  const double a = 0.7, b = 10.1, big = 1e300;
  const qeRect query(a, a, b, b);
  struct Case {
    const char* name;
    qeRect box;
    bool found;
  } cases[] = {
      {"left, touching", qeRect(-5, 1, a, 2), true},
      {"right, touching", qeRect(b, 1, b + 7, 2), true},
      {"below, touching", qeRect(1, -5, 2, a), true},
      {"above, touching", qeRect(1, b, 2, b + 7), true},
      {"beyond floats, around", qeRect(-big, -big, big, big), true},
      {"beyond floats, right of it", qeRect(big, 1, 2 * big, 2), false},
      {"clearly left", qeRect(-5, 1, a - 0.01, 2), false},
  };
  for (const Case& c : cases) board.Add(QE_TYPE_NETTRACE, 1)->SetBoundBox(c.box);
  qeDisplayDB db;
  ShowLayerOne(board, db);
  qeCullIndex index;
  index.Build(db);
  std::vector<int32_t> found;
  index.Find(query, found);
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(cases)); ++i)
    EXPECT_EQ(std::count(found.begin(), found.end(), i), cases[i].found ? 1 : 0) << cases[i].name;
}

// Over more boxes than one step of the scan tests at once (and a ragged
// last step), every query finds exactly the boxes a plain double test of
// their corners finds: boxes at coordinates floats hold exactly, queries at
// ones they do not hold, past their range, infinite or NaN.
TEST(DisplayVisibleObjects, CullIndexFindMatchesPlainTestOverManyBoxes) {
  Board board;
  std::vector<qeRect> boxes;
  for (int32_t i = 0; i < 150; ++i) {
    const double x = (i * 37) % 41 * 0.25 - 2, y = (i * 11) % 29 * 0.5 - 3;
    const double w = (i % 5) * 0.75, h = (i % 3) * 1.25;
    boxes.push_back(i % 7 == 0 ? qeRect(x + w, y + h, x, y) : qeRect(x, y, x + w, y + h));
  }
  boxes[60] = qeRect(-1e300, 0, 1e300, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  boxes[61] = qeRect(nan, 0, 1, 1);
  for (const qeRect& box : boxes) board.Add(QE_TYPE_NETTRACE, 1)->SetBoundBox(box);
  qeDisplayDB db;
  ShowLayerOne(board, db);
  ASSERT_EQ(db.GetVisibleObjects().GetCount(), 150);
  qeCullIndex index;
  index.Build(db);
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    qeRect query;
  } queries[] = {
      {"inside, coordinates no float holds", qeRect(0.7, -0.3, 3.1, 2.9)},
      {"corners reversed", qeRect(3.1, 2.9, 0.7, -0.3)},
      {"a thin column", qeRect(1.1, -100, 1.3, 100)},
      {"everything", qeRect(-inf, -inf, inf, inf)},
      {"past the float range", qeRect(-1e300, -1e300, 1e300, 1e300)},
      {"far right", qeRect(1e300, 0, 2e300, 1)},
      {"a NaN corner", qeRect(nan, 0, 5, 5)},
  };
  for (const auto& q : queries) {
    const double x1 = std::min(q.query.x1, q.query.x2), x2 = std::max(q.query.x1, q.query.x2);
    const double y1 = std::min(q.query.y1, q.query.y2), y2 = std::max(q.query.y1, q.query.y2);
    std::vector<int32_t> expected;
    for (int32_t i = 0; i < 150; ++i) {
      const qeRect& b = boxes[static_cast<size_t>(i)];
      if (std::min(b.x1, b.x2) <= x2 && x1 <= std::max(b.x1, b.x2) && std::min(b.y1, b.y2) <= y2 &&
          y1 <= std::max(b.y1, b.y2))
        expected.push_back(i);
    }
    std::vector<int32_t> found{-1};  // replaced, not added to
    index.Find(q.query, found);
    EXPECT_EQ(found, expected) << q.name;
  }
}

// The list takes room for all it may hold at once and keeps no more than
// twice what it holds: a board whose objects are all shown takes the list's
// exact size, a small layer shown out of many no more than growth by
// doubling would keep.
TEST(DisplayVisibleObjects, ListRoomFitsWhatIsShown) {
  Board board;
  for (int32_t i = 0; i < 1000; ++i) board.Add(QE_TYPE_NETTRACE, i < 990 ? 1 : 2);
  struct Case {
    const char* name;
    bool firstShown;
    int32_t listed;
    int32_t mostRoom;
  } cases[] = {{"every object shown", true, 1000, 1000}, {"one small layer shown", false, 10, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qeDisplayLayerMap layers;
    for (uint32_t id : {1u, 2u}) layers.SetAt(id, stDisplayLayer{});
    qeDisplayDB db;
    db.SetOwner(&board);
    db.ResetForDesign(2, layers);
    db.SetLayerVisible(1u, c.firstShown);
    db.SetLayerVisible(2u, true);
    db.UpdateVisibleObjects();
    ASSERT_EQ(db.GetVisibleObjects().GetCount(), c.listed);
    EXPECT_GE(db.GetVisibleObjects().GetCapacity(), c.listed);
    EXPECT_LE(db.GetVisibleObjects().GetCapacity(), c.mostRoom);
  }
}
