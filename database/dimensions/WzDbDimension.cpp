// The dimension's shared data: accessors, the block transform and the plane.

#include "database/dimensions/WzDbDimension.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDimension, WzDbEntity, AcDbDimension)

WzDbDimension::WzDbDimension(WzDbDimensionImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

namespace
{
const WzDbDimensionImpl* dimRead(const WzDbDimension* p)
{
    return static_cast<const WzDbDimensionImpl*>(WzDbObject::requireReadOpen(p));
}

WzDbDimensionImpl* dimWrite(WzDbDimension* p)
{
    WzDbObject::requireWriteOpen(p);
    return static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

void WzDbDimensionImpl::copyDimensionFields(const WzDbDimensionImpl& from)
{
    m_dimStyleId = from.m_dimStyleId;
    m_dimBlockId = from.m_dimBlockId;
    m_definitionPoint = from.m_definitionPoint;
    m_blockPosition = from.m_blockPosition;
    m_dimensionText = from.m_dimensionText;
    m_horizontalRotation = from.m_horizontalRotation;
    m_textRotation = from.m_textRotation;
    m_normal = from.m_normal;
    for (int i = 0; i < 3; ++i) m_blockScale[i] = from.m_blockScale[i];
    m_blockRotation = from.m_blockRotation;
    m_measurement = from.m_measurement;
    m_textLineSpacingStyle = from.m_textLineSpacingStyle;
    m_textLineSpacingFactor = from.m_textLineSpacingFactor;
    m_textAttachment = from.m_textAttachment;
    m_obliqueAngle = from.m_obliqueAngle;
    m_userDefinedTextPosition = from.m_userDefinedTextPosition;
    m_singleUseBlock = from.m_singleUseBlock;
    m_dwgFlag64 = from.m_dwgFlag64;
    m_xTypeOrdinate = from.m_xTypeOrdinate;
    m_flipArrow1 = from.m_flipArrow1;
    m_flipArrow2 = from.m_flipArrow2;
    m_storedTextWidth = from.m_storedTextWidth;
    m_storedTextHeight = from.m_storedTextHeight;
    m_textPosition = from.m_textPosition;
    m_elevation = from.m_elevation;
    m_classVersion = from.m_classVersion;
}

WzGePoint3d WzDbDimensionImpl::blockPositionInWorld() const
{
    return wzcurves::ecsToWorld(m_normal, WzGePoint3d(m_blockPosition.x, m_blockPosition.y, m_elevation));
}

void WzDbDimensionImpl::setBlockPositionFromWorld(const WzGePoint3d& world)
{
    const WzGePoint3d inPlane = wzcurves::worldToEcs(m_normal, world);
    m_blockPosition = WzGePoint2d(inPlane.x, inPlane.y);
}

WzDbObjectId WzDbDimension::dimBlockId() const { return dimRead(this)->m_dimBlockId; }

void WzDbDimension::setDimBlockId(const WzDbObjectId& blockId, bool singleUse)
{
    WzDbDimensionImpl* p = dimWrite(this);
    p->m_dimBlockId = blockId;
    p->m_singleUseBlock = singleUse;
}

bool WzDbDimension::isSingleUseBlock() const { return dimRead(this)->m_singleUseBlock; }
WzDbObjectId WzDbDimension::dimensionStyle() const { return dimRead(this)->m_dimStyleId; }
void WzDbDimension::setDimensionStyle(const WzDbObjectId& styleId) { dimWrite(this)->m_dimStyleId = styleId; }
WzGeVector3d WzDbDimension::normal() const { return dimRead(this)->m_normal; }
double WzDbDimension::elevation() const { return dimRead(this)->m_elevation; }
WzString WzDbDimension::dimensionText() const { return dimRead(this)->m_dimensionText; }

WzGePoint3d WzDbDimension::textPosition() const
{
    const WzDbDimensionImpl* p = dimRead(this);
    return wzcurves::ecsToWorld(p->m_normal, WzGePoint3d(p->m_textPosition.x, p->m_textPosition.y, p->m_elevation));
}

double WzDbDimension::textRotation() const { return dimRead(this)->m_textRotation; }
double WzDbDimension::horizontalRotation() const { return dimRead(this)->m_horizontalRotation; }
double WzDbDimension::measurement() const { return dimRead(this)->m_measurement; }
int WzDbDimension::textAttachment() const { return dimRead(this)->m_textAttachment; }
int WzDbDimension::textLineSpacingStyle() const { return dimRead(this)->m_textLineSpacingStyle; }
double WzDbDimension::textLineSpacingFactor() const { return dimRead(this)->m_textLineSpacingFactor; }
bool WzDbDimension::isUsingDefaultTextPosition() const { return !dimRead(this)->m_userDefinedTextPosition; }

void WzDbDimension::setBlockPosition(const WzGePoint3d& world) { dimWrite(this)->setBlockPositionFromWorld(world); }

void WzDbDimension::resetBlockTransform()
{
    WzDbDimensionImpl* p = dimWrite(this);
    p->m_blockPosition = WzGePoint2d();
    p->m_blockScale[0] = p->m_blockScale[1] = p->m_blockScale[2] = 1.0;
    p->m_blockRotation = 0.0;
}

WzGeMatrix3d WzDbDimension::blockTransform() const
{
    const WzDbDimensionImpl* p = dimRead(this);
    const double turn = std::isfinite(p->m_blockRotation) && std::fabs(p->m_blockRotation) <= 1e10 ? p->m_blockRotation : 0.0;
    WzGeMatrix3d scaling;
    scaling.setToScaling(WzGeScale3d(p->m_blockScale[0], p->m_blockScale[1], p->m_blockScale[2]));
    return WzGeMatrix3d::planeToWorld(p->m_normal) *
           WzGeMatrix3d::translation(WzGeVector3d(p->m_blockPosition.x, p->m_blockPosition.y, p->m_elevation)) *
           scaling * WzGeMatrix3d::rotation(turn, WzGeVector3d::kZAxis);
}

WzResult WzDbDimension::subGetCompoundObjectTransform(WzGeMatrix3d& xform) const
{
    xform = blockTransform();
    return eOk;
}

void WzDbDimension::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(dimRead(this)->m_normal); }

WzResult WzDbDimension::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbDimensionImpl* p = dimRead(this);
    planarity = 1;
    plane.set(p->m_definitionPoint, p->m_normal);
    return eOk;
}

void WzDbDimension::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    auditDimVarOverrides(pAuditInfo, this);
    auto* p = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(this));
    struct Angle
    {
        double* field;
        std::uint32_t text;
    };
    const Angle angles[] = {{&p->m_blockRotation, eDimensionBlockRotation},
                            {&p->m_obliqueAngle, eDimensionObliqueAngle},
                            {&p->m_textRotation, eDimensionTextRotation}};
    std::int32_t found = 0;
    for (const Angle& a : angles)
    {
        // Not a number counts as beyond the bound.
        if (std::fabs(*a.field) <= 1e10) continue;
        ++found;
        pAuditInfo->reportError(this, formatMessageArgs(a.text, *a.field), WzString(messageText(eInvalid)),
                                WzString(messageText(eSetToZero)));
    }
    if (found == 0) return;
    pAuditInfo->errorsFound(found);
    if (!pAuditInfo->fixErrors()) return;
    if (!isWriteEnabled() && upgradeOpen() != eOk) return;
    requireWriteOpen();
    for (const Angle& a : angles)
        if (!(std::fabs(*a.field) <= 1e10)) *a.field = 0.0;
    pAuditInfo->errorsFixed(found);
}
