// The view's stack-up: which conductor layers it lists, the numbering of
// the layers that stay switched on, the switched-off test, its record, and
// readers of the numbering on other threads while it is rebuilt.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "foundation/qeArchive.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "view/qeLayerStackupDB.h"

namespace qeTest {
namespace {

using namespace qeLibrary;

// A board with a layer manager of its own.
struct TestBoard : qeLibBoard {
  TestBoard() { SetLayerManager(&layers); }
  ~TestBoard() override { SetLayerManager(nullptr); }
  qeMgrLayer layers;
};

qePcbLayer* AddLayer(qeLibBoard& board, uint32_t id, bool off = false) {
  auto* layer = new qePcbLayer();
  layer->SetLayer(static_cast<int32_t>(id));
  layer->SetName(("L" + std::to_string(id)).c_str());
  layer->SetExcluded(off);
  board.GetLayerManager()->AddLayer(layer);
  return layer;
}

std::map<uint32_t, int32_t> MapOf(const qeLayerStackupDB& stackup, const std::vector<uint32_t>& ids) {
  std::map<uint32_t, int32_t> out;
  for (uint32_t id : ids)
    if (int32_t n = stackup.GetMappedLayer(id); n != 0) out[id] = n;
  return out;
}

TEST(LayerStackup, NumbersTheLayersThatStayOn) {
  struct Case {
    const char* name;
    std::vector<uint32_t> layers;
    std::vector<uint32_t> off;
    std::map<uint32_t, int32_t> map;
  };
  const std::vector<uint32_t> all = {1, 2, 3, 4, 5, 4094};
  const Case cases[] = {
      {"one layer maps to itself, never to 4094", {1}, {}, {{1, 1}}},
      {"four layers map to themselves", {1, 2, 3, 4094}, {}, {{1, 1}, {2, 2}, {3, 3}, {4094, 4094}}},
      {"layer 2 off: the rest close up", {1, 2, 3, 4094}, {2}, {{1, 1}, {3, 2}, {4094, 3}}},
      {"six layers with 3 off", {1, 2, 3, 4, 5, 4094}, {3}, {{1, 1}, {2, 2}, {4, 3}, {5, 4}, {4094, 5}}},
      {"every layer off leaves the map empty", {1, 2, 3, 4094}, {1, 2, 3, 4094}, {}},
      {"the bottom off: the last left keeps its position", {1, 2, 4094}, {4094}, {{1, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestBoard board;
    for (uint32_t id : c.layers) AddLayer(board, id);
    for (uint32_t id : c.off) board.GetLayerManager()->FindLayer(id)->SetExcluded(true);
    // Drafting and display layers neither count nor number.
    AddLayer(board, 0x60001000);
    AddLayer(board, 0x10001001);
    qeLayerStackupDB stackup;
    stackup.SetDesign(&board, nullptr);
    EXPECT_EQ(MapOf(stackup, all), c.map);
    EXPECT_EQ(stackup.GetMapCount(), static_cast<int32_t>(c.map.size()));
    EXPECT_EQ(stackup.GetStackList().size(), c.layers.size());
    for (uint32_t id : c.layers) {
      const bool off = std::find(c.off.begin(), c.off.end(), id) != c.off.end();
      EXPECT_EQ(stackup.IsLayerExcluded(id), off) << id;
      if (off) {
        EXPECT_EQ(stackup.GetMappedLayer(id), 0) << id;
      }
    }
    for (const auto& [id, number] : c.map) EXPECT_EQ(stackup.GetLayerOfNumber(static_cast<uint32_t>(number)), id);
  }
}

TEST(LayerStackup, ListsOnlyConductorLayersAndWaitsForABoard) {
  qeLayerStackupDB stackup;
  // Before a board: nothing mapped, nothing switched off.
  stackup.RebuildLayerMap();
  EXPECT_EQ(stackup.GetMapCount(), 0);
  EXPECT_FALSE(stackup.IsLayerExcluded(1));
  stackup.SetDesign(nullptr, nullptr);
  EXPECT_EQ(stackup.GetBoard(), nullptr);

  TestBoard board;
  AddLayer(board, 1);
  AddLayer(board, 4094);
  AddLayer(board, 0, true);                 // registered under 0
  AddLayer(board, 0x10000000, true);        // the first non-conductor id
  qePcbLayer* drafting = AddLayer(board, 0x60002000, true);
  stackup.SetDesign(&board, nullptr);
  std::vector<uint32_t> listed;
  for (const qePcbLayer* layer : stackup.GetStackList()) listed.push_back(static_cast<uint32_t>(layer->GetLayer()));
  EXPECT_EQ(listed, (std::vector<uint32_t>{1, 4094}));
  // The layer's own flag says "excluded" for its class, but the stack-up
  // never lists such a layer, so it never switches it off.
  EXPECT_TRUE(drafting->IsExcluded());
  EXPECT_FALSE(stackup.IsLayerExcluded(0x60002000));
  EXPECT_FALSE(stackup.IsLayerExcluded(0x10000000));
  EXPECT_FALSE(stackup.IsLayerExcluded(0));

  // A switch in the layer shows at once in the test, in the numbers only
  // after the rebuild.
  board.GetLayerManager()->FindLayer(1)->SetExcluded(true);
  EXPECT_TRUE(stackup.IsLayerExcluded(1));
  EXPECT_EQ(stackup.GetMappedLayer(4094), 4094);
  stackup.RebuildLayerMap();
  EXPECT_EQ(stackup.GetMappedLayer(4094), 1);
  EXPECT_EQ(stackup.GetMappedLayer(1), 0);
}

TEST(LayerStackup, RecordIsTheDefaultMaterialByte) {
  for (bool flag : {false, true}) {
    qeLayerStackupDB written;
    written.SetDefaultMaterial(flag);
    qeArchiveString out;
    out.SetVersion(5);
    written.Write(out);
    ASSERT_EQ(out.GetLength(), 1);
    EXPECT_EQ(out.GetData()[0], flag ? 1 : 0);
    qeArchiveString in;
    in.Load(out.GetData(), 1);
    in.SetVersion(5);
    qeLayerStackupDB read;
    read.SetDefaultMaterial(!flag);
    read.Read(in);
    EXPECT_EQ(read.IsDefaultMaterial(), flag);
  }
  qeArchiveString none;
  none.SetVersion(0);
  qeLayerStackupDB().Write(none);
  EXPECT_EQ(none.GetLength(), 0);
}

// Render threads read the numbers while the user-interface thread renumbers
// (the dialog's OK) and the loader takes a new board's layers: every read
// sees one whole numbering, the old or the new.
TEST(LayerStackup, ReadersSeeWholeNumberingsWhileItIsRebuilt) {
  TestBoard board;
  for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 4094u}) AddLayer(board, id);
  qeLayerStackupDB stackup;
  stackup.SetDesign(&board, nullptr);
  qePcbLayer* third = board.GetLayerManager()->FindLayer(3);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r)
    readers.emplace_back([&] {
      while (!stop.load()) {
        // Layer 4 reads 4 with everything on and 3 with layer 3 off; the
        // bottom reads 4094 or 5 and the count 6 or 5 alike.
        const int32_t count = stackup.GetMapCount();
        const int32_t four = stackup.GetMappedLayer(4);
        if (count != 5 && count != 6) ++torn;
        if (four != 3 && four != 4) ++torn;
      }
    });
  for (int i = 0; i < 2000; ++i) {
    if (i % 2 == 0) {
      stackup.RebuildLayerMap();
    } else {
      stackup.SetDesign(&board, nullptr);
    }
    if (i == 1000) third->SetExcluded(true);
  }
  stop = true;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(stackup.GetMappedLayer(4), 3);
}

}  // namespace
}  // namespace qeTest
