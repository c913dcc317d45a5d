#pragma once
// Per-axis scale factors.

class WzGeMatrix3d;
class WzGeTolerance;

class WzGeScale3d
{
public:
    constexpr WzGeScale3d() noexcept = default;
    constexpr explicit WzGeScale3d(double factor) noexcept : sx(factor), sy(factor), sz(factor) {}
    constexpr WzGeScale3d(double xf, double yf, double zf) noexcept : sx(xf), sy(yf), sz(zf) {}

    WzGeScale3d operator*(double factor) const noexcept { return {sx * factor, sy * factor, sz * factor}; }
    WzGeScale3d& operator*=(double factor) noexcept
    {
        sx *= factor; sy *= factor; sz *= factor;
        return *this;
    }
    // No test for zero factors: division follows floating-point rules.
    WzGeScale3d inverse() const noexcept { return {1.0 / sx, 1.0 / sy, 1.0 / sz}; }
    // |sx| - |sy| and |sy| - |sz| both within tol.vectorValue.
    bool isProportional(const WzGeTolerance& tol) const noexcept;
    // The scaling by (sx, sy, sz) about the origin.
    WzGeMatrix3d& getMatrix(WzGeMatrix3d& m) const noexcept;
    // The lengths of the matrix's three axis columns.
    WzGeScale3d& extractScale(const WzGeMatrix3d& m) noexcept;
    // extractScale, with sx negated when the 3 x 3 determinant is not positive;
    // the matrix is left with unit axes of positive orientation and its origin.
    WzGeScale3d& removeScale(WzGeMatrix3d& m) noexcept;

    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};
