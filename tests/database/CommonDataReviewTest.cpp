// Hostile inputs to extended data and to the common object and entity data:
// damaged groups read from files, odd transforms, lying counts, unbalanced
// brace groups and out-of-range DXF values.

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "CommonDataFixture.h"

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "support/WzTestSupport.h"

namespace common_data_review_test
{
using common_data_test::chain;
using common_data_test::codesOf;
using common_data_test::CommonDataTest;
using common_data_test::KindDwgFiler;

// A DWG extended-data block of one group of the "ACAD" application whose
// items are given raw, as a damaged file holds them.
WzUInt8Array xdataBlock(WzDbDatabase* pDb, const WzDbObjectId& app, int version,
                        const std::vector<std::uint8_t>& raw)
{
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb);
    w.openWrite(bytes);
    w.writeInt16(std::int16_t(raw.size()));
    w.writeHardPointerId(app);
    w.writeBytes(raw.data(), std::uint32_t(raw.size()));
    w.writeInt16(0);
    w.closeWrite();
    return bytes;
}

WzGePoint3d pointOf(const WzResBufPtr& p)
{
    double x, y, z;
    p->point3dValue(x, y, z);
    return WzGePoint3d(x, y, z);
}

// --- damaged groups from files -----------------------------------------------------------

// A group read from a file is kept as its bytes; an item that runs past its
// group (a string whose length lies) must end that group wherever the items
// are walked, in both layouts, and never stop the object being read, copied
// or saved for another version.
TEST_F(CommonDataTest, DamagedFileItemsEndTheirGroupInEveryWalk)
{
    struct Case
    {
        const char* name;
        int version;  // the layout of the block read
        std::vector<std::uint8_t> items;
    };
    const Case cases[] = {
        // 1070 = 5, then a classic 1000 whose length says 100 bytes, 2 there.
        {"classic string", 23, {70, 5, 0, 0, 100, 0, 30, 'a', 'b'}},
        // 1070 = 5, then an R21 1000 whose length says 50 units, 1 there.
        {"R21 string", 27, {70, 5, 0, 0, 50, 0, 'a', 0}},
        // 1070 = 5, then a 1004 whose length byte says 200 bytes, 3 there.
        {"binary chunk", 23, {70, 5, 0, 4, 200, 1, 2, 3}},
        // 1070 = 5, then a 1010 point cut after one coordinate.
        {"cut point", 27, {70, 5, 0, 10, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzUInt8Array block = xdataBlock(m_pDb.get(), m_regAppAcad, c.version, c.items);
        WzDbEntityPtr p = newEntity(m_otherOwner);
        WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(p.get());
        KindDwgFiler r(WzDbFiler::CopyFiler, c.version, m_pDb.get());
        r.openRead(block);
        pImpl->readXDataDwg(p.get(), &r);

        // Read as a chain: the sound item before the damage.
        WzResBufPtr back;
        EXPECT_NO_THROW(back = p->xData(WzString(u"ACAD")));
        EXPECT_EQ(codesOf(back), (std::vector<int>{1001, 1070}));

        // Saved for the other layout (what a save for another version, a copy
        // or an undo record does): the sound items go over.
        const int other = c.version < 26 ? 27 : 23;
        WzUInt8Array saved;
        KindDwgFiler w(WzDbFiler::CopyFiler, other, m_pDb.get());
        w.openWrite(saved);
        EXPECT_NO_THROW(pImpl->writeXDataDwg(&w));
        w.closeWrite();
        WzDbEntityPtr q = newEntity(m_otherOwner);
        KindDwgFiler r2(WzDbFiler::CopyFiler, other, m_pDb.get());
        r2.openRead(saved);
        WzDbObjectImpl::getImpl(q.get())->readXDataDwg(q.get(), &r2);
        const WzResBufPtr copied = q->xData(WzString(u"ACAD"));
        ASSERT_EQ(codesOf(copied), (std::vector<int>{1001, 1070}));
        EXPECT_EQ(copied->next()->int16Value(), 5);

        // Moved: the walk ends at the damage, nothing thrown.
        EXPECT_NO_THROW(transformXData(p.get(), WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3))));

        // Other applications stored after the damaged group still work.
        registerRegApp(m_pDb.get(), WzString(u"LATER"));
        EXPECT_NO_THROW(p->setXData(
            chain({WzResBuf::newStringBuffer(1001, WzString(u"LATER")), WzResBuf::newInt16Buffer(1070, 8)}).get()));
        EXPECT_EQ(p->xData(WzString(u"LATER"))->next()->int16Value(), 8);
    }
}

// A file block whose group is keyed by a handle that names an object that is
// no application record still loads, and a block of many groups of the same
// application keeps the last one.
TEST_F(CommonDataTest, RepeatedApplicationGroupsOfABlockKeepTheLast)
{
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    for (std::int16_t value : {1, 2, 3})
    {
        const std::uint8_t item[] = {70, std::uint8_t(value), 0};
        w.writeInt16(3);
        w.writeHardPointerId(m_regAppAcad);
        w.writeBytes(item, 3);
    }
    w.writeInt16(0);
    w.closeWrite();
    WzDbEntityPtr p = newEntity(m_otherOwner);
    KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
    r.openRead(bytes);
    WzDbObjectImpl::getImpl(p.get())->readXDataDwg(p.get(), &r);
    const WzResBufPtr all = p->xData(WzString());
    ASSERT_EQ(codesOf(all), (std::vector<int>{1001, 1070}));
    EXPECT_EQ(all->next()->int16Value(), 3);
}

// --- transforms --------------------------------------------------------------------------

// The signed uniform scale is the cube root of the product of the axis
// lengths; directions turn only when an axis leaves its world direction.
TEST_F(CommonDataTest, TransformXDataUnderOddMatrices)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    const WzResBufPtr items = chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                     WzResBuf::newPointBuffer(1011, 1, 2, 3), WzResBuf::newPointBuffer(1012, 1, 2, 3),
                                     WzResBuf::newPointBuffer(1013, 0.6, 0, 0.8), WzResBuf::newDoubleBuffer(1041, 5.0),
                                     WzResBuf::newDoubleBuffer(1042, -0.5)});
    WzGeMatrix3d nonUniform;
    nonUniform.entry[0][0] = 2;
    nonUniform.entry[1][1] = 3;
    nonUniform.entry[2][2] = 4;
    nonUniform.entry[0][3] = -7;
    WzGeMatrix3d shear;  // x += y: axes (1,0,0), (1,1,0), (0,0,1)
    shear.entry[0][1] = 1;
    WzGeMatrix3d flatten;  // onto the XY plane: the Z axis vanishes
    flatten.entry[2][2] = 0;
    WzGeMatrix3d mirrorX;  // a plane mirror that keeps the axes' directions but one
    mirrorX.entry[0][0] = -1;
    const WzGeMatrix3d uniform = WzGeMatrix3d().setToScaling(2.0, WzGePoint3d(4, 5, 6));
    struct Case
    {
        const char* name;
        WzGeMatrix3d xform;
        double scale;
        bool turnsDirections;
    };
    const Case cases[] = {
        {"uniform scale about a point", uniform, 2.0, false},
        {"non-uniform scale with a move", nonUniform, std::cbrt(24.0), false},
        {"shear", shear, std::cbrt(std::sqrt(2.0)), true},
        {"flattened", flatten, 0.0, true},
        {"plane mirror", mirrorX, -1.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        p->setXData(items.get());
        transformXData(p.get(), c.xform);
        WzResBufPtr q = p->xData(WzString(u"ACAD"))->next();
        EXPECT_TRUE(pointOf(q).isEqualTo(WzGePoint3d(1, 2, 3).transformBy(c.xform)));
        q = q->next();
        WzGeVector3d v(1, 2, 3);
        v.transformBy(c.xform);
        EXPECT_TRUE(pointOf(q).isEqualTo(WzGePoint3d(v.x, v.y, v.z)));
        q = q->next();
        WzGeVector3d d(0.6, 0, 0.8);
        if (c.turnsDirections) d.transformBy(c.xform);
        EXPECT_TRUE(pointOf(q).isEqualTo(WzGePoint3d(d.x, d.y, d.z)))
            << pointOf(q).x << " " << pointOf(q).y << " " << pointOf(q).z;
        q = q->next();
        EXPECT_NEAR(q->doubleValue(), 5.0 * c.scale, 1e-12);
        q = q->next();
        EXPECT_NEAR(q->doubleValue(), -0.5 * c.scale, 1e-12);
    }

    // A matrix that is not a number leaves finite values behind (a stored
    // value without a finite exponent reads as 0).
    WzGeMatrix3d broken;
    broken.entry[0][0] = std::numeric_limits<double>::quiet_NaN();
    broken.entry[1][3] = std::numeric_limits<double>::infinity();
    p->setXData(items.get());
    transformXData(p.get(), broken);
    for (WzResBufPtr q = p->xData(WzString(u"ACAD"))->next(); q; q = q->next())
    {
        if (q->typeCode() >= 1041)
        {
            EXPECT_TRUE(std::isfinite(q->doubleValue())) << q->typeCode();
            continue;
        }
        const WzGePoint3d pt = pointOf(q);
        EXPECT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y) && std::isfinite(pt.z)) << q->typeCode();
    }
}

// --- common object data ------------------------------------------------------------------

// A reactor count no record can hold fails the read with 83 for every filer
// kind, and the extension dictionary flag of later versions costs one bool.
TEST_F(CommonDataTest, LyingReactorCountsFailTheReadInEveryKind)
{
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler,
                                 WzDbFiler::PageFiler, WzDbFiler::DeepCloneFiler})
        for (std::int32_t count : {0x7FFFFFFF, -1, 3})
        {
            WzUInt8Array bytes;
            KindDwgFiler w(kind, 24, m_pDb.get());
            w.openWrite(bytes);
            w.writeInt32(count);
            w.writeSoftPointerId(m_layerA);
            w.writeSoftPointerId(m_layerA);
            w.closeWrite();
            WzDbEntityPtr p = newEntity(m_otherOwner);
            KindDwgFiler r(kind, 24, m_pDb.get());
            r.openRead(bytes);
            EXPECT_EQ(thrownCode([&] { implOf(p.get())->readReactorsAndExtDict(&r); }), eObjectImproperlyRead)
                << kind << " " << count;
        }
}

// DXF brace groups: nested groups inside "{ACAD_REACTORS" still give their
// 330 ids, a group left open stops at the record's end, and the last 360 of
// the extension dictionary group stands.
TEST_F(CommonDataTest, DxfBraceGroupsNestedOrLeftOpen)
{
    const WzDbObjectId r1 = addClosed(), r2 = addClosed();
    {
        WzDbEntityPtr p = newEntity(m_otherOwner);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.writeString(102, WzString(u"{ACAD_REACTORS"));
        f.writeObjectId(330, r1);
        f.writeString(102, WzString(u"{INNER"));
        f.writeObjectId(330, r2);
        f.writeString(102, WzString(u"}"));
        f.writeObjectId(330, r1);  // the same again: one reactor from a file
        f.writeString(102, WzString(u"}"));
        f.writeString(102, WzString(u"{ACAD_XDICTIONARY"));
        f.writeObjectId(360, r1);
        f.writeObjectId(360, r2);
        f.writeString(102, WzString(u"}"));
        f.writeObjectId(330, m_otherOwner);
        f.writeString(100, WzString(u"AcDbEntity"));
        f.writeString(8, WzString(u"Walls"));
        f.writeString(0, WzString(u"LINE"));
        f.rewind();
        ASSERT_EQ(p->readDxfFields(&f), eOk);
        const WzDbObjectIdArray reactors = WzDbObjectImpl::getImpl(p.get())->m_persistentReactors;
        ASSERT_EQ(reactors.length(), 2u);
        EXPECT_EQ(reactors[0], r1);
        EXPECT_EQ(reactors[1], r2);
        EXPECT_EQ(p->extensionDictionary(), r2);
        EXPECT_EQ(p->ownerId(), m_otherOwner);
        EXPECT_EQ(p->layerId(), m_layerA);
        EXPECT_EQ(f.nextGroupCode(), 0);
    }
    {
        // Left open: the record's end ends the group; the next record is
        // left to its reader.
        WzDbEntityPtr p = newEntity(m_otherOwner);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.writeString(102, WzString(u"{ACAD_REACTORS"));
        f.writeObjectId(330, r1);
        f.writeString(102, WzString(u"{INNER"));
        f.writeString(0, WzString(u"LINE"));
        f.writeString(8, WzString(u"Walls"));
        f.rewind();
        ASSERT_EQ(p->readDxfFields(&f), eOk);
        EXPECT_EQ(WzDbObjectImpl::getImpl(p.get())->m_persistentReactors.length(), 1u);
        EXPECT_EQ(f.nextGroupCode(), 0);
    }
}

// --- common entity data from DXF ---------------------------------------------------------

// Values outside their ranges neither crash nor leave values the entity
// cannot file: each read value is written back to DWG and DXF and read again.
TEST_F(CommonDataTest, DxfEntityValuesOutOfRangeStayFileable)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.writeString(100, WzString(u"AcDbEntity"));
    f.writeString(6, WzString(u"NoSuchLinetype"));
    f.writeDouble(48, std::numeric_limits<double>::quiet_NaN());
    f.writeInt16(60, 7);
    f.writeInt16(370, 17);  // not a lineweight: ByLayer's code 255
    f.writeInt8(284, -1);
    f.writeInt32(440, -1);
    f.writeString(0, WzString(u"LINE"));
    f.rewind();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    EXPECT_EQ(p->linetypeId(), m_pDb->byLayerLinetypeId());
    EXPECT_EQ(p->linetypeScale(), 1.0);
    EXPECT_EQ(p->visibility(), 1);
    EXPECT_EQ(implOf(p.get())->m_lineWeightIndex, 255);
    EXPECT_FALSE(p->castShadows());
    EXPECT_FALSE(p->receiveShadows());

    for (int version : {21, 23, 27, 33})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        WzDbEntityPtr q = newEntity(m_otherOwner);
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&r), eOk);
        EXPECT_EQ(q->visibility(), 1);
        EXPECT_EQ(q->lineWeight(), p->lineWeight());
        EXPECT_EQ(q->linetypeScale(), 1.0);
    }
}
} // namespace common_data_review_test

namespace common_data_review_test
{
// Long reactor lists of a file with every id named twice keep each id once,
// in the order first named, in DWG and in DXF; other filer kinds keep all.
TEST_F(CommonDataTest, LongFileReactorListsKeepEachIdOnce)
{
    std::vector<WzDbObjectId> distinct;
    for (int i = 0; i < 40; ++i) distinct.push_back(addClosed());
    std::vector<WzDbObjectId> named;  // a b a c b d c ... then all again
    for (std::size_t i = 0; i < distinct.size(); ++i)
    {
        named.push_back(distinct[i]);
        if (i) named.push_back(distinct[i - 1]);
    }
    named.insert(named.end(), distinct.rbegin(), distinct.rend());
    named.push_back(WzDbObjectId());
    const auto expectDistinct = [&](const WzDbObjectIdArray& ids) {
        ASSERT_EQ(ids.length(), distinct.size());
        for (std::size_t i = 0; i < distinct.size(); ++i) EXPECT_EQ(ids[std::uint32_t(i)], distinct[i]) << i;
    };
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        w.writeInt32(std::int32_t(named.size()));
        for (const WzDbObjectId& id : named) w.writeSoftPointerId(id);
        w.closeWrite();
        KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        WzDbObjectIdArray ids;
        r.readSoftPointerIdArray(ids, true);
        if (kind == WzDbFiler::FileFiler)
            expectDistinct(ids);
        else
            EXPECT_EQ(ids.length(), named.size());
    }
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::BagFiler})
    {
        WzDbEntityPtr p = newEntity(m_otherOwner);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setKind(kind);
        f.writeString(102, WzString(u"{ACAD_REACTORS"));
        for (const WzDbObjectId& id : named) f.writeObjectId(330, id);
        f.writeString(102, WzString(u"}"));
        f.writeString(0, WzString(u"LINE"));
        f.rewind();
        ASSERT_EQ(p->readDxfFields(&f), eOk);
        if (kind == WzDbFiler::FileFiler)
            expectDistinct(WzDbObjectImpl::getImpl(p.get())->m_persistentReactors);
        else
            EXPECT_EQ(WzDbObjectImpl::getImpl(p.get())->m_persistentReactors.length(), named.size());
    }
}
} // namespace common_data_review_test
