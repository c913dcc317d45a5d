// Result-buffer object ids, id and object texts for messages, symbol record
// names, the filer's controller database and the first step of an audit.

#include "ObjectModelFixture.h"

#include "database/filing/WzDbFiler.h"
#include "database/audit/WzDbAuditController.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"

#include <string>
#include <vector>

namespace shared_helpers_test
{
using wztest::narrow;

// Kept after an erase, as records are while undo can revive them.
class KeptRecordImpl : public WzDbSymbolTableRecordImpl
{
public:
    // SymbolRecordNameOpensErasedRecordsAndClosesThem reads a name after the erase, so the
    // implementation must still be there to be opened.
    bool isDiscardable() const override { return false; }
};

// Puts a KeptRecordImpl behind the public record class. The implementation is fixed by the
// constructor, which is what lets addRecord cast it to WzDbSymbolTableRecordImpl.
class NamedRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(NamedRecord)
    NamedRecord() : WzDbSymbolTableRecord(new KeptRecordImpl()) {}
};
WZ_RX_DEFINE_MEMBERS(NamedRecord, WzDbSymbolTableRecord)

// Host services that keep warnings and what the progress meter is told.
class RecordingServices : public WzDbHostAppServices, public WzDbHostAppProgressMeter
{
public:
    using WzDbHostAppServices::warning;
    // The calls that pass an error code and a stub end up here with the composed text. The
    // using-declaration above is needed because this override would otherwise hide the base
    // class's other warning overloads.
    void warning(const void*, const WzString& text) override { m_warnings.push_back(narrow(text)); }
    // The services object is its own meter, so a test can compare progressMeter() with the address
    // of the services, and the requests and releases are counted in one place.
    WzDbHostAppProgressMeter* newProgressMeter() override
    {
        ++m_meterRequests;
        return this;
    }
    // Only counts. Nothing may be deleted here, because the meter handed out is the services
    // object itself, which lives on the test's stack.
    void releaseProgressMeter(WzDbHostAppProgressMeter*) override { ++m_meterReleases; }
    void start(const WzString& text) override { m_meter.push_back("start " + narrow(text)); }
    void stop() override { m_meter.push_back("stop"); }
    void meterProgress() override {}
    void setLimit(int max) override { m_meter.push_back("limit " + std::to_string(max)); }

    std::vector<std::string> m_warnings;
    std::vector<std::string> m_meter;
    int m_meterRequests = 0;
    int m_meterReleases = 0;
};

class SharedHelpers : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base fixture comes first and WzDbSymbolTableRecord comes before NamedRecord, because
        // a class is registered after the one it derives from.
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        WzDbSymbolTableRecord::rxInit();
        NamedRecord::rxInit();
        WzDbFilerController::rxInit();
        WzDbAuditController::rxInit();
    }
    static void TearDownTestSuite()
    {
        // Exact reverse of the set-up order, so a derived class is gone before its base.
        WzDbAuditController::rxUninit();
        WzDbFilerController::rxUninit();
        NamedRecord::rxUninit();
        WzDbSymbolTableRecord::rxUninit();
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // Adds a TestObject under a handle chosen by the caller, so that tests can compare against
    // literal texts such as "2F". The smart pointer takes over the creation reference and lets go
    // on return, which leaves the object free to be opened through its id.
    WzDbObjectId addWithHandle(std::uint64_t handle)
    {
        TestObjectPtr p(new TestObject(), kWzAttach);
        WzDbHandle h(handle);
        return m_pDb->addObject(p.get(), WzDbObjectId(), &h);
    }
    // Adds a record that belongs to no symbol table. The name is therefore set directly on the
    // implementation, before the object enters the database.
    WzDbObjectId addRecord(const char16_t* name)
    {
        WzSmartPtr<NamedRecord> p(new NamedRecord(), kWzAttach);
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        return m_pDb->addObject(p.get());
    }
};

TEST_F(SharedHelpers, ResultBufferObjectIdsByCode)
{
    const WzDbObjectId id = addWithHandle(0x2F);

    // Handle-based code: the handle is stored and mapped back through the database.
    WzResBufPtr pSoft = WzResBuf::newBuffer(330);
    pSoft->setObjectId(id);
    // Code 330 keeps the number of the handle and not the id, which is why reading the id back
    // needs a database and fails with eNoDatabase when given none.
    EXPECT_EQ(pSoft->handleValue(), 0x2Fu);
    EXPECT_TRUE(pSoft->objectId(m_pDb.get()) == id);
    EXPECT_EQ(thrownCode([&] { pSoft->objectId(nullptr); }), eNoDatabase);

    // Handle text of code 1005 works the same way.
    WzResBufPtr pText = WzResBuf::newBuffer(1005);
    pText->setObjectId(id);
    // The text is plain upper-case hexadecimal, without the parentheses that handleText adds.
    EXPECT_TRUE(pText->stringValue() == u"2F");
    EXPECT_TRUE(pText->objectId(m_pDb.get()) == id);

    // Entity-name codes keep the id itself and need no database.
    for (int code : {-1, -2, 5006})
    {
        WzResBufPtr pName = WzResBuf::newBuffer(code);
        pName->setObjectId(id);
        EXPECT_TRUE(pName->objectId(nullptr) == id) << code;
        EXPECT_TRUE(pName->objectId(m_pDb.get()) == id) << code;
    }

    // A code of another kind refuses ids; without a database the missing
    // database is reported before the kind.
    WzResBufPtr pReal = WzResBuf::newBuffer(40);
    EXPECT_EQ(thrownCode([&] { pReal->setObjectId(id); }), eInvalidResBuf);
    EXPECT_EQ(thrownCode([&] { pReal->objectId(m_pDb.get()); }), eInvalidResBuf);
    EXPECT_EQ(thrownCode([&] { pReal->objectId(nullptr); }), eNoDatabase);
}

TEST_F(SharedHelpers, ResultBufferNeverCreatesAnIdForAnUnknownHandle)
{
    addWithHandle(0x2F);
    // Taken after the one real object is added. A lookup that made an id for an unknown handle
    // would raise this count, and the last check of the test would catch it.
    const std::uint32_t ids = m_pDb->objectIdCount();
    WzResBufPtr p = WzResBuf::newBuffer(340);
    p->setHandleValue(0x7777);
    EXPECT_TRUE(p->objectId(m_pDb.get()).isNull());
    // Setting a null id writes handle 0 over the 0x7777 stored before, and handle 0 reads back as
    // a null id.
    p->setObjectId(WzDbObjectId());
    EXPECT_EQ(p->handleValue(), 0u);
    EXPECT_TRUE(p->objectId(m_pDb.get()).isNull());
    // Handle text that does not parse reads as handle 0: no id either.
    WzResBufPtr pText = WzResBuf::newStringBuffer(1005, WzString(u"2G"));
    EXPECT_TRUE(pText->objectId(m_pDb.get()).isNull());
    EXPECT_EQ(m_pDb->objectIdCount(), ids);
}

TEST_F(SharedHelpers, HandleTextAndObjectDescription)
{
    const WzDbObjectId id = addWithHandle(0x1A2);
    EXPECT_TRUE(WzDbObjectId::handleText(id) == u"(1A2)");
    EXPECT_TRUE(WzDbObjectId::handleText(WzDbObjectId()) == u"(0)");

    WzDbObjectPtr p = id.open(WzDb::kForRead);
    ASSERT_TRUE(p);
    // The class name and the handle text are joined without a space between them.
    EXPECT_TRUE(describeObject(p.get()) == TestObject::desc()->className() + u"(1A2)");
    EXPECT_TRUE(describeObject(nullptr) == u"Null");
    // Ends the read access, since the object is opened for write further down.
    p.release();

    // The warning text of an id: the object's description when it opens,
    // else the handle text.
    EXPECT_TRUE(describeObjectOrHandle(id.stub()) == TestObject::desc()->className() + u"(1A2)");
    {
        WzDbObjectPtr pWrite = id.open(WzDb::kForWrite);
        ASSERT_TRUE(pWrite);
        // The erase happens in a scope of its own so that the object is closed before it is
        // described again. Being erased, it no longer opens the normal way and the handle text is
        // what remains.
        EXPECT_EQ(pWrite->erase(), eOk);
    }
    EXPECT_TRUE(describeObjectOrHandle(id.stub()) == u"(1A2)");
    EXPECT_TRUE(describeObjectOrHandle(nullptr) == u"(0)");
}

TEST_F(SharedHelpers, HostWarningNamesTheObject)
{
    WzStaticRxObject<RecordingServices> services;
    // The hooks are global to the process, so the old set is kept and put back after the two
    // warnings. That happens before ASSERT_EQ, which would leave the test early on a failure and
    // skip the restore.
    const WzHostAppHooks saved = hostAppHooks();
    WzHostAppHooks hooks = saved;
    hooks.describeObjectId = &describeObjectOrHandle;
    setHostAppHooks(hooks);
    const WzDbObjectId id = addWithHandle(0x2F);
    services.warning(eInvalidInput, id.stub());
    services.warning(eInvalidInput, nullptr);
    setHostAppHooks(saved);
    ASSERT_EQ(services.m_warnings.size(), 2u);
    // The message of the error code comes first, then a line break and the object's description.
    // With a null stub the line break is left out too, as the next check shows.
    EXPECT_EQ(services.m_warnings[0], "Invalid input\n" + narrow(TestObject::desc()->className()) + "(2F)");
    EXPECT_EQ(services.m_warnings[1], "Invalid input");
}

TEST_F(SharedHelpers, SymbolRecordNameOpensErasedRecordsAndClosesThem)
{
    const WzDbObjectId layer = addRecord(u"Walls");
    EXPECT_TRUE(symbolRecordName(layer) == u"Walls");
    {
        WzDbObjectPtr p = layer.open(WzDb::kForWrite);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->erase(), eOk);
    }
    EXPECT_TRUE(symbolRecordName(layer) == u"Walls");
    // The record was closed again: it opens for write.
    WzDbObjectPtr pWrite;
    // The third argument admits erased objects. The open for write would fail if symbolRecordName
    // had left its own read access behind.
    EXPECT_EQ(layer.openObject(pWrite, WzDb::kForWrite, true), eOk);
    pWrite.release();

    // An object that is no symbol record gives an empty name, and so does a null id; neither
    // throws.
    EXPECT_TRUE(symbolRecordName(addWithHandle(0x40)).isEmpty());
    EXPECT_TRUE(symbolRecordName(WzDbObjectId()).isEmpty());
}

// A filer that reports a controller given by the test.
class ControlledFiler : public WzDbFiler
{
public:
    Kind kind() const override { return CopyFiler; }
    WzDbFilerController* controller() const override { return m_pController; }
    WzDbFilerController* m_pController = nullptr;
};

TEST_F(SharedHelpers, FilerControllerDatabase)
{
    WzStaticRxObject<ControlledFiler> filer;
    // The three steps are no controller, a controller without a database, and a controller with
    // one. The first two both give null.
    EXPECT_EQ(filer.controllerDatabase(), nullptr);
    WzStaticRxObject<WzDbAuditController> controller;
    filer.m_pController = &controller;
    EXPECT_EQ(filer.controllerDatabase(), nullptr);
    controller.setDatabase(m_pDb.get());
    EXPECT_EQ(filer.controllerDatabase(), m_pDb.get());
    // This filer is never given a database of its own, so database() answers with the
    // controller's.
    EXPECT_EQ(filer.database(), m_pDb.get());
}

TEST_F(SharedHelpers, BeginAuditRecordsAndStartsTheMeter)
{
    WzStaticRxObject<RecordingServices> services;
    // Must come before beginAudit, which gets its meter from the services of the database. The
    // pointer is taken back at the end of the test because the services are a local object and the
    // fixture's database outlives them.
    m_pDb->setAppServices(&services);
    addWithHandle(0x30);
    WzDbAuditInfo audit;
    {
        WzStaticRxObject<WzDbAuditController> controller;
        controller.beginAudit(m_pDb.get(), &audit);
        EXPECT_EQ(controller.database(), m_pDb.get());
        EXPECT_EQ(controller.auditInfo(), &audit);
        EXPECT_EQ(controller.progressMeter(), &services);
        // The limit is the number of ids in the database, computed here so that the test does not
        // depend on how many the fixture makes.
        const std::string limit = "limit " + std::to_string(m_pDb->objectIdCount());
        EXPECT_EQ(services.m_meter, (std::vector<std::string>{"start Auditing...", limit}));

        // A second start keeps the meter it has.
        controller.startProgressMeter(m_pDb.get(), WzString(u"again"));
        EXPECT_EQ(services.m_meterRequests, 1);
        controller.stopProgressMeter();
        EXPECT_EQ(controller.progressMeter(), nullptr);
        EXPECT_EQ(services.m_meter.back(), "stop");
        EXPECT_EQ(services.m_meterReleases, 1);
        // With no meter held, a further stop does nothing: the release count stays at 1.
        controller.stopProgressMeter();
        EXPECT_EQ(services.m_meterReleases, 1);

        // A controller that goes while its meter runs hands it back.
        controller.startProgressMeter(m_pDb.get(), WzString(u"late"));
    }
    // The meter started under "late" was never stopped, so the second release comes from the
    // controller's destructor at the end of the scope.
    EXPECT_EQ(services.m_meterReleases, 2);
    m_pDb->setAppServices(nullptr);
}

TEST_F(SharedHelpers, BeginAuditWithoutHostServicesHasNoMeter)
{
    m_pDb->setAppServices(nullptr);
    WzDbAuditInfo audit;
    WzStaticRxObject<WzDbAuditController> controller;
    controller.beginAudit(m_pDb.get(), &audit);
    EXPECT_EQ(controller.database(), m_pDb.get());
    EXPECT_EQ(controller.auditInfo(), &audit);
    EXPECT_EQ(controller.progressMeter(), nullptr);
    // A new start with null arguments replaces the earlier database and does not keep it.
    controller.beginAudit(nullptr, nullptr);
    EXPECT_EQ(controller.database(), nullptr);
}
} // namespace shared_helpers_test
