/*
 * Exercises the stream interface through a bare implementation, a paged memory stream that grows
 * on writing, and a flat stream laid over a caller's fixed block. Most tests fill a stream from
 * pattern(), move its position, and compare what comes back with the same array, often through
 * contents(). Failures are checked by error code through thrownCode, usually followed by a check
 * that the position did not move. Position is the state that ties the steps together, so the order
 * of seeks, reads and writes within a test matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace streambuf_test
{
using wztest::thrownCode;
// The factor 7 is odd, so the values run through all 256 bytes before repeating: index 0 gives 3,
// index 36 gives 255, index 37 wraps to 6. A read that is off by less than 256 bytes therefore
// cannot match by accident.
std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return v;
}

// Leaves the position at the end of the stream, so a caller that goes on using the stream must
// seek first. An empty stream skips the read, because data() of an empty vector may be null.
std::vector<std::uint8_t> contents(WzStreamBuf* p)
{
    std::vector<std::uint8_t> v(p->size());
    p->seek(0, kSeekFromStart);
    if (!v.empty()) p->readBytes(v.data(), static_cast<std::uint32_t>(v.size()));
    return v;
}

// A stream with nothing but the abstract bodies.
class BareStream : public WzRxObjectImpl<WzStreamBuf>
{
};

TEST(StreamBufTest, AbstractStreamRefusesWhatItCannotDo)
{
    WzSmartPtr<WzStreamBuf> p(new BareStream, kWzAttach);
    std::uint8_t b = 0;
    EXPECT_EQ(thrownCode([&] { p->size(); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->seek(0, kSeekFromStart); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->readBytes(&b, 1); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->writeBytes(&b, 1); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->truncate(); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { p->readByte(); }), eNotApplicable);
    EXPECT_EQ(p->shareMode(), 0u);
    EXPECT_TRUE(p->sourceName().isEmpty());
    // No bytes in place: readers copy them.
    EXPECT_EQ(p->contiguousBytes(0), nullptr);
}

// Bytes in place: a flat stream gives any run up to its end, a paged one a
// run inside the current page; neither moves its position.
TEST(StreamBufTest, BytesInPlaceStopAtTheEndAndAtPageEdges)
{
    std::vector<std::uint8_t> block = pattern(120);
    // The 100 counts bytes from the starting offset 20, so the stream ends at 120. It hands out
    // pointers into block itself, which must outlive it.
    WzFlatMemStreamPtr flat = newFlatMemStream(block.data(), 100, 20);
    EXPECT_EQ(flat->contiguousBytes(100), block.data() + 20);
    EXPECT_EQ(flat->contiguousBytes(101), nullptr);
    // The largest count catches a wrapping check: 20 plus 2^64 - 1 wraps to 19, which would seem
    // to lie within 120.
    EXPECT_EQ(flat->contiguousBytes(~std::uint64_t(0)), nullptr);
    flat->seek(0, kSeekFromEnd);
    // An empty run at the very end still gives a pointer, one past the last byte, not null.
    EXPECT_EQ(flat->contiguousBytes(0), block.data() + 120);
    EXPECT_EQ(flat->contiguousBytes(1), nullptr);
    EXPECT_EQ(flat->position(), 120u);

    WzMemoryStreamPtr paged = newMemoryStream(16);
    const std::vector<std::uint8_t> data = pattern(40);
    paged->writeBytes(data.data(), 40);
    WzStreamBuf* asStream = paged.get();
    struct Case
    {
        std::int64_t at;
        std::uint64_t n;
        // With 16-byte pages, offset 5 leaves 11 bytes in its page. The 40 bytes end 8 bytes into
        // the third page, so at 32 the limit is the stream's end and not the page's.
        bool given;
    } cases[] = {{0, 16, true}, {0, 17, false}, {5, 11, true}, {5, 12, false}, {32, 8, true}, {32, 9, false}};
    for (const Case& c : cases)
    {
        asStream->seek(c.at, kSeekFromStart);
        const std::uint8_t* q = asStream->contiguousBytes(c.n);
        EXPECT_EQ(q != nullptr, c.given) << c.at << " " << c.n;
        if (q)
        {
            EXPECT_EQ(std::memcmp(q, data.data() + c.at, std::size_t(c.n)), 0) << c.at;
        }
        EXPECT_EQ(asStream->position(), std::uint64_t(c.at));
    }
}

TEST(StreamBufTest, NewMemoryStreamIsEmpty)
{
    WzMemoryStreamPtr p = newMemoryStream();
    EXPECT_EQ(p->size(), 0u);
    EXPECT_EQ(p->position(), 0u);
    EXPECT_EQ(p->pageSize(), 1024u);
    EXPECT_TRUE(p->atEnd());
    EXPECT_EQ(thrownCode([&] { p->readByte(); }), eUnexpectedEndOfFile);
    const WzString name = p->sourceName();
    EXPECT_EQ(name.left(14).compare(u"MemoryStream0x"), 0);
    EXPECT_EQ(name.right(4).compare(u".TMP"), 0);
    // The 16 characters between prefix and suffix are checked for their number only, not for what
    // they hold.
    EXPECT_EQ(name.getLength(), 14 + 16 + 4);
}

TEST(StreamBufTest, MemoryStreamReadsAndWritesAcrossPageBoundaries)
{
    // Page sizes that put every boundary case (1 byte, odd, exact multiples) in play.
    for (std::uint32_t pageSize : {1u, 7u, 64u, 1024u})
    {
        SCOPED_TRACE(pageSize);
        WzMemoryStreamPtr p = newMemoryStream(pageSize);
        const auto data = pattern(1000);
        p->writeBytes(data.data(), 300);
        // The second write starts inside a partly filled page for some sizes: with 7-byte pages,
        // 300 is 42 full pages and 6 bytes.
        p->writeBytes(data.data() + 300, 700);
        EXPECT_EQ(p->size(), 1000u);
        EXPECT_EQ(contents(p.get()), data);
        // Overwrite a span in the middle, crossing boundaries.
        const std::uint8_t patch[5] = {1, 2, 3, 4, 5};
        // The patch covers 126 to 130: 64-byte pages split it at 128, while for 7-byte pages it
        // starts exactly on a boundary.
        p->seek(126, kSeekFromStart);
        p->writeBytes(patch, 5);
        EXPECT_EQ(p->size(), 1000u);
        // The write ended at 131, so this lands on 125, the untouched byte just before the patch;
        // reading it leaves the position on the patch.
        p->seek(-6, kSeekFromCurrent);
        EXPECT_EQ(p->readByte(), data[125]);
        std::uint8_t back[5];
        p->readBytes(back, 5);
        EXPECT_EQ(std::memcmp(back, patch, 5), 0);
        // Reading past the end transfers nothing.
        p->seek(-3, kSeekFromEnd);
        std::uint8_t tail[4] = {9, 9, 9, 9};
        EXPECT_EQ(thrownCode([&] { p->readBytes(tail, 4); }), eUnexpectedEndOfFile);
        EXPECT_EQ(p->position(), 997u);
        EXPECT_EQ(tail[0], 9);
    }
}

TEST(StreamBufTest, MemoryStreamPagesAndCurrentPage)
{
    WzMemoryStreamPtr p = newMemoryStream(1024);
    const auto data = pattern(2049);
    // Exactly two full pages: the position is at the end with no room left in the last page.
    p->writeBytes(data.data(), 2048);
    EXPECT_EQ(p->position(), 2048u);
    p->writeByte(data[2048]);  // appends a third page
    EXPECT_EQ(p->size(), 2049u);
    EXPECT_EQ(contents(p.get()), data);

    // Seeking to the end works, one past it fails and keeps the position.
    EXPECT_EQ(p->seek(0, kSeekFromEnd), 2049u);
    p->seek(10, kSeekFromStart);
    EXPECT_EQ(thrownCode([&] { p->seek(2050, kSeekFromStart); }), eUnexpectedEndOfFile);
    EXPECT_EQ(thrownCode([&] { p->seek(-11, kSeekFromCurrent); }), eUnexpectedEndOfFile);
    EXPECT_EQ(thrownCode([&] { p->seek(0, 3); }), eInvalidInput);
    EXPECT_EQ(p->position(), 10u);

    // Truncating cuts the stream, and writing goes on from there.
    p->truncate();
    EXPECT_EQ(p->size(), 10u);
    p->seek(0, kSeekFromEnd);
    p->writeByte(0xAB);
    EXPECT_EQ(p->size(), 11u);
    p->seek(10, kSeekFromStart);
    EXPECT_EQ(p->readByte(), 0xAB);
}

TEST(StreamBufTest, MemoryStreamReserveAndPageSizeRules)
{
    WzMemoryStreamPtr p = newMemoryStream(16);
    // The temporary vector lives until the end of this statement, long enough for the write.
    p->writeBytes(pattern(32).data(), 32);  // ends exactly on a page boundary
    p->reserve(100);                        // pages appended after the position
    // Reserved pages must not count as content: the byte lands at offset 32 and the size becomes
    // 33.
    p->writeByte(7);
    EXPECT_EQ(p->size(), 33u);
    p->seek(32, kSeekFromStart);
    EXPECT_EQ(p->readByte(), 7);
    EXPECT_EQ(thrownCode([&] { p->setPageSize(32); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { newMemoryStream(0); }), eInvalidInput);
}

TEST(StreamBufTest, CopyRangeOfTheAbstractStream)
{
    const auto data = pattern(10000);
    struct Case
    {
        std::uint64_t position, start, end;
        // The slice of data expected in the target; equal bounds mean an empty result.
        std::size_t from, to;
    };
    // start and end 0: from the position; end 0: to the end; an inverted range copies nothing.
    const Case cases[] = {{100, 0, 0, 100, 10000}, {0, 5, 0, 5, 10000}, {0, 4095, 8193, 4095, 8193},
                          {0, 50, 20, 0, 0}};
    for (const Case& c : cases)
    {
        WzMemoryStreamPtr src = newMemoryStream(1000);
        src->writeBytes(data.data(), 10000);
        src->seek(static_cast<std::int64_t>(c.position), kSeekFromStart);
        WzMemoryStreamPtr dst = newMemoryStream();
        src->copyRangeTo(dst.get(), c.start, c.end);
        EXPECT_EQ(contents(dst.get()), std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(c.from),
                                                                 data.begin() + static_cast<std::ptrdiff_t>(c.to)));
    }
}

TEST(StreamBufTest, FlatStreamOverTheCallersBlock)
{
    std::vector<std::uint8_t> block = pattern(120);
    WzFlatMemStreamPtr p = newFlatMemStream(block.data(), 100, 20);
    EXPECT_EQ(p->size(), 120u);
    EXPECT_EQ(p->position(), 20u);
    std::vector<std::uint8_t> buf(101);
    EXPECT_EQ(thrownCode([&] { p->readBytes(buf.data(), 101); }), eUnexpectedEndOfFile);
    EXPECT_EQ(p->position(), 20u);
    EXPECT_EQ(p->readByte(), block[20]);

    p->seek(-1, kSeekFromEnd);
    p->writeByte(0xEE);
    // The write went straight into the caller's block.
    EXPECT_EQ(block[119], 0xEE);
    EXPECT_TRUE(p->atEnd());
    EXPECT_EQ(thrownCode([&] { p->writeByte(1); }), eUnexpectedEndOfFile);
    EXPECT_EQ(thrownCode([&] { p->seek(1, kSeekFromEnd); }), eUnexpectedEndOfFile);
    EXPECT_EQ(thrownCode([&] { p->seek(0, 3); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p->truncate(); }), eNotApplicable);

    // Range copies leave the position alone.
    p->seek(30, kSeekFromStart);
    WzMemoryStreamPtr dst = newMemoryStream();
    p->copyRangeTo(dst.get(), 0, 0);
    EXPECT_EQ(contents(dst.get()), std::vector<std::uint8_t>(block.begin() + 30, block.end()));
    EXPECT_EQ(p->position(), 30u);
    // An end one past the size is refused rather than cut back to 120.
    EXPECT_EQ(thrownCode([&] { p->copyRangeTo(dst.get(), 10, 121); }), eUnexpectedEndOfFile);
    p->rewind();
    // Rewinding goes to the start of the block, not to the offset 20 the stream was opened at.
    EXPECT_EQ(p->position(), 0u);
}
}  // namespace streambuf_test
