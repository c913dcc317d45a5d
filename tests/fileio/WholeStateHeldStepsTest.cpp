// The values only undo and page records keep (a polyline's constant width
// beside widths per vertex, tiny elevations and thicknesses, a solid's
// corners off its plane and a thickness the file form takes for none) come
// back through the orders a user meets: a change after a page-out undone,
// redo, and nested transactions aborted one by one.

#include "WholeStateFixture.h"

#include <vector>

#include "database/curves/WzDbPolyline.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbSolid.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace whole_state_undo
{
// Holds one polyline and one solid by id, built fresh for each test. The tests compare snapshots
// from values() taken around change(), so a field counts as restored only if values() reads it.
class WholeStateHeldStepsTest : public WholeStateTest
{
protected:
    // Both entities are appended before a test opens its undo record or transaction, so undo and
    // abort take back only what change() did. A failed assertion here keeps the test body from
    // running.
    void SetUp() override
    {
        WholeStateTest::SetUp();
        m_pDb = drawing("example_2018.dwg");
        ASSERT_TRUE(m_pDb);
        WzDbObjectPtr pModelObject = m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pModel = static_cast<WzDbBlockTableRecord*>(pModelObject.get());
        auto pPline = WzDbPolyline::createObject();
        pPline->applyDatabaseDefaults(m_pDb);
        pPline->setConstantWidth(0.25);
        pPline->addVertexAt(0, WzGePoint2d(1.0, 2.0));
        pPline->addVertexAt(1, WzGePoint2d(4.0, -1.0), 1e16, 0.75, 1.5);
        pPline->setElevation(3e-11);
        pPline->setNormal(WzGeVector3d(0.31, -0.47, 0.83).normal());
        // Only the ids are kept, since a page-out drops the object in memory and each later access
        // has to open it again.
        m_plineId = pModel->appendEntity(pPline.get());
        auto pSolid = WzDbSolid::createObject();
        pSolid->applyDatabaseDefaults(m_pDb);
        pSolid->setNormal(WzGeVector3d(0.31, -0.47, 0.83));
        // Written straight into the implementation object, so the tiny value doesn't go through a
        // setter.
        solidImpl(pSolid.get())->m_thickness = 5e-11; // as a DXF or R14 file may give it
        pSolid->setPointAt(0, WzGePoint3d(0.1, 0.7, 1.3));
        pSolid->setPointAt(1, WzGePoint3d(3.3, 0.9, -0.7));
        pSolid->setPointAt(2, WzGePoint3d(0.3, 4.1, 2.9));
        pSolid->setPointAt(3, WzGePoint3d(5.0, 5.0, 5.0));
        m_solidId = pModel->appendEntity(pSolid.get());
    }
    static WzDbSolidImpl* solidImpl(const WzDbSolid* p)
    {
        return static_cast<WzDbSolidImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // Returns 20 doubles: seven of the polyline, the solid's thickness and its four corners. The
    // tests compare them exactly, so an elevation of 3e-11 that came back as 0 would fail. Opening
    // a paged-out object loads it again, so this also reads back the page.
    std::vector<double> values()
    {
        std::vector<double> v;
        {
            WzDbObjectPtr p = m_plineId.openOrThrow(WzDb::kForRead);
            const auto* pPline = static_cast<const WzDbPolyline*>(p.get());
            const WzGeVector3d n = pPline->normal();
            v.insert(v.end(), {pPline->constantWidth(), pPline->elevation(), n.x, n.y, n.z,
                               double(pPline->numVerts()), pPline->getBulgeAt(1)});
        }
        WzDbObjectPtr p = m_solidId.openOrThrow(WzDb::kForRead);
        const auto* pSolid = static_cast<const WzDbSolid*>(p.get());
        v.push_back(solidImpl(pSolid)->m_thickness);
        for (std::uint16_t i = 0; i < 4; ++i)
        {
            const WzGePoint3d c = pSolid->getPointAt(i);
            v.insert(v.end(), {c.x, c.y, c.z});
        }
        return v;
    }
    // Each call inserts a vertex at the front, so the count grows by one and index 1, whose bulge
    // values() reads, becomes the former first vertex.
    void change(double by)
    {
        WzDbObjectPtr p = m_plineId.openOrThrow(WzDb::kForWrite);
        auto* pPline = static_cast<WzDbPolyline*>(p.get());
        pPline->setElevation(by);
        pPline->setConstantWidth(by);
        pPline->addVertexAt(0, WzGePoint2d(by, by));
        WzDbObjectPtr pS = m_solidId.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbSolid*>(pS.get())->setPointAt(3, WzGePoint3d(-by, 2.0, 0.0));
        // A plain field assignment records nothing for undo by itself, so it comes after
        // setPointAt on the same open object.
        solidImpl(static_cast<WzDbSolid*>(pS.get()))->m_thickness = by;
    }
    WzDbDatabase* m_pDb = nullptr;
    WzDbObjectId m_plineId, m_solidId;
};

TEST_F(WholeStateHeldStepsTest, AChangeAfterAPageOutIsUndoneAndRedone)
{
    // Taken before paging, so the comparisons after undo cover the page round trip as well.
    const std::vector<double> before = values();
    WzStaticRxObject<MemoryPageController> controller(m_pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(m_plineId);
    pPager->pageOut(m_solidId);
    // Two stored pages show that neither object was kept back in memory.
    ASSERT_EQ(controller.m_pages.size(), 2u);

    m_pDb->startUndoRecord();
    change(2.0);
    const std::vector<double> changed = values();
    ASSERT_NE(changed, before);
    EXPECT_EQ(unrestored([&] { m_pDb->undo(); }).first, eOk);
    EXPECT_EQ(values(), before);
    EXPECT_EQ(unrestored([&] { m_pDb->redo(); }).first, eOk);
    EXPECT_EQ(values(), changed);
    // A second undo shows that redo left a record which can itself be undone.
    EXPECT_EQ(unrestored([&] { m_pDb->undo(); }).first, eOk);
    EXPECT_EQ(values(), before);
}

TEST_F(WholeStateHeldStepsTest, NestedTransactionsAbortOneByOne)
{
    const std::vector<double> before = values();
    m_pDb->startTransaction();
    change(2.0);
    const std::vector<double> outer = values();
    m_pDb->startTransaction();
    // The polyline goes from 2 vertices to 3 and then 4; the inner abort must stop at 3 with
    // elevation 2.0, and the outer one return to 2 with 3e-11.
    change(3.0);
    ASSERT_NE(values(), outer);
    EXPECT_EQ(unrestored([&] { m_pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(values(), outer);
    EXPECT_EQ(unrestored([&] { m_pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    EXPECT_EQ(values(), before);
}
} // namespace whole_state_undo
