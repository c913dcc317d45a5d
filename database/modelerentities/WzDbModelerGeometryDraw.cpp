// How a region, 3D solid or body draws through its modeler body: isolines
// (kept as wires for one isoline count) and edges in standard display,
// silhouettes per viewport and view, shaded faces and the explode graphics
// with the entity's materials resolved, and the colour changes that keep the
// caches current instead of dropping them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/modelerentities/WzDbMaterialResolver.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzGeomGrabber.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
// The renderer divides by isoline counts taken unsigned: the counts it gets
// stay within what a drawing may hold.
constexpr std::int32_t kMaxModelerIsolines = 2047;

// Negative counts become 0 and large ones the maximum: -3 gives 0 and 5000 gives 2047.
std::int32_t modelerDrawClampedIsolines(std::int64_t count)
{
    return std::int32_t(std::clamp<std::int64_t>(count, 0, kMaxModelerIsolines));
}

// The context's isoline count as the renderer takes it (unsigned, within
// the bounds).
std::int32_t modelerDrawContextIsolines(WzGiCommonDraw* pDraw)
{
    // The limit is applied while the count is still unsigned, so 4294967295 gives 2047; narrowed
    // first, it would turn negative.
    return std::int32_t(std::min<std::uint32_t>(pDraw->numberOfIsolines(), kMaxModelerIsolines));
}

// Null when the draw has no context. Callers take that as no database: the facet resolution stays
// as it is and explode and proxy graphics fall back to wires.
WzDbDatabase* modelerDrawDatabase(WzGiCommonDraw* pDraw)
{
    WzGiContext* pContext = pDraw->context();
    return pContext ? pContext->database() : nullptr;
}

// Draw flags an entity adds to the traits for the time of its drawing (a
// solid's or region's kind of geometry); the flags as they were come back
// at the end, also when an error leaves the draw.
class ModelerDrawFlagsScope
{
public:
    ModelerDrawFlagsScope(WzGiCommonDraw* pDraw, std::uint32_t flags)
    {
        if (flags == 0) return;
        WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
        const std::uint32_t saved = traits.drawFlags();
        // With the wanted bits already set there is nothing to restore and m_pTraits stays null.
        // Otherwise, saved 0x1 with flags 0x2 sets 0x3 for the draw, and the destructor puts 0x1
        // back.
        if ((saved & flags) == flags) return;
        traits.setDrawFlags(saved | flags);
        m_pTraits = &traits;
        m_saved = saved;
    }
    // A copy would restore the saved flags a second time, perhaps in the middle of another draw.
    ModelerDrawFlagsScope(const ModelerDrawFlagsScope&) = delete;
    ModelerDrawFlagsScope& operator=(const ModelerDrawFlagsScope&) = delete;
    ~ModelerDrawFlagsScope()
    {
        if (!m_pTraits) return;
        // A destructor is noexcept by default, so an error passing out of it would end the
        // program.
        try
        {
            m_pTraits->setDrawFlags(m_saved);
        }
        catch (...)
        {
            // Only while an error of the draw leaves it: that error is the
            // one reported.
        }
    }

private:
    // Borrowed, not owned: the traits must outlive the scope. Null means that the flags were not
    // touched.
    WzGiSubEntityTraits* m_pTraits = nullptr;
    std::uint32_t m_saved = 0;
};

// The entity's colour on the traits, unless it is none.
void putModelerEntityColor(const WzDbEntity* pEntity, WzGiCommonDraw* pDraw)
{
    const WzCmEntityColor color = pEntity->color();
    if (color.colorMethod() == WzCmEntityColor::kNone) return;
    if (color.colorMethod() == 0xC3 && color.colorIndex() == 257) return;
    pDraw->subEntityTraits().setTrueColor(color);
}

// One NaN or infinite coordinate fails the whole list. An empty list passes, so callers still have
// to check the number of points.
bool modelerPointsFinite(const std::vector<WzGePoint3d>& points)
{
    for (const WzGePoint3d& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    return true;
}

// Three points that make no circle: coincident or on one line.
bool modelerPointsMakeNoCircle(const std::vector<WzGePoint3d>& points)
{
    // This check also protects the caller, which reads p[0] to p[2] once the answer is false.
    if (points.size() != 3) return true;
    const WzGeVector3d a = points[1] - points[0], b = points[2] - points[0];
    // The cross product's length is |a||b| times the sine of the angle between them, so comparing
    // it with the scale tests the angle whatever the size of the circle. Points (0,0,0), (1,0,0),
    // (2,0,0) give 0 and make no circle; (0,0,0), (1,0,0), (0,1,0) give 1 against a scale of 1 and
    // do.
    const double cross = a.crossProduct(b).length();
    const double scale = a.length() * b.length();
    // Written as negated comparisons so that a NaN, for which every comparison is false, also
    // counts as no circle.
    return !(cross > 1e-12 * scale) || !(scale > 0.0);
}

// The host variable that decides between faces and wires in the explode
// (5) and proxy (6) graphics.
bool modelerWiresForRegen(WzDbDatabase* pDb, std::int32_t regen)
{
    // Without a database or host services the answer is wires, the same as for a nonzero mode.
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return true;
    return regen == 5 ? pServices->getAcisSaveAsMode() != 0 : pServices->getAcisProxyMode() != 0;
}

void modelerDrawFacetResolution(WzModelerGeometry* pBody, WzDbDatabase* pDb)
{
    if (pBody && pDb) pBody->setFacetResolution(pDb->getFACETRES());
}

// A missing body counts as drawn, so callers need no null check of their own. When pCounts is
// given it points to two counts, u then v.
bool modelerDrawBody(WzModelerGeometry* pBody, WzGiCommonDraw* pDraw, std::uint32_t mode, const std::int32_t* pCounts)
{
    return pBody ? pBody->draw(pDraw, mode, pCounts) : true;
}

// The wires a body drew under its own placement, moved to where the body
// is: the cache then holds them as the file does.
void modelerDrawPlaceWires(std::vector<WzDbModelerWire>& wires, std::size_t from, const WzGeMatrix3d& xform)
{
    for (std::size_t i = from; i < wires.size(); ++i)
        for (WzGePoint3d& p : wires[i].m_points) p.transformBy(xform);
}
} // namespace

// Tells whether kept wires must not be replayed because true colours are involved, on the entity
// itself or inside the body. Without a body only the entity's colour decides.
bool WzDbModelerGeometryImpl::wireCacheUnusable(WzModelerGeometry* pBody) const
{
    if (m_entityColor.colorMethod() == WzCmEntityColor::kByColor) return true;
    return pBody && pBody->hasTrueColorAttributes();
}

// Replays kept wires in order, setting colour and selection marker for each. The traits keep the
// last wire's values afterwards. NURBS wires take their curve from the edge model by index, while
// the other kinds draw from their own points.
void WzDbModelerGeometryImpl::playWires(WzGiCommonDraw* pDraw, WzGiGeometry& geometry,
                                        const std::vector<WzDbModelerWire>& wires)
{
    WzGiSubEntityTraits& traits = pDraw->subEntityTraits();
    for (const WzDbModelerWire& w : wires)
    {
        if (!modelerPointsFinite(w.m_points)) continue;
        traits.setTrueColor(WzCmEntityColor(w.m_color));
        // Only negative markers are passed on, mapped to positive numbers four apart: -1 gives 5
        // and -2 gives 9. Zero and positive ones give 0.
        traits.setSelectionMarker(w.m_selectionMarker < 0 ? 1 - 4 * w.m_selectionMarker : 0);
        if (w.m_type == WzDbModelerWire::kNurbs)
        {
            if (m_edgeCurves.isEmpty() && !m_edgeCurvesTried && m_record.m_pEdgeModel)
            {
                // Set before the attempt, so an edge model that yields no curves is not parsed
                // again for each NURBS wire and each draw.
                m_edgeCurvesTried = true;
                if (const WzModelerGeometryPtr pEdges = wzmodeler::bodyOfModel(m_record.m_pEdgeModel.get()))
                    if (!pEdges->getEdgeCurves(m_edgeCurves)) m_edgeCurves.clear();
            }
            // Also covers an empty curve list. The negative test has to come first, since the cast
            // would turn -1 into a huge index.
            if (w.m_acisIndex < 0 || std::uint32_t(w.m_acisIndex) >= m_edgeCurves.length()) continue;
            const WzGeCurve3d* pCurve = m_edgeCurves[w.m_acisIndex].get();
            if (!pCurve) continue;
            // The checks that skip a wire come before the push, so no skipped wire leaves a
            // transform on the stack.
            const bool pushed = w.m_hasTransform;
            if (pushed)
            {
                // A curve is turned by the inverse of the axes and then moved, whereas the point
                // wires below use the axes directly. With x axis (0,1,0), y axis (-1,0,0) and
                // translation (10,0,0), the point (1,0,0) goes to (10,-1,0) here and to (10,1,0)
                // there.
                WzGeMatrix3d axes;
                axes.setCoordSystem(WzGePoint3d::kOrigin, w.m_xAxis, w.m_yAxis, w.m_zAxis);
                geometry.pushModelTransform(WzGeMatrix3d::translation(w.m_translation - WzGePoint3d::kOrigin) *
                                            axes.inverse());
            }
            // The kind is tested before each static_cast. A curve of another kind draws nothing
            // but still reaches the pop below.
            if (pCurve->type() == WzGeEntityKind::kNurbCurve3d)
            {
                const auto& nurbs = static_cast<const WzGeNurbCurve3d&>(*pCurve);
                if (nurbs.numControlPoints() > 0) geometry.nurbs(nurbs);
            }
            else if (pCurve->type() == WzGeEntityKind::kEllipArc3d)
                geometry.ellipArc(static_cast<const WzGeEllipArc3d&>(*pCurve), nullptr, 0);
            if (pushed) geometry.popModelTransform();
            continue;
        }
        if (w.m_hasTransform)
        {
            WzGeMatrix3d placement;
            placement.setCoordSystem(w.m_translation, w.m_xAxis, w.m_yAxis, w.m_zAxis);
            geometry.pushModelTransform(placement);
        }
        const std::vector<WzGePoint3d>& p = w.m_points;
        switch (w.m_type)
        {
        case WzDbModelerWire::kPolyline:
            if (p.size() > 1) geometry.polyline(std::uint32_t(p.size()), p.data(), nullptr, -1);
            break;
        case WzDbModelerWire::kCircle:
        case WzDbModelerWire::kArc:
            // A damaged record's points that make no circle draw as they are.
            if (modelerPointsMakeNoCircle(p))
            {
                if (p.size() > 1) geometry.polyline(std::uint32_t(p.size()), p.data(), nullptr, -1);
            }
            else if (w.m_type == WzDbModelerWire::kCircle)
                geometry.circle(p[0], p[1], p[2]);
            else
                geometry.circularArc(p[0], p[1], p[2], 0);
            break;
        default:
            break;
        }
        if (w.m_hasTransform) geometry.popModelTransform();
    }
}

// True means that the cache has answered, even if there was nothing to draw; false asks the caller
// to draw from the body.
bool WzDbModelerGeometryImpl::drawCachedIsolines(WzGiWorldDraw* pWd, WzModelerGeometry* pBody, std::int32_t count)
{
    // A count of -1 marks a cache not filled yet. It has to be told apart before the next test,
    // where an empty list at the right count is a valid result that needs no new draw.
    if (m_record.m_isolineCount == -1) return false;
    if (m_record.m_wires.empty()) return count == m_record.m_isolineCount;
    if (count != m_record.m_isolineCount) return false;
    if (!m_coloursChecked)
    {
        // Only a good result is remembered. While true colours are present this fails at each
        // draw, and the caller makes the wires anew.
        if (wireCacheUnusable(pBody)) return false;
        m_coloursChecked = true;
    }
    playWires(pWd, pWd->geometry(), m_record.m_wires);
    return true;
}

// Draws in two passes: the isolines, from the cache or from the body, then the body in the given
// mode. The result is that of the second pass alone.
bool WzDbModelerGeometryImpl::drawIsolines(WzGiWorldDraw* pWd, WzModelerGeometry* pBody, std::uint32_t mode,
                                           bool isolines, bool uncached)
{
    if (isolines)
    {
        std::int32_t u = 0, v = 0;
        const bool ownCounts = modelerKind() == 16 && ownIsolineCounts(u, v);
        // Clamped before they are added, so the sum is at most 4094 and cannot overflow.
        u = modelerDrawClampedIsolines(u);
        v = modelerDrawClampedIsolines(v);
        // The count the cache is compared with. Own counts u = 2 and v = 6 give 8, or 4 + 6 = 10
        // when uncached, where each count is raised to at least 4. A context count of 3 likewise
        // becomes 4.
        const std::int32_t n =
            uncached ? (ownCounts ? std::max(u, 4) + std::max(v, 4) : std::max(modelerDrawContextIsolines(pWd), 4))
                     : (ownCounts ? u + v : modelerDrawContextIsolines(pWd));
        if (!drawCachedIsolines(pWd, pBody, n))
        {
            const std::uint32_t isolineMode = std::uint32_t(modelerKind());
            if (uncached)
            {
                // The wires go to a throwaway list, so a draw with raised counts leaves the kept
                // wires and their count as they were.
                std::vector<WzDbModelerWire> scratch;
                WzWorldGeomGrabber grabber(scratch, *pWd);
                const std::int32_t raised[2] = {std::max(u, 4), std::max(v, 4)};
                if (ownCounts)
                    modelerDrawBody(pBody, &grabber, isolineMode, raised);
                else
                    modelerDrawBody(pBody, &grabber, isolineMode, nullptr);
            }
            else
            {
                m_record.m_isolineCount = n;
                m_record.m_wires.clear();
                // The new wires have not been checked for true colours, so the next replay has to
                // ask again.
                m_coloursChecked = false;
                const std::int32_t own[2] = {u, v};
                WzWorldGeomGrabber grabber(m_record.m_wires, *pWd);
                modelerDrawBody(pBody, &grabber, isolineMode, ownCounts ? own : nullptr);
                m_record.m_wires.shrink_to_fit();
                WzGeMatrix3d placement;
                if (pBody && pBody->getTransformation(placement) && !placement.isEqualTo(WzGeMatrix3d::kIdentity))
                    modelerDrawPlaceWires(m_record.m_wires, 0, placement);
            }
        }
    }
    // The second pass takes the own counts again, clamped but not raised to 4, even when the
    // isolines above were.
    std::int32_t u = 0, v = 0;
    if (modelerKind() == 16 && ownIsolineCounts(u, v))
    {
        const std::int32_t counts[2] = {modelerDrawClampedIsolines(u), modelerDrawClampedIsolines(v)};
        return modelerDrawBody(pBody, pWd, mode, counts);
    }
    return modelerDrawBody(pBody, pWd, mode, nullptr);
}

// Returns false on every path, so the result does not tell whether anything was drawn.
bool WzDbModelerGeometryImpl::worldDrawBody(const WzDbEntity* pEntity, WzGiWorldDraw* pWd, std::uint32_t drawFlags)
{
    if (!pWd || !m_pModelData || m_pModelData->size() == 0) return false;
    const ModelerDrawFlagsScope flagged(pWd, drawFlags);
    // Without a body made (no modeler, or bytes no reader takes yet) the
    // cached wires still stand for the drawing's isoline count.
    const WzModelerGeometryPtr pBody = modelerBody();
    WzDbDatabase* pDb = modelerDrawDatabase(pWd);
    // Materials are looked up in the entity's own database first; the context's stands in for an
    // entity that has none.
    WzDbDatabase* pMaterialDb = m_pDatabase ? m_pDatabase : pDb;
    putModelerEntityColor(pEntity, pWd);
    const std::int32_t regen = std::int32_t(pWd->regenType());
    // Regeneration types not listed here draw nothing.
    switch (regen)
    {
    case 2:
        drawIsolines(pWd, pBody.get(), 2, true, false);
        break;
    case 7:
        drawIsolines(pWd, pBody.get(), 2, true, true);
        break;
    case 5:
    case 6:
    {
        // Nothing below refers to the resolver: it works through its construction and destruction
        // alone, so it must stay a named local that lives until the body has been drawn.
        const WzDbMaterialResolver resolver(pDb, pMaterialDb, pBody.get(), m_record.m_materials);
        if (!pDb || modelerWiresForRegen(pDb, regen))
            drawIsolines(pWd, pBody.get(), 8, true, false);
        else
        {
            modelerDrawFacetResolution(pBody.get(), pDb);
            modelerDrawBody(pBody.get(), pWd, 4, nullptr);
        }
        break;
    }
    case 3:
    case 4:
    {
        modelerDrawFacetResolution(pBody.get(), pDb);
        const WzDbMaterialResolver resolver(pDb, pMaterialDb, pBody.get(), m_record.m_materials);
        modelerDrawBody(pBody.get(), pWd, 4, nullptr);
        break;
    }
    default:
        break;
    }
    return false;
}

bool WzDbModelerGeometryImpl::drawCachedSilhouettes(WzGiViewportDraw* pVd, WzModelerGeometry* pBody)
{
    WzDbModelerSilhouette* pRecord = m_record.m_silhouettes.findByViewport(pVd->viewportObjectId());
    if (!pRecord) return false;
    const WzGiViewport& viewport = pVd->viewport();
    // A record serves only the view it was made for: a change of direction, up vector or
    // perspective makes it stale, and the caller then fills it again.
    if (!WzDbModelerSilhouetteCache::matchesView(*pRecord, viewport.viewDirection(), viewport.cameraUpVector(),
                                                 viewport.isPerspectiveView()))
        return false;
    if (!pRecord->m_coloursChecked)
    {
        if (wireCacheUnusable(pBody)) return false;
        pRecord->m_coloursChecked = true;
    }
    WzGiGeometry& geometry = pVd->geometry();
    // Silhouette wires are kept in the body's own coordinates with the placement beside them,
    // unlike the isolines, whose points were already moved. Hence the transform is pushed here.
    const bool pushed = !pRecord->m_transform.isEqualTo(WzGeMatrix3d::kIdentity);
    if (pushed) geometry.pushModelTransform(pRecord->m_transform);
    playWires(pVd, geometry, pRecord->m_wires);
    if (pushed) geometry.popModelTransform();
    return true;
}

void WzDbModelerGeometryImpl::viewportDrawBody(const WzDbEntity* pEntity, WzGiViewportDraw* pVd,
                                               std::uint32_t drawFlags)
{
    if (!pVd || !m_pModelData || m_pModelData->size() == 0) return;
    const ModelerDrawFlagsScope flagged(pVd, drawFlags);
    const WzModelerGeometryPtr pBody = modelerBody();
    WzDbDatabase* pDb = modelerDrawDatabase(pVd);
    putModelerEntityColor(pEntity, pVd);
    WzGiContext* pContext = pVd->context();
    // Without a context the flags are 0 and nothing is drawn.
    const std::uint32_t flags = pContext ? pContext->silhouetteFlags() : 0;
    const bool shown = (flags & 0x2) != 0;
    const std::int32_t regen = std::int32_t(pVd->regenType());
    // Bit 0x2 is needed in both cases, and bit 0x1 suppresses type 3 alone: flags 0x3 draw for
    // type 2 only, flags 0x2 for both.
    if (!shown || !(regen == 2 || (regen == 3 && (flags & 0x1) == 0))) return;
    modelerDrawFacetResolution(pBody.get(), pDb);

    // Silhouettes are kept only where the model transform leaves the axes
    // as they are; only those made without any are saved.
    WzGiViewportGeometry& geometry = pVd->geometry();
    const WzGeMatrix3d modelTransform = geometry.getModelToWorldTransform();
    const bool identity = modelTransform.isEqualTo(WzGeMatrix3d::kIdentity);
    if (!identity)
    {
        WzGePoint3d origin;
        WzGeVector3d x, y, z;
        modelTransform.getCoordSystem(origin, x, y, z);
        const auto unitAxis = [](WzGeVector3d a, const WzGeVector3d& unit)
        {
            const double length = a.length();
            if (!(length > 0.0)) return false;
            // Only the direction counts, so moving and positive scaling still allow caching:
            // (2,0,0) becomes (1,0,0) and matches. A rotation or a mirrored axis such as (-1,0,0)
            // does not.
            return (a / length).isEqualTo(unit);
        };
        if (!unitAxis(x, WzGeVector3d::kXAxis) || !unitAxis(y, WzGeVector3d::kYAxis) ||
            !unitAxis(z, WzGeVector3d::kZAxis))
        {
            if (pBody) pBody->drawSilhouettes(pVd);
            return;
        }
    }
    // A view without a viewport object has no record to keep them in: one
    // made at every draw would only grow.
    if (pVd->viewportObjectId().isNull())
    {
        if (pBody) pBody->drawSilhouettes(pVd);
        return;
    }
    // Has to run before the records are searched by viewport id, here and in
    // drawCachedSilhouettes.
    m_record.m_silhouettes.resolveIndexes(m_pDatabase ? m_pDatabase : pDb);
    if (drawCachedSilhouettes(pVd, pBody.get())) return;
    // Without a body no new silhouettes can be made, so the existing records are left alone.
    if (!pBody) return;

    // Tells the DWG file writer that the records differ from those read, so it prepares a copy for
    // saving instead of writing them as they stand.
    m_record.m_silhouettes.m_unchanged = false;
    WzDbModelerSilhouette* pRecord = m_record.m_silhouettes.findByViewport(pVd->viewportObjectId());
    // A stale record of the same viewport is reused, which keeps one record per viewport however
    // often the view changes.
    if (!pRecord) pRecord = &m_record.m_silhouettes.emplace_back();
    const WzGiViewport& viewport = pVd->viewport();
    pRecord->m_coloursChecked = true;
    pRecord->m_wires.clear();
    pRecord->m_viewportId = pVd->viewportObjectId();
    // The direction is stored as a point relative to m_directionBase; with the base at the origin
    // its coordinates equal the vector's.
    pRecord->m_viewDirection = WzGePoint3d::kOrigin + viewport.viewDirection();
    pRecord->m_directionBase = WzGePoint3d::kOrigin;
    pRecord->m_upVector = viewport.cameraUpVector();
    pRecord->m_perspective = viewport.isPerspectiveView();
    pRecord->m_saveable = identity;
    // Identity is the fallback because the replay compares with it and then pushes nothing.
    if (!pBody->getTransformation(pRecord->m_transform)) pRecord->m_transform = WzGeMatrix3d::kIdentity;
    WzViewportGeomGrabber grabber(pRecord->m_wires, *pVd);
    pBody->drawSilhouettes(&grabber);
    // The curves of the silhouette edges are not listed by this modeler:
    // the wires stay as drawn.
    pRecord->m_wires.shrink_to_fit();
}

void WzDbModelerGeometryImpl::drawForOlderFormat(const WzDbEntity* pEntity, WzGiWorldDraw* pWd, int version,
                                                 std::uint32_t drawFlags)
{
    (void)pEntity;
    if (!pWd || !m_pModelData || m_pModelData->size() == 0) return;
    const ModelerDrawFlagsScope flagged(pWd, drawFlags);
    const WzModelerGeometryPtr pBody = modelerBody();
    WzDbDatabase* pDb = modelerDrawDatabase(pWd);
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    // Faces are drawn only when the host says so with mode 0; without a database or services the
    // wires below are drawn.
    if (pServices && pServices->getAcisSaveAsMode() == 0)
    {
        modelerDrawFacetResolution(pBody.get(), pDb);
        modelerDrawBody(pBody.get(), pWd, 4, nullptr);
        return;
    }
    // Versions up to 16 get the mode 8 pass alone and do not touch the isoline cache; 17 and later
    // get the isolines too.
    drawIsolines(pWd, pBody.get(), 8, version > 16, false);
}

// Goes straight to the body in mode 8, past the isoline cache. With no body nothing is drawn.
void WzDbModelerGeometryImpl::drawEdges(const WzDbEntity* pEntity, WzGiWorldDraw* pWd)
{
    if (!pWd || !m_pModelData || m_pModelData->size() == 0) return;
    const WzModelerGeometryPtr pBody = modelerBody();
    putModelerEntityColor(pEntity, pWd);
    modelerDrawBody(pBody.get(), pWd, 8, nullptr);
}

// Recolours the kept wires and silhouettes in place, so a colour change does not force them to be
// made again from the body.
void WzDbModelerGeometryImpl::entityColorChanged(const WzCmEntityColor& color, bool removeFaceColors)
{
    if (removeFaceColors)
        if (const WzModelerGeometryPtr pBody = modelerBody())
        {
            pBody->removeColorAttributes();
            // Follows the removal so that the stored model matches the body; otherwise a body
            // rebuilt from it would bring the face colours back.
            storeBodyModel();
        }
    for (WzDbModelerWire& w : m_record.m_wires) w.m_color = color.color();
    // The wires now carry the new colour, so the next replay skips wireCacheUnusable, which would
    // reject an entity coloured by kByColor.
    m_coloursChecked = true;
    m_record.m_silhouettes.setColorAll(color.color());
    ++m_modificationCount;
}
