/*
 * Starts a fresh engine for each test and turns the path of a drawing into an open database. SetUp
 * sets the host hooks before it starts the engine, and TearDown stops the engine before it puts
 * the saved hooks back. The context stands apart: a test points it at the database it has read, so
 * that ids met while drawing open from there.
 */
#pragma once
// A running engine that reads real drawings, and a drawing context that
// opens the drawables of one database, for suites that draw them.

#include <string>

#include "VectorizerFixture.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

// Drawables open by id in the database.
class DrawingsDatabaseContext : public DummyContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override
    {
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        // An object that is not a drawable fails the cast and gives a null pointer.
        return WzGiDrawablePtr(dynamic_cast<WzGiDrawable*>(p.get()));
    }
    WzDbDatabase* pDb = nullptr;
};

class DrawingsTestBase : public GiRuntimeTest
{
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
    }
    void TearDown() override
    {
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }
    WzDbDatabasePtr read(const std::string& path)
    {
        // Each char of the path becomes one UTF-16 unit, which keeps ASCII paths as they are. The
        // temporary string lives until the call ends.
        WzRxObjectPtr p = m_services.readFile(
            WzString(reinterpret_cast<const char16_t*>(std::u16string(path.begin(), path.end()).c_str())));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
};
