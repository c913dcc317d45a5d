/*
 * Multiplies a homogeneous point by a row-major 4 x 4 matrix, weight included, without dividing by
 * the resulting w.
 */
#include "modeler/acis/geometry/nurbs/AUXpPoint.h"

namespace ACIS
{
AUXpPoint AUXpPoint::transformedBy(const double (&m)[16]) const noexcept
{
    const double v[4] = {x, y, z, w};
    double r[4];
    for (int i = 0; i < 4; ++i) r[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2] + m[4 * i + 3] * v[3];
    return {r[0], r[1], r[2], r[3]};
}
} // namespace ACIS
