// The view's record in a ".qed" document: written, read into a new view
// and written again, the bytes are the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

#include "foundation/qeArchive.h"
#include "model/qeLibBoard.h"
#include "model/qeTypeCodes.h"
#include "support/msg_capture.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

std::string Record(const qePCBView& view, uint32_t version) {
  qeArchiveString archive;
  archive.SetVersion(version);
  view.WriteDesign(archive);
  EXPECT_FALSE(archive.HasFailed());
  return std::string(archive.GetData(), static_cast<size_t>(archive.GetLength()));
}

// The view's own fields at every version; the board at the version the
// program writes (older versions are only ever read).
TEST(ViewRecord, WriteReadWriteGivesTheSameBytes) {
  struct Case {
    uint32_t version;
    int32_t objects;
  };
  for (const Case c : {Case{20181215u, -1}, Case{20190323u, -1}, Case{20201010u, -1}, Case{20201010u, 200}}) {
    const uint32_t version = c.version;
    SCOPED_TRACE(version);
    SCOPED_TRACE(c.objects);
    RecordingFrame frame;
    std::unique_ptr<qePCBView> source;
    if (c.objects >= 0) {
      source = LoadedView(frame, c.objects);
    } else {
      source = std::make_unique<qePCBView>();
      source->OnSize(640, 480);
      source->SetViewRect(-10.125, -20.5, 300.75, 200.25);
      source->GetDisplay().SetOption(QE_OPT_GRADIENT, 1);
    }
    source->ZoomStep(1, 1, qePoint(100, 100));
    source->m_title = "Board title";
    source->SetReviewDisplay("R1", new qeDisplayDB());
    const std::string first = Record(*source, version);
    // The fuzz harness of the record starts from these.
    if (std::getenv("NORVANE_REGENERATE_SEEDS") != nullptr)
      std::ofstream(std::string(NORVANE_SOURCE_DIR) + "/fuzz/corpus/view_record/v" + std::to_string(version) +
                        (c.objects >= 0 ? "_board" : "_empty"),
                    std::ios::binary)
          << first;
    qeArchiveString input;
    input.Load(first.data(), static_cast<int32_t>(first.size()));
    input.SetVersion(version);
    RecordingFrame target;
    qePCBView copy;
    copy.SetFrame(&target);
    copy.ReadDesign(input);
    EXPECT_FALSE(input.HasFailed());
    EXPECT_EQ(input.GetRemaining(), 0);
    if (c.objects >= 0) {
      ASSERT_NE(copy.GetBoardPtr(), nullptr);
      // Traces are derived data, not stored: the copy holds the rest.
      EXPECT_GT(copy.GetBoardPtr()->GetChildren().GetCount(), 20);
    }
    EXPECT_EQ(copy.GetDisplay().GetOption(QE_OPT_GRADIENT), source->GetDisplay().GetOption(QE_OPT_GRADIENT));
    const std::string second = Record(copy, version);
    EXPECT_TRUE(first == second) << "sizes " << first.size() << " and " << second.size();
    EXPECT_EQ(std::string(copy.m_title), version >= 20181216 ? "Board title" : "");
    EXPECT_NE(copy.FindReviewDisplay("R1"), nullptr);
    EXPECT_EQ(target.Only("0x0A16").size(), 3u) << "progress 1, 2 and 3 of 3";
    EXPECT_FLOAT_EQ(static_cast<float>(copy.GetScale()), static_cast<float>(source->GetScale()));
  }
}

TEST(ViewRecord, DamagedRecordLeavesNoDesign) {
  RecordingFrame frame;
  auto source = LoadedView(frame, 60);
  const std::string whole = Record(*source, 20201010u);
  for (size_t cut : {size_t{3}, whole.size() / 3, whole.size() - 2}) {
    SCOPED_TRACE(cut);
    qeArchiveString input;
    input.Load(whole.data(), static_cast<int32_t>(cut));
    input.SetVersion(20201010u);
    qePCBView copy;
    copy.ReadDesign(input);
    EXPECT_TRUE(input.HasFailed());
    EXPECT_EQ(copy.GetBoardPtr(), nullptr);
  }
}

// Little-endian bytes of 32-bit words.
std::string Words(std::initializer_list<uint32_t> words) {
  std::string out;
  for (uint32_t w : words)
    for (int k = 0; k < 4; ++k) out += static_cast<char>((w >> (8 * k)) & 0xFF);
  return out;
}

// A document written by another program: a layer set whose display settings
// name one class twice, and a board whose children start with twenty empty
// entries (type code 0). The read keeps the later class entry and frees the
// earlier, drops the empty entries, says so for both, and links the board.
TEST(ViewRecord, RepeatedLayerSetClassesAndEmptyBoardEntriesReadWhole) {
  RecordingFrame frame;
  auto source = LoadedView(frame, 60);
  auto* set = new qeDisplayDB();
  set->SetAt(0x5EED0001u, 0x5EED0002u, true);
  source->SetLayerSet("Mine", set);
  source->SetReviewDisplay("R1", new qeDisplayDB());
  std::string bytes = Record(*source, 20201010u);

  const std::string one = Words({1, 0x5EED0001u, 1, 0x5EED0002u}) + '\x01';
  const size_t at = bytes.find(one);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(one, at + 1), std::string::npos);
  bytes.replace(at, one.size(),
                Words({2, 0x5EED0001u, 1, 0x5EED0002u}) + '\x01' + Words({0x5EED0001u, 1, 0x5EED0003u}) + '\x01');

  const qeLibBoard& board = *source->GetBoardPtr();
  int32_t stored = 0;
  uint32_t firstCode = 0;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i)
    if (const qeCadPcb* child = board.GetChildren().GetAt(i); child->GetTypeCode() != QE_TYPE_NETTRACE) {
      if (stored++ == 0) firstCode = child->GetTypeCode();
    }
  const std::string head = Words({static_cast<uint32_t>(stored), firstCode});
  const size_t children = bytes.find(head);
  ASSERT_NE(children, std::string::npos);
  bytes.replace(children, head.size(), Words({static_cast<uint32_t>(stored + 20)}) + std::string(80, '\0') +
                                           Words({firstCode}));
  if (std::getenv("NORVANE_REGENERATE_SEEDS") != nullptr)
    std::ofstream(std::string(NORVANE_SOURCE_DIR) + "/fuzz/corpus/view_record/v20201010_repeated_class_empty_entries",
                  std::ios::binary)
        << bytes;

  MsgCapture capture;
  qeArchiveString input;
  input.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  input.SetVersion(20201010u);
  RecordingFrame target;
  qePCBView copy;
  copy.SetFrame(&target);
  copy.ReadDesign(input);
  ASSERT_FALSE(input.HasFailed());
  EXPECT_EQ(input.GetRemaining(), 0);
  const qeDisplayDB* read = copy.GetLayerSet("Mine");
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Lookup(0x5EED0001u, 0x5EED0003u));
  EXPECT_FALSE(read->Lookup(0x5EED0001u, 0x5EED0002u));
  EXPECT_EQ(capture.Count("names 1 class(es) more than once"), 1);
  ASSERT_NE(copy.GetBoardPtr(), nullptr);
  EXPECT_EQ(copy.GetBoardPtr()->GetChildren().GetCount(), stored);
  EXPECT_EQ(capture.Count("The design held 20 empty object entries"), 1);
  EXPECT_NE(copy.FindReviewDisplay("R1"), nullptr);
}

}  // namespace
}  // namespace qeTest
