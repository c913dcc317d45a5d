// The long transaction manager of the database module: its reactor list and
// the classes whose entities may not be checked out. The loader's fixture
// starts the engine, whose database module registers the manager.

#include "DwgLoadFixture.h"

#include "database/curves/WzDbLine.h"
#include "database/entities/WzDbEntity.h"
#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/longtransactions/WzApLongTransactionReactor.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
class CountingReactor : public WzApLongTransactionReactor
{
};

class LongTransactionManagerTest : public DwgLoadFixture
{
};

// The manager under its registry name is the module's, and a new one starts
// with the proxy classes filtered.
TEST_F(LongTransactionManagerTest, FiltersAndReactorsKeepOneEntryEach)
{
    const WzSmartPtr<WzApLongTransactionManager> pRegistered = longTransactionManager();
    ASSERT_TRUE(pRegistered);
    const WzSmartPtr<WzApLongTransactionManager> p = newLongTransactionManager();
    EXPECT_TRUE(p->isFiltered(WzDbProxyEntity::desc()));
    EXPECT_TRUE(p->isFiltered(WzDbProxyObject::desc()));
    EXPECT_FALSE(p->isFiltered(nullptr));

    struct Case
    {
        WzRxClass* pClass;
        WzResult expected;
        bool filteredAfter;
    };
    for (const Case& c : {Case{nullptr, eNullObjectPointer, false}, Case{WzDbEntity::desc(), eWrongObjectType, false},
                          Case{WzDbObject::desc(), eWrongObjectType, false}, Case{WzDbLine::desc(), eOk, true},
                          Case{WzDbLine::desc(), eOk, true}, Case{WzDbProxyEntity::desc(), eOk, true}})
    {
        EXPECT_EQ(p->addClassFilter(c.pClass), c.expected);
        if (c.pClass)
        {
            EXPECT_EQ(p->isFiltered(c.pClass), c.filteredAfter);
        }
    }
    // Filters name classes, not the classes derived from them.
    EXPECT_FALSE(p->isFiltered(WzDbCurve::desc()));

    auto* pImpl = static_cast<WzApLongTransactionManagerImpl*>(p.get());
    WzStaticRxObject<CountingReactor> a, b;
    p->addReactor(&a);
    p->addReactor(&b);
    p->addReactor(&a);
    p->addReactor(nullptr);
    ASSERT_EQ(pImpl->reactors().size(), 2u);
    EXPECT_EQ(pImpl->reactors()[0], &a);
    p->removeReactor(&b);
    p->removeReactor(&b);
    ASSERT_EQ(pImpl->reactors().size(), 1u);
    EXPECT_EQ(pImpl->reactors()[0], &a);
    p->removeReactor(&a);
    EXPECT_TRUE(pImpl->reactors().empty());
}
} // namespace
