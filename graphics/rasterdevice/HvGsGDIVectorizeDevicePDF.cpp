#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"

#include <algorithm>
#include <vector>

#include "gi/plotgen/WzGiPlotGenerator.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/WzGiSnapshotImageImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

HvGsGDIVectorizeDevicePDF::HvGsGDIVectorizeDevicePDF(WzCommonDeviceProps::DeviceKind kind)
    : m_pProps(WzRxObjectImpl<WzCommonDeviceProps>::createObject(kind))
{
    // Drawables sorted by render type, highlight redrawn by the device.
    // Block references stay entity nodes on this device (no block-reference
    // node kinds exist), so that capability bit stays clear.
    setFlags(flags() | kGsDeviceRasterReserved | kGsDeviceSortRenderTypes | kGsDeviceRedrawsHighlight);
}

HvGsGDIVectorizeDevicePDF::~HvGsGDIVectorizeDevicePDF()
{
    releaseDc();
    m_geometry.releaseGdiObjects();
}

void HvGsGDIVectorizeDevicePDF::releaseDc()
{
    if (m_createdPalette)
        wz::gdi::deleteObject(m_createdPalette);
    m_createdPalette = 0;
}

void HvGsGDIVectorizeDevicePDF::makeDcPalette()
{
    if (!m_paletteNeeded)
        return;
    // Depths below 16 bits: at most 2^15 entries, of which the GDI layer
    // takes up to 256.
    const std::uint32_t n = 1u << (m_colorDepth % 32u);
    std::uint32_t count = 0;
    const std::uint32_t* pPalette = logicalPalette(count);
    std::vector<std::uint32_t> entries(n, 0u);
    for (std::uint32_t i = 0; i < std::min(n, count); ++i)
        entries[i] = pPalette[i];
    releaseDc();
    m_createdPalette = wz::gdi::createPalette(entries.data(), n);
}

void HvGsGDIVectorizeDevicePDF::prepareDc()
{
    m_colorDepth = dcColorDepth();
    m_paletteNeeded = m_colorDepth < 16;
    makeDcPalette();
    // No device context to draw into: the geometry draws through the render
    // surface only, so no memory context or offscreen bitmap is made.
    m_prepared = true;
}

WzRxObjectPtr HvGsGDIVectorizeDevicePDF::plotGenerator()
{
    if (!m_pPlotGenerator)
    {
        WzRxObjectPtr pObject = createObjectOfClass(WzString(u"WzGiPlotGenerator"));
        auto* pGenerator = dynamic_cast<WzGiPlotGenerator*>(pObject.get());
        if (!pGenerator)
            throw WzError(eNotInitializedYet);
        // Its primitives reach the geometry part, which also takes wide
        // polylines over.
        pGenerator->output().setDestination(geometry());
        WzArray<double> deviations;
        for (int i = 0; i < 5; ++i)
            deviations.append(0.5);
        pGenerator->setDeviationValues(deviations);
        pGenerator->setPolylineOutput(&geometry());
        m_pPlotGenerator = pObject;
    }
    return m_pPlotGenerator;
}

void HvGsGDIVectorizeDevicePDF::updateGeometry()
{
    if ((flags() & kGsDeviceCompositeClient) && !(m_compositeSwitches & 1u))
        return;
    WzGsBaseVectorizeDevice::updateGeometry();
}

void HvGsGDIVectorizeDevicePDF::prepareForPaint()
{
    if (m_pProps->windowDcChanges != m_windowDcChanges)
    {
        // A new device context: prepared again.
        m_windowDcChanges = m_pProps->windowDcChanges;
        m_prepared = false;
    }
    if (!m_prepared)
        prepareDc();
}

void HvGsGDIVectorizeDevicePDF::updateScreen()
{
    // Not from inside a pass: the paint state belongs to the running one.
    if (passesRunning()) throw WzError(eInvalidContextOfExecution);
    prepareForPaint();
    if (!m_pProps->drawSelection && !(flags() & kGsDeviceCompositeClient))
        invalidate();
    const std::vector<WzGsDCRect> rects = invalidRects(0);
    if (!rects.empty())
    {
        std::vector<std::int32_t> flat;
        flat.reserve(rects.size() * 4);
        for (const WzGsDCRect& r : rects)
        {
            flat.push_back(std::min(r.m_min.x, r.m_max.x));
            flat.push_back(std::min(r.m_min.y, r.m_max.y));
            flat.push_back(std::max(r.m_min.x, r.m_max.x));
            flat.push_back(std::max(r.m_min.y, r.m_max.y));
        }
        m_geometry.setClipRegions(static_cast<std::uint32_t>(rects.size()), flat.data());
    }
    struct ClipEnd
    {
        HvGiGDIGeometryPDF& geometry;
        bool pushed;
        ~ClipEnd()
        {
            if (pushed)
                geometry.popClip();
        }
    } end{m_geometry, !rects.empty()};
    WzGsBaseVectorizeDevice::updateScreen();
}

bool HvGsGDIVectorizeDevicePDF::setBackgroundColor(std::uint32_t color)
{
    return WzGsBaseVectorizeDevice::setBackgroundColor(color & 0x00FFFFFFu);
}

void HvGsGDIVectorizeDevicePDF::setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count)
{
    // Palette colours carry no flags in their top byte here.
    std::vector<std::uint32_t> colors;
    if (pColors)
    {
        colors.assign(pColors, pColors + count);
        for (std::uint32_t& c : colors)
            c &= 0x00FFFFFFu;
    }
    WzGsBaseVectorizeDevice::setLogicalPalette(pColors ? colors.data() : nullptr, count);
    std::uint32_t kept = 0;
    const std::uint32_t* pKept = logicalPalette(kept);
    m_geometry.setPalette(pKept, static_cast<std::uint16_t>(std::min<std::uint32_t>(kept, 0xFFFF)));
}

void HvGsGDIVectorizeDevicePDF::onSize(const WzGsDCRect& rect)
{
    WzGsBaseVectorizeDevice::onSize(rect);
    WzGsDCRect r;
    getSize(r);
    m_geometry.setOutputRect(std::min(r.m_min.x, r.m_max.x), std::max(r.m_min.y, r.m_max.y),
                             std::max(r.m_min.x, r.m_max.x), std::min(r.m_min.y, r.m_max.y));
}

void HvGsGDIVectorizeDevicePDF::update(WzGsDCRect* pUpdatedRect)
{
    if (isUpdating()) throw WzError(eInvalidContextOfExecution);
    // Block references get nodes of their own while "BlocksCache" is set;
    // read on every update, as the property may change between them.
    setFlags(m_pProps->blocksCache ? (flags() | kGsDeviceBlockRefNodes) : (flags() & ~kGsDeviceBlockRefNodes));
    if (!supportsPartialUpdate())
    {
        // Single-step updates have no screen pass of their own.
        prepareForPaint();
        if (!m_pProps->drawSelection)
            invalidate();
    }
    // One paint: the geometry's GDI state is made for it and given back after
    // it, also when a view throws.
    m_geometry.setColor(backgroundColor());
    m_geometry.attachDc(0);
    m_geometry.setReducedOutput(m_pProps->doubleBufferEnabled);
    m_geometry.setDragging(m_pProps->drawDragging);
    struct PaintEnd
    {
        HvGiGDIGeometryPDF& geometry;
        ~PaintEnd() { geometry.releaseGdiObjects(); }
    } end{m_geometry};
    WzGsBaseVectorizeDevice::update(pUpdatedRect);
}

void HvGsGDIVectorizeDevicePDF::getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect)
{
    // Without a device context the render context's bitmap holds what the
    // device drew; without a readable one there is neither a target format
    // nor pixels.
    class RenderContextCallback : public WzGiSnapshotImageCallback
    {
    public:
        RenderContextCallback(CIMGRenderSurface* pSurface, const WzGsDCRect& output)
            : m_pSurface(pSurface && pSurface->canReadPixels() ? pSurface : nullptr), m_output(output)
        {
        }
        WzGiRasterImagePtr makeSnapshotImage() override
        {
            if (!m_pSurface) return WzGiRasterImagePtr();
            const WzSmartPtr<WzGiSnapshotImageImpl> pFormat = bitmapFormat();
            return WzGiRasterImagePtr(pFormat.get());
        }
        WzGiRasterImagePtr grabScreenRect(const WzGsDCRect& r, bool) override
        {
            const std::int64_t width = std::int64_t(r.m_max.x) - r.m_min.x;
            const std::int64_t height = std::int64_t(r.m_max.y) - r.m_min.y;
            if (!m_pSurface || width <= 0 || height <= 0) return WzGiRasterImagePtr();
            const WzSmartPtr<WzGiSnapshotImageImpl> pImage = bitmapFormat();
            pImage->setSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 32);
            // Device y counts up from the bottom, image rows down from the
            // top: the rectangle's top row is image row device height - y1
            // (as a device context's rows would be read), and the
            // snapshot's rows run bottom first.
            const std::int64_t outputHeight = std::int64_t(m_output.m_max.y) - m_output.m_min.y;
            std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
            if (!m_pSurface->readImagePixels(r.m_min.x, outputHeight - r.m_max.y, static_cast<std::uint32_t>(width),
                                             static_cast<std::uint32_t>(height), pixels.data()))
                return WzGiRasterImagePtr();
            const std::size_t line = pImage->scanLineSize();
            for (std::int64_t i = 0; i < height; ++i)
            {
                const std::uint32_t* pFrom = pixels.data() + std::size_t(height - 1 - i) * std::size_t(width);
                std::uint8_t* pTo = pImage->pixels() + std::size_t(i) * line;
                for (std::int64_t x = 0; x < width; ++x, pTo += 4)
                {
                    const std::uint32_t argb = pFrom[x];
                    pTo[0] = static_cast<std::uint8_t>(argb);
                    pTo[1] = static_cast<std::uint8_t>(argb >> 8);
                    pTo[2] = static_cast<std::uint8_t>(argb >> 16);
                    pTo[3] = static_cast<std::uint8_t>(argb >> 24);
                }
            }
            return WzGiRasterImagePtr(pImage.get());
        }

    private:
        // The bitmap's own layout: blue, green, red, alpha bytes.
        static WzSmartPtr<WzGiSnapshotImageImpl> bitmapFormat()
        {
            auto pImage = WzSmartPtr<WzGiSnapshotImageImpl>(WzRxObjectImpl<WzGiSnapshotImageImpl>::createObject());
            pImage->setArgbFormat();
            return pImage;
        }

        CIMGRenderSurface* m_pSurface;
        WzGsDCRect m_output;
    };
    WzGsDCRect output;
    getSize(output);
    const WzGsDCRect normal{{std::min(output.m_min.x, output.m_max.x), std::min(output.m_min.y, output.m_max.y)},
                            {std::max(output.m_min.x, output.m_max.x), std::max(output.m_min.y, output.m_max.y)}};
    RenderContextCallback callback(m_geometry.renderContext(), normal);
    image = WzRxObjectPtr(wzGiSnapshot(callback, rect, output).get());
}
