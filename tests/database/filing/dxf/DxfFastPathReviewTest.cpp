// Hostile inputs for the ASCII DXF reader's quick paths: groups whose lines
// meet the read block's end at every place, decimals in forms the quick
// decimal read must leave to the full parse, and hexadecimal lines that are
// odd, blank-padded or bad in their last digit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "support/WzTestSupport.h"

namespace dxf_fast_path_review_test
{
class ReviewController : public WzDbFilerController
{
public:
    ReviewController() = default;
};

struct ReviewFiler
{
    explicit ReviewFiler(const std::string& bytes)
    {
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        if (!bytes.empty()) s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        s->rewind();
        controller.setStream(s.get());
        controller.setVersion(23, 0);
        filer.setController(&controller);
    }
    WzStaticRxObject<ReviewController> controller;
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
};

std::uint64_t bitsOfReviewDouble(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, 8);
    return b;
}

// A padding value ends at every place from 40 bytes before the 64 KiB block
// end to past it, so the code line, the value line and each line end of the
// groups after it fall on the boundary in turn. Codes, values and line
// numbers, comments skipped, and the line a bad code line names, must be what
// a read of the same groups far from the boundary gives.
TEST(DxfFastPathReview, GroupsMeetingTheBlockEndReadWhole)
{
    constexpr std::size_t kBlock = 64 * 1024;
    for (const std::string end : {"\n", "\r\n", "\n\r", "\r"})
    {
        const std::string tail = "  10" + end + "3.25" + end + "999" + end + "note" + end + "0" + end + "" + end +
                                 "1071" + end + "-7" + end + "00020" + end + "x" + end + "junk" + end + "5" + end;
        for (std::size_t pad = kBlock - 40; pad <= kBlock + 2; ++pad)
        {
            SCOPED_TRACE(std::to_string(pad) + " " + std::to_string(end.size()));
            ReviewFiler f("1" + end + std::string(pad, 'p') + end + tail);
            ASSERT_EQ(f.filer.nextGroupCode(), 1);
            EXPECT_EQ(f.filer.readAnsiString().size(), pad);
            ASSERT_EQ(f.filer.nextGroupCode(), 10);
            EXPECT_EQ(f.filer.readDouble(), 3.25);
            ASSERT_EQ(f.filer.nextGroupCode(), 0);
            EXPECT_EQ(f.filer.readAnsiString(), "");
            EXPECT_EQ(f.filer.lineNumber(), 8);
            ASSERT_EQ(f.filer.nextGroupCode(), 1071);
            EXPECT_EQ(f.filer.readDouble(), -7.0);
            ASSERT_EQ(f.filer.nextGroupCode(), 20);
            EXPECT_EQ(f.filer.readAnsiString(), "x");
            EXPECT_EQ(f.filer.lineNumber(), 12);
            const WzError e = [&] {
                try
                {
                    f.filer.nextGroupCode();
                }
                catch (const WzError& err)
                {
                    return err;
                }
                return WzError(eOk);
            }();
            EXPECT_EQ(e.code(), eInvalidGroupCode);
        }
    }
}

// Forms outside plain decimals go to the full parse: exponents, trailing
// blanks or text, signs twice, infinities and NaN, values too large or too
// small, and plain decimals just past the exact limits. Every accepted value
// must equal the C library's reading bit for bit (a negative zero included);
// every refused one is a bad value.
TEST(DxfFastPathReview, DecimalsOutsideThePlainFormReadAsTheFullParse)
{
    struct Case
    {
        const char* line;
        bool bad;
    };
    const Case cases[] = {
        {"-0", false},          {"-0.000", false},      {"+0", false},           {"1.5 ", false},
        {"1.5\t", false},       {"2.5x", false},         {"1.2.3", false},        {"7.", false},
        {"1e-400", false},      {"-1e-400", false},      {"4.9e-324", false},     {"1.7976931348623157e308", false},
        {"9007199254740993", false}, {"9007199254740992", false}, {"0.9007199254740993", false},
        {"0.00000000000000000000017", false}, {"0000000000000000000", false},
        {"00000000000000000001.5", false}, {"18446744073709551616", false}, {"99999999999999999999", false},
        {"1e400", true},        {"-1e309", true},        {"inf", true},           {"-inf", true},
        {"nan", true},          {"NaN", true},           {"+-1", true},           {"--1", true},
        {"", true},             {".", true},             {"-", true},             {"e5", true},
        {"  ", true},
    };
    std::string file;
    for (const Case& c : cases) file += std::string("40\n") + c.line + "\n";
    ReviewFiler f(file);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(f.filer.nextGroupCode(), 40);
        if (c.bad)
        {
            EXPECT_EQ(wztest::thrownCode([&] { f.filer.readDouble(); }), eBadDxfFile);
            continue;
        }
        const double got = f.filer.readDouble();
        const double expected = std::strtod(c.line, nullptr);
        EXPECT_EQ(bitsOfReviewDouble(got), bitsOfReviewDouble(expected)) << got << " " << expected;
    }
}

// Random plain decimals with leading zeros, long fractions and signs, read
// through lines that also cross the block end, against the C library.
TEST(DxfFastPathReview, RandomDecimalsAcrossTheBlockEnd)
{
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<std::string> lines;
    std::string file;
    while (file.size() < 3 * 64 * 1024)
    {
        const int digits = 1 + int(next() % 26);
        const int point = int(next() % std::uint64_t(digits + 2)) - 1;
        std::string line = next() % 4 == 0 ? "-" : (next() % 8 == 0 ? "+" : "");
        const int zeros = int(next() % 4);
        for (int k = 0; k < zeros; ++k) line += '0';
        for (int k = 0; k < digits; ++k)
        {
            if (k == point) line += '.';
            line += char('0' + next() % 10);
        }
        lines.push_back(line);
        file += (next() % 2 ? "40\r\n" : " 40\n") + line + (next() % 2 ? "\r\n" : "\n");
    }
    ReviewFiler f(file);
    for (const std::string& line : lines)
    {
        ASSERT_EQ(f.filer.nextGroupCode(), 40) << line;
        EXPECT_EQ(bitsOfReviewDouble(f.filer.readDouble()), bitsOfReviewDouble(std::strtod(line.c_str(), nullptr)))
            << line;
    }
    EXPECT_TRUE(f.filer.atEndOfFile());
}

// Hexadecimal lines: odd counts with a bad lone digit, a bad digit only in
// the very last place of a long line (which crosses the block end), blanks
// only, and good lines of every length from 1 to 40 against a plain decode.
TEST(DxfFastPathReview, HexLinesBadInTheirLastDigitOrOdd)
{
    const auto decode = [](const std::string& hex) {
        std::vector<std::uint8_t> out;
        std::size_t i = 0;
        const auto v = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        if (hex.size() % 2) out.push_back(std::uint8_t(v(hex[i++])));
        for (; i < hex.size(); i += 2) out.push_back(std::uint8_t(v(hex[i]) << 4 | v(hex[i + 1])));
        return out;
    };
    const char digits[] = "0123456789abcdefABCDEF";
    std::vector<std::string> good;
    for (int n = 1; n <= 40; ++n)
    {
        std::string line;
        for (int k = 0; k < n; ++k) line += digits[(k * 5 + n) % 22];
        good.push_back(line);
    }
    std::string longBad(70001, 'a');
    longBad.back() = 'g';
    std::string longBadOdd(70000, 'b');
    longBadOdd.front() = 'z';
    const std::vector<std::string> bad = {"g", "G12", "1g", "12 3", "\xff\xff", longBad, longBadOdd, "12:4", "/0"};
    std::string file;
    for (const std::string& g : good) file += "310\n" + g + " \t\n";
    for (const std::string& b : bad) file += "310\n" + b + "\n";
    file += "310\n \t \n";
    ReviewFiler f(file);
    for (const std::string& g : good)
    {
        ASSERT_EQ(f.filer.nextGroupCode(), 310);
        const WzArray<std::uint8_t> chunk = f.filer.readBinaryChunk();
        const std::vector<std::uint8_t> expected = decode(g);
        ASSERT_EQ(chunk.length(), expected.size()) << g;
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(chunk[std::uint32_t(i)], expected[i]) << g;
    }
    for (const std::string& b : bad)
    {
        ASSERT_EQ(f.filer.nextGroupCode(), 310);
        EXPECT_EQ(wztest::thrownCode([&] { f.filer.readBinaryChunk(); }), eBadDxfFile) << b.substr(0, 8);
    }
    ASSERT_EQ(f.filer.nextGroupCode(), 310);
    EXPECT_EQ(f.filer.readBinaryChunk().length(), 0u);
}
} // namespace dxf_fast_path_review_test
