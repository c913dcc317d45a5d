// The database collection made and destroyed while another thread makes
// databases: the event service's lock and the collection's are always taken
// in one order (ThreadSanitizer reports an inversion), and a database made
// while the collection lives is listed. A walk makes and destroys databases
// while another thread does too, and takes references on databases that
// another thread lets go of meanwhile.

#include "fileio/DwgLoadFixture.h"

#include <atomic>
#include <thread>
#include <vector>

#include "database/registry/WzDbDatabaseCollection.h"

namespace collection_threads_test
{
class DatabaseCollectionThreadSafetyTest : public DwgLoadFixture
{
protected:
    // A collection of its own: it hears of the databases made after it.
    static WzDbDatabaseCollectionPtr newCollection()
    {
        const WzRxObjectPtr pObject = WzDbDatabaseCollection::pseudoConstructor();
        return WzDbDatabaseCollectionPtr(dynamic_cast<WzDbDatabaseCollection*>(pObject.get()));
    }
};

TEST_F(DatabaseCollectionThreadSafetyTest, CollectionStartsAndEndsBesideNewDatabases)
{
    constexpr int kCollections = 6;
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::thread maker([&] {
        while (!stop.load())
        {
            const WzDbDatabasePtr pDb = newDrawing();
            if (pDb) ++made;
        }
    });
    std::vector<std::uint32_t> counts;
    for (int i = 0; i < kCollections; ++i)
    {
        const WzDbDatabaseCollectionPtr pCollection = newCollection();
        ASSERT_TRUE(pCollection);
        // A database made on this thread is heard while the other thread
        // makes and destroys its own.
        const WzDbDatabasePtr pDb = newDrawing();
        ASSERT_TRUE(pDb);
        // This one, and the other thread's while it lives.
        const std::uint32_t mine = pCollection->count();
        counts.push_back(mine);
    }
    // On a busy machine the other thread may not have made one yet.
    while (made.load() == 0) std::this_thread::yield();
    stop = true;
    maker.join();
    EXPECT_GT(made.load(), 0);
    for (const std::uint32_t n : counts)
    {
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, 2u);
    }
}
TEST_F(DatabaseCollectionThreadSafetyTest, AWalkMakesAndDestroysDatabasesBesideAnotherThread)
{
    // Each thread makes and destroys databases while it walks: with the
    // walk holding the collection's lock, one thread waited for it under
    // the event service's lock while the walker waited for that one.
    const WzDbDatabaseCollectionPtr pCollection = newCollection();
    ASSERT_TRUE(pCollection);
    constexpr int kRounds = 3;
    std::atomic<int> seenOwn{0};
    const auto walker = [&] {
        for (int i = 0; i < kRounds; ++i)
        {
            WzDbDatabasePtr pDb = newDrawing();
            if (!pDb) continue;
            const WzDbDatabaseIteratorPtr it = pCollection->newIterator();
            // Made and destroyed during the walk.
            WzDbDatabasePtr pOther = newDrawing();
            pOther = nullptr;
            bool found = false;
            for (; !it->done(); it->step())
                if (it->database().get() == pDb.get()) found = true;
            if (found) ++seenOwn;
            // Destroyed while the walk lives.
            pDb = nullptr;
        }
    };
    std::thread other(walker);
    walker();
    other.join();
    EXPECT_EQ(seenOwn.load(), 2 * kRounds);
    EXPECT_EQ(pCollection->count(), 0u);
}

TEST_F(DatabaseCollectionThreadSafetyTest, AWalkSkipsADatabaseWhoseLastReferenceGoes)
{
    // Another thread lets go of each database while the walk takes
    // references: a database whose destruction has begun is skipped, never
    // held again (its destructor waited for the collection's lock while the
    // walk added a reference).
    const WzDbDatabaseCollectionPtr pCollection = newCollection();
    ASSERT_TRUE(pCollection);
    constexpr int kRounds = 5;
    std::atomic<int> round{0};
    std::atomic<bool> stop{false};
    std::thread maker([&] {
        for (int i = 0; i < kRounds; ++i)
        {
            WzDbDatabasePtr pDb = newDrawing();
            round.store(i + 1);
            pDb = nullptr;
        }
        stop = true;
    });
    while (!stop.load())
        for (WzDbDatabaseIteratorPtr it = pCollection->newIterator(); !it->done(); it->step())
            if (const WzDbDatabasePtr pDb = it->database())
                // Whole while held (heard of before its default objects
                // exist, so only what every database has).
                EXPECT_EQ(pDb->multiThreadedMode(), WzDbDatabase::kSingleThreaded);
    maker.join();
    EXPECT_EQ(round.load(), kRounds);
    // Each was met while it lived or skipped as gone; none is left behind.
    EXPECT_EQ(pCollection->count(), 0u);
}
}  // namespace collection_threads_test
