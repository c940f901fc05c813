// Schematic records: whole schematics and libraries written, read back and
// written again; old archive layouts; codes no reader knows.
#include <gtest/gtest.h>

#include <initializer_list>

#include "sch_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// The version is set before writing because it decides the layout. The string is built with an
// explicit length, since the record holds zero bytes that would end a C string early.
std::string LibBytes(const qeMgrSchLib& lib, uint32_t version = kSchVersion) {
  qeArchiveString ar;
  ar.SetVersion(version);
  lib.Write(ar);
  return std::string(ar.GetData(), static_cast<size_t>(ar.GetLength()));
}

TEST(SchRecords, SchematicOfSeveralSheetsRoundTripsByteForByte) {
  qeSchematic* source = NewSchematic(3);
  source->GetAttributes().SetAttribute("note", "kept");
  // Item 0 of the second sheet is its first instance. The flag is set so that the copy has to
  // bring back object flags too, which the checks on GetFlags and CollectFlagged rely on.
  source->GetSheets().GetAt(1)->GetItems().GetAt(0)->SetFlags(qeObjCad::FLAG_SELECTED);
  const std::string first = SchBytes(*source);

  // Starting from true proves that ReadSch reports success itself; a value left alone would fail
  // the test.
  bool failed = true;
  qeSchematic* copy = ReadSch<qeSchematic>(first, kSchVersion, &failed);
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(failed);
  EXPECT_EQ(SchBytes(*copy), first);

  // What was read is a working schematic, not just bytes.
  ASSERT_EQ(copy->GetSheets().GetCount(), 3);
  EXPECT_EQ(copy->GetDesignKind(), 0x60003);
  EXPECT_EQ(copy->texts[2], "third");
  const qeSchSheet* sheet = copy->GetSheets().GetAt(1);
  // Owners are pointers, which equal bytes cannot vouch for, so the links from sheet to schematic,
  // from shape to review and from instance to sheet are checked one by one.
  EXPECT_EQ(sheet->GetOwner(), copy);
  EXPECT_EQ(sheet->GetNumber(), 2);
  EXPECT_EQ(sheet->GetInstances().GetCount(), 2);
  EXPECT_EQ(sheet->GetSameNets().GetCount(), 2);
  EXPECT_EQ(sheet->GetShapes().GetCount(), 1);
  EXPECT_EQ(sheet->GetLabels().GetCount(), 1);
  ASSERT_EQ(sheet->GetReviews().GetCount(), 1);
  const qeSchReview* review = sheet->GetReviews().GetAt(0);
  EXPECT_EQ(review->GetComment(), "S2");
  EXPECT_EQ(review->flagState, qeGfxReview::FLAG_COMPLETE);
  EXPECT_EQ(review->GetShapes().GetAt(0)->GetOwner(), review);
  // The clone is changed by nothing that happens to the review and is deleted on its own, so it
  // must carry its own shape and a valid rectangle.
  qeSchReview* clone = review->Clone();
  EXPECT_EQ(clone->GetSubject(), "check R2");
  EXPECT_EQ(clone->GetShapes().GetCount(), 1);
  EXPECT_EQ(clone->GetBoundBox().x2, 101);
  delete clone;
  ASSERT_NE(sheet->GetFrameRect(), nullptr);
  EXPECT_EQ(sheet->GetFrameRect()->x2, 140);
  ASSERT_NE(sheet->GetOwnInstance(), nullptr);
  EXPECT_EQ(sheet->GetOwnInstance()->GetOwner(), sheet);
  EXPECT_EQ(sheet->GetInstances().GetAt(0)->GetFlags(), qeObjCad::FLAG_SELECTED);
  qeContainerVector<qeCadSch*> flagged;
  sheet->CollectFlagged(flagged);
  EXPECT_EQ(flagged.GetCount(), 1);

  // Pins are linked again on reading: the wire of MID ends on both pins.
  const qeSchSameNet* mid = sheet->FindSameNet("MID");
  ASSERT_NE(mid, nullptr);
  EXPECT_EQ(mid->CountPins(), 2);
  // Pin "2" of the first resistor is one end of MID. It must point at the net object of this copy,
  // not merely carry the same net name.
  const qeSchPin* pin = sheet->GetInstances().GetAt(0)->FindPin("2");
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->GetNet(), mid->GetNets().GetAt(0));
  EXPECT_EQ(pin->GetSheet(), sheet);
  EXPECT_EQ(pin->GetOwnerSchInst(), sheet->GetInstances().GetAt(0));
  EXPECT_EQ(mid->GetNets().GetAt(0)->GetSegments().GetAt(0)->GetSheet(), sheet);

  // The index maps an object type to the property names in use. It is looked up here without a
  // rebuild, so reading must have filled it.
  const qeContainerMap<qeString, bool>* names = copy->GetAttributeIndex().Lookup(QE_TYPE_SCHINST);
  ASSERT_NE(names, nullptr);
  EXPECT_TRUE(names->Contains("Tolerance"));
  delete source;
  delete copy;
}

// Each strict prefix of a valid record has to be reported as failed. Steps of 5 bytes make the
// cuts fall at many different places inside fields while keeping the number of reads down.
TEST(SchRecords, ACutRecordFailsTheArchiveAndLeavesAUsableSchematic) {
  qeSchematic* source = NewSchematic(2);
  const std::string bytes = SchBytes(*source);
  MsgCapture capture;
  for (size_t cut = 0; cut < bytes.size(); cut += 5) {
    bool failed = false;
    qeSchematic* sch = ReadSch<qeSchematic>(bytes.substr(0, cut), kSchVersion, &failed);
    EXPECT_TRUE(failed) << cut;
    // A short prefix, such as the empty one at cut 0, may yield no object. That is allowed as long
    // as the failure is reported.
    if (sch == nullptr) continue;
    // Whatever was read can be walked, searched and written again.
    sch->XUpdateBoundBox();
    sch->RebuildAttributeIndex();
    int32_t number = 1;
    sch->FindInstance(number, "S2_R1", "");
    qeTextMap keys;
    sch->CollectPinKeys("MID", &keys);
    for (int32_t i = 0; i < sch->GetSheets().GetCount(); ++i) {
      // A cut in the middle of the sheets can leave a null entry in the list, so code that walks a
      // partly read schematic has to test each one.
      if (sch->GetSheets().GetAt(i) == nullptr) continue;
      qeContainerVector<qeCadSch*> flagged;
      sch->GetSheets().GetAt(i)->CollectFlagged(flagged);
    }
    // The bytes are dropped on purpose: the write merely has to get through a half-filled object.
    SchBytes(*sch);
    delete sch;
  }
  delete source;
}

// Symbols 1 and 2 share the key "lib_res_1", so the key index can hold one of them. The one added
// later, id 2, is found, while both stay in the list and remain reachable by id.
TEST(SchRecords, LibraryRoundTripsAndIndexesTheLaterOfTwoEqualKeys) {
  qeMgrSchLib lib;
  lib.value = 9;
  lib.AddSymbol(NewSymbol(1, "res"));
  lib.AddSymbol(NewSymbol(2, "res"));  // same three texts
  lib.AddSymbol(NewSymbol(3, "cap"));
  const std::string bytes = LibBytes(lib);

  qeArchiveString ar;
  LoadBytes(ar, bytes);
  qeMgrSchLib copy;
  copy.Read(ar);
  EXPECT_FALSE(ar.HasFailed());
  // Equal bytes show that the symbol hidden behind the shared key was read and written as well.
  EXPECT_EQ(LibBytes(copy), bytes);
  EXPECT_EQ(copy.GetSymbols().GetCount(), 3);
  EXPECT_EQ(copy.value, 9);
  EXPECT_EQ(copy.FindByKey("lib_res_1")->libraryId, 2);
  EXPECT_EQ(copy.FindById(3)->texts[1], "cap");
  EXPECT_EQ(copy.FindById(1)->GetShapes().GetAt(0)->GetOwner(), copy.FindById(1));
}

// One version below the gate the record is exactly one byte shorter, and a symbol read from it
// gets 0 for the missing flag. The id and the pin come after the read intact, so no byte was taken
// from a neighbouring field.
TEST(SchRecords, SymbolFlagByteOnlyFromItsVersion) {
  qeSchLib* symbol = NewSymbol(4, "diode");
  const uint32_t older = QE_VERSION_SCH_SYMBOL_FLAG - 1;
  EXPECT_EQ(SchBytes(*symbol).size(), SchBytes(*symbol, older).size() + 1);
  qeSchLib* copy = ReadSch<qeSchLib>(SchBytes(*symbol, older), older);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->flagByte, 0);
  EXPECT_EQ(copy->libraryId, 4);
  EXPECT_EQ(copy->GetPins().GetCount(), 1);
  delete symbol;
  delete copy;
}

// The record of an instance "U1" (library id 7, scale 2.5, angle 45) as
// an archive of the version holds it, built field by field.
std::string InstanceBytes(uint32_t version) {
  // The field order below must match the reader exactly, since the record carries no field names.
  // The object type leads, as ReadSch expects it first.
  qeArchiveString ar;
  ar.SetVersion(version);
  ar << QE_TYPE_SCHINST;
  WriteEmptyBase(ar);
  // The two gates are strict: a version equal to the constant does not have the field yet. Hence
  // 20180725 lacks the library id and 20180726 has it; for the scale the pair is 20181120 and
  // 20181121.
  if (version > QE_VERSION_SCH_SCALE_AFTER) WriteCoords(ar, {2.5, 1});
  if (version > QE_VERSION_SCH_LIBID_AFTER) ar << int32_t{7};
  ar << uint8_t{0};
  WriteCoords(ar, {3, 4, 0, 0});
  WriteCoords(ar, {45});
  ar << int32_t{1};
  // Of the five texts the fourth is the reference designator; the others have distinct values, so
  // a reader that is off by one text would not find "U1".
  ar.WriteString("x1").WriteString("part").WriteString("sym").WriteString("U1").WriteString("x2");
  ar << int32_t{0} << int32_t{0} << int32_t{0};  // no labels, no pins, a part
  WriteCoords(ar, {0, 0, 0, 0});
  return Bytes(ar);
}

TEST(SchRecords, InstanceFieldsFollowTheirVersionGates) {
  struct Case {
    const char* name;
    uint32_t version;
    int32_t libraryId;
    double scaleX;
  };
  // Each gate is tried on both sides. A missing library id must come back as -1 and a missing
  // scale as 1.0, so that an old instance is drawn at its natural size.
  const Case cases[] = {
      {"20180725 has neither library id nor scale", 20180725, -1, 1.0},
      {"20180726 has the library id only", 20180726, 7, 1.0},
      {"20181120 still has no scale", 20181120, 7, 1.0},
      {"20181121 has both, as floats", 20181121, 7, 2.5},
      {"doubles", kSchVersion, 7, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failed = true;
    const std::string bytes = InstanceBytes(c.version);
    qeSchInst* copy = ReadSch<qeSchInst>(bytes, c.version, &failed);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(copy->libraryId, c.libraryId);
    // Exact comparison works even for the float layouts, because 2.5 is represented exactly in a
    // float.
    EXPECT_EQ(copy->scaleX, c.scaleX);
    EXPECT_EQ(copy->scaleY, 1.0);
    EXPECT_EQ(copy->refDes, "U1");
    EXPECT_EQ(copy->angle, 45);
    EXPECT_EQ(copy->mirror, 1);
    EXPECT_EQ(copy->position.x, 3);
    // From this version on, writing the copy must give the input back; for the earlier ones just
    // the values read are compared.
    if (c.version >= QE_VERSION_DOUBLES) {
      EXPECT_EQ(SchBytes(*copy, c.version), bytes);
    }
    delete copy;
  }
}

TEST(SchRecords, AnInstanceWithoutLibraryIdFindsNoSymbol) {
  qeSchematic sch;
  auto* sheet = new qeSchSheet();
  sch.AddSheet(sheet);
  sheet->AddItem(ReadSch<qeSchInst>(InstanceBytes(20180725), 20180725));
  sheet->AddItem(ReadSch<qeSchInst>(InstanceBytes(kSchVersion)));
  sheet->BuildTypedLists();
  qeMgrSchLib lib;
  // This symbol is a trap: a plain comparison of ids would match it to the old instance, whose
  // library id is -1.
  lib.AddSymbol(NewSymbol(-1, "unnamed"));  // an id of -1 is no id
  lib.AddSymbol(NewSymbol(7, "res"));
  lib.UpdateBoundBoxes();
  qeMgrPart parts;
  qeMgrNet nets;
  // Neither instance is given a symbol or updated by hand afterwards, so this call has to resolve
  // library ids to symbols and place the instances. That needs the symbol rectangles, which were
  // brought up to date just before.
  sch.SetManagers(&lib, &parts, &nets);
  const qeSchInst* old = sheet->GetInstances().GetAt(0);
  EXPECT_EQ(old->libraryId, -1);
  EXPECT_EQ(old->GetSymbol(), nullptr);
  EXPECT_TRUE(old->GetBoundBox().IsEmpty());
  const qeSchInst* current = sheet->GetInstances().GetAt(1);
  EXPECT_EQ(current->GetSymbol(), lib.FindById(7));
  EXPECT_FALSE(current->GetBoundBox().IsEmpty());
}

// The name is stored after version 20180619 and the style from 20190201 on, with the style ahead
// of the name. The three versions give a record with neither, one with the name alone and one with
// both.
TEST(SchRecords, OldLayoutsOfSegmentsAndSchematic) {
  struct Case {
    uint32_t version;
    const char* name;
    int32_t style;
  };
  for (const Case& c : {Case{20180619, "", 0}, Case{20190200, "W1", 0}, Case{20190201, "W1", 6}}) {
    SCOPED_TRACE(c.version);
    qeArchiveString ar;
    ar.SetVersion(c.version);
    ar << QE_TYPE_SCHNETSEG;
    WriteEmptyBase(ar);
    WriteCoords(ar, {1, 2, 0, 0, 3, 2, 0, 0, 0.5});
    if (c.version >= 20190201) ar << int32_t{6};
    if (c.version > 20180619) ar.WriteString("W1");
    bool failed = true;
    qeSchNetSeg* copy = ReadSch<qeSchNetSeg>(Bytes(ar), c.version, &failed);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_STREQ(copy->name, c.name);
    EXPECT_EQ(copy->style, c.style);
    EXPECT_EQ(copy->end.x, 3);
    // The end point is at x = 3 and half of the width 0.5 is added: 3 + 0.25 = 3.25.
    EXPECT_EQ(copy->GetBoundBox().GetMaxX(), 3.25);
    delete copy;
  }

  // Before the current object base the design kind leads the record.
  qeArchiveString ar;
  ar.SetVersion(20180916);
  WriteEmptyBase(ar);
  ar << int32_t{0x60005};                            // design kind
  ar.WriteString("a").WriteString("b").WriteString("c");
  ar << int32_t{0} << int32_t{0};                    // no sheets, empty index
  const std::string bytes(ar.GetData(), static_cast<size_t>(ar.GetLength()));
  bool failed = true;
  // The four bytes put in front are the object type that ReadSch expects before the record. The
  // length is given because the second byte is zero and would otherwise end the string.
  qeSchematic* sch = ReadSch<qeSchematic>(std::string("\x01\x00\x03\x01", 4) + bytes,
                                          20180916, &failed);
  ASSERT_NE(sch, nullptr);
  EXPECT_FALSE(failed);
  EXPECT_EQ(sch->GetDesignKind(), 0x60005);
  EXPECT_EQ(sch->texts[1], "b");
  delete sch;
}

TEST(SchRecords, AnItemCodeNoReaderKnowsStopsTheRead) {
  qeSchematic* sch = NewSchematic(1);
  // The sheet's own instance is an instance record too. With it in place the search below could
  // hit its type code and not that of the first item.
  sch->GetSheets().GetAt(0)->SetOwnInstance(nullptr);
  std::string bytes = SchBytes(*sch);
  // The first sheet item is the first instance: give it a board code.
  const std::string inst("\x07\x00\x03\x01", 4);
  const size_t at = bytes.find(inst);
  ASSERT_NE(at, std::string::npos);
  // Replacing four bytes by four keeps the rest of the record in place. The code is stored low
  // byte first, so 01 01 02 01 is reported as 0x01020101.
  bytes.replace(at, 4, std::string("\x01\x01\x02\x01", 4));
  MsgCapture capture;
  bool failed = false;
  qeSchematic* copy = ReadSch<qeSchematic>(bytes, kSchVersion, &failed);
  EXPECT_TRUE(failed);
  EXPECT_TRUE(capture.Contains("no reader knows the object type 0x01020101"));
  // The schematic is still handed over, for the caller to delete. The instance with the unknown
  // code and the items behind it are not in it.
  ASSERT_NE(copy, nullptr);
  for (int32_t i = 0; i < copy->GetSheets().GetCount(); ++i)
    if (copy->GetSheets().GetAt(i) != nullptr) {
      EXPECT_EQ(copy->GetSheets().GetAt(i)->GetItems().GetCount(), 0);
    }
  delete sch;
  delete copy;
}

}  // namespace
