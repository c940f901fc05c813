// Graphic objects hold graphic children, read by recursion: an archive that
// nests them without end must fail to read, not exhaust the stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/qeArchive.h"
#include "model/qePcbGraphicShape.h"
#include "model/qeTypedObject.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

constexpr uint32_t kVersion = 20200101;

std::string Record(int depth) {
  auto root = std::make_unique<qePcbShape>();
  qePcbGfx* inner = root.get();
  for (int i = 1; i < depth; ++i) {
    auto* child = new qePcbShape();
    inner->AddChild(child);
    inner = child;
  }
  qeArchiveString out;
  out.SetVersion(kVersion);
  WriteTypedObject(out, root.get());
  return std::string(out.GetData(), static_cast<size_t>(out.GetLength()));
}

// The record of `depth` shapes each inside the one before, built from the
// bytes one more level adds (as a hostile file would be, without writing
// the nesting out through the writer).
std::string Nested(int depth) {
  const std::string one = Record(1), two = Record(2);
  const size_t at = two.find(one, 1);
  EXPECT_NE(at, std::string::npos);
  const std::string head = two.substr(0, at), tail = two.substr(at + one.size());
  std::string bytes;
  for (int i = 1; i < depth; ++i) bytes += head;
  bytes += one;
  for (int i = 1; i < depth; ++i) bytes += tail;
  return bytes;
}

int Depth(const qePcbGfx* gfx) {
  int depth = 0;
  for (; gfx != nullptr; ++depth)
    gfx = gfx->GetChildCount() > 0 ? gfx->GetChildren().GetIterator().GetNode()->value : nullptr;
  return depth;
}

TEST(ArchiveNesting, DeepGraphicNestingFailsTheReadAndShallowNestingReads) {
  struct Case {
    int depth;
    bool reads;
  } cases[] = {{1, true}, {40, true}, {257, true}, {2000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    const std::string bytes = Nested(c.depth);
    qeArchiveString in;
    ASSERT_TRUE(in.Load(bytes.data(), static_cast<int32_t>(bytes.size())));
    in.SetVersion(kVersion);
    qeTest::MsgCapture capture;
    qeCadPcb* slot = nullptr;
    ReadTypedObject(in, slot);
    std::unique_ptr<qeCadPcb> owned(slot);
    EXPECT_EQ(in.HasFailed(), !c.reads);
    if (c.reads) {
      EXPECT_EQ(in.GetRemaining(), 0);
      EXPECT_EQ(Depth(dynamic_cast<qePcbGfx*>(slot)), c.depth);
    } else {
      EXPECT_GT(capture.count(), 0u);
    }
  }
}

}  // namespace
