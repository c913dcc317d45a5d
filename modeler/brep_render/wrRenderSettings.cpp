/*
 * Turns a resolution into the largest normal angle and tells whether it moved.
 */
#include "modeler/brep_render/wrRenderSettings.h"

#include <cmath>

bool wrRenderSettings::applyResolution(double resolution)
{
    // The negated range test also rejects NaN.
    if (!angleFromResolution || !(resolution >= 0.01 && resolution <= 10.0)) return false;
    const double angle = 12.342 - 8.8289 * std::log10(resolution);
    if (!(std::fabs(angle - maxNormalAngle) > 1e-10)) return false;
    maxNormalAngle = angle;
    return true;
}
