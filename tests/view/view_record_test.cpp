// The view's record in a ".qed" document: written, read into a new view
// and written again, the bytes are the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "foundation/qeArchive.h"
#include "model/qeLibBoard.h"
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

}  // namespace
}  // namespace qeTest
