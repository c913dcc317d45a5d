/*
 * Picks one mode from the flag word and passes the body to that mode's drawer. Shaded drawing is
 * handed a cache slot, silhouettes are drawn from the cache and make it when there is none, and
 * transformBy keeps it in place with the body.
 */
#include "modeler/brep_render/WzBrepRendererImpl.h"

#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiWorldDraw.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/wrDrawBrepImpl.h"
#include "modeler/brep_render/wrEdgeDrawImpl.h"
#include "modeler/brep_render/wrLoopEdgeDrawImpl.h"
#include "modeler/brep_render/wrRenderBrepImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "modeler/brep_render/wrSilhouettesImpl.h"

WzBrepRendererImpl::WzBrepRendererImpl() = default;
WzBrepRendererImpl::~WzBrepRendererImpl() = default;

WzBrepRendererImpl::DrawMode WzBrepRendererImpl::drawModeOf(std::uint32_t flags)
{
    // The order of the list is the priority: flags 0x12 hold both 0x10 and 2, and give isolines
    // with counts, not edges.
    for (const DrawMode mode : {kShaded, kIsolinesWithCounts, kIsolines, kLoopEdges, kEdges})
        if (flags & mode) return mode;
    return kNoMode;
}

void WzBrepRendererImpl::disableCaching(bool clear)
{
    m_cachingEnabled = false;
    // Without clear the cache stays usable, but the next drawSilhouettes drops it because caching
    // is off.
    if (clear) m_pCache.reset();
}

namespace
{
// Faces the isoline modes skip are reported to the drawing's host.
WzDbHostAppServices* hostServicesOfDraw(WzGiCommonDraw& draw)
{
    const WzGiContext* pContext = draw.context();
    const WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    return pDb ? pDb->appServices() : nullptr;
}
} // namespace

bool WzBrepRendererImpl::draw(WzGiCommonDraw* pDraw, std::uint32_t flags, const std::int32_t* pCounts)
{
    // Nothing to draw counts as success; false is kept for flags that match no mode.
    if (!flags || !m_pBody || m_pBody->isNull()) return true;
    switch (drawModeOf(flags))
    {
    case kLoopEdges:
        wrLoopEdgeDraw::drawBodyLoopEdges(*m_pBody, pDraw);
        return true;
    case kEdges:
        wrEdgeDraw::drawEdges(*m_pBody, pDraw);
        return true;
    case kIsolinesWithCounts:
    case kIsolines:
    {
        // The isoline request needs a real context, so a null one ends here. Shaded mode goes on
        // without one.
        if (!pDraw) return true;
        const bool perDirection = drawModeOf(flags) == kIsolinesWithCounts;
        // Counts given along with plain isolines are ignored.
        wrDrawBrep state(wrIsolineRequest::make(*pDraw, perDirection, perDirection ? pCounts : nullptr, m_pSettings));
        state.drawBody(*m_pBody, pDraw, hostServicesOfDraw(*pDraw));
        return true;
    }
    case kShaded:
    {
        wrRenderBrep state(m_pSettings ? *m_pSettings : wrRenderSettings(), cacheSlot(), m_pMaterialResolver);
        state.drawFaces(*m_pBody, pDraw, pDraw ? hostServicesOfDraw(*pDraw) : nullptr);
        return true;
    }
    case kNoMode:
        break;
    }
    return false;
}

bool WzBrepRendererImpl::drawSilhouettes(WzGiViewportDraw* pDraw)
{
    // An existing cache is used as it is, also one a cut-short walk left
    // incomplete (the next shaded draw makes that one again).
    if (!m_pCache)
    {
        if (!m_pBody || m_pBody->isNull()) return false;
        // The cache is made whatever the caching switch says; without
        // caching it lives for this call only.
        wrRenderBrep state(m_pSettings ? *m_pSettings : wrRenderSettings(), &m_pCache, m_pMaterialResolver);
        // The null context makes this walk serve only to fill the cache.
        state.drawFaces(*m_pBody, nullptr, pDraw ? hostServicesOfDraw(*pDraw) : nullptr);
        if (!m_pCache) return false;
    }
    struct DropUncachedCache
    {
        WzBrepRendererImpl& renderer;
        // Done in a destructor so that the cache is also dropped when silhouette drawing throws.
        // It drops an older cache too, if caching has been switched off since.
        ~DropUncachedCache()
        {
            if (!renderer.m_cachingEnabled) renderer.m_pCache.reset();
        }
    } drop{*this};
    if (pDraw) wrSilhouettes::drawCacheSilhouettes(*m_pCache, *pDraw);
    return true;
}

void WzBrepRendererImpl::transformBy(const WzGeMatrix3d& xfm)
{
    if (m_pCache) m_pCache->transformCache(xfm, false);
}
