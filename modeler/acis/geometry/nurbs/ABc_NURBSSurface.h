#pragma once
// The NURBS surface of the ACIS geometry's own toolkit, built from curves:
// extrusions between two offsets of a curve, translational sums of two
// curves and surfaces of revolution, converted into the geometry library's
// NURBS surface. Control point (iu, iv) is at iu + iv * countU.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/nurbs/ABc_BSplineBasis.h"
#include "modeler/acis/geometry/nurbs/AUXpPoint.h"

class WzGeInterval;
class WzGeNurbSurface;

namespace ACIS
{
class ABc_NURBSCurve;

class ABc_NURBSSurface
{
public:
    ABc_NURBSSurface() = default;
    // Points in storage order; countU + orderU knots in u and likewise in v.
    ABc_NURBSSurface(const AUXpPoint* pPoints, int countU, int countV, const double* pKnotsU, int knotCountU,
                     const double* pKnotsV, int knotCountV);
    // Degree 1 over [a, b] in u between curve + offset1 and curve + offset2;
    // the curve runs in v.
    static ABc_NURBSSurface extrusion(const WzGeVector3d& offset1, const WzGeVector3d& offset2, double a, double b,
                                      const ABc_NURBSCurve& curve);
    // The same with the curve in u and the offsets in v.
    static ABc_NURBSSurface extrusionAlongV(const ABc_NURBSCurve& curve, const WzGeVector3d& offset1,
                                            const WzGeVector3d& offset2, double a, double b);
    // Point (i, j) = Pu_i + Pv_j - origin, weight wu_i wv_j.
    static ABc_NURBSSurface sum(const ABc_NURBSCurve& curveU, const ABc_NURBSCurve& curveV, const WzGePoint3d& origin);
    // The profile (in u) turned about the axis from startAngle to endAngle
    // (in v, order 3); [a, b] is the profile's parameter range.
    static ABc_NURBSSurface revolution(const WzGePoint3d& axisPoint, const WzGeVector3d& axisDirection,
                                       const ABc_NURBSCurve& profile, double a, double b, double startAngle,
                                       double endAngle);

    // The circle (centre, unit reference, unit second axis, radius) over the
    // angles [from, to], turned a full turn about the axis, into out; false
    // when it has no finite NURBS form.
    static bool revolvedCircle(const WzGePoint3d& centre, const WzGeVector3d& reference, const WzGeVector3d& second,
                               double radius, double from, double to, const WzGePoint3d& axisPoint,
                               const WzGeVector3d& axis, WzGeNurbSurface& out);

    // Each end of (low, high) takes the interval's bound where it is bounded
    // and keeps its default otherwise; true when that changed the range and
    // the old range was the mirror image of the new one.
    static bool rangeWithDefaults(const WzGeInterval& interval, double& low, double& high);

    int countU() const noexcept { return m_countU; }
    int countV() const noexcept { return m_countV; }
    const ABc_BSplineBasis& basisU() const noexcept { return m_basisU; }
    const ABc_BSplineBasis& basisV() const noexcept { return m_basisV; }
    const AUXpPoint& controlPoint(int iu, int iv) const { return m_points[std::size_t(iu + iv * m_countU)]; }
    std::int32_t propertiesU() const noexcept { return m_propsU; }
    std::int32_t propertiesV() const noexcept { return m_propsV; }
    void setProperties(std::int32_t u, std::int32_t v) noexcept
    {
        m_propsU = u;
        m_propsV = v;
    }
    bool isEmpty() const noexcept { return m_points.empty(); }

    // False (out untouched) for an empty surface.
    bool toGeNurbSurface(WzGeNurbSurface& out) const;

private:
    std::vector<AUXpPoint> m_points;
    int m_countU = 0;
    int m_countV = 0;
    ABc_BSplineBasis m_basisU;
    ABc_BSplineBasis m_basisV;
    std::int32_t m_propsU = 0;
    std::int32_t m_propsV = 0;
};
} // namespace ACIS
