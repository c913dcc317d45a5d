// Descriptor implementations, class registration and removal.

#include "runtime/objects/WzRxClass.h"

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClassBases.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/objects/WzRxOverrule.h"

// --- protocol extensions and defaults --------------------------------------

WzRxClassProtocolExtImpl::~WzRxClassProtocolExtImpl()
{
    while (ExtNode* pNode = m_pFirstExt)
    {
        m_pFirstExt = pNode->m_pNext;
        pNode->m_pProtocol->releaseReference();
        pNode->m_pExt->releaseReference();
        delete pNode;
    }
}

WzRxObjectPtr WzRxClassProtocolExtImpl::addProtocolExtension(const WzRxClass* pProtocol, WzRxObject* pExt)
{
    if (!pExt) return removeProtocolExtension(pProtocol);
    if (!pProtocol) throw WzError(eInvalidInput);
    for (ExtNode* pNode = m_pFirstExt; pNode; pNode = pNode->m_pNext)
    {
        if (pNode->m_pProtocol != pProtocol) continue;
        // The caller receives the node's reference to the old extension.
        WzRxObjectPtr pOld(pNode->m_pExt, kWzAttach);
        pExt->addReference();
        pNode->m_pExt = pExt;
        return pOld;
    }
    ExtNode* pNode = new ExtNode{const_cast<WzRxClass*>(pProtocol), pExt, m_pFirstExt};
    pNode->m_pProtocol->addReference();
    pExt->addReference();
    m_pFirstExt = pNode;
    return WzRxObjectPtr();
}

WzRxObjectPtr WzRxClassProtocolExtImpl::protocolExtension(const WzRxClass* pProtocol) const
{
    for (ExtNode* pNode = m_pFirstExt; pNode; pNode = pNode->m_pNext)
        if (pNode->m_pProtocol == pProtocol) return WzRxObjectPtr(pNode->m_pExt);
    return WzRxObjectPtr();
}

WzRxObjectPtr WzRxClassProtocolExtImpl::removeProtocolExtension(const WzRxClass* pProtocol)
{
    for (ExtNode** ppLink = &m_pFirstExt; *ppLink; ppLink = &(*ppLink)->m_pNext)
    {
        ExtNode* pNode = *ppLink;
        if (pNode->m_pProtocol != pProtocol) continue;
        *ppLink = pNode->m_pNext;
        WzRxObjectPtr pExt(pNode->m_pExt, kWzAttach);
        pNode->m_pProtocol->releaseReference();
        delete pNode;
        return pExt;
    }
    return WzRxObjectPtr();
}

WzString WzRxClassProtocolExtImpl::applicationName() const
{
    return WzString();
}

WzString WzRxClassProtocolExtImpl::dxfClassName() const
{
    return WzString();
}

int WzRxClassProtocolExtImpl::dwgVersion(int* pMaintVersion) const
{
    if (pMaintVersion) *pMaintVersion = 0;
    return 0;
}

bool WzRxClassProtocolExtImpl::isDerivedFrom(const WzRxClass* pClass) const
{
    if (!pClass) return false;
    // Parent chains are short; the cap only guards against a corrupted chain.
    int nSteps = 0;
    for (const WzRxClass* p = this; p && nSteps < 100000; p = p->parentClass(), ++nSteps)
        if (p == pClass) return true;
    return false;
}

void WzRxClassProtocolExtImpl::setConstructorFunction(WzPseudoConstructor)
{
    throw WzError(eNotApplicable);
}

// --- overrule lists ---------------------------------------------------------

WzRxBaseClassImpl::~WzRxBaseClassImpl()
{
    clearOverrules();
}

WzRxOverruleNode* WzRxBaseClassImpl::overrules(unsigned kind) const
{
    return kind < kOverruleKinds ? m_overrules[kind] : nullptr;
}

bool WzRxBaseClassImpl::addOverrule(unsigned kind, WzRxOverrule* pOverrule)
{
    if (kind >= kOverruleKinds || !pOverrule) return false;
    WzRxOverruleNode** ppLink = &m_overrules[kind];
    for (; *ppLink; ppLink = &(*ppLink)->m_pNext)
        if ((*ppLink)->m_pOverrule == pOverrule) return false;
    *ppLink = new WzRxOverruleNode{pOverrule, nullptr};
    return true;
}

bool WzRxBaseClassImpl::removeOverrule(unsigned kind, WzRxOverrule* pOverrule)
{
    if (kind >= kOverruleKinds) return false;
    for (WzRxOverruleNode** ppLink = &m_overrules[kind]; *ppLink; ppLink = &(*ppLink)->m_pNext)
    {
        WzRxOverruleNode* pNode = *ppLink;
        if (pNode->m_pOverrule != pOverrule) continue;
        *ppLink = pNode->m_pNext;
        delete pNode;
        return true;
    }
    return false;
}

void WzRxBaseClassImpl::clearOverrules()
{
    for (WzRxOverruleNode*& rHead : m_overrules)
    {
        while (WzRxOverruleNode* pNode = rHead)
        {
            rHead = pNode->m_pNext;
            delete pNode;
        }
    }
}

// --- named and DXF descriptors ----------------------------------------------

WzRxNamedClassImpl::WzRxNamedClassImpl(WzRxModule* pModule, WzRxClass* pParent, WzPseudoConstructor pfn,
                                       const WzString& name)
    : WzRxClassConsImpl(pModule, pParent, pfn), m_name(name)
{
}

WzRxObjectPtr WzRxNamedClassImpl::createObject() const
{
    return m_pfnCreate ? m_pfnCreate() : WzRxObjectPtr();
}

WzString WzRxNamedClassImpl::className() const
{
    return m_name;
}

void WzRxNamedClassImpl::setConstructorFunction(WzPseudoConstructor pfn)
{
    m_pfnCreate = pfn;
}

WzDxfClassImpl::WzDxfClassImpl(WzRxModule* pModule, WzRxClass* pParent, WzPseudoConstructor pfn,
                               const WzString& name, const WzString& dxfName, const WzString& appName,
                               WzRxExtraCallback pfnExtra, std::uint32_t proxyFlags, std::uint32_t customFlags,
                               std::uint16_t maintVersion, std::uint16_t dwgVersion)
    : WzRxNamedClassImpl(pModule, pParent, pfn, name), m_dxfName(dxfName), m_appName(appName),
      m_pfnExtra(pfnExtra), m_proxyFlags(proxyFlags), m_customFlags(customFlags), m_maintVersion(maintVersion),
      m_dwgVersion(dwgVersion)
{
}

WzString WzDxfClassImpl::applicationName() const
{
    return m_appName;
}

WzString WzDxfClassImpl::dxfClassName() const
{
    return m_dxfName;
}

int WzDxfClassImpl::dwgVersion(int* pMaintVersion) const
{
    if (pMaintVersion) *pMaintVersion = m_maintVersion;
    return m_dwgVersion;
}

// --- registration -------------------------------------------------------------

namespace
{
WzRxModule* parentModuleToHold(WzRxClass* pClass)
{
    WzRxModule* pModule = pClass->owningModule();
    WzRxClass* pParent = pClass->parentClass();
    if (!pModule || !pParent) return nullptr;
    WzRxModule* pParentModule = pParent->owningModule();
    return pParentModule != pModule ? pParentModule : nullptr;
}
} // namespace

WzRxClass* newRxClass(const WzString& className, WzRxClass* pParent, WzPseudoConstructor pfnCreate, int dwgVersion,
                      int maintVersion, std::uint32_t proxyFlags, const WzString* pDxfName,
                      const WzString* pAppName, WzRxExtraCallback pfnExtra, std::uint32_t customFlags)
{
    WzRxModule* pModule = currentModule();
    WzRxClass* pClass = new WzRxObjectImpl<WzDxfClassImpl>(
        pModule, pParent, pfnCreate, className, pDxfName ? *pDxfName : WzString(),
        pAppName ? *pAppName : WzString(), pfnExtra, proxyFlags, customFlags,
        static_cast<std::uint16_t>(maintVersion), static_cast<std::uint16_t>(dwgVersion));
    // A class keeps its parent alive (a parent may be un-registered before its
    // children), and a class of a module the parent's other module.
    if (pParent)
    {
        if (WzRxModule* pParentModule = parentModuleToHold(pClass)) pParentModule->addReference();
        pParent->addReference();
    }
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        try
        {
            pDict->putAt(className, pClass);
        }
        catch (...)
        {
            deleteRxClass(pClass);
            throw;
        }
    }
    return pClass;
}

void deleteRxClass(WzRxClass* pClass)
{
    if (!pClass) return;
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        // Only this descriptor's own entry goes: a class registered later under
        // the same name keeps its place.
        const WzString name = pClass->className();
        WzRxObjectPtr pEntry = pDict->getAt(name);
        if (pEntry.get() == pClass) pDict->remove(name);
    }
    if (pClass->parentClass())
    {
        WzRxModule* pParentModule = parentModuleToHold(pClass);
        pClass->parentClass()->releaseReference();
        if (pParentModule) pParentModule->releaseReference();
    }
    pClass->releaseReference();
}

WzRxObjectPtr createObjectOfClass(const WzString& className)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    if (!pDict) return WzRxObjectPtr();
    const WzRxObjectPtr pEntry = pDict->getAt(className);
    // Entries are descriptors unless someone put a stranger there.
    const WzRxClass* pClass = dynamic_cast<const WzRxClass*>(pEntry.get());
    return pClass ? pClass->createObject() : WzRxObjectPtr();
}

void rxInitClass(WzRxClass*& rSlot, const char16_t* className, WzRxClass* pParent, WzPseudoConstructor pfnCreate,
                 int dwgVersion, int maintVersion, std::uint32_t proxyFlags, const char16_t* dxfName,
                 const char16_t* appName, std::uint32_t customFlags)
{
    if (rSlot) throw WzError(eExtendedError);
    const WzString dxf(dxfName);
    const WzString app(appName);
    rSlot = newRxClass(WzString(className), pParent, pfnCreate, dwgVersion, maintVersion, proxyFlags, &dxf, &app,
                       nullptr, customFlags);
}

void rxUninitClass(WzRxClass*& rSlot)
{
    if (!rSlot) throw WzError(eNotInitializedYet);
    WzRxClass* pClass = rSlot;
    rSlot = nullptr;
    deleteRxClass(pClass);
}
