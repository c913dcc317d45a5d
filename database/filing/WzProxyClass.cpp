/*
 * Lets an entry of a drawing's class list act as a class descriptor. Simple queries are answered
 * from stored fields, ancestry is borrowed from a built-in base class, and creation is handed to
 * the registered class of the same name or, failing that, to a proxy class. Two lookups in the
 * class dictionary serve both tasks, and the entity bit decides which base and which proxy are
 * taken.
 */
#include "database/filing/WzProxyClass.h"

#include "database/filing/WzDbProxyData.h"
#include "database/objectmodel/WzDbObject.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

WZ_RX_DEFINE_MEMBERS_CONS(WzProxyClass, WzRxClass, &rxCreateCounted<WzProxyClass>)

namespace
{
WzRxObjectPtr registeredEntry(const WzString& name)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    return pDict ? pDict->getAt(name) : WzRxObjectPtr();
}

// The entity base class, when registered.
const WzRxClass* entityClass()
{
    const WzRxObjectPtr p = registeredEntry(WzString(u"AcDbEntity"));
    return dynamic_cast<const WzRxClass*>(p.get());
}

const WzRxClass* objectClassFor(bool bEntity)
{
    // Without a registered entity class an entity record falls through to the object class, so
    // ancestry queries still get an answer.
    if (bEntity)
        if (const WzRxClass* p = entityClass()) return p;
    return WzDbObject::desc();
}
} // namespace

WzRxObjectPtr WzProxyClass::addProtocolExtension(const WzRxClass*, WzRxObject*) { throw WzError(eNotApplicable); }
WzRxObjectPtr WzProxyClass::protocolExtension(const WzRxClass*) const { throw WzError(eNotApplicable); }
WzRxObjectPtr WzProxyClass::removeProtocolExtension(const WzRxClass*) { throw WzError(eNotApplicable); }

int WzProxyClass::dwgVersion(int* pMaintVersion) const
{
    if (pMaintVersion) *pMaintVersion = m_maintenance;
    return m_dwgVersion;
}

bool WzProxyClass::isDerivedFrom(const WzRxClass* pClass) const
{
    const WzRxClass* pBase = objectClassFor(m_bIsAnEntity);
    return pBase && pBase->isDerivedFrom(pClass);
}

// The same for entity and object records, so walking up the parents does not reproduce what
// isDerivedFrom answers.
WzRxClass* WzProxyClass::parentClass() const { return WzRxObject::desc(); }

WzRxObjectPtr WzProxyClass::createObject() const
{
    // The class may be known after all; a record entered under its own name
    // must not create itself again.
    const WzRxObjectPtr pEntry = registeredEntry(m_className);
    const WzRxClass* pNamed = dynamic_cast<const WzRxClass*>(pEntry.get());
    // A registered class whose createObject returns null is not an error: control goes on to the
    // proxy below.
    if (pNamed && pNamed != this)
        if (WzRxObjectPtr pObject = pNamed->createObject()) return pObject;

    WzRxObjectPtr pProxy =
        createObjectOfClass(WzString(m_bIsAnEntity ? u"AcDbProxyEntity" : u"AcDbProxyObject"));
    // An object that carries no proxy data is returned as it is, without a link back to this
    // record.
    if (WzDbProxyDataOwner* pOwner = dynamic_cast<WzDbProxyDataOwner*>(pProxy.get()))
        pOwner->proxyData().m_pClass = this;
    return pProxy;
}

void WzProxyClass::copyContentsFrom(const WzRxObject* pSource)
{
    // A null source casts to null and throws like a wrong type, before any field has changed.
    const WzRxClass* pClass = dynamic_cast<const WzRxClass*>(pSource);
    if (!pClass) throw WzError(eObjectHasWrongType);
    m_className = pClass->className();
    m_dxfName = pClass->dxfClassName();
    m_appName = pClass->applicationName();
    m_proxyFlags = pClass->proxyFlags();
    int maintenance = 0;
    m_dwgVersion = pClass->dwgVersion(&maintenance);
    m_maintenance = maintenance;
    const WzRxClass* pEntity = entityClass();
    // A source that is itself a proxy record answers isDerivedFrom through its own entity bit, so
    // the bit carries over between records.
    if (pEntity && pClass->isDerivedFrom(pEntity)) m_bIsAnEntity = true;
}
