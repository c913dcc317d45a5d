#pragma once
// The layer filter manager of one database.

#include "database/layerfilters/WzLyLayerFilterManager.h"

class WzDbObject;

// Stored filters nest at most this deep; deeper ones are reported and left.
constexpr int kWzLyMaxStoredFilterDepth = 64;

class WzLyLayerFilterManagerImpl : public WzLyLayerFilterManager
{
    WZ_RX_DECLARE_MEMBERS(WzLyLayerFilterManagerImpl)

    static WzRxObjectPtr pseudoConstructor();

    WzResult loadFilters(WzLyLayerFilterPtr& pRoot, WzLyLayerFilterPtr& pCurrent) override;
    void saveFilters(WzLyLayerFilter* pRoot, WzLyLayerFilter* pCurrent) override;

    // The database whose layer table holds the filters; the manager is made
    // without one.
    void setDatabase(WzDbDatabase* pDb) noexcept { m_pManagerDatabase = pDb; }
    WzDbDatabase* database() const noexcept { return m_pManagerDatabase; }

    // The expression text of a record of the older form; false when the
    // record lacks its seven groups.
    static bool oldFilterExpression(WzDbDxfFiler* pFiler, WzString& name, WzString& text);

private:
    WzLyLayerFilterPtr m_pCachedRoot;
    WzLyLayerFilterPtr m_pCachedCurrent;
    WzDbDatabase* m_pManagerDatabase = nullptr;
};
