// Typed-object records: writers, family factories, the registry, and what a
// reader does with codes it cannot read.
#include <gtest/gtest.h>

#include <cstdio>

#include "geometry/qeGfxLine.h"
#include "model/qePcbLayer.h"
#include "model_fixtures.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

using Comp = Probe<QE_TYPE_INSTCOMP>;
using Arc = Probe<QE_TYPE_NETSEGARC>;
using GbrPoly = Probe<QE_TYPE_GBRPOLYGON>;
using Conn = Probe<QE_TYPE_NETCONN>;
using Shape = GfxProbe<QE_TYPE_PCBSHAPE>;
using OddGfx = GfxProbe<0x01020106>;

// Reads four bytes in the host's byte order. The copy avoids a misaligned access, but nothing
// checks the range, so offset + 4 must not exceed the size of the buffer.
uint32_t CodeAt(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Binds the probe classes to their type codes for each test, so that the readers create probes and
// the dynamic_casts in the tests can succeed.
class TypedObject : public ::testing::Test {
 protected:
  ScopedClass<Comp> comp_{QE_TYPE_INSTCOMP};
  ScopedClass<Arc> arc_{QE_TYPE_NETSEGARC};
  ScopedClass<GbrPoly> gbr_{QE_TYPE_GBRPOLYGON};
  ScopedClass<Shape> shape_{QE_TYPE_PCBSHAPE};
};

// The list holds plain pointers, so objects made by a reader are deleted here before the list is
// emptied. Null entries are harmless to delete.
void DeleteAll(qeContainerVector<qeCadPcb*>& list) {
  for (int32_t i = 0; i < list.GetCount(); ++i) delete list.GetAt(i);
  list.RemoveAll();
}

}  // namespace

TEST_F(TypedObject, ChildrenRoundTripWithTheirClassesAndOwner) {
  Comp comp;
  comp.value = 1;
  Arc arc;
  arc.value = 2;
  Conn conn;  // kept by the connection manager, never stored
  qeContainerVector<qeCadPcb*> children;
  children.Add(&comp);
  // The connection sits between the two stored objects, so a writer that counted it or stopped at
  // it would show in the count or in the second code.
  children.Add(&conn);
  children.Add(&arc);

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  qeWriteTypedList(out, children);
  const auto bytes = Contents(out);
  // A record takes 4 + 4 + 32 + 8 + 4 + 4 = 56 bytes. With the leading count the list is 4 + 2 *
  // 56 = 116 bytes long, and the second code stands at offset 60.
  const size_t recordSize = 4 + 4 + 32 + 8 + 4 + 4;  // code, base, layer, value
  ASSERT_EQ(bytes.size(), 4 + 2 * recordSize);
  EXPECT_EQ(CodeAt(bytes, 0), 2u);  // the count equals the records written
  EXPECT_EQ(CodeAt(bytes, 4), QE_TYPE_INSTCOMP);
  EXPECT_EQ(CodeAt(bytes, 4 + recordSize), QE_TYPE_NETSEGARC);

  Comp parent;
  qeArchiveString in;
  LoadInto(in, bytes, QE_VERSION_DOUBLES);
  // The archive carries the owner that objects read from it receive. It has to be set before the
  // list is read, and the reader must leave it as it was for whatever is read next.
  in.SetCurrentOwner(&parent);
  qeContainerVector<qeCadPcb*> read;
  qeReadTypedList(in, read);
  EXPECT_FALSE(in.HasFailed());
  ASSERT_EQ(read.GetCount(), 2);
  auto* c = dynamic_cast<Comp*>(read.GetAt(0));
  auto* a = dynamic_cast<Arc*>(read.GetAt(1));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(c->value, 1);
  EXPECT_EQ(a->value, 2);
  EXPECT_EQ(c->GetOwner(), &parent);
  EXPECT_EQ(a->GetOwner(), &parent);
  EXPECT_EQ(in.GetCurrentOwner(), &parent);
  DeleteAll(read);
}

TEST_F(TypedObject, WritersFollowTheTableAndTheGerberGate) {
  Conn conn;
  GbrPoly poly;
  // The bytes field serves as a yes or no: 0 means that the writer returns false and leaves the
  // archive empty, any other value that it writes one full record.
  struct Case {
    const qeCadPcb* object;
    uint32_t version;
    size_t bytes;
  };
  const Case cases[] = {
      {&conn, QE_VERSION_DOUBLES, 0},          // outside the table
      {&poly, QE_VERSION_GERBER_AFTER, 0},     // Gerber not yet stored
      {&poly, QE_VERSION_GERBER_AFTER + 1, 1},
      {nullptr, QE_VERSION_DOUBLES, 0},
  };
  for (const Case& c : cases) {
    qeArchiveString out;
    out.SetVersion(c.version);
    EXPECT_EQ(WriteTypedObject(out, c.object), c.bytes != 0);
    // Writers always write the current form: code, base, layer, value.
    const size_t expected = c.bytes == 0 ? 0 : 4 + 4 + 32 + 8 + 4 + 4;
    EXPECT_EQ(static_cast<size_t>(out.GetLength()), expected);
  }

  // An optional object that is null is stored as a zero code of four bytes, which is why the code
  // of the connection is expected at offset 4.
  qeArchiveString out;
  WriteOptionalObject(out, nullptr);
  WriteOptionalObject(out, &conn);  // any code, written as it is
  const auto bytes = Contents(out);
  EXPECT_EQ(CodeAt(bytes, 0), 0u);
  EXPECT_EQ(CodeAt(bytes, 4), QE_TYPE_NETCONN);
}

TEST_F(TypedObject, CodesThatCannotBeReadStopTheRead) {
  struct Case {
    const char* name;
    uint32_t code;
    uint32_t version;
  };
  const Case cases[] = {
      {"code outside the table", 0x01020999, QE_VERSION_DOUBLES},
      {"family base", QE_TYPE_PCBINST, QE_VERSION_DOUBLES},
      {"connection", QE_TYPE_NETCONN, QE_VERSION_DOUBLES},
      {"schematic code", QE_TYPE_SCHPIN, QE_VERSION_DOUBLES},
      {"Gerber code too early", QE_TYPE_GBRPOLYGON, QE_VERSION_GERBER_AFTER},
      {"table code without class", QE_TYPE_LIBPAD, QE_VERSION_DOUBLES},
  };
  // Library pads have a class in the model; take it away while this runs.
  struct NoClass {
    // This member must stay declared before the next one, whose initializer reads it; members are
    // initialized in the order of their declaration.
    uint32_t code;
    // Registering returns the class that was there before. The destructor puts it back, also when
    // a failed ASSERT leaves the test early, so later tests still find the pad class.
    qeTypedClass before = qeRegisterTypedClass(code, qeTypedClass());
    ~NoClass() { qeRegisterTypedClass(code, before); }
  } noPadClass{QE_TYPE_LIBPAD};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Comp good;
    qeArchiveString out;
    out.SetVersion(c.version);
    // The count says three, but two records follow: one with the unreadable code and one that is
    // good. The length of the first is unknown to the reader, so it cannot find the start of the
    // second and has to stop.
    out << int32_t{3} << c.code;
    good.Write(out);  // stands for the record nobody can read
    out << QE_TYPE_INSTCOMP;
    good.Write(out);

    MsgCapture capture;
    qeArchiveString in;
    LoadInto(in, Contents(out), c.version);
    qeContainerVector<qeCadPcb*> read;
    qeReadTypedList(in, read);
    EXPECT_TRUE(in.HasFailed());
    // The list still gets its announced length, with null in every slot. The good second record is
    // not picked up, so callers must check HasFailed and expect null entries.
    ASSERT_EQ(read.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(read.GetAt(i), nullptr);
    // One report is made for the whole list, not one for each of the three entries.
    ASSERT_EQ(capture.count(), 1u);
    // The report names the type that stopped the read and the object.
    char type[16];
    // The format gives ten characters, such as 0x01020999, and a terminator, which fits the 16
    // bytes.
    std::snprintf(type, sizeof type, "0x%08X", c.code);
    EXPECT_NE(capture.reports()[0].message.find(std::string("no reader knows the object type ") + type),
              std::string::npos)
        << capture.reports()[0].message;
    // The mask keeps the severity bits of the level, so the other bits may hold anything.
    EXPECT_EQ(capture.reports()[0].level & 0xFF0000u, QE_LEVEL_ERROR);
    // Entries are counted from 1 in the failure record, so this is the first one.
    EXPECT_EQ(in.GetFailedRecord(), "object 1");
  }
}

TEST_F(TypedObject, GerberRecordsReadAfterTheirGate) {
  GbrPoly poly;
  poly.value = 5;
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  ASSERT_TRUE(WriteTypedObject(out, &poly));
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  // With a null slot the reader allocates the object, and the caller has to delete it.
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  auto* read = dynamic_cast<GbrPoly*>(slot);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->value, 5);
  delete slot;
}

TEST_F(TypedObject, SlotIsReusedOnlyForItsOwnClass) {
  Arc arc;
  arc.value = 9;
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  WriteTypedObject(out, &arc);
  const auto bytes = Contents(out);

  // An object of the code's class is reset and read in place.
  auto* same = new Arc();
  qeCadPcb* slot = same;
  qeArchiveString in;
  LoadInto(in, bytes, QE_VERSION_DOUBLES);
  ReadTypedObject(in, slot);
  // The address is unchanged and the reset count is 1, so the object was cleared once and then
  // filled, which keeps other pointers to it valid.
  EXPECT_EQ(slot, same);
  EXPECT_EQ(same->resets, 1);
  EXPECT_EQ(same->value, 9);
  delete slot;

  // An object of another class is replaced, never read as the wrong class.
  slot = new Comp();
  qeArchiveString again;
  LoadInto(again, bytes, QE_VERSION_DOUBLES);
  ReadTypedObject(again, slot);
  auto* replaced = dynamic_cast<Arc*>(slot);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->value, 9);
  EXPECT_FALSE(again.HasFailed());
  delete slot;
}

TEST_F(TypedObject, ZeroCodeLeavesTheSlotAndReadsAFreshCodeNext) {
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  out << uint32_t{0};
  Arc arc;
  WriteTypedObject(out, &arc);
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeCadPcb* slot = nullptr;
  ReadTypedObject(in, slot);
  EXPECT_EQ(slot, nullptr);
  // No code may stay pending after a zero, or the next call would take that one instead of reading
  // the Arc's code from the archive.
  EXPECT_EQ(in.GetPendingCode(), 0u);
  ReadTypedObject(in, slot);
  EXPECT_NE(dynamic_cast<Arc*>(slot), nullptr);
  delete slot;
}

TEST_F(TypedObject, RegistryKeepsToTheTable) {
  // The return value is the previous class, so being unset does not yet show a refusal; the lookup
  // after it does.
  EXPECT_FALSE(qeRegisterTypedClass<Conn>(QE_TYPE_NETCONN).IsSet());
  EXPECT_FALSE(qeFindTypedClass(QE_TYPE_NETCONN).IsSet());
  EXPECT_TRUE(qeFindTypedClass(QE_TYPE_PCBLAYER).IsSet());  // built in
  EXPECT_TRUE(qeFindTypedClass(QE_TYPE_INSTCOMP).IsSet());  // this fixture's
}

TEST_F(TypedObject, OptionalListKeepsEmptyEntries) {
  qeContainerVector<qePcbLayer*> layers;
  // Unlike the typed list, which drops what it cannot store, the optional list writes an entry for
  // null. Indexes therefore stay the same after reading: the layer is still at 1.
  layers.Add(nullptr);
  auto* layer = new qePcbLayer();
  layer->SetName("TOP");
  layers.Add(layer);
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  qeWriteOptionalList(out, layers);
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeContainerVector<qePcbLayer*> read;
  qeReadOptionalList(in, read);
  ASSERT_EQ(read.GetCount(), 2);
  EXPECT_EQ(read.GetAt(0), nullptr);
  ASSERT_NE(read.GetAt(1), nullptr);
  EXPECT_EQ(read.GetAt(1)->GetName(), "TOP");
  delete read.GetAt(1);
  delete layer;
}

TEST_F(TypedObject, GraphicListCountsOnlyTheRecordsItWrites) {
  Shape parent;
  auto* child = new Shape();
  child->value = 3;
  auto* grandchild = new Shape();
  grandchild->value = 4;
  child->AddChild(grandchild);
  parent.AddChild(child);
  parent.AddChild(new OddGfx());  // a code no graphic list may carry
  parent.value = 1;

  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  parent.Write(out);
  const auto bytes = Contents(out);
  // Write puts no type code in front. The child count therefore follows the base of 4 + 32 + 8
  // bytes and the layer id of 4, at offset 48.
  const size_t base = 4 + 32 + 8 + 4;
  EXPECT_EQ(CodeAt(bytes, base), 1u);  // one child record follows, not two

  // The same bytes must read alike under both versions. The value stored after the child list and
  // the empty remainder show that the reader kept in step through the nested records.
  for (uint32_t version : {QE_VERSION_DOUBLES, 20250101u}) {
    Shape read;
    qeArchiveString in;
    LoadInto(in, bytes, version);
    read.Read(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(read.value, 1);
    ASSERT_EQ(read.GetChildCount(), 1);
    auto* c = dynamic_cast<Shape*>(read.GetChildren().GetHead()->value);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetOwner(), &read);
    EXPECT_EQ(c->value, 3);
    ASSERT_EQ(c->GetChildCount(), 1);
    // Each level owns the one below it: the grandchild belongs to the child and not to the
    // outermost shape, so the reader has to switch the owner while it descends.
    EXPECT_EQ(c->GetChildren().GetHead()->value->GetOwner(), c);
  }
}

TEST_F(TypedObject, GraphicListIsReadFromItsVersionOnly) {
  // Before the child lists the record ends after the layer id (the base
  // record is the legacy one then).
  Bytes b;
  // The final 8 is the probe's own value and the 1 before it the layer id. A reader that expected
  // a child list here would take the 8 for a count and run off the end.
  b.i32(0).i32(0).u32(0).f32(0).f32(0).f32(1).f32(1).u32(0).i32(1).i32(8);
  Shape read;
  qeArchiveString in;
  LoadInto(in, b.data, QE_VERSION_GFX_CHILDREN - 1);
  read.Read(in);
  EXPECT_EQ(read.GetChildCount(), 0);
  EXPECT_EQ(read.value, 8);
  EXPECT_EQ(in.GetRemaining(), 0);
}

TEST_F(TypedObject, LayerInAGraphicListIsReadButNotKept) {
  qePcbLayer layer;
  layer.SetName("L");
  Bytes b;
  b.u32(0).f64(0).f64(0).f64(0).f64(0).i32(0).i32(0);  // shape's base record
  b.i32(1).i32(1);                                      // layer id, one child
  qeArchiveString rec;
  rec.SetVersion(QE_VERSION_DOUBLES);
  WriteTypedObject(rec, &layer);
  const auto layerBytes = Contents(rec);
  // The 6 is the shape's own value, which comes after its children. It reads correctly only if the
  // layer record was consumed to its last byte.
  b.raw(layerBytes.data(), layerBytes.size()).i32(6);
  Shape read;
  qeArchiveString in;
  LoadInto(in, b.data, QE_VERSION_DOUBLES);
  read.Read(in);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(read.value, 6);  // still in step after the layer
  ASSERT_EQ(read.GetChildCount(), 1);
  // The dropped layer leaves a null entry that still counts as a child, so code that walks the
  // children must allow for null.
  EXPECT_EQ(read.GetChildren().GetHead()->value, nullptr);
}

TEST(BoardOfObject, WalksOwnersWhileTheyAreBoardObjects) {
  BoardProbe board;
  qeMgrLayer layers;
  // Three layers are added, the last numbered 4094, so the conductor count asked for below is 3
  // and not the highest number.
  for (int32_t id : {1, 2, 4094}) {
    auto* layer = new qePcbLayer();
    layer->SetLayer(id);
    layers.AddLayer(layer);
  }
  Probe<QE_TYPE_INSTCOMP> comp;
  Probe<QE_TYPE_INSTVIA> via, pin;
  via.SetOwner(&board);
  comp.SetOwner(&board);
  pin.SetOwner(&comp);
  EXPECT_EQ(via.GetBoard(), &board);
  EXPECT_EQ(pin.GetBoard(), &board);
  // The walk starts at the owner, so a board does not count as its own board.
  EXPECT_EQ(board.GetBoard(), nullptr);  // a board owned by nothing
  EXPECT_EQ(via.GetBoardConductorLayerCount(), -1);  // board without manager
  board.layers = &layers;
  EXPECT_EQ(via.GetBoardConductorLayerCount(), 3);

  // A chain that leaves the board range first has no board.
  struct SchematicOwner : Probe<QE_TYPE_SCHINST> {} sch;
  Probe<QE_TYPE_INSTVIA> orphan;
  // The board is two steps up from the orphan, but the schematic owner between them ends the walk
  // before it gets there.
  sch.SetOwner(&board);
  orphan.SetOwner(&sch);
  EXPECT_EQ(orphan.GetBoard(), nullptr);
  EXPECT_EQ(orphan.GetBoardConductorLayerCount(), -1);
}

TEST(LineList, RoundTripsWithEmptyEntries) {
  qeContainerVector<qeGfxLine*> lines;
  auto* line = new qeGfxLine();
  line->end.x = 5;
  line->width = 0.25;
  lines.Add(line);
  lines.Add(nullptr);
  qeArchiveString out;
  out.SetVersion(QE_VERSION_DOUBLES);
  qeWriteLineList(out, lines);

  // Read into a longer list: the extra line goes, the first is reused.
  qeContainerVector<qeGfxLine*> read;
  auto* reused = new qeGfxLine();
  // The target starts as a used line, a null and a surplus line, against a stored line and a null.
  // The result must have two entries, with the first object kept at its address.
  read.Add(reused);
  read.Add(nullptr);
  read.Add(new qeGfxLine());
  qeArchiveString in;
  LoadInto(in, Contents(out), QE_VERSION_DOUBLES);
  qeReadLineList(in, read);
  EXPECT_EQ(in.GetRemaining(), 0);
  ASSERT_EQ(read.GetCount(), 2);
  EXPECT_EQ(read.GetAt(0), reused);
  EXPECT_EQ(reused->end.x, 5);
  EXPECT_EQ(reused->width, 0.25);
  EXPECT_EQ(read.GetAt(1), nullptr);
  // The list does not free its lines, so the reused one is deleted here and the source line after
  // it.
  delete reused;
  delete line;
}
