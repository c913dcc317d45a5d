#pragma once
// B-spline basis functions of a knot vector: the knot-span search, the table of
// all non-zero basis functions with their derivatives, and single basis values.

#include <vector>

class WzGeKnotVector;

// Degrees above this are refused by every routine here.
constexpr int kWzGeMaxBasisDegree = 63;

// rows x columns doubles in one block.
class WzGeBasisTable
{
public:
    WzGeBasisTable() = default;
    int rows() const noexcept { return m_rows; }
    int columns() const noexcept { return m_columns; }
    double* operator[](int row) noexcept { return m_values.data() + std::size_t(row) * m_columns; }
    const double* operator[](int row) const noexcept { return m_values.data() + std::size_t(row) * m_columns; }
    bool isEmpty() const noexcept { return m_values.empty(); }
    // Frees the table and clears the holder.
    void release() noexcept;

private:
    friend void allocDoubleTable(WzGeBasisTable& table, int rows, int columns);
    std::vector<double> m_values;
    int m_rows = 0;
    int m_columns = 0;
};

// Makes `table` a zeroed rows x columns table; a negative size throws std::bad_alloc.
void allocDoubleTable(WzGeBasisTable& table, int rows, int columns);

// Span s with U[s] <= u < U[s+1] (the last span for u at the end of the range), or -1
// when u lies outside [U[p], U[m-p]], is not a number, or the knots cannot hold a
// spline of degree p.
int findKnotSpan(double u, const WzGeKnotVector& knots, int p);

// The p + 1 non-zero basis functions at u (row 0) and their derivatives up to order n
// (rows 1..n) into a (p + 1) x (p + 1) table. Returns the span, negative when nothing
// was computed (also for n outside 0..p).
int evalBasisFunctionsAndDerivatives(const WzGeKnotVector& knots, int p, double u, int n,
                                     WzGeBasisTable& table);

// N(i, p)(u) and its first and second derivatives. Spans narrower than the knot
// tolerance contribute 0. A basis index outside the knots throws WzError_InvalidIndex;
// a parameter that is not a number or a degree above the limit is reported to the
// geometry error handler (code 5) and gives 0.
double evalBasisFunction(const WzGeKnotVector& knots, int i, int p, double u);
double evalBasisDerivative(const WzGeKnotVector& knots, int i, int p, double u);
double evalBasisSecondDerivative(const WzGeKnotVector& knots, int i, int p, double u);
