// qeInfoFrame: the frame qedinfo reads ".qed" documents through, without
// windows. It keeps one view per design of the document record, in the
// record's layout (package settings, count, slots, user settings, two option
// bytes), and the attachment lists, so a re-save drops nothing. The fuzz
// harness of the packed document drives the same frame.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeEnvironmentINI.h"
#include "foundation/qeSharePackageINI.h"
#include "model/qeArchiveFileHeader.h"
#include "view/qeAttachmentListsFrame.h"
#include "view/qePCBView.h"
#include "view/qeQuietViewFrame.h"

namespace qeLibrary {

// The record writers produce the current layouts only: coordinates as
// doubles, the current padstack kinds and teardrop records, the current user
// settings record. Older layouts come only from the builds that wrote them,
// so a document older than the newest of these changes cannot be written
// back at its own version: its records would not read back under it.
constexpr uint32_t kOldestRewritableVersion = std::max(QE_ARCHIVE_VERSION_DOUBLES, QE_ENVIRONMENT_VERSION_CURRENT);

// A frame that keeps one view per slot of the document record, in the
// record's layout: package settings, count, slots, user settings, two option
// bytes. It also keeps the attachment lists, so a re-save drops none.
class qeInfoFrame : public qeAttachmentListsFrame<qeQuietViewFrame> {
 public:
  bool WriteDocumentRecord(qeArchive& archive) override {
    archive << static_cast<int32_t>(package ? 1 : 0);
    if (package) package->Write(archive);
    if (archive.GetVersion() < kVersionDocumentCount) {
      archive << static_cast<int32_t>(views.empty() ? 0 : 1);
      if (!views.empty()) views.front()->WriteDesign(archive);
    } else {
      archive << static_cast<int32_t>(views.size());
      for (const auto& v : views) {
        archive << static_cast<int32_t>(1);
        v->WriteDesign(archive);
      }
    }
    settings.Write(archive);
    archive << fitSelected << propertiesShown;
    return !archive.HasFailed();
  }

  // Names each record it reads (as the program's frame does), so that a
  // damaged document's report says where it broke.
  bool ReadDocumentRecord(qeArchive& archive, qePCBView&) override {
    qeSharePackageINI* read = nullptr;
    {
      const qeArchiveRecord record(archive, "package settings");
      qeSharePackageINI::ReadOptional(archive, read);
    }
    package.reset(read);
    int32_t count = 0;
    {
      const qeArchiveRecord record(archive, "design count");
      count = ReadDocumentCount(archive);
    }
    if (archive.HasFailed()) return false;
    for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
      const qeArchiveRecord record(archive, "design", i + 1);
      int32_t present = 0;
      archive >> present;
      if (present == 0) continue;
      auto view = std::make_unique<qePCBView>();
      view->SetFrame(this);
      view->OnSize(800, 600);
      view->ReadDesign(archive);
      views.push_back(std::move(view));
    }
    {
      const qeArchiveRecord record(archive, "user settings");
      settings.Read(archive);
    }
    if (qePCBView::ReadsTrailingOptionBytes()) {
      const qeArchiveRecord record(archive, "option bytes");
      archive >> fitSelected >> propertiesShown;
    }
    if (archive.HasFailed()) return false;
    // The steps that follow a load in the program, so a re-save writes what
    // the program would.
    for (const auto& v : views)
      if (v->HasBoard() || v->HasSchematic()) v->FinishLoad();
    recordRead = true;
    return true;
  }

  std::string GetTempFolder() const override { return temp; }

  std::unique_ptr<qeSharePackageINI> package;
  std::vector<std::unique_ptr<qePCBView>> views;
  std::string temp;
  uint8_t fitSelected = 1, propertiesShown = 0;
  bool recordRead = false;
};

}  // namespace qeLibrary
