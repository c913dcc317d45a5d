#include "database/objects/WzDbObjectClasses.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbObjectClassesImpl.h"

WZ_RX_DEFINE_MEMBERS_CONS(WzDbGroup, WzDbObject, &WzDbGroup::pseudoConstructor)
WZ_RX_DEFINE_MEMBERS_CONS(WzDbLongTransaction, WzDbObject, &WzDbLongTransaction::pseudoConstructor)
WZ_RX_DEFINE_MEMBERS_CONS(WzDbMlineStyle, WzDbObject, &WzDbMlineStyle::pseudoConstructor)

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

WzDbMlineStyle::WzDbMlineStyle(WzDbMlineStyleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbMlineStyle> WzDbMlineStyle::createObject()
{
    return wzCreateObjectWithImpl<WzDbMlineStyle, WzDbMlineStyleImpl>();
}

WzRxObjectPtr WzDbMlineStyle::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}
