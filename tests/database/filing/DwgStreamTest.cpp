// The DWG bit codes: hand-made bit sequences read, writer output compared bit
// for bit, round trips, and reads past the end refused.

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/DwgBitsTestSupport.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzLittleEndian.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

using namespace dwgtest;

namespace dwgstream
{
// A stream that answers a fixed file version, for the version-dependent codes.
class VersionedStream : public WzDwgStream
{
public:
    // The kind defaults to CopyFiler, which is also what a plain WzDwgStream answers, so only the
    // version differs. The colour test passes FileFiler instead.
    explicit VersionedStream(int version, Kind kind = CopyFiler) : m_version(version), m_kind(kind) {}
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaintenance) const override
    {
        // The maintenance pointer is optional. When it is given it receives 0, so a test that uses
        // this stream depends on the main version alone.
        if (pMaintenance) *pMaintenance = 0;
        return m_version;
    }

private:
    int m_version;
    Kind m_kind;
};

// Bits written by `write` on a fresh stream.
std::string written(const std::function<void(WzDwgStream&)>& write, WzDwgStream* pStream = nullptr)
{
    // A plain stream serves the codes that don't depend on a version or subclass. Tests of the
    // others pass their own, which openWrite binds to a new array here, so one stream can serve
    // several calls in a row.
    WzDwgStream local;
    WzDwgStream& s = pStream ? *pStream : local;
    WzUInt8Array bytes;
    s.openWrite(bytes);
    write(s);
    // The exact bit count is taken while the stream is still open, because the array's length only
    // tells it to the nearest whole byte.
    const std::uint64_t n = s.endBit();
    s.closeWrite();
    // The closed array holds the bits rounded up to whole bytes and nothing more: 10 bits need (10
    // + 7) / 8 = 2 bytes.
    EXPECT_EQ(bytes.length(), (n + 7) / 8);
    // The text is cut at n bits, so the padding of a partly used last byte does not enter the
    // comparison.
    return textOf(bytes, n);
}

using wztest::thrownCode;

struct Int16Case
{
    std::int16_t value;
    // Expected bits in stream order, spaced for reading. The comparison with the writer's output
    // goes through compact, since that output has no spaces.
    const char* bits;
};

TEST(DwgStreamTest, BitShortUsesTheShortestCodeAndReadsBack)
{
    // A two-bit code comes first: 10 is 0 and 11 is 256, with no data; 01 is followed by one
    // unsigned byte, and 00 by two bytes, low one first. As the short byte is unsigned, -1 cannot
    // use it and takes the full 18 bits, and 257 is stored as the bytes 1, 1.
    const Int16Case cases[] = {
        {0, "10"},
        {1, "01 00000001"},
        {255, "01 11111111"},
        {256, "11"},
        {257, "00 00000001 00000001"},
        {-1, "00 11111111 11111111"},
        {32767, "00 11111111 01111111"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(written([&](WzDwgStream& s) { s.writeInt16(c.value); }), compact(c.bits));
        const WzBitBuffer in = bitsFrom(c.bits);
        WzDwgStream r;
        r.openRead(in);
        EXPECT_EQ(r.readInt16(), c.value);
        // Equal values would not show a reader that takes too many or too few bits, so the
        // position must also land on the end of the input.
        EXPECT_EQ(r.bitPosition(), in.bitCount());
    }
}

TEST(DwgStreamTest, BitLongCodesAndTheRefusedCodeThree)
{
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt32(0); }), "10");
    // 200 fits one unsigned byte, so it takes 2 + 8 bits. A negative value such as -1 needs all
    // four bytes.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt32(200); }), compact("01 11001000"));
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt32(-1); }), "00" + std::string(32, '1'));
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt32(0x12345678); }), "00" + leBits(0x12345678, 4));

    WzDwgStream r;
    // The first value is the sign bit alone, which must come back as the smallest 32-bit integer.
    // The code 11 after it is followed by 32 zero bits, so its refusal comes from the code and not
    // from running out of data.
    const WzBitBuffer in = bitsFrom("00" + leBits(0x80000000u, 4) + "11" + std::string(32, '0'));
    r.openRead(in);
    EXPECT_EQ(r.readInt32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(thrownCode([&] { r.readInt32(); }), eObjectImproperlyRead);
}

TEST(DwgStreamTest, BitLongLongCountsSignificantBytes)
{
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt64(0); }), "000");
    // The leading three bits count the bytes that follow, low byte first: 0x1234 has two
    // significant bytes, hence 010 and 16 bits.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt64(0x1234); }), "010" + leBits(0x1234, 2));
    // Seven significant bytes take the count 7 and all eight bytes.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt64(std::int64_t(1) << 48); }),
              "111" + leBits(std::uint64_t(1) << 48, 8));
    // A negative value has eight significant bytes, which three bits cannot count, so it shares
    // the count 7 with the seven-byte values.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeInt64(-2); }), "111" + leBits(std::uint64_t(-2), 8));

    // The values sit on the edges of the count: 0xFF is the last one-byte value and 0x100 the
    // first of two, 0xFFFFFFFFFFFF fills six bytes, and 1 << 55 needs seven and so is sent as
    // eight.
    const std::int64_t values[] = {0, 1, 0xFF, 0x100, 0xFFFFFFFFFFFF, std::int64_t(1) << 55, -1,
                                   std::numeric_limits<std::int64_t>::min()};
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    for (auto v : values) w.writeInt64(v);
    w.closeWrite();
    WzDwgStream r;
    r.openRead(bytes);
    // The values lie back to back without separators, so a wrong length in one would spoil those
    // after it.
    for (auto v : values) EXPECT_EQ(r.readInt64(), v);
}

TEST(DwgStreamTest, BitDoubleCodesAndFilteredValues)
{
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeDouble(0.0); }), "10");
    // Negative zero takes the same two-bit code as 0.0, so its sign is lost in the file.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeDouble(-0.0); }), "10");
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeDouble(1.0); }), "01");
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeDouble(2.5); }), "00" + leBits(std::bit_cast<std::uint64_t>(2.5), 8));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double subnormal = std::numeric_limits<double>::denorm_min();
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    // NaN, both infinities and the subnormal stand between ordinary values, so the test also shows
    // that the stream stays in step after them. They come back as four zeros, while -1e300 is
    // finite and normal and survives.
    for (double v : {-0.0, 1.0, 2.5, nan, inf, -inf, subnormal, -1e300}) w.writeDouble(v);
    w.closeWrite();
    WzDwgStream r;
    r.openRead(bytes);
    const double minusZeroBack = r.readDouble();
    EXPECT_EQ(minusZeroBack, 0.0);
    // -0.0 == 0.0 is true in C++, so the comparison before this cannot tell them apart and the
    // sign bit has to be tested.
    EXPECT_FALSE(std::signbit(minusZeroBack));
    EXPECT_EQ(r.readDouble(), 1.0);
    EXPECT_EQ(r.readDouble(), 2.5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.readDouble(), 0.0) << i;
    EXPECT_EQ(r.readDouble(), -1e300);

    const WzBitBuffer code3 = bitsFrom("11");
    // openRead binds the same stream to new input, and the position starts again at its first bit.
    r.openRead(code3);
    EXPECT_EQ(thrownCode([&] { r.readDouble(); }), eObjectImproperlyRead);
}

TEST(DwgStreamTest, DoubleWithDefaultSendsOnlyTheDifferingBits)
{
    const double d = 12.0;
    const std::uint64_t db = std::bit_cast<std::uint64_t>(d);
    // The default's bit pattern is changed by XOR so that just the chosen part differs: here the
    // low 32 bits, in the next value the low 48.
    const double lowDiffers = std::bit_cast<double>(db ^ 0x12345678u);
    const double midDiffers = std::bit_cast<double>(db ^ 0x0000ABCD00000001ull);
    struct Case
    {
        double value;
        // Two code bits plus what differs: nothing for an equal value, 32 bits for the low half,
        // 16 + 32 when bits 32 to 47 differ too, and all 64 when the top 16 bits differ, as they
        // do between 12.0 and -7.25.
        std::uint64_t bits;
    } const cases[] = {{d, 2}, {lowDiffers, 2 + 32}, {midDiffers, 2 + 16 + 32}, {-7.25, 2 + 64}};
    for (const auto& c : cases)
    {
        WzUInt8Array bytes;
        WzDwgStream w;
        w.openWrite(bytes);
        w.writeDoubleWithDefault(c.value, d);
        EXPECT_EQ(w.endBit(), c.bits);
        w.closeWrite();
        WzDwgStream r;
        r.openRead(bytes);
        // The reader must be given the same default as the writer, as the bits that were not sent
        // are taken from it.
        EXPECT_EQ(r.readDoubleWithDefault(d), c.value);
    }
    // Code 1 keeps the default's high half: a default of 0.0 and low bits give a
    // subnormal, which reads as 0.0.
    const WzBitBuffer in = bitsFrom("01" + leBits(5, 4));
    WzDwgStream r;
    r.openRead(in);
    EXPECT_EQ(r.readDoubleWithDefault(0.0), 0.0);
}

TEST(DwgStreamTest, RawCodesAtUnalignedPositions)
{
    // One bit first, so every value straddles bytes.
    EXPECT_EQ(written([](WzDwgStream& s) {
                  // Multi-byte values go out low byte first, but the bits inside a byte, and the
                  // two- and three-bit codes, go highest first: 2 is written 10 and 5 is written
                  // 101.
                  s.writeBool(true);
                  s.writeRawChar(0xA5);
                  s.writeRawShort(0x1234);
                  s.writeRawLong(0x0A0B0C0D);
                  s.writeBits2(2);
                  s.writeBits3(5);
              }),
              "1" + leBits(0xA5, 1) + leBits(0x1234, 2) + leBits(0x0A0B0C0D, 4) + "10" + "101");

    const WzBitBuffer in = bitsFrom("101" + leBits(0xA5, 1) + leBits(0xBEEF, 2) + leBits(0xCAFEBABE, 4) +
                                    leBits(std::bit_cast<std::uint64_t>(-3.5), 8) + "11" + "110");
    WzDwgStream r;
    r.openRead(in);
    EXPECT_TRUE(r.readBool());
    EXPECT_FALSE(r.readBool());
    EXPECT_TRUE(r.readBool());
    EXPECT_EQ(r.readRawChar(), 0xA5);
    // The cast compares the 16-bit pattern, as the top bit of 0xBEEF is set and would make a
    // signed value negative. The 32-bit check after it does the same.
    EXPECT_EQ(std::uint16_t(r.readRawShort()), 0xBEEF);
    EXPECT_EQ(std::uint32_t(r.readRawLong()), 0xCAFEBABE);
    EXPECT_EQ(r.readRawDouble(), -3.5);
    EXPECT_EQ(r.readBits2(), 3);
    EXPECT_EQ(r.readBits3(), 6);
}

TEST(DwgStreamTest, ByteRunsAtEveryBitOffsetEndExactlyAtTheStreamEnd)
{
    // A run of bytes after 0 to 7 leading bits, reaching the last valid bit:
    // each byte is built from two stored ones, the last of which is the
    // array's final byte. One byte more is refused and moves nothing.
    const std::uint8_t run[9] = {0x80, 0x01, 0xFF, 0x00, 0x5A, 0xA5, 0x7E, 0xC3, 0x3C};
    for (int lead = 0; lead < 8; ++lead)
        for (std::size_t count = 0; count <= sizeof run; ++count)
        {
            // The trace names the pair that failed among the 8 * 10 combinations of lead and
            // count.
            SCOPED_TRACE("lead " + std::to_string(lead) + ", count " + std::to_string(count));
            std::string bits(std::size_t(lead), '1');
            for (std::size_t i = 0; i < count; ++i) bits += leBits(run[i], 1);
            const WzBitBuffer in = bitsFrom(bits);
            WzDwgStream r;
            r.openRead(in);
            for (int i = 0; i < lead; ++i) ASSERT_TRUE(r.readBool());
            // One byte longer than the run, so the read that must be refused still has a real
            // place to write to.
            std::uint8_t got[sizeof run + 1] = {};
            r.readBytes(got, std::uint32_t(count));
            // A count of 0 compares nothing here. What it proves is in the position: the next
            // checks show that an empty read does not move the stream.
            EXPECT_EQ(std::memcmp(got, run, count), 0);
            EXPECT_EQ(r.bitsLeft(), 0u);
            EXPECT_EQ(thrownCode([&] { r.readBytes(got, 1); }), eObjectImproperlyRead);
            EXPECT_EQ(r.tell(), std::int64_t(bits.size()));
        }
}

TEST(DwgStreamTest, GatheredValuesAtEveryBitOffsetEndExactlyAtTheStreamEnd)
{
    // Raw numbers, handles of 0 to 8 bytes and two-bit codes after 0 to 7
    // leading bits, each ending on the stream's last bit (the array's final
    // byte holds its tail); the next read is refused and moves nothing.
    struct Case
    {
        const char* name;
        std::string bits;
        // Each reader widens its result to 64 bits, after a cast to the unsigned type of its own
        // width, so that a set top bit is not spread into the upper half.
        std::function<std::uint64_t(WzDwgStream&)> read;
        std::uint64_t expected;
    };
    const std::uint64_t u64 = 0x8137F00DCAFE42A5ull;
    for (int lead = 0; lead < 8; ++lead)
    {
        std::vector<Case> cases = {
            {"short", leBits(0x80FE, 2), [](WzDwgStream& r) { return std::uint16_t(r.readRawShort()); }, 0x80FE},
            {"long", leBits(0xF00DBEE1, 4), [](WzDwgStream& r) { return std::uint32_t(r.readRawLong()); },
             0xF00DBEE1},
            {"uint64", leBits(u64, 8), [](WzDwgStream& r) { return r.readAddress(); }, u64},
        };
        for (unsigned n = 0; n <= 8; ++n)
        {
            // A handle's bytes come highest first.
            std::uint64_t value = 0;
            // The first byte of a handle carries the code in its upper four bits and the byte
            // count in the lower four: 0x32 is code 3 with two bytes after it.
            std::string bits = leBits(0x30 | n, 1);
            for (unsigned i = 0; i < n; ++i)
            {
                // The step gives a different value for each byte, cut to eight bits: 0x81, 0xAE,
                // 0xDB, 0x08 and so on. The first is never zero, so the handle really has n
                // significant bytes.
                const std::uint8_t b = std::uint8_t(0x81 + 0x2D * i);
                // Shifting the earlier bytes up puts the first one highest: 0x81 then 0xAE makes
                // 0x81AE. With n = 0 the value stays 0 and only the count byte is read.
                value = (value << 8) | b;
                bits += leBits(b, 1);
            }
            cases.push_back({"handle", bits,
                             [](WzDwgStream& r) {
                                 std::uint8_t code = 0;
                                 const std::uint64_t v = r.readHandleWithCode(code);
                                 // Checked inside the reader because the table compares just the
                                 // returned value. On the refused second call the exception leaves
                                 // before this line.
                                 EXPECT_EQ(code, 3);
                                 return v;
                             },
                             value});
        }
        for (const char* code : {"00", "01", "10", "11"})
            cases.push_back({"bits2", code, [](WzDwgStream& r) { return std::uint64_t(r.readBits2()); },
                             std::uint64_t((code[0] - '0') * 2 + (code[1] - '0'))});
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", lead " + std::to_string(lead) + ", " + c.bits);
            const std::string bits = std::string(std::size_t(lead), '1') + c.bits;
            const WzBitBuffer in = bitsFrom(bits);
            WzDwgStream r;
            r.openRead(in);
            for (int i = 0; i < lead; ++i) ASSERT_TRUE(r.readBool());
            EXPECT_EQ(c.read(r), c.expected);
            EXPECT_EQ(r.bitsLeft(), 0u);
            // The same reader runs again with no bits left, so even the two-bit code has to fail.
            EXPECT_EQ(thrownCode([&] { c.read(r); }), eObjectImproperlyRead);
            EXPECT_EQ(r.tell(), std::int64_t(bits.size()));
        }
    }
    // A handle announcing more bytes than follow is refused once its count
    // byte is read, before any of its bytes.
    const WzBitBuffer cut = bitsFrom("1" + leBits(0x43, 1) + leBits(0xAB, 1) + leBits(0xCD, 1));
    WzDwgStream r;
    r.openRead(cut);
    ASSERT_TRUE(r.readBool());
    // 0x43 announces three bytes and two follow. The leading bit and the count byte have been read
    // by then, which makes the position 1 + 8 = 9.
    EXPECT_EQ(thrownCode([&] { r.readHandle(); }), eObjectImproperlyRead);
    EXPECT_EQ(r.tell(), 9);
}

TEST(DwgStreamTest, UnalignedWritesKeepTheNeighbouringBits)
{
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    for (int i = 0; i < 24; ++i) w.writeBool(true);
    // Origin 0 counts from the start. The zero byte then covers bits 3 to 10 and touches two array
    // bytes, whose other bits must stay set: three ones before it and thirteen after.
    w.seek(3, 0);
    w.writeRawChar(0x00);
    // Origin 2 counts from the end, so this puts the position back behind all 24 bits before the
    // stream is closed.
    w.seek(0, 2);
    w.closeWrite();
    EXPECT_EQ(textOf(bytes, 24), "111000000001111111111111");

    const std::uint8_t src[3] = {0x00, 0xFF, 0x0F};
    // Three bits first, so the byte run is written across byte borders. The run 00 FF 0F is the
    // number 0x0FFF00 stored low byte first, and the empty run after it adds no bits.
    EXPECT_EQ(written([&](WzDwgStream& s) {
                  s.writeBits3(7);
                  s.writeBytes(src, 3);
                  s.writeBytes(src, 0);
              }),
              "111" + leBits(0x0FFF00, 3));
}

TEST(DwgStreamTest, HandlesCarryTheirByteCount)
{
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeHandle(0); }), "00000000");
    // The count byte 0x02 means code 0 and two bytes, and these follow highest first, unlike the
    // raw numbers. Handle 0 is just a zero count byte.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeHandle(0x1234); }), leBits(0x02, 1) + leBits(0x12, 1) + leBits(0x34, 1));
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeHandleWithCode(5, 0xFFFFFFFFFFFFFFFFull); }),
              leBits(0x58, 1) + std::string(64, '1'));

    // 0x52 is code 5 with two bytes. leBits stores 0x0ABC as BC 0A, and a handle takes its first
    // byte as the highest, so it reads 0xBC0A. The next count is 9, and 72 bits do follow, so the
    // refusal is due to the count and not to missing data.
    const WzBitBuffer in = bitsFrom(leBits(0x52, 1) + leBits(0x0ABC, 2) + leBits(0x09, 1) + std::string(72, '0'));
    WzDwgStream r;
    r.openRead(in);
    std::uint8_t code = 0;
    EXPECT_EQ(r.readHandleWithCode(code), 0xBC0Au);
    EXPECT_EQ(code, 5);
    // A byte count above 8 is refused.
    EXPECT_EQ(thrownCode([&] { r.readHandle(); }), eObjectImproperlyRead);
}

TEST(DwgStreamTest, EightBitTextDropsOneTrailingZero)
{
    struct Case
    {
        const char* bytes;
        // Lengths are given on both sides because the texts contain zeros, where a search for the
        // terminator would stop early. The escape case has 9 bytes, a, seven for the escape and a
        // zero, and yields two units.
        int n;
        const char16_t* expected;
        int expectedLength;
    } const cases[] = {{"AB", 2, u"AB", 2},        {"AB\0", 3, u"AB", 2},        {"AB\0\0", 4, u"AB\0", 3},
                       {"", 0, u"", 0},            {"\0", 1, u"", 0},            {"\0\0", 2, u"\0", 1},
                       {"A\0\0B", 4, u"A\0\0B", 4}, {"\xE9\0\xC4", 3, u"\u00E9\0\u00C4", 3},
                       {"a\\U+4E2D\0", 9, u"a\u4E2D", 2}};
    for (const auto& c : cases)
    {
        // The length goes first as a bit short: 10 for an empty text, otherwise 01 and one byte,
        // which is enough as no case is longer than 9.
        std::string bits = c.n ? "01" + leBits(std::uint64_t(c.n), 1) : "10";
        for (int i = 0; i < c.n; ++i) bits += leBits(std::uint8_t(c.bytes[i]), 1);
        const WzBitBuffer in = bitsFrom(bits);
        WzDwgStream r;
        r.openRead(in);
        const WzString s = r.readString();
        EXPECT_EQ(s.getLength(), c.expectedLength);
        EXPECT_EQ(s, WzString(c.expected, c.expectedLength));
    }
    // The writer adds no closing zero: the count is 2 and just the two letters follow.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeString(u"Hi"); }), "01" + leBits(2, 1) + leBits('H', 1) + leBits('i', 1));
    // A count beyond the data is refused before anything is allocated for it.
    const WzBitBuffer shortText = bitsFrom("00" + leBits(0xFFFF, 2) + leBits('x', 1));
    WzDwgStream r;
    r.openRead(shortText);
    EXPECT_EQ(thrownCode([&] { r.readString(); }), eObjectImproperlyRead);
}

// Texts longer than the reader's stack room, at a position off a byte
// boundary, and a zero splitting such a text.
TEST(DwgStreamTest, LongEightBitTexts)
{
    // Lengths on both sides of 512, one well above it, and 0xFFFF, the largest a 16-bit count can
    // hold.
    for (int n : {511, 512, 513, 4000, 0xFFFF})
    {
        std::string bytes(std::size_t(n), 'q');
        // Every seventh byte is above 0x7F, so the text cannot pass as plain ASCII. Byte 600 is
        // not among them (600 = 7 * 85 + 5), and its zero must stay in the text, as it is not the
        // last byte.
        for (int i = 0; i < n; i += 7) bytes[std::size_t(i)] = char(0xE9);
        if (n > 600) bytes[600] = '\0';
        WzUInt8Array array;
        WzDwgStream w;
        w.openWrite(array);
        // One bit here and the 2 + 16 bits of the count put the text's first byte at bit 19, three
        // bits past a byte border.
        w.writeBool(true);
        // 0xFFFF becomes -1 as a signed short, which is written as a full 16-bit value. The reader
        // has to take the count as unsigned to get 65535 back.
        w.writeInt16(std::int16_t(std::uint16_t(n)));
        w.writeBytes(bytes.data(), std::uint32_t(n));
        w.writeBool(true);
        w.closeWrite();
        WzDwgStream r;
        r.openRead(array);
        EXPECT_TRUE(r.readBool());
        const WzString s = r.readString();
        std::u16string expected;
        // The byte goes through an unsigned type first, since plain char may be signed and would
        // widen to the wrong unit.
        for (char b : bytes) expected += b == char(0xE9) ? u'\u00E9' : char16_t(std::uint8_t(b));
        ASSERT_EQ(s.getLength(), n) << n;
        EXPECT_EQ(std::u16string(s.chars(), std::size_t(n)), expected) << n;
        // The bit written right after the text shows that the reader stopped exactly at its end.
        // What is left is less than a byte of padding.
        EXPECT_TRUE(r.readBool());
        EXPECT_LT(r.bitsLeft(), 8u);
    }
}

TEST(DwgStreamTest, Utf16TextOfTheStringStream)
{
    const WzString text(u"H\u00e9\u4e2d");
    // This stream writes text as 16-bit units, low byte first, and its count is in units rather
    // than bytes: 3 for these three characters.
    WzDwgR21Stream w;
    EXPECT_EQ(written([&](WzDwgStream& s) { s.writeString(text); }, &w),
              "01" + leBits(3, 1) + leBits(u'H', 2) + leBits(0xE9, 2) + leBits(0x4E2D, 2));
    // A text longer than a few units, off a byte boundary (after the short
    // one's count), with both bytes of its units in use.
    std::u16string longUnits;
    // The units run from 0x4E00 to 0x5334, so none is zero and the string built from the bare
    // pointer keeps all 37.
    for (int i = 0; i < 37; ++i) longUnits.push_back(char16_t(0x4E00 + 37 * i + (i & 1)));
    const WzString longText(longUnits.c_str());
    WzUInt8Array bytes;
    w.openWrite(bytes);
    w.writeString(text);
    w.writeString(WzString());
    w.writeBool(true);
    w.writeString(longText);
    w.closeWrite();
    WzDwgR21Stream r;
    r.openRead(bytes);
    EXPECT_EQ(r.readString(), text);
    EXPECT_TRUE(r.readString().isEmpty());
    EXPECT_TRUE(r.readBool());
    EXPECT_EQ(r.readString(), longText);
    EXPECT_EQ(thrownCode([&] { r.readString(); }), eObjectImproperlyRead);
}

TEST(DwgStreamTest, PointsAreClampedButScalesAreNot)
{
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    // After writing and reading back, point and vector coordinates lie within 1e100 either way:
    // 1e200 returns as 1e100 and -1e101 as -1e100, while values inside the range, such as 3.0, are
    // unchanged.
    w.writePoint2d(WzGePoint2d(1e200, -1e200));
    w.writeVector2d(WzGeVector2d(3.0, -1e101));
    w.writePoint3d(WzGePoint3d(1e200, 0.5, -1e200));
    w.writeVector3d(WzGeVector3d(0.0, 1.0, 1e150));
    w.writeScale3d(WzGeScale3d(1e200, 2.0, -1e200));
    w.closeWrite();
    WzDwgStream r;
    r.openRead(bytes);
    const WzGePoint2d p2 = r.readPoint2d();
    EXPECT_EQ(p2.x, 1e100);
    EXPECT_EQ(p2.y, -1e100);
    const WzGeVector2d v2 = r.readVector2d();
    EXPECT_EQ(v2.x, 3.0);
    EXPECT_EQ(v2.y, -1e100);
    const WzGePoint3d p3 = r.readPoint3d();
    EXPECT_EQ(p3.x, 1e100);
    EXPECT_EQ(p3.y, 0.5);
    EXPECT_EQ(p3.z, -1e100);
    const WzGeVector3d v3 = r.readVector3d();
    EXPECT_EQ(v3.z, 1e100);
    const WzGeScale3d sc = r.readScale3d();
    // Scale factors have no such limit, so 1e200 must come back exactly.
    EXPECT_EQ(sc.sx, 1e200);
    EXPECT_EQ(sc.sy, 2.0);
    EXPECT_EQ(sc.sz, -1e200);
}

TEST(DwgStreamTest, LinePointsShareTheirFlatnessBit)
{
    struct Case
    {
        WzGePoint3d a, b;
        // One flag bit says whether both z values are zero. A start coordinate is raw, 64 bits,
        // and the end coordinate is coded against it: 2 bits when equal, 2 + 64 when the top bits
        // differ, as for 2 and 5. The flat line takes 197 bits, the other 199, where z costs 64 +
        // 2 more.
        std::uint64_t bits;
    } const cases[] = {
        {WzGePoint3d(1, 2, 0), WzGePoint3d(1, 5, 0), 1 + 64 + 2 + 64 + 2 + 64},
        {WzGePoint3d(1, 2, 3), WzGePoint3d(1, 2, 3), 1 + 64 + 2 + 64 + 2 + 64 + 2},
    };
    for (const auto& c : cases)
    {
        WzUInt8Array bytes;
        WzDwgStream w;
        w.openWrite(bytes);
        w.writeLinePoints(c.a, c.b);
        EXPECT_EQ(w.endBit(), c.bits);
        w.closeWrite();
        WzDwgStream r;
        r.openRead(bytes);
        WzGePoint3d a, b;
        r.readLinePoints(a, b);
        EXPECT_EQ(a.x, c.a.x);
        EXPECT_EQ(a.y, c.a.y);
        EXPECT_EQ(a.z, c.a.z);
        EXPECT_EQ(b.x, c.b.x);
        EXPECT_EQ(b.y, c.b.y);
        EXPECT_EQ(b.z, c.b.z);
    }
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    w.writePoint3dWithDefault(WzGePoint3d(1, 2, 3), WzGePoint3d(1, 2, 4));
    // x and y equal their defaults and take two bits each. 3.0 and 4.0 differ in their top 16
    // bits, so z takes 2 + 64, which makes 70 in all.
    EXPECT_EQ(w.endBit(), 2u + 2u + 2u + 64u);
    w.closeWrite();
    WzDwgStream r;
    r.openRead(bytes);
    const WzGePoint3d p = r.readPoint3dWithDefault(WzGePoint3d(1, 2, 4));
    EXPECT_EQ(p.z, 3.0);
}

TEST(DwgStreamTest, SeekStaysInsideTheStream)
{
    const WzBitBuffer in = bitsFrom("1011");
    WzDwgStream r;
    r.openRead(in);
    // The position just behind the last bit is a valid target, although nothing can be read there;
    // one further is refused.
    r.seek(4, 0);
    EXPECT_EQ(r.tell(), 4);
    EXPECT_EQ(thrownCode([&] { r.seek(5, 0); }), eOutOfRange);
    EXPECT_EQ(thrownCode([&] { r.seek(-1, 0); }), eOutOfRange);
    // Origin 1 counts from the current position, here 4, and adding the largest 64-bit offset
    // would overflow. It must be refused rather than wrap round to a position that looks valid.
    EXPECT_EQ(thrownCode([&] { r.seek(std::numeric_limits<std::int64_t>::max(), 1); }), eOutOfRange);
    EXPECT_EQ(r.tell(), 4);
    // One back from the end is bit 3, the final 1. Reading it leaves the stream at its end again.
    r.seek(-1, 2);
    EXPECT_TRUE(r.readBool());
    EXPECT_EQ(thrownCode([&] { r.readBool(); }), eObjectImproperlyRead);
}

TEST(DwgStreamTest, OpenReadLimitsTheBitCountToTheArray)
{
    WzBitBuffer in = bitsFrom("11111111 00000000");
    // The claimed count is far beyond the two bytes held. Reading is bounded by the array, so 16
    // bits are available and the seventeenth is refused.
    in.setBitCount(1000000);
    WzDwgStream r;
    r.openRead(in);
    EXPECT_EQ(r.endBit(), 16u);
    EXPECT_EQ(r.readRawShort(), 0x00FF);
    EXPECT_EQ(thrownCode([&] { r.readBool(); }), eObjectImproperlyRead);
}

// Every reader on every short input fails with 83 and reads nothing beyond the
// bound bytes (the sanitizers watch the array).
TEST(DwgStreamTest, ReadsPastTheEndAreRefused)
{
    const std::function<void(WzDwgStream&)> readers[] = {
        [](WzDwgStream& s) { s.readBool(); },           [](WzDwgStream& s) { s.readBits2(); },
        [](WzDwgStream& s) { s.readBits3(); },          [](WzDwgStream& s) { s.readRawChar(); },
        [](WzDwgStream& s) { s.readRawShort(); },       [](WzDwgStream& s) { s.readRawLong(); },
        [](WzDwgStream& s) { s.readRawDouble(); },      [](WzDwgStream& s) { s.readInt8(); },
        [](WzDwgStream& s) { s.readInt16(); },          [](WzDwgStream& s) { s.readInt32(); },
        [](WzDwgStream& s) { s.readInt64(); },          [](WzDwgStream& s) { s.readDouble(); },
        [](WzDwgStream& s) { s.readAddress(); },        [](WzDwgStream& s) { s.readHandle(); },
        [](WzDwgStream& s) { s.readString(); },         [](WzDwgStream& s) { s.readPoint2d(); },
        [](WzDwgStream& s) { s.readPoint3d(); },        [](WzDwgStream& s) { s.readScale3d(); },
        [](WzDwgStream& s) { s.readVector3d(); },       [](WzDwgStream& s) { s.readDoubleWithDefault(1.0); },
        [](WzDwgStream& s) { s.readReference(); },      [](WzDwgStream& s) { s.readThickness(); },
        [](WzDwgStream& s) { s.readExtrusion(); },
        [](WzDwgStream& s) {
            WzGePoint3d a, b;
            s.readLinePoints(a, b);
        },
        [](WzDwgStream& s) {
            std::uint8_t buf[4];
            s.readBytes(buf, 4);
        },
    };
    // Prefixes that announce more than follows: a code for a long value, a count.
    const char* inputs[] = {"", "0", "00", "001", "0011111", "00 1111111", "01 1111", "111", "00000111 1"};
    for (const char* input : inputs)
        for (std::size_t i = 0; i < std::size(readers); ++i)
        {
            SCOPED_TRACE(std::string(input) + " reader " + std::to_string(i));
            const WzBitBuffer in = bitsFrom(input);
            WzDwgStream r;
            r.openRead(in);
            // Some pairs succeed, such as one bit read from "0", and then the code is zero. So the
            // test requires the right code only where something was thrown.
            const WzResult code = thrownCode([&] { readers[i](r); });
            if (code)
            {
                EXPECT_EQ(code, eObjectImproperlyRead);
            }
            // This holds for the readers that succeed as well as for those that fail: neither may
            // leave the position behind the last valid bit.
            EXPECT_LE(r.bitPosition(), in.bitCount());
        }
}

TEST(DwgStreamTest, RemainingBitsAndBitBuffersRoundTrip)
{
    const std::string text = "1 01100111 10001111 101";
    const WzBitBuffer in = bitsFrom(text);
    WzDwgStream r;
    r.openRead(in);
    // One of the 20 bits is taken first, so the remaining 19 start off a byte border and have to
    // be shifted into the new buffer.
    r.readBool();
    WzBitBuffer rest;
    r.readRemainingBits(rest);
    EXPECT_EQ(rest.bitCount(), 19u);
    EXPECT_EQ(rest.bytes().length(), 3u);
    EXPECT_EQ(textOf(rest.bytes(), 19), compact(text).substr(1));
    // The last three bits, 101, sit at the top of the third byte and the unused five are zero:
    // 1010 0000 is 0xA0.
    EXPECT_EQ(rest.bytes()[2], 0xA0);

    EXPECT_EQ(written([&](WzDwgStream& s) {
                  s.writeBits2(1);
                  s.writeBits(rest);
              }),
              "01" + compact(text).substr(1));
    WzBitBuffer broken = rest;
    // 25 bits do not fit in the three bytes held. writeBits refuses such a buffer, whereas
    // openRead lowers the count to what the array holds.
    broken.setBitCount(25);
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    EXPECT_EQ(thrownCode([&] { w.writeBits(broken); }), eInvalidIndex);
}

TEST(DwgStreamTest, CloseWriteKeepsBitsWrittenAfterAPatch)
{
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    w.writeRawLong(0);
    w.writeRawLong(0x11223344);
    // The usual way to fill in a value known later: write a placeholder, go on, then return and
    // overwrite it. The stream is closed at bit 32, yet both values, all 8 bytes, must remain.
    w.seek(0, 0);
    w.writeRawLong(7);
    w.closeWrite();
    ASSERT_EQ(bytes.length(), 8u);
    WzDwgStream r;
    r.openRead(bytes);
    EXPECT_EQ(r.readRawLong(), 7);
    EXPECT_EQ(r.readRawLong(), 0x11223344);
}

TEST(DwgStreamTest, ThicknessAndExtrusionFollowTheFileVersion)
{
    // Up to version 21 there is no flag bit: BD code 2 reads as 0.0.
    {
        VersionedStream r(21);
        const WzBitBuffer in = bitsFrom("10 10 10 10");
        r.openRead(in);
        EXPECT_EQ(r.readThickness(), 0.0);
        EXPECT_EQ(r.bitPosition(), 2u);
        // (0, 0, +0.0) through the vector path becomes (0, 0, -1).
        const WzGeVector3d n = r.readExtrusion();
        EXPECT_EQ(n.z, -1.0);
    }
    {
        VersionedStream r(33);
        // In version 33 a leading 1 stands for the default. The first bit is thickness 0.0 and the
        // second the normal (0, 0, 1); the 0 after them announces three bit doubles, 10 10 01,
        // which spell out the same normal.
        const WzBitBuffer in = bitsFrom("1 1 0 10 10 01");
        r.openRead(in);
        EXPECT_EQ(r.readThickness(), 0.0);
        EXPECT_EQ(r.bitPosition(), 1u);
        EXPECT_EQ(r.readExtrusion().z, 1.0);
        const WzGeVector3d n = r.readExtrusion();
        EXPECT_EQ(n.x, 0.0);
        EXPECT_EQ(n.z, 1.0);
    }
    VersionedStream w33(33);
    // A thickness this close to zero is written as the single default bit, so it would read back
    // as exactly 0.0.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeThickness(1e-12); }, &w33), "1");
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeThickness(2.0); }, &w33), "000" + leBits(std::bit_cast<std::uint64_t>(2.0), 8));
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeExtrusion(WzGeVector3d(0, 0, 1)); }, &w33), "1");
    // The bits are flag 0, then 10 and 10 for x and y, then 00 with a full double. That double is
    // -1.0 and not -5.0, so the direction is brought to unit length when written.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeExtrusion(WzGeVector3d(0, 0, -5)); }, &w33),
              "0101000" + leBits(std::bit_cast<std::uint64_t>(-1.0), 8));
    VersionedStream w21(21);
    // Version 21 has no flag, so even the default normal is written out as 0.0, 0.0, 1.0, two bits
    // each.
    EXPECT_EQ(written([](WzDwgStream& s) { s.writeExtrusion(WzGeVector3d(0, 0, 1)); }, &w21), "101001");
}

TEST(DwgStreamTest, ColoursByFileVersion)
{
    // Up to version 23 a colour is its BS index.
    {
        VersionedStream r(23, WzDbFiler::FileFiler);
        const WzBitBuffer in = bitsFrom("01 00000101");
        r.openRead(in);
        WzCmColor c;
        c.readDwg(&r);
        EXPECT_EQ(c.colorIndex(), 5);
        // The ten bits of the short are all that is read; no value, flags or names follow in this
        // version.
        EXPECT_EQ(r.bitPosition(), in.bitCount());
    }
    // Later: BS 0, BL value, RC flags, then the names.
    WzCmColor named;
    named.setRGB(10, 20, 30);
    ASSERT_TRUE(named.setNames(u"Sky", u"Book"));
    VersionedStream w(27, WzDbFiler::FileFiler);
    WzUInt8Array bytes;
    w.openWrite(bytes);
    named.writeDwg(&w);
    const std::uint64_t n = w.endBit();
    w.closeWrite();
    const std::string bits = textOf(bytes, n);
    EXPECT_EQ(bits.substr(0, 2), "10");
    EXPECT_EQ(bits.substr(2, 2), "00");
    // The colour value begins at bit 4, behind the two bits of the zero index and the two-bit code
    // 00 of a full long. Its 32 bits put the flags byte at 36, and 3 there means that both names
    // follow.
    EXPECT_EQ(bits.substr(4, 32), leBits(named.color(), 4));
    EXPECT_EQ(bits.substr(36, 8), leBits(3, 1));
    VersionedStream r(27, WzDbFiler::FileFiler);
    r.openRead(bytes);
    WzCmColor back;
    back.readDwg(&r);
    EXPECT_TRUE(back == named);
    // No padding is left because the parts fill whole bytes: 2 + 34 + 8 bits, then 34 for "Sky"
    // and 42 for "Book", 120 in all.
    EXPECT_EQ(r.bitsLeft(), 0u);
}

TEST(DwgStreamTest, LineweightIndexes)
{
    EXPECT_EQ(indexFromLineweight(211), 23);
    EXPECT_EQ(lineweightFromIndex(23), 211);
    // A weight that is not in the table gives 255 and is not moved to a neighbouring one.
    EXPECT_EQ(indexFromLineweight(7), 255);
    // Indexes without a weight of their own, like 28 and 32, answer -1. Index 26 answers 0, which
    // is written back as index 0, so the two functions are not inverses over the whole range.
    EXPECT_EQ(lineweightFromIndex(28), -1);
    EXPECT_EQ(indexFromLineweight(-1), 29);
    EXPECT_EQ(indexFromLineweight(-2), 30);
    EXPECT_EQ(indexFromLineweight(-3), 31);
    EXPECT_EQ(indexFromLineweight(0), 0);
    EXPECT_EQ(lineweightFromIndex(26), 0);
    EXPECT_EQ(lineweightFromIndex(32), -1);
    // For indexes 0 to 23 the two functions do undo each other, so no weight occurs twice among
    // them.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(indexFromLineweight(lineweightFromIndex(i)), i);
}

TEST(DwgStreamTest, StreamWithoutControllerAnswersTheCurrentVersion)
{
    WzDwgStream s;
    int maint = 0;
    // With no controller to ask, the stream answers version 33, maintenance 4 by itself. Calls
    // that need a controller throw eNotApplicable, and so does setting one, even a null one.
    EXPECT_EQ(s.fileVersion(&maint), 33);
    EXPECT_EQ(maint, 4);
    EXPECT_EQ(s.kind(), WzDbFiler::CopyFiler);
    EXPECT_EQ(s.controller(), nullptr);
    EXPECT_EQ(s.database(), nullptr);
    EXPECT_TRUE(s.usesReferences());
    EXPECT_EQ(thrownCode([&] { s.filerStatus(); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { s.setController(nullptr); }), eNotApplicable);
}
// Little-endian values of every width, with the top bit of each byte set so
// that a sign carried into the wider value shows; a stream read past its end
// fails instead of answering a value.
TEST(DwgLittleEndian, ValuesFromBytesAndStreams)
{
    const std::uint8_t bytes[8] = {0x81, 0xF2, 0x93, 0xE4, 0xA5, 0xD6, 0xB7, 0xC8};
    // The lowest byte comes first: 0x81, 0xF2 make 0xF281. Were 0x81 widened as a signed byte, its
    // sign bits would overwrite the byte above it.
    EXPECT_EQ(wzLe16(bytes), 0xF281u);
    EXPECT_EQ(wzLe32(bytes), 0xE493F281u);
    EXPECT_EQ(wzLe64(bytes), 0xC8B7D6A5E493F281ull);
    std::uint8_t out[8] = {};
    wzPutLe64(out, 0xC8B7D6A5E493F281ull);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    wzPutLe32(out, 0x01020304u);
    EXPECT_EQ(wzLe32(out), 0x01020304u);

    // Seven bytes on purpose: a 16-bit and a 32-bit read use six, and the last 16-bit read finds a
    // single byte, which must fail rather than give half a value.
    std::uint8_t data[7] = {0x81, 0xF2, 0x93, 0xE4, 0xA5, 0xD6, 0xB7};
    WzFlatMemStreamPtr pStream = newFlatMemStream(data, sizeof data);
    EXPECT_EQ(wzReadLe16(pStream.get()), 0xF281u);
    EXPECT_EQ(wzReadLe32(pStream.get()), 0xD6A5E493u);
    EXPECT_EQ(thrownCode([&] { wzReadLe16(pStream.get()); }), eUnexpectedEndOfFile);
}
} // namespace dwgstream
