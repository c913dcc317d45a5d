/*
 * Starts the engine for each test with a recording device module whose calls go to the fixture's
 * own log, and gives the tests contexts, devices and viewport records to work with. Set-up goes
 * from the engine to the log to the module, and tear-down runs the other way. The drawing variant
 * adds a database and a context bound to it, released before the engine stops.
 */
#include "tests/render/layout/LayoutFixture.h"

#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace layouttest
{
void LayoutHelperTest::SetUp()
{
    DbContextEngineTest::SetUp();
    gstest::GsRecordingModule::s_pLog = &m_log;
    m_pModule = gstest::loadRecordingModule();
    ASSERT_NE(m_pModule, nullptr);
}

void LayoutHelperTest::TearDown()
{
    m_pModule = nullptr;
    gstest::unloadRecordingModule();
    // The static pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed and its log with it.
    gstest::GsRecordingModule::s_pLog = nullptr;
    DbContextEngineTest::TearDown();
}

WzGiContextForDbDatabasePtr LayoutHelperTest::newContext(WzDbDatabase* pDb)
{
    WzGiContextForDbDatabasePtr p = WzRxObjectImpl<WzGiContextForDbDatabase>::createObject();
    p->setDatabase(pDb, true);
    return p;
}

WzGsDevicePtr LayoutHelperTest::newDevice(WzGiContext* pContext)
{
    WzGsDevicePtr p = m_pModule->createDevice();
    if (p) p->setUserGiContext(pContext);
    return p;
}

WzDbObjectId LayoutHelperTest::addViewportRecord(WzDbDatabase* pDb, const char16_t* name, double cx, double cy,
                                                 double height)
{
    WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbViewportTableRecord)->createObject();
    WzSmartPtr<WzDbViewportTableRecord> p = checkedCast<WzDbViewportTableRecord>(pNew.get());
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
    p->setCenterPoint(WzGePoint2d(cx, cy));
    p->setHeight(height);
    // The width follows from the height: a height of 10 gives a width of 15.
    p->setWidth(height * 1.5);
    WzDbObjectPtr pTable = pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
    return checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
}

std::vector<WzDbObjectId> LayoutHelperTest::activeRecords(WzDbDatabase* pDb)
{
    std::vector<WzDbObjectId> out;
    const WzDbObjectPtr pTable = pDb->viewportTableId().openOrThrow(WzDb::kForRead);
    for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(true, true);
         !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr p = it->getRecordId().openOrThrow(WzDb::kForRead);
        // The comparison ignores case, so a record stored as "*Active" matches, and several
        // records of that name all enter the list.
        if (checkedCast<WzDbSymbolTableRecord>(p.get())->getName().compareNoCase(WzString(u"*ACTIVE")) == 0)
            out.push_back(it->getRecordId());
    }
    return out;
}

void LayoutDrawingTest::SetUp()
{
    LayoutHelperTest::SetUp();
    m_db = readDrawing("drawings/example_2000.dwg");
    ASSERT_TRUE(m_db);
    m_context = newContext(m_db.get());
}

void LayoutDrawingTest::TearDown()
{
    m_context = nullptr;
    m_db = nullptr;
    LayoutHelperTest::TearDown();
}

WzDbObjectId LayoutHelperTest::viewportOf(const WzGsView* pView)
{
    const auto* p = dynamic_cast<const WzGsViewImpl*>(pView);
    // A null view, or one not derived from WzGsViewImpl, fails the cast and gives a default id.
    return p ? p->storedClientInfo().viewportObject : WzDbObjectId();
}
}  // namespace layouttest
