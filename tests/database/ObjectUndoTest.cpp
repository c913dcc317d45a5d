// Partial undo records of the object base: erase and un-erase, appends,
// persistent reactors, their replay by undo and redo, and the audit of the
// base.

#include "ObjectModelFixture.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "database/audit/WzAuditInfo.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/undo/WzDbUndoFiler.h"

namespace
{
using Log = std::vector<std::string>;

class UndoLogReactor : public WzDbObjectReactor
{
public:
    explicit UndoLogReactor(Log* pLog) : m_pLog(pLog) {}
    void onErase(const WzDbObject*, bool erased) override { m_pLog->push_back(erased ? "erase" : "unerase"); }
    void onUndoModify(const WzDbObject*) override { m_pLog->push_back("undoModify"); }
    void onAppendUndone(const WzDbObject*) override { m_pLog->push_back("appendUndone"); }
    void onAppendRedone(const WzDbObject*) override { m_pLog->push_back("appendRedone"); }
    Log* m_pLog;
};

class UndoDbLog : public WzDbDatabaseReactor
{
public:
    explicit UndoDbLog(Log* pLog) : m_pLog(pLog) {}
    void objectErasedByUndo(const WzDbDatabase*, const WzDbObject*) override { m_pLog->push_back("db:appendUndone"); }
    void objectUnerasedByUndo(const WzDbDatabase*, const WzDbObject*) override
    {
        m_pLog->push_back("db:appendRedone");
    }
    Log* m_pLog;
};

class ObjectUndoTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // A new database suppresses undo once.
        m_pDb->suspendUndoRecording(false);
        ASSERT_TRUE(m_pDb->undoFiler(true));
    }
    void TearDown() override { m_pDb.release(); }

    bool isErased(const WzDbObjectId& id) { return id.isErased(); }
    static WzDbObjectIdArray ids(std::initializer_list<WzDbObjectId> list)
    {
        WzDbObjectIdArray a;
        for (const WzDbObjectId& id : list) a.append(id);
        return a;
    }
    WzDbObjectIdArray reactorsOf(const WzDbObjectId& id) { return id.openOrThrow(WzDb::kForRead, true)->persistentReactors(); }

    Log log;
    // Reactors outlive the database's objects.
    WzStaticRxObject<UndoLogReactor> reactor{&log};
    WzStaticRxObject<UndoDbLog> dbLog{&log};
};

TEST_F(ObjectUndoTest, EraseAndUnEraseAreUndoneAndRedone)
{
    const WzDbObjectId id = addClosed();
    id.openOrThrow()->addReactor(&reactor);

    m_pDb->startUndoRecord();
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    ASSERT_TRUE(isErased(id));
    log.clear();

    m_pDb->undo();
    EXPECT_FALSE(isErased(id));
    EXPECT_EQ(log, (Log{"undoModify", "unerase"}));
    m_pDb->redo();
    EXPECT_TRUE(isErased(id));
    m_pDb->undo();
    EXPECT_FALSE(isErased(id));

    // An un-erase is taken back the same way.
    m_pDb->startUndoRecord();
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    m_pDb->startUndoRecord();
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite, true)->erase(false), eOk);
    m_pDb->undo();
    EXPECT_TRUE(isErased(id));
    // Undone erases never discard the object: it is still there to revive.
    m_pDb->undo();
    EXPECT_FALSE(isErased(id));
    EXPECT_EQ(id.openOrThrow()->objectId(), id);
}

TEST_F(ObjectUndoTest, UndoingAnAppendErasesTheObjectAndRedoRevivesIt)
{
    m_pDb->addReactor(&dbLog);
    m_pDb->startUndoRecord();
    const WzDbObjectId id = addClosed();
    id.openOrThrow()->addReactor(&reactor);

    m_pDb->undo();
    EXPECT_TRUE(isErased(id));
    EXPECT_EQ(log, (Log{"undoModify", "appendUndone", "db:appendUndone", "erase"}));
    log.clear();
    m_pDb->redo();
    EXPECT_FALSE(isErased(id));
    EXPECT_EQ(log, (Log{"undoModify", "appendRedone", "db:appendRedone", "unerase"}));
    log.clear();

    // The append flag went with the replay: a later erase is a plain erase.
    m_pDb->startUndoRecord();
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    m_pDb->undo();
    EXPECT_FALSE(isErased(id));
    EXPECT_EQ(log, (Log{"erase", "undoModify", "unerase"}));
    m_pDb->removeReactor(&dbLog);
}

TEST_F(ObjectUndoTest, PersistentReactorChangesAreUndone)
{
    const WzDbObjectId id = addClosed();
    const WzDbObjectId r1 = addClosed();
    const WzDbObjectId r2 = addClosed();
    id.openOrThrow(WzDb::kForWrite)->addPersistentReactor(r1);

    m_pDb->startUndoRecord();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        p->addPersistentReactor(r2);
        p->removePersistentReactor(r1);
    }
    EXPECT_EQ(reactorsOf(id), ids({r2}));
    m_pDb->undo();
    EXPECT_EQ(reactorsOf(id), ids({r1}));
    m_pDb->redo();
    EXPECT_EQ(reactorsOf(id), ids({r2}));
}

TEST_F(ObjectUndoTest, NothingIsRecordedWhileTheObjectSuppressesUndo)
{
    const WzDbObjectId id = addClosed();
    m_pDb->startUndoRecord();
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        p->suspendUndoRecording(true);
        EXPECT_EQ(p->undoRecorder(), nullptr);
        ASSERT_EQ(p->erase(), eOk);
    }
    m_pDb->undo();
    EXPECT_TRUE(isErased(id));
}

// Records written straight to a filer and replayed by the object base.
TEST_F(ObjectUndoTest, ReplayRefusesForeignClassesAndPassesOverUnknownOpcodes)
{
    const WzDbObjectId id = addClosed();
    WzSmartPtr<WzDbUndoFiler> pFiler = WzDbUndoFiler::createObject(m_pDb.get());
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    pFiler->writeInt16(15);
    pFiler->writeInt16(77);
    pFiler->seek(0, 0);
    EXPECT_EQ(thrownCode([&] { p->applyPartialUndo(pFiler.get(), TestObject::desc()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { p->applyPartialUndo(pFiler.get(), WzDbObject::desc()); }), 0);
    EXPECT_EQ(thrownCode([&] { p->applyPartialUndo(pFiler.get(), WzDbObject::desc()); }), 0);
    EXPECT_FALSE(p->isErased());
}

// The filer holds only what was written: a seek past either end, one whose
// sum overflows, or one from an unknown origin fails and leaves the position,
// so no later write can fill a gap of the offset's size.
TEST_F(ObjectUndoTest, UndoFilerSeeksOnlyInsideWhatItHolds)
{
    WzSmartPtr<WzDbUndoFiler> pFiler = WzDbUndoFiler::createObject(m_pDb.get());
    pFiler->writeInt64(1);
    pFiler->writeInt64(2);
    pFiler->seek(8, 0);
    const struct
    {
        std::int64_t offset;
        int whence;
    } kBad[] = {
        {17, 0}, {-1, 0}, {9, 1}, {-9, 1}, {1, 2}, {-17, 2}, {0, 3}, {0, -1},
        {std::numeric_limits<std::int64_t>::max(), 1}, {std::numeric_limits<std::int64_t>::max(), 2},
        {std::numeric_limits<std::int64_t>::min(), 1},
    };
    for (const auto& c : kBad)
    {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.whence));
        EXPECT_EQ(thrownCode([&] { pFiler->seek(c.offset, c.whence); }), eInvalidInput);
        EXPECT_EQ(pFiler->tell(), 8);
    }
    pFiler->seek(0, 2);
    EXPECT_EQ(pFiler->tell(), 16);
    pFiler->writeInt64(3);
    EXPECT_EQ(pFiler->size(), 24u);
    pFiler->seek(-16, 1);
    EXPECT_EQ(pFiler->readInt64(), 2);
}

class CountingAudit : public WzAuditInfo
{
};

TEST_F(ObjectUndoTest, AuditThatFixesNothingLeavesTheObjectUnmodified)
{
    const WzDbObjectId id = addClosed();
    CountingAudit info;
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(thrownCode([&] { p->audit(&info); }), 0);
        info.setFixErrors(true);
        EXPECT_EQ(thrownCode([&] { p->audit(&info); }), eNotOpenedForWrite);
    }
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    p->audit(&info);
    EXPECT_FALSE(p->isModified());
    EXPECT_TRUE(p->isWriteEnabled());
    // An audit that fixed something leaves the object modified.
    asTest(p)->testImpl()->m_nAuditFixes = 1;
    p->audit(&info);
    EXPECT_TRUE(p->isModified());
    EXPECT_EQ(info.fixCount(), 1);

    // Without an open the audit refuses.
    WzDbObject* pRaw = p.get();
    p.release();
    info.setFixErrors(false);
    EXPECT_EQ(thrownCode([&] { pRaw->audit(&info); }), eNotOpenedForRead);
}


// Undo records of classes that do not file their whole state (the test
// object keeps a value its filing leaves out): undo and abort restore all
// they can and then say which object kept its changes.
class UnfiledUndoTest : public ObjectUndoTest
{
protected:
    static void setValue(const WzDbObjectId& id, int value)
    {
        asTest(id.openOrThrow(WzDb::kForWrite))->setValue(value);
    }
    static int valueOf(const WzDbObjectId& id) { return asTest(id.openOrThrow(WzDb::kForRead))->value(); }
    // The code and the object named by what the call throws.
    static std::pair<WzResult, WzDbObjectId> unrestored(const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const WzError_StateNotRestored& e)
        {
            return {e.code(), e.objectId()};
        }
        return {eOk, WzDbObjectId()};
    }
};

TEST_F(UnfiledUndoTest, UndoReportsTheUnfiledObjectAndUndoesTheRest)
{
    const WzDbObjectId other = addClosed();
    const WzDbObjectId unfiled = addClosed();
    ASSERT_FALSE(unfiled.openOrThrow(WzDb::kForRead)->filesWholeState());
    m_pDb->startUndoRecord();
    setValue(unfiled, 5);
    ASSERT_EQ(other.openOrThrow(WzDb::kForWrite)->erase(), eOk);

    const auto [code, named] = unrestored([&] { m_pDb->undo(); });
    EXPECT_EQ(code, eNotImplementedYet);
    EXPECT_EQ(named, unfiled);
    // The erase recorded after the change and the mark before it were both
    // replayed; the object kept its change, and that was said.
    EXPECT_FALSE(isErased(other));
    EXPECT_EQ(valueOf(unfiled), 5);
    EXPECT_EQ(thrownCode([&] { m_pDb->undo(); }), eUndoOperationIsNotAvailable);
}

TEST_F(UnfiledUndoTest, AbortEndsTheTransactionAndReportsTheUnfiledObject)
{
    const WzDbObjectId other = addClosed();
    const WzDbObjectId unfiled = addClosed();
    m_pDb->startTransaction();
    setValue(unfiled, 5);
    ASSERT_EQ(other.openOrThrow(WzDb::kForWrite)->erase(), eOk);

    const auto [code, named] = unrestored([&] { m_pDb->abortTransaction(); });
    EXPECT_EQ(code, eNotImplementedYet);
    EXPECT_EQ(named, unfiled);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    EXPECT_FALSE(isErased(other));
    EXPECT_EQ(valueOf(unfiled), 5);
    // The object left the transaction closed: it opens for write again.
    EXPECT_EQ(unfiled.openOrThrow(WzDb::kForRead)->isWriteEnabled(), false);
    setValue(unfiled, 6);
}

// A dictionary files its whole state: undo and abort bring it back.
class DictionaryUndoTest : public UnfiledUndoTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzDbDictionary::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbDictionary::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
    WzDbObjectId addDictionary()
    {
        WzDbDictionaryPtr p = WzDbDictionary::createObject();
        return m_pDb->addObject(p.get());
    }
    static void change(const WzDbObjectId& dictId)
    {
        WzDbObjectPtr p = dictId.openOrThrow(WzDb::kForWrite);
        auto* pDict = static_cast<WzDbDictionary*>(p.get());
        pDict->setTreatElementsAsHard(true);
        const TestObjectPtr pEntry(new TestObject(), kWzAttach);
        pDict->setAt(WzString(u"Entry"), pEntry.get());
    }
    static std::pair<bool, std::uint32_t> stateOf(const WzDbObjectId& dictId)
    {
        WzDbObjectPtr p = dictId.openOrThrow(WzDb::kForRead);
        const auto* pDict = static_cast<const WzDbDictionary*>(p.get());
        return {pDict->isTreatElementsAsHard(), pDict->numEntries()};
    }
};

TEST_F(DictionaryUndoTest, UndoRedoAndAbortRestoreTheDictionary)
{
    const WzDbObjectId dictId = addDictionary();
    ASSERT_TRUE(dictId.openOrThrow(WzDb::kForRead)->filesWholeState());
    const std::pair<bool, std::uint32_t> before{false, 0};
    const std::pair<bool, std::uint32_t> after{true, 1};
    ASSERT_EQ(stateOf(dictId), before);

    m_pDb->startUndoRecord();
    change(dictId);
    ASSERT_EQ(stateOf(dictId), after);
    EXPECT_EQ(unrestored([&] { m_pDb->undo(); }).first, eOk);
    EXPECT_EQ(stateOf(dictId), before);
    EXPECT_EQ(unrestored([&] { m_pDb->redo(); }).first, eOk);
    EXPECT_EQ(stateOf(dictId), after);

    const WzDbObjectId other = addDictionary();
    m_pDb->startTransaction();
    change(other);
    EXPECT_EQ(unrestored([&] { m_pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
    EXPECT_EQ(stateOf(other), before);
}
} // namespace

namespace
{
// An object that refuses to open for write when undo comes keeps its changes:
// undo says so instead of dropping the record without a word. Both kinds of
// record: the partial one of an erase and the whole-state one of a change.
TEST_F(ObjectUndoTest, ObjectRefusingTheUndoOpenIsReported)
{
    for (const bool erase : {true, false})
    {
        const WzDbObjectId id = addClosed();
        m_pDb->startUndoRecord();
        {
            WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
            if (erase)
            {
                ASSERT_EQ(p->erase(), eOk);
            }
            else
                asTest(p)->setValue(7);
        }
        asTest(id.openOrThrow(WzDb::kForRead, true))->m_writeOpenAnswer = eWasOpenForRead;

        WzResult code = eOk;
        WzDbObjectId named;
        try
        {
            m_pDb->undo();
        }
        catch (const WzError_StateNotRestored& e)
        {
            code = e.code();
            named = e.objectId();
        }
        EXPECT_EQ(code, eNotImplementedYet) << erase;
        EXPECT_EQ(named, id) << erase;
        EXPECT_EQ(isErased(id), erase);
        asTest(id.openOrThrow(WzDb::kForRead, true))->m_writeOpenAnswer = eOk;
    }
}
} // namespace
