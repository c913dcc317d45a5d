// Variable errors and the units formatter: the error texts, colour text both
// ways, points, user angles, the UCS, the default text of a variable's value
// and the colour form converter.

#include <cmath>

#include "database/SysVarsFixture.h"
#include "database/header/WzSysVarErrors.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

namespace units_formatter_test
{
using wztest::narrow;
using wztest::thrownCode;

constexpr double kPi = 3.14159265358979323846;

// The pairs of bounds are chosen at the edges between the messages. Integers one apart, such as -1
// and 0, are named as two values; equal integers and wider ranges are given as a range. Reals read
// as a range even when one apart, as 0.0 and 1.0 do.
TEST(SysVarErrorTexts, BoundsChooseTheMessage)
{
    // The pair ending at INT32_MAX guards the test for neighbouring bounds against overflow: a
    // check that adds 1 to the upper bound would fail there. The pair 0.125 and 1e-7 shows that
    // bounds are printed in the order given, without sorting.
    const struct
    {
        WzError error;
        const char* text;
    } cases[] = {
        {WzError_InvalidSysvarValue(WzString(u"ANGDIR"), 0, 1), "Requires 0 or 1 only."},
        {WzError_InvalidSysvarValue(WzString(u"X"), -1, 0), "Requires -1 or 0 only."},
        {WzError_InvalidSysvarValue(WzString(u"X"), 0, 2), "Requires an integer between 0 and 2."},
        {WzError_InvalidSysvarValue(WzString(u"X"), 5, 5), "Requires an integer between 5 and 5."},
        {WzError_InvalidSysvarValue(WzString(u"X"), INT32_MAX - 1, INT32_MAX),
         "Requires 2147483646 or 2147483647 only."},
        {WzError_InvalidSysvarValue(WzString(u"X"), 0.0, 1.0), "Requires a real between 0 and 1."},
        {WzError_InvalidSysvarValue(WzString(u"X"), 0.125, 1e-7), "Requires a real between 0.125 and 1e-07."},
        {WzError_InvalidSysvarValue(WzString(u"LTSCALE")), "Cannot set LTSCALE to that value."},
        {WzError_UnknownSysvar(WzString(u"$FOO")), "Unknown System Variable $FOO"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(narrow(c.error.description()), c.text);
        // Both error types carry the same code, so a caller that looks at the code alone cannot
        // tell an unknown variable from a refused value.
        EXPECT_EQ(c.error.code(), eInvalidInput) << c.text;
    }
    // A context made without bounds reads "Invalid input".
    WzRxObjectImpl<WzInvalidSysvarValueErrCtx> bare{WzString(u"X")};
    EXPECT_EQ(narrow(bare.description()), "Invalid input");
}

// The two error types are siblings under WzError: neither handler may catch the other's error,
// while a handler for the base catches both. The flags are needed because a try block that throws
// nothing would otherwise pass unnoticed.
TEST(SysVarErrorTexts, CatchOrder)
{
    bool caughtAsError = false;
    try
    {
        throw WzError_UnknownSysvar(WzString(u"$FOO"));
    }
    catch (const WzError_InvalidSysvarValue&)
    {
        FAIL() << "an unknown variable is no invalid value";
    }
    catch (const WzError& e)
    {
        caughtAsError = e.code() == eInvalidInput;
    }
    EXPECT_TRUE(caughtAsError);
    bool caughtOwnType = false;
    try
    {
        throw WzError_InvalidSysvarValue(WzString(u"X"), 0, 1);
    }
    catch (const WzError_UnknownSysvar&)
    {
        FAIL() << "an invalid value is no unknown variable";
    }
    catch (const WzError_InvalidSysvarValue&)
    {
        caughtOwnType = true;
    }
    EXPECT_TRUE(caughtOwnType);
}

// Packs the method into the top byte and the payload into the 24 bits below it: method 0xC3 with
// low 5 becomes 0xC3000005. A payload wider than 24 bits would spill into the method.
WzCmColor colorOfMethod(std::uint8_t method, std::uint32_t low = 0)
{
    WzCmColor c;
    c.setRawColor((std::uint32_t(method) << 24) | low);
    return c;
}

// The RGB colour also carries names, and its text must still be the three components. Some methods
// give a fixed text whatever the payload, and a payload alone is not enough for a text: 0xC4 with
// 3 gives an empty one.
TEST(ColorText, FormatByMethod)
{
    WzCmColor rgb;
    rgb.setRGB(10, 20, 30);
    rgb.setNames(WzString(u"name"), WzString(u"book"));
    const struct
    {
        WzCmColor color;
        const char* text;
    } cases[] = {{rgb, "RGB:10,20,30"},
                 {colorOfMethod(0xC3, 5), "5"},
                 {colorOfMethod(0xC5), "7"},
                 {colorOfMethod(0xC0), "BYLAYER"},
                 {colorOfMethod(0xC1), "BYBLOCK"},
                 {colorOfMethod(0xC8), "NONE"},
                 {colorOfMethod(0xC7), ""},
                 {colorOfMethod(0xC4, 3), ""},
                 {colorOfMethod(0xC6), ""}};
    for (const auto& c : cases) EXPECT_EQ(narrow(formatColorText(c.color)), c.text) << c.text;
}

// The prefix and the colour names are matched without regard to case, and surrounding quotes are
// dropped, even unbalanced ones. A lone number picks the method by its value: 0 and 256 each have
// a method of their own, while 42 becomes an index. The parser is not a full inverse of the
// formatter, which writes NONE for method 0xC8 where the parser takes a dot and refuses NONE.
TEST(ColorText, ParseForms)
{
    const struct
    {
        const char16_t* text;
        std::uint8_t method;
        std::uint32_t low;  // RGB or index
    } good[] = {
        {u"rgb:255,0,0", 0xC2, 0xFF0000},  {u"255,0,0", 0xC2, 0xFF0000},  {u"\"\"RGB:1,2,3\"", 0xC2, 0x010203},
        {u"+1,-0,2", 0xC2, 0x010002},      {u"red", 0xC3, 1},             {u"Red", 0xC3, 1},
        {u"WHITE", 0xC3, 7},               {u"magenta", 0xC3, 6},         {u"0", 0xC1, 0},
        {u"256", 0xC0, 0},                 {u"42", 0xC3, 42},             {u".", 0xC8, 0},
        {u"bylayer", 0xC0, 0},             {u"\"ByBlock\"", 0xC1, 0},
    };
    for (const auto& c : good)
    {
        const WzCmColor color = parseColorText(WzString(c.text));
        EXPECT_EQ(color.colorMethod(), c.method) << narrow(c.text);
        // The payload is compared just for RGB and index colours; in the remaining rows the 0 is a
        // filler that is not checked.
        if (c.method == 0xC2)
        {
            // Rebuilds red, green and blue into one number to match the table, so 1,2,3 gives
            // 0x010203 and swapped components would show.
            EXPECT_EQ((std::uint32_t(color.red()) << 16) | (std::uint32_t(color.green()) << 8) | color.blue(), c.low)
                << narrow(c.text);
        }
        else if (c.method == 0xC3)
        {
            EXPECT_EQ(color.colorIndex(), c.low) << narrow(c.text);
        }
    }
    // The limits depend on the form: 256 is accepted alone but refused as a component. Blanks
    // between components, empty components and trailing letters are refused too. The last text
    // exceeds 64 bits and has to fail rather than wrap into a valid index.
    for (const char16_t* bad : {u"256,0,0", u"255,0", u"255, 0, 0", u"1,2,3,4", u"NONE", u"257", u"", u"\"\"",
                                u"rgb:", u"rgb:1,2", u"1,2,3x", u"-1", u"1,,2,3", u"99999999999999999999"})
        EXPECT_EQ(thrownCode([&] { parseColorText(WzString(bad)); }), eInvalidInput) << narrow(bad);
}

// A comma counts when digits, with at most one sign before them, lead directly up to it, and
// counting stops at the first character that breaks this. So "1,,2" gives 1, because the second
// comma has no digits before it, while the trailing comma of "1,2," still counts.
TEST(ColorText, SeparatorCount)
{
    const struct
    {
        const char16_t* text;
        int count;
    } cases[] = {{u"255,0,0", 2}, {u"1,2,", 2}, {u"1 ,2", 0}, {u"1,,2", 1}, {u"", 0}, {u"+-1,2", 0},
                 {u"-1,2,3", 2},  {u"1-,2", 0}, {u"RGB:1,2,3", 0}};
    for (const auto& c : cases) EXPECT_EQ(colorTextSeparatorCount(WzString(c.text)), c.count) << narrow(c.text);
}

// Header values are set straight through m_pImpl and the formatter is fetched again for each call,
// so an expectation depends on the assignments above it in the same test.
class UnitsFormatter : public SysVarsFixture
{
protected:
    WzDbUnitsFormatter* formatter() { return m_pDb->unitsFormatter(); }
};

TEST_F(UnitsFormatter, LengthsAnglesAndPointsFollowTheDrawing)
{
    EXPECT_EQ(narrow(formatter()->formatLinear(2.5)), "2.5000");
    m_pImpl->m_LUPREC = 2;
    m_pImpl->m_DIMZIN = 8;
    EXPECT_EQ(narrow(formatter()->formatLinear(2.5)), "2.5");
    // Two places round 0.126 to 0.13, and the zero suppression set above turns 1.00 into 1.
    EXPECT_EQ(narrow(formatter()->formatPoint(WzGePoint3d(1.0, -2.25, 0.126))), "1,-2.25,0.13");
    m_pImpl->m_AUPREC = 1;
    // The angle as stored: ANGBASE is not applied.
    m_pImpl->m_ANGBASE = 1.0;
    // Applying the base of 1 radian would have given about -12.3 degrees instead of 45.
    EXPECT_EQ(narrow(formatter()->formatAngle(kPi / 4)), "45");
    // Unbound, the fixed settings.
    WzStaticRxObject<WzDbUnitsFormatterImpl> unbound;
    // The unbound formatter has no drawing to ask, so it prints four places although this drawing
    // now uses two. A user angle has no such fallback and is refused.
    EXPECT_EQ(narrow(unbound.formatLinear(2.5)), "2.5000");
    EXPECT_EQ(narrow(unbound.formatAngle(kPi / 4)), "45");
    EXPECT_EQ(thrownCode([&] { unbound.toUserAngle(1.0); }), eInvalidInput);
    // The base formatter has no colours.
    WzRxObjectImpl<WzDbBaseUnitsFormatter> base;
    EXPECT_EQ(thrownCode([&] { base.formatColor(WzCmColor()); }), eNotImplementedYet);
    EXPECT_EQ(thrownCode([&] { base.parseColor(WzString(u"1")); }), eNotImplementedYet);
}

TEST_F(UnitsFormatter, ParsePointAndAngle)
{
    const struct
    {
        const char16_t* text;
        WzGePoint3d point;
    } cases[] = {{u"1,2", {1, 2, 0}}, {u"1,2,3,4", {1, 2, 3}}, {u"", {0, 0, 0}}, {u"-1.5", {-1.5, 0, 0}}};
    // Missing coordinates become 0 and a fourth one is ignored, so the empty text is the origin
    // rather than an error. A coordinate that is no number makes the whole point fail.
    for (const auto& c : cases)
        EXPECT_TRUE(formatter()->parsePoint(WzString(c.text)).isEqualTo(c.point)) << narrow(c.text);
    EXPECT_EQ(thrownCode([&] { formatter()->parsePoint(WzString(u"1,x,3")); }), eInvalidInput);
    // Parsed angles are reduced to one turn from 0: -90 degrees becomes 270, and 725 becomes 5
    // after two full turns are taken off.
    EXPECT_NEAR(formatter()->parseAngle(WzString(u"-90")), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(formatter()->parseAngle(WzString(u"725")), 5 * kPi / 180, 1e-12);
    // Adding a turn to such a small negative angle rounds to exactly 2 pi, which lies outside the
    // half-open range. The result has to stay below it.
    const double tiny = formatter()->parseAngle(WzString(u"-1e-300"));
    EXPECT_TRUE(tiny >= 0.0 && tiny < 2 * kPi);
    EXPECT_DOUBLE_EQ(formatter()->parseLinear(WzString(u"12.5")), 12.5);
    // Colours through the formatter.
    const WzSharedPtr<WzCmColor> pColor = formatter()->parseColor(WzString(u"rgb:1,2,3"));
    // The text comes back in the formatter's own spelling, with the prefix in capitals, not as it
    // was typed.
    EXPECT_EQ(narrow(formatter()->formatColor(*pColor)), "RGB:1,2,3");
}

TEST_F(UnitsFormatter, UserAnglesAreNotReduced)
{
    m_pImpl->m_ANGBASE = kPi / 2;
    m_pImpl->m_ANGDIR = 1;
    // With ANGDIR 1 the user's angle is the base minus the stored angle: pi/2 - pi = -pi/2.
    // Reduction to one turn would have given 3 pi/2.
    EXPECT_NEAR(formatter()->toUserAngle(kPi), -kPi / 2, 1e-15);
    EXPECT_NEAR(formatter()->fromUserAngle(-kPi / 2), kPi, 1e-15);
    m_pImpl->m_ANGDIR = 0;
    m_pImpl->m_ANGBASE = 0.3;
    // -7 and 40 lie outside one turn, so they come back only if neither direction reduces the
    // angle.
    for (double a : {-7.0, 0.0, 2.0, 40.0})
        EXPECT_NEAR(formatter()->fromUserAngle(formatter()->toUserAngle(a)), a, 1e-12) << a;
    EXPECT_NEAR(formatter()->toUserAngle(0.0), -0.3, 1e-15);
}

TEST_F(UnitsFormatter, UcsBothWays)
{
    const WzGePoint3d origin(3, -4, 5);
    // The x axis is world y and the y axis is world -x, which leaves z as world z. The UCS point
    // (1, 0, 0) is therefore one step along world y from the origin: (3, -3, 5).
    m_pDb->setUCS(origin, WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0), WzDbObjectId(), 0);
    EXPECT_TRUE(formatter()->worldToUcs(origin).isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(formatter()->ucsToWorld(WzGePoint3d(1, 0, 0)).isEqualTo(WzGePoint3d(3, -3, 5)));
    EXPECT_TRUE(formatter()->ucsToWorld(WzGePoint3d(0, 0, 2)).isEqualTo(WzGePoint3d(3, -4, 7)));
    // An oblique system: world -> UCS -> world comes back.
    const WzGeVector3d x = WzGeVector3d(1, 2, 2) / 3.0;
    // Both axes have length 1, since 1 + 4 + 4 = 9, and are perpendicular, since 2 + 2 - 4 = 0.
    // The projection check below relies on the unit length.
    const WzGeVector3d y = WzGeVector3d(2, 1, -2) / 3.0;
    m_pDb->setUCS(WzGePoint3d(-1, 7, 0.5), x, y, WzDbObjectId(), 0);
    const WzGePoint3d p(0.3, -12.0, 4.25);
    const WzGePoint3d inUcs = formatter()->worldToUcs(p);
    // The UCS x coordinate is the projection onto the x axis from the origin.
    EXPECT_NEAR(inUcs.x, (p - WzGePoint3d(-1, 7, 0.5)).dotProduct(x), 1e-12);
    EXPECT_TRUE(formatter()->ucsToWorld(inUcs).isEqualTo(p));
}

TEST_F(UnitsFormatter, DefaultTextByTypeCode)
{
    m_pImpl->m_LUPREC = 3;
    m_pImpl->m_AUPREC = 2;
    m_pImpl->m_ANGBASE = kPi / 2;
    m_pImpl->m_DIMZIN = 8;  // not used by this table
    auto buffer = [](std::int32_t code) { return WzResBuf::newBuffer(code); };
    WzResBufPtr i64 = buffer(160);
    // This is -(2^53 + 1), which a double cannot hold, so a detour through floating point would
    // change the last digit.
    i64->setInt64Value(-9007199254740993LL);
    WzResBufPtr i8 = buffer(280);
    i8->setInt8Value(-3);
    WzResBufPtr on = buffer(290);
    on->setBoolValue(true);
    WzResBufPtr off = buffer(290);
    // No value is set here: a new buffer of this code has to read as OFF.
    WzResBufPtr color = buffer(5011);
    color->setColorValue(colorOfMethod(0xC3, 5));
    WzResBufPtr id = buffer(330);
    // The precision depends on the type code: 5001 keeps four places although LUPREC is 3, while
    // the points follow LUPREC. Code 5002 drops the third coordinate and 5009 keeps it. For the
    // same stored pi, 5004 takes off the base of pi/2 and gives 90.00, while 5008 gives 180.00.
    const struct
    {
        WzResBufPtr value;
        const char* text;
    } cases[] = {
        {i64, "-9007199254740993"},
        {i8, "-3"},
        {on, "ON"},
        {off, "OFF"},
        {WzResBuf::newDoubleBuffer(5001, 2.5), "2.5000"},
        {WzResBuf::newPointBuffer(5002, 1.0, 2.5, 9.0), "1.000,2.500"},
        {WzResBuf::newInt16Buffer(5003, -7), "-7"},
        {WzResBuf::newDoubleBuffer(5004, kPi), "90.00"},         // the user's angle
        {WzResBuf::newStringBuffer(5005, WzString(u"text")), "text"},
        {WzResBuf::newDoubleBuffer(5008, kPi), "180.00"},        // as stored
        {WzResBuf::newPointBuffer(5009, 1.0, 2.0, -3.0), "1.000,2.000,-3.000"},
        {WzResBuf::newInt32Buffer(5010, -123456), "-123456"},
        {color, "5"},
        {id, ""},
    };
    for (const auto& c : cases)
    {
        // The stale text shows whether the argument is really overwritten, which matters for the
        // id, whose text is empty. The returned text and the argument have to agree.
        WzString text(u"stale");
        EXPECT_EQ(narrow(formatSysVarValue(text, m_pDb.get(), c.value.get())), c.text) << c.value->typeCode();
        EXPECT_EQ(narrow(text), c.text);
    }
}

TEST_F(UnitsFormatter, ColourFormConverter)
{
    WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(u"\"rgb:4,5,6\""));
    // The last argument picks the direction: 1 turns text into a colour, 0 turns the colour into
    // text. The buffer is changed in place, type code included, so parsing has to succeed before
    // anything in it is replaced.
    convertColorSysVar(m_pDb.get(), p.get(), 1);
    EXPECT_EQ(p->typeCode(), 5011);
    EXPECT_EQ(p->colorValue().blue(), 6);
    convertColorSysVar(m_pDb.get(), p.get(), 0);
    EXPECT_EQ(p->typeCode(), 5005);
    EXPECT_EQ(narrow(p->stringValue()), "RGB:4,5,6");
    // A text that is no colour leaves the buffer as it was.
    WzResBufPtr bad = WzResBuf::newStringBuffer(5005, WzString(u"purple"));
    EXPECT_EQ(thrownCode([&] { convertColorSysVar(m_pDb.get(), bad.get(), 1); }), eInvalidInput);
    EXPECT_EQ(narrow(bad->stringValue()), "purple");
}
} // namespace units_formatter_test
