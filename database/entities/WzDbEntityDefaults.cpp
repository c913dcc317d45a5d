// A new entity takes the current values of its database for every property
// that was not given explicitly.

#include "database/curves/WzEntityContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

// Fills gaps only, for most properties: an id counts as not given while it is null, a plain value
// while its bit in m_setFlags is clear.
void WzDbEntity::applyDatabaseDefaults(WzDbDatabase* pDb, bool doSubents)
{
    requireWriteOpen();
    auto* pImpl = static_cast<WzDbEntityImpl*>(m_pImpl);
    // An entity without a database adopts pDb; one that has a database accepts null or the same
    // one. Both throws come before any property is changed.
    if (!pImpl->m_pDatabase)
    {
        if (!pDb) throw WzError(eNoDatabase);
        pImpl->m_pDatabase = pDb;
    }
    else if (pDb && pDb != pImpl->m_pDatabase)
        throw WzError(eWrongDatabase);
    const WzDbDatabaseImpl* pDbImpl = pImpl->m_pDatabase->impl();
    if (pImpl->m_layerId.isNull()) pImpl->m_layerId = pDbImpl->m_CLAYER;
    if (pImpl->m_linetypeId.isNull()) pImpl->m_linetypeId = pDbImpl->m_CELTYPE;
    if (pImpl->m_materialId.isNull())
    {
        pImpl->m_materialId = pDbImpl->m_CMATERIAL;
        // The mode follows the id just taken: ByLayer for a null one, none when the id itself
        // names the material.
        pImpl->setMaterialMode(pImpl->m_materialId.isNull() ? WzDbEntityImpl::kMaterialByLayer
                                                            : WzDbEntityImpl::kMaterialNone);
    }
    if (!(pImpl->m_setFlags & WzDbEntityImpl::kColorSet)) setColor(pDbImpl->m_CECOLOR, false);
    if (!(pImpl->m_setFlags & WzDbEntityImpl::kLinetypeScaleSet)) pImpl->m_linetypeScale = pDbImpl->m_CELTSCALE;
    if (!(pImpl->m_setFlags & WzDbEntityImpl::kLineweightSet))
        pImpl->m_lineWeightIndex = std::uint8_t(indexFromLineweight(int(pDbImpl->m_CELWEIGHT)));
    if (!(pImpl->m_setFlags & WzDbEntityImpl::kPlotStyleSet))
    {
        pImpl->m_plotStyleNameType = std::int8_t(pDbImpl->m_CEPSNTYPE);
        pImpl->m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
    }
    // Tested apart from the type, so an entity with an explicit type but no id still receives the
    // current id.
    if (pImpl->m_plotStyleNameId.isNull()) pImpl->m_plotStyleNameId = pDbImpl->m_CEPSNID;
    // Done without asking whether a value was given: the entity becomes visible and its two shadow
    // bits are replaced. With shadow bits 1 and a current value of 2, they end as 2.
    pImpl->m_entityFlags = std::uint8_t((pImpl->m_entityFlags & ~(WzDbEntityImpl::kInvisible | 0x3u)) |
                                        (std::uint32_t(pDbImpl->m_CSHADOW) & 0x3u));
    if (!(pImpl->m_setFlags & WzDbEntityImpl::kThicknessSet)) pImpl->setThickness(pDbImpl->m_THICKNESS);
    if (!(pImpl->m_setFlags & WzDbEntityImpl::kTransparencySet)) pImpl->m_transparency = pDbImpl->m_CETRANSPARENCY;
    if (doSubents)
        if (WzEntityContainer* pList = pImpl->entityContainer()) pList->setDatabaseDefaults(pImpl->m_pDatabase);
    // Comes last, when the database and the shared properties are settled and can be relied on.
    subSetDatabaseDefaults(pImpl->m_pDatabase, doSubents);
}

void WzDbEntity::subSetDatabaseDefaults(WzDbDatabase*, bool) {}
