#include "database/objects/WzDbObjectClasses.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbGroup, WzDbObject, AcDbGroup)
WZ_DB_DEFINE_CREATOR(AcDbGroup, &WzDbGroup::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbLongTransaction, WzDbObject, AcDbLongTransaction)
WZ_DB_DEFINE_CREATOR(AcDbLongTransaction, &WzDbLongTransaction::pseudoConstructor)

WzDbGroup::WzDbGroup(WzDbGroupImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbGroup> WzDbGroup::createObject()
{
    return wzCreateObjectWithImpl<WzDbGroup, WzDbGroupImpl>();
}

WzRxObjectPtr WzDbGroup::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

std::uint32_t WzDbGroup::numEntityIds() const
{
    return static_cast<WzDbGroupImpl*>(requireReadOpen())->m_entityIds.length();
}

WzDbLongTransaction::WzDbLongTransaction(WzDbLongTransactionImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbLongTransaction> WzDbLongTransaction::createObject()
{
    return wzCreateObjectWithImpl<WzDbLongTransaction, WzDbLongTransactionImpl>();
}

WzRxObjectPtr WzDbLongTransaction::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

std::uint32_t WzDbLongTransaction::numMappedIds() const
{
    return std::uint32_t(static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->m_idMap.size());
}

std::uint32_t WzDbLongTransaction::numWorkSetIds() const
{
    return static_cast<WzDbLongTransactionImpl*>(requireReadOpen())->m_workSet.length();
}
