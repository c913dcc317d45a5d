// Modular numbers against hand-made bytes, at the limits of their units and
// their value types.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "database/filing/WzDwgModularNumbers.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace dwgmodular
{
// Runs tables of byte sequences through the modular number readers and checks either the value and
// the units consumed or the error code. Each test hands runCases a lambda that widens its reader's
// result to 64 bits, so signed and unsigned readers share one table type.
struct Case
{
    std::vector<std::uint8_t> bytes;
    std::uint64_t value;  // unused when code is set
    WzResult code;
    // Counts bytes for the modular chars and 16-bit words for the modular shorts; not checked when
    // an error is expected.
    std::uint32_t used;
};

template <class F>
void runCases(const std::vector<Case>& cases, F read)
{
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Declared before the stream and so destroyed after it, since the stream is given a
        // pointer into this buffer.
        std::vector<std::uint8_t> bytes = cases[i].bytes;
        WzFlatMemStreamPtr s = newFlatMemStream(bytes.data(), bytes.size());
        std::uint32_t used = 0;
        try
        {
            const std::uint64_t v = read(s.get(), &used);
            // A case that expects an error but returns a value fails here, as its code is not 0.
            EXPECT_EQ(cases[i].code, 0);
            EXPECT_EQ(v, cases[i].value);
            EXPECT_EQ(used, cases[i].used);
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), cases[i].code);
        }
    }
}

TEST(DwgModularNumberTest, UnsignedModularChar)
{
    // Nine bytes of 7 bits fill 63 bits, so the tenth has room for one more: 0x01 is bit 63, 0x02
    // would be bit 64.
    const std::vector<std::uint8_t> ten = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    // Refused for length alone, as its payload is all zero.
    std::vector<std::uint8_t> eleven(10, 0x80);
    eleven.push_back(0x00);
    std::vector<std::uint8_t> tenTooBig = ten;
    tenTooBig[9] = 0x02;
    runCases(
        {
            {{0x00}, 0, 0, 1},
            {{0x7F}, 0x7F, 0, 1},
            {{0xE9, 0x97, 0xE6, 0x00}, 0x69u | (0x17u << 7) | (0x66u << 14), 0, 4},
            {ten, std::numeric_limits<std::uint64_t>::max(), 0, 10},
            {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 0, 0, 10},
            {eleven, 0, eDwgNeedsRecovery, 0},
            {tenTooBig, 0, eDwgNeedsRecovery, 0},
            {{0x81, 0x82}, 0, eUnexpectedEndOfFile, 0},
        },
        [](WzStreamBuf* s, std::uint32_t* n) { return readModularChar(s, n); });
}

TEST(DwgModularNumberTest, SignedModularChar)
{
    // Bit 0x40 of the last byte is the sign: 0x45 is 5 with the sign set, so -5. With 0x48, 8 <<
    // 28 is 2^31, which fits only as a negative; 0x08 is therefore refused.
    runCases(
        {
            {{0x05}, 5, 0, 1},
            {{0x45}, std::uint64_t(std::int64_t(-5)), 0, 1},
            {{0x85, 0x01}, (0x85 & 0x7F) | (1 << 7), 0, 2},
            // 2^31 - 1 and -2^31: the largest magnitudes of each sign.
            {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 0x7FFFFFFF, 0, 5},
            {{0x80, 0x80, 0x80, 0x80, 0x48}, std::uint64_t(std::int64_t(std::numeric_limits<std::int32_t>::min())), 0, 5},
            {{0x80, 0x80, 0x80, 0x80, 0x08}, 0, eDwgNeedsRecovery, 0},
            {{0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, eDwgNeedsRecovery, 0},
            {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 0, eDwgNeedsRecovery, 0},
        },
        [](WzStreamBuf* s, std::uint32_t* n) { return std::uint64_t(std::int64_t(readSignedModularChar(s, n))); });
}

TEST(DwgModularNumberTest, ModularShortHonoursTheWordLimit)
{
    // Words are little-endian with 15 payload bits: FF FF 01 00 gives 0x7FFF + 0x8000 = 65535 in
    // two words.
    runCases(
        {
            {{0x34, 0x12}, 0x1234, 0, 1},
            {{0xFF, 0xFF, 0x01, 0x00}, 0x7FFF | (1u << 15), 0, 2},
            {{0x00, 0x80, 0x00, 0x80, 0x00, 0x00}, 0, eDwgNeedsRecovery, 0},
        },
        [](WzStreamBuf* s, std::uint32_t* n) { return readModularShort(s, 2, n); });
    // Four words give 60 bits, so the fifth may add 4: 0x0F fits, 0x10 does not.
    runCases(
        {
            {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x00}, std::numeric_limits<std::uint64_t>::max(), 0, 5},
            {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x00}, 0, eDwgNeedsRecovery, 0},
            {{0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x00}, 0, eDwgNeedsRecovery, 0},
        },
        [](WzStreamBuf* s, std::uint32_t* n) { return readModularShort(s, 5, n); });
}
} // namespace dwgmodular
