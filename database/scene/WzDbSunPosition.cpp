/*
 * Turns a local date, time and place into the sun's azimuth, altitude and direction by the usual
 * low-precision solar series. The clock time is first moved to universal time. The calendar date
 * then gives a Julian date, and from that come the sun's declination and the equation of time,
 * which with the longitude give the hour angle. Angles are in degrees except where a name or a
 * factor of kSunRad shows radians, and the north direction comes in radians. Nothing is kept
 * between calls.
 */
#include "database/scene/WzDbSunPosition.h"

#include <algorithm>
#include <cmath>

#include "runtime/values/WzDateTime.h"

namespace
{
constexpr double kSunPi = 3.14159265358979323846;
constexpr double kSunRad = kSunPi / 180.0;
constexpr std::int64_t kSunDayMs = 86400000;

double sunSin(double degrees) { return std::sin(degrees * kSunRad); }
double sunCos(double degrees) { return std::cos(degrees * kSunRad); }

// Degrees into [0, 360): the reduction is one step whatever the value.
double sunReduced(double degrees)
{
    // One fmod copes with large angles, but it keeps the sign of its argument: -30 stays -30 and
    // the next line makes it 330.
    const double r = std::fmod(degrees, 360.0);
    return r < 0.0 ? r + 360.0 : r;
}

// The time zone's offset in milliseconds (signed as it moves local time to
// universal time); zero for a code that names no zone.
std::int64_t sunZoneOffset(std::int32_t zone)
{
    // The code is hours and minutes followed by one more digit, which is dropped: 5300 gives q =
    // 530, so h = 5 and m = 30, and the offset is -19800000 ms.
    const std::int32_t q = zone / 10;
    const std::int32_t h = q / 100;
    const std::int32_t m = (q < 0 ? -q : q) % 100;
    if (h < -12 || h > 13 || (m != 0 && m != 30)) return 0;
    const std::int64_t offset = (std::int64_t(h < 0 ? -h : h) * 60 + m) * 60000;
    // The sign comes from q and not from h, because a zone of minus half an hour has h = 0. A zone
    // of -8000 gives +28800000.
    return q > 0 ? -offset : offset;
}

double sunRefraction(double zenith)
{
    // Works on the elevation in degrees with a separate fit for high, low and below-horizon sun.
    // The fits give arc seconds, hence the division by 3600; at the horizon 1735 / 3600 lifts the
    // sun by about 0.48 degrees.
    const double e0 = 90.0 - zenith;
    if (e0 > 85.0) return 0.0;
    const double tn = std::tan(e0 * kSunRad);
    double r;
    if (e0 > 5.0)
        r = 58.1 / tn - 0.07 / (tn * tn * tn) + 0.000086 / std::pow(tn, 5);
    else if (e0 > -0.575)
        r = 1735.0 + e0 * (-518.2 + e0 * (103.4 + e0 * (-12.79 + 0.711 * e0)));
    else
        r = -20.774 / tn;
    return r / 3600.0;
}
} // namespace

WzGeVector3d wzSunDirectionOf(double azimuth, double altitude, double northDirection) noexcept
{
    // (0, 1, 0) turned by the altitude about X, then by the azimuth and the
    // north direction about Z; x negated last.
    const double ca = sunCos(altitude), sa = sunSin(altitude);
    const double az = azimuth * kSunRad + northDirection;
    // With a north direction of 0, azimuth 90 and altitude 0 give x = -1, returned as (1, 0, 0):
    // azimuths run clockwise from +Y.
    const double x = -ca * std::sin(az), y = ca * std::cos(az);
    return WzGeVector3d(-x, y, sa);
}

bool wzComputeSunPosition(const WzSunPositionInputs& in, WzSunPosition& out)
{
    // Days and time of day become one 64-bit count, so an offset that crosses midnight carries
    // into the day by itself.
    std::int64_t t = std::int64_t(in.julianDay) * kSunDayMs + std::int64_t(in.milliseconds);
    t += sunZoneOffset(in.timeZone);
    // Summer time puts the clocks an hour ahead of the zone's time, east and
    // west alike.
    if (in.daylightSaving) t -= 3600000;
    // Must precede the casts below, which would wrap a negative or too large day number. Nothing
    // has been written to out yet.
    if (t < 0 || t / kSunDayMs > std::int64_t(UINT32_MAX)) return false;
    WzDateTime local;
    // From here on the date and hours are universal time, whatever the variable's name. 15:00 in
    // zone -8000 has become 23:00 of the same day.
    local.setDayAndMillisecond(std::uint32_t(t / kSunDayMs), std::uint32_t(t % kSunDayMs));
    short month = 1, day = 1, year = 1;
    local.calendarDate(month, day, year);
    const double hours = local.hour(), minutes = local.minute(), seconds = local.second();

    double yp = year, mp = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (month < 3)
    {
        yp -= 1.0;
        mp += 12.0;
    }
    const double a = std::floor(yp / 100.0);
    // The Julian date at midnight, hence the half: 21 September 2011 gives 2455825.5.
    const double jd = std::floor(365.25 * (yp + 4716.0)) + std::floor(30.6001 * (mp + 1.0)) + day + 2.0 - a +
                      std::floor(a / 4.0) - 1524.5;
    // Julian centuries since J2000, the argument of the series below.
    const double T = (jd + (hours + minutes / 60.0 + seconds / 3600.0) / 24.0 - 2451545.0) / 36525.0;

    const double l0 = sunReduced(280.46646 + T * (36000.76983 + 0.0003032 * T));
    const double ma = 357.52911 + T * (35999.05029 - 0.0001537 * T);
    const double e = 0.016708634 - T * (0.000042037 + 0.0000001267 * T);
    const double omega = 125.04 - 1934.136 * T;
    const double eps =
        23.0 + (26.0 + (21.448 - T * (46.815 + T * (0.00059 - 0.001813 * T))) / 60.0) / 60.0 + 0.00256 * sunCos(omega);
    const double c = sunSin(ma) * (1.914602 - T * (0.004817 + 0.000014 * T)) + sunSin(2 * ma) * (0.019993 - 0.000101 * T) +
                     sunSin(3 * ma) * 0.000289;
    const double lambda = l0 + c - 0.00569 - 0.00478 * sunSin(omega);
    const double delta = std::asin(sunSin(eps) * sunSin(lambda)) / kSunRad;

    const double y = std::pow(std::tan(eps * kSunRad / 2.0), 2);
    const double l0r = l0 * kSunRad, mar = ma * kSunRad;
    // The equation of time in minutes: the bracket is in radians, and one degree of rotation takes
    // 4 minutes.
    const double eqTime = 4.0 / kSunRad *
                          (y * std::sin(2 * l0r) - 2 * e * std::sin(mar) + 4 * e * y * std::sin(mar) * std::cos(2 * l0r) -
                           0.5 * y * y * std::sin(4 * l0r) - 1.25 * e * e * std::sin(2 * mar));

    // True solar time in minutes. The hours are universal, so the longitude (east positive) enters
    // whole and no zone term appears.
    double tst = 60.0 * hours + minutes + seconds / 60.0 + eqTime + 4.0 * in.longitude;
    if (tst > 1440.0) tst = std::fmod(tst, 1440.0);
    double hourAngle = tst / 4.0 - 180.0;
    // Catches a negative solar time, which the reduction above leaves alone: -428 minutes give
    // -287, then 73 degrees.
    if (hourAngle < -180.0) hourAngle += 360.0;

    const double phi = in.latitude;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    const double cosZenith = std::clamp(sunCos(phi) * sunCos(delta) * sunCos(hourAngle) + sunSin(phi) * sunSin(delta),
                                        -1.0, 1.0);
    const double zenith = std::acos(cosZenith) / kSunRad;
    const double altitude = 90.0 - (zenith - sunRefraction(zenith));

    double azimuth;
    const double denominator = sunSin(zenith) * sunCos(phi);
    // At a pole or with the sun overhead the azimuth has no meaning and the division below would
    // blow up, so a fixed value is used.
    if (std::fabs(denominator) <= 0.001)
        azimuth = phi > 0.0 ? 180.0 : 0.0;
    else
    {
        const double x = std::clamp((sunSin(phi) * sunCos(zenith) - sunSin(delta)) / denominator, -1.0, 1.0);
        azimuth = 180.0 - std::acos(x) / kSunRad;
        // acos cannot tell morning from afternoon; a positive hour angle is afternoon and puts the
        // sun in the west, so 120 becomes -120 and then 240.
        if (hourAngle > 0.0) azimuth = -azimuth;
        if (azimuth < 0.0) azimuth += 360.0;
    }
    // Brings the result into -180 up to but not including 180: 240 becomes -120, 90 stays 90 and
    // 180 becomes -180.
    azimuth -= 360.0;
    if (azimuth < -180.0) azimuth += 360.0;

    out.azimuth = azimuth;
    out.altitude = altitude;
    // Only the direction is turned by the north direction; the stored azimuth stays relative to
    // true north.
    out.direction = wzSunDirectionOf(azimuth, altitude, in.northDirection);
    return true;
}
