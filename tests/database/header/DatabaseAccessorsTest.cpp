/*
 * Checks how a database maps handles to object ids, which version and table ids it reports, and
 * how it makes its default materials on demand. The tests go through the public database object
 * and reach into its implementation object only to force or inspect state. The fixture's database
 * starts without object ids, so counts and next handles can be given as exact numbers. The
 * materials hook and its call counter are global state, so the test using them sets both before
 * relying on them and removes the hook at the end.
 */
#include "database/ObjectModelFixture.h"

#include "database/header/WzDbDatabaseAccessors.h"
#include "database/registry/WzDbDatabaseImpl.h"

namespace database_accessors_test
{
using DatabaseAccessors = ObjectModelTest;

// Asking for creation does not help with handle 0: it raises eInvalidInput instead of giving a
// null id. Neither call may leave an entry behind, so the count stays 0.
TEST_F(DatabaseAccessors, HandleZeroIsNeverMapped)
{
    EXPECT_TRUE(m_pDb->objectIdForHandle(WzDbHandle(0)).isNull());
    EXPECT_EQ(thrownCode([&] { m_pDb->objectIdForHandle(WzDbHandle(0), true); }), eInvalidInput);
    EXPECT_EQ(m_pDb->objectIdCount(), 0u);
}

TEST_F(DatabaseAccessors, CreatingAStubOnceAndRaisingTheSeed)
{
    const std::uint32_t before = m_pDb->objectIdCount();
    EXPECT_TRUE(m_pDb->objectIdForHandle(WzDbHandle(0x100)).isNull());
    const WzDbObjectId first = m_pDb->objectIdForHandle(WzDbHandle(0x100), true);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.ownHandle().value(), 0x100u);
    EXPECT_EQ(m_pDb->objectIdCount(), before + 1);
    // The seed moves to one past the requested handle, 0x100 to 0x101, so a later object cannot be
    // given a handle that a stub already has.
    EXPECT_EQ(m_pDb->nextHandle().value(), 0x101u);

    EXPECT_EQ(m_pDb->objectIdForHandle(WzDbHandle(0x100), true), first);
    EXPECT_EQ(m_pDb->objectIdForHandle(WzDbHandle(0x100)), first);
    EXPECT_EQ(m_pDb->objectIdCount(), before + 1);

    m_pDb->objectIdForHandle(WzDbHandle(0x200), true);
    EXPECT_EQ(m_pDb->nextHandle().value(), 0x201u);
    // 0x80 lies below the seed of 0x201, so the stub is made but the seed must not move back.
    m_pDb->objectIdForHandle(WzDbHandle(0x80), true);
    EXPECT_EQ(m_pDb->nextHandle().value(), 0x201u);

    // A stub made ahead of its object is the one the object gets.
    TestObjectPtr p(new TestObject(), kWzAttach);
    WzDbHandle h(0x80);
    // Handle 0x80 is already mapped by the stub made above, so asking for it explicitly is refused
    // with eHandleAlreadyExists.
    EXPECT_EQ(thrownCode([&] { m_pDb->addObject(p.get(), WzDbObjectId(), &h); }), eHandleAlreadyExists);
    // The next object takes the next free handle.
    const WzDbObjectId next = addClosed();
    // The refused add has used up no handle: the seed is still 0x201.
    EXPECT_EQ(next.ownHandle().value(), 0x201u);
    EXPECT_EQ(m_pDb->objectIdForHandle(WzDbHandle(0x201)), next);
}

TEST_F(DatabaseAccessors, HandlesNearTwoToThe64)
{
    const std::uint64_t top = ~std::uint64_t(0);
    const WzDbObjectId a = m_pDb->objectIdForHandle(WzDbHandle(top), true);
    const WzDbObjectId b = m_pDb->objectIdForHandle(WzDbHandle(top - 1), true);
    const WzDbObjectId c = m_pDb->objectIdForHandle(WzDbHandle(std::uint64_t(1) << 63), true);
    // The lookups run after all three inserts, so a handle cut to fewer bits or mixed up with its
    // neighbour would show here.
    EXPECT_EQ(m_pDb->objectIdForHandle(WzDbHandle(top)), a);
    EXPECT_EQ(m_pDb->objectIdForHandle(WzDbHandle(top - 1)), b);
    EXPECT_EQ(m_pDb->objectIdForHandle(WzDbHandle(std::uint64_t(1) << 63)), c);
    EXPECT_TRUE(m_pDb->objectIdForHandle(WzDbHandle(top - 2)).isNull());
}

TEST_F(DatabaseAccessors, NewDatabaseVersionAndTables)
{
    int maintenance = -1;
    EXPECT_EQ(m_pDb->sourceFileVersion(&maintenance), 33);
    EXPECT_EQ(m_pDb->sourceFileVersion(), 33);
    WzDbDatabaseImpl* pImpl = WzDbDatabaseImpl::getImpl(m_pDb.get());
    // The version fields are set directly, so no file has to be read; the same getter must then
    // give 23 and 6 instead of the new database's 33.
    pImpl->m_originalFileVersion = 23;
    pImpl->m_originalMaintenance = 6;
    EXPECT_EQ(m_pDb->sourceFileVersion(&maintenance), 23);
    EXPECT_EQ(maintenance, 6);

    const WzDbObjectId table = addClosed();
    pImpl->m_viewportTableId = table;
    EXPECT_EQ(m_pDb->viewportTableId(), table);
    EXPECT_TRUE(m_pDb->dimStyleTableId().isNull());
    EXPECT_TRUE(m_pDb->namedObjectsDictionaryId().isNull());
    // The result is the address of the member itself, so a write through it changes this database.
    EXPECT_EQ(vxTableIdMember(pImpl), &pImpl->m_vxTableId);
}

// Stands in for the materials code: makes the three materials when asked.
int g_hookCalls = 0;
void makeMaterials(WzDbDatabase* pDb)
{
    ++g_hookCalls;
    WzDbDatabaseImpl* pImpl = WzDbDatabaseImpl::getImpl(pDb);
    for (WzDbObjectId* pId : {&pImpl->m_materialByLayerId, &pImpl->m_materialByBlockId, &pImpl->m_materialGlobalId})
    {
        // A null id counts as erased too, which is why the first call fills all three ids while a
        // later one replaces just those whose object is gone.
        if (!pId->isErased())
            continue;
        TestObjectPtr p(new TestObject(), kWzAttach);
        *pId = pDb->addObject(p.get());
    }
}

TEST_F(DatabaseAccessors, DefaultMaterialsAreMadeOnDemandAndRemadeWhenErased)
{
    WzDbDatabase::setDefaultMaterialsHook(nullptr);
    EXPECT_TRUE(m_pDb->byLayerMaterialId().isNull());

    WzDbDatabase::setDefaultMaterialsHook(&makeMaterials);
    g_hookCalls = 0;
    const WzDbObjectId byLayer = m_pDb->byLayerMaterialId();
    ASSERT_FALSE(byLayer.isNull());
    EXPECT_FALSE(m_pDb->byBlockMaterialId().isNull());
    EXPECT_FALSE(m_pDb->globalMaterialId().isNull());
    EXPECT_EQ(m_pDb->byLayerMaterialId(), byLayer);
    // The first getter ran the hook, which filled all three ids, so the getters after it found
    // theirs and did not call it again.
    EXPECT_EQ(g_hookCalls, 1);

    {
        // The inner scope gives up the write-open pointer before the next getter looks at the id.
        WzDbObjectPtr p = byLayer.open(WzDb::kForWrite);
        ASSERT_EQ(p->erase(), eOk);
    }
    const WzDbObjectId again = m_pDb->byLayerMaterialId();
    EXPECT_FALSE(again.isNull());
    EXPECT_NE(again, byLayer);
    EXPECT_EQ(g_hookCalls, 2);
    // The hook is static and would otherwise stay set for tests that run later in the same
    // process.
    WzDbDatabase::setDefaultMaterialsHook(nullptr);
}
} // namespace database_accessors_test
