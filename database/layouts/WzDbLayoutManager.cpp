/*
 * Passes layout operations on to the database, throwing eNoDatabase first when there is none, and
 * keeps the reactors that hear of layout events. Copying is carried out here instead: the layout's
 * block and then the layout are cloned through one id mapping, while a temporary reactor names the
 * clone in mid-translation. Events do not go straight to this object's list: notifyLayoutReactors
 * looks up the manager from the database's host services and calls notify on that one. The reactor
 * list is the shared state, and notify checks it again before each call, so reactors may register
 * or leave during an event.
 */
#include "database/layouts/WzDbLayoutManager.h"

#include "database/layouts/WzDbLayout.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzRxEvent.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbLayoutManagerReactor, WzRxObject, WzDbLayoutManagerReactor)
WZ_DB_DEFINE_MEMBERS(WzDbLayoutManager, WzRxObject, WzDbLayoutManager)
WZ_DB_DEFINE_CREATOR(WzDbLayoutManager, &WzDbLayoutManager::pseudoConstructor)

void WzDbLayoutManagerReactor::layoutCreated(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutWillBeRemoved(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutRemoved(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutRemoveAborted(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutWillBeCopied(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutCopied(const WzString&, const WzDbObjectId&, const WzString&,
                                            const WzDbObjectId&)
{
}
void WzDbLayoutManagerReactor::layoutCopyAborted(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutWillBeRenamed(const WzString&, const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutRenamed(const WzString&, const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutRenameAborted(const WzString&, const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutSwitched(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutsReordered(const WzString&, const WzDbObjectId&) {}
void WzDbLayoutManagerReactor::layoutWillBeDeactivated(const WzString&, const WzDbObjectId&) {}

// Entries are smart pointers, so a registered reactor stays alive until it is removed or the
// manager is destroyed.
class WzDbLayoutManagerImpl
{
public:
    // In order of registration.
    WzArray<WzDbLayoutManagerReactorPtr> m_reactors;
};

WzDbLayoutManager::WzDbLayoutManager() : m_pImpl(new WzDbLayoutManagerImpl) {}

// Deleting the list also releases the references it holds on the reactors still registered.
WzDbLayoutManager::~WzDbLayoutManager() { delete m_pImpl; }

WzSmartPtr<WzDbLayoutManager> WzDbLayoutManager::createObject()
{
    return WzRxObjectImpl<WzDbLayoutManager>::createObject();
}

WzRxObjectPtr WzDbLayoutManager::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbLayoutManager::setCurrentLayout(WzDbDatabase* pDb, const WzDbObjectId& layoutId)
{
    if (!pDb) throw WzError(eNoDatabase);
    pDb->setCurrentLayout(layoutId);
}

WzString WzDbLayoutManager::activeLayoutName(WzDbDatabase* pDb, bool allowModel)
{
    if (!pDb) throw WzError(eNoDatabase);
    return pDb->activeLayoutName(allowModel);
}

WzDbObjectId WzDbLayoutManager::activeLayoutBlockId(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    return pDb->activeLayoutBlockId();
}

WzDbObjectId WzDbLayoutManager::layoutIdByName(WzDbDatabase* pDb, const WzString& name)
{
    if (!pDb) throw WzError(eNoDatabase);
    return pDb->layoutIdByName(name);
}

void WzDbLayoutManager::deleteLayout(WzDbDatabase* pDb, const WzString& name)
{
    if (!pDb) throw WzError(eNoDatabase);
    pDb->deleteLayout(name);
}

WzDbObjectId WzDbLayoutManager::createLayout(WzDbDatabase* pDb, const WzString& name, WzDbObjectId* pBlockId)
{
    if (!pDb) throw WzError(eNoDatabase);
    return pDb->createLayout(name, pBlockId);
}

void WzDbLayoutManager::renameLayout(WzDbDatabase* pDb, const WzString& oldName, const WzString& newName)
{
    if (!pDb) throw WzError(eNoDatabase);
    pDb->renameLayout(oldName, newName);
}

namespace
{
// Names the layout's copy before the clone's ids are translated, so that it
// joins the layout dictionary under its new name.
class CopiedLayoutNamer : public WzRxEventReactor
{
public:
    // A tab order of 0 means that none was asked for, and the clone's own number is then left
    // alone.
    CopiedLayoutNamer(const WzDbObjectId& source, const WzString& name, std::int32_t tabOrder)
        : m_source(source), m_name(name), m_tabOrder(tabOrder)
    {
    }
    void deepCloneTranslationStarted(WzDbIdMapping& mapping) override
    {
        WzDbIdPair pair;
        pair.m_key = m_source;
        // The reactor listens on the event service, not on one clone operation, so a mapping that
        // does not hold the source layout, or holds it without a copy, is passed over quietly.
        if (!mapping.lookup(pair) || pair.m_value.isNull()) return;
        WzDbObjectPtr pCopy;
        if (pair.m_value.openObject(pCopy, WzDb::kForWrite) != eOk || !pCopy) return;
        const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(pCopy.get());
        pLayout->setLayoutName(m_name);
        if (m_tabOrder != 0) pLayout->setTabOrder(std::int16_t(m_tabOrder));
    }

private:
    WzDbObjectId m_source;
    WzString m_name;
    std::int32_t m_tabOrder;
};
} // namespace

WzDbObjectId WzDbLayoutManager::copyLayout(WzDbDatabase* pDb, const WzDbLayout* pLayout, const WzString& newName,
                                           std::int32_t newTabOrder)
{
    // A null layout returns before any event is raised. A null database gets further, but finds no
    // manager to notify and matches neither clone branch, so the result is a null id as well.
    if (!pLayout) return WzDbObjectId();
    const WzDbObjectId id = pLayout->objectId();
    const WzString name = pLayout->layoutName();
    notifyLayoutReactors(pDb, [&](WzDbLayoutManagerReactor* p) { p->layoutWillBeCopied(name, id); });
    WzDbObjectId result;
    // Lives on the stack, so it has to be taken off the event service before this function
    // returns. That is why the catch below swallows the error and lets control reach
    // removeReactor.
    WzStaticRxObject<CopiedLayoutNamer> namer(id, newName, newTabOrder);
    const WzSmartPtr<WzRxEvent> pEvents = rxEventService();
    if (pEvents) pEvents->addReactor(&namer);
    try
    {
        WzDbDatabase* pSource = pLayout->database();
        const WzDbObjectId block = pLayout->blockTableRecordId();
        // One mapping serves both clone calls. The block goes first, so that its pair is already
        // known when the layout that refers to it is cloned.
        WzDbIdMappingImpl mapping;
        mapping.setDestinationDatabase(pDb);
        WzDbObjectIdArray blocks, layouts;
        blocks.append(block);
        layouts.append(id);
        // Within one database the copy goes to the source layout's owner. Between two databases it
        // goes into the destination's layout dictionary, where a name clash is settled by mangling
        // the name.
        if (pSource && pDb && pSource == pDb)
        {
            pSource->deepCloneObjects(blocks, pDb->blockTableId(), mapping, true);
            pSource->deepCloneObjects(layouts, pLayout->ownerId(), mapping);
        }
        else if (pSource && pDb)
        {
            pSource->wblockCloneObjects(blocks, pDb->blockTableId(), mapping, WzDbIdMapping::kDrcIgnore, true);
            pSource->wblockCloneObjects(layouts, pDb->layoutDictionaryId(true), mapping, WzDbIdMapping::kDrcMangleName);
        }
        WzDbIdPair pair;
        pair.m_key = id;
        // A pair can be present without a clone behind it, so the value counts as the result only
        // when the cloned flag is set.
        if (mapping.lookup(pair) && pair.m_bCloned) result = pair.m_value;
        // Joining the layout dictionary numbers the tab; the asked one wins.
        if (!result.isNull() && newTabOrder != 0)
            checkedCast<WzDbLayout>(result.openOrThrow(WzDb::kForWrite).get())->setTabOrder(std::int16_t(newTabOrder));
    }
    catch (...)
    {
        // A copy that fails is reported as aborted, never thrown.
        result = WzDbObjectId();
    }
    // Done before the closing events, so that a clone started by a reactor's handler does not
    // reach the namer.
    if (pEvents) pEvents->removeReactor(&namer);
    // Exactly one closing event answers layoutWillBeCopied, chosen by whether an id was obtained.
    // It is raised outside the try block, so an exception thrown by a reactor here reaches the
    // caller.
    if (!result.isNull())
        notifyLayoutReactors(pDb, [&](WzDbLayoutManagerReactor* p) { p->layoutCopied(name, id, newName, result); });
    else
        notifyLayoutReactors(pDb, [&](WzDbLayoutManagerReactor* p) { p->layoutCopyAborted(name, id); });
    return result;
}

void WzDbLayoutManager::reservedOperation1() { throw WzError(eNotImplementedYet); }
void WzDbLayoutManager::reservedOperation2() { throw WzError(eNotImplementedYet); }

std::uint32_t WzDbLayoutManager::layoutCount(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    return pDb->layoutCount();
}

void WzDbLayoutManager::addReactor(WzDbLayoutManagerReactor* pReactor)
{
    // Refusing duplicates keeps each reactor in the list once. A null pointer is ignored as well,
    // so the entries notify walks are never null.
    if (!pReactor || isRegistered(pReactor)) return;
    m_pImpl->m_reactors.append(WzDbLayoutManagerReactorPtr(pReactor));
}

void WzDbLayoutManager::removeReactor(WzDbLayoutManagerReactor* pReactor)
{
    WzArray<WzDbLayoutManagerReactorPtr>& list = m_pImpl->m_reactors;
    for (std::uint32_t i = 0; i < list.length(); ++i)
        if (list[i].get() == pReactor)
        {
            // The loop ends at once, because removal shifts the later entries down and there is no
            // second entry to find.
            list.removeAt(i);
            return;
        }
}

std::uint32_t WzDbLayoutManager::reactorCount() const noexcept { return m_pImpl->m_reactors.length(); }

WzDbLayoutManagerReactor* WzDbLayoutManager::reactorAt(std::uint32_t index) const noexcept
{
    // The index is not checked here; the caller keeps it below reactorCount(), as notify does.
    return m_pImpl->m_reactors[index].get();
}

// Compares by address. notify asks this before each call, which is how a reactor removed by an
// earlier handler is skipped although the snapshot still holds it.
bool WzDbLayoutManager::isRegistered(const WzDbLayoutManagerReactor* pReactor) const noexcept
{
    const WzArray<WzDbLayoutManagerReactorPtr>& list = m_pImpl->m_reactors;
    for (std::uint32_t i = 0; i < list.length(); ++i)
        if (list[i].get() == pReactor) return true;
    return false;
}

WzDbLayoutManagerPtr layoutManagerOf(const WzDbDatabase* pDb)
{
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    if (!pServices) return WzDbLayoutManagerPtr();
    const WzRxObjectPtr pObject = pServices->layoutManager();
    if (!pObject) throw WzError(eNotInitializedYet);
    // An object of another type fails the cast and gives a null pointer, which
    // notifyLayoutReactors treats like missing host services: the event goes to nobody.
    return WzDbLayoutManagerPtr(dynamic_cast<WzDbLayoutManager*>(pObject.get()));
}
