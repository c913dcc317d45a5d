// The surfaces' own behaviour on hand-made records: isoline counts, DXF
// matrices cut short by another group, lofted counts a record cannot hold,
// the lofted curve lists, the NURBS values by release, the round-trip record
// that makes a plain surface a NURBS surface again, transforms and build
// arguments, and the loft and revolve options.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <string>

#include "database/curves/WzDbLine.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbXrecord.h"
#include "database/surfaces/WzDbExtrudedSurface.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/streams/WzStreamBuf.h"
#include "database/surfaces/WzDbExtrudedSurfaceImpl.h"
#include "database/surfaces/WzDbLoftedSurface.h"
#include "database/surfaces/WzDbLoftedSurfaceImpl.h"
#include "database/surfaces/WzDbNurbSurface.h"
#include "database/surfaces/WzDbNurbSurfaceImpl.h"
#include "database/surfaces/WzDbRevolvedSurface.h"
#include "database/surfaces/WzDbRevolvedSurfaceImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"

namespace surface_entities_test
{
using common_data_test::KindDwgFiler;

class SurfaceEntitiesTest : public DwgLoadFixture
{
protected:
    template <class Impl> static Impl& record(const WzDbObject* p)
    {
        return *static_cast<Impl*>(WzDbObjectImpl::getImpl(p));
    }
    // The object's DXF groups.
    static WzArray<WzResBufPtr> dxfGroupsOf(const WzDbObject* p, int version = 33)
    {
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        p->writeDxfFields(&f);
        return f.groups();
    }
    // Reads the groups into the object; the filer is handed back to look
    // at what is left.
    static WzResult readGroups(WzDbObject* p, const WzArray<WzResBufPtr>& groups, WzDxfGroupFiler& f,
                               int version = 33)
    {
        f.setFileVersion(version);
        for (const WzResBufPtr& g : groups) f.append(g);
        f.rewind();
        return p->readDxfFields(&f);
    }
    // Where the group of the code and value stands; the end when none.
    static std::uint32_t indexOf(const WzArray<WzResBufPtr>& groups, int code, std::uint32_t from = 0)
    {
        for (std::uint32_t i = from; i < groups.length(); ++i)
            if (groups[i]->typeCode() == code) return i;
        return groups.length();
    }
    static std::uint32_t markerIndex(const WzArray<WzResBufPtr>& groups, const char16_t* marker)
    {
        for (std::uint32_t i = 0; i < groups.length(); ++i)
            if (groups[i]->typeCode() == 100 && groups[i]->stringValue() == WzString(marker)) return i;
        return groups.length();
    }
    static WzArray<WzResBufPtr> withGroups(const WzArray<WzResBufPtr>& groups, std::uint32_t at, std::uint32_t drop,
                                           const std::vector<WzResBufPtr>& insert)
    {
        WzArray<WzResBufPtr> out;
        for (std::uint32_t i = 0; i < at; ++i) out.append(groups[i]);
        for (const WzResBufPtr& g : insert) out.append(g);
        for (std::uint32_t i = at + drop; i < groups.length(); ++i) out.append(groups[i]);
        return out;
    }
    static WzGeMatrix3d arbitraryMatrix()
    {
        WzGeMatrix3d m;
        // A rotation about (1, 2, 2)/3 by 0.7 with a translation and a scale.
        const double c = std::cos(0.7), s = std::sin(0.7), t = 1 - c;
        const double x = 1.0 / 3, y = 2.0 / 3, z = 2.0 / 3, k = 1.5;
        const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                                {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                                {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j) m(i, j) = k * r[i][j];
        m(0, 3) = 10.5;
        m(1, 3) = -3.25;
        m(2, 3) = 1e-3;
        return m;
    }
};

// 6 and 6 when new; a setter keeps the low 16 bits.
TEST_F(SurfaceEntitiesTest, IsolineCountsKeepTheirLow16Bits)
{
    const WzDbSurfacePtr p = WzDbSurface::createObject();
    EXPECT_EQ(p->uIsolineCount(), 6);
    EXPECT_EQ(p->vIsolineCount(), 6);
    p->setUIsolineCount(70000);
    p->setVIsolineCount(65535);
    EXPECT_EQ(p->uIsolineCount(), 4464);
    EXPECT_EQ(p->vIsolineCount(), 65535);
    for (const WzDbSurfacePtr& q : {WzDbSurfacePtr(WzDbExtrudedSurface::createObject().get()),
                                    WzDbSurfacePtr(WzDbNurbSurface::createObject().get())})
    {
        EXPECT_EQ(q->uIsolineCount(), 6);
        EXPECT_EQ(q->vIsolineCount(), 6);
    }
}

// A record without the surface's subclass keeps the counts; with it, 71 and
// 72 in either order among unknown groups set both, the unknown ones counted.
TEST_F(SurfaceEntitiesTest, DxfIsolineCountsInAnyOrder)
{
    const WzDbSurfacePtr pSource = WzDbSurface::createObject();
    const WzArray<WzResBufPtr> groups = dxfGroupsOf(pSource.get());
    const std::uint32_t at = markerIndex(groups, u"AcDbSurface");
    ASSERT_LT(at, groups.length());
    struct Case
    {
        const char* what;
        std::vector<WzResBufPtr> own;
        int u, v;
        std::uint32_t passedOver;  // counted: the record was read short
    };
    const Case cases[] = {
        {"no subclass", {}, 6, 6, 0},
        {"72 first, unknown groups between",
         {WzResBuf::newStringBuffer(100, WzString(u"AcDbSurface")), WzResBuf::newInt16Buffer(72, 17),
          WzResBuf::newDoubleBuffer(40, 2.5), WzResBuf::newInt16Buffer(71, 3), WzResBuf::newInt32Buffer(90, 7)},
         3, 17, 2},
        {"only 71", {WzResBuf::newStringBuffer(100, WzString(u"AcDbSurface")), WzResBuf::newInt16Buffer(71, 0)}, 0, 6, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbSurfacePtr p = WzDbSurface::createObject();
        WzDxfGroupFiler f;
        ASSERT_EQ(readGroups(p.get(), withGroups(groups, at, groups.length() - at, c.own), f), eOk);
        EXPECT_EQ(p->uIsolineCount(), c.u);
        EXPECT_EQ(p->vIsolineCount(), c.v);
        EXPECT_EQ(f.groupsPassedOver(), c.passedOver);
    }
}

// A DXF matrix cut short by another group takes the values that came, keeps
// its other values and hands the group back: a 10 is read as the vector, a 0
// stays for the next record.
TEST_F(SurfaceEntitiesTest, DxfMatrixCutShortKeepsTheGroupThatCutIt)
{
    const WzDbExtrudedSurfacePtr pSource = WzDbExtrudedSurface::createObject();
    record<WzDbExtrudedSurfaceImpl>(pSource.get()).m_extrudedEntityTransform = arbitraryMatrix();
    const WzArray<WzResBufPtr> groups = dxfGroupsOf(pSource.get());
    const std::uint32_t first40 = indexOf(groups, 40);
    ASSERT_LT(first40 + 16, groups.length());
    const WzGeMatrix3d source = arbitraryMatrix();
    {
        // 7 values, then a 10 in place of the other 9.
        const WzDbExtrudedSurfacePtr p = WzDbExtrudedSurface::createObject();
        WzDxfGroupFiler f;
        ASSERT_EQ(readGroups(p.get(),
                             withGroups(groups, first40 + 7, 9, {WzResBuf::newPointBuffer(10, 0.5, -2, 7)}), f),
                  eOk);
        const auto& r = record<WzDbExtrudedSurfaceImpl>(p.get());
        const WzGeMatrix3d identity;
        for (unsigned i = 0; i < 16; ++i)
            EXPECT_DOUBLE_EQ(r.m_extrudedEntityTransform(i / 4, i % 4), i < 7 ? source(i / 4, i % 4) : identity(i / 4, i % 4))
                << i;
        EXPECT_DOUBLE_EQ(r.m_sweepVector.x, 0.5);
        EXPECT_DOUBLE_EQ(r.m_sweepVector.z, 7);
        // The sweep data after it is read too.
        EXPECT_DOUBLE_EQ(r.m_sweepData.m_scaleFactor, 1.0);
    }
    {
        // 3 values, then the next record.
        const WzDbExtrudedSurfacePtr p = WzDbExtrudedSurface::createObject();
        WzDxfGroupFiler f;
        const WzArray<WzResBufPtr> cut = withGroups(groups, first40 + 3, groups.length() - first40 - 3,
                                                   {WzResBuf::newStringBuffer(0, WzString(u"LINE")),
                                                    WzResBuf::newStringBuffer(5, WzString(u"2A"))});
        ASSERT_EQ(readGroups(p.get(), cut, f), eOk);
        EXPECT_DOUBLE_EQ(record<WzDbExtrudedSurfaceImpl>(p.get()).m_extrudedEntityTransform(0, 2), source(0, 2));
        EXPECT_DOUBLE_EQ(record<WzDbExtrudedSurfaceImpl>(p.get()).m_extrudedEntityTransform(0, 3), 0.0);
        EXPECT_EQ(f.nextGroupCode(), 0);
        EXPECT_EQ(f.readStringValue(), WzString(u"LINE"));
    }
}

// The revolved surface's matrix followed by a 0 after 10 values: the values
// that came, and the 0 left for the next record.
TEST_F(SurfaceEntitiesTest, RevolvedMatrixFollowedByTheNextRecord)
{
    const WzDbRevolvedSurfacePtr pSource = WzDbRevolvedSurface::createObject();
    record<WzDbRevolvedSurfaceImpl>(pSource.get()).m_revolvedEntityTransform = arbitraryMatrix();
    const WzArray<WzResBufPtr> groups = dxfGroupsOf(pSource.get());
    const std::uint32_t first42 = indexOf(groups, 42);
    ASSERT_LT(first42 + 16, groups.length());
    const WzDbRevolvedSurfacePtr p = WzDbRevolvedSurface::createObject();
    WzDxfGroupFiler f;
    ASSERT_EQ(readGroups(p.get(),
                         withGroups(groups, first42 + 10, groups.length() - first42 - 10,
                                    {WzResBuf::newStringBuffer(0, WzString(u"CIRCLE"))}),
                         f),
              eOk);
    const WzGeMatrix3d source = arbitraryMatrix();
    const auto& r = record<WzDbRevolvedSurfaceImpl>(p.get());
    EXPECT_DOUBLE_EQ(r.m_revolvedEntityTransform(2, 1), source(2, 1));
    EXPECT_DOUBLE_EQ(r.m_revolvedEntityTransform(2, 2), 1.0);
    EXPECT_EQ(f.nextGroupCode(), 0);
}

// A lofted surface with three cross sections (the middle one none), no
// guides and a path comes back with the same lists; transforming it skips
// the missing section.
TEST_F(SurfaceEntitiesTest, LoftedListsComeBackAndTransform)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbLoftedSurfacePtr p = WzDbLoftedSurface::createObject();
    auto& r = record<WzDbLoftedSurfaceImpl>(p.get());
    const auto lineOf = [](double x) {
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(x, 1, 2));
        pLine->setEndPoint(WzGePoint3d(x + 3, -1, 0.5));
        return WzSmartPtr<WzDbEntity>(pLine.get());
    };
    r.m_crossSections.append(lineOf(1));
    r.m_crossSections.append(WzSmartPtr<WzDbEntity>());
    r.m_crossSections.append(lineOf(5));
    r.m_pPathEntity = lineOf(-7);
    r.m_loftOptions.setRuled(1);
    for (const int version : {27, 33})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        const WzDbLoftedSurfacePtr q = WzDbLoftedSurface::createObject();
        KindDwgFiler rd(WzDbFiler::CopyFiler, version, pDb.get());
        rd.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&rd), eOk);
        const auto& back = record<WzDbLoftedSurfaceImpl>(q.get());
        ASSERT_EQ(back.m_crossSections.length(), 3u);
        EXPECT_FALSE(back.m_crossSections[1]);
        const auto* pThird = dynamic_cast<const WzDbLine*>(back.m_crossSections[2].get());
        ASSERT_TRUE(pThird);
        EXPECT_DOUBLE_EQ(pThird->startPoint().x, 5);
        EXPECT_EQ(back.m_guideCurves.length(), 0u);
        ASSERT_TRUE(back.m_pPathEntity);
        EXPECT_TRUE(back.m_loftOptions.ruled());
    }
    const WzGeMatrix3d m = arbitraryMatrix();
    ASSERT_EQ(p->transformBy(m), eOk);
    const auto* pFirst = dynamic_cast<const WzDbLine*>(r.m_crossSections[0].get());
    ASSERT_TRUE(pFirst);
    const WzGePoint3d expected = WzGePoint3d(1, 1, 2).transformBy(m);
    EXPECT_NEAR(pFirst->startPoint().distanceTo(expected), 0.0, 1e-9);
    EXPECT_FALSE(r.m_crossSections[1]);
    EXPECT_NEAR(r.m_loftTransform(0, 3), m(0, 3), 1e-12);
}

// Counts of cross sections and guides the record cannot hold, or below 0,
// are refused before any list grows.
TEST_F(SurfaceEntitiesTest, LoftedCountsBeyondTheRecordAreRefused)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbSurfacePtr pBase = WzDbSurface::createObject();
    for (const std::int64_t sections : {std::int64_t(1) << 31, std::int64_t(INT32_MAX), std::int64_t(-1)})
    {
        SCOPED_TRACE(sections);
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> f(nullptr, pDb.get());
        pBase->writeDwgFields(&f);
        for (int i = 0; i < 16; ++i) f.writeDouble(i % 5 == 0 ? 1.0 : 0.0);
        f.writeInt32(std::int32_t(std::uint32_t(sections)));
        f.writeInt32(0);
        f.writeBool(false);
        for (int i = 0; i < 12; ++i) f.writeDouble(0.0);
        f.seek(0, 0);
        const WzDbLoftedSurfacePtr p = WzDbLoftedSurface::createObject();
        EXPECT_EQ(wztest::thrownCode([&] { (void)p->readDwgFields(&f); }), eObjectImproperlyRead);
        EXPECT_EQ(record<WzDbLoftedSurfaceImpl>(p.get()).m_crossSections.length(), 0u);
    }
}

// The NURBS surface's own values are filed from 2013 on; an older DWG or DXF
// record reads them as zero, whatever groups it holds.
TEST_F(SurfaceEntitiesTest, NurbsValuesByRelease)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbNurbSurfacePtr p = WzDbNurbSurface::createObject();
    auto& r = record<WzDbNurbSurfaceImpl>(p.get());
    r.m_nurbsShort = 12;
    r.m_nurbsFlag = true;
    r.m_nurbsVector3 = WzGeVector3d(0.25, -8, 3);
    for (const auto& [version, kept] : {std::pair{29, false}, std::pair{31, true}})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        const WzDbNurbSurfacePtr q = WzDbNurbSurface::createObject();
        record<WzDbNurbSurfaceImpl>(q.get()).m_nurbsShort = 99;
        KindDwgFiler rd(WzDbFiler::CopyFiler, version, pDb.get());
        rd.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&rd), eOk);
        const auto& back = record<WzDbNurbSurfaceImpl>(q.get());
        EXPECT_EQ(back.m_nurbsShort, kept ? 12 : 0);
        EXPECT_EQ(back.m_nurbsFlag, kept);
        EXPECT_DOUBLE_EQ(back.m_nurbsVector3.y, kept ? -8.0 : 0.0);
    }
    // Groups 170 and 290 in an AC1024 DXF record are passed over.
    const WzArray<WzResBufPtr> groups = dxfGroupsOf(p.get(), 33);
    ASSERT_LT(indexOf(groups, 170), groups.length());
    const WzDbNurbSurfacePtr q = WzDbNurbSurface::createObject();
    record<WzDbNurbSurfaceImpl>(q.get()).m_nurbsFlag = true;
    WzDxfGroupFiler f;
    ASSERT_EQ(readGroups(q.get(), groups, f, 29), eOk);
    EXPECT_EQ(record<WzDbNurbSurfaceImpl>(q.get()).m_nurbsShort, 0);
    EXPECT_FALSE(record<WzDbNurbSurfaceImpl>(q.get()).m_nurbsFlag);
}

// A plain surface whose round-trip record names a decomposed NURBS surface
// (type 1) becomes that NURBS surface under its id when loaded, with what
// the record held; another type, or a record of another kind, leaves it.
TEST_F(SurfaceEntitiesTest, RoundTripRecordMakesTheNurbsSurfaceAgain)
{
    struct Case
    {
        const char* what;
        const char16_t* first;
        std::int32_t type;
        bool nurbs;
    };
    const Case cases[] = {
        {"type 1", u"AcadNurbSurfaceData", 1, true},
        {"type 2", u"AcadNurbSurfaceData", 2, false},
        {"another record", u"AcadNurbSurfaceDatA", 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbDatabasePtr pDb = newDrawing();
        WzDbObjectId id;
        {
            const WzDbSurfacePtr p = WzDbSurface::createObject();
            p->setUIsolineCount(9);
            p->setColorIndex(3);
            const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            id = static_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get());
            const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
            ASSERT_TRUE(pRecord);
            WzArray<std::uint8_t> payload;
            for (int i = 0; i < 40; ++i) payload.append(std::uint8_t(i * 7));
            WzResBufPtr pChain = WzResBuf::newStringBuffer(102, WzString(c.first));
            WzResBufPtr pLast = pChain;
            const auto add = [&](const WzResBufPtr& g) { pLast = pLast->setNextBuffer(g.get()); };
            add(WzResBuf::newInt32Buffer(90, 40));
            WzResBufPtr pData = WzResBuf::newBuffer(310);
            pData->setBinaryChunkValue(payload);
            add(pData);
            add(WzResBuf::newStringBuffer(102, WzString(u"AcadModlrDecomposedType")));
            add(WzResBuf::newInt32Buffer(90, c.type));
            add(WzResBuf::newStringBuffer(102, WzString(u"AcadModlrDecomposedChecksum")));
            add(WzResBuf::newStringBuffer(1, WzString(u"sum-7")));
            ASSERT_EQ(pRecord->setDataChain(pChain.get()), eOk);
        }
        // As the loader leaves an object it read: not converted yet.
        id.stub()->clearFlags(WzDbStub::kConverted);
        id.openOrThrow(WzDb::kForWrite)->composeForLoad(0, 25);
        const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
        const auto* pNurbs = dynamic_cast<const WzDbNurbSurface*>(pNow.get());
        EXPECT_EQ(pNurbs != nullptr, c.nurbs);
        const auto* pSurface = dynamic_cast<const WzDbSurface*>(pNow.get());
        ASSERT_TRUE(pSurface);
        EXPECT_EQ(pSurface->uIsolineCount(), 9);
        EXPECT_EQ(pSurface->colorIndex(), 3);
        if (!pNurbs) continue;
        EXPECT_TRUE(pNurbs->hasDecomposedType());
        EXPECT_TRUE(pNurbs->hasChecksum());
        EXPECT_EQ(pNurbs->roundTripData().length(), 40u);
        EXPECT_EQ(pNurbs->roundTripData()[3], 21);
        EXPECT_EQ(pNurbs->roundTripChecksum(), WzString(u"sum-7"));
    }
}

// Transforming an extruded surface without a profile or a model still moves
// its vector (by the 3 x 3 part) and its profile transform.
TEST_F(SurfaceEntitiesTest, ExtrudedTransformWithoutProfile)
{
    const WzDbExtrudedSurfacePtr p = WzDbExtrudedSurface::createObject();
    auto& r = record<WzDbExtrudedSurfaceImpl>(p.get());
    r.m_sweepVector = WzGeVector3d(0.3, -1, 250);
    const WzGeMatrix3d m = arbitraryMatrix();
    ASSERT_EQ(p->transformBy(m), eOk);
    const WzGeVector3d v(0.3, -1, 250);
    EXPECT_NEAR(r.m_sweepVector.x, m(0, 0) * v.x + m(0, 1) * v.y + m(0, 2) * v.z, 1e-9);
    EXPECT_NEAR(r.m_sweepVector.z, m(2, 0) * v.x + m(2, 1) * v.y + m(2, 2) * v.z, 1e-9);
    for (unsigned i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(r.m_extrudedEntityTransform(i / 4, i % 4), m(i / 4, i % 4));
}

// No profile, or an axis of no length, throws 5 and leaves the surface.
TEST_F(SurfaceEntitiesTest, RevolutionNeedsAProfileAndAnAxis)
{
    const WzDbRevolvedSurfacePtr p = WzDbRevolvedSurface::createObject();
    const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    const WzDbRevolveOptions options;
    EXPECT_EQ(wztest::thrownCode([&] {
                  (void)p->buildFromRevolution(pLine.get(), WzGePoint3d(1, 2, 3), WzGeVector3d(0, 1e-12, 0), 1, 0,
                                               options, nullptr);
              }),
              eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([&] {
                  (void)p->buildFromRevolution(nullptr, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 1, 0), 1, 0, options,
                                               nullptr);
              }),
              eInvalidInput);
    const auto& r = record<WzDbRevolvedSurfaceImpl>(p.get());
    EXPECT_FALSE(r.m_pRevolveEntity);
    EXPECT_DOUBLE_EQ(r.m_axisPoint.x, 0.0);
}

// A surface without a model (and without graphics of its record) has no
// extents.
TEST_F(SurfaceEntitiesTest, AnEmptySurfaceHasNoExtents)
{
    const WzDbDatabasePtr pDb = newDrawing();
    for (const WzDbSurfacePtr& p : {WzDbSurface::createObject(), WzDbSurfacePtr(WzDbLoftedSurface::createObject().get())})
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        static_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get());
        WzGeExtents3d extents;
        EXPECT_EQ(p->getGeomExtents(extents), eNullExtents);
    }
}

// Saved for a release before 2013, a NURBS surface leaves a plain surface of
// its model in its place, carrying the round-trip record: the checksum groups
// only when it has a checksum.
TEST_F(SurfaceEntitiesTest, SavedForAnOlderReleaseTheNurbsSurfaceStandsAsAPlainOne)
{
    for (const bool withChecksum : {false, true})
    {
        SCOPED_TRACE(withChecksum);
        const WzDbDatabasePtr pDb = newDrawing();
        WzDbObjectId id;
        {
            const WzDbNurbSurfacePtr p = WzDbNurbSurface::createObject();
            const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            id = static_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get());
            WzMemoryStreamPtr pModel = newMemoryStream();
            pModel->writeBytes("400 0 1 0\n", 10);
            pModel->rewind();
            record<WzDbNurbSurfaceImpl>(p.get()).m_pModelData = WzStreamBufPtr(pModel.get());
            WzArray<std::uint8_t> data;
            for (int i = 0; i < 5; ++i) data.append(std::uint8_t(0xA0 + i));
            p->setRoundTripData(true, withChecksum, data, withChecksum ? WzString(u"c1") : WzString());
            record<WzDbNurbSurfaceImpl>(p.get()).decomposeForSave(p.get(), 0, 29);
        }
        const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
        ASSERT_EQ(pNow->dynamicClass(), WzDbSurface::desc());
        EXPECT_EQ(record<WzDbSurfaceImpl>(pNow.get()).m_pModelData->size(), 10u);
        const WzDbXrecordPtr pRecord =
            getOrCreateXrecord(pNow.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
        ASSERT_TRUE(pRecord);
        std::vector<int> codes;
        for (WzResBufPtr g = pRecord->dataChain(); g; g = g->next()) codes.push_back(g->typeCode());
        const std::vector<int> expected =
            withChecksum ? std::vector<int>{102, 90, 310, 102, 90, 102, 1} : std::vector<int>{102, 90, 310, 102, 90};
        EXPECT_EQ(codes, expected);
    }
}

// New options hold the defaults; flag setters keep the low byte; a copy is
// its own.
TEST_F(SurfaceEntitiesTest, LoftAndRevolveOptionDefaults)
{
    WzDbLoftOptions loft;
    EXPECT_EQ(loft.normalOption(), 0);
    EXPECT_DOUBLE_EQ(loft.draftStartAngle(), 1.5707963267948966);
    EXPECT_DOUBLE_EQ(loft.draftEndAngle(), 1.5707963267948966);
    EXPECT_DOUBLE_EQ(loft.draftStartMag(), 0.0);
    EXPECT_DOUBLE_EQ(loft.draftEndMag(), 0.0);
    EXPECT_FALSE(loft.arcLengthParam());
    EXPECT_TRUE(loft.noTwist());
    EXPECT_TRUE(loft.alignDirection());
    EXPECT_TRUE(loft.simplify());
    EXPECT_FALSE(loft.closed());
    EXPECT_FALSE(loft.ruled());
    EXPECT_TRUE(loft.virtualGuide());
    loft.setNoTwist(256);
    EXPECT_FALSE(loft.noTwist());
    loft.setClosed(257);
    EXPECT_TRUE(loft.closed());

    WzDbLoftOptions copy(loft);
    copy.setDraftEndMag(4.5);
    copy.setClosed(0);
    EXPECT_DOUBLE_EQ(loft.draftEndMag(), 0.0);
    EXPECT_TRUE(loft.closed());
    copy = loft;
    EXPECT_TRUE(copy.closed());

    WzDbRevolveOptions revolve;
    EXPECT_DOUBLE_EQ(revolve.draftAngle(), 0.0);
    EXPECT_DOUBLE_EQ(revolve.twistAngle(), 0.0);
    EXPECT_FALSE(revolve.closeToFirstGuide());
    revolve.setCloseToFirstGuide(512);
    EXPECT_FALSE(revolve.closeToFirstGuide());
}
} // namespace surface_entities_test
