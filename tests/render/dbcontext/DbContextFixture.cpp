#include "tests/render/dbcontext/DbContextFixture.h"

#include "database/registry/WzDwgModule.h"
#include "render/dbcontext/WzDbRootModule.h"

void DbContextEngineTest::SetUp()
{
    m_savedHooks = hostAppHooks();
    WzHostAppHooks hooks = m_savedHooks;
    wzDbSetHostAppHooks(hooks);
    wzRenderSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    engineInitialize(&m_system);
    m_services.setMeterQuiet(true);
}

void DbContextEngineTest::TearDown()
{
    engineUninitialize();
    setHostAppHooks(m_savedHooks);
}

WzDbDatabasePtr DbContextEngineTest::newDatabase()
{
    const WzRxObjectPtr p = m_services.createDatabase(true, 0);
    WzDbDatabasePtr db(dynamic_cast<WzDbDatabase*>(p.get()));
    if (db) db->createDefaultObjects(0);
    return db;
}

WzDbDatabasePtr DbContextEngineTest::readDrawing(const std::string& relativePath)
{
    const std::string path = std::string(WZ_TESTDATA) + "/" + relativePath;
    const std::u16string wide(path.begin(), path.end());
    const WzRxObjectPtr p = m_services.readFile(WzString(wide.c_str()));
    return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
}
