// The text extents cache: keys (hash, order, owned text), the bounded tables
// and the tables of announced threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gi/WzGiTextExtentsCache.h"

namespace extents_cache_test
{
WzGiTextExtentsKey::Metrics metrics(double size = 2.5)
{
    WzGiTextExtentsKey::Metrics m;
    m.textSize = size;
    m.widthFactor = 1.0;
    m.styleFlags = 0x20;
    return m;
}

WzGiTextExtentsKey key(const char16_t* text, const WzString& file1 = WzString(u"txt.shx"), double size = 2.5)
{
    return WzGiTextExtentsKey(text, -1, 7, WzString(u"Arial"), WzString(u"arial.ttf"), 0, file1, WzString(u"Standard"),
                              metrics(size));
}

WzGiTextExtentsValue value(double x)
{
    WzGiTextExtentsValue v;
    v.minPoint = WzGePoint3d(0, -x, 0);
    v.maxPoint = WzGePoint3d(x, x, 0);
    v.endPosition = WzGePoint3d(x + 1, 0, 0);
    return v;
}

TEST(TextExtentsKey, HashIsFnv1aOverMetricsTextNamesAndFlags)
{
    const WzGiTextExtentsKey k = key(u"AB");
    // An independent computation of the specified byte order.
    std::uint64_t h = 0xcbf29ce484222325ull;
    const auto feed = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    };
    const WzGiTextExtentsKey::Metrics m = metrics();
    feed(&m, 48);
    feed(u"AB", 4);
    feed(u"Arial", 10);
    feed(u"arial.ttf", 18);
    const std::int32_t flags = 7;
    feed(&flags, 4);
    EXPECT_EQ(k.hash(), h);
    EXPECT_EQ(k.computeHash(), h);
}

// Keys in a row mostly share their metrics, and the hashing may remember
// what it made of them: every key still hashes every one of its bytes,
// whatever keys came before (metrics a sign of zero or a flag apart, and
// more kinds than a few in turn).
TEST(TextExtentsKey, HashFollowsEveryMetricByteWhateverKeysCameBefore)
{
    std::vector<WzGiTextExtentsKey::Metrics> kinds;
    for (const double size : {2.5, 0.0, -0.0, 1e-300, 7.0})
    {
        WzGiTextExtentsKey::Metrics m = metrics(size);
        kinds.push_back(m);
        m.requestFlags = 4;
        kinds.push_back(m);
    }
    const std::int32_t flags = 7;
    const auto expected = [&](const WzGiTextExtentsKey::Metrics& m) {
        std::uint64_t h = 0xcbf29ce484222325ull;
        const auto feed = [&](const void* p, std::size_t n) {
            const auto* b = static_cast<const unsigned char*>(p);
            for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
        };
        feed(&m, 48);
        feed(u"AB", 4);
        feed(u"Arial", 10);
        feed(u"arial.ttf", 18);
        feed(&flags, 4);
        return h;
    };
    // Forward, back, and skipping: each kind comes after kinds of every age.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < kinds.size(); ++i) order.push_back(i);
    for (std::size_t i = kinds.size(); i-- > 0;) order.push_back(i);
    for (std::size_t i = 0; i < 3 * kinds.size(); ++i) order.push_back((i * 7) % kinds.size());
    for (const std::size_t i : order)
    {
        const WzGiTextExtentsKey k(u"AB", -1, flags, WzString(u"Arial"), WzString(u"arial.ttf"), 0, WzString(),
                                   WzString(), kinds[i]);
        EXPECT_EQ(k.hash(), expected(kinds[i])) << "kind " << i;
    }
}

TEST(TextExtentsKey, SameHashOtherFileNameIsAnotherKey)
{
    const WzGiTextExtentsKey a = key(u"AB", WzString(u"one.shx"));
    const WzGiTextExtentsKey b = key(u"AB", WzString(u"two.shx"));
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a == b);
    EXPECT_NE(a < b, b < a);
    WzGiTextExtentsLruCache table(10);
    table.insert(a, value(1));
    WzGiTextExtentsValue v;
    EXPECT_FALSE(table.lookup(b, v));
    table.insert(b, value(2));
    ASSERT_TRUE(table.lookup(a, v));
    EXPECT_EQ(v.maxPoint.x, 1.0);
    ASSERT_TRUE(table.lookup(b, v));
    EXPECT_EQ(v.maxPoint.x, 2.0);
}

// Keys of one hash share a bucket: a full table drops and reuses the least
// recent of them wherever it hangs in the bucket, keeps the others and a
// key of another hash, and a cleared table starts again empty.
TEST(TextExtentsLruCache, KeysOfOneHashAreDroppedAndReusedInTurn)
{
    const WzString files[] = {WzString(u"one.shx"), WzString(u"two.shx"), WzString(u"three.shx"),
                              WzString(u"four.shx")};
    const auto same = [&](int i) { return key(u"AB", files[i]); };
    WzGiTextExtentsLruCache table(3);
    WzGiTextExtentsValue v;
    table.insert(same(0), value(0));
    table.insert(key(u"other"), value(9));
    table.insert(same(1), value(1));
    ASSERT_TRUE(table.lookup(key(u"other"), v));
    // Full: the first of the bucket goes, then the second.
    table.insert(same(2), value(2));
    EXPECT_FALSE(table.lookup(same(0), v));
    table.insert(same(3), value(3));
    EXPECT_FALSE(table.lookup(same(1), v));
    EXPECT_EQ(table.size(), 3u);
    for (const int i : {2, 3})
    {
        ASSERT_TRUE(table.lookup(same(i), v)) << i;
        EXPECT_EQ(v.maxPoint.x, double(i));
    }
    // The key of another hash is the least recent now.
    table.insert(same(0), value(10));
    EXPECT_FALSE(table.lookup(key(u"other"), v));
    ASSERT_TRUE(table.lookup(same(0), v));
    EXPECT_EQ(v.maxPoint.x, 10.0);
    // A key stored again keeps one entry with its last value.
    table.insert(same(2), value(12));
    EXPECT_EQ(table.size(), 3u);
    ASSERT_TRUE(table.lookup(same(2), v));
    EXPECT_EQ(v.maxPoint.x, 12.0);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(table.lookup(same(i), v)) << i;
    table.insert(same(1), value(21));
    ASSERT_TRUE(table.lookup(same(1), v));
    EXPECT_EQ(v.maxPoint.x, 21.0);
    // A table of no room keeps nothing.
    WzGiTextExtentsLruCache none(0);
    none.insert(same(0), value(1));
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(none.lookup(same(0), v));
}

TEST(TextExtentsKey, TextPassedWithLengthMinusOneIsCopiedWhenStored)
{
    auto buffer = std::make_unique<char16_t[]>(4);
    std::memcpy(buffer.get(), u"XYZ", 8);
    WzGiTextExtentsKey k(buffer.get(), -1, 0, WzString(), WzString(), 0, WzString(), WzString(), metrics());
    EXPECT_FALSE(k.ownsText());
    EXPECT_EQ(k.text(), buffer.get());
    WzGiTextExtentsLruCache table(10);
    table.insert(k, value(3));
    buffer.reset();
    WzGiTextExtentsValue v;
    const WzGiTextExtentsKey probe(u"XYZ", -1, 0, WzString(), WzString(), 0, WzString(), WzString(), metrics());
    ASSERT_TRUE(table.lookup(probe, v));
    EXPECT_EQ(v.maxPoint.x, 3.0);
    // A shorter length copies the first characters at once.
    const WzGiTextExtentsKey part(u"XYZW", 3, 0, WzString(), WzString(), 0, WzString(), WzString(), metrics());
    EXPECT_TRUE(part.ownsText());
    EXPECT_TRUE(part == probe);
    // A buffer holding exactly its length, with no 0 after it, is read no
    // further (the sanitizer catches a read past it); a length past a 0
    // stops at the 0.
    auto exact = std::make_unique<char16_t[]>(3);
    std::memcpy(exact.get(), u"XYZ", 6);
    const WzGiTextExtentsKey unterminated(exact.get(), 3, 0, WzString(), WzString(), 0, WzString(), WzString(),
                                          metrics());
    EXPECT_TRUE(unterminated == probe);
    const WzGiTextExtentsKey pastZero(u"XYZ", 7, 0, WzString(), WzString(), 0, WzString(), WzString(), metrics());
    EXPECT_FALSE(pastZero.ownsText());
    EXPECT_TRUE(pastZero == probe);
}

TEST(TextExtentsKey, BorrowedNamesAreTheKeysOwnOnceStored)
{
    // The names live on the heap so that the sanitizer sees a stored key
    // reading them after they are gone.
    auto names = std::make_unique<std::vector<WzString>>(
        std::vector<WzString>{WzString(u"Arial"), WzString(u"arial.ttf"), WzString(u"txt.shx"), WzString(u"Standard")});
    const WzGiTextExtentsKey owned = key(u"AB");
    const WzGiTextExtentsKey borrowed(WzGiTextExtentsKey::BorrowNames(), u"AB", -1, 7, (*names)[0], (*names)[1], 0,
                                      (*names)[2], (*names)[3], metrics());
    EXPECT_EQ(borrowed.hash(), owned.hash());
    EXPECT_TRUE(borrowed == owned);
    WzGiTextExtentsLruCache table(1);
    table.insert(borrowed, value(4));
    // Changed, then freed: the stored key keeps the names it was given.
    (*names)[2] = WzString(u"other.shx");
    names.reset();
    WzGiTextExtentsValue v;
    ASSERT_TRUE(table.lookup(owned, v));
    EXPECT_EQ(v.maxPoint.x, 4.0);
    // A full table takes a new borrowed key into its old entry, names too.
    const WzString file(u"two.shx");
    {
        const WzString typeface(u"Arial"), path(u"arial.ttf"), style(u"Standard");
        const WzGiTextExtentsKey second(WzGiTextExtentsKey::BorrowNames(), u"AB", -1, 7, typeface, path, 0, file,
                                        style, metrics());
        table.insert(second, value(5));
    }
    ASSERT_TRUE(table.lookup(key(u"AB", file), v));
    EXPECT_EQ(v.maxPoint.x, 5.0);
    EXPECT_FALSE(table.lookup(owned, v));
}

TEST(TextExtentsLruCache, The2001stTextEvictsTheLeastRecentlyUsed)
{
    WzGiTextExtentsLruCache table(WzGiTextExtentsCache::kTableCapacity);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 2001; ++i)
    {
        std::string s = "t" + std::to_string(i);
        texts.emplace_back(s.begin(), s.end());
    }
    for (int i = 0; i < 2000; ++i) table.insert(key(texts[i].c_str()), value(i));
    WzGiTextExtentsValue v;
    // Text 0 looked up just before: it stays, text 1 goes.
    ASSERT_TRUE(table.lookup(key(texts[0].c_str()), v));
    table.insert(key(texts[2000].c_str()), value(2000));
    EXPECT_EQ(table.size(), 2000u);
    EXPECT_TRUE(table.lookup(key(texts[0].c_str()), v));
    EXPECT_FALSE(table.lookup(key(texts[1].c_str()), v));
    EXPECT_TRUE(table.lookup(key(texts[2].c_str()), v));
    EXPECT_TRUE(table.lookup(key(texts[2000].c_str()), v));
    EXPECT_EQ(v.maxPoint.x, 2000.0);
}

// Inserting into a full table, replacing a key, and looking keys up (which
// makes them the most recent) in an arbitrary order: the table holds what a
// plain least-recently-used list holds, each with its last value, and the
// texts it holds are its own (each inserted key borrows a buffer freed
// right after the insertion).
TEST(TextExtentsLruCache, AFullTableHoldsTheMostRecentKeysWithTheirLastValuesAndOwnTexts)
{
    for (const std::size_t capacity : {std::size_t(1), std::size_t(2), std::size_t(5)})
    {
        SCOPED_TRACE(testing::Message() << "capacity " << capacity);
        WzGiTextExtentsLruCache table(capacity);
        std::vector<std::pair<int, double>> model;  // most recent first
        auto text = [](int k) {
            const std::string s = "key " + std::to_string(k);
            return std::u16string(s.begin(), s.end());
        };
        auto touch = [&](int k, const double* pValue) {
            auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
            if (it == model.end() && !pValue) return;
            const double v = pValue ? *pValue : it->second;
            if (it != model.end()) model.erase(it);
            model.insert(model.begin(), {k, v});
            if (model.size() > capacity) model.pop_back();
        };
        unsigned state = 137;
        for (int step = 0; step < 300; ++step)
        {
            state = state * 1103515245u + 12345u;
            const int k = int((state >> 16) % 9);
            if ((state >> 8) % 3 == 0)
            {
                WzGiTextExtentsValue v;
                const std::u16string t = text(k);
                const bool found = table.lookup(key(t.c_str()), v);
                const bool expected =
                    std::any_of(model.begin(), model.end(), [&](const auto& e) { return e.first == k; });
                ASSERT_EQ(found, expected) << "step " << step;
                touch(k, nullptr);
                continue;
            }
            const double x = step + 0.5;
            {
                const std::u16string t = text(k);
                auto buffer = std::make_unique<char16_t[]>(t.size() + 1);
                std::memcpy(buffer.get(), t.c_str(), (t.size() + 1) * sizeof(char16_t));
                table.insert(key(buffer.get()), value(x));
            }
            touch(k, &x);
            ASSERT_EQ(table.size(), model.size()) << "step " << step;
        }
        // Probed in the model's order, least recent first, so that the
        // probes leave the order as it is.
        for (auto it = model.rbegin(); it != model.rend(); ++it)
        {
            WzGiTextExtentsValue v;
            const std::u16string t = text(it->first);
            ASSERT_TRUE(table.lookup(key(t.c_str()), v)) << "key " << it->first;
            EXPECT_EQ(v.maxPoint.x, it->second);
        }
    }
}

TEST(TextExtentsCache, AnnouncedThreadsKeepDescendingOrderAndReuseTables)
{
    WzGiTextExtentsCache cache;
    cache.store(key(u"main"), value(5));
    const std::uint32_t first[] = {7, 3, 9};
    cache.addThreads(3, first);
    EXPECT_EQ(cache.threadIds(), (std::vector<std::uint32_t>{9, 7, 3}));
    // The first announced thread inherits the main table with its entries.
    WzGiTextExtentsLruCache* pSeven = cache.threadTable(7);
    EXPECT_EQ(pSeven, &cache.mainTable());
    const std::uint32_t again[] = {3};
    cache.addThreads(1, again);
    EXPECT_EQ(cache.threadIds().size(), 3u);
    // Removing a thread and announcing another reuses its table and entries.
    WzGiTextExtentsLruCache* pNine = cache.threadTable(9);
    pNine->insert(key(u"nine"), value(9));
    const std::uint32_t gone[] = {9};
    cache.removeThreads(1, gone);
    EXPECT_EQ(cache.spareCount(), 1u);
    const std::uint32_t next[] = {11};
    cache.addThreads(1, next);
    EXPECT_EQ(cache.threadTable(11), pNine);
    EXPECT_EQ(cache.spareCount(), 0u);
    WzGiTextExtentsValue v;
    EXPECT_TRUE(cache.threadTable(11)->lookup(key(u"nine"), v));
    EXPECT_EQ(cache.threadIds(), (std::vector<std::uint32_t>{11, 7, 3}));
    // With one thread working, the main table serves.
    EXPECT_TRUE(cache.lookup(key(u"main"), v));
    EXPECT_EQ(v.maxPoint.x, 5.0);
}
}  // namespace extents_cache_test
