// Common operations of entity implementations: default linetype and
// material, stored graphics data, entity links and the planar normal.

#include "database/annotation/WzDbContextDataSet.h"
#include <cmath>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbSideRecord.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

void WzDbEntityImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    writeRoundTripData(pEntity, format, version);
}

bool WzDbEntityImpl::hasNoEntityLinks() const
{
    return entityLinks() == nullptr;
}

const WzDbEntityRareData& WzDbEntityImpl::rare() const noexcept
{
    return wzsiderecord::recordOrEmpty(m_pRare);
}

WzDbEntityRareData& WzDbEntityImpl::editRare()
{
    return wzsiderecord::recordForChange(m_pRare);
}

void WzDbEntityImpl::setVisualStyleId(int index, const WzDbObjectId& id)
{
    if (id.isNull() && !m_pRare) return;
    editRare().m_visualStyleIds[index] = id;
}

void WzDbEntityImpl::shareEntityLinks(std::shared_ptr<std::pair<WzDbObjectId, WzDbObjectId>> pLinks)
{
    if (!pLinks && !m_pRare) return;
    editRare().m_pEntityLinks = std::move(pLinks);
    // Older files give every entity its neighbours, which the load takes
    // again: the record goes with them when it holds nothing else.
    const WzDbEntityRareData& rare = *m_pRare;
    if (!rare.m_pEntityLinks && !rare.m_pMaterialMapping && rare.m_graphicsData.isEmpty() &&
        rare.m_visualStyleIds[0].isNull() && rare.m_visualStyleIds[1].isNull() && rare.m_visualStyleIds[2].isNull())
        m_pRare.reset();
}

void WzDbEntityImpl::setGraphicsBytes(const WzArray<std::uint8_t>& bytes)
{
    if (bytes.isEmpty() && !m_pRare) return;
    editRare().m_graphicsData = bytes;
}

WzDbEntityImpl::~WzDbEntityImpl()
{
    delete m_pContextDataSet;
}

void WzDbEntityImpl::makeContextDataSet()
{
    if (!m_pContextDataSet) m_pContextDataSet = new WzDbContextDataSet();
}

void WzDbEntityImpl::applyContextData(WzDbObject*, const WzDbObjectContextData*, const WzDbObjectContextData*) {}

WzDbObjectId WzDbEntityImpl::linetypeId()
{
    if (!m_linetypeId.isNull())
        return m_linetypeId;
    if (!m_pDatabase)
        return WzDbObjectId();
    const WzDbObjectId id = m_pDatabase->byLayerLinetypeId();
    // Kept only while one thread works, as the layer's default is.
    if (id.resolvedDatabase() == m_pDatabase && globalThreadCounter().count() < 2)
        m_linetypeId = id;
    return id;
}

void WzDbEntityImpl::setLinetypeId(const WzDbObjectId& id)
{
    m_linetypeId = id;
    if (!m_pDatabase)
        m_pDatabase = id.resolvedDatabase();
}

WzDbObjectId WzDbEntityImpl::materialId()
{
    if (!m_materialId.isNull())
        return m_materialId;
    if (!m_pDatabase)
        return WzDbObjectId();
    WzDbObjectId id;
    switch (materialMode())
    {
    case kMaterialByLayer: id = m_pDatabase->byLayerMaterialId(); break;
    case kMaterialByBlock: id = m_pDatabase->byBlockMaterialId(); break;
    case kMaterialGlobal: id = m_pDatabase->globalMaterialId(); break;
    case kMaterialNone: break;
    }
    // Kept only while one thread works: workers drawing the entity read it at once.
    if (!id.isNull() && id.resolvedDatabase() == m_pDatabase && globalThreadCounter().count() < 2)
        m_materialId = id;
    return id;
}

std::uint8_t* WzDbEntityImpl::setGraphicsDataSize(std::uint32_t byteCount)
{
    if (byteCount == 0 && !m_pRare)
        return nullptr;
    WzArray<std::uint8_t>& data = editRare().m_graphicsData;
    data.setLogicalLength(byteCount);
    if (byteCount == 0)
        return nullptr;
    return data.asArrayPtr();
}

const std::uint8_t* WzDbEntityImpl::graphicsData(std::uint32_t& byteCount) const
{
    const WzArray<std::uint8_t>& data = rare().m_graphicsData;
    byteCount = data.length();
    return data.asArrayPtr();
}

void WzDb2dEntityImpl::transformNormal(const WzGeMatrix3d& matrix)
{
    WzGeVector3d normal = m_normal;
    normal.transformBy(matrix);
    const double length = normal.length();
    m_thickness *= length;
    if (std::fabs(length) > 1e-10)
        m_normal = WzGeVector3d(normal.x / length, normal.y / length, normal.z / length);
}

void WzDb2dEntityImpl::setNormal(const WzGeVector3d& normal)
{
    const double length = normal.length();
    if (!(length > 1e-10) || !std::isfinite(length)) throw WzError(eInvalidInput);
    m_normal = WzGeVector3d(normal.x / length, normal.y / length, normal.z / length);
}
