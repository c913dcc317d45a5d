// The life of images and spatial filters beyond their fields: the close step
// that hangs an image's reactor on its definition, deep clones, and inverted
// clips carried through older files in the round-trip record and taken back.

#include "../curves/CurveFixture.h"

#include <cmath>
#include <vector>

#include "database/blockref/WzDbSpatialFilter.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/raster/WzDbRasterImageDefReactor.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace raster_life_cycle_test
{
using curve_test::CurveTest;

constexpr WzDbClass::Id kClasses[] = {WzDbClass::AcDbXrecord,        WzDbClass::AcDbImage,
                                      WzDbClass::AcDbRasterImage,    WzDbClass::AcDbRasterImageDef,
                                      WzDbClass::AcDbRasterImageDefReactor, WzDbClass::AcDbFilter,
                                      WzDbClass::AcDbSpatialFilter};

class RasterLifeCycleTest : public curve_test::CurveTestWithClasses<kClasses>
{
protected:
    static WzDbRasterImageImpl* record(const WzDbObject* p)
    {
        return static_cast<WzDbRasterImageImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A 40 x 20 pixel definition in the drawing.
    WzDbObjectId definition()
    {
        const WzDbRasterImageDefPtr p = WzDbRasterImageDef::createObject();
        auto* pImpl = static_cast<WzDbRasterImageDefImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->m_imageSize[0] = 40.0;
        pImpl->m_imageSize[1] = 20.0;
        return m_pDb->addObject(p.get(), m_otherOwner);
    }
    // A new image of the definition in the drawing, closed once.
    WzDbObjectId newImage(const WzDbObjectId& defId)
    {
        const WzDbRasterImagePtr p = WzDbRasterImage::createObject();
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_otherOwner);
        if (!defId.isNull()) p->setImageDefId(defId);
        return id;
    }
    template <class T>
    WzSmartPtr<T> open(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<T>(id.openOrThrow(mode).get());
    }
    static WzArray<WzGePoint2d> points(std::initializer_list<WzGePoint2d> list)
    {
        WzArray<WzGePoint2d> out;
        for (const WzGePoint2d& q : list) out.append(q);
        return out;
    }
    static void expectSame(const WzArray<WzGePoint2d>& got, const WzArray<WzGePoint2d>& expected)
    {
        ASSERT_EQ(got.length(), expected.length());
        for (std::size_t i = 0; i < got.length(); ++i)
        {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << i;
        }
    }
    // The codes of the round-trip record's items; empty without one.
    std::vector<int> roundTripCodes(const WzDbObject* pObject)
    {
        std::vector<int> codes;
        const WzDbObjectId dictId = pObject->extensionDictionary();
        if (dictId.isNull()) return codes;
        const WzDbObjectPtr pDictObject = dictId.open(WzDb::kForRead);
        const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
        if (!pDict) return codes;
        const WzDbObjectPtr pRecordObject = pDict->openAt(WzString(u"ACAD_XREC_ROUNDTRIP"), WzDb::kForRead);
        const auto* pRecord = dynamic_cast<const WzDbXrecord*>(pRecordObject.get());
        if (!pRecord) return codes;
        WzResult status = eOk;
        for (WzResBufPtr p = pRecord->dataChain(&status); p; p = p->next()) codes.push_back(p->typeCode());
        return codes;
    }
};

TEST_F(RasterLifeCycleTest, FirstCloseHangsTheReactorOnTheDefinitionOnce)
{
    const WzDbObjectId defId = definition();
    const WzDbObjectId imageId = newImage(defId);
    WzDbObjectId reactorId;
    {
        const WzDbRasterImagePtr p = open<WzDbRasterImage>(imageId);
        reactorId = p->reactorId();
        ASSERT_FALSE(reactorId.isNull());
        // Without a boundary of its own the image shows all of itself.
        expectSame(p->clipBoundary(), points({{-0.5, -0.5}, {39.5, 19.5}}));
    }
    const WzDbObjectPtr pReactor = reactorId.openOrThrow(WzDb::kForRead);
    EXPECT_NE(dynamic_cast<WzDbRasterImageDefReactor*>(pReactor.get()), nullptr);
    EXPECT_EQ(pReactor->ownerId(), imageId);
    {
        const WzDbObjectPtr pDef = defId.openOrThrow(WzDb::kForRead);
        EXPECT_TRUE(pDef->hasPersistentReactor(reactorId));
        EXPECT_EQ(pDef->persistentReactors().length(), 1u);
    }
    // Closing again after a change adds nothing.
    {
        const WzDbRasterImagePtr p = open<WzDbRasterImage>(imageId, WzDb::kForWrite);
        EXPECT_EQ(p->setBrightness(70), eOk);
    }
    EXPECT_EQ(open<WzDbRasterImage>(imageId)->reactorId(), reactorId);
    EXPECT_EQ(defId.openOrThrow(WzDb::kForRead)->persistentReactors().length(), 1u);

    // An image without definition gets its boundary, no reactor.
    const WzDbObjectId bare = newImage(WzDbObjectId());
    const WzDbRasterImagePtr pBare = open<WzDbRasterImage>(bare);
    EXPECT_TRUE(pBare->reactorId().isNull());
    EXPECT_EQ(pBare->clipBoundary().length(), 2u);
}

// A new image whose definition id names an object of another class (as a
// damaged record may): the first close makes no reactor and does not fail
// (it runs where nothing may throw, when the last pointer lets go), and the
// image can still be erased.
TEST_F(RasterLifeCycleTest, AFirstCloseWithADefinitionOfAnotherClassMakesNoReactor)
{
    WzDbRasterImagePtr p = WzDbRasterImage::createObject();
    const WzDbObjectId imageId = m_pDb->addObject(p.get(), m_otherOwner);
    record(p.get())->m_imageDefId = m_otherOwner;
    EXPECT_EQ(wztest::thrownCode([&] { p.release(); }), 0);
    {
        const WzDbRasterImagePtr pImage = open<WzDbRasterImage>(imageId);
        EXPECT_TRUE(pImage->reactorId().isNull());
        EXPECT_EQ(pImage->clipBoundary().length(), 2u);
    }
    EXPECT_TRUE(m_otherOwner.openOrThrow(WzDb::kForRead)->persistentReactors().isEmpty());
    EXPECT_EQ(wztest::thrownCode([&] { open<WzDbRasterImage>(imageId, WzDb::kForWrite)->erase(); }), 0);
    EXPECT_TRUE(imageId.isErased());
}

// A frame of finite values whose corners lie past the largest double (a
// huge origin and pixel vector), clipped or not, has no extents: the answer
// is "Invalid extents", never an infinite box.
TEST_F(RasterLifeCycleTest, AFrameBeyondTheLargestDoubleHasNoExtents)
{
    const WzDbObjectId imageId = newImage(WzDbObjectId());
    for (const bool clipped : {false, true})
    {
        SCOPED_TRACE(clipped ? "clipped" : "whole");
        const WzDbRasterImagePtr p = open<WzDbRasterImage>(imageId, WzDb::kForWrite);
        WzDbRasterImageImpl* q = record(p.get());
        q->m_origin = WzGePoint3d(1.5e308, -2.0, 0.0);
        q->m_u = WzGeVector3d(1e308, 0.0, 0.0);
        q->m_imageSize[0] = 40.0;
        q->m_imageSize[1] = 20.0;
        if (clipped)
            q->m_displayOptions |= WzDbRasterImageImpl::kClip;
        else
            q->m_displayOptions &= ~WzDbRasterImageImpl::kClip;
        WzGeExtents3d box;
        EXPECT_EQ(p->getGeomExtents(box), eInvalidExtents);
        EXPECT_FALSE(box.isValidExtents());
        // Within range the same frame has its box.
        q->m_origin = WzGePoint3d(1.0, -2.0, 0.0);
        q->m_u = WzGeVector3d(0.5, 0.0, 0.0);
        ASSERT_EQ(p->getGeomExtents(box), eOk);
        EXPECT_TRUE(std::isfinite(box.minPoint().x) && std::isfinite(box.maxPoint().x));
        EXPECT_LT(box.maxPoint().x, 100.0);
    }
}

TEST_F(RasterLifeCycleTest, ClosingAChangedInvertedClipDropsItsKeyhole)
{
    const WzDbObjectId imageId = newImage(definition());
    {
        const WzDbRasterImagePtr p = open<WzDbRasterImage>(imageId, WzDb::kForWrite);
        p->setClipBoundary(points({{5, 5}, {20, 5}, {20, 15}, {5, 15}, {5, 5}}));
        p->setClipInverted(true);
        record(p.get())->m_invertedClip = points({{0, 0}, {1, 0}, {1, 1}});
    }
    EXPECT_TRUE(record(open<WzDbRasterImage>(imageId).get())->m_invertedClip.isEmpty());
}

TEST_F(RasterLifeCycleTest, ADeepCloneHangsTheClonedReactorOnTheDefinition)
{
    const WzDbObjectId defId = definition();
    const WzDbObjectId imageId = newImage(defId);
    WzDbIdMappingImpl mapping;
    mapping.setSourceDatabase(m_pDb.get());
    mapping.setCloneContext(WzDbIdMapping::kDcCopy);
    WzDbObjectId cloneId;
    {
        const WzDbRasterImagePtr p = open<WzDbRasterImage>(imageId);
        const WzDbObjectPtr pOwner = m_otherOwner.openOrThrow(WzDb::kForWrite);
        const WzDbObjectPtr pClone = p->deepClone(mapping, pOwner.get(), true);
        ASSERT_TRUE(pClone);
        cloneId = pClone->objectId();
    }
    WzDbIdPair pair;
    pair.m_key = open<WzDbRasterImage>(imageId)->reactorId();
    ASSERT_TRUE(mapping.lookup(pair));
    ASSERT_FALSE(pair.m_value.isNull());
    EXPECT_NE(pair.m_value, pair.m_key);
    const WzDbObjectPtr pDef = defId.openOrThrow(WzDb::kForRead);
    EXPECT_TRUE(pDef->hasPersistentReactor(pair.m_key));
    EXPECT_TRUE(pDef->hasPersistentReactor(pair.m_value));
    EXPECT_FALSE(cloneId.isNull());
}

TEST_F(RasterLifeCycleTest, InvertedImageClipsTravelThroughOlderFilesInTheRoundTripRecord)
{
    const WzArray<WzGePoint2d> square = points({{5, 5}, {20, 5}, {20, 15}, {5, 15}, {5, 5}});
    struct Case
    {
        int version;
        bool written;
        bool erased;
    } cases[] = {{dwgCode(WzDwgVersion::AC1015), true, false},
                 {dwgCode(WzDwgVersion::AC1021), true, false},
                 // From 2010 on the file carries the inverted flag itself.
                 {dwgCode(WzDwgVersion::AC1024), false, false},
                 // R12 has no images.
                 {dwgCode(WzDwgVersion::AC1009), false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const WzDbObjectId imageId = newImage(definition());
        WzDbRasterImagePtr p = open<WzDbRasterImage>(imageId, WzDb::kForWrite);
        p->setClipBoundary(square);
        p->setClipInverted(true);
        WzDbRasterImageImpl* pImpl = record(p.get());
        pImpl->decomposeForSave(p.get(), 0, c.version);
        if (c.erased)
        {
            p = WzDbRasterImagePtr();
            EXPECT_TRUE(imageId.isErased());
            continue;
        }
        if (!c.written)
        {
            EXPECT_TRUE(roundTripCodes(p.get()).empty());
            expectSame(p->clipBoundary(), square);
            continue;
        }
        // Written as its keyhole, which an older reader clips to.
        EXPECT_FALSE(p->isClipInverted());
        const WzArray<WzGePoint2d> keyhole = p->clipBoundary();
        EXPECT_GT(keyhole.length(), square.length());
        const std::vector<int> codes = roundTripCodes(p.get());
        ASSERT_EQ(codes.size(), 2 + square.length() + keyhole.length());
        EXPECT_EQ(codes[0], 102);
        EXPECT_EQ(codes[1 + square.length()], 102);
        // Read back: the square, inverted, the record gone.
        pImpl->restoreAfterLoad(p.get(), 0, c.version);
        EXPECT_TRUE(p->isClipInverted());
        expectSame(p->clipBoundary(), square);
        expectSame(pImpl->m_invertedClip, keyhole);
        EXPECT_TRUE(roundTripCodes(p.get()).empty());
        EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
    }
}

TEST_F(RasterLifeCycleTest, InvertedFiltersTravelThroughFilesAsTheirKeyhole)
{
    const WzSmartPtr<WzDbSpatialFilter> p = WzDbSpatialFilter::createObject();
    m_pDb->addObject(p.get(), m_otherOwner);
    const WzArray<WzGePoint2d> corners = points({{0, 0}, {10, 10}});
    p->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
    auto* pImpl = static_cast<WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(p.get()));
    // Not inverted, or for R12: nothing to carry.
    pImpl->decomposeForSave(p.get(), 0, dwgCode(WzDwgVersion::AC1015));
    EXPECT_TRUE(roundTripCodes(p.get()).empty());
    p->setInverted(true);
    pImpl->decomposeForSave(p.get(), 0, dwgCode(WzDwgVersion::AC1009));
    EXPECT_TRUE(roundTripCodes(p.get()).empty());

    const WzArray<WzGePoint2d> keyhole = p->invertedBoundary();
    ASSERT_GT(keyhole.length(), 4u);
    pImpl->decomposeForSave(p.get(), 0, dwgCode(WzDwgVersion::AC1032));
    // The rectangle as its two points, then the keyhole to compare with.
    EXPECT_EQ(roundTripCodes(p.get()).size(), 2 + 2 + keyhole.length());
    expectSame(p->boundary(), keyhole);
    // A file reader sees a plain filter whose boundary is the keyhole.
    pImpl->m_inverted = false;
    pImpl->m_keyhole.clear();
    pImpl->restoreAfterLoad(p.get(), 0, dwgCode(WzDwgVersion::AC1032));
    EXPECT_TRUE(p->isInverted());
    expectSame(p->boundary(), corners);
    expectSame(p->invertedBoundary(), keyhole);
    EXPECT_TRUE(roundTripCodes(p.get()).empty());
    // Fewer than 2 boundary or 3 keyhole points: nothing is written.
    EXPECT_FALSE(writeInvertedClipRoundTrip(p.get(), points({{1, 1}}), keyhole));
    EXPECT_FALSE(writeInvertedClipRoundTrip(p.get(), corners, points({{0, 0}, {1, 1}})));
    EXPECT_TRUE(roundTripCodes(p.get()).empty());
}
} // namespace raster_life_cycle_test
