/*
 * Registers the runtime classes that object-model tests share once per suite, unregisters them in
 * reverse order, and gives each test a fresh database to which addClosed adds objects.
 */
#include "ObjectModelFixture.h"

WZ_RX_DEFINE_MEMBERS(TestObject, WzDbObject)

int TestObject::s_alive = 0;

void TestObject::onModify(const WzDbObject* pObject)
{
    m_modifiedBy.push_back(pObject);
}

void ObjectModelTest::SetUpTestSuite()
{
    WzDbObject::rxInit();
    TestObject::rxInit();
    WzDbDatabase::rxInit();
    WzDbObjectReactor::rxInit();
    WzDbDatabaseReactor::rxInit();
    WzDbObjectOverrule::rxInit();
    WzDbPropertiesOverrule::rxInit();
}

void ObjectModelTest::TearDownTestSuite()
{
    WzDbPropertiesOverrule::rxUninit();
    WzDbObjectOverrule::rxUninit();
    WzDbDatabaseReactor::rxUninit();
    WzDbObjectReactor::rxUninit();
    WzDbDatabase::rxUninit();
    TestObject::rxUninit();
    WzDbObject::rxUninit();
}

void ObjectModelTest::SetUp()
{
    m_pDb = WzDbDatabase::createObject();
}

WzDbObjectId ObjectModelTest::addClosed(WzDbObjectId ownerId)
{
    // The pointer takes over the new object and lets go on return, leaving the caller just an id
    // to open.
    TestObjectPtr p(new TestObject(), kWzAttach);
    return m_pDb->addObject(p.get(), ownerId);
}
