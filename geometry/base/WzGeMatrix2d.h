#pragma once
// 3 x 3 matrix of 2D affine transforms, row-major entry[row][column]: column 0
// the image of the x axis, column 1 of the y axis, column 2 the translation.

#include "geometry/base/WzGePoint2d.h"

class WzGeLine2d;

class WzGeMatrix2d
{
public:
    constexpr WzGeMatrix2d() noexcept
        : entry{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}
    {
    }

    static const WzGeMatrix2d kIdentity;

    double operator()(unsigned row, unsigned column) const noexcept { return entry[row][column]; }
    double& operator()(unsigned row, unsigned column) noexcept { return entry[row][column]; }
    // Every entry is a finite number.
    bool isFinite() const noexcept;

    WzGeMatrix2d& setToIdentity() noexcept;
    WzGeMatrix2d& setToTranslation(const WzGeVector2d& v) noexcept;
    // Counter-clockwise about the centre; a non-finite angle reports 5 and gives
    // the identity.
    WzGeMatrix2d& setToRotation(double angle, const WzGePoint2d& centre);
    WzGeMatrix2d& setToScaling(double factor, const WzGePoint2d& centre) noexcept;
    // Reflection in a line.
    WzGeMatrix2d& setToMirroring(const WzGeLine2d& line);
    WzGeMatrix2d& setCoordSystem(const WzGePoint2d& origin, const WzGeVector2d& xAxis,
                                 const WzGeVector2d& yAxis) noexcept;
    void getCoordSystem(WzGePoint2d& origin, WzGeVector2d& xAxis, WzGeVector2d& yAxis) const noexcept;

    // this = a b: applying it applies b first, then a.
    WzGeMatrix2d& setToProduct(const WzGeMatrix2d& a, const WzGeMatrix2d& b) noexcept;
    WzGeMatrix2d operator*(const WzGeMatrix2d& b) const noexcept;
    // A (nearly) singular matrix reports 5 and gives the identity.
    WzGeMatrix2d inverse() const;

    // The larger of the lengths of the two linear columns.
    double scale() const noexcept;
    bool isUniScaledOrtho(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;
    bool isEqualTo(const WzGeMatrix2d& m,
                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const noexcept;

    WzGePoint2d multiplyPoint(const WzGePoint2d& p) const noexcept
    {
        return {entry[0][0] * p.x + entry[0][1] * p.y + entry[0][2],
                entry[1][0] * p.x + entry[1][1] * p.y + entry[1][2]};
    }
    WzGeVector2d multiplyVector(const WzGeVector2d& v) const noexcept
    {
        return {entry[0][0] * v.x + entry[0][1] * v.y, entry[1][0] * v.x + entry[1][1] * v.y};
    }

    double entry[3][3];
};

inline constexpr WzGeMatrix2d WzGeMatrix2d::kIdentity{};
