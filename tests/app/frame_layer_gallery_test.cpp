// The ribbon's layer galleries with the program's frame parts: every
// category's gallery lists the active board's layers once a board opens,
// and a click on an icon switches that layer in the view.
#include <gtest/gtest.h>

#include "app/qeProgramFrameParts.h"
#include "frame_fixture.h"
#include "render/qeDisplayDB.h"
#include "ui/qeRibbonPaletteButton.h"

namespace {

using namespace qeLibrary;

class FrameLayerGallery : public qeTest::FrameWithViewsTest {
 protected:
  void SetUp() override {
    FrameWithViewsTest::SetUp();
    parts_ = std::make_unique<qeProgramFrameParts>(*frame_);
    frame_->SetParts(parts_.get());
  }
  void TearDown() override {
    FrameWithViewsTest::TearDown();
    parts_.reset();
  }
  std::unique_ptr<qeProgramFrameParts> parts_;
};

TEST_F(FrameLayerGallery, EveryGalleryListsTheBoardsLayersAndAClickSwitchesOne) {
  qePCBView* view = OpenBoard();
  ASSERT_TRUE(view && view->GetBoardPtr());
  frame_->UpdateLayerPalettes();
  plat::ui::Ribbon* ribbon = frame_->GetRibbonBar();
  ASSERT_NE(ribbon, nullptr);
  std::vector<plat::ui::RibbonElement*> galleries;
  for (int32_t c = 0; c < ribbon->CategoryCount(); ++c)
    if (plat::ui::RibbonElement* g = ribbon->ElementIn(c, qeRibbonPaletteButton::kCommandId)) galleries.push_back(g);
  ASSERT_GE(galleries.size(), 3u);
  const size_t icons = galleries.front()->items.size();
  ASSERT_GE(icons, 2u) << "the board's conductor layers";
  for (const plat::ui::RibbonElement* g : galleries) EXPECT_EQ(g->items.size(), icons);
  EXPECT_EQ(galleries.front()->items.front(), "1");

  // The second icon is layer 2 of the stack-up: a click switches it off,
  // another on again.
  ASSERT_TRUE(view->GetDisplay().IsLayerVisible(2));
  for (const bool visible : {false, true}) {
    galleries.front()->selected = 1;
    ASSERT_TRUE(app_.Execute(qeRibbonPaletteButton::kCommandId));
    EXPECT_EQ(view->GetDisplay().IsLayerVisible(2), visible);
  }
}

}  // namespace
