/*
 * Brings the engine up and down around each test and supplies databases, line types and DXF groups
 * to work on. SetUp passes a copy of the current hooks through both libraries and installs it
 * before the engine starts; TearDown stops the engine before the saved hooks return. Databases
 * come from the host services, so they are made between the two.
 */
#include "tests/render/dbcontext/DbContextFixture.h"

#include <fstream>

#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbSymbolTable.h"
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
    // A failed cast leaves db null, and null is returned.
    if (db) db->createDefaultObjects(0);
    return db;
}

WzDbObjectId DbContextEngineTest::addLinetype(WzDbDatabase* pDb, const char16_t* name,
                                              const std::vector<double>& dashes, double patternLength)
{
    const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
    p->setName(WzString(name));
    // The count comes first, because the loop then fills the dashes by position.
    p->setDashCount(std::uint32_t(dashes.size()));
    for (std::size_t i = 0; i < dashes.size(); ++i) p->setDashLengthAt(std::uint32_t(i), dashes[i]);
    p->setPatternLength(patternLength);
    WzDbObjectPtr pTable = pDb->linetypeTableId().openOrThrow(WzDb::kForWrite);
    return checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
}

WzDbDatabasePtr DbContextEngineTest::readDrawing(const std::string& relativePath)
{
    const std::string path = std::string(WZ_TESTDATA) + "/" + relativePath;
    const std::u16string wide(path.begin(), path.end());
    const WzRxObjectPtr p = m_services.readFile(WzString(wide.c_str()));
    return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
}

std::vector<std::multimap<int, std::string>> dxfItemsOf(const std::string& relativePath, const std::string& kind)
{
    std::ifstream in(std::string(WZ_TESTDATA) + "/" + relativePath);
    std::vector<std::multimap<int, std::string>> items;
    std::string code, value;
    bool inItem = false;
    // DXF comes in pairs of lines, a group code and its value.
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // stoi skips the padding before the code and stops at a carriage return.
        const int c = std::stoi(code);
        if (c == 0)
        {
            // Group 0 ends one item and starts the next; it is not stored itself.
            inItem = value == kind;
            if (inItem) items.emplace_back();
            continue;
        }
        if (inItem) items.back().emplace(c, value);
    }
    return items;
}
