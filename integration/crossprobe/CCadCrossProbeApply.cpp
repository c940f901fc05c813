// Applying a probe list read back from an ECAD program to the active view.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <set>

#include "integration/crossprobe/CCadCrossProbeDlg.h"
#include "integration/crossprobe/qeCrossProbeFrame.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeMgrLayer.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeSchInst.h"
#include "model/qeSchNet.h"
#include "model/qeSchematic.h"
#include "model/qeTypeCodes.h"
#include "render/qeDisplayDB.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

// Empty fields are kept: "1::3" gives "1", "" and "3", and an empty text gives one empty field, so
// the result has at least one entry.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

size_t SkipSpace(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  return i;
}

// A number by atof's rules (leading space, junk after the number, nothing
// read gives 0), without the locale. False for a number that is not finite
// or does not fit a double: such an area cannot be shown.
bool ReadCoordinate(const std::string& s, double& value) {
  size_t i = SkipSpace(s);
  // from_chars rejects a leading plus sign, which atof accepts, so it is stepped over.
  if (i < s.size() && s[i] == '+') ++i;
  value = 0;
  const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
  // Only a range error fails here; "abc" yields 0 and "12.5mm" yields 12.5. from_chars also reads
  // "inf" and "nan", which the last check turns away.
  if (ec == std::errc::result_out_of_range) return false;
  if (ec != std::errc()) value = 0;
  (void)end;
  return std::isfinite(value);
}

// A number by atoi's rules; false when it does not fit 32 bits.
bool ReadLayerNumber(const std::string& s, int32_t& value) {
  size_t i = SkipSpace(s);
  if (i < s.size() && s[i] == '+') ++i;
  // Read in 64 bits first, so that a value such as 3000000000 is recognised as too large for 32
  // bits instead of wrapping.
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) return false;
  if (ec != std::errc()) v = 0;
  (void)end;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// Maps a layer number of the probe list to the viewer's layer code. The numbers 101 to 108 have
// fixed codes and are tested first; the number equal to the conductor count becomes 4094. With
// four conductor layers, 4 gives 4094 while 1, 2 and 3 stay as they are.
uint32_t LayerOfCode(int32_t number, int32_t conductorCount) {
  switch (number) {
    case 101: return 0x10006001;
    case 102: return 0x10006FFE;
    case 103: return 0x10005001;
    case 104: return 0x10005FFE;
    case 105: return 0x10002001;
    case 106: return 0x10002FFE;
    case 107: return 0x1000D001;
    case 108: return 0x1000DFFE;
    default: break;
  }
  if (number == conductorCount) return 4094;
  return static_cast<uint32_t>(number);
}

// "refdes.pin" split into its two upper-cased parts; false unless exactly two.
bool SplitPin(const qeString& text, std::string& refDes, std::string& pin) {
  const std::string t(static_cast<const char*>(text));
  if (t.find('.') == std::string::npos) return false;
  const std::vector<std::string> parts = Split(t, '.');
  // A second dot would leave the border between part and pin unclear: "u3.a1" gives "U3" and "A1",
  // but "u3.a.1" is refused with both outputs untouched.
  if (parts.size() != 2) return false;
  refDes = Upper(parts[0]);
  pin = Upper(parts[1]);
  return true;
}

}  // namespace

// Derives a shorter name to try when a reference designator is not found. Trailing capitals go
// first, then a dash followed only by digits: "U7B" gives "U7", and "U7-2B" becomes "U7-2" and
// then "U7". The first character is kept, so "ABC" shrinks to "A". False, with alternative
// untouched, when nothing was removed.
bool CCadCrossProbeDlg::MakeAlternativeRefDes(const qeString& refDes, qeString& alternative) {
  const std::string original(static_cast<const char*>(refDes));
  if (original.empty()) return false;
  std::string r = original;
  while (r.size() > 1 && r.back() >= 'A' && r.back() <= 'Z') r.pop_back();
  const size_t dash = r.rfind('-');
  if (dash != std::string::npos && dash > 0 && dash + 1 < r.size() &&
      r.find_first_not_of("0123456789", dash + 1) == std::string::npos)
    r.resize(dash);
  if (r == original) return false;
  alternative = qeString(r.c_str());
  return true;
}

// Entry i of kinds describes entry i of texts, so lists of unequal length are refused. A view with
// a board takes the board path even if it has a schematic too.
void CCadCrossProbeDlg::ApplyProbeList(const qeContainerVector<int>* kinds, const qeContainerVector<qeString>* texts,
                                       bool fit) {
  if (!kinds || !texts || kinds->GetCount() != texts->GetCount() || !m_owner) return;
  qePCBView* view = m_owner->GetCrossProbeView();
  if (!view) return;
  if (view->GetBoardPtr())
    ApplyToBoard(*view, *kinds, *texts, fit);
  else if (view->GetSchematic())
    ApplyToSchematic(*view, *kinds, *texts, fit);
}

void CCadCrossProbeDlg::ApplyToBoard(qePCBView& view, const qeContainerVector<int>& kinds,
                                     const qeContainerVector<qeString>& texts, bool fit) {
  qeLibBoard& board = *view.GetBoardPtr();
  // Without a layer manager, -1 keeps positive layer numbers from being taken for the last
  // conductor layer.
  const int32_t conductors = board.GetLayerManager() ? board.GetLayerManager()->GetConductorLayerCount() : -1;
  qeMgrObjCad& selection = board.GetSelectionManager();
  // The old selection goes even when the list names nothing that exists on the board.
  selection.ClearMode(1);
  bool hasArea = false;
  qeRect area;
  std::set<uint32_t> layers;
  auto placed = [&board](const qeString& refDes) -> qeInstComp* {
    qeInstComp* comp = board.FindComponent(refDes, true);
    return comp && comp->IsPlaced() ? comp : nullptr;
  };
  for (int32_t i = 0; i < kinds.GetCount(); ++i) {
    const qeString& text = texts.GetAt(i);
    switch (kinds.GetAt(i)) {
      case PROBE_COMPONENT:
        if (qeInstComp* comp = placed(text)) selection.SetObjectMode(comp, true, 1);
        break;
      case PROBE_NET:
        if (board.GetNetManager())
          if (qeCadNet* net = board.GetNetManager()->FindNet(text)) selection.SetObjectMode(net, true, 1);
        break;
      case PROBE_PIN: {
        std::string refDes, pinName;
        if (!SplitPin(text, refDes, pinName)) break;
        if (qeInstComp* comp = placed(qeString(refDes.c_str())))
          if (qeInstPin* pin = comp->FindPin(qeString(pinName.c_str()))) view.SelectObject(pin);
        break;
      }
      case PROBE_AREA: {
        const std::vector<std::string> parts = Split(static_cast<const char*>(text), ':');
        if (parts.size() < 4) break;
        double v[4];
        bool finite = true;
        // ReadCoordinate stands left of && so that it runs for each of the four fields, even after
        // one has failed; v is then fully set. Fields beyond the fourth are ignored.
        for (int k = 0; k < 4; ++k) finite = ReadCoordinate(parts[k], v[k]) && finite;
        if (!finite) {
          qeCrossProbeLog("cross-probe: an area that is not finite is ignored");
          break;
        }
        bool zero = true;
        // Four values within 4e-6 of zero ask for the whole view, so "0:0:0:0" zooms to the extent
        // rectangle. Several areas in one list do not add up; the last usable one wins.
        for (double d : v) zero = zero && std::fabs(d) <= 4e-6;
        area = zero ? view.GetExtentRect() : qeRect(v[0], v[1], v[2], v[3]);
        hasArea = true;
        break;
      }
      case PROBE_LAYERS:
        for (const std::string& part : Split(static_cast<const char*>(text), ':')) {
          int32_t number = 0;
          if (!ReadLayerNumber(part, number)) {
            qeCrossProbeLog("cross-probe: a layer number beyond 32 bits is ignored");
            continue;
          }
          layers.insert(LayerOfCode(number, conductors));
        }
        break;
      default:
        break;
    }
  }
  if (!layers.empty()) {
    qeDisplayDB& display = view.GetDisplay();
    // Automatic updates stay off while the layers change, and one UpdateVisibleObjects follows at
    // the end. Hiding all layers first makes the listed ones, with their companions, the whole
    // visible set.
    display.SetAutoUpdate(false);
    display.SetAllLayersVisible(false);
    for (uint32_t layer : layers) {
      display.SetLayerVisible(layer, true);
      // Layers 1 and 4094 bring two companions each: layer 1 the layers that codes 107 and 105
      // name, layer 4094 those of 108 and 106. Other layers come alone.
      if (layer == 1) {
        display.SetLayerVisible(0x1000D001, true);
        display.SetLayerVisible(0x10002001, true);
      } else if (layer == 4094) {
        display.SetLayerVisible(0x1000DFFE, true);
        display.SetLayerVisible(0x10002FFE, true);
      }
    }
    display.SetActiveLayerOnly(0);
    display.SetAutoUpdate(true);
    display.UpdateVisibleObjects();
    m_owner->UpdateCrossProbeDisplayPanes(-1);
  }
  // An explicit area outranks fit, which would move the view to the selection instead.
  if (hasArea) {
    view.ZoomToRect(area.x1, area.y1, area.x2, area.y2);
    view.Redraw();
  } else if (fit) {
    view.FitSelected();
  } else {
    view.Invalidate();
  }
}

void CCadCrossProbeDlg::ApplyToSchematic(qePCBView& view, const qeContainerVector<int>& kinds,
                                         const qeContainerVector<qeString>& texts, bool fit) {
  qeSchematic& schematic = *view.GetSchematic();
  qeMgrObjCad& selection = schematic.GetSelectionManager();
  const auto* list = selection.GetList(1);
  // The program reports what the viewer shows already: nothing to do.
  if (list) {
    // Sets ignore order and duplicates, and with equal sizes inclusion means that both are the
    // same. If R1 and R2 are selected and the list reports R2, R1, R2, the method returns before
    // selection or zoom is touched. An empty selection does not count as a match.
    std::set<std::string> shown, reported;
    for (auto it = list->GetIterator(); it.GetNode() != nullptr;) {
      const qeObjCad* o = it.GetNext();
      if (o && o->GetTypeCode() == QE_TYPE_SCHINST) {
        const std::string ref(static_cast<const char*>(static_cast<const qeSchInst*>(o)->refDes));
        if (!ref.empty()) shown.insert(ref);
      }
    }
    for (int32_t i = 0; i < kinds.GetCount(); ++i)
      if (kinds.GetAt(i) == PROBE_COMPONENT && !texts.GetAt(i).IsEmpty())
        reported.insert(static_cast<const char*>(texts.GetAt(i)));
    if (!shown.empty() && shown.size() == reported.size() &&
        std::includes(reported.begin(), reported.end(), shown.begin(), shown.end()))
      return;
  }
  // Only the first item of the list is looked up in the schematic; the others matter just for the
  // comparison above.
  const int kind = kinds.GetCount() > 0 ? kinds.GetAt(0) : PROBE_NONE;
  const qeString text = texts.GetCount() > 0 ? texts.GetAt(0) : qeString();
  const int32_t current = view.GetDisplay().GetActiveSheet();
  int32_t sheet = current;
  qeObjCad* found = nullptr;
  if (list && !text.IsEmpty()) {
    selection.ClearMode(1);
    // The exact name is tried first, then the shortened one, so "U7B" can still find "U7". The
    // lambda shares sheet with the enclosing code, which later compares it with the current sheet
    // to see whether the hit lies elsewhere.
    auto findInstance = [&](const qeString& ref) -> qeSchInst* {
      qeSchInst* inst = schematic.FindInstance(sheet, ref, qeString());
      qeString alternative;
      if (!inst && MakeAlternativeRefDes(ref, alternative)) inst = schematic.FindInstance(sheet, alternative, qeString());
      return inst;
    };
    if (kind == PROBE_COMPONENT) {
      found = findInstance(text);
    } else if (kind == PROBE_PIN) {
      std::string refDes, pinName;
      if (SplitPin(text, refDes, pinName))
        if (qeSchInst* inst = findInstance(qeString(refDes.c_str()))) found = inst->FindPin(qeString(pinName.c_str()));
    } else if (kind == PROBE_NET) {
      found = schematic.FindSameNet(sheet, text);
    }
    if (found) {
      const bool sheetChanged = sheet != current;
      if (fit)
        view.ZoomToObject(found);
      else if (sheetChanged)
        view.GetDisplay().SetActiveSheet(sheet);
      m_owner->RefreshCrossProbePanes(sheetChanged, true);
      m_owner->ShowCrossProbeProperties(found);
      selection.SetObjectMode(found, true, 1);
    }
  }
  if (!found) m_owner->ShowCrossProbeProperties(nullptr);
  view.Redraw();
}

}  // namespace qeLibrary
