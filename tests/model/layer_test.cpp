// Layers and the layer manager.
#include <gtest/gtest.h>

#include "model/qeGbrAperture.h"
#include "model/qeMgrLayer.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Each layer made here lives on the heap and goes straight to AddLayer, which takes it over; a
// caller that kept one back would have to delete it.
qePcbLayer* NewLayer(int32_t id, const char* name = "", const char* description = "") {
  auto* layer = new qePcbLayer();
  layer->SetLayer(id);
  layer->SetName(name);
  layer->SetDescription(description);
  return layer;
}

}  // namespace

TEST(Layer, RecordKeepsEveryFieldAndNarrowsLengthsBeforeDoubles) {
  qePcbLayer layer;
  layer.SetLayer(2);
  layer.SetName("INNER1");
  layer.SetExcluded(true);
  layer.SetPositive(true);
  layer.SetPlane(true);
  layer.SetValue(-3);
  layer.SetOrder(4);
  layer.SetMaterial("FR4");
  // A 4-byte float near 1.4 has steps of about 1e-7, so the last digit here survives only in a
  // record that stores doubles. The second length, 0.25, is exact in both widths and reads back
  // the same either way.
  layer.SetThickness(1.4000000001);
  layer.SetSecondLength(0.25);
  layer.SetLastValue(9);

  // Both passes write at QE_VERSION_DOUBLES. For the older version those bytes are then thrown
  // away for a record laid out by hand, so the reader is tested against a layout the writer does
  // not produce here.
  for (uint32_t version : {QE_VERSION_DOUBLES, 20190201u}) {
    SCOPED_TRACE(version);
    qeArchiveString out;
    out.SetVersion(QE_VERSION_DOUBLES);
    layer.Write(out);
    auto bytes = Contents(out);
    if (version < QE_VERSION_DOUBLES) {
      // as older programs wrote it: 4-byte box and lengths
      Bytes old;
      old.u32(0).f32(0).f32(0).f32(0).f32(0).i32(0).i32(0).i32(2);
      // The order is part of the format: name, empty description, the three flags as single bytes,
      // value, order, material. A field added or swapped in the reader for this version would
      // shift all that follows.
      old.str("INNER1").str("").u8(1).u8(1).u8(1).i32(-3).i32(4).str("FR4");
      old.f32(1.4000000001f).f32(0.25f).i32(9);
      bytes = old.data;
    }
    qeArchiveString in;
    LoadInto(in, bytes, version);
    qePcbLayer read;
    read.Read(in);
    // Nothing may be left over: a length read at the wrong width would leave bytes behind or run
    // past the end, even if the early fields looked right.
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetLayer(), 2);
    EXPECT_EQ(read.GetName(), "INNER1");
    EXPECT_EQ(read.GetDescription(), "");
    EXPECT_TRUE(read.IsExcluded());
    EXPECT_TRUE(read.IsPositive());
    EXPECT_TRUE(read.IsPlane());
    EXPECT_EQ(read.GetValue(), -3);
    EXPECT_EQ(read.GetOrder(), 4);
    EXPECT_EQ(read.GetMaterial(), "FR4");
    EXPECT_EQ(read.GetThickness(), version >= QE_VERSION_DOUBLES ? 1.4000000001
                                                                 : static_cast<double>(1.4000000001f));
    EXPECT_EQ(read.GetSecondLength(), 0.25);
    EXPECT_EQ(read.GetLastValue(), 9);
  }
}

TEST(Layer, ExclusionAndLink) {
  qePcbLayer hidden, top;
  // This layer is never given SetExcluded, so its id alone makes it excluded. For id 1 the answer
  // depends on the flag.
  hidden.SetLayer(0x60001000);
  top.SetLayer(1);
  EXPECT_TRUE(hidden.IsExcluded());
  EXPECT_FALSE(top.IsExcluded());
  top.SetExcluded(true);
  EXPECT_TRUE(top.IsExcluded());

  qeMgrLayer manager;
  BoardProbe board;
  board.layers = &manager;
  top.Link(&board);
  EXPECT_EQ(top.GetManager(), &manager);
  // Linking to no board leaves the manager found by the earlier Link in place; it does not clear
  // it.
  top.Link(nullptr);
  EXPECT_EQ(top.GetManager(), &manager);
}

TEST(LayerManager, ConductorCountAndLookups) {
  qeMgrLayer manager;
  // Three of these five ids count as conductor layers, and the display layer added next does not
  // raise the number.
  for (int32_t id : {0, 1, 2, 4094, 4095}) manager.AddLayer(NewLayer(id, "L"));
  auto* display = NewLayer(0x1000D000, "PLACE", "Place outline");
  manager.AddLayer(display);
  EXPECT_EQ(manager.GetConductorLayerCount(), 3);
  // registered under 5 but with a display id: not a conductor layer
  EXPECT_TRUE(manager.ChangeLayerId(0x1000D000, 5));
  // ChangeLayerId also rewrites the layer's own id to 5, so the display id has to be put back by
  // hand. The layer then sits under key 5 with id 0x1000D000, and a count that went by the key
  // alone could take it for a conductor.
  display->SetLayer(0x1000D000);
  EXPECT_EQ(manager.GetConductorLayerCount(), 3);

  EXPECT_EQ(manager.GetLayerIdByName("L"), 0u);  // the lowest key of equal names
  EXPECT_EQ(manager.GetLayerIdByName("l"), qeMgrLayer::kNoLayer);
  // The layer is registered under 5, yet the lookup by description answers with the layer's own
  // id. GetLayerName below goes by the key instead, so the two agree only while key and id are the
  // same.
  EXPECT_EQ(manager.GetLayerIdByDescription("Place outline"), 0x1000D000u);
  EXPECT_EQ(manager.GetLayerName(5), "PLACE");
  EXPECT_EQ(manager.GetLayerName(77), "");
  EXPECT_EQ(manager.FindLayer(77), nullptr);
  // AddLayer also sets the layer's pointer back to its manager; no Link is needed for that.
  EXPECT_EQ(manager.FindLayer(1)->GetManager(), &manager);
}

TEST(LayerManager, ReplacingRemovingAndRenumberingKeepOwnership) {
  qeMgrLayer manager;
  manager.AddLayer(NewLayer(1, "OLD"));
  // Same id as the layer already held. Adding it replaces the old one, so a pointer kept to the
  // old layer is dead after the next call.
  auto* second = NewLayer(1, "NEW");
  manager.AddLayer(second);  // the first is deleted (checked by sanitizers)
  EXPECT_EQ(manager.FindLayer(1), second);
  manager.AddLayer(nullptr);
  manager.RemoveLayer(nullptr);

  auto* two = NewLayer(2, "TWO");
  manager.AddLayer(two);
  // Another layer already holds the new id: nothing moves, nothing is lost.
  EXPECT_FALSE(manager.ChangeLayerId(2, 1));
  EXPECT_EQ(manager.FindLayer(1), second);
  EXPECT_EQ(manager.FindLayer(2), two);
  EXPECT_EQ(two->GetLayer(), 2);
  // No layer is held under 9, so there is nothing to renumber and the call returns false.
  EXPECT_FALSE(manager.ChangeLayerId(9, 3));

  // Removing this layer frees id 1, so the very renumbering refused above now succeeds: the layer
  // leaves key 2, appears under key 1 and its own id follows.
  manager.RemoveLayer(second);
  EXPECT_EQ(manager.FindLayer(1), nullptr);
  EXPECT_TRUE(manager.ChangeLayerId(2, 1));
  EXPECT_EQ(manager.FindLayer(1), two);
  EXPECT_EQ(manager.FindLayer(2), nullptr);
  EXPECT_EQ(two->GetLayer(), 1);
  EXPECT_EQ(manager.GetLayerCount(), 1);
}

TEST(LayerManager, RecordRoundTripsAndOlderArchivesCarryOnlyLayers) {
  qeMgrLayer manager;
  // The higher id is added first on purpose: the first key in the record can be 1 only if the
  // writer goes by id and not by order of adding.
  manager.AddLayer(NewLayer(4094, "BOTTOM"));
  manager.AddLayer(NewLayer(1, "TOP"));
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  manager.Write(out);
  const auto bytes = Contents(out);
  // the three empty maps close the record
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 12, bytes.end()), std::vector<uint8_t>(12, 0));
  uint32_t firstKey = 0;
  // The record opens with a 4-byte layer count, so the first key starts at byte 4.
  std::memcpy(&firstKey, bytes.data() + 4, 4);
  EXPECT_EQ(firstKey, 1u);  // ascending ids

  qeArchiveString in;
  LoadInto(in, bytes, QE_VERSION_DOUBLES);
  qeMgrLayer read;
  read.Read(in);
  EXPECT_EQ(in.GetRemaining(), 0);
  ASSERT_EQ(read.GetLayerCount(), 2);
  EXPECT_EQ(read.FindLayer(4094)->GetName(), "BOTTOM");
  // An empty map in the record comes back as no map at all, so callers must expect null here.
  EXPECT_EQ(read.GetLayerTexts(), nullptr);

  // Up to 20180701 the record ends after the layers.
  Bytes old;
  old.i32(1).u32(7).u32(0);  // one entry, empty
  qeArchiveString oldIn;
  LoadInto(oldIn, old.data, QE_VERSION_LAYER_MAPS_AFTER);
  qeMgrLayer fromOld;
  fromOld.Read(oldIn);
  EXPECT_EQ(oldIn.GetRemaining(), 0);
  // The empty entry still counts as one, although FindLayer returns null for its key. The count is
  // therefore not a count of usable layers.
  EXPECT_EQ(fromOld.GetLayerCount(), 1);
  EXPECT_EQ(fromOld.FindLayer(7), nullptr);
  EXPECT_EQ(fromOld.GetLayerTexts(), nullptr);
}

TEST(LayerManager, AperturesAndLayerTextsRoundTrip) {
  qeMgrLayer manager;
  manager.AddLayer(NewLayer(0x40000001, "top.gbr"));
  manager.AddDefaultApertureMacro(0x40000001);
  auto* round = new qeGbrAperture();
  round->dcode = 10;
  round->sizeX = 0.5;
  manager.AddAperture(0x40000001, round);
  manager.AddAperture(0x40000001, nullptr);  // ignored
  auto* square = new qeGbrAperture();
  square->dcode = 11;
  square->kind = qeGbrAperture::KIND_RECTANGLE;
  manager.AddAperture(0x40000001, square);

  const auto* macros = manager.GetApertureMacros(0x40000001);
  ASSERT_NE(macros, nullptr);
  ASSERT_EQ(macros->GetCount(), 1);
  EXPECT_EQ(macros->GetHead()->value->name, "DEFAULT");
  EXPECT_EQ(macros->GetHead()->value->kind, qeGbrAperture::KIND_CIRCLE);
  EXPECT_EQ(macros->GetHead()->value->dcode, 0);
  EXPECT_EQ(manager.GetApertures(7), nullptr);

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  manager.Write(out);
  const auto bytes = Contents(out);
  qeArchiveString in;
  LoadInto(in, bytes, QE_VERSION_DOUBLES);
  qeMgrLayer read;
  read.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  const auto* apertures = read.GetApertures(0x40000001);
  ASSERT_NE(apertures, nullptr);
  // Three calls to AddAperture, one of them with null, leave two entries. The list keeps the order
  // of adding: code 10 at the head, 11 at the tail.
  ASSERT_EQ(apertures->GetCount(), 2);
  EXPECT_EQ(apertures->GetHead()->value->dcode, 10);
  EXPECT_EQ(apertures->GetHead()->value->sizeX, 0.5);
  EXPECT_EQ(apertures->GetTail()->value->kind, qeGbrAperture::KIND_RECTANGLE);
  EXPECT_EQ(read.GetApertureMacros(0x40000001)->GetHead()->value->name, "DEFAULT");
}

TEST(LayerManager, LayerTextsAndEmptyApertureEntries) {
  // The four parts must come in this order: layers, texts, apertures, macros. Each starts with its
  // count of entries, so a part without content still needs its zero.
  Bytes b;
  b.i32(0);                                   // no layers
  b.i32(1).u32(3).str("from top.gbr");        // texts
  b.i32(2).u32(3).i32(2).u32(0).u32(0);       // apertures: two empty entries
  b.u32(4).i32(0);                            // and a layer without a list
  b.i32(0);                                   // no macros
  qeArchiveString in;
  LoadInto(in, b.data, QE_VERSION_DOUBLES);
  qeMgrLayer read;
  read.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  ASSERT_NE(read.GetLayerTexts(), nullptr);
  EXPECT_EQ(read.GetLayerTexts()->Lookup(3), "from top.gbr");
  ASSERT_NE(read.GetApertures(3), nullptr);
  // Unlike AddAperture, which drops null, reading keeps empty entries in the list. Code that walks
  // a list after a load must allow for null values.
  EXPECT_EQ(read.GetApertures(3)->GetCount(), 2);
  EXPECT_EQ(read.GetApertures(3)->GetHead()->value, nullptr);
  // A list of length zero is read as no list, so layer 4 looks the same as a layer that never had
  // apertures.
  EXPECT_EQ(read.GetApertures(4), nullptr);
  EXPECT_EQ(read.GetApertureMacros(3), nullptr);
}

TEST(LayerManager, LayerCountLargerThanTheRecordFailsTheArchive) {
  qeArchiveString in;
  // The count claims 1,073,741,824 layers while only 4 bytes follow it. The read must fail on that
  // and leave the manager without layers.
  LoadInto(in, Bytes().i32(1 << 30).u32(1).data, QE_VERSION_DOUBLES);
  qeMgrLayer read;
  read.Read(in);
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(read.GetLayerCount(), 0);
}
