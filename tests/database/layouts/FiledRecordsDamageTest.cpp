// Damaged records of the viewport entity, the named view and the block
// record: DWG records cut short at every byte, frozen-layer counts the record
// cannot hold, and DXF groups in an order no writer gives.

#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"

#include <algorithm>
#include <functional>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbViewTableRecord.h"

namespace filed_records_damage_test
{
using wztest::thrownCode;

// The cast is unchecked and holds only because the argument is a viewport. The const of the
// argument is dropped, so the tests can set fields directly and skip whatever the setters do.
WzDbViewportImpl* viewportImpl(const WzDbViewport* p)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// The record is created through its class descriptor and cast with a check. The caller gets an
// object that is in no database; the named view test adds its source by itself, while the targets
// of the cut reads stay outside.
WzDbObjectPtr newView()
{
    WzRxObjectPtr p = wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject();
    return WzDbObjectPtr(checkedCast<WzDbViewTableRecord>(p.get()).get());
}

// A viewport with every field away from its default and references to set.
WzDbViewportPtr busyViewport(WzDbDatabase* pDb)
{
    const WzDbViewportPtr p = WzDbViewport::createObject();
    pDb->addObject(p.get());
    WzDbViewportImpl* a = viewportImpl(p.get());
    // One id that really exists in the drawing serves for every reference below. The fields take
    // it as it is, without asking whether a layer fits as a UCS, a clip entity or a background.
    const WzDbObjectId someId = pDb->layerZeroId();
    a->m_centerPoint = WzGePoint3d(1.0, 2.0, -3.0);
    a->m_width = 10.5;
    a->m_viewportHeight = 5.25;
    a->m_target = WzGePoint3d(4.0, -5.0, 6.0);
    a->m_twist = 0.7;
    a->m_snapAngle = 0.3;
    a->m_center = WzGePoint2d(-1.5, 2.5);
    a->m_circleZoom = 250;
    a->m_gridMajor = 7;
    a->m_status = 0x8060;
    a->m_plotStyleSheet = WzString(u"mono.ctb");
    a->m_renderMode = 5;
    a->m_ucsOrigin = WzGePoint3d(9.0, 8.0, 7.0);
    a->m_elevation = 2.5;
    a->m_namedUcsId = someId;
    a->m_baseUcsId = someId;
    a->m_clipEntityId = someId;
    a->m_visualStyleId = someId;
    a->m_backgroundId = someId;
    a->m_brightness = 0.3;
    // The same layer goes in three times. The list is therefore not empty, so cuts can fall inside
    // it, and the DXF test below starts from a record with repeated layers.
    for (int i = 0; i < 3; ++i) a->m_frozenLayers.append(someId);
    return p;
}

// A way to file a record: the kind of filer and the release. The form of the record depends on
// both, so the pair that wrote the bytes must also read them.
struct Filed
{
    WzDbFiler::Kind kind;
    int version;
};
const Filed kFiled[] = {{WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23}, {WzDbFiler::FileFiler, 25},
                        {WzDbFiler::FileFiler, 26}, {WzDbFiler::FileFiler, 33}, {WzDbFiler::CopyFiler, 21},
                        {WzDbFiler::CopyFiler, 33}};

// The byte array is handed to the filer before the write and is returned only after closeWrite, so
// it must outlive the filer's work and is not to be looked at earlier.
WzUInt8Array written(const WzDbObject* pFrom, const Filed& f, WzDbDatabase* pDb)
{
    WzUInt8Array bytes;
    common_data_test::KindDwgFiler w(f.kind, f.version, pDb);
    w.openWrite(bytes);
    pFrom->writeDwgFields(&w);
    w.closeWrite();
    return bytes;
}

// Every prefix of a record shorter than the whole is refused with an error,
// never a crash, a hang or a success that read past the record; the whole
// record reads back.
template <class Kinds = decltype(kFiled)>
void expectEveryCutRefused(const WzDbObject* pFrom, const std::function<WzDbObjectPtr()>& fresh, WzDbDatabase* pDb,
                           const Kinds& kinds = kFiled)
{
    for (const Filed& f : kinds)
    {
        SCOPED_TRACE(testing::Message() << "kind " << f.kind << " version " << f.version);
        const WzUInt8Array bytes = written(pFrom, f, pDb);
        // Guards against a record that is nearly empty: with so few bytes the loop below would
        // pass without having tested much.
        ASSERT_GT(bytes.length(), 8u);
        // The loop includes the full length. That last round is the counter-check: without it a
        // reader that refuses everything would pass.
        for (std::uint32_t n = 0; n <= bytes.length(); ++n)
        {
            WzUInt8Array cut;
            for (std::uint32_t i = 0; i < n; ++i) cut.append(bytes[i]);
            // A new target for each cut, so that fields left half read by a shorter cut cannot
            // help or disturb the next one.
            const WzDbObjectPtr pTo = fresh();
            common_data_test::KindDwgFiler r(f.kind, f.version, pDb);
            r.openRead(cut);
            WzResult result = eOk;
            // A refusal can come as an exception or as a returned error. When the read throws,
            // result keeps its eOk and only thrown tells; when it returns, thrown is 0 and result
            // tells. Both must therefore be looked at.
            const WzResult thrown = thrownCode([&] { result = pTo->readDwgFields(&r); });
            if (n == bytes.length())
            {
                EXPECT_EQ(thrown, 0) << n;
                EXPECT_EQ(result, eOk);
            }
            // The last byte may hold only padding bits.
            else if (n + 1 < bytes.length())
            {
                // For a record of 40 bytes the cuts at 0 to 38 must be refused, the cut at 39 is
                // left open and 40 must read.
                EXPECT_TRUE(thrown != 0 || result != eOk) << "cut at " << n << " of " << bytes.length();
            }
        }
    }
}

TEST_F(DwgLoadFixture, CutViewportRecordsAreRefusedAtEveryByte)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbViewportPtr pFrom = busyViewport(pDb.get());
    expectEveryCutRefused(pFrom.get(), [&] {
        // The target joins the database before it is read, unlike the targets of the view and
        // block tests. Every cut leaves one more viewport in the drawing, so the source is held by
        // pointer and never looked up again.
        const WzDbViewportPtr p = WzDbViewport::createObject();
        pDb->addObject(p.get());
        return WzDbObjectPtr(p.get());
    }, pDb.get());
}

TEST_F(DwgLoadFixture, CutNamedViewAndBlockRecordsAreRefusedAtEveryByte)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectPtr pViewObject = newView();
    auto* pView = checkedCast<WzDbViewTableRecord>(pViewObject.get()).get();
    pView->setName(WzString(u"Front"));
    pView->setHeight(12.0);
    pView->setWidth(7.0);
    // The axes are world Y and world -X, a UCS turned a quarter about Z, so the record carries a
    // UCS that differs from the world's.
    pView->setUcs(WzGePoint3d(1.0, 2.0, 3.0), WzGeVector3d::kYAxis, -WzGeVector3d::kXAxis);
    pDb->addObject(pView);
    {
        SCOPED_TRACE("named view");
        expectEveryCutRefused(pView, newView,
                              pDb.get());
    }
    const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
    // Name, comments, path and icon all have a length of their own, which gives the cuts places
    // inside strings and inside a byte block.
    pBlock->setName(WzString(u"Door"));
    pBlock->setComments(WzString(u"a block"));
    pBlock->setPathName(WzString(u"x.dwg"));
    pBlock->setPreviewIcon([] {
        WzArray<std::uint8_t> a;
        for (std::uint8_t b : {1, 2, 3, 250}) a.append(b);
        return a;
    }());
    pDb->addObject(pBlock.get());
    {
        SCOPED_TRACE("block record");
        expectEveryCutRefused(pBlock.get(), [] { return WzDbObjectPtr(WzDbBlockTableRecord::createObject().get()); },
                              pDb.get());
    }
}

// A frozen-layer count far beyond what the record holds ends in a refused
// read, whatever the kind and release, without reserving for the count.
TEST_F(DwgLoadFixture, FrozenLayerCountsBeyondTheRecordAreRefused)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbViewportPtr pFrom = busyViewport(pDb.get());
    for (const Filed& f : kFiled)
    {
        // The streams written by hand below carry a 32-bit count, so the two entries of release 21
        // are left out. Five ways of filing remain, with three counts each.
        if (f.version < 23) continue;
        SCOPED_TRACE(testing::Message() << "kind " << f.kind << " version " << f.version);
        // The largest positive value, a value just above what 16 bits hold, and -1, which becomes
        // 4294967295 if it is taken as unsigned.
        for (const std::int32_t count : {std::int32_t(0x7FFFFFFF), std::int32_t(70000), std::int32_t(-1)})
        {
            // The record as written up to the count, then the hostile count.
            viewportImpl(pFrom.get())->m_frozenLayers.setLogicalLength(0);
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(f.kind, f.version, pDb.get());
            w.openWrite(bytes);
            // The qualified call writes the entity part alone, without going through the
            // viewport's override. The viewport's fields then follow by hand, in the order the
            // reader takes them; a value too many or too few would move the count and the read
            // would fail for another reason.
            pFrom->WzDbEntity::writeDwgFields(&w);
            const WzDbViewportImpl* a = viewportImpl(pFrom.get());
            w.writePoint3d(a->m_centerPoint);
            w.writeDouble(a->m_width);
            w.writeDouble(a->m_viewportHeight);
            w.writePoint3d(a->m_target);
            w.writeVector3d(a->m_viewDirection);
            for (int i = 0; i < 6; ++i) w.writeDouble(1.0);
            // Release 26 has one double less here and one 2d point less below, and from 26 on a
            // 16-bit value stands before the count.
            if (f.version != 26) w.writeDouble(0.0);
            w.writePoint2d(WzGePoint2d());
            if (f.version != 26) w.writePoint2d(WzGePoint2d());
            w.writeVector2d(WzGeVector2d());
            w.writeVector2d(WzGeVector2d());
            w.writeInt16(100);
            if (f.version >= 26) w.writeInt16(5);
            w.writeInt32(count);
            // A single null reference follows the count, so none of the three counts is matched by
            // what the record holds.
            w.writeHardPointerId(WzDbObjectId());
            w.closeWrite();
            const WzDbViewportPtr pTo = WzDbViewport::createObject();
            pDb->addObject(pTo.get());
            common_data_test::KindDwgFiler r(f.kind, f.version, pDb.get());
            r.openRead(bytes);
            WzResult result = eOk;
            const WzResult thrown = thrownCode([&] { result = pTo->readDwgFields(&r); });
            EXPECT_TRUE(thrown != 0 || result != eOk) << count;
            // This looks at the capacity and not at the length: a reader that reserved for
            // 0x7FFFFFFF and then failed would leave a huge empty array. The bound is 65551
            // entries.
            EXPECT_LE(viewportImpl(pTo.get())->m_frozenLayers.physicalLength(), 65535u + 16u);
        }
    }
}

// DXF groups come in any order: the written groups reversed, and repeated
// with a second value, read as the last value given; a render mode out of
// range reads as 0 and a clip entity naming the viewport itself as none.
TEST_F(DwgLoadFixture, ViewportDxfGroupsReadInAnyOrder)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbViewportPtr pFrom = busyViewport(pDb.get());
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    f.setFileVersion(33);
    pFrom->writeDxfFields(&f);
    // The groups of the viewport's own subclass, after its marker.
    const WzArray<WzResBufPtr>& all = f.groups();
    // Index of the first group after the marker. Since it is i + 1, 0 can only mean that no marker
    // was found, which the assertion below relies on.
    std::uint32_t own = 0;
    for (std::uint32_t i = 0; i < all.length(); ++i)
        if (all[i]->typeCode() == 100 && all[i]->stringValue() == WzString(u"AcDbViewport")) own = i + 1;
    ASSERT_GT(own, 0u);
    WzDxfGroupFiler reversed;
    reversed.setDatabase(pDb.get());
    reversed.setFileVersion(33);
    // The groups of the base classes and the marker itself keep their order; only what belongs to
    // the viewport is turned round.
    for (std::uint32_t i = 0; i < own; ++i) reversed.append(all[i]);
    // The ambient colour groups stay together, in their order.
    std::vector<WzResBufPtr> tail;
    for (std::uint32_t i = own; i < all.length(); ++i) tail.push_back(all[i]);
    std::reverse(tail.begin(), tail.end());
    for (const WzResBufPtr& p : tail) reversed.append(p);
    const WzDbViewportPtr pTo = WzDbViewport::createObject();
    pDb->addObject(pTo.get());
    ASSERT_EQ(pTo->readDxfFields(&reversed), eOk);
    const WzDbViewportImpl* a = viewportImpl(pFrom.get());
    const WzDbViewportImpl* b = viewportImpl(pTo.get());
    EXPECT_TRUE(b->m_centerPoint.isEqualTo(a->m_centerPoint));
    EXPECT_EQ(b->m_width, a->m_width);
    EXPECT_EQ(b->m_circleZoom, a->m_circleZoom);
    EXPECT_EQ(b->m_gridMajor, a->m_gridMajor);
    EXPECT_EQ(b->m_status, a->m_status);
    EXPECT_EQ(b->m_renderMode, a->m_renderMode);
    EXPECT_EQ(b->m_plotStyleSheet, a->m_plotStyleSheet);
    EXPECT_EQ(b->m_namedUcsId, a->m_namedUcsId);
    EXPECT_EQ(b->m_baseUcsId, a->m_baseUcsId);
    EXPECT_EQ(b->m_clipEntityId, a->m_clipEntityId);
    EXPECT_EQ(b->m_visualStyleId, a->m_visualStyleId);
    EXPECT_EQ(b->m_backgroundId, a->m_backgroundId);
    // The two angles get a tolerance where the other numbers must match exactly: DXF carries
    // angles in degrees, and the way there and back may round.
    EXPECT_NEAR(b->m_twist, a->m_twist, 1e-12);
    EXPECT_NEAR(b->m_snapAngle, a->m_snapAngle, 1e-12);

    auto i8 = [](int code, std::int8_t v) {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setInt8Value(v);
        return p;
    };
    auto id = [](int code, const WzDbObjectId& value) {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setObjectId(value);
        return p;
    };
    // The groups of a case are appended after a complete record, and check then looks at the
    // fields that came out of the read.
    struct Case
    {
        const char* what;
        std::vector<WzResBufPtr> groups;
        std::function<void(const WzDbViewportImpl*)> check;
    };
    // The same viewport is read again for all cases. It must exist before the table is built,
    // because one case needs its id.
    const WzDbViewportPtr pSecond = WzDbViewport::createObject();
    pDb->addObject(pSecond.get());
    const WzDbObjectId self = pSecond->objectId();
    // The record read first holds a render mode of 5 and a width of 10.5. A mode of 9 must thus
    // give 0 and not leave the 5, and the width goes 10.5, 3.0, 4.0. In the last case the layer is
    // named twice more on top of the record's own entries and may still be frozen just once.
    const std::vector<Case> cases = {
        {"render mode above 6", {i8(281, 9)}, [](const WzDbViewportImpl* p) { EXPECT_EQ(p->m_renderMode, 0); }},
        {"render mode below 0", {i8(281, -2)}, [](const WzDbViewportImpl* p) { EXPECT_EQ(p->m_renderMode, 0); }},
        {"repeated width: the last one holds",
         {WzResBuf::newDoubleBuffer(40, 3.0), WzResBuf::newDoubleBuffer(40, 4.0)},
         [](const WzDbViewportImpl* p) { EXPECT_EQ(p->m_width, 4.0); }},
        {"clip entity naming the viewport itself", {id(340, self)},
         [](const WzDbViewportImpl* p) { EXPECT_TRUE(p->m_clipEntityId.isNull()); }},
        {"frozen layers given again", {id(331, pDb->layerZeroId()), id(341, pDb->layerZeroId())},
         [](const WzDbViewportImpl* p) { EXPECT_LE(p->m_frozenLayers.length(), 1u); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzDxfGroupFiler g;
        g.setDatabase(pDb.get());
        g.setFileVersion(33);
        for (std::uint32_t i = 0; i < all.length(); ++i) g.append(all[i]);
        for (const WzResBufPtr& p : c.groups) g.append(p);
        ASSERT_EQ(pSecond->readDxfFields(&g), eOk);
        c.check(viewportImpl(pSecond.get()));
    }
}
} // namespace filed_records_damage_test

namespace filed_records_damage_test
{
// The layout (with its plot settings), the table style, the visual style and
// the material of a real drawing, at every release whose record differs and
// in memory: every cut is refused.
TEST_F(DwgLoadFixture, CutLayoutAndStyleRecordsAreRefusedAtEveryByte)
{
    // Handed over in place of kFiled; the template parameter takes the array with its own length,
    // so the two lists may differ in size.
    static const Filed kReleases[] = {{WzDbFiler::FileFiler, 21}, {WzDbFiler::FileFiler, 23},
                                      {WzDbFiler::FileFiler, 25}, {WzDbFiler::FileFiler, 27},
                                      {WzDbFiler::FileFiler, 29}, {WzDbFiler::FileFiler, 31},
                                      {WzDbFiler::FileFiler, 33}, {WzDbFiler::CopyFiler, 23},
                                      {WzDbFiler::CopyFiler, 33}};
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    for (const char* className : {"AcDbLayout", "AcDbTableStyle", "AcDbVisualStyle", "AcDbMaterial"})
    {
        SCOPED_TRACE(className);
        const auto objects = objectsByHandle(pDb.get(), [&](const WzDbObject* p) {
            return wztest::narrow(p->dynamicClass()->className()) == className;
        });
        ASSERT_FALSE(objects.empty());
        // The last one by handle: a paper layout, a style of the drawing's own.
        const WzDbObject* pDrawn = objects.rbegin()->second.get();
        // The class comes from the object found, so the same lambda makes targets for all four
        // class names. Each target is added to the drawing before it is read.
        const WzRxClass* pClass = pDrawn->dynamicClass();
        auto fresh = [&] {
            const WzDbObjectPtr pObject = checkedCast<WzDbObject>(pClass->createObject().get());
            pDb->addObject(pObject.get());
            return pObject;
        };
        // A copy outside the owning dictionary, so that no reactor names an
        // owner the test stream cannot resolve.
        const WzDbObjectPtr pFrom = fresh();
        {
            // The contents go through a copy filer in memory. After the write the position is at
            // the end, so without the seek the read would find nothing.
            WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb.get());
            pDrawn->writeDwgFields(&copy);
            copy.seek(0, 0);
            ASSERT_EQ(pFrom->readDwgFields(&copy), eOk);
        }
        // The ids are taken into an array first, because the loop removes them from the object
        // while it walks.
        const WzDbObjectIdArray reactors = pFrom->persistentReactors();
        for (std::uint32_t i = 0; i < reactors.length(); ++i) pFrom->removePersistentReactor(reactors[i]);
        expectEveryCutRefused(pFrom.get(), fresh, pDb.get(), kReleases);
    }
}
} // namespace filed_records_damage_test
