/*
 * Checks that qeSharePackageINI keeps its texts, presets, flags and password when it passes
 * through an archive, and its presets through an ini file. Filled supplies a sample record, and
 * SettingsLength measures the embedded settings so that the record's own bytes can be counted
 * apart from them. The archive tests write into one qeArchiveString, load its bytes into a second
 * one and read them into a fresh record. Both archives need the same version, since it decides
 * which fields are present.
 */
#include "foundation/qeSharePackageINI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "file_temp_dir.h"
#include "platform/clock.h"

using namespace qeLibrary;

namespace {

// Sets no password, so that text is written empty; the byte count in the first test depends on it.
qeSharePackageINI Filled() {
  qeSharePackageINI record;
  record.SetCompanyName("ACME");
  record.SetAuthor("Ann");
  record.SetEMail("ann@example.com");
  record.SetPhoneNumber("+1 555");
  record.SetWebsite("example.com");
  record.SetOrigin("origin");
  record.SetPreset(qeEnvironmentINI::KIND_PCB, 3);
  record.m_firstFlag = 1;
  record.m_secondFlag = 1;
  return record;
}

// Bytes of the settings alone at a version, to tell where the record's own
// fields begin.
int32_t SettingsLength(const qeSharePackageINI& record, uint32_t version) {
  qeArchiveString archive;
  // Set before writing, because the version selects the layout.
  archive.SetVersion(version);
  record.GetSettings().Write(archive);
  return archive.GetLength();
}

TEST(SharePackageINI, FlagsFollowTheArchiveVersion) {
  const qeSharePackageINI record = Filled();
  // Five texts of 16-bit length: "origin", "", "", "", "" (no password).
  const int32_t texts = 2 + 6 + 4 * 2;
  // The versions sit on both sides of each change: the first flag byte appears at 20180819 and the
  // second at 20191212. The five texts take 16 bytes, so at 20191211 the record is the settings
  // plus 17 bytes.
  struct Case {
    uint32_t version;
    int32_t flagBytes;
  } cases[] = {{20180818, 0}, {20180819, 1}, {20191211, 1}, {20191212, 2}, {QE_ENVIRONMENT_VERSION_CURRENT, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    qeArchiveString out;
    out.SetVersion(c.version);
    record.Write(out);
    ASSERT_EQ(out.GetLength(), SettingsLength(record, c.version) + texts + c.flagBytes);
    // The settings are written in their current layout only, so older
    // versions are checked by their length.
    if (c.version < QE_ENVIRONMENT_VERSION_CURRENT) continue;
    qeArchiveString in;
    in.Load(out.GetData(), out.GetLength());
    in.SetVersion(c.version);
    qeSharePackageINI back;
    back.Read(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_STREQ(back.GetCompanyName(), "ACME");
    EXPECT_STREQ(back.GetWebsite(), "example.com");
    EXPECT_STREQ(back.GetOrigin(), "origin");
    EXPECT_EQ(back.GetPreset(qeEnvironmentINI::KIND_PCB), 3);
    EXPECT_EQ(back.m_firstFlag, c.flagBytes >= 1 ? 1 : 0);
    EXPECT_EQ(back.m_secondFlag, c.flagBytes >= 2 ? 1 : 0);
  }
  qeArchiveString none;
  // With version 0 nothing is written, not even the settings.
  none.SetVersion(0);
  record.Write(none);
  EXPECT_EQ(none.GetLength(), 0);
}

TEST(SharePackageINI, ReadOptionalHonoursThePresenceFlag) {
  qeArchiveString out;
  out.SetVersion(20200101);
  // Two presence flags: the 0 stands for an absent record and has nothing behind it, the 1 is
  // followed by a full record. The first read must consume just its flag, or the second would
  // start in the wrong place.
  out << int32_t(0) << int32_t(1);
  Filled().Write(out);
  qeArchiveString in;
  in.Load(out.GetData(), out.GetLength());
  in.SetVersion(20200101);
  qeSharePackageINI* record = nullptr;
  qeSharePackageINI::ReadOptional(in, record);
  EXPECT_EQ(record, nullptr);
  qeSharePackageINI::ReadOptional(in, record);
  // The caller owns the record that ReadOptional creates. It is taken over before the assertion,
  // which may leave the test early.
  std::unique_ptr<qeSharePackageINI> owned(record);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->GetAuthor(), "Ann");
  EXPECT_EQ(in.GetRemaining(), 0);
}

TEST(SharePackageINI, BuildDateComesFromTheClockWithoutLeadingZeros) {
  // Fixes the local time zone, so the calendar day does not depend on the machine.
  setenv("TZ", "UTC", 1);
  tzset();
  plat::VirtualClock clock(0, 1583409600000);  // 2020-03-05 12:00 UTC
  plat::ScopedClock use(&clock);
  qeSharePackageINI record;
  record.SetBuildDate();
  EXPECT_STREQ(record.GetBuildDate(), "2020-3-5");
}

TEST(SharePackageINI, HotkeysRoundTripThroughTheToolsSection) {
  qeTest::TempDir dir;
  const std::string ini = dir / "norvane.ini";
  {
    FILE* f = std::fopen(ini.c_str(), "w");
    // The ini key is spelled GBR, while the constant it is loaded into is KIND_GRB.
    std::fputs("[TOOLS]\r\nSharePackage Hotkey PCB=7\r\nSharePackage Hotkey GBR=6\r\n", f);
    std::fclose(f);
  }
  qeSharePackageINI record;
  record.SetPath(ini.c_str());
  record.LoadHotkeys();
  EXPECT_EQ(record.GetPreset(qeEnvironmentINI::KIND_PCB), 7);
  EXPECT_EQ(record.GetPreset(qeEnvironmentINI::KIND_GRB), 6);
  EXPECT_EQ(record.GetPreset(qeEnvironmentINI::KIND_SCH), 0);  // missing key
  // Preset numbers have a meaning per kind: 6 names a different choice for PCB than for GRB. A
  // number outside the table, such as 42, falls back to "Current", whereas 0, which a missing key
  // gives, is a real choice for SCH.
  EXPECT_STREQ(qeSharePackageINI::GetPresetName(qeEnvironmentINI::KIND_PCB, 7), "Zuken Layout");
  EXPECT_STREQ(qeSharePackageINI::GetPresetName(qeEnvironmentINI::KIND_PCB, 6), "Current");
  EXPECT_STREQ(qeSharePackageINI::GetPresetName(qeEnvironmentINI::KIND_GRB, 6), "CAM350");
  EXPECT_STREQ(qeSharePackageINI::GetPresetName(qeEnvironmentINI::KIND_SCH, 0), "Concept HDL");
  EXPECT_STREQ(qeSharePackageINI::GetPresetName(qeEnvironmentINI::KIND_SCH, 42), "Current");

  record.SetPreset(qeEnvironmentINI::KIND_SCH, 2);
  record.SaveHotkeys();
  // A fresh record proves that the value reached the file, and that saving kept the PCB key.
  qeSharePackageINI again;
  again.SetPath(ini.c_str());
  again.LoadHotkeys();
  EXPECT_EQ(again.GetPreset(qeEnvironmentINI::KIND_SCH), 2);
  EXPECT_EQ(again.GetPreset(qeEnvironmentINI::KIND_PCB), 7);
}

TEST(SharePackageINI, PasswordIsKeptAsASaltedHash) {
  qeSharePackageINI record;
  EXPECT_FALSE(record.HasPassword());
  // Without a password the check lets everything through, so HasPassword is what tells the two
  // states apart.
  EXPECT_TRUE(record.CheckPassword("anything"));
  ASSERT_TRUE(record.SetPassword("Secret1"));
  EXPECT_TRUE(record.HasPassword());
  EXPECT_EQ(std::string(record.GetPassword()).find("Secret1"), std::string::npos);
  EXPECT_TRUE(record.CheckPassword("Secret1"));
  EXPECT_FALSE(record.CheckPassword("secret1"));
  EXPECT_FALSE(record.CheckPassword(""));

  qeSharePackageINI other;
  ASSERT_TRUE(other.SetPassword("Secret1"));
  // Equal passwords give different stored texts, so they must be compared through CheckPassword
  // and not with each other.
  EXPECT_STRNE(other.GetPassword(), record.GetPassword());  // salted

  qeArchiveString out;
  out.SetVersion(20200101);
  record.Write(out);
  EXPECT_EQ(std::string(out.GetData(), size_t(out.GetLength())).find("Secret1"), std::string::npos);
  qeArchiveString in;
  in.Load(out.GetData(), out.GetLength());
  in.SetVersion(20200101);
  qeSharePackageINI back;
  back.Read(in);
  // The salt has to be part of the stored text, as the record read back knows nothing else about
  // the password.
  EXPECT_TRUE(back.CheckPassword("Secret1"));
  EXPECT_FALSE(back.CheckPassword("Secret2"));

  // An empty text removes the password; it is not hashed as one.
  ASSERT_TRUE(record.SetPassword(""));
  EXPECT_FALSE(record.HasPassword());
}

}  // namespace
