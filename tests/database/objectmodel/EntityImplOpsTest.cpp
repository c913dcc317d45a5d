/*
 * Checks what an entity implementation answers when a property was never set on it, and how it
 * keeps its own data. Linetype and material come from the database the entity points to, so the
 * tests set m_pDatabase by hand and compare with an entity that has none. Default materials are
 * made on demand through a hook that is shared by all databases. The last two tests need no
 * database: they cover the graphics buffer, the entity links and the effect of a matrix on normal
 * and thickness.
 */
#include "database/ObjectModelFixture.h"

#include <cmath>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace entity_impl_ops_test
{
using EntityImplOps = ObjectModelTest;

TEST_F(EntityImplOps, LinetypeDefaultsToByLayerOfItsDatabase)
{
    WzDbEntityImpl loose;
    EXPECT_TRUE(loose.linetypeId().isNull());

    WzDbDatabaseImpl* pDbImpl = WzDbDatabaseImpl::getImpl(m_pDb.get());
    const WzDbObjectId byLayer = addClosed();
    pDbImpl->m_linetypeByLayerId = byLayer;

    WzDbEntityImpl entity;
    entity.m_pDatabase = m_pDb.get();
    EXPECT_EQ(entity.linetypeId(), byLayer);
    // Kept once reported, even when the database's default changes.
    pDbImpl->m_linetypeByLayerId = addClosed();
    EXPECT_EQ(entity.linetypeId(), byLayer);

    // Setting an id gives a loose entity its database.
    const WzDbObjectId dashed = addClosed();
    loose.setLinetypeId(dashed);
    EXPECT_EQ(loose.linetypeId(), dashed);
    EXPECT_EQ(loose.m_pDatabase, m_pDb.get());
}

int g_made = 0;
// Fills an id only where it reads as erased, so a further run would keep the materials already
// there. g_made counts the runs.
void makeMaterials(WzDbDatabase* pDb)
{
    ++g_made;
    WzDbDatabaseImpl* pImpl = WzDbDatabaseImpl::getImpl(pDb);
    for (WzDbObjectId* pId : {&pImpl->m_materialByLayerId, &pImpl->m_materialByBlockId, &pImpl->m_materialGlobalId})
    {
        if (pId->isErased())
        {
            TestObjectPtr p(new TestObject(), kWzAttach);
            *pId = pDb->addObject(p.get());
        }
    }
}

TEST_F(EntityImplOps, MaterialFollowsTheMaterialMode)
{
    WzDbDatabase::setDefaultMaterialsHook(&makeMaterials);
    WzDbEntityImpl none;
    none.m_pDatabase = m_pDb.get();
    none.setMaterialMode(WzDbEntityImpl::kMaterialNone);
    EXPECT_TRUE(none.materialId().isNull());
    // Mode none is answered without asking for default materials, so the hook has not run yet.
    EXPECT_EQ(g_made, 0);

    WzDbEntityImpl byBlock;
    byBlock.m_pDatabase = m_pDb.get();
    byBlock.setMaterialMode(WzDbEntityImpl::kMaterialByBlock);
    EXPECT_EQ(byBlock.materialMode(), WzDbEntityImpl::kMaterialByBlock);
    EXPECT_EQ(byBlock.materialId(), m_pDb->byBlockMaterialId());
    // Two lookups were made above, one through the entity and one through the database, yet the
    // hook ran once.
    EXPECT_EQ(g_made, 1);

    WzDbEntityImpl loose;
    EXPECT_TRUE(loose.materialId().isNull());
    // The hook is static and would otherwise stay in place for later tests.
    WzDbDatabase::setDefaultMaterialsHook(nullptr);
}

TEST(EntityImplData, GraphicsDataAndLinks)
{
    WzDbEntityImpl entity;
    EXPECT_EQ(entity.setGraphicsDataSize(0), nullptr);
    std::uint8_t* pData = entity.setGraphicsDataSize(100);
    ASSERT_NE(pData, nullptr);
    pData[99] = 0x5A;
    std::uint32_t size = 0;
    const std::uint8_t* pRead = entity.graphicsData(size);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(pRead[99], 0x5A);

    EXPECT_TRUE(entity.hasNoEntityLinks());
    // The pair holds two default ids; having a shared pair at all is what counts as having links.
    entity.shareEntityLinks(std::make_shared<std::pair<WzDbObjectId, WzDbObjectId>>());
    EXPECT_FALSE(entity.hasNoEntityLinks());
    EXPECT_EQ(entity.contextDataSet(), nullptr);
}

TEST(EntityImplData, NormalAndThicknessUnderTransforms)
{
    WzDb2dEntityImpl point;
    point.m_thickness = 2.0;
    WzGeMatrix3d scale;
    scale.setToScaling(3.0);
    // The normal (0, 0, 1) becomes (0, 0, 3). Its length 3 goes into the thickness, 2 * 3 = 6, and
    // the normal is brought back to unit length.
    point.transformNormal(scale);
    EXPECT_DOUBLE_EQ(point.m_thickness, 6.0);
    EXPECT_DOUBLE_EQ(point.m_normal.z, 1.0);
    EXPECT_DOUBLE_EQ(point.m_normal.x, 0.0);

    // A matrix that collapses the normal keeps it and scales the thickness by
    // the tiny length.
    WzGeMatrix3d flatten;
    flatten.entry[2][2] = 0.0;
    point.transformNormal(flatten);
    EXPECT_DOUBLE_EQ(point.m_thickness, 0.0);
    EXPECT_DOUBLE_EQ(point.m_normal.z, 1.0);
}
} // namespace entity_impl_ops_test
