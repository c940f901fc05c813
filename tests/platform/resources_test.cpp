/*
 * Registers a blob under a number and type, finds it again, extracts it to disk and removes it,
 * then looks up each entry of the built-in table through the same search.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/resources.h"

using namespace qeLibrary::plat;

namespace {

TEST(ResourcesTest, RegisteredBlobIsFoundAndExtracted) {
  std::string folder = MakePrivateFolder(TempFolder(), "res-test-");
  ASSERT_FALSE(folder.empty());
  // The explicit length keeps what follows the embedded NUL: 10 bytes of first line, the NUL, 6
  // letters and the literal's own terminator make 18.
  const std::string blob("#!/bin/sh\n\0binary", 18);
  RegisterResource(4711, "FILE", blob);

  std::string_view found;
  ASSERT_TRUE(FindResource(4711, "file", found));
  EXPECT_EQ(found, blob);
  EXPECT_FALSE(FindResource(4711, "XML", found));

  ASSERT_TRUE(ExtractResourceToFile(4711, "FILE", folder + "/tool", 0700));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(folder + "/tool", bytes));
  EXPECT_EQ(bytes, blob);
  struct stat st;
  ASSERT_EQ(stat((folder + "/tool").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  UnregisterResource(4711, "FILE");
  EXPECT_FALSE(ExtractResourceToFile(4711, "FILE", folder + "/gone"));
  // A failed extraction must not leave an empty file behind.
  EXPECT_FALSE(PathExists(folder + "/gone"));
  EXPECT_FALSE(ExtractResourceToFile(4712, "FILE", folder + "/none/x"));
  RemoveTree(folder);
}

TEST(ResourcesTest, BuiltinTableIsWellFormed) {
  size_t count = 0;
  const ResourceEntry* table = BuiltinResources(count);
  for (size_t i = 0; i < count; ++i) {
    ASSERT_NE(table[i].type, nullptr);
    std::string_view found;
    EXPECT_TRUE(FindResource(table[i].id, table[i].type, found));
  }
}

}  // namespace
