/*
 * Keeps tone operator settings within fixed ranges and compares them. A refused value makes its
 * setter return false and leaves the earlier one in place. The photographic kind adds exposure and
 * white point on top of the shared settings.
 */
#include "graphics/gi/WzGiToneOperatorParameters.h"

namespace
{
// Both comparisons fail for NaN, which is thus refused.
bool inToneRange(double value, double low, double high) noexcept
{
    return value >= low && value <= high;
}
} // namespace

// The colour method sits in the top byte above 0xFFFFFF, white; the cast keeps the shift unsigned.
WzGiToneOperatorParameters::WzGiToneOperatorParameters() noexcept
    : m_toneColor(std::uint32_t(WzCmEntityColor::kByColor) << 24 | 0xFFFFFFu)
{
}

// Gives an object with default settings, not a copy of this one's.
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
    // Both ends count as inside; the low end of 0.01 keeps a zero scale out.
    if (!inToneRange(value, 0.01, 20.0)) return false;
    m_toneScale = value;
    return true;
}

bool WzGiToneOperatorParameters::setToneMode(std::uint32_t mode) noexcept
{
    // The mode is unsigned, so -1 arrives as 4294967295 and is refused too.
    if (mode > 2) return false;
    m_toneMode = mode;
    return true;
}

// Doubles are compared exactly, without tolerance: 0.1 + 0.2 and 0.3 count as different levels.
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

bool WzGiPhotographicExposureParameters::setBrightness(double value) noexcept
{
    return WzGiToneOperatorParameters::setBrightness(value);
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

// The qualified call compares the shared part; unqualified, it would pick this operator again and
// recurse without end.
bool WzGiPhotographicExposureParameters::operator==(const WzGiPhotographicExposureParameters& o) const noexcept
{
    return WzGiToneOperatorParameters::operator==(o) && m_exposure == o.m_exposure && m_whitePoint == o.m_whitePoint;
}
