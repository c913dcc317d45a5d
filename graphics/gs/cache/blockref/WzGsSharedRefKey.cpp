/*
 * Builds the key under which block references can share one recording, and ranks two keys field by
 * field. The constructor copies the effective traits and the scale but leaves the path empty, so a
 * path has to be set before the key is compared. The first field that differs decides the order.
 */
#include "graphics/gs/cache/blockref/WzGsSharedRefKey.h"

#include <algorithm>

#include "gi/WzGiSubEntityTraitsData.h"

namespace
{
// Ranks ids by stub address, so the order only tells ids apart and may differ between runs.
std::uintptr_t srkId(WzDbObjectId id) noexcept { return reinterpret_cast<std::uintptr_t>(id.stub()); }

// -1, 0 or 1; equal within the tolerance.
int srkTolerant(double a, double b) noexcept
{
    // With the tolerance of 1e-10, 1.0 against 1.00000000005 gives 0, while 1.0 against 1.1 gives
    // -1.
    const double d = a - b;
    if (d > WzGsSharedRefKey::kScaleTolerance) return 1;
    if (d < -WzGsSharedRefKey::kScaleTolerance) return -1;
    return 0;
}

// Comparing instead of subtracting keeps signed values from overflowing and unsigned ones from
// wrapping.
template <class T> int srkExact(T a, T b) noexcept { return a < b ? -1 : (b < a ? 1 : 0); }
}  // namespace

WzGsSharedRefKey::WzGsSharedRefKey(WzDbObjectId container, const WzGiSubEntityTraitsData& traits,
                                   bool plotGeneration, const double scales[3])
    : containerId(container),
      layerId(traits.m_layerId),
      linetypeId(traits.m_linetypeId),
      color(traits.m_color.color()),
      lineWeight(traits.m_lineWeight),
      linetypeScale(traits.m_linetypeScale),
      plotStyleNameType(plotGeneration ? traits.m_plotStyleNameType : 2),
      plotStyleNameId(plotGeneration ? traits.m_plotStyleNameId : WzDbObjectId()),
      materialId(traits.m_materialId),
      transparency(traits.m_transparency)
{
    // The array parameter is really a pointer, so the caller must supply three readable doubles.
    std::copy(scales, scales + 3, scale);
}

bool operator<(const WzGsSharedRefKey& a, const WzGsSharedRefKey& b) noexcept
{
    const int exact[] = {
        srkExact(srkId(a.containerId), srkId(b.containerId)),
        srkExact(srkId(a.layerId), srkId(b.layerId)),
        srkExact(srkId(a.linetypeId), srkId(b.linetypeId)),
        srkExact(a.color, b.color),
        srkExact(a.lineWeight, b.lineWeight),
        srkExact(srkId(a.materialId), srkId(b.materialId)),
        srkExact(a.transparency, b.transparency),
    };
    for (const int c : exact)
        if (c != 0) return c < 0;
    const int tolerant[] = {
        srkTolerant(a.linetypeScale, b.linetypeScale),
        srkTolerant(a.scale[0], b.scale[0]),
        srkTolerant(a.scale[1], b.scale[1]),
        srkTolerant(a.scale[2], b.scale[2]),
    };
    for (const int c : tolerant)
        if (c != 0) return c < 0;
    if (const int c = srkExact(a.plotStyleNameType, b.plotStyleNameType)) return c < 0;
    if (const int c = srkExact(srkId(a.plotStyleNameId), srkId(b.plotStyleNameId))) return c < 0;
    // A path that is a prefix of the other sorts first, {5} before {5, 7}; identical paths give
    // false both ways, which makes the keys equivalent.
    return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end());
}
