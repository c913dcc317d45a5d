// Dictionaries through the DWG filers (file, undo, copy, paging, cloning) and
// the DXF filers.

#include "database/filing/WzDbFieldTable.h"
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

namespace
{
// What the dictionary's rows file: the record, the version and maintenance
// of the fields' form, and what a write or read works out on the way: the
// count read, whether the entries are written (and as hard owners), the key
// of the DXF entry being read, and for reads the dictionary that expands
// anonymous keys.
struct DictionaryFiling
{
    DictionaryFiling(WzDbDictionaryImpl& record, int fieldsVersion, int fieldsMaintenance)
        : impl(record), version(fieldsVersion), maintenance(fieldsMaintenance),
          count(static_cast<std::uint32_t>(record.m_items.size()))
    {
    }
    WzDbDictionaryImpl& impl;
    int version;
    int maintenance;
    // The items a DWG record announces (what a write files).
    std::uint32_t count;
    bool hardMode = false;
    bool writeItems = true;
    WzString key;
    WzDbDictionary* pReading = nullptr;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The item count is unsigned and never reserved from: every item is read
// from the data left, and a read past it throws 83. A DWG read starts from
// no items, a file's from an anonymous key counter at 0 (filers other than
// files carry the counter).
struct DictionaryCountRead
{
    // Before the count is read, so that a record ending there keeps no items.
    static void before(WzDbDwgFiler*, DictionaryFiling& r) { r.impl.clearItems(); }
    static void after(WzDbDwgFiler* pFiler, DictionaryFiling& r)
    {
        if (pFiler->kind() == WzDbFiler::FileFiler) r.impl.m_anonymousCounter = 0;
    }
    static void after(WzDbDxfFiler*, DictionaryFiling&) {}
};

// Whether the entries are owned hard: a byte in DWG from AC1013 on (the
// first AC1013 releases have none), 280 in DXF.
struct DictionaryHardOwnership
{
    static void setHard(WzDbDictionaryImpl& impl, bool hard)
    {
        if (hard)
            impl.m_dictFlags |= WzDbDictionaryImpl::kTreatAsHard;
        else
            impl.m_dictFlags &= std::uint8_t(~WzDbDictionaryImpl::kTreatAsHard);
    }
    static void readDwg(WzDbDwgFiler* pFiler, DictionaryFiling& r)
    {
        if (since(r.version, WzDwgVersion::AC1013) && (r.version != WzDwgVersion::AC1013 || r.maintenance > 4))
            setHard(r.impl, pFiler->readUInt8() != 0);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DictionaryFiling& r)
    {
        if (since(r.version, WzDwgVersion::AC1013)) pFiler->writeUInt8(r.impl.isHard() ? 1 : 0);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DictionaryFiling& r)
    {
        if (code != 280) return false;
        setHard(r.impl, static_cast<std::uint8_t>(pFiler->readInt8()) != 0);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DictionaryFiling& r)
    {
        if (since(pFiler->fileVersion(), WzDwgVersion::AC1013) && r.impl.isHard()) pFiler->writeInt8(280, 1);
    }
};

struct DictionaryItems
{
    static void readDwg(WzDbDwgFiler* pFiler, DictionaryFiling& r)
    {
        WzDbDictionaryImpl* pImpl = &r.impl;
        const WzDbFiler::Kind kind = pFiler->kind();
        const bool hardMode = kind != WzDbFiler::FileFiler && pImpl->isHard();
        const bool keepErased =
            kind == WzDbFiler::UndoFiler || (kind == WzDbFiler::FileFiler && !pFiler->controller());
        for (std::uint32_t i = 0; i < r.count; ++i)
        {
            WzString key = pFiler->readString();
            if (kind == WzDbFiler::FileFiler) key = r.pReading->expandAnonymousKey(key);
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
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DictionaryFiling& r)
    {
        if (!r.writeItems) return;
        const bool keepAll = pFiler->kind() == WzDbFiler::UndoFiler;
        for (const WzDbDictItem& item : r.impl.m_items)
        {
            const bool blank = !keepAll && item.id.isErased();
            pFiler->writeString(blank ? WzString() : item.key);
            const WzDbObjectId id = blank ? WzDbObjectId() : item.id;
            if (r.hardMode)
                pFiler->writeHardOwnershipId(id);
            else
                pFiler->writeSoftOwnershipId(id);
        }
    }
    // An entry is its key (3) and then its object (350 soft, 360 hard).
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DictionaryFiling& r)
    {
        if (code == 3)
            r.key = r.pReading->expandAnonymousKey(pFiler->readStringValue());
        else if (code == 350 || code == 360)
            r.impl.appendUnchecked(r.key, pFiler->readObjectId());
        else
            return false;
        return true;
    }
    // Sorted by key; erased entries are left out.
    static void writeDxf(WzDbDxfFiler* pFiler, const DictionaryFiling& r)
    {
        WzDbDictionaryImpl* pImpl = &r.impl;
        pImpl->sortIfNeeded();
        for (const std::uint32_t index : pImpl->m_sortedIndex)
        {
            const WzDbDictItem& item = pImpl->item(index);
            if (item.id.isErased()) continue;
            pFiler->writeString(3, item.key);
            pFiler->writeObjectId(pImpl->isHard() || isHardOwnedKey(item.key) ? 360 : 350, item.id);
        }
    }
};

// The rows of WzDbDictionary.fields.def as one visit.
#define WZ_ROWS DictionaryFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbDictionary.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbDictionary::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    WzDbObject::writeDwgFields(pFiler);
    DictionaryFiling filing(*filedImpl(this), fieldsVersion(this, pFiler, nullptr), 0);
    const WzDbFiler::Kind kind = pFiler->kind();
    filing.hardMode = kind != WzDbFiler::FileFiler && filing.impl.isHard();
    if (kind == WzDbFiler::WblockCloneFiler && !filing.impl.isHard())
    {
        // A soft dictionary takes its entries along only when a drawing is
        // inserted (the entries then go as owned); otherwise they stay behind.
        const auto* pClone = dynamic_cast<const WzDbDeepCloneFiler*>(pFiler);
        const int context = pClone ? pClone->idMapping().cloneContext() : 0;
        filing.hardMode = context == WzDbIdMapping::kDcInsert || context == WzDbIdMapping::kDcInsertCopy;
        filing.writeItems = filing.hardMode;
        if (!filing.writeItems) filing.count = 0;
    }
    wzfields::writeDwgTable(pFiler, filing, DictionaryFieldRows{});
}

WzResult WzDbDictionary::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    int maintenance = 0;
    const int version = fieldsVersion(this, pFiler, &maintenance);
    DictionaryFiling filing(*filedImpl(this), version, maintenance);
    filing.pReading = this;
    return wzfields::readDwgRows(pFiler, filing, DictionaryFieldRows{});
}

void WzDbDictionary::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbDictionary"));
    const DictionaryFiling filing(*filedImpl(this), pFiler->fileVersion(), 0);
    wzfields::writeDxfTable(pFiler, filing, DictionaryFieldRows{});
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
    DictionaryFiling filing(*filedImpl(this), pFiler->fileVersion(), 0);
    filing.pReading = this;
    filing.impl.m_anonymousCounter = 0;
    wzfields::readDxfGroupsToEnd(pFiler, filing, DictionaryFieldRows{});
    return eOk;
}
