// Behaviour of the root runtime object and its static descriptor.

#include "runtime/objects/WzRxObject.h"

#include <atomic>

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClassBases.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/objects/WzRxOverrule.h"

namespace
{
std::atomic<WzRxObjectDestructionHook> g_destructionHook{nullptr};

// The root descriptor: describes WzRxObject, has no parent and no module.
class RxClass : public WzRxClassProtocolExtImpl
{
public:
    WzString className() const override { return WzString(u"WzRxObject"); }
    WzRxClass* parentClass() const override { return nullptr; }
    WzRxModule* owningModule() const override { return nullptr; }
};

WzStaticRxObject<RxClass>& rootClass()
{
    // Built on first use so that classes registered during static
    // initialisation already find it.
    static WzStaticRxObject<RxClass> s_root;
    return s_root;
}
} // namespace

void rxSetObjectDestructionHook(WzRxObjectDestructionHook hook) noexcept
{
    g_destructionHook.store(hook, std::memory_order_release);
}

WzRxObject::~WzRxObject()
{
    if (WzRxObjectDestructionHook hook = g_destructionHook.load(std::memory_order_acquire))
        hook(this);
}

WzRxClass* WzRxObject::desc()
{
    return &rootClass();
}

WzRxObject* WzRxObject::queryProtocol(const WzRxClass* pClass) const
{
    return rxQueryLevel(this, WzRxObject::desc(), pClass);
}

WzRxObject* WzRxObject::queryProtocolOrThrow(const WzRxClass* pClass) const
{
    if (!pClass) throw WzError(eInvalidInput);
    WzRxObject* p = queryProtocol(pClass);
    if (!p) throw WzError_NotThatKindOfClass(dynamicClass(), pClass);
    return p;
}

WzRxClass* WzRxObject::dynamicClass() const
{
    return WzRxObject::desc();
}

std::uint32_t WzRxObject::referenceCount() const
{
    return 1;
}

WzRxObjectPtr WzRxObject::cloneObject() const
{
    // A class that creates nothing (or was never registered) clones to null.
    WzRxClass* pClass = dynamicClass();
    if (!pClass) return WzRxObjectPtr();
    WzRxObjectPtr pClone = pClass->createObject();
    if (pClone) pClone->copyContentsFrom(this);
    return pClone;
}

void WzRxObject::copyContentsFrom(const WzRxObject*)
{
    throw WzError(eNotApplicable);
}

int WzRxObject::compareOrder(const WzRxObject*) const
{
    return 2;
}

bool WzRxObject::isSameAs(const WzRxObject* pOther) const
{
    return pOther == this;
}

WzRxObject* rxQueryLevel(const WzRxObject* pThis, const WzRxClass* pLevel, const WzRxClass* pProtocol)
{
    // A level whose class is not registered answers nothing of its own.
    if (!pLevel || !pProtocol) return nullptr;
    if (pProtocol == pLevel)
    {
        WzRxObject* p = const_cast<WzRxObject*>(pThis);
        p->addReference();
        return p;
    }
    return pLevel->protocolExtension(pProtocol).detach();
}

// Kernel classes declared with the root.
WZ_RX_DEFINE_MEMBERS(WzRxClass, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxModule, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxOverrule, WzRxObject)

namespace
{
std::atomic<WzRxModule*> g_pCurrentModule{nullptr};
std::atomic<bool> g_bOverruling{false};
} // namespace

WzRxModule* currentModule() noexcept
{
    return g_pCurrentModule.load(std::memory_order_acquire);
}

void setCurrentModule(WzRxModule* pModule) noexcept
{
    g_pCurrentModule.store(pModule, std::memory_order_release);
}

WzRxOverrule* WzRxOverrule::nextApplicable(const WzRxObject* pSubject) const
{
    for (WzRxOverruleNode* pNode = m_pNextNode; pNode; pNode = pNode->m_pNext)
    {
        if (pNode->m_pOverrule && pNode->m_pOverrule->isApplicable(pSubject))
        {
            pNode->m_pOverrule->setNextNode(pNode->m_pNext);
            return pNode->m_pOverrule;
        }
    }
    return nullptr;
}

bool WzRxOverrule::isOverruling() noexcept
{
    return g_bOverruling.load(std::memory_order_acquire);
}

void WzRxOverrule::setIsOverruling(bool bOn) noexcept
{
    g_bOverruling.store(bOn, std::memory_order_release);
}

void rxThrowNotThatKindOfClass(const WzRxObject* pSource, const WzRxClass* pRequired)
{
    throw WzError_NotThatKindOfClass(pSource ? pSource->dynamicClass() : nullptr, pRequired);
}

void rxThrowNotInitialized()
{
    throw WzError(eNotInitializedYet);
}

WzRxObjectPtr rxCreateObjectOf(const WzRxClass* pClass)
{
    return pClass ? pClass->createObject() : WzRxObjectPtr();
}
