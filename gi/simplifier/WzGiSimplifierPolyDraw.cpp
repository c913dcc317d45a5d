// Shells whose loops carry cubic Bezier segments (point kinds as the GDI
// PolyDraw types), flattened within the curve deviation and handed to
// shellProc.

#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiSimplifierScratch.h"
#include "runtime/errors/WzError.h"

namespace
{
// Turns loops of straight and cubic Bezier points into plain polygon loops and sends them on as
// one shell. The face list is validated in a first pass; a second pass copies or flattens each
// loop into one shared point array, looks for self-crossings and writes a new face entry that
// keeps the loop's sign. The new indices refer to that array, not to the caller's vertices. For a
// curve, bezierSegments picks the number of chords and bezierAt computes the points between its
// two ends.
constexpr std::uint8_t kKindClose = 0x1;
constexpr std::uint8_t kKindLineTo = 0x2;
constexpr std::uint8_t kKindBezierTo = 0x4;

bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    return std::fabs(a.x - b.x) <= 1e-10 && std::fabs(a.y - b.y) <= 1e-10 && std::fabs(a.z - b.z) <= 1e-10;
}

// Chords of one cubic Bezier within the deviation: its turning angle cut in
// steps of an arc of the curve's mean radius.
std::int32_t bezierSegments(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2,
                            const WzGePoint3d& p3, double deviation)
{
    const WzGeVector3d d1 = p1 - p0, d2 = p2 - p1, d3 = p3 - p2;
    auto angle = [](const WzGeVector3d& a, const WzGeVector3d& b) {
        const double la = a.length(), lb = b.length();
        // A control point lying on its neighbour gives a leg without direction; it counts as no
        // turn, which also avoids dividing by zero.
        if (!(la > 0.0) || !(lb > 0.0)) return 0.0;
        // Rounding can push the cosine just past 1 or -1, where acos returns NaN, hence the clamp.
        return std::acos(std::fmax(-1.0, std::fmin(1.0, a.dotProduct(b) / (la * lb))));
    };
    const double t = angle(d1, d2) + angle(d2, d3);
    // Written as a negated comparison so that a NaN angle also ends here, with two chords.
    if (!(t >= kWzGeTwoPi / 1000)) return 2;
    // Radius as length over angle: three legs of length 1 turning by 90 degrees in total give
    // sqrt(3) / 1.571, about 1.10.
    const double r = std::sqrt(d1.lengthSqrd() + d2.lengthSqrd() + d3.lengthSqrd()) / t;
    if (!(std::fabs(r) > 1e-10)) return 2;
    const std::int32_t k = arcChordCount(t, arcSampleStep(deviation / r));
    return k < 2 ? 2 : k;
}

WzGePoint3d bezierAt(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGePoint3d& p3,
                     double u) noexcept
{
    const double v = 1 - u;
    const double a = v * v * v, b = 3 * v * v * u, c = 3 * v * u * u, d = u * u * u;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y,
            a * p0.z + b * p1.z + c * p2.z + d * p3.z};
}
}  // namespace

void WzGiGeometrySimplifier::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                             std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                             const std::uint8_t* pPointKinds, const WzGiFaceData* pFaceData)
{
    if (numVertices == 0 || !pVertices || faceListSize == 0 || !pFaceList) return;
    // The whole list is checked before anything is drawn: the point kinds are
    // read by vertex index.
    if (faceListSize > 0x7FFFFFFFu) throw WzError(eInvalidIndex);
    for (std::uint32_t pos = 0; pos < faceListSize;)
    {
        const std::int64_t c = pFaceList[pos];
        const std::int64_t n = c < 0 ? -c : c;
        // The loop must fit in what is left after its count. The negation is done in 64 bits, so
        // the lowest 32-bit value is rejected here as well, and the 32-bit negation in the second
        // pass cannot overflow.
        if (n == 0 || n > std::int64_t(faceListSize) - pos - 1) throw WzError(eInvalidIndex);
        for (std::int64_t k = 1; k <= n; ++k)
        {
            const std::int32_t index = pFaceList[pos + k];
            if (index < 0 || std::uint32_t(index) >= numVertices) throw WzError(eInvalidIndex);
        }
        pos += std::uint32_t(n) + 1;
    }

    // One deviation, taken at the first vertex, serves every curve of the call.
    const double e = deviation(kWzGiMaxDevForCurve, pVertices[0]);
    WzGiScratchLease<WzGePoint3d> out(m_curvePoints);
    WzGiScratchLease<std::int32_t> list(m_faceList);
    for (std::uint32_t pos = 0; pos < faceListSize;)
    {
        const std::int32_t c = pFaceList[pos];
        const std::int32_t sign = c < 0 ? -1 : 1;
        const std::int32_t n = c < 0 ? -c : c;
        const std::int32_t* idx = pFaceList + pos + 1;
        pos += std::uint32_t(n) + 1;
        bool curved = false;
        if (pPointKinds)
            for (std::int32_t k = 0; k < n && !curved; ++k)
            {
                const std::uint8_t kind = pPointKinds[idx[k]];
                // The line bit wins when both bits are set, so kind 6, the GDI move-to, counts as
                // a corner. The second reading of the kinds below uses the same precedence.
                curved = (kind & kKindBezierTo) && !(kind & kKindLineTo);
            }
        const std::uint32_t b = out->length();
        if (!curved)
        {
            for (std::int32_t k = 0; k < n; ++k)
                out->append(pVertices[idx[k]]);
            // A closing point that repeats the first is dropped, but a loop of one point keeps it.
            if (out->length() - b > 1 && samePoint(out->last(), (*out)[b])) out->removeLast();
        }
        else
        {
            WzGePoint3d bezier[3];
            int collected = 0;
            auto appendCorner = [&](const WzGePoint3d& p) {
                // The comparison stays within this loop: its first point is kept even if it equals
                // the last point of the loop before.
                if (out->length() > b && samePoint(out->last(), p)) return;
                out->append(p);
            };
            for (std::int32_t k = 0; k < n; ++k)
            {
                const std::uint8_t kind = pPointKinds[idx[k]];
                const WzGePoint3d& p = pVertices[idx[k]];
                if (kind & kKindLineTo)
                    appendCorner(p);
                else if (kind & kKindBezierTo)
                {
                    // Holds the two control points and then the end point; the curve is emitted
                    // when the third arrives.
                    bezier[collected++] = p;
                    if (collected == 3)
                    {
                        collected = 0;
                        // A curve needs the point it starts from.
                        if (out->isEmpty()) throw WzError(eInvalidIndex);
                        const WzGePoint3d p0 = out->last();
                        const std::int32_t segments = bezierSegments(p0, bezier[0], bezier[1], bezier[2], e);
                        // Only inner points are evaluated: with 4 segments, u is 0.25, 0.5 and
                        // 0.75. The start is already in the array, and the end is appended from
                        // the given point, free of rounding.
                        for (std::int32_t s = 1; s < segments; ++s)
                        {
                            const WzGePoint3d q = bezierAt(p0, bezier[0], bezier[1], bezier[2], double(s) / segments);
                            if (!samePoint(out->last(), q)) out->append(q);
                        }
                        appendCorner(bezier[2]);
                    }
                }
                if (kind & kKindClose)
                    while (out->length() > b && samePoint(out->last(), (*out)[b]))
                        out->removeLast();
            }
            // A loop listed backwards comes out in its listed order.
            if (n > 1 && idx[1] != idx[0] + 1 && out->length() - b > 2)
            {
                WzGePoint3d* p = out->asArrayPtr();
                std::uint32_t lo = b, hi = out->length() - 2;
                while (lo < hi)
                    std::swap(p[lo++], p[hi--]);
            }
        }
        std::uint32_t count = out->length() - b;
        // Three points cannot cross themselves, so the test starts at four. The returned count
        // replaces the old one, because the face entry must cover the inserted points too.
        if (count > 3 && isPolygonSelfIntersecting3d(out->asArrayPtr() + b, count, WzGeSettings::defaultTolerance))
            count = std::uint32_t(insertSelfCrossings(*out, b, count, WzGeSettings::defaultTolerance));
        // A loop that made no points has no face.
        if (count == 0) continue;
        if (count > 0x7FFFFFFFu || out->length() > 0x7FFFFFFFu) throw WzError(eOutOfMemory);
        // Loops of 4 and -4 points give 4, 0, 1, 2, 3, -4, 4, 5, 6, 7 if no points are dropped or
        // inserted.
        list->append(std::int32_t(count) * sign);
        for (std::uint32_t k = 0; k < count; ++k)
            list->append(std::int32_t(b + k));
    }
    if (out->isEmpty() || list->isEmpty()) return;
    shellProc(out->length(), out->asArrayPtr(), std::int32_t(list->length()), list->asArrayPtr(), nullptr, pFaceData,
              nullptr);
}
