#pragma once
// The evaluation record of a foot-point search on a surface: the point, the
// first and second partial derivatives and the unit normal at the current
// parameter, evaluated at most once per parameter and order, with the two
// refinements that drive the offset to a point perpendicular to the surface.

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeSurfaceImpl;

class WzGeSurfaceFootPoint
{
public:
    // Not owned; it must outlive the record. The parameter is kept inside the
    // envelope of every direction that is not closed (the surface has no
    // points beyond it).
    WzGeSurfaceFootPoint(const WzGeSurfaceImpl& surface, const WzGePoint2d& param);

    const WzGePoint2d& parameter() const noexcept { return m_param; }
    const WzGePoint3d& point() const noexcept { return m_point; }
    const WzGeVector3d& normal() const noexcept { return m_normal; }
    void setParameter(const WzGePoint2d& param);

    // Evaluates up to the order (at most 2) unless done already; the order now
    // evaluated.
    int evaluate(int order);
    // The unit normal and its derivatives along u and v: 1, or -1 when Su x Sv
    // vanishes.
    int normalDerivatives(WzGeVector3d& n, WzGeVector3d& nu, WzGeVector3d& nv);
    // T = Su / |Su| and B along n x T with their derivatives; false when the
    // frame degenerates.
    bool frameDerivatives(WzGeVector3d& t, WzGeVector3d& tu, WzGeVector3d& tv, WzGeVector3d& b, WzGeVector3d& bu,
                          WzGeVector3d& bv);
    // Newton's method on the squared tangential components of P - S (at most
    // five steps); true when P - S ends parallel to the normal.
    bool refineNewton(const WzGePoint3d& p);
    // A damped iteration on the tangential components in the moving frame (at
    // most 100 steps); true when they vanish.
    bool refineDamped(const WzGePoint3d& p);

private:
    void stepLimits(double fraction, double& lu, double& lv, double& hu, double& hv) const;

    WzGePoint3d m_point;
    WzGePoint2d m_param;
    WzGeVector3d m_su, m_sv, m_suu, m_suv, m_svv;
    int m_order = -1;
    WzGeVector3d m_normal;
    const WzGeSurfaceImpl* m_surface;
    WzGeInterval m_u{1e-12}, m_v{1e-12};
    bool m_closedU = false, m_closedV = false;
};
