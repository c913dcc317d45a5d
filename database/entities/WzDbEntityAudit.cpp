// The audit of the properties every entity shares.

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// Whether the id opens (not erased) as a record of the class; errors while
// opening count as no. A record found sound once in this audit and not
// erased since is not opened again.
bool opensAs(const WzDbObjectId& id, const char16_t* className, WzAuditInfo* pAuditInfo)
{
    if (id.isNull()) return false;
    // Notes are kept per record and class name. The erased flag is asked afresh, since a note
    // outlives a later erase.
    if (pAuditInfo->isKnownSound(id.stub(), className) && !id.isErased()) return true;
    try
    {
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const bool sound = pObject && !pObject->isErased() && isOfClassNamed(pObject.get(), className);
        if (sound) pAuditInfo->noteSound(id.stub(), className);
        return sound;
    }
    catch (const WzError&)
    {
        return false;
    }
}

// Membership goes by id, whatever the entry is called. A null dictionary id or an object of
// another class gives false.
bool dictionaryHolds(const WzDbObjectId& dictionaryId, const WzDbObjectId& id)
{
    if (dictionaryId.isNull()) return false;
    const WzSmartPtr<WzDbDictionary> pDictionary = tryCast<WzDbDictionary>(dictionaryId.open(WzDb::kForRead).get());
    return pDictionary && pDictionary->hasObject(id);
}
// A material record the material dictionary holds; remembered like opensAs.
bool soundMaterial(WzDbDatabase* pDb, const WzDbObjectId& material, WzAuditInfo* pAuditInfo)
{
    // A key of its own beside the class name: opensAs notes under u"AcDbMaterial" only that the
    // record opens, this one that the dictionary holds it too.
    static constexpr char16_t kHeldMaterial[] = u"AcDbMaterial in the material dictionary";
    if (pAuditInfo->isKnownSound(material.stub(), kHeldMaterial) && !material.isErased()) return true;
    const bool sound =
        opensAs(material, u"AcDbMaterial", pAuditInfo) && dictionaryHolds(pDb->materialDictionaryId(false), material);
    if (sound) pAuditInfo->noteSound(material.stub(), kHeldMaterial);
    return sound;
}
} // namespace

// Checks one property after another: each fault is reported, and only with fixErrors is the
// property overwritten with a default. Without it the entity's shared properties are left as they
// were.
void WzDbEntityImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    // Runs before the guard below, so the base audit also happens for an object without a
    // database.
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    auto* pEntity = wzCachedDynamicCast<WzDbEntity>(pObject);
    WzDbDatabase* pDb = m_pDatabase;
    if (!pEntity || !pAuditInfo || !pDb) return;
    const bool fix = pAuditInfo->fixErrors();
    std::int32_t found = 0;
    auto report = [&](const WzString& value, const WzString& validation, const WzString& defaultText)
    {
        ++found;
        pAuditInfo->reportError(pObject, value, validation, defaultText);
    };
    // Made only when something is reported: most entities are sound.
    const auto invalid = [pDb] { return auditMessage(pDb, eInvalid); };

    if (m_plotStyleNameType == 3)
    {
        // A null id stands for the database's default plot style, so it is that one which is
        // tested and named in the report.
        const WzDbObjectId id = m_plotStyleNameId.isNull() ? defaultPlotStyleNameId(pDb) : m_plotStyleNameId;
        const WzDbObjectId dictionaryId = pDb->plotStyleNameDictionaryId(true);
        bool sound = false;
        try
        {
            // The null test comes first so that a null id is never opened; a throw from any part
            // leaves sound false.
            sound = !id.isNull() && id.open(WzDb::kForRead) && dictionaryHolds(dictionaryId, id);
        }
        catch (const WzError&)
        {
        }
        if (!sound)
        {
            report(auditMessageArgs(pDb, ePlotStyleNameId, WzDbObjectId::handleText(id).chars()), invalid(),
                   auditMessage(pDb, eSetToByLayer2));
            if (fix)
            {
                // The type leaves 3, so no name is needed any more. The flag marks type 0 as
                // given, which keeps applyDatabaseDefaults from putting the database's current
                // type in its place.
                m_plotStyleNameType = 0;
                m_plotStyleNameId = WzDbObjectId();
                m_setFlags |= kPlotStyleSet;
            }
        }
    }

    // Colours by method beyond true colour carry an index that must be one.
    if (m_entityColor.colorMethod() > WzCmEntityColor::kByColor)
    {
        // Unchecked: the index is what is being checked.
        WzCmEntityColor indexed((std::uint32_t(WzCmEntityColor::kByACI) << 24) | m_entityColor.colorIndex());
        // Works on the copy, so without fix the entity keeps its colour. With fix it takes the
        // copy, whose method is kByACI whatever it was before.
        if (!auditColorIndex(indexed, pAuditInfo, pDb->appServices(), pObject))
        {
            pAuditInfo->reportError(pObject, auditMessage(pDb, eColorValue), WzString(), WzString());
            if (fix) m_entityColor = indexed;
        }
    }

    // Written as a negated test to catch NaN, which compares false with everything: 0.0, -2.5 and
    // NaN all fail the first half. Infinity is greater than 0.0, so only isfinite stops it.
    if (!(m_linetypeScale > 0.0) || !std::isfinite(m_linetypeScale))
    {
        report(auditMessageArgs(pDb, eNameValueReal, u"LinetypeScale", m_linetypeScale),
               auditMessage(pDb, eNotPositive), auditMessageArgs(pDb, eSetToReal, 1.0));
        if (fix) m_linetypeScale = 1.0;
    }

    const WzDbObjectId linetype = linetypeId();
    if (!opensAs(linetype, u"AcDbLinetypeTableRecord", pAuditInfo))
    {
        report(auditMessageArgs(pDb, eLineTypeId, WzDbObjectId::handleText(linetype).chars()), invalid(),
               auditMessageArgs(pDb, eSetToDefaultLineType, u"ByLayer"));
        if (fix) pEntity->setLinetype(pDb->byLayerLinetypeId(), true);
    }

    const WzDbObjectId layer = layerId();
    if (!opensAs(layer, u"AcDbLayerTableRecord", pAuditInfo))
    {
        report(auditMessageArgs(pDb, eLayerId, WzDbObjectId::handleText(layer).chars()), invalid(),
               auditMessageArgs(pDb, eSetToDefaultLayer, u"0"));
        if (fix) pEntity->setLayer(pDb->layerZeroId(), true, true);
    }

    const WzDbObjectId material = materialId();
    // A null material is accepted here, while a null linetype or layer fails in opensAs and is
    // reported.
    if (!material.isNull() && !soundMaterial(pDb, material, pAuditInfo))
    {
        report(auditMessageArgs(pDb, eMaterialId, WzDbObjectId::handleText(material).chars()), invalid(),
               auditMessage(pDb, eSetToByLayer3));
        if (fix)
        {
            // Id and mode change together: the DWG writer takes its code from the id, but from the
            // mode when the id is null.
            m_materialId = pDb->byLayerMaterialId();
            setMaterialMode(kMaterialByLayer);
        }
    }

    if (found == 0) return;
    pAuditInfo->errorsFound(found);
    // Everything counted in found has a fix above, so the totals match: a bad scale and a bad
    // layer give 2 found and, with fix, 2 fixed.
    if (fix) pAuditInfo->errorsFixed(found);
}
