#pragma once
// A moment in time as a Julian day number and the milliseconds past midnight
// of that day. Drawings keep creation, update and editing times in this form;
// DXF and system variables carry it packed into one double (day + ms / 86400000).
//
// Range checks throw WzError 145 "Out of range" and store nothing of the
// failing component.

#include <cstdint>

class WzString;

class WzDateTime
{
public:
    enum InitialValue
    {
        kZero = 0,        // both fields 0: no date, or the base of a duration
        kLocalNow = 2,    // the current local time
        kUniversalNow = 3 // the current universal time
    };

    explicit WzDateTime(InitialValue kind = kZero);

    // The current universal time.
    static void currentUniversal(WzDateTime& out);

    // Raw fields and the packed value (no checks).
    std::uint32_t dayNumber() const noexcept { return m_day; }
    void setDayNumber(std::uint32_t day) noexcept { m_day = day; }
    std::uint32_t millisecondOfDay() const noexcept { return m_msec; }
    void setMillisecondOfDay(std::uint32_t msec) noexcept { m_msec = msec; }
    void setDayAndMillisecond(std::uint32_t day, std::uint32_t msec) noexcept
    {
        m_day = day;
        m_msec = msec;
    }
    double asDouble() const noexcept;
    // Negative values are ignored; NaN, infinities and values whose day number
    // does not fit 32 bits throw 145.
    void setFromDouble(double packed);

    // Calendar date (proleptic Gregorian). Day number 0 reads as 1/1/1990; a
    // year outside 1801-32767 reads as 1/1/1601.
    void calendarDate(short& month, short& day, short& year) const;
    short month() const;
    short dayOfMonth() const;
    short year() const;
    // Month 1-12, day 1-31, year above 0; a day past the month's end rolls into
    // the next month. The milliseconds stay.
    void setCalendarDate(short month, short day, short year);
    void setMonth(short month);
    void setDayOfMonth(short day);
    // 0 Sunday ... 6 Saturday.
    short weekday() const noexcept;

    // Time of day (the day number is not touched).
    short hour() const noexcept;
    short minute() const noexcept;
    short second() const noexcept;
    short millisecond() const noexcept;
    void timeOfDay(short& hour, short& minute, short& second, short& millisecond) const noexcept;
    void setHour(short hour);
    void setMinute(short minute);
    void setSecond(short second);
    void setTimeOfDay(short hour, short minute, short second, short millisecond);

    bool operator==(const WzDateTime& other) const noexcept
    {
        return m_day == other.m_day && m_msec == other.m_msec;
    }
    bool operator!=(const WzDateTime& other) const noexcept { return !(*this == other); }
    bool operator<(const WzDateTime& other) const noexcept
    {
        return m_day != other.m_day ? m_day < other.m_day : m_msec < other.m_msec;
    }
    // Sum of two values (one usually a duration); 145 when the day overflows.
    WzDateTime& operator+=(const WzDateTime& other);
    // Difference; 145 when `other` is later than this value.
    WzDateTime& operator-=(const WzDateTime& other);

    // Zone conversions with the local offset in force at the value's own date.
    void convertLocalToUniversal();
    void convertUniversalToLocal();

    // Seconds since 1 January 1970 00:00.
    std::int64_t toUnixSeconds() const;
    void setFromUnixSeconds(std::int64_t seconds);

    // "Sat Jan  1 12:00:00 2000": the seconds of toUnixSeconds shown in the
    // local zone (no line break).
    void toCTimeText(WzString& text) const;
    // Formats with a strftime pattern in the "C" locale; an empty pattern or
    // an empty result leaves `text` unchanged.
    void formatText(const WzString& format, WzString& text) const;

private:
    std::uint32_t m_day = 0;
    std::uint32_t m_msec = 0;
};
