// The list of visible board objects: layer visibility, the class filter with
// its sub-kinds, and hidden (highlighted) objects.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/qeTypeCodes.h"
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
