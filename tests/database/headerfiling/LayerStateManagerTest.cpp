// The layer state manager of a database and the layer-states dictionary it
// finds or makes under the layer table.

#include "HeaderFilingFixture.h"

#include "database/headerfiling/WzDbLayerStateManager.h"

namespace layer_state_manager_test
{
class LayerStateManagerTest : public HeaderFilingFixture
{
protected:
    WzDbObjectId layerTableExtension()
    {
        const WzDbObjectPtr p = m_pDb->layerTableId().openOrThrow(WzDb::kForRead);
        return p->extensionDictionaryId();
    }
};

TEST_F(LayerStateManagerTest, EveryDatabaseHasOne)
{
    WzDbLayerStateManager* pManager = m_pDb->layerStateManager();
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->database(), m_pDb.get());
    EXPECT_TRUE(pManager->boundLayerStates().empty());
    EXPECT_EQ(m_pDb->layerStateManager(), pManager);
    // Another database has its own.
    WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
    auto* pOther = static_cast<WzDbDatabase*>(p.get());
    EXPECT_NE(pOther->layerStateManager(), pManager);
    EXPECT_EQ(pOther->layerStateManager()->database(), pOther);
}

TEST_F(LayerStateManagerTest, FindsOrMakesTheDictionary)
{
    // No extension dictionary: nothing without create.
    ASSERT_TRUE(layerTableExtension().isNull());
    EXPECT_TRUE(WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), false).isNull());
    EXPECT_TRUE(layerTableExtension().isNull());

    const WzDbObjectId made = WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), true);
    ASSERT_FALSE(made.isNull());
    const WzDbObjectId extId = layerTableExtension();
    ASSERT_FALSE(extId.isNull());
    {
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pExt->getAt(WzString(u"ACAD_LAYERSTATES")), made);
        EXPECT_EQ(checkedCast<WzDbDictionary>(made.openOrThrow(WzDb::kForRead).get())->numEntries(), 0u);
    }
    // Found again, with or without create.
    EXPECT_EQ(WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), false), made);
    EXPECT_EQ(WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), true), made);

    // An extension dictionary without the entry: null, then a new one.
    {
        const WzDbDictionaryPtr pExt = checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForWrite).get());
        pExt->removeByKey(WzString(u"ACAD_LAYERSTATES"));
    }
    EXPECT_TRUE(WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), false).isNull());
    const WzDbObjectId second = WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), true);
    EXPECT_FALSE(second.isNull());
    EXPECT_NE(second, made);

    // An erased entry is replaced under the same key.
    {
        const WzDbObjectPtr p = second.openOrThrow(WzDb::kForWrite);
        p->erase(true);
    }
    const WzDbObjectId third = WzDbLayerStateManager::layerStatesDictionaryId(m_pDb.get(), true);
    EXPECT_FALSE(third.isNull());
    EXPECT_NE(third, second);
    EXPECT_FALSE(third.isErased());
}

} // namespace layer_state_manager_test
