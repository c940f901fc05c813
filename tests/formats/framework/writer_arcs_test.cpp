// One arc through every board writer, read back by our reader of the
// written format: every point of what comes back lies within a tenth of a
// mil of the true arc, and the pieces turn through the arc's whole sweep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fonts/qeFontTextStroker.h"
#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/boardstation/qePcbWriterMBS.h"
#include "formats/framework/qeManagedBoard.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/pads/qePcbWriterPAD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "formats/qea/qePcbWriterBRD.h"
#include "foundation/qeFile.h"
#include "geometry/qeGfxShape.h"
#include "geometry/qePolygon.h"
#include "geometry/qeTransform.h"
#include "geometry/qeUnits.h"
#include "model/library_fixtures.h"
#include "model/qeInstComp.h"
#include "model/qeInstPad.h"
#include "model/qeInstVia.h"
#include "model/qeLibComp.h"
#include "model/qeLibPad.h"
#include "model/qeLibStack.h"
#include "model/qeNetFill.h"
#include "model/qeNetSeg.h"
#include "model/qeNetTrace.h"
#include "model/qePcbGraphicShape.h"
#include "model/qePcbLayer.h"
#include "model/qeTypeCodes.h"
#include "support/msg_capture.h"

using namespace qeLibrary;
namespace fs = std::filesystem;

namespace {

constexpr double kRad = M_PI / 180;
constexpr uint32_t kSilk = 0x10002001;

// The arc in mil: centre, radius, start angle and signed sweep.
struct Arc {
  double cx = 1500, cy = 1200, radius = 500, from = 10.04, sweep = 127.33;
  qePoint At(double degrees, double toUnit) const {
    return qePoint((cx + radius * std::cos(degrees * kRad)) * toUnit,
                   (cy + radius * std::sin(degrees * kRad)) * toUnit);
  }
  // The distance of p (mil) from the arc: off the radius where p lies within
  // the sweep, else from the nearer end.
  double Off(const qePoint& p) const {
    double a = std::atan2(p.y - cy, p.x - cx) / kRad - from;
    if (sweep < 0) a = -a;
    a = std::fmod(std::fmod(a, 360) + 360, 360);
    if (a <= std::fabs(sweep) + 1e-9) return std::fabs(std::hypot(p.x - cx, p.y - cy) - radius);
    const qePoint s = At(from, 1), e = At(from + sweep, 1);
    return std::min(std::hypot(p.x - s.x, p.y - s.y), std::hypot(p.x - e.x, p.y - e.y));
  }
  // The angle p -> q turns about the centre, in degrees.
  double Turn(const qePoint& p, const qePoint& q) const {
    const double ux = p.x - cx, uy = p.y - cy, vx = q.x - cx, vy = q.y - cy;
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) / kRad;
  }
};

// A two-layer board in `unit` with two one-pin parts at the arc's ends, and
// the arc four times: routed on net ARC, drawn on the silkscreen, and as
// the round edge, closed by its chord, of a fill on net GND and of a plane
// cut-out on the top layer.
struct ArcBoard : qeManagedBoard {
  ArcBoard(int32_t unit, const Arc& arc) {
    board.SetDesignKind(0x30000);
    board.SetUnit(unit);
    board.SetName("ARCS");
    const double u = qeGetUnitFactor(QE_UNIT_MIL, unit);
    for (uint32_t id : {1u, 4094u, kSilk}) {
      auto* layer = new qePcbLayer();
      layer->SetLayer(static_cast<int32_t>(id));
      layer->SetName(id == 1 ? "TOP" : (id == 4094 ? "BOTTOM" : "SILK"));
      layers.AddLayer(layer);
    }
    qeLibPad* pad = qeTest::MakePad("P1", QE_SHAPE_CIRCLE, 40 * u, 40 * u, unit);
    library.AddPad(pad);
    qeLibStack* stack = qeTest::MakeStack("S1", pad, {1, 4094}, unit);
    stack->SetKindFlags(qeLibStack::KIND_PIN | qeLibStack::KIND_SMD);
    stack->AddBuildup(1, 4094);
    library.AddStack(stack);
    auto* cell = new qeLibComp();
    cell->SetName("ONE");
    cell->SetUnit(unit);
    qeInstPin* proto = qeTest::MakePin(stack, "", 0, 0);
    proto->SetPinIndex(1);
    proto->SetPinNumber("1");
    cell->AddChild(proto);
    cell->XUpdateBoundBox();
    library.AddComp(cell);
    const qePoint s = arc.At(arc.from, u), e = arc.At(arc.from + arc.sweep, u);
    const qePoint c(arc.cx * u, arc.cy * u, 0, (arc.sweep < 0 ? -1 : 1) * arc.radius * u);
    int n = 0;
    for (const qePoint& at : {s, e}) {
      auto* comp = static_cast<qeInstComp*>(cell->CreateInstance(at.x, at.y, 0, false, false));
      comp->SetRefDes(("U" + std::to_string(++n)).c_str());
      comp->SetPartName("ONE");
      comp->SetPlaced(true);
      qeInstPin* pin = qeTest::MakePin(stack, "ARC", at.x, at.y);
      pin->SetPinIndex(1);
      pin->SetPinNumber("1");
      comp->AddPin(pin);
      comp->XUpdateBoundBox();
      board.AddChild(comp);
    }
    auto* seg = new qeNetSegArc();
    seg->SetStart(s.x, s.y);
    seg->SetEnd(e.x, e.y);
    seg->SetCenter(c);
    seg->width = 8 * u;
    seg->SetLayer(1);
    seg->SetNetName("ARC");
    board.AddChild(seg);
    auto* trace = new qeNetTrace();
    trace->SetNetName("ARC");
    trace->SetLayer(1);
    trace->SetWidth(8 * u);
    for (const qePoint& p : {s, c, e}) trace->AddPoint(p, true);
    trace->AddSegment(seg);
    board.AddChild(trace);

    auto* drawn = new qePcbShape();
    auto* line = new qePolygon();
    for (const qePoint& p : {s, c, e}) line->AddPoint(p, true);
    drawn->SetOutline(line);
    drawn->SetLayer(kSilk);
    drawn->filled = 0;
    drawn->width = 10 * u;
    drawn->XUpdateBoundBox();
    board.AddChild(drawn);

    auto* cutout = new qePcbShape();
    auto* round = new qePolygon();
    for (const qePoint& p : {s, c, e, s}) round->AddPoint(p, true);
    cutout->SetOutline(round);
    cutout->SetLayer(1);
    // A plane cut-out, as the BoardStation reader marks it and as the others do.
    cutout->SetFlags(0x10001);
    cutout->SetKeepoutFlags(qePcbShape::KEEPOUT_PLANE);
    cutout->filled = 1;
    cutout->XUpdateBoundBox();
    board.AddChild(cutout);

    auto* fill = new qeNetFill();
    fill->SetNetName("GND");
    fill->SetLayer(4094);
    auto* edge = new qePolygon();
    for (const qePoint& p : {s, c, e, s}) edge->AddPoint(p, true);
    fill->SetOutline(edge);
    auto* piece = new qeNetShape();
    piece->SetLayer(4094);
    piece->SetOutline(edge->Clone());
    fill->AddShape(piece);
    board.AddChild(fill);
  }
};

fs::path Scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("norvane_writer_arcs_" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Each writer with the reader of what it writes.
struct Writer {
  const char* name;
  std::function<bool(const qeLibBoard&, const fs::path&, qeManagedBoard&)> roundTrip;
};

const Writer kWriters[] = {
    {"BoardStation",
     [](const qeLibBoard& board, const fs::path& dir, qeManagedBoard& back) {
       qePcbWriterMBS writer(&board);
       qeFile target((dir / "design").string().c_str());
       if (!writer.Export(&target)) return false;
       qePcbParserMBS reader(qeFile(dir.string().c_str()));
       reader.Parse(&back.board);
       return true;
     }},
    {"PADS",
     [](const qeLibBoard& board, const fs::path& dir, qeManagedBoard& back) {
       qePcbWriterPAD writer(&board);
       const std::string path = (dir / "arcs.asc").string();
       qeFile target(path.c_str());
       if (!writer.Export(&target)) return false;
       qePcbParserPAD reader(qeFile(path.c_str()));
       reader.Parse(&back.board);
       return true;
     }},
    {"Allegro export",
     [](const qeLibBoard& board, const fs::path& dir, qeManagedBoard& back) {
       qePcbWriterBRD writer(&board);
       qeFile target((dir / "arcs.brd").string().c_str());
       if (!writer.Export(&target)) return false;
       qeLoadQeaBoard(qeFile((dir / "qed2pcb" / "qed2pcb.qea").string().c_str()), &back.board);
       return true;
     }},
};

// What came back of one of the three, as pieces in mil: a line (two ends)
// or an arc (ends, centre and turn).
struct Piece {
  qePoint a, b, centre;
  bool arc = false;
  bool clockwise = false;
};

void AddPolygon(const qePolygon& polygon, double toMil, std::vector<Piece>& out) {
  const int32_t n = polygon.GetCount();
  auto mil = [&](const qePoint& p) { return qePoint(p.x * toMil, p.y * toMil, 0, p.r * toMil); };
  for (int32_t i = 0; i + 1 < n; ++i) {
    const qePoint p = mil(polygon.GetAt(i)), q = mil(polygon.GetAt(i + 1));
    if (q.IsArc() && i + 2 < n) {
      out.push_back({p, mil(polygon.GetAt(i + 2)), q, true, q.r < 0});
      ++i;
    } else if (!p.IsArc()) {
      out.push_back({p, q, {}, false, false});
    }
  }
}

std::vector<Piece> Collect(const qeLibBoard& board, const char* what) {
  const double toMil = qeGetUnitFactor(board.GetUnit(), QE_UNIT_MIL);
  std::vector<Piece> out;
  const auto& children = board.GetChildren();
  for (int32_t i = 0; i < children.GetCount(); ++i) {
    const qeCadPcb* o = children.GetAt(i);
    if (o == nullptr) continue;
    const uint32_t type = o->GetTypeCode();
    if (std::string(what) == "route" && (type == QE_TYPE_NETSEG || type == QE_TYPE_NETSEGARC)) {
      const auto* seg = static_cast<const qeNetSeg*>(o);
      if (seg->GetNetName() != qeString("ARC")) continue;
      Piece p{qePoint(seg->start.x * toMil, seg->start.y * toMil), qePoint(seg->end.x * toMil, seg->end.y * toMil), {}};
      if (type == QE_TYPE_NETSEGARC) {
        const qePoint c = static_cast<const qeNetSegArc*>(o)->GetCenter();
        p.centre = qePoint(c.x * toMil, c.y * toMil, 0, c.r * toMil);
        p.arc = true;
        p.clockwise = c.r < 0;
      }
      out.push_back(p);
    } else if (std::string(what) == "cut-out" && type == QE_TYPE_PCBSHAPE) {
      // On the top layer or marked as a cut-out; a reader may keep the cut
      // as the shape's void.
      const auto* shape = static_cast<const qePcbShape*>(o);
      if (shape->GetLayer() != 1 && (shape->GetFlags() & 0x10000u) == 0) continue;
      if (shape->GetOutline() != nullptr) AddPolygon(*shape->GetOutline(), toMil, out);
      for (int32_t k = 0; k < shape->GetVoids().GetCount(); ++k)
        if (shape->GetVoids().GetAt(k) != nullptr) AddPolygon(*shape->GetVoids().GetAt(k), toMil, out);
    } else if (std::string(what) == "silkscreen" && type == QE_TYPE_PCBSHAPE) {
      const auto* shape = static_cast<const qePcbShape*>(o);
      if (static_cast<uint32_t>(shape->GetLayer()) == kSilk && shape->GetOutline() != nullptr)
        AddPolygon(*shape->GetOutline(), toMil, out);
    } else if (std::string(what) == "silkscreen" && type == QE_TYPE_INSTCOMP) {
      // A reader may keep the board's drawing in a board geometry part.
      const auto* comp = static_cast<const qeInstComp*>(o);
      const qeLibComp* cell = comp->GetLibComp();
      qeTransform placed;
      if (cell == nullptr || !comp->BuildPlacementTransform(placed)) continue;
      for (int32_t k = 0; k < cell->GetChildren().GetCount(); ++k) {
        const auto* shape = dynamic_cast<const qePcbShape*>(cell->GetChildren().GetAt(k));
        if (shape == nullptr || static_cast<uint32_t>(shape->GetLayer()) != kSilk || shape->GetOutline() == nullptr)
          continue;
        std::unique_ptr<qePolygon> copy(shape->GetOutline()->Clone());
        for (int32_t v = 0; v < copy->GetCount(); ++v) {
          qePoint p = copy->GetAt(v);
          const double r = p.r;
          placed.TransformPoint(&p);
          p.r = r;
          copy->GetAt(v) = p;
        }
        AddPolygon(*copy, toMil, out);
      }
    } else if (std::string(what) == "fill" && type == QE_TYPE_NETFILL) {
      const auto* fill = static_cast<const qeNetFill*>(o);
      if (fill->GetNetName() != qeString("GND")) continue;
      // Its outline, or where a reader keeps none, its pieces.
      if (fill->GetOutline() != nullptr && fill->GetOutline()->GetCount() > 0) {
        AddPolygon(*fill->GetOutline(), toMil, out);
        continue;
      }
      for (int32_t k = 0; k < fill->GetShapes().GetCount(); ++k)
        if (fill->GetShapes().GetAt(k) != nullptr && fill->GetShapes().GetAt(k)->GetOutline() != nullptr)
          AddPolygon(*fill->GetShapes().GetAt(k)->GetOutline(), toMil, out);
    }
  }
  return out;
}

// How far the pieces stray from the arc at worst (ends, and 64 steps along
// each), and the angle they turn through about its centre. A straight piece
// from one end of the arc to the other (a fill's closing chord) is left out.
struct Measured {
  int pieces = 0;
  double worst = 0, turned = 0;
};

Measured Measure(const std::vector<Piece>& pieces, const Arc& arc) {
  const qePoint s = arc.At(arc.from, 1), e = arc.At(arc.from + arc.sweep, 1);
  auto far = [](const qePoint& p, const qePoint& q) { return std::hypot(p.x - q.x, p.y - q.y); };
  Measured m;
  for (const Piece& p : pieces) {
    if (!p.arc && std::min(far(p.a, s) + far(p.b, e), far(p.a, e) + far(p.b, s)) < 0.2) continue;
    ++m.pieces;
    std::vector<qePoint> at;
    if (p.arc) {
      const double r = far(p.a, p.centre);
      const double a0 = std::atan2(p.a.y - p.centre.y, p.a.x - p.centre.x);
      double d = std::atan2(p.b.y - p.centre.y, p.b.x - p.centre.x) - a0;
      while (p.clockwise && d >= 0) d -= 2 * M_PI;
      while (!p.clockwise && d <= 0) d += 2 * M_PI;
      for (int k = 0; k <= 64; ++k)
        at.emplace_back(p.centre.x + r * std::cos(a0 + d * k / 64), p.centre.y + r * std::sin(a0 + d * k / 64));
      at.back() = p.b;
      m.worst = std::max(m.worst, std::fabs(std::fabs(p.centre.r) - arc.radius));
    } else {
      for (int k = 0; k <= 64; ++k) at.emplace_back(p.a.x + (p.b.x - p.a.x) * k / 64, p.a.y + (p.b.y - p.a.y) * k / 64);
    }
    for (size_t k = 0; k < at.size(); ++k) {
      m.worst = std::max(m.worst, arc.Off(at[k]));
      if (k > 0) m.turned += arc.Turn(at[k - 1], at[k]);
    }
  }
  return m;
}

}  // namespace

// A 500-mil arc, routed, drawn, and as the edge of a fill and of a cut-out,
// in mil and mm designs and both ways round, through each writer and back.
TEST(WriterArcs, EveryWriterKeepsTheArcWithinATenthOfAMil) {
  qeRegisterFontTextStroker();
  qeTest::MsgCapture quiet;
  for (const Writer& writer : kWriters) {
    for (int32_t unit : {QE_UNIT_MIL, QE_UNIT_MM}) {
      for (double sweep : {127.33, -127.33}) {
        Arc arc;
        arc.sweep = sweep;
        const std::string label =
            std::string(writer.name) + (unit == QE_UNIT_MM ? " mm" : " mil") + (sweep < 0 ? " clockwise" : "");
        SCOPED_TRACE(label);
        ArcBoard board(unit, arc);
        qeManagedBoard back;
        ASSERT_TRUE(writer.roundTrip(board.board, Scratch(label), back));
        for (const char* what : {"route", "silkscreen", "fill", "cut-out"}) {
          SCOPED_TRACE(what);
          const Measured m = Measure(Collect(back.board, what), arc);
          EXPECT_GT(m.pieces, 0);
          EXPECT_LE(m.worst, 0.1) << "mil off the arc";
          // The pieces reach both ends within a tenth of a mil along the
          // arc; a closed outline may run the other way round.
          EXPECT_NEAR(std::fabs(m.turned) * kRad * arc.radius, std::fabs(arc.sweep) * kRad * arc.radius, 0.1);
        }
      }
    }
  }
  // fs::remove_all(Scratch("").parent_path());
}
