/*
 * Transforms or scales one pattern line in place, overwriting its fields.
 */
#include "geometry/tess/WzHatchPatternLine.h"

#include <cmath>

#include "geometry/base/WzGeMatrix2d.h"

void WzHatchPatternLine::transformBy(const WzGeMatrix2d& m)
{
    const WzGeVector2d direction = m.multiplyVector(WzGeVector2d(std::cos(angle), std::sin(angle)));
    basePoint = m.multiplyPoint(basePoint);
    offset = m.multiplyVector(offset);
    angle = std::atan2(direction.y, direction.x);
    // A length is never negative, so gaps keep their sign: stretched by 2 along the line, a dash
    // of -3 becomes -6.
    const double stretch = direction.length();
    for (std::uint32_t i = 0; i < dashes.length(); ++i) dashes[i] *= stretch;
}

void WzHatchPatternLine::scaleBy(double factor)
{
    offset *= factor;
    for (std::uint32_t i = 0; i < dashes.length(); ++i) dashes[i] *= factor;
}
