// Builders of small schematics for the schematic model tests.
#pragma once

#include <initializer_list>
#include <string>

#include "foundation/qeArchive.h"
#include "geometry/qePolygon.h"
#include "model/qeMgrPart.h"
#include "model/qeSchLib.h"
#include "model/qeSchReview.h"
#include "model/qeSchematic.h"

namespace qeTest {

using namespace qeLibrary;

// An archive version that carries every field.
constexpr uint32_t kSchVersion = 20200101;

inline qeSchLabel* NewLabel(const char* name, const char* text, double x, double y,
                            bool visible = true) {
  auto* label = new qeSchLabel();
  label->name = name;
  label->SetLabelText(text);
  label->position = qePoint(x, y);
  label->visible = visible ? 1 : 0;
  return label;
}

inline qeSchPin* NewPin(const char* pinName, const char* netName, double x, double y) {
  auto* pin = new qeSchPin();
  pin->pinName = pinName;
  pin->netName = netName;
  pin->position = qePoint(x, y);
  pin->stroke = qeLine(x, y, x - 2, y);
  return pin;
}

inline qeSchNetSeg* NewSeg(double x1, double y1, double x2, double y2, const char* name = "") {
  auto* seg = new qeSchNetSeg();
  seg->start = qePoint(x1, y1);
  seg->end = qePoint(x2, y2);
  seg->width = 0.1;
  seg->style = 1;
  seg->name = name;
  seg->XUpdateBoundBox();
  return seg;
}

inline qeSchDot* NewDot(double x, double y) {
  auto* dot = new qeSchDot();
  dot->position = qePoint(x, y);
  dot->XUpdateBoundBox();
  return dot;
}

// A closed rectangle outline from (x1, y1) to (x2, y2), as a free shape.
inline qeSchShape* NewBox(double x1, double y1, double x2, double y2) {
  auto* shape = new qeSchShape();
  auto* outline = new qePolygon();
  outline->AddPoint(qePoint(x1, y1), true);
  outline->AddPoint(qePoint(x2, y1), true);
  outline->AddPoint(qePoint(x2, y2), true);
  outline->AddPoint(qePoint(x1, y2), true);
  outline->UpdateBounds();
  shape->SetOutline(outline);
  shape->value = 3;
  shape->XUpdateBoundBox();
  return shape;
}

// A two-pin resistor at (x, y) whose pins sit at x - 5 and x + 5.
inline qeSchInst* NewResistor(const char* refDes, double x, double y, const char* netA,
                              const char* netB, int32_t libraryId = 1) {
  auto* inst = new qeSchInst();
  inst->refDes = refDes;
  inst->partName = "RES_10K";
  inst->symbolName = "resistor";
  inst->extraText1 = "first";
  inst->extraText2 = "second";
  inst->position = qePoint(x, y);
  inst->angle = 90;
  inst->mirror = 1;
  inst->libraryId = libraryId;
  inst->scaleX = 1.5;
  inst->flagByte = 4;
  inst->GetAttributes().SetProperty("DESIGNATOR", refDes);
  inst->GetAttributes().SetProperty("Cell", "RES_10K");
  inst->GetAttributes().SetProperty("Tolerance", "1%");
  inst->AddLabel(NewLabel("DESIGNATOR", refDes, x, y + 3));
  inst->AddLabel(NewLabel("VALUE", "10k", x, y - 3));
  inst->AddLabel(NewLabel("Tolerance", "1%", x, y - 4, false));
  inst->AddPin(NewPin("1", netA, x - 5, y));
  inst->AddPin(NewPin("2", netB, x + 5, y));
  return inst;
}

// A group of one net whose wire runs from (x1, y) to (x2, y).
inline qeSchSameNet* NewWire(const char* name, double x1, double x2, double y) {
  auto* group = new qeSchSameNet();
  group->name = name;
  auto* net = new qeSchNet();
  net->name = name;
  net->AddMember(NewSeg(x1, y, x2, y, name));
  net->AddMember(NewDot(x2, y));
  net->AddMember(NewLabel("NET", name, (x1 + x2) / 2, y + 1));
  group->AddNet(net);
  return group;
}

inline qeSchLib* NewSymbol(int32_t id, const char* name) {
  auto* symbol = new qeSchLib();
  symbol->texts[0] = "lib";
  symbol->texts[1] = name;
  symbol->texts[2] = "1";
  symbol->libraryId = id;
  symbol->flagByte = 2;
  symbol->AddShape(NewBox(-4, -1, 4, 1));
  auto* pin = new qeSchPin();
  pin->pinName = "1";
  symbol->AddPin(pin);
  symbol->AddLabel(NewLabel("REF", "R?", 0, 2));
  return symbol;
}

// A sheet with two resistors joined by net "MID", a shape, a free label, a
// review comment, a frame and an own instance.
inline qeSchSheet* NewSheet(const char* name, double dx) {
  auto* sheet = new qeSchSheet();
  sheet->name = name;
  std::string a = std::string(name) + "_R1", b = std::string(name) + "_R2";
  sheet->AddItem(NewResistor(a.c_str(), dx + 0, 0, "IN", "MID"));
  sheet->AddItem(NewResistor(b.c_str(), dx + 20, 0, "MID", "OUT"));
  sheet->AddItem(NewWire("MID", dx + 5, dx + 15, 0));
  sheet->AddItem(NewWire("IN", dx - 15, dx - 5, 0));
  sheet->AddItem(NewBox(dx - 30, -30, dx + 30, 30));
  sheet->AddItem(NewLabel("TITLE", name, dx, 25));
  auto* review = new qeSchReview();
  review->SetSubject("check R2");
  review->SetComment(name);
  review->flagState = qeGfxReview::FLAG_COMPLETE;
  review->AddShape(NewBox(dx, 0, dx + 1, 1));
  review->SetBoundBox(qeRect(dx, 0, dx + 1, 1));
  sheet->AddItem(review);
  sheet->SetFrameRect(qeRect(dx - 40, -40, dx + 40, 40));
  auto* own = new qeSchInst();
  own->refDes = "FRAME";
  sheet->SetOwnInstance(own);
  sheet->GetAttributes().SetProperty("Sheet", name);
  sheet->BuildTypedLists();
  sheet->LinkPinsToNets();
  return sheet;
}

inline qeSchematic* NewSchematic(int sheets) {
  auto* sch = new qeSchematic();
  sch->texts[0] = "design";
  sch->texts[1] = "source";
  sch->texts[2] = "third";
  sch->SetDesignKind(0x60003);
  for (int i = 0; i < sheets; ++i) {
    std::string name = "S" + std::to_string(i + 1);
    sch->AddSheet(NewSheet(name.c_str(), 100.0 * i));
  }
  sch->RebuildAttributeIndex();
  return sch;
}

// The bytes of one object's typed record at the version.
inline std::string SchBytes(const qeCadSch& object, uint32_t version = kSchVersion) {
  qeArchiveString ar;
  ar.SetVersion(version);
  WriteSchObject(ar, object);
  return std::string(ar.GetData(), static_cast<size_t>(ar.GetLength()));
}

// An archive that reads the bytes at the version.
inline void LoadBytes(qeArchiveString& ar, const std::string& bytes, uint32_t version = kSchVersion) {
  ar.Load(bytes.data(), static_cast<int32_t>(bytes.size()));
  ar.SetVersion(version);
}

// Coordinates as an archive of its version holds them: 4-byte floats
// before QE_VERSION_DOUBLES.
inline void WriteCoords(qeArchive& ar, std::initializer_list<double> values) {
  for (double v : values) {
    if (ar.GetVersion() < QE_VERSION_DOUBLES)
      ar << static_cast<float>(v);
    else
      ar << v;
  }
}

// An empty object base record in the layout of the archive's version.
inline void WriteEmptyBase(qeArchive& ar) {
  if (ar.GetVersion() >= QE_VERSION_CURRENT_BASE) {
    ar << uint32_t{0};
    WriteCoords(ar, {0, 0, 0, 0});
    ar << int32_t{0} << int32_t{0};
  } else {
    ar << int32_t{0} << int32_t{0} << uint32_t{0};
    WriteCoords(ar, {0, 0, 0, 0});
    ar << uint32_t{0};
  }
}

inline std::string Bytes(const qeArchiveString& ar) {
  return std::string(ar.GetData(), static_cast<size_t>(ar.GetLength()));
}

// Reads one record of T from the bytes; null when nothing was read.
template <class T>
T* ReadSch(const std::string& bytes, uint32_t version = kSchVersion, bool* failed = nullptr) {
  qeArchiveString ar;
  LoadBytes(ar, bytes, version);
  T* object = nullptr;
  qeReadSchChild(ar, object);
  if (failed != nullptr) *failed = ar.HasFailed();
  return object;
}

}  // namespace qeTest
