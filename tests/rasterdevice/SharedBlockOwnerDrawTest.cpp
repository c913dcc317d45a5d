// An owner-draw object (an embedded object that draws itself onto a device
// context) inside a block inserted at two places, through the raster
// device keeping display lists, with "BlocksCache" set and clear: the object
// is handed to the device where each insert puts it, not where the first
// insert that recorded the block stood.

#include <cmath>
#include <string>

#include "DrawingFixture.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/entities/WzDbEntity.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "gi/WzGiSelfGdiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/values/WzVariant.h"

using namespace rastertest;

namespace
{
class SbodObject : public WzGiSelfGdiDrawable
{
public:
    bool draw(std::uintptr_t, const WzGsDCRect&) const override { return false; }
};

// Hands its object to the viewport geometry over the box (0, 0)-(2, 1) of
// the block, in eye coordinates, as an embedded object's frame does.
class SbodEntity : public WzDbEntity
{
public:
    bool subWorldDraw(WzGiWorldDraw*) override { return false; }
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        const WzGeMatrix3d toEye = pVd->viewport().modelToEyeTransform();
        pVd->geometry().ownerDrawDc(toEye.multiplyPoint(WzGePoint3d(0, 0, 0)),
                                    toEye.multiplyVector(WzGeVector3d(2, 0, 0)),
                                    toEye.multiplyVector(WzGeVector3d(0, 1, 0)), m_pObject.get());
    }
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override
    {
        extents = WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(2, 1, 0));
        return eOk;
    }
    WzSmartPtr<SbodObject> m_pObject{WzRxObjectImpl<SbodObject>::createObject()};
};

struct SbodSeen
{
    std::uint32_t requests = 0;
    WzGePoint3d last;  // device place of the last object handed on
    std::size_t blockReferences = 0;
};

class SharedBlockOwnerDrawTest : public DrawingViewTest
{
protected:
    // The block (the object and a line) inserted at each place, in order.
    WzDbDatabasePtr drawingOf(const WzGePoint3d (&places)[2])
    {
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(p.get()));
        if (!pDb) return pDb;
        pDb->createDefaultObjects(0);
        WzDbObjectPtr table = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        record->setName(WzString(u"OBJ"));
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
        WzSmartPtr<SbodEntity> object(new SbodEntity(), kWzAttach);
        record->appendEntity(object.get());
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setEndPoint(WzGePoint3d(2, 1, 0));
        record->appendEntity(line.get());
        WzDbObjectPtr space = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        for (const WzGePoint3d& at : places)
        {
            WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
            insert->setBlockTableRecord(block);
            insert->setPosition(at);
            insert->setRotation(0.1 * at.x);
            checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(insert.get());
        }
        return pDb;
    }

    static void putBool(WzGsDevice& device, const char16_t* name, bool value)
    {
        const WzRxVariantPtr v = WzRxVariant::createObject();
        v->setBool(value);
        dynamic_cast<WzRxDictionary*>(device.properties().get())->putAt(WzString(name), v.get());
    }

    // Two frames of the active layout's views, display lists kept, without
    // reduced output (owner-draw objects are handed on).
    SbodSeen show(WzDbDatabase* pDb, bool blocksCache)
    {
        SbodSeen seen;
        HvRasterBitmap bitmap;
        if (bitmap.create(kW, kH, kBlack) != 0)
        {
            ADD_FAILURE() << "no bitmap";
            return seen;
        }
        CIMGRenderSurface surface;
        surface.attachGraphics(bitmap.graphics(), kW, kH, nullptr, bitmap.bitmap());
        surface.setBackgroundIndex(0);
        [&] {
            WzGiContextForDbDatabasePtr pContext = WzRxObjectImpl<WzGiContextForDbDatabase>::createObject();
            pContext->setDatabase(pDb, true);
            pContext->enableGsModel(true);
            HvWinGDIModuleImage* pModule = hvLoadWinGDIModule();
            ASSERT_NE(pModule, nullptr);
            const WzGsDevicePtr pDevice = pModule->createDevice();
            auto* pGdi = dynamic_cast<HvGsGDIVectorizeDevicePDF*>(pDevice.get());
            ASSERT_NE(pGdi, nullptr);
            putBool(*pDevice, u"BlocksCache", blocksCache);
            putBool(*pDevice, u"DoubleBufferEnabled", false);
            const WzGsLayoutHelperPtr pHelper = buildActiveLayoutViews(pDevice.get(), pContext.get());
            ASSERT_TRUE(pHelper);
            ASSERT_GT(pHelper->numViews(), 0u);
            for (std::uint32_t i = 0; i < pHelper->numViews(); ++i)
                if (auto* pView = dynamic_cast<HvGDIVectorizeViewPDF*>(pHelper->viewAt(i)))
                {
                    pView->setRenderContext(&surface);
                    pView->setRecordsDisplayLists(true);
                }
            pHelper->onSize(WzGsDCRect{{0, 0}, {kW, kH}});
            auto* pView = dynamic_cast<WzGsViewImpl*>(pHelper->viewAt(0));
            ASSERT_NE(pView, nullptr);
            pView->setView(WzGePoint3d(25, 15, 10), WzGePoint3d(25, 15, 0), WzGeVector3d(0, 1, 0), 60, 45);
            for (int frame = 0; frame < 2; ++frame)
            {
                pView->invalidate();
                pHelper->update();
                EXPECT_EQ(pGdi->lastUpdateFailure().code, 0) << frame;
            }
            // Set, the inserts drew through reference nodes of the block.
            const WzGsBaseModel* pModel = pView->drawables().empty() ? nullptr : pView->drawables()[0].model.get();
            ASSERT_NE(pModel, nullptr);
            for (const WzGsNode* n = pModel->firstNode(WzGsNode::kBlockNode); n; n = n->nextNode())
                if (const auto* pBlock = dynamic_cast<const WzGsBlockNode*>(n))
                    seen.blockReferences += pBlock->references().size();
            seen.requests = pGdi->geometry().ownerDrawRequests();
            seen.last = pGdi->geometry().lastOwnerDrawOrigin();
            EXPECT_EQ(surface.savedClipCount(), 0u);
        }();
        hvUnloadWinGDIModule();
        surface.attachGraphics(nullptr, 0, 0);
        return seen;
    }
};

TEST_F(SharedBlockOwnerDrawTest, EachInsertHandsItsObjectOnWhereItStands)
{
    const WzGePoint3d a(10, 5, 0), b(40, 25, 0);
    const WzGePoint3d orders[2][2] = {{a, b}, {b, a}};
    WzGePoint3d lastPlace[2];
    for (int order = 0; order < 2; ++order)
    {
        SCOPED_TRACE(order);
        const WzDbDatabasePtr pDb = drawingOf(orders[order]);
        ASSERT_TRUE(pDb);
        const SbodSeen plain = show(pDb.get(), false);
        const SbodSeen shared = show(pDb.get(), true);
        // Once per insert and frame.
        EXPECT_EQ(plain.requests, 4u);
        EXPECT_EQ(shared.requests, plain.requests);
        EXPECT_EQ(plain.blockReferences, 0u);
        EXPECT_EQ(shared.blockReferences, 2u);
        EXPECT_LT(shared.last.distanceTo(plain.last), 1e-6)
            << shared.last.x << ", " << shared.last.y << " instead of " << plain.last.x << ", " << plain.last.y;
        lastPlace[order] = plain.last;
    }
    // The last object handed on is the last insert's: the place follows it
    // (the two inserts lie far apart on the device).
    EXPECT_GT(lastPlace[0].distanceTo(lastPlace[1]), 100.0);
}
}  // namespace
