// Cloning a proxy, as the flags of the class it stands for allow.

#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/proxies/WzDbProxyEntity.h"

namespace
{
// The refusal names the object and what it stands for:
// application - "class".
WzError_WithId proxyCloneRefusal(const WzDbObject* pProxy, const WzString& application, const WzString& className)
{
    WzString text;
    text.format(u"%ls - \"%ls\"", application.chars(), className.chars());
    return WzError_WithId(eNotAllowedForThisProxy, pProxy->objectId(), text);
}

// Contexts that carry whole drawings or blocks clone any proxy.
bool wblockCarriesProxies(int context) noexcept
{
    return context == WzDbIdMapping::kDcXrefInsert || context == WzDbIdMapping::kDcBlock ||
           context == WzDbIdMapping::kDcInsert || context == WzDbIdMapping::kDcInsertCopy ||
           context == WzDbIdMapping::kDcXrefBind;
}
} // namespace

WzDbObjectPtr WzDbProxyEntity::subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    if (!(proxyFlags() & kCloningAllowed)) return WzDbObjectPtr();
    return WzDbEntity::subDeepClone(mapping, pOwner, isPrimary);
}

WzDbObjectPtr WzDbProxyEntity::subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    if (!(proxyFlags() & kCloningAllowed) && !wblockCarriesProxies(mapping.cloneContext()))
        throw proxyCloneRefusal(this, applicationDescription(), proxiedClassName());
    return WzDbEntity::subWblockClone(mapping, pOwner, isPrimary);
}

WzDbObjectPtr WzDbProxyObject::subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    if (!(proxyFlags() & WzDbProxyEntity::kCloningAllowed))
    {
        const int context = mapping.cloneContext();
        if (context == 0 || context == WzDbIdMapping::kDcCopy || context == WzDbIdMapping::kDcObjects)
            return WzDbObjectPtr();
        throw proxyCloneRefusal(this, applicationDescription(), proxiedClassName());
    }
    return WzDbObject::subDeepClone(mapping, pOwner, isPrimary);
}

WzDbObjectPtr WzDbProxyObject::subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    if (!(proxyFlags() & WzDbProxyEntity::kCloningAllowed) && !wblockCarriesProxies(mapping.cloneContext()))
        throw proxyCloneRefusal(this, applicationDescription(), proxiedClassName());
    return WzDbObject::subWblockClone(mapping, pOwner, isPrimary);
}
