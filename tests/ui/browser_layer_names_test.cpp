// Layer-name files of the browser tree: the export writes one key per
// conductor layer position in one write and keeps other sections; the
// import renames by position, ignores surplus keys and refuses a hostile
// file whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/file_temp_dir.h"
#include "foundation/qeFileINI.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qePcbLayer.h"
#include "platform/process.h"
#include "support/msg_capture.h"
#include "ui/qeBrowserTreeDlg.h"

namespace {

using namespace qeLibrary;

// A board whose conductor layers are named by `names`, position 1 first
// (the last position is the bottom layer, id 4094).
class NamedBoard {
 public:
  // bottomForSingle has an effect only when names holds one entry. That lone layer then gets id
  // 4094 instead of 1.
  explicit NamedBoard(const std::vector<std::string>& names, bool bottomForSingle = false) {
    board.SetLayerManager(&layers);
    const int32_t n = static_cast<int32_t>(names.size());
    for (int32_t i = 1; i <= n; ++i) {
      auto* layer = new qePcbLayer();
      // Ids follow position except for the last: three names give ids 1, 2 and 4094, while a
      // single name gives 1, or 4094 on request.
      layer->SetLayer(n != 1 && i == n ? 4094 : (n == 1 && bottomForSingle ? 4094 : i));
      layer->SetName(names[static_cast<size_t>(i - 1)].c_str());
      layers.AddLayer(layer);
    }
  }
  // Members are destroyed in reverse order, the board before the layers, and the board's link to
  // the layer manager is cut before either goes.
  ~NamedBoard() { board.SetLayerManager(nullptr); }
  // The id must be one the constructor handed out, because the layer found is used without a null
  // check.
  std::string Name(int32_t id) const { return static_cast<const char*>(board.FindLayer(id)->GetName()); }
  // Renames as the frame does when it accepts the name.
  int32_t Import(const std::string& path) {
    // Cleared first, so renames holds the ids of the latest import alone.
    renames.clear();
    // Returning true tells the import that the name was taken. The import's result counts these
    // acceptances.
    return qeImportLayerNames(board, path, [this](qePcbLayer* layer, const qeString& name) {
      renames.push_back(layer->GetLayer());
      layer->SetName(name);
      return true;
    });
  }

  qeMgrLayer layers;
  qeLibBoard board;
  std::vector<int32_t> renames;
};

std::string ReadBytes(const std::string& path) {
  // Binary mode keeps CR LF pairs as they are on every platform, so the tests can compare line
  // endings. A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Opening truncates, so a path reused within a test holds only the bytes written last.
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TEST(BrowserLayerNames, ExportWritesOneKeyPerPositionThatConfigparserReads) {
  qeTest::TempDir tmp;
  NamedBoard four({"TOP", "GND", "PWR", "BOTTOM"});
  const std::string path = tmp / "names.ini";
  ASSERT_TRUE(qeExportLayerNames(four.board, path));
  // Keys are positions and not layer ids: the bottom layer has id 4094 but is written as key 4.
  EXPECT_EQ(ReadBytes(path), "[LAYER_NAME]\n1=TOP\n2=GND\n3=PWR\n4=BOTTOM\n");
  // An independent INI reader sees the same section.
  const char* script =
      "import configparser, sys\n"
      "c = configparser.ConfigParser()\n"
      "c.read(sys.argv[1])\n"
      "assert c.sections() == ['LAYER_NAME'], c.sections()\n"
      "assert dict(c['LAYER_NAME']) == {'1': 'TOP', '2': 'GND', '3': 'PWR', '4': 'BOTTOM'}, dict(c['LAYER_NAME'])\n";
  plat::Process python;
  // With -c, Python puts the first argument after the script in sys.argv[1], which is where the
  // script looks for the path.
  ASSERT_TRUE(python.Start("python3", {"-c", script, path}));
  python.Wait(-1);
  // A failed assert ends Python with a nonzero code, so this one check covers both asserts in the
  // script.
  EXPECT_EQ(python.ExitCode(), 0);

  // Imported into a six-layer board: positions 1 to 3 and the layer at
  // position 4 (id 4) take the names; the bottom keeps its own.
  NamedBoard six({"A", "B", "C", "D", "E", "F"});
  EXPECT_EQ(six.Import(path), 4);
  EXPECT_EQ(six.renames, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(six.Name(1), "TOP");
  EXPECT_EQ(six.Name(4), "BOTTOM");
  EXPECT_EQ(six.Name(5), "E");
  EXPECT_EQ(six.Name(4094), "F");

  // Into a two-layer board the surplus keys are ignored: key 2 names the
  // bottom layer.
  NamedBoard two({"X", "Y"});
  EXPECT_EQ(two.Import(path), 2);
  EXPECT_EQ(two.Name(1), "TOP");
  EXPECT_EQ(two.Name(4094), "GND");
}

TEST(BrowserLayerNames, ExportReplacesTheSectionAndKeepsTheOthers) {
  qeTest::TempDir tmp;
  const std::string path = tmp / "shared.ini";
  // The section sits between two others, uses CR LF and holds key 7, which a two-layer board has
  // no position for.
  WriteBytes(path, "[COLORS]\r\nback=0\r\n\r\n[LAYER_NAME]\r\n1=OLD\r\n7=STALE\r\n\r\n[TAIL]\r\nx=1\r\n");
  NamedBoard two({"TOP", "BOT"});
  ASSERT_TRUE(qeExportLayerNames(two.board, path));
  // Key 7 is gone because the section is replaced and not merged. The new lines take the file's CR
  // LF, whereas a newly created file gets plain line feeds.
  EXPECT_EQ(ReadBytes(path), "[COLORS]\r\nback=0\r\n\r\n[LAYER_NAME]\r\n1=TOP\r\n2=BOT\r\n\r\n[TAIL]\r\nx=1\r\n");
}

TEST(BrowserLayerNames, ARefusedExportLeavesTheFileAndNamesTheLayer) {
  qeTest::TempDir tmp;
  const std::string path = tmp / "names.ini";
  WriteBytes(path, "[LAYER_NAME]\n1=KEEP\n");
  struct Case {
    const char* what;
    // Written as it stands, the first name would end its line early and put [EVIL] on a line of
    // its own, which reads as a section header.
    std::string name;
  } cases[] = {{"line feed", "GND\n[EVIL]"}, {"carriage return", "GND\rX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamedBoard two({"TOP", "BOT"});
    // Only the second position is bad. A writer that went key by key would already have replaced
    // 1=KEEP with 1=TOP before reaching it.
    two.board.FindLayer(4094)->SetName(c.name.c_str());
    qeTest::MsgCapture capture;
    EXPECT_FALSE(qeExportLayerNames(two.board, path));
    EXPECT_TRUE(capture.Contains("cannot be written to a layer name file"));
    EXPECT_EQ(ReadBytes(path), "[LAYER_NAME]\n1=KEEP\n");
  }
  // A file that cannot be written is reported.
  NamedBoard two({"TOP", "BOT"});
  qeTest::MsgCapture capture;
  EXPECT_FALSE(qeExportLayerNames(two.board, tmp / "missing/folder/names.ini"));
  EXPECT_TRUE(capture.Contains("could not be written"));
}

TEST(BrowserLayerNames, AOneLayerBoardIsNamedByPositionOneWhicheverIdItHas) {
  qeTest::TempDir tmp;
  const std::string path = tmp / "one.ini";
  for (bool bottom : {false, true}) {
    SCOPED_TRACE(bottom ? "stored as the bottom layer" : "stored as the top layer");
    NamedBoard one({"ONLY"}, bottom);
    // On the second pass the file still holds 1=RENAMED from the first, so the export must also
    // overwrite that.
    ASSERT_TRUE(qeExportLayerNames(one.board, path));
    EXPECT_EQ(ReadBytes(path), "[LAYER_NAME]\n1=ONLY\n");
    WriteBytes(path, "[LAYER_NAME]\n1=RENAMED\n");
    EXPECT_EQ(one.Import(path), 1);
    EXPECT_EQ(one.Name(bottom ? 4094 : 1), "RENAMED");
  }
}

TEST(BrowserLayerNames, HostileFilesRenameNothingOrOnlyWhatTheyName) {
  qeTest::TempDir tmp;
  const std::string big(100000, 'N');
  struct Case {
    const char* what;
    std::string bytes;
    std::map<int32_t, std::string> renamed;  // empty: nothing renamed
    const char* report;                       // null: no report
  };
  // The refused files also carry a valid 1=A, so a partial import would show up as a rename. The
  // oversized one has 5,242,880 filler bytes against a limit of 4,194,304. The NUL case passes its
  // length, 18, because a plain C string would stop at the NUL and lose the B. Key 4094 matches
  // nothing since keys are positions; on this three-layer board key 3 reaches the bottom layer.
  const std::vector<Case> cases = {
      {"a file over 4 MiB", "[LAYER_NAME]\n1=A\n" + std::string(5u << 20, ';'), {}, "larger than 4 MB"},
      {"a value of 100,000 bytes", "[LAYER_NAME]\n1=A\n2=" + big + "\n", {}, "longer than 65535 bytes"},
      {"NUL bytes", std::string("[LAYER_NAME]\n1=A\0B\n", 18), {}, "NUL byte"},
      {"bytes above 0x7F", "[LAYER_NAME]\n1=\xC3\xA9tage\n2=\xFF\xFE\n", {{1, "\xC3\xA9tage"}, {2, "\xFF\xFE"}}, nullptr},
      {"an unclosed section line", "[LAYER_NAME\n1=A\n", {}, nullptr},
      {"keys out of range and with blanks",
       "[LAYER_NAME]\n0=Z\n-1=M\n4094=B\n999999999=H\n 1 =TOPX\n",
       {{1, "TOPX"}},
       nullptr},
      {"two sections: the first counts", "[LAYER_NAME]\n1=FIRST\n[layer_name]\n1=SECOND\n2=S2\n", {{1, "FIRST"}}, nullptr},
      {"an empty file", "", {}, nullptr},
      {"only a section line", "[LAYER_NAME]", {}, nullptr},
      {"CR LF lines and quotes", "[LAYER_NAME]\r\n1=\"Q TOP\"\r\n3=BOT\r\n", {{1, "Q TOP"}, {4094, "BOT"}}, nullptr},
  };
  const std::string path = tmp / "hostile.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    // A new board for each case keeps names from an earlier import out of the next result.
    NamedBoard three({"T", "M", "B"});
    qeTest::MsgCapture capture;
    EXPECT_EQ(three.Import(path), static_cast<int32_t>(c.renamed.size()));
    std::map<int32_t, std::string> got;
    // Names are read back from the board for the ids the callback saw, so an unexpected rename
    // adds an entry and fails the comparison.
    for (int32_t id : three.renames) got[id] = three.Name(id);
    EXPECT_EQ(got, c.renamed);
    // A null report is a check too: a file that is tolerated must raise no message at all.
    if (c.report)
      EXPECT_TRUE(capture.Contains(c.report));
    else
      EXPECT_EQ(capture.count(), 0u);
  }
  // A file that is not there is reported and renames nothing.
  NamedBoard three({"T", "M", "B"});
  qeTest::MsgCapture capture;
  EXPECT_EQ(three.Import(tmp / "absent.ini"), 0);
  EXPECT_TRUE(capture.Contains("cannot be read"));
}

TEST(BrowserLayerNames, ARefusedRenameDoesNotStopTheOthers) {
  qeTest::TempDir tmp;
  const std::string path = tmp / "names.ini";
  WriteBytes(path, "[LAYER_NAME]\n1=A\n2=B\n3=C\n");
  NamedBoard three({"T", "M", "B"});
  // Records each layer offered, including the refused one, which a list of accepted renames would
  // miss.
  std::vector<int32_t> asked;
  const int32_t renamed = qeImportLayerNames(three.board, path, [&](qePcbLayer* layer, const qeString& name) {
    asked.push_back(layer->GetLayer());
    if (layer->GetLayer() == 2) return false;  // the frame refuses this one
    layer->SetName(name);
    return true;
  });
  // Three names are offered and one is refused, so the count is 2.
  EXPECT_EQ(renamed, 2);
  // Position 3 is still offered after the refusal at position 2, and it arrives as the bottom
  // layer's id.
  EXPECT_EQ(asked, (std::vector<int32_t>{1, 2, 4094}));
  EXPECT_EQ(three.Name(2), "M");
  EXPECT_EQ(three.Name(4094), "C");
}

}  // namespace
