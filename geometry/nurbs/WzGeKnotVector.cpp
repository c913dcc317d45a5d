/*
 * Holds an ordered run of knot values and the tolerance that decides when two of them count as
 * one. Lookups go through a binary search, so they depend on ascending knots, an order the writing
 * methods do not check. Edits check index and count before touching the array, and the bulk
 * changes prepare their values in a separate array first. Refusals take three forms: an exception,
 * a report to the geometry error handler, or a silent return.
 */
#include "geometry/nurbs/WzGeKnotVector.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"

namespace
{
// Knot counts come from drawings; keep them within what the arrays can index.
constexpr int kMaxKnots = 1 << 24;
}

WzGeKnotVector::WzGeKnotVector(double tolerance) : m_tolerance(tolerance) {}

WzGeKnotVector::WzGeKnotVector(const WzArray<double>& knots, double tolerance)
    : m_knots(knots), m_tolerance(tolerance)
{
}

WzGeKnotVector::WzGeKnotVector(int count, const double* values, double tolerance)
    : m_tolerance(tolerance)
{
    set(count, values, tolerance);
}

WzGeKnotVector& WzGeKnotVector::operator=(const WzGeKnotVector& source)
{
    if (this != &source)
    {
        m_knots = source.m_knots;
        m_tolerance = source.m_tolerance;
    }
    return *this;
}

// The new array is filled before the old one is replaced, so `values` may point into this vector's
// own knots.
WzGeKnotVector& WzGeKnotVector::set(int count, const double* values, double tolerance)
{
    if (count < 0 || count > kMaxKnots || (count > 0 && !values))
        throw WzError(eInvalidInput);
    WzArray<double> knots;
    knots.setLogicalLength(static_cast<std::uint32_t>(count));
    if (count > 0)
        std::copy(values, values + count, knots.asArrayPtr());
    m_knots = knots;
    m_tolerance = tolerance;
    return *this;
}

double WzGeKnotVector::operator[](int index) const
{
    if (index < 0 || index >= length())
        throw WzError_InvalidIndex();
    return m_knots[static_cast<std::uint32_t>(index)];
}

// This is the first stored knot. With unclamped knots it lies before U[p], where a spline of
// degree p starts.
double WzGeKnotVector::startParam() const
{
    if (isEmpty())
        throw WzError_InvalidIndex();
    return m_knots[0];
}

double WzGeKnotVector::endParam() const
{
    if (isEmpty())
        throw WzError_InvalidIndex();
    return m_knots[m_knots.length() - 1];
}

int WzGeKnotVector::position(double value) const
{
    const double* b = m_knots.begin();
    return static_cast<int>(std::lower_bound(b, b + length(), value) - b);
}

bool WzGeKnotVector::isOn(double value) const
{
    const int n = length();
    if (n == 0)
        return false;
    const int h = position(value);
    const double* k = m_knots.begin();
    // Only the neighbours on either side of the insertion point need testing, since sorted knots
    // further off are no closer. The comparison is strict, so a zero tolerance matches nothing,
    // not even an equal knot.
    if (h > 0 && value - k[h - 1] < m_tolerance)
        return true;
    return h < n && k[h] - value < m_tolerance;
}

void WzGeKnotVector::getDistinctKnots(WzArray<double>& knots, WzArray<int>* multiplicities) const
{
    const int n = length();
    if (n == 0)
        return;
    knots.clear();
    if (multiplicities)
        multiplicities->clear();
    const double* k = m_knots.begin();
    double groupStart = k[0];
    knots.append(groupStart);
    int groupSize = 1;
    for (int i = 1; i < n; ++i)
    {
        // Distance is measured from the group's first knot, not the previous one, so close knots
        // cannot chain into one wide group. With tolerance 1e-9, the knots 0, 0.8e-9 and 1.6e-9
        // form groups of 2 and 1.
        if (std::fabs(k[i] - groupStart) > m_tolerance)
        {
            groupStart = k[i];
            knots.append(groupStart);
            if (multiplicities)
                multiplicities->append(groupSize);
            groupSize = 1;
        }
        else
            ++groupSize;
    }
    // Sizes are appended when a group ends, so the last group is still open after the loop.
    if (multiplicities)
        multiplicities->append(groupSize);
}

double& WzGeKnotVector::at(int index)
{
    if (index < 0 || index >= length())
        throw WzError_InvalidIndex();
    return m_knots.at(static_cast<std::uint32_t>(index));
}

double* WzGeKnotVector::asArrayPtr() { return m_knots.asArrayPtr(); }

WzGeKnotVector& WzGeKnotVector::setLogicalLength(int count)
{
    if (count < 0 || count > kMaxKnots)
        throw WzError(eInvalidInput);
    m_knots.setLogicalLength(static_cast<std::uint32_t>(count));
    return *this;
}

int WzGeKnotVector::append(double value)
{
    m_knots.append(value);
    return length();
}

WzGeKnotVector& WzGeKnotVector::insertAt(int index, double value, int multiplicity)
{
    if (index < 0 || index > length())
        throw WzError(eInvalidIndex);
    if (multiplicity < 1)
        return *this;
    // Written as a subtraction so that a huge multiplicity cannot overflow the sum.
    if (multiplicity > kMaxKnots - length())
        throw WzError(eInvalidInput);
    WzArray<double> copies;
    copies.resize(static_cast<std::uint32_t>(multiplicity), value);
    // The buffer is made private before begin() is taken, so the insert position belongs to the
    // buffer being changed.
    m_knots.detach();
    m_knots.insertRange(m_knots.begin() + index, copies.begin(), copies.end());
    return *this;
}

WzGeKnotVector& WzGeKnotVector::insert(double value)
{
    // The value lands before any equal knots, so an ascending vector stays ascending.
    m_knots.insertAt(static_cast<std::uint32_t>(position(value)), value);
    return *this;
}

WzGeKnotVector& WzGeKnotVector::removeAt(int index)
{
    if (index >= 0 && index < length())
        m_knots.removeAt(static_cast<std::uint32_t>(index));
    return *this;
}

WzGeKnotVector& WzGeKnotVector::reverse()
{
    const int n = length();
    if (n == 0)
        return *this;
    double* k = m_knots.asArrayPtr();
    for (int i = 0; i < n / 2; ++i)
        std::swap(k[i], k[n - 1 - i]);
    // Negating alone would leave the knots descending; with the swap before it, 0 1 3 becomes -3
    // -1 0. The middle knot of an odd count is not swapped but is negated here.
    for (int i = 0; i < n; ++i)
        k[i] = -k[i];
    return *this;
}

WzGeKnotVector& WzGeKnotVector::setRange(double lower, double upper)
{
    // Written as a negation so that NaN bounds are turned away too. It comes before the empty
    // test, so an empty vector throws only for a proper range.
    if (!(lower < upper))
        return *this;
    if (isEmpty())
        throw WzError_InvalidIndex();
    const double first = m_knots[0];
    const double last = m_knots[m_knots.length() - 1];
    // Equal end knots (or non-finite bounds) have no linear map onto the range.
    if (!(last > first) || !std::isfinite(lower) || !std::isfinite(upper))
    {
        WzGeSettings::errorHandler(5);
        return *this;
    }
    // The mapped knots are made apart and kept only when every one of them (and
    // the scale between the ranges) is a number: a range too wide for a double
    // would otherwise fill the vector with infinities and NaN.
    const double h = (upper - lower) / (last - first);
    const int n = length();
    std::vector<double> mapped(static_cast<std::size_t>(n));
    bool finite = std::isfinite(h);
    for (int i = 0; finite && i < n; ++i)
    {
        mapped[std::size_t(i)] = lower + h * (m_knots[std::uint32_t(i)] - first);
        finite = std::isfinite(mapped[std::size_t(i)]);
    }
    if (!finite)
    {
        WzGeSettings::errorHandler(5);
        return *this;
    }
    // Rounding could leave the last knot beside `upper`, so it is set exactly. Knots 0 1 4 mapped
    // onto [10, 12] use h = 0.5 and give 10, 10.5, 12.
    mapped.back() = upper;
    std::copy(mapped.begin(), mapped.end(), m_knots.asArrayPtr());
    return *this;
}
