#include "runtime/objects/WzRxProtocolReactors.h"

#include <map>
#include <vector>

#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzRxProtocolReactor, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxProtocolReactorIterator, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxProtocolReactorList, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxProtocolReactorListIterator, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxProtocolReactorManager, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzRxProtocolReactorManagerFactory, WzRxObject)

namespace
{
class WzRxProtocolReactorListImpl;

class WzRxProtocolReactorIteratorImpl : public WzRxProtocolReactorIterator
{
public:
    explicit WzRxProtocolReactorIteratorImpl(const WzRxProtocolReactorListImpl* pList);
    WzRxClass* reactorClass() const override;
    void start() override { m_nPos = 0; }
    bool next() override;
    bool done() const override;
    WzRxProtocolReactor* object() const override;

private:
    WzSmartPtr<WzRxProtocolReactorListImpl> m_pList;
    std::uint32_t m_nPos = 0;
};

class WzRxProtocolReactorListImpl : public WzRxProtocolReactorList
{
public:
    explicit WzRxProtocolReactorListImpl(WzRxClass* pReactorClass) : m_pReactorClass(pReactorClass) {}
    WzRxClass* reactorClass() const override { return m_pReactorClass; }
    bool addReactor(WzRxProtocolReactor* pReactor) override
    {
        if (!pReactor) return false;
        WzRxObjectPtr pAnswer(pReactor->queryProtocol(m_pReactorClass), kWzAttach);
        if (!pAnswer) return false;
        m_reactors.push_back(pReactor);
        return true;
    }
    void removeReactor(WzRxProtocolReactor* pReactor) override
    {
        for (auto it = m_reactors.begin(); it != m_reactors.end(); ++it)
        {
            if (*it == pReactor)
            {
                m_reactors.erase(it);
                return;
            }
        }
    }
    WzRxProtocolReactorIteratorPtr newIterator() const override
    {
        return WzRxObjectImpl<WzRxProtocolReactorIteratorImpl, WzRxProtocolReactorIterator>::createObject(this);
    }

    std::vector<WzRxProtocolReactor*> m_reactors;

private:
    WzRxClass* m_pReactorClass;
};

WzRxProtocolReactorIteratorImpl::WzRxProtocolReactorIteratorImpl(const WzRxProtocolReactorListImpl* pList)
    : m_pList(const_cast<WzRxProtocolReactorListImpl*>(pList))
{
}
WzRxClass* WzRxProtocolReactorIteratorImpl::reactorClass() const { return m_pList->reactorClass(); }
bool WzRxProtocolReactorIteratorImpl::next()
{
    if (m_nPos < m_pList->m_reactors.size()) ++m_nPos;
    return m_nPos < m_pList->m_reactors.size();
}
bool WzRxProtocolReactorIteratorImpl::done() const { return m_nPos >= m_pList->m_reactors.size(); }
WzRxProtocolReactor* WzRxProtocolReactorIteratorImpl::object() const
{
    return m_nPos < m_pList->m_reactors.size() ? m_pList->m_reactors[m_nPos] : nullptr;
}

using ListMap = std::map<const WzRxClass*, WzRxProtocolReactorListPtr>;

class WzRxProtocolReactorManagerImpl;

class WzRxProtocolReactorListIteratorImpl : public WzRxProtocolReactorListIterator
{
public:
    explicit WzRxProtocolReactorListIteratorImpl(const WzRxProtocolReactorManagerImpl* pManager);
    void start() override;
    bool next() override;
    bool done() const override;
    WzRxProtocolReactorList* object() const override;

private:
    WzSmartPtr<WzRxProtocolReactorManagerImpl> m_pManager;
    ListMap::const_iterator m_it;
};

class WzRxProtocolReactorManagerImpl : public WzRxProtocolReactorManager
{
public:
    WzRxProtocolReactorList* reactorList(WzRxClass* pReactorClass) override
    {
        auto it = m_lists.find(pReactorClass);
        if (it != m_lists.end()) return it->second.get();
        WzRxProtocolReactorListPtr pList =
            WzRxObjectImpl<WzRxProtocolReactorListImpl, WzRxProtocolReactorList>::createObject(pReactorClass);
        m_lists.emplace(pReactorClass, pList);
        return pList.get();
    }
    WzRxProtocolReactorListIteratorPtr newIterator() const override
    {
        return WzRxObjectImpl<WzRxProtocolReactorListIteratorImpl, WzRxProtocolReactorListIterator>::createObject(
            this);
    }

    ListMap m_lists;
};

WzRxProtocolReactorListIteratorImpl::WzRxProtocolReactorListIteratorImpl(
    const WzRxProtocolReactorManagerImpl* pManager)
    : m_pManager(const_cast<WzRxProtocolReactorManagerImpl*>(pManager)), m_it(pManager->m_lists.begin())
{
}
void WzRxProtocolReactorListIteratorImpl::start() { m_it = m_pManager->m_lists.begin(); }
bool WzRxProtocolReactorListIteratorImpl::next()
{
    if (m_it != m_pManager->m_lists.end()) ++m_it;
    return m_it != m_pManager->m_lists.end();
}
bool WzRxProtocolReactorListIteratorImpl::done() const { return m_it == m_pManager->m_lists.end(); }
WzRxProtocolReactorList* WzRxProtocolReactorListIteratorImpl::object() const
{
    return m_it == m_pManager->m_lists.end() ? nullptr : m_it->second.get();
}

class WzRxProtocolReactorManagerFactoryImpl : public WzRxProtocolReactorManagerFactory
{
public:
    WzRxProtocolReactorManager* createManager(WzRxClass* pRxClass) const override
    {
        if (!pRxClass) throw WzError(eNullObjectPointer);
        WzRxObjectPtr pExt = pRxClass->protocolExtension(WzRxProtocolReactorManager::desc());
        if (pExt)
        {
            // Strict view; the class keeps the reference.
            WzRxObjectPtr pManager(pExt->queryProtocolOrThrow(WzRxProtocolReactorManager::desc()), kWzAttach);
            return static_cast<WzRxProtocolReactorManager*>(pManager.get());
        }
        WzRxProtocolReactorManagerPtr pNew =
            WzRxObjectImpl<WzRxProtocolReactorManagerImpl, WzRxProtocolReactorManager>::createObject();
        pRxClass->addProtocolExtension(WzRxProtocolReactorManager::desc(), pNew.get());
        return pNew.get();
    }
};
}  // namespace

WzRxProtocolReactorManagerFactoryPtr newProtocolReactorManagerFactory()
{
    return WzRxObjectImpl<WzRxProtocolReactorManagerFactoryImpl, WzRxProtocolReactorManagerFactory>::createObject();
}
