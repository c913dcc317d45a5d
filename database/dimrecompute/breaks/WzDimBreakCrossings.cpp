// Where a crossing entity meets the line or arc being broken: points for
// curves, entry and exit points for text boxes, chords for curves without an
// exact intersection, the contents of blocks through transformed copies.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbRay.h"
#include "database/curves/WzDbSpline.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"

namespace
{
// Nested block references end at this depth; a block already on the path is
// not entered again.
constexpr int kMaxCrossingDepth = 64;
// At most this many chords per sampled curve.
constexpr int kMaxCrossingSamples = 10000;

struct CrossingPath
{
    std::vector<WzDbObjectId> blocks;
};

WzArray<WzGePoint3d> meetings(WzDimBreakBuilder& builder, const WzGeCurve3d& a, const WzGeCurve3d& b,
                              const WzGeTolerance& tol)
{
    ++builder.crossingTests;
    WzArray<WzGePoint3d> points;
    WzArray<double> onThis, onOther;
    WzArray<WzGeInterval> overlapsThis, overlapsOther;
    if (!a.intersectWith(b, points, onThis, onOther, overlapsThis, overlapsOther, tol)) points.setLogicalLength(0);
    return points;
}

bool isSegment(const WzGeCurve3d& c) { return c.type() == WzGeEntityKind::kLineSeg3d; }

void addPoints(WzDimBreakBuilder& builder, const WzArray<WzGePoint3d>& points)
{
    for (const WzGePoint3d& p : points)
    {
        WzDimBreakInterval interval;
        interval.kind = WzDimBreakInterval::kCrossingPoint;
        interval.point1 = p;
        builder.addInterval(interval);
    }
}

// The crossings of a linear piece (a chord, a segment, a ray or a line).
void addCurveCrossings(WzDimBreakBuilder& builder, const WzGeCurve3d& piece, const WzGeCurve3d& dimCurve)
{
    addPoints(builder, isSegment(dimCurve) ? meetings(builder, piece, dimCurve, builder.tolerance())
                                           : meetings(builder, dimCurve, piece, builder.tolerance()));
}

void addLinearCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve)
{
    const std::unique_ptr<WzGeCurve3d> pCurve = wzDimBreakCurveOf(pEntity);
    if (pCurve) addCurveCrossings(builder, *pCurve, dimCurve);
}

void addCircleCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve)
{
    const std::unique_ptr<WzGeCurve3d> pCurve = wzDimBreakCurveOf(pEntity);
    if (!pCurve || pCurve->type() != WzGeEntityKind::kCircArc3d) return;
    addPoints(builder, meetings(builder, *pCurve, dimCurve, builder.tolerance()));
}

// Whether the entity's box (world coordinates) lies clear of the dimension
// curve's box by more than the tolerance: then no chord can meet the curve
// and the curve need not be sampled. An arc is boxed by its whole circle;
// the box is taken wider by the sampling deviation, the most a box measured
// through samples may miss of the curve.
bool clearOfDimCurve(const WzGeExtents3d& box, const WzGeCurve3d& dimCurve, const WzGeTolerance& tolerance,
                     double deviation)
{
    if (!box.isValidExtents()) return false;
    WzGePoint3d lo, hi;
    if (isSegment(dimCurve))
    {
        const auto& seg = static_cast<const WzGeLineSeg3d&>(dimCurve);
        const WzGePoint3d a = seg.startPoint(), b = seg.endPoint();
        lo = WzGePoint3d(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
        hi = WzGePoint3d(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    }
    else if (dimCurve.type() == WzGeEntityKind::kCircArc3d)
    {
        const auto& arc = static_cast<const WzGeCircArc3d&>(dimCurve);
        const WzGePoint3d c = arc.center();
        const double r = std::fabs(arc.radius());
        lo = WzGePoint3d(c.x - r, c.y - r, c.z - r);
        hi = WzGePoint3d(c.x + r, c.y + r, c.z + r);
    }
    else
        return false;
    const auto apart = [&](double boxLo, double boxHi, double curveLo, double curveHi) {
        const double margin =
            tolerance.pointValue + deviation + 1e-9 * (1.0 + std::fabs(boxLo) + std::fabs(boxHi));
        return boxLo > curveHi + margin || boxHi < curveLo - margin;
    };
    // A comparison with NaN is false: such a box is never skipped.
    return apart(box.minPoint().x, box.maxPoint().x, lo.x, hi.x) ||
           apart(box.minPoint().y, box.maxPoint().y, lo.y, hi.y) ||
           apart(box.minPoint().z, box.maxPoint().z, lo.z, hi.z);
}

// Chords between consecutive samples, the samples capped.
void addChordCrossings(WzDimBreakBuilder& builder, const WzGeCurve3d& curve, double deviation,
                       const WzGeCurve3d& dimCurve)
{
    WzArray<WzGePoint3d> samples;
    curve.getSamplePoints(nullptr, deviation, samples);
    if (samples.length() > kMaxCrossingSamples)
    {
        builder.noteProblem(eOutOfRange);
        curve.getSamplePoints(kMaxCrossingSamples, samples);
    }
    for (int i = 0; i + 1 < int(samples.length()); ++i)
    {
        if (samples[i].distanceTo(samples[i + 1]) <= 0.0) continue;
        addCurveCrossings(builder, WzGeLineSeg3d(samples[i], samples[i + 1]), dimCurve);
    }
}

// The floor of a sampling deviation: a millionth of the curve's size, 1e-9
// at least, so that a tiny or hostile deviation cannot ask for endless samples.
double flooredDeviation(double deviation, const WzDbEntity* pEntity)
{
    double size = 0.0;
    WzGeExtents3d extents;
    if (pEntity->getGeomExtents(extents) == eOk) size = extents.minPoint().distanceTo(extents.maxPoint());
    const double floor = std::max(std::isfinite(size) ? size * 1e-6 : 0.0, 1e-9);
    return std::isfinite(deviation) ? std::max(deviation, floor) : floor;
}

void addTextCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve)
{
    WzArray<WzGePoint3d> corners;
    if (const auto* pMText = dynamic_cast<const WzDbMText*>(pEntity))
        pMText->getActualBoundingPoints(corners, 0.0, 0.0);
    else if (const auto* pText = dynamic_cast<const WzDbText*>(pEntity))
        pText->getBoundingPoints(corners);
    if (corners.length() != 4) return;
    for (const WzGePoint3d& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z)) return;
    // Top, left, bottom, right.
    const WzGeLineSeg3d edges[4] = {WzGeLineSeg3d(corners[0], corners[1]), WzGeLineSeg3d(corners[0], corners[2]),
                                    WzGeLineSeg3d(corners[2], corners[3]), WzGeLineSeg3d(corners[3], corners[1])};
    std::vector<WzGePoint3d> found;
    for (const WzGeLineSeg3d& edge : edges)
        for (const WzGePoint3d& p : meetings(builder, dimCurve, edge, builder.tolerance())) found.push_back(p);
    WzDimBreakInterval interval;
    interval.kind = WzDimBreakInterval::kCrossingPair;
    if (isSegment(dimCurve))
    {
        WzGePoint3d a, b;
        if (found.size() == 2)
        {
            a = found[0];
            b = found[1];
        }
        else if (found.size() == 4)
        {
            // Through two corners, each met on two edges.
            a = found[0];
            b = found[0].isEqualTo(found[1]) ? found[2] : found[1];
        }
        else
            return;
        if (dimCurve.paramOf(b) < dimCurve.paramOf(a)) std::swap(a, b);
        interval.point1 = a;
        interval.point2 = b;
    }
    else
    {
        if (found.size() < 2) return;
        interval.point1 = found[0];
        interval.point2 = found[1];
        if (found.size() >= 3)
        {
            const std::size_t n = found.size() > 3 ? 4 : 3;
            double lowParam = dimCurve.paramOf(found[0], builder.tolerance()), highParam = lowParam;
            interval.point1 = interval.point2 = found[0];
            for (std::size_t i = 1; i < n; ++i)
            {
                const double t = dimCurve.paramOf(found[i], builder.tolerance());
                if (t < lowParam)
                {
                    lowParam = t;
                    interval.point1 = found[i];
                }
                if (t > highParam)
                {
                    highParam = t;
                    interval.point2 = found[i];
                }
            }
        }
    }
    builder.addInterval(interval);
}

void addPolylineCrossings(WzDimBreakBuilder& builder, const WzDbPolyline* pPolyline, const WzGeCurve3d& dimCurve)
{
    const std::uint32_t n = pPolyline->numVerts();
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzDbPolyline::SegType type = pPolyline->segType(i);
        if (type == WzDbPolyline::kLine)
        {
            WzGeLineSeg3d segment;
            pPolyline->getLineSegAt(i, segment);
            addCurveCrossings(builder, segment, dimCurve);
        }
        else if (type == WzDbPolyline::kArc)
        {
            WzGeCircArc3d arc;
            pPolyline->getArcSegAt(i, arc);
            addPoints(builder, meetings(builder, arc, dimCurve, builder.tolerance()));
        }
    }
}

void add2dPolylineCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve)
{
    auto* p2d = const_cast<WzDb2dPolyline*>(dynamic_cast<const WzDb2dPolyline*>(pEntity));
    // Spline-fit polylines take no part.
    if (!p2d || (p2d->polyType() != 0 && p2d->polyType() != 1)) return;
    const WzSmartPtr<WzDbPolyline> pLight = WzDbPolyline::createObject();
    WzResult converted = eInvalidInput;
    try
    {
        converted = pLight->convertFrom2dPolyline(p2d, false);
    }
    catch (const WzError&)
    {
        return;
    }
    if (converted == eOk) addPolylineCrossings(builder, pLight.get(), dimCurve);
}

void addEllipseCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve)
{
    const std::unique_ptr<WzGeCurve3d> pCurve = wzDimBreakCurveOf(pEntity);
    if (!pCurve || pCurve->type() != WzGeEntityKind::kEllipArc3d) return;
    if (isSegment(dimCurve))
    {
        addPoints(builder, meetings(builder, *pCurve, dimCurve, builder.tolerance()));
        return;
    }
    const auto& ellipse = static_cast<const WzGeEllipArc3d&>(*pCurve);
    const double deviation = flooredDeviation(ellipse.minorRadius() * 0.01, pEntity);
    WzGeExtents3d extents;
    if (pEntity->getGeomExtents(extents) == eOk && clearOfDimCurve(extents, dimCurve, builder.tolerance(), deviation))
        return;
    addChordCrossings(builder, *pCurve, deviation, dimCurve);
}

void addSplineCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve)
{
    const std::unique_ptr<WzGeCurve3d> pCurve = wzDimBreakCurveOf(pEntity);
    if (!pCurve) return;
    WzGeExtents3d extents;
    if (pEntity->getGeomExtents(extents) != eOk) return;
    const double d = extents.minPoint().distanceTo(extents.maxPoint());
    const double deviation = flooredDeviation(d * 0.001, pEntity);
    if (clearOfDimCurve(extents, dimCurve, builder.tolerance(), deviation)) return;
    addChordCrossings(builder, *pCurve, deviation, dimCurve);
}

void addDispatched(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve,
                   CrossingPath& path, bool inBlock);

void addDimensionCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve)
{
    auto* pDimension = const_cast<WzDbDimension*>(dynamic_cast<const WzDbDimension*>(pEntity));
    if (!pDimension) return;
    WzDbObjectId blockId = pDimension->dimBlockId();
    WzDbObjectPtr pObject;
    if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject)
    {
        // A blockless crossing dimension is built once, unless it is already
        // being rebuilt (a dimension crossing itself or its crosser).
        const WzSmartPtr<WzDbDimensionRecomputePE> pRecompute = dimensionRecomputePE(pDimension);
        if (!pRecompute || !pDimension->isDatabaseResident() ||
            !WzDimBreakRebuildScope::mayRebuild(pDimension->objectId()))
            return;
        const bool wasWritable = pDimension->isWriteEnabled();
        if (!wasWritable && pDimension->upgradeOpen() != eOk) return;
        pRecompute->rebuildDimBlock(pDimension, nullptr);
        if (!wasWritable) pDimension->downgradeOpen();
        blockId = pDimension->dimBlockId();
        if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return;
    }
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return;
    // A block not yet placed back at the dimension is met where it is drawn.
    const WzGeMatrix3d transform = pDimension->blockTransform();
    const bool placed = transform.isEqualTo(WzGeMatrix3d::kIdentity);
    for (WzDbObjectIteratorPtr it = pBlock->newSortedEntityIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pPart;
        if (it->objectId().openObject(pPart, WzDb::kForRead, false) != eOk || !pPart) continue;
        const auto* pPartEntity = dynamic_cast<const WzDbEntity*>(pPart.get());
        if (!pPartEntity) continue;
        WzSmartPtr<WzDbEntity> pCopy;
        if (!placed)
        {
            if (pPartEntity->getTransformedCopy(transform, pCopy) != eOk || !pCopy) continue;
            pPartEntity = pCopy.get();
        }
        if (dynamic_cast<const WzDbLine*>(pPartEntity))
            addLinearCrossings(builder, pPartEntity, dimCurve);
        else if (dynamic_cast<const WzDbArc*>(pPartEntity))
            addCircleCrossings(builder, pPartEntity, dimCurve);
        else if (dynamic_cast<const WzDbMText*>(pPartEntity))
            addTextCrossings(builder, pPartEntity, dimCurve);
    }
}

void addBlockReferenceCrossings(WzDimBreakBuilder& builder, const WzDbBlockReference* pRef,
                                const WzGeCurve3d& dimCurve, CrossingPath& path)
{
    const WzDbObjectId blockId = pRef->blockTableRecord();
    if (std::find(path.blocks.begin(), path.blocks.end(), blockId) != path.blocks.end()) return;
    if (int(path.blocks.size()) >= kMaxCrossingDepth)
    {
        builder.noteProblem(eOutOfRange);
        return;
    }
    WzDbObjectPtr pObject;
    const WzResult opened = blockId.isNull() ? WzResult(eNullObjectId) : blockId.openObject(pObject);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (opened != eOk || !pBlock)
    {
        builder.noteProblem(opened != eOk ? opened : WzResult(eNotThatKindOfClass));
        return;
    }
    const WzGeMatrix3d transform = pRef->blockTransform();
    path.blocks.push_back(blockId);
    for (WzDbObjectIteratorPtr it = pBlock->newSortedEntityIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pPart;
        if (it->objectId().openObject(pPart, WzDb::kForRead, false) != eOk || !pPart) continue;
        const auto* pPartEntity = dynamic_cast<const WzDbEntity*>(pPart.get());
        WzSmartPtr<WzDbEntity> pCopy;
        if (!pPartEntity || pPartEntity->getTransformedCopy(transform, pCopy) != eOk || !pCopy) continue;
        addDispatched(builder, pCopy.get(), dimCurve, path, true);
    }
    path.blocks.pop_back();
    for (WzDbObjectIteratorPtr it = pRef->attributeIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pAttribute;
        if (it->objectId().openObject(pAttribute, WzDb::kForRead, false) != eOk || !pAttribute) continue;
        if (const auto* pText = dynamic_cast<const WzDbText*>(pAttribute.get()))
            addTextCrossings(builder, pText, dimCurve);
    }
}

void addDispatched(WzDimBreakBuilder& builder, const WzDbEntity* pEntity, const WzGeCurve3d& dimCurve,
                   CrossingPath& path, bool inBlock)
{
    if (dynamic_cast<const WzDbCircle*>(pEntity))
        addCircleCrossings(builder, pEntity, dimCurve);
    else if (dynamic_cast<const WzDbLine*>(pEntity) || dynamic_cast<const WzDbInfiniteLine*>(pEntity))
        addLinearCrossings(builder, pEntity, dimCurve);
    else if (dynamic_cast<const WzDbMText*>(pEntity) || dynamic_cast<const WzDbText*>(pEntity))
        addTextCrossings(builder, pEntity, dimCurve);
    else if (const auto* pPolyline = dynamic_cast<const WzDbPolyline*>(pEntity))
        addPolylineCrossings(builder, pPolyline, dimCurve);
    else if (dynamic_cast<const WzDb2dPolyline*>(pEntity))
    {
        // Inside blocks 2D polylines add no gap.
        if (!inBlock) add2dPolylineCrossings(builder, pEntity, dimCurve);
    }
    else if (dynamic_cast<const WzDbEllipse*>(pEntity))
        addEllipseCrossings(builder, pEntity, dimCurve);
    else if (dynamic_cast<const WzDbSpline*>(pEntity))
        addSplineCrossings(builder, pEntity, dimCurve);
    else if (dynamic_cast<const WzDbDimension*>(pEntity))
        addDimensionCrossings(builder, pEntity, dimCurve);
    else if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pEntity))
        addBlockReferenceCrossings(builder, pRef, dimCurve, path);
    // Leaders and multileaders draw nothing yet and add no gap.
}

thread_local std::vector<WzDbObjectId> g_breakRebuilding;
} // namespace

void wzAddBreakCrossings(WzDimBreakBuilder& builder, const WzDbEntity* pCrossing, const WzGeCurve3d& dimCurve)
{
    if (!pCrossing) return;
    if (dimCurve.type() != WzGeEntityKind::kLineSeg3d && dimCurve.type() != WzGeEntityKind::kCircArc3d) return;
    CrossingPath path;
    addDispatched(builder, pCrossing, dimCurve, path, false);
}

WzDimBreakRebuildScope::WzDimBreakRebuildScope(const WzDbObjectId& id) { g_breakRebuilding.push_back(id); }

WzDimBreakRebuildScope::~WzDimBreakRebuildScope() { g_breakRebuilding.pop_back(); }

bool WzDimBreakRebuildScope::mayRebuild(const WzDbObjectId& id)
{
    return g_breakRebuilding.size() < 4 &&
           std::find(g_breakRebuilding.begin(), g_breakRebuilding.end(), id) == g_breakRebuilding.end();
}
