// The folder test: attribute files first, else a search of the design
// folder by name pattern and content, newest first.
#include <gtest/gtest.h>
#include <unistd.h>

#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/framework/qeManagedBoard.h"
#include "mbs_support.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
using qeTest::MbsSandbox;
using qeTest::SetTime;
using qeTest::WriteText;

namespace {

// The least content that passes for a technology file, as kGeom is for a geometry file. Files that
// differ only in name or time share these, so content cannot decide between them.
const char* kTech = "$$define_physical_layer(1, \"SIGNAL_1\");\n";
const char* kGeom = "$$create_board(\"b\");\n";

// Runs one search with a new reader, so file times changed between calls are seen. The search's
// own result is dropped: path starts out empty, and that is what a caller gets if nothing is
// written to it.
std::string Found(const std::string& folder, eMbsFile kind) {
  qePcbParserMBS reader{qeFile(folder.c_str())};
  std::string path;
  if (kind == eMbsFile::Geom) reader.FindGeometryFile(path);
  else reader.FindDataFile(kind, path);
  return path;
}

TEST(MbsFolder, NewestTechnologyFileWinsAndEqualTimesKeepTheFirstListed) {
  MbsSandbox box;
  WriteText(box.Path("d/a/one.tech_1"), kTech);
  WriteText(box.Path("d/b/two.tech_1"), kTech);
  WriteText(box.Path("d/zero.tech_1"), kTech);
  WriteText(box.Path("d/c/three.bak.tech_1"), kTech);  // newest, but a backup
  // Has a fitting name and the same late time as the backup, so only its content rules it out.
  WriteText(box.Path("d/c/four.tech_1"), "not a technology file\n");
  // Times are set after the writing, since writing a file renews its modification time.
  SetTime(box.Path("d/a/one.tech_1"), 1000);
  SetTime(box.Path("d/b/two.tech_1"), 2000);
  SetTime(box.Path("d/zero.tech_1"), 2000);
  SetTime(box.Path("d/c/three.bak.tech_1"), 9000);
  SetTime(box.Path("d/c/four.tech_1"), 9000);
  // b/two and zero share the newest time; the subfolder's is listed first.
  EXPECT_EQ(Found(box.Path("d"), eMbsFile::Tech), box.Path("d/b/two.tech_1"));
  // Moving zero from 2000 to 3000 ends the tie and shows that time outranks the listing order.
  SetTime(box.Path("d/zero.tech_1"), 3000);
  EXPECT_EQ(Found(box.Path("d"), eMbsFile::Tech), box.Path("d/zero.tech_1"));
}

TEST(MbsFolder, BackupsExportsAndVersionedGeometriesAreNeverTheGeometryFile) {
  MbsSandbox box;
  WriteText(box.Path("d/w/geoms_ascii"), kGeom);
  // These hold valid geometry text, so the name alone must exclude them.
  for (const char* name : {"x/geoms_ascii.bak", "y/iges_geoms_ascii", "z/geoms_ascii.geoms.geoms_1",
                           "v/geoms_ascii.qeo", "u/geoms_ascii.attr"})
    WriteText(box.Path(std::string("d/") + name), kGeom);
  // The real file gets 1000 and the others 5000. If one of them were accepted, it would win as the
  // newest and the test would fail.
  for (const char* name : {"w/geoms_ascii", "x/geoms_ascii.bak", "y/iges_geoms_ascii",
                           "z/geoms_ascii.geoms.geoms_1", "v/geoms_ascii.qeo", "u/geoms_ascii.attr"})
    SetTime(box.Path(std::string("d/") + name), std::string(name) == "w/geoms_ascii" ? 1000 : 5000);
  EXPECT_EQ(Found(box.Path("d"), eMbsFile::Geom), box.Path("d/w/geoms_ascii"));
}

TEST(MbsFolder, ContentProbes) {
  MbsSandbox box;
  struct stCase {
    const char* name;
    const char* file;
    std::string text;
    // The expected answer. In the last case the net line is the eleventh, behind ten blank ones,
    // so the probe has to give up before reaching it.
    bool nets;
  } cases[] = {
      {"an empty file with .NET in capitals", "x/A.NET", "", true},
      {"an empty file without .net", "x/a.txt", "", false},
      {"a banner", "b.net", "# MENTOR BOARD STATION nets\n", true},
      {"a net line", "c.nets", "NET 'A' U1-1\n", true},
      {"ten lines of neither", "d.net", std::string(10, '\n') + "NET 'A' U1-1\n", false},
  };
  for (const stCase& c : cases) {
    WriteText(box.Path(c.file), c.text);
    EXPECT_EQ(qePcbParserMBS::IsNetsFile(box.Path(c.file)), c.nets) << c.name;
  }
}

TEST(MbsFolder, AttributeFilesAndGeometryNeedNoSearch) {
  MbsSandbox box;
  const std::string design = box.CopyDesign();
  qePcbParserMBS reader{qeFile(design.c_str())};
  EXPECT_TRUE(reader.IsDesignFolder(false));
}

TEST(MbsFolder, WithoutTracesFileTheTestSaysNoAndParseRaisesNamingIt) {
  MbsSandbox box;
  const std::string design = box.CopyDesign();
  ::unlink((design + "/pcb/traces.Pcb_traces.attr").c_str());
  ::unlink((design + "/pcb/traces.traces_2").c_str());
  {
    // Limited to this block so that the silence of the folder test is checked apart from the
    // messages that Parse gives below.
    qeTest::MsgCapture capture;
    qePcbParserMBS reader{qeFile(design.c_str())};
    EXPECT_FALSE(reader.IsDesignFolder(false));
    EXPECT_EQ(capture.count(), 0u);
  }
  qeManagedBoard doc;
  qeTest::MsgCapture capture;
  qePcbParserMBS reader{qeFile(design.c_str())};
  // Caught by hand because EXPECT_THROW checks only the type, and here the code's value matters
  // too.
  try {
    reader.Parse(&doc.board);
    FAIL() << "no raise";
  } catch (uint32_t code) {
    EXPECT_EQ(code, QE_MBS_RAISE);
  }
  // The message names the object path without a version, since the attribute file that would give
  // one is gone.
  EXPECT_TRUE(capture.Contains(design + "/pcb/traces"));
  EXPECT_TRUE(capture.Contains("does not exits"));
}

TEST(MbsFolder, MissingDesignFolderRaises) {
  qeManagedBoard doc;
  qePcbParserMBS reader{qeFile("/nonexistent/design")};
  EXPECT_THROW(reader.Parse(&doc.board), uint32_t);
}

TEST(MbsFolder, LinksLeadingOutOrRoundAreNotFollowed) {
  MbsSandbox box;
  const std::string design = box.CopyDesign();
  ::unlink((design + "/pcb/tech.Pcb_tech.attr").c_str());
  ::unlink((design + "/pcb/tech.tech_5").c_str());
  // With the technology attribute file and its data file removed, the reader has to search. This
  // file is newly written and so far newer than inside.tech_1 at 1000: it would win if the link to
  // its folder were followed.
  WriteText(box.Path("outside/newer.tech_1"), kTech);
  WriteText(design + "/old/inside.tech_1", kTech);
  SetTime(design + "/old/inside.tech_1", 1000);
  ASSERT_EQ(::symlink(box.Path("outside").c_str(), (design + "/out").c_str()), 0);
  // Points back at the design folder itself, so a search that followed it would enter the same
  // folders again and again.
  ASSERT_EQ(::symlink(design.c_str(), (design + "/pcb/loop").c_str()), 0);
  qeTest::MsgCapture capture;
  qePcbParserMBS reader{qeFile(design.c_str())};
  EXPECT_TRUE(reader.IsDesignFolder(false));
  EXPECT_EQ(reader.GetDataPath(eMbsFile::Tech), design + "/old/inside.tech_1");
  EXPECT_EQ(capture.count(), 0u);  // the quiet test reports nothing

  qeManagedBoard doc;
  qePcbParserMBS parser{qeFile(design.c_str())};
  // The same capture is still active, so the message expected next comes from Parse and not from
  // the quiet test before it.
  parser.Parse(&doc.board);
  EXPECT_TRUE(capture.Contains("was not followed"));
}

TEST(MbsFolder, RegisteredTestAnswersTheDesignProbe) {
  MbsSandbox box;
  const std::string design = box.CopyDesign();
  qePcbParserMBS::RegisterFolderTest();
  qePcbParserMBS probe{qeFile(design.c_str())};
  EXPECT_EQ(probe.qeProbeDesignFolder(), QE_KIND_BOARDSTATION);
  WriteText(box.Path("other/readme.txt"), "nothing here\n");
  qePcbParserMBS other{qeFile(box.Path("other").c_str())};
  EXPECT_EQ(other.qeProbeDesignFolder(), 0);
  // The registered test is static and would stay in place for later tests in this process. The
  // checks above use EXPECT, which goes on after a failure, so this reset is still reached.
  qePcbParser::SetBoardStationTest(nullptr);
}

}  // namespace
