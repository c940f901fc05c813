// Layer names to layer ids, and the layers the records make.
#include <gtest/gtest.h>

#include <memory>

#include "formats/boardstation/qePcbParserMBS.h"
#include "mbs_support.h"
#include "model/qeInstPad.h"
#include "model/qeLibPad.h"

using namespace qeLibrary;

namespace {

// The number is the key under which GetLayerIdByNumber later reports the bound layer id.
stXRF_MBS Xref(int32_t number, const char* name) {
  stXRF_MBS x;
  x.number = number;
  x.name = name;
  return x;
}

// One reader serves all rows, so layers registered by an earlier row are still there for later
// ones. The sided pair found after the second and third rows may therefore be the one the first
// row made.
TEST(MbsLayers, ResolveLayerNameInBothModes) {
  qePcbParserMBS r{qeTest::NoFolder()};
  struct stCase {
    const char* name;
    int mode;
    uint32_t id;
    uint32_t registeredTop;  // 0: nothing sided registered
  } cases[] = {
      {"SILKSCREEN", 0, 0x10002001, 0x10002001},
      {"SILKSCREEN", 1, 0x10002000, 0x10002001},
      {"SILKSCREEN_2", 0, 0x10002FFE, 0x10002001},
      {"BOARD_OUTLINE", 0, 0x10001000, 0},
      {"BOARD_OUTLINE", 1, 0x10001000, 0},
      {"PAD", 1, 0x13037000, 0},
      {"POWER_3", 0, 0x10009003, 0},
      {"SIGNAL_2", 0, 2, 0},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(r.ResolveLayerName(c.name, c.mode), c.id);
    if (c.registeredTop != 0) {
      EXPECT_NE(r.Layers().FindLayer(c.registeredTop), nullptr);
      // The sides of a layer class sit at offsets 1 and 4094, hence the step of 0xFFD: 0x10002001
      // + 0xFFD = 0x10002FFE, the id of SILKSCREEN_2. Resolving one side must register both.
      EXPECT_NE(r.Layers().FindLayer(c.registeredTop + 0xFFD), nullptr);
    }
  }
  EXPECT_EQ(std::string(r.Layers().GetLayerName(0x10002FFE)), "SILKSCREEN_2");
  EXPECT_NE(r.Layers().FindLayer(0x10001000), nullptr);
}

TEST(MbsLayers, UnknownNameMakesOneUserLayer) {
  qePcbParserMBS r{qeTest::NoFolder()};
  EXPECT_EQ(r.ResolveLayerName("MY_NOTES", 0), 0x11000001u);
  EXPECT_EQ(r.ResolveLayerName("MY_NOTES", 0), 0x11000001u);
  // New names count up from 0x11000001 whichever mode is passed, while the repeated name above
  // keeps its id.
  EXPECT_EQ(r.ResolveLayerName("OTHER", 1), 0x11000002u);
  // With an extra text, an unknown name makes no user layer.
  EXPECT_EQ(r.ResolveLayerName("THIRD", 0, "MY_NOTES"), 0u);
  // Four lookups leave two layers: the repeat and the refused name added none.
  EXPECT_EQ(r.Layers().GetLayerCount(), 2);
}

// A reader with records set by hand, to bind layers from.
struct LayerRecords {
  // BindLayer fails without a board geometry, so one is added at once. BoardAttribute relies on it
  // being geometries[0].
  LayerRecords() : reader(std::make_unique<qePcbParserMBS>(qeTest::NoFolder())) {
    stGEO_MBS board;
    board.command = 0x12030008;
    reader->GetStore().AddGeometry(board);
  }
  // Numbers the names from 1 in list order. A second call would start at 1 again and repeat
  // numbers, so pass all names in one call.
  void Xrf(std::initializer_list<const char*> names) {
    int32_t n = 0;
    for (const char* name : names) reader->GetStore().layerRefs.push_back(Xref(++n, name));
  }
  void BoardAttribute(const char* name, const char* value, uint32_t code) {
    stATTR_MBS a;
    a.name = name;
    a.value = value;
    a.code = static_cast<int32_t>(code);
    reader->GetStore().geometries[0].attributes.push_back(a);
  }
  std::unique_ptr<qePcbParserMBS> reader;
};

TEST(MbsLayers, WithoutPhysicalLayersTheFirstAndLastAreTheSides) {
  LayerRecords rec;
  rec.Xrf({"SIGNAL_1", "SIGNAL_2", "SIGNAL_3", "SIGNAL_4"});
  ASSERT_TRUE(rec.reader->BindLayer());
  qeMgrLayer& layers = rec.reader->Layers();
  EXPECT_EQ(std::string(layers.GetLayerName(1)), "SIGNAL_1");
  EXPECT_EQ(std::string(layers.GetLayerName(2)), "SIGNAL_2");
  EXPECT_EQ(std::string(layers.GetLayerName(3)), "SIGNAL_3");
  // The last conductor gets 4094 instead of its position 4, and the map below must lead from
  // record number 4 to that id.
  EXPECT_EQ(std::string(layers.GetLayerName(4094)), "SIGNAL_4");
  EXPECT_EQ(rec.reader->GetLayerIdByNumber().at(4), 4094u);
}

TEST(MbsLayers, PowerNetNamesAndNoPowerLayers) {
  {
    LayerRecords rec;
    rec.Xrf({"SIGNAL_1", "POWER_1", "POWER_2", "POWER_3", "SIGNAL_2"});
    rec.BoardAttribute("POWER_NET_NAMES", "(gnd, vcc)", 0x0203210F);
    ASSERT_TRUE(rec.reader->BindLayer());
    qeMgrLayer& layers = rec.reader->Layers();
    // The names in the list go to the power layers in order and in capitals: "gnd" to layer 2,
    // "vcc" to layer 3. POWER_3 on layer 4 finds the list used up, so its net name is empty, yet
    // it is still a negative plane.
    EXPECT_EQ(std::string(layers.FindLayer(2)->GetAttribute("POWERNETNAME")), "GND");
    EXPECT_EQ(std::string(layers.FindLayer(3)->GetAttribute("POWERNETNAME")), "VCC");
    EXPECT_TRUE(layers.FindLayer(4)->IsPlane());
    EXPECT_EQ(std::string(layers.FindLayer(4)->GetAttribute("POWERNETNAME")), "");
    EXPECT_FALSE(layers.FindLayer(4)->IsPositive());
  }
  {
    LayerRecords rec;
    rec.Xrf({"SIGNAL_1", "POWER_1", "SIGNAL_2"});
    // The name "X" and code 0 carry no meaning here; the value no_power_layers is what has to be
    // recognised. It suppresses the net name, although the list offers one, and leaves the layer a
    // plane.
    rec.BoardAttribute("X", "no_power_layers", 0);
    rec.BoardAttribute("POWER_NET_NAMES", "(gnd)", 0x0203210F);
    ASSERT_TRUE(rec.reader->BindLayer());
    qePcbLayer* plane = rec.reader->Layers().FindLayer(2);
    ASSERT_NE(plane, nullptr);
    EXPECT_TRUE(plane->IsPlane());
    EXPECT_EQ(std::string(plane->GetAttribute("POWERNETNAME")), "");
  }
}

TEST(MbsLayers, NoBoardGeometryMakesNoLayer) {
  qePcbParserMBS r{qeTest::NoFolder()};
  r.GetStore().layerRefs.push_back(Xref(1, "SIGNAL_1"));
  EXPECT_FALSE(r.BindLayer());
  EXPECT_EQ(r.Layers().GetLayerCount(), 0);
}

TEST(MbsPadInstance, PadSitsAtTheItemsOriginOnTheLayer) {
  // A null item gives a null instance, so callers have to check the result.
  EXPECT_EQ(qePcbParserMBS::CreatePadInstance(nullptr, 1), nullptr);
  qeLibPad item;
  item.SetName("C60");
  // The caller owns the instance, while the instance points back to the item. The item is declared
  // first and so outlives it.
  std::unique_ptr<qeInstPad> pad(qePcbParserMBS::CreatePadInstance(&item, 0x10002001));
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetLibItem(), &item);
  EXPECT_EQ(std::string(pad->GetGeometryName()), "C60");
  EXPECT_EQ(std::string(pad->GetLinkName()), "C60");
  EXPECT_EQ(pad->GetLayer(), 0x10002001);
  EXPECT_EQ(pad->GetOrigin().x, 0.0);
}

}  // namespace
