/*
 * Exercises a time stamp made of a Julian day number and a millisecond of the day. The tests build
 * stamps from raw parts, convert them to packed doubles, calendar fields, Unix seconds, local time
 * and text, and compare the results with known dates. Rejected input must raise eOutOfRange, and
 * many tests also check that the stamp kept its former value. Tests that depend on the time zone
 * hold a guard that changes the TZ variable of the whole process until it goes out of scope.
 */
#include "runtime/values/WzDateTime.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace
{
// Stores both parts without a range check, which lets later tests make a stamp with 86400000 ms,
// one past the last millisecond of a day.
WzDateTime dateAt(std::uint32_t day, std::uint32_t ms)
{
    WzDateTime v;
    v.setDayAndMillisecond(day, ms);
    return v;
}

// Passes only if the call throws a WzError with eOutOfRange. An exception of another type is not
// caught here and fails the whole test.
template <class F>
void expectDateOutOfRange(F f, const char* what)
{
    try
    {
        f();
        ADD_FAILURE() << what << ": no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eOutOfRange) << what;
    }
}

// Each UTF-16 unit is cut to one char, so this suits only ASCII text.
std::string dateText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i)
        out.push_back(static_cast<char>(s.chars()[i]));
    return out;
}

// Runs a test body in a fixed time zone and restores the previous one.
class DateZoneGuard
{
public:
    explicit DateZoneGuard(const char* tz)
    {
        // The old value is copied before setenv runs, because the pointer from getenv may not stay
        // valid after the environment changes.
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had)
            m_old = old;
        setenv("TZ", tz, 1);
        // The C library takes up the new TZ value here.
        tzset();
    }
    ~DateZoneGuard()
    {
        // An unset TZ and an empty one mean different things, so the guard remembers whether the
        // variable existed at all.
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// Central European time written as a POSIX rule, so no zone database is needed.
constexpr const char* kDateCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
} // namespace

TEST(WzDateTime, PackedValue)
{
    WzDateTime v = dateAt(2451545, 43200000);
    // 43200000 ms is half of the 86400000 in a day, hence the fraction .5.
    EXPECT_EQ(v.asDouble(), 2451545.5);
    WzDateTime w;
    w.setFromDouble(2451545.5);
    EXPECT_EQ(w, v);
    // A negative finite number is ignored without an error and the stamp keeps its value, whereas
    // the numbers in the list below throw.
    w.setFromDouble(-1.0);
    EXPECT_EQ(w, v);
    // A packed value just below midnight stays inside the day.
    w.setFromDouble(std::nextafter(2451546.0, 0.0));
    EXPECT_EQ(w.dayNumber(), 2451545u);
    EXPECT_LT(w.millisecondOfDay(), 86400000u);

    // 4294967296 is 2^32, the first day number that does not fit in 32 bits.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 4294967296.0, 1e300};
    w = v;
    for (double d : bad)
    {
        expectDateOutOfRange([&] { w.setFromDouble(d); }, "setFromDouble");
        EXPECT_EQ(w, v);
    }
}

TEST(WzDateTime, JulianDayAndCalendar)
{
    struct Case { std::uint32_t day; short month, dom, year; };
    // Day 0 reads as 1 January 1990. Days before 1801, and the largest day number, read as 1
    // January 1601.
    const Case cases[] = {
        {2451545, 1, 1, 2000}, {2440588, 1, 1, 1970}, {0, 1, 1, 1990},
        {2378861, 1, 1, 1601}, // 31 December 1800 reads as the fallback
        {2378862, 1, 1, 1801}, {2451604, 2, 29, 2000}, {2488069, 12, 31, 2099},
        {0xFFFFFFFFu, 1, 1, 1601},
    };
    for (const Case& c : cases)
    {
        short m = 0, d = 0, y = 0;
        dateAt(c.day, 0).calendarDate(m, d, y);
        EXPECT_EQ(m, c.month) << c.day;
        EXPECT_EQ(d, c.dom) << c.day;
        EXPECT_EQ(y, c.year) << c.day;
    }

    // Every day of four centuries converts to the calendar and back.
    for (std::uint32_t day = 2378862; day < 2378862 + 146097; ++day)
    {
        short m, d, y;
        WzDateTime v = dateAt(day, 0);
        v.calendarDate(m, d, y);
        WzDateTime w;
        w.setCalendarDate(m, d, y);
        // An assertion stops at the first bad day instead of reporting up to 146097 of them.
        ASSERT_EQ(w.dayNumber(), day);
    }

    WzDateTime v = dateAt(0, 1234);
    // The day is checked against 31, not against the length of the month. February 2001 has 28
    // days, so the 31st runs on three days to 3 March, and the time of day stays as it was.
    v.setCalendarDate(2, 31, 2001);
    EXPECT_EQ(v.dayNumber(), 2451972u); // 3 March 2001
    EXPECT_EQ(v.millisecondOfDay(), 1234u);
    // Saturday is 6 and Thursday is 4, as in tm_wday.
    EXPECT_EQ(dateAt(2451545, 0).weekday(), 6);
    EXPECT_EQ(dateAt(2440588, 0).weekday(), 4);

    v.setCalendarDate(5, 20, 2010);
    v.setMonth(12);
    EXPECT_EQ(v.month(), 12);
    EXPECT_EQ(v.dayOfMonth(), 20);
    v.setDayOfMonth(1);
    EXPECT_EQ(v.year(), 2010);
    EXPECT_EQ(v.dayOfMonth(), 1);

    const WzDateTime before = v;
    // In order: month too large, day too large, year zero, month zero, month negative.
    const short badDates[][3] = {{13, 1, 2000}, {1, 32, 2000}, {1, 1, 0}, {0, 1, 2000}, {-1, 1, 2000}};
    for (const auto& b : badDates)
    {
        expectDateOutOfRange([&] { v.setCalendarDate(b[0], b[1], b[2]); }, "setCalendarDate");
        EXPECT_EQ(v, before);
    }
    expectDateOutOfRange([&] { v.setMonth(13); }, "setMonth");
    expectDateOutOfRange([&] { v.setDayOfMonth(0); }, "setDayOfMonth");
    EXPECT_EQ(v, before);
}

TEST(WzDateTime, TimeOfDay)
{
    WzDateTime v = dateAt(2451545, 0);
    v.setTimeOfDay(13, 45, 30, 250);
    EXPECT_EQ(v.millisecondOfDay(), 13u * 3600000 + 45u * 60000 + 30u * 1000 + 250);
    short h, m, s, ms;
    v.timeOfDay(h, m, s, ms);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(m, 45);
    EXPECT_EQ(s, 30);
    EXPECT_EQ(ms, 250);
    v.setMinute(5);
    v.setSecond(59);
    EXPECT_EQ(v.minute(), 5);
    EXPECT_EQ(v.second(), 59);
    EXPECT_EQ(v.hour(), 13);
    EXPECT_EQ(v.millisecond(), 250);

    const WzDateTime before = v;
    expectDateOutOfRange([&] { v.setHour(24); }, "setHour");
    expectDateOutOfRange([&] { v.setHour(-1); }, "setHour negative");
    expectDateOutOfRange([&] { v.setMinute(60); }, "setMinute");
    expectDateOutOfRange([&] { v.setSecond(60); }, "setSecond");
    EXPECT_EQ(v, before);
    expectDateOutOfRange([&] { v.setTimeOfDay(1, 2, 3, 1000); }, "millisecond");
    // Only the day is compared after this failure; the test says nothing about the time of day.
    EXPECT_EQ(v.dayNumber(), before.dayNumber());
}

TEST(WzDateTime, Arithmetic)
{
    WzDateTime v = dateAt(2451545, 23 * 3600000u + 30 * 60000u);
    // 84600000 + 3600000 = 88200000 ms, which is a full day and 1800000 ms, so the day number goes
    // up by one. The subtraction below borrows that day back.
    v += dateAt(0, 3600000);
    EXPECT_EQ(v, dateAt(2451546, 30 * 60000u));
    v -= dateAt(0, 3600000);
    EXPECT_EQ(v, dateAt(2451545, 23 * 3600000u + 30 * 60000u));
    WzDateTime later = dateAt(2451546, 0);
    // One whole day less one hour: the days differ by 1, and the borrow turns that into 0 days and
    // 23 hours.
    later -= dateAt(2451545, 3600000);
    EXPECT_EQ(later, dateAt(0, 23 * 3600000u));
    EXPECT_TRUE(dateAt(1, 5) < dateAt(2, 0));
    EXPECT_TRUE(dateAt(2, 0) < dateAt(2, 1));
    EXPECT_FALSE(dateAt(2, 1) < dateAt(2, 1));

    WzDateTime early = dateAt(10, 0);
    expectDateOutOfRange([&] { early -= dateAt(10, 1); }, "negative difference");
    EXPECT_EQ(early, dateAt(10, 0));
    // The largest day and millisecond together; one more millisecond would carry into a day number
    // beyond 32 bits.
    WzDateTime huge = dateAt(0xFFFFFFFFu, 86399999);
    expectDateOutOfRange([&] { huge += dateAt(0, 1); }, "overflow");
}

TEST(WzDateTime, UnixSeconds)
{
    EXPECT_EQ(dateAt(2440588, 0).toUnixSeconds(), 0);
    // A default stamp counts as 1 January 1990, which is 7305 days of 86400 seconds after 1970.
    EXPECT_EQ(WzDateTime().toUnixSeconds(), 631152000);
    EXPECT_EQ(dateAt(2451545, 43200000).toUnixSeconds(), 946728000);
    WzDateTime v;
    v.setFromUnixSeconds(86401);
    EXPECT_EQ(v, dateAt(2440589, 1000));
    // Seconds before 1970 must round down to the earlier day. Plain integer division would give
    // day 0 of the epoch and a negative time.
    v.setFromUnixSeconds(-1);
    EXPECT_EQ(v, dateAt(2440587, 86399000));
    EXPECT_EQ(v.toUnixSeconds(), -1);
    expectDateOutOfRange([&] { v.setFromUnixSeconds(std::numeric_limits<std::int64_t>::max()); }, "huge");
    expectDateOutOfRange([&] { dateAt(2451545, 86400000).toUnixSeconds(); }, "hour 24");
}

TEST(WzDateTime, ZoneConversionUsesTheOffsetOfTheStampsDate)
{
    // In a POSIX rule the sign is reversed, so CET-1 is one hour ahead of UTC. Summer time runs
    // from the last Sunday of March to the last Sunday of October.
    DateZoneGuard zone(kDateCentralEurope);
    // Winter: one hour east of Greenwich; summer: two, whatever today is.
    WzDateTime winter;
    winter.setCalendarDate(1, 15, 2021);
    winter.setTimeOfDay(12, 0, 0, 500);
    WzDateTime summer;
    summer.setCalendarDate(7, 15, 2021);
    summer.setTimeOfDay(12, 0, 0, 500);

    WzDateTime w = winter;
    w.convertLocalToUniversal();
    EXPECT_EQ(w.hour(), 11);
    // The half second must survive a conversion that shifts the stamp by whole hours.
    EXPECT_EQ(w.millisecond(), 500);
    WzDateTime s = summer;
    s.convertLocalToUniversal();
    EXPECT_EQ(s.hour(), 10);
    s.convertUniversalToLocal();
    EXPECT_EQ(s, summer);
    w.convertUniversalToLocal();
    EXPECT_EQ(w, winter);

    // Across midnight and the year boundary.
    WzDateTime newYear;
    newYear.setCalendarDate(1, 1, 2000);
    newYear.setTimeOfDay(0, 30, 0, 0);
    newYear.convertLocalToUniversal();
    EXPECT_EQ(newYear.year(), 1999);
    EXPECT_EQ(newYear.month(), 12);
    EXPECT_EQ(newYear.dayOfMonth(), 31);
    EXPECT_EQ(newYear.hour(), 23);

    WzDateTime bad = dateAt(2451545, 86400000);
    expectDateOutOfRange([&] { bad.convertLocalToUniversal(); }, "milliseconds past the day");
}

TEST(WzDateTime, CurrentTimeIsPlausible)
{
    // With a zero offset the local stamp and the universal one must agree with time(); in another
    // zone the local one would be off by hours.
    DateZoneGuard zone("UTC0");
    WzDateTime local(WzDateTime::kLocalNow);
    WzDateTime universal(WzDateTime::kUniversalNow);
    WzDateTime current;
    WzDateTime::currentUniversal(current);
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(local.toUnixSeconds() - now), 5);
    EXPECT_LE(std::llabs(universal.toUnixSeconds() - now), 5);
    EXPECT_LE(std::llabs(current.toUnixSeconds() - now), 5);
    EXPECT_EQ(WzDateTime(WzDateTime::kZero), WzDateTime());
}

TEST(WzDateTime, TextForms)
{
    DateZoneGuard zone("UTC0");
    WzString text;
    dateAt(2451545, 12 * 3600000u + 34 * 60000u + 56000u).toCTimeText(text);
    // The day is padded to two columns as ctime does, but the text has no newline at the end.
    EXPECT_EQ(dateText(text), "Sat Jan  1 12:34:56 2000");

    WzDateTime v = dateAt(2451545, 12 * 3600000u + 34 * 60000u + 56000u);
    WzString out(u"unchanged");
    v.formatText(WzString(u"%Y-%m-%d %H:%M:%S %a %b"), out);
    EXPECT_EQ(dateText(out), "2000-01-01 12:34:56 Sat Jan");
    WzString kept(u"kept");
    // An empty pattern leaves the output text alone instead of clearing it.
    v.formatText(WzString(), kept);
    EXPECT_EQ(dateText(kept), "kept");
    v.formatText(WzString(u"%p"), kept);
    EXPECT_EQ(dateText(kept), "PM");
    // A pattern whose result does not fit 256 characters leaves the text.
    std::u16string longPattern(300, u'x');
    WzString same(u"same");
    v.formatText(WzString(longPattern.c_str()), same);
    EXPECT_EQ(dateText(same), "same");
}
