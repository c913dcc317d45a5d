// Dictionaries through the DWG filers (file, undo, copy, paging, cloning) and
// the DXF filers.

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbDictionaryImpl* filedImpl(const WzDbDictionary* p)
{
    return static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(p));
}

// Keys whose entries a soft-owning dictionary still writes as hard owners.
bool isHardOwnedKey(const WzString& key)
{
    return key == WzString(u"ACAD_SORTENTS") || key == WzString(u"SPATIAL") || key == WzString(u"ACAD_FILTER");
}
// The version the fields are filed in: the file's, or the class's own when
// the class is newer than the file (a dictionary with default in a release 14
// file is written in the form of its class's release).
int fieldsVersion(const WzDbDictionary* pDict, const WzDbDwgFiler* pFiler, int* pMaintenance)
{
    int maintenance = 0;
    const int version = pFiler->fileVersion(&maintenance);
    int classMaintenance = 0;
    const WzRxClass* pClass = pDict->dynamicClass();
    const int classVersion = pClass ? pClass->dwgVersion(&classMaintenance) : 0;
    if (pFiler->kind() == WzDbFiler::FileFiler && classVersion > version)
    {
        if (pMaintenance) *pMaintenance = classMaintenance;
        return classVersion;
    }
    if (pMaintenance) *pMaintenance = maintenance;
    return version;
}
} // namespace

const WzRxClass* WzDbDictionary::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), WzDbDictionary::desc());
}

void WzDbDictionary::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbObject::writeDwgFields(pFiler);
    const WzDbDictionaryImpl* pImpl = filedImpl(this);
    const WzDbFiler::Kind kind = pFiler->kind();
    const int version = fieldsVersion(this, pFiler, nullptr);
    bool hardMode = kind != WzDbFiler::FileFiler && pImpl->isHard();
    bool writeItems = true;
    if (kind == WzDbFiler::WblockCloneFiler && !pImpl->isHard())
    {
        // A soft dictionary takes its entries along only when a drawing is
        // inserted (the entries then go as owned); otherwise they stay behind.
        const auto* pClone = dynamic_cast<const WzDbDeepCloneFiler*>(pFiler);
        const int context = pClone ? pClone->idMapping().cloneContext() : 0;
        hardMode = context == WzDbIdMapping::kDcInsert || context == WzDbIdMapping::kDcInsertCopy;
        writeItems = hardMode;
    }
    pFiler->writeInt32(writeItems ? static_cast<std::int32_t>(pImpl->m_items.size()) : 0);
    if (since(version, WzDwgVersion::R2000)) pFiler->writeInt16(static_cast<std::int16_t>(pImpl->m_mergeStyle));
    if (since(version, WzDwgVersion::AC1013)) pFiler->writeUInt8(pImpl->isHard() ? 1 : 0);
    if (kind != WzDbFiler::FileFiler) pFiler->writeInt32(pImpl->m_anonymousCounter);
    if (!writeItems) return;
    const bool keepAll = kind == WzDbFiler::UndoFiler;
    for (const WzDbDictItem& item : pImpl->m_items)
    {
        const bool blank = !keepAll && item.id.isErased();
        pFiler->writeString(blank ? WzString() : item.key);
        const WzDbObjectId id = blank ? WzDbObjectId() : item.id;
        if (hardMode)
            pFiler->writeHardOwnershipId(id);
        else
            pFiler->writeSoftOwnershipId(id);
    }
}

WzResult WzDbDictionary::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzDbDictionaryImpl* pImpl = filedImpl(this);
    const WzDbFiler::Kind kind = pFiler->kind();
    int maintenance = 0;
    const int version = fieldsVersion(this, pFiler, &maintenance);
    pImpl->clearItems();
    // Unsigned and never reserved from: every item is read from the data
    // left, and a read past it throws 83.
    const std::uint32_t count = static_cast<std::uint32_t>(pFiler->readInt32());
    if (since(version, WzDwgVersion::R2000)) pImpl->m_mergeStyle = pFiler->readInt16();
    if (since(version, WzDwgVersion::AC1013) && (version != WzDwgVersion::AC1013 || maintenance > 4))
    {
        if (pFiler->readUInt8() != 0)
            pImpl->m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
        else
            pImpl->m_dictFlags &= std::uint8_t(~WzDbDictionaryImpl::kTreatAsHard);
    }
    pImpl->m_anonymousCounter = kind != WzDbFiler::FileFiler ? pFiler->readInt32() : 0;
    const bool hardMode = kind != WzDbFiler::FileFiler && pImpl->isHard();
    const bool keepErased = kind == WzDbFiler::UndoFiler || (kind == WzDbFiler::FileFiler && !pFiler->controller());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        WzString key = pFiler->readString();
        if (kind == WzDbFiler::FileFiler) key = expandAnonymousKey(key);
        const WzDbObjectId id = hardMode ? pFiler->readHardOwnershipId() : pFiler->readSoftOwnershipId();
        if (!id.isNull())
        {
            if (id.isErased() && !keepErased) continue;
            pImpl->appendUnchecked(key, id);
        }
        else if (kind != WzDbFiler::FileFiler)
        {
            pImpl->appendHole(key);
        }
    }
    return eOk;
}

void WzDbDictionary::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    WzDbDictionaryImpl* pImpl = filedImpl(this);
    const int version = pFiler->fileVersion();
    pFiler->writeString(100, WzString(u"AcDbDictionary"));
    if (since(version, WzDwgVersion::AC1013) && pImpl->isHard()) pFiler->writeInt8(280, 1);
    if (since(version, WzDwgVersion::R2000) && (pImpl->m_mergeStyle != 0 || pFiler->wantsDefaultValues()))
        pFiler->writeInt8(281, static_cast<std::int8_t>(static_cast<std::uint8_t>(pImpl->m_mergeStyle)));
    pImpl->sortIfNeeded();
    for (const std::uint32_t index : pImpl->m_sortedIndex)
    {
        const WzDbDictItem& item = pImpl->item(index);
        if (item.id.isErased()) continue;
        pFiler->writeString(3, item.key);
        pFiler->writeObjectId(pImpl->isHard() || isHardOwnedKey(item.key) ? 360 : 350, item.id);
    }
}

WzResult WzDbDictionary::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (pFiler->nextGroupCode() != 100 || pFiler->readStringValue() != WzString(u"AcDbDictionary"))
    {
        pFiler->pushBackGroup();
        return eOk;
    }
    WzDbDictionaryImpl* pImpl = filedImpl(this);
    pImpl->m_anonymousCounter = 0;
    WzString key;
    while (!pFiler->isAtEndOfData())
    {
        switch (pFiler->nextGroupCode())
        {
        case 3: key = expandAnonymousKey(pFiler->readStringValue()); break;
        case 280:
            if (static_cast<std::uint8_t>(pFiler->readInt8()) != 0)
                pImpl->m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
            else
                pImpl->m_dictFlags &= std::uint8_t(~WzDbDictionaryImpl::kTreatAsHard);
            break;
        case 281: pImpl->m_mergeStyle = static_cast<std::uint8_t>(pFiler->readInt8()); break;
        case 350:
        case 360: pImpl->appendUnchecked(key, pFiler->readObjectId()); break;
        default: break;
        }
    }
    return eOk;
}
