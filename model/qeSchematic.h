// The schematic design (qeSchematic) and its sheets (qeSchSheet).
//
// A schematic owns its sheets; a sheet owns its items (instances, labels,
// shapes, review comments and same-net groups) and keeps typed views of
// them. The library, part and net managers belong to the view.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "model/qeMgrObjCad.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"

namespace qeLibrary {

class qeMgrSchLib;
class qeMgrPart;
class qeMgrNet;
class qeSchReview;

class qeSchSheet : public qeCadSch {
 public:
  explicit qeSchSheet(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHSHEET, owner) {}
  ~qeSchSheet() override;

  // The qeObjCad record, number, name, own instance, frame rectangle and
  // items.
  void Write(qeArchive& archive) const override;
  // Builds the typed views and links the pins to the nets afterwards.
  void Read(qeArchive& archive) override;
  void Reset() override;
  // Covers the shapes and the pinless instances, or every item when the
  // sheet has none of them.
  void XUpdateBoundBox() override;
  // Items and frame; the own instance and the view rectangle stay.
  void Scale(double factor) override;
  // Base fields and name.
  qeSchSheet* Clone() const override;

  // Rebuilds the typed views from the items; every item's owner becomes
  // the sheet.
  void BuildTypedLists();
  // Gives each pin of the sheet's instances to the first net of its
  // same-net group whose wires end on it.
  void LinkPinsToNets();
  // Reference designator compared upper-cased; symbol name exactly when
  // given.
  qeSchInst* FindInstance(const qeString& name, const qeString& symbolName) const;
  qeSchSameNet* FindSameNet(const qeString& name) const;
  // Appends the flagged pins of each instance, then each flagged item.
  void CollectFlagged(qeContainerVector<qeCadSch*>& objects) const;
  void SetViewRect(double x1, double y1, double x2, double y2);

  // Takes ownership; the typed views follow on BuildTypedLists. Objects
  // outside the schematic family are refused (false): sheets store only
  // what their record can hold.
  bool AddItem(qeCadSch* item);
  // Takes ownership of the own instance (null deletes it).
  void SetOwnInstance(qeSchInst* instance);
  // A copy of the rectangle becomes the frame.
  void SetFrameRect(const qeRect& rect);

  int32_t GetNumber() const { return m_number; }
  void SetNumber(int32_t number) { m_number = number; }
  qeString GetName() const { return name; }
  qeSchInst* GetOwnInstance() const { return m_pOwnInstance; }
  const qeRect* GetFrameRect() const { return m_pFrame; }
  const qeRect* GetViewRect() const { return m_pViewRect; }
  const qeContainerVector<qeCadSch*>& GetItems() const { return m_items; }
  const qeContainerVector<qeSchInst*>& GetInstances() const { return m_instances; }
  const qeContainerVector<qeSchShape*>& GetShapes() const { return m_shapes; }
  const qeContainerVector<qeSchReview*>& GetReviews() const { return m_reviews; }
  const qeContainerVector<qeSchLabel*>& GetLabels() const { return m_labels; }
  const qeContainerVector<qeSchSameNet*>& GetSameNets() const { return m_sameNets; }

  qeString name;

 private:
  void XClearViews();

  int32_t m_number = 0;
  qeSchInst* m_pOwnInstance = nullptr;
  qeRect* m_pFrame = nullptr;
  qeRect* m_pViewRect = nullptr;
  qeContainerVector<qeCadSch*> m_items;
  qeContainerVector<qeSchInst*> m_instances;
  qeContainerVector<qeSchShape*> m_shapes;
  qeContainerVector<qeSchReview*> m_reviews;
  qeContainerVector<qeSchLabel*> m_labels;
  qeContainerVector<qeSchSameNet*> m_sameNets;
};

class qeSchematic : public qeCadSch {
 public:
  // Design kind after construction and Reset.
  static constexpr int32_t DEFAULT_KIND = 0x60001;

  explicit qeSchematic(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHEMATIC, owner) {
    m_selection.SetSchematic(this);
  }
  ~qeSchematic() override;

  // The qeObjCad record, three texts, sheets, attribute-name index, kind.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  // Covers the sheets.
  void XUpdateBoundBox() override;
  void Scale(double factor) override;
  // Base fields, first text and clones of the sheets.
  qeSchematic* Clone() const override;

  // Stores the managers (all three or nothing), gives every instance with a
  // library id (not -1) the symbol of that id, and updates the rectangles.
  void SetManagers(qeMgrSchLib* library, qeMgrPart* parts, qeMgrNet* nets);
  // The property names of every instance and its pins, by type code.
  void RebuildAttributeIndex();
  qeSchSheet* FindSheet(int32_t number) const;
  qeString GetSheetName(int32_t number) const;
  // First on the sheet of the given number, then on all sheets; a hit on
  // another sheet stores its number.
  qeSchInst* FindInstance(int32_t& sheetNumber, const qeString& name,
                          const qeString& symbolName) const;
  qeSchSameNet* FindSameNet(int32_t& sheetNumber, const qeString& name) const;
  // The group of the first pin whose "refdes.pin" key is in the map.
  qeSchSameNet* FindSameNetByPinKeys(const qeTextMap& keys) const;
  // Sets "refdes.pin" to itself for every pin on the net.
  void CollectPinKeys(const qeString& netName, qeTextMap* keys) const;
  // Deletes a sheet of this schematic and renumbers the rest; what the
  // sheet held leaves the selection lists first. A sheet that is not one of
  // this schematic's is reported and left alone.
  void RemoveSheet(qeSchSheet* sheet);
  // Takes ownership; the sheet gets the next number.
  void AddSheet(qeSchSheet* sheet);

  int32_t GetDesignKind() const { return m_designKind; }
  void SetDesignKind(int32_t kind) { m_designKind = kind; }
  const qeContainerVector<qeSchSheet*>& GetSheets() const { return m_sheets; }
  const qePropertyNameMap& GetAttributeIndex() const { return m_attributeIndex; }
  qeMgrSchLib* GetLibraryManager() const { return m_pLibrary; }
  qeMgrPart* GetPartManager() const { return m_pParts; }
  qeMgrNet* GetNetManager() const { return m_pNets; }
  // The selection, highlight and other mode lists of this schematic.
  qeMgrObjCad& GetSelectionManager() { return m_selection; }
  const qeMgrObjCad& GetSelectionManager() const { return m_selection; }

  qeString texts[3];

 private:
  void XClearIndex();
  void XWriteIndex(qeArchive& archive) const;
  void XReadIndex(qeArchive& archive);
  void XReadBody(qeArchive& archive);

  int32_t m_designKind = DEFAULT_KIND;
  qeContainerVector<qeSchSheet*> m_sheets;
  qePropertyNameMap m_attributeIndex;
  qeMgrSchLib* m_pLibrary = nullptr;
  qeMgrPart* m_pParts = nullptr;
  qeMgrNet* m_pNets = nullptr;
  qeMgrObjCad m_selection;
};

}  // namespace qeLibrary
