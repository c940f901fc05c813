// The package save: the view's document written for a share package, with
// the texts the author chose to hide emptied in every open design while it
// is written and put back afterwards.
#include <strings.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qeSchInst.h"
#include "model/qeSchematic.h"
#include "platform/files.h"
#include "view/qePCBView.h"
#include "view/qeViewFrame.h"

namespace qeLibrary {

namespace {

// Tries each start offset at which the part still fits: with a text of 10 characters and a part of
// 4 those are offsets 0 to 6. An empty part matches nothing, and the size test comes first because
// the sizes are unsigned.
bool ContainsNoCase(const std::string& text, const std::string& part) {
  if (part.empty() || part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (::strncasecmp(text.c_str() + i, part.c_str(), part.size()) == 0) return true;
  return false;
}

}  // namespace

// Returns 1 when the packed document was written, else 0. A folder path or an extension other than
// "qed" writes nothing, yet the steps around the write still run.
int32_t qePCBView::SaveForPackage() {
  if (!m_inputFile) return 0;
  const std::string path = static_cast<const char*>(m_inputFile->GetPath());
  const bool hide = m_hidingOptions[0] != 0;
  // Pairs each emptied object with the record that its texts are restored from. The records sit on
  // the heap, so they stay in place when the vectors grow.
  std::vector<std::pair<qeInstComp*, std::unique_ptr<stCompTexts>>> components;
  std::vector<std::pair<qeSchInst*, std::unique_ptr<stEncryptAttr_schinst>>> instances;
  if (hide && m_frame != nullptr) {
    const qeString empty("");
    std::vector<qePCBView*> views = m_frame->GetDesignViews();
    for (qePCBView* view : views) {
      if (view == nullptr) continue;
      if (qeLibBoard* board = view->GetBoardPtr()) {
        const qeContainerVector<qeCadPcb*>& children = board->GetChildren();
        for (int32_t i = 0; i < children.GetCount(); ++i) {
          auto* component = dynamic_cast<qeInstComp*>(children.GetAt(i));
          if (component == nullptr || component->GetTypeCode() != QE_TYPE_INSTCOMP) continue;
          components.emplace_back(component, std::make_unique<stCompTexts>());
          component->ReplaceTexts(empty, m_hidingOptions, components.back().second.get());
        }
      }
      if (qeSchematic* schematic = view->GetSchematic()) {
        const qeContainerVector<qeSchSheet*>& sheets = schematic->GetSheets();
        for (int32_t s = 0; s < sheets.GetCount(); ++s) {
          if (sheets.GetAt(s) == nullptr) continue;
          const qeContainerVector<qeSchInst*>& list = sheets.GetAt(s)->GetInstances();
          for (int32_t i = 0; i < list.GetCount(); ++i) {
            qeSchInst* instance = list.GetAt(i);
            if (instance == nullptr || instance->GetRefDes().IsEmpty()) continue;
            instances.emplace_back(instance, std::make_unique<stEncryptAttr_schinst>());
            instance->EncryptAttributes(empty, m_hidingOptions, instances.back().second.get());
          }
        }
      }
    }
  }
  ExtractAllAttachments();
  bool written = false;
  const size_t dot = path.rfind('.');
  // The extension must be lower-case "qed". The search for '/' after the last dot rejects a dot in
  // a folder name: in "/a.b/file" the dot is followed by a slash, so there is no extension.
  const bool qed =
      dot != std::string::npos && path.find('/', dot) == std::string::npos && path.substr(dot + 1) == "qed";
  if (!plat::IsFolder(path) && qed) written = WritePackedDocument();
  // The open designs get their texts back whatever the write did.
  if (hide) {
    // Hiding holds for one save: the next call leaves the texts alone unless the option is set
    // again.
    m_hidingOptions[0] = 0;
    for (auto& [component, saved] : components) component->RestoreTexts(saved.get());
    for (auto& [instance, saved] : instances) instance->RestoreAttributes(saved.get());
  }
  // Linux paths keep their '/': the file is tested under its own name.
  if (m_frame != nullptr && written && plat::IsRegularFile(path)) {
    const std::string temp = m_frame->GetTempFolder();
    // A document saved under the temp folder stays out of the recent files. With no temp folder
    // known, the path is added.
    if (temp.empty() || !ContainsNoCase(path, temp)) m_frame->AddRecentFile(path);
  }
  return written ? 1 : 0;
}

}  // namespace qeLibrary
