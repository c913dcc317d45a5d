// The coders of paged DWG files: the 2004 LZ77 and 2007 decoders against
// hand-assembled streams (the documented edge cases, overruns, offsets before
// the start, truncated instructions), both encoders against their decoders,
// Reed-Solomon blocks with t and t + 1 errors, the CRC-64 variants against
// their published check values, checksum K and the seeds.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fileio/paged/WzDwgR18Lz77.h"
#include "fileio/paged/WzDwgR21Codes.h"
#include "fileio/paged/WzDwgR21Compression.h"
#include "fileio/paged/WzPagedTestWriter.h"
#include "support/WzTestSupport.h"

namespace pagedcoders_test
{
using Bytes = std::vector<std::uint8_t>;

// Taking ints lets a case mix hex bytes, characters and sums such as 33 - 0x17 in one list without
// a narrowing error. Each value has to fit in 0 to 255, as the cast keeps only the low eight bits.
Bytes bytesOf(std::initializer_list<int> v)
{
    Bytes b;
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Joins the parts in the order given, so a case can be written as one instruction after another,
// for example a literal run, a copy and the end marker.
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Decodes with capacity cap; the code thrown (0 for none) and the bytes produced.
std::pair<WzResult, Bytes> decode18(const Bytes& in, std::size_t cap)
{
    // A new decoder for each call, so nothing can carry over from one case to the next.
    WzDwgR18Lz77 d;
    // The filler makes output that was counted but not written show up as 0xEE, where zeros could
    // pass for decoded data.
    Bytes out(cap, 0xEE);
    std::uint64_t n = 0;
    const WzResult code = wztest::thrownCode([&] { n = d.decode(in.data(), in.size(), out.data(), cap); });
    // After a throw n is still 0 and the buffer may be partly written, so a failed call hands back
    // an empty result. After success only the bytes the decoder counted are kept.
    out.resize(code ? 0 : n);
    return {code, out};
}

// The same contract as decode18, for the 2007 stream form: the code thrown or 0, and the bytes
// produced, empty after a fault.
std::pair<WzResult, Bytes> decode21(const Bytes& in, std::size_t cap)
{
    WzDwgR21Decompressor d;
    Bytes out(cap, 0xEE);
    std::uint64_t n = 0;
    const WzResult code = wztest::thrownCode([&] { n = d.decode(in.data(), in.size(), out.data(), cap); });
    out.resize(code ? 0 : n);
    return {code, out};
}

// --- 2004 LZ77 decoder ------------------------------------------------------------------

TEST(PagedCoders, R18DecoderTable)
{
    // Three bytes end a 2004 stream: an opcode of the 0x10 family whose offset field is 0.
    const Bytes end = bytesOf({0x11, 0, 0});
    // A literal opcode below 0x10 stands for its value plus 3 bytes, so 0x01 announces four.
    const Bytes lit4 = cat({bytesOf({0x01}), textBytes("abcd")});
    // Opcode 0x00 moves the length into extension bytes. It starts at 18, each zero byte adds 255
    // and the first nonzero byte ends it: 18 + 255 + 1 = 274.
    Bytes lit274 = bytesOf({0x00, 0x00, 0x01});
    const Bytes run274 = wzpaged::patternBytes(274, 3);
    lit274.insert(lit274.end(), run274.begin(), run274.end());
    // A long copy needs 0x4000 bytes before it: a literal run of 0x4001 bytes.
    const Bytes big = wzpaged::patternBytes(0x8001, 9);
    // Needs n from 19 up to the size of big. A smaller n would wrap the subtraction or leave a
    // final byte of 0, which reads as one more extension.
    auto longRun = [&](std::size_t n) {
        // 0x00, extension of n - 18, then the bytes.
        Bytes r = bytesOf({0x00});
        std::size_t v = n - 18;
        // Stops at 255 and not at 254, so the last byte pushed lies in 1 to 255 and closes the
        // length. For n = 0x4001, v starts at 16367, which gives 64 zero bytes and then 47.
        for (; v > 255; v -= 255) r.push_back(0);
        r.push_back(static_cast<std::uint8_t>(v));
        r.insert(r.end(), big.begin(), big.begin() + std::ptrdiff_t(n));
        return r;
    };
    auto repeat = [](const Bytes& head, std::uint8_t b, std::size_t n) {
        Bytes r = head;
        r.insert(r.end(), n, b);
        return r;
    };
    // Expected output of a long literal run followed by a copy of len bytes at distance from. It
    // reads from the growing result, so a copy that overlaps its own output would also come out
    // right.
    auto tail = [&](std::size_t n, std::size_t from, std::size_t len) {
        Bytes r(big.begin(), big.begin() + std::ptrdiff_t(n));
        for (std::size_t i = 0; i < len; ++i) r.push_back(r[r.size() - from]);
        return r;
    };
    struct Case
    {
        const char* what;
        Bytes in;
        std::size_t cap;
        WzResult code;
        // Left empty for the fault cases, where only the code is compared.
        Bytes want;
    };
    // Short copies hold their length plus 1 in the high nibble, and their distance less 1 in bits
    // 2 and 3 plus four times the next byte. So 0xB0 0x00 is length 10 at distance 1, and 0x50
    // 0x01 reaches back 5 with only 4 bytes written. The low two bits count literals that follow
    // the copy. In the 0x20 family the length is the low five bits plus 2, and 0xFC 0xFF gives the
    // largest distance, 0x3FFF + 1. The 0x10 family starts from 0x4000, and bit 3 adds another
    // 0x4000.
    const Case cases[] = {
        {"a single literal run and the end marker", cat({lit4, end}), 16, 0, textBytes("abcd")},
        {"short copy, distance 1, length 10", cat({lit4, bytesOf({0xB0, 0x00}), end}), 16, 0,
         repeat(textBytes("abcd"), 'd', 10)},
        {"length equal to the distance", cat({lit4, bytesOf({0x5C, 0x00}), end}), 16, 0, textBytes("abcdabcd")},
        {"a copy's literal count, then a copy", cat({lit4, bytesOf({0x5D, 0x00}), textBytes("e"), bytesOf({0x40, 0x00}), end}),
         16, 0, textBytes("abcdabcdeeee")},
        {"literal run with extension bytes", cat({lit274, end}), 300, 0, run274},
        {"0x20 family, length 34 with one extension byte", cat({lit4, bytesOf({0x20, 0x01, 0x0C, 0x00}), end}), 64, 0,
         cat({textBytes("abcd"), textBytes("abcdabcdabcdabcdabcdabcdabcdabcdab")})},
        {"end marker stops with bytes after it", cat({lit4, end, bytesOf({0x40, 0x00})}), 16, 0, textBytes("abcd")},
        {"stream without end marker ends with its bytes", lit4, 16, 0, textBytes("abcd")},
        {"distance 0x4000 in the 0x20 family", cat({longRun(0x4001), bytesOf({0x22, 0xFC, 0xFF}), end}), 0x5000, 0,
         tail(0x4001, 0x4000, 4)},
        {"distance 0x4001 in the 0x10 family", cat({longRun(0x4001), bytesOf({0x12, 0x04, 0x00}), end}), 0x5000, 0,
         tail(0x4001, 0x4001, 4)},
        {"distance 0x8000 sets bit 3", cat({longRun(0x8001), bytesOf({0x1A, 0x00, 0x00}), end}), 0x9000, 0,
         tail(0x8001, 0x8000, 4)},
        // Faults.
        {"copy past the output capacity", cat({lit4, bytesOf({0xB0, 0x00}), end}), 10, eInvalidInput, {}},
        {"literal run past the output capacity", cat({lit4, end}), 3, eInvalidInput, {}},
        {"offset before the start", cat({lit4, bytesOf({0x50, 0x01}), end}), 64, eInvalidInput, {}},
        {"literal run past the input", bytesOf({0x05, 'a', 'b'}), 64, eInvalidInput, {}},
        {"copy cut after its opcode", cat({lit4, bytesOf({0x20})}), 64, eInvalidInput, {}},
        {"extension cut", cat({lit4, bytesOf({0x20, 0x00, 0x00})}), 64, eInvalidInput, {}},
        {"short copy cut", cat({lit4, bytesOf({0x50})}), 64, eInvalidInput, {}},
        {"byte below 0x10 after a copy's literals", cat({lit4, bytesOf({0x5D, 0x00}), textBytes("e"), bytesOf({0x05})}),
         64, eInvalidInput, {}},
        {"byte below 0x10 after a literal run", cat({lit4, bytesOf({0x05, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'})}), 64,
         eInvalidInput, {}},
        {"copy count past the input", cat({lit4, bytesOf({0x5F, 0x00}), textBytes("e")}), 64, eInvalidInput, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto [code, out] = decode18(c.in, c.cap);
        EXPECT_EQ(code, c.code);
        // How much was produced before a fault is not part of the contract, so the bytes are
        // compared only where success is expected.
        if (c.code == 0)
        {
            EXPECT_EQ(out, c.want);
        }
    }
    // The 0x3F opcode copies 33 bytes (the largest length its field holds)
    // at distance 4: the run repeated.
    const auto [code33, out33] = decode18(cat({lit4, bytesOf({0x3F, 0x0C, 0x00}), end}), 64);
    ASSERT_EQ(code33, 0);
    // The four literals and the 33 copied bytes. The size is asserted first because the loop below
    // relies on it.
    ASSERT_EQ(out33.size(), 37u);
    for (std::size_t i = 0; i < out33.size(); ++i) EXPECT_EQ(out33[i], "abcd"[i % 4]);
}

TEST(PagedCoders, R18EncoderRoundTrips)
{
    // One coder serves every input, so state left by one encode must not disturb the next.
    WzDwgR18Lz77 coder;
    std::vector<Bytes> inputs;
    inputs.push_back(Bytes(4, 'x'));
    inputs.push_back(textBytes("abcdefghij"));
    inputs.push_back(Bytes(100000, 0));  // one long copy with extension bytes
    inputs.push_back(wzpaged::patternBytes(70000, 1));
    Bytes far = wzpaged::patternBytes(0xC100, 2);
    // Overwrites the pattern and keeps only its size. Bits 13 to 20 of the product change from
    // byte to byte without long runs.
    for (std::size_t i = 0; i < far.size(); ++i) far[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    // The repeated part starts 0xC100 bytes back. The copy opcodes reach 0x8000 + 0x3FFF = 0xBFFF
    // at most, so the encoder must not emit that distance, which the decoder would resolve to the
    // wrong bytes.
    Bytes repeated = far;
    repeated.insert(repeated.end(), far.begin(), far.begin() + 0x300);  // matches far back
    inputs.push_back(repeated);
    // Patterns of 1 to 37 bytes alternate with runs of 0 to 299 equal bytes. The run lengths cross
    // the points where a copy changes form: above 14 for short copies and above 33 for the 0x20
    // opcodes without extension.
    Bytes mixed;
    for (int k = 0; k < 300; ++k)
    {
        const Bytes p = wzpaged::patternBytes(std::size_t(k % 37 + 1), unsigned(k % 5));
        mixed.insert(mixed.end(), p.begin(), p.end());
        mixed.insert(mixed.end(), std::size_t(k % 300), static_cast<std::uint8_t>(k));
    }
    inputs.push_back(mixed);
    for (const Bytes& in : inputs)
    {
        SCOPED_TRACE(in.size());
        Bytes enc;
        coder.encode(in.data(), in.size(), enc);
        // Limits the growth on data that holds no matches. Four bytes become eight with opcode and
        // end marker, within the constant 16.
        EXPECT_LT(enc.size(), in.size() + in.size() / 8 + 16);
        // The capacity is exactly the input size, so a stream that decodes to even one byte too
        // many throws.
        const auto [code, out] = decode18(enc, in.size());
        ASSERT_EQ(code, 0);
        EXPECT_EQ(out, in);
    }
    Bytes enc;
    // A stream has to open with literals, as a copy needs earlier output, and the shortest literal
    // run is four bytes because 0x00 means an extended length. Two bytes therefore cannot be
    // stored and must be refused.
    EXPECT_EQ(wztest::thrownCode([&] { coder.encode(reinterpret_cast<const std::uint8_t*>("ab"), 2, enc); }),
              eInvalidInput);
    // Empty input is valid, even with a null pointer, and gives the end marker alone.
    coder.encode(nullptr, 0, enc);
    EXPECT_EQ(enc, bytesOf({0x11, 0, 0}));
}

// --- 2007 decoder -----------------------------------------------------------------------

// Stored form of n literal bytes of the source, in the format's order for
// chunks (24..31, 16..23, 8..15, 0..7) and two remainders written out here.
TEST(PagedCoders, R21DecoderTable)
{
    // One full chunk of 32 bytes and one more, the smallest input that shows both the reversed
    // order of the 8-byte parts and the step on to the remainder.
    const Bytes src33 = wzpaged::patternBytes(33, 4);
    Bytes want33;
    for (int part : {24, 16, 8, 0})
        for (int i = 0; i < 8; ++i) want33.push_back(src33[std::size_t(part + i)]);
    want33.push_back(src33[32]);

    Bytes six = textBytes("012345");  // r = 6: 5, 1..4, 0
    Bytes eight = textBytes("ABCDEFGH");
    // Literal run of 8 bytes (op 0): stored bytes come out unchanged (r = 8 is 0..7).
    const Bytes run8 = cat({bytesOf({0x00}), eight});

    // Opcode 0x0F starts the length at 0x17 and adds the next byte. As that byte is 0xFF, 16-bit
    // little-endian words follow: 0xFFFF is added and continues, 0x0003 is added and ends it,
    // 65816 in all.
    Bytes huge = bytesOf({0x0F, 0xFF, 0xFF, 0xFF, 0x03, 0x00});
    const std::size_t hugeN = 0x17 + 0xFF + 0xFFFF + 3;
    // All bytes are equal, so this case tests the length alone and not the order within chunks.
    huge.resize(huge.size() + hugeN, 0x41);

    struct Case
    {
        const char* what;
        Bytes in;
        std::size_t cap;
        WzResult code;
        Bytes want;
    };
    // This form has no end marker: a stream is complete when its input is used up between
    // instructions. Opcode 0x00 stands for 8 literals, so 0x05 asks for 13 and finds two. The copy
    // 0x4F 0x00 has offset 15 + 1 = 16 with only 8 bytes written. A form that stores its offset
    // without the added 1 can express 0, which must be refused.
    const Case cases[] = {
        {"33 literals: one chunk, then one byte", cat({bytesOf({0x0F, 33 - 0x17}), src33}), 64, 0, want33},
        {"first byte 0x2X skips three bytes, count from the last", cat({bytesOf({0x20, 9, 9, 0x06}), six}), 16, 0,
         textBytes("512340")},
        // 0x30 form: length 4, offset (2) + 0 + 1 = 3; op' = 0 ends the copy.
        {"short copy after a literal run", cat({run8, bytesOf({0x42, 0x00})}), 32, 0, textBytes("ABCDEFGHFGHF")},
        // 0x20 form, bit 3 clear: offset b1 | b2 << 8 = 2 without 1 added; length 3 + 0.
        {"0x20 form takes its offset as stored", cat({run8, bytesOf({0x23, 0x02, 0x00, 0x00})}), 32, 0,
         textBytes("ABCDEFGHGHG")},
        // A copy, then 0xF3: the 0x03 form (length 3 + 0x13 = 22, offset 1 + 1 = 2).
        {"0xF3 after a copy is the 0x03 form", cat({run8, bytesOf({0x42, 0x00, 0xF3, 0x01, 0x00})}), 64, 0,
         cat({textBytes("ABCDEFGHFGHF"), textBytes("HFHFHFHFHFHFHFHFHFHFHF")})},
        // A copy whose last byte announces 2 literals (stored order for r = 2: 1, 0).
        {"copy with literal count", cat({run8, bytesOf({0x42, 0x02}), textBytes("yx")}), 32, 0,
         textBytes("ABCDEFGHFGHFxy")},
        {"literal length with 16-bit extensions", huge, hugeN, 0, Bytes(hugeN, 0x41)},
        // Faults.
        {"literals past the capacity", run8, 7, eInvalidInput, {}},
        {"copy past the capacity", cat({run8, bytesOf({0x42, 0x00})}), 10, eInvalidInput, {}},
        {"offset before the start", cat({run8, bytesOf({0x4F, 0x00})}), 64, eInvalidInput, {}},
        {"offset 0", cat({run8, bytesOf({0x23, 0x00, 0x00, 0x00})}), 64, eInvalidInput, {}},
        {"copy cut", cat({run8, bytesOf({0x12, 0x01})}), 64, eInvalidInput, {}},
        {"literal run past the input", bytesOf({0x05, 1, 2}), 64, eInvalidInput, {}},
        {"extension cut", bytesOf({0x0F, 0xFF, 0xFF}), 64, eInvalidInput, {}},
        {"0x2X header cut", bytesOf({0x21, 0}), 64, eInvalidInput, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto [code, out] = decode21(c.in, c.cap);
        EXPECT_EQ(code, c.code);
        if (c.code == 0)
        {
            EXPECT_EQ(out, c.want);
        }
    }
}

TEST(PagedCoders, R21CompressorRoundTrips)
{
    WzDwgR21Compressor comp;
    std::vector<Bytes> inputs;
    // The stored order depends on the remainder after whole 32-byte chunks. Lengths 1 to 70 go
    // through every remainder from 0 to 31, with no chunk, one and two before it.
    for (std::size_t n = 1; n <= 70; ++n) inputs.push_back(wzpaged::patternBytes(n, unsigned(n)));
    inputs.push_back(Bytes(70000, 7));  // copies of every length form
    inputs.push_back(wzpaged::patternBytes(0x7400, 11));
    Bytes mixed;
    // Short patterns alternate with runs of equal bytes whose lengths keep changing, so literal
    // runs and copies of many sizes follow each other.
    for (int k = 0; k < 400; ++k)
    {
        const Bytes p = wzpaged::patternBytes(std::size_t(k % 41 + 1), unsigned(k % 7));
        mixed.insert(mixed.end(), p.begin(), p.end());
        mixed.insert(mixed.end(), std::size_t(k * 7 % 600), static_cast<std::uint8_t>(k));
        if (k % 50 == 0 && mixed.size() > 9000) mixed.insert(mixed.end(), mixed.begin(), mixed.begin() + 300);
    }
    inputs.push_back(mixed);
    for (const Bytes& in : inputs)
    {
        SCOPED_TRACE(in.size());
        Bytes enc;
        comp.compress(in.data(), in.size(), enc);
        // Decoding into exactly the original size also catches a stream that yields too much.
        const auto [code, out] = decode21(enc, in.size());
        ASSERT_EQ(code, 0);
        EXPECT_EQ(out, in);
    }
}

// --- Reed-Solomon, CRC-64, checksum K ---------------------------------------------------

TEST(PagedCoders, ReedSolomonCorrectsUpToTErrors)
{
    for (const WzDwgRsCode* code : {&wzDwgRsHeaderCode(), &wzDwgRsPageCode()})
    {
        SCOPED_TRACE(code->m_t);
        // Data and parity together fill a block of 255 bytes, which is why one buffer size serves
        // both codes below.
        EXPECT_EQ(code->m_k + code->m_parity, 255);
        for (unsigned trial = 0; trial < 20; ++trial)
        {
            Bytes block = wzpaged::patternBytes(255, trial + 1);
            // Works in place: the parity bytes of the pattern are replaced, and the block becomes
            // a codeword.
            rsEncodeBlock(*code, block.data());
            const Bytes good = block;
            // A codeword is left alone.
            Bytes same = good;
            EXPECT_TRUE(rsDecodeBlock(*code, same.data()));
            EXPECT_EQ(same, good);
            for (int errors : {code->m_t, code->m_t + 1})
            {
                Bytes bad = good;
                for (int e = 0; e < errors; ++e)
                {
                    // 53 shares no factor with 255, so the positions within a trial are all
                    // different and no error can land on another and cancel it. Trial 0 hits 0,
                    // 53, 106 and so on.
                    const std::size_t at = (trial * 37 + std::size_t(e) * 53) % 255;  // data and parity alike
                    // The mask lies in 1 to 255 and is never 0, so every hit really changes its
                    // byte. Without the added 1 a block could hold fewer errors than the loop
                    // counts.
                    bad[at] ^= static_cast<std::uint8_t>(1 + (trial + std::size_t(e) * 29) % 255);
                }
                const Bytes received = bad;
                // With t + 1 errors the result is not asserted, because the damaged block may lie
                // within t changes of another codeword and then decode to that one.
                const bool ok = rsDecodeBlock(*code, bad.data());
                if (errors == code->m_t)
                {
                    EXPECT_TRUE(ok);
                    EXPECT_EQ(bad, good);
                }
                else
                {
                    // Never the sent block: left as received, or some other codeword.
                    EXPECT_NE(bad, good);
                    if (!ok)
                    {
                        // A failed decode must not leave a half-corrected block behind.
                        EXPECT_EQ(bad, received);
                    }
                }
            }
        }
    }
}

TEST(PagedCoders, InterleavedBlocksRoundTrip)
{
    const WzDwgRsCode& code = wzDwgRsPageCode();
    const std::uint64_t m = 3;
    // Three blocks of 251 data bytes, 753 in all, which become 765 with four parity bytes for each
    // block.
    const Bytes data = wzpaged::patternBytes(m * 251, 5);
    Bytes coded(m * 255);
    rsEncodeInterleaved(coded.data(), data.data(), m, code);
    // Byte j of block i lies at j * m + i: damage two bytes of every block.
    for (std::uint64_t i = 0; i < m; ++i)
    {
        // For j = 10 this hits bytes 30, 31 and 32, one in each block. Neighbouring damage is thus
        // spread over the blocks, and each gets two errors here, as many as four parity bytes can
        // correct.
        coded[10 * m + i] ^= 0x55;
        coded[200 * m + i] ^= 0x0F;
    }
    // Less than the 753 data bytes, so decoding must also stop at the size asked for.
    Bytes out(700);
    rsDecodeInterleaved(out.data(), coded.data(), out.size(), m, code);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
}

TEST(PagedCoders, CrcsAndChecksumsAgainstIndependentValues)
{
    // Order G takes 8-byte groups as 6, 7, 4, 5, 2, 3, 0, 1: "78563412" then
    // "9" is "123456789" in that order.
    const Bytes g = textBytes("785634129");
    // CRC-64/WE (ECMA-182 polynomial, all-ones start and complement).
    EXPECT_EQ(crc64N(g.data(), g.size(), ~0ull), 0x62EC59E3F1A4F00Aull);
    // CRC-64 of 0xAD93D23594C935A9 reflected, start 0, not complemented.
    EXPECT_EQ(crc64R(g.data(), g.size(), 0), 0xE9C6D914C4B8D9CAull);
    // With no input the seed comes straight through: the first variant complements its result, the
    // second does not.
    EXPECT_EQ(crc64N(nullptr, 0, 5), ~5ull);
    EXPECT_EQ(crc64R(nullptr, 0, 5), 5ull);

    // A plain second implementation to compare with. It takes the bytes already in summing order
    // and reduces by 65521 only at the end. That needs 64 bits, since b can pass 1.8e10 for 12000
    // bytes.
    auto k = [](std::uint64_t seed, const Bytes& inOrder) {
        std::uint64_t x = (seed + inOrder.size()) * 214013u + 2531011u;
        std::uint64_t a = x & 0xFFFF, b = (x >> 16) & 0xFFFF;
        for (std::uint8_t v : inOrder)
        {
            a += v;
            b += a;
        }
        return std::uint32_t(((b % 65521) << 16) | (a % 65521));
    };
    const Bytes five = bytesOf({0x10, 0x20, 0x30, 0x40, 0x50});
    const Bytes three = bytesOf({0xF0, 0x0F, 0x99});
    EXPECT_EQ(pageChecksum2007(three.data(), 3, 7), k(7, three));                               // plain order
    EXPECT_EQ(pageChecksum2007(five.data(), 5, 0), k(0, bytesOf({0x30, 0x40, 0x10, 0x20, 0x50})));  // 2, 3, 0, 1, 4
    // Empty input: the start value unreduced.
    const std::uint64_t x0 = 9 * 214013ull + 2531011ull;
    // The start value is 9 * 214013 + 2531011 = 4457128, with 68 in the high half and 680 in the
    // low half.
    EXPECT_EQ(pageChecksum2007(nullptr, 0, 9), std::uint32_t(((x0 >> 16 & 0xFFFF) << 16) | (x0 & 0xFFFF)));
    // Longer than one reduction block: against the same sum done in 64 bits.
    const Bytes longer = wzpaged::patternBytes(12000, 3);
    Bytes ordered;
    // 12000 is a multiple of 8, so whole groups cover the input and no tail needs an order of its
    // own.
    for (std::size_t i = 0; i + 8 <= longer.size(); i += 8)
        for (int j : {6, 7, 4, 5, 2, 3, 0, 1}) ordered.push_back(longer[i + std::size_t(j)]);
    EXPECT_EQ(pageChecksum2007(longer.data(), longer.size(), 0x1234), k(0x1234, ordered));

    // Fixed numbers, since a change to a seed function used for both writing and reading would
    // still pass a round trip.
    EXPECT_EQ(wzDwgSeedA(0), 0xE1D87185FFD9613Cull);
    EXPECT_EQ(wzDwgSeedA(0x1234), 0x9B42ADB1C467C7D8ull);
    EXPECT_EQ(wzDwgSeedB(0), 0xFFD960BEE1D87185ull);
    EXPECT_EQ(wzDwgSeedB(272), 0xFC61189A45A9E6E5ull);
    EXPECT_EQ(wzDwgSeedB(~0ull), 0xFFDCA4C68BD4D98Full);

    // Together these calls show that source bit 59 goes to bit 0, bit 53 to bit 1 and bit 5 to bit
    // 9, with ten bits gathered in all.
    EXPECT_EQ(gatherSeedBits((1ull << 59) | (1ull << 5)), 0x201u);
    EXPECT_EQ(gatherSeedBits(~0ull), 0x3FFu);
    EXPECT_EQ(gatherSeedBits(~0ull ^ (1ull << 59) ^ (1ull << 53)), 0x3FCu);
    // Bits 58 and 60, on either side of a gathered bit, and bit 0 must not contribute.
    EXPECT_EQ(gatherSeedBits((1ull << 58) | (1ull << 60) | 1u), 0u);
}
} // namespace pagedcoders_test
