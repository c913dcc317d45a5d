#pragma once
// The engine with the database module and host services that keep every
// warning, a new drawing made through them, and reads of real drawings the
// way the converter reads them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

class WarningRecordingServices : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, const WzString& text) override { warnings.push_back(wztest::narrow(text)); }
    std::vector<std::string> warnings;
};

class HeaderFilingFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        m_pDb = nullptr;
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    WzDbDatabasePtr read(const std::string& relative)
    {
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + relative;
        WzRxObjectPtr p = m_services.readFile(WzString(reinterpret_cast<const char16_t*>(
            std::u16string(path.begin(), path.end()).c_str())));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }

    // The message text a warning of that number shows.
    std::string messageText(std::uint32_t code) { return wztest::narrow(m_services.formatMessage(code)); }
    int warningCount(std::uint32_t code)
    {
        const std::string text = messageText(code);
        int n = 0;
        for (const std::string& w : m_services.warnings) n += w == text;
        return n;
    }

    WzDbDictionaryPtr namedObjects(WzDbDatabase* pDb, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(mode).get());
    }
    // The dictionary under a key of the named-objects dictionary, made when missing.
    WzDbDictionaryPtr namedDictionary(const char16_t* key)
    {
        const WzDbDictionaryPtr pNamed = namedObjects(m_pDb.get(), WzDb::kForWrite);
        if (WzDbObjectPtr p = pNamed->openAt(WzString(key), WzDb::kForWrite)) return checkedCast<WzDbDictionary>(p.get());
        WzDbDictionaryPtr pNew = WzDbDictionary::createObject();
        pNamed->setAt(WzString(key), pNew.get());
        return pNew;
    }
    // An xrecord holding the chain under a key of a dictionary.
    WzDbObjectId putXrecord(WzDbDictionary* pDict, const char16_t* key, const WzResBuf* pChain)
    {
        WzDbXrecordPtr pXrecord = WzDbXrecord::createObject();
        const WzDbObjectId id = pDict->setAt(WzString(key), pXrecord.get());
        EXPECT_EQ(pXrecord->setDataChain(pChain), 0);
        return id;
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<WarningRecordingServices> m_services;
    WzHostAppHooks m_savedHooks;
    WzDbDatabasePtr m_pDb;
};

// Builds a chain from buffers in order.
inline WzResBufPtr resBufChain(std::initializer_list<WzResBufPtr> buffers)
{
    WzResBufPtr pFirst, pLast;
    for (const WzResBufPtr& p : buffers)
    {
        if (!pFirst) pFirst = p;
        else pLast->setNextBuffer(p.get());
        pLast = p;
    }
    return pFirst;
}
