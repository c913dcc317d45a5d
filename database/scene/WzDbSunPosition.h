#pragma once
// Where the sun stands for a local date and time at a place: azimuth and
// altitude in degrees and the unit direction toward the sun, after the
// drawing's north direction.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"

struct WzSunPositionInputs
{
    std::int32_t julianDay = 0;
    std::uint32_t milliseconds = 0;
    bool daylightSaving = false;
    double longitude = 0.0;
    double latitude = 0.0;
    std::int32_t timeZone = 0;
    double northDirection = 0.0;
    bool operator==(const WzSunPositionInputs&) const = default;
};

struct WzSunPosition
{
    double azimuth = 0.0;
    double altitude = 0.0;
    WzGeVector3d direction{0.0, 0.0, 0.0};
};

// False when the date, moved by the time zone and daylight saving, falls
// outside the days the calendar holds; the position is then left as it is.
bool wzComputeSunPosition(const WzSunPositionInputs& in, WzSunPosition& out);

// The direction toward the sun for an azimuth and an altitude in degrees and
// a north direction in radians.
WzGeVector3d wzSunDirectionOf(double azimuth, double altitude, double northDirection) noexcept;
