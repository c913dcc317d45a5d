// The index base: its update time, filed in DWG and DXF, and the filing of
// filters in an object's extension dictionary.

#include "database/blockref/WzDbIndex.h"

#include <cmath>

#include "database/blockref/WzDbFilter.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

// Keeps one timestamp per index and uses it to judge whether the index is current. Reads gather
// day and millisecond in an IndexFiling record and reach the index through storeDate, which bounds
// the millisecond; writes start from the index's own date. IndexFiledClass ties that record and
// the field rows to the entry points. The iterator and rebuild methods are defaults for derived
// indexes. wzAttachFilterToObject stands apart and touches no index: it opens or creates two
// nested dictionaries, then files the filter in the inner one.
WZ_DB_DEFINE_MEMBERS(WzDbIndex, WzDbObject, AcDbIndex)
WZ_DB_DEFINE_CREATOR(AcDbIndex, &WzDbIndex::pseudoConstructor)

WzDbIndex::WzDbIndex(WzDbIndexImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzSmartPtr<WzDbIndex> WzDbIndex::createObject() { return wzCreateObjectWithImpl<WzDbIndex, WzDbIndexImpl>(); }
WzRxObjectPtr WzDbIndex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
constexpr std::uint32_t kIndexMillisecondsPerDay = 86400000u;

// The update date as filed: the index changes only once a read has ended.
struct IndexFiling
{
    // Const so that reading and writing share one record; the read hooks cast it away before they
    // store.
    const WzDbIndexImpl* pObject;
    // Holds an unsigned day number in signed form: day 4294967295 sits here as -1, and the cast
    // back in the read hooks restores it.
    std::int32_t day = 0;
    std::int32_t msec = 0;
    // Whether a DXF read met a date it keeps.
    bool bDated = false;
    const WzDbObjectImpl* filedObject() const noexcept { return pObject; }
};

IndexFiling indexWriting(const WzDbIndexImpl* pImpl)
{
    IndexFiling r{pImpl};
    r.day = std::int32_t(pImpl->m_lastUpdated.dayNumber());
    r.msec = std::int32_t(pImpl->m_lastUpdated.millisecondOfDay());
    return r;
}

void storeDate(WzDbIndexImpl* pImpl, std::uint32_t day, std::uint32_t msec)
{
    // Bounds a millisecond past the day's end to 86399999, so it cannot spill into the next day. A
    // negative value filed in DWG arrives here as a huge unsigned number and is bounded the same
    // way.
    if (msec >= kIndexMillisecondsPerDay) msec = kIndexMillisecondsPerDay - 1;
    pImpl->m_lastUpdated.setDayAndMillisecond(day, msec);
}

struct IndexUpdateDate
{
    static void readDwg(WzDbDwgFiler*, IndexFiling& r)
    {
        storeDate(const_cast<WzDbIndexImpl*>(r.pObject), std::uint32_t(r.day), std::uint32_t(r.msec));
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, IndexFiling& r)
    {
        // False leaves the group unclaimed; a 40 is claimed even when its value is then ignored.
        if (code != 40) return false;
        const double packed = pFiler->readDouble();
        // A date that is no number, negative or past the last day number
        // leaves the date as it was.
        if (!(packed >= 0.0) || !(packed < 4294967296.0)) return true;
        // The whole part is the day, the fraction the share of a day: 2451545.25 gives day 2451545
        // and 0.25 * 86400000 = 21600000 ms. If several 40 groups come, the last usable one wins.
        const double day = std::floor(packed);
        r.day = std::int32_t(std::uint32_t(day));
        r.msec = std::int32_t(std::uint32_t((packed - day) * double(kIndexMillisecondsPerDay)));
        r.bDated = true;
        return true;
    }
    static WzResult endDxf(WzDbDxfFiler*, IndexFiling& r)
    {
        // Without a usable 40 the record still holds day 0, which would overwrite the index's
        // date; the flag prevents that.
        if (r.bDated) storeDate(const_cast<WzDbIndexImpl*>(r.pObject), std::uint32_t(r.day), std::uint32_t(r.msec));
        return eOk;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const IndexFiling& r)
    {
        // Takes the date from the index itself, not from the record's day and msec.
        pFiler->writeDouble(40, r.pObject->m_lastUpdated.asDouble());
    }
};

#define WZ_ROWS IndexFieldRows
#define WZ_ROWS_TABLE "database/blockref/WzDbIndex.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

bool WzDbIndex::isUpToDate() const
{
    const WzDbIndexImpl* pImpl = static_cast<const WzDbIndexImpl*>(m_pImpl);
    // Tested before the open check, so an index outside a database answers false even when it is
    // not open.
    if (!pImpl->m_pDatabase) return false;
    requireReadOpen();
    // Equal times count as current; only an index date strictly earlier than the database's makes
    // it stale.
    return !(pImpl->m_lastUpdated < pImpl->m_pDatabase->localUpdateDate());
}

WzDateTime WzDbIndex::lastUpdatedAt() const { return wzcurves::readable<WzDbIndexImpl>(this)->m_lastUpdated; }
void WzDbIndex::setLastUpdatedAt(const WzDateTime& time)
{
    wzcurves::writable<WzDbIndexImpl>(this)->m_lastUpdated = time;
}

namespace
{
// The index's filing for its entry points (WzDbFiledClass.h): a read starts
// from no date, a write from the index's.
struct IndexFiledClass
{
    using Impl = WzDbIndexImpl;
    using Rows = IndexFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbIndex";
    static constexpr bool kLeavesFailedRead = true;
    // The constness of the second argument picks the overload: a non-const index is being read and
    // starts from day 0, a const one is being written and starts from its own date.
    static IndexFiling filed(WzDbIndexImpl* pImpl, WzDbIndex*) { return IndexFiling{pImpl}; }
    static IndexFiling filed(WzDbIndexImpl* pImpl, const WzDbIndex*) { return indexWriting(pImpl); }
};
} // namespace

WZ_FILED_OBJECT(WzDbIndex, WzDbObject, IndexFiledClass)

const WzRxClass* WzDbIndex::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

WzRxObjectPtr WzDbIndex::newIterator(const WzDbFilter*) const { throw WzError(eNotApplicable); }
void WzDbIndex::rebuildFull() {}
void WzDbIndex::rebuildModified() {}

void wzAttachFilterToObject(WzDbObject* pObject, WzDbFilter* pFilter)
{
    if (!pObject || !pFilter) throw WzError(eNullObjectPointer);
    if (pObject->extensionDictionaryId().isNull()) pObject->ensureExtensionDictionary();
    // Open for write because the "ACAD_FILTER" entry may have to be added below.
    const WzDbObjectPtr pExtObject = pObject->extensionDictionaryId().openOrThrow(WzDb::kForWrite);
    auto* pExt = dynamic_cast<WzDbDictionary*>(pExtObject.get());
    if (!pExt) throw WzError_NotThatKindOfClass(pExtObject->dynamicClass(), WzDbDictionary::desc());
    WzDbDictionaryPtr pFilters;
    WzDbObjectId filtersId;
    // An entry that is present but holds a null id counts as missing and is replaced by a new
    // dictionary.
    if (pExt->getAt(WzString(u"ACAD_FILTER"), filtersId) && !filtersId.isNull())
    {
        const WzDbObjectPtr pEntry = filtersId.openOrThrow(WzDb::kForWrite);
        pFilters = WzDbDictionaryPtr(dynamic_cast<WzDbDictionary*>(pEntry.get()));
        if (!pFilters) throw WzError_NotThatKindOfClass(pEntry->dynamicClass(), WzDbDictionary::desc());
    }
    else
    {
        pFilters = WzDbDictionary::createObject();
        pFilters->setTreatElementsAsHard(true);
        pExt->setAt(WzString(u"ACAD_FILTER"), pFilters.get());
    }
    // The cast also matches classes derived from the spatial filter, so they share the one
    // "SPATIAL" slot.
    const bool spatial = dynamic_cast<WzDbSpatialFilter*>(pFilter) != nullptr;
    pFilters->setAt(WzString(spatial ? u"SPATIAL" : u"*A"), pFilter);
}
