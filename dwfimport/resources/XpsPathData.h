#pragma once
// The abbreviated path markup of a DWFx page's paths and clips ("F1 M 0,0
// L 10,0 C ... Z"), read into figures of points: curves and arcs are
// flattened into a bounded number of chords, and the whole geometry holds
// at most a given number of points. Markup that is not whole (an unknown
// command, a missing or non-finite number) reads as nothing, with the
// reason.

#include <cstddef>
#include <string>
#include <vector>

namespace HV_DWF_IMPORT {

struct XpsPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct XpsFigure
{
    std::vector<XpsPoint> points;
    bool closed = false;
};

struct XpsPathGeometry
{
    std::vector<XpsFigure> figures;
    // F1: the nonzero rule; F0 (the default): even-odd.
    bool nonZero = false;
};

// Chords one curve segment or arc becomes.
constexpr std::size_t kXpsCurveChords = 16;
// Points one path's geometry may hold.
constexpr std::size_t kXpsMaxPathPoints = 200000;

// False (geometry empty, why set) when the markup is not whole or its
// points would pass maxPoints.
bool readXpsPathData(const std::u16string& data, XpsPathGeometry& geometry, const char*& why,
                     std::size_t maxPoints = kXpsMaxPathPoints);

} // namespace HV_DWF_IMPORT
