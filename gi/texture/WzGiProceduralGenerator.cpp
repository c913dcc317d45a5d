/*
 * Paints wood and marble by turning each pixel's position into a noise value, the noise value into
 * a ramp position, and that into a colour. Both patterns use the ramp already set, or build one
 * from their two colours if it is empty. Ramp entries hold red in the low byte while arguments and
 * pixels hold blue there, so colours are swapped on the way in and again on the way out.
 */
#include "gi/texture/WzGiProceduralGeneratorImpl.h"

#include <cmath>
#include <numbers>

#include "gi/texture/WzGiNoiseGeneratorImpl.h"
#include "gi/texture/WzGiProceduralGeneratorPE.h"
#include "runtime/errors/WzError.h"

namespace
{
// The ramp holds colours with red in the low byte.
std::uint32_t swapRedBlue(std::uint32_t c)
{
    // Alpha and green stay in place, and applying it twice gives the colour back: 0xFF112233
    // becomes 0xFF332211 and the reverse.
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

WzGiNoiseGeneratorPtr seededNoise()
{
    WzGiNoiseGeneratorPtr pNoise;
    // The registered class is preferred; without a descriptor or an instance the built-in
    // implementation steps in, so the patterns do not depend on registration.
    if (WzGiNoiseGenerator::desc()) pNoise = createInstance<WzGiNoiseGenerator>();
    if (!pNoise) pNoise = WzRxObjectImpl<WzGiNoiseGeneratorImpl, WzGiNoiseGenerator>::createObject();
    // A fixed seed gives the built-in generator the same tables on each call, so equal arguments
    // and an equal ramp repeat the same picture.
    pNoise->setSeed(32000);
    return pNoise;
}

// Besides a null buffer this turns away zero sizes, which would otherwise give an empty ramp and a
// division by zero in the pixel positions.
bool drawableView(const BgraImageView& view)
{
    return view.pixels && view.width && view.height;
}
}  // namespace

WzRxObjectPtr wzGiCreateProceduralGenerator()
{
    return rxCreateCounted<WzGiProceduralGeneratorImpl>();
}

bool WzGiProceduralGeneratorImpl::generateByExtension(const WzGiProceduralTexture* pTexture,
                                                      const BgraImageView& view, double patternScale)
{
    const WzSmartPtr<WzGiProceduralGeneratorPE> pExtension = tryCast<WzGiProceduralGeneratorPE>(this);
    // False also when the extension itself declines.
    return pExtension && pExtension->generate(pTexture, view, patternScale);
}

std::uint32_t WzGiProceduralGeneratorImpl::rampIndex(double t) const
{
    const std::uint32_t count = m_ramp.colors.length();
    if (!count || !std::isfinite(t)) return 0;
    // Only positions outside [0, 1] wrap: 1 is the last entry.
    if (t < 0.0 || t > 1.0) t = m_ramp.wrap ? t - std::floor(t) : std::fmin(std::fmax(t, 0.0), 1.0);
    // Truncation means that the last entry needs t to be exactly 1. With 256 entries, 0.5 gives
    // 127; 1.25 gives 63 when wrapping and 255 when clamping.
    return std::uint32_t(std::trunc(double(count - 1) * t));
}

std::uint32_t WzGiProceduralGeneratorImpl::rampColor(double t) const
{
    if (m_ramp.colors.isEmpty()) return 0;
    return m_ramp.colors[rampIndex(t)];
}

std::uint32_t WzGiProceduralGeneratorImpl::rampEntry(double index) const
{
    const std::uint32_t n = m_ramp.colors.length();
    if (!n) return 0;
    if (!std::isfinite(index)) return m_ramp.colors[0];
    double k = std::trunc(index);
    // Negative indices wrap whatever the mode, by modulo rather than by
    // adding the count in a loop.
    if (k < 0)
    {
        // fmod keeps the sign of the index, so the count is added once afterwards. With 256
        // entries, -1 becomes 255 and -300 becomes -44, then 212. Staying in double until the
        // index is in range keeps the final conversion from overflowing.
        k = std::fmod(k, double(n));
        if (k < 0) k += double(n);
    }
    if (k >= double(n)) k = m_ramp.wrap ? std::fmod(k, double(n)) : double(n - 1);
    return m_ramp.colors[std::uint32_t(k)];
}

// Mixes alpha like the other channels, each truncated to a whole number. A mode not named in the
// enum blends linearly.
std::uint32_t WzGiProceduralGeneratorImpl::blend(std::uint32_t a, std::uint32_t b, double t, int mode)
{
    if (!std::isfinite(t)) t = 0.0;
    // Just positions outside [0, 1] are wrapped, so t = 1 still means colour b.
    if (t < 0.0 || t > 1.0) t -= std::floor(t);
    std::uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const double ca = double((a >> shift) & 0xFFu), cb = double((b >> shift) & 0xFFu);
        double c = ca + (cb - ca) * t;
        // The factor runs from 1/256 at t = 0 to 1 at t = 1, so the start is slightly off colour
        // a. Going from 0 to 255 at t = 0.5, linear gives 127, exponential 15, reverse exponential
        // 239 and cosine 127.
        if (mode == kExponential)
            c = ca + (cb - ca) * std::exp2(8.0 * t) / 256.0;
        else if (mode == kReverseExponential)
            c = cb + (ca - cb) * std::exp2(8.0 * (1.0 - t)) / 256.0;
        else if (mode == kCosine)
        {
            const double w = (1.0 - std::cos(std::numbers::pi * t)) / 2.0;
            c = (1.0 - w) * ca + w * cb;
        }
        out |= (std::uint32_t(std::trunc(c)) & 0xFFu) << shift;
    }
    return out;
}

void WzGiProceduralGeneratorImpl::fillRampRange(std::uint32_t a, std::uint32_t b, std::uint32_t start,
                                                std::uint32_t end, int mode)
{
    const std::uint32_t count = m_ramp.colors.length();
    if (!count) return;
    const auto inside = [&](std::uint32_t i) { return i < count ? i : (m_ramp.wrap ? i % count : count - 1); };
    start = inside(start);
    end = inside(end);
    // A range of one entry takes colour a; the division below would otherwise be 0 by 0.
    if (start == end)
    {
        m_ramp.colors[start] = a;
        return;
    }
    for (std::uint32_t i = start; i <= end; ++i)
        m_ramp.colors[i] = blend(a, b, double(i - start) / double(end - start), mode);
}

// Expects two or three colours: any count other than 2 reads three.
void WzGiProceduralGeneratorImpl::buildRamp(std::uint32_t n, const std::uint32_t* pColors, int count)
{
    // The length has to be set before the fills, because rampIndex works from it.
    m_ramp.colors.setLogicalLength(n);
    for (std::uint32_t i = 0; i < n; ++i) m_ramp.colors[i] = 0;
    if (count == 2)
    {
        fillRampRange(pColors[0], pColors[1], rampIndex(0.0), rampIndex(1.0), kLinear);
        return;
    }
    // The halves share their middle entry, and both give it the second colour. With 256 entries
    // they cover 0 to 127 and 127 to 255.
    fillRampRange(pColors[0], pColors[1], rampIndex(0.0), rampIndex(0.5), kLinear);
    fillRampRange(pColors[1], pColors[2], rampIndex(0.5), rampIndex(1.0), kLinear);
}

void WzGiProceduralGeneratorImpl::generateWood(std::uint32_t color1, std::uint32_t color2, double ringNoise,
                                               double ringScale, double ringWidth, const BgraImageView& view,
                                               double patternScale)
{
    if (!drawableView(view)) return;
    const WzGiNoiseGeneratorPtr pNoise = seededNoise();
    // The two colours matter just while the ramp is empty. Later calls reuse the ramp, with the
    // length taken from the first view's width, until setColorRamp replaces it.
    if (m_ramp.colors.isEmpty())
    {
        // Ending on the first colour lets the rings wrap from the last entry to the first without
        // a seam.
        const std::uint32_t colors[3] = {swapRedBlue(color1), swapRedBlue(color2), swapRedBlue(color1)};
        buildRamp(view.width, colors, 3);
    }
    const double n = double(m_ramp.colors.length());
    for (std::uint32_t i = 0; i < view.height; ++i)
        for (std::uint32_t j = 0; j < view.width; ++j)
        {
            const double u = double(j) / view.width * patternScale, v = double(i) / view.height * patternScale;
            // A ring width of 0 takes the ring term out.
            const double rings = ringWidth != 0.0 ? n / ringWidth * v : 0.0;
            // An index into the ramp, not a position in [0, 1]. With n 256, ringWidth 32,
            // ringScale 1 and no ring noise, v = 0.5 gives entry 4.
            const double k = ringScale * (std::trunc(n / 4) * ringNoise * pNoise->noise3(WzGePoint3d(u, v, 0)) + rings);
            // Rows lie next to each other without padding, and the 64-bit product keeps large
            // views from overflowing the index.
            view.pixels[std::uint64_t(view.width) * i + j] = swapRedBlue(rampEntry(k));
        }
}

void WzGiProceduralGeneratorImpl::generateMarble(std::uint32_t color1, std::uint32_t color2, double veinStrength,
                                                 double veinScale, const BgraImageView& view, double patternScale)
{
    if (!drawableView(view)) return;
    const WzGiNoiseGeneratorPtr pNoise = seededNoise();
    if (m_ramp.colors.isEmpty())
    {
        // The order is reversed: the second colour sits at position 0 and the first at position 1.
        const std::uint32_t colors[2] = {swapRedBlue(color2), swapRedBlue(color1)};
        buildRamp(view.width, colors, 2);
    }
    for (std::uint32_t i = 0; i < view.height; ++i)
        for (std::uint32_t j = 0; j < view.width; ++j)
        {
            const double u = double(j) / view.width * patternScale, v = double(i) / view.height * patternScale;
            // A vein scale of 0 takes the turbulence term out.
            const double t = veinScale != 0.0
                                 ? pNoise->turbulence(WzGePoint3d(2 * u / veinScale, 2 * v / veinScale, 0), 1.0)
                                 : 0.0;
            // The sine is moved from [-1, 1] to [0, 1], so finite positions need no wrapping.
            // Where t and u are both 0 the position is 0.5, the middle of the ramp.
            view.pixels[std::uint64_t(view.width) * i + j] =
                swapRedBlue(rampColor((std::sin(10 * veinStrength * t + u) + 1) * 0.5));
        }
}
