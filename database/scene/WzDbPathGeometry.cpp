// The paths as curves of the geometry library.

#include <memory>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/scene/WzDbCurvePath.h"
#include "database/scene/WzDbPointPath.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace
{
// Both isSupportedPathCurve and WzDbCurvePath::pathGeometry use this test, so they accept the same
// classes. A null pointer gives false, since dynamic_cast of null is null.
bool isPathCurveEntity(const WzDbObject* p) noexcept
{
    return dynamic_cast<const WzDbLine*>(p) || dynamic_cast<const WzDbCircle*>(p) ||
           dynamic_cast<const WzDbEllipse*>(p) || dynamic_cast<const WzDbPolyline*>(p) ||
           dynamic_cast<const WzDb2dPolyline*>(p) || dynamic_cast<const WzDb3dPolyline*>(p) ||
           dynamic_cast<const WzDbSpline*>(p);
}

// A polyline through the points, closed by the first one again; nothing
// (4) without points.
WzResult pathPolyline(WzArray<WzGePoint3d>& points, bool closed, WzGeCurve3d*& pCurve)
{
    // Both polyline kinds with separate vertices and the lightweight one end here, so an empty
    // vertex list is refused in one place, before points[0] is used below.
    if (points.isEmpty()) return eNotApplicable;
    // The explicit copy matters: append may move the array's storage, and a reference to points[0]
    // could then dangle. A closed path through A, B, C becomes A, B, C, A, and a closed one with a
    // single point A becomes A, A.
    if (closed) points.append(WzGePoint3d(points[0]));
    pCurve = new WzGePolyline3d(points);
    return eOk;
}

// The vertices of a 2D polyline that lie on its path: those spline fitting
// made for a spline-fitted one, the plain ones otherwise.
WzResult pathOf2dPolyline(const WzDb2dPolyline& pline, WzGeCurve3d*& pCurve)
{
    const int kind = pline.polyType();
    // For a spline-fitted polyline with vertices of types 1, 2, 2, 1 the path runs through the two
    // of type 2; for any other kind, types 0, 3, 0 give the two of type 0.
    const bool splined = kind == WzDb2dPolyline::k2dQuadSplinePoly || kind == WzDb2dPolyline::k2dCubicSplinePoly;
    WzArray<WzGePoint3d> points;
    for (WzDbObjectIteratorPtr it = pline.vertexIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->entity(WzDb::kForRead);
        const auto* pVertex = dynamic_cast<const WzDb2dVertex*>(pObject.get());
        // This passes over an object of another class as well as one that did not open, because
        // the cast of a null pointer is null too.
        if (!pVertex) continue;
        // 0 plain, 1 spline frame point, 2 made by spline fitting, 3 by curve fitting.
        const int type = pVertex->vertexType();
        if (splined ? type == 2 : type == 0) points.append(pVertex->position());
    }
    return pathPolyline(points, pline.isClosed(), pCurve);
}

// The plain vertices of a 3D polyline and, with them, the fitted ones of a
// spline polyline or the control ones of a simple polyline.
WzResult pathOf3dPolyline(const WzDb3dPolyline& pline, WzGeCurve3d*& pCurve)
{
    const bool splined = pline.polyType() != WzDb3dPolyline::k3dSimplePoly;
    WzArray<WzGePoint3d> points;
    for (WzDbObjectIteratorPtr it = pline.vertexIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->entity(WzDb::kForRead);
        const auto* pVertex = dynamic_cast<const WzDb3dPolylineVertex*>(pObject.get());
        if (!pVertex) continue;
        const int type = pVertex->vertexType();
        // Simple vertices count in both cases. The third kind depends on the polyline: with one
        // simple, one control and one fit vertex, a spline polyline gives the simple and the fit
        // one, a simple polyline the simple and the control one.
        const bool taken = type == WzDb3dPolylineVertex::k3dSimpleVertex ||
                           (splined ? type == WzDb3dPolylineVertex::k3dFitVertex
                                    : type == WzDb3dPolylineVertex::k3dControlVertex);
        if (taken) points.append(pVertex->position());
    }
    return pathPolyline(points, pline.isClosed(), pCurve);
}

// Tries the classes in turn and builds the matching curve with new. Ownership goes out through
// pCurve, which is assigned only on the way to eOk. A null or foreign object falls through to
// eNotApplicable.
WzResult pathOfEntity(const WzDbObject* p, WzGeCurve3d*& pCurve)
{
    if (const auto* pLine = dynamic_cast<const WzDbLine*>(p))
    {
        pCurve = new WzGeLineSeg3d(pLine->startPoint(), pLine->endPoint());
        return eOk;
    }
    // The arc is tested before the circle so that an arc which also passes the circle's cast keeps
    // its angles; the circle branch would make a full circle of it.
    if (const auto* pArc = dynamic_cast<const WzDbArc*>(p))
    {
        // The unique_ptr owns the arc while its angles are set, so an exception from setAngles
        // does not leak it; release then hands it to the caller.
        auto pGe = std::make_unique<WzGeCircArc3d>(pArc->center(), pArc->normal(), pArc->radius());
        pGe->setAngles(pArc->startAngle(), pArc->endAngle());
        pCurve = pGe.release();
        return eOk;
    }
    if (const auto* pCircle = dynamic_cast<const WzDbCircle*>(p))
    {
        pCurve = new WzGeCircArc3d(pCircle->center(), pCircle->normal(), pCircle->radius());
        return eOk;
    }
    if (const auto* pLw = dynamic_cast<const WzDbPolyline*>(p))
    {
        // Bulges are not followed: arc segments become straight.
        WzArray<WzGePoint3d> points;
        for (std::uint32_t i = 0, n = pLw->numVerts(); i < n; ++i)
        {
            WzGePoint3d point;
            pLw->getPointAt(i, point);
            points.append(point);
        }
        return pathPolyline(points, pLw->isClosed(), pCurve);
    }
    if (const auto* p2d = dynamic_cast<const WzDb2dPolyline*>(p)) return pathOf2dPolyline(*p2d, pCurve);
    if (const auto* p3d = dynamic_cast<const WzDb3dPolyline*>(p)) return pathOf3dPolyline(*p3d, pCurve);
    if (const auto* pSpline = dynamic_cast<const WzDbSpline*>(p))
    {
        // An empty spline, like an empty polyline, is no path (and refuses
        // to give its data).
        if (pSpline->numControlPoints() == 0) return eNotApplicable;
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        WzArray<WzGePoint3d> controlPoints;
        WzArray<double> knots, weights;
        double controlTolerance = 0.0, knotTolerance = 0.0;
        // The call gives out all the spline's data at once. The curve takes the degree, knots,
        // control points, weights and periodic flag; the remaining values are received only
        // because the call returns them.
        pSpline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights, controlTolerance,
                              knotTolerance);
        pCurve = new WzGeNurbCurve3d(degree, WzGeKnotVector(knots, 1e-9), controlPoints, weights, periodic);
        return eOk;
    }
    if (const auto* pEllipse = dynamic_cast<const WzDbEllipse*>(p))
    {
        // Each axis vector carries both a direction and a radius, which the geometry class wants
        // apart: a major axis of (0, 6, 0) becomes the direction (0, 1, 0) and the radius 6.
        const WzGeVector3d major = pEllipse->majorAxis();
        const WzGeVector3d minor = pEllipse->minorAxis();
        pCurve = new WzGeEllipArc3d(pEllipse->center(), major.normal(), minor.normal(), major.length(), minor.length(),
                                    pEllipse->startAngle(), pEllipse->endAngle());
        return eOk;
    }
    return eNotApplicable;
}
} // namespace

// Tells by class only. An empty polyline or spline is supported here, yet pathGeometry answers
// eNotApplicable for it.
bool isSupportedPathCurve(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    return pObject && isPathCurveEntity(pObject.get());
}

WzResult WzDbCurvePath::pathGeometry(WzGeCurve3d*& pCurve) const
{
    const WzDbCurvePathImpl& r = *static_cast<WzDbCurvePathImpl*>(requireReadOpen());
    // An erased entity does not open: it answers as one of another class.
    const WzDbObjectPtr pObject = r.m_entityId.isNull() ? WzDbObjectPtr() : r.m_entityId.open(WzDb::kForRead);
    if (!pObject || !isPathCurveEntity(pObject.get())) return eNotApplicable;
    // The curve is made into a local first, so the caller's pointer changes only on success.
    // pObject keeps the entity open until its geometry has been read.
    WzGeCurve3d* pMade = nullptr;
    const WzResult result = pathOfEntity(pObject.get(), pMade);
    if (result == eOk) pCurve = pMade;
    return result;
}

WzResult WzDbPointPath::pathGeometry(WzGeCurve3d*& pCurve) const
{
    const WzDbPointPathImpl& r = *static_cast<WzDbPointPathImpl*>(requireReadOpen());
    // The segment has zero length, and any point makes one, so this path has no eNotApplicable
    // case.
    pCurve = new WzGeLineSeg3d(r.m_point, r.m_point);
    return eOk;
}
