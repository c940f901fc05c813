// The properties pane of the main frame: the sheet of the one object
// selected in the active design view (groups of named rows: type, names,
// layer, sizes, coordinates, attributes and related objects), or a count
// of the selected objects by kind when there are several. A few rows of
// board labels and review dimensions can be edited in place.
//
// The pane only shows: the frame, the view and the browser decide what is
// selected and call it. It keeps no copy of any object; every call rebuilds
// the list from the model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/qeContainerLinear.h"
#include "foundation/qeFormatNumber.h"
#include "platform/ui/panes.h"
#include "platform/ui/proplist.h"

namespace qeLibrary {

class qeCadNet;
class qeGbrLine;
class qeGbrPolygon;
class qeGbrShape;
class qeInstComp;
class qeInstPin;
class qeInstVia;
class qeLibBoard;
class qeNetFill;
class qeNetSeg;
class qeObjCad;
class qePCBView;
class qePcbDim;
class qePcbLabel;
class qeSchInst;
class qeSchLabel;
class qeSchNet;
class qeSchNetSeg;
class qeSchPin;
class qeSchSameNet;
class qeSchShape;
class qeViewFrame;

class qePropertiesBar : public plat::ui::Pane {
 public:
  static constexpr int32_t COMMAND_ID = 32850;
  static constexpr int32_t IDC_LIST = 1;
  // The row words (the list's per-row data) that tell the edit handler
  // which field a row stands for; every other row carries 0.
  enum : uint32_t {
    ID_LABEL_VALUE = 6,
    ID_LABEL_LAYER = 7,
    ID_LABEL_ROTATION = 8,
    ID_LABEL_LINEWIDTH = 9,
    ID_LABEL_HORIZONTAL = 10,
    ID_LABEL_VERTICAL = 11,
    ID_LABEL_X = 12,
    ID_LABEL_Y = 13,
    ID_LABEL_RIGHTREADING = 14,
    ID_COMP_LAYER = 15,
    ID_COMP_ROTATION = 16,
    ID_COMP_EDITED = 17,
    ID_COMP_X = 18,
    ID_COMP_Y = 19,
    ID_DIM_LINECOLOR = 20,
    ID_DIM_LAYER = 21,
  };
  // Where the layer rule takes the number of conductor layers that stands
  // for the bottom layer 4094.
  enum class BottomCount { StackUp, OwnerBoard };

  explicit qePropertiesBar(plat::ui::Widget* frame);
  ~qePropertiesBar() override;

  // Makes the property list (control 1, search box on) and lays it out;
  // 0, or -1 when the list cannot be made.
  int32_t OnCreate();
  void OnSize(int32_t cx, int32_t cy) override;
  // The list fills the client area; the names column keeps 35 percent of
  // its width.
  void AdjustLayout();
  void OnSetFocus();

  // The frame whose active design view the pane shows; null until set.
  void SetMainFrame(qeViewFrame* frame) { m_frame = frame; }
  qeViewFrame* GetMainFrame() const { return m_frame; }
  plat::ui::PropertyList* GetList() const { return m_list; }

  // None: the pane empties; one object: its sheet; more: the count.
  void ShowSelection(const qeContainerLinear<qeObjCad*>* list);
  void ShowSelection(const std::vector<const qeObjCad*>* list);
  // Empties the list and shows the object's sheet (null, or a kind without
  // a sheet: nothing).
  void ShowObject(const qeObjCad* object);
  // Empties the list and shows how many objects of each kind are listed,
  // for the kind of design the active view shows.
  void ShowObjectCount(const std::vector<const qeObjCad*>& list);
  // A row of the list changed (the list's changed event): applies it to
  // the model.
  void OnPropertyChanged(int32_t row);

  // The sheets, one per kind of object.
  void ShowNetSegment(const qeNetSeg* segment);
  void ShowVia(const qeInstVia* via);
  void ShowNetFill(const qeNetFill* fill);
  void ShowPin(const qeInstPin* pin);
  void ShowNet(const qeCadNet* net);
  void ShowLabel(const qePcbLabel* label);
  void ShowComponent(const qeInstComp* component);
  void ShowDimension(const qePcbDim* dimension);
  void ShowSchSymbol(const qeSchInst* symbol);
  void ShowSchPin(const qeSchPin* pin);
  void ShowSchLabel(const qeSchLabel* label);
  void ShowSchEntireNet(const qeSchSameNet* net);
  void ShowSchNet(const qeSchNet* net);
  void ShowSchNetSegment(const qeSchNetSeg* segment);
  void ShowSchShape(const qeSchShape* shape);
  void ShowGerberLine(const qeGbrLine* line);
  void ShowGerberPolygon(const qeGbrPolygon* polygon);
  void ShowGerberFlash(const qeGbrShape* flash);
  // The object's attributes as rows of `group`: keys without a '.' first,
  // then the dotted keys, each part in key order.
  void AddAttributeRows(int32_t group, const qeObjCad* object);

  // The layer rule: the layer renumbered through the active view's
  // stack-up (0 keeps it), then 4094 replaced by the conductor count taken
  // as `bottom` says.
  int32_t MapLayer(int32_t layer, const qeObjCad* object, BottomCount bottom) const;

 private:
  qePCBView* ActiveView() const;
  qeLibBoard* ActiveBoard() const;
  void Redraw();
  // Rows of the shared shapes.
  int32_t AddGroupRow(const std::string& name);
  int32_t AddRow(int32_t group, const std::string& name, const std::string& value, uint32_t id = 0);
  int32_t AddEditRow(int32_t group, const std::string& name, const std::string& value, uint32_t id,
                     const std::vector<std::string>& options = {});
  void AddSeparator();
  void AddAttributeGroup(const qeObjCad* object);
  // The texts of a Gerber sheet; an empty text leaves its row out.
  struct GerberTexts {
    std::string type, dcode, diameter, width, height, first, second, position;
    int32_t layer = 0;
  };
  void AddGerberSheet(const GerberTexts& texts);
  // The net and entire net sheets: their pins, each once.
  void ShowSchNetSheet(const char* type, const std::string& name, const std::vector<const qeSchNet*>& nets);
  std::string LayerName(int32_t layer) const;
  // Pin and via layer texts ("first - last").
  std::string ViaLayerText(const qeInstVia* via) const;
  std::string PinLayerText(const qeInstPin* pin) const;
  // Applies a typed number to a label field; false when the text is not a
  // finite number (then the row shows the stored value again).
  bool EditNumber(int32_t row, double& field);
  void Restroke(qePcbLabel& label);

  plat::ui::PropertyList* m_list = nullptr;
  qeViewFrame* m_frame = nullptr;
  int32_t m_width = 0, m_height = 0;
};

// Whether a component's pin is listed: pins of padstacks whose option bit 0
// is set only when they have a plated hole.
bool qeIsListedPin(const qeInstPin* pin);

}  // namespace qeLibrary
