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

// Builds compound files in memory, opens them with WzCompoundFile and checks what comes back. The
// first test sends streams through buildCompoundFile and reads them again. The second takes one
// valid image, overwrites a few bytes at offsets found through its own header, and separates
// damage that stops open from damage that stops one stream. The third lays out its file by hand,
// because the builder's arguments offer neither a sector size nor a false stream size. The reading
// path is the same throughout: open the bytes, find an entry below entry 0, read its stream.
const std::uint8_t kClass[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The k >> 9 term adds one for each 512 bytes. Without it the bytes would repeat every 256, so all
// sectors would look alike and a chain read in the wrong order would pass. With seed 0, byte 0 is
// 0 and byte 512 is 1.
Bytes pattern(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t k = 0; k < n; ++k) b[k] = std::uint8_t(k * 31 + seed * 7 + (k >> 9));
    return b;
}

// Writes little-endian, low byte first, whatever the host's byte order. The four bytes must
// already exist, since nothing here grows the vector.
void set32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
}
std::uint32_t get32(const Bytes& b, std::size_t at)
{
    // The top byte is widened to unsigned before its shift; as a promoted int, a value of 0x80 or
    // more would be shifted into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// Sizes on both sides of the mini stream's cutoff and of a sector.
TEST(CompoundFile, StreamsOfEverySizeReadBackAsWritten)
{
    // 63, 64 and 65 surround a mini sector, and 4095, 4096 and 4097 the cutoff. 70000 bytes take
    // 137 sectors of 512, more than the 128 entries one FAT sector holds, so that chain crosses
    // into a second one.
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
    // 100 bytes stay below the 4096 cutoff and go to the mini stream; 5000 bytes get a chain of
    // ten sectors of their own. Damage to the large chain can therefore leave the small stream
    // readable.
    const std::vector<WzCompoundStream> streams = {{u"small", pattern(100, 1)}, {u"large", pattern(5000, 2)}};
    const Bytes good = wz::platform::buildCompoundFile(kClass, streams);
    WzCompoundFile probe;
    ASSERT_TRUE(probe.open(good.data(), good.size()));
    const WzCompoundFile::Entry large = *probe.child(0, u"large");
    // The header fills the first 512 bytes, so sector n begins at (n + 1) * 512. 0x4C holds the
    // number of the first FAT sector and 0x30 that of the first directory sector.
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
             // The directory sector's own FAT entry is made to name that sector again, so
             // following the chain never meets an end mark.
             const std::uint32_t dir = get32(b, 0x30);
             set32(b, fat + 4 * dir, dir);
         },
         false},
        {"FAT cycle in a stream",
         [](Bytes& b, std::size_t fat, std::size_t, std::uint32_t start) { set32(b, fat + 4 * (start + 1), start); },
         true},
        {"stream longer than the file",
         [](Bytes& b, std::size_t, std::size_t dir, std::uint32_t) {
             // The builder's order of the two entries is not assumed: the first byte of the name
             // picks out "large". Entries are 128 bytes long, with the size at 0x78.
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
        // Every case damages a fresh copy, so changes do not add up, and the offsets stay right
        // because no case resizes the file.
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
    // 0x44 and 0x48 are an entry's left and right sibling links. Both links of entry 2 now lead to
    // entry 1, whose left link leads to entry 2, so a walk without a record of visited entries
    // would circle.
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
// A file of 4096-byte sectors: header, FAT (sector 0), directory (sector 1)
// and one stream sector (2); the stream's entry keeps all 64 bits of its size.
Bytes largeSectorFile(std::uint64_t streamSize)
{
    // The header takes a whole 4096-byte block, so sector n begins at (n + 1) * 4096. The zero
    // fill also supplies the high bytes of the UTF-16 names written below.
    Bytes b(4 * 4096, 0);
    const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(b.data(), sig, 8);
    // The byte-order mark comes first, then the sector sizes as powers of two: 12 gives 4096 and 6
    // gives mini sectors of 64.
    b[0x1C] = 0xFE, b[0x1D] = 0xFF, b[0x1E] = 12, b[0x20] = 6;
    set32(b, 0x2C, 1);
    set32(b, 0x30, 1);
    set32(b, 0x38, 4096);
    set32(b, 0x3C, 0xFFFFFFFEu);
    set32(b, 0x44, 0xFFFFFFFEu);
    // Slot 0 names sector 0 as the FAT; the other 108 are marked free, because a zero there would
    // name sector 0 again.
    for (unsigned k = 0; k < 109; ++k) set32(b, 0x4C + 4 * k, k ? 0xFFFFFFFFu : 0);
    const std::size_t fat = 4096, dir = 2 * 4096;
    for (unsigned k = 0; k < 1024; ++k) set32(b, fat + 4 * k, 0xFFFFFFFFu);
    set32(b, fat, 0xFFFFFFFDu);
    set32(b, fat + 4, 0xFFFFFFFEu);
    // Sector 2 ends its chain at once, so the stream can hold exactly 4096 bytes whatever size its
    // entry claims.
    set32(b, fat + 8, 0xFFFFFFFEu);
    // Zero is a valid entry number, the root's, so absent links need the all-ones mark in all 32
    // entries.
    for (unsigned e = 0; e < 32; ++e)
        for (std::size_t f : {0x44, 0x48, 0x4C}) set32(b, dir + 128 * e + f, 0xFFFFFFFFu);
    const std::u16string names[2] = {u"Root Entry", u"big"};
    for (unsigned e = 0; e < 2; ++e)
    {
        const std::size_t at = dir + 128 * e;
        for (std::size_t k = 0; k < names[e].size(); ++k) b[at + 2 * k] = std::uint8_t(names[e][k]);
        // The length counts bytes including the terminator: "big" gives 2 * (3 + 1) = 8.
        b[at + 0x40] = std::uint8_t(2 * (names[e].size() + 1));
        b[at + 0x42] = e ? WzCompoundFile::kStream : WzCompoundFile::kRoot;
    }
    set32(b, dir + 0x4C, 1);
    set32(b, dir + 0x74, 0xFFFFFFFEu);
    set32(b, dir + 128 + 0x74, 2);
    set32(b, dir + 128 + 0x78, std::uint32_t(streamSize));
    set32(b, dir + 128 + 0x7C, std::uint32_t(streamSize >> 32));
    for (std::size_t k = 0; k < 4096; ++k) b[3 * 4096 + k] = std::uint8_t(k * 7);
    return b;
}

// Sizes near 2^64 must neither wrap the check against the file nor be taken
// for "the whole chain".
TEST(CompoundFile, SixtyFourBitStreamSizesAreCheckedAgainstTheFile)
{
    const struct
    {
        // 2^32 has a low half of zero, so dropping the high half would make it look empty. The
        // last case is 2^64 - 4095: adding 4095 to round up to whole sectors wraps to 0.
        std::uint64_t size;
        bool reads;
    } cases[] = {
        {4096, true}, {4097, false}, {std::uint64_t(1) << 32, false},
        {~std::uint64_t(0), false}, {~std::uint64_t(0) - 1, false}, {~std::uint64_t(0) - 4094, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        const Bytes file = largeSectorFile(c.size);
        WzCompoundFile cf;
        // A false size does not stop the file from opening; it is the read that must refuse it.
        ASSERT_TRUE(cf.open(file.data(), file.size()));
        const WzCompoundFile::Entry* p = cf.child(0, u"big");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->size, c.size);
        Bytes back;
        ASSERT_EQ(cf.readStream(*p, back), c.reads);
        if (c.reads)
        {
            ASSERT_EQ(back.size(), c.size);
            EXPECT_EQ(std::memcmp(back.data(), file.data() + 3 * 4096, back.size()), 0);
        }
    }
}
} // namespace compound_file_test
