// The compound file view: streams written and read back (small ones through
// the mini stream, large ones through sectors), and crafted files whose
// tables loop or claim more than they hold.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ole/WzCompoundFile.h"

namespace compound_file_test
{
using wz::platform::WzCompoundFile;
using wz::platform::WzCompoundStream;
using Bytes = std::vector<std::uint8_t>;

const std::uint8_t kClass[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

Bytes pattern(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t k = 0; k < n; ++k) b[k] = std::uint8_t(k * 31 + seed * 7 + (k >> 9));
    return b;
}

void set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}
std::uint32_t get32(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Sizes on both sides of the mini stream's cutoff and of a sector.
TEST(CompoundFile, StreamsOfEverySizeReadBackAsWritten)
{
    const std::vector<std::size_t> sizes = {0, 1, 63, 64, 65, 511, 4095, 4096, 4097, 70000};
    std::vector<WzCompoundStream> streams;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        streams.push_back({u"s" + std::u16string(1, char16_t(u'a' + i)), pattern(sizes[i], unsigned(i))});
    const Bytes file = wz::platform::buildCompoundFile(kClass, streams);
    WzCompoundFile cf;
    ASSERT_TRUE(cf.open(file.data(), file.size()));
    EXPECT_EQ(std::memcmp(cf.root().classId, kClass, 16), 0);
    for (const WzCompoundStream& s : streams)
    {
        const WzCompoundFile::Entry* p = cf.child(0, s.name);
        ASSERT_NE(p, nullptr);
        Bytes back;
        ASSERT_TRUE(cf.readStream(*p, back)) << s.bytes.size();
        EXPECT_TRUE(back == s.bytes) << s.bytes.size();
    }
    EXPECT_EQ(cf.child(0, u"missing"), nullptr);
}

TEST(CompoundFile, CraftedTablesAreRefusedOrStopWithinTheFile)
{
    const std::vector<WzCompoundStream> streams = {{u"small", pattern(100, 1)}, {u"large", pattern(5000, 2)}};
    const Bytes good = wz::platform::buildCompoundFile(kClass, streams);
    WzCompoundFile probe;
    ASSERT_TRUE(probe.open(good.data(), good.size()));
    const WzCompoundFile::Entry large = *probe.child(0, u"large");
    const std::size_t fatAt = (std::size_t(get32(good, 0x4C)) + 1) * 512;
    const std::size_t dirAt = (std::size_t(get32(good, 0x30)) + 1) * 512;
    const struct
    {
        const char* name;
        void (*change)(Bytes&, std::size_t fatAt, std::size_t dirAt, std::uint32_t largeStart);
        bool opens;  // the file still opens; its large stream does not read
    } cases[] = {
        {"FAT sector count 2^32 - 1", [](Bytes& b, std::size_t, std::size_t, std::uint32_t) { set32(b, 0x2C, 0xFFFFFFFFu); }, false},
        {"FAT sector past the file", [](Bytes& b, std::size_t, std::size_t, std::uint32_t) { set32(b, 0x4C, 0x00FFFFFFu); }, false},
        {"sector shift 10", [](Bytes& b, std::size_t, std::size_t, std::uint32_t) { b[0x1E] = 10; }, false},
        {"directory chain looping on itself",
         [](Bytes& b, std::size_t fat, std::size_t, std::uint32_t) {
             const std::uint32_t dir = get32(b, 0x30);
             set32(b, fat + 4 * dir, dir);
         },
         false},
        {"FAT cycle in a stream",
         [](Bytes& b, std::size_t fat, std::size_t, std::uint32_t start) { set32(b, fat + 4 * (start + 1), start); },
         true},
        {"stream longer than the file",
         [](Bytes& b, std::size_t, std::size_t dir, std::uint32_t) {
             for (int e = 1; e <= 2; ++e)
                 if (b[dir + 128 * e] == 'l') set32(b, dir + 128 * e + 0x78, 0x7FFFFFF0u);
         },
         true},
        {"stream chain ending early",
         [](Bytes& b, std::size_t fat, std::size_t, std::uint32_t start) { set32(b, fat + 4 * start, 0xFFFFFFFEu); },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes bad = good;
        c.change(bad, fatAt, dirAt, large.start);
        WzCompoundFile cf;
        ASSERT_EQ(cf.open(bad.data(), bad.size()), c.opens);
        if (!c.opens)
        {
            EXPECT_FALSE(cf.isOpen());
            continue;
        }
        const WzCompoundFile::Entry* p = cf.child(0, u"large");
        ASSERT_NE(p, nullptr);
        Bytes back;
        EXPECT_FALSE(cf.readStream(*p, back));
        Bytes small;
        EXPECT_TRUE(cf.readStream(*cf.child(0, u"small"), small));
    }
    // A directory whose siblings point back at each other: each entry is
    // visited once, and a name not there is not found.
    Bytes loop = good;
    set32(loop, dirAt + 128 * 1 + 0x44, 2);
    set32(loop, dirAt + 128 * 2 + 0x48, 1);
    set32(loop, dirAt + 128 * 2 + 0x44, 1);
    WzCompoundFile cf;
    ASSERT_TRUE(cf.open(loop.data(), loop.size()));
    EXPECT_EQ(cf.child(0, u"other"), nullptr);
    EXPECT_NE(cf.child(0, u"large"), nullptr);
    // Too short, or not a compound file.
    EXPECT_FALSE(cf.open(good.data(), 511));
    Bytes wrong = good;
    wrong[0] = 0;
    EXPECT_FALSE(cf.open(wrong.data(), wrong.size()));
}
} // namespace compound_file_test
