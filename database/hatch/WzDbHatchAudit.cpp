// The hatch's audit, its area and the dash a selection marker names.

#include <cmath>
#include <optional>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbHatchLoopChecks.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeInterval.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// Hands back the record as a writable reference even for a const hatch, because getArea refills
// the fill cache while it measures. The open check comes first, so the record is not reached
// through a hatch that is not open for read.
WzDbHatchImpl& auditedRecord(const WzDbHatch* pHatch)
{
    WzDbObject::requireReadOpen(pHatch);
    return *static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(const_cast<WzDbHatch*>(pHatch)));
}

// Twice the signed area of the triangle o, a, b, positive when the three run counter-clockwise:
// (0,0), (1,0), (0,1) gives 1.
double cross2d(const WzGePoint2d& o, const WzGePoint2d& a, const WzGePoint2d& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Signed area of a circular segment over the chord from a to b with the bulge.
double bulgeSegmentArea(const WzGePoint2d& a, const WzGePoint2d& b, double bulge)
{
    // A bulge this small, or one that is not finite, counts as a straight side.
    if (!std::isfinite(bulge) || std::fabs(bulge) <= 1e-10) return 0.0;
    // The bulge is the tangent of a quarter of the arc's angle. Bulge 1 over a chord of 2 gives
    // theta pi, radius 1 and area pi/2, which is half a disc.
    const double theta = 4.0 * std::atan(std::fabs(bulge));
    const double chord = (b - a).length();
    const double s = std::sin(theta / 2.0);
    if (!(s > 0.0)) return 0.0;
    const double r = chord / (2.0 * s);
    const double area = r * r / 2.0 * (theta - std::sin(theta));
    return bulge > 0.0 ? area : -area;
}

// The shoelace sum over the vertices plus a segment for each bulged side; the modulo joins the
// last vertex to the first. Vertices (0,0) and (2,0) with bulges 1 and 1 give a polygon of 0 and
// two half discs, together pi. A loop without vertices gives 0.
double polylineLoopArea(const WzDbHatchLoop& loop)
{
    const std::uint32_t n = loop.m_vertices.length();
    double twice = 0.0, segments = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = loop.m_vertices[i];
        const WzGePoint2d& b = loop.m_vertices[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
        if (i < loop.m_bulges.length()) segments += bulgeSegmentArea(a, b, loop.m_bulges[i]);
    }
    const double area = twice / 2.0 + segments;
    // A result that is not finite counts as 0, so one bad loop does not spoil the caller's sum.
    return std::isfinite(area) ? area : 0.0;
}

// The fan from the first edge's start over every edge, each curve adding
// the area between it and its chord.
double edgeLoopArea(const WzDbHatchLoop& loop)
{
    double area = 0.0;
    bool started = false;
    WzGePoint2d p0;
    for (const WzDbHatchEdge& e : loop.m_edges)
    {
        std::optional<WzGeCurve2d> made;
        try
        {
            made.emplace(wzHatchEdgeCurve(e));
        }
        catch (const WzError&)
        {
            // An edge that makes no curve adds nothing.
            continue;
        }
        const WzGeCurve2d& curve = *made;
        WzGeInterval interval;
        WzGePoint2d s, t;
        curve.getInterval(interval, s, t);
        if (!started)
        {
            // The apex is the start of the first edge that made a curve, since edges before it may
            // have been passed over.
            p0 = s;
            started = true;
        }
        // The triangles are signed, so for a closed chain their sum does not depend on where the
        // apex lies.
        area += cross2d(p0, s, t) / 2.0;
        if (e.m_type == WzDbHatchEdge::kLine) continue;
        // For an arc the length of the parameter interval is the angle it sweeps.
        const double span = std::fabs(interval.upperBound() - interval.lowerBound());
        const WzGePoint2d mid = curve.evalPoint((interval.lowerBound() + interval.upperBound()) / 2.0);
        // A curve running counter-clockwise has its middle right of the chord
        // seen from the start; then the segment adds.
        const double side = cross2d(s, t, mid) > 0.0 ? 1.0 : -1.0;
        if (e.m_type == WzDbHatchEdge::kCircularArc)
        {
            area -= side * e.m_radius * e.m_radius / 2.0 * (span - std::sin(span));
            continue;
        }
        if (e.m_type == WzDbHatchEdge::kEllipticalArc)
        {
            const double major = e.m_majorAxis.length();
            // An ellipse is a stretched circle, so the circle's formula holds with the product of
            // both radii in place of the squared radius. m_radius is the ratio of minor to major
            // here: major 2 and ratio 0.5 over a full turn give 2 pi.
            area -= side * major * major * e.m_radius / 2.0 * (span - std::sin(span));
            continue;
        }
        // A spline: the polygon of fine samples between it and its chord.
        WzArray<WzGePoint2d> samples;
        // The sampling tolerance is one ten-millionth of the chord, whose length is taken as at
        // least 1e-12 so that the tolerance stays above zero.
        curve.getSamplePoints(interval.lowerBound(), interval.upperBound(), std::max(1e-12, (t - s).length()) * 1e-7,
                              samples);
        // A second fan, from the spline's own start. Its triangles carry their sign, so no side
        // test is needed, and fewer than three samples add nothing.
        for (std::uint32_t k = 1; k + 1 < samples.length(); ++k) area += cross2d(s, samples[k], samples[k + 1]) / 2.0;
    }
    return std::isfinite(area) ? area : 0.0;
}

// Adds up the triangles of a face list in which a count of 3 stands before three vertex indexes,
// looking at x and y alone. The absolute value is taken after the sum, so the triangles must wind
// the same way. An empty list gives 0 with triangles still true.
double meshArea(const WzDbHatchFillMesh& mesh, bool& triangles)
{
    double area = 0.0;
    triangles = true;
    for (std::uint32_t f = 0; f < mesh.faces.length();)
    {
        // Another count, or a face cut off by the end of the list, ends the measuring; the caller
        // must look at triangles before it uses the result.
        if (mesh.faces[f] != 3 || f + 3 >= mesh.faces.length())
        {
            triangles = false;
            return 0.0;
        }
        const std::int32_t ia = mesh.faces[f + 1], ib = mesh.faces[f + 2], ic = mesh.faces[f + 3];
        f += 4;
        const std::uint32_t nv = mesh.vertices.length();
        // The signs are tested before the casts, which would turn a negative index into a huge
        // one.
        if (ia < 0 || ib < 0 || ic < 0 || std::uint32_t(ia) >= nv || std::uint32_t(ib) >= nv || std::uint32_t(ic) >= nv)
        {
            triangles = false;
            return 0.0;
        }
        const WzGePoint3d &a = mesh.vertices[std::uint32_t(ia)], &b = mesh.vertices[std::uint32_t(ib)],
                          &c = mesh.vertices[std::uint32_t(ic)];
        area += ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
    }
    return std::fabs(area);
}
} // namespace

// Measures the loops one by one and subtracts holes when no boundaries cross; when they do, the
// mesh of the evaluated fill is measured instead. The output is written just before eOk is
// returned, so a failure leaves the caller's value alone.
WzResult WzDbHatch::getArea(double& area) const
{
    WzDbHatchImpl& r = auditedRecord(this);
    const double a = loopsTolerance(r.m_loops);
    std::vector<WzDbHatchLoop> chained;
    const bool useChained = hasOpenEdgeLoop(r.m_loops, a);
    if (useChained)
    {
        // The edges are reordered in a copy, so measuring does not change the stored boundary.
        chained = r.m_loops;
        for (WzDbHatchLoop& loop : chained)
        {
            if (!loop.carriesGeometry() || loop.isPolyline() || isEdgeChainClosed(loop.m_edges, a)) continue;
            // What the ordering reached is measured.
            std::vector<WzDbHatchEdge> ordered;
            chainLoopEdges(loop.m_edges, a, ordered);
            loop.m_edges = std::move(ordered);
        }
    }
    // Both choices are lvalues of one type, so the reference binds to the vector itself and no
    // loops are copied.
    const std::vector<WzDbHatchLoop>& loops = useChained ? chained : r.m_loops;
    WzArray<WzGeHatchSegment2d> segments;
    WzArray<std::int32_t> loopOf, loopFlags;
    std::vector<std::uint32_t> taken;
    r.prepareLoopSegments(segments, loopOf, loopFlags, &loops, &taken);
    WzArray<WzGeLineSeg2d> lines;
    lines.reserve(segments.length());
    for (const WzGeHatchSegment2d& s : segments) lines.append(WzGeLineSeg2d(s.start, s.end));
    std::vector<WzDbHatchLoop> takenLoops;
    // The calls below pair loopOf with this list, so it must keep the order of taken.
    for (const std::uint32_t i : taken) takenLoops.push_back(loops[i]);
    const WzHatchLoopIntersections check = checkLoopIntersections(takenLoops, lines, loopOf);
    if (!check.valid) return eInvalidInput;
    if (check.loopsCross)
    {
        // A cached mesh serves if it is still valid and was made with a tolerance no coarser than
        // the one needed here.
        const bool usable = r.m_strokesValid && r.m_cachedFill && std::fabs(r.m_cachedFillTolerance) > 1e-10 &&
                            r.m_cachedFillTolerance <= a;
        if (!usable)
        {
            const double savedTolerance = r.m_cachedFillTolerance;
            const bool savedSolid = r.m_fillAsSolid;
            // The tolerance and the solid flag are borrowed for one evaluation and put back after
            // it, so a pattern hatch also yields a mesh that can be measured.
            r.m_cachedFillTolerance = a;
            if (r.m_solidFill == 0) r.m_fillAsSolid = true;
            WzDbHostAppServices* pServices = r.m_pDatabase ? r.m_pDatabase->appServices() : nullptr;
            const std::int32_t limit = pServices ? pServices->getMAXHATCHDENSITY() : 100000;
            try
            {
                r.evaluateHatch(limit > 0 ? std::uint32_t(limit) : 0u, 0.0, false);
            }
            catch (const WzError&)
            {
                // With the mesh dropped, the test further down turns the failed evaluation into
                // eInvalidInput.
                r.m_cachedFill.reset();
            }
            r.m_cachedFillTolerance = savedTolerance;
            r.m_fillAsSolid = savedSolid;
            // The cache now holds a result made with the borrowed settings, so it must not pass as
            // valid for the hatch's own.
            r.m_strokesValid = false;
        }
        if (!r.m_cachedFill) return eInvalidInput;
        bool triangles = true;
        const double measured = meshArea(*r.m_cachedFill, triangles);
        if (!triangles) return eInvalidInput;
        area = measured;
        return eOk;
    }
    std::vector<std::int32_t> types;
    for (std::uint32_t k = 0; k < loopFlags.length(); ++k) types.push_back(loopFlags[k]);
    double sum = 0.0;
    for (std::size_t j = 0; j < takenLoops.size(); ++j)
    {
        const WzDbHatchLoop& loop = takenLoops[j];
        const std::int32_t type = loop.m_loopType;
        if (r.m_solidFill != 0 && (type & (WzDbHatchLoop::kNotClosed | WzDbHatchLoop::kExcluded))) continue;
        // A loop is passed over here when it has both flags; one of them alone is not enough.
        if ((type & WzDbHatchLoop::kTextIsland) && (type & WzDbHatchLoop::kTextbox)) continue;
        const WzHatchLoopClass kind = classifyLoop(lines, loopOf, types, r.m_hatchStyle, std::int32_t(j));
        if (!kind.counts) continue;
        // The direction of a loop does not matter, since the class alone decides the sign: an
        // outer square of 100 with a hole of 4 gives 96.
        const double loopArea = std::fabs(loop.isPolyline() ? polylineLoopArea(loop) : edgeLoopArea(loop));
        sum += kind.hole ? -loopArea : loopArea;
    }
    area = sum;
    return eOk;
}

WzResult WzDbHatch::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&, const WzGeMatrix3d&,
                                             WzDbSubentityPathArray& paths, const WzDbObjectIdArray*) const
{
    const WzDbHatchImpl& r = auditedRecord(this);
    if (r.m_solidFill != 0) return eInvalidInput;
    if (kind != WzDbSubentityId::kEdge) return eWrongSubentityType;
    // Markers count from 1 to the number of strokes, so marker 0 is refused, and the accepted
    // marker serves unchanged as the index of the subentity.
    if (gsMarker < 1 || gsMarker > std::int64_t(strokeCount())) return eInvalidIndex;
    paths.append(WzDbSubentityPath(objectId(), WzDbSubentityId(kind, gsMarker)));
    return eOk;
}

// Checks the source references, the pattern lines, repeated vertices and the presence of loops, in
// that order. Without the repair flag it reports and leaves the record as it was.
void WzDbHatch::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    // Tested after the base class has run, because its audit may have erased the hatch.
    if (!pAuditInfo || isErased()) return;
    WzDbHatchImpl& r = auditedRecord(this);
    const bool fix = pAuditInfo->fixErrors();
    auto report = [&](const WzString& value, std::uint32_t validation, std::uint32_t fixText) {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, value, WzString(messageText(validation)), WzString(messageText(fixText)));
    };
    // The hatch is upgraded to write just before a repair changes it, so an audit that finds
    // nothing leaves it open as it was.
    auto writable = [&]() {
        if (!isWriteEnabled()) upgradeOpen();
    };

    if (r.m_associative != 0)
    {
        bool anyLeft = false;
        for (std::size_t l = 0; l < r.m_loops.size(); ++l)
        {
            WzArray<WzDbObjectId> kept;
            bool changed = false;
            const WzArray<WzDbObjectId> ids = r.m_loops[l].m_sourceIds;
            for (const WzDbObjectId& id : ids)
            {
                WzString value;
                const WzDbObjectPtr pSource = id.isNull() ? WzDbObjectPtr() : id.open(WzDb::kForRead);
                if (!pSource)
                    value = formatMessageArgs(eAssociativeEntity, WzDbObjectId::handleText(id).chars());
                else if (dynamic_cast<WzDbHatch*>(pSource.get()))
                    value = formatMessageArgs(eAssociativeEntityIsHatch, describeObject(pSource.get()).chars());
                else if (!pSource->hasPersistentReactor(objectId()))
                    value = formatMessageArgs(eAssociativeEntityMissingHatchAsReactor,
                                              describeObject(pSource.get()).chars());
                // An empty text means that the source opened, is not itself a hatch and knows this
                // hatch as a reactor.
                if (value.isEmpty())
                {
                    kept.append(id);
                    continue;
                }
                report(value, eInvalid, eAssociativityRemoved);
                if (fix)
                {
                    changed = true;
                    pAuditInfo->errorsFixed(1);
                }
                else
                    kept.append(id);
            }
            if (changed)
            {
                writable();
                r.m_loops[l].m_sourceIds = kept;
            }
            anyLeft = anyLeft || !r.m_loops[l].m_sourceIds.isEmpty();
        }
        if (!anyLeft)
        {
            report(WzString(messageText(eAssociativeEntitiesMissing)), eInvalid, eSetToFalse);
            if (fix)
            {
                writable();
                r.m_associative = 0;
                pAuditInfo->errorsFixed(1);
            }
        }
    }

    if (r.m_solidFill == 0 && r.m_patternLines.empty())
    {
        // The lines are made again from the definition; only a hatch whose
        // pattern gives none is removed.
        bool remade = false;
        if (fix)
        {
            writable();
            try
            {
                r.makePatternLines();
            }
            catch (const WzError&)
            {
                // No database or no pattern manager: nothing can be made.
            }
            remade = !r.m_patternLines.empty();
            // Anything cached so far was made without pattern lines.
            if (remade) r.resetCaches();
        }
        else
        {
            // A scratch record tries the same generation, so a run that only reports can name the
            // outcome without touching the hatch.
            WzDbHatchImpl probe;
            probe.m_pDatabase = r.m_pDatabase;
            probe.m_patternName = r.m_patternName;
            probe.m_patternType = r.m_patternType;
            probe.m_patternScale = r.m_patternScale;
            probe.m_patternAngle = r.m_patternAngle;
            probe.m_patternDouble = r.m_patternDouble;
            try
            {
                probe.makePatternLines();
            }
            catch (const WzError&)
            {
                // Nothing can be made: the fix would remove the hatch.
            }
            remade = !probe.m_patternLines.empty();
        }
        report(WzString(messageText(eNoHatchPatternDefinition)), eInvalid, remade ? eCreated : eRemoved);
        if (fix)
        {
            pAuditInfo->errorsFixed(1);
            if (!remade)
            {
                erase();
                // The hatch is erased, so the remaining checks no longer apply.
                return;
            }
        }
    }

    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    for (WzDbHatchLoop& loop : r.m_loops)
    {
        if (!loop.isPolyline()) continue;
        bool duplicated = false;
        // Neighbours alone are compared; a last vertex equal to the first is not counted here.
        for (std::uint32_t i = 1; i < loop.m_vertices.length() && !duplicated; ++i)
            duplicated = loop.m_vertices[i - 1].isEqualTo(loop.m_vertices[i], tol);
        if (!duplicated) continue;
        report(WzString(messageText(eHatchHasInvalidBoundaryData)), ePolylineHatchBoundaryHasDuplicatedVertices,
               eRemoved);
        if (!fix) continue;
        writable();
        WzArray<WzGePoint2d> vertices;
        WzArray<double> bulges;
        const bool withBulges = loop.m_bulges.length() == loop.m_vertices.length();
        for (std::uint32_t i = 0; i < loop.m_vertices.length(); ++i)
        {
            // Of a run of equal vertices the last one stays, because its bulge belongs to the side
            // that leaves the run. Vertices A, A, B with bulges 0.5, 0, 1 become A, B with 0, 1.
            if (i + 1 < loop.m_vertices.length() && loop.m_vertices[i].isEqualTo(loop.m_vertices[i + 1], tol)) continue;
            vertices.append(loop.m_vertices[i]);
            if (withBulges) bulges.append(loop.m_bulges[i]);
        }
        loop.m_vertices = vertices;
        if (withBulges) loop.m_bulges = bulges;
        r.resetCaches();
        pAuditInfo->errorsFixed(1);
    }

    if (r.m_loops.empty())
    {
        report(WzString(messageText(eNoClosedHatchBoundaryLoops)), eInvalid, eRemoved);
        if (fix)
        {
            pAuditInfo->errorsFixed(1);
            writable();
            erase();
        }
    }
}
