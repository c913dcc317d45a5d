#include "tests/support/WzSharedDrawings.h"

#include "database/registry/WzDbDatabaseReactor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzSuiteGroups.h"
#include "support/WzTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
// Notes the first change made to a shared database.
class SharedDrawingGuard : public WzDbDatabaseReactor
{
public:
    std::string m_change;

    void note(const char* what)
    {
        if (m_change.empty()) m_change = what;
    }
    void objectAdded(const WzDbDatabase*, const WzDbObject*) override { note("an object added"); }
    void objectErasedByUndo(const WzDbDatabase*, const WzDbObject*) override { note("an object erased by undo"); }
    void objectUnerasedByUndo(const WzDbDatabase*, const WzDbObject*) override
    {
        note("an object unerased by undo");
    }
    void objectOpenedForWrite(const WzDbDatabase*, const WzDbObject*) override
    {
        note("an object opened for write");
    }
    void objectChanged(const WzDbDatabase*, const WzDbObject*) override { note("an object changed"); }
    void objectEraseChanged(const WzDbDatabase*, const WzDbObject*, bool) override
    {
        note("an object erased or unerased");
    }
    void objectIdsSwapped(const WzDbDatabase*, const WzDbObject*, const WzDbObject*) override
    {
        note("two object ids swapped");
    }
    void headerVarWillChange(const WzDbDatabase*, const WzString& name) override
    {
        if (m_change.empty()) m_change = "the header variable " + wztest::narrow(name) + " set";
    }
};

// What a read of a path depends on besides the services' settings: the file
// as it is now (tests rewrite files of their temporary folders) and the hooks.
struct SharedKey
{
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written;
    WzHostAppHooks hooks;
};

struct SharedEntry
{
    SharedKey key;
    WzDbDatabasePtr pDb;
    WzSmartPtr<SharedDrawingGuard> pGuard;
};

bool sameKey(const SharedKey& a, const SharedKey& b)
{
    // The hooks are nothing but function pointers: equal bytes are equal hooks.
    return a.path == b.path && a.size == b.size && a.written == b.written &&
           std::memcmp(&a.hooks, &b.hooks, sizeof(WzHostAppHooks)) == 0;
}

SharedKey keyOf(const std::string& path)
{
    SharedKey key;
    // "a/./b" and "a/b" are one drawing.
    key.path = std::filesystem::path(path).lexically_normal().string();
    std::error_code error;
    key.size = std::filesystem::file_size(path, error);
    key.written = std::filesystem::last_write_time(path, error);
    key.hooks = hostAppHooks();
    return key;
}

// The drawings, their own host services and the engine reference they hold.
class SharedDrawings : public testing::EmptyTestEventListener
{
public:
    static SharedDrawings& instance()
    {
        // Handed to GoogleTest's listener list, which deletes it at exit.
        static SharedDrawings* s_pInstance = [] {
            auto* p = new SharedDrawings();
            testing::UnitTest::GetInstance()->listeners().Append(p);
            return p;
        }();
        return *s_pInstance;
    }

    WzDbDatabasePtr get(const std::string& path)
    {
        const SharedKey key = keyOf(path);
        for (const SharedEntry& e : m_entries)
            if (sameKey(e.key, key)) return e.pDb;
        if (!m_pServices)
        {
            // The engine outlives the test that started it only with services
            // that outlive the test too.
            const WzRxDynamicLinker* pLinker = rxDynamicLinker();
            if (pLinker && pLinker->systemServices().get() != wztest::lastingSystemServices())
                throw WzError(WzString(u"shared drawings need the engine started with lastingSystemServices()"));
            // Nested inside the running test's own start of the engine.
            engineInitialize(wztest::lastingSystemServices());
            m_engineHooks = key.hooks;
            m_pServices = std::make_unique<WzStaticRxObject<HvHostAppServices>>();
            m_pServices->setMeterQuiet(true);
        }
        const std::u16string wide(path.begin(), path.end());
        const WzRxObjectPtr p = m_pServices->readFile(WzString(wide.c_str()));
        if (m_readEachTime) return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        SharedEntry e{key, WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get())),
                      WzRxObjectImpl<SharedDrawingGuard>::createObject()};
        if (!e.pDb) return e.pDb;
        e.pDb->addReactor(e.pGuard.get());
        m_entries.push_back(e);
        return e.pDb;
    }

    void checkUnchanged()
    {
        for (auto it = m_entries.begin(); it != m_entries.end();)
        {
            if (it->pGuard->m_change.empty())
            {
                ++it;
                continue;
            }
            ADD_FAILURE() << "the test changed the shared drawing " << it->key.path << " (" << it->pGuard->m_change
                          << "); a test that changes a drawing reads its own";
            it->pDb->removeReactor(it->pGuard.get());
            it = m_entries.erase(it);
        }
    }

    void keepDuringSuite() { m_keep = true; }

    // Another suite may set the engine up its own way (its SetUpTestSuite
    // runs before its first test): nothing is kept from one suite to the
    // next, unless both are named as sharing drawings (WzSuiteGroups.h).
    void OnTestSuiteStart(const testing::TestSuite& suite) override
    {
        const bool sharing = wztest::isDrawingSharingSuite(suite.name());
        const bool carryOn = sharing && m_sharingSuiteRan;
        m_sharingSuiteRan = sharing;
        m_keep = false;
        if (!carryOn) release();
    }
    void OnTestStart(const testing::TestInfo&) override
    {
        if (!m_keep) release();
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { release(); }

private:
    // Databases first, then the engine as the hooks of its start know it,
    // then the services the databases were read with.
    void release()
    {
        if (!m_pServices) return;
        for (SharedEntry& e : m_entries)
            e.pDb->removeReactor(e.pGuard.get());
        m_entries.clear();
        const WzHostAppHooks current = hostAppHooks();
        setHostAppHooks(m_engineHooks);
        engineUninitialize();
        setHostAppHooks(current);
        m_pServices.reset();
    }

    std::vector<SharedEntry> m_entries;
    std::unique_ptr<WzStaticRxObject<HvHostAppServices>> m_pServices;
    WzHostAppHooks m_engineHooks;
    bool m_keep = false;
    // The suite that ran last was named as sharing drawings.
    bool m_sharingSuiteRan = false;
    // WZ_TEST_READ_EACH_TIME=1 reads every drawing anew: to tell a fault of
    // sharing from a fault of the test, and to measure what sharing saves.
    const bool m_readEachTime = std::getenv("WZ_TEST_READ_EACH_TIME") != nullptr;
};
} // namespace

namespace wztest
{
WzRxSystemServices* lastingSystemServices()
{
    // Never destroyed: an engine left started at exit may still point at it.
    static auto* s_pServices = new WzStaticRxObject<RxSystemServicesImpl>();
    return s_pServices;
}

WzDbDatabasePtr sharedDrawing(const std::string& path) { return SharedDrawings::instance().get(path); }

void checkSharedDrawingsUnchanged() { SharedDrawings::instance().checkUnchanged(); }

void keepSharedDrawingsDuringSuite() { SharedDrawings::instance().keepDuringSuite(); }
} // namespace wztest
