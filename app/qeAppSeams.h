// The application's reach into parts built elsewhere: the package reader
// (the self-extracting program's table of contents, a document's trailer)
// and the frame side of start-up (splash window, document template, main
// frame). Each is an interface the owning part fills at start-up; tests
// install doubles.
#pragma once

#include <string>
#include <vector>

#include "model/qePackedDocumentHeader.h"

namespace qeLibrary {

class qePackageAccess {
 public:
  // ReadTOC's answer for a file that holds a package directory.
  static constexpr int TOC_OK = 1002;

  virtual ~qePackageAccess() = default;
  // Reads the package directory at the end of `path`; the entry names go to
  // `names`. TOC_OK for a package, another code otherwise.
  virtual int ReadTOC(const std::string& path, std::vector<std::string>& names) = 0;
  // Unpacks entry `index` of the package at `path` into `folder` under its
  // own name; false on failure.
  virtual bool ExtractEntry(const std::string& path, int index, const std::string& folder) = 0;
  // Reads the trailer at the end of the document at `path` (the packed
  // document's marker and its two length texts); false when the file
  // cannot be read. A reader without trailers reads none.
  virtual bool ReadTrailer(const std::string& path, qePackedTrailer& trailer) {
    (void)path;
    (void)trailer;
    return false;
  }
};

class qeAppShell {
 public:
  virtual ~qeAppShell() = default;
  virtual void SetWaitCursor(bool wait) = 0;
  // Shows the splash window with the given text.
  virtual void ShowSplash(const char* text) = 0;
  // Makes the document template; false stops the start.
  virtual bool CreateDocumentTemplate() = 0;
  // Forgets the saved layout of ribbon, panes and tabs.
  virtual void ResetWorkspaceState() = 0;
  // Creates, loads and starts the main frame with the theme; false stops.
  virtual bool CreateMainFrame(int theme) = 0;
};

}  // namespace qeLibrary
