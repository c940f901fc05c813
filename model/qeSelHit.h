// qeSelHit: the per-type hit tests of the selection manager's picks. Each
// test reads the candidates the pick gathered into the manager (candidate
// buffer and count), the board filter and the manager's point scratch
// buffer, and appends its hits to the pick's target list.
//
// Tests that choose one best object keep a best layer id, starting at 4094;
// a lower id is nearer the top (1 is the top layer), and a hit replaces the
// best only from a layer strictly above it, so of two hits on one layer the
// earlier candidate stays.
//
// A candidate touching several filter rectangles is appended once.
#pragma once

#include <vector>

#include "model/qeMgrObjCad.h"

namespace qeLibrary {

namespace selhit {
class ListAppender;
}

class qeCadFilter;
class qeCadPcb;
class qeLine;
class qeNetSeg;
class qeObjCad;
class qePcbFilter;

class qeSelHit {
 public:
  using ObjectList = qeMgrObjCad::ObjectList;

  // The name condition: an empty pattern passes everything; otherwise the
  // object's own names are tried with the filter's name test (the net name
  // of nets, segments, vias and fills with a net; a pin's net name, number,
  // qualified and alternate name; a component's reference designator, part
  // name, geometry name and value), then the values of the attributes the
  // filter lists for the object's type (a property when the attribute is
  // empty).
  static bool MatchName(const qeCadFilter& filter, const qeObjCad* object);

  // Vias (point: best layer; rectangle: pad circle or box inside; name;
  // whole type). Null when the manager has no candidate buffer contents to
  // read, i.e. never for a valid manager; returns `target`.
  static ObjectList* PickVias(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // Guides: the nearest guide over all points within the guide pick width;
  // rectangles take guides inside them or crossed by them.
  static ObjectList* PickGuides(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // Fills: with the fill-outline flag the fill's outline; otherwise its
  // shapes, where a point well inside a hole (more than half the stroke
  // width from its edge) misses. Highest layer wins.
  static ObjectList* PickFills(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // For net picks: the net names of the best via under the points and of
  // the vias meeting the rectangles go into the manager's net-name set;
  // vias whose net name is already there are skipped.
  static void CollectViaNets(qeMgrObjCad& mgr, const qePcbFilter& filter);
  // For net picks: the net name of the nearest guide under the points and
  // of every guide inside or crossing the rectangles; no name condition.
  static void CollectGuideNets(qeMgrObjCad& mgr, const qePcbFilter& filter);
  // For net picks: the net names of the best segment under the points and
  // of every segment meeting the rectangles; traces of known nets skipped.
  static void CollectSegmentNets(qeMgrObjCad& mgr, const qePcbFilter& filter);
  // The straight segments, wires and arcs of candidate traces; the minimum
  // pick width of 20 pixels applies to the point stage of straight segments
  // and wires, arcs are hit at their drawn width.
  static ObjectList* PickSegments(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);

  // Pins of placed components and pins placed directly: pads first, then
  // drill holes when no pad was hit; highest layer wins. A pin whose
  // padstack has kind flag 0x20000 counts only on the topmost enabled layer
  // it shows on (IsShownOnUpperLayer false).
  static ObjectList* PickPins(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // Placed components by their placement outline; of two hits the narrower
  // (or, equally wide, the less tall) one wins.
  static ObjectList* PickComponents(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // The rectangle stages of PickPins, PickLabels and PickComponents in one
  // walk over the pins and components instead of one each: the hits of
  // each, in the order that test meets them, go to `pins`, `labels` and
  // `components`, a null vector leaving that test out. Only hits that
  // `claim` takes are kept (each object once, while the walk has it at
  // hand); the caller appends them to the claiming list. With an empty
  // name pattern the three tests of a rectangle pick are these stages.
  static void CollectComponentRectHits(qeMgrObjCad& mgr, const qePcbFilter& filter,
                                       selhit::ListAppender& claim, std::vector<qeObjCad*>* pins,
                                       std::vector<qeObjCad*>* labels,
                                       std::vector<qeObjCad*>* components);
  // Reference-designator labels (kind 2) of placed components.
  static ObjectList* PickLabels(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  static ObjectList* PickDimensions(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // Board shapes; a hit member of a shape group selects the group's shape.
  static ObjectList* PickShapes(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // The shapes and dimensions of the active review thread.
  static ObjectList* PickReviewMarkup(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // Gerber boards: the three point stages share one best object in the
  // manager (gerberBest, gerberBestLayer), which the caller resets before
  // and appends after them; a hit replaces it only from a higher layer.
  // Rectangles and select-all append directly; with straight segments
  // accepted, objects already carrying the filter's mode bits are skipped
  // and a draw or stroked region brings its whole group in, once.
  static ObjectList* PickGerberFlashes(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  static ObjectList* PickGerberLines(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  static ObjectList* PickGerberRegions(qeMgrObjCad& mgr, const qePcbFilter& filter, ObjectList& target);
  // For net picks: the net names of the best pin under the points (pads
  // only) and of every pin touching the rectangles.
  static void CollectPinNets(qeMgrObjCad& mgr, const qePcbFilter& filter);

  // The members of one board shape's group at filter point `pointIndex`
  // (or, with rectangles, against each rectangle): true, appending the
  // shape itself, at the first member hit.
  static bool HitShapeGroup(qeMgrObjCad& mgr, qeCadPcb* shape, const qePcbFilter& filter,
                            int32_t pointIndex, ObjectList& target);
  // The filter's shape or segment entry that stands for a Gerber object.
  static bool AcceptGerberObject(const qeCadPcb* object, const qePcbFilter& filter);
  // True when the instance shows on an enabled, accepted layer above `layer`.
  static bool IsShownOnUpperLayer(const qeMgrObjCad& mgr, const qePcbFilter& filter, int32_t layer,
                                  const qeCadPcb* instance);
  // The stroke of an arc segment (20 chords per full circle, caps at both
  // ends), against a point and a rectangle; no minimum pick width. Only
  // when no outline can be built does the chord stand for the arc.
  static bool ArcHitsPoint(qeMgrObjCad& mgr, const qeNetSeg& arc, const qePoint& point);
  static bool ArcTouchesRect(qeMgrObjCad& mgr, const qeNetSeg& arc, const qeRect& rect);

  // The segment meets the rectangle, a rectangle corner lies within
  // `distance` of it, or an end of it lies within `distance` of a side.
  static bool StrokeTouchesRect(const qeRect& rect, const qeLine& line, double distance);
};

}  // namespace qeLibrary
