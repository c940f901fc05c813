// qeInstComp, a component placed on the board (or inside a library
// component): its pins, labels and dimensions, its texts, its link to the
// design's part and the moves, rotations and flips that carry everything it
// holds. qeInstCompGDS is the placed structure reference of a GDSII stream
// with its array repetition.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeSlotPool.h"
#include "foundation/qeString.h"
#include "model/qeCadAttr.h"
#include "model/qePcbGfx.h"
#include "model/qePcbInst.h"

namespace qeLibrary {

class qeCadPart;
class qeInstPin;
class qeLibComp;
class qePolygon;

// What ReplaceTexts saves and RestoreTexts puts back.
struct stCompTexts {
  qeString refDes;
  qeString geometryName;
  qeString partName;
  qeString value;
  qeTextMap properties;
};

class qeInstComp : public qePcbInst {
 public:
  QE_SLOT_POOLED(qeInstComp)

  explicit qeInstComp(qeObjCad* owner = nullptr) : qeInstComp(owner, QE_TYPE_INSTCOMP) {}
  ~qeInstComp() override;

  // The instance record, then the component fields and the lists of pins,
  // labels and dimensions.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Deletes pins, labels and dimensions; clears part, texts and numbers;
  // scale 1.
  void Reset() override;
  // The placement box merged with the boxes of the labels and dimensions.
  void XUpdateBoundBox() override;
  // Without layer id: 4094 when mirrored, 1 otherwise.
  int32_t GetLayer() const override;
  // Resolves the library component, the pins, labels and dimensions and the
  // design part through the board.
  void Link(qeCadPcb* board) override;
  // Link's first half: touches only this component and what it owns, so
  // components may link side by side on several threads. True when a pin,
  // label or dimension carries a mark that RemarkChildren must put back.
  bool LinkAlone(qeCadPcb* board);
  // Link's second half: the marked pins, dimensions and labels go back into
  // the board's lists.
  void RemarkChildren(qeCadPcb* board);
  bool IsHole() const override { return false; }
  // Its own angle, its pins' and its labels' rotations.
  void NormalizeAngle() override;
  qeInstComp* Clone() const override;

  const qeContainerVector<qeInstPin*>& GetPins() const { return m_pins; }
  const qeContainerVector<qePcbGfx*>& GetLabels() const { return m_labels; }
  const qeContainerVector<qePcbGfx*>& GetDimensions() const { return m_dimensions; }
  // Takes the child over; its owner becomes this component and its box
  // joins the component's (pins) or is merged by XUpdateBoundBox.
  void AddPin(qeInstPin* pin);
  void AddLabel(qePcbGfx* label);
  void AddDimension(qePcbGfx* dimension);

  qeCadPart* GetPart() const { return m_part; }
  void SetPart(qeCadPart* part) { m_part = part; }
  int32_t GetExtraValue() const { return m_extraValue; }
  void SetExtraValue(int32_t value) { m_extraValue = value; }
  const qeString& GetValue() const { return m_value; }
  void SetValue(const qeString& value) { m_value = value; }
  qeString GetSourcePartName() const { return m_sourcePartName; }
  void SetSourcePartName(const qeString& name) { m_sourcePartName = name; }
  const qeString& GetPartName() const { return m_partName; }
  void SetPartName(const qeString& name) { m_partName = name; }
  const qeString& GetRefDes() const { return m_refDes; }
  void SetRefDes(const qeString& refDes) { m_refDes = refDes; }
  double GetExtraNumber() const { return m_extraNumber; }
  void SetExtraNumber(double value) { m_extraNumber = value; }
  // The component's height above the board, in the design's unit; 0 when
  // the design gives none. It is the record's extra number: the one double
  // every component record carries that nothing else uses, so documents
  // keep their layout and older ones read as having no height.
  double GetHeight() const { return m_extraNumber; }
  void SetHeight(double height) { m_extraNumber = height; }
  double GetScale() const { return m_scale; }
  void SetScale(double scale) { m_scale = scale; }
  bool IsPlaced() const { return m_placed; }
  void SetPlaced(bool placed) { m_placed = placed; }
  bool IsEdited() const { return m_edited; }
  void SetEdited(bool edited) { m_edited = edited; }

  // The first pin of that number (or alternate name); null when none.
  qeInstPin* FindPin(const qeString& number) const;
  qeInstPin* FindPinByAlternateName(const qeString& name) const;
  // The library item when it is a library component, else null.
  qeLibComp* GetLibComp() const;

  // Moves by (dx, dy), rotates by dAngle about (refX, refY) and, with flip,
  // turns the component to the other side, carrying pins, labels and
  // dimensions. A fixed component does not move. `board` (may be null)
  // decides the flip rule by its design kind and takes the new box.
  void MoveRotateFlip(bool flip, qeCadPcb* board, bool moveRouting, double refX, double refY,
                      double dx, double dy, double dAngle);
  // Keeps the routing at the pins visible after a move M: a guide from each
  // pin's old position to its new one for every segment of the pin's net
  // that ends there on a layer the pin has a pad on; guides of the net
  // already ending there follow the pin.
  void AddRoutingGuides(const qeTransform& m, qeCadPcb* board);
  // The outline of the footprint's first place-outline shape; null when the
  // item is not a library component or has none.
  qePolygon* GetPlaceOutline() const;
  // Places the component at (x, y) with the angle and side given.
  void MoveTo(double x, double y, double angle, bool mirror, qeCadPcb* board);

  // Saves the texts into `saved`, then replaces them by `text` as the seven
  // option bytes ask (see the body). Nothing without a record.
  void ReplaceTexts(const qeString& text, const uint8_t options[7], stCompTexts* saved);
  // Puts the saved texts back. Nothing without a record.
  void RestoreTexts(const stCompTexts* saved);

  // Merges into `rect` the extent of everything the component puts on the
  // layer, in its owner's coordinates; true when anything was found.
  bool GetLayerExtent(int32_t layerId, qeRect& rect) const;

  // Deep copy of another component (the edited flag stays).
  void CopyFrom(const qeInstComp& other);

 protected:
  qeInstComp(qeObjCad* owner, uint32_t typeCode) : qePcbInst(owner, typeCode) {}
  // Moves the pins, labels and dimensions of `other` into this component.
  void XTakeChildren(qeInstComp& other);

 private:
  void XDeleteChildren();
  void XReadComponentPart(qeArchive& archive);
  void XMoveLabels(const qeTransform& m, bool flip, bool k, double dAngle, const qeCadPcb* board);

  qeCadPart* m_part = nullptr;
  int32_t m_extraValue = 0;
  qeString m_value;
  qeString m_sourcePartName;
  qeString m_partName;
  qeString m_refDes;
  double m_extraNumber = 0;
  double m_scale = 1.0;
  bool m_placed = true;
  bool m_edited = false;
  qeContainerVector<qeInstPin*> m_pins;
  qeContainerVector<qePcbGfx*> m_labels;
  qeContainerVector<qePcbGfx*> m_dimensions;
};

// A placed GDSII structure reference, repeated in columns and rows.
//
// Typed records know no code of its own, so it is stored as a plain
// component record that carries its array in the program's own attribute
// "GDS Array" ("columns rows column-pitch row-pitch"). Any reader reads the
// record as a component; qeReviveGdsComponents turns such components back
// into GDS components after a list of children has been read.
class qeInstCompGDS : public qeInstComp {
 public:
  static constexpr const char* ARRAY_ATTRIBUTE = "GDS Array";

  explicit qeInstCompGDS(qeObjCad* owner = nullptr);

  // The component record with the array attribute kept up to date.
  void Read(qeArchive& archive) override;
  // The component reset, one column and one row, no pitch.
  void Reset() override;
  // The component box widened over the array's columns and rows.
  void XUpdateBoundBox() override;
  // Finds its structure in the board's library again, by name; nothing of a
  // placed part (pins, labels, the design's part) belongs to a reference.
  void Link(qeCadPcb* board) override;
  void NormalizeAngle() override {}
  qeInstCompGDS* Clone() const override;

  int32_t GetColumns() const { return m_columns; }
  int32_t GetRows() const { return m_rows; }
  double GetColumnPitch() const { return m_columnPitch; }
  double GetRowPitch() const { return m_rowPitch; }
  void SetArray(int32_t columns, int32_t rows, double columnPitch, double rowPitch);

  // A GDS component that takes over everything of `plain`, with the array
  // its attribute holds; null when it holds none. `plain` is left empty.
  static qeInstCompGDS* FromComponent(qeInstComp& plain);

 private:
  void XWriteAttribute();
  bool XParseAttribute();

  int32_t m_columns = 1;
  int32_t m_rows = 1;
  double m_columnPitch = 0;
  double m_rowPitch = 0;
};

// Replaces every plain component of the list that carries a GDS array by a
// GDS component with the same content (the plain one is deleted).
void qeReviveGdsComponents(qeContainerVector<qeCadPcb*>& children);
// Whether qeReviveGdsComponents replaces this object: a plain component
// carrying a GDS array.
bool qeIsStoredGdsComponent(qeCadPcb* object);
// qeReviveGdsComponents over the listed indices only (ascending), those a
// reader found with qeIsStoredGdsComponent as it read each child: a board's
// children are not walked again, long out of the cache, to find none.
void qeReviveGdsComponents(qeContainerVector<qeCadPcb*>& children, const std::vector<int32_t>& stored);

}  // namespace qeLibrary
