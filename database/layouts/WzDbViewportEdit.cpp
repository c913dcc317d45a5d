// The viewport entity in the object life cycle: its audit, the defaults a
// new viewport takes from its database, the work done when a changed
// viewport closes, the removal of per-viewport layer overrides on erase,
// and how it follows its clip boundary entity.

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/dbcontext/WzDbViewportViewportData.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeExtents3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// Keeps a viewport and the entity that bounds it in step, and repairs or completes the viewport's
// own data. On close the viewport passes its erase or unerase on to the clip entity; onErase
// carries the same change the other way, and onModify hands a changed clip box to followClipBox.
// These paths share m_followingClip through FollowGuard, so whichever starts first blocks the ones
// it sets off. They do their work inside followSafely, which turns a WzError into a warning. The
// defaults and the close both take a missing visual style from wireframeVisualStyle.
WzDbViewportImpl* viewportState(const WzDbViewport* p)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// The increment a drawing of that measurement starts with.
double defaultIncrement(const WzDbDatabase* pDb)
{
    // Without a database the result is 0.5, so a caller needs no null check of its own.
    return pDb && pDb->getMEASUREMENT() != 0 ? 10.0 : 0.5;
}

// The "2dWireframe" visual style of the database; null when there is none.
WzDbObjectId wireframeVisualStyle(WzDbDatabase* pDb)
{
    if (!pDb) return WzDbObjectId();
    // Asked while the viewport closes: a named-objects dictionary that does
    // not open (a damaged drawing) leaves the viewport without a style
    // instead of throwing out of the close.
    try
    {
        const WzDbObjectId dictId = pDb->visualStyleDictionaryId(true);
        const WzDbObjectPtr pObject = dictId.isNull() ? WzDbObjectPtr() : dictId.open(WzDb::kForRead);
        // A dictionary that did not open, or an object of another class, gives null here and so a
        // null style id.
        const auto* pDict = dynamic_cast<const WzDbDictionary*>(pObject.get());
        return pDict ? pDict->getAt(WzString(u"2dWireframe")) : WzDbObjectId();
    }
    catch (const WzError&)
    {
        return WzDbObjectId();
    }
}

// Marks a viewport while it makes its clip entity follow it (or follows
// it), so that the notifications this causes do not come round again.
class FollowGuard
{
public:
    // Only a guard that finds the flag clear takes hold of the viewport. A nested guard keeps
    // null, so entered() is false and its destructor leaves the flag to the outer guard.
    explicit FollowGuard(WzDbViewportImpl* p) : m_p(p->m_followingClip ? nullptr : p)
    {
        if (m_p) m_p->m_followingClip = true;
    }
    ~FollowGuard()
    {
        // Runs on an exception too, so a failed follow does not leave the viewport deaf to its
        // clip entity.
        if (m_p) m_p->m_followingClip = false;
    }
    // A copy would clear the flag at its own end, while the first guard is still at work.
    FollowGuard(const FollowGuard&) = delete;
    FollowGuard& operator=(const FollowGuard&) = delete;
    bool entered() const noexcept { return m_p != nullptr; }

private:
    // Null when following was already under way for this viewport.
    WzDbViewportImpl* m_p;
};
// Following runs while an object closes: a refusal leaves things as they
// were and goes to the host services as a warning instead of out of the
// close.
template <class Fn>
void followSafely(const WzDbViewport* pViewport, Fn&& follow)
{
    try
    {
        follow();
    }
    catch (const WzError& e)
    {
        // With no database or no host services the refusal is dropped silently. Exceptions other
        // than WzError still leave this function.
        WzDbDatabase* pDb = pViewport->database();
        if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
            pServices->warning(nullptr, e.code(), pViewport->objectId().stub());
    }
}
} // namespace

bool WzDbViewportImpl::hasLiveClipEntity() const noexcept
{
    // The status bit alone is not enough: the id may be unset, or the entity may be erased while
    // the viewport still refers to it.
    return hasStatus(kNonRectClip) && m_clipEntityId.isValid() && !m_clipEntityId.isErased();
}

void WzDbViewportImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbEntityImpl::audit(pObject, pAuditInfo);
    auto* pViewport = static_cast<WzDbViewport*>(pObject);
    const bool fix = pAuditInfo->fixErrors();
    std::int32_t errors = 0;
    // Called just before a repair, so a viewport without faults, or an audit that only reports, is
    // not upgraded to write access here.
    auto writable = [&] {
        if (!pViewport->isWriteEnabled()) pViewport->upgradeOpen();
        pViewport->requireWriteOpen();
    };
    auto report = [&](const WzString& value, const WzString& validation, const WzString& fixText) {
        ++errors;
        pAuditInfo->reportError(pObject, value, validation, fixText);
    };

    // 2, 3: sizes that are no positive numbers.
    if (!(m_width > 1e-10))
    {
        // The comparison is negated so that NaN, which fails every comparison, is caught along
        // with zero and negative widths.
        report(formatMessageArgs(eWidth, m_width), formatMessage(eNotPositive), formatMessageArgs(eSetToReal, 1.0));
        if (fix)
        {
            writable();
            m_width = 1.0;
        }
    }
    if (!(m_viewportHeight > 1e-10))
    {
        report(formatMessageArgs(eHeight, m_viewportHeight), formatMessage(eNotPositive),
               formatMessageArgs(eSetToReal, 1.0));
        if (fix)
        {
            writable();
            m_viewportHeight = 1.0;
        }
    }

    // 4: snap increments; the fixed X gives Y its value.
    WzDbDatabase* pDb = pViewport->database();
    const double d = pDb && pDb->getMEASUREMENT() == 1 ? 10.0 : 0.5;
    if (!(m_snapIncrements.x >= 1e-13))
    {
        report(formatMessageArgs(eSnapXIncrement, m_snapIncrements.x), formatMessage(eNotPositive),
               formatMessageArgs(eSetToReal, d));
        if (fix)
        {
            writable();
            m_snapIncrements.x = m_snapIncrements.y >= 1e-13 ? m_snapIncrements.y : d;
        }
    }
    if (!(m_snapIncrements.y >= 1e-13))
    {
        report(formatMessageArgs(eSnapYIncrement, m_snapIncrements.y), formatMessage(eNotPositive),
               formatMessageArgs(eSetToReal, d));
        if (fix)
        {
            writable();
            // X was repaired just above, so it is usable by now. With both increments at 0 in a
            // database whose MEASUREMENT is 1, X becomes 10.0 and Y then copies 10.0; the two
            // steps must keep this order.
            m_snapIncrements.y = m_snapIncrements.x;
        }
    }

    // 5: the overall viewport lives on layer "0".
    if (pDb && pViewport->isOverallViewport())
    {
        const WzDbObjectId zero = pDb->layerZeroId();
        // A null layer id counts as layer "0" and is not an error.
        const WzDbObjectId layer = layerId().isNull() ? zero : layerId();
        if (layer != zero)
        {
            const WzString toZero = formatMessageArgs(eSetToDefaultLayer, u"0");
            report(formatMessageArgs(eLayerId, WzDbObjectId::handleText(layer).chars()), toZero, toZero);
            if (fix)
            {
                writable();
                pViewport->setLayer(zero, false, true);
            }
        }
    }

    // 6: a saved UCS needs two axes.
    if (m_ucsPerViewport && (m_ucsXAxis.isZeroLength() || m_ucsYAxis.isZeroLength()))
    {
        report(formatMessage(eViewportSavedUCS), formatMessage(eInvalid), WzString());
        if (fix)
        {
            writable();
            // With both axes missing the UCS falls back to the world X and Y axes. With one
            // missing, the other is kept and a perpendicular to it fills the gap.
            if (m_ucsXAxis.isZeroLength() && m_ucsYAxis.isZeroLength())
            {
                m_ucsXAxis = WzGeVector3d(1.0, 0.0, 0.0);
                m_ucsYAxis = WzGeVector3d(0.0, 1.0, 0.0);
            }
            else if (m_ucsXAxis.isZeroLength())
                m_ucsXAxis = m_ucsYAxis.perpVector();
            else
                m_ucsYAxis = m_ucsXAxis.perpVector();
        }
    }

    // 7: a clip bit without a clip entity; counted, not reported.
    if (hasStatus(kNonRectClip) && !m_clipEntityId.isValid())
    {
        // Only an id that is not valid counts. The bit is not cleared merely because the entity is
        // erased, which hasLiveClipEntity tests separately.
        ++errors;
        if (fix)
        {
            writable();
            setStatus(kNonRectClip, false);
        }
    }

    if (errors == 0) return;
    pAuditInfo->errorsFound(errors);
    // Found and fixed can share one number because each check above that counts an error also
    // repairs it when fixing is on. A new check without a repair would make this total wrong.
    if (fix) pAuditInfo->errorsFixed(errors);
}

void WzDbViewport::subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    if (!pDb) pDb = database();
    // Thrown before anything is changed, so the viewport keeps its old values when there is no
    // database to take defaults from.
    if (!pDb) throw WzError(eNoDatabase);
    WzDbEntity::subSetDatabaseDefaults(pDb, doSubents);
    WzDbViewportImpl* p = viewportState(this);
    const double d = defaultIncrement(pDb);
    p->m_snapIncrements = WzGeVector2d(d, d);
    p->m_gridIncrements = WzGeVector2d(d, d);
    // Unlike the increments, which are overwritten, a style that is already set stays.
    if (p->m_visualStyleId.isNull()) p->m_visualStyleId = wireframeVisualStyle(pDb);
}

bool closeJoinsLayoutLists(const WzDbObject* pObject)
{
    const auto* pViewport = wzCachedDynamicCast<const WzDbViewport>(pObject);
    // True while the viewport still waits for subClose to add it to its layout's lists; subClose
    // clears the flag.
    return pViewport && viewportState(pViewport)->m_layoutUpdatePending;
}

void WzDbViewport::subClose()
{
    WzDbViewportImpl* p = viewportState(this);
    WzDbDatabase* pDb = database();
    // While a file is being read, its objects may not all be there yet, so joining lists,
    // following the clip entity and choosing a style are all left out.
    if (pDb && pDb->isReadingFile())
    {
        WzDbEntity::subClose();
        return;
    }
    // Taken once at the start, because both the list joining and the visual style below depend on
    // it.
    const bool isNew = isNewlyCreated() && isWriteEnabled();
    // A new viewport, or one switched on outside the lists, joins its
    // layout's lists when it closes.
    const bool joins = p->m_layoutUpdatePending || (isNew && !ownerId().isNull());
    if (joins && !objectId().isNull())
    {
        // Cleared before the call, so a failed attempt is not repeated at the next close. The
        // error is swallowed and the close goes on.
        p->m_layoutUpdatePending = false;
        try
        {
            addViewportToLayout(this);
        }
        catch (const WzError&)
        {
        }
    }
    // The clip entity is erased and unerased with its viewport.
    const bool erased = objectId().isErased();
    // Acts only when the erased state changed during this open and the clip entity does not share
    // it yet. If the entity was erased first and took the viewport with it, the two states already
    // agree and nothing happens.
    if (isWriteEnabled() && !isUndoing() && p->isSet(WzDbObjectImpl::kErasedWhenOpened) != erased &&
        !p->m_clipEntityId.isNull() && p->m_clipEntityId.isErased() != erased)
    {
        const FollowGuard guard(p);
        if (guard.entered())
            followSafely(this, [&] {
                WzDbObjectPtr pClip;
                // The last argument admits erased objects; without it an unerased viewport could
                // not open its erased clip entity to bring it back.
                if (p->m_clipEntityId.openObject(pClip, WzDb::kForWrite, true) == eOk) pClip->erase(erased);
            });
    }
    // Must come before the base class close, while the viewport can still be changed.
    if (isNew && p->m_visualStyleId.isNull() && pDb) p->m_visualStyleId = wireframeVisualStyle(pDb);
    WzDbEntity::subClose();
}

WzResult WzDbViewport::subErase(bool erasing)
{
    WzDbDatabase* pDb = database();
    const WzDbObjectId self = objectId();
    if (pDb && !self.isNull() && !pDb->layerTableId().isNull())
    {
        // A layer table or layer that cannot be opened throws here, before the base class has
        // erased the viewport.
        const WzDbObjectPtr pTableObject = pDb->layerTableId().openOrThrow(WzDb::kForRead);
        const auto pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
        {
            const WzDbObjectPtr pObject = it->getRecordId().openOrThrow(WzDb::kForWrite);
            auto* pLayer = dynamic_cast<WzDbLayerTableRecord*>(pObject.get());
            if (!pLayer || !pLayer->hasViewportOverrides(self)) continue;
            pLayer->removeViewportOverrides(self);
            const WzDbObjectId dictId = pLayer->extensionDictionary();
            const WzDbObjectPtr pDictObject = dictId.isNull() ? WzDbObjectPtr() : dictId.open(WzDb::kForWrite);
            // Removing the overrides can leave the layer's extension dictionary with no entries;
            // an empty one is erased, one that holds other data stays.
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get()); pDict && pDict->numEntries() == 0)
                pDict->erase(true);
        }
    }
    return WzDbEntity::subErase(erasing);
}

void WzDbViewport::onErase(const WzDbObject* pObject, bool erased)
{
    WzDbEntity::onErase(pObject, erased);
    WzDbViewportImpl* p = viewportState(this);
    // Notifications from objects other than the clip entity are ignored, and so are changes made
    // by an undo.
    if (!pObject || pObject->objectId() != p->m_clipEntityId || pObject->isUndoing()) return;
    const FollowGuard guard(p);
    // Not entered when this erase was started by the viewport's own subClose, which is already
    // following.
    if (!guard.entered()) return;
    followSafely(this, [&] {
        WzDbObjectPtr pSelf;
        // Opened even if erased, since the clip entity's unerase has to reach an erased viewport.
        if (objectId().openObject(pSelf, WzDb::kForWrite, true) == eOk) pSelf->erase(erased);
    });
}

void WzDbViewport::onModify(const WzDbObject* pObject)
{
    WzDbEntity::onModify(pObject);
    WzDbViewportImpl* p = viewportState(this);
    if (!pObject || pObject->objectId() != p->m_clipEntityId || pObject->isUndoing()) return;
    WzDbDatabase* pDb = database();
    if (!pDb || pDb->isReadingFile()) return;
    const auto* pClip = dynamic_cast<const WzDbEntity*>(pObject);
    WzGeExtents3d box;
    if (!pClip || pClip->getGeomExtents(box) != eOk) return;
    const double dx = box.maxPoint().x - box.minPoint().x, dy = box.maxPoint().y - box.minPoint().y;
    // A flat, empty or infinite box cannot be a viewport's size. followClipBox also divides by dy
    // and relies on this test.
    if (!std::isfinite(dx) || !std::isfinite(dy) || std::fabs(dx) <= 1e-10 || std::fabs(dy) <= 1e-10) return;
    const FollowGuard guard(p);
    if (!guard.entered()) return;
    followSafely(this, [&] { followClipBox(box); });
}

void WzDbViewport::followClipBox(const WzGeExtents3d& box)
{
    WzDbViewportImpl* p = viewportState(this);
    const double dx = box.maxPoint().x - box.minPoint().x, dy = box.maxPoint().y - box.minPoint().y;
    const WzGePoint3d low = box.minPoint(), high = box.maxPoint();
    const WzGePoint3d newCenter((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, (low.z + high.z) / 2.0);

    double width = p->m_width, height = p->m_viewportHeight;
    // Copied before the setters below change the centre, as the target's shift is measured from
    // the old one.
    const WzGePoint3d oldCenter = p->m_centerPoint;
    // Erasing, unerasing or restyling the entity leaves its box as it was.
    if (newCenter.distanceTo(oldCenter) <= 1e-10 && std::fabs(dx - width) <= 1e-10 && std::fabs(dy - height) <= 1e-10)
        return;
    WzDbObjectPtr pSelf;
    if (objectId().openObject(pSelf, WzDb::kForWrite) != eOk) return;
    auto* pViewport = static_cast<WzDbViewport*>(pSelf.get());
    // A perspective view keeps its camera and field; only the rectangle on the paper follows the
    // box.
    if (!p->hasStatus(WzDbViewportImpl::kPerspective))
    {
        if (std::fabs(dx - width) > 1e-6 || std::fabs(dy - height) > 1e-6)
        {
            const bool noWidth = std::fabs(width) <= 1e-10, noHeight = std::fabs(height) <= 1e-10;
            if (noWidth || noHeight)
            {
                // One zero size beside a usable one gives no proportion to work from. The error
                // ends as a warning through followSafely, with the viewport's size and view not
                // yet touched.
                if (!(noWidth && noHeight)) throw WzError(eInvalidInput);
                // A viewport with no size yet takes the box's, so the scale below is 1 and the
                // field height stays as it was.
                height = dy;
                width = dx;
            }
        }
        // Model space stays in place on the paper: the field scales with the
        // height and the target follows the centre.
        const auto* pView = static_cast<const WzDbAbstractViewportDataForDbViewport*>(wzViewportEntityViewportData());
        const WzGePoint3d target = pView->target(pViewport);
        const WzGeVector3d direction = pView->direction(pViewport);
        const WzGeVector3d up = pView->upVector(pViewport);
        const double fieldHeight = pView->fieldHeight(pViewport);
        const WzGeVector3d across = up.crossProduct(direction).normal();
        // Keeps model units per paper unit constant: a field of 20 in a height of 10 becomes 20 /
        // 10 * 5 = 10 when the box is 5 high, still 2 to 1.
        const double newFieldHeight = fieldHeight / height * dy;
        const double newFieldWidth = newFieldHeight / height * width;
        // The paper shift is turned into model units by the same scale. With a box height of 5 and
        // a new field of 10, moving the centre up by 1 moves the target by 1 / 5 * 10 = 2 along
        // the up vector.
        const WzGePoint3d newTarget = target + across * ((newCenter.x - oldCenter.x) / dy * newFieldHeight) +
                                      up * ((newCenter.y - oldCenter.y) / dy * newFieldHeight);
        pView->setView(pViewport, newTarget, direction, up, newFieldWidth, newFieldHeight, false,
                       WzGeVector2d(0.0, 0.0));
    }
    pViewport->setCenterPoint(newCenter);
    pViewport->setHeight(dy);
    pViewport->setWidth(dx);
}
