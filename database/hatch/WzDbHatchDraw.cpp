// The hatch drawn: its loops as polygons for extents, else its fill as one
// shell of triangles and its pattern as one two-point polyline per dash.

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "database/annotation/WzDbHatchContextData.h"
#include "database/curves/WzDbDrawnBox.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/text/WzDbTextDraw.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/tess/WzGeNestedLoops.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr WzGiRegenType kHatchRegenForExplode = WzGiRegenType(5);
constexpr std::uint32_t kHatchFlagTransform = 0x2;
constexpr std::uint32_t kHatchFlagGradient = 0x8;
constexpr std::uint32_t kHatchFlagFill = 0x1000010;
// Asks for the extents test, marks its push, and is its answer.
constexpr std::uint32_t kHatchFlagTestExtents = 0x20000;
constexpr std::uint32_t kHatchFlagClipPush = 0x40000;
constexpr std::uint32_t kHatchFlagClippedAway = 0x80000;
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

// Removes every point equal to the one before it, walking from the end, then
// a last point that repeats the first; the number removed.
std::uint32_t removeDuplicatePoints(WzArray<WzGePoint2d>& points, const WzGeTolerance& tol)
{
    const std::uint32_t before = points.length();
    WzArray<WzGePoint2d> kept;
    kept.reserve(before);
    for (std::uint32_t i = 0; i < before; ++i)
        if (i == 0 || !points[i].isEqualTo(points[i - 1], tol)) kept.append(points[i]);
    while (kept.length() >= 2 && kept[kept.length() - 1].isEqualTo(kept[0], tol)) kept.removeLast();
    const std::uint32_t removed = before - kept.length();
    points = std::move(kept);
    return removed;
}

// The loop's points at the cached deviation without repeats; false when they
// cross themselves.
bool boundaryPoints(const WzDbHatchImpl& r, const WzDbHatchLoop& loop, WzArray<WzGePoint2d>& points)
{
    WzDbHatchImpl::samplePoints(loop, r.m_cachedFillTolerance, points);
    removeDuplicatePoints(points, WzGeSettings::defaultTolerance);
    return !isPolygonSelfIntersecting(points.asArrayPtr(), points.length(), WzGeSettings::defaultTolerance);
}

// The boundary drawn as polygons for the hatch polygon modes; true when they
// stand for the fill (mode 1 then leaves the fill out).
bool drawBoundaryPolygons(const WzDbHatchImpl& r, WzGiGeometry& geometry)
{
    if (r.m_loops.size() == 1)
    {
        WzArray<WzGePoint2d> points;
        if (boundaryPoints(r, r.m_loops[0], points) && !points.isEmpty())
        {
            WzArray<WzGePoint3d> corners;
            corners.reserve(points.length());
            for (const WzGePoint2d& p : points) corners.append(WzGePoint3d(p.x, p.y, 0.0));
            geometry.polygon(corners.length(), corners.asArrayPtr());
        }
        return true;
    }
    for (const WzDbHatchLoop& loop : r.m_loops)
    {
        if ((loop.m_loopType & WzDbHatchLoop::kTextbox) != 0) return false;
        if (r.m_hatchStyle != 0 && (loop.m_loopType & WzDbHatchLoop::kExternal) != 0) return false;
    }
    constexpr std::int32_t kTextboxIsland = WzDbHatchLoop::kTextbox | WzDbHatchLoop::kTextIsland;
    WzArray<WzArray<WzGePoint2d>> contours;
    WzGeExtents2d box;
    for (const WzDbHatchLoop& loop : r.m_loops)
    {
        const std::int32_t type = loop.m_loopType;
        if ((type & (WzDbHatchLoop::kNotClosed | WzDbHatchLoop::kExcluded)) != 0) continue;
        if ((type & kTextboxIsland) == kTextboxIsland) continue;
        WzArray<WzGePoint2d> points;
        if (!boundaryPoints(r, loop, points)) return false;
        for (const WzGePoint2d& p : points) box.addPoint(p);
        contours.append(std::move(points));
    }
    if (contours.isEmpty() || !box.isValidExtents()) return false;
    const double size = (box.maxPoint().x - box.minPoint().x) + (box.maxPoint().y - box.minPoint().y);
    const double cached = r.m_cachedFillTolerance;
    const WzGeTolerance tol(2e-11 / 3.0, std::fabs(cached) > 1e-10 ? 2.0 * cached : std::max(1.0, size) * 2e-11);
    WzArray<WzGePoint2d> points;
    WzArray<std::int32_t> faces;
    if (buildNestedFaceList(contours, r.m_hatchStyle, points, faces, tol) != 0 || faces.isEmpty()) return false;
    WzArray<WzGePoint3d> vertices;
    vertices.reserve(points.length());
    for (const WzGePoint2d& p : points) vertices.append(WzGePoint3d(p.x, p.y, 0.0));
    geometry.shell(vertices.length(), vertices.asArrayPtr(), faces.length(), faces.asArrayPtr(), nullptr, nullptr,
                   nullptr);
    return true;
}

// The hatch's loops as closed outlines, each one polyline in the hatch
// plane, for a hatch whose fill was given up. A loop whose corners fall on
// the same cells of the deviation's grid as one drawn already would only
// draw the same pixels again (thousands of loops nested closer than a pixel
// apart) and is passed over. They stop where the image's draw budget would:
// each loop drawn counts as one drawable.
void drawLoopOutlines(const WzDbHatchImpl& r, WzGiCommonDraw* pDraw, WzGiGeometry& geometry)
{
    const WzGiContext* pContext = pDraw->context();
    std::uint64_t left = pContext ? pContext->drawBudgetLeft() : std::numeric_limits<std::uint64_t>::max();
    const double cell = std::fabs(r.m_cachedFillTolerance);
    const bool merging = cell > 1e-10 && std::isfinite(cell);
    std::set<std::vector<std::int64_t>> drawn;
    std::vector<std::int64_t> cells;
    WzArray<WzGePoint2d> points;
    WzArray<WzGePoint3d> corners;
    for (const WzDbHatchLoop& loop : r.m_loops)
    {
        if (left == 0) break;
        if (!loop.m_hasGeometry) continue;
        points.setLogicalLength(0);
        WzDbHatchImpl::samplePoints(loop, r.m_cachedFillTolerance, points);
        if (points.length() < 2) continue;
        if (merging)
        {
            cells.clear();
            bool onGrid = true;
            for (const WzGePoint2d& p : points)
            {
                const double x = std::floor(p.x / cell), y = std::floor(p.y / cell);
                // Far from the origin the grid is not kept: the loop draws.
                if (!(std::fabs(x) < 1e15 && std::fabs(y) < 1e15))
                {
                    onGrid = false;
                    break;
                }
                cells.push_back(std::int64_t(x));
                cells.push_back(std::int64_t(y));
            }
            if (onGrid && !drawn.insert(cells).second) continue;
        }
        corners.setLogicalLength(0);
        for (const WzGePoint2d& p : points) corners.append(WzGePoint3d(p.x, p.y, 0.0));
        if (!points[0].isEqualTo(points[points.length() - 1])) corners.append(corners[0]);
        geometry.polyline(corners.length(), corners.asArrayPtr(), nullptr, -1);
        --left;
    }
}

// The per-scale data an annotative hatch draws with in this view; false
// when a viewport draw is to show nothing. Other hatches draw from the
// record's caches.
bool scaleDataForDraw(WzDbHatch* pHatch, WzGiCommonDraw* pDraw, bool viewportDraw, WzDbHatchScaleContextDataPtr& pData)
{
    if (!pHatch->isAnnotative()) return true;
    WzDbObjectContextDataPtr pAny;
    const bool shown = wztext::contextDataForDraw(pDraw, pHatch, pAny, nullptr, true);
    pData = tryCast<WzDbHatchScaleContextData>(pAny.get());
    return shown || !viewportDraw;
}

WzDbHatchScaleContextDataImpl* scaleRecord(const WzDbHatchScaleContextData* pData)
{
    return pData ? static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(pData)) : nullptr;
}

// The turn of an annotative pattern in a paper-space viewport.
double patternRotationForDraw(const WzDbHatchImpl& r, WzGiCommonDraw* pDraw, bool viewportDraw, WzDbDatabase* pDb,
                              const WzDbHatchScaleContextData* pData)
{
    if (!viewportDraw || !pDb || pDb->getTILEMODE() || !pData || r.m_patternType == 0) return 0.0;
    const WzGiViewport& viewport = static_cast<WzGiViewportDraw*>(pDraw)->viewport();
    return WzDbHatchImpl::patternRotation(viewport.viewDirection(), viewport.worldToEyeTransform(), r.m_normal,
                                          scaleRecord(pData)->m_patternDirection, r.m_patternAngle);
}

void drawHatchBody(WzDbHatch* pHatch, WzDbHatchImpl& r, WzGiCommonDraw* pDraw, WzGiGeometry& geometry,
                   bool viewportDraw)
{
    WzDbHatchScaleContextDataPtr pData;
    if (!scaleDataForDraw(pHatch, pDraw, viewportDraw, pData)) return;
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    if ((traits.drawFlags() & kHatchFlagTestExtents) != 0 && r.isClippedAway(pDraw)) return;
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
        // Finer loops only ask more of a sweep that ran out of work: a
        // hatch given up there outlines its loops at the new deviation
        // without sweeping again.
        if (pData || !r.m_fillGivenUp) r.invalidateCaches(pData.get());
    }

    const bool background = hasBackground(pHatch->backgroundColor());
    if (pData || !r.m_strokesValid)
    {
        r.m_fillAsSolid = false;
        r.evaluateHatch(dashLimit(pDb), patternRotationForDraw(r, pDraw, viewportDraw, pDb, pData.get()), background,
                        pData.get());
    }

    const bool solid = r.m_solidFill != 0;
    const std::shared_ptr<WzDbHatchFillMesh> mesh = r.m_cachedFill;
    if ((solid || r.m_fillAsSolid) && (!mesh || mesh->faces.isEmpty()))
    {
        // Neither pattern nor fill could be made: the loops show where the
        // hatch is.
        if (r.m_fillGivenUp) drawLoopOutlines(r, pDraw, geometry);
        return;
    }
    if ((solid || background || r.m_fillAsSolid) && mesh && !mesh->faces.isEmpty())
    {
        const bool gradient = r.m_gradientFill != 0;
        traits.setFillType(1);
        HatchFlagScope filling(traits, kHatchFlagFill | (gradient ? kHatchFlagGradient : 0u));
        if (gradient && !r.m_gradientColors.isEmpty())
            traits.setTrueColor(r.m_gradientColors[0].entityColor());
        else if (!solid && !r.m_fillAsSolid && background)
            traits.setTrueColor(pHatch->backgroundColor().entityColor());
        if (!gradient)
        {
            const WzGiContext* pContext = pDraw->context();
            const std::int32_t mode = pContext ? pContext->hatchPolygonMode() : 0;
            if ((mode == 1 || mode == 2) && drawBoundaryPolygons(r, geometry) && mode == 1) return;
        }
        WzGiEdgeData edges;
        edges.setVisibility(mesh->edgeVisibility.asArrayPtr());
        WzGiVertexData vertexData;
        const bool colours = gradient && mesh->vertexColors.length() == mesh->vertices.length();
        if (colours) vertexData.setTrueColors(mesh->vertexColors.asArrayPtr());
        geometry.shell(mesh->vertices.length(), mesh->vertices.asArrayPtr(), mesh->faces.length(),
                       mesh->faces.asArrayPtr(), &edges, nullptr, colours ? &vertexData : nullptr);
    }

    if (solid || r.m_fillAsSolid) return;
    const WzDbHatchScaleContextDataImpl* pScale = pData && !pData->isDefault() ? scaleRecord(pData.get()) : nullptr;
    const WzArray<WzGePoint2d>& starts = pScale ? pScale->m_strokeStarts : r.m_strokeStarts;
    const WzArray<WzGePoint2d>& ends = pScale ? pScale->m_strokeEnds : r.m_strokeEnds;
    if (starts.length() != ends.length()) throw WzError(eInvalidIndex);
    if (background) traits.setTrueColor(entityColor);
    HatchFlagScope dashes(traits, kHatchFlagTransform);
    for (std::uint32_t i = 0; i < starts.length(); ++i)
    {
        traits.setSelectionMarker(std::int64_t(i) + 1);
        const WzGePoint2d& s = starts[i];
        const WzGePoint2d& e = ends[i];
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

void WzDbHatchImpl::invalidateCaches(WzDbHatchScaleContextData* pData)
{
    if (!pData || pData->isDefault())
    {
        resetCaches();
        return;
    }
    WzDbHatchScaleContextDataImpl* pScale = scaleRecord(pData);
    pScale->m_strokeStarts.setLogicalLength(0);
    pScale->m_strokeEnds.setLogicalLength(0);
    pScale->m_strokesValid = false;
    pScale->m_dashCharge.release();
}

double WzDbHatchImpl::patternRotation(const WzGeVector3d& viewDirection, const WzGeMatrix3d& worldToEye,
                                      const WzGeVector3d& normal, const WzGeVector3d& patternDirection,
                                      double patternAngle)
{
    // Zero or non-finite vectors give no turn (and no normalising error).
    const double viewLength = viewDirection.length(), normalLength = normal.length();
    if (!std::isfinite(viewLength) || !std::isfinite(normalLength) || viewLength <= 1e-10 || normalLength <= 1e-10)
        return 0.0;
    const WzGeVector3d v = viewDirection / viewLength;
    const WzGeVector3d n = normal / normalLength;
    double sign = 0.0;
    if (v.isEqualTo(n))
        sign = 1.0;
    else if (v.isEqualTo(-n))
        sign = -1.0;
    if (sign == 0.0) return 0.0;
    WzGeVector3d direction = patternDirection * sign;
    direction.transformBy(worldToEye);
    // The side test of the angle has an absolute tolerance: measure a unit
    // vector, whatever length the data stored.
    const double length = direction.length();
    if (!std::isfinite(length) || length <= 1e-10) return 0.0;
    direction /= length;
    const double angle = WzGeVector3d(1.0, 0.0, 0.0).angleTo(direction, v);
    if (!std::isfinite(angle)) return 0.0;
    return sign * angle - patternAngle;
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

bool WzDbHatchImpl::isClippedAway(WzGiCommonDraw* pDraw) const
{
    const WzGeExtents2d box = loopExtents();
    if (!box.isValidExtents()) return false;
    WzGiGeometry* pGeometry = pDraw->rawGeometry();
    if (!pGeometry) return false;
    WzGiClipBoundary boundary;
    boundary.m_vNormal = m_normal;
    boundary.m_ptPoint = WzGePoint3d(0.0, 0.0, m_elevation);
    boundary.m_Points.append(box.minPoint());
    boundary.m_Points.append(box.maxPoint());
    boundary.m_xToClipSpace = planeToWorld().inverse();
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    // Only the push mark is taken away again: the answer bit must survive.
    traits.setDrawFlags(traits.drawFlags() | kHatchFlagClipPush);
    try
    {
        pGeometry->pushClipBoundary(&boundary);
    }
    catch (const WzError&)
    {
        traits.setDrawFlags(traits.drawFlags() & ~kHatchFlagClipPush);
        return true;
    }
    traits.setDrawFlags(traits.drawFlags() & ~kHatchFlagClipPush);
    const bool clipped = (traits.drawFlags() & kHatchFlagClippedAway) != 0;
    pGeometry->popClipBoundary();
    return clipped;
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
    drawHatchBody(this, r, pWd, pWd->geometry(), false);
    return true;
}

namespace
{
// Fills of more segments may run out of the sweep's work budget and warn
// while drawing: when that happens must not depend on the measuring pass.
// Below this the sweep's crossings, band entries and faces stay far within
// their limits.
constexpr std::uint32_t kBoxedHatchMaxEdges = 100;
// The sweep takes crossings within its point tolerance of the segments
// (2e-11 of the boundary's size, at least 2e-11): the fill's corners may lie
// that far outside the loops.
constexpr double kBoxedHatchSweepReach = 1e-10;
constexpr double kBoxedHatchMargin = 1e-9;

bool boxedHatchFinite(const WzGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
} // namespace

bool WzDbHatch::subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const
{
    if (dynamicClass() != WzDbHatch::desc() || isAnnotative()) return false;
    const WzDbHatchImpl& r = hatchCaches(this);
    // A pattern's dashes are counted against the database's budget in the
    // order hatches are first drawn, and curves and polyline loops are
    // sampled at the deviation the first drawing caches for the next one:
    // leaving such a hatch out of the measuring pass could change the image.
    if (r.m_solidFill == 0 || r.m_loops.empty()) return false;
    // The polygon modes draw the boundary at the cached deviation.
    const std::int32_t mode = query.pContext ? query.pContext->hatchPolygonMode() : 0;
    if (mode == 1 || mode == 2) return false;
    // The shell's edges go through the linetype.
    if (!wzDbDrawsOnCurveOnly(this, query)) return false;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    bool any = false;
    std::uint32_t edges = 0;
    for (const WzDbHatchLoop& loop : r.m_loops)
    {
        if (!loop.m_hasGeometry || loop.isPolyline() || (loop.m_loopType & WzDbHatchLoop::kNotClosed) ||
            loop.m_edges.empty())
            return false;
        edges += std::uint32_t(loop.m_edges.size());
        if (edges > kBoxedHatchMaxEdges) return false;
        const double gap = loop.chainTolerance();
        for (std::size_t i = 0; i < loop.m_edges.size(); ++i)
        {
            const WzDbHatchEdge& e = loop.m_edges[i];
            if (e.m_type != WzDbHatchEdge::kLine || !boxedHatchFinite(e.m_start) || !boxedHatchFinite(e.m_end))
                return false;
            // Open chains enclose nothing for sure.
            const WzGePoint2d& next = loop.m_edges[(i + 1) % loop.m_edges.size()].m_start;
            if (!(std::fabs(e.m_end.x - next.x) <= gap && std::fabs(e.m_end.y - next.y) <= gap)) return false;
            for (const WzGePoint2d& p : {e.m_start, e.m_end})
            {
                if (!any) x0 = x1 = p.x, y0 = y1 = p.y;
                any = true;
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        }
    }
    const WzGeVector3d& n = r.m_normal;
    const double length = n.length();
    if (!any || !std::isfinite(r.m_elevation) || !(length > 0.0) || !std::isfinite(length)) return false;
    const double size = (x1 - x0) + (y1 - y0);
    if (!std::isfinite(size)) return false;
    const double reach = kBoxedHatchSweepReach * std::max(1.0, size);
    x0 -= reach, x1 += reach, y0 -= reach, y1 += reach;
    // Drawn through the plane's matrix, which the drawing leaves out when it
    // is near the identity: then the box in the plane's coordinates too.
    const WzGeMatrix3d m = r.planeToWorld();
    if (!m.isFinite()) return false;
    const double in[3] = {std::max(std::fabs(x0), std::fabs(x1)), std::max(std::fabs(y0), std::fabs(y1)), 0.0};
    const bool inPlane = m.isEqualTo(WzGeMatrix3d::kIdentity);
    const double inf = std::numeric_limits<double>::infinity();
    double out[3], lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    if (inPlane) lo[0] = x0, lo[1] = y0, lo[2] = 0.0, hi[0] = x1, hi[1] = y1, hi[2] = 0.0;
    for (unsigned i = 0; i < 3; ++i)
    {
        // The corners through the matrix, widened by its rounding.
        out[i] = std::fabs(m(i, 0)) * in[0] + std::fabs(m(i, 1)) * in[1] + std::fabs(m(i, 3));
        const double t = out[i] * kBoxedHatchMargin;
        for (unsigned k = 0; k < 4; ++k)
        {
            const double v = m(i, 0) * (k & 1 ? x1 : x0) + m(i, 1) * (k & 2 ? y1 : y0) + m(i, 3);
            lo[i] = std::min(lo[i], v - t);
            hi[i] = std::max(hi[i], v + t);
        }
    }
    WzGeExtents3d own(WzGePoint3d(lo[0], lo[1], lo[2]), WzGePoint3d(hi[0], hi[1], hi[2]));
    if (!wzDbFinishDrawnBox(own, WzGeVector3d::kZAxis, 0.0, WzGeVector3d(), WzGeVector3d()))
        return false;
    box = own;
    return true;
}

void WzDbHatch::subViewportDraw(WzGiViewportDraw* pVd)
{
    WzDbHatchImpl& r = hatchCaches(this);
    drawHatchBody(this, r, pVd, pVd->geometry(), true);
}

std::uint32_t WzDbHatch::strokeCount() const
{
    WzDbHatchImpl& r = hatchCaches(this);
    if (r.m_solidFill != 0) return 0;
    // The dashes of the drawing's current annotation scale, when the hatch
    // has data for it.
    const WzDbObjectContextDataPtr pAny = r.currentScaleContextData(this);
    const WzDbHatchScaleContextDataPtr pData = pAny ? checkedCast<WzDbHatchScaleContextData>(pAny.get()) : nullptr;
    WzDbHatchScaleContextDataImpl* pScale = scaleRecord(pData.get());
    if (pScale ? !pScale->m_strokesValid : !r.m_strokesValid)
    {
        r.m_fillAsSolid = false;
        r.evaluateHatch(dashLimit(r.m_pDatabase), 0.0, hasBackground(backgroundColor()), pData.get());
    }
    return pScale ? pScale->m_strokeStarts.length() : r.m_strokeStarts.length();
}

WzResult WzDbHatch::subExplode(WzArray<WzRxObjectPtr>& entities) const { return explodeGeometry(entities); }

WzResult WzDbHatch::subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbHatchImpl& r = hatchCaches(this);
    auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kHatch, r.m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    return pCollector->explodeEntity(const_cast<WzDbHatch*>(this), entities);
}
