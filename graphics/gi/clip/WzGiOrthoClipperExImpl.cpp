/*
 * Keeps a stack of clip stages and condenses it into one flag word. Pushing, popping, clearing and
 * setting a boundary each edit the stack first and then call updateFlags, which derives the stage
 * bits anew. conveyorTarget reads those bits to pick the geometry that the sources draw into, so
 * the flags must match the stack before the conveyor target is updated.
 */
#include "graphics/gi/clip/WzGiOrthoClipperExImpl.h"

#include "graphics/gi/WzGiClipBoundary.h"
#include "graphics/gi/clip/WzGiClipEnvironment.h"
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
    // The old route bit is saved before the clearing below so that the last line can compare it
    // with the new one. Pushing a second emptying stage leaves the bit set, and the target is not
    // updated again.
    const std::uint16_t before = m_flags & kRouteToNull;
    // kAnalyticCurves is absent from this mask, so that setting survives every change of stages.
    m_flags &= std::uint16_t(~(kClipActive | kClipAll | kSingleStage | kRouteThrough | kRouteToNull));
    if (!m_stages.empty()) m_flags |= kClipActive;
    if (m_stages.size() == 1) m_flags |= kSingleStage;
    // One emptying stage is enough wherever it sits in the stack; popping a passing stage above it
    // leaves kClipAll set.
    for (const Stage& s : m_stages)
        if (s.emptiesRegion) m_flags |= kClipAll | kRouteToNull;
    if (before != (m_flags & kRouteToNull)) updateConveyorTarget();
}

void WzGiOrthoClipperExImpl::pushClipBoundary(const WzGiClipBoundary& boundary,
                                              const WzGiAbstractClipBoundary* pAbstract, const WzGeMatrix3d&)
{
    Stage stage;
    // A missing abstract boundary counts as the normal kind. With any other kind the stage does
    // not empty the region, even if the boundary has no points.
    const int kind = pAbstract ? pAbstract->type() : kWzGiClipBoundaryNormal;
    stage.emptiesRegion = kind == kWzGiClipBoundaryNormal && boundary.m_Points.isEmpty();
    m_stages.push_back(stage);
    updateFlags();
}

void WzGiOrthoClipperExImpl::popClipStage()
{
    // The throw comes before any change, so a failed pop leaves stack and flags as they were.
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

void WzGiOrthoClipperExImpl::setBoundary(const WzArray<WzGePoint2d>& boundary, bool clipLower, double lowerZ,
                                         bool clipUpper, double upperZ)
{
    m_boundary = boundary;
    m_clipLower = clipLower;
    m_lowerZ = lowerZ;
    m_clipUpper = clipUpper;
    m_upperZ = upperZ;
    m_stages.clear();
    Stage stage;
    // Either plane alone keeps the region from being empty: no points with clipLower true gives
    // false here.
    stage.emptiesRegion = boundary.isEmpty() && !clipLower && !clipUpper;
    m_stages.push_back(stage);
    updateFlags();
}

void WzGiOrthoClipperExImpl::setBoundary(std::uint32_t numPoints, const WzGePoint2d* pPoints, bool clipLower,
                                         double lowerZ, bool clipUpper, double upperZ)
{
    setBoundary(WzGiClip::pointArray(numPoints, pPoints), clipLower, lowerZ, clipUpper, upperZ);
}

// Returns what setBoundary last stored; pushing, popping or clearing stages does not alter these
// values.
void WzGiOrthoClipperExImpl::getBoundary(WzArray<WzGePoint2d>& boundary, bool& clipLower, double& lowerZ,
                                         bool& clipUpper, double& upperZ) const
{
    boundary = m_boundary;
    clipLower = m_clipLower;
    lowerZ = m_lowerZ;
    clipUpper = m_clipUpper;
    upperZ = m_upperZ;
}
