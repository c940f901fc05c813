// The net family's base qePcbNet and the routed segments: straight segments,
// arcs, bond wires and guides (ratsnest lines). Every one of them is a
// graphic line as well, so code that holds a segment as a qeGfxLine stores,
// copies and transforms the whole segment.
#pragma once

#include <cstdint>

#include "foundation/qeSlotPool.h"
#include "foundation/qeString.h"
#include "geometry/qeGfxLine.h"
#include "model/qeCadPcb.h"

namespace qeLibrary {

class qeCadNet;
class qeMgrLayer;
class qeMgrNet;
class qeNetConn;
class qeNetTrace;
class qePcbLayer;

// The net manager of a board object that is a board; null for anything else
// (defined with the board).
qeMgrNet* qeGetBoardNets(const qeCadPcb* board);

// Base of every object that carries copper, or a connection, of one named
// net. The record is the board-object record followed by the net name.
class qePcbNet : public qeCadPcb {
 public:
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Board-object reset, both links null, net name blanked.
  void Reset() override;
  // Binds the net link through the board's net manager (when it has one) and
  // the layer link through its layer manager (when it has one). Nothing
  // without a board.
  void Link(qeCadPcb* board) override;
  // The layer link becomes the manager's layer under the layer id, or null;
  // nothing without a manager.
  void LinkLayer(const qeMgrLayer* layers);

  const qeString& GetNetName() const { return m_netName; }
  void SetNetName(const qeString& name) { m_netName = name; }
  qeCadNet* GetNet() const { return m_pNet; }
  void SetNet(qeCadNet* net) { m_pNet = net; }
  qePcbLayer* GetLayerRef() const { return m_pLayer; }
  // Null drops the link (a copy taken to another board that has no layer
  // manager must not keep the source board's layer).
  void SetLayerRef(qePcbLayer* layer) { m_pLayer = layer; }

  // Code, owner, flags, box, layer (through the source's GetLayer), links
  // and net name. The id stays and the attributes are not copied.
  void CopyFrom(const qePcbNet& other);

 protected:
  qePcbNet(qeObjCad* owner, uint32_t typeCode) : qeCadPcb(owner, typeCode) {}
  // The board-object record of Read without the net name.
  void XReadNetBase(qeArchive& archive);

 private:
  qeCadNet* m_pNet = nullptr;
  qePcbLayer* m_pLayer = nullptr;
  qeString m_netName;
};

// A straight routed segment between two points with a copper width.
class qeNetSeg : public qePcbNet, public qeGfxLine {
 public:
  QE_SLOT_POOLED(qeNetSeg)

  explicit qeNetSeg(qeObjCad* owner = nullptr) : qeNetSeg(owner, QE_TYPE_NETSEG) {}

  // The net record, both points as four doubles each, the width, and the
  // style from archive version 20190201.
  void Write(qeArchive& archive) const override;
  // The same, with 4-byte floats before archive version 20190324; ends with
  // XUpdateBoundBox.
  void Read(qeArchive& archive) override;
  // Net reset; width, style and the run-time links cleared; points kept.
  void Reset() override;
  // Both end points through the transform, width scaled.
  void Transform(const qeTransform& transform) override;
  // The rectangle of the two end points, ordered, grown by half the width.
  void XUpdateBoundBox() override;
  virtual int32_t GetStartLayer() const { return GetLayer(); }
  virtual bool IsEmpty() const { return false; }
  qeNetSeg* Clone() const override;
  // Net part, points, width, style and the run-time links.
  void CopyFrom(const qeNetSeg& other);

  // Length of the segment as routed: the chord for straight segments, the
  // length along the arc for arcs.
  virtual double GetLength() const;

  // Pick test at a view scale (pixels per unit; -1 for the centre line
  // only): the segment's own width is not used. `distance` receives the
  // distance from the point to the centre line.
  bool HitTest(const qePoint& point, double viewScale, double& distance) const;

  qeNetConn* GetStartConnection() const { return m_pStartConn; }
  void SetStartConnection(qeNetConn* conn) { m_pStartConn = conn; }
  qeNetConn* GetEndConnection() const { return m_pEndConn; }
  void SetEndConnection(qeNetConn* conn) { m_pEndConn = conn; }
  qeNetTrace* GetTrace() const { return m_pTrace; }
  void SetTrace(qeNetTrace* trace) { m_pTrace = trace; }

  // Per-class reader of straight segments.
  static void ReadObject(qeArchive& archive, qeCadPcb*& slot);

 protected:
  qeNetSeg(qeObjCad* owner, uint32_t typeCode) : qePcbNet(owner, typeCode) {}

 private:
  // Run-time links set by the connection and trace steps; valid until the
  // connection manager or the traces are rebuilt.
  qeNetConn* m_pStartConn = nullptr;
  qeNetConn* m_pEndConn = nullptr;
  qeNetTrace* m_pTrace = nullptr;
};

// A routed arc: the segment's points are its ends; the centre's r is the
// signed radius (negative: clockwise from start to end).
class qeNetSegArc : public qeNetSeg {
 public:
  explicit qeNetSegArc(qeObjCad* owner = nullptr) : qeNetSeg(owner, QE_TYPE_NETSEGARC) {}

  // The segment record, then the centre as four doubles.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Segment reset; centre x, y and z zero (its r stays).
  void Reset() override;
  // Ends and centre through the transform; the radius is scaled and its
  // sign turned when the transform mirrors, so the arc keeps its path.
  void Transform(const qeTransform& transform) override;
  // The box of the whole circle, grown by half the width.
  void XUpdateBoundBox() override;
  qeNetSegArc* Clone() const override;
  double GetLength() const override { return GetArcLength(); }

  qePoint GetCenter() const { return m_center; }
  void SetCenter(const qePoint& center) { m_center = center; }
  // Length along the arc; the radius is the distance from start to centre.
  double GetArcLength() const;

 private:
  qePoint m_center;
};

// A bond wire from its own layer to a second layer.
class qeNetSegWire : public qeNetSeg {
 public:
  explicit qeNetSegWire(qeObjCad* owner = nullptr) : qeNetSeg(owner, QE_TYPE_NETSEGWIRE) {}

  // The segment record, then the end layer.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // As the segment's; the end layer stays.
  qeNetSegWire* Clone() const override;
  virtual int32_t GetEndLayer() const { return m_endLayer; }
  void SetEndLayer(int32_t layer) { m_endLayer = layer; }

 private:
  int32_t m_endLayer = 0;
};

// A guide (ratsnest line) between two points to be connected. The layer id
// is the layer at the start point, the second layer the one at the end.
class qeNetSegGuide : public qeNetSeg {
 public:
  explicit qeNetSegGuide(qeObjCad* owner = nullptr) : qeNetSeg(owner, QE_TYPE_NETSEGGUIDE) {}

  // The segment record, then the second layer.
  void Write(qeArchive& archive) const override;
  void Read(qeArchive& archive) override;
  // Segment reset; second layer 0.
  void Reset() override;
  qeNetSegGuide* Clone() const override;
  // The layer at the end point (the second layer).
  int32_t GetStartLayer() const override { return m_secondLayer; }
  // The layer at the start point (the layer id).
  virtual int32_t GetEndLayer() const { return GetLayer(); }
  // The layer at the end point.
  int32_t GetSecondLayer() const { return m_secondLayer; }
  void SetSecondLayer(int32_t layer) { m_secondLayer = layer; }

 private:
  int32_t m_secondLayer = 0;
};

}  // namespace qeLibrary
