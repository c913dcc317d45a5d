/*
 * Turns a profile curve about an axis, either exactly through an adaptor or as a NURBS surface of
 * revolution. The profile, axis point and axis direction are the source state; the library curve,
 * its samples, their heights and the axis-plane answer are derived on demand by const methods.
 * Those results build on one another, the curve feeding the samples and the plane test, so they
 * are dropped together whenever the source state is replaced.
 */
#include "modeler/acis/geometry/splines/Rot_spl_sur.h"

#include <cmath>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"
#include "modeler/acis/geometry/splines/ProfileNurbs.h"
#include "modeler/acis/geometry/splines/spl_sur_ExternalImpl.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"
#include "runtime/objects/WzArray.h"

namespace ACIS
{
Rot_spl_sur::Rot_spl_sur(File* pFile) : Spl_sur(pFile) {}
Rot_spl_sur::~Rot_spl_sur() = default;

std::string Rot_spl_sur::subtypeName(std::int32_t version) const
{
    return since(version, kAcisV21200) ? "rot_spl_sur" : "rotsur";
}

// Has to run whenever the profile or the axis changes, or the const getters go on answering for
// the old ones. It can be const because the fields it clears are mutable; -1 marks the plane test
// as not yet made.
void Rot_spl_sur::dropCaches() const noexcept
{
    m_pProfileCurve.reset();
    m_curveMade = false;
    m_samples.clear();
    m_heights.clear();
    m_samplesMade = false;
    m_inAxisPlane = -1;
}

void Rot_spl_sur::set(std::unique_ptr<CurveDef> pProfile, const WzGePoint3d& axisPoint,
                      const WzGeVector3d& axisDirection)
{
    dropCaches();
    m_pProfile = std::move(pProfile);
    m_axisPoint = axisPoint;
    m_axisDirection = axisDirection;
}

AUXStreamIn& Rot_spl_sur::readFrom(AUXStreamIn& in)
{
    dropCaches();
    m_pProfile.reset();
    m_axisPoint = WzGePoint3d();
    m_axisDirection = WzGeVector3d(0.0, 0.0, 0.0);
    m_pProfile = readCurveDef(file(), in);
    in.readPosition(m_axisPoint).readVector(m_axisDirection);
    // writeTo switches between the full base data and the short form at this same version; the two
    // gates must agree.
    if (since(in.version(), kAcisV500)) Spl_sur::readFrom(in);
    else readShortForm(in);
    return in;
}

AUXStreamOut& Rot_spl_sur::writeTo(AUXStreamOut& out)
{
    out.writeNewLine();
    writeNamedDef(m_pProfile.get(), out);
    out.writeNewLine();
    out.writePosition(m_axisPoint);
    out.writeNewLine();
    out.writeVector(m_axisDirection);
    out.writeNewLine();
    if (since(out.version(), kAcisV500)) return Spl_sur::writeTo(out);
    writeShortForm(out);
    return out;
}

const WzGeCurve3d* Rot_spl_sur::profileCurve() const
{
    if (m_curveMade) return m_pProfileCurve.get();
    // Marked before the attempt, so a profile that yields no curve is tried once and null remains
    // the answer until the caches are dropped.
    m_curveMade = true;
    if (!m_pProfile) return nullptr;
    m_pProfileCurve.reset(m_pProfile->makeGeCurve(WzGeInterval(1e-12)));
    // The curve is cut to the u range as it stands at this first call.
    if (m_pProfileCurve && uRange().isBounded()) m_pProfileCurve->setInterval(uRange());
    return m_pProfileCurve.get();
}

const std::vector<WzGePoint3d>& Rot_spl_sur::profileSamples() const
{
    if (m_samplesMade) return m_samples;
    // An empty list is a kept result as well: no curve, or an unbounded one, leaves both samples
    // and heights empty without another attempt.
    m_samplesMade = true;
    const WzGeCurve3d* pCurve = profileCurve();
    if (!pCurve) return m_samples;
    WzGeInterval range;
    pCurve->getInterval(range);
    if (!range.isBounded()) return m_samples;
    WzArray<WzGePoint3d> points;
    pCurve->getSamplePoints(&range, 1e-6, points);
    // Past the cap, evenly spaced samples stand in for the adaptive ones.
    if (points.length() > kMaxSamples) pCurve->getSamplePoints(kMaxSamples, points);
    m_samples.assign(points.asArrayPtr(), points.asArrayPtr() + points.length());
    const double l = m_axisDirection.length();
    // A zero direction is left as it is to avoid dividing by zero, and then all heights are 0.
    const WzGeVector3d unitAxis = l > 0.0 ? m_axisDirection / l : m_axisDirection;
    m_heights.reserve(m_samples.size());
    // Heights are measured from the world origin, not from the axis point. With direction (0, 0,
    // 2) the unit axis is (0, 0, 1), and the point (3, 4, 5) has height 5.
    for (const WzGePoint3d& p : m_samples) m_heights.push_back((p - WzGePoint3d::kOrigin).dotProduct(unitAxis));
    return m_samples;
}

const std::vector<double>& Rot_spl_sur::sampleHeights() const
{
    // This call fills m_heights, which runs parallel to the samples: the same index means the same
    // point.
    profileSamples();
    return m_heights;
}

bool Rot_spl_sur::profileInAxisPlane() const
{
    if (m_inAxisPlane >= 0) return m_inAxisPlane == 1;
    // Storing 0 first means that every early exit is remembered as a no; 1 is set after both tests
    // pass.
    m_inAxisPlane = 0;
    const WzGeCurve3d* pCurve = profileCurve();
    WzGePlane plane;
    if (!pCurve || !pCurve->isPlanar(plane)) return false;
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    const WzGeVector3d n = plane.normal();
    // Scaling the tolerance by the direction's length makes this a test of angle, whatever the
    // length of the axis vector. Being parallel is not enough, as the plane could lie beside the
    // axis, so the axis point must be on it too.
    const bool parallel = std::fabs(n.dotProduct(m_axisDirection)) <= tol * m_axisDirection.length();
    if (parallel && std::fabs(plane.signedDistanceTo(m_axisPoint)) <= tol) m_inAxisPlane = 1;
    return m_inAxisPlane == 1;
}

WzGeSurface* Rot_spl_sur::makeExactGeSurface()
{
    // Without an axis to turn about or a profile to turn there is no exact
    // surface; the approximation stands for it.
    const double l = m_axisDirection.length();
    // The negated comparison also refuses a NaN length, and the finite check an infinite one.
    if (!(l > WzGeSettings::defaultTolerance.pointValue) || !std::isfinite(l) || !std::isfinite(m_axisPoint.x) ||
        !std::isfinite(m_axisPoint.y) || !std::isfinite(m_axisPoint.z) || !profileCurve())
        return nullptr;
    spl_sur_ExternalImpl adaptor(this);
    // The bounded surface holds its own copy of the adaptor.
    return new WzGeExternalBoundedSurface(static_cast<WzIGeExtSurface*>(&adaptor), 0, true);
}

bool Rot_spl_sur::makeNurbs(BS3_Surface& out)
{
    if (!m_pProfile) return false;
    ABc_NURBSCurve curve;
    double ua = 0.0, ub = 0.0;
    if (!profileNurbs(*m_pProfile, uRange(), curve, ua, ub)) return false;
    // The angle defaults to a full turn where the v range gives no bounds; a range of 0 to pi / 2
    // gives a quarter turn.
    double va = 0.0, vb = 2.0 * M_PI;
    ABc_NURBSSurface::rangeWithDefaults(vRange(), va, vb);
    // An infinite, NaN, empty or backward angle range ends here, before the revolution is built.
    if (!std::isfinite(va) || !std::isfinite(vb) || !(vb > va)) return false;
    const ABc_NURBSSurface surface =
        ABc_NURBSSurface::revolution(m_axisPoint, m_axisDirection, curve, ua, ub, va, vb);
    return surface.toGeNurbSurface(out);
}
} // namespace ACIS
