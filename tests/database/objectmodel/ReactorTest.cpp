// Transient and persistent reactors, the close-notification order and the
// database's notifications.

#include "database/ObjectModelFixture.h"

#include <string>

#include "database/objectmodel/WzDbErrors.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace
{

using Log = std::vector<std::string>;

// Writes each notification as "name:event" into a log shared with other reactors, so one
// comparison checks both what was sent and in which order. The log is borrowed and must outlive
// the reactor.
class LogReactor : public WzDbObjectReactor
{
public:
    // Separate from construction because newReactor() makes the object through createObject(),
    // which passes no arguments.
    void init(Log* pLog, const char* name) { m_pLog = pLog; m_name = name; }
    void onErase(const WzDbObject*, bool erased) override { add(erased ? "erase(true)" : "erase(false)"); }
    void onOpenForModify(const WzDbObject*) override { add("openForModify"); }
    // Can change the object's reactor list while that list is being notified. The entry is logged
    // first, so it appears even when the reactor removes itself.
    void onModify(const WzDbObject* pObject) override
    {
        add("modify");
        if (m_pRemove) pObject->removeReactor(m_pRemove);
        if (m_pAdd) pObject->addReactor(m_pAdd);
    }
    void onModifyGraphics(const WzDbObject*) override { add("modifyGraphics"); }
    void onLeaveMemory(const WzDbObject*) override { add("leaveMemory"); }
    void onClose(const WzDbObjectId&) override { add("close"); }

    void add(const char* what) { m_pLog->push_back(m_name + ":" + what); }
    Log* m_pLog = nullptr;
    std::string m_name;
    // Plain pointers that own nothing; the test keeps the reactors alive.
    WzDbObjectReactor* m_pRemove = nullptr;
    WzDbObjectReactor* m_pAdd = nullptr;
};

// Shares the log with the object reactors under the prefix "db:", which shows how the two kinds of
// notification interleave.
class LogDbReactor : public WzDbDatabaseReactor
{
public:
    explicit LogDbReactor(Log* pLog) : m_pLog(pLog) {}
    void objectAdded(const WzDbDatabase*, const WzDbObject*) override { m_pLog->push_back("db:added"); }
    void objectOpenedForWrite(const WzDbDatabase*, const WzDbObject*) override
    {
        m_pLog->push_back("db:openedForWrite");
    }
    void objectChanged(const WzDbDatabase*, const WzDbObject*) override { m_pLog->push_back("db:changed"); }
    void objectEraseChanged(const WzDbDatabase*, const WzDbObject*, bool erased) override
    {
        m_pLog->push_back(erased ? "db:erased(true)" : "db:erased(false)");
    }
    void databaseGoingAway(const WzDbDatabase*) override { m_pLog->push_back("db:goingAway"); }
    Log* m_pLog;
};

// The database goes before the log its reactors write to.
class ReactorTest : public ObjectModelTest
{
protected:
    // The log is a member of this class and would be destroyed before the members of the base, so
    // the release cannot be left to the destructors: reactors would then write to a dead log.
    void TearDown() override { m_pDb.release(); }
    Log log;
};

WzSmartPtr<LogReactor> newReactor(Log& log, const char* name)
{
    auto p = WzRxObjectImpl<LogReactor>::createObject();
    p->init(&log, name);
    return p;
}

TEST_F(ReactorTest, ClosingANewObjectNotifiesInOrder)
{
    WzStaticRxObject<LogDbReactor> dbReactor(&log);
    m_pDb->addReactor(&dbReactor);
    const WzDbObjectId owner = addClosed();
    auto pReactor = newReactor(log, "r");
    // Making the owner was already reported to the database reactor; those entries are not part of
    // the expected order.
    log.clear();
    {
        TestObjectPtr p(new TestObject(), kWzAttach);
        p->addReactor(pReactor.get());
        m_pDb->addObject(p.get(), owner);
    }
    // The last three entries come when p closes the object at the end of the block. At opening and
    // at change the object's own reactor hears before the database's.
    const Log expected = {"r:openForModify", "db:openedForWrite", "db:added", "r:modify", "db:changed", "r:close"};
    EXPECT_EQ(log, expected);
    WzDbObjectPtr pOwner = owner.open();
    // Adding the object with an owner id also entered it in the owner's list.
    ASSERT_EQ(asTest(pOwner)->testImpl()->m_owned.size(), 1u);
    // The reactor is a local, while the database lives until TearDown(); left registered, it would
    // be called after its end.
    m_pDb->removeReactor(&dbReactor);
}

TEST_F(ReactorTest, UnmodifiedWriteOpenSendsNothing)
{
    WzStaticRxObject<LogDbReactor> dbReactor(&log);
    const WzDbObjectId id = addClosed();
    auto pReactor = newReactor(log, "r");
    {
        // A transient reactor can be added to an object open only for reading, and doing so counts
        // as no modification.
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        p->addReactor(pReactor.get());
    }
    m_pDb->addReactor(&dbReactor);
    // The open and close without a change send nothing, not even the close notification.
    id.open(WzDb::kForWrite).release();
    EXPECT_TRUE(log.empty());
    {
        // The open itself is silent; the first setValue() sends the opening pair and the close
        // sends the other three, once for both values.
        WzDbObjectPtr p = id.open(WzDb::kForWrite);
        asTest(p)->setValue(1);
        asTest(p)->setValue(2);  // one open-for-modify per open
    }
    const Log expected = {"r:openForModify", "db:openedForWrite", "r:modify", "db:changed", "r:close"};
    EXPECT_EQ(log, expected);
    m_pDb->removeReactor(&dbReactor);
}

TEST_F(ReactorTest, EraseSendsEraseInsteadOfChanged)
{
    WzStaticRxObject<LogDbReactor> dbReactor(&log);
    TestObjectPtr pNew(new TestObject(), kWzAttach);
    pNew->testImpl()->m_bDiscardable = false;
    const WzDbObjectId id = m_pDb->addObject(pNew.get());
    pNew.release();
    auto pReactor = newReactor(log, "r");
    id.open()->addReactor(pReactor.get());
    m_pDb->addReactor(&dbReactor);
    {
        WzDbObjectPtr p = id.open(WzDb::kForWrite);
        p->erase();
    }
    // The object's reactor hears both erase and modify; only at the database does the erase
    // notification take the place of the changed one.
    const Log expected = {"r:openForModify", "db:openedForWrite", "r:erase(true)", "r:modify", "db:erased(true)",
                          "r:close"};
    EXPECT_EQ(log, expected);
    m_pDb->removeReactor(&dbReactor);
}

TEST_F(ReactorTest, ReactorRemovedDuringNotificationIsSkipped)
{
    const WzDbObjectId id = addClosed();
    auto a = newReactor(log, "a");
    auto b = newReactor(log, "b");
    auto c = newReactor(log, "c");
    auto late = newReactor(log, "late");
    a->m_pRemove = a.get();  // removes itself
    a->m_pAdd = late.get();  // added meanwhile: not called in this fan-out
    {
        WzDbObjectPtr p = id.open();
        p->addReactor(a.get());
        p->addReactor(b.get());
        p->addReactor(c.get());
        p->addReactor(b.get());  // no duplicates
    }
    // b stands before c in the list, so c is removed during the same round before its turn comes.
    b->m_pRemove = c.get();
    {
        WzDbObjectPtr p = id.open(WzDb::kForWrite);
        asTest(p)->setValue(1);
        // Drops what setValue() has logged, so that only the notifications of the close remain.
        log.clear();
    }
    // In the modify round a removes itself and adds late, then b removes c. The close round that
    // follows uses the changed list, so it reaches b and late, the two reactors still counted
    // below.
    const Log expected = {"a:modify", "b:modify", "b:close", "late:close"};
    EXPECT_EQ(log, expected);
    WzDbObjectPtr p = id.open();
    EXPECT_EQ(p->reactors().length(), 2u);
}

TEST_F(ReactorTest, PersistentReactorsReceiveThroughTheirObjects)
{
    const WzDbObjectId subject = addClosed();
    const WzDbObjectId listener = addClosed();
    {
        WzDbObjectPtr p = subject.open(WzDb::kForWrite);
        // Persistent reactors are listed by object id, and the list can be changed only while the
        // object is open for writing.
        p->addPersistentReactor(listener);
        p->addPersistentReactor(subject);  // itself: never notified
        p->addPersistentReactor(listener);
        // Listener and subject are counted; the second entry of the listener was dropped.
        EXPECT_EQ(p->persistentReactors().length(), 2u);
        EXPECT_TRUE(p->hasPersistentReactor(listener));
    }
    {
        WzDbObjectPtr p = subject.open(WzDb::kForWrite);
        asTest(p)->setValue(3);
    }
    WzDbObjectPtr pListener = listener.open();
    WzDbObjectPtr pSubject = subject.open();
    // Once for adding the reactors, once for the value.
    ASSERT_EQ(asTest(pListener)->m_modifiedBy.size(), 2u);
    EXPECT_EQ(asTest(pListener)->m_modifiedBy[1], pSubject.get());
    EXPECT_TRUE(asTest(pSubject)->m_modifiedBy.empty());
    // Delivering a notification must not leave the listener in the notify state.
    EXPECT_FALSE(pListener->isNotifyEnabled());
    // Reading alone never adds or removes.
    pSubject.release();
    WzDbObjectPtr pRead = subject.open();
    // A read open is enough for addReactor(), but not for a persistent reactor.
    EXPECT_EQ(thrownCode([&] { pRead->addPersistentReactor(addClosed()); }), eNotOpenedForWrite);
}

TEST_F(ReactorTest, LeaveMemoryOnLastReleaseOfNonResidentObject)
{
    auto pReactor = newReactor(log, "r");
    {
        // The object is never added to a database, so p holds the only reference and the end of
        // the block destroys it.
        TestObjectPtr p(new TestObject(), kWzAttach);
        p->addReactor(pReactor.get());
    }
    const Log expected = {"r:leaveMemory"};
    EXPECT_EQ(log, expected);
    // Only the reference of pReactor is left, so the object gave up its hold on the reactor when
    // it went.
    EXPECT_EQ(pReactor->referenceCount(), 1u);
}

// Throws in the middle of an object's teardown, where the error must neither stop the remaining
// reactors nor keep the object alive.
class ThrowingLeaveReactor : public WzDbObjectReactor
{
public:
    void onLeaveMemory(const WzDbObject*) override { throw WzError(eInvalidInput); }
};

// Collects the warnings of the database, so a test can count them and compare their text.
class WarningLog : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, const WzString& text) override { m_texts.push_back(text); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<WzString> m_texts;
};

TEST_F(ReactorTest, FailingLeaveMemoryIsCountedAndReportedAndTheObjectStillGoes)
{
    WzStaticRxObject<WarningLog> services;
    m_pDb->setAppServices(&services);
    WzStaticRxObject<ThrowingLeaveReactor> thrower;
    auto pLogger = newReactor(log, "r");
    // Both counters are shared beyond this test, so only their differences are compared.
    const int aliveBefore = TestObject::s_alive;
    const std::uint64_t failuresBefore = wzDbNotificationFailureCount();

    // The object is closed and held by its stub only; it leaves memory when
    // the database goes.
    const WzDbObjectId id = addClosed();
    {
        WzDbObjectPtr p = id.open(WzDb::kForRead);
        // The failing reactor is added first; the entry of the logger then proves that the round
        // went on after the error.
        p->addReactor(&thrower);
        p->addReactor(pLogger.get());
    }
    // Released here and not in TearDown(), while the services and the reactors, which are locals,
    // still exist.
    m_pDb.release();
    EXPECT_EQ(TestObject::s_alive, aliveBefore);
    EXPECT_EQ(wzDbNotificationFailureCount(), failuresBefore + 1);
    ASSERT_EQ(services.m_texts.size(), 1u);
    EXPECT_EQ(services.m_texts[0], formatMessage(std::uint32_t(eInvalidInput)));
    // The reactors after the failing one still hear of it.
    EXPECT_EQ(log, Log{"r:leaveMemory"});

    // Without a database the failure is counted only.
    {
        // This object has no database and so no services to warn through: the count rises by one
        // more, to two, and the texts stay at one.
        TestObjectPtr p(new TestObject(), kWzAttach);
        p->addReactor(&thrower);
    }
    EXPECT_EQ(TestObject::s_alive, aliveBefore);
    EXPECT_EQ(wzDbNotificationFailureCount(), failuresBefore + 2);
    EXPECT_EQ(services.m_texts.size(), 1u);
}

class ThrowingDbReactor : public WzDbDatabaseReactor
{
public:
    void databaseGoingAway(const WzDbDatabase*) override { throw WzError(eInvalidInput); }
};

TEST_F(ReactorTest, FailingGoingAwayIsCountedAndReportedAndTheOthersStillHear)
{
    WzStaticRxObject<WarningLog> services;
    m_pDb->setAppServices(&services);
    WzStaticRxObject<ThrowingDbReactor> thrower;
    WzStaticRxObject<LogDbReactor> logger(&log);
    // Registered ahead of the logger, so the logger is reached only if the error does not end the
    // round.
    m_pDb->addReactor(&thrower);
    m_pDb->addReactor(&logger);
    const std::uint64_t failuresBefore = wzDbNotificationFailureCount();
    m_pDb.release();
    EXPECT_EQ(log, Log{"db:goingAway"});
    EXPECT_EQ(wzDbNotificationFailureCount(), failuresBefore + 1);
    EXPECT_EQ(services.m_texts.size(), 1u);
}

TEST_F(ReactorTest, ReactorListsNeedAnOpenObject)
{
    const WzDbObjectId id = addClosed();
    // The temporary pointer closes the object at the end of this statement. The object stays in
    // memory, held by its stub, so pRaw points to a live but closed object.
    WzDbObject* pRaw = id.open().get();
    auto pReactor = newReactor(log, "r");
    EXPECT_EQ(thrownCode([&] { pRaw->addReactor(pReactor.get()); }), eNotOpenedForRead);
    EXPECT_EQ(thrownCode([&] { pRaw->reactors(); }), eNotOpenedForRead);
}

TEST_F(ReactorTest, DatabaseSaysGoodbyeOnce)
{
    WzStaticRxObject<LogDbReactor> r(&log);
    m_pDb->addReactor(&r);
    // Unlike an object's list, the database's list keeps duplicates: two additions less one
    // removal leave one entry, hence one goodbye.
    m_pDb->addReactor(&r);
    m_pDb->removeReactor(&r);
    WzDbDatabasePtr pSecond = m_pDb;
    // pSecond still holds the database, so nothing is sent yet; the notification comes with the
    // last reference.
    m_pDb.release();
    EXPECT_TRUE(log.empty());
    pSecond.release();
    const Log expected = {"db:goingAway"};
    EXPECT_EQ(log, expected);
}

} // namespace
