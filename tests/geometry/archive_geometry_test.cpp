/*
 * Checks how points, sizes, rectangles, lines, colours and colour maps are laid out in an archive
 * and come back from it. Several tests write to a qeArchiveString and read the same object back,
 * since reading starts at the first byte without a rewind; others load a hand-built byte stream.
 * The version set on the archive decides whether coordinates are read as floats or doubles, so it
 * must be set before the first read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "foundation/qeArchive.h"
#include "foundation/qeArchiveFile.h"
#include "geometry/qeColor.h"
#include "geometry/qeLine.h"
#include "geometry/qePoint.h"
#include "geometry/qeRect.h"
#include "geometry/qeSize.h"

using namespace qeLibrary;

namespace {

std::vector<uint8_t> Bytes(const qeArchiveString& ar) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(ar.GetData());
  return std::vector<uint8_t>(data, data + ar.GetLength());
}

// Joins the memory images of the values in host byte order. T is named at the call so that a mixed
// list such as {1.5, -2, 3} converts to one type instead of failing deduction.
template <class T>
std::vector<uint8_t> Raw(std::initializer_list<T> values) {
  std::vector<uint8_t> out;
  for (T v : values) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
  }
  return out;
}

}  // namespace

TEST(ArchiveGeometry, WritersAlwaysWriteDoubles) {
  // The versions lie on both sides of the reader's gate at 20190324; the output must not differ
  // between them.
  for (uint32_t version : {1u, 20190323u, 20190324u}) {
    qeArchiveString ar;
    ar.SetVersion(version);
    ar.WritePoint(qePoint(1.5, -2, 3, 0.25));
    EXPECT_EQ(Bytes(ar), Raw<double>({1.5, -2, 3, 0.25})) << version;
    ar.WriteSize(qeSize(7, 8));
    EXPECT_EQ(ar.GetLength(), 32 + 16) << version;
  }
}

TEST(ArchiveGeometry, VersionGateSelectsFloatsOrDoubles) {
  struct Gate {
    uint32_t version;
    int pointBytes;
  } gates[] = {{1, 16}, {20190323, 16}, {20190324, 32}, {20250101, 32}};
  for (const Gate& g : gates) {
    std::vector<uint8_t> stream;
    if (g.pointBytes == 16) {
      // These values are exactly representable as floats, so after widening they equal the doubles
      // compared below.
      stream = Raw<float>({1.5f, -2.0f, 3.0f, 0.25f, 10.0f, 20.0f});
    } else {
      stream = Raw<double>({1.5, -2, 3, 0.25, 10, 20});
    }
    qeArchiveString ar;
    ar.Load(stream.data(), static_cast<int32_t>(stream.size()));
    ar.SetVersion(g.version);
    qePoint p;
    qeSize s;
    ar.ReadPoint(p);
    // Checked between the two reads so that a wrong width for the point cannot be hidden by the
    // size: four coordinates take 16 bytes as floats and 32 as doubles.
    EXPECT_EQ(ar.GetReadPosition(), g.pointBytes) << g.version;
    ar.ReadSize(s);
    EXPECT_EQ(p, qePoint(1.5, -2, 3, 0.25)) << g.version;
    EXPECT_EQ(s.width, 10);
    EXPECT_EQ(s.height, 20);
    EXPECT_EQ(ar.GetRemaining(), 0) << g.version;
    EXPECT_FALSE(ar.HasFailed());
  }
}

TEST(ArchiveGeometry, RectLineAndOptionalPointRoundTrip) {
  qeArchiveString ar;
  ar.SetVersion(20190324);
  const qeRect rect(10, 20, -5, 7.25);
  const qeLine line(qePoint(1, 2, 3, 4), qePoint(5, 6, 7, -8));
  const qePoint centre(0.5, 0.5, 0, -3);
  ar.WritePoint(rect).WriteLine(line).WriteOptionalPoint(nullptr).WriteOptionalPoint(&centre);
  // The rectangle went through WritePoint as four coordinates, 32 bytes. The line's two points add
  // 64, the absent point only its 4-byte word, and the present one 4 + 32, which makes 136.
  EXPECT_EQ(ar.GetLength(), 32 + 64 + 4 + 4 + 32);

  qeRect r;
  qeLine l;
  qePoint existing(9, 9);
  qePoint* untouched = &existing;
  qePoint* created = nullptr;
  // An absent point leaves both the pointer and the point it refers to as they were; a present one
  // read into a null pointer is allocated, and the caller must delete it.
  ar.ReadPoint(r).ReadLine(l).ReadOptionalPoint(untouched).ReadOptionalPoint(created);
  EXPECT_EQ(r.x1, 10);
  EXPECT_EQ(r.y2, 7.25);
  EXPECT_EQ(l.start, line.start);
  EXPECT_EQ(l.end, line.end);
  EXPECT_EQ(untouched, &existing);
  EXPECT_EQ(existing, qePoint(9, 9));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(*created, centre);
  delete created;
}

TEST(ArchiveGeometry, OptionalPointPresenceWordBytes) {
  qeArchiveString ar;
  const std::vector<uint8_t> stream = [] {
    std::vector<uint8_t> s = {0, 0, 0, 0, 0x2A, 0, 0, 0};  // absent, then present (any non-zero)
    const std::vector<uint8_t> point = Raw<float>({4, 5, 6, 7});
    s.insert(s.end(), point.begin(), point.end());
    return s;
  }();
  // No version is set: a fresh archive reads points as floats, which the 8 + 16 byte stream relies
  // on.
  ar.Load(stream.data(), static_cast<int32_t>(stream.size()));
  qePoint keep(1, 1);
  qePoint* p = &keep;
  ar.ReadOptionalPoint(p);
  EXPECT_EQ(keep, qePoint(1, 1));
  ar.ReadOptionalPoint(p);
  EXPECT_EQ(keep, qePoint(4, 5, 6, 7));
  EXPECT_EQ(ar.GetRemaining(), 0);
}

TEST(ArchiveGeometry, ColourIsFourBytesRedFirst) {
  qeArchiveString ar;
  qeColor c(0x11, 0x22, 0x33);
  c.Write(ar);
  // The three-argument constructor supplies the alpha 0xCC, which is written last.
  EXPECT_EQ(Bytes(ar), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xCC}));
  qeColor translucent(0x10FFFFFFu);
  translucent.Write(ar);
  qeColor back, back2;
  back.Read(ar);
  back2.Read(ar);
  EXPECT_EQ(back, c);
  EXPECT_EQ(back2.GetValue(), 0x10FFFFFFu);
}

TEST(ArchiveGeometry, ColourMapsRoundTrip) {
  qeNameColorMap names;
  qeColor red(255, 0, 0);
  names.SetAt("Select", &red);
  names.SetAt("None", nullptr);
  qeColorMap* inner = new qeColorMap;
  inner->SetAt(4094, qeColor(1, 2, 3));
  qeLayerColorMap layers;
  layers.SetAt(1, inner);
  layers.SetAt(2, nullptr);

  qeArchiveString ar;
  ar.WriteNameColorMap(names).WriteLayerColorMap(layers);
  // A 4-byte count, then for each entry a 2-byte name length, the characters and a 4-byte presence
  // word, followed by the colour's four bytes only if present: 4 + 10 + 16 = 30 bytes. None
  // precedes Select although it was added later.
  const std::vector<uint8_t> expectedNames = {2, 0, 0, 0, 4, 0, 'N', 'o', 'n', 'e', 0, 0, 0, 0,
                                              6, 0, 'S', 'e', 'l', 'e', 'c', 't', 1, 0, 0, 0,
                                              255, 0, 0, 0xCC};
  const std::vector<uint8_t> all = Bytes(ar);
  EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + expectedNames.size()), expectedNames);

  qeNameColorMap names2;
  qeLayerColorMap layers2;
  ar.ReadNameColorMap(names2).ReadLayerColorMap(layers2);
  EXPECT_EQ(names2.Lookup(qeString("None")), nullptr);
  // Objects created by reading are freed by the test, as is inner at the end.
  std::unique_ptr<qeColor> select(names2.Lookup(qeString("Select")));
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(*select, red);
  EXPECT_EQ(layers2.Lookup(2), nullptr);
  std::unique_ptr<qeColorMap> inner2(layers2.Lookup(1));
  ASSERT_NE(inner2, nullptr);
  EXPECT_EQ(inner2->Lookup(4094), qeColor(1, 2, 3));
  delete inner;
}

TEST(ArchiveGeometry, MissingColourMapIsCountZero) {
  qeArchiveString ar;
  ar.WriteColorMap(nullptr);
  EXPECT_EQ(Bytes(ar), std::vector<uint8_t>(4, 0));
  qeColorMap* map = nullptr;
  ar.ReadColorMap(map);
  EXPECT_EQ(map, nullptr);
}

TEST(ArchiveGeometry, OldDocumentMigratesThroughFileAndMemory) {
  // A record of a document saved before 20190324: a point and a size as
  // floats. Read at its version, written again (always doubles) and read at
  // the current version, the values survive through both kinds of archive.
  const std::vector<uint8_t> old = [] {
    std::vector<uint8_t> s = Raw<float>({1.5f, -2.0f, 0.0f, -0.75f});
    const std::vector<uint8_t> size = Raw<float>({4.0f, 8.0f});
    s.insert(s.end(), size.begin(), size.end());
    return s;
  }();
  const std::string path = "archive_geometry_test.bin";
  // 20190323 is the number just below the gate and 1 lies far below it, so both read floats.
  for (uint32_t gate : {20190323u, 1u}) {
    // The old record read from memory and from a file.
    {
      // Written anew for each gate, since the previous pass leaves the record of doubles under the
      // same path.
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(old.data(), 1, old.size(), f);
      std::fclose(f);
    }
    qeArchiveString before;
    before.Load(old.data(), static_cast<int32_t>(old.size()));
    qeArchiveFile beforeFile(path.c_str());
    ASSERT_TRUE(beforeFile.OpenRead());
    qePoint p, pf;
    qeSize s, sf;
    before.SetVersion(gate);
    beforeFile.SetVersion(gate);
    before.ReadPoint(p).ReadSize(s);
    beforeFile.ReadPoint(pf).ReadSize(sf);
    EXPECT_EQ(before.GetRemaining(), 0);
    EXPECT_EQ(beforeFile.GetRemaining(), 0);
    EXPECT_EQ(pf, p);
    EXPECT_EQ(sf.width, s.width);
    EXPECT_TRUE(beforeFile.Close());

    qeArchiveFile out(path.c_str());
    ASSERT_TRUE(out.OpenWrite());
    out.SetVersion(gate);  // writers ignore the version
    qeArchiveString memory;
    for (qeArchive* ar : {static_cast<qeArchive*>(&out), static_cast<qeArchive*>(&memory)})
      ar->WritePoint(p).WriteSize(s).WritePoint(qeRect(1, 2, 3, 4));
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(memory.GetLength(), 32 + 16 + 32);

    qeArchiveFile in(path.c_str());
    ASSERT_TRUE(in.OpenRead());
    for (qeArchive* ar : {static_cast<qeArchive*>(&in), static_cast<qeArchive*>(&memory)}) {
      // The memory archive gets its version only now; without it the doubles would be read as
      // floats.
      ar->SetVersion(QE_ARCHIVE_VERSION_DOUBLES);
      qePoint p2;
      qeSize s2;
      qeRect r2;
      ar->ReadPoint(p2).ReadSize(s2).ReadPoint(r2);
      EXPECT_EQ(p2, qePoint(1.5, -2, 0, -0.75));
      EXPECT_EQ(s2.height, 8);
      EXPECT_EQ(r2.y2, 4);
      EXPECT_EQ(ar->GetRemaining(), 0);
      EXPECT_FALSE(ar->HasFailed());
    }
    EXPECT_TRUE(in.Close());
  }
  std::remove(path.c_str());
}
