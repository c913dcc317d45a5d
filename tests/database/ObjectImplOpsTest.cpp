// Base operations of the implementation record: extension dictionaries made,
// revived and audited, the load-time step, watch notifications.

#include <gtest/gtest.h>

#include "ObjectModelFixture.h"
#include "database/audit/WzAuditInfo.h"
#include "database/objectmodel/WzDbEvalWatcherPE.h"
#include "database/objects/WzDbDictionary.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace implops_test
{
// Suite setup starts the runtime, then the base classes, then the two classes these tests add;
// teardown runs the exact reverse, so nothing is unregistered while a later registration still
// stands.
class ObjectImplOpsTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // A failed ASSERT leaves this function at once, so no class is registered on a runtime
        // that did not start.
        ASSERT_TRUE(rxInitialize(&s_services));
        ObjectModelTest::SetUpTestSuite();
        WzDbDictionary::rxInit();
        WzDbEvalWatcherPE::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbEvalWatcherPE::rxUninit();
        WzDbDictionary::rxUninit();
        ObjectModelTest::TearDownTestSuite();
        rxUninitialize();
    }
    // The test body's smart pointers are gone by now, so the objects it opened are let go before
    // the database is.
    void TearDown() override { m_pDb = nullptr; }

    static WzDbObjectImpl* implOf(const WzDbObjectPtr& p) { return WzDbObjectImpl::getImpl(p.get()); }
    // Keeps erased objects in memory: with undo on, erasing does not discard.
    void recordUndo()
    {
        // A new database starts with undo suppressed once; this call takes that back, and the
        // record started next gives the erases somewhere to go.
        m_pDb->suspendUndoRecording(false);
        m_pDb->startUndoRecord();
    }

    // Static because the suite setup runs before any fixture object exists.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};
WzStaticRxObject<RxSystemServicesImpl> ObjectImplOpsTest::s_services;

TEST_F(ObjectImplOpsTest, ExtensionDictionaryIsMadeOnce)
{
    // An object outside any database gets an error code back, whereas the missing write open
    // further down is reported by a throw.
    TestObjectPtr pLoose(new TestObject(), kWzAttach);
    EXPECT_EQ(WzDbObjectImpl::getImpl(pLoose.get())->createExtensionDictionary(pLoose.get()), eNoDatabase);

    const WzDbObjectId id = addClosed();
    {
        WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(wztest::thrownCode([&] { implOf(pRead)->createExtensionDictionary(pRead.get()); }),
                  eNotOpenedForWrite);
        // The refusal comes before the id is stored, so a failed call leaves no half-made link.
        EXPECT_TRUE(implOf(pRead)->m_extDictId.isNull());
    }
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    // Cleared first, so that the check after the call shows only what making the dictionary does
    // to the flag.
    implOf(p)->clearFlags(WzDbObjectImpl::kGraphicsChanged);
    ASSERT_EQ(implOf(p)->createExtensionDictionary(p.get()), eOk);
    const WzDbObjectId dictId = implOf(p)->m_extDictId;
    ASSERT_FALSE(dictId.isNull());
    EXPECT_FALSE(p->isGraphicsChanged());
    {
        const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow().get());
        EXPECT_EQ(pDict->ownerId(), id);
        EXPECT_TRUE(pDict->isTreatElementsAsHard());
    }
    // With a live dictionary in place the call succeeds and keeps the stored id, so callers need
    // not test for one beforehand.
    ASSERT_EQ(implOf(p)->createExtensionDictionary(p.get()), eOk);
    EXPECT_EQ(implOf(p)->m_extDictId, dictId);
}

TEST_F(ObjectImplOpsTest, AnErasedExtensionDictionaryComesBackEmpty)
{
    // Must come before the erase: without undo the erased dictionary could be discarded, and there
    // would be nothing to revive.
    recordUndo();
    const WzDbObjectId id = addClosed();
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    ASSERT_EQ(implOf(p)->createExtensionDictionary(p.get()), eOk);
    const WzDbObjectId dictId = implOf(p)->m_extDictId;
    {
        WzDbObjectPtr pDict = dictId.openOrThrow(WzDb::kForWrite);
        auto* pDictImpl = static_cast<WzDbDictionaryImpl*>(implOf(pDict));
        // Two entries and zeroed flags give the revival something to reset: afterwards the count
        // must be 0, the sorted flag set and the elements hard again.
        pDictImpl->appendUnchecked(WzString(u"A"), id);
        pDictImpl->appendUnchecked(WzString(u"B"), id);
        pDictImpl->m_dictFlags = 0;
        ASSERT_EQ(pDict->erase(), eOk);
    }
    ASSERT_TRUE(dictId.isErased());
    // Erased, the dictionary is none for both queries; the id stays stored.
    EXPECT_TRUE(p->extensionDictionary().isNull());
    EXPECT_TRUE(p->extensionDictionaryId().isNull());
    EXPECT_EQ(implOf(p)->m_extDictId, dictId);
    ASSERT_EQ(implOf(p)->createExtensionDictionary(p.get()), eOk);
    // The same object is revived under its old id rather than replaced by a new one.
    EXPECT_EQ(implOf(p)->m_extDictId, dictId);
    EXPECT_FALSE(dictId.isErased());
    EXPECT_EQ(p->extensionDictionary(), dictId);
    EXPECT_EQ(p->extensionDictionaryId(), dictId);
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow().get());
    EXPECT_EQ(pDict->numEntries(), 0u);
    EXPECT_TRUE(static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pDict.get()))->m_bSorted);
    EXPECT_TRUE(pDict->isTreatElementsAsHard());

    // An erased id that names another class is refused.
    const WzDbObjectId otherId = addClosed();
    {
        WzDbObjectPtr pOther = otherId.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pOther->erase(), eOk);
    }
    // The object is erased and its id planted by hand, so the call takes the revival path and
    // meets a TestObject where it needs a dictionary.
    implOf(p)->m_extDictId = otherId;
    EXPECT_EQ(wztest::thrownCode([&] { implOf(p)->createExtensionDictionary(p.get()); }), eNotThatKindOfClass);
}

TEST_F(ObjectImplOpsTest, AuditSetsTheOwnerOfTheExtensionDictionary)
{
    const WzDbObjectId id = addClosed();
    const WzDbObjectId strangerId = addClosed();
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    ASSERT_EQ(implOf(p)->createExtensionDictionary(p.get()), eOk);
    const WzDbObjectId dictId = implOf(p)->m_extDictId;
    // Written straight to the stub, so the dictionary names a stranger as owner while p still
    // refers to it.
    dictId.stub()->setOwnerId(strangerId);

    WzAuditInfo audit;
    // The audit trusts the object holding the id: it puts the owner back to id and counts one
    // error and one fix, though setFixErrors is not called here.
    const WzDbDictionaryPtr pDict = implOf(p)->auditedExtensionDictionary(p.get(), &audit);
    ASSERT_TRUE(pDict);
    EXPECT_TRUE(pDict->isWriteEnabled());
    EXPECT_EQ(pDict->ownerId(), id);
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 1);
    ASSERT_EQ(audit.reportLines().size(), 1u);
    // The reported value carries the handle of the wrong owner found, not of the right one; the
    // first character of its text is dropped to fit the literal.
    EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value), "Owner Id (" + wztest::narrow(strangerId.handleText(strangerId)).substr(1));
    EXPECT_EQ(wztest::narrow(audit.reportLines()[0].validation), "Invalid");

    // A sound dictionary is reported nowhere; an id of another class gives null.
    WzAuditInfo quiet;
    // Running again on the same dictionary also shows that the correction lasted.
    EXPECT_TRUE(implOf(p)->auditedExtensionDictionary(p.get(), &quiet));
    EXPECT_EQ(quiet.errorCount(), 0);
    implOf(p)->m_extDictId = strangerId;
    // A null audit is accepted here, and the wrong class yields a null pointer where
    // createExtensionDictionary throws.
    EXPECT_FALSE(implOf(p)->auditedExtensionDictionary(p.get(), nullptr));
}

TEST_F(ObjectImplOpsTest, LoadTimeStepDropsABadExtensionDictionaryId)
{
    const WzDbObjectId id = addClosed();
    const WzDbObjectId notADictionary = addClosed();
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    implOf(p)->m_extDictId = notADictionary;
    // The last argument decides whether the id is checked: with 16 the wrong id stays, with 24 it
    // becomes null.
    implOf(p)->restoreAfterLoad(p.get(), 0, 16);
    EXPECT_EQ(implOf(p)->m_extDictId, notADictionary);
    implOf(p)->restoreAfterLoad(p.get(), 0, 24);
    EXPECT_TRUE(implOf(p)->m_extDictId.isNull());

    // The id is null after the step above, so this makes a new dictionary, and its id must survive
    // the step with 33.
    ASSERT_EQ(implOf(p)->createExtensionDictionary(p.get()), eOk);
    const WzDbObjectId dictId = implOf(p)->m_extDictId;
    implOf(p)->restoreAfterLoad(p.get(), 0, 33);
    EXPECT_EQ(implOf(p)->m_extDictId, dictId);
}

// A watcher extension that notes what it hears.
class NotingWatcher : public WzDbEvalWatcherPE
{
public:
    // Reached through forwardToEvalWatcher; the other override is reached through
    // forwardToEvalWatcherSecond.
    void modified(WzDbObject* pWatching, const WzDbObject* pNotifying) override
    {
        m_pWatching = pWatching;
        m_pNotifying = pNotifying;
    }
    void notified(WzDbObject* pWatching, const void* pArgument) override
    {
        m_pWatching = pWatching;
        m_pArgument = pArgument;
    }
    // These pointers are kept only to compare addresses; the watcher owns none of them.
    WzDbObject* m_pWatching = nullptr;
    const WzDbObject* m_pNotifying = nullptr;
    const void* m_pArgument = nullptr;
};

TEST_F(ObjectImplOpsTest, WatchNotificationsReachTheClassExtension)
{
    TestObjectPtr pWatching(new TestObject(), kWzAttach);
    TestObjectPtr pNotifying(new TestObject(), kWzAttach);
    // Without an extension nothing happens.
    forwardToEvalWatcher(pWatching.get(), pNotifying.get());

    WzStaticRxObject<NotingWatcher> watcher;
    // Registered on the class descriptor, not on an object, so it serves every TestObject until it
    // is removed.
    TestObject::desc()->addProtocolExtension(WzDbEvalWatcherPE::desc(), &watcher);
    forwardToEvalWatcher(pWatching.get(), pNotifying.get());
    EXPECT_EQ(watcher.m_pWatching, pWatching.get());
    EXPECT_EQ(watcher.m_pNotifying, pNotifying.get());
    const int argument = 7;
    forwardToEvalWatcherSecond(pWatching.get(), &argument);
    EXPECT_EQ(watcher.m_pArgument, &argument);
    // The descriptor outlives this test but the watcher is a local, so it must be taken out here.
    // The checks above are EXPECTs, which carry on after a failure and still reach this line.
    TestObject::desc()->addProtocolExtension(WzDbEvalWatcherPE::desc(), nullptr);
}
} // namespace implops_test
