// The ribbon's layer gallery on a six-layer board and a two-sheet
// schematic: icons and their numbers through the stack-up, what a click
// acts on, active-layer view, icon colours and pixels, the panel's name by
// design kind, and a refill that keeps the number of icons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/qeColor.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/text.h"
#include "platform/ui/ribbon.h"
#include "render/qeDisplayDB.h"
#include "ui/qeRibbonPaletteButton.h"
#include "view/qeLayerStackupDB.h"
#include "view/tool_dialog_fixture.h"

namespace qeTest {
namespace {

using G = qeRibbonPaletteButton;
constexpr uint32_t kLayerColour = 0xFFFFFFFFu;

class LayerGalleryTest : public ToolDialogTest {
 protected:
  void SetUp() override {
    ToolDialogTest::SetUp();
    frameWindow = std::make_unique<plat::ui::Widget>("Frame", nullptr);
    ribbon = std::make_unique<plat::ui::Ribbon>(frameWindow.get());
    for (const char* name : {"Home", "Review", "View"}) {
      const int32_t c = ribbon->AddCategory(name);
      const int32_t p = ribbon->AddPanel(c, "Layer");
      ribbon->AddElement(c, p, plat::ui::RibbonElement::Make(G::kCommandId, plat::ui::ElementKind::Palette, "Select"));
      galleries.push_back(std::make_unique<G>(ribbon.get(), c, &frame));
      galleries.back()->SetTextEngine(plat::CreateFixedTextEngine());
    }
    for (auto& g : galleries) all.push_back(g.get());
    for (auto& g : galleries) g->m_refillAll = [this] { Bind(frame.active); };
    // Every layer shown in its own colour.
    for (uint32_t id : {1u, 2u, 3u, 4u, 5u, 4094u}) {
      board->GetDisplay().SetLayerVisible(id, true);
      board->GetDisplay().SetColor(id, kLayerColour, qeColor(0, 160, 0));
    }
  }
  void TearDown() override {
    galleries.clear();
    ribbon.reset();
    frameWindow.reset();
    ToolDialogTest::TearDown();
  }
  bool Bind(qePCBView* view) {
    return qeUpdateLayerPalettes(all, view, [this] { ++relayouts; });
  }
  G& Home() { return *galleries[0]; }
  std::vector<std::string> Texts(const G& g) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < g.GetItemCount(); ++i) out.push_back(g.GetItemText(i));
    return out;
  }
  // The ink's columns in the picture's middle row: how wide the number is.
  static int32_t InkWidth(const plat::ui::Bitmap& b) {
    const uint32_t fill = b.Pixel(3, 3);
    int32_t n = 0;
    for (int32_t x = 2; x < b.width - 2; ++x) n += b.Pixel(x, b.height / 2) != fill ? 1 : 0;
    return n;
  }
  qeLayerStackupDB& Stackup() { return *qeStackupOf(*board); }

  std::unique_ptr<plat::ui::Widget> frameWindow;
  std::unique_ptr<plat::ui::Ribbon> ribbon;
  std::vector<std::unique_ptr<G>> galleries;
  std::vector<G*> all;
  int relayouts = 0;
};

TEST_F(LayerGalleryTest, IconsNumberTheStackupAndClicksActOnTheirLayer) {
  board->GetDisplay().SetActiveLayer(2);
  Bind(board.get());
  for (G* g : all) {
    EXPECT_EQ(Texts(*g), (std::vector<std::string>{"1", "2", "3", "4", "5", "4094"}));
    EXPECT_EQ(g->GetLayers(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 4094}));
  }
  // The bottom icon shows the count (one digit, as wide as "1"), its text
  // keeps 4094.
  EXPECT_EQ(InkWidth(*Home().GetItemPicture(5)), InkWidth(*Home().GetItemPicture(0)));
  EXPECT_EQ(ribbon->ElementIn(0, G::kCommandId)->selected, 1);
  // All-layer view: a click flips the layer's visibility.
  Home().OnItemClicked(5);
  EXPECT_FALSE(board->GetDisplay().GetLayerVisible(4094));
  EXPECT_EQ(frame.Only("panes"), (std::vector<std::string>{"panes -9"}));
  Home().OnItemClicked(5);
  EXPECT_TRUE(board->GetDisplay().GetLayerVisible(4094));

  // Layer 3 switched off and confirmed: five icons, the third acts on 4.
  board->GetBoardPtr()->GetLayerManager()->FindLayer(3)->SetExcluded(true);
  Stackup().RebuildLayerMap();
  Bind(board.get());
  EXPECT_EQ(Texts(Home()), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Home().GetLayers(), (std::vector<uint32_t>{1, 2, 4, 5, 4094}));
  Home().OnItemClicked(2);
  EXPECT_FALSE(board->GetDisplay().GetLayerVisible(4));
  EXPECT_TRUE(board->GetDisplay().GetLayerVisible(3));

  // Active-layer view: a click makes the layer active and ends a preview.
  board->GetDisplay().SetActiveLayerOnly(1);
  board->GetDisplay().SetPreviewLayer(5);
  Bind(board.get());
  Home().OnItemClicked(0);
  EXPECT_EQ(board->GetDisplay().GetActiveLayer(), 1);
  EXPECT_EQ(board->GetDisplay().GetPreviewLayer(), -1);
  // Without an active view a click only ends the preview.
  board->GetDisplay().SetPreviewLayer(5);
  frame.active = nullptr;
  Home().OnItemClicked(1);
  EXPECT_EQ(board->GetDisplay().GetActiveLayer(), 1);
  EXPECT_EQ(board->GetDisplay().GetPreviewLayer(), -1);
}

TEST_F(LayerGalleryTest, ActiveLayerViewListsTheToggledLayersWithOneColouredIcon) {
  qeDisplayDB& d = board->GetDisplay();
  d.SetActiveLayerOnly(1);
  for (uint32_t id : {1u, 3u, 5u, 4094u}) d.SetLayerVisible(id, false);
  d.SetActiveLayer(4);
  Bind(board.get());
  EXPECT_EQ(Home().GetLayers(), (std::vector<uint32_t>{2, 4}));
  EXPECT_EQ(Home().GetItemPicture(0)->Pixel(3, 3), 0xFFFFFFu);
  EXPECT_EQ(Home().GetItemPicture(1)->Pixel(3, 3), 0x00A000u);
  EXPECT_EQ(ribbon->ElementIn(1, G::kCommandId)->selected, 1);
}

TEST_F(LayerGalleryTest, IconPicturesAndInkByBrightness) {
  struct Case {
    qeColor colour;
    uint32_t fill, ink;
  };
  const Case cases[] = {
      {qeColor(255, 255, 255), 0xFFFFFF, 0x000000},  // white: black text
      {qeColor(0, 0, 139), 0x00008B, 0xFFFFFF},      // dark blue: white text
      {qeColor(255, 255, 0), 0xFFFF00, 0x000000},
  };
  for (const Case& c : cases) {
    board->GetDisplay().SetColor(1, kLayerColour, c.colour);
    Bind(board.get());
    const plat::ui::Bitmap& b = *Home().GetItemPicture(0);
    ASSERT_EQ(b.width, 30);
    ASSERT_EQ(b.height, 30);
    EXPECT_EQ(b.Pixel(0, 0), 0xC6C6C6u);
    EXPECT_EQ(b.Pixel(29, 29), 0xC6C6C6u);
    EXPECT_EQ(b.Pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(b.Pixel(28, 15), 0xFFFFFFu);
    EXPECT_EQ(b.Pixel(2, 2), c.fill);
    EXPECT_EQ(b.Pixel(15, 15), c.ink);
  }
  // A hidden layer is white with black text.
  board->GetDisplay().SetLayerVisible(1, false);
  Bind(board.get());
  EXPECT_EQ(Home().GetItemPicture(0)->Pixel(2, 2), 0xFFFFFFu);
  EXPECT_EQ(Home().GetItemPicture(0)->Pixel(15, 15), 0x000000u);
  // The fixed-metrics engine's glyph box: one 12 x 18 box centred.
  const plat::ui::Bitmap one = G::DrawIcon("7", 0x00FF00, 0x000000, *plat::CreateFixedTextEngine());
  EXPECT_EQ(InkWidth(one), 11);
  // Left to itself, a gallery writes its numbers in the bold face: more
  // ink than the regular face's "1" in the same square.
  G own(ribbon.get(), 0, &frame);
  std::vector<G*> alone{&own};
  board->GetDisplay().SetColor(1, kLayerColour, qeColor(255, 255, 255));
  qeUpdateLayerPalettes(alone, board.get(), [] {});
  ASSERT_NE(own.GetItemPicture(0), nullptr);
  auto ink = [](const plat::ui::Bitmap& b) {
    int64_t n = 0;
    for (int32_t y = 3; y < b.height - 3; ++y)
      for (int32_t x = 3; x < b.width - 3; ++x) n += b.Pixel(x, y) < 0x808080u ? 1 : 0;
    return n;
  };
  auto regular = plat::CreateStyledTextEngine(false, false);
  ASSERT_TRUE(regular);
  const int64_t plain = ink(G::DrawIcon("1", 0xFFFFFF, 0x000000, *regular));
  EXPECT_GT(ink(*own.GetItemPicture(0)), plain * 5 / 4) << plain;
}

TEST_F(LayerGalleryTest, SchematicSheetsAndThePanelName) {
  Bind(board.get());
  EXPECT_EQ(ribbon->Category(0).panels[0].name, "Layer");
  frame.active = schematicView.get();
  Bind(schematicView.get());
  for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(ribbon->Category(c).panels[0].name, "Schematic");
  EXPECT_EQ(Texts(Home()), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(Home().GetLayers().empty());
  EXPECT_EQ(Home().GetItemPicture(0)->Pixel(3, 3), 0xD81920u);  // the current sheet
  EXPECT_EQ(Home().GetItemPicture(1)->Pixel(3, 3), 0xFFFFFFu);
  Home().OnItemClicked(1);
  EXPECT_EQ(schematicView->GetDisplay().GetActiveSheet(), 2);
  EXPECT_EQ(Home().GetItemPicture(1)->Pixel(3, 3), 0xD81920u);
  EXPECT_EQ(ribbon->ElementIn(0, G::kCommandId)->selected, 1);
  frame.active = board.get();
  Bind(board.get());
  EXPECT_EQ(ribbon->Category(2).panels[0].name, "Layer");
}

TEST_F(LayerGalleryTest, AnUnchangedCountDoesNotLayTheRibbonOutAgain) {
  // Before a view: nothing to fill.
  EXPECT_TRUE(Home().FillPalette());
  EXPECT_TRUE(Bind(board.get()));
  EXPECT_EQ(relayouts, 1);
  const int64_t version = ribbon->ElementIn(0, G::kCommandId)->picturesVersion;
  board->GetDisplay().SetColor(2, kLayerColour, qeColor(200, 0, 0));
  EXPECT_FALSE(Bind(board.get()));
  EXPECT_EQ(relayouts, 1);
  // The pictures changed in place.
  EXPECT_GT(ribbon->ElementIn(0, G::kCommandId)->picturesVersion, version);
  EXPECT_EQ(Home().GetItemPicture(1)->Pixel(3, 3), 0xC80000u);
  // A different count lays it out again.
  board->GetBoardPtr()->GetLayerManager()->FindLayer(2)->SetExcluded(true);
  EXPECT_TRUE(Bind(board.get()));
  EXPECT_EQ(relayouts, 2);
}

}  // namespace
}  // namespace qeTest
