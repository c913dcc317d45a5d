// Objects made by the four wrapper and zombie class names are proxies with
// the mark of the name they were made by.

#include <gtest/gtest.h>

#include "database/ObjectModelFixture.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyWrappers.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/objects/WzRxClass.h"
#include "tests/support/WzTestSupport.h"

namespace proxy_wrapper_test
{
using wztest::thrownCode;

// The cases find their row by DXF name, so the order here carries no meaning. A row added here is
// registered and unregistered with the suite.
const WzDbClass::Id kWrapperRows[] = {WzDbClass::AcDbProxyEntityWrapper, WzDbClass::AcDbProxyObjectWrapper,
                                      WzDbClass::AcDbDxfZombieEntity, WzDbClass::AcDbDxfZombieObject};

class ProxyWrapperTest : public ObjectModelTest
{
protected:
    // Runs once for the whole suite, so the four rows are shared state: a test that takes one out
    // has to put it back. AcDbEntity goes in before the rows and comes out after them, inside the
    // base fixture's own set-up and tear-down.
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbEntity);
        for (WzDbClass::Id id : kWrapperRows) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (WzDbClass::Id id : kWrapperRows) wzDbUnregisterClass(id);
        wzDbUnregisterClass(WzDbClass::AcDbEntity);
        ObjectModelTest::TearDownTestSuite();
    }
};

TEST_F(ProxyWrapperTest, EachNameMakesAMarkedProxy)
{
    struct Case
    {
        const char16_t* dxfName;
        bool entity;
        bool wrapper;
        bool zombie;
        // Null for the zombies, whose data names no class; a wrapper's data names the wrapper
        // class itself.
        WzRxClass* named;  // the class the proxy data stands for
    };
    // Registered for this test alone, because its last checks need both classes gone again.
    wzDbRegisterClass(WzDbClass::AcDbProxyEntity);
    wzDbRegisterClass(WzDbClass::AcDbProxyObject);
    const Case cases[] = {
        {u"ACAD_PROXY_ENTITY_WRAPPER", true, true, false, WzDbProxyEntityWrapper::desc()},
        {u"ACAD_PROXY_OBJECT_WRAPPER", false, true, false, WzDbProxyObjectWrapper::desc()},
        {u"ACAD_ZOMBIE_ENTITY", true, false, true, nullptr},
        {u"ACAD_ZOMBIE_OBJECT", false, false, true, nullptr},
    };
    // A null desc() would compare equal to an unset m_pClass, and the class check in the loop
    // would then pass without proving anything.
    ASSERT_TRUE(WzDbProxyEntityWrapper::desc());
    ASSERT_TRUE(WzDbProxyObjectWrapper::desc());
    for (const Case& c : cases)
    {
        // Stays null when no row carries the name, which the assertion after the search reports.
        WzRxClass* pClass = nullptr;
        for (WzDbClass::Id id : kWrapperRows)
            if (WzString(wzDbClassDxfName(id)) == WzString(c.dxfName)) pClass = wzDbClassDesc(id);
        ASSERT_TRUE(pClass) << wztest::narrow(WzString(c.dxfName));
        const WzRxObjectPtr pMade = pClass->createObject();
        ASSERT_TRUE(pMade);
        // Points into the made object. The typed pointer p ends with its branch, so it is pMade
        // that keeps the data alive for the checks after it.
        WzDbProxyData* pData = nullptr;
        if (c.entity)
        {
            const WzDbProxyEntityPtr p = tryCast<WzDbProxyEntity>(pMade.get());
            ASSERT_TRUE(p) << wztest::narrow(WzString(c.dxfName));
            EXPECT_TRUE(p->isProxy());
            pData = &p->proxyData();
        }
        else
        {
            const WzDbProxyObjectPtr p = tryCast<WzDbProxyObject>(pMade.get());
            ASSERT_TRUE(p) << wztest::narrow(WzString(c.dxfName));
            EXPECT_TRUE(p->isProxy());
            pData = &p->proxyData();
        }
        EXPECT_EQ(pData->m_bWrapper, c.wrapper);
        EXPECT_EQ(pData->m_bZombie, c.zombie);
        EXPECT_EQ(pData->m_pClass.get(), c.named);
    }
    // The wrapper rows stay registered, so the errors expected next come from the missing proxy
    // classes: one call tries the object side, the other the entity side.
    wzDbUnregisterClass(WzDbClass::AcDbProxyObject);
    wzDbUnregisterClass(WzDbClass::AcDbProxyEntity);
    // Without the proxy classes nothing can be made: 255.
    EXPECT_EQ(thrownCode([] { WzDbProxyObjectWrapper::pseudoConstructor(); }), eNotInitializedYet);
    EXPECT_EQ(thrownCode([] { WzDbDxfZombieEntity::pseudoConstructor(); }), eNotInitializedYet);
}

TEST_F(ProxyWrapperTest, RegistrationRowsAndTheirSecondRegistration)
{
    WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbProxyObjectWrapper);
    ASSERT_TRUE(pClass);
    EXPECT_EQ(pClass->className(), WzString(u"AcDbProxyObjectWrapper"));
    EXPECT_EQ(pClass->dxfClassName(), WzString(u"ACAD_PROXY_OBJECT_WRAPPER"));
    // The suite has registered this row already, so a second registration must throw. Taking it
    // out works once; the next attempt finds no row and throws a different code.
    EXPECT_EQ(thrownCode([] { wzDbRegisterClass(WzDbClass::AcDbDxfZombieObject); }), eExtendedError);
    wzDbUnregisterClass(WzDbClass::AcDbDxfZombieObject);
    EXPECT_EQ(thrownCode([] { wzDbUnregisterClass(WzDbClass::AcDbDxfZombieObject); }), eNotInitializedYet);
    // Puts the row back for the suite's tear-down, which unregisters all four and would meet the
    // same error on a missing one.
    wzDbRegisterClass(WzDbClass::AcDbDxfZombieObject);
}
} // namespace proxy_wrapper_test
