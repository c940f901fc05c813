// The reader's road: the signature, the choice of the keyword files, the
// conversions (against fake programs that log their arguments and copy
// fixture files), every failure with its text and code word, and a whole
// hand-written design read into layers and the pad library.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/qeMsg.h"
#include "foundation/qeRegistry.h"
#include "fonts/qeFontTextStroker.h"
#include "formats/framework/qeBoardSummary.h"
#include "model/qeLibStack.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "support/msg_capture.h"
#include "zuken_support.h"

using namespace qeLibrary;

namespace {

// The length is given because the first byte is zero: built from the bare literal, the string
// would be empty.
const std::string kSignature("\x00\x8F\xC3\x90\x00\x00\x00\x00", 8);

// The mode is set a second time with chmod because the umask can take bits away when a file is
// created, and the fake programs need their execute bit. A failed ASSERT leaves this helper but
// not the test that called it.
void Write(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  ASSERT_TRUE(plat::WriteWholeFile(path, bytes, mode)) << path;
  ::chmod(path.c_str(), mode);
}

// The result of the read is not checked, so a failure shows only in the caller's comparison.
std::string Slurp(const std::string& path) {
  std::string bytes;
  plat::ReadWholeFile(path, bytes);
  return bytes;
}

// A private temporary folder (TMPDIR too, so conversions work in it), a
// PATH of fake programs and a registry file of its own.
class ZukenRoad : public ::testing::Test {
 protected:
  // Everything a test touches lies under one fresh folder. PATH names its bin folder alone, so a
  // converter that happens to be installed on the machine cannot be found.
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/zuken_road_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir = pattern;
    plat::MakeFolder(dir + "/tmp");
    plat::MakeFolder(dir + "/bin");
    plat::MakeFolder(dir + "/design");
    // The old values are read before they are replaced. getenv returns null for an unset variable,
    // which a std::string cannot be built from, hence the empty text.
    oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    ::setenv("PATH", (dir + "/bin").c_str(), 1);
    oldRegistry = plat::Registry::CurrentUser().File();
    plat::Registry::CurrentUser().UseFile(dir + "/registry");
  }
  void TearDown() override {
    // The registry is pointed back to its old file before the folder that holds the test's own one
    // is removed.
    plat::Registry::CurrentUser().UseFile(oldRegistry);
    ::setenv("TMPDIR", oldTmp.c_str(), 1);
    ::setenv("PATH", oldPath.c_str(), 1);
    plat::RemoveTree(dir);
  }

  // A fake converter that logs its arguments and copies a fixture to the
  // path after "-o" (argument 4), or does nothing when `fixture` is empty.
  void FakeProgram(const std::string& path, const std::string& fixture, const std::string& target = "\"$4\"") {
    // The script writes one line for each run: the program's name without its folder, then each
    // argument in brackets, so that blanks inside an argument stay visible. It uses printf and
    // echo from the shell and calls cp by its full path, because the test's PATH offers neither.
    std::string script = "#!/bin/sh\nprintf '%s' \"${0##*/}\" >> '" + dir + "/log'\n"
                         "for a in \"$@\"; do printf ' [%s]' \"$a\" >> '" + dir + "/log'; done\n"
                         "echo >> '" + dir + "/log'\n";
    // The converters are called as -r, copy, -o, output, which makes the output the fourth
    // argument. Without this line the program runs and logs but leaves no file, like a converter
    // that failed.
    if (!fixture.empty()) script += "/bin/cp '" + std::string(NORVANE_TEST_DATA) + "/" + fixture + "' " + target + "\n";
    Write(path, script, 0755);
  }
  void FakeBoardDesigner() {
    FakeProgram(dir + "/bin/ftout", "board.ftf");
    FakeProgram(dir + "/bin/pcout", "board.pcf");
    FakeProgram(dir + "/bin/partback", "board.prf");
  }
  // When no program ran there is no log file and the result is empty. Tests rely on this to show
  // that a check stopped the conversion in time.
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(dir + "/log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The signature is enough for the reader to accept the file. The bytes after it are filler,
  // since the fake converters do not look at their input.
  std::string DesignPcb(const std::string& name) {
    const std::string path = dir + "/design/" + name;
    Write(path, kSignature + std::string(100, '\x01'));
    return path;
  }
  // Everything a conversion left in the work folder.
  std::vector<plat::FolderEntry> Leftovers() const { return plat::ListFolder(dir + "/tmp/norvane/import"); }

  // Parses `path`; the raised code word (0 when nothing was raised).
  uint32_t Parse(const std::string& path, qeManagedBoard& doc) {
    // The reader lives inside this function, so it is already destroyed when a test looks for
    // leftover files. Only thrown code words are caught; another exception type would fail the
    // test.
    qePcbParserZKN reader{qeFile(path.c_str())};
    try {
      reader.Parse(&doc.board);
    } catch (uint32_t code) {
      return code;
    }
    return 0;
  }

  std::string dir, oldTmp, oldPath, oldRegistry;
};

}  // namespace

TEST(ZukenSignature, EightExactBytes) {
  char pattern[] = "/tmp/zuken_sig_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  struct Case {
    const char* name;
    std::string bytes;
    bool zuken;
  };
  // Differs from the signature in its third byte alone, so a check that stops too early would
  // show.
  std::string offByOne = kSignature;
  offByOne[2] = '\xC4';
  const Case cases[] = {
      {"exact", kSignature + "rest of the design", true},
      {"exactly eight bytes", kSignature, true},
      {"one byte off", offByOne + "rest", false},
      {"seven bytes", kSignature.substr(0, 7), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    // The files all end in .pcb, so the bytes alone can make the difference.
    const std::string path = dir + "/" + c.name + ".pcb";
    Write(path, c.bytes);
    EXPECT_EQ(qeIsZukenPcbFile(qeString(path.c_str())), c.zuken) << c.name;
  }
  // A file that cannot be opened is answered with false and not with an exception.
  EXPECT_FALSE(qeIsZukenPcbFile(qeString((dir + "/missing.pcb").c_str())));
  plat::RemoveTree(dir);
}

// One input names the other two files through its own base name. When both pairs exist, as in the
// third row, pcf and prf win over dsgf and cdf. The input keeps its spelling, so b.PCF is not
// changed to lower case.
TEST_F(ZukenRoad, KeywordFilesChosenByExtension) {
  struct Case {
    const char* input;
    std::vector<const char*> present;
    const char* ftf;
    const char* pcf;
    const char* prf;
  };
  const Case cases[] = {
      {"b.PCF", {"b.PCF", "b.ftf", "b.prf"}, "b.ftf", "b.PCF", "b.prf"},
      {"b.prf", {"b.prf", "b.ftf", "b.pcf"}, "b.ftf", "b.pcf", "b.prf"},
      {"b.ftf", {"b.ftf", "b.pcf", "b.prf", "b.dsgf", "b.cdf"}, "b.ftf", "b.pcf", "b.prf"},
      {"b.ftf", {"b.ftf", "b.dsgf", "b.cdf"}, "b.ftf", "b.dsgf", "b.cdf"},
      {"b.dsgf", {"b.dsgf", "b.ftf", "b.cdf"}, "b.ftf", "b.dsgf", "b.cdf"},
      {"b.cdf", {"b.cdf", "b.ftf", "b.dsgf"}, "b.ftf", "b.dsgf", "b.cdf"},
  };
  for (const Case& c : cases) {
    // The row's index names its folder, so files of one row cannot be found by the next.
    const std::string folder = dir + "/design/" + std::to_string(&c - cases);
    plat::MakeFolder(folder);
    // One letter is enough because this step chooses the files and does not read what is in them.
    for (const char* name : c.present) Write(folder + "/" + name, "x");
    qePcbParserZKN reader{qeFile((folder + "/" + c.input).c_str())};
    EXPECT_NO_THROW(reader.ConvertInput()) << c.input;
    EXPECT_EQ(reader.GetFtfPath(), folder + "/" + c.ftf) << c.input;
    EXPECT_EQ(reader.GetPcfPath(), folder + "/" + c.pcf) << c.input;
    EXPECT_EQ(reader.GetPrfPath(), folder + "/" + c.prf) << c.input;
    // No conversion ran, so these are the user's own files and must not be marked as temporary.
    EXPECT_FALSE(reader.IsTemporary());
  }
}

TEST_F(ZukenRoad, FailuresWithoutConversion) {
  qeTest::MsgCapture capture;
  Write(dir + "/design/b.pcf", "x");
  Write(dir + "/design/b.ftf", "x");
  Write(dir + "/design/b.txt", "x");
  struct Case {
    const char* input;
    const char* text;
    uint32_t style;
  };
  // Kept in a variable of its own because the table stores a bare pointer to its characters. A
  // temporary would be gone before the loop runs.
  const std::string missingPrf = "The associated file '" + dir + "/design/b.prf' could not be found.";
  const Case cases[] = {
      {"b.txt", "Cannot Open Document.\nPlease check license or PCB file.", QE_ZUKEN_STOP},
      {"b.pcf", missingPrf.c_str(), QE_ZUKEN_STOP},
  };
  for (const Case& c : cases) {
    // Without this, a message from the row before could satisfy the check.
    capture.Clear();
    qePcbParserZKN reader{qeFile((dir + "/design/" + c.input).c_str())};
    uint32_t code = 0;
    try {
      reader.ConvertInput();
    } catch (uint32_t thrown) {
      code = thrown;
    }
    // The thrown word combines the error level with the style of the message box.
    EXPECT_EQ(code, QE_LEVEL_ERROR | c.style) << c.input;
    EXPECT_TRUE(capture.Contains(c.text)) << c.input;
    // Logged at error level as well as boxed.
    ASSERT_FALSE(capture.reports().empty());
    EXPECT_EQ(capture.reports().back().level, QE_LEVEL_ERROR | c.style);
  }
}

// The blank in the name becomes an underscore: the programs read a copy named ~~my_board.pcb and
// write files named ~my_board. The design folder is made read-only for the run, and gets its write
// permission back so that it can be removed afterwards.
TEST_F(ZukenRoad, BoardDesignerConversionRunsTheThreeProgramsOnAPrivateCopy) {
  FakeBoardDesigner();
  const std::string design = DesignPcb("my board.pcb");
  ::chmod((dir + "/design").c_str(), 0555);  // a read-only design folder converts
  qeManagedBoard doc;
  EXPECT_EQ(Parse(design, doc), 0u);
  ::chmod((dir + "/design").c_str(), 0755);

  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 3u);
  // ftout -r <copy> -o <ftf>, then pcout and partback the same way.
  const std::string head[] = {"ftout [-r] [", "pcout [-r] [", "partback [-r] ["};
  const std::string tail[] = {"/~my_board.ftf]", "/~my_board.pcf]", "/~my_board.prf]"};
  std::string copy;
  for (int i = 0; i < 3; ++i) {
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix.
    EXPECT_EQ(log[i].rfind(head[i], 0), 0u) << log[i];
    EXPECT_NE(log[i].find("/~~my_board.pcb] [-o] ["), std::string::npos) << log[i];
    EXPECT_EQ(log[i].substr(log[i].size() - tail[i].size()), tail[i]) << log[i];
    EXPECT_EQ(log[i].find(dir + "/design/~"), std::string::npos) << "nothing is written beside the design";
  }
  // Read through: the fixture's layers reached the board.
  EXPECT_NE(doc.layers.FindLayer(4094), nullptr);
  // The design is untouched and every temporary file is gone.
  EXPECT_EQ(Slurp(design).substr(0, 8), kSignature);
  // One entry means that the design is still the only file in its folder.
  EXPECT_EQ(plat::ListFolder(dir + "/design").size(), 1u);
  EXPECT_TRUE(Leftovers().empty());
}

// The first two rows are refused by checks on the input. The last two get as far as running the
// programs and fail on what these leave behind.
TEST_F(ZukenRoad, BoardDesignerFailures) {
  qeTest::MsgCapture capture;
  plat::MakeFolder(dir + "/my designs");
  Write(dir + "/my designs/b.pcb", kSignature);
  // The fourth byte is 0x91 where the signature has 0x90.
  Write(dir + "/design/bad.pcb", std::string("\x00\x8F\xC3\x91\x00\x00\x00\x00", 8));
  const std::string good = DesignPcb("good.pcb");
  struct Case {
    const char* name;
    std::string input;
    bool programs;  // fake converters that write their outputs
    bool partial;   // only ftout writes
    std::string text;
    uint32_t style;
  };
  // A blank is refused in the folder's path, though the conversion test above accepts one in the
  // file's name. When no output appears, the message says that the product is not installed, even
  // though the programs were found; when one of the three appears, it speaks of the licence or the
  // data.
  const Case cases[] = {
      {"no signature", dir + "/design/bad.pcb", true, false,
       "This document cannot be opened because it is unsupported version or damaged.", QE_ZUKEN_STOP},
      {"blank in the folder", dir + "/my designs/b.pcb", true, false,
       "The file path '" + dir + "/my designs' contains an invalid character.", QE_ZUKEN_STOP},
      {"no converter output", good, false, false, "Zuken Board Designer is not installed on this system",
       QE_ZUKEN_EXCLAMATION},
      {"one output only", good, false, true, "A invalid zuken license or design data has been damaged.",
       QE_ZUKEN_EXCLAMATION},
  };
  for (const Case& c : cases) {
    // The programs and the log of the row before are removed, since either would falsify the
    // checks below.
    plat::RemoveTree(dir + "/bin");
    plat::MakeFolder(dir + "/bin");
    plat::DeleteFile(dir + "/log");
    if (c.programs) FakeBoardDesigner();
    if (!c.programs) {
      FakeProgram(dir + "/bin/ftout", c.partial ? "board.ftf" : "");
      FakeProgram(dir + "/bin/pcout", "");
      FakeProgram(dir + "/bin/partback", "");
    }
    capture.Clear();
    qeManagedBoard doc;
    EXPECT_EQ(Parse(c.input, doc), QE_LEVEL_ERROR | c.style) << c.name;
    EXPECT_TRUE(capture.Contains(c.text)) << c.name;
    // The private copy and any partial output have to be gone after a failure too.
    EXPECT_TRUE(Leftovers().empty()) << c.name;
    if (c.programs) {
      // Working converters were in place for these rows, so an empty log shows that the reader did
      // not call them.
      EXPECT_TRUE(Log().empty()) << c.name << ": nothing runs before the checks";
    }
  }
}

TEST_F(ZukenRoad, ProgramsAreNeverTakenFromTheCurrentFolder) {
  // PATH entries that are empty or relative name the current folder.
  plat::MakeFolder(dir + "/cwd");
  // These programs would produce a complete conversion if they were picked up, so the error below
  // cannot come from faulty fakes. The bin folder, the one absolute entry in PATH, stays empty.
  FakeProgram(dir + "/cwd/ftout", "board.ftf");
  FakeProgram(dir + "/cwd/pcout", "board.pcf");
  FakeProgram(dir + "/cwd/partback", "board.prf");
  ::setenv("PATH", (":.:" + dir + "/bin").c_str(), 1);
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir((dir + "/cwd").c_str()), 0);
  qeManagedBoard doc;
  // The code is stored first and checked after the old folder is restored, so that a failed check
  // cannot leave later tests in the wrong folder.
  const uint32_t code = Parse(DesignPcb("b.pcb"), doc);
  ASSERT_EQ(::chdir(old), 0);
  EXPECT_EQ(code, QE_LEVEL_ERROR | QE_ZUKEN_EXCLAMATION);
  EXPECT_TRUE(Log().empty());
}

TEST_F(ZukenRoad, DesignForceConversionUsesTheRegisteredRoot) {
  qeTest::MsgCapture capture;
  const std::string design = dir + "/design/board.dsgn";
  Write(design, "design force data");
  // Not installed: the key is only read, never created.
  {
    qeManagedBoard doc;
    EXPECT_EQ(Parse(design, doc), QE_LEVEL_ERROR | QE_ZUKEN_EXCLAMATION);
    EXPECT_TRUE(capture.Contains("Zuken Design Force is not installed on this system"));
    EXPECT_FALSE(qeRegKeyExists(qeString(QE_ZUKEN_DF_KEY)));
  }
  // The blank is deliberate: the registered root must work with one in its path.
  const std::string root = dir + "/DF root";
  plat::MakeFolder(root + "/bin");
  // Logs in the same way as FakeProgram, but the output is the fifth argument here, a base name to
  // which the script adds the three extensions.
  std::string script = "#!/bin/sh\nprintf '%s' \"${0##*/}\" >> '" + dir + "/log'\n"
                       "for a in \"$@\"; do printf ' [%s]' \"$a\" >> '" + dir + "/log'; done\necho >> '" + dir + "/log'\n";
  for (const char* ext : {"ftf", "pcf", "prf"}) {
    // The same fixtures are used under other names: board.pcf is written as .dsgf and board.prf as
    // .cdf, while ftf stays as it is.
    const char* out = std::string(ext) == "pcf" ? "dsgf" : (std::string(ext) == "prf" ? "cdf" : "ftf");
    script += "/bin/cp '" + std::string(NORVANE_TEST_DATA) + "/board." + ext + "' \"$5." + out + "\"\n";
  }
  Write(root + "/bin/DFascout.exe", script, 0755);
  ASSERT_TRUE(qeRegCreateKey(qeString(QE_ZUKEN_DF_KEY)));
  ASSERT_TRUE(qeRegSetString(qeString(QE_ZUKEN_DF_KEY), qeString("CurrentRoot"), qeString(root.c_str())));
  qeManagedBoard doc;
  EXPECT_EQ(Parse(design, doc), 0u);
  const std::vector<std::string> log = Log();
  ASSERT_EQ(log.size(), 1u);
  // DFascout.exe -m overwrite -r <design> <private folder>/board.dsgn
  const std::string head = "DFascout.exe [-m] [overwrite] [-r] [" + design + "] [";
  EXPECT_EQ(log[0].rfind(head, 0), 0u) << log[0];
  // The twelve last characters are the design's name with a slash before and the log's bracket
  // after it.
  EXPECT_EQ(log[0].substr(log[0].size() - 12), "/board.dsgn]") << log[0];
  EXPECT_NE(doc.layers.FindLayer(4094), nullptr);
  EXPECT_TRUE(Leftovers().empty());
  EXPECT_EQ(plat::ListFolder(dir + "/design").size(), 1u);
}

// Without a board, Parse stops after its first message: no program runs and no error is thrown.
TEST_F(ZukenRoad, ParseWithoutBoardOnlyLogs) {
  qeTest::MsgCapture capture;
  FakeBoardDesigner();
  qePcbParserZKN reader{qeFile(DesignPcb("b.pcb").c_str())};
  reader.Parse(nullptr);
  ASSERT_EQ(capture.count(), 1u);
  EXPECT_EQ(capture.reports()[0].message, "Information initiating ...");
  EXPECT_EQ(capture.reports()[0].level, QE_LEVEL_MESSAGE);
  EXPECT_TRUE(Log().empty());
}

TEST_F(ZukenRoad, DamagedKeywordFileNamesFileAndLine) {
  qeTest::MsgCapture capture;
  const std::string folder = dir + "/design/";
  Write(folder + "b.ftf", qeTest::ReadFixture("board.ftf"));
  Write(folder + "b.prf", qeTest::ReadFixture("board.prf"));
  Write(folder + "b.pcf", "(pcf\n (header (unit MM))\n (x))\n)\n");
  qeManagedBoard doc;
  EXPECT_EQ(Parse(folder + "b.pcf", doc), QE_LEVEL_ERROR | QE_ZUKEN_STOP);
  // Two messages are needed: one tells the user where the damage is, the other is the general text
  // of the failure.
  EXPECT_TRUE(capture.Contains(folder + "b.pcf, line 4: \")\" closes no list"));
  EXPECT_TRUE(capture.Contains("Invalid or unsupported data format."));
}

TEST_F(ZukenRoad, HandWrittenDesignStepsAndProgress) {
  qeTest::MsgCapture capture;
  const std::string folder = dir + "/design/";
  // All three fixtures are copied under one base name, so the reader finds the other two from
  // board.ftf without a conversion.
  for (const char* ext : {"ftf", "pcf", "prf"}) Write(folder + "board." + ext, qeTest::ReadFixture(std::string("board.") + ext));
  qeManagedBoard doc;
  qePcbParserZKN reader{qeFile((folder + "board.ftf").c_str())};
  ASSERT_NO_THROW(reader.Parse(&doc.board));
  std::vector<std::string> steps;
  for (const auto& r : capture.reports())
    if (r.message.rfind("Information ", 0) == 0) steps.push_back(r.message.substr(12));
  // The steps are compared as a whole and letter for letter, so a changed text or a changed order
  // fails. The library comes before the components and the layout that refer to it, and the nets
  // come last.
  const std::vector<std::string> expected = {
      "initiating ...", "tokenizing ftf ...", "tokenizing pcf ...", "tokenizing prf ...",
      "parsing and binding board informations ...", "parsing and binding layers ...",
      "parsing and binding pads ...", "parsing and binding padstacks ...",
      "parsing and binding design parameters ...", "parsing and binding components ...",
      "parsing and binding boardlayout ...", "parsing and binding nets infomations ..."};
  EXPECT_EQ(steps, expected);
  // The total of 12 equals the number of messages listed above.
  EXPECT_EQ(reader.GetTotalStep(), 7 + 5);
  EXPECT_EQ(doc.board.GetDesignKind(), QE_KIND_ZUKEN);
  EXPECT_EQ(doc.board.GetUnit(), 1);
  EXPECT_EQ(doc.board.GetAttribute(qeString("BOARD_NAME")), qeString("demo"));
  EXPECT_EQ(doc.board.GetAttribute(qeString("REVISION")), qeString("rev A"));
  EXPECT_NE(doc.library.FindStack(qeString("via-1")), nullptr);
}

TEST_F(ZukenRoad, MissingSectionIsInvalidData) {
  qeTest::MsgCapture capture;
  const std::string folder = dir + "/design/";
  // The pads section is present but empty, so reading gets past it and stops at the padstacks.
  Write(folder + "b.ftf", "(ftf (pads))\n");  // no padstacks
  Write(folder + "b.pcf", qeTest::ReadFixture("board.pcf"));
  Write(folder + "b.prf", "");
  qeManagedBoard doc;
  EXPECT_EQ(Parse(folder + "b.pcf", doc), QE_LEVEL_ERROR | QE_ZUKEN_STOP);
  EXPECT_TRUE(capture.Contains("The following error occurred:\nInvalid or unsupported data format."));
  // The design parameters are the step after the padstacks, so its message would mean that reading
  // went on after the failure.
  EXPECT_FALSE(capture.Contains("parsing and binding design parameters"));
}

TEST(ZukenDesign, HandWrittenDesignSummary) {
  // The three keyword files read as they lie: layers, library, components,
  // board layout and nets. Texts are stroked, as the program strokes them.
  qeRegisterFontTextStroker();
  qeManagedBoard doc;
  {
    // The reader is gone before the summary is made, so the summary has to rest on the document
    // alone.
    qePcbParserZKN reader{qeFile((std::string(NORVANE_TEST_DATA) + "/board.ftf").c_str())};
    ASSERT_NO_THROW(reader.Parse(&doc.board));
  }
  // The summary is compared with a stored text, so an intended change in what the reader produces
  // also needs that fixture updated.
  EXPECT_EQ(qeFormatBoardSummary(qeSummariseBoard(doc.board)), qeTest::ReadFixture("board.summary.txt"));
}

TEST_F(ZukenRoad, NonAsciiOutputPathIsRefusedBeforeAnythingRuns) {
  qeTest::MsgCapture capture;
  FakeBoardDesigner();
  // The two escaped bytes are one accented letter in UTF-8. The converters' output would go below
  // this folder, so its name alone has to cause the refusal.
  const std::string tmp = dir + "/t\xc3\xa9mp";
  plat::MakeFolder(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  qeManagedBoard doc;
  EXPECT_EQ(Parse(DesignPcb("b.pcb"), doc), QE_LEVEL_ERROR | QE_ZUKEN_STOP);
  EXPECT_TRUE(capture.Contains("/~b.prf' contains an invalid character."));
  EXPECT_TRUE(Log().empty());
  // The refusal comes early enough that not even the private copy of the design is left in the
  // work folder.
  EXPECT_TRUE(plat::ListFolder(tmp + "/norvane/import").empty());
}
