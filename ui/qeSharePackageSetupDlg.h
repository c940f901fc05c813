// The share-package builder: the operations of the package dialog that save
// the design into the share work folder, copy the program as the stub,
// append the document and the logo behind it and zip the result on request.
//
// The dialog reaches its pages, the design view, the view's package save and
// the main frame through qeSharePackageHost, so the builder runs (and is
// tested) without them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/CSelfExtractor.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeSharePackageINI.h"
#include "platform/ui/dialog.h"
#include "view/qeStroke.h"

namespace qeLibrary {

// Level words of the builder's reports.
constexpr uint32_t QE_PKG_LEVEL_QUIET = 0x2080000;     // transcript, information, no box
constexpr uint32_t QE_PKG_LEVEL_INPUT = 0x2010040;     // a wrong entry in the dialog
constexpr uint32_t QE_PKG_LEVEL_ACCESS = 0x2080030;
constexpr uint32_t QE_PKG_LEVEL_ERROR = 0x2010010;

// Overwrites a text's whole buffer (a short text lives inside the string
// object itself), then empties it.
void qeWipeText(std::string& text);

// The package-relevant state of the General page. A copy's password and
// confirmation are overwritten when it goes.
struct qeSharePackageGeneral {
  qeSharePackageGeneral() = default;
  qeSharePackageGeneral(const qeSharePackageGeneral&) = default;
  qeSharePackageGeneral& operator=(const qeSharePackageGeneral&) = default;
  ~qeSharePackageGeneral();

  // Order of the property-hiding bytes.
  enum Hiding { HIDE_ON, HIDE_SELECTIVE, HIDE_REFDES, HIDE_PART, HIDE_GEOMETRY, HIDE_SYMBOL,
                HIDE_ATTRIBUTES, HIDE_COUNT };
  std::string packageName;
  bool compressed = false;        // "Compressed(zipped) File"
  bool encrypt = false;           // "Encrypt"
  bool usePassword = false;       // "Password :"
  std::string password;
  std::string confirmation;
  bool disablePrinting = false;   // "Disable printing and screen capture"
  uint8_t hiding[HIDE_COUNT] = {};
  int32_t presetPcb = qeSharePackageINI::PRESET_CURRENT;
  int32_t presetSch = qeSharePackageINI::PRESET_CURRENT;
  int32_t presetGbr = qeSharePackageINI::PRESET_CURRENT;
};

// The Signature page's texts and logo.
struct qeSharePackageSignature {
  std::string company, author, email, phone, website;
  std::string logoPath;  // empty: no logo
};

// What the builder needs of the pages, the view and the main frame.
class qeSharePackageHost {
 public:
  virtual ~qeSharePackageHost() = default;
  virtual bool HasMainFrame() = 0;
  virtual qeSharePackageGeneral GetGeneralPage() = 0;
  virtual qeSharePackageSignature GetSignaturePage() = 0;
  // The Signature page keeps its texts for the next package.
  virtual void SaveSignaturePage() = 0;
  // Closes the backstage view when its Share Package page exists.
  virtual void CloseBackstage() = 0;
  // Whether the backstage's Share Package page exists now.
  virtual bool HasSharePackagePage() { return false; }
  // The main frame's user settings; null without them.
  virtual qeEnvironmentINI* GetUserSettings() = 0;
  // The share work folder, made when missing, ending in '/'.
  virtual std::string GetShareFolder() = 0;
  // Where the running program moved its own file; empty when it did not.
  virtual std::string GetMovedProgramPath() = 0;
  // True when a child frame's active view is a design view.
  virtual bool HasDesignView() = 0;
  virtual std::string GetDesignName() = 0;
  // Saves the design view as a ".qed" document at `path` with the property
  // hiding applied to the saved copy only; the view is left as it was.
  virtual void SaveDesignForPackage(const std::string& path, const uint8_t* hiding) = 0;
  virtual void SetLoadBusy(int value) = 0;
  virtual void SetWaitCursor(bool wait) = 0;
  virtual void EnableButtons(bool enable) = 0;
  virtual void FocusPropertyGrid() = 0;
  virtual void ShowProgress(bool show) = 0;
  virtual bool IsProgressShown() = 0;
  virtual void SetProgress(int32_t percent) = 0;
  virtual void UpdateControls() = 0;
  // Dispatches the waiting window messages.
  virtual void PumpMessages() = 0;
  // Waits while dispatching messages.
  virtual void WaitPumping(int32_t ms) = 0;
  virtual void Close() = 0;

  // Kinds of the open design views (OPEN_* bits).
  static constexpr uint32_t OPEN_SCHEMATIC = 1, OPEN_BOARD = 2, OPEN_GERBER = 4;
  virtual uint32_t GetOpenDesignKinds() { return 0; }
  // The logo of the running package as a file (empty when it has none).
  virtual std::string GetPackageLogoPath() { return std::string(); }
  // The main window's background picture (empty clears it).
  virtual void SetBackgroundImage(const std::string& path) { (void)path; }
};

class qeSharePackageGeneralDlg;
class qeSharePackageSignatureDlg;

// The dialog "Create Share Package" (its window is made once by Create and
// then only shown and hidden) and the builder behind its "Create".
class qeSharePackageSetupDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t kTemplateId = 182;
  static constexpr int32_t kCreateId = 1122, kProgressId = 1309, kTabId = 1310;
  static constexpr const char* kCaption = "Create Share Package";
  // The dialog's size as the frame shows it, and the Signature tab's.
  static constexpr int32_t kShowWidth = 632, kShowHeight = 410, kSignatureWidth = 632, kSignatureHeight = 374;
  // Where the pages start below the tabs.
  static constexpr int32_t kPageTop = 30;

  explicit qeSharePackageSetupDlg(qeSharePackageHost& host, plat::ui::Widget* owner = nullptr,
                                  const plat::ui::Font* font = nullptr);
  ~qeSharePackageSetupDlg() override;

  // ---- The window
  bool OnInitDialog() override;
  void OnSize(int32_t width, int32_t height) override;
  // Enter creates, Escape closes, and so do the strokes 6 and 7.
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  bool HandleControl(int32_t id, uint16_t code) override;
  void OnOK() override { OnBtnCreate(); }
  void OnCancel() override { OnBtnClose(); }
  void OnWindowDestroyed() override;
  void InitPages();
  void InitProgressAndStub();
  // The stub is the running program (or where it moved its file); the
  // package name starts empty.
  void InitStubSource();
  // "Create" is enabled when the package has a name whose folder exists.
  void UpdateCreateButton();
  // Back to the first tab and the defaults; the signature reloads.
  void ResetForShow();
  void SetDesignPath(const std::string& path);
  void OnBtnClose();
  void OnTabChanged();
  // Sizes the window, keeping its top left corner.
  void ResizeKeepingCorner(int32_t width, int32_t height);
  qeSharePackageGeneralDlg& GeneralPage() { return *m_general; }
  qeSharePackageSignatureDlg& SignaturePage() { return *m_signature; }
  qeSharePackageHost& Host() const { return m_host; }
  qeSharePackageINI* GetPackageSettings() const { return m_packageSettings; }
  // The running program: the stub and the default package names.
  void SetProgramPath(const std::string& path);
  const std::string& GetProgramPath() const { return m_programPath; }
  // The pages' state as the builder reads it.
  qeSharePackageGeneral GeneralState() const;
  qeSharePackageSignature SignatureState() const;
  // What a host does for the builder with the dialog's controls.
  void EnableButtons(bool enable);
  void ShowProgress(bool show);
  bool IsProgressShown() const;
  void SetProgress(int32_t percent);

  // ---- The builder

  void OnBtnCreate();
  // Builds a package from the pages' state; true when a build ran.
  bool RunCreate(uint8_t fromDialog);
  void FillPackageSettings();
  void BuildPackage();
  void AddOpenDocuments();
  void SaveDocumentForPackage();
  bool ZipPackage();
  static void BuildProgress(int32_t code, void* data, void* dialog);
  // Reports a build's result as the visible flag asks.
  void ReportResult(int result);

  void SetStubSource(const std::string& path) { m_stubSource = path; }
  const std::string& GetStubSource() const { return m_stubSource; }
  const std::string& GetPackagePath() const { return m_packagePath; }
  void SetPackageSettings(qeSharePackageINI* record) { m_packageSettings = record; }
  void SetKeepSettings(bool keep) { m_keepSettings = keep; }
  void SetVisible(uint8_t visible) { m_visible = visible; }
  // The key a running locked package was opened with: a re-save without a
  // new password seals the package with it again.
  void SetResaveKey(const qePackageKey& key) { m_resaveKey = key; }
  // Argon2id limits of new package keys (tests lower them).
  void SetKeyLimits(uint64_t ops, uint64_t mem) { m_extractor.SetKeyLimits(ops, mem); }
  // The last build's result (1002 when it succeeded).
  int GetLastResult() const { return m_lastResult; }

 private:
  std::string MakeStubCopyPath() const;
  bool CopyStub(const std::string& target);
  std::string CopyLogo();
  void RemoveBuildFiles(const std::string& stubCopy, const std::string& logoCopy);

  static plat::ui::DialogTemplate MakeTemplate(const plat::ui::Font* font);

  qeSharePackageHost& m_host;
  std::unique_ptr<qeSharePackageGeneralDlg> m_general;
  std::unique_ptr<qeSharePackageSignatureDlg> m_signature;
  qeStroke m_stroke;
  std::string m_programPath;
  std::string m_stubSource;
  std::string m_packagePath;
  std::string m_company, m_author, m_email, m_phone, m_website;
  std::string m_password, m_confirmation;
  CSelfExtractor m_extractor;
  qeSharePackageINI* m_packageSettings = nullptr;
  bool m_keepSettings = false;
  uint8_t m_visible = 1;
  qePackageKey m_resaveKey;
  int m_lastResult = 0;
};

}  // namespace qeLibrary
