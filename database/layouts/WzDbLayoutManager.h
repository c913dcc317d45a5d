#pragma once
// The layout manager of a host services object: the layout operations of a
// database reached through one object, and the list of reactors that hear
// about layouts being created, removed, copied, renamed and switched.
//
// The operations themselves live on the database; the manager passes its
// arguments on unchanged. Every layout event of a database goes to the
// reactors of the manager of that database's host services.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbLayout;
class WzDbLayoutManagerImpl;

class WzDbLayoutManagerReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayoutManagerReactor)

    // Every event has an empty default; the name and id are the layout's.
    virtual void layoutCreated(const WzString& name, const WzDbObjectId& id);
    virtual void layoutWillBeRemoved(const WzString& name, const WzDbObjectId& id);
    virtual void layoutRemoved(const WzString& name, const WzDbObjectId& id);
    virtual void layoutRemoveAborted(const WzString& name, const WzDbObjectId& id);
    virtual void layoutWillBeCopied(const WzString& name, const WzDbObjectId& id);
    virtual void layoutCopied(const WzString& name, const WzDbObjectId& id, const WzString& newName,
                              const WzDbObjectId& newId);
    virtual void layoutCopyAborted(const WzString& name, const WzDbObjectId& id);
    virtual void layoutWillBeRenamed(const WzString& oldName, const WzString& newName, const WzDbObjectId& id);
    virtual void layoutRenamed(const WzString& oldName, const WzString& newName, const WzDbObjectId& id);
    virtual void layoutRenameAborted(const WzString& oldName, const WzString& newName, const WzDbObjectId& id);
    // The layout that is now current.
    virtual void layoutSwitched(const WzString& name, const WzDbObjectId& id);
    // Kept for the order of the events; nothing raises it.
    virtual void layoutsReordered(const WzString& name, const WzDbObjectId& id);
    // The layout that stops being current.
    virtual void layoutWillBeDeactivated(const WzString& name, const WzDbObjectId& id);

protected:
    WzDbLayoutManagerReactor() = default;
};

using WzDbLayoutManagerReactorPtr = WzSmartPtr<WzDbLayoutManagerReactor>;

class WzDbLayoutManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayoutManager)

    static WzSmartPtr<WzDbLayoutManager> createObject();
    static WzRxObjectPtr pseudoConstructor();

    virtual void setCurrentLayout(WzDbDatabase* pDb, const WzDbObjectId& layoutId);
    virtual WzString activeLayoutName(WzDbDatabase* pDb, bool allowModel);
    virtual WzDbObjectId activeLayoutBlockId(WzDbDatabase* pDb);
    virtual WzDbObjectId layoutIdByName(WzDbDatabase* pDb, const WzString& name);
    virtual void deleteLayout(WzDbDatabase* pDb, const WzString& name);
    virtual WzDbObjectId createLayout(WzDbDatabase* pDb, const WzString& name, WzDbObjectId* pBlockId);
    virtual void renameLayout(WzDbDatabase* pDb, const WzString& oldName, const WzString& newName);
    // The copy of a layout (within its database or into another); null when
    // nothing was copied. Never throws from the copying itself.
    virtual WzDbObjectId copyLayout(WzDbDatabase* pDb, const WzDbLayout* pLayout, const WzString& newName,
                                    std::int32_t newTabOrder);
    // Two operations kept for the order of the others: 3 "Not implemented yet".
    virtual void reservedOperation1();
    virtual void reservedOperation2();
    virtual std::uint32_t layoutCount(WzDbDatabase* pDb);
    // Nothing when the reactor is registered already; a reference is held.
    virtual void addReactor(WzDbLayoutManagerReactor* pReactor);
    // Drops the first entry of the reactor; nothing when it is absent.
    virtual void removeReactor(WzDbLayoutManagerReactor* pReactor);

    // Calls an event on every registered reactor over a snapshot of the list:
    // a reactor added meanwhile is not called, one removed meanwhile is not
    // called after its removal. 9 when the snapshot cannot be made.
    template <class Fn>
    void notify(Fn&& event);

    ~WzDbLayoutManager() override;

protected:
    WzDbLayoutManager();

private:
    std::uint32_t reactorCount() const noexcept;
    WzDbLayoutManagerReactor* reactorAt(std::uint32_t index) const noexcept;
    bool isRegistered(const WzDbLayoutManagerReactor* pReactor) const noexcept;
    WzDbLayoutManagerImpl* m_pImpl;
};

using WzDbLayoutManagerPtr = WzSmartPtr<WzDbLayoutManager>;

// The layout manager of the database's host services; null without host
// services. 255 when the manager class is not registered.
WzDbLayoutManagerPtr layoutManagerOf(const WzDbDatabase* pDb);

// Raises a layout event of the database through its host services' manager.
template <class Fn>
void notifyLayoutReactors(const WzDbDatabase* pDb, Fn&& event)
{
    if (const WzDbLayoutManagerPtr pManager = layoutManagerOf(pDb)) pManager->notify(event);
}

template <class Fn>
void WzDbLayoutManager::notify(Fn&& event)
{
    const std::uint32_t count = reactorCount();
    if (count == 0) return;
    // A private copy of the list, each entry held for the walk.
    WzArray<WzDbLayoutManagerReactorPtr> snapshot(count);
    for (std::uint32_t i = 0; i < count; ++i) snapshot.append(WzDbLayoutManagerReactorPtr(reactorAt(i)));
    for (std::uint32_t i = 0; i < snapshot.length(); ++i)
        if (isRegistered(snapshot[i].get())) event(snapshot[i].get());
}
