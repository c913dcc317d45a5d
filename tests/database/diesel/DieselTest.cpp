// DIESEL: the expansion of calls, quotes, overflow and failure texts, the
// function table against results worked out by hand, bounded nesting and
// repetition, dates from a fixed clock, and the service of a drawing.

#include "../audit/NewDatabaseFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "database/diesel/WzDbDieselService.h"
#include "database/diesel/WzDiesel.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/text/WzUnitsText.h"
#include "tests/support/WzTestSupport.h"

namespace diesel_test
{
using wztest::narrow;
using wztest::thrownCode;

// Answers from maps; units LUNITS 2, LUPREC 3, AUNITS 0, AUPREC 1.
class MapService : public WzDieselService
{
public:
    // The flag is tested before the lookup, so a throwing service fails even for names the map
    // holds. Without it a missing name gives false, which the expander turns into the GETVAR
    // failure text.
    bool getVar(const WzString& name, WzString& value) override
    {
        if (throwOnVar) throw WzError(eInvalidInput);
        return find(vars, name, value);
    }
    // Each pointer is tested, so a caller may ask for some of the units and pass null for the
    // rest. These values decide the short forms: $(rtos,2.5) names no mode or precision and comes
    // out as 2.500.
    void getUnits(int* au, int* ap, int* lu, int* lp, int* z, int* um) override
    {
        if (au) *au = 0;
        if (ap) *ap = 1;
        if (lu) *lu = 2;
        if (lp) *lp = 3;
        if (z) *z = 0;
        if (um) *um = 0;
    }
    // A false here is no failure to the expander: $(getenv,unset) gives empty text with status 0,
    // unlike an unknown variable.
    bool getEnv(const WzString& name, WzString& value) override { return find(env, name, value); }
    bool getProp(const WzString& name, WzString& value) override { return find(props, name, value); }

    // Keys must be stored in upper case. The lookup is exact, yet a call written with 'known' has
    // to find KNOWN, because the name reaches the service already trimmed, unquoted and
    // upper-cased.
    std::map<std::string, std::u16string> vars, env, props;
    bool throwOnVar = false;

private:
    // On a miss the value is left as the caller passed it, and only the result tells the two
    // outcomes apart.
    static bool find(const std::map<std::string, std::u16string>& m, const WzString& name, WzString& value)
    {
        const auto it = m.find(narrow(name));
        if (it == m.end()) return false;
        value = WzString(it->second.c_str());
        return true;
    }
};

// The result of one expansion. A status of 0 means it ran to the end, a positive one that a
// failing call ended it, and -1 goes with a quote left open.
struct Expanded
{
    std::u16string text;
    int status;
};

// An exception from the service passes straight through, skipping the guard check; the throwing
// case below depends on that.
Expanded run(WzDieselService& service, const std::u16string& text)
{
    // Eight characters more than the expander may use, all preset to a mark, so that an overrun
    // shows up as a changed mark.
    char16_t out[kDieselBufferSize + 8];
    for (char16_t& c : out) c = u'#';
    const int status = dieselExpand(service, text.c_str(), out);
    // The text is taken up to the first null, so the expander has to terminate its output within
    // the buffer.
    Expanded e{out, status};
    // Nothing is ever written past the buffer.
    for (int k = kDieselBufferSize; k < kDieselBufferSize + 8; ++k) EXPECT_EQ(out[k], u'#');
    return e;
}

std::string utf8(const std::u16string& s) { return narrow(WzString(s.c_str())); }

// A fixed local clock: 2000-01-01 18:30:05.
void fixedClock(WzDateTime& now)
{
    now.setCalendarDate(1, 1, 2000);
    now.setTimeOfDay(18, 30, 5, 0);
}

// The framework builds a new fixture for each test, so variables and the throw flag set in one
// test do not reach the next.
class DieselTest : public ::testing::Test
{
protected:
    MapService service;
};

TEST_F(DieselTest, TextsCallsAndFailuresExpandAsSpecified)
{
    // Rows with this value only need a status above zero; the exact counts are checked after the
    // loop.
    const int kEnded = 1;  // any positive status
    struct Case
    {
        const char16_t* in;
        // Failure texts are written with ?\? because two question marks and a closing parenthesis
        // form a trigraph, which a compiler that honours trigraphs would turn into a bracket.
        const char16_t* out;
        int status;  // kEnded: positive
    } cases[] = {
        {u"", u"", 0},
        {u"say \"hello\" \"\"\"q\"\"\"", u"say hello \"q\"", 0},
        {u"open \"quote", u"open quote", -1},
        {u"\"$(+,1,2)\"", u"$(+,1,2)", 0},
        {u"$(+,1,2)", u"3", 0},
        {u"$(/,1,3)", u"0.333333333333", 0},
        {u"$(-,5)", u"5", 0},
        {u"$(-,10,2.5,0.5)", u"7", 0},
        {u"$(+)", u"0", 0},
        {u"$(*)", u"1", 0},
        {u"$(*,2,-0.25)", u"-0.5", 0},
        {u"$(=,0.1,0.10000000001)", u"1", 0},
        {u"$(!=,0.1,0.10000000001)", u"0", 0},
        {u"$(>,2,1)", u"1", 0},
        {u"$(<=,2,1)", u"0", 0},
        {u"$(>=, 2 ,2)", u"1", 0},
        {u"$(<,1,true)", u"0", 0},
        {u"$(and,6,3)", u"2", 0},
        {u"$(and)", u"1", 0},
        {u"$(or,0x10,1)", u"17", 0},
        {u"$(or,010,1)", u"9", 0},
        {u"$(xor,true,1)", u"0", 0},
        {u"$(fix,-2.9)", u"-2", 0},
        {u"$(fix,1e20)", u"-2147483648", 0},
        {u"$(if,0,yes)", u"", 0},
        {u"$(if,1,yes,$(foo))", u"yes", 0},
        {u"$(eq,abc,ABC)", u"0", 0},
        {u"$(eq,abc,abc)", u"1", 0},
        {u"$(strlen,\"a,b\")", u"3", 0},
        {u"$(index,1,\"a,b\")", u"b", 0},
        {u"$(index,5,\"a,b\")", u"", 0},
        {u"$(index,-1,\"a,b\")", u" $(INDEX,?\?) ", kEnded},
        {u"$(nth,1,a,b)", u"b", 0},
        {u"$(nth,2,a,b)", u" $(NTH,?\?) ", kEnded},
        {u"$(strlen)", u" $(STRLEN,?\?) ", kEnded},
        {u"$(substr,abcdef,3,2)", u"ab", 0},
        {u"$(substr,abcdef,3)", u"abcdef", 0},
        {u"$(upper,été)", u"ÉTÉ", 0},
        {u"a$(foo)b", u"a $(FOO)?? ", kEnded},
        {u"$(+,1", u"$?", kEnded},
        {u"$(+,1,x)", u" $(+,?\?) ", kEnded},
        {u"$(+,1,1,1,1,1,1,1,1,1)", u"9", 0},
        {u"$(+,1,1,1,1,1,1,1,1,1,1)", u"$?", kEnded},
        {u"$($(upper,str)len,abcd)", u"4", 0},
        {u"$(eval,\"$(+,1,1)\")", u"2", 0},
        {u"$(strfill,ab,3)", u"ababab", 0},
        {u"$(strfill,abcdefghij,30)x", u" $(++)", kEnded},
        {u"$(strfill,,2000000000)", u"", 0},
        {u"$(strfill,a,-3)", u"", 0},
        {u"$(getvar,\" 'known' \")", u"value", 0},
        {u"$(getvar,unknown)", u" $(GETVAR,?\?) ", kEnded},
        {u"$(getprop,title)", u"Plan", 0},
        {u"$(getenv,HOME)", u"/home/x", 0},
        {u"$(getenv,unset)", u"", 0},
        {u"$(rtos,2.5)", u"2.500", 0},
        {u"$(rtos,2.5,2,1)", u"2.5", 0},
        {u"$(rtos,2.5,4)", u"0'-2 1/2\"", 0},
        {u"$(rtos,x)", u" $(RTOS,?\?) ", kEnded},
        // A precision past every digit a double has: 16 significant digits.
        {u"$(rtos,3,2,2147483647)", u"3.000000000000000", 0},
        {u"$(rtos,-0.001,2,2147483647,8)", u"-0.001", 0},
        {u"$(rtos,3,2,-2147483648)", u"3", 0},
        {u"$(angtos,3.14159265358979,0,2147483647)", u"179.9999999999998", 0},
    };
    // These entries answer the getvar, getprop and getenv rows, so they must be in place before
    // the loop runs.
    service.vars["KNOWN"] = u"value";
    service.props["TITLE"] = u"Plan";
    service.env["HOME"] = u"/home/x";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(utf8(c.in));
        const Expanded e = run(service, c.in);
        EXPECT_EQ(utf8(e.text), utf8(c.out));
        if (c.status == kEnded)
        {
            EXPECT_GT(e.status, 0);
        }
        else
        {
            EXPECT_EQ(e.status, c.status);
        }
    }
    // The status of an ended expansion counts the characters up to the end of
    // the failing call; an unclosed call consumes the whole text.
    EXPECT_EQ(run(service, u"a$(foo)b").status, 7);
    // Both counts are seven, for different reasons: "a$(foo)" is 1 + 6 characters with the b left
    // out, while "xy$(+,1" is seven characters in full.
    EXPECT_EQ(run(service, u"xy$(+,1").status, 7);
    EXPECT_EQ(utf8(run(service, u"$(angtos,3.14159265358979)").text),
              narrow(formatAngleText(3.14159265358979, 0, 1, 0, 0)));
}

// Rounding comes before the zeros are dropped: 4e-13 is under half of the last decimal kept, so it
// becomes 0, and its negative keeps the sign as -0. Large values such as 1e15 are written out
// without an exponent.
TEST_F(DieselTest, RealsKeepTwelveDecimalsWithoutTrailingZeros)
{
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {3.0, "3"}, {1.0 / 3.0, "0.333333333333"}, {0.0, "0"}, {-0.0, "-0"},
                 {4e-13, "0"}, {-4e-13, "-0"}, {100.0, "100"}, {1e15, "1000000000000000"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(narrow(dieselFormatReal(c.value)), c.text);
    }
}

TEST_F(DieselTest, LongOutputsAndDeepNestingStayBounded)
{
    // Plain text: the first 237 characters and the overflow marker.
    const std::u16string plain(300, u'x');
    Expanded e = run(service, plain);
    // Cutting off plain text is not a failed call, so the status stays 0. In the next case the ten
    // characters of STRFILL would make 240 with the 230 before them, and there the status is
    // positive.
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.text, std::u16string(237, u'x') + u" $(++)");

    // A result that does not fit after the text before it.
    e = run(service, std::u16string(230, u'y') + u"$(strfill,ab,5)");
    EXPECT_EQ(e.text, std::u16string(230, u'y') + u" $(++)");
    EXPECT_GT(e.status, 0);

    // 300 nested calls hold more than 236 characters of fields.
    std::u16string nested;
    for (int k = 0; k < 300; ++k) nested += u"$(+,";
    nested += u"1";
    for (int k = 0; k < 300; ++k) nested += u")";
    e = run(service, nested);
    EXPECT_EQ(utf8(e.text), "$?");
    // The text has 300 * 4 + 1 + 300 = 1501 characters, and the status counts them all because the
    // outermost call spans the whole text.
    EXPECT_EQ(e.status, int(nested.size()));

    // EVAL of a value that evaluates itself again: 32 levels, then the failure.
    service.vars["SELF"] = u"$(eval,$(getvar,self))";
    e = run(service, u"$(eval,$(getvar,self))");
    EXPECT_EQ(utf8(e.text), " $(EVAL,?\?) ");
    EXPECT_GT(e.status, 0);

    // Each EVAL level nesting 40 calls deep: the depth cap ends it before
    // the EVAL limit does.
    std::u16string deep = u"$(eval,$(getvar,deep))";
    for (int k = 0; k < 40; ++k) deep = u"$(+," + deep + u")";
    deep = u"$(eval," + deep + u")";
    // The length is 22 for the inner call, 40 * 5 for the additions and 8 for the outer EVAL, 230
    // in all. Staying within 236 keeps the field limit of the previous case from ending the
    // expansion before the depth does.
    ASSERT_LE(deep.size(), 236u);
    service.vars["DEEP"] = deep;
    e = run(service, deep);
    EXPECT_GT(e.status, 0);
    EXPECT_LE(e.text.size(), 242u);
    // Only the tail of the failure text is searched for, so the test does not fix which function
    // reports the depth.
    EXPECT_NE(e.text.find(u",?\?) "), std::u16string::npos);

    // A service that throws leaves the evaluation; the next one starts afresh.
    service.throwOnVar = true;
    // The exception starts inside two open EVAL calls.
    EXPECT_EQ(thrownCode([&] { run(service, u"$(eval,$(eval,$(getvar,x)))"); }), int(eInvalidInput));
    service.throwOnVar = false;
    EXPECT_EQ(utf8(run(service, u"$(eval,\"$(+,1,1)\")").text), "2");
}

// The whole part of the number picks the day, counted from midnight, and the fraction the time:
// 2451545.75 is 18:00 on 1 January 2000. In the picture MO is the month and MM the minutes. A date
// of 0 takes the clock's present time, hence 18:30:05.
TEST_F(DieselTest, DatesFollowThePicture)
{
    struct Case
    {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"$(edtime,2451545.5,YYYY-MO-DD HH:MM:SS)", "2000-01-01 12:00:00"},
        {u"$(edtime,2451545.75,H:MM am/pm)", "6:00 pm"},
        {u"$(edtime,2451545.75,H:MM AM/PM)", "6:00 PM"},
        {u"$(edtime,2451545.25,h a/p)", "6 a"},
        {u"$(edtime,2451545,DDDD MONTH D)", "Saturday January 1"},
        {u"$(edtime,2451546,ddd mon yy \"x\")", "Sun Jan 00 x"},
        {u"$(edtime,2451545.5,M/D/YYYY)", "1/1/2000"},
        {u"$(edtime,1e300,YYYY)", " $(EDTIME,?\?) "},
        {u"$(edtime,0,YYYY H:MM:SS)", "2000 18:30:05"},
    };
    // The replaced clock is put back at the end. Keep to EXPECT checks in between, since a failing
    // ASSERT would return early and leave the fixed clock to later tests.
    const WzClockFunction previous = setClockFunction(&fixedClock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(utf8(c.in));
        EXPECT_EQ(utf8(run(service, c.in).text), c.out);
    }
    // TIME: whole seconds since 1970 of the universal time of the clock.
    WzDateTime universal(WzDateTime::kUniversalNow);
    // The expected value is read while the fixed clock is still installed, so both sides start
    // from the same moment and no time zone is written into the test.
    EXPECT_EQ(utf8(run(service, u"$(time)").text), std::to_string(universal.toUnixSeconds()));
    setClockFunction(previous);
}

// Here the answers come through dieselEvaluate from a real drawing instead of the maps.
class DrawingDieselTest : public NewDatabaseFixture
{
protected:
    std::string evaluate(const char16_t* text, int* pStatus = nullptr)
    {
        char16_t out[kDieselBufferSize];
        const int status = dieselEvaluate(text, out, m_pDb.get());
        if (pStatus) *pStatus = status;
        return narrow(WzString(out));
    }
};

TEST_F(DrawingDieselTest, VariablesUnitsAndPropertiesComeFromTheDrawing)
{
    // These settings feed the one-argument RTOS and ANGTOS calls below, whose expected texts pass
    // the same modes and precisions explicitly.
    m_pDb->setLUNITS(2);
    m_pDb->setLUPREC(2);
    m_pDb->setAUNITS(0);
    m_pDb->setAUPREC(0);
    // A record variable comes out by name (its converter), a number in its
    // default text form.
    EXPECT_EQ(evaluate(u"$(getvar,textstyle)"), "Standard");
    EXPECT_EQ(evaluate(u"$(getvar, \"AnnotativeDwg\" )"), "0");
    int status = 0;
    EXPECT_EQ(evaluate(u"$(getvar,NoSuchVariable)", &status), " $(GETVAR,?\?) ");
    EXPECT_GT(status, 0);
    // The cast through an unsigned byte keeps the zero-suppression value within 0 to 255 before it
    // widens to int.
    EXPECT_EQ(evaluate(u"$(rtos,1.25)"), narrow(formatLengthText(1.25, 2, 2, int(std::uint8_t(m_pDb->dimzin())), 0)));
    EXPECT_EQ(evaluate(u"$(angtos,1.5707963267949)"), narrow(formatAngleText(1.5707963267949, 0, 0, int(std::uint8_t(m_pDb->dimzin())), 0)));

    const WzDbDatabaseSummaryInfoPtr pInfo = databaseSummaryInfo(m_pDb.get());
    pInfo->setTitle(WzString(u"Ground floor"));
    pInfo->addCustom(WzString(u"Client"), WzString(u"Acme"));
    // The edited summary is stored before the evaluations that read it.
    putSummaryInfo(pInfo.get());
    EXPECT_EQ(evaluate(u"$(getprop,title)"), "Ground floor");
    // A leading % asks for a custom property, matched without regard to case: %CLIENT finds
    // Client. An unknown custom name fails just as an unknown standard one does.
    EXPECT_EQ(evaluate(u"$(getprop,%CLIENT)"), "Acme");
    EXPECT_EQ(evaluate(u"$(getprop,%nobody)"), " $(GETPROP,?\?) ");
    EXPECT_EQ(evaluate(u"$(getprop,colour)"), " $(GETPROP,?\?) ");
    // The process environment never reaches a drawing's text.
    EXPECT_EQ(evaluate(u"[$(getenv,PATH)]", &status), "[]");
    EXPECT_EQ(status, 0);
}
} // namespace diesel_test
