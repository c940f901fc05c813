/*
 * Implements schematic pins and symbol instances: archiving, ownership of labels and pins,
 * placement of the symbol, bound boxes, name lookups, and masking of an instance's texts. An
 * instance owns its pins and labels and each pin owns its labels, while the symbol and the net are
 * only pointed to. Placement works only when the instance has a symbol and its owner chain leads
 * through a sheet to a schematic. For masking, EncryptAttributes first saves the texts in a
 * record, then calls one of two maskers; RestoreAttributes later puts them back from that record.
 */
#include "model/qeSchInst.h"

#include "foundation/qeArchive.h"
#include "geometry/qeGfxLine.h"
#include "geometry/qeTransform.h"
#include "model/qeSchChildren.h"
#include "model/qeSchLib.h"
#include "model/qeSchNet.h"

namespace qeLibrary {

namespace {

void ScaleXY(qePoint& p, double factor) {
  p.x *= factor;
  p.y *= factor;
}

// Works on a copy, so names can be compared without regard to case while the stored name keeps its
// spelling.
qeString Upper(const qeString& text) {
  qeString copy(text);
  copy.MakeUpper();
  return copy;
}

}  // namespace

// ---------------------------------------------------------------- pins

qeSchPin::~qeSchPin() { qeDeleteAll(m_labels); }

// The net pointer is not archived, only netName; the link to the net has to be made again after
// reading.
void qeSchPin::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  archive.WriteString(firstText).WriteString(pinName).WriteString(thirdText).WriteString(netName);
  archive.WritePoint(stroke.start);
  archive.WritePoint(stroke.end);
  archive.WritePoint(position);
  qeWriteSchVector(archive, m_labels);
}

void qeSchPin::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  archive.ReadString(firstText).ReadString(pinName).ReadString(thirdText).ReadString(netName);
  archive.ReadPoint(stroke.start);
  archive.ReadPoint(stroke.end);
  archive.ReadPoint(position);
  qeReadSchVector(archive, m_labels, this);
}

void qeSchPin::Reset() {
  qeObjCad::Reset();
  SetTypeCode(QE_TYPE_SCHPIN);
  firstText.Empty();
  pinName.Empty();
  thirdText.Empty();
  netName.Empty();
  stroke.Set(0, 0, 0, 0);
  position.x = position.y = 0;
  qeDeleteAll(m_labels);
  // The net is not the pin's to delete, so the pointer is only dropped. The labels above are owned
  // and are deleted.
  m_pNet = nullptr;
}

bool qeSchPin::IsOwnerHighlighted() const {
  // The flag is read from the net, so all pins of one net answer alike; a pin without a net
  // answers false.
  return m_pNet != nullptr && (m_pNet->GetFlags() & FLAG_HIGHLIGHTED) != 0;
}

bool qeSchPin::IsNetSelected() const {
  return m_pNet != nullptr && (m_pNet->GetFlags() & FLAG_SELECTED) != 0;
}

void qeSchPin::XUpdateBoundBox() {
  qeGfxLine line;
  line.start = stroke.start;
  line.end = stroke.end;
  // The box starts from the stroke and grows by the visible labels, whose own boxes are refreshed
  // on the way. The position does not count.
  qeRect box = line.GetRect();
  qeSchMergeVisibleBounds(m_labels, box);
  SetBoundBox(box);
}

void qeSchPin::Scale(double factor) {
  ScaleXY(stroke.start, factor);
  ScaleXY(stroke.end, factor);
  ScaleXY(position, factor);
  qeSchScaleAll(m_labels, factor);
  // Comes last because the box is built from the stroke and labels scaled above.
  XUpdateBoundBox();
}

// The labels stay with the source, so no label ends up with two owners.
qeSchPin* qeSchPin::Clone() const {
  auto* copy = new qeSchPin();
  copy->XCopySch(*this, false);
  copy->firstText = firstText;
  copy->pinName = pinName;
  copy->thirdText = thirdText;
  copy->stroke = stroke;
  copy->position = position;
  return copy;
}

void qeSchPin::AddLabel(qeSchLabel* label) { qeSchAdopt(m_labels, label, this); }

// ---------------------------------------------------------------- instances

qeSchInst::~qeSchInst() {
  qeDeleteAll(m_labels);
  // Each pin deletes its own labels in turn.
  qeDeleteAll(m_pins);
}

void qeSchInst::Write(qeArchive& archive) const {
  qeObjCad::Write(archive);
  const uint32_t version = archive.GetVersion();
  // Read repeats these version tests in the same order. A test changed on one side only would
  // shift every field that follows.
  if (version > QE_VERSION_SCH_SCALE_AFTER) archive << scaleX << scaleY;
  if (version > QE_VERSION_SCH_LIBID_AFTER) archive << libraryId;
  // In version 0 the two tests above fail as well, so the record consists of the qeObjCad part
  // alone.
  if (version == 0) return;
  archive << flagByte;
  archive.WritePoint(position);
  archive << angle << mirror;
  archive.WriteString(extraText1).WriteString(partName).WriteString(symbolName);
  archive.WriteString(refDes).WriteString(extraText2);
  qeWriteSchVector(archive, m_labels);
  qeWriteSchVector(archive, m_pins);
  archive << symbolKind;
  archive.WritePoint(m_bodyRect);
}

void qeSchInst::Read(qeArchive& archive) {
  qeObjCad::Read(archive);
  const uint32_t version = archive.GetVersion();
  // For archives without these fields, the scales and the library id keep the values they had
  // before reading.
  if (version > QE_VERSION_SCH_SCALE_AFTER) {
    double scale[2] = {1.0, 1.0};
    archive.ReadCoordinates(scale, 2);
    scaleX = scale[0];
    scaleY = scale[1];
  }
  if (version > QE_VERSION_SCH_LIBID_AFTER) archive >> libraryId;
  if (version == 0) return;
  archive >> flagByte;
  archive.ReadPoint(position);
  archive.ReadCoordinates(&angle, 1);
  archive >> mirror;
  archive.ReadString(extraText1).ReadString(partName).ReadString(symbolName);
  archive.ReadString(refDes).ReadString(extraText2);
  qeReadSchVector(archive, m_labels, this);
  qeReadSchVector(archive, m_pins, this);
  archive >> symbolKind;
  archive.ReadPoint(m_bodyRect);
}

void qeSchInst::Reset() {
  qeObjCad::Reset();
  SetTypeCode(QE_TYPE_SCHINST);
  symbolKind = 0;
  flagByte = 0;
  m_pSymbol = nullptr;
  position.x = position.y = 0;
  extraText1.Empty();
  partName.Empty();
  symbolName.Empty();
  refDes.Empty();
  // These are factors, so the neutral value is 1; with 0 the placed symbol would shrink to a
  // point.
  scaleX = scaleY = 1.0;
  qeDeleteAll(m_labels);
  qeDeleteAll(m_pins);
  libraryId = -1;
}

bool qeSchInst::IsOwnerHighlighted() const {
  // Only an instance with exactly one pin takes over the highlight of that pin's net. With several
  // pins the nets may differ, so the answer is false.
  return m_pins.GetCount() == 1 && m_pins.GetAt(0) != nullptr &&
         m_pins.GetAt(0)->IsOwnerHighlighted();
}

// Fails without touching the transform when there is no symbol, or when the owner's owner is not a
// schematic.
bool qeSchInst::BuildPlacementTransform(qeTransform& transform) const {
  const auto* sheet = dynamic_cast<const qeObjCad*>(GetOwner());
  if (m_pSymbol == nullptr || sheet == nullptr) return false;
  const auto* design = dynamic_cast<const qeObjCad*>(sheet->GetOwner());
  if (design == nullptr || design->GetTypeCode() != QE_TYPE_SCHEMATIC) return false;
  double sx = scaleX, sy = scaleY;
  // Mirror 1 turns x, 2 turns y and 3 both; other values turn neither. With scales (2, 3) and
  // mirror 3 the result is (-2, -3).
  if (mirror == 1 || mirror == 3) sx = -sx;
  if (mirror == 2 || mirror == 3) sy = -sy;
  // The order of these calls matters: rotation and unequal scales do not give the same placement
  // when swapped.
  transform.Translate(position.x, position.y);
  transform.Rotate(angle);
  transform.Scale(sx, sy);
  return true;
}

void qeSchInst::XUpdateBoundBox() {
  // Cleared first, so an instance that cannot be placed ends up with the default box, not an
  // outdated one. The body rectangle keeps its last value in that case.
  SetBoundBox(qeRect());
  qeTransform placement;
  if (m_pSymbol == nullptr || !BuildPlacementTransform(placement)) return;
  // The symbol's box is used as it stands and is not refreshed here, so it must be current before
  // this call.
  qeRect box = placement.GetTransformedRect(m_pSymbol->GetBoundBox());
  // Taken before pins and labels are merged, because qeSchFilter::MatchInstance needs the body
  // alone.
  m_bodyRect = box;
  qeSchMergeBounds(m_pins, box);
  qeSchMergeVisibleBounds(m_labels, box);
  SetBoundBox(box);
}

void qeSchInst::Scale(double factor) {
  // The scales of the placement stay, so the body's size in the new box follows from the symbol's
  // box as it is at this call.
  ScaleXY(position, factor);
  qeSchScaleAll(m_labels, factor);
  qeSchScaleAll(m_pins, factor);
  XUpdateBoundBox();
}

qeSchInst* qeSchInst::Clone() const {
  auto* copy = new qeSchInst();
  copy->XCopySch(*this, false);
  copy->flagByte = flagByte;
  // Both instances point to the same symbol, which works because the destructor does not delete
  // it.
  copy->m_pSymbol = m_pSymbol;
  copy->position = position;
  return copy;
}

void qeSchInst::AddLabel(qeSchLabel* label) { qeSchAdopt(m_labels, label, this); }

void qeSchInst::AddPin(qeSchPin* pin) { qeSchAdopt(m_pins, pin, this); }

qeSchPin* qeSchInst::FindPin(const qeString& name) const {
  for (int32_t i = 0; i < m_pins.GetCount(); ++i) {
    qeSchPin* pin = m_pins.GetAt(i);
    // When several pins carry the name, the first one in the list wins.
    if (pin != nullptr && pin->pinName == name) return pin;
  }
  return nullptr;
}

qeString qeSchInst::GetValue() const {
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    const qeSchLabel* label = m_labels.GetAt(i);
    // Hidden labels count too. The first label of this name decides, even when its text is empty.
    if (label != nullptr && Upper(label->name) == "VALUE") return label->GetLabelText();
  }
  return qeString("");
}

// A label with one of the three names goes before the pin. The pin's net name serves only when the
// instance has exactly one pin, and may be empty although the answer is true. On false the text is
// left as it was.
bool qeSchInst::GetNetNameProperty(qeString& text) const {
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    const qeSchLabel* label = m_labels.GetAt(i);
    if (label == nullptr) continue;
    const qeString name = Upper(label->name);
    if (name == "NETNAME" || name == "NET NAME" || name == "NET_NAME") {
      text = label->GetLabelText();
      return true;
    }
  }
  if (m_pins.GetCount() == 1 && m_pins.GetAt(0) != nullptr) {
    text = m_pins.GetAt(0)->netName;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- masking

void qeSchInst::XClearProperties() {
  // Copies the attributes into a fresh object and assigns it back, which drops the properties and
  // keeps the attributes. The callers then fill in the properties from a saved record.
  qeCadAttr kept;
  for (auto it = GetAttributes().GetAttributeIterator(); it.GetNode() != nullptr; it++)
    kept.SetAttribute(it.GetNode()->key, it.GetNode()->value);
  GetAttributes() = kept;
}

void qeSchInst::EncryptAttributes(const qeString& text, const uint8_t* options,
                                  stEncryptAttr_schinst* record) {
  // Without a record nothing is masked, since the texts could not be put back.
  if (record == nullptr || options == nullptr) return;
  // Saving must come before masking. A second call with the same record, before RestoreAttributes,
  // would replace the saved originals with masked texts.
  record->refDes = refDes;
  record->partName = partName;
  record->symbolName = symbolName;
  record->attributes = GetAttributes().GetProperties();
  record->labelTexts.RemoveAll();
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    const qeSchLabel* label = m_labels.GetAt(i);
    // A null label still gets an entry, so the saved texts line up with the label list by index.
    record->labelTexts.Add(label != nullptr ? label->GetLabelText() : qeString(""));
  }
  if (options[QE_MASK_SELECTIVE] != 0)
    XMaskSelective(text, options, *record);
  else
    XMaskEverything(text, *record);
}

void qeSchInst::XMaskSelective(const qeString& text, const uint8_t* options,
                               const stEncryptAttr_schinst& saved) {
  const bool maskRefDes = options[QE_MASK_REFDES] != 0;
  const bool maskPart = options[QE_MASK_PART] != 0;
  // An instance without a reference designator does not gain one through masking.
  if (maskRefDes && !refDes.IsEmpty()) refDes = text;
  if (options[QE_MASK_SYMBOL] != 0) symbolName = text;
  if (maskPart) partName = text;

  // Whether a property or label of this name is kept as it is.
  auto keeps = [&](const qeString& name) {
    const qeString upper = Upper(name);
    // These two names repeat refDes and partName, so they follow those options. With attributes
    // masked but not the designator, a label "Designator" keeps its "U1" while a label "Tolerance"
    // gets the mask text.
    return (upper == "DESIGNATOR" && !maskRefDes) || (upper == "CELL" && !maskPart);
  };
  if (options[QE_MASK_ATTRIBUTES] != 0) {
    for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
      qeSchLabel* label = m_labels.GetAt(i);
      if (label != nullptr && !keeps(label->name)) label->SetLabelText(text);
    }
    XClearProperties();
    // Walks the saved copy because the live properties have just been cleared. Every key comes
    // back; only the values differ.
    for (auto it = saved.attributes.GetIterator(); it.GetNode() != nullptr; it++) {
      const qeString& key = it.GetNode()->key;
      GetAttributes().SetProperty(key, keeps(key) ? it.GetNode()->value : text);
    }
    // The pass above has already dealt with the designator and cell names, so the narrower pass
    // below is not needed.
    return;
  }
  if (!maskRefDes && !maskPart) return;
  // The designator is masked when the instance had one, whatever the
  // masking above has made of it: the label must not show what the
  // reference designator no longer does.
  const bool designator = maskRefDes && !saved.refDes.IsEmpty();
  // Attributes as a whole stay here; only labels and properties that repeat a masked field are
  // changed.
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    qeSchLabel* label = m_labels.GetAt(i);
    if (label == nullptr) continue;
    const qeString name = Upper(label->name);
    if ((name == "DESIGNATOR" && designator) || (name == "CELL" && maskPart))
      label->SetLabelText(text);
  }
  // Iterating over the saved properties keeps the walk apart from the map that SetProperty
  // changes.
  for (auto it = saved.attributes.GetIterator(); it.GetNode() != nullptr; it++) {
    const qeString name = Upper(it.GetNode()->key);
    if ((name == "DESIGNATOR" && designator) || (name == "CELL" && maskPart))
      GetAttributes().SetProperty(it.GetNode()->key, text);
  }
}

// What a visible label shows stays readable. With a visible label "Designator", that property and
// refDes both keep "U1"; with a hidden label "Cell", the label, the property and partName all
// become the mask text.
void qeSchInst::XMaskEverything(const qeString& text, const stEncryptAttr_schinst& saved) {
  symbolName = text;
  qeContainerMap<qeString, bool> shown;
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    qeSchLabel* label = m_labels.GetAt(i);
    if (label == nullptr) continue;
    if (label->IsVisible())
      shown.SetAt(qeString(static_cast<const char*>(label->name)), true);
    else
      label->SetLabelText(text);
  }
  XClearProperties();
  for (auto it = saved.attributes.GetIterator(); it.GetNode() != nullptr; it++) {
    const qeString& key = it.GetNode()->key;
    // A property named like a visible label keeps its value, and skipping the rest also leaves
    // refDes and partName alone for it.
    if (shown.Contains(key)) {
      GetAttributes().SetProperty(key, it.GetNode()->value);
      continue;
    }
    GetAttributes().SetProperty(key, text);
    const qeString name = Upper(key);
    // These fields change together with the property that repeats them, so the two do not
    // disagree.
    if (name == "DESIGNATOR" && !refDes.IsEmpty()) refDes = text;
    if (name == "CELL") partName = text;
  }
}

void qeSchInst::RestoreAttributes(const stEncryptAttr_schinst* record) {
  if (record == nullptr) return;
  refDes = record->refDes;
  symbolName = record->symbolName;
  partName = record->partName;
  // Clearing first removes properties set since the record was made; only the saved ones return.
  XClearProperties();
  for (auto it = record->attributes.GetIterator(); it.GetNode() != nullptr; it++)
    GetAttributes().SetProperty(it.GetNode()->key, it.GetNode()->value);
  // Labels get their own saved texts back; a record that holds none for
  // these labels falls back to the property of the label's name.
  const bool ownTexts = record->labelTexts.GetCount() == m_labels.GetCount();
  // Texts are paired with labels by index, which holds only while the list is as it was at saving.
  // Equal counts are the test for that: with 3 saved texts and 4 labels, each label is looked up
  // by name instead.
  for (int32_t i = 0; i < m_labels.GetCount(); ++i) {
    qeSchLabel* label = m_labels.GetAt(i);
    if (label == nullptr) continue;
    if (ownTexts)
      label->SetLabelText(record->labelTexts.GetAt(i));
    else
      label->SetLabelText(record->attributes.Lookup(qeString(static_cast<const char*>(label->name))));
  }
}

}  // namespace qeLibrary
