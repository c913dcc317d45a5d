// Measuring a clipped block reference for the keyhole of its inverted clip.

#include "database/blockref/WzGiFastExtCalcForSpatialFilter.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/entities/WzDbExtentsContext.h"
#include "gi/WzGiClipBoundary.h"

// Drawing a reference can come back here for what it contains. m_nesting tells the outermost call
// from the inner ones: all of them add to the extents, but only the outermost goes on to add its
// filter's boundary.
void WzGiFastExtCalcForSpatialFilter::draw(WzGiDrawable* pDrawable)
{
    const bool nested = m_nesting;
    m_nesting = true;
    try
    {
        WzGiFastExtCalc::draw(pDrawable);
    }
    catch (...)
    {
        // The flag is put back on a throw too; otherwise the next outermost draw would pass for a
        // nested one and leave its boundary out.
        m_nesting = nested;
        throw;
    }
    m_nesting = nested;
    if (nested) return;
    const WzDbSpatialFilterPtr pFilter = openSpatialFilterOf(dynamic_cast<const WzDbObject*>(pDrawable));
    if (!pFilter) return;
    // The plain boundary: the one the measurement must hold whether or not
    // the clip is inverted (whose keyhole is what is being measured for).
    const WzArray<WzGePoint2d> boundary = pFilter->boundary();
    // Applied from right to left: a boundary point leaves clip space, passes the inverse block
    // transform and then the first model transform, which was recorded during the draw above.
    const WzGeMatrix3d toWorld = m_first * pFilter->inverseBlockTransform() * pFilter->clipSpaceTransform().inverse();
    WzArray<WzGePoint3d> points;
    const auto add = [&](double x, double y) { points.append(toWorld.multiplyPoint(WzGePoint3d(x, y, 0.0))); };
    // Two points are opposite corners of a rectangle. From (0,0) and (4,2) come (0,0), (0,2),
    // (4,2) and (4,0); all four are needed because under a rotation the two given corners alone
    // would not span the box.
    if (boundary.length() == 2)
    {
        const WzGePoint2d p0 = boundary[0], p1 = boundary[1];
        add(p0.x, p0.y);
        add(p0.x, p1.y);
        add(p1.x, p1.y);
        add(p1.x, p0.y);
    }
    else if (boundary.length() > 2)
        for (const WzGePoint2d& q : boundary) add(q.x, q.y);
    if (!points.isEmpty()) polypoint(points.length(), points.asArrayPtr(), nullptr, nullptr, nullptr, nullptr, 0);
}

void WzGiFastExtCalcForSpatialFilter::pushModelTransform(const WzGeMatrix3d& xfm)
{
    // Only the first push is kept. Later ones, from nested content, must not replace it, since
    // draw places the boundary with it.
    if (!m_firstRecorded)
    {
        m_first = xfm;
        m_firstRecorded = true;
    }
    WzGiFastExtCalc::pushModelTransform(xfm);
}

void WzGiFastExtCalcForSpatialFilter::pushModelTransform(const WzGeVector3d& normal)
{
    if (!m_firstRecorded)
    {
        m_first = WzGeMatrix3d::planeToWorld(normal);
        m_firstRecorded = true;
    }
    WzGiFastExtCalc::pushModelTransform(normal);
}

namespace
{
struct MeasureJob
{
    WzGiFastExtCalcForSpatialFilter& calculator;
    WzDbBlockReference* pReference;
};

void drawForMeasure(WzGiContext& context, void* pUser)
{
    auto& job = *static_cast<MeasureJob*>(pUser);
    job.calculator.setContext(&context);
    job.calculator.draw(job.pReference);
    job.calculator.setContext(nullptr);
}
} // namespace

bool measureClippedReference(const WzDbBlockReference* pReference, WzGeExtents3d& extents)
{
    pReference->requireReadOpen();
    WzStaticRxObject<WzGiFastExtCalcForSpatialFilter> calculator;
    auto* pDrawn = const_cast<WzDbBlockReference*>(pReference);
    // With a lender, the drawing happens inside drawForMeasure under a lent context; without one,
    // the calculator draws with no context set.
    if (const WzDbExtentsContextLender* pLender = extentsContextLender())
    {
        MeasureJob job{calculator, pDrawn};
        pLender->lend(pReference->database(), &drawForMeasure, &job);
    }
    else
        calculator.draw(pDrawn);
    calculator.getExtents(extents);
    // Taken before the origin replaces invalid extents, so the caller still learns that nothing
    // was measured.
    const bool valid = extents.isValidExtents();
    if (!valid) extents = WzGeExtents3d(WzGePoint3d::kOrigin, WzGePoint3d::kOrigin);
    WzGeVector3d widen(1e10, 1e10, 1e10);
    // A side from 0 to 100 becomes -5 to 105. A side of zero size gains nothing unless something
    // unbounded was drawn.
    if (!calculator.isUnbounded()) widen = (extents.maxPoint() - extents.minPoint()) * 0.05;
    extents = WzGeExtents3d(extents.minPoint() - widen, extents.maxPoint() + widen);
    return valid;
}
