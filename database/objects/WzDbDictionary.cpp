#include "database/objects/WzDbDictionary.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbDictionary, WzDbObject, AcDbDictionary)
WZ_DB_DEFINE_CREATOR(AcDbDictionary, &WzDbDictionary::pseudoConstructor)

namespace
{
WzDbDictionaryImpl* dictImpl(const WzDbDictionary* p)
{
    return static_cast<WzDbDictionaryImpl*>(WzDbObject::requireReadOpen(p));
}
} // namespace

WzDbDictionary::WzDbDictionary(WzDbDictionaryImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbDictionary> WzDbDictionary::createObject()
{
    return wzCreateObjectWithImpl<WzDbDictionary, WzDbDictionaryImpl>();
}

WzRxObjectPtr WzDbDictionary::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

std::uint32_t WzDbDictionary::numEntries() const
{
    return static_cast<std::uint32_t>(dictImpl(this)->m_entries.size());
}

bool WzDbDictionary::isTreatElementsAsHard() const
{
    return dictImpl(this)->m_bHardOwner;
}

void WzDbDictionary::setTreatElementsAsHard(bool hard)
{
    requireWriteOpen();
    dictImpl(this)->m_bHardOwner = hard;
}

void WzDbDictionary::resetEntries()
{
    WzDbDictionaryImpl* pImpl = dictImpl(this);
    pImpl->m_entries.clear();
    pImpl->m_sortedIndex.clear();
    pImpl->m_bIndexValid = true;
}

bool WzDbDictionary::getAt(const WzString& key, WzDbObjectId& id) const
{
    for (const auto& entry : dictImpl(this)->m_entries)
    {
        if (entry.first.compareNoCase(key) != 0) continue;
        id = entry.second;
        return true;
    }
    id = WzDbObjectId();
    return false;
}

WzString WzDbDictionary::nameAt(const WzDbObjectId& id) const
{
    if (id.isNull()) return WzString();
    for (const auto& entry : dictImpl(this)->m_entries)
        if (entry.second == id) return entry.first;
    return WzString();
}
