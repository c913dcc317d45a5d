/*
 * Finds the normal, colour and mapping coordinate for a new point on a face by blending the values
 * stored at the face's vertices. Control starts in the last function, which runs the same path
 * once for each kind of data present: a face of one or two vertices takes the nearest value, a
 * triangle is blended directly, and a larger face is first split into triangles and searched for
 * one holding the point. Both blends get their weights from one shared routine. The templates
 * differ only in the value type and the interpolator that does the blending, and no state outlives
 * a call.
 */
#include "gi/clip/WzGiVertexDataInterpolation.h"

#include <cmath>

#include "gi/WzGiShellData.h"
#include "gi/clip/WzGiClippedFaceHelpers.h"

namespace
{
// Serves two purposes: a relative limit on the sine of a triangle's corner angle in interpWeights,
// and an absolute distance from an edge in interpInTriangle2d.
constexpr double kInterpTol = 1e-10;

// Barycentric weights of the point's projection onto the triangle's plane;
// collinear weights for a triangle without area.
void interpWeights(const WzGePoint3d& f, const WzGePoint3d& g, const WzGePoint3d& h, const WzGePoint3d& p,
                   double w[3]) noexcept
{
    const WzGeVector3d e1 = g - f, e2 = h - f, q = p - f;
    const double d00 = e1.dotProduct(e1), d01 = e1.dotProduct(e2), d11 = e2.dotProduct(e2);
    const double area = e1.crossProduct(e2).length();
    // The cross product's length is |e1||e2| times the sine of the angle at f, so dividing by the
    // edge lengths makes the test independent of the triangle's size. The comparisons are negated
    // so that NaN coordinates also take this branch and never reach the division by den.
    if (!(area > kInterpTol * std::sqrt(d00 * d11)) || !(area > 0))
    {
        const WzGePoint3d triangle[3] = {f, g, h};
        WzGePoint3d weights;
        WzGiClippedFace::nearestPairWeights(p, triangle, weights);
        w[0] = weights.x;
        w[1] = weights.y;
        w[2] = weights.z;
        return;
    }
    // Solves for the weights of g and h by dot products, so any offset along the plane's normal
    // drops out. With f=(0,0,0), g=(4,0,0), h=(0,2,0) and p=(1,1,5), den is 64, w[1] is 16/64 =
    // 0.25, w[2] is 32/64 = 0.5 and w[0] is 0.25. Nothing is clamped: a point outside the triangle
    // gets a negative weight, though the sum stays 1.
    const double d20 = q.dotProduct(e1), d21 = q.dotProduct(e2);
    const double den = d00 * d11 - d01 * d01;
    w[1] = (d11 * d20 - d01 * d21) / den;
    w[2] = (d00 * d21 - d01 * d20) / den;
    w[0] = 1 - w[1] - w[2];
}

double interpChannel(std::uint32_t c, int shift) noexcept
{
    return double((c >> shift) & 0xFF);
}

// The value used when a face gives no vertex to read from. The primary template has no body, so
// using a type without a specialisation fails at link time.
template <class T>
T interpDefault();
template <>
WzGeVector3d interpDefault<WzGeVector3d>()
{
    return WzGeVector3d(0, 0, 0);
}
template <>
WzGePoint3d interpDefault<WzGePoint3d>()
{
    return WzGePoint3d(0, 0, 0);
}
template <>
WzCmEntityColor interpDefault<WzCmEntityColor>()
{
    // Yellow, as a true colour.
    return WzCmEntityColor(0xC2FFFF00u);
}

// 1 inside or on the boundary of the 2D triangle (within the tolerance).
bool interpInTriangle2d(double px, double py, double ax, double ay, double bx, double by, double cx,
                        double cy) noexcept
{
    // Signed distance of (x, y) from the line through an edge. Dividing by the edge's length makes
    // the tolerance a true distance, and an edge without length yields 0, which counts for neither
    // sign.
    auto side = [](double ox, double oy, double ux, double uy, double x, double y) {
        const double len = std::hypot(ux - ox, uy - oy);
        const double c = (ux - ox) * (y - oy) - (uy - oy) * (x - ox);
        return len > 0 ? c / len : 0.0;
    };
    const double s1 = side(ax, ay, bx, by, px, py), s2 = side(bx, by, cx, cy, px, py), s3 = side(cx, cy, ax, ay, px, py);
    const bool neg = s1 < -kInterpTol || s2 < -kInterpTol || s3 < -kInterpTol;
    const bool pos = s1 > kInterpTol || s2 > kInterpTol || s3 > kInterpTol;
    // Only mixed signs reject, so either winding is accepted. For (0,0), (4,0), (0,4) and the
    // point (3,3) the distances are 3, about -1.41 and 3, so the point is outside.
    return !(neg && pos);
}

// Returns the stored value unblended. The strict comparison keeps the earliest vertex in face
// order when distances tie.
template <class T>
T interpNearest(const T* pValues, const WzGePoint3d* pPositions, std::int32_t n, const std::int32_t* pIndices,
                const WzGePoint3d& point)
{
    if (n <= 0) return interpDefault<T>();
    std::int32_t best = pIndices[0];
    double bestD = point.distanceTo(pPositions[best]);
    for (std::int32_t i = 1; i < n; ++i)
    {
        const double d = point.distanceTo(pPositions[pIndices[i]]);
        if (d < bestD)
        {
            bestD = d;
            best = pIndices[i];
        }
    }
    return pValues[best];
}
}  // namespace

// The indices address values and positions alike. The result is a plain weighted sum, so a blended
// normal is not brought back to unit length: (1,0,0) and (0,1,0) at half weight each give
// (0.5,0.5,0).
template <class T>
T InterpolateForGeClass<T>::inTriangle(const T* pValues, const WzGePoint3d* pPositions, std::int32_t f,
                                       std::int32_t g, std::int32_t h, const WzGePoint3d& point)
{
    double w[3];
    interpWeights(pPositions[f], pPositions[g], pPositions[h], point, w);
    const T& a = pValues[f];
    const T& b = pValues[g];
    const T& c = pValues[h];
    return T(w[0] * a.x + w[1] * b.x + w[2] * c.x, w[0] * a.y + w[1] * b.y + w[2] * c.y,
             w[0] * a.z + w[1] * b.z + w[2] * c.z);
}

template struct InterpolateForGeClass<WzGeVector3d>;
template struct InterpolateForGeClass<WzGePoint3d>;

WzCmEntityColor InterpolateForCmEntityColor::fromComponents(double red, double green, double blue) noexcept
{
    // Compares the fraction with 0.5, so 2.5 becomes 3 and -2.5 becomes -2. Non-finite and huge
    // values return 0 first because converting them to a 64-bit integer would be undefined. The
    // mask wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    auto channel = [](double x) -> std::uint32_t {
        if (!std::isfinite(x)) return 0;
        const double fl = std::floor(x);
        const double r = x - fl >= 0.5 ? fl + 1 : fl;
        if (r > 9e15 || r < -9e15) return 0;
        return std::uint32_t(std::int64_t(r) & 0xFF);
    };
    return WzCmEntityColor(0xC2000000u | channel(red) << 16 | channel(green) << 8 | channel(blue));
}

WzCmEntityColor InterpolateForCmEntityColor::inTriangle(const WzCmEntityColor* pValues,
                                                        const WzGePoint3d* pPositions, std::int32_t f,
                                                        std::int32_t g, std::int32_t h, const WzGePoint3d& point)
{
    double w[3];
    interpWeights(pPositions[f], pPositions[g], pPositions[h], point, w);
    const std::uint32_t a = pValues[f].color(), b = pValues[g].color(), c = pValues[h].color();
    double comp[3];
    for (int k = 0; k < 3; ++k)
    {
        // Shifts of 16, 8 and 0 pick red, green and blue; the top byte of the source colours takes
        // no part in the blend.
        const int shift = 16 - 8 * k;
        comp[k] = w[0] * interpChannel(a, shift) + w[1] * interpChannel(b, shift) + w[2] * interpChannel(c, shift);
    }
    return fromComponents(comp[0], comp[1], comp[2]);
}

// Needs n of at least 3, as the reserve sizes are computed from n - 2. The face list is the count
// followed by 0 to n - 1, hence its length n + 1. The points must be set before shellFaceOut,
// whose triangles arrive through triangleOut.
template <class T, class TInterpolator>
void InterpolateVertData<T, TInterpolator>::Triangulator::triangulate(const WzGePoint3d* pPoints, std::int32_t n)
{
    m_faceList.assign(1, n);
    for (std::int32_t i = 0; i < n; ++i) m_faceList.push_back(i);
    triangles.clear();
    triangleNormals.clear();
    triangles.reserve(std::size_t(3 * (n - 2)));
    triangleNormals.reserve(std::size_t(n - 2));
    setVertexData(std::uint32_t(n), pPoints, nullptr);
    shellFaceOut(n + 1, m_faceList.data(), nullptr);
}

template <class T, class TInterpolator>
void InterpolateVertData<T, TInterpolator>::Triangulator::triangleOut(const std::int32_t indices[3],
                                                                      const WzGeVector3d* pNormal)
{
    triangles.insert(triangles.end(), indices, indices + 3);
    // A zero vector stands in for a missing normal so that triangle t always matches entries 3t to
    // 3t + 2 of the index list; interpolate skips such triangles.
    triangleNormals.push_back(pNormal ? *pNormal : WzGeVector3d(0, 0, 0));
}

template <class T, class TInterpolator>
T InterpolateVertData<T, TInterpolator>::interpolate(const T* pValues, const WzGePoint3d* pPositions, std::int32_t n,
                                                     const std::int32_t* pIndices, const WzGePoint3d& point)
{
    // The face's corners are copied in face order, so the triangulator's indices are positions
    // within the face, not vertex numbers.
    std::vector<WzGePoint3d> local(pIndices ? std::size_t(n) : 0);
    for (std::int32_t i = 0; pIndices && i < n; ++i) local[std::size_t(i)] = pPositions[pIndices[i]];
    Triangulator tri;
    if (n >= 3) tri.triangulate(local.data(), n);
    for (std::size_t t = 0; t < tri.triangleNormals.size(); ++t)
    {
        const std::int32_t* pT = &tri.triangles[3 * t];
        const WzGeVector3d m = tri.triangleNormals[t];
        const double len = m.length();
        if (!(len > 0)) continue;
        const WzGeVector3d unit = m / len;
        const WzGePoint3d& f = local[std::size_t(pT[0])];
        // The frame of the triangle's plane and the point projected into it.
        WzGeVector3d e1 = local[std::size_t(pT[1])] - f;
        if (e1.isZeroLength()) e1 = local[std::size_t(pT[2])] - f;
        // Removing the part along the normal keeps e1 and e2 perpendicular, in the plane, even if
        // the supplied normal is not exactly square to the edge.
        e1 = e1 - unit * unit.dotProduct(e1);
        const double l1 = e1.length();
        if (!(l1 > 0)) continue;
        e1 = e1 / l1;
        const WzGeVector3d e2 = unit.crossProduct(e1);
        auto to2d = [&](const WzGePoint3d& q, double& x, double& y) {
            const WzGeVector3d v = q - f;
            x = e1.dotProduct(v);
            y = e2.dotProduct(v);
        };
        double px, py, gx, gy, hx, hy;
        to2d(point, px, py);
        to2d(local[std::size_t(pT[1])], gx, gy);
        to2d(local[std::size_t(pT[2])], hx, hy);
        // Corner f is the frame's origin, hence the 0, 0. The first triangle that holds the point
        // wins, which settles points on a shared edge. Positions in the face are mapped back to
        // vertex numbers here: with pIndices {7, 3, 9, 4}, triangle {0, 2, 3} reads vertices 7, 9
        // and 4.
        if (interpInTriangle2d(px, py, 0, 0, gx, gy, hx, hy))
            return TInterpolator::inTriangle(pValues, pPositions, pIndices[pT[0]], pIndices[pT[1]], pIndices[pT[2]],
                                             point);
    }
    return interpNearest(pValues, pPositions, pIndices ? n : 0, pIndices, point);
}

template class InterpolateVertData<WzGeVector3d, InterpolateForGeClass<WzGeVector3d>>;
template class InterpolateVertData<WzGePoint3d, InterpolateForGeClass<WzGePoint3d>>;
template class InterpolateVertData<WzCmEntityColor, InterpolateForCmEntityColor>;

namespace
{
template <class T, class TInterpolator>
T interpValue(const T* pValues, const WzGePoint3d* pPositions, const std::int32_t* pIndices, std::int32_t n,
              const WzGePoint3d& point)
{
    if (!pPositions || !pIndices || n <= 0) return interpDefault<T>();
    if (n < 3) return interpNearest(pValues, pPositions, n, pIndices, point);
    // A single triangle is blended without a containment test, so a point outside it is
    // extrapolated instead of taking the nearest vertex's value.
    if (n == 3) return TInterpolator::inTriangle(pValues, pPositions, pIndices[0], pIndices[1], pIndices[2], point);
    return InterpolateVertData<T, TInterpolator>::interpolate(pValues, pPositions, n, pIndices, point);
}
}  // namespace

// The output vectors are appended to, never cleared. A kind that is present gains exactly one
// entry per call, a default one if positions or indices are missing, so its list stays in step
// with the points; an absent kind's vector is left untouched.
void interpolateVertexData(std::vector<WzGeVector3d>& normals, std::vector<WzCmEntityColor>& colors,
                           std::vector<WzGePoint3d>& mappingCoords, const WzGiVertexData* pVertexData,
                           const WzGePoint3d* pPositions, const std::int32_t* pIndices, std::int32_t n,
                           const WzGePoint3d& point)
{
    if (!pVertexData) return;
    if (const WzGeVector3d* p = pVertexData->normals())
        normals.push_back(interpValue<WzGeVector3d, InterpolateForGeClass<WzGeVector3d>>(p, pPositions, pIndices, n, point));
    if (const WzCmEntityColor* p = pVertexData->trueColors())
        colors.push_back(interpValue<WzCmEntityColor, InterpolateForCmEntityColor>(p, pPositions, pIndices, n, point));
    if (const WzGePoint3d* p = pVertexData->mappingCoords())
        mappingCoords.push_back(
            interpValue<WzGePoint3d, InterpolateForGeClass<WzGePoint3d>>(p, pPositions, pIndices, n, point));
}
