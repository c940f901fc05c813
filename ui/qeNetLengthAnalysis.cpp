// The connection analysis of the net-length engine: series partners, which
// links between nets are followed, the nets and pins of a connection, its
// start pin and its name.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_set>

#include "geometry/qeTransform.h"
#include "model/qeCadPart.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeMgrObjCad.h"
#include "model/qeMgrPart.h"
#include "model/qeTypeCodes.h"
#include "ui/qeNetLength.h"
#include "ui/qeNetLengthText.h"

namespace qeLibrary {

namespace {

// The margin for coordinates and, through IsPlainAngle, for angles too. The tests on it are
// strict: a difference equal to the margin already counts as different.
constexpr double kTolerance = 4e-6;

bool Near(double a, double b) { return std::fabs(a - b) < kTolerance; }

// Null for a pin without an owner and for a part that is not placed, so such pins are neither pull
// nor series pins. AcceptsSeriesLink and ChooseStartPin ask for the owner directly and therefore
// also count parts that are not placed.
qeInstComp* PlacedOwner(const qeInstPin* pin) {
  qeInstComp* component = qeInstVia::GetOwnerComponent(pin);
  return component != nullptr && component->IsPlaced() ? component : nullptr;
}

// Matches by pointer. The index matters beyond this list: FindSeriesPartner uses it to address the
// library pin in the same position.
int32_t IndexOf(const qeInstComp& component, const qeInstPin* pin) {
  const auto& pins = component.GetPins();
  for (int32_t i = 0; i < pins.GetCount(); ++i)
    if (pins.GetAt(i) == pin) return i;
  return -1;
}

// Two pins in line (same x or same y): each partners the other.
int32_t PartnerOfTwo(const std::vector<qePoint>& at, int32_t k) {
  // k is 0 or 1, so 1 - k is the other pin. Pins at (0,0) and (2,0) share y and pair up; (0,0) and
  // (2,1) share neither coordinate and give no partner.
  if (Near(at[0].x, at[1].x) || Near(at[0].y, at[1].y)) return 1 - k;
  return -1;
}

// Three pins in line: the outer pins partner each other; the middle one
// partners the farther outer pin, and none when it sits halfway.
int32_t PartnerOfThree(const std::vector<qePoint>& at, int32_t k) {
  // The coordinates along the common line: y for a vertical row, x for a horizontal one.
  double c[3];
  if (Near(at[0].x, at[1].x) && Near(at[0].x, at[2].x)) {
    for (int i = 0; i < 3; ++i) c[i] = at[i].y;
  } else if (Near(at[0].y, at[1].y) && Near(at[0].y, at[2].y)) {
    for (int i = 0; i < 3; ++i) c[i] = at[i].x;
  } else {
    return -1;
  }
  // The middle pin lies between the other two by more than the tolerance, so pins that coincide
  // leave no middle and no partner. With c = {0, 5, 2} index 2 is the middle, first is 0 and
  // second is 1.
  int32_t middle = -1;
  for (int i = 0; i < 3 && middle < 0; ++i) {
    const double a = c[(i + 1) % 3], b = c[(i + 2) % 3];
    if ((a < c[i] - kTolerance && c[i] < b - kTolerance) || (b < c[i] - kTolerance && c[i] < a - kTolerance))
      middle = i;
  }
  if (middle < 0) return -1;
  const int32_t first = (middle + 1) % 3, second = (middle + 2) % 3;
  if (k != middle) return k == first ? second : first;
  // With c = {0, 5, 2} the distances are 2 and 3, so pin 2 partners pin 1. The relation is not
  // symmetric: pin 1 partners pin 0.
  const double toFirst = std::fabs(c[first] - c[middle]), toSecond = std::fabs(c[second] - c[middle]);
  if (Near(toFirst, toSecond)) return -1;
  return toFirst > toSecond ? first : second;
}

// A network of eight pins in two rows (or two columns): every pin must see
// one pin across and three along its row, and partners the one across.
int32_t PartnerOfEight(const std::vector<qePoint>& at, int32_t k) {
  // All eight pins are checked before one is answered, so a single pin out of pattern denies a
  // partner to the whole part. For rows at y = 0 and y = 1 with x = 0 to 3, the pin at (0,0) sees
  // one pin with its x and three with its y, and partners (0,1).
  int32_t partner[8];
  for (int32_t i = 0; i < 8; ++i) {
    int32_t sameX = 0, sameYOnly = 0, byX = -1, byY = -1;
    for (int32_t j = 0; j < 8; ++j) {
      if (j == i) continue;
      // A pin at the same point counts under x alone because of the else. byX and byY keep the
      // last match, which is unambiguous where they are used, since the count there is 1.
      if (Near(at[i].x, at[j].x)) {
        ++sameX;
        byX = j;
      } else if (Near(at[i].y, at[j].y)) {
        ++sameYOnly;
        byY = j;
      }
    }
    if (sameX == 1 && sameYOnly == 3)
      partner[i] = byX;
    else if (sameX == 3 && sameYOnly == 1)
      partner[i] = byY;
    else
      return -1;
  }
  return partner[k];
}

// The sign is dropped, so -180 counts as 180.
bool IsPlainAngle(double angle) {
  const double a = std::fabs(angle);
  for (double plain : {0.0, 180.0, 270.0, 360.0})
    if (Near(a, plain)) return true;
  return false;
}

}  // namespace

bool qeNetLength::IsPowerNet(const qeString& netName) const {
  // No board, no net manager or an empty name means "not power", as does a name that is not
  // registered. FilterPartnerPin therefore lets a pin on an unregistered net pass;
  // AcceptsSeriesLink refuses it later.
  if (board == nullptr || board->GetNetManager() == nullptr || qeNetNameIsEmpty(netName)) return false;
  const qeCadNet* net = board->GetNetManager()->FindNet(netName);
  return net != nullptr && net->IsPower();
}

qeInstPin* qeNetLength::FilterPartnerPin(qeInstPin* pin) const {
  if (board == nullptr || pin == nullptr) return nullptr;
  const qeString net = pin->GetNetName();
  if (qeNetNameIsEmpty(net) || IsPowerNet(net)) return nullptr;
  return pin;
}

bool qeNetLength::IsPullComponentPin(const qeInstPin* pin) const {
  const qeInstComp* component = PlacedOwner(pin);
  if (component == nullptr || component->GetPins().GetCount() != 2) return false;
  // Only the far pin's net decides; the net of the given pin is not looked at.
  const qeInstPin* other = component->GetPins().GetAt(component->GetPins().GetAt(0) == pin ? 1 : 0);
  return other != nullptr && IsPowerNet(other->GetNetName());
}

void qeNetLength::CollectLibraryPins(PinList& pins, const qeLibComp* library) {
  if (library == nullptr) return;
  // Appends without clearing the list, and skips null children and those of other types. The order
  // must stay that of the children, because FindSeriesPartner pairs these pins with the placed
  // ones by index.
  const auto& children = library->GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i)
    if (children.GetAt(i) != nullptr && children.GetAt(i)->GetTypeCode() == QE_TYPE_INSTPIN)
      pins.Add(static_cast<qeInstPin*>(children.GetAt(i)));
}

// Works in three stages: find the pin's index in its placed part, gather one position per pin,
// then let the geometry rule for 2, 3 or 8 pins name the partner's index. That index is applied to
// the placed pins again, whose nets have the last word.
qeInstPin* qeNetLength::FindSeriesPartner(const qeInstPin* pin) const {
  if (!includeSeriesComponents || pin == nullptr) return nullptr;
  const qeInstComp* component = PlacedOwner(pin);
  if (component == nullptr) return nullptr;
  const auto& pins = component->GetPins();
  const int32_t k = IndexOf(*component, pin);
  if (k < 0) return nullptr;

  // Positions: the library's pins in library coordinates when the part has
  // a library item; else the placed pins, turned by the part's rotation
  // unless it is a plain angle.
  std::vector<qePoint> at;
  int32_t count = pins.GetCount();
  if (const qePcbLib* item = component->GetLibItem()) {
    // A library item that is no library component, or one without children, ends the search; the
    // placed positions are not tried instead.
    if (item->GetTypeCode() != QE_TYPE_LIBCOMP) return nullptr;
    const auto* library = static_cast<const qeLibComp*>(item);
    if (library->GetChildren().GetCount() == 0) return nullptr;
    PinList libraryPins;
    CollectLibraryPins(libraryPins, library);
    // A two-pin library component sets the rule for two pins whatever the placed part holds.
    // Otherwise the library needs at least as many pins as the part, and surplus ones are ignored:
    // 3 placed and 5 in the library use the first 3.
    if (libraryPins.GetCount() == 2) count = 2;
    if (libraryPins.GetCount() < count) return nullptr;
    for (int32_t i = 0; i < count; ++i) at.push_back(libraryPins.GetAt(i)->GetOrigin());
  } else {
    qeTransform turn;
    const bool turned = !IsPlainAngle(component->GetAngle());
    if (turned) turn.Rotate(component->GetAngle());
    for (int32_t i = 0; i < count; ++i) {
      // A null pin still gets a position, so that the indices of the later pins do not shift.
      qePoint p = pins.GetAt(i) != nullptr ? pins.GetAt(i)->GetOrigin() : qePoint();
      if (turned) turn.TransformPoint(p);
      at.push_back(p);
    }
  }
  // Reached when a two-pin library cut the count: with three placed pins, the one at index 2 has
  // no position.
  if (k >= count) return nullptr;

  int32_t partner = -1;
  if (count == 2)
    partner = PartnerOfTwo(at, k);
  else if (count == 3)
    partner = PartnerOfThree(at, k);
  else if (count == 8)
    partner = PartnerOfEight(at, k);
  // Also covers a part with fewer placed pins than the library: one placed pin against two library
  // pins can yield partner 1, which does not exist.
  if (partner < 0 || partner >= pins.GetCount()) return nullptr;
  qeInstPin* other = pins.GetAt(partner);
  // Both pins on one net: no series element.
  if (other == nullptr || other->GetNetName() == pin->GetNetName()) return nullptr;
  return FilterPartnerPin(other);
}

// Counts the qualifying pins on A and pairs them one to one with pins on B whose parts agree in
// geometry, part name and value. The test is directional: swapping A and B may change the answer.
// Example: A holds U1 and R1, B holds R1's other pin and a different U2. R1 matches itself, U1
// matches nothing, so 2 examined against 1 matched accepts the link. With R1 alone on A it is 1
// against 1, and the link is refused.
bool qeNetLength::AcceptsSeriesLink(const qeString& netA, const qeString& netB) const {
  if (board == nullptr || board->GetNetManager() == nullptr) return false;
  if (qeNetNameIsEmpty(netA) || qeNetNameIsEmpty(netB) || qeNetNamesEqual(netA, netB)) return false;
  const qeMgrNet* nets = board->GetNetManager();
  if (nets->FindNet(netA) == nullptr || nets->FindNet(netB) == nullptr) return false;
  const PinList* onA = PinsOf(netA);
  const PinList* onB = PinsOf(netB);
  if (onA == nullptr) return false;
  // One-pin parts and two-pin parts with a pin on a power net do not count on either side. If A
  // has no qualifying part, both counters stay 0 and the link is refused.
  auto qualifies = [this](const qeInstComp* c) {
    if (c == nullptr || c->GetPins().GetCount() == 1) return false;
    if (c->GetPins().GetCount() != 2) return true;
    for (int32_t i = 0; i < 2; ++i)
      if (c->GetPins().GetAt(i) != nullptr && IsPowerNet(c->GetPins().GetAt(i)->GetNetName())) return false;
    return true;
  };
  int32_t examined = 0, matched = 0;
  // A pin on B can serve as twin once, so two equal resistors on A need two matching pins on B.
  std::unordered_set<const qeInstPin*> taken;
  for (int32_t i = 0; i < onA->GetCount(); ++i) {
    const qeInstComp* a = qeInstVia::GetOwnerComponent(onA->GetAt(i));
    if (!qualifies(a)) continue;
    ++examined;
    for (int32_t j = 0; onB != nullptr && j < onB->GetCount(); ++j) {
      const qeInstPin* pinB = onB->GetAt(j);
      if (taken.count(pinB) != 0) continue;
      const qeInstComp* b = qeInstVia::GetOwnerComponent(pinB);
      if (!qualifies(b)) continue;
      if (!qeNetNamesEqual(a->GetGeometryName(), b->GetGeometryName()) ||
          !qeNetNamesEqual(a->GetPartName(), b->GetPartName()) || !qeNetNamesEqual(a->GetValue(), b->GetValue()))
        continue;
      ++matched;
      taken.insert(pinB);
      break;
    }
  }
  // Every part on A has a twin on B: parallel parts, not a series element.
  return examined != matched;
}

// Walks the nets depth first, calling itself for the net behind an accepted series part. Both sets
// are shared by all levels and only grow.
void qeNetLength::CollectConnection(const qeCadNet* net, PinSet& pins, NameSet& names) const {
  if (board == nullptr || board->GetNetManager() == nullptr || net == nullptr) return;
  const qeString name = net->GetNetName();
  if (names.count(name) != 0) return;
  const PinList* list = PinsOf(name);
  if (list == nullptr || list->GetCount() == 0) return;
  // Entered before the pins are visited, so a ring of series parts leads back to a known name and
  // the recursion ends. A net without pins has returned above and is not recorded.
  names.insert(name);
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    qeInstPin* pin = list->GetAt(i);
    // The insert must stand before the option test: with series parts switched off the net's own
    // pins are still collected.
    if (pin == nullptr || !pins.insert(pin).second || !includeSeriesComponents) continue;
    qeInstPin* partner = FindSeriesPartner(pin);
    if (partner == nullptr || pins.count(partner) != 0) continue;
    const qeString partnerNet = partner->GetNetName();
    if (qeNetNameIsEmpty(partnerNet) || names.count(partnerNet) != 0) continue;
    if (!AcceptsSeriesLink(pin->GetNetName(), partnerNet)) continue;
    // The partner is not inserted here; the call adds it with the rest of its net. Inserting it
    // early would make that call skip it as already seen.
    if (const qeCadNet* next = board->GetNetManager()->FindNet(partnerNet)) CollectConnection(next, pins, names);
  }
}

// Tries four choices in falling priority: a selected pin, a selected part, the largest part
// without a twin, the largest part at all. The result is null when no candidate has an owner.
qeInstPin* qeNetLength::ChooseStartPin(const qeCadNet* net, PinSet& pins, NameSet& names) const {
  if (board == nullptr) return nullptr;
  // Sets that already hold pins are taken as they are. The names must then belong to those pins,
  // since firstPinInConnection decides by name.
  if (pins.empty()) CollectConnection(net, pins, names);
  const std::vector<qeInstPin*> candidates(pins.begin(), pins.end());
  auto pinCount = [](const qeInstComp* c) { return c != nullptr ? c->GetPins().GetCount() : 0; };
  // The first pin of the part whose net belongs to the connection.
  auto firstPinInConnection = [&names](const qeInstComp* c) -> qeInstPin* {
    for (int32_t i = 0; i < c->GetPins().GetCount(); ++i) {
      qeInstPin* pin = c->GetPins().GetAt(i);
      if (pin != nullptr && names.count(pin->GetNetName()) != 0) return pin;
    }
    return nullptr;
  };

  const qeMgrObjCad::ObjectList* selection = board->GetSelectionManager().GetList(1);
  if (selection != nullptr && selection->GetCount() > 0) {
    // A selected pin of a multi-pin part, the part with most pins first.
    qeInstPin* best = nullptr;
    for (qeInstPin* pin : candidates) {
      const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
      if ((pin->GetFlags() & qeObjCad::FLAG_SELECTED) == 0 || pinCount(owner) < 2) continue;
      // The strict comparison keeps the earlier candidate on equal pin counts.
      if (best == nullptr || pinCount(owner) > pinCount(qeInstVia::GetOwnerComponent(best))) best = pin;
    }
    if (best != nullptr) return best;
    // A selected multi-pin part, the largest first.
    std::vector<const qeInstComp*> local;
    // Refers to the list cached for the run, or to one made on the spot; local is declared outside
    // so that the reference stays valid through the loop.
    const std::vector<const qeInstComp*>& selected =
        m_selectedParts != nullptr ? *m_selectedParts : (local = SelectedParts());
    for (const qeInstComp* c : selected)
      if (pinCount(c) >= 2)
        if (qeInstPin* pin = firstPinInConnection(c)) return pin;
  }

  // Twins: parts of the same geometry and part name met on different
  // parts of the connection. The largest part without a twin is taken as
  // the driver.
  std::vector<const qeInstComp*> owners;
  // Sets of parts, so one with several pins in the connection is entered once and does not become
  // its own twin. The line break between the names keeps "AB" + "C" apart from "A" + "BC".
  std::map<std::string, std::set<const qeInstComp*, qeObjectIdLess>> byKind;
  for (qeInstPin* pin : candidates) {
    const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
    if (owner == nullptr) continue;
    owners.push_back(owner);
    byKind[qeFoldNetName(owner->GetGeometryName()) + '\n' + qeFoldNetName(owner->GetPartName())].insert(owner);
  }
  std::unordered_set<const qeInstComp*> twins;
  for (const auto& [kind, parts] : byKind)
    if (parts.size() > 1) twins.insert(parts.begin(), parts.end());
  // owners has one entry per pin, twins one per part. Equal sizes thus mean that all owners are
  // twins with a single pin here, and the search could find nothing.
  if (owners.size() != twins.size()) {
    std::vector<const qeInstComp*> sorted = owners;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const qeInstComp* a, const qeInstComp* b) { return pinCount(a) > pinCount(b); });
    std::unordered_set<const qeInstComp*> tried;
    for (const qeInstComp* c : sorted) {
      // owners repeats a part for each of its pins; tried makes sure it is examined once.
      if (twins.count(c) != 0 || pinCount(c) < 2 || !tried.insert(c).second) continue;
      if (qeInstPin* pin = firstPinInConnection(c)) return pin;
    }
  }

  // The largest part; the last one on equal counts.
  qeInstPin* chosen = nullptr;
  // Starts below any pin count, so even a one-pin part, refused by the earlier choices, can be
  // taken here.
  int32_t most = -1;
  for (qeInstPin* pin : candidates) {
    const qeInstComp* owner = qeInstVia::GetOwnerComponent(pin);
    if (owner == nullptr) continue;
    if (pinCount(owner) >= most) {
      most = pinCount(owner);
      chosen = pin;
    }
  }
  return chosen;
}

std::vector<const qeInstComp*> qeNetLength::SelectedParts() const {
  std::vector<const qeInstComp*> selected;
  const qeMgrObjCad::ObjectList* selection = board != nullptr ? board->GetSelectionManager().GetList(1) : nullptr;
  for (auto* node = selection != nullptr ? selection->GetHead() : nullptr; node != nullptr; node = node->next)
    if (node->value != nullptr && node->value->GetTypeCode() == QE_TYPE_INSTCOMP)
      selected.push_back(static_cast<const qeInstComp*>(node->value));
  // The sort must be stable to keep the selection order among parts of equal pin count.
  std::stable_sort(selected.begin(), selected.end(), [](const qeInstComp* a, const qeInstComp* b) {
    return a->GetPins().GetCount() > b->GetPins().GetCount();
  });
  return selected;
}

qeString qeNetLength::ChooseConnectionName(const NameSet& names) const {
  if (board == nullptr) return qeString("");
  const qeMgrNet* nets = board->GetNetManager();
  // Points into the caller's set, which stays unchanged here. Selected nets go first; nets with a
  // selected pin are considered only if there are none, and without either the name is empty.
  std::vector<const qeString*> chosen;
  for (const qeString& name : names) {
    const qeCadNet* net = nets != nullptr ? nets->FindNet(name) : nullptr;
    if (net != nullptr && (net->GetFlags() & qeObjCad::FLAG_SELECTED) != 0) chosen.push_back(&name);
  }
  if (chosen.empty())
    for (const qeString& name : names) {
      const PinList* pins = PinsOf(name);
      for (int32_t i = 0; pins != nullptr && i < pins->GetCount(); ++i)
        if (pins->GetAt(i) != nullptr && (pins->GetAt(i)->GetFlags() & qeObjCad::FLAG_SELECTED) != 0) {
          chosen.push_back(&name);
          // One selected pin is enough; going on would list the name again.
          break;
        }
    }
  // Generated names (N, digits and signs) lose against named nets.
  const qeString* best = nullptr;
  // Starting at 0 with a strict comparison drops names without counted letters and keeps the first
  // name on a tie. "N00123" scores 0, "NET5" scores 2 and "DATA0" scores 4, so "DATA0" wins.
  int32_t bestLetters = 0;
  for (const qeString* name : chosen) {
    int32_t letters = 0;
    for (const char* p = *name; *p != '\0'; ++p)
      if (((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) && *p != 'N' && *p != 'n') ++letters;
    if (letters > bestLetters) {
      bestLetters = letters;
      best = name;
    }
  }
  return best != nullptr ? *best : qeString("");
}

}  // namespace qeLibrary
