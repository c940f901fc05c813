// The reader on ready extract output: the views it writes, the hand-written
// extract read on eight threads, public sample lines, and the parse threads'
// order, failures and determinism.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "brd_support.h"
#include "formats/framework/qeManagedBoard.h"
#include "foundation/qeMsg.h"
#include "platform/thread.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::BrdSandbox;

namespace {

// An unreadable folder gives an empty string. The extract test compares the result from before and
// after the parse, so a reader that changed the process's folder and left it so would fail.
std::string Cwd() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

TEST(AllegroViews, WrittenTextsAreTheGoldenBytes) {
  for (int v = 0; v < static_cast<int>(eBrdView::Count); ++v) {
    const eBrdView view = static_cast<eBrdView>(v);
    const std::string golden = qeTest::ReadText(qeTest::BrdData(std::string("views/") + qeAllegroViewFileName(view)));
    // Without this stop an empty golden file would match a view that came out empty, and the
    // comparison below would pass with nothing checked.
    ASSERT_FALSE(golden.empty()) << qeAllegroViewFileName(view);
    EXPECT_EQ(qeAllegroViewText(view), golden) << qeAllegroViewFileName(view);
  }
  // rfind with start 0 is a starts-with test. The newline after the run fixes its length exactly:
  // 71 marks for Shape, 70 for the other three.
  EXPECT_EQ(qeAllegroViewText(eBrdView::Shape).rfind(std::string(71, '#') + "\n#\n", 0), 0u);
  for (eBrdView v : {eBrdView::Board, eBrdView::Trace, eBrdView::Fill})
    EXPECT_EQ(qeAllegroViewText(v).rfind(std::string(70, '#') + "\n#\n", 0), 0u);
}

// The field lines of each block, counted as the extract program numbers its
// pieces: the readers demand two more pieces than a block has fields.
TEST(AllegroViews, BlockFieldsGiveTheReadersPieceCounts) {
  struct Expect {
    eBrdView view;
    // A row like S!1!TOP!POSITIVE!YES!COPPER!1.4!CONDUCTOR! holds the letter, seven fields and the
    // empty piece after the last mark, so seven field lines give 9.
    std::vector<int> pieces;  // per block
  };
  const Expect expects[] = {{eBrdView::Shape, {18}},
                            {eBrdView::Board, {9, 2, 19, 19, 27}},
                            {eBrdView::Trace, {21}},
                            {eBrdView::Fill, {21}}};
  for (const Expect& e : expects) {
    std::vector<int> counts;
    // Each block whose first field is not LAYER_SORT overwrites this, so the last such block
    // decides; -1 would mean that none was found.
    int conditionsBeforeFirstField = -1;
    std::istringstream in(qeAllegroViewText(e.view));
    std::string line;
    int fields = 0, conditions = 0;
    while (std::getline(in, line)) {
      if (line == "END") {
        // END closes a block, and the counters start again for the next one. A block without field
        // lines gives 0 + 2 = 2, the second Board entry.
        counts.push_back(fields + 2);
        fields = conditions = 0;
      } else if (!line.empty() && line[0] == '\t') {
        // A tabbed line is a field unless it has a spaced = or != or is OR alone. Another form of
        // condition line would be counted as a field and raise the piece count.
        const bool condition = line.find(" = ") != std::string::npos ||
                               line.find(" != ") != std::string::npos || line == "\tOR";
        if (condition) ++conditions;
        else if (fields++ == 0 && line != "\tLAYER_SORT") conditionsBeforeFirstField = conditions;
      }
    }
    EXPECT_EQ(counts, e.pieces) << qeAllegroViewFileName(e.view);
    if (e.view == eBrdView::Board) {
      EXPECT_EQ(conditionsBeforeFirstField, 7);  // six and "OR"
    }
  }
}

// Reads the hand-written extract as a ".extracta" input.
struct ExtractaRead {
  BrdSandbox box;
  std::string input;
  ExtractaRead() {
    // The outputs share the stem board and differ in extension. The reader gets the .extracta path
    // and finds the rest beside it, so a test can spoil one output by changing its file here.
    qeTest::CopyExtractaFixture(box.Path("design"));
    input = box.Path("design/board.extracta");
  }
};

TEST(AllegroExtracta, HandWrittenExtractIsReadWhateverTheToolVariablesHold) {
  ExtractaRead r;
  // A program that would leave a trace if it ran.
  qeTest::WriteFakeExtract(r.box.Path("cds"), "/tools/pcb/bin/", r.box.Path("log"), r.box.Path("none"));
  ::setenv("CDSROOT", r.box.Path("cds").c_str(), 1);
  ::setenv("SIGRITY_EDA_DIR", r.box.Path("cds").c_str(), 1);
  r.box.MakeDebugFolder();  // keeps the work folder, to look at the views
  const std::string cwd = Cwd();
  qeTest::MsgCapture capture;
  qeManagedBoard board;
  {
    // The inner scope ends the reader first, so the checks after it on the log, the debug folder
    // and the working directory see what its destructor left.
    qePcbParserBRD reader(qeFile(r.input.c_str()));
    reader.Parse(&board.board);
    EXPECT_TRUE(reader.IsExtractaMode());
    const qePcbTransUtilBRD& s = reader.GetRecords();
    EXPECT_EQ(s.layers.GetCount(), 7);
    EXPECT_EQ(s.layerCount, 4);
    EXPECT_EQ(reader.LookupSubclass("GND"), 2u);
    EXPECT_EQ(reader.LookupSubclass("SIG3"), 3u);
    ASSERT_EQ(s.padstacks.GetCount(), 5);
    const stSTK_BRD& via = s.padstacks.GetAt(0);
    EXPECT_EQ(via.pads.GetCount(), 5);  // no "~AVL" or "~DRILL" record
    // The regular, thermal and anti pads have a flag each. Here the regular pad repeats the inner
    // layer before it, so its flag is set while the anti-pad's is not.
    EXPECT_TRUE(via.pads.GetAt(2).sameRegular);
    EXPECT_FALSE(via.pads.GetAt(2).sameAnti);  // the SIG3 anti-pad differs
    EXPECT_EQ(via.plating, 2u);
    EXPECT_EQ(via.holeShape, 0x100u);
    EXPECT_EQ(via.drillValue1, 0.5);
    EXPECT_EQ(s.padstacks.GetAt(2).pads.GetAt(0).regularShape, 0x1000000u);
    EXPECT_EQ(s.padstacks.GetAt(2).pads.GetAt(0).regularShapeName, "SHP_CUSTOM");
    EXPECT_EQ(s.padstacks.GetAt(3).plating, 4u);
    EXPECT_EQ(s.padstacks.GetAt(3).holeShape, 0x400u);
    ASSERT_EQ(s.pins.GetCount(), 4);
    EXPECT_EQ(s.pins.GetAt(3).pinClass, 0x1000000u);
    EXPECT_EQ(s.pins.GetAt(3).x, 1250);
    EXPECT_EQ(s.pins.GetAt(3).padstackType, 0x10000u);
    EXPECT_TRUE(s.pins.GetAt(2).symMirror);
    ASSERT_EQ(s.components.GetCount(), 3);
    EXPECT_EQ(s.components.GetAt(2).symType, 0x1000000u);
    EXPECT_EQ(s.components.GetAt(1).compClass, 0x20000u);
    ASSERT_EQ(s.geometries.GetCount(), 3);  // board, U1, the mechanical symbol
    const stGEOM_BRD& boardDrawing = s.geometries.GetAt(s.boardGeometryIndex);
    EXPECT_EQ(boardDrawing.polys.GetCount(), 3);  // outline, wire, drafting note
    EXPECT_EQ(boardDrawing.polys.GetAt(0).edges.GetCount(), 3);
    EXPECT_EQ(boardDrawing.polys.GetAt(1).edges.GetAt(0).endLayer, "BOTTOM");
    ASSERT_EQ(boardDrawing.shapes.GetCount(), 1);
    EXPECT_EQ(boardDrawing.shapes.GetAt(0).outline.GetCount(), 2);
    EXPECT_EQ(boardDrawing.shapes.GetAt(0).voids.GetCount(), 1);
    ASSERT_EQ(boardDrawing.texts.GetCount(), 1);
    EXPECT_EQ(boardDrawing.texts.GetAt(0).blockInt1, 3);
    EXPECT_EQ(boardDrawing.texts.GetAt(0).blockValue2, 30.0);
    const stGEOM_BRD& u1 = s.geometries.GetAt(1);
    EXPECT_EQ(u1.refDes, "U1");
    EXPECT_EQ(u1.polys.GetCount(), 1);
    EXPECT_EQ(u1.polys.GetAt(0).edges.GetCount(), 2);
    EXPECT_EQ(u1.figures.GetCount(), 2);
    EXPECT_TRUE(u1.figures.GetAt(0).fillFlag);
    ASSERT_EQ(u1.texts.GetCount(), 1);
    EXPECT_EQ(u1.texts.GetAt(0).justification, 2u);
    EXPECT_EQ(u1.texts.GetAt(0).blockValue3, 0.0);  // not reached by the scan
    EXPECT_EQ(s.geometries.GetAt(2).figures.GetAt(0).kind, 0x400u);
    ASSERT_EQ(s.traces.GetCount(), 2);
    EXPECT_EQ(s.traces.GetAt(0).edges.GetCount(), 3);
    ASSERT_EQ(s.fills.GetCount(), 4);
    EXPECT_EQ(s.fills.GetAt(0).outline.GetCount(), 3);
    EXPECT_EQ(s.fills.GetAt(0).voids.GetAt(0).edges.GetCount(), 2);
    EXPECT_TRUE(s.fills.GetAt(1).crossHatched);
    EXPECT_EQ(s.fills.GetAt(2).outline.GetCount(), 4);
    EXPECT_EQ(s.fills.GetAt(3).outline.GetCount(), 0);
    ASSERT_EQ(s.shapePads.GetCount(), 2);
    EXPECT_EQ(s.shapePads.GetAt(0).unit, 1);
    EXPECT_EQ(s.shapePads.GetAt(0).shape.outline.GetCount(), 3);
    EXPECT_EQ(s.shapePads.GetAt(1).name, "HATCHED");

    // The views were written in extracta mode too, byte for byte.
    for (int v = 0; v < static_cast<int>(eBrdView::Count); ++v) {
      const eBrdView view = static_cast<eBrdView>(v);
      EXPECT_EQ(qeTest::ReadText(reader.GetViewPath(view)), qeAllegroViewText(view));
    }
    EXPECT_EQ(reader.GetWorkFolder().rfind(r.box.Path("tmp/norvane/debug/"), 0), 0u);
  }
  EXPECT_TRUE(capture.Contains("Information extracta mode"));
  EXPECT_FALSE(capture.Contains("Unknown Token"));
  EXPECT_FALSE(capture.Contains("Invalid ascii data"));
  EXPECT_TRUE(qeTest::BrdSandbox::Entries(r.box.Path("log")).empty());  // nothing ran
  EXPECT_EQ(r.box.DebugFolders().size(), 1u);
  EXPECT_EQ(Cwd(), cwd);
  EXPECT_EQ(BrdSandbox::Entries(r.box.Path("design")).size(), 8u);  // the input's folder stays
}

TEST(AllegroExtracta, WorkFolderGoesAfterTheRead) {
  ExtractaRead r;
  qeManagedBoard board;
  {
    qePcbParserBRD reader(qeFile(r.input.c_str()));
    reader.Parse(&board.board);
    // An empty folder list alone would also come from a parse that read nothing.
    EXPECT_EQ(reader.GetRecords().traces.GetCount(), 2);
  }
  EXPECT_TRUE(r.box.ImportFolders().empty());
}

// The loader builds a reader and deletes it unread: nothing is made, run or
// reported.
TEST(AllegroExtracta, ReaderBuiltAndDeletedUnreadLeavesNothing) {
  BrdSandbox box;
  qeTest::MsgCapture capture;
  { qePcbParserBRD reader(qeFile(box.Path("board.brd").c_str())); }
  EXPECT_EQ(capture.count(), 0u);
  EXPECT_TRUE(BrdSandbox::Entries(box.Path("tmp")).empty());
}

TEST(AllegroExtracta, OtherLetterCaseIsABoardNotExtractOutput) {
  BrdSandbox box;
  // The file must exist, though empty: a missing one raises as well, as the next test shows, and
  // the letter case would then decide nothing.
  qeTest::WriteText(box.Path("board.EXTRACTA"), "");
  qeTest::MsgCapture capture;
  qeManagedBoard board;
  qePcbParserBRD reader(qeFile(box.Path("board.EXTRACTA").c_str()));
  EXPECT_THROW(reader.Parse(&board.board), uint32_t);
  EXPECT_FALSE(reader.IsExtractaMode());
  EXPECT_TRUE(capture.Contains("Allegro PCB Desinger is not installed"));
  EXPECT_TRUE(box.ImportFolders().empty());
}

TEST(AllegroExtracta, MissingInputRaisesNotFound) {
  BrdSandbox box;
  qeTest::MsgCapture capture;
  qeManagedBoard board;
  qePcbParserBRD reader(qeFile(box.Path("gone.brd").c_str()));
  try {
    reader.Parse(&board.board);
    // FAIL returns from the test, so a parse that does not raise skips the message check.
    // EXPECT_THROW would test only the type, while the catch compares the code.
    FAIL() << "no raise";
  } catch (uint32_t code) {
    EXPECT_EQ(code, QE_BRD_RAISE);
  }
  EXPECT_TRUE(capture.Contains("gone.brd\nThe specified path does not exist."));
}

TEST(AllegroExtracta, MissingOutputsAreNamedAndAMissingLayerOutputRaises) {
  {
    ExtractaRead r;
    ::unlink(r.box.Path("design/board.fil").c_str());
    qeTest::MsgCapture capture;
    qeManagedBoard board;
    qePcbParserBRD reader(qeFile(r.input.c_str()));
    reader.Parse(&board.board);
    // A missing later output is reported by name and leaves its own records empty; the other
    // outputs are still read, so both traces are there.
    EXPECT_TRUE(capture.Contains("board.fil\nThe specified path does not exist."));
    EXPECT_EQ(reader.GetRecords().fills.GetCount(), 0);
    EXPECT_EQ(reader.GetRecords().traces.GetCount(), 2);
  }
  // The empty string stands for no file at all. The second text is a file with a heading row
  // alone, which has neither a header line nor a conductor.
  for (const char* layer : {"", "A!LAYER_SORT!\n"}) {
    ExtractaRead r;
    qeTest::WriteText(r.box.Path("design/board.lay"), layer);
    if (*layer == 0) ::unlink(r.box.Path("design/board.lay").c_str());
    qeTest::MsgCapture capture;
    qeManagedBoard board;
    qePcbParserBRD reader(qeFile(r.input.c_str()));
    EXPECT_THROW(reader.Parse(&board.board), uint32_t);
    EXPECT_TRUE(capture.Contains("Extracta cannot be executed or failed to export design data"));
    EXPECT_EQ(reader.GetRecords().pins.GetCount(), 0);  // the later readers never started
    // The reader is still alive here, so the folder may not wait for the destructor after a raise.
    EXPECT_TRUE(r.box.ImportFolders().empty());
  }
}

// A reader's failure is raised (with its message box) on the caller's
// thread, never on the worker's, which must not wait for a box's delivery.
TEST(AllegroExtracta, FailureOfAReaderIsRaisedOnTheCallersThread) {
  ExtractaRead r;
  ::unlink(r.box.Path("design/board.lay").c_str());
  // The observer is a plain function with a self pointer, hence the static member and the cast.
  // Reader threads may report at the same time, so the list has a lock.
  struct Seen {
    std::mutex lock;
    std::vector<std::pair<uint64_t, std::string>> reports;
    static void Observe(void* self, uint32_t, const char* message, const char*) {
      Seen* s = static_cast<Seen*>(self);
      std::lock_guard<std::mutex> hold(s->lock);
      s->reports.emplace_back(plat::CurrentThreadId(), message != nullptr ? message : "");
    }
  } seen;
  qeMsgSetObserver(&Seen::Observe, &seen);
  qeManagedBoard board;
  {
    qePcbParserBRD reader(qeFile(r.input.c_str()));
    EXPECT_THROW(reader.Parse(&board.board), uint32_t);
  }
  // Must come before seen goes out of scope: the observer holds a pointer to this local, and a
  // later message would write to a dead object.
  qeMsgSetObserver(nullptr, nullptr);
  int raised = 0;
  for (const auto& [thread, message] : seen.reports) {
    // Other messages may come from whichever thread met them. The count after the loop matters
    // too: with no raise message at all, the thread check would never run.
    if (message.find("Extracta cannot be executed") == std::string::npos) continue;
    ++raised;
    EXPECT_EQ(thread, plat::CurrentThreadId());
  }
  EXPECT_EQ(raised, 1);
}

TEST(AllegroPublicSample, KicadHeaderAndPadDefinitionRowsRead) {
  qeTest::MsgCapture capture;
  qePcbParserBRD reader(qeFile("All_Preamp.brd"));
  // Its layer rows come from a view with more fields, so none is taken:
  // the header is, and the read fails for want of conductor layers.
  EXPECT_THROW(reader.ReadOutputText(eBrdOutput::Layer, qeTest::ReadText(qeTest::BrdData("kicad/All_Preamp.lay")),
                                     qeString("All_Preamp.lay")),
               uint32_t);
  const qePcbTransUtilBRD& s = reader.GetRecords();
  EXPECT_EQ(s.headerText1, "Z:/k-mr/All_Preamp.brd");
  EXPECT_EQ(s.headerNumbers[2], 10440);
  EXPECT_EQ(s.unit, 0);
  // This is the header's own count, as no conductor row was taken to correct it; what the header
  // gave survives the raise.
  EXPECT_EQ(s.layerCount, 2);
  EXPECT_EQ(s.headerText5, "OUT OF DATE");
  EXPECT_TRUE(capture.Contains("Line:3, All_Preamp.lay"));

  reader.ReadOutputText(eBrdOutput::Padstack, qeTest::ReadText(qeTest::BrdData("kicad/All_Preamp.pad")),
                        qeString("All_Preamp.pad"));
  ASSERT_EQ(s.padstacks.GetCount(), 3);
  const stSTK_BRD& via = s.padstacks.GetAt(0);
  EXPECT_EQ(via.name, "VIA");
  // Every row but "~DRILL": the sample spells its availability row "~ALV",
  // which is not the "~AVL" row the reader passes over.
  EXPECT_EQ(via.pads.GetCount(), 10);
  EXPECT_EQ(via.drillSize, 16);
  EXPECT_EQ(via.drillWidth, 50);
  EXPECT_EQ(via.drillFigure, 0x100u);
  EXPECT_EQ(via.plating, 2u);
  EXPECT_EQ(via.drillText, "+");
  EXPECT_EQ(via.holeShape, 0x100u);
  EXPECT_EQ(via.pads.GetAt(0).thermalShape, 0x2000000u);
  EXPECT_EQ(via.pads.GetAt(0).thermalFlash, "AB00");
  EXPECT_EQ(via.pads.GetAt(0).flagChar1, 'o');
  EXPECT_FALSE(via.pads.GetAt(2).sameRegular);  // BOTTOM
  const stSTK_BRD& slot = s.padstacks.GetAt(1);
  EXPECT_EQ(slot.drillFigure, 0x200u);
  EXPECT_EQ(slot.holeShape, 0x200u);  // "RECTANGLE SLOT"
  EXPECT_EQ(slot.pads.GetAt(0).regularShape, 0x200u);
  EXPECT_EQ(slot.pads.GetAt(0).regularWidth, 100);
  EXPECT_EQ(s.padstacks.GetAt(2).plating, 4u);
  EXPECT_EQ(s.padstacks.GetAt(2).holeShape, 0u);  // "NONE"
}

// ---------------------------------------------------------------- threads

// Records when each reader starts and ends; one reader can be made to throw.
class WatchedReader : public qePcbParserBRD {
 public:
  using qePcbParserBRD::qePcbParserBRD;
  std::mutex lock;
  std::vector<std::string> events;
  // Count is no output, so by default none fails. Set this before Parse, because the threads read
  // it without the lock.
  eBrdOutput failing = eBrdOutput::Count;

 protected:
  // The parse threads come through this override. The start is noted before the read and the end
  // only once the base read has returned, so a failed reader shows a start without an end.
  void ReadOutput(eBrdOutput output) override {
    Note("start", output);
    if (output == failing) throw 0x77u;
    qePcbParserBRD::ReadOutput(output);
    Note("end", output);
  }

 private:
  // Locks by itself, so a caller must not hold the mutex already: std::mutex cannot be taken twice
  // by one thread. Events read like "start lay" and "end lay".
  void Note(const char* what, eBrdOutput output) {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back(std::string(what) + " " + qeAllegroOutputExtension(output));
  }
};

TEST(AllegroThreads, LaterReadersStartAfterTheLayerReader) {
  ExtractaRead r;
  qeManagedBoard board;
  WatchedReader reader(qeFile(r.input.c_str()));
  reader.Parse(&board.board);
  const auto& ev = reader.events;
  // Eight outputs with a start and an end each. The loop below leans on this count: an absent
  // start would get index 16 and pass as later than layerEnd.
  ASSERT_EQ(ev.size(), 16u);
  const size_t layerEnd = std::find(ev.begin(), ev.end(), "end lay") - ev.begin();
  ASSERT_LT(layerEnd, ev.size());
  // shp is not listed, because its reader may run beside the layer reader and has no fixed order
  // to it.
  for (const char* later : {"pad", "pin", "cmp", "extracta", "tra", "fil"}) {
    const size_t start = std::find(ev.begin(), ev.end(), std::string("start ") + later) - ev.begin();
    EXPECT_GT(start, layerEnd) << later;
  }
}

TEST(AllegroThreads, ThrowingReaderIsJoinedAndItsErrorRaisedOnTheCaller) {
  // Pin starts after the layer reader, Layer holds back the six later ones, and ShapePad can run
  // beside it, so the raise is tried from each place in the order.
  for (eBrdOutput failing : {eBrdOutput::Pin, eBrdOutput::Layer, eBrdOutput::ShapePad}) {
    ExtractaRead r;
    qeManagedBoard board;
    WatchedReader reader(qeFile(r.input.c_str()));
    reader.failing = failing;
    try {
      reader.Parse(&board.board);
      FAIL() << "no raise";
    } catch (uint32_t code) {
      EXPECT_EQ(code, 0x77u);
    }
    // Every reader that started has ended: nothing runs past the raise.
    std::lock_guard<std::mutex> hold(reader.lock);
    for (const std::string& e : reader.events) {
      // The failing reader has a start and no end, so it is passed over. For the others substr(6)
      // drops "start ": "start pad" looks for "end pad".
      if (e.rfind("start ", 0) != 0 || e == std::string("start ") + qeAllegroOutputExtension(failing))
        continue;
      EXPECT_NE(std::find(reader.events.begin(), reader.events.end(), "end " + e.substr(6)),
                reader.events.end())
          << e;
    }
    if (failing == eBrdOutput::Layer) {
      // The later readers never start; the shape pad's may have been stopped.
      for (const std::string& e : reader.events)
        EXPECT_TRUE(e == "start lay" || e == "start shp" || e == "end shp") << e;
    }
    EXPECT_TRUE(r.box.ImportFolders().empty());
  }
}

TEST(AllegroThreads, EightThreadsGiveTheRecordsOfOneThreadEveryTime) {
  ExtractaRead r;
  // One thread, in file order.
  qePcbParserBRD serial(qeFile(r.input.c_str()));
  // The two lists go together by index: order[i] is the extension of the file that outputs[i]
  // reads. The layer output comes first here as it does in the threaded parse, where the later
  // readers wait for it.
  const char* const order[] = {"lay", "shp", "pad", "cmp", "pin", "extracta", "tra", "fil"};
  const eBrdOutput outputs[] = {eBrdOutput::Layer, eBrdOutput::ShapePad, eBrdOutput::Padstack,
                                eBrdOutput::Component, eBrdOutput::Pin, eBrdOutput::Geometry,
                                eBrdOutput::Trace, eBrdOutput::Fill};
  for (int i = 0; i < 8; ++i)
    serial.ReadOutputText(outputs[i], qeTest::ReadText(r.box.Path(std::string("design/board.") + order[i])),
                          qeString(order[i]));
  const std::string expected = qeTest::BrdDigest(serial.GetRecords());
  // Thread timing differs from run to run, so one equal digest would show little. Each round has a
  // new board and reader, so no record is carried over.
  for (int round = 0; round < 20; ++round) {
    qeManagedBoard board;
    qePcbParserBRD reader(qeFile(r.input.c_str()));
    reader.Parse(&board.board);
    ASSERT_EQ(qeTest::BrdDigest(reader.GetRecords()), expected) << "round " << round;
  }
}

}  // namespace
