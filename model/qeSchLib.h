// Library symbols of a schematic (qeSchLib: the pins, shapes and labels that
// instances place) and the design's symbol library (qeMgrSchLib) with its
// name and id indexes.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "model/qeSchInst.h"

namespace qeLibrary {

class qeSchLib : public qeCadSch {
 public:
  // Shape flag bit that leaves a shape out of the next rectangle update.
  static constexpr uint32_t FLAG_SKIP_ONCE = 0x80;

  explicit qeSchLib(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHLIB, owner) {}
  ~qeSchLib() override;

  // The qeObjCad record, three texts, pins, shapes, labels, library id and
  // (from QE_VERSION_SCH_SYMBOL_FLAG) the flag byte.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  // In symbol coordinates, over shapes and visible labels; pins do not
  // count.
  void XUpdateBoundBox() override;
  void Scale(double factor) override;
  // Base fields only.
  qeSchLib* Clone() const override;

  // "%s_%s_%s" of the three texts.
  qeString GetKey() const;
  const qeContainerVector<qeSchPin*>& GetPins() const { return m_pins; }
  const qeContainerVector<qeSchShape*>& GetShapes() const { return m_shapes; }
  const qeContainerVector<qeSchLabel*>& GetLabels() const { return m_labels; }
  // Take ownership; the owner becomes the symbol.
  void AddPin(qeSchPin* pin);
  void AddShape(qeSchShape* shape);
  void AddLabel(qeSchLabel* label);

  qeString texts[3];
  int32_t libraryId = -1;
  // Archived and copied; not interpreted here.
  uint8_t flagByte = 0;

 private:
  void XReadLists(qeArchive& archive);

  qeContainerVector<qeSchPin*> m_pins;
  qeContainerVector<qeSchShape*> m_shapes;
  qeContainerVector<qeSchLabel*> m_labels;
};

class qeMgrSchLib {
 public:
  qeMgrSchLib() = default;
  qeMgrSchLib(const qeMgrSchLib&) = delete;
  qeMgrSchLib& operator=(const qeMgrSchLib&) = delete;
  virtual ~qeMgrSchLib() { RemoveAll(); }

  // Deletes every symbol and empties both indexes.
  virtual void RemoveAll();
  // The symbols as a vector record, then the value.
  virtual void Write(qeArchive& archive) const;
  // Replaces the symbols by those read and indexes them in order.
  virtual void Read(qeArchive& archive);

  // Takes ownership of the symbol and indexes it.
  void AddSymbol(qeSchLib* symbol);
  // Key and id into the indexes; a later symbol replaces an earlier one.
  void AddToIndex(qeSchLib* symbol);
  void UpdateBoundBoxes();
  qeSchLib* FindById(int32_t id) const { return m_byId.Lookup(id); }
  qeSchLib* FindByKey(const qeString& key) const { return m_byName.Lookup(key); }
  const qeContainerVector<qeSchLib*>& GetSymbols() const { return m_symbols; }

  // A presence word; when it is not 0, the manager is created in an empty
  // slot (the caller owns it) and read.
  static void ReadOptional(qeArchive& archive, qeMgrSchLib*& slot);

  // Archived; not interpreted here.
  int32_t value = 0;

 private:
  qeContainerVector<qeSchLib*> m_symbols;
  qeContainerMap<qeString, qeSchLib*> m_byName;
  qeContainerMap<int32_t, qeSchLib*> m_byId;
};

}  // namespace qeLibrary
