/*
 * Builds a plane, cone or cylinder from a base ellipse, the sine and cosine of a half angle, a u
 * scale and a reversal. After the fields are read, Check::read calls buildSurface, which asks
 * geKind for the kind and keeps the result in m_pSurface; m_built records the attempt, even a
 * failed one, so geSurface does not repeat it. makeGeSurface and projectPoint work on that shared
 * object. toNurbSurface computes its control points from the fields through sectionRow and needs
 * the built surface only for its validity and its apex.
 */
#include "modeler/acis/geometry/surfaces/ConeDef.h"

#include <cmath>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSEllipse.h"
#include "modeler/acis/geometry/surfaces/ABSurface_ExternalImpl.h"
#include "modeler/acis/geometry/surfaces/AcisGeometryChecks.h"
#include "modeler/acis/geometry/surfaces/PlaneDef.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
namespace
{
constexpr double kConePi = 3.14159265358979323846;
// A sine or cosine up to this size counts as zero. geKind and sectionRow share it, so a sine of
// 5e-9 is a cylinder for the one and is not divided by in the other.
constexpr double kTrigTolerance = 1e-8;
} // namespace

// The base ellipse's own fields with its range.
struct ConeDef::BaseEllipse
{
    static void read(AUXStreamIn& in, ConeDef& d) { d.m_base.readFrom(in); }
    static void write(AUXStreamOut& out, ConeDef& d) { d.m_base.writeTo(out); }
};
// Before version 400 the u scale is the base's major radius.
struct ConeDef::OldScale
{
    // Takes nothing from the stream, so the base ellipse has to be read before it. A base of major
    // radius 3 gives a scale of 3, which buildSurface treats as no rescaling.
    static void read(AUXStreamIn&, ConeDef& d) { d.m_uScale = d.m_base.majorRadius(); }
    static void write(AUXStreamOut&, ConeDef&) {}
};
struct ConeDef::Check
{
    static void read(AUXStreamIn&, ConeDef& d)
    {
        d.m_built = false;
        d.m_pSurface.reset();
        // A degenerate base ellipse was counted already.
        if (!d.buildSurface() && d.m_base.hasGeometry()) d.countDegenerate();
    }
    static void write(AUXStreamOut&, ConeDef&) {}
};

// The base ellipse is a file's own definition only by value: it is not
// counted twice.
ConeDef::ConeDef(File* pFile) : SurfaceDef(pFile), m_base(pFile) {}

// Defined here because the header only forward declares ABSurface_ExternalImpl, and the unique_ptr
// needs the full type to delete it.
ConeDef::~ConeDef() = default;

WzGeEntityKind ConeDef::geKind() const
{
    // The plane is tested first: with cosine 0 the sections stay at the base's height whatever the
    // sine, so the default sine -1 and cosine 0 give a plane. Sine 0.6 and cosine 0.8 give a cone.
    if (std::fabs(m_cosine) <= kTrigTolerance) return kPlane;
    const bool circular = m_base.isCircular(kTrigTolerance);
    if (std::fabs(m_sine) > kTrigTolerance) return circular ? kCone : kEllipCone;
    return circular ? kCylinder : kEllipCylinder;
}

bool ConeDef::hasGeometry() const
{
    // Until a build was tried the base ellipse alone decides; afterwards a failed build counts as
    // no geometry, even over a good ellipse.
    return m_built ? m_pSurface != nullptr : m_base.hasGeometry();
}

const WzGeSurface* ConeDef::geSurface()
{
    if (!m_built) buildSurface();
    return m_pSurface.get();
}

bool ConeDef::buildSurface()
{
    m_built = true;
    m_pSurface.reset();
    if (!m_base.hasGeometry() || !std::isfinite(m_sine) || !std::isfinite(m_cosine) || !std::isfinite(m_uScale))
        return false;
    const WzGePoint3d c = m_base.centre();
    const WzGeVector3d n = m_base.normal(), a = m_base.majorAxis(), m = m_base.minorAxis();
    const double R = m_base.majorRadius(), r = m_base.minorRadius();
    const WzGeInterval height(1e-12);
    const WzGeEntityKind kind = geKind();
    // The apex lies R * cosine / sine from the base. A zero or subnormal product, or a quotient
    // that overflows, leaves no usable apex, so the cone is refused before it is constructed.
    if (kind == kCone && !(std::isnormal(R * m_cosine) && std::isfinite(R * m_cosine / m_sine))) return false;
    try
    {
        std::unique_ptr<WzGeSurface> pSurface;
        switch (kind)
        {
        case kPlane: pSurface = std::make_unique<WzGePlane>(c, a, m); break;
        case kCylinder:
        {
            auto p = std::make_unique<WzGeCylinder>(R, c, n, a, height, -kConePi, kConePi);
            // The constructor is given no cosine, so its sign is passed on here.
            p->setOuterNormal(m_cosine >= 0.0);
            pSurface = std::move(p);
            break;
        }
        case kCone:
            pSurface = std::make_unique<WzGeCone>(m_cosine, m_sine, c, R, n, a, height, -kConePi, kConePi);
            break;
        case kEllipCone:
            pSurface =
                std::make_unique<WzGeEllipCone>(m_cosine, m_sine, c, r, R, n, a, height, -kConePi, kConePi);
            break;
        default:
        {
            auto p = std::make_unique<WzGeEllipCylinder>(r, R, c, n, a, height, -kConePi, kConePi);
            p->setOuterNormal(m_cosine >= 0.0);
            pSurface = std::move(p);
            break;
        }
        }
        if (kind != kPlane)
        {
            // The u factor is the scale over the radius: radius 2 with scale 4 gives 2, or -2 when
            // reversed. A zero, subnormal or infinite factor is refused, and m_pSurface then stays
            // null because it is assigned last.
            double e = std::fabs(R - m_uScale) > 1e-10 ? m_uScale / R : 1.0;
            if (m_reversed.value()) e = -e;
            if (!std::isnormal(e)) return false;
            if (std::fabs(e - 1.0) > 1e-10) pSurface->setReparameterization(false, e, 1.0, 0.0, 0.0);
        }
        m_pSurface = std::move(pSurface);
    }
    catch (const WzError&)
    {
        // The geometry refused the values: the face is drawn without this
        // surface, the model keeps them.
        return false;
    }
    return true;
}

WzGeSurface* ConeDef::makeGeSurface()
{
    const WzGeSurface* pSurface = geSurface();
    return pSurface ? ABSurface_ExternalImpl::handOut(m_pAdaptor, *pSurface) : nullptr;
}

bool ConeDef::projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface)
{
    const WzGeSurface* pSurface = geSurface();
    return pSurface && pSurface->project(point, onSurface);
}

bool ConeDef::sectionRow(double x, int count, WzArray<WzGePoint3d>& points) const
{
    const WzGePoint3d c = m_base.centre();
    const WzGeVector3d n = m_base.normal();
    const double R = m_base.majorRadius();
    // The section at x has radius R - x * sine. With R 2 and sine 0.5, x = 2 gives radius 1, while
    // x = 4 and anything beyond give the apex. The apex is appended count times so that the row
    // keeps its length in the grid.
    if (std::fabs(m_sine) > kTrigTolerance && R <= x * m_sine + 1e-10)
    {
        const WzGePoint3d apex = c - n * (R * m_cosine / m_sine);
        for (int i = 0; i < count; ++i) points.append(apex);
        return true;
    }
    const double radius = R - x * m_sine;
    const ABc_NURBSEllipse section(c - n * (x * m_cosine), m_base.majorAxis(), m_base.minorAxis(), radius,
                                   m_base.minorRadius() * radius / R, -kConePi, kConePi);
    for (int i = 0; i < count; ++i)
    {
        WzGePoint3d p;
        section.controlPoint(i, p);
        points.append(p);
    }
    return false;
}

bool ConeDef::toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange)
{
    if (!hasGeometry()) return false;
    if (geKind() == kPlane)
        return PlaneDef::bilinearPatch(m_base.centre(), m_base.majorAxis(), m_base.minorAxis(), uRange, vRange, out);
    if (!uRange.isBounded() || !(uRange.lowerBound() < uRange.upperBound()) || !std::isfinite(uRange.lowerBound()) ||
        !std::isfinite(uRange.upperBound()))
        return false;
    const WzGeSurface* pSurface = geSurface();
    if (!pSurface) return false;
    double low = uRange.lowerBound(), high = uRange.upperBound();
    if (pSurface->type() == kCone)
    {
        const auto* pCone = static_cast<const WzGeCone*>(pSurface);
        const double apexHeight = -(pCone->baseRadius() * m_cosine / m_sine);
        const double apexU = pCone->paramOf(pCone->apex()).x;
        const double lowHeight = pCone->heightAt(low), highHeight = pCone->heightAt(high);
        // An end of the range past the apex is pulled back to it, so the patch stays on the half
        // of the cone that holds the base. A range wholly past the apex ends with low equal to
        // high and is refused below.
        if (apexHeight >= 0.0)
        {
            if (lowHeight > apexHeight) low = apexU;
            if (highHeight > apexHeight) high = apexU;
        }
        else
        {
            if (lowHeight < apexHeight) low = apexU;
            if (highHeight < apexHeight) high = apexU;
        }
    }
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) return false;
    // Only its weights, knots and point count are used, the same for both rows; sectionRow
    // supplies the positions.
    const ABc_NURBSEllipse section(m_base.centre(), m_base.majorAxis(), m_base.minorAxis(), m_base.majorRadius(),
                                   m_base.minorRadius(), -kConePi, kConePi);
    if (section.isEmpty()) return false;
    const int k = section.count();
    WzArray<double> weights;
    for (int row = 0; row < 2; ++row)
        for (const AUXpPoint& p : section.controlPoints()) weights.append(p.w);
    double first = uRange.lowerBound() * m_uScale, second = uRange.upperBound() * m_uScale;
    // With a positive scale, growing u has to move along the normal, or against it when reversed,
    // whatever the cosine's sign. For u from 0 to 3, scale 2, cosine 0.8 and no reversal, the
    // second value becomes -6 and sectionRow puts its centre 4.8 along the normal.
    if ((m_cosine >= 0.0) != m_reversed.value())
    {
        first = -first;
        second = -second;
    }
    WzArray<WzGePoint3d> points;
    const bool firstDegenerate = sectionRow(first, k, points);
    const bool secondDegenerate = sectionRow(second, k, points);
    for (const WzGePoint3d& p : points)
        if (!isFiniteValue(p)) return false;
    std::int32_t propsU = 1;
    if (firstDegenerate) propsU |= 32;
    if (secondDegenerate) propsU |= 64;
    if (!firstDegenerate && !secondDegenerate) propsU |= 16;
    const double knotsU[4] = {low, low, high, high};
    // u index outer: the two rows of k points each.
    try
    {
        out.set(1, 2, propsU, 30, 2, k, points, weights, WzGeKnotVector(4, knotsU, 1e-9),
                WzGeKnotVector(section.knotCount(), section.knots(), 1e-9));
    }
    catch (const WzError&)
    {
        // Values the library refuses give no patch; the face keeps its cone.
        return false;
    }
    return true;
}
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::ConeDef
#define ACIS_ROWS_BASE ACIS::SurfaceDef
#define ACIS_ROWS_TABLE "modeler/acis/geometry/surfaces/ConeDef.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
