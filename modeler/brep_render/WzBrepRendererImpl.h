#pragma once
// The renderer of a modeler body: the body handle, the settings and the
// material resolver are borrowed, the render cache owned.

#include <cstdint>
#include <memory>

#include "modeler/brep_render/WzBrepRenderer.h"

class WzBrMaterialResolver;
class wrRenderCache;

class WzBrepRendererImpl : public WzBrepRenderer
{
public:
    // The draw mode a flag word selects: the first set of 4, 0x10, 1, 8, 2.
    enum DrawMode : std::uint32_t
    {
        kNoMode = 0,
        kShaded = 4,
        kIsolinesWithCounts = 0x10,
        kIsolines = 1,
        kLoopEdges = 8,
        kEdges = 2,
    };
    static DrawMode drawModeOf(std::uint32_t flags);

    WzBrepRendererImpl();
    ~WzBrepRendererImpl() override;

    void setBrep(WzBrBrep* pBody) override { m_pBody = pBody; }
    void enableCaching() override { m_cachingEnabled = true; }
    void disableCaching(bool clear) override;
    bool isCachingEnabled() const override { return m_cachingEnabled; }
    void setSettings(wrRenderSettings* pSettings) override { m_pSettings = pSettings; }
    wrRenderSettings* getSettings() const override { return m_pSettings; }
    bool draw(WzGiCommonDraw* pDraw, std::uint32_t flags, const std::int32_t* pCounts) override;
    // The silhouettes of the cached faces come with the shaded mode.
    bool drawSilhouettes(WzGiViewportDraw* pDraw) override;
    void transformBy(const WzGeMatrix3d& xfm) override;
    void setMaterialResolver(WzBrMaterialResolver* pResolver) { m_pMaterialResolver = pResolver; }
    WzBrMaterialResolver* materialResolver() const noexcept { return m_pMaterialResolver; }

    wrRenderCache* cache() const noexcept { return m_pCache.get(); }
    // The slot a shaded draw creates and fills the cache in.
    std::unique_ptr<wrRenderCache>* cacheSlot() noexcept { return m_cachingEnabled ? &m_pCache : nullptr; }

private:
    WzBrBrep* m_pBody = nullptr;
    bool m_cachingEnabled = false;
    wrRenderSettings* m_pSettings = nullptr;
    std::unique_ptr<wrRenderCache> m_pCache;
    WzBrMaterialResolver* m_pMaterialResolver = nullptr;
};
