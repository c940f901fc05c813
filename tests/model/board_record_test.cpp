// A whole synthetic board written, read back and written again: the two
// records are the same bytes, and every kind of child comes back as itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "library_fixtures.h"
#include "model/qeChildWalk.h"
#include "model/qeGbrLine.h"
#include "model/qeLibBoard.h"
#include "model/qeLibTie.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTie.h"
#include "model/qeNetTrace.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model_fixtures.h"
#include "support/msg_capture.h"

namespace qeTest {
namespace {

// The fixture fills a library and a board, and Save turns both into one byte string. Two tests
// load such bytes into a fresh library and board, compare the result with the fixture's own
// objects, then link it and look things up by name. One of them alters the bytes before loading.
// The last two save before and after adding an object and expect no change, while the child walk
// is tested alone on a list in memory. Saving and loading must use the same version, so both take
// it from this constant.
constexpr uint32_t kVersion = 20200101;

// Builds a fill with every nested part set: a piece holding a tie with one spoke, a hatch, a mode
// and a second shape. The caller gets a bare pointer and passes it on to the board.
qeNetFill* MakeFill(const char* net) {
  auto* fill = new qeNetFill();
  fill->SetLayer(2);
  fill->SetNetName(net);
  fill->kind = QE_SHAPE_RECT;
  fill->size = qeSize(40, 20);
  fill->UpdateOutline();
  auto* piece = new qeNetShape();
  piece->kind = QE_SHAPE_CIRCLE;
  piece->size = qeSize(5, 5);
  piece->UpdateOutline();
  auto* tie = new qeNetTie();
  tie->AddSpoke(new qeGfxLine());
  piece->AddTie(tie);
  fill->AddShape(piece);
  auto* hatch = new qeNetHatch();
  hatch->length1 = hatch->length2 = 1;
  hatch->angle2 = 90;
  fill->SetHatch(hatch);
  fill->SetMode(1);
  // Cloned last, so the copy is taken from a piece whose size, outline and tie are already in
  // place.
  fill->AddSecondShape(piece->Clone());
  return fill;
}

// Layers 1, 2 and 4094, a footprint with one pin, two placed components,
// vias, every routed kind, fills, a teardrop, a shape, a dimension, a
// review, a Gerber line and the stored extras.
class WholeBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t id : {1, 2, 4094}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(id);
      layers_->AddLayer(layer);
    }
    board_.SetLayerManager(layers_.get());

    qeLibPad* pad = MakePad("P60", QE_SHAPE_CIRCLE, 60, 60);
    library_.AddPad(pad);
    auto* stack = new qeLibStack();
    stack->SetName("VIA60");
    // The buildup spans layers 1 to 4094, but pads are placed only on those two end layers, none
    // on layer 2.
    stack->AddBuildup(1, 4094);
    stack->AddPad(PlacePad(pad, 1));
    stack->AddPad(PlacePad(pad, 4094));
    library_.AddStack(stack);
    auto* footprint = new qeLibComp();
    footprint->SetName("R0603");
    library_.AddComp(footprint);

    for (int i = 0; i < 2; ++i) {
      // The two components differ in place, angle and flag: i = 0 passes 0, 0, 0, false and i = 1
      // passes 100, 0, 90, true. A value lost in the record cannot hide behind a default in both.
      auto* comp = static_cast<qeInstComp*>(footprint->CreateInstance(100 * i, 0, 90 * i, i == 1, false));
      qeString refDes;
      refDes.Format("R%d", i + 1);
      comp->SetRefDes(refDes);
      comp->SetPlaced(true);
      auto* pin = new qeInstPin();
      pin->SetLibItem(stack);
      pin->SetGeometryName("VIA60");
      pin->SetPinNumber("1");
      pin->SetNetName("GND");
      pin->SetPosition(qePoint(100 * i, 0));
      comp->AddPin(pin);
      board_.AddChild(comp);
    }
    // The round-trip test repeats this call with the same net, stack and position and expects to
    // get the existing via.
    board_.FindOrAddVia("GND", stack, 0, 50, 50);
    board_.FindOrAddVia("VCC", stack, 0, 60, 50);

    auto* seg = new qeNetSeg();
    seg->SetNetName("GND");
    seg->SetLayer(1);
    seg->end = qePoint(50, 50);
    seg->width = 8;
    seg->style = 2;
    board_.AddChild(seg);
    auto* arc = new qeNetSegArc();
    arc->SetNetName("GND");
    arc->SetLayer(1);
    arc->start = qePoint(10, 0);
    arc->end = qePoint(0, 10);
    // Both ends set above lie 10 units from the centre (0, 0), as an arc needs.
    arc->SetCenter(qePoint(0, 0, 0, -10));
    board_.AddChild(arc);
    auto* wire = new qeNetSegWire();
    wire->SetEndLayer(4094);
    board_.AddChild(wire);
    auto* guide = new qeNetSegGuide();
    guide->SetSecondLayer(4094);
    board_.AddChild(guide);
    board_.AddChild(MakeFill("GND"));
    auto* tear = new qeNetTear();
    auto* tearShape = new qeGfxShape();
    tearShape->kind = QE_SHAPE_DIAMOND;
    tearShape->size = qeSize(4, 8);
    tearShape->UpdateOutline();
    tear->SetShape(tearShape);
    board_.AddChild(tear);

    auto* shape = new qePcbShape();
    shape->SetLayer(0x10001000);
    board_.AddChild(shape);
    board_.AddChild(new qePcbDim());
    auto* review = new qePcbReview();
    review->SetLayer(0x60002000);
    board_.AddChild(review);
    auto* gerber = new qeGbrLine();
    gerber->SetLayer(2);
    board_.AddChild(gerber);

    // Two different values, so reading flag 1 back as 4 also shows that the pair was not swapped.
    board_.SetStoredFlags(3, 4);
    board_.GetSourceFile().SetPath("/designs/demo.pcb");
    board_.SetSize(qeSize(160, 100));
    auto* tie = new qeNetTie();
    tie->SetNetName("GND");
    board_.AddTie(tie);
    // An empty tie entry is kept, unlike an empty child entry: it must come back as null at index
    // 1.
    board_.AddTie(nullptr);
    board_.GetTexts().Add("first");
    board_.GetTexts().Add("second");
    board_.SetPoint(qePoint(1, 2, 3, 4));
    board_.XUpdateBoundBox();
  }

  // Writes the library first and the board second, the order in which the tests read them back.
  // Each call uses a new archive, so two results can be compared directly.
  static std::vector<uint8_t> Save(const qeMgrPcbLib& library, const qeLibBoard& board) {
    qeArchiveString out;
    out.SetVersion(kVersion);
    library.Write(out);
    WriteOptionalObject(out, &board);
    return Contents(out);
  }

  // Members are destroyed in reverse order, so the board goes first, while the layers and the
  // library it points to still exist.
  std::unique_ptr<qeMgrLayer> layers_ = std::make_unique<qeMgrLayer>();
  qeMgrPcbLib library_;
  qeLibBoard board_;
};

// Counts children by their dynamic type. The names differ between compilers, so they only serve to
// compare boards within one run. A null child would make typeid throw, so the list must hold none.
std::map<std::string, int> CountClasses(const qeLibBoard& board) {
  std::map<std::string, int> counts;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    ++counts[typeid(*board.GetChildren().GetAt(i)).name()];
  return counts;
}

TEST_F(WholeBoard, WrittenReadAndWrittenAgainIsTheSameBytes) {
  const std::vector<uint8_t> first = Save(library_, board_);

  qeArchiveString in;
  LoadInto(in, first, kVersion);
  qeMgrPcbLib library;
  library.Read(in);
  qeCadPcb* slot = nullptr;
  qeLibBoard::ReadObject(in, slot);
  // Takes ownership before the first ASSERT, which returns from the test when it fails and would
  // otherwise leak the board.
  std::unique_ptr<qeCadPcb> owned(slot);
  ASSERT_FALSE(in.HasFailed());
  // Nothing left over means the readers consumed exactly what the writers produced.
  EXPECT_EQ(in.GetRemaining(), 0);
  auto* board = dynamic_cast<qeLibBoard*>(slot);
  ASSERT_NE(board, nullptr);

  const std::vector<uint8_t> second = Save(library, *board);
  // The sizes must match before the loop below, which indexes both records up to the length of the
  // first.
  ASSERT_EQ(second.size(), first.size());
  size_t differs = 0;
  while (differs < first.size() && first[differs] == second[differs]) ++differs;
  EXPECT_EQ(differs, first.size()) << "first difference at byte " << differs;
  // A child left out by the writer would be missing from both records, and the bytes would still
  // agree. Only this comparison with the original board shows it.
  EXPECT_EQ(CountClasses(*board), CountClasses(board_));
  EXPECT_EQ(board->GetConductorLayerCount(), 3);
  EXPECT_EQ(board->GetStoredFlag(1), 4);
  ASSERT_EQ(board->GetTies().GetCount(), 2);
  EXPECT_NE(board->GetTies().GetAt(0), nullptr);
  EXPECT_EQ(board->GetTies().GetAt(1), nullptr);
  EXPECT_EQ(board->GetTies().GetAt(0)->GetOwner(), board);
  for (int32_t i = 0; i < board->GetChildren().GetCount(); ++i)
    EXPECT_EQ(board->GetChildren().GetAt(i)->GetOwner(), board);
  EXPECT_NEAR(board->GetNetLength("GND"), board_.GetNetLength("GND"), 1e-12);

  // Linked, the board finds its components, vias and layers again.
  board->SetLibraryManager(&library);
  // The library is linked before the board, and both before the lookups below.
  library.LinkAll(board);
  board->Link(board);
  // SetUp named this component R2, so the lookup with false must ignore case.
  EXPECT_NE(board->FindComponent("r2", false), nullptr);
  qeLibStack* stack = library.FindStack("VIA60");
  ASSERT_NE(stack, nullptr);
  // An unchanged count afterwards proves that the via was found, not added a second time.
  const int32_t before = board->GetChildren().GetCount();
  EXPECT_NE(board->FindOrAddVia("GND", stack, 0, 50, 50), nullptr);
  EXPECT_EQ(board->GetChildren().GetCount(), before);
}

TEST_F(WholeBoard, EmptyChildEntriesAreLeftOutWithAWarningAndTheBoardLinks) {
  // The writer stores no empty entry; a damaged document has twenty of
  // them in front of the children (type code 0 each), so that every walk
  // over the children that asks for the child 16 places ahead meets them.
  std::vector<uint8_t> bytes = Save(library_, board_);
  const int32_t children = board_.GetChildren().GetCount();
  const uint32_t firstCode = board_.GetChildren().GetAt(0)->GetTypeCode();
  // The search pattern is the child count followed by the first child's type code, each four
  // bytes, lowest byte first. A count of 14 gives 0E 00 00 00. Using both makes a chance match
  // elsewhere less likely than the count alone would.
  std::vector<uint8_t> head(8);
  for (int k = 0; k < 4; ++k) {
    head[k] = static_cast<uint8_t>(static_cast<uint32_t>(children) >> (8 * k));
    head[4 + k] = static_cast<uint8_t>(firstCode >> (8 * k));
  }
  const auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
  ASSERT_NE(at, bytes.end());
  // Kept as an index because the insert below may move the storage and invalidate the iterator.
  const size_t offset = static_cast<size_t>(at - bytes.begin());
  // The count must grow together with the inserted entries, or the reader would stop 20 children
  // early. For example, 14 becomes 34, stored as 22 00 00 00.
  for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<uint8_t>(static_cast<uint32_t>(children + 20) >> (8 * k));
  // Adds 80 zero bytes right after the four count bytes, so the empty entries come before the
  // first real type code.
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 4, 20 * 4, uint8_t{0});
  // The board archive harness starts from it (its first byte picks this
  // version).
  if (std::getenv("NORVANE_REGENERATE_SEEDS") != nullptr) {
    // Binary mode stops Windows from changing line-end bytes in the data.
    std::ofstream seed(std::string(NORVANE_SOURCE_DIR) + "/fuzz/corpus/qed/board-2020-empty-entries", std::ios::binary);
    seed.put('\x01');
    seed.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Must exist before the reading starts, so that it catches the warning raised there.
  MsgCapture capture;
  qeArchiveString in;
  LoadInto(in, bytes, kVersion);
  qeMgrPcbLib library;
  library.Read(in);
  qeCadPcb* slot = nullptr;
  qeLibBoard::ReadObject(in, slot);
  std::unique_ptr<qeCadPcb> owned(slot);
  ASSERT_FALSE(in.HasFailed());
  auto* board = dynamic_cast<qeLibBoard*>(slot);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetChildren().GetCount(), children);
  // One message gives the total; there is not one for each entry.
  EXPECT_EQ(capture.Count("The design held 20 empty object entries"), 1);
  EXPECT_EQ(CountClasses(*board), CountClasses(board_));
  board->SetLibraryManager(&library);
  library.LinkAll(board);
  board->Link(board);
  EXPECT_NE(board->FindComponent("r2", false), nullptr);
}

TEST(ChildWalk, EmptyEntriesAreSkippedAndNeverAskedAhead) {
  // A list made in memory may still hold empty entries: the walk visits
  // the others, and its read-ahead steps from no empty entry.
  qeContainerVector<qeCadPcb*> children;
  qeInstComp component;
  // With a read-ahead of 16, index 3 looks at the empty index 19, the empty index 14 lies 16
  // before the component at 30, and 30 would look at 46, past the end of 40.
  for (int32_t i = 0; i < 40; ++i) children.Add(i == 3 || i == 30 ? &component : nullptr);
  std::vector<int32_t> visited;
  qeWalkChildRange(children, 0, children.GetCount(), [&](qeCadPcb* child, int32_t i) {
    EXPECT_EQ(child, &component);
    visited.push_back(i);
  });
  // The walk passes on positions in the list, gaps included, not a running number of visited
  // children.
  EXPECT_EQ(visited, (std::vector<int32_t>{3, 30}));
}

TEST_F(WholeBoard, DerivedTracesAreNotStored) {
  const std::vector<uint8_t> without = Save(library_, board_);
  // The trace is an ordinary child in memory, so the stored child count has to leave it out as
  // well, or the bytes would differ.
  board_.AddChild(new qeNetTrace());
  EXPECT_EQ(Save(library_, board_), without);
}

TEST_F(WholeBoard, TieDefinitionsAreNotStored) {
  const std::vector<uint8_t> without = Save(library_, board_);
  // Unlike the ties added with AddTie in SetUp, which are stored, this one must not change a byte.
  board_.AddLibTie(new qeLibTie());
  EXPECT_EQ(Save(library_, board_), without);
}

}  // namespace
}  // namespace qeTest
