// Labels read back with their board: each has the very strokes and box it
// had when it was saved, and a board record cut short is freed cleanly
// with its labels half read.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "geometry/qeTextStroker.h"
#include "geometry/qeTransform.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicLabel.h"
#include "model/qePcbLabelFrame.h"
#include "model/qeSyntheticBoard.h"
#include "model_fixtures.h"

namespace qeTest {
namespace {

constexpr uint32_t kVersion = 20200101;

class ReadLabelStrokes : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = qeGetTextStroker();
    qeRegisterFontTextStroker();
  }
  void TearDown() override { qeSetTextStroker(before_); }

  qeTextStroker* before_ = nullptr;
};

// Bit for bit: the strokes and boxes are derived from the same numbers by
// the same arithmetic, whenever they are made.
void ExpectSameStrokes(const qeGfxLabel& read, const qeGfxLabel& original, const std::string& where) {
  const auto& a = read.GetStrokes();
  const auto& b = original.GetStrokes();
  ASSERT_EQ(a.GetCount(), b.GetCount()) << where;
  ASSERT_GT(b.GetCount(), 0) << where;
  EXPECT_EQ(std::memcmp(&a.GetAt(0), &b.GetAt(0), sizeof(qeStrokeSegment) * static_cast<size_t>(b.GetCount())), 0)
      << where;
}

void ExpectSameBox(const qeRect& a, const qeRect& b, const std::string& where) {
  EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) << where;
}

std::vector<const qeInstComp*> Components(const qeLibBoard& board) {
  std::vector<const qeInstComp*> found;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    if (const auto* comp = dynamic_cast<const qeInstComp*>(board.GetChildren().GetAt(i))) found.push_back(comp);
  return found;
}

struct Saved {
  qeMgrPcbLib library;
  qeMgrLayer layers;
  qeLibBoard board;
  std::vector<uint8_t> bytes;

  explicit Saved(int32_t objects) {
    board.SetLibraryManager(&library);
    board.SetLayerManager(&layers);
    qeFillSyntheticBoard(board, objects);
    qeArchiveString out;
    out.SetVersion(kVersion);
    library.Write(out);
    WriteOptionalObject(out, &board);
    bytes = Contents(out);
  }
};

// The library and the board read from `bytes`; whatever a failed read
// left is handed back too, to be freed.
std::unique_ptr<qeCadPcb> ReadBack(const std::vector<uint8_t>& bytes, qeMgrPcbLib& library, bool& failed) {
  qeArchiveString in;
  LoadInto(in, bytes, kVersion);
  library.Read(in);
  qeCadPcb* slot = nullptr;
  qeLibBoard::ReadObject(in, slot);
  failed = in.HasFailed();
  return std::unique_ptr<qeCadPcb>(slot);
}

// A small board and one of thousands of labels.
TEST_F(ReadLabelStrokes, ReadLabelsHaveTheStrokesAndBoxesTheyWereSavedWith) {
  for (const int32_t objects : {300, 60000}) {
    const Saved saved(objects);
    qeMgrPcbLib library;
    bool failed = true;
    const std::unique_ptr<qeCadPcb> owned = ReadBack(saved.bytes, library, failed);
    ASSERT_FALSE(failed) << objects;
    auto* board = dynamic_cast<qeLibBoard*>(owned.get());
    ASSERT_NE(board, nullptr);
    // Derived traces are not stored: the components are matched in order.
    const std::vector<const qeInstComp*> read = Components(*board);
    const std::vector<const qeInstComp*> original = Components(saved.board);
    ASSERT_EQ(read.size(), original.size());
    int32_t labels = 0;
    for (size_t i = 0; i < read.size(); ++i) {
      const qeInstComp* a = read[i];
      const qeInstComp* b = original[i];
      ASSERT_EQ(a->GetLabels().GetCount(), b->GetLabels().GetCount()) << i;
      for (int32_t k = 0; k < a->GetLabels().GetCount(); ++k) {
        const auto* la = dynamic_cast<const qePcbLabel*>(a->GetLabels().GetAt(k));
        const auto* lb = dynamic_cast<const qePcbLabel*>(b->GetLabels().GetAt(k));
        ASSERT_TRUE(la != nullptr && lb != nullptr) << i;
        const std::string where = std::to_string(objects) + " objects, component " + std::to_string(i);
        ExpectSameStrokes(*la, *lb, where);
        ExpectSameBox(la->GetBoundBox(), lb->GetBoundBox(), where);
        ++labels;
      }
    }
    EXPECT_GT(labels, objects < 1000 ? 5 : 1000) << objects;
    ExpectSameBox(board->GetBoundBox(), saved.board.GetBoundBox(), std::to_string(objects));
  }
}

// One text read where a batch may collect it: with a batch open and texts
// being collected it keeps its stored box and has no strokes until the
// batch that owns the collection measures it; anywhere else it is measured
// as it is read. The stored box is deliberately not the measured one.
TEST_F(ReadLabelStrokes, ATextIsMeasuredWhereItIsReadUnlessAnOpenBatchCollectsIt) {
  qePcbLabel original;
  static_cast<qeString&>(original) = "U1024";
  original.fontName = "std";
  original.position = qePoint(120, -40);
  original.charHeight = original.charWidth = 10;
  original.strokeWidth = 1.5;
  original.angle = 90;
  original.SetBoundBox(qeRect(1, 2, 3, 4));
  qeArchiveString out;
  out.SetVersion(kVersion);
  original.Write(out);
  const std::vector<uint8_t> bytes = Contents(out);
  auto read = [&bytes](qePcbLabel& label) {
    qeArchiveString in;
    LoadInto(in, bytes, kVersion);
    label.Read(in);
    ASSERT_FALSE(in.HasFailed());
  };
  qePcbLabel measured;
  read(measured);
  ASSERT_GT(measured.GetStrokeCount(), 0);
  ASSERT_NE(measured.GetBoundBox().x2, 3.0);

  enum Scope { kNothingOpen, kBatchOnly, kCollectOnly, kBatchAndCollect, kInnerBatch };
  struct Case {
    Scope scope;
    bool deferred;
  };
  for (const Case& c : {Case{kNothingOpen, false}, Case{kBatchOnly, false}, Case{kCollectOnly, false},
                        Case{kBatchAndCollect, true}, Case{kInnerBatch, true}}) {
    const std::string where = "scope " + std::to_string(c.scope);
    qePcbLabel label;
    {
      std::optional<qeLabelMeasureBatch> batch;
      if (c.scope == kBatchOnly || c.scope == kBatchAndCollect || c.scope == kInnerBatch) batch.emplace();
      {
        std::optional<qeLabelMeasureBatch> inner;
        if (c.scope == kInnerBatch) inner.emplace();
        {
          std::optional<qeLabelMeasureBatch::Collect> collect;
          if (c.scope != kNothingOpen && c.scope != kBatchOnly) collect.emplace();
          read(label);
        }
        // An inner batch holds nothing: the outer one measures.
        if (inner) inner->Measure();
      }
      if (c.deferred) {
        EXPECT_EQ(label.GetStrokeCount(), 0) << where;
        ExpectSameBox(label.GetBoundBox(), qeRect(1, 2, 3, 4), where);
      }
      if (batch) batch->Measure();
    }
    ExpectSameStrokes(label, measured, where);
    ExpectSameBox(label.GetBoundBox(), measured.GetBoundBox(), where);
  }
}

// A framed text (a board title, say) is drawn and boxed with its frame
// after its document is read, whether it is measured as it is read or by a
// batch, and after it is moved: the board's bounds do not change with a
// save and a load. A text without a frame gets none.
TEST_F(ReadLabelStrokes, AFramedTextKeepsItsFrameWhenReadAndMoved) {
  const auto make = [](bool framed) {
    auto label = std::make_unique<qePcbLabel>();
    static_cast<qeString&>(*label) = "DEMO BOARD";
    label->position = qePoint(25, 30);
    label->charHeight = 1.5;
    label->charWidth = 1;
    label->strokeWidth = 0.1;
    label->angle = 30;
    label->BuildStrokes(nullptr);
    if (framed) {
      qeSetLabelFrame(*label, 5.2, 1.0);
      EXPECT_TRUE(qeAppendLabelFrame(*label));
    }
    label->XUpdateBoundBox();
    return label;
  };
  const auto read = [](const qePcbLabel& original, bool batched) {
    qeArchiveString out;
    out.SetVersion(kVersion);
    original.Write(out);
    const std::vector<uint8_t> bytes = Contents(out);
    auto label = std::make_unique<qePcbLabel>();
    qeArchiveString in;
    LoadInto(in, bytes, kVersion);
    std::optional<qeLabelMeasureBatch> batch;
    if (batched) batch.emplace();
    {
      std::optional<qeLabelMeasureBatch::Collect> collect;
      if (batched) collect.emplace();
      label->Read(in);
    }
    if (batch) batch->Measure();
    EXPECT_FALSE(in.HasFailed());
    return label;
  };
  const std::unique_ptr<qePcbLabel> plain = make(false);
  const int32_t textStrokes = plain->GetStrokes().GetCount();
  ASSERT_GT(textStrokes, 0);
  const std::unique_ptr<qePcbLabel> framed = make(true);
  ASSERT_EQ(framed->GetStrokes().GetCount(), textStrokes + 4);
  // The frame reaches past the text, so a box without it would differ.
  EXPECT_GT(framed->GetBoundBox().GetMaxY(), plain->GetBoundBox().GetMaxY());
  for (const bool batched : {false, true}) {
    const std::string where = batched ? "batched" : "measured as read";
    for (const qePcbLabel* original : {plain.get(), framed.get()}) {
      const std::unique_ptr<qePcbLabel> label = read(*original, batched);
      ExpectSameStrokes(*label, *original, where);
      ExpectSameBox(label->GetBoundBox(), original->GetBoundBox(), where);
      // Moved and turned, it keeps its frame (or still has none), and its
      // box is what it draws: a quarter turn swaps the box's sides.
      qeTransform move;
      move.Rotate(90);
      move.Translate(3, -7);
      label->Transform(move);
      ASSERT_EQ(label->GetStrokes().GetCount(), original->GetStrokes().GetCount()) << where;
      ExpectSameBox(label->GetBoundBox(), label->GetBoundRect(), where);
      const qeRect before = original->GetBoundBox(), after = label->GetBoundBox();
      EXPECT_NEAR(after.GetMaxX() - after.GetMinX(), before.GetMaxY() - before.GetMinY(), 1e-3) << where;
    }
  }
}

// A record cut short within the children, the component being read among
// them; the board is taken apart as after any failed read.
TEST_F(ReadLabelStrokes, ABoardRecordCutShortIsReadAndFreedWithoutFault) {
  const Saved saved(20000);
  for (const double part : {0.2, 0.5, 0.9, 0.999}) {
    std::vector<uint8_t> cut(saved.bytes.begin(),
                             saved.bytes.begin() + static_cast<std::ptrdiff_t>(saved.bytes.size() * part));
    qeMgrPcbLib library;
    bool failed = false;
    ReadBack(cut, library, failed);
    EXPECT_TRUE(failed) << part;
  }
}

}  // namespace
}  // namespace qeTest
