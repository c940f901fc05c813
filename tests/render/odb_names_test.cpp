// The names of an ODB++ job's parts in the default display: the job's
// silkscreen carries each name as artwork (lines and texts of the
// silkscreen layer, drawn as the board's graphics), and the display gives
// each placed part one name of its own, painted with the first of its
// package's placement outlines (the body and one outline per pin), on
// either side of the board.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board_read.h"
#include "board_view.h"
#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeManagedBoard.h"
#include "model/qeInstComp.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qeTypeCodes.h"

using namespace qeLibrary;

TEST(OdbNames, EachPlacedPartIsNamedOnceInTheDefaultDisplay) {
  qeRegisterFontTextStroker();
  const std::string job = std::string(norvane_source_dir()) + "/tests/formats/manufacturing/data/odb/demo";
  qeManagedBoard document;
  ASSERT_TRUE(tools::ReadBoardFiles({job}, tools::BoardSource::Odb, document, true));
  qeLibBoard& board = document.board;
  std::map<const qeInstComp*, std::string> parts;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    if (auto* comp = dynamic_cast<const qeInstComp*>(board.GetChildren().GetAt(i)))
      parts[comp] = static_cast<const char*>(comp->GetRefDes());
  // U1 and J1 on the top, R2 on the bottom; TP1's package is not in the job.
  ASSERT_EQ(parts.size(), 3u);

  tools::BoardView view(&board);
  // The program's default: component labels on, their text the name.
  EXPECT_EQ(view.display.GetOption(QE_OPT_COMP_LABEL_ON), 1u);
  EXPECT_EQ(view.display.GetOption(QE_OPT_COMP_LABEL_KIND), 0u);
  tools::TiledFrame frame(800, 600, 1);
  frame.DrawMain(&board, view, view.Fit(800, 600));
  std::map<std::string, int> named, labels;
  qeRenderer& state = frame.State(0);
  qeContainerVector<int32_t> keys;
  state.GetFilledKeys(keys);
  for (int32_t k = 0; k < keys.GetCount(); ++k)
    for (int32_t i = 0; i < state.GetListFill(keys.GetAt(k)); ++i) {
      const qeDrawPackage* p = state.GetPackage(keys.GetAt(k), i);
      if (const auto it = parts.find(dynamic_cast<const qeInstComp*>(p->owner)); it != parts.end())
        ++named[it->second];
      // No text of the part's own names its part a second time.
      if (const auto* label = dynamic_cast<const qePcbLabel*>(p->object); label != nullptr && label->GetLabelKind() == 2)
        ++labels[static_cast<const char*>(*label)];
    }
  for (const auto& [comp, name] : parts) {
    SCOPED_TRACE(name);
    EXPECT_EQ(named[name], 1);
    EXPECT_EQ(labels[name], 0);
  }
}
