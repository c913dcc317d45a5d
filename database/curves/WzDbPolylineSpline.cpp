/*
 * Samples a uniform B-spline over frame points. sampleUniformBSpline builds the knots, wrapped
 * round for a closed curve and clamped at both ends for an open one, then steps the parameter
 * evenly and has deBoor compute each point. splineFitSampleCount gives the number of samples for a
 * wanted number of segments per span.
 */
#include "database/curves/WzDbPolylineSpline.h"

#include <algorithm>

std::uint64_t splineFitSampleCount(std::uint64_t frames, int degree, bool closed, std::uint64_t segments)
{
    // A closed curve has one span per frame point: 4 points with 8 segments give 32. An open cubic
    // with 5 points gives (5 - 3) * 8 + 1 = 17.
    if (closed) return frames * segments;
    if (frames < std::uint64_t(degree) + 1) frames = std::uint64_t(degree) + 1;
    return (frames - std::uint64_t(degree)) * segments + 1;
}

namespace
{
// The point at t of the spline of the degree over the knots (de Boor).
WzGePoint3d deBoor(const std::vector<WzGePoint3d>& ctrl, const std::vector<double>& knots, int degree, double t)
{
    const std::size_t n = ctrl.size();
    // The search stops at the last span, so the end parameter still finds control points. ctrl
    // needs at least degree + 1 points.
    std::size_t span = std::size_t(degree);
    while (span + 1 < n && knots[span + 1] <= t) ++span;
    std::vector<WzGePoint3d> d(std::size_t(degree) + 1);
    for (int j = 0; j <= degree; ++j) d[std::size_t(j)] = ctrl[span - std::size_t(degree) + std::size_t(j)];
    for (int r = 1; r <= degree; ++r)
    {
        // Runs downwards because d[j - 1] must still hold the value of the round before.
        for (int j = degree; j >= r; --j)
        {
            const std::size_t i = span - std::size_t(degree) + std::size_t(j);
            const double den = knots[i + std::size_t(degree) + 1 - std::size_t(r)] - knots[i];
            // Repeated knots make an interval of length zero; the factor 0 avoids the division.
            const double alpha = den > 0.0 ? (t - knots[i]) / den : 0.0;
            const WzGePoint3d& a = d[std::size_t(j) - 1];
            const WzGePoint3d& b = d[std::size_t(j)];
            d[std::size_t(j)] = WzGePoint3d(a.x + (b.x - a.x) * alpha, a.y + (b.y - a.y) * alpha,
                                            a.z + (b.z - a.z) * alpha);
        }
    }
    return d[std::size_t(degree)];
}
} // namespace

std::vector<WzGePoint3d> sampleUniformBSpline(std::vector<WzGePoint3d> frame, int degree, bool closed,
                                              std::uint64_t count)
{
    std::vector<WzGePoint3d> out;
    if (frame.size() < 2 || degree < 1 || count == 0) return out;
    std::vector<double> knots;
    double from = 0.0, to = 1.0;
    if (closed)
    {
        const std::size_t f = frame.size();
        // Repeating the first points closes the curve: 4 points of degree 3 become 7 with 11
        // knots, and t runs from 3/11 to 7/11.
        for (int i = 0; i < degree; ++i) frame.push_back(frame[std::size_t(i) % f]);
        const std::size_t k = f + 2 * std::size_t(degree) + 1;
        for (std::size_t i = 0; i < k; ++i) knots.push_back(double(i) / double(k));
        from = knots[std::size_t(degree)];
        to = knots[frame.size()];
    }
    else
    {
        // A cubic through three frame points counts its middle one twice.
        if (frame.size() < std::size_t(degree) + 1) frame.insert(frame.begin() + 1, frame[1]);
        // 5 points of degree 3 give 2 spans and the knots 0 0 0 0 0.5 1 1 1 1.
        const std::size_t spans = frame.size() - std::size_t(degree);
        for (int i = 0; i <= degree; ++i) knots.push_back(0.0);
        for (std::size_t i = 1; i < spans; ++i) knots.push_back(double(i) / double(spans));
        for (int i = 0; i <= degree; ++i) knots.push_back(1.0);
    }
    out.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i)
    {
        // A closed curve leaves out its end, which equals the start; an open one includes both
        // ends.
        double t = closed ? from + (to - from) * double(i) / double(count)
                          : (count == 1 ? 0.0 : double(i) / double(count - 1));
        t = std::clamp(t, from, to);
        out.push_back(deBoor(frame, knots, degree, t));
    }
    return out;
}
