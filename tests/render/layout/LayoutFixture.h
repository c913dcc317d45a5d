#pragma once
// The engine started as the component starts it, the recording device
// module of the graphics suites, a drawing context bound to a database and
// devices carrying that context.

#include <string>
#include <vector>

#include "gs/support/GsRecordingDevice.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzGsLayoutHelper.h"
#include "tests/render/dbcontext/DbContextFixture.h"

class WzDbViewportTableRecord;

namespace layouttest
{
class LayoutHelperTest : public DbContextEngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A context bound to the database (with its reactor).
    WzGiContextForDbDatabasePtr newContext(WzDbDatabase* pDb);
    // A recording device carrying the context.
    WzGsDevicePtr newDevice(WzGiContext* pContext);
    // Adds a viewport record of that name (its view centred on the point,
    // of the given height) and answers its id.
    WzDbObjectId addViewportRecord(WzDbDatabase* pDb, const char16_t* name, double cx, double cy, double height);
    // The ids of the live viewport records named "*Active", in table order.
    static std::vector<WzDbObjectId> activeRecords(WzDbDatabase* pDb);
    // The viewport object a view presents.
    static WzDbObjectId viewportOf(const WzGsView* pView);

    gstest::GsCallLog m_log;
    gstest::GsRecordingModule* m_pModule = nullptr;
};

// The same with example_2000 read and a context bound to it.
class LayoutDrawingTest : public LayoutHelperTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    WzDbDatabasePtr m_db;
    WzGiContextForDbDatabasePtr m_context;
};

// A fixture whose recording module makes vector views (devices keeping
// display lists) for the test, put back to plain views after it.
template <class Base>
class VectorViewsTest : public Base
{
protected:
    void SetUp() override
    {
        gstest::GsRecordingModule::s_vectorViews = true;
        Base::SetUp();
    }
    void TearDown() override
    {
        Base::TearDown();
        gstest::GsRecordingModule::s_vectorViews = false;
    }
};
}  // namespace layouttest
