// The audit of what every object has: its extension dictionary reference,
// its persistent reactors and its extended data (applications, group codes,
// values, handles and the balance of "{" "}" control strings). Subclass
// audits run it first.

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// Magnitudes from here on are taken for damage.
constexpr double kXDataValueLimit = 1e100;

// Counts and reports the findings of one object, worded by its database's
// host services.
class ObjectAuditReport
{
public:
    ObjectAuditReport(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
        : m_pObject(pObject), m_pAuditInfo(pAuditInfo), m_pDb(pObject->database())
    {
    }

    bool fixing() const { return m_pAuditInfo->fixErrors(); }
    WzDbDatabase* database() const noexcept { return m_pDb; }
    WzString text(std::uint32_t code) const { return auditMessage(m_pDb, code); }
    void report(const WzString& value, std::uint32_t defaultCode, const WzString& defaultText = WzString())
    {
        ++m_found;
        m_pAuditInfo->reportError(m_pObject, value, text(eInvalid),
                                  defaultText.isEmpty() ? text(defaultCode) : defaultText);
    }
    // Adds the counted findings (and, fixing, as many fixes).
    void commit()
    {
        if (m_found == 0) return;
        m_pAuditInfo->errorsFound(m_found);
        if (fixing()) m_pAuditInfo->errorsFixed(m_found);
        m_found = 0;
    }

private:
    WzDbObject* m_pObject;
    WzAuditInfo* m_pAuditInfo;
    WzDbDatabase* m_pDb;
    std::int32_t m_found = 0;
};

bool isRegAppRecord(const WzDbObject* pObject)
{
    return isOfClassNamed(pObject, u"AcDbRegAppTableRecord");
}

// A group's application is sound when its id names a live RegApp record that
// the table finds under its own name. A record found sound once in this
// audit and not erased since is not opened and looked up again: the many
// objects of one application ask once.
bool regAppIsSound(const WzDbObjectId& appId, const WzDbObjectId& tableId, WzAuditInfo* pAuditInfo)
{
    static constexpr char16_t kSoundRegApp[] = u"AcDbRegAppTableRecord found under its name";
    if (appId.isNull()) return false;
    if (pAuditInfo->isKnownSound(appId.stub(), kSoundRegApp) && !appId.isErased()) return true;
    const WzDbObjectPtr pRecord = appId.open(WzDb::kForRead);
    if (!pRecord || !isRegAppRecord(pRecord.get())) return false;
    const bool sound = findSymbolRecord(tableId, symbolRecordNameOf(appId)) == appId;
    if (sound) pAuditInfo->noteSound(appId.stub(), kSoundRegApp);
    return sound;
}

// The record a group keyed by a bad application id is given: an erased
// RegApp record there comes back; otherwise the name of the record found
// there, or a made-up one, is registered.
WzDbObjectId repairedRegApp(WzDbDatabase* pDb, const WzDbObjectId& appId)
{
    if (const WzDbObjectPtr pThere = appId.isNull() ? WzDbObjectPtr() : appId.open(WzDb::kForWrite, true))
    {
        if (isRegAppRecord(pThere.get()))
        {
            if (pThere->isErased() && pThere->erase(false) != eOk) return WzDbObjectId();
            const WzDbObjectId byName = findSymbolRecord(pDb->regAppTableId(), symbolRecordNameOf(appId));
            if (byName == appId) return appId;
        }
        if (dynamic_cast<const WzDbSymbolTableRecord*>(pThere.get()))
        {
            const WzString name = symbolRecordNameOf(appId);
            if (!name.isEmpty()) return registerRegApp(pDb, name);
        }
    }
    return registerRegApp(pDb, auditGeneratedNameForId(appId, pDb->appServices()));
}

struct AuditedGroup
{
    WzDbObjectId appId;
    WzString appName;
    WzArray<std::uint8_t> data;
    bool keep = true;
};

// Checks the items of one group in a copy of its bytes; fixing changes the
// copy. True when the copy differs from what was stored.
bool auditGroupItems(const WzXDataBuffer& buffer, AuditedGroup& group, ObjectAuditReport& r)
{
    const bool fix = r.fixing();
    bool changed = false;
    std::unique_ptr<WzXDataIteratorImpl> pIt(buffer.newIterator(&group.data));
    int depth = 0;
    bool unpaired = false;
    bool cut = false;
    std::uint32_t cutAt = 0;
    while (!pIt->done())
    {
        int code = 0;
        try
        {
            code = pIt->groupCode();
            pIt->dataSize();
        }
        catch (const WzError&)
        {
            r.report(auditMessageArgs(r.database(), eXDataContainsInvalidGroupcode, code), eRemoved);
            cut = true;
            cutAt = pIt->position();
            break;
        }
        if (code >= 1010 && code <= 1013)
        {
            double x = 0.0, y = 0.0, z = 0.0;
            pIt->readPoint(x, y, z);
            auto bad = [](double v) { return !(std::fabs(v) < kXDataValueLimit); };
            if (bad(x) || bad(y) || bad(z))
            {
                r.report(auditMessageArgs(r.database(), eXDataPoint, code, x, y, z), eSetToReal,
                         auditMessageArgs(r.database(), eSetToReal, 0.0));
                if (fix)
                {
                    pIt->setPoint(code, bad(x) ? 0.0 : x, bad(y) ? 0.0 : y, bad(z) ? 0.0 : z);
                    changed = true;
                }
            }
        }
        else if (code >= 1040 && code <= 1042)
        {
            const double v = pIt->readDouble();
            if (!(std::fabs(v) < kXDataValueLimit))
            {
                r.report(auditMessageArgs(r.database(), eXDataReal, code, v), eSetToReal,
                         auditMessageArgs(r.database(), eSetToReal, 0.0));
                if (fix)
                {
                    pIt->setDouble(code, 0.0);
                    changed = true;
                }
            }
        }
        else if (code == 1003 || code == 1005)
        {
            const std::uint64_t handle = pIt->readHandle();
            WzDbDatabase* pDb = r.database();
            if (handle != 0 && pDb)
            {
                const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), false);
                if (id.isNull() || !id.open(WzDb::kForRead, true))
                {
                    r.report(auditMessageArgs(r.database(), eXDataHandle, WzDbHandle(handle).toHexString().chars()),
                             eSetToNull);
                    if (fix)
                    {
                        pIt->writeHandle(code, 0);
                        changed = true;
                    }
                }
            }
        }
        else if (code == 1002)
        {
            const WzString control = pIt->readString();
            if (control == WzString(u"{"))
                ++depth;
            else if (control == WzString(u"}"))
            {
                // A closing bracket with nothing open ends the group's walk.
                if (depth == 0)
                {
                    unpaired = true;
                    break;
                }
                --depth;
            }
        }
        if (!pIt->next()) break;
    }
    if (depth != 0) unpaired = true;
    if (unpaired) r.report(r.text(eXDataContainsUnpairedBrackets), eRemoved);
    if (!fix) return false;
    // What comes before a bad item is kept (brackets and all); a group whose
    // brackets do not pair is removed.
    if (cut)
    {
        group.data.setLogicalLength(cutAt);
        group.keep = cutAt > 0;
        return true;
    }
    if (unpaired)
    {
        group.keep = false;
        return true;
    }
    return changed;
}

void auditExtensionDictionary(WzDbObject* pObject, WzDbObjectImpl* pImpl, ObjectAuditReport& r)
{
    const WzDbObjectId id = pImpl->m_extDictId;
    // An erased dictionary (loaders discard empty ones) names nothing to check.
    if (id.isNull() || id.isErased()) return;
    const WzDbObjectPtr pDictionary = id.open(WzDb::kForRead);
    WzDbDatabase* pDb = pObject->database();
    if (pDictionary && dynamic_cast<const WzDbDictionary*>(pDictionary.get()) &&
        !(pDb && id == pDb->namedObjectsDictionaryId()))
        return;
    const WzString named = pDictionary ? describeObject(pDictionary.get()) : WzDbObjectId::handleText(id);
    r.report(auditMessageArgs(r.database(), eExtensionDictionaryId, named.chars()), eSetToNull);
    if (r.fixing()) pImpl->m_extDictId = WzDbObjectId();
}

void auditPersistentReactors(WzDbObjectImpl* pImpl, ObjectAuditReport& r)
{
    WzDbObjectIdArray& reactors = pImpl->m_persistentReactors;
    std::uint32_t i = 0;
    while (i < reactors.length())
    {
        const WzDbObjectId id = reactors[i];
        if (id.isNull() || id.open(WzDb::kForRead, true))
        {
            ++i;
            continue;
        }
        r.report(auditMessageArgs(r.database(), eReactorId, WzDbObjectId::handleText(id).chars()), eRemoved);
        if (r.fixing())
            reactors.removeAt(i);
        else
            ++i;
    }
}
} // namespace

void WzDbObjectImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    if (!pObject || !pAuditInfo) return;
    ObjectAuditReport r(pObject, pAuditInfo);
    auditExtensionDictionary(pObject, this, r);
    auditPersistentReactors(this, r);
    r.commit();
    auditXData(pObject, pAuditInfo);
}

void WzDbObjectImpl::auditXData(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    if (!m_pXData || m_pXData->isEmpty() || !pObject || !pAuditInfo) return;
    ObjectAuditReport r(pObject, pAuditInfo);
    WzDbDatabase* pDb = pObject->database();
    const WzDbObjectId tableId = pDb ? pDb->regAppTableId() : WzDbObjectId();
    const bool fix = r.fixing();
    const bool keyedById = m_pXData->keyedById();
    bool changed = false;
    std::vector<AuditedGroup> groups;
    // Keyed by id a group's name is only wanted to store it anew: it is
    // looked up then, not for every group of every object audited.
    for (const WzXDataGroup& stored : m_pXData->groups(!keyedById))
    {
        AuditedGroup group;
        group.appId = stored.m_appId;
        group.appName = stored.m_appName;
        const std::uint8_t* pStored = std::as_const(*m_pXData).bytes().asArrayPtr();
        if (stored.m_dataSize)
            group.data.insertRange(group.data.end(), pStored + stored.m_dataPos,
                                   pStored + stored.m_dataPos + stored.m_dataSize);
        if (!tableId.isNull())
        {
            const bool sound = keyedById ? regAppIsSound(group.appId, tableId, pAuditInfo)
                                         : !group.appName.isEmpty() && !findSymbolRecord(tableId, group.appName).isNull();
            if (!sound)
            {
                r.report(
                    auditMessageArgs(r.database(), eXDataItemRegApp, WzDbObjectId::handleText(group.appId).chars()),
                    eCreated);
                if (fix)
                {
                    changed = true;
                    if (keyedById)
                    {
                        group.appId = repairedRegApp(pDb, group.appId);
                        group.appName = symbolRecordNameOf(group.appId);
                        group.keep = !group.appId.isNull();
                    }
                    else if (group.appName.isEmpty())
                        group.keep = false;
                    else
                        registerRegApp(pDb, group.appName);
                }
            }
        }
        if (group.keep && auditGroupItems(*m_pXData, group, r)) changed = true;
        groups.push_back(std::move(group));
    }
    r.commit();
    if (!fix || !changed) return;
    // The groups are stored anew in their order, without those that went.
    const bool classic = m_pXData->classicLayout();
    m_pXData->clear();
    m_pXData->setClassicLayout(classic);
    for (const AuditedGroup& group : groups)
        if (group.keep && group.data.length() > 0)
            m_pXData->storeGroup(keyedById && group.appName.isEmpty() ? symbolRecordNameOf(group.appId) : group.appName,
                                 group.data.asArrayPtr(), group.data.length(), pDb, group.appId);
    setFlags(kXDataChanged);
}
