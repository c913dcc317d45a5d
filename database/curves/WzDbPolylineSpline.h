#pragma once
// The uniform B-spline that spline-fitted 2D and 3D polylines sample through
// their frame points: clamped at both ends when open, periodic when closed.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"

// More generated vertices than this are refused (nothing changes).
inline constexpr std::uint64_t kMaxSplineFitVertices = 1000000;

// The number of sample points for f frame points of a spline of the degree
// with |segments| per span (the second control point of a cubic of three
// frame points counts twice); computed in 64 bits.
std::uint64_t splineFitSampleCount(std::uint64_t frames, int degree, bool closed, std::uint64_t segments);

// The sample points, evenly spaced in parameter: count points over [0, 1]
// for an open spline, count points round a closed one (its start not
// repeated).
std::vector<WzGePoint3d> sampleUniformBSpline(std::vector<WzGePoint3d> frame, int degree, bool closed,
                                              std::uint64_t count);
