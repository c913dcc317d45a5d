#pragma once
// The engine started with the database module (so the variables are
// registered by name), host services, and a drawing made through them with
// undo recording on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "database/registry/WzRxEvent.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

// Records the variable notifications of the event service.
class SysVarEventLog : public WzRxObjectImpl<WzEditorReactor>
{
public:
    void systemVariableWillChange(WzDbDatabase*, const WzString& name) override
    {
        entries.push_back("will " + wztest::narrow(name));
    }
    void systemVariableChanged(WzDbDatabase*, const WzString& name) override
    {
        entries.push_back("changed " + wztest::narrow(name));
    }
    std::vector<std::string> entries;
};

class SysVarsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_pDb = newDrawing();
        m_pImpl = m_pDb->impl();
        m_pLog = WzSmartPtr<SysVarEventLog>(new SysVarEventLog(), kWzAttach);
        rxEventService()->addReactor(m_pLog.get());
    }
    void TearDown() override
    {
        if (WzSmartPtr<WzRxEvent> pEvents = rxEventService()) pEvents->removeReactor(m_pLog.get());
        m_pLog = nullptr;
        m_pDb = nullptr;
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    WzDbDatabasePtr newDrawing()
    {
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        return WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
    }

    std::vector<std::string>& events() { return m_pLog->entries; }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    WzDbDatabasePtr m_pDb;
    WzDbDatabaseImpl* m_pImpl = nullptr;
    WzSmartPtr<SysVarEventLog> m_pLog;
};

// The text of a refusal, "" when the call succeeds, "code N" for other errors.
template <class F>
std::string sysVarRefusal(F&& fn)
{
    try
    {
        fn();
    }
    catch (const WzError& e)
    {
        if (e.code() != eInvalidInput) return "code " + std::to_string(e.code());
        return wztest::narrow(e.description());
    }
    return "";
}
