// The data store against reads it was not made for: the same drawing read
// twice into one database, sections read again after a failure, and
// records that name objects of other classes or erased ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "fileio/RecoverOutcome.h"
#include "DsSectionWriter.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "fileio/datastorage/WzDsFileController.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "runtime/errors/WzError.h"

namespace ds_hostile_test
{
using Bytes = std::vector<std::uint8_t>;
using wztest::fileBytes;

// Overwrites four bytes in place, at an offset the section writer noted in its "at" table while
// building.
void putHostile32(Bytes& b, std::size_t place, std::uint32_t v)
{
    dstest::SectionWriter::put(b, place, v, 4);
}

class DataStorageHostileTest : public DwgLoadFixture
{
protected:
    // Gives a null pointer if the created object isn't a database, so callers can assert on the
    // result.
    WzDbDatabasePtr newDatabase()
    {
        WzRxObjectPtr pNew = m_services.createDatabase(false);
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(pNew.get()));
    }
};

// Names of the store's schemas, in order.
std::vector<std::string> schemaNames(const WzDsDataStore& store)
{
    // Repeats are kept, so a section added on top of an earlier one shows up as a longer list:
    // four names instead of two here.
    std::vector<std::string> out;
    for (const auto& pSchema : store.m_schemas) out.push_back(wztest::narrow(pSchema->m_name));
    return out;
}

TEST_F(DataStorageHostileTest, ASectionReadAgainReplacesWhatTheStoreHeld)
{
    dstest::SectionWriter w;
    w.addStandardSchemas();
    w.records.push_back(dstest::record(0x2A, 1, Bytes{1, 2, 3}));
    const Bytes good = w.build();
    // A copy, so the sound bytes stay available for the reads that alternate with the failing
    // ones.
    Bytes bad = good;
    // "datidx" named past the segment index: schemas read, then it fails.
    putHostile32(bad, w.at["header.datidx"], 99);

    WzDbDatabasePtr pDb = newDatabase();
    ASSERT_TRUE(pDb);
    // A reference into the database, so it shows the outcome of each later read.
    WzDsDataStore& store = pDb->impl()->m_dataStore;
    WzFlatMemStreamPtr pGood = newFlatMemStream(const_cast<std::uint8_t*>(good.data()), good.size());
    ASSERT_TRUE(WzDs::readDataStorageSection(pDb.get(), nullptr, pGood.get()));
    const std::vector<std::string> once = schemaNames(store);
    ASSERT_EQ(once.size(), 2u);

    // Each read holds one section's schemas and data, whatever came before.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        WzFlatMemStreamPtr pBad = newFlatMemStream(bad.data(), bad.size());
        EXPECT_FALSE(WzDs::readDataStorageSection(pDb.get(), nullptr, pBad.get()));
        // The damaged section still carries the same two schemas ahead of its fault, so the names
        // match even though the read fails.
        EXPECT_EQ(schemaNames(store), once);
        EXPECT_EQ(store.m_schemaMap.size(), once.size());
        // The record from the sound read before this one must be gone, not left beside the schemas
        // of the failed read.
        EXPECT_EQ(store.entryCount(1), 0u);
        // The stream was used by the previous read and has to start from its beginning again.
        pGood->rewind();
        EXPECT_TRUE(WzDs::readDataStorageSection(pDb.get(), nullptr, pGood.get()));
        EXPECT_EQ(schemaNames(store), once);
        // Checked before getData(), because taking data held in memory removes its entry.
        EXPECT_EQ(store.handles(1), (std::vector<std::uint64_t>{0x2A}));
        EXPECT_EQ(dstest::streamBytes(store.getData(1, 0x2A).get()), (Bytes{1, 2, 3}));
    }
}

TEST_F(DataStorageHostileTest, TheSameDrawingReadTwiceKeepsOneStore)
{
    const std::string path = testdata() + "/drawings/2013/Constraints.dwg";
    Bytes bytes = fileBytes(path);
    ASSERT_FALSE(bytes.empty());
    WzDbDatabasePtr pDb = newDatabase();
    std::vector<std::string> first;
    // Round 0 sets the reference and must succeed. Round 1 reads the same bytes into the now
    // filled database and may end with an error; its code is only shown in failure messages.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        WzFlatMemStreamPtr pStream = newFlatMemStream(bytes.data(), bytes.size());
        int code = 0;
        try
        {
            pDb->readFile(pStream.get(), false, nullptr);
        }
        catch (const WzError& e)
        {
            code = int(e.code());
        }
        const WzDsDataStore& store = pDb->impl()->m_dataStore;
        // Neither kind may have data left waiting in the store once the load is over, whether it
        // succeeded or threw.
        EXPECT_EQ(store.entryCount(0) + store.entryCount(1), 0u) << code;
        if (round == 0)
        {
            ASSERT_EQ(code, 0);
            first = schemaNames(store);
            // An empty list would make the comparison in the second round pass without proving
            // anything.
            ASSERT_FALSE(first.empty());
        }
        else
            EXPECT_EQ(schemaNames(store), first) << code;
    }
}
} // namespace ds_hostile_test
