// The kinds' setters, the points annotative dimensions keep per annotation
// scale, and the move of a dimension's points to another elevation.

#include <cmath>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// The cast is unchecked, so Impl has to be the implementation class that belongs to the object's
// kind. The open check runs first and throws for an object that is not open for read.
template <class Impl> const Impl* accessRead(const WzDbObject* p)
{
    return static_cast<const Impl*>(WzDbObject::requireReadOpen(p));
}
// The write-open step comes before the implementation is handed out, so when it throws no field
// has been changed yet.
template <class Impl> Impl* accessWrite(WzDbObject* p)
{
    WzDbObject::requireWriteOpen(p);
    return static_cast<Impl*>(WzDbObjectImpl::getImpl(p));
}

// The context data of the current annotation scale as the kind's class, or
// null (WzError_NotThatKindOfClass for data of another class).
template <class Ctx> WzSmartPtr<Ctx> kindContext(const WzDbDimension* pDim)
{
    // No open check happens here. Both callers have made theirs by now: the getters through
    // accessRead while building the arguments of scalePoint, the setters through accessWrite at
    // the top of setScalePoint.
    const auto* p = static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim));
    const WzSmartPtr<WzDbObjectContextData> pData = p->currentScaleContextData(pDim);
    return checkedCast<Ctx>(pData.get());
}

// Which context a per-scale getter answers from: only one of the scale's own,
// or any (the default one too).
enum class ScaleRead
{
    // With the default context current, the dimension's own field answers, just as it does without
    // any context.
    OwnScale,
    // With the default context current, the context answers, and the dimension's field is used
    // only when there is no context at all.
    AnyScale,
};

// Chooses between the dimension's field and the current context's point. If the field holds A and
// the default context holds B, OwnScale returns A and AnyScale returns B; if the context belongs
// to a scale of its own, both return B. The result is a copy, so it stays valid after the context
// pointer is released.
template <class Ctx, class Get>
WzGePoint3d scalePoint(const WzDbDimension* pDim, const WzGePoint3d& field, ScaleRead when, Get get)
{
    const WzSmartPtr<Ctx> pData = kindContext<Ctx>(pDim);
    if (pData && (when == ScaleRead::AnyScale || !pData->isDefault())) return get(*pData);
    return field;
}

// The record's point changes unless a scale of its own is current; the
// current context's point changes too.
template <class Ctx, class Impl, class Field, class Set>
void setScalePoint(WzDbDimension* pDim, Field field, Set set)
{
    // Write access and the context lookup both come before the first change, so a refused open or
    // a context of another class throws with both points still as they were.
    Impl* p = accessWrite<Impl>(pDim);
    const WzSmartPtr<Ctx> pData = kindContext<Ctx>(pDim);
    // Under the default context the field and the context are both written, which keeps OwnScale
    // and AnyScale getters in agreement. Under a scale of its own the field is left alone, because
    // it still serves the other cases in which scalePoint falls back to it.
    if (!pData || pData->isDefault()) field(*p);
    if (pData) set(*pData);
}

// Looks in three places in turn. DIMJAG 2 gives 2 whatever the style says; DIMJAG 0 with a style
// factor of 3 gives 3; DIMJAG 0 with a null style id gives 1.5.
double jogHeightOf(const WzDbDimension* pDim)
{
    const double own = pDim->getDimjag();
    // A magnitude up to 1e-10 counts as not set. The absolute value is used for the test only, so
    // a negative DIMJAG is returned with its sign.
    if (std::fabs(own) > 1e-10) return own;
    WzDbObjectPtr pObject;
    const WzDbObjectId styleId = pDim->dimensionStyle();
    // A style that cannot be opened is not an error here: a null id, a failed open and an empty
    // result all end in the fallback height.
    if (styleId.isNull() || styleId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return 1.5;
    // The id may open an object of some other class; tryCast then yields null and the fallback
    // applies again.
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = tryCast<WzDbDimStyleTableRecord>(pObject.get());
    return pStyle ? pStyle->jogHeightFactor() : 1.5;
}

using AlignedCtx = WzDbAlignedDimensionObjectContextData;
using AngularCtx = WzDbAngularDimensionObjectContextData;
using RadialCtx = WzDbRadialDimensionObjectContextData;
using DiametricCtx = WzDbDiametricDimensionObjectContextData;
using OrdinateCtx = WzDbOrdinateDimensionObjectContextData;
using LargeRadialCtx = WzDbRadialDimensionLargeObjectContextData;
} // namespace

// --- elevation ---------------------------------------------------------------

void WzDbDimensionImpl::movePointToElevation(WzGePoint3d& point, double elevation, const WzGeMatrix3d& worldToObject,
                                             const WzGeMatrix3d& objectToWorld)
{
    // Works on a copy because transformBy changes the point it is called on. In the plane's
    // coordinates x and y are kept and z is replaced, not shifted: with identity matrices and
    // elevation 2, (3, 4, 7) becomes (3, 4, 2).
    WzGePoint3d inPlane = point;
    inPlane.transformBy(worldToObject);
    inPlane.z = elevation;
    point = inPlane.transformBy(objectToWorld);
}

// The common part for every kind: the definition point moves and the elevation is stored. The two
// matrices must be inverses of each other, otherwise the point would also drift within its plane.
void WzDbDimensionImpl::setElevation(double elevation, const WzGeMatrix3d& worldToObject,
                                     const WzGeMatrix3d& objectToWorld)
{
    movePointToElevation(m_definitionPoint, elevation, worldToObject, objectToWorld);
    m_elevation = elevation;
}

// The base call has already moved the dimension line point, which is stored as the definition
// point; only the two extension line origins remain.
void WzDbAlignedDimensionImpl::setElevation(double elevation, const WzGeMatrix3d& worldToObject,
                                            const WzGeMatrix3d& objectToWorld)
{
    WzDbDimensionImpl::setElevation(elevation, worldToObject, objectToWorld);
    movePointToElevation(m_extLine1Origin, elevation, worldToObject, objectToWorld);
    movePointToElevation(m_extLine2Origin, elevation, worldToObject, objectToWorld);
}

// The ordinate's origin is the definition point and moves in the base call, so the feature point
// and the leader end are what is left to move.
void WzDbOrdinateDimensionImpl::setElevation(double elevation, const WzGeMatrix3d& worldToObject,
                                             const WzGeMatrix3d& objectToWorld)
{
    WzDbDimensionImpl::setElevation(elevation, worldToObject, objectToWorld);
    movePointToElevation(m_featurePoint, elevation, worldToObject, objectToWorld);
    movePointToElevation(m_leaderEndPoint, elevation, worldToObject, objectToWorld);
}

// The arc point of this kind is the definition point, handled by the base call. The vertex has to
// move with the leg points, or the angle would no longer lie in one plane.
void WzDb3PointAngularDimensionImpl::setElevation(double elevation, const WzGeMatrix3d& worldToObject,
                                                  const WzGeMatrix3d& objectToWorld)
{
    WzDbDimensionImpl::setElevation(elevation, worldToObject, objectToWorld);
    movePointToElevation(m_extLine1Origin, elevation, worldToObject, objectToWorld);
    movePointToElevation(m_extLine2Origin, elevation, worldToObject, objectToWorld);
    movePointToElevation(m_angleVertex, elevation, worldToObject, objectToWorld);
}

// The centre is the definition point and moves in the base call; the chord point follows so that
// the radius stays parallel to the plane.
void WzDbRadialDimensionImpl::setElevation(double elevation, const WzGeMatrix3d& worldToObject,
                                           const WzGeMatrix3d& objectToWorld)
{
    WzDbDimensionImpl::setElevation(elevation, worldToObject, objectToWorld);
    movePointToElevation(m_chordPoint, elevation, worldToObject, objectToWorld);
}

void WzDbDimension::setElevation(double elevation)
{
    // Checked before write access is requested, so a NaN or infinite elevation leaves the object
    // untouched. Once in z, such a value could spread to the other coordinates in the transform
    // back to world.
    if (!std::isfinite(elevation)) throw WzError(eInvalidInput);
    WzDbDimensionImpl* p = accessWrite<WzDbDimensionImpl>(this);
    // Both matrices are built from the same normal, which makes them the inverse pair
    // movePointToElevation relies on.
    p->setElevation(elevation, WzGeMatrix3d::worldToPlane(p->m_normal), WzGeMatrix3d::planeToWorld(p->m_normal));
}

// --- rotated and aligned -----------------------------------------------------

void WzDbRotatedDimension::setRotation(double angle)
{
    // The angle is stored as given, without a range check or reduction to one turn.
    accessWrite<WzDbRotatedDimensionImpl>(this)->m_rotation = angle;
}
// Extension line origins are not kept per annotation scale, so they go straight to the dimension
// and apply whichever scale is current.
void WzDbRotatedDimension::setExtLine1Origin(const WzGePoint3d& p)
{
    accessWrite<WzDbRotatedDimensionImpl>(this)->m_extLine1Origin = p;
}
void WzDbRotatedDimension::setExtLine2Origin(const WzGePoint3d& p)
{
    accessWrite<WzDbRotatedDimensionImpl>(this)->m_extLine2Origin = p;
}
// The dimension line point has no field of its own: it is the definition point. Rotated and
// aligned dimensions use the same context class for it.
WzGePoint3d WzDbRotatedDimension::dimLinePoint() const
{
    return scalePoint<AlignedCtx>(this, accessRead<WzDbRotatedDimensionImpl>(this)->m_definitionPoint,
                                  ScaleRead::OwnScale, [](const AlignedCtx& c) { return c.dimLinePoint(); });
}
void WzDbRotatedDimension::setDimLinePoint(const WzGePoint3d& p)
{
    // The first lambda writes the dimension, the second the context, and setScalePoint decides
    // which of them run. Both finish before it returns, so capturing the point by reference is
    // sound.
    setScalePoint<AlignedCtx, WzDbRotatedDimensionImpl>(
        this, [&](WzDbRotatedDimensionImpl& d) { d.m_definitionPoint = p; },
        [&](AlignedCtx& c) { c.setDimLinePoint(p); });
}
double WzDbRotatedDimension::jogSymbolHeight() const { return jogHeightOf(this); }

void WzDbAlignedDimension::setExtLine1Origin(const WzGePoint3d& p)
{
    accessWrite<WzDbAlignedDimensionImpl>(this)->m_extLine1Origin = p;
}
void WzDbAlignedDimension::setExtLine2Origin(const WzGePoint3d& p)
{
    accessWrite<WzDbAlignedDimensionImpl>(this)->m_extLine2Origin = p;
}
// Under the default context this reads the definition point, which setDimLinePoint keeps equal to
// the context's point.
WzGePoint3d WzDbAlignedDimension::dimLinePoint() const
{
    return scalePoint<AlignedCtx>(this, accessRead<WzDbAlignedDimensionImpl>(this)->m_definitionPoint,
                                  ScaleRead::OwnScale, [](const AlignedCtx& c) { return c.dimLinePoint(); });
}
void WzDbAlignedDimension::setDimLinePoint(const WzGePoint3d& p)
{
    setScalePoint<AlignedCtx, WzDbAlignedDimensionImpl>(
        this, [&](WzDbAlignedDimensionImpl& d) { d.m_definitionPoint = p; },
        [&](AlignedCtx& c) { c.setDimLinePoint(p); });
}
double WzDbAlignedDimension::jogSymbolHeight() const { return jogHeightOf(this); }

// --- angular -----------------------------------------------------------------

void WzDb3PointAngularDimension::setExtLine1Origin(const WzGePoint3d& p)
{
    accessWrite<WzDb3PointAngularDimensionImpl>(this)->m_extLine1Origin = p;
}
void WzDb3PointAngularDimension::setExtLine2Origin(const WzGePoint3d& p)
{
    accessWrite<WzDb3PointAngularDimensionImpl>(this)->m_extLine2Origin = p;
}
void WzDb3PointAngularDimension::setAngleVertex(const WzGePoint3d& p)
{
    accessWrite<WzDb3PointAngularDimensionImpl>(this)->m_angleVertex = p;
}
// For three points the definition point is the arc point. The two-line kind differs: there the
// definition point ends the second line and the arc point has a separate field.
WzGePoint3d WzDb3PointAngularDimension::arcPoint() const
{
    return scalePoint<AngularCtx>(this, accessRead<WzDb3PointAngularDimensionImpl>(this)->m_definitionPoint,
                                  ScaleRead::OwnScale, [](const AngularCtx& c) { return c.arcPoint(); });
}
void WzDb3PointAngularDimension::setArcPoint(const WzGePoint3d& p)
{
    setScalePoint<AngularCtx, WzDb3PointAngularDimensionImpl>(
        this, [&](WzDb3PointAngularDimensionImpl& d) { d.m_definitionPoint = p; },
        [&](AngularCtx& c) { c.setArcPoint(p); });
}

void WzDb2LineAngularDimension::setLine1Start(const WzGePoint3d& p)
{
    accessWrite<WzDb2LineAngularDimensionImpl>(this)->m_extLine1Origin = p;
}
void WzDb2LineAngularDimension::setLine1End(const WzGePoint3d& p)
{
    accessWrite<WzDb2LineAngularDimensionImpl>(this)->m_extLine2Origin = p;
}
// Despite the field's name this is an end of the second line, not the point where the two lines
// meet.
void WzDb2LineAngularDimension::setLine2Start(const WzGePoint3d& p)
{
    accessWrite<WzDb2LineAngularDimensionImpl>(this)->m_angleVertex = p;
}
void WzDb2LineAngularDimension::setLine2End(const WzGePoint3d& p)
{
    accessWrite<WzDb2LineAngularDimensionImpl>(this)->m_definitionPoint = p;
}
WzGePoint3d WzDb2LineAngularDimension::arcPoint() const
{
    return scalePoint<AngularCtx>(this, accessRead<WzDb2LineAngularDimensionImpl>(this)->m_arcPoint,
                                  ScaleRead::OwnScale, [](const AngularCtx& c) { return c.arcPoint(); });
}
void WzDb2LineAngularDimension::setArcPoint(const WzGePoint3d& p)
{
    setScalePoint<AngularCtx, WzDb2LineAngularDimensionImpl>(
        this, [&](WzDb2LineAngularDimensionImpl& d) { d.m_arcPoint = p; }, [&](AngularCtx& c) { c.setArcPoint(p); });
}

// --- radial, diametric, jogged radial ----------------------------------------

void WzDbRadialDimension::setCenter(const WzGePoint3d& p)
{
    // The radial centre is the definition point and is shared by all scales; only the chord point
    // is kept per scale.
    accessWrite<WzDbRadialDimensionImpl>(this)->m_definitionPoint = p;
}
// The default context answers here as well, so a value written to m_chordPoint alone does not show
// while a context is current. setChordPoint writes both in that case.
WzGePoint3d WzDbRadialDimension::chordPoint() const
{
    return scalePoint<RadialCtx>(this, accessRead<WzDbRadialDimensionImpl>(this)->m_chordPoint, ScaleRead::AnyScale,
                                 [](const RadialCtx& c) { return c.chordPoint(); });
}
void WzDbRadialDimension::setChordPoint(const WzGePoint3d& p)
{
    setScalePoint<RadialCtx, WzDbRadialDimensionImpl>(
        this, [&](WzDbRadialDimensionImpl& d) { d.m_chordPoint = p; }, [&](RadialCtx& c) { c.setChordPoint(p); });
}
// The length is stored unchecked and is one value for all annotation scales.
void WzDbRadialDimension::setLeaderLength(double length)
{
    accessWrite<WzDbRadialDimensionImpl>(this)->m_leaderLength = length;
}

// The diametric data pair their first point with the definition point (the
// far chord point, DXF 10) and their second with the chord point (DXF 15),
// as their copies into and out of the dimension do.
WzGePoint3d WzDbDiametricDimension::chordPoint() const
{
    // The crossing has to be the same in getter and setter. Under a scale of its own,
    // setChordPoint(A) stores A as the context's farChordPoint, and this reads it back from there;
    // uncrossing one side alone would return the opposite end of the diameter.
    return scalePoint<DiametricCtx>(this, accessRead<WzDbDiametricDimensionImpl>(this)->m_chordPoint,
                                    ScaleRead::OwnScale, [](const DiametricCtx& c) { return c.farChordPoint(); });
}
void WzDbDiametricDimension::setChordPoint(const WzGePoint3d& p)
{
    setScalePoint<DiametricCtx, WzDbDiametricDimensionImpl>(
        this, [&](WzDbDiametricDimensionImpl& d) { d.m_chordPoint = p; },
        [&](DiametricCtx& c) { c.setFarChordPoint(p); });
}
WzGePoint3d WzDbDiametricDimension::farChordPoint() const
{
    return scalePoint<DiametricCtx>(this, accessRead<WzDbDiametricDimensionImpl>(this)->m_definitionPoint,
                                    ScaleRead::OwnScale, [](const DiametricCtx& c) { return c.chordPoint(); });
}
// The mirror case: the definition point pairs with the context's chordPoint, so setting one end
// never overwrites the other.
void WzDbDiametricDimension::setFarChordPoint(const WzGePoint3d& p)
{
    setScalePoint<DiametricCtx, WzDbDiametricDimensionImpl>(
        this, [&](WzDbDiametricDimensionImpl& d) { d.m_definitionPoint = p; },
        [&](DiametricCtx& c) { c.setChordPoint(p); });
}
void WzDbDiametricDimension::setLeaderLength(double length)
{
    accessWrite<WzDbDiametricDimensionImpl>(this)->m_leaderLength = length;
}

// Chord point, override centre and jog point all come from the same context object, and each
// getter lets the default context answer.
WzGePoint3d WzDbRadialDimensionLarge::chordPoint() const
{
    return scalePoint<LargeRadialCtx>(this, accessRead<WzDbRadialDimensionLargeImpl>(this)->m_chordPoint,
                                      ScaleRead::AnyScale, [](const LargeRadialCtx& c) { return c.chordPoint(); });
}
void WzDbRadialDimensionLarge::setCenter(const WzGePoint3d& p)
{
    // The true centre has its own field in this kind, unlike the plain radial one, and it is not
    // kept per scale. The definition point is not changed here.
    accessWrite<WzDbRadialDimensionLargeImpl>(this)->m_center = p;
}
void WzDbRadialDimensionLarge::setChordPoint(const WzGePoint3d& p)
{
    setScalePoint<LargeRadialCtx, WzDbRadialDimensionLargeImpl>(
        this, [&](WzDbRadialDimensionLargeImpl& d) { d.m_chordPoint = p; },
        [&](LargeRadialCtx& c) { c.setChordPoint(p); });
}
WzGePoint3d WzDbRadialDimensionLarge::centerOverride() const
{
    return scalePoint<LargeRadialCtx>(this, accessRead<WzDbRadialDimensionLargeImpl>(this)->m_centerOverride,
                                      ScaleRead::AnyScale, [](const LargeRadialCtx& c) { return c.overrideCenter(); });
}
// Changes the override centre alone; the true centre and the context's other two points keep their
// values.
void WzDbRadialDimensionLarge::setCenterOverride(const WzGePoint3d& p)
{
    setScalePoint<LargeRadialCtx, WzDbRadialDimensionLargeImpl>(
        this, [&](WzDbRadialDimensionLargeImpl& d) { d.m_centerOverride = p; },
        [&](LargeRadialCtx& c) { c.setOverrideCenter(p); });
}
WzGePoint3d WzDbRadialDimensionLarge::jogPoint() const
{
    return scalePoint<LargeRadialCtx>(this, accessRead<WzDbRadialDimensionLargeImpl>(this)->m_jogPoint,
                                      ScaleRead::AnyScale, [](const LargeRadialCtx& c) { return c.jogPoint(); });
}
// Under a scale of its own only that context's jog point changes, so m_jogPoint keeps the value
// used when no context is current.
void WzDbRadialDimensionLarge::setJogPoint(const WzGePoint3d& p)
{
    setScalePoint<LargeRadialCtx, WzDbRadialDimensionLargeImpl>(
        this, [&](WzDbRadialDimensionLargeImpl& d) { d.m_jogPoint = p; },
        [&](LargeRadialCtx& c) { c.setJogPoint(p); });
}

// --- ordinate ----------------------------------------------------------------

WzGePoint3d WzDbOrdinateDimension::origin() const
{
    // The origin is the definition point on the dimension and the defining point in the context;
    // the setter below uses the same pair.
    return scalePoint<OrdinateCtx>(this, accessRead<WzDbOrdinateDimensionImpl>(this)->m_definitionPoint,
                                   ScaleRead::AnyScale, [](const OrdinateCtx& c) { return c.definingPoint(); });
}
void WzDbOrdinateDimension::setOrigin(const WzGePoint3d& p)
{
    setScalePoint<OrdinateCtx, WzDbOrdinateDimensionImpl>(
        this, [&](WzDbOrdinateDimensionImpl& d) { d.m_definitionPoint = p; },
        [&](OrdinateCtx& c) { c.setDefiningPoint(p); });
}
// The measured feature is the same at every scale, so unlike the origin and the leader end it is
// written to the dimension only.
void WzDbOrdinateDimension::setFeaturePoint(const WzGePoint3d& p)
{
    accessWrite<WzDbOrdinateDimensionImpl>(this)->m_featurePoint = p;
}
WzGePoint3d WzDbOrdinateDimension::leaderEndPoint() const
{
    return scalePoint<OrdinateCtx>(this, accessRead<WzDbOrdinateDimensionImpl>(this)->m_leaderEndPoint,
                                   ScaleRead::AnyScale, [](const OrdinateCtx& c) { return c.leaderEndPoint(); });
}
// Follows the same rule as the origin, but independently: moving the leader end leaves the origin
// as it is in both places.
void WzDbOrdinateDimension::setLeaderEndPoint(const WzGePoint3d& p)
{
    setScalePoint<OrdinateCtx, WzDbOrdinateDimensionImpl>(
        this, [&](WzDbOrdinateDimensionImpl& d) { d.m_leaderEndPoint = p; },
        [&](OrdinateCtx& c) { c.setLeaderEndPoint(p); });
}
// One flag holds the axis, so this call and useYAxis undo each other and the last one wins.
void WzDbOrdinateDimension::useXAxis() { accessWrite<WzDbOrdinateDimensionImpl>(this)->m_xTypeOrdinate = true; }
void WzDbOrdinateDimension::useYAxis() { accessWrite<WzDbOrdinateDimensionImpl>(this)->m_xTypeOrdinate = false; }

// --- arc length --------------------------------------------------------------

WzGePoint3d WzDbArcDimension::arcPoint() const
{
    // Falls back to m_arcPoint; setArcPoint gives the definition point the same value, so the two
    // fields agree after it writes them.
    return scalePoint<AngularCtx>(this, accessRead<WzDbArcDimensionImpl>(this)->m_arcPoint, ScaleRead::OwnScale,
                                  [](const AngularCtx& c) { return c.arcPoint(); });
}
void WzDbArcDimension::setArcPoint(const WzGePoint3d& p)
{
    // The arc point and the definition point are one point in the files.
    setScalePoint<AngularCtx, WzDbArcDimensionImpl>(
        this,
        [&](WzDbArcDimensionImpl& d) {
            // Both fields are set in the one lambda, so they change together or, under a scale of
            // its own, not at all. Setting only one would let the pair drift apart.
            d.m_arcPoint = p;
            d.m_definitionPoint = p;
        },
        [&](AngularCtx& c) { c.setArcPoint(p); });
}
std::int16_t WzDbArcDimension::arcSymbolType() const { return getDimarcsym(); }
