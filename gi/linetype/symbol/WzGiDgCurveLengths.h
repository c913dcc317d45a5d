#pragma once
// Lengths along one curve, made once per curve so that every stroke end is
// found without a length integration per query: linear in the parameter for
// lines, polylines (parameterised by length) and circular arcs, otherwise a
// table of sampled lengths searched by bisection. Parameters and lengths
// outside the interval continue straight from the nearest end, as the
// strokes that run past an end need.

#include <cstdint>

#include "runtime/objects/WzArray.h"

class WzGeCurve3d;

class WzGiDgCurveLengths
{
public:
    // Samples within deviation (0: a fine default relative to the length).
    void build(const WzGeCurve3d& curve, double lower, double upper, double deviation = 0.0);
    double lower() const noexcept { return m_lower; }
    double upper() const noexcept { return m_upper; }
    double length() const noexcept { return m_length; }
    // Signed length from the lower bound to t.
    double lengthAt(double t) const noexcept;
    // The parameter at a signed length from the lower bound.
    double paramAt(double s) const noexcept;
    // Forward (or backward for a negative length) from a parameter.
    double paramAtLength(double from, double length) const noexcept { return paramAt(lengthAt(from) + length); }
    bool isLinear() const noexcept { return m_bLinear; }

private:
    double m_lower = 0.0;
    double m_upper = 0.0;
    double m_length = 0.0;
    bool m_bLinear = true;
    // Length per unit of parameter while linear.
    double m_ratio = 1.0;
    WzArray<double> m_params;
    WzArray<double> m_lengths;
};
