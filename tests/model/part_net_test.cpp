// Parts, nets and their managers: records, lookups and the ground and power
// net rules.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/qeMgrPart.h"
#include "model_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Components as lists of pins; a pin is its net name, or nothing for an
// empty slot.
class PinTable : public qeBoardPinView {
 public:
  using Pin = std::optional<std::string>;
  // A pin given as an empty string stays a pin with an empty net name, while nothing stays an
  // empty slot, so the two remain distinct in the table.
  void Add(const std::vector<Pin>& pins) {
    std::vector<std::optional<qeString>> names;
    for (const Pin& pin : pins) names.push_back(pin ? std::optional<qeString>(pin->c_str()) : std::nullopt);
    comps_.push_back(std::move(names));
  }
  // count two-pin parts between two nets
  void AddTwoPin(const std::string& a, const std::string& b, int count = 1) {
    // Each round adds a separate component, so count parts also put count pins on each of the two
    // nets.
    for (int i = 0; i < count; ++i) Add({a, b});
  }
  // one component with count pins on the net
  void AddPins(const std::string& net, int count) { Add(std::vector<Pin>(count, net)); }

  int32_t GetComponentCount() const override { return static_cast<int32_t>(comps_.size()); }
  int32_t GetPinCount(int32_t c) const override { return static_cast<int32_t>(comps_[c].size()); }
  bool HasPin(int32_t c, int32_t p) const override { return comps_[c][p].has_value(); }
  // The optional is dereferenced unchecked, so HasPin must be true for the slot before its name is
  // asked for.
  const qeString& GetPinNetName(int32_t c, int32_t p) const override { return *comps_[c][p]; }

 private:
  // The outer index is the component, the inner one the pin slot; empty slots keep their place and
  // are included in GetPinCount.
  std::vector<std::vector<std::optional<qeString>>> comps_;
};

// The tests hand the new net to a manager through AddNet and do not delete it themselves; a net
// taken back with RemoveNet is theirs to delete.
qeCadNet* NewNet(const char* name) {
  auto* net = new qeCadNet();
  net->SetNetName(name);
  return net;
}

// Keeps the order of the list, so comparing the result with a vector checks the order as well as
// the members.
std::vector<std::string> Names(const qeContainerLinear<qeCadNet*>& list) {
  std::vector<std::string> names;
  for (auto it = list.GetIterator(); it.GetNode() != nullptr; it++)
    names.push_back(it.GetNode()->value->GetNetName().GetText());
  return names;
}

qeCadPart* SamplePart() {
  auto* part = new qeCadPart();
  part->SetName("R0603");
  part->SetTypeText("U");
  part->SetDescription("resistor");
  part->SetGeometry(0, "RES0603");
  // Key 1 is left out on purpose of the round trip: the reader must bring back the keys 0 and 2,
  // not the positions 0 and 1.
  part->SetGeometry(2, "RES0603_ALT");
  part->SetNumberText(7, "seven");
  part->GetList(qeCadPart::kPinNameList).Add("1");
  part->GetList(qeCadPart::kPinNameList).Add("2");
  part->GetList(3).Add("last");
  return part;
}

}  // namespace

TEST(PartRecord, RoundTripsAtTheCurrentVersion) {
  std::unique_ptr<qeCadPart> part(SamplePart());
  part->GetAttributes().SetProperty("P", "v");
  qeArchiveString out;
  // The writer's version and the one given to LoadInto must agree, or the record would be read by
  // another layout than it was written in.
  out.SetVersion(QE_VERSION_DOUBLES);
  part->Write(out);
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeCadPart read;
  read.Read(in);
  // Nothing left over means the reader consumed as many bytes as the writer produced; a field
  // missing on one side would show here.
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(read.GetName(), "R0603");
  EXPECT_EQ(read.GetTypeText(), "U");
  EXPECT_EQ(read.GetDescription(), "resistor");
  auto geometry = read.GetGeometryIterator();
  // The key is asked for before GetNext, because GetNext returns the current value and moves on to
  // the next entry.
  EXPECT_EQ(geometry.GetKey(), 0u);
  EXPECT_EQ(geometry.GetNext(), "RES0603");
  EXPECT_EQ(geometry.GetKey(), 2u);
  EXPECT_EQ(geometry.GetNext(), "RES0603_ALT");
  EXPECT_EQ(read.GetNumberTextIterator().GetNext(), "seven");
  ASSERT_EQ(read.GetList(qeCadPart::kPinNameList).GetCount(), 2);
  EXPECT_EQ(read.GetList(qeCadPart::kPinNameList).GetAt(1), "2");
  EXPECT_EQ(read.GetList(3).GetAt(0), "last");
  EXPECT_EQ(read.GetList(0).GetCount(), 0);
  EXPECT_EQ(read.GetAttributeValue("P"), "v");

  // The copy leaves the attributes behind.
  std::unique_ptr<qeCadPart> clone(read.Clone());
  EXPECT_EQ(clone->GetName(), "R0603");
  EXPECT_EQ(clone->GetList(qeCadPart::kPinNameList).GetCount(), 2);
  EXPECT_EQ(clone->GetAttributeValue("P"), "");
}

TEST(PartRecord, LegacyLeadingTextNamesAPartWithoutName) {
  // With an empty name the part takes LEADING; with KEPT the leading text is read past and the
  // name stands.
  for (const char* name : {"", "KEPT"}) {
    SCOPED_TRACE(name);
    Bytes b;
    b.i32(0).i32(0).u32(0).f32(0).f32(0).f32(0).f32(0).u32(0);  // legacy base
    b.str("LEADING").str(name).str("").str("");                  // texts
    b.i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);                 // maps, lists
    qeArchiveString in;
    LoadInto(in, b.data, 20180916);
    qeCadPart read;
    read.Read(in);
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetName(), *name ? name : "LEADING");
  }
}

TEST(PartRecord, BoundingBoxUpdateOnlyReports) {
  // The capture has to exist before the call so that it receives the report.
  MsgCapture capture;
  qeCadPart part;
  part.XUpdateBoundBox();
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].message, "Function Not Implemented qeCadPart::XUpdateBoundBox()");
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_WARNING);
}

TEST(NetRecord, RoundTripsAndClonesNameTypeAndPower) {
  qeCadNet net;
  net.SetNetName("GND");
  net.SetNetType("SIGNAL");
  net.SetPower(true);
  net.GetTextMap().SetAt("k", "v");
  for (uint32_t version : {20180916u, QE_VERSION_DOUBLES}) {
    SCOPED_TRACE(version);
    qeArchiveString out;
    // The net is written in the new layout in both rounds; the older record is then made from
    // these bytes by exchanging the base.
    out.SetVersion(QE_VERSION_DOUBLES);
    net.Write(out);
    auto bytes = Contents(out);
    if (version < QE_VERSION_CURRENT_BASE) {
      // the same net as an older program wrote it: legacy base record
      Bytes legacy;
      legacy.i32(0).i32(0).u32(0).f32(0).f32(0).f32(0).f32(0).u32(0);
      // The legacy base is eight fields of 4 bytes, 32 in all, and replaces the 44 bytes of the
      // current one. The net's own fields follow unchanged, so a change in the size of the current
      // base must change the 44 here too.
      legacy.raw(bytes.data() + 44, bytes.size() - 44);  // after the current base
      bytes = legacy.data;
    }
    qeArchiveString in;
    LoadInto(in, bytes, version);
    qeCadNet read;
    read.Read(in);
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetNetName(), "GND");
    EXPECT_EQ(read.GetNetType(), "SIGNAL");
    EXPECT_TRUE(read.IsPower());
    EXPECT_EQ(read.GetTextMap().Lookup("k"), "v");
  }
  std::unique_ptr<qeCadNet> clone(net.Clone());
  EXPECT_EQ(clone->GetNetName(), "GND");
  EXPECT_EQ(clone->GetNetType(), "SIGNAL");
  EXPECT_TRUE(clone->IsPower());
  // The clone takes the name, type and power flag but leaves the text map behind.
  EXPECT_EQ(clone->GetTextMap().GetCount(), 0);
}

TEST(PartManager, NamesAreFoundInAnyCaseBeforeAndAfterArchiving) {
  qeMgrPart parts;
  parts.AddPart(SamplePart());
  // A part without a name is kept in the list and counts among the four read back, but a lookup of
  // the empty name does not return it.
  auto* unnamed = new qeCadPart();
  parts.AddPart(unnamed);
  auto* upper = new qeCadPart();
  upper->SetName("CAP");
  auto* lower = new qeCadPart();
  lower->SetName("cap");
  parts.AddPart(upper);
  parts.AddPart(lower);
  EXPECT_EQ(parts.FindPart("r0603"), parts.FindPart("R0603"));
  ASSERT_NE(parts.FindPart("R0603"), nullptr);
  // CAP and cap share one key, so the second part added takes over the lookup while the first
  // stays in the list.
  EXPECT_EQ(parts.FindPart("Cap"), lower);  // the later of equal names
  EXPECT_EQ(parts.FindPart(""), nullptr);

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  parts.Write(out);
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeMgrPart read;
  read.Read(in);
  EXPECT_EQ(in.GetRemaining(), 0);
  EXPECT_EQ(read.GetParts().GetCount(), 4);
  ASSERT_NE(read.FindPart("r0603"), nullptr);
  EXPECT_EQ(read.FindPart("R0603")->GetGeometryIterator().GetNext(), "RES0603");
  // The spelling shows which part was found: the parts are read in an order that again lets the
  // later one take the name.
  EXPECT_EQ(read.FindPart("CAP")->GetName(), "cap");
}

TEST(PartManager, PartCountLargerThanTheRecordFailsTheArchive) {
  qeArchiveString in;
  // The record claims 50 parts but holds just four more bytes, so reading must fail and leave the
  // list empty.
  LoadInto(in, Bytes().i32(50).u32(0).data, QE_VERSION_DOUBLES);
  qeMgrPart parts;
  parts.Read(in);
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(parts.GetParts().GetCount(), 0);
}

TEST(NetManager, RegistryArchiveAndRemoval) {
  qeMgrNet nets;
  nets.AddNet(NewNet("CLK"));
  // The result tells whether the net was there already: false for DATA0, which is created with the
  // type, and true for CLK, whose type is set on the existing net.
  EXPECT_FALSE(nets.SetNetType("DATA0", "BUS"));  // a new net
  EXPECT_TRUE(nets.SetNetType("CLK", "CLOCK"));
  ASSERT_NE(nets.FindNet("DATA0"), nullptr);
  EXPECT_EQ(nets.FindNet("DATA0")->GetNetType(), "BUS");
  EXPECT_EQ(nets.FindNet("clk"), nullptr);  // net names compare exactly

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  nets.Write(out);
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeMgrNet read;
  read.Read(in);
  ASSERT_EQ(read.GetNets().GetCount(), 2);
  EXPECT_EQ(read.FindNet("CLK")->GetNetType(), "CLOCK");

  EXPECT_EQ(read.RemoveNet(""), nullptr);
  EXPECT_EQ(read.RemoveNet("NONE"), nullptr);
  // RemoveNet hands the net to the caller, and the unique_ptr deletes it at the end of the test.
  std::unique_ptr<qeCadNet> removed(read.RemoveNet("CLK"));
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(read.FindNet("CLK"), nullptr);
  EXPECT_EQ(read.GetNets().GetCount(), 1);
}

// Names are exact keys: case and trailing blanks count, a string without
// buffer is not the empty name, and a later net of a name takes it over.
TEST(NetManager, NamesAreExactKeysAndALaterNetTakesTheName) {
  qeMgrNet nets;
  qeCadNet* empty = NewNet("");
  nets.AddNet(empty);
  qeCadNet* first = NewNet("A");
  nets.AddNet(first);
  qeCadNet* second = NewNet("A");
  nets.AddNet(second);
  EXPECT_EQ(nets.FindNet(qeString()), nullptr);
  EXPECT_EQ(nets.FindNet(""), empty);
  EXPECT_EQ(nets.FindNet("A"), second);
  EXPECT_EQ(nets.FindNet("a"), nullptr);
  EXPECT_EQ(nets.FindNet("A "), nullptr);

  // Removing the name's net leaves the name free, the earlier net in the list.
  std::unique_ptr<qeCadNet> removed(nets.RemoveNet("A"));
  EXPECT_EQ(removed.get(), second);
  EXPECT_EQ(nets.FindNet("A"), nullptr);
  // Three nets were added and one was removed. The lookup does not fall back to the earlier net A,
  // although it is one of the two left.
  EXPECT_EQ(nets.GetNets().GetCount(), 2);

  nets.Reset();
  EXPECT_EQ(nets.FindNet(""), nullptr);
}

TEST(NetManager, GroundNetsByName) {
  qeMgrNet nets;
  // G and SIG must not pass for ground names, while Vss must despite its lower case. The expected
  // list follows the order of adding, with DGND before AGND_1.
  for (const char* name : {"DGND", "G", "AGND_1", "Vss", "GROUND2", "SIG"}) nets.AddNet(NewNet(name));
  PinTable board;
  nets.CollectGroundNets(&board);
  EXPECT_EQ(Names(nets.GetGroundNets()),
            (std::vector<std::string>{"DGND", "AGND_1", "Vss", "GROUND2"}));
  nets.CollectGroundNets(nullptr);  // no board: nothing changes
  EXPECT_EQ(nets.GetGroundNets().GetCount(), 4);
}

TEST(NetManager, GroundNetByPinCountWhenNoNameSaysGround) {
  qeMgrNet nets;
  // B is added before A, so A cannot win the tie by having been added first.
  for (const char* name : {"B", "A", "C"}) nets.AddNet(NewNet(name));
  PinTable board;
  board.AddPins("B", 3);
  board.AddPins("A", 3);  // tie: the name first in byte order wins
  board.AddPins("C", 2);
  board.AddPins("", 9);   // pins without a net are not counted
  // This is the third pin of C, so A, B and C all tie at 3.
  board.Add({std::nullopt, "C"});
  nets.CollectGroundNets(&board);
  EXPECT_EQ(Names(nets.GetGroundNets()), (std::vector<std::string>{"A"}));
}

// The pins counted once serve both rules: the ground taken by pin count and
// the supplies tied to it.
TEST(NetManager, PowerNetsBesideAGroundTakenByPinCount) {
  qeMgrNet nets;
  for (const char* name : {"\xC3Z", "Z0", "P1", "Q"}) nets.AddNet(NewNet(name));
  PinTable board;
  board.AddPins("\xC3Z", 30);
  board.AddPins("Z0", 26);
  board.AddTwoPin("Z0", "P1", 4);
  board.AddPins("P1", 6);  // 10 pins with its four bypass parts
  // These parts also bring Z0 to 26 + 4 + 4 = 34 pins, more than the 30 of the other large net, so
  // Z0 becomes the ground by count and not by a tie.
  board.AddTwoPin("Q", "Z0", 4);  // four bypass parts but 4 pins and no supply name
  nets.UpdatePowerNetNames(&board);
  EXPECT_EQ(Names(nets.GetGroundNets()), (std::vector<std::string>{"Z0"}));
  // The net with 30 pins carries the power flag but is missing here: the list takes nets found
  // through their bypass parts.
  EXPECT_EQ(Names(nets.GetPowerNets()), (std::vector<std::string>{"P1"}));
  EXPECT_TRUE(nets.FindNet("\xC3Z")->IsPower());  // more than 24 pins
  EXPECT_FALSE(nets.FindNet("Q")->IsPower());
}

TEST(NetManager, PowerNetsFromBypassPartsAndPinCounts) {
  struct Case {
    const char* name;
    int bypasses;
    int extraPins;
    bool power;
  };
  // Each bypass part puts one pin on the net; extra pins make up the rest.
  const Case cases[] = {
      {"+3V3", 4, 5, true},     {"VDD_IO", 4, 5, true},  {"DATA0", 4, 5, false},
      {"DATA0", 4, 6, true},    {"+3V3", 3, 6, false},   {"DATA0", 0, 25, true},
      {"DATA0", 0, 24, false},
  };
  // With four bypass parts a supply name such as +3V3 is power at 4 + 5 = 9 pins, while DATA0
  // needs 4 + 6 = 10. Three bypass parts do not do even for +3V3. Without bypass parts 25 pins
  // make a net power and 24 do not.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " bypasses " + std::to_string(c.bypasses) + " pins " +
                 std::to_string(c.bypasses + c.extraPins));
    qeMgrNet nets;
    nets.AddNet(NewNet("GND"));
    nets.AddNet(NewNet(c.name));
    PinTable board;
    board.AddTwoPin("GND", c.name, c.bypasses);
    // Without this check a count of zero would add a component that has no pins.
    if (c.extraPins > 0) board.AddPins(c.name, c.extraPins);
    nets.UpdatePowerNetNames(&board);
    // Ground nets get the power flag too, even in the cases without bypass parts, where GND has no
    // pin on the board.
    EXPECT_TRUE(nets.FindNet("GND")->IsPower());
    EXPECT_EQ(nets.FindNet(c.name)->IsPower(), c.power);
    // DATA0 with 25 pins and no bypass part is power but not listed, so the flag alone does not
    // decide.
    const bool listed = c.bypasses >= 4 && c.power;
    EXPECT_EQ(Names(nets.GetPowerNets()),
              listed ? std::vector<std::string>{c.name} : std::vector<std::string>{});
    nets.UpdatePowerNetNames(&board);  // a second run lists it still once
    EXPECT_EQ(nets.GetPowerNets().GetCount(), listed ? 1 : 0);
  }
}

TEST(NetManager, BypassCountsLookAtTwoPinPartsOnly) {
  qeMgrNet nets;
  nets.AddNet(NewNet("GND"));
  nets.AddNet(NewNet("VCC"));
  PinTable board;
  board.AddTwoPin("GND", "VCC", 3);
  // If this part counted, VCC would reach four bypass parts in the first run.
  board.Add({"GND", "VCC", "VCC"});          // three pins: not a bypass part
  board.Add({"GND", std::nullopt});          // no other pin
  nets.UpdatePowerNetNames(&board);
  EXPECT_FALSE(nets.FindNet("VCC")->IsPower());
  board.AddTwoPin("VCC", "GND");             // the fourth, pins either way round
  nets.UpdatePowerNetNames(&board);
  // VCC now has 3 + 2 + 1 = 6 pins, fewer than the 10 that DATA0 needs above, so its supply name
  // matters here.
  EXPECT_TRUE(nets.FindNet("VCC")->IsPower());
}

TEST(Accessors, EmptyTextsAreEmptyStringsNotNullOnes) {
  qeCadPart part;
  qeCadNet net;
  // HasBuffer tells an empty string from one without buffer; the net lookup treats these two as
  // different keys, so accessors must not return the latter.
  EXPECT_TRUE(part.GetName().HasBuffer());
  EXPECT_TRUE(part.GetDescription().HasBuffer());
  EXPECT_TRUE(net.GetNetName().HasBuffer());
  EXPECT_TRUE(net.GetNetType().HasBuffer());
  EXPECT_TRUE(part.GetAttribute("none").HasBuffer());
  part.SetName("X");
  // The name is set first so that Reset has something to clear; it must go back to an empty string
  // that still has a buffer.
  part.Reset();
  EXPECT_TRUE(part.GetName().HasBuffer());
  EXPECT_TRUE(part.GetName().IsEmpty());
}
