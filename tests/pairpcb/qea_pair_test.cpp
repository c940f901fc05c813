// A board pair read from exchange files by the .qea reader: the pairs come
// out as the file's truth says.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "formats/framework/qeManagedBoard.h"
#include "formats/qea/qePcbParserMXE.h"
#include "model/qeInstComp.h"
#include "pairpcb/qePairBuilder.h"
#include "pairpcb/qePairPcb.h"

using namespace qeLibrary;

namespace {

std::string Data(const char* name) { return std::string(norvane_test_data_dir()) + "/" + name; }

TEST(PairQea, ReadPairIsPairedAsItsTruthSays) {
  qeManagedBoard ref, tar;
  qeLoadQeaBoard(qeFile(Data("pair_ref.qea").c_str()), &ref.board);
  qeLoadQeaBoard(qeFile(Data("pair_tar.qea").c_str()), &tar.board);
  std::map<std::string, std::string> truth;
  std::ifstream in(Data("pair_truth.txt"));
  for (std::string t, r; in >> t >> r;) truth[t] = r;
  ASSERT_EQ(truth.size(), 103u);

  qePairPcb engine(&tar.board);
  engine.m_vecRefBoards.push_back(&ref.board);
  ASSERT_TRUE(engine.PairPcb());
  int32_t pairs = 0;
  for (const auto& [t, r] : engine.m_mapTarToRef) {
    const std::string tref = static_cast<const char*>(t->GetRefDes());
    EXPECT_EQ(truth[tref], static_cast<const char*>(r->GetRefDes())) << tref;
    ++pairs;
  }
  EXPECT_EQ(pairs, 103);
  EXPECT_EQ(qeCheckBoardConsistency(tar.board), "");
  // The reference's outline came over, and the parts stand on it at their
  // partners' heights.
  qeRect outline;
  ASSERT_TRUE(tar.board.GetBoardOutlineRect(outline));
  const qeInstComp* some = tar.board.FindComponent("U101", false);
  ASSERT_NE(some, nullptr);
  const qeInstComp* partner = engine.PartnerOfTarget(some);
  ASSERT_NE(partner, nullptr);
  EXPECT_DOUBLE_EQ(some->GetOrigin().y, partner->GetOrigin().y);
  EXPECT_GE(some->GetOrigin().x, outline.GetMinX());
  EXPECT_LE(some->GetOrigin().x, outline.GetMaxX());
}

}  // namespace
