#pragma once
// The engine started with the database module and host services, so that
// drawings are read the way the converter reads them: through the host
// services' read, which creates the database and runs the loader.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzSharedDrawings.h"
#include "support/WzSuiteGroups.h"
#include "support/WzTestSupport.h"

class DwgLoadFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { wztest::keepSharedDrawingsDuringSuite(); }
    void SetUp() override
    {
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(wztest::lastingSystemServices());
        m_services.setMeterQuiet(true);
    }
    void TearDown() override
    {
        wztest::checkSharedDrawingsUnchanged();
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    // Reads a drawing through the host services.
    WzDbDatabasePtr read(const std::string& path)
    {
        WzRxObjectPtr p = m_services.readFile(WzString(reinterpret_cast<const char16_t*>(
            std::u16string(path.begin(), path.end()).c_str())));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }

    // The drawing as read() gives it with the services' default settings,
    // read once for the tests of a suite that only read it (see
    // WzSharedDrawings.h): a test that changes it fails.
    static WzDbDatabasePtr sharedRead(const std::string& path) { return wztest::sharedDrawing(path); }

    static std::string testdata() { return std::string(WZ_TESTDATA); }
    // The objects of a drawing by handle (every handle below the seed) that
    // keep(object) accepts.
    template <class Keep>
    static std::map<std::uint64_t, WzDbObjectPtr> objectsByHandle(WzDbDatabase* pDb, Keep&& keep)
    {
        std::map<std::uint64_t, WzDbObjectPtr> out;
        const std::uint64_t seed = std::uint64_t(pDb->handleSeed());
        for (std::uint64_t h = 1; h < seed && h < 2000000; ++h)
        {
            const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
            if (id.isNull()) continue;
            WzDbObjectPtr p;
            if (id.openObject(p, WzDb::kForRead, false) != eOk) continue;
            if (keep(p.get())) out[h] = p;
        }
        return out;
    }

    // A new drawing with its default objects, made through the host services.
    WzDbDatabasePtr newDrawing()
    {
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(p.get()));
        pDb->createDefaultObjects(0);
        return pDb;
    }

    // The entities of model space in order.
    static std::vector<WzDbObjectPtr> modelEntities(WzDbDatabase* pDb)
    {
        std::vector<WzDbObjectPtr> out;
        WzDbObjectPtr pObject = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            out.push_back(it->objectId().open(WzDb::kForRead));
        return out;
    }

    // Every DWG of releases 13 to 2018 in the test data, sorted.
    static std::vector<std::string> allDrawings()
    {
        std::vector<std::string> out;
        namespace fs = std::filesystem;
        const fs::path root = fs::path(testdata()) / "drawings";
        for (const char* dir : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018"})
        {
            if (!fs::exists(root / dir)) continue;
            for (const auto& e : fs::directory_iterator(root / dir))
                if (e.path().extension() == ".dwg") out.push_back(e.path().string());
        }
        for (const auto& e : fs::directory_iterator(root))
            if (e.path().extension() == ".dwg") out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
};

WZTEST_SUITE_SHARES_DRAWINGS(DwgLoadFixture);
