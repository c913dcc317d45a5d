// Dictionaries: keys without regard to case, anonymous keys, holes with stable
// item indices, replacement and erase notifications, renames, the partial undo
// records and their replay, the audit, and iterators that outlive the
// dictionary's open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DictionaryFixture.h"
#include "database/audit/WzAuditInfo.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "support/WzTestSupport.h"

namespace dictionary_test
{
// Drives a dictionary through its calls and checks the keys, ids, item slots and undo data that
// result. The tests get a dictionary from addDictionary, open it with openDict and fill it mostly
// with store, which hands back the id of the object it put in; implOf gives access to m_items
// where the slot itself matters. In the tests that call recordUndo, the call comes before the
// dictionary is created. Inner scopes let go of the dictionary pointer before an undo, an audit or
// an open in another mode, so that no earlier open is still held.
class DictionaryTest : public dictionary_fixture::DictionaryFixture
{
};

using Keys = std::vector<std::u16string>;

TEST_F(DictionaryTest, KeysDifferingInCaseAreOneKeyAndReplacingErasesTheOldObject)
{
    recordUndo();
    const WzDbObjectId dictId = addDictionary();
    const WzDbDictionaryPtr pDict = openDict(dictId);
    const WzDbObjectId first = store(pDict, u"Layout1");
    const WzDbObjectId second = store(pDict, u"LAYOUT1");
    // Both spellings meet in one slot: the second store swaps the id in the existing entry, so the
    // count stays at 1 and a third spelling finds the new object.
    EXPECT_EQ(pDict->numEntries(), 1u);
    EXPECT_EQ(pDict->getAt(WzString(u"layout1")), second);
    // The stored key keeps its first spelling.
    EXPECT_EQ(keys(pDict, 0), Keys{u"Layout1"});
    EXPECT_TRUE(first.isErased());
    EXPECT_FALSE(second.isErased());
    // The old object's erase notification did not take the entry away.
    EXPECT_TRUE(pDict->hasObject(second));
    // The replacing object must be tied to the dictionary as a fresh entry would be, both as owner
    // and as persistent reactor, since the reactor is how a later erase reaches the dictionary.
    EXPECT_EQ(second.openOrThrow()->ownerId(), dictId);
    EXPECT_TRUE(second.openOrThrow()->hasPersistentReactor(dictId));

    // Starts as eOk so that the check below proves getAt wrote the status itself. A missing key is
    // no exception here: the lookups answer with a null id, false or a null pointer.
    WzResult status = eOk;
    EXPECT_TRUE(pDict->getAt(WzString(u"Layout2"), &status).isNull());
    EXPECT_EQ(status, eKeyNotFound);
    EXPECT_FALSE(pDict->has(WzString(u"Layout2")));
    EXPECT_FALSE(pDict->openAt(WzString(u"Layout2"), WzDb::kForRead));
}

TEST_F(DictionaryTest, AnonymousKeysAreNumberedFromOne)
{
    const WzDbDictionaryPtr pDict = openDict(addDictionary());
    store(pDict, u"*");
    store(pDict, u"*Something");
    store(pDict, u"");
    // A leading star or an empty key asks for a generated key, and whatever follows the star is
    // dropped: "*Something" becomes "*A2". Order 1 lists the entries as they were added.
    EXPECT_EQ(keys(pDict, 1), (Keys{u"*A1", u"*A2", u"*A3"}));
    // A key that only contains a star later, and a failed rename, use no number / one number.
    EXPECT_EQ(pDict->expandAnonymousKey(WzString(u"A*")), WzString(u"A*"));
    EXPECT_FALSE(pDict->rename(WzString(u"missing"), WzString(u"*x")));
    // The three stores took 1 to 3 and the rename of the missing key took 4 although it failed, so
    // the next number is 5. Numbers may therefore have gaps.
    EXPECT_EQ(pDict->expandAnonymousKey(WzString(u"*")), WzString(u"*A5"));
}

TEST_F(DictionaryTest, StoringTheSameObjectTwiceRecordsNothing)
{
    recordUndo();
    const WzDbDictionaryPtr pDict = openDict(addDictionary());
    // The pointer is kept because the same object has to be passed to setAt twice; store would
    // make a new one and lead to a replacement instead.
    TestObjectPtr p(new TestObject(), kWzAttach);
    const WzDbObjectId id = pDict->setAt(WzString(u"K"), p.get());
    const std::size_t recorded = static_cast<WzDbUndoFiler*>(m_pDb->undoFiler())->size();
    EXPECT_EQ(pDict->setAt(WzString(u"k"), p.get()), id);
    EXPECT_EQ(pDict->numEntries(), 1u);
    EXPECT_FALSE(id.isErased());
    // Only the write-open step's record head was added, no dictionary opcode.
    const std::size_t after = static_cast<WzDbUndoFiler*>(m_pDb->undoFiler())->size();
    // The limit leaves room for the record head without fixing its exact size. The sizes are
    // unsigned, so a filer that shrank would wrap to a huge difference and fail as well.
    EXPECT_LT(after - recorded, 40u);
    // Storing again must not attach the dictionary a second time.
    EXPECT_EQ(p->persistentReactors().length(), 1u);
}

TEST_F(DictionaryTest, RemovalLeavesAHoleAndBothOrdersSkipIt)
{
    const WzDbDictionaryPtr pDict = openDict(addDictionary());
    store(pDict, u"c");
    const WzDbObjectId b = store(pDict, u"B");
    store(pDict, u"a");
    EXPECT_EQ(keys(pDict, 0), (Keys{u"a", u"B", u"c"}));
    // The lookup for removal ignores case too: "b" removes the entry stored as "B". The slots are
    // c = 0, B = 1, a = 2, so the hole is at index 1.
    EXPECT_EQ(pDict->removeByKey(WzString(u"b")), b);
    EXPECT_EQ(pDict->numEntries(), 2u);
    EXPECT_EQ(implOf(pDict)->m_items.size(), 3u);
    EXPECT_TRUE(implOf(pDict)->m_items[1].key.isEmpty());
    EXPECT_EQ(keys(pDict, 0), (Keys{u"a", u"c"}));
    // Order 0 goes by key and order 1 by slot, hence "a", "c" above and "c", "a" here. Both must
    // step over the empty slot 1.
    EXPECT_EQ(keys(pDict, 1), (Keys{u"c", u"a"}));
    // The removed object keeps its owner and reactor.
    EXPECT_EQ(b.openOrThrow()->ownerId(), pDict->objectId());
    EXPECT_TRUE(pDict->removeByKey(WzString(u"b")).isNull());
    // A new key goes to a new slot; the hole stays.
    store(pDict, u"d");
    EXPECT_EQ(implOf(pDict)->m_items.size(), 4u);
    // The object has no entry any more, so removing it by id changes nothing: c, a and d remain.
    pDict->removeById(b);
    EXPECT_EQ(pDict->numEntries(), 3u);
    // A null id must give an empty name even while the items contain a hole.
    EXPECT_TRUE(pDict->nameAt(WzDbObjectId()).isEmpty());
}

TEST_F(DictionaryTest, ErasingAnEntryRemovesItUnlessUndoing)
{
    recordUndo();
    const WzDbObjectId dictId = addDictionary();
    WzDbObjectId a, b;
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        a = store(pDict, u"A");
        b = store(pDict, u"B");
    }
    // Marks the point undo returns to. The two stores lie before it and survive; the erase and the
    // removal it causes lie after it and are rolled back.
    m_pDb->startUndoRecord();
    ASSERT_EQ(a.openOrThrow(WzDb::kForWrite)->erase(), eOk);
    EXPECT_FALSE(openDict(dictId, WzDb::kForRead)->has(WzString(u"A")));
    EXPECT_TRUE(openDict(dictId, WzDb::kForRead)->has(WzString(u"B")));
    // Undo brings the object and, through the dictionary's own record, its entry back.
    m_pDb->undo();
    EXPECT_FALSE(a.isErased());
    const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
    EXPECT_EQ(pDict->getAt(WzString(u"A")), a);
    // The entry has to return to its old slot 0, not to a new one at the end, as item indices are
    // stable.
    EXPECT_EQ(implOf(pDict)->m_items[0].id, a);
    EXPECT_EQ(pDict->numEntries(), 2u);
}

TEST_F(DictionaryTest, RenameRules)
{
    const WzDbDictionaryPtr pDict = openDict(addDictionary());
    const WzDbObjectId abc = store(pDict, u"abc");
    const WzDbObjectId other = store(pDict, u"other");
    // A key may be renamed to another spelling of itself, and the new spelling is then stored,
    // unlike a second store, which keeps the first one. Taking the key of another entry is refused
    // in whatever case it is written.
    EXPECT_TRUE(pDict->rename(WzString(u"abc"), WzString(u"ABC")));
    EXPECT_EQ(keys(pDict, 0), (Keys{u"ABC", u"other"}));
    EXPECT_FALSE(pDict->rename(WzString(u"ABC"), WzString(u"OTHER")));
    EXPECT_FALSE(pDict->rename(WzString(u"ABC"), WzString()));
    EXPECT_FALSE(pDict->rename(WzString(u"nothing"), WzString(u"x")));
    // The refused renames must have left both entries as they were.
    EXPECT_EQ(pDict->getAt(WzString(u"abc")), abc);
    EXPECT_EQ(pDict->getAt(WzString(u"other")), other);
    EXPECT_TRUE(pDict->rename(WzString(u"ABC"), WzString(u"zz")));
    // The new key moves the entry in sorted order: "abc" stood before "other", "zz" stands after
    // it.
    EXPECT_EQ(keys(pDict, 0), (Keys{u"other", u"zz"}));
}

TEST_F(DictionaryTest, UndoReplaysEveryOpcodeAndKeepsItemIndices)
{
    recordUndo();
    const WzDbObjectId dictId = addDictionary();
    WzDbObjectId a, b, c, replaced;
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        a = store(pDict, u"a");
        b = store(pDict, u"b");
        c = store(pDict, u"c");
        replaced = store(pDict, u"r");
    }
    m_pDb->startUndoRecord();
    WzDbObjectId added, replacement;
    {
        // Four changes on separate keys, one for each opcode, so that a replay error shows up in
        // its own entry. The slots before them are a = 0, b = 1, c = 2, r = 3.
        const WzDbDictionaryPtr pDict = openDict(dictId);
        ASSERT_EQ(pDict->removeByKey(WzString(u"b")), b);  // opcode 2
        added = store(pDict, u"new");                        // opcode 0
        ASSERT_TRUE(pDict->rename(WzString(u"c"), WzString(u"cc"))); // opcode 3
        replacement = store(pDict, u"R");                   // opcode 1
        ASSERT_TRUE(replaced.isErased());
    }
    m_pDb->undo();
    const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
    EXPECT_EQ(keys(pDict, 0), (Keys{u"a", u"b", u"c", u"r"}));
    // Two things have to come back here: the id in the entry and the old object, which the
    // replacement had erased.
    EXPECT_EQ(pDict->getAt(WzString(u"r")), replaced);
    EXPECT_FALSE(replaced.isErased());
    EXPECT_EQ(implOf(pDict)->m_items[1].id, b);
    EXPECT_EQ(implOf(pDict)->m_items[1].key, WzString(u"b"));
    EXPECT_FALSE(pDict->hasObject(added));
    EXPECT_FALSE(pDict->hasObject(replacement));
    EXPECT_EQ(pDict->numEntries(), 4u);
}

TEST_F(DictionaryTest, ReadersRepeatingAKeyFindTheFirstRead)
{
    const WzDbDictionaryPtr pDict = openDict(addDictionary());
    WzDbDictionaryImpl* pImpl = implOf(pDict);
    std::vector<WzDbObjectId> ids;
    const char16_t* keysRead[] = {u"zeta", u"DUP", u"alpha", u"dup", u"Dup", u"mid"};
    for (const char16_t* key : keysRead)
    {
        ids.push_back(addClosed());
        // Adds the entry without looking for an equal key, which is how three spellings of "dup"
        // can stand side by side; setAt would have merged them into one.
        pImpl->appendUnchecked(WzString(key), ids.back());
    }
    EXPECT_FALSE(pImpl->m_bSorted);
    // The entries at 1, 3 and 4 all match; the one read first wins. The sort must also keep equal
    // keys in the order read, as the next check shows with "DUP", "dup", "Dup".
    EXPECT_EQ(pDict->getAt(WzString(u"dup")), ids[1]);
    EXPECT_EQ(keys(pDict, 0), (Keys{u"alpha", u"DUP", u"dup", u"Dup", u"mid", u"zeta"}));
}

TEST_F(DictionaryTest, KeyOrderIgnoresCaseAndFollowsLetters)
{
    const WzDbDictionaryPtr pDict = openDict(addDictionary());
    // The places of "_x" and the umlaut key are not fixed by this test; they only have to agree
    // with compareNoCase. The strict comparison also rules out equal neighbours.
    for (const char16_t* key : {u"b", u"A", u"_x", u"\u00C4rger", u"a1", u"C"}) store(pDict, key);
    const Keys sorted = keys(pDict, 0);
    ASSERT_EQ(sorted.size(), 6u);
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LT(WzString(sorted[i - 1].c_str()).compareNoCase(WzString(sorted[i].c_str())), 0) << i;
    // Case is ignored: "A" and "a1" come before "b", which comes before "C".
    const auto pos = [&](const char16_t* k) { return std::find(sorted.begin(), sorted.end(), k) - sorted.begin(); };
    EXPECT_LT(pos(u"A"), pos(u"b"));
    // This is the pair that tells the orders apart: by plain code units "C" (0x43) would come
    // before "b" (0x62).
    EXPECT_LT(pos(u"b"), pos(u"C"));
}

TEST_F(DictionaryTest, AuditReportsDuplicatesMergeStyleAndUnopenableEntries)
{
    recordUndo();
    for (const bool fix : {false, true})
    {
        const WzDbObjectId dictId = addDictionary();
        WzDbObjectId shared, gone;
        {
            const WzDbDictionaryPtr pDict = openDict(dictId);
            shared = store(pDict, u"one");
            gone = store(pDict, u"gone");
            // setAt is bypassed to get one object under two keys, the second of the three errors;
            // merge style 9 is the first and the erased object the third.
            implOf(pDict)->appendUnchecked(WzString(u"two"), shared);
            pDict->setMergeStyle(9);
        }
        // Erased without the notification reaching the dictionary.
        gone.stub()->setFlags(WzDbStub::kErased);

        WzAuditInfo info;
        info.setFixErrors(fix);
        // Repairing changes the dictionary and needs it open for write; reporting alone works on a
        // read open.
        openDict(dictId, fix ? WzDb::kForWrite : WzDb::kForRead)->audit(&info);
        EXPECT_EQ(info.errorCount(), 3) << fix;
        EXPECT_EQ(info.fixCount(), fix ? 3 : 0);
        ASSERT_EQ(info.reportLines().size(), 3u);
        EXPECT_EQ(info.reportLines()[0].value, WzString(u"Duplicate record cloning (merge) flag (9)"));
        EXPECT_EQ(info.reportLines()[0].validation, WzString(u"Not 0..5"));
        EXPECT_EQ(info.reportLines()[0].defaultValue, WzString(u"Set to 1"));
        EXPECT_EQ(info.reportLines()[1].value,
                  WzString(u"Multiple entries of reference ") + WzDbObjectId::handleText(shared));
        EXPECT_EQ(info.reportLines()[2].defaultValue, WzString(u"Removed"));

        const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
        EXPECT_EQ(pDict->mergeStyle(), fix ? 1 : 9);
        // Without fixing, all three entries stay, the erased one included. With fixing, "two" goes
        // as the repeated reference and "gone" as unopenable, which leaves "one".
        EXPECT_EQ(pDict->numEntries(), fix ? 1u : 3u);
        EXPECT_EQ(pDict->getAt(WzString(u"one")), shared);
        EXPECT_EQ(pDict->has(WzString(u"two")), !fix);
        gone.stub()->clearFlags(WzDbStub::kErased);
    }
}

TEST_F(DictionaryTest, IteratorOutlivesTheDictionarysOpen)
{
    const WzDbObjectId dictId = addDictionary();
    WzDbObjectId a;
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        a = store(pDict, u"a");
        store(pDict, u"b");
    }
    WzDbDictionaryIteratorPtr it;
    {
        const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
        it = pDict->newIterator(0);
    }
    // The iterator's reference keeps the dictionary open and in memory.
    ASSERT_FALSE(it->done());
    EXPECT_EQ(it->objectId(), a);
    // next tells whether there is an entry after the step, so moving past "b" gives false and done
    // turns true. From there name and objectId throw instead of returning something empty.
    EXPECT_TRUE(it->next());
    EXPECT_EQ(it->name(), WzString(u"b"));
    EXPECT_FALSE(it->next());
    EXPECT_TRUE(it->done());
    EXPECT_EQ(thrownCode([&] { it->name(); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { it->objectId(); }), eInvalidIndex);
    // seek also works from the end position and makes the iterator usable again.
    EXPECT_TRUE(it->seek(a));
    EXPECT_EQ(it->name(), WzString(u"a"));
    it = nullptr;
    // Once the iterator is gone the dictionary opens for write again.
    EXPECT_TRUE(openDict(dictId)->isWriteEnabled());
}

TEST_F(DictionaryTest, ErrorsOfTheOperations)
{
    WzDbDictionaryPtr pLoose = WzDbDictionary::createObject();
    // The dictionary is in no database either, so this pins the order of the checks: the null
    // object is reported first.
    EXPECT_EQ(thrownCode([&] { pLoose->setAt(WzString(u"k"), nullptr); }), eNullEntityPointer);
    TestObjectPtr p(new TestObject(), kWzAttach);
    EXPECT_EQ(thrownCode([&] { pLoose->setAt(WzString(u"k"), p.get()); }), eObjectNotInDatabase);
    const WzDbObjectId dictId = addDictionary();
    const WzDbDictionaryPtr pRead = openDict(dictId, WzDb::kForRead);
    // The same object that failed above for want of a database now meets a resident dictionary,
    // where the read open is what stops it.
    EXPECT_EQ(thrownCode([&] { pRead->setAt(WzString(u"k"), p.get()); }), eNotOpenedForWrite);
    EXPECT_EQ(thrownCode([&] { pRead->setTreatElementsAsHard(true); }), eNotOpenedForWrite);
    // A new dictionary has merge style 1, and the refused calls have not changed it.
    EXPECT_EQ(pRead->mergeStyle(), 1);
}
} // namespace dictionary_test
