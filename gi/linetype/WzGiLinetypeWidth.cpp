/*
 * Computes, for points along a curve, the vector of half the width that leads from the centre line
 * to one edge of a dash. Where a matrix is given, the work is done in the space before it and the
 * result is carried through it, so a width is scaled together with the geometry. Curves, matrices
 * and width arrays are largely held by reference or pointer and must outlive the evaluator. The
 * variable-width evaluators reuse the constant-width rule by overriding width(), and the composite
 * ones override curve() too.
 */
#include "gi/linetype/WzGiLinetypeWidth.h"

#include <cmath>

#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// The length must not be zero, and t is not clamped. With t 0.25, length 1 and widths 2 and 4 the
// answer is 0.75 * 2 + 0.25 * 4 = 2.5.
double linearWidth(double t, double length, double w0, double w1) noexcept
{
    const double f = t / length;
    return (1.0 - f) * w0 + f * w1;
}

// The inverse of a matrix that has one; a projection (no inverse) leaves the
// identity in its place.
bool inverseIfAny(const WzGeMatrix3d* pMatrix, WzGeMatrix3d& inverse)
{
    if (!pMatrix) return false;
    const double det = pMatrix->det();
    // The limit is tiny so that strong scaling still counts as invertible: a uniform scale of
    // 1e-50 has a determinant of 1e-150.
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-300)) return false;
    inverse = pMatrix->inverse();
    return true;
}
}  // namespace

LineSegWidthEvaluator::LineSegWidthEvaluator(double startWidth, double endWidth, const WzGeLineSeg3d& segment,
                                             const WzGeVector3d& normal, const WzGeMatrix3d* pMatrix)
    : m_startWidth(startWidth), m_endWidth(endWidth)
{
    WzGeVector3d dir = segment.endPoint() - segment.startPoint();
    const double len = dir.length();
    // A segment without length keeps a zero direction, so its offsets are zero and the division is
    // avoided.
    if (len > 0.0) dir /= len;
    // The half is taken here so that offset() only multiplies by the full width. Normal Z and
    // direction X give (0, 0.5, 0), and a width of 2 then gives (0, 1, 0).
    m_halfNormal = normal.crossProduct(dir) * 0.5;
    if (pMatrix) m_halfNormal.transformBy(*pMatrix);
}

WzGeVector3d LineSegWidthEvaluator::offset(double t, const WzGePoint3d&)
{
    return m_halfNormal * linearWidth(t, 1.0, m_startWidth, m_endWidth);
}

CircArcWidthEvaluator::CircArcWidthEvaluator(double startWidth, double endWidth, const WzGeCircArc3d& arc,
                                             const WzGeMatrix3d* pMatrix, double paramLength)
    : m_startWidth(startWidth), m_endWidth(endWidth), m_arc(arc), m_pMatrix(pMatrix), m_paramLength(paramLength)
{
    inverseIfAny(pMatrix, m_inverse);
    const double diameter = 2.0 * arc.radius();
    // At the diameter the inner edge lies on the centre; anything wider would push it out on the
    // far side. With radius 3 a width of 10 becomes 6, an offset of 3.
    if (m_startWidth > diameter) m_startWidth = diameter;
    if (m_endWidth > diameter) m_endWidth = diameter;
}

WzGeVector3d CircArcWidthEvaluator::offset(double t, const WzGePoint3d& point)
{
    WzGePoint3d q = point;
    if (m_pMatrix) q.transformBy(m_inverse);
    // For a point on the arc this is a radial vector of length 0.5, pointing outward, so it needs
    // only the full width as its factor.
    WzGeVector3d v = (q - m_arc.center()) / m_arc.radius() * 0.5;
    if (m_pMatrix) v.transformBy(*m_pMatrix);
    // A parameter length of zero counts as 1, which keeps linearWidth() from dividing by zero.
    const double length = m_paramLength != 0.0 ? m_paramLength : 1.0;
    return v * linearWidth(t, length, m_startWidth, m_endWidth);
}

CurveWidthEvaluator::CurveWidthEvaluator(double width, const WzGeCurve3d& curve, const WzGeVector3d* pNormal,
                                         const WzGeMatrix3d* pMatrix)
    : m_width(width), m_curve(curve), m_pMatrix(pMatrix), m_pNormal(pNormal)
{
    if (pNormal) m_curveNormal = *pNormal;
    if (inverseIfAny(pMatrix, m_inverse))
    {
        m_curveNormal.transformBy(m_inverse);
        const double len = m_curveNormal.length();
        // The inverse can change the normal's length, which would falsify the width. A normal that
        // is nearly zero is left as it is.
        if (len > WzGeSettings::defaultTolerance.vectorValue) m_curveNormal /= len;
    }
}

WzGeVector3d CurveWidthEvaluator::curveRule(double t)
{
    // curve() and width() are virtual: for a composite they mean the current component, so t must
    // be that component's own parameter.
    curve().evalPoint(t, 1, m_derivatives);
    if (m_derivatives.length() < 1) return WzGeVector3d();
    WzGeVector3d d = m_derivatives[0];
    // Without a usable tangent there is no side to go to; the zero offset pinches the outline to
    // the centre line at this point.
    if (d.length() <= WzGeSettings::defaultTolerance.vectorValue) return WzGeVector3d();
    if (m_pMatrix)
    {
        d.transformBy(m_inverse);
        const double len = d.length();
        if (len <= 0.0) return WzGeVector3d();
        // The tangent gets its half-width length before the matrix is applied again, so the matrix
        // scales the width as well.
        d = d / len * (width() * 0.5);
        WzGeVector3d s = d.crossProduct(m_curveNormal);
        s.transformBy(*m_pMatrix);
        return s;
    }
    d.normalize();
    return d.crossProduct(m_curveNormal) * (width() * 0.5);
}

WzGeVector3d CurveWidthEvaluator::offset(double t, const WzGePoint3d&)
{
    return curveRule(t);
}

CurveVarWidthEvaluator::CurveVarWidthEvaluator(const WzArray<double>& widths, const WzGeCurve3d& polyline,
                                               const WzGeVector3d* pNormal, const WzGeMatrix3d* pMatrix)
    : CurveWidthEvaluator(0.0, polyline, pNormal, pMatrix), m_widths(widths)
{
}

WzGeVector3d CurveVarWidthEvaluator::offset(double t, const WzGePoint3d& point)
{
    int segment = 0;
    if (m_curve.type() == kPolyline3d) static_cast<const WzGePolyline3d&>(m_curve).evalPointAndSegment(t, segment);
    // Must be set before the base call, which reads it through width(). Segment 0 takes widths[1],
    // so the array needs an entry for each point. At a vertex the caller's parameter decides which
    // segment's width applies.
    m_current = m_widths[std::uint32_t(segment) + 1];
    return CurveWidthEvaluator::offset(t, point);
}

CompositeCurveWidthEvaluatorBase::CompositeCurveWidthEvaluatorBase(double width,
                                                                   const WzGeCompositeCurve3d& composite,
                                                                   const WzGeVector3d* pNormal,
                                                                   const WzGeMatrix3d* pMatrix)
    : CurveWidthEvaluator(width, composite, pNormal, pMatrix)
{
    composite.getCurveList(m_components);
}

const WzGeCurve3d& CompositeCurveWidthEvaluatorBase::curve() const
{
    // The component must be chosen with setComponentIndex(); it starts at 0.
    if (m_index < 0) throw WzError_InvalidIndex();
    return *m_components[std::uint32_t(m_index)];
}

CompositeCurveVarWidthEvaluator::CompositeCurveVarWidthEvaluator(const WzArray<double>& widths,
                                                                 const WzGeCompositeCurve3d& composite,
                                                                 const WzGeVector3d* pNormal,
                                                                 const WzGeMatrix3d* pMatrix)
    : CompositeCurveWidthEvaluatorBase(0.0, composite, pNormal, pMatrix), m_widths(widths)
{
}

double CompositeCurveVarWidthEvaluator::width() const
{
    if (m_index < 0) throw WzError_InvalidIndex();
    return m_widths[std::uint32_t(m_index)];
}

WzGiPolylineImplForGeCircArc3d::WzGiPolylineImplForGeCircArc3d(const WzGeCircArc3d& arc, double startAngle,
                                                               double endAngle, double constantWidth)
    : m_arc(arc), m_constantWidth(constantWidth)
{
    // Applied to the object's own copy, so the caller's arc keeps its angles.
    m_arc.setAngles(startAngle, endAngle);
}

void WzGiPolylineImplForGeCircArc3d::getArcSegAt(std::uint32_t, WzGeCircArc2d& arc) const
{
    // The 2D forms answer placeholders; the real geometry is given by the 3D getArcSegAt() and by
    // arc().
    arc = WzGeCircArc2d();
}

void WzGiPolylineImplForGeCircArc3d::getPointAt(std::uint32_t, WzGePoint2d& point) const
{
    point = WzGePoint2d(0.0, 0.0);
}
