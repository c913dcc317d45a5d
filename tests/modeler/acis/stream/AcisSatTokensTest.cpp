// SAT text tokens: numbers as the writer forms them, strings with their
// lengths, flags and enumerations by version, references, record numbers,
// intervals, the header counts, and the tokens of records of unknown layout
// (their braces nesting through the stream's guard).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "modeler/acis/AcisStreamFixtures.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/AcisEnum.h"
#include "modeler/acis/stream/AUXPointer.h"
#include "modeler/acis/stream/AcisTransformData.h"

namespace acis_sat_tokens_test
{
using namespace acistest;

// Each row is written with its own resabs, compared byte for byte and read back. Exponents have
// three digits here, as in 1e+020, so a form with two would fail.
TEST(AcisSatTokensTest, DoublesAreIntegersWhenTheResolutionCannotTellThemApart)
{
    struct Case
    {
        double value;
        double resabs;
        const char* text;
    };
    const Case kCases[] = {
        {2.0, 1e-7, "2 "},
        {2.5, 1e-7, "2.5 "},
        {0.1, 1e-7, "0.10000000000000001 "},
        {1e-7, 1e-7, "9.9999999999999995e-008 "},
        {1e20, 1e-7, "1e+020 "},
        {-3.0, 1e-7, "-3 "},
        {9999999.0, 1e-7, "9999999 "},
        {10000000.0, 1e-7, "10000000 "}, // at 1 / resabs: the "%.17g" form, which is the same digits
        {12345678.0, 1e-7, "12345678 "},
        {1e10, 1e-12, "10000000000 "},   // whole but beyond 32 bits
        {-1.5e-300, 1e-7, "-1.5000000000000001e-300 "},
        {std::numeric_limits<double>::infinity(), 1e-7, "0 "},
    };
    for (const Case& c : kCases)
    {
        TextWriter w(700, c.resabs);
        w.stream.writeDouble(c.value);
        EXPECT_EQ(w.bytes(), c.text) << c.value;
        TextReader r(w.bytes(), 700);
        double back = -1;
        r.stream.readDouble(back);
        // Seventeen digits bring a finite double back exactly, so no tolerance is needed; infinity
        // was written as 0 and can only come back as 0.
        EXPECT_EQ(back, std::isfinite(c.value) ? c.value : 0.0) << c.text;
    }
}

// The length before a string counts its bytes, so the blank inside "a b" does not end it; the
// blank after it belongs to the token and not to the text.
TEST(AcisSatTokensTest, StringsCarryTheirLengthAndKeepTheirBlanks)
{
    TextWriter w700(700), w400(400);
    w700.stream.writeString("a b");
    w400.stream.writeString("a b");
    EXPECT_EQ(w700.bytes(), "@3 a b ");
    EXPECT_EQ(w400.bytes(), "3 a b ");
    std::string back;
    TextReader r700(w700.bytes(), 700);
    r700.stream.readString(back);
    EXPECT_EQ(back, "a b");
    TextReader r400(w400.bytes(), 400);
    r400.stream.readString(back);
    EXPECT_EQ(back, "a b");
    // "@" is optional from 700; a length below 0 or past the end fails.
    TextReader bare("5 hello ", 700);
    bare.stream.readString(back);
    EXPECT_EQ(back, "hello");
    // A negative length, the largest 32-bit one, and 9 where only the six bytes of "short " are
    // left: each must give code 2 instead of a string.
    for (const char* text : {"@-1 x ", "@2147483647 x ", "@9 short "})
    {
        TextReader r(text, 700);
        EXPECT_EQ(abCode([&] { r.stream.readString(back); }), 2) << text;
    }
}

// Version 105 writes both as numbers, 106 turns the enumeration into its word while the logical is
// still 1, and 200 has words for both. The value 2 must come back from either form.
TEST(AcisSatTokensTest, FlagsAndEnumerationsByVersion)
{
    struct Case
    {
        std::int32_t version;
        const char* text;
    };
    const Case kCases[] = {{105, "1 2 "}, {106, "1 periodic "}, {200, "reversed periodic "}};
    for (const Case& c : kCases)
    {
        TextWriter w(c.version);
        ACIS::Enum::Bs_Form form;
        form.setValue(2);
        w.stream.writeLogical(ACIS::AUXLogicalReverse(true)).writeEnum(form);
        EXPECT_EQ(w.bytes(), c.text) << c.version;
        TextReader r(w.bytes(), c.version);
        ACIS::AUXLogicalReverse flag;
        ACIS::Enum::Bs_Form back;
        r.stream.readLogical(flag).readEnum(back);
        EXPECT_TRUE(flag.value());
        EXPECT_EQ(back.value(), 2);
    }
    // Any logical takes 1 and 0 and either keyword in capitals.
    TextReader r("0 REVERSED Forward maybe ", 106);
    // Starts true, so that each successful read has to change the value: 0 clears it, REVERSED
    // sets it and Forward clears it again.
    ACIS::AUXLogicalReverse flag(true);
    r.stream.readLogical(flag);
    EXPECT_FALSE(flag.value());
    r.stream.readLogical(flag);
    EXPECT_TRUE(flag.value());
    r.stream.readLogical(flag);
    EXPECT_FALSE(flag.value());
    EXPECT_EQ(abCode([&] { r.stream.readLogical(flag); }), 2);
}

// A reference is written as "$" and its index, a default pointer as $-1. A record number goes out
// with a minus in front and comes back positive: 7 becomes "-7" and reads as 7.
TEST(AcisSatTokensTest, ReferencesAndRecordNumbers)
{
    TextWriter w(700);
    w.stream.writePointer(ACIS::AUXPointer::unresolved(12)).writePointer(ACIS::AUXPointer());
    w.stream.writeRecordIndex(7);
    EXPECT_EQ(w.bytes(), "$12 $-1 -7 ");
    TextReader r(w.bytes(), 700);
    ACIS::AUXPointer a, b;
    r.stream.readPointer(a).readPointer(b);
    EXPECT_FALSE(a.isResolved());
    EXPECT_EQ(a.index(), 12);
    EXPECT_EQ(b.index(), -1);
    std::int32_t number = 0;
    r.stream.readRecordIndex(number);
    EXPECT_EQ(number, 7);
    // A name with no "-" before it: -1, and nothing of the name is read.
    TextReader named(" body $-1", 700);
    named.stream.readRecordIndex(number);
    EXPECT_EQ(number, -1);
    std::string name;
    named.stream.readRecordName(name);
    EXPECT_EQ(name, "body");
    // A bare number is no reference.
    TextReader bare("12 ", 700);
    EXPECT_EQ(abCode([&] { bare.stream.readPointer(a); }), 2);
}

TEST(AcisSatTokensTest, NamesAndKeywordsAreAtMost255Bytes)
{
    for (const std::size_t n : {std::size_t(255), std::size_t(256)})
    {
        TextReader r(std::string(n, 'x') + " ", 700);
        std::string name;
        EXPECT_EQ(abCode([&] { r.stream.readRecordName(name); }), n == 255 ? 0 : 2) << n;
        if (n == 255)
        {
            EXPECT_EQ(name.size(), 255u);
        }
    }
}

TEST(AcisSatTokensTest, IntervalsTransformsAndHeaderCounts)
{
    WzGeInterval upperOpen;
    upperOpen.setLower(1.5);
    // Before 200 the end flags are numbers, as in the version 106 models of
    // the shared drawings.
    TextWriter w105(105), w106(106), w200(200);
    // Version 105 has the two bounds and no flags. In 106 and 200 a flag stands before each bound,
    // and an open end is its flag alone, so no number follows the 0 or the I.
    w105.stream.writeInterval(WzGeInterval(1.5, 4.0));
    w106.stream.writeInterval(upperOpen);
    w200.stream.writeInterval(upperOpen);
    EXPECT_EQ(w105.bytes(), "1.5 4 ");
    EXPECT_EQ(w106.bytes(), "1 1.5 0 ");
    EXPECT_EQ(w200.bytes(), "F 1.5 I ");
    TextReader r(w200.bytes(), 200);
    WzGeInterval back;
    r.stream.readInterval(back);
    EXPECT_TRUE(back.isBoundedBelow());
    EXPECT_FALSE(back.isBoundedAbove());
    EXPECT_EQ(back.lowerBound(), 1.5);

    ACIS::AcisTransformData t;
    // A quarter turn about z, with an origin. The text has the x, y and z axes first, then the
    // origin, the scale and the three flags; a transposed matrix would begin 0 -1 0 and fail.
    t.matrix.setCoordSystem(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0),
                            WzGeVector3d(0, 0, 1));
    t.scale = 0.25;
    t.reflect.setValue(true);
    TextWriter wt(700);
    wt.stream.writeTransform(t);
    EXPECT_EQ(wt.bytes(), "0 1 0 -1 0 0 0 0 1 1 2 3 0.25 no_rotate reflect no_shear ");
    TextReader rt(wt.bytes(), 700);
    ACIS::AcisTransformData tb;
    rt.stream.readTransform(tb);
    EXPECT_TRUE(tb.matrix == t.matrix);
    EXPECT_EQ(tb.scale, 0.25);
    EXPECT_TRUE(tb.reflect.value());

    // The fourth header number follows from the version alone.
    const std::pair<std::int32_t, const char*> kCounts[] = {
        {700, "700 3 1 0 "}, {21200, "21200 3 1 26 "}, {21500, "21500 3 1 24 "}, {21800, "21800 3 1 12 "},
        {22300, "22300 3 1 4 "}};
    for (const auto& [version, text] : kCounts)
    {
        TextWriter w(version);
        // The 99 passed in appears in none of the texts: the last number comes from the version,
        // such as 26 for 21200, while 3 and 1 go out as given.
        w.stream.writeHeaderCounts(version, 3, 1, 99);
        EXPECT_EQ(w.bytes(), text);
    }
}

// Kind 12 is a reference, kept without its "$"; kind 7 is a string, kept without its length; kind
// 18 is a word, and numbers such as 0.5 and single braces are words too. The "#" ends the list and
// is not stored.
TEST(AcisSatTokensTest, UnknownTokensKeepReferencesStringsAndWords)
{
    // A "$" number beyond 32 bits is no reference: it stays a word.
    TextReader r("$12 $x @3 a b 0.5 {  exactcur } forward $2147483648 $-2147483648 "
                 "$123456789012345678901234567890 #",
                 700);
    ACIS::AcisTokenList tokens;
    r.stream.readUnknownTokens(tokens);
    const ACIS::AcisTokenList expected = {{12, "12"},      {18, "$x"}, {7, "a b"},      {18, "0.5"},
                                          {18, "{"},       {18, "exactcur"}, {18, "}"}, {18, "forward"},
                                          {18, "$2147483648"}, {12, "-2147483648"},
                                          {18, "$123456789012345678901234567890"}};
    ASSERT_EQ(tokens.size(), expected.size());
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        EXPECT_EQ(tokens[i].kind, expected[i].kind) << i;
        EXPECT_EQ(tokens[i].text, expected[i].text) << i;
    }
    EXPECT_EQ(r.stream.nesting(), 0);
    // Before 700 "$" in words becomes "_", reading and writing.
    TextReader old("a$b $3 $x #", 400);
    ACIS::AcisTokenList oldTokens;
    old.stream.readUnknownTokens(oldTokens);
    ASSERT_EQ(oldTokens.size(), 3u);
    EXPECT_EQ(oldTokens[0].text, "a_b");
    EXPECT_EQ(oldTokens[1].kind, 12);
    EXPECT_EQ(oldTokens[2].text, "_x");
    TextWriter w(400);
    // One byte replaces one byte, so the string "x$" keeps its length of 2 when it goes out as
    // "x_".
    w.stream.writeUnknownTokens({{18, "c$d"}, {12, "4"}, {7, "x$"}});
    EXPECT_EQ(w.bytes(), "c_d $4 2 x_ ");
}

// Texts of opening braces followed by as many closing ones: 64 levels read with code 0, 65 is the
// first depth refused, and 10000 must be refused in the same way.
TEST(AcisSatTokensTest, BracesOfUnknownRecordsNestAtMost64Deep)
{
    for (const int depth : {64, 65, 10000})
    {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "{ ";
        for (int i = 0; i < depth; ++i) text += "} ";
        TextReader r(text + "#", 700);
        ACIS::AcisTokenList tokens;
        EXPECT_EQ(abCode([&] { r.stream.readUnknownTokens(tokens); }), depth <= 64 ? 0 : 2) << depth;
        // The count must be back at 0 after a refused read too, not only after one that met all
        // its closing braces.
        EXPECT_EQ(r.stream.nesting(), 0);
    }
}
} // namespace acis_sat_tokens_test
