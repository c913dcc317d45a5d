// Crossing lists of the sides of a face's parameter domain.

#include "modeler/brep_render/tess/loops/wrSideCrossingsImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/errors/WzError.h"

namespace
{
// Keeps the crossings of one side in order along it, so that neighbours of direction +1 and -1
// bound a piece of the side inside the face. Appending leaves the list unsorted; the tests of the
// first and last direction and the alternation repair sort it themselves, while takePartner,
// firstCrossing and lastCrossing rely on the order they find. Sorting moves crossings between
// slots, so an id outlives it but a pointer does not.
constexpr double kSameCoordinate = 1e-10;

int directionRank(std::int32_t direction) noexcept
{
    return direction == 1 ? 0 : (direction == -1 ? 2 : 1);
}
} // namespace

wrSideCrossings::wrSideCrossings(std::uint32_t base) : baseId(base), crossings(0, -100) {}

std::int32_t wrSideCrossings::append(double t, std::int32_t direction, std::int32_t loopIndex,
                                     std::int32_t pointRef, stNode* node)
{
    // Ids are the base plus a running count, as in 2000 + 3 = 2003; one more than the maximum
    // would fall into the next side's range.
    if (count >= kMaxCrossings) return -1;
    wrSideCrossing c;
    c.t = t;
    c.direction = direction;
    c.loopIndex = loopIndex;
    c.pointRef = pointRef;
    c.id = std::int32_t(baseId + count);
    c.node = node;
    c.side = std::int32_t(baseId / kMaxCrossings);
    crossings.append(c);
    ++count;
    return c.id;
}

void wrSideCrossings::sortCrossings()
{
    const std::uint32_t n = crossings.length();
    if (n < 2) return;
    std::vector<wrSideCrossing> v(crossings.begin(), crossings.end());
    std::stable_sort(v.begin(), v.end(), [](const wrSideCrossing& a, const wrSideCrossing& b) { return a.t < b.t; });
    // Runs of crossings each within the tolerance of the one before count as
    // one coordinate: +1 first, -1 last.
    for (std::size_t i = 0; i < v.size();)
    {
        std::size_t j = i + 1;
        while (j < v.size() && std::fabs(v[j].t - v[j - 1].t) <= kSameCoordinate) ++j;
        if (j - i > 1)
            std::stable_sort(v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(j),
                             [](const wrSideCrossing& a, const wrSideCrossing& b) {
                                 return directionRank(a.direction) < directionRank(b.direction);
                             });
        i = j;
    }
    for (std::uint32_t i = 0; i < n; ++i) crossings[i] = v[i];
}

// Rewrites only pairs at one coordinate, where the order of directions is arbitrary: +1 at 0, +1
// and +1 at 1, -1 at 2 becomes +1, -1, +1, -1. A lone crossing out of turn stays as it is.
void wrSideCrossings::repairAlternation()
{
    sortCrossings();
    std::int32_t expected = 1;
    const std::uint32_t n = crossings.length();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (crossings[i].direction == expected)
        {
            expected = -expected;
            continue;
        }
        if (i + 1 < n && std::fabs(crossings[i].t - crossings[i + 1].t) <= kSameCoordinate)
        {
            crossings[i].direction = expected;
            crossings[i + 1].direction = -expected;
        }
    }
}

// False for an empty list too, so callers that must tell the cases apart test isEmpty first.
bool wrSideCrossings::firstDirectionIsPlus()
{
    if (crossings.isEmpty()) return false;
    sortCrossings();
    return crossings[0].direction == 1;
}

bool wrSideCrossings::lastDirectionIsMinus()
{
    if (crossings.isEmpty()) return false;
    sortCrossings();
    return crossings[crossings.length() - 1].direction == -1;
}

// Leaves the order alone, so crossings at one coordinate may have -1 before +1 until the next
// sort.
void wrSideCrossings::flipDirectionsFrom(std::uint32_t i)
{
    for (; i < crossings.length(); ++i)
    {
        std::int32_t& d = crossings[i].direction;
        if (d == 1 || d == -1) d = -d;
    }
}

wrSideCrossing& wrSideCrossings::lastCrossing()
{
    if (crossings.isEmpty()) throw WzError_InvalidIndex();
    return crossings[crossings.length() - 1];
}

wrSideCrossing* wrSideCrossings::firstCrossing()
{
    return crossings.isEmpty() ? nullptr : &crossings[0];
}

// Corners are passed over because they have no loop to walk from.
wrSideCrossing* wrSideCrossings::firstOpenCrossing()
{
    for (std::uint32_t i = 0; i < crossings.length(); ++i)
        if (!crossings[i].used && crossings[i].loopIndex != -1) return &crossings[i];
    return nullptr;
}

wrSideCrossing* wrSideCrossings::takePartner(std::int32_t id)
{
    const std::uint32_t n = crossings.length();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        if (crossings[i].id != id) continue;
        crossings[i].used = true;
        // A -1 closes the interval opened just before it, a +1 opens one closed just after. With
        // +1 at 0.2 and -1 at 0.7, each is the other's partner; two equal signs in a row give
        // null. The partner is not marked used here, the caller does that.
        if (crossings[i].direction == -1)
            return i > 0 && crossings[i - 1].direction == 1 ? &crossings[i - 1] : nullptr;
        return i + 1 < n && crossings[i + 1].direction == -1 ? &crossings[i + 1] : nullptr;
    }
    return nullptr;
}
