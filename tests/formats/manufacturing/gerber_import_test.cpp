// The Gerber reader driven as the design view's import worker drives it:
// on a worker thread, with the progress window registered on the
// user-interface thread, into a board that already holds layers 1, 2 and
// 4094 and went through the board archive and back. Deleting the reader
// runs the post-read steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserGBR.h"
#include "foundation/qeArchive.h"
#include "gerber_support.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeTypedObject.h"
#include "platform/window.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

constexpr uint32_t kArchiveVersion = 20200101;
constexpr uint32_t kWorkerDone = 0x8001;

// Objects per layer id.
std::map<int32_t, int32_t> CountByLayer(const qeLibBoard& board) {
  std::map<int32_t, int32_t> counts;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr) ++counts[children.GetAt(i)->GetLayer()];
  return counts;
}

void Import(qeLibBoard* board, const std::vector<std::string>& names) {
  qeContainerVector<qeString> paths;
  for (const std::string& n : names) paths.Add(qeString(qeTest::DataPath("gerber/" + n).c_str()));
  qeContainerVector<qePoint> scratch;
  // Made as the view makes readers, through the maker of the design kind.
  const qeFile file(paths.GetAt(0));
  stReaderInput input;
  input.file = &file;
  input.gerberFiles = &paths;
  input.pointBuffer = &scratch;
  const qeReaderMaker make = qeCreateGerberReader;
  qePcbParser* reader = make(input);
  EXPECT_EQ(reader->GetKind(), QE_KIND_GERBER);
  reader->Parse(board);
  delete reader;  // the post-read steps
}

// The board and its managers as a document read back from its archive.
struct ReadBack {
  qeMgrLayer layers;
  qeMgrPcbLib library;
  qeMgrPart parts;
  qeMgrNet nets;
  std::unique_ptr<qeLibBoard> board;
};

void WriteAndReadBack(const qeManagedBoard& from, ReadBack& to) {
  qeArchiveString out;
  out.SetVersion(kArchiveVersion);
  from.layers.Write(out);
  from.library.Write(out);
  WriteOptionalObject(out, &from.board);
  qeArchiveString in;
  in.Load(out.GetData(), out.GetLength());
  in.SetVersion(kArchiveVersion);
  to.layers.Read(in);
  to.library.Read(in);
  qeCadPcb* slot = nullptr;
  qeLibBoard::ReadObject(in, slot);
  ASSERT_FALSE(in.HasFailed());
  to.board.reset(dynamic_cast<qeLibBoard*>(slot));
  ASSERT_NE(to.board, nullptr);
  qeLibBoard& board = *to.board;
  board.SetLayerManager(&to.layers);
  board.SetLibraryManager(&to.library);
  board.SetPartManager(&to.parts);
  board.SetNetManager(&to.nets);
  to.library.LinkAll(&board);
  board.Link(&board);
  board.ConnectGerberObjects();
  board.XUpdateBoundBox();
}

struct Progress {
  int32_t step, total;
  qeLibBoard* board;
  bool onUiThread;
};

}  // namespace

TEST(GerberImport, WorkerReadsIntoAReadBackBoardWithProgressOnTheUiThread) {
  // A first import makes layers 1, 2 and 4094 (the last file's).
  qeManagedBoard first;
  Import(&first.board, {"ecc83-pp-F_Cu.gbr", "ecc83-pp-Edge_Cuts.gbr", "ecc83-pp-B_Cu.gbr"});
  const std::map<int32_t, int32_t> before = CountByLayer(first.board);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_EQ(before.count(1) + before.count(2) + before.count(4094), 3u);

  ReadBack document;
  WriteAndReadBack(first, document);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(CountByLayer(*document.board), before);
  qeLibBoard* board = document.board.get();

  // The user-interface thread's progress window.
  plat::SetUiThread();
  std::vector<Progress> seen;
  std::atomic<bool> done{false};
  plat::WindowDesc desc;
  const plat::WindowHandle window = plat::CreateWindow(desc);
  plat::SetWindowHandler(window, [&](plat::WindowHandle, uint32_t msg, uintptr_t w, intptr_t) {
    if (msg == QE_MSG_LOAD_PROGRESS) {
      const auto* p = reinterpret_cast<const stLoadProgress*>(w);
      seen.push_back({p->nStep, p->nTotal, p->pBoard, plat::IsUiThread()});
    }
    return intptr_t{0};
  });
  qePcbParser::SetProgressWindow(window);

  qeTest::MsgCapture capture;
  std::thread worker([&] {
    Import(board, {"ecc83-pp-F_Mask.gbr", "ecc83-pp.drl"});
    done = true;
    plat::PostWindowMessage(window, kWorkerDone);
  });
  // The worker's sends are handled here while it runs; nothing else wakes
  // this thread.
  while (!done.load()) {
    if (!plat::DispatchOneMessage()) plat::WaitForMessage(-1);
  }
  worker.join();
  plat::PumpMessages();
  qePcbParser::SetProgressWindow(0);
  plat::DestroyWindow(window);

  // One step per file, then the seven post-read steps of the deletion and
  // their closing report of the total, each on the user-interface thread
  // with the board.
  std::string steps;
  for (const Progress& p : seen) steps += std::to_string(p.step) + "/" + std::to_string(p.total) + " ";
  ASSERT_EQ(seen.size(), 10u) << steps;
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].step, static_cast<int32_t>(std::min<size_t>(i + 1, 9)));
    EXPECT_EQ(seen[i].total, 9);
    EXPECT_EQ(seen[i].board, board);
    EXPECT_TRUE(seen[i].onUiThread);
  }
  EXPECT_TRUE(capture.Contains("Add Using Attributes"));

  // The bottom layer of the first import moved up to 3 with its objects;
  // the mask took 4 and the drill file, last, the bottom id.
  const std::map<int32_t, int32_t> after = CountByLayer(*board);
  EXPECT_EQ(after.at(1), before.at(1));
  EXPECT_EQ(after.at(2), before.at(2));
  EXPECT_EQ(after.at(3), before.at(4094));
  EXPECT_GT(after.at(4), 0);
  EXPECT_GT(after.at(4094), 0);
  EXPECT_EQ(after.size(), 5u);
  EXPECT_EQ(document.layers.GetLayerName(4), qeString("ecc83-pp-F_Mask"));
  EXPECT_EQ(document.layers.GetLayerName(4094), qeString("ecc83-pp"));
}
