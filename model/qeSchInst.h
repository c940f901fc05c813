// A placed symbol on a schematic sheet (qeSchInst) and its pins (qeSchPin),
// with the attribute masking that share packages apply before they save.
#pragma once

#include <cstdint>

#include "foundation/qeContainerMap.h"
#include "foundation/qeContainerVector.h"
#include "geometry/qeLine.h"
#include "model/qeSchGfx.h"

namespace qeLibrary {

class qeSchLib;
class qeSchNet;
class qeTransform;

// What masking replaced, so that it can be put back: the instance's texts,
// its design properties and, in label order, the texts of its labels (a
// label need not be backed by a property of its own name).
struct stEncryptAttr_schinst {
  qeString refDes;
  qeString partName;
  qeString symbolName;
  qeTextMap attributes;
  qeContainerVector<qeString> labelTexts;
};

// Share-package option bytes.
enum : int {
  QE_MASK_ON = 0,
  QE_MASK_SELECTIVE = 1,
  QE_MASK_REFDES = 2,
  QE_MASK_PART = 3,
  QE_MASK_GEOMETRY = 4,
  QE_MASK_SYMBOL = 5,
  QE_MASK_ATTRIBUTES = 6,
  QE_MASK_OPTION_COUNT = 7,
};

class qeSchPin : public qeCadSch {
 public:
  explicit qeSchPin(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHPIN, owner) {}
  ~qeSchPin() override;

  // The qeObjCad record, four texts, stroke, position, labels.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  void Reset() override;
  // The pin's net is highlighted.
  bool IsOwnerHighlighted() const override;
  // The stroke's rectangle, covering the visible labels.
  void XUpdateBoundBox() override;
  void Scale(double factor) override;
  // Base fields, the first three texts, stroke and position.
  qeSchPin* Clone() const override;
  // The pin's net is selected.
  bool IsNetSelected() const;

  qeString GetName() const { return pinName; }
  qeString GetNetName() const { return netName; }
  qePoint GetPosition() const { return position; }
  qeSchNet* GetNet() const { return m_pNet; }
  void SetNet(qeSchNet* net) { m_pNet = net; }
  const qeContainerVector<qeSchLabel*>& GetLabels() const { return m_labels; }
  // Takes ownership; the label's owner becomes the pin.
  void AddLabel(qeSchLabel* label);

  qeString firstText;
  qeString pinName;
  qeString thirdText;
  qeString netName;
  qeLine stroke;
  qePoint position;

 private:
  qeContainerVector<qeSchLabel*> m_labels;
  qeSchNet* m_pNet = nullptr;
};

class qeSchInst : public qeCadSch {
 public:
  explicit qeSchInst(qeObjCad* owner = nullptr) : qeCadSch(QE_TYPE_SCHINST, owner) {}
  ~qeSchInst() override;

  // The record with its version gates (scale, library id, end at version 0).
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Angle, mirror and the second extra text keep their values.
  void Reset() override;
  // An instance of exactly one pin is highlighted with that pin's net.
  bool IsOwnerHighlighted() const override;
  // The symbol's rectangle placed (also the body rectangle), covering pins
  // and visible labels; all zero without symbol or placement.
  void XUpdateBoundBox() override;
  void Scale(double factor) override;
  // Base fields, flag byte, symbol and position.
  qeSchInst* Clone() const override;

  // Composes translation, rotation and scale (with the mirror) onto the
  // transform; false without symbol or when not on a sheet of a schematic.
  bool BuildPlacementTransform(qeTransform& transform) const;
  qeSchPin* FindPin(const qeString& name) const;
  // The text of the first label named "VALUE" (any case).
  qeString GetValue() const;
  // A net-name label's text, else the only pin's net name; false and the
  // text untouched otherwise.
  bool GetNetNameProperty(qeString& text) const;

  // Replaces the chosen texts by `text` (options: QE_MASK_OPTION_COUNT
  // bytes) after saving everything it changes into the record.
  void EncryptAttributes(const qeString& text, const uint8_t* options,
                         stEncryptAttr_schinst* record);
  // Gives back everything EncryptAttributes saved in the record.
  void RestoreAttributes(const stEncryptAttr_schinst* record);

  qeString GetRefDes() const { return refDes; }
  qeString GetPartName() const { return partName; }
  qeString GetSymbolName() const { return symbolName; }
  qeString GetExtraText1() const { return extraText1; }
  qeString GetExtraText2() const { return extraText2; }
  qePoint GetPosition() const { return position; }
  qeSchLib* GetSymbol() const { return m_pSymbol; }
  void SetSymbol(qeSchLib* symbol) { m_pSymbol = symbol; }
  const qeRect& GetBodyRect() const { return m_bodyRect; }
  const qeContainerVector<qeSchLabel*>& GetLabels() const { return m_labels; }
  const qeContainerVector<qeSchPin*>& GetPins() const { return m_pins; }
  // Take ownership; the owner becomes the instance.
  void AddLabel(qeSchLabel* label);
  void AddPin(qeSchPin* pin);

  uint8_t flagByte = 0;
  qePoint position;
  double angle = 0;
  // 0 none, 1 x negated, 2 y negated, 3 both.
  int32_t mirror = 0;
  qeString extraText1;
  qeString partName;
  qeString symbolName;
  qeString refDes;
  qeString extraText2;
  // 0 a part; 1 a symbol that is not a part (never picked).
  int32_t symbolKind = 0;
  int32_t libraryId = -1;
  double scaleX = 1.0;
  double scaleY = 1.0;

 private:
  void XMaskSelective(const qeString& text, const uint8_t* options,
                      const stEncryptAttr_schinst& saved);
  void XMaskEverything(const qeString& text, const stEncryptAttr_schinst& saved);
  // Empties the property map, keeping the program's own attributes.
  void XClearProperties();

  qeSchLib* m_pSymbol = nullptr;
  qeContainerVector<qeSchLabel*> m_labels;
  qeContainerVector<qeSchPin*> m_pins;
  qeRect m_bodyRect;
};

}  // namespace qeLibrary
