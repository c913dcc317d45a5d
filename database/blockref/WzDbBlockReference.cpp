// The block reference: placement accessors with their checks, the block
// transform and its inverse step, transformation, registration with the
// block, attribute ownership, copy, close, load-time step and audit.

#include "database/blockref/WzDbBlockReference.h"

#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "database/annotation/WzDbBlkRefObjectContextData.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/hatch/WzDbHatchRoundTrip.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbEveryBlockEntity.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "database/objectmodel/WzDbErrors.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

using namespace wzcurves;

// Places one block in a drawing by position, normal, rotation and three scale factors, and turns
// that placement into a matrix and back. The public class checks input and open state, while the
// implementation record holds the values, the block's id and the attribute list. Annotative blocks
// add a second layer: data per annotation scale that getters may prefer and setters keep in step
// with the stored values. The flag m_registered says whether the block lists this reference. It is
// cleared when the block changes and set again on close, after loading or during an audit that
// fixes.
WZ_DB_DEFINE_MEMBERS(WzDbBlockReference, WzDbEntity, AcDbBlockReference)
WZ_DB_DEFINE_CREATOR(AcDbBlockReference, &WzDbBlockReference::pseudoConstructor)

WzDbBlockReference::WzDbBlockReference(WzDbBlockReferenceImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbBlockReference::WzDbBlockReference() : WzDbBlockReference(new WzDbBlockReferenceImpl()) {}
WzSmartPtr<WzDbBlockReference> WzDbBlockReference::createObject()
{
    return wzCreateObjectWithImpl<WzDbBlockReference, WzDbBlockReferenceImpl>();
}
WzRxObjectPtr WzDbBlockReference::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
constexpr double kRefTwoPi = 6.28318530717958647692;
constexpr double kRefPi = 3.14159265358979323846;
// Scale factors must lie strictly inside this range.
constexpr double kMinScale = 1e-15;
constexpr double kMaxScale = 1e99;

// Reaches the implementation record directly, without going through readable or writable as the
// two helpers below do. The cast is static, so the object passed in must be a block reference or a
// class built on it.
WzDbBlockReferenceImpl* refImpl(const WzDbObject* p)
{
    return static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p));
}
WzDbBlockReferenceImpl* refRead(const WzDbBlockReference* p) { return readable<WzDbBlockReferenceImpl>(p); }
WzDbBlockReferenceImpl* refWrite(const WzDbBlockReference* p) { return writable<WzDbBlockReferenceImpl>(p); }

// The sign is ignored because a negative factor is a legal mirror: -2 passes, while 0 fails.
// Infinity fails the upper bound. The setters, the transform code and the scale validation all
// share this test, so the limits must be changed in one place only.
bool scaleInRange(double s) noexcept
{
    const double a = std::fabs(s);
    return a > kMinScale && a < kMaxScale;
}

// Uniform within the default tolerance, signs ignored.
bool isUniformScale(const WzGeScale3d& s) noexcept
{
    // Comparing x with y and y with z is enough for the callers, and (2, -2, 2) counts as uniform
    // because only magnitudes are compared.
    const double tol = WzGeSettings::defaultTolerance.vectorValue;
    return std::fabs(std::fabs(s.sx) - std::fabs(s.sy)) <= tol && std::fabs(std::fabs(s.sy) - std::fabs(s.sz)) <= tol;
}

// Corrects by one turn at most, which suits the results of atan2, with or without a half turn
// added. For example -π/2 becomes 3π/2. The second test must follow the first: a tiny negative
// angle such as -1e-20 rounds to exactly one full turn when the turn is added, and is then brought
// to 0.
double intoFullTurn(double angle) noexcept
{
    if (angle < 0.0) angle += kRefTwoPi;
    if (angle >= kRefTwoPi) angle -= kRefTwoPi;
    return angle;
}

bool demandsUniformScaling(const WzDbBlockReferenceImpl* p)
{
    // The restriction belongs to the block and not to the reference. If the block cannot be opened
    // nothing is demanded, so non-uniform factors are then accepted.
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
    return pBlock && pBlock->blockScaling() != 0;
}

const WzString& refScalesName()
{
    static const WzString kName(kWzAnnotationScalesCollection);
    return kName;
}

// The ratio of a data's scale, or 1 when it has none usable.
double usableRatio(const WzDbObjectContextData* pData)
{
    double r = 0.0;
    try
    {
        // Ratios are used as divisors by the callers, so zero, near-zero and non-finite values are
        // refused here and 1 is returned in their place, which leaves the factors unchanged.
        if (pData && pData->getScale(r) == eOk && std::isfinite(r) && std::fabs(r) > 1e-10) return r;
    }
    catch (const WzError&)
    {
        // A scale id naming another class: no usable ratio.
    }
    return 1.0;
}

// Annotative factors: the stored ones are those of the default scale's
// ratio, every scale's data gets the factors over its own ratio.
void spreadScaleOverContexts(const WzDbBlockReference* pReference, WzDbBlockReferenceImpl* p, const WzGeScale3d& s)
{
    // Expects m_scale to hold the factors s already, since it divides them in place. With s = (2,
    // 2, 2), a default ratio of 0.5 stores 4, and data with a ratio of 0.25 gets 8. If there is no
    // context interface or no default data, m_scale keeps s undivided.
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pReference);
    const auto pPE = tryCast<WzDbObjectContextPE>(pInterface.get());
    if (!pPE) return;
    const WzDbObjectContextDataPtr pDefault = pPE->getDefaultContextData(pReference, refScalesName());
    if (!pDefault) return;
    const double r = usableRatio(pDefault.get());
    for (double& f : p->m_scale) f /= r;
    const WzDbContextDataSet* pSet = wzContextDataSet(pReference);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(refScalesName()) : nullptr;
    for (std::size_t i = 0; pList && i < pList->size(); ++i)
        if (const auto pData = tryCast<WzDbBlkRefObjectContextData>(pList->entry(i).m_pData.get()))
        {
            const double own = usableRatio(pData.get());
            pData->setScaleFactors(WzGeScale3d(s.sx / own, s.sy / own, s.sz / own));
        }
}
} // namespace

// Brings an angle of any size into one turn, unlike intoFullTurn, which shifts by a single turn.
// The result says whether the input was usable; an unusable one has already been replaced by 0
// when false is returned.
bool normalizeRotationAngle(double& angle) noexcept
{
    // Beyond 1e15 neighbouring doubles lie more than a tenth of a radian apart, so the remainder
    // of a division by a full turn would carry no useful direction.
    if (!std::isfinite(angle) || std::fabs(angle) > 1e15)
    {
        angle = 0.0;
        return false;
    }
    if (angle > kRefTwoPi) angle = std::fmod(angle, kRefTwoPi);
    if (angle < 0.0)
    {
        // The remainder of a negative angle is negative or zero, so one turn is added: -5π/2
        // leaves -π/2 and becomes 3π/2. An exact multiple such as -2π leaves zero, becomes a full
        // turn and is set to 0 by the next line.
        angle = std::fmod(angle, kRefTwoPi) + kRefTwoPi;
        if (angle >= kRefTwoPi) angle = 0.0;
    }
    return true;
}

// --- implementation record ---------------------------------------------------------------

bool WzDbBlockReferenceImpl::isValidSubentityClass(const WzRxClass* pClass) const
{
    // Only attributes may be owned by a reference. A null class, or an attribute class that has no
    // descriptor, makes the answer false.
    return pClass && WzDbAttribute::desc() && pClass->isDerivedFrom(WzDbAttribute::desc());
}

bool WzDbBlockReferenceImpl::needsSequenceEnd() const
{
    // The cast is needed because firstSubentityId is not const. An end marker is wanted only while
    // there is at least one subentity to close off.
    return !const_cast<WzDbBlockReferenceImpl*>(this)->firstSubentityId().isNull();
}

// Also true when the list is empty but an end marker is left, so finishClose attaches such a
// leftover marker as well. This is a wider test than needsSequenceEnd.
bool WzDbBlockReferenceImpl::hasAttributes() { return !firstSubentityId().isNull() || !m_sequenceEndId.isNull(); }

// Opens the inserted block for reading and gives null when it cannot: no id, a failed open, or an
// object of another class. Callers must test the result. A held block takes priority over the id,
// whatever the id says.
WzSmartPtr<WzDbBlockTableRecord> WzDbBlockReferenceImpl::openBlock() const
{
    if (m_pHeldBlock) return m_pHeldBlock;
    if (m_blockRecordId.isNull()) return WzSmartPtr<WzDbBlockTableRecord>();
    WzDbObjectPtr pObject;
    if (m_blockRecordId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject)
        return WzSmartPtr<WzDbBlockTableRecord>();
    return tryCast<WzDbBlockTableRecord>(pObject.get());
}

// The property is read from the block's record on each call, so a change to the block takes effect
// here without touching the reference. With no block the reference counts as not annotative.
bool WzDbBlockReferenceImpl::isAnnotative() const
{
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = openBlock();
    if (!pBlock) return false;
    return static_cast<const WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock.get()))->isAnnotative();
}

// Changes the block and keeps both blocks' lists of references in step. The old block has to be
// told before m_blockRecordId is overwritten, since the id is the only way back to it.
void WzDbBlockReferenceImpl::assignBlock(const WzDbObjectId& blockId)
{
    if (blockId == m_blockRecordId) return;
    if (!m_id.isNull() && !m_blockRecordId.isNull())
        WzDbBlockTableRecord::removeBlockReferenceFromRecord(m_blockRecordId, m_id);
    m_blockRecordId = blockId;
    m_registered = false;
    // Does nothing while the reference has no id of its own; finishClose tries again once the
    // object is in a database.
    registerWithBlock();
}

void WzDbBlockReferenceImpl::registerWithBlock()
{
    // The flag makes repeated calls cheap and harmless: the load step, closing and assignBlock can
    // all call this. When the block cannot be opened for writing the flag stays false, so a later
    // call tries again.
    if (m_registered || m_id.isNull() || m_blockRecordId.isNull()) return;
    WzDbObjectPtr pObject;
    if (m_blockRecordId.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) return;
    auto* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get();
    if (!pBlock) return;
    m_registered = WzDbBlockTableRecord::addBlockReference(pBlock, m_id);
}

// The position is stored in world coordinates, while files of scale data and the plane work in the
// coordinates of the normal. This and setPlanePosition are inverse to each other as long as
// m_normal does not change between the two calls.
WzGePoint3d WzDbBlockReferenceImpl::planePosition() const
{
    return isNonDefaultNormal(m_normal) ? worldToEcs(m_normal, m_position) : m_position;
}

void WzDbBlockReferenceImpl::setPlanePosition(const WzGePoint3d& point)
{
    m_position = isNonDefaultNormal(m_normal) ? ecsToWorld(m_normal, point) : point;
}

WzGeMatrix3d WzDbBlockReferenceImpl::transformFor(const WzGePoint3d& position, const WzGeScale3d& scale,
                                                  double rotation) const
{
    WzGeMatrix3d scaling;
    scaling.setToScaling(scale);
    // Factors apply first, in the block's own axes, then the plane of the normal, then the
    // rotation about it. The translation is set after the rotation, so the rotation does not move
    // the insertion point.
    WzGeMatrix3d m = WzGeMatrix3d::planeToWorld(m_normal) * scaling;
    m.preMultBy(WzGeMatrix3d::rotation(rotation, m_normal));
    m.setTranslation(position - WzGePoint3d::kOrigin);
    if (const WzSmartPtr<WzDbBlockTableRecord> pBlock = openBlock())
    {
        const WzGePoint3d base = pBlock->origin();
        // Must come after setTranslation, which would otherwise overwrite the shift. With base (1,
        // 0, 0), factor 2, no rotation and position (10, 0, 0), block point (1, 0, 0) lands on
        // (10, 0, 0) and block point (2, 0, 0) on (12, 0, 0).
        if (!base.isEqualTo(WzGePoint3d::kOrigin)) m.postMultBy(WzGeMatrix3d::translation(-(base - WzGePoint3d::kOrigin)));
    }
    return m;
}

// Uses the stored placement only. currentBlockTransform is the variant that follows the data of
// the current annotation scale.
WzGeMatrix3d WzDbBlockReferenceImpl::blockTransform() const { return transformFor(m_position, scale(), m_rotation); }

WzGeMatrix3d WzDbBlockReferenceImpl::transformForData(const WzDbBlkRefObjectContextData* pData) const
{
    if (!pData) return blockTransform();
    // Scale data hold their position in plane coordinates, so it is taken to world first. The
    // normal is not part of the data: m_normal serves for all scales.
    const WzGePoint3d plane = pData->position();
    const WzGePoint3d world = isNonDefaultNormal(m_normal) ? ecsToWorld(m_normal, plane) : plane;
    return transformFor(world, pData->scaleFactors(), pData->rotation());
}

WzGeMatrix3d WzDbBlockReferenceImpl::currentBlockTransform(const WzDbObject* pReference) const
{
    return transformForData(nonDefaultScaleData(pReference).get());
}

WzDbBlkRefObjectContextDataPtr WzDbBlockReferenceImpl::scaleData(const WzDbObject* pReference) const
{
    // Asked by every placement getter while drawing: the cheap tests first.
    static const WzString kScales(kWzAnnotationScalesCollection);
    const WzDbContextDataSet* pSet = wzContextDataSet(pReference);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(kScales) : nullptr;
    // The order matters for speed: isAnnotative opens the block, so it is asked only after the
    // list is known to hold something.
    if (!pList || pList->isEmpty() || !isAnnotative()) return nullptr;
    const WzDbObjectContextDataPtr pData = currentScaleContextData(pReference);
    return tryCast<WzDbBlkRefObjectContextData>(pData.get());
}

WzDbBlkRefObjectContextDataPtr WzDbBlockReferenceImpl::nonDefaultScaleData(const WzDbObject* pReference) const
{
    WzDbBlkRefObjectContextDataPtr pData = scaleData(pReference);
    // Default data are left out, because for them the setters of position and rotation write the
    // stored values too and the stored placement can be used.
    return pData && !pData->isDefault() ? pData : nullptr;
}

// Moves the placement of every annotation scale's data by xform. It reads m_normal through
// transformForData but writes results relative to the transformed normal, so it has to run before
// the caller stores the new normal.
void WzDbBlockReferenceImpl::transformScaleData(const WzDbObject* pReference, const WzGeMatrix3d& xform)
{
    const WzDbContextDataSet* pSet = wzContextDataSet(pReference);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(refScalesName()) : nullptr;
    WzGeVector3d base;
    if (const WzSmartPtr<WzDbBlockTableRecord> pBlock = openBlock()) base = pBlock->origin() - WzGePoint3d::kOrigin;
    for (std::size_t i = 0; pList && i < pList->size(); ++i)
    {
        const auto pData = tryCast<WzDbBlkRefObjectContextData>(pList->entry(i).m_pData.get());
        if (!pData) continue;
        // The placement alone: the base point's shift is taken back out, so
        // that a block based away from the origin keeps its point.
        const WzGeMatrix3d m = xform * transformForData(pData.get()) * WzGeMatrix3d::translation(base);
        WzGePoint3d origin;
        WzGeVector3d x, y, z;
        m.getCoordSystem(origin, x, y, z);
        const double zLength = z.length();
        // Written as a negated test so that a NaN length is skipped as well. Such data keep their
        // old placement.
        if (!(zLength > 0.0) || !std::isfinite(zLength)) continue;
        const WzGeVector3d normal = z / zLength;
        const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(normal);
        double sx = x.length();
        // A mirroring matrix is expressed by a negative x factor. Dividing the x axis by that
        // negative factor below turns it round, so that the rotation is measured on the unmirrored
        // axis.
        if (m.det() <= 0.0) sx = -sx;
        const WzGeVector3d inPlane = toPlane.multiplyVector(x / sx);
        pData->setPosition(toPlane.multiplyPoint(origin));
        pData->setRotation(intoFullTurn(std::atan2(inPlane.y, inPlane.x)));
        pData->setScaleFactors(WzGeScale3d(sx, y.length(), zLength));
    }
}

void WzDbBlockReferenceImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData,
                                              const WzDbObjectContextData*)
{
    // Data of another kind, or null, leave the stored placement untouched.
    const auto* pBlkRefData = dynamic_cast<const WzDbBlkRefObjectContextData*>(pData);
    if (!pBlkRefData) return;
    setPlanePosition(pBlkRefData->position());
    m_rotation = pBlkRefData->rotation();
    const WzGeScale3d s = pBlkRefData->scaleFactors();
    m_scale[0] = s.sx;
    m_scale[1] = s.sy;
    m_scale[2] = s.sz;
}

// The inverse of transformFor: takes position, normal, factors and rotation out of a matrix. It
// divides by the axis lengths without testing them, so the caller must have refused zero and
// non-finite axes, as setBlockTransform does. The data of annotation scales are not changed here.
void WzDbBlockReferenceImpl::takeTransform(const WzGeMatrix3d& xform)
{
    WzGeMatrix3d x = xform;
    if (const WzSmartPtr<WzDbBlockTableRecord> pBlock = openBlock())
    {
        const WzGePoint3d base = pBlock->origin();
        // Cancels the base point shift that transformFor puts last, so that the translation left
        // in the matrix is the insertion point itself.
        if (!base.isEqualTo(WzGePoint3d::kOrigin)) x.postMultBy(WzGeMatrix3d::translation((base - WzGePoint3d::kOrigin)));
    }
    WzGePoint3d origin;
    WzGeVector3d xAxis, yAxis, zAxis;
    x.getCoordSystem(origin, xAxis, yAxis, zAxis);
    double sx = xAxis.length();
    const double sy = yAxis.length();
    const double sz = zAxis.length();
    // A mirror goes into the x factor. For axes (-2, 0, 0), (0, 2, 0), (0, 0, 2) the determinant
    // is negative, sx becomes -2, the x axis divided by it is (1, 0, 0), and the result is factors
    // (-2, 2, 2) with rotation 0.
    if (x.det() <= 0.0) sx = -sx;
    xAxis /= sx;
    zAxis /= sz;
    m_position = origin;
    m_normal = zAxis;
    m_scale[0] = sx;
    m_scale[1] = sy;
    m_scale[2] = sz;
    // The rotation is the angle of the x axis within the plane of the normal, so m_normal must be
    // set before this line.
    const WzGeVector3d inPlane = WzGeMatrix3d::worldToPlane(m_normal).multiplyVector(xAxis);
    m_rotation = intoFullTurn(std::atan2(inPlane.y, inPlane.x));
}

bool WzDbBlockReferenceImpl::validateScaleFactors(WzDbObject* pReference, WzAuditInfo* pAuditInfo)
{
    if (scaleInRange(m_scale[0]) && scaleInRange(m_scale[1]) && scaleInRange(m_scale[2])) return false;
    WzString message;
    // The text is built before the factors are replaced, so that it shows the bad values.
    message.format(messageText(eScaleHasZeroComponent), m_scale[0], m_scale[1], m_scale[2]);
    if (pAuditInfo)
    {
        pAuditInfo->errorsFound(1);
        pAuditInfo->errorsFixed(1);
        pAuditInfo->reportError(pReference, message, WzString(messageText(eScaleMustHaveNoZeroComponents)),
                                WzString(u"1.0"));
    }
    else if (WzDbDatabase* pDb = m_pDatabase)
    {
        if (WzDbHostAppServices* pServices = pDb->appServices())
        {
            WzString text = describeObject(pReference);
            text += WzString(u":\n");
            text += message;
            pServices->warning(text);
        }
    }
    // NaN fails the range test too, so it is replaced like zero.
    for (double& s : m_scale)
        if (!scaleInRange(s)) s = 1.0;
    // True tells the caller that at least one factor was replaced; factors already in range are
    // kept.
    return true;
}

void WzDbBlockReferenceImpl::finishClose(WzDbEntity* pReference)
{
    // Work is done only for an object that was changed or newly made, is open for writing, lives
    // in a database and is not erased. While a file is being read the blocks may not be there yet,
    // so the load step does this work instead.
    const bool changed = isSet(WzDbObjectImpl::kModified) || isSet(WzDbObjectImpl::kNewlyCreated);
    if (!pReference->isWriteEnabled() || !changed || !m_pDatabase || m_id.isNull() || m_pDatabase->isReadingFile() ||
        pReference->isErased())
        return;
    try
    {
        // The order counts: attributes added before the reference had a database are attached
        // first, then the end marker is made, then the block is told, and only then does an
        // annotative reference get a scale.
        if (hasAttributes() && !holdsIds()) attachToDatabase();
        if (needsSequenceEnd()) ensureSequenceEnd(pReference);
        registerWithBlock();
        if (isAnnotative()) giveCurrentScale(pReference);
    }
    catch (const WzError& error)
    {
        // A failure while closing becomes a warning, so a WzError from these steps does not reach
        // the code that closes the object. Steps after the failing one are skipped.
        if (WzDbHostAppServices* pServices = m_pDatabase->appServices()) pServices->warning(error.code());
    }
}

void WzDbBlockReferenceImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    // False means that a hatch has taken the place of this reference, and then there is nothing to
    // list with the block.
    if (!restoreOwnData(pObject, format, version)) return;
    // A partially loaded drawing lists references it has not read yet: the
    // flag follows the list rather than the other way round.
    if (m_pDatabase && m_pDatabase->isPartiallyLoaded())
        syncRegistration();
    else
        registerWithBlock();
}

// Makes the flag and the block's list agree, starting from the list, where registerWithBlock
// trusts the flag. A reference to an erased block is taken off its list and counts as
// unregistered.
void WzDbBlockReferenceImpl::syncRegistration()
{
    if (m_id.isNull() || m_blockRecordId.isNull()) return;
    if (m_blockRecordId.isErased())
    {
        WzDbBlockTableRecord::removeBlockReferenceFromRecord(m_blockRecordId, m_id);
        m_registered = false;
    }
    else
        m_registered = WzDbBlockTableRecord::updateBlockReference(m_blockRecordId, m_id);
}

template <class Step> void WzDbBlockReferenceImpl::forEachAttributeForWrite(Step step)
{
    // The ids are collected before any object is opened for writing, so a step that changes the
    // attribute list does not disturb the walk over it.
    WzDbObjectIdArray ids;
    for (const WzDbObjectIteratorPtr pIt = newIterator(true, true); !pIt->done(); pIt->step(true, true))
        ids.append(pIt->objectId());
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        const WzDbObjectPtr pOwned = ids[i].open(WzDb::kForWrite, false);
        // Ids that cannot be opened, and objects that are not attributes, are passed over.
        if (dynamic_cast<WzDbAttribute*>(pOwned.get())) step(pOwned.get());
    }
}

bool WzDbBlockReferenceImpl::restoreOwnData(WzDbObject* pObject, int format, int version)
{
    // The shared part of loading one reference, used by restoreAfterLoad and by the pass over a
    // whole drawing. Registration is left to those callers, because the two do it differently.
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    if (!m_pDatabase || m_id.isNull()) return true;
    // A reference that stood for a hatch in an older release becomes it.
    if (wzRestoreHatchFromBlockReference(static_cast<WzDbBlockReference*>(pObject))) return false;
    // Comes after the hatch test, so no end marker is made for a reference that is about to be
    // replaced.
    if (needsSequenceEnd()) ensureSequenceEnd(static_cast<const WzDbEntity*>(pObject));
    restoreScaleData(pObject, format, version);
    // The attributes take their own load steps (a multiline attribute puts
    // itself together from its line attributes).
    if (holdsIds())
    {
        // The batch pass after reading passes no format: the drawing's own.
        const int attributeFormat = m_pDatabase->impl()->m_sourceFileType == 1 ? 1 : format;
        forEachAttributeForWrite([&](WzDbObject* pOwned) { pOwned->composeForLoad(attributeFormat, version); });
    }
    return true;
}

// Gives the id of the annotation scale whose look a save to this target keeps, or a null id when
// no conversion applies. decomposeForSave uses a null id to skip the reduction of the attributes
// to one scale.
WzDbObjectId WzDbBlockReferenceImpl::scaleSavedFor(const WzDbObject* pReference, int format, int version) const
{
    // The targets the entity's save step converts annotative entities for.
    if (m_id.isNull() || !m_pDatabase || before(version, WzDwgVersion::R13) || (format == 0 && since(version, WzDwgVersion::AC1024)) ||
        (format != 0 && before(version, WzDwgVersion::R2000)))
        return WzDbObjectId();
    if (!isAnnotative()) return WzDbObjectId();
    // A copy on a layer made for one scale is converted already.
    WzDbObjectPtr pLayer;
    if (!m_layerId.isNull() && m_layerId.openObject(pLayer, WzDb::kForRead) == eOk && pLayer &&
        pLayer->xData(WzString(u"AcadAnnotativeDecomposition")))
        return WzDbObjectId();
    const WzDbContextDataSet* pSet = wzContextDataSet(pReference);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    if (!pList || pList->isEmpty()) return WzDbObjectId();
    WzDbObjectContextPtr pCurrent;
    if (WzDbAnnotationScaleCollection* pScales = annotationScaleCollection(m_pDatabase))
        pCurrent = pScales->currentContext(pReference);
    // The data of the current scale win. When the reference has none for it, the default data
    // decide instead, and if those are missing too the result is null.
    WzDbObjectContextDataPtr pData = pCurrent ? pList->dataFor(pCurrent.get()) : nullptr;
    if (!pData) pData = pList->defaultData();
    const WzDbObjectContextPtr pContext = pData ? pData->context() : nullptr;
    return pContext ? pContext->contextId() : WzDbObjectId();
}

// Gives an annotative reference its first scale, the database's current one. A reference that
// already has any scale is left alone, so repeated calls add nothing. Callers make sure that
// m_pDatabase is set and that the block is annotative.
void WzDbBlockReferenceImpl::giveCurrentScale(WzDbObject* pReference)
{
    WzDbContextDataSet* pSet = wzContextDataSet(pReference);
    if (!pSet) return;
    if (!pSet->findCollection(refScalesName()))
        pSet->addCollection(std::make_unique<WzDbContextDataList>(refScalesName()));
    if (!pSet->findCollection(refScalesName())->isEmpty()) return;
    const WzSmartPtr<WzDbAnnotationScale> pScale = m_pDatabase->currentAnnotationScale();
    const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(pReference);
    if (pScale && pInterface) pInterface->addContext(pReference, pScale.get());
}

void WzDbBlockReferenceImpl::restoreScaleData(WzDbObject* pReference, int format, int version)
{
    WzDbContextDataSet* pSet = wzContextDataSet(pReference);
    WzDbContextDataList* pList = pSet ? pSet->findCollection(refScalesName()) : nullptr;
    if (isAnnotative())
    {
        // With default data present the stored factors need no adjustment; only repeated scales
        // are removed.
        if (pList && pList->defaultData())
        {
            dropDuplicateScaleContexts(pReference, format);
            return;
        }
        if (format == 0 && since(version, WzDwgVersion::AC1027))
        {
            const WzSmartPtr<WzDbAnnotationScale> pScale = m_pDatabase->currentAnnotationScale();
            double r = 0.0;
            // The factors read are taken as including the current scale's ratio, which is divided
            // out before the scale is added. With a ratio of 0.5, a factor of 2 becomes 4. An
            // unusable ratio leaves the factors as read.
            if (pScale && pScale->scaleRatio(r) == eOk && std::isfinite(r) && std::fabs(r) > 1e-10)
                for (double& f : m_scale) f /= r;
        }
        giveCurrentScale(pReference);
        return;
    }
    // A block that is not annotative may still carry scale data. The placement for the current
    // scale, if there is one, is then copied into the stored values, because scaleData ignores the
    // list for such a block.
    if (!pList) return;
    const WzSmartPtr<WzDbAnnotationScale> pScale = m_pDatabase->currentAnnotationScale();
    const WzDbObjectContextDataPtr pData = pScale ? pList->dataFor(pScale.get()) : nullptr;
    if (pData) applyContextData(pReference, pData.get(), nullptr);
}

void WzDbBlockReferenceImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // The clip first: its filter sits in the extension dictionary of the
    // reference as it stands before the entity's step below.
    decomposeSpatialFilterForSave(pObject, format, version);
    // Taken first: the entity's step may hand the id to a block of per-scale
    // copies, each of which then keeps its attributes at its own scale.
    const WzDbObjectId id = m_id;
    // Both this scale and the id above must be read before the entity's step, which can clear
    // m_id.
    const WzDbObjectId savedScale = scaleSavedFor(pObject, format, version);
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    // A cleared id means that copies have taken over. They are reached through the saved id, and
    // this object has no attributes left to handle itself.
    if (m_id.isNull())
    {
        if (!savedScale.isNull()) wzReduceCopiesAttributes(id);
        return;
    }
    if (!holdsIds()) return;
    // The attributes are reduced to the saved scale before they take their own save steps below.
    if (!savedScale.isNull()) wzReduceAttributesToScale(static_cast<WzDbBlockReference*>(pObject), savedScale);
    forEachAttributeForWrite([&](WzDbObject* pOwned) {
        if (auto* pImpl = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pOwned)))
            pImpl->decomposeForSave(pOwned, format, version);
    });
}

// Checks the entity part, the attribute sequence, the factors, the block and the registration, in
// that order. Without audit info only the first two run. The block comes before registration
// because a repair may give the reference a different block.
void WzDbBlockReferenceImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbEntityImpl::audit(pObject, pAuditInfo);
    auditSequence(pAuditInfo, static_cast<const WzDbEntity*>(pObject));
    if (!pAuditInfo) return;
    validateScaleFactors(pObject, pAuditInfo);
    const bool fix = pAuditInfo->fixErrors();
    bool blockFound = static_cast<bool>(openBlock());
    if (!blockFound)
    {
        WzDbObjectPtr pErased;
        // openBlock asks for live objects only. The last argument here lets an erased one be
        // opened too, so that a block that can be brought back is told apart from one that is
        // gone.
        const bool erased = !m_blockRecordId.isNull() &&
                            m_blockRecordId.openObject(pErased, WzDb::kForRead, true) == eOk && pErased &&
                            hasProtocol<WzDbBlockTableRecord>(pErased.get()) && pErased->isErased();
        const WzString handle = WzDbObjectId::handleText(m_blockRecordId);
        if (erased)
            pAuditInfo->reportError(pObject,
                                    formatMessageArgs(eBlockTableRecordIsErased, describeObject(pErased.get()).chars()),
                                    WzString(messageText(eInvalid)), WzString(messageText(eUnErased)));
        else
            pAuditInfo->reportError(pObject, formatMessageArgs(eBlockTableRecord, handle.chars()),
                                    WzString(messageText(eInvalid)), WzString(messageText(eCreated)));
        pAuditInfo->errorsFound(1);
        if (fix)
        {
            if (erased)
            {
                pErased->upgradeOpen();
                // Bringing the block back keeps its contents and its id, so the reference needs no
                // change.
                pErased->erase(false);
            }
            else if (m_pDatabase)
            {
                // The name is built from the handle of the lost block, so several references that
                // lost the same block find the same replacement through getAt, and only the first
                // one creates it.
                WzString name(messageText(eAuditGeneratedName));
                name += WzString(u"_");
                name += handle;
                WzDbObjectPtr pTableObject;
                // Leaving here, or when the table has another class, skips errorsFixed: the error
                // stays counted as found but not as fixed.
                if (m_pDatabase->blockTableId().openObject(pTableObject, WzDb::kForWrite, false) != eOk) return;
                auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
                if (!pTable) return;
                WzDbObjectId made = pTable->getAt(name);
                if (made.isNull())
                {
                    const WzSmartPtr<WzDbBlockTableRecord> pNew = WzDbBlockTableRecord::createObject();
                    pNew->setName(name);
                    made = pTable->add(pNew.get());
                }
                m_blockRecordId = made;
                // The new block does not list this reference yet; syncRegistration below brings
                // list and flag together.
                m_registered = false;
            }
            pAuditInfo->errorsFixed(1);
        }
    }
    if (fix) syncRegistration();
    // A reference standing for a decomposed annotative object is rebuilt
    // into it (only when fixing: auditing alone changes nothing).
    if (fix && !m_id.isNull())
        for (const char16_t* marker : {u"AcadAnnotativeDecomposition", u"AcadAnnotativeMTextDecomposition",
                                       u"AcadNonAnnoHatchDecomposition"})
            if (getXData(WzString(marker), false))
            {
                // One rebuild is enough even if several markers are present, so the loop ends
                // after the first one found.
                wzRecomposeAnnotative(static_cast<WzDbBlockReference*>(pObject));
                break;
            }
}

// --- accessors -------------------------------------------------------------------------------

WzDbObjectId WzDbBlockReference::blockTableRecord() const { return refRead(this)->m_blockRecordId; }

WzResult WzDbBlockReference::setBlockTableRecord(const WzDbObjectId& blockId)
{
    // Writing the same id again changes nothing, and moving to another block updates both lists,
    // as assignBlock does it.
    refWrite(this)->assignBlock(blockId);
    return eOk;
}

WzGePoint3d WzDbBlockReference::position() const
{
    // For an annotative block shown at another than its default scale, the position comes from
    // that scale's data and is converted from plane to world coordinates. Otherwise the stored
    // world position is returned.
    const WzDbBlockReferenceImpl* p = refRead(this);
    if (const WzDbBlkRefObjectContextDataPtr pData = p->nonDefaultScaleData(this))
        return isNonDefaultNormal(p->m_normal) ? ecsToWorld(p->m_normal, pData->position()) : pData->position();
    return p->m_position;
}

WzResult WzDbBlockReference::setPosition(const WzGePoint3d& position)
{
    if (!isFinite(position)) throw WzError(eInvalidInput);
    WzDbBlockReferenceImpl* p = refWrite(this);
    const WzDbBlkRefObjectContextDataPtr pData = p->scaleData(this);
    if (pData)
        pData->setPosition(isNonDefaultNormal(p->m_normal) ? worldToEcs(p->m_normal, position) : position);
    // The stored position follows only when there are no scale data or the current ones are the
    // default. Moving the reference at another scale therefore leaves its default placement where
    // it was.
    if (!pData || pData->isDefault()) p->m_position = position;
    return eOk;
}

WzGeScale3d WzDbBlockReference::scaleFactors() const
{
    const WzDbBlockReferenceImpl* p = refRead(this);
    if (const WzDbBlkRefObjectContextDataPtr pData = p->scaleData(this)) return pData->scaleFactors();
    return p->scale();
}

WzResult WzDbBlockReference::setScaleFactors(const WzGeScale3d& scale)
{
    // Both refusals come before m_scale is touched, so a throw leaves the old factors in place.
    if (!scaleInRange(scale.sx) || !scaleInRange(scale.sy) || !scaleInRange(scale.sz)) throw WzError(eInvalidInput);
    WzDbBlockReferenceImpl* p = refWrite(this);
    if (!isUniformScale(scale) && demandsUniformScaling(p)) throw WzError(eCannotTransformByNonUniformScaling);
    p->m_scale[0] = scale.sx;
    p->m_scale[1] = scale.sy;
    p->m_scale[2] = scale.sz;
    // The given factors are those wanted at a ratio of 1. Here they are divided by the ratios, so
    // for an annotative block the stored values can differ from the argument.
    if (p->isAnnotative()) spreadScaleOverContexts(this, p, scale);
    return eOk;
}

double WzDbBlockReference::rotation() const
{
    const WzDbBlockReferenceImpl* p = refRead(this);
    if (const WzDbBlkRefObjectContextDataPtr pData = p->scaleData(this)) return pData->rotation();
    return p->m_rotation;
}

WzResult WzDbBlockReference::setRotation(double angle)
{
    WzDbBlockReferenceImpl* p = refWrite(this);
    // The return value is not used: a non-finite or huge angle is stored as 0 and the call still
    // gives eOk.
    normalizeRotationAngle(angle);
    const WzDbBlkRefObjectContextDataPtr pData = p->scaleData(this);
    if (pData) pData->setRotation(angle);
    if (!pData || pData->isDefault()) p->m_rotation = angle;
    return eOk;
}

WzGeVector3d WzDbBlockReference::normal() const { return refRead(this)->m_normal; }

// The normal need not have unit length, but one no longer than the default tolerance is refused
// because it has no dependable direction.
WzResult WzDbBlockReference::setNormal(const WzGeVector3d& normal)
{
    const double length = normal.length();
    if (!isFinite(normal) || !(length > WzGeSettings::defaultTolerance.vectorValue)) throw WzError(eInvalidInput);
    WzDbBlockReferenceImpl* p = refWrite(this);
    // The coordinates within the plane are kept, not the world point: they are read with the old
    // normal and written back with the new one. The reference can therefore move in world space.
    // Scale data hold plane coordinates and need no change.
    const WzGePoint3d plane = p->planePosition();
    p->m_normal = normal / length;
    p->setPlanePosition(plane);
    return eOk;
}

WzGeMatrix3d WzDbBlockReference::blockTransform() const { return refRead(this)->currentBlockTransform(this); }

WzResult WzDbBlockReference::setBlockTransform(const WzGeMatrix3d& xform)
{
    const WzGeVector3d x = xform.getCsXAxis(), y = xform.getCsYAxis(), z = xform.getCsZAxis();
    // Non-finite axes, or axes whose lengths are no usable scale factors,
    // have no placement to give.
    if (!xform.isFinite() || !scaleInRange(x.length()) || !scaleInRange(y.length()) || !scaleInRange(z.length()))
        return eInvalidInput;
    // Skewed axes cannot be expressed by three factors and one rotation. Unlike setScaleFactors,
    // this method reports bad input by its result instead of throwing.
    if (!x.isPerpendicularTo(y) || !y.isPerpendicularTo(z) || !x.isPerpendicularTo(z)) return eInvalidInput;
    WzDbBlockReferenceImpl* p = refWrite(this);
    // The block is opened for its scaling rule only when the matrix is not uniform.
    if (!xform.isUniScaledOrtho() && demandsUniformScaling(p)) return eCannotTransformByNonUniformScaling;
    p->takeTransform(xform);
    return eOk;
}

WzResult WzDbBlockReference::compoundObjectTransform(WzGeMatrix3d& xform) const
{
    xform = blockTransform();
    return eOk;
}

WzSmartPtr<WzDbObjectIterator> WzDbBlockReference::attributeIterator() const
{
    return refRead(this)->newIterator(true, true);
}

WzDbObjectId WzDbBlockReference::appendAttribute(WzDbAttribute* pAttribute)
{
    if (!pAttribute) throw WzError(eNullObjectPointer);
    // The block reference adds only the null test; ownership and the list are handled by
    // appendSubentity.
    return refWrite(this)->appendSubentity(pAttribute);
}

WzSmartPtr<WzDbSequenceEnd> WzDbBlockReference::openSequenceEnd(int openMode)
{
    return refRead(this)->openSequenceEnd(openMode);
}

bool WzDbBlockReference::hasAttributes() const { return refRead(this)->hasAttributes(); }

// --- entity operations -------------------------------------------------------------------------

WzResult WzDbBlockReference::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbBlockReferenceImpl* p = refRead(this);
    // Without a block there is no plane to report, even though position and normal are known.
    if (!p->openBlock()) return eNotApplicable;
    plane.set(p->planePosition(), p->m_normal);
    planarity = 1;
    return eOk;
}

// Takes the stored placement, whereas blockTransform follows the data of the current annotation
// scale.
void WzDbBlockReference::getEcs(WzGeMatrix3d& ecs) const { ecs = refRead(this)->blockTransform(); }

// Applies a uniform, orthogonal transform to the placement, its scale data, the attributes and the
// extended data. New values are worked out and checked in full before any of them is stored, so a
// refusal for an unusable placement changes nothing.
WzResult WzDbBlockReference::subTransformBy(const WzGeMatrix3d& xform)
{
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    WzDbBlockReferenceImpl* p = refWrite(this);
    const double sx = p->m_scale[0], sy = p->m_scale[1], sz = p->m_scale[2];
    const double angle = p->m_rotation;
    // The reference's x axis in its own plane, with the factor's sign included. Angles within
    // 1e-10 of zero are taken as zero.
    const WzGeVector3d a = std::fabs(angle) > 1e-10 ? WzGeVector3d(sx * std::cos(angle), sx * std::sin(angle), 0.0)
                                                    : WzGeVector3d(sx, 0.0, 0.0);
    const WzGeMatrix3d n = xform * WzGeMatrix3d::planeToWorld(p->m_normal);
    const WzGeVector3d na = n.multiplyVector(a);
    double sxNew = na.length();
    // Lengths lose their signs, so the signs of sy and sz are put back two lines on. The rotation
    // can be left out here, since a uniform transform stretches all directions alike.
    double syNew = n.multiplyVector(WzGeVector3d(0.0, sy, 0.0)).length();
    double szNew = n.multiplyVector(WzGeVector3d(0.0, 0.0, sz)).length();
    if (!(sy > 0.0)) syNew = -syNew;
    if (!(sz > 0.0)) szNew = -szNew;
    WzGeVector3d normal = xform.multiplyVector(p->m_normal);
    const double normalLength = normal.length();
    if (!(normalLength > 0.0) || !std::isfinite(normalLength)) return eInvalidInput;
    normal /= normalLength;
    const WzGeVector3d inPlane = WzGeMatrix3d::worldToPlane(normal).multiplyVector(na);
    double angleNew = std::atan2(inPlane.y, inPlane.x);
    const double det = xform.det();
    // When the sign of sx changes, or stays negative under a transform that does not mirror, the
    // measured axis points the opposite way and half a turn corrects it. Mirroring x with sx = 1
    // and angle 0 gives the axis (-1, 0, 0) and π; adding π makes a full turn, stored as rotation
    // 0 with sx = -1.
    if ((sx > 0.0 && det < 0.0) || (!(sx > 0.0) && det >= 0.0))
    {
        angleNew += kRefPi;
        sxNew = -sxNew;
    }
    // A placement the reference cannot hold (a point or factor past what
    // numbers hold, factors out of range) leaves everything as it was.
    const WzGePoint3d positionNew = xform.multiplyPoint(p->m_position);
    if (!isFinite(positionNew) || !std::isfinite(angleNew) || !scaleInRange(sxNew) || !scaleInRange(syNew) ||
        !scaleInRange(szNew))
        return eInvalidInput;
    // The scale data are placed against the old normal.
    p->transformScaleData(this, xform);
    p->m_position = positionNew;
    p->m_normal = normal;
    p->m_scale[0] = sxNew;
    p->m_scale[1] = syNew;
    p->m_scale[2] = szNew;
    p->m_rotation = intoFullTurn(angleNew);
    const WzDbObjectIteratorPtr pIterator = p->newIterator(true, true);
    for (; !pIterator->done(); pIterator->step(true, true))
    {
        const WzDbObjectPtr pObject = pIterator->entity(WzDb::kForWrite, false);
        // Attributes only: a list read from a file may name this reference or
        // another one that names it back, which must not turn into a loop.
        if (auto* pAttribute = dynamic_cast<WzDbAttribute*>(pObject.get())) pAttribute->transformBy(xform);
    }
    // Extended data can hold points and distances that belong to the placement, so they go through
    // the same transform.
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbBlockReference::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    // Separates two refusals. A shear makes the axes oblique and gives eInvalidInput; a scaling by
    // (2, 1, 1) keeps them perpendicular and gives the non-uniform scaling error. Both are found
    // before a copy is made.
    const WzGeVector3d x = xform.getCsXAxis(), y = xform.getCsYAxis(), z = xform.getCsZAxis();
    if (!x.isPerpendicularTo(y) || !y.isPerpendicularTo(z) || !x.isPerpendicularTo(z)) return eInvalidInput;
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    return WzDbEntity::subGetTransformedCopy(xform, pCopy);
}

void WzDbBlockReference::subClose()
{
    WzDbEntity::subClose();
    // Runs after the entity's own closing step and reports its errors as warnings rather than
    // throwing them.
    refImpl(this)->finishClose(this);
}

void WzDbBlockReference::audit(WzAuditInfo* pAuditInfo) { WzDbEntity::audit(pAuditInfo); }

void WzDbBlockReference::copyContentsFrom(const WzRxObject* pSource)
{
    if (!pSource) throw WzError(eNullObjectPointer);
    const auto* pFrom = dynamic_cast<const WzDbBlockReference*>(pSource);
    if (!pFrom) throw WzError(eWrongObjectType);
    // The same class: the whole object, its attributes copied with it.
    if (pFrom->dynamicClass() == dynamicClass())
    {
        WzDbEntity::copyContentsFrom(pSource);
        return;
    }
    // Another class built on the reference: the reference level only.
    requireWriteOpen(true, true);
    WzDbBlockReferenceImpl* p = refImpl(this);
    WzDbDatabase* pDb = pFrom->database();
    // A target that has no database yet takes the source's.
    if (!p->m_pDatabase) p->m_pDatabase = pDb;
    WzStaticRxObject<WzDbDwgCopyFilerForClone> filer(pDb);
    // The reference level is copied by writing it to a filer in memory and reading it back, so the
    // write and read methods must handle the same fields in the same order. The rewind between
    // them is needed because both use one filer.
    pFrom->writeBlockReferenceDwg(&filer);
    filer.seek(0, 0);
    // Reading replaces the list of persistent reactors, so the target's own list is saved and put
    // back afterwards.
    const WzDbObjectIdArray reactors = p->m_persistentReactors;
    readBlockReferenceDwg(&filer);
    p->m_persistentReactors = reactors;
    // The source's attributes stay its own: the copy gets copies of them.
    p->clearList();
    // The list and the end marker just read name objects owned by the source. Both must be cleared
    // before copyFrom fills in copies, or two references would claim the same attributes.
    p->setSequenceEndId(WzDbObjectId());
    p->copyFrom(*refImpl(pFrom));
    // The block lists the source, not this object, so the flag must not come over with the copy.
    p->m_registered = false;
    copyXData(pFrom, this);
    copyPropertiesFrom(pFrom);
}

void WzDbBlockReference::subHandOverTo(WzDbObject* pNew)
{
    WzDbBlockReferenceImpl* p = refImpl(this);
    // The ids are read before the base step, which may take them away from this object.
    const WzDbObjectId ownId = p->m_id;
    const WzDbObjectId blockId = p->m_blockRecordId;
    WzDbEntity::subHandOverTo(pNew);
    p->m_registered = false;
    auto* pReference = dynamic_cast<WzDbBlockReference*>(pNew);
    if (pReference && refImpl(pReference)->m_blockRecordId == blockId)
    {
        // The new object takes over an id that the block already lists, so only the flag changes
        // hands and the list stays as it is.
        refImpl(pReference)->m_registered = true;
        return;
    }
    // Reached when the new object is no reference or inserts another block: the old block must
    // stop listing the id.
    if (!ownId.isNull() && !blockId.isNull()) WzDbBlockTableRecord::removeBlockReferenceFromRecord(blockId, ownId);
    if (!pReference) return;
    // A taker inserting another block is listed there under the id it
    // takes over (it has none of its own yet).
    WzDbBlockReferenceImpl* pTaker = refImpl(pReference);
    pTaker->m_registered = false;
    WzDbObjectPtr pObject;
    if (ownId.isNull() || pTaker->m_blockRecordId.isNull() ||
        pTaker->m_blockRecordId.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject)
        return;
    if (auto* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get())
        pTaker->m_registered = WzDbBlockTableRecord::addBlockReference(pBlock, ownId);
}

void WzDbBlockReference::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    if (!doSubents) return;
    // The end marker is a separate object that the entity step does not cover here. It is
    // optional, and without one nothing more is done.
    if (const WzSmartPtr<WzDbSequenceEnd> pEnd = refImpl(this)->openSequenceEnd(WzDb::kForWrite))
        pEnd->applyDatabaseDefaults(pDb, false);
}

WzResult WzDbBlockReference::setLayer(const WzDbObjectId& layerId, bool doSubents, bool allowHidden)
{
    const WzResult result = WzDbEntity::setLayer(layerId, doSubents, allowHidden);
    if (result != eOk) return result;
    WzDbBlockReferenceImpl* p = refImpl(this);
    // The end marker follows the reference's layer. The layer is read back from the record after
    // the entity step has accepted it, and a reference without a marker is finished here.
    if (p->sequenceEndId().isNull()) return eOk;
    if (const WzSmartPtr<WzDbSequenceEnd> pEnd = p->openSequenceEnd(WzDb::kForWrite))
        pEnd->setLayer(p->layerId(), false, true);
    return eOk;
}

WzResult WzDbBlockReference::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbBlockReferenceImpl* p = refRead(this);
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = p->openBlock();
    // A missing block is an error that is thrown with the lost id, while a block that forbids
    // exploding gives an ordinary result code.
    if (!pBlock) throw WzError_WithId(eInvalidInput, p->m_blockRecordId, WzString());
    if (!pBlock->explodable()) return eCanNotExplodeEntity;
    auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kPlain, p->m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    return pCollector->explodeEntity(const_cast<WzDbBlockReference*>(this), entities);
}

// --- load step over a whole drawing --------------------------------------------------------------

void wzRestoreBlockReferencesAfterLoad(WzDbDatabase* pDb)
{
    // Takes the load step for each block reference in the drawing's blocks. It calls
    // restoreOwnData instead of restoreAfterLoad, so that registration can go through the table of
    // listed ids below.
    if (!pDb) return;
    const int version = pDb->sourceFileVersion();
    // The references each block lists already (some files list them), so
    // that every reference is listed once without a search per reference.
    std::unordered_map<const WzDbStub*, std::unordered_set<const WzDbStub*>> listed;
    auto register1 = [&](WzDbBlockReferenceImpl* pImpl) {
        // References that are registered already, or lack an id or a block, need no entry.
        if (pImpl->m_registered || pImpl->m_id.isNull() || pImpl->m_blockRecordId.isNull()) return;
        WzDbObjectPtr pObject;
        if (pImpl->m_blockRecordId.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) return;
        auto* pBlock = tryCast<WzDbBlockTableRecord>(pObject.get()).get();
        if (!pBlock) return;
        auto found = listed.find(pImpl->m_blockRecordId.stub());
        if (found == listed.end())
        {
            // The block's list is read once, at the first reference to that block. Later
            // references are looked up in the set, which avoids searching a long list again for
            // each of them.
            std::unordered_set<const WzDbStub*> ids;
            const WzDbObjectIdArray refs = pBlock->blockReferenceIds();
            for (std::uint32_t i = 0; i < refs.length(); ++i) ids.insert(refs[i].stub());
            found = listed.emplace(pImpl->m_blockRecordId.stub(), std::move(ids)).first;
        }
        // The insertion tells whether the id is new to the block. If it is, the block is told; if
        // the file listed it already, only the flag is set, so no id is listed twice.
        if (found->second.insert(pImpl->m_id.stub()).second)
            pImpl->m_registered = WzDbBlockTableRecord::addBlockReference(pBlock, pImpl->m_id);
        else
            pImpl->m_registered = true;
    };
    const auto isReference = [](const WzDbObject* pObject) {
        const WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
        return wzCachedDynamicCast<const WzDbBlockReferenceImpl>(pImpl) != nullptr;
    };
    forEveryBlockEntity(pDb, isReference, [&](WzDbObjectPtr& pObject, const WzDbObjectId&) {
        auto* pImpl = wzCachedDynamicCast<WzDbBlockReferenceImpl>(WzDbObjectImpl::getImpl(pObject.get()));
        // markComposedForLoad lets an object through once, so a reference already put together by
        // an earlier step is not processed a second time.
        if (!pImpl || !pObject->markComposedForLoad()) return;
        try
        {
            if (pImpl->restoreOwnData(pObject.get(), 0, version)) register1(pImpl);
        }
        catch (const WzError& error)
        {
            // The error is caught per reference: one that cannot be restored gives a warning and
            // the walk goes on with the next.
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(error.code());
        }
    });
}
