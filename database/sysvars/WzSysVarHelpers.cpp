#include "database/sysvars/WzSysVarHelpers.h"

#include <cmath>

#include "database/fileio/WzDbFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/WzDateTime.h"
#include "runtime/WzResBuf.h"

namespace
{
WzDbDictionaryPtr openDictionaryForRead(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead, true);
    auto* pDictionary = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDictionary) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbDictionary::desc());
    return WzDbDictionaryPtr(pDictionary);
}

WzDbObjectId namedObjectsEntry(const WzDbDatabase* pDb, const char16_t* pKey)
{
    const WzDbDictionaryPtr pNamed = openDictionaryForRead(pDb->namedObjectsDictionaryId());
    WzDbObjectId id;
    pNamed->getAt(WzString(pKey), id);
    return id;
}

bool isMissing(const WzDbObjectId& id)
{
    return id.isNull() || id.isErased();
}

WzDateTime localDate(const WzDateTime& stored)
{
    WzDateTime copy = stored;
    try
    {
        copy.convertUniversalToLocal();
    }
    catch (const WzError& e)
    {
        if (e.code() != eOutOfRange) throw;
        return stored;
    }
    return copy;
}
} // namespace

void transparencyToResBuf(std::uint32_t transparency, WzResBuf* pBuffer)
{
    pBuffer->setTypeCode(5005);
    WzString text;
    switch (transparency >> 24)
    {
    case 0: text = u"ByLayer"; break;
    case 1: text = u"ByBlock"; break;
    case 3: text = u"."; break;
    case 2:
    {
        const double alpha = static_cast<double>(transparency & 0xFF);
        text.format(u"%d", 100 - static_cast<int>(std::round(alpha / 255.0 * 100.0)));
        break;
    }
    default: break;
    }
    pBuffer->setStringValue(text);
}

std::uint32_t readTransparency(WzDbDwgFiler* pFiler)
{
    return static_cast<std::uint32_t>(pFiler->readInt32());
}

void resolveDictionaryEntry(const WzDbObjectId& dictionaryId, WzResBuf* pBuffer, std::int32_t direction,
                            const char16_t* pDefaultName)
{
    const WzDbDictionaryPtr pDictionary = openDictionaryForRead(dictionaryId);
    if (direction == 1)
    {
        const WzString name = pBuffer->stringValue();
        WzDbObjectId id;
        if (!name.isEmpty() && !pDictionary->getAt(name, id))
        {
            const bool isDefault = pDefaultName && *pDefaultName && name == WzString(pDefaultName);
            if (!isDefault) throw WzError(eInvalidInput);
        }
        pBuffer->setTypeCode(330);
        pBuffer->setObjectId(id);
        return;
    }
    const WzDbObjectId id = pBuffer->objectId(pDictionary->database());
    pBuffer->setTypeCode(5005);
    WzString name = pDictionary->nameAt(id);
    if (name.isEmpty() && pDefaultName) name = pDefaultName;
    pBuffer->setStringValue(name);
}

// --- dates ---------------------------------------------------------------------------

WzDateTime WzDbDatabaseImpl::localCreationDate() const
{
    return localDate(m_TDUCREATE);
}

WzDateTime WzDbDatabaseImpl::localUpdateDate() const
{
    return localDate(m_TDUUPDATE);
}

void WzDbDatabase::initializeDates()
{
    WzDbDatabaseImpl* pImpl = impl();
    WzDateTime now;
    WzDateTime::currentUniversal(now);
    pImpl->m_TDUCREATE = now;
    // One millisecond later, without a carry into the day.
    pImpl->m_TDUUPDATE = now;
    pImpl->m_TDUUPDATE.setMillisecondOfDay(now.millisecondOfDay() + 1);
    pImpl->m_TDINDWG.setDayAndMillisecond(0, 1);
    pImpl->m_TDUSRTIMER.setDayAndMillisecond(0, 1);
}

// --- named dictionaries ---------------------------------------------------------------

WzDbObjectId WzDbDatabase::materialDictionaryId(bool create)
{
    WzDbObjectId& cached = impl()->m_materialDictId;
    if (isMissing(cached)) cached = namedObjectsEntry(this, u"ACAD_MATERIAL");
    const DefaultMaterialsHook makeMaterials = defaultMaterialsHook();
    if (isMissing(cached) && create && makeMaterials)
    {
        // The dictionary and its default materials are part of the drawing's
        // set-up, not an undoable change.
        suspendUndoRecording(true);
        try
        {
            makeMaterials(this);
        }
        catch (...)
        {
            suspendUndoRecording(false);
            throw;
        }
        suspendUndoRecording(false);
        cached = namedObjectsEntry(this, u"ACAD_MATERIAL");
    }
    return cached;
}

WzDbObjectId WzDbDatabase::visualStyleDictionaryId(bool /*create*/)
{
    WzDbObjectId& cached = impl()->m_visualStyleDictId;
    if (isMissing(cached)) cached = namedObjectsEntry(this, u"ACAD_VISUALSTYLE");
    return cached;
}

WzDbObjectId WzDbDatabase::sectionManagerId() const
{
    return namedObjectsEntry(this, u"ACAD_SECTION_MANAGER");
}
