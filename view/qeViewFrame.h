// qeViewFrame: what the design view asks of the main frame.
//
// The main frame sits above the view, so the view declares the services it
// needs here and the frame implements them; tests put a recording frame in
// its place. Loader workers call the Send* operations from their own
// thread: an implementation hands them to the user-interface thread as sent
// messages, so the worker waits until each has been handled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeString.h"

namespace qeLibrary {

class qeArchive;
class qeEnvironmentINI;
class qeLibBoard;
class qeObjCad;
class qePCBView;

// One attached file: the document key (the text "Attachments" for a file the
// user added, else the full path of the document that carries the file) and
// the file (the user file's full path, or the packaged file's entry name).
struct stAttachmentInfo {
  std::string key;
  std::string file;
};

class qeViewFrame {
 public:
  virtual ~qeViewFrame() = default;

  // ---- State the view reads (any thread) --------------------------------
  // 0 select ... 8 busy (a document loads), 9 a view goes away.
  virtual int GetToolMode() const = 0;
  virtual void SetToolMode(int mode) = 0;
  // The user's settings; the view reads them at every event.
  virtual qeEnvironmentINI& Settings() = 0;
  // Above 3 the view renders in four quadrants on four threads.
  virtual int GetProcessorCount() const = 0;
  // 2 once the modeless tool dialogs exist.
  virtual int GetDialogsState() const = 0;
  // A middle-button "Allegro Pan" drag runs.
  virtual bool IsStrokePan() const = 0;
  virtual bool IsActiveDesignView(const qePCBView& view) const = 0;
  // The other open design view when two are open; null otherwise.
  virtual qePCBView* GetOtherDesignView(const qePCBView& view) const = 0;

  // ---- Messages of a load (sent; the worker waits) -----------------------
  virtual void SendCreateDialogs() = 0;                                                    // 0xCE
  virtual void SendGridIndicators() = 0;                                                   // 0xCC
  virtual void SendLoadProgress(int32_t position, int32_t total, const void* design) = 0;  // 0x0A16
  // 0x65 to the view itself: the design is loaded.
  virtual void SendDesignLoaded(qePCBView& view) = 0;

  // ---- Steps of the post-load and of painting ------------------------------
  virtual void InstallCaptureCrossProbe() = 0;
  virtual void ShowTipOfTheDay(bool startup) = 0;
  virtual void SetFitSelected(bool on) = 0;
  // The main window's taskbar progress; a total of 0 or less clears it.
  virtual void SetTaskbarProgress(int64_t position, int64_t total) = 0;
  // Brings the other design view to the same area as `view`.
  virtual void CrossProbeDesignView(qePCBView& view) = 0;
  virtual void UpdateSelectionPanes(const qeContainerLinear<qeObjCad*>* selection) = 0;

  // ---- PADS exports of the tool integration ---------------------------------
  // The design a PADS file was exported from; taken (and cleared) once.
  virtual qeString TakeSourceDesignPath() = 0;
  // The developer "debug" folders exist: exported files are kept.
  virtual bool HasDeveloperFolders() const = 0;
  // The folder the program writes its exports into (nothing outside it is
  // ever deleted for an export).
  virtual qeString GetExportFolder() const = 0;

  // ---- Window life ------------------------------------------------------------
  // Forgets the view as the loading view (open worker failure).
  virtual void ClearLoadingView(qePCBView& view) = 0;
  // Closes the view's document window: posted (open worker) or sent.
  virtual void CloseViewWindow(qePCBView& view, bool post) = 0;
  // The view goes away: it is no longer the active view.
  virtual void OnDesignViewDestroyed(qePCBView& view) = 0;

  // ---- The frame's record in a ".qed" document --------------------------------
  // Writes the frame record (package settings, every document's view
  // record, the user's settings, two option bytes). False when the frame
  // cannot write one.
  virtual bool WriteDocumentRecord(qeArchive& archive) {
    (void)archive;
    return false;
  }
  // Reads it on `opening`'s loader thread: the first free view gets the
  // first design. False when the record, or any view record in it, did not
  // read whole; then no post-load step has run.
  virtual bool ReadDocumentRecord(qeArchive& archive, qePCBView& opening) {
    (void)archive;
    (void)opening;
    return false;
  }

  // ---- Attached files, kept per document key ------------------------------------
  // Every record of every key, keys in order, records in list order.
  virtual std::vector<stAttachmentInfo> GetAttachments() const { return {}; }
  virtual bool HasAttachmentList(const std::string& key) const {
    (void)key;
    return false;
  }
  // Stores an empty list under the key.
  virtual void AddAttachmentList(const std::string& key) { (void)key; }
  // Appends the record to its key's list.
  virtual void AddAttachment(const stAttachmentInfo& record) { (void)record; }
  // A record with this file name (case ignored) under any key.
  virtual bool HasAttachment(const std::string& file) const {
    (void)file;
    return false;
  }
  // Removes the records with this file name (case ignored) from every list.
  virtual void RemoveAttachment(const std::string& file) { (void)file; }
  virtual void RemoveAllAttachments() {}
  // Unpacks a packaged record from its document into the folder.
  virtual bool ExtractAttachment(const stAttachmentInfo& record, const std::string& folder) {
    (void)record;
    (void)folder;
    return false;
  }
  // The user's temporary folder, under which the attachments work folder
  // lies; empty when there is none.
  virtual std::string GetTempFolder() const { return {}; }
  // Rebuilds the browser tree after the lists changed.
  virtual void RefreshBrowser() {}

  // ---- Package save ------------------------------------------------------------
  // The design views of the main frame's windows, in window order.
  virtual std::vector<qePCBView*> GetDesignViews() const { return {}; }
  // Adds a saved document to the recent-file list.
  virtual void AddRecentFile(const std::string& path) { (void)path; }
};

}  // namespace qeLibrary
