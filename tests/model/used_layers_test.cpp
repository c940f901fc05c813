// The used layers from the board's spatial index: every conductor layer
// (the last as 4094) and the layer of every object the index holds, the
// same answer with and without the index.
#include <gtest/gtest.h>

#include <vector>

#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbLayer.h"
#include "model/qeSyntheticBoard.h"

using namespace qeLibrary;

namespace {

std::vector<uint32_t> Keys(const qeContainerMap<uint32_t, bool>& map) {
  std::vector<uint32_t> out;
  for (auto it = map.GetIterator(); it.GetNode() != nullptr; it.GetNext()) out.push_back(it.GetKey());
  return out;
}

TEST(CollectUsedLayers, ConductorsAndEveryObjectsLayerWithOrWithoutTheIndex) {
  qeLibBoard board;
  qeMgrPcbLib library;
  qeMgrLayer layers;
  board.SetLibraryManager(&library);
  board.SetLayerManager(&layers);
  qeFillSyntheticBoard(board, 400);
  ASSERT_GT(board.GetChildren().GetCount(), 10);
  // Objects moved onto a logical layer and onto a layer number past the
  // conductors are found wherever the tree keeps them.
  const_cast<qeCadPcb*>(board.GetChildren().GetAt(3))->SetLayer(0x10000006);
  const_cast<qeCadPcb*>(board.GetChildren().GetAt(board.GetChildren().GetCount() - 1))->SetLayer(77);
  qeContainerMap<uint32_t, bool> plain;
  board.CollectUsedLayers(plain);
  board.XUpdateQuadTree();
  ASSERT_NE(board.GetQuadTree().GetRoot(), nullptr);
  qeContainerMap<uint32_t, bool> indexed;
  board.CollectUsedLayers(indexed);
  EXPECT_EQ(Keys(indexed), Keys(plain));
  const int n = board.GetConductorLayerCount();
  ASSERT_GT(n, 1);
  for (int layer = 1; layer < n; ++layer) EXPECT_TRUE(indexed.Contains(static_cast<uint32_t>(layer))) << layer;
  EXPECT_TRUE(indexed.Contains(4094));
  EXPECT_TRUE(indexed.Contains(0x10000006));
  EXPECT_TRUE(indexed.Contains(77));
  // The map is emptied first.
  indexed.SetAt(0x12345678, true);
  board.CollectUsedLayers(indexed);
  EXPECT_FALSE(indexed.Contains(0x12345678));
}

}  // namespace
