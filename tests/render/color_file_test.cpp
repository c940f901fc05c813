// The ".qec" colour file: layout, round trip, merging, refusals and damaged
// files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/qeDisplayDB.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

std::string TempDir() {
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array,
  // not a pointer to a literal.
  char pattern[] = "/tmp/qec_testXXXXXX";
  const char* dir = mkdtemp(pattern);
  return dir != nullptr ? dir : "/tmp";
}

// Binary mode keeps the bytes and the length as they are on disk. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the words down in host byte order, four bytes each and with nothing added, so a test spells
// out the whole file. The stream closes on return, which makes the file complete before a reader
// opens it.
void WriteAll(const std::string& path, const std::vector<int32_t>& words) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
}

qeDisplayLayerMap Layers(std::initializer_list<uint32_t> ids) {
  qeDisplayLayerMap layers;
  for (uint32_t id : ids) layers.SetAt(id, stDisplayLayer{});
  return layers;
}

uint32_t Colour(const qeDisplayDB& db, uint32_t layer, uint32_t key) {
  qeColor c;
  db.GetColor(layer, key, c);
  return c.GetValue();
}

// gtest builds a new fixture object for each test, so dir and capture start afresh. Within one
// test the captured messages pile up until Clear.
class ColorFile : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir = TempDir();
  qeTest::MsgCapture capture;
  std::string Path(const char* name) const { return dir + "/" + name; }
};

}  // namespace

TEST_F(ColorFile, ExportThenImportGivesTheSameColours) {
  qeDisplayDB source;
  source.ResetForDesign(3, Layers({0, 1, 2, 4094, 0x10002001}));
  source.SetColor(2, 3, qeColor(9, 8, 7));
  // Four different bytes, so a lost or swapped byte, the alpha included, shows up in the
  // comparison.
  source.SetColor(0x10002001, QE_CLASS_LAYER, qeColor(0x11223344u));
  source.ResetGeneralColors(1);
  ASSERT_TRUE(source.WriteColorFile(qeString(Path("board").c_str())));  // extension added
  const std::string bytes = ReadAll(Path("board.qec"));
  // 4 + per layer (8 + 8 per class).
  size_t expected = 4;
  // Each layer record is an id and a class count, then a key and a colour per class, all four
  // bytes wide: a layer with 3 classes takes 8 + 24 = 32 bytes. The loop has no step of its own
  // because GetNext moves the iterator on.
  for (auto it = source.GetColorMaps().GetIterator(); it.GetNode() != nullptr;)
    expected += 8 + 8 * it.GetNext()->GetCount();
  EXPECT_EQ(bytes.size(), expected);

  // A database of the same design but other colours takes every colour.
  qeDisplayDB target;
  target.ResetForDesign(3, Layers({0, 1, 2, 4094, 0x10002001}));
  target.ResetGeneralColors(0);
  // Hidden before the import so that the last check can tell whether reading a colour file touches
  // visibility.
  target.SetLayerVisible(1, false);
  ASSERT_TRUE(target.ReadColorFile(qeString(Path("board.qec").c_str())));
  for (auto it = source.GetColorMaps().GetIterator(); it.GetNode() != nullptr;) {
    // The key has to be taken before GetNext, which returns the current value and moves on to the
    // next entry.
    const uint32_t layer = it.GetKey();
    const qeColorMap* mine = it.GetNext();
    const qeColorMap* theirs = target.GetColorMaps().Lookup(layer);
    ASSERT_NE(theirs, nullptr) << layer;
    for (auto c = mine->GetIterator(); c.GetNode() != nullptr;) {
      const uint32_t key = c.GetKey();
      EXPECT_EQ(theirs->Lookup(key).GetValue(), c.GetNext().GetValue()) << layer << "/" << key;
    }
    // The loop above looks up the source's keys only; equal counts rule out extra classes in the
    // target.
    EXPECT_EQ(theirs->GetCount(), mine->GetCount());
  }
  EXPECT_FALSE(target.GetLayerVisible(1));  // colours only
}

TEST_F(ColorFile, MergeSkipsLayersTheDatabaseLacks) {
  qeDisplayDB source;
  source.ResetForDesign(3, Layers({1, 2, 4094}));
  source.SetColor(1, QE_CLASS_LAYER, qeColor(1, 1, 1));
  source.SetColor(2, QE_CLASS_LAYER, qeColor(2, 2, 2));
  source.SetColor(4094, QE_CLASS_LAYER, qeColor(3, 3, 3));
  ASSERT_TRUE(source.WriteColorFile(qeString(Path("three.qec").c_str())));
  qeDisplayDB target;
  target.ResetForDesign(2, Layers({1, 4094}));
  target.SetColor(1, 42, qeColor(4, 4, 4));
  ASSERT_TRUE(target.ReadColorFile(qeString(Path("three.qec").c_str())));
  EXPECT_EQ(Colour(target, 1, QE_CLASS_LAYER), qeColor(1, 1, 1).GetValue());
  EXPECT_EQ(Colour(target, 4094, QE_CLASS_LAYER), qeColor(3, 3, 3).GetValue());
  // Layer 2's records must still be read past, or whatever follows them in the file would be taken
  // from the wrong offset.
  EXPECT_FALSE(target.HasColorMap(2));
  EXPECT_EQ(Colour(target, 1, 42), qeColor(4, 4, 4).GetValue());  // not in the file: kept
}

TEST_F(ColorFile, EmptyDatabaseAndEmptyMaps) {
  qeDisplayDB empty;
  // With no colour maps left, the file is just a layer count of 0.
  empty.Clear();
  ASSERT_TRUE(empty.WriteColorFile(qeString(Path("empty.qec").c_str())));
  EXPECT_EQ(ReadAll(Path("empty.qec")), std::string(4, '\0'));
  // A layer written with class count 0 and a repeated layer id: the last
  // class map of a layer wins.
  WriteAll(Path("repeat.qec"), {3, 1, 0, 1, 1, -1, 0x00000011, 1, 1, -1, 0x00000022});
  qeDisplayDB db;
  db.ResetForDesign(2, Layers({1, 4094}));
  ASSERT_TRUE(db.ReadColorFile(qeString(Path("repeat.qec").c_str())));
  // The words read as 3 layer records, all for layer 1: one without classes, one with key -1
  // (QE_CLASS_LAYER) set to 0x11, and one with the same key set to 0x22.
  EXPECT_EQ(Colour(db, 1, QE_CLASS_LAYER), 0x22u);
}

TEST_F(ColorFile, RefusalsShowInvalidFileAndChangeNothing) {
  qeDisplayDB db;
  db.ResetForDesign(2, Layers({1, 4094}));
  const uint32_t before = Colour(db, 1, QE_CLASS_LAYER);
  struct Case {
    const char* name;
    std::string path;
    bool write;
  } cases[] = {
      {"txt export", Path("colours.txt"), true},
      {"capital export", Path("colours.QEC"), true},
      {"no folder export", dir + "/missing/colours.qec", true},
      {"empty import", "", false},
      {"missing import", Path("none.qec"), false},
      {"capital import", Path("colours.QEC"), false},
  };
  // A count of 0 alone is a complete file, as the empty database shows, so this import can only be
  // refused for the case of its extension.
  WriteAll(Path("colours.QEC"), {0});
  for (const Case& c : cases) {
    // Without this, the message of an earlier case would satisfy the check for a later one.
    capture.Clear();
    const bool ok = c.write ? db.WriteColorFile(qeString(c.path.c_str())) : db.ReadColorFile(qeString(c.path.c_str()));
    EXPECT_FALSE(ok) << c.name;
    EXPECT_TRUE(capture.Contains("Invalid File.")) << c.name;
  }
  EXPECT_EQ(access(Path("colours.txt").c_str(), F_OK), -1);
  EXPECT_EQ(Colour(db, 1, QE_CLASS_LAYER), before);
}

TEST_F(ColorFile, CountsBeyondTheFileSizeAreRefused) {
  qeDisplayDB db;
  db.ResetForDesign(2, Layers({1, 4094}));
  const uint32_t before = Colour(db, 1, QE_CLASS_LAYER);
  // In the second file 0x10000000 classes of 8 bytes come to 0x80000000 bytes, one more than
  // INT32_MAX, so a size computed in signed 32 bits would wrap to a negative number and seem to
  // fit.
  const std::vector<std::vector<int32_t>> files = {
      {0x7FFFFFFF},                                    // layers
      {1, 1, 0x10000000, -1, 5},                       // classes
      {2, 1, 1, -1, 0x00000011, 4094, 5, -1},          // cut short in the second layer
      {1, 1, 2, -1},                                    // half a class record
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string path = Path(("bad" + std::to_string(i) + ".qec").c_str());
    WriteAll(path, files[i]);
    capture.Clear();
    EXPECT_FALSE(db.ReadColorFile(qeString(path.c_str()))) << i;
    EXPECT_TRUE(capture.Contains("Invalid File.")) << i;
    if (i < 2) {
      EXPECT_TRUE(capture.Contains("damaged")) << i;  // names the file and the count
    }
    // In the third file layer 1 is whole and carries 0x11, yet it must not be applied, because the
    // record after it is cut short. An import takes effect completely or not at all.
    EXPECT_EQ(Colour(db, 1, QE_CLASS_LAYER), before) << i;
  }
}

TEST_F(ColorFile, FailedExportIsReported) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  qeDisplayDB db;
  db.ResetForDesign(2, Layers({1, 4094}));
  // /dev/full takes the open and refuses every byte on flush: a full disk.
  const std::string link = Path("full.qec");
  // The link gives the device a name ending in .qec, so the export gets past the extension check
  // and fails while writing. Cleaning up the folder removes the link, not its target.
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  // Buffered output may report the error only at flush or close, so success of the open and the
  // writes is not enough to return true.
  EXPECT_FALSE(db.WriteColorFile(qeString(link.c_str())));
  EXPECT_TRUE(capture.Contains("Invalid File."));
}
