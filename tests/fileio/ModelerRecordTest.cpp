// The record of a region, 3D solid or body: the ACIS data block (SAT in
// coded chunks, SAB), the cached wires and silhouettes, the materials and
// the change GUID, in file form at each release and in the in-memory form.
// Hand-made records show the chunking, the character coding, the wire
// decimation and the viewport index forms; hostile ones (chunk lengths,
// formats, SAB without its end marker, counts beyond the record, records cut
// short at every byte) end the read with 83. The models of the shared
// drawings come back from every release with the same bytes and caches.

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/modelerapi/WzModelerGeometryOnDemand.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmEntityColor.h"

namespace modeler_record_test
{
// A DWG bit stream of a chosen kind and release.
class RecordStream : public WzDwgStream
{
public:
    RecordStream(Kind kind, int version) : m_kind(kind), m_version(version) {}
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }

private:
    Kind m_kind;
    int m_version;
};

constexpr int kR14 = 21, kR2000 = 23, kR2004 = 25, kR2007 = 27, kR2010 = 29, kR2013 = 31, kR2018 = 33;

std::string bytesOf(WzStreamBuf* p)
{
    if (!p) return "<none>";
    p->rewind();
    std::string s(std::size_t(p->size()), '\0');
    if (!s.empty()) p->readBytes(s.data(), std::uint32_t(s.size()));
    p->rewind();
    return s;
}
WzStreamBufPtr modelOf(const std::string& bytes)
{
    WzMemoryStreamPtr p = newMemoryStream();
    if (!bytes.empty()) p->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    p->rewind();
    return WzStreamBufPtr(p.get());
}

// A record as a file or in-memory filer writes it: the ACIS data block (where
// the release keeps it in the record), then the fields after it.
WzUInt8Array written(WzDbFiler::Kind kind, int version, WzStreamBuf* pModel, const WzDbModelerRecord& r)
{
    WzUInt8Array bytes;
    RecordStream w(kind, version);
    w.openWrite(bytes);
    if (kind != WzDbFiler::FileFiler || wzmodeler::fileRecordHoldsModel(version)) wzmodeler::writeAcisData(&w, pModel);
    wzmodeler::writeRecordFields(&w, r);
    w.closeWrite();
    return bytes;
}
struct ReadBack
{
    WzStreamBufPtr pModel;
    WzDbModelerRecord record;
};
ReadBack readBack(WzDbFiler::Kind kind, int version, const WzUInt8Array& bytes)
{
    ReadBack out;
    RecordStream r(kind, version);
    r.openRead(bytes);
    if (kind != WzDbFiler::FileFiler || wzmodeler::fileRecordHoldsModel(version))
        out.pModel = wzmodeler::readAcisData(&r);
    wzmodeler::readRecordFields(&r, out.record);
    r.closeWrite();
    return out;
}
// The code a read of these bytes throws (0: none).
int codeOfRead(WzDbFiler::Kind kind, int version, const WzUInt8Array& bytes)
{
    try
    {
        readBack(kind, version, bytes);
    }
    catch (const WzError& e)
    {
        return int(e.code());
    }
    return 0;
}

std::string sat(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += char(0x20 + i % 0x5F);
    return s;
}

// A solid's caches, every field set to a value of its own.
WzDbModelerRecord cachesOfEveryKind()
{
    WzDbModelerRecord r;
    r.m_pointPresent = true;
    r.m_point = WzGePoint3d(1.5, -2.25, 1e-9);
    r.m_isolineCount = 7;
    WzDbModelerWire polyline;
    polyline.m_type = WzDbModelerWire::kPolyline;
    polyline.m_selectionMarker = -3;
    WzCmEntityColor c;
    c.setColorIndex(5);
    polyline.m_color = c.color();
    polyline.m_acisIndex = 2;
    polyline.m_points = {WzGePoint3d(0, 0, 0), WzGePoint3d(0.1, 1e6, -3)};
    WzDbModelerWire arc = polyline;
    arc.m_type = WzDbModelerWire::kArc;
    arc.m_selectionMarker = 0;
    arc.m_points.push_back(WzGePoint3d(7, 8, 9));
    arc.m_hasTransform = true;
    arc.m_xAxis = WzGeVector3d(0, 1, 0);
    arc.m_yAxis = WzGeVector3d(-1, 0, 0);
    arc.m_zAxis = WzGeVector3d(0, 0, 1);
    arc.m_translation = WzGePoint3d(3, 4, 5);
    arc.m_scale = 2.5;
    arc.m_hasReflection = true;
    r.m_wires = {polyline, arc};
    WzDbModelerSilhouette s;
    s.m_viewportIndex = 3;
    s.m_viewDirection = WzGePoint3d(0.3, -0.4, 0.5);
    s.m_directionBase = WzGePoint3d(0, 0, 0.25);
    s.m_upVector = WzGeVector3d(0, 0, 1);
    s.m_perspective = true;
    s.m_wires = {arc};
    WzDbModelerSilhouette bare;
    bare.m_viewportIndex = 0;
    r.m_silhouettes = {s, bare};
    r.m_pEdgeModel = modelOf(sat(300) + "\nEnd-of-ACIS-data\n");
    r.m_materials = {WzDbModelerMaterial{11, -1, WzDbObjectId()}};
    r.m_changeGuidFlag = true;
    r.m_changeGuid = WzDbModelerGuid{0x7cf5f000u, 0x46fc, 0x4a48, {0xbe, 0xef, 0x14, 0xb4, 0x7a, 0x01, 0xfb, 0x47}};
    r.m_trailingValue = -17;
    return r;
}

// Exact equality: the caches come back to the last bit.
bool same(const WzGePoint3d& a, const WzGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const WzGeVector3d& a, const WzGeVector3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const std::vector<WzGePoint3d>& a, const std::vector<WzGePoint3d>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
bool same(const WzDbModelerWire& a, const WzDbModelerWire& b)
{
    return a.m_type == b.m_type && a.m_selectionMarker == b.m_selectionMarker && a.m_color == b.m_color &&
           a.m_acisIndex == b.m_acisIndex && same(a.m_points, b.m_points) && a.m_hasTransform == b.m_hasTransform &&
           same(a.m_xAxis, b.m_xAxis) && same(a.m_yAxis, b.m_yAxis) && same(a.m_zAxis, b.m_zAxis) &&
           same(a.m_translation, b.m_translation) && a.m_scale == b.m_scale && a.m_hasRotation == b.m_hasRotation &&
           a.m_hasReflection == b.m_hasReflection && a.m_hasShear == b.m_hasShear;
}
bool same(const std::vector<WzDbModelerWire>& a, const std::vector<WzDbModelerWire>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
bool same(const WzDbModelerSilhouette& a, const WzDbModelerSilhouette& b)
{
    return a.m_viewportIndex == b.m_viewportIndex && same(a.m_viewDirection, b.m_viewDirection) &&
           same(a.m_directionBase, b.m_directionBase) && same(a.m_upVector, b.m_upVector) &&
           a.m_perspective == b.m_perspective && same(a.m_wires, b.m_wires);
}

void expectSameCaches(const WzDbModelerRecord& a, const WzDbModelerRecord& b)
{
    EXPECT_EQ(a.hasWireframe(), b.hasWireframe());
    EXPECT_EQ(a.m_wiresPresent || !a.m_wires.empty(), b.m_wiresPresent || !b.m_wires.empty());
    EXPECT_EQ(a.m_pointPresent, b.m_pointPresent);
    EXPECT_TRUE(same(a.m_point, b.m_point));
    EXPECT_EQ(a.m_isolineCount, b.m_isolineCount);
    EXPECT_TRUE(same(a.m_wires, b.m_wires));
    ASSERT_EQ(a.m_silhouettes.size(), b.m_silhouettes.size());
    for (std::size_t i = 0; i < a.m_silhouettes.size(); ++i) EXPECT_TRUE(same(a.m_silhouettes[i], b.m_silhouettes[i]));
    EXPECT_EQ(bytesOf(a.m_pEdgeModel.get()), bytesOf(b.m_pEdgeModel.get()));
}

// Every release and the in-memory form give the whole record back; the
// materials from 2007 and the change GUID from 2013 on, as the file form
// has them, and every field in memory.
TEST(ModelerRecordTest, EveryFieldComesBackFromEachReleaseAndInMemory)
{
    const WzDbModelerRecord r = cachesOfEveryKind();
    const WzStreamBufPtr pModel = modelOf(sat(5000) + "\nEnd-of-ACIS-data\n");
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    };
    for (const Case c : {Case{WzDbFiler::FileFiler, kR14}, Case{WzDbFiler::FileFiler, kR2000},
                         Case{WzDbFiler::FileFiler, kR2004}, Case{WzDbFiler::FileFiler, kR2007},
                         Case{WzDbFiler::FileFiler, kR2010}, Case{WzDbFiler::FileFiler, kR2013},
                         Case{WzDbFiler::FileFiler, kR2018}, Case{WzDbFiler::UndoFiler, kR14},
                         Case{WzDbFiler::CopyFiler, kR2000}, Case{WzDbFiler::PageFiler, kR2018}})
    {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " at " + std::to_string(c.version));
        const ReadBack back = readBack(c.kind, c.version, written(c.kind, c.version, pModel.get(), r));
        const bool file = c.kind == WzDbFiler::FileFiler;
        EXPECT_EQ(bytesOf(back.pModel.get()),
                  file && c.version >= kR2013 ? std::string("<none>") : bytesOf(pModel.get()));
        expectSameCaches(back.record, r);
        const bool materials = !file || c.version >= kR2007;
        EXPECT_EQ(back.record.m_materials.size(), materials ? 1u : 0u);
        if (materials && !back.record.m_materials.empty())
        {
            EXPECT_EQ(back.record.m_materials[0].m_keyLow, 11);
            EXPECT_EQ(back.record.m_materials[0].m_keyHigh, -1);
        }
        const bool guid = !file || c.version >= kR2013;
        EXPECT_EQ(back.record.m_changeGuidFlag, guid);
        EXPECT_TRUE(back.record.m_changeGuid == (guid ? r.m_changeGuid : WzDbModelerGuid()));
        EXPECT_EQ(back.record.m_trailingValue, guid ? -17 : 0);
    }
}

// SAT goes in chunks of 4096 bytes, the last shorter, then a zero length;
// a file codes the printable bytes (0x7F reads back as a space), leaves the
// bytes from 0x80 and takes a tab as a space; an in-memory record keeps the
// text as it is.
TEST(ModelerRecordTest, SatChunksAndTheirCoding)
{
    struct Case
    {
        std::size_t size;
        std::vector<std::int32_t> chunks;
    };
    for (const Case& c : {Case{4096, {4096}}, Case{4097, {4096, 1}}, Case{1, {1}}, Case{8192, {4096, 4096}}})
    {
        SCOPED_TRACE(c.size);
        const std::string text = sat(c.size);
        const WzUInt8Array bytes = written(WzDbFiler::FileFiler, kR2000, modelOf(text).get(), WzDbModelerRecord());
        RecordStream in(WzDbFiler::FileFiler, kR2000);
        in.openRead(bytes);
        EXPECT_FALSE(in.readBool());  // a model follows
        EXPECT_TRUE(in.readBool());   // in format 1
        EXPECT_EQ(in.readInt16(), 1);
        std::size_t done = 0;
        for (const std::int32_t n : c.chunks)
        {
            EXPECT_EQ(in.readInt32(), n);
            std::string chunk(std::size_t(n), '\0');
            in.readBytes(chunk.data(), std::uint32_t(n));
            EXPECT_EQ(std::uint8_t(chunk[0]), text[done] > 0x20 ? 159 - std::uint8_t(text[done]) : std::uint8_t(text[done]));
            done += std::size_t(n);
        }
        EXPECT_EQ(in.readInt32(), 0);
        in.closeWrite();
        EXPECT_EQ(bytesOf(readBack(WzDbFiler::FileFiler, kR2000, bytes).pModel.get()), text);
    }
    const std::string mixed = std::string("a\x7F\t b\x80\xFF", 7);
    const WzStreamBufPtr pMixed = modelOf(mixed);
    EXPECT_EQ(bytesOf(readBack(WzDbFiler::FileFiler, kR2004,
                               written(WzDbFiler::FileFiler, kR2004, pMixed.get(), WzDbModelerRecord()))
                          .pModel.get()),
              std::string("a   b\x80\xFF", 7));
    EXPECT_EQ(bytesOf(readBack(WzDbFiler::UndoFiler, kR2004,
                               written(WzDbFiler::UndoFiler, kR2004, pMixed.get(), WzDbModelerRecord()))
                          .pModel.get()),
              mixed);
}

// SAB goes as format 2: a file record carries no length (the model runs to
// its end marker, as one name or in its parts), an in-memory one does.
TEST(ModelerRecordTest, SabRunsToItsEndMarkerInAFile)
{
    const std::string whole = std::string("ACIS BinaryFile") + std::string("\x04\x01\x00\x00\x00\x0D\x04""body", 11) +
                              std::string("\x0D\x10") + "End-of-ACIS-data";
    const std::string parts = std::string("ASM BinaryFile4") + std::string("\x0D\x04""body\x11", 7) +
                              std::string("\x0E\x03""End\x0E\x02""of\x0E\x03""ASM\x0D\x04""data", 20);
    for (const std::string& model : {whole, parts})
        for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        {
            WzDbModelerRecord r;
            r.m_changeGuidFlag = true;
            const WzUInt8Array bytes = written(kind, kR2010, modelOf(model).get(), r);
            const ReadBack back = readBack(kind, kR2010, bytes);
            EXPECT_EQ(bytesOf(back.pModel.get()), model);
            EXPECT_TRUE(back.record.m_materials.empty());
        }
    // A file record holds the model up to its first end marker: bytes after
    // it are left out, and a model cut short gets the marker, so that the
    // caches after it read whole.
    struct Written
    {
        std::string model, fileModel;
    };
    const std::string tail("\x00\x00\x0D\x03""abc", 7);
    for (const Written& c : {Written{whole + tail, whole}, Written{parts + tail + parts, parts},
                             Written{whole.substr(0, 22), whole.substr(0, 22) + "\x0D\x10" + "End-of-ACIS-data"},
                             Written{parts.substr(0, 22), parts.substr(0, 22) + "\x0D\x0F" + "End-of-ASM-data"}})
    {
        SCOPED_TRACE(c.model.size());
        const WzDbModelerRecord r = cachesOfEveryKind();
        for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        {
            const ReadBack back = readBack(kind, kR2010, written(kind, kR2010, modelOf(c.model).get(), r));
            EXPECT_EQ(bytesOf(back.pModel.get()), kind == WzDbFiler::FileFiler ? c.fileModel : c.model);
            expectSameCaches(back.record, r);
        }
    }
    // Without its end marker a file record's SAB has no end.
    WzUInt8Array bytes;
    RecordStream w(WzDbFiler::FileFiler, kR2010);
    w.openWrite(bytes);
    w.writeBool(false);
    w.writeBool(false);
    w.writeInt16(2);
    const std::string cut = whole.substr(0, whole.size() - 1);
    w.writeBytes(cut.data(), std::uint32_t(cut.size()));
    w.closeWrite();
    EXPECT_EQ(codeOfRead(WzDbFiler::FileFiler, kR2010, bytes), int(eObjectImproperlyRead));
}

// A wire of more than 255 points goes to a file every step-th point and the
// last; a drawing marker 4k + 1 is kept as -k; a colour index above 256
// reads as 256; the viewport index is BL before 2010 and BLL from it.
TEST(ModelerRecordTest, WiresAndSilhouettesInFileForm)
{
    struct Case
    {
        std::size_t points;
        std::vector<std::size_t> kept;  // indexes, empty: all
    };
    for (const Case& c : {Case{255, {}}, Case{256, {}}, Case{3, {}}})
    {
        SCOPED_TRACE(c.points);
        WzDbModelerRecord r;
        WzDbModelerWire w;
        w.m_type = WzDbModelerWire::kPolyline;
        for (std::size_t i = 0; i < c.points; ++i) w.m_points.emplace_back(double(i), 0.5 * double(i), -1.0);
        r.m_wires = {w};
        const ReadBack back = readBack(WzDbFiler::FileFiler, kR2000, written(WzDbFiler::FileFiler, kR2000, nullptr, r));
        ASSERT_EQ(back.record.m_wires.size(), 1u);
        const auto& got = back.record.m_wires[0].m_points;
        if (c.points <= 255)
        {
            EXPECT_TRUE(same(got, w.m_points));
            continue;
        }
        // 256 points: step 2, indexes 0, 2, ..., 254 and 255.
        ASSERT_EQ(got.size(), 129u);
        for (std::size_t i = 0; i < 128; ++i) EXPECT_TRUE(same(got[i], w.m_points[2 * i]));
        EXPECT_TRUE(same(got[128], w.m_points[255]));
    }
    // Markers and colours as a file writes them.
    {
        WzUInt8Array bytes;
        RecordStream w(WzDbFiler::FileFiler, kR2000);
        w.openWrite(bytes);
        w.writeBool(true);   // no model
        w.writeBool(true);   // wireframe
        w.writeBool(false);  // no point
        w.writeInt32(4);
        w.writeBool(true);
        w.writeInt32(1);
        w.writeUInt8(1);
        w.writeInt32(5);    // drawing marker 5
        w.writeInt16(300);  // colour index beyond 256
        w.writeInt32(-1);
        w.writeInt32(0);
        w.writeBool(false);
        w.writeInt32(0);    // no silhouettes
        w.writeBool(true);  // no edge model
        w.closeWrite();
        RecordStream in(WzDbFiler::FileFiler, kR2000);
        in.openRead(bytes);
        ASSERT_FALSE(wzmodeler::readAcisData(&in));
        WzDbModelerRecord r;
        wzmodeler::readRecordFields(&in, r);
        ASSERT_EQ(r.m_wires.size(), 1u);
        EXPECT_EQ(r.m_wires[0].m_selectionMarker, -1);
        EXPECT_EQ(WzCmEntityColor(r.m_wires[0].m_color).colorIndex(), 256);
        EXPECT_EQ(r.m_isolineCount, 4);
    }
    // The viewport index: 32 bits up to 2007, a 64-bit count from 2010.
    for (const int version : {kR2007, kR2010})
    {
        WzDbModelerRecord r;
        WzDbModelerSilhouette s;
        s.m_viewportIndex = 2;
        r.m_silhouettes = {s};
        const WzUInt8Array bytes = written(WzDbFiler::FileFiler, version, nullptr, r);
        RecordStream in(WzDbFiler::FileFiler, version);
        in.openRead(bytes);
        in.readBool();
        in.readBool();
        in.readBool();
        in.readInt32();
        in.readBool();
        EXPECT_EQ(in.readInt32(), 1);
        EXPECT_EQ(version >= kR2010 ? in.readInt64() : std::int64_t(in.readInt32()), 2);
        EXPECT_EQ(readBack(WzDbFiler::FileFiler, version, bytes).record.m_silhouettes[0].m_viewportIndex, 2);
    }
}

// Hostile records end the read with 83, never more than the record is
// taken: chunk lengths beyond the record or negative, other formats, counts
// beyond the record, and every record cut short.
TEST(ModelerRecordTest, HostileRecordsEndTheReadWith83)
{
    auto block = [](std::int16_t format, std::vector<std::int32_t> lengths) {
        WzUInt8Array bytes;
        RecordStream w(WzDbFiler::FileFiler, kR2000);
        w.openWrite(bytes);
        w.writeBool(false);
        w.writeBool(format == 1);
        w.writeInt16(format);
        for (const std::int32_t n : lengths)
        {
            w.writeInt32(n);
            if (n > 0 && n < 100) w.writeBytes("0123456789012345678901234567890123456789", std::uint32_t(std::min(n, 40)));
        }
        w.writeBool(false);
        w.closeWrite();
        return bytes;
    };
    EXPECT_EQ(codeOfRead(WzDbFiler::FileFiler, kR2000, block(1, {0x7FFFFFFF})), int(eObjectImproperlyRead));
    EXPECT_EQ(codeOfRead(WzDbFiler::FileFiler, kR2000, block(1, {10, -5})), int(eObjectImproperlyRead));
    EXPECT_EQ(codeOfRead(WzDbFiler::FileFiler, kR2000, block(3, {0})), int(eObjectImproperlyRead));
    EXPECT_EQ(codeOfRead(WzDbFiler::FileFiler, kR2000, block(0, {0})), int(eObjectImproperlyRead));
    // A wire count far beyond the record.
    {
        WzUInt8Array bytes;
        RecordStream w(WzDbFiler::FileFiler, kR2000);
        w.openWrite(bytes);
        w.writeBool(true);
        w.writeBool(true);
        w.writeBool(false);
        w.writeInt32(4);
        w.writeBool(true);
        w.writeInt32(0x7FFFFFFF);
        w.closeWrite();
        EXPECT_EQ(codeOfRead(WzDbFiler::FileFiler, kR2000, bytes), int(eObjectImproperlyRead));
    }
    // Every record cut short: the whole record of every kind, at 2004 (SAT
    // chunks) and 2010 (SAB to its marker).
    const std::string sab = std::string("ACIS BinaryFile") + std::string("\x0D\x04""body", 6) + std::string("\x0D\x10") +
                            "End-of-ACIS-data";
    struct Case
    {
        int version;
        std::string model;
    };
    for (const Case& c : {Case{kR2004, sat(600)}, Case{kR2010, sab}, Case{kR2018, ""}})
    {
        const WzUInt8Array whole = written(WzDbFiler::FileFiler, c.version, modelOf(c.model).get(), cachesOfEveryKind());
        ASSERT_EQ(codeOfRead(WzDbFiler::FileFiler, c.version, whole), 0);
        for (std::size_t n = 0; n + 1 < whole.length(); ++n)
        {
            WzUInt8Array cut;
            for (std::size_t i = 0; i < n; ++i) cut.append(whole[std::uint32_t(i)]);
            ASSERT_EQ(codeOfRead(WzDbFiler::FileFiler, c.version, cut), int(eObjectImproperlyRead))
                << c.version << " cut at " << n;
        }
    }
}

// A file before 2004 holds SAT alone: a SAB model is not written there
// without the modeler, rather than written without its model.
TEST(ModelerRecordTest, SabIsNotWrittenWhereOnlySatGoes)
{
    const WzStreamBufPtr pSab = modelOf(std::string("ACIS BinaryFile") + "\x0D\x10" + "End-of-ACIS-data");
    for (const int version : {kR14, kR2000})
    {
        int code = 0;
        try
        {
            written(WzDbFiler::FileFiler, version, pSab.get(), WzDbModelerRecord());
        }
        catch (const WzError& e)
        {
            code = int(e.code());
        }
        EXPECT_EQ(code, int(eNotImplementedYet)) << version;
    }
}

// Text values need the engine running.
class ModelerRecordDxfTest : public DwgLoadFixture
{
};

// The groups a DXF filer of that kind writes for the model, read back.
struct DxfGroups
{
    std::vector<std::pair<int, std::string>> groups;
    std::string readBack;
};
DxfGroups satThroughDxf(WzDbFiler::Kind kind, const std::string& model)
{
    WzDxfGroupFiler f;
    f.setKind(kind);
    f.setFileVersion(kR2000);
    wzmodeler::writeSatDxf(&f, modelOf(model).get());
    f.writeInt16(62, 5);  // the next reader's group
    DxfGroups out;
    f.seek(0, 0);
    while (!f.atEndOfFile())
    {
        const int code = f.nextGroupCode();
        if (code == -1) break;
        std::string value;
        if (code == 1 || code == 3)
        {
            const WzString text = f.readStringValue();
            for (int i = 0; i < text.getLength(); ++i) value += char(std::uint8_t(text.chars()[i]));
        }
        else
            value = std::to_string(f.readInt16());
        out.groups.emplace_back(code, value);
    }
    f.seek(0, 0);
    out.readBack = bytesOf(wzmodeler::readSatDxf(&f).get());
    EXPECT_EQ(f.nextGroupCode(), 62);  // left for the next reader
    return out;
}

// A SAT line goes to DXF in pieces of 255 bytes: group 3 for every piece but
// the last, group 1 for that; empty lines give no group; a file codes the
// text, and gets an empty body for no model. Read back, the lines come with
// their line ends.
TEST_F(ModelerRecordDxfTest, SatLinesInDxfGroups)
{
    const std::string line255 = sat(255), line256 = sat(256);
    struct Case
    {
        std::string model;
        std::vector<int> codes;  // after 70
        std::string back;
    };
    for (const Case& c : {Case{line255 + "\n", {1}, line255 + "\n"}, Case{line256 + "\n", {3, 1}, line256 + "\n"},
                          Case{"a\r\nb\n\n\nc", {1, 1, 1}, "a\nb\nc\n"}, Case{"", {}, "<none>"}})
    {
        SCOPED_TRACE(c.model.size());
        for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        {
            const DxfGroups g = satThroughDxf(kind, c.model);
            ASSERT_GE(g.groups.size(), 2u);
            EXPECT_EQ(g.groups.front(), (std::pair<int, std::string>{70, "1"}));
            std::vector<int> codes;
            for (std::size_t i = 1; i + 1 < g.groups.size(); ++i) codes.push_back(g.groups[i].first);
            if (kind == WzDbFiler::FileFiler && c.model.empty())
            {
                // A file gets an empty body instead of no model.
                EXPECT_EQ(codes, (std::vector<int>{1, 1, 1, 1, 1}));
                EXPECT_EQ(g.readBack.substr(0, 10), "400 1 1 0\n");
                EXPECT_NE(g.readBack.find("\nbody $-1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n"), std::string::npos);
                continue;
            }
            EXPECT_EQ(codes, c.codes);
            EXPECT_EQ(g.readBack, c.back);
            if (kind == WzDbFiler::FileFiler && !c.codes.empty())
            {
                // A space stays a space; the other printable bytes mirror.
                const std::uint8_t first = std::uint8_t(c.model[0]);
                EXPECT_EQ(std::uint8_t(g.groups[1].second[0]), first == ' ' ? first : 159 - first);
                if (g.groups[1].second.size() > 1)
                {
                    EXPECT_EQ(std::uint8_t(g.groups[1].second[1]), 159 - std::uint8_t(c.model[1]));
                }
            }
        }
    }
    // A group 3 shorter than 255 bytes ends its line when it ends in a
    // space, and runs on into the next group's text when it does not.
    WzDxfGroupFiler f;
    f.setKind(WzDbFiler::CopyFiler);
    f.writeString(3, WzString(u"body "));
    f.writeString(3, WzString(u"lump"));
    f.writeString(1, WzString(u" #"));
    f.seek(0, 0);
    EXPECT_EQ(bytesOf(wzmodeler::readSatDxf(&f).get()), "body \nlump #\n");
}

// A SAB model does not go to a DXF file as text without the modeler; a bag
// leaves it out and its read keeps the entity's model.
TEST_F(ModelerRecordDxfTest, SabIsNotWrittenAsSatGroups)
{
    const WzStreamBufPtr pSab = modelOf(std::string("ACIS BinaryFile") + "\x0D\x10" + "End-of-ACIS-data");
    WzDxfGroupFiler file;
    file.setKind(WzDbFiler::FileFiler);
    int code = 0;
    try
    {
        wzmodeler::writeSatDxf(&file, pSab.get());
    }
    catch (const WzError& e)
    {
        code = int(e.code());
    }
    EXPECT_EQ(code, int(eNotImplementedYet));
    WzDxfGroupFiler bag;
    bag.setKind(WzDbFiler::BagFiler);
    wzmodeler::writeSatDxf(&bag, pSab.get());
    bag.seek(0, 0);
    EXPECT_FALSE(wzmodeler::readSatDxf(&bag));
}

// The change GUID's text: the one shape is read, a field with a character
// that is no digit reads as 0, every other shape is refused.
TEST_F(ModelerRecordDxfTest, ChangeGuidText)
{
    const WzDbModelerGuid guid{0x7cf5f000u, 0x46fc, 0x4a48, {0xbe, 0xef, 0x14, 0xb4, 0x7a, 0x01, 0xfb, 0x47}};
    EXPECT_EQ(std::u16string(wzmodeler::guidText(guid).chars()), u"{7CF5F000-46FC-4A48-BEEF-14B47A01FB47}");
    struct Case
    {
        const char16_t* text;
        bool taken;
        std::uint32_t data1;
        std::uint16_t data2;
    };
    for (const Case& c : {Case{u"{7cf5f000-46fc-4a48-beef-14b47a01fb47}", true, 0x7cf5f000u, 0x46fc},
                          Case{u"{FFFFFFFF-46Fc-4a48-beef-14b47a01fb47}", true, 0xFFFFFFFFu, 0x46fc},
                          Case{u"{7cf5f00g-46fz-4a48-beef-14b47a01fb47}", true, 0, 0},
                          Case{u"7cf5f000-46fc-4a48-beef-14b47a01fb47", false, 0, 0},
                          Case{u"{7cf5f000-46fc-4a48-beef-14b47a01fb4}", false, 0, 0},
                          Case{u"{7cf5f000+46fc-4a48-beef-14b47a01fb47}", false, 0, 0},
                          Case{u"", false, 0, 0}})
    {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        WzDbModelerGuid g;
        EXPECT_EQ(wzmodeler::takeGuidText(WzString(c.text), g), c.taken);
        EXPECT_EQ(g.m_data1, c.data1);
        EXPECT_EQ(g.m_data2, c.data2);
    }
}

class ModelerRecordDrawingsTest : public DwgLoadFixture
{
};

// The models of the shared drawings: every region, solid and body holds its
// model; written to each release and read back it has the same bytes
// (where the release keeps it in the record) and the same caches, GUID and
// materials as far as the release holds them.
TEST_F(ModelerRecordDrawingsTest, ModelsComeBackFromEveryRelease)
{
    struct Case
    {
        const char* drawing;
        int entities;  // at least
    };
    for (const Case c : {Case{"example_r14.dwg", 1}, Case{"example_r14.dxf", 1}, Case{"example_2000.dwg", 1},
                         Case{"example_2000.dxf", 1}, Case{"example_2010.dxf", 1}, Case{"2000/TS1.dwg", 1},
                         Case{"2000/Cone.dwg", 1}, Case{"example_2004.dwg", 1}, Case{"example_2007.dwg", 1},
                         Case{"example_2010.dwg", 1}, Case{"2007/ATMOS-DC22S.dwg", 58}, Case{"example_2013.dwg", 1},
                         Case{"example_2018.dwg", 1}})
    {
        SCOPED_TRACE(c.drawing);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + c.drawing);
        ASSERT_TRUE(pDb);
        const auto found = objectsByHandle(pDb.get(), [](WzDbObject* p) {
            return dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p)) != nullptr;
        });
        EXPECT_GE(int(found.size()), c.entities);
        // Every record of the three classes reads whole.
        const auto& incomplete = pDb->impl()->m_loadCounts.m_incompleteByClass;
        for (const char* name : {"3DSOLID", "REGION", "BODY"})
            EXPECT_EQ(incomplete.count(name), 0u) << name;
        int withWires = 0, withSilhouettes = 0, sab = 0;
        for (const auto& [handle, p] : found)
        {
            SCOPED_TRACE(handle);
            const auto& impl = *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p.get()));
            ASSERT_TRUE(impl.m_pModelData);
            EXPECT_GT(impl.m_pModelData->size(), 0u);
            const bool isSab = wzmodeler::isSab(impl.m_pModelData.get());
            sab += isSab;
            withWires += !impl.m_record.m_wires.empty();
            withSilhouettes += !impl.m_record.m_silhouettes.empty();
            for (const int version : {kR14, kR2000, kR2004, kR2007, kR2010, kR2013, kR2018})
            {
                if (isSab && version < kR2004) continue;
                SCOPED_TRACE(version);
                const ReadBack back = readBack(
                    WzDbFiler::FileFiler, version,
                    written(WzDbFiler::FileFiler, version, impl.m_pModelData.get(), impl.m_record));
                if (version < kR2013)
                {
                    EXPECT_EQ(bytesOf(back.pModel.get()), bytesOf(impl.m_pModelData.get()));
                }
                expectSameCaches(back.record, impl.m_record);
                if (version >= kR2007)
                {
                    EXPECT_EQ(back.record.m_materials.size(), impl.m_record.m_materials.size());
                }
                if (version >= kR2013)
                {
                    EXPECT_TRUE(back.record.m_changeGuid == impl.m_record.m_changeGuid);
                }
            }
        }
        std::cout << c.drawing << ": " << found.size() << " modeler entities, " << sab << " SAB, " << withWires
                  << " with cached wires, " << withSilhouettes << " with silhouettes\n";
    }
}

// Without the modeler each region, solid and body of the drawings gets one
// holder of its bytes: it writes them back unchanged, answers materials
// from them, draws nothing (no body kind) and leaves the entity's own model
// as read.
TEST_F(ModelerRecordDrawingsTest, HoldersKeepTheModelsOfTheDrawings)
{
    for (const char* drawing : {"example_r13.dwg", "example_r14.dwg", "example_2000.dwg", "example_2004.dwg",
                                "example_2007.dwg", "example_2010.dwg", "example_2013.dwg", "example_2018.dwg",
                                "2000/TS1.dwg", "2000/Cone.dwg", "2007/ATMOS-DC22S.dwg"})
    {
        SCOPED_TRACE(drawing);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + drawing);
        ASSERT_TRUE(pDb);
        const auto found = objectsByHandle(pDb.get(), [](WzDbObject* p) {
            return dynamic_cast<WzDb3dSolid*>(p) || dynamic_cast<WzDbRegion*>(p);
        });
        EXPECT_FALSE(found.empty());
        for (const auto& [handle, p] : found)
        {
            SCOPED_TRACE(handle);
            const auto* pEntity = static_cast<const WzDbEntity*>(p.get());
            const auto& impl = *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p.get()));
            const std::string model = bytesOf(impl.m_pModelData.get());
            const WzModelerGeometryPtr pBody = wzModelerBodyOf(pEntity);
            ASSERT_TRUE(pBody);
            EXPECT_EQ(wzModelerBodyOf(pEntity).get(), pBody.get());
            auto* pHolder = dynamic_cast<WzModelerGeometryOnDemand*>(pBody.get());
            ASSERT_TRUE(pHolder);
            EXPECT_EQ(pHolder->formatWord() >> 24, wzmodeler::isSab(impl.m_pModelData.get()) ? 2u : 1u);
            EXPECT_EQ(pBody->bodyKind(), 0);
            EXPECT_EQ(pBody->hasMaterials(), model.find("material") != std::string::npos ? 1 : 0);
            WzMemoryStreamPtr pOut = newMemoryStream();
            EXPECT_EQ(pBody->writeModel(pOut.get(), 0, true), eOk);
            EXPECT_EQ(bytesOf(pOut.get()), model);
            EXPECT_EQ(bytesOf(impl.m_pModelData.get()), model);
            EXPECT_EQ(wzModelerBodyOf(pEntity).get(), pBody.get());
        }
    }
}

// Solid 2E1 of the 2013 and 2018 drawings carries its change GUID, in the
// DWG record and as the DXF twin's text alike.
TEST_F(ModelerRecordDrawingsTest, TheChangeGuidIsRead)
{
    for (const char* drawing : {"example_2013.dwg", "example_2018.dwg", "example_2013.dxf", "example_2018.dxf"})
    {
        SCOPED_TRACE(drawing);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + drawing);
        ASSERT_TRUE(pDb);
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0x2E1));
        WzDbObjectPtr p;
        ASSERT_EQ(id.openObject(p, WzDb::kForRead, false), eOk);
        ASSERT_TRUE(dynamic_cast<WzDb3dSolid*>(p.get()));
        const auto& impl = *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p.get()));
        const WzDbModelerGuid expected{0x7cf5f000u, 0x46fc, 0x4a48, {0xbe, 0xef, 0x14, 0xb4, 0x7a, 0x01, 0xfb, 0x47}};
        EXPECT_TRUE(impl.m_record.m_changeGuid == expected);
    }
}
} // namespace modeler_record_test
