/*
 * Holds the settings record of a share package: environment settings, descriptive texts, a
 * password and two flags. The record travels through an archive whose version decides which fields
 * are present, while the hotkey presets are also loaded from and saved to an INI file, so the path
 * must be set before those calls. Loaded presets go into the nested settings object, and saving
 * reads them back by kind. The password is kept as a salted hash, and checking also accepts the
 * older plain form.
 */
#include "foundation/qeSharePackageINI.h"

#include <sodium.h>

#include <charconv>
#include <cstring>
#include <ctime>

#include "platform/clock.h"

namespace qeLibrary {

namespace {

constexpr const char* TOOLS = "TOOLS";
constexpr const char* HOTKEY_SCH = "SharePackage Hotkey SCH";
constexpr const char* HOTKEY_PCB = "SharePackage Hotkey PCB";
constexpr const char* HOTKEY_GBR = "SharePackage Hotkey GBR";

// Hashes start with this; anything else is a password an older writer kept.
constexpr const char* HASH_PREFIX = crypto_pwhash_STRPREFIX;

// from_chars does not skip blanks, hence the loop before it, and leaves `value` at 0 when it finds
// no number or one out of range. " 12x" gives 12, "abc" gives 0.
int32_t ParseInt(const qeString& text) {
  const char* s = text;
  int32_t value = 0;
  while (*s == ' ' || *s == '\t') ++s;
  std::from_chars(s, s + std::strlen(s), value);
  return value;
}

}  // namespace

qeSharePackageINI::qeSharePackageINI() { Reset(); }

void qeSharePackageINI::Reset() {
  m_settings.SetDefaults();
  m_origin.Empty();
  m_buildDate.Empty();
  m_third.Empty();
  m_fourth.Empty();
  m_password.Empty();
  m_firstFlag = 0;
  m_secondFlag = 0;
}

// The field order and version tests must stay the same as in Read, because the archive data is
// read back purely by position. Version 0 omits the settings and texts.
void qeSharePackageINI::Write(qeArchive& archive) const {
  const uint32_t version = archive.GetVersion();
  if (version != 0) {
    m_settings.Write(archive);
    archive.WriteString(m_origin);
    archive.WriteString(m_buildDate);
    archive.WriteString(m_third);
    archive.WriteString(m_fourth);
    archive.WriteString(m_password);
  }
  if (version > QE_PACKAGE_FIRST_FLAG_AFTER) archive << m_firstFlag;
  if (version > QE_PACKAGE_SECOND_FLAG_AFTER) archive << m_secondFlag;
}

// Fields that the archive's version lacks keep their present values, so a record that is reused
// has to be reset first, as ReadOptional does.
void qeSharePackageINI::Read(qeArchive& archive) {
  const uint32_t version = archive.GetVersion();
  if (version != 0) {
    m_settings.Read(archive);
    archive.ReadString(m_origin);
    archive.ReadString(m_buildDate);
    archive.ReadString(m_third);
    archive.ReadString(m_fourth);
    archive.ReadString(m_password);
  }
  if (version > QE_PACKAGE_FIRST_FLAG_AFTER) archive >> m_firstFlag;
  if (version > QE_PACKAGE_SECOND_FLAG_AFTER) archive >> m_secondFlag;
}

// A zero marker leaves the caller's record untouched, whether null or filled. Otherwise an
// existing record is reset and refilled, and a new one belongs to the caller.
void qeSharePackageINI::ReadOptional(qeArchive& archive, qeSharePackageINI*& record) {
  int32_t present = 0;
  archive >> present;
  if (present == 0) return;
  if (record)
    record->Reset();
  else
    record = new qeSharePackageINI();
  record->Read(archive);
}

void qeSharePackageINI::SetPath(const char* path) {
  qeFileINI::SetPath(path);
  // The nested settings object is given the path separately, as it keeps its own.
  m_settings.SetPath(path);
}

void qeSharePackageINI::LoadHotkeys() {
  m_settings.ApplyPreset(ParseInt(GetString(TOOLS, HOTKEY_SCH)), qeEnvironmentINI::KIND_SCH);
  m_settings.ApplyPreset(ParseInt(GetString(TOOLS, HOTKEY_PCB)), qeEnvironmentINI::KIND_PCB);
  m_settings.ApplyPreset(ParseInt(GetString(TOOLS, HOTKEY_GBR)), qeEnvironmentINI::KIND_GRB);
}

void qeSharePackageINI::SaveHotkeys() {
  WriteInt(TOOLS, HOTKEY_SCH, GetPreset(qeEnvironmentINI::KIND_SCH));
  WriteInt(TOOLS, HOTKEY_PCB, GetPreset(qeEnvironmentINI::KIND_PCB));
  WriteInt(TOOLS, HOTKEY_GBR, GetPreset(qeEnvironmentINI::KIND_GRB));
}

void qeSharePackageINI::SetBuildDate() {
  const std::time_t seconds = static_cast<std::time_t>(plat::GetClock().UnixTimeMs() / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 give "2024-3-5"; month and day are
  // not padded. The date is in local time.
  m_buildDate.Format("%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// An empty password removes the protection. When hashing fails, false is returned and the previous
// password stays in force.
bool qeSharePackageINI::SetPassword(const qeString& password) {
  if (password.IsEmpty()) {
    m_password.Empty();
    return true;
  }
  // sodium_init returns 1 when the library is already initialised, so only a negative result is a
  // failure.
  if (sodium_init() < 0) return false;
  char hash[crypto_pwhash_STRBYTES];
  const char* text = password;
  if (crypto_pwhash_str(hash, text, std::strlen(text), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return false;
  // The hash text carries its own salt and cost parameters, so nothing else has to be stored for
  // the later check.
  m_password = hash;
  return true;
}

bool qeSharePackageINI::CheckPassword(const qeString& typed) const {
  // With no password set, whatever was typed is accepted.
  if (m_password.IsEmpty()) return true;
  const char* stored = m_password;
  const char* text = typed;
  if (std::strncmp(stored, HASH_PREFIX, std::strlen(HASH_PREFIX)) != 0)
    return std::strcmp(stored, text) == 0;
  if (sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(stored, text, std::strlen(text)) == 0;
}

// Presets 0 to 3 index the table for the kind, and a kind other than schematic or GRB uses the PCB
// names. Numbers without a name, such as 4, 5 or a negative one, give "Current", as does 6 for
// PCB. The result points to static text and must not be freed.
const char* qeSharePackageINI::GetPresetName(int kind, int32_t preset) {
  static const char* const pcb[] = {"Allegro", "Board Station", "Xpedition", "PADS"};
  static const char* const sch[] = {"Concept HDL", "Design Architect", "DxDesigner", "PADS Logic"};
  static const char* const grb[] = {"Allegro", "Board Station", "Xpedition", "PADS"};
  const char* const* names = kind == qeEnvironmentINI::KIND_SCH   ? sch
                             : kind == qeEnvironmentINI::KIND_GRB ? grb
                                                                   : pcb;
  if (preset >= 0 && preset <= 3) return names[preset];
  if (preset == 6)
    return kind == qeEnvironmentINI::KIND_SCH   ? "OrCAD Capture"
           : kind == qeEnvironmentINI::KIND_GRB ? "CAM350"
                                                 : "Current";
  if (preset == 7) return kind == qeEnvironmentINI::KIND_SCH ? "Zuken Schematic" : "Zuken Layout";
  return "Current";
}

}  // namespace qeLibrary
