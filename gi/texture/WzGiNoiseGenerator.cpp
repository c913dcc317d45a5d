/*
 * Computes gradient noise from seeded tables and sums it over octaves. Each coordinate is split
 * into two neighbouring lattice indices and the distances to them; the permutation table turns the
 * indices into gradients, and the gradient products are blended along a smooth curve. The tables
 * are filled by setSeed or by the first noise call, and fBm also keeps its last weights, so
 * evaluating noise can write to the object.
 */
#include "gi/texture/WzGiNoiseGeneratorImpl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Coordinates past this reach the lattice through their period (256), so
// that no conversion to an integer can overflow.
constexpr double kNoiseDirectReach = 1.0e9;

// The lower and upper lattice index of one coordinate, both 0 to 255, and the signed distances
// from them.
struct NoiseLattice
{
    int b0, b1;
    double r0, r1;
};

NoiseLattice noiseLattice(double c)
{
    // A non-finite coordinate counts as 0, so an overflowing product in the octave sums still
    // gives a finite noise value.
    if (!std::isfinite(c)) c = 0.0;
    if (std::fabs(c) > kNoiseDirectReach) c = std::fmod(c, 256.0);
    // The shift is 16 periods of 256, so it changes no index, and it makes truncation act as floor
    // for coordinates down to -4096. For c = -0.25, t is 4095.75, b0 is 255, b1 wraps to 0, r0 is
    // 0.75 and r1 is -0.25.
    const double t = c + 4096.0;
    const double whole = std::trunc(t);
    const std::int64_t it = std::int64_t(whole);
    NoiseLattice l;
    l.b0 = int(it & 255);
    l.b1 = (l.b0 + 1) & 255;
    l.r0 = t - whole;
    l.r1 = l.r0 - 1.0;
    return l;
}

// The slope is 0 at both 0 and 1, which lets neighbouring cells join without a visible crease.
double noiseCurve(double t) { return t * t * (3.0 - 2.0 * t); }
double noiseLerp(double s, double a, double b) { return a + s * (b - a); }

void normaliseGradient(double* g, int n)
{
    double length = 0.0;
    for (int i = 0; i < n; ++i) length += g[i] * g[i];
    length = std::sqrt(length);
    // A gradient drawn as all zeros stays zero instead of being divided by zero.
    for (int i = 0; i < n; ++i) g[i] = std::fabs(length) > 1e-10 ? g[i] / length : 0.0;
}
}  // namespace

WzRxObjectPtr wzGiCreateNoiseGenerator()
{
    return rxCreateCounted<WzGiNoiseGeneratorImpl>();
}

int WzGiNoiseGeneratorImpl::nextRandom() noexcept
{
    // Unsigned arithmetic wraps modulo 2^32, which the sequence depends on. From state 1 the new
    // state is 2745024 and the result is 41, which randomUnit turns into (41 - 256) / 256, about
    // -0.84.
    m_randomState = m_randomState * 214013u + 2531011u;
    return int((m_randomState >> 16) & 0x7FFFu);
}

void WzGiNoiseGeneratorImpl::setSeed(std::int32_t seed)
{
    m_randomState = std::uint32_t(seed);
    fillTables();
}

void WzGiNoiseGeneratorImpl::fillTables()
{
    // The order of draws is part of the result: six for each index, then one for each swap.
    // Adding, dropping or moving a draw changes the pattern of every seed.
    for (int i = 0; i < kB; ++i)
    {
        m_permutation[i] = i;
        m_gradients1[i] = randomUnit();
        for (double& g : m_gradients2[i]) g = randomUnit();
        normaliseGradient(m_gradients2[i], 2);
        for (double& g : m_gradients3[i]) g = randomUnit();
        normaliseGradient(m_gradients3[i], 3);
    }
    for (int i = kB - 1; i > 0; --i)
    {
        const int j = nextRandom() % kB;
        std::swap(m_permutation[i], m_permutation[j]);
    }
    // Repeating the start of the tables lets the noise methods add two indices without masking:
    // the largest sum, 255 + 255 = 510, is below the length of 514. The last two passes read
    // entries that the first two have just written.
    for (int i = 0; i < kB + 2; ++i)
    {
        m_permutation[kB + i] = m_permutation[i];
        m_gradients1[kB + i] = m_gradients1[i];
        std::copy(m_gradients2[i], m_gradients2[i] + 2, m_gradients2[kB + i]);
        std::copy(m_gradients3[i], m_gradients3[i] + 3, m_gradients3[kB + i]);
    }
    m_needsInit = false;
}

// At a whole coordinate r0 is 0, so both the lower product and the blend weight vanish and the
// result is 0.
double WzGiNoiseGeneratorImpl::noise1(double x)
{
    ensureTables();
    const NoiseLattice l = noiseLattice(x);
    const double u = l.r0 * m_gradients1[m_permutation[l.b0]];
    const double v = l.r1 * m_gradients1[m_permutation[l.b1]];
    return noiseLerp(noiseCurve(l.r0), u, v);
}

double WzGiNoiseGeneratorImpl::noise2(const double v[2])
{
    ensureTables();
    const NoiseLattice x = noiseLattice(v[0]), y = noiseLattice(v[1]);
    // The x index is permuted first and the y index added before a second lookup, so each cell
    // corner gets its own gradient index. In b10 the first digit stands for the upper x neighbour
    // and the second for the lower y one.
    const int i = m_permutation[x.b0], j = m_permutation[x.b1];
    const int b00 = m_permutation[i + y.b0], b10 = m_permutation[j + y.b0];
    const int b01 = m_permutation[i + y.b1], b11 = m_permutation[j + y.b1];
    const auto at = [](const double* g, double rx, double ry) { return rx * g[0] + ry * g[1]; };
    const double sx = noiseCurve(x.r0), sy = noiseCurve(y.r0);
    const double a = noiseLerp(sx, at(m_gradients2[b00], x.r0, y.r0), at(m_gradients2[b10], x.r1, y.r0));
    const double b = noiseLerp(sx, at(m_gradients2[b01], x.r0, y.r1), at(m_gradients2[b11], x.r1, y.r1));
    return noiseLerp(sy, a, b);
}

double WzGiNoiseGeneratorImpl::noise3(const WzGePoint3d& p)
{
    ensureTables();
    const NoiseLattice x = noiseLattice(p.x), y = noiseLattice(p.y), z = noiseLattice(p.z);
    const int i = m_permutation[x.b0], j = m_permutation[x.b1];
    const int b00 = m_permutation[i + y.b0], b10 = m_permutation[j + y.b0];
    const int b01 = m_permutation[i + y.b1], b11 = m_permutation[j + y.b1];
    const auto at = [](const double* g, double rx, double ry, double rz) {
        return rx * g[0] + ry * g[1] + rz * g[2];
    };
    const double sx = noiseCurve(x.r0), sy = noiseCurve(y.r0), sz = noiseCurve(z.r0);
    // Blends the four corners of one z plane. The z index is added straight to the permuted value,
    // with no third lookup.
    const auto plane = [&](int bz, double rz) {
        const double a = noiseLerp(sx, at(m_gradients3[b00 + bz], x.r0, y.r0, rz),
                                   at(m_gradients3[b10 + bz], x.r1, y.r0, rz));
        const double b = noiseLerp(sx, at(m_gradients3[b01 + bz], x.r0, y.r1, rz),
                                   at(m_gradients3[b11 + bz], x.r1, y.r1, rz));
        return noiseLerp(sy, a, b);
    };
    return noiseLerp(sz, plane(z.b0, z.r0), plane(z.b1, z.r1));
}

double WzGiNoiseGeneratorImpl::noise(const double* v, std::int32_t dimension)
{
    if (dimension == 0 || !v) return 0.0;
    if (dimension == 1) return noise1(v[0]);
    if (dimension == 2) return noise2(v);
    // Reads three values from v for any other dimension, negative ones included.
    return noise3(WzGePoint3d(v[0], v[1], v[2]));
}

double WzGiNoiseGeneratorImpl::turbulence(const WzGePoint3d& p, double frequency)
{
    // An infinite frequency would never halve below 1.
    if (!std::isfinite(frequency)) return 0.0;
    // For frequency 4 the terms are |noise3(4p)| / 4, |noise3(2p)| / 2 and |noise3(p)|. A
    // frequency below 1 gives 0, and kMaxOctaves bounds the loop for huge ones.
    double sum = 0.0;
    for (int octave = 0; frequency >= 1.0 && octave < kMaxOctaves; ++octave, frequency /= 2.0)
        sum += std::fabs(noise3(WzGePoint3d(p.x * frequency, p.y * frequency, p.z * frequency))) / frequency;
    return sum;
}

double WzGiNoiseGeneratorImpl::fractalSum(const WzGePoint3d& p, double frequency)
{
    if (!std::isfinite(frequency)) return 0.0;
    double sum = 0.0;
    for (int octave = 0; frequency >= 1.0 && octave < kMaxOctaves; ++octave, frequency /= 2.0)
        sum += noise3(WzGePoint3d(p.x * frequency, p.y * frequency, p.z * frequency)) / frequency;
    return std::clamp(sum, -1.0, 1.0);
}

double WzGiNoiseGeneratorImpl::fBm(const WzGePoint3d& point, double h, double lacunarity, double octaves)
{
    if (!std::isfinite(h) || !std::isfinite(lacunarity) || !std::isfinite(octaves)) return 0.0;
    octaves = std::min(octaves, double(kMaxOctaves));
    // The empty test matters on the first call: h and lacunarity of 0 would match the initial
    // members while no weights exist.
    if (m_weights.empty() || m_weightsH != h || m_weightsLacunarity != lacunarity)
    {
        m_weights.clear();
        double frequency = 1.0;
        // Builds 65 weights, one more than the octave limit, because the fractional step after the
        // loop can read index 64, as with octaves 63.5. With lacunarity 2 and h 1 the weights are
        // 1, 0.5, 0.25 and so on.
        for (int i = 0; i <= kMaxOctaves; ++i)
        {
            m_weights.push_back(std::pow(frequency, -h));
            frequency *= lacunarity;
        }
        m_weightsH = h;
        m_weightsLacunarity = lacunarity;
    }
    WzGePoint3d p = point;
    double value = 0.0;
    int i = 0;
    for (; i < octaves; ++i)
    {
        value += noise3(p) * m_weights[std::size_t(i)];
        p = WzGePoint3d(p.x * lacunarity, p.y * lacunarity, p.z * lacunarity);
    }
    const double remainder = octaves - std::trunc(octaves);
    if (remainder != 0.0 && i <= kMaxOctaves) value += remainder * noise3(p) * m_weights[std::size_t(i)];
    // A weight or scale that overflowed gives nothing rather than a non-finite value.
    return std::isfinite(value) ? value : 0.0;
}
