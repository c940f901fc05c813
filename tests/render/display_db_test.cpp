// Display settings: options, layer numbering and visibility, colours, the
// archive form and the reset for a design.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/qeArchive.h"
#include "model/qeTypeCodes.h"
#include "render/qeDisplayDB.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Layers for a design of four conductors, numbered 1, 2, 3 and 4094, where 4094 is the bottom.
// Layer 0 and the ids from 0x10001000 up lie outside that numbering.
qeDisplayLayerMap FourLayers() {
  qeDisplayLayerMap layers;
  for (uint32_t id : {0u, 1u, 2u, 3u, 4094u, 0x10001000u, 0x10002001u, 0x10002FFEu, 0x10005001u})
    layers.SetAt(id, stDisplayLayer{qeString(""), false, 0});
  // Ties this layer to conductor 2, which decides its mapping and whether it shows in
  // active-layer-only mode.
  layers[0x10005001u].reference = 2;
  // This id is not in the list above, so the index operator adds it. The lower-case name exercises
  // the match that ignores case.
  layers[0x10006001u] = stDisplayLayer{qeString("pad_1"), false, 0};
  return layers;
}

uint32_t Rgb(const qeDisplayDB& db, uint32_t layer, uint32_t key) {
  qeColor c;
  db.GetColor(layer, key, c);
  return c.GetValue();
}

}  // namespace

TEST(DisplayDB, FreshDatabaseAndOptionAccessors) {
  qeDisplayDB db;
  EXPECT_TRUE(db.IsDisplayGrid());
  EXPECT_FALSE(db.IsActiveLayerOnly());
  EXPECT_EQ(db.GetBoardBrightness(), 20u);
  EXPECT_FALSE(db.IsMirrorView());
  EXPECT_EQ(db.GetActiveLayer(), 1);
  EXPECT_EQ(db.GetPreviewLayer(), -1);
  EXPECT_TRUE(db.AreAllLabelsOn());
  EXPECT_EQ(db.GetObjectStyle(), 2u);
  // Brightness is clamped to 0..50 and not refused: 80 is stored as 50, and -3 below as 0.
  db.SetBoardBrightness(80);
  EXPECT_EQ(db.GetBoardBrightness(), 50u);
  db.SetBoardBrightness(-3);
  EXPECT_EQ(db.GetBoardBrightness(), 0u);
  db.ToggleDisplayGrid();
  EXPECT_FALSE(db.IsDisplayGrid());
  db.SetAllLabelsOn(false);
  EXPECT_FALSE(db.IsPinLabelOn());
  db.SetMirrorView(true);
  EXPECT_TRUE(db.IsMirrorView());
}

TEST(DisplayDB, ActiveLayerStepsThroughTheBottomNumber) {
  qeDisplayDB db;
  // Four layers are numbered 1, 2, 3, 4094, so stepping on from 3 jumps to 4094 and then wraps to
  // 1; stepping back takes the same path in reverse.
  db.SetLayerCount(4);
  db.SetActiveLayer(3);
  EXPECT_EQ(db.NextActiveLayer(), 4094);
  EXPECT_EQ(db.NextActiveLayer(), 1);
  EXPECT_EQ(db.PrevActiveLayer(), 4094);
  EXPECT_EQ(db.PrevActiveLayer(), 3);
  qeDisplayDB one;
  // With a single layer the step stays on 1, and layer 1 is not treated as the bottom: showing it
  // leaves 4094 hidden.
  one.SetLayerCount(1);
  EXPECT_EQ(one.NextActiveLayer(), 1);
  one.SetLayerVisible(1, true);
  EXPECT_TRUE(one.GetLayerVisible(1));
  EXPECT_FALSE(one.GetLayerVisible(4094));
  // A count from a damaged archive does not make the walk endless.
  qeDisplayDB huge;
  huge.SetLayerCount(INT32_MAX);
  huge.SetActiveLayerOnly(1);
  // Only the active layer is shown, so the step ends where it began, and it has to get there
  // without counting up to INT32_MAX.
  EXPECT_EQ(huge.NextActiveLayer(), 1);
  qeContainerVector<stPadsDisplayItem> items;
  huge.FillPadsDisplayItems(items);
  // The layer rows stop at 4094 whatever the stored count says; the other 14 come on top.
  EXPECT_EQ(items.GetCount(), 14 + 4094);
  // Without a design, layer 0 stays layer 0.
  qeDisplayDB none;
  // A number equal to the layer count stands for the bottom, as 4 does in a four-layer design. A
  // count of 0 must not turn layer 0 into 4094 by that rule.
  none.SetLayerVisible(0, true);
  EXPECT_TRUE(none.GetLayerVisible(0));
  EXPECT_FALSE(none.GetLayerVisible(4094));
}

TEST(DisplayDB, ActiveLayerOnlyAndReferenceLayers) {
  qeDisplayDB db;
  db.ResetForDesign(4, FourLayers());
  // In this mode a layer is judged by the conductor it is mapped to, so ids outside the conductor
  // numbering appear and vanish with their conductor.
  db.SetActiveLayerOnly(1);
  db.SetActiveLayer(1);
  EXPECT_TRUE(db.IsLayerVisible(0x10002001));   // mapped to the active layer
  EXPECT_FALSE(db.IsLayerVisible(0x10002FFE));  // mapped to the bottom layer
  EXPECT_FALSE(db.IsLayerVisible(0x10005001));  // follows layer 2
  EXPECT_TRUE(db.IsLayerVisible(QE_LAYER_GENERAL));
  EXPECT_TRUE(db.IsLayerVisible(0x10001000));   // outline maps to the general layer
  // The preview layer is shown in addition to the active one, which is still 1.
  db.SetPreviewLayer(3);
  EXPECT_TRUE(db.IsLayerVisible(3));

  qeDisplayDB ref;
  ref.SetLayerCount(6);
  ref.SetActiveLayerOnly(1);
  ref.SetActiveLayer(2);
  ref.SetOption(QE_OPT_REFERENCE_VIEW, 1);
  ref.SetOption(QE_OPT_REFERENCE_COUNT, 2);
  ref.SetOption(QE_OPT_REFERENCE_SIDE, 1);  // lower
  // One character per layer, from top to bottom, 1 for shown; the sixth stands for the bottom,
  // 4094.
  auto shown = [&ref] {
    std::string s;
    for (uint32_t l : {1u, 2u, 3u, 4u, 5u, 4094u}) s += ref.IsLayerVisible(l) ? '1' : '0';
    return s;
  };
  // The active layer 2 and the two below it: 2, 3 and 4.
  EXPECT_EQ(shown(), "011100");
  ref.SetOption(QE_OPT_REFERENCE_SIDE, 2);  // both
  // Above layer 2 there is only layer 1, so the upper side gives one layer and does not wrap round
  // to the bottom.
  EXPECT_EQ(shown(), "111100");
  ref.SetActiveLayer(4094);
  ref.SetOption(QE_OPT_REFERENCE_SIDE, 0);  // upper from the bottom
  // The bottom counts as position 6 of 6, so the two layers above it are 5 and 4. Plain arithmetic
  // on 4094 would miss them.
  EXPECT_EQ(shown(), "000111");
}

TEST(DisplayDB, ResetForDesignColoursVisibilityAndMapping) {
  qeDisplayDB db;
  db.ResetForDesign(4, FourLayers());
  EXPECT_EQ(Rgb(db, 1, QE_CLASS_LAYER), qeColor(38, 128, 38).GetValue());
  EXPECT_EQ(Rgb(db, 4094, QE_CLASS_LAYER), qeColor(223, 46, 52).GetValue());
  EXPECT_EQ(Rgb(db, 4, QE_CLASS_LAYER), qeColor(223, 46, 52).GetValue());  // count = bottom
  EXPECT_EQ(Rgb(db, 1, 5), qeColor(235, 171, 102).GetValue());
  EXPECT_EQ(Rgb(db, 4094, 6), qeColor(245, 243, 149).GetValue());
  qeColor palette;
  palette.SetFromPalette(3);
  // An inner conductor takes the palette entry of its own number, while top and bottom have fixed
  // colours.
  EXPECT_EQ(Rgb(db, 3, QE_CLASS_LAYER), palette.GetValue());
  EXPECT_EQ(Rgb(db, QE_LAYER_GUIDE, QE_CLASS_LAYER), qeColor(255, 255, 255).GetValue());
  EXPECT_EQ(Rgb(db, 77, 0), qeColor(0, 0, 0).GetValue());  // no map: black, alpha 0xCC
  EXPECT_EQ(Rgb(db, 1, 99), 0u);                           // absent class: 0
  EXPECT_TRUE(db.GetLayerVisible(0x10002001));
  // The conductor agrees with the low twelve bits of the id: 0x001 gives 1, and 0xFFE in the next
  // check gives 4094.
  EXPECT_EQ(db.GetLayerMapping(0x10002001), 1u);
  EXPECT_EQ(db.GetLayerMapping(0x10002FFE), 4094u);
  // The low bits here would give 1; the reference to layer 2 takes precedence.
  EXPECT_EQ(db.GetLayerMapping(0x10005001), 2u);
  EXPECT_EQ(db.GetLayerMapping(0), QE_LAYER_GENERAL);
  EXPECT_TRUE(db.GetLayerVisible(0x10006001));   // named PAD_1, any case
  EXPECT_FALSE(db.GetLayerVisible(0x10005001));
  EXPECT_FALSE(db.GetLayerVisible(QE_LAYER_GUIDE));
  EXPECT_FALSE(db.GetLayerSelectable(0));
  EXPECT_TRUE(db.Lookup(QE_TYPE_PCBSHAPE, 5));
  // The raster mask walks the maps through their iterators.
  auto it = db.GetLayerVisibilityIterator();
  EXPECT_EQ(it.GetKey(), 0u);
  auto link = db.GetLayerLinkIterator();
  // GetKey comes first because GetNext returns the current value and then advances.
  EXPECT_EQ(link.GetKey(), 0u);
  EXPECT_EQ(link.GetNext(), QE_LAYER_GENERAL);
}

TEST(DisplayDB, GeneralColoursContrastAndSchemes) {
  qeDisplayDB db;
  EXPECT_EQ(db.GetGeneralColors()->Lookup(9).GetValue(), qeColor(255, 255, 255).GetValue());
  db.ResetGeneralColors(1);
  EXPECT_EQ(db.GetGeneralColors()->Lookup(9).GetValue(), qeColor(0, 0, 0).GetValue());
  // An unknown scheme number falls back to scheme 0 instead of keeping scheme 1; the schematic
  // check at the end builds on this.
  db.ResetGeneralColors(7);
  EXPECT_EQ(db.GetGeneralColors()->Lookup(4).GetValue(), qeColor(128, 0, 64).GetValue());

  struct Owner : qeDisplayOwner {
    bool HasBoard() const override { return board; }
    bool HasSchematic() const override { return !board; }
    void GetBoardObjects(qeContainerVector<qeCadPcb*>&) const override {}
    int32_t GetDisplayKind(const qeCadPcb&) const override { return 0; }
    bool IsLayerExcluded(uint32_t) const override { return false; }
    bool board = true;
  } owner;
  int32_t r, g, b;
  db.GetContrastColor(r, g, b);
  EXPECT_EQ(r, 255);  // no owner
  db.SetOwner(&owner);
  // Class 0 of layer 0 is the board background; a nearly white one calls for black, hence a sum of
  // 0.
  db.SetColor(0, 0, qeColor(250, 250, 250));
  db.GetContrastColor(r, g, b);
  EXPECT_EQ(r + g + b, 0);
  owner.board = false;  // schematic background of scheme 0 (7 gave 0) is white
  db.GetContrastColor(r, g, b);
  EXPECT_EQ(r + g + b, 0);
}

TEST(DisplayDB, LayerRemovedRenumbersConductors) {
  qeDisplayDB db;
  db.ResetForDesign(4, FourLayers());
  db.SetActiveLayer(4094);
  // Conductors 1, 2, 3, 4094 become 1, 2, 4094: old layer 3 moves down to 2 and the bottom keeps
  // its number, so the active layer 4094 needs no change.
  db.OnLayerRemoved(2);
  EXPECT_EQ(db.GetLayerCount(), 3);
  EXPECT_EQ(db.GetActiveLayer(), 4094);
  qeColor palette;
  palette.SetFromPalette(3);
  EXPECT_EQ(Rgb(db, 2, QE_CLASS_LAYER), palette.GetValue());  // old layer 3
  EXPECT_EQ(Rgb(db, 4094, QE_CLASS_LAYER), qeColor(223, 46, 52).GetValue());
  // The map of old layer 3 has moved, not been copied, so nothing may remain under its former
  // number.
  EXPECT_FALSE(db.HasColorMap(3));
  // The link is dropped to 0; left at 2, it would silently follow the former layer 3.
  EXPECT_EQ(db.GetLayerMapping(0x10005001), 0u);  // followed the removed layer
  EXPECT_TRUE(db.GetLayerVisible(4094));

  // A layer outside the conductor numbering leaves the count and numbers
  // alone (a renumbering here would fold layer 3 onto the bottom's colours).
  db.SetColor(0x10002001, QE_CLASS_LAYER, qeColor(1, 2, 3));
  db.OnLayerRemoved(0x10002001);
  EXPECT_EQ(db.GetLayerCount(), 3);
  EXPECT_FALSE(db.HasColorMap(0x10002001));
  EXPECT_EQ(Rgb(db, 2, QE_CLASS_LAYER), palette.GetValue());
  EXPECT_EQ(Rgb(db, 4094, QE_CLASS_LAYER), qeColor(223, 46, 52).GetValue());
}

TEST(DisplayDBArchive, RoundTripAndVersionZero) {
  qeDisplayDB db;
  db.ResetForDesign(4, FourLayers());
  db.SetNetColor(qeString("GND"), qeColor(1, 2, 3));
  db.SetNetState(qeString("GND"), 1);
  db.SetOption(QE_OPT_MIRROR, 1);
  db.SetActiveSheet(3);
  qeArchiveString ar;
  db.Write(ar);
  qeArchiveString copy;
  // The data is binary and may hold zero bytes, so its length is passed along, here and wherever a
  // string is built from it.
  copy.Load(ar.GetData(), ar.GetLength());
  qeDisplayDB back;
  back.Read(copy);
  EXPECT_FALSE(copy.HasFailed());
  // Nothing left over shows that Read consumes exactly what Write produced.
  EXPECT_EQ(copy.GetRemaining(), 0);
  qeArchiveString again;
  back.Write(again);
  ASSERT_EQ(again.GetLength(), ar.GetLength());
  // Comparing a second write byte by byte covers the stored fields without an accessor for each.
  EXPECT_EQ(std::string(again.GetData(), again.GetLength()), std::string(ar.GetData(), ar.GetLength()));
  EXPECT_EQ(back.GetNetColor(qeString("GND"))->GetValue(), qeColor(1, 2, 3).GetValue());
  // A copy owns its own colours and writes the same bytes.
  qeDisplayDB copied;
  copied.CopyFrom(&back);
  // Changed only after the copy: if the two databases shared their maps, these colours would turn
  // up in the third archive.
  back.SetColor(1, 3, qeColor(7, 7, 7));
  back.SetNetColor(qeString("GND"), qeColor(9, 9, 9));
  qeArchiveString third;
  copied.Write(third);
  EXPECT_EQ(std::string(third.GetData(), third.GetLength()), std::string(ar.GetData(), ar.GetLength()));

  qeArchiveString v0;
  // Both sides pick their layout by the archive version, so it is set before Write here and again
  // on the reading archive before Read.
  v0.SetVersion(0);
  db.Write(v0);
  qeArchiveString v0read;
  v0read.Load(v0.GetData(), v0.GetLength());
  v0read.SetVersion(0);
  qeDisplayDB filterOnly;
  filterOnly.Read(v0read);
  EXPECT_TRUE(filterOnly.Lookup(QE_TYPE_PCBSHAPE, 5));
  // Version 0 carries the object filter but no colour maps, so a fresh database still has none
  // after the read.
  EXPECT_FALSE(filterOnly.HasColorMap(1));
  EXPECT_EQ(v0read.GetRemaining(), 0);
}

TEST(DisplayDBArchive, HostileCountsFailWithAReport) {
  qeDisplayDB db;
  db.ResetForDesign(4, FourLayers());
  qeArchiveString ar;
  db.Write(ar);
  // The colour-map count sits behind the net colours; find it by writing a
  // database whose other maps are known and patch a huge count there.
  std::string bytes(ar.GetData(), ar.GetLength());
  const int32_t layers = db.GetColorMaps().GetCount();
  const std::string needle(reinterpret_cast<const char*>(&layers), 4);
  size_t at = std::string::npos;
  // The count's four bytes can also occur elsewhere by chance, so a match counts only if the next
  // word is 0, the first layer key. The search moves on one byte at a time, as the value need not
  // be aligned, and the last match is kept.
  for (size_t p = bytes.find(needle); p != std::string::npos; p = bytes.find(needle, p + 1)) {
    uint32_t firstKey;
    std::memcpy(&firstKey, bytes.data() + p + 4, 4);
    if (firstKey == 0) at = p;  // the map set starts with layer 0
  }
  ASSERT_NE(at, std::string::npos);
  const int32_t huge = 0x7FFFFFF0;
  // Only the count changes and the length stays the same, so the read has to fail on a count that
  // the remaining bytes cannot hold.
  std::memcpy(bytes.data() + at, &huge, 4);
  qeArchiveString bad;
  bad.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  qeTest::MsgCapture capture;
  qeDisplayDB back;
  back.Read(bad);
  EXPECT_TRUE(bad.HasFailed());
  EXPECT_TRUE(capture.Contains("Invalid qeDisplayDB."));
  // After a failed read the database must not be left with colour maps from the damaged archive.
  EXPECT_FALSE(back.HasColorMap(1));
}
