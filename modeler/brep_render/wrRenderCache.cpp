/*
 * Keeps the triangulated faces of a body with the settings they were made with, and replays them
 * while a new draw asks for the same settings. The validity test also draws or empties the cache,
 * so its caller either is done or starts from a clear one. One transform is held for the whole
 * cache and pushed around the replay, apart from the mappers, which have transforms of their own.
 */
#include "modeler/brep_render/wrRenderCacheImpl.h"

#include <algorithm>

#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/AutoMaterialImpl.h"
#include "modeler/brep_render/ScopedTraitsColorImpl.h"

namespace
{
// Pops only what it pushed: the pointer is null when the push was skipped, so pushes and pops stay
// paired even if an element throws.
class CacheTransformScope
{
public:
    CacheTransformScope(const WzGeMatrix3d& xfm, WzGiGeometry* pGeometry)
        : m_pPushed(pushCacheTransform(xfm, pGeometry))
    {
    }
    CacheTransformScope(const CacheTransformScope&) = delete;
    CacheTransformScope& operator=(const CacheTransformScope&) = delete;
    ~CacheTransformScope()
    {
        if (m_pPushed) m_pPushed->popModelTransform();
    }

private:
    WzGiGeometry* m_pPushed;
};
} // namespace

// Returns the geometry only if a transform was pushed, which tells the caller that it owes a pop.
// A null geometry or an identity transform gives null.
WzGiGeometry* pushCacheTransform(const WzGeMatrix3d& xfm, WzGiGeometry* pGeometry)
{
    if (!pGeometry || xfm.isEqualTo(WzGeMatrix3d::kIdentity)) return nullptr;
    pGeometry->pushModelTransform(xfm);
    return pGeometry;
}

// Values are compared exactly, without tolerance, so the smallest change in one of them leads to a
// new tessellation.
bool wrRenderCache::sameSettings(const wrRenderSettings& a, const wrRenderSettings& b)
{
    return a.limitValue == b.limitValue && a.maxEdgeLength == b.maxEdgeLength &&
           a.maxNormalAngle == b.maxNormalAngle && a.surfaceDeviation == b.surfaceDeviation &&
           a.extraTolerance == b.extraTolerance && a.linesPerKnotSpan == b.linesPerKnotSpan &&
           a.edgeSampleCount == b.edgeSampleCount;
}

void wrRenderCache::clear()
{
    elements.clear();
    complete = false;
}

bool wrRenderCache::isValidFor(const wrRenderSettings& current, WzGiCommonDraw* pDraw)
{
    // A complete cache without elements does not count, so a body that produced no triangles is
    // walked again each time.
    if (complete && !elements.empty() && sameSettings(current, settings))
    {
        // Without a draw context a match still returns true, as there is nothing to fill.
        if (pDraw) drawCache(*pDraw);
        return true;
    }
    clear();
    transform = WzGeMatrix3d();
    return false;
}

void wrRenderCache::drawCache(WzGiCommonDraw& draw) const
{
    const CacheTransformScope pushed(transform, draw.rawGeometry());
    const AutoMaterial material(&draw);
    WzArray<std::uint8_t> codes;
    WzArray<std::int32_t> faces;
    // The largest sizes are found first so that the two scratch arrays are allocated once and
    // reused by all elements. Six list entries are two triangles and need 8 numbers, as each
    // triangle gets a leading count.
    std::uint32_t mostCodes = 0, mostFaces = 0;
    for (const wrRenderCacheElement& element : elements)
    {
        mostCodes = std::max(mostCodes, element.edgeVisibility.unpackedCount());
        mostFaces = std::max(mostFaces, element.faceList.count() / 3 * 4);
    }
    codes.reserve(mostCodes);
    faces.reserve(mostFaces);
    WzGiSubEntityTraits& traits = draw.subEntityTraits();
    for (const wrRenderCacheElement& element : elements)
    {
        const ScopedTraitsColor color(traits, element.color);
        traits.setMapper(element.mapper.get());
        traits.setMaterial(element.material);
        traits.setSelectionMarker(element.selectionMarker);
        element.drawElement(draw, codes, faces);
    }
}

void wrRenderCache::transformCache(const WzGeMatrix3d& xfm, bool cacheOnly)
{
    // Multiplied from the left, so the new transform acts after the one already held.
    transform.preMultBy(xfm);
    if (cacheOnly) return;
    for (wrRenderCacheElement& element : elements)
        if (element.mapper)
        {
            // The mapper is shared with the element's copies: a transformed
            // one is the element's own.
            auto moved = std::make_shared<WzGiMapper>(*element.mapper);
            moved->m_transform.preMultBy(xfm);
            element.mapper = moved;
        }
}
