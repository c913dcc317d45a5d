#include "graphics/gi/clip/WzGiOrthoClipperExImpl.h"

#include "graphics/gi/WzGiClipBoundary.h"
#include "runtime/WzError.h"

WzRxObjectPtr wzGiCreateOrthoClipperEx()
{
    return rxCreateCounted<WzGiOrthoClipperExImpl>();
}

WzGiOrthoClipperExImpl::~WzGiOrthoClipperExImpl() = default;

WzGiConveyorGeometry& WzGiOrthoClipperExImpl::conveyorTarget()
{
    if (m_flags & kClipAll) return WzGiEmptyGeometry::kVoid();
    return destinationGeometry();
}

void WzGiOrthoClipperExImpl::updateFlags()
{
    const std::uint16_t before = m_flags & kRouteToNull;
    m_flags &= std::uint16_t(~(kClipActive | kClipAll | kSingleStage | kRouteThrough | kRouteToNull));
    if (!m_stages.empty()) m_flags |= kClipActive;
    if (m_stages.size() == 1) m_flags |= kSingleStage;
    for (const Stage& s : m_stages)
        if (s.emptiesRegion) m_flags |= kClipAll | kRouteToNull;
    if (before != (m_flags & kRouteToNull)) updateConveyorTarget();
}

void WzGiOrthoClipperExImpl::pushClipBoundary(const WzGiClipBoundary& boundary,
                                              const WzGiAbstractClipBoundary* pAbstract, const WzGeMatrix3d&)
{
    Stage stage;
    const int kind = pAbstract ? pAbstract->type() : kWzGiClipBoundaryNormal;
    stage.emptiesRegion = kind == kWzGiClipBoundaryNormal && boundary.m_Points.isEmpty();
    m_stages.push_back(stage);
    updateFlags();
}

void WzGiOrthoClipperExImpl::popClipStage()
{
    if (m_stages.empty()) throw WzError(eNotApplicable);
    m_stages.pop_back();
    updateFlags();
}

void WzGiOrthoClipperExImpl::clearClipStages(bool bFreeMemory)
{
    m_stages.clear();
    if (bFreeMemory) m_stages.shrink_to_fit();
    updateFlags();
}

void WzGiOrthoClipperExImpl::setAnalyticCurves(bool bAnalytic)
{
    if (bAnalytic) m_flags |= kAnalyticCurves;
    else m_flags &= std::uint16_t(~kAnalyticCurves);
}

void WzGiOrthoClipperExImpl::flushSections(bool, bool, bool)
{
    // No stage cuts anything yet, so no section geometry is ever collected.
}
