#pragma once
// Dense square matrix and tridiagonal systems used by spline interpolation, and
// the closed-form real-root solvers of polynomials of degree 1 to 4.

#include <cstdint>

#include "runtime/objects/WzArray.h"

#include "geometry/base/WzGePoint3d.h"

// n x n doubles stored row by row (the entry of row r, column c is element r*n + c).
class WzGeMatrix : public WzArray<double, WzMemoryAllocator<double>>
{
public:
    // The entries are left unset; callers start with setToIdentity.
    explicit WzGeMatrix(std::int32_t n);
    virtual ~WzGeMatrix();

    std::int32_t dimension() const noexcept { return m_n; }

    // Column first, then row; an index outside the matrix throws WzError_InvalidIndex.
    double& entry(std::uint32_t column, std::uint32_t row);
    double entry(std::uint32_t column, std::uint32_t row) const;

    void setToIdentity();
    // Gauss-Jordan elimination with complete pivoting, in place. False for a
    // singular matrix, whose remaining rows and columns are then filled with 1e300.
    bool invert();
    // result[i] = sum over l of entry(row i, column l) * points[l]. False, with
    // nothing written, unless both arrays hold exactly n points.
    bool multiply(const WzArray<WzGePoint3d>& points, WzArray<WzGePoint3d>& result) const;

private:
    std::int32_t m_n;
};

// a_i x_(i-1) + b_i x_i + c_i x_(i+1) = d_i with 3D points as unknowns and right-hand
// sides; coefficients b0, c0, then a_i b_i c_i of each inner row, then a_(n-1) b_(n-1).
struct WzGeTridiagonalMatrix
{
    WzArray<double> coefficients;
    double* data = nullptr;
    std::int32_t n = 0;

    // Sizes the coefficient array to 3n - 2 (zeros) and points `data` at it.
    void setDimension(std::int32_t count);
    // Thomas algorithm without pivoting. False (result untouched) when a pivot is not
    // above 1e-16 in magnitude or the arrays do not fit the dimension.
    bool solve(const WzArray<WzGePoint3d>& rightHandSides, WzArray<WzGePoint3d>& result) const;
};

// Roots of monic polynomials (highest coefficient omitted) written to roots[0..3];
// the result is the number written. Unsorted, may repeat.
int solveQuadratic(double a, double b, double* roots);
int solveCubic(double a, double b, double c, double* roots);
int solveDepressedQuartic(double p, double q, double r, double* roots);
int solveQuartic(double a, double b, double c, double d, double* roots);
// Coefficients in ascending powers (c0 first). Zero leading coefficients lower the
// degree; degrees above 4 and non-finite coefficients give no roots.
void solvePolynomial(const WzArray<double>& coefficients, WzArray<double>& roots);
