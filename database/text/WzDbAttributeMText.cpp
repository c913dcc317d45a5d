// The embedded multiline text of multiline attributes and definitions: made
// and refreshed from the text data, given the attribute's scales, dropped
// from its kept layout at close, and the close steps that rebuild it.

#include <cmath>
#include <memory>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/fields/WzDbField.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbAttributeCodes.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzString kScales(kWzAnnotationScalesCollection);

WzDbAttributeImpl* mtextOwnerRecord(const WzDbText* p)
{
    return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
}

// Closing runs where nothing may be thrown: a text that cannot be rebuilt
// keeps its last form and the host is told.
void warnNotRebuilt(WzDbDatabase* pDb, const WzError& e)
{
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return;
    WzString text(u"Multiline attribute not rebuilt: ");
    text += e.description();
    pServices->warning(text);
}
} // namespace

WzDbMText* WzDbAttributeImpl::embeddedMText() const { return dynamic_cast<WzDbMText*>(m_pMText.get()); }

void WzDbAttributeImpl::setTextString(WzDbObject* pObject, const WzString& text)
{
    WzDbTextImpl::setTextString(pObject, text);
    if (WzDbMText* pMText = embeddedMText()) pMText->setContents(m_textString);
}

void WzDbAttributeImpl::setPositionForContext(WzDbText* pText, const WzGePoint3d& ocsPoint,
                                              WzDbTextObjectContextData* pData, bool isAlignment)
{
    WzDbTextImpl::setPositionForContext(pText, ocsPoint, pData, isAlignment);
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(m_normal);
    if (const auto pBoxes = tryCast<WzDbMTextAttributeObjectContextData>(pData))
        if (const WzDbMTextObjectContextDataPtr pBox = pBoxes->mtextContextData())
        {
            const WzGePoint2d a = pData->alignmentPoint();
            pBox->setLocation(WzGePoint3d(a.x, a.y, m_elevation).transformBy(toWorld));
        }
    WzDbMText* pMText = embeddedMText();
    if (!pMText || isAlignment || (pData && !pData->isDefault())) return;
    static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pMText))->clearLayoutCache();
    // Where the rebuild at close puts it: the alignment point of an aligned
    // text, else the top of the text above its start point.
    if (m_horizontalMode != 0 || m_verticalMode != 0)
    {
        pMText->setLocation(WzGePoint3d(m_alignmentPoint.x, m_alignmentPoint.y, m_elevation).transformBy(toWorld));
        return;
    }
    WzGeVector3d up = WzGeVector3d::kYAxis;
    up.rotateBy(m_rotation, WzGeVector3d::kZAxis).transformBy(toWorld);
    pMText->setLocation(WzGePoint3d(m_position.x, m_position.y, m_elevation).transformBy(toWorld) + up * m_height);
}

void WzDbAttributeImpl::applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                         const WzDbObjectContextData* pPrevious)
{
    WzDbTextImpl::applyContextData(pEntity, pData, pPrevious);
    WzDbMText* pMText = embeddedMText();
    if (!pMText || !pPrevious) return;
    const auto pTo = tryCast<WzDbMTextAttributeObjectContextData>(pData);
    const auto pFrom = tryCast<WzDbMTextAttributeObjectContextData>(pPrevious);
    const WzDbMTextObjectContextDataPtr pToBox = pTo ? pTo->mtextContextData() : nullptr;
    if (!pToBox) return;
    const WzDbMTextObjectContextDataPtr pFromBox = pFrom ? pFrom->mtextContextData() : nullptr;
    static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pMText))->applyContextData(pMText, pToBox.get(), pFromBox.get());
}

void WzDbAttributeImpl::updateMTextAttribute(WzDbText* pText, const WzDbObjectContextData* pData, WzDbObject* pOwner)
{
    WzDbMText* pMText = embeddedMText();
    if (!pMText)
    {
        const WzSmartPtr<WzDbMText> pNew = WzDbMText::createInstance();
        m_pMText = WzRxObjectPtr(pNew.get());
        pMText = pNew.get();
    }
    pMText->copyPropertiesFrom(pText, true);
    if (pMText->contents().isEmpty()) pMText->setContents(m_textString);

    // The text's up direction in the world; a backward text is seen from
    // the other side of its plane.
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(m_normal);
    double rotation = m_rotation;
    WzGeVector3d normal = m_normal;
    WzGeVector3d up = WzGeVector3d::kYAxis;
    up.rotateBy(rotation, WzGeVector3d::kZAxis).transformBy(toWorld);
    if (m_generationFlags & kBackward)
    {
        normal = -normal;
        WzGeVector3d x = WzGeVector3d::kXAxis;
        x.rotateBy(rotation, WzGeVector3d::kZAxis);
        x = -x;
        x.transformBy(toWorld).transformBy(WzGeMatrix3d::worldToPlane(normal));
        rotation = std::atan2(x.y, x.x);
        if (rotation < 0.0) rotation += 2.0 * M_PI;
    }
    const double height = pText->height();
    const WzGePoint3d location =
        m_horizontalMode != 0 || m_verticalMode != 0 ? pText->alignmentPoint() : pText->position() + up * height;
    pMText->setLocation(location);
    pMText->setNormal(normal);
    pMText->setRotation(rotation);
    if (height > 0.0) pMText->setTextHeight(height);
    const WzDbObjectId styleId = resolvedStyleId();
    if (!styleId.isNull()) pMText->setTextStyle(styleId);
    pMText->setAttachment(wzattribute::mtextAttachmentForModes(m_horizontalMode, m_verticalMode));
    if (!pOwner) return;
    // The value's field shows in the embedded text too.
    if (pOwner->hasFields() && pMText->database())
        if (const WzDbObjectPtr pField = pOwner->getField(WzString(u"TEXT"), WzDb::kForRead))
            pMText->setField(WzString(u"TEXT"), pField.get());
    if (const auto pBoxes = tryCast<WzDbMTextAttributeObjectContextData>(pData))
        if (const WzDbMTextObjectContextDataPtr pBox = pBoxes->mtextContextData())
            static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pMText))->applyContextData(pMText, pBox.get(), pBox.get());
    copyScaleContextsToMText(pOwner);
}

void WzDbAttributeImpl::copyScaleContextsToMText(WzDbObject*)
{
    WzDbMText* pMText = embeddedMText();
    if (!pMText) return;
    const WzDbContextDataSet* pSet = contextDataSet();
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(kScales) : nullptr;
    if (!pList || pList->isEmpty()) return;
    WzDbContextDataSet* pTextSet = wzContextDataSet(pMText);
    if (!pTextSet) return;
    WzDbContextDataList* pTarget = pTextSet->findCollection(kScales);
    if (pTarget)
        pTarget->purge(true);
    else
    {
        auto pNew = std::make_unique<WzDbContextDataList>(kScales);
        pTarget = pNew.get();
        if (pTextSet->addCollection(std::move(pNew)) != eOk) return;
    }
    for (std::size_t i = 0; i < pList->size(); ++i)
        if (const auto pBoxes = tryCast<WzDbMTextAttributeObjectContextData>(pList->entry(i).m_pData.get()))
            if (const WzDbMTextObjectContextDataPtr pBox = pBoxes->mtextContextData()) pTarget->add(pBox.get());
}

void WzDbAttributeImpl::invalidateMTextCache(WzDbObject* pObject)
{
    if (!isSet(kGraphicsChanged)) return;
    if (!isSet(kOpenForUndo)) m_savedPositionValid = false;
    WzDbMText* pMText = embeddedMText();
    if (!pMText) return;
    static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pMText))->clearLayoutCache();
    (void)pObject;
    if (!pMText->hasFields()) return;
    // The value's field that the embedded text shows may be gone since (its
    // owner's field removed or erased): the name is dropped, the contents
    // stay. This runs in the close, where a failure would escape.
    const WzString key(u"TEXT");
    const WzDbObjectId fieldId = pMText->getFieldId(key);
    WzDbObjectPtr pField;
    if (fieldId.isNull())
        pField = pMText->getField(key, WzDb::kForRead);
    else if (fieldId.openObject(pField, WzDb::kForRead, false) != eOk)
    {
        pMText->removeField(key);
        return;
    }
    if (const auto* p = dynamic_cast<const WzDbField*>(pField.get()))
        static_cast<WzDbMTextImpl*>(WzDbObjectImpl::getImpl(pMText))->m_contents =
            p->getFieldCode(WzDbField::kEvaluatedText);
}

// --- building and closing ------------------------------------------------------------------------

namespace
{
// The embedded text is made again from the text's own data. At close the
// object is still open for write and its undo record was written when it was
// opened; opening it for write again there would enrol it anew in the
// transaction that is closing it, which would close it again, without end.
void rebuildMTextAttribute(WzDbText* p)
{
    WzDbAttributeImpl* r = mtextOwnerRecord(p);
    const WzSmartPtr<WzDbObjectContextData> pData = r->currentScaleContextData(p);
    r->updateMTextAttribute(p, pData.get(), p);
}
} // namespace

void WzDbAttributeFields::buildMTextAttribute(WzDbText* p)
{
    p->requireWriteOpen(true, true);
    rebuildMTextAttribute(p);
}

void WzDbAttribute::subClose()
{
    WzDbText::subClose();
    WzDbAttributeImpl* p = mtextOwnerRecord(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    if (p->isSet(WzDbObjectImpl::kGraphicsChanged) && !isUndoing() && !(pDb && pDb->isReadingFile()))
    {
        p->invalidateMTextCache(this);
        if (p->embeddedMText())
        {
            try
            {
                rebuildMTextAttribute(this);
            }
            catch (const WzError& e)
            {
                warnNotRebuilt(pDb, e);
            }
        }
    }
    p->m_mtextType = p->m_pMText ? 2 : 1;
}

void WzDbAttributeDefinition::subClose()
{
    WzDbText::subClose();
    WzDbAttributeImpl* p = mtextOwnerRecord(this);
    if (p->embeddedMText())
    {
        try
        {
            rebuildMTextAttribute(this);
        }
        catch (const WzError& e)
        {
            warnNotRebuilt(p->m_pDatabase, e);
        }
        p->m_mtextType = 4;
    }
    else
        p->m_mtextType = 1;
    p->invalidateMTextCache(this);
}

// --- accessors -------------------------------------------------------------------------------------

WzSmartPtr<WzDbMText> WzDbAttributeFields::mtextAttribute(const WzDbText* p)
{
    WzDbObject::requireReadOpen(p);
    return WzSmartPtr<WzDbMText>(mtextOwnerRecord(p)->embeddedMText());
}

void WzDbAttributeFields::setMTextAttribute(WzDbText* p, WzDbMText* pMText)
{
    p->requireWriteOpen(true, true);
    WzDbAttributeImpl* r = mtextOwnerRecord(p);
    if (r->m_pMText.get() != pMText) r->m_pMText = WzRxObjectPtr(pMText);
}

WzSmartPtr<WzDbMText> WzDbAttribute::mtextAttribute() const { return WzDbAttributeFields::mtextAttribute(this); }
WzSmartPtr<WzDbMText> WzDbAttributeDefinition::mtextAttribute() const
{
    return WzDbAttributeFields::mtextAttribute(this);
}
