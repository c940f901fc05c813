// The library manager: registration by kind and name, lookups, the standard
// pad and hole names and the manager's record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "library_fixtures.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Returns a bare heap object. A test passes it to a manager that accepts it, or wraps it in a
// unique_ptr where a refusal is possible, so that each item ends up with one owner.
template <class T>
T* Named(const char* name) {
  auto* item = new T();
  item->SetName(name);
  return item;
}

TEST(LibraryManager, LookupsIgnoreCaseButFindLibDoesNot) {
  qeMgrPcbLib library;
  auto* stack = Named<qeLibStack>("via20");
  ASSERT_TRUE(library.AddStack(stack));
  EXPECT_EQ(library.FindStack("VIA20"), stack);
  EXPECT_EQ(library.FindLib("VIA20"), nullptr);
  EXPECT_EQ(library.FindLib("via20"), stack);
  // The name exists here only as a padstack, and a lookup by kind does not see items of another
  // kind.
  EXPECT_EQ(library.FindComp("via20"), nullptr);

  // A component may share a padstack's name; a second padstack may not.
  auto* comp = Named<qeLibComp>("VIA20");
  EXPECT_TRUE(library.Add(comp));
  // A refused item stays with the caller, so the twin is kept in a unique_ptr and only lent to
  // Add.
  std::unique_ptr<qeLibStack> twin(Named<qeLibStack>("Via20"));
  EXPECT_FALSE(library.Add(twin.get()));
  EXPECT_FALSE(library.Add(nullptr));
  // The padstack and the component; the refused twin and the null must leave no entry behind.
  EXPECT_EQ(library.GetItems().GetCount(), 2);
  EXPECT_EQ(library.GetComps().GetCount(), 1);
}

// Names match in any case of the ASCII letters only, by every byte however
// long; a second item of a name held in another case is refused.
TEST(LibraryManager, NamesFoldAsciiOnly) {
  // 92 bytes: 90 letters P, then "ad". The last case asks for 91 letters p and "AD", so it first
  // differs at index 90, and a comparison that stopped early would wrongly match.
  const std::string longName = std::string(90, 'P') + "ad";
  // The pairs that must not match differ by 0x20, just as ASCII upper and lower case do: 0x89 and
  // 0xA9 in the accented letter, 0x5B and 0x7B in the brackets. Folding by flipping that bit
  // without checking for a letter would join them.
  const struct {
    std::string stored, asked;
    bool found;
  } cases[] = {
      {"Pad_1", "pAD_1", true},
      {"\xC3\x89pad", "\xC3\xA9PAD", false},
      {"[pad]", "{PAD}", false},
      {longName, std::string(90, 'p') + "AD", true},
      {longName, std::string(91, 'p') + "AD", false},
  };
  for (const auto& c : cases) {
    qeMgrPcbLib library;
    auto* pad = Named<qeLibPad>(c.stored.c_str());
    ASSERT_TRUE(library.AddPad(pad));
    EXPECT_EQ(library.FindPad(c.asked.c_str()), c.found ? pad : nullptr) << c.stored << " / " << c.asked;
    // Adding has to agree with the lookup: a name that was found is refused and the twin is freed
    // here, while a name that was not found is accepted and must be released, or it would be
    // deleted twice.
    std::unique_ptr<qeLibPad> twin(Named<qeLibPad>(c.asked.c_str()));
    EXPECT_EQ(library.AddPad(twin.get()), !c.found) << c.stored;
    if (!c.found) twin.release();  // the library holds it
  }
}

TEST(LibraryManager, StandardHoleNames) {
  // The name gives the width, then the height only if it differs, then the unit, and "_np" when
  // unplated: 0.8 by 1.2 plated in MM becomes "Hole 0.800000 1.200000 MM". An unsupported unit or
  // a zero width yields no hole.
  const struct {
    bool plated;
    int32_t unit;
    double w;
    double h;
    const char* name;  // null: no hole
  } cases[] = {
      {false, QE_UNIT_MIL, 1, 1, "Hole 1.000000 Mil_np"},
      {true, QE_UNIT_MIL, 1, 1, "Hole 1.000000 Mil"},
      {true, QE_UNIT_MM, 0.8, 1.2, "Hole 0.800000 1.200000 MM"},
      {true, QE_UNIT_INCH, 0.04, 0.04, "Hole 0.040000 Inch"},
      {true, QE_UNIT_MICRON, 1, 1, nullptr},
      {true, QE_UNIT_MIL, 0, 1, nullptr},
  };
  for (const auto& c : cases) {
    qeMgrPcbLib library;
    qeLibHole* hole = library.FindOrCreateStandardHole(c.plated, KIND_PADS, c.unit, c.w, c.h, 3, 0);
    if (c.name == nullptr) {
      EXPECT_EQ(hole, nullptr);
      continue;
    }
    ASSERT_NE(hole, nullptr) << c.name;
    EXPECT_EQ(hole->GetName(), c.name);
    EXPECT_EQ(hole->GetPlatingCode(), c.plated ? qeLibHole::PLATED : qeLibHole::NOT_PLATED);
    EXPECT_EQ(hole->kind, std::fabs(c.w - c.h) < 1e-9 ? QE_SHAPE_CIRCLE : QE_SHAPE_OBLONG);
    EXPECT_DOUBLE_EQ(hole->position.x, 3);  // the offset is kept, not named
    // Asking again with the same values must find the first hole, not create a second one.
    EXPECT_EQ(library.FindOrCreateStandardHole(c.plated, KIND_PADS, c.unit, c.w, c.h, 3, 0), hole);
    EXPECT_EQ(library.GetHoles().GetCount(), 1);
  }
}

TEST(LibraryManager, FormatHoleNameMarksOnlyUnplatedHoles) {
  // Of the plating codes here only 4 adds "_np". One nonzero offset writes both, so 0.5 and 0 give
  // "0.500000 0.000000". In the last row the height and offset are off by 0.000001, which would
  // show at six decimals, yet they count as equal and zero.
  const struct {
    int32_t plating;
    double w, h, ox, oy;
    const char* name;
  } cases[] = {
      {4, 10, 10, 0, 0, "Hole 10.000000_np"},
      {2, 10, 10, 0, 0, "Hole 10.000000"},
      {8, 10, 10, 0, 0, "Hole 10.000000"},
      {2, 10, 20, 0, 0, "Hole 10.000000 20.000000"},
      {4, 10, 10, 0.5, 0, "Hole 10.000000 0.500000 0.000000_np"},
      {2, 10, 10.000001, 0.000001, 0, "Hole 10.000000"},
  };
  for (const auto& c : cases) {
    qeString name;
    EXPECT_TRUE(qeMgrPcbLib::FormatHoleName(c.plating, c.w, c.h, c.ox, c.oy, name));
    EXPECT_EQ(name, c.name);
  }
}

TEST(LibraryManager, StandardPadNames) {
  // Here the offset follows the unit. An offset of 0.000001 is dropped as zero, while 0.00001 is
  // written as "0.000010 0.000000".
  const struct {
    int32_t kind;
    int32_t unit;
    double w, h, ox, oy;
    const char* name;  // null: no pad
  } cases[] = {
      {QE_SHAPE_RECT, QE_UNIT_MM, 0.5, 0.3, 0, 0, "Rect 0.500000 0.300000 MM"},
      {QE_SHAPE_CIRCLE, QE_UNIT_MIL, 20, 20, 0.000001, 0, "Circle 20.000000 Mil"},
      {QE_SHAPE_CIRCLE, QE_UNIT_MIL, 20, 20, 0.00001, 0, "Circle 20.000000 Mil 0.000010 0.000000"},
      {QE_SHAPE_OBLONG, QE_UNIT_BASIC, 2, 1, 0, 0, "Oblong 2.000000 1.000000 BAS"},
      {QE_SHAPE_RING, QE_UNIT_CENTI, 2, 1, 0, 0, "Donut 2.000000 1.000000 CM"},
      {QE_SHAPE_HEXAGON, QE_UNIT_MIL, 2, 2, 0, 0, nullptr},
      {QE_SHAPE_CIRCLE, QE_UNIT_TMIL, 2, 2, 0, 0, nullptr},
  };
  for (const auto& c : cases) {
    qeMgrPcbLib library;
    qeLibPad* pad = library.FindOrCreateStandardPad(c.kind, c.unit, KIND_PADS, c.w, c.h, c.ox, c.oy);
    if (c.name == nullptr) {
      EXPECT_EQ(pad, nullptr);
      continue;
    }
    ASSERT_NE(pad, nullptr) << c.name;
    EXPECT_EQ(pad->GetName(), c.name);
    // The pad comes back ready for use, with its shape added and its bounding box computed,
    // without a further call.
    ASSERT_EQ(pad->GetShapes().GetCount(), 1);
    EXPECT_EQ(pad->GetShapes().GetAt(0)->kind, c.kind);
    EXPECT_NEAR(pad->GetWidth(), c.w, 1e-12);
    EXPECT_FALSE(pad->GetBoundBox().IsEmpty());
    EXPECT_EQ(library.FindOrCreateStandardPad(c.kind, c.unit, KIND_PADS, c.w, c.h, c.ox, c.oy), pad);
  }
}

TEST(LibraryManager, RecordKeepsEveryKindAndIndexesTheLaterTwin) {
  qeMgrPcbLib library;
  library.AddComp(Named<qeLibComp>("SO8"));
  library.AddStack(Named<qeLibStack>("VIA20"));
  library.FindOrCreateStandardPad(QE_SHAPE_CIRCLE, QE_UNIT_MIL, KIND_PADS, 20, 20, 0, 0);
  library.FindOrCreateStandardHole(false, KIND_PADS, QE_UNIT_MIL, 8, 8, 0, 0);

  qeArchiveString out;
  out.SetVersion(VERSION_NOW);
  library.Write(out);
  // A second padstack of the same name, as an archive may hold one.
  qeLibStack twin;
  // The twin is written to its own archive because AddStack would refuse a name that differs only
  // in case. Its flags of 7 tell it apart from the first padstack later.
  twin.SetName("via20");
  twin.SetKindFlags(7);
  qeArchiveString extra;
  extra.SetVersion(VERSION_NOW);
  WriteOptionalObject(extra, &twin);
  std::vector<uint8_t> bytes = Contents(out);
  const auto* e = reinterpret_cast<const uint8_t*>(extra.GetData());
  bytes.insert(bytes.end(), e, e + extra.GetLength());
  // The record starts with its item count as four bytes. The library wrote 4 items, so the count
  // is raised to 5 to make the reader take in the appended twin.
  const int32_t five = 5;
  std::memcpy(bytes.data(), &five, 4);

  qeArchiveString in;
  LoadInto(in, bytes, VERSION_NOW);
  qeMgrPcbLib* back = nullptr;
  qeArchiveString present;
  present.SetVersion(VERSION_NOW);
  // ReadObject expects a nonzero presence word before the record, which Write does not put there
  // itself.
  present << uint32_t{1};
  std::vector<uint8_t> withPresence = Contents(present);
  withPresence.insert(withPresence.end(), bytes.begin(), bytes.end());
  LoadInto(in, withPresence, VERSION_NOW);
  qeMgrPcbLib::ReadObject(in, back);
  std::unique_ptr<qeMgrPcbLib> owned(back);
  ASSERT_NE(back, nullptr);
  ASSERT_FALSE(in.HasFailed());
  EXPECT_EQ(back->GetItems().GetCount(), 5);
  EXPECT_EQ(back->GetStacks().GetCount(), 2);
  ASSERT_NE(back->FindStack("VIA20"), nullptr);
  // Both padstacks are kept, but the name leads to the one read last.
  EXPECT_EQ(back->FindStack("VIA20")->GetKindFlags(), 7u);
  ASSERT_NE(back->FindComp("so8"), nullptr);
  ASSERT_NE(back->FindPad("Circle 20.000000 Mil"), nullptr);
  EXPECT_EQ(back->FindPad("Circle 20.000000 Mil")->GetShapes().GetCount(), 1);
  ASSERT_NE(back->FindHole("HOLE 8.000000 MIL_NP"), nullptr);
  EXPECT_EQ(back->FindHole("Hole 8.000000 Mil_np")->GetPlatingCode(), qeLibHole::NOT_PLATED);
}

TEST(LibraryManager, LinkAllResolvesPadstacksAndNormalisesAngles) {
  // SetConductorLayers is not called, so the board's layer manager is null while LinkAll runs.
  TestBoard board;
  qeLibPad* pad = board.library->FindOrCreateStandardPad(QE_SHAPE_CIRCLE, QE_UNIT_MIL, KIND_PADS,
                                                         10, 10, 0, 0);
  auto* stack = Named<qeLibStack>("S");
  auto* instance = new qeInstPad();
  // The instance knows its pad by name alone; adding the stack to the library does not resolve it,
  // only LinkAll does.
  instance->SetGeometryName(pad->GetName());
  instance->SetLayer(1);
  instance->SetAngle(-90);
  stack->AddPad(instance);
  board.library->AddStack(stack);
  EXPECT_EQ(instance->GetLibItem(), nullptr);
  board.library->LinkAll(&board);
  EXPECT_EQ(instance->GetLibItem(), pad);
  // The width comes from the 10 mil pad, so the stack's bounds must reflect the pad once it is
  // linked.
  EXPECT_NEAR(stack->GetBoundBox().GetWidth(), 10, 1e-9);
  // Angles are brought into range by a pass of their own: -90 plus 360 gives 270.
  board.library->NormalizeAngles();
  EXPECT_DOUBLE_EQ(instance->GetAngle(), 270);
}

}  // namespace
