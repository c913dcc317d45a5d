#pragma once
// The tessellation settings of a body's renderer, copied whole by value by
// the render state and the render cache.

#include <cstdint>

struct wrRenderSettings
{
    // Compared by the cache validity check only.
    std::int32_t limitValue = 10000;
    // Largest mesh edge length in model units; 0 = no limit.
    double maxEdgeLength = 0.0;
    // Largest angle in degrees between neighbouring mesh normals.
    double maxNormalAngle = 15.0;
    double surfaceDeviation = 0.0;
    // Compared by the cache validity check only.
    double extraTolerance = 0.0;
    std::uint16_t linesPerKnotSpan = 2;
    // Samples of edges between faces without step limits; 0 = adaptive.
    std::int32_t edgeSampleCount = 0;
    // maxNormalAngle follows the resolution the body's caller passes.
    std::uint8_t angleFromResolution = 0;
    std::uint8_t paramOfSwitch = 0;
    std::uint8_t nurbsGridSwitch = 0;

    // With angleFromResolution set and 0.01 <= r <= 10: the normal angle
    // 12.342 - 8.8289 log10(r); true when that changed maxNormalAngle by more
    // than 1e-10 (the caller then drops the render cache).
    bool applyResolution(double resolution);
};
