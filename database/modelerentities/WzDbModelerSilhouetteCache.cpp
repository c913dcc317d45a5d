#include "database/modelerentities/WzDbModelerSilhouetteCache.h"

#include <algorithm>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/errors/WzError.h"

namespace
{
// The viewports of the current space in their order, as they count for the
// silhouettes' file indexes; false without a current space.
template <class Visit>
bool forEachCountedViewport(WzDbDatabase* pDb, Visit&& visit)
{
    if (!pDb) return false;
    if (pDb->getTILEMODE())
    {
        const WzDbObjectPtr pTable = pDb->viewportTableId().open(WzDb::kForRead);
        auto* pViewports = dynamic_cast<WzDbSymbolTable*>(pTable.get());
        if (!pViewports) return false;
        for (WzDbSymbolTableIteratorPtr it = pViewports->newIterator(); !it->done(); it->step())
            visit(it->getRecordId());
        return true;
    }
    const WzDbObjectPtr pSpace = pDb->activeLayoutBlockId().open(WzDb::kForRead);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
    if (!pBlock) return false;
    const WzDbObjectPtr pLayoutObject = pBlock->getLayoutId().open(WzDb::kForRead);
    auto* pLayout = dynamic_cast<WzDbLayout*>(pLayoutObject.get());
    if (!pLayout) return true;
    const WzDbObjectIdArray ids = pLayout->viewportIds();
    for (const WzDbObjectId& id : ids)
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get());
        if (pViewport && pViewport->isOn()) visit(id);
    }
    return true;
}

bool silhouetteSameDirection(const WzGeVector3d& a, const WzGeVector3d& b)
{
    constexpr WzGeTolerance kSilhouetteTol(1e-7, 1e-7);
    return a.isEqualTo(b, kSilhouetteTol);
}
} // namespace

WzDbModelerSilhouette* WzDbModelerSilhouetteCache::findByViewport(const WzDbObjectId& viewportId)
{
    if (viewportId.isNull()) return nullptr;
    for (WzDbModelerSilhouette& s : *this)
        if (s.m_viewportId == viewportId) return &s;
    return nullptr;
}

WzDbModelerSilhouette* WzDbModelerSilhouetteCache::findByIndex(std::int64_t index)
{
    for (WzDbModelerSilhouette& s : *this)
        if (s.m_viewportIndex == index) return &s;
    return nullptr;
}

bool WzDbModelerSilhouetteCache::matchesView(const WzDbModelerSilhouette& s, const WzGeVector3d& viewDirection,
                                             const WzGeVector3d& upVector, bool perspective)
{
    WzGeVector3d d = s.m_viewDirection - s.m_directionBase;
    if (d.isZeroLength()) return false;
    d.normalizeGetLength();
    WzGeVector3d up = s.m_upVector;
    if (up.isZeroLength()) return false;
    up.normalizeGetLength();
    return silhouetteSameDirection(d, viewDirection) && silhouetteSameDirection(up, upVector) && s.m_perspective == perspective;
}

void WzDbModelerSilhouetteCache::resetIndexes()
{
    for (WzDbModelerSilhouette& s : *this) s.m_viewportIndex = -1;
}

void WzDbModelerSilhouetteCache::resolveIndexes(WzDbDatabase* pDb)
{
    if (!m_indexesPending) return;
    std::int64_t position = 0;
    std::vector<WzDbObjectId> order;
    if (!forEachCountedViewport(pDb, [&](const WzDbObjectId& id) { order.push_back(id); })) return;
    m_indexesPending = false;
    for (const WzDbObjectId& id : order)
    {
        if (WzDbModelerSilhouette* s = findByIndex(position)) s->m_viewportId = id;
        ++position;
    }
}

void WzDbModelerSilhouetteCache::prepareForSave(WzDbDatabase* pDb)
{
    if (m_unchanged) return;
    resolveIndexes(pDb);
    resetIndexes();
    std::int64_t position = 0;
    const bool spaceFound = forEachCountedViewport(pDb, [&](const WzDbObjectId& id) {
        if (WzDbModelerSilhouette* s = findByViewport(id)) s->m_viewportIndex = position;
        ++position;
    });
    if (spaceFound) removeUnresolved();
}

int WzDbModelerSilhouetteCache::countSaveable() const
{
    return int(std::count_if(begin(), end(), [](const WzDbModelerSilhouette& s) { return s.m_saveable; }));
}

void WzDbModelerSilhouetteCache::transformAll(const WzGeMatrix3d& matrix)
{
    for (WzDbModelerSilhouette& s : *this) s.m_transform = matrix * s.m_transform;
}

void WzDbModelerSilhouetteCache::setColorAll(std::uint32_t color)
{
    for (WzDbModelerSilhouette& s : *this)
    {
        for (WzDbModelerWire& w : s.m_wires) w.m_color = color;
        s.m_coloursChecked = true;
    }
}

void WzDbModelerSilhouetteCache::removeUnresolved()
{
    erase(std::remove_if(begin(), end(), [](const WzDbModelerSilhouette& s) { return s.m_viewportIndex == -1; }),
          end());
}

void WzDbModelerSilhouetteCache::clearSilhouettes()
{
    clear();
    m_unchanged = true;
    m_indexesPending = true;
}
