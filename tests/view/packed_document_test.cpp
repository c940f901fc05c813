// The packed ".qed" document: save and open through a frame that keeps its
// views, the stream checked from outside, and hostile files refused with a
// message while the view stays empty and usable.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CSelfExtractor.h"
#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeSanitized.h"
#include "model/qeArchiveFileHeader.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeMgrConnection.h"
#include "model/qeMgrPart.h"
#include "model/qeLibBoard.h"
#include "model/qePcbDim.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbReview.h"
#include "model/qeTypeCodes.h"
#include "support/msg_capture.h"
#include "view/qeAttachmentListsFrame.h"
#include "view_fixture.h"

namespace qeTest {
namespace {

namespace fs = std::filesystem;

// A frame whose document windows are a list of views; its record has the
// layout of the main frame's (package settings word, count, slots, user
// settings, two option bytes). Views it must open for further slots are
// made on demand, up to two documents. It keeps the attachment lists by
// document key, extracted with the container.
class DocumentFrame : public qeAttachmentListsFrame<RecordingFrame> {
 public:
  bool WriteDocumentRecord(qeArchive& archive) override {
    archive << static_cast<int32_t>(0);  // no package settings
    if (archive.GetVersion() >= kVersionDocumentCount) archive << static_cast<int32_t>(views.size());
    for (qePCBView* v : views) {
      archive << static_cast<int32_t>(1);
      v->WriteDesign(archive);
    }
    XSettings(archive, true);
    archive << static_cast<uint8_t>(1) << static_cast<uint8_t>(0);
    return !archive.HasFailed();
  }

  bool ReadDocumentRecord(qeArchive& archive, qePCBView&) override {
    int32_t present = 0;
    archive >> present;
    if (present != 0) return false;  // this frame keeps no package settings
    const int32_t count = ReadDocumentCount(archive);
    if (archive.HasFailed()) return false;
    std::vector<qePCBView*> remembered;
    auto clear = [&]() {
      for (qePCBView* v : remembered) v->DeleteDesign();
      return false;
    };
    for (int32_t i = 0; i < count; ++i) {
      qePCBView* target = nullptr;
      for (qePCBView* v : views)
        if (!v->HasBoard() && !v->HasSchematic() &&
            std::find(remembered.begin(), remembered.end(), v) == remembered.end()) {
          target = v;
          break;
        }
      if (target == nullptr && views.size() < 2) {
        Record("0x0BD8");
        owned.push_back(std::make_unique<qePCBView>());
        owned.back()->SetFrame(this);
        owned.back()->OnSize(640, 480);
        views.push_back(owned.back().get());
        target = views.back();
      }
      int32_t slot = 0;
      archive >> slot;
      if (target != nullptr) {
        if (slot != 0) target->ReadDesign(archive);
        remembered.push_back(target);
      } else {
        qePCBView temporary;
        temporary.SetFrame(this);
        if (slot != 0) temporary.ReadDesign(archive);
        dropped = true;
      }
      if (archive.HasFailed()) return clear();
    }
    XSettings(archive, false);
    if (qePCBView::ReadsTrailingOptionBytes()) {
      uint8_t fit = 0, properties = 0;
      archive >> fit >> properties;
    }
    if (archive.HasFailed()) return clear();
    for (qePCBView* v : remembered)
      if (v->HasBoard() || v->HasSchematic()) v->FinishLoad();
    if (dropped) Record("two-document box");
    return true;
  }

  // The settings record is only ever written in its current layout, so an
  // older document made here carries it at the current version; the header,
  // the slot count and the view records keep the document's own version.
  void XSettings(qeArchive& archive, bool write) {
    const uint32_t version = archive.GetVersion();
    if (version < QE_ENVIRONMENT_VERSION_CURRENT) archive.SetVersion(QE_ENVIRONMENT_VERSION_CURRENT);
    if (write)
      Settings().Write(archive);
    else
      Settings().Read(archive);
    archive.SetVersion(version);
  }

  std::string GetTempFolder() const override { return temp; }
  void RefreshBrowser() override { Record("browser"); }
  std::vector<qePCBView*> GetDesignViews() const override { return views; }
  void AddRecentFile(const std::string& path) override { Record("recent " + path); }

  std::string temp;
  std::vector<qePCBView*> views;
  std::vector<std::unique_ptr<qePCBView>> owned;
  bool dropped = false;
};

class PackedDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    qePCBView::SetBuildInputs(20240101, "240101120000");
    m_folder = fs::temp_directory_path() / ("norvane_packed_" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override {
    if (std::getenv("KEEP") == nullptr) fs::remove_all(m_folder);
  }

  std::string Path(const std::string& name) const { return (m_folder / name).string(); }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Writes `file` at `path` and loads it into a fresh view of `frame`;
  // `also` checks the load's reports first, then the file must have been
  // refused with the view left usable (tried on `good`).
  static void ExpectFileRefused(DocumentFrame& frame, const std::string& path, const std::string& file,
                                const std::string& good, const std::function<void(MsgCapture&)>& also = {});
  // Damaged and hostile copies of the saved document `good` (of at least
  // `leastUnpacked` bytes unpacked), each refused with the view left usable.
  void ExpectHostileFilesRefused(DocumentFrame& frame, const std::string& good, size_t leastUnpacked);

  // A board view from the committed ".qea" fixture.
  static std::unique_ptr<qePCBView> FixtureView(RecordingFrame& frame) {
    qeRegisterStandardReaders();
    auto view = std::make_unique<qePCBView>();
    view->SetFrame(&frame);
    view->OnSize(800, 600);
    const std::string path = std::string(NORVANE_SOURCE_DIR) + "/tests/formats/qea/data/board.qea";
    view->SetInput(path.c_str(), QE_VIEW_KIND_QEA);
    EXPECT_EQ(view->RunLoader(false), 1u);
    return view;
  }

  // What the tree answers to an overlap query of the window, in order.
  static std::vector<const qeCadPcb*> Overlapping(const qeContainerQuad<qeCadPcb>& tree, const qeRect& window) {
    qeContainerVector<qeCadPcb*> found;
    int32_t count = 0;
    tree.Query(window, &found, count, QE_QUAD_OVERLAP);
    std::vector<const qeCadPcb*> out;
    for (int32_t i = 0; i < count; ++i) out.push_back(found.GetAt(i));
    return out;
  }

  // Saves the frame's views into `path` through the first view.
  static bool Save(DocumentFrame& frame, const std::string& path) {
    qePCBView& v = *frame.views.front();
    v.SetInput(path.c_str(), QE_VIEW_KIND_QED);
    return v.WritePackedDocument();
  }

  // Opens `path` into a fresh empty view of a fresh frame.
  struct Opened {
    DocumentFrame frame;
    std::unique_ptr<qePCBView> view;
    bool ok = false;
  };
  static std::unique_ptr<Opened> Open(const std::string& path) {
    auto o = std::make_unique<Opened>();
    o->view = std::make_unique<qePCBView>();
    o->view->SetFrame(&o->frame);
    o->view->OnSize(1001, 777);
    o->frame.views.push_back(o->view.get());
    o->view->SetInput(path.c_str(), QE_VIEW_KIND_QED);
    o->ok = o->view->RunLoader(false) == 1u && o->view->HasBoard();
    return o;
  }

  fs::path m_folder;
};

TEST_F(PackedDocument, BoardSavedOpenedAndSavedAgainGivesTheSameBytes) {
  DocumentFrame frame;
  auto board = LoadedView(frame, 400);
  frame.views.push_back(board.get());
  const std::string first = Path("first.qed");
  ASSERT_TRUE(Save(frame, first));

  auto opened = Open(first);
  ASSERT_TRUE(opened->ok);
  EXPECT_EQ(opened->view->m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(opened->view->m_loading.load(), qePCBView::BUSY_IDLE);
  EXPECT_TRUE(opened->view->m_drawReady.load());
  EXPECT_EQ(std::string(opened->view->GetHeader()->GetVersion()), "16.3.0.0814");
  EXPECT_EQ(opened->view->GetHeader()->GetBinaryVersion(), 20240101u);

  const std::string second = Path("second.qed");
  ASSERT_TRUE(Save(opened->frame, second));
  EXPECT_EQ(Slurp(first), Slurp(second));
}

// A document whose stream is several megabytes (the board's attributes
// hold random text that does not compress) reads into room of whole 2 MB
// blocks: the design opens with every text and saves to the same bytes.
TEST_F(PackedDocument, AStreamOfSeveralMegabytesOpensAndSavesTheSameBytes) {
  DocumentFrame frame;
  auto board = LoadedView(frame, 50);
  ASSERT_NE(board->GetBoardPtr(), nullptr);
  std::mt19937 random(20261216);
  std::vector<std::pair<std::string, std::string>> texts;
  for (int i = 0; i < 56; ++i) {
    std::string value(60000, ' ');
    for (char& c : value) c = static_cast<char>('!' + random() % 94);
    texts.emplace_back("NOISE" + std::to_string(i), value);
    board->GetBoardPtr()->GetAttributes().SetAttribute(texts.back().first.c_str(), value.c_str());
  }
  frame.views.push_back(board.get());
  const std::string first = Path("first.qed");
  ASSERT_TRUE(Save(frame, first));
  // The stream, most of the file, passes 2 MB.
  ASSERT_GT(Slurp(first).size(), size_t{9} << 18);

  auto opened = Open(first);
  ASSERT_TRUE(opened->ok);
  const qeCadAttr& read = opened->view->GetBoardPtr()->GetAttributes();
  for (const auto& [key, value] : texts)
    EXPECT_EQ(std::string(static_cast<const char*>(read.GetAttribute(key.c_str()))), value) << key;

  const std::string second = Path("second.qed");
  ASSERT_TRUE(Save(opened->frame, second));
  EXPECT_EQ(Slurp(first), Slurp(second));
}

// The opened board's quadtree is built once, after the link steps: it holds
// every child, the traces those steps made included, answers a few windows
// in the order a rebuild then would, and follows edits.
TEST_F(PackedDocument, OpenedBoardsQuadtreeAnswersAsARebuild) {
  DocumentFrame frame;
  auto board = LoadedView(frame, 400);
  frame.views.push_back(board.get());
  const std::string path = Path("tree.qed");
  ASSERT_TRUE(Save(frame, path));
  auto opened = Open(path);
  ASSERT_TRUE(opened->ok);
  qeLibBoard& b = *opened->view->GetBoardPtr();
  ASSERT_NE(b.GetQuadTree().GetRoot(), nullptr);
  EXPECT_TRUE(b.IsFollowingEdits());
  const qeRect box = b.GetBoundBox();
  const double w = box.GetWidth(), h = box.GetHeight();
  const qeRect windows[] = {box, qeRect(box.x1, box.y1, box.x1 + w / 3, box.y1 + h / 3),
                            qeRect(box.x1 + w / 2, box.y1 + h / 4, box.x1 + w * 0.6, box.y1 + h * 0.9)};
  auto answer = [&](const qeRect& window) { return Overlapping(b.GetQuadTree(), window); };
  std::vector<std::vector<const qeCadPcb*>> loaded;
  for (const qeRect& window : windows) loaded.push_back(answer(window));
  EXPECT_EQ(loaded[0].size(), static_cast<size_t>(b.GetChildren().GetCount()));
  b.XUpdateQuadTree();
  for (size_t i = 0; i < std::size(windows); ++i) EXPECT_EQ(answer(windows[i]), loaded[i]) << "window " << i;
}

TEST_F(PackedDocument, QeaFixtureBoardOpensWithItsObjects) {
  DocumentFrame frame;
  auto board = FixtureView(frame);
  ASSERT_TRUE(board->HasBoard());
  frame.views.push_back(board.get());
  const std::string path = Path("fixture.qed");
  ASSERT_TRUE(Save(frame, path));
  auto opened = Open(path);
  ASSERT_TRUE(opened->ok);
  const qeLibBoard& a = *board->GetBoardPtr();
  const qeLibBoard& b = *opened->view->GetBoardPtr();
  EXPECT_EQ(b.GetChildren().GetCount(), a.GetChildren().GetCount());
  EXPECT_EQ(b.GetConductorLayerCount(), a.GetConductorLayerCount());
  EXPECT_FALSE(opened->view->GetBoardOutlineShapes().GetCount() == 0);
}

// The last link steps of an opened board (points joined, nets handed out,
// the tree built) give what each gives on its own: every pin and via has
// the net of its name and a point that lists it, and the tree answers as
// one built afresh from the children in order.
TEST_F(PackedDocument, OpenedBoardsNetsPointsAndTreeAreThoseOfEachStep) {
  DocumentFrame frame;
  auto board = FixtureView(frame);
  ASSERT_TRUE(board->HasBoard());
  frame.views.push_back(board.get());
  const std::string path = Path("steps.qed");
  ASSERT_TRUE(Save(frame, path));
  auto opened = Open(path);
  ASSERT_TRUE(opened->ok);
  const qeLibBoard& b = *opened->view->GetBoardPtr();
  ASSERT_NE(b.GetNetManager(), nullptr);

  int32_t pads = 0, netted = 0;
  auto check = [&](const qeInstVia* pad) {
    ++pads;
    const qeCadNet* net = b.GetNetManager()->FindNet(pad->GetNetName());
    EXPECT_EQ(pad->GetDesignNet(), net) << static_cast<const char*>(pad->GetNetName());
    if (net != nullptr) ++netted;
    const qeNetConn* conn = pad->GetConnection();
    ASSERT_NE(conn, nullptr);
    bool listed = false;
    for (int32_t k = 0; k < conn->GetObjects().GetCount(); ++k) listed |= conn->GetObjects().GetAt(k) == pad;
    EXPECT_TRUE(listed);
  };
  for (int32_t i = 0; i < b.GetChildren().GetCount(); ++i) {
    const qeCadPcb* child = b.GetChildren().GetAt(i);
    if (child == nullptr) continue;
    if (child->GetTypeCode() == QE_TYPE_INSTCOMP) {
      const auto* comp = static_cast<const qeInstComp*>(child);
      if (!comp->IsPlaced()) continue;
      for (int32_t p = 0; p < comp->GetPins().GetCount(); ++p)
        if (comp->GetPins().GetAt(p) != nullptr) check(comp->GetPins().GetAt(p));
    } else if (child->GetTypeCode() == QE_TYPE_INSTPIN || child->GetTypeCode() == QE_TYPE_INSTVIA) {
      check(static_cast<const qeInstVia*>(child));
    }
  }
  EXPECT_GT(pads, 0);
  EXPECT_GT(netted, 0);

  qeContainerQuad<qeCadPcb> fresh;
  fresh.SetQueryMode(b.GetQuadTree().GetQueryMode());
  fresh.SetLeafCapacity(b.GetQuadTree().GetLeafCapacity());
  fresh.SetRoot(b.GetBoundBox());
  for (int32_t i = 0; i < b.GetChildren().GetCount(); ++i) fresh.Insert(b.GetChildren().GetAt(i));
  const qeRect box = b.GetBoundBox();
  const double w = box.GetWidth(), h = box.GetHeight();
  const qeRect windows[] = {box, qeRect(box.x1, box.y1, box.x1 + w / 2, box.y1 + h / 3),
                            qeRect(box.x1 + w / 3, box.y1 + h / 4, box.x1 + w * 0.7, box.y1 + h * 0.9)};
  for (size_t i = 0; i < std::size(windows); ++i)
    EXPECT_EQ(Overlapping(b.GetQuadTree(), windows[i]), Overlapping(fresh, windows[i])) << "window " << i;
  EXPECT_EQ(Overlapping(b.GetQuadTree(), box).size(), static_cast<size_t>(b.GetChildren().GetCount()));
}

TEST_F(PackedDocument, LayoutIsOneStreamOfTheArchiveAndAZeroByteThenTheTrailer) {
  DocumentFrame frame;
  auto board = LoadedView(frame, 50);
  frame.views.push_back(board.get());
  const std::string path = Path("layout.qed");
  ASSERT_TRUE(Save(frame, path));
  const std::string bytes = Slurp(path);
  ASSERT_GT(bytes.size(), 77u);
  EXPECT_EQ(bytes.substr(bytes.size() - 17), "$$QWER_3817_ZIP$$");
  EXPECT_EQ(bytes.substr(bytes.size() - 29, 12), "20191113" + std::string("\x08\0\0\0", 4));

  // The Python check reads the same file from outside.
  const std::string script = std::string(NORVANE_SOURCE_DIR) + "/tools/qed_check.py";
  const std::string command = "python3 '" + script + "' '" + path + "' > /dev/null";
  if (std::system("python3 -c 'import zlib' > /dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
}

TEST_F(PackedDocument, TwoDesignsOpenIntoTheWindowsLeft) {
  DocumentFrame frame;
  auto a = LoadedView(frame, 10);
  auto b = LoadedView(frame, 300);
  frame.views = {a.get(), b.get()};
  const std::string path = Path("two.qed");
  ASSERT_TRUE(Save(frame, path));

  // A fresh frame opens a window for the second design.
  auto opened = Open(path);
  ASSERT_TRUE(opened->ok);
  ASSERT_EQ(opened->frame.views.size(), 2u);
  // Slot 2, the larger board, went into the window opened for it.
  EXPECT_GT(opened->frame.views[1]->GetBoardPtr()->GetChildren().GetCount(),
            opened->frame.views[0]->GetBoardPtr()->GetChildren().GetCount());
  EXPECT_EQ(opened->frame.Only("0x0BD8").size(), 1u);
  EXPECT_TRUE(opened->frame.Only("two-document box").empty());

  // With one window already showing a design, the second design is read
  // through and dropped, and the two-document box says so.
  DocumentFrame busy;
  auto shown = LoadedView(busy, 7);
  auto free = std::make_unique<qePCBView>();
  free->SetFrame(&busy);
  free->OnSize(640, 480);
  busy.views = {shown.get(), free.get()};
  const int32_t before = shown->GetBoardPtr()->GetChildren().GetCount();
  free->SetInput(path.c_str(), QE_VIEW_KIND_QED);
  EXPECT_EQ(free->RunLoader(false), 1u);
  ASSERT_TRUE(free->HasBoard());
  EXPECT_EQ(free->GetBoardPtr()->GetChildren().GetCount(), opened->frame.views[0]->GetBoardPtr()->GetChildren().GetCount())
      << "the first design";
  EXPECT_EQ(shown->GetBoardPtr()->GetChildren().GetCount(), before);
  EXPECT_TRUE(busy.Only("0x0BD8").empty());
  EXPECT_EQ(busy.Only("two-document box").size(), 1u);
}

TEST_F(PackedDocument, AnOlderArchiveWithOneSlotOpens) {
  // Boards are written only at the current version; an older document is
  // shown by its frame record: no count, one slot, scale and area as floats.
  qePCBView::SetBuildInputs(20181208, "181208000000");
  DocumentFrame frame;
  qePCBView empty;
  empty.SetFrame(&frame);
  frame.views.push_back(&empty);
  const std::string path = Path("old.qed");
  ASSERT_TRUE(Save(frame, path));
  qePCBView::SetBuildInputs(20240101, "240101120000");
  MsgCapture capture;
  auto opened = Open(path);
  EXPECT_FALSE(capture.Contains("Unknown file format."));
  EXPECT_FALSE(capture.Contains("unsupported version"));
  EXPECT_EQ(opened->view->GetHeader()->GetBinaryVersion(), 20181208u);
  EXPECT_TRUE(opened->frame.Only("0x0BD8").empty());
  EXPECT_EQ(opened->view->m_loading.load(), qePCBView::BUSY_IDLE);
  EXPECT_EQ(opened->view->m_loadState.load(), qePCBView::LOAD_DONE);
}

TEST_F(PackedDocument, AFailedWriteIsReportedAndLeavesTheTargetAlone) {
  DocumentFrame frame;
  auto board = LoadedView(frame, 10);
  frame.views.push_back(board.get());
  const std::string target = Path("kept.qed");
  Spit(target, "earlier document");
  {
    // A frame without a record cannot be saved.
    RecordingFrame bare;
    board->SetFrame(&bare);
    board->SetInput(target.c_str(), QE_VIEW_KIND_QED);
    MsgCapture capture;
    EXPECT_FALSE(board->WritePackedDocument());
    EXPECT_TRUE(capture.Contains("cannot be accessed"));
    board->SetFrame(&frame);
  }
  {
    // A folder that cannot be written to.
    MsgCapture capture;
    board->SetInput(Path("missing/x.qed").c_str(), QE_VIEW_KIND_QED);
    EXPECT_FALSE(board->WritePackedDocument());
    EXPECT_TRUE(capture.Contains("cannot be accessed"));
  }
  EXPECT_EQ(Slurp(target), "earlier document");
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(m_folder)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1u) << "no temporary file is left";
}

// ------------------------------------------------------------ hostile files

std::string U32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

std::string Trailer(const std::string& packed, const std::string& unpacked) {
  return unpacked + U32(unpacked.size()) + "Length_UnPacked" + U32(15) + packed + U32(packed.size()) + "Length_Packed" +
         U32(13) + U32(2) + "20191113" + U32(8) + "$$QWER_3817_ZIP$$";
}

std::string Deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  out.resize(size);
  return out;
}

// The view after a refused file: empty, loading state reset, and a later
// good document still opens into it.
void ExpectRefused(qePCBView& view, MsgCapture& capture, const std::string& good) {
  EXPECT_FALSE(view.HasBoard());
  EXPECT_EQ(view.m_loadState.load(), qePCBView::LOAD_DONE);
  EXPECT_EQ(view.m_loading.load(), qePCBView::BUSY_IDLE);
  EXPECT_FALSE(plat::HasTimer(view.Handle(), QE_VIEW_TIMER_PROGRESS));
  EXPECT_TRUE(capture.Contains("Unknown file format.") || capture.Contains("unsupported version"));
  view.SetInput(good.c_str(), QE_VIEW_KIND_QED);
  EXPECT_EQ(view.RunLoader(false), 1u);
  EXPECT_TRUE(view.HasBoard()) << "the view stays usable";
  view.DeleteDesign();
}

void PackedDocument::ExpectFileRefused(DocumentFrame& frame, const std::string& path, const std::string& file,
                                       const std::string& good, const std::function<void(MsgCapture&)>& also) {
  Spit(path, file);
  qePCBView view;
  view.SetFrame(&frame);
  frame.views = {&view};
  MsgCapture capture;
  view.SetInput(path.c_str(), QE_VIEW_KIND_QED);
  view.RunLoader(false);
  if (also) also(capture);
  ExpectRefused(view, capture, good);
}

// Both ways of inflating are tried: a small document's stream whole, a
// large one's (more than 4 MB unpacked; random attribute text that does
// not compress) on a thread beside the reading, where the records are read
// before the damage is met and the checksum comes last.
TEST_F(PackedDocument, HostileFilesAreRefusedAndTheViewStaysUsable) {
  for (const int noiseTexts : {0, 80}) {
    SCOPED_TRACE(noiseTexts == 0 ? "stream inflated whole" : "stream inflated beside the reading");
    DocumentFrame frame;
    auto board = LoadedView(frame, 30);
    std::mt19937 random(20261217);
    for (int i = 0; i < noiseTexts; ++i) {
      std::string value(60000, ' ');
      for (char& c : value) c = static_cast<char>('!' + random() % 94);
      board->GetBoardPtr()->GetAttributes().SetAttribute(("NOISE" + std::to_string(i)).c_str(), value.c_str());
    }
    frame.views.push_back(board.get());
    const std::string good = Path("good.qed");
    ASSERT_TRUE(Save(frame, good));
    ExpectHostileFilesRefused(frame, good, noiseTexts > 0 ? size_t{4} << 20 : 0);
  }
}

void PackedDocument::ExpectHostileFilesRefused(DocumentFrame& frame, const std::string& good, size_t leastUnpacked) {
  const std::string bytes = Slurp(good);
  // The good file's parts.
  const size_t trailerStart = bytes.rfind("Length_UnPacked");
  ASSERT_NE(trailerStart, std::string::npos);
  std::string unpackedText;
  {
    const size_t lengthAt = trailerStart - 4;
    const uint32_t u = static_cast<uint8_t>(bytes[lengthAt]);
    unpackedText = bytes.substr(lengthAt - u, u);
  }
  const size_t streamEnd = trailerStart - 4 - unpackedText.size();
  const std::string stream = bytes.substr(0, streamEnd);
  std::string archive(std::stoul(unpackedText), '\0');
  ASSERT_GE(archive.size(), leastUnpacked);
  uLongf got = archive.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(archive.data()), &got, reinterpret_cast<const Bytef*>(stream.data()),
                       stream.size()),
            Z_OK);
  const std::string P = std::to_string(stream.size()), U = unpackedText;

  std::string badAdler = stream;
  badAdler.back() = static_cast<char>(badAdler.back() ^ 0x55);
  std::string flippedMidway = stream;
  flippedMidway[stream.size() / 2] = static_cast<char>(flippedMidway[stream.size() / 2] ^ 0x20);
  const std::string half = stream.substr(0, stream.size() / 2);
  std::string wrongVersion = archive;
  const size_t at = wrongVersion.find("16.3.0.0814");
  ASSERT_NE(at, std::string::npos);
  wrongVersion[at] = '9';
  const std::string tooLong = Deflate(archive + "extra bytes");

  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"empty", ""},
      {"16 bytes", std::string(16, 'x')},
      {"17 bytes", std::string(17, 'x')},
      {"marker only", "$$QWER_3817_ZIP$$"},
      {"trailer length text past the file", stream + U + U32(5000) + "Length_UnPacked" + U32(15) + P + U32(P.size()) +
                                                "Length_Packed" + U32(13) + U32(2) + "20191113" + U32(8) +
                                                "$$QWER_3817_ZIP$$"},
      {"trailer length past 1024", stream + Trailer(P, std::string(1100, '1'))},
      {"Length_Packed 0", stream + Trailer("0", U)},
      {"Length_Packed past the file", stream + Trailer(std::to_string(stream.size() + 100), U)},
      {"inflates to more bytes", tooLong + Trailer(std::to_string(tooLong.size()), U)},
      {"inflates to fewer bytes", stream + Trailer(P, std::to_string(std::stoul(U) + 10))},
      {"bad Adler-32", badAdler + Trailer(P, U)},
      {"a byte flipped midway", flippedMidway + Trailer(P, U)},
      {"the stream cut in half", half + Trailer(std::to_string(half.size()), U)},
      {"Length_UnPacked of 4 GB", stream + Trailer(P, "4294967296")},
      {"Length_UnPacked not a number", stream + Trailer(P, "12x")},
      {"wrong Version", Deflate(wrongVersion) + Trailer(std::to_string(Deflate(wrongVersion).size()), U)},
      {"wrong Version, plain archive", wrongVersion},
      {"plain archive cut short", archive.substr(0, archive.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFileRefused(frame, Path("hostile.qed"), c.file, good);
  }
}

// The process's resident memory in bytes, now ("VmRSS") or at its peak
// ("VmHWM"); -1 when it cannot be read.
int64_t ResidentBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(line.find(':') + 1)) * 1024;
  return -1;
}

// Starts the peak over from the present; false where the system cannot.
bool ResetResidentPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return clear.good();
}

// A trailer's unpacked length is only a claim. A stream of 1 MB claiming a
// thousand times that (within what deflate could give) is refused once its
// stream breaks or ends, having taken memory only for what it gave: the
// whole claimed length was once made present before the first byte was
// inflated, a gigabyte here.
TEST_F(PackedDocument, ALengthClaimedFarBeyondTheStreamTakesNoMemoryForIt) {
  DocumentFrame frame;
  auto board = LoadedView(frame, 30);
  frame.views.push_back(board.get());
  const std::string good = Path("good.qed");
  ASSERT_TRUE(Save(frame, good));
  std::mt19937 random(148);
  std::string noise(size_t{1} << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* name;
    std::string stream;
  } cases[] = {
      {"a megabyte of zeros", std::string(size_t{1} << 20, '\0')},
      {"a sound stream that ends a thousand times early", Deflate(noise)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string claim = std::to_string(c.stream.size() * 1000);
    if (!ResetResidentPeak()) GTEST_SKIP() << "the resident peak cannot be reset here";
    const int64_t before = ResidentBytes("VmRSS:");
    ExpectFileRefused(frame, Path("claims.qed"), c.stream + Trailer(std::to_string(c.stream.size()), claim), good,
                      [&](MsgCapture& capture) {
                        EXPECT_TRUE(capture.Contains("its packed stream could not be read"));
                        const int64_t peak = ResidentBytes("VmHWM:");
                        ASSERT_GT(before, 0);
                        // Under the sanitizers the archive's room comes from
                        // their own allocators, which may make it present.
                        if (!qeLibrary::kSanitizedBuild)
                          EXPECT_LT(peak - before, int64_t{100} << 20) << "peak " << peak << ", before " << before;
                      });
  }
}

// A frame record holds one design per document window: a count beyond
// them (a few bytes of zero slots that compress to almost nothing could
// otherwise ask for thousands of designs), beyond the file, or below zero is
// refused as damage before any design is read.
TEST_F(PackedDocument, DocumentCountsNoFrameWritesAreRefused) {
  DocumentFrame frame;
  auto board = LoadedView(frame, 5);
  frame.views.push_back(board.get());
  const std::string good = Path("good.qed");
  ASSERT_TRUE(Save(frame, good));
  const struct {
    const char* name;
    int32_t count;
    int32_t emptySlots;
  } cases[] = {
      {"count_past_the_file", 0x7FFFFFFF, 0},
      {"three_empty_slots", 3, 3},
      {"empty_slots_1500", 1500, 1500},
      {"negative_count", -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The count follows the header, the frame word and the package word.
    qeArchiveString prefix;
    {
      qeCadFileHeader header;
      header.SetBinaryVersion(20240101);
      header.SetVersion("16.3.0.0814");
      prefix << static_cast<int32_t>(1);
      header.Write(prefix);
    }
    prefix << static_cast<int32_t>(1) << static_cast<int32_t>(0) << c.count;
    for (int32_t i = 0; i < c.emptySlots; ++i) prefix << static_cast<int32_t>(0);
    std::string archive(prefix.GetData(), static_cast<size_t>(prefix.GetLength()));
    archive.push_back('\0');
    const std::string stream = Deflate(archive);
    ExpectFileRefused(frame, Path(std::string(c.name) + ".qed"),
                      stream + Trailer(std::to_string(stream.size()), std::to_string(archive.size())), good,
                      [&](MsgCapture& capture) {
                        EXPECT_TRUE(capture.Contains("is damaged: a count of " + std::to_string(c.count)));
                        EXPECT_EQ(frame.owned.size(), 0u) << "no window is opened for a refused document";
                      });
  }
}

// Opens damaged copies of one small saved document, each in a fresh view:
// 1 when a design opened, 0 when refused with a message, 2 when neither.
class PackedDocumentDamage : public PackedDocument {
 protected:
  void SetUp() override {
    PackedDocument::SetUp();
    DocumentFrame frame;
    auto board = LoadedView(frame, 1);
    frame.views.push_back(board.get());
    const std::string good = Path("small.qed");
    ASSERT_TRUE(Save(frame, good));
    bytes = Slurp(good);
  }
  int TryOpen(const std::string& file) {
    const std::string path = Path("damaged.qed");
    Spit(path, file);
    DocumentFrame f;
    qePCBView view;
    view.SetFrame(&f);
    f.views = {&view};
    MsgCapture capture;
    view.SetInput(path.c_str(), QE_VIEW_KIND_QED);
    view.RunLoader(false);
    EXPECT_EQ(view.m_loading.load(), qePCBView::BUSY_IDLE);
    EXPECT_EQ(view.m_loadState.load(), qePCBView::LOAD_DONE);
    return view.HasBoard() ? 1 : (capture.Contains("Unknown file format.") || capture.Contains("unsupported") ? 0 : 2);
  }
  std::string bytes;
};

TEST_F(PackedDocumentDamage, EveryCutIsRefused) {
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    EXPECT_EQ(TryOpen(bytes.substr(0, cut)), 0);
  }
}

// A flipped byte in the stream or the trailer is caught by the checksum,
// the lengths or the markers; none may open a damaged design silently.
TEST_F(PackedDocumentDamage, EveryFlippedByteIsRefusedOrReadWhole) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string flipped = bytes;
    flipped[i] = static_cast<char>(flipped[i] ^ 0x20);
    EXPECT_NE(TryOpen(flipped), 2) << "byte " << i << ": neither opened nor refused with a message";
  }
}

TEST_F(PackedDocument, AMissingFileEndsTheLoadSilentlyWithTheWindowOpen) {
  DocumentFrame frame;
  qePCBView view;
  view.SetFrame(&frame);
  frame.views = {&view};
  MsgCapture capture;
  view.SetInput(Path("absent.qed").c_str(), QE_VIEW_KIND_QED);
  EXPECT_EQ(view.RunLoader(false), 1u);
  EXPECT_FALSE(view.HasBoard());
  EXPECT_EQ(view.m_loading.load(), qePCBView::BUSY_IDLE);
  EXPECT_TRUE(frame.Only("close").empty());
}

// ------------------------------------------------------------ attachments

TEST_F(PackedDocument, AttachmentsTravelWithTheSavedDocuments) {
  using Lists = std::map<std::string, std::vector<std::string>>;
  DocumentFrame frame;
  frame.temp = Path("tmp");
  fs::create_directories(frame.temp);
  auto board = LoadedView(frame, 5);
  frame.views.push_back(board.get());
  Spit(Path("notes.txt"), "first notes");
  Spit(Path("b.txt"), "second file");
  frame.AddAttachment({"Attachments", Path("notes.txt")});
  frame.AddAttachment({"Attachments", Path("missing.txt")});  // left out, the others written

  // After a save the lists are one list under the saved file.
  const std::string doc1 = Path("one.qed");
  ASSERT_TRUE(Save(frame, doc1));
  EXPECT_EQ(frame.lists, (Lists{{doc1, {"notes.txt"}}}));
  const std::string command =
      "python3 '" + std::string(NORVANE_SOURCE_DIR) + "/tools/qed_check.py' '" + doc1 + "' > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << "the container lies between stream and trailer";

  // Opened: registered; registering the same key again adds nothing.
  auto opened = Open(doc1);
  ASSERT_TRUE(opened->ok);
  EXPECT_EQ(opened->frame.lists, (Lists{{doc1, {"notes.txt"}}}));
  opened->frame.lists[doc1].clear();
  opened->view->RegisterAttachments();
  EXPECT_TRUE(opened->frame.lists[doc1].empty());
  opened->frame.lists[doc1] = {"notes.txt"};

  // Every open document's attachments go into the saved file, the packaged
  // ones unpacked from their document first.
  opened->frame.temp = frame.temp;
  opened->frame.AddAttachment({"Attachments", Path("b.txt")});
  const std::string doc2 = Path("two.qed");
  ASSERT_TRUE(Save(opened->frame, doc2));
  EXPECT_EQ(opened->frame.lists, (Lists{{doc2, {"notes.txt", "b.txt"}}}));
  fs::remove_all(m_folder / "out");
  fs::create_directories(m_folder / "out");
  CSelfExtractor container;
  container.SetPackagePath(doc2);
  ASSERT_EQ(container.ExtractAll((m_folder / "out").string()), QE_PKG_DONE);
  EXPECT_EQ(Slurp((m_folder / "out" / "notes.txt").string()), "first notes");
  EXPECT_EQ(Slurp((m_folder / "out" / "b.txt").string()), "second file");
  EXPECT_FALSE(fs::exists(m_folder / "tmp" / "norvane" / "attachments")) << "the work folder is cleared";

  // A package save leaves the lists as they were.
  opened->view->m_savingForPackage = true;
  ASSERT_TRUE(Save(opened->frame, Path("package.qed")));
  opened->view->m_savingForPackage = false;
  EXPECT_EQ(opened->frame.lists, (Lists{{doc2, {"notes.txt", "b.txt"}}}));

  // The same file name registered from another document: the last one kept.
  opened->view->SetInput(doc1.c_str(), QE_VIEW_KIND_QED);
  opened->view->RegisterAttachments();
  EXPECT_EQ(opened->frame.lists, (Lists{{doc1, {"notes.txt"}}, {doc2, {"b.txt"}}}));
}

// ------------------------------------------------------------ package save

// The reference designator of the board's first placed component.
std::string FirstRefDes(const qePCBView& view) {
  const qeContainerVector<qeCadPcb*>& children = view.GetBoardPtr()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (auto* c = dynamic_cast<qeInstComp*>(children.GetAt(i))) return static_cast<const char*>(c->GetRefDes());
  return "(none)";
}

TEST_F(PackedDocument, PackageSaveHidesTextsInTheFileOnlyAndPutsThemBack) {
  DocumentFrame frame;
  frame.temp = Path("tmp");
  auto board = LoadedView(frame, 40);
  auto other = LoadedView(frame, 40);
  frame.views = {board.get(), other.get()};
  ASSERT_EQ(FirstRefDes(*board), "U0");
  struct Case {
    const char* name;
    uint8_t hide;
    const char* file;
    bool written;
    const char* refDesInFile;
  };
  const Case cases[] = {
      {"hiding off", 0, "plain.qed", true, "U0"},
      {"hiding on", 1, "hidden.qed", true, ""},
      {"hiding on, write fails", 1, "missing/x.qed", false, nullptr},
      {"not a .qed path", 0, "x.qedx", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.file);
    board->SetInput(path.c_str(), QE_VIEW_KIND_QED);
    std::fill(std::begin(board->m_hidingOptions), std::end(board->m_hidingOptions), 1);
    board->m_hidingOptions[0] = c.hide;
    board->m_savingForPackage = true;
    MsgCapture capture;
    EXPECT_EQ(board->SaveForPackage(), c.written ? 1 : 0);
    board->m_savingForPackage = false;
    EXPECT_EQ(board->m_hidingOptions[0], 0);
    EXPECT_EQ(FirstRefDes(*board), "U0") << "the open designs show their texts again";
    EXPECT_EQ(FirstRefDes(*other), "U0");
    EXPECT_EQ(frame.Only("recent " + path).size(), c.written ? 1u : 0u);
    if (c.refDesInFile != nullptr) {
      auto opened = Open(path);
      ASSERT_TRUE(opened->ok);
      EXPECT_EQ(FirstRefDes(*opened->view), c.refDesInFile);
    }
  }
}

// Reviews made with the review tool, with a reply, comment shapes of three
// kinds, a measured comment and the display settings stored with each,
// read back the same and written again to the same bytes.
TEST_F(PackedDocument, ReviewsWithShapesAndStoredSettingsReadBackTheSame) {
  DocumentFrame frame;
  auto board = FixtureView(frame);
  ASSERT_TRUE(board->HasBoard());
  frame.views.push_back(board.get());
  // The window of the view that opens it, so that the view record reads
  // back the same.
  board->OnSize(1001, 777);
  qeReviewItemProc& proc = board->m_reviewProc;
  auto stroke = [&](int32_t tool, const qePoint& from, const qePoint& to, const char* text) {
    proc.SetTool(tool);
    proc.SetText(qeString(text));
    proc.SetMode(qeReviewItemProc::MODE_NEW);
    proc.StartShape(board.get(), from);
    proc.DragShape(board.get(), to);
    proc.FinishShape(board.get(), to);
  };
  stroke(qeReviewItemProc::TOOL_RECT, qePoint(200, 150), qePoint(420, 330), "");
  stroke(qeReviewItemProc::TOOL_TEXT, qePoint(300, 120), qePoint(300, 120), "Check C1 clearance");
  qePcbReview* first = board->m_currentReview;
  ASSERT_NE(first, nullptr);
  first->SetComment(qeString("Check C1 clearance"));
  first->flagState = qeGfxReview::FLAG_FOLLOW_UP;
  proc.ReplyToReview(board.get(), first)->SetComment(qeString("Moved by 0.2 mm"));
  // A second review with an ellipse, an arrow and a measured comment, made
  // under other display settings.
  board->m_currentReview = nullptr;
  board->m_displayDB.SetOption(QE_OPT_GRID, board->m_displayDB.GetOption(QE_OPT_GRID) == 1 ? 0 : 1);
  stroke(qeReviewItemProc::TOOL_ELLIPSE, qePoint(500, 300), qePoint(600, 380), "");
  stroke(qeReviewItemProc::TOOL_ARROW, qePoint(480, 260), qePoint(520, 310), "");
  qePcbReview* second = board->m_currentReview;
  ASSERT_NE(second, first);
  auto* dimension = new qePcbDim();
  dimension->SetFirstPoint(new qePoint(10, 10));
  dimension->SetSecondPoint(new qePoint(60, 10));
  dimension->SetColor(proc.GetBoxStyleLineColor());
  dimension->SetLayer(qePcbReview::LAYER_REVIEW);
  second->AddChild(dimension);
  // The board covers its reviews, as the dimension tool keeps it.
  board->GetBoardPtr()->SetBoundBox(board->GetBoardPtr()->GetBoundBox().GetMerged(second->GetBoundBox()));

  const std::string path = Path("reviews.qed");
  ASSERT_TRUE(Save(frame, path));
  auto opened = Open(path);
  ASSERT_TRUE(opened->ok);
  qePCBView& view = *opened->view;
  std::vector<const qePcbReview*> reviews;
  const qeContainerVector<qeCadPcb*>& children = view.GetBoardPtr()->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i)->GetTypeCode() == QE_TYPE_PCBREVIEW)
      reviews.push_back(static_cast<const qePcbReview*>(children.GetAt(i)));
  ASSERT_EQ(reviews.size(), 2u);
  EXPECT_EQ(std::string(reviews[0]->GetReviewId()), "0");
  EXPECT_EQ(std::string(reviews[0]->GetComment()), "Check C1 clearance");
  EXPECT_EQ(reviews[0]->flagState, qeGfxReview::FLAG_FOLLOW_UP);
  ASSERT_EQ(reviews[0]->GetReplies().GetCount(), 1);
  EXPECT_EQ(std::string(reviews[0]->GetReplies().GetAt(0)->GetReviewId()), "1");
  EXPECT_EQ(reviews[0]->GetMarkupShapes().GetCount(), 2);
  EXPECT_EQ(std::string(reviews[1]->GetReviewId()), "2");
  ASSERT_EQ(reviews[1]->GetMarkupShapes().GetCount(), 2);
  EXPECT_EQ(reviews[1]->GetMarkupShapes().GetAt(0)->GetOutline()->GetCount(), qeReviewItemProc::kEllipsePoints);
  EXPECT_EQ(reviews[1]->GetMarkupShapes().GetAt(1)->GetMarkupKind(), qeReviewItemProc::KIND_ARROW);
  ASSERT_EQ(reviews[1]->GetMarkupDims().GetCount(), 1);
  EXPECT_EQ(reviews[1]->GetMarkupDims().GetAt(0)->GetColor().GetValue(), proc.GetBoxStyleLineColor().GetValue());
  const qePcbShape* box = reviews[0]->GetMarkupShapes().GetAt(0);
  const qePcbShape* made = first->GetMarkupShapes().GetAt(0);
  EXPECT_EQ(box->GetOutline()->GetBounds().x1, made->GetOutline()->GetBounds().x1);
  EXPECT_EQ(box->GetOutline()->GetBounds().y2, made->GetOutline()->GetBounds().y2);
  // The settings stored with each review, as they were when it was drawn.
  for (const char* id : {"0", "2"}) {
    SCOPED_TRACE(id);
    const qeDisplayDB* saved = board->FindReviewDisplay(qeString(id));
    const qeDisplayDB* read = view.FindReviewDisplay(qeString(id));
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetOption(QE_OPT_GRID), saved->GetOption(QE_OPT_GRID));
  }
  EXPECT_NE(view.FindReviewDisplay(qeString("0"))->GetOption(QE_OPT_GRID),
            view.FindReviewDisplay(qeString("2"))->GetOption(QE_OPT_GRID));
  // New reviews after the load take the next free number.
  EXPECT_EQ(view.m_reviewProc.GetCounter(), 3);

  const std::string again = Path("reviews-again.qed");
  ASSERT_TRUE(Save(opened->frame, again));
  EXPECT_EQ(Slurp(path), Slurp(again));
  if (const char* keep = std::getenv("REVIEW_QED_OUT")) fs::copy_file(path, keep, fs::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace qeTest
