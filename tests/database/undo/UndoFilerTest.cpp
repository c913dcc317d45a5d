// The undo filer: group levels, the level-0 step and its redo, the record
// encoding (texts, classes, lengths) and replays that do not add up.

#include "../ObjectModelFixture.h"

#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbErrors.h"
#include "database/undo/WzDbUndoFiler.h"

namespace
{
// An object whose partial record a test can make read short or long.
class UndoProbe : public TestObject
{
    WZ_RX_DECLARE_MEMBERS(UndoProbe)

    // Writes this class's record (opcode 1: the old value, then `extra`
    // bytes), then stores the value.
    void setProbe(std::int32_t v, int extra = 0)
    {
        requireWriteOpen(false, true);
        if (WzDbDwgFiler* pRecorder = undoRecorder())
        {
            wzWriteUndoHead(pRecorder, desc(), 1);
            pRecorder->writeInt32(m_probe);
            for (int i = 0; i < extra; ++i) pRecorder->writeUInt8(0xAB);
        }
        m_probe = v;
    }
    std::int32_t probe() const
    {
        requireReadOpen();
        return m_probe;
    }
    void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass) override
    {
        if (pClass != desc())
        {
            TestObject::applyPartialUndo(pFiler, pClass);
            return;
        }
        EXPECT_EQ(pFiler->readInt16(), 1);
        const std::int32_t old = pFiler->readInt32();
        try
        {
            for (int i = 0; i < m_readExtra; ++i) pFiler->readUInt8();
        }
        catch (const WzError& e)
        {
            s_readError = e.code();
            throw;
        }
        ++s_replays;
        setProbe(old);
    }

    std::int32_t m_probe = 0;
    // Bytes past the value this object's replay reads.
    int m_readExtra = 0;
    static int s_readError;
    static int s_replays;
};
int UndoProbe::s_readError = 0;
int UndoProbe::s_replays = 0;
} // namespace

WZ_RX_DEFINE_MEMBERS(UndoProbe, TestObject)

namespace
{
class UndoFilerTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        UndoProbe::rxInit();
    }
    static void TearDownTestSuite()
    {
        UndoProbe::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_pDb->suspendUndoRecording(false);
        ASSERT_TRUE(m_pDb->undoFiler(true));
        UndoProbe::s_readError = 0;
        UndoProbe::s_replays = 0;
    }
    void TearDown() override { m_pDb.release(); }

    WzDbUndoFiler* filer() const { return static_cast<WzDbUndoFiler*>(m_pDb->undoFiler(false)); }
    WzDbObjectId addProbe()
    {
        WzSmartPtr<UndoProbe> p(new UndoProbe(), kWzAttach);
        return m_pDb->addObject(p.get());
    }
    void setProbe(const WzDbObjectId& id, std::int32_t v, int extra = 0)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        static_cast<UndoProbe*>(p.get())->setProbe(v, extra);
    }
    std::int32_t probe(const WzDbObjectId& id)
    {
        return static_cast<UndoProbe*>(id.openOrThrow(WzDb::kForRead, true).get())->probe();
    }
    bool undoing(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
        return WzDbObjectImpl::getImpl(p.get())->isSet(WzDbObjectImpl::kOpenForUndo);
    }
    static std::vector<std::uint8_t> bytesOf(WzDbUndoFiler* p)
    {
        std::vector<std::uint8_t> bytes(p->size());
        p->seek(0, 0);
        if (!bytes.empty()) p->readBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return bytes;
    }
};

// A replay that reads one byte too few or one too many fails with 46; the
// rest of the change is taken back to where the database stood, and no
// object is left marked as being undone.
TEST_F(UndoFilerTest, ARecordReadShortOrLongFailsAndTheChangeIsRolledBack)
{
    struct Case
    {
        int written, read;
    };
    for (const Case c : {Case{1, 0}, Case{0, 1}, Case{3, 1}})
    {
        SCOPED_TRACE(testing::Message() << "written " << c.written << " read " << c.read);
        const WzDbObjectId bad = addProbe(), good = addProbe();
        static_cast<UndoProbe*>(bad.openOrThrow(WzDb::kForRead).get())->m_readExtra = c.read;
        UndoProbe::s_readError = 0;

        // Aborting a transaction: the failing record is passed over (a
        // replay that stopped short has run; one that read too far has
        // not), the others are undone, the transaction is left.
        m_pDb->startTransaction();
        setProbe(good, 5);
        setProbe(bad, 7, c.written);
        EXPECT_EQ(thrownCode([&] { m_pDb->abortTransaction(); }), eUnexpectedEndOfFile);
        EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
        EXPECT_EQ(probe(good), 0);
        EXPECT_EQ(probe(bad), c.read > c.written ? 7 : 0);
        EXPECT_FALSE(undoing(good));
        EXPECT_FALSE(undoing(bad));
        if (c.read > c.written)
        {
            EXPECT_EQ(UndoProbe::s_readError, eUnexpectedEndOfFile);
        }

        // Undoing a step: what was undone before the failing record is
        // redone, so the step stays as it was.
        m_pDb->startUndoRecord();
        setProbe(bad, 8, c.written);
        setProbe(good, 9);
        EXPECT_EQ(thrownCode([&] { m_pDb->undo(); }), eUnexpectedEndOfFile);
        EXPECT_EQ(probe(good), 9);
        // A replay that stopped short had run and recorded its redo (with no
        // extra bytes), which brings the value back unless the class reads
        // that one wrong as well.
        EXPECT_EQ(probe(bad), c.read > c.written || c.read == 0 ? 8 : 0);
        EXPECT_FALSE(undoing(good));
        EXPECT_FALSE(undoing(bad));
    }
}

// A record whose class slot holds no class is refused before the object is
// touched.
TEST_F(UndoFilerTest, AClassSlotPastTheRegistryIsRefused)
{
    const WzDbObjectId id = addProbe();
    m_pDb->startTransaction();
    setProbe(id, 4);
    WzDbUndoFiler* p = filer();
    // previous (8), id (4 + 8), whole-state flag (1), then the class slot.
    const std::int64_t slot = p->lastRecordPosition() + 21;
    p->seek(slot, 0);
    p->writeInt32(0x3FFFFFF0);
    p->seek(0, 2);
    EXPECT_EQ(thrownCode([&] { m_pDb->abortTransaction(); }), eNotThatKindOfClass);
    EXPECT_EQ(UndoProbe::s_replays, 0);
    EXPECT_EQ(probe(id), 4);
    EXPECT_EQ(m_pDb->numActiveTransactions(), 0);
}

// Depths 1 and 2 share one chain: aborting depth 2 replays down to its group
// start and leaves the level-1 records; aborting depth 1 empties the chain.
TEST_F(UndoFilerTest, NestedLevelsReplayToTheirOwnGroupStart)
{
    const WzDbObjectId outer = addProbe(), inner = addProbe();
    m_pDb->startTransaction();
    setProbe(outer, 1);
    m_pDb->startTransaction();
    setProbe(inner, 2);
    setProbe(outer, 3);
    m_pDb->abortTransaction();
    EXPECT_EQ(probe(inner), 0);
    EXPECT_EQ(probe(outer), 1);
    EXPECT_EQ(filer()->currentLevel(), 2);
    EXPECT_GE(filer()->lastRecordPosition(), 0);
    m_pDb->abortTransaction();
    EXPECT_EQ(probe(outer), 0);
    EXPECT_EQ(filer()->currentLevel(), 1);
    EXPECT_EQ(filer()->lastRecordPosition(), -1);
    EXPECT_EQ(filer()->size(), 0u);
}

// Undo to level 0 of an empty filer leaves it empty with no group open.
TEST_F(UndoFilerTest, UndoOfAnEmptyFilerLeavesNothing)
{
    const WzSmartPtr<WzDbUndoFiler> p = WzDbUndoFiler::createObject(m_pDb.get());
    p->undoTo(0);
    EXPECT_EQ(p->size(), 0u);
    EXPECT_FALSE(p->groupOpen());
    EXPECT_EQ(p->lastRecordPosition(), -1);
    EXPECT_EQ(thrownCode([&] { m_pDb->undo(); }), eUndoOperationIsNotAvailable);
}

// A level-0 group start leaves only itself in the stream and drops the redo
// filer; a group start of another level appends.
TEST_F(UndoFilerTest, AnUndoStepDiscardsEarlierRecordsAndTheRedo)
{
    const WzDbObjectId id = addProbe();
    m_pDb->startUndoRecord();
    setProbe(id, 1);
    m_pDb->undo();
    ASSERT_TRUE(filer()->redoFiler(false));
    m_pDb->startUndoRecord();
    EXPECT_EQ(filer()->lastRecordPosition(), 0);
    EXPECT_FALSE(filer()->redoFiler(false));
    m_pDb->redo();  // nothing to redo any more
    EXPECT_EQ(probe(id), 0);

    setProbe(id, 2);
    const std::size_t before = filer()->size();
    filer()->writeUndoMark(3);
    EXPECT_GT(filer()->lastRecordPosition(), 0);
    EXPECT_GT(filer()->size(), before);
    EXPECT_EQ(filer()->currentLevel(), 3);
}

// Records of an outermost transaction with no undo step open are dropped:
// no replay could reach them.
TEST_F(UndoFilerTest, AnOutermostTransactionOutsideAStepKeepsNoRecords)
{
    const WzDbObjectId id = addProbe();
    m_pDb->startTransaction();
    setProbe(id, 6);
    m_pDb->endTransaction();
    EXPECT_EQ(filer()->size(), 0u);
    EXPECT_EQ(probe(id), 6);
    EXPECT_EQ(thrownCode([&] { m_pDb->undo(); }), eUndoOperationIsNotAvailable);

    // Inside a step they stay, and the step undoes them.
    m_pDb->startUndoRecord();
    m_pDb->startTransaction();
    setProbe(id, 7);
    m_pDb->endTransaction();
    m_pDb->undo();
    EXPECT_EQ(probe(id), 6);
}

// Texts: a 16-bit count, the empty text as two zero bytes, and a count of
// 65,535 or more as 0xFFFF followed by 32 bits.
TEST_F(UndoFilerTest, TextsCarryTheirCount)
{
    struct Case
    {
        std::size_t length;
        std::vector<std::uint8_t> head;
    };
    const std::vector<Case> cases = {
        {0, {0, 0}},
        {1, {1, 0}},
        {65534, {0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
        {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const WzSmartPtr<WzDbUndoFiler> p = WzDbUndoFiler::createObject(m_pDb.get());
        std::u16string text(c.length, u'x');
        if (!text.empty()) text.back() = u'y';
        p->writeString(WzString(text.c_str(), static_cast<std::int32_t>(text.size())));
        const std::vector<std::uint8_t> bytes = bytesOf(p.get());
        ASSERT_EQ(bytes.size(), c.head.size() + 2 * c.length);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.head.size())), c.head);
        p->seek(0, 0);
        const WzString back = p->readString();
        EXPECT_EQ(back.getLength(), static_cast<std::int32_t>(c.length));
        if (c.length)
        {
            EXPECT_EQ(back.chars()[c.length - 1], u'y');
        }
    }
    // A count past the bytes written is refused.
    const WzSmartPtr<WzDbUndoFiler> p = WzDbUndoFiler::createObject(m_pDb.get());
    p->writeInt16(40);
    p->writeInt16(0x41);
    p->seek(0, 0);
    EXPECT_EQ(thrownCode([&] { p->readString(); }), eUnexpectedEndOfFile);
}

// An object erased after its change comes back with its value when the step
// is undone; an object base record of an unknown opcode (15) is passed over.
TEST_F(UndoFilerTest, ErasedObjectsReplayAndUnknownBaseOpcodesAreIgnored)
{
    const WzDbObjectId id = addProbe();
    m_pDb->startUndoRecord();
    setProbe(id, 3);
    ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    {
        // A record of the base class with opcode 15 and no data.
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite, true);
        filer()->writeObjectRecord(p.get(), false);
        filer()->beginPartialRecord(WzDbObject::desc(), 15);
    }
    m_pDb->undo();
    EXPECT_FALSE(id.isErased());
    EXPECT_EQ(probe(id), 0);
    m_pDb->redo();
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(probe(id), 3);
}

// Opcode 10: the recorded pairs translate the object's references back; the
// redo record translates them forward again.
TEST_F(UndoFilerTest, IdTranslationIsUndoneAndRedone)
{
    const WzDbObjectId id = addProbe(), oldRef = addClosed(), newRef = addClosed();
    id.openOrThrow(WzDb::kForWrite)->addPersistentReactor(oldRef);
    m_pDb->startUndoRecord();
    {
        // What a check-in's exchange does: the reference moved to newRef,
        // recorded as (new, old) pairs ended by the null id.
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        p->removePersistentReactor(oldRef);
        p->addPersistentReactor(newRef);
    }
    // Only the translation record is replayed: the reactor records above
    // are dropped by a new step.
    m_pDb->startUndoRecord();
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        filer()->writeObjectRecord(p.get(), false);
        filer()->beginPartialRecord(WzDbObject::desc(), WzDbObject::kXlateUndoOpcode);
        filer()->writeSoftPointerId(newRef);
        filer()->writeSoftPointerId(oldRef);
        filer()->writeSoftPointerId(WzDbObjectId());
    }
    EXPECT_EQ(thrownCode([&] { m_pDb->undo(); }), eOk);
    auto reactors = [&] { return id.openOrThrow(WzDb::kForRead)->persistentReactors(); };
    EXPECT_TRUE(reactors().contains(oldRef));
    EXPECT_FALSE(reactors().contains(newRef));
    m_pDb->redo();
    EXPECT_TRUE(reactors().contains(newRef));
    EXPECT_FALSE(reactors().contains(oldRef));
}
} // namespace
