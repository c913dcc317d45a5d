/*
 * Turns the stored centre, normal, major axis and ratio into unit axes, two radii and an arc, and
 * answers evaluations from those derived values. buildArc() does the conversion after construction
 * from defaults and after a read, and records in m_valid whether the data gave an ellipse. Points
 * and parameters throw when it did not, while the curve makers return false or null. The NURBS
 * form is made on first demand and kept until the next buildArc().
 */
#include "modeler/acis/geometry/curves/EllipseDef.h"

#include <cmath>

#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSEllipse.h"

namespace ACIS
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

bool isFiniteVec(const WzGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

// After the values are read: the arc they describe, or a kept degenerate
// ellipse counted by its model.
struct EllipseDef::Build
{
    static void read(AUXStreamIn&, EllipseDef& d)
    {
        // A definition without a file is judged the same way, but there is no model to count it
        // in.
        if (!d.buildArc() && d.file()) d.file()->countDegenerateGeometry();
    }
    static void write(AUXStreamOut&, EllipseDef&) {}
};

EllipseDef::EllipseDef(File* pFile) : CurveDef(pFile)
{
    buildArc();
}

EllipseDef::EllipseDef(File* pFile, const WzGeEllipArc3d& arc) : CurveDef(pFile), m_arc(arc)
{
    m_centre = arc.center();
    m_normal = arc.normal();
    // The stored axis carries the radius as its length: radii 5 and 2 along x are kept as (5, 0,
    // 0) with ratio 0.4. A zero major radius takes ratio 1 to avoid dividing by zero.
    m_majorAxis = arc.majorAxis() * arc.majorRadius();
    m_ratio = arc.majorRadius() == 0.0 ? 1.0 : arc.minorRadius() / arc.majorRadius();
    m_unitMajor = arc.majorAxis();
    m_unitMinor = arc.minorAxis();
    m_majorRadius = arc.majorRadius();
    m_minorRadius = arc.minorRadius();
    m_valid = true;
}

EllipseDef::~EllipseDef() = default;

// Example: normal (0, 0, 1), major axis (5, 0, 0) and ratio 0.4 give R = 5, minor direction (0, 5,
// 0) / 5 = (0, 1, 0) and r = 2. On failure the stored values stay for writing back, and the unit
// axes, radii and arc keep what they held before.
bool EllipseDef::buildArc()
{
    // Dropped before the checks, so a curve made from earlier values does not outlive them even
    // when the new ones are refused.
    m_pNurbs.reset();
    const WzGePoint3d& c = m_centre;
    const double R = std::hypot(m_majorAxis.x, m_majorAxis.y, m_majorAxis.z);
    const WzGeVector3d minor = m_normal.crossProduct(m_majorAxis);
    const double minorLength = std::hypot(minor.x, minor.y, minor.z);
    const double r = R * m_ratio;
    // minorLength is |normal| * R * sine of the angle between them, so the test bounds that sine
    // and the normal need not have unit length. A zero or negative ratio fails at r > 0.
    m_valid = std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && isFiniteVec(m_normal) &&
              isFiniteVec(m_majorAxis) && std::isfinite(R) && R > 1e-10 && std::isfinite(minorLength) &&
              minorLength > 1e-10 * R * std::hypot(m_normal.x, m_normal.y, m_normal.z) && minorLength > 0.0 &&
              std::isfinite(r) && r > 0.0;
    // Room for the arithmetic of its points and NURBS form (corner points,
    // diameters): radii near the largest double give no ellipse.
    const double extent = std::fmax(std::fmax(std::fabs(c.x), std::fabs(c.y)), std::fabs(c.z)) + R + std::fabs(r);
    // The factor makes the sum overflow early: a centre coordinate of 1e308 becomes infinite here
    // and is refused.
    m_valid = m_valid && std::isfinite(8.0 * extent);
    if (!m_valid) return false;
    m_unitMajor = m_majorAxis / R;
    m_unitMinor = minor / minorLength;
    m_majorRadius = R;
    m_minorRadius = r;
    m_arc.set(c, m_unitMajor, m_unitMinor, R, r);
    return true;
}

void EllipseDef::checkGeometry() const
{
    if (!m_valid) throw ABException(kAbNoGeometry);
}

// Rebuilt from the unit axes, it has unit length and is perpendicular to both, even when the
// stored normal is longer or tilted towards the major axis.
WzGeVector3d EllipseDef::normal() const
{
    return m_valid ? m_unitMajor.crossProduct(m_unitMinor) : m_normal;
}

bool EllipseDef::isCircular(double tol) const noexcept
{
    return std::fabs(m_majorRadius - m_minorRadius) <= tol;
}

// With radii 5 and 2, t = 0 lies 5 along the major axis and t = pi / 2 lies 2 along the minor
// axis.
WzGePoint3d EllipseDef::evalPoint(double t) const
{
    checkGeometry();
    return m_centre + m_unitMajor * (m_majorRadius * std::cos(t)) + m_unitMinor * (m_minorRadius * std::sin(t));
}

double EllipseDef::endParam() const
{
    return 2.0 * kPi;
}

double EllipseDef::period() const
{
    return 2.0 * kPi;
}

double EllipseDef::paramOf(const WzGePoint3d& point) const
{
    checkGeometry();
    return m_arc.paramOf(point);
}

bool EllipseDef::getNurbCurve(WzGeNurbCurve3d& out, const WzGeInterval& range) const
{
    if (!m_valid) return false;
    const bool bounded = range.isBounded();
    const ABc_NURBSEllipse nurbs(m_centre, m_unitMajor, m_unitMinor, m_majorRadius, m_minorRadius,
                                 bounded ? range.lowerBound() : 0.0, bounded ? range.upperBound() : 2.0 * kPi);
    return nurbs.toGeNurbCurve(out);
}

// The range has to be set before the first call, because a curve once made is returned unchanged.
// If the conversion fails nothing is kept, so the result is null and the next call tries again.
const WzGeNurbCurve3d* EllipseDef::nurbCurve()
{
    if (!m_pNurbs && m_valid)
    {
        const bool bounded = m_range.isBounded();
        const ABc_NURBSEllipse nurbs(m_centre, m_unitMajor, m_unitMinor, m_majorRadius, m_minorRadius,
                                     bounded ? m_range.lowerBound() : -kPi, bounded ? m_range.upperBound() : kPi);
        auto pNurbs = std::make_unique<WzGeNurbCurve3d>();
        if (nurbs.toGeNurbCurve(*pNurbs)) m_pNurbs = std::move(pNurbs);
    }
    return m_pNurbs.get();
}

WzGeCurve3d* EllipseDef::makeGeCurve(const WzGeInterval& range) const
{
    if (!m_valid) return nullptr;
    // The copy keeps the arc's own angles unless a usable bounded range replaces them.
    auto* pArc = new WzGeEllipArc3d(m_arc);
    if (range.isBounded())
    {
        const double lo = range.lowerBound(), hi = range.upperBound();
        // Angles a turn cannot be told apart in give the whole ellipse.
        if (std::isfinite(lo) && std::isfinite(hi) && std::fabs(lo) < 1e9 && std::fabs(hi) < 1e9)
            pArc->setAngles(lo, hi);
    }
    return pArc;
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::EllipseDef
#define ACIS_ROWS_BASE ACIS::CurveDef
#define ACIS_ROWS_TABLE "modeler/acis/geometry/curves/EllipseDef.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
