// The hatch drawn: its loops as polygons for extents, else its fill as one
// shell of triangles and its pattern as one two-point polyline per dash.

#include <algorithm>
#include <cmath>

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "graphics/gi/WzGiContext.h"
#include "graphics/gi/WzGiGeometry.h"
#include "graphics/gi/WzGiShellData.h"
#include "graphics/gi/WzGiSubEntityTraits.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "runtime/WzCmColor.h"
#include "runtime/WzDbHostAppServices.h"
#include "runtime/WzError.h"

namespace
{
constexpr WzGiRegenType kHatchRegenForExplode = WzGiRegenType(5);
constexpr std::uint32_t kHatchFlagTransform = 0x2;
constexpr std::uint32_t kHatchFlagGradient = 0x8;
constexpr std::uint32_t kHatchFlagFill = 0x1000010;
// Without a database nothing bounds the dashes but this.
constexpr std::uint32_t kHatchDashesWithoutDatabase = 100000;

WzDbHatchImpl& hatchCaches(const WzDbHatch* pHatch)
{
    WzDbObject::requireReadOpen(pHatch);
    // The caches change while the hatch is only open for read.
    return *static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(const_cast<WzDbHatch*>(pHatch)));
}

WzDbDatabase* drawDatabase(WzGiCommonDraw* pDraw)
{
    WzGiContext* pContext = pDraw->context();
    return pContext ? pContext->database() : nullptr;
}

std::uint32_t dashLimit(WzDbDatabase* pDb)
{
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return kHatchDashesWithoutDatabase;
    const std::int32_t limit = pServices->getMAXHATCHDENSITY();
    return limit > 0 ? std::uint32_t(limit) : 0u;
}

// A background colour unless its method is none or its index 257.
bool hasBackground(const WzCmColor& color)
{
    const WzCmEntityColor c = color.entityColor();
    if (c.colorMethod() == WzCmEntityColor::kNone) return false;
    return !(c.colorMethod() == WzCmEntityColor::kByACI && c.colorIndex() == 257);
}

// Adds bits to the draw flags for a scope and takes them away again.
class HatchFlagScope
{
public:
    HatchFlagScope(WzGiSubEntityTraits& traits, std::uint32_t bits) : m_traits(traits), m_saved(traits.drawFlags())
    {
        if ((m_saved | bits) != m_saved) traits.setDrawFlags(m_saved | bits);
        m_changed = (m_saved | bits) != m_saved;
    }
    ~HatchFlagScope()
    {
        if (m_changed) m_traits.setDrawFlags(m_saved);
    }
    HatchFlagScope(const HatchFlagScope&) = delete;
    HatchFlagScope& operator=(const HatchFlagScope&) = delete;

private:
    WzGiSubEntityTraits& m_traits;
    std::uint32_t m_saved;
    bool m_changed = false;
};

// Everything the drawing changes on the record or the geometry for one call,
// put back on every way out.
struct HatchDrawScope
{
    WzDbHatchImpl& record;
    WzGiGeometry& geometry;
    bool pushed = false;
    bool gradientSetAside = false;
    std::shared_ptr<WzDbHatchFillMesh> savedMesh;
    double savedTolerance = 0.0;
    bool savedValid = false;
    ~HatchDrawScope()
    {
        if (gradientSetAside)
        {
            record.m_cachedFill = savedMesh;
            record.m_gradientFill = 1;
            record.m_cachedFillTolerance = savedTolerance;
            record.m_strokesValid = savedValid;
        }
        if (pushed) geometry.popModelTransform();
    }
};

void drawHatchBody(WzDbHatch* pHatch, WzDbHatchImpl& r, WzGiCommonDraw* pDraw, WzGiGeometry& geometry)
{
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    const WzCmEntityColor entityColor = pHatch->color();
    traits.setTrueColor(entityColor);
    WzDbDatabase* pDb = drawDatabase(pDraw);
    if (pDb && pDb->appServices() && pDb->appServices()->getHPLINETYPE() == 0)
        traits.setLineType(pDb->continuousLinetypeId());

    HatchDrawScope scope{r, geometry, false, false, nullptr, 0.0, false};
    const WzGeMatrix3d toWorld = r.planeToWorld();
    if (!toWorld.isEqualTo(WzGeMatrix3d::kIdentity))
    {
        geometry.pushModelTransform(toWorld);
        scope.pushed = true;
    }
    if (r.m_solidFill != 0 && r.m_gradientFill != 0 && pDraw->regenType() == kHatchRegenForExplode)
    {
        // Explode gives plain solids: the gradient is set aside and a fill
        // in the entity colour is made for this call alone.
        scope.gradientSetAside = true;
        scope.savedMesh = std::move(r.m_cachedFill);
        r.m_cachedFill.reset();
        scope.savedTolerance = r.m_cachedFillTolerance;
        scope.savedValid = r.m_strokesValid;
        r.m_gradientFill = 0;
        r.m_strokesValid = false;
    }

    double deviation = 0.0;
    {
        HatchFlagScope reading(traits, kHatchFlagTransform);
        const WzGePoint3d planePoint = WzGePoint3d(0.0, 0.0, 0.0) + r.m_normal * r.m_elevation;
        const double scale = geometry.getModelToWorldTransform().scale();
        deviation = pDraw->deviation(1, planePoint);
        if (scale > 0.0 && std::isfinite(scale)) deviation /= scale;
    }
    if (!std::isfinite(deviation)) deviation = 0.0;
    const double cached = r.m_cachedFillTolerance;
    if (std::fabs(deviation) > 1e-10 && (deviation < cached || std::fabs(cached) <= 1e-10))
    {
        r.m_cachedFillTolerance = deviation;
        r.resetCaches();
    }

    const bool background = hasBackground(pHatch->backgroundColor());
    if (!r.m_strokesValid)
    {
        r.m_fillAsSolid = false;
        r.evaluateHatch(dashLimit(pDb), 0.0, background);
    }

    const bool solid = r.m_solidFill != 0;
    if (solid || background || r.m_fillAsSolid)
    {
        const std::shared_ptr<WzDbHatchFillMesh> mesh = r.m_cachedFill;
        if (!mesh || mesh->faces.isEmpty()) return;
        const bool gradient = r.m_gradientFill != 0;
        traits.setFillType(1);
        HatchFlagScope filling(traits, kHatchFlagFill | (gradient ? kHatchFlagGradient : 0u));
        if (gradient && !r.m_gradientColors.isEmpty())
            traits.setTrueColor(r.m_gradientColors[0].entityColor());
        else if (!solid && !r.m_fillAsSolid && background)
            traits.setTrueColor(pHatch->backgroundColor().entityColor());
        WzGiEdgeData edges;
        edges.setVisibility(mesh->edgeVisibility.asArrayPtr());
        WzGiVertexData vertexData;
        const bool colours = gradient && mesh->vertexColors.length() == mesh->vertices.length();
        if (colours) vertexData.setTrueColors(mesh->vertexColors.asArrayPtr());
        geometry.shell(mesh->vertices.length(), mesh->vertices.asArrayPtr(), mesh->faces.length(),
                       mesh->faces.asArrayPtr(), &edges, nullptr, colours ? &vertexData : nullptr);
    }

    if (solid || r.m_fillAsSolid) return;
    if (r.m_strokeStarts.length() != r.m_strokeEnds.length()) throw WzError(eInvalidIndex);
    if (background) traits.setTrueColor(entityColor);
    HatchFlagScope dashes(traits, kHatchFlagTransform);
    for (std::uint32_t i = 0; i < r.m_strokeStarts.length(); ++i)
    {
        traits.setSelectionMarker(std::int64_t(i) + 1);
        const WzGePoint2d& s = r.m_strokeStarts[i];
        const WzGePoint2d& e = r.m_strokeEnds[i];
        const WzGePoint3d points[2] = {WzGePoint3d(s.x, s.y, 0.0), WzGePoint3d(e.x, e.y, 0.0)};
        geometry.polyline(2, points, nullptr, -1);
    }
}
} // namespace

WzGeMatrix3d WzDbHatchImpl::planeToWorld() const
{
    WzGeMatrix3d m;
    const bool lifted = std::fabs(m_elevation) > 1e-10;
    WzGeMatrix3d lift;
    if (lifted) lift.setTranslation(WzGeVector3d(0.0, 0.0, m_elevation));
    if (!m_normal.isEqualTo(WzGeVector3d(0.0, 0.0, 1.0)))
    {
        m = WzGeMatrix3d::planeToWorld(m_normal);
        if (lifted) m = m * lift;
        return m;
    }
    return lifted ? lift : m;
}

WzGeExtents2d WzDbHatchImpl::loopExtents() const
{
    // A coarse pass gives the size; curves are then sampled finely enough
    // that the box misses them by a few millionths of it at most.
    WzGeExtents2d coarse, box;
    for (const WzDbHatchLoop& loop : m_loops)
    {
        WzArray<WzGePoint2d> points;
        samplePoints(loop, 0.0, points);
        for (const WzGePoint2d& p : points) coarse.addPoint(p);
    }
    if (!coarse.isValidExtents()) return coarse;
    const double size = (coarse.maxPoint().x - coarse.minPoint().x) + (coarse.maxPoint().y - coarse.minPoint().y);
    for (const WzDbHatchLoop& loop : m_loops)
    {
        WzArray<WzGePoint2d> points;
        samplePoints(loop, std::max(size, 1e-300) * 1e-7, points);
        for (const WzGePoint2d& p : points) box.addPoint(p);
    }
    return box;
}

bool WzDbHatch::subWorldDraw(WzGiWorldDraw* pWd)
{
    WzDbHatchImpl& r = hatchCaches(this);
    if (pWd->regenType() == kWzGiForExtents)
    {
        WzGiWorldGeometry& geometry = pWd->geometry();
        const WzGeMatrix3d toWorld = r.planeToWorld();
        const bool push = !toWorld.isEqualTo(WzGeMatrix3d::kIdentity);
        if (push) geometry.pushModelTransform(toWorld);
        for (const WzDbHatchLoop& loop : r.m_loops)
        {
            WzArray<WzGePoint2d> points;
            WzDbHatchImpl::samplePoints(loop, 0.0, points);
            if (points.isEmpty()) continue;
            WzArray<WzGePoint3d> corners;
            corners.reserve(points.length());
            for (const WzGePoint2d& p : points) corners.append(WzGePoint3d(p.x, p.y, 0.0));
            geometry.polygon(corners.length(), corners.asArrayPtr());
        }
        if (push) geometry.popModelTransform();
        return true;
    }
    WzDbDatabase* pDb = drawDatabase(pWd);
    if (pDb && !pDb->impl()->m_FILLMODE) return true;
    if (isAnnotative()) return false;
    drawHatchBody(this, r, pWd, pWd->geometry());
    return true;
}

void WzDbHatch::subViewportDraw(WzGiViewportDraw* pVd)
{
    WzDbHatchImpl& r = hatchCaches(this);
    drawHatchBody(this, r, pVd, pVd->geometry());
}

std::uint32_t WzDbHatch::strokeCount() const
{
    WzDbHatchImpl& r = hatchCaches(this);
    if (r.m_solidFill != 0) return 0;
    if (!r.m_strokesValid)
    {
        r.m_fillAsSolid = false;
        r.evaluateHatch(dashLimit(r.m_pDatabase), 0.0, hasBackground(backgroundColor()));
    }
    return r.m_strokeStarts.length();
}
