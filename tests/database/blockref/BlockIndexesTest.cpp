// The block indexes and their filters: a spatial index read from a file
// leaving the drawing (and staying for in-memory filers), its DXF sequence,
// the layer index and layer filter filed in DWG and DXF, and the walk over
// the id buffers of a filter's layers.

#include "../curves/CurveFixture.h"

#include <string>
#include <vector>

#include "database/blockref/WzDbFilteredBlockIterator.h"
#include "database/blockref/WzDbLayerFilter.h"
#include "database/blockref/WzDbLayerIndex.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/blockref/WzDbSpatialIndex.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbIdBuffer.h"
#include "tests/support/WzTestSupport.h"

namespace block_indexes_test
{
using common_data_test::KindDwgFiler;
using curve_test::CurveTest;
using wztest::thrownCode;

// Handed to the fixture's base as a template argument, so it has to be a constant with static
// storage.
constexpr WzDbClass::Id kIndexClasses[] = {WzDbClass::AcDbIdBuffer,     WzDbClass::WzDbBlockIterator,
                                           WzDbClass::WzDbFilteredBlockIterator, WzDbClass::AcDbIndex,
                                           WzDbClass::AcDbFilter,       WzDbClass::AcDbSpatialIndex,
                                           WzDbClass::AcDbSpatialFilter, WzDbClass::AcDbLayerFilter,
                                           WzDbClass::AcDbLayerIndex};

// Builds the indexes, dictionaries and id buffers the tests share, and writes DWG records field by
// field, so that a test can also feed a reader data that a well-formed object would not write.
class BlockIndexesTest : public curve_test::CurveTestWithClasses<kIndexClasses>
{
public:
    // Public because the route functions further down are not members and reach the drawing
    // through a reference to the test.
    WzDbDatabase* database() const { return m_pDb.get(); }

protected:
    // A new spatial index in a dictionary of the drawing, closed.
    WzDbObjectId residentSpatialIndex(WzDbObjectId& dictId)
    {
        const WzDbSpatialIndexPtr p = WzDbSpatialIndex::createObject();
        dictId = dictionaryHolding(p.get());
        // The index got its id when it went into the dictionary. The local pointer ends here, so
        // callers open the index again by id.
        return p->objectId();
    }
    // A dictionary of the drawing holding one object under "IDX".
    WzDbObjectId dictionaryHolding(WzDbObject* pObject)
    {
        const WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
        // The dictionary joins the drawing before the object goes into it; residentSpatialIndex()
        // reads the object's id straight after this call and relies on that order.
        const WzDbObjectId dictId = m_pDb->addObject(pDict.get(), m_otherOwner);
        pDict->setAt(WzString(u"IDX"), pObject);
        return dictId;
    }
    template <class T>
    WzSmartPtr<T> openForWrite(const WzDbObjectId& id)
    {
        return checkedCast<T>(id.openOrThrow(WzDb::kForWrite).get());
    }
    // The DWG fields of a spatial index with two ids, the first one null.
    WzUInt8Array spatialIndexRecord(WzDbFiler::Kind kind, const WzDbObjectId& entity)
    {
        WzUInt8Array bytes;
        // The kind given here must also be the reader's, since what an object files depends on the
        // kind.
        KindDwgFiler w(kind, 27, m_pDb.get());
        w.openWrite(bytes);
        WzSmartPtr<WzDbIndex> base = WzDbIndex::createObject();
        // The fields of the base class come first in the record, ahead of the spatial index's own.
        base->writeDwgFields(&w);
        for (double v : {1.5, -2.0, 3.25, 4.0, 5.0, 6.5}) w.writeDouble(v);
        // The byte count comes before the bytes, and below the id count before the ids. The tests
        // of false counts rest on this order.
        w.writeInt32(3);
        const std::uint8_t data[] = {0xAB, 0x00, 0x7F};
        w.writeBytes(data, 3);
        w.writeInt32(2);
        // The null id stands first, so when a reader drops it the entity moves from position 1 to
        // 0.
        w.writeSoftPointerId(WzDbObjectId());
        w.writeSoftPointerId(entity);
        w.closeWrite();
        return bytes;
    }
    WzDbObjectId idBufferOf(std::initializer_list<WzDbObjectId> ids)
    {
        const WzDbIdBufferPtr p = WzDbIdBuffer::createObject();
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_otherOwner);
        // The ids are appended after the buffer has joined the drawing. An empty list gives a
        // buffer that exists and holds nothing.
        for (const WzDbObjectId& e : ids) p->appendId(e);
        return id;
    }
    // Collects the ids from start() until the walk answers null. The limit of 100 ends the loop if
    // an iterator never does.
    static std::vector<WzDbObjectId> walk(WzDbFilteredBlockIterator* pIterator)
    {
        std::vector<WzDbObjectId> out;
        pIterator->start();
        for (WzDbObjectId id = pIterator->id(); !id.isNull() && out.size() < 100; id = pIterator->next())
            out.push_back(id);
        return out;
    }
};

// Reads the same fields through three filer kinds. The file kind takes the index out of its
// dictionary and erases it, while the copy and undo kinds leave it where it was.
TEST_F(BlockIndexesTest, SpatialIndexReadFromAFileLeavesItsDictionaryOtherFilersKeepIt)
{
    const WzDbObjectId entity = newEntity(m_otherOwner)->objectId();
    struct Case
    {
        WzDbFiler::Kind kind;
        bool gone;
        // Two ids are written; the file kind is expected to keep one.
        std::size_t ids;
    } cases[] = {{WzDbFiler::FileFiler, true, 1}, {WzDbFiler::CopyFiler, false, 2}, {WzDbFiler::UndoFiler, false, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.kind));
        WzDbObjectId dictId;
        // Each case needs its own index and dictionary, because the file case erases the index it
        // reads into.
        const WzDbObjectId indexId = residentSpatialIndex(dictId);
        const WzUInt8Array bytes = spatialIndexRecord(c.kind, entity);
        {
            const WzDbSpatialIndexPtr p = openForWrite<WzDbSpatialIndex>(indexId);
            KindDwgFiler r(c.kind, 27, m_pDb.get());
            r.openRead(bytes);
            // eObjectWasErased is an answer given after the read, not a failure: the fields
            // checked below have been taken, and p still holds the object.
            EXPECT_EQ(p->readDwgFields(&r), c.gone ? eObjectWasErased : eOk);
            const double* values = p->spatialValues();
            EXPECT_EQ(values[0], 1.5);
            EXPECT_EQ(values[5], 6.5);
            const WzArray<std::uint8_t> data = p->binaryData();
            ASSERT_EQ(data.length(), 3u);
            EXPECT_EQ(data[0], 0xAB);
            EXPECT_EQ(data[2], 0x7F);
            // A file drops the null id; in-memory filers keep every id.
            const WzDbObjectIdArray ids = p->objectIds();
            ASSERT_EQ(ids.length(), c.ids);
            // The entity is the last id in both outcomes: position 0 when the null id was dropped,
            // position 1 when it was kept.
            EXPECT_EQ(ids[c.ids - 1], entity);
        }
        // Checked after the scope above has let go of the index.
        EXPECT_EQ(indexId.isErased(), c.gone);
        const WzDbObjectPtr pDictObject = dictId.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(checkedCast<WzDbDictionary>(pDictObject.get())->has(WzString(u"IDX")), !c.gone);
    }
}

// Announces 0x7FFFFFFF items in a record that ends right there, once as the byte count and once as
// the id count. The read must throw instead of trusting the number.
TEST_F(BlockIndexesTest, SpatialIndexDwgCountsBeyondTheRecordAreRefused)
{
    for (int which = 0; which < 2; ++which)
    {
        SCOPED_TRACE(which);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        WzDbIndex::createObject()->writeDwgFields(&w);
        for (int i = 0; i < 6; ++i) w.writeDouble(0.0);
        // The first pass stops after the huge byte count; the second writes no bytes and puts the
        // huge number in the id count.
        w.writeInt32(which == 0 ? 0x7FFFFFFF : 0);
        if (which == 1) w.writeInt32(0x7FFFFFFF);
        w.closeWrite();
        const WzDbSpatialIndexPtr p = WzDbSpatialIndex::createObject();
        KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
        r.openRead(bytes);
        EXPECT_EQ(thrownCode([&] { (void)p->readDwgFields(&r); }), eObjectImproperlyRead);
        // In the second pass the byte count was 0, so the array is empty there by the data itself.
        EXPECT_TRUE(p->binaryData().isEmpty());
    }
}

// Feeds DXF text that is complete, cut short or broken at the end, and shows that the index leaves
// the drawing only after a complete sequence. It ends with a round trip of the complete text.
TEST_F(BlockIndexesTest, SpatialIndexDxfSequence)
{
    const std::string head = "100\nAcDbIndex\n40\n2461039.5\n";
    // The second 90 announces 4 bytes, and the two 310 groups bring two each.
    const std::string body = "100\nAcDbSpatialIndex\n40\n1\n40\n2\n40\n3\n40\n4\n40\n5\n40\n6\n90\n0\n90\n4\n"
                             "310\n0102\n310\n0304\n";
    struct Case
    {
        std::string groups;
        WzResult result;
        bool gone;
        // Bytes expected in the index afterwards, also when the sequence is refused.
        std::size_t bytes;
    } cases[] = {
        {head + body + "1\nEND ACDBSPATIALINDEX BINARY DATA\n", eOk, true, 4},
        // Without its own marker it is left as read.
        {head, eOk, false, 0},
        // A stray group among the bytes ends the read, and the index stays.
        {head + body + "70\n1\n", eBadDxfSequence, false, 4},
        {head + body + "1\nSOMETHING ELSE\n", eBadDxfSequence, false, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        WzDbObjectId dictId;
        const WzDbObjectId indexId = residentSpatialIndex(dictId);
        {
            const WzDbSpatialIndexPtr p = openForWrite<WzDbSpatialIndex>(indexId);
            EXPECT_EQ(readDxfText(p.get(), c.groups, 23, m_pDb.get()), c.result);
            // The bytes read before a wrong group are kept: both refused cases still end with 4.
            EXPECT_EQ(p->binaryData().length(), c.bytes);
            // Without the body no 40 group of the spatial part was read, so there is no value to
            // compare.
            if (c.bytes)
            {
                EXPECT_EQ(p->spatialValues()[5], 6.0);
            }
        }
        EXPECT_EQ(indexId.isErased(), c.gone);
        const WzDbObjectPtr pDictObject = dictId.openOrThrow(WzDb::kForRead);
        EXPECT_EQ(checkedCast<WzDbDictionary>(pDictObject.get())->has(WzString(u"IDX")), !c.gone);
    }
    // What it writes is the sequence it reads.
    const WzDbSpatialIndexPtr p = WzDbSpatialIndex::createObject();
    // This index belongs to no dictionary or drawing, and the read still answers eOk, so it can be
    // written out again.
    ASSERT_EQ(readDxfText(p.get(), cases[0].groups, 23, m_pDb.get()), eOk);
    const std::string out = writtenDxfText(p.get(), 23, false, m_pDb.get());
    // One 40 is the date of the base class and six are the spatial values.
    EXPECT_EQ(groupValues(out, 40).size(), 7u);
    // The two chunks that were read come back joined in one 310 group.
    EXPECT_EQ(groupValues(out, 310), std::vector<std::string>{"01020304"});
    EXPECT_EQ(groupValues(out, 1), std::vector<std::string>{"END ACDBSPATIALINDEX BINARY DATA"});
}

// Covers when a layer index gives out a walk, what the walk visits and how seek() and next() work
// together, then the filters and dates for which there is no walk or a throw.
TEST_F(BlockIndexesTest, LayerIndexWalksTheBuffersOfTheFiltersLayersInItsOrder)
{
    // Walls is used below without being added here, so it has to come from the fixture.
    addLayer(u"Doors");
    addLayer(u"Pipes");
    const WzDbObjectId a = newEntity(m_otherOwner)->objectId();
    const WzDbObjectId b = newEntity(m_otherOwner)->objectId();
    const WzDbObjectId c = newEntity(m_otherOwner)->objectId();
    const WzDbLayerIndexPtr pIndex = WzDbLayerIndex::createObject();
    m_pDb->addObject(pIndex.get(), m_otherOwner);
    // The counts agree with the buffers here, 2, 0 and 1 ids. The entries stand in another order
    // than the filter's names, so the test can tell which of the two orders the walk follows.
    pIndex->appendEntry({WzString(u"Walls"), 2, idBufferOf({a, b})});
    pIndex->appendEntry({WzString(u"Doors"), 0, idBufferOf({})});
    pIndex->appendEntry({WzString(u"Pipes"), 1, idBufferOf({c})});
    // The date has to keep up with the drawing's; the end of this test sets it back a day and gets
    // no walk.
    pIndex->setLastUpdatedAt(m_pDb->localUpdateDate());
    const auto filterOf = [](std::initializer_list<const char16_t*> names) {
        const WzDbLayerFilterPtr p = WzDbLayerFilter::createObject();
        for (const char16_t* n : names) p->addLayerName(WzString(n));
        return p;
    };
    // When newIterator() gives null the cast gives null too, so a refused walk shows as an empty
    // pointer.
    const auto iteratorOf = [&](const WzDbFilter* pFilter) {
        const WzRxObjectPtr p = pIndex->newIterator(pFilter);
        return WzDbFilteredBlockIteratorPtr(dynamic_cast<WzDbFilteredBlockIterator*>(p.get()));
    };

    // Letter case aside, in the filter's order; an empty layer is stepped over.
    const WzDbLayerFilterPtr pThree = filterOf({u"pipes", u"DOORS", u"walls"});
    const WzDbFilteredBlockIteratorPtr pIt = iteratorOf(pThree.get());
    ASSERT_TRUE(pIt);
    // pipes gives c, DOORS has an empty buffer and gives nothing, walls gives a and b.
    EXPECT_EQ(walk(pIt.get()), (std::vector<WzDbObjectId>{c, a, b}));
    // walk() has already reached the end, and asking again stays at null.
    EXPECT_TRUE(pIt->next().isNull());
    // seek() places the walk on the id it finds, so next() goes on from there to b.
    EXPECT_TRUE(pIt->seek(a));
    EXPECT_EQ(pIt->id(), a);
    EXPECT_EQ(pIt->next(), b);
    // A failed seek() leaves no current id; the place reached before is lost.
    EXPECT_FALSE(pIt->seek(m_otherOwner));
    EXPECT_TRUE(pIt->id().isNull());
    EXPECT_EQ(pIt->expectedShare(), 0.0);
    // True even for an id that is in none of the buffers, so accepts() does not tell whether the
    // walk visits an entity.
    EXPECT_TRUE(pIt->accepts(m_otherOwner));
    EXPECT_FALSE(pIt->canBuffer());
    EXPECT_EQ(pIt->dynamicClass(), WzDbFilteredBlockIterator::desc());
    EXPECT_TRUE(pIt->dynamicClass()->isDerivedFrom(WzDbBlockIterator::desc()));

    // No names: a walk that ends at once.
    const WzDbLayerFilterPtr pNone = filterOf({});
    // With no names there is no layer that could be missing, so the answer is true and the filter
    // gets a walk, though an empty one.
    EXPECT_TRUE(pNone->allLayersExist(m_pDb.get()));
    const WzDbFilteredBlockIteratorPtr pEmpty = iteratorOf(pNone.get());
    ASSERT_TRUE(pEmpty);
    EXPECT_TRUE(pEmpty->id().isNull());
    EXPECT_TRUE(pEmpty->next().isNull());
    EXPECT_FALSE(pEmpty->seek(a));

    // A layer the drawing lacks, an index older than the drawing: no walk.
    const WzDbLayerFilterPtr pMissing = filterOf({u"Walls", u"Roof"});
    // One missing name is enough, although Walls is there.
    EXPECT_FALSE(pMissing->allLayersExist(m_pDb.get()));
    EXPECT_FALSE(iteratorOf(pMissing.get()));
    EXPECT_FALSE(iteratorOf(nullptr));
    // A layer of the drawing the index has no entry for.
    const WzDbLayerFilterPtr pUnindexed = filterOf({u"0"});
    // Layer 0 exists, so the filter passes the layer check, but the index has no buffer for it.
    // That is a throw, not a null result.
    EXPECT_EQ(thrownCode([&] { (void)iteratorOf(pUnindexed.get()); }), eNullObjectId);
    const WzSmartPtr<WzDbSpatialFilter> pSpatial = WzDbSpatialFilter::createObject();
    EXPECT_EQ(pSpatial->matchingIndexClass(), WzDbSpatialIndex::desc());
    // A spatial filter asks for a spatial index, so the layer index refuses it with a throw.
    EXPECT_EQ(thrownCode([&] { (void)iteratorOf(pSpatial.get()); }), eNotThatKindOfClass);
    WzDateTime older = m_pDb->localUpdateDate();
    // One day before the drawing's date, at the start of that day.
    older.setDayAndMillisecond(older.dayNumber() - 1, 0);
    pIndex->setLastUpdatedAt(older);
    // The same filter gave a walk above; the date is what has changed.
    EXPECT_FALSE(iteratorOf(pThree.get()));
    // A name without an entry gives a null id here and does not throw.
    EXPECT_EQ(pIndex->idBufferFor(WzString(u"ROOF")), WzDbObjectId());
}

// Files a layer index and a layer filter and reads them back, including fillers that carry no
// entries and DXF text with groups repeated, left out or out of place.
TEST_F(BlockIndexesTest, LayerIndexAndFilterFiling)
{
    const WzDbObjectId buffer = idBufferOf({});
    const WzDbLayerIndexPtr pIndex = WzDbLayerIndex::createObject();
    m_pDb->addObject(pIndex.get(), m_otherOwner);
    // The count of 7 does not match the empty buffer and the next one is negative, which shows
    // that counts are filed as given and not worked out from the buffer.
    pIndex->appendEntry({WzString(u"Walls"), 7, buffer});
    pIndex->appendEntry({WzString(u"Doors"), -1, WzDbObjectId()});
    // DWG: only files and the id walk carry the entries.
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::IdFiler, WzDbFiler::CopyFiler})
    {
        SCOPED_TRACE(int(kind));
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 27, m_pDb.get());
        w.openWrite(bytes);
        pIndex->writeDwgFields(&w);
        w.closeWrite();
        const WzDbLayerIndexPtr q = WzDbLayerIndex::createObject();
        // This entry must be gone for all three kinds: a read replaces what was there, and for the
        // copy kind, which carries no entries, it leaves none.
        q->appendEntry({WzString(u"Stale"), 1, WzDbObjectId()});
        KindDwgFiler r(kind, 27, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&r), eOk);
        const WzArray<WzDbLayerIndexEntry> entries = q->entries();
        if (kind == WzDbFiler::CopyFiler)
        {
            EXPECT_TRUE(entries.isEmpty());
            continue;
        }
        ASSERT_EQ(entries.length(), 2u);
        EXPECT_EQ(entries[0].layerName, WzString(u"Walls"));
        EXPECT_EQ(entries[0].count, 7);
        EXPECT_EQ(entries[0].idBufferId, buffer);
        EXPECT_EQ(entries[1].count, -1);
    }
    // DXF: 90 closes an entry; a name and id carry over to the next one.
    const WzDbLayerIndexPtr q = WzDbLayerIndex::createObject();
    // 8 Walls with 90 3 gives the first entry, 90 4 the second with the name carried over, then 8
    // Doors with 90 5 the third. The 999 group in between changes nothing.
    ASSERT_EQ(readDxfText(q.get(), "100\nAcDbIndex\n40\n1.0\n100\nAcDbLayerIndex\n8\nWalls\n90\n3\n90\n4\n8\nDoors\n"
                                   "999\nx\n90\n5\n",
                          23, m_pDb.get()),
              eOk);
    const WzArray<WzDbLayerIndexEntry> read = q->entries();
    ASSERT_EQ(read.length(), 3u);
    EXPECT_EQ(read[1].layerName, WzString(u"Walls"));
    EXPECT_EQ(read[1].count, 4);
    EXPECT_EQ(read[2].layerName, WzString(u"Doors"));
    const std::string out = writtenDxfText(pIndex.get(), 23, false, m_pDb.get());
    EXPECT_EQ(groupValues(out, 8), (std::vector<std::string>{"Walls", "Doors"}));
    const std::vector<std::string> counts = groupValues(out, 90);
    ASSERT_EQ(counts.size(), 2u);
    // Compared as numbers, so that padding in the DXF text does not matter.
    EXPECT_EQ(std::stoi(counts[0]), 7);
    EXPECT_EQ(std::stoi(counts[1]), -1);

    // The layer filter: names in order, duplicates kept.
    const WzDbLayerFilterPtr pFilter = WzDbLayerFilter::createObject();
    for (const char16_t* n : {u"A", u"B", u"A"}) pFilter->addLayerName(WzString(n));
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    pFilter->writeDwgFields(&w);
    w.closeWrite();
    const WzDbLayerFilterPtr pBack = WzDbLayerFilter::createObject();
    KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pBack->readDwgFields(&r), eOk);
    ASSERT_EQ(pBack->layerCount(), 3);
    EXPECT_EQ(pBack->layerNameAt(2), WzString(u"A"));
    // Valid positions are 0 to 2; one past the end and a negative one are both refused by a throw.
    EXPECT_EQ(thrownCode([&] { (void)pBack->layerNameAt(3); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { (void)pBack->layerNameAt(-1); }), eInvalidIndex);
    EXPECT_EQ(pBack->matchingIndexClass(), WzDbLayerIndex::desc());
    // Without a database there is no layer table to ask.
    EXPECT_FALSE(pBack->allLayersExist());
    const std::string filterOut = writtenDxfText(pFilter.get(), 23, false, m_pDb.get());
    EXPECT_EQ(groupValues(filterOut, 8), (std::vector<std::string>{"A", "B", "A"}));
    // The marker of the base class comes before the filter's own.
    EXPECT_EQ(groupValues(filterOut, 100), (std::vector<std::string>{"AcDbFilter", "AcDbLayerFilter"}));
    struct Case
    {
        const char* groups;
        int names;
    } cases[] = {{"100\nAcDbFilter\n100\nAcDbLayerFilter\n8\nX\n70\n1\n8\nY\n", 2},
                 // Without its marker the list stays empty.
                 {"100\nAcDbFilter\n8\nX\n", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.groups);
        const WzDbLayerFilterPtr p = WzDbLayerFilter::createObject();
        // A missing marker is no error: the read answers eOk and simply finds no names.
        EXPECT_EQ(readDxfText(p.get(), c.groups, 23, m_pDb.get()), eOk);
        EXPECT_EQ(p->layerCount(), c.names);
    }
}
} // namespace block_indexes_test

namespace block_indexes_test
{
// An entry's count is a bit-coded long (2 bits for 0, 10 below 256) and its
// name may be one character: many small entries fit few bits, and only a
// count past what the record can hold is refused.
TEST_F(BlockIndexesTest, LayerIndexDwgEntriesOfFewBitsAreReadAndCountsPastTheRecordRefused)
{
    // Pairs the count a record announces with the number of entries really written. A large number
    // with 8 entries behind it and a negative number must both be refused.
    struct Case
    {
        std::int32_t announced;
        int written;
        bool refused;
    } cases[] = {{8, 8, false}, {40, 40, false}, {0x7FFFFFFF, 8, true}, {-1, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.announced);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        WzDbIndex::createObject()->writeDwgFields(&w);
        w.writeInt32(c.announced);
        for (int i = 0; i < c.written; ++i)
        {
            w.writeInt32(0);
            // Names are one digit and repeat after ten: entry 7 is "7" and entry 39 is "9".
            w.writeString(WzString(char16_t(u'0' + i % 10), 1));
            w.writeHardOwnershipId(WzDbObjectId());
        }
        w.closeWrite();
        const WzDbLayerIndexPtr p = WzDbLayerIndex::createObject();
        KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        r.openRead(bytes);
        // Refused cases end here, so written is at least 8 below and written - 1 cannot wrap.
        if (c.refused)
        {
            EXPECT_EQ(thrownCode([&] { (void)p->readDwgFields(&r); }), eObjectImproperlyRead);
            continue;
        }
        ASSERT_EQ(p->readDwgFields(&r), eOk);
        const WzArray<WzDbLayerIndexEntry> entries = p->entries();
        ASSERT_EQ(entries.length(), std::size_t(c.written));
        EXPECT_EQ(entries[c.written - 1].layerName, WzString(char16_t(u'0' + (c.written - 1) % 10), 1));
        EXPECT_EQ(entries[0].count, 0);
    }
}
} // namespace block_indexes_test

namespace block_indexes_test
{
// One way of filing an object and reading it back into another.
struct IndexRoute
{
    // More than a label: the tests below search it for "file stream", "DXF", "group" or "bag" to
    // decide what to expect, so a new or changed name has to keep to these words.
    const char* name;
    // Whether the route carries a layer index's entries (in DWG only files
    // and the id walk do).
    bool entries;
    // A plain function pointer, so that template instances and ordinary functions fit in one
    // table. The answer is that of the read; pTo has to be of the same class as pFrom.
    WzResult (*copy)(BlockIndexesTest& t, const WzDbObject* pFrom, WzDbObject* pTo);
};

// Writes and reads a DWG stream of kind K and version V, with a separate filer for each direction.
template <WzDbFiler::Kind K, int V>
WzResult indexByStream(BlockIndexesTest& t, const WzDbObject* pFrom, WzDbObject* pTo)
{
    KindDwgFiler w(K, V, t.database());
    WzUInt8Array bytes;
    w.openWrite(bytes);
    pFrom->writeDwgFields(&w);
    w.closeWrite();
    KindDwgFiler r(K, V, t.database());
    r.openRead(bytes);
    // Up to 7 bits may be left over to fill the last byte; 8 or more mean that a written byte was
    // not read. The check is made after eOk alone, so an answer such as eObjectWasErased is passed
    // on unchanged.
    const WzResult result = pTo->readDwgFields(&r);
    // Every bit written is read again.
    if (result == eOk && r.bitsLeft() >= 8) return eInvalidInput;
    return result;
}

// Uses one filer for both directions, unlike the stream route, so the rewind between them is
// needed.
WzResult indexByCopyFiler(BlockIndexesTest& t, const WzDbObject* pFrom, WzDbObject* pTo)
{
    WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, t.database());
    pFrom->writeDwgFields(&filer);
    filer.seek(0, 0);
    return pTo->readDwgFields(&filer);
}

// Writes DXF to a stream in memory, copies the text out and reads it through a second controller,
// so nothing of the writer's state reaches the reader.
template <class Impl, int V>
WzResult indexByDxf(BlockIndexesTest& t, const WzDbObject* pFrom, WzDbObject* pTo)
{
    WzStaticRxObject<CurveTest::DxfController> controller;
    controller.setStream(CurveTest::streamOf("").get());
    controller.setVersion(V, 0);
    controller.setDatabase(t.database());
    WzStaticRxObject<Impl> out;
    out.setController(&controller);
    pFrom->writeDxfFields(&out);
    // The 0 group ends the object's data, so the reader has something to stop at.
    out.writeInt16(0, 0);
    WzStreamBuf* s = controller.stream();
    std::string text(std::size_t(s->size()), '\0');
    s->rewind();
    // An empty string has nothing to fill, so the read is left out.
    if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
    WzStaticRxObject<CurveTest::DxfController> back;
    back.setStream(CurveTest::streamOf(text).get());
    back.setVersion(V, 0);
    back.setDatabase(t.database());
    WzStaticRxObject<Impl> in;
    in.setController(&back);
    // Goes in through readDxf(), where the group route calls readDxfFields().
    return pTo->readDxf(&in);
}

// Keeps the DXF groups in memory, without text. The kind K is what sets the file route apart from
// the bag route.
template <WzDbFiler::Kind K>
WzResult indexByGroups(BlockIndexesTest& t, const WzDbObject* pFrom, WzDbObject* pTo)
{
    WzDxfGroupFiler f;
    f.setDatabase(t.database());
    f.setFileVersion(33);
    f.setKind(K);
    pFrom->writeDxfFields(&f);
    // Back to the first group, since the same filer is read from.
    f.seek(0, 0);
    return pTo->readDxfFields(&f);
}

// The table the three tests of all routes run through, so a row added here is checked for the
// layer filter, the indexes and the spatial filter at once.
const IndexRoute kIndexRoutes[] = {
    {"R14 file stream", true, indexByStream<WzDbFiler::FileFiler, 21>},
    {"2000 file stream", true, indexByStream<WzDbFiler::FileFiler, 23>},
    {"2018 file stream", true, indexByStream<WzDbFiler::FileFiler, 33>},
    {"copy-kind stream", false, indexByStream<WzDbFiler::CopyFiler, 33>},
    {"undo-kind stream", false, indexByStream<WzDbFiler::UndoFiler, 33>},
    {"id-kind stream", true, indexByStream<WzDbFiler::IdFiler, 21>},
    {"page-kind stream", false, indexByStream<WzDbFiler::PageFiler, 23>},
    {"copy filer", false, indexByCopyFiler},
    {"2000 ASCII DXF", true, indexByDxf<WzDbAsciiDxfFilerImpl, 23>},
    {"2018 ASCII DXF", true, indexByDxf<WzDbAsciiDxfFilerImpl, 33>},
    {"2018 binary DXF", true, indexByDxf<WzDbBinaryDxfFilerImpl, 33>},
    {"group filer", true, indexByGroups<WzDbFiler::FileFiler>},
    {"bag filer", true, indexByGroups<WzDbFiler::BagFiler>},
};

// A date whose millisecond is exact as a packed DXF double (half a day).
WzDateTime indexDate()
{
    WzDateTime date;
    // 43200000 ms is 12 hours of 86400000, a fraction of 0.5, which a double holds exactly.
    date.setDayAndMillisecond(2459123, 43200000);
    return date;
}

// Every field of the index classes away from its default, through every
// route: what the route carries comes back field by field, the rest stays as
// a new object has it.
TEST_F(BlockIndexesTest, IndexFieldsThroughEveryFilerKind)
{
    for (const IndexRoute& route : kIndexRoutes)
    {
        SCOPED_TRACE(route.name);
        {
            // Every route carries the layer filter's names.
            const WzDbLayerFilterPtr pFrom = WzDbLayerFilter::createObject();
            for (const char16_t* n : {u"A", u"Walls", u"A"}) pFrom->addLayerName(WzString(n));
            const WzDbLayerFilterPtr pTo = WzDbLayerFilter::createObject();
            // The inner check is on the answer of the route, the outer one shows that nothing was
            // thrown.
            ASSERT_EQ(thrownCode([&] { ASSERT_EQ(route.copy(*this, pFrom.get(), pTo.get()), eOk); }), eOk);
            ASSERT_EQ(pTo->layerCount(), 3);
            EXPECT_EQ(pTo->layerNameAt(0), WzString(u"A"));
            EXPECT_EQ(pTo->layerNameAt(1), WzString(u"Walls"));
            EXPECT_EQ(pTo->layerNameAt(2), WzString(u"A"));
        }
        {
            // The base class on its own, so a lost date shows here apart from the layer index's
            // fields.
            const WzSmartPtr<WzDbIndex> pFrom = WzDbIndex::createObject();
            pFrom->setLastUpdatedAt(indexDate());
            const WzSmartPtr<WzDbIndex> pTo = WzDbIndex::createObject();
            ASSERT_EQ(thrownCode([&] { ASSERT_EQ(route.copy(*this, pFrom.get(), pTo.get()), eOk); }), eOk);
            EXPECT_EQ(pTo->lastUpdatedAt().dayNumber(), 2459123u);
            EXPECT_EQ(pTo->lastUpdatedAt().millisecondOfDay(), 43200000u);
        }
        {
            const WzDbObjectId buffer = idBufferOf({});
            const WzDbLayerIndexPtr pFrom = WzDbLayerIndex::createObject();
            pFrom->setLastUpdatedAt(indexDate());
            pFrom->appendEntry({WzString(u"Walls"), 7, buffer});
            pFrom->appendEntry({WzString(u"Doors"), -1, WzDbObjectId()});
            const WzDbLayerIndexPtr pTo = WzDbLayerIndex::createObject();
            ASSERT_EQ(thrownCode([&] { ASSERT_EQ(route.copy(*this, pFrom.get(), pTo.get()), eOk); }), eOk);
            EXPECT_EQ(pTo->lastUpdatedAt().dayNumber(), 2459123u);
            EXPECT_EQ(pTo->lastUpdatedAt().millisecondOfDay(), 43200000u);
            const WzArray<WzDbLayerIndexEntry> entries = pTo->entries();
            // The date above is checked even where the entries are not carried.
            if (!route.entries)
            {
                EXPECT_TRUE(entries.isEmpty());
                // This moves on to the next route, so the layer index block has to stay the last
                // one in the loop.
                continue;
            }
            ASSERT_EQ(entries.length(), 2u);
            EXPECT_EQ(entries[0].layerName, WzString(u"Walls"));
            EXPECT_EQ(entries[0].count, 7);
            EXPECT_EQ(entries[0].idBufferId, buffer);
            EXPECT_EQ(entries[1].layerName, WzString(u"Doors"));
            EXPECT_EQ(entries[1].count, -1);
            EXPECT_TRUE(entries[1].idBufferId.isNull());
        }
    }
}

// The spatial index through every route: a file read answers that the index
// left the drawing, after taking every field.
TEST_F(BlockIndexesTest, SpatialIndexFieldsThroughEveryFilerKind)
{
    // An id buffer stands in for an entity; the index just needs the id of an object in the
    // drawing.
    const WzDbObjectId entity = idBufferOf({});
    // The zero byte inside would show a filer that treats the data as text.
    const std::uint8_t data[] = {0xAB, 0x00, 0x7F, 0x10};
    const double values[] = {1.5, -2.0, 3.25, 4.0, 5.0, -6.5};
    for (const IndexRoute& route : kIndexRoutes)
    {
        SCOPED_TRACE(route.name);
        const WzDbSpatialIndexPtr pFrom = WzDbSpatialIndex::createObject();
        pFrom->setLastUpdatedAt(indexDate());
        // The fields are set straight in the implementation object. The cast holds because pFrom
        // was created as a spatial index.
        auto* pImpl = static_cast<WzDbSpatialIndexImpl*>(WzDbObjectImpl::getImpl(pFrom.get()));
        for (int k = 0; k < 6; ++k) pImpl->m_spatialValues[k] = values[k];
        for (std::uint8_t b : data) pImpl->m_binaryData.append(b);
        pImpl->m_objectIds.append(entity);
        WzDbObjectId dictId;
        // In a dictionary of the drawing, so that a file read has something to take it out of, and
        // new for each route because that read erases it.
        const WzDbSpatialIndexPtr pTo = openForWrite<WzDbSpatialIndex>(residentSpatialIndex(dictId));
        WzResult result = eOk;
        ASSERT_EQ(thrownCode([&] { result = route.copy(*this, pFrom.get(), pTo.get()); }), eOk);
        // In this table the DWG file streams alone answer that the index left; the DXF, group and
        // in-memory routes answer eOk.
        const bool fileStream = std::string(route.name).find("file stream") != std::string::npos;
        EXPECT_EQ(result, fileStream ? eObjectWasErased : eOk);
        EXPECT_EQ(pTo->lastUpdatedAt().dayNumber(), 2459123u);
        EXPECT_EQ(pTo->lastUpdatedAt().millisecondOfDay(), 43200000u);
        // The values are read through pTo, which still holds the object when the read has erased
        // it.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(pTo->spatialValues()[k], values[k]) << k;
        const WzArray<std::uint8_t> bytes = pTo->binaryData();
        ASSERT_EQ(bytes.length(), 4u);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(bytes[k], data[k]);
        const WzDbObjectIdArray ids = pTo->objectIds();
        ASSERT_EQ(ids.length(), 1u);
        EXPECT_EQ(ids[0], entity);
    }
}

// A DWG read refused part-way through the entries (or the names) leaves the
// layer index's entries (or the filter's names) as they were.
TEST_F(BlockIndexesTest, LayerIndexRefusedDwgReadKeepsItsEntries)
{
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    WzDbIndex::createObject()->writeDwgFields(&w);
    // Three entries are announced, but the record ends inside the first, after its count of 5 and
    // its name and before its id.
    w.writeInt32(3);
    w.writeInt32(5);
    w.writeString(WzString(u"Cut"));
    w.closeWrite();
    const WzDbLayerIndexPtr p = WzDbLayerIndex::createObject();
    // Put in before the read; it must still be the one entry afterwards, so new entries may not
    // replace the old until they are complete.
    p->appendEntry({WzString(u"Kept"), 2, WzDbObjectId()});
    KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
    r.openRead(bytes);
    // The test asks for a throw and leaves open which code it carries.
    EXPECT_NE(thrownCode([&] { (void)p->readDwgFields(&r); }), eOk);
    const WzArray<WzDbLayerIndexEntry> entries = p->entries();
    ASSERT_EQ(entries.length(), 1u);
    EXPECT_EQ(entries[0].layerName, WzString(u"Kept"));

    WzUInt8Array names;
    KindDwgFiler wn(WzDbFiler::CopyFiler, 27, m_pDb.get());
    wn.openWrite(names);
    // The qualified call writes the part of WzDbObject alone and skips the filter's own fields,
    // which are then written by hand.
    WzDbLayerFilter::createObject()->WzDbObject::writeDwgFields(&wn);
    // Forty names announced, one present.
    wn.writeInt32(40);
    wn.writeString(WzString(u"Cut"));
    wn.closeWrite();
    const WzDbLayerFilterPtr pFilter = WzDbLayerFilter::createObject();
    pFilter->addLayerName(WzString(u"Kept"));
    KindDwgFiler rn(WzDbFiler::CopyFiler, 27, m_pDb.get());
    rn.openRead(names);
    EXPECT_NE(thrownCode([&] { (void)pFilter->readDwgFields(&rn); }), eOk);
    ASSERT_EQ(pFilter->layerCount(), 1);
    EXPECT_EQ(pFilter->layerNameAt(0), WzString(u"Kept"));
}
// DXF 280, the inverted flag, counts by its low byte alone.
TEST_F(BlockIndexesTest, SpatialFilterDxfInvertedFlagIsItsLowByte)
{
    // 256 is 0x100 with a low byte of 0, so false; 257 is 0x101 with a low byte of 1, so true;
    // -256 ends in a zero byte as well.
    const struct
    {
        const char* value;
        bool inverted;
    } cases[] = {{"1", true}, {"0", false}, {"256", false}, {"257", true}, {"-256", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        const WzDbSpatialFilterPtr p = WzDbSpatialFilter::createObject();
        auto* impl = static_cast<WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // Set to the opposite first, so the expected value can come only from the group that is
        // read.
        impl->m_inverted = !c.inverted;
        ASSERT_EQ(readDxfText(p.get(), std::string("100\nAcDbFilter\n100\nAcDbSpatialFilter\n280\n") + c.value + "\n", 23,
                              m_pDb.get()),
                  eOk);
        EXPECT_EQ(impl->m_inverted, c.inverted);
    }
}

// Every field of a spatial filter away from its default, through every
// route: what the route carries comes back field by field; file filers (DWG
// streams, DXF files, the file kind's groups) do not carry the inverted
// flag and its keyhole, so those keep a new filter's.
TEST_F(BlockIndexesTest, SpatialFilterFieldsThroughEveryFilerKind)
{
    WzGeMatrix3d inverseBlock, clipSpace;
    // Just the upper three rows are filled, and just these are compared below.
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
        {
            // The values are multiples of 1/8, so a double holds them exactly and they can be
            // compared with EXPECT_EQ. Row and column count differently, (0, 1) being -0.25 and
            // (1, 0) 0.5, so swapped indices would show.
            inverseBlock(r, c) = 0.25 * (r + 1) - 0.5 * c;
            clipSpace(r, c) = r == c ? 2.0 : 0.125 * (c + 3 * r) - 1.0;
        }
    const WzGePoint2d boundary[] = {{-1.5, -2.0}, {4.0, -2.0}, {4.0, 3.25}, {-1.5, 3.25}};
    // Five points against the four of the boundary, so the two lists cannot be mistaken for each
    // other.
    const WzGePoint2d keyhole[] = {{-9.0, -9.0}, {9.0, -9.0}, {9.0, 9.0}, {-9.0, 9.0}, {-1.5, 0.5}};
    for (const IndexRoute& route : kIndexRoutes)
    {
        SCOPED_TRACE(route.name);
        const WzDbSpatialFilterPtr pFrom = WzDbSpatialFilter::createObject();
        auto* a = static_cast<WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(pFrom.get()));
        for (const WzGePoint2d& q : boundary) a->m_boundary.append(q);
        // Of length 1, as 0.36 + 0.64 = 1, and compared exactly below.
        a->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
        a->m_origin = WzGePoint3d(3.5, -7.25, 0.5);
        a->m_enabled = false;
        a->m_frontOn = true;
        a->m_frontDistance = 12.5;
        a->m_backOn = true;
        a->m_backDistance = -4.75;
        a->m_inverseBlock = inverseBlock;
        a->m_clipSpace = clipSpace;
        a->m_inverted = true;
        for (const WzGePoint2d& q : keyhole) a->m_keyhole.append(q);
        const WzDbSpatialFilterPtr pTo = WzDbSpatialFilter::createObject();
        // Starts as a failure, so eOk has to come from the route.
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = route.copy(*this, pFrom.get(), pTo.get()); }), eOk);
        ASSERT_EQ(result, eOk);
        const auto* b = static_cast<const WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(pTo.get()));
        ASSERT_EQ(b->m_boundary.length(), 4u);
        // With a tolerance of zero the points must be equal to the last bit.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(b->m_boundary[i].isEqualTo(boundary[i], WzGeTolerance(0.0, 0.0)));
        EXPECT_EQ(b->m_normal.x, 0.0);
        EXPECT_EQ(b->m_normal.y, 0.6);
        EXPECT_EQ(b->m_normal.z, 0.8);
        EXPECT_TRUE(b->m_origin.isEqualTo(a->m_origin, WzGeTolerance(0.0, 0.0)));
        EXPECT_FALSE(b->m_enabled);
        EXPECT_TRUE(b->m_frontOn);
        EXPECT_EQ(b->m_frontDistance, 12.5);
        EXPECT_TRUE(b->m_backOn);
        EXPECT_EQ(b->m_backDistance, -4.75);
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 4; ++c)
            {
                EXPECT_EQ(b->m_inverseBlock(r, c), inverseBlock(r, c)) << r << c;
                EXPECT_EQ(b->m_clipSpace(r, c), clipSpace(r, c)) << r << c;
            }
        const std::string name = route.name;
        // The group filer counts as a file here because it runs with the file kind. The bag filer
        // does not, so it carries the flag and the keyhole.
        const bool fileKind = name.find("file stream") != std::string::npos || name.find("DXF") != std::string::npos ||
                              name == "group filer";
        EXPECT_EQ(b->m_inverted, !fileKind);
        ASSERT_EQ(b->m_keyhole.length(), fileKind ? 0u : 5u);
        // Runs no round at all for the file kinds, whose keyhole is empty.
        for (std::size_t i = 0; i < b->m_keyhole.length(); ++i)
            EXPECT_TRUE(b->m_keyhole[i].isEqualTo(keyhole[i], WzGeTolerance(0.0, 0.0)));
    }
    // A filter whose clips are off files no distances: they come back as
    // 1e300 whatever the filter read into held.
    const WzDbSpatialFilterPtr pOff = WzDbSpatialFilter::createObject();
    for (const IndexRoute& route : kIndexRoutes)
    {
        SCOPED_TRACE(route.name);
        const WzDbSpatialFilterPtr pTo = WzDbSpatialFilter::createObject();
        auto* b = static_cast<WzDbSpatialFilterImpl*>(WzDbObjectImpl::getImpl(pTo.get()));
        // A value that is neither the default nor what the DWG routes give, so it shows whether
        // the read wrote the distances.
        b->m_frontDistance = b->m_backDistance = 2.0;
        ASSERT_EQ(thrownCode([&] { ASSERT_EQ(route.copy(*this, pOff.get(), pTo.get()), eOk); }), eOk);
        // True for the streams and the copy filer, the routes that do not work with DXF groups.
        const bool dwg = std::string(route.name).find("DXF") == std::string::npos &&
                         std::string(route.name).find("group") == std::string::npos &&
                         std::string(route.name).find("bag") == std::string::npos;
        // DXF leaves what no group set.
        EXPECT_EQ(b->m_frontDistance, dwg ? 1e300 : 2.0);
        EXPECT_EQ(b->m_backDistance, dwg ? 1e300 : 2.0);
    }
}
} // namespace block_indexes_test
