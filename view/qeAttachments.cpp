// Attached files of the open documents: written into a saved document as a
// package container between the packed stream and the trailer, registered
// with the frame when a document was read, and unpacked into the
// attachments work folder.
#include <strings.h>

#include <cstdio>
#include <string>

#include "foundation/CSelfExtractor.h"
#include "foundation/qeMsg.h"
#include "platform/files.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

constexpr const char* kUserKey = "Attachments";

bool IsUserKey(const std::string& key) { return ::strcasecmp(key.c_str(), kUserKey) == 0; }

}  // namespace

std::string qePCBView::GetAttachmentsFolder() const {
  if (m_frame == nullptr) return {};
  const std::string temp = m_frame->GetTempFolder();
  if (temp.empty()) return {};
  return temp + "/norvane/attachments";
}

void qePCBView::ExtractAllAttachments() {
  const std::string folder = GetAttachmentsFolder();
  if (folder.empty()) return;
  // Missing folders are made; a failure shows in the extraction.
  plat::MakeFolder(folder, true);
  plat::SetHidden(folder.substr(0, folder.rfind('/')));
  plat::SetHidden(folder);
  for (const stAttachmentInfo& record : m_frame->GetAttachments())
    if (!IsUserKey(record.key)) m_frame->ExtractAttachment(record, folder);
}

bool qePCBView::WriteAttachments(const std::string& path) {
  if (m_frame == nullptr) return true;
  const std::vector<stAttachmentInfo> records = m_frame->GetAttachments();
  if (records.empty()) return true;
  // Packaged files come from their documents' containers; they are unpacked
  // first so that a save never drops one that was not opened yet.
  ExtractAllAttachments();
  const std::string folder = GetAttachmentsFolder();
  CSelfExtractor container;
  int added = 0;
  for (const stAttachmentInfo& record : records) {
    const std::string file = IsUserKey(record.key) ? record.file : folder + "/" + record.file;
    // A file that cannot be opened, or one beyond the container's 256
    // entries, stays out; the others are written.
    if (container.AddFile(file)) ++added;
  }
  bool ok = true;
  if (added > 0) {
    const std::string building = path + "~";
    ok = container.CreatePackage(path, building) == QE_PKG_DONE && std::rename(building.c_str(), path.c_str()) == 0;
    if (!ok) plat::DeleteFile(building);
  }
  if (!folder.empty()) plat::RemoveTree(folder);
  return ok;
}

void qePCBView::RegisterAttachments() {
  if (m_frame == nullptr || !m_inputFile) return;
  const std::string path = static_cast<const char*>(m_inputFile->GetPath());
  CSelfExtractor container;
  if (container.ReadTOC(path) != QE_PKG_DONE || container.GetEntryCount() < 1) return;
  if (m_frame->HasAttachmentList(path)) return;
  m_frame->AddAttachmentList(path);
  for (int i = 0; i < container.GetEntryCount(); ++i) {
    const std::string name = container.GetEntryName(i);
    // The same file name attached to another document: the last one
    // registered is kept.
    if (m_frame->HasAttachment(name)) m_frame->RemoveAttachment(name);
    m_frame->AddAttachment({path, name});
  }
  m_frame->RefreshBrowser();
}

}  // namespace qeLibrary
