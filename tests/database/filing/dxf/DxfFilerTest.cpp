// The DXF group-code filers: ASCII line ends, code lines, comments, escapes,
// handles, points, numbers that do not parse, binary codes and kinds, the
// write formats, round trips through the result-buffer operations, and every
// real DXF and binary DXF file read group by group to its end.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/streams/WzStreamBuf.h"

namespace dxf_filer_test
{
using wztest::thrownCode;

constexpr double kPi = 3.14159265358979323846;

class DxfController : public WzDbFilerController
{
public:
    DxfController() = default;
};

using Ascii = WzStaticRxObject<WzDbAsciiDxfFilerImpl>;
using Binary = WzStaticRxObject<WzDbBinaryDxfFilerImpl>;

WzStreamBufPtr streamOf(const std::string& bytes)
{
    WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
    if (!bytes.empty()) s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    s->rewind();
    return s;
}

std::string contentsOf(WzStreamBuf* s)
{
    std::string out(std::size_t(s->size()), '\0');
    s->rewind();
    if (!out.empty()) s->readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

// A filer of type F over bytes, a controller of the given version and database.
template <class F>
struct Over
{
    Over(const std::string& bytes, int version = 23, WzDbDatabase* pDb = nullptr)
    {
        controller.setStream(streamOf(bytes).get());
        controller.setVersion(version, 0);
        controller.setDatabase(pDb);
        filer.setController(&controller);
    }
    WzStaticRxObject<DxfController> controller;
    WzStaticRxObject<F> filer;
};

// The error a call throws (null context when none).
template <class Fn>
WzError caught(Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const WzError& e)
    {
        return e;
    }
    return WzError(eOk);
}

std::string text(const WzString& s)
{
    std::string out;
    for (const char16_t* p = s.chars(); *p; ++p) out += *p < 128 ? char(*p) : '?';
    return out;
}

class DxfFilerTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
};

// --- ASCII reading ---------------------------------------------------------------------

TEST_F(DxfFilerTest, LineEndsReadAlike)
{
    struct Case
    {
        const char* name;
        const char* end;
    };
    const Case cases[] = {{"LF", "\n"}, {"CR", "\r"}, {"CR LF", "\r\n"}, {"LF CR", "\n\r"}};
    for (const Case& c : cases)
    {
        const std::string e = c.end;
        Over<WzDbAsciiDxfFilerImpl> f("  0" + e + "SECTION" + e + "  2" + e + "HEADER" + e + "0" + e + "EOF");
        EXPECT_EQ(f.filer.nextGroupCode(), 0) << c.name;
        EXPECT_EQ(text(f.filer.readStringValue()), "SECTION") << c.name;
        EXPECT_EQ(f.filer.nextGroupCode(), 2) << c.name;
        EXPECT_EQ(text(f.filer.readStringValue()), "HEADER") << c.name;
        EXPECT_EQ(f.filer.lineNumber(), 4) << c.name;
        EXPECT_EQ(f.filer.nextGroupCode(), 0) << c.name;
        // The last line needs no line end.
        EXPECT_EQ(text(f.filer.readStringValue()), "EOF") << c.name;
        EXPECT_TRUE(f.filer.atEndOfFile()) << c.name;
    }
    // Two CRs are two line ends: an empty value line, then "7" is a code line.
    Over<WzDbAsciiDxfFilerImpl> f("1\r\r7\rx\r");
    EXPECT_EQ(f.filer.nextGroupCode(), 1);
    EXPECT_TRUE(f.filer.readStringValue().isEmpty());
    EXPECT_EQ(f.filer.nextGroupCode(), 7);
    EXPECT_EQ(text(f.filer.readStringValue()), "x");
}

// Line ends at every place of lines up to 300 bytes (past several wide
// steps of the search, each length ending at another place of a step), next
// to bytes one bit away from LF and CR and bytes with the high bit set.
TEST_F(DxfFilerTest, LineEndsAreFoundAtEveryPlaceOfALine)
{
    const char filler[] = {'a', '\x0B', '\x0C', '\x09', '\x0E', '\x8A', '\x8D', '\x2A', '\x1D', '\xFF', ' '};
    for (const char* end : {"\n", "\r", "\r\n", "\n\r"})
    {
        std::string file;
        std::vector<std::string> values;
        for (int length = 0; length <= 300; ++length)
        {
            std::string value;
            for (int i = 0; i < length; ++i) value += filler[(i * 7 + length) % 11];
            values.push_back(value);
            file += std::string("1") + end + value + end;
        }
        Over<WzDbAsciiDxfFilerImpl> f(file);
        for (const std::string& value : values)
        {
            ASSERT_EQ(f.filer.nextGroupCode(), 1) << value.size();
            EXPECT_EQ(f.filer.readAnsiString(), value) << value.size();
        }
        EXPECT_TRUE(f.filer.atEndOfFile());
    }
}

// Decimal values read as the C library reads the same text: plain decimals
// of every length around the limits of an exact integer (2^53, 19 digits) and
// of an exact power of ten (22 places), and forms with exponents and blanks.
TEST_F(DxfFilerTest, DecimalsReadAsTheCLibraryReadsThem)
{
    std::vector<std::string> lines = {"0", "0.0", "-0.0", "1.", ".5", "-.5", "9007199254740992", "9007199254740993",
                                      "-9007199254740993", "9007199254740992.5", "1234567890123456789",
                                      "12345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
                                      "123456789.0123456789", "3.14159265358979323846", "1e5", "1.5E-3", "  42.25",
                                      "0.1", "0.3", "2.675", "1.0000000000000002", "+8.5", "00000000000000000000.5"};
    std::uint64_t state = 88172645463325252ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 4000; ++i)
    {
        const int digits = 1 + int(next() % 22);
        const int point = int(next() % std::uint64_t(digits + 2)) - 1;  // -1: no point
        std::string line = next() % 3 == 0 ? "-" : "";
        for (int k = 0; k < digits; ++k)
        {
            if (k == point) line += '.';
            line += char('0' + next() % 10);
        }
        lines.push_back(line);
    }
    std::string file;
    for (const std::string& line : lines) file += "40\n" + line + "\n";
    Over<WzDbAsciiDxfFilerImpl> f(file);
    for (const std::string& line : lines)
    {
        ASSERT_EQ(f.filer.nextGroupCode(), 40);
        const double got = f.filer.readDouble();
        const double expected = std::strtod(line.c_str(), nullptr);
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, &got, 8);
        std::memcpy(&b, &expected, 8);
        EXPECT_EQ(a, b) << line << " " << got << " " << expected;
    }
}

// Lines longer than the reader's 64 KiB block, and line ends split across
// its boundary, read as whole lines.
TEST_F(DxfFilerTest, LinesAcrossTheReadBlockStayWhole)
{
    const std::size_t block = 64 * 1024;
    for (const std::string end : {"\r\n", "\n", "\r"})
    {
        std::vector<std::size_t> lengths = {2 * block + 1};
        for (std::size_t n = block - 8; n <= block + 1; ++n) lengths.push_back(n);
        for (const std::size_t valueLength : lengths)
        {
            SCOPED_TRACE(std::to_string(valueLength) + (end == "\r\n" ? " CR LF" : end == "\n" ? " LF" : " CR"));
            // "1" + end puts the value line at 1 + end.size().
            std::string value(valueLength, 'v');
            value.front() = 'a';
            value.back() = 'z';
            Over<WzDbAsciiDxfFilerImpl> f("1" + end + value + end + "2" + end + "next" + end);
            EXPECT_EQ(f.filer.nextGroupCode(), 1);
            EXPECT_EQ(text(f.filer.readStringValue()), value);
            EXPECT_EQ(f.filer.nextGroupCode(), 2);
            EXPECT_EQ(text(f.filer.readStringValue()), "next");
            EXPECT_EQ(f.filer.lineNumber(), 4);
        }
    }
}

// Hexadecimal chunks: upper and lower case, an odd count (the first digit is
// a byte alone), trailing blanks; a bad digit anywhere is a bad value naming
// the line.
TEST_F(DxfFilerTest, HexChunksDecodeOrNameTheirLine)
{
    struct Case
    {
        const char* line;
        std::vector<int> bytes;  // empty with bad: refused
        bool bad;
    };
    const Case cases[] = {{"00FFa5", {0x00, 0xFF, 0xA5}, false},
                          {"abcDEF", {0xAB, 0xCD, 0xEF}, false},
                          {"F12", {0x0F, 0x12}, false},
                          {"1234 \t", {0x12, 0x34}, false},
                          {"", {}, false},
                          {"12G4", {}, true},
                          {"G", {}, true},
                          {"1 34", {}, true},
                          {"123-", {}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Over<WzDbAsciiDxfFilerImpl> f(std::string("1\na\n310\n") + c.line + "\n");
        f.filer.nextGroupCode();
        EXPECT_EQ(f.filer.nextGroupCode(), 310);
        if (c.bad)
        {
            const WzError e = caught([&] { f.filer.readBinaryChunk(); });
            EXPECT_EQ(e.code(), eBadDxfFile);
            EXPECT_EQ(dxfErrorPlace(e), 4);
            continue;
        }
        const WzArray<std::uint8_t> chunk = f.filer.readBinaryChunk();
        ASSERT_EQ(chunk.length(), c.bytes.size());
        for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(chunk[std::uint32_t(i)], c.bytes[i]) << i;
    }
    // Every byte value as the first and as the second digit of a pair, after
    // a good pair: a byte when both are digits, else the line is refused.
    const auto digitOf = [](int c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    for (int c = 0; c < 256; ++c)
    {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        for (int place = 0; place < 2; ++place)
        {
            const char pair[2] = {place == 0 ? char(c) : '7', place == 1 ? char(c) : 'c'};
            Over<WzDbAsciiDxfFilerImpl> f(std::string("310\n5a") + std::string(pair, 2) + "\n");
            EXPECT_EQ(f.filer.nextGroupCode(), 310);
            const int d = digitOf(c);
            if (d < 0)
            {
                EXPECT_EQ(caught([&] { f.filer.readBinaryChunk(); }).code(), eBadDxfFile) << c << " " << place;
                continue;
            }
            const WzArray<std::uint8_t> chunk = f.filer.readBinaryChunk();
            ASSERT_EQ(chunk.length(), 2u) << c;
            EXPECT_EQ(chunk[0], 0x5A);
            EXPECT_EQ(chunk[1], place == 0 ? d * 16 + 12 : 7 * 16 + d) << c << " " << place;
        }
    }
}

// Long lines are read many digits at a time: every byte value at every place
// of a 34-digit line (two full runs of sixteen and a last pair) gives the
// bytes of a plain decode when it is a digit, else refuses the line.
TEST_F(DxfFilerTest, HexDigitsAreCheckedAtEveryPlaceOfALongLine)
{
    const auto digitOf = [](int c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const std::string base = "0123456789abcdefABCDEF9a8B7c6D5e4F";
    ASSERT_EQ(base.size(), 34u);
    std::string file;
    std::vector<std::string> lines;
    for (int c = 0; c < 256; ++c)
    {
        if (c == '\n' || c == '\r') continue;
        for (std::size_t place = 0; place < base.size(); ++place)
        {
            std::string line = base;
            line[place] = char(c);
            // A blank at the end is trimmed, which makes the count odd.
            if ((c == ' ' || c == '\t') && place == base.size() - 1) continue;
            lines.push_back(line);
            file += "310\n" + line + "\n";
        }
    }
    Over<WzDbAsciiDxfFilerImpl> f(file);
    for (const std::string& line : lines)
    {
        ASSERT_EQ(f.filer.nextGroupCode(), 310);
        bool good = true;
        for (char ch : line) good = good && digitOf(static_cast<unsigned char>(ch)) >= 0;
        if (!good)
        {
            EXPECT_EQ(caught([&] { f.filer.readBinaryChunk(); }).code(), eBadDxfFile) << line;
            continue;
        }
        const WzArray<std::uint8_t> chunk = f.filer.readBinaryChunk();
        ASSERT_EQ(chunk.length(), 17u) << line;
        for (std::uint32_t i = 0; i < 17; ++i)
            EXPECT_EQ(chunk[i], digitOf(line[2 * i]) * 16 + digitOf(line[2 * i + 1])) << line << " " << i;
    }
}

// Groups of every shape in a row, over several read blocks: code lines of 0
// to 17 blanks (a tab too) and one to five digits, values of 0 to 70 bytes
// (so that both lines end inside, at and past the first 32 bytes of a
// group), every kind of line end, empty values. Codes, values and line
// numbers must be what was written.
TEST_F(DxfFilerTest, GroupsOfEveryShapeReadAsWritten)
{
    struct Written
    {
        int code;
        std::string value;
    };
    std::mt19937 random(36);
    const int codes[] = {0, 1, 5, 8, 10, 20, 40, 62, 70, 100, 330, 1001, 1071, 3, 9};
    const char* const ends[] = {"\n", "\r\n", "\n\r", "\r"};
    std::vector<Written> groups;
    std::string file;
    while (file.size() < 200000)
    {
        const int code = codes[random() % std::size(codes)];
        std::string codeLine = std::to_string(code);
        const unsigned shape = random() % 8;
        if (shape == 0) codeLine = std::string(5 - codeLine.size(), '0') + codeLine;  // five digits
        const std::size_t blanks = shape == 1 ? 17 : shape == 2 ? 0 : random() % 4;
        codeLine = std::string(blanks, ' ') + codeLine;
        if (shape == 3) codeLine = "\t" + codeLine;
        const std::size_t length = random() % 71;
        std::string value;
        for (std::size_t i = 0; i < length; ++i) value += char('a' + random() % 26);
        const char* codeEnd = ends[random() % 4];
        // An empty value after a different end would make one line end of two.
        const char* valueEnd = value.empty() ? codeEnd : ends[random() % 4];
        file += codeLine + codeEnd + value + valueEnd;
        groups.push_back({code, value});
    }
    Over<WzDbAsciiDxfFilerImpl> f(file);
    for (std::size_t k = 0; k < groups.size(); ++k)
    {
        ASSERT_EQ(f.filer.nextGroupCode(), groups[k].code) << k;
        ASSERT_EQ(f.filer.readAnsiString(), groups[k].value) << k;
        ASSERT_EQ(f.filer.lineNumber(), int(2 * k + 2)) << k;
    }
    EXPECT_TRUE(f.filer.atEndOfFile());
}

TEST_F(DxfFilerTest, CodeLinesParseOrNameTheirLine)
{
    struct Case
    {
        const char* line;
        int code;  // -1: refused with 67
    };
    const Case cases[] = {{" 0", 0},      {"0abc", 0},  {"\t 10", 10},   {"45000", 5000}, {"31071", 31071},
                          {"1071 ", 1071}, {"-1", -1},  {"123456", -1}, {"abc", -1},     {"", -1}};
    for (const Case& c : cases)
    {
        // Two good groups first, so the bad code line is line 5.
        Over<WzDbAsciiDxfFilerImpl> f(std::string("1\na\n1\nb\n") + c.line + "\nvalue\n");
        f.filer.nextGroupCode();
        f.filer.nextGroupCode();
        if (c.code >= 0)
        {
            EXPECT_EQ(f.filer.nextGroupCode(), c.code) << c.line;
            continue;
        }
        const WzError e = caught([&] { f.filer.nextGroupCode(); });
        EXPECT_EQ(e.code(), eInvalidGroupCode) << c.line;
        EXPECT_EQ(dxfErrorPlace(e), 5) << c.line;
        EXPECT_NE(text(e.description()).find("line/offset 5"), std::string::npos) << text(e.description());
    }
}

TEST_F(DxfFilerTest, CommentsAreNeverSeenAndTheEndIsAnError)
{
    Over<WzDbAsciiDxfFilerImpl> f("999\nnote\n  1\nA\n999\nx\n999\ny\n  2\nB\n999\nlast\n");
    EXPECT_EQ(f.filer.nextGroupCode(), 1);
    EXPECT_EQ(f.filer.nextGroupCode(), 2);
    EXPECT_EQ(text(f.filer.readStringValue()), "B");
    // Only a comment is left: reading it runs into the end of the file.
    const WzError e = caught([&] { f.filer.nextGroupCode(); });
    EXPECT_EQ(e.code(), eUnexpectedEndOfFile);
    EXPECT_EQ(dxfErrorPlace(e), 13);

    Over<WzDbAsciiDxfFilerImpl> empty("");
    EXPECT_TRUE(empty.filer.atEndOfFile());
    EXPECT_EQ(thrownCode([&] { empty.filer.nextGroupCode(); }), eUnexpectedEndOfFile);
    // A code line without its value line.
    Over<WzDbAsciiDxfFilerImpl> half("  0\n");
    EXPECT_EQ(thrownCode([&] { half.filer.nextGroupCode(); }), eUnexpectedEndOfFile);
}

TEST_F(DxfFilerTest, CaretEscapesAndHandles)
{
    // A caret stands for a control character only before "@" to "_" (as
    // carets are written); before anything else it is a caret, as files of
    // other writers hold one in a stacked tolerance.
    Over<WzDbAsciiDxfFilerImpl> f("1\nA^JB\n1\n^ x\n1\nend^\n1\n\\S3^4;\n1\n\\S10^;\n1\n^A^_^I^^\n1\n^a^`^~\n"
                                  "5\n  1a2B\n5\n1A \n5\n\n5\nG1\n5\n00000000000000001\n");
    const std::u16string controls{char16_t(1), char16_t(0x1F), u'\t', char16_t(0x1E)};
    const std::u16string expected[] = {u"A\nB", u"^x", u"end^", u"\\S3^4;", u"\\S10^;", controls, u"^a^`^~"};
    for (const std::u16string& e : expected)
    {
        f.filer.nextGroupCode();
        const WzString text = f.filer.readStringValue();
        EXPECT_EQ(std::u16string(text.chars(), std::size_t(text.getLength())), e);
    }
    // The 8-bit reading undoes them by the same rule.
    Over<WzDbAsciiDxfFilerImpl> bytes("1\nA^JB\n1\n\\S3^4;\n1\n\\S10^;\n1\n^a^ \n");
    for (const char* e : {"A\nB", "\\S3^4;", "\\S10^;", "^a^"})
    {
        bytes.filer.nextGroupCode();
        EXPECT_EQ(bytes.filer.readAnsiString(), e);
    }
    const std::uint64_t handles[] = {0x1A2B, 0, 0, 0, 1};
    for (std::uint64_t h : handles)
    {
        f.filer.nextGroupCode();
        EXPECT_EQ(f.filer.readHandle(), h);
    }
}

TEST_F(DxfFilerTest, PointsTakeOnlyTheirOwnGroups)
{
    // 10/20 without 30: z stays 0 and the group after 20 is next.
    Over<WzDbAsciiDxfFilerImpl> f("10\n1.5\n20\n-2\n40\n7\n11\n1\n21\n2\n31\n3\n41\n4\n42\n0.5\n13\n1\n23\n2\n33\n3\n"
                                  "14\n9\n24\n8\n34\n7\n0\nEND\n");
    EXPECT_EQ(f.filer.nextGroupCode(), 10);
    const WzGePoint3d p = f.filer.readPoint3d();
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(f.filer.nextGroupCode(), 40);
    EXPECT_EQ(f.filer.readDouble(), 7.0);
    EXPECT_EQ(f.filer.nextGroupCode(), 11);
    const WzGePoint3d q = f.filer.readPoint3d();
    EXPECT_EQ(q.z, 3.0);
    // A scale whose y and z groups are missing keeps 1 for them.
    EXPECT_EQ(f.filer.nextGroupCode(), 41);
    const WzGeScale3d s = f.filer.readScale3d();
    EXPECT_EQ(s.sx, 4.0);
    EXPECT_EQ(s.sy, 1.0);
    EXPECT_EQ(s.sz, 1.0);
    EXPECT_EQ(f.filer.nextGroupCode(), 42);
    // A 2D point drops its z group; a 2D vector leaves it.
    EXPECT_EQ(f.filer.nextGroupCode(), 13);
    const WzGePoint2d p2 = f.filer.readPoint2d();
    EXPECT_EQ(p2.y, 2.0);
    EXPECT_EQ(f.filer.nextGroupCode(), 14);
    const WzGeVector2d v2 = f.filer.readVector2d();
    EXPECT_EQ(v2.y, 8.0);
    EXPECT_EQ(f.filer.nextGroupCode(), 34);
    EXPECT_EQ(f.filer.nextGroupCode(), 0);
}

TEST_F(DxfFilerTest, NumbersThatDoNotParseNameTheirLine)
{
    struct Case
    {
        const char* line;
        double value;  // NaN: refused
    };
    const double bad = std::nan("");
    const Case cases[] = {{"  -12abc", -12}, {"+7", 7},  {"1e-400", 0.0}, {".5", 0.5}, {"", bad},
                          {"abc", bad},      {"+-1", bad}, {"1e400", bad}, {"nan", bad}, {"inf", bad}};
    for (const Case& c : cases)
    {
        Over<WzDbAsciiDxfFilerImpl> f(std::string("1\nx\n40\n") + c.line + "\n");
        f.filer.nextGroupCode();
        f.filer.nextGroupCode();
        if (!std::isnan(c.value))
        {
            EXPECT_EQ(f.filer.readDouble(), c.value) << c.line;
            continue;
        }
        const WzError e = caught([&] { f.filer.readDouble(); });
        EXPECT_EQ(e.code(), eBadDxfFile) << c.line;
        EXPECT_EQ(dxfErrorPlace(e), 4) << c.line;
    }
    // Integers: the C library's reading, cut to the width.
    Over<WzDbAsciiDxfFilerImpl> g("70\n 70000\n70\n-1\n90\n99999999999999999999\n70\nx\n");
    g.filer.nextGroupCode();
    EXPECT_EQ(g.filer.readInt16(), std::int16_t(70000 - 65536));
    g.filer.nextGroupCode();
    EXPECT_EQ(g.filer.readUInt16(), 0xFFFF);
    g.filer.nextGroupCode();
    EXPECT_EQ(g.filer.readInt64(), std::numeric_limits<std::int64_t>::max());
    g.filer.nextGroupCode();
    EXPECT_EQ(dxfErrorPlace(caught([&] { g.filer.readInt16(); })), 8);

    // In recover mode the value reads 0 and is reported.
    WzDbAuditInfo audit;
    Over<WzDbAsciiDxfFilerImpl> r("70\nx\n");
    r.controller.setAuditInfo(&audit);
    r.filer.nextGroupCode();
    EXPECT_EQ(r.filer.readInt16(), 0);
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 1);
}

TEST_F(DxfFilerTest, AnglesAreDegreesInTheFile)
{
    Over<WzDbAsciiDxfFilerImpl> f("50\n180\n50\n-90\n40\n180\n");
    f.filer.nextGroupCode();
    EXPECT_DOUBLE_EQ(f.filer.readDouble(), kPi);  // an angle code read as a double
    f.filer.nextGroupCode();
    EXPECT_DOUBLE_EQ(f.filer.readAngle(), -kPi / 2);
    f.filer.nextGroupCode();
    EXPECT_EQ(f.filer.readDouble(), 180.0);
    // Old files bring angles into 0 to 360 degrees.
    Over<WzDbAsciiDxfFilerImpl> old("50\n-90\n", 16);
    old.filer.nextGroupCode();
    EXPECT_DOUBLE_EQ(old.filer.readAngle(), 1.5 * kPi);
}

TEST_F(DxfFilerTest, PeeksLeaveTheGroupUnlessTheyMatch)
{
    Over<WzDbAsciiDxfFilerImpl> f("100\nAcDbEntity\n101\nEmbedded Object\n1001\nAPP\n0\nLINE\n");
    EXPECT_TRUE(f.filer.atEndOfSubclass());
    EXPECT_FALSE(f.filer.atSubclassData(WzString(u"AcDbLine")));
    EXPECT_TRUE(f.filer.atSubclassData(WzString(u"AcDbEntity")));
    EXPECT_TRUE(f.filer.atEmbeddedObjectStart());
    EXPECT_TRUE(f.filer.atExtendedData());
    EXPECT_FALSE(f.filer.atEndOfObject());
    EXPECT_EQ(f.filer.nextGroupCode(), 1001);
    // tell and seek return to a saved place (nothing pending) with its line.
    const std::int64_t place = f.filer.tell();
    const int line = f.filer.lineNumber();
    EXPECT_TRUE(f.filer.atEndOfObject());
    EXPECT_EQ(f.filer.nextGroupCode(), 0);
    EXPECT_TRUE(f.filer.atEndOfFile());
    f.filer.seek(place, 0);
    f.filer.setLineNumber(line);
    EXPECT_EQ(f.filer.nextGroupCode(), 0);
    EXPECT_EQ(f.filer.lineNumber(), 8);
}

TEST_F(DxfFilerTest, TextReadsInTheDrawingsCodePage)
{
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1251;
    // Below version 26 the drawing's code page; \U+ escapes are decoded.
    Over<WzDbAsciiDxfFilerImpl> old("1\n\xC0\xE1 \\U+0416\n", 23, m_pDb.get());
    old.filer.nextGroupCode();
    EXPECT_EQ(old.filer.readStringValue(), WzString(u"\u0410\u0431 \u0416"));
    // From 26 on UTF-8, escapes left to the text.
    Over<WzDbAsciiDxfFilerImpl> utf8("1\n\xC2\xB0 \\U+0416\n", 27, m_pDb.get());
    utf8.filer.nextGroupCode();
    EXPECT_EQ(utf8.filer.readStringValue(), WzString(u"\u00B0 \\U+0416"));
}

// Texts are looked at many bytes at a time: a caret escape, a two-byte UTF-8
// character or a backslash at every place of a 40-byte text, and 7-bit texts
// of every length up to 40, read as a byte-by-byte reading gives.
TEST_F(DxfFilerTest, TextsWithAnEscapeAtEveryPlaceRead)
{
    struct Escape
    {
        const char* bytes;
        const char16_t* wide;
    };
    const Escape escapes[] = {{"^ ", u"^"}, {"^J", u"\n"}, {"\xC3\xA9", u"\u00E9"}, {"\\", u"\\"}};
    std::string file;
    std::vector<std::u16string> expected;
    for (const Escape& sp : escapes)
        for (std::size_t k = 0; k <= 40; ++k)
        {
            file += "1\n" + std::string(k, 'a') + sp.bytes + std::string(40 - k, 'b') + "\n";
            expected.push_back(std::u16string(k, u'a') + sp.wide + std::u16string(40 - k, u'b'));
        }
    for (std::size_t n = 0; n <= 40; ++n)
    {
        std::string line;
        std::u16string wide;
        for (std::size_t i = 0; i < n; ++i)
        {
            line += char(' ' + (i * 7 + n) % 95);
            if (line.back() == '^' || line.back() == '\\') line.back() = '~';
            wide += char16_t(static_cast<unsigned char>(line.back()));
        }
        file += "1\n" + line + "\n";
        expected.push_back(wide);
    }
    Over<WzDbAsciiDxfFilerImpl> f(file, 27, m_pDb.get());
    for (const std::u16string& e : expected)
    {
        ASSERT_EQ(f.filer.nextGroupCode(), 1);
        const WzString value = f.filer.readStringValue();
        EXPECT_EQ(std::u16string(value.chars(), std::size_t(value.getLength())), e);
    }
}

// --- binary reading --------------------------------------------------------------------

std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

std::string leDouble(double v)
{
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}

// Handle texts read alike through both filers: leading blanks and tabs,
// at most 16 significant digits, anything else is no handle.
TEST_F(DxfFilerTest, HandleTextsReadAlikeInBothForms)
{
    struct Case
    {
        const char* text;
        std::uint64_t handle;
    };
    const Case cases[] = {{"1F", 0x1F},
                          {" \t a0", 0xA0},
                          {"0000000000000000001", 1},
                          {"FFFFFFFFFFFFFFFF", ~std::uint64_t(0)},
                          {"10000000000000000", 0},
                          {"1G", 0},
                          {"1 ", 0},
                          {"", 0},
                          {"\xC3\xA9", 0},
                          {"-1", 0}};
    for (const Case& c : cases)
    {
        Over<WzDbAsciiDxfFilerImpl> a(std::string("330\n") + c.text + "\n", 23);
        EXPECT_EQ(a.filer.nextGroupCode(), 330);
        EXPECT_EQ(a.filer.readHandle(), c.handle) << c.text;
        Over<WzDbBinaryDxfFilerImpl> b(le16(330) + c.text + '\0' + le16(5) + c.text + '\0', 23);
        EXPECT_EQ(b.filer.nextGroupCode(), 330);
        EXPECT_EQ(b.filer.readHandle(), c.handle) << c.text;
        WzResBufPtr pGroup = b.filer.readResBuf();
        EXPECT_EQ(pGroup->typeCode(), 5);
        EXPECT_EQ(pGroup->handleValue(), c.handle) << c.text;
    }
}

// A value may be as long as the bound, never longer: an ASCII value line or a
// binary string one byte past it fails naming its line or offset, whatever
// block ends the line crosses, and a line at the bound reads whole, the next
// group after it.
TEST_F(DxfFilerTest, ValuesLongerThanTheBoundAreRefused)
{
    constexpr std::size_t kMax = WzDbCommonDxfFilerImpl::kMaxValueBytes;
    Over<WzDbAsciiDxfFilerImpl> at("  0\r\nX\r\n310\r\n" + std::string(kMax, 'a') + "\r\n70\r\n5\r\n");
    EXPECT_EQ(at.filer.nextGroupCode(), 0);
    ASSERT_EQ(at.filer.nextGroupCode(), 310);
    const WzArray<std::uint8_t> chunk = at.filer.readBinaryChunk();
    ASSERT_EQ(chunk.length(), kMax / 2);
    EXPECT_EQ(chunk[0], 0xAA);
    EXPECT_EQ(chunk[std::uint32_t(kMax / 2 - 1)], 0xAA);
    EXPECT_EQ(at.filer.nextGroupCode(), 70);
    EXPECT_EQ(at.filer.readInt16(), 5);
    for (const std::string end : {"\n", "\r\n"})
    {
        Over<WzDbAsciiDxfFilerImpl> past("  0" + end + "X" + end + "1" + end + std::string(kMax + 1, 'a') + end);
        EXPECT_EQ(past.filer.nextGroupCode(), 0);
        const WzError e = caught([&] { past.filer.nextGroupCode(); });
        EXPECT_EQ(e.code(), eStringTooLong) << end.size();
        EXPECT_EQ(dxfErrorPlace(e), 4) << end.size();
    }

    const std::string head = le16(70) + le16(3) + le16(1);
    Over<WzDbBinaryDxfFilerImpl> binaryAt(head + std::string(kMax, 'b') + '\0' + le16(70) + le16(9), 23);
    EXPECT_EQ(binaryAt.filer.nextGroupCode(), 70);
    EXPECT_EQ(binaryAt.filer.nextGroupCode(), 1);
    EXPECT_EQ(binaryAt.filer.nextGroupCode(), 70);
    EXPECT_EQ(binaryAt.filer.readInt16(), 9);
    Over<WzDbBinaryDxfFilerImpl> binaryPast(head + std::string(kMax + 1, 'b') + '\0', 23);
    EXPECT_EQ(binaryPast.filer.nextGroupCode(), 70);
    const WzError e = caught([&] { binaryPast.filer.nextGroupCode(); });
    EXPECT_EQ(e.code(), eStringTooLong);
    EXPECT_EQ(dxfErrorPlace(e), 4);
    // No zero at all: the bound, not the end of the file, stops the read.
    Over<WzDbBinaryDxfFilerImpl> endless(head + std::string(kMax + 100, 'b'), 23);
    EXPECT_EQ(endless.filer.nextGroupCode(), 70);
    EXPECT_EQ(thrownCode([&] { endless.filer.nextGroupCode(); }), eStringTooLong);
}

// A binary group given back is handed out again as it was (code and value,
// text and whole points too); meanwhile tell() names its start, the end of
// the file is not reached, and a seek (to that start or elsewhere) reads anew.
// Subclass markers match on the whole text as the value reads give it: plain
// markers byte for byte, escaped and 8-bit ones through the text conversion;
// a marker that does not match, or a group of another code, stays unread.
TEST_F(DxfFilerTest, SubclassMarkersMatchTheirWholeText)
{
    struct Case
    {
        int code;
        std::string text;  // as the file holds it
        std::u16string name;
        bool ascii;   // the answer of the ASCII filer
        bool binary;  // and of the binary one (no caret escapes there)
    };
    const Case cases[] = {
        {100, "AcDbLine", u"AcDbLine", true, true},
        {100, "AcDbLine", u"AcDbLinf", false, false},
        {100, "AcDbLine", u"AcDbLin", false, false},
        {100, "AcDbLin", u"AcDbLine", false, false},
        {100, "AcDbLine", u"acdbline", false, false},
        {100, "", u"", true, true},
        {100, "", u"A", false, false},
        {100, "Ac^ Db", u"Ac^Db", true, false},
        {100, "Ac^ Db", u"Ac^ Db", false, true},
        {100, "Ac\\U+0410", u"Ac\u0410", true, true},
        {100, "Ac\xC0", u"Ac\u00C0", true, true},
        {100, "Ac\xC0", u"Ac\u0410", false, false},
        {100, "\xC0", u"\u00C0", true, true},
        {100, "A longer marker than sixteen bytes", u"A longer marker than sixteen bytes", true, true},
        {100, "A longer marker than sixteen bytes", u"A longer marker than sixteen bytez", false, false},
        {1, "AcDbLine", u"AcDbLine", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const WzString name(c.name.c_str(), int(c.name.size()));
        // Code page 1252 (version 21): 0xC0 is A with a grave accent.
        m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
        Over<WzDbAsciiDxfFilerImpl> a(std::to_string(c.code) + "\n" + c.text + "\n 70\n1\n", 21, m_pDb.get());
        EXPECT_EQ(a.filer.atSubclassData(name), c.ascii);
        // What was not matched is read next.
        EXPECT_EQ(a.filer.nextGroupCode(), c.ascii ? 70 : c.code);
        Over<WzDbBinaryDxfFilerImpl> b(le16(c.code) + c.text + '\0' + le16(70) + le16(1), 21, m_pDb.get());
        EXPECT_EQ(b.filer.atSubclassData(name), c.binary);
        EXPECT_EQ(b.filer.nextGroupCode(), c.binary ? 70 : c.code);
    }
    Over<WzDbAsciiDxfFilerImpl> empty("");
    EXPECT_FALSE(empty.filer.atSubclassData(WzString(u"AcDbLine")));
}

TEST_F(DxfFilerTest, BinaryGroupsGivenBackAreHandedOutAgain)
{
    const std::string bytes = le16(70) + le16(5) + le16(1) + "abc" + '\0' + le16(10) + leDouble(1.5) + le16(20) +
                              leDouble(-2.0) + le16(30) + leDouble(0.25) + le16(40) + leDouble(7.0);
    Over<WzDbBinaryDxfFilerImpl> f(bytes, 23);
    ASSERT_EQ(f.filer.nextGroupCode(), 70);
    f.filer.pushBackGroup();
    EXPECT_EQ(f.filer.tell(), 0);
    ASSERT_EQ(f.filer.nextGroupCode(), 70);
    EXPECT_EQ(f.filer.readInt16(), 5);
    EXPECT_EQ(f.filer.tell(), 4);
    ASSERT_EQ(f.filer.nextGroupCode(), 1);
    f.filer.pushBackGroup();
    f.filer.pushBackGroup();
    EXPECT_EQ(f.filer.tell(), 4);
    ASSERT_EQ(f.filer.nextGroupCode(), 1);
    EXPECT_EQ(text(f.filer.readStringValue()), "abc");
    ASSERT_EQ(f.filer.nextGroupCode(), 10);
    f.filer.pushBackGroup();
    EXPECT_EQ(f.filer.tell(), 10);
    ASSERT_EQ(f.filer.nextGroupCode(), 10);
    const WzGePoint3d p = f.filer.readPoint3d();
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2.0);
    EXPECT_EQ(p.z, 0.25);
    ASSERT_EQ(f.filer.nextGroupCode(), 40);
    f.filer.pushBackGroup();
    EXPECT_FALSE(f.filer.atEndOfFile());
    const std::int64_t last = f.filer.tell();
    EXPECT_EQ(last, std::int64_t(bytes.size()) - 10);
    f.filer.seek(last, 0);
    ASSERT_EQ(f.filer.nextGroupCode(), 40);
    EXPECT_EQ(f.filer.readDouble(), 7.0);
    EXPECT_TRUE(f.filer.atEndOfFile());
    // Given back, then a seek elsewhere: the group there is read.
    f.filer.pushBackGroup();
    f.filer.seek(0, 0);
    ASSERT_EQ(f.filer.nextGroupCode(), 70);
    EXPECT_EQ(f.filer.readInt16(), 5);
}

// The end-of-subclass peek, by code, in both forms: it ends at 0, 100, 101
// and 1001 only, leaves the group for the next read whether it was read
// ahead before or not, passes over comments, and holds at the end of input.
TEST_F(DxfFilerTest, EndOfSubclassPeekByCode)
{
    struct Case
    {
        int code;
        bool end;
    };
    const Case cases[] = {{0, true},  {100, true}, {101, true},  {1001, true}, {1000, false},
                          {40, false}, {102, false}, {1002, false}, {5, false},   {330, false}, {70, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        const int kind = dxfValueTypeOfGroupCode(c.code);
        const bool isText = kind == 1 || kind == 2 || kind == 11 || kind == 12 || (kind >= 13 && kind <= 17);
        Over<WzDbAsciiDxfFilerImpl> a("999\nnote\n" + std::to_string(c.code) + "\n" + (isText ? "1A" : "7") + "\n");
        std::string value = isText ? std::string("1A") + '\0' : kind == 5 ? le16(7) : kind == 6 ? le16(7) + le16(0) : "";
        if (kind == 7) value = leDouble(7.0);
        Over<WzDbBinaryDxfFilerImpl> b(le16(c.code) + value, 23);
        for (WzDbCommonDxfFilerImpl* f : {static_cast<WzDbCommonDxfFilerImpl*>(&a.filer),
                                          static_cast<WzDbCommonDxfFilerImpl*>(&b.filer)})
        {
            EXPECT_EQ(f->atEndOfSubclass(), c.end);
            EXPECT_EQ(f->atEndOfSubclass(), c.end);  // the group read ahead
            EXPECT_EQ(f->nextGroupCode(), c.code);
            EXPECT_TRUE(f->atEndOfSubclass());  // nothing left
            EXPECT_TRUE(f->atEndOfFile());
        }
    }
}

TEST_F(DxfFilerTest, BinaryCodesOfOneAndTwoBytes)
{
    // One-byte codes: 255 F2 03 is 1010; a point whose z is missing steps
    // back over an escaped code of three bytes.
    const std::string oneByte = std::string("\xFF\xF2\x03", 3) + leDouble(1.0) + std::string("\xFF\xFC\x03", 3) +
                                leDouble(2.0) + std::string("\xFF\xE8\x03", 3) + "APP" + '\0' + '\x46' +
                                std::string("\x05\x00", 2);
    Over<WzDbBinaryDxfFilerImpl> f(oneByte, 23);
    f.filer.setCodeWidth(1);
    EXPECT_EQ(f.filer.nextGroupCode(), 1010);
    const WzGePoint3d p = f.filer.readPoint3d();
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(f.filer.nextGroupCode(), 1000);
    EXPECT_EQ(text(f.filer.readStringValue()), "APP");
    EXPECT_EQ(f.filer.nextGroupCode(), 70);
    // Wrong kinds: 68 for values, 67 for points and chunks.
    EXPECT_EQ(thrownCode([&] { f.filer.readStringValue(); }), eInvalidResBuf);
    f.filer.pushBackGroup();
    EXPECT_EQ(f.filer.nextGroupCode(), 70);
    EXPECT_EQ(f.filer.readInt16(), 5);
    EXPECT_TRUE(f.filer.atEndOfFile());

    const std::string twoByte = le16(40) + leDouble(3.5) + le16(1) + "abc" + '\0' + le16(330) + "1F" + '\0' +
                                le16(310) + '\x02' + "\xAB\xCD" + le16(80) + "xx";
    Over<WzDbBinaryDxfFilerImpl> g(twoByte, 23);
    EXPECT_EQ(g.filer.nextGroupCode(), 40);
    EXPECT_EQ(g.filer.readDouble(), 3.5);
    EXPECT_EQ(thrownCode([&] { g.filer.readInt16(); }), eInvalidResBuf);
    EXPECT_EQ(thrownCode([&] { g.filer.readPoint3d(); }), eInvalidGroupCode);
    EXPECT_EQ(g.filer.nextGroupCode(), 1);
    EXPECT_EQ(text(g.filer.readStringValue()), "abc");
    EXPECT_EQ(g.filer.nextGroupCode(), 330);
    EXPECT_EQ(g.filer.readHandle(), 0x1Fu);
    EXPECT_EQ(g.filer.nextGroupCode(), 310);
    const WzArray<std::uint8_t> chunk = g.filer.readBinaryChunk();
    ASSERT_EQ(chunk.length(), 2u);
    EXPECT_EQ(chunk[1], 0xCD);
    // Code 80 has no value kind: refused at its offset.
    const std::int64_t offset = std::int64_t(twoByte.size()) - 4;
    const WzError e = caught([&] { g.filer.nextGroupCode(); });
    EXPECT_EQ(e.code(), eInvalidGroupCode);
    EXPECT_EQ(dxfErrorPlace(e), offset);
    // A value cut short.
    Over<WzDbBinaryDxfFilerImpl> cut(le16(40) + "abc", 23);
    EXPECT_EQ(thrownCode([&] { cut.filer.nextGroupCode(); }), eUnexpectedEndOfFile);
}

// --- writing ---------------------------------------------------------------------------

template <class F, class Fn>
std::string written(int version, Fn&& fn, int precision = -1)
{
    Over<F> w("", version);
    if (precision >= 0) w.filer.setPrecision(precision);
    fn(w.filer);
    return contentsOf(w.controller.stream());
}

// Places saved before groups and sought again, backwards and forwards,
// inside the block read last and across block ends (files of three 64 KiB
// blocks and more, ASCII with either line end and binary): each gives its
// own group again, with the line it is on.
TEST_F(DxfFilerTest, SoughtPlacesGiveTheirGroupsAgain)
{
    const int kGroups = 30000;
    // Group k: code 1 with text "t<k>" padded to a length that varies, or
    // code 40 with the value k / 4.
    auto textOf = [](int k) { return "t" + std::to_string(k) + std::string(std::size_t(k % 13), 'x'); };
    for (const char* end : {"\r\n", "\n", "binary"})
    {
        SCOPED_TRACE(end);
        const bool binary = std::string(end) == "binary";
        std::string bytes;
        for (int k = 0; k < kGroups; ++k)
        {
            if (binary)
                bytes += k % 2 ? le16(40) + leDouble(k / 4.0) : le16(1) + textOf(k) + '\0';
            else
                bytes += (k % 2 ? "40" + std::string(end) + std::to_string(k / 4.0) : "  1" + std::string(end) + textOf(k)) +
                         end;
        }
        ASSERT_GT(bytes.size(), 3u * 64 * 1024);
        Over<WzDbAsciiDxfFilerImpl> a(binary ? std::string() : bytes);
        Over<WzDbBinaryDxfFilerImpl> b(binary ? bytes : std::string());
        WzDbCommonDxfFilerImpl& f = binary ? static_cast<WzDbCommonDxfFilerImpl&>(b.filer) : a.filer;
        std::vector<std::int64_t> places;
        std::vector<int> lines;
        for (int k = 0; k < kGroups; ++k)
        {
            places.push_back(f.tell());
            lines.push_back(f.lineNumber());
            f.nextGroupCode();
        }
        EXPECT_TRUE(f.atEndOfFile());
        // Steps back by a few groups (same block), by thousands (earlier
        // blocks), forward, to the first and the last group.
        const int order[] = {kGroups - 1, kGroups - 3, kGroups - 2, 100, 99, 5000, 4000, 17, 0, kGroups / 2, kGroups / 2 + 1, kGroups - 1};
        for (const int k : order)
        {
            SCOPED_TRACE(k);
            f.seek(places[std::size_t(k)], 0);
            f.setLineNumber(lines[std::size_t(k)]);
            for (int j = k; j < std::min(k + 3, kGroups); ++j)
            {
                if (j % 2)
                {
                    ASSERT_EQ(f.nextGroupCode(), 40);
                    EXPECT_EQ(f.readDouble(), j / 4.0);
                }
                else
                {
                    ASSERT_EQ(f.nextGroupCode(), 1);
                    EXPECT_EQ(text(f.readStringValue()), textOf(j));
                }
                if (!binary)
                {
                    EXPECT_EQ(f.lineNumber(), 2 * j + 2);
                }
            }
        }
    }
}

// The result buffer of a group is used again for the next group only when
// its reader let it go; one that is still held keeps its value.
TEST_F(DxfFilerTest, ResultBuffersStayWhileTheyAreHeld)
{
    Over<WzDbAsciiDxfFilerImpl> f("1\nfirst\n70\n7\n310\nABCD\n1\nlast\n");
    const WzResBufPtr held = f.filer.readResBuf();
    WzResBufPtr second = f.filer.readResBuf();
    EXPECT_NE(held.get(), second.get());
    EXPECT_EQ(text(held->stringValue()), "first");
    EXPECT_EQ(second->typeCode(), 70);
    EXPECT_EQ(second->int16Value(), 7);
    WzResBuf* pSecond = second.get();
    // A chain linked after a buffer its reader lets go is cut off.
    second->setNextBuffer(WzResBuf::newBuffer(1).get());
    second = WzResBufPtr();
    const WzResBufPtr chunk = f.filer.readResBuf();
    EXPECT_EQ(chunk.get(), pSecond);
    EXPECT_EQ(chunk->typeCode(), 310);
    ASSERT_EQ(chunk->binaryChunkValue().length(), 2u);
    EXPECT_EQ(chunk->binaryChunkValue()[0], 0xAB);
    EXPECT_FALSE(chunk->next());
    const WzResBufPtr last = f.filer.readResBuf();
    EXPECT_EQ(text(last->stringValue()), "last");
    EXPECT_EQ(text(held->stringValue()), "first");
    EXPECT_EQ(chunk->typeCode(), 310);
}

TEST_F(DxfFilerTest, AsciiWriteFormats)
{
    struct Case
    {
        double value;
        int precision;
        const char* line;
    };
    const Case doubles[] = {{0.00001, 4, "0.0"},
                            {-0.0, -1, "0.0"},
                            {1e300, -1, "1.000000000000000E+300"},
                            {-1e16, -1, "-1.000000000000000E+16"},
                            {2.0, -1, "2.0"},
                            {0.1, -1, "0.1"},
                            {123456789012.345678, -1, "123456789012.3457"},
                            {2.5, 0, "2"},
                            {-1.23456, 3, "-1.235"},
                            {std::numeric_limits<double>::infinity(), -1, "1.797693134862316E+308"}};
    for (const Case& c : doubles)
    {
        const std::string out = written<WzDbAsciiDxfFilerImpl>(23, [&](auto& f) { f.writeDouble(40, c.value, c.precision); });
        EXPECT_EQ(out, std::string(" 40\r\n") + c.line + "\r\n") << c.value;
    }
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23, [](auto& f) { f.writeAngle(50, kPi); }), " 50\r\n180.0\r\n");
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23, [](auto& f) { f.writeInt16(70, -5); }), " 70\r\n    -5\r\n");
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23, [](auto& f) { f.writeInt32(90, 7); }), " 90\r\n        7\r\n");
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23, [](auto& f) { f.writeUInt8(280, 200); }), "280\r\n   200\r\n");
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23, [](auto& f) { f.writeHandle(5, 0x2A); }), "  5\r\n2A\r\n");
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23, [](auto& f) { f.writeString(1, WzString(u"a\nb^")); }),
              "  1\r\na^Jb^ \r\n");
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23, [](auto& f) { f.writeBinaryChunk(310, nullptr, 0); }),
              "310\r\n\r\n");
    EXPECT_EQ(written<WzDbAsciiDxfFilerImpl>(23,
                                             [](auto& f) { f.writeVector3d(210, WzGeVector3d(0.0, 1e-5, 1.0 / 3)); }),
              "210\r\n0.0\r\n220\r\n1.000000000000000e-5\r\n230\r\n0.3333333333333333\r\n");
    // 300 bytes: lines of 127, 127 and 46 bytes.
    std::vector<std::uint8_t> bytes(300, 0xA5);
    const std::string chunks =
        written<WzDbAsciiDxfFilerImpl>(23, [&](auto& f) { f.writeBinaryChunk(310, bytes.data(), 300); });
    EXPECT_EQ(chunks.size(), 3 * 5 + (127 + 127 + 46) * 2 + 3 * 2u);
}

TEST_F(DxfFilerTest, BinaryWriteFormats)
{
    std::vector<std::uint8_t> bytes(300, 7);
    const std::string chunks =
        written<WzDbBinaryDxfFilerImpl>(23, [&](auto& f) { f.writeBinaryChunk(310, bytes.data(), 300); });
    EXPECT_EQ(chunks.size(), 3 * (2 + 1) + 300u);
    EXPECT_EQ(written<WzDbBinaryDxfFilerImpl>(23, [](auto& f) { f.writeBinaryChunk(310, nullptr, 0); }), "");
    // Version 18 and older: one-byte codes, 255 escaping codes of 1000 and up.
    EXPECT_EQ(written<WzDbBinaryDxfFilerImpl>(18, [](auto& f) { f.writeInt16(1070, 1); }),
              std::string("\xFF\x2E\x04\x01\x00", 5));
    EXPECT_EQ(written<WzDbBinaryDxfFilerImpl>(18, [](auto& f) { f.writeInt16(70, 1); }),
              std::string("\x46\x01\x00", 3));
    Over<WzDbBinaryDxfFilerImpl> w("", 18);
    EXPECT_EQ(thrownCode([&] { w.filer.writeString(300, WzString(u"x")); }), eInvalidInput);
    EXPECT_EQ(w.controller.stream()->size(), 0u);
}

// One 1 group of 8-bit text as a filer of the version writes it, and the
// text its reader gives.
template <class F>
std::string eightBitGroup(const WzAnsiString& text, int version, WzDbDatabase* pDb, WzString& read)
{
    Over<F> w("", version, pDb);
    w.filer.writeEightBitString(1, text);
    const std::string out = contentsOf(w.controller.stream());
    Over<F> r(out, version, pDb);
    if (r.filer.nextGroupCode() == 1) read = r.filer.readStringValue();
    return out;
}

// Text already in the 8-bit form of an older file goes out byte for byte
// (ASCII DXF with its carets, a trail byte that looks like one too), and
// the reader of the drawing's page gives the text those bytes spell there;
// from 2007 on the text is converted to UTF-8 like any other.
TEST_F(DxfFilerTest, EightBitTextGoesOutAsItsBytesBefore2007)
{
    if (!WzCharMapper::isCodePageAvailable(kCodePageAnsi936)) GTEST_SKIP() << "no GB code page on this machine";
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
    // Two GB characters, the second with the trail byte 0x5E, a tab and a caret.
    const std::string bytes = "\xb7\xbf\xb0\x5e\t^";
    const WzAnsiString gb(bytes.data(), int(bytes.size()), kCodePageAnsi936);
    const WzString meant(gb);
    ASSERT_EQ(meant.getLength(), 4);
    EXPECT_EQ(meant.chars()[0], u'\u623f');
    std::string utf8;
    WzCharMapper::wideToUtf8(meant.chars(), 2, utf8);
    struct Case
    {
        const char* name;
        int version;
        bool binary;
        std::string expected;
    } cases[] = {
        {"ASCII 2000", 23, false, "  1\r\n\xb7\xbf\xb0^ ^I^ \r\n"},
        {"ASCII 2004", 25, false, "  1\r\n\xb7\xbf\xb0^ ^I^ \r\n"},
        {"binary 2000", 23, true, std::string("\x01\x00", 2) + bytes + std::string(1, '\0')},
        {"ASCII 2007", 27, false, "  1\r\n" + utf8 + "^I^ \r\n"},
        {"binary 2007", 27, true, std::string("\x01\x00", 2) + utf8 + "\t^" + std::string(1, '\0')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WzString read;
        const std::string out = c.binary ? eightBitGroup<WzDbBinaryDxfFilerImpl>(gb, c.version, m_pDb.get(), read)
                                         : eightBitGroup<WzDbAsciiDxfFilerImpl>(gb, c.version, m_pDb.get(), read);
        EXPECT_EQ(read, c.version < 27 ? WzString(bytes.c_str(), kCodePageAnsi1252) : meant);
        EXPECT_EQ(out, c.expected);
    }
    // A filer without a file of its own takes the text the bytes spell.
    WzDxfGroupFiler group;
    group.setDatabase(m_pDb.get());
    group.setFileVersion(23);
    group.writeEightBitString(1, gb);
    ASSERT_EQ(group.groups().length(), 1u);
    EXPECT_EQ(group.groups()[0]->stringValue(), meant);
}

TEST_F(DxfFilerTest, GroupsRoundTripThroughBothFilers)
{
    // Groups of every kind, written from an in-memory list, read back.
    WzStaticRxObject<WzDxfGroupFiler> source;
    source.writeString(1, WzString(u"text ^ with\tcontrol"));
    source.writeBool(290, true);
    source.writeInt8(280, -3);
    source.writeInt16(70, -30000);
    source.writeInt32(90, -2000000000);
    source.writeInt64(160, -5000000000LL);
    source.writeDouble(40, -1.0 / 3);
    source.writeDouble(50, 1.25);
    source.writePoint3d(10, WzGePoint3d(0.1, -2e-7, 12345.678));
    const std::uint8_t raw[] = {0, 1, 0xFE, 0xFF};
    source.writeBinaryChunk(310, raw, 4);
    source.writeString(1005, WzString(u"1A"));
    for (int form = 0; form < 2; ++form)
    {
        Over<WzDbAsciiDxfFilerImpl> ascii("", 23);
        Over<WzDbBinaryDxfFilerImpl> binary("", 23);
        WzDbCommonDxfFilerImpl& out = form == 0 ? static_cast<WzDbCommonDxfFilerImpl&>(ascii.filer) : binary.filer;
        source.rewind();
        while (!source.atEndOfFile()) out.copyGroup(&source);
        WzStreamBuf* s = out.controller()->stream();
        s->rewind();
        out.seek(0, 0);
        for (std::uint32_t i = 0; i < source.groups().length(); ++i)
        {
            const WzResBuf& expected = *source.groups()[i];
            const WzResBufPtr got = out.readResBuf();
            ASSERT_EQ(got->typeCode(), expected.typeCode()) << form;
            switch (dxfValueTypeOfGroupCode(expected.typeCode()))
            {
            case 7:
            case 8: EXPECT_DOUBLE_EQ(got->doubleValue(), expected.doubleValue()) << form; break;
            case 9:
            {
                double x, y, z, ex, ey, ez;
                got->point3dValue(x, y, z);
                expected.point3dValue(ex, ey, ez);
                EXPECT_DOUBLE_EQ(x, ex);
                EXPECT_DOUBLE_EQ(y, ey);
                EXPECT_DOUBLE_EQ(z, ez);
                break;
            }
            case 10: EXPECT_EQ(got->binaryChunkValue(), expected.binaryChunkValue()) << form; break;
            case 1:
            case 2:
            case 12: EXPECT_EQ(got->stringValue(), expected.stringValue()) << form; break;
            case 3: EXPECT_EQ(got->boolValue(), expected.boolValue()) << form; break;
            default: EXPECT_EQ(got->int64Value(), expected.int64Value()) << form; break;
            }
        }
        EXPECT_TRUE(out.atEndOfFile());
    }
}

// --- real files -----------------------------------------------------------------------

std::string fileBytes(const std::filesystem::path& path)
{
    return wztest::readTestFileString(path);
}

// Binary DXF starts with this sentinel (compared without case) and a 0x1A 0.
bool isBinaryDxf(const std::string& bytes)
{
    static const unsigned char kSentinel[] = {0x41, 0x75, 0x74, 0x6f, 0x43, 0x41, 0x44, 0x20, 0x42,
                                              0x69, 0x6e, 0x61, 0x72, 0x79, 0x20, 0x44, 0x58, 0x46};
    if (bytes.size() < 24) return false;
    for (std::size_t i = 0; i < sizeof(kSentinel); ++i)
        if (std::tolower(static_cast<unsigned char>(bytes[i])) != std::tolower(kSentinel[i])) return false;
    return true;
}

struct ReadResult
{
    int groups = 0;
    int version = 16;
    WzString codePage;
    std::vector<WzString> texts;  // values of groups 1 and 3 outside the header
};

// Every group read by its kind to the end of the file; the version follows
// $ACADVER as soon as it is read.
ReadResult readAll(const std::string& bytes, WzDbDatabase* pDb, bool inPlace = false)
{
    ReadResult r;
    const bool binary = isBinaryDxf(bytes);
    WzStaticRxObject<DxfController> controller;
    // A stream over one block of memory is read in place; the paged one is
    // copied a block at a time.
    std::vector<char> flat(bytes.begin(), bytes.end());
    controller.setStream(inPlace ? static_cast<WzStreamBuf*>(newFlatMemStream(flat.data(), flat.size()).get())
                                 : streamOf(bytes).get());
    controller.setVersion(16, 0);
    controller.setDatabase(pDb);
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> ascii;
    WzStaticRxObject<WzDbBinaryDxfFilerImpl> bin;
    WzDbCommonDxfFilerImpl& f = binary ? static_cast<WzDbCommonDxfFilerImpl&>(bin) : ascii;
    f.setController(&controller);
    if (binary)
    {
        bin.setCodeWidth(bytes[22] != 0 || bytes[23] != 0 ? 1 : 2);
        f.seek(22, 0);
    }
    WzString variable;
    while (!f.atEndOfFile())
    {
        const WzResBufPtr p = f.readResBuf();
        ++r.groups;
        if ((p->typeCode() == 1 || p->typeCode() == 3) && variable.isEmpty()) r.texts.push_back(p->stringValue());
        if (p->typeCode() == 9) variable = p->stringValue();
        else if (variable == u"$ACADVER" && p->typeCode() == 1)
        {
            std::string v = text(p->stringValue());
            r.version = dwgVersionFromString(v.c_str());
            controller.setVersion(r.version, 0);
        }
        else if (variable == u"$DWGCODEPAGE" && p->typeCode() == 3)
        {
            r.codePage = p->stringValue();
            WzString name = r.codePage;
            name.makeLower();
            for (int id = kCodePageCount - 1; id > 0; --id)
                if (name == WzCharMapper::codePageName(WzCodePageId(id))) pDb->impl()->m_DWGCODEPAGE = id;
        }
        if (p->typeCode() != 9) variable = WzString();
        // What follows the end marker (a DOS end-of-file byte) is no group.
        if (p->typeCode() == 0 && p->stringValue() == u"EOF") break;
    }
    return r;
}

TEST_F(DxfFilerTest, EveryRealFileReadsToItsEnd)
{
    const std::filesystem::path root = std::filesystem::path(WZ_TESTDATA) / "drawings";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    {
        const std::string ext = entry.path().extension().string();
        if (ext != ".dxf" && ext != ".dxfb") continue;
        const std::string bytes = fileBytes(entry.path());
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
        if (entry.path().parent_path().filename() == "r1.4")
        {
            // A text listing, not DXF: its first line is no group code.
            const WzError e = caught([&] { readAll(bytes, pDb.get()); });
            EXPECT_EQ(e.code(), eInvalidGroupCode);
            EXPECT_EQ(dxfErrorPlace(e), 1);
            continue;
        }
        ++files;
        try
        {
            const ReadResult r = readAll(bytes, pDb.get());
            EXPECT_GT(r.groups, 10) << entry.path();
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << entry.path() << ": " << text(e.description());
        }
    }
    EXPECT_GE(files, 60);
}

// A file read in place from its stream's memory reads exactly as one copied
// from the stream a block at a time.
TEST_F(DxfFilerTest, FilesReadInPlaceReadAsCopiedOnes)
{
    const std::filesystem::path root = std::filesystem::path(WZ_TESTDATA) / "drawings";
    for (const char* name : {"example_2000.dxf", "example_2000.dxfb", "example_2018.dxf", "2000/TS1.dxf"})
    {
        SCOPED_TRACE(name);
        const std::string bytes = fileBytes(root / name);
        ASSERT_GT(bytes.size(), 64u * 1024);
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
        const ReadResult copied = readAll(bytes, pDb.get());
        pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1252;
        const ReadResult inPlace = readAll(bytes, pDb.get(), true);
        EXPECT_EQ(inPlace.groups, copied.groups);
        EXPECT_EQ(inPlace.version, copied.version);
        EXPECT_EQ(inPlace.texts, copied.texts);
    }
}

// In place, the last line of a file ends at the file's end with or without
// a line end, its places are found again by seeking, and a stream that moved
// on before the filer read keeps that place.
TEST_F(DxfFilerTest, InPlaceReadsEndAtTheFilesEndAndSeekBack)
{
    for (const char* last : {"", "\r", "\n", "\r\n", "\n\r"})
    {
        const std::string tail = last;
        SCOPED_TRACE(tail.size());
        std::string bytes = "junk  1\nfirst\n 40\n2.5\r\n  1\nlast" + tail;
        std::vector<char> block(bytes.begin(), bytes.end());
        WzStaticRxObject<DxfController> controller;
        WzFlatMemStreamPtr pStream = newFlatMemStream(block.data(), block.size());
        pStream->seek(4, kSeekFromStart);
        controller.setStream(pStream.get());
        controller.setVersion(23, 0);
        Ascii f;
        f.setController(&controller);
        EXPECT_EQ(f.tell(), 4);
        EXPECT_EQ(f.nextGroupCode(), 1);
        EXPECT_EQ(text(f.readStringValue()), "first");
        const std::int64_t at = f.tell();
        EXPECT_EQ(f.nextGroupCode(), 40);
        EXPECT_EQ(f.readDouble(), 2.5);
        EXPECT_EQ(f.nextGroupCode(), 1);
        EXPECT_EQ(text(f.readStringValue()), "last");
        EXPECT_TRUE(f.atEndOfFile());
        EXPECT_EQ(f.tell(), std::int64_t(bytes.size()));
        f.seek(at, 0);
        EXPECT_EQ(f.nextGroupCode(), 40);
        EXPECT_EQ(f.readDouble(), 2.5);
    }
}

// The first text that holds a character outside 7-bit ASCII.
WzString firstWideText(const ReadResult& r)
{
    for (const WzString& s : r.texts)
        for (const char16_t* p = s.chars(); *p; ++p)
            if (*p >= 128) return s;
    return WzString();
}

TEST_F(DxfFilerTest, CodePagesOfRealFiles)
{
    const std::filesystem::path root = std::filesystem::path(WZ_TESTDATA) / "drawings";
    auto read = [&](const char* name) {
        WzDbDatabasePtr pDb = WzDbDatabase::createObject();
        return readAll(fileBytes(root / name), pDb.get());
    };
    // Cyrillic in code page 1251 and as \U+ escapes.
    const ReadResult cyr = read("2000/PolyLine2D.dxf");
    EXPECT_EQ(text(cyr.codePage), "ANSI_1251");
    bool cyrillic = false;
    for (const WzString& s : cyr.texts)
        for (const char16_t* p = s.chars(); *p; ++p) cyrillic = cyrillic || (*p >= 0x0400 && *p <= 0x04FF);
    EXPECT_TRUE(cyrillic);
    // Central European in 1250.
    const ReadResult ce = read("2000/entities-2d.dxf");
    EXPECT_EQ(text(ce.codePage), "ANSI_1250");
    // The degree sign: a 1252 byte in the 2000 file, UTF-8 in the 2018 one.
    const ReadResult ts2000 = read("2000/TS1.dxf");
    const ReadResult ts2018 = read("2018/TS1.dxf");
    const WzString deg2000 = firstWideText(ts2000);
    EXPECT_NE(deg2000.find(u'\u00B0'), -1) << text(deg2000);
    EXPECT_EQ(deg2000, firstWideText(ts2018));
    // Chinese in UTF-8.
    const WzString chinese = firstWideText(read("2013/gh109_1.dxf"));
    EXPECT_NE(chinese.find(u"\u7F3A\u4E4F"), -1) << text(chinese);
}

// The filers' own text and chunk buffers hold what the value reads give, for
// every form of text (plain, caret escapes, \U+, 8-bit bytes, UTF-8, long
// enough for the 16-byte steps) and of hex line (odd, trailing blanks, empty,
// long); a bad hex line fails at its line, or reads no bytes in recover mode.
TEST_F(DxfFilerTest, TextUnitsAndChunkBytesReadAsTheValues)
{
    const std::string texts[] = {"plain",
                                 "",
                                 "caret ^J and ^ here^",
                                 "escape \\U+0410\\U+044F and \\M+18140 after",
                                 "high \xB0 byte \xC3\xA9",
                                 "sixteen bytes and more: abcdefghijklmnopqrstuvwxyz0123456789",
                                 "ends in a caret^"};
    const std::string hexes[] = {"DEADBEEF", "abc", "0A0B \t ", "", std::string(300, 'f') + "0", "1"};
    for (int version : {21, 27})
    {
        SCOPED_TRACE(version);
        std::string ascii, binary;
        for (const std::string& t : texts)
        {
            ascii += "  1\n" + t + "\n";
            binary += le16(1) + t + '\0';
        }
        for (const std::string& h : hexes) ascii += "310\n" + h + "\n";
        const auto check = [&](WzDbCommonDxfFilerImpl& f, int groups) {
            for (int i = 0; i < groups; ++i)
            {
                SCOPED_TRACE(i);
                const int code = f.nextGroupCode();
                if (code == 1)
                {
                    const std::u16string_view units = f.readTextUnits();
                    const std::u16string got(units);
                    const WzString want = f.readStringValue();
                    EXPECT_EQ(got, std::u16string(want.chars(), std::size_t(want.getLength())));
                }
                else
                {
                    ASSERT_EQ(code, 310);
                    const std::span<const std::uint8_t> bytes = f.readChunkBytes();
                    const std::vector<std::uint8_t> got(bytes.begin(), bytes.end());
                    const WzArray<std::uint8_t> want = f.readBinaryChunk();
                    EXPECT_EQ(got, std::vector<std::uint8_t>(want.asArrayPtr(), want.asArrayPtr() + want.length()));
                }
            }
        };
        Over<WzDbAsciiDxfFilerImpl> a(ascii, version, m_pDb.get());
        check(a.filer, int(std::size(texts) + std::size(hexes)));
        Over<WzDbBinaryDxfFilerImpl> b(binary, version, m_pDb.get());
        check(b.filer, int(std::size(texts)));
    }
    // Closed forms of the chunks: odd counts lead with a lone digit.
    Over<WzDbAsciiDxfFilerImpl> c("310\nabc\n310\n0A0B \t \n", 23);
    c.filer.nextGroupCode();
    std::span<const std::uint8_t> bytes = c.filer.readChunkBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), (std::vector<std::uint8_t>{0x0A, 0xBC}));
    c.filer.nextGroupCode();
    bytes = c.filer.readChunkBytes();
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), (std::vector<std::uint8_t>{0x0A, 0x0B}));

    // A digit that is none, first or inside a long line.
    for (const std::string& bad : {std::string("G1"), std::string("0") + std::string(40, 'A') + "x"})
    {
        Over<WzDbAsciiDxfFilerImpl> f("  0\nX\n310\n" + bad + "\n", 23);
        f.filer.nextGroupCode();
        f.filer.nextGroupCode();
        const WzError e = caught([&] { f.filer.readChunkBytes(); });
        EXPECT_EQ(e.code(), eBadDxfFile) << bad;
        EXPECT_EQ(dxfErrorPlace(e), 4) << bad;
        WzDbAuditInfo audit;
        Over<WzDbAsciiDxfFilerImpl> r("310\n" + bad + "\n", 23);
        r.controller.setAuditInfo(&audit);
        r.filer.nextGroupCode();
        EXPECT_TRUE(r.filer.readChunkBytes().empty()) << bad;
        EXPECT_EQ(audit.errorCount(), 1) << bad;
    }
}

// Hex lines of every length to 130 and a few long ones decode as a plain
// reference decode does (mixed case; an odd count's first digit alone); a
// byte that is no digit, at every place of lines around the widths decoded
// at once, fails the read at the value's line.
TEST_F(DxfFilerTest, HexLinesDecodeAsAReferenceAndFailAtAnyBadPlace)
{
    std::mt19937 random(36);
    const char digits[] = "0123456789abcdefABCDEF";
    const auto reference = [](const std::string& hex) {
        const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        std::vector<std::uint8_t> out;
        std::size_t i = 0;
        if (hex.size() % 2 == 1) out.push_back(std::uint8_t(value(hex[i++])));
        for (; i < hex.size(); i += 2) out.push_back(std::uint8_t(value(hex[i]) << 4 | value(hex[i + 1])));
        return out;
    };
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 130; ++n) lengths.push_back(n);
    for (std::size_t n : {254u, 255u, 600u}) lengths.push_back(n);
    std::vector<std::string> lines;
    std::string file;
    for (std::size_t n : lengths)
    {
        std::string hex;
        for (std::size_t k = 0; k < n; ++k) hex += digits[random() % 22];
        lines.push_back(hex);
        file += "310\n" + hex + "\n";
    }
    Over<WzDbAsciiDxfFilerImpl> a(file, 23);
    for (const std::string& line : lines)
    {
        ASSERT_EQ(a.filer.nextGroupCode(), 310);
        const std::span<const std::uint8_t> bytes = a.filer.readChunkBytes();
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), reference(line)) << line.size();
    }

    // Bytes on both sides of each digit range, and ones far from them.
    const char bad[] = {'/', ':', '@', 'G', '`', 'g', '\0', char(0x80), char(0xC1), char(0xFF), ' ', '\t'};
    for (std::size_t n : {15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 64u, 65u, 97u})
    {
        for (std::size_t at = 0; at < n; ++at)
        {
            std::string hex(n, 'a');
            hex[at] = bad[(at + n) % std::size(bad)];
            // Blanks after the digits are no part of them.
            if (at == n - 1 && (hex[at] == ' ' || hex[at] == '\t')) hex[at] = 'G';
            Over<WzDbAsciiDxfFilerImpl> f("  0\nX\n310\n" + hex + "\n", 23);
            f.filer.nextGroupCode();
            f.filer.nextGroupCode();
            const WzError e = caught([&] { f.filer.readChunkBytes(); });
            EXPECT_EQ(e.code(), eBadDxfFile) << n << ' ' << at;
            EXPECT_EQ(dxfErrorPlace(e), 4) << n << ' ' << at;
        }
    }
}

// A value is the text exactly when the text read gives it: plain values are
// compared on their bytes, others (carets, escaped units, 8-bit and UTF-8) as
// read; both file filers, both text forms.
TEST_F(DxfFilerTest, ValueIsTextExactlyWhenTheTextReadGivesIt)
{
    const std::string values[] = {"{ACAD_REACTORS", "{ACAD_REACTORS ", "{acad_reactors", "", "a^ b", "a^Jb",
                                  "\\U+00E9t\\U+00E9", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9", "AcDbEntity"};
    const std::u16string texts[] = {u"{ACAD_REACTORS", u"{ACAD_REACTOR", u"", u"a^b", u"a\nb",
                                    u"\u00e9t\u00e9", u"AcDbEntity", u"AcDbEntit"};
    for (int version : {21, 27})
    {
        SCOPED_TRACE(version);
        std::string ascii, binary;
        for (const std::string& v : values)
        {
            ascii += "102\n" + v + "\n";
            binary += le16(102) + v + '\0';
        }
        const auto check = [&](WzDbCommonDxfFilerImpl& f) {
            for (const std::string& v : values)
            {
                ASSERT_EQ(f.nextGroupCode(), 102);
                const WzString read = f.readStringValue();
                for (const std::u16string& t : texts)
                {
                    const bool same = std::u16string(read.chars(), std::size_t(read.getLength())) == t;
                    EXPECT_EQ(f.valueIsText(t), same) << v << " / " << text(WzString(t.c_str()));
                }
            }
        };
        Over<WzDbAsciiDxfFilerImpl> a(ascii, version, m_pDb.get());
        check(a.filer);
        Over<WzDbBinaryDxfFilerImpl> b(binary, version, m_pDb.get());
        check(b.filer);
    }
}

} // namespace dxf_filer_test
