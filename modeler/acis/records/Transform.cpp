/*
 * Reads, writes and composes a body's transform, kept as a matrix with its uniform scale held
 * apart. normalize overwrites the stored scale, so a scale still in force must be folded into the
 * matrix first, as preMultiply does.
 */
#include "modeler/acis/records/Transform.h"

#include <cmath>

#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
WzGeMatrix3d uniformScaling(double factor)
{
    WzGeMatrix3d s;
    s.setToScaling(factor);
    return s;
}
} // namespace

AUXStreamIn& Transform::readFrom(AUXStreamIn& in)
{
    ENTITY::readFrom(in);
    return in.readTransform(m_value);
}

AUXStreamOut& Transform::writeTo(AUXStreamOut& out)
{
    // The ENTITY fields go out before the text section opens, so in SAB only the transform becomes
    // text.
    ENTITY::writeTo(out);
    if (out.isBinary()) out.beginTextSection();
    return out.writeTransform(m_value);
}

double Transform::normalize()
{
    const double s = m_value.matrix.scale();
    m_value.scale = s;
    // Multiplying behind the matrix rescales its axes but not its translation; the threshold
    // avoids dividing by nearly zero.
    if (std::fabs(s) > 1e-10) m_value.matrix.postMultBy(uniformScaling(1.0 / s));
    const double d = m_value.matrix.det();
    m_value.reflect.setValue(d < 0.0);
    return d;
}

void Transform::preMultiply(const WzGeMatrix3d& matrix)
{
    // With scale 2 and a front matrix scaling by 3, the matrix takes in 2, becomes 6, and
    // normalize moves 6 back out.
    if (m_value.scale != 1.0)
    {
        m_value.matrix.postMultBy(uniformScaling(m_value.scale));
        m_value.scale = 1.0;
    }
    m_value.matrix.preMultBy(matrix);
    normalize();
}

void Transform::fullMatrix(WzGeMatrix3d& out) const
{
    out = m_value.matrix;
    if (m_value.scale != 1.0) out.postMultBy(uniformScaling(m_value.scale));
}
} // namespace ACIS
