#include "graphics/rasterdevice/HvRasterBitmap.h"

GpStatus HvRasterBitmap::create(int width, int height, ARGB clearColor)
{
    release();
    if (!m_session.ok())
        return m_session.status();
    if (width < 1 || height < 1 || std::int64_t(width) * height > kMaxPixels)
        return WzGdipInvalidParameter;
    GpStatus status = GdipCreateBitmapFromScan0(width, height, 0, WzGdipPixelFormat32bppARGB, nullptr, &m_pBitmap);
    if (status == WzGdipOk)
        status = GdipGetImageGraphicsContext(m_pBitmap, &m_pGraphics);
    if (status != WzGdipOk)
    {
        release();
        return status;
    }
    m_width = width;
    m_height = height;
    return clear(clearColor);
}

void HvRasterBitmap::release() noexcept
{
    if (m_pGraphics)
        GdipDeleteGraphics(m_pGraphics);
    if (m_pBitmap)
        GdipDisposeImage(m_pBitmap);
    m_pGraphics = nullptr;
    m_pBitmap = nullptr;
    m_width = m_height = 0;
}

GpStatus HvRasterBitmap::clear(ARGB color)
{
    return m_pGraphics ? GdipGraphicsClear(m_pGraphics, color) : WzGdipInvalidParameter;
}

ARGB HvRasterBitmap::pixel(int x, int y) const
{
    ARGB color = 0;
    if (!m_pBitmap || x < 0 || y < 0 || x >= m_width || y >= m_height ||
        GdipBitmapGetPixel(m_pBitmap, x, y, &color) != WzGdipOk)
        return 0;
    return color;
}
