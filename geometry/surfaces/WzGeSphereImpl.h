#pragma once
// Implementation of the sphere: a latitude (u) and longitude (v) patch about a
// centre, the north axis pointing to latitude +pi/2 and the reference axis to
// longitude 0 on the equator. A non-positive radius marks inward normals.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/surfaces/WzGeReparamAnalyticSurface.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeLinearEnt3dImpl;

class WzGeSphereImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeSphereImpl)

public:
    WzGeSphereImpl() = default;
    WzGeSphereImpl(const WzGeSphereImpl&) = default;
    WzGeSphereImpl& operator=(const WzGeSphereImpl&) = default;
    WzGeSphereImpl(double radius, const WzGePoint3d& center);

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    using WzGeSurfaceImpl::isOn;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    using WzGeSurfaceImpl::evalPoint;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    int setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                              WzGeSurfaceImpl*& pResult) override;
    bool setEnvelope(const WzGeInterval& u, const WzGeInterval& v) override;

    double radius() const;
    WzGePoint3d center() const;
    void getAnglesInU(double& start, double& end) const;
    void getAnglesInV(double& start, double& end) const;
    WzGeVector3d northAxis() const;
    WzGeVector3d refAxis() const;
    WzGePoint3d northPole() const;
    WzGePoint3d southPole() const;
    bool isOuterNormal() const;
    bool isClosed(const WzGeTolerance& tol) const;
    WzGeSphereImpl& setRadius(double radius);
    WzGeSphereImpl& setAnglesInU(double start, double end);
    WzGeSphereImpl& setAnglesInV(double start, double end);
    // The axes are normalised (a zero axis reports 5), not made perpendicular.
    // Non-finite values report 5 and change nothing.
    WzGeSphereImpl& set(double radius, const WzGePoint3d& center, const WzGeVector3d& northAxis,
                        const WzGeVector3d& refAxis, double startAngleU, double endAngleU, double startAngleV,
                        double endAngleV);
    WzGeSphereImpl& set(double radius, const WzGePoint3d& center);
    // The whole sphere and the whole line (no range test): count 2, or 1 for a
    // tangent line within the point tolerance; false for a zero direction.
    bool intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                       const WzGeTolerance& tol) const;
    bool isReverseV() const;
    WzGeSphereImpl& setReverseV(bool reverse);

private:
    double m_radius = 1.0;
    double m_startU = -1.5707963267948966;
    double m_endU = 1.5707963267948966;
    double m_startV = -3.141592653589793;
    double m_endV = 3.141592653589793;
    WzGePoint3d m_center;
    WzGeVector3d m_north{0.0, 1.0, 0.0};
    WzGeVector3d m_ref{1.0, 0.0, 0.0};
    bool m_reverseV = false;
};

class WzGeReparamSphereImpl : public WzGeReparamAnalyticSurface<WzGeSphereImpl>
{
    WZ_GE_POOLED_IMPL(WzGeReparamSphereImpl)

public:
    WzGeEntity3dImpl* copy() const override;
};
