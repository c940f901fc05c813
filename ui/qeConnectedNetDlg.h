// qeConnectedNetDlg: "List Connected Nets". For the schematic net the user
// selected, every net of the schematic with the same name, sheet by sheet,
// with its pins as "instance.pin"; nets of one name on different sheets are
// one electrical net, so the list shows where the net continues. Choosing a
// row selects that net in the schematic view, zooms to it and passes the
// selection to the other open view.
//
// Modeless, created hidden with the frame's tool dialogs and kept for the
// frame's life. Each row keeps its net (a pointer, not owned).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/ui/dialog.h"
#include "ui/qeCBCGPGridCtrl.h"
#include "view/qeStroke.h"

namespace qeLibrary {

class qePCBView;
class qeSchNet;
class qeViewFrame;

class qeConnectedNetDlg : public plat::ui::Dialog {
 public:
  static constexpr int32_t IDD = 1392, IDC_NAME = 1324, IDC_LABEL = 1879, IDC_GRID = 1000;

  explicit qeConnectedNetDlg(plat::ui::Widget* owner = nullptr);
  ~qeConnectedNetDlg() override;

  // The frame whose active view decides what is listed (may be null).
  void SetFrame(qeViewFrame* frame) { m_frame = frame; }

  // Lists the nets named as `net` (null empties the list) and marks the
  // net's row. The same name (ignoring case) is not listed again; a board
  // view active leaves the list alone.
  void Refresh(qeSchNet* net);
  // The grid's current row changed: its net becomes the view's selection.
  void OnRowChanged();
  void SetControlsFont(const plat::ui::Font& font);
  void Layout(int32_t width, int32_t height);
  // The view whose schematic is listed goes away.
  void ForgetView(const qePCBView* view);

  qeCBCGPGridCtrl* GetGrid() const { return m_grid; }
  qePCBView* GetBoundView() const { return m_view; }
  qeSchNet* RowNet(int32_t row) const;
  // How many times the list was rebuilt (a refresh of the same name is not).
  int32_t GetBuildCount() const { return m_builds; }

  bool OnInitDialog() override;
  bool HandleControl(int32_t id, uint16_t code) override;
  // The OK (6) and Cancel (7) strokes both put the window away, as Close.
  bool PreTranslate(const plat::ui::InputEvent& event) override;
  void Close();

 protected:
  void BuildItems(plat::ui::Widget& window) override;

 private:
  qePCBView* XActiveView() const;
  qeCBCGPGridCtrl* m_grid = nullptr;
  qeViewFrame* m_frame = nullptr;
  qePCBView* m_view = nullptr;
  bool m_filling = false;
  bool m_selecting = false;
  int32_t m_builds = 0;
  std::unordered_map<int32_t, qeSchNet*> m_rowNets;
  qeStroke m_stroke;
};

}  // namespace qeLibrary
