// The database collection made and destroyed while another thread makes
// databases: the event service's lock and the collection's are always taken
// in one order (ThreadSanitizer reports an inversion), and a database made
// while the collection lives is listed.

#include "fileio/DwgLoadFixture.h"

#include <atomic>
#include <thread>
#include <vector>

#include "database/registry/WzDbDatabaseCollection.h"

namespace collection_threads_test
{
class DatabaseCollectionThreadSafetyTest : public DwgLoadFixture
{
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
        const WzRxObjectPtr pObject = WzDbDatabaseCollection::pseudoConstructor();
        auto* pCollection = dynamic_cast<WzDbDatabaseCollection*>(pObject.get());
        ASSERT_NE(pCollection, nullptr);
        // A database made on this thread is heard while the other thread
        // makes and destroys its own.
        const WzDbDatabasePtr pDb = newDrawing();
        ASSERT_TRUE(pDb);
        // This one, and the other thread's while it lives.
        const std::uint32_t mine = pCollection->count();
        counts.push_back(mine);
    }
    stop = true;
    maker.join();
    EXPECT_GT(made.load(), 0);
    for (const std::uint32_t n : counts)
    {
        EXPECT_GE(n, 1u);
        EXPECT_LE(n, 2u);
    }
}
}  // namespace collection_threads_test
