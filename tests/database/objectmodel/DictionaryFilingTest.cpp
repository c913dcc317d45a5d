// Dictionaries through the DWG filers of each kind and version and through
// DXF groups: holes kept or dropped, anonymous keys renumbered on file reads,
// the hard-owner flag and merge style by version, 350 against 360.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/CommonDataFixture.h"
#include "database/DictionaryFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace dictionary_filing_test
{
using common_data_test::KindDwgFiler;
using Keys = std::vector<std::u16string>;

// Gives the tests the stored items of a dictionary beside its public view. makeSource builds a
// dictionary whose entries the filers treat differently, and m_ids keeps the object ids behind
// them, so that a test can tell after a read or a clone which entry came through.
class DictionaryFilingTest : public dictionary_fixture::DictionaryFixture
{
protected:
    static WzDbDictionaryImpl* implOf(const WzDbObject* p)
    {
        return static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // Walks m_items itself, so the keys come in storage order and a hole shows up as an empty
    // string.
    static Keys itemKeys(const WzDbDictionary* p)
    {
        Keys out;
        for (const WzDbDictItem& item : implOf(p)->m_items) out.emplace_back(item.key.chars());
        return out;
    }
    // Goes through the public iterator instead, so the keys come in the dictionary's sorted order,
    // whatever the order they were added in.
    static Keys sortedKeys(const WzDbDictionaryPtr& p)
    {
        Keys out;
        for (WzDbDictionaryIteratorPtr it = p->newIterator(0); !it->done(); it->next())
            out.emplace_back(it->name().chars());
        return out;
    }
    // A resident dictionary with "*A7", a hole, "b", "*A9", an erased entry;
    // counter 9, merge style 3, hard as asked. Left open for write.
    WzDbDictionaryPtr makeSource(bool hard)
    {
        WzDbDictionaryPtr p = WzDbDictionary::createObject();
        m_pDb->addObject(p.get());
        WzDbDictionaryImpl* pImpl = implOf(p.get());
        // Some tests call this once per case. Without the clear, m_ids[1] would go on naming the
        // "b" of the first source.
        m_ids.clear();
        for (int i = 0; i < 4; ++i) m_ids.push_back(addClosed());
        // The items go straight into the implementation, which fixes their indices: 0 "*A7", 1 the
        // hole, 2 "b", 3 "*A9", 4 "erased". The hole has no id, so "b" is item 2 but m_ids[1]; the
        // tests rely on both numbers.
        pImpl->appendUnchecked(WzString(u"*A7"), m_ids[0]);
        pImpl->appendHole(WzString());
        pImpl->appendUnchecked(WzString(u"b"), m_ids[1]);
        pImpl->appendUnchecked(WzString(u"*A9"), m_ids[2]);
        pImpl->appendUnchecked(WzString(u"erased"), m_ids[3]);
        // Only the stub is marked and the dictionary is not told, so the entry still stands in
        // m_items when filing starts. What becomes of it is then up to the filer kind.
        m_ids[3].stub()->setFlags(WzDbStub::kErased);
        pImpl->m_anonymousCounter = 9;
        pImpl->m_mergeStyle = 3;
        if (hard) pImpl->m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
        return p;
    }

    std::vector<WzDbObjectId> m_ids;
};

TEST_F(DictionaryFilingTest, DwgFormByFilerKindAndVersion)
{
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        Keys items;           // keys of the items read, holes included
        std::int32_t counter; // anonymous counter read
        std::int32_t merge;   // merge style read (1 when not filed)
        bool hard;            // flag read (false when not filed)
    };
    // Five items go in. A file read gives back three: the hole and the erased entry are gone,
    // "*A7" and "*A9" become "*A1" and "*A2", and the counter ends at 2 instead of 9. The copy and
    // page filers keep all five places and turn the erased entry into a second hole, while undo
    // keeps its key too. In files the merge style is missing at versions 21 and 19, the hard flag
    // at 19 only; the page filer carries both at 23.
    const Case cases[] = {
        {WzDbFiler::FileFiler, 33, {u"*A1", u"b", u"*A2"}, 2, 3, true},
        {WzDbFiler::FileFiler, 21, {u"*A1", u"b", u"*A2"}, 2, 1, true},
        {WzDbFiler::FileFiler, 19, {u"*A1", u"b", u"*A2"}, 2, 1, false},
        {WzDbFiler::CopyFiler, 33, {u"*A7", u"", u"b", u"*A9", u""}, 9, 3, true},
        {WzDbFiler::PageFiler, 23, {u"*A7", u"", u"b", u"*A9", u""}, 9, 3, true},
        {WzDbFiler::UndoFiler, 33, {u"*A7", u"", u"b", u"*A9", u"erased"}, 9, 3, true},
    };
    for (const Case& c : cases)
    {
        const std::string where = "kind " + std::to_string(c.kind) + " version " + std::to_string(c.version);
        // The source is hard in every case, so a flag that reads false shows that the version does
        // not file it.
        const WzDbDictionaryPtr pSource = makeSource(true);
        WzUInt8Array bytes;
        KindDwgFiler w(c.kind, c.version, m_pDb.get());
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();

        const WzDbDictionaryPtr pRead = WzDbDictionary::createObject();
        KindDwgFiler r(c.kind, c.version, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk) << where;
        // The reader must use up what the writer wrote. Less than a byte may remain, as the data
        // ends on a whole byte; a field handled on one side only would leave more or run short.
        EXPECT_LT(r.bitsLeft(), 8u) << where;
        EXPECT_EQ(itemKeys(pRead.get()), c.items) << where;
        WzDbDictionaryImpl* pImpl = implOf(pRead.get());
        EXPECT_EQ(pImpl->m_anonymousCounter, c.counter) << where;
        EXPECT_EQ(pImpl->m_mergeStyle, c.merge) << where;
        EXPECT_EQ(pImpl->isHard(), c.hard) << where;
        // Stored as "b" and asked for as "B": the lookup ignores case and has to work on the items
        // just read, with holes among them.
        EXPECT_EQ(pRead->getAt(WzString(u"B")), m_ids[1]) << where;
        // Live entries are the items minus the holes.
        std::uint32_t live = 0;
        for (const WzDbDictItem& item : pImpl->m_items) live += item.id.isNull() ? 0 : 1;
        EXPECT_EQ(pRead->numEntries(), live) << where;
        if (c.kind != WzDbFiler::FileFiler)
        {
            // "b" is at index 2 only while the hole before it keeps its place. A file read moves
            // it to index 1, hence the condition.
            EXPECT_EQ(pImpl->m_items[2].id, m_ids[1]) << where;  // indices survive
        }
    }
}

// A hard entry is queued in all five contexts, a soft one in the two insert contexts only, so "b"
// is expected in seven of the ten runs.
TEST_F(DictionaryFilingTest, WblockCloneTakesSoftEntriesOnlyWhenADrawingIsInserted)
{
    const int contexts[] = {WzDbIdMapping::kDcWblock, WzDbIdMapping::kDcObjects, WzDbIdMapping::kDcInsert,
                            WzDbIdMapping::kDcInsertCopy, WzDbIdMapping::kDcWblkObjects};
    for (const bool hard : {false, true})
        for (const int context : contexts)
        {
            const WzDbDictionaryPtr pSource = makeSource(hard);
            WzDbIdMappingImpl mapping;
            mapping.setCloneContext(context);
            WzStaticRxObject<WzDbWblockCloneFiler> filer(mapping);
            // Nothing is read back here: writing the fields is what makes the filer collect the
            // ids to clone.
            pSource->writeDwgFields(&filer);
            const auto& queued = filer.queuedIds();
            const bool taken = std::find(queued.begin(), queued.end(), m_ids[1]) != queued.end();
            const bool inserting = context == WzDbIdMapping::kDcInsert || context == WzDbIdMapping::kDcInsertCopy;
            EXPECT_EQ(taken, hard || inserting) << "hard " << hard << " context " << context;
        }
}

TEST_F(DictionaryFilingTest, DwgCountIsCheckedAgainstTheDataLeft)
{
    // A small count that is still too big for one entry, the largest positive 32-bit value, and
    // one that turns into -1 in the cast below. Each has to be refused before the reader trusts it
    // as a number of items.
    for (const std::uint32_t count : {3u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        const WzDbDictionaryPtr pSource = WzDbDictionary::createObject();
        pSource->writeDwgFields(&w);
        w.closeWrite();
        // Rewrite the count: the base data of a new object, then the count.
        WzUInt8Array forged;
        KindDwgFiler f(WzDbFiler::CopyFiler, 33, m_pDb.get());
        f.openWrite(forged);
        const WzDbDictionaryPtr pBase = WzDbDictionary::createObject();
        // The qualified call skips the dictionary's own override, so only the base fields are
        // written and the next value lands where the reader expects the count.
        pBase->WzDbObject::writeDwgFields(&f);
        f.writeInt32(static_cast<std::int32_t>(count));
        f.writeInt16(1);
        f.writeUInt8(0);
        f.writeInt32(0);
        // A single key with no object id after it, so the data cannot satisfy any of the three
        // counts.
        f.writeString(WzString(u"only"));
        f.closeWrite();
        const WzDbDictionaryPtr pRead = WzDbDictionary::createObject();
        KindDwgFiler r(WzDbFiler::CopyFiler, 33, m_pDb.get());
        r.openRead(forged);
        EXPECT_EQ(thrownCode([&] { pRead->readDwgFields(&r); }), eObjectImproperlyRead) << count;
    }
}

TEST_F(DictionaryFilingTest, DxfFlagsAndMergeStyleByVersion)
{
    struct Case
    {
        int version;
        bool hard;
        std::int32_t merge;
        bool defaults;
        std::vector<int> codes; // after the subclass marker
    };
    // 280 appears for a hard dictionary from version 21 on, 281 only at version 23. A merge style
    // of 0 is left out unless default values are wanted, as the second and third cases show. The
    // entry code follows the flag even where the flag itself is not written: version 19 has no 280
    // but still uses 360.
    const Case cases[] = {
        {23, true, 1, false, {280, 281, 3, 360}},
        {23, false, 0, false, {3, 350}},
        {23, false, 0, true, {281, 3, 350}},
        {21, true, 4, true, {280, 3, 360}},
        {19, true, 4, true, {3, 360}},
    };
    for (const Case& c : cases)
    {
        WzDbDictionaryPtr p = WzDbDictionary::createObject();
        m_pDb->addObject(p.get());
        TestObjectPtr pEntry(new TestObject(), kWzAttach);
        p->setAt(WzString(u"key"), pEntry.get());
        p->setMergeStyle(c.merge);
        if (c.hard) p->setTreatElementsAsHard(true);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.version);
        f.setWantsDefaultValues(c.defaults);
        p->writeDxfFields(&f);
        std::vector<int> codes;
        bool after = false;
        for (std::uint32_t i = 0; i < f.groups().length(); ++i)
        {
            if (after) codes.push_back(f.groups()[i]->typeCode());
            // Set after the push above, so the marker itself stays out of the codes.
            if (f.groups()[i]->typeCode() == 100) after = true;
        }
        EXPECT_EQ(codes, c.codes) << c.version << c.hard << c.merge;
    }
}

// The dictionary is not made hard, so 350 is the normal code here and the two 360s come from the
// keys alone.
TEST_F(DictionaryFilingTest, DxfOwnershipCodeFollowsTheExactKeySpelling)
{
    WzDbDictionaryPtr p = WzDbDictionary::createObject();
    m_pDb->addObject(p.get());
    const char16_t* keys[] = {u"ACAD_SORTENTS", u"Spatial", u"ACAD_FILTER", u"other"};
    for (const char16_t* key : keys)
    {
        TestObjectPtr pEntry(new TestObject(), kWzAttach);
        p->setAt(WzString(key), pEntry.get());
    }
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    p->writeDxfFields(&f);
    std::vector<std::pair<std::u16string, int>> got;
    // Each key is paired with the code of the group after it, so the loop stops one short of the
    // end.
    for (std::uint32_t i = 0; i + 1 < f.groups().length(); ++i)
        if (f.groups()[i]->typeCode() == 3)
            got.emplace_back(f.groups()[i]->stringValue().chars(), f.groups()[i + 1]->typeCode());
    // The entries are written in sorted order, not in the order added. Case is ignored: by
    // character value "Spatial" would stand before "other".
    const std::vector<std::pair<std::u16string, int>> expected = {
        {u"ACAD_FILTER", 360}, {u"ACAD_SORTENTS", 360}, {u"other", 350}, {u"Spatial", 350}};
    EXPECT_EQ(got, expected);
}

// "*U5" and "*T" are renumbered in reading order to "*A1" and "*A2", whatever followed the star,
// and "zed" keeps its name. Both 350 and 360 bring an entry in, and the stray 70 between them is
// passed over without ending the read.
TEST_F(DictionaryFilingTest, DxfReadAppendsRenumbersAndStopsAtTheSubclassEnd)
{
    const WzDbObjectId a = addClosed(), b = addClosed(), c = addClosed();
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionary")));
    f.writeInt8(280, 1);
    f.writeInt8(281, 2);
    f.writeString(3, WzString(u"*U5"));
    f.writeObjectId(350, a);
    f.writeString(3, WzString(u"zed"));
    f.writeObjectId(360, b);
    f.writeInt16(70, 7);
    f.writeString(3, WzString(u"*T"));
    f.writeObjectId(350, c);
    f.append(WzResBuf::newStringBuffer(1001, WzString(u"APP")));
    WzDbDictionaryPtr p = WzDbDictionary::createObject();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    EXPECT_EQ(sortedKeys(p), (Keys{u"*A1", u"*A2", u"zed"}));
    // Shows that the second anonymous key belongs to the last entry, which the list of names alone
    // does not prove.
    EXPECT_EQ(p->getAt(WzString(u"*a2")), c);
    EXPECT_TRUE(p->isTreatElementsAsHard());
    EXPECT_EQ(p->mergeStyle(), 2);
    // The extended data group is left unread for whoever reads next.
    EXPECT_EQ(f.nextGroupCode(), 1001);

    // Without the subclass marker nothing of the dictionary is read.
    WzDxfGroupFiler g;
    g.setDatabase(m_pDb.get());
    g.writeString(3, WzString(u"k"));
    g.writeObjectId(350, a);
    WzDbDictionaryPtr q = WzDbDictionary::createObject();
    // A missing marker is not an error: the read succeeds and the dictionary stays empty.
    ASSERT_EQ(q->readDxfFields(&g), eOk);
    EXPECT_EQ(q->numEntries(), 0u);
}

TEST_F(DictionaryFilingTest, DxfRoundTrip)
{
    WzDbDictionaryPtr p = WzDbDictionary::createObject();
    m_pDb->addObject(p.get());
    std::vector<WzDbObjectId> ids;
    for (const char16_t* key : {u"Beta", u"alpha", u"Gamma"})
    {
        TestObjectPtr pEntry(new TestObject(), kWzAttach);
        ids.push_back(p->setAt(WzString(key), pEntry.get()));
    }
    p->setTreatElementsAsHard(true);
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    p->writeDxfFields(&f);
    f.rewind();
    WzDbDictionaryPtr q = WzDbDictionary::createObject();
    m_pDb->addObject(q.get());
    ASSERT_EQ(q->readDxfFields(&f), eOk);
    EXPECT_EQ(q->ownerId(), p->ownerId());
    // Sorted without regard to case; by character value "alpha" would come last.
    EXPECT_EQ(sortedKeys(q), (Keys{u"alpha", u"Beta", u"Gamma"}));
    EXPECT_EQ(q->getAt(WzString(u"gamma")), ids[2]);
    EXPECT_TRUE(q->isTreatElementsAsHard());
}
} // namespace dictionary_filing_test
