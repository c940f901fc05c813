// The Nets list's per-name counts of pins, vias and guides against a plain
// count over the same board, on one thread and in slices on several.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPart.h"
#include "model/qeMgrPcbLib.h"
#include "model/qeNetSeg.h"
#include "model/qeSyntheticBoard.h"
#include "model/qeTypeCodes.h"
#include "ui/qeBrowserNetCounts.h"

namespace qeLibrary {
namespace {

using Counts = qeBrowserNetCounts::Counts;

struct NetBoard {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  qeLibBoard board;
  NetBoard() {
    board.SetLayerManager(&layers);
    board.SetLibraryManager(&library);
    board.SetPartManager(&parts);
    board.SetNetManager(&nets);
    stSyntheticNets what;
    what.nets = 300;
    what.seed = 7;
    qeFillSyntheticNetBoard(board, what);
  }
};

// What the list used to do: every pin, via and guide by its name.
std::map<std::string, Counts> PlainCounts(const qeLibBoard& board) {
  std::map<std::string, Counts> out;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* child = children.GetAt(i);
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto& pins = static_cast<const qeInstComp*>(child)->GetPins();
      for (int32_t p = 0; p < pins.GetCount(); ++p) ++out[static_cast<const char*>(pins.GetAt(p)->GetNetNameRef())].pins;
    } else if (child->GetTypeCode() == QE_TYPE_INSTVIA) {
      ++out[static_cast<const char*>(static_cast<const qeInstVia*>(child)->GetNetNameRef())].vias;
    } else if (child->GetTypeCode() == QE_TYPE_NETSEGGUIDE) {
      ++out[static_cast<const char*>(static_cast<const qeNetSeg*>(child)->GetNetName())].guides;
    }
  }
  return out;
}

TEST(BrowserNetCounts, EveryListedNameCountsAsAPlainWalkDoesOnOneThreadOrSeveral) {
  NetBoard b;
  // A via on a net the list does not name, and one without a net.
  for (const char* name : {"UNLISTED", ""}) {
    auto* via = new qeInstVia(&b.board);
    via->SetNetName(name);
    b.board.AddChild(via);
  }
  const std::map<std::string, Counts> expected = PlainCounts(b.board);
  std::vector<std::string> names;
  const auto& list = b.nets.GetNets();
  for (int32_t i = 0; i < list.GetCount(); ++i) names.emplace_back(static_cast<const char*>(list.GetAt(i)->GetNetName()));
  ASSERT_GT(names.size(), 100u);
  // A name listed twice shares its counts; a name on nothing counts zero.
  names.push_back(names[5]);
  names.push_back("NOT_ON_THE_BOARD");
  std::vector<std::string_view> views(names.begin(), names.end());
  const int32_t children = b.board.GetChildren().GetCount();
  ASSERT_GT(children, 1000);
  // One thread, two, and as many as it takes (four).
  for (int32_t slice : {children + 1, children / 2, 64}) {
    SCOPED_TRACE("slice " + std::to_string(slice));
    qeBrowserNetCounts counts(views);
    // The caller's own work runs once, beside the others or before its walk.
    int32_t meanwhile = 0;
    counts.CountBoard(b.board, slice, [&] { ++meanwhile; });
    EXPECT_EQ(meanwhile, 1);
    int64_t pins = 0, vias = 0, guides = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      auto found = expected.find(names[i]);
      const Counts want = found == expected.end() ? Counts{} : found->second;
      const Counts& got = counts.At(i);
      ASSERT_EQ(got.pins, want.pins) << names[i];
      ASSERT_EQ(got.vias, want.vias) << names[i];
      ASSERT_EQ(got.guides, want.guides) << names[i];
      if (i < names.size() - 2) {  // each listed net once
        pins += got.pins;
        vias += got.vias;
        guides += got.guides;
      }
    }
    EXPECT_GT(pins, 0);
    EXPECT_GT(vias, 0);
    EXPECT_GT(guides, 0);
    EXPECT_EQ(counts.Find("UNLISTED"), nullptr);
    EXPECT_EQ(counts.Find(""), nullptr);
    ASSERT_NE(counts.Find(names[5]), nullptr);
    EXPECT_EQ(counts.Find(names[5])->pins, expected.at(names[5]).pins);
  }
}

}  // namespace
}  // namespace qeLibrary
