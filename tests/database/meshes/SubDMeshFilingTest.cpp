// The subdivision mesh record's writers (DWG by filer kind, DXF by version),
// its DXF read's stray groups and derived edges, its per-vertex xrecords,
// its extents and the typed accessors of its override values; the model
// documentation view style base filing across versions 31 and 32.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "database/CommonDataFixture.h"
#include "database/SysVarsFixture.h"
#include "database/entities/WzDbCoreClassesImpl.h"
#include "database/meshes/WzDbSubDMesh.h"
#include "database/meshes/WzDbSubDMeshImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbModelDocViewStyle.h"
#include "geometry/base/WzGeExtents3d.h"

namespace subd_mesh_test
{
using common_data_test::KindDwgFiler;

class SubDMeshFilingTest : public SysVarsFixture
{
protected:
    // A small mesh: two triangles sharing an edge, one crease, overrides of
    // every kind.
    static void fill(WzDbSubDMeshImpl& m)
    {
        m.m_blendCrease = 7;
        m.m_subdivisionLevel = 2;
        m.m_vertices = {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 1), WzGePoint3d(0, 3, -1), WzGePoint3d(2, 3, 0)};
        m.m_faceList = {3, 0, 1, 2, 3, 1, 3, 2};
        m.m_edges = {1, 2};
        m.m_edgeCreases = {0.5};
        WzCmColor red;
        red.setRGB(200, 10, 20);
        WzDbSubDMeshOverride o;
        o.marker = 0x100000005LL;  // the filers carry the low 32 bits
        o.values = {WzDbSubDMeshOverrideValue::ofColor(red), WzDbSubDMeshOverrideValue::ofInt32(-42),
                    WzDbSubDMeshOverrideValue::ofType(3)};
        m.m_overrides = {o};
        m.m_textureCoordinates = {WzGePoint3d(0.5, 0.25, 0)};
        m.m_normals = {};
        m.m_vertexColors = {WzCmEntityColor(0xC2010203u), WzCmEntityColor(0xC3000005u)};
    }
};

TEST_F(SubDMeshFilingTest, DwgFieldsByFilerKind)
{
    WzDbSubDMeshImpl m;
    fill(m);
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 27, m_pDb.get());
        w.openWrite(bytes);
        m.writeDwgFields(&w);
        const std::int64_t end = w.tell();
        w.closeWrite();
        KindDwgFiler r(kind, 27, m_pDb.get());
        r.openRead(bytes);
        EXPECT_EQ(r.readInt16(), 2);
        EXPECT_TRUE(r.readBool());
        EXPECT_EQ(r.readInt32(), 2);
        ASSERT_EQ(r.readInt32(), 4);
        for (const WzGePoint3d& p : m.m_vertices) EXPECT_TRUE(r.readPoint3d().isEqualTo(p));
        ASSERT_EQ(r.readInt32(), 8);
        for (std::int32_t v : m.m_faceList) EXPECT_EQ(r.readInt32(), v);
        EXPECT_EQ(r.readInt32(), 1);  // one edge: half the array
        EXPECT_EQ(r.readInt32(), 1);
        EXPECT_EQ(r.readInt32(), 2);
        EXPECT_EQ(r.readInt32(), 1);
        EXPECT_EQ(r.readDouble(), 0.5);
        EXPECT_EQ(r.readInt32(), 1);
        EXPECT_EQ(r.readInt32(), 5);
        EXPECT_EQ(r.readInt32(), 3);
        EXPECT_EQ(r.readInt32(), 0);
        WzCmColor color;
        color.readDwg(&r);
        EXPECT_EQ(color.color(), m.m_overrides[0].values[0].color().color());
        EXPECT_EQ(r.readInt32(), 2);
        EXPECT_EQ(r.readInt32(), -42);
        EXPECT_EQ(r.readInt32(), 3);  // the mapper: its type only
        if (kind == WzDbFiler::FileFiler)
        {
            EXPECT_EQ(r.tell(), end);
            continue;
        }
        EXPECT_EQ(r.readInt32(), 1);
        EXPECT_TRUE(r.readPoint3d().isEqualTo(WzGePoint3d(0.5, 0.25, 0)));
        EXPECT_EQ(r.readInt32(), 0);  // no normals: the count alone
        EXPECT_EQ(r.readInt32(), 2);
        EXPECT_EQ(std::uint32_t(r.readInt32()), 0xC2010203u);
        EXPECT_EQ(std::uint32_t(r.readInt32()), 0xC3000005u);
        EXPECT_EQ(r.tell(), end);
    }
}

// What the writer puts comes back through the reader for every filer kind
// (the file filer without the per-vertex data); a count beyond the record's
// bits makes the record improperly read.
TEST_F(SubDMeshFilingTest, DwgFieldsReadBackAndBadCountsAreRefused)
{
    WzDbSubDMeshImpl m;
    fill(m);
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
    {
        SCOPED_TRACE(int(kind));
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 27, m_pDb.get());
        w.openWrite(bytes);
        m.writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, 27, m_pDb.get());
        r.openRead(bytes);
        WzDbSubDMeshImpl back;
        back.readDwgFields(&r);
        EXPECT_EQ(back.m_blendCrease, 1);
        EXPECT_EQ(back.m_subdivisionLevel, 2);
        ASSERT_EQ(back.m_vertices.size(), m.m_vertices.size());
        for (std::size_t i = 0; i < m.m_vertices.size(); ++i) EXPECT_TRUE(back.m_vertices[i].isEqualTo(m.m_vertices[i]));
        EXPECT_EQ(back.m_faceList, m.m_faceList);
        EXPECT_EQ(back.m_edges, m.m_edges);
        EXPECT_EQ(back.m_edgeCreases, m.m_edgeCreases);
        ASSERT_EQ(back.m_overrides.size(), 1u);
        EXPECT_EQ(back.m_overrides[0].marker, 5);
        ASSERT_EQ(back.m_overrides[0].values.size(), 3u);
        EXPECT_EQ(back.m_overrides[0].values[0].color().color(), m.m_overrides[0].values[0].color().color());
        EXPECT_EQ(back.m_overrides[0].values[1].int32Value(), -42);
        EXPECT_EQ(back.m_overrides[0].values[2].type(), 3);
        const bool file = kind == WzDbFiler::FileFiler;
        EXPECT_EQ(back.m_textureCoordinates.size(), file ? 0u : 1u);
        EXPECT_TRUE(back.m_normals.empty());
        ASSERT_EQ(back.m_vertexColors.size(), file ? 0u : 2u);
        if (!file)
        {
            EXPECT_EQ(back.m_vertexColors[1].color(), 0xC3000005u);
        }
    }
    // The version, blend crease and level, then the vertex count and what
    // follows.
    const auto readOf = [this](std::int32_t count) {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        w.writeInt16(2);
        w.writeBool(false);
        w.writeInt32(0);
        w.writeInt32(count);
        for (int i = 0; i < 3; ++i) w.writePoint3d(WzGePoint3d(0.5, 1, 2));
        for (int i = 0; i < 5; ++i) w.writeInt32(0);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        r.openRead(bytes);
        WzDbSubDMeshImpl back;
        return wztest::thrownCode([&] { back.readDwgFields(&r); });
    };
    EXPECT_EQ(readOf(3), eOk);
    for (const std::int32_t count : {-1, 1000000, 0x7FFFFFFF}) EXPECT_EQ(readOf(count), eObjectImproperlyRead) << count;
}

// What other writers put: counts that do not match their lists, a level
// beyond a byte, a property of no known type. The vertices and creases are
// all the groups that follow their counts; the level keeps its low byte; a
// property of no known type is not kept.
TEST_F(SubDMeshFilingTest, DxfListsFollowTheirGroupsAndOddValuesAreKeptAsFiled)
{
    const struct
    {
        const char* what;
        std::int32_t vertexCount, creaseCount, level, type;
        std::size_t values;  // properties kept
    } cases[] = {
        {"counts as listed", 4, 2, 2, 3, 1},
        {"counts short", 2, 1, 2, 3, 1},
        {"counts negative", -4, -1, 2, 3, 1},
        {"counts beyond the lists", 1000, 9, 2, 3, 1},
        {"a level beyond a byte", 4, 2, 260, 3, 1},
        {"a property of no known type", 4, 2, 2, 7, 0},
    };
    const WzGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto& c : cases)
    {
        WzDxfGroupFiler f;
        f.writeInt16(71, 2);
        f.writeInt16(72, 0);
        f.writeInt32(91, c.level);
        f.writeInt32(92, c.vertexCount);
        for (const WzGePoint3d& p : square) f.writePoint3d(10, p);
        f.writeInt32(93, 5);
        for (const std::int32_t v : {4, 0, 1, 2, 3}) f.writeInt32(90, v);
        f.writeInt32(94, 2);
        for (const std::int32_t v : {0, 1, 2, 3}) f.writeInt32(90, v);
        f.writeInt32(95, c.creaseCount);
        f.writeDouble(140, 0.25);
        f.writeDouble(140, 0.5);
        f.writeInt32(90, 1);  // one override: marker 9, one property
        f.writeInt32(91, 9);
        f.writeInt32(92, 1);
        f.writeInt32(90, c.type);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"EOF")));
        f.rewind();
        WzDbSubDMeshImpl m;
        m.readDxfFields(&f);
        EXPECT_EQ(m.m_vertices.size(), 4u) << c.what;
        EXPECT_EQ(m.m_faceList, (std::vector<std::int32_t>{4, 0, 1, 2, 3})) << c.what;
        EXPECT_EQ(m.m_edges, (std::vector<std::int32_t>{0, 1, 2, 3})) << c.what;
        EXPECT_EQ(m.m_edgeCreases, (std::vector<double>{0.25, 0.5})) << c.what;
        EXPECT_EQ(m.m_subdivisionLevel, std::uint8_t(c.level & 0xFF)) << c.what;
        ASSERT_EQ(m.m_overrides.size(), 1u) << c.what;
        EXPECT_EQ(m.m_overrides[0].marker, 9) << c.what;
        EXPECT_EQ(m.m_overrides[0].values.size(), c.values) << c.what;
    }
    // The same level and properties read from DWG.
    for (const std::int32_t type : {3, 7})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        w.writeInt16(2);
        w.writeBool(false);
        w.writeInt32(260);
        for (int i = 0; i < 4; ++i) w.writeInt32(0);  // no vertex, face, edge or crease
        for (const std::int32_t v : {1, 9, 1, type}) w.writeInt32(v);  // one override, as above
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        r.openRead(bytes);
        WzDbSubDMeshImpl m;
        m.readDwgFields(&r);
        EXPECT_EQ(m.m_subdivisionLevel, 4);
        ASSERT_EQ(m.m_overrides.size(), 1u);
        EXPECT_EQ(m.m_overrides[0].values.size(), type == 3 ? 1u : 0u) << type;
    }
}

// The groups are read in whatever order they come: the level after the
// lists, the lists in another order, the vertices in two runs each after
// its count.
TEST_F(SubDMeshFilingTest, DxfGroupsInAnotherOrderReadTheSameMesh)
{
    // L the level, V the four vertices (v the first two, w the last two), F
    // the face, E the edges, C the creases.
    for (const char* order : {"LVFEC", "VFECL", "CFEVL", "vFwLEC"})
    {
        SCOPED_TRACE(order);
        const WzGePoint3d square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        WzDxfGroupFiler f;
        const auto vertices = [&f, &square](int first, int count) {
            f.writeInt32(92, count);
            for (int i = first; i < first + count; ++i) f.writePoint3d(10, square[i]);
        };
        for (const char* c = order; *c; ++c)
            switch (*c)
            {
            case 'L': f.writeInt32(91, 2); break;
            case 'V': vertices(0, 4); break;
            case 'v': vertices(0, 2); break;
            case 'w': vertices(2, 2); break;
            case 'F':
                f.writeInt32(93, 5);
                for (const std::int32_t v : {4, 0, 1, 2, 3}) f.writeInt32(90, v);
                break;
            case 'E':
                f.writeInt32(94, 2);
                for (const std::int32_t v : {0, 1, 2, 3}) f.writeInt32(90, v);
                break;
            case 'C':
                f.writeInt32(95, 2);
                f.writeDouble(140, 0.25);
                f.writeDouble(140, 0.5);
                break;
            default: break;
            }
        f.append(WzResBuf::newStringBuffer(0, WzString(u"EOF")));
        f.rewind();
        WzDbSubDMeshImpl m;
        EXPECT_EQ(m.readDxfFields(&f), eOk);
        ASSERT_EQ(m.m_vertices.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(m.m_vertices[i].isEqualTo(square[i]));
        EXPECT_EQ(m.m_faceList, (std::vector<std::int32_t>{4, 0, 1, 2, 3}));
        EXPECT_EQ(m.m_edges, (std::vector<std::int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(m.m_edgeCreases, (std::vector<double>{0.25, 0.5}));
        EXPECT_EQ(m.m_subdivisionLevel, 2);
    }
}

// A group the record does not have stops the read with 69, what came before
// it kept; a version of 5 is taken; an edge count of 0 with faces derives the
// edges of the faces, each with crease 0; a read clears what the mesh held.
TEST_F(SubDMeshFilingTest, DxfStrayGroupsFailAndMissingEdgesAreDerived)
{
    const auto read = [](WzDbSubDMeshImpl& m, int stray) {
        WzDxfGroupFiler f;
        f.writeInt16(71, 5);
        f.writeInt16(72, 1);
        f.writeInt32(91, 1);
        if (stray == 1) f.writeInt16(73, 1);
        f.writeInt32(92, 3);
        for (const WzGePoint3d& p : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(0, 1, 0)})
            f.writePoint3d(10, p);
        f.writeInt32(93, 4);
        for (const std::int32_t v : {3, 2, 0, 1}) f.writeInt32(90, v);
        f.writeInt32(94, 0);
        f.writeInt32(95, 0);
        // An override whose transparency lacks its value.
        f.writeInt32(90, stray == 2 ? 1 : 0);
        if (stray == 2)
        {
            f.writeInt32(91, 9);
            f.writeInt32(92, 1);
            f.writeInt32(90, 2);
        }
        if (stray == 3) f.writeDouble(140, 0.5);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"EOF")));
        f.rewind();
        const WzResult result = m.readDxfFields(&f);
        m.completeRead(nullptr);
        return result;
    };
    WzDbSubDMeshImpl m;
    m.m_vertexColors = {WzCmEntityColor(0xC2010203u)};
    ASSERT_EQ(read(m, 0), eOk);
    EXPECT_EQ(m.m_blendCrease, 1);
    EXPECT_EQ(m.m_subdivisionLevel, 1);
    EXPECT_TRUE(m.m_vertexColors.empty());
    EXPECT_EQ(m.m_edges, (std::vector<std::int32_t>{0, 2, 0, 1, 1, 2}));
    EXPECT_EQ(m.m_edgeCreases, std::vector<double>(3, 0.0));
    EXPECT_TRUE(m.isValid());
    for (int stray : {1, 2, 3})
    {
        SCOPED_TRACE(stray);
        WzDbSubDMeshImpl bad;
        EXPECT_EQ(read(bad, stray), eBadDxfSequence);
        EXPECT_EQ(bad.m_subdivisionLevel, 1);
        // A stray group before the vertices ends the read there.
        EXPECT_EQ(bad.m_vertices.size(), stray == 1 ? 0u : 3u);
    }
}

// The per-vertex arrays travel in xrecords of the extension dictionary
// through a save and come back on loading; without them no xrecord is made.
TEST_F(SubDMeshFilingTest, PerVertexArraysTravelInExtensionXrecords)
{
    const WzDbSubDMeshPtr pMesh = WzDbSubDMesh::createObject();
    m_pDb->addObject(pMesh.get());
    auto* p = static_cast<WzDbSubDMeshImpl*>(WzDbObjectImpl::getImpl(pMesh.get()));
    p->m_vertices = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(0, 1, 0)};
    p->m_faceList = {3, 0, 1, 2};
    p->decomposeForSave(pMesh.get(), 0, 33);
    EXPECT_TRUE(pMesh->extensionDictionary().isNull());

    p->m_vertexColors = {WzCmEntityColor(0xC2FF8001u), WzCmEntityColor(0xC2000000u), WzCmEntityColor(0xC2123456u)};
    p->m_normals = {WzGeVector3d(0, 0, 1), WzGeVector3d(0.6, 0, 0.8), WzGeVector3d(-1, 0, 0)};
    p->m_textureCoordinates = {WzGePoint3d(0.25, 0.5, 0)};
    p->decomposeForSave(pMesh.get(), 0, 27);
    ASSERT_FALSE(pMesh->extensionDictionary().isNull());
    // A record written twice holds one copy.
    p->decomposeForSave(pMesh.get(), 0, 27);
    const WzDbObjectPtr pDict = pMesh->extensionDictionary().openOrThrow(WzDb::kForRead);
    const WzDbObjectPtr pColors =
        checkedCast<WzDbDictionary>(pDict.get())->getAt(WzString(u"ADSK_XREC_SUBDVERTEXCOLORS")).openOrThrow();
    std::vector<int> items;
    for (WzResBufPtr r = checkedCast<WzDbXrecord>(pColors.get())->dataChain(); r; r = r->next())
        items.push_back(r->typeCode() * 1000 + r->int16Value());
    EXPECT_EQ(items, (std::vector<int>{70255, 71128, 72001, 70000, 71000, 72000, 70018, 71052, 72086}));

    const std::vector<WzCmEntityColor> colors = p->m_vertexColors;
    p->m_vertexColors.clear();
    p->m_normals.clear();
    p->m_textureCoordinates.clear();
    p->restoreAfterLoad(pMesh.get(), 0, 27);
    ASSERT_EQ(p->m_vertexColors.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(p->m_vertexColors[i].color(), colors[i].color());
    ASSERT_EQ(p->m_normals.size(), 3u);
    EXPECT_TRUE(p->m_normals[1].isEqualTo(WzGeVector3d(0.6, 0, 0.8)));
    ASSERT_EQ(p->m_textureCoordinates.size(), 1u);
    EXPECT_TRUE(p->m_textureCoordinates[0].isEqualTo(WzGePoint3d(0.25, 0.5, 0)));
}

TEST_F(SubDMeshFilingTest, EmptyMeshWritesItsCounts)
{
    WzDbSubDMeshImpl m;
    WzDxfGroupFiler f;
    m.writeDxfFields(&f);
    const std::vector<int> expected = {71, 72, 91, 92, 93, 94, 95, 90};
    const WzArray<int> codes = f.codes();
    ASSERT_EQ(codes.length(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(codes[std::uint32_t(i)], expected[i]);
    f.rewind();
    f.nextGroupCode();
    EXPECT_EQ(f.readInt16(), 2);

    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    m.writeDwgFields(&w);
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
    r.openRead(bytes);
    EXPECT_EQ(r.readInt16(), 2);
    EXPECT_FALSE(r.readBool());
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.readInt32(), 0) << i;  // level and eight counts
}

TEST_F(SubDMeshFilingTest, DxfColourOverrideByVersion)
{
    WzDbSubDMeshImpl m;
    WzCmColor truecolor;
    truecolor.setRGB(1, 2, 3);
    WzCmColor named = truecolor;
    ASSERT_TRUE(named.setNames(WzString(u"Tone"), WzString(u"Book")));
    const WzCmColor colors[] = {truecolor, named};
    for (int k = 0; k < 2; ++k)
    {
        WzDbSubDMeshOverride o;
        o.values = {WzDbSubDMeshOverrideValue::ofColor(colors[k])};
        m.m_overrides = {o};
        for (int version : {23, 24})
        {
            WzDxfGroupFiler f;
            f.setFileVersion(version);
            m.writeDxfFields(&f);
            // 71 72 91 92 93 94 95, 90 (overrides), 91 (marker), 92 (values),
            // 90 (type), then the colour.
            const WzArray<int> codes = f.codes();
            ASSERT_GE(codes.length(), 12u);
            EXPECT_EQ(codes[10], 90);
            std::vector<int> colorCodes;
            for (std::uint32_t i = 11; i < codes.length(); ++i) colorCodes.push_back(codes[i]);
            std::vector<int> expected = {63};
            if (version > 23) expected.push_back(421);
            if (version > 23 && k == 1) expected.push_back(431);
            EXPECT_EQ(colorCodes, expected) << version << " " << k;
        }
    }
}

TEST_F(SubDMeshFilingTest, ExtentsAndTypedValues)
{
    WzDbSubDMeshImpl m;
    WzGeExtents3d ext(WzGePoint3d(-1, -1, -1), WzGePoint3d(1, 1, 1));
    EXPECT_EQ(m.geomExtents(ext), eInvalidContextOfExecution);
    EXPECT_TRUE(ext.maxPoint().isEqualTo(WzGePoint3d(1, 1, 1)));
    m.m_vertices = {WzGePoint3d(4, -5, 6)};
    ASSERT_EQ(m.geomExtents(ext), eOk);
    EXPECT_TRUE(ext.minPoint().isEqualTo(WzGePoint3d(4, -5, 6)));
    EXPECT_TRUE(ext.maxPoint().isEqualTo(WzGePoint3d(4, -5, 6)));
    m.m_vertices.push_back(WzGePoint3d(-2, 7, 6.5));
    m.m_subdivisionLevel = 4;  // the level does not count
    ASSERT_EQ(m.geomExtents(ext), eOk);
    EXPECT_TRUE(ext.minPoint().isEqualTo(WzGePoint3d(-2, -5, 6)));
    EXPECT_TRUE(ext.maxPoint().isEqualTo(WzGePoint3d(4, 7, 6.5)));

    // A value read as another type is refused instead of read.
    EXPECT_EQ(wztest::thrownCode([] { WzDbSubDMeshOverrideValue::ofInt32(3).color(); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([] { WzDbSubDMeshOverrideValue::ofColor(WzCmColor()).int32Value(); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([] { WzDbSubDMeshOverrideValue::ofType(9).int32Value(); }), eInvalidInput);
    EXPECT_EQ(WzDbSubDMeshOverrideValue::ofInt32(-3).int32Value(), -3);
}

// --- model documentation view style -------------------------------------------------

class TestViewStyle : public WzDbModelDocViewStyle
{
public:
    explicit TestViewStyle(WzDbModelDocViewStyleImpl* p) noexcept : WzDbModelDocViewStyle(p) {}
    WzDbModelDocViewStyleImpl* data() const { return static_cast<WzDbModelDocViewStyleImpl*>(m_pImpl); }
};

WzSmartPtr<TestViewStyle> newStyle()
{
    WzSmartPtr<TestViewStyle> p = wzCreateObjectWithImpl<TestViewStyle, WzDbModelDocViewStyleImpl>();
    p->data()->m_description = WzString(u"Detail");
    p->data()->m_switch = true;
    p->data()->m_displayName = WzString(u"Second");
    p->data()->m_flags = 77;
    return p;
}

TEST_F(SubDMeshFilingTest, ViewStyleBaseAcrossVersions)
{
    for (int version : {31, 32})
    {
        const WzSmartPtr<TestViewStyle> out = newStyle();
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, version, m_pDb.get());
        w.openWrite(bytes);
        out->writeDwgFields(&w);
        w.closeWrite();
        const WzSmartPtr<TestViewStyle> in = wzCreateObjectWithImpl<TestViewStyle, WzDbModelDocViewStyleImpl>();
        in->data()->m_flags = 5;
        KindDwgFiler r(WzDbFiler::CopyFiler, version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(in->readDwgFields(&r), eOk);
        EXPECT_EQ(in->data()->m_description, WzString(u"Detail"));
        EXPECT_TRUE(in->data()->m_switch);
        EXPECT_EQ(in->data()->m_displayName, WzString(version > 31 ? u"Second" : u""));
        EXPECT_EQ(in->data()->m_flags, version > 31 ? 77 : 0);

        WzDxfGroupFiler f;
        f.setFileVersion(version);
        out->writeDxfFields(&f);
        const WzArray<int> codes = f.codes();
        EXPECT_EQ(codes.last(), version > 31 ? 90 : 290);
        f.rewind();
        const WzSmartPtr<TestViewStyle> fromDxf = wzCreateObjectWithImpl<TestViewStyle, WzDbModelDocViewStyleImpl>();
        ASSERT_EQ(fromDxf->readDxfFields(&f), eOk);
        EXPECT_EQ(fromDxf->data()->m_description, WzString(u"Detail"));
        EXPECT_EQ(fromDxf->data()->m_flags, version > 31 ? 77 : 0);
        // Version 31 data ends after 290: nothing more is read.
        EXPECT_TRUE(f.atEndOfFile());
    }
}

TEST_F(SubDMeshFilingTest, ViewStyleRefusesAnotherClassVersionOrGroup)
{
    const struct
    {
        int classVersion;
        int codeAfter;  // group code instead of 290
        int version;
    } cases[] = {{1, 290, 32}, {0, 1, 31}, {0, 290, 33}};
    for (const auto& c : cases)
    {
        WzDxfGroupFiler f;
        f.setFileVersion(c.version);
        f.writeSubclassMarker(WzString(u"AcDbModelDocViewStyle"));
        f.writeInt16(70, std::int16_t(c.classVersion));
        f.writeString(3, WzString(u"New"));
        if (c.codeAfter == 290)
            f.writeBool(290, true);
        else
            f.writeString(c.codeAfter, WzString(u"other"));
        // version 33 without 300 and 90: a missing group
        f.rewind();
        const WzSmartPtr<TestViewStyle> p = newStyle();
        EXPECT_EQ(p->readDxfFields(&f), eMakeMeProxy);
        if (c.classVersion != 0)
        {
            // Refused before anything is cleared.
            EXPECT_EQ(p->data()->m_description, WzString(u"Detail"));
            EXPECT_EQ(p->data()->m_flags, 77);
        }
    }
    // DWG: a class version other than 0.
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 32, m_pDb.get());
    w.openWrite(bytes);
    newStyle()->WzDbObject::writeDwgFields(&w);
    w.writeInt16(1);
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::CopyFiler, 32, m_pDb.get());
    r.openRead(bytes);
    EXPECT_EQ(newStyle()->readDwgFields(&r), eMakeMeProxy);
}
} // namespace subd_mesh_test

namespace subd_mesh_test
{
// --- arc point of the two-line angular dimension ------------------------------------------

TEST(AngularDimensionArcPoint, PlaneCoordinatesBecomeWorldCoordinates)
{
    WzDb2LineAngularDimensionImpl d;
    d.m_arcPoint = WzGePoint3d(3, -4, 5);
    d.arcPointToWorld();
    EXPECT_TRUE(d.m_arcPoint.isEqualTo(WzGePoint3d(3, -4, 5)));  // normal (0, 0, 1): unchanged
    d.m_normal = WzGeVector3d(0, 0, -1);
    d.arcPointToWorld();
    EXPECT_TRUE(d.m_arcPoint.isEqualTo(WzGePoint3d(-3, -4, -5)));
    // A tilted normal: the height above the plane and the distance from the
    // origin are kept.
    d.m_normal = WzGeVector3d(2, -1, 2) / 3.0;
    d.m_arcPoint = WzGePoint3d(1.5, 2.5, -0.75);
    d.arcPointToWorld();
    const WzGeVector3d w = d.m_arcPoint - WzGePoint3d(0, 0, 0);
    EXPECT_NEAR(w.dotProduct(d.m_normal), -0.75, 1e-12);
    EXPECT_NEAR(w.length(), std::sqrt(1.5 * 1.5 + 2.5 * 2.5 + 0.75 * 0.75), 1e-12);
}
} // namespace subd_mesh_test
