// How a modeler body draws: its model handed to its renderer as a b-rep
// once, the renderer's cache kept on from the first draw, the material
// resolver the entity installed handed over for one call only, and the
// drawing's facet resolution turned into the tessellation angle all bodies
// share.

#include <new>

#include "database/modelerentities/WzMaterialResolver.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep_render/WzBrMaterialResolver.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "modeler/service/ModelerModule.h"
#include "runtime/values/WzDbObjectId.h"

namespace
{
// The entity's resolver as the renderer asks for it.
class BodyDrawMaterialResolver final : public WzBrMaterialResolver
{
public:
    explicit BodyDrawMaterialResolver(WzMaterialResolver* pResolver) noexcept : m_pResolver(pResolver) {}
    std::int32_t resolve(std::uint64_t reference, WzDbObjectId& materialId) override
    {
        return std::int32_t(m_pResolver->resolve(reference, materialId));
    }

private:
    WzMaterialResolver* m_pResolver;
};

// The renderer holds the resolver for the call alone, also when the call
// throws.
class BodyDrawResolverScope
{
public:
    BodyDrawResolverScope(WzBrepRendererImpl& renderer, void* pResolver) noexcept
        : m_renderer(renderer), m_adaptor(static_cast<WzMaterialResolver*>(pResolver))
    {
        m_renderer.setMaterialResolver(pResolver ? &m_adaptor : nullptr);
    }
    ~BodyDrawResolverScope() { m_renderer.setMaterialResolver(nullptr); }
    BodyDrawResolverScope(const BodyDrawResolverScope&) = delete;
    BodyDrawResolverScope& operator=(const BodyDrawResolverScope&) = delete;

private:
    WzBrepRendererImpl& m_renderer;
    BodyDrawMaterialResolver m_adaptor;
};
} // namespace

bool WzModelerGeometryImpl::setFacetResolution(double facetRes)
{
    if (!m_pRenderer) return false;
    wrRenderSettings& settings = modelerRenderSettings();
    if (!settings.angleFromResolution || !(facetRes >= 0.01 && facetRes <= 10.0)) return false;
    // Other bodies keep their tessellation until their own call.
    if (settings.applyResolution(facetRes)) invalidateCache();
    return true;
}

void WzModelerGeometryImpl::prepareRenderer()
{
    if (m_brepAttached) return;
    // The renderer walks the whole model as the b-rep access sees it.
    m_brep.setImplementation(m_pModel ? &m_pModel->brepFile() : nullptr);
    m_brepAttached = true;
    m_pRenderer->setBrep(&m_brep);
}

bool WzModelerGeometryImpl::draw(WzGiCommonDraw* pDraw, std::uint32_t drawFlags, const std::int32_t* pCounts)
{
    if (!m_pRenderer) return true;
    try
    {
        prepareRenderer();
        m_pRenderer->enableCaching();
        const BodyDrawResolverScope resolver(*m_pRenderer, m_pMaterialResolver);
        // The renderer takes the V count first.
        const std::int32_t counts[2] = {pCounts ? pCounts[1] : 0, pCounts ? pCounts[0] : 0};
        return m_pRenderer->draw(pDraw, drawFlags, pCounts ? counts : nullptr);
    }
    catch (...)
    {
        // A body that cannot be drawn draws what it drew before the fault.
        return false;
    }
}

bool WzModelerGeometryImpl::drawSilhouettes(WzGiViewportDraw* pDraw)
{
    if (!m_pRenderer) return false;
    try
    {
        prepareRenderer();
        m_pRenderer->enableCaching();
        const BodyDrawResolverScope resolver(*m_pRenderer, m_pMaterialResolver);
        return m_pRenderer->drawSilhouettes(pDraw);
    }
    catch (...)
    {
        return false;
    }
}

void WzModelerGeometryImpl::enableRenderCache()
{
    if (m_pRenderer) m_pRenderer->enableCaching();
}

void WzModelerGeometryImpl::disableRenderCache(bool discard)
{
    if (m_pRenderer) m_pRenderer->disableCaching(discard);
}

bool WzModelerGeometryImpl::isRenderCacheEnabled() { return m_pRenderer && m_pRenderer->isCachingEnabled(); }
