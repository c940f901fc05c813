// The base record of every design object, in its current and legacy forms.
#include <gtest/gtest.h>

#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

using Via = Probe<QE_TYPE_INSTVIA>;

// Puts one entry into the attributes and two into the properties. The lengths of these texts are
// part of the byte count in the round-trip test, so a change here must be carried over there.
void FillAttributes(qeCadAttr& attr) {
  attr.SetAttribute("POWERNETNAME", "VCC");
  attr.SetProperty("VALUE", "10k");
  attr.SetProperty("TOL", "1%");
}

// The attribute record: attributes map, then properties map.
Bytes& AttributeRecord(Bytes& b, const std::vector<std::pair<std::string, std::string>>& attributes,
                       const std::vector<std::pair<std::string, std::string>>& properties) {
  // A map is its entry count followed by key and value, each text led by a 16-bit length. An empty
  // map is thus four zero bytes.
  b.i32(static_cast<int32_t>(attributes.size()));
  for (const auto& [k, v] : attributes) b.str(k).str(v);
  b.i32(static_cast<int32_t>(properties.size()));
  for (const auto& [k, v] : properties) b.str(k).str(v);
  return b;
}

}  // namespace

TEST(ObjectBase, CurrentRecordRoundTripsAndLinksOwner) {
  Via written;
  written.SetFlags(0x81);
  // The fraction on top of 1e6 is too fine for a float, so an exact match after reading proves
  // that doubles were stored.
  written.SetBoundBox(qeRect(0.1, -2.5, 1e6 + 0.123456789, 7.0));
  written.SetLayer(4094);
  written.value = 42;
  FillAttributes(written.GetAttributes());

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  written.Write(out);
  // flags, four doubles, two one-entry... maps, layer id, value
  const auto bytes = Contents(out);
  // The parts are 4 + 32 + 23 + 25 + 4 + 4 = 92 bytes; 23 is the attributes map and 25 the
  // properties map.
  ASSERT_EQ(bytes.size(), 4u + 32u + (4 + 2 + 12 + 2 + 3) + (4 + 2 + 5 + 2 + 3 + 2 + 3 + 2 + 2) + 4u + 4u);

  // The same bytes are read at the first version with doubles and at a later one, since the layout
  // does not change between them.
  for (uint32_t version : {QE_VERSION_DOUBLES, 20250101u}) {
    SCOPED_TRACE(version);
    Via parent;
    qeArchiveString in;
    LoadInto(in, bytes, version);
    // The archive carries the owner for the next object read. Read takes it as its own owner and
    // then puts itself in its place, so that objects read after it hang below it.
    in.SetCurrentOwner(&parent);
    // Reading must use up the pending type code, which is checked to be 0 afterwards.
    in.SetPendingCode(QE_TYPE_INSTVIA);
    Via read;
    read.Read(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetPendingCode(), 0u);
    EXPECT_EQ(read.GetOwner(), &parent);
    EXPECT_EQ(in.GetCurrentOwner(), &read);
    EXPECT_EQ(read.GetFlags(), 0x81u);
    EXPECT_EQ(read.GetBoundBox().x2, 1e6 + 0.123456789);
    EXPECT_EQ(read.GetBoundBox().y1, -2.5);
    EXPECT_EQ(read.GetLayer(), 4094);
    EXPECT_EQ(read.value, 42);
    EXPECT_EQ(read.GetAttribute("POWERNETNAME"), "VCC");
    EXPECT_EQ(read.GetAttributeValue("VALUE"), "10k");
    EXPECT_EQ(read.GetAttributeValue("TOL"), "1%");
    EXPECT_EQ(in.GetRemaining(), 0);
  }
}

// Archives of each version gate, laid out as the program of that time wrote
// them, read into a fresh object.
TEST(ObjectBase, ReadsEveryVersionGate) {
  struct Case {
    uint32_t version;
    bool legacy;
    bool floats;
  };
  // The rows sit on both sides of the changes: 20180916 is the last legacy layout, 20190323 the
  // last with floats.
  const Case cases[] = {
      {0, true, true},          {1, true, true},         {2, true, true},
      {20180718, true, true},   {20180907, true, true},  {20180916, true, true},
      {20180917, false, true},  {20190201, false, true}, {20190323, false, true},
      {20190324, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Bytes b;
    if (!c.legacy) {
      // The newer layout has flags, box and then one attribute record.
      b.u32(5);
      if (c.floats)
        b.f32(1.5f).f32(2.5f).f32(3.5f).f32(4.5f);
      else
        b.f64(1.5).f64(2.5).f64(3.5).f64(4.5);
      AttributeRecord(b, {{"A", "1"}}, {{"P", "x"}});
    } else {
      // The legacy layout puts an attribute record in front from version 2 on; flags and box
      // follow from version 1 on. Version 0 has neither and starts directly with the layer id.
      if (c.version >= 2) AttributeRecord(b, {{"A", "old"}}, {{"P", "x"}});
      if (c.version >= 1) {
        b.u32(5).f32(1.5f).f32(2.5f).f32(3.5f).f32(4.5f);
        // optional record: its attribute replaces the first one's
        b.u32(1);
        AttributeRecord(b, {{"A", "1"}}, {{"Q", "y"}});
      }
    }
    b.i32(7).i32(99);  // layer id, value

    qeArchiveString in;
    LoadInto(in, b.data, c.version);
    Via read;
    read.Read(in);
    EXPECT_FALSE(in.HasFailed());
    // A gate set one version off would read too much or too little and leave the position wrong
    // here.
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.GetLayer(), 7);
    EXPECT_EQ(read.value, 99);
    // Nothing in a version 0 record sets flags or box, so they must keep the values of a fresh
    // object.
    if (c.version == 0) {
      EXPECT_EQ(read.GetFlags(), 0u);
      EXPECT_TRUE(read.GetBoundBox().IsEmpty());
      continue;
    }
    EXPECT_EQ(read.GetFlags(), 5u);
    EXPECT_EQ(read.GetBoundBox().x1, 1.5);
    EXPECT_EQ(read.GetBoundBox().y2, 4.5);
    EXPECT_EQ(read.GetAttribute("A"), "1");
    // The optional record is merged into the first one: "A" changes from "old" to "1", while "P"
    // stays and "Q" is added.
    if (c.legacy) {
      EXPECT_EQ(read.GetAttributeValue("Q"), "y");
    }
    // Version 1 has no leading attribute record, so there is no "P" to find.
    if (c.version != 1) {
      EXPECT_EQ(read.GetAttributeValue("P"), "x");
    }
  }
}

TEST(ObjectBase, LegacyRecordWithoutOptionalAttributesStopsAfterTheBox) {
  Bytes b;
  AttributeRecord(b, {}, {{"P", "x"}});
  // The closing 0 says that no optional record follows, so the next number is already the layer
  // id.
  b.u32(2).f32(0).f32(0).f32(1).f32(1).u32(0);
  b.i32(1).i32(3);
  qeArchiveString in;
  LoadInto(in, b.data, 20180916);
  Via read;
  read.Read(in);
  EXPECT_EQ(read.GetFlags(), 2u);
  EXPECT_EQ(read.GetLayer(), 1);
  EXPECT_EQ(read.value, 3);
  EXPECT_EQ(in.GetRemaining(), 0);
}

TEST(ObjectBase, AttributeCountLargerThanTheRecordFailsTheArchive) {
  Bytes b;
  // The count promises about two billion entries with no bytes behind it. The read must fail and
  // leave the map empty.
  b.u32(0).f64(0).f64(0).f64(0).f64(0).i32(0x7FFFFFF0);
  qeArchiveString in;
  LoadInto(in, b.data, QE_VERSION_DOUBLES);
  Via read;
  read.Read(in);
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(read.GetAttributes().GetAttributes().GetCount(), 0);
}

TEST(ObjectBase, FlagsOwnerAndIds) {
  Via owner, child, other;
  // Ids are handed out in order of construction; this holds because nothing is built between owner
  // and child.
  EXPECT_EQ(child.GetObjectId(), owner.GetObjectId() + 1);
  EXPECT_TRUE(child.IsPlain());
  EXPECT_FALSE(child.IsOwnerHighlighted());

  child.SetOwner(&owner);
  // Having an owner is not enough: the answer comes from the owner's flag, which is set on the
  // next line.
  EXPECT_FALSE(child.IsOwnerHighlighted());
  owner.SetFlags(qeObjCad::FLAG_HIGHLIGHTED);
  EXPECT_TRUE(child.IsOwnerHighlighted());
  EXPECT_FALSE(owner.IsPlain());

  // The probe clones through its copy constructor, so copying must give out a new id rather than
  // take over the old one.
  Via* clone = child.Clone();
  EXPECT_NE(clone->GetObjectId(), child.GetObjectId());
  delete clone;

  // Reset keeps the attributes, id and code.
  FillAttributes(child.GetAttributes());
  child.SetFlags(1);
  const uint32_t id = child.GetObjectId();
  // The child still has its owner and a flag at this point, so the checks show that Reset clears
  // both.
  child.Reset();
  EXPECT_EQ(child.GetOwner(), nullptr);
  EXPECT_EQ(child.GetFlags(), 0u);
  EXPECT_EQ(child.GetObjectId(), id);
  EXPECT_EQ(child.GetTypeCode(), QE_TYPE_INSTVIA);
  EXPECT_EQ(child.GetAttributeValue("VALUE"), "10k");
  EXPECT_EQ(child.GetAttributeValue("missing"), "");
}

TEST(ObjectBase, CollectPropertyNamesPerTypeCode) {
  qePropertyNameMap names;
  Via bare, withProps;
  bare.CollectPropertyNames(names);
  EXPECT_EQ(names.GetCount(), 0);
  withProps.GetAttributes().SetProperty("VALUE", "1");
  // An empty name must not be collected, so the count below stays at 1.
  withProps.GetAttributes().SetProperty("", "ignored");
  withProps.CollectPropertyNames(names);
  ASSERT_EQ(names.GetCount(), 1);
  // The outer map goes from type code to a map of names. An object without properties adds no
  // entry for its code.
  auto* inner = names.Lookup(QE_TYPE_INSTVIA);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetCount(), 1);
  EXPECT_TRUE(inner->Lookup("VALUE"));
  // The inner map is allocated while collecting and has to be freed by the caller.
  delete inner;
}

// Copies of a text holder are their own (a copy changed leaves the original
// as it was, an empty one assigned clears), a merge lets the other's values
// win, a record read merges into what is held and Reset empties both maps.
TEST(ObjectBase, NamedTextsCopyMergeReadAndReset) {
  qeCadAttr original;
  FillAttributes(original);
  qeCadAttr copy(original);
  copy.SetProperty("VALUE", "22k");
  EXPECT_EQ(original.GetPropertyValue("VALUE"), "10k");
  EXPECT_EQ(copy.GetPropertyValue("VALUE"), "22k");
  EXPECT_EQ(copy.GetAttribute("POWERNETNAME"), "VCC");

  qeCadAttr assigned;
  assigned = copy;
  EXPECT_EQ(assigned.GetProperties().GetCount(), 2);
  // Assigning an empty holder must replace the content, whereas merging an empty one, further
  // down, changes nothing.
  assigned = qeCadAttr();
  EXPECT_EQ(assigned.GetAttributes().GetCount(), 0);
  EXPECT_EQ(assigned.GetProperties().GetCount(), 0);
  EXPECT_EQ(assigned.GetAttributeIterator().GetNode(), nullptr);

  qeCadAttr merged;
  merged.SetProperty("TOL", "5%");
  merged.SetProperty("PART", "RES");
  merged.MergeFrom(original);
  merged.MergeFrom(qeCadAttr());
  // "TOL" is in both, so the merged-in "1%" wins over "5%"; "PART" is in the target alone and
  // stays.
  EXPECT_EQ(merged.GetPropertyValue("TOL"), "1%");
  EXPECT_EQ(merged.GetPropertyValue("PART"), "RES");
  EXPECT_EQ(merged.GetAttribute("POWERNETNAME"), "VCC");

  Bytes b;
  AttributeRecord(b, {{"POWERNETNAME", "GND"}}, {{"PACKAGE", "0603"}});
  qeArchiveString in;
  LoadInto(in, b.data, QE_VERSION_DOUBLES);
  // Reading does not clear first: "POWERNETNAME" is overwritten, "PACKAGE" is added and "PART"
  // survives.
  merged.Read(in);
  ASSERT_FALSE(in.HasFailed());
  EXPECT_EQ(merged.GetAttribute("POWERNETNAME"), "GND");
  EXPECT_EQ(merged.GetPropertyValue("PACKAGE"), "0603");
  EXPECT_EQ(merged.GetPropertyValue("PART"), "RES");

  merged.Reset();
  EXPECT_EQ(merged.GetAttribute("POWERNETNAME"), "");
  EXPECT_EQ(merged.GetProperties().GetCount(), 0);
}
