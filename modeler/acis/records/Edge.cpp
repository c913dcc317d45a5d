/*
 * Ties a curve to two vertices and to the ring of coedges that use it, and derives the parameter
 * range between the vertices. The range is kept in the edge's own direction, so a reversed edge
 * holds negated curve parameters, and curveInterval turns them back before a curve is cut. It is
 * computed once, on demand or before writing, unless the file supplied it. Coedges hang in a
 * partner ring entered through the edge's first coedge; colour queries also use that coedge to
 * reach a face.
 */
#include "modeler/acis/records/Edge.h"

#include <cmath>
#include <unordered_set>

#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/geometry/curves/IntcurveDef.h"
#include "modeler/acis/geometry/curves/AcisCurveReversal.h"
#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/records/AcisRecordCast.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Tedge.h"
#include "modeler/acis/records/Vertex.h"

namespace ACIS
{
// The start parameter, the end vertex and the end parameter: the two
// doubles only from version 500, which makes them valid as read. Writing at
// 500 or later computes a range the file did not hold.
struct Edge::Params
{
    static void read(AUXStreamIn& in, Edge& r)
    {
        // The vertex reference lies between the two doubles, so this order must match write. An
        // older file leaves the range invalid, to be computed from the vertices when first needed.
        const bool stored = since(in.version(), kAcisV500);
        if (stored) in.readDouble(r.m_startParam);
        in.readPointer(r.m_endVertex);
        if (stored) in.readDouble(r.m_endParam);
        r.m_paramsValid = stored;
    }
    static void write(AUXStreamOut& out, Edge& r)
    {
        const bool stored = since(out.version(), kAcisV500);
        if (stored) r.computeParamRange();
        if (stored) out.writeDouble(r.m_startParam);
        out.writePointer(r.m_endVertex);
        if (stored) out.writeDouble(r.m_endParam);
    }
    static void resolve(Edge& r, bool collect) { r.m_endVertex.resolveAs<Vertex>(r.acisFile(), collect); }
};

// The coedge is resolved but never collected (see Coedge's partner).
struct Edge::CoedgeRef
{
    static void read(AUXStreamIn& in, Edge& r) { in.readPointer(r.m_coedge); }
    static void write(AUXStreamOut& out, Edge& r) { out.writePointer(r.m_coedge); }
    static void resolve(Edge& r, bool) { r.m_coedge.resolveAs<Coedge>(r.acisFile(), false); }
};

namespace
{
// For these kinds a reversed edge is parameterized by negated curve parameters; for others
// computeParamRange leaves the vertex parameters as they are.
bool curveKindReverses(const Curve& curve)
{
    const auto kind = curve.curveKind();
    return kind == Curve::kStraight || kind == Curve::kEllipse || kind == Curve::kIntcurve;
}

// Moves t by whole periods up to the first value not below the bound.
double shiftUpTo(double t, double bound, double period)
{
    // With t 0.5, bound 3 and period 2, ceil(1.25) is 2 and the result 4.5. The period must be
    // positive and finite, which the caller checks.
    return t + std::ceil((bound - t) / period) * period;
}
} // namespace

// The file comes from the first argument that is not null, so at least one of curve, start and end
// must be given. The vertices are pointed back at this edge, and the range is computed only with a
// curve.
Edge::Edge(Curve* pCurve, Vertex* pStart, Vertex* pEnd, int sense)
    : ColoredEntity(pCurve ? pCurve->acisFile() : pStart ? pStart->acisFile() : pEnd->acisFile())
{
    m_startVertex.set(pStart);
    m_endVertex.set(pEnd);
    m_curve.set(pCurve);
    m_sense.setValue(sense == 1);
    if (pStart) pStart->setEdge(this);
    if (pEnd) pEnd->setEdge(this);
    if (pCurve) computeParamRange();
}

Vertex* Edge::startVertex() const
{
    return recordAs<Vertex>(m_startVertex);
}
Vertex* Edge::endVertex() const
{
    return recordAs<Vertex>(m_endVertex);
}
Coedge* Edge::coedge() const
{
    return recordAs<Coedge>(m_coedge);
}
Curve* Edge::curveRecord() const
{
    return recordAs<Curve>(m_curve);
}
void Edge::setCoedge(Coedge* pCoedge) noexcept
{
    m_coedge.set(pCoedge);
}

WzIBrFile* Edge::file() const
{
    return brepFileOf(acisFile());
}
bool Edge::getSubentId(std::int32_t& type, std::int32_t& index) const
{
    // An index of zero or less means none was assigned; the outputs then stay unchanged.
    if (m_subentityIndex <= 0) return false;
    type = 2;
    index = m_subentityIndex;
    return true;
}

WzGeEntityKind Edge::curveKind() const
{
    Curve* pCurve = curveRecord();
    if (!pCurve) return kExternalCurve3d;
    switch (pCurve->curveKind())
    {
    case Curve::kStraight: return kLineSeg3d;
    case Curve::kEllipse: return kEllipArc3d;
    // An intcurve counts as a NURB only when its definition holds one.
    case Curve::kIntcurve: return pCurve->curveDef().nurbCurve() ? kNurbCurve3d : kExternalCurve3d;
    default: return kExternalCurve3d;
    }
}

WzGeCurve3d* Edge::curve() const
{
    // The cast is needed because newCurve may compute and store the range.
    return const_cast<Edge*>(this)->newCurve(0);
}

bool Edge::attachedTrueColor(std::int32_t& color) const
{
    // Without a colour of its own the edge takes that of the face behind its first coedge; faces
    // of the other coedges are not asked.
    if (ColoredEntity::attachedTrueColor(color)) return true;
    const Coedge* pCoedge = coedge();
    const Loop* pLoop = pCoedge ? pCoedge->loop() : nullptr;
    const Face* pFace = pLoop ? pLoop->face() : nullptr;
    return pFace && pFace->attachedTrueColor(color);
}

bool Edge::trueColor(std::uint32_t& color) const
{
    std::int32_t value = 0;
    if (!attachedTrueColor(value)) return false;
    color = static_cast<std::uint32_t>(value);
    return true;
}

WzIBrCoedge* Edge::firstCoedge() const
{
    return coedge();
}

// A lone coedge has no partner; the ring closes with the second. From A alone, adding B gives A to
// B to A, and adding C gives A to B to C to A. The set stops the walk when it returns to a coedge
// already met.
void Edge::addCoedge(Coedge* pCoedge)
{
    Coedge* pFirst = coedge();
    if (!pFirst)
    {
        m_coedge.set(pCoedge);
        return;
    }
    std::unordered_set<const Coedge*> seen{pFirst};
    Coedge* pLast = pFirst;
    for (Coedge* p = pFirst->partner(); p && seen.insert(p).second; p = p->partner()) pLast = p;
    pCoedge->partnerRef().set(pFirst);
    pLast->partnerRef().set(pCoedge);
}

// Counts the first coedge even without a partner, so the result is 0 only for an edge without
// coedges.
int Edge::coedgeCount() const
{
    const Coedge* pFirst = coedge();
    if (!pFirst) return 0;
    std::unordered_set<const Coedge*> seen{pFirst};
    for (const Coedge* p = pFirst->partner(); p && seen.insert(p).second; p = p->partner()) {}
    return static_cast<int>(seen.size());
}

bool Edge::hasVertex(const Vertex* pVertex) const
{
    return startVertex() == pVertex || endVertex() == pVertex;
}

bool Edge::isPointEdge() const
{
    // Compares the vertex records, not their positions; two absent vertices also count as equal.
    return startVertex() == endVertex() && !curveRecord();
}

void Edge::computeParamRange()
{
    if (m_paramsValid) return;
    Curve* pCurve = curveRecord();
    if (!pCurve)
    {
        m_startParam = m_endParam = 0.0;
        m_paramsValid = true;
        return;
    }
    const CurveDef& def = pCurve->curveDef();
    double s = 0.0;
    double e = 1.0;
    try
    {
        if (const Vertex* pStart = startVertex()) s = def.paramOf(pStart->position());
    }
    catch (const ABException&)
    {
        s = 0.0; // a vertex off the curve or without point starts at 0
    }
    try
    {
        if (const Vertex* pEnd = endVertex()) e = def.paramOf(pEnd->position());
    }
    catch (const ABException&)
    {
        e = 1.0; // likewise, ends at 1
    }
    // A reversed edge from curve parameter 5 to 2 becomes -5 to -2, so the range still ascends.
    const bool reversed = isReversed() && curveKindReverses(*pCurve);
    if (reversed)
    {
        s = -s;
        e = -e;
    }
    // Kept after the sign change, as the single point to fall back to when the curve's range
    // cannot be had.
    const double startOfVertex = s;
    try
    {
        const bool closed = def.isClosed();
        // Equal parameters stand for the whole curve: an open one takes its own ends, a closed one
        // a full period from s.
        if (s == e)
        {
            try
            {
                if (!closed)
                {
                    s = def.startParam();
                    e = def.endParam();
                }
                else
                {
                    // A period that cannot close the curve leaves a point.
                    const double p = def.period();
                    e = std::isfinite(p) && p > 0.0 ? s + p : s;
                }
            }
            catch (const ABException&)
            {
                e = s;
            }
        }
        double lo = 0.0;
        double hi = 0.0;
        if (def.range().isBounded())
        {
            lo = def.range().lowerBound();
            hi = def.range().upperBound();
        }
        else if (closed)
        {
            lo = def.startParam();
            hi = def.endParam();
        }
        if (reversed)
        {
            // Mirrors the window to match the negated parameters: 0 to 6 becomes -6 to 0.
            const double t = lo;
            lo = -hi;
            hi = -t;
        }
        const double p = closed ? def.period() : 0.0;
        // Shifts by whole periods in one step each, and only for a period
        // that can shift: zero, negative or non-finite ones leave the pair.
        if (closed && std::isfinite(p) && p > 0.0 && std::isfinite(s) && std::isfinite(e) && std::isfinite(lo) &&
            std::isfinite(hi))
        {
            // On a closed curve the end may lie past the seam: with period 4, s 3 and e 1 give e
            // 5.
            if (s > e) e = shiftUpTo(e, s, p);
            const double bound = lo + 1e-6;
            if (bound > s || bound > e)
            {
                // The smallest shift that lifts both past the bound.
                const double k = std::ceil((bound - std::min(s, e)) / p);
                s += k * p;
                e += k * p;
                // Exactly at the bound counts as below it.
                if (bound > s || bound > e)
                {
                    s += p;
                    e += p;
                }
            }
            // The downward shift comes last and undoes a needless lift. For window 0 to 4 and
            // period 4, the pair 0, 4 is first lifted to 4, 8 because 0 lies below the margin,
            // then brought back to 0, 4. A pair crossing the upper end, such as 3, 5, becomes -1,
            // 1, so s may end below the window.
            const double top = hi + 1e-6;
            if (e > top || s > top)
            {
                const double k = std::ceil((std::max(s, e) - top) / p);
                s -= k * p;
                e -= k * p;
                if (e > top || s > top)
                {
                    s -= p;
                    e -= p;
                }
            }
        }
    }
    catch (const ABException&)
    {
        s = e = startOfVertex;
    }
    m_startParam = s;
    m_endParam = e;
    // Set after a failure too, so the fallback range is kept and not computed again.
    m_paramsValid = true;
}

std::pair<double, double> Edge::curveInterval()
{
    computeParamRange();
    // Negating and swapping keeps the pair ascending: -5 to -2 comes back as 2 to 5 on the curve.
    if (isReversed()) return {-m_endParam, -m_startParam};
    return {m_startParam, m_endParam};
}

namespace
{
// The whole curve for an edge whose ends meet (a full circle), else the
// edge's range; ABException 2 for an edge without one of its vertices.
bool endsMeet(const Edge& edge)
{
    const Vertex* pStart = edge.startVertex();
    const Vertex* pEnd = edge.endVertex();
    if (!pStart || !pEnd) throw ABException(kAbBadToken);
    // Positions decide, so two separate vertex records at one point count as meeting.
    return pStart->position().isEqualTo(pEnd->position());
}
} // namespace

WzGeCurve3d* Edge::newCurve(int mode)
{
    Curve* pCurve = curveRecord();
    if (!pCurve) return nullptr;
    // Tested before the mode, so an edge whose ends meet gives its curve for any mode and without
    // reversal.
    if (endsMeet(*this)) return pCurve->curveDef().makeGeCurve(WzGeInterval(1e-12));
    if (mode != 0 && mode != 1) return nullptr;
    const auto [lo, hi] = curveInterval();
    WzGeCurve3d* pResult = pCurve->curveDef().makeGeCurve(WzGeInterval(lo, hi, 1e-12));
    // Mode 0 keeps the curve's direction; mode 1 turns the cut piece to run from the edge's start
    // to its end.
    if (mode == 1 && isReversed()) reverseCurve(pResult);
    return pResult;
}

// Takes the same steps as newCurve but fills the caller's curve; false stands for a missing curve,
// an unknown mode or a definition that gives no NURB.
bool Edge::getCurveAsNurb(WzGeNurbCurve3d& out, int mode)
{
    Curve* pCurve = curveRecord();
    if (!pCurve) return false;
    if (endsMeet(*this)) return pCurve->curveDef().getNurbCurve(out, WzGeInterval(1e-12));
    if (mode != 0 && mode != 1) return false;
    const auto [lo, hi] = curveInterval();
    if (!pCurve->curveDef().getNurbCurve(out, WzGeInterval(lo, hi, 1e-12))) return false;
    if (mode == 1 && isReversed()) reverseNurbCurve3d(out);
    return true;
}
} // namespace ACIS

// The expansions stand outside the namespace, so the names are written in full.
#define ACIS_ROWS_RECORD ACIS::Edge
#define ACIS_ROWS_BASE ACIS::ENTITYPatTemplate
#define ACIS_ROWS_TABLE "modeler/acis/records/Edge.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

// Tedge's rows are expanded here as well, with Edge as the base.
#define ACIS_ROWS_RECORD ACIS::Tedge
#define ACIS_ROWS_BASE ACIS::Edge
#define ACIS_ROWS_TABLE "modeler/acis/records/Tedge.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
