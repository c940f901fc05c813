// The QEL export of the BoardStation writer: the file against golden files
// with and without the board section, its via, component and outline
// sections case by case, the run of a fake synchronisation script (its
// arguments, exit codes, the time limit and a stop request) and the
// failures that leave everything as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qePcbParser.h"
#include "formats/qea/qea_support.h"
#include "foundation/qeArchive.h"
#include "foundation/qeFile.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeUnits.h"
#include "mbs_support.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrPcbLib.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/window.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::BoardBytes;
using qeTest::FixedTime;
using qeTest::MbsSandbox;

namespace {

// A millimetre board with conductor layers 1 .. n (the last as 4094), a
// round pad of 0.6 mm on the top layer and padstacks made on request.
struct PairBoard : qeTest::Board {
  // Four conductors give layers 1 TOP, 2 IN2, 3 IN3 and 4094 BOTTOM; a single one stays layer 1,
  // TOP. The last name is not taken from the array, so its five entries serve at most six
  // conductors.
  explicit PairBoard(int32_t conductors = 4) {
    board.SetDesignKind(0x30000);
    board.SetUnit(QE_UNIT_MM);
    board.SetName("PAIR");
    const char* names[] = {"TOP", "IN2", "IN3", "IN4", "IN5"};
    for (int32_t j = 1; j <= conductors; ++j) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(j == conductors && conductors > 1 ? 4094 : j);
      layer->SetName(j == conductors && conductors > 1 ? "BOTTOM" : names[j - 1]);
      layers.AddLayer(layer);
    }
    pad = new qeLibPad();
    pad->SetName("P06");
    auto* circle = new qeGfxShape();
    circle->kind = QE_SHAPE_CIRCLE;
    circle->size = qeSize(0.6, 0.6);
    // Called once kind and size are set, and XUpdateBoundBox once the shape is in the pad, because
    // each derives its result from what was set before.
    circle->UpdateOutline();
    pad->AddShape(circle);
    pad->XUpdateBoundBox();
    library.AddPad(pad);
  }
  // The padstack holds one pad on layer 1 and exactly the spans passed in. The pad's 0.6 mm
  // diameter is the 60000 seen in the CIR lines.
  qeLibStack* Stack(const char* name, const std::vector<std::pair<int32_t, int32_t>>& spans) {
    auto* s = new qeLibStack();
    s->SetName(name);
    s->SetKindFlags(qeLibStack::KIND_VIA | qeLibStack::KIND_THROUGH);
    auto* top = static_cast<qeInstPad*>(pad->CreateInstance(0, 0, 0, false, false));
    top->SetLayer(1);
    s->AddPad(top);
    s->ClearBuildups();  // a new padstack starts with the through span
    for (const auto& [first, last] : spans) s->AddBuildup(first, last);
    library.AddStack(s);
    return s;
  }
  qeInstVia* Via(qeLibStack* stack, double x, double y, const char* net) {
    auto* v = static_cast<qeInstVia*>(stack->CreateInstance(x, y, 0, false, false));
    v->SetNetName(net);
    board.AddChild(v);
    return v;
  }
  // Each component gets a cell of its own, named after the reference, so U1 appears with CELL_U1
  // and a reference should be used once per board. The component is marked as placed because the
  // writer emits nothing for a record whose reference matches no placed component.
  qeInstComp* Component(const char* ref, double x, double y, bool bottom, int32_t kind = 0) {
    auto* cell = new qeLibComp();
    cell->SetName((std::string("CELL_") + ref).c_str());
    cell->SetUnit(QE_UNIT_MM);
    cell->SetKind(kind);
    library.AddComp(cell);
    auto* comp = static_cast<qeInstComp*>(cell->CreateInstance(x, y, 0, bottom, false));
    comp->SetRefDes(ref);
    comp->SetPartName("PN-100");
    comp->SetSourcePartName("SYM_A");
    comp->SetPlaced(true);
    board.AddChild(comp);
    return comp;
  }
  // The caller takes over the returned shape, either by adding it to a board or by holding it in a
  // unique_ptr. Points are kept as given, so a closed outline has to repeat its first point. A
  // point with a non-zero fourth value ends an arc, and a negative value makes it clockwise.
  static qePcbShape* Outline(int32_t layer, const std::vector<qePoint>& points, double width = 0) {
    auto* shape = new qePcbShape();
    shape->SetLayer(layer);
    auto* polygon = new qePolygon();
    for (const qePoint& p : points) polygon->AddPoint(p, true);
    shape->SetOutline(polygon);
    shape->width = width;
    return shape;
  }
  qeLibPad* pad = nullptr;
};

// Gives a directly built writer the settings these tests expect. The factor turns millimetres into
// file units, 0.6 mm into 60000; nOption is replaced, whereas nOption2 gains one bit and keeps the
// rest.
void UseQel(qePcbWriterMBS& writer) {
  writer.nOption = 0x60;
  writer.nOption2 |= qePcbWriterMBS::OPT2_QEL;
  writer.dLengthFactor = 100000.0;
}

// A design folder "<root>/design" with its design file, and a fake script
// that records its two arguments in "<root>/args" before `tail` runs.
struct SyncRun {
  // The arguments are recorded before the tail runs, so the "args" file exists even when the tail
  // fails or hangs. Mode 0755 lets the script be executed. The tail is plain shell text and may
  // span several lines.
  explicit SyncRun(const std::string& tail = "exit 0") {
    plat::MakeFolder(box.Path("design"), true);
    design = box.Path("design/pair.qed");
    plat::WriteWholeFile(design, "design");
    script = box.Path("sync.sh");
    plat::WriteWholeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" \"$2\" > '" + box.Path("args") + "'\n" + tail + "\n",
                         0755);
  }
  // Each call uses a fresh writer. The folder argument is given the design file's path, and the
  // export lands in "xpedition" beside that file.
  bool Export(const qeLibBoard& board, int32_t createBoard, const char* name = "pair", int64_t limitMs = 60000,
              const plat::StopToken& stop = {}, plat::WindowHandle window = 0) {
    qePcbWriterMBS writer(&board);
    UseQel(writer);
    writer.nScriptTimeLimitMs = limitMs;
    qeFile scriptFile(script.c_str()), designFile(design.c_str()), folder(design.c_str());
    return writer.ExportQEL(&scriptFile, &designFile, &folder, name, createBoard, window, stop);
  }
  // Reads the file of the default name "pair"; an export under another name has to be read
  // separately.
  std::string Qel() const { return qeTest::ReadText(box.Path("design/xpedition/pair.qel")); }
  bool ScriptRan() const { return plat::PathExists(box.Path("args")); }
  // Declared first, so the clock is fixed before the sandbox is made and released after the
  // sandbox is gone.
  FixedTime time;
  MbsSandbox box;
  std::string design, script;
};

// The board of the golden files: two vias of one padstack and one of a
// two-span padstack, a top and a bottom component with properties, a
// board outline and a routing outline with a clockwise arc.
void BuildGoldenBoard(PairBoard& b) {
  // With the default four conductors, {1, 4094} is a through span, while BUR splits the board into
  // 1 to 2 and 3 to 4094.
  qeLibStack* v = b.Stack("VIA06", {{1, 4094}});
  qeLibStack* buried = b.Stack("BUR", {{1, 2}, {3, 4094}});
  b.Via(v, 1, 2, "GND");
  b.Via(v, 3, 4, "GND");
  b.Via(buried, 5, 6, "VCC");
  qeInstComp* u1 = b.Component("U1", 10, 20, false);
  u1->GetAttributes().SetProperty("VALUE", "10k");
  u1->GetAttributes().SetProperty("TOL", "1%");
  b.Component("C2", 30.5, 40.25, true);
  b.board.AddChild(
      PairBoard::Outline(0x10001000, {qePoint(0, 0), qePoint(50, 0), qePoint(50, 60), qePoint(0, 60), qePoint(0, 0)}));
  // The -2 on the second point makes the edge from (1, 1) to (49, 1) the clockwise arc; the other
  // edges are straight.
  b.board.AddChild(PairBoard::Outline(
      0x10011000, {qePoint(1, 1), qePoint(49, 1, 0, -2), qePoint(49, 59), qePoint(1, 59), qePoint(1, 1)}, 0.1));
}

}  // namespace

// ------------------------------------------------------------ whole file

TEST(MbsQelExport, SmallBoardMatchesItsGoldenFilesLeavesTheBoardAndTheScriptGetsBothPaths) {
  // Set this variable to rewrite the golden files after an intended change of the format. Such a
  // run compares the text with what it has just written, so look at the changed files before
  // keeping them.
  const bool regenerate = std::getenv("NORVANE_REGENERATE_GOLDEN") != nullptr;
  // 0 leaves the board section out and 1 writes it; each value has its own golden file and starts
  // from a new board and sandbox.
  for (int32_t createBoard : {0, 1}) {
    PairBoard b;
    BuildGoldenBoard(b);
    // The script keeps a copy of what it was given: the whole file.
    SyncRun run("cp \"$2\" \"$(dirname \"$0\")/seen.qel\"");
    const std::vector<uint8_t> before = BoardBytes(b);
    ASSERT_TRUE(run.Export(b.board, createBoard)) << createBoard;
    // Compared inside EXPECT_TRUE so that a failure prints the message instead of two long byte
    // lists.
    EXPECT_TRUE(BoardBytes(b) == before) << "the open board changed";
    const std::string qel = run.Qel();
    const std::string golden = qeTest::MbsData(createBoard != 0 ? "writer/qel/pair_board.qel" : "writer/qel/pair.qel");
    if (regenerate) qeTest::WriteText(golden, qel);
    EXPECT_EQ(qel, qeTest::ReadText(golden)) << createBoard;
    // The copy was taken while the script ran. Equality shows that the file was complete before
    // the script started and was not changed afterwards.
    EXPECT_EQ(qeTest::ReadText(run.box.Path("seen.qel")), qel) << createBoard;
    // The design file and the QEL file in "xpedition" of the design folder.
    EXPECT_EQ(qeTest::ReadText(run.box.Path("args")), run.design + "\n" + run.box.Root() + "/design/xpedition/pair.qel\n");
  }
}

TEST(MbsQelExport, ProgressWindowGetsStepsOneToEightOfEight) {
  PairBoard b;
  BuildGoldenBoard(b);
  SyncRun run;
  std::vector<int32_t> steps;
  plat::WindowDesc desc;
  desc.className = "progress";
  // The message carries a pointer to the progress record in wparam. The handler copies the step at
  // once instead of keeping the pointer.
  desc.handler = [&steps](plat::WindowHandle, uint32_t message, uintptr_t wparam, intptr_t) -> intptr_t {
    if (message == QE_MSG_LOAD_PROGRESS) {
      const auto* record = reinterpret_cast<const stLoadProgress*>(wparam);
      EXPECT_EQ(record->nTotal, 8);
      steps.push_back(record->nStep);
    }
    return 0;
  };
  const plat::WindowHandle window = plat::CreateWindow(desc);
  ASSERT_TRUE(run.Export(b.board, 0, "pair", 60000, {}, window));
  plat::DestroyWindow(window);
  // Comparing the whole list also catches a step that is repeated, skipped or sent out of order.
  EXPECT_EQ(steps, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// ------------------------------------------------------------ sections

TEST(MbsQelSections, ViaBlocks) {
  // A VIA block belongs to a padstack span, not to a via: three vias of one padstack give one
  // block. A padstack with two spans gives two blocks, each with the span count 2 in its VIA line,
  // and the spans come out sorted although the row lists {3, 4094} first. Layer 4094 is written as
  // its position, 4 on this board.
  struct Case {
    const char* name;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> stacks;  // one via per entry, one stack per distinct list
    int vias;
    bool layerManager;
    const char* expected;
  } cases[] = {
      {"no vias", {}, 0, true, "\r\n# VIA\r\n"},
      {"three vias of one padstack", {{{1, 2}}}, 3, true, "\r\n# VIA\r\nVIA S0 SOLID 1 0\r\nCIR 1 2 60000 B\r\n"},
      {"spans in text order",
       {{{3, 4094}, {1, 2}}},
       1,
       true,
       "\r\n# VIA\r\nVIA S0 SOLID 2 0\r\nCIR 1 2 60000 B\r\nVIA S0 SOLID 2 0\r\nCIR 3 4 60000 B\r\n"},
      {"through via on four layers", {{{1, 4094}}}, 1, true, "\r\n# VIA\r\nVIA S0 SOLID 1 0\r\nCIR 1 4 60000 B\r\n"},
      {"through via without layer manager",
       {{{1, 4094}}},
       1,
       false,
       "\r\n# VIA\r\nVIA S0 SOLID 1 0\r\nCIR 1 -1 60000 B\r\n"},
  };
  for (const Case& c : cases) {
    PairBoard b;
    for (size_t s = 0; s < c.stacks.size(); ++s) {
      qeLibStack* stack = b.Stack(("S" + std::to_string(s)).c_str(), c.stacks[s]);
      // The vias differ in position alone, so any extra block in the output would come from
      // counting vias.
      for (int k = 0; k < c.vias; ++k) b.Via(stack, k, 0, "N");
    }
    qePcbWriterMBS writer(&b.board);
    UseQel(writer);
    // Without the layer manager the writer cannot turn 4094 into a position and writes -1 instead.
    if (!c.layerManager) writer.pMgrLayer = nullptr;
    std::string out;
    // A board without vias still succeeds and gets the section's comment line.
    EXPECT_TRUE(writer.WriteQELVias(out));
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(MbsQelSections, ComponentRecords) {
  PairBoard b;
  // U1 carries flag 0x4 and its CMP line ends in Y; U2 is left without it and its line ends in N.
  b.Component("U1", 1, 2, false)->SetFlags(0x4);
  b.Component("U2", 3, 4, true);
  stREF_MBS silk;
  silk.x = 1.5;
  silk.y = -2;
  silk.rotation = 90;
  // The high digit is the vertical place and the low digit the horizontal one, as in the option
  // words "tl" 0x11 and "br" 0x44. So 0x22 is written as CC, and the 0x41 below, bottom and left,
  // as BL.
  silk.justification = 0x22;
  silk.height = 1;
  silk.width = 0.8;
  silk.strokeWidth = 0.1;
  silk.font = "std";
  // Written in small letters on purpose: the location must still count as silkscreen.
  silk.layer = "silkscreen";
  stREF_MBS silk2 = silk;
  // Shows up as the final 1 of the second location; the first one ends in 0.
  silk2.mirrored = true;
  silk2.justification = 0x41;
  stREF_MBS assembly = silk;
  assembly.layer = "ASSEMBLY";
  // Values that differ from the model show where each field comes from. U2 stands at (3, 4)
  // unrotated with part PN-100, yet its line has 100000 200000 90 and 'PN' from the record. The
  // symbol and cell names come from the placed component. Record positions are already in file
  // units and are not scaled again.
  auto record = [](const char* ref, bool placed, int32_t side) {
    stCMP_MBS r;
    r.reference = ref;
    r.partNumber = "PN";
    r.placed = placed;
    r.side = side;
    r.x = 100000;
    r.y = 200000;
    r.rotation = 90;
    return r;
  };
  // An unplaced record still gives an empty line, while a placed one whose reference is not on the
  // board gives nothing at all.
  struct Case {
    const char* name;
    stCMP_MBS record;
    const char* expected;
  } cases[] = {
      {"unplaced", record("U1", false, 1), "\r\n"},
      {"names no placed component", record("U9", true, 1), ""},
      {"bare top", record("U1", true, 1), "CMP 'U1' 'PN' 'SYM_A' 'TOP' CELL_U1 100000 200000 90 Y\r\n\r\n"},
      {"bare bottom names the bottom layer", record("U2", true, 2),
       "CMP 'U2' 'PN' 'SYM_A' 'BOTTOM' CELL_U2 100000 200000 90 N\r\n\r\n"},
  };
  qePcbWriterMBS writer(&b.board);
  UseQel(writer);
  for (const Case& c : cases) {
    std::string out;
    writer.WriteQELComponent(out, c.record);
    EXPECT_EQ(out, c.expected) << c.name;
  }
  // Properties without a silkscreen location give "mm," only; several
  // silkscreen locations are separated by ",", other layers are skipped.
  stCMP_MBS props = record("U1", true, 1);
  // Entered as VALUE, then A, but expected as A, then VALUE: properties are written in order of
  // name.
  props.properties = {{"VALUE", "10k"}, {"A", "x"}};
  props.refLocations = {assembly};
  std::string out;
  writer.WriteQELComponent(out, props);
  EXPECT_EQ(out,
            "CMP 'U1' 'PN' 'SYM_A' 'TOP' CELL_U1 100000 200000 90 Y\r\nATT 'A' 'x'\r\nATT 'VALUE' '10k'\r\n"
            "ATT 'REFLOC' 'mm,'\r\n");
  props.properties.clear();
  // The assembly location stands between the two silkscreen ones to show that a skipped entry
  // leaves no empty place in the list. Unlike the CMP position, these values are in millimetres
  // with six decimals.
  props.refLocations = {silk, assembly, silk2};
  out.clear();
  writer.WriteQELComponent(out, props);
  EXPECT_EQ(out,
            "CMP 'U1' 'PN' 'SYM_A' 'TOP' CELL_U1 100000 200000 90 Y\r\n"
            "ATT 'REFLOC' 'mm,1.500000,-2.000000,90,CC,1.000000,0.800000,0.100000,std,0,"
            "1.500000,-2.000000,90,BL,1.000000,0.800000,0.100000,std,1'\r\n");
}

TEST(MbsQelSections, QuotesAndControlCharactersBecomeUnderscoresReportedOnce) {
  PairBoard b;
  // The model holds the same quoted reference as the record, so the two must be matched by the
  // original text; the underscore appears in the output alone.
  b.Component("U'1", 1, 2, false);
  qePcbWriterMBS writer(&b.board);
  UseQel(writer);
  stCMP_MBS r;
  r.reference = "U'1";
  r.partNumber = "PN";
  r.placed = true;
  r.side = 1;
  // Two properties share one value, so the report has to be tied to the text and not to the
  // property.
  r.properties = {{"NOTE", "a\nb\tc"}, {"NOTE2", "a\nb\tc"}};
  qeTest::MsgCapture capture;
  std::string out;
  writer.WriteQELComponent(out, r);
  // The same writer is used again because it has to remember between calls what it has reported.
  writer.WriteQELComponent(out, r);
  EXPECT_EQ(out.find('\n'), out.find("\r\n") + 1);  // every line feed ends a line
  EXPECT_NE(out.find("CMP 'U_1' 'PN'"), std::string::npos) << out;
  EXPECT_NE(out.find("ATT 'NOTE' 'a_b_c'\r\nATT 'NOTE2' 'a_b_c'\r\n"), std::string::npos) << out;
  int reports = 0;
  for (const auto& report : capture.reports())
    if (report.message.find("written as '_'") != std::string::npos) ++reports;
  // Two calls replace characters in six texts, the reference once and the value twice in each
  // call, but just two of these texts are distinct.
  EXPECT_EQ(reports, 2);  // "U_1" and "a_b_c", each once
}

TEST(MbsQelSections, OutlinesOfTheLibraryAndBoardSection) {
  PairBoard b;
  qePcbWriterMBS writer(&b.board);
  UseQel(writer);
  std::string out;
  // The shapes here are held by the test and are not added to the board, which the last check
  // relies on.
  std::unique_ptr<qePcbShape> square(
      PairBoard::Outline(0x10001000, {qePoint(0, 0), qePoint(1, 0), qePoint(1, 1), qePoint(0, 1)}, 0.2));
  EXPECT_TRUE(writer.WriteQELAperture(out, *square, "BOARD_OUTLINE"));
  // The width 0.2 becomes 20000 and is followed by the number of points, 4. The outline is not
  // closed for the caller, and no line end follows the last point.
  EXPECT_EQ(out, "APE 'BOARD_OUTLINE' 0 20000 4 0\r\n0 0\r\n100000 0\r\n100000 100000\r\n0 100000");
  out.clear();
  std::unique_ptr<qePcbShape> arc(
      PairBoard::Outline(0x10011000, {qePoint(0, 0), qePoint(1, 0, 0, -0.5), qePoint(2, 0), qePoint(3, 0, 0, 0.5)}));
  EXPECT_TRUE(writer.WriteQELAperture(out, *arc, "ROUTING_OUTLINE"));
  // An arc takes one line with its start, its end and the direction, 1 for clockwise and 0 for the
  // other way. The four points thus fill two lines, but the count stays 4.
  EXPECT_EQ(out, "APE 'ROUTING_OUTLINE' 0 0 4 0\r\n0 0 100000 0 1\r\n200000 0 300000 0 0");
  out.clear();
  std::unique_ptr<qePcbShape> empty(PairBoard::Outline(0x10001000, {}));
  // An outline without points is refused before anything is appended, so the caller's text stays
  // as it was.
  EXPECT_FALSE(writer.WriteQELAperture(out, *empty, "BOARD_OUTLINE"));
  EXPECT_TRUE(out.empty());
  // No outline shapes: the two comments and their records only.
  EXPECT_TRUE(writer.WriteQELLibrary(out));
  // The name in both records is the board's name PAIR followed directly by PCB_BOARD.
  EXPECT_EQ(out, "\r\n# LIBRARY\r\nLIB PAIRPCB_BOARD SOLID 2 0\r\n\r\n# BOARD\r\nBRD PAIRPCB_BOARD\r\n");
}

// ------------------------------------------------------------ the script

TEST(MbsQelScript, ExitCodeDecides) {
  PairBoard b;
  // The script runs in both cases, so the result of the export follows from the exit code alone,
  // and the report appears just for the failing one.
  for (const auto& [tail, ok] : {std::pair<const char*, bool>{"exit 0", true}, {"exit 1", false}}) {
    SyncRun run(tail);
    qeTest::MsgCapture capture;
    EXPECT_EQ(run.Export(b.board, 0), ok) << tail;
    EXPECT_TRUE(run.ScriptRan()) << tail;
    EXPECT_EQ(capture.Contains("ended with exit code 1"), !ok) << tail;
  }
}

TEST(MbsQelScript, AHangingScriptIsEndedAtTheTimeLimit) {
  PairBoard b;
  // With exec the sleep takes over the shell's process, so ending the script ends the sleep too
  // instead of leaving it behind for 30 seconds.
  SyncRun run("exec sleep 30");
  qeTest::MsgCapture capture;
  EXPECT_FALSE(run.Export(b.board, 0, "pair", 200));
  EXPECT_TRUE(run.ScriptRan());
  EXPECT_TRUE(capture.Contains("did not end within 200 ms")) << capture.reports().size();
}

TEST(MbsQelScript, AStopRequestEndsTheWaitAndTheScript) {
  PairBoard b;
  // The fifo needs a sandbox of its own, because its path is part of the script text and must be
  // known before SyncRun makes its folder.
  MbsSandbox fifoBox;
  const std::string fifo = fifoBox.Path("started");
  // A fatal check belongs here, before the thread starts: returning later with the thread not
  // joined would end the whole test program.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The script says it runs through the fifo, then hangs; the stop is
  // requested once it has said so.
  SyncRun run("echo go > '" + fifo + "'\nexec sleep 30");
  // Shared between the thread and the stop token, so it lives as long as either of them.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::thread stopper([&fifo, flag]() {
    // Opening a fifo for reading blocks until something opens it for writing, which ties the stop
    // request to a script that is really running.
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    char c = 0;
    if (fd >= 0) {
      (void)::read(fd, &c, 1);
      ::close(fd);
    }
    // Set even when the fifo could not be opened, so that the export does not wait for the time
    // limit.
    flag->store(true);
  });
  qeTest::MsgCapture capture;
  // The limit of 60 seconds is longer than the script's sleep, so an early failure has to come
  // from the stop request.
  const bool ok = run.Export(b.board, 0, "pair", 60000, plat::StopToken(flag));
  // Releases the stopper when the script never wrote to the fifo.
  const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  if (fd >= 0) {
    (void)::write(fd, "x", 1);
    ::close(fd);
  }
  // Joined before the result checks, as the thread refers to the local fifo path.
  stopper.join();
  EXPECT_FALSE(ok);
  EXPECT_TRUE(capture.Contains("the synchronisation was stopped"));
}

// ------------------------------------------------------------ failures

TEST(MbsQelFailures, NothingIsWrittenAndNoScriptRuns) {
  PairBoard b;
  BuildGoldenBoard(b);
  // Each row breaks one condition of the export and keeps the others valid, so the expected report
  // can be traced to that condition.
  struct Case {
    const char* name;
    const char* designName;
    bool folder;
    const char* script;  // null: the fake script
    bool xpeditionIsAFile;
    const char* report;
  } cases[] = {
      {"no folder file", "pair", false, nullptr, false, "No design folder"},
      {"empty name", "", true, nullptr, false, "cannot name the QEL file"},
      {"dot dot", "..", true, nullptr, false, "cannot name the QEL file"},
      {"up and over", "../x", true, nullptr, false, "cannot name the QEL file"},
      {"separator", "a/b", true, nullptr, false, "cannot name the QEL file"},
      {"relative script", "pair", true, "sync.sh", false, "not the full path"},
      {"missing script", "pair", true, "/nonexistent/sync.sh", false, "not the full path"},
      {"folder cannot be made", "pair", true, nullptr, true, "Could not write"},
  };
  for (const Case& c : cases) {
    SyncRun run;
    // A plain file under the name "xpedition" keeps the folder from being created.
    if (c.xpeditionIsAFile) plat::WriteWholeFile(run.box.Path("design/xpedition"), "in the way");
    qePcbWriterMBS writer(&b.board);
    UseQel(writer);
    qeFile script(c.script != nullptr ? c.script : run.script.c_str());
    qeFile design(run.design.c_str()), folder(run.design.c_str());
    qeTest::MsgCapture capture;
    // The board section is requested too, so a failure must hold back the complete export.
    EXPECT_FALSE(writer.ExportQEL(&script, &design, c.folder ? &folder : nullptr, c.designName, 1)) << c.name;
    EXPECT_TRUE(capture.Contains(c.report)) << c.name;
    EXPECT_FALSE(run.ScriptRan()) << c.name;
    // Nothing beside the design file and the script was made.
    std::vector<std::string> made;
    // The probed paths are where the refused names could lead: "../x" would leave xpedition and
    // give design/x.qel, "a/b" would need a folder xpedition/a, and an empty name would give
    // ".qel".
    for (const char* path : {"x.qel", "design/x.qel", "design/xpedition/a", "design/xpedition/pair.qel", "design/.qel",
                             "design/xpedition/.qel"})
      if (plat::PathExists(run.box.Path(path))) made.push_back(path);
    // The streamed part is evaluated after a failure only, so front() is not called on an empty
    // list.
    EXPECT_TRUE(made.empty()) << c.name << ": " << made.front();
    // "xpedition" may exist just where the row itself put a file there; in the other rows the
    // checks must fail before the folder is made.
    EXPECT_EQ(plat::PathExists(run.box.Path("design/xpedition")), c.xpeditionIsAFile) << c.name;
  }
}

// Here the "xpedition" folder is fine and the failure comes one step later, when the file itself
// is opened.
TEST(MbsQelFailures, AFileThatCannotBeWrittenRunsNoScript) {
  PairBoard b;
  SyncRun run;
  // A folder where the file should go cannot be opened as a file.
  plat::MakeFolder(run.box.Path("design/xpedition/pair.qel"), true);
  qeTest::MsgCapture capture;
  EXPECT_FALSE(run.Export(b.board, 0));
  EXPECT_TRUE(capture.Contains("Could not write"));
  EXPECT_FALSE(run.ScriptRan());
  // The failed export must not clear the obstacle away: the folder is still there and still a
  // folder.
  EXPECT_TRUE(plat::IsFolder(run.box.Path("design/xpedition/pair.qel")));
}
