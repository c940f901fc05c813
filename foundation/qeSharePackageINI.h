// The package settings record that travels inside every packed design
// document: the password check, the build date, the package's mouse and key
// presets per document kind, the signature texts and two option flags. The
// same object keeps the user's last preset choices for new packages in the
// settings file (section "TOOLS").
//
// The password is never kept in clear: the record holds a salted Argon2id
// hash of it (an empty text still means no password), and CheckPassword
// tells whether a typed text matches.
#pragma once

#include <cstdint>

#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeFileINI.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"

namespace qeLibrary {

// Archive versions above these carry the first and the second flag.
constexpr uint32_t QE_PACKAGE_FIRST_FLAG_AFTER = 20180818;
constexpr uint32_t QE_PACKAGE_SECOND_FLAG_AFTER = 20191211;

class qeSharePackageINI : public qeInterfaceSerialize, public qeFileINI {
 public:
  // The preset number that leaves the user's settings of a kind alone.
  static constexpr int32_t PRESET_CURRENT = 5;

  qeSharePackageINI();
  ~qeSharePackageINI() override = default;

  // Embedded settings back to their defaults, the five texts emptied, both
  // flags 0.
  void Reset();

  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Reads a 32-bit presence flag; when set, resets the record `record`
  // points at (making one when it is null) and reads it.
  static void ReadOptional(qeArchive& archive, qeSharePackageINI*& record);

  // The three "TOOLS" presets of the settings file, schematic first; a
  // missing key reads as 0.
  void LoadHotkeys();
  void SaveHotkeys();
  // Today's local date (of the platform clock) as "year-month-day" without
  // leading zeros.
  void SetBuildDate();

  void SetCompanyName(const qeString& text) { m_settings.m_reserved[0] = text; }
  void SetAuthor(const qeString& text) { m_settings.m_reserved[1] = text; }
  void SetEMail(const qeString& text) { m_settings.m_reserved[2] = text; }
  void SetPhoneNumber(const qeString& text) { m_settings.m_reserved[3] = text; }
  void SetWebsite(const qeString& text) { m_settings.m_reserved[4] = text; }
  const qeString& GetCompanyName() const { return m_settings.m_reserved[0]; }
  const qeString& GetAuthor() const { return m_settings.m_reserved[1]; }
  const qeString& GetEMail() const { return m_settings.m_reserved[2]; }
  const qeString& GetPhoneNumber() const { return m_settings.m_reserved[3]; }
  const qeString& GetWebsite() const { return m_settings.m_reserved[4]; }

  // Stores the hash of the password; an empty text removes the password.
  // False when the hash could not be made (out of memory).
  bool SetPassword(const qeString& password);
  bool HasPassword() const { return !m_password.IsEmpty(); }
  // True when `typed` is the password (any text when there is none). A
  // record from an older writer that holds the password itself is compared
  // byte for byte.
  bool CheckPassword(const qeString& typed) const;
  // The stored form: the hash, or empty.
  qeString GetPassword() const { return m_password; }

  qeString GetOrigin() const { return m_origin; }
  void SetOrigin(const qeString& text) { m_origin = text; }
  qeString GetBuildDate() const { return m_buildDate; }

  // The settings file of the embedded settings (and so of the record).
  void SetPath(const char* path);

  // The preset number of a kind, and the name its list shows for it.
  int32_t GetPreset(int kind) const { return m_settings.GetCadStyle(kind); }
  void SetPreset(int kind, int32_t preset) { m_settings.ApplyPreset(preset, kind); }
  static const char* GetPresetName(int kind, int32_t preset);

  qeEnvironmentINI& GetSettings() { return m_settings; }
  const qeEnvironmentINI& GetSettings() const { return m_settings; }

  uint8_t m_firstFlag = 0;
  uint8_t m_secondFlag = 0;  // "Disable printing and screen capture"

 private:
  qeString m_origin;
  qeString m_buildDate;
  qeString m_third;
  qeString m_fourth;
  qeString m_password;
  qeEnvironmentINI m_settings;
};

}  // namespace qeLibrary
