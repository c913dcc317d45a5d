#include "modeler/brep_render/WzBrepRendererImpl.h"

#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/wrEdgeDrawImpl.h"
#include "modeler/brep_render/wrLoopEdgeDrawImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"

WzBrepRendererImpl::WzBrepRendererImpl() = default;
WzBrepRendererImpl::~WzBrepRendererImpl() = default;

WzBrepRendererImpl::DrawMode WzBrepRendererImpl::drawModeOf(std::uint32_t flags)
{
    for (const DrawMode mode : {kShaded, kIsolinesWithCounts, kIsolines, kLoopEdges, kEdges})
        if (flags & mode) return mode;
    return kNoMode;
}

void WzBrepRendererImpl::disableCaching(bool clear)
{
    m_cachingEnabled = false;
    if (clear) m_pCache.reset();
}

bool WzBrepRendererImpl::draw(WzGiCommonDraw* pDraw, std::uint32_t flags, const std::int32_t*)
{
    if (!flags || !m_pBody || m_pBody->isNull()) return true;
    switch (drawModeOf(flags))
    {
    case kLoopEdges:
        wrLoopEdgeDraw::drawBodyLoopEdges(*m_pBody, pDraw);
        return true;
    case kEdges:
        wrEdgeDraw::drawEdges(*m_pBody, pDraw);
        return true;
    case kShaded:
    case kIsolinesWithCounts:
    case kIsolines:
        // The face modes come with the face tessellation: nothing is drawn yet.
        return false;
    case kNoMode:
        break;
    }
    return false;
}

bool WzBrepRendererImpl::drawSilhouettes(WzGiViewportDraw*)
{
    return false;
}

void WzBrepRendererImpl::transformBy(const WzGeMatrix3d& xfm)
{
    if (m_pCache) m_pCache->transformCache(xfm, false);
}
