#pragma once
// Saved layer states live in the dictionary "ACAD_LAYERSTATES" of the layer
// table's extension dictionary. Every database owns one manager; it keeps the
// layer-state records that binding external references copied in.

#include <set>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;

class WzDbLayerStateManagerReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerStateManagerReactor)
};

class WzDbLayerStateManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerStateManager)

    static WzRxObjectPtr pseudoConstructor();

    // The id of the database's "ACAD_LAYERSTATES" dictionary. With create the
    // layer table's extension dictionary and the dictionary are made when
    // missing (an erased entry is replaced); without, a missing one is the
    // null id. Open errors propagate; an object of another class where a
    // table or dictionary belongs is WzError_NotThatKindOfClass.
    static WzDbObjectId layerStatesDictionaryId(WzDbDatabase* pDb, bool create);

    WzDbDatabase* database() const noexcept { return m_pDatabase; }
    void setDatabase(WzDbDatabase* pDb) noexcept { m_pDatabase = pDb; }
    // The layer states that binding external references brought in.
    const std::set<WzDbObjectId>& boundLayerStates() const noexcept { return m_boundStates; }
    void addBoundLayerState(const WzDbObjectId& id) { m_boundStates.insert(id); }
    void removeBoundLayerState(const WzDbObjectId& id) { m_boundStates.erase(id); }

protected:
    WzDbLayerStateManager() = default;
    template <class T, class I>
    friend class WzRxObjectImpl;

private:
    WzDbDatabase* m_pDatabase = nullptr;
    std::set<WzDbObjectId> m_boundStates;
};

using WzDbLayerStateManagerPtr = WzSmartPtr<WzDbLayerStateManager>;

// The manager of a new database, made through its registered class (255
// while the class is not registered).
WzDbLayerStateManagerPtr makeLayerStateManager(WzDbDatabase* pDb);
