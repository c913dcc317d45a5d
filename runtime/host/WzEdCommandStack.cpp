#include "runtime/host/WzEdCommandStack.h"

#include <mutex>

#include "runtime/objects/WzRxModule.h"
#include "runtime/text/WzString.h"

namespace
{
WzRxObjectPtr createCommandStack();
}

WZ_RX_DEFINE_MEMBERS(WzEdCommandContext, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzEdCommand, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzEdCommandStackReactor, WzRxObject)
WZ_RX_DEFINE_MEMBERS(GroupHolder, WzRxObject)
WZ_RX_DEFINE_MEMBERS_CONS(WzEdCommandStack, WzRxObject, createCommandStack)

WzString WzEdCommand::localName() const { return globalName(); }
WzRxModule* WzEdCommand::module() const { return nullptr; }
void WzEdCommand::setDisabled(bool) {}
std::uint32_t WzEdCommand::flags() const { return 0; }

void WzEdCommandStackReactor::onCommandAdded(WzEdCommand*) {}
void WzEdCommandStackReactor::onCommandRemoving(WzEdCommand*) {}
void WzEdCommandStackReactor::onCommandStarting(WzEdCommand*, WzEdCommandContext*) {}
void WzEdCommandStackReactor::onCommandFinished(WzEdCommand*, WzEdCommandContext*) {}
void WzEdCommandStackReactor::onCommandCancelled(WzEdCommand*, WzEdCommandContext*) {}
void WzEdCommandStackReactor::onCommandFailed(WzEdCommand*, WzEdCommandContext*) {}
WzEdCommandPtr WzEdCommandStackReactor::resolveUnknownCommand(const WzString&, WzEdCommandContext*)
{
    return WzEdCommandPtr();
}

GroupHolder::GroupHolder()
    : m_pGlobalNames(newCaseInsensitiveDictionary()), m_pLocalNames(newCaseInsensitiveDictionary())
{
}

WzEdCommandStackPtr registeredCommands()
{
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (!pRegistry) return WzEdCommandStackPtr();
    WzRxObjectPtr pEntry = pRegistry->getAt(WzString(u"WZRX_REGISTERED_COMMANDS"));
    if (!pEntry || !WzEdCommandStack::desc()) return WzEdCommandStackPtr();
    return WzEdCommandStackPtr(static_cast<WzEdCommandStack*>(pEntry->queryProtocol(WzEdCommandStack::desc())),
                               kWzAttach);
}

namespace
{
// Strict view of a dictionary value as a command.
WzEdCommandPtr asCommand(const WzRxObjectPtr& pObject)
{
    if (!pObject) return WzEdCommandPtr();
    return WzEdCommandPtr(static_cast<WzEdCommand*>(pObject->queryProtocolOrThrow(WzEdCommand::desc())), kWzAttach);
}

class WzEdCommandImpl : public WzEdCommand
{
public:
    WzEdCommandImpl(const WzString& group, const WzString& global, const WzString& local, std::uint32_t flags,
                    WzEdCommandFunction pfn, WzRxModule* pModule)
        : m_group(group), m_global(global), m_local(local), m_flags(flags), m_pfn(pfn), m_pModule(pModule)
    {
    }
    WzString groupName() const override { return m_group; }
    WzString globalName() const override { return m_global; }
    WzString localName() const override { return m_local; }
    void execute(WzEdCommandContext* pContext) override
    {
        if (!m_pfn) throw WzError(eNotApplicable);
        m_pfn(pContext);
    }
    WzRxModule* module() const override { return m_pModule; }
    void setDisabled(bool bDisabled) override
    {
        if (bDisabled) m_flags |= kDisabled;
        else m_flags &= ~kDisabled;
    }
    std::uint32_t flags() const override { return m_flags; }

private:
    WzString m_group;
    WzString m_global;
    WzString m_local;
    std::uint32_t m_flags;
    WzEdCommandFunction m_pfn;
    WzRxModule* m_pModule;
};

// Every command of every group: groups in the slot order of the group
// dictionary, commands in the slot order of each group's global names.
class CmdRxIterator : public WzRxIterator
{
public:
    explicit CmdRxIterator(WzRxDictionary* pGroups) : m_pGroups(pGroups->newIterator(kDictBySlot))
    {
        advanceGroup();
    }
    bool done() const override { return !m_pCommands || m_pCommands->done(); }
    bool next() override
    {
        if (m_pCommands && !m_pCommands->done()) m_pCommands->next();
        advanceGroup();
        return !done();
    }
    WzRxObjectPtr object() const override { return done() ? WzRxObjectPtr() : m_pCommands->object(); }

private:
    // Moves to the next group while the current one has nothing left.
    void advanceGroup()
    {
        while ((!m_pCommands || m_pCommands->done()) && m_pGroups && !m_pGroups->done())
        {
            WzRxObjectPtr pGroup = m_pGroups->object();
            m_pGroups->next();
            if (pGroup)
                m_pCommands = static_cast<GroupHolder*>(pGroup.get())->m_pGlobalNames->newIterator(kDictBySlot);
        }
    }

    WzRxDictionaryIteratorPtr m_pGroups;
    WzRxDictionaryIteratorPtr m_pCommands;
};

// The groups in priority order; the object is a group's global-name dictionary.
class CmdGroupIterator : public WzRxIterator
{
public:
    explicit CmdGroupIterator(GroupHolder* pHead) : m_pCurrent(pHead) {}
    bool done() const override { return !m_pCurrent; }
    bool next() override
    {
        if (m_pCurrent) m_pCurrent = m_pCurrent->m_pNext;
        return !done();
    }
    WzRxObjectPtr object() const override
    {
        return m_pCurrent ? WzRxObjectPtr(m_pCurrent->m_pGlobalNames.get()) : WzRxObjectPtr();
    }

private:
    WzSmartPtr<GroupHolder> m_pCurrent;
};

class WzEdCommandStackImpl : public WzEdCommandStack
{
public:
    WzEdCommandStackImpl() : m_pGroups(newRxDictionary()) {}
    ~WzEdCommandStackImpl() override
    {
        // Unlink the priority list so iterators still holding a group stop there.
        for (GroupHolder* p = m_pHead; p;)
        {
            GroupHolder* pNext = p->m_pNext;
            p->m_pPrev = p->m_pNext = nullptr;
            p = pNext;
        }
    }

    void addReactor(WzEdCommandStackReactor* pReactor) override
    {
        if (!pReactor) return;
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (m_reactors.find(WzEdCommandStackReactorPtr(pReactor)) == ReactorArray::size_type(-1))
            m_reactors.append(WzEdCommandStackReactorPtr(pReactor));
    }

    void removeReactor(WzEdCommandStackReactor* pReactor) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const auto i = m_reactors.find(WzEdCommandStackReactorPtr(pReactor));
        if (i != ReactorArray::size_type(-1)) m_reactors.removeAt(i);
    }

    ReactorArray reactors() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_reactors;
    }

    WzEdCommandPtr addCommand(const WzString& groupName, const WzString& globalName, const WzString& localName,
                              std::uint32_t flags, WzEdCommandFunction pfnFunction, WzRxModule* pModule) override
    {
        if (!pModule) pModule = currentModule();
        WzSmartPtr<WzEdCommandImpl> pImpl = WzRxObjectImpl<WzEdCommandImpl>::createObject(
            groupName, globalName, localName, flags, pfnFunction, pModule);
        WzEdCommandPtr pCommand = asCommand(WzRxObjectPtr(pImpl.get()));
        addCommand(pCommand.get());
        return pCommand;
    }

    void addCommand(WzEdCommand* pCommand) override
    {
        if (!pCommand) throw WzError(eNullObjectPointer);
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const WzString group = pCommand->groupName();
        GroupHolder* pGroup = findGroup(group);
        if (!pGroup)
        {
            WzSmartPtr<GroupHolder> pNew = WzRxObjectImpl<GroupHolder>::createObject();
            m_pGroups->putAt(group, pNew.get());
            pGroup = pNew.get();
            pGroup->m_pNext = m_pHead;
            if (m_pHead) m_pHead->m_pPrev = pGroup;
            m_pHead = pGroup;
        }
        const WzString global = pCommand->globalName();
        const WzString local = pCommand->localName();
        if (WzRxObjectPtr pOld = pGroup->m_pGlobalNames->putAt(global, pCommand))
        {
            pGroup->m_pGlobalNames->putAt(global, pOld.get());
            throw WzError(eDuplicateKey);
        }
        if (WzRxObjectPtr pOld = pGroup->m_pLocalNames->putAt(local, pCommand))
        {
            pGroup->m_pLocalNames->putAt(local, pOld.get());
            pGroup->m_pGlobalNames->remove(global);
            throw WzError(eDuplicateKey);
        }
        notify([&](WzEdCommandStackReactor* r) { r->onCommandAdded(pCommand); });
    }

    WzRxIteratorPtr newCommandIterator(const WzString& groupName) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        GroupHolder* pGroup = findGroup(groupName);
        if (!pGroup) throw WzError_InvalidKey();
        WzRxDictionaryIteratorPtr pIt = pGroup->m_pGlobalNames->newIterator(kDictBySlot);
        return WzRxIteratorPtr(pIt.get());
    }

    WzRxIteratorPtr newCommandIterator() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return WzRxObjectImpl<CmdRxIterator, WzRxIterator>::createObject(m_pGroups.get());
    }

    WzRxIteratorPtr newGroupIterator() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        return WzRxObjectImpl<CmdGroupIterator, WzRxIterator>::createObject(m_pHead);
    }

    WzEdCommandPtr lookupCommand(const WzString& commandName, std::uint32_t options,
                                 const WzString& groupName) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!groupName.isEmpty())
        {
            GroupHolder* pGroup = findGroup(groupName);
            return pGroup ? searchGroup(pGroup, commandName, options) : WzEdCommandPtr();
        }
        WzEdCommandPtr pDeferred;
        for (GroupHolder* p = m_pHead; p; p = p->m_pNext)
        {
            WzEdCommandPtr pFound = searchGroup(p, commandName, options);
            if (!pFound) continue;
            if (!(pFound->flags() & WzEdCommand::kDeferred)) return pFound;
            if (!pDeferred) pDeferred = pFound;
        }
        return pDeferred;
    }

    void executeCommand(const WzString& commandName, WzEdCommandContext* pContext, std::uint32_t options,
                        const WzString& groupName) override
    {
        WzEdCommandPtr pCommand = lookupCommand(commandName, options, groupName);
        if (!pCommand)
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            // Asked over the live list until one answers.
            for (std::uint32_t i = 0; i < m_reactors.length() && !pCommand; ++i)
            {
                WzEdCommandStackReactorPtr pReactor = m_reactors[i];
                pCommand = pReactor->resolveUnknownCommand(commandName, pContext);
            }
        }
        if (!pCommand)
        {
            if (options & kThrowIfUnknown) throw WzEdUnknownCommand();
            return;
        }
        executeCommand(pCommand.get(), pContext);
    }

    void executeCommand(WzEdCommand* pCommand, WzEdCommandContext* pContext) override
    {
        if (!pCommand) throw WzError(eNullObjectPointer);
        WzEdCommandPtr pHold(pCommand);
        notifyLocked([&](WzEdCommandStackReactor* r) { r->onCommandStarting(pCommand, pContext); });
        try
        {
            pCommand->execute(pContext);
            notifyLocked([&](WzEdCommandStackReactor* r) { r->onCommandFinished(pCommand, pContext); });
        }
        catch (const WzEdCancel& cancel)
        {
            try
            {
                notifyLocked([&](WzEdCommandStackReactor* r) { r->onCommandCancelled(pCommand, pContext); });
            }
            catch (WzError& later)
            {
                later.setPreviousError(cancel);
                throw;
            }
            throw;
        }
        catch (const WzError& error)
        {
            try
            {
                notifyLocked([&](WzEdCommandStackReactor* r) { r->onCommandFailed(pCommand, pContext); });
            }
            catch (WzError& later)
            {
                later.setPreviousError(error);
                throw;
            }
            throw;
        }
        catch (...)
        {
            notifyLocked([&](WzEdCommandStackReactor* r) { r->onCommandFailed(pCommand, pContext); });
            throw;
        }
    }

    void removeCommand(WzEdCommand* pCommand) override
    {
        if (!pCommand) throw WzError(eNullObjectPointer);
        removeCommand(pCommand->groupName(), pCommand->globalName());
    }

    void removeCommand(const WzString& groupName, const WzString& globalName) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        GroupHolder* pGroup = findGroup(groupName);
        if (!pGroup) throw WzError(eInvalidInput);
        WzEdCommandPtr pCommand = asCommand(pGroup->m_pGlobalNames->getAt(globalName));
        if (!pCommand) throw WzError(eInvalidInput);
        const WzString local = pCommand->localName();
        if (!pGroup->m_pLocalNames->has(local)) throw WzError(eInvalidInput);
        notify([&](WzEdCommandStackReactor* r) { r->onCommandRemoving(pCommand.get()); });
        pGroup->m_pGlobalNames->remove(globalName);
        pGroup->m_pLocalNames->remove(local);
        if (pGroup->m_pGlobalNames->numEntries() == 0) removeGroup(groupName);
    }

    void removeGroup(const WzString& groupName) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        GroupHolder* pGroup = findGroup(groupName);
        if (!pGroup) return;
        WzSmartPtr<GroupHolder> pHold(pGroup);
        if (m_reactors.length() && pGroup->m_pGlobalNames->numEntries())
        {
            for (WzRxDictionaryIteratorPtr pIt = pGroup->m_pGlobalNames->newIterator(kDictBySlot); !pIt->done();
                 pIt->next())
            {
                WzEdCommandPtr pCommand = asCommand(pIt->object());
                notify([&](WzEdCommandStackReactor* r) { r->onCommandRemoving(pCommand.get()); });
            }
        }
        m_pGroups->remove(groupName);
        unlink(pGroup);
    }

    WzResult moveGroupToTop(const WzString& groupName) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        GroupHolder* pGroup = findGroup(groupName);
        if (!pGroup) return eKeyNotFound;
        if (pGroup == m_pHead) return eOk;
        unlink(pGroup);
        pGroup->m_pNext = m_pHead;
        if (m_pHead) m_pHead->m_pPrev = pGroup;
        m_pHead = pGroup;
        return eOk;
    }

private:
    GroupHolder* findGroup(const WzString& groupName) const
    {
        WzRxObjectPtr p = m_pGroups->getAt(groupName);
        // The group dictionary keeps its own reference.
        return static_cast<GroupHolder*>(p.get());
    }

    WzEdCommandPtr searchGroup(GroupHolder* pGroup, const WzString& name, std::uint32_t options) const
    {
        WzRxObjectPtr pFound;
        if (options & kLocalNames) pFound = pGroup->m_pLocalNames->getAt(name);
        if (!pFound && (options & kGlobalNames)) pFound = pGroup->m_pGlobalNames->getAt(name);
        WzEdCommandPtr pCommand = asCommand(pFound);
        if (pCommand && (options & kSkipDisabled) && (pCommand->flags() & WzEdCommand::kDisabled))
            return WzEdCommandPtr();
        return pCommand;
    }

    void unlink(GroupHolder* pGroup)
    {
        if (pGroup->m_pPrev) pGroup->m_pPrev->m_pNext = pGroup->m_pNext;
        else if (m_pHead == pGroup) m_pHead = pGroup->m_pNext;
        if (pGroup->m_pNext) pGroup->m_pNext->m_pPrev = pGroup->m_pPrev;
        pGroup->m_pPrev = pGroup->m_pNext = nullptr;
    }

    // Calls f on each reactor of a snapshot that is still registered; the
    // caller holds the lock.
    template <class F>
    void notify(F f)
    {
        const ReactorArray snapshot = m_reactors;
        for (std::uint32_t i = 0; i < snapshot.length(); ++i)
        {
            WzEdCommandStackReactor* pReactor = snapshot[i].get();
            if (m_reactors.find(snapshot[i]) != ReactorArray::size_type(-1)) f(pReactor);
        }
    }

    template <class F>
    void notifyLocked(F f)
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        notify(f);
    }

    mutable std::recursive_mutex m_lock;
    WzRxDictionaryPtr m_pGroups;
    ReactorArray m_reactors;
    GroupHolder* m_pHead = nullptr;
};

WzRxObjectPtr createCommandStack()
{
    return WzRxObjectPtr(static_cast<WzRxObject*>(new WzRxObjectImpl<WzEdCommandStackImpl>()), kWzAttach);
}
}  // namespace
