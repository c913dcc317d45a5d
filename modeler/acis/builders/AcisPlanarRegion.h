#pragma once
// The model of a region: one planar face bounded by one closed loop of
// curves, as a body with one lump, one shell and one face on a plane.

#include <cstdint>

class WzGeCurve3d;

namespace ACIS
{
class File;

// The curves form one closed loop in their order, each starting where the
// one before ends. The model is cleared first; curves that do not lie in one
// plane, a kind no curve record takes, or a loop that cannot be built leave
// it empty and answer false.
bool makePlanarRegionBody(File& file, const WzGeCurve3d* const* curves, std::int32_t count);
} // namespace ACIS
