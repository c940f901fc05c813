// The translators' exports read back by our own readers: the PADS ASCII
// file by the PADS reader, the BoardStation design folder (unpacked from the
// tar a user would carry) by the BoardStation reader, and the Allegro
// route's exchange file (unpacked from its ZIP) by the exchange-format
// reader. Each read-back is compared with the board that was exported:
// where the parts, pins, vias, traces and fill pieces are, and how far the
// board reaches, not only how many there are.
#include <cmath>
#include <map>
#include <set>

#include "formats/boardstation/qePcbParserMBS.h"
#include "formats/pads/qePcbParserPAD.h"
#include "formats/qea/qePcbParserMXE.h"
#include "geometry/qeUnits.h"
#include "integration/translators/qeTranslatorRules.h"
#include "model/qeInstComp.h"
#include "model/qeInstVia.h"
#include "model/qeLibBoard.h"
#include "model/qeNetFill.h"
#include "model/qeNetTrace.h"
#include "model/qeTypeCodes.h"
#include "translator_fixture.h"

namespace qeTest {
namespace {

// Where a board's objects are, in mils to two decimals (every writer
// rounds finer than that).
struct Places {
  std::map<std::string, std::string> parts;  // reference -> "x y top angle" or "x y bottom"
  std::multiset<std::string> pins;           // "x y" of every pin, of a part or of the board
  std::multiset<std::string> vias;           // "x y"
  std::multiset<std::string> segments;       // straight segments: "layer x1 y1 x2 y2 width w", ends ordered
  std::multiset<std::string> traceEnds;      // each trace's two ends, ordered, with its layer
  std::multiset<std::string> pieces;         // fill pieces: "layer box voids"
  std::string extent;                        // the board's box
};

class Mils {
 public:
  explicit Mils(const qeLibBoard& board) : f_(qeGetUnitFactor(board.GetUnit(), QE_UNIT_MIL)) {}
  std::string operator()(double v) const {
    char text[32];
    const double m = v * f_;
    std::snprintf(text, sizeof text, "%.2f", std::fabs(m) < 5e-3 ? 0.0 : m);
    return text;
  }
  std::string operator()(const qePoint& p) const { return (*this)(p.x) + " " + (*this)(p.y); }
  std::string operator()(const qeRect& r) const {
    return (*this)(r.GetMinX()) + " " + (*this)(r.GetMinY()) + " " + (*this)(r.GetMaxX()) + " " + (*this)(r.GetMaxY());
  }
  // Two points in a fixed order, so that a reversed segment is the same.
  std::string operator()(const qePoint& a, const qePoint& b) const {
    const std::string x = (*this)(a), y = (*this)(b);
    return x < y ? x + " " + y : y + " " + x;
  }

 private:
  double f_;
};

std::string Angle(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", std::fmod(std::fmod(degrees, 360) + 360, 360));
  return text;
}

std::string Text(const qeString& s) { return s.GetText() != nullptr ? s.GetText() : ""; }

Places Collect(const qeLibBoard& board) {
  const Mils mil(board);
  Places p;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* o = board.GetChildren().GetAt(i);
    if (o == nullptr) continue;
    const std::string layer = std::to_string(o->GetLayer()) + " ";
    switch (o->GetTypeCode()) {
      case QE_TYPE_INSTCOMP: {
        const auto* c = static_cast<const qeInstComp*>(o);
        // A bottom part's angle is counted the other way round by some
        // formats; its pins say where it points.
        p.parts[Text(c->GetRefDes())] = mil(c->GetOrigin()) + (c->IsMirrored() ? " bottom" : " top " + Angle(c->GetAngle()));
        for (int32_t k = 0; k < c->GetPins().GetCount(); ++k) p.pins.insert(mil(c->GetPins().GetAt(k)->GetOrigin()));
        break;
      }
      case QE_TYPE_INSTPIN: p.pins.insert(mil(static_cast<const qeInstPin*>(o)->GetOrigin())); break;
      case QE_TYPE_INSTVIA: p.vias.insert(mil(static_cast<const qeInstVia*>(o)->GetOrigin())); break;
      case QE_TYPE_NETSEG: {
        const auto* s = static_cast<const qeNetSeg*>(o);
        p.segments.insert(layer + mil(s->start, s->end) + " width " + mil(s->width));
        break;
      }
      case QE_TYPE_NETTRACE: {
        const auto* t = static_cast<const qeNetTrace*>(o);
        if (t->GetCount() > 0) p.traceEnds.insert(layer + mil(t->GetAt(0), t->GetAt(t->GetCount() - 1)));
        break;
      }
      case QE_TYPE_NETFILL:
        for (int32_t k = 0; k < static_cast<const qeNetFill*>(o)->GetShapes().GetCount(); ++k) {
          const qeNetShape* piece = static_cast<const qeNetFill*>(o)->GetShapes().GetAt(k);
          if (piece == nullptr || piece->GetOutline() == nullptr) continue;
          p.pieces.insert(layer + mil(piece->GetOutline()->GetBounds()) + " voids " +
                          std::to_string(piece->GetVoids().GetCount()));
        }
        break;
      default: break;
    }
  }
  p.extent = mil(board.GetBoundBox());
  return p;
}

template <typename C>
std::string Lines(const C& c) {
  std::string out;
  for (const auto& v : c) out += v + "\n";
  return out;
}
std::string Lines(const std::map<std::string, std::string>& m) {
  std::string out;
  for (const auto& [k, v] : m) out += k + ": " + v + "\n";
  return out;
}

// The read-back of one export, the reader deleted (its post-read steps
// done) before the board is looked at.
template <typename Reader>
void ReadInto(qeManagedBoard& board, const std::string& path) {
  auto reader = std::make_unique<Reader>(qeFile(path.c_str()));
  reader->Parse(&board.board);
}

class TranslatorReadBack : public TranslatorTest {
 protected:
  void SetUp() override {
    TranslatorTest::SetUp();
    ReadInto<qePcbParserMXE>(source, std::string(norvane_test_data_dir()) + "/translators/board.qea");
    ASSERT_EQ(Collect(source.board).parts.size(), 3u);
  }
  stTranslatorJob SourceJob(const std::string& output) {
    stTranslatorJob job = Job(output);
    job.board = &source.board;
    return job;
  }
  // Unpacks an archive with the user's own tool into a new folder.
  void Unpack(const std::vector<std::string>& command, const std::string& folder) {
    fs::create_directories(folder);
    const RunResult r = RunTool(command);
    EXPECT_EQ(r.code, 0) << r.output;
  }

  // No tool is installed: every route ends in the file a user would carry.
  ScopedEnv cds{"CDSROOT", nullptr}, sigrity{"SIGRITY_EDA_DIR", nullptr};
  ScopedEnv mgc{"MGC_HOME", nullptr}, mgcbs{"MGC_HOMEBS", nullptr};
  qeManagedBoard source;
};

// How a read-back may differ from the source, by the target format's own
// rules; anything else is a fault.
struct Allowed {
  // The one part the format adds: the board's free pin becomes a part
  // (PADS has no pin outside a part), the board geometry becomes a placed
  // cell (BoardStation, Allegro).
  std::string extraPart;
  // BoardStation wires are straight: an arc comes back as chords.
  bool arcsAsChords = false;
  // BoardStation writes the fill pieces of a board from elsewhere as
  // islands, which its reader does not bind: the fill keeps its outline.
  bool piecesDropped = false;
  // The board's box where the format does not carry the outline's stroke.
  std::string extent = {};
};

// Every chord point of the arc from (0, 0) about (10, 0) to (20, 0) on
// layer 2 lies on its circle, and no chord strays from the arc by more
// than the writers' tolerance of a tenth of a mil (so a half circle of
// radius 10 mil needs at least 12 chords).
void ExpectChordsFollowTheArc(const qeLibBoard& board) {
  const double f = qeGetUnitFactor(board.GetUnit(), QE_UNIT_MIL);
  int chords = 0;
  for (int32_t i = 0; i < board.GetChildren().GetCount(); ++i) {
    const qeCadPcb* o = board.GetChildren().GetAt(i);
    if (o == nullptr || o->GetTypeCode() != QE_TYPE_NETSEG || o->GetLayer() != 2) continue;
    const auto* s = static_cast<const qeNetSeg*>(o);
    const qePoint a(s->start.x * f, s->start.y * f), b(s->end.x * f, s->end.y * f);
    for (const qePoint& p : {a, b}) EXPECT_NEAR(std::hypot(p.x - 10, p.y), 10, 0.01) << p.x << " " << p.y;
    const double sag = 10 - std::hypot((a.x + b.x) / 2 - 10, (a.y + b.y) / 2);
    EXPECT_LE(sag, 0.1 + 0.01) << a.x << " " << a.y << " - " << b.x << " " << b.y;
    ++chords;
  }
  EXPECT_GE(chords, 12);
}

void ExpectSamePlaces(const qeLibBoard& sourceBoard, const qeLibBoard& backBoard, const Allowed& allowed) {
  Places a = Collect(sourceBoard), b = Collect(backBoard);
  ASSERT_EQ(b.parts.count(allowed.extraPart), 1u) << Lines(b.parts);
  b.parts.erase(allowed.extraPart);
  EXPECT_EQ(Lines(b.parts), Lines(a.parts));
  EXPECT_EQ(Lines(b.pins), Lines(a.pins));
  EXPECT_EQ(Lines(b.vias), Lines(a.vias));
  EXPECT_EQ(Lines(b.traceEnds), Lines(a.traceEnds));
  if (allowed.arcsAsChords) {
    // The straight segments are all there; the rest are the arc's chords.
    for (const std::string& s : a.segments) EXPECT_EQ(b.segments.count(s), a.segments.count(s)) << s;
    ExpectChordsFollowTheArc(backBoard);
  } else {
    EXPECT_EQ(Lines(b.segments), Lines(a.segments));
  }
  EXPECT_EQ(Lines(b.pieces), allowed.piecesDropped ? "" : Lines(a.pieces));
  EXPECT_EQ(b.extent, allowed.extent.empty() ? a.extent : allowed.extent);
}

// A plain name and one with every character a shell or cmd line would
// take apart: the export reads back the same under both.
const char* const kNames[] = {"board", "a\"b%c&d$e`f\ng;h (x)"};

TEST_F(TranslatorReadBack, PadsAsciiReadsBackWhereTheBoardWas) {
  // The ASCII route, and the ".pcb" route without PADS Layout, which keeps
  // its ASCII file, at the other version the dialog offers.
  for (const char* name : kNames)
    for (const auto& [extension, version] : {std::pair<const char*, int32_t>{"asc", 0x40006}, {"pcb", 0x40005}}) {
      SCOPED_TRACE(std::string(name) + "." + extension);
      const std::string output = tmp / (std::string(name) + "." + extension);
      stTranslatorJob job = SourceJob(output);
      job.padsVersion = version;
      qeRunPadsJob(job);
      ASSERT_TRUE(job.exported);
      qeManagedBoard back;
      ReadInto<qePcbParserPAD>(back, qeReplaceExtension(output, "asc"));
      EXPECT_EQ(back.board.GetDesignKind(), version);
      ExpectSamePlaces(source.board, back.board, {"MH1"});
    }
}

TEST_F(TranslatorReadBack, BoardStationTarReadsBackWhereTheBoardWas) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const std::string out = tmp / "out", unpack = tmp / "unpack";
    fs::remove_all(out);
    fs::remove_all(unpack);
    fs::create_directories(out + "/" + name);
    stTranslatorJob job = SourceJob(out + "/" + name);
    qeRunBoardStationJob(job);
    ASSERT_FALSE(job.archive.empty());
    Unpack({"tar", "xf", job.archive, "-C", unpack}, unpack);
    qeManagedBoard back;
    ReadInto<qePcbParserMBS>(back, unpack + "/" + name);
    Allowed allowed;
    allowed.extraPart = "$MechaBoard";
    allowed.arcsAsChords = true;
    allowed.piecesDropped = true;
    ExpectSamePlaces(source.board, back.board, allowed);
  }
}

TEST_F(TranslatorReadBack, AllegroZipReadsBackWhereTheBoardWas) {
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    const std::string out = tmp / "out", unpack = tmp / "unpack";
    fs::remove_all(out);
    fs::remove_all(unpack);
    fs::create_directories(out);
    stTranslatorJob job = SourceJob(out + "/" + name + ".brd");
    qeRunAllegroJob(job);
    ASSERT_FALSE(job.archive.empty());
    Unpack({"unzip", "-q", job.archive, "-d", unpack}, unpack);
    qeManagedBoard back;
    ReadInto<qePcbParserMXE>(back, unpack + "/qed2pcb/qed2pcb.qea");
    Allowed allowed;
    // The outline is written as a filled outline without its 10-wide
    // stroke: the 8-wide arc at the origin then sets the left edge.
    allowed.extent = "-4.00 -14.00 2000.00 1000.00";
    ExpectSamePlaces(source.board, back.board, allowed);
  }
}

}  // namespace
}  // namespace qeTest
