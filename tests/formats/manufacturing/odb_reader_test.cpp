// The ODB++ job reader: info, matrix and profile steps, the three forms of a
// job, progress, and the two raised failures.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/framework/qeManagedBoard.h"
#include "formats/manufacturing/qePcbParserODBView.h"
#include "foundation/qeMsg.h"
#include "model/qeCadPcb.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"
#include "odb_support.h"
#include "platform/files.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::OdbData;
using qeTest::OdbSandbox;

namespace {

// One matrix row as the reader resolved it. The defaulted comparison lets a test check a whole
// job's layers as one vector.
struct Layer {
  int32_t row;
  int32_t id;
  std::string name;     // upper-cased matrix name
  std::string display;  // board layer name
  bool operator==(const Layer&) const = default;
};

struct Vertex {
  double x, y, r;
  // Coordinates match within an absolute 1e-9, which absorbs the rounding of unit conversion. In
  // an arc vertex x and y are the centre and r the signed radius, negative for clockwise.
  bool operator==(const Vertex& o) const {
    return std::abs(x - o.x) < 1e-9 && std::abs(y - o.y) < 1e-9 && std::abs(r - o.r) < 1e-9;
  }
};

std::ostream& operator<<(std::ostream& os, const Layer& l) {
  // Ids are printed in hex because their digits carry the layer kind and side; std::dec restores
  // the stream, as the base setting would otherwise stick to later numbers.
  return os << "{" << l.row << ", 0x" << std::hex << l.id << std::dec << ", " << l.name << ", " << l.display << "}";
}
std::ostream& operator<<(std::ostream& os, const Vertex& v) { return os << "(" << v.x << ", " << v.y << ", r " << v.r << ")"; }

// What one read leaves behind, taken before the reader is deleted.
struct JobRead {
  // Stays 0 when Parse returns normally, otherwise holds the code it threw.
  uint32_t thrown = 0;
  int32_t unit = -1;
  int32_t version = -1;
  int32_t ownSteps = 0;
  int32_t ticks = 0;
  int32_t total = 0;
  std::string step;
  std::vector<Layer> layers;                  // records in row order
  std::map<int32_t, std::string> boardLayers;  // the layer manager
  // -1 means no outline shape was found on the board, which differs from 0, a shape that was found
  // but has no layer.
  int32_t outlineLayer = -1;
  int32_t outlineFilled = -1;
  std::vector<Vertex> outline;
  std::vector<std::vector<Vertex>> voids;
  std::string unpackFolder;
};

std::vector<Vertex> Vertices(const qePolygon* polygon) {
  std::vector<Vertex> out;
  if (polygon == nullptr) return out;
  for (int32_t i = 0; i < polygon->GetCount(); ++i) out.push_back({polygon->GetAt(i).x, polygon->GetAt(i).y, polygon->GetAt(i).r});
  return out;
}

constexpr int32_t kOutlineLayerId = 0x10001000;

// Parses one job into a fresh board and copies out what the tests compare. A thrown code is
// recorded rather than passed on, so the state after a failed read can be checked as well.
JobRead Read(const std::string& path) {
  JobRead r;
  // Declared outside the inner block, so the reader is destroyed first and the board it filled
  // outlives it.
  qeManagedBoard document;
  {
    qePcbParserODBView reader(qeFile(path.c_str()));
    try {
      reader.Parse(&document.board);
    } catch (uint32_t code) {
      r.thrown = code;
    }
    // Reached after a throw too, so these values then show how far the read got, such as 0 ticks
    // for a rejected input.
    r.unit = document.board.GetUnit();
    r.version = reader.GetOdbVersion();
    r.ownSteps = reader.GetOwnStepCount();
    r.ticks = reader.GetCurStep();
    r.total = reader.GetTotalStep();
    // Copied into a std::string, since the result is used after the reader is gone.
    r.step = static_cast<const char*>(reader.GetStepName());
    r.unpackFolder = reader.GetUnpackFolder();
    for (auto it = reader.GetLayersByRow().GetIterator(); it.GetNode() != nullptr;) {
      const qePcbTransUtilODB* rec = it.GetNext();
      r.layers.push_back({rec->nRow, rec->nLayerId, static_cast<const char*>(rec->GetName()),
                          static_cast<const char*>(rec->GetDisplayName())});
    }
    for (auto it = document.layers.GetLayerIterator(); it.GetNode() != nullptr;) {
      const qePcbLayer* layer = it.GetNext();
      r.boardLayers[layer->GetLayer()] = static_cast<const char*>(layer->GetName());
    }
    const auto& children = document.board.GetChildren();
    for (int32_t i = 0; i < children.GetCount(); ++i) {
      // The board's children are of mixed types, and the cast below is valid only once the type
      // code has been checked.
      if (children.GetAt(i)->GetTypeCode() != QE_TYPE_PCBSHAPE) continue;
      const auto* shape = static_cast<const qePcbShape*>(children.GetAt(i));
      // The layers' own shapes share the board with the outline (which has
      // no layer when its surface never ends).
      if (shape->GetLayer() != kOutlineLayerId && shape->GetLayer() != 0) continue;
      r.outlineLayer = shape->GetLayer();
      r.outlineFilled = shape->filled;
      r.outline = Vertices(shape->GetOutline());
      for (int32_t v = 0; v < shape->GetVoids().GetCount(); ++v) r.voids.push_back(Vertices(shape->GetVoids().GetAt(v)));
    }
  }
  return r;
}

// A job folder in the sandbox from a matrix and a profile.
void WriteJob(const OdbSandbox& box, const std::string& job, const std::string& matrix, const std::string& profile,
              const std::string& info = "") {
  // The profile goes under steps/pcb, which matches the step name in kStep. A matrix naming
  // another step needs its own profile written by the test.
  box.Write(job + "/matrix/matrix", matrix);
  box.Write(job + "/steps/pcb/profile", profile);
  // The misc folder is made even without an info file, because a folder lacking it is rejected as
  // no job.
  plat::MakeFolder(box.Path(job + "/misc"));
  if (!info.empty()) box.Write(job + "/misc/info", info);
}

// The row is a field of its own, so blocks can be joined in an order that differs from their rows.
std::string Block(int row, const char* name, const char* type, const char* context = "BOARD") {
  return "LAYER {\n ROW=" + std::to_string(row) + "\n CONTEXT=" + context + "\n TYPE=" + type + "\n NAME=" + name +
         "\n POLARITY=POSITIVE\n}\n";
}

const char* kStep = "STEP {\n COL=1\n NAME=pcb\n}\n";
// The path returns to its start, so the outline read from it has five vertices, the number several
// tests check.
const char* kSquare = "UNITS=INCH\nS P 0\nOB 0 0 I\nOS 0 1\nOS 1 1\nOS 1 0\nOS 0 0\nOE\nSE\n";

// ---- the committed job in its three forms -----------------------------------

TEST(OdbJob, TheHandWrittenJobReadsTheSameAsFolderArchiveAndCompressedFiles) {
  // Signal layers count from 1 at the top, and the last one is 4094. Layers with a side end in the
  // same numbers in hex: 0x10002001 is the silkscreen at the top and 0x10002FFE the one at the
  // bottom, FFE being 4094.
  const std::vector<Layer> layers = {
      {1, 0x1000D001, "COMP_+_TOP", "Place Outline Top"}, {2, 0x10002001, "SST", "Silkscreen Top"},
      {3, 0x10006001, "SMT", "Solder Mask Top"},           {4, 1, "TOP", "TOP"},
      {5, 2, "IN1", "IN1"},                                {6, 4094, "BOTTOM", "BOTTOM"},
      {7, 0x10006FFE, "SMB", "Solder Mask Bottom"},        {8, 0x10002FFE, "SSB", "Silkscreen Bottom"},
      {9, 0x1000DFFE, "COMP_+_BOT", "Place Outline Bottom"}, {10, 0x60003000, "DRILL", "DRILL"},
  };
  OdbSandbox box;
  for (const char* form : {"demo", "demo.tgz", "demo_z"}) {
    SCOPED_TRACE(form);
    const JobRead r = Read(OdbData(form));
    EXPECT_EQ(r.thrown, 0u);
    EXPECT_EQ(r.layers, layers);
    // The ten matrix layers plus the Board Outline layer, which has no matrix row.
    EXPECT_EQ(r.boardLayers.size(), 11u);
    EXPECT_EQ(r.boardLayers.at(0x10001000), "Board Outline");
    EXPECT_EQ(r.boardLayers.at(4094), "BOTTOM");
    EXPECT_EQ(r.step, "PCB");
    EXPECT_EQ(r.unit, 2);
    EXPECT_EQ(r.version, 8);
    // The island is the outline; the round hole after it is a cut-out.
    EXPECT_EQ(r.outline, (std::vector<Vertex>{
                             {0, 0, 0}, {0, 2, 0}, {2.5, 2, 0}, {2.5, 1.5, -0.5}, {3, 1.5, 0}, {3, 0, 0}, {0, 0, 0}}));
    // A full circle keeps no separate start vertex: only the centre (1.25, 1) with its radius,
    // then the point (1.5, 1) where the arc both begins and ends.
    EXPECT_EQ(r.voids, (std::vector<std::vector<Vertex>>{{{1.25, 1, -0.25}, {1.5, 1, 0}}}));
    EXPECT_EQ(r.outlineLayer, 0x10001000);
    EXPECT_EQ(r.outlineFilled, 0);
  }
  // Nothing was written beside the inputs, and the archive's folder is gone.
  EXPECT_FALSE(plat::PathExists(OdbData("demo_z/matrix/matrix")));
  // The parent folder for unpacking stays behind; only the private folder inside it is removed.
  EXPECT_EQ(box.List(), (std::vector<std::string>{"norvane"}));
}

TEST(OdbJob, AnArchiveUnpacksIntoAPrivateFolderRemovedWithTheReader) {
  OdbSandbox box;
  std::string bytes;
  // Without the bytes the archive written below would be empty and the test would say nothing
  // about unpacking.
  ASSERT_TRUE(plat::ReadWholeFile(OdbData("demo.tgz"), bytes));
  // Named after nothing it holds: the job is the top folder of its first entry.
  box.Write("in/other name.tgz", bytes);
  std::string folder;
  {
    qeManagedBoard document;
    // The inner block ends this reader's life before the folder is checked again, since its
    // destruction is what removes the unpacked files.
    qePcbParserODBView reader(qeFile(box.Path("in/other name.tgz").c_str()));
    reader.Parse(&document.board);
    folder = reader.GetUnpackFolder();
    // rfind with position 0 tests for a prefix. What follows "odb" differs from run to run, so it
    // is not compared.
    EXPECT_EQ(folder.rfind(box.Path("norvane/odb"), 0), 0u) << folder;
    EXPECT_EQ(std::string(static_cast<const char*>(reader.GetJobFolder())), folder + "/demo");
    EXPECT_TRUE(plat::IsRegularFile(folder + "/demo/matrix/matrix"));
    EXPECT_EQ(reader.GetCurStep(), 6);
    EXPECT_EQ(reader.GetTotalStep(), 13);
  }
  EXPECT_FALSE(plat::PathExists(folder));
  EXPECT_EQ(box.List(), (std::vector<std::string>{"in", "in/other name.tgz", "norvane"}));
}

// ---- driver -------------------------------------------------------------

TEST(OdbJob, ProgressCountsFiveOwnStepsForAFolderAndSixForAnArchive) {
  // Unpacking adds one step to both counts. The remaining 7 steps, 12 - 5 or 13 - 6, are not taken
  // by Parse and are the same for both forms.
  const JobRead folder = Read(OdbData("demo"));
  EXPECT_EQ(folder.ownSteps, 5);
  EXPECT_EQ(folder.ticks, 5);
  EXPECT_EQ(folder.total, 12);
  const JobRead archive = Read(OdbData("demo.tgz"));
  EXPECT_EQ(archive.ownSteps, 6);
  EXPECT_EQ(archive.ticks, 6);
  EXPECT_EQ(archive.total, 13);
}

TEST(OdbJob, InputsThatAreNoJobFailWithTheCatalogueText) {
  OdbSandbox box;
  WriteJob(box, "nomisc", kStep, kSquare);
  // Removing only misc from an otherwise complete job makes its absence the one reason for the
  // failure.
  plat::RemoveTree(box.Path("nomisc/misc"));
  std::string bytes;
  plat::ReadWholeFile(OdbData("demo.tgz"), bytes);
  // The bytes are a good archive, so it is the spelling of the extension that keeps it from being
  // unpacked. No demo folder lies beside it to be read instead.
  box.Write("caps/demo.TGZ", bytes);
  box.Write("tar/demo.tar", bytes);
  // The expected text comes from the catalogue, so rewording the message there does not break this
  // test.
  const std::string text(static_cast<const char*>(qeMsgLookup("QEMSG_PCBPARSER_INVALIDFORMAT")));
  for (const char* input : {"nomisc", "caps/demo.TGZ", "tar/demo.tar", "missing"}) {
    SCOPED_TRACE(input);
    qeTest::MsgCapture capture;
    const JobRead r = Read(box.Path(input));
    EXPECT_EQ(r.thrown, 0x2000010u);
    EXPECT_TRUE(capture.Contains(text));
    EXPECT_EQ(r.ticks, 0);  // neither form is unpacked, so no step was taken
    EXPECT_TRUE(r.layers.empty());
  }
}

TEST(OdbJob, ATarOrCapitalTgzInputIsTheFolderOfItsBaseName) {
  OdbSandbox box;
  WriteJob(box, "a/demo", kStep, kSquare);
  // The content is no archive, so a successful read can only have come from the folder a/demo.
  box.Write("a/demo.tar", "not read");
  box.Write("a/demo.TGZ", "not read");
  for (const char* input : {"a/demo.tar", "a/demo.TGZ"}) {
    const JobRead r = Read(box.Path(input));
    EXPECT_EQ(r.thrown, 0u) << input;
    EXPECT_EQ(r.outline.size(), 5u) << input;
  }
}

TEST(OdbJob, AFolderWhoseNameHasAPointIsItsOwnJob) {
  OdbSandbox box;
  // The ".rev2" must not be cut off like a file extension, or the job would be looked for in
  // designs/board.
  WriteJob(box, "designs/board.rev2", kStep, kSquare);
  const JobRead r = Read(box.Path("designs/board.rev2"));
  EXPECT_EQ(r.thrown, 0u);
  EXPECT_EQ(r.outline.size(), 5u);
  // With a trailing separator too.
  EXPECT_EQ(Read(box.Path("designs/board.rev2/")).thrown, 0u);
}

TEST(OdbJob, InfoUnitsAndVersion) {
  OdbSandbox box;
  const struct {
    const char* name;
    const char* info;
    int32_t unit;
    int32_t version;
  } cases[] = {
      {"no info", "", 2, 0},
      {"millimetres", "UNITS=MM\nODB_VERSION_MAJOR=7\n", 1, 7},
      {"blanks and CRLF", "  UNITS = MILS\r\nODB_VERSION_MAJOR = 8\r\n", 0, 8},
      {"micrometres", "UNITS=M\n", 5, 0},
      {"unknown word", "UNITS=FEET\n", 2, 0},
      {"lower case key", "units=MM\n", 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // c is a reference into the array, so the subtraction gives its index and each case gets a
    // folder of its own, such as j_2.
    const std::string job = std::string("j_") + std::to_string(&c - cases);
    // No units line in the profile: its coordinates are inches.
    WriteJob(box, job, kStep, "OB 0 0 I\nOS 1 0\nOE\nSE\n", c.info);
    const JobRead r = Read(box.Path(job));
    EXPECT_EQ(r.unit, c.unit);
    EXPECT_EQ(r.version, c.version);
    // The profile's second point lies one inch out, so its x is the length of an inch in the job's
    // unit: 25.4 millimetres, 1000 mils or 25400 micrometres. An unknown word or a lower case key
    // leaves the job in inches, unit 2.
    const double inch = c.unit == 1 ? 25.4 : c.unit == 0 ? 1000.0 : c.unit == 5 ? 25400.0 : 1.0;
    ASSERT_EQ(r.outline.size(), 2u);
    EXPECT_NEAR(r.outline[1].x, inch, 1e-9);
  }
}

// A profile contour with a number that is not finite is dropped up to its
// OE (reported once); the contour before it stays the outline.
TEST(OdbJob, AProfileContourWithANonFiniteNumberIsDropped) {
  OdbSandbox box;
  // The second contour has a NaN centre, and in the third 1e999 is too large for a double.
  WriteJob(box, "nf", kStep,
           "UNITS=INCH\nS P 0\nOB 0 0 I\nOS 0 1\nOS 1 1\nOE\n"
           "OB 2 2 I\nOC 3 2 nan 2 Y\nOS 2 2\nOE\nOB 4 4 H\nOS 1e999 4\nOE\nSE\n");
  qeTest::MsgCapture msgs;
  const JobRead r = Read(box.Path("nf"));
  EXPECT_EQ(r.thrown, 0u);
  // Three vertices only: a contour that does not return to its start is not closed by the reader.
  EXPECT_EQ(r.outline, (std::vector<Vertex>{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
  // One message carries the count of both dropped contours.
  EXPECT_EQ(msgs.Count("profile: 2 records with a number that is not finite"), 1);
}

// ---- matrix ---------------------------------------------------------------

TEST(OdbMatrix, LayerIdsAndNamesByTypeContextAndPlace) {
  OdbSandbox box;
  // The first signal layer gets 1, the last 4094, and those between count from 2; a lone signal
  // layer gets 4094. Paste, rout and component layers take their side from their row: before the
  // signal layers is top, after them bottom. So comp_+_bot in row 1 becomes the top side, whatever
  // its name says. A signal layer in the MISC context takes a document id and leaves the signal
  // count alone.
  const struct {
    const char* name;
    std::string matrix;
    std::vector<std::pair<int32_t, std::string>> ids;  // by row: id, display name
  } cases[] = {
      {"drill anywhere, two share the id",
       Block(1, "d1", "DRILL") + Block(2, "top", "SIGNAL") + Block(3, "d2", "DRILL") + Block(4, "bot", "SIGNAL"),
       {{0x60003000, "D1"}, {1, "TOP"}, {0x60003000, "D2"}, {4094, "BOT"}}},
      {"a MISC signal layer is a document layer",
       Block(1, "top", "SIGNAL") + Block(2, "notes", "SIGNAL", "MISC") + Block(3, "gnd", "POWER_GROUND") +
           Block(4, "fab", "DOCUMENT") + Block(5, "bot", "MIXED"),
       {{1, "TOP"}, {0x1000A000, "NOTES"}, {2, "GND"}, {0x1000A001, "FAB"}, {4094, "BOT"}}},
      {"a document first",
       Block(1, "fab", "DOCUMENT", "MISC") + Block(2, "top", "SIGNAL"),
       {{0x1000A000, "FAB"}, {4094, "TOP"}}},
      {"paste and rout on both sides, unknown type",
       Block(1, "spt", "SOLDER_PASTE") + Block(2, "rt", "ROUT") + Block(3, "top", "SIGNAL") +
           Block(4, "spb", "SOLDER_PASTE") + Block(5, "rb", "ROUT") + Block(6, "odd", "DIELECTRIC"),
       {{0x10005001, "Paste Mask Top"}, {0x10011001, "RT"}, {4094, "TOP"}, {0x10005FFE, "Paste Mask Bottom"},
        {0x10011FFE, "RB"}, {0x1000A000, "ODD"}}},
      {"component side by row alone",
       Block(2, "comp_+_top", "COMPONENT") + Block(3, "top", "SIGNAL") + Block(1, "comp_+_bot", "COMPONENT"),
       {{0x1000D001, "Place Outline Top"}, {0x1000DFFE, "Place Outline Bottom"}, {4094, "TOP"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = std::string("m_") + std::to_string(&c - cases);
    WriteJob(box, job, kStep + c.matrix, kSquare);
    const JobRead r = Read(box.Path(job));
    // Asserted before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(r.layers.size(), c.ids.size());
    for (size_t i = 0; i < c.ids.size(); ++i) {
      EXPECT_EQ(r.layers[i].id, c.ids[i].first) << r.layers[i];
      EXPECT_EQ(r.layers[i].display, c.ids[i].second) << r.layers[i];
    }
  }
}

TEST(OdbMatrix, DielectricRowsKeepALayerEachBesideTheDocuments) {
  // Layers of types without a place of their own (dielectrics here) used to
  // share id 0, so the board kept only the last of them.
  OdbSandbox box;
  WriteJob(box, "dielectric",
           kStep + Block(1, "top", "SIGNAL") + Block(2, "core1", "DIELECTRIC") + Block(3, "in2", "SIGNAL") +
               Block(4, "core2", "DIELECTRIC") + Block(5, "bot", "SIGNAL") + Block(6, "fab", "DOCUMENT"),
           kSquare);
  const JobRead r = Read(box.Path("dielectric"));
  // Dielectrics and documents draw on one counter in row order, so FAB comes third with
  // 0x1000A002. The dielectric rows do not use up signal numbers: in2 is still 2.
  const std::map<int32_t, std::string> expected = {{1, "TOP"},           {2, "IN2"},           {4094, "BOT"},
                                                    {0x1000A000, "CORE1"}, {0x1000A001, "CORE2"}, {0x1000A002, "FAB"}};
  // Only the listed ids are checked, so other board layers such as the outline may be present.
  for (const auto& [id, name] : expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(r.boardLayers.count(id), 1u);
    EXPECT_EQ(r.boardLayers.at(id), name);
  }
  if (r.boardLayers.count(0) != 0) {
    EXPECT_EQ(r.boardLayers.at(0).find("CORE"), std::string::npos);
  }
}

TEST(OdbMatrix, FieldsStepBlocksAndUnknownKeys) {
  OdbSandbox box;
  // The first of the two steps is the one used. The block also has tabs around its fields and a
  // second, empty NAME, which must not wipe the name read before it.
  const std::string matrix = std::string("STEP {\n NAME=first\n}\nSTEP {\n NAME=second\n}\n") +
                             "\tLAYER {\t\n ROW=1\n\tNAME=top\t\n TYPE=SIGNAL\n CONTEXT=BOARD\n POLARITY=NEGATIVE\n"
                             " START_NAME=a\n END_NAME=b\n OLD_NAME=old\n ADD_TYPE=HDI\n COLOR=991199\n ID=7\n"
                             " NAME=\n}\nLAYER {\n ROW=2\n";  // a block the file never closes
  WriteJob(box, "f", matrix, kSquare);
  // WriteJob fills only steps/pcb, so the step named here needs its own profile.
  box.Write("f/steps/first/profile", kSquare);
  qeTest::MsgCapture capture;
  qeManagedBoard document;
  // The reader is used directly instead of through Read, because the records checked below belong
  // to it and Read keeps only a few of their fields.
  qePcbParserODBView reader(qeFile(box.Path("f").c_str()));
  reader.Parse(&document.board);
  EXPECT_STREQ(reader.GetStepName(), "first");
  // The block for row 2 has no closing brace, so it leaves no record.
  ASSERT_EQ(reader.GetLayersByRow().GetCount(), 1);
  // The lookup goes by the upper-cased name, while fields such as the start name keep the case of
  // the file.
  const qePcbTransUtilODB* rec = reader.GetLayersByName().Lookup("TOP");
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(rec->strPolarity, "NEGATIVE");
  EXPECT_STREQ(rec->strStartName, "a");
  EXPECT_STREQ(rec->strEndName, "b");
  EXPECT_STREQ(rec->strOldName, "old");
  EXPECT_STREQ(rec->strAddType, "HDI");
  EXPECT_EQ(rec->nColor, 991199);
  EXPECT_TRUE(rec->bBoardSignal);
  EXPECT_FALSE(rec->bComponentLayer);
  // The ID key is reported as a debug line through the catalogue.
  bool reported = false;
  // The message and its level are checked on the same report, so a debug line about something else
  // does not count.
  for (const auto& rep : capture.reports())
    if (rep.message.find("Undefined Type - Matrix Parser!\tID=7") != std::string::npos) reported = (rep.level & QE_LEVEL_DEBUG) != 0;
  EXPECT_TRUE(reported);
}

TEST(OdbMatrix, ADamagedCompressedMatrixIsReportedAndCountsAsMissing) {
  OdbSandbox box;
  WriteJob(box, "z", kStep + Block(1, "top", "SIGNAL"), kSquare);
  // With the plain file gone, the compressed one is the only matrix the reader can find.
  plat::DeleteFile(box.Path("z/matrix/matrix"));
  box.Write("z/matrix/matrix.Z", std::string("\x1f\x9d\x90\xff\xff\xff\xff", 7));
  qeTest::MsgCapture capture;
  const JobRead r = Read(box.Path("z"));
  // A missing matrix does not fail the job: the read ends normally, just without layers.
  EXPECT_EQ(r.thrown, 0u);
  EXPECT_TRUE(r.layers.empty());
  EXPECT_TRUE(capture.Contains("matrix.Z: the compressed data is damaged"));
  EXPECT_FALSE(plat::PathExists(box.Path("z/matrix/matrix")));
}

TEST(OdbMatrix, LowerCaseLayerFoldersAreFoundForUpperCaseNames) {
  qeManagedBoard document;
  qePcbParserODBView reader(qeFile(OdbData("demo").c_str()));
  reader.Parse(&document.board);
  const qePcbTransUtilODB* top = reader.GetLayersByName().Lookup("TOP");
  ASSERT_NE(top, nullptr);
  qeContainerLinear<qeString> lines;
  qeString path("steps/");
  path += reader.GetStepName();
  path += "/layers/";
  // GetName is upper case, so the path asks for layers/TOP, and LoadJobFile has to match it to a
  // folder spelled in another case.
  path += top->GetName();
  path += "/features";
  // Asserted, because the next line reads the head of the list without a check.
  ASSERT_TRUE(reader.LoadJobFile(path, lines));
  EXPECT_STREQ(lines.GetHead()->value, "#");
}

// ---- profile --------------------------------------------------------------

TEST(OdbProfile, OutlinesUnitsAndArcs) {
  OdbSandbox box;
  // A units line in the profile also decides the unit of the board, so 10 stays 10 on a board that
  // is now in millimetres. Without such a line, 1 is an inch and becomes 25.4 on a millimetre job.
  // A line with too few tokens is skipped whole here, whereas a package outline reads its missing
  // numbers as zero.
  const struct {
    const char* name;
    const char* info;
    const char* profile;
    int32_t unit;
    std::vector<Vertex> outline;
    size_t voids;
  } cases[] = {
      {"version 8 units line in millimetres on an inch job", "UNITS=INCH\nODB_VERSION_MAJOR=8\n",
       "UNITS=MM\nOB 0 0 I\nOS 10 0\nOE\nSE\n", 1, {{0, 0, 0}, {10, 0, 0}}, 0},
      {"version 7 does not split a units line at =", "UNITS=INCH\nODB_VERSION_MAJOR=7\n",
       "UNITS=MM\nOB 0 0 I\nOS 10 0\nOE\nSE\n", 2, {{0, 0, 0}, {10, 0, 0}}, 0},
      {"units line with blanks", "UNITS=MM\n", "U INCH\nOB 0 0 I\nOS 1 0\nOE\nSE\n", 2, {{0, 0, 0}, {1, 0, 0}}, 0},
      {"no units line: inches into millimetres", "UNITS=MM\n", "OB 0 0 I\nOS 1 0\nOE\nSE\n", 1,
       {{0, 0, 0}, {25.4, 0, 0}}, 0},
      {"single circle", "", "# a comment\nS P 0\nOB 1 0 I\nOC 1 0 0 0 Y\nOE\nSE\n", 2, {{0, 0, -1}, {1, 0, 0}}, 0},
      {"counter-clockwise arc", "", "OB 1 0 I\nOC 0 1 0 0 N\nOS 1 0\nOE\nSE\n", 2,
       {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, 0},
      {"island then hole: the island is the outline, the hole its cut-out", "",
       "OB 0 0 I\nOS 0 4\nOS 4 4\nOS 4 0\nOS 0 0\nOE\nOB 1 1 H\nOS 1 2\nOS 2 2\nOE\nSE\n", 2,
       {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}, {0, 0, 0}}, 1},
      {"segments before a contour begin add nothing", "", "OS 5 5\nOC 1 1 0 0 Y\nOB 0 0 I\nOS 1 0\nOE\nSE\n", 2,
       {{0, 0, 0}, {1, 0, 0}}, 0},
      {"too few tokens are ignored", "", "OB 0 0\nOB 0 0 I\nOS 3\nOS 1 0\nOC 1 1 0\nOE\nSE\n", 2,
       {{0, 0, 0}, {1, 0, 0}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string job = std::string("p_") + std::to_string(&c - cases);
    WriteJob(box, job, kStep, c.profile, c.info);
    const JobRead r = Read(box.Path(job));
    EXPECT_EQ(r.unit, c.unit);
    EXPECT_EQ(r.outline, c.outline);
    EXPECT_EQ(r.voids.size(), c.voids);
    EXPECT_EQ(r.outlineLayer, 0x10001000);
  }
}

TEST(OdbProfile, MissingProfileOrSurfaceEnd) {
  OdbSandbox box;
  WriteJob(box, "none", kStep, kSquare);
  plat::DeleteFile(box.Path("none/steps/pcb/profile"));
  const JobRead none = Read(box.Path("none"));
  EXPECT_EQ(none.thrown, 0u);
  // Without a profile not even the Board Outline layer is created.
  EXPECT_EQ(none.boardLayers.count(0x10001000), 0u);
  EXPECT_EQ(none.outlineLayer, -1);
  WriteJob(box, "nose", kStep, "OB 0 0 I\nOS 1 0\nOE\n");
  const JobRead nose = Read(box.Path("nose"));
  // The shape gets its layer at the surface end, so without SE it stays on layer 0 but keeps the
  // contour already read.
  EXPECT_EQ(nose.outlineLayer, 0);
  EXPECT_EQ(nose.outline.size(), 2u);
}

TEST(OdbProfile, StepNamesThatAreNoPlainNameNeverReachAPath) {
  OdbSandbox box;
  box.Write("profile", kSquare);  // what "../.." would reach from steps/<name>
  for (const char* name : {"..", ".", "../..", "a/../..", "..\\..", "x/y"}) {
    SCOPED_TRACE(name);
    // The same folder is written again for each name, so only the matrix changes between the
    // turns.
    const std::string job = "s";
    WriteJob(box, job, std::string("STEP {\n NAME=") + name + "\n}\n" + Block(1, "top", "SIGNAL"), kSquare);
    // This profile really exists at steps/x/y, so "x/y" must be refused for its separator and not
    // because nothing is there.
    box.Write("s/steps/x/y/profile", kSquare);
    qeTest::MsgCapture capture;
    const JobRead r = Read(box.Path(job));
    EXPECT_EQ(r.thrown, 0u);
    EXPECT_EQ(r.outlineLayer, -1);  // the profile counts as missing
    EXPECT_TRUE(capture.Contains(name));
    bool warned = false;
    // Reports of other levels may come as well; one with the warning bit is enough.
    for (const auto& rep : capture.reports()) warned = warned || (rep.level & QE_LEVEL_WARNING) != 0;
    EXPECT_TRUE(warned);
  }
}

}  // namespace
