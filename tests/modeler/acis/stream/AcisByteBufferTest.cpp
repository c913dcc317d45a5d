// The byte buffers under the ACIS token streams: text tokens and their
// bounds, the record number before a text record, raw doubles, and the
// collector of SAB text sections.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "modeler/acis/AcisTestSupport.h"
#include "support/WzTestSupport.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamOutBinaryWZ.h"
#include "modeler/acis/stream/AUXStringOutStream.h"
#include "runtime/errors/WzError.h"

namespace acis_byte_buffer_test
{
using namespace acistest;
using ACIS::AUXStreamBufWZIn;

// The ABException code of a call, 0 when it throws none.
template <class F>
int abCode(F f)
{
    try
    {
        f();
    }
    catch (const ACIS::ABException& e)
    {
        return e.code();
    }
    return 0;
}

TEST(AcisByteBufferTest, TextLongsSkipBlanksOfEveryKindAndConsumeOneBlankAfter)
{
    WzMemoryStreamPtr p = streamOf(" \t\r\n\x7f" "42 x");
    AUXStreamBufWZIn in(p.get());
    in.setMode(AUXStreamBufWZIn::kText);
    EXPECT_EQ(in.readLong(), 42);
    EXPECT_EQ(in.position(), 8);
    EXPECT_EQ(in.peekByte(), 'x');
}

TEST(AcisByteBufferTest, TextNumbersAreBoundedInLengthAndRange)
{
    struct Case
    {
        const char* text;
        int code;            // ABException code of readTextLong, 0 for none
        std::int32_t value;
    };
    const Case kCases[] = {
        {"00000000000000000000000000042 ", 0, 42},   // 29 characters
        {"000000000000000000000000000042 ", 2, 0},   // 30 characters
        {"2147483647 ", 0, 2147483647},
        {"-2147483648 ", 0, std::numeric_limits<std::int32_t>::min()},
        {"2147483648 ", 2, 0},                       // beyond 32 bits
        {"123456789012345678901234567890 ", 2, 0},   // 30 digits
        {"+17 ", 0, 17},
        {"12abc ", 0, 12},                           // the leading number counts
        {"abc ", 0, 0},
    };
    for (const Case& c : kCases)
    {
        WzMemoryStreamPtr p = streamOf(c.text);
        AUXStreamBufWZIn in(p.get());
        std::int32_t value = -99;
        EXPECT_EQ(abCode([&] { value = in.readTextLong(); }), c.code) << c.text;
        if (!c.code)
        {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    // Doubles take 59 characters, not 60; non-finite ones read as 0.
    const std::string digits59 = "0." + std::string(56, '0') + "5 ";
    const std::string digits60 = "0." + std::string(57, '0') + "5 ";
    WzMemoryStreamPtr p59 = streamOf(digits59), p60 = streamOf(digits60);
    AUXStreamBufWZIn in59(p59.get()), in60(p60.get());
    EXPECT_DOUBLE_EQ(in59.readTextDouble(), 5e-57);
    EXPECT_EQ(abCode([&] { in60.readTextDouble(); }), 2);
    for (const char* text : {"inf ", "-inf ", "nan ", "1e999 ", "-1e999 "})
    {
        WzMemoryStreamPtr p = streamOf(text);
        AUXStreamBufWZIn in(p.get());
        EXPECT_EQ(in.readTextDouble(), 0.0) << text;
    }
}

TEST(AcisByteBufferTest, TheRecordNumberBeforeATextRecord)
{
    struct Case
    {
        const char* text;
        std::int32_t answer;
        std::int64_t position; // after the call
    };
    const Case kCases[] = {
        {"-15 body", -15, 3},   // the blank after the number is put back
        {"  body", 1, 3},       // the byte read is the caller's to put back
        {"-x1 body", 2, 3},     // no number: its length
        {"-0 body", 0, 2},
    };
    for (const Case& c : kCases)
    {
        WzMemoryStreamPtr p = streamOf(c.text);
        AUXStreamBufWZIn in(p.get());
        EXPECT_EQ(in.readIndexPrefix(), c.answer) << c.text;
        EXPECT_EQ(in.position(), c.position) << c.text;
    }
    WzMemoryStreamPtr pEmpty = streamOf("- body");
    AUXStreamBufWZIn empty(pEmpty.get());
    EXPECT_EQ(abCode([&] { empty.readIndexPrefix(); }), 2);
}

// A zero keeps its sign: -0.0 written back must give the same bytes.
TEST(AcisByteBufferTest, RawDoublesOfAnAllZeroOrAllOneExponentReadAsZero)
{
    const double kCases[][2] = {
        {1.5, 1.5},
        {-2.25e300, -2.25e300},
        {std::numeric_limits<double>::infinity(), 0.0},
        {-std::numeric_limits<double>::infinity(), 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
        {std::numeric_limits<double>::denorm_min(), 0.0},
        {-std::numeric_limits<double>::denorm_min(), -0.0},
        {0.0, 0.0},
        {-0.0, -0.0},
    };
    for (const auto& c : kCases)
    {
        std::string bytes(8, '\0');
        std::memcpy(bytes.data(), &c[0], 8);
        WzMemoryStreamPtr p = streamOf(bytes);
        AUXStreamBufWZIn in(p.get());
        const double value = in.readBinaryDouble();
        EXPECT_EQ(value, c[1]);
        EXPECT_EQ(std::signbit(value), std::signbit(c[1]));
        WzMemoryStreamPtr pRaw = streamOf(bytes);
        const double raw = ACIS::readRawDouble(pRaw.get());
        EXPECT_EQ(raw, c[1]);
        EXPECT_EQ(std::signbit(raw), std::signbit(c[1]));
    }
}

TEST(AcisByteBufferTest, ReadingPastTheEndIsTheStreamsError)
{
    WzMemoryStreamPtr p = streamOf("12");
    AUXStreamBufWZIn in(p.get());
    std::int16_t value = 0;
    in.setMode(AUXStreamBufWZIn::kText);
    EXPECT_FALSE(in.readShort(value));
    in.setMode(AUXStreamBufWZIn::kBinary);
    EXPECT_EQ(wztest::thrownCode([&] { in.readBinaryLong(); }), eUnexpectedEndOfFile);
}

TEST(AcisByteBufferTest, TheTextCollectorTakesFormattedTextOnly)
{
    WzMemoryStreamPtr p = newMemoryStream();
    ACIS::AUXStreamBufWZOut buffer(p.get());
    ACIS::AUXStreamOutBinaryWZ owner(&buffer, 21800, 1e-7);
    ACIS::AUXStringOutStream collector(&owner);
    collector.writeFormatted("%ld ", 7L);
    collector.writeLong(9);
    collector.writeDouble(1.0);
    collector.writeBytes("xy", 2);
    EXPECT_EQ(collector.text(), "7 ");
    EXPECT_EQ(p->size(), 0u);
    // Flushed through the owner as one literal.
    collector.flush();
    EXPECT_EQ(bytesOf(p.get()), std::string("\x12\x02\x00\x00\x00" "7 ", 7));
    EXPECT_TRUE(collector.text().empty());
}
} // namespace acis_byte_buffer_test
