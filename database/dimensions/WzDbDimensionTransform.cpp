// Transforming dimensions: the shared part (normal, definition point, text
// point, horizontal direction, and for a dimension outside a database the
// block placement), then each kind's own points; a transformed copy also
// turns the horizontal direction.

#include <cmath>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionXData.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/leaders/WzDbBreakData.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// A direction in the plane turned by a matrix of object coordinates.
double turnedAngle(const WzGeMatrix3d& t, double angle)
{
    // The angle becomes a unit vector, is transformed and is read back with atan2, so a uniform
    // scale does not affect it. The result lies between -pi and pi: an angle of 3 * pi / 2 comes
    // back as -pi / 2 even from an identity matrix.
    WzGeVector3d d(std::cos(angle), std::sin(angle), 0.0);
    d.transformBy(t);
    return std::atan2(d.y, d.x);
}

// Old object coordinates to new ones.
WzGeMatrix3d objectToObject(const WzGeMatrix3d& m, const WzGeVector3d& oldNormal, const WzGeVector3d& newNormal)
{
    // Read from right to left: old plane to world, then the world transform, then world to new
    // plane. The old normal has to be saved before m_normal is overwritten.
    return WzGeMatrix3d::worldToPlane(newNormal) * m * WzGeMatrix3d::planeToWorld(oldNormal);
}

// The length of a column's first three elements is the scale along that axis; a matrix that scales
// by 2 gives 2 for each column.
double columnLength(const WzGeMatrix3d& m, int column)
{
    return std::sqrt(m(0, column) * m(0, column) + m(1, column) * m(1, column) + m(2, column) * m(2, column));
}
} // namespace

// World points take m, while values stored in the dimension's plane (text point, elevation,
// angles) take the plane matrix t. The kinds call this first and then move their own points; one
// that needs the old normal or definition point must read it before the call.
WzResult WzDbDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    const WzGeVector3d oldNormal = m_normal;
    WzGeVector3d n = m_normal;
    n.transformBy(m);
    // A scaling matrix changes the vector's length, and the plane matrices need a unit normal.
    m_normal = n.normalize();
    const WzGeMatrix3d t = objectToObject(m, oldNormal, m_normal);
    m_definitionPoint.transformBy(m);
    // The text point is kept as a plane position plus elevation. It is joined to a 3D point for
    // the transform and split again, so the elevation follows moves and scaling too.
    WzGePoint3d text(m_textPosition.x, m_textPosition.y, m_elevation);
    text.transformBy(t);
    m_textPosition = WzGePoint2d(text.x, text.y);
    m_elevation = text.z;
    if (rotateHorizontal) m_horizontalRotation = turnedAngle(t, m_horizontalRotation);
    if (m_id.isNull())
    {
        WzGePoint3d at(m_blockPosition.x, m_blockPosition.y, 0.0);
        at.transformBy(t);
        m_blockPosition = WzGePoint2d(at.x, at.y);
        // A rotation that is not finite or is beyond 1e10 counts as 0, so that the sine and cosine
        // below work on a usable angle.
        const double turn = std::isfinite(m_blockRotation) && std::fabs(m_blockRotation) <= 1e10 ? m_blockRotation : 0.0;
        m_blockRotation = turnedAngle(t, turn);
        // A matrix that scales by 2 doubles the block's scale factors; a signed factor keeps its
        // sign, as the column length is never negative.
        for (int i = 0; i < 3; ++i) m_blockScale[i] *= columnLength(m, i);
    }
    // Each annotation scale has context data of its own for the dimension, which has to move by
    // the same world matrix or the other scales would show the old place. Entries without data are
    // skipped.
    if (WzDbContextDataList* pList =
            contextDataSet() ? contextDataSet()->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr)
        for (std::size_t i = 0; i < pList->size(); ++i)
            if (WzDbObjectContextData* pData = pList->entry(i).m_pData.get())
                checkedCast<WzDbDimensionObjectContextData>(pData)->transformBy(m);
    return eOk;
}

WzResult WzDbAlignedDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    if (const WzResult r = WzDbDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    m_extLine1Origin.transformBy(m);
    m_extLine2Origin.transformBy(m);
    return eOk;
}

WzResult WzDbRotatedDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    // Taken before the base call, which replaces m_normal; the plane matrix below needs both
    // normals.
    const WzGeVector3d oldNormal = m_normal;
    if (const WzResult r = WzDbAlignedDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    const WzGeMatrix3d t = objectToObject(m, oldNormal, m_normal);
    const double pi = 3.14159265358979323846;
    // A stored oblique angle of 0 means perpendicular extension lines. It is made an explicit pi /
    // 2 so that the direction of those lines can be transformed like any other.
    const double oblique = std::fabs(m_obliqueAngle) <= 1e-10 ? pi / 2 : m_obliqueAngle;
    const double rotation = turnedAngle(t, m_rotation);
    const double across = turnedAngle(t, oblique + m_rotation);
    m_rotation = rotation;
    // The difference of two transformed directions also holds for a mirror. With rotation 0 and
    // oblique 0, mirroring x gives rotation pi and across pi / 2, so the difference is -pi / 2,
    // which the test below turns back into 0.
    m_obliqueAngle = across - rotation;
    // For a transformed copy the base has already turned the horizontal direction. Where it
    // coincides with the new rotation it is reset: with both at 0, a turn by 30 degrees gives 30
    // and 30, and the horizontal direction returns to 0.
    if (rotateHorizontal && std::fabs(m_rotation - m_horizontalRotation) <= 1e-10) m_horizontalRotation = 0.0;
    // Perpendicular goes back to its stored form, 0. The second test catches the wrap of atan2: a
    // turn by 135 degrees gives rotation 135 and across -135, a difference of -270, which is 90
    // after adding a full turn.
    if (std::fabs(std::fabs(m_obliqueAngle) - pi / 2) <= 1e-10 || std::fabs(m_obliqueAngle + 2 * pi - pi / 2) <= 1e-10)
        m_obliqueAngle = 0.0;
    return eOk;
}

WzResult WzDb3PointAngularDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    if (const WzResult r = WzDbDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    m_extLine1Origin.transformBy(m);
    m_extLine2Origin.transformBy(m);
    m_angleVertex.transformBy(m);
    return eOk;
}

// Builds on the three-point kind, which moves the shared part, both extension line origins and the
// vertex; just the arc point is left to do here.
WzResult WzDb2LineAngularDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    if (const WzResult r = WzDb3PointAngularDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    m_arcPoint.transformBy(m);
    return eOk;
}

// The leader length is a plain number, so it is turned into an end point, transformed and measured
// again. That way it picks up the scale of the matrix.
WzResult WzDbRadialDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    // Direction from the chord point to the definition point, taken before the base call moves the
    // definition point.
    WzGeVector3d d = m_definitionPoint - m_chordPoint;
    // When the two points coincide there is no direction, and one is made from the horizontal
    // rotation so that the length can still be carried through.
    if (d.isZeroLength()) d = WzGeVector3d(std::cos(-m_horizontalRotation), std::sin(-m_horizontalRotation), 0.0);
    else d.normalize();
    const WzGePoint3d oldChord = m_chordPoint;
    if (const WzResult r = WzDbDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    WzGePoint3d leaderEnd = oldChord + d * m_leaderLength;
    m_chordPoint.transformBy(m);
    leaderEnd.transformBy(m);
    const double length = leaderEnd.distanceTo(m_chordPoint);
    // A distance has no sign, so the old one is put back: a length of -3 under a scale of 2
    // becomes -6.
    m_leaderLength = m_leaderLength < 0.0 ? -length : length;
    return eOk;
}

WzResult WzDbOrdinateDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    if (const WzResult r = WzDbDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    m_featurePoint.transformBy(m);
    m_leaderEndPoint.transformBy(m);
    return eOk;
}

WzResult WzDbArcDimensionImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    if (const WzResult r = WzDbDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    // The list holds the members' addresses, so the loop moves the fields themselves and not
    // copies. A new world point of this kind has to be added here.
    for (WzGePoint3d* p : {&m_arcPoint, &m_extLine1Origin, &m_extLine2Origin, &m_arcCenter, &m_leaderPoint1,
                           &m_leaderPoint2})
        p->transformBy(m);
    return eOk;
}

WzResult WzDbRadialDimensionLargeImpl::transformBy(const WzGeMatrix3d& m, bool rotateHorizontal)
{
    if (const WzResult r = WzDbDimensionImpl::transformBy(m, rotateHorizontal); r != eOk) return r;
    for (WzGePoint3d* p : {&m_center, &m_chordPoint, &m_centerOverride, &m_jogPoint}) p->transformBy(m);
    return eOk;
}

// Transforms the dimension in place, then the data kept beside it: jog position, other extended
// data and static breaks. The horizontal direction is not turned here, unlike in
// subGetTransformedCopy.
WzResult WzDbDimension::subTransformBy(const WzGeMatrix3d& xform)
{
    // Refused before write access is asked for, so a rejected matrix leaves the dimension
    // untouched.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    requireWriteOpen();
    auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(this));
    if (const WzResult r = pImpl->transformBy(xform, false); r != eOk) return r;
    // The jog position is a plain point of its entry: the generic step
    // below moves only world-space items.
    const WzString jogApp(u"ACAD_DSTYLE_DIMJAG_POSITION");
    if (const WzResBufPtr pJog = xData(jogApp))
        if (const WzResBufPtr pAt = findExtendedValue(pJog.get(), 389); pAt && pAt->typeCode() == 1010)
        {
            WzGePoint3d at = pAt->point3dValue<WzGePoint3d>();
            at.transformBy(xform);
            pAt->setPoint3dValue(at);
            // The point was changed in the chain, so the chain has to be stored again for the new
            // position to take effect.
            setXData(pJog.get());
        }
    transformXData(this, xform);
    // The static breaks lie on the dimension's lines and go with them.
    if (const WzDbBreakDataPtr pBreaks = breakDataOf(this))
        if (pBreaks->upgradeOpen() == eOk) pBreaks->transformStaticBreaks(xform);
    return eOk;
}

// Clones the dimension and transforms the clone, turning its horizontal direction as well; the
// source is only read. pCopy is assigned on success alone, so a failure leaves the caller's
// pointer as it was.
WzResult WzDbDimension::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    requireReadOpen();
    const WzRxObjectPtr pClone = cloneObject();
    if (!pClone) return eNotApplicable;
    WzSmartPtr<WzDbDimension> pDim = checkedCast<WzDbDimension>(pClone.get());
    auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim.get()));
    if (const WzResult r = pImpl->transformBy(xform, true); r != eOk) return r;
    transformXData(pDim.get(), xform);
    pCopy = WzSmartPtr<WzDbEntity>(pDim.get());
    return eOk;
}
