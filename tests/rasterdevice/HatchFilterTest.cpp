// The draw filter's hatch rule over a real database: a filled hatch in the
// model layout is filled through the render surface, the same hatch on a
// paper layout is left to the simplifier, and a hatch in a block without a
// layout counts as a database error (filled).

#include "RasterFixture.h"
#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/rasterdevice/HvGiGDIGeometryPDF.h"
#include "graphics/simplifier/SimplifierFixture.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxClass.h"

using namespace rastertest;

namespace
{
class HatchContext : public simplifier_test::FakeConveyorContext
{
public:
    const WzGiDrawable* currentDrawable() const override { return pDrawable; }
    const WzGiDrawable* pDrawable = nullptr;
};

class HatchFilterTest : public RasterTest
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        RasterTest::SetUp();
        geo.setRenderContext(&surface);
        geo.setDrawContext(&ctx);
        geo.attachDc(0);
        ctx.traitsObject.fill = 1;
        WzRxObjectPtr p = m_services.createDatabase(true, 0);
        db = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        ASSERT_TRUE(db);
    }
    void TearDown() override
    {
        ctx.pDrawable = nullptr;
        geo.releaseGdiObjects();
        RasterTest::TearDown();
        db = nullptr;
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    // A layout object added to the database.
    WzDbObjectId addLayout()
    {
        WzRxObjectPtr p = createObjectOfClass(WzString(u"AcDbLayout"));
        auto* pObject = dynamic_cast<WzDbObject*>(p.get());
        EXPECT_NE(pObject, nullptr);
        return pObject ? db->addObject(pObject) : WzDbObjectId();
    }
    // A new hatch in a new block of the name; the block gets the layout id
    // when given.
    WzDbObjectId addHatch(const char16_t* blockName, const WzDbObjectId& layoutId)
    {
        WzDbBlockTableRecordPtr pBlock = WzDbBlockTableRecord::createObject();
        pBlock->setFullName(WzString(blockName));
        db->addObject(pBlock.get());
        if (!layoutId.isNull())
            pBlock->setLayoutId(layoutId);
        WzRxObjectPtr p = createObjectOfClass(WzString(u"AcDbHatch"));
        auto* pEntity = dynamic_cast<WzDbEntity*>(p.get());
        EXPECT_NE(pEntity, nullptr);
        return pEntity ? pBlock->appendEntity(pEntity) : WzDbObjectId();
    }
    int filterOf(const WzDbObjectId& hatchId)
    {
        WzDbObjectPtr pHatch = hatchId.open(WzDb::kForRead);
        ctx.pDrawable = pHatch.get();
        const int answer = geo.filterByClassName(true);
        ctx.pDrawable = nullptr;
        return answer;
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    WzDbDatabasePtr db;
    HatchContext ctx;
    HvGiGDIGeometryPDF geo;
};

TEST_F(HatchFilterTest, ModelHatchesAreFilledAndPaperHatchesGoToTheSimplifier)
{
    const WzDbObjectId model = addHatch(u"*Model_Space", addLayout());
    const WzDbObjectId paper = addHatch(u"*Paper_Space", addLayout());
    ASSERT_FALSE(model.isNull());
    ASSERT_FALSE(paper.isNull());
    geo.attachDc(0);  // the database module's classes are registered now
    EXPECT_EQ(filterOf(model), 0);
    EXPECT_EQ(filterOf(paper), 1);
    // Not filled: the simplifier, wherever it is.
    ctx.traitsObject.fill = 2;
    EXPECT_EQ(filterOf(model), 1);
}

TEST_F(HatchFilterTest, AHatchInABlockWithoutALayoutIsFilled)
{
    // Blocks without a layout id: opening the layout fails.
    const WzDbObjectId hatch = addHatch(u"*Model_Space", WzDbObjectId());
    const WzDbObjectId inBlock = addHatch(u"DETAIL", WzDbObjectId());
    geo.attachDc(0);
    EXPECT_EQ(filterOf(hatch), 0);
    EXPECT_EQ(filterOf(inBlock), 0);
}
}  // namespace
