// The document header: its byte layout and how it sets the archive version.
#include <gtest/gtest.h>

#include "model/qeArchiveFileHeader.h"
#include "model_fixtures.h"

using namespace qeLibrary;
using namespace qeTest;

namespace {

// Reads a record that must succeed and be consumed to the last byte. When null is passed and a
// header is present, the returned header is newly made and the caller must delete it.
qeCadFileHeader* ReadOptional(const std::vector<uint8_t>& bytes, qeCadFileHeader* header,
                              uint32_t* version = nullptr) {
  qeArchiveString in;
  // The archive starts at 77, a value no test record carries, so a test can tell a version set by
  // the header from one left alone.
  LoadInto(in, bytes, 77);
  qeReadOptionalFileHeader(in, header);
  EXPECT_FALSE(in.HasFailed());
  EXPECT_EQ(in.GetRemaining(), 0);
  if (version != nullptr) *version = in.GetVersion();
  return header;
}

}  // namespace

TEST(FileHeader, DocumentHeaderBytesAreExact) {
  qeCadFileHeader header;
  header.SetVersion("16.3.0.0814");  // set first, written last
  header.SetBinaryVersion(20200102);
  qeArchiveString out;
  // Write emits only the header itself, so the presence word that the optional read expects has to
  // be written separately.
  out << uint32_t{1};
  header.Write(out);
  // Writing also switches the archive to the header's binary version, so whatever is written
  // afterwards uses that version.
  EXPECT_EQ(out.GetVersion(), 20200102u);

  Bytes expected;
  expected.u32(1).i32(1).str("General").i32(2);
  expected.str("Binary Version").str("20200102").str("Version").str("16.3.0.0814");
  EXPECT_EQ(Contents(out), expected.data);
  // Each string takes two bytes more than its characters, so "General" takes 9; the total is 69
  // bytes.
  EXPECT_EQ(expected.data.size(), 4u + 4 + 9 + 4 + 16 + 10 + 9 + 13);

  uint32_t version = 0;
  qeCadFileHeader* read = ReadOptional(expected.data, nullptr, &version);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetBinaryVersion(), 20200102u);
  EXPECT_EQ(read->GetVersion(), "16.3.0.0814");
  EXPECT_EQ(version, 20200102u);
  delete read;
}

TEST(FileHeader, EmptyHeaderAndSectionsWithoutKeys) {
  qeArchiveFileHeader empty;
  qeArchiveString out;
  empty.Write(out);
  EXPECT_EQ(Contents(out), std::vector<uint8_t>(4, 0));

  Bytes b;
  b.i32(2).str("A").i32(0).str("General").i32(1).str("k").str("v");
  qeArchiveFileHeader header;
  qeArchiveString in;
  LoadInto(in, b.data, 1);
  header.Read(in);
  ASSERT_NE(header.GetSections(), nullptr);
  EXPECT_EQ(header.GetSections()->GetCount(), 2);
  EXPECT_TRUE(header.GetSections()->Contains("A"));
  // A section without keys is listed by name but has a null value, so code that looks one up must
  // allow for null even when Contains is true.
  EXPECT_EQ(header.GetSections()->Lookup("A"), nullptr);
  // A section read without keys takes no value until the header is cleared.
  header.SetValue("A", "x", "1");
  EXPECT_EQ(header.FindValue("A", "x"), nullptr);
  // A section not yet known is created on demand, unlike the keyless "A" above, where the value is
  // dropped.
  header.SetValue("B", "x", "1");
  EXPECT_EQ(*header.FindValue("B", "x"), "1");

  // Written back, the keyless section keeps its zero count.
  qeArchiveFileHeader reread;
  qeArchiveString in2, again;
  LoadInto(in2, b.data, 1);
  reread.Read(in2);
  reread.Write(again);
  EXPECT_EQ(Contents(again), b.data);

  qeArchiveFileHeader none;
  qeArchiveString emptyIn;
  LoadInto(emptyIn, std::vector<uint8_t>(4, 0), 1);
  none.Read(emptyIn);
  // A zero section count leaves the collection null rather than empty.
  EXPECT_EQ(none.GetSections(), nullptr);
}

TEST(FileHeader, SecondReadKeepsSectionsItDoesNotMention) {
  Bytes first, second;
  first.i32(1).str("One").i32(1).str("k").str("1");
  second.i32(1).str("Two").i32(1).str("k").str("2");
  qeArchiveFileHeader header;
  // Plain Read merges into what the header already holds; it is the optional read that clears
  // first.
  for (const Bytes* b : {&first, &second}) {
    qeArchiveString in;
    LoadInto(in, b->data, 1);
    header.Read(in);
  }
  EXPECT_EQ(*header.FindValue("One", "k"), "1");
  EXPECT_EQ(*header.FindValue("Two", "k"), "2");
}

TEST(FileHeader, BinaryVersionTakesTheLeadingNumber) {
  const struct {
    const char* text;
    uint32_t version;
  } cases[] = {{"20200102", 20200102}, {"20180917abc", 20180917}, {"", 0},
               {"abc", 0},            {"  42", 42},              {"99999999999", 2147483647}};
  // Leading blanks are skipped and reading stops at the first character that is not a digit. Text
  // without a number gives 0, and 99999999999 is held at 2147483647 instead of wrapping. The
  // archive takes the same result, even when it is 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Bytes b;
    b.u32(1).i32(1).str("General").i32(1).str("Binary Version").str(c.text);
    uint32_t version = 0;
    qeCadFileHeader* read = ReadOptional(b.data, nullptr, &version);
    EXPECT_EQ(read->GetBinaryVersion(), c.version);
    EXPECT_EQ(version, c.version);
    delete read;
  }
}

TEST(FileHeader, OptionalHeaderReusesTheGivenHeader) {
  // A presence word of 0 reads nothing and leaves the version alone.
  uint32_t version = 0;
  qeCadFileHeader* none = ReadOptional(Bytes().u32(0).data, nullptr, &version);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(version, 77u);

  qeCadFileHeader header;
  header.SetVersion("16.3.0.0814");
  header.SetBinaryVersion(20200102);
  header.SetValue("Other", "k", "v");
  Bytes b;
  b.u32(1).i32(1).str("General").i32(1).str("Extra").str("x");
  // The same object comes back with its sections replaced. Without their keys the two versions
  // behave differently: the text version keeps its old value, while the binary version drops to 0
  // and also replaces the archive's 77.
  EXPECT_EQ(ReadOptional(b.data, &header, &version), &header);
  EXPECT_EQ(header.FindValue("Other", "k"), nullptr);    // cleared first
  EXPECT_EQ(header.GetVersion(), "16.3.0.0814");          // no "Version" key
  EXPECT_EQ(header.GetBinaryVersion(), 0u);
  EXPECT_EQ(version, 0u);
}

TEST(FileHeader, SectionCountLargerThanTheRecordFailsTheArchive) {
  Bytes b;
  // A million sections are announced but only one name follows, so the count cannot be true. The
  // read is called directly because ReadOptional expects success.
  b.u32(1).i32(1000000).str("General");
  qeArchiveString in;
  LoadInto(in, b.data, 1);
  qeCadFileHeader* header = nullptr;
  qeReadOptionalFileHeader(in, header);
  EXPECT_TRUE(in.HasFailed());
  // The header is created even though the read fails, so the caller still has to delete it; its
  // sections stay null.
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetSections(), nullptr);
  delete header;
}
