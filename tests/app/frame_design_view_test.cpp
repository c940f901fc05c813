// The main frame opening documents into real design views: the shell's
// document template, the frame's loader thread, its progress message and
// the close of a failed load's window.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "../model/sch_fixtures.h"
#include "app/CEditorApp.h"
#include "app/CMainFrame.h"
#include "app/qeChildFrame.h"
#include "app/qeFrameShell.h"
#include "app/qeMainFramePackageHost.h"
#include "formats/framework/qeBoardSummary.h"
#include "foundation/qeArchive.h"
#include "frame_fixture.h"
#include "model/qeArchiveFileHeader.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qePcbReview.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/ui/dialog.h"
#include "platform/window.h"
#include "support/msg_capture.h"
#include "model/qePcbLayer.h"
#include "view/qeLayerStackupDB.h"
#include "view/qePCBView.h"

extern "C" const char* norvane_source_dir();

using namespace qeLibrary;

namespace {

// Records the frame's own messages of a load and the 0x65 its view gets.
std::vector<uint32_t>* g_messages = nullptr;

class RecordingFrame : public CMainFrame {
 public:
  int ReadPackageDirectory() override { return 1; }
  uint32_t ExtractPackageThread() override { return 1; }
  bool OpenSharePackage() override { return true; }
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == QE_MSG_CREATE_DIALOGS || message == QE_MSG_LOAD_PROGRESS || message == QE_MSG_GRID_INDICATORS)
      g_messages->push_back(message);
    return CMainFrame::OnMessage(message, wparam, lparam);
  }
};

class RecordingView : public qePCBView {
 public:
  using qePCBView::qePCBView;
  intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == QE_VIEW_MSG_DESIGN_LOADED) g_messages->push_back(message);
    return qePCBView::OnMessage(message, wparam, lparam);
  }
};

// Counts what the view's renames and reviews ask of the panes.
class CountingParts : public qeFrameParts {
 public:
  int browserRebuilds = 0, reviewFills = 0;
  void RebuildBrowser() override { ++browserRebuilds; }
  void ShowReviews(const void*) override { ++reviewFills; }
};

class FrameDesignViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(qeTest::ResetFrameApp(tmp_, app_));
    plat::ui::ResetModalState();
    g_messages = &messages_;
    // The shell's own design-view factory registers the readers; the
    // template here makes the same view with its messages recorded.
    qeFrameShell::DesignViewFactory();
    app_.AddDocTemplate(std::make_unique<plat::ui::DocTemplate>(
        "qed", [] { return std::make_unique<qeEditorDoc>(); },
        [](plat::ui::MDIClient& client) { return client.AddFrame(std::make_unique<qeChildFrame>(&client)); },
        [](plat::ui::ChildFrame& frame, plat::ui::Document& doc) { return frame.Add<RecordingView>(&frame, &doc); }));
    frame_ = std::make_unique<RecordingFrame>();
    app_.SetMainFrame(frame_.get());
    frame_->SetParts(&parts_);
    ASSERT_EQ(frame_->OnCreate(), 0);
  }
  void TearDown() override {
    frame_.reset();
    qeMsgSetReportWindows(nullptr);
    plat::ui::ResetModalState();
    g_messages = nullptr;
  }
  void Open(const std::string& path) {
    frame_->OpenDocument(path.c_str(), 0, "");
    frame_->WaitWhileLoading();
    frame_->JoinLoader();
    plat::PumpMessages();
  }

  qeTest::TempDir tmp_;
  CEditorApp app_;
  std::unique_ptr<RecordingFrame> frame_;
  std::vector<uint32_t> messages_;
  CountingParts parts_;
};

TEST_F(FrameDesignViewTest, TheFrameOpensAQeaBoardInADesignView) {
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetFrame(), static_cast<qeViewFrame*>(frame_.get()));
  EXPECT_EQ(view->GetDesignKind(), QE_VIEW_KIND_QEA);
  EXPECT_EQ(static_cast<qeFrameView*>(view)->GetDesignKind(), QE_VIEW_KIND_QEA);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  EXPECT_GT(view->GetBoardPtr()->GetChildren().GetCount(), 3);
  EXPECT_EQ(view->GetDesign(), view->GetBoardPtr());
  EXPECT_TRUE(view->ShowsBoard());
  EXPECT_FALSE(view->ShowsSchematic());
  EXPECT_EQ(view->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(view->m_loading.load(), qeFrameView::LOAD_IDLE);
  EXPECT_EQ(frame_->GetToolMode(), 0);
  EXPECT_EQ(frame_->GetActiveView(), view);
  EXPECT_EQ(frame_->GetLoadingView(), nullptr);
  // The load's messages in their order, the frame's progress message
  // reaching the view's own progress.
  ASSERT_GE(messages_.size(), 4u);
  EXPECT_EQ(messages_.front(), QE_MSG_CREATE_DIALOGS);
  EXPECT_EQ(messages_.back(), QE_MSG_GRID_INDICATORS);
  const auto loaded = std::find(messages_.begin(), messages_.end(), QE_VIEW_MSG_DESIGN_LOADED);
  ASSERT_NE(loaded, messages_.end());
  EXPECT_NE(std::find(messages_.begin(), loaded, QE_MSG_LOAD_PROGRESS), loaded);
  // A rename reaches the browser; showing a review refills the review pane.
  const int rebuilds = parts_.browserRebuilds, fills = parts_.reviewFills;
  view->SetDesignName("renamed");
  EXPECT_GT(parts_.browserRebuilds, rebuilds);
  qePcbReview review;
  view->ShowReview(&review);
  EXPECT_GT(parts_.reviewFills, fills);
  // A window that loaded closes; the frame forgets its view.
  plat::SendWindowMessage(frame_->ChildFrames()[0]->Handle(), plat::kMsgClose);
  plat::PumpMessages();
  EXPECT_TRUE(frame_->ChildFrames().empty());
  EXPECT_EQ(frame_->GetActiveView(), nullptr);
}

TEST_F(FrameDesignViewTest, AnUnknownFileFailsAndItsWindowCloses) {
  const std::string path = tmp_ / "mystery.dat";
  std::ofstream(path) << "nothing a reader knows\r\n";
  qeTest::MsgCapture capture;
  Open(path);
  EXPECT_TRUE(capture.Contains("Unknown file format.")) << capture.count();
  EXPECT_TRUE(frame_->ChildFrames().empty()) << "the failed load's window closed";
  EXPECT_EQ(frame_->GetActiveView(), nullptr);
  EXPECT_EQ(frame_->GetLoadingView(), nullptr);
  EXPECT_EQ(frame_->GetToolMode(), 0);
  // The frame opens the next document as usual.
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(view, nullptr);
  EXPECT_NE(view->GetBoardPtr(), nullptr);
}

// Reads a whole file as bytes.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FrameDesignViewTest, ABoardSavedAsQedOpensIntoAFreshViewAndSavesTheSameBytes) {
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* view = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetBoardPtr(), nullptr);
  const int objects = view->GetBoardPtr()->GetChildren().GetCount();
  const int conductors = view->GetBoardPtr()->GetConductorLayerCount();
  const std::string first = tmp_ / "first.qed";
  view->SetInput(first.c_str(), QE_VIEW_KIND_QED);
  ASSERT_TRUE(view->WritePackedDocument());

  frame_->CloseAllDocuments();
  plat::PumpMessages();
  ASSERT_TRUE(frame_->ChildFrames().empty());

  qeTest::MsgCapture capture;
  Open(first);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u) << capture.count();
  auto* opened = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened->GetBoardPtr(), nullptr);
  EXPECT_EQ(opened->GetBoardPtr()->GetChildren().GetCount(), objects);
  EXPECT_EQ(opened->GetBoardPtr()->GetConductorLayerCount(), conductors);
  EXPECT_EQ(opened->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(opened->m_loading.load(), qeFrameView::LOAD_IDLE);
  EXPECT_EQ(frame_->GetActiveView(), opened);

  const std::string second = tmp_ / "second.qed";
  opened->SetInput(second.c_str(), QE_VIEW_KIND_QED);
  ASSERT_TRUE(opened->WritePackedDocument());
  EXPECT_EQ(Slurp(first), Slurp(second)) << "a board read from its source saves as it reads back";
  // From then on a document reads back unchanged: open, save, same bytes.
  frame_->CloseAllDocuments();
  plat::PumpMessages();
  Open(second);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* again = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetBoardPtr(), nullptr);
  EXPECT_EQ(again->GetBoardPtr()->GetChildren().GetCount(), objects);
  const std::string third = tmp_ / "third.qed";
  again->SetInput(third.c_str(), QE_VIEW_KIND_QED);
  ASSERT_TRUE(again->WritePackedDocument());
  EXPECT_EQ(Slurp(second), Slurp(third)) << "a saved board reads back unchanged";
}

// The stack-up fixture: the ".qea" sample saved as a document with its four
// conductor layers ordered 1 to 4, which no reader gives a layer (the order
// is kept only in documents). In it the stack-up dialog's rows carry an
// order, so a chosen row enables Add Layer and its menu opens with "Last"
// greyed (the user suite shows it). NORVANE_REGENERATE_GOLDEN=1 writes it
// again from the sample; every run opens it as the program does.
TEST_F(FrameDesignViewTest, TheStackupFixtureIsTheSampleWithItsLayersOrdered) {
  const std::string fixture = std::string(norvane_source_dir()) + "/tests/app/data/stackup_ordered.qed";
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* sample = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(sample, nullptr);
  ASSERT_NE(sample->GetBoardPtr(), nullptr);
  const int objects = sample->GetBoardPtr()->GetChildren().GetCount();
  qeLayerStackupDB* stack = qeStackupOf(*sample);
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->GetStackList().size(), 4u);
  if (std::getenv("NORVANE_REGENERATE_GOLDEN") != nullptr) {
    for (int32_t i = 0; i < 4; ++i) stack->GetStackLayer(i)->SetOrder(i + 1);
    sample->SetInput(fixture.c_str(), QE_VIEW_KIND_QED);
    ASSERT_TRUE(sample->WritePackedDocument());
  }
  frame_->CloseAllDocuments();
  plat::PumpMessages();

  Open(fixture);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  auto* opened = dynamic_cast<qePCBView*>(frame_->ChildFrames()[0]->GetView());
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened->GetBoardPtr(), nullptr);
  EXPECT_EQ(opened->GetBoardPtr()->GetChildren().GetCount(), objects);
  stack = qeStackupOf(*opened);
  ASSERT_NE(stack, nullptr);
  std::vector<std::pair<std::string, int32_t>> rows;
  for (int32_t i = 0; i < static_cast<int32_t>(stack->GetStackList().size()); ++i)
    rows.emplace_back(static_cast<const char*>(stack->GetStackLayer(i)->GetName()), stack->GetStackLayer(i)->GetOrder());
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, int32_t>>{{"TOP", 1}, {"GND", 2}, {"PWR", 3}, {"BOTTOM", 4}}));
}

// ------------------------------------------------------------ packed documents

// The views of the frame's document windows, in window order.
std::vector<qePCBView*> DesignViews(CMainFrame& frame) {
  std::vector<qePCBView*> views;
  for (qeChildFrame* f : frame.ChildFrames())
    if (auto* v = dynamic_cast<qePCBView*>(f->GetView())) views.push_back(v);
  return views;
}

qePCBView* FindSchematicView(CMainFrame& frame) {
  for (qePCBView* v : DesignViews(frame))
    if (v->HasSchematic()) return v;
  return nullptr;
}

qePCBView* FindBoardView(CMainFrame& frame) {
  for (qePCBView* v : DesignViews(frame))
    if (v->HasBoard()) return v;
  return nullptr;
}

std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// A ".qed" file around an archive (its zero byte included): the zlib stream,
// no attachments, the trailer.
std::string PackArchive(const std::string& archive) {
  uLongf size = compressBound(archive.size());
  std::string stream(size, '\0');
  compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(archive.data()),
            archive.size(), Z_DEFAULT_COMPRESSION);
  stream.resize(size);
  const std::string packed = std::to_string(stream.size()), unpacked = std::to_string(archive.size());
  return stream + unpacked + U32(unpacked.size()) + "Length_UnPacked" + U32(15) + packed + U32(packed.size()) +
         "Length_Packed" + U32(13) + U32(2) + "20191113" + U32(8) + "$$QWER_3817_ZIP$$";
}

// "same" when the two documents hold the same bytes, else where they part:
// compared as archives (inflated), so a failure names the record offset.
std::string CompareDocuments(const std::string& a, const std::string& b) {
  const std::string x = Slurp(a), y = Slurp(b);
  if (x == y) return "same";
  auto inflate = [](const std::string& file) {
    const size_t at = file.rfind("Length_UnPacked");
    if (at == std::string::npos || at < 4) return std::string();
    const uint32_t n = static_cast<uint8_t>(file[at - 4]);
    const size_t length = std::stoul(file.substr(at - 4 - n, n));
    std::string out(length, '\0');
    uLongf got = length;
    uncompress(reinterpret_cast<Bytef*>(out.data()), &got, reinterpret_cast<const Bytef*>(file.data()), file.size());
    return out;
  };
  const std::string u = inflate(x), v = inflate(y);
  size_t i = 0;
  while (i < u.size() && i < v.size() && u[i] == v[i]) ++i;
  if (const char* keep = std::getenv("KEEP_DOCUMENTS")) {
    std::ofstream(std::string(keep) + "/a.bin", std::ios::binary) << u;
    std::ofstream(std::string(keep) + "/b.bin", std::ios::binary) << v;
  }
  return "archives of " + std::to_string(u.size()) + " and " + std::to_string(v.size()) + " bytes part at " +
         std::to_string(i);
}

class FramePackedDocumentTest : public FrameDesignViewTest {
 protected:
  void SetUp() override {
    FrameDesignViewTest::SetUp();
    qePCBView::SetBuildInputs(20240101, "240101120000");
  }

  // A document window holding the two-sheet schematic of the model tests,
  // shown as a loaded design is.
  qePCBView* OpenSchematic() {
    plat::SendWindowMessage(frame_->Handle(), QE_MSG_LOAD_ARCHIVE);
    plat::PumpMessages();
    qePCBView* view = nullptr;
    for (qePCBView* v : DesignViews(*frame_))
      if (!v->HasBoard() && !v->HasSchematic()) view = v;
    if (view == nullptr) return nullptr;
    qeTest::ShowTwoSheetSchematic(*view, *frame_);
    return view;
  }

  // Saves every open document through `view` into `name`; the file's path.
  std::string Save(qePCBView& view, const std::string& name) {
    const std::string path = tmp_ / name;
    view.SetInput(path.c_str(), QE_VIEW_KIND_QED);
    EXPECT_TRUE(view.WritePackedDocument()) << name;
    return path;
  }

  void CloseAll() {
    frame_->CloseAllDocuments();
    plat::PumpMessages();
    ASSERT_TRUE(frame_->ChildFrames().empty());
  }

  static int32_t InstanceCount(const qeSchematic& schematic) {
    int32_t count = 0;
    for (int32_t s = 0; s < schematic.GetSheets().GetCount(); ++s)
      count += schematic.GetSheets().GetAt(s)->GetInstances().GetCount();
    return count;
  }
};

TEST_F(FramePackedDocumentTest, ASchematicSavedAsQedOpensIntoAFreshViewAndSavesTheSameBytes) {
  qePCBView* view = OpenSchematic();
  ASSERT_NE(view, nullptr);
  const int32_t instances = InstanceCount(*view->GetSchematic());
  ASSERT_EQ(instances, 4);
  const std::string first = Save(*view, "schematic1.qed");
  CloseAll();

  qeTest::MsgCapture capture;
  Open(first);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u) << capture.count();
  qePCBView* opened = FindSchematicView(*frame_);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetSchematic()->GetSheets().GetCount(), 2);
  EXPECT_EQ(InstanceCount(*opened->GetSchematic()), instances);
  EXPECT_EQ(opened->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(opened->m_loading.load(), qeFrameView::LOAD_IDLE);
  const std::string second = Save(*opened, "schematic2.qed");
  EXPECT_EQ(CompareDocuments(first, second), "same") << "a schematic saves as it reads back";
}

TEST_F(FramePackedDocumentTest, ABoardAndASchematicInOneFileOpenIntoTwoViewsAndSaveTheSameBytes) {
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  qePCBView* board = FindBoardView(*frame_);
  ASSERT_NE(board, nullptr);
  const int objects = board->GetBoardPtr()->GetChildren().GetCount();
  ASSERT_NE(OpenSchematic(), nullptr);
  ASSERT_EQ(frame_->ChildFrames().size(), 2u);
  const std::string first = Save(*board, "both1.qed");
  CloseAll();

  qeTest::MsgCapture capture;
  Open(first);
  ASSERT_EQ(frame_->ChildFrames().size(), 2u) << capture.count();
  qePCBView* schematic = FindSchematicView(*frame_);
  qePCBView* opened = FindBoardView(*frame_);
  ASSERT_NE(schematic, nullptr);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetBoardPtr()->GetChildren().GetCount(), objects);
  EXPECT_EQ(InstanceCount(*schematic->GetSchematic()), 4);
  for (qePCBView* v : {schematic, opened}) {
    EXPECT_EQ(v->m_loadState.load(), qePCBView::LOAD_DONE);
    EXPECT_EQ(v->m_loading.load(), qeFrameView::LOAD_IDLE);
  }
  EXPECT_TRUE(plat::ui::ModalHistory().empty()) << "two designs fit the two windows";
  // Saved through either view, the file is the one that was opened.
  EXPECT_EQ(CompareDocuments(first, Save(*opened, "both2.qed")), "same");
  EXPECT_EQ(CompareDocuments(first, Save(*schematic, "both3.qed")), "same");
}

TEST_F(FramePackedDocumentTest, TwoDesignsWithOneWindowInUseOpenOneAndShowTheTwoDocumentBox) {
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  qePCBView* board = FindBoardView(*frame_);
  ASSERT_NE(board, nullptr);
  ASSERT_NE(OpenSchematic(), nullptr);
  const std::string both = Save(*board, "both.qed");
  CloseAll();
  // One window already shows a design: the document's schematic goes into
  // the second, its board is read through and dropped.
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  plat::ui::ScriptAnswer(plat::ui::ModalKind::MessageBox, 1);
  Open(both);
  ASSERT_EQ(frame_->ChildFrames().size(), 2u);
  ASSERT_NE(FindSchematicView(*frame_), nullptr);
  ASSERT_NE(FindBoardView(*frame_), nullptr);
  EXPECT_EQ(plat::ui::PendingScripts(), 0u);
  ASSERT_EQ(plat::ui::ModalHistory().size(), 1u);
  EXPECT_EQ(plat::ui::ModalHistory()[0].kind, plat::ui::ModalKind::MessageBox);
  EXPECT_EQ(plat::ui::ModalHistory()[0].text, static_cast<const char*>(qeMsgLookup("QEMSG_QED_MAXDOCUMENTS")));
  for (qePCBView* v : DesignViews(*frame_)) {
    EXPECT_EQ(v->m_loadState.load(), qePCBView::LOAD_DONE);
    EXPECT_EQ(v->m_loading.load(), qeFrameView::LOAD_IDLE);
  }
}

// No frame writes more designs than it has windows: a record counting three
// is damage, refused before any design is read.
TEST_F(FramePackedDocumentTest, AFileOfThreeDesignsIsRefusedAsDamaged) {
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  qePCBView* board = FindBoardView(*frame_);
  ASSERT_NE(board, nullptr);
  qePCBView* schematic = OpenSchematic();
  ASSERT_NE(schematic, nullptr);
  // Written here in the frame record's layout: the schematic, the board,
  // the schematic again.
  qeArchiveString archive;
  {
    qeCadFileHeader header;
    header.SetBinaryVersion(20240101);
    header.SetVersion("16.3.0.0814");
    archive << static_cast<int32_t>(1);
    header.Write(archive);
  }
  archive << static_cast<int32_t>(1) << static_cast<int32_t>(0) << static_cast<int32_t>(3);
  for (qePCBView* v : {schematic, board, schematic}) {
    archive << static_cast<int32_t>(1);
    v->WriteDesign(archive);
  }
  frame_->Settings().Write(archive);
  archive << static_cast<uint8_t>(1) << static_cast<uint8_t>(0);
  ASSERT_FALSE(archive.HasFailed());
  std::string bytes(archive.GetData(), static_cast<size_t>(archive.GetLength()));
  bytes.push_back('\0');
  const std::string path = tmp_ / "three.qed";
  std::ofstream(path, std::ios::binary) << PackArchive(bytes);
  CloseAll();

  qeTest::MsgCapture capture;
  Open(path);
  EXPECT_TRUE(capture.Contains("is damaged: a count of 3")) << capture.count();
  EXPECT_TRUE(capture.Contains("Unknown file format.")) << capture.count();
  // The document's window stays, empty; none was opened for a further slot.
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  EXPECT_FALSE(DesignViews(*frame_).front()->HasBoard());
  EXPECT_FALSE(DesignViews(*frame_).front()->HasSchematic());
  EXPECT_EQ(frame_->GetToolMode(), 0);
}

// The user-settings record in the layout of builds before 20191226 (each key
// block carries the hotkey switch, two words follow the snap direction), with
// empty key blocks and grids.
void WriteOldSettings(qeArchive& archive, const qeEnvironmentINI& settings) {
  for (int kind = 0; kind < qeEnvironmentINI::KIND_COUNT; ++kind) {
    for (int key = 0; key < qeEnvironmentINI::ACTION_COUNT; ++key) archive << static_cast<int32_t>(0);
    archive << false << static_cast<int32_t>(0);
  }
  for (int kind = 0; kind < qeEnvironmentINI::KIND_COUNT; ++kind) {
    qeWriteStringList(archive, qeContainerVector<qeString>());
    archive << static_cast<int32_t>(10) << false << static_cast<int32_t>(0);
  }
  archive << settings.m_tipIndex << true;
  archive << settings.m_doNotShowStartPage << settings.m_cursorStyle << settings.m_designUnit
          << settings.m_snapDirection << static_cast<int32_t>(0) << static_cast<int32_t>(0);
  archive << settings.m_doNotAgainSnapshot << settings.m_crossProbeAfterImport << settings.m_reservedValue;
  for (const qeString& text : settings.m_reserved) archive.WriteString(text);
  archive << settings.m_autoSelect;
}

TEST_F(FramePackedDocumentTest, ADocumentWrittenAtAnOlderVersionOpens) {
  // Made here as a build of 20181208 wrote it: the header's Binary Version,
  // which the reader takes as the archive's version, says 20181208; the
  // frame record has no design count and one slot; the view record is
  // written at that version (scale and area as floats, no title); the user
  // settings have the older layout, written by hand since the program
  // writes only the current one. The slot is an empty design window: the
  // board records are written in the current layout only.
  plat::SendWindowMessage(frame_->Handle(), QE_MSG_LOAD_ARCHIVE);
  plat::PumpMessages();
  ASSERT_EQ(DesignViews(*frame_).size(), 1u);
  qePCBView* empty = DesignViews(*frame_).front();
  empty->SetFrame(frame_.get());
  frame_->Settings().m_cursorStyle = 7;
  qeArchiveString archive;
  {
    qeCadFileHeader header;
    header.SetBinaryVersion(20181208);
    header.SetVersion("16.3.0.0814");
    archive << static_cast<int32_t>(1);
    header.Write(archive);
  }
  ASSERT_EQ(archive.GetVersion(), 20181208u);
  archive << static_cast<int32_t>(1) << static_cast<int32_t>(0) << static_cast<int32_t>(1);
  empty->WriteDesign(archive);
  WriteOldSettings(archive, frame_->Settings());
  archive << static_cast<uint8_t>(1) << static_cast<uint8_t>(0);
  std::string bytes(archive.GetData(), static_cast<size_t>(archive.GetLength()));
  bytes.push_back('\0');
  const std::string path = tmp_ / "old.qed";
  std::ofstream(path, std::ios::binary) << PackArchive(bytes);
  frame_->ClearLoadingView(*empty);
  frame_->Settings().m_cursorStyle = 1;

  qeTest::MsgCapture capture;
  Open(path);
  EXPECT_FALSE(capture.Contains("Unknown file format."));
  EXPECT_FALSE(capture.Contains("unsupported version"));
  EXPECT_TRUE(plat::ui::ModalHistory().empty());
  // The empty window that wrote it stays beside the one that opened it.
  ASSERT_EQ(frame_->ChildFrames().size(), 2u) << "the window stays open, empty";
  qePCBView* opened = DesignViews(*frame_).back();
  ASSERT_NE(opened->GetHeader(), nullptr);
  EXPECT_EQ(opened->GetHeader()->GetBinaryVersion(), 20181208u);
  EXPECT_FALSE(opened->HasBoard());
  EXPECT_EQ(frame_->Settings().m_cursorStyle, 7) << "the older settings record was read";
  EXPECT_EQ(opened->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(opened->m_loading.load(), qeFrameView::LOAD_IDLE);
}

// The record writers produce the current layouts only (coordinates as
// doubles among them), so whatever a document was read with, the program
// saves at its own version: a board saved beside an older document reads
// back whole, and the older document's design comes back with it.
TEST_F(FramePackedDocumentTest, ABoardSavedBesideAnOlderDocumentIsWrittenAtTheProgramsVersion) {
  Open(std::string(norvane_source_dir()) + "/tests/view/data/older.qed");
  ASSERT_EQ(DesignViews(*frame_).size(), 1u);
  ASSERT_NE(DesignViews(*frame_).front()->GetHeader(), nullptr);
  ASSERT_EQ(DesignViews(*frame_).front()->GetHeader()->GetBinaryVersion(), 20181208u);
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  qePCBView* board = FindBoardView(*frame_);
  ASSERT_NE(board, nullptr);
  const std::string summary = qeFormatBoardSummary(qeSummariseBoard(*board->GetBoardPtr()));
  const int32_t objects = board->GetBoardPtr()->GetChildren().GetCount();
  const std::string path = Save(*board, "beside_older.qed");
  CloseAll();

  qeTest::MsgCapture capture;
  Open(path);
  EXPECT_FALSE(capture.Contains("Unknown file format."));
  EXPECT_FALSE(capture.Contains("unsupported version"));
  ASSERT_EQ(frame_->ChildFrames().size(), 2u);
  qePCBView* opened = FindBoardView(*frame_);
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened->GetHeader(), nullptr);
  EXPECT_EQ(opened->GetHeader()->GetBinaryVersion(), 20240101u);
  EXPECT_EQ(opened->GetBoardPtr()->GetChildren().GetCount(), objects);
  EXPECT_EQ(qeFormatBoardSummary(qeSummariseBoard(*opened->GetBoardPtr())), summary);
  for (qePCBView* v : DesignViews(*frame_)) {
    EXPECT_EQ(v->m_loadState.load(), qePCBView::LOAD_DONE);
    EXPECT_EQ(v->m_loading.load(), qeFrameView::LOAD_IDLE);
  }
}

// A refused document ends the frame's load: the wait for it returns, the
// message is shown and the window stays, empty.
TEST_F(FramePackedDocumentTest, ARefusedDocumentEndsTheFramesLoad) {
  const std::string path = tmp_ / "damaged.qed";
  std::ofstream(path, std::ios::binary) << std::string(40, 'x');
  qeTest::MsgCapture capture;
  Open(path);
  EXPECT_TRUE(capture.Contains("Unknown file format."));
  EXPECT_EQ(frame_->GetToolMode(), 0);
  ASSERT_EQ(frame_->ChildFrames().size(), 1u);
  EXPECT_FALSE(DesignViews(*frame_).front()->HasBoard());
  // The next document opens as usual.
  Open(std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea");
  EXPECT_NE(FindBoardView(*frame_), nullptr);
}

// The reference designators of a board's placed components, in order.
std::vector<std::string> RefDes(const qePCBView& view) {
  std::vector<std::string> names;
  const qeContainerVector<qeCadPcb*>& children = view.GetBoardPtr()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (auto* c = dynamic_cast<qeInstComp*>(children.GetAt(i)); c != nullptr && c->GetTypeCode() == QE_TYPE_INSTCOMP)
      names.push_back(static_cast<const char*>(c->GetRefDes()));
  return names;
}

// The package builder's save through the main frame: hiding on empties the
// texts in the written file only; the open design shows its own and keeps
// its path.
TEST_F(FramePackedDocumentTest, APackageSaveWritesEmptiedTextsAndTheOpenDesignKeepsItsOwn) {
  const std::string source = std::string(norvane_source_dir()) + "/tests/formats/qea/data/board.qea";
  Open(source);
  qePCBView* board = FindBoardView(*frame_);
  ASSERT_NE(board, nullptr);
  const std::vector<std::string> names = RefDes(*board);
  ASSERT_FALSE(names.empty());
  ASSERT_FALSE(names.front().empty());

  qeMainFramePackageHost host(*frame_);
  EXPECT_TRUE(host.HasDesignView());
  EXPECT_EQ(host.GetDesignName(), static_cast<const char*>(board->GetDesignName()));
  EXPECT_EQ(host.GetUserSettings(), &frame_->Settings());
  struct Case {
    const char* file;
    uint8_t hide;
    bool emptied;
  };
  const Case cases[] = {{"hidden.qed", 1, true}, {"shown.qed", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    uint8_t hiding[qeSharePackageGeneral::HIDE_COUNT];
    std::fill(std::begin(hiding), std::end(hiding), 1);
    hiding[qeSharePackageGeneral::HIDE_ON] = c.hide;
    const std::string path = tmp_ / c.file;
    host.SaveDesignForPackage(path, hiding);
    EXPECT_EQ(host.GetLastSaveResult(), 1);
    EXPECT_EQ(RefDes(*board), names) << "the open design shows its texts";
    EXPECT_EQ(std::string(static_cast<const char*>(board->GetInputFile()->GetPath())), source);
    EXPECT_EQ(board->GetDesignKind(), QE_VIEW_KIND_QEA);
    EXPECT_FALSE(board->m_savingForPackage);
  }
}

}  // namespace
