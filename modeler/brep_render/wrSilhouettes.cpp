/*
 * Draws a cached body's outline by comparing, across each candidate triangle side, the view
 * direction's products with the two face normals. The cache transform is pushed first, the view
 * direction is then brought into model space, and the elements are walked triangle by triangle,
 * with sides that pass going straight to the raw geometry. Neighbour numbers count from 1, with 0
 * for no neighbour, so they are lowered by one before they index a normal.
 */
#include "modeler/brep_render/wrSilhouettesImpl.h"

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep_render/ScopedTraitsColorImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Keeps the cache transform pushed for one draw. The destructor also pops it when an index check
// throws, and does nothing when no transform was pushed.
class SilhouetteTransformScope
{
public:
    SilhouetteTransformScope(const WzGeMatrix3d& xfm, WzGiGeometry* pGeometry)
        : m_pPushed(pushCacheTransform(xfm, pGeometry))
    {
    }
    SilhouetteTransformScope(const SilhouetteTransformScope&) = delete;
    SilhouetteTransformScope& operator=(const SilhouetteTransformScope&) = delete;
    ~SilhouetteTransformScope()
    {
        if (m_pPushed) m_pPushed->popModelTransform();
    }

private:
    WzGiGeometry* m_pPushed;
};

bool flatToView(double d) noexcept
{
    return d >= -wrSilhouettes::kFlatToView && d <= wrSilhouettes::kFlatToView;
}

// A triangle whose corners meet in space (the cells at a cone's apex or a
// sphere's pole) has no normal, and the triangles on either side of it only
// have it as neighbour across the generator. The outline there is decided by
// the triangle beyond it: the one across another of its sides of non-zero
// length (one step, 1-based; 0 when there is none).
std::uint32_t beyondPointTriangle(const wrRenderCacheElement& element, const WzArray<std::int32_t>& faces,
                                  std::uint32_t from, std::uint32_t g)
{
    const std::uint32_t d = g - 1;
    if (d >= element.triangleCount()) throw WzError_InvalidIndex();
    const std::uint32_t normals = element.faceNormals.length();
    for (std::uint32_t k = 0; k < 3; ++k)
    {
        const std::uint32_t h = element.neighbours.at(3 * d + k);
        // Passes over an open side, the way back (`from` counts from 0, hence the + 1) and a link
        // to the triangle itself.
        if (h == 0 || h == from + 1 || h == g) continue;
        if (h - 1 >= normals) throw WzError_InvalidIndex();
        if (element.faceNormals[h - 1].isZeroLength()) continue;
        const std::uint32_t i0 = std::uint32_t(faces[4 * d + 1 + k]);
        const std::uint32_t i1 = std::uint32_t(faces[4 * d + 1 + (k + 1) % 3]);
        if (i0 >= element.vertices.length() || i1 >= element.vertices.length()) throw WzError_InvalidIndex();
        // With corners A, A, B entered across A-B, the side A-A is passed over and B-A leads on.
        if (element.vertices[i0].isEqualTo(element.vertices[i1])) continue;
        return h;
    }
    return 0;
}
} // namespace

bool wrSilhouettes::isSilhouette(double da, double db) noexcept
{
    const bool fa = flatToView(da), fb = flatToView(db);
    if (!fa && !fb) return (da < 0) != (db < 0);
    // A flat triangle makes an outline only with a neighbour of negative product: a run of 0.5, 0,
    // -0.5 gives one line, at its second side, not two.
    if (fa && !fb) return db < 0;
    if (fb && !fa) return da < 0;
    return false;
}

void wrSilhouettes::drawCacheSilhouettes(wrRenderCache& cache, WzGiViewportDraw& draw)
{
    WzGiGeometry* pRaw = draw.rawGeometry();
    if (!pRaw) return;
    const SilhouetteTransformScope pushed(cache.transform, pRaw);
    WzGeVector3d dir = draw.viewport().viewDirection();
    // Must follow the push above, so that the matrix is read with the cache transform in force.
    dir.transformBy(draw.geometry().getWorldToModelTransform());
    WzGiSubEntityTraits& traits = draw.subEntityTraits();
    WzArray<std::int32_t> faces;
    for (wrRenderCacheElement& element : cache.elements)
    {
        // The normals stay in the cache, so a later draw finds them ready.
        if (element.faceNormals.isEmpty()) element.computeFaceNormals(false);
        element.expandFaceList(faces);
        const std::uint32_t triangles = element.triangleCount();
        const std::uint32_t normals = element.faceNormals.length();
        for (std::uint32_t t = 0; t < triangles; ++t)
            for (std::uint32_t k = 0; k < 3; ++k)
            {
                const std::uint32_t s = 3 * t + k;
                if (element.visibilityCode(s) != 2) continue;
                std::uint32_t g = element.neighbours.at(s);
                if (g == 0) continue;
                // A plane's element keeps one normal for all its triangles.
                const std::uint32_t ta = normals == 1 ? 0 : t;
                // Both products are then equal, which isSilhouette answers with false: a plane's
                // inner sides are never drawn.
                std::uint32_t tb = normals == 1 ? 0 : g - 1;
                if (ta >= normals || tb >= normals) throw WzError_InvalidIndex();
                // Only a triangle with a normal of its own looks beyond; seen from the degenerate
                // one, the side is dropped by the zero-length test below.
                if (normals > 1 && !element.faceNormals[ta].isZeroLength() && element.faceNormals[tb].isZeroLength())
                {
                    g = beyondPointTriangle(element, faces, t, g);
                    if (g == 0) continue;
                    tb = g - 1;
                }
                const WzGeVector3d& a = element.faceNormals[ta];
                const WzGeVector3d& b = element.faceNormals[tb];
                if (a.isZeroLength() || b.isZeroLength()) continue;
                if (!isSilhouette(dir.dotProduct(a), dir.dotProduct(b))) continue;
                // Each triangle takes four entries, the count first: for t = 2, k = 2 the side
                // runs from faces[11] to faces[9].
                const std::uint32_t i0 = std::uint32_t(faces[4 * t + 1 + k]);
                const std::uint32_t i1 = std::uint32_t(faces[4 * t + 1 + (k + 1) % 3]);
                if (i0 >= element.vertices.length() || i1 >= element.vertices.length())
                    throw WzError_InvalidIndex();
                const WzGePoint3d ends[2] = {element.vertices[i0], element.vertices[i1]};
                const ScopedTraitsColor color(traits, element.color);
                traits.setSelectionMarker(element.selectionMarker);
                pRaw->polyline(2, ends, nullptr, -1);
            }
    }
}
