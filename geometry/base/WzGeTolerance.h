#pragma once
// Tolerances of the geometry tests: one for directions and lengths of vectors,
// one for distances between points.

class WzGeTolerance
{
public:
    constexpr WzGeTolerance() noexcept = default;
    constexpr WzGeTolerance(double vectorTol, double pointTol) noexcept
        : vectorValue(vectorTol), pointValue(pointTol) {}

    // The double nearest to 1e-10.
    static constexpr double kDefault = 1e-10;

    double vectorValue = kDefault;
    double pointValue = kDefault;
};
