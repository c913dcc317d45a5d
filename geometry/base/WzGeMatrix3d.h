#pragma once
// 4 x 4 transformation matrix, row-major entry[row][column]: columns 0-2 of the
// upper 3 x 3 part are the images of the axes, column 3 the translation, row 3
// the perspective row (0, 0, 0, 1 for affine matrices).

#include "geometry/base/WzGePoint3d.h"

class WzGeScale3d;
class WzGePlane;
class WzGePlanarEnt;
class WzGeLine3d;

class WzGeMatrix3d
{
public:
    constexpr WzGeMatrix3d() noexcept
        : entry{{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 1.0}}
    {
    }

    static const WzGeMatrix3d kIdentity;

    double operator()(unsigned row, unsigned column) const noexcept { return entry[row][column]; }
    double& operator()(unsigned row, unsigned column) noexcept { return entry[row][column]; }
    // Every entry is a finite number.
    bool isFinite() const noexcept;

    WzGeMatrix3d& setToIdentity() noexcept;
    // this = a b; either operand may be this matrix.
    WzGeMatrix3d& setToProduct(const WzGeMatrix3d& a, const WzGeMatrix3d& b) noexcept;
    WzGeMatrix3d operator*(const WzGeMatrix3d& b) const noexcept;
    WzGeMatrix3d& preMultBy(const WzGeMatrix3d& m) noexcept;  // this = m this
    WzGeMatrix3d& postMultBy(const WzGeMatrix3d& m) noexcept; // this = this m

    // Determinant of the upper-left 3 x 3 part.
    double det() const noexcept;
    // Affine inverse; a singular matrix reports 147 and gives the identity.
    WzGeMatrix3d inverse() const;
    WzGeMatrix3d& invert();
    WzGeMatrix3d transpose() const noexcept;
    WzGeMatrix3d& transposeIt() noexcept;

    bool isEqualTo(const WzGeMatrix3d& m,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool operator==(const WzGeMatrix3d& m) const noexcept { return isEqualTo(m); }
    bool operator!=(const WzGeMatrix3d& m) const noexcept { return !isEqualTo(m); }
    bool isPerspective(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool isSingular(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool isScaledOrtho(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool isUniScaledOrtho(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    // Length of the longest 3 x 3 column.
    double scale() const noexcept;
    WzGeMatrix3d& snapToZero(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) noexcept;

    WzGeMatrix3d& setTranslation(const WzGeVector3d& v) noexcept;
    WzGeVector3d translation() const noexcept;
    static WzGeMatrix3d translation(const WzGeVector3d& v) noexcept;
    WzGeMatrix3d& setToTranslation(const WzGeVector3d& v) noexcept;

    WzGeMatrix3d& setCoordSystem(const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                                 const WzGeVector3d& yAxis, const WzGeVector3d& zAxis) noexcept;
    void getCoordSystem(WzGePoint3d& origin, WzGeVector3d& xAxis, WzGeVector3d& yAxis,
                        WzGeVector3d& zAxis) const noexcept;
    WzGeVector3d getCsXAxis() const noexcept { return {entry[0][0], entry[1][0], entry[2][0]}; }
    WzGeVector3d getCsYAxis() const noexcept { return {entry[0][1], entry[1][1], entry[2][1]}; }
    WzGeVector3d getCsZAxis() const noexcept { return {entry[0][2], entry[1][2], entry[2][2]}; }

    WzGeMatrix3d& setToScaling(double factor, const WzGePoint3d& centre = WzGePoint3d::kOrigin) noexcept;
    WzGeMatrix3d& setToScaling(const WzGeScale3d& scale,
                               const WzGePoint3d& centre = WzGePoint3d::kOrigin) noexcept;

    // Counter-clockwise seen from the tip of the axis. Below 1e-10 in magnitude
    // the identity; beyond 1e10 or not finite, reports 5 and gives the identity.
    WzGeMatrix3d& setToRotation(double angle, const WzGeVector3d& axis,
                                const WzGePoint3d& centre = WzGePoint3d::kOrigin);
    static WzGeMatrix3d rotation(double angle, const WzGeVector3d& axis,
                                 const WzGePoint3d& centre = WzGePoint3d::kOrigin);

    // Point reflection through p.
    WzGeMatrix3d& setToMirroring(const WzGePoint3d& p) noexcept;
    static WzGeMatrix3d mirroring(const WzGePoint3d& p) noexcept;
    // Reflection in a plane.
    WzGeMatrix3d& setToMirroring(const WzGePlane& plane);
    static WzGeMatrix3d mirroring(const WzGePlane& plane);
    // Half turn about a line.
    WzGeMatrix3d& setToMirroring(const WzGeLine3d& line);
    static WzGeMatrix3d mirroring(const WzGeLine3d& line);

    // Parallel projection onto the plane along the direction (rows 0-2 only). A
    // direction parallel to the plane has no projection: reports 5 (Invalid
    // input) and gives the identity.
    WzGeMatrix3d& setToProjection(const WzGePlanarEnt& plane, const WzGeVector3d& direction);
    static WzGeMatrix3d projection(const WzGePlanarEnt& plane, const WzGeVector3d& direction);

    // The arbitrary-axis frame of a normal and its inverse.
    WzGeMatrix3d& setToPlaneToWorld(const WzGeVector3d& normal);
    static WzGeMatrix3d planeToWorld(const WzGeVector3d& normal);
    WzGeMatrix3d& setToWorldToPlane(const WzGeVector3d& normal);
    static WzGeMatrix3d worldToPlane(const WzGeVector3d& normal);
    // The frame of a plane (its unit u and v axes, unit normal and origin) and
    // its inverse.
    WzGeMatrix3d& setToPlaneToWorld(const WzGePlanarEnt& plane);
    static WzGeMatrix3d planeToWorld(const WzGePlanarEnt& plane);
    WzGeMatrix3d& setToWorldToPlane(const WzGePlanarEnt& plane);
    static WzGeMatrix3d worldToPlane(const WzGePlanarEnt& plane);

    // Maps the "from" coordinate system onto the "to" one.
    WzGeMatrix3d& setToAlignCoordSys(const WzGePoint3d& fromOrigin, const WzGeVector3d& fromXAxis,
                                     const WzGeVector3d& fromYAxis, const WzGeVector3d& fromZAxis,
                                     const WzGePoint3d& toOrigin, const WzGeVector3d& toXAxis,
                                     const WzGeVector3d& toYAxis, const WzGeVector3d& toZAxis);
    static WzGeMatrix3d alignCoordSys(const WzGePoint3d& fromOrigin, const WzGeVector3d& fromXAxis,
                                      const WzGeVector3d& fromYAxis, const WzGeVector3d& fromZAxis,
                                      const WzGePoint3d& toOrigin, const WzGeVector3d& toXAxis,
                                      const WzGeVector3d& toYAxis, const WzGeVector3d& toZAxis);

    WzGePoint3d multiplyPoint(const WzGePoint3d& p) const noexcept;
    WzGeVector3d multiplyVector(const WzGeVector3d& v) const noexcept;

    double entry[4][4];
};

inline constexpr WzGeMatrix3d WzGeMatrix3d::kIdentity{};
