// qeLayerStackupDB: the view's stack-up. It lists the board's conductor
// layers in ascending id, tells which of them are switched off, and
// renumbers the layers that stay on (1, 2, ... in stack order; with every
// layer on, the bottom layer keeps 4094). Texts that name a layer by
// number show the renumbered value.
//
// The per-layer values (switched off, order, material, thickness,
// dielectric constant) live in the board's layers and are saved with them;
// the stack-up only lists the layers and keeps the numbering.
//
// Threads: SetDesign runs on the loader thread, RebuildLayerMap on the
// user-interface thread, while render threads read GetMappedLayer for their
// labels. A rebuild makes a new map and publishes it whole, so a reader
// sees either the old map or the new one, never one half built; the lock
// covers only the swap and the readers' copy of the pointer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/qeString.h"
#include "view/qeViewParts.h"

namespace qeLibrary {

class qePCBView;
class qePcbLayer;

// What a material of the stack-up holds; nothing fills the table yet.
struct qeMaterial {
  qeString m_name;
  double m_dielectricConstant = 0;
};

class qeLayerStackupDB : public qeLayerStackup {
 public:
  using LayerMap = std::map<uint32_t, uint32_t>;
  using StackList = std::vector<qePcbLayer*>;

  qeLayerStackupDB();
  ~qeLayerStackupDB() override;
  qeLayerStackupDB(const qeLayerStackupDB&) = delete;
  qeLayerStackupDB& operator=(const qeLayerStackupDB&) = delete;

  // Takes the board: lists its conductor layers (registered under a
  // non-zero id, own id below 0x10000000) in ascending id and rebuilds the
  // map. A null board changes nothing; a board without layer manager keeps
  // the list and the map as they were.
  void SetDesign(const qeLibBoard* board, const qeDisplayDB* display) override;
  // Numbers the enabled conductor layers again from the board's layers and
  // their switched-off flags.
  void RebuildLayerMap();
  // The display number of the layer id; 0 when it has none. Any thread.
  int32_t GetMappedLayer(uint32_t layer) const override;
  // The layer id whose display number is `number`; 0 when none.
  uint32_t GetLayerOfNumber(uint32_t number) const;
  // Entries of the layer map. Any thread.
  int32_t GetMapCount() const;
  int32_t GetMappedLayerCount() const override { return GetMapCount(); }
  // A listed layer with that id that is switched off (or of the class that
  // is never stacked); false for ids the list does not hold.
  bool IsLayerExcluded(uint32_t layer) const override;

  // The conductor layers in ascending id (pointers into the board).
  const StackList& GetStackList() const { return m_stack; }
  qePcbLayer* GetStackLayer(int32_t position) const;
  qeLibBoard* GetBoard() const { return m_board; }
  const qeDisplayDB* GetDisplay() const { return m_display; }

  // Set by the dialog's Material menu: "Default" (true) or "Reset".
  bool IsDefaultMaterial() const { return m_defaultMaterial; }
  void SetDefaultMaterial(bool on) { m_defaultMaterial = on; }
  std::map<qeString, qeMaterial*>* GetMaterials() const { return m_materials.get(); }

  // The default-material flag as one byte (nothing with version 0).
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;

 private:
  StackList m_stack;
  qeLibBoard* m_board = nullptr;
  const qeDisplayDB* m_display = nullptr;
  std::unique_ptr<std::map<qeString, qeMaterial*>> m_materials;
  bool m_defaultMaterial = false;
  // The published numbering: never changed once published.
  std::shared_ptr<const LayerMap> XMap() const;
  mutable std::mutex m_mapLock;
  std::shared_ptr<const LayerMap> m_map;
  std::map<uint32_t, qeString> m_layerTexts;
};

// The view's stack-up when it is one of these (null otherwise).
qeLayerStackupDB* qeStackupOf(const qePCBView& view);

}  // namespace qeLibrary
