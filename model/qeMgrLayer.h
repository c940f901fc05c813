// qeMgrLayer: the board's layers by layer id, the lookups the rest of the
// system makes on layers, a per-layer text map and, per layer, the Gerber
// apertures and aperture macros a Gerber import defines. The manager owns
// the layers, the maps, the lists and the apertures.
#pragma once

#include <cstdint>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeContainerMap.h"
#include "foundation/qeObject.h"
#include "foundation/qeString.h"
#include "model/qeGbrApertureMap.h"
#include "model/qePcbLayer.h"

namespace qeLibrary {

class qeGbrAperture;

class qeMgrLayer : public qeInterfaceSerialize {
 public:
  using LayerMap = qeContainerMap<uint32_t, qePcbLayer*>;
  using TextMap = qeContainerMap<uint32_t, qeString>;
  using ApertureList = qeGbrApertureMap::List;

  // What the name and description lookups give when nothing matches.
  static constexpr uint32_t kNoLayer = 0x60005000;

  qeMgrLayer() = default;
  qeMgrLayer(const qeMgrLayer&) = delete;
  qeMgrLayer& operator=(const qeMgrLayer&) = delete;
  ~qeMgrLayer() override;

  // Takes the layer over and registers it under its layer id; a different
  // layer registered under that id is deleted. Null is ignored.
  void AddLayer(qePcbLayer* layer);
  // Unregisters the layer (when it is the one registered under its id) and
  // deletes it. Null is ignored.
  void RemoveLayer(qePcbLayer* layer);
  // Moves the layer registered under oldId to newId and stores newId in the
  // layer. False, with nothing changed, when no layer is registered under
  // oldId or when another layer already holds newId: neither layer is lost.
  bool ChangeLayerId(uint32_t oldId, uint32_t newId);

  qePcbLayer* FindLayer(uint32_t id) const { return m_layers.Lookup(id); }
  // The layers in ascending id.
  LayerMap::Iterator GetLayerIterator() const { return m_layers.GetIterator(); }
  int32_t GetLayerCount() const { return m_layers.GetCount(); }
  // The layers by id.
  const LayerMap& GetLayerMap() const { return m_layers; }
  // Entries with keys other than 0 and 4095 whose layer's own id has no
  // class bits (the top four).
  int GetConductorLayerCount() const;
  // The id of the first layer in ascending id whose name (description)
  // equals the text byte for byte; kNoLayer when none.
  uint32_t GetLayerIdByName(const qeString& name) const;
  uint32_t GetLayerIdByDescription(const qeString& description) const;
  // Copy of the name of the layer under the id; empty when none.
  qeString GetLayerName(uint32_t id) const;

  // The layer texts; null until a read finds some.
  const TextMap* GetLayerTexts() const { return m_texts; }
  // Stores the text under the layer id (the Gerber import keeps each
  // layer's file name here), creating the map on first use.
  void SetLayerText(uint32_t id, const qeString& text);

  // Appends an aperture (an aperture macro) to the layer's list, creating
  // the map and the list on first use; the manager owns it then. A null
  // aperture is ignored.
  void AddAperture(uint32_t layerId, qeGbrAperture* aperture);
  void AddApertureMacro(uint32_t layerId, qeGbrAperture* macro);
  // Appends the macro every Gerber layer's list starts with: a circle named
  // "DEFAULT" with number 0.
  void AddDefaultApertureMacro(uint32_t layerId);
  // The layer's apertures (aperture macros) in the order added; null when
  // the layer has none.
  const ApertureList* GetApertures(uint32_t layerId) const;
  // The layer's first aperture with the D code; null when there is none.
  const qeGbrAperture* FindAperture(uint32_t layerId, int32_t dcode) const {
    return m_apertures.Find(layerId, dcode);
  }
  const ApertureList* GetApertureMacros(uint32_t layerId) const;
  // Moves the layer's aperture and aperture-macro lists to another id, as
  // its layer moves there. A list is not moved onto an id that already has
  // one of its kind.
  void MoveApertureLists(uint32_t from, uint32_t to);
  // Deletes the layer's aperture and aperture-macro lists.
  void RemoveApertureLists(uint32_t layerId);

  // Layers (count, then id and typed record per layer in ascending id), the
  // text map, the aperture and aperture-macro maps.
  void Write(qeArchive& archive) const override;
  // Layers from version 1; the maps in archives later than
  // QE_VERSION_LAYER_MAPS_AFTER. A layer or an aperture list read under an
  // id that is already registered replaces (and deletes) the one there.
  void Read(qeArchive& archive) override;

 private:
  LayerMap m_layers;
  TextMap* m_texts = nullptr;
  qeGbrApertureMap m_apertures;
  qeGbrApertureMap m_macros;
};

}  // namespace qeLibrary
