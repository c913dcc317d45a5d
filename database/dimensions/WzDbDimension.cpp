// The dimension's shared data: accessors, the block transform and the plane.

#include "database/dimensions/WzDbDimension.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/dimensions/WzDbDimensionBlock.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDimension, WzDbEntity, AcDbDimension)

WzDbDimension::WzDbDimension(WzDbDimensionImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

namespace
{
// The open check throws or passes before any field is read. The cast relies on the constructor,
// which takes only a dimension implementation.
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

WzGePoint3d WzDbDimensionImpl::blockPositionInWorld() const
{
    // The stored position is two-dimensional in the dimension's own plane; the elevation supplies
    // the third coordinate before the change to world axes.
    return wzcurves::ecsToWorld(m_normal, WzGePoint3d(m_blockPosition.x, m_blockPosition.y, m_elevation));
}

void WzDbDimensionImpl::setBlockPositionFromWorld(const WzGePoint3d& world)
{
    // The height above the plane is dropped and the elevation stays. With the normal along Z and
    // elevation 5, setting (1, 2, 9) stores (1, 2) and reads back as (1, 2, 5).
    const WzGePoint3d inPlane = wzcurves::worldToEcs(m_normal, world);
    m_blockPosition = WzGePoint2d(inPlane.x, inPlane.y);
}

bool WzDbDimension::isSingleUseBlock() const { return dimRead(this)->m_singleUseBlock; }
WzDbObjectId WzDbDimension::dimensionStyle() const { return dimRead(this)->m_dimStyleId; }
namespace
{
// The style record of an id, open for write; null for the null id or one
// that does not open (another class throws).
WzSmartPtr<WzDbDimStyleTableRecord> styleForReactors(const WzDbObjectId& styleId)
{
    WzDbObjectPtr pObject;
    if (styleId.isNull() || styleId.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject)
        return WzSmartPtr<WzDbDimStyleTableRecord>();
    return checkedCast<WzDbDimStyleTableRecord>(pObject.get());
}

// The lenient counterpart of styleForReactors: it opens for read, and its callers treat a null
// result as a style without a linetype.
WzSmartPtr<WzDbDimStyleTableRecord> styleForRead(const WzDbObjectId& styleId)
{
    WzDbObjectPtr pObject;
    if (styleId.isNull() || styleId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject)
        return WzSmartPtr<WzDbDimStyleTableRecord>();
    return tryCast<WzDbDimStyleTableRecord>(pObject.get());
}
} // namespace

// Moves the dimension to another style and keeps the reactors in step, so that the style in use
// knows this dimension and the old one forgets it. Setting the same id again does nothing.
void WzDbDimension::setDimensionStyle(const WzDbObjectId& styleId)
{
    const WzDbObjectId old = dimRead(this)->m_dimStyleId;
    if (styleId == old) return;
    // A new dimension, or one outside a database, is not yet registered with its style. subClose
    // adds the reactor when a new dimension is closed.
    if (!isNewlyCreated() && database())
    {
        // The new style is opened before the old one is touched: if the id names an object of
        // another class, the throw leaves the old reactor and the stored id in place.
        const WzSmartPtr<WzDbDimStyleTableRecord> pNew = styleForReactors(styleId);
        if (const WzSmartPtr<WzDbDimStyleTableRecord> pOld = styleForReactors(old))
            pOld->removePersistentReactor(objectId());
        if (pNew) pNew->addPersistentReactor(objectId());
    }
    dimWrite(this)->m_dimStyleId = styleId;
}

// The dimension's own linetype wins, then the style's, and null means neither gives one. The style
// is already open for read here, which is why the unchecked peek method is enough. The two
// extension line methods below follow the same order.
WzDbObjectId WzDbDimension::dimLineLinetype() const
{
    if (const WzDbObjectId id = getDimltype(); !id.isNull()) return id;
    const WzSmartPtr<WzDbDimStyleTableRecord> p = styleForRead(dimensionStyle());
    return p ? p->peekDimltype() : WzDbObjectId();
}

WzDbObjectId WzDbDimension::extLine1Linetype() const
{
    if (const WzDbObjectId id = getDimltex1(); !id.isNull()) return id;
    const WzSmartPtr<WzDbDimStyleTableRecord> p = styleForRead(dimensionStyle());
    return p ? p->peekDimltex1() : WzDbObjectId();
}

WzDbObjectId WzDbDimension::extLine2Linetype() const
{
    if (const WzDbObjectId id = getDimltex2(); !id.isNull()) return id;
    const WzSmartPtr<WzDbDimStyleTableRecord> p = styleForRead(dimensionStyle());
    return p ? p->peekDimltex2() : WzDbObjectId();
}

// Brings everything that depends on the dimension up to date at the end of a write: the zero scale
// is replaced first, then the block is rebuilt, then the style's reactor is settled. An erased
// dimension only gives up its reactor. Closes during file reading, undo or cloning skip all this,
// and the base class close runs in every case where no foreign exception escapes.
void WzDbDimension::subClose()
{
    WzDbDatabase* pDb = database();
    if (isWriteEnabled() && pDb && !pDb->isReadingFile() && !isUndoing() && !isCloneInProgress())
    {
        // A failure here must not keep the dimension from closing: what it
        // would have changed stays as it was.
        try
        {
            const WzDbObjectId styleId = dimRead(this)->m_dimStyleId;
            if (isErased())
            {
                // Only the close that follows the erasing itself removes the reactor; a later
                // close of an erased dimension leaves the style unopened.
                if (eraseStatusChanged())
                    if (const WzSmartPtr<WzDbDimStyleTableRecord> p = styleForReactors(styleId))
                        p->removePersistentReactor(objectId());
            }
            else
            {
                // A scale of zero is replaced by an override of 1.0 on this dimension, before the
                // block update below, so the style itself is not changed.
                if ((isNewlyCreated() || isModified()) && std::fabs(getDimscale()) <= 1e-10)
                {
                    auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(this));
                    // Writing the override may raise the graphics flag. Its earlier state is kept
                    // and put back, so this repair alone does not count as a graphics change,
                    // while a real one made before stays marked.
                    const bool graphics = pImpl->isSet(WzDbObjectImpl::kGraphicsChanged);
                    setDimscaleOverride(this, 1.0, false);
                    if (!graphics) pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
                }
                // The block follows the dimension's changes (every annotation
                // scale's block of an annotative one).
                if (!isConstraintDimension(this)) updateDimBlock(this, false);
                markDimBlock(dimBlockId());
                // The dimension is not erased here, so a changed erase status means it was brought
                // back, and the reactor removed on erasing must return. The test for an existing
                // reactor prevents a second entry.
                if (isNewlyCreated() || eraseStatusChanged())
                    if (const WzSmartPtr<WzDbDimStyleTableRecord> p = styleForReactors(styleId))
                        if (!p->hasPersistentReactor(objectId())) p->addPersistentReactor(objectId());
            }
        }
        catch (const WzError&)
        {
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(objectId().stub(), eInvalidInput);
        }
    }
    WzDbEntity::subClose();
}
WzGeVector3d WzDbDimension::normal() const { return dimRead(this)->m_normal; }
double WzDbDimension::elevation() const { return dimRead(this)->m_elevation; }
WzString WzDbDimension::dimensionText() const { return dimRead(this)->m_dimensionText; }
void WzDbDimension::setDimensionText(const WzString& text) { dimWrite(this)->m_dimensionText = text; }

double WzDbDimension::horizontalRotation() const { return dimRead(this)->m_horizontalRotation; }
int WzDbDimension::textAttachment() const { return dimRead(this)->m_textAttachment; }
int WzDbDimension::textLineSpacingStyle() const { return dimRead(this)->m_textLineSpacingStyle; }
double WzDbDimension::textLineSpacingFactor() const { return dimRead(this)->m_textLineSpacingFactor; }

void WzDbDimension::setBlockPosition(const WzGePoint3d& world) { dimWrite(this)->setBlockPositionFromWorld(world); }

// The normal and elevation are left alone, so the resulting transform need not be the identity:
// with elevation 5 and the normal along Z it still lifts the block by 5.
void WzDbDimension::resetBlockTransform()
{
    WzDbDimensionImpl* p = dimWrite(this);
    p->m_blockPosition = WzGePoint2d();
    p->m_blockScale[0] = p->m_blockScale[1] = p->m_blockScale[2] = 1.0;
    p->m_blockRotation = 0.0;
}

// Builds the block's placement from right to left: rotate about Z, scale, move to the position and
// elevation, then turn into world axes. With rotation of a quarter turn, scales (2, 3, 1),
// position (10, 20), elevation 0 and the normal along Z, block point (1, 0, 0) goes to (0, 1, 0),
// then (0, 3, 0), then (10, 23, 0). Changing the order would apply the scales along other axes.
WzGeMatrix3d WzDbDimension::blockTransform() const
{
    const WzDbDimensionImpl* p = dimRead(this);
    // A rotation that is not finite or is beyond 1e10 is taken as zero, the same bound audit uses,
    // so an unaudited drawing still gets a usable matrix.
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

// Holds the orientation only; neither the elevation nor the block position is part of it.
void WzDbDimension::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(dimRead(this)->m_normal); }

WzResult WzDbDimension::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbDimensionImpl* p = dimRead(this);
    planarity = 1;
    // The plane passes through the definition point, not through the block position.
    plane.set(p->m_definitionPoint, p->m_normal);
    return eOk;
}

namespace
{
// The effective text style: null, or an id that opens no text style record,
// is one error; fixing makes it the drawing's first text style, written as
// an override. Answers the errors found.
std::int32_t auditDimensionTextStyle(WzDbDimension* pDim, WzAuditInfo* pAuditInfo)
{
    WzDbDatabase* pDb = pDim->database();
    if (!pDb) return 0;
    // A temporary record collects the style with the dimension's overrides folded in, so the check
    // sees the text style that really applies, whichever of the two it comes from.
    const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
    const WzSmartPtr<WzDbDimStyleTableRecord> pEffective = checkedCast<WzDbDimStyleTableRecord>(pNew.get());
    getDimstyleData(pDim, pEffective.get());
    const WzDbObjectId textStyle = pEffective->dimtxsty();
    std::uint32_t text = 0;
    WzDbObjectPtr pObject;
    if (textStyle.isNull())
        text = eDimensionTextStyleIdIsNull;
    else if (textStyle.openObject(pObject, WzDb::kForRead, false) != eOk ||
             !dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get()))
        text = eDimensionTextStyleTableRecord;
    if (text == 0) return 0;
    pAuditInfo->reportError(pDim, WzString(messageText(text)), WzString(messageText(eInvalid)),
                            WzString(messageText(eSetToDefault)));
    if (pAuditInfo->fixErrors() && (pDim->isWriteEnabled() || pDim->upgradeOpen() == eOk))
    {
        // Only the temporary record is changed. setDimstyleData then stores the difference from
        // the dimension's style as an override, so other dimensions of that style are not
        // affected.
        pEffective->setDIMTXSTY(pDb->firstTextStyleId());
        setDimstyleData(pDim->dimensionStyle(), pDim, pEffective.get());
    }
    return 1;
}
} // namespace

// Repairs in dependency order: the style reference first, then the overrides, which are judged
// against that style, then the text style that results from both, and last the angles. Angle
// errors are reported in one pass and fixed in a second, once write access is certain. A null
// audit object leaves only the base class's part.
void WzDbDimension::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    auto* p = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(this));
    // A null style id is the drawing's first style (R12 drawings store none):
    // only an id that names something else is an error.
    const WzDbObjectId replacement =
        p->m_dimStyleId.isNull() ? WzDbObjectId() : auditDimStyleReference(pAuditInfo, this, p->m_dimStyleId);
    if (!replacement.isNull() && (isWriteEnabled() || upgradeOpen() == eOk))
    {
        // The drawing's variables as overrides against the new style, so the
        // dimension looks as the drawing's current settings say.
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
        const WzSmartPtr<WzDbDimStyleTableRecord> pCurrent = checkedCast<WzDbDimStyleTableRecord>(pNew.get());
        database()->getDimstyleData(pCurrent.get());
        // The old id opens no style: nothing to leave; the new style reacts.
        p->m_dimStyleId = WzDbObjectId();
        // The style must be in place before the overrides are written, since they are stored as
        // differences from it.
        setDimensionStyle(replacement);
        setDimstyleData(replacement, this, pCurrent.get());
    }
    auditDimVarOverrides(pAuditInfo, this);
    struct Angle
    {
        double* field;
        std::uint32_t text;
    };
    // The table points at the fields themselves, so the reporting pass and the fixing pass work on
    // the same three angles.
    const Angle angles[] = {{&p->m_blockRotation, eDimensionBlockRotation},
                            {&p->m_obliqueAngle, eDimensionObliqueAngle},
                            {&p->m_textRotation, eDimensionTextRotation}};
    std::int32_t found = 0;
    // The text style last: a dimension whose style does not open keeps it.
    std::int32_t textStyleErrors = 0;
    try
    {
        textStyleErrors = auditDimensionTextStyle(this, pAuditInfo);
    }
    catch (const WzError&)
    {
        // A style that does not open as a dimension style: nothing to write
        // the override against; the entity audit reports the style itself.
    }
    for (const Angle& a : angles)
    {
        // Not a number counts as beyond the bound.
        if (std::fabs(*a.field) <= 1e10) continue;
        ++found;
        pAuditInfo->reportError(this, formatMessageArgs(a.text, *a.field), WzString(messageText(eInvalid)),
                                WzString(messageText(eSetToZero)));
    }
    if (textStyleErrors != 0)
    {
        pAuditInfo->errorsFound(textStyleErrors);
        if (pAuditInfo->fixErrors()) pAuditInfo->errorsFixed(textStyleErrors);
    }
    if (found == 0) return;
    pAuditInfo->errorsFound(found);
    if (!pAuditInfo->fixErrors()) return;
    // Without write access the errors stay counted as found but not as fixed, and the angles keep
    // their values.
    if (!isWriteEnabled() && upgradeOpen() != eOk) return;
    requireWriteOpen();
    for (const Angle& a : angles)
        if (!(std::fabs(*a.field) <= 1e10)) *a.field = 0.0;
    pAuditInfo->errorsFixed(found);
}
