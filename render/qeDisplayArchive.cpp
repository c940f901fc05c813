// Archive form of the display settings and the ".qec" colour file.
#include "foundation/qeArchiveFile.h"
#include "foundation/qeMsg.h"
#include "render/qeDisplayDB.h"

namespace qeLibrary {

namespace {

// Smallest record of one layer (id and class count) and of one class (key
// and colour): counts that need more bytes than the stream has left are
// refused before anything is allocated.
constexpr int kLayerRecordBytes = 8;
constexpr int kClassRecordBytes = 8;

// A box with an OK button and a warning icon (a style of 0 shows no box).
constexpr uint32_t kBoxOk = 0x30;

void ShowInvalidFile() { qeMsgReport(QE_LEVEL_ERROR | kBoxOk, "QEMSG_QED_INVALID_QECFILE"); }

// Net colours: name, presence word, colour. A name read again replaces and
// frees the colour stored before.
void ReadNetColors(qeArchive& ar, qeNameColorMap& map) {
  const int32_t count = ar.ReadCount(6);
  for (int32_t i = 0; i < count && !ar.HasFailed(); ++i) {
    qeString name;
    uint32_t present = 0;
    ar.ReadString(name);
    ar >> present;
    qeColor colour;
    if (present != 0) colour.Read(ar);
    if (ar.HasFailed()) break;
    delete map.Lookup(name);
    map.SetAt(name, present != 0 ? new qeColor(colour) : nullptr);
  }
}

}  // namespace

bool qeReadColorMapSet(qeArchive& ar, qeLayerColorMap& maps) {
  const int32_t layers = ar.ReadCount(kLayerRecordBytes);
  for (int32_t i = 0; i < layers && !ar.HasFailed(); ++i) {
    uint32_t layer = 0;
    ar >> layer;
    const int32_t classes = ar.ReadCount(kClassRecordBytes);
    qeColorMap* map = classes > 0 ? new qeColorMap : nullptr;
    for (int32_t k = 0; k < classes && !ar.HasFailed(); ++k) {
      uint32_t key = 0;
      qeColor colour;
      ar >> key;
      colour.Read(ar);
      if (!ar.HasFailed()) map->SetAt(key, colour);
    }
    if (ar.HasFailed()) {
      delete map;
      break;
    }
    if (map == nullptr) continue;
    delete maps.Lookup(layer);
    maps.SetAt(layer, map);
  }
  return !ar.HasFailed();
}

void qeDisplayDB::XWriteColorMaps(qeArchive& ar) const {
  ar << m_colorMaps.GetCount();
  for (auto it = m_colorMaps.GetIterator(); it.GetNode() != nullptr;) {
    ar << it.GetKey();
    ar.WriteColorMap(it.GetNext());
  }
}

void qeDisplayDB::Write(qeArchive& ar) const {
  qeObjectFilter::Write(ar);
  if (ar.GetVersion() < 1) return;
  ar << m_activeLayer << m_previewLayer << m_layerCount;
  ar.WriteUIntMap(m_options);
  ar << m_draftingLayer;
  ar.WriteFlagMap(m_layerVisible);
  ar.WriteFlagMap(m_layerSelectable);
  ar.WriteUIntMap(m_layerMapping);
  ar.WriteNameUIntMap(m_netStates);
  ar.WriteNameColorMap(m_netColors);
  XWriteColorMaps(ar);
  ar << m_highlightGrey << m_browserGrey << m_showHidden << m_sheetCount << m_activeSheet;
}

void qeDisplayDB::Read(qeArchive& ar) {
  // A record that failed before this one was reported where it failed: a
  // second error here would name the wrong record.
  const bool failedBefore = ar.HasFailed();
  qeObjectFilter::Read(ar);
  if (ar.GetVersion() >= 1 && !ar.HasFailed()) {
    ar >> m_activeLayer >> m_previewLayer >> m_layerCount;
    ar.ReadUIntMap(m_options);
    ar >> m_draftingLayer;
    ar.ReadFlagMap(m_layerVisible);
    ar.ReadFlagMap(m_layerSelectable);
    ar.ReadUIntMap(m_layerMapping);
    ar.ReadNameUIntMap(m_netStates);
    ReadNetColors(ar, m_netColors);
    qeReadColorMapSet(ar, m_colorMaps);
    ar >> m_highlightGrey >> m_browserGrey >> m_showHidden >> m_sheetCount >> m_activeSheet;
  }
  if (ar.HasFailed() && !failedBefore) qeMsgReport(QE_LEVEL_ERROR, "QEMSG_QED_INVALIDDISPLAYDB");
  UpdateVisibleObjects();
}

// ---------------------------------------------------------------- ".qec"

bool qeDisplayDB::WriteColorFile(qeString path) const {
  qeArchiveFile file(path);
  file.SplitPath();
  if (file.GetExtension().GetLength() == 0) file.SetExtension("qec");
  if (path.GetLength() == 0 || !(file.GetExtension() == "qec")) {
    ShowInvalidFile();
    return false;
  }
  if (!file.OpenWrite()) {
    ShowInvalidFile();
    return false;
  }
  XWriteColorMaps(file);
  // A short write (full disk, lost share) must not pass for a saved file:
  // the half-written file is removed and the export reported as failed.
  if (!file.Close() || file.HasFailed()) {
    file.Delete();
    ShowInvalidFile();
    return false;
  }
  return true;
}

bool qeDisplayDB::ReadColorFile(qeString path) {
  qeArchiveFile file(path);
  file.SplitPath();
  if (path.GetLength() == 0 || !file.Exists() || !(file.GetExtension() == "qec") || !file.OpenRead()) {
    ShowInvalidFile();
    return false;
  }
  qeLayerColorMap read;
  const bool ok = qeReadColorMapSet(file, read);
  file.Close();
  if (!ok) {
    // Counts beyond the file's size: a damaged or foreign file; nothing of
    // it is merged.
    qeDeleteColorMapSet(read);
    ShowInvalidFile();
    return false;
  }
  for (auto it = read.GetIterator(); it.GetNode() != nullptr;) {
    const uint32_t layer = it.GetKey();
    const qeColorMap* colours = it.GetNext();
    qeColorMap* mine = m_colorMaps.Lookup(layer);
    if (colours == nullptr || mine == nullptr) continue;
    for (auto c = colours->GetIterator(); c.GetNode() != nullptr;) {
      const uint32_t key = c.GetKey();
      mine->SetAt(key, c.GetNext());
    }
  }
  qeDeleteColorMapSet(read);
  return true;
}

}  // namespace qeLibrary
