#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"

#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiGeometry.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"

WzGsSharedReferenceImpl::WzGsSharedReferenceImpl(WzSmartPtr<WzGsSharedRefDefinition> definition,
                                                 const WzGsReferencePlacement& placement)
    : m_definition(std::move(definition)), m_placement(placement)
{
}

bool WzGsSharedReferenceImpl::invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask)
{
    if (pView && m_definition)
    {
        WzGsModel* pModel = pContainer ? pContainer->model() : nullptr;
        if (!pModel)
            if (WzGsEntityNode* pFirst = firstEntity()) pModel = pFirst->model();
        if (auto* pBase = dynamic_cast<WzGsBaseModel*>(pModel))
        {
            const std::uint32_t index = pBase->localViewId(pView);
            const WzGsAwareFlagsArray& words = m_definition->viewWords();
            if (words.isUnset(index) || (words.awareFlags(index) & mask) == 0) return true;
        }
    }
    m_definition = nullptr;
    return false;
}

bool WzGsSharedReferenceImpl::destroySubitems()
{
    m_definition = nullptr;
    return false;
}

void WzGsSharedReferenceImpl::keepMetafilesForReuse()
{
    if (m_definition) m_definition->keepMetafilesForReuse();
}

void WzGsSharedReferenceImpl::releaseReuseMetafiles()
{
    if (m_definition) m_definition->releaseReuseMetafiles();
}

bool WzGsSharedReferenceImpl::placedExtents(WzGeExtents3d& extents) const
{
    if (!m_definition || !m_definition->extents().isValidExtents()) return false;
    extents = m_definition->extents();
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    if (m_placement.xAxis.isEqualTo(WzGeVector3d(1, 0, 0), tol) && m_placement.yAxis.isEqualTo(WzGeVector3d(0, 1, 0), tol))
    {
        const WzGeVector3d shift(m_placement.origin.x, m_placement.origin.y, m_placement.origin.z);
        extents = WzGeExtents3d(extents.minPoint() + shift, extents.maxPoint() + shift);
        return true;
    }
    extents.transformBy(m_placement.matrix());
    return true;
}

namespace
{
// The placement is on the vectorizer's world geometry while the definition
// plays, and taken off on every way out.
class SrPlacementScope
{
public:
    SrPlacementScope(WzGsCacheVectorizer& vect, const WzGeMatrix3d& placement) : m_geometry(vect.logTarget())
    {
        m_geometry.pushModelTransform(placement);
    }
    ~SrPlacementScope() { m_geometry.popModelTransform(); }
    SrPlacementScope(const SrPlacementScope&) = delete;
    SrPlacementScope& operator=(const SrPlacementScope&) = delete;

private:
    WzGiWorldGeometry& m_geometry;
};
}  // namespace

void WzGsSharedReferenceImpl::display(WzGsDisplayContext& context, bool highlighted)
{
    if (!m_definition) return;
    SrPlacementScope placed(context.vectorizer(), placementMatrix());
    m_definition->display(context, highlighted);
}

bool WzGsSharedReferenceImpl::select(WzGsCacheVectorizer& vectorizer, bool testExtents)
{
    if (!m_definition) return false;
    SrPlacementScope placed(vectorizer, placementMatrix());
    return m_definition->select(vectorizer, testExtents);
}
