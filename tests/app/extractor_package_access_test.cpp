/*
 * Packs two files behind a stub with CSelfExtractor, then lists and extracts them through
 * qeExtractorPackageAccess, once without and once with a password. A locked package still reads as
 * TOC_OK but gives no names, so a caller must unlock it and read again.
 */
#include "app/qeExtractorPackageAccess.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

TEST(ExtractorPackageAccess, ListsAndExtractsThroughTheSeam) {
  const fs::path dir = fs::temp_directory_path() / ("norvane_access_" + std::to_string(::getpid()));
  fs::create_directories(dir / "out");
  std::ofstream(dir / "stub") << "STUB";
  std::ofstream(dir / "a.qed") << "first";
  std::ofstream(dir / "b.png") << "second";
  for (const std::string password : {"", "pw"}) {
    CSelfExtractor writer;
    // The smallest libsodium limits keep the key derivation quick.
    writer.SetKeyLimits(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
    ASSERT_TRUE(writer.SetLockPassword(password));
    ASSERT_TRUE(writer.AddFile(dir / "a.qed"));
    ASSERT_TRUE(writer.AddFile(dir / "b.png"));
    ASSERT_EQ(writer.CreatePackage(dir / "stub", dir / "pkg"), QE_PKG_DONE);

    qeExtractorPackageAccess access;
    std::vector<std::string> names;
    ASSERT_EQ(access.ReadTOC(dir / "pkg", names), qePackageAccess::TOC_OK);
    if (!password.empty()) {
      // Locked: no names and no extraction until the password opens it.
      EXPECT_TRUE(names.empty());
      EXPECT_FALSE(access.ExtractEntry(dir / "pkg", 1, dir / "out"));
      ASSERT_TRUE(access.Unlock(password));
      ASSERT_EQ(access.ReadTOC(dir / "pkg", names), qePackageAccess::TOC_OK);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a.qed", "b.png"}));
    // Entries count from 0 in the order added, so 1 is b.png.
    ASSERT_TRUE(access.ExtractEntry(dir / "pkg", 1, dir / "out"));
    std::ifstream in(dir / "out/b.png");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "second");
    // A failed read must also empty the list, which still holds two names here.
    EXPECT_NE(access.ReadTOC(dir / "stub", names), qePackageAccess::TOC_OK);
    EXPECT_TRUE(names.empty());
    // Otherwise the second round could pass on this round's file.
    fs::remove(dir / "out/b.png");
  }
  fs::remove_all(dir);
}

}  // namespace
