// The break builder: gap records per line or arc, manual breaks, widening by
// half the break size, and cutting the clones into pieces.

#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/leaders/WzDbBreakData.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"

namespace
{
constexpr double kBreakTwoPi = 6.283185307179586476925286766559;

// Where the ray from the arc's centre through p meets the arc: p's direction
// in the arc's plane at the radius; false when the ray misses the arc.
bool rayOnArc(const WzDbArc* pArc, const WzGeCurve3d& arc, const WzGePoint3d& p, const WzGeTolerance& tol,
              WzGePoint3d& hit)
{
    const WzGeVector3d normal = pArc->normal().normal();
    WzGeVector3d u = p - pArc->center();
    u = u - normal * u.dotProduct(normal);
    const double length = u.length();
    if (!(length > tol.pointValue) || !std::isfinite(length)) return false;
    hit = pArc->center() + u * (pArc->radius() / length);
    return arc.isOn(hit, tol);
}

bool breakSamePoints(const WzGePoint3d& a, const WzGePoint3d& b, double tol) { return a.distanceTo(b) <= tol; }

template <class T>
WzSmartPtr<T> breakCloneOf(const T* pSource)
{
    const WzRxObjectPtr pClone = pSource->cloneObject();
    WzSmartPtr<T> pTyped = tryCast<T>(pClone.get());
    if (!pTyped) throw WzError(eNotThatKindOfClass);
    return pTyped;
}
} // namespace

std::unique_ptr<WzGeCurve3d> wzDimBreakCurveOf(const WzDbEntity* pEntity)
{
    const auto* pCurve = dynamic_cast<const WzDbCurve*>(pEntity);
    if (!pCurve) return nullptr;
    WzGeCurve3d* pGe = nullptr;
    if (pCurve->getGeCurve(pGe) != eOk) pGe = nullptr;
    return std::unique_ptr<WzGeCurve3d>(pGe);
}

WzDimBreakBuilder::WzDimBreakBuilder(double breakSize) : m_halfGap(breakSize / 2.0) {}

void WzDimBreakBuilder::setInput(const WzDimEntityList& entities, const WzGeMatrix3d& blockTransform,
                                 const std::vector<int>& lineIndexes)
{
    m_input = entities;
    m_lineIndexes = lineIndexes;
    m_blockTransform = blockTransform;
    m_inverse = blockTransform.inverse();
    m_tolerance = WzGeTolerance(1e-8, 1e-8);
}

void WzDimBreakBuilder::breakEntities(const WzDimBreakData& data)
{
    // Far from the origin the tests' doubles lose their last digits.
    WzGePoint3d lo(1e20, 1e20, 1e20), hi(-1e20, -1e20, -1e20);
    bool any = false;
    const auto grow = [&](const WzGePoint3d& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
        lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        any = true;
    };
    for (const WzSmartPtr<WzDbEntity>& pEntity : m_input)
    {
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(pEntity.get()))
        {
            grow(pLine->startPoint());
            grow(pLine->endPoint());
        }
        else if (const auto* pArc = dynamic_cast<const WzDbArc*>(pEntity.get()))
        {
            grow(pArc->center());
            WzGePoint3d p;
            if (pArc->getEndPoint(p) == eOk) grow(p);
            if (pArc->getStartPoint(p) == eOk) grow(p);
        }
    }
    if (any)
    {
        const WzGePoint3d mid(lo.x + (hi.x - lo.x) * 0.5, lo.y + (hi.y - lo.y) * 0.5, lo.z + (hi.z - lo.z) * 0.5);
        if (mid.distanceTo(WzGePoint3d(0.0, 0.0, 0.0)) > 1000000.0) m_tolerance = WzGeTolerance(1e-5, 1e-5);
    }

    for (std::size_t i = 0; i < m_input.size(); ++i)
    {
        const WzSmartPtr<WzDbEntity>& pEntity = m_input[i];
        const bool breakable =
            dynamic_cast<const WzDbLine*>(pEntity.get()) || dynamic_cast<const WzDbArc*>(pEntity.get());
        if (!breakable)
        {
            outputEntities.push_back(pEntity);
            continue;
        }
        m_intervals.clear();
        m_current = pEntity;
        collectIntervals(pEntity.get(), i < m_lineIndexes.size() ? m_lineIndexes[i] : -1, data);
        if (!applyIntervals()) outputEntities.push_back(pEntity);
    }
    m_current = WzSmartPtr<WzDbEntity>();
    m_intervals.clear();
}

void WzDimBreakBuilder::collectIntervals(const WzDbEntity* pEntity, int lineIndex, const WzDimBreakData& data)
{
    std::unique_ptr<WzGeCurve3d> pCurve = wzDimBreakCurveOf(pEntity);
    if (!pCurve) return;
    pCurve->transformBy(m_blockTransform);
    for (const WzDimBreakPointRef& ref : data.refs)
    {
        if (ref.pointType == 2)
        {
            if (ref.lineIndex == lineIndex) addManualBreak(pEntity, ref.breakPoint, ref.breakPoint2);
            continue;
        }
        if (ref.pointType == 1 || ref.subentPath.empty()) continue;
        // A reference that opens nothing or no entity adds no gap: the
        // rebuild goes on and hears of it once.
        WzDbObjectPtr pObject;
        const WzResult opened = ref.subentPath.front().isNull()
                                    ? WzResult(eNullObjectId)
                                    : ref.subentPath.front().openObject(pObject, WzDb::kForRead, false);
        if (opened != eOk || !pObject)
        {
            noteProblem(opened != eOk ? opened : WzResult(eNullObjectId));
            continue;
        }
        const auto* pCrossing = dynamic_cast<const WzDbEntity*>(pObject.get());
        if (!pCrossing)
        {
            noteProblem(eNotThatKindOfClass);
            continue;
        }
        wzAddBreakCrossings(*this, pCrossing, *pCurve);
    }
}

void WzDimBreakBuilder::addManualBreak(const WzDbEntity* pEntity, const WzGePoint3d& p1, const WzGePoint3d& p2)
{
    WzDimBreakInterval interval;
    interval.kind = WzDimBreakInterval::kManualPair;
    if (const auto* pLine = dynamic_cast<const WzDbLine*>(pEntity))
    {
        const WzGePoint3d s = pLine->startPoint(), e = pLine->endPoint();
        const WzGeVector3d d = e - s;
        const double length2 = d.dotProduct(d);
        if (!(length2 > 0.0) || !std::isfinite(length2)) return;
        // The feet of the points on the line and their parameters (0 at the
        // start, 1 at the end).
        const double t1 = (p1 - s).dotProduct(d) / length2, t2 = (p2 - s).dotProduct(d) / length2;
        if (!std::isfinite(t1) || !std::isfinite(t2)) return;
        const WzGePoint3d f1 = s + d * t1, f2 = s + d * t2;
        const double slack = m_tolerance.pointValue / std::sqrt(length2);
        const bool in1 = t1 >= -slack && t1 <= 1.0 + slack, in2 = t2 >= -slack && t2 <= 1.0 + slack;
        if (in1 && in2)
        {
            interval.point1 = t2 > t1 ? f1 : f2;
            interval.point2 = t2 > t1 ? f2 : f1;
        }
        else if (in1)
        {
            interval.point1 = t2 < 0.0 ? s : f1;
            interval.point2 = t2 < 0.0 ? f1 : e;
        }
        else if (in2)
        {
            interval.point1 = t1 < 0.0 ? s : f2;
            interval.point2 = t1 < 0.0 ? f2 : e;
        }
        else
            return;
    }
    else if (const auto* pArc = dynamic_cast<const WzDbArc*>(pEntity))
    {
        std::unique_ptr<WzGeCurve3d> pCurve = wzDimBreakCurveOf(pArc);
        if (!pCurve) return;
        if (!rayOnArc(pArc, *pCurve, p1, m_tolerance, interval.point1) ||
            !rayOnArc(pArc, *pCurve, p2, m_tolerance, interval.point2))
            return;
    }
    else
        return;
    // The manual points are in the entity's own coordinates, addInterval
    // takes world ones.
    interval.point1.transformBy(m_blockTransform);
    interval.point2.transformBy(m_blockTransform);
    addInterval(interval);
}

double WzDimBreakBuilder::chordAngle(double radius) const
{
    if (std::fabs(radius) <= 1e-10) return 3.14159265358979323846;
    const double c = 1.0 - m_halfGap * m_halfGap / (2.0 * radius * radius);
    if (c > 1.0) return std::acos(0.9999999999);
    if (c < -1.0) return std::acos(-0.9999999999);
    return std::acos(c);
}

void WzDimBreakBuilder::addInterval(WzDimBreakInterval interval)
{
    if (m_intervals.size() >= kMaxIntervals)
    {
        noteProblem(eOutOfRange);
        return;
    }
    interval.point1.transformBy(m_inverse);
    interval.point2.transformBy(m_inverse);
    if (const auto* pLine = dynamic_cast<const WzDbLine*>(m_current.get()))
    {
        const WzGePoint3d s = pLine->startPoint(), e = pLine->endPoint();
        WzGeVector3d u = e - s;
        const double length = u.length();
        u = length > WzGeSettings::defaultTolerance.vectorValue ? u / length : WzGeVector3d(0.0, 0.0, 0.0);
        const WzGeVector3d h = u * m_halfGap;
        if (interval.kind == WzDimBreakInterval::kCrossingPair)
        {
            interval.point1 = interval.point1 - h;
            interval.point2 = interval.point2 + h;
        }
        else if (interval.kind == WzDimBreakInterval::kCrossingPoint)
        {
            interval.point2 = interval.point1 + h;
            interval.point1 = interval.point1 - h;
        }
        if (interval.kind != WzDimBreakInterval::kManualPair)
        {
            const WzGeLineSeg3d segment(s, e);
            if (!segment.isOn(interval.point1, m_tolerance)) interval.point1 = s;
            if (!segment.isOn(interval.point2, m_tolerance)) interval.point2 = e;
        }
        interval.distance = s.distanceTo(interval.point1);
        auto at = m_intervals.begin();
        while (at != m_intervals.end() && !(at->distance > interval.distance)) ++at;
        m_intervals.insert(at, interval);
        return;
    }
    const auto* pArc = dynamic_cast<const WzDbArc*>(m_current.get());
    if (!pArc) return;
    const double a0 = pArc->startAngle();
    double a1 = pArc->endAngle();
    if (a0 > a1) a1 += kBreakTwoPi;
    const double delta = chordAngle(pArc->radius());
    double p1 = 0.0, p2 = 0.0;
    if (pArc->getParamAtPoint(interval.point1, p1) != eOk || !std::isfinite(p1)) p1 = 0.0;
    if (interval.kind == WzDimBreakInterval::kCrossingPoint)
    {
        interval.startParam = std::max(p1 - delta, a0);
        interval.endParam = std::min(p1 + delta, a1);
    }
    else
    {
        if (pArc->getParamAtPoint(interval.point2, p2) != eOk || !std::isfinite(p2)) p2 = 0.0;
        interval.startParam = std::min(p1, p2);
        interval.endParam = std::max(p1, p2);
    }
    auto at = m_intervals.begin();
    while (at != m_intervals.end() && !(at->startParam > interval.startParam)) ++at;
    m_intervals.insert(at, interval);
}

bool WzDimBreakBuilder::applyIntervals()
{
    if (m_intervals.empty()) return false;
    const double same = m_tolerance.pointValue;
    if (const auto* pLine = dynamic_cast<const WzDbLine*>(m_current.get()))
    {
        WzSmartPtr<WzDbLine> pPiece = breakCloneOf(pLine);
        for (const WzDimBreakInterval& interval : m_intervals)
        {
            const WzGeLineSeg3d segment(pPiece->startPoint(), pPiece->endPoint());
            const bool on1 = segment.isOn(interval.point1, m_tolerance);
            const bool on2 = segment.isOn(interval.point2, m_tolerance);
            if (on1 && on2)
            {
                WzSmartPtr<WzDbLine> pNext = breakCloneOf(pPiece.get());
                pPiece->setEndPoint(interval.point1);
                pNext->setStartPoint(interval.point2);
                if (!breakSamePoints(pPiece->startPoint(), pPiece->endPoint(), same))
                    outputEntities.push_back(pPiece);
                pPiece = pNext;
            }
            else if (on1)
                pPiece->setEndPoint(interval.point1);
            else if (on2)
                pPiece->setStartPoint(interval.point2);
        }
        if (!breakSamePoints(pPiece->startPoint(), pPiece->endPoint(), same)) outputEntities.push_back(pPiece);
        return true;
    }
    const auto* pArc = dynamic_cast<const WzDbArc*>(m_current.get());
    if (!pArc) return false;
    WzSmartPtr<WzDbArc> pPiece = breakCloneOf(pArc);
    for (WzDimBreakInterval& interval : m_intervals)
    {
        const double a0 = pPiece->startAngle();
        double a1 = pPiece->endAngle();
        if (a0 > a1)
            a1 += kBreakTwoPi;
        else if (interval.startParam > kBreakTwoPi)
        {
            interval.startParam -= kBreakTwoPi;
            interval.endParam -= kBreakTwoPi;
        }
        const bool a = interval.startParam > a0, b = a1 > interval.endParam;
        if (a && b)
        {
            WzSmartPtr<WzDbArc> pNext = breakCloneOf(pPiece.get());
            pPiece->setEndAngle(interval.startParam);
            pNext->setStartAngle(interval.endParam);
            outputEntities.push_back(pPiece);
            pPiece = pNext;
        }
        else if (a)
            pPiece->setEndAngle(interval.startParam);
        else if (b)
            pPiece->setStartAngle(interval.endParam);
    }
    outputEntities.push_back(pPiece);
    return true;
}

bool wzDimBreakDataOf(const WzDbObject* pAnnotation, WzDimBreakData& data)
{
    data.refs.clear();
    const WzDbBreakDataPtr pBreakData = breakDataOf(pAnnotation);
    if (!pBreakData) return false;
    for (const WzDbBreakPointRefPtr& pRef : pBreakData->breakPointRefs())
    {
        WzDimBreakPointRef ref;
        ref.pointType = pRef->breakType();
        ref.lineIndex = pRef->pieceIndex();
        ref.breakPoint = pRef->point1();
        ref.breakPoint2 = pRef->point2();
        const WzDbRefPath path = pRef->refPath();
        ref.subentPath.assign(path.ids.begin(), path.ids.end());
        data.refs.push_back(std::move(ref));
    }
    return true;
}

WzResult wzBreakDimBlockEntities(const WzDbDimension* pDimension, double breakSize, const WzDimBreakData& data,
                                 WzDimEntityList& entities, const std::vector<int>& lineIndexes)
{
    if (data.refs.empty()) return eOk;
    std::unique_ptr<WzDimBreakRebuildScope> pScope;
    if (pDimension && !pDimension->objectId().isNull())
        pScope = std::make_unique<WzDimBreakRebuildScope>(pDimension->objectId());
    WzDimBreakBuilder builder(std::isfinite(breakSize) ? breakSize : 0.0);
    builder.setInput(entities, WzGeMatrix3d::kIdentity, lineIndexes);
    builder.breakEntities(data);
    entities.swap(builder.outputEntities);
    return builder.firstProblem;
}
