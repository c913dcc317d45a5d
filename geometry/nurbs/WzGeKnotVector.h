#pragma once
// Knot sequence of a B-spline with the tolerance within which two knot values
// are the same knot. Copies share the knot buffer until one of them writes.

#include <cstdint>

#include "runtime/objects/WzArray.h"

class WzGeKnotVector
{
public:
    explicit WzGeKnotVector(double tolerance = 1e-9);
    WzGeKnotVector(const WzGeKnotVector& source) = default;
    WzGeKnotVector(const WzArray<double>& knots, double tolerance = 1e-9);
    WzGeKnotVector(int count, const double* values, double tolerance = 1e-9);
    WzGeKnotVector& operator=(const WzGeKnotVector& source);
    ~WzGeKnotVector() = default;

    // Replaces every knot by `count` values read from `values`.
    WzGeKnotVector& set(int count, const double* values, double tolerance = 1e-9);
    WzGeKnotVector& setTolerance(double tolerance) { m_tolerance = tolerance; return *this; }
    double tolerance() const noexcept { return m_tolerance; }

    int length() const noexcept { return static_cast<int>(m_knots.length()); }
    int logicalLength() const noexcept { return length(); }
    bool isEmpty() const noexcept { return m_knots.isEmpty(); }
    // An index outside the knots throws WzError_InvalidIndex.
    double operator[](int index) const;
    double startParam() const;
    double endParam() const;
    // True when the value lies strictly within the tolerance of a knot.
    bool isOn(double value) const;
    // The distinct knot values (grouped within the tolerance of each group's first
    // knot) and, when asked, how many knots each group has. An empty vector leaves
    // both outputs as they were.
    void getDistinctKnots(WzArray<double>& knots, WzArray<int>* multiplicities = nullptr) const;

    // Writable access (a shared buffer becomes private first).
    double& at(int index);
    double* asArrayPtr();
    const double* getPtr() const noexcept { return m_knots.asArrayPtr(); }
    WzGeKnotVector& setLogicalLength(int count);
    int append(double value);
    // Inserts the value `multiplicity` times before `index`; index == length appends,
    // a larger one throws WzError 28.
    WzGeKnotVector& insertAt(int index, double value, int multiplicity = 1);
    // Inserts the value before the first knot not less than it.
    WzGeKnotVector& insert(double value);
    // Out-of-range indices are ignored.
    WzGeKnotVector& removeAt(int index);
    // Reversed parameterisation: knots a, b, c become -c, -b, -a.
    WzGeKnotVector& reverse();
    // Maps the knots linearly onto [lower, upper]. Nothing changes when lower is not
    // below upper; a vector whose end knots are equal cannot be mapped and is refused
    // through the geometry error handler (code 5).
    WzGeKnotVector& setRange(double lower, double upper);

    const WzArray<double>& getArray() const noexcept { return m_knots; }

private:
    // First index whose knot is not less than value (length when none).
    int position(double value) const;

    WzArray<double> m_knots;
    double m_tolerance;
};
