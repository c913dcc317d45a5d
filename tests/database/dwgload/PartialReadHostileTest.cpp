// A partial read finished later (closeInput) ends with the same drawing as a
// whole read: the steps a whole read runs after loading run at its end too.

#include "DwgLoadFixture.h"
#include "RecoverOutcome.h"

#include <map>

#include "database/objectmodel/WzDbStub.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/WzStreamBuf.h"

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
} // namespace partial_read_hostile_test
