#pragma once
// The view of the raster device: a view and its vectorizer in one object,
// whose conveyor ends in the device's geometry output. Before its drawables
// are drawn it attaches that output to itself and clips it to the view's
// rectangle; every traits change is turned into the output's colour,
// lineweight, linetype and fill style; layouts and viewports met inside
// another drawable are not drawn; render modes above 1 run as 1.

#include "graphics/gi/WzGiVisualStyle.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"

class CIMGRenderSurface;
class HvGsGDIVectorizeDevicePDF;

class HvGDIVectorizeViewPDF : public WzGsBaseViewVectorizer
{
public:
    HvGDIVectorizeViewPDF();
    ~HvGDIVectorizeViewPDF() override;

    // The surface the view draws into; handed to the device's geometry too.
    void setRenderContext(CIMGRenderSurface* pSurface);
    CIMGRenderSurface* renderContext() const noexcept { return m_pRenderContext; }

    void setMode(std::int32_t mode) override;
    void beginViewPass() override;
    void endViewPass() override;
    void onTraitsApplied() override;
    void draw(WzGiDrawable* pDrawable) override;
    // 1 unless the device's "EnableMultithread" is on, then its
    // "MaxRegenThreads". Regeneration still runs on the caller's thread: the
    // view hands out its own vectorizer only.
    std::uint32_t maxRegenThreads() const;

private:
    HvGsGDIVectorizeDevicePDF* gdiDevice() const;

    CIMGRenderSurface* m_pRenderContext = nullptr;
    bool m_clipPushed = false;
};
