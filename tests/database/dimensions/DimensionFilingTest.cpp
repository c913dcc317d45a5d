// The filing of dimensions: the shared DWG fields through every release and
// filer kind they depend on, the DXF and R12 groups' edge cases (flips, the
// block position, group 70, values that are not numbers), each kind's own
// section, the R12 reader's style and elevation rules, and a dimension
// of every non-default field through every filer kind.

#include "../CommonDataFixture.h"
#include "DimensionFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>

#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace dimension_filing_test
{
WzDbDimensionImpl* rec(const WzDbObject* p) { return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p)); }
template <class R> R* kindRec(const WzDbObject* p) { return static_cast<R*>(WzDbObjectImpl::getImpl(p)); }

class DimensionFilingTest : public dimension_test::DimensionDrawingTest
{
protected:

    // A new dimension of a kind in model space, open for write.
    template <class T> WzSmartPtr<T> resident()
    {
        const WzSmartPtr<T> p = T::createObject();
        m_pDb->addObject(p.get(), m_pDb->modelSpaceBlockId());
        return p;
    }

    // Writes with one filer kind and version and reads into a new object of
    // the same class; the reader takes exactly what was written.
    template <class T> WzSmartPtr<T> dwgCopy(const T* p, WzDbFiler::Kind kind, int version)
    {
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        const std::int64_t written = w.tell();
        w.closeWrite();
        common_data_test::KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        const WzSmartPtr<T> pBack = checkedCast<T>(p->dynamicClass()->createObject().get());
        m_pDb->addObject(pBack.get(), m_pDb->modelSpaceBlockId());
        EXPECT_EQ(pBack->readDwgFields(&r), eOk);
        EXPECT_EQ(r.tell(), written);
        return pBack;
    }

    // The DXF groups a dimension writes.
    WzArray<WzResBufPtr> dxfGroups(const WzDbObject* p)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        return f.groups();
    }

    // Reads groups into a new object of a class (the groups as given).
    template <class T> WzSmartPtr<T> fromDxf(const WzArray<WzResBufPtr>& groups, WzResult expected = eOk)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        for (const WzResBufPtr& g : groups) f.append(g);
        f.rewind();
        const WzSmartPtr<T> pBack = T::createObject();
        m_pDb->addObject(pBack.get(), m_pDb->modelSpaceBlockId());
        EXPECT_EQ(pBack->readDxfFields(&f), expected);
        return pBack;
    }

    // Groups with one inserted after the first group of a code (and value).
    static WzArray<WzResBufPtr> withAfter(const WzArray<WzResBufPtr>& groups, int afterCode, const WzString& afterText,
                                          std::vector<WzResBufPtr> added)
    {
        WzArray<WzResBufPtr> out;
        bool done = false;
        for (const WzResBufPtr& g : groups)
        {
            out.append(g);
            if (done || g->typeCode() != afterCode || (!afterText.isEmpty() && g->stringValue() != afterText)) continue;
            for (const WzResBufPtr& a : added) out.append(a);
            done = true;
        }
        EXPECT_TRUE(done);
        return out;
    }
    static WzArray<WzResBufPtr> without(const WzArray<WzResBufPtr>& groups, int code)
    {
        WzArray<WzResBufPtr> out;
        for (const WzResBufPtr& g : groups)
            if (g->typeCode() != code) out.append(g);
        return out;
    }

};

TEST_F(DimensionFilingTest, SharedDwgFieldsSurviveEachReleaseAndFilerKind)
{
    struct Case
    {
        const char* name;
        int version;
        WzDbFiler::Kind kind;
    };
    const Case cases[] = {
        {"R14", 21, WzDbFiler::UndoFiler},    {"2000", 23, WzDbFiler::UndoFiler}, {"2004", 25, WzDbFiler::UndoFiler},
        {"2007", 27, WzDbFiler::UndoFiler},   {"2010", 29, WzDbFiler::UndoFiler}, {"2018", 33, WzDbFiler::UndoFiler},
        {"2018 file", 33, WzDbFiler::FileFiler},
    };
    const WzSmartPtr<WzDbRotatedDimension> pDim = resident<WzDbRotatedDimension>();
    WzDbRotatedDimensionImpl* p = kindRec<WzDbRotatedDimensionImpl>(pDim.get());
    p->m_normal = WzGeVector3d(2.0, -1.0, 2.0) / 3.0;
    p->m_textPosition = WzGePoint2d(-3.25, 7.5);
    p->m_elevation = 0.125;
    p->m_dimensionText = WzString(u"<> mm");
    p->m_textRotation = 0.3;
    p->m_horizontalRotation = -0.2;
    p->m_blockScale[0] = 2.0, p->m_blockScale[1] = 3.0, p->m_blockScale[2] = 4.0;
    p->m_blockRotation = 1.1;
    p->m_textAttachment = 7;
    p->m_textLineSpacingStyle = 2;
    p->m_textLineSpacingFactor = 1.5;
    p->m_measurement = 12.75;
    p->m_flipArrow1 = false;
    p->m_flipArrow2 = true;
    p->m_userDefinedTextPosition = true;
    p->m_singleUseBlock = false;
    p->m_dwgFlag64 = true;
    p->m_blockPosition = WzGePoint2d(5.0, -6.0);
    p->m_dimStyleId = m_pDb->firstDimStyleId();
    p->m_classVersion = 3;
    p->m_extLine1Origin = WzGePoint3d(1, 2, 3);
    p->m_extLine2Origin = WzGePoint3d(-4, 5, -6);
    p->m_definitionPoint = WzGePoint3d(7, -8, 9);
    p->m_obliqueAngle = 0.4;
    p->m_rotation = -0.9;
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbRotatedDimension> pBack = dwgCopy(pDim.get(), c.kind, c.version);
        const WzDbRotatedDimensionImpl* q = kindRec<WzDbRotatedDimensionImpl>(pBack.get());
        EXPECT_TRUE(q->m_normal.isEqualTo(p->m_normal)) << c.name;
        EXPECT_TRUE(q->m_textPosition.isEqualTo(p->m_textPosition)) << c.name;
        EXPECT_EQ(q->m_elevation, p->m_elevation) << c.name;
        EXPECT_EQ(q->m_dimensionText, p->m_dimensionText) << c.name;
        EXPECT_EQ(q->m_textRotation, 0.3) << c.name;
        EXPECT_EQ(q->m_horizontalRotation, -0.2) << c.name;
        EXPECT_EQ(q->m_blockScale[2], 4.0) << c.name;
        EXPECT_EQ(q->m_blockRotation, 1.1) << c.name;
        EXPECT_TRUE(q->m_userDefinedTextPosition) << c.name;
        EXPECT_FALSE(q->m_singleUseBlock) << c.name;
        EXPECT_TRUE(q->m_dwgFlag64) << c.name;
        EXPECT_TRUE(q->m_blockPosition.isEqualTo(p->m_blockPosition)) << c.name;
        EXPECT_EQ(q->m_dimStyleId, p->m_dimStyleId) << c.name;
        EXPECT_TRUE(q->m_extLine2Origin.isEqualTo(p->m_extLine2Origin)) << c.name;
        EXPECT_TRUE(q->m_definitionPoint.isEqualTo(p->m_definitionPoint)) << c.name;
        EXPECT_EQ(q->m_obliqueAngle, 0.4) << c.name;
        EXPECT_EQ(q->m_rotation, -0.9) << c.name;
        // What older releases do not file keeps its default.
        const bool r2000 = c.version >= 23, r2007 = c.version >= 27, r2010 = c.version >= 29;
        EXPECT_EQ(q->m_textAttachment, r2000 ? 7 : 5) << c.name;
        EXPECT_EQ(q->m_textLineSpacingFactor, r2000 ? 1.5 : 1.0) << c.name;
        EXPECT_EQ(q->m_measurement, r2000 ? 12.75 : -1.0) << c.name;
        EXPECT_EQ(q->m_flipArrow2, r2007) << c.name;
        EXPECT_EQ(q->m_classVersion, r2010 ? 3 : 0) << c.name;
    }
    // A deep clone never shares the block; a copy drops it and keeps the
    // stored text size.
    p->m_singleUseBlock = true;
    p->m_dimBlockId = m_pDb->modelSpaceBlockId();
    p->m_storedTextWidth = 8.5;
    p->m_storedTextHeight = 2.25;
    EXPECT_FALSE(rec(dwgCopy(pDim.get(), WzDbFiler::DeepCloneFiler, 33).get())->m_singleUseBlock);
    const WzSmartPtr<WzDbRotatedDimension> pCopy = dwgCopy(pDim.get(), WzDbFiler::CopyFiler, 33);
    EXPECT_TRUE(rec(pCopy.get())->m_dimBlockId.isNull());
    EXPECT_EQ(rec(pCopy.get())->m_storedTextWidth, 8.5);
    EXPECT_EQ(rec(pCopy.get())->m_storedTextHeight, 2.25);
}

TEST_F(DimensionFilingTest, DxfGroupsOfTheSharedSection)
{
    const WzSmartPtr<WzDbAlignedDimension> pDim = resident<WzDbAlignedDimension>();
    rec(pDim.get())->m_blockPosition = WzGePoint2d(3.0, 4.0);
    const WzArray<WzResBufPtr> groups = dxfGroups(pDim.get());
    const WzString marker(u"AcDbDimension");
    const auto int16 = [](int code, int v) { return WzResBuf::newInt16Buffer(code, std::int16_t(v)); };

    // The second flip is inverted only by a 73 that came before it.
    {
        const WzArray<WzResBufPtr> noFlips = without(without(without(groups, 73), 74), 75);
        const auto pBefore = fromDxf<WzDbAlignedDimension>(withAfter(noFlips, 100, marker, {int16(73, 1), int16(75, 1)}));
        EXPECT_FALSE(rec(pBefore.get())->m_flipArrow2);
        const auto pAfter = fromDxf<WzDbAlignedDimension>(withAfter(noFlips, 100, marker, {int16(75, 1), int16(73, 1)}));
        EXPECT_TRUE(rec(pAfter.get())->m_flipArrow2);
    }
    // Without 12 the block stands at the origin, whatever it held.
    {
        const WzArray<WzResBufPtr> no12 = without(groups, 12);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        for (const WzResBufPtr& g : no12) f.append(g);
        f.rewind();
        const WzSmartPtr<WzDbAlignedDimension> pBack = resident<WzDbAlignedDimension>();
        rec(pBack.get())->m_blockPosition = WzGePoint2d(9.0, 9.0);
        EXPECT_EQ(pBack->readDxfFields(&f), eOk);
        EXPECT_TRUE(rec(pBack.get())->m_blockPosition.isEqualTo(WzGePoint2d(0.0, 0.0)));
        // With it, the point comes back.
        EXPECT_TRUE(rec(fromDxf<WzDbAlignedDimension>(groups).get())->m_blockPosition.isEqualTo(WzGePoint2d(3.0, 4.0)));
    }
    // 70 = 38: kind 6 plus the single-use bit; the kind is not taken from it.
    {
        WzArray<WzResBufPtr> g38 = without(groups, 70);
        g38 = withAfter(g38, 100, marker, {int16(70, 38)});
        const auto pBack = fromDxf<WzDbAlignedDimension>(g38);
        EXPECT_TRUE(rec(pBack.get())->m_singleUseBlock);
        EXPECT_FALSE(rec(pBack.get())->m_xTypeOrdinate);
        EXPECT_FALSE(rec(pBack.get())->m_userDefinedTextPosition);
        EXPECT_EQ(rec(pBack.get())->kindCode(), 1);
    }
    // A value that is not a number takes the field's default.
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const auto pBack = fromDxf<WzDbAlignedDimension>(withAfter(
            groups, 100, marker,
            {WzResBuf::newPointBuffer(10, nan, 1.0, 2.0), WzResBuf::newDoubleBuffer(42, std::numeric_limits<double>::infinity()),
             WzResBuf::newDoubleBuffer(54, nan)}));
        // The written 10 and 42 follow the inserted ones and win; the 54
        // (not written for 0) stays at its default.
        EXPECT_EQ(rec(pBack.get())->m_blockRotation, 0.0);
        const auto pOnly = fromDxf<WzDbAlignedDimension>(withAfter(without(without(groups, 10), 42), 100, marker,
                                                                   {WzResBuf::newPointBuffer(10, nan, 1.0, 2.0),
                                                                    WzResBuf::newDoubleBuffer(42, -nan)}));
        EXPECT_TRUE(rec(pOnly.get())->m_definitionPoint.isEqualTo(WzGePoint3d::kOrigin));
        EXPECT_EQ(rec(pOnly.get())->m_measurement, -1.0);
    }
}

TEST_F(DimensionFilingTest, EachKindsSectionTakesItsOwnGroups)
{
    // The aligned section passes unknown codes over; the rotated one hands
    // them to the common groups (here the colour).
    const WzString alignedMarker(u"AcDbAlignedDimension");
    {
        const WzSmartPtr<WzDbAlignedDimension> pDim = resident<WzDbAlignedDimension>();
        kindRec<WzDbAlignedDimensionImpl>(pDim.get())->m_extLine1Origin = WzGePoint3d(1, 2, 3);
        const auto pBack = fromDxf<WzDbAlignedDimension>(
            withAfter(dxfGroups(pDim.get()), 100, alignedMarker, {WzResBuf::newInt16Buffer(62, 5)}));
        EXPECT_TRUE(kindRec<WzDbAlignedDimensionImpl>(pBack.get())->m_extLine1Origin.isEqualTo(WzGePoint3d(1, 2, 3)));
        EXPECT_NE(pBack->colorIndex(), 5);
    }
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = resident<WzDbRotatedDimension>();
        kindRec<WzDbRotatedDimensionImpl>(pDim.get())->m_rotation = 0.5;
        const auto pBack = fromDxf<WzDbRotatedDimension>(
            withAfter(dxfGroups(pDim.get()), 100, alignedMarker, {WzResBuf::newInt16Buffer(62, 5)}));
        EXPECT_EQ(pBack->colorIndex(), 5);
        EXPECT_NEAR(kindRec<WzDbRotatedDimensionImpl>(pBack.get())->m_rotation, 0.5, 1e-12);
        // A rotation of 0 is not written to a file filer.
        kindRec<WzDbRotatedDimensionImpl>(pDim.get())->m_rotation = 0.0;
        for (const WzResBufPtr& g : dxfGroups(pDim.get())) EXPECT_NE(g->typeCode(), 50);
    }
    // The 2-line arc point is kept in world coordinates, filed in the plane's.
    {
        const WzSmartPtr<WzDb2LineAngularDimension> pDim = resident<WzDb2LineAngularDimension>();
        auto* p = kindRec<WzDb2LineAngularDimensionImpl>(pDim.get());
        // DWG files keep the arc point's x and y in the plane, at the elevation.
        p->m_normal = WzGeVector3d(1, 0, 0);
        p->m_elevation = 0.5;
        p->m_arcPoint = WzGePoint3d(0.5, -2.0, 3.0);
        const WzArray<WzResBufPtr> groups = dxfGroups(pDim.get());
        const auto pBack = fromDxf<WzDb2LineAngularDimension>(groups);
        EXPECT_TRUE(kindRec<WzDb2LineAngularDimensionImpl>(pBack.get())->m_arcPoint.isEqualTo(p->m_arcPoint));
        EXPECT_TRUE(dwgCopy(pDim.get(), WzDbFiler::UndoFiler, 33)->arcPoint().isEqualTo(p->m_arcPoint));
        // The file's 16 is not the world point.
        for (const WzResBufPtr& g : groups)
            if (g->typeCode() == 16)
            {
                EXPECT_FALSE(g->point3dValue<WzGePoint3d>().isEqualTo(p->m_arcPoint));
            }
    }
    // Ordinate: the x/y byte in DWG.
    {
        const WzSmartPtr<WzDbOrdinateDimension> pDim = resident<WzDbOrdinateDimension>();
        for (bool x : {true, false})
        {
            rec(pDim.get())->m_xTypeOrdinate = x;
            EXPECT_EQ(dwgCopy(pDim.get(), WzDbFiler::UndoFiler, 23)->isUsingXAxis(), x);
        }
    }
    // Arc length: its own 70 and 71; the arc point is the definition point.
    {
        const WzSmartPtr<WzDbArcDimension> pDim = resident<WzDbArcDimension>();
        auto* p = kindRec<WzDbArcDimensionImpl>(pDim.get());
        p->m_arcPoint = p->m_definitionPoint = WzGePoint3d(4, 5, 0);
        p->m_isPartial = true;
        p->m_arcStartParam = 0.25;
        p->m_leaderPoint2 = WzGePoint3d(-1, -2, 0);
        const WzSmartPtr<WzDbArcDimension> pDwg = dwgCopy(pDim.get(), WzDbFiler::UndoFiler, 25);
        const WzSmartPtr<WzDbArcDimension> pDxf = fromDxf<WzDbArcDimension>(dxfGroups(pDim.get()));
        for (const WzDbArcDimension* q : {pDwg.get(), pDxf.get()})
        {
            EXPECT_TRUE(q->isPartial());
            EXPECT_FALSE(q->hasLeader());
            EXPECT_EQ(q->arcStartParam(), 0.25);
            EXPECT_TRUE(q->arcPoint().isEqualTo(WzGePoint3d(4, 5, 0)));
            EXPECT_TRUE(kindRec<WzDbArcDimensionImpl>(q)->m_leaderPoint2.isEqualTo(WzGePoint3d(-1, -2, 0)));
        }
        // The shared 70 keeps the kind code; the section's own 70 is 1.
        int seventies = 0;
        for (const WzResBufPtr& g : dxfGroups(pDim.get()))
            if (g->typeCode() == 70)
            {
                EXPECT_EQ(g->int16Value(), seventies++ == 0 ? 8 + 32 : 1);
            }
        EXPECT_EQ(seventies, 2);
    }
    // Jogged radial: the centre is the definition point; the leader slot is dropped.
    {
        const WzSmartPtr<WzDbRadialDimensionLarge> pDim = resident<WzDbRadialDimensionLarge>();
        auto* p = kindRec<WzDbRadialDimensionLargeImpl>(pDim.get());
        p->m_center = p->m_definitionPoint = WzGePoint3d(10, 0, 0);
        p->m_jogPoint = WzGePoint3d(3, 3, 0);
        const WzSmartPtr<WzDbRadialDimensionLarge> pDwg = dwgCopy(pDim.get(), WzDbFiler::UndoFiler, 33);
        EXPECT_TRUE(pDwg->center().isEqualTo(WzGePoint3d(10, 0, 0)));
        EXPECT_TRUE(rec(pDwg.get())->m_definitionPoint.isEqualTo(WzGePoint3d(10, 0, 0)));
        EXPECT_TRUE(pDwg->jogPoint().isEqualTo(WzGePoint3d(3, 3, 0)));
        EXPECT_TRUE(fromDxf<WzDbRadialDimensionLarge>(dxfGroups(pDim.get()))->center().isEqualTo(WzGePoint3d(10, 0, 0)));
    }
}

// The rotated kind's second section hands its groups to the common ones; a
// refused read of the arc length or jogged radial section leaves the point
// that kind shares with the definition point as it was.
TEST_F(DimensionFilingTest, KindSectionsEndAsTheirTablesSay)
{
    {
        const WzSmartPtr<WzDbRotatedDimension> pDim = resident<WzDbRotatedDimension>();
        const auto pBack = fromDxf<WzDbRotatedDimension>(withAfter(
            dxfGroups(pDim.get()), 100, WzString(u"AcDbRotatedDimension"), {WzResBuf::newInt16Buffer(62, 5)}));
        EXPECT_EQ(pBack->colorIndex(), 5);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzGePoint3d kept(7, 7, 7);
    // The read of a section whose `code` is not a number, into a dimension of
    // that kind whose shared point (`point` of its record) was `kept`.
    const auto refused = [&](WzDbDimension* pDim, const WzString& marker, int code, auto point) {
        WzArray<WzResBufPtr> groups = withAfter(without(dxfGroups(pDim), code), 100, marker,
                                                {WzResBuf::newDoubleBuffer(code, nan)});
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        for (const WzResBufPtr& g : groups) f.append(g);
        f.rewind();
        const WzSmartPtr<WzDbDimension> pBack = checkedCast<WzDbDimension>(pDim->dynamicClass()->createObject().get());
        m_pDb->addObject(pBack.get(), m_pDb->modelSpaceBlockId());
        point(pBack.get()) = kept;
        EXPECT_EQ(pBack->readDxfFields(&f), eObjectImproperlyRead);
        EXPECT_TRUE(point(pBack.get()).isEqualTo(kept));
    };
    {
        const WzSmartPtr<WzDbArcDimension> pDim = resident<WzDbArcDimension>();
        auto* p = kindRec<WzDbArcDimensionImpl>(pDim.get());
        p->m_arcPoint = p->m_definitionPoint = WzGePoint3d(4, 5, 0);
        refused(pDim.get(), WzString(u"AcDbArcDimension"), 40,
                [](WzDbObject* q) -> WzGePoint3d& { return kindRec<WzDbArcDimensionImpl>(q)->m_arcPoint; });
    }
    {
        const WzSmartPtr<WzDbRadialDimensionLarge> pDim = resident<WzDbRadialDimensionLarge>();
        auto* p = kindRec<WzDbRadialDimensionLargeImpl>(pDim.get());
        p->m_center = p->m_definitionPoint = WzGePoint3d(10, 0, 0);
        refused(pDim.get(), WzString(u"AcDbRadialDimensionLarge"), 40,
                [](WzDbObject* q) -> WzGePoint3d& { return kindRec<WzDbRadialDimensionLargeImpl>(q)->m_center; });
    }
}

TEST_F(DimensionFilingTest, R12RecordsTakeTheFirstStyleAndTheElevation)
{
    // A bag filer gives each point whole, under its first code.
    const auto d = [](int code, double v) { return WzResBuf::newDoubleBuffer(code, v); };
    const auto pt = [](int code, double x, double y, double z) { return WzResBuf::newPointBuffer(code, x, y, z); };
    struct Case
    {
        const char* name;
        std::vector<WzResBufPtr> groups;
        double definitionZ;
        bool styled;
    };
    const Case cases[] = {
        {"no style, 38 with 30 = 0",
         {pt(10, 1.0, 2.0, 0.0), d(38, 0.5), pt(13, 4.0, 5.0, 0.0), pt(14, 6.0, 7.0, 0.0)}, 0.5, true},
        {"no elevation", {pt(10, 1.0, 2.0, 0.25), pt(13, 4.0, 5.0, 0.0)}, 0.25, true},
    };
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(16);
        f.setKind(WzDbFiler::BagFiler);
        for (const WzResBufPtr& g : c.groups) f.append(g);
        f.rewind();
        const WzSmartPtr<WzDbAlignedDimension> pDim = resident<WzDbAlignedDimension>();
        EXPECT_EQ(pDim->readDxfFieldsR12(&f), eOk) << c.name;
        const auto* p = kindRec<WzDbAlignedDimensionImpl>(pDim.get());
        EXPECT_EQ(p->m_definitionPoint.z, c.definitionZ) << c.name;
        EXPECT_TRUE(p->m_extLine1Origin.isEqualTo(WzGePoint3d(4, 5, 0))) << c.name;
        EXPECT_EQ(p->m_dimStyleId, m_pDb->firstDimStyleId()) << c.name;
    }
}
// An R12 record's numbers that are not finite take their defaults once the
// groups are read (the read still succeeds); the base reader (arc length)
// takes 54, the classic kinds' reader hands it to the common groups.
TEST_F(DimensionFilingTest, R12NumbersThatAreNotFiniteTakeTheirDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A bag filer gives each point whole, under its first code, and angles
    // in radians.
    const auto d = [](int code, double v) { return WzResBuf::newDoubleBuffer(code, v); };
    const auto pt = [](int code, double x, double y, double z) { return WzResBuf::newPointBuffer(code, x, y, z); };
    const std::vector<WzResBufPtr> groups = {pt(10, 1.0, nan, 2.0), pt(11, 4.0, 5.0, 0.0), d(51, nan), d(53, 0.5),
                                             d(54, 0.25), d(38, nan), pt(210, 0.0, 0.0, 2.0)};
    const auto read = [&](WzDbDimension* pDim) {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(16);
        f.setKind(WzDbFiler::BagFiler);
        for (const WzResBufPtr& g : groups) f.append(g);
        f.rewind();
        EXPECT_EQ(pDim->readDxfFieldsR12(&f), eOk);
    };
    const WzSmartPtr<WzDbArcDimension> pArc = resident<WzDbArcDimension>();
    rec(pArc.get())->m_horizontalRotation = 0.75;
    read(pArc.get());
    const WzSmartPtr<WzDbAlignedDimension> pAligned = resident<WzDbAlignedDimension>();
    read(pAligned.get());
    for (const WzDbDimension* pDim : {static_cast<const WzDbDimension*>(pArc.get()), static_cast<const WzDbDimension*>(pAligned.get())})
    {
        const WzDbDimensionImpl* p = rec(pDim);
        EXPECT_TRUE(p->m_definitionPoint.isEqualTo(WzGePoint3d::kOrigin));
        EXPECT_TRUE(p->m_textPosition.isEqualTo(WzGePoint2d(4.0, 5.0)));
        EXPECT_EQ(p->m_elevation, 0.0);
        EXPECT_EQ(p->m_horizontalRotation, 0.0);
        EXPECT_EQ(p->m_textRotation, 0.5);
        // The normal came by coordinate and is made a unit vector.
        EXPECT_TRUE(p->m_normal.isEqualTo(WzGeVector3d::kZAxis));
    }
    EXPECT_EQ(rec(pArc.get())->m_blockRotation, 0.25);
    EXPECT_EQ(rec(pAligned.get())->m_blockRotation, 0.0);
}

// The kinds' R12 groups follow the shared ones: points 2D below version 12
// (the rotated kind always 3D), then the values; the R12 reader takes them
// back (file filer: coordinates one by one).
TEST_F(DimensionFilingTest, R12RecordsCarryTheKindsPointsAndValues)
{
    const auto written = [&](const WzDbDimension* pDim, int version) {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        pDim->writeDxfFieldsR12(&f);
        return f.groups();
    };
    const auto group = [](const WzArray<WzResBufPtr>& groups, int code) {
        for (const WzResBufPtr& g : groups)
            if (g->typeCode() == code) return g;
        return WzResBufPtr();
    };
    const WzSmartPtr<WzDbAlignedDimension> pAligned = resident<WzDbAlignedDimension>();
    pAligned->setExtLine1Origin(WzGePoint3d(1, 2, 3));
    pAligned->setExtLine2Origin(WzGePoint3d(4, 5, 6));
    const WzSmartPtr<WzDbRotatedDimension> pRotated = resident<WzDbRotatedDimension>();
    pRotated->setExtLine1Origin(WzGePoint3d(1, 2, 3));
    pRotated->setRotation(0.5);
    for (const int version : {10, 16})
    {
        SCOPED_TRACE(version);
        const WzArray<WzResBufPtr> aligned = written(pAligned.get(), version);
        ASSERT_TRUE(group(aligned, 13) && group(aligned, 14));
        // A 2D point has no z (0 in the buffer), a 3D point keeps it.
        EXPECT_EQ(group(aligned, 13)->point3dValue<WzGePoint3d>().z, version < 12 ? 0.0 : 3.0);
        EXPECT_FALSE(group(aligned, 50));
        const WzArray<WzResBufPtr> rotated = written(pRotated.get(), version);
        ASSERT_TRUE(group(rotated, 13) && group(rotated, 50));
        EXPECT_EQ(group(rotated, 13)->point3dValue<WzGePoint3d>().z, 3.0);
    }
    // Read back through the R12 reader with a bag filer (whole points).
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(16);
    f.setKind(WzDbFiler::BagFiler);
    for (const WzResBufPtr& g : written(pRotated.get(), 16)) f.append(g);
    f.rewind();
    const WzSmartPtr<WzDbRotatedDimension> pBack = resident<WzDbRotatedDimension>();
    ASSERT_EQ(pBack->readDxfFieldsR12(&f), eOk);
    EXPECT_TRUE(pBack->extLine1Origin().isEqualTo(WzGePoint3d(1, 2, 3)));
    EXPECT_NEAR(pBack->rotation(), 0.5, 1e-12);
}

// Each classic kind's own R12 groups through the R12 writer and reader (a
// bag filer) at AC1009, AC1006 and AC1004: its points (2D below AC1005, the
// rotated kind always 3D) and values come back; an aligned record's 50 is
// read and dropped, a value that is not finite takes 0.
TEST_F(DimensionFilingTest, EachKindsR12GroupsComeBack)
{
    // A bag filer gives each point whole, as the R12 writer wrote it.
    const auto round = [&](const WzDbDimension* pFrom, WzDbDimension* pTo, int version) {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        f.setKind(WzDbFiler::BagFiler);
        pFrom->writeDxfFieldsR12(&f);
        f.seek(0, 0);
        return pTo->readDxfFieldsR12(&f);
    };
    const WzGePoint3d p13(1, 2, 3), p14(-4, 5, -6), p15(0.5, -0.25, 2), p16(2, 3, 0.75);
    const auto same = [](const WzGePoint3d& a, const WzGePoint3d& b, bool flat) {
        return a.isEqualTo(flat ? WzGePoint3d(b.x, b.y, 0.0) : b, WzGeTolerance(1e-9, 1e-9));
    };
    for (const int version : {16, 13, 11})
        {
            SCOPED_TRACE(version);
            const bool flat = version < 12;
            {
                const WzSmartPtr<WzDbRotatedDimension> a = resident<WzDbRotatedDimension>();
                a->setExtLine1Origin(p13);
                a->setExtLine2Origin(p14);
                a->setRotation(0.5);
                rec(a.get())->m_obliqueAngle = 0.25;
                const WzSmartPtr<WzDbRotatedDimension> b = resident<WzDbRotatedDimension>();
                ASSERT_EQ(round(a.get(), b.get(), version), eOk);
                EXPECT_TRUE(same(b->extLine1Origin(), p13, false));
                EXPECT_TRUE(same(b->extLine2Origin(), p14, false));
                EXPECT_NEAR(b->rotation(), 0.5, 1e-12);
                EXPECT_NEAR(b->obliqueAngle(), 0.25, 1e-12);
            }
            {
                const WzSmartPtr<WzDbAlignedDimension> a = resident<WzDbAlignedDimension>();
                a->setExtLine1Origin(p13);
                a->setExtLine2Origin(p14);
                rec(a.get())->m_obliqueAngle = -0.5;
                const WzSmartPtr<WzDbAlignedDimension> b = resident<WzDbAlignedDimension>();
                ASSERT_EQ(round(a.get(), b.get(), version), eOk);
                EXPECT_TRUE(same(b->extLine1Origin(), p13, flat));
                EXPECT_TRUE(same(b->extLine2Origin(), p14, flat));
                EXPECT_NEAR(std::remainder(b->obliqueAngle() + 0.5, 2 * 3.14159265358979323846), 0.0, 1e-12);
            }
            {
                const WzSmartPtr<WzDb2LineAngularDimension> a = resident<WzDb2LineAngularDimension>();
                auto* p = kindRec<WzDb2LineAngularDimensionImpl>(a.get());
                p->m_extLine1Origin = p13, p->m_extLine2Origin = p14, p->m_angleVertex = p15, p->m_arcPoint = p16;
                const WzSmartPtr<WzDb2LineAngularDimension> b = resident<WzDb2LineAngularDimension>();
                ASSERT_EQ(round(a.get(), b.get(), version), eOk);
                const auto* q = kindRec<WzDb2LineAngularDimensionImpl>(b.get());
                EXPECT_TRUE(same(q->m_extLine1Origin, p13, flat));
                EXPECT_TRUE(same(q->m_extLine2Origin, p14, flat));
                EXPECT_TRUE(same(q->m_angleVertex, p15, flat));
                EXPECT_TRUE(same(q->m_arcPoint, p16, flat));
            }
            {
                const WzSmartPtr<WzDbDiametricDimension> a = resident<WzDbDiametricDimension>();
                auto* p = kindRec<WzDbDiametricDimensionImpl>(a.get());
                p->m_chordPoint = p15;
                p->m_leaderLength = 2.5;
                const WzSmartPtr<WzDbDiametricDimension> b = resident<WzDbDiametricDimension>();
                ASSERT_EQ(round(a.get(), b.get(), version), eOk);
                EXPECT_TRUE(same(kindRec<WzDbDiametricDimensionImpl>(b.get())->m_chordPoint, p15, flat));
                EXPECT_EQ(b->leaderLength(), 2.5);
            }
            {
                const WzSmartPtr<WzDbOrdinateDimension> a = resident<WzDbOrdinateDimension>();
                auto* p = kindRec<WzDbOrdinateDimensionImpl>(a.get());
                p->m_featurePoint = p13, p->m_leaderEndPoint = p14;
                const WzSmartPtr<WzDbOrdinateDimension> b = resident<WzDbOrdinateDimension>();
                ASSERT_EQ(round(a.get(), b.get(), version), eOk);
                EXPECT_TRUE(same(b->featurePoint(), p13, flat));
                EXPECT_TRUE(same(kindRec<WzDbOrdinateDimensionImpl>(b.get())->m_leaderEndPoint, p14, flat));
            }
        }
    // An aligned record's 50 is dropped; a 52 that is not finite takes 0.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(16);
    f.setKind(WzDbFiler::BagFiler);
    f.append(WzResBuf::newDoubleBuffer(50, 0.75));
    f.append(WzResBuf::newDoubleBuffer(52, std::numeric_limits<double>::quiet_NaN()));
    f.rewind();
    const WzSmartPtr<WzDbAlignedDimension> pAligned = resident<WzDbAlignedDimension>();
    rec(pAligned.get())->m_obliqueAngle = 0.125;
    ASSERT_EQ(pAligned->readDxfFieldsR12(&f), eOk);
    EXPECT_EQ(pAligned->obliqueAngle(), 0.0);
    EXPECT_EQ(rec(pAligned.get())->m_horizontalRotation, 0.0);
}

// A DXF filer's controller over a stream of text.
struct DxfController : WzDbFilerController
{
};
WzStreamBufPtr streamOf(const std::string& text)
{
    WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
    if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
    s->rewind();
    return s;
}

// Every shared field of a rotated dimension (and its own) away from its
// default, written and read back through DWG streams of every release and
// kind, the copy filer, ASCII and binary DXF, R12 DXF of three releases and
// the bag filer: what a filer carries comes back field by field, what it
// does not keeps the default of the dimension read into.
TEST_F(DimensionFilingTest, DimensionFieldsThroughEveryFilerKind)
{
    enum Loses
    {
        kExact = 0,
        kDwgOnly = 1,       // block scale, DWG bit 6, oblique of the kind's DWG part
        kCopyOnly = 2,      // the stored text size
        kR2000 = 4,         // attachment, line spacing, measurement
        kR2007 = 8,         // the arrow flips
        kR2010 = 16,        // the class version
        kR12 = 32,          // the block rotation (54) the classic kinds' R12 reader does not take
        kFlat = 64,         // R12 before AC1005: 2D points, no 51 or 210
        kBlock = 128,       // a copy drops the block
        kSingleUse = 256,   // a deep clone drops the single-use flag
        kXOrdinate = 512,   // DWG has no 64 of group 70 (the ordinate kind's own byte)
        kOblique = 1024,    // R12 has no 52
        kAngles = 2048,     // angles go through degrees
    };
    using Copy = std::function<WzResult(const WzDbDimension*, WzDbDimension*)>;
    auto byStream = [&](WzDbFiler::Kind kind, int version) -> Copy {
        return [=, this](const WzDbDimension* a, WzDbDimension* b) {
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(kind, version, m_pDb.get());
            w.openWrite(bytes);
            a->writeDwgFields(&w);
            w.closeWrite();
            common_data_test::KindDwgFiler r(kind, version, m_pDb.get());
            r.openRead(bytes);
            const WzResult result = b->readDwgFields(&r);
            // Every bit written is read again.
            return result == eOk && r.bitsLeft() >= 8 ? eInvalidInput : result;
        };
    };
    auto byCopyFiler = [&](const WzDbDimension* a, WzDbDimension* b) {
        WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, m_pDb.get());
        a->writeDwgFields(&filer);
        filer.seek(0, 0);
        return b->readDwgFields(&filer);
    };
    auto byDxf = [&](bool binary, int version) -> Copy {
        return [=, this](const WzDbDimension* a, WzDbDimension* b) {
            auto copy = [&](auto& out, auto& in) {
                WzStaticRxObject<DxfController> controller;
                controller.setStream(streamOf("").get());
                controller.setVersion(version, 0);
                controller.setDatabase(m_pDb.get());
                out.setController(&controller);
                if (version <= 16)
                    a->writeDxfFieldsR12(&out);
                else
                    a->writeDxfFields(&out);
                out.writeInt16(0, 0);
                WzStreamBuf* s = controller.stream();
                std::string text(std::size_t(s->size()), '\0');
                s->rewind();
                if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
                WzStaticRxObject<DxfController> back;
                back.setStream(streamOf(text).get());
                back.setVersion(version, 0);
                back.setDatabase(m_pDb.get());
                in.setController(&back);
                return b->readDxf(&in);
            };
            if (binary)
            {
                WzStaticRxObject<WzDbBinaryDxfFilerImpl> out, in;
                return copy(out, in);
            }
            WzStaticRxObject<WzDbAsciiDxfFilerImpl> out, in;
            return copy(out, in);
        };
    };
    auto byBag = [&](int version) -> Copy {
        return [=, this](const WzDbDimension* a, WzDbDimension* b) {
            WzDxfGroupFiler f;
            f.setDatabase(m_pDb.get());
            f.setFileVersion(version);
            f.setKind(WzDbFiler::BagFiler);
            if (version <= 16)
                a->writeDxfFieldsR12(&f);
            else
                a->writeDxfFields(&f);
            f.seek(0, 0);
            return version <= 16 ? b->readDxfFieldsR12(&f) : b->readDxfFields(&f);
        };
    };
    struct Case
    {
        const char* name;
        Copy copy;
        int loses;
    };
    const int dxf = kDwgOnly | kCopyOnly | kAngles;
    const int r12 = dxf | kR2000 | kR2007 | kR2010 | kR12;
    const Case cases[] = {
        {"R13 file stream", byStream(WzDbFiler::FileFiler, 19), kCopyOnly | kR2000 | kR2007 | kR2010 | kXOrdinate},
        {"R14 file stream", byStream(WzDbFiler::FileFiler, 21), kCopyOnly | kR2000 | kR2007 | kR2010 | kXOrdinate},
        {"2000 file stream", byStream(WzDbFiler::FileFiler, 23), kCopyOnly | kR2007 | kR2010 | kXOrdinate},
        {"2004 file stream", byStream(WzDbFiler::FileFiler, 25), kCopyOnly | kR2007 | kR2010 | kXOrdinate},
        {"2007 file stream", byStream(WzDbFiler::FileFiler, 27), kCopyOnly | kR2010 | kXOrdinate},
        {"2010 file stream", byStream(WzDbFiler::FileFiler, 29), kCopyOnly | kXOrdinate},
        {"2018 file stream", byStream(WzDbFiler::FileFiler, 33), kCopyOnly | kXOrdinate},
        {"copy-kind stream", byStream(WzDbFiler::CopyFiler, 33), kBlock | kXOrdinate},
        {"undo-kind stream", byStream(WzDbFiler::UndoFiler, 23), kCopyOnly | kR2007 | kR2010 | kXOrdinate},
        {"id-kind stream", byStream(WzDbFiler::IdFiler, 33), kCopyOnly | kXOrdinate},
        {"page-kind stream", byStream(WzDbFiler::PageFiler, 21), kCopyOnly | kR2000 | kR2007 | kR2010 | kXOrdinate},
        {"deep-clone stream", byStream(WzDbFiler::DeepCloneFiler, 33), kCopyOnly | kSingleUse | kXOrdinate},
        {"copy filer", byCopyFiler, kBlock | kXOrdinate},
        {"ASCII DXF 2000", byDxf(false, 23), dxf | kR2007 | kR2010},
        {"ASCII DXF 2018", byDxf(false, 33), dxf},
        {"binary DXF 2018", byDxf(true, 33), dxf},
        {"R12 DXF AC1009", byDxf(false, 16), r12},
        {"R12 DXF AC1006", byDxf(false, 13), r12},
        {"R12 DXF AC1004", byDxf(false, 11), r12 | kFlat},
        {"bag filer", byBag(33), dxf & ~kAngles},
        {"R12 bag filer", byBag(16), r12 & ~kAngles},
    };
    const WzSmartPtr<WzDbRotatedDimension> pFrom = resident<WzDbRotatedDimension>();
    WzDbRotatedDimensionImpl* a = kindRec<WzDbRotatedDimensionImpl>(pFrom.get());
    a->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
    a->m_textPosition = WzGePoint2d(-3.25, 7.5);
    a->m_elevation = 0.125;
    a->m_dimensionText = WzString(u"<> mm");
    a->m_textRotation = 0.3;
    a->m_horizontalRotation = -0.2;
    a->m_blockScale[0] = 2.0, a->m_blockScale[1] = 3.0, a->m_blockScale[2] = 4.0;
    a->m_blockRotation = 1.1;
    a->m_textAttachment = 7;
    a->m_textLineSpacingStyle = 2;
    a->m_textLineSpacingFactor = 1.5;
    a->m_measurement = 12.75;
    a->m_flipArrow1 = true;
    a->m_flipArrow2 = true;
    a->m_userDefinedTextPosition = true;
    a->m_singleUseBlock = true;
    a->m_dwgFlag64 = true;
    a->m_xTypeOrdinate = true;
    a->m_blockPosition = WzGePoint2d(5.0, -6.0);
    a->m_dimStyleId = m_pDb->firstDimStyleId();
    {
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord)->createObject();
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = checkedCast<WzDbBlockTableRecord>(pNew.get());
        pBlock->setName(WzString(u"*D"));
        WzDbObjectPtr pTable = m_pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        a->m_dimBlockId = checkedCast<WzDbBlockTable>(pTable.get())->add(pBlock.get());
    }
    a->m_storedTextWidth = 8.5;
    a->m_storedTextHeight = 2.25;
    a->m_classVersion = 3;
    a->m_extLine1Origin = WzGePoint3d(1, 2, 3);
    a->m_extLine2Origin = WzGePoint3d(-4, 5, -6);
    a->m_definitionPoint = WzGePoint3d(7, -8, 9);
    a->m_obliqueAngle = 0.4;
    a->m_rotation = -0.9;
    const WzSmartPtr<WzDbRotatedDimension> pDefaults = resident<WzDbRotatedDimension>();
    const WzDbRotatedDimensionImpl* d = kindRec<WzDbRotatedDimensionImpl>(pDefaults.get());
    const auto near = [](const auto& p, const auto& q) { return p.isEqualTo(q, WzGeTolerance(1e-9, 1e-9)); };
    const auto angle = [](double x, double y) { return std::fabs(std::remainder(x - y, 2.0 * 3.14159265358979323846)); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzSmartPtr<WzDbRotatedDimension> pTo = resident<WzDbRotatedDimension>();
        WzResult result = eNotImplemented;
        ASSERT_EQ(wztest::thrownCode([&] { result = c.copy(pFrom.get(), pTo.get()); }), 0);
        ASSERT_EQ(result, eOk);
        const WzDbRotatedDimensionImpl* b = kindRec<WzDbRotatedDimensionImpl>(pTo.get());
        const auto from = [&](int lost) { return (c.loses & lost) ? d : a; };
        const double tol = (c.loses & kAngles) ? 1e-12 : 0.0;
        const bool flat = (c.loses & kFlat) != 0;
        EXPECT_TRUE(near(b->m_normal, from(kFlat)->m_normal));
        EXPECT_TRUE(near(b->m_textPosition, a->m_textPosition));
        EXPECT_EQ(b->m_elevation, flat ? 0.0 : a->m_elevation);
        EXPECT_EQ(b->m_dimensionText, a->m_dimensionText);
        EXPECT_LE(angle(b->m_textRotation, a->m_textRotation), tol);
        EXPECT_LE(angle(b->m_horizontalRotation, from(kFlat)->m_horizontalRotation), tol);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(b->m_blockScale[i], from(kDwgOnly)->m_blockScale[i]);
        // The classic kinds' R12 reader hands 54 to the common groups.
        EXPECT_LE(angle(b->m_blockRotation, from(kR12)->m_blockRotation), tol);
        EXPECT_EQ(b->m_textAttachment, from(kR2000)->m_textAttachment);
        EXPECT_EQ(b->m_textLineSpacingStyle, from(kR2000)->m_textLineSpacingStyle);
        EXPECT_EQ(b->m_textLineSpacingFactor, from(kR2000)->m_textLineSpacingFactor);
        EXPECT_EQ(b->m_measurement, from(kR2000)->m_measurement);
        EXPECT_EQ(b->m_flipArrow1, from(kR2007)->m_flipArrow1);
        EXPECT_EQ(b->m_flipArrow2, from(kR2007)->m_flipArrow2);
        EXPECT_EQ(b->m_classVersion, from(kR2010)->m_classVersion);
        EXPECT_EQ(b->m_userDefinedTextPosition, a->m_userDefinedTextPosition);
        EXPECT_EQ(b->m_singleUseBlock, !(c.loses & kSingleUse));
        EXPECT_EQ(b->m_dwgFlag64, from(kDwgOnly)->m_dwgFlag64);
        EXPECT_EQ(b->m_xTypeOrdinate, from(kXOrdinate)->m_xTypeOrdinate);
        EXPECT_TRUE(near(b->m_blockPosition, a->m_blockPosition));
        EXPECT_EQ(b->m_dimStyleId, a->m_dimStyleId);
        EXPECT_EQ(b->m_dimBlockId, (c.loses & kBlock) ? WzDbObjectId() : a->m_dimBlockId);
        EXPECT_EQ(b->m_storedTextWidth, from(kCopyOnly)->m_storedTextWidth);
        EXPECT_EQ(b->m_storedTextHeight, from(kCopyOnly)->m_storedTextHeight);
        EXPECT_LE(angle(b->m_obliqueAngle, from(kOblique)->m_obliqueAngle), tol);
        // The kind's own part.
        const WzGePoint3d definition = a->m_definitionPoint;
        EXPECT_TRUE(near(b->m_definitionPoint, flat ? WzGePoint3d(definition.x, definition.y, 0.0) : definition));
        EXPECT_TRUE(near(b->m_extLine1Origin, a->m_extLine1Origin));
        EXPECT_TRUE(near(b->m_extLine2Origin, a->m_extLine2Origin));
        EXPECT_LE(angle(b->m_rotation, a->m_rotation), tol);
    }
    // A 2-line angular dimension in a tilted plane: its arc point, kept in
    // world coordinates and filed in the plane's, comes back through every
    // filer (R12 before AC1005 has no plane: left out).
    const WzSmartPtr<WzDb2LineAngularDimension> pTwoLine = resident<WzDb2LineAngularDimension>();
    auto* t = kindRec<WzDb2LineAngularDimensionImpl>(pTwoLine.get());
    t->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
    t->m_elevation = -1.5;
    t->m_extLine1Origin = WzGePoint3d(1, 2, 3);
    t->m_extLine2Origin = WzGePoint3d(-4, 5, -6);
    t->m_angleVertex = WzGePoint3d(0.5, -0.25, 2);
    t->m_definitionPoint = WzGePoint3d(7, -8, 9);
    // A point of the plane at the elevation, so that DWG's x and y keep it.
    t->m_arcPoint = WzGePoint3d(2.0, -1.5 * 0.6 + 0.8 * 1.25, -1.5 * 0.8 - 0.6 * 1.25);
    for (const Case& c : cases)
    {
        if (c.loses & kFlat) continue;
        SCOPED_TRACE(c.name);
        const WzSmartPtr<WzDb2LineAngularDimension> pTo = resident<WzDb2LineAngularDimension>();
        WzResult result = eNotImplemented;
        ASSERT_EQ(wztest::thrownCode([&] { result = c.copy(pTwoLine.get(), pTo.get()); }), 0);
        ASSERT_EQ(result, eOk);
        const auto* b = kindRec<WzDb2LineAngularDimensionImpl>(pTo.get());
        EXPECT_TRUE(near(b->m_arcPoint, t->m_arcPoint)) << b->m_arcPoint.x << " " << b->m_arcPoint.y << " " << b->m_arcPoint.z;
        EXPECT_TRUE(near(b->m_extLine1Origin, t->m_extLine1Origin));
        EXPECT_TRUE(near(b->m_extLine2Origin, t->m_extLine2Origin));
        EXPECT_TRUE(near(b->m_angleVertex, t->m_angleVertex));
        EXPECT_TRUE(near(b->m_definitionPoint, t->m_definitionPoint));
    }
}

// A drawing written for one test into a folder of its own, removed again
// also when the test fails.
class ScratchDxf
{
public:
    explicit ScratchDxf(const std::string& text)
    {
        m_folder = std::filesystem::temp_directory_path() / ("wz-dimension-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        m_path = (m_folder / "drawing.dxf").string();
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~ScratchDxf()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    ScratchDxf(const ScratchDxf&) = delete;
    ScratchDxf& operator=(const ScratchDxf&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::filesystem::path m_folder;
    std::string m_path;
};

std::string dxfText(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::string out;
    for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

TEST_F(DimensionFilingTest, R12DimensionsFindBlocksThatFollowThemInTheFile)
{
    // Entities before blocks: the block is bound once the file is read; a
    // name that no block has leaves the dimension without one.
    const ScratchDxf file(dxfText({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1009"}, {0, "ENDSEC"},
                                   {0, "SECTION"}, {2, "ENTITIES"},
                                   {0, "DIMENSION"}, {8, "0"}, {2, "*D1"}, {10, "5"}, {20, "1"}, {11, "2.5"}, {21, "2"},
                                   {70, "33"}, {13, "0"}, {23, "0"}, {14, "5"}, {24, "0"},
                                   {0, "DIMENSION"}, {8, "0"}, {2, "*D7"}, {10, "1"}, {20, "1"}, {70, "2"}, {13, "0"},
                                   {23, "0"}, {14, "1"}, {24, "0"}, {15, "0"}, {25, "1"}, {16, "2"}, {26, "2"},
                                   {210, "0"}, {220, "0"}, {230, "-1"},
                                   {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"},
                                   {0, "BLOCK"}, {8, "0"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"},
                                   {0, "LINE"}, {8, "0"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"},
                                   {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "EOF"}}));
    const WzDbDatabasePtr pDb = read(file.path());
    ASSERT_TRUE(pDb);
    std::vector<WzDbObjectPtr> dims;
    for (const WzDbObjectPtr& p : modelEntities(pDb.get()))
        if (dynamic_cast<WzDbDimension*>(p.get())) dims.push_back(p);
    ASSERT_EQ(dims.size(), 2u);
    const auto* pAligned = dynamic_cast<WzDbAlignedDimension*>(dims[0].get());
    ASSERT_TRUE(pAligned);
    ASSERT_FALSE(pAligned->dimBlockId().isNull());
    EXPECT_EQ(wztest::narrow(symbolRecordName(pAligned->dimBlockId())).substr(0, 2), "*D");
    EXPECT_TRUE(pAligned->isSingleUseBlock());
    EXPECT_TRUE(pAligned->extLine2Origin().isEqualTo(WzGePoint3d(5, 0, 0)));
    EXPECT_EQ(pAligned->dimensionStyle(), pDb->firstDimStyleId());
    const auto* pTwoLine = dynamic_cast<WzDb2LineAngularDimension*>(dims[1].get());
    ASSERT_TRUE(pTwoLine);
    EXPECT_TRUE(pTwoLine->dimBlockId().isNull());
    // The arc point (2, 2) of the plane of (0, 0, -1) is (-2, 2, 0) in the world.
    EXPECT_TRUE(pTwoLine->arcPoint().isEqualTo(WzGePoint3d(-2, 2, 0))) << pTwoLine->arcPoint().x;
    EXPECT_TRUE(pTwoLine->line2Start().isEqualTo(WzGePoint3d(0, 1, 0)));
}
} // namespace dimension_filing_test
