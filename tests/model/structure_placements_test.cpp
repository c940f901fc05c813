// The placements a GDSII hierarchy makes when flattened: arrays multiply,
// structures placed along several paths add up, counts past 64 bits stay at
// the largest one, and a cycle a reader would have cut still ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeStructurePlacements.h"

using namespace qeLibrary;

namespace {

void Place(qeLibComp& owner, qeLibComp& target, int32_t columns = 1, int32_t rows = 1) {
  auto* reference = new qeInstCompGDS();
  reference->SetLibItem(&target);
  reference->SetArray(columns, rows, 1, 1);
  owner.AddChild(reference);
}

}  // namespace

TEST(StructurePlacements, ArraysMultiplyPathsAddAndCountsSaturate) {
  {
    // A places B as 2 x 3 and C once; B places C twice: C is placed
    // 1 + 6 x 2 times.
    qeLibComp a, b, c;
    qeLibBoard board;
    Place(a, b, 2, 3);
    Place(a, c);
    Place(b, c);
    Place(b, c);
    Place(board, a);
    const auto placed = qeCountStructurePlacements(board);
    EXPECT_EQ(placed.at(&a), 1);
    EXPECT_EQ(placed.at(&b), 6);
    EXPECT_EQ(placed.at(&c), 13);
    EXPECT_EQ(qeCountFlatPlacements(board), 20);
  }
  {
    // 70 structures each placing the next as 2 x 2: 4^69 placements of the
    // last, which no 64-bit count holds.
    std::vector<std::unique_ptr<qeLibComp>> chain;
    for (int32_t i = 0; i < 70; ++i) chain.push_back(std::make_unique<qeLibComp>());
    qeLibBoard board;
    for (int32_t i = 0; i + 1 < 70; ++i) Place(*chain[i], *chain[i + 1], 2, 2);
    Place(board, *chain[0]);
    const auto placed = qeCountStructurePlacements(board);
    EXPECT_EQ(placed.at(chain[31].get()), int64_t{1} << 62);
    EXPECT_EQ(placed.at(chain[32].get()), INT64_MAX);
    EXPECT_EQ(placed.at(chain[69].get()), INT64_MAX);
    EXPECT_EQ(qeCountFlatPlacements(board), INT64_MAX);
  }
  {
    // A cycle: A places B, B places A and itself. The references back are
    // not followed.
    qeLibComp a, b;
    qeLibBoard board;
    Place(a, b, 3, 1);
    Place(b, a);
    Place(b, b);
    Place(board, a);
    EXPECT_EQ(qeCountFlatPlacements(board), 4);
  }
}
