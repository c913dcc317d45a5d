#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"

#include <algorithm>
#include <cmath>

#include "graphics/gi/WzGiDrawable.h"
#include "graphics/gi/WzGiSubEntityTraitsData.h"
#include "graphics/rasterdevice/HvDeviceRounding.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "runtime/WzRxClass.h"
#include "runtime/WzString.h"

namespace {

// Traits draw flags that keep a fill in wireframe mode 1.
constexpr std::uint32_t kHvFillKeepingDrawFlags = 0x108010;
// The vectorizer's flag of a pass that draws only the main render type.
constexpr std::uint32_t kHvMainRenderTypeOnly = 0x8000;

} // namespace

HvGDIVectorizeViewPDF::HvGDIVectorizeViewPDF() = default;

HvGDIVectorizeViewPDF::~HvGDIVectorizeViewPDF()
{
    if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
    {
        HvGiGDIGeometryPDF& geometry = pDevice->geometry();
        if (geometry.drawContext() == this)
            geometry.setDrawContext(nullptr);
        if (geometry.currentView() == this)
            geometry.setCurrentView(nullptr);
    }
}

HvGsGDIVectorizeDevicePDF* HvGDIVectorizeViewPDF::gdiDevice() const
{
    return dynamic_cast<HvGsGDIVectorizeDevicePDF*>(device());
}

std::uint32_t HvGDIVectorizeViewPDF::maxRegenThreads() const
{
    const HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    if (!pDevice || !pDevice->deviceProps().multithreadEnabled())
        return 1;
    return pDevice->deviceProps().maxRegenThreads;
}

void HvGDIVectorizeViewPDF::setRenderContext(CIMGRenderSurface* pSurface)
{
    m_pRenderContext = pSurface;
    if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
        pDevice->setRenderContext(pSurface);
}

void HvGDIVectorizeViewPDF::setMode(std::int32_t mode)
{
    const HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    const bool hiddenLines = pDevice && pDevice->hiddenLineOption();
    if ((mode == 2 && !hiddenLines) || mode > 2)
        mode = 1;
    WzGsBaseViewVectorizer::setMode(mode);
}

void HvGDIVectorizeViewPDF::beginViewPass()
{
    WzGsBaseViewVectorizer::beginViewPass();
    HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    if (!pDevice || (vectFlags() & kHvMainRenderTypeOnly))
        return;
    HvGiGDIGeometryPDF& geometry = pDevice->geometry();
    geometry.setDrawContext(this);
    geometry.setCurrentView(this);
    if (m_pRenderContext)
        geometry.setRenderContext(m_pRenderContext);
    output().setDestination(geometry);
    // The view's rectangle on the device clips what it draws.
    WzGsDCRect rect;
    screenRectInt(rect);
    geometry.pushClipRect(std::min(rect.m_min.x, rect.m_max.x), std::min(rect.m_min.y, rect.m_max.y),
                          std::max(rect.m_min.x, rect.m_max.x), std::max(rect.m_min.y, rect.m_max.y));
    m_clipPushed = true;
}

void HvGDIVectorizeViewPDF::endViewPass()
{
    if (m_clipPushed)
    {
        m_clipPushed = false;
        if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
            pDevice->geometry().popClip();
    }
    WzGsBaseViewVectorizer::endViewPass();
}

void HvGDIVectorizeViewPDF::onTraitsApplied()
{
    WzGsBaseViewVectorizer::onTraitsApplied();
    HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    if (!pDevice || (vectFlags() & kHvMainRenderTypeOnly))
        return;
    HvGiGDIGeometryPDF& geometry = pDevice->geometry();
    const WzGiSubEntityTraitsData& traits = effectiveTraits();
    const bool filled =
        traits.fillType() == 1 && (mode() != 1 || (traits.drawFlags() & kHvFillKeepingDrawFlags) != 0);
    const bool highlighted = (vectFlags() & WzGsBaseVectorizer::kOptHighlighted) != 0;
    if (geometry.reducedOutput())
    {
        geometry.setBackgroundMode(wz::gdi::kOpaque);
        geometry.setLineweight(0);
        geometry.setEntityColor(traits.trueColor());
        geometry.setLinetype(HvGiGDIGeometryPDF::kDottedLinetype);
        geometry.setFillStyle(filled ? HvGiGDIGeometryPDF::kFillDiagonalPattern : HvGiGDIGeometryPDF::kFillNone);
        geometry.selectPenAndBrush(true);
        return;
    }
    geometry.setEntityColor(traits.trueColor());
    const double pixels = scaledLineweight(traits.lineWeight() > 0 ? traits.lineWeight() / 100.0 : 0.0);
    geometry.setLineweight(std::isfinite(pixels) ? hvRoundDevice(pixels) : 0);
    if (highlighted)
    {
        geometry.setLinetype(HvGiGDIGeometryPDF::kDottedLinetype);
        geometry.setFillStyle(filled ? HvGiGDIGeometryPDF::kFillDiagonalPattern : HvGiGDIGeometryPDF::kFillNone);
    }
    else
    {
        geometry.setLinetype(0);
        geometry.setFillStyle(filled ? HvGiGDIGeometryPDF::kFillSolid : HvGiGDIGeometryPDF::kFillNone);
    }
    geometry.selectPenAndBrush(highlighted);
}

void HvGDIVectorizeViewPDF::draw(WzGiDrawable* pDrawable)
{
    if (pDrawable)
    {
        // Layouts and viewports met inside another drawable are not drawn.
        if (const WzRxClass* pClass = pDrawable->dynamicClass())
        {
            const WzString name = pClass->className();
            if (name.compareNoCase(WzString(u"AcDbLayout")) == 0 ||
                name.compareNoCase(WzString(u"AcDbViewport")) == 0)
                return;
        }
    }
    WzGsBaseViewVectorizer::draw(pDrawable);
}
