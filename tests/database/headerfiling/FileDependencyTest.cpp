// The database's file dependency list over a temporary folder, with host
// services whose file search and drawing reads are counted.

#include "HeaderFilingFixture.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "database/filedependencies/WzFileDependencyManagerImpl.h"
#include "platform/WzFileSystem.h"
#include "runtime/host/WzMutex.h"

namespace file_dependency_test
{
namespace fs = std::filesystem;

WzString wz(const std::string& s)
{
    // Although this function is itself called wz, the name before :: is looked up among namespaces
    // and types only, so wz::platform still finds the namespace.
    const std::u16string u = wz::platform::utf8ToUtf16(s);
    return WzString(u.c_str());
}

// Finds a name in its folder when a file of that name is there; counts.
class SearchingServices : public WarningRecordingServices
{
public:
    // An absolute name is returned unchanged if the file exists. A relative one loses its folder
    // part and is looked for in the test folder. An empty string means not found.
    WzString findFile(const WzString& name, WzRxObject*, int hint) override
    {
        // Counted before anything is looked up, so searches that find nothing count as well.
        ++searches;
        hints.push_back(hint);
        const std::string text = wztest::narrow(name);
        if (fs::path(text).is_absolute()) return fs::exists(text) ? name : WzString();
        const fs::path candidate = folder / fs::path(text).filename();
        return fs::exists(candidate) || findAll ? wz(candidate.string()) : WzString();
    }
    // Counts the read and passes it on to the base class, so real drawings are still loaded.
    WzRxObjectPtr readFile(const WzString& path, int flags, bool cp, std::uint32_t share,
                           const WzString& password) override
    {
        ++reads;
        return WarningRecordingServices::readFile(path, flags, cp, share, password);
    }
    // Has to be set before the first search for a relative name; the fixture does so before it
    // makes its database.
    fs::path folder;
    // Every relative name is "found" in the folder.
    bool findAll = false;
    // Nothing here resets the counters. Each test gets a new fixture object and so starts from
    // zero, and what SetUp causes is included.
    int searches = 0;
    int reads = 0;
    std::vector<int> hints;
};

// Gives each test a database served by the counting services, an empty temporary folder and a
// dependency list of its own, so that indexes start at 1 and searches can be counted exactly.
class FileDependencyTest : public HeaderFilingFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the engine must be running before a database is made. The
        // database it creates over its own services is replaced below.
        HeaderFilingFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folder; the removal clears what an earlier process with the same id may have left.
        m_folder = fs::temp_directory_path() / ("wz_filedeps_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_search.folder = m_folder;
        m_search.setMeterQuiet(true);
        WzRxObjectPtr p = wzCreateDatabase(&m_search, true, 0);
        m_pDb = WzDbDatabasePtr(static_cast<WzDbDatabase*>(p.get()));
        m_pDb->createDefaultObjects(0);
        // A list of its own: the default objects have entered theirs.
        m_pList = makeFileDependencyManager(m_pDb.get());
    }
    void TearDown() override
    {
        // The list goes before the database it was made for, and both go before the base shuts the
        // engine down.
        m_pList = nullptr;
        // m_pDb belongs to the base class and would outlive m_search, the services its database
        // was created with, if it were left to the destructors.
        m_pDb = nullptr;
        fs::remove_all(m_folder);
        HeaderFilingFixture::TearDown();
    }
    void makeFile(const std::string& name, const std::string& content = "x")
    {
        // An existing file is replaced, which the size change test relies on. The stream is a
        // temporary that closes at the end of this statement, so the file is complete on return.
        // The default content makes it one byte long.
        std::ofstream(m_folder / name, std::ios::binary) << content;
    }
    WzFileDependencyManager* list() { return m_pList.get(); }
    // Runs a whole walk and returns the indexes in the order they came. An empty feature name
    // walks the entries of every feature.
    std::vector<std::int32_t> walk(const char16_t* feature, bool changedOnly, bool intoReferences)
    {
        std::vector<std::int32_t> out;
        list()->beginWalk(WzString(feature), changedOnly, false, intoReferences);
        // Index 0 ends the walk. The bound keeps a walk that never ends from hanging the test.
        for (int guard = 0; guard < 10000; ++guard)
        {
            const std::int32_t index = list()->nextInWalk();
            if (index == 0) break;
            out.push_back(index);
        }
        return out;
    }

    fs::path m_folder;
    WzStaticRxObject<SearchingServices> m_search;
    WzFileDependencyManagerPtr m_pList;
};

TEST_F(FileDependencyTest, IndexesCountsReleaseAndDrop)
{
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->dependencyCount(), 0);
    // Without a walk begun, the next index is 0, the same answer as at the end of one.
    EXPECT_EQ(list()->nextInWalk(), 0);
    EXPECT_EQ(list()->featureNames()->numEntries(), 0u);

    const WzString text(u"Acad:Text"), image(u"Acad:Image");
    EXPECT_EQ(list()->addDependency(text, WzString(u"txt.shx"), false, false), 1);
    EXPECT_EQ(list()->addDependency(text, WzString(u"txt.shx"), false, false), 1);
    EXPECT_EQ(list()->addDependency(text, WzString(u"TXT.SHX"), false, false), 1);  // any letter case
    EXPECT_EQ(list()->addDependency(text, WzString(u"txt.shx"), false, true), 1);   // count kept
    EXPECT_EQ(list()->addDependency(image, WzString(u"txt.shx"), false, false), 2);  // another feature
    WzFileDependencyInfoPtr pEntry;
    // With true as the last argument the entry is returned as it is stored, and its file is not
    // searched for.
    ASSERT_EQ(list()->findDependency(1, pEntry, true), eOk);
    // Four adds reached this entry, but the one with the last flag set did not count, which leaves
    // 3.
    EXPECT_EQ(pEntry->userCount.load(), 3);
    // A new entry counts as changed until refreshDependency is called for it.
    EXPECT_TRUE(pEntry->changed);
    EXPECT_EQ(list()->featureNames()->numEntries(), 2u);

    // Index 0, an index never given and an unknown pair.
    EXPECT_EQ(list()->findDependency(0, pEntry, true), eInvalidIndex);
    EXPECT_EQ(list()->findDependency(77, pEntry, true), eInvalidIndex);
    // A failed lookup by feature and name gives eKeyNotFound, while one by index gives
    // eInvalidIndex.
    EXPECT_EQ(list()->findDependency(WzString(u"Acad:Nothing"), WzString(u"a"), pEntry, true), eKeyNotFound);

    EXPECT_EQ(list()->releaseDependency(text, WzString(u"txt.shx"), false), eOk);
    EXPECT_EQ(list()->releaseDependency(text, WzString(u"txt.shx"), false), eOk);
    EXPECT_EQ(list()->findDependency(1, pEntry, true), eOk);
    EXPECT_EQ(pEntry->userCount.load(), 1);
    // Two releases brought the count from 3 to 1. This one takes it to 0 and so drops the entry,
    // after which its index is refused.
    EXPECT_EQ(list()->releaseDependency(1, false), eOk);
    EXPECT_EQ(list()->findDependency(1, pEntry, true), eInvalidIndex);
    EXPECT_EQ(list()->releaseDependency(1, false), eInvalidIndex);
    // The dropped pair comes back under its old index.
    EXPECT_EQ(list()->addDependency(text, WzString(u"txt.shx"), false, false), 1);
    // Forced release drops whatever the count.
    list()->addDependency(text, WzString(u"txt.shx"), false, false);
    // The count is 2 at this point, so a release without force would have left the entry in place
    // with 1.
    EXPECT_EQ(list()->releaseDependency(1, true), eOk);
    EXPECT_EQ(list()->findDependency(1, pEntry, true), eInvalidIndex);
    // Adding, releasing and stored lookups must not touch the disk.
    EXPECT_EQ(m_search.searches, 0);
}

TEST_F(FileDependencyTest, SearchFoundNamesAndCounts)
{
    makeFile("a.shx");
    makeFile("b.png");
    const std::int32_t a = list()->addDependency(WzString(u"Acad:Text"), WzString(u"a.shx"), false, false);
    const std::int32_t b = list()->addDependency(WzString(u"Acad:Image"), WzString(u"b.png"), true, false);
    // No file of this name is made, so the entry exists only until the first search for it.
    const std::int32_t gone = list()->addDependency(WzString(u"Acad:Text"), WzString(u"missing.shx"), false, false);
    WzFileDependencyInfoPtr pEntry;
    // Cached: as stored, nothing searched.
    EXPECT_EQ(list()->findDependency(gone, pEntry, true), eOk);
    EXPECT_EQ(m_search.searches, 0);
    // Counting first searches for the entries not yet searched for and drops those not found:
    // three were added, two remain.
    EXPECT_EQ(list()->dependencyCount(), 2);
    EXPECT_EQ(m_search.searches, 3);
    // The searches ran in index order, and the second, for b.png, is the one made with hint 4.
    EXPECT_EQ(m_search.hints, (std::vector<int>{1, 4, 1}));
    EXPECT_EQ(list()->findDependency(gone, pEntry, false), eInvalidIndex);
    // Found elsewhere: name and folder split at the last separator.
    ASSERT_EQ(list()->findDependency(a, pEntry, false), eOk);
    EXPECT_EQ(wztest::narrow(pEntry->foundName), "a.shx");
    // Joining with an empty name adds a trailing separator, which the stored folder keeps.
    EXPECT_EQ(wztest::narrow(pEntry->foundFolder), (m_folder / "").string());
    EXPECT_EQ(wztest::narrow(pEntry->filePath()), (m_folder / "a.shx").string());
    EXPECT_EQ(pEntry->fileSize, 1);
    // Searched once only.
    list()->dependencyCount();
    list()->findDependency(b, pEntry, false);
    // The count and the lookup of b use the earlier results, so the total stays at the three
    // searches made before.
    EXPECT_EQ(m_search.searches, 3);
    // A fresh lookup of a pair whose file is gone: 26 and dropped.
    const std::int32_t c = list()->addDependency(WzString(u"Acad:Text"), WzString(u"c.shx"), false, false);
    EXPECT_EQ(list()->findDependency(WzString(u"Acad:Text"), WzString(u"c.shx"), pEntry, false), eKeyNotFound);
    // The failed lookup by name has also removed the entry, so even a stored lookup by its index
    // fails.
    EXPECT_EQ(list()->findDependency(c, pEntry, true), eInvalidIndex);
}

TEST_F(FileDependencyTest, ChangesOnTimeOrSizeAndFilteredWalks)
{
    makeFile("a.shx");
    makeFile("b.png");
    makeFile("c.png");
    const std::int32_t a = list()->addDependency(WzString(u"Acad:Text"), WzString(u"a.shx"), false, false);
    const std::int32_t b = list()->addDependency(WzString(u"Acad:Image"), WzString(u"b.png"), false, false);
    const std::int32_t c = list()->addDependency(WzString(u"Acad:Image"), WzString(u"c.png"), false, false);
    // The feature filters the walk, and entries come in the order of their indexes.
    EXPECT_EQ(walk(u"Acad:Image", false, false), (std::vector<std::int32_t>{b, c}));
    EXPECT_EQ(walk(u"", false, false), (std::vector<std::int32_t>{a, b, c}));
    // Takes the file's present size and time as the new reference and clears the changed mark.
    EXPECT_EQ(list()->refreshDependency(b), eOk);
    WzFileDependencyInfoPtr pEntry;
    ASSERT_EQ(list()->findDependency(b, pEntry, false), eOk);
    EXPECT_FALSE(pEntry->changed);
    // b has just been refreshed and is left out; a and c were never refreshed and still count as
    // changed.
    EXPECT_EQ(walk(u"", true, false), (std::vector<std::int32_t>{a, c}));
    // A size change is a change.
    makeFile("b.png", "longer");
    // A lookup with false compares the file with the recorded state. Here the size went from 1 to
    // 6 bytes.
    ASSERT_EQ(list()->findDependency(b, pEntry, false), eOk);
    EXPECT_TRUE(pEntry->changed);
    EXPECT_EQ(pEntry->fileSize, 6);
    // So is a time change.
    EXPECT_EQ(list()->refreshDependency(WzString(u"Acad:Image"), WzString(u"b.png")), eOk);
    // The refresh before this has cleared the mark, so only the time can set it again. The time is
    // moved back by 30 hours, which shows that an older file counts as changed too.
    fs::last_write_time(m_folder / "b.png", fs::last_write_time(m_folder / "b.png") - std::chrono::hours(30));
    ASSERT_EQ(list()->findDependency(b, pEntry, false), eOk);
    EXPECT_TRUE(pEntry->changed);
    EXPECT_EQ(list()->refreshDependency(99), eInvalidIndex);
}

TEST_F(FileDependencyTest, WalksIntoReferencedDrawings)
{
    const fs::path source = fs::path(WZ_TESTDATA) / "drawings";
    // Copies are used so that the drawings can be found in the test folder by their bare names.
    fs::copy_file(source / "example_2000.dwg", m_folder / "one.dwg");
    fs::copy_file(source / "example_2018.dwg", m_folder / "two.dwg");
    makeFile("own.shx");
    const std::int32_t own = list()->addDependency(WzString(u"Acad:Text"), WzString(u"own.shx"), false, false);
    // Entered with its absolute path, while the same file is also entered as a bare name further
    // down.
    const std::int32_t one = list()->addDependency(WzString(u"Acad:XRef"), wz((m_folder / "one.dwg").string()), true, false);
    const std::int32_t two = list()->addDependency(WzString(u"Acad:XRef"), WzString(u"two.dwg"), true, false);
    // The same file under another requested name is read only once.
    const std::int32_t again = list()->addDependency(WzString(u"Acad:XRef"), WzString(u"one.dwg"), true, false);
    // Fonts of the referenced drawings are found here as well.
    m_search.findAll = true;
    const std::vector<std::int32_t> indexes = walk(u"", false, true);
    ASSERT_FALSE(indexes.empty());
    EXPECT_EQ(indexes.front(), own);
    // There are three reference entries but only two different files behind them.
    EXPECT_EQ(m_search.reads, 2);
    // Each reference's index comes before the entries taken over from it.
    std::vector<std::int32_t> mine, imported;
    // Entries taken over from referenced drawings have indexes above kImportedIndexBase, and the
    // list's own lie at or below it, so the index alone tells them apart.
    for (std::int32_t i : indexes) (i > WzFileDependencyManager::kImportedIndexBase ? imported : mine).push_back(i);
    EXPECT_EQ(mine, (std::vector<std::int32_t>{own, one, two, again}));
    EXPECT_FALSE(imported.empty());
    const auto posOne = std::find(indexes.begin(), indexes.end(), one) - indexes.begin();
    const auto posTwo = std::find(indexes.begin(), indexes.end(), two) - indexes.begin();
    // The entry right after the first reference is already an imported one: a reference is
    // followed by its own entries before the walk goes on to the next reference.
    EXPECT_GT(indexes[std::size_t(posOne) + 1], WzFileDependencyManager::kImportedIndexBase);
    EXPECT_LT(posOne, posTwo);
    // Once per key: no imported index twice.
    std::set<std::int32_t> unique(imported.begin(), imported.end());
    // The set merges equal indexes, so the same size means that none came twice.
    EXPECT_EQ(unique.size(), imported.size());
    WzFileDependencyInfoPtr pEntry;
    // An imported entry can be looked up by its index like any other until the imported ones are
    // dropped.
    ASSERT_EQ(list()->findDependency(imported.front(), pEntry, true), eOk);
    EXPECT_EQ(pEntry->index, imported.front());

    list()->dropImportedDependencies();
    for (std::int32_t i : imported) EXPECT_EQ(list()->findDependency(i, pEntry, true), eInvalidIndex);
    // Dropping the imported entries leaves the list's own in place and in order.
    EXPECT_EQ(walk(u"", false, false), mine);
}

// Reading a drawing records its names and searches for none of them.
TEST_F(FileDependencyTest, ALoadSearchesNothing)
{
    const std::string path = (fs::path(WZ_TESTDATA) / "drawings" / "example_2000.dwg").string();
    const WzRxObjectPtr pObject = m_search.readFile(wz(path), 0, false, 0x40, WzString());
    auto* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
    // The cast gives null if the read returned no database, and the checks below need one. pObject
    // keeps the drawing alive, since pDb is a plain pointer.
    ASSERT_TRUE(pDb);
    // The counter also covers the database made in SetUp, so neither creating nor reading a
    // drawing may search.
    EXPECT_EQ(m_search.searches, 0);
    ASSERT_TRUE(pDb->fileDependencyManager());
    EXPECT_TRUE(pDb->fileDependencyManager()->featureNames()->has(WzString(u"Acad:Text")));
}
// With more than one thread working, threads that add the same names at
// once make one entry per name and lose no user: the entry is made under
// the list's lock and looked up again there.
TEST_F(FileDependencyTest, ThreadsAddingTheSameNamesShareOneEntryEach)
{
    // Raises the engine's global thread count while the test runs. Being a destructor's work, the
    // decrease also happens when a failed ASSERT leaves the test early.
    struct MoreThreads
    {
        MoreThreads() { globalThreadCounter().increase(); }
        ~MoreThreads() { globalThreadCounter().decrease(); }
    } moreThreads;
    constexpr int kThreads = 4, kNames = 300, kRounds = 4;
    std::atomic<int> ready{0};
    // Sized in full before the threads start. Each thread writes only to its own inner vector, so
    // the results need no lock.
    std::vector<std::vector<std::int32_t>> indexes(kThreads, std::vector<std::int32_t>(kNames, 0));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]()
            {
                // All threads start on the first name together.
                ++ready;
                while (ready.load() < kThreads) std::this_thread::yield();
                for (int r = 0; r < kRounds; ++r)
                    for (int n = 0; n < kNames; ++n)
                    {
                        const std::int32_t index = list()->addDependency(
                            WzString(u"Acad:Image"), wz("image" + std::to_string(n) + ".png"), false, false);
                        // The first round notes the index of each name and later rounds must get
                        // the same one. A difference is stored as -1 and found by the checks after
                        // the threads have ended.
                        if (r == 0) indexes[t][n] = index;
                        else if (index != indexes[t][n]) indexes[t][n] = -1;
                    }
            });
    // The results may be read only after every thread has ended.
    for (std::thread& thread : threads) thread.join();
    std::set<std::int32_t> distinct;
    for (int n = 0; n < kNames; ++n)
    {
        // Thread 0 is the reference, so the comparison starts at 1.
        for (int t = 1; t < kThreads; ++t) EXPECT_EQ(indexes[t][n], indexes[0][n]) << n;
        distinct.insert(indexes[0][n]);
        WzFileDependencyInfoPtr pEntry;
        ASSERT_EQ(list()->findDependency(indexes[0][n], pEntry, true), eOk);
        // Four threads adding each name in four rounds make 16 users; a smaller number would mean
        // a lost increase.
        EXPECT_EQ(pEntry->userCount.load(), kThreads * kRounds) << n;
    }
    EXPECT_EQ(int(distinct.size()), kNames);
    EXPECT_EQ(*distinct.begin(), 1);
    // 300 different indexes with 1 as the lowest and 300 as the highest leave no gaps, so threads
    // racing to make the same entry used up no extra index.
    EXPECT_EQ(*distinct.rbegin(), kNames);
}
} // namespace file_dependency_test
