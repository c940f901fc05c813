/*
 * Carries the viewer's component placement and reference-designator labels into a PADS Layout
 * document, and its visible area and layer visibility into the PADS view. Both updates run through
 * XRunUpdate, which connects, fills a stUpdate with the offsets, unit factor and bottom layer, and
 * calls one step per matching PADS component inside a qePreferenceBatch. A step converts the
 * viewer's values, reads those of PADS, sends only what differs and raises the shared count. The
 * two view operations share XCheckLinkAndView, whose answer either ends the call or lets it go on
 * with PADS Layout reached.
 */
#include "integration/runningapps/qePadsLayoutExchange.h"

#include <cmath>
#include <vector>

#include "foundation/qeContainerVector.h"
#include "foundation/qeMsg.h"
#include "geometry/qeUnits.h"
#include "integration/automation/qePowerPCB.h"
#include "model/qeInstComp.h"
#include "model/qeLibBoard.h"
#include "model/qePcbGraphicLabel.h"
#include "render/qeDisplayDB.h"
#include "view/qePCBView.h"

namespace qeLibrary {

namespace {

using plat::AutoValue;

// Application.
constexpr int32_t kAppDocument = 10003;
constexpr int32_t kAppBeginChanges = 10507;
constexpr int32_t kAppEndChanges = 10508;
// Document.
constexpr int32_t kDocOffsetX = 11008;
constexpr int32_t kDocOffsetY = 11009;
constexpr int32_t kDocPreference = 11014;
constexpr int32_t kDocComponents = 11020;
// Collections (components, labels).
constexpr int32_t kCount = 13003;
constexpr int32_t kItem = 0;
// Component.
constexpr int32_t kCompName = 0;
constexpr int32_t kCompLayer = 14006;
constexpr int32_t kCompX = 14009;
constexpr int32_t kCompY = 14010;
constexpr int32_t kCompAngle = 14011;
constexpr int32_t kCompGlued = 14013;
constexpr int32_t kCompLabels = 14038;
constexpr int32_t kCompMove = 14500;
// Label.
constexpr int32_t kLabelWidth = 42000;
constexpr int32_t kLabelX = 42001;
constexpr int32_t kLabelY = 42002;
constexpr int32_t kLabelMirror = 42004;
constexpr int32_t kLabelAngle = 42005;
constexpr int32_t kLabelHorizontal = 42006;
constexpr int32_t kLabelVertical = 42007;
constexpr int32_t kLabelLayer = 42008;
constexpr int32_t kLabelAttribute = 43004;
constexpr int32_t kLabelThird = 43008;

// Label layer ids of the viewer: the silkscreen class, top and bottom.
constexpr int32_t kLabelLayerClass = 0x10002000;
constexpr int32_t kLabelLayerTop = 0x10002001;
constexpr int32_t kLabelLayerBottom = 0x10002FFE;
constexpr int32_t kRefDesLabel = 2;

// kOne is both an extra argument of many property calls and the value written to the two
// preferences, so changing it would alter both uses.
const AutoValue kOne{int32_t{1}};
const AutoValue kZero{int32_t{0}};

void Warn(const char* key) { qeMsgReport(QE_LEVEL_WARNING, key); }

void WarnCallFailed(const plat::AutomationException& error) {
  qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_PADSCALLFAILED_S", error.what());
}

// Guards the tolerance tests that follow it. A comparison with not-a-number is false, so such a
// value would pass as unchanged, while an infinite one would be sent to PADS Layout.
bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// "DRC" and "Nudge" are forced to 1 around one batch of changes and put
// back however the batch ends, so PADS Layout is never left with them on.
class qePreferenceBatch {
 public:
  // Keeps references only, so app and document must outlive the batch. XRunUpdate ensures this by
  // holding both in a stUpdate declared outside the try block.
  qePreferenceBatch(const qeDispatchDriver& app, const qeDispatchDriver& document)
      : m_app(app), m_document(document) {}
  // A copy would end the changes and restore the preferences a second time.
  qePreferenceBatch(const qePreferenceBatch&) = delete;
  qePreferenceBatch& operator=(const qePreferenceBatch&) = delete;

  void Begin() {
    m_drc = m_document.GetProperty(kDocPreference, {AutoValue("DRC")});
    m_nudge = m_document.GetProperty(kDocPreference, {AutoValue("Nudge")});
    // Set only after both old values are read: if a read throws, the destructor has nothing valid
    // to restore. From here on both are put back, even when one of the next two calls fails.
    m_saved = true;
    m_document.SetProperty(kDocPreference, kOne, {AutoValue("DRC")});
    m_document.SetProperty(kDocPreference, kOne, {AutoValue("Nudge")});
    m_app.CallMethod(kAppBeginChanges);
    // Set after the call returned, so the end call is not made for a batch that did not begin.
    m_open = true;
  }
  // Closes the bracket of changes only; the preferences are restored by the destructor.
  void End() {
    // Cleared before the call, so the destructor does not repeat an end call that threw.
    m_open = false;
    m_app.CallMethod(kAppEndChanges);
  }
  // Also runs while an automation exception unwinds XRunUpdate. A second exception leaving it
  // would terminate the program, so each call is caught and logged here. The changes are ended
  // first, then the preferences are restored.
  ~qePreferenceBatch() {
    try {
      if (m_open) m_app.CallMethod(kAppEndChanges);
    } catch (const plat::AutomationException& error) {
      WarnCallFailed(error);
    }
    if (!m_saved) return;
    for (const auto& [name, value] : {std::pair<const char*, const AutoValue*>{"DRC", &m_drc}, {"Nudge", &m_nudge}}) {
      // The try block sits inside the loop so that a failure on DRC does not keep Nudge from being
      // restored.
      try {
        m_document.SetProperty(kDocPreference, *value, {AutoValue(name)});
      } catch (const plat::AutomationException& error) {
        WarnCallFailed(error);
      }
    }
  }

 private:
  const qeDispatchDriver& m_app;
  const qeDispatchDriver& m_document;
  AutoValue m_drc, m_nudge;
  bool m_saved = false;
  bool m_open = false;
};

// PADS Layout's justification codes of the viewer's label.
int32_t PadsHorizontal(int32_t justify) { return justify == QE_JUSTIFY_RIGHT ? 2 : justify == QE_JUSTIFY_LEFT ? 0 : 1; }
int32_t PadsVertical(int32_t justify) { return justify == QE_JUSTIFY_TOP ? 0 : justify == QE_JUSTIFY_BOTTOM ? 2 : 1; }
// Values other than 1 and 2 become 0, whereas the two justification mappings above fall back to 1.
int32_t PadsThird(int32_t value) { return value == 1 ? 1 : value == 2 ? 2 : 0; }

// One label's values as PADS Layout holds them.
struct stPadsLabel {
  double x = 0, y = 0, width = 0, angle = 0;
  bool mirror = false;
  int32_t horizontal = 0, vertical = 0, third = 0;
};

stPadsLabel ReadPadsLabel(const qeDispatchDriver& label) {
  stPadsLabel v;
  v.x = label.GetProperty(kLabelX, {kOne, kZero}).AsDouble();
  v.y = label.GetProperty(kLabelY, {kOne, kZero}).AsDouble();
  v.width = label.GetProperty(kLabelWidth, {kOne}).AsDouble();
  // Folded like the viewer's angle, so that equal directions compare equal: -90 and 270 both
  // become 270.
  v.angle = qePadsLayoutExchange::FoldAngle(label.GetProperty(kLabelAngle, {kZero}).AsDouble());
  v.mirror = label.GetProperty(kLabelMirror, {kZero}).AsBool();
  v.horizontal = label.GetInt(kLabelHorizontal);
  v.vertical = label.GetInt(kLabelVertical);
  v.third = label.GetInt(kLabelThird);
  return v;
}

// Puts the values of `target` that differ from `pads`; false when none do.
bool PutChangedLabel(const qeDispatchDriver& label, const stPadsLabel& target, const stPadsLabel& pads) {
  // The difference must exceed the tolerance: an x that is off by exactly 10 units stays, one off
  // by 10.5 is sent.
  const auto far = [](double a, double b) { return std::fabs(a - b) > qePadsLayoutExchange::kLabelTolerance; };
  const bool x = far(target.x, pads.x), y = far(target.y, pads.y);
  const bool width = far(target.width, pads.width), angle = far(target.angle, pads.angle);
  const bool mirror = target.mirror != pads.mirror, horizontal = target.horizontal != pads.horizontal;
  const bool vertical = target.vertical != pads.vertical, third = target.third != pads.third;
  // A label that already agrees costs no write call and, through the false result, is not counted.
  if (!(x || y || width || angle || mirror || horizontal || vertical || third)) return false;
  if (x) label.SetProperty(kLabelX, target.x, {kOne, kZero});
  if (y) label.SetProperty(kLabelY, target.y, {kOne, kZero});
  if (width) label.SetProperty(kLabelWidth, target.width, {kOne});
  if (angle) label.SetProperty(kLabelAngle, target.angle, {kZero});
  if (mirror) label.SetProperty(kLabelMirror, target.mirror, {kZero});
  if (horizontal) label.SetProperty(kLabelHorizontal, target.horizontal);
  if (vertical) label.SetProperty(kLabelVertical, target.vertical);
  if (third) label.SetProperty(kLabelThird, target.third);
  return true;
}

// The PADS Layout instance is usable: attached and holding its application.
bool IsReachable(qePowerPCB& pads) { return pads.IsAttached() && !pads.GetApplication().IsEmpty(); }

// The first steps of the cross-probe and display calls: 1 or 0 is the
// answer when they end the call, -1 goes on with PADS Layout reached.
int XCheckLinkAndView(const qeString& link, bool useRunning, qePCBView* view, qePowerPCB& pads) {
  if (link.IsEmpty()) {
    Warn("QEMSG_QED_INVALIDPADSLAYOUTPATH");
    return 0;
  }
  if (view == nullptr) {
    Warn("QEMSG_QED_INVALIDPCBVIEW");
    return 1;
  }
  // A view that is still loading counts as nothing to show. It is answered before the board is
  // looked at, so a board that has not arrived yet raises no warning.
  if (view->m_loading.load() == qeFrameView::LOAD_LOADING) return 1;
  if (view->GetBoardPtr() == nullptr) {
    Warn("QEMSG_QED_INVALIDLIBBOARD");
    return 1;
  }
  // Connect also answers true when the automation call failed and was logged, so the reachability
  // test after it is what shows whether there is an instance to talk to.
  if (!qePadsLayoutExchange::Connect(pads, link, useRunning)) return 0;
  if (!IsReachable(pads)) {
    Warn("QEMSG_QED_NOCONNECTPADS");
    return 0;
  }
  return -1;
}

}  // namespace

// State of one update run, built by XRunUpdate and passed to each step. Positions are converted as
// value * factor + offset, lengths as value * factor alone.
struct qePadsLayoutExchange::stUpdate {
  qeDispatchDriver app, document, components;
  double offsetX = 0, offsetY = 0, factor = 1;
  // The PADS bottom layer is the board's conductor count; unknown without
  // a layer manager, and then no component changes side.
  int32_t bottomLayer = 0;
  bool bottomKnown = false;
  // Limits the missing bottom layer warning to one per run, whatever the number of mirrored
  // components.
  bool bottomLogged = false;
  int32_t count = 0;
  // The label pass's scratch: a component's reference-designator labels
  // and which of them a PADS label has met.
  std::vector<const qePcbLabel*> labels;
  std::vector<bool> matched;
};

double qePadsLayoutExchange::FoldAngle(double degrees) {
  // Returned as they are so that the Finite tests of the callers still see them; fmod would turn
  // an infinity into not-a-number.
  if (!std::isfinite(degrees)) return degrees;
  // fmod keeps the sign of its first argument, hence the correction below: -450 gives -90 and then
  // 270, while 725 gives 5 at once.
  double folded = std::fmod(degrees, 360.0);
  if (folded < 0) folded += 360.0;
  // -1e-18 + 360 rounds to 360.
  return folded >= 360.0 ? 0.0 : folded;
}

bool qePadsLayoutExchange::Connect(qePowerPCB& pads, const qeString& path, bool useRunning) {
  try {
    if (useRunning) {
      pads.GetActiveApp();
      return true;
    }
    // Tested only here because the branch for a running instance does not use the path.
    if (path.HasHighBit()) {
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_INVALIDPATH_S", static_cast<const char*>(path));
      return false;
    }
    pads.OpenDesign(path);
  } catch (const plat::AutomationException& error) {
    WarnCallFailed(error);
  }
  return true;
}

// XUpdateComponent does the work for each component; the %d of the end text receives the number of
// components changed.
int32_t qePadsLayoutExchange::UpdateComponents(const qeString& path) {
  return XRunUpdate(path, "Update Components.", "Update Components [%d].", &qePadsLayoutExchange::XUpdateComponent);
}

int32_t qePadsLayoutExchange::UpdateLabels(const qeString& path) {
  return XRunUpdate(path, "Update Labels.", "Update Labels [%d].", &qePadsLayoutExchange::XUpdateLabels);
}

// endFormat must hold exactly one %d, since the change count is its only argument. The step is a
// member pointer, so both updates share the connection, the offsets and the batch. A failing
// automation call ends the loop, but the end message is still logged and the changes counted so
// far are returned.
int32_t qePadsLayoutExchange::XRunUpdate(const qeString& path, const char* startText, const char* endFormat,
                                         ComponentStep step) {
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSSTART_S", startText);
  if (m_board == nullptr) {
    Warn("QEMSG_QED_INVALIDLIBBOARD");
    return -1;
  }
  qePowerPCB pads;
  if (!Connect(pads, path, m_useRunning)) return -1;
  // Declared outside the try block because the count is needed after the catch, and because the
  // batch refers to its app and document until it is destroyed.
  stUpdate update;
  try {
    update.app = pads.GetApplication();
    update.document = update.app.GetObject(kAppDocument);
    if (update.document.IsEmpty()) {
      Warn("QEMSG_QED_NOFOUNDDOCUMENT");
      return -1;
    }
    update.offsetX = update.document.GetProperty(kDocOffsetX, {kOne}).AsDouble();
    update.offsetY = update.document.GetProperty(kDocOffsetY, {kOne}).AsDouble();
    update.components = update.document.GetObject(kDocComponents);
    if (update.components.IsEmpty()) {
      Warn("QEMSG_QED_NOFOUNDCOMPLIST");
      return -1;
    }
    // A layer count is used only when there is a layer manager; the steps test bottomKnown before
    // they rely on bottomLayer, which is 0 otherwise.
    update.bottomKnown = m_board->GetLayerManager() != nullptr;
    update.bottomLayer = update.bottomKnown ? m_board->GetConductorLayerCount() : 0;
    update.factor = qeGetUnitFactor(m_board->GetUnit(), QE_UNIT_BASIC);
    qePreferenceBatch batch(update.app, update.document);
    // The batch is already constructed here, so a call failing inside Begin still reaches its
    // destructor.
    batch.Begin();
    // The component count is read again after every component.
    for (int32_t i = 1; i <= update.components.GetInt(kCount); ++i) {
      const qeDispatchDriver item = update.components.GetObject(kItem, {AutoValue(i)});
      // An empty item is passed over without ending the run.
      if (item.IsEmpty()) continue;
      const qeString refDes(item.GetText(kCompName).c_str());
      // A PADS component without a placed viewer component is left alone.
      const qeInstComp* comp = m_board->FindComponent(refDes, false);
      if (comp != nullptr && comp->IsPlaced()) (this->*step)(update, item, refDes, *comp);
    }
    // Ending explicitly lets a failure reach the catch below; the destructor then restores the
    // preferences on leaving the block.
    batch.End();
  } catch (const plat::AutomationException& error) {
    WarnCallFailed(error);
  }
  qeString end;
  end.Format(endFormat, update.count);
  qeMsgReport(QE_LEVEL_MESSAGE, "QEMSG_COMMON_PROCESSEND_S", static_cast<const char*>(end));
  return update.count;
}

// Compares position, angle and layer separately and sends only those that differ. A component that
// needs nothing is neither counted nor warned about.
void qePadsLayoutExchange::XUpdateComponent(stUpdate& u, const qeDispatchDriver& item, const qeString& refDes,
                                             const qeInstComp& comp) {
  // With a factor of 38,100 and an offset of 500, an origin of 10 becomes 10 * 38,100 + 500 =
  // 381,500.
  const double x = comp.GetOrigin().x * u.factor + u.offsetX;
  const double y = comp.GetOrigin().y * u.factor + u.offsetY;
  const double angle = comp.GetAngle();
  const double padsX = item.GetProperty(kCompX, {kOne}).AsDouble();
  const double padsY = item.GetProperty(kCompY, {kOne}).AsDouble();
  const double padsAngle = item.GetProperty(kCompAngle).AsDouble();
  const int32_t padsLayer = item.GetInt(kCompLayer);
  if (!Finite({x, y, angle, padsX, padsY, padsAngle})) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_PADSNOTFINITE_S", static_cast<const char*>(refDes));
    return;
  }
  // Either axis alone is enough, and the move then sends both coordinates. A difference of 1 unit
  // is left as it is, one of 1.2 is sent.
  const bool move = std::fabs(x - padsX) > kMoveTolerance || std::fabs(y - padsY) > kMoveTolerance;
  const bool turn = std::fabs(angle - padsAngle) > kTurnTolerance;
  int32_t layer = 1;
  bool relayer = false;
  // Only the change of side is dropped in this case: layer is not sent, but the component can
  // still be moved and turned.
  if (comp.IsMirrored() && !u.bottomKnown) {
    // Without a layer list there is no bottom layer number to send.
    if (!u.bottomLogged) qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_PADSNOBOTTOMLAYER_S", static_cast<const char*>(refDes));
    u.bottomLogged = true;
  } else {
    // On a board with four conductor layers a mirrored component belongs on layer 4, any other on
    // layer 1.
    layer = comp.IsMirrored() ? u.bottomLayer : 1;
    relayer = layer != padsLayer;
  }
  if (!move && !turn && !relayer) return;
  // Asked only once a change is due, so glued components already in place give no warning. A glued
  // one is skipped as a whole, including its angle and layer.
  if (item.GetBool(kCompGlued)) {
    qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_CANNOTUPDATE_GLUECOMP_S", static_cast<const char*>(refDes));
    return;
  }
  // Raised once per component, however many of the three changes follow.
  ++u.count;
  if (move) item.CallMethod(kCompMove, {AutoValue(x), AutoValue(y), kOne});
  if (turn) item.SetProperty(kCompAngle, angle);
  if (relayer) item.SetProperty(kCompLayer, layer);
}

// Pairs each PADS label of attribute 0 with a viewer label on the same side, then sends the
// differing values. The scratch vectors in u are refilled for each component, and the label
// pointers in them belong to comp and serve only during this call.
void qePadsLayoutExchange::XUpdateLabels(stUpdate& u, const qeDispatchDriver& item, const qeString& refDes,
                                         const qeInstComp& comp) {
  std::vector<const qePcbLabel*>& labels = u.labels;
  std::vector<bool>& matched = u.matched;
  const qeDispatchDriver padsLabels = item.GetObject(kCompLabels);
  if (padsLabels.IsEmpty()) return;

  // The reference-designator labels of the component, each matched at
  // most once while this component is worked on.
  labels.clear();
  for (int32_t k = 0; k < comp.GetLabels().GetCount(); ++k) {
    // Entries of another type give null from the cast and are left out, as are labels of another
    // kind.
    const auto* label = dynamic_cast<const qePcbLabel*>(comp.GetLabels().GetAt(k));
    if (label != nullptr && label->GetLabelKind() == kRefDesLabel) labels.push_back(label);
  }
  matched.assign(labels.size(), false);
  const int32_t compLayer = comp.GetLayer();

  for (int32_t j = 1; j <= padsLabels.GetInt(kCount); ++j) {
    const qeDispatchDriver padsLabel = padsLabels.GetObject(kItem, {AutoValue(j)});
    if (padsLabel.IsEmpty() || padsLabel.GetInt(kLabelAttribute) != 0) continue;
    const int32_t padsLayer = padsLabel.GetInt(kLabelLayer);
    // PADS layer 1 stands for the component's own layer and the PADS bottom layer for the opposite
    // side. For a component on layer 1 the first gives 0x10002000 | 1 = 0x10002001, the top id,
    // and the second 0x10002FFE. Layer 1 is tested first, so it wins when the board's bottom layer
    // is also 1. Labels on other layers are skipped.
    int32_t side = 0;
    if (padsLayer == 1)
      side = kLabelLayerClass | compLayer;
    else if (u.bottomKnown && padsLayer == u.bottomLayer)
      side = compLayer == 1 ? kLabelLayerBottom : kLabelLayerTop;
    else
      continue;
    // Takes the first unused label on that side, so two PADS labels on one side receive two viewer
    // labels in list order.
    size_t m = 0;
    while (m < labels.size() && (matched[m] || labels[m]->GetLayer() != side)) ++m;
    // With no viewer label left for that side, the PADS label keeps its values.
    if (m == labels.size()) continue;
    // Marked before the values are checked, so a label rejected as not finite is not offered to
    // the next PADS label.
    matched[m] = true;

    const qePcbLabel& label = *labels[m];
    stPadsLabel target;
    target.x = label.position.x * u.factor + u.offsetX;
    target.y = label.position.y * u.factor + u.offsetY;
    // A width is a length, so the document offset is not added.
    target.width = label.strokeWidth * u.factor;
    target.angle = FoldAngle(label.angle);
    target.mirror = label.mirror != 0;
    target.horizontal = PadsHorizontal(label.hJustify);
    target.vertical = PadsVertical(label.vJustify);
    target.third = PadsThird(label.angleMode);
    const stPadsLabel pads = ReadPadsLabel(padsLabel);
    if (!Finite({target.x, target.y, target.width, target.angle, pads.x, pads.y, pads.width, pads.angle})) {
      qeMsgReport(QE_LEVEL_WARNING, "QEMSG_QED_PADSNOTFINITE_S", static_cast<const char*>(refDes));
      continue;
    }
    if (PutChangedLabel(padsLabel, target, pads)) ++u.count;
  }
}

bool qePadsLayoutExchange::CrossProbeToPads(const qeString& link, bool useRunning, qePCBView* view) {
  qePowerPCB pads;
  const int checked = XCheckLinkAndView(link, useRunning, view, pads);
  // An answer of 1 becomes true and 0 becomes false; only -1 goes on, and then view and its board
  // are known not to be null.
  if (checked >= 0) return checked == 1;
  try {
    pads.ZoomToRect(view->GetViewRect(), view->GetBoardPtr()->GetUnit());
  } catch (const plat::AutomationException& error) {
    WarnCallFailed(error);
    return false;
  }
  return true;
}

// Follows the same course as CrossProbeToPads, but hands over a list of display items instead of a
// rectangle.
bool qePadsLayoutExchange::SendDisplayToPads(const qeString& link, bool useRunning, qePCBView* view) {
  qePowerPCB pads;
  const int checked = XCheckLinkAndView(link, useRunning, view, pads);
  if (checked >= 0) return checked == 1;
  qeContainerVector<qePadsDisplayItem> items;
  // Collected only once PADS Layout has been reached, so a call that ends early does not build the
  // list.
  view->GetDisplay().FillPadsDisplayItems(items);
  try {
    pads.SetDisplayItems(&items);
  } catch (const plat::AutomationException& error) {
    WarnCallFailed(error);
    return false;
  }
  return true;
}

}  // namespace qeLibrary
