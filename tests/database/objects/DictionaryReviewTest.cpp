// Attacks on dictionaries: undo steps that remove, add and rename several
// entries before they are undone, erasing entry objects under undo, keys a
// file repeats in other letter case, entries naming their own dictionary,
// iterators over a dictionary that shrinks under them, and merge styles out of
// range from both file forms. After each, the sorted index must list every live
// item once, in key order.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "database/CommonDataFixture.h"
#include "database/DictionaryFixture.h"
#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"
#include "support/WzTestSupport.h"

namespace dictionary_review_test
{
using common_data_test::KindDwgFiler;
using Keys = std::vector<std::u16string>;

class DictionaryReviewTest : public dictionary_fixture::DictionaryFixture
{
protected:
    // The sorted index lists each live item (not a hole) exactly once and,
    // once sorted, in key order.
    static void expectConsistent(const WzDbDictionaryPtr& pDict, const std::string& where)
    {
        WzDbDictionaryImpl* pImpl = implOf(pDict);
        pImpl->sortIfNeeded();
        std::multiset<std::uint32_t> listed(pImpl->m_sortedIndex.begin(), pImpl->m_sortedIndex.end());
        for (std::uint32_t i = 0; i < pImpl->m_items.size(); ++i)
        {
            const bool hole = pImpl->m_items[i].id.isNull() && pImpl->m_items[i].key.isEmpty();
            EXPECT_EQ(listed.count(i), hole ? 0u : 1u) << where << " item " << i;
        }
        for (std::size_t p = 1; p < pImpl->m_sortedIndex.size(); ++p)
            EXPECT_LE(pImpl->m_items[pImpl->m_sortedIndex[p - 1]].key.compareNoCase(
                          pImpl->m_items[pImpl->m_sortedIndex[p]].key),
                      0)
                << where << " position " << p;
    }
};

TEST_F(DictionaryReviewTest, UndoStepsOfSeveralChangesRestoreItemsIndicesAndOrder)
{
    struct Step
    {
        const char* name;
        void (*change)(const WzDbDictionaryPtr&);
    };
    const Step steps[] = {
        {"remove three in turn",
         [](const WzDbDictionaryPtr& p)
         {
             p->removeByKey(WzString(u"b"));
             p->removeByKey(WzString(u"d"));
             p->removeByKey(WzString(u"a"));
         }},
        {"remove then store the key again",
         [](const WzDbDictionaryPtr& p)
         {
             p->removeByKey(WzString(u"B"));
             store(p, u"b");
             store(p, u"e");
         }},
        {"rename, rename back in other case, remove",
         [](const WzDbDictionaryPtr& p)
         {
             ASSERT_TRUE(p->rename(WzString(u"c"), WzString(u"zz")));
             ASSERT_TRUE(p->rename(WzString(u"zz"), WzString(u"C")));
             p->removeByKey(WzString(u"c"));
         }},
        {"replace twice then remove",
         [](const WzDbDictionaryPtr& p)
         {
             store(p, u"a");
             store(p, u"A");
             p->removeByKey(WzString(u"a"));
         }},
        {"remove all and add anonymous",
         [](const WzDbDictionaryPtr& p)
         {
             for (const char16_t* k : {u"d", u"c", u"b", u"a"}) p->removeByKey(WzString(k));
             store(p, u"*");
             store(p, u"");
         }},
    };
    for (const Step& step : steps)
    {
        recordUndo();
        const WzDbObjectId dictId = addDictionary();
        std::vector<WzDbObjectId> ids;
        {
            const WzDbDictionaryPtr pDict = openDict(dictId);
            for (const char16_t* k : {u"a", u"b", u"c", u"d"}) ids.push_back(store(pDict, k));
        }
        m_pDb->startUndoRecord();
        {
            const WzDbDictionaryPtr pDict = openDict(dictId);
            step.change(pDict);
            expectConsistent(pDict, std::string(step.name) + " before undo");
        }
        m_pDb->undo();
        const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
        expectConsistent(pDict, step.name);
        EXPECT_EQ(keys(pDict, 0), (Keys{u"a", u"b", u"c", u"d"})) << step.name;
        EXPECT_EQ(pDict->numEntries(), 4u) << step.name;
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_EQ(implOf(pDict)->m_items[i].id, ids[i]) << step.name << " " << i;
            EXPECT_FALSE(ids[i].isErased()) << step.name << " " << i;
        }
        EXPECT_EQ(pDict->getAt(WzString(u"C")), ids[2]) << step.name;
    }
}

TEST_F(DictionaryReviewTest, ErasingAnEntryObjectUnderUndoComesBackWithItsEntry)
{
    recordUndo();
    const WzDbObjectId dictId = addDictionary();
    WzDbObjectId a, b;
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        a = store(pDict, u"alpha");
        b = store(pDict, u"beta");
    }
    m_pDb->startUndoRecord();
    ASSERT_EQ(a.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    {
        const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
        EXPECT_FALSE(pDict->has(WzString(u"alpha")));
        EXPECT_EQ(pDict->numEntries(), 1u);
        expectConsistent(pDict, "erased");
    }
    m_pDb->undo();
    const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
    EXPECT_FALSE(a.isErased());
    EXPECT_EQ(pDict->getAt(WzString(u"ALPHA")), a);
    EXPECT_EQ(implOf(pDict)->m_items[0].id, a);
    EXPECT_EQ(pDict->getAt(WzString(u"beta")), b);
    expectConsistent(pDict, "undone");
}

TEST_F(DictionaryReviewTest, EntryNamingItsOwnDictionary)
{
    const WzDbObjectId dictId = addDictionary();
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        store(pDict, u"other");
        // A dictionary stored in itself: owner and entry make a loop.
        EXPECT_EQ(pDict->setAt(WzString(u"me"), pDict.get()), dictId);
        EXPECT_EQ(pDict->ownerId(), dictId);
        EXPECT_EQ(pDict->getAt(WzString(u"ME")), dictId);
        expectConsistent(pDict, "stored");
    }
    // Erased while it holds itself: iteration and the file form skip the
    // erased entry.
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        EXPECT_EQ(pDict->setAt(WzString(u"me"), pDict.get()), dictId);
        ASSERT_EQ(pDict->erase(true), eOk);
        EXPECT_EQ(keys(pDict, 0), (Keys{u"other"}));
        EXPECT_EQ(keys(pDict, 1), (Keys{u"other"}));
        expectConsistent(pDict, "erased");
    }
}

TEST_F(DictionaryReviewTest, IteratorsOverADictionaryThatShrinksUnderThem)
{
    for (const int kind : {0, 1})
    {
        const WzDbObjectId dictId = addDictionary();
        const WzDbDictionaryPtr pDict = openDict(dictId);
        for (const char16_t* k : {u"a", u"b", u"c", u"d", u"e"}) store(pDict, k);
        WzDbDictionaryIteratorPtr it = pDict->newIterator(kind);
        ASSERT_TRUE(it->next());
        ASSERT_TRUE(it->next());
        ASSERT_TRUE(it->next());  // at "d"
        EXPECT_EQ(it->name(), WzString(u"d"));
        // Everything from the current entry on goes.
        for (const char16_t* k : {u"d", u"e", u"c"}) pDict->removeByKey(WzString(k));
        Keys rest;
        int guard = 0;
        while (!it->done() && ++guard < 10)
        {
            rest.emplace_back(it->name().chars());
            it->next();
        }
        EXPECT_LT(guard, 10) << kind;
        // Key order: the position lies past the shrunk index, so the walk is
        // done. Insertion order: the position holds the current entry's hole
        // (no key, null id) until the next step passes the holes after it.
        EXPECT_EQ(rest, kind == 0 ? Keys{} : Keys{u""}) << kind;
        EXPECT_EQ(thrownCode([&] { it->name(); }), eInvalidIndex) << kind;
    }
}

TEST_F(DictionaryReviewTest, KeysAFileRepeatsAreReportedAndRenamedByTheAudit)
{
    for (const bool fix : {false, true})
    {
        const WzDbObjectId dictId = addDictionary();
        std::vector<WzDbObjectId> ids;
        {
            const WzDbDictionaryPtr pDict = openDict(dictId);
            WzDbDictionaryImpl* pImpl = implOf(pDict);
            // As a file read appends them: "Layout1" twice in other case, a
            // third spelling, and one key once.
            for (const char16_t* k : {u"Layout1", u"solo", u"LAYOUT1", u"layout1", u"SOLO"})
            {
                ids.push_back(addClosed());
                pImpl->appendUnchecked(WzString(k), ids.back());
            }
        }
        // An erased repeat counts once, as an entry that does not open.
        ids.back().stub()->setFlags(WzDbStub::kErased);
        WzAuditInfo info;
        info.setFixErrors(fix);
        openDict(dictId, fix ? WzDb::kForWrite : WzDb::kForRead)->audit(&info);
        EXPECT_EQ(info.errorCount(), 3) << fix;
        EXPECT_EQ(info.fixCount(), fix ? 3 : 0) << fix;
        ASSERT_EQ(info.reportLines().size(), 3u) << fix;
        EXPECT_EQ(info.reportLines()[1].value, WzString(u"Duplicate record name \"LAYOUT1\""));
        EXPECT_EQ(info.reportLines()[2].value, WzString(u"Duplicate record name \"layout1\""));
        EXPECT_EQ(info.reportLines()[1].validation, WzString(u"Invalid"));
        const WzString renamed2 = WzString(u"$HV_AUDIT_GENERATED_") + WzDbObjectId::handleText(ids[2]);
        const WzString renamed3 = WzString(u"$HV_AUDIT_GENERATED_") + WzDbObjectId::handleText(ids[3]);
        EXPECT_EQ(info.reportLines()[1].defaultValue, renamed2);
        EXPECT_EQ(info.reportLines()[2].defaultValue, renamed3);

        const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
        // The entry read first keeps the key; the others stay entries, under
        // the generated keys when fixing.
        EXPECT_EQ(pDict->getAt(WzString(u"LAYOUT1")), ids[0]);
        EXPECT_EQ(pDict->numEntries(), fix ? 4u : 5u);
        EXPECT_EQ(pDict->getAt(WzString(u"solo")), ids[1]);
        EXPECT_EQ(pDict->getAt(renamed2), fix ? ids[2] : WzDbObjectId()) << fix;
        EXPECT_EQ(pDict->getAt(renamed3), fix ? ids[3] : WzDbObjectId()) << fix;
        EXPECT_EQ(pDict->nameAt(ids[3]), fix ? renamed3 : WzString(u"layout1")) << fix;
        expectConsistent(pDict, fix ? "fixed" : "reported");

        // A second audit finds nothing more once fixed.
        WzAuditInfo again;
        again.setFixErrors(fix);
        openDict(dictId, fix ? WzDb::kForWrite : WzDb::kForRead)->audit(&again);
        EXPECT_EQ(again.errorCount(), fix ? 0 : 3);
    }
}

TEST_F(DictionaryReviewTest, MergeStylesOutOfRangeFromBothFileFormsAreRepairedByTheAudit)
{
    const WzDbObjectId entry = addClosed();
    for (const std::int16_t filed : {std::int16_t(-1), std::int16_t(6), std::int16_t(0x7FFF)})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        WzDbDictionaryPtr pBase = WzDbDictionary::createObject();
        pBase->WzDbObject::writeDwgFields(&w);
        w.writeInt32(1);
        w.writeInt16(filed);
        w.writeUInt8(0);
        w.writeString(WzString(u"k"));
        w.writeSoftOwnershipId(entry);
        w.closeWrite();
        const WzDbDictionaryPtr pRead = WzDbDictionary::createObject();
        m_pDb->addObject(pRead.get());
        KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        EXPECT_EQ(pRead->mergeStyle(), filed);
        EXPECT_EQ(pRead->getAt(WzString(u"K")), entry);
        WzAuditInfo info;
        info.setFixErrors(true);
        pRead->audit(&info);
        EXPECT_EQ(info.errorCount(), 1) << filed;
        EXPECT_EQ(pRead->mergeStyle(), 1) << filed;
    }
    // DXF 281 is an unsigned byte: 255 stays 255 and is repaired.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionary")));
    f.writeInt8(281, std::int8_t(-1));
    f.writeString(3, WzString(u"k"));
    f.writeObjectId(350, entry);
    const WzDbDictionaryPtr pDxf = WzDbDictionary::createObject();
    m_pDb->addObject(pDxf.get());
    ASSERT_EQ(pDxf->readDxfFields(&f), eOk);
    EXPECT_EQ(pDxf->mergeStyle(), 255);
    WzAuditInfo info;
    info.setFixErrors(true);
    pDxf->audit(&info);
    EXPECT_EQ(pDxf->mergeStyle(), 1);
}
} // namespace dictionary_review_test

namespace dictionary_review_test
{
// A record that ends before its item count (the object's fields alone)
// fails, and the dictionary it was read into keeps none of its old items.
TEST_F(DictionaryReviewTest, RecordEndingBeforeItsCountLeavesNoItems)
{
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
    {
        SCOPED_TRACE(int(kind));
        const WzDbDictionaryPtr pRead = WzDbDictionary::createObject();
        m_pDb->addObject(pRead.get());
        store(pRead, u"held");
        ASSERT_EQ(pRead->numEntries(), 1u);
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        WzDbDictionary::createObject()->WzDbObject::writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        WzResult result = eOk;
        try
        {
            result = pRead->readDwgFields(&r);
        }
        catch (const WzError& e)
        {
            result = e.code();
        }
        EXPECT_NE(result, eOk);
        EXPECT_EQ(pRead->numEntries(), 0u);
    }
}

TEST_F(DictionaryReviewTest, ExtensionDictionaryRevivedEmptyAndHardAfterAnErase)
{
    // With undo recorded, an erased object stays in memory to be revived.
    recordUndo();
    const WzDbObjectId host = addDictionary();
    WzDbObjectId extId, entry;
    {
        const WzDbObjectPtr pHost = host.openOrThrow(WzDb::kForWrite);
        pHost->ensureExtensionDictionary();
        extId = pHost->extensionDictionaryId();
        const WzDbDictionaryPtr pExt = openDict(extId);
        EXPECT_TRUE(pExt->isTreatElementsAsHard());
        EXPECT_EQ(pExt->ownerId(), host);
        entry = store(pExt, u"data");
    }
    ASSERT_EQ(extId.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    {
        const WzDbObjectPtr pHost = host.openOrThrow(WzDb::kForWrite);
        EXPECT_TRUE(pHost->extensionDictionaryId().isNull());
        EXPECT_TRUE(pHost->dropEmptyExtensionDictionary());
        pHost->ensureExtensionDictionary();
        EXPECT_EQ(pHost->extensionDictionaryId(), extId);
    }
    const WzDbDictionaryPtr pExt = openDict(extId, WzDb::kForRead);
    EXPECT_FALSE(extId.isErased());
    EXPECT_EQ(pExt->numEntries(), 0u);
    EXPECT_TRUE(pExt->isTreatElementsAsHard());
    EXPECT_EQ(pExt->ownerId(), host);
    expectConsistent(pExt, "revived");
    // An entry stored again is found and owned.
    const WzDbDictionaryPtr pWrite = openDict(extId);
    const WzDbObjectId again = store(pWrite, u"again");
    EXPECT_EQ(pWrite->getAt(WzString(u"AGAIN")), again);
    EXPECT_EQ(again.stub()->ownerId(), extId);
}
} // namespace dictionary_review_test

namespace dictionary_review_test
{
TEST_F(DictionaryReviewTest, UndoneRenameBringsBackTheKeyAsItWasSpelt)
{
    // The spelling matters: a soft dictionary files "ACAD_SORTENTS" as owned
    // (360), any other spelling as a plain entry (350).
    recordUndo();
    const WzDbObjectId dictId = addDictionary();
    WzDbObjectId sortents;
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        sortents = store(pDict, u"ACAD_SORTENTS");
    }
    m_pDb->startUndoRecord();
    {
        const WzDbDictionaryPtr pDict = openDict(dictId);
        ASSERT_TRUE(pDict->rename(WzString(u"acad_sortents"), WzString(u"Moved")));
        EXPECT_EQ(pDict->nameAt(sortents), WzString(u"Moved"));
    }
    m_pDb->undo();
    const WzDbDictionaryPtr pDict = openDict(dictId, WzDb::kForRead);
    EXPECT_EQ(pDict->nameAt(sortents), WzString(u"ACAD_SORTENTS"));
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    pDict->writeDxfFields(&f);
    int ownedEntries = 0;
    for (std::uint32_t i = 0; i < f.groups().length(); ++i) ownedEntries += f.groups()[i]->typeCode() == 360;
    EXPECT_EQ(ownedEntries, 1);
}
} // namespace dictionary_review_test

namespace dictionary_review_test
{
TEST_F(DictionaryReviewTest, EntriesWithoutKeyFromDxfStayEntriesThroughTheFileForm)
{
    const WzDbObjectId a = addClosed(), b = addClosed(), c = addClosed();
    // An id before any key, an empty key, and a key.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionary")));
    f.writeObjectId(350, a);
    f.writeString(3, WzString());
    f.writeObjectId(350, b);
    f.writeString(3, WzString(u"k"));
    f.writeObjectId(350, c);
    const WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
    m_pDb->addObject(pDict.get());
    ASSERT_EQ(pDict->readDxfFields(&f), eOk);
    EXPECT_EQ(pDict->numEntries(), 3u);
    EXPECT_EQ(pDict->getAt(WzString()), a);
    EXPECT_EQ(keys(pDict, 1), (Keys{u"", u"", u"k"}));

    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    pDict->writeDwgFields(&w);
    w.closeWrite();
    const WzDbDictionaryPtr pRead = WzDbDictionary::createObject();
    m_pDb->addObject(pRead.get());
    KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pRead->readDwgFields(&r), eOk);
    EXPECT_EQ(pRead->numEntries(), 3u);
    EXPECT_TRUE(pRead->hasObject(b));
    EXPECT_EQ(pRead->getAt(WzString(u"K")), c);
    expectConsistent(pRead, "file form");

    // Storing under the empty key makes an anonymous key, not a third one.
    const WzDbObjectId d = store(pRead, u"");
    EXPECT_EQ(pRead->nameAt(d), WzString(u"*A1"));
    // The audit keeps the first keyless entry and gives the second a key.
    WzAuditInfo info;
    info.setFixErrors(true);
    pRead->audit(&info);
    EXPECT_EQ(info.errorCount(), 1);
    EXPECT_EQ(pRead->getAt(WzString()), a);
    EXPECT_EQ(pRead->nameAt(b), WzString(u"$HV_AUDIT_GENERATED_") + WzDbObjectId::handleText(b));
    expectConsistent(pRead, "audited");
}
} // namespace dictionary_review_test
