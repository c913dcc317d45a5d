// Raster images, their definitions and reactors, wipeouts, OLE frames and
// spatial filters of the test drawings: read from DWG and DXF alike, and
// drawn as frames, names of missing files, masks and outlines.

#include "../RecordingDraw.h"
#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/blockref/WzDbOle2Frame.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/blockref/WzGiFastExtCalcForSpatialFilter.h"
#include "database/curves/WzDbRay.h"
#include "database/raster/WzDbRasterImage.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/raster/WzDbRasterImageDefReactor.h"
#include "database/raster/WzDbWipeout.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "runtime/values/WzResBuf.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiDummyDraw.h"

namespace raster_drawings_test
{
using draw_test::RecordingViewportDraw;
using draw_test::RecordingWorldDraw;

// A world draw whose geometry counts the clips pushed and keeps the last.
class ClipGeometry : public draw_test::RecordingWorldGeometry
{
public:
    using draw_test::RecordingWorldGeometry::pushClipBoundary;
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override
    {
        ++pushed;
        last = *pBoundary;
    }
    void popClipBoundary() override { ++popped; }
    int pushed = 0, popped = 0;
    WzGiClipBoundary last;
};
class ClipDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiRegenType regenType() const override { return kWzGiStandardDisplay; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    mutable WzStaticRxObject<draw_test::RecordingTraits> traits;
    mutable WzStaticRxObject<ClipGeometry> geometry_;
    draw_test::TestContext ctx;
};

class RasterDrawingsTest : public DwgLoadFixture
{
protected:
    // A reference in model space to a new block of the name holding one line.
    static void referenceToLine(WzDbDatabase* pDb, const char16_t* name, const WzGePoint3d& start,
                                const WzGePoint3d& end, WzDbBlockReferencePtr& pRef)
    {
        const WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setName(WzString(name));
        {
            const WzDbObjectPtr pTable = pDb->blockTableId().open(WzDb::kForWrite);
            ASSERT_TRUE(pTable);
            checkedCast<WzDbSymbolTable>(pTable.get())->add(pBlock.get());
        }
        const WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(start);
        pLine->setEndPoint(end);
        pBlock->appendEntity(pLine.get());
        pRef = WzDbBlockReference::createObject();
        pRef->setBlockTableRecord(pBlock->objectId());
    }
    static void appendToModelSpace(WzDbDatabase* pDb, WzDbEntity* pEntity)
    {
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(pEntity);
    }
    // The filter, owned as "SPATIAL" of "ACAD_FILTER" in the reference's
    // extension dictionary.
    static void attachFilter(WzDbBlockReference* pRef, WzDbSpatialFilter* pFilter)
    {
        pRef->ensureExtensionDictionary();
        const WzDbObjectPtr pExt = pRef->extensionDictionary().open(WzDb::kForWrite);
        const WzDbDictionaryPtr pFilters = WzDbDictionary::createObject();
        checkedCast<WzDbDictionary>(pExt.get())->setAt(WzString(u"ACAD_FILTER"), pFilters.get());
        pFilters->setAt(WzString(u"SPATIAL"), pFilter);
    }
    // The clip a reference pushes when drawn; empty when it pushes none.
    static WzArray<WzGePoint2d> drawnClip(WzDbDatabase* pDb, const WzDbObjectId& refId)
    {
        const WzDbObjectPtr p = refId.openOrThrow(WzDb::kForRead);
        ClipDraw draw;
        draw.ctx.pDb = pDb;
        checkedCast<WzDbEntity>(p.get())->worldDraw(&draw);
        return draw.geometry_.pushed ? draw.geometry_.last.m_Points : WzArray<WzGePoint2d>();
    }
    static bool hasRoundTripRecord(const WzDbObject* pObject)
    {
        const WzDbObjectId dictId = pObject->extensionDictionary();
        if (dictId.isNull()) return false;
        const WzDbObjectPtr pDict = dictId.openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbDictionary>(pDict.get())->has(WzString(u"ACAD_XREC_ROUNDTRIP"));
    }
    // Files the object as a file of the version and format (0 DWG, 1 DXF)
    // holds it, reads it back in place and runs its load step.
    static void refile(WzDbDatabase* pDb, const WzDbObjectId& id, int version, int format)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        if (format == 0)
        {
            // The one stream of the test's filer cannot carry a file's
            // reactor list (its ids go ahead of their count, as they go to
            // another stream in a file): the list stays as it is in memory.
            WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(p.get());
            const WzDbObjectIdArray reactors = pImpl->m_persistentReactors;
            pImpl->m_persistentReactors.setLogicalLength(0);
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, pDb);
            w.openWrite(bytes);
            p->writeDwgFields(&w);
            w.closeWrite();
            common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, version, pDb);
            r.openRead(bytes);
            ASSERT_EQ(p->readDwgFields(&r), eOk);
            pImpl->m_persistentReactors = reactors;
        }
        else
        {
            WzDxfGroupFiler f;
            f.setDatabase(pDb);
            f.setFileVersion(version);
            p->writeDxfFields(&f);
            f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
            f.rewind();
            ASSERT_EQ(p->readDxfFields(&f), eOk);
        }
        WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), format, version);
    }
    template <class T> static std::vector<WzSmartPtr<T>> objectsOf(WzDbDatabase* pDb)
    {
        std::vector<WzSmartPtr<T>> out;
        for (const auto& [handle, p] : objectsByHandle(pDb, [](const WzDbObject* o) {
                 return o->dynamicClass() == T::desc();
             }))
            out.push_back(checkedCast<T>(p.get()));
        return out;
    }
};

TEST_F(RasterDrawingsTest, LeaderImagesReadTheirClipsDefinitionAndReactorsAndDrawFrameAndName)
{
    const char* drawings[] = {"r14/Leader.dwg",  "2000/Leader.dwg", "2004/Leader.dwg", "2007/Leader.dwg",
                              "2010/Leader.dwg", "2013/Leader.dwg", "2018/Leader.dwg", "2000/Leader.dxf",
                              "2018/Leader.dxf"};
    for (const char* name : drawings)
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const auto images = objectsOf<WzDbRasterImage>(pDb.get());
        const auto defs = objectsOf<WzDbRasterImageDef>(pDb.get());
        const auto reactors = objectsOf<WzDbRasterImageDefReactor>(pDb.get());
        ASSERT_EQ(images.size(), 5u);
        ASSERT_EQ(defs.size(), 1u);
        EXPECT_EQ(reactors.size(), 5u);
        const WzGeVector2d size = defs[0]->size();
        EXPECT_DOUBLE_EQ(size.x, 300.0);
        EXPECT_DOUBLE_EQ(size.y, 168.0);
        EXPECT_NEAR(defs[0]->pixelSize().x, 1.0 / 300.0, 1e-12);
        std::vector<std::size_t> counts;
        for (const auto& pImage : images)
        {
            counts.push_back(pImage->clipBoundary().length());
            EXPECT_EQ(pImage->clipBoundaryType(), WzDbRasterImage::kPoly);
            EXPECT_EQ(pImage->imageDefId(), defs[0]->objectId());
            // Each reactor is owned by its image.
            const WzDbObjectPtr pReactor = pImage->reactorId().open(WzDb::kForRead);
            ASSERT_TRUE(pReactor);
            EXPECT_EQ(pReactor->ownerId(), pImage->objectId());
            // A polygon's stored closing point repeats its first.
            const WzArray<WzGePoint2d> clip = pImage->clipBoundary();
            EXPECT_EQ(clip[0].x, clip[clip.length() - 1].x);
            EXPECT_EQ(clip[0].y, clip[clip.length() - 1].y);
        }
        std::sort(counts.begin(), counts.end());
        // Stored counts, the closing point included (the DWG files one fewer).
        EXPECT_EQ(counts, (std::vector<std::size_t>{4, 5, 6, 6, 7}));

        // The file is nowhere in the confined folders: the first image's
        // draw tries once, the others find the failure kept.
        for (const auto& pImage : images)
        {
            RecordingWorldDraw world;
            world.ctx.pDb = pDb.get();
            EXPECT_FALSE(pImage->subWorldDraw(&world));
            RecordingViewportDraw view;
            view.ctx.pDb = pDb.get();
            pImage->subViewportDraw(&view);
            const auto& prims = view.geometry_.prims;
            const auto frames = std::count_if(prims.begin(), prims.end(), [](const draw_test::Primitive& p) {
                return p.kind == "polyline";
            });
            EXPECT_EQ(frames, 1);
            const auto text = std::find_if(prims.begin(), prims.end(),
                                           [](const draw_test::Primitive& p) { return p.kind == "text"; });
            ASSERT_NE(text, prims.end());
            EXPECT_EQ(text->text, defs[0]->sourceFileName());
            // The frame is the clip polygon in model space, closed.
            const auto frame = std::find_if(prims.begin(), prims.end(),
                                            [](const draw_test::Primitive& p) { return p.kind == "polyline"; });
            EXPECT_EQ(frame->points.size(), pImage->clipBoundary().length());
        }
        EXPECT_TRUE(defs[0]->loadFailed());
        EXPECT_TRUE(defs[0]->activeFileName().isEmpty());
        EXPECT_TRUE(defs[0]->isLoaded());
    }
}

TEST_F(RasterDrawingsTest, WipeoutsOfTheExamplesReadTheirBoundariesAndFillWithTheBackground)
{
    const char* drawings[] = {"example_r13.dwg", "example_2000.dwg", "example_2018.dwg", "example_2018.dxf"};
    for (const char* name : drawings)
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const auto wipeouts = objectsOf<WzDbWipeout>(pDb.get());
        ASSERT_EQ(wipeouts.size(), 2u);
        for (const auto& pWipeout : wipeouts)
        {
            const std::uint64_t handle = pWipeout->handle().value();
            const WzArray<WzGePoint2d> clip = pWipeout->clipBoundary();
            if (handle == 0x258)
            {
                EXPECT_EQ(clip.length(), 13u);
            }
            else
            {
                EXPECT_EQ(handle, 0x75Au);
                // Four corners and the closing point.
                EXPECT_EQ(clip.length(), 5u);
            }
            EXPECT_DOUBLE_EQ(pWipeout->imageSize(true).x, 1.0);
            RecordingWorldDraw world;
            world.ctx.pDb = pDb.get();
            EXPECT_TRUE(pWipeout->subWorldDraw(&world));
            // One fill (the stored closing point left out) and the frame.
            ASSERT_EQ(world.geometry_.polygons.size(), 1u);
            EXPECT_EQ(world.geometry_.polygons[0].size(), clip.length() - 1);
            EXPECT_EQ(world.traits.fill, 1);
            ASSERT_EQ(world.geometry_.prims.size(), 1u);
            EXPECT_EQ(world.geometry_.prims[0].points.size(), clip.length());
        }
    }
}

TEST_F(RasterDrawingsTest, TheOleFrameOfTs1KeepsItsCornersAndDataAndDrawsItsOutline)
{
    for (const char* name : {"2000/TS1.dwg", "2000/TS1.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const auto frames = objectsOf<WzDbOle2Frame>(pDb.get());
        ASSERT_EQ(frames.size(), 1u);
        const WzDbOle2FramePtr& pFrame = frames[0];
        EXPECT_EQ(pFrame->oleData().length(), 364672u);
        WzGePoint3d corners[4];
        pFrame->position(corners);
        // The DXF twin's 10 and 11: upper left and lower right.
        EXPECT_NEAR(corners[0].x, 30.13602472538446, 1e-9);
        EXPECT_NEAR(corners[0].y, -18.98882829402869, 1e-9);
        EXPECT_NEAR(corners[3].x, 35.27188116753285, 1e-9);
        EXPECT_NEAR(corners[3].y, -22.39344715050545, 1e-9);
        RecordingViewportDraw view;
        view.ctx.pDb = pDb.get();
        pFrame->subViewportDraw(&view);
        ASSERT_EQ(view.geometry_.prims.size(), 1u);
        EXPECT_EQ(view.geometry_.prims[0].points.size(), 5u);
    }
}

TEST_F(RasterDrawingsTest, TheSpatialFilterOfGh44ReadsAndLeavesItsMissingXrefUnclipped)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2013/gh44-error.dwg");
    ASSERT_TRUE(pDb);
    const auto filters = objectsOf<WzDbSpatialFilter>(pDb.get());
    ASSERT_EQ(filters.size(), 1u);
    const WzDbSpatialFilterPtr& pFilter = filters[0];
    EXPECT_GE(pFilter->boundary().length(), 2u);
    EXPECT_TRUE(pFilter->isEnabled());
    EXPECT_FALSE(pFilter->isInverted());
    // Owned through "ACAD_FILTER" by the reference's extension dictionary.
    const WzDbObjectPtr pFilters = pFilter->ownerId().open(WzDb::kForRead);
    ASSERT_TRUE(pFilters);
    const WzDbObjectPtr pExtension = pFilters->ownerId().open(WzDb::kForRead);
    ASSERT_TRUE(pExtension);
    const WzDbObjectPtr pReference = pExtension->ownerId().open(WzDb::kForRead);
    ASSERT_TRUE(pReference);
    const WzDbSpatialFilterPtr pFound = openSpatialFilterOf(pReference.get());
    ASSERT_TRUE(pFound);
    EXPECT_EQ(pFound->objectId(), pFilter->objectId());
    WzGiClipBoundary record;
    bool enabled = false;
    pFilter->clipBoundaryRecord(record, enabled, false);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(record.m_Points.length(), pFilter->boundary().length());
    EXPECT_EQ(objectsOf<WzDbRasterImage>(pDb.get()).size(), 3u);
    // The external drawing is not found (status 4 once the draw looked for
    // it): the reference shows its placeholder, which no clip may hide; the
    // filter's clip is not pushed.
    ClipDraw draw;
    draw.ctx.pDb = pDb.get();
    checkedCast<WzDbEntity>(pReference.get())->worldDraw(&draw);
    EXPECT_EQ(draw.geometry_.pushed, 0);
    EXPECT_EQ(draw.geometry_.popped, 0);
    const WzDbObjectPtr pBlock =
        checkedCast<WzDbBlockReference>(pReference.get())->blockTableRecord().open(WzDb::kForRead);
    ASSERT_TRUE(pBlock);
    EXPECT_EQ(checkedCast<WzDbBlockTableRecord>(pBlock.get())->xrefStatus(), 4);
}

TEST_F(RasterDrawingsTest, AReferenceClipsToItsFilterAndAnInvertedOneToItsKeyhole)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbBlockReferencePtr pRef;
    ASSERT_NO_FATAL_FAILURE(
        referenceToLine(pDb.get(), u"CLIPPED", WzGePoint3d(-100, -100, 0), WzGePoint3d(100, 100, 0), pRef));
    appendToModelSpace(pDb.get(), pRef.get());
    const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
    WzArray<WzGePoint2d> corners;
    corners.append(WzGePoint2d(0, 0));
    corners.append(WzGePoint2d(10, 10));
    pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
    attachFilter(pRef.get(), pFilter.get());
    ClipDraw plain;
    plain.ctx.pDb = pDb.get();
    pRef->worldDraw(&plain);
    EXPECT_EQ(plain.geometry_.pushed, 1);
    EXPECT_EQ(plain.geometry_.popped, 1);
    EXPECT_EQ(plain.geometry_.last.m_Points.length(), 2u);
    // Inverted: the keyhole runs round the measured reference (the line's
    // box widened) and round the rectangle's four corners.
    pFilter->setInverted(true);
    ClipDraw inverted;
    inverted.ctx.pDb = pDb.get();
    pRef->worldDraw(&inverted);
    ASSERT_EQ(inverted.geometry_.pushed, 1);
    const WzArray<WzGePoint2d>& keyhole = inverted.geometry_.last.m_Points;
    EXPECT_EQ(keyhole.length(), 4u + 7u);
    double low = 0.0, high = 0.0;
    for (const WzGePoint2d& q : keyhole)
    {
        low = std::min(low, q.x);
        high = std::max(high, q.x);
    }
    EXPECT_NEAR(low, -110.0, 1e-6);
    EXPECT_NEAR(high, 110.0, 1e-6);
}

// Host services that keep the texts they are warned with.
class WarningServices : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, const WzString& text) override { texts.push_back(text); }
    std::vector<WzString> texts;
};

// An inverted filter whose boundary crosses itself has no simple keyhole:
// clipping to the plain boundary would keep the inside, the opposite of the
// filter, so the reference draws unclipped and the host is warned once.
TEST_F(RasterDrawingsTest, AnInvertedFilterWithoutASimpleKeyholeDrawsUnclippedWithOneWarning)
{
    WzStaticRxObject<WarningServices> services;
    services.setMeterQuiet(true);
    WzRxObjectPtr pMade = wzCreateDatabase(&services, true, 0);
    const WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(pMade.get()));
    pDb->createDefaultObjects(0);
    WzDbBlockReferencePtr pRef;
    ASSERT_NO_FATAL_FAILURE(
        referenceToLine(pDb.get(), u"CLIPPED", WzGePoint3d(-100, -100, 0), WzGePoint3d(100, 100, 0), pRef));
    appendToModelSpace(pDb.get(), pRef.get());
    const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
    WzArray<WzGePoint2d> bowtie;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(10, 10), WzGePoint2d(10, 0), WzGePoint2d(0, 10)})
        bowtie.append(q);
    pFilter->setDefinition(bowtie, WzGeMatrix3d(), 1e300, 1e300, true);
    attachFilter(pRef.get(), pFilter.get());
    // Not inverted, the bowtie clips as it stands.
    ClipDraw plain;
    plain.ctx.pDb = pDb.get();
    pRef->worldDraw(&plain);
    EXPECT_EQ(plain.geometry_.pushed, 1);
    EXPECT_TRUE(services.texts.empty());
    pFilter->setInverted(true);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass);
        ClipDraw inverted;
        inverted.ctx.pDb = pDb.get();
        pRef->worldDraw(&inverted);
        EXPECT_EQ(inverted.geometry_.pushed, 0);
        EXPECT_EQ(inverted.geometry_.popped, 0);
        EXPECT_EQ(services.texts.size(), 1u);
    }
    // A simple boundary makes its keyhole again and clips.
    WzArray<WzGePoint2d> corners;
    corners.append(WzGePoint2d(0, 0));
    corners.append(WzGePoint2d(10, 10));
    pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
    pFilter->setInverted(true);
    ClipDraw simple;
    simple.ctx.pDb = pDb.get();
    pRef->worldDraw(&simple);
    EXPECT_EQ(simple.geometry_.pushed, 1);
    EXPECT_EQ(services.texts.size(), 1u);
}

TEST_F(RasterDrawingsTest, AnInvertedFilterComesBackFromItsRoundTripRecordOnlyWhenItsKeyholeMatches)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const auto chainOf = [](const std::vector<WzGePoint2d>& boundary, const std::vector<WzGePoint2d>& compare) {
        WzResBufPtr pHead = WzResBuf::newBuffer(102);
        pHead->setStringValue(WzString(u"ACAD_INVERTEDCLIP_ROUNDTRIP"));
        WzResBufPtr pLast = pHead;
        const auto add = [&](WzResBufPtr p) { pLast = pLast->setNextBuffer(p.get()); };
        for (const WzGePoint2d& q : boundary)
        {
            WzResBufPtr p = WzResBuf::newBuffer(10);
            p->setPoint3dValue(q.x, q.y, 0.0);
            add(p);
        }
        WzResBufPtr pMarker = WzResBuf::newBuffer(102);
        pMarker->setStringValue(WzString(u"ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE"));
        add(pMarker);
        for (const WzGePoint2d& q : compare)
        {
            WzResBufPtr p = WzResBuf::newBuffer(10);
            p->setPoint3dValue(q.x, q.y, 0.0);
            add(p);
        }
        return pHead;
    };
    const std::vector<WzGePoint2d> keyhole = {{0, 10}, {0, 110}, {-110, 110}, {-110, -110}, {110, -110},
                                              {110, 110}, {0.00004, 110}, {0.00004, 10}, {10, 10}, {10, 0}, {0, 0}};
    struct Case
    {
        const char* name;
        std::vector<WzGePoint2d> compare;
        bool inverted;
    };
    const Case cases[] = {
        {"matching", keyhole, true},
        {"one point moved", [&] { auto c = keyhole; c[3].x += 1.0; return c; }(), false},
        {"one point short", std::vector<WzGePoint2d>(keyhole.begin(), keyhole.end() - 1), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
        pDb->addObject(pFilter.get());
        WzArray<WzGePoint2d> written;
        for (const WzGePoint2d& q : keyhole) written.append(q);
        pFilter->setDefinition(written, WzGeMatrix3d(), 1e300, 1e300, true);
        const WzDbXrecordPtr pRecord =
            getOrCreateExtensionXrecord(pFilter.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), 1);
        ASSERT_TRUE(pRecord);
        ASSERT_EQ(pRecord->setDataChain(chainOf({{0, 0}, {10, 10}}, c.compare).get()), eOk);
        const WzDbObjectId recordId = pRecord->objectId();
        static_cast<WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(pFilter.get()))
            ->restoreAfterLoad(pFilter.get(), 0, 23);
        EXPECT_EQ(pFilter->isInverted(), c.inverted);
        EXPECT_EQ(pFilter->boundary().length(), c.inverted ? 2u : keyhole.size());
        // The record goes in every case.
        EXPECT_TRUE(recordId.isErased());
        if (c.inverted)
        {
            // The keyhole read stands until the definition changes.
            const WzArray<WzGePoint2d> kept = pFilter->invertedBoundary();
            EXPECT_EQ(kept.length(), keyhole.size());
        }
    }
}

TEST_F(RasterDrawingsTest, MeasuringAClippedReferenceHoldsItsBoundaryAndMarksInfiniteLines)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbBlockReferencePtr pRef;
    ASSERT_NO_FATAL_FAILURE(
        referenceToLine(pDb.get(), u"MEASURED", WzGePoint3d(0, 0, 0), WzGePoint3d(10, 20, 0), pRef));
    pRef->setPosition(WzGePoint3d(100, 0, 0));
    appendToModelSpace(pDb.get(), pRef.get());
    // No filter: the line's box, widened by 5% of its size on each side.
    WzGeExtents3d box;
    ASSERT_TRUE(measureClippedReference(pRef.get(), box));
    EXPECT_NEAR(box.minPoint().x, 99.5, 1e-9);
    EXPECT_NEAR(box.maxPoint().y, 21.0, 1e-9);
    // A filter whose boundary reaches past the line: the box holds the
    // boundary, taken through the reference's transform.
    const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
    WzArray<WzGePoint2d> corners;
    corners.append(WzGePoint2d(-10, -10));
    corners.append(WzGePoint2d(30, 10));
    pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
    attachFilter(pRef.get(), pFilter.get());
    ASSERT_TRUE(measureClippedReference(pRef.get(), box));
    EXPECT_NEAR(box.minPoint().x, 90.0 - 2.0, 1e-9);
    EXPECT_NEAR(box.maxPoint().x, 130.0 + 2.0, 1e-9);
    EXPECT_NEAR(box.minPoint().y, -10.0 - 1.5, 1e-9);
    EXPECT_NEAR(box.maxPoint().y, 20.0 + 1.5, 1e-9);
    // A construction line makes the measurement unbounded: 1e10 on each side.
    const WzSmartPtr<WzDbXline> pXline = WzDbXline::createObject();
    pXline->setBasePoint(WzGePoint3d(0, 0, 0));
    pXline->setUnitDir(WzGeVector3d(1, 0, 0));
    {
        const WzDbObjectPtr pBlock = pRef->blockTableRecord().open(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pBlock.get())->appendEntity(pXline.get());
    }
    ASSERT_TRUE(measureClippedReference(pRef.get(), box));
    EXPECT_NEAR(box.maxPoint().x, 130.0 + 1e10, 1e-3);
    EXPECT_NEAR(box.minPoint().z, -1e10, 1e-3);
}

// A save runs the save steps of the filter that clips a reference, of the
// image and of the wipeout; the file's records read back, the load steps
// give back the inverted clips the drawing had.
TEST_F(RasterDrawingsTest, ASaveConvertsInvertedClipsForTheFileAndReadingItBackRestoresThem)
{
    WzArray<WzGePoint2d> corners, square, mask;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(10, 10)}) corners.append(q);
    for (const WzGePoint2d& q : {WzGePoint2d(5, 5), WzGePoint2d(20, 5), WzGePoint2d(20, 15), WzGePoint2d(5, 15),
                                 WzGePoint2d(5, 5)})
        square.append(q);
    for (const WzGePoint2d& q : {WzGePoint2d(-0.25, -0.25), WzGePoint2d(0.25, -0.25), WzGePoint2d(0.25, 0.25),
                                 WzGePoint2d(-0.25, 0.25), WzGePoint2d(-0.25, -0.25)})
        mask.append(q);
    struct Case
    {
        const char* name;
        int version;
        int format;
        bool imageConverted;
        bool erased;
    };
    const Case cases[] = {
        {"DWG 2000", 23, 0, true, false},
        {"DXF 2007", 27, 1, true, false},
        // From 2010 on the image's own record carries its inverted flag.
        {"DWG 2018", 33, 0, false, false},
        {"DXF 2018", 33, 1, false, false},
        // R12 has neither images nor wipeouts, and no round-trip records.
        {"R12", 16, 0, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbDatabasePtr pDb = newDrawing();
        WzDbObjectId refId, filterId, imageId, wipeoutId;
        {
            WzDbBlockReferencePtr pRef;
            ASSERT_NO_FATAL_FAILURE(
                referenceToLine(pDb.get(), u"CLIPPED", WzGePoint3d(-100, -100, 0), WzGePoint3d(100, 100, 0), pRef));
            appendToModelSpace(pDb.get(), pRef.get());
            const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
            pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
            pFilter->setInverted(true);
            attachFilter(pRef.get(), pFilter.get());
            const WzDbRasterImagePtr pImage = WzDbRasterImage::createObject();
            auto* pImageRecord = static_cast<WzDbRasterImageImpl*>(WzDbObjectImpl::getImpl(pImage.get()));
            pImageRecord->m_imageSize[0] = 40.0;
            pImageRecord->m_imageSize[1] = 20.0;
            pImage->setClipBoundary(square);
            pImage->setClipInverted(true);
            appendToModelSpace(pDb.get(), pImage.get());
            const WzDbWipeoutPtr pWipeout = WzDbWipeout::createObject();
            pWipeout->setClipBoundary(mask);
            pWipeout->setClipInverted(true);
            appendToModelSpace(pDb.get(), pWipeout.get());
            refId = pRef->objectId();
            filterId = pFilter->objectId();
            imageId = pImage->objectId();
            wipeoutId = pWipeout->objectId();
        }
        const WzArray<WzGePoint2d> keyhole = drawnClip(pDb.get(), refId);
        ASSERT_EQ(keyhole.length(), 4u + 7u);

        pDb->convertToVersion(c.version, c.format, false);
        if (c.erased)
        {
            EXPECT_TRUE(imageId.isErased());
            EXPECT_TRUE(wipeoutId.isErased());
            EXPECT_TRUE(checkedCast<WzDbSpatialFilter>(filterId.openOrThrow(WzDb::kForRead).get())->isInverted());
            continue;
        }
        // As saved the filter is the plain keyhole: drawn, it clips to the
        // same region (not to a keyhole around the keyhole).
        {
            const WzDbSpatialFilterPtr pFilter =
                checkedCast<WzDbSpatialFilter>(filterId.openOrThrow(WzDb::kForRead).get());
            EXPECT_FALSE(pFilter->isInverted());
            EXPECT_EQ(pFilter->boundary().length(), keyhole.length());
            EXPECT_TRUE(hasRoundTripRecord(pFilter.get()));
        }
        EXPECT_EQ(drawnClip(pDb.get(), refId).length(), keyhole.length());
        {
            const WzDbRasterImagePtr pImage = checkedCast<WzDbRasterImage>(imageId.openOrThrow(WzDb::kForRead).get());
            EXPECT_EQ(pImage->isClipInverted(), !c.imageConverted);
            EXPECT_EQ(pImage->clipBoundary().length(), c.imageConverted ? square.length() + 7 : square.length());
            // A wipeout keeps its clip and gets no round-trip record.
            const WzDbWipeoutPtr pWipeout = checkedCast<WzDbWipeout>(wipeoutId.openOrThrow(WzDb::kForRead).get());
            EXPECT_TRUE(pWipeout->isClipInverted());
            EXPECT_EQ(pWipeout->clipBoundary().length(), mask.length());
            EXPECT_FALSE(hasRoundTripRecord(pWipeout.get()));
        }

        ASSERT_NO_FATAL_FAILURE(refile(pDb.get(), filterId, c.version, c.format));
        ASSERT_NO_FATAL_FAILURE(refile(pDb.get(), imageId, c.version, c.format));
        {
            const WzDbSpatialFilterPtr pFilter =
                checkedCast<WzDbSpatialFilter>(filterId.openOrThrow(WzDb::kForRead).get());
            EXPECT_TRUE(pFilter->isInverted());
            EXPECT_EQ(pFilter->boundary().length(), corners.length());
        }
        const WzArray<WzGePoint2d> drawn = drawnClip(pDb.get(), refId);
        ASSERT_EQ(drawn.length(), keyhole.length());
        for (std::size_t i = 0; i < drawn.length(); ++i)
            EXPECT_TRUE(drawn[i].isEqualTo(keyhole[i])) << i;
        const WzDbRasterImagePtr pImage = checkedCast<WzDbRasterImage>(imageId.openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(pImage->isClipInverted());
        ASSERT_EQ(pImage->clipBoundary().length(), square.length());
        EXPECT_TRUE(pImage->clipBoundary()[1].isEqualTo(square[1]));
    }
}

// A drawing saved without having been drawn: the save step must measure the
// reference for its keyhole as a draw does, or the file's plain boundary
// would cut away all of the block but a rim round the clip. The same
// drawing drawn first saves the same boundary.
TEST_F(RasterDrawingsTest, ASaveMeasuresTheReferenceForTheKeyholeItFilesEvenWhenNeverDrawn)
{
    WzArray<WzGePoint2d> corners;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(10, 10)}) corners.append(q);
    WzArray<WzGePoint2d> saved[2];
    for (int drawnFirst = 0; drawnFirst < 2; ++drawnFirst)
    {
        SCOPED_TRACE(drawnFirst);
        const WzDbDatabasePtr pDb = newDrawing();
        WzDbBlockReferencePtr pRef;
        ASSERT_NO_FATAL_FAILURE(
            referenceToLine(pDb.get(), u"CLIPPED", WzGePoint3d(-100, -100, 0), WzGePoint3d(100, 100, 0), pRef));
        appendToModelSpace(pDb.get(), pRef.get());
        const WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
        pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
        pFilter->setInverted(true);
        attachFilter(pRef.get(), pFilter.get());
        const WzDbObjectId refId = pRef->objectId(), filterId = pFilter->objectId();
        pRef = WzDbBlockReferencePtr();
        if (drawnFirst) drawnClip(pDb.get(), refId);
        pDb->convertToVersion(23, 0, false);
        const WzDbSpatialFilterPtr pSaved =
            checkedCast<WzDbSpatialFilter>(filterId.openOrThrow(WzDb::kForRead).get());
        ASSERT_FALSE(pSaved->isInverted());
        saved[drawnFirst] = pSaved->boundary();
        ASSERT_EQ(saved[drawnFirst].length(), 4u + 7u);
        // The rectangle is the line's box widened by 5 %.
        double low = 0.0, high = 0.0;
        for (const WzGePoint2d& q : saved[drawnFirst])
        {
            low = std::min({low, q.x, q.y});
            high = std::max({high, q.x, q.y});
        }
        EXPECT_NEAR(low, -110.0, 1e-6);
        EXPECT_NEAR(high, 110.0, 1e-6);
    }
    for (std::size_t i = 0; i < saved[0].length() && i < saved[1].length(); ++i)
        EXPECT_TRUE(saved[0][i].isEqualTo(saved[1][i])) << i;
}

// The keyhole asked for before any draw (by a caller, or by a copy filer that
// files it with the filter) is measured round the owning reference as a draw
// measures it; made round the boundary's box alone and cached, it would make
// the reference cut away all of its block but a rim round the clip.
TEST_F(RasterDrawingsTest, AKeyholeAskedForBeforeAnyDrawRunsRoundTheOwningReference)
{
    WzArray<WzGePoint2d> corners;
    for (const WzGePoint2d& q : {WzGePoint2d(0, 0), WzGePoint2d(10, 10)}) corners.append(q);
    for (int copied = 0; copied < 2; ++copied)
    {
        SCOPED_TRACE(copied);
        const WzDbDatabasePtr pDb = newDrawing();
        WzDbBlockReferencePtr pRef;
        ASSERT_NO_FATAL_FAILURE(
            referenceToLine(pDb.get(), u"CLIPPED", WzGePoint3d(-100, -100, 0), WzGePoint3d(100, 100, 0), pRef));
        appendToModelSpace(pDb.get(), pRef.get());
        WzDbSpatialFilterPtr pFilter = WzDbSpatialFilter::createObject();
        pFilter->setDefinition(corners, WzGeMatrix3d(), 1e300, 1e300, true);
        pFilter->setInverted(true);
        attachFilter(pRef.get(), pFilter.get());
        const WzDbObjectId refId = pRef->objectId(), filterId = pFilter->objectId();
        pRef = WzDbBlockReferencePtr();
        pFilter = WzDbSpatialFilterPtr();
        WzArray<WzGePoint2d> asked;
        {
            const WzDbSpatialFilterPtr pOpened =
                checkedCast<WzDbSpatialFilter>(filterId.openOrThrow(WzDb::kForWrite).get());
            if (copied)
            {
                // As an undo or a clone files it: the keyhole goes along.
                WzUInt8Array bytes;
                common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, 33, pDb.get());
                w.openWrite(bytes);
                pOpened->writeDwgFields(&w);
                w.closeWrite();
                common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, 33, pDb.get());
                r.openRead(bytes);
                ASSERT_EQ(pOpened->readDwgFields(&r), eOk);
            }
            asked = pOpened->invertedBoundary();
        }
        ASSERT_EQ(asked.length(), 4u + 7u);
        double low = 0.0, high = 0.0;
        for (const WzGePoint2d& q : asked)
        {
            low = std::min({low, q.x, q.y});
            high = std::max({high, q.x, q.y});
        }
        EXPECT_NEAR(low, -110.0, 1e-6);
        EXPECT_NEAR(high, 110.0, 1e-6);
        const WzArray<WzGePoint2d> drawn = drawnClip(pDb.get(), refId);
        ASSERT_EQ(drawn.length(), asked.length());
        for (std::size_t i = 0; i < drawn.length(); ++i)
            EXPECT_TRUE(drawn[i].isEqualTo(asked[i])) << i;
    }
}
} // namespace raster_drawings_test
