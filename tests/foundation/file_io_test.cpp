/*
 * Exercises qeFile on real files: opening, reading lines, writing with and without a memory
 * buffer, and creating and removing folders. Assertions look at two results, the bytes that reach
 * the disk and the messages a MsgCapture records while it is in scope. One qeFile keeps its path
 * across Close and can be opened again, so several tests reuse an object and depend on the order
 * of their calls. The failed-write test needs the Linux device /dev/full, which accepts an open
 * but refuses data with "no space left".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_temp_dir.h"
#include "foundation/qeFile.h"
#include "support/msg_capture.h"

using namespace qeLibrary;

namespace {

// Drops the levels and keeps the texts in the order reports() gives them, so a whole sequence can
// be compared in one assertion.
std::vector<std::string> Messages(const qeTest::MsgCapture& capture) {
  std::vector<std::string> out;
  for (const qeTest::Report& r : capture.reports()) out.push_back(r.message);
  return out;
}

}  // namespace

TEST(FileOpen, ChecksAndReportsEachOpen) {
  qeTest::TempDir dir;
  const std::string missing = dir / "missing.txt";
  {
    qeTest::MsgCapture capture;
    qeFile f(missing.c_str());
    EXPECT_FALSE(f.Open(QE_FILE_READ));
    // One failed open for reading gives three reports, with the missing-path text both before and
    // after the access text. The comparison is exact, so an added, dropped or reordered report
    // fails here.
    EXPECT_EQ(Messages(capture),
              (std::vector<std::string>{missing + "\nThe specified path does not exist.",
                                        missing + " is not accessible.\nAccess is denied.",
                                        missing + "\nThe specified path does not exist."}));
    for (const qeTest::Report& r : capture.reports()) EXPECT_EQ(r.level, QE_LEVEL_ERROR);
  }
  {
    qeTest::MsgCapture capture;
    qeFile f(missing.c_str());
    ASSERT_TRUE(f.Open(QE_FILE_WRITE));
    EXPECT_FALSE(f.Open(QE_FILE_WRITE));  // already open: warning, stream kept
    EXPECT_TRUE(f.IsOpen());
    EXPECT_TRUE(f.Close());
    // The file exists by now, so this open logs the overwrite text where the first one logged the
    // create text.
    EXPECT_TRUE(f.Open(QE_FILE_WRITE));
    EXPECT_EQ(Messages(capture),
              (std::vector<std::string>{"File Not Found(write), Create New File " + missing,
                                        "File Open Success " + missing, "Already Opened " + missing,
                                        "File Close Complete " + missing,
                                        "File is Alreaday Exists, Overwrite " + missing,
                                        "File Open Success " + missing}));
  }
  qeTest::WriteFile(dir / "board.qed", "x");
  qeTest::MsgCapture capture;
  qeFile doc((dir / "board.qed").c_str());
  ASSERT_TRUE(doc.Open(QE_FILE_READ | QE_FILE_BINARY));
  // For this .qed file the success message holds only the file name, while the .txt opens above
  // report the full path.
  EXPECT_EQ(Messages(capture)[0], "File Open Success board.qed");
}

TEST(FileRead, ReadLineReturnsLongLinesWhole) {
  qeTest::TempDir dir;
  // Far longer than a usual fixed line buffer, so a reader that cuts lines at its buffer size
  // would return this one in pieces.
  const std::string longLine(200000, 'y');
  qeTest::WriteFile(dir / "a.txt", "first\n" + longLine + "\nlast");
  qeFile f((dir / "a.txt").c_str());
  ASSERT_TRUE(f.Open(QE_FILE_READ));
  EXPECT_STREQ(f.ReadLine(), "first\n");
  EXPECT_EQ(std::string(f.ReadLine()), longLine + "\n");
  // The last line has no line feed in the file and none is added. After it, and also after Close,
  // ReadLine answers with null.
  EXPECT_STREQ(f.ReadLine(), "last");
  EXPECT_EQ(f.ReadLine(), nullptr);
  f.Close();
  EXPECT_EQ(f.ReadLine(), nullptr);
}

TEST(FileRead, ReadLinesKeepsLineFeedsAndCounts) {
  qeTest::TempDir dir;
  qeTest::WriteFile(dir / "a.txt", "a\n\nb\n");
  qeFile f((dir / "a.txt").c_str());
  ASSERT_TRUE(f.Open(QE_FILE_READ));
  qeTest::MsgCapture capture;
  qeContainerLinear<qeString> lines;
  ASSERT_EQ(f.ReadLines(&lines), &lines);
  // "a\n\nb\n" is three lines: the blank one counts, and the final line feed does not start a
  // fourth.
  ASSERT_EQ(lines.GetCount(), 3);
  EXPECT_EQ(lines.GetAt(1), "\n");
  EXPECT_TRUE(capture.Contains("Read Line 3"));
  EXPECT_EQ(f.ReadLines(nullptr), nullptr);
}

TEST(FileRead, LoadLinesKeepsNonEmptyLinesAndCountsWhatItKeeps) {
  qeTest::TempDir dir;
  qeTest::WriteFile(dir / "a.txt", "a\r\n\r\nb\n");
  qeFile f((dir / "a.txt").c_str());
  qeContainerLinear<qeString> list;
  // Seeds the list to show that LoadLines replaces the content: the count below is 2, not 3.
  list.AddTail(qeString("old"));
  // Unlike ReadLines, this call opens and closes the file itself, strips CR LF as well as LF, and
  // leaves out lines that are then empty.
  ASSERT_EQ(f.LoadLines(&list), &list);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0), "a");
  EXPECT_EQ(list.GetAt(1), "b");
  EXPECT_FALSE(f.IsOpen());

  qeTest::MsgCapture capture;
  qeContainerVector<qeString> vec;
  ASSERT_EQ(f.LoadLines(&vec), &vec);
  ASSERT_EQ(vec.GetCount(), 2);
  EXPECT_EQ(vec.GetAt(0), "a");
  EXPECT_EQ(vec.GetAt(1), "b");
  EXPECT_TRUE(capture.Contains("Read Line 2"));

  qeFile missing((dir / "missing.txt").c_str());
  // A file that cannot be read still returns the container that was passed in, emptied of the two
  // lines from the earlier load.
  EXPECT_EQ(missing.LoadLines(&vec)->GetCount(), 0);
  EXPECT_EQ(missing.LoadLines(&list)->GetCount(), 0);
  EXPECT_EQ(missing.GetLength(), 0);
  // Length in bytes with line ends included: 3 for "a\r\n", 2 for the blank line and 2 for "b\n".
  EXPECT_EQ(f.GetLength(), 7);
}

TEST(FileWrite, PrintFlushesUnlessToldNotTo) {
  qeTest::TempDir dir;
  const std::string path = dir / "out.txt";
  qeFile f(path.c_str());
  ASSERT_TRUE(f.Open(QE_FILE_WRITE));
  EXPECT_TRUE(f.Print("%s=%d", "n", 5));
  EXPECT_TRUE(f.PrintNewLine());
  // Read through a second stream while f is still open, so the text can only be there if the
  // prints were flushed.
  EXPECT_EQ(qeTest::ReadFile(path), "n=5\n");
  f.Close();
  // Without flushing, the text is sure to be on disk only after Close, so the file is read after
  // that.
  ASSERT_TRUE(f.Open(QE_FILE_APPEND | QE_FILE_NOFLUSH));
  EXPECT_TRUE(f.Print("more"));
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(qeTest::ReadFile(path), "n=5\nmore");
}

TEST(FileWrite, WriteBufferReachesTheStreamOnFlushAndIsNeverLost) {
  qeTest::TempDir dir;
  const std::string path = dir / "buffered.txt";
  const std::string longText(100000, 'z');  // longer than one formatting scratch
  {
    qeFile f(path.c_str());
    ASSERT_TRUE(f.Open(QE_FILE_WRITE));
    f.CreateWriteBuffer();
    EXPECT_TRUE(f.Print("head "));
    EXPECT_TRUE(f.Print("%s", longText.c_str()));
    // Opening has created the file, but both prints are still in memory, although the mode does
    // not include QE_FILE_NOFLUSH.
    EXPECT_EQ(qeTest::ReadFile(path), "");
    EXPECT_TRUE(f.FlushBuffer());
    // FlushBuffer also gives up the buffer, so later prints go straight to the stream unless
    // CreateWriteBuffer is called again, as below.
    EXPECT_FALSE(f.HasWriteBuffer());
    EXPECT_EQ(qeTest::ReadFile(path), "head " + longText);
    f.CreateWriteBuffer();
    EXPECT_TRUE(f.Print(" tail"));
    // Destroyed without Close: the buffer is written and the stream closed.
  }
  EXPECT_EQ(qeTest::ReadFile(path), "head " + longText + " tail");
}

TEST(FileWrite, FailedWritesAreReportedOnceAndCloseSaysSo) {
  qeTest::MsgCapture capture;
  qeFile f("/dev/full");
  ASSERT_TRUE(f.Open(QE_FILE_WRITE));
  EXPECT_FALSE(f.Print("lost"));
  EXPECT_FALSE(f.PrintNewLine());
  EXPECT_TRUE(f.HasWriteError());
  EXPECT_FALSE(f.Close());
  // Counted before the second file is opened, because that one has the same path and could add the
  // same text. Two failed prints and a failed Close must give one report between them.
  int reported = 0;
  for (const qeTest::Report& r : capture.reports())
    reported += r.message == "/dev/full is not accessible.\nAccess is denied.";
  EXPECT_EQ(reported, 1);

  qeFile buffered("/dev/full");
  ASSERT_TRUE(buffered.Open(QE_FILE_WRITE | QE_FILE_NOFLUSH));
  buffered.CreateWriteBuffer();
  // This only appends to memory and cannot fail yet. Close is the first call to send the data to
  // the device, so its result is where the loss has to show.
  EXPECT_TRUE(buffered.Print("kept in memory"));
  EXPECT_FALSE(buffered.Close());
}

TEST(FileSystem, ExistsDeleteAndDirectories) {
  qeTest::TempDir dir;
  qeFile f((dir / "x/y/z/file.txt").c_str());
  EXPECT_FALSE(f.Exists());
  // None of the folders x, y and z exists yet. Zero means success, and the Open below depends on
  // them.
  EXPECT_EQ(f.MakeDir(2, true), 0);
  EXPECT_EQ(qeString(f.GetDirectory()), (dir / "x/y/z").c_str());
  ASSERT_TRUE(f.Open(QE_FILE_WRITE));
  f.Print("1");
  EXPECT_TRUE(f.Exists());
  EXPECT_TRUE(f.Delete());
  EXPECT_FALSE(f.Exists());
  EXPECT_FALSE(f.Delete());

  // Paths built with backslashes reach the same files.
  qeFile g((dir / "x/y/z/file.txt").c_str());
  g.SetFileName("other.txt");  // path now ends "...z\\other.txt"
  ASSERT_TRUE(g.Open(QE_FILE_WRITE));
  g.Close();
  EXPECT_EQ(qeTest::ReadFile(dir / "x/y/z/other.txt"), "");

  qeFile top((dir / "x/file").c_str());
  // The directory part of "x/file" is x, and that folder goes with everything below it, although
  // "x/file" itself was never created.
  EXPECT_EQ(top.DeleteDir(), 0);
  EXPECT_FALSE(qeFile((dir / "x/y/z/other.txt").c_str()).Exists());
  EXPECT_NE(qeFile("").DeleteDir(), 0);
}
