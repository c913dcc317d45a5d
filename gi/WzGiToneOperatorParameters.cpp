/*
 * Keeps the exposure settings of a rendered view and stores a ranged value only after testing it.
 * Copying goes through one class check that throws before anything is assigned, so a refused
 * source leaves the target as it was. In the photographic kind an accepted brightness also sets
 * the exposure, interpolated from a falling table. That link runs one way: setting the exposure
 * leaves the brightness alone, so a caller with its own value for each sets the brightness first.
 */
#include "gi/WzGiToneOperatorParameters.h"

#include <algorithm>

#include "runtime/errors/WzError.h"

namespace
{
// Both comparisons fail for NaN, which is thus refused.
bool inToneRange(double value, double low, double high) noexcept
{
    return value >= low && value <= high;
}
} // namespace

WzGiToneOperatorParameters::WzGiToneOperatorParameters() noexcept
    : m_toneColor(std::uint32_t(WzCmEntityColor::kByColor) << 24 | 0xFFFFFFu)
{
}

namespace
{
// The source when it is of exactly the class; another class (a derived one
// included) or null: 4 "Not applicable".
const WzRxObject* toneSourceOfClass(const WzRxObject* pSource, const WzRxClass* pClass)
{
    WzRxObject* p = pSource ? pSource->queryProtocol(pClass) : nullptr;
    // The query added a reference; the source keeps the object alive.
    if (p) p->releaseReference();
    // The callers static_cast the result without a further test, which holds only because the
    // class matches exactly.
    if (!p || p->dynamicClass() != pClass) throw WzError(eNotApplicable);
    return p;
}
}  // namespace

void WzGiToneOperatorParameters::copyContentsFrom(const WzRxObject* pSource)
{
    *this = *static_cast<const WzGiToneOperatorParameters*>(toneSourceOfClass(pSource, dynamicClass()));
}

// Overridden because the base assignment would leave out the exposure and white point.
void WzGiPhotographicExposureParameters::copyContentsFrom(const WzRxObject* pSource)
{
    *this = *static_cast<const WzGiPhotographicExposureParameters*>(toneSourceOfClass(pSource, dynamicClass()));
}

WzGiToneOperatorParameters* WzGiToneOperatorParameters::newOfSameKind() const
{
    return new WzGiToneOperatorParameters();
}

bool WzGiToneOperatorParameters::setBrightness(double value) noexcept
{
    if (!inToneRange(value, 0.0, 200.0)) return false;
    m_brightness = value;
    return true;
}

bool WzGiToneOperatorParameters::setToneLevel(double value) noexcept
{
    if (!inToneRange(value, 0.0, 100.0)) return false;
    m_toneLevel = value;
    return true;
}

bool WzGiToneOperatorParameters::setToneScale(double value) noexcept
{
    if (!inToneRange(value, 0.01, 20.0)) return false;
    m_toneScale = value;
    return true;
}

bool WzGiToneOperatorParameters::setToneMode(std::uint32_t mode) noexcept
{
    // Unsigned, so a negative argument arrives as a large number and is refused too.
    if (mode > 2) return false;
    m_toneMode = mode;
    return true;
}

// Not virtual: through base references two photographic objects are compared on these values
// alone.
bool WzGiToneOperatorParameters::operator==(const WzGiToneOperatorParameters& o) const noexcept
{
    return m_toneFlag1 == o.m_toneFlag1 && m_toneFlag2 == o.m_toneFlag2 && m_toneFlag3 == o.m_toneFlag3 &&
           m_toneColor == o.m_toneColor && m_toneFlag4 == o.m_toneFlag4 && m_brightness == o.m_brightness &&
           m_toneLevel == o.m_toneLevel && m_toneScale == o.m_toneScale && m_toneMode == o.m_toneMode;
}

WzGiToneOperatorParameters* WzGiPhotographicExposureParameters::newOfSameKind() const
{
    return new WzGiPhotographicExposureParameters();
}

namespace
{
// Brightness of the exposures -6, -5.5, ..., 21: a straight fall from 200 up
// to exposure 7, then the photographic curve down to 0.
constexpr float kExposureCurve[28] = {88.4660f, 75.6747f, 68.4415f, 62.7889f, 57.9874f, 53.7397f, 49.8893f,
                                      46.3420f, 43.0358f, 39.9275f, 36.9851f, 34.1847f, 31.5075f, 28.9385f,
                                      26.4656f, 24.0788f, 21.7696f, 19.5310f, 17.3568f, 15.2417f, 13.1813f,
                                      11.1714f, 9.2085f,  7.2895f,  5.4116f,  3.5722f,  1.7690f,  0.0f};

float exposureRowBrightness(int row) noexcept
{
    // Rows 0 to 54 are half an exposure apart. Row 26 is exposure 7, about 103.70 on the line; row
    // 27 is 7.5 and opens the curve at 88.466.
    if (row <= 26)
    {
        const float exposure = -6.0f + 0.5f * float(row);
        return 200.0f - (exposure + 6.0f) * 400.0f / 54.0f;
    }
    return kExposureCurve[row - 27];
}
}  // namespace

double wzBrightnessToExposure(double brightness) noexcept
{
    const float b = float(std::clamp(brightness, 0.0, 200.0));
    // Brightness falls strictly from row to row, so hi - lo is never zero. For example, 65 lies
    // between row 30 (62.7889, exposure 9) and row 29 (68.4415, exposure 8.5), 0.391 of the way
    // up, which gives about 8.804.
    for (int i = 54; i >= 1; --i)
    {
        const float lo = exposureRowBrightness(i), hi = exposureRowBrightness(i - 1);
        if (lo <= b && b <= hi)
        {
            const float exposure = -6.0f + 0.5f * float(i), previous = exposure - 0.5f;
            return double(exposure + (b - lo) / (hi - lo) * (previous - exposure));
        }
    }
    // Only a NaN finds no interval.
    return 8.8;
}

bool WzGiPhotographicExposureParameters::setBrightness(double value) noexcept
{
    if (!WzGiToneOperatorParameters::setBrightness(value)) return false;
    // The conversion stays within -6 to 21, so a brightness the base has already stored is not
    // refused here. Setting 65 gives about 8.804, not the initial 8.8, so the object no longer
    // equals a new one.
    return setExposure(wzBrightnessToExposure(value));
}

bool WzGiPhotographicExposureParameters::setExposure(double value) noexcept
{
    if (!inToneRange(value, -6.0, 21.0)) return false;
    m_exposure = value;
    return true;
}

bool WzGiPhotographicExposureParameters::setWhitePoint(double value) noexcept
{
    if (!inToneRange(value, 1000.0, 20000.0)) return false;
    m_whitePoint = value;
    return true;
}

bool WzGiPhotographicExposureParameters::operator==(const WzGiPhotographicExposureParameters& o) const noexcept
{
    return WzGiToneOperatorParameters::operator==(o) && m_exposure == o.m_exposure && m_whitePoint == o.m_whitePoint;
}
