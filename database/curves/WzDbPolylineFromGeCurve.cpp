/*
 * Turns a planar composite curve into the points, bulges, normal and elevation of a polyline. The
 * curve and its pieces are checked first, then the world points are gathered piece by piece, and
 * last they are projected into the plane's coordinates. The flag reversed, set from the first
 * piece, ties these steps together: it decides the signs of bulges, x, elevation and normal, which
 * must agree. The result is written only after the last check, so a refusal leaves it unchanged.
 */
#include "database/curves/WzDbPolylineFromGeCurve.h"

#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"

WzResult planarPolylineFromGeCurve(const WzGeCurve3d& curve, WzPlanarPolylineData& out)
{
    WzGePlane plane;
    if (!curve.isPlanar(plane)) return eNonPlanarEntity;
    if (curve.type() == kPolyline3d) return eNotImplementedYet;
    if (curve.type() != kCompositeCrv3d) return eWrongObjectType;
    WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
    static_cast<const WzGeCompositeCurve3d&>(curve).getCurveList(pieces);
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        const WzGeEntityKind kind = pieces[i]->type();
        if (kind != kPolyline3d && kind != kLineSeg3d && kind != kCircArc3d) return eIllegalEntityType;
    }
    const WzGeVector3d planeNormal = plane.normal();
    if (!(planeNormal.length() > 1e-10)) return eInvalidInput;
    WzArray<WzGePoint3d> points;
    WzArray<double> bulges;
    bool reversed = false;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
    {
        const WzGeCurve3d& piece = *pieces[i];
        const bool first = i == 0, last = i + 1 == pieces.length();
        if (first)
        {
            const WzGeVector3d n = piece.type() == kCircArc3d ? static_cast<const WzGeCircArc3d&>(piece).normal()
                                                              : planeNormal;
            // With a line first and a plane normal of (0, 0, -1) this is true, and the polyline
            // gets the normal (0, 0, 1).
            reversed = !n.isCodirectionalTo(WzGeVector3d(0.0, 0.0, 1.0));
        }
        switch (piece.type())
        {
        case kPolyline3d:
        {
            const auto& poly = static_cast<const WzGePolyline3d&>(piece);
            // Later pieces skip their first point, which is taken to be the end of the piece
            // before.
            for (int k = first ? 0 : 1; k < poly.numFitPoints(); ++k)
            {
                points.append(poly.fitPointAt(k));
                bulges.append(0.0);
            }
            break;
        }
        case kLineSeg3d:
        {
            const auto& seg = static_cast<const WzGeLineSeg3d&>(piece);
            if (first)
            {
                points.append(seg.startPoint());
                bulges.append(0.0);
            }
            points.append(seg.endPoint());
            bulges.append(0.0);
            break;
        }
        default:
        {
            const auto& arc = static_cast<const WzGeCircArc3d&>(piece);
            // The bulge is the tangent of a quarter of the sweep: a half circle gives tan(pi / 4)
            // = 1. The sign is kept when the arc turns about the normal the polyline will get, and
            // flipped otherwise.
            double b = std::tan((arc.endAng() - arc.startAng()) / 4.0);
            const bool same = arc.normal().isEqualTo(planeNormal);
            if ((reversed && same) || (!reversed && !same)) b = -b;
            WzGePoint3d start, end;
            arc.hasStartPoint(start);
            arc.hasEndPoint(end);
            if (first)
            {
                points.append(start);
                bulges.append(b);
            }
            else
                bulges.setAt(bulges.length() - 1, b);
            points.append(end);
            // The end vertex holds 0 until a following arc sets it; after the last piece it
            // repeats that arc's bulge.
            bulges.append(last ? b : 0.0);
            break;
        }
        }
    }
    const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(planeNormal);
    out.points.setLogicalLength(0);
    out.bulges = bulges;
    out.elevation = 0.0;
    for (std::uint32_t i = 0; i < points.length(); ++i)
    {
        WzGePoint3d q = points[i].orthoProject(plane).transformBy(toPlane);
        // Turning the normal round flips the x and z axes of the plane's coordinates and keeps y,
        // hence the mirrored x here and the negated elevation below.
        if (reversed) q.x = -q.x;
        if (i == 0) out.elevation = q.z;
        out.points.append(WzGePoint2d(q.x, q.y));
    }
    out.normal = (reversed ? -planeNormal : planeNormal) / planeNormal.length();
    if (reversed) out.elevation = -out.elevation;
    return eOk;
}
