/*
 * Creates ordinary proxy entities and proxy objects for four registered names and marks their
 * proxy data accordingly. Each pseudoConstructor calls newMarkedProxy, which makes the proxy
 * through the proxy's own registered class and then sets either the zombie flag or the wrapper
 * class. The proxy entity and proxy object classes must therefore be registered before these names
 * can create anything.
 */
#include "database/proxies/WzDbProxyWrappers.h"

#include <type_traits>

#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_CREATOR(AcDbProxyEntityWrapper, &WzDbProxyEntityWrapper::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbProxyObjectWrapper, &WzDbProxyObjectWrapper::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbDxfZombieEntity, &WzDbDxfZombieEntity::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbDxfZombieObject, &WzDbDxfZombieObject::pseudoConstructor)

namespace
{
// A new proxy through its registered class, so that an unregistered proxy
// class answers 255 as every creation by class does.
template <class TProxy>
WzSmartPtr<TProxy> newRegisteredProxy()
{
    WzRxClass* pClass = TProxy::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<TProxy>(pClass->createObject().get());
}

// TProxy has to be WzDbProxyEntity or WzDbProxyObject, since everything other than the entity is
// given the object's implementation class.
template <class TProxy>
WzRxObjectPtr newMarkedProxy(bool zombie)
{
    const WzSmartPtr<TProxy> pProxy = newRegisteredProxy<TProxy>();
    using Impl = std::conditional_t<std::is_same_v<TProxy, WzDbProxyEntity>, WzDbProxyEntityImpl, WzDbProxyObjectImpl>;
    // WzProxyStuff is the second base of both implementation classes, so the cast goes to the
    // exact class first and the conversion to the base can then adjust the address.
    WzProxyStuff* pStuff = static_cast<Impl*>(WzDbObjectImpl::getImpl(pProxy.get()));
    if (zombie)
        pStuff->m_data.m_bZombie = true;
    else
        pStuff->setWrapperClass();
    return WzRxObjectPtr(pProxy);
}
} // namespace

WzRxClass* WzDbProxyEntityWrapper::desc() noexcept { return wzDbClassDesc(WzDbClass::AcDbProxyEntityWrapper); }
WzRxClass* WzDbProxyObjectWrapper::desc() noexcept { return wzDbClassDesc(WzDbClass::AcDbProxyObjectWrapper); }

WzRxObjectPtr WzDbProxyEntityWrapper::pseudoConstructor()
{
    return newMarkedProxy<WzDbProxyEntity>(false);
}

WzRxObjectPtr WzDbProxyObjectWrapper::pseudoConstructor()
{
    return newMarkedProxy<WzDbProxyObject>(false);
}

WzRxObjectPtr WzDbDxfZombieEntity::pseudoConstructor() { return newMarkedProxy<WzDbProxyEntity>(true); }

WzRxObjectPtr WzDbDxfZombieObject::pseudoConstructor() { return newMarkedProxy<WzDbProxyObject>(true); }
