// A partial read finished later (closeInput) ends with the same drawing as a
// whole read: the steps a whole read runs after loading run at its end too.

#include "DwgLoadFixture.h"
#include "RecoverOutcome.h"

#include <algorithm>
#include <map>

#include "database/layouts/WzDbLayout.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/streams/WzStreamBuf.h"

namespace partial_read_hostile_test
{
class PartialReadHostileTest : public DwgLoadFixture
{
protected:
    WzDbDatabasePtr readBytes(std::vector<std::uint8_t>& bytes, bool partial)
    {
        WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        WzRxObjectPtr pNew = m_services.createDatabase(false);
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
        pDb->readFile(pStream.get(), partial, nullptr);
        if (partial) pDb->closeInput();
        return pDb;
    }
};

// Per block name: the handles of the references the block lists, and
// whether every entity of the drawing carries the converted mark.
struct PartialSummary
{
    std::map<std::string, std::vector<std::uint64_t>> references;
    int unconverted = 0;
};

PartialSummary summaryOf(WzDbDatabase* pDb)
{
    PartialSummary s;
    const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(pObject.get());
        std::vector<std::uint64_t> handles;
        const WzDbObjectIdArray refs = pBlock->blockReferenceIds();
        for (std::uint32_t i = 0; i < refs.length(); ++i) handles.push_back(refs[i].handleRef().value());
        std::sort(handles.begin(), handles.end());
        s.references[wztest::narrow(pBlock->getName())] = handles;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
            if (!e->objectId().stub()->isSet(WzDbStub::kConverted)) ++s.unconverted;
    }
    return s;
}

TEST_F(PartialReadHostileTest, AFinishedPartialReadEqualsAWholeRead)
{
    for (const char* name : {"example_2000.dwg", "example_2018.dwg", "sample_2018.dwg"})
    {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = wztest::fileBytes(testdata() + "/drawings/" + name);
        ASSERT_FALSE(bytes.empty());
        const WzDbDatabasePtr pWhole = readBytes(bytes, false);
        const WzDbDatabasePtr pPartial = readBytes(bytes, true);
        const PartialSummary whole = summaryOf(pWhole.get()), partial = summaryOf(pPartial.get());
        EXPECT_EQ(partial.references, whole.references);
        EXPECT_EQ(partial.unconverted, whole.unconverted);
    }
}

// The layouts are checked and completed at the end of a partial read as after
// a whole read: tab orders spoilt between the read and its completion come
// back as 0, 1, 2 ... in their order.
TEST_F(PartialReadHostileTest, CompletingAPartialReadRepairsTheLayouts)
{
    for (const char* name : {"example_2000.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes = wztest::fileBytes(testdata() + "/drawings/" + name);
        ASSERT_FALSE(bytes.empty());
        WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        WzRxObjectPtr pNew = m_services.createDatabase(false);
        WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pNew.get()));
        pDb->readFile(pStream.get(), true, nullptr);
        std::vector<WzDbObjectId> layouts;
        {
            const WzDbObjectPtr pDictObject = pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
            const auto pDict = checkedCast<WzDbDictionary>(pDictObject.get());
            for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
                layouts.push_back(it->objectId());
        }
        ASSERT_GE(layouts.size(), 2u);
        // The first far past the others, the others all equal.
        for (std::size_t i = 0; i < layouts.size(); ++i)
        {
            const WzDbLayoutPtr p = checkedCast<WzDbLayout>(layouts[i].openOrThrow(WzDb::kForWrite).get());
            static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_tabOrder =
                i == 0 ? 1000 : 7;
        }
        pDb->closeInput();
        std::vector<std::int32_t> tabs;
        for (const WzDbObjectId& id : layouts)
            tabs.push_back(checkedCast<WzDbLayout>(id.openOrThrow(WzDb::kForRead).get())->tabOrder());
        // The first had the largest order: it is last now.
        EXPECT_EQ(tabs[0], std::int32_t(layouts.size() - 1));
        std::vector<std::int32_t> sorted = tabs;
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], std::int32_t(i));
    }
}
} // namespace partial_read_hostile_test
