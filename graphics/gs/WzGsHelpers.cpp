/*
 * Converts doubles to 32-bit integers, looks up lineweights and inverts 4x4 matrices, keeping no
 * state between calls. The three conversions round first and then share one saturating cast.
 */
#include "graphics/gs/WzGsHelpers.h"

#include <cmath>
#include <limits>
#include <utility>

#include "geometry/base/WzGeMatrix3d.h"

namespace
{
std::int32_t gsSaturate(double v) noexcept
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
}  // namespace

std::int32_t gsRoundToInt(double value) noexcept
{
    // std::round rounds halves away from zero.
    return gsSaturate(std::round(value));
}

std::int32_t gsFloorToInt(double value) noexcept
{
    return gsSaturate(std::floor(value));
}

std::int32_t gsCeilToInt(double value) noexcept
{
    return gsSaturate(std::ceil(value));
}

const std::int32_t kGsStandardLineweights[24] = {0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                                 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

std::int32_t lineweightIndex(std::int32_t lineweight) noexcept
{
    if (lineweight <= 0) return 0;
    // Starts at 1 because 0 also means no match: 13 gives 3, 14 gives 0.
    for (std::int32_t i = 1; i < 24; ++i)
        if (kGsStandardLineweights[i] == lineweight) return i;
    return 0;
}

// Gauss-Jordan elimination on m with the identity appended; r is written only on success and may
// be m itself.
bool gsInverse4(const WzGeMatrix3d& m, WzGeMatrix3d& r) noexcept
{
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j) a[i][j] = j < 4 ? m(i, j) : (j - 4 == i ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c)
    {
        int p = c;
        for (int i = c + 1; i < 4; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
        // Negated so that a NaN pivot is refused too.
        if (!(std::fabs(a[p][c]) > 1e-300)) return false;
        if (p != c)
            for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
        // Copied because the loop overwrites a[c][c] with 1 before it reaches the later columns.
        const double d = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= d;
        for (int i = 0; i < 4; ++i)
        {
            if (i == c) continue;
            const double f = a[i][c];
            if (f != 0.0)
                for (int j = 0; j < 8; ++j) a[i][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r(i, j) = a[i][j + 4];
    return true;
}

bool gsHasPerspectiveRow(const WzGeMatrix3d& m) noexcept
{
    // Exact comparison, without tolerance: a bottom-right element of 2 alone gives true.
    return m(3, 0) != 0.0 || m(3, 1) != 0.0 || m(3, 2) != 0.0 || m(3, 3) != 1.0;
}
