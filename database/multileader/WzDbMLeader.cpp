// The multileader entity: creation with its defaults, the record in force and
// the annotative switch.

#include "database/multileader/WzDbMLeader.h"

#include <memory>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

// Creates multileaders, picks the context record their geometry is read from and edited in, and
// switches per-scale data on and off. The implementation owns one record, m_defaultContext; while
// m_isAnnotative is set, the record of the current scale takes its place if there is one.
// setAnnotative carries the geometry across that switch, and together with subErase it keeps the
// database's count of annotative objects in step with the flag.
WZ_DB_DEFINE_MEMBERS(WzDbMLeader, WzDbEntity, AcDbMLeader)

namespace
{
const WzString kMLeaderScalesName(kWzAnnotationScalesCollection);

WzDbMLeaderImpl* leaderImpl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }
} // namespace

WzDbMLeaderImpl::WzDbMLeaderImpl()
    : m_leaderLineColor(mleaderByBlockColor()), m_textColor(mleaderByBlockColor()),
      m_blockContentColor(mleaderByBlockColor())
{
    makeContextDataSet();
    m_defaultContext.m_arrowheadSize = 4.0;
    m_defaultContext.m_planeXAxis = WzGeVector3d::kXAxis;
    m_defaultContext.m_planeYAxis = WzGeVector3d::kYAxis;
    // m_defaultContext built its plane in its own constructor, before these axes were set; without
    // this call m_plane could disagree with them.
    m_defaultContext.rebuildPlane();
}

WzDbMLeaderAnnotContextImpl* WzDbMLeaderImpl::currentContextData(const WzDbMLeader* pLeader)
{
    if (!m_isAnnotative) return &m_defaultContext;
    const WzDbObjectContextDataPtr pData = currentScaleContextData(pLeader);
    // An annotative multileader without data for the current scale works on its own record, so
    // callers get one here too.
    if (!pData) return &m_defaultContext;
    // The data live in the entity's set, which holds them beyond this call.
    return contextDataOf(pData.get());
}

WzDbMLeaderAnnotContextImpl* WzDbMLeaderImpl::contextDataOf(const WzDbObjectContextData* pData)
{
    if (!m_isAnnotative) return &m_defaultContext;
    // Unlike in currentContextData, missing data give null here and not the entity's own record;
    // only a non-annotative multileader ignores pData.
    if (!pData) return nullptr;
    const WzSmartPtr<WzDbMLeaderObjectContextData> pOwn = checkedCast<WzDbMLeaderObjectContextData>(pData);
    return static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pOwn.get()));
}

void WzDbMLeaderImpl::applyContextData(WzDbObject*, const WzDbObjectContextData* pData, const WzDbObjectContextData*)
{
    const auto* pOwn = dynamic_cast<const WzDbMLeaderObjectContextData*>(pData);
    if (!pOwn) return;
    m_defaultContext.assign(*static_cast<const WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pOwn)));
}

WzDbMLeader::WzDbMLeader(WzDbMLeaderImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbMLeader> WzDbMLeader::createObject() { return wzCreateObjectWithImpl<WzDbMLeader, WzDbMLeaderImpl>(); }

WzRxObjectPtr WzDbMLeader::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

bool WzDbMLeader::isAnnotative() const
{
    return static_cast<const WzDbMLeaderImpl*>(requireReadOpen())->m_isAnnotative;
}

void WzDbMLeader::setAnnotative(bool annotative)
{
    requireWriteOpen(this, true, true);
    WzDbMLeaderImpl* p = leaderImpl(this);
    // Without this return a second call with true would count the same multileader twice.
    if (annotative == p->m_isAnnotative) return;
    WzDbDatabase* pDb = database();
    WzDbContextDataSet* pSet = p->contextDataSet();
    WzDbContextDataList* pList = pSet ? pSet->findCollection(kMLeaderScalesName) : nullptr;
    if (annotative && pSet && !pList)
    {
        auto pNew = std::make_unique<WzDbContextDataList>(kMLeaderScalesName);
        pList = pNew.get();
        pSet->addCollection(std::move(pNew));
    }
    if (annotative)
    {
        if (pList && pList->isEmpty())
        {
            // This and the throw after addContext come before the count and the flag change, so a
            // failed switch leaves the multileader uncounted and non-annotative.
            if (!pDb) throw WzError(eNoDatabase);
            const WzDbAnnotationScalePtr pCurrent = pDb->currentAnnotationScale();
            // The geometry as it stands becomes the data of the current scale:
            // the record is taken to be at that scale's overall scale (1 / its
            // ratio), so the new data keep their sizes.
            WzDbMLeaderAnnotContextImpl* pInForce = p->currentContextData(this);
            double s = 0.0;
            // A scale of 1:50 has the ratio 0.02, which makes the overall scale 50. Without
            // content or a usable ratio the record keeps the overall scale it has.
            if ((pInForce->textContent() || pInForce->blockContent()) && wzUsableScaleRatio(pCurrent.get(), s))
                pInForce->m_contextScale = 1.0 / s;
            const WzDbObjectContextInterfacePtr pInterface =
                checkedCast<WzDbObjectContextInterface>(queryObjectContextInterface(this).get());
            const WzResult added = pInterface->addContext(this, pCurrent.get());
            if (added != eOk) throw WzError(added);
        }
        if (pDb) pDb->impl()->raiseAnnotativeCount();
        p->m_isAnnotative = true;
        return;
    }
    // Has to come before the purge and the flag change: after either, currentContextData would
    // give m_defaultContext itself and the geometry of the current scale would be lost. With no
    // data for that scale this is a self-assignment, which assign skips.
    p->m_defaultContext.assign(*p->currentContextData(this));
    if (pDb) pDb->impl()->lowerAnnotativeCount();
    if (pList) pList->purge(true);
    p->m_isAnnotative = false;
}

WzResult WzDbMLeader::subErase(bool erasing)
{
    WzDbDatabase* pDb = database();
    if (pDb && leaderImpl(this)->m_isAnnotative)
    {
        if (erasing)
            pDb->impl()->lowerAnnotativeCount();
        else
            pDb->impl()->raiseAnnotativeCount();
    }
    return eOk;
}
