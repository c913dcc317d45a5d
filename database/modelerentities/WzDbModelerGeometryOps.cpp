// What a region, 3D solid or body does beyond filing its record: the audit
// of its model, the boolean combination of two entities, and the
// conversions of the change GUID and the model when a drawing is saved for
// an older release or loaded from one.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzEmptyAcisError.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
constexpr std::uint32_t kModelerSatForm = 0x1000000;
constexpr std::uint32_t kModelerSabForm = 0x2000000;
constexpr const char16_t* kChangeGuidApp = u"ACAD_OBJECT_CHANGE_GUID";

bool modelerModelIsEmpty(WzStreamBuf* pModel) { return !pModel || pModel->size() == 0; }

// The creator of the modeler's bodies, loading the modeler on first need;
// null without the modeler.
WzSmartPtr<WzModelerGeometryCreator> modelerBodyCreator()
{
    const WzRxObjectPtr pService = modelerCreator();
    const auto* pClass = dynamic_cast<const WzRxClass*>(pService.get());
    if (!pClass) return WzSmartPtr<WzModelerGeometryCreator>();
    return tryCast<WzModelerGeometryCreator>(rxCreateObjectOf(pClass).get());
}

// The bodies of the model's bytes (the stream is rewound after).
std::vector<WzModelerGeometryPtr> modelerBodiesOf(WzModelerGeometryCreator* pCreator, WzStreamBuf* pModel)
{
    std::vector<WzModelerGeometryPtr> bodies;
    pModel->rewind();
    if (pCreator->readBodiesFromStream(bodies, pModel, true) != eOk) bodies.clear();
    pModel->rewind();
    return bodies;
}

// The bodies written as one model in a form; null when nothing came.
WzStreamBufPtr modelerWrittenAs(WzModelerGeometryCreator* pCreator, const std::vector<WzModelerGeometryPtr>& bodies,
                                std::uint32_t form)
{
    const WzMemoryStreamPtr pOut = newMemoryStream(4096);
    if (pCreator->writeBodiesToStream(bodies, pOut.get(), form, true) != eOk || pOut->size() == 0)
        return WzStreamBufPtr();
    pOut->rewind();
    return WzStreamBufPtr(pOut.get());
}

// The entity's own body when its slot makes one; otherwise every body the
// creator reads of the bytes (a model of several bodies, which no one body
// stands for). The stream is rewound after.
std::vector<WzModelerGeometryPtr> modelerBodiesOfEntity(WzModelerGeometryCreator* pCreator,
                                                        WzDbModelerGeometryImpl& record)
{
    if (WzModelerGeometryPtr pBody = record.modelerBody()) return {pBody};
    return modelerBodiesOf(pCreator, record.m_pModelData.get());
}

// Why the modeler cannot keep this model, or empty when it can: it must read
// and write it in its own form and in the other (SAT, SAB) at its version.
// Without the modeler the bytes as read are all there is, and they stand.
// The body checked is the entity's own, made here once for the drawing that
// follows.
const char16_t* modelerWriteFault(WzDbModelerGeometryImpl& record)
{
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerBodyCreator();
    if (!pCreator) return nullptr;
    const std::vector<WzModelerGeometryPtr> bodies = modelerBodiesOfEntity(pCreator.get(), record);
    if (bodies.empty()) return u"No body in the data stream";
    const bool bSab = wzmodeler::isSab(record.m_pModelData.get());
    // Both forms written in one call: the creator reads the bodies' models
    // back and merges them once for the two.
    const WzMemoryStreamPtr pOwn = newMemoryStream(4096), pOther = newMemoryStream(4096);
    WzModelerGeometryCreator::ModelForm forms[2];
    forms[0].pStream = pOwn.get();
    forms[0].format = bSab ? kModelerSabForm : kModelerSatForm;
    forms[1].pStream = pOther.get();
    forms[1].format = bSab ? kModelerSatForm : kModelerSabForm;
    pCreator->writeBodiesInForms(bodies, forms, 2, true);
    if (forms[0].result != eOk || pOwn->size() == 0) return u"Data stream is empty";
    if (forms[1].result != eOk || pOther->size() == 0)
        return bSab ? u"Data stream cannot be written as SAT" : u"Data stream cannot be written as SAB";
    return nullptr;
}

WzDbModelerGeometryImpl& modelerImplOfEntity(const WzDbObject* pObject)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// The change GUID as the xdata of its application: the flag, the 32-bit
// part, the two 16-bit parts and one item per byte.
void putChangeGuidXData(WzDbObject* pObject, WzDbDatabase* pDb, const WzDbModelerRecord& r)
{
    pDb->registerAppName(WzString(kChangeGuidApp));
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(kChangeGuidApp));
    WzResBuf* pLast = pHead.get();
    auto append = [&](const WzResBufPtr& p) {
        pLast->setNextBuffer(p.get());
        pLast = p.get();
    };
    append(WzResBuf::newInt16Buffer(1070, r.m_changeGuidFlag ? 1 : 0));
    append(WzResBuf::newInt32Buffer(1071, std::int32_t(r.m_changeGuid.m_data1)));
    append(WzResBuf::newInt16Buffer(1070, std::int16_t(r.m_changeGuid.m_data2)));
    append(WzResBuf::newInt16Buffer(1070, std::int16_t(r.m_changeGuid.m_data3)));
    for (const std::uint8_t b : r.m_changeGuid.m_data4) append(WzResBuf::newInt16Buffer(1070, std::int16_t(b)));
    pObject->setXData(pHead.get());
}

// The change GUID back from its xdata, which then goes; items of another
// kind or missing items leave the GUID as far as it came.
void takeChangeGuidXData(WzDbObject* pObject, WzDbModelerRecord& r)
{
    r.m_changeGuidFlag = false;
    r.m_changeGuid = WzDbModelerGuid();
    const WzResBufPtr pGroup = pObject->xData(WzString(kChangeGuidApp));
    if (!pGroup) return;
    std::vector<std::int32_t> values;
    for (WzResBufPtr p = pGroup->next(); p && values.size() < 12; p = p->next())
    {
        if (p->typeCode() == 1070)
            values.push_back(p->int16Value());
        else if (p->typeCode() == 1071)
            values.push_back(p->int32Value());
        else
            break;
    }
    if (!values.empty()) r.m_changeGuidFlag = values[0] != 0;
    if (values.size() > 1) r.m_changeGuid.m_data1 = std::uint32_t(values[1]);
    if (values.size() > 2) r.m_changeGuid.m_data2 = std::uint16_t(values[2]);
    if (values.size() > 3) r.m_changeGuid.m_data3 = std::uint16_t(values[3]);
    for (std::size_t i = 4; i < values.size() && i < 12; ++i) r.m_changeGuid.m_data4[i - 4] = std::uint8_t(values[i]);
    const WzResBufPtr pLone = WzResBuf::newStringBuffer(1001, WzString(kChangeGuidApp));
    pObject->setXData(pLone.get());
}
} // namespace

namespace
{
// A model without the word of a material attribute has none: no body needs
// to be made to learn it.
bool modelerModelMayHaveMaterials(WzStreamBuf* pModel)
{
    if (modelerModelIsEmpty(pModel)) return false;
    static constexpr char kWord[] = "material";
    constexpr std::size_t kWordLength = sizeof kWord - 1;
    std::vector<char> bytes(std::size_t(pModel->size()));
    pModel->rewind();
    pModel->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    pModel->rewind();
    return std::search(bytes.begin(), bytes.end(), kWord, kWord + kWordLength) != bytes.end();
}

// Face after face until the body answers something other than 0 or 26.
template <class Visit>
void forEachFaceMaterial(WzModelerGeometry* pBody, Visit&& visit)
{
    for (std::uint32_t face = 1; face < 0x7FFFFFFFu; ++face)
    {
        std::uint64_t key = 0;
        const WzResult result = pBody->getSubentMaterial(WzDbSubentityId(WzDbSubentityId::kFace, face), key);
        if (result == eKeyNotFound) continue;
        if (result != eOk) return;
        visit(face, key);
    }
}
} // namespace

void WzDbModelerGeometryImpl::collectMaterialEntries()
{
    if (!m_pDatabase || m_materialEntriesCollected) return;
    m_materialEntriesCollected = true;
    if (m_record.m_materials.empty() && !modelerModelMayHaveMaterials(m_pModelData.get())) return;
    // The entity's own body (none for a model of several bodies).
    const WzModelerGeometryPtr pBody = modelerBody();
    if (!pBody || (m_record.m_materials.empty() && pBody->hasMaterials() != 1)) return;
    forEachFaceMaterial(pBody.get(), [&](std::uint32_t, std::uint64_t key) {
        const auto low = std::int32_t(std::uint32_t(key & 0xFFFFFFFFu));
        const auto high = std::int32_t(std::uint32_t(key >> 32));
        for (const WzDbModelerMaterial& m : m_record.m_materials)
            if (m.m_keyLow == low && m.m_keyHigh == high) return;
        const WzDbObjectId id = m_pDatabase->objectIdForHandle(WzDbHandle(key), false);
        if (!id.isNull()) m_record.m_materials.push_back(WzDbModelerMaterial{low, high, id});
    });
}

void WzDbModelerGeometryImpl::applyMaterialEntries()
{
    if (m_record.m_materials.empty() || modelerModelIsEmpty(m_pModelData.get())) return;
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerBodyCreator();
    if (!pCreator) return;
    const WzModelerGeometryPtr pBody = modelerBody();
    if (!pBody) return;
    bool changed = false;
    forEachFaceMaterial(pBody.get(), [&](std::uint32_t face, std::uint64_t key) {
        for (const WzDbModelerMaterial& m : m_record.m_materials)
            if ((std::uint64_t(std::uint32_t(m.m_keyHigh)) << 32 | std::uint32_t(m.m_keyLow)) == key)
                changed |= pBody->setSubentMaterial(WzDbSubentityId(WzDbSubentityId::kFace, face), m.m_materialId) == eOk;
    });
    if (!changed) return;
    // The faces name the entries' materials now: the model is that body's.
    // A body whose model cannot be written goes, to be made again of the
    // bytes it no longer stands for.
    const WzStreamBufPtr pModel =
        modelerWrittenAs(pCreator.get(), {pBody}, wzmodeler::isSab(m_pModelData.get()) ? kModelerSabForm : kModelerSatForm);
    if (!pModel)
    {
        releaseBody();
        return;
    }
    m_pModelData = pModel;
    keepBodyForModel(pBody.get());
}

void WzDbModelerGeometryImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbEntityImpl::audit(pObject, pAuditInfo);
    if (!pAuditInfo) return;
    // A drawing's audit may run before its data store has handed the models
    // of 2013 and later files to their entities: a model waiting there is
    // the entity's.
    if (modelerModelIsEmpty(m_pModelData.get()) && m_pDatabase && !m_id.isNull() &&
        m_pDatabase->filedData()->m_dataStore.hasData(WzDs::kModelData, m_id.handleRef().value()))
        return;
    const bool empty = modelerModelIsEmpty(m_pModelData.get());
    const char16_t* pFault = empty ? u"Data stream is empty" : modelerWriteFault(*this);
    if (!pFault) return;
    const WzDbDatabase* pDb = m_pDatabase;
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(pObject, auditMessageArgs(pDb, eModelingOperationError, pFault),
                            auditMessage(pDb, eInvalid), auditMessage(pDb, empty ? eRemoved : eIgnored));
    // Only an entity without model data goes: a model the modeler cannot
    // write in both forms still draws and saves as read.
    if (!empty || !pAuditInfo->fixErrors()) return;
    try
    {
        if (!pObject->isErased() && pObject->erase(true) == eOk) pAuditInfo->errorsFixed(1);
    }
    catch (const WzError&)
    {
        // Not erasable (not open for write): the report above stands.
    }
}

namespace
{
// The AutoSurf body (its module lives above the database) is known to no
// release the drawing is saved for: after R12 it goes as a proxy, made for
// the release itself from 2000 to 2007 and as a 2007 record otherwise.
bool replacedByAutoSurfProxy(WzDbObject* pEntity, int version)
{
    const WzRxClass* pClass = pEntity->dynamicClass();
    if (!pClass || pClass->className() != WzString(u"AcAsSurfBody") || !pEntity->isDatabaseResident()) return false;
    if (!since(version, WzDwgVersion::R13)) return false;
    const bool ownRelease = since(version, WzDwgVersion::R2000) && !since(version, WzDwgVersion::R2010);
    const WzDbProxyEntityPtr pProxy = makeProxyEntity(static_cast<const WzDbEntity*>(pEntity),
                                                      ownRelease ? version : int(WzDwgVersion::AC1021),
                                                      ownRelease ? 0 : 25);
    if (!pProxy) return false;
    pEntity->transferIdentityTo(pProxy.get(), true, true);
    return true;
}
} // namespace

bool replaceModelerEntityForR12(WzDbEntity* pEntity, int version)
{
    if (!pEntity || since(version, WzDwgVersion::R13)) return false;
    if (!pEntity->isDatabaseResident() || pEntity->isErased()) return false;
    const WzResult result = explodeEntityIntoOwner(pEntity, version);
    if (result == eOk) return true;
    // The entity stays (its drawing gave nothing such a file holds, or no
    // explode service is there): the host hears that the file lacks it.
    if (WzDbDatabase* pDb = pEntity->database())
        if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(result, pEntity->objectId().stub());
    return false;
}

void WzDbModelerGeometryImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    WzDbEntityImpl::decomposeForSave(pEntity, format, version);
    WzDbDatabase* pDb = m_pDatabase;
    if (!pDb) return;
    // Release 12 knows no modeler entity: it keeps what the entity draws.
    if (replaceModelerEntityForR12(dynamic_cast<WzDbEntity*>(pEntity), version)) return;
    if (replacedByAutoSurfProxy(pEntity, version)) return;
    if (since(version, WzDwgVersion::R2013))
    {
        if (m_id.isNull()) return;
        WzDsDataStore& store = pDb->filedData()->m_dataStore;
        const std::uint64_t handle = m_id.handleRef().value();
        if (store.hasData(WzDs::kModelData, handle)) return;
        if (modelerModelIsEmpty(m_pModelData.get()))
        {
            WzDbHostAppServices* pServices = pDb->appServices();
            if (!pServices || !pServices->getAllowSavingEmptyAcisObjects()) throw WzEmptyAcisError(m_id);
            return;
        }
        // The data storage holds SAB: a SAT model goes as the modeler's SAB
        // of it at its own version; without the modeler it goes as read
        // rather than not at all. A SAB model is shared with the store: it
        // is not changed in place, only replaced.
        WzStreamBufPtr pStored = m_pModelData;
        if (!wzmodeler::isSab(pStored.get()))
            if (const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerBodyCreator())
            {
                const std::vector<WzModelerGeometryPtr> bodies = modelerBodiesOfEntity(pCreator.get(), *this);
                if (!bodies.empty())
                    if (WzStreamBufPtr pSab = modelerWrittenAs(pCreator.get(), bodies, kModelerSabForm)) pStored = pSab;
            }
        store.putStream(WzDs::kModelData, handle, pStored.get());
        return;
    }
    if (since(version, WzDwgVersion::R13)) putChangeGuidXData(pEntity, pDb, m_record);
}

void WzDbModelerGeometryImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    // A file before 2013 kept the change GUID in xdata; from 2013 the
    // record has it, and the data store gave the model to the entity when
    // the load ended.
    if (before(version, WzDwgVersion::R2013)) takeChangeGuidXData(pObject, m_record);
}

namespace
{
WzResult wzModelerBooleanOper(WzDbEntity* pThis, int kind, WzDbEntity* pOther)
{
    // An entity and itself make no combination: as the other side it would
    // lose the model it keeps.
    if (kind < 0 || kind > 2 || !pThis || !pOther || pThis == pOther) return eInvalidInput;
    pThis->requireWriteOpen();
    pOther->requireWriteOpen();
    WzDbModelerGeometryImpl& self = modelerImplOfEntity(pThis);
    WzDbModelerGeometryImpl& other = modelerImplOfEntity(pOther);
    auto takeNone = [](WzDbModelerGeometryImpl& r) { r.setModelerBody(nullptr); };
    if (modelerModelIsEmpty(other.m_pModelData.get()))
    {
        if (kind == 1) takeNone(self);
        return eOk;
    }
    if (modelerModelIsEmpty(self.m_pModelData.get()))
    {
        if (kind == 0)
        {
            self.m_pModelData = other.m_pModelData;
            self.dropCachedGraphics();
        }
        takeNone(other);
        return eOk;
    }
    // The entities' own bodies combine. When the modeler refuses, neither
    // entity has changed: the bodies, which may hold the colours and
    // materials moved into them, go, and are made again of the bytes.
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerBodyCreator();
    if (!pCreator) return eNotImplementedYet;
    const WzModelerGeometryPtr pSelfBody = self.modelerBody();
    const WzModelerGeometryPtr pOtherBody = other.modelerBody();
    if (!pSelfBody || !pOtherBody) return eGeneralModelingFailure;
    const auto refused = [&](WzResult result) {
        self.releaseBody();
        other.releaseBody();
        return result;
    };
    if (pSelfBody->setColor(pThis->colorWithColorBook()) != eOk ||
        pOtherBody->setColor(pOther->colorWithColorBook()) != eOk)
        return refused(eInvalidInput);
    const WzDbObjectId selfMaterial = pThis->materialId();
    const WzDbObjectId otherMaterial = pOther->materialId();
    if (!selfMaterial.isNull() && pSelfBody->setMaterial(selfMaterial) != eOk) return refused(eInvalidInput);
    if (!otherMaterial.isNull() && pOtherBody->setMaterial(otherMaterial) != eOk) return refused(eInvalidInput);
    const WzMaterialMapping* pSelfMapping = pThis->materialMapping();
    const WzMaterialMapping* pOtherMapping = pOther->materialMapping();
    if (pSelfMapping && pSelfBody->setMaterialMapper(*pSelfMapping) != eOk) return refused(eInvalidInput);
    if (pOtherMapping && pOtherBody->setMaterialMapper(*pOtherMapping) != eOk) return refused(eInvalidInput);
    const WzResult result = pSelfBody->booleanOper(kind, pOtherBody.get());
    if (result != eOk) return refused(result);
    const WzStreamBufPtr pResult = modelerWrittenAs(
        pCreator.get(), {pSelfBody}, wzmodeler::isSab(self.m_pModelData.get()) ? kModelerSabForm : kModelerSatForm);
    if (!pResult) return refused(eGeneralModelingFailure);
    // The faces carry the entity's colour, material and mapping now. The
    // entity's own changes below reach the model it had (its result body
    // is out of the slot meanwhile), as the result was written before them.
    self.releaseBody();
    pThis->setColorIndex(256);
    if (!selfMaterial.isNull() && pThis->database()) pThis->setMaterial(pThis->database()->byLayerMaterialId());
    if (pSelfMapping) pThis->setMaterialMapping(nullptr);
    self.m_pModelData = pResult;
    self.dropCachedGraphics();
    self.keepBodyForModel(pSelfBody.get());
    takeNone(other);
    return eOk;
}
} // namespace

WzResult WzDbRegion::booleanOper(int kind, WzDbRegion* pOther) { return wzModelerBooleanOper(this, kind, pOther); }
WzResult WzDb3dSolid::booleanOper(int kind, WzDb3dSolid* pOther) { return wzModelerBooleanOper(this, kind, pOther); }

WzResult wzWriteModelerEntityModel(const WzDbEntity* pEntity, WzStreamBuf* pStream)
{
    if (!pStream || (!dynamic_cast<const WzDb3dSolid*>(pEntity) && !dynamic_cast<const WzDbBody*>(pEntity) &&
                     !dynamic_cast<const WzDbRegion*>(pEntity)))
        return eInvalidInput;
    WzStreamBuf* pModel = modelerImplOfEntity(pEntity).m_pModelData.get();
    if (modelerModelIsEmpty(pModel)) return eEmptyACISNotAllowed;
    pModel->rewind();
    pModel->copyRangeTo(pStream, 0, 0);
    pModel->rewind();
    return eOk;
}
