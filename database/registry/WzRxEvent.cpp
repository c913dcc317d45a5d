/*
 * Keeps the list of registered reactors and passes each database event on to them. Every fire
 * function hands walk a small lambda with the call to make; walk takes the lock, copies the list
 * and calls the reactors that are still listed when their turn comes, in the order they were
 * added. The two system-variable events go through asEditorReactor first, so that plain reactors
 * are passed over. The lookup functions at the end find the published service in the system
 * registry, which depends on the classes having been registered before.
 */
#include "database/registry/WzRxEvent.h"

#include <mutex>
#include <utility>

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

// Of the six classes only WzEditorImpl is given a creation function, its pseudoConstructor; the
// others are registered without one.
WZ_RX_DEFINE_MEMBERS(WzRxEvent, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzEditor, WzRxEvent)
WZ_RX_DEFINE_MEMBERS(WzRxEventImpl, WzEditor)
WZ_RX_DEFINE_MEMBERS_CONS(WzEditorImpl, WzRxEventImpl, &WzEditorImpl::pseudoConstructor)
WZ_RX_DEFINE_MEMBERS(WzRxEventReactor, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzEditorReactor, WzRxEventReactor)

// ------------------------------------------------------------------ reactors

void WzRxEventReactor::fileOpened(WzDbDatabase*, const WzString&) {}
// The defaults do nothing, so a reactor overrides just the events it wants to hear.
void WzRxEventReactor::openComplete(WzDbDatabase*) {}
void WzRxEventReactor::databaseCreated(WzDbDatabase*) {}
void WzRxEventReactor::databaseDestroying(WzDbDatabase*) {}
void WzRxEventReactor::dxfInStarting(WzDbDatabase*) {}
void WzRxEventReactor::dxfInAborted(WzDbDatabase*) {}
void WzRxEventReactor::dxfInCompleted(WzDbDatabase*) {}
void WzRxEventReactor::wblockObjectsStarted(WzDbDatabase*, WzDbIdMapping&) {}
void WzRxEventReactor::deepCloneStarted(WzDbDatabase*, WzDbIdMapping&) {}
void WzRxEventReactor::deepCloneTranslationStarted(WzDbIdMapping&) {}
void WzRxEventReactor::deepCloneAborted(WzDbIdMapping&) {}
void WzRxEventReactor::deepCloneEnded(WzDbIdMapping&) {}
void WzRxEventReactor::xrefAttachStarted(WzDbDatabase*, const WzString&, WzDbDatabase*) {}
void WzRxEventReactor::xrefAttachTranslating(WzDbDatabase*, WzDbDatabase*) {}
void WzRxEventReactor::xrefAttachEnded(WzDbDatabase*) {}
void WzRxEventReactor::xrefAttachAborted(WzDbDatabase*) {}
void WzRxEventReactor::partialOpenNotice(WzDbDatabase*) {}
void WzRxEventReactor::beginSave(WzDbDatabase*, const WzString&) {}
void WzEditorReactor::systemVariableChanged(WzDbDatabase*, const WzString&) {}
void WzEditorReactor::systemVariableWillChange(WzDbDatabase*, const WzString&) {}

// ------------------------------------------------------------------- service

WzRxEventImpl::WzRxEventImpl() = default;
WzRxEventImpl::~WzRxEventImpl() = default;

void WzRxEventImpl::addReactor(WzRxEventReactor* pReactor)
{
    if (!pReactor) return;
    std::lock_guard<WzMutex> guard(m_lock);
    // A reactor is compared by address and kept once, however often it is added, so a single
    // removeReactor undoes repeated adds.
    for (const auto& p : std::as_const(m_reactors))
        if (p.get() == pReactor) return;
    m_reactors.append(WzSmartPtr<WzRxEventReactor>(pReactor));
}

void WzRxEventImpl::removeReactor(WzRxEventReactor* pReactor)
{
    // Held for the call, so that the reactor's last release (if any) happens
    // after it has left the list.
    const WzSmartPtr<WzRxEventReactor> hold(pReactor);
    // Declared after hold, the guard is destroyed first: if hold has the last reference, the
    // reactor's destructor runs with the lock already free.
    std::lock_guard<WzMutex> guard(m_lock);
    for (std::uint32_t i = 0; i < m_reactors.length(); ++i)
    {
        if (m_reactors[i].get() == pReactor)
        {
            m_reactors.removeAt(i);
            return;
        }
    }
}

std::uint32_t WzRxEventImpl::numReactors() const
{
    std::lock_guard<WzMutex> guard(m_lock);
    return m_reactors.length();
}

// The lock stays held while the reactors run, so adds and removals from other threads wait until
// the whole fan-out is over. A reactor that throws ends the walk: the exception reaches the code
// that fired the event, and the reactors after it are not called.
template <class F>
void WzRxEventImpl::walk(F&& call)
{
    std::lock_guard<WzMutex> guard(m_lock);
    if (m_reactors.isEmpty()) return;
    // The snapshot holds its own references: a reactor removed during the walk
    // stays alive until the walk ends.
    const WzArray<WzSmartPtr<WzRxEventReactor>> snapshot = m_reactors;
    for (std::uint32_t i = 0; i < snapshot.length(); ++i)
    {
        WzRxEventReactor* pReactor = snapshot[i].get();
        // The live list is searched again before each call because a callback may have changed it.
        // With A and B registered, if A removes B, B is still in the snapshot but is skipped; if A
        // adds C, C is not in the snapshot and first hears the next event.
        bool listed = false;
        for (const auto& p : std::as_const(m_reactors))
        {
            if (p.get() == pReactor)
            {
                listed = true;
                break;
            }
        }
        if (listed) call(pReactor);
    }
}

namespace
{
// The reactor as an editor reactor, or null.
WzSmartPtr<WzEditorReactor> asEditorReactor(WzRxEventReactor* pReactor)
{
    // The result of queryProtocol comes with a reference of its own, which kWzAttach takes over
    // without adding another. A null result gives an empty pointer, which the callers test.
    WzRxObject* p = pReactor->queryProtocol(WzEditorReactor::desc());
    return WzSmartPtr<WzEditorReactor>(static_cast<WzEditorReactor*>(p), kWzAttach);
}
} // namespace

void WzRxEventImpl::fireFileOpened(WzDbDatabase* pDb, const WzString& fileName)
{
    // The lambdas may capture by reference because walk calls them before it returns and keeps
    // none of them.
    walk([&](WzRxEventReactor* p) { p->fileOpened(pDb, fileName); });
}
void WzRxEventImpl::fireOpenComplete(WzDbDatabase* pDb)
{
    walk([&](WzRxEventReactor* p) { p->openComplete(pDb); });
}
void WzRxEventImpl::fireDatabaseCreated(WzDbDatabase* pDb)
{
    walk([&](WzRxEventReactor* p) { p->databaseCreated(pDb); });
}
void WzRxEventImpl::fireDatabaseDestroying(WzDbDatabase* pDb)
{
    walk([&](WzRxEventReactor* p) { p->databaseDestroying(pDb); });
}
void WzRxEventImpl::fireDxfInStarting(WzDbDatabase* pDb)
{
    walk([&](WzRxEventReactor* p) { p->dxfInStarting(pDb); });
}
void WzRxEventImpl::fireDxfInAborted(WzDbDatabase* pDb)
{
    walk([&](WzRxEventReactor* p) { p->dxfInAborted(pDb); });
}
void WzRxEventImpl::fireDxfInCompleted(WzDbDatabase* pDb)
{
    walk([&](WzRxEventReactor* p) { p->dxfInCompleted(pDb); });
}
void WzRxEventImpl::fireWblockObjectsStarted(WzDbDatabase* pSource, WzDbIdMapping& idMap)
{
    // All reactors get the same mapping by reference, so a change one makes is seen by those
    // called after it.
    walk([&](WzRxEventReactor* p) { p->wblockObjectsStarted(pSource, idMap); });
}
void WzRxEventImpl::fireDeepCloneStarted(WzDbDatabase* pDestination, WzDbIdMapping& idMap)
{
    walk([&](WzRxEventReactor* p) { p->deepCloneStarted(pDestination, idMap); });
}
void WzRxEventImpl::fireDeepCloneTranslationStarted(WzDbIdMapping& idMap)
{
    walk([&](WzRxEventReactor* p) { p->deepCloneTranslationStarted(idMap); });
}
void WzRxEventImpl::fireDeepCloneAborted(WzDbIdMapping& idMap)
{
    walk([&](WzRxEventReactor* p) { p->deepCloneAborted(idMap); });
}
void WzRxEventImpl::fireDeepCloneEnded(WzDbIdMapping& idMap)
{
    walk([&](WzRxEventReactor* p) { p->deepCloneEnded(idMap); });
}
void WzRxEventImpl::fireXrefAttachStarted(WzDbDatabase* pHost, const WzString& path, WzDbDatabase* pXref)
{
    walk([&](WzRxEventReactor* p) { p->xrefAttachStarted(pHost, path, pXref); });
}
void WzRxEventImpl::fireXrefAttachTranslating(WzDbDatabase* pHost, WzDbDatabase* pXref)
{
    walk([&](WzRxEventReactor* p) { p->xrefAttachTranslating(pHost, pXref); });
}
void WzRxEventImpl::fireXrefAttachEnded(WzDbDatabase* pHost)
{
    walk([&](WzRxEventReactor* p) { p->xrefAttachEnded(pHost); });
}
void WzRxEventImpl::fireXrefAttachAborted(WzDbDatabase* pXref)
{
    // An aborted attach reports the external drawing, whereas an ended one reports the host.
    walk([&](WzRxEventReactor* p) { p->xrefAttachAborted(pXref); });
}
void WzRxEventImpl::firePartialOpenNotice(WzDbDatabase* pDb)
{
    walk([&](WzRxEventReactor* p) { p->partialOpenNotice(pDb); });
}
void WzRxEventImpl::fireBeginSave(WzDbDatabase* pDb, const WzString& intendedName)
{
    walk([&](WzRxEventReactor* p) { p->beginSave(pDb, intendedName); });
}
void WzRxEventImpl::fireSystemVariableWillChange(WzDbDatabase* pDb, const WzString& name)
{
    walk([&](WzRxEventReactor* p) {
        if (auto pEditor = asEditorReactor(p)) pEditor->systemVariableWillChange(pDb, name);
    });
}
void WzRxEventImpl::fireSystemVariableChanged(WzDbDatabase* pDb, const WzString& name)
{
    walk([&](WzRxEventReactor* p) {
        if (auto pEditor = asEditorReactor(p)) pEditor->systemVariableChanged(pDb, name);
    });
}

WzSmartPtr<WzEditorImpl> WzEditorImpl::newObject()
{
    return WzRxObjectImpl<WzEditorImpl>::createObject();
}

WzRxObjectPtr WzEditorImpl::pseudoConstructor()
{
    return WzRxObjectPtr(newObject());
}

// ------------------------------------------------------------------- lookup

WzSmartPtr<WzRxEvent> rxEventService()
{
    WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    // Asked before the registry or the class is set up, the lookup answers null instead of
    // querying with a null descriptor.
    if (!pRegistry || !WzRxEvent::desc()) return nullptr;
    WzRxObjectPtr pEntry = pRegistry->getAt(u"WzRxEvent");
    if (!pEntry) return nullptr;
    // An entry that does not answer as WzRxEvent also gives null, so rxEventServiceImpl throws
    // only for an object that is a WzRxEvent but not a WzRxEventImpl.
    return WzSmartPtr<WzRxEvent>(static_cast<WzRxEvent*>(pEntry->queryProtocol(WzRxEvent::desc())), kWzAttach);
}

WzSmartPtr<WzRxEventImpl> rxEventServiceImpl()
{
    WzSmartPtr<WzRxEvent> pService = rxEventService();
    if (!pService) return nullptr;
    WzRxObject* p = pService->queryProtocol(WzRxEventImpl::desc());
    if (!p) throw WzError_NotThatKindOfClass(pService->dynamicClass(), WzRxEventImpl::desc());
    return WzSmartPtr<WzRxEventImpl>(static_cast<WzRxEventImpl*>(p), kWzAttach);
}

// Each base class is registered before the classes derived from it.
void registerEventClasses()
{
    WzRxEvent::rxInit();
    WzEditor::rxInit();
    WzRxEventImpl::rxInit();
    WzEditorImpl::rxInit();
    WzRxEventReactor::rxInit();
    WzEditorReactor::rxInit();
}

// The exact reverse of registration: derived classes go before their bases.
void unregisterEventClasses()
{
    WzEditorReactor::rxUninit();
    WzRxEventReactor::rxUninit();
    WzEditorImpl::rxUninit();
    WzRxEventImpl::rxUninit();
    WzEditor::rxUninit();
    WzRxEvent::rxUninit();
}
