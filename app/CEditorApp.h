// The application object: command line, build texts, developer flags and the
// start-up helpers that the main frame uses (the share work folder of this
// run and the clean-up of old ones).
//
// The program's path and the temporary folder come from SetProgramPath and
// SetTempFolder, filled from the platform at construction; tests set them so
// that nothing touches files beside the test binary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/qeAppSeams.h"
#include "app/qeArgsEditor.h"
#include "app/qeAutorunConfigINI.h"
#include "foundation/qeString.h"
#include "foundation/qeTime.h"
#include "model/qeArchiveFileHeader.h"
#include "platform/instance.h"
#include "platform/process.h"
#include "platform/ui/frame.h"
#include "ui/qeRecentFileMgr.h"

// Build inputs: fixed by default so that builds are reproducible and the
// version written into documents stays 20200102; a release passes its own.
#ifndef NORVANE_BUILD_DATE
#define NORVANE_BUILD_DATE "Jan  2 2020"
#endif
#ifndef NORVANE_BUILD_TIME
#define NORVANE_BUILD_TIME "22:49:53"
#endif

namespace qeLibrary {

// Reads a "yyyymmddHHMMSS" stamp; false below 14 characters.
bool qeParseTimeStamp(const char* text, qeTime& time);
// second - first in the unit "d", "h", "m" or "s" (any case; other units give
// days), cut towards zero; 0 when either stamp does not parse.
int qeTimeStampDifference(const char* unit, const char* first, const char* second);
// The "yyyymmddHHMMSS" stamp of a time.
qeString qeFormatTimeStamp(const qeTime& time);
// Deletes the folder's entries (sub-folders too unless filesOnly) and, unless
// filesOnly, the folder itself. Links are removed, never followed; failures
// are ignored.
void qeDeleteFolder(const char* folder, bool filesOnly);
// Waits `ms` on the platform clock while handling the thread's messages, so
// that messages sent from workers are served meanwhile.
void qeWaitPumpingMessages(double ms);
// Waits the same way until the calendar clock's second has moved on.
void qeWaitNextSecondPumpingMessages();

// Deletes the package copies the program left beside itself: files named
// "<anything>~<program>" or "<program>~<anything>" that read as a package.
// Answers how many were deleted.
int qeCleanUpTempFiles(const std::string& programPath, qePackageAccess& packages);

// Reads the document header and the package settings from the ".qed" file
// at `path`, whose trailer the package reader gives. A damaged or hostile
// file is reported as an unknown format and changes neither object; true
// when both were read.
bool qeReadPackageHeaderAndSettings(qeCadFileHeader* header, qePackageSettingsRecord* settings,
                                    const char* path, qePackageAccess& packages);

// A context menu the views and grids show, by its menu resource.
struct qeContextMenu {
  std::string name;
  int32_t menuId = 0;
};

class CEditorApp : public plat::ui::Application {
 public:
  // The theme applied at construction.
  static constexpr int DEFAULT_THEME = 20;
  // The design view's timer that shows hover information, and its delay.
  static constexpr uint32_t HOVER_TIMER_ID = 700;
  static constexpr int64_t HOVER_DELAY_MS = 10;
  // The About command.
  static constexpr int32_t ID_APP_ABOUT = 57664;

  CEditorApp();
  ~CEditorApp() override = default;

  // Sets the build texts from the compiler-style date ("Jan  2 2020") and
  // time ("22:49:53"): the build date number yyyymmdd and the build number
  // yymmddHHMMSS. A date that does not split into month, day and year
  // leaves the numbers as they were.
  void SetBuildTexts(const char* date, const char* time);

  // The reader of packages and the frame side; not owned. Without a shell
  // the start stops after the log, without packages the modes that read one
  // do nothing.
  void SetPackageAccess(qePackageAccess* packages) { m_packages = packages; }
  void SetShell(qeAppShell* shell) { m_shell = shell; }

  // The start-up: modes that end at once, the single instance, the log, the
  // splash, the template and the main frame. False ends the process.
  bool InitInstance(int argc, char** argv);
  // Parses the command line and runs the modes that end the process
  // (false); otherwise cleans up old package copies (true).
  bool DispatchCommandLineMode(int argc, char** argv);
  // The "-extractqed" mode: the packaged document to the "-extractqed"
  // path; an older file there is deleted first.
  void ExtractPackageDocument();
  // Ends the log and gives up the single-instance lock.
  int ExitInstance();
  // The program's exit status, answered by ExitInstance (0 unless set).
  void SetExitCode(int code) { m_exitCode = code; }
  int GetExitCode() const { return m_exitCode; }

  // On the first idle call after messages: when the cursor rests in the
  // active design view and has moved since the last hover, arms the view's
  // hover timer. The kit's idle work follows.
  bool OnIdle(int32_t count) override;
  // Esc hides the tip of the day; every input then goes on to the kit.
  bool PreTranslate(plat::ui::Widget& target, const plat::ui::InputEvent& event) override;
  bool PreTranslateMessage(const plat::ui::InputEvent& event);
  // Shows the About box with the build texts, modally.
  void OnAppAbout();
  // Registers the context menus of the design view and the grids.
  void PreLoadState();
  const std::vector<qeContextMenu>& GetContextMenus() const { return m_contextMenus; }
  // The menu resource registered under `name`; 0 when none is.
  int32_t FindContextMenu(const char* name) const;

  void SetProgramPath(const char* path) { m_programPath = path; }
  const qeString& GetProgramPath() const { return m_programPath; }
  // The user's temporary folder, with its trailing '/'.
  void SetTempFolder(const char* folder);
  const qeString& GetTempFolder() const { return m_tempFolder; }
  void SetStartTime(const qeTime& time) { m_startTime = time; }
  const qeTime& GetStartTime() const { return m_startTime; }

  // Re-reads the developer flags from "norvane/debug" in the temporary
  // folder; they count only when "norvane" is this user's private folder.
  void ReadDeveloperFlags();

  // Makes the share work folder of this run and answers it with a trailing
  // '/'; falls back to the "share" folder, the "norvane" folder or the
  // temporary folder, so the answer is always usable. Every call in one run
  // gives the same folder.
  void CreateWorkFolder(qeString& path);
  // Deletes the stamped folders in `share` at least 24 whole hours older
  // than this run's start; other entries stay. A run this one starts from
  // then on starts in a later second (SettleBeforeStartingRun).
  void RemoveStaleShareFolders(const char* share);
  // Waits, serving messages, until the second after the last sweep of
  // stale folders has begun, so that a run started next gets a later stamp;
  // at once when no sweep ran or the wait was already made.
  void SettleBeforeStartingRun();
  // True when `path` was made by CreateWorkFolder as this run's stamped
  // folder: the only work folder that may be deleted afterwards.
  bool IsOwnWorkFolder(const char* path) const;

  // Starts the hidden helper instance that deletes the extractor copy once
  // this process has ended (the program with "-rmextractor", "-src" copy and
  // "-pid" this process, as an argument vector). Nothing when there is no
  // copy or the copy is the program itself. True when it started.
  bool LaunchExtractorRemover();
  // The helper started last, for the caller that must wait for it.
  plat::Process& GetRemoverProcess() { return m_remover; }

  // The log file of this run: when building a share package, beside the
  // "-src" value (in it when it is a folder) or beside the program without
  // one; otherwise "norvane.log" in the work folder "norvane".
  qeString GetLogPath();
  // Starts the log at GetLogPath; a share-package build starts from an empty
  // file there.
  void StartLog();

  bool m_member = false;
  bool m_debug = false;
  qeString m_buildDate;
  qeString m_buildNumber;
  int32_t m_buildDateNumber = 0;
  qeString m_notice;
  qeString m_product;
  qeString m_extractorCopyPath;
  qeArgsEditor m_args;
  qeAutorunConfigINI m_autorun;
  qeString m_zukenFolder;
  // The ten documents opened last; loaded at construction.
  qeRecentFileMgr& GetRecentFiles() { return m_recentFiles; }
  // The private work base once a first use resolved it (empty before):
  // files written there for an import are the program's own to delete.
  const qeString& GetResolvedWorkBase() const { return m_workBase; }

 private:
  // The "norvane" folder to use: the one in the temporary folder when it is
  // this user's own real folder (made with mode 0700 when missing), else a
  // fresh private folder; empty when neither can be had.
  qeString XWorkBase();
  // CreateWorkFolder; `settle` false leaves out the wait for the next
  // second after the stale folders are deleted.
  void XCreateWorkFolder(qeString& path, bool settle);
  // The deleting part of RemoveStaleShareFolders.
  void XDeleteStaleShareFolders(const char* share);

  qeString m_programPath;
  qeString m_tempFolder;
  qeString m_workBase;      // resolved once per run
  qeString m_ownWorkFolder; // the stamped folder this run made
  qeTime m_startTime;
  plat::Process m_remover;
  // The wall-clock second of the last sweep of stale share folders whose
  // wait is still owed; -1 when none is.
  int64_t m_settleSecond = -1;
  plat::InstanceLock m_instanceLock;
  qePackageAccess* m_packages = nullptr;
  int m_exitCode = 0;
  qeAppShell* m_shell = nullptr;
  std::vector<qeContextMenu> m_contextMenus;
  qeRecentFileMgr m_recentFiles;
};

}  // namespace qeLibrary
