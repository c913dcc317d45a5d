// The collection of the databases of the process: databases made after it
// are listed in order, a database that goes leaves the list (every entry of
// it), and one that goes while a walk exists answers null until the walk
// ends.

#include "fileio/DwgLoadFixture.h"

#include <vector>

#include "database/registry/WzDbDatabaseCollection.h"

namespace database_collection_test
{
class DatabaseCollectionTest : public DwgLoadFixture
{
protected:
    static std::vector<WzDbDatabase*> walk(WzDbDatabaseCollection* p)
    {
        std::vector<WzDbDatabase*> out;
        for (WzDbDatabaseIteratorPtr it = p->newIterator(); !it->done(); it->step()) out.push_back(it->database().get());
        return out;
    }
};

TEST_F(DatabaseCollectionTest, DatabasesAreListedWhileTheyLive)
{
    // A collection of its own hears of the databases made after it.
    const WzRxObjectPtr pObject = WzDbDatabaseCollection::pseudoConstructor();
    const WzDbDatabaseCollectionPtr pCollection(dynamic_cast<WzDbDatabaseCollection*>(pObject.get()));
    ASSERT_TRUE(pCollection);
    const std::uint32_t before = pCollection->count();
    WzDbDatabasePtr a = newDrawing();
    WzDbDatabasePtr b = newDrawing();
    EXPECT_EQ(pCollection->count(), before + 2);
    const std::vector<WzDbDatabase*> all = walk(pCollection.get());
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], a.get());
    EXPECT_EQ(all.back(), b.get());
    a = nullptr;
    EXPECT_EQ(pCollection->count(), before + 1);
    EXPECT_EQ(walk(pCollection.get()).back(), b.get());
}

TEST_F(DatabaseCollectionTest, EntriesGoneUnderAWalkAnswerNullUntilItEnds)
{
    // Made before this collection: listed only as told.
    const WzDbDatabasePtr a = newDrawing();
    const WzDbDatabasePtr b = newDrawing();
    const WzRxObjectPtr pObject = WzDbDatabaseCollection::pseudoConstructor();
    auto* pCollection = dynamic_cast<WzDbDatabaseCollection*>(pObject.get());
    ASSERT_NE(pCollection, nullptr);
    const std::uint32_t before = pCollection->count();
    {
        const WzDbDatabaseIteratorPtr it = pCollection->newIterator();
        if (before == 0)
        {
            EXPECT_TRUE(it->done());
            EXPECT_FALSE(it->database());
            EXPECT_FALSE(it->step());
        }
    }
    pCollection->databaseCreated(a.get());
    pCollection->databaseCreated(b.get());
    pCollection->databaseCreated(a.get());
    EXPECT_EQ(pCollection->count(), before + 3);
    {
        const WzDbDatabaseIteratorPtr it = pCollection->newIterator();
        pCollection->databaseDestroying(a.get());
        EXPECT_EQ(pCollection->count(), before + 1);
        std::vector<WzDbDatabase*> seen;
        for (; !it->done(); it->step()) seen.push_back(it->database().get());
        ASSERT_EQ(seen.size(), std::size_t(before) + 3);
        EXPECT_EQ(seen[before], nullptr);
        EXPECT_EQ(seen[before + 1], b.get());
        EXPECT_EQ(seen[before + 2], nullptr);
    }
    EXPECT_EQ(walk(pCollection).size(), std::size_t(before) + 1);
    pCollection->databaseDestroying(b.get());
    EXPECT_EQ(pCollection->count(), before);
}
} // namespace database_collection_test
